#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"

#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PortList.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"
#include "Cdv/Cdv_Com/CDV_COM_DevController.h"
#include "Cdv/Cdv_Com/CDV_InterfaceBase.h"
#include "Cpi/CPI_ResultCodes.h"

namespace QCF::ITF {

namespace {

constexpr unsigned char FIRST_NET_PORT_NUMBER = 6;
constexpr unsigned char NET_PORT_COUNT = 3;

bool isLeftToHost(PortStateT state)
{
    return state == PORT_DEBUGGER || state == PORT_CONSOLE;
}

} // namespace

long portNumberToIndex(unsigned char portNumber, unsigned char& index)
{
    if (portNumber <= 4) {
        index = portNumber;
    } else if (portNumber >= FIRST_NET_PORT_NUMBER && portNumber < PORT_COUNT) {
        index = portNumber - 1;
    } else {
        return CPI::RC_NOTOK;
    }
    return CPI::RC_OK;
}

long indexToPortNumber(unsigned char index, unsigned char& portNumber)
{
    if (index <= 4) {
        portNumber = index;
    } else if (index <= 7) {
        portNumber = index + 1;
    } else {
        return CPI::RC_NOTOK;
    }
    return CPI::RC_OK;
}

long kindPortToPortNumber(unsigned char port, unsigned char kind, unsigned char& portNumber)
{
    if (kind == 0 && port <= 4) {
        portNumber = port;
    } else if (kind == 1 && (port == 1 || port == 2)) {
        portNumber = port + FIRST_NET_PORT_NUMBER - 1;
    } else {
        return CPI::RC_NA;
    }
    return CPI::RC_OK;
}

void NetPortForwardingObserverC::update(unsigned short, unsigned long param)
{
    struct MappingT {
        unsigned long from, to;
    };
    static constexpr MappingT STATES[] = {{0, 0}, {1, 1}, {2, 3}, {3, 2}, {0x80000003UL, 0x80}};
    for (const MappingT& state : STATES) {
        if (state.from == param) {
            m_target->notify(m_netPort, state.to);
            return;
        }
    }
}

CorvoInterfControllerC::CorvoInterfControllerC(BSS::TSK::CommandTaskC* commandTask, unsigned char debuggerPort,
                                               unsigned char consolePort)
    : CommonInterfControllerC(commandTask)
{
    for (unsigned char number = 0; number < PORT_COUNT; ++number) {
        PortDataT& port = m_oPortData[number];
        if (number == debuggerPort) {
            port.state = PORT_DEBUGGER;
            continue;
        }
        if (number == consolePort) {
            port.state = PORT_CONSOLE;
            continue;
        }
        port.state = number == 5 ? PORT_RESERVED : number == 0 ? PORT_RESTRICTED : PORT_AVAILABLE;
        if (number < SERIAL_PORT_COUNT) {
            port.serial = std::make_unique<SerialPortDataT>();
            // The main device reads and writes through the bridge slot.
            port.serial->main.port->setWriter(port.serial->bridge.port.get());
            port.serial->main.port->setReader(port.serial->bridge.port.get());
        } else {
            port.net = std::make_unique<NetPortDataT>(number - FIRST_NET_PORT_NUMBER + 1, &m_netPortSubject);
            addComponent(&port.net->port);
        }
    }
}

CorvoInterfControllerC::~CorvoInterfControllerC()
{
    for (unsigned char type = 0; type < INTERFACE_TYPE_COUNT; ++type) {
        removeInterfaces(type);
    }
    for (PortDataT& port : m_oPortData) {
        if (port.serial) {
            releaseDevice(port.serial->main);
            releaseDevice(port.serial->bridge);
        }
        if (port.net) {
            removeComponent(&port.net->port);
        }
    }
}

void CorvoInterfControllerC::connect(BSS::BasicSysServiceControllerC* services)
{
    if (services == nullptr) {
        return;
    }
    for (PortDataT& port : m_oPortData) {
        if (port.net) {
            port.net->port.connect(*services->getNetPortController());
        }
    }
}

void CorvoInterfControllerC::disconnect(BSS::BasicSysServiceControllerC* services)
{
    if (services == nullptr) {
        return;
    }
    for (PortDataT& port : m_oPortData) {
        if (port.net) {
            port.net->port.disconnect(*services->getNetPortController());
        }
    }
}

void CorvoInterfControllerC::applyNetPortConfig(NetPortDataT& net, bool networking)
{
    BSS::NET::NetPortCfgT config = net.config;
    if (!networking) {
        config.mode = BSS::NET::NETPORT_NONE;
    }
    net.port.setConfig(config);
}

SerialPortDataT* CorvoInterfControllerC::usableSerialPort(unsigned char portNumber)
{
    if (portNumber >= SERIAL_PORT_COUNT) {
        return nullptr;
    }
    const PortStateT state = m_oPortData[portNumber].state;
    if (state == PORT_RESERVED || isLeftToHost(state)) {
        return nullptr;
    }
    return m_oPortData[portNumber].serial.get();
}

CDV::COM::InBetweenPortC* CorvoInterfControllerC::getPortAccess(unsigned char portNumber)
{
    BSS::TSK::GuardC guard(m_mutex);
    SerialPortDataT* serial = usableSerialPort(portNumber);
    return serial == nullptr ? nullptr : serial->main.port.get();
}

const CCF::ITF::RS232PortSettingsT* CorvoInterfControllerC::getAppliedPortSettings(unsigned char portNumber)
{
    BSS::TSK::GuardC guard(m_mutex);
    SerialPortDataT* serial = usableSerialPort(portNumber);
    if (serial == nullptr) {
        return nullptr;
    }
    if (serial->bridge.device) {
        return &serial->bridge.settings;
    }
    return serial->main.device ? &serial->main.settings : &serial->settings;
}

void CorvoInterfControllerC::releaseDevice(PortDeviceSlotT& slot)
{
    if (slot.device) {
        removeComponent(slot.device.get());
        slot.device.reset();
    }
}

void CorvoInterfControllerC::setDevice(PortDeviceSlotT& slot, CDV::COM::DevControllerC* device,
                                       const CCF::ITF::RS232PortSettingsT& settings)
{
    releaseDevice(slot);
    if (device == nullptr) {
        return;
    }
    slot.device.reset(device);
    slot.settings = settings;
    addComponent(device);
}

void CorvoInterfControllerC::setInterfaceDevices(PortDataT& port, CDV::COM::DevControllerC* device)
{
    for (CDV::InterfaceBaseC* interface : port.interfaces) {
        if (interface != nullptr) {
            interface->setDeviceController(device);
        }
    }
}

long CorvoInterfControllerC::attachInterface(unsigned char portNumber, CDV::InterfaceBaseC* interface)
{
    if (portNumber >= PORT_COUNT || interface == nullptr || interface->getType() >= INTERFACE_TYPE_COUNT) {
        return CPI::RC_NOTOK;
    }
    BSS::TSK::GuardC guard(m_mutex);
    PortDataT& port = m_oPortData[portNumber];
    if (isLeftToHost(port.state)) {
        // Taken and dropped: the caller forgets an interface it handed over.
        delete interface;
        return CPI::RC_OK;
    }
    if (port.state != PORT_AVAILABLE) {
        return CPI::RC_NOTOK;
    }
    detachInterface(port, interface->getType());
    port.interfaces[interface->getType()] = interface;
    if (port.serial) {
        interface->setWriter(port.serial->main.port.get());
        interface->setReader(port.serial->main.port.get());
        if (port.serial->main.device) {
            interface->setDeviceController(port.serial->main.device.get());
        }
    } else if (port.net) {
        interface->setWriter(&port.net->port);
        interface->setReader(&port.net->port);
        interface->setDeviceController(&port.net->device);
    }
    addComponent(interface);
    return CPI::RC_OK;
}

void CorvoInterfControllerC::detachInterface(PortDataT& port, unsigned char type)
{
    CDV::InterfaceBaseC* interface = port.interfaces[type];
    if (interface == nullptr) {
        return;
    }
    removeComponent(interface);
    interface->setDeviceController(nullptr);
    interface->setReader(nullptr);
    interface->setWriter(nullptr);
    if (port.serial) {
        port.serial->main.port->discardRd();
    } else if (port.net) {
        port.net->port.discardRd();
    }
    delete interface;
    port.interfaces[type] = nullptr;
}

void CorvoInterfControllerC::removeInterfaces(unsigned char type)
{
    if (type >= INTERFACE_TYPE_COUNT) {
        return;
    }
    BSS::TSK::GuardC guard(m_mutex);
    for (PortDataT& port : m_oPortData) {
        detachInterface(port, type);
    }
}

void CorvoInterfControllerC::refreshPorts()
{
    // Nothing is offered to the outside world until its port connector is
    // attached to the serial ports.
}

void CorvoInterfControllerC::getPortList(CCF::ITF::PortListC& ports)
{
    for (unsigned char number = 0; number <= 4; ++number) {
        ports.emplace_back(number, 0, number);
    }
    if (hasExtraPorts()) {
        for (unsigned char net = 1; net <= NET_PORT_COUNT; ++net) {
            ports.emplace_back(FIRST_NET_PORT_NUMBER + net - 1, 1, net);
        }
    }
}

BSS::HAL::ExtRS232PortC* CorvoInterfControllerC::getApplDbgWriterPort()
{
    // The serial ports themselves are not opened by this controller yet.
    return nullptr;
}

long CorvoInterfControllerC::broadcastRequest(const unsigned char*, unsigned short)
{
    // No terminal is detected yet, so there is no port to write to.
    return CPI::RC_NA;
}

void CorvoInterfControllerC::notifyTerminalDetection(unsigned char, unsigned char)
{
    // Terminal detection is not handled yet: a detection changes nothing.
}

long CorvoInterfControllerC::closePort(unsigned char)
{
    return CPI::RC_NA;
}

long CorvoInterfControllerC::writeToFreePort(unsigned char port, unsigned char kind, const unsigned char* data,
                                             unsigned short length, unsigned char)
{
    unsigned char portNumber = 0;
    if (const long rc = kindPortToPortNumber(port, kind, portNumber); rc != CPI::RC_OK) {
        return rc;
    }
    BSS::TSK::GuardC guard(m_mutex);
    PortDataT& record = m_oPortData[portNumber];
    if (record.state != PORT_AVAILABLE) {
        return CPI::RC_NOTOK;
    }
    for (CDV::InterfaceBaseC* interface : record.interfaces) {
        if (interface != nullptr) {
            return CPI::RC_NOTOK;
        }
    }
    BSS::BIO::WriterC* writer = record.serial ? static_cast<BSS::BIO::WriterC*>(record.serial->main.port.get())
                                : record.net  ? static_cast<BSS::BIO::WriterC*>(&record.net->port)
                                              : nullptr;
    if (writer == nullptr) {
        return CPI::RC_OK;
    }
    const long rc = writer->write(data, length);
    return rc == CPI::RC_NA ? CPI::RC_NOTOK : rc;
}

CDV::COM::DevControllerC* CorvoInterfControllerC::getRS232DeviceController(unsigned char portNumber)
{
    BSS::TSK::GuardC guard(m_mutex);
    SerialPortDataT* serial = usableSerialPort(portNumber);
    return serial == nullptr ? nullptr : serial->main.device.get();
}

CDV::COM::DevControllerC* CorvoInterfControllerC::findRS232BridgeDevice(unsigned char portNumber)
{
    BSS::TSK::GuardC guard(m_mutex);
    SerialPortDataT* serial = usableSerialPort(portNumber);
    return serial == nullptr ? nullptr : serial->bridge.device.get();
}

CDV::NET::NetPortPseudoDeviceC* CorvoInterfControllerC::getNetPortPseudoDevice(unsigned char netPort)
{
    if (netPort < 1 || netPort > NET_PORT_COUNT) {
        return nullptr;
    }
    NetPortDataT* net = m_oPortData[FIRST_NET_PORT_NUMBER + netPort - 1].net.get();
    return net == nullptr ? nullptr : &net->device;
}

long CorvoInterfControllerC::setRS232PortSettings(unsigned char portNumber,
                                                  const CCF::ITF::RS232PortSettingsT& settings)
{
    if (portNumber >= PORT_COUNT) {
        return CPI::RC_NOTOK;
    }
    BSS::TSK::GuardC guard(m_mutex);
    PortDataT& port = m_oPortData[portNumber];
    if (port.state == PORT_RESTRICTED || port.state == PORT_RESERVED) {
        return CPI::RC_NOTOK;
    }
    if (port.serial) {
        port.serial->settings = settings;
    }
    return CPI::RC_OK;
}

void CorvoInterfControllerC::setNetworkFlags(unsigned char mask, bool set)
{
    BSS::TSK::GuardC guard(m_mutex);
    const bool before = getNetworkFlags() != 0;
    CommonInterfControllerC::setNetworkFlags(mask, set);
    const bool after = getNetworkFlags() != 0;
    if (before == after) {
        return;
    }
    for (PortDataT& port : m_oPortData) {
        if (port.net) {
            applyNetPortConfig(*port.net, after);
        }
    }
}

long CorvoInterfControllerC::setNetPortSettings(unsigned char netPort, const BSS::NET::NetPortCfgT& config,
                                                bool autoConnect)
{
    if (netPort < 1 || netPort > NET_PORT_COUNT) {
        return CPI::RC_NA;
    }
    BSS::TSK::GuardC guard(m_mutex);
    NetPortDataT* net = m_oPortData[FIRST_NET_PORT_NUMBER + netPort - 1].net.get();
    if (net != nullptr) {
        net->config = config;
        net->device.setClientAutoConnect(autoConnect);
        if (hasExtraPorts()) {
            applyNetPortConfig(*net, true);
        }
    }
    return CPI::RC_OK;
}

long CorvoInterfControllerC::removeRS232PortDevice(unsigned char portNumber)
{
    if (portNumber >= SERIAL_PORT_COUNT) {
        return CPI::RC_NOTOK;
    }
    BSS::TSK::GuardC guard(m_mutex);
    PortDataT& port = m_oPortData[portNumber];
    if (isLeftToHost(port.state)) {
        return CPI::RC_OK;
    }
    if (port.state != PORT_AVAILABLE || !port.serial) {
        return CPI::RC_NOTOK;
    }
    setInterfaceDevices(port, nullptr);
    releaseDevice(port.serial->main);
    releaseDevice(port.serial->bridge);
    return CPI::RC_OK;
}

long CorvoInterfControllerC::addRS232PortDevice(unsigned char portNumber, CCF::ITF::DeviceProxyPtrT proxy)
{
    if (portNumber >= SERIAL_PORT_COUNT || !proxy) {
        return CPI::RC_NOTOK;
    }
    BSS::TSK::GuardC guard(m_mutex);
    PortDataT& port = m_oPortData[portNumber];
    if (isLeftToHost(port.state)) {
        return CPI::RC_OK;
    }
    if (port.state == PORT_RESERVED || !port.serial) {
        return CPI::RC_NOTOK;
    }
    CDV::COM::DevControllerC* device = proxy->createDeviceController(port.serial->main.port.get());
    CCF::ITF::RS232PortSettingsT settings;
    if (auto* serialProxy = dynamic_cast<CCF::ITF::RS232ProxyC*>(proxy.get())) {
        serialProxy->getPortSettings(settings);
    }
    setDevice(port.serial->main, device, settings);
    setInterfaceDevices(port, device);
    return CPI::RC_OK;
}

long CorvoInterfControllerC::removeRS232BridgeDevice(unsigned char portNumber)
{
    BSS::TSK::GuardC guard(m_mutex);
    SerialPortDataT* serial = portNumber < SERIAL_PORT_COUNT ? m_oPortData[portNumber].serial.get() : nullptr;
    if (serial != nullptr) {
        releaseDevice(serial->bridge);
    }
    return CPI::RC_OK;
}

long CorvoInterfControllerC::addRS232BridgeDevice(unsigned char portNumber, CCF::ITF::DeviceProxyPtrT proxy)
{
    BSS::TSK::GuardC guard(m_mutex);
    SerialPortDataT* serial = portNumber < SERIAL_PORT_COUNT ? m_oPortData[portNumber].serial.get() : nullptr;
    if (serial != nullptr && proxy) {
        CCF::ITF::RS232PortSettingsT settings;
        if (auto* serialProxy = dynamic_cast<CCF::ITF::RS232ProxyC*>(proxy.get())) {
            serialProxy->getPortSettings(settings);
        }
        setDevice(serial->bridge, proxy->createDeviceController(serial->bridge.port.get()), settings);
    }
    return CPI::RC_OK;
}

long CorvoInterfControllerC::isOrdexPort(unsigned char portNumber, bool* isOrdex)
{
    BSS::TSK::GuardC guard(m_mutex);
    SerialPortDataT* serial = portNumber < SERIAL_PORT_COUNT ? m_oPortData[portNumber].serial.get() : nullptr;
    *isOrdex = serial != nullptr && serial->ordexOpen;
    return serial == nullptr ? CPI::RC_NOTOK : CPI::RC_OK;
}

} // namespace QCF::ITF
