/*
 * Holds the settings of both event channels, stores them as a versioned record and distributes
 * them on activation. The event controller gets position calculation and descriptions, the
 * raw-data log gets the two modes, and the measurement engine gets the input controls derived from
 * each channel. The first two are reached through the set, the engine independently of it. A
 * channel's number always follows its place in the array, and activation uses that number to
 * address the other parts.
 */
#include "Qcf/QCF_EventInOutConfig.h"

#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Dat/DAT_DatManager.h"
#include "Qcf/QCF_CorvoConfigImpl.h"
#include "Qcf/QCF_ItemRecord.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qsc/Qsc_Evt/QSC_EVT_EventController.h"

#include <algorithm>

namespace QCF {

// The header declares this instantiation extern, so users of the class rely on the template code
// generated here.
template class CorvoConfigC<USR::CorvoUserConfigSetC, EventInOutConfigC>;

namespace {

constexpr unsigned char EVENT_IN_OUT_CONFIG_RECORD_VERSION = 3;
constexpr unsigned char ONE_CHANNEL_VERSION = 1;
// The raw-data log of the survey, whose event channels the modes describe.
constexpr unsigned char SURVEY_LOG_SLOT = 10;

QSC::EVT::ExtEventDescriptionT descriptionOf(const EventChannelCfgT& channel)
{
    QSC::EVT::ExtEventDescriptionT description;
    // Copies 80 units and sets the terminator separately, so a description that fills its array
    // without a null still gives a terminated name.
    std::copy_n(channel.description, EventChannelCfgT::DESCRIPTION_SIZE - 1, description.name);
    description.name[QSC::EVT::ExtEventDescriptionT::NAME_SIZE - 1] = u'\0';
    description.internalBias = channel.factoryBias ? 0 : channel.internalBias;
    description.externalBias = channel.externalBias;
    // Any polarity other than 1 is described as 0, whereas inputControl passes the stored value to
    // the engine unchanged.
    description.polarity = channel.polarity == 1 ? 1 : 0;
    return description;
}

} // namespace

EventInOutConfigC::EventInOutConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oEventInOutConfig);
    // Both elements start with channel number 1, so the second must be corrected or activation
    // would address channel 1 twice.
    m_aChannels[1].channel = 2;
}

void EventInOutConfigC::setDefault()
{
    // Taking the array from a fresh object also restores channel number 2 and empties the
    // notification lists.
    m_aChannels = EventInOutConfigC().m_aChannels;
}

void EventInOutConfigC::fields(CCF::RecordArchiveC& archive)
{
    // A version 1 record ends after the first channel; reading one leaves the second channel as it
    // was.
    const size_t channels = archive.version() == ONE_CHANNEL_VERSION ? 1 : m_aChannels.size();
    for (size_t i = 0; i < channels; ++i) {
        EventChannelCfgT& channel = m_aChannels[i];
        // The stored channel number is the position's, and so is the one read.
        auto number = static_cast<uint8_t>(i + 1);
        archive.flagBits({&channel.factoryBias});
        archive.field(number);
        // The stored number has to be read to keep the following fields in step, but its value is
        // dropped: a record with 7 in second place still yields channel 2.
        if (archive.isReading()) {
            channel.channel = static_cast<uint8_t>(i + 1);
        }
        archive.field(channel.timeGuard);
        archive.field(channel.polarity);
        archive.field(channel.eventMode);
        archive.field(channel.internalBias);
        archive.field(channel.externalBias);
        archive.text(channel.description);
        CCF::boundedList<MAX_NOTIFICATIONS>(archive, channel.notifications);
    }
}

const REC::ItemFormatT EventInOutConfigC::RECORD_FORMAT{{EVENT_IN_OUT_CONFIG_RECORD_VERSION, ONE_CHANNEL_VERSION}, MIN_ROOM, MIN_ROOM};

unsigned long EventInOutConfigC::IsPortUsed(unsigned char port)
{
    for (const EventChannelCfgT& channel : m_aChannels) {
        if (REC::notifies(channel.notifications, port)) {
            return PORT_USER;
        }
    }
    return 0;
}

long EventInOutConfigC::checkDataConsistency(USR::CorvoUserConfigSetC* set)
{
    unsigned long used = 0;
    for (const EventChannelCfgT& channel : m_aChannels) {
        used |= REC::portsUsedBy(set, channel.notifications);
    }
    // Users outside the exclusive mask may share a port with event notifications; a single
    // exclusive user on a notified port of either channel refuses the item.
    return (used & NOTIFICATION_EXCLUSIVE_USERS) != 0 ? CPI::RC_NOTOK : CPI::RC_OK;
}

long EventInOutConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    // The system controller can be non-null only when there is a set, so the later tests of it
    // also cover the use of the set pointer.
    QSC::CorvoSystemControllerC* system = set != nullptr ? set->getCorvoSystemController() : nullptr;
    if (system != nullptr) {
        QSC::EVT::EventControllerC* events = system->getEventController();
        for (const EventChannelCfgT& channel : m_aChannels) {
            // Called for channels that are off as well, so that a position calculation enabled by
            // an earlier activation is switched off again.
            events->enablePositionCalc(channel.channel, channel.eventMode >= 1 && channel.eventMode <= 3);
            events->setExtEventDescription(channel.channel, descriptionOf(channel));
        }
    }
    if (system != nullptr && set->getDatManager() != nullptr) {
        // Refused only for a slot that does not exist; the survey log's always does.
        (void)set->getDatManager()->getMultiMDBControl()->setEventLogInfo(SURVEY_LOG_SLOT, m_aChannels[0].eventMode,
                                                                         m_aChannels[1].eventMode);
    }
    CDV::MEC::MeasEngControllerC* engine = getMeasEngController();
    if (engine == nullptr) {
        return CPI::RC_OK;
    }
    long rc = CPI::RC_OK;
    for (const EventChannelCfgT& channel : m_aChannels) {
        rc = engine->setEventInputCtrl(channel.channel, inputControl(channel));
    }
    return rc;
}

CDV::MEC::MeQX2EventInputControlT EventInOutConfigC::inputControl(const EventChannelCfgT& channel)
{
    // A notification counts only if it is active and has a non-zero mode. One such entry enables
    // the input even with event mode 0.
    const bool notified = std::any_of(channel.notifications.begin(), channel.notifications.end(),
                                      [](const NotifyConfigItemC& n) { return n.isActive() && n.getMode() != 0; });
    CDV::MEC::MeQX2EventInputControlT control;
    control.enable = channel.eventMode != 0 || notified ? 1 : 0;
    // With an external bias of 40 and an internal bias of -15 the engine gets 25, or 40 when the
    // factory bias is chosen.
    control.value1 = channel.externalBias + (channel.factoryBias ? 0 : channel.internalBias);
    control.value2 = channel.timeGuard;
    control.option = channel.polarity;
    return control;
}

} // namespace QCF
