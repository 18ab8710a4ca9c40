#pragma once
// What the port sub-controllers of the outside-world interface share: the
// table of the eight ports' sub-controllers, the port bit masks, the
// firmware components the interface was connected to, and the port
// configuration store. The request routing across ports lives here too.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Owi/OWI_Types.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace BSS::HAL {
class HardwareControllerC;
}
namespace BSS::TSK {
class CommandTaskC;
}
namespace CDT {
class DatControllerC;
}
namespace CDV {
class DeviceDataControllerC;
}
namespace CSC {
class CommonStatusControllerC;
class RateControllerC;
} // namespace CSC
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
class CorvoNvRamControllerC;
} // namespace QSS::HAL

namespace OWI {

namespace NMEA {
class EventPositionSourceI;
class LoggedPointSourceC;
}
class ConfigC;
class DelayedWorkC;
class ManagerPointMessageC;
class RequestVerificationC;
class SubControllerC;
struct UsrRequestT;

class SubControllerContainerC {
public:
    SubControllerContainerC();
    virtual ~SubControllerContainerC();
    SubControllerContainerC(const SubControllerContainerC&) = delete;
    SubControllerContainerC& operator=(const SubControllerContainerC&) = delete;

    // Null for a port without sub-controller and for an index above 7.
    SubControllerC* getSubController(unsigned char index) const;
    // Under the port table's lock: a routed request holds it while it works
    // on other ports, so a port taken out here is no longer in use by one
    // when this returns (delete it afterwards, outside the lock).
    void setSubController(unsigned char index, SubControllerC* subController);
    // The bit of a port in a request's port mask (index 0: every other
    // port); 255 for an index above 7.
    static unsigned char getPortMask(unsigned char index);
    // The receiver model as the terminal identification reports it (101 to
    // 105); 103 without configurator.
    unsigned char getSensorCode() const;

    // Requests of the port `requester` that address ports: checked, carried
    // out on the ports the request's port mask names, and acknowledged on
    // the requesting port in the form the request came in.
    void procMessageRequest(unsigned char requester, const MsgRequestT& request);
    void procNmeaOutputRequest(unsigned char requester, const NmeaRequestT& request);
    void procUserDefinedRequest(unsigned char requester, const UsrRequestT& request);

    // Runs `act` on the port `index` (nothing for a port without
    // sub-controller), or on every port that has one when `index` is
    // ALL_PORTS; under the port table's lock and each port's own lock.
    void forPorts(unsigned char index, const std::function<void(SubControllerC&)>& act) const;

    // After a regular shutdown the marks of a running remote occupation are
    // cleared (NV-RAM user blocks 6 and 3). After an irregular one that
    // interrupted an occupation, the stored reference request is applied
    // again and the occupation begun again from its stored survey
    // information (block 7).
    void resumeOccupation();

    // How a request is acknowledged: QX2 (id, sub-id) when binary, else the
    // text acknowledgement with `code`.
    struct AckT {
        bool binary;
        unsigned char id;
        unsigned char subId;
        const char* code;
    };
    // A firmware load of the port `requester`: `load` runs at once, and when
    // it gives RESULT_DONE the receiver answers and restarts once `delayMs`
    // have passed. That wait runs in the interface task, not the port's: the
    // acknowledgement goes to the port `requester` if one is connected there
    // then, and the hardware controller restarts the receiver whatever became
    // of the port. While a restart is pending a further firmware load is
    // refused (RESULT_REFUSED) and not run; without the interface task or
    // when the wait cannot be scheduled the answer is RESULT_NOT_AVAILABLE.
    // RESULT_DONE: the acknowledgement is left to the restart; any other
    // result is the load's and is for the caller to acknowledge.
    unsigned char loadFirmwareAndRestart(unsigned char requester, const AckT& ack, unsigned long delayMs,
                                         const std::function<unsigned char()>& load);
    // Where work that outlives a port runs (the interface task).
    void setInterfaceTask(BSS::TSK::CommandTaskC* task) { m_interfaceTask = task; }

    // The one point-message manager of the interface.
    ManagerPointMessageC& getPointMessageManager() const { return *m_pointManager; }

    // How a request went on the ports it addressed.
    struct RoutingT {
        unsigned char addressed = 0;
        unsigned char succeeded = 0;
        unsigned char lastFailure = RESULT_DONE;
        // 7 when several ports were addressed and not all succeeded, else the
        // last failure or 0.
        unsigned char combined() const;
    };
    // Runs `act` on ports 1 to 7 whose bit is in `mask`, then on the
    // requester when bit 0 is set or the mask is 0 (a port without
    // sub-controller fails with 6).
    RoutingT forAddressedPorts(unsigned char requester, unsigned char mask,
                               const std::function<unsigned char(SubControllerC&)>& act) const;

