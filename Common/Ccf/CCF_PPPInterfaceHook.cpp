#include "Ccf/CCF_PPPInterfaceHook.h"

#include "Csc/CSC_CommonSystemController.h"

namespace CCF {

void PPPInterfaceHookC::start(BSS::TSK::StartModeT)
{
    if (m_poSystemController != nullptr) {
        m_poSystemController->attachPPPController(m_poPPPController);
    }
}

void PPPInterfaceHookC::stop(BSS::TSK::StopModeT)
{
    if (m_poSystemController != nullptr) {
        m_poSystemController->detachPPPController(m_poPPPController);
    }
}

} // namespace CCF
