/*
 * Passes the read and write lock objects through to their owner's single ReadersFirstC, so the two
 * sides exclude each other although they are separate objects.
 */
#include "Bss/Bss_Tsk/BSS_TSK_ReaderWriterLock.h"

namespace BSS::TSK {

void ReadLockC::acquire(long)
{
    m_owner.enterRead();
}

void ReadLockC::release()
{
    m_owner.exitRead();
}

void WriteLockC::acquire(long)
{
    m_owner.enterWrite();
}

void WriteLockC::release()
{
    m_owner.exitWrite();
}

ReaderWriterLockC::ReaderWriterLockC() = default;

ReaderWriterLockC::~ReaderWriterLockC()
{
    m_scheme.enterWrite();
    m_scheme.exitWrite();
}

} // namespace BSS::TSK
