#pragma once
// The receiver's interface controller: the nine port records (serial ports
// 0 to 5, network ports 1 to 3 under port numbers 6 to 8), the serial ports
// with their reader tasks, the devices on the serial ports with their
// in-between ports, the interfaces that consume a port's data, the serial
// ports' own settings, the stored network port configurations and the
// terminals heard on the ports.
//
// Locks: the children lock (m_childrenLock) comes first: held while ports'
// tasks, devices, interfaces, the replay dispatcher or the recording logger
// are added to or removed from the children and while the children are
// walked; the tasks walked never take it, so a walk that waits for them can
// hold it. The interface lock (m_mutex) is the next one. Work under it may
// take a device proxy's lock, an in-between port's or a serial port's lock,
// never the other way round: the controller is called by proxies only
// without their lock held, and the port connector is never called under
// the interface lock (those calls are queued on the command task or made
// after the lock is released).
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"
#include "Bss/Bss_Net/BSS_NET_NetPort.h"
#include "Bss/Bss_Net/BSS_NET_NetTypes.h"
#include "Bss/Bss_Net/CDV_NET_NetPortPseudoDevice.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PortConnector.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"
#include "Cdv/CDV_RxCommunicationController.h"
#include "Cdv/Cdv_Com/CDV_COM_InBetweenPort.h"
#include "Cdv/Cdv_Rel/CDV_REL_ScanController.h"
#include "Qcf/Qcf_Dev/QCF_ITF_CorvoDeviceProxyFactory.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace BSS {
class BasicSysServiceControllerC;
}
namespace COM {
class OrdexControllerC;
class OrdexConfigC;
} // namespace COM
namespace CSC {
class CommonStatusControllerC;
}
namespace CDT::FIL {
class DeviceListC;
}
namespace CDV::MEC {
class MeasEngControllerC;
}
namespace CIO::LOGGER {
class CIOFileLoggerC;
}

