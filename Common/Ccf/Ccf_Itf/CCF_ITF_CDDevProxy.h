#pragma once
// Proxies of devices driven by AT commands: the plain AT device with the
// address it connects to, the one that can connect on its own, and the
// Bluetooth module that serves as the bridge to a serial device.
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"

#include <vector>

namespace CCF::ITF {


class CDDevProxyC : public RS232ProxyC {
public:
    using RS232ProxyC::RS232ProxyC;

    void accept(DeviceProxyVisitorC* visitor) override;
    unsigned short getDeviceProxyClass() override { return 15; }
    unsigned short getDeviceType() override { return 1019; }
    unsigned char getConnectivityProps() override { return 0; }
    // Connected while the device's state machine is in state 9.
    bool isConnected() override;
    void notifyControllerCreated() override;
    CDDevDataC* getDeviceData(bool load) override;
    bool mayHaveBridgeDevice() override { return false; }
    [[nodiscard]] virtual long toCommandMode();
    [[nodiscard]] virtual long toDataMode();

    // The controller's state, 0 without a controller.
    unsigned short getState();
    // The controller's address, else the stored one.
    const char* getAddress();
    [[nodiscard]] long setAddress(const char* address);
};

class CnnctDevProxyC : public CDDevProxyC {
public:
    using CDDevProxyC::CDDevProxyC;

    void accept(DeviceProxyVisitorC* visitor) override;
    unsigned short getDeviceProxyClass() override { return 16; }
    void notifyControllerCreated() override;
    CnnctDevDataC* getDeviceData(bool load) override;

    bool getAutoConnect();
    // A controller's error is returned and leaves the stored value as it was.
    [[nodiscard]] long setAutoConnect(bool on);
};

// The Bluetooth module: always active, and its controller is the bridge
// controller of its port.
class ConnectBlueProxyC : public CDDevProxyC {
public:
    explicit ConnectBlueProxyC(DeviceProxyCollectionC* collection);

    bool isActive() override { return true; }
    void accept(DeviceProxyVisitorC* visitor) override;
    unsigned short getDeviceProxyClass() override { return 3; }
    CDV::COM::DevControllerC* createDeviceController(CDV::COM::InBetweenPortC* port) override;
    bool isBridgeDevice() override { return true; }
    [[nodiscard]] virtual long getRemoteDevices(std::vector<CDV::COM::DevNameAddressPairT>& devices);

protected:
    CDV::COM::DevControllerC* getDeviceController() override;
};

} // namespace CCF::ITF