    // The components the interface was connected to; null until connected
    // and after disconnection. Set while the ports' tasks run and read them.
    // Not kept alive here: the system that owns them connects them before it
    // starts, disconnects them only once every task of its components has
    // ended (its stop waits for them), and deletes them after that, so a
    // component read here outlives the use.
    QCF::CorvoConfiguratorC* getConfigurator() const { return m_configurator.load(); }
    void setConfigurator(QCF::CorvoConfiguratorC* configurator) { m_configurator = configurator; }
    BSS::HAL::HardwareControllerC* getHardwareController() const { return m_hardware.load(); }
    void setHardwareController(BSS::HAL::HardwareControllerC* hardware) { m_hardware = hardware; }
    DAT::DatManagerC* getDatManager() const { return m_datManager.load(); }
    // Its logging control becomes what the event source reads (nothing
    // while no manager is connected).
    void setDatManager(DAT::DatManagerC* datManager);
    CDT::DatControllerC* getDatController() const { return m_datController.load(); }
    void setDatController(CDT::DatControllerC* datController) { m_datController = datController; }
    QSS::HAL::HardwareControllerC* getCorvoHardwareController() const { return m_corvoHardware.load(); }
    QSS::HAL::CorvoNvRamControllerC* getNvRamController() const;
    void setCorvoHardwareController(QSS::HAL::HardwareControllerC* hardware) { m_corvoHardware = hardware; }
    QSC::CorvoSystemControllerC* getSystemController() const { return m_systemController.load(); }
    void setSystemController(QSC::CorvoSystemControllerC* controller) { m_systemController = controller; }
    // The system controller's status and rate controllers; null while it is not connected.
    CSC::CommonStatusControllerC* getStatusController() const;
    CSC::RateControllerC* getRateController() const;
    // What event-triggered NMEA sentences read the event's position from:
    // the points of the connected data-logging manager, through one source
    // that lives as long as the container; or the source set in its place.
    NMEA::EventPositionSourceI* getEventPositionSource() const;
    // Null: the data-logging manager's points again.
    void setEventPositionSource(NMEA::EventPositionSourceI* source) { m_eventSource = source; }
    CSC::AXC::AblExchangeControllerC* getExchangeController() const { return m_exchange.load(); }
    void setExchangeController(CSC::AXC::AblExchangeControllerC* exchange) { m_exchange = exchange; }
    CDV::DeviceDataControllerC* getDeviceDataController() const { return m_deviceData.load(); }
    void setDeviceDataController(CDV::DeviceDataControllerC* deviceData) { m_deviceData = deviceData; }
    // Set while the interface runs.
    ConfigC* getConfigStore() const { return m_configStore.load(); }
    void setConfigStore(ConfigC* store) { m_configStore = store; }

private:
    // The acknowledgement on the requesting port: QX2 (id, sub-id, result)
    // for a binary request, the text acknowledgement with `code` otherwise.
    void acknowledge(unsigned char requester, bool binary, unsigned char id, unsigned char subId, const char* code,
                     unsigned char result) const;
    // Every output of `group` on ports 1 to 7 (all) or on the requester.
    void removeGroup(unsigned char requester, bool allPorts, unsigned char group) const;
    // The check of a routed request, with the restriction of remote control.
    RequestVerificationC verification() const;

    // Taken after the controller's lock, before a sub-controller's.
    mutable BSS::TSK::MutexC m_portsLock;
    std::array<SubControllerC*, 8> m_ports{};
    std::atomic<QCF::CorvoConfiguratorC*> m_configurator{nullptr};
    std::atomic<BSS::HAL::HardwareControllerC*> m_hardware{nullptr};
    std::atomic<DAT::DatManagerC*> m_datManager{nullptr};
    std::atomic<CDT::DatControllerC*> m_datController{nullptr};
    std::atomic<QSS::HAL::HardwareControllerC*> m_corvoHardware{nullptr};
    std::atomic<QSC::CorvoSystemControllerC*> m_systemController{nullptr};
    std::atomic<CSC::AXC::AblExchangeControllerC*> m_exchange{nullptr};
    std::atomic<CDV::DeviceDataControllerC*> m_deviceData{nullptr};
    std::atomic<NMEA::EventPositionSourceI*> m_eventSource{nullptr};
    const std::unique_ptr<NMEA::LoggedPointSourceC> m_loggedPoints;
    std::atomic<ConfigC*> m_configStore{nullptr};
    std::unique_ptr<ManagerPointMessageC> m_pointManager;
    BSS::TSK::CommandTaskC* m_interfaceTask = nullptr;
    // The answer and restart after a firmware load; once made it stays,
    // since the receiver restarts.
    std::mutex m_restartMutex;
    bool m_restartClaimed = false;
    std::unique_ptr<DelayedWorkC> m_restart;
};

} // namespace OWI
