/*
 * Connects firmware subjects to what the user sees and hears. Each class binds its observers to
 * handler methods in its constructor, and Attach later links those observers to subjects looked up
 * through the accessors of GBL_Firmware, so no handler can be called before Attach has run. Most
 * handlers look only at the event or its parameter, or read a setting anew, and then show a text.
 * Two do more: OnPositionType compares each event with the position type remembered from the one
 * before, and OnSystemStart passes through a chain of checks before it hands a wake-up survey to
 * the application management.
 */
#include "GBL_EventProcess.h"

#include "GBL_Config.h"
#include "GBL_Firmware.h"
#include "GBL_WakeUpSurveyApplication.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Qcf/QCF_SatSettingsConfig.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"
#include "Qss/Qss_Hal/QSS_HAL_HardwareController.h"
#include "Wup/WUP_Controller.h"
#include "appframe/ABL_FrameworkSubjects.h"
#include "appframe/ABL_LogTexts.h"
#include "appframe/ABL_MessageLog.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_MsgInfo.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_SurveyExecuteTester.h"
#include "Api/ODM_DbDatabaseInfo.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/RSC_Beep.h"

#include <cstdio>
#include <memory>

namespace GBL {

namespace {

// Text tokens of the message line and the boxes.
// The fewer-than-five-satellites warning comes with the raw-data logging's
// mode: event 0 while moving, any other while static.
constexpr unsigned short TOK_LESS_FIVE_SATS_MOVING = 8052;
constexpr unsigned short TOK_LESS_FIVE_SATS_STATIC = 8053;
constexpr unsigned short TOK_WAAS_RESET = 4130;
constexpr unsigned short TOK_WAKE_UP_SESSION = 4972;
constexpr unsigned short TOK_FLOAT_LOST = 4390;
constexpr unsigned short TOK_FIX_LOST = 4391;
constexpr unsigned short TOK_LOSS_OF_LOCK = 4389;
constexpr unsigned short EVENT_PROCESS_TOK_DOP_LIMIT = 8104;
constexpr unsigned short TOK_REF_LINK_DOWN = 4388;
constexpr unsigned short TOK_BAD_REF_POSITION = 4387;

// Message numbers of the boxes.
constexpr unsigned long MSG_LESS_FIVE_SATS_MOVING = 1723;
constexpr unsigned long MSG_LESS_FIVE_SATS_STATIC = 1724;
constexpr unsigned short LOGGING_MOVING = 0;
constexpr unsigned long MSG_WAAS_RESET = 974;
constexpr long EVENT_PROCESS_BOX_INFORMATION = 0;

// The temperature warnings: framework messages 56 and 57, warning boxes
// with one acknowledge answer.
constexpr long BOX_WARNING = 1;
constexpr long EVENT_PROCESS_ANSWER_ACKNOWLEDGE = 2;
// The other side is not tested by a number of its own: any event but 1 is shown and logged as too
// low.
constexpr unsigned short TEMPERATURE_TOO_HIGH = 1;

// The wake-up subject's real-time-clock alarm.
constexpr unsigned long WAKE_UP_ALARM = 1;
// The command whose preconditions a wake-up survey needs.
constexpr long WAKE_UP_APPLICATION = 10069;

// Coordinate classes and sub-classes of the position type.
constexpr int CLASS_NAVIGATION = 40;
// The class arrives in the upper half of the position-type parameter and the sub-class in the
// lower half. The sub-classes below are told apart only under this class.
constexpr int CLASS_PHASE = 35;
constexpr int SUB_FLOAT = 2;
constexpr int SUB_FLOAT_REFINED = 3;
constexpr int SUB_FIXED = 4;

// The loss-of-lock warning switch of the satellite settings.
constexpr bool LOSS_OF_LOCK_WARNING_ON = true;

void showOnMessageLine(unsigned short token)
{
    GUI::DesktopC::Instance()->MessageShow(token, 0);
}

void showBox(unsigned short token, unsigned long number)
{
    (void)ABL::ShowMessageBox(EVENT_PROCESS_BOX_INFORMATION, number, ABL::MsgInfoC(0, token)); // an information: nothing to decide
}

// A null subject is skipped, so the observer simply stays unattached and its handler is never
// called through it.
void attachTo(OBS::ObserverC& observer, BSS::TSK::SubjectC* subject)
{
    if (subject != nullptr) {
        observer.AttachHandle(subject);
    }
}

} // namespace

// ----- the presentation task's observers -----

GblSystemEventProcessC::GblSystemEventProcessC()
    : m_lessFiveSatsObserver(&GblSystemEventProcessC::OnLessFiveSatsTracked, this),
      m_waasResetObserver(&GblSystemEventProcessC::OnWaasReset, this)
{
}

// The two controllers are looked up separately, so when one is missing the observer of the other
// is still attached.
void GblSystemEventProcessC::Attach()
{
    if (QSC::SVY::SurveyControllerC* survey = SurveyController()) {
        attachTo(m_lessFiveSatsObserver, survey->getLessFiveSatTrackedSubject());
    }
    if (CSC::CommonStatusControllerC* status = CommonStatusController()) {
        attachTo(m_waasResetObserver, status->getWaasResetSubject());
    }
}

// The event number itself carries the logging mode, and the second parameter is not needed. Mode 0
// gives the moving text and box number, while 1 or any higher value gives the static pair.
void GblSystemEventProcessC::OnLessFiveSatsTracked(unsigned short mode, unsigned long)
{
    if (mode == LOGGING_MOVING) {
        showBox(TOK_LESS_FIVE_SATS_MOVING, MSG_LESS_FIVE_SATS_MOVING);
    } else {
        showBox(TOK_LESS_FIVE_SATS_STATIC, MSG_LESS_FIVE_SATS_STATIC);
    }
}

void GblSystemEventProcessC::OnWaasReset(unsigned short, unsigned long)
{
    showBox(TOK_WAAS_RESET, MSG_WAAS_RESET);
}

// ----- the application task's observers -----

GblApplicationEventProcessC::GblApplicationEventProcessC()
    : m_systemStartObserver(&GblApplicationEventProcessC::OnSystemStart, this),
      m_temperatureObserver(&GblApplicationEventProcessC::OnTemperature, this),
      m_wakeUpObserver(&GblApplicationEventProcessC::OnWakeUp, this),
      m_dopLimitObserver(&GblApplicationEventProcessC::OnDopLimit, this),
      m_positionTypeObserver(&GblApplicationEventProcessC::OnPositionType, this),
      m_lossOfLockObserver(&GblApplicationEventProcessC::OnLossOfLock, this),
      m_refLinkDownObserver(&GblApplicationEventProcessC::OnRefLinkDown, this),
      m_badRefPosObserver(&GblApplicationEventProcessC::OnBadRefPosition, this),
      m_badRefOutPosObserver(&GblApplicationEventProcessC::OnBadRefPosition, this)
{
}

// Every source is asked for on its own, so a missing hardware, wake-up or status controller costs
// only the observers that depend on it. The last six observers all hang on the common status
// controller and stay unattached together when it is null.
void GblApplicationEventProcessC::Attach()
{
    m_systemStartObserver.Attach(ABL::GetSystemStartSubject());
    if (QSS::HAL::HardwareControllerC* hardware = QMN::CorvoSystemAccessorC::getCorvoHWController()) {
        m_temperatureObserver.AttachHandle(hardware->getTemperatureSubject());
    }
    std::fputs("Attach to wake-up subject\n", stdout);
    if (WUP::ControllerC* wakeUp = QMN::CorvoSystemAccessorC::getWakeUpController()) {
        m_wakeUpObserver.AttachHandle(wakeUp->getWakeUpSubject());
    }
    if (CSC::CommonStatusControllerC* status = CommonStatusController()) {
        attachTo(m_dopLimitObserver, status->getDopLimitSubject());
        attachTo(m_positionTypeObserver, status->getPositionTypeSubject());
        attachTo(m_lossOfLockObserver, status->getLoLSubject());
        attachTo(m_refLinkDownObserver, status->getRefLinkDownSubject());
        attachTo(m_badRefPosObserver, status->getBadRefPosSubject());
        // A second observer for the same handler: the two reference position subjects are
        // separate, but the user gets the same text for both.
        attachTo(m_badRefOutPosObserver, status->getBadRefOutPosSubject());
    }
}

// Covers all nine observers without asking which ones Attach really linked, so it relies on Detach
// accepting an observer that was never attached. An observer added to Attach needs its line here
// too, or it would still point at this object after the task's hook has run.
void GblApplicationEventProcessC::Detach()
{
    m_systemStartObserver.Detach();
    m_temperatureObserver.Detach();
    m_wakeUpObserver.Detach();
    m_dopLimitObserver.Detach();
    m_positionTypeObserver.Detach();
    m_lossOfLockObserver.Detach();
    m_refLinkDownObserver.Detach();
    m_badRefPosObserver.Detach();
    m_badRefOutPosObserver.Detach();
}

// Starts the wake-up survey if the receiver was switched on for one. The checks run in order and
// each failure returns with a line on stdout: start reason, active session, then preconditions of
// the command. Only after all three is the measuring job changed, so a start that is turned down
// by them leaves the job alone.
void GblApplicationEventProcessC::OnSystemStart(unsigned short, unsigned long)
{
    std::fputs("Are we started because a wake up session?\n", stdout);
    if (!WakeUpSurveyApplicationC::IsWakeUpSessionStart()) {
        std::fputs("No, we did not start because a wake up session\n", stdout);
        return;
    }
    std::fputs("Yes, we started because a wake up session\n", stdout);
    // Without the session the run would take an empty set name and antenna
    // height into the active configuration.
    WUP::InfoC session;
    // The session data is read here only to prove that there is an active session; its fields are
    // not used further in this method.
    if (!WakeUpSurveyApplicationC::GetActiveWakeUpSession(session)) {
        std::fputs("No active wake up session: the wake up survey is not started\n", stdout);
        return;
    }
    // The tester is asked about the command without executing it. The survey itself is started
    // further down through the application management.
    ABL::SurveyExecuteTesterC tester;
    tester.SetCommandId(WAKE_UP_APPLICATION);
    if (!tester.CanExecute()) {
        std::fputs("Preconditions for wake up session NOT fullfilled\n", stdout);
        return;
    }
    std::fputs("Preconditions for wake up session fullfilled\n", stdout);
    const std::string jobFile = WakeUpSurveyApplicationC::GetMeasJobFileName();
    // An empty name means there is no job to activate. The survey is then started with whatever
    // measuring job is already active.
    if (!jobFile.empty()) {
        const ABL::AppSystemInfoC::eDevicesT device = WakeUpSurveyApplicationC::GetMeasJobDevice();
        ODM::DbDatabaseInfoC job;
        job.SetDatabaseName(jobFile.c_str());
        std::printf("m_strActiveMeasJob: %s\n", job.GetDatabaseName());
        std::printf("m_eActiveMeasDevice: %d\n", static_cast<int>(device));
        // A job that does not open leaves the measuring job as it was; the
        // session still runs.
        (void)ABL::AppSystemInfoC::Instance()->ActivateMeasJob(job, device);
    }
    // The unique pointer keeps ownership until SetActiveApp has accepted the application. If it is
    // refused, the object is destroyed at the end of this method; releasing it before the call
    // would leak it in that case.
    auto survey = std::make_unique<WakeUpSurveyApplicationC>();
    if (GUI::AppMgntC::Instance()->SetActiveApp(survey.get())) {
        (void)survey.release(); // the application management owns it now
    } else {
        std::fputs("The wake up survey could not be started\n", stdout);
    }
}

void GblApplicationEventProcessC::OnTemperature(unsigned short event, unsigned long)
{
    // One flag picks message number, text and log line together, so they cannot disagree: event 1
    // gives message 56 with text 5295, and event 0 or 2 gives message 57 with text 5294. The log
    // line is written after the call that shows the box has returned.
    const bool tooHigh = event == TEMPERATURE_TOO_HIGH;
    (void)ABL::ShowMessage(ABL::MsgDefC(BOX_WARNING, tooHigh ? 56 : 57, ABL::MsgDefC::FRAMEWORK_TEXT_APP,
                                        tooHigh ? 5295 : 5294, UTL::TextTableC::NO_TEXT,
                                        EVENT_PROCESS_ANSWER_ACKNOWLEDGE)); // a warning: nothing to decide
    ABL::LogMessage(tooHigh ? ABL::szLogInstrumentTempHigh : ABL::szLogInstrumentTempLow);
}

// Here the parameter tells the kind of wake-up, not the event number. Anything but the alarm is
// ignored.
void GblApplicationEventProcessC::OnWakeUp(unsigned short, unsigned long param)
{
    if (param != WAKE_UP_ALARM) {
        return;
    }
    WUP::ControllerC* wakeUp = QMN::CorvoSystemAccessorC::getWakeUpController();
    WUP::DataManagerC* store = wakeUp != nullptr ? wakeUp->getDataManager() : nullptr;
    WUP::InfoC session;
    // The order matters: the store must be known to exist before it is read, and the session id
    // means something only after a successful read. Id 0 counts as no session, so nothing is shown
    // for it.
    if (store == nullptr || store->getActiveWakeUpSessionData(session) != CPI::RC_OK || session.unSessionId == 0) {
        return;
    }
    StringC text;
    // The session id is put into the text of the token; if formatting fails, no message appears.
    if (text.Format(StringC(0, TOK_WAKE_UP_SESSION), static_cast<int>(session.unSessionId))) {
        GUI::DesktopC::Instance()->MessageShow(text);
    }
}

void GblApplicationEventProcessC::OnDopLimit(unsigned short, unsigned long)
{
    // The check of the set in use, whichever set a page loaded last.
    ConfigC::CQControlT control = ConfigC::CQ_Off;
    // Filled by the call below because it returns both values together. The decision rests on the
    // control type alone.
    double maximum = 0.0;
    ConfigC::GetActiveSetCQ(control, maximum);
    // The type starts as off, so the warning also stays away if the call leaves it untouched.
    if (control != ConfigC::CQ_Off) {
        showOnMessageLine(EVENT_PROCESS_TOK_DOP_LIMIT);
    }
}

// Reports changes in position quality by comparing the new type with the last one. Losing a fix or
// a float gives a text, and gaining a fix gives a beep. A class other than navigation or phase
// neither shows anything nor changes what is remembered.
void GblApplicationEventProcessC::OnPositionType(unsigned short, unsigned long param)
{
    // Both values are packed into one parameter, class above sub-class. For example 0x00230004
    // splits into class 35 and sub-class 4, a fixed phase position.
    const int newClass = static_cast<int>(param >> 16);
    const int newSubClass = static_cast<int>(param & 0xFFFF);
    const int lastClass = m_lastPosition.GetCoordinateClass();
    const int lastSubClass = m_lastPosition.GetCoordinateSubClass();
    const auto remember = [this](int coordClass, int subClass) {
        m_lastPosition.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT{coordClass});
        m_lastPosition.SetCoordinateSubClass(SDI::PositionC::CoordinateSubClassEnumT{subClass});
    };
    // A loss is reported only when the last position was a phase one. Since navigation is
    // remembered afterwards, further navigation events stay silent until a phase position has come
    // in between.
    if (newClass == CLASS_NAVIGATION) {
        if (lastClass == CLASS_PHASE && lastSubClass == SUB_FLOAT) {
            showOnMessageLine(TOK_FLOAT_LOST);
        } else if (lastClass == CLASS_PHASE && lastSubClass == SUB_FIXED) {
            showOnMessageLine(TOK_FIX_LOST);
        }
        // The remembered sub-class must not be the fixed one here. With 2 stored, a following fix
        // differs from it and beeps, and a following float is not mistaken for a lost fix.
        remember(CLASS_NAVIGATION, SUB_FLOAT);
    } else if (newClass == CLASS_PHASE && newSubClass == SUB_FIXED) {
        // Only the step to fixed beeps. A run of events with sub-class 4 gives one beep, at its
        // start.
        if (lastSubClass != SUB_FIXED) {
            RSC::Beep(0);
        }
        remember(CLASS_PHASE, SUB_FIXED);
    } else if (newClass == CLASS_PHASE) {
        if (lastSubClass == SUB_FIXED) {
            showOnMessageLine(TOK_FIX_LOST);
        }
        const bool floatKind = newSubClass == SUB_FLOAT || newSubClass == SUB_FLOAT_REFINED;
        // Both float kinds are remembered as they come, while an unknown sub-class keeps the
        // previous one: after 3, an event with 9 leaves 3 in place.
        remember(CLASS_PHASE, floatKind ? newSubClass : lastSubClass);
    }
}

// The switch is read from the settings at each event, so a change by the user counts from the next
// event on. If the settings cannot be read, the loss is neither shown nor logged.
void GblApplicationEventProcessC::OnLossOfLock(unsigned short, unsigned long)
{
    QCF::SatSettingsConfigC settings;
    if (settings.get() != CPI::RC_OK || settings.getFlag() != LOSS_OF_LOCK_WARNING_ON) {
        return;
    }
    showOnMessageLine(TOK_LOSS_OF_LOCK);
    ABL::LogMessage(ABL::szLogLossOfLock);
}

// The subject's event number is checked because only the link going down has a text; other events
// are passed over.
void GblApplicationEventProcessC::OnRefLinkDown(unsigned short event, unsigned long)
{
    if (event == POS::CTL::EV_REF_LINK_DOWN) {
        showOnMessageLine(TOK_REF_LINK_DOWN);
    }
}

void GblApplicationEventProcessC::OnBadRefPosition(unsigned short, unsigned long)
{
    showOnMessageLine(TOK_BAD_REF_POSITION);
}

} // namespace GBL
