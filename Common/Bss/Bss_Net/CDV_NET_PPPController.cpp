#include "Bss/Bss_Net/CDV_NET_PPPController.h"

namespace CDV::NET {

PPPControllerC::PPPControllerC(BSS::NET::NetPortControllerC* controller)
    : InterfaceBaseC(INTERFACE_TYPE), m_adapter(controller)
{
    addComponent(&m_adapter);
}

PPPControllerC::~PPPControllerC()
{
    removeComponent(&m_adapter);
}

void PPPControllerC::setDeviceController(CDV::COM::DevControllerC* device)
{
    BSS::TSK::GuardC lock(m_mutex);
    // A phone that carries the link is switched into and out of PPP by its
    // own controller (enablePPP); no phone controller is part of this
    // library yet, so only the carrying device is recorded.
    m_device = device;
}

CDV::COM::DevControllerC* PPPControllerC::getDeviceController()
{
    BSS::TSK::GuardC lock(m_mutex);
    return m_device;
}

} // namespace CDV::NET
