#pragma once
// The base services the firmware reaches through one object: the common
// hardware controller, the network port controller and the Ethernet
// controller. Its phases run over the hardware controller, its only child.
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Net/BSS_NET_EthController.h"
#include "Bss/Bss_Net/BSS_NET_NetPortController.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

namespace BSS {

class BasicSysServiceControllerC : public BSS::TSK::SysComponentContainerC {
public:
    BasicSysServiceControllerC();
    ~BasicSysServiceControllerC() override;

    BSS::HAL::HardwareControllerC* getCommonHardwareController() { return &m_hardware; }
    BSS::NET::NetPortControllerC* getNetPortController() { return &m_netPorts; }
    BSS::NET::EthControllerC* getBssNetEthernetController() { return &m_ethernet; }

private:
    BSS::HAL::HardwareControllerC m_hardware;
    BSS::NET::NetPortControllerC m_netPorts;
    BSS::NET::EthControllerC m_ethernet;
};

} // namespace BSS
