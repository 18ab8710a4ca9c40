#include "Ccf/CCF_PPPInterfaceHook.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonSystemController.h"

namespace CCF {

void PPPInterfaceHookC::start(BSS::TSK::StartModeT)
{
    if (m_poSystemController == nullptr) {
        return;
    }
    // The network status follows one PPP link: a second active link is
    // refused (RC_OVERFLOW) and goes on unreported; any other refusal is a
    // broken invariant.
    const long rc = m_poSystemController->attachPPPController(m_poPPPController);
    m_attached = rc == CPI::RC_OK;
    if (rc != CPI::RC_OVERFLOW) {
        SYS_PANIC_UNLESS_OK(rc);
    }
}

void PPPInterfaceHookC::stop(BSS::TSK::StopModeT)
{
    if (m_attached) {
        SYS_PANIC_UNLESS_OK(m_poSystemController->detachPPPController(m_poPPPController));
        m_attached = false;
    }
}

} // namespace CCF
