#include "Qsc/Qsc_Svy/QSC_SVY_NormalOccupation.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Qsc/Qsc_Sta/QSC_STA_CorvoStatusController.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"

#include <algorithm>
#include <iterator>

namespace QSC::SVY {

using BSS::TSK::GuardC;
using CPI::RC_OK;

namespace {
constexpr float COMPLETE = 0.999999f;
constexpr unsigned short MAX_ACCEPTED = 65535;
constexpr unsigned short CQ_HEIGHT = 1;
constexpr unsigned short CQ_POSITION = 2;
} // namespace

long NormalOccupationC::setIndicatorPos(unsigned short count, double maxPosQuality, double maxHeightQuality)
{
    GuardC guard(m_lock);
    m_mode = IND_POSITIONS;
    m_requiredPositions = count;
    m_maxPosQuality = maxPosQuality;
    m_maxHeightQuality = maxHeightQuality;
    return RC_OK;
}

long NormalOccupationC::setIndicatorTime(unsigned long ms)
{
    GuardC guard(m_lock);
    m_mode = IND_TIME;
    m_requiredTime = ms;
    return RC_OK;
}

long NormalOccupationC::setIndicatorRecObs(unsigned long count)
{
    GuardC guard(m_lock);
    m_mode = IND_REC_OBS;
    m_requiredRecObs = count;
    return RC_OK;
}

long NormalOccupationC::setIndicatorNumSats(const unsigned long (&times)[SAT_COUNTS])
{
    GuardC guard(m_lock);
    m_mode = IND_NUM_SATS;
    std::copy(std::begin(times), std::end(times), m_requiredSatTimes);
    return RC_OK;
}

void NormalOccupationC::clearIndicator()
{
    GuardC guard(m_lock);
    m_mode = IND_NONE;
}

long NormalOccupationC::getIndicatorStatus(float* progress, long* remaining)
{
    GuardC guard(m_lock);
    if (progress != nullptr) {
        *progress = m_progress;
    }
    if (remaining != nullptr) {
        *remaining = m_remaining;
    }
    return RC_OK;
}

long NormalOccupationC::onStart()
{
    {
        GuardC guard(m_lock);
        m_progress = 0.0f;
        m_remaining = -1;
        m_accepted = 0;
    }
    SYS_PANIC_UNLESS_OK(POS_ROV_StartStaticMeasurement());
    return RC_OK;
}

long NormalOccupationC::onStop(bool)
{
    // Raw-data logging is not part of this firmware: no logged slot can
    // refuse the stop.
    SYS_PANIC_UNLESS_OK(POS_ROV_StopStaticMeasurement());
    return RC_OK;
}

bool NormalOccupationC::acceptable(const POS::PositionC& position) const
{
    float cq = 0.0f;
    const bool plane = m_maxPosQuality <= 0.0 || (position.calculateCQ(CQ_POSITION, cq) && cq <= m_maxPosQuality);
    const bool height = m_maxHeightQuality <= 0.0 || (position.calculateCQ(CQ_HEIGHT, cq) && cq <= m_maxHeightQuality);
    return plane && height;
}

void NormalOccupationC::onNewPeriodicPosition(const POS::PositionC& position, const POS::GPSMeasDataC& meas)
{
    if (!storeOnUserRate(position, meas)) {
        return;
    }
    bool complete = false;
    {
        GuardC guard(m_lock);
        if (m_mode != IND_POSITIONS) {
            return;
        }
        if (acceptable(position) && m_accepted < MAX_ACCEPTED) {
            ++m_accepted;
        }
        const unsigned short n = m_requiredPositions;
        if (n == 0) {
            m_progress = 1.0f;
            m_remaining = 0;
        } else {
            m_progress = static_cast<float>(m_accepted) / static_cast<float>(n);
            if (m_accepted >= n) {
                m_remaining = 0;
            } else {
                STA::CorvoStatusControllerC* status = getController()->getStatusController();
                m_remaining = status != nullptr ? static_cast<long>(status->getPositionRate() * (n - m_accepted)) : -1;
            }
        }
        complete = m_progress >= COMPLETE;
    }
    if (complete) {
        tryAutoStop();
    }
}

void NormalOccupationC::onObsStored(bool stored)
{
    if (!stored) {
        return;
    }
    // The time, observation and satellite-time indicators count from the
    // raw-data log; without it only a complete position count stops here.
    float progress = 0.0f;
    {
        GuardC guard(m_lock);
        progress = m_progress;
    }
    if (progress >= COMPLETE) {
        tryAutoStop();
    }
}

} // namespace QSC::SVY
