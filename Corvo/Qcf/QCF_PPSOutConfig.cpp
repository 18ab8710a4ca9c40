/*
 * Translates the pulse output settings into a time mark for the measurement engine and keeps the
 * ports told of the pulses. Activation builds the mark with timeMark() and returns the engine's
 * own result. The notifications play no part in that: they count for the record, the port query
 * and the consistency check.
 */
#include "Qcf/QCF_PPSOutConfig.h"

#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_CorvoConfigImpl.h"
#include "Qcf/QCF_ItemRecord.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"


namespace QCF {

template class CorvoConfigC<USR::CorvoUserConfigSetC, PPSOutConfigC>;

namespace {

constexpr unsigned char PPS_OUT_CONFIG_RECORD_VERSION = 1;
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

void PPSOutConfigC::fields(CCF::RecordArchiveC& archive)
{
    // Both switches go through one call ahead of the numbers, so they are not stored in the order
    // of the members.
    archive.flagBits({&m_bPPSOn, &m_bDelayOn});
    archive.field(m_ulPeriod);
    archive.field(m_lDelay);
    archive.field(m_ucPolarity);
    CCF::boundedList<MAX_NOTIFICATIONS>(archive, m_vecNotifications);
}

const REC::ItemFormatT PPSOutConfigC::RECORD_FORMAT{{PPS_OUT_CONFIG_RECORD_VERSION}, MIN_ROOM, MIN_ROOM};

unsigned long PPSOutConfigC::IsPortUsed(unsigned char port)
{
    return REC::notifies(m_vecNotifications, port) ? PORT_USER : 0;
}

long PPSOutConfigC::checkDataConsistency(USR::CorvoUserConfigSetC* set)
{
    const unsigned long used = REC::portsUsedBy(set, m_vecNotifications);
    // The item's own bit 0x10000000 lies outside the mask, so its notifications do not conflict
    // with themselves. NMEA output (0x8) may share the port too, but a tilt sensor (0x4) may not.
    return (used & NOTIFICATION_EXCLUSIVE_USERS) != 0 ? CPI::RC_NOTOK : CPI::RC_OK;
}

long PPSOutConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    // A set without a system controller has no receiver to configure, which counts as success.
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
    // When switched off, the stored period, polarity and delay are ignored, though the item keeps
    // them.
    if (!m_bPPSOn) {
        mark.interval = 0;
        mark.byte1 = POLARITY_OFF;
        mark.mode = MARK_OFF;
        return mark;
    }
    mark.interval = static_cast<int32_t>(m_ulPeriod);
    mark.byte1 = m_ucPolarity;
    mark.mode = MARK_WITHOUT_DELAY;
    // With period 100 and delay 250, the mark gets interval 100, value1 250 and mode 2. With the
    // delay off, value1 stays KEEP_LONG and the mode is 1.
    if (m_bDelayOn) {
        mark.value1 = m_lDelay;
        mark.mode = MARK_WITH_DELAY;
    }
    return mark;
}

} // namespace QCF
