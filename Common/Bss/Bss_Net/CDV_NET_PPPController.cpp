/*
 * Puts a PPP adapter into the component tree of a data interface and switches packet-data mode as
 * the carrying device changes.
 */
#include "Bss/Bss_Net/CDV_NET_PPPController.h"

#include "Cdv/Cdv_Com/CDV_COM_PhoneBase.h"

namespace CDV::NET {

PPPControllerC::PPPControllerC(BSS::NET::NetPortControllerC* controller)
    : InterfaceBaseC(INTERFACE_TYPE), m_adapter(controller)
{
    addComponent(&m_adapter);
}

PPPControllerC::~PPPControllerC()
{
    // The adapter member is destroyed before the base class, so it leaves the component list
    // first.
    removeComponent(&m_adapter);
}

void PPPControllerC::setDeviceController(CDV::COM::DevControllerC* device)
{
    BSS::TSK::GuardC lock(m_mutex);
    if (device == m_device) {
        return;
    }
    // A phone that carries the link runs it as a packet-data call.
    if (auto* phone = dynamic_cast<CDV::COM::PhoneBaseC*>(m_device)) {
        // The old phone is switched off before the new one is switched on.
        phone->enablePPP(false);
    }
    m_device = device;
    if (auto* phone = dynamic_cast<CDV::COM::PhoneBaseC*>(m_device)) {
        phone->enablePPP(true);
    }
}

CDV::COM::DevControllerC* PPPControllerC::getDeviceController()
{
    BSS::TSK::GuardC lock(m_mutex);
    return m_device;
}

} // namespace CDV::NET
