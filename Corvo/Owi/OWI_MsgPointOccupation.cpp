/*
 * Runs a remotely controlled occupation from begin to end and undoes its side effects afterwards.
 * The base class holds the sequence: begin activates the survey, sets the running mark in NV-RAM,
 * switches the devices and starts the occupation; both ways of ending store the point if asked,
 * then go through finish, which reverses those steps. The derived classes supply just the
 * occupation and the configuration whose devices are switched. Points and positions are read while
 * the occupation still runs, so storing and replying come before the stop.
 */
#include "Owi/OWI_MsgPointOccupation.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxy.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_AXC_AblExchangeController.h"
#include "Csc/CSC_AXC_ExchangeInformation.h"
#include "Owi/Nmea/OWI_NMEA_MsgGGA.h"
#include "Owi/Nmea/OWI_NMEA_MsgSurvey.h"
#include "Owi/OWI_Requests.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qsc/Qsc_Svy/QSC_SVY_RefOccupation.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"
#include "Qss/Qss_Hal/QSS_HAL_CorvoNvRamController.h"

#include <cstring>

namespace OWI {

namespace {

// NV-RAM user block that is 1 while a remote occupation runs.
constexpr unsigned char MSG_POINT_OCCUPATION_OCCUPATION_RUNNING_BLOCK = 6;
// Network ports 1 to 3 are addressed as ports 6 to 8.
constexpr unsigned char FIRST_NET_PORT = 6;
// Online states of a device: offline (0, 2) and online (1, 3).
constexpr bool isOnline(unsigned char state) { return state == 1 || state == 3; }
constexpr bool isOffline(unsigned char state) { return state == 0 || state == 2; }
// Connectivity: the port's owner connects (8) and disconnects (16) it.
constexpr unsigned char CONNECTED_BY_OWNER = 0x08;
constexpr unsigned char DISCONNECTED_BY_OWNER = 0x10;
// Flags of the query request.
constexpr unsigned long STORE_POINT = 0x01;
// The flags are single bits and combine: 5 stores the point and sends the LLK sentence, while 2
// sends the GGA sentence and stores nothing.
constexpr unsigned long GGA_REPLY = 0x02;
constexpr unsigned long LLK_REPLY = 0x04;
// Storing the point: the application side refused it (2), or the request
// did not reach it (5).
constexpr unsigned char POINT_REFUSED = RESULT_OUT_OF_RANGE;
constexpr unsigned char POINT_NOT_STORED = RESULT_REFUSED;
// Message ids of the two reply sentences.
constexpr unsigned char GGA_REPLY_ID = 131;
constexpr unsigned char LLK_REPLY_ID = 138;

void writeRunningMark(QSS::HAL::CorvoNvRamControllerC& nvRam, unsigned char running)
{
    nvRam.writeUserDefData(MSG_POINT_OCCUPATION_OCCUPATION_RUNNING_BLOCK, &running, sizeof running);
}

} // namespace

MsgOccupationBaseC::MsgOccupationBaseC(SubControllerContainerC* container) : m_container(container)
{
    if (container == nullptr) {
        SYS_PANIC("m_pSubControllerContainer != 0:%lx, %lx", 0, 0);
    }
}

// Looked up on each call, not kept, so begin and finish each have to test for null.
QSC::SVY::SurveyControllerC* MsgOccupationBaseC::getSurveyController() const
{
    QSC::CorvoSystemControllerC* system = m_container->getSystemController();
    return system != nullptr ? system->getSurveyController() : nullptr;
}

unsigned char MsgOccupationBaseC::begin()
{
    QSC::SVY::SurveyControllerC* survey = getSurveyController();
    QSS::HAL::CorvoNvRamControllerC* nvRam = m_container->getNvRamController();
    // Both controllers are tested before anything is changed, so this result leaves survey,
    // devices and mark as they were.
    if (survey == nullptr || nvRam == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    survey->activateSurvey();
    // The mark is set before the start is tried; a failure below has to clear it again.
    writeRunningMark(*nvRam, 1);
    switchDevices(true);
    QSC::SVY::OccupationC& occupation = getOccupation();
    // Automatic stopping is switched off, leaving the end to the client's request.
    occupation.setAutoStop(false);
    occupation.setTimeout(-1);
    // The start is tried only after a successful attach, and a failure of either takes the same
    // way back.
    if (occupation.attach(*survey) != CPI::RC_OK || occupation.start() != CPI::RC_OK) {
        // A failed begin leaves nothing running: no attachment, no active
        // survey and no running mark that a restart would act on.
        occupation.detach();
        switchDevices(false);
        survey->deactivateSurvey();
        writeRunningMark(*nvRam, 0);
        return RESULT_REFUSED;
    }
    return RESULT_DONE;
}

unsigned char MsgOccupationBaseC::end(const PoeRequestT& point)
{
    // A result of done also covers the case where there was no position to store; the occupation
    // then ends without a point.
    if (const unsigned char stored = storePoint(point.pointId, point.value, point.flag); stored != RESULT_DONE) {
        return stored;
    }
    return finish();
}

unsigned char MsgOccupationBaseC::endWithReplies(const PoqRequestT& request, SubControllerC& subController)
{
    if ((request.flags & STORE_POINT) != 0) {
        if (const unsigned char stored = storePoint(request.pointId, request.value, request.flag);
            stored != RESULT_DONE) {
            return stored;
        }
    }
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    // The position is fetched only when a reply is asked for. If there is none, the sentences are
    // left out and the occupation is still finished.
    if ((request.flags & (GGA_REPLY | LLK_REPLY)) != 0 && getOccupation().getPosition(&position, &meas) == CPI::RC_OK) {
        // The occupation's position, once, on the asking port.
        if ((request.flags & GGA_REPLY) != 0) {
            // The reply object lives for this statement only: it is built around the position,
            // sends once through request and is gone. Its result does not hold up the end.
            NMEA::MsgGGAReplyC(GGA_REPLY_ID, RATE_ONCE, &subController, position, meas).request(0, 0);
        }
        if ((request.flags & LLK_REPLY) != 0) {
            NMEA::MsgLLKReplyC(LLK_REPLY_ID, RATE_ONCE, &subController, position, meas).request(0, 0);
        }
    }
    return finish();
}

unsigned char MsgOccupationBaseC::finish()
{
    QSC::SVY::OccupationC& occupation = getOccupation();
    // When the stop is refused nothing is undone: attachment, devices, survey and running mark
    // stay, matching an occupation that has not ended, and the client can ask again.
    if (occupation.stop(false) != CPI::RC_OK) {
        return RESULT_REFUSED;
    }
    occupation.detach();
    switchDevices(false);
    QSC::SVY::SurveyControllerC* survey = getSurveyController();
    QSS::HAL::CorvoNvRamControllerC* nvRam = m_container->getNvRamController();
    if (survey == nullptr || nvRam == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    survey->deactivateSurvey();
    writeRunningMark(*nvRam, 0);
    return RESULT_DONE;
}

unsigned char MsgOccupationBaseC::storePoint(const char* pointId, float value, unsigned char flag)
{
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    CSC::AXC::AblExchangeControllerC* exchange = m_container->getExchangeController();
    if (exchange == nullptr || getOccupation().getPosition(&position, &meas) != CPI::RC_OK) {
        return RESULT_DONE;
    }
    CSC::AXC::ExchangePointOccupationC record;
    // The buffer starts as zeros and its last byte is never written, so the id is always
    // terminated. The copy has a fixed length, so pointId must have at least POINT_ID_SIZE - 1
    // readable bytes.
    char id[POINT_ID_SIZE] = {};
    std::memcpy(id, pointId, POINT_ID_SIZE - 1); // the request's field need not end
    record.setPointId(id);
    record.setValue(value);
    record.setFlag(flag);
    record.getPosition() = position;
    record.getMeasData() = meas;
    // Two answers are told apart: whether the request got through at all, and the result the
    // application side left in the record. Any nonzero result there is reported as 2.
    if (exchange->requestPointOccupation(record) != CPI::RC_OK) {
        return POINT_NOT_STORED;
    }
    return record.getResult() != 0 ? POINT_REFUSED : static_cast<unsigned char>(RESULT_DONE);
}

// The template is defined in this source file, so it can be instantiated only here; a caller in
// another source file would not link.
template <class Entries>
void MsgOccupationBaseC::switchDevicesOf(const Entries& entries, bool on)
{
    QCF::CorvoConfiguratorC* configurator = m_container->getConfigurator();
    CCF::ITF::CommonInterfControllerC* interfaces =
        configurator != nullptr ? configurator->getCommonInterfaceController() : nullptr;
    if (interfaces == nullptr) {
        return;
    }
    for (const auto& entry : entries) {
        // Inactive entries and other port kinds are passed over without ending the loop.
        if (!entry.isActive() || entry.getPortKind() != CCF::InterfConfigItemC::PORT_KIND_SERIAL) {
            continue;
        }
        const unsigned char port = entry.getPort();
        // Net ports are numbered from 1 at the interface controller: port 6 becomes 1 and port 8
        // becomes 3. Lower port numbers are passed on unchanged as serial ports.
        auto device = port >= FIRST_NET_PORT ? interfaces->getNetPortDevice(static_cast<unsigned char>(port - 5))
                                             : interfaces->getRS232PortDevice(port);
        if (!device) {
            continue;
        }
        const unsigned char state = device->getOnlineState();
        const unsigned char connectivity = device->getConnectivityProps();
        // The state and the owner's permission must both fit. With connectivity 0x08 an offline
        // device is connected at the begin but not disconnected at the end; 0x18 allows both.
        if (on && isOffline(state) && (connectivity & CONNECTED_BY_OWNER) != 0) {
            (void)device->connect(); // one that cannot switch stays as it is; the occupation goes on
        } else if (!on && isOnline(state) && (connectivity & DISCONNECTED_BY_OWNER) != 0) {
            (void)device->disconnect(); // one that cannot switch stays as it is; the occupation goes on
        }
    }
}

MsgPointOccupationC::MsgPointOccupationC(SubControllerContainerC* container) : MsgOccupationBaseC(container) {}

MsgPointOccupationC::~MsgPointOccupationC() = default;

void MsgPointOccupationC::switchDevices(bool on)
{
    // The configuration is read anew for each switch, so the end uses the entries valid at that
    // time. If it cannot be read, no device is switched and the occupation carries on.
    QCF::RtmeInConfigC input;
    if (getContainer()->getConfigurator() != nullptr && input.get() == CPI::RC_OK) {
        switchDevicesOf(input.m_vecItems, on);
    }
}

MsgRefOccupationC::MsgRefOccupationC(SubControllerContainerC* container, QSC::SVY::RefOccupationC* occupation)
    : MsgOccupationBaseC(container), m_occupation(occupation)
{
}

MsgRefOccupationC::~MsgRefOccupationC() = default;

// Defined here because the header only declares RefOccupationC, and turning it into its base needs
// the full type. The pointer is not tested, so the constructor must be given a real occupation.
QSC::SVY::OccupationC& MsgRefOccupationC::getOccupation()
{
    return *m_occupation;
}

void MsgRefOccupationC::switchDevices(bool on)
{
    QCF::RtmeOutConfigC output;
    if (getContainer()->getConfigurator() != nullptr && output.get() == CPI::RC_OK) {
        switchDevicesOf(output.m_vecItems, on);
    }
}

} // namespace OWI
