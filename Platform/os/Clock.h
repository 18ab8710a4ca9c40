#pragma once
// Clocks of the platform layer.
#include <cstdint>

namespace OS {

// Milliseconds of a monotonic clock; for deadlines and intervals only.
int64_t monotonicMs();

// The host's UTC clock in units of 100 ns since 1970-01-01 00:00:00 UTC.
int64_t utcNow100ns();

// Holds the host's UTC clock where it stands while the hold lives, for a
// test whose result depends on the time between two settings of the
// firmware's clock (which runs on from the host's): utcNow100ns answers
// the moment of the hold. Holds nest: one made while another lives keeps
// that one's moment, and the clock runs again once the last has ended (a
// fixture's hold and a test's own). The monotonic clock runs on.
class UtcClockHoldC {
public:
    UtcClockHoldC();
    ~UtcClockHoldC();
    UtcClockHoldC(const UtcClockHoldC&) = delete;
    UtcClockHoldC& operator=(const UtcClockHoldC&) = delete;
};

} // namespace OS
