#include "Qcf/QCF_OccupationConfig.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_CorvoConfigImpl.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_ItemRecord.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"
#include "Qsc/Qsc_Svy/QSC_SVY_NormalOccupation.h"

#include <algorithm>
#include <iterator>

namespace QCF {

template class CorvoConfigC<USR::CorvoUserConfigSetC, OccupationConfigC>;

namespace {

constexpr unsigned char RECORD_VERSION = 2;
constexpr unsigned char VERSION_WITHOUT_BEEPS = 1;
static_assert(OccupationConfigC::RECORD_SIZE <= OccupationConfigC::MIN_ROOM);
static_assert(OccupationConfigC::SAT_TIMES == QSC::SVY::NormalOccupationC::SAT_COUNTS);

} // namespace

OccupationConfigC::OccupationConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oOccupationConfig);
}

void OccupationConfigC::setDefault()
{
    const OccupationConfigC defaults;
    static_cast<OccupationConfigC&>(*this) = defaults;
}

long OccupationConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    unsigned char* cursor = buffer;
    REC::outHeader(cursor, RECORD_VERSION);
    BSS::BIO::outUint8_t(cursor, m_ucPointOccupation);
    BSS::BIO::outUint8_t(cursor, m_ucAutoOccupy);
    REC::outFlag(cursor, m_bAutoStop);
    BSS::BIO::outUint8_t(cursor, m_ucRealtimeStop);
    BSS::BIO::outUint8_t(cursor, m_ucPostProcessingStop);
    BSS::BIO::outUint16_t(cursor, m_usNumberOfPositions);
    BSS::BIO::outDouble(cursor, m_dPositionQuality);
    BSS::BIO::outDouble(cursor, m_dHeightQuality);
    BSS::BIO::outUint32_t(cursor, m_ulStopTime);
    BSS::BIO::outUint32_t(cursor, m_ulNumberOfObservations);
    for (uint32_t time : m_aulSatellitesTime) {
        BSS::BIO::outUint32_t(cursor, time);
    }
    REC::outFlag(cursor, m_bAutoStore);
    BSS::BIO::outUint8_t(cursor, m_ucEndSurvey);
    BSS::BIO::outUint8_t(cursor, m_ucBeepFlags);
    length = static_cast<unsigned short>(cursor - buffer);
    return CPI::RC_OK;
}

long OccupationConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    if (buffer[0] != 0 || (buffer[1] != RECORD_VERSION && buffer[1] != VERSION_WITHOUT_BEEPS)) {
        return CPI::RC_NOTOK;
    }
    const unsigned char* cursor = buffer + 2;
    m_ucPointOccupation = *cursor++;
    m_ucAutoOccupy = *cursor++;
    m_bAutoStop = REC::inFlag(cursor);
    m_ucRealtimeStop = *cursor++;
    m_ucPostProcessingStop = *cursor++;
    m_usNumberOfPositions = BSS::BIO::inUint16_t(cursor);
    m_dPositionQuality = BSS::BIO::inDouble(cursor);
    m_dHeightQuality = BSS::BIO::inDouble(cursor);
    m_ulStopTime = BSS::BIO::inUint32_t(cursor);
    m_ulNumberOfObservations = BSS::BIO::inUint32_t(cursor);
    for (uint32_t& time : m_aulSatellitesTime) {
        time = BSS::BIO::inUint32_t(cursor);
    }
    m_bAutoStore = REC::inFlag(cursor);
    m_ucEndSurvey = *cursor++;
    m_ucBeepFlags = buffer[1] == VERSION_WITHOUT_BEEPS ? 3 : *cursor;
    return CPI::RC_OK;
}

long OccupationConfigC::activateInSystem(USR::CorvoUserConfigSetC*)
{
    return CPI::RC_OK;
}

long OccupationConfigC::initNormalOccupation(QSC::SVY::NormalOccupationC& occupation)
{
    if (m_ucPointOccupation != NORMAL_OCCUPATION) {
        return CPI::RC_NOTOK;
    }
    CorvoConfiguratorC* configurator = getCorvoConfigurator();
    const bool realtime = configurator != nullptr && configurator->isRtmeInConfigured();
    const uint8_t criterion = realtime ? m_ucRealtimeStop : m_ucPostProcessingStop;
    long rc = CPI::RC_OK;
    if (criterion > SAT_TIME_INDICATOR) {
        SYS_panicRel("undefined occupation mode", SYS_PANIC_TYPE, criterion, 0, "QCF_OccupationConfig", __LINE__);
    } else if (realtime && criterion == ACCURACY_INDICATOR) {
        rc = occupation.setIndicatorPos(m_usNumberOfPositions, m_dPositionQuality, m_dHeightQuality);
    } else if (realtime && criterion == NUM_POS_INDICATOR) {
        rc = occupation.setIndicatorPos(m_usNumberOfPositions, -1.0, -1.0);
    } else if (!realtime && criterion == TIME_INDICATOR) {
        rc = occupation.setIndicatorTime(m_ulStopTime);
    } else if (!realtime && criterion == STO_OBS_INDICATOR) {
        rc = occupation.setIndicatorRecObs(m_ulNumberOfObservations);
    } else if (!realtime && criterion == SAT_TIME_INDICATOR) {
        unsigned long times[SAT_TIMES];
        std::copy(std::begin(m_aulSatellitesTime), std::end(m_aulSatellitesTime), times);
        rc = occupation.setIndicatorNumSats(times);
    } else {
        occupation.clearIndicator();
    }
    if (rc != CPI::RC_OK) {
        return rc;
    }
    occupation.setAutoStop(m_bAutoStop);
    return CPI::RC_OK;
}

} // namespace QCF
