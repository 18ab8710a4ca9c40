#pragma once
// Clocks of the platform layer.
#include <cstdint>

namespace OS {

// Milliseconds of a monotonic clock; for deadlines and intervals only.
int64_t monotonicMs();

// The host's UTC clock in units of 100 ns since 1970-01-01 00:00:00 UTC.
int64_t utcNow100ns();

} // namespace OS
