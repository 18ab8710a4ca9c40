/*
 * Tracks how far a static point measurement has come against one chosen criterion and ends it once
 * that is met and automatic stopping is on. Accepted positions are counted as they arrive from the
 * controller, while the time, observation and satellite criteria are read from the survey log
 * after a static observation was stored. Both paths write progress and remaining time under m_lock
 * and release it before tryAutoStop(), which takes it again. Starting resets the results; choosing
 * a criterion does not.
 */
#include "Qsc/Qsc_Svy/QSC_SVY_NormalOccupation.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Qsc/Qsc_Sta/QSC_STA_CorvoStatusController.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace QSC::SVY {

using BSS::TSK::GuardC;
using CPI::RC_OK;

namespace {
// A little below 1, so that a quotient rounded down in float, such as 0.9999995, still counts as
// complete.
constexpr float COMPLETE = 0.999999f;
// The counter stops here: one more step would wrap the 16-bit value to 0 and lose the progress.
constexpr unsigned short MAX_ACCEPTED = 65535;
constexpr unsigned short CQ_HEIGHT = 1;
constexpr unsigned short CQ_POSITION = 2;
} // namespace

// A quality limit of 0 or less switches that check off, see acceptable(). With a count of 0 the
// first stored position completes the occupation.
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

// An abort skips the raw-data check, so a time-out ends the measurement even without a stored
// observation. A refusal leaves the engine measuring and the occupation running.
long NormalOccupationC::onStop(bool abort)
{
    if (!abort && getController() != nullptr && getController()->rawDataRefusesStop()) {
        return RC_OCC_STOP_REFUSED;
    }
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
                // With a rate of 1000, 5 positions required and 2 accepted, 3000 remain; -1 means
                // unknown.
                m_remaining = status != nullptr ? static_cast<long>(status->getPositionRate() * (n - m_accepted)) : -1;
            }
        }
        complete = m_progress >= COMPLETE;
    }
    if (complete) {
        tryAutoStop();
    }
}

// A remaining time rounded up to a whole multiple of the survey log's
// static logging rate, when that rate can be read and is not 0.
long NormalOccupationC::roundToLoggingRate(long remaining) const
{
    unsigned long rate = 0;
    SurveyControllerC* controller = getController();
    // 0 (done) and -1 (unknown) keep their meaning by passing through unrounded.
    if (remaining <= 0 || controller == nullptr || controller->getSurveyLogRate(rate) != RC_OK || rate == 0) {
        return remaining;
    }
    const unsigned long r = static_cast<unsigned long>(remaining);
    // At a rate of 1000, 2500 becomes 3499 / 1000 * 1000 = 3000, and 3000 stays 3000.
    return static_cast<long>((r + rate - 1) / rate * rate);
}

// The mode is copied first so that the statistics are read without m_lock. A failed read, or a log
// not in static mode, returns early and keeps the last progress.
void NormalOccupationC::updateFromLog()
{
    SurveyControllerC* controller = getController();
    if (controller == nullptr) {
        return;
    }
    uint8_t mode = IND_NONE;
    {
        GuardC guard(m_lock);
        mode = m_mode;
    }
    bool staticMode = false;
    if (mode == IND_TIME) {
        SDI::GPSTimeC span;
        if (controller->getTimeIndicator(span, staticMode) != RC_OK || !staticMode) {
            return;
        }
        const double elapsed = static_cast<double>(span.getWeek()) * SDI::GPSTimeC::MSECS_PER_WEEK + span.getMilliseconds();
        GuardC guard(m_lock);
        const unsigned long t = m_requiredTime;
        if (t == 0) {
            m_progress = 1.0f;
            m_remaining = 0;
        } else {
            m_progress = static_cast<float>(elapsed / t);
            m_remaining = span.getWeek() == 0 && span.getMilliseconds() < t
                              ? roundToLoggingRate(static_cast<long>(t - span.getMilliseconds()))
                              : 0;
        }
    } else if (mode == IND_REC_OBS) {
        unsigned long count = 0;
        if (controller->getNumIntervalObs(count, staticMode) != RC_OK || !staticMode) {
            return;
        }
        unsigned long rate = 0;
        const bool rateKnown = controller->getSurveyLogRate(rate) == RC_OK;
        GuardC guard(m_lock);
        const unsigned long n = m_requiredRecObs;
        if (n == 0) {
            m_progress = 1.0f;
            m_remaining = 0;
        } else {
            m_progress = static_cast<float>(static_cast<double>(count) / n);
            m_remaining = count < n ? (rateKnown ? static_cast<long>(rate * (n - count)) : -1) : 0;
        }
    } else if (mode == IND_NUM_SATS) {
        {
            // Cleared before the read, so a failure below reports an unknown remaining time
            // instead of an old one.
            GuardC guard(m_lock);
            m_remaining = -1;
        }
        SDI::GPSTimeC spans[12];
        if (controller->getSatTimeIndicator(spans, staticMode) != RC_OK || !staticMode) {
            return;
        }
        GuardC guard(m_lock);
        long remaining = -1;
        for (unsigned i = 0; i < SAT_COUNTS; ++i) {
            const SDI::GPSTimeC& span = spans[3 + i]; // 4 to 8 satellites
            const double ms = static_cast<double>(span.getWeek()) * SDI::GPSTimeC::MSECS_PER_WEEK + span.getMilliseconds();
            // No time with this satellite count yet: skipped, or a requirement of 0 would complete
            // the occupation at once.
            if (ms == 0.0) {
                continue;
            }
            const unsigned long t = m_requiredSatTimes[i];
            const double x = t == 0 ? 1.0 : ms / t;
            // Best progress and shortest remaining time are picked separately over the counts:
            // 600000 of 1200000 gives 0.5 and 675000 of 900000 gives 0.75, so progress is 0.75 and
            // 225000 remain. Including the old value keeps progress from falling back.
            m_progress = std::max(m_progress, static_cast<float>(x));
            const long left = x >= 1.0 ? 0 : static_cast<long>(std::lround((1.0 - x) * t));
            remaining = remaining < 0 ? left : std::min(remaining, left);
        }
        m_remaining = remaining >= 0 ? roundToLoggingRate(remaining) : remaining;
    }
}

void NormalOccupationC::onObsStored(bool stored)
{
    if (!stored) {
        return;
    }
    // Changes nothing in position mode; the test below then uses the progress left by
    // onNewPeriodicPosition().
    updateFromLog();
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