namespace QCF::ITF {

class ReplayDispatcherC;

constexpr unsigned char PORT_COUNT = 9;
constexpr unsigned char SERIAL_PORT_COUNT = 6;
constexpr unsigned char INTERFACE_TYPE_COUNT = 10;
// The interface type of a real-time correction input.
constexpr unsigned char INTERFACE_TYPE_RTME_IN = 2;
// A log replay feeds the real-time inputs of serial ports 0 to 5.
constexpr unsigned char LAST_REPLAY_PORT = 5;
// A port number that names no port (no debugger or console port).
constexpr unsigned char NO_PORT = 9;
// The serial port the remote-command server listens on.
constexpr unsigned char ORDEX_PORT = 4;

// Port numbers 0..4 and 6..8 have the connector's indices 0..7.
[[nodiscard]] long portNumberToIndex(unsigned char portNumber, unsigned char& index);
[[nodiscard]] long indexToPortNumber(unsigned char index, unsigned char& portNumber);
// Serial ports (kind 0) 0..4 and network ports (kind 1) 1 and 2; RC_NA else.
[[nodiscard]] long kindPortToPortNumber(unsigned char port, unsigned char kind, unsigned char& portNumber);

enum PortStateT : signed char {
    PORT_AVAILABLE = 0,
    PORT_RESTRICTED = 1, // port 0
    PORT_RESERVED = 2,   // port 5
    PORT_CONSOLE = -1,
    PORT_DEBUGGER = -2,
};

// Passes a phone device's state changes on as (port number + offset, state).
class PhoneForwardingObserverC : public BSS::TSK::ObserverC {
public:
    PhoneForwardingObserverC(BSS::TSK::SubjectC* target, unsigned char portNumber, unsigned short offset)
        : m_target(target), m_event(static_cast<unsigned short>(portNumber + offset))
    {
    }
    void update(unsigned short event, unsigned long param) override;

private:
    BSS::TSK::SubjectC* m_target;
    unsigned short m_event;
};

// Passes a gateway device's events on unchanged.
class RelaygateForwardingObserverC : public BSS::TSK::ObserverC {
public:
    explicit RelaygateForwardingObserverC(BSS::TSK::SubjectC* target) : m_target(target) {}
    void update(unsigned short event, unsigned long param) override;

private:
    BSS::TSK::SubjectC* m_target;
};

// A device on a serial port, behind its own in-between port.
struct PortDeviceSlotT {
    PortDeviceSlotT(BSS::TSK::SubjectC* phones, BSS::TSK::SubjectC* gateways, unsigned char portNumber,
                    unsigned short phoneOffset)
        : phoneObserver(phones, portNumber, phoneOffset), relaygateObserver(gateways)
    {
    }
    std::unique_ptr<CDV::COM::InBetweenPortC> port = std::make_unique<CDV::COM::InBetweenPortC>();
    std::unique_ptr<CDV::COM::DevControllerC> device;
    PhoneForwardingObserverC phoneObserver;
    RelaygateForwardingObserverC relaygateObserver;
    CCF::ITF::RS232PortSettingsT settings;
};

// Phone events of a bridge device come 256 above those of a main device.
constexpr unsigned short BRIDGE_PHONE_EVENT_OFFSET = 256;

struct SerialPortDataT {
    SerialPortDataT(BSS::TSK::SubjectC* phones, BSS::TSK::SubjectC* gateways, unsigned char portNumber)
        : port(portNumber), readerTask(portNumber + 1, &port), bridge(phones, gateways, portNumber, BRIDGE_PHONE_EVENT_OFFSET),
          main(phones, gateways, portNumber, 0)
    {
    }
    // Destroyed in reverse: the in-between ports before the reader task
    // they read from, the reader task before its port.
    BSS::HAL::ExtRS232PortC port;
    BSS::HAL::ReaderTaskC readerTask;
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

enum TerminalStateT : unsigned char {
    TERMINAL_NONE = 0,
    TERMINAL_LIVE = 1,  // dropped when not heard for 1500 ms
    TERMINAL_FIXED = 2, // never dropped
};

struct PortDataT {
    PortStateT state = PORT_AVAILABLE;
    std::unique_ptr<SerialPortDataT> serial;
    std::unique_ptr<NetPortDataT> net;
    std::array<CDV::InterfaceBaseC*, INTERFACE_TYPE_COUNT> interfaces{};
    TerminalStateT terminalState = TERMINAL_NONE;
    BSS::TIM::GpsC deadline;
    BSS::TSK::TimeServiceRequestC terminalTimer;
    // The receiver board reached over the port (its QX2 reader and writer
    // come from the outside-world interface while the port has a terminal).
    CDV::RxCommunicationControllerC rxController;
    bool rxLinked = false; // rxController has a reader and a writer
};

// How long a terminal stays live after it was last heard.
constexpr unsigned long TERMINAL_TIMEOUT_MS = 1500;
// The pause before a terminal whose version query failed is asked again.
constexpr unsigned long VERSION_RETRY_MS = 500;
// How long a device is given to stop before it is deleted.
constexpr long DEVICE_STOP_WAIT_MS = 9000;
// Write time-out of a serial port that uses its modem lines.
constexpr unsigned long MODEM_WRITE_TIMEOUT_MS = 1100;

class CorvoInterfControllerC : public BSS::TSK::CommandC, public CCF::ITF::CommonInterfControllerC {
public:
    // The debugger's and the console's serial ports are left to them.
    explicit CorvoInterfControllerC(BSS::TSK::CommandTaskC* commandTask, unsigned char debuggerPort = NO_PORT,
                                    unsigned char consolePort = NO_PORT);
    // Calls still queued do not run; one that the command task runs is
    // waited for, and so is the command posted for them while the task runs
    // (destroyed off that task, which is running or has ended).
    ~CorvoInterfControllerC() override;

    // Runs a member call queued on the command task.
    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;
    // Waits a second for the ports to settle, stops the children, closes the
    // remote-command binding and removes every interface.
    void stop(BSS::TSK::StopModeT mode) override;
    // Closes the serial ports and takes the ports back from the connector.
    void cleanup(BSS::TSK::StopModeT mode) override;

