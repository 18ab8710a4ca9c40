/*
 * Runs the instrument's serial and net ports: it decides who serves each port and keeps the
 * interfaces, devices, terminals, replay, recording and measurement engine attached to them. Each
 * port has a record in m_oPortData whose state, set in the constructor, decides which calls may
 * touch it. Data from an interface passes the main in-between port, then the bridge one, then the
 * hardware port. Work for the outside connector and for terminal detection is queued and run in
 * order on the command task. Locks are taken in the order m_childrenLock, m_mutex, m_pendingMutex,
 * and code that waits for a terminal's answer holds none of them.
 */
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"

#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PortList.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"
#include "Cdv/Cdv_Com/CDV_COM_DevController.h"
#include "Cdv/Cdv_Com/CDV_InterfaceBase.h"
#include "Cdv/Cdv_Com/CDV_COM_CDDeviceBase.h"
#include "Cdv/Cdv_Com/CDV_COM_RelaygateController.h"
#include "Com/COM_OrdexPort.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Cdv/Cdv_Rel/CDV_REL_RtmeInController.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Cio/Cio_Log/CIO_LOGGER_CIOFileLogger.h"
#include "Qcf/Qcf_Itf/QCF_ITF_RecordConfigVisitor.h"
#include "Qcf/Qcf_Itf/QCF_ITF_ReplayConfigVisitor.h"
#include "Qcf/Qcf_Itf/QCF_ITF_ReplayDispatcher.h"

