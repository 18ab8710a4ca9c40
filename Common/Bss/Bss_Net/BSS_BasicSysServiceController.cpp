/*
 * Links the Ethernet controller to the port controller and makes the hardware controller a child;
 * destruction undoes both.
 */
#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"

namespace BSS {

BasicSysServiceControllerC::BasicSysServiceControllerC()
{
    m_ethernet.connect(m_netPorts);
    addComponent(&m_hardware);
}

BasicSysServiceControllerC::~BasicSysServiceControllerC()
{
    removeComponent(&m_hardware);
    m_ethernet.disconnect(m_netPorts);
}

} // namespace BSS
