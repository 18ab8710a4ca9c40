/*
 * Wraps an OS mutex and counts the holder's nested holds in m_count. releaseAll() returns that
 * depth, and acquireAll() can restore it later.
 */
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"

#include "Bss/Bss_Tsk/BSS_SysServiceError.h"

#include "os/Mutex.h"

namespace BSS::TSK {

MutexC::MutexC() : m_mutex(std::make_unique<OS::MutexC>()) {}

MutexC::~MutexC() = default;

void MutexC::acquire(long milliseconds)
{
    if (!m_mutex->lock(milliseconds)) {
        throw LockingExceptionC(RC_LOCKINGTOUT);
    }
    ++m_count;
}

void MutexC::release()
{
    if (!m_mutex->heldByCaller()) {
        return;
    }
    // Lowered before the unlock, because afterwards another thread may own the mutex and change
    // the count.
    --m_count;
    m_mutex->unlock();
}

void MutexC::acquireAll(unsigned long count, long milliseconds)
{
    for (unsigned long i = 0; i < count; ++i) {
        if (!m_mutex->lock(milliseconds)) {
            throw LockingExceptionC(RC_LOCKINGERR);
        }
        ++m_count;
    }
}

unsigned long MutexC::releaseAll()
{
    if (!m_mutex->heldByCaller()) {
        return 0;
    }
    const unsigned long count = m_count;
    // Cleared while the mutex is still held, for the same reason.
    m_count = 0;
    for (unsigned long i = 0; i < count; ++i) {
        m_mutex->unlock();
    }
    return count;
}

} // namespace BSS::TSK
