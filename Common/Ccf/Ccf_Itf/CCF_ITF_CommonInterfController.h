#pragma once
// Common base of the receiver's interface controller: knows which device
// hangs on which serial and network port, owns the device and station proxy
// collections, and hands the device controller of a port to the proxies
// that ask for it. The receiver's interface controller supplies the port
// handling (the pure operations).
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "Ccf/Ccf_Itf/CCF_ITF_StationProxyCollection.h"

namespace BSS::HAL {
class ExtRS232PortC;
}
namespace BSS::NET {
struct NetPortCfgT;
}
namespace BSS::TSK {
class CommandTaskC;
class SubjectC;
} // namespace BSS::TSK
namespace CDV {
class DeviceDataControllerC;
class InterfaceBaseC;
class RxCommunicationControllerC;
class RxVersionInfoC;
namespace COM {
class DevControllerC;
}
namespace NET {
class NetPortPseudoDeviceC;
}
} // namespace CDV

namespace CCF::ITF {

class PortConnectorI;
class PortListC;
struct RS232PortSettingsT;

class CommonInterfControllerC : public BSS::TSK::SysComponentContainerC {
public:
    explicit CommonInterfControllerC(BSS::TSK::CommandTaskC* commandTask);
    ~CommonInterfControllerC() override;
    CommonInterfControllerC(const CommonInterfControllerC&) = delete;
    CommonInterfControllerC& operator=(const CommonInterfControllerC&) = delete;

    // Attaches a data interface to a serial port: 0 on success; on failure
    // the caller deletes the interface.
    [[nodiscard]] virtual long attachInterface(unsigned char port, CDV::InterfaceBaseC* interface) = 0;
    // Removes and deletes every data interface of one kind (0 ASCII input,
    // 1 export job, 4 PPP link) from the serial ports.
    virtual void removeInterfaces(unsigned char kind) = 0;
    virtual void refreshPorts() = 0;
    // One element per port the receiver offers.
    virtual void getPortList(PortListC& ports) = 0;
    virtual void setOWIPortConnector(PortConnectorI* connector) = 0;
    virtual void enableApplDbgWriter(bool enable) = 0;
    // The serial port of the applications' debug writer, or null.
    virtual BSS::HAL::ExtRS232PortC* getApplDbgWriterPort() = 0;
    [[nodiscard]] virtual long getRxVersionInfo(CDV::RxVersionInfoC& info);
    virtual BSS::TSK::SubjectC* getRxVersionInfoSubject() { return nullptr; }
    [[nodiscard]] virtual long getRxController(CDV::RxCommunicationControllerC*& controller);
    [[nodiscard]] virtual long broadcastRequest(const unsigned char* request, unsigned short length) = 0;
    virtual void disableTerminalTimout(unsigned char, bool) {}
    virtual void notifyTerminalDetection(unsigned char first, unsigned char second) = 0;
    [[nodiscard]] virtual long closePort(unsigned char port) = 0;
    // Writes a block to a port nobody else uses (port number within its
    // kind: 0 serial, 1 network); mode 2 also writes to a port with a
    // terminal.
    [[nodiscard]] virtual long writeToFreePort(unsigned char port, unsigned char kind, const unsigned char* data,
                                 unsigned short length, unsigned char mode) = 0;
    // The device controller now attached to a serial port, or null.
    virtual CDV::COM::DevControllerC* getRS232DeviceController(unsigned char port) = 0;
    // The Bluetooth module through which the port's device is reached.
    virtual CDV::COM::DevControllerC* findRS232BridgeDevice(unsigned char) { return nullptr; }
    // The pseudo device of network port 1, 2 or 3, or null.
    virtual CDV::NET::NetPortPseudoDeviceC* getNetPortPseudoDevice(unsigned char netPort) = 0;
    [[nodiscard]] virtual long setRS232PortSettings(unsigned char port, const RS232PortSettingsT& settings) = 0;
    // Bits of enabled network features: set or cleared under the lock.
    virtual void setNetworkFlags(unsigned char mask, bool set);
    [[nodiscard]] virtual long setNetPortSettings(unsigned char netPort, const BSS::NET::NetPortCfgT& config,
                                    bool autoConnect) = 0;
    // Detaches and frees the port's device controller: 0 on success.
    [[nodiscard]] virtual long removeRS232PortDevice(unsigned char port) = 0;
    // Makes the proxy's controller on the port, applies its serial settings
    // and attaches it: 0 on success.
    [[nodiscard]] virtual long addRS232PortDevice(unsigned char port, DeviceProxyPtrT device) = 0;
    [[nodiscard]] virtual long removeRS232BridgeDevice(unsigned char port);
    [[nodiscard]] virtual long addRS232BridgeDevice(unsigned char port, DeviceProxyPtrT device);

    // The device data controller is not owned; disconnect's argument is not
    // compared.
    void connect(CDV::DeviceDataControllerC* controller) { m_deviceDataController = controller; }
    void disconnect(CDV::DeviceDataControllerC*) { m_deviceDataController = nullptr; }
    CDV::DeviceDataControllerC* getCommonDeviceDataController() const { return m_deviceDataController; }
    DeviceProxyCollectionC* getDeviceProxyCollection() { return &m_devices; }
    StationProxyCollectionC* getStationProxyCollection() { return &m_stations; }

    // The proxy active on a serial port, or an empty handle.
    DeviceProxyPtrT getRS232PortDevice(unsigned char port);
    DeviceProxyPtrT getNetPortDevice(unsigned char netPort);
    // Replaces the device on a serial port; an empty handle only removes.
    [[nodiscard]] long setRS232PortDevice(unsigned char port, DeviceProxyPtrT device);
    [[nodiscard]] long setRS232BridgeDevice(unsigned char port, DeviceProxyPtrT device);

protected:
    unsigned char getNetworkFlags();

    BSS::TSK::MutexC m_mutex;

private:
    unsigned char m_networkFlags = 0;
    DeviceProxyCollectionC m_devices;
    StationProxyCollectionC m_stations;
    CDV::DeviceDataControllerC* m_deviceDataController = nullptr;
};

} // namespace CCF::ITF
