#include "os/Mutex.h"

#include "os/Thread.h"

#include <chrono>

namespace OS {

bool MutexC::lock(long milliseconds)
{
    const uint32_t self = ThisThread::id();
    std::unique_lock lock(m_mutex);
    if (m_owner == self) {
        ++m_depth;
        return true;
    }
    auto isFree = [this] { return m_depth == 0; };
    if (milliseconds < 0) {
        m_cv.wait(lock, isFree);
    } else if (!m_cv.wait_for(lock, std::chrono::milliseconds(milliseconds), isFree)) {
        return false;
    }
    m_owner = self;
    m_depth = 1;
    return true;
}

bool MutexC::unlock()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_depth == 0 || m_owner != ThisThread::id()) {
            return false;
        }
        if (--m_depth > 0) {
            return true;
        }
        m_owner = 0;
    }
    m_cv.notify_one();
    return true;
}

bool MutexC::heldByCaller() const
{
    std::lock_guard lock(m_mutex);
    return m_depth > 0 && m_owner == ThisThread::id();
}

} // namespace OS
