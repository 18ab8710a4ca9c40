#pragma once
// The receiver's interface controller: the nine port records (serial ports
// 0 to 5, network ports 1 to 3 under port numbers 6 to 8), the devices on the
// serial ports with their in-between ports, the interfaces that consume a
// port's data, the serial ports' own settings and the stored network port
// configurations.
#include "Bss/Bss_Net/BSS_NET_NetPort.h"
#include "Bss/Bss_Net/BSS_NET_NetTypes.h"
#include "Bss/Bss_Net/CDV_NET_NetPortPseudoDevice.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PortConnector.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cdv/Cdv_Com/CDV_COM_InBetweenPort.h"

#include <array>
#include <memory>

namespace BSS {
class BasicSysServiceControllerC;
}

namespace QCF::ITF {

constexpr unsigned char PORT_COUNT = 9;
constexpr unsigned char SERIAL_PORT_COUNT = 6;
constexpr unsigned char INTERFACE_TYPE_COUNT = 10;
// A port number that names no port (no debugger or console port).
constexpr unsigned char NO_PORT = 9;

// Port numbers 0..4 and 6..8 have the connector's indices 0..7.
long portNumberToIndex(unsigned char portNumber, unsigned char& index);
long indexToPortNumber(unsigned char index, unsigned char& portNumber);
// Serial ports (kind 0) 0..4 and network ports (kind 1) 1 and 2; RC_NA else.
long kindPortToPortNumber(unsigned char port, unsigned char kind, unsigned char& portNumber);

enum PortStateT : signed char {
    PORT_AVAILABLE = 0,
    PORT_RESTRICTED = 1, // port 0
    PORT_RESERVED = 2,   // port 5
    PORT_CONSOLE = -1,
    PORT_DEBUGGER = -2,
};

// A device on a serial port, behind its own in-between port.
struct PortDeviceSlotT {
    std::unique_ptr<CDV::COM::InBetweenPortC> port = std::make_unique<CDV::COM::InBetweenPortC>();
    std::unique_ptr<CDV::COM::DevControllerC> device;
    CCF::ITF::RS232PortSettingsT settings;
};

struct SerialPortDataT {
    CCF::ITF::RS232PortSettingsT settings; // used while no device is attached
    // The main slot reads from the bridge slot, so it goes first.
    PortDeviceSlotT bridge; // between the main device and the port
    PortDeviceSlotT main;   // the device the interfaces see
    CDV::COM::ExclusiveLockC* exclusiveLock = nullptr;
    bool ordexOpen = false;
};

// Passes a network port's online changes on as (network port 1..3, state):
// 0 offline, 1 online, 2 and 3 swapped, 0x80000003 as 0x80; others not.
class NetPortForwardingObserverC : public BSS::TSK::ObserverC {
public:
    NetPortForwardingObserverC(BSS::TSK::SubjectC* target, unsigned char netPort)
        : m_target(target), m_netPort(netPort)
    {
    }
    void update(unsigned short event, unsigned long param) override;

private:
    BSS::TSK::SubjectC* m_target;
    unsigned char m_netPort;
};

struct NetPortDataT {
    NetPortDataT(unsigned char netPort, BSS::TSK::SubjectC* netPortSubject)
        : port(netPort), device(&port), observer(netPortSubject, netPort)
    {
        observer.attach(port.getOnlineSubject());
    }
    BSS::NET::NetPortC port;
    BSS::NET::NetPortCfgT config{}; // kept while networking is off
    CDV::NET::NetPortPseudoDeviceC device;
    NetPortForwardingObserverC observer;
};

struct PortDataT {
    PortStateT state = PORT_AVAILABLE;
    std::unique_ptr<SerialPortDataT> serial;
    std::unique_ptr<NetPortDataT> net;
    std::array<CDV::InterfaceBaseC*, INTERFACE_TYPE_COUNT> interfaces{};
};

class CorvoInterfControllerC : public CCF::ITF::CommonInterfControllerC {
public:
    // The debugger's and the console's serial ports are left to them.
    explicit CorvoInterfControllerC(BSS::TSK::CommandTaskC* commandTask, unsigned char debuggerPort = NO_PORT,
                                    unsigned char consolePort = NO_PORT);
    ~CorvoInterfControllerC() override;

