#pragma once
// The outside-world interface: the firmware component that serves the
// ports the receiver configuration connects to it (one sub-controller per
// port), turns configuration changes into the ports' configured outputs and
// keeps the requested outputs in the port configuration store "owi.ffg",
// from which a port's outputs come back when it is connected or the
// interface starts.
//
// Lock order: the controller's lock, then a sub-controller's lock, then its
// message table's lock; the store's lock last.
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PortConnector.h"
#include "Owi/OWI_MessageFactory.h"

#include <atomic>
#include <memory>
#include <span>
#include <vector>

namespace BSS::HAL {
class HardwareControllerC;
}
namespace CDT {
class DatControllerC;
}
namespace CDV {
class DeviceDataControllerC;
}
namespace CSC::AXC {
class AblExchangeControllerC;
}
namespace DAT {
class DatManagerC;
}
namespace QCF {
class CorvoConfiguratorC;
}
namespace QSC {
class CorvoSystemControllerC;
}
namespace QSS::HAL {
class HardwareControllerC;
}

namespace OWI {

class ConfigC;
class SubControllerC;
class SubControllerContainerC;

class ControllerC : public BSS::TSK::SysComponentContainerC,
                    public CCF::ITF::PortConnectorI,
                    public BSS::TSK::CommandC {
public:
    static constexpr unsigned char TASK_ID = 49;
    static constexpr unsigned short QUEUE_LENGTH = 48;
    // configurePorts: every configuration item.
    static constexpr unsigned short ALL_ITEMS = 0xFFFE;

    // `factories`: the message classes of the ports' outputs.
    explicit ControllerC(std::span<const MsgFactoryRowT> factories = messageFactories());
    ~ControllerC() override;
    ControllerC(const ControllerC&) = delete;
    ControllerC& operator=(const ControllerC&) = delete;

    // Starts the tasks, follows configuration changes, and applies the
    // configuration and the stored outputs to ports 1 to 7.
    void start(BSS::TSK::StartModeT mode) override;
    // Closes every port's outputs, then stops the tasks.
    void stop(BSS::TSK::StopModeT mode) override;
    // The walks over the tasks and ports: a port connected or disconnected
    // meanwhile (from the interfaces' task) waits until the walk is done.
    [[nodiscard]] bool waitForStop(long milliseconds) override;
    void kill(BSS::TSK::StopModeT mode) override;
    void cleanup(BSS::TSK::StopModeT mode) override;

    // A connected port keeps its outputs and takes the new reader; with
    // another writer it is made again (outputs restored from the store).
    [[nodiscard]] long connectPort(unsigned char index, BSS::BIO::ReaderC* reader, BSS::BIO::WriterC* writer) override;
    // RC_FATAL, and nothing changes, without a configurator.
    [[nodiscard]] long setTerminalMode(unsigned char index, bool on) override;
    [[nodiscard]] long setPortReader(unsigned char index, BSS::BIO::ReaderC* reader) override;
    [[nodiscard]] long disconnectPort(unsigned char index) override;

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;

    // A configuration item changed (ALL_ITEMS: every item): the outputs it
    // drives on port `index` (ALL_PORTS: every port) are made again.
    // Nothing unless running.
    void configurePorts(unsigned short item, unsigned long param, unsigned char index);
    // The port's outputs kept in "owi.ffg" come back (running only).
    void restorePortOutputs(unsigned char index);

    void connect(QCF::CorvoConfiguratorC& configurator);
    void disconnect(QCF::CorvoConfiguratorC& configurator);
    void connect(DAT::DatManagerC& datManager);
    void disconnect(DAT::DatManagerC& datManager);
    void connect(CDT::DatControllerC& datController);
    void disconnect(CDT::DatControllerC& datController);
    void connect(QSS::HAL::HardwareControllerC& hardware);
    void disconnect(QSS::HAL::HardwareControllerC& hardware);
    void connect(BSS::HAL::HardwareControllerC& hardware);
    void disconnect(BSS::HAL::HardwareControllerC& hardware);
    void connect(QSC::CorvoSystemControllerC& systemController);
    void disconnect(QSC::CorvoSystemControllerC& systemController);
    void connect(CSC::AXC::AblExchangeControllerC& exchange);
    void disconnect(CSC::AXC::AblExchangeControllerC& exchange);
    void connect(CDV::DeviceDataControllerC& deviceData);
    void disconnect(CDV::DeviceDataControllerC& deviceData);

    // The debug configuration's "PIN RTME IN GGA POS": the correction
    // link's GGA sentence holds its last position.
    void setGgaHold(unsigned char hold) { m_ggaHold = hold; }
    unsigned char getGgaHold() const { return m_ggaHold; }

    bool isRunning() const { return m_running; }
    SubControllerContainerC& getContainer() { return *m_container; }
    ConfigC& getConfigStore() { return *m_store; }
    BSS::TSK::CommandTaskC* getTask() { return &m_task; }

private:
    // Interface task: the configurator announced a changed item.
    void onNewConfiguration(unsigned short item, unsigned long param);
    // The port's outputs stop for good before it goes or the interface stops.
    static void closePort(SubControllerC& port);
    // configurePorts; `fresh`: the ports were just made or the interface
    // just started, so their stored NMEA requests are still to come back.
    void applyConfiguration(unsigned short item, unsigned char index, bool fresh);
    // The correction-link GGA (with the GGA hold flag) and UID outputs.
    void applyRealTimeInput(const std::vector<SubControllerC*>& ports);
    // Closes the port, takes it out of the table and deletes it (both locks held).
    void removePort(unsigned char index, SubControllerC& port);
    // The receiver board on the port hears the port's requests and writes
    // to it (null: no longer).
    void lendToBoardLink(unsigned char index, SubControllerC* port);

    std::unique_ptr<SubControllerContainerC> m_container;
    BSS::TSK::CommandTaskC m_task{TASK_ID, QUEUE_LENGTH};
    BSS::TSK::ObserverCmdGenC m_configObserver;
    std::unique_ptr<ConfigC> m_store;
    std::atomic<bool> m_running{false};
    // Held while the ports are added to or removed from the children and
    // while the children are walked; taken before m_lock. The tasks walked
    // never take it, so a walk that waits for them can hold it.
    BSS::TSK::MutexC m_childrenLock;
    BSS::TSK::MutexC m_lock;
    std::atomic<unsigned char> m_ggaHold{0};
    std::span<const MsgFactoryRowT> m_factories;
};

} // namespace OWI