    // Owns the interface from now on (also on a port left to the debugger
    // or the console, where it is deleted at once); an interface of the same
    // type on the port is deleted.
    [[nodiscard]] long attachInterface(unsigned char portNumber, CDV::InterfaceBaseC* interface) override;
    void removeInterfaces(unsigned char type) override;
    // Installs a log replay (owned from now on) in place of the ports: the
    // real-time inputs of the serial ports read their corrections from it,
    // and inputs added later are not joined to their ports. A replay
    // installed before ends; a null dispatcher is ignored.
    void setReplayDispatcher(ReplayDispatcherC* dispatcher);
    ReplayDispatcherC* getReplayDispatcher() { return m_replayDispatcher.get(); }
    // What a recording logger hears (flag bits).
    enum RecordFlagsT : unsigned char {
        RECORD_FRAMES = 0x01, // corrections of the serial ports' inputs, the engine's frames
        RECORD_RAW = 0x02,    // the raw bytes the engine reads
    };
    // Installs a recording logger (owned from now on); one installed before
    // is taken out of the engine and ends. A null logger is ignored.
    void setRecordingLogger(CIO::LOGGER::CIOFileLoggerC* logger, unsigned char flags);
    CIO::LOGGER::CIOFileLoggerC* getRecordingLogger() { return m_recordingLogger.get(); }
    void refreshPorts() override;
    void getPortList(CCF::ITF::PortListC& ports) override;
    void setOWIPortConnector(CCF::ITF::PortConnectorI* connector) override { m_poPortConnector = connector; }
    void enableApplDbgWriter(bool enable) override { m_terminalPort = enable ? 2 : -1; }
    BSS::HAL::ExtRS232PortC* getApplDbgWriterPort() override;
    [[nodiscard]] long getRxVersionInfo(CDV::RxVersionInfoC& info) override;
    BSS::TSK::SubjectC* getRxVersionInfoSubject() override { return &m_versionSubject; }
    [[nodiscard]] long getRxController(CDV::RxCommunicationControllerC*& controller) override;
    // Gives the board link of port 0..8 its QX2 input and output (null for
    // both takes them away). A live terminal whose version is not known yet
    // is asked for it.
    void setRxReaderEncoder(unsigned char portNumber, CIO::QX2::RxHiReaderC* reader, BSS::BIO::WriterC* writer);
    [[nodiscard]] long broadcastRequest(const unsigned char* data, unsigned short length) override;
    void disableTerminalTimout(unsigned char portNumber, bool disable) override;
    // Callable from any thread: the detection runs on the command task.
    void notifyTerminalDetection(unsigned char portNumber, unsigned char) override;
    [[nodiscard]] long closePort(unsigned char portNumber) override;
    [[nodiscard]] long writeToFreePort(unsigned char port, unsigned char kind, const unsigned char* data, unsigned short length,
                         unsigned char mode) override;
    CDV::COM::DevControllerC* getRS232DeviceController(unsigned char portNumber) override;
    CDV::COM::DevControllerC* findRS232BridgeDevice(unsigned char portNumber) override;
    CDV::NET::NetPortPseudoDeviceC* getNetPortPseudoDevice(unsigned char netPort) override;
    [[nodiscard]] long setRS232PortSettings(unsigned char portNumber, const CCF::ITF::RS232PortSettingsT& settings) override;
    void setNetworkFlags(unsigned char mask, bool set) override;
    [[nodiscard]] long setNetPortSettings(unsigned char netPort, const BSS::NET::NetPortCfgT& config, bool autoConnect) override;
    [[nodiscard]] long removeRS232PortDevice(unsigned char portNumber) override;
    [[nodiscard]] long addRS232PortDevice(unsigned char portNumber, CCF::ITF::DeviceProxyPtrT device) override;
    [[nodiscard]] long removeRS232BridgeDevice(unsigned char portNumber) override;
    [[nodiscard]] long addRS232BridgeDevice(unsigned char portNumber, CCF::ITF::DeviceProxyPtrT device) override;

