/*
 * Subtracts a whole number of cycles from a carrier phase so that it stays close to its range.
 */
#include "Cdv/Cdv_Rel/CDV_REL_PhaseAligner.h"

#include <cmath>

namespace CDV::REL {

double PhaseAlignerC::align(uint8_t sat, int frequency, double phase, double lambda, double range, double reachM,
                            bool* moved)
{
    double& shift = m_cycleShift[sat - 1][frequency];
    bool& known = m_shiftKnown[sat - 1][frequency];
    *moved = false;
    // The first choice reports no move, since no earlier shift existed.
    if (!known || std::fabs(lambda * (phase - shift) - range) > reachM) {
        *moved = known;
        shift = std::round(phase - range / lambda);
        known = true;
    }
    return phase - shift;
}

} // namespace CDV::REL
