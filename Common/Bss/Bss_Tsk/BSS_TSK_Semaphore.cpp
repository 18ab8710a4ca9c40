/*
 * Wraps a binary OS semaphore that starts empty, so the first wait() succeeds only with a signal()
 * sent before or during it.
 */
#include "Bss/Bss_Tsk/BSS_TSK_Semaphore.h"

#include "Bss/Bss_Tsk/BSS_SysServiceError.h"

#include "os/Semaphore.h"

namespace BSS::TSK {

SemaphoreC::SemaphoreC() : m_sem(std::make_unique<OS::SemaphoreC>(0, 1)) {}

SemaphoreC::~SemaphoreC() = default;

void SemaphoreC::wait(long milliseconds)
{
    if (!m_sem->wait(milliseconds)) {
        throw LockingExceptionC(RC_LOCKINGTOUT);
    }
}

void SemaphoreC::signal()
{
    m_sem->signal();
}

} // namespace BSS::TSK
