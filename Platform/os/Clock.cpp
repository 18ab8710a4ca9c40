/*
 * Reads the steady clock for intervals and the system clock for UTC, which holds can freeze. The
 * first hold stores its moment in an atomic that utcNow100ns() reads without the mutex; the mutex
 * keeps the count and that store in step.
 */
#include "os/Clock.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace OS {

int64_t monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// The held moment; 0 while the clock runs. `g_holds` counts the holds that
// live, under `g_holdMutex`.
std::atomic<int64_t> g_heldUtc100ns{0};
std::mutex g_holdMutex;
int g_holds = 0;

int64_t systemUtc100ns()
{
    using namespace std::chrono;
    return duration_cast<duration<int64_t, std::ratio<1, 10000000>>>(system_clock::now().time_since_epoch()).count();
}

} // namespace

int64_t utcNow100ns()
{
    const int64_t held = g_heldUtc100ns.load(std::memory_order_relaxed);
    return held != 0 ? held : systemUtc100ns();
}

UtcClockHoldC::UtcClockHoldC()
{
    std::lock_guard lock(g_holdMutex);
    if (g_holds++ == 0) {
        g_heldUtc100ns.store(systemUtc100ns(), std::memory_order_relaxed);
    }
}

UtcClockHoldC::~UtcClockHoldC()
{
    std::lock_guard lock(g_holdMutex);
    // Holds may end in any order: of two, the first to end leaves the count at 1 and the moment
    // stands.
    if (--g_holds == 0) {
        g_heldUtc100ns.store(0, std::memory_order_relaxed);
    }
}

} // namespace OS
