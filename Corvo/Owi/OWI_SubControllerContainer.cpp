/*
 * Routes requests that concern several ports and gives the ports one place to find the connected
 * components. A routed request takes the port table's lock, is verified, is carried out port by
 * port under each port's own lock, and is acknowledged on the port it came from. Component
 * pointers are atomics that may be null at any time, so they are copied to a local before being
 * tested and used. Two longer sequences live here as well: resuming an occupation after an
 * irregular shutdown, and the answer and restart that follow a firmware load.
 */
#include "Owi/OWI_SubControllerContainer.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Dat/DAT_DatManager.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbRecords.h"
#include "Dat/Dat_Mdb/DAT_MDB_MultiMDBControl.h"
#include "Owi/Nmea/OWI_NMEA_PositionSource.h"
#include "Owi/OWI_DelayedWork.h"
#include "Owi/OWI_ManagerPointMessage.h"
#include "Owi/OWI_MessageTable.h"
#include "Owi/OWI_RequestCatalogue.h"
#include "Owi/OWI_Requests.h"
#include "Owi/OWI_RequestVerification.h"
#include "Owi/OWI_SubController.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qss/Qss_Hal/QSS_HAL_CorvoNvRamController.h"
#include "Qss/Qss_Hal/QSS_HAL_HardwareController.h"

#include <cstdio>

