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
#include <vector>

namespace WYM {

class LayerC;
class StringlineC;

using StakeModeT = long;

// A DTM of the task: its name and the unique id of its terrain feature in
// the DTM job.
struct DtmT {
    StringC name;
    unsigned long uniqueId = 0;
};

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

    // The task's line `number` (0 left, 1 middle: the set-out stringline
    // of a stringline task, 2 right), a stringline of the selected layer
    // by unique id; null when none is selected or the layer does not hold it.
    StringlineC* GetSelectedLine(unsigned short number) const;
    void SetSelectedLine(unsigned short number, unsigned long uniqueId);
    StringlineC* GetLeftStringline() const { return GetSelectedLine(0); }
    StringlineC* GetMiddleStringline() const { return GetSelectedLine(1); }
    StringlineC* GetRightStringline() const { return GetSelectedLine(2); }
    // The edge a cross slope is set out from: the left line, or the right
    // one when the set-out side is set; `isLeft` (may be null) tells which.
    StringlineC* GetSetoutStringline(bool* isLeft) const;
    // The other edge.
    StringlineC* GetSecondStringline() const;
    // The slope set-out's rail heights over the batter and over the ground,
    // in cut and in fill, and the traveller's height.
    double GetRailOverBatterCut() const { return m_rails[0]; }
    double GetRailOverBatterFill() const { return m_rails[1]; }
    double GetRailOverGroundCut() const { return m_rails[2]; }
    double GetRailOverGroundFill() const { return m_rails[3]; }
    void SetRails(double batterCut, double batterFill, double groundCut, double groundFill)
    {
        m_rails[0] = batterCut;
        m_rails[1] = batterFill;
        m_rails[2] = groundCut;
        m_rails[3] = groundFill;
    }
    double GetTravellerHeight() const { return m_traveller; }
    void SetTravellerHeight(double height) { m_traveller = height; }
    // The layer set-out goes on beyond the outermost stringline.
    bool IsEndSlopeExpanded() const { return m_endSlopeExpanded; }
    void SetEndSlopeExpanded(bool expanded) { m_endSlopeExpanded = expanded; }
    bool IsSetoutSideRight() const { return m_setoutRight; }
    void SetSetoutSideRight(bool right) { m_setoutRight = right; }

    const StringC& GetTaskName() const { return m_taskName; }
    void SetTaskName(const StringC& name) { m_taskName = name; }
    bool IsZigZagUsed() const { return m_zigZag; }
    void SetZigZagUsed(bool used) { m_zigZag = used; }
    bool IsCentrelineTask() const { return m_centrelineTask; }
    void SetCentrelineTask(bool centreline) { m_centrelineTask = centreline; }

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

    // The task's DTM of that index, null when the index is not below their number.
    const DtmT* GetDTM(unsigned short index) const { return index < m_dtms.size() ? &m_dtms[index] : nullptr; }
    void SetDTMs(std::vector<DtmT> dtms) { m_dtms = std::move(dtms); }
    // The DTM the task checks against: null, index 0, when the selection is
    // out of range.
    const DtmT* GetSelectedDTM() const { return GetDTM(m_selectedDtm); }
    unsigned short GetSelectedDTMIndex() const { return GetSelectedDTM() != nullptr ? m_selectedDtm : 0; }
    void SetSelectedDTMIndex(unsigned short index) { m_selectedDtm = index; }
    double GetShiftVertDTM() const { return m_dtmShift; }
    void SetShiftVertDTM(double shift) { m_dtmShift = shift; }

private:
    std::unique_ptr<LayerC> m_layer;
    std::vector<DtmT> m_dtms;
    unsigned short m_selectedDtm = 0;
    double m_dtmShift = 0.0;
    static constexpr unsigned short LINES = 4;
    unsigned long m_selectedLines[LINES] = {};
    StringC m_taskName;
    bool m_zigZag = false;
    bool m_centrelineTask = false;
    bool m_setoutRight = false;
    bool m_endSlopeExpanded = false;
    double m_rails[4] = {};
    double m_traveller = 0.0;
    StakeModeT m_stakeMode = 0;
    bool m_minMaxUsed = false;
    ChainageC m_chainageMin;
    ChainageC m_chainageMax;
    TaskShiftT m_shift[2];
};

} // namespace WYM
