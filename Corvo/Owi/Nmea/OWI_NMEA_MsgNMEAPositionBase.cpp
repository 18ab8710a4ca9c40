/*
 * Takes a position sentence from a request to its output. The constructors settle the talker,
 * trigger, quality limit and delay, then attach to a subject or set the first output time where
 * the trigger calls for it. A request clears the record, asks getPosition for data and flags, has
 * the derived class fill the record when all three flags are set, and hands a due sentence to
 * scheduleOutput, which prints it at once or starts the delay timer.
 */
#include "Owi/Nmea/OWI_NMEA_MsgNMEAPositionBase.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Owi/Nmea/OWI_NMEA_PositionFields.h"
#include "Owi/Nmea/OWI_NMEA_PositionSource.h"
#include "Owi/OWI_CodeTables.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"
#include "Qcf/QCF_NmeaOutConfig.h"

#include <cctype>
#include <cstring>

namespace OWI::NMEA {

namespace {

constexpr unsigned short NO_POSITION_HANDLE = 0xFFFF;
// The status controller's positions computed, or failed with the static one kept.
constexpr unsigned char POSITION_KIND = 1;
// Kinds of the configuration's trigger.
constexpr uint8_t CONFIG_AT_RATE = 0;
constexpr uint8_t CONFIG_NEW_POSITION = 1;
constexpr uint8_t CONFIG_SURVEY_EVENT = 2;
// Coordinate quality kinds of the position.
constexpr unsigned short CQ_HEIGHT = 1;
// The numbering differs from QualityCheckT, where 1 is horizontal and 2 is height, so
// qualityAccepted maps one to the other instead of casting.
constexpr unsigned short CQ_HORIZONTAL = 2;
constexpr unsigned short CQ_3D = 3;

// Runs in the constructors' initializer lists, before init has checked the sub-controller, so it
// has to cope with null itself.
CSC::RateControllerC* rateControllerOf(SubControllerC* subController)
{
    return subController != nullptr ? subController->getContainer().getRateController() : nullptr;
}

// A talker is two letters or digits: anything else (a ',' or '*' above
// all) would break the sentence's fields or its checksum.
bool isUsableTalker(const char* talker)
{
    // The tests run left to right and stop at the first failure, so an empty or one-character
    // string is never read past its terminator. The casts matter because isalnum is undefined for
    // negative char values.
    return talker != nullptr && std::isalnum(static_cast<unsigned char>(talker[0])) != 0 &&
           std::isalnum(static_cast<unsigned char>(talker[1])) != 0 && talker[2] == '\0';
}

} // namespace

MsgNMEAPositionBaseC::MsgNMEAPositionBaseC(unsigned char msgId, unsigned char rate, SubControllerC* subController,
                                           bool active)
    : MsgBaseC(false, msgId, rate, subController, active), PositionRateControllerC(rate, rateControllerOf(subController))
{
    // Has to come before any attaching, because it sets the status controller whose subject is
    // observed.
    init();
    deriveTalker();
    if (rate == RATE_ON_NEW_DATA) {
        attachPositionSubject();
    } else {
        scheduleNextOutput();
    }
}

MsgNMEAPositionBaseC::MsgNMEAPositionBaseC(unsigned char msgId, unsigned char rate, SubControllerC* subController,
                                           const QCF::NmeaMessageCfgT& entry, const char* talker)
    : MsgBaseC(false, msgId, rate, subController, true), PositionRateControllerC(rate, rateControllerOf(subController))
{
    init();
    if (isUsableTalker(talker)) {
        // TALKER_SIZE counts the terminator, so this copies two characters and the '\0'.
        std::memcpy(m_talker, talker, TALKER_SIZE);
    } else {
        deriveTalker();
    }
    m_outputDelay = entry.outputDelay;
    // An unknown value leaves CHECK_NONE and the limit unused; the range test also keeps the cast
    // within the enumerators.
    if (entry.coordQualityControl >= CHECK_HORIZONTAL && entry.coordQualityControl <= CHECK_3D) {
        m_qualityCheck = static_cast<QualityCheckT>(entry.coordQualityControl);
        m_qualityLimit = entry.maxCoordQuality;
    }
    switch (entry.outputTrigger) {
    case CONFIG_AT_RATE:
        // A delay must be shorter than the output interval, since one timer holds only one pending
        // sentence. With an interval of 1000, a delay of 200 gives the timed trigger, while 1000
        // gives the plain one and the delay is ignored.
        m_trigger = m_outputDelay < decodeOutputRate(rate) ? TRIGGER_TIMED : TRIGGER_PLAIN;
        scheduleNextOutput();
        break;
    case CONFIG_NEW_POSITION:
        m_trigger = TRIGGER_NEW_POSITION;
        // The next output time is set before attaching, because getPosition compares each new
        // position with it.
        scheduleNextOutput();
        attachPositionSubject();
        break;
    case CONFIG_SURVEY_EVENT:
        m_trigger = TRIGGER_EVENT;
        // Point types outside 1 to 3 become 0, which acceptsEvent treats as no filter.
        m_eventFilter = entry.pointType >= 1 && entry.pointType <= 3 ? entry.pointType : 0;
        attachEventSubject();
        break;
    default:
        m_trigger = TRIGGER_PLAIN;
        break;
    }
}

MsgNMEAPositionBaseC::~MsgNMEAPositionBaseC()
{
    // Named with its class because virtual dispatch no longer reaches derived overrides here. The
    // observer and the timer must let go before the object is gone.
    MsgNMEAPositionBaseC::detach();
}

void MsgNMEAPositionBaseC::init()
{
    SubControllerC* subController = getSubController();
    if (subController == nullptr) {
        SYS_PANIC("pSubController != 0:%lx, %lx", 0, 0);
        return;
    }
    m_statusController = subController->getContainer().getStatusController();
    if (m_statusController == nullptr) {
        SYS_PANIC("m_poStatusController != 0:%lx, %lx", 0, 0);
    }
}

void MsgNMEAPositionBaseC::deriveTalker()
{
    std::memcpy(m_talker, hasNetworkInput() ? "GN" : "GP", TALKER_SIZE);
    m_talkerDerived = true;
}

void MsgNMEAPositionBaseC::attachPositionSubject()
{
    // The flag prevents a second attach when setRate asks for the new-data rate again.
    if (m_statusController != nullptr && !m_onPositionSubject) {
        m_eventObserver.attach(m_statusController->getPositionSubject());
        m_onPositionSubject = true;
    }
}

void MsgNMEAPositionBaseC::attachEventSubject()
{
    SubControllerC* subController = getSubController();
    EventPositionSourceI* source =
        subController != nullptr ? subController->getContainer().getEventPositionSource() : nullptr;
    if (source != nullptr) {
        m_eventObserver.attach(source->getSubject());
        m_onEventSubject = true;
    }
}

void MsgNMEAPositionBaseC::detach()
{
    if (m_onPositionSubject || m_onEventSubject) {
        m_eventObserver.detach();
        m_onPositionSubject = false;
        m_onEventSubject = false;
    }
    m_delayTimer.detach();
}

void MsgNMEAPositionBaseC::setRate(unsigned char rate)
{
    PositionRateControllerC::setRate(rate);
    // This compares the old rate code with the new one, so setRateCode must come afterwards. The
    // new-position trigger keeps its subject whatever the rate is.
    if (getRate() == RATE_ON_NEW_DATA && rate != RATE_ON_NEW_DATA && m_trigger != TRIGGER_NEW_POSITION &&
        m_onPositionSubject) {
        m_eventObserver.detach();
        m_onPositionSubject = false;
    }
    setRateCode(rate);
    if (rate == RATE_ON_NEW_DATA) {
        attachPositionSubject();
    } else {
        scheduleNextOutput();
    }
}

long MsgNMEAPositionBaseC::request(unsigned short event, unsigned long)
{
    if (!isActive() || !acceptsEvent(event)) {
        return CPI::RC_OK;
    }
    clearRecord();
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    const unsigned char flags = getPosition(position, meas);
    // Flags of 7 fill the record. Flags of 6 (due and accepted, nothing read) skip the filling but
    // still send, giving the empty form. Flags of 3, a due position that fails its quality limit,
    // send nothing.
    if (flags == SEND_POSITION) {
        fillRecord(position, meas);
    }
    if ((flags & (DUE | ACCEPTED)) == (DUE | ACCEPTED)) {
        return scheduleOutput((flags & POSITION_READ) != 0 ? &meas.time : nullptr);
    }
    return CPI::RC_OK;
}

bool MsgNMEAPositionBaseC::acceptsEvent(unsigned short event) const
{
    if (m_trigger != TRIGGER_EVENT) {
        return true;
    }
    // Filter 1 answers only event 1 and filter 2 only event 0; 0 and 3 let every event through.
    switch (m_eventFilter) {
    case 1:
        return event == 1;
    case 2:
        return event == 0;
    default:
        return true;
    }
}

unsigned char MsgNMEAPositionBaseC::getPosition(POS::PositionC& position, POS::GPSMeasDataC& meas)
{
    unsigned char flags = 0;
    if (m_trigger == TRIGGER_EVENT) {
        SubControllerC* subController = getSubController();
        EventPositionSourceI* source =
            subController != nullptr ? subController->getContainer().getEventPositionSource() : nullptr;
        if (source != nullptr && source->readEventPosition(EventPositionSourceI::SURVEY_SLOT, &position, &meas) == 0) {
            flags |= POSITION_READ;
        }
    } else if (m_statusController != nullptr) {
        const unsigned short handle = m_statusController->getPositionHandleLast(POSITION_KIND);
        if (handle != NO_POSITION_HANDLE && m_statusController->getPosition(handle, &position, &meas) == CPI::RC_OK) {
            flags |= POSITION_READ;
        }
    }
    if (m_trigger == TRIGGER_NEW_POSITION) {
        // The position's own epoch decides whether the sentence is due. Without a position the
        // current time stands in, so empty sentences still keep to the rate.
        const SDI::GPSTimeC reference =
            (flags & POSITION_READ) != 0 ? meas.time : SDI::GPSTimeC(BSS::TIM::GpsC::getCurrentTime());
        if (reference >= SDI::GPSTimeC(getNextOutputWeek(), getNextOutputMs())) {
            // Moves the output time on as soon as it is reached, so later positions are held back
            // until the next one.
            scheduleNextOutput();
            flags |= DUE;
        }
    } else {
        flags |= DUE;
    }
    // Quality is judged only for a position that was read and is due. Otherwise ACCEPTED is set
    // unchecked, which lets the empty form go out when no position exists.
    if ((flags & (POSITION_READ | DUE)) != (POSITION_READ | DUE) || qualityAccepted(position)) {
        flags |= ACCEPTED;
    }
    return flags;
}

bool MsgNMEAPositionBaseC::qualityAccepted(const POS::PositionC& position) const
{
    if (m_qualityCheck == CHECK_NONE) {
        return true;
    }
    const unsigned short dimensions = position.getNumOfDimensions();
    unsigned short kind = CQ_3D;
    if (m_qualityCheck == CHECK_HORIZONTAL) {
        // A position with too few dimensions fails the check outright: two are needed for
        // horizontal, three for height or 3D.
        if (dimensions < 2) {
            return false;
        }
        kind = CQ_HORIZONTAL;
    } else {
        if (dimensions < 3) {
            return false;
        }
        kind = m_qualityCheck == CHECK_HEIGHT ? CQ_HEIGHT : CQ_3D;
    }
    float quality = 0.0f;
    // A quality that cannot be calculated rejects the position, while one equal to the limit
    // passes.
    return position.calculateCQ(kind, quality) && m_qualityLimit >= quality;
}

long MsgNMEAPositionBaseC::scheduleOutput(const SDI::GPSTimeC* epoch)
{
    if (m_trigger != TRIGGER_TIMED || m_outputDelay == 0) {
        return output();
    }
    // The delay counts from the position's epoch rather than from now, so time spent computing the
    // position does not add to it.
    const SDI::GPSTimeC from = epoch != nullptr ? *epoch : SDI::GPSTimeC(getNextOutputWeek(), getNextOutputMs());
    // Drops a sentence still waiting, so at most one delayed output is pending.
    m_delayTimer.detach();
    m_delayTimer.setProperties(BSS::TIM::GpsC(from + m_outputDelay),
                               BSS::TSK::Param0T(&MsgNMEAPositionBaseC::onDelayedOutput), this);
    SubControllerC* subController = getSubController();
    if (subController != nullptr) {
        SYS_PANIC_UNLESS_OK(m_delayTimer.attach(subController->getPortTask()));
    }
    return CPI::RC_OK;
}

EncoderC& MsgNMEAPositionBaseC::getTextEncoder() const
{
    return getSubController()->getTextEncoder();
}

void rerateSentence(MsgBaseC& message, const MsgSetupT& setup)
{
    // The cast is unchecked: the message must be one derived from MsgNMEAPositionBaseC.
    static_cast<MsgNMEAPositionBaseC&>(message).setRate(setup.rate);
}

void MsgNMEAPositionBaseC::onDelayedOutput(unsigned short event, unsigned long param)
{
    outputNow(event, param);
}

} // namespace OWI::NMEA
