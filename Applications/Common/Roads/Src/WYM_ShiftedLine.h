#pragma once
// A task's shift of the design over a range of chainages: from a begin
// shift at a begin chainage to an end shift at an end chainage along a
// transition (kind), with a rule for chainages outside the range.
//
// Kinds: 0 none, 1 constant, 2 linear, 3 smooth (cubic with level ends),
// 4 reverse circular curve (two arcs of one radius meeting at mid-range).
// Outside rules: 0 report (33 below, 34 above, 35 a range shorter than
// 0.0001), 1 hold the nearer end's shift, 2 zero, other 36.
//
// Decision: a reverse curve between equal shifts is that constant shift
// (the radius formula would divide by zero).
namespace WYM {

class ObjectWizardModelC;
class DoubleC;

enum ShiftResultT : long {
    SHIFT_OK = 0,
    SHIFT_BELOW_RANGE = 33,
    SHIFT_ABOVE_RANGE = 34,
    SHIFT_RANGE_TOO_SHORT = 35,
    SHIFT_UNKNOWN_RULE = 36,
};

class WYM_ShiftedLineC {
public:
    WYM_ShiftedLineC() = default;
    virtual ~WYM_ShiftedLineC() = default;

    void Init(long kind, double beginChainage, double endChainage, double beginShift, double endShift);
    void SetOutsideRule(long rule) { m_rule = rule; }
    [[nodiscard]] long CheckRange(double x) const;
    [[nodiscard]] long GetShift(double x, double* shift) const;

private:
    long m_kind = 1;
    long m_rule = 0;
    double m_c0 = -1e20, m_c1 = 1e20;
    double m_s0 = 0.0, m_s1 = 0.0;
};

// The horizontal (the base) and the vertical shift of a task.
class WYM_ShiftedLine3DC : public WYM_ShiftedLineC {
public:
    WYM_ShiftedLine3DC();
    explicit WYM_ShiftedLine3DC(const ObjectWizardModelC& task);

    // The first code that is not 0; the outputs are not to be used then.
    [[nodiscard]] long GetShifts(const DoubleC& chainage, DoubleC* horizontal, DoubleC* vertical) const;

    // The task's before/after value as an outside rule, its shift type as a kind.
    static long OutsideRuleOf(long beforeAfter);
    static long KindOf(long shiftType);

private:
    WYM_ShiftedLineC m_vertical;
};

} // namespace WYM
