#pragma once
// Set-up of the Ethernet interface "ene0" and its report to the port
// controller.
#include "Bss/Bss_Net/BSS_NET_NetTypes.h"

namespace BSS::NET {

class NetPortControllerC;

class EthControllerC {
public:
    static constexpr const char* INTERFACE_NAME = "ene0";

    void connect(NetPortControllerC& controller) { m_controller = &controller; }
    void disconnect(NetPortControllerC&) { m_controller = nullptr; }
    // Takes the interface down at the controller, applies subnet mask, own
    // address and gateway, and reports the interface up when all three took.
    [[nodiscard]] long setEthPortConfig(PortConfig& config);
    void disableEthController() {}

private:
    NetPortControllerC* m_controller = nullptr;
};

} // namespace BSS::NET
