/*
 * Runs a survey with no operator: the constructor reads the active wake-up session, applies its
 * configuration set and antenna height, opens the survey controller on the session's point and
 * starts a progress timer. From then on two observers drive the run, one for the wake-up
 * controller's notifications and one for the timer. The session-end notification sets
 * m_bSessionEnd, ends the occupation and enters SwitchOff, which posts itself again while boxes
 * are open. OnActiveControllerClosed reads that flag to tell a regular end from a survey left
 * early, which aborts the stored session.
 */
#include "GBL_WakeUpSurveyApplication.h"

#include "GBL_Assert.h"
#include "GBL_DbErrorLog.h"
#include "GBL_SurveyController.h"
#include "GBL_SurveyModel.h"
#include "GBL_WakeUpModel.h"

#include "Api/ODM_DbDatabaseInfo.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/Ccf_Idg/CCF_IDG_IdGeneratorCollection.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_AntennaConfig.h"
#include "Qcf/QCF_CorvoConfig.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "SDI_Position.h"
#include "Wup/WUP_Controller.h"
#include "Wup/WUP_DataManager.h"
#include "appframe/ABL_ConfigPanelFlow.h"
#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/GUI_StopFirmware.h"
#include "uikit/GUI_SubSystem.h"
#include "utilkit/UTL_LogManagement.h"

