#pragma once
// The task wizard model as the roads model reads it: the layer of the
// selected task, the task's stake mode, its chainage range and its shift
// settings. The task wizard screens fill it (the task list, the stored
// tasks and the line selection join it there).
//
// Decisions:
// - The model owns the selected layer, which the screens build from the
//   job and hand over with SetSelectedLayer; null when none is selected.
// - Shift settings hold the task's own numbers (before/after rule 1 hold,
//   2 zero, others report; shift type 1 linear, 2 constant, 3 smooth,
//   5 reverse curve, others none), as the task record stores them.
#include "WYM_RoadValues.h"

#include "uikit/GUI_Model.h"

#include <memory>

namespace WYM {

class LayerC;

using StakeModeT = long;

// One direction (horizontal or vertical) of a task's shift.
struct TaskShiftT {
    long beforeAfter = 0;
    long shiftType = 0;
    ChainageC chainageBegin;
    ChainageC chainageEnd;
    double shiftBegin = 0.0;
    double shiftEnd = 0.0;
};

class ObjectWizardModelC : public GUI::ModelC {
public:
    ObjectWizardModelC();
    ~ObjectWizardModelC() override;
    ObjectWizardModelC(const ObjectWizardModelC&) = delete;
    ObjectWizardModelC& operator=(const ObjectWizardModelC&) = delete;

    LayerC* GetSelectedLayer() const { return m_layer.get(); }
    void SetSelectedLayer(std::unique_ptr<LayerC> layer);

    StakeModeT GetStakeMode() const { return m_stakeMode; }
    void SetStakeMode(StakeModeT mode) { m_stakeMode = mode; }
    bool IsMinMaxUsed() const { return m_minMaxUsed; }
    const ChainageC& GetChainageMin() const { return m_chainageMin; }
    const ChainageC& GetChainageMax() const { return m_chainageMax; }
    void SetChainageRange(bool used, const ChainageC& min, const ChainageC& max);

    const TaskShiftT& GetHorizontalShift() const { return m_shift[0]; }
    const TaskShiftT& GetVerticalShift() const { return m_shift[1]; }
    void SetShifts(const TaskShiftT& horizontal, const TaskShiftT& vertical);
    long GetBeforeAfterHoriz() const { return m_shift[0].beforeAfter; }
    long GetBeforeAfterVert() const { return m_shift[1].beforeAfter; }
    long GetShiftHoriz() const { return m_shift[0].shiftType; }
    long GetShiftVert() const { return m_shift[1].shiftType; }
    const ChainageC& GetChainageBeginHoriz() const { return m_shift[0].chainageBegin; }
    const ChainageC& GetChainageEndHoriz() const { return m_shift[0].chainageEnd; }
    const ChainageC& GetChainageBeginVert() const { return m_shift[1].chainageBegin; }
    const ChainageC& GetChainageEndVert() const { return m_shift[1].chainageEnd; }
    double GetShiftBeginHoriz() const { return m_shift[0].shiftBegin; }
    double GetShiftEndHoriz() const { return m_shift[0].shiftEnd; }
    double GetShiftBeginVert() const { return m_shift[1].shiftBegin; }
    double GetShiftEndVert() const { return m_shift[1].shiftEnd; }

private:
    std::unique_ptr<LayerC> m_layer;
    StakeModeT m_stakeMode = 0;
    bool m_minMaxUsed = false;
    ChainageC m_chainageMin;
    ChainageC m_chainageMax;
    TaskShiftT m_shift[2];
};

} // namespace WYM
