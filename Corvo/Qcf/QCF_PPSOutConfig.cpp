#include "Qcf/QCF_PPSOutConfig.h"

#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_CorvoConfigImpl.h"
#include "Qcf/QCF_ItemRecord.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"

#include <algorithm>

namespace QCF {

template class CorvoConfigC<USR::CorvoUserConfigSetC, PPSOutConfigC>;

namespace {

constexpr unsigned char RECORD_VERSION = 1;
constexpr unsigned short ITEM_RECORD =
    2 + 1 + 4 + 4 + 1 + 1 + PPSOutConfigC::MAX_NOTIFICATIONS * NotifyConfigItemC::RECORD_SIZE;
static_assert(ITEM_RECORD <= PPSOutConfigC::MIN_ROOM);

constexpr unsigned char FLAG_PPS_ON = 0x01;
constexpr unsigned char FLAG_DELAY_ON = 0x02;
// Pulse modes of the engine's time mark.
constexpr uint8_t MARK_WITHOUT_DELAY = 1;
constexpr uint8_t MARK_WITH_DELAY = 2;
constexpr uint8_t MARK_OFF = 255;
constexpr uint8_t POLARITY_OFF = 255;

} // namespace

PPSOutConfigC::PPSOutConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oPPSOutConfig);
}

void PPSOutConfigC::setDefault()
{
    const PPSOutConfigC defaults;
    m_bPPSOn = defaults.m_bPPSOn;
    m_ulPeriod = defaults.m_ulPeriod;
    m_bDelayOn = defaults.m_bDelayOn;
    m_lDelay = defaults.m_lDelay;
    m_ucPolarity = defaults.m_ucPolarity;
    m_vecNotifications.clear();
}

long PPSOutConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    const auto count = static_cast<unsigned char>(std::min<size_t>(m_vecNotifications.size(), MAX_NOTIFICATIONS));
    unsigned char* cursor = buffer;
    REC::outHeader(cursor, RECORD_VERSION);
    BSS::BIO::outUint8_t(cursor, (m_bPPSOn ? FLAG_PPS_ON : 0) | (m_bDelayOn ? FLAG_DELAY_ON : 0));
    BSS::BIO::outUint32_t(cursor, m_ulPeriod);
    BSS::BIO::outInt32_t(cursor, m_lDelay);
    BSS::BIO::outUint8_t(cursor, m_ucPolarity);
    BSS::BIO::outUint8_t(cursor, count);
    for (unsigned i = 0; i < count; ++i) {
        REC::outNotification(cursor, m_vecNotifications[i]);
    }
    length = static_cast<unsigned short>(cursor - buffer);
    return CPI::RC_OK;
}

long PPSOutConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    if (buffer[0] != 0 || buffer[1] != RECORD_VERSION) {
        return CPI::RC_NOTOK;
    }
    const unsigned char* cursor = buffer + 2;
    const unsigned char flags = *cursor++;
    m_bPPSOn = (flags & FLAG_PPS_ON) != 0;
    m_bDelayOn = (flags & FLAG_DELAY_ON) != 0;
    m_ulPeriod = BSS::BIO::inUint32_t(cursor);
    m_lDelay = BSS::BIO::inInt32_t(cursor);
    m_ucPolarity = *cursor++;
    const unsigned char count = std::min<unsigned char>(*cursor++, MAX_NOTIFICATIONS);
    for (unsigned i = 0; i < count; ++i) {
        m_vecNotifications.push_back(REC::inNotification(cursor));
    }
    return CPI::RC_OK;
}

unsigned long PPSOutConfigC::IsPortUsed(unsigned char port)
{
    return REC::notifies(m_vecNotifications, port) ? PORT_USER : 0;
}

long PPSOutConfigC::checkDataConsistency(USR::CorvoUserConfigSetC* set)
{
    const unsigned long used = REC::portsUsedBy(set, m_vecNotifications);
    return (used & NOTIFICATION_EXCLUSIVE_USERS) != 0 ? CPI::RC_NOTOK : CPI::RC_OK;
}

long PPSOutConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    if (set == nullptr || set->getCorvoSystemController() == nullptr) {
        return CPI::RC_OK;
    }
    CDV::MEC::MeasEngControllerC* engine = getMeasEngController();
    if (engine == nullptr) {
        return CPI::RC_NA;
    }
    return engine->setTimeMarkCtrl(timeMark());
}

CDV::MEC::MeQX2TimeMarkControlT PPSOutConfigC::timeMark() const
{
    CDV::MEC::MeQX2TimeMarkControlT mark;
    mark.value1 = CDV::MEC::KEEP_LONG;
    mark.value2 = CDV::MEC::KEEP_LONG;
    mark.byte3 = 1;
    if (!m_bPPSOn) {
        mark.interval = 0;
        mark.byte1 = POLARITY_OFF;
        mark.mode = MARK_OFF;
        return mark;
    }
    mark.interval = static_cast<int32_t>(m_ulPeriod);
    mark.byte1 = m_ucPolarity;
    mark.mode = MARK_WITHOUT_DELAY;
    if (m_bDelayOn) {
        mark.value1 = m_lDelay;
        mark.mode = MARK_WITH_DELAY;
    }
    return mark;
}

} // namespace QCF
