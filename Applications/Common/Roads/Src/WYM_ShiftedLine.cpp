/*
 * Computes the shift of a design at a chainage. GetShift has CheckRange sort out the chainages it
 * cannot interpolate, lets the outside rule settle those, and then evaluates the transition of its
 * kind. The 3D class is such a line itself for the horizontal shift and holds a second one for the
 * vertical; GetShifts asks both with the same chainage and stops at the first failure. A shift may
 * be used only when the code is SHIFT_OK.
 */
#include "WYM_ShiftedLine.h"

#include "WYM_ObjectWizardModel.h"
#include "WYM_RoadValues.h"

#include <cmath>

namespace WYM {

void WYM_ShiftedLineC::Init(long kind, double beginChainage, double endChainage, double beginShift, double endShift)
{
    m_kind = kind;
    m_c0 = beginChainage;
    m_c1 = endChainage;
    m_s0 = beginShift;
    m_s1 = endShift;
}

long WYM_ShiftedLineC::CheckRange(double x) const
{
    if (x < m_c0) {
        return SHIFT_BELOW_RANGE;
    }
    if (x > m_c1) {
        return SHIFT_ABOVE_RANGE;
    }
    // Reached only with x inside both limits. It keeps the divisions by the length in GetShift
    // away from zero.
    if (std::fabs(m_c1 - m_c0) < 0.0001) {
        return SHIFT_RANGE_TOO_SHORT;
    }
    return SHIFT_OK;
}

long WYM_ShiftedLineC::GetShift(double x, double* shift) const
{
    if (m_kind != 0) {
        const long range = CheckRange(x);
        if (range != SHIFT_OK) {
            switch (m_rule) {
            case 0: return range;
            case 1: *shift = x <= m_c0 ? m_s0 : m_s1; return SHIFT_OK;
            case 2: *shift = 0.0; return SHIFT_OK;
            default: return SHIFT_UNKNOWN_RULE;
            }
        }
    }
    const double d = x - m_c0;
    const double length = m_c1 - m_c0;
    switch (m_kind) {
    case 0: *shift = 0.0; return SHIFT_OK;
    case 1: *shift = m_s0; return SHIFT_OK;
    case 2: *shift = m_s0 + (m_s1 - m_s0) * d / length; return SHIFT_OK;
    // With shifts 0 to 1 over a length of 10, d = 5 gives -0.25 + 0.75 = 0.5.
    case 3:
        *shift = m_s0 + d * d * d * 2 * (m_s0 - m_s1) / (length * length * length) +
                 d * d * 3 * (m_s1 - m_s0) / (length * length);
        return SHIFT_OK;
    case 4: {
        const double ds = m_s1 - m_s0;
        if (ds == 0.0) {
            *shift = m_s0;
            return SHIFT_OK;
        }
        const double chord = std::sqrt(ds * ds + length * length);
        // Shifts 0 to 2 over a length of 10: the chord squared is 104 and r = 104 / (4 * 2) = 13.
        // At d = 5 the first arc gives 13 - 12 = 1, half the shift, where the second arc, measured
        // back from the end, takes over.
        const double r = std::fabs((chord * 0.5 * 0.5) / std::sin(std::atan(ds / length)));
        const double g = m_s1 < m_s0 ? -1.0 : 1.0;
        if (d <= length * 0.5) {
            *shift = m_s0 + (std::fabs(r) - std::sqrt(r * r - d * d)) * g;
        } else {
            const double e = x - m_c1;
            *shift = m_s1 - g * (std::fabs(r) - std::sqrt(r * r - e * e));
        }
        return SHIFT_OK;
    }
    default: return SHIFT_UNKNOWN_RULE;
    }
}

WYM_ShiftedLine3DC::WYM_ShiftedLine3DC() { m_vertical.Init(1, -1e20, 1e20, 0, 0); }

WYM_ShiftedLine3DC::WYM_ShiftedLine3DC(const ObjectWizardModelC& task)
{
    SetOutsideRule(OutsideRuleOf(task.GetBeforeAfterHoriz()));
    Init(KindOf(task.GetShiftHoriz()), task.GetChainageBeginHoriz()->GetChainage().GetDbl(),
         task.GetChainageEndHoriz()->GetChainage().GetDbl(), task.GetShiftBeginHoriz(), task.GetShiftEndHoriz());
    m_vertical.SetOutsideRule(OutsideRuleOf(task.GetBeforeAfterVert()));
    m_vertical.Init(KindOf(task.GetShiftVert()), task.GetChainageBeginVert()->GetChainage().GetDbl(),
                    task.GetChainageEndVert()->GetChainage().GetDbl(), task.GetShiftBeginVert(), task.GetShiftEndVert());
}

long WYM_ShiftedLine3DC::OutsideRuleOf(long beforeAfter)
{
    return beforeAfter == 1 ? 1 : beforeAfter == 2 ? 2 : 0;
}

// The task numbers its types differently from the kinds: 1 is linear and 2 constant. Other values,
// 4 among them, become kind 0, which yields zero without a range check.
long WYM_ShiftedLine3DC::KindOf(long shiftType)
{
    switch (shiftType) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    case 5: return 4;
    default: return 0;
    }
}

long WYM_ShiftedLine3DC::GetShifts(const DoubleC& chainage, DoubleC* horizontal, DoubleC* vertical) const
{
    double shift = 0.0;
    long code = GetShift(chainage.GetDbl(), &shift);
    if (code != SHIFT_OK) {
        return code;
    }
    if (horizontal != nullptr) {
        *horizontal = DoubleC(shift, true);
    }
    // When this fails, the horizontal output has already been written.
    code = m_vertical.GetShift(chainage.GetDbl(), &shift);
    if (code != SHIFT_OK) {
        return code;
    }
    if (vertical != nullptr) {
        *vertical = DoubleC(shift, true);
    }
    return SHIFT_OK;
}

} // namespace WYM
