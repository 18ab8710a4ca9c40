#pragma once
// The device behind a network port: always active, without settings or a
// controller of its own; connecting and the online state are the port's
// pseudo device's.
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxy.h"

namespace CDV::NET {
class NetPortPseudoDeviceC;
}

namespace CCF::ITF {

class NetPortDeviceProxyC : public DeviceProxyC {
public:
    NetPortDeviceProxyC(DeviceProxyCollectionC* collection, unsigned char netPort);

    bool isActive() override { return true; }
    void accept(DeviceProxyVisitorC* visitor) override;
    unsigned short getDeviceProxyClass() override { return 32000; }
    unsigned short getDeviceType() override { return 32000; }
    unsigned char getConnectivityProps() override;
    [[nodiscard]] long connect() override;
    [[nodiscard]] long disconnect() override;
    bool isConnected() override;
    unsigned char getOnlineState() override;
    void notifyControllerCreated() override {}
    CDV::COM::DevControllerC* createDeviceController(CDV::COM::InBetweenPortC*) override { return nullptr; }
    [[nodiscard]] long sendCommand(unsigned char* command, unsigned short length) override;
    DeviceDataC* getDeviceData(bool) override { return nullptr; }

    // 1 to 3.
    unsigned char getNetPortNumber() const { return m_netPort; }

private:
    CDV::NET::NetPortPseudoDeviceC* getPseudoDevice();

    unsigned char m_netPort;
};

} // namespace CCF::ITF
