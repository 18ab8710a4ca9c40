#pragma once
// Recursive mutex with timed acquisition and a known owner, so a holder can
// give up every hold at once and take them back later.
#include <condition_variable>
#include <cstdint>
#include <mutex>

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

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    uint32_t m_owner = 0;
    uint32_t m_depth = 0;
};

} // namespace OS
