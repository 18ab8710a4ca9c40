#pragma once
// Clocks of the platform layer.
#include <cstdint>

namespace OS {

// Milliseconds of a monotonic clock; for deadlines and intervals only.
int64_t monotonicMs();

} // namespace OS
