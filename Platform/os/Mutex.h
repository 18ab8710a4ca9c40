#pragma once
// Recursive mutex with timed acquisition and a known owner, so a holder can
// give up every hold at once and take them back later.
#include "os/WaitTarget.h"

#include <atomic>
#include <cstdint>

namespace OS {

class MutexC {
public:
    MutexC() = default;
    MutexC(const MutexC&) = delete;
    MutexC& operator=(const MutexC&) = delete;

    // -1 waits without limit. False on time-out.
    bool lock(long milliseconds);
    // False when the caller does not hold the mutex.
    bool unlock();
    bool heldByCaller() const;

    // Called by lock() on the waiting thread each time it is about to sleep
    // because another thread holds the mutex, with the mutex and the
    // holder's thread id (ThisThread::id). One for the process, none by
    // default: a test that must know a thread waits on a lock another holds,
    // rather than that it is merely on its way there, makes one.
    using SleepWatch = void (*)(const MutexC& mutex, uint32_t holder);
    static void watchSleeps(SleepWatch watch);

private:
    // How long lock() looks for the holder to let go before it sleeps: a
    // few microseconds.
    static constexpr int SPINS_BEFORE_SLEEP = 100;
    // True when the mutex was let go of within the spins.
    bool letGoSoon() const;

    std::atomic<uint32_t> m_owner{0}; // the holder's thread id, 0 when free
    uint32_t m_depth = 0;             // the holder's holds: only the holder touches it
    WaitTargetT m_released;           // advanced each time the mutex is let go of
};

} // namespace OS
