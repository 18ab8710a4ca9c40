/*
 * Owns the output ports and keeps the message table of each in step with the receiver
 * configuration. A port is made by connectPort, filled from the configuration, given back its
 * stored requests, and later changed by configuration events that remove and rebuild the outputs
 * of the item concerned. Connected services are passed to a shared container through which the
 * ports are also found. Locks are taken in one order: the children lock, then m_lock, then the
 * lock of a port. Configuration is applied only between start and stop, and only while a
 * configurator is connected.
 */
#include "Owi/OWI_Controller.h"

#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_Config.h"
#include "Owi/OWI_MessageTable.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxy.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_EventInOutConfig.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "Qcf/QCF_NmeaOutConfig.h"
#include "Qcf/QCF_PPSOutConfig.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"

#include <cstring>
#include <memory>
#include <vector>

namespace OWI {

using namespace CPI;

// The observer is bound to onNewConfiguration and m_task. The task is added as a component, so
// that starting and stopping this container includes it.
ControllerC::ControllerC(std::span<const MsgFactoryRowT> factories)
    : m_container(std::make_unique<SubControllerContainerC>()),
      m_configObserver(BSS::TSK::Param0T(&ControllerC::onNewConfiguration), &m_task, this),
      m_store(std::make_unique<ConfigC>()), m_factories(factories)
{
    m_container->setInterfaceTask(&m_task);
    addComponent(&m_task);
}

ControllerC::~ControllerC()
{
    // m_task is a member and the ports were made with new in connectPort, so the task is only
    // taken off the list while the ports are also deleted.
    removeComponent(&m_task);
    for (unsigned char index = 0; index < PORT_COUNT; ++index) {
        if (SubControllerC* port = m_container->getSubController(index); port != nullptr) {
            // The board link may hold the reader and writer of this port, so they are withdrawn
            // before the port goes.
            lendToBoardLink(index, nullptr);
            m_container->setSubController(index, nullptr);
            removeComponent(port);
            delete port;
        }
    }
}

void ControllerC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

void ControllerC::start(BSS::TSK::StartModeT mode)
{
    // Held for the whole start, so that no port is added or removed while the children are being
    // started.
    BSS::TSK::GuardC children(m_childrenLock);
    SysComponentContainerC::start(mode);
    // The observer is attached here and not in connect, so a configurator has to be connected
    // before start for its changes to be noticed.
    if (QCF::CorvoConfiguratorC* configurator = m_container->getConfigurator(); configurator != nullptr) {
        configurator->getNewConfigSubject()->attach(&m_configObserver);
    }
    m_container->setConfigStore(m_store.get());
    // Must be set before the loop: applyConfiguration and restorePortOutputs return at once while
    // it is false.
    m_running = true;
    for (unsigned char index = 1; index < PORT_COUNT; ++index) {
        // Configuration comes first and the stored requests second, the same order as in
        // connectPort. The loop begins at index 1.
        applyConfiguration(ALL_ITEMS, index, true);
        restorePortOutputs(index);
    }
    m_container->resumeOccupation();
}

void ControllerC::stop(BSS::TSK::StopModeT mode)
{
    BSS::TSK::GuardC children(m_childrenLock);
    // Cleared first, so that configuration calls arriving from here on are turned away.
    m_running = false;
    m_configObserver.detach();
    {
        BSS::TSK::GuardC guard(m_lock);
        for (unsigned char index = 0; index < PORT_COUNT; ++index) {
            if (SubControllerC* port = m_container->getSubController(index); port != nullptr) {
                // The closing goes out before the port's message table is closed.
                if (port->isTerminalSession()) {
                    port->getQX2Encoder().writeClosing();
                }
                closePort(*port);
            }
        }
    }
    // m_lock has been released by now; only the children lock spans both the closing of the ports
    // and the stopping of the children.
    SysComponentContainerC::stop(mode);
}

bool ControllerC::waitForStop(long milliseconds)
{
    // The children lock is held during the wait, so connectPort and disconnectPort block until it
    // ends. Applying a configuration change does not need this lock.
    BSS::TSK::GuardC children(m_childrenLock);
    return SysComponentContainerC::waitForStop(milliseconds);
}

void ControllerC::kill(BSS::TSK::StopModeT mode)
{
    BSS::TSK::GuardC children(m_childrenLock);
    SysComponentContainerC::kill(mode);
}

void ControllerC::cleanup(BSS::TSK::StopModeT mode)
{
    BSS::TSK::GuardC children(m_childrenLock);
    SysComponentContainerC::cleanup(mode);
}

void ControllerC::onNewConfiguration(unsigned short item, unsigned long param)
{
    configurePorts(item, param, ALL_PORTS);
}

// Passes fresh as false: the ports are in use, so their present outputs are removed before new
// ones are made. The second parameter is not used.
void ControllerC::configurePorts(unsigned short item, unsigned long, unsigned char index)
{
    applyConfiguration(item, index, false);
}

namespace {

// The port index of a port number in a configuration entry; PORT_COUNT for none.
unsigned char indexOfPort(unsigned char portNumber)
{
    unsigned char index = 0;
    // PORT_COUNT is no valid index, so a comparison with the index of a real port fails for an
    // entry that names no port.
    return QCF::ITF::portNumberToIndex(portNumber, index) == RC_OK ? index : PORT_COUNT;
}

// The format of the first notification entry when it is enabled and names
// the port; 0 otherwise.
unsigned char notifiedFormat(const std::vector<QCF::NotifyConfigItemC>& entries, unsigned char index)
{
    // Only the first entry counts. An active entry whose mode is 0 gives the same answer as no
    // entry at all.
    if (entries.empty() || !entries.front().isActive() || indexOfPort(entries.front().getPort()) != index) {
        return 0;
    }
    return entries.front().getMode();
}

// The item as the current set holds it; false (a broken invariant) when it cannot be read.
template <class ItemT>
bool readItem(ItemT& item)
{
    // Callers read the item before they touch a table, so a failure leaves the existing outputs in
    // place.
    const long rc = item.get();
    SYS_PANIC_UNLESS_OK(rc);
    return rc == RC_OK;
}

using PortsT = std::vector<SubControllerC*>;

// Removes the time outputs on each port handed in and adds one only where the notification points,
// so an output that moved to another port leaves the old one. Format 1 passes false to
// addTimeOutput, any other nonzero format true.
void applyPps(const PortsT& ports, bool)
{
    QCF::PPSOutConfigC item;
    if (!readItem(item)) {
        return;
    }
    for (SubControllerC* port : ports) {
        const BSS::TSK::GuardC portGuard(port->getLock());
        MessageTableC& table = port->getMessageTable();
        table.removeTimeOutputs();
        if (const unsigned char format = notifiedFormat(item.m_vecNotifications, port->getPortIndex()); format != 0) {
            table.addTimeOutput(format != 1);
        }
    }
}

void applyNmea(const PortsT& ports, bool fresh)
{
    QCF::NmeaOutConfigC item;
    if (!readItem(item)) {
        return;
    }
    for (SubControllerC* port : ports) {
        const BSS::TSK::GuardC portGuard(port->getLock());
        MessageTableC& table = port->getMessageTable();
        // A fresh port has no sentences yet, and its requested ones are
        // still to come back from the store: their records stay.
        if (!fresh) {
            table.removeOutputs(MessageTableC::GROUP_NMEA);
        }
        // Several entries may name the same port; each adds its own sentences with its own talker.
        for (const QCF::NmeaOutConfigItemC& entry : item.m_vecItems) {
            if (!entry.isActive() || indexOfPort(entry.getPort()) != port->getPortIndex()) {
                continue;
            }
            // One byte longer than the configured field and cleared, so the copy is terminated
            // even when the field is full.
            char talker[sizeof entry.m_acTalker + 1] = {};
            std::memcpy(talker, entry.m_acTalker, sizeof entry.m_acTalker);
            for (const QCF::NmeaMessageCfgT& sentence : entry.m_aMessageCfg) {
                if (sentence.use) {
                    table.addConfiguredNmeaOutput(sentence, talker);
                }
            }
        }
    }
}

void applyEvents(const PortsT& ports, bool)
{
    QCF::EventInOutConfigC item;
    if (!readItem(item)) {
        return;
    }
    for (SubControllerC* port : ports) {
        const BSS::TSK::GuardC portGuard(port->getLock());
        MessageTableC& table = port->getMessageTable();
        // Inputs count from 1 and channels from 0: input 1 uses m_aChannels[0]. The removal runs
        // for every input, including those that no longer notify this port.
        for (unsigned char input = 1; input <= item.m_aChannels.size(); ++input) {
            table.removeEventOutputs(input);
            const unsigned char format = notifiedFormat(item.m_aChannels[input - 1].notifications, port->getPortIndex());
            if (format != 0) {
                table.addEventOutput(input, format != 1);
            }
        }
    }
}

// Meteo and tilt: the part of the shared output that the sensor's item drives.
template <class ItemT>
void applySensor(const PortsT& ports, bool meteo)
{
    ItemT item;
    if (!readItem(item)) {
        return;
    }
    for (SubControllerC* port : ports) {
        const BSS::TSK::GuardC portGuard(port->getLock());
        MessageTableC& table = port->getMessageTable();
        // The two flags select the halves of the output: meteo passes (true, false) and tilt
        // (false, true), so a change to one sensor leaves the other's half alone.
        table.removeMeteoTilt(meteo, !meteo);
        // Only format 1 produces this output. A missing or inactive first item, or any other
        // format, leaves it removed.
        if (!item.m_vecItems.empty() && item.m_vecItems.front().isActive() &&
            notifiedFormat(item.m_vecItems.front().m_vecNotifications, port->getPortIndex()) == 1) {
            table.addMeteoTilt(meteo, !meteo);
        }
    }
}

void applyMeteo(const PortsT& ports, bool)
{
    applySensor<QCF::MeteoConfigC>(ports, true);
}

void applyTilt(const PortsT& ports, bool)
{
    applySensor<QCF::TiltConfigC>(ports, false);
}

// On a full pass this has to run after applyRealTimeInput, because it takes away the correction
// GGA which that method may have added to a gateway port.
void applyGateway(const PortsT& ports, bool)
{
    CCF::PortDeviceConfigC item;
    if (!readItem(item)) {
        return;
    }
    constexpr unsigned short GATEWAY_DEVICE = 1018;
    for (SubControllerC* port : ports) {
        const BSS::TSK::GuardC portGuard(port->getLock());
        MessageTableC& table = port->getMessageTable();
        table.removeGatewayAdv();
        unsigned char number = 0;
        // A port index without a port number cannot be looked up in the item, so that port only
        // loses its gateway output.
        if (QCF::ITF::indexToPortNumber(port->getPortIndex(), number) != RC_OK) {
            continue;
        }
        if (const auto device = item.getDeviceOnPort(number); device && device->getDeviceType() == GATEWAY_DEVICE) {
            table.removeCorrectionGga();
            table.addGatewayAdv();
        }
    }
}

} // namespace

// A member, unlike the other apply functions, because it hands m_ggaHold to the table. Both kinds
// of correction output are cleared first and then added again for each active entry that names the
// port.
void ControllerC::applyRealTimeInput(const std::vector<SubControllerC*>& ports)
{
    QCF::RtmeInConfigC item;
    if (!readItem(item)) {
        return;
    }
    for (SubControllerC* port : ports) {
        const BSS::TSK::GuardC portGuard(port->getLock());
        MessageTableC& table = port->getMessageTable();
        table.removeCorrectionGga();
        table.removeCorrectionUid();
        for (unsigned entry = 0; entry < item.m_vecItems.size(); ++entry) {
            const QCF::RtmeInConfigItemC& input = item.m_vecItems[entry];
            // Only these two services get a GGA output. The user id below depends on its own flag,
            // so an entry can produce both, one or neither.
            const bool linked = input.m_ucService == QCF::SERVICE_VRS || input.m_ucService == QCF::SERVICE_FKP;
            if (!input.isActive() || indexOfPort(input.getPort()) != port->getPortIndex()) {
                continue;
            }
            if (linked) {
                table.addCorrectionGga(m_ggaHold);
            }
            if (input.m_bSendUserId) {
                table.addCorrectionUid(entry);
            }
        }
    }
}

void ControllerC::applyConfiguration(unsigned short item, unsigned char index, bool fresh)
{
    // Without a configurator there is no configuration to read.
    if (!m_running || m_container->getConfigurator() == nullptr) {
        return;
    }
    // Held over the whole pass: the collected pointers stay valid because connectPort and
    // disconnectPort remove ports under this same lock.
    BSS::TSK::GuardC guard(m_lock);
    PortsT ports;
    for (unsigned char port = 0; port < PORT_COUNT; ++port) {
        SubControllerC* sub = m_container->getSubController(port);
        if (sub != nullptr && (index == ALL_PORTS || index == port)) {
            ports.push_back(sub);
        }
    }
    if (ports.empty()) {
        // An index with no port connected ends here, before any item is read.
        return;
    }
    // Each item's outputs are removed and made again from the item, in this order.
    struct ItemRuleT {
        unsigned short id;
        void (*apply)(const PortsT& ports, bool fresh);
    };
    static constexpr ItemRuleT RULES[] = {
        {QCF::PPSOutConfigC::ID, &applyPps},       {QCF::NmeaOutConfigC::ID, &applyNmea},
        {QCF::EventInOutConfigC::ID, &applyEvents}, {QCF::MeteoConfigC::ID, &applyMeteo},
        {QCF::TiltConfigC::ID, &applyTilt},
    };
    // A single item runs just its own rule, ALL_ITEMS runs them all; an item that matches nothing
    // changes nothing.
    for (const ItemRuleT& rule : RULES) {
        if (item == ALL_ITEMS || item == rule.id) {
            rule.apply(ports, fresh);
        }
    }
    if (item == ALL_ITEMS || item == QCF::RtmeInConfigC::ID) {
        applyRealTimeInput(ports);
    }
    if (item == ALL_ITEMS || item == CCF::PortDeviceConfigC::ID) {
        applyGateway(ports, fresh);
    }
}

void ControllerC::restorePortOutputs(unsigned char index)
{
    if (!m_running || index >= PORT_COUNT) {
        return;
    }
    BSS::TSK::GuardC guard(m_lock);
    if (SubControllerC* port = m_container->getSubController(index); port != nullptr) {
        port->restoreOutputs();
    }
}

// Takes the port's lock for the closing only, so it is free again when removePort goes on to
// delete the port.
void ControllerC::closePort(SubControllerC& port)
{
    BSS::TSK::GuardC guard(port.getLock());
    port.getMessageTable().close();
}

long ControllerC::connectPort(unsigned char index, BSS::BIO::ReaderC* reader, BSS::BIO::WriterC* writer)
{
    if (index >= PORT_COUNT || writer == nullptr) {
        return RC_IVPARAM;
    }
    BSS::TSK::GuardC children(m_childrenLock);
    BSS::TSK::GuardC guard(m_lock);
    if (SubControllerC* port = m_container->getSubController(index); port != nullptr) {
        // With the same writer the port and its outputs stay as they are and only the reader is
        // exchanged.
        if (&port->getWriter() == writer) {
            port->setPortReader(reader);
            return RC_OK;
        }
        // The encoders write to the writer the port was made with: another
        // writer (the old one may be gone) gets a port of its own.
        removePort(index, *port);
    }
    auto* port = new SubControllerC(*m_container, reader, *writer, index, m_factories);
    // Must come before applyConfiguration and restorePortOutputs, which find the port through the
    // container. Before start both calls do nothing, and start makes up for them.
    m_container->setSubController(index, port);
    addComponent(port);
    applyConfiguration(ALL_ITEMS, index, true);
    restorePortOutputs(index);
    return RC_OK;
}

long ControllerC::setTerminalMode(unsigned char index, bool on)
{
    if (index >= PORT_COUNT) {
        return RC_IVPARAM;
    }
    BSS::TSK::GuardC guard(m_lock);
    SubControllerC* port = m_container->getSubController(index);
    if (port == nullptr) {
        return RC_IVPARAM;
    }
    // Nothing changes when the answer is a failure.
    if (m_container->getConfigurator() == nullptr) {
        return RC_FATAL;
    }
    port->setTerminalMode(on);
    // Turning the mode on lends the port's request reader and writer to the board link; turning it
    // off withdraws them.
    lendToBoardLink(index, on ? port : nullptr);
    return RC_OK;
}

// A null port withdraws what was lent. Without a configurator, an interface controller or a port
// number the call has no effect, so a withdrawal must happen while the configurator is still set.
void ControllerC::lendToBoardLink(unsigned char index, SubControllerC* port)
{
    QCF::CorvoConfiguratorC* configurator = m_container->getConfigurator();
    QCF::ITF::CorvoInterfControllerC* interfaces =
        configurator != nullptr ? configurator->getCorvoInterfController() : nullptr;
    unsigned char portNumber = 0;
    if (interfaces == nullptr || QCF::ITF::indexToPortNumber(index, portNumber) != RC_OK) {
        return;
    }
    interfaces->setRxReaderEncoder(portNumber, port != nullptr ? &port->getQX2RequestReader() : nullptr,
                                   port != nullptr ? &port->getWriter() : nullptr);
}

long ControllerC::setPortReader(unsigned char index, BSS::BIO::ReaderC* reader)
{
    if (index >= PORT_COUNT) {
        return RC_IVPARAM;
    }
    BSS::TSK::GuardC guard(m_lock);
    SubControllerC* port = m_container->getSubController(index);
    if (port == nullptr) {
        return RC_IVPARAM;
    }
    // Exchanges the reader of an existing port; unlike connectPort, this method never makes one.
    port->setPortReader(reader);
    return RC_OK;
}

long ControllerC::disconnectPort(unsigned char index)
{
    if (index >= PORT_COUNT) {
        return RC_IVPARAM;
    }
    BSS::TSK::GuardC children(m_childrenLock);
    BSS::TSK::GuardC guard(m_lock);
    SubControllerC* port = m_container->getSubController(index);
    // A port that is already gone counts as success, even without a configurator. If there is a
    // port but no configurator, the answer is RC_FATAL and the port stays.
    if (port == nullptr) {
        return RC_OK;
    }
    if (m_container->getConfigurator() == nullptr) {
        return RC_FATAL;
    }
    removePort(index, *port);
    return RC_OK;
}

// Callers hold the children lock and m_lock, and must not use the port afterwards. The link gives
// up its pointers and the table is closed while the port still exists.
void ControllerC::removePort(unsigned char index, SubControllerC& port)
{
    lendToBoardLink(index, nullptr);
    closePort(port);
    // Out of the table first: a request routed on another port is done with it then.
    m_container->setSubController(index, nullptr);
    removeComponent(&port);
    delete &port;
}

void ControllerC::connect(QCF::CorvoConfiguratorC& configurator)
{
    m_container->setConfigurator(&configurator);
    configurator.setOWIPortConnector(this);
    configurator.setCommunicationVersion(2, 0);
}

void ControllerC::disconnect(QCF::CorvoConfiguratorC& configurator)
{
    {
        // The withdrawal has to precede setConfigurator(nullptr), since lendToBoardLink reaches
        // the link through the configurator. The observer is not detached here but in stop.
        BSS::TSK::GuardC guard(m_lock);
        for (unsigned char index = 0; index < PORT_COUNT; ++index) {
            if (m_container->getSubController(index) != nullptr) {
                lendToBoardLink(index, nullptr);
            }
        }
    }
    m_container->setConfigurator(nullptr);
    configurator.setOWIPortConnector(nullptr);
}

// This and the connects below pass on a bare pointer, so the service must outlive its connection.
void ControllerC::connect(DAT::DatManagerC& datManager)
{
    m_container->setDatManager(&datManager);
}

// The argument is not looked at: whichever manager is set is cleared. The disconnects below work
// the same way.
void ControllerC::disconnect(DAT::DatManagerC&)
{
    m_container->setDatManager(nullptr);
}

void ControllerC::connect(CDT::DatControllerC& datController)
{
    m_container->setDatController(&datController);
}

void ControllerC::disconnect(CDT::DatControllerC&)
{
    m_container->setDatController(nullptr);
}

// The argument type alone separates this overload from the BSS::HAL one below, and each fills its
// own place in the container.
void ControllerC::connect(QSS::HAL::HardwareControllerC& hardware)
{
    m_container->setCorvoHardwareController(&hardware);
}

void ControllerC::disconnect(QSS::HAL::HardwareControllerC&)
{
    m_container->setCorvoHardwareController(nullptr);
}

void ControllerC::connect(BSS::HAL::HardwareControllerC& hardware)
{
    m_container->setHardwareController(&hardware);
}

void ControllerC::disconnect(BSS::HAL::HardwareControllerC&)
{
    m_container->setHardwareController(nullptr);
}

void ControllerC::connect(QSC::CorvoSystemControllerC& systemController)
{
    m_container->setSystemController(&systemController);
}

void ControllerC::disconnect(QSC::CorvoSystemControllerC&)
{
    m_container->setSystemController(nullptr);
}

void ControllerC::connect(CSC::AXC::AblExchangeControllerC& exchange)
{
    m_container->setExchangeController(&exchange);
}

void ControllerC::disconnect(CSC::AXC::AblExchangeControllerC&)
{
    m_container->setExchangeController(nullptr);
}

void ControllerC::connect(CDV::DeviceDataControllerC& deviceData)
{
    m_container->setDeviceDataController(&deviceData);
}

void ControllerC::disconnect(CDV::DeviceDataControllerC&)
{
    m_container->setDeviceDataController(nullptr);
}

} // namespace OWI
