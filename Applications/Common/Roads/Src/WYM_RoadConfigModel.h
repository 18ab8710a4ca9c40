#pragma once
// The road configuration the set-out model reads: orientation, guidance,
// tolerance limits, the working corridor, the plot and slope settings.
// The configuration screens store and edit it; the model itself only holds
// the values, and its subject tells (event 5013) when the to-point changes.
//
// Decisions:
// - Defaults: guidance 0, quality check 0, limits 0, offset range 10000 m
//   (the corridor the set-out methods take without a configuration), plot
//   type 0 (cross-section plot), slope method 0, slope expand 2, cross
//   section update 0, orientations 0.
#include "obs/OBS_Subject.h"
#include "uikit/GUI_Model.h"
#include "utilkit/String.h"

namespace WYM {

using OrientateT = long;
using GuidanceT = long;
using QualityCheckT = long;
using SlopeMethodT = long;
using SlopeExpandT = long;
using UpdateXSecT = long;

enum RoadConfigEventT : unsigned short { EV_TO_POINT_CHANGED = 5013 };

class RoadConfigModelC : public GUI::ModelC {
public:
    RoadConfigModelC() = default;
    RoadConfigModelC(const RoadConfigModelC&) = delete;
    RoadConfigModelC& operator=(const RoadConfigModelC&) = delete;

    OrientateT GetOrientate(bool second) const { return m_orientate[second ? 1 : 0]; }
    void SetOrientate(bool second, OrientateT value) { m_orientate[second ? 1 : 0] = value; }
    GuidanceT GetGuidance() const { return m_guidance; }
    void SetGuidance(GuidanceT value) { m_guidance = value; }
    const StringC& GetToPoint() const { return m_toPoint; }
    // Stores the point id and tells the subject (5013) when it changed.
    void SetToPoint(const StringC& pointId);
    QualityCheckT GetQualityCheck() const { return m_qualityCheck; }
    void SetQualityCheck(QualityCheckT value) { m_qualityCheck = value; }
    double GetChainLimit() const { return m_chainLimit; }
    double GetOffsetLimit() const { return m_offsetLimit; }
    double GetPosLimit() const { return m_posLimit; }
    double GetHeightLimit() const { return m_heightLimit; }
    void SetLimits(double chain, double offset, double pos, double height);
    double GetOffsetRange() const { return m_offsetRange; }
    void SetOffsetRange(double metres) { m_offsetRange = metres; }
    long GetPlotType() const { return m_plotType; }
    void SetPlotType(long type) { m_plotType = type; }
    SlopeMethodT GetSlopeMethod() const { return m_slopeMethod; }
    void SetSlopeMethod(SlopeMethodT value) { m_slopeMethod = value; }
    SlopeExpandT GetSlopeExpand() const { return m_slopeExpand; }
    void SetSlopeExpand(SlopeExpandT value) { m_slopeExpand = value; }
    UpdateXSecT GetUpdateXSec() const { return m_updateXSec; }
    void SetUpdateXSec(UpdateXSecT value) { m_updateXSec = value; }
    OBS::SubjectC* GetSubject() { return &m_subject; }

private:
    OrientateT m_orientate[2] = {0, 0};
    GuidanceT m_guidance = 0;
    StringC m_toPoint;
    QualityCheckT m_qualityCheck = 0;
    double m_chainLimit = 0, m_offsetLimit = 0, m_posLimit = 0, m_heightLimit = 0;
    double m_offsetRange = 10000.0;
    long m_plotType = 0;
    SlopeMethodT m_slopeMethod = 0;
    SlopeExpandT m_slopeExpand = 2;
    UpdateXSecT m_updateXSec = 0;
    OBS::SubjectC m_subject;
};

} // namespace WYM