namespace GBL {

namespace {

constexpr unsigned short TOK_PROGRESS = 4973;
constexpr unsigned long PROGRESS_LOG = 4;
constexpr long WAKE_UP_SURVEY_APPLICATION_JOB_KIND = 0;

// Progress ticks told since the library was loaded.
unsigned short g_ticks = 0;

// The text goes in as an argument of "%s", so a percent sign in it is not read as a format. File
// and line in the log are those of this helper, not of its caller.
void LogWakeUp(const char* text)
{
    UTL::LogManagementC::Log(__FILE__, __LINE__, PROGRESS_LOG, "%s", text);
}

} // namespace

bool WakeUpSurveyApplicationC::IsWakeUpSessionStart()
{
    WUP::ControllerC* wakeUp = QMN::CorvoSystemAccessorC::getWakeUpController();
    return wakeUp != nullptr && wakeUp->isAlarmOccured();
}

// False covers both a missing data manager and any result other than RC_OK.
bool WakeUpSurveyApplicationC::GetActiveWakeUpSession(WUP::InfoC& info)
{
    WUP::DataManagerC* store = WakeUpModelC::GetDataManager();
    return store != nullptr && store->getActiveWakeUpSessionData(info) == CPI::RC_OK;
}

std::string WakeUpSurveyApplicationC::GetMeasJobFileName()
{
    WUP::InfoC session;
    if (!GetActiveWakeUpSession(session)) {
        return {};
    }
    // The job of the session's name, found by the system's one lookup of a
    // job by its name.
    ODM::DbDatabaseInfoC wanted;
    wanted.SetJobName(session.jobName);
    ODM::DbDatabaseInfoC found;
    // The session keeps its device as a value of its own, which GetDevice converts for the lookup.
    // GetMeasJobDevice converts the same field, so the file name and the device belong together.
    if (!ABL::AppSystemInfoC::Instance()->FindJob(wanted, WakeUpModelC::GetDevice(session.jobInputDevice),
                                                  WAKE_UP_SURVEY_APPLICATION_JOB_KIND, found)) {
        return {};
    }
    return found.GetDatabaseName();
}

// Without an active session the result is the value 0; a caller that must know whether there is a
// session asks GetActiveWakeUpSession.
ABL::AppSystemInfoC::eDevicesT WakeUpSurveyApplicationC::GetMeasJobDevice()
{
    WUP::InfoC session;
    return GetActiveWakeUpSession(session) ? WakeUpModelC::GetDevice(session.jobInputDevice)
                                           : static_cast<ABL::AppSystemInfoC::eDevicesT>(0);
}

// The order of the steps counts: configuration set, antenna, wake-up observer, survey controller,
// point, and the timer last. If no survey controller can be made, the constructor returns early
// with m_poSurveyController null and no timer set, but the wake-up observer is already attached,
// so the session's end still reaches SwitchOff.
WakeUpSurveyApplicationC::WakeUpSurveyApplicationC()
    : m_wakeUpObserver(&WakeUpSurveyApplicationC::OnWakeUpNotify, this),
      m_timerObserver(&WakeUpSurveyApplicationC::OnTimerNotify, this)
{
    WUP::InfoC session;
    if (GetActiveWakeUpSession(session)) {
        m_sessionId = session.unSessionId;
    }

    // The session's configuration set, then its antenna height in it.
    {
        ABL::ConfigSetModelC configSets;
        // The set has to be active before the antenna is read below, or the height would go into
        // the set that was active before. Activation is tried only if the selection succeeded.
        Expect(configSets.SetSelectedInfoConfig(StringC(session.configName)) && configSets.SetSelectedInfoConfigActive(),
               __FILE__, __LINE__, "poConfigSetModel->SetSelectedInfoConfigActive()");
    }
    QCF::AntennaConfigC antenna;
    if (Expect(antenna.get() == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == oAntennaConfig.get()")) {
        // Only the height is replaced; the other fields of the structure go back as they were
        // read. If the read fails, nothing is written.
        QCF::AntennaHeightT height = antenna.getStaticHeight();
        height.height = session.antennaHeight;
        antenna.setStaticHeight(height);
        Expect(antenna.activate(true) == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == oAntennaConfig.activate( true )");
    }

    // Attached before the survey controller exists, which is one reason why OnWakeUpNotify checks
    // the pointer for null.
    if (WUP::ControllerC* wakeUp = QMN::CorvoSystemAccessorC::getWakeUpController()) {
        m_wakeUpObserver.AttachHandle(wakeUp->getWakeUpSubject());
    }
    QCF::CorvoConfiguratorC* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator();
    // A missing configurator counts as a configured real-time output. The flag only decides
    // whether POINT_SELECT looks up the known position.
    const bool realTimeOut = configurator == nullptr || configurator->isRtmeOutConfigured();

    GUI::ControllerC* screen = ABL::ControllerFactoryContainerC::Instance()->CreateController(SurveyControllerC::ID);
    // The cast gives null both for a missing controller and for one of another type. Nobody has
    // taken the object over yet, so it is deleted here; deleting null does nothing.
    m_poSurveyController = dynamic_cast<SurveyControllerC*>(screen);
    if (!Expect(m_poSurveyController != nullptr, __FILE__, __LINE__, "NULL != m_poSurveyController")) {
        delete screen;
        return;
    }
    // Set before SetController, so that the modifier is in place when the screen is handed to the
    // application.
    m_poSurveyController->KeepSurveyModifier(RUN_MODIFIER);
    SurveyModelC* model = m_poSurveyController->GetSurveyModel();

    switch (session.pointInputMode) {
    case WUP::POINT_SELECT: {
        model->SetPointId(StringC(session.pointId), true);
        // A job that does not open leaves the survey on the point id: the
        // session's occupation still runs, only its known position is not
        // used.
        ABL::JobHelperC job;
        ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
        SDI::PositionC position;
        // The lookup runs only with an open database and real-time output. The job helper lives to
        // the end of this case, so it outlasts the use of the database it opened.
        if (database != nullptr && realTimeOut && GetPosition(session.pointId, database, position)) {
            model->SetPosition(position);
        }
        break;
    }
    case WUP::POINT_TEMPLATE: {
        long index = 0; // the template index the editor wrote with "%d"; 0 when empty
        // Reads leading digits only: "12" gives 1, then 1 * 10 + 2 = 12, while "7a" stops at the
        // letter and gives 7. Text that starts with no digit gives 0.
        for (const char16_t* c = session.pointId; *c >= u'0' && *c <= u'9'; ++c) {
            index = index * 10 + (*c - u'0');
        }
        CCF::IDG::IdGeneratorCollectionC* templates =
            configurator != nullptr ? configurator->getIdGeneratorCollection() : nullptr;
        Expect(templates != nullptr && templates->SetCurrent(index, CPI::ID_CAT_SURVEY_POINTS) == CPI::RC_OK, __FILE__,
               __LINE__, "RC_OK == poIdGenColl->SetCurrent( lIndex, 0 )");
        break;
    }
    default:
        model->SetPointId(StringC(session.pointId), true);
        break;
    }

    Expect(SetController(m_poSurveyController), __FILE__, __LINE__, "SetController( m_poSurveyController )");
    // Integer division turns milliseconds into timer ticks and drops a remainder. The observer is
    // attached before the timer is set, so that the first tick already has its receiver.
    const long ticks = PROGRESS_MS / GUI::TimerC::lMS_PER_TICK;
    m_timerObserver.Attach(m_timer.GetSubject());
    m_timer.SetTimer(ticks, ticks);
}

// The timer stops before its observer detaches, and both observers detach while the object's
// members still exist, so that no notification arrives during their destruction.
WakeUpSurveyApplicationC::~WakeUpSurveyApplicationC()
{
    m_timer.KillTimer();
    m_timerObserver.Detach();
    m_wakeUpObserver.Detach();
}

// Resolves the id to a point of the job, takes that point's main entry and reads its position. A
// database error is logged and reported as false, like a point without a position; other
// exceptions pass through to the constructor.
bool WakeUpSurveyApplicationC::GetPosition(const char16_t* id, ODM::DbDatabaseC* database,
                                           SDI::PositionC& position) const
{
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const ODM::DbTechnicalPointRefC main =
            ABL::DBCommonFunctionsC::GetMain(ABL::DBCommonFunctionsC::GetAbstractPoint(StringC(id), database), database);
        // The result is kept until after the commit, so a lookup that finds no position still
        // commits. An error skips the commit, and the transaction object is destroyed before the
        // handler logs.
        const bool found = ABL::DBCommonFunctionsC::GetPosition(main, position);
        transaction.Commit();
        return found;
    } catch (const ODM::DbErrorC& error) {
        LogDbError(__FILE__, __LINE__, error);
        return false;
    }
}

void WakeUpSurveyApplicationC::OnWakeUpNotify(unsigned short, unsigned long type)
{
    LogWakeUp("WakeUpSurveyApplicationC::OnWakeUpNotify\n");
    switch (type) {
    case WUP::RTC_ALARM:
        LogWakeUp("WakeUp notification: WUP::RTC_ALARM\n");
        break;
    case WUP::SESSION_END_REACHED: {
        LogWakeUp("WakeUp notification: WUP::SESSION_END_REACHED\n");
        // Must come before EndOccupation: if ending the occupation closes the controller,
        // OnActiveControllerClosed would otherwise abort a session that has ended regularly.
        m_bSessionEnd = true;
        // Nobody attends the run: the occupation ends without a question.
        if (m_poSurveyController != nullptr) {
            Expect(m_poSurveyController->EndOccupation(), __FILE__, __LINE__,
                   "m_poSurveyController->EndOccupation()");
        }
        SwitchOff(SWITCH_OFF_PASSES);
        break;
    }
    default:
        // The cast makes the argument match "%d"; an unsigned long may be wider than an int.
        UTL::LogManagementC::Log(__FILE__, __LINE__, PROGRESS_LOG, "WakeUp notification: Unknown! %d \n",
                                 static_cast<int>(type));
        break;
    }
}

// Static, and the posted call captures only the number of passes, so a pass that is still waiting
// does not depend on the run object being alive.
void WakeUpSurveyApplicationC::SwitchOff(int passes)
{
    GUI::StopFirmwareI* stop = GUI::SubSystemC::GetStopFirmwareHandler();
    if (stop == nullptr) {
        return;
    }
    // A box left open would refuse the stop and keep the instrument on
    // after the session: nobody is there to answer it. Every open box
    // ends without an answer, and the stop follows once their loops have
    // closed them.
    GUI::DesktopC* desktop = GUI::DesktopC::Instance();
    // Each pass aborts the open boxes, posts the next pass and returns, because their loops can
    // only unwind after this call has ended. Starting with 10, boxes that keep reopening are
    // aborted ten times; the call with 0 goes on to the stop regardless.
    if (desktop->HasModal() && passes > 0) {
        desktop->AbortModals();
        GUI::PresentationLoopC::Post([passes] { SwitchOff(passes - 1); });
        return;
    }
    // The run stays out of the applications that the stop closes: it may be
    // the caller.
    GUI::AppMgntC* applications = GUI::AppMgntC::Instance();
    WakeUpSurveyApplicationC* run = nullptr;
    for (long i = 0; i < applications->GetAppCount() && run == nullptr; ++i) {
        // With no object at hand in a static method, the run is found by its type; the loop ends
        // at the first match.
        run = dynamic_cast<WakeUpSurveyApplicationC*>(applications->GetAppAt(i));
    }
    const bool removed = run != nullptr && applications->RemoveApp(run);
    stop->StopFirmware(false);
    // Only a run that was really taken out is put back, so that it stays registered if
    // StopFirmware returns.
    if (removed) {
        Expect(applications->AddApplication(run), __FILE__, __LINE__, "AddApplication( this )");
    }
}

void WakeUpSurveyApplicationC::OnTimerNotify(unsigned short, unsigned long)
{
    // The counter belongs to the library and not to the run, so a second run continues it. The log
    // shows seconds, for example 3 ticks as 60; the factor 20 must follow PROGRESS_MS if that
    // changes.
    ++g_ticks;
    UTL::LogManagementC::Log(__FILE__, __LINE__, PROGRESS_LOG, "WakeUpSurveyApplicationC::OnTimerNotify %d\n",
                             g_ticks * 20);
    StringC progress;
    (void)progress.Format(StringC(0, TOK_PROGRESS), static_cast<long>(m_sessionId)); // the token's own format
    GUI::DesktopC::Instance()->MessageShow(progress);
}

void WakeUpSurveyApplicationC::OnActiveControllerClosed(long id, long code)
{
    if (!m_bSessionEnd) {
        WUP::DataManagerC* store = WakeUpModelC::GetDataManager();
        Expect(store != nullptr && store->abortWakeUpSession() == CPI::RC_OK, __FILE__, __LINE__,
               "RC_OK == poDataMgr->abortWakeUpSession()");
    }
    if (id == CONTROLLER_ID) {
        // Cleared before the base class handles the close, so that a later session end or a caller
        // of GetSurveyController sees null and not a closed controller.
        m_poSurveyController = nullptr;
    }
    GUI::SingleControllerAppC::OnActiveControllerClosed(id, code);
}

} // namespace GBL
