/*
 * Shows the state of raw data logging on up to three tabs, refreshed by a timer. The tabs are
 * chosen when the dialog is constructed: the general page, a page for a ring buffer that is
 * switched on, and a reference page for a rover. At each tick the controller refreshes the dialog,
 * which passes the call to its pages, and these read the firmware and the job database afresh. A
 * change of the static flag closes the screen as F1 does.
 */
#include "Status/GBL_StatusLogging.h"

#include "GBL_Assert.h"
#include "GBL_ConfigRealTimeModeModel.h"
#include "GBL_Firmware.h"
#include "Status/GBL_StatusLines.h"

#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Dat/Dat_Mdb/DAT_MDB_MultiMDBControl.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTransaction.h"
#include "Qcf/QCF_RawDataRingBufferConfig.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"
#include "appframe/ABL_JobHelper.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_EditTime.h"
#include "appframe/ABL_ConfigScreenKeys.h"

namespace GBL {

namespace {

constexpr unsigned short STATUS_LOGGING_TOK_STATIC = 8041;
constexpr unsigned short STATUS_LOGGING_TOK_MOVING = 8042;
constexpr unsigned short STATUS_LOGGING_TOK_HELP = 7928;
constexpr double MAX_COUNT = 10000000.0;
constexpr auto STATUS_LOGGING_STRING = GUI::ComboLineCtrlC::IC_String;
constexpr auto STATUS_LOGGING_INTEGER = GUI::ComboLineCtrlC::IC_Integer;
constexpr auto STATUS_LOGGING_VALUE = GUI::ComboLineCtrlC::IC_Value;

GUI::ComboLineCtrlC* AddCount(GUI::StandardDialogC& page, unsigned short token)
{
    GUI::ComboLineCtrlC* line = StatusLines::Add(page, token, STATUS_LOGGING_INTEGER);
    // The integer kind gives the line a value input, so the pointer is used unchecked; a change of
    // kind here would need a check.
    line->GetValueInputCtrl()->SetRangeStd(0.0, MAX_COUNT);
    return line;
}

// The number of decimals must suit the rate: 50 ms is 0.05 sec and needs two, while one is enough
// for steps of 100 ms.
GUI::ComboLineCtrlC* AddSeconds(GUI::StandardDialogC& page, unsigned short token, long decimals)
{
    GUI::ComboLineCtrlC* line = StatusLines::Add(page, token, STATUS_LOGGING_VALUE);
    line->GetValueInputCtrl()->SetUnitStr(u"sec");
    line->GetValueInputCtrl()->SetDecimalPlaces(decimals);
    return line;
}

// A time of the firmware as local time text.
StringC LocalTimeText(const BSS::TIM::GpsC& time)
{
    // The conversion on the next line changes this object in place, so the text below is made from
    // the local time.
    BSS::TIM::ModJulC mjd(time);
    (void)mjd.toTimeBase(BSS::TIM::TB_LOCAL); // without a time zone the time stays as it is
    return GUI::EditTimeCtrlC::Time2String(mjd.getDate(), true);
}

// The tab of the reference page: the network service of a rover's first
// correction input.
unsigned short ReferenceTabToken()
{
    QCF::RtmeInConfigC input;
    // Just the first entry counts, even if a later one is active. An unreadable, empty or inactive
    // configuration falls through to the general token at the end; the empty test must come before
    // front().
    if (input.get() == CPI::RC_OK && !input.m_vecItems.empty() && input.m_vecItems.front().isActive()) {
        switch (input.m_vecItems.front().m_ucService) {
        case QCF::SERVICE_VRS:
            return 6143;
        case QCF::SERVICE_FKP:
            return 6142;
        default:
            break;
        }
    }
    return 7944;
}

} // namespace

// ----- general page -----

StatusLoggingGeneralDlgC::StatusLoggingGeneralDlgC()
{
    SetHelpTok(STATUS_LOGGING_TOK_HELP);
    SetColonPosLong(162);
    m_logging = StatusLines::Add(*this, 7930, STATUS_LOGGING_STRING);
    m_mode = StatusLines::Add(*this, 7931, STATUS_LOGGING_STRING);
    m_intervalCount = AddCount(*this, 7932);
    (void)InsertEmptyLineHalf();
    m_firstCount = AddCount(*this, 7933);
    m_secondCount = AddCount(*this, 7934);
    (void)InsertEmptyLineHalf();
    m_points = AddCount(*this, 7936);
}

// Returns -1 on a database error, so that the page can tell an unknown count from a job without
// points. If no job can be opened without an error, the count is 0.
long StatusLoggingGeneralDlgC::CountJobPoints()
{
    try {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        // Declared after the transaction, so the job helper is destroyed before it, also when an
        // exception leaves the block.
        ABL::JobHelperC job;
        long points = 0;
        if (ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB)) {
            points = static_cast<long>(ODM::DbTechnicalPointExtentC(database, true).Cardinality());
        }
        transaction.Commit();
        return points;
    } catch (const ODM::DbErrorC&) {
        // An error skips the Commit above, and the transaction object is destroyed while the
        // exception leaves the block.
        return -1;
    }
}

