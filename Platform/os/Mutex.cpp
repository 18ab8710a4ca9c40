#include "os/Mutex.h"

#include "os/Thread.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace OS {

namespace {

// Tells the processor that this is a wait loop (it spends less power and
// leaves its core to the other hardware thread).
inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

std::atomic<MutexC::SleepWatch> g_sleepWatch{nullptr};

} // namespace

void MutexC::watchSleeps(SleepWatch watch)
{
    g_sleepWatch.store(watch, std::memory_order_relaxed);
}

bool MutexC::lock(long milliseconds)
{
    const uint32_t self = ThisThread::id();
    if (m_owner.load(std::memory_order_relaxed) == self) {
        ++m_depth;
        return true;
    }
    const DeadlineT deadline = deadlineIn(milliseconds);
    for (;;) {
        const uint32_t seen = m_released.sequence();
        uint32_t free = 0;
        if (m_owner.compare_exchange_strong(free, self, std::memory_order_acquire, std::memory_order_relaxed)) {
            m_depth = 1;
            return true;
        }
        if (passed(deadline)) {
            return false;
        }
        // Holders keep the mutex for a few steps (a store's copy, a post to
        // a task): a short wait for the let-go costs less than a sleep and a
        // wake-up. A holder that does not let go soon is slept on.
        if (!letGoSoon()) {
            if (const SleepWatch watch = g_sleepWatch.load(std::memory_order_relaxed); watch != nullptr) {
                watch(*this, m_owner.load(std::memory_order_relaxed));
            }
            m_released.sleep(seen, deadline);
        }
    }
}

bool MutexC::letGoSoon() const
{
    for (int i = 0; i < SPINS_BEFORE_SLEEP; ++i) {
        if (m_owner.load(std::memory_order_relaxed) == 0) {
            return true;
        }
        cpuRelax();
    }
    return false;
}

bool MutexC::unlock()
{
    if (!heldByCaller()) {
        return false;
    }
    if (--m_depth > 0) {
        return true;
    }
    m_owner.store(0, std::memory_order_release);
    m_released.wake();
    return true;
}

bool MutexC::heldByCaller() const
{
    return m_owner.load(std::memory_order_relaxed) == ThisThread::id();
}

} // namespace OS
