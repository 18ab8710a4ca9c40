#pragma once
// Proxy of a plain serial device: its serial settings, and the Bluetooth
// module through which it may be reached (the bridge device). While the
// device sits on a port, every change goes to its controller first; a
// controller's error is returned and leaves the stored value as it was.
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxy.h"

#include <vector>

namespace CDV::COM {
struct DevNameAddressPairT;
class RS232ControllerC;
} // namespace CDV::COM

namespace CCF::ITF {


class RS232ProxyC : public DeviceProxyC {
public:
    explicit RS232ProxyC(DeviceProxyCollectionC* collection);

    void accept(DeviceProxyVisitorC* visitor) override;
    unsigned short getDeviceProxyClass() override { return 1; }
    unsigned short getDeviceType() override { return 0; }
    void notifyControllerCreated() override;
    CDV::COM::DevControllerC* createDeviceController(CDV::COM::InBetweenPortC* port) override;
    [[nodiscard]] long sendCommand(unsigned char* command, unsigned short length) override;
    RS232DevDataC* getDeviceData(bool load) override;
    virtual bool mayHaveBridgeDevice() { return true; }
    // Devices found by an inquiry of the bridge (installed for the inquiry
    // when the port has none yet).
    [[nodiscard]] virtual long getRemoteBridgeDevices(std::vector<CDV::COM::DevNameAddressPairT>& devices);
    virtual bool isBridgeDevice() { return false; }

    [[nodiscard]] long setOptLocal(bool local);
    [[nodiscard]] long setOptParityEnabled(bool enabled);
    [[nodiscard]] long setOptParityOdd(bool odd);
    [[nodiscard]] long setOptTwoStopBits(bool twoStopBits);
    [[nodiscard]] long setOptDataBits(unsigned char dataBits);
    [[nodiscard]] long setBaudRate(unsigned long baudRate);
    // The stored settings: always RC_OK.
    long getOptLocal(bool& local);
    long getOptParityEnabled(bool& enabled);
    long getOptParityOdd(bool& odd);
    long getOptTwoStopBits(bool& twoStopBits);
    long getOptDataBits(unsigned char& dataBits);
    long getBaudRate(unsigned long& baudRate);
    // The stored settings, or the defaults while no data object exists.
    void getPortSettings(RS232PortSettingsT& settings);
    // 0 none, 1 a Bluetooth module.
    [[nodiscard]] long setDeviceBridge(unsigned char bridge);
    long getDeviceBridge(unsigned char& bridge);
    [[nodiscard]] long setRemoteBridgeAddr(const char* address);
    // Copies at most size - 1 characters and terminates.
    [[nodiscard]] long getRemoteBridgeAddr(char* buffer, unsigned short size);

protected:
    void installBridgeDevice();
    void deinstallBridgeDevice();
    // The controller on the port, as a serial device's controller.
    CDV::COM::RS232ControllerC* getRS232Controller();
    // Nothing to push: no data object, on no port, or no controller there.
    bool readyForPush();
    // The Bluetooth module's controller on this device's port, or null.
    CDV::COM::DevControllerC* getBridgeController();

private:
    template <class ValueT>
    long getSetting(ValueT& value, ValueT (RS232DevDataC::*read)() const);
};

// The maker's field terminal on a serial port.
class HazelProxyC : public RS232ProxyC {
public:
    using RS232ProxyC::RS232ProxyC;

    void accept(DeviceProxyVisitorC* visitor) override;
    unsigned short getDeviceProxyClass() override { return 2; }
    unsigned short getDeviceType() override { return 1; }
};

} // namespace CCF::ITF
