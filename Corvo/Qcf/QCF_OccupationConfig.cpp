/*
 * Stores the rules for occupying points and turns them into the stop indicator of a normal
 * occupation. Activation leaves the receiver alone; the settings take effect when
 * initNormalOccupation() is called with an occupation. That call picks the real-time or the
 * post-processing criterion by whether real-time input is configured, then sets the matching
 * indicator and the auto stop. Records of two versions can be read.
 */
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

constexpr unsigned char OCCUPATION_CONFIG_RECORD_VERSION = 2;
constexpr unsigned char VERSION_WITHOUT_BEEPS = 1;
static_assert(OccupationConfigC::RECORD_SIZE <= OccupationConfigC::MIN_ROOM);
// initNormalOccupation() passes an array of SAT_TIMES values, so its length must match what the
// occupation works with.
static_assert(OccupationConfigC::SAT_TIMES == QSC::SVY::NormalOccupationC::SAT_COUNTS);

} // namespace

OccupationConfigC::OccupationConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oOccupationConfig);
}

void OccupationConfigC::setDefault()
{
    // A fresh object supplies the values, so the member initialisers in the header stay the one
    // place where defaults are kept.
    const OccupationConfigC defaults;
    static_cast<OccupationConfigC&>(*this) = defaults;
}

void OccupationConfigC::fields(CCF::RecordArchiveC& archive)
{
    archive.field(m_ucPointOccupation);
    archive.field(m_ucAutoOccupy);
    archive.field(m_bAutoStop);
    archive.field(m_ucRealtimeStop);
    archive.field(m_ucPostProcessingStop);
    archive.field(m_usNumberOfPositions);
    archive.field(m_dPositionQuality);
    archive.field(m_dHeightQuality);
    archive.field(m_ulStopTime);
    archive.field(m_ulNumberOfObservations);
    for (uint32_t& time : m_aulSatellitesTime) {
        archive.field(time);
    }
    archive.field(m_bAutoStore);
    archive.field(m_ucEndSurvey);
    // A version 1 record ends before the beep flags. Reading one sets them to 3, both beeps on,
    // instead of keeping what the item held before. Writing uses version 2 and so includes them.
    if (archive.version() != VERSION_WITHOUT_BEEPS) {
        archive.field(m_ucBeepFlags);
    } else if (archive.isReading()) {
        m_ucBeepFlags = 3;
    }
}

const REC::ItemFormatT OccupationConfigC::RECORD_FORMAT{{OCCUPATION_CONFIG_RECORD_VERSION, VERSION_WITHOUT_BEEPS}, MIN_ROOM, MIN_ROOM};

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
    // Without a configurator the work counts as post-processed.
    const bool realtime = configurator != nullptr && configurator->isRtmeInConfigured();
    const uint8_t criterion = realtime ? m_ucRealtimeStop : m_ucPostProcessingStop;
    long rc = CPI::RC_OK;
    if (criterion > SAT_TIME_INDICATOR) {
        SYS_panicRel("undefined occupation mode", SYS_PANIC_TYPE, criterion, 0, "QCF_OccupationConfig", __LINE__);
    } else if (realtime && criterion == ACCURACY_INDICATOR) {
        rc = occupation.setIndicatorPos(m_usNumberOfPositions, m_dPositionQuality, m_dHeightQuality);
    } else if (realtime && criterion == NUM_POS_INDICATOR) {
        // Takes the same call as the accuracy criterion, but with -1.0 in place of both quality
        // limits.
        rc = occupation.setIndicatorPos(m_usNumberOfPositions, -1.0, -1.0);
    } else if (!realtime && criterion == TIME_INDICATOR) {
        rc = occupation.setIndicatorTime(m_ulStopTime);
    } else if (!realtime && criterion == STO_OBS_INDICATOR) {
        rc = occupation.setIndicatorRecObs(m_ulNumberOfObservations);
    } else if (!realtime && criterion == SAT_TIME_INDICATOR) {
        // The item holds uint32_t, and unsigned long may be wider, so the values are copied one by
        // one rather than the array being passed as it is.
        unsigned long times[SAT_TIMES];
        std::copy(std::begin(m_aulSatellitesTime), std::end(m_aulSatellitesTime), times);
        rc = occupation.setIndicatorNumSats(times);
    } else {
        // Also taken when a criterion belongs to the other kind of work: TIME_INDICATOR (3) during
        // real-time work clears the indicator, as does NO_INDICATOR.
        occupation.clearIndicator();
    }
    // If the occupation refuses the indicator, its auto stop is left unchanged.
    if (rc != CPI::RC_OK) {
        return rc;
    }
    occupation.setAutoStop(m_bAutoStop);
    return CPI::RC_OK;
}

} // namespace QCF