void StatusLoggingGeneralDlgC::RefreshControls()
{
    // Without a survey controller the page shows logging as off and both counters as 0.
    QSC::SVY::SurveyControllerC* survey = SurveyController();
    const bool logging = survey != nullptr && survey->isLoggingRawData();
    StatusLines::ShowToken(m_logging, logging ? 6343 : 6342);
    unsigned long intervalCount = 0;
    bool staticMode = true;
    unsigned long first = 0;
    unsigned long second = 0;
    if (survey != nullptr) {
        if (survey->getNumIntervalObs(intervalCount, staticMode) != CPI::RC_OK) {
            // A failed call may have changed one of the two values, so both go back to their
            // defaults together.
            intervalCount = 0;
            staticMode = true;
        }
        if (survey->getAllObservationCounters(first, second) != CPI::RC_OK) {
            first = 0;
            second = 0;
        }
    }
    // Mode and interval count are hidden while nothing is logged, but still written below, so they
    // are current when they appear again. The two observation counters stay visible.
    m_mode->SetInvisible(!logging);
    m_intervalCount->SetInvisible(!logging);
    StatusLines::ShowToken(m_mode, staticMode ? STATUS_LOGGING_TOK_STATIC : STATUS_LOGGING_TOK_MOVING);
    StatusLines::ShowNumber(m_intervalCount, static_cast<double>(intervalCount));
    StatusLines::ShowNumber(m_firstCount, static_cast<double>(first));
    StatusLines::ShowNumber(m_secondCount, static_cast<double>(second));
    // This opens a database transaction at each refresh, thus at each timer tick while the screen
    // is up.
    const long points = CountJobPoints();
    if (points < 0) {
        StatusLines::Clear(m_points);
    } else {
        StatusLines::ShowNumber(m_points, static_cast<double>(points));
    }
    GUI::StandardDialogC::RefreshControls();
}

// ----- ring-buffer page -----

StatusLoggingRingBufferDlgC::StatusLoggingRingBufferDlgC(int bufferNo) : m_bufferNo(bufferNo)
{
    SetHelpTok(STATUS_LOGGING_TOK_HELP);
    SetColonPosLong(144);
    // The buffer number is fixed for the life of the page, so it is written once here and no
    // pointer to its line is kept.
    StatusLines::ShowNumber(StatusLines::Add(*this, 7937, STATUS_LOGGING_INTEGER), bufferNo);
    (void)InsertEmptyLine();
    m_count = StatusLines::Add(*this, 7939, STATUS_LOGGING_INTEGER);
    m_mode = StatusLines::Add(*this, 7940, STATUS_LOGGING_STRING);
    m_rate = AddSeconds(*this, 7941, 2);
    (void)InsertEmptyLine();
    m_first = StatusLines::Add(*this, 7942, STATUS_LOGGING_STRING);
    m_last = StatusLines::Add(*this, 7943, STATUS_LOGGING_STRING);
}

void StatusLoggingRingBufferDlgC::RefreshControls()
{
    // Starts cleared, because without a survey controller the status call is skipped and the lines
    // below are still written: then 0 files, static mode and a rate of 0.
    DAT::MDB::RingBufferStatusDataT status{};
    QSC::SVY::SurveyControllerC* survey = SurveyController();
    (void)Expect(survey != nullptr && survey->getRingBufferStatus(m_bufferNo, status) == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK == QMN::CorvoSystemAccessorC::getCorvoSystemController()->getSurveyController()-> "
                 "getRingBufferStatus( m_iBufferNo, vBufferStatusData )");
    StatusLines::ShowNumber(m_count, status.files);
    StatusLines::ShowToken(m_mode, status.dynamicMode != 0 ? STATUS_LOGGING_TOK_MOVING : STATUS_LOGGING_TOK_STATIC);
    // The firmware gives milliseconds, the line shows seconds: 200 becomes 0.20.
    StatusLines::ShowNumber(m_rate, status.interval * 0.001);
    StatusLines::ShowText(m_first, LocalTimeText(status.slotStart));
    StatusLines::ShowText(m_last, LocalTimeText(status.lastEpoch));
    GUI::StandardDialogC::RefreshControls();
}

// ----- reference page -----

StatusLoggingReferenceDlgC::StatusLoggingReferenceDlgC()
{
    SetHelpTok(STATUS_LOGGING_TOK_HELP);
    SetColonPosLong(171);
    (void)InsertEmptyLine();
    m_rate = AddSeconds(*this, 7945, 1);
    // Needed because a refresh empties the line when the rate cannot be read.
    m_rate->SetEmptyAllowed(true);
}

void StatusLoggingReferenceDlgC::RefreshControls()
{
    CSC::CommonStatusControllerC* status = StatusController();
    unsigned long rateMs = 0;
    // The rate is shown just after a successful read, 1000 ms as 1.0 sec. A failure clears the
    // line, so no old rate stays on the page.
    if (status != nullptr && status->getRtmeInReferenceLoggingRate(&rateMs) == CPI::RC_OK) {
        StatusLines::ShowNumber(m_rate, rateMs * 0.001);
    } else {
        StatusLines::Clear(m_rate);
    }
    GUI::StandardDialogC::RefreshControls();
}