namespace OWI {

namespace {

// Entry n is the bit 1 << n, except entry 0, which is the sum of the other seven (2 + 4 + ... +
// 128 = 254). Bit 0 is therefore free to mean the requesting port in a request's mask.
constexpr std::array<unsigned char, PORT_COUNT> PORT_MASKS = {254, 2, 4, 8, 16, 32, 64, 128};
constexpr unsigned char NO_PORT_MASK = 255;
// Acknowledgements of NMEA requests and of user-defined requests.
constexpr RequestEntryT NMEA_OUTPUT = catalogueEntry(RequestE::NmeaOutput);
constexpr RequestEntryT USER_DEFINED = catalogueEntry(RequestE::USR);
// NV-RAM user blocks: a remote occupation runs (6), the occupation flag
// (3), the survey information of the running occupation (7).
constexpr unsigned char SUB_CONTROLLER_CONTAINER_OCCUPATION_RUNNING_BLOCK = 6;
constexpr unsigned char SUB_CONTROLLER_CONTAINER_OCCUPATION_MARK_BLOCK = 3;
constexpr unsigned char SUB_CONTROLLER_CONTAINER_SURVEY_INFO_BLOCK = 7;

} // namespace

// The point manager receives a container that is still being built: the port table and the
// component pointers are declared before it and already initialised, the restart members are not.
SubControllerContainerC::SubControllerContainerC()
    : m_loggedPoints(std::make_unique<NMEA::LoggedPointSourceC>()),
      m_pointManager(std::make_unique<ManagerPointMessageC>(*this))
{
}

// Defaulted here and not in the header, because the types held by the unique_ptr members are
// complete only in this file.
SubControllerContainerC::~SubControllerContainerC() = default;

void SubControllerContainerC::setDatManager(DAT::DatManagerC* datManager)
{
    m_datManager = datManager;
    m_loggedPoints->setLogging(datManager != nullptr ? datManager->getMultiMDBControl() : nullptr);
}

NMEA::EventPositionSourceI* SubControllerContainerC::getEventPositionSource() const
{
    // Read once, so a source taken away between the test and the return cannot turn the result
    // into null.
    NMEA::EventPositionSourceI* source = m_eventSource;
    return source != nullptr ? source : m_loggedPoints.get();
}

// Takes no lock itself. A caller that works on another port's sub-controller must hold
// m_portsLock, or setSubController could take the port out and let it be deleted during the use.
SubControllerC* SubControllerContainerC::getSubController(unsigned char index) const
{
    return index < PORT_COUNT ? m_ports[index] : nullptr;
}

void SubControllerContainerC::setSubController(unsigned char index, SubControllerC* subController)
{
    if (index < PORT_COUNT) {
        BSS::TSK::GuardC guard(m_portsLock);
        m_ports[index] = subController;
    }
}

unsigned char SubControllerContainerC::getPortMask(unsigned char index)
{
    return index < PORT_COUNT ? PORT_MASKS[index] : NO_PORT_MASK;
}

unsigned char SubControllerContainerC::getSensorCode() const
{
    QCF::CorvoConfiguratorC* configurator = m_configurator;
    if (configurator == nullptr) {
        return 103;
    }
    switch (configurator->getSensorTypeProperties()->getSensorType()) {
    case 2:
        return 101;
    case 3:
        return 102;
    case 5:
        return 104;
    case 6:
        return 105;
    // Type 4 has no case of its own and gets 103 here, as does any type not listed.
    default:
        return 103;
    }
}

QSS::HAL::CorvoNvRamControllerC* SubControllerContainerC::getNvRamController() const
{
    QSS::HAL::HardwareControllerC* hardware = m_corvoHardware;
    return hardware != nullptr ? hardware->getNvRamController() : nullptr;
}

CSC::CommonStatusControllerC* SubControllerContainerC::getStatusController() const
{
    QSC::CorvoSystemControllerC* controller = m_systemController;
    return controller != nullptr ? controller->getCommonStatusController() : nullptr;
}

CSC::RateControllerC* SubControllerContainerC::getRateController() const
{
    QSC::CorvoSystemControllerC* controller = m_systemController;
    return controller != nullptr ? controller->getRateController() : nullptr;
}

// Works in strict order: reference, survey information, then the occupation, each step relying on
// the one before. Without both the NV-RAM and the hardware controller nothing is read or cleared.
void SubControllerContainerC::resumeOccupation()
{
    QSS::HAL::CorvoNvRamControllerC* nvRam = getNvRamController();
    BSS::HAL::HardwareControllerC* hardware = m_hardware;
    if (nvRam == nullptr || hardware == nullptr) {
        return;
    }
    if (!hardware->wasIrregularShutdown()) {
        const unsigned char cleared = 0;
        for (unsigned char block : {SUB_CONTROLLER_CONTAINER_OCCUPATION_RUNNING_BLOCK, SUB_CONTROLLER_CONTAINER_OCCUPATION_MARK_BLOCK}) {
            // Runs at start: nobody to answer, so a mark left set is told.
            if (const long rc = nvRam->writeUserDefData(block, &cleared, sizeof cleared); rc != CPI::RC_OK) {
                std::fprintf(stderr, "owi: the occupation mark in NV-RAM block %u was not cleared (%ld)\n",
                             unsigned(block), rc);
            }
        }
        return;
    }
    unsigned char running = 0;
    unsigned short size = sizeof running;
    // Only a block of exactly one byte with the value 1 counts as a running occupation; a failed
    // read, another length or another value ends the resumption.
    if (nvRam->readUserDefData(SUB_CONTROLLER_CONTAINER_OCCUPATION_RUNNING_BLOCK, &running, &size) != CPI::RC_OK || size != 1 ||
        running != 1) {
        return;
    }
    m_pointManager->restoreReference();
    DAT::MDB::SurveyInfoDataT survey;
    // The size goes in as the room available and comes back as the length read, so it must be set
    // again after the one-byte read above.
    size = sizeof survey;
    DAT::DatManagerC* datManager = m_datManager;
    // The tests run from left to right, so the survey information is handed on only after a
    // complete record was read and both controllers were found.
    if (nvRam->readUserDefData(SUB_CONTROLLER_CONTAINER_SURVEY_INFO_BLOCK, &survey, &size) != CPI::RC_OK || size != sizeof survey ||
        m_systemController == nullptr || datManager == nullptr ||
        datManager->getMultiMDBControl()->setSurveyInfoData(survey) != CPI::RC_OK) {
        return;
    }
    PobRequestT restart;
    restart.binary = 1;
    if (const unsigned char result = m_pointManager->beginOccupation(restart, true); result != RESULT_DONE) {
        std::fprintf(stderr, "owi: the interrupted occupation was not begun again (result %u)\n", unsigned(result));
    }
}

unsigned char SubControllerContainerC::RoutingT::combined() const
{
    // With 3 ports addressed and 2 or none successful this gives RESULT_SOME_PORTS. With a single
    // port it gives that port's own failure, and after full success lastFailure is still
    // RESULT_DONE.
    return addressed > 1 && succeeded != addressed ? static_cast<unsigned char>(RESULT_SOME_PORTS) : lastFailure;
}

// Mask 12 runs ports 2 and 3; mask 13 sent from port 1 runs 2, 3 and then 1; mask 0 runs the
// requester alone. Port 0 has no bit of its own and is reached only as requester. The caller holds
// m_portsLock.
SubControllerContainerC::RoutingT SubControllerContainerC::forAddressedPorts(
    unsigned char requester, unsigned char mask, const std::function<unsigned char(SubControllerC&)>& act) const
{
    RoutingT routing;
    auto run = [&](unsigned char index) {
        SubControllerC* port = getSubController(index);
        // A port without sub-controller still counts as addressed, so a request for two ports of
        // which one is missing ends as a partial failure and not as success.
        const unsigned char result = port != nullptr ? act(*port) : static_cast<unsigned char>(RESULT_PORT_NOT_READY);
        ++routing.addressed;
        if (result == RESULT_DONE) {
            ++routing.succeeded;
        } else {
            routing.lastFailure = result;
        }
    };
    for (unsigned char index = 1; index < PORT_COUNT; ++index) {
        if ((mask & PORT_MASKS[index]) != 0) {
            run(index);
        }
    }
    if ((mask & 1) != 0 || mask == 0) {
        run(requester);
    }
    return routing;
}

// Built anew for each request, so that a changed restriction, memory device or receiver
// configuration counts from the next request on.
RequestVerificationC SubControllerContainerC::verification() const
{
    // Every routed request honours the restriction of remote control.
    QCF::CorvoConfiguratorC* configurator = m_configurator;
    BSS::HAL::HardwareControllerC* hardware = m_hardware;
    const bool restricted = configurator != nullptr && configurator->isRemoteControlRestricted();
    return RequestVerificationC(hardware != nullptr ? hardware->getMemDeviceController() : nullptr,
                                readReceiverProperties(configurator), restricted);
}

void SubControllerContainerC::acknowledge(unsigned char requester, bool binary, unsigned char id,
                                          unsigned char subId, const char* code, unsigned char result) const
{
    SubControllerC* port = getSubController(requester);
    // The requester may have been disconnected by now; the acknowledgement is then dropped.
    if (port == nullptr) {
        return;
    }
    if (binary) {
        port->getQX2Encoder().writeAcknowledge(id, subId, result);
    } else {
        port->getTextEncoder().sendAck(code, result);
    }
}

// Runs in three steps: claim the restart under the mutex, load without it, then take it again to
// schedule or give the claim back. As the mutex is free during the load, a second request is
// refused at once and does not wait for the first to finish.
unsigned char SubControllerContainerC::loadFirmwareAndRestart(unsigned char requester, const AckT& ack,
                                                             unsigned long delayMs,
                                                             const std::function<unsigned char()>& load)
{
    {
        const std::lock_guard lock(m_restartMutex);
        if (m_interfaceTask == nullptr) {
            return RESULT_NOT_AVAILABLE;
        }
        if (m_restartClaimed) {
            return RESULT_REFUSED;
        }
        m_restartClaimed = true;
    }
    const unsigned char result = load();
    const std::lock_guard lock(m_restartMutex);
    if (result == RESULT_DONE) {
        // The acknowledgement data is copied, but ack.code only as a pointer, so its text must
        // live until the restart. The port is looked up by index when the wait is over, since the
        // sub-controller present now may be gone by then.
        m_restart = std::make_unique<DelayedWorkC>([this, requester, ack] {
            {
                // Table lock before port lock, as in the routed requests. Both are released before
                // the reboot is requested.
                BSS::TSK::GuardC guard(m_portsLock);
                if (SubControllerC* port = getSubController(requester); port != nullptr) {
                    BSS::TSK::GuardC portGuard(port->getLock());
                    acknowledge(requester, ack.binary, ack.id, ack.subId, ack.code, RESULT_DONE);
                }
            }
            if (BSS::HAL::HardwareControllerC* hardware = m_hardware; hardware != nullptr) {
                hardware->requestReboot(0, 0);
            }
        });
        // On success the claim stays set for good, which keeps further loads out until the
        // receiver is down.
        if (m_restart->schedule(delayMs, *m_interfaceTask) == CPI::RC_OK) {
            return RESULT_DONE;
        }
        // Reached when the load succeeded but the wait could not be scheduled: the work is
        // dropped, the claim is given back and the caller gets RESULT_NOT_AVAILABLE in place of
        // the load's RESULT_DONE.
        m_restart.reset();
    }
    m_restartClaimed = false;
    return result == RESULT_DONE ? static_cast<unsigned char>(RESULT_NOT_AVAILABLE) : result;
}

void SubControllerContainerC::forPorts(unsigned char index, const std::function<void(SubControllerC&)>& act) const
{
    // The table lock and the port's lock are both held while `act` runs, so `act` must not take
    // the controller's lock, which comes before them in the lock order.
    BSS::TSK::GuardC guard(m_portsLock);
    const bool every = index == ALL_PORTS;
    // Index 3 runs the loop once, for port 3; ALL_PORTS runs it from 0 to 7 and so includes port
    // 0, which removeGroup leaves out when it covers all ports.
    for (unsigned char i = every ? 0 : index; i < (every ? PORT_COUNT : index + 1); ++i) {
        if (SubControllerC* port = getSubController(i); port != nullptr) {
            BSS::TSK::GuardC portGuard(port->getLock());
            act(*port);
        }
    }
}

void SubControllerContainerC::removeGroup(unsigned char requester, bool allPorts, unsigned char group) const
{
    for (unsigned char index = allPorts ? 1 : requester; index < (allPorts ? PORT_COUNT : requester + 1); ++index) {
        if (SubControllerC* port = getSubController(index); port != nullptr) {
            // The message table is used directly here, so the port's lock is taken by hand;
            // setOutput and removeOutput take it themselves. The table lock is already held by the
            // calling request.
            BSS::TSK::GuardC guard(port->getLock());
            port->getMessageTable().removeOutputs(static_cast<MessageTableC::GroupT>(group));
        }
    }
}

void SubControllerContainerC::procMessageRequest(unsigned char requester, const MsgRequestT& request)
{
    BSS::TSK::GuardC guard(m_portsLock);
    auto ack = [&](unsigned char result) {
        acknowledge(requester, request.binary != 0, request.msgClass, request.subClass, request.code, result);
    };
    // Verified before a port is touched, so a refused request changes nothing and gets one answer.
    if (const unsigned char refusal = verification().procMessageRequest(request); refusal != RESULT_DONE) {
        ack(refusal);
        return;
    }
    switch (request.rate) {
    case RATE_OFF_ALL:
    case RATE_OFF_PORT:
        // Both rates clear the whole binary group and ignore the port mask: RATE_OFF_ALL on ports
        // 1 to 7, RATE_OFF_PORT on the requester only.
        removeGroup(requester, request.rate == RATE_OFF_ALL, MessageTableC::GROUP_BINARY);
        ack(RESULT_DONE);
        return;
    case RATE_OFF:
    case RATE_OFF_251:
        ack(forAddressedPorts(requester, request.portMask,
                              [&request](SubControllerC& port) { return port.removeOutput(request); })
                .combined());
        return;
    case RATE_ONCE: {
        // The output itself answers: only failures are acknowledged.
        const RoutingT routing = forAddressedPorts(
            requester, request.portMask, [&request](SubControllerC& port) { return port.procOneShotRequest(request); });
        if (routing.succeeded == routing.addressed) {
            return;
        }
        // Differs from combined(): when two ports were addressed and both failed, the last failure
        // itself is reported; RESULT_SOME_PORTS means that at least one port did send its output.
        ack(routing.succeeded > 0 ? static_cast<unsigned char>(RESULT_SOME_PORTS) : routing.lastFailure);
        return;
    }
    default:
        ack(forAddressedPorts(requester, request.portMask,
                              [&request](SubControllerC& port) { return port.setOutput(request); })
                .combined());
        return;
    }
}

void SubControllerContainerC::procNmeaOutputRequest(unsigned char requester, const NmeaRequestT& request)
{
    BSS::TSK::GuardC guard(m_portsLock);
    auto ack = [&](unsigned char result) {
        acknowledge(requester, request.binary != 0, NMEA_OUTPUT.id, NMEA_OUTPUT.subId, request.code, result);
    };
    if (const unsigned char refusal = verification().procNmeaOutputRequest(request); refusal != RESULT_DONE) {
        ack(refusal);
        return;
    }
    // Handled before the routing because procNmeaRequest deals with a single sentence. The group
    // is removed in the message table directly, so a port lent to a terminal loses its NMEA
    // outputs as well.
    if (request.rate == RATE_OFF_ALL || request.rate == RATE_OFF_PORT) {
        removeGroup(requester, request.rate == RATE_OFF_ALL, MessageTableC::GROUP_NMEA);
        ack(RESULT_DONE);
        return;
    }
    // Success is acknowledged here even for RATE_ONCE, unlike in procMessageRequest.
    ack(forAddressedPorts(requester, request.portMask,
                          [&request](SubControllerC& port) { return port.procNmeaRequest(request); })
            .combined());
}

void SubControllerContainerC::procUserDefinedRequest(unsigned char requester, const UsrRequestT& request)
{
    BSS::TSK::GuardC guard(m_portsLock);
    auto ack = [&](unsigned char result) {
        acknowledge(requester, request.binary != 0, USER_DEFINED.id, USER_DEFINED.subId, USER_DEFINED.code, result);
    };
    if (const unsigned char refusal = verification().procUserDefinedRequest(request); refusal != RESULT_DONE) {
        ack(refusal);
        return;
    }
    // Names one port by its index and not by a mask; 0 stands for the requester.
    SubControllerC* target = getSubController(request.port != 0 ? request.port : requester);
    if (target == nullptr) {
        ack(RESULT_PORT_NOT_READY);
        return;
    }
    unsigned char result = RESULT_DONE;
    {
        // Held only for the change to the table, so that the acknowledgement, which may go to a
        // different port, is written without the target's lock.
        BSS::TSK::GuardC guard(target->getLock());
        result = target->getMessageTable().setUserDefinedOutput(request);
    }
    // A successful one-time output is its own answer; failures and lasting outputs are
    // acknowledged.
    if (result != RESULT_DONE || request.rate != RATE_ONCE) {
        ack(result);
    }
}

} // namespace OWI
