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

template class CorvoConfigC<USR::CorvoUserConfigSetC, EventInOutConfigC>;

namespace {

constexpr unsigned char RECORD_VERSION = 3;
constexpr unsigned char ONE_CHANNEL_VERSION = 1;
constexpr unsigned short DESCRIPTION_BYTES = EventChannelCfgT::DESCRIPTION_SIZE * 2;
constexpr unsigned short CHANNEL_RECORD = 1 + 1 + 4 + 1 + 1 + 4 + 4 + DESCRIPTION_BYTES + 1 +
                                          EventInOutConfigC::MAX_NOTIFICATIONS * NotifyConfigItemC::RECORD_SIZE;
static_assert(2 + 2 * CHANNEL_RECORD <= EventInOutConfigC::MIN_ROOM);
// The raw-data log of the survey, whose event channels the modes describe.
constexpr unsigned char SURVEY_LOG_SLOT = 10;

void outChannel(unsigned char*& cursor, const EventChannelCfgT& channel, unsigned char number)
{
    REC::outFlag(cursor, channel.factoryBias);
    BSS::BIO::outUint8_t(cursor, number);
    BSS::BIO::outUint32_t(cursor, channel.timeGuard);
    BSS::BIO::outUint8_t(cursor, channel.polarity);
    BSS::BIO::outUint8_t(cursor, channel.eventMode);
    BSS::BIO::outInt32_t(cursor, channel.internalBias);
    BSS::BIO::outInt32_t(cursor, channel.externalBias);
    for (char16_t unit : channel.description) {
        BSS::BIO::outUint16_t(cursor, unit);
    }
    const auto count =
        static_cast<unsigned char>(std::min<size_t>(channel.notifications.size(), EventInOutConfigC::MAX_NOTIFICATIONS));
    BSS::BIO::outUint8_t(cursor, count);
    for (unsigned i = 0; i < count; ++i) {
        REC::outNotification(cursor, channel.notifications[i]);
    }
}

void inChannel(const unsigned char*& cursor, EventChannelCfgT& channel, unsigned char number)
{
    channel.factoryBias = (*cursor++ & 0x01) != 0;
    ++cursor; // the stored channel number: the position decides
    channel.channel = number;
    channel.timeGuard = BSS::BIO::inUint32_t(cursor);
    channel.polarity = *cursor++;
    channel.eventMode = *cursor++;
    channel.internalBias = BSS::BIO::inInt32_t(cursor);
    channel.externalBias = BSS::BIO::inInt32_t(cursor);
    for (char16_t& unit : channel.description) {
        unit = BSS::BIO::inUint16_t(cursor);
    }
    const unsigned char count = std::min<unsigned char>(*cursor++, EventInOutConfigC::MAX_NOTIFICATIONS);
    for (unsigned i = 0; i < count; ++i) {
        channel.notifications.push_back(REC::inNotification(cursor));
    }
}

QSC::EVT::ExtEventDescriptionT descriptionOf(const EventChannelCfgT& channel)
{
    QSC::EVT::ExtEventDescriptionT description;
    std::copy_n(channel.description, EventChannelCfgT::DESCRIPTION_SIZE - 1, description.name);
    description.name[QSC::EVT::ExtEventDescriptionT::NAME_SIZE - 1] = u'\0';
    description.internalBias = channel.factoryBias ? 0 : channel.internalBias;
    description.externalBias = channel.externalBias;
    description.polarity = channel.polarity == 1 ? 1 : 0;
    return description;
}

} // namespace

EventInOutConfigC::EventInOutConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oEventInOutConfig);
    m_aChannels[1].channel = 2;
}

void EventInOutConfigC::setDefault()
{
    m_aChannels = EventInOutConfigC().m_aChannels;
}

long EventInOutConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    unsigned char* cursor = buffer;
    REC::outHeader(cursor, RECORD_VERSION);
    for (unsigned i = 0; i < m_aChannels.size(); ++i) {
        outChannel(cursor, m_aChannels[i], static_cast<unsigned char>(i + 1));
    }
    length = static_cast<unsigned short>(cursor - buffer);
    return CPI::RC_OK;
}

long EventInOutConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    if (buffer[0] != 0 || (buffer[1] != RECORD_VERSION && buffer[1] != ONE_CHANNEL_VERSION)) {
        return CPI::RC_NOTOK;
    }
    const unsigned channels = buffer[1] == ONE_CHANNEL_VERSION ? 1 : 2;
    const unsigned char* cursor = buffer + 2;
    for (unsigned i = 0; i < channels; ++i) {
        inChannel(cursor, m_aChannels[i], static_cast<unsigned char>(i + 1));
    }
    return CPI::RC_OK;
}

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
    return (used & NOTIFICATION_EXCLUSIVE_USERS) != 0 ? CPI::RC_NOTOK : CPI::RC_OK;
}

long EventInOutConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    QSC::CorvoSystemControllerC* system = set != nullptr ? set->getCorvoSystemController() : nullptr;
    if (system != nullptr) {
        QSC::EVT::EventControllerC* events = system->getEventController();
        for (const EventChannelCfgT& channel : m_aChannels) {
            events->enablePositionCalc(channel.channel, channel.eventMode >= 1 && channel.eventMode <= 3);
            events->setExtEventDescription(channel.channel, descriptionOf(channel));
        }
    }
    if (system != nullptr && set->getDatManager() != nullptr) {
        set->getDatManager()->getMultiMDBControl()->setEventLogInfo(SURVEY_LOG_SLOT, m_aChannels[0].eventMode,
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
    const bool notified = std::any_of(channel.notifications.begin(), channel.notifications.end(),
                                      [](const NotifyConfigItemC& n) { return n.isActive() && n.getMode() != 0; });
    CDV::MEC::MeQX2EventInputControlT control;
    control.enable = channel.eventMode != 0 || notified ? 1 : 0;
    control.value1 = channel.externalBias + (channel.factoryBias ? 0 : channel.internalBias);
    control.value2 = channel.timeGuard;
    control.option = channel.polarity;
    return control;
}

} // namespace QCF
