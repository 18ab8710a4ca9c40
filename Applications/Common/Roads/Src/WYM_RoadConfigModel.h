#pragma once
// The road settings that belong to no road task: orientation and guidance
// of the stake-out screens, quality-check limits, the near-point beep, the
// working corridor, the cross-section plot and the slope settings. Model 3
// of the registry while the plug-in is loaded; record (10040, 9) of the
// active configuration set (WYM_BaseConfigModel.h).
//
// Record, after the version: orientation for other platforms and for
// platform 1, to-point (wide string), stake mode, guidance, cross-section
// update, vertical exaggeration, update angle, quality check (16-bit
// each), chainage, offset, position and height limits (doubles), near-point
// beep (16-bit), near-point distance (double), set-out type of the info
// page, log measurement data (16-bit), working corridor (double), slope
// method, pole graphic, plot type, slope expand (16-bit each); then the
// common tail. The settings screen writes and reads the part before the
// tail (WriteSettings, ReadSettings); the framework frames it.
//
// Setters only store. The page that makes a change marks the model
// modified and tells the subject (RoadConfigEventT); 5013 (the orientation
// point taken) goes out from the General page and the measuring screen
// whenever they take the point, changed or not, and the road model then
// looks the point up.
//
// Decisions:
// - A stored to-point longer than a point id (16 characters) is cut to 16.
// - A stored value outside its list (an orientation of 9, a plot type of
//   5) reads as that setting's default.
// - LogMeasData and UpdateAngle are stored and read back; nothing else
//   reads them.
#include "WYM_BaseConfigModel.h"

#include "obs/OBS_Subject.h"
#include "utilkit/String.h"

#include <memory>

namespace WYM {

using OrientateT = long;
using StakeModeT = long;
using GuidanceT = long;
using UpdateXSecT = long;
using VerticalExaggerationT = long;
using UpdateAngleT = long;
using QualityCheckT = long;
using BeepNearPtT = long;
using LogMeasDataT = long;
using SlopeMethodT = long;
using SlopeExpandT = long;
using PoleGraphicT = long;
using PlotT = long;

enum RoadConfigEventT : unsigned short {
    EV_ORIENTATION_CHANGED = 5011,
    EV_STAKE_MODE_CHANGED = 5012,
    EV_TO_POINT_CHANGED = 5013,
    EV_GUIDANCE_CHANGED = 5015,
    EV_VERTICAL_EXAGGERATION_CHANGED = 5017,
    EV_BEEP_NEAR_POINT_CHANGED = 5018,
    EV_POLE_GRAPHIC_CHANGED = 5021,
    EV_PLOT_TYPE_CHANGED = 5022,
};

struct RoadConfigModelDataC;

class RoadConfigModelC : public BaseConfigModelC {
public:
    static constexpr unsigned long CONFIG_KEY = 9;
    static constexpr unsigned short APP_NAME_TOKEN = 163;
    static constexpr std::size_t MAX_TO_POINT = 16;

    // Reads the stored settings (or puts the defaults in place).
    RoadConfigModelC();
    ~RoadConfigModelC() override;
    RoadConfigModelC(const RoadConfigModelC&) = delete;
    RoadConfigModelC& operator=(const RoadConfigModelC&) = delete;

    // Init and Load read the info masks of every set-out method of the
    // roads configuration again (WYM_InfoPageConfig.h) first, so that a
    // newly active set shows its masks also when it holds no road settings.
    void Init() override;
    bool Load(CPI::ArchiveC* archive) override;
    // The settings part of the record, before the common tail.
    void ReadSettings(CPI::ArchiveC& archive);
    void WriteSettings(CPI::ArchiveC& archive) const;

    // Index 1 for sensor platform 1, index 0 for every other platform.
    OrientateT GetOrientate(bool forPlatform1) const;
    void SetOrientate(OrientateT value, bool forPlatform1);
    const StringC& GetToPoint() const;
    void SetToPoint(const StringC& pointId);
    StakeModeT GetStakeMode() const;
    void SetStakeMode(StakeModeT value);
    GuidanceT GetGuidance() const;
    void SetGuidance(GuidanceT value);
    UpdateXSecT GetUpdateXSec() const;
    void SetUpdateXSec(UpdateXSecT value);
    VerticalExaggerationT GetVerticalExaggeration() const;
    void SetVerticalExaggeration(VerticalExaggerationT value);
    UpdateAngleT GetUpdateAngle() const;
    void SetUpdateAngle(UpdateAngleT value);
    QualityCheckT GetQualityCheck() const;
    void SetQualityCheck(QualityCheckT value);
    double GetChainLimit() const;
    void SetChainLimit(double metres);
    double GetOffsetLimit() const;
    void SetOffsetLimit(double metres);
    double GetPosLimit() const;
    void SetPosLimit(double metres);
    double GetHeightLimit() const;
    void SetHeightLimit(double metres);
    BeepNearPtT GetBeepNearPt() const;
    void SetBeepNearPt(BeepNearPtT value);
    double GetDistToPt() const;
    void SetDistToPt(double metres);
    LogMeasDataT GetLogMeasData() const;
    void SetLogMeasData(LogMeasDataT value);
    // The horizontal working corridor; 10000 m stands for no limit.
    double GetOffsetRange() const;
    void SetOffsetRange(double metres);
    long GetSetoutType() const;
    void SetSetoutType(long type);
    SlopeMethodT GetSlopeMethod() const;
    void SetSlopeMethod(SlopeMethodT value);
    SlopeExpandT GetSlopeExpand() const;
    void SetSlopeExpand(SlopeExpandT value);
    bool GetSlopeMethodChangeAllowed() const;
    void SetSlopeMethodChangeAllowed(bool allowed);
    PoleGraphicT GetPoleGraphic() const;
    void SetPoleGraphic(PoleGraphicT value);
    PlotT GetPlotType() const;
    void SetPlotType(PlotT type);

    OBS::SubjectC* GetSubject() { return &m_subject; }

private:
    RoadConfigModelDataC* GetData() const { return m_data.get(); }
    void ReloadInfoMasks() const;

    std::unique_ptr<RoadConfigModelDataC> m_data;
    OBS::SubjectC m_subject;
};

} // namespace WYM
