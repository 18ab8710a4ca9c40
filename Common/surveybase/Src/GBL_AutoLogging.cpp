/*
 * Runs automatic point storage in one of two modes, picked in Start by the configured store kind.
 * In job mode OnMeasEvent filters each sensor measurement, keeps it in m_meas and passes it to the
 * base engine, which comes back through GetMeasTime and Store to write the point. In raw-data mode
 * the receiver stores by itself, and the timer and receiver events only keep count, id, message
 * line and beeps up to date. m_rawDataLogging tells the modes apart everywhere after the start,
 * and the "shown" flags limit each message to once per incident.
 */
#include "GBL_AutoLogging.h"

#include "GBL_Assert.h"
#include "GBL_Firmware.h"
#include "GBL_Measurement.h"
#include "GBL_MeasResults.h"
#include "GBL_SurveyController.h"

#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Ccf/CCF_AsciiInputConfig.h"
#include "Ccf/CCF_ConfigBase.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Gpi/GPI_Sensor.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"
#include "SDI_GPSMeasData.h"
#include "appframe/ABL_FrameworkSubjects.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/RSC_Beep.h"

namespace GBL {

namespace {

constexpr unsigned long QUALITY_STATUS_USABLE = 7;
constexpr unsigned short DIMENSIONS_3D = 3;
constexpr unsigned short CQ_3D = 3;
constexpr unsigned short NO_HANDLE = 0xFFFF;
// Point-description model: the id may no longer be edited while the
// receiver logs.
constexpr unsigned long RESTRICT_POINT_ID = 16;

} // namespace

// Builds the engine's own point model first, as the generator, the base configuration step and the
// ASCII setup below all work on it. The timer observer is attached here, but the timer itself is
// set only by a successful Start.
AutoLogEngineC::AutoLogEngineC(AutoPntsConfigModelC* config, SurveyControllerC* screen)
    : m_timerObserver(&AutoLogEngineC::OnPeriodicEvent, this),
      m_mdbObserver(&AutoLogEngineC::OnMDBAutoLoggerEvent, this),
      m_annotationObserver(&AutoLogEngineC::OnAnnotationConfigChanged, this),
      m_asciiObserver(&AutoLogEngineC::OnExtAsciiData, this),
      m_screen(screen),
      m_beepRate(BEEP_RATE),
      m_slowBeepRate(SLOW_BEEP_RATE)
{
    // Primed: a beep sounds at most once per rate slot of the system time.
    (void)m_beepRate.isNextSample(0);
    (void)m_slowBeepRate.isNextSample(0);
    // A null configuration is still handed to the handler, but there is no subject to observe
    // then; Start, Store and OnMeasEvent check for the missing model later.
    if (Expect(m_oConfigModelHandler.SetModel(config), __FILE__, __LINE__, "m_oConfigModelHandler.SetModel( poModel )") &&
        config != nullptr) {
        m_oConfigObserver.Attach(config->GetSubject());
    }
    (void)Expect(m_oSurveyModelHandler.SetModel(screen != nullptr ? screen->GetModel() : nullptr), __FILE__, __LINE__,
                 "m_oSurveyModelHandler.SetModel( poSurveyModel )");
    // A point model separate from the screen's, so ids, positions and restrictions of auto points
    // do not touch the point the user is working on. GetPointModel finds it again through the
    // auto-log model.
    auto* points = new SurveyModelC;
    auto* autoLog = new ABL::AutoLogModelC(points);
    (void)Expect(m_oAutoLogModelHandler.SetModel(autoLog), __FILE__, __LINE__,
                 "m_oAutoLogModelHandler.SetModel( poAutoLogModel )");
    m_timerObserver.Attach(m_timer.GetSubject());
    if (QSC::SVY::SurveyControllerC* survey = SurveyController()) {
        m_mdbObserver.AttachHandle(survey->getSubjectAutoLoggingBeep());
    }
    points->SetRunningPtIdPrompt(TOK_POINT_ID_PROMPT);
    m_generator = std::make_unique<ABL::IdGeneratorC>(long{ID_CATEGORY_AUTO_POINTS}, points, nullptr);
    m_generator->GenerateFirstPointId();
    // Called on the base class by name, which skips this class's override and its Stop; it only
    // brings the base in line with the configured store kind.
    ABL::AutoLogEngineC::OnConfigChanged(ABL::AutoPntsConfigModelC::NC_ON_AUTO_LOG_STORE_KIND_CHANGED, 0);
    // Run once by hand with the whole-configuration id, so that external ASCII input is set up
    // from the present settings; the observer attached next reports later changes only.
    OnAnnotationConfigChanged(0, CCF::WHOLE_CONFIG_EVENT);
    m_annotationObserver.Attach(ABL::GetConfigSubject());
}

// Members die in reverse order of declaration, so m_timer would go while m_timerObserver is still
// attached to its subject. Stopping the timer and detaching here keeps events from reaching a
// half-destroyed engine.
AutoLogEngineC::~AutoLogEngineC()
{
    m_timer.KillTimer();
    m_timerObserver.Detach();
    m_mdbObserver.Detach();
    m_annotationObserver.Detach();
    m_asciiObserver.Detach();
}

// Gives null when there is no auto-log model or its point model is of another type, so callers
// check the result before use.
SurveyModelC* AutoLogEngineC::GetPointModel() const
{
    const ABL::AutoLogModelC* model = GetAutoLogModel();
    return model != nullptr ? dynamic_cast<SurveyModelC*>(model->GetPointDescriptionModel()) : nullptr;
}

AutoPntsConfigModelC* AutoLogEngineC::GetAutoPntsModel() const
{
    return dynamic_cast<AutoPntsConfigModelC*>(GetConfigModel());
}

bool AutoLogEngineC::Start(bool user)
{
    const AutoPntsConfigModelC* config = GetAutoPntsModel();
    if (config == nullptr) {
        return false;
    }
    // The raw-data path does not go through the base Start; StartMDBLogging sets the running state
    // and sends the start notice itself.
    const bool started = config->GetStoreKind() == ABL::AutoPntsConfigModelC::ALS_RawData
                             ? StartMDBLogging()
                             : ABL::AutoLogEngineC::Start(user);
    if (!started) {
        return false;
    }
    // A new run may show each message again, even if the last run ended in the middle of an outage
    // or a refusal.
    m_cqExceededShown = false;
    m_noPositionShown = false;
    m_refusalShown = false;
    // The timer counts in ticks, so the 200 ms period is divided by the length of a tick.
    const long ticks = TIMER_PERIOD / GUI::TimerC::lMS_PER_TICK;
    m_timer.SetTimer(ticks, ticks);
    return true;
}

void AutoLogEngineC::Stop(bool user)
{
    // The flag decides, not the configured store kind: when OnConfigChanged calls this, the
    // configuration already holds the new kind while the old mode is still running.
    if (m_rawDataLogging) {
        StopMDBLogging();
    } else {
        ABL::AutoLogEngineC::Stop(user);
    }
    m_timer.KillTimer();
}

// In raw-data mode the receiver does the storing, so the request goes straight to it and no
// request is left pending in this engine.
void AutoLogEngineC::StoreNextPosition()
{
    if (!m_rawDataLogging) {
        ABL::AutoLogEngineC::StoreNextPosition();
        return;
    }
    QSC::SVY::SurveyControllerC* survey = SurveyController();
    (void)Expect(survey != nullptr && survey->SetNextManualAutoPoint(RAW_DATA_RECORDER, true) == CPI::RC_OK,
                 __FILE__, __LINE__, "RC_OK == SetNextManualAutoPoint( 10, true )");
}

void AutoLogEngineC::FocusPointId()
{
    if (SurveyModelC* points = GetPointModel()) {
        points->GetFocusPointIdSubject()->NotifySync(0, 0);
    }
}

// All checks come before any change of state, and the receiver is asked last. A false return
// therefore leaves the models, the access restriction and m_rawDataLogging as they were.
bool AutoLogEngineC::StartMDBLogging()
{
    ABL::AutoLogModelC* autoLog = GetAutoLogModel();
    SurveyModelC* points = GetPointModel();
    if (autoLog == nullptr || points == nullptr || GetConfigModel() == nullptr || autoLog->IsRunning()) {
        return false;
    }
    // An empty id is accepted only in the time-and-date view; otherwise the user is told which
    // value is missing and the focus goes to the id.
    if (!points->IsPointIdTimeAndDateView() && points->GetPointId().IsEmpty()) {
        // The answer is the acknowledgement: there is nothing to choose.
        (void)ABL::ShowMessage(ABL::MsgDefC(ABL::MSG_NO_VALUE, 0, StringC(0, MeasurementC::TOK_POINT_ID)));
        FocusPointId();
        return false;
    }
    QSC::SVY::SurveyControllerC* survey = SurveyController();
    if (survey == nullptr || survey->startAutoLogging(RAW_DATA_RECORDER) != CPI::RC_OK) {
        return false;
    }
    points->SetAutoStoredPointsCount(0);
    // The second argument adds restrictions and the first takes them away; StopMDBLogging makes
    // the same call with the arguments swapped.
    points->ModifyAccessRestriction(0, RESTRICT_POINT_ID);
    points->SetPointIdAccessMode(true);
    // The user may have edited the id since the generator last saw it, so the generator takes it
    // over from the model before logging goes on from there.
    m_generator->UpdateDataFromModel();
    autoLog->SetRunning(true);
    m_rawDataLogging = true;
    NotifyStart();
    return true;
}

// Undoes StartMDBLogging. The local state is reset even when the receiver does not confirm the
// stop, so the id becomes editable again and the engine can be started anew.
void AutoLogEngineC::StopMDBLogging()
{
    QSC::SVY::SurveyControllerC* survey = SurveyController();
    (void)Expect(survey != nullptr && survey->stopAutoLogging(RAW_DATA_RECORDER) == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK == stopAutoLogging( 10 )");
    if (SurveyModelC* points = GetPointModel()) {
        points->SetPointId(m_generator->GetCurrentPointId(), false);
        points->SetPointIdAccessMode(false);
        points->ModifyAccessRestriction(RESTRICT_POINT_ID, 0);
    }
    if (ABL::AutoLogModelC* autoLog = GetAutoLogModel()) {
        autoLog->SetRunning(false);
    }
    // Cleared before the notice goes out, so whoever reacts to it by asking IsRawDataLogging gets
    // the new state.
    m_rawDataLogging = false;
    NotifyStop();
}

void AutoLogEngineC::ShowNotStoredOnce(bool& shown)
{
    if (!shown && m_screen != nullptr) {
        m_screen->ShowMsgLine(TOK_NOT_STORED);
    }
    // Set even when there is no screen to show the line, because OnPeriodicEvent also reads
    // m_cqExceededShown to decide whether the slow beep goes on.
    shown = true;
}

// Splits the CQ beep between two sources so that they never both sound. With the time condition
// RefuseForQuality beeps at each refused measurement; with a distance condition, for example, only
// the query with false succeeds, and OnPeriodicEvent beeps instead.
bool AutoLogEngineC::BeepsWhen(AutoPntsConfigModelC::BeepBehaviourT behaviour, bool timeCondition) const
{
    const AutoPntsConfigModelC* config = GetAutoPntsModel();
    return config != nullptr && config->GetBeepBehaviour() == behaviour &&
           (config->GetCondition() == ABL::AutoPntsConfigModelC::ALC_Time) == timeCondition;
}

void AutoLogEngineC::RefuseForQuality()
{
    ShowNotStoredOnce(m_cqExceededShown);
    if (BeepsWhen(AutoPntsConfigModelC::BB_CQExceeded, true)) {
        Beep(m_beepRate);
    }
}

// Uses the same rate as the refusal beep. Points logged every 50 ms would otherwise ask for nine
// beeps within one 450 ms slot.
void AutoLogEngineC::BeepForStoredPoint()
{
    const AutoPntsConfigModelC* config = GetAutoPntsModel();
    if (config != nullptr && config->GetBeepBehaviour() == AutoPntsConfigModelC::BB_PointStored) {
        Beep(m_beepRate);
    }
}

void AutoLogEngineC::Beep(BSS::TIM::RateC& rate)
{
    // The rates are in milliseconds, so the tick count is converted first.
    if (rate.isNextSample(static_cast<unsigned long>(GUI::PresentationLoopC::GetTicks()) *
                          GUI::PresentationLoopC::MS_PER_TICK)) {
        RSC::Beep(BEEP);
    }
}

// Sorts out measurements before the base engine sees them. A reported failure leads to a message,
// while a position that is unreadable, not three-dimensional or of another quality status is
// dropped silently and leaves m_noPositionShown unchanged.
void AutoLogEngineC::OnMeasEvent(unsigned short handle, unsigned long result)
{
    if (GetConfigModel() == nullptr) {
        return;
    }
    if (result != 0 || handle == NO_HANDLE) {
        ShowNotStoredOnce(m_noPositionShown);
        // A request kept through the outage could store a position at a place the user has left by
        // then, so it is dropped and the user is told.
        if (IsStoreNextPending()) {
            (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_POSITION, 0)); // acknowledged only
            DropStoreNext();
        }
        return;
    }
    SDI::PositionC position;
    if (!ReadMeasurement(handle, position, m_meas) || position.GetNumOfDimensions() != DIMENSIONS_3D ||
        position.GetQuality().GetStatus() != QUALITY_STATUS_USABLE) {
        return;
    }
    const unsigned long time = m_meas.GetTime().getMilliseconds();
    // With the last stored time at 5000, a measurement at 5800 is skipped and one at 6000 passes.
    // A time below the last one, as after a restart of the time count, passes at once instead of
    // blocking until the count catches up.
    if (!m_meas.IsStatic() && (!IsLastStoredTimeValid() || time < GetLastStoredTime() ||
                             time - GetLastStoredTime() >= MIN_INTERVAL)) {
        // The position and m_meas must be in place before this hand-over, as Store and GetMeasTime
        // read them instead of asking the sensor again.
        SetMeasPosition(position);
        OnNewMeasurement(handle);
    }
    // A usable position ends the outage even if it was static or too early to be stored, so the
    // next loss is shown again.
    m_noPositionShown = false;
}

bool AutoLogEngineC::ReadMeasurement(unsigned short handle, SDI::PositionC& position, SDI::GPSMeasDataC& meas)
{
    CPI::SensorC* sensor = CPI::Sensor();
    GPI::SensorC* gnss = GPI::Sensor();
    return sensor != nullptr && sensor->GetPosition(handle, position) &&
           Expect(gnss != nullptr, __FILE__, __LINE__, "NULL != GPI::Sensor()") && gnss->GetMeasurement(handle, meas);
}

// Turns the held measurement into a job point in a fixed order: CQ check, data into the point
// model, id, database, then the next id. Each failure leaves at once, so the later steps, above
// all the base Store, run only for a point the job has taken.
bool AutoLogEngineC::Store(unsigned short handle)
{
    const AutoPntsConfigModelC* config = GetAutoPntsModel();
    SurveyModelC* points = GetPointModel();
    if (GetAutoLogModel() == nullptr || config == nullptr || points == nullptr) {
        return false;
    }
    const SDI::PositionC& position = GetMeasPosition();
    if (config->IsMonitoringCQEnabled()) {
        float cq = 0.0f;
        if (!position.CalculateCQ(CQ_3D, cq)) {
            return false;
        }
        if (cq > config->Get3DCQLimit()) {
            RefuseForQuality();
            return true; // taken: no point for it
        }
    }
    // Reached with monitoring off or a CQ within the limit: the exceedance is over, which also
    // silences the slow beep of OnPeriodicEvent.
    m_cqExceededShown = false;
    const SDI::GPSMeasDataC& meas = m_meas;
    points->SetMeasData(meas);
    points->SetPosition(position);
    // Set before the job is asked, so a refused point too waits for MIN_INTERVAL before the next
    // measurement is tried.
    SetLastStoredTime(meas.GetTime().getMilliseconds());
    // The id generator gets the measurement time plus the occupation time, whereas the time stamp
    // below is made from the measurement time alone.
    SDI::GPSTimeC pointTime = meas.GetTime() + meas.GetOccupationTime();
    if (!m_generator->GenerateNextPointIdBeforeStore(&pointTime)) {
        FocusPointId();
        return false;
    }
    MeasResultsC results;
    (void)results.SetModel(points); // the results take any survey model
    results.SetApplicationSource(APPL_SOURCE_AUTO);
    results.ModifyAveragingStatus(1, 0);
    results.SetApplication(GetApplication());
    BSS::TIM::ModJulC stamp{BSS::TIM::GpsC(meas.GetTime())};
    // The value comes from GPS time and is marked as such first, because the conversion to local
    // time starts from the base set here.
    stamp.setTimeBase(BSS::TIM::TB_GPS);
    (void)Expect(stamp.toTimeBase(BSS::TIM::TB_LOCAL), __FILE__, __LINE__, "oTime.toTimeBase( TB_LOCAL )");
    results.SetTimeStamp(stamp.getDate());
    results.SetReportDbErrors(!m_refusalShown);
    if (!results.Store()) {
        // Only a shown box keeps the next job error quiet; a refusal that
        // showed none (no job, no model, the sensor's data) leaves it boxed.
        m_refusalShown = m_refusalShown || results.IsDbErrorShown();
        return false; // the id stays for the next try
    }
    m_refusalShown = false;
    if (!AcceptFollowUp(results.GetTechPointRef(), stamp.getDate(), points->GetPointId())) {
        return false;
    }
    BeepForStoredPoint();
    // The id moves on only now, after the job has taken the point; this is what lets a refused
    // point keep its id.
    if (!m_generator->GenerateNextPointIdAfterStore()) {
        FocusPointId();
        return false;
    }
    return ABL::AutoLogEngineC::Store(handle);
}

// Does two separate jobs: it repeats the CQ beep while an exceedance lasts, and in raw-data mode
// it polls the receiver. If the status query fails, the old count stays on show but the id is
// still refreshed.
void AutoLogEngineC::OnPeriodicEvent(unsigned short, unsigned long)
{
    if (m_cqExceededShown && BeepsWhen(AutoPntsConfigModelC::BB_CQExceeded, false)) {
        Beep(m_slowBeepRate);
    }
    if (!m_rawDataLogging) {
        return;
    }
    SurveyModelC* points = GetPointModel();
    QSC::SVY::SurveyControllerC* survey = SurveyController();
    unsigned long count = 0;
    if (Expect(survey != nullptr && survey->getAutoLoggingStatus(RAW_DATA_RECORDER, count) == CPI::RC_OK, __FILE__,
               __LINE__, "RC_OK == getAutoLoggingStatus( 10, ulCount )") &&
        points != nullptr) {
        points->SetAutoStoredPointsCount(count);
    }
    if (points != nullptr) {
        points->SetPointId(m_generator->GetCurrentPointId(), true);
    }
}

// The receiver's counterpart to the outcomes of Store, with the same flag and beeps. Events
// arriving after the stop are ignored.
void AutoLogEngineC::OnMDBAutoLoggerEvent(unsigned short event, unsigned long)
{
    if (!m_rawDataLogging) {
        return;
    }
    switch (event) {
    case MDB_POINT_REFUSED: RefuseForQuality(); break;
    case MDB_POINT_STORED:
        m_cqExceededShown = false;
        BeepForStoredPoint();
        break;
    case MDB_ERROR: (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_POSITION, 0)); break; // acknowledged only
    default: break;
    }
}

