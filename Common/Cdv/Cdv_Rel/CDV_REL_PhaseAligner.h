#pragma once
// Keeps a carrier phase within reach of its pseudorange for the outputs
// whose messages send the phase as a bounded difference to the range: whole
// cycles are taken off the phase, fixed per satellite and frequency, and
// re-chosen only when the difference leaves the field's reach (then the
// lock has to restart at the receiver).
#include <cstdint>

namespace CDV::REL {

class PhaseAlignerC {
public:
    // The phase (cycles) less the cycles taken off for `sat` (1 to 32) on
    // `frequency` (0 L1, 1 L2); `moved` when the cycles taken off changed
    // during a lock.
    double align(uint8_t sat, int frequency, double phase, double lambda, double range, double reachM, bool* moved);

private:
    double m_cycleShift[32][2] = {};
    bool m_shiftKnown[32][2] = {};
};

} // namespace CDV::REL
