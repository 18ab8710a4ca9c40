#pragma once
// The layer set-out (stake 6, check 506): the layer surface between the
// two neighbouring surface stringlines whose offsets enclose the position
// (the pair A, B, kept from one calculation to the next): the offset and
// height difference to the surface there, to A and B, the surface's ratio
// and the design height at the position. Beyond the outermost stringline
// the position is off the layer (8 below the first, 9 beyond the last),
// unless the task expands the end slope: then the outermost pair's line
// goes on.
//
// Decisions:
// - The pair search moves at most as many times as the layer has
//   stringlines; a layer whose stringlines cross ends it with 7 (no pair).
// - Without a selected layer SetFixedModelData is false.
// - The task's horizontal shift moves nothing; its vertical shift raises
//   both stringlines.
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"

namespace WYM {

class StringlineC;

class LayerModelC : public SetoutModelC {
public:
    LayerModelC();

    [[nodiscard]] bool StorePointResult(const ODM::DbPointResultRefC& point) override;
    [[nodiscard]] bool StoreApplSettings() override;

protected:
    void SetSetoutTypeText(DbHeaderAccessorC& header) const override;
};

class LayerSetoutMethodC : public SetoutMethodI {
public:
    // The search's codes.
    enum PairResultT : long {
        PR_NO_PAIR_FROM_EDGE = 4,
        PR_NO_STRINGLINE = 7,
        PR_BEFORE_FIRST = 8,
        PR_BEYOND_LAST = 9,
        PR_MOVE_DOWN = 11,
        PR_MOVE_UP = 12,
        PR_NO_EDGE = 43,
    };

    void Init() override;
    bool SetFixedModelData() override;
    long SetDefCoordsToDefChainage() override;
    long CutLayer() override;
    void CalcSetoutValues() override;
    void AddPlotLines() override;

    StringlineC* GetLowerStringline() const { return m_a; }
    StringlineC* GetUpperStringline() const { return m_b; }
    long GetEdgeState() const { return m_edgeState; }

protected:
    LayerSetoutMethodC(long setoutType);

private:
    StringlineC* FindSurfaceStringline(unsigned long number, bool forward) const;
    long InitStringlinePair();
    long CheckPositionInPair() const;
    long FindStringlinePair();
    void CutPair() const;

    StringlineC* m_a = nullptr;
    StringlineC* m_b = nullptr;
    long m_edgeState = 0;
    StringlineC* m_edge = nullptr;
};

class StakeLayerSetoutMethodC : public LayerSetoutMethodC {
public:
    StakeLayerSetoutMethodC() : LayerSetoutMethodC(ST_STAKE_LAYER) {}
};

class CheckLayerSetoutMethodC : public LayerSetoutMethodC {
public:
    CheckLayerSetoutMethodC() : LayerSetoutMethodC(ST_CHECK_LAYER) {}
};

} // namespace WYM