    // Owns the interface from now on (also on a port left to the debugger
    // or the console, where it is deleted at once); an interface of the same
    // type on the port is deleted.
    long attachInterface(unsigned char portNumber, CDV::InterfaceBaseC* interface) override;
    void removeInterfaces(unsigned char type) override;
    void refreshPorts() override;
    void getPortList(CCF::ITF::PortListC& ports) override;
    void setOWIPortConnector(CCF::ITF::PortConnectorI* connector) override { m_poPortConnector = connector; }
    void enableApplDbgWriter(bool enable) override { m_terminalPort = enable ? 2 : -1; }
    BSS::HAL::ExtRS232PortC* getApplDbgWriterPort() override;
    long broadcastRequest(const unsigned char* data, unsigned short length) override;
    void notifyTerminalDetection(unsigned char portNumber, unsigned char) override;
    long closePort(unsigned char portNumber) override;
    long writeToFreePort(unsigned char port, unsigned char kind, const unsigned char* data, unsigned short length,
                         unsigned char mode) override;
    CDV::COM::DevControllerC* getRS232DeviceController(unsigned char portNumber) override;
    CDV::COM::DevControllerC* findRS232BridgeDevice(unsigned char portNumber) override;
    CDV::NET::NetPortPseudoDeviceC* getNetPortPseudoDevice(unsigned char netPort) override;
    long setRS232PortSettings(unsigned char portNumber, const CCF::ITF::RS232PortSettingsT& settings) override;
    void setNetworkFlags(unsigned char mask, bool set) override;
    long setNetPortSettings(unsigned char netPort, const BSS::NET::NetPortCfgT& config, bool autoConnect) override;
    long removeRS232PortDevice(unsigned char portNumber) override;
    long addRS232PortDevice(unsigned char portNumber, CCF::ITF::DeviceProxyPtrT device) override;
    long removeRS232BridgeDevice(unsigned char portNumber) override;
    long addRS232BridgeDevice(unsigned char portNumber, CCF::ITF::DeviceProxyPtrT device) override;

    // The network ports reach the network through the services' controller.
    void connect(BSS::BasicSysServiceControllerC* services);
    void disconnect(BSS::BasicSysServiceControllerC* services);
    // False and RC_NOTOK for a port without serial data.
    long isOrdexPort(unsigned char portNumber, bool* isOrdex);
    PortStateT getPortState(unsigned char portNumber) const { return m_oPortData[portNumber].state; }
    // The in-between port the interfaces of a serial port use, or null.
    CDV::COM::InBetweenPortC* getPortAccess(unsigned char portNumber);
    // A serial port's own settings, or the settings of its device.
    const CCF::ITF::RS232PortSettingsT* getAppliedPortSettings(unsigned char portNumber);
    bool hasExtraPorts() { return getNetworkFlags() != 0; }
    // Events of the phone devices, the gateways and the network ports,
    // for the connection monitors.
    BSS::TSK::SubjectC* getPhoneSubject() { return &m_phoneSubject; }
    BSS::TSK::SubjectC* getRelaygateSubject() { return &m_relaygateSubject; }
    BSS::TSK::SubjectC* getNetPortSubject() { return &m_netPortSubject; }

private:
    SerialPortDataT* usableSerialPort(unsigned char portNumber);
    void setDevice(PortDeviceSlotT& slot, CDV::COM::DevControllerC* device, const CCF::ITF::RS232PortSettingsT& settings);
    void releaseDevice(PortDeviceSlotT& slot);
    // Stops feeding the port's interface of that type and deletes it.
    void detachInterface(PortDataT& port, unsigned char type);
    void setInterfaceDevices(PortDataT& port, CDV::COM::DevControllerC* device);
    // Networking off hands each port its configuration switched off.
    void applyNetPortConfig(NetPortDataT& net, bool networking);

    BSS::TSK::SubjectC m_phoneSubject;
    BSS::TSK::SubjectC m_relaygateSubject;
    BSS::TSK::SubjectC m_netPortSubject;
    std::array<PortDataT, PORT_COUNT> m_oPortData;
    CCF::ITF::PortConnectorI* m_poPortConnector = nullptr;
    signed char m_terminalPort = -1;
};

} // namespace QCF::ITF
