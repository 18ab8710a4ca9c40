#pragma once
// A station equation along a road's centerline: where the stationing jumps,
// the station counted before the jump (back) equals the one counted after
// it (ahead), within one station scope. The roads application gives the
// values their unit; this class only keeps them.
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include <cstdint>

namespace ODM {

class RoadStationEquationC : public PersistentObjectT<RoadStationEquationC> {
public:
    // Sort keys: 0 unique id, 1 centerline.
    static constexpr int32_t c_sortKeyCount = 2;

    RoadStationEquationC() = default;
    RoadStationEquationC(const RoadStationEquationC& other);
    // As the mapper loads it.
    RoadStationEquationC(const ObjectIdC& storedId, const d_RefC<FeatureC>& centerline, uint16_t stationScopeId,
                         int32_t stationBack, int32_t stationAhead);
    // Marks a stored target modified; 20015 for a centerline of another job.
    RoadStationEquationC& operator=(const RoadStationEquationC& other);
    ~RoadStationEquationC() override;

    d_RefC<FeatureC> getCenterline() const { return m_centerline; }
    void setCenterline(const d_RefC<FeatureC>& centerline);
    uint16_t getStationScopeId() const { return m_stationScopeId; }
    void setStationScopeId(uint16_t stationScopeId);
    int32_t getStationBack() const { return m_stationBack; }
    void setStationBack(int32_t station);
    int32_t getStationAhead() const { return m_stationAhead; }
    void setStationAhead(int32_t station);

    void release_owned_parts() override;
    bool sync_references() override;

private:
    d_RefC<FeatureC> m_centerline;
    uint16_t m_stationScopeId = 0;
    int32_t m_stationBack = 0;
    int32_t m_stationAhead = 0;
};

}  // namespace ODM
