#pragma once
// The crown set-out (stake 5, check 505): the two cross slopes from the
// left and right stringlines up to the middle (crown) stringline: their
// ratios, widths and height differences, the slope on the user's side
// (the active one), the offsets and height differences to the three
// stringlines and the point to stake, on the set-out stringline or, with
// zig-zag, on the nearer edge.
//
// Decision: the design point lies square to the centreline from the
// stringline's point, at the stake offset and shift across the road.
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"

namespace WYM {

class StringlineC;

class CrownModelC : public SetoutModelC {
public:
    CrownModelC();

    [[nodiscard]] bool StorePointResult(const ODM::DbPointResultRefC& point) override;
    [[nodiscard]] bool StoreApplSettings() override;

protected:
    void SetSetoutTypeText(DbHeaderAccessorC& header) const override;
};

class CrownSetoutMethodC : public SetoutMethodI {
public:
    void Init() override;
    bool SetFixedModelData() override;
    long SetDefCoordsToDefChainage() override;
    long CutLayer() override;
    void CalcSetoutValues() override;
    void AddPlotLines() override;

protected:
    CrownSetoutMethodC(long setoutType);

private:
    void TakeLines();

    StringlineC* m_setout = nullptr;
    StringlineC* m_second = nullptr;
    StringlineC* m_left = nullptr;
    StringlineC* m_middle = nullptr;
    StringlineC* m_right = nullptr;
    bool m_isLeft = false;
};

class StakeCrownSetoutMethodC : public CrownSetoutMethodC {
public:
    StakeCrownSetoutMethodC() : CrownSetoutMethodC(ST_STAKE_CROWN) {}
};

class CheckCrownSetoutMethodC : public CrownSetoutMethodC {
public:
    CheckCrownSetoutMethodC() : CrownSetoutMethodC(ST_CHECK_CROWN) {}
};

} // namespace WYM
