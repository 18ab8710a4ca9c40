#include "Bss/Bss_Tsk/BSS_TSK_ReadersFirst.h"

#include "os/Semaphore.h"

namespace BSS::TSK {

ReadersFirstC::ReadersFirstC()
    : m_guard(std::make_unique<OS::SemaphoreC>(1, 1)), m_lock(std::make_unique<OS::SemaphoreC>(1, 1))
{
}

ReadersFirstC::~ReadersFirstC() = default;

void ReadersFirstC::enterRead()
{
    m_guard->wait(-1);
    if (m_readers++ == 0) {
        m_lock->wait(-1);
    }
    m_guard->signal();
}

void ReadersFirstC::exitRead()
{
    m_guard->wait(-1);
    if (--m_readers == 0) {
        m_lock->signal();
    }
    m_guard->signal();
}

void ReadersFirstC::enterWrite()
{
    m_lock->wait(-1);
}

void ReadersFirstC::exitWrite()
{
    m_lock->signal();
}

bool ReadersFirstC::suspendRead()
{
    m_guard->wait(-1);
    if (--m_readers == 0) {
        // The only reader already owns the write lock; keep the guard so no
        // new reader slips in during the change.
        return true;
    }
    m_guard->signal();
    m_lock->wait(-1); // the other readers leave first
    return false;
}

void ReadersFirstC::resumeRead(bool onlyReader)
{
    if (onlyReader) {
        ++m_readers;
        m_guard->signal();
        return;
    }
    m_lock->signal();
    m_guard->wait(-1);
    if (m_readers++ == 0) {
        m_lock->wait(-1);
    }
    m_guard->signal();
}

} // namespace BSS::TSK
