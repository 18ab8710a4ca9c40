#pragma once
// The stringline set-out: staking or checking one stringline of the layer
// (the task's selected line 1) at the chainage where the user stands,
// moved by the stake offsets and the task's shifts. Four methods share the
// family class and differ only in their configurations: stake (1) and
// check (501) stringline, stake (7) and check (508) individual stringline.
//
// Decisions:
// - The design point lies square to the centreline from the stringline's
//   point at the chainage: its offset (shift and stake offset) is measured
//   across the road, never along the stringline's tangent.
// - The current design point is the stringline's point at the current
//   chainage moved across by the shift at that chainage (the one the
//   calculation took), so the shift values stay those of the current
//   chainage.
// - With zig-zag the side (SV_ZIGZAG_SIDE) follows the user across the
//   stringline, and the design point is computed again once per crossing.
#include "WYM_SetoutMethod.h"

#include "GMP_Line.h"

namespace WYM {

class LayerC;
class StringlineC;

class StringlineSetoutMethodC : public SetoutMethodI {
public:
    void Init() override;
    bool SetFixedModelData() override;
    long SetDefCoordsToDefChainage() override;
    long SetDefChainageToDefCoords() override;
    long CutLayer() override;
    void CalcSetoutValues() override;
    void AddPlotLines() override {}

protected:
    StringlineSetoutMethodC(long setoutType);

private:
    // The line through the stringline's point at `chainage` along the
    // centreline's tangent; on a failure the stringline's name goes to
    // SV_ERR_NAME1.
    static long LineAt(LayerC& layer, const StringlineC& stringline, ChainageC& chainage, GMP::LineC& line);
};

class StakeStringlineSetoutMethodC : public StringlineSetoutMethodC {
public:
    StakeStringlineSetoutMethodC() : StringlineSetoutMethodC(ST_STAKE_STRINGLINE) {}
};

class CheckStringlineSetoutMethodC : public StringlineSetoutMethodC {
public:
    CheckStringlineSetoutMethodC() : StringlineSetoutMethodC(ST_CHECK_STRINGLINE) {}
};

class StakeIndivStringlineSetoutMethodC : public StringlineSetoutMethodC {
public:
    StakeIndivStringlineSetoutMethodC() : StringlineSetoutMethodC(ST_STAKE_INDIV_STRINGLINE) {}
};

class CheckIndivStringlineSetoutMethodC : public StringlineSetoutMethodC {
public:
    CheckIndivStringlineSetoutMethodC() : StringlineSetoutMethodC(ST_CHECK_INDIV_STRINGLINE) {}
};

} // namespace WYM
