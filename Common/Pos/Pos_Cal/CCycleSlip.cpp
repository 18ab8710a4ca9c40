/*
 * Judges a predicted phase residual against three sigma, as it stands and then as its distance to
 * the nearest whole or half cycle, and logs slip events in a fixed table.
 */
#include "Pos/Pos_Cal/CCycleSlip.h"

#include <algorithm>
#include <cmath>

namespace {

double roundSlipHalfAway(double x) { return std::trunc(x < 0.0 ? x - 0.5 : x + 0.5); }

} // namespace

void CCycleSlip::LogEvent(int16_t sat, uint8_t entry, double cycles, double residual, double sigma3, int32_t type)
{
    int index = m_sEvents;
    if (m_sEvents == SLIP_EVENTS) {
        ++m_sLost;
        index = SLIP_EVENTS - 1;
    } else {
        ++m_sEvents;
    }
    m_aEvent[index] = SlipEventT{sat, entry, cycles, residual, sigma3, type};
}

double CCycleSlip::residualSigma(double innovationVariance, double lambda, double sumSquares, int32_t dof,
                                 bool halfCycle)
{
    double t = std::sqrt(innovationVariance) / lambda;
    if (sumSquares > 0.0 && dof > 0) {
        t *= std::sqrt(sumSquares / dof);
        if (halfCycle) {
            // This floor gives a bound of 3 x 0.065 = 0.195, just under the 0.2 that decide allows
            // for half cycles.
            t = std::max(t, 0.065);
        } else if (t < 0.1) {
            // The floor stays below 0.1 because 3 x 0.099 = 0.297 still passes the 0.3 test in
            // decide.
            t = 0.099;
        }
    }
    return t;
}

CCycleSlip::DecisionT CCycleSlip::decide(double x, double sigma, bool halfCycle)
{
    const double bound = 3.0 * sigma;
    if (bound < 0.3 && bound > std::fabs(x)) {
        return {SLIP_WITHIN_BOUND, 0.0, 9.0};
    }
    if (bound < 0.3 && !halfCycle) {
        const double n = roundSlipHalfAway(x);
        if (std::fabs(x - n) < bound) {
            return {SLIP_REPAIR, n, 100.0};
        }
    }
    if (bound < 0.2 && halfCycle) {
        // With x = 1.46, 2.92 rounds to 3 and n is 1.5; the distance 0.04 is inside a bound of
        // 0.195.
        const double n = roundSlipHalfAway(2.0 * x) / 2.0;
        if (std::fabs(x - n) < bound) {
            return {SLIP_REPAIR, n, 9.0};
        }
    }
    return {SLIP_UNREPAIRABLE, 0.0, 0.0};
}
