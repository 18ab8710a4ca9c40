#include "Ccf/CCF_PPPInterfaceHook.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonSystemController.h"

namespace CCF {

void PPPInterfaceHookC::start(BSS::TSK::StartModeT)
{
    // The network status follows one PPP link: a second active link is
    // refused (RC_OVERFLOW) and goes on unreported.
    m_attached = m_poSystemController != nullptr &&
                 m_poSystemController->attachPPPController(m_poPPPController) == CPI::RC_OK;
}

void PPPInterfaceHookC::stop(BSS::TSK::StopModeT)
{
    if (m_attached) {
        SYS_PANIC_UNLESS_OK(m_poSystemController->detachPPPController(m_poPPPController));
        m_attached = false;
    }
}

} // namespace CCF
