#pragma once

#include "os/WaitTarget.h"

#include <atomic>
#include <cstdint>

namespace OS::Tests {

// Returns once the thread whose OS::ThisThread::id() is in `tid` (stored by
// that thread before it first looks at `target`) has marked `target` and is
// asleep in the kernel on it. The mark
// alone is not enough: a wake-up between the mark and the sleep finds the
// word moved, and the thread carries on without being woken.
void waitAsleepOn(const WaitTargetT& target, const std::atomic<uint32_t>& tid);

} // namespace OS::Tests