    // The network ports reach the network through the services' controller.
    void connect(BSS::BasicSysServiceControllerC* services);
    void disconnect(BSS::BasicSysServiceControllerC* services);
    // The device list the device proxies are kept in; the receiver's
    // factory makes them (a fresh list gets its built-in devices).
    void connect(CDT::FIL::DeviceListC* list);
    void disconnect(CDT::FIL::DeviceListC* list);
    void connect(CSC::CommonStatusControllerC* status) { m_statusController = status; }
    // The remote-command server that serial port 4 is bound to.
    void connect(COM::OrdexControllerC* ordexController) { m_poOrdexController = ordexController; }
    // Binds serial port 4 (reader task and serial port) to the remote-command
    // server and marks it; closeOrdexPort undoes both.
    void openOrdexPort();
    void closeOrdexPort();
    // False and RC_NOTOK for a port without serial data.
    long isOrdexPort(unsigned char portNumber, bool* isOrdex);
    // The serial port of a usable port; with `exclusive` the port's users
    // are held off until releaseRS232Port (null while another holds it).
    BSS::HAL::ExtRS232PortC* getRS232Port(unsigned char portNumber, bool exclusive);
    long releaseRS232Port(unsigned char portNumber);
    // Serial ports 0..4; RC_NOTOK without a port or a baud rate.
    [[nodiscard]] long getBaudRate(unsigned char portNumber, unsigned long& baud);
    // The correction-format scanner reads the port (RC_NOTOK on a port that
    // is restricted, reserved or past 8).
    [[nodiscard]] long startRealtimeScanController(unsigned char portNumber);
    long stopRealtimeScanController();
    // The measurement engine talks over serial port 0..5 (through its main
    // in-between port); the outside world stops reading the port. RC_OK
    // without effect on a port left to the debugger or the console, RC_NA
    // without an engine, RC_NOTOK for other ports.
    [[nodiscard]] long setMeasEngPort(unsigned char portNumber);
    CDV::REL::ScanControllerC* getRtmeScanController() { return &m_scanController; }
    TerminalStateT getTerminalState(unsigned char portNumber);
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
    // Queued member calls, run on the command task.
    void connectPortCall(unsigned short index, unsigned long);
    void writeOnlyPortCall(unsigned short index, unsigned long);
    void disconnectPortCall(unsigned short index, unsigned long);
    void stopPortReaderCall(unsigned short index, unsigned long);
    void detectTerminal(unsigned short portNumber, unsigned long);
    void checkTerminalTimeouts(unsigned short, unsigned long);
    // Asks the terminal of a live port for its version until it answers
    // (each attempt waits for the answer, a failed one is followed by the
    // retry timer) while the port has a board link.
    void queryTerminalVersion(unsigned short portNumber, unsigned long);
    // The retry timer's call: asks every port that still qualifies.
    void retryTerminalVersions(unsigned short, unsigned long);
    using QueuedCallT = void (CorvoInterfControllerC::*)(unsigned short, unsigned long);
    // Runs the call on the command task, after every call queued before it.
    // None is lost to a full command queue: the calls wait in order here and
    // are run by one command posted for the batch, or when the task has
    // worked off its queue.
    void queue(QueuedCallT call, unsigned short event);
    void runQueuedCalls(unsigned short, unsigned long);
    // The batch's command is posted and neither ran nor was dropped by the
    // end of the task's run. Called with the pending lock held.
    bool batchPending() const;
    // Posts the command that runs the waiting calls. Called with the pending
    // lock held.
    void postBatch();
    // Queues a call for the port's index when a connector is set.
    void queueConnectorCall(QueuedCallT call, unsigned char portNumber);
    // Sets `timer` to run `call` once on the command task after `delayMs`.
    void armTimer(BSS::TSK::TimeServiceRequestC& timer, unsigned long delayMs,
                  void (CorvoInterfControllerC::*call)(unsigned short, unsigned long));
    // What the connector serves a port with.
    BSS::BIO::ReaderC* portReader(PortDataT& port);
    BSS::BIO::WriterC* portWriter(PortDataT& port);

