#pragma once
// The slope set-out (stake 2, check 502) and the manual slope set-out
// (stake 4, check 504): a side slope in the cross section from its hinge
// H through a second point S, out to where it meets the ground. The hinge
// and the slope come from the design (the set-out stringline is the hinge,
// the second stringline fixes the slope) or from values (hinge by mode 0
// absolute, 1 relative to the centreline, 2 at the set-out stringline,
// and a ratio). The calculation relates the position to that line and
// finds the design point by the road configuration's slope method
// (0 shifted design slope, 1 catch point or reference peg, 2 batter
// rails, 3 traveller).
//
// Decisions:
// - Hinge mode 2 without a set-out stringline gives 41.
// - The warnings of a position on the wrong side of the hinge are latched
//   once per run, re-armed by a position on the right side.
// - A position on the wrong side of the hinge resets the computed slope
//   values, never the slope the user defined (hinge, ratio, quadrant, hinge
//   mode, reference peg).
#include "WYM_RoadModel.h"
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"

namespace WYM {

class StringlineC;

class SlopeModelC : public SetoutModelC {
public:
    SlopeModelC();

    [[nodiscard]] bool StorePointResult(const ODM::DbPointResultRefC& point) override;
    [[nodiscard]] bool StoreApplSettings() override;

protected:
    void SetSetoutTypeText(DbHeaderAccessorC& header) const override;
};

class SlopeSetoutMethodC : public SetoutMethodI {
public:
    // Codes of a position on the wrong side of the hinge.
    enum SlopeResultT : long { SL_FILL_ABOVE = 17, SL_CUT_BELOW = 18, SL_ROAD_SIDE = 19 };

    long CalculateLevel(DoubleC* designHeight) override;
    void Init() override;
    bool SetFixedModelData() override;
    long SetDefCoordsToDefChainage() override;
    void OnRoadModelChanged(unsigned short event, unsigned long param) override;
    long CutLayer() override { return SR_NOT_OFFERED; }
    void CalcSetoutValues() override {}
    void AddPlotLines() override;

    // The slope from the hinge to the position becomes the manual slope.
    void TakeCurrentSlope();
    void Recalculate() { OnRoadModelChanged(EV_NEW_POSITION, 0); }

protected:
    SlopeSetoutMethodC(long setoutType);

    void InvalidateSecondPoint();
    void InvalidateLine();
    DoubleC m_hingeOffset, m_hingeHeight;
    DoubleC m_secondOffset, m_secondHeight;
    DoubleC m_secondOffsetCopy, m_secondHeightCopy;

private:
    long CheckHingeHeightSide();
    long CheckHingeOffsetSide();
    // Cuts the stringline; false (its name in `errorName`) when it has no cut.
    static bool Cut(StringlineC& stringline, long errorName);

    bool m_offsetWarned = false;
    bool m_heightWarned = false;
};

class StakeSlopeSetoutMethodC : public SlopeSetoutMethodC {
public:
    StakeSlopeSetoutMethodC() : SlopeSetoutMethodC(ST_STAKE_SLOPE) {}
};

class CheckSlopeSetoutMethodC : public SlopeSetoutMethodC {
public:
    CheckSlopeSetoutMethodC() : SlopeSetoutMethodC(ST_CHECK_SLOPE) {}
};

// The slope from values only: the second point is forgotten after every
// recalculation (its copy stays for the plot), and the plot draws the
// slope as last computed.
class ManualSlopeSetoutMethodC : public SlopeSetoutMethodC {
public:
    void Init() override;
    void OnRoadModelChanged(unsigned short event, unsigned long param) override;
    void AddPlotLines() override;

protected:
    ManualSlopeSetoutMethodC(long setoutType) : SlopeSetoutMethodC(setoutType) {}
};

class StakeManualSlopeSetoutMethodC : public ManualSlopeSetoutMethodC {
public:
    StakeManualSlopeSetoutMethodC() : ManualSlopeSetoutMethodC(ST_STAKE_MANUAL_SLOPE) {}
};

class CheckManualSlopeSetoutMethodC : public ManualSlopeSetoutMethodC {
public:
    CheckManualSlopeSetoutMethodC() : ManualSlopeSetoutMethodC(ST_CHECK_MANUAL_SLOPE) {}
};

} // namespace WYM