namespace QCF::ITF {

namespace {

// Net ports 1 to 3 carry the port numbers 6 to 8. Number 5 lies between the two ranges and has no
// connector index.
constexpr unsigned char FIRST_NET_PORT_NUMBER = 6;
constexpr unsigned char NET_PORT_COUNT = 3;

constexpr long PORT_SETTLE_MS = 1000;

// Such ports get no serial or net record in the constructor, so code that reaches into a port must
// expect both pointers to be null.
bool isLeftToHost(PortStateT state)
{
    return state == PORT_DEBUGGER || state == PORT_CONSOLE;
}

// Ports that terminals, the connector and the scanner leave alone.
bool isUnserved(PortStateT state)
{
    return state == PORT_RESERVED || isLeftToHost(state);
}

// Gives null for an empty slot as well as for a device of another class, because dynamic_cast of a
// null pointer is null. Callers test the result only once.
CDV::COM::RS232ControllerC* serialController(PortDeviceSlotT& slot)
{
    return dynamic_cast<CDV::COM::RS232ControllerC*>(slot.device.get());
}

int64_t nowMs()
{
    return BSS::TIM::GpsC::getCurrentTime().getTotalMs();
}

} // namespace

// Connector indexes have no gap, while port numbers skip 5. Port 3 gives index 3, port 6 gives 5
// and port 8 gives 7; port 5 is refused. On failure index is left as it was.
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

// Reverse of portNumberToIndex: index 4 gives port 4, index 5 gives port 6, index 7 gives port 8.
// An index above 7 is refused and portNumber stays unchanged.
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

// Kind 0 is a serial port and kind 1 a net port, the same kinds that getPortList hands out. Kind 1
// with port 2 gives 2 + 6 - 1 = 7. Kind 1 accepts only ports 1 and 2 here, so port 3 of that kind
// gives RC_NA.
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

// The event number of the device is replaced by m_event, so a listener on the shared subject can
// tell the sources apart. The relaygate observer below passes the original event on instead.
void PhoneForwardingObserverC::update(unsigned short, unsigned long param)
{
    m_target->notify(m_event, param);
}

void RelaygateForwardingObserverC::update(unsigned short event, unsigned long param)
{
    m_target->notify(event, param);
}

// Translates a net port's state into the numbers its listeners expect and sends it with the net
// port as the event. States 2 and 3 change places: an incoming 2 is told as 3. A state that is not
// in the table is dropped without a notification.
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

// Builds a record for each port number. A port left to the host keeps only its receiver link and
// state; the others get a serial or a net record according to their number. Port 0 is restricted
// and port 5 reserved, unless the host has claimed that number.
CorvoInterfControllerC::CorvoInterfControllerC(BSS::TSK::CommandTaskC* commandTask, unsigned char debuggerPort,
                                               unsigned char consolePort)
    : CommonInterfControllerC(commandTask), m_commandTask(commandTask),
      m_poOrdexConfig(std::make_unique<COM::OrdexConfigC>())
{
    if (m_commandTask != nullptr) {
        m_runEndObserver.attach(m_commandTask->getRunEndSubject());
    }
    // This is the lock that the methods adding or removing interfaces, devices and loggers take
    // first. It is handed to the base before the first component is added below.
    guardWalksWith(m_childrenLock);
    for (unsigned char number = 0; number < PORT_COUNT; ++number) {
        PortDataT& port = m_oPortData[number];
        port.rxController.connect(this);
        port.rxController.setPortNo(number);
        if (number == debuggerPort) {
            port.state = PORT_DEBUGGER;
            continue;
        }
        if (number == consolePort) {
            port.state = PORT_CONSOLE;
            continue;
        }
        // Port 0 can carry a device but refuses interfaces, because attachInterface wants
        // PORT_AVAILABLE. Port 5 is skipped for terminals and for the connector.
        port.state = number == 5 ? PORT_RESERVED : number == 0 ? PORT_RESTRICTED : PORT_AVAILABLE;
        if (number < SERIAL_PORT_COUNT) {
            port.serial = std::make_unique<SerialPortDataT>(&m_phoneSubject, &m_relaygateSubject, number);
            SerialPortDataT& serial = *port.serial;
            // Writes the port's own settings before it is opened. They stay in force until a
            // device brings settings of its own.
            applyPortSettings(serial, serial.settings);
            // The bridge slot sits on the port, the main slot on the bridge.
            serial.bridge.port->setWriter(&serial.port);
            serial.bridge.port->setReader(&serial.port);
            serial.main.port->setWriter(serial.bridge.port.get());
            serial.main.port->setReader(serial.bridge.port.get());
            addComponent(&serial.readerTask);
            // A port without a host device stays closed; its writes fail.
            (void)serial.port.open();
        } else {
            // The net record gets its net port number, counted from 1: port number 6 becomes 6 - 6
            // + 1 = 1.
            port.net = std::make_unique<NetPortDataT>(number - FIRST_NET_PORT_NUMBER + 1, &m_netPortSubject);
            addComponent(&port.net->port);
        }
    }
}

// Tears down in dependency order. Queued work ends first, then the engine and the connector let go
// of the ports, then on each port the interfaces go before the devices and the devices before the
// serial record. The replay dispatcher and the logger go last, since the inputs refer to them
// until they are detached.
CorvoInterfControllerC::~CorvoInterfControllerC()
{
    {
        std::unique_lock lock(m_pendingMutex);
        // From here queue() refuses new calls. With the list cleared, a batch that is in the
        // middle of a call finishes that call, finds nothing more and reports its end through
        // m_batchEnded.
        m_closing = true;
        m_pendingCalls.clear();
        // A batch the task will not run: one dropped by the end of its run
        // (m_runEndObserver tells it), or one queued while the task does not
        // run. That one would wait for a next run: it is taken out of the
        // queue. One that a start took meanwhile is waited for.
        for (;;) {
            m_batchEnded.wait(lock, [this] { return !batchPending() || !m_commandTask->isRunning(); });
            if (m_commandTask->withdraw(this) || !batchPending() || !m_commandTask->isRunning()) {
                break;
            }
        }
    }
    // Detached only after the wait above, because this observer is what wakes the wait when the
    // command task's run ends.
    m_runEndObserver.detach();
    // The factory is a member of this object, so the collection must not keep a pointer to it.
    getDeviceProxyCollection()->setProxyFactory(nullptr);
    // The engine is released while the logger and the serial ports still exist, so that it holds
    // no pointer to them when they are deleted below.
    releaseLoggingEngine();
    releaseMeasEngPort();
    closeOrdexPort();
    m_poPortConnector = nullptr;
    m_versionRetry.detach();
    for (PortDataT& port : m_oPortData) {
        port.terminalTimer.detach();
        for (unsigned char type = 0; type < INTERFACE_TYPE_COUNT; ++type) {
            detachInterface(port, type);
        }
        if (port.serial) {
            SerialPortDataT& serial = *port.serial;
            releaseDevice(serial.main);
            releaseDevice(serial.bridge);
            // With both devices gone the line goes back to the port's own settings.
            applyPortSettings(serial, serial.settings);
            removeComponent(&serial.readerTask);
            // The reader task belongs to the serial record, so it has to be stopped before the
            // reset below deletes it.
            serial.readerTask.stopWithin(BSS::HAL::ActiveReadPortC::STOP_WAIT_MS);
            port.serial.reset();
        }
        if (port.net) {
            removeComponent(&port.net->port);
        }
    }
    if (m_replayDispatcher) {
        // The engine reads its own port's frames again.
        if (CDV::MEC::MeasEngControllerC* engine = CDV::MEC::MeasEngControllerC::getInstance()) {
            engine->setQX2Reader(engine->getDefaultQX2Reader());
        }
        removeComponent(m_replayDispatcher.get()); // its readers were left by the inputs above
        m_replayDispatcher.reset();
    }
    if (m_recordingLogger) {
        removeComponent(m_recordingLogger.get()); // the inputs it heard are gone
        m_recordingLogger.reset();
    }
}

// Queued batches and timers both arrive here on the command task. The member function to run
// travels in param0, as postBatch and armTimer put it there.
void CorvoInterfControllerC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

// Puts a call at the end of the list that the command task works off. At most one command is
// outstanding: a call that finds a batch pending is only appended. The event carries a port number
// or a connector index, depending on the call. Without a command task, or once the destructor has
// begun, the call is dropped. May be called with m_mutex held.
void CorvoInterfControllerC::queue(QueuedCallT call, unsigned short event)
{
    if (m_commandTask == nullptr) {
        return;
    }
    {
        std::lock_guard lock(m_pendingMutex);
        if (m_closing) {
            return;
        }
        m_pendingCalls.push_back({call, event});
        if (batchPending()) {
            return; // the batch's command runs it
        }
        postBatch();
    }
}

// Must be called with m_pendingMutex held. A posted batch dies with the run it was posted in, so
// the flag alone is not enough. If it was posted when 3 runs had ended and the task now counts 4,
// the batch is gone although m_batchPosted is still true.
bool CorvoInterfControllerC::batchPending() const
{
    return m_batchPosted && m_commandTask->runsEnded() == m_batchRunsEnded;
}

void CorvoInterfControllerC::postBatch()
{
    // Posted under the lock, so that the post and the run it belongs to are
    // known together to the next call.
    m_batchRunsEnded =
        m_commandTask->requestExecutionKept(BSS::TSK::Param0T(&CorvoInterfControllerC::runQueuedCalls), this, 0, 0);
    m_batchPosted = true;
}

// Called when a run of the command task ends. Calls still in the list would otherwise have no
// command to run them, so a new one is posted for the next run. The destructor's wait is woken in
// either case, as its condition depends on the end of the run.
void CorvoInterfControllerC::RunEndObserverC::update(unsigned short, unsigned long)
{
    // The run's drop is counted already: the wait, under the lock, sees it.
    std::lock_guard lock(m_owner.m_pendingMutex);
    // The calls of a dropped batch, and those appended to it up to the drop,
    // wait for the next run, not for the next call queued.
    if (!m_owner.m_pendingCalls.empty() && !m_owner.batchPending()) {
        m_owner.postBatch();
    }
    m_owner.m_batchEnded.notify_all();
}

// Works off the list one call at a time until it is empty, including calls appended meanwhile. The
// lock is given back around each call, so a call may take m_mutex or queue further calls.
void CorvoInterfControllerC::runQueuedCalls(unsigned short, unsigned long)
{
    for (;;) {
        PendingCallT pending{};
        {
            std::lock_guard lock(m_pendingMutex);
            if (m_pendingCalls.empty()) {
                // The destructor may go on once the lock is given back.
                m_batchPosted = false;
                m_batchEnded.notify_all();
                return;
            }
            pending = m_pendingCalls.front();
            m_pendingCalls.pop_front();
        }
        (this->*pending.call)(pending.event, 0);
    }
}

// Connector calls go through the queue because most callers hold m_mutex, and the connector is to
// be called without it. The port number is turned into the connector's index here. Without a
// connector, or for a port that has no index, nothing is queued.
void CorvoInterfControllerC::queueConnectorCall(QueuedCallT call, unsigned char portNumber)
{
    unsigned char index = 0;
    if (m_poPortConnector.load() != nullptr && portNumberToIndex(portNumber, index) == CPI::RC_OK) {
        queue(call, index);
    }
}

// Readers get the main in-between port, not the hardware port, so that a bridge device or an
// exclusive user can come between. A net port has no such chain and is read directly. Null for a
// port left to the host.
BSS::BIO::ReaderC* CorvoInterfControllerC::portReader(PortDataT& port)
{
    if (port.serial) {
        return port.serial->main.port.get();
    }
    return port.net ? &port.net->port : nullptr;
}

BSS::BIO::WriterC* CorvoInterfControllerC::portWriter(PortDataT& port)
{
    if (port.serial) {
        return port.serial->main.port.get();
    }
    return port.net ? &port.net->port : nullptr;
}

void CorvoInterfControllerC::connectPortCall(unsigned short index, unsigned long)
{
    unsigned char number = 0;
    // Loaded again although queueConnectorCall checked it: refreshPorts may have cleared the
    // connector between queuing and running.
    CCF::ITF::PortConnectorI* connector = m_poPortConnector.load();
    if (connector != nullptr && indexToPortNumber(static_cast<unsigned char>(index), number) == CPI::RC_OK) {
        PortDataT& port = m_oPortData[number];
        // Refused only for a port without a writer, which has nothing to serve.
        (void)connector->connectPort(static_cast<unsigned char>(index), portReader(port), portWriter(port));
    }
}

// Leaves the outside world a way to write to the port while its reader stays with the interface
// that owns the input.
void CorvoInterfControllerC::writeOnlyPortCall(unsigned short index, unsigned long)
{
    unsigned char number = 0;
    CCF::ITF::PortConnectorI* connector = m_poPortConnector.load();
    if (connector != nullptr && indexToPortNumber(static_cast<unsigned char>(index), number) == CPI::RC_OK) {
        // Refused only for a port without a writer, which has nothing to serve.
        (void)connector->connectPort(static_cast<unsigned char>(index), nullptr, portWriter(m_oPortData[number]));
    }
}

void CorvoInterfControllerC::disconnectPortCall(unsigned short index, unsigned long)
{
    if (CCF::ITF::PortConnectorI* connector = m_poPortConnector.load()) {
        // Refused only by an interface without its configurator, whose ports went with it.
        (void)connector->disconnectPort(static_cast<unsigned char>(index));
    }
}

// Takes only the reader away. The connector's writer is left as it is, which suits setMeasEngPort,
// where the engine becomes the one who reads.
void CorvoInterfControllerC::stopPortReaderCall(unsigned short index, unsigned long)
{
    if (CCF::ITF::PortConnectorI* connector = m_poPortConnector.load()) {
        (void)connector->setPortReader(static_cast<unsigned char>(index), nullptr); // a port not served has none
    }
}

void CorvoInterfControllerC::stop(BSS::TSK::StopModeT mode)
{
    // The wait comes before the children lock is taken, so other tasks are not held up by it.
    BSS::TSK::TaskC::delay(PORT_SETTLE_MS);
    // Held over the base's stop and the removals, so no component can be attached in between.
    // removeInterfaces takes the same lock again, so it must be re-entrant.
    BSS::TSK::GuardC children(m_childrenLock);
    CommonInterfControllerC::stop(mode);
    for (unsigned char type = 0; type < INTERFACE_TYPE_COUNT; ++type) {
        removeInterfaces(type);
    }
}

// Closes the serial ports and takes each served port away from the connector. This calls the
// connector directly instead of queuing. Ports left to the host and the reserved port are not
// touched.
void CorvoInterfControllerC::cleanup(BSS::TSK::StopModeT mode)
{
    CommonInterfControllerC::cleanup(mode);
    closeOrdexPort();
    CCF::ITF::PortConnectorI* connector = m_poPortConnector.load();
    for (unsigned char number = 0; number < PORT_COUNT; ++number) {
        PortDataT& port = m_oPortData[number];
        if (isUnserved(port.state)) {
            continue;
        }
        if (port.serial) {
            (void)port.serial->port.close(); // nobody is left to tell
        }
        unsigned char index = 0;
        if ((port.serial || port.net) && connector != nullptr && portNumberToIndex(number, index) == CPI::RC_OK) {
            (void)connector->disconnectPort(index); // nobody is left to tell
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

// The factory is set first, so that it is in place by the time the collection meets the list.
void CorvoInterfControllerC::connect(CDT::FIL::DeviceListC* list)
{
    getDeviceProxyCollection()->setProxyFactory(&m_deviceProxyFactory);
    getDeviceProxyCollection()->connect(list);
}

void CorvoInterfControllerC::disconnect(CDT::FIL::DeviceListC* list)
{
    getDeviceProxyCollection()->disconnect(list);
}

// Works on a copy, so net.config keeps the wanted mode while networking is off. When networking
// comes back the same stored configuration is applied without being set anew.
void CorvoInterfControllerC::applyNetPortConfig(NetPortDataT& net, bool networking)
{
    BSS::NET::NetPortCfgT config = net.config;
    if (!networking) {
        config.mode = BSS::NET::NETPORT_NONE;
    }
    // The controller's table holds every port this controller numbers.
    SYS_PANIC_UNLESS_OK(net.port.setConfig(config));
}

// Call with m_mutex held. Null stands for a number out of range, a reserved port or one left to
// the host. Port 0 passes, because restricted ports still carry devices.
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

// The order follows reconfigurePort: a bridge device's settings win over the main device's, and
// the port's own settings count only when both slots are empty.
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

void CorvoInterfControllerC::applyPortSettings(SerialPortDataT& serial, const CCF::ITF::RS232PortSettingsT& settings)
{
    BSS::HAL::ExtRS232PortC& port = serial.port;
    // Every setting is kept; only opening the device again can fail, and a
    // port that stays closed by it fails its writes and keeps the device's error.
    (void)port.setOptLocal(settings.local);
    // The write timeout is set only for a line that is not local, meaning one whose settings have
    // the local flag off.
    if (!settings.local) {
        port.setWriteTimeout(MODEM_WRITE_TIMEOUT_MS);
    }
    (void)port.setBaudRate(settings.baudRate);
    (void)port.setOptParityEnabled(settings.parityEnabled);
    (void)port.setOptParityOdd(settings.parityOdd);
    (void)port.setOptDataBits(settings.dataBits);
    (void)port.setOptTwoStopBits(settings.twoStopBits);
}

// Decides which device controls the hardware port. When a bridge arrives, the main controller
// loses the port before the line settings change, and the bridge gets it afterwards. When the
// bridge has gone, the second branch applies the main device's settings and hands the port back to
// it.
void CorvoInterfControllerC::reconfigurePort(SerialPortDataT& serial)
{
    // A bridge device takes the port from the main device.
    if (serial.bridge.device) {
        if (CDV::COM::RS232ControllerC* main = serialController(serial.main)) {
            main->configurePort(nullptr);
        }
        applyPortSettings(serial, serial.bridge.settings);
        if (CDV::COM::RS232ControllerC* bridge = serialController(serial.bridge)) {
            bridge->configurePort(&serial.port);
        }
    } else if (serial.main.device) {
        applyPortSettings(serial, serial.main.settings);
        if (CDV::COM::RS232ControllerC* main = serialController(serial.main)) {
            main->configurePort(&serial.port);
        }
    }
}

// Empties a slot; an empty one is left alone. The observers are detached first, so nothing is
// forwarded from a device that is being stopped. The usage flag is cleared last, once the device
// no longer exists. The caller holds the children lock, except in the destructor.
void CorvoInterfControllerC::releaseDevice(PortDeviceSlotT& slot)
{
    if (!slot.device) {
        return;
    }
    slot.phoneObserver.detach();
    slot.relaygateObserver.detach();
    // A device that did not stop in time is killed (its threads are waited
    // for) before it is deleted: its tasks call into it while they run. The
    // removal then finds it stopped.
    slot.device->stopWithin(DEVICE_STOP_WAIT_MS);
    removeComponent(slot.device.get());
    slot.device.reset();
    slot.port->setUsage(false);
}

// Takes ownership of the device, which must have been created on this slot's in-between port. A
// null device empties the slot and gives the line to whichever device remains.
void CorvoInterfControllerC::setDevice(SerialPortDataT& serial, PortDeviceSlotT& slot, CDV::COM::DevControllerC* device,
                                       const CCF::ITF::RS232PortSettingsT& settings)
{
    releaseDevice(slot);
    if (device == nullptr) {
        reconfigurePort(serial);
        return;
    }
    slot.device.reset(device);
    slot.port->setUsage(true);
    // Must be stored before reconfigurePort, which reads the settings from the slot and not from
    // the argument.
    slot.settings = settings;
    reconfigurePort(serial);
    // Only a phone or a relaygate has state events to forward. Other devices pass both casts with
    // null and get no observer.
    if (auto* phone = dynamic_cast<CDV::COM::CDDeviceBaseC*>(device); phone && phone->getStateEventSubject()) {
        slot.phoneObserver.attach(phone->getStateEventSubject());
    }
    if (auto* gateway = dynamic_cast<CDV::COM::RelaygateControllerC*>(device); gateway && gateway->getStateEventSubject()) {
        slot.relaygateObserver.attach(gateway->getStateEventSubject());
    }
    // Added last, when the line is configured and the observers listen, so no early event of the
    // device is missed.
    addComponent(device);
}

// Callers pass null before the old device is deleted and the new device once it is in its slot, so
// the interfaces never hold a pointer to a deleted one.
void CorvoInterfControllerC::setInterfaceDevices(PortDataT& port, CDV::COM::DevControllerC* device)
{
    for (CDV::InterfaceBaseC* interface : port.interfaces) {
        if (interface != nullptr) {
            interface->setDeviceController(device);
        }
    }
}

// Puts an interface on an available port, replacing one of the same type; interfaces of other
// types stay. With RC_OK the controller owns the interface, or has already deleted it for a port
// left to the host. With RC_NOTOK it still belongs to the caller.
long CorvoInterfControllerC::attachInterface(unsigned char portNumber, CDV::InterfaceBaseC* interface)
{
    if (portNumber >= PORT_COUNT || interface == nullptr || interface->getType() >= INTERFACE_TYPE_COUNT) {
        return CPI::RC_NOTOK;
    }
    const unsigned char type = interface->getType();
    BSS::TSK::GuardC children(m_childrenLock);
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
    detachInterface(port, type);
    // The entry must be filled before configureReplay runs, because that looks the input up in
    // this table.
    port.interfaces[type] = interface;
    // The outside world stops serving the port; it may still write to it
    // beside an ASCII or correction input.
    queueConnectorCall(&CorvoInterfControllerC::disconnectPortCall, portNumber);
    // While a replay is active a correction input gets its data from the dispatcher, so it is
    // given neither the port's reader and writer nor a device.
    if (type == INTERFACE_TYPE_RTME_IN && m_replayDispatcher) {
        configureReplay(port, m_replayDispatcher.get());
    } else {
        interface->setWriter(portWriter(port));
        interface->setReader(portReader(port));
        if (port.serial && port.serial->main.device) {
            interface->setDeviceController(port.serial->main.device.get());
        } else if (port.net) {
            interface->setDeviceController(&port.net->device);
        }
    }
    // The queue keeps its order, so this runs after the disconnect queued above: the outside world
    // first loses the port and then gets it back for writing only.
    if (type == 0 || type == INTERFACE_TYPE_RTME_IN) {
        queueConnectorCall(&CorvoInterfControllerC::writeOnlyPortCall, portNumber);
    }
    // The interface joins the components only after its reader, writer and device are set.
    addComponent(interface);
    return CPI::RC_OK;
}

// Takes an interface off its port and deletes it; an empty entry is left alone. It is removed from
// the components before its device, reader and writer are taken away, so it is no longer driven
// while they turn null. Outside the destructor the caller holds the children lock and m_mutex.
void CorvoInterfControllerC::detachInterface(PortDataT& port, unsigned char type)
{
    CDV::InterfaceBaseC* interface = port.interfaces[type];
    if (interface == nullptr) {
        return;
    }
    if (type == INTERFACE_TYPE_RTME_IN) {
        configureReplay(port, nullptr);
    }
    removeComponent(interface);
    interface->setDeviceController(nullptr);
    interface->setReader(nullptr);
    interface->setWriter(nullptr);
    // Input that arrived for the old interface is thrown away, so that the next reader does not
    // start in the middle of it.
    if (port.serial) {
        port.serial->main.port->discardRd();
    } else if (port.net) {
        port.net->port.discardRd();
    }
    delete interface;
    port.interfaces[type] = nullptr;
}

// A dispatcher switches the port's correction input to the replay, null takes it off again. A port
// without such an input is skipped, since the cast of a null entry is null.
void CorvoInterfControllerC::configureReplay(PortDataT& port, ReplayDispatcherC* dispatcher)
{
    if (auto* input = dynamic_cast<CDV::REL::RtmeInControllerC*>(port.interfaces[INTERFACE_TYPE_RTME_IN])) {
        ReplayConfigVisitorC visitor(dispatcher);
        input->accept(&visitor);
    }
}

// Takes ownership of the dispatcher and switches the engine and the inputs of ports 0 to
// LAST_REPLAY_PORT to it. Null is ignored, so this call cannot end a replay.
void CorvoInterfControllerC::setReplayDispatcher(ReplayDispatcherC* dispatcher)
{
    if (dispatcher == nullptr) {
        return;
    }
    BSS::TSK::GuardC children(m_childrenLock);
    // The measurement engine takes its frames from the replay, with no port.
    if (CDV::MEC::MeasEngControllerC* engine = CDV::MEC::MeasEngControllerC::getInstance()) {
        engine->setReadPort(nullptr);
        engine->setWritePort(nullptr);
        engine->setQX2Reader(dispatcher->getQX2Reader());
    }
    std::unique_ptr<ReplayDispatcherC> previous;
    {
        BSS::TSK::GuardC guard(m_mutex);
        // The old dispatcher is only moved aside here. It is removed and deleted after the inputs
        // have been pointed at the new one, so no input refers to a deleted dispatcher.
        previous = std::move(m_replayDispatcher);
        m_replayDispatcher.reset(dispatcher);
        for (unsigned char number = 0; number <= LAST_REPLAY_PORT; ++number) {
            configureReplay(m_oPortData[number], dispatcher);
        }
    }
    if (previous) {
        removeComponent(previous.get());
    }
    addComponent(dispatcher);
}

// Takes ownership of the logger; null is ignored and leaves the running recording alone.
// RECORD_FRAMES connects the correction inputs and the engine's decoder, RECORD_RAW the engine's
// read port; both flags may be set together.
void CorvoInterfControllerC::setRecordingLogger(CIO::LOGGER::CIOFileLoggerC* logger, unsigned char flags)
{
    if (logger == nullptr) {
        return;
    }
    BSS::TSK::GuardC children(m_childrenLock);
    // The engine lets go of the previous logger first. With RECORD_FRAMES unset it would otherwise
    // keep a pointer to a logger that is deleted at the end of this call.
    releaseLoggingEngine();
    std::unique_ptr<CIO::LOGGER::CIOFileLoggerC> previous;
    {
        BSS::TSK::GuardC guard(m_mutex);
        CDV::MEC::MeasEngControllerC* engine = CDV::MEC::MeasEngControllerC::getInstance();
        if ((flags & RECORD_FRAMES) != 0) {
            RecordConfigVisitorC visitor(logger);
            for (unsigned char number = 0; number <= LAST_REPLAY_PORT; ++number) {
                if (auto* input =
                        dynamic_cast<CDV::REL::RtmeInControllerC*>(m_oPortData[number].interfaces[INTERFACE_TYPE_RTME_IN])) {
                    input->accept(&visitor);
                }
            }
            if (engine != nullptr) {
                engine->setLogger(logger);
                // Remembered so that releaseLoggingEngine can tell whether the engine of that time
                // is still the current one.
                m_loggingEngine = engine;
            }
        }
        if ((flags & RECORD_RAW) != 0 && engine != nullptr && engine->getReadPort() != nullptr) {
            engine->getReadPort()->attach(logger);
        }
        previous = std::move(m_recordingLogger);
        m_recordingLogger.reset(logger);
    }
    // The previous logger leaves the decoders and ports it heard as it ends.
    if (previous) {
        removeComponent(previous.get());
    }
    addComponent(logger);
}

// The stored pointer is used only if it is still the current instance, because an engine replaced
// meanwhile may have been deleted.
void CorvoInterfControllerC::releaseLoggingEngine()
{
    if (m_loggingEngine != nullptr && m_loggingEngine == CDV::MEC::MeasEngControllerC::getInstance()) {
        m_loggingEngine->setLogger(nullptr);
    }
    m_loggingEngine = nullptr;
}

// Removes the interfaces of one type from all ports. Each port that had one is offered to the
// connector again, with reader and writer, through the queue.
void CorvoInterfControllerC::removeInterfaces(unsigned char type)
{
    if (type >= INTERFACE_TYPE_COUNT) {
        return;
    }
    BSS::TSK::GuardC children(m_childrenLock);
    BSS::TSK::GuardC guard(m_mutex);
    for (unsigned char number = 0; number < PORT_COUNT; ++number) {
        PortDataT& port = m_oPortData[number];
        if (port.interfaces[type] != nullptr) {
            detachInterface(port, type);
            queueConnectorCall(&CorvoInterfControllerC::connectPortCall, number);
        }
    }
}

// Offers each served port to the connector and opens the Ordex port. The Ordex port is opened
// before the connector is checked, so it works without a connector too.
void CorvoInterfControllerC::refreshPorts()
{
    if (m_statusController != nullptr && m_statusController->isSetupIncomplete(true)) {
        // An instrument that is not set up up serves nobody outside.
        m_poPortConnector = nullptr;
    }
    openOrdexPort();
    CCF::ITF::PortConnectorI* connector = m_poPortConnector.load();
    if (connector == nullptr) {
        return;
    }
    for (unsigned char number = 0; number < PORT_COUNT; ++number) {
        PortDataT& port = m_oPortData[number];
        unsigned char index = 0;
        if (!isUnserved(port.state) && portNumberToIndex(number, index) == CPI::RC_OK && portWriter(port) != nullptr) {
            (void)connector->connectPort(index, portReader(port), portWriter(port)); // has a writer: cannot be refused
        }
    }
}

// Each entry holds the port number, its kind and its number within the kind. Net port 2 is listed
// as 7, 1, 2. Number 5 does not appear, so the list has five entries, or eight with the extra
// ports.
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

// A negative m_terminalPort means that no port is chosen. The port is asked for without exclusive
// access, so a holder of the exclusive lock does not stop this.
BSS::HAL::ExtRS232PortC* CorvoInterfControllerC::getApplDbgWriterPort()
{
    return m_terminalPort < 0 ? nullptr : getRS232Port(static_cast<unsigned char>(m_terminalPort), false);
}

TerminalStateT CorvoInterfControllerC::getTerminalState(unsigned char portNumber)
{
    BSS::TSK::GuardC guard(m_mutex);
    return portNumber < PORT_COUNT ? m_oPortData[portNumber].terminalState : TERMINAL_NONE;
}

// Restarts the timer: detaching first drops a delay that is still running, so repeated calls leave
// a single expiry. The call runs on the command task. Without a command task the timer stays
// detached.
void CorvoInterfControllerC::armTimer(BSS::TSK::TimeServiceRequestC& timer, unsigned long delayMs,
                                      void (CorvoInterfControllerC::*call)(unsigned short, unsigned long))
{
    timer.detach();
    timer.setProperties(delayMs, BSS::TSK::Param0T(call), this);
    if (m_commandTask != nullptr) {
        SYS_PANIC_UNLESS_OK(timer.attach(m_commandTask));
    }
}

// Only queues the work, because detectTerminal may go on to wait for a board's answer, which the
// notifying thread should not have to do.
void CorvoInterfControllerC::notifyTerminalDetection(unsigned char portNumber, unsigned char)
{
    queue(&CorvoInterfControllerC::detectTerminal, portNumber);
}

// Runs each time a terminal is heard. The first time makes the port live, switches the connector
// to terminal mode and asks for the version. Later times only move the deadline: with a timeout of
// T, being heard at 0 and again at 2 s moves it from T to T + 2 s. A fixed terminal gets no
// deadline.
void CorvoInterfControllerC::detectTerminal(unsigned short portNumber, unsigned long)
{
    if (portNumber >= PORT_COUNT) {
        return;
    }
    bool newlyHeard = false;
    {
        BSS::TSK::GuardC guard(m_mutex);
        PortDataT& port = m_oPortData[portNumber];
        if (isUnserved(port.state)) {
            return;
        }
        if (port.terminalState == TERMINAL_NONE) {
            port.terminalState = TERMINAL_LIVE;
            newlyHeard = true;
        }
        if (port.terminalState == TERMINAL_LIVE) {
            port.deadline = BSS::TIM::GpsC::fromTotalMs(nowMs() + TERMINAL_TIMEOUT_MS);
            armTimer(port.terminalTimer, TERMINAL_TIMEOUT_MS, &CorvoInterfControllerC::checkTerminalTimeouts);
        }
    }
    if (!newlyHeard) {
        return;
    }
    unsigned char index = 0;
    CCF::ITF::PortConnectorI* connector = m_poPortConnector.load();
    if (connector != nullptr && portNumberToIndex(static_cast<unsigned char>(portNumber), index) == CPI::RC_OK) {
        (void)connector->setTerminalMode(index, true); // a port no longer served has no terminal to switch
    }
    queryTerminalVersion(portNumber, 0);
}

// Asks the board on a port for its version, once for the whole controller: as soon as one board
// has answered, m_versionValid makes further calls return at once.
void CorvoInterfControllerC::queryTerminalVersion(unsigned short portNumber, unsigned long)
{
    CDV::RxCommunicationControllerC* link = nullptr;
    {
        BSS::TSK::GuardC guard(m_mutex);
        if (portNumber >= PORT_COUNT || m_versionValid) {
            return;
        }
        PortDataT& port = m_oPortData[portNumber];
        // Without a link the query waits for setRxReaderEncoder.
        if (port.terminalState != TERMINAL_LIVE || !port.rxLinked) {
            return;
        }
        // The link may be used after the lock is given back, since it is part of the port record
        // and lives as long as the controller.
        link = &port.rxController;
    }
    // The answer is awaited without the lock: the board's reader delivers it
    // on another thread.
    CDV::RxVersionInfoC info;
    if (link->getRxVersionInfo(info) != CPI::RC_OK) {
        // Asked again after a pause: a request that cannot be written fails
        // at once, and queuing it straight back would spin the task.
        armTimer(m_versionRetry, VERSION_RETRY_MS, &CorvoInterfControllerC::retryTerminalVersions);
        return;
    }
    {
        BSS::TSK::GuardC guard(m_mutex);
        m_versionInfo = info;
        m_versionValid = true;
    }
    // Told without the lock. Event 1 means that a version is known, event 0 in
    // checkTerminalTimeouts that it was lost.
    m_versionSubject.notify(1, 0);
}

// One timer serves all ports, so each is tried again. If port 0 fails and port 2 answers, the
// timer set for port 0 fires once more and each query then returns at once.
void CorvoInterfControllerC::retryTerminalVersions(unsigned short, unsigned long)
{
    for (unsigned short number = 0; number < PORT_COUNT; ++number) {
        queryTerminalVersion(number, 0);
    }
}

// A terminal may be heard before its link is set or after it. If the link comes first,
// detectTerminal asks for the version; if the terminal came first, its query found no link and is
// made up for here.
void CorvoInterfControllerC::setRxReaderEncoder(unsigned char portNumber, CIO::QX2::RxHiReaderC* reader,
                                                BSS::BIO::WriterC* writer)
{
    if (portNumber >= PORT_COUNT) {
        return;
    }
    PortDataT& port = m_oPortData[portNumber];
    port.rxController.setRxReaderEncoder(reader, writer);
    bool ask = false;
    {
        BSS::TSK::GuardC guard(m_mutex);
        port.rxLinked = reader != nullptr && writer != nullptr;
        ask = port.rxLinked && port.terminalState == TERMINAL_LIVE && !m_versionValid;
    }
    if (ask) {
        queue(&CorvoInterfControllerC::queryTerminalVersion, portNumber);
    }
}

// Expiry of any port's timer checks all live ports. With a deadline at 10000 and the time at 9990,
// 10 ms are left and the timer is set again for them; at 10000 nothing is left and the port falls
// back to TERMINAL_NONE. Ports are collected in timedOut so that the connector is called after the
// lock is released.
void CorvoInterfControllerC::checkTerminalTimeouts(unsigned short, unsigned long)
{
    std::array<bool, PORT_COUNT> timedOut{};
    bool versionLost = false;
    {
        BSS::TSK::GuardC guard(m_mutex);
        // Returns without setting a timer again, so the checks rest until disableTerminalTimout
        // switches them back on.
        if (m_terminalTimeoutDisabled) {
            return;
        }
        const int64_t now = nowMs();
        bool anyLive = false;
        for (unsigned char number = 0; number < PORT_COUNT; ++number) {
            PortDataT& port = m_oPortData[number];
            if (isUnserved(port.state) || port.terminalState != TERMINAL_LIVE) {
                continue;
            }
            const int64_t left = port.deadline.getTotalMs() - now;
            if (left <= 0) {
                port.terminalState = TERMINAL_NONE;
                timedOut[number] = true;
            } else {
                // Heard again since this timer was set, or the timer ran
                // early: look again when the deadline has passed.
                armTimer(port.terminalTimer, static_cast<unsigned long>(left),
                         &CorvoInterfControllerC::checkTerminalTimeouts);
                anyLive = true;
            }
        }
        // The version belongs to the live terminals as a group: it is given up when the last of
        // them has gone, and the next terminal heard is asked afresh.
        if (!anyLive && m_versionValid) {
            m_versionValid = false;
            versionLost = true;
        }
    }
    if (versionLost) {
        m_versionSubject.notify(0, 0);
    }
    CCF::ITF::PortConnectorI* connector = m_poPortConnector.load();
    for (unsigned char number = 0; number < PORT_COUNT; ++number) {
        unsigned char index = 0;
        if (timedOut[number] && connector != nullptr && portNumberToIndex(number, index) == CPI::RC_OK) {
            (void)connector->setTerminalMode(index, false); // a port no longer served has no terminal to switch
        }
    }
}

// The disable flag holds for all ports, the port number matters only when timeouts are switched on
// again. That port gets a full new timeout, and when its timer expires the other live ports are
// checked along with it.
void CorvoInterfControllerC::disableTerminalTimout(unsigned char portNumber, bool disable)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_terminalTimeoutDisabled = disable;
    if (!disable && portNumber < PORT_COUNT && m_oPortData[portNumber].terminalState == TERMINAL_LIVE) {
        PortDataT& port = m_oPortData[portNumber];
        port.deadline = BSS::TIM::GpsC::fromTotalMs(nowMs() + TERMINAL_TIMEOUT_MS);
        armTimer(port.terminalTimer, TERMINAL_TIMEOUT_MS, &CorvoInterfControllerC::checkTerminalTimeouts);
    }
}

long CorvoInterfControllerC::closePort(unsigned char portNumber)
{
    if (portNumber >= PORT_COUNT) {
        return CPI::RC_NOTOK;
    }
    BSS::TSK::GuardC guard(m_mutex);
    notifyTerminalDetection(portNumber, 0);
    // A fixed terminal does not time out, because checkTerminalTimeouts looks only at live ones.
    // broadcastRequest and getRxController still count it as a terminal.
    m_oPortData[portNumber].terminalState = TERMINAL_FIXED;
    m_oPortData[portNumber].terminalTimer.detach();
    return CPI::RC_OK;
}

long CorvoInterfControllerC::getRxVersionInfo(CDV::RxVersionInfoC& info)
{
    BSS::TSK::GuardC guard(m_mutex);
    if (!m_versionValid) {
        return CPI::RC_NA;
    }
    info = m_versionInfo;
    return CPI::RC_OK;
}

// Succeeds only if exactly one port has a terminal, live or fixed. On RC_NA for none and
// RC_OVERFLOW for several, controller is left unchanged.
long CorvoInterfControllerC::getRxController(CDV::RxCommunicationControllerC*& controller)
{
    BSS::TSK::GuardC guard(m_mutex);
    PortDataT* terminal = nullptr;
    for (PortDataT& port : m_oPortData) {
        if (port.terminalState == TERMINAL_NONE) {
            continue;
        }
        if (terminal != nullptr) {
            return CPI::RC_OVERFLOW; // which board is meant is not known
        }
        terminal = &port;
    }
    if (terminal == nullptr) {
        return CPI::RC_NA;
    }
    controller = &terminal->rxController;
    return CPI::RC_OK;
}

// Writes the request to each port with a terminal. A failed write does not stop the others. The
// result codes are ORed together, so after two different failures the result may match neither.
// Without a terminal it is RC_OK.
long CorvoInterfControllerC::broadcastRequest(const unsigned char* data, unsigned short length)
{
    BSS::TSK::GuardC guard(m_mutex);
    long result = CPI::RC_OK;
    for (PortDataT& port : m_oPortData) {
        // A board taking firmware hears nothing else.
        if (port.terminalState == TERMINAL_NONE || port.rxController.getDownloadMode()) {
            continue;
        }
        // Past the in-between ports: a terminal is served whoever holds the port.
        BSS::BIO::WriterC* writer = port.serial ? static_cast<BSS::BIO::WriterC*>(&port.serial->port)
                                    : port.net  ? static_cast<BSS::BIO::WriterC*>(&port.net->port)
                                                : nullptr;
        if (writer != nullptr) {
            result |= writer->write(data, length);
        }
    }
    return result;
}

// Writes to a port that nobody else uses: it must be available and have no interface. RC_NA means
// that no such port exists or that a terminal is using it, RC_NOTOK that the port is taken or the
// write failed.
long CorvoInterfControllerC::writeToFreePort(unsigned char port, unsigned char kind, const unsigned char* data,
                                             unsigned short length, unsigned char mode)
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
    // Mode 2 writes also between a terminal's frames.
    if (mode != 2 && record.terminalState != TERMINAL_NONE) {
        return CPI::RC_NA;
    }
    BSS::BIO::WriterC* writer = portWriter(record);
    if (writer == nullptr) {
        return CPI::RC_OK;
    }
    const long rc = writer->write(data, length);
    // An RC_NA from the writer is changed, so that callers can rely on RC_NA having only the two
    // meanings above.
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

// The settings are kept in any case but reach the line at once only while no device is on the
// port, since a device's settings have priority. They are applied when removeRS232PortDevice
// empties the slots. Net ports and ports left to the host have no serial record: RC_OK is returned
// and nothing is stored.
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
        if (!port.serial->main.device && !port.serial->bridge.device) {
            applyPortSettings(*port.serial, settings);
        }
    }
    return CPI::RC_OK;
}

// Only the change between no flag and some flag matters to the net ports. Going from 1 to 3 leaves
// them alone, while 0 to 1 applies their stored configuration and 1 to 0 switches their mode to
// none.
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

// The configuration is stored even when it cannot be applied yet; setNetworkFlags applies it once
// the first flag is set. A net port left to the host has no record, and the call returns RC_OK
// without storing anything.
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

// Empties the main and the bridge slot together and puts the port's own settings back on the line.
// The interfaces let go of the device before it is deleted.
long CorvoInterfControllerC::removeRS232PortDevice(unsigned char portNumber)
{
    if (portNumber >= SERIAL_PORT_COUNT) {
        return CPI::RC_NOTOK;
    }
    BSS::TSK::GuardC children(m_childrenLock);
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
    applyPortSettings(*port.serial, port.serial->settings);
    return CPI::RC_OK;
}

CorvoInterfControllerC::NewDeviceT CorvoInterfControllerC::makeDevice(CCF::ITF::DeviceProxyC& proxy,
                                                                      CDV::COM::InBetweenPortC* port)
{
    // Called without the interface lock: the proxy takes its own lock, and
    // proxies call this controller while holding theirs.
    NewDeviceT made;
    // Held by a unique_ptr until setDevice takes the device over. For a proxy that is not serial
    // the settings keep their defaults.
    made.device.reset(proxy.createDeviceController(port));
    if (auto* serialProxy = dynamic_cast<CCF::ITF::RS232ProxyC*>(&proxy)) {
        serialProxy->getPortSettings(made.settings);
    }
    return made;
}

CDV::COM::InBetweenPortC* CorvoInterfControllerC::slotPort(unsigned char portNumber, bool bridge)
{
    // The in-between ports live as long as the controller.
    SerialPortDataT* serial = portNumber < SERIAL_PORT_COUNT ? m_oPortData[portNumber].serial.get() : nullptr;
    if (serial == nullptr) {
        return nullptr;
    }
    return bridge ? serial->bridge.port.get() : serial->main.port.get();
}

// Creates the device first and takes the locks afterwards, as makeDevice requires. A port left to
// the host accepts the call and drops the proxy without creating anything. Port 0 may get a device
// here, although it takes no interface.
long CorvoInterfControllerC::addRS232PortDevice(unsigned char portNumber, CCF::ITF::DeviceProxyPtrT proxy)
{
    if (portNumber >= SERIAL_PORT_COUNT || !proxy) {
        return CPI::RC_NOTOK;
    }
    const PortStateT state = m_oPortData[portNumber].state;
    if (isLeftToHost(state)) {
        return CPI::RC_OK;
    }
    CDV::COM::InBetweenPortC* port = slotPort(portNumber, false);
    if (state == PORT_RESERVED || port == nullptr) {
        return CPI::RC_NOTOK;
    }
    NewDeviceT made = makeDevice(*proxy, port);
    BSS::TSK::GuardC children(m_childrenLock);
    BSS::TSK::GuardC guard(m_mutex);
    PortDataT& record = m_oPortData[portNumber];
    CDV::COM::DevControllerC* device = made.device.release();
    // The interfaces let go of the old device before it is deleted: some
    // (the PPP link) still talk to it when told of the change.
    setInterfaceDevices(record, nullptr);
    setDevice(*record.serial, record.serial->main, device, made.settings);
    setInterfaceDevices(record, device);
    return CPI::RC_OK;
}

long CorvoInterfControllerC::removeRS232BridgeDevice(unsigned char portNumber)
{
    BSS::TSK::GuardC children(m_childrenLock);
    BSS::TSK::GuardC guard(m_mutex);
    SerialPortDataT* serial = portNumber < SERIAL_PORT_COUNT ? m_oPortData[portNumber].serial.get() : nullptr;
    if (serial != nullptr) {
        // With a null device setDevice releases the bridge and gives the line back to the main
        // device, if there is one.
        setDevice(*serial, serial->bridge, nullptr, {});
    }
    return CPI::RC_OK;
}

// The interfaces are not told of a bridge device; they keep the main one. Their data still passes
// the bridge's in-between port, as the main port is chained to it. A port without a serial record,
// or a null proxy, is accepted without effect.
long CorvoInterfControllerC::addRS232BridgeDevice(unsigned char portNumber, CCF::ITF::DeviceProxyPtrT proxy)
{
    CDV::COM::InBetweenPortC* port = slotPort(portNumber, true);
    if (port == nullptr || !proxy) {
        return CPI::RC_OK;
    }
    NewDeviceT made = makeDevice(*proxy, port);
    BSS::TSK::GuardC children(m_childrenLock);
    BSS::TSK::GuardC guard(m_mutex);
    SerialPortDataT& serial = *m_oPortData[portNumber].serial;
    setDevice(serial, serial.bridge, made.device.release(), made.settings);
    return CPI::RC_OK;
}

// Gives out the hardware port itself, beneath the in-between ports. With exclusive set the main
// in-between port is locked as well, and a second exclusive request gets null until
// releaseRS232Port is called. A request without exclusive gets the port even then.
BSS::HAL::ExtRS232PortC* CorvoInterfControllerC::getRS232Port(unsigned char portNumber, bool exclusive)
{
    BSS::TSK::GuardC guard(m_mutex);
    SerialPortDataT* serial = portNumber < SERIAL_PORT_COUNT && !isLeftToHost(m_oPortData[portNumber].state)
                                  ? m_oPortData[portNumber].serial.get()
                                  : nullptr;
    if (serial == nullptr) {
        return nullptr;
    }
    if (exclusive) {
        if (serial->exclusiveLock != nullptr) {
            return nullptr;
        }
        serial->exclusiveLock = serial->main.port->getExclAccessLock();
        serial->exclusiveLock->acquire(-1);
    }
    return &serial->port;
}

// Ends exclusive access. If none was taken, nothing changes and the result is still RC_OK, so a
// user without exclusive access may call it too.
long CorvoInterfControllerC::releaseRS232Port(unsigned char portNumber)
{
    BSS::TSK::GuardC guard(m_mutex);
    SerialPortDataT* serial = portNumber < SERIAL_PORT_COUNT ? m_oPortData[portNumber].serial.get() : nullptr;
    if (serial == nullptr) {
        return CPI::RC_NOTOK;
    }
    if (serial->exclusiveLock != nullptr) {
        serial->exclusiveLock->release();
        serial->exclusiveLock = nullptr;
    }
    return CPI::RC_OK;
}

// A rate of 0 is treated as no rate and refused, and baud is then left unchanged.
long CorvoInterfControllerC::getBaudRate(unsigned char portNumber, unsigned long& baud)
{
    SerialPortDataT* serial = portNumber <= 4 ? m_oPortData[portNumber].serial.get() : nullptr;
    if (serial == nullptr || serial->port.getBaudRate() == 0) {
        return CPI::RC_NOTOK;
    }
    baud = serial->port.getBaudRate();
    return CPI::RC_OK;
}

long CorvoInterfControllerC::startRealtimeScanController(unsigned char portNumber)
{
    BSS::TSK::GuardC guard(m_mutex);
    // The old reader is taken away before the new port is checked, so a refused call also ends the
    // scan that was running.
    m_scanController.setReader(nullptr);
    if (portNumber >= PORT_COUNT) {
        return CPI::RC_NOTOK;
    }
    PortDataT& port = m_oPortData[portNumber];
    if (isLeftToHost(port.state)) {
        return CPI::RC_OK;
    }
    if (port.state != PORT_AVAILABLE) {
        return CPI::RC_NOTOK;
    }
    m_scanController.setReader(portReader(port));
    m_scanController.reinit();
    return CPI::RC_OK;
}

// Puts the measurement engine on a serial port. A reserved port is allowed here, unlike for
// interfaces and terminals.
long CorvoInterfControllerC::setMeasEngPort(unsigned char portNumber)
{
    BSS::TSK::GuardC guard(m_mutex);
    PortDataT* port = portNumber < SERIAL_PORT_COUNT ? &m_oPortData[portNumber] : nullptr;
    if (port == nullptr || !port->serial) {
        return CPI::RC_NOTOK;
    }
    if (isLeftToHost(port->state)) {
        return CPI::RC_OK;
    }
    CDV::MEC::MeasEngControllerC* engine = CDV::MEC::MeasEngControllerC::getInstance();
    if (engine == nullptr) {
        return CPI::RC_NA;
    }
    // The engine is to be the only reader, so the outside world stops reading a port that it may
    // have been serving. For port 0 and the reserved port no such call is made.
    if (port->state != PORT_RESERVED && portNumber != 0) {
        queueConnectorCall(&CorvoInterfControllerC::stopPortReaderCall, portNumber);
    }
    SerialPortDataT& serial = *port->serial;
    // Control calls go straight to the hardware port, while data passes the in-between ports like
    // that of any other user.
    engine->setControllerPort(&serial.port, BSS::BIO::CTRL_CLASS_RS232);
    engine->setWritePort(serial.main.port.get());
    engine->setReadPort(serial.main.port.get());
    m_measEngine = engine;
    return CPI::RC_OK;
}

// Does nothing if the engine that got the ports is no longer the current instance. Comparing the
// pointers avoids touching an engine that has since been replaced.
void CorvoInterfControllerC::releaseMeasEngPort()
{
    CDV::MEC::MeasEngControllerC* engine = CDV::MEC::MeasEngControllerC::getInstance();
    if (m_measEngine == nullptr || engine != m_measEngine) {
        return;
    }
    // The engine outlives the ports it was given.
    engine->setReadPort(nullptr);
    engine->setWritePort(nullptr);
    engine->setControllerPort(nullptr, BSS::BIO::CTRL_CLASS_RS232);
    m_measEngine = nullptr;
}

long CorvoInterfControllerC::stopRealtimeScanController()
{
    m_scanController.setReader(nullptr);
    m_scanController.reinit();
    return CPI::RC_OK;
}

// May be called repeatedly, as refreshPorts does: ordexOpen lets only the first call through.
// Without an Ordex controller or a serial record the port stays closed, and a later call can still
// open it.
void CorvoInterfControllerC::openOrdexPort()
{
    BSS::TSK::GuardC guard(m_mutex);
    SerialPortDataT* serial = m_oPortData[ORDEX_PORT].serial.get();
    if (serial == nullptr || m_poOrdexController == nullptr || serial->ordexOpen) {
        return;
    }
    serial->ordexOpen = true;
    m_poOrdexConfig->open(&serial->readerTask, &serial->port, m_poOrdexController);
}

// Stops the use of the reader task and the hardware port, so it has to run before the serial
// record is deleted. The flag makes a second call do nothing and allows the port to be opened
// again.
void CorvoInterfControllerC::closeOrdexPort()
{
    BSS::TSK::GuardC guard(m_mutex);
    SerialPortDataT* serial = m_oPortData[ORDEX_PORT].serial.get();
    if (serial == nullptr || !serial->ordexOpen) {
        return;
    }
    m_poOrdexConfig->close();
    serial->ordexOpen = false;
}

// isOrdex must not be null. It is written on failure too, as false, when the port has no serial
// record.
long CorvoInterfControllerC::isOrdexPort(unsigned char portNumber, bool* isOrdex)
{
    BSS::TSK::GuardC guard(m_mutex);
    SerialPortDataT* serial = portNumber < SERIAL_PORT_COUNT ? m_oPortData[portNumber].serial.get() : nullptr;
    *isOrdex = serial != nullptr && serial->ordexOpen;
    return serial == nullptr ? CPI::RC_NOTOK : CPI::RC_OK;
}

} // namespace QCF::ITF
