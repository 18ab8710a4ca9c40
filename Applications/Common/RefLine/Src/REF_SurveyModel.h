#pragma once
// The reference line part of the survey model: where the current position
// lies relative to the reference (station, offset, remaining distance,
// height difference, spatial distances to and along the reference, plan
// distances to its ends), the reference's height the height difference is
// taken to, and the job's terrain model for heights from it. Setters only
// assign; nothing is notified.
#include "STO_Types.h"

#include "GMP_RefCountPtr.h"
#include "GMP_TerrainModel.h"

namespace REF {

class RefLineModelC;

class SurveyModelC {
public:
    explicit SurveyModelC(RefLineModelC* reference) : m_reference(reference) {}
    virtual ~SurveyModelC() = default;

    RefLineModelC* GetRefLineModel() const { return m_reference; }
    const GMP::RefCountPtrC<GMP::TerrainModelC>& GetTerrainModel() const { return m_terrain; }
    void SetTerrainModel(const GMP::RefCountPtrC<GMP::TerrainModelC>& terrain) { m_terrain = terrain; }

    STO::ValueC GetReferenceHeight() const { return m_referenceHeight; }
    void SetReferenceHeight(const STO::ValueC& v) { m_referenceHeight = v; }
    STO::ValueC GetOffset() const { return m_offset; }
    void SetOffset(const STO::ValueC& v) { m_offset = v; }
    STO::ValueC GetStation() const { return m_station; }
    void SetStation(const STO::ValueC& v) { m_station = v; }
    STO::ValueC GetRemaining() const { return m_remaining; }
    void SetRemaining(const STO::ValueC& v) { m_remaining = v; }
    STO::ValueC GetHeightDifference() const { return m_heightDifference; }
    void SetHeightDifference(const STO::ValueC& v) { m_heightDifference = v; }
    STO::ValueC GetDistanceToReference() const { return m_distanceToReference; }
    void SetDistanceToReference(const STO::ValueC& v) { m_distanceToReference = v; }
    STO::ValueC GetDistanceAlong() const { return m_distanceAlong; }
    void SetDistanceAlong(const STO::ValueC& v) { m_distanceAlong = v; }
    STO::ValueC GetDistanceToStart() const { return m_distanceToStart; }
    void SetDistanceToStart(const STO::ValueC& v) { m_distanceToStart = v; }
    STO::ValueC GetDistanceToEnd() const { return m_distanceToEnd; }
    void SetDistanceToEnd(const STO::ValueC& v) { m_distanceToEnd = v; }

private:
    RefLineModelC* m_reference;
    GMP::RefCountPtrC<GMP::TerrainModelC> m_terrain;
    STO::ValueC m_referenceHeight;
    STO::ValueC m_offset;
    STO::ValueC m_station;
    STO::ValueC m_remaining;
    STO::ValueC m_heightDifference;
    STO::ValueC m_distanceToReference;
    STO::ValueC m_distanceAlong;
    STO::ValueC m_distanceToStart;
    STO::ValueC m_distanceToEnd;
};

} // namespace REF
