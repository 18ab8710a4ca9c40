#include "ODB/Odb_Ool/ODM_SystemMutex.h"

#include <climits>

namespace ODM {

SystemMutexC::SystemMutexC(const char* name)
{
    if (name != nullptr) {
        (void)m_mutex.open(name);  // a failure leaves it closed: isOpen tells
    }
}

SystemMutexC::~SystemMutexC()
{
    release();
}

SystemMutexC::StatusT SystemMutexC::wait(unsigned long ms)
{
    if (!m_mutex.isOpen()) {
        return ST_Failed;
    }
    StatusT status = ST_Failed;
    switch (m_mutex.lock(ms > LONG_MAX ? LONG_MAX : long(ms))) {
    case OS::NamedMutexC::Result::Acquired:
    case OS::NamedMutexC::Result::OwnerDied:
        status = ST_Taken;
        break;
    case OS::NamedMutexC::Result::TimedOut:
        status = ST_TimedOut;
        break;
    case OS::NamedMutexC::Result::Failed:
        break;
    }
    return status;
}

void SystemMutexC::release()
{
    (void)m_mutex.unlock();  // false only when the caller does not hold it: nothing to give back
}

}  // namespace ODM
