#pragma once
// The survey screen's auto points: the GNSS part of the framework's
// auto-log engine (ABL_AutoLogEngine.h). While it runs, every measurement
// the condition lets through becomes a point in the job, written by the
// engine itself through measurement results of its own, under the ids of
// its own generator (category 1) in its own point-description model; or,
// with store kind 1, the receiver logs the points into the raw-data file
// (recorder 10) and the engine shows their count and the next id.
//
// - Only a three-dimensional position of quality status 7 that is not
//   static is considered, at most one a second; a lost position shows
//   message line 4845 once per outage and drops a pending request to
//   store the next position (message 1651).
// - With CQ monitoring a position whose 3D CQ cannot be computed is not
//   stored; one over the limit is taken without a point (message line 4845
//   once per exceedance; a beep at most once per 450 ms slot with the time
//   condition, per 900 ms slot with the others, by the beep setting). The
//   slots are those of the presentation task's clock, on which the periodic
//   timer runs too.
// - A point the job refuses is not counted and keeps its id, and the next
//   measurement tries again while the engine runs on. The job's error box
//   comes with the first refusal only, until a point is stored again or the
//   engine starts anew: a job that keeps refusing does not stop the user
//   with a box every second.
// - The settings' store kind changing to raw-data logging, or away from it
//   while the receiver logs, stops the engine.
// Everything runs on the presentation task.
#include "GBL_SurveyConfig.h"
#include "GBL_SurveyModel.h"

#include "Bss/Bss_Tim/BSS_TIM_Rate.h"
#include "SDI_GPSMeasData.h"
#include "appframe/ABL_AutoLogEngine.h"
#include "appframe/ABL_IdGenerator.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_Timer.h"

#include <memory>

namespace GBL {

class SurveyControllerC;

class AutoLogEngineC : public ABL::AutoLogEngineC {
public:
    static constexpr int RAW_DATA_RECORDER = 10;
    static constexpr long ID_CATEGORY_AUTO_POINTS = 1;
    static constexpr long TIMER_PERIOD = 200; // ms
    static constexpr unsigned long BEEP_RATE = 450;
    static constexpr unsigned long SLOW_BEEP_RATE = 900;
    static constexpr unsigned long MIN_INTERVAL = 1000; // ms between measurements considered
    static constexpr long APPL_SOURCE_AUTO = 52;
    static constexpr unsigned short TOK_NOT_STORED = 4845;
    static constexpr unsigned short TOK_POINT_ID_PROMPT = 5023;
    static constexpr unsigned long MSG_NO_POSITION = 1651;
    static constexpr int BEEP = 4;
    // Events of the receiver's auto logging.
    static constexpr unsigned short MDB_POINT_REFUSED = 0;
    static constexpr unsigned short MDB_POINT_STORED = 1;
    static constexpr unsigned short MDB_ERROR = 2;

    AutoLogEngineC(AutoPntsConfigModelC* config, SurveyControllerC* screen);
    ~AutoLogEngineC() override;

    [[nodiscard]] bool Start(bool user) override;
    void Stop(bool user) override;
    void StoreNextPosition() override;
    void ShowConfigPanel() override;
    void QuitSurvey() override;
    [[nodiscard]] ODM::DbApplicationRefC GetApplication() override;

    [[nodiscard]] SurveyModelC* GetPointModel() const;
    [[nodiscard]] ABL::IdGeneratorC* GetIdGenerator() const { return m_generator.get(); }
    [[nodiscard]] bool IsRawDataLogging() const { return m_rawDataLogging; }
    [[nodiscard]] AutoPntsConfigModelC* GetAutoPntsModel() const;

    // The receiver's and the timer's events (public for their observers).
    void OnPeriodicEvent(unsigned short event, unsigned long param);
    void OnMDBAutoLoggerEvent(unsigned short event, unsigned long param);
    void OnAnnotationConfigChanged(unsigned short event, unsigned long itemId);
    void OnExtAsciiData(unsigned short event, unsigned long param);

protected:
    [[nodiscard]] bool Store(unsigned short handle) override;
    void OnMeasEvent(unsigned short handle, unsigned long result) override;
    void OnConfigChanged(unsigned short event, unsigned long param) override;
    [[nodiscard]] unsigned long GetMeasTime(unsigned short handle) override;
    // The position and the measurement data of the sensor's measurement
    // `handle`; false when either cannot be read.
    [[nodiscard]] virtual bool ReadMeasurement(unsigned short handle, SDI::PositionC& position,
                                               SDI::GPSMeasDataC& meas);

    [[nodiscard]] bool StartMDBLogging();
    void StopMDBLogging();

private:
    // Whether the settings beep for `behaviour` with (true) or without the
    // time condition.
    [[nodiscard]] bool BeepsWhen(AutoPntsConfigModelC::BeepBehaviourT behaviour, bool timeCondition) const;
    // A beep unless `rate` had one in this slot of the system time.
    static void Beep(BSS::TIM::RateC& rate);
    void ShowNotStoredOnce(bool& shown);
    // A measurement taken without a point for its quality: the message line
    // once and the beep the settings ask for.
    void RefuseForQuality();
    // The beep the settings ask for on a stored point.
    void BeepForStoredPoint();
    void FocusPointId();

    OBS::ObserverC m_timerObserver;
    OBS::ObserverC m_mdbObserver;
    OBS::ObserverC m_annotationObserver;
    OBS::ObserverC m_asciiObserver;
    SurveyControllerC* m_screen;
    // The measurement of the epoch OnMeasEvent hands on (Store and
    // GetMeasTime are called for it only).
    SDI::GPSMeasDataC m_meas;
    bool m_cqExceededShown = false;
    bool m_noPositionShown = false;
    bool m_rawDataLogging = false;
    // The job's refusal was shown in this run (see above).
    bool m_refusalShown = false;
    GUI::TimerC m_timer;
    BSS::TIM::RateC m_beepRate;
    BSS::TIM::RateC m_slowBeepRate;
    std::unique_ptr<ABL::IdGeneratorC> m_generator;
};

} // namespace GBL