    struct NewDeviceT {
        std::unique_ptr<CDV::COM::DevControllerC> device;
        CCF::ITF::RS232PortSettingsT settings;
    };
    // The proxy's new controller on the port and its settings.
    NewDeviceT makeDevice(CCF::ITF::DeviceProxyC& proxy, CDV::COM::InBetweenPortC* port);
    CDV::COM::InBetweenPortC* slotPort(unsigned char portNumber, bool bridge);
    void applyPortSettings(SerialPortDataT& serial, const CCF::ITF::RS232PortSettingsT& settings);
    void reconfigurePort(SerialPortDataT& serial);
    SerialPortDataT* usableSerialPort(unsigned char portNumber);
    void setDevice(SerialPortDataT& serial, PortDeviceSlotT& slot, CDV::COM::DevControllerC* device,
                   const CCF::ITF::RS232PortSettingsT& settings);
    // Stops the slot's device, waiting for it, and deletes it.
    void releaseDevice(PortDeviceSlotT& slot);
    // Stops feeding the port's interface of that type and deletes it.
    void detachInterface(PortDataT& port, unsigned char type);
    // Points the port's real-time input, if it has one, at the replay or back.
    void configureReplay(PortDataT& port, ReplayDispatcherC* dispatcher);
    void setInterfaceDevices(PortDataT& port, CDV::COM::DevControllerC* device);
    // Networking off hands each port its configuration switched off.
    void applyNetPortConfig(NetPortDataT& net, bool networking);
    // Takes the ports of setMeasEngPort back from the engine.
    void releaseMeasEngPort();
    // Takes the recording logger back from the engine that logs to it.
    void releaseLoggingEngine();

    BSS::TSK::CommandTaskC* m_commandTask;
    BSS::TSK::MutexC m_childrenLock;
    struct PendingCallT {
        QueuedCallT call;
        unsigned short event;
    };
    std::mutex m_pendingMutex;
    std::condition_variable m_batchEnded;
    std::deque<PendingCallT> m_pendingCalls;
    // The batch's command was posted while the task's runsEnded() said
    // m_batchRunsEnded; cleared once the command has run.
    bool m_batchPosted = false;
    unsigned long m_batchRunsEnded = 0;
    // Set by the destructor: nothing is queued any more.
    bool m_closing = false;
    // Wakes the destructor's wait for the batch when the end of the task's
    // run has dropped it, and posts the calls the dropped batch leaves again
    // for the next run.
    class RunEndObserverC : public BSS::TSK::ObserverC {
    public:
        explicit RunEndObserverC(CorvoInterfControllerC& owner) : m_owner(owner) {}
        void update(unsigned short event, unsigned long param) override;

    private:
        CorvoInterfControllerC& m_owner;
    };
    RunEndObserverC m_runEndObserver{*this};
    // Served to the base's device proxy collection until the destructor
    // takes it back.
    CorvoDeviceProxyFactoryC m_deviceProxyFactory;
    BSS::TSK::SubjectC m_phoneSubject;
    BSS::TSK::SubjectC m_relaygateSubject;
    BSS::TSK::SubjectC m_netPortSubject;
    BSS::TSK::SubjectC m_versionSubject;
    // The version of the terminal last asked, valid from its answer until
    // no terminal is live.
    CDV::RxVersionInfoC m_versionInfo;
    bool m_versionValid = false;
    BSS::TSK::TimeServiceRequestC m_versionRetry;
    std::array<PortDataT, PORT_COUNT> m_oPortData;
    // Set by the outside world's task, used on the command task.
    std::atomic<CCF::ITF::PortConnectorI*> m_poPortConnector{nullptr};
    CSC::CommonStatusControllerC* m_statusController = nullptr;
    CDV::REL::ScanControllerC m_scanController;
    bool m_terminalTimeoutDisabled = false;
    signed char m_terminalPort = -1;
    std::unique_ptr<ReplayDispatcherC> m_replayDispatcher;
    std::unique_ptr<CIO::LOGGER::CIOFileLoggerC> m_recordingLogger;
    // The engine that logs its frames to the recording logger.
    CDV::MEC::MeasEngControllerC* m_loggingEngine = nullptr;
    COM::OrdexControllerC* m_poOrdexController = nullptr;
    // The engine given one of the ports, which must let go of it.
    CDV::MEC::MeasEngControllerC* m_measEngine = nullptr;
    // After the port data: the binding goes before the reader task it reads.
    std::unique_ptr<COM::OrdexConfigC> m_poOrdexConfig;
};

} // namespace QCF::ITF
