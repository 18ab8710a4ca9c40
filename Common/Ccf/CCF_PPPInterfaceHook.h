#pragma once
// Follows a PPP controller's start and stop and reports the link to the
// system controller, so that the network status knows the PPP link.
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"

namespace CDV::NET {
class PPPControllerC;
}
namespace CSC {
class CommonSystemControllerC;
}

namespace CCF {

class PPPInterfaceHookC : public BSS::TSK::SysComponentC {
public:
    // Neither is owned; without a system controller nothing is reported.
    PPPInterfaceHookC(CDV::NET::PPPControllerC* ppp, CSC::CommonSystemControllerC* systemController)
        : m_poPPPController(ppp), m_poSystemController(systemController)
    {
    }

    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;

private:
    CDV::NET::PPPControllerC* m_poPPPController;
    CSC::CommonSystemControllerC* m_poSystemController;
    bool m_attached = false; // the system controller took the link at the start
};

} // namespace CCF
