/*
 * Finishes a point occupation from one tagged time. The base start fills in the current time if
 * none was set; the instant variant then registers an interpolation request for that time, and the
 * next-epoch variant waits for the first later periodic epoch. Either way a stored position or a
 * failed calculation ends in tryAutoStop().
 */
#include "Qsc/Qsc_Svy/QSC_SVY_TTPOccupation.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_PosRequests.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"

namespace QSC::SVY {

using BSS::TSK::GuardC;
using CPI::RC_OK;

TTPOccupationC::TTPOccupationC()
{
    setAutoStop(true);
}

void TTPOccupationC::setTTPTime(const BSS::TIM::GpsC& time)
{
    GuardC guard(m_lock);
    m_time = time;
    m_timeSet = true;
}

void TTPOccupationC::clearTTPTime()
{
    GuardC guard(m_lock);
    m_timeSet = false;
}

bool TTPOccupationC::getTTPTime(BSS::TIM::GpsC& time)
{
    GuardC guard(m_lock);
    time = m_time;
    return m_timeSet;
}

long TTPOccupationC::onStart()
{
    GuardC guard(m_lock);
    // A time that is already set is kept, including one filled in by an earlier start, until
    // clearTTPTime() drops it.
    if (!m_timeSet) {
        m_time = BSS::TIM::GpsC::getCurrentTime();
        m_timeSet = true;
    }
    return RC_OK;
}

long InstantOccupationC::onStart()
{
    m_done = false;
    TTPOccupationC::onStart();
    BSS::TIM::GpsC time;
    if (!getTTPTime(time)) {
        SYS_PANIC("m_bTTPTimeAv", 0, 0);
    }
    SurveyInterpolPosRequestC& request = getController()->getInterpolRequest();
    request.setRequestedTime(time.getMilliseconds() * 0.001);
    return POS_CTL_RegisterPosRequest(&request);
}

void InstantOccupationC::onNewInstantPosition(const POS::PositionC& position, const POS::GPSMeasDataC& meas)
{
    BSS::TIM::GpsC time;
    // A result for another time, such as an earlier request's, is ignored and leaves the request
    // pending.
    if (!getTTPTime(time) || epochOf(meas).getMilliseconds() != time.getMilliseconds()) {
        return;
    }
    storePosition(position, meas);
    m_done = true;
    tryAutoStop();
}

void InstantOccupationC::onInstantCalcFailed()
{
    m_done = true;
    tryAutoStop();
}

long InstantOccupationC::onStop(bool)
{
    // Only a request still unanswered is withdrawn.
    if (!m_done) {
        SYS_PANIC_UNLESS_OK(POS_CTL_UnregisterPosRequest(&getController()->getInterpolRequest()));
    }
    return RC_OK;
}

void NextEpochOccupationC::onNewPeriodicPosition(const POS::PositionC& position, const POS::GPSMeasDataC& meas)
{
    BSS::TIM::GpsC time;
    // Strictly later: an epoch equal to the tagged time does not count.
    if (getTTPTime(time) && time < epochOf(meas)) {
        storePosition(position, meas);
        tryAutoStop();
    }
}

void NextEpochOccupationC::onCalcFailed(BSS::TIM::GpsC epoch)
{
    BSS::TIM::GpsC time;
    if (getTTPTime(time) && time < epoch) {
        tryAutoStop();
    }
}

} // namespace QSC::SVY
