#pragma once
// One measurement of a point: attached to the survey controller's one
// occupation slot, started (at once or at a GPS time), fed the engine's
// results while it runs and stopped by its criterion, a time-out or its
// owner. Owners watch the done subject (event 1 stopped, 2 aborted; the
// stop result as parameter) and read the stored position.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Pos/Pos_Ctl/POS_Position.h"

namespace QSC::SVY {

class SurveyControllerC;

// stop(false) refused: raw data are logged and no observation is yet.
constexpr long RC_OCC_STOP_REFUSED = 0x4B301001;
// stop() of an occupation that is not the running one.
constexpr long RC_OCC_NOT_RUNNING = static_cast<long>(0xCB301001UL);
// The done subject's events.
constexpr unsigned short EV_OCC_STOPPED = 1;
constexpr unsigned short EV_OCC_ABORTED = 2;

class OccupationC {
public:
    OccupationC() = default;
    // Detaches from the survey controller.
    virtual ~OccupationC();
    OccupationC(const OccupationC&) = delete;
    OccupationC& operator=(const OccupationC&) = delete;

    // RC_NOTOK while another occupation holds the slot.
    long attach(SurveyControllerC& controller);
    void detach();
    bool isAttached() const { return m_controller != nullptr; }

    long start();
    [[nodiscard]] long startAt(BSS::TIM::GpsC at);
    long stop(bool abort);

    // RC_NA while no position is stored.
    long getPosition(POS::PositionC* position, POS::GPSMeasDataC* meas);
    void setAutoStop(bool on);
    // -1 none; takes effect at the next start.
    void setTimeout(long ms);

    BSS::TSK::SubjectC* getDoneSubject() { return &m_doneSubject; }

    [[nodiscard]] virtual long getIndicatorStatus(float* progress, long* remaining);

    // Called by the survey controller under its lock while this runs.
    virtual void onNewPeriodicPosition(const POS::PositionC& position, const POS::GPSMeasDataC& meas);
    virtual void onCalcFailed(BSS::TIM::GpsC epoch);
    virtual void onNewInstantPosition(const POS::PositionC& position, const POS::GPSMeasDataC& meas);
    virtual void onInstantCalcFailed();
    virtual void onAmbInitDone(unsigned char event, unsigned char result);
    virtual void onObsStored(bool stored);
    // The timed start fired; the controller holds its lock.
    void timedStart();

    // The epoch of an annotation: its two time stamps added.
    static BSS::TIM::GpsC epochOf(const POS::GPSMeasDataC& meas);

protected:
    [[nodiscard]] virtual long beforeStart();
    virtual long onStart();
    [[nodiscard]] virtual long onStop(bool abort);

    // The rate-filtered store; true when this position was stored.
    bool storeOnUserRate(const POS::PositionC& position, const POS::GPSMeasDataC& meas);
    void storePosition(const POS::PositionC& position, const POS::GPSMeasDataC& meas);
    void tryAutoStop();
    SurveyControllerC* getController() const { return m_controller; }
    long getTimeout();
    bool getAutoStop();

    BSS::TSK::MutexC m_lock;

private:
    // Caller holds the controller's lock.
    [[nodiscard]] long prepare();
    void reset();

    SurveyControllerC* m_controller = nullptr;
    BSS::TSK::SubjectC m_doneSubject;
    bool m_positionValid = false;
    POS::PositionC m_position;
    POS::GPSMeasDataC m_meas;
    bool m_autoStop = false;
    long m_timeout = -1;
    bool m_prepared = false;
    bool m_startPending = false;
};

} // namespace QSC::SVY
