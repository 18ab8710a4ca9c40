/*
 * Takes one point measurement through its life: attach to the controller's slot, prepare, start,
 * receive results, stop and detach. Derived classes add their part in beforeStart(), onStart() and
 * onStop(), whose result decides whether the step counts. The controller's lock covers the running
 * state, the preparation flags and the timers, while m_lock covers the stored position and the
 * settings. Owners learn of the end through the done subject, notified by stop().
 */
#include "Qsc/Qsc_Svy/QSC_SVY_Occupation.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_RateController.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"

namespace QSC::SVY {

using BSS::TSK::GuardC;
using CPI::RC_NA;
using CPI::RC_NOTOK;
using CPI::RC_OK;

OccupationC::~OccupationC()
{
    detach();
}

BSS::TIM::GpsC OccupationC::epochOf(const POS::GPSMeasDataC& meas)
{
    return BSS::TIM::GpsC(meas.time) + BSS::TIM::GpsC(meas.occupationTime);
}

long OccupationC::attach(SurveyControllerC& controller)
{
    GuardC guard(controller.getLock());
    if (controller.takeSlot(this) != RC_OK) {
        return RC_NOTOK;
    }
    m_controller = &controller;
    return RC_OK;
}

// reset() comes before freeSlot() because the timers belong to whoever holds the slot; the check
// keeps a non-holder from cancelling another's. Neither onStop() nor the done subject is called
// here.
void OccupationC::detach()
{
    if (m_controller == nullptr) {
        return;
    }
    {
        GuardC guard(m_controller->getLock());
        if (m_controller->holdsSlot(this)) {
            reset();
            (void)m_controller->freeSlot(this); // it holds the slot: freeing cannot be refused
        }
    }
    m_controller = nullptr;
}

// Refused a second time until reset() clears m_prepared, so a second startAt() leaves the first
// one pending.
long OccupationC::prepare()
{
    if (!m_controller->holdsSlot(this) || m_controller->isRunning(this) || m_prepared) {
        return RC_NOTOK;
    }
    // Only a successful preparation counts: a failed one is tried again.
    const long rc = beforeStart();
    m_prepared = rc == RC_OK;
    return rc;
}

void OccupationC::reset()
{
    m_prepared = false;
    m_startPending = false;
    m_controller->cancelStartTimer();
    m_controller->cancelTimeout();
}

// Preparation done by startAt() is used as it is; otherwise it happens here. The running flag goes
// up before onStart() and comes down again if that fails. The time-out comes last, so a failed
// start arms none.
long OccupationC::start()
{
    if (m_controller == nullptr) {
        return RC_NOTOK;
    }
    GuardC guard(m_controller->getLock());
    m_controller->cancelStartTimer();
    m_startPending = false;
    if (!m_prepared) {
        const long rc = prepare();
        if (rc != RC_OK) {
            return rc;
        }
    }
    if (m_controller->setRunning(this, true) != RC_OK) {
        return RC_NOTOK;
    }
    const long rc = onStart();
    if (rc != RC_OK) {
        (void)m_controller->setRunning(this, false); // it holds the slot, under the lock
        return rc;
    }
    const long timeout = getTimeout();
    if (timeout >= 0) {
        m_controller->armTimeout(this, static_cast<unsigned long>(timeout));
    }
    return RC_OK;
}

// beforeStart() runs now, not at the start time, so a failure reaches the caller at once and no
// timer is armed.
long OccupationC::startAt(BSS::TIM::GpsC at)
{
    if (m_controller == nullptr) {
        return RC_NOTOK;
    }
    GuardC guard(m_controller->getLock());
    const long rc = prepare();
    if (rc == RC_OK) {
        m_startPending = true;
        m_controller->armStartTimer(this, at);
    }
    return rc;
}

void OccupationC::timedStart()
{
    // False once start() or reset() has run, so a timer call that still arrives does nothing.
    if (m_startPending) {
        start();
    }
}

// A refusal by onStop() changes nothing: the occupation runs on with its timers and nobody is
// notified. When it was not running, the reset still cancels a pending timed start, and stop(true)
// then notifies event 2 with RC_OCC_NOT_RUNNING.
long OccupationC::stop(bool abort)
{
    if (m_controller == nullptr) {
        return RC_NOTOK;
    }
    long rc = RC_OCC_NOT_RUNNING;
    {
        GuardC guard(m_controller->getLock());
        if (m_controller->isRunning(this)) {
            rc = onStop(abort);
            if (rc == RC_OK) {
                if (m_controller->setRunning(this, false) != RC_OK) {
                    SYS_PANIC("rc == RC_OK", 0, 0);
                }
                reset();
            } else if (rc == RC_OCC_NOT_RUNNING) {
                reset();
            }
        } else {
            reset();
        }
    }
    if (rc == RC_OK || rc == RC_OCC_NOT_RUNNING) {
        m_doneSubject.notify(abort ? EV_OCC_ABORTED : EV_OCC_STOPPED, static_cast<unsigned long>(rc));
    }
    return rc;
}

// Either pointer may be null. A stored position stays readable after stop() and into the next
// start, since nothing clears m_positionValid.
long OccupationC::getPosition(POS::PositionC* position, POS::GPSMeasDataC* meas)
{
    GuardC guard(m_lock);
    if (!m_positionValid) {
        return RC_NA;
    }
    if (position != nullptr) {
        *position = m_position;
    }
    if (meas != nullptr) {
        *meas = m_meas;
    }
    return RC_OK;
}

void OccupationC::setAutoStop(bool on)
{
    GuardC guard(m_lock);
    m_autoStop = on;
}

void OccupationC::setTimeout(long ms)
{
    GuardC guard(m_lock);
    m_timeout = ms;
}

long OccupationC::getTimeout()
{
    GuardC guard(m_lock);
    return m_timeout;
}

bool OccupationC::getAutoStop()
{
    GuardC guard(m_lock);
    return m_autoStop;
}

long OccupationC::getIndicatorStatus(float*, long*)
{
    return RC_NA;
}

long OccupationC::beforeStart()
{
    return RC_OK;
}

long OccupationC::onStart()
{
    return RC_OK;
}

long OccupationC::onStop(bool)
{
    return RC_OK;
}

void OccupationC::onNewPeriodicPosition(const POS::PositionC& position, const POS::GPSMeasDataC& meas)
{
    storeOnUserRate(position, meas);
}

void OccupationC::onCalcFailed(BSS::TIM::GpsC) {}
void OccupationC::onNewInstantPosition(const POS::PositionC&, const POS::GPSMeasDataC&) {}
void OccupationC::onInstantCalcFailed() {}
void OccupationC::onAmbInitDone(unsigned char, unsigned char) {}
void OccupationC::onObsStored(bool) {}

bool OccupationC::storeOnUserRate(const POS::PositionC& position, const POS::GPSMeasDataC& meas)
{
    CSC::RateControllerC* rates = m_controller != nullptr ? m_controller->getRateController() : nullptr;
    if (meas.m_ulStaticCount == 0 || rates == nullptr) {
        return false;
    }
    const unsigned long rate = rates->getUserPosRate();
    // At a rate of 1000 an epoch of 345000 ms is stored and one of 345200 ms is not.
    if (rate == 0 || epochOf(meas).getMilliseconds() % rate != 0) {
        return false;
    }
    storePosition(position, meas);
    return true;
}

void OccupationC::storePosition(const POS::PositionC& position, const POS::GPSMeasDataC& meas)
{
    GuardC guard(m_lock);
    m_position = position;
    m_meas = meas;
    m_positionValid = true;
}

void OccupationC::tryAutoStop()
{
    // A refused stop is not reported here; the next update that meets the criterion tries again.
    if (getAutoStop()) {
        stop(false);
    }
}

} // namespace QSC::SVY
