/*
 * Shows how a survey occupation is going, on one page for a receiver standing still and another
 * for a moving one. The controller reads the static flag when it is first activated, creates the
 * page that fits, and closes the screen when the flag's subject reports a change. It adds and
 * activates the page before calling BuildDialog, so a refresh can come before there are lines, and
 * both pages test their first line pointer for null. After that RefreshControls reads the raw-data
 * log settings, decides whether the page has anything to show, and fills or greys the lines.
 */
#include "Status/GBL_GpsStatusSurveyOccupInfo.h"

#include "GBL_Assert.h"
#include "GBL_ConfigPointOccupation.h"
#include "GBL_Firmware.h"
#include "Status/GBL_StatusLines.h"

#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Qcf/QCF_OccupationConfig.h"
#include "Qcf/QCF_RawDataLogConfig.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"
#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_EditCtrl.h"
#include "utilkit/UTL_Format.h"

#include <algorithm>
#include <string>

namespace GBL {

namespace {

constexpr unsigned short GPS_STATUS_SURVEY_OCCUP_INFO_TOK_CAPTION = 6915;
constexpr unsigned short GPS_STATUS_SURVEY_OCCUP_INFO_TOK_CONT = 6225;
constexpr auto GPS_STATUS_SURVEY_OCCUP_INFO_STRING = GUI::ComboLineCtrlC::IC_String;
constexpr auto GPS_STATUS_SURVEY_OCCUP_INFO_INTEGER = GUI::ComboLineCtrlC::IC_Integer;
constexpr auto GPS_STATUS_SURVEY_OCCUP_INFO_VALUE = GUI::ComboLineCtrlC::IC_Value;
constexpr auto TIME = GUI::ComboLineCtrlC::IC_Time;
constexpr auto FRACTION = GUI::ComboLineCtrlC::IC_Fraction;
// The raw-data log's observation logging: static only, static and moving.
constexpr uint8_t LOG_STATIC = 1;
constexpr uint8_t LOG_STATIC_AND_MOVING = 2;
// Position kind of the status controller: the last position, a failed one
// keeping the static position.
constexpr unsigned char POSITION_KIND_STATIC_KEPT = 1;

// One decimal place for the line; `unit` is null for a plain number such as GDOP.
GUI::ComboLineCtrlC* AddDecimalLine(GUI::StandardDialogC& page, unsigned short token, const char16_t* unit)
{
    GUI::ComboLineCtrlC* line = StatusLines::Add(page, token, GPS_STATUS_SURVEY_OCCUP_INFO_VALUE);
    line->GetValueInputCtrl()->SetDecimalPlaces(1);
    if (unit != nullptr) {
        line->GetValueInputCtrl()->SetUnitStr(unit);
    }
    return line;
}

// A line that UpdateControls found without data: greyed and empty.
void Disable(GUI::ComboLineCtrlC* line)
{
    (void)Expect(line->SetCtrlState(GUI::BaseCtrlC::CS_Disabled), __FILE__, __LINE__,
                 "poCtrl->SetCtrlState( GUI::BaseCtrlC::CS_Disabled )");
    StatusLines::Clear(line);
}

// The control's own state carries the decision: RefreshControls sets it from ProgressInUse and
// UpdateControls reads it back here.
bool IsDisabled(const GUI::ComboLineCtrlC* line) { return line->GetCtrlState() == GUI::BaseCtrlC::CS_Disabled; }

void ShowGpsTime(GUI::ComboLineCtrlC* line, const BSS::TIM::GpsC& time)
{
    StatusLines::ShowTime(line, BSS::TIM::ModJulC(time).getDate());
}

// The logging interval in whole seconds, as the receiver's log takes it.
void ShowLoggingInterval(GUI::ComboLineCtrlC* line, bool read, unsigned long intervalMs)
{
    // The division drops part of a second: 15000 ms gives 15, and 1500 ms gives 1.
    if (read) {
        StatusLines::ShowNumber(line, static_cast<double>(intervalMs / 1000));
    } else {
        StatusLines::Clear(line);
    }
}

void ShowIntervalObservations(GUI::ComboLineCtrlC* line, QSC::SVY::SurveyControllerC* survey)
{
    unsigned long count = 0;
    // Filled by the call but not looked at, so the static and the moving page can share this
    // function.
    bool staticMode = false;
    if (survey != nullptr && survey->getNumIntervalObs(count, staticMode) == CPI::RC_OK) {
        StatusLines::ShowNumber(line, static_cast<double>(count));
    } else {
        StatusLines::Clear(line);
    }
}

// GDOP of the last position (a failed one keeping the static position).
void ShowGdop(GUI::ComboLineCtrlC* line, CSC::CommonStatusControllerC* status)
{
    ODM::PositionC position;
    SDI::GPSMeasDataImplC meas;
    SDI::GPSDOPsImplC dops;
    // The order of the tests matters: getPosition fills `meas`, and only then can the DOPs be
    // taken from it. `position` is there because the call asks for it.
    if (status != nullptr &&
        status->getPosition(status->getPositionHandleLast(POSITION_KIND_STATIC_KEPT), &position, &meas) ==
            CPI::RC_OK &&
        meas.getDOPs(dops)) {
        StatusLines::ShowNumber(line, dops.getGDOP());
    } else {
        StatusLines::Clear(line);
    }
}

// Whether the occupation settings of the current set stop a static
// occupation by a criterion whose progress the page can show.
bool ProgressInUse()
{
    // Loaded anew on each call, so a change of the occupation settings while the page is open
    // shows at the next refresh.
    ConfigPointOccupationControllerC occupation;
    (void)occupation.LoadConfigData(); // the controller has its model: true
    const ConfigPointOccupationModelC& model = *occupation.GetModel();
    switch (model.GetRealTimeMode()) {
    case ConfigRealTimeModeModelC::RTM_Rover:
        // With automatic stop, a criterion other than ACCURACY_INDICATOR counts. Without it, only
        // those whose value is above ACCURACY_INDICATOR do, so this test depends on the order of
        // the QCF values.
        return model.GetAutoStop() ? model.GetRealTimeStopCriteria() != QCF::ACCURACY_INDICATOR
                                   : model.GetRealTimeStopCriteria() > QCF::ACCURACY_INDICATOR;
    case ConfigRealTimeModeModelC::RTM_None:
        // Without real time, either automatic stop or a chosen post-processing criterion is
        // enough.
        return model.GetAutoStop() || model.GetPostProcessStopCriteria() != QCF::NO_INDICATOR;
    default:
        return false;
    }
}

} // namespace

// ----- static page -----

StaSurveyStaticDlgC::StaSurveyStaticDlgC()
    : m_survey(SurveyController()), m_status(StatusController()), m_refresh(*this, REFRESH_MS)
{
    SetCaptionTok(GPS_STATUS_SURVEY_OCCUP_INFO_TOK_CAPTION);
    SetTitleTok(8105);
    SetHelpTok(6117);
}

// Must run once, after the page was added to the controller: a second call would add the lines
// again.
void StaSurveyStaticDlgC::BuildDialog()
{
    SetColonPosLong(180);
    m_completed = StatusLines::Add(*this, 8106, FRACTION); // P_OBS_COMPLETED_TOK
    // The share is kept as 0.0 to 1.0, the same range UpdateControls limits it to.
    m_completed->GetValueInputCtrl()->SetRangeStd(0.0, 1.0);
    m_completed->GetValueInputCtrl()->SetDecimalPlaces(1);
    // A progress query that fails leaves the line alone, so this zero stands until the first one
    // succeeds.
    StatusLines::ShowNumber(m_completed, 0.0);
    m_timeToGo = StatusLines::Add(*this, 8107, TIME); // P_TIME_TO_GO_TOK
    (void)InsertEmptyLine();
    m_timeAtPoint = StatusLines::Add(*this, 6173, TIME); // P_TIME_AT_POINT_STATIC_TOK
    m_cycleSlips = StatusLines::Add(*this, 8108, GPS_STATUS_SURVEY_OCCUP_INFO_STRING); // P_CYCLE_SLIPS_TOK
    m_gdop = AddDecimalLine(*this, 6885, nullptr);        // P_GDOP_TOK
    (void)InsertEmptyLine();
    m_rate = AddDecimalLine(*this, 6172, u"s");                 // P_OBS_REC_RATE_TOK
    m_observations = StatusLines::Add(*this, 6171, GPS_STATUS_SURVEY_OCCUP_INFO_INTEGER);    // P_STATIC_OBS_TOK
}

// Relies on the states of the two progress lines, which RefreshControls must set before this call.
void StaSurveyStaticDlgC::UpdateControls(unsigned long staticRateMs)
{
    // True because the caller has read the log already; it would not get here otherwise.
    ShowLoggingInterval(m_rate, true, staticRateMs);

    // Asked for by the call and not shown; the page uses the second time.
    BSS::TIM::GpsC first;
    BSS::TIM::GpsC atPoint;
    if (m_status != nullptr && m_status->getPositionTiming(&first, &atPoint) == CPI::RC_OK) {
        ShowGpsTime(m_timeAtPoint, atPoint);
    } else {
        StatusLines::Clear(m_timeAtPoint);
    }

    // The survey controller is asked for progress just when both lines are in use; greyed lines
    // are emptied instead.
    if (!IsDisabled(m_completed) && !IsDisabled(m_timeToGo)) {
        float progress = 0.0f;
        long remaining = 0;
        if (m_survey != nullptr && m_survey->getOccupationIndicatorStatus(&progress, &remaining) == CPI::RC_OK) {
            // Kept within the line's range: a progress of 1.04 shows as 1.0.
            StatusLines::ShowNumber(m_completed, std::clamp(static_cast<double>(progress), 0.0, 1.0));
            // The remaining time is shown as a time of day in GPS week 0, so 90000 ms reads as one
            // minute and thirty seconds. A negative value becomes 0 before the cast, which would
            // otherwise turn it into a huge unsigned number.
            ShowGpsTime(m_timeToGo, BSS::TIM::GpsC(0, remaining < 0 ? 0 : static_cast<unsigned long>(remaining)));
        }
    } else {
        StatusLines::Clear(m_completed);
        StatusLines::Clear(m_timeToGo);
    }

    ShowIntervalObservations(m_observations, m_survey);

    unsigned short l1 = 0;
    unsigned short l2 = 0;
    if (m_survey != nullptr && m_survey->getStaticCycleSlips(l1, l2) == CPI::RC_OK) {
        // Two counts in one text line: 2 slips on the first and none on the second give "2 / 0".
        StatusLines::ShowText(m_cycleSlips, StringC(UTL::WidenUtf8(std::to_string(l1) + " / " + std::to_string(l2))));
    } else {
        StatusLines::Clear(m_cycleSlips);
    }
    ShowGdop(m_gdop, m_status);
}

void StaSurveyStaticDlgC::RefreshControls()
{
    // Null until BuildDialog has run; a refresh that comes earlier only draws the empty page.
    if (m_completed != nullptr) {
        QCF::RawDataLogConfigC logging; // read once for the whole page
        // The data is looked at only after a successful read. A log that can't be read counts as
        // one that doesn't record, and the page is greyed.
        const bool records = logging.get() == CPI::RC_OK && (logging.getData().logMode == LOG_STATIC ||
                                                             logging.getData().logMode == LOG_STATIC_AND_MOVING);
        if (records) {
            // In use the progress lines show values but take no focus. The state has to be set
            // before UpdateControls, which reads it to decide whether to ask for progress.
            const GUI::BaseCtrlC::CtrlStateT state =
                ProgressInUse() ? GUI::BaseCtrlC::CS_FocusUnable : GUI::BaseCtrlC::CS_Disabled;
            (void)Expect(m_completed->SetCtrlState(state), __FILE__, __LINE__,
                         "m_poObsCompleted->SetCtrlState( eState )");
            (void)Expect(m_timeToGo->SetCtrlState(state), __FILE__, __LINE__, "m_poTimeToGo->SetCtrlState( eState )");
            UpdateControls(logging.getData().staticRate);
        } else {
            for (GUI::ComboLineCtrlC* line :
                 {m_completed, m_timeToGo, m_timeAtPoint, m_cycleSlips, m_gdop, m_rate, m_observations}) {
                Disable(line);
            }
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

// ----- moving page -----

StaSurveyMovingDlgC::StaSurveyMovingDlgC() : m_survey(SurveyController()), m_refresh(*this, REFRESH_MS)
{
    SetCaptionTok(GPS_STATUS_SURVEY_OCCUP_INFO_TOK_CAPTION);
    SetTitleTok(6170);
    SetHelpTok(6116);
}

void StaSurveyMovingDlgC::BuildDialog()
{
    SetColonPosLong(171);
    (void)InsertEmptyLine();
    m_fiveSatsSince = StatusLines::Add(*this, 6169, TIME); // P_5_SATS_SINCE_TOK
    (void)InsertEmptyLine();
    (void)InsertEmptyLine();
    m_gdop = AddDecimalLine(*this, 6885, nullptr); // P_GDOP_TOK
    (void)InsertEmptyLine();
    m_rate = AddDecimalLine(*this, 6172, u"s");              // P_OBS_REC_RATE_TOK
    m_observations = StatusLines::Add(*this, 6167, GPS_STATUS_SURVEY_OCCUP_INFO_INTEGER); // P_MOVING_OBS_TOK
}

void StaSurveyMovingDlgC::RefreshControls()
{
    // BuildDialog hasn't run yet: there is nothing to fill, so only the base class draws.
    if (m_fiveSatsSince == nullptr) {
        GUI::StandardDialogC::RefreshControls();
        return;
    }
    QCF::RawDataLogConfigC logging;
    const bool read = logging.get() == CPI::RC_OK;
    // A failed read keeps the page in use, unlike on the static page, and just the interval line
    // goes empty. After a good read the log must record moving observations and a sensor must be
    // activated.
    const bool shown = !read || (logging.getData().logMode == LOG_STATIC_AND_MOVING &&
                                 ABL::SystemStateC::Instance()->IsSensorActivated());
    if (!shown) {
        for (GUI::ComboLineCtrlC* line : {m_fiveSatsSince, m_gdop, m_rate, m_observations}) {
            Disable(line);
        }
        GUI::StandardDialogC::RefreshControls();
        return;
    }
    BSS::TIM::GpsC since;
    if (m_survey != nullptr && m_survey->get5SatsSinceTime(since) == CPI::RC_OK) {
        ShowGpsTime(m_fiveSatsSince, since);
    } else {
        StatusLines::Clear(m_fiveSatsSince);
    }
    // The status controller is fetched at each refresh, while the survey controller is the one
    // found when the page was made.
    ShowGdop(m_gdop, StatusController());
    // When `read` is false the rate passed here is ignored and the line emptied.
    ShowLoggingInterval(m_rate, read, logging.getData().kinematicRate);
    ShowIntervalObservations(m_observations, m_survey);
    GUI::StandardDialogC::RefreshControls();
}

// ----- screen -----

StaSurveyOccupInfoControllerC::StaSurveyOccupInfoControllerC()
    : m_staticFlagObserver(&StaSurveyOccupInfoControllerC::OnStaticFlagChanged, this)
{
}

// Detached here so that a change of the static flag can't call into a screen that is being
// destroyed.
StaSurveyOccupInfoControllerC::~StaSurveyOccupInfoControllerC()
{
    m_staticFlagObserver.Detach();
}

// Can run more than once in the life of the screen. The page, the F1 key and the observer are set
// up the first time, and later calls return at the test for an existing page.
void StaSurveyOccupInfoControllerC::OnControllerActivated()
{
    GUI::ControllerC::OnControllerActivated();
    if (GetDialog(OISD_OccupationInfoStatic) != nullptr || GetDialog(OIMD_OccupationInfoMoving) != nullptr) {
        return; // the page of this screen's life is there
    }
    CSC::CommonStatusControllerC* status = StatusController();
    // Without a status controller the flag is unknown and the moving page is taken.
    if (status != nullptr && status->getStaticFlag()) {
        auto* page = new StaSurveyStaticDlgC;
        (void)Expect(AddDialog(OISD_OccupationInfoStatic, page, true), __FILE__, __LINE__,
                     "AddDialog( OISD_OccupationInfoStatic, poStaticDlg )");
        (void)Expect(SetActiveDialog(OISD_OccupationInfoStatic), __FILE__, __LINE__,
                     "SetActiveDialog( OISD_OccupationInfoStatic )");
        // Called directly so that the values are there at once and not only after the first timer
        // tick.
        page->BuildDialog();
        page->RefreshControls();
    } else {
        auto* page = new StaSurveyMovingDlgC;
        (void)Expect(AddDialog(OIMD_OccupationInfoMoving, page, true), __FILE__, __LINE__,
                     "AddDialog( OIMD_OccupationInfoMoving, poMovingDlg )");
        (void)Expect(SetActiveDialog(OIMD_OccupationInfoMoving), __FILE__, __LINE__,
                     "SetActiveDialog( OIMD_OccupationInfoMoving )");
        page->BuildDialog();
        page->RefreshControls();
    }
    SetFunctionKey(GUI::FK_F1, FKDef(0, GPS_STATUS_SURVEY_OCCUP_INFO_TOK_CONT, FKDef::FLAG_ENABLED, this));
    if (status != nullptr) {
        // Attached last, so that a change of the flag can't close the screen while its page is
        // still being built. Without a status controller nothing is observed, and the screen stays
        // until the user closes it.
        m_staticFlagObserver.AttachHandle(status->getStaticFlagSubject());
    }
}

// The arguments are ignored: a notification closes the screen whatever the new value is.
void StaSurveyOccupInfoControllerC::OnStaticFlagChanged(unsigned short, unsigned long)
{
    (void)Close(GUI::EC_KEY_CONT, false); // a screen closes once: a later change finds it closed
}

void StaSurveyOccupInfoControllerC::OnF1Pressed()
{
    (void)Close(GUI::EC_KEY_CONT, false); // as a change of the static flag
}

} // namespace GBL
