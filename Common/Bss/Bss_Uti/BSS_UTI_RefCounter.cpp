/*
 * Counts references and deletes the object when the last one goes. Both classes use the unlocked
 * steps addRefOnly and releaseOnly; ProtectedRefCounterC runs them under its mutex. addRef and
 * release are not virtual, so shared objects must be counted through the protected type.
 */
#include "Bss/Bss_Uti/BSS_UTI_RefCounter.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"

#include <cstdint>

namespace BSS::UTI {

bool RefCounterC::addRefOnly()
{
    if (++m_ulRefCount == 0) {
        SYS_PANIC("m_ulRefCount != 0:%lx, %lx", reinterpret_cast<intptr_t>(this), 0);
        return false;
    }
    return true;
}

bool RefCounterC::releaseOnly()
{
    if (m_ulRefCount == 0) {
        SYS_PANIC("m_ulRefCount != 0:%lx, %lx", reinterpret_cast<intptr_t>(this), 0);
        return false;
    }
    return --m_ulRefCount == 0;
}

void RefCounterC::addRef()
{
    addRefOnly();
}

void RefCounterC::release()
{
    if (releaseOnly()) {
        delete this;
    }
}

void ProtectedRefCounterC::addRef()
{
    BSS::TSK::GuardC guard(m_mutex);
    addRefOnly();
}

void ProtectedRefCounterC::release()
{
    // Carries the result out of the guarded block: deleting inside it would destroy the mutex
    // before the guard unlocks it.
    bool last = false;
    {
        BSS::TSK::GuardC guard(m_mutex);
        last = releaseOnly();
    }
    if (last) {
        delete this;
    }
}

} // namespace BSS::UTI