void AutoLogEngineC::OnConfigChanged(unsigned short event, unsigned long param)
{
    const AutoPntsConfigModelC* config = GetAutoPntsModel();
    // Stops a running engine when the new kind is raw data or when the receiver is logging now.
    // The base hears of the change afterwards, with the old mode already shut down.
    if (event == ABL::AutoPntsConfigModelC::NC_ON_AUTO_LOG_STORE_KIND_CHANGED && IsRunning() && config != nullptr &&
        (config->GetStoreKind() == ABL::AutoPntsConfigModelC::ALS_RawData || m_rawDataLogging)) {
        Stop(false);
    }
    ABL::AutoLogEngineC::OnConfigChanged(event, param);
}

void AutoLogEngineC::OnAnnotationConfigChanged(unsigned short event, unsigned long itemId)
{
    SurveyModelC* points = GetPointModel();
    if (points == nullptr) {
        return;
    }
    if (itemId == CCF::AsciiInputConfigC::ID || itemId == CCF::WHOLE_CONFIG_EVENT) {
        // Detached first in either case: switching the input off leaves no subscription behind,
        // and applying the settings twice does not subscribe twice.
        m_asciiObserver.Detach();
        CSC::CommonStatusControllerC* status = StatusController();
        if (ApplyAsciiInputConfig(*points) && status != nullptr) {
            m_asciiObserver.AttachHandle(status->getAsciiInputSubject());
        }
    }
    if (event == MeasurementC::EVENT_SEISMIC) {
        ApplySeismicSwitch(*points);
    }
}

void AutoLogEngineC::OnExtAsciiData(unsigned short, unsigned long)
{
    if (SurveyModelC* points = GetPointModel()) {
        ApplyExtAsciiData(*points);
    }
}

unsigned long AutoLogEngineC::GetMeasTime(unsigned short)
{
    return m_meas.GetTime().getMilliseconds();
}

void AutoLogEngineC::ShowConfigPanel()
{
    if (m_screen != nullptr) {
        m_screen->ShowConfigPanel();
    }
}

void AutoLogEngineC::QuitSurvey()
{
    if (m_screen != nullptr) {
        m_screen->OnSHF6Pressed();
    }
}

ODM::DbApplicationRefC AutoLogEngineC::GetApplication()
{
    // Without a screen the points get an empty application reference.
    return m_screen != nullptr ? m_screen->GetMeasResults()->GetApplication() : ODM::DbApplicationRefC();
}

} // namespace GBL