// ----- tabbed dialog -----

StatusLoggingTabbedDlgC::StatusLoggingTabbedDlgC()
{
    // New pages without ids: the dialog takes each.
    m_general = new StatusLoggingGeneralDlgC();
    (void)AddPage(m_general, 7929);

    QCF::RawDataRingBufferConfigC rings;
    if (Expect(rings.get() == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == oRingBufferConfig.get()")) {
        // The first buffer that is on gets the page and ends the search: with buffers 1 and 3 on,
        // buffer 1 is shown. The index counts from 0 and is also the number the page shows and
        // passes to the firmware. If none is on, or the configuration cannot be read, the pointer
        // stays null and there is no such tab.
        for (unsigned buffer = 0; buffer < QCF::RawDataRingBufferConfigC::BUFFERS; ++buffer) {
            if (rings.getBuffer(buffer).on) {
                m_ringBuffer = new StatusLoggingRingBufferDlgC(static_cast<int>(buffer));
                (void)AddPage(m_ringBuffer, 7938);
                break;
            }
        }
    }

    ConfigRealTimeModeModelC realTime;
    (void)realTime.LoadConfigData(); // always true: a failed read is logged and leaves the defaults
    // The reference page shows the logging rate of the correction input, so it is added in rover
    // mode alone.
    if (realTime.GetRealTimeMode() == ConfigRealTimeModeModelC::RTM_Rover) {
        m_reference = new StatusLoggingReferenceDlgC();
        (void)AddPage(m_reference, ReferenceTabToken());
    }
    SetCaptionTok(6915);
    SetTitleTok(7927);
}

// Refreshes each page that exists, whichever tab is in front. The ring-buffer and reference pages
// may not have been built, hence the null checks.
void StatusLoggingTabbedDlgC::RefreshControls()
{
    m_general->RefreshControls();
    if (m_ringBuffer != nullptr) {
        m_ringBuffer->RefreshControls();
    }
    if (m_reference != nullptr) {
        m_reference->RefreshControls();
    }
}

// ----- controller -----

StatusLoggingControllerC::StatusLoggingControllerC()
    : m_refreshObserver(&StatusLoggingControllerC::OnRefreshDialog, this),
      m_stateObserver(&StatusLoggingControllerC::OnStateChange, this)
{
}

// Both the timer and the static flag call back into this object, so the ticks are stopped and the
// state observer is released before its members are destroyed.
StatusLoggingControllerC::~StatusLoggingControllerC()
{
    m_timer.KillTimer();
    m_stateObserver.Detach();
}

// Builds the dialog before the timer starts, so the first tick finds pages to refresh.
void StatusLoggingControllerC::OnInitController()
{
    GUI::ControllerC::OnInitController();
    (void)AddDialog(DIALOG_ID, new StatusLoggingTabbedDlgC(), true); // a free id of a new controller: taken
    (void)SetActiveDialog(DIALOG_ID); // the dialog was just added: taken
    SetFunctionKey(GUI::FK_F1, FKDef(ABL::TOK_CONT, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(ABL::TOK_QUIT, this));
    // The timer counts in ticks, so the period in milliseconds is divided by the length of a tick.
    // The first delay and the repeat are the same.
    m_timer.SetTimer(REFRESH_MS / GUI::TimerC::lMS_PER_TICK, REFRESH_MS / GUI::TimerC::lMS_PER_TICK);
    m_refreshObserver.Attach(m_timer.GetSubject());
}

void StatusLoggingControllerC::OnControllerActivated()
{
    GUI::ControllerC::OnControllerActivated();
    // Without a status controller the screen still opens and refreshes, but a change of the static
    // flag no longer closes it.
    if (CSC::CommonStatusControllerC* status = StatusController()) {
        m_stateObserver.AttachHandle(status->getStaticFlagSubject());
    }
}

// The tick's parameters carry nothing needed here; the pages read their values themselves.
void StatusLoggingControllerC::OnRefreshDialog(unsigned short, unsigned long)
{
    if (GUI::BaseDialogC* dialog = GetDialog(DIALOG_ID)) {
        dialog->RefreshControls();
    }
}

// Any notification of the static flag closes the screen, whatever its new value, with the same
// exit code as F1.
void StatusLoggingControllerC::OnStateChange(unsigned short, unsigned long)
{
    (void)Close(GUI::EC_KEY_CONT, false); // a controller closes once: a later change finds it closed
}

void StatusLoggingControllerC::OnF1Pressed()
{
    (void)Close(GUI::EC_KEY_CONT, false); // as a change of the static flag
}

// Closes as F1 does but with the quit code, which lets the two exits be told apart.
void StatusLoggingControllerC::OnSHF6Pressed()
{
    (void)Close(GUI::EC_KEY_QUIT, false); // as F1
}

} // namespace GBL
