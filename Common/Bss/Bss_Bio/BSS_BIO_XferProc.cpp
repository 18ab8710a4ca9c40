/*
 * Lets one thread block until another signals an answer, and refuses a new transfer while one is
 * open. The answer semaphore starts at zero, so a wait blocks until a signal comes; the section's
 * starts at one, so the first entry passes.
 */
#include "Bss/Bss_Bio/BSS_BIO_XferProc.h"

#include "Bss/Bss_Tsk/BSS_SysServiceError.h"
#include "Bss/Bss_Tsk/BSS_TSK_DelayClock.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/Semaphore.h"

namespace BSS::BIO {

XferProcBaseC::XferProcBaseC() : m_sem(std::make_unique<OS::SemaphoreC>(0, 1)) {}

XferProcBaseC::~XferProcBaseC() = default;

void XferProcBaseC::signal()
{
    m_sem->signal();
    BSS::TSK::DelayClockC::answerSignalled();
}

long XferProcBaseC::wait(long milliseconds)
{
    return BSS::TSK::DelayClockC::waitForAnswer(*m_sem, milliseconds) ? CPI::RC_OK : CPI::RC_TIME_OUT;
}

AutoXferProcBaseC::AutoXferProcBaseC() : m_section(std::make_unique<OS::SemaphoreC>(1, 1)) {}

AutoXferProcBaseC::~AutoXferProcBaseC() = default;

void AutoXferProcBaseC::xferSectEnter()
{
    m_section->wait(-1);
}

void AutoXferProcBaseC::xferSectExit()
{
    m_section->signal();
}

void AutoXferProcBaseC::xferTrySetup(BSS::TSK::LockC* lock, long milliseconds)
{
    if (lock) {
        lock->acquire(milliseconds);
    }
    xferSectEnter();
    if (m_transferOpen != 0) {
        xferSectExit();
        if (lock) {
            lock->release();
        }
        throw BSS::TSK::LockingExceptionC(BSS::TSK::RC_XFERBUSY);
    }
    // The section is still held on return, and the caller gives it back with xferSectExit.
    m_lock = lock;
}

} // namespace BSS::BIO
