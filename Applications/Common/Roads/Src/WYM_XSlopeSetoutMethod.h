#pragma once
// The cross-slope set-out (stake 3, check 503): the plane across the road
// between the task's set-out stringline (which carries the shifts) and a
// second stringline: its ratio and width, the offset and height
// difference to it, to the left and right stringlines and to the
// reference stringline, and the point to stake; with zig-zag the design
// point moves to the nearer of the left and right stringlines.
//
// Decision: the design point lies square to the centreline from the
// stringline's point, at the stake offset and shift across the road.
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"

namespace WYM {

class StringlineC;

class XSlopeModelC : public SetoutModelC {
public:
    XSlopeModelC();

    [[nodiscard]] bool StorePointResult(const ODM::DbPointResultRefC& point) override;
    [[nodiscard]] bool StoreApplSettings() override;

protected:
    void SetSetoutTypeText(DbHeaderAccessorC& header) const override;
};

class XSlopeSetoutMethodC : public SetoutMethodI {
public:
    ~XSlopeSetoutMethodC() override = default;

    void Init() override;
    bool SetFixedModelData() override;
    long SetDefCoordsToDefChainage() override;
    long CutLayer() override;
    void CalcSetoutValues() override;
    void AddPlotLines() override;

protected:
    XSlopeSetoutMethodC(long setoutType);

private:
    // The task's four lines afresh; false when the set-out or the second one is missing.
    bool TakeLines();

    StringlineC* m_setout = nullptr;
    StringlineC* m_second = nullptr;
    StringlineC* m_left = nullptr;
    StringlineC* m_right = nullptr;
    bool m_isLeft = false;
};

class StakeXSlopeSetoutMethodC : public XSlopeSetoutMethodC {
public:
    StakeXSlopeSetoutMethodC() : XSlopeSetoutMethodC(ST_STAKE_XSLOPE) {}
};

class CheckXSlopeSetoutMethodC : public XSlopeSetoutMethodC {
public:
    CheckXSlopeSetoutMethodC() : XSlopeSetoutMethodC(ST_CHECK_XSLOPE) {}
};

} // namespace WYM
