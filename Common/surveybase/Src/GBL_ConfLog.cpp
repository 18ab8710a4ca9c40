/*
 * Loads a configuration set's raw-data logging item into one model, lets two dialogs edit it and
 * writes it back. Data goes from ReadItem to the model, from RefreshControls to the lines, back
 * through UpdateData, and through WriteItem over a freshly read item. The files sub-page works on
 * the same model object as the main page, so its edits stay in memory until the main page stores.
 * The mode line steers the main page: a selection there shows or hides the time lines, locks the
 * rate and, through the dialog's subject, adds or removes F6. A dialog has to have its model
 * before its lines are filled, and UpdateData has to run before the store.
 */
#include "GBL_ConfLog.h"

#include "GBL_Assert.h"
#include "GBL_ConfigRealTimeModeModel.h"
#include "GBL_Firmware.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Qcf/QCF_RawDataLogConfig.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_MsgInfo.h"
#include "appframe/ABL_OnOffLine.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_Desktop.h"

#include <cstdio>
#include <span>
#include <string>

namespace GBL {

namespace {

using ModeT = ConfigRealTimeModeModelC::RealTimeModeT;

constexpr unsigned short CONF_LOG_TOK_CAPTION = 7546;
constexpr unsigned short CONF_LOG_TOK_TITLE = 7286;
constexpr unsigned short CONF_LOG_TOK_HELP = 5782;
constexpr unsigned short CONF_LOG_TOK_MODE = 8044;
constexpr unsigned short TOK_LOG_AFTER = 8045;
constexpr unsigned short TOK_LOG_FOR_MINIMUM = 8046;
constexpr unsigned short CONF_LOG_TOK_RATE = 8047;
constexpr unsigned short TOK_FILES_TITLE = 8048;
constexpr unsigned short TOK_FILES_HELP = 5780;
constexpr short FILES_COLON_POSITION = 171;
constexpr unsigned short TOK_SPLIT = 6155;
constexpr unsigned short CONF_LOG_TOK_INTERVAL = 8049;
constexpr unsigned short TOK_TRACKS = 8050;
constexpr unsigned short CONF_LOG_TOK_DELETE = 8051;
constexpr unsigned short TOK_DELETE_AFTER = 6154;
constexpr unsigned short TOK_NO_REAL_TIME = 5924;
constexpr unsigned short CONF_LOG_V_YES_TOK = ABL::OnOffLineCtrlC::TOK_YES;
constexpr unsigned short CONF_LOG_V_NO_TOK = ABL::OnOffLineCtrlC::TOK_NO;
constexpr unsigned short TOK_OFF = 4889;
constexpr unsigned short CONF_LOG_TOK_STATIC = 8055;
constexpr unsigned short TOK_ALWAYS = 8056;
constexpr unsigned short TOK_NO_REFERENCE = 8057;
constexpr long CONF_LOG_BOX_QUERY = 2;
constexpr long CONF_LOG_ANSWER_NO = 8;

constexpr uint32_t CONF_LOG_MS_PER_SECOND = 1000;
constexpr uint32_t CONF_LOG_MS_PER_MINUTE = 60000;
// The limits are kept in the unit the line shows, seconds here and minutes below, and are
// multiplied to milliseconds for the item. The largest, 30000 s, gives 30000000 ms and fits 32
// bits.
constexpr uint32_t LOG_AFTER_MIN_S = 1, LOG_AFTER_MAX_S = 30000, LOG_AFTER_FALLBACK_S = 5;
constexpr uint32_t LOG_FOR_MIN_MIN = 5, LOG_FOR_MAX_MIN = 180;
constexpr uint32_t RATE_MIN_MS = 50, RATE_MAX_MS = 300000, RATE_FALLBACK_MS = 5000;
// These texts are labels and values at once: RateOfText parses the selected text to get the
// milliseconds, so an entry has to begin with a plain number of seconds. The position is the item
// id. The first and last entries, 50 ms and 300000 ms, match RATE_MIN_MS and RATE_MAX_MS.
constexpr const char16_t* CONF_LOG_RATES[] = {u"0.05s", u"0.1s",  u"0.2s",  u"0.5s",  u"1.0s",   u"2.0s",   u"3.0s",
                                     u"4.0s",  u"5.0s",  u"6.0s",  u"10.0s", u"12.0s",  u"15.0s",  u"20.0s",
                                     u"30.0s", u"60.0s", u"120.0s", u"180.0s", u"240.0s", u"300.0s"};

// The split intervals: the item id is the interval in milliseconds.
constexpr ABL::ChoiceItemsT CONF_LOG_INTERVALS = {{4509, 60000},    {4508, 300000},   {8059, 600000},   {8060, 1800000},
                                         {8061, 3600000},  {8062, 7200000},  {8063, 10800000}, {8066, 21600000},
                                         {8064, 43200000}, {8065, 86400000}};
// Ten minutes; it has to be one of the ids listed above, since it is selected by id when the
// stored interval is not in the list.
constexpr long INTERVAL_FALLBACK_MS = 600000;
// The delete-after choices, by item id.
struct DeleteAfterT {
    // A period is held as whole weeks plus remaining milliseconds, the two parts a GpsC is built
    // from.
    unsigned short token;
    unsigned short week;
    uint32_t ms;
};
// The position in this table is the combo item id, and the DA_ constants below name the positions,
// so both change together. Four weeks and two days is week 4 plus 2 * 86400000 = 172800000 ms, the
// same milliseconds as the plain two-day entry; only the week tells them apart.
constexpr DeleteAfterT DELETE_AFTER[] = {
    {8067, 0, 86400000}, {8068, 0, 172800000}, {8069, 1, 0}, {6131, 4, 172800000}};
constexpr long DA_ONE_DAY = 0, DA_TWO_DAYS = 1, DA_ONE_WEEK = 2, DA_FOUR_WEEKS_TWO_DAYS = 3;
constexpr ABL::ChoiceItemsT CONF_LOG_YES_NO = {{CONF_LOG_V_YES_TOK, 1}, {CONF_LOG_V_NO_TOK, 0}};

// The mode line's token for a stored mode in a real-time mode.
unsigned short modeToken(long realTimeMode, uint8_t mode)
{
    // A reference has just yes and no, so a stored LM_Always also shows as yes. Taking the line
    // back turns it into LM_Static, because modeOfToken maps yes to that mode.
    if (realTimeMode == ModeT::RTM_Reference) {
        return mode == ConfLogModelC::LM_Off ? CONF_LOG_V_NO_TOK : CONF_LOG_V_YES_TOK;
    }
    switch (mode) {
    case ConfLogModelC::LM_Off: return TOK_OFF;
    case ConfLogModelC::LM_Static: return CONF_LOG_TOK_STATIC;
    case ConfLogModelC::LM_Always: return TOK_ALWAYS;
    // Takes LM_NoReference and unknown values. Outside a rover they show as "always", because the
    // list for a set without real time has no "no reference" item to select.
    default: return realTimeMode == ModeT::RTM_Rover ? TOK_NO_REFERENCE : TOK_ALWAYS;
    }
}

// The stored mode of a token; false for a token that names none.
bool modeOfToken(unsigned short token, uint8_t& mode)
{
    // The reverse of modeToken, except that two tokens share a mode: "static" and "yes" both give
    // LM_Static, "off" and "no" both give LM_Off. An unknown token still sets LM_Off, and the
    // false result makes UpdateData count it as a change.
    switch (token) {
    case TOK_OFF:
    case CONF_LOG_V_NO_TOK: mode = ConfLogModelC::LM_Off; return true;
    case CONF_LOG_TOK_STATIC:
    case CONF_LOG_V_YES_TOK: mode = ConfLogModelC::LM_Static; return true;
    case TOK_ALWAYS: mode = ConfLogModelC::LM_Always; return true;
    case TOK_NO_REFERENCE: mode = ConfLogModelC::LM_NoReference; return true;
    default: mode = ConfLogModelC::LM_Off; return false;
    }
}

long realTimeModeOf(const CCF::ConfigSetProxyPtrT& proxy)
{
    // Uses a temporary model on the same set, so the answer is read anew at every call and the
    // page's own model is not touched. A failed load does not end the function; the mode the
    // temporary model then holds is returned.
    ConfigRealTimeModeModelC realTime;
    realTime.SetConfigSetProxy(proxy);
    (void)Expect(realTime.LoadConfigData(), __FILE__, __LINE__, "oRealTimeModel.LoadConfigData()");
    return realTime.GetRealTimeMode();
}

GUI::ComboLineCtrlC* newValueLine(long id, unsigned short label, double minimum, double maximum, const char16_t* unit)
{
    GUI::ComboLineCtrlC* line = ABL::NewValueLine(id, label, GUI::ComboLineCtrlC::IC_Value, minimum, maximum, 0);
    line->GetValueInputCtrl()->SetUnitStr(StringC(unit));
    ABL::ShowValue(line, minimum);
    return line;
}

// The milliseconds of `time`, or `fallback` when they lie outside
// [minimum, maximum]; the week stays.
BSS::TIM::GpsC inRange(const BSS::TIM::GpsC& time, uint32_t minimum, uint32_t maximum, uint32_t fallback)
{
    // Both limits are allowed values. With the log-after limits 1000 to 30000000 ms, a stored 0
    // becomes 5000 while 30000000 stays.
    const uint32_t ms = time.getMilliseconds();
    return BSS::TIM::GpsC(time.getWeek(), ms >= minimum && ms <= maximum ? ms : fallback);
}

} // namespace

// ----- model -----

void ConfLogModelC::ReadItem(const QCF::RawDataLogConfigC& item, bool receiverStatic)
{
    const QCF::RawDataLogConfigC::DataT& data = item.getData();
    m_ucLogMode = data.logMode;
    m_oLogAfter = inRange(data.logAfterTime, LOG_AFTER_MIN_S * CONF_LOG_MS_PER_SECOND, LOG_AFTER_MAX_S * CONF_LOG_MS_PER_SECOND,
                          LOG_AFTER_FALLBACK_S * CONF_LOG_MS_PER_SECOND);
    m_oLogForMinimum = inRange(data.logForMinimum, LOG_FOR_MIN_MIN * CONF_LOG_MS_PER_MINUTE, LOG_FOR_MAX_MIN * CONF_LOG_MS_PER_MINUTE,
                               LOG_FOR_MIN_MIN * CONF_LOG_MS_PER_MINUTE);
    // The page has one rate line for two stored rates. With staticRate 1000 and kinematicRate 20,
    // a static receiver shows 1000; a moving one gets 20, which is below 50 and so becomes 5000.
    const uint32_t rate = receiverStatic ? data.staticRate : data.kinematicRate;
    m_ulRate = rate >= RATE_MIN_MS && rate <= RATE_MAX_MS ? rate : RATE_FALLBACK_MS;
    // The split and delete values are taken over without a range check;
    // ConfLogFilesDlgC::RefreshControls picks a substitute for those its lists do not hold.
    m_bSplitFiles = data.splitFiles;
    m_oSplitTime = data.fileSplitTime;
    m_bSplitTracks = data.splitTracks;
    m_bDeleteFiles = data.deleteFiles;
    m_oDeleteAfter = data.deleteFilesAfter;
}

void ConfLogModelC::WriteItem(QCF::RawDataLogConfigC& item) const
{
    // Works on a copy of all the data and sets it back whole, so a field not assigned below goes
    // back as it was read.
    QCF::RawDataLogConfigC::DataT data = item.getData();
    data.logMode = m_ucLogMode;
    data.logAfterTime = m_oLogAfter;
    data.logForMinimum = m_oLogForMinimum;
    // Happens even if the rate was not edited: rates of 1000 static and 5000 kinematic, loaded on
    // a static receiver, are both 1000 after a store.
    data.staticRate = m_ulRate;
    data.kinematicRate = m_ulRate;
    data.splitFiles = m_bSplitFiles;
    data.fileSplitTime = m_oSplitTime;
    data.splitTracks = m_bSplitTracks;
    data.deleteFiles = m_bDeleteFiles;
    data.deleteFilesAfter = m_oDeleteAfter;
    item.setData(data);
}

// ----- main dialog -----

ConfLogDlgC::ConfLogDlgC(ConfLogModelC* model)
    : m_mode(ABL::NewChoiceLine(LINE_MODE, CONF_LOG_TOK_MODE, {})),
      m_logAfter(newValueLine(LINE_LOG_AFTER, TOK_LOG_AFTER, LOG_AFTER_MIN_S, LOG_AFTER_MAX_S, u"s")),
      m_logForMinimum(newValueLine(LINE_LOG_FOR_MINIMUM, TOK_LOG_FOR_MINIMUM, LOG_FOR_MIN_MIN, LOG_FOR_MAX_MIN, u"min")),
      m_rate(ABL::NewChoiceLine(LINE_RATE, CONF_LOG_TOK_RATE, {})),
      m_modeObserver(&ConfLogDlgC::OnModeChanged, this)
{
    SetCaptionTok(CONF_LOG_TOK_CAPTION);
    SetTitleTok(CONF_LOG_TOK_TITLE);
    SetHelpTok(CONF_LOG_TOK_HELP);
    // newValueLine leaves the line at its minimum, 1 s; the start value wanted here is the 5 s
    // fallback.
    m_logAfter->GetValueInputCtrl()->SetValueStd(LOG_AFTER_FALLBACK_S);
    for (long index = 0; index < static_cast<long>(std::size(CONF_LOG_RATES)); ++index) {
        (void)m_rate->GetComboBoxCtrl()->AddItemStr(StringC(CONF_LOG_RATES[index]), index); // the ids differ: never refused
    }
    (void)SetModel(model); // a page takes any model
    // Has to follow SetModel, since the real-time mode comes from the set of the model. Without a
    // model an empty proxy is used.
    FillModes();
    (void)AddCtrl(m_mode); // a new line with an id of its own: never refused
    (void)AddCtrl(m_logAfter); // as above
    (void)AddCtrl(m_logForMinimum); // as above
    (void)InsertEmptyLine();
    (void)AddCtrl(m_rate); // as above
    // Attached last, so that selection events from building the lines do not reach OnModeChanged
    // in a half-built dialog.
    m_modeObserver.Attach(m_mode->GetComboBoxCtrl()->GetSubject());
}

// The body runs before the members and base classes are destroyed, so a late event cannot call
// into a dialog that is partly gone.
ConfLogDlgC::~ConfLogDlgC() { m_modeObserver.Detach(); }

uint32_t ConfLogDlgC::RateOfText(const StringC& text)
{
    std::string ascii;
    for (const char16_t c : text.View()) {
        // A character outside ASCII becomes '?', which ends the number for sscanf instead of being
        // cut to some unrelated byte.
        ascii.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    float seconds = 0.0f;
    // %f reads the leading number and stops at the unit: "0.05s" gives 0.05 and in the end 50 ms.
    // Text without a leading number takes the fallback.
    if (std::sscanf(ascii.c_str(), "%f", &seconds) != 1) {
        seconds = static_cast<float>(RATE_FALLBACK_MS) / CONF_LOG_MS_PER_SECOND;
    }
    // The half rounds to the nearest millisecond. A float can lie just under its decimal value:
    // 0.7 is held as 0.69999999, which would be cut to 699 without it.
    return static_cast<uint32_t>(static_cast<double>(seconds) * CONF_LOG_MS_PER_SECOND + 0.5);
}

void ConfLogDlgC::FillModes()
{
    const ConfLogModelC* model = Model();
    const long realTimeMode = realTimeModeOf(model != nullptr ? model->GetConfigSetProxy() : CCF::ConfigSetProxyPtrT());
    // An unchanged real-time mode keeps the list and its selection. The member starts at -1 so
    // that the first call fills the list.
    if (realTimeMode == m_realTimeMode) {
        return;
    }
    m_realTimeMode = realTimeMode;
    GUI::ComboBoxCtrlC* box = m_mode->GetComboBoxCtrl();
    // The selection goes with the items, so RefreshControls selects the mode again after this
    // call.
    box->RemoveAllItems();
    static constexpr unsigned short ROVER[] = {TOK_OFF, CONF_LOG_TOK_STATIC, TOK_ALWAYS, TOK_NO_REFERENCE};
    static constexpr unsigned short REFERENCE[] = {CONF_LOG_V_YES_TOK, CONF_LOG_V_NO_TOK};
    // The full list serves a rover and also a mode that is neither reference nor none.
    std::span<const unsigned short> tokens(ROVER);
    if (realTimeMode == ModeT::RTM_Reference) {
        tokens = REFERENCE;
    } else if (realTimeMode == ModeT::RTM_None) {
        // Cuts by position: TOK_NO_REFERENCE has to stay the last entry of ROVER.
        tokens = tokens.first(3); // no "no reference data" without real time
    }
    // The token is also the item id, which lets RefreshControls select with the result of
    // modeToken.
    for (const unsigned short token : tokens) {
        (void)box->AddItemTok(token, 0, token); // the ids differ: never refused
    }
}

bool ConfLogDlgC::IsLoggingOff() const
{
    const unsigned short token = m_mode->GetComboBoxCtrl()->GetSelectedTok();
    return token == TOK_OFF || token == CONF_LOG_V_NO_TOK;
}

void ConfLogDlgC::RefreshControls()
{
    // Comes first because the set's real-time mode may have changed, and the token selected next
    // has to be in the list for that mode.
    FillModes();
    if (const ConfLogModelC* model = Model()) {
        (void)Expect(m_mode->GetComboBoxCtrl()->SetSelectedId(modeToken(m_realTimeMode, model->GetLogMode())),
                     __FILE__, __LINE__, "poModeCombo->SetSelectedId( usToken )");
        // Milliseconds to the unit of the line: 5000 shows as 5 s, and below 300000 shows as 5
        // min.
        m_logAfter->GetValueInputCtrl()->SetValueStd(model->GetLogAfter().getMilliseconds() * 0.001);
        m_logForMinimum->GetValueInputCtrl()->SetValueStd(model->GetLogForMinimum().getMilliseconds() /
                                                          static_cast<double>(CONF_LOG_MS_PER_MINUTE));
        // A stored rate no text shows exactly selects nothing.
        m_rate->GetComboBoxCtrl()->SetEmpty();
        for (long index = 0; index < static_cast<long>(std::size(CONF_LOG_RATES)); ++index) {
            if (RateOfText(StringC(CONF_LOG_RATES[index])) == model->GetLoggingRate()) {
                (void)m_rate->GetComboBoxCtrl()->SetSelectedId(index); // listed: never refused
            }
        }
    }
    // Called explicitly, with or without a model, so that visibility, the rate lock and the
    // controller's F6 key follow the refreshed mode line without relying on a selection event.
    ApplyMode();
    GUI::StandardDialogC::RefreshControls();
}

void ConfLogDlgC::UpdateData()
{
    ConfLogModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    uint8_t mode = ConfLogModelC::LM_Off;
    // The token decides the mode; what the line shows may differ from what was stored. A reference
    // stored with LM_Always shows yes, comes back as LM_Static, and so marks the model modified
    // without an edit.
    bool changed = !modeOfToken(m_mode->GetComboBoxCtrl()->GetSelectedTok(), mode);
    changed = changed || mode != model->GetLogMode();
    model->SetLogMode(mode);
    // Only the milliseconds are edited; the weeks stay.
    const BSS::TIM::GpsC logAfter(
        model->GetLogAfter().getWeek(),
        static_cast<uint32_t>(m_logAfter->GetValueInputCtrl()->GetValueStd() * CONF_LOG_MS_PER_SECOND + 0.5));
    // The time lines are read even while hidden, so their values survive a mode that does not use
    // them. The half rounds to the nearest millisecond.
    const BSS::TIM::GpsC logForMinimum(
        model->GetLogForMinimum().getWeek(),
        static_cast<uint32_t>(m_logForMinimum->GetValueInputCtrl()->GetValueStd() * CONF_LOG_MS_PER_MINUTE + 0.5));
    // An empty box means the stored rate has no matching text, such as 2500 ms. That rate is kept,
    // and leaving the line alone is not a change.
    const uint32_t rate =
        m_rate->GetComboBoxCtrl()->IsEmpty() ? model->GetLoggingRate() : RateOfText(m_rate->GetComboBoxCtrl()->GetSelectedStr());
    changed = changed || logAfter != model->GetLogAfter() || logForMinimum != model->GetLogForMinimum() ||
              rate != model->GetLoggingRate();
    model->SetLogAfter(logAfter);
    model->SetLogForMinimum(logForMinimum);
    model->SetLoggingRate(rate);
    if (changed) {
        model->Modified(true);
    }
}

void ConfLogDlgC::OnModeChanged(unsigned short event, unsigned long)
{
    if (event == GUI::ComboBoxCtrlC::EV_SELECTED) {
        ApplyMode();
    }
}

void ConfLogDlgC::ApplyMode()
{
    const unsigned short token = m_mode->GetComboBoxCtrl()->GetSelectedTok();
    // The two times matter just for logging while reference data is missing, so the other modes
    // hide them.
    const bool times = token == TOK_NO_REFERENCE;
    m_logAfter->SetInvisible(!times);
    m_logForMinimum->SetInvisible(!times);
    // Tokens 0 and NO_KEY are treated as no selection: without a mode there is no rate to edit.
    ABL::SetLineEditable(m_rate, !IsLoggingOff() && token != 0 && token != FKDef::NO_KEY);
    // Sent at every call, even if on or off did not change; the controller's handler just sets F6
    // again, so repeats do no harm.
    m_subject.Notify(IsLoggingOff() ? EV_LoggingOff : EV_LoggingOn, 0);
}

// ----- files dialog -----

ConfLogFilesDlgC::ConfLogFilesDlgC(ConfLogModelC* model)
    : m_split(ABL::NewChoiceLine(LINE_SPLIT, TOK_SPLIT, CONF_LOG_YES_NO)),
      m_interval(ABL::NewChoiceLine(LINE_INTERVAL, CONF_LOG_TOK_INTERVAL, CONF_LOG_INTERVALS)),
      m_tracks(ABL::NewChoiceLine(LINE_TRACKS, TOK_TRACKS, CONF_LOG_YES_NO)),
      m_delete(ABL::NewChoiceLine(LINE_DELETE, CONF_LOG_TOK_DELETE, CONF_LOG_YES_NO)),
      m_deleteAfter(ABL::NewChoiceLine(LINE_DELETE_AFTER, TOK_DELETE_AFTER, {})),
      m_splitObserver(&ConfLogFilesDlgC::OnLineChanged, this),
      m_deleteObserver(&ConfLogFilesDlgC::OnLineChanged, this)
{
    SetColonPosLong(FILES_COLON_POSITION);
    SetCaptionTok(CONF_LOG_TOK_CAPTION);
    SetTitleTok(TOK_FILES_TITLE);
    SetHelpTok(TOK_FILES_HELP);
    // The table position becomes the item id, which UpdateData later uses as index into the same
    // table.
    for (long id = 0; id < static_cast<long>(std::size(DELETE_AFTER)); ++id) {
        (void)m_deleteAfter->GetComboBoxCtrl()->AddItemTok(DELETE_AFTER[id].token, 0, id); // never refused
    }
    (void)AddCtrl(m_split); // a new line with an id of its own: never refused
    (void)AddCtrl(m_interval); // as above
    (void)InsertEmptyLine();
    (void)AddCtrl(m_tracks); // as above
    (void)InsertEmptyLine();
    (void)AddCtrl(m_delete); // as above
    (void)AddCtrl(m_deleteAfter); // as above
    // Both lines report to the same handler, because ApplyStates works out the locks of all
    // dependent lines from scratch.
    m_splitObserver.Attach(m_split->GetComboBoxCtrl()->GetSubject());
    m_deleteObserver.Attach(m_delete->GetComboBoxCtrl()->GetSubject());
    (void)SetModel(model); // a page takes any model
    // Comes after SetModel so the lines start with the model's values; here the dialog fills
    // itself, while the main dialog is refreshed by its controller.
    RefreshControls();
}

ConfLogFilesDlgC::~ConfLogFilesDlgC()
{
    m_splitObserver.Detach();
    m_deleteObserver.Detach();
}

void ConfLogFilesDlgC::RefreshControls()
{
    if (const ConfLogModelC* model = Model()) {
        ABL::SelectChoice(m_split, model->GetSplitFiles() ? 1 : 0);
        // An interval missing from the list is refused, and ten minutes is selected instead. A
        // stored 900000 ms shows as 600000, and UpdateData then sees a difference and takes 600000
        // into the model.
        if (!m_interval->GetComboBoxCtrl()->SetSelectedId(model->GetSplitTime().getMilliseconds())) {
            ABL::SelectChoice(m_interval, INTERVAL_FALLBACK_MS);
        }
        ABL::SelectChoice(m_tracks, model->GetSplitTracks() ? 1 : 0);
        ABL::SelectChoice(m_delete, model->GetDeleteFiles() ? 1 : 0);
        const BSS::TIM::GpsC& after = model->GetDeleteAfter();
        // Works back from weeks and milliseconds to a list entry. No milliseconds means one week,
        // whatever the week count; 172800000 ms means two days in week 0 and four weeks two days
        // otherwise. The rest falls to one day: 259200000 ms, three days, shows as one day and is
        // taken back as that.
        long choice = DA_ONE_DAY;
        if (after.getMilliseconds() == 0) {
            choice = DA_ONE_WEEK;
        } else if (after.getMilliseconds() == DELETE_AFTER[DA_TWO_DAYS].ms) {
            choice = after.getWeek() != 0 ? DA_FOUR_WEEKS_TWO_DAYS : DA_TWO_DAYS;
        }
        ABL::SelectChoice(m_deleteAfter, choice);
    }
    // Reads the selections made above, so it has to come after them.
    ApplyStates();
    GUI::StandardDialogC::RefreshControls();
}

void ConfLogFilesDlgC::UpdateData()
{
    ConfLogModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    const bool split = ABL::SelectedChoice(m_split) == 1;
    const bool tracks = ABL::SelectedChoice(m_tracks) == 1;
    const bool remove = ABL::SelectedChoice(m_delete) == 1;
    const long interval = ABL::SelectedChoice(m_interval);
    // The week part is kept and just the milliseconds are replaced; an id that is not positive
    // counts as no selection and gives ten minutes.
    const BSS::TIM::GpsC splitTime(model->GetSplitTime().getWeek(),
                                   static_cast<uint32_t>(interval > 0 ? interval : INTERVAL_FALLBACK_MS));
    long choice = ABL::SelectedChoice(m_deleteAfter);
    // The id is about to index the table, so no selection or an id beyond its end becomes one day
    // first.
    if (choice < 0 || choice >= static_cast<long>(std::size(DELETE_AFTER))) {
        choice = DA_ONE_DAY;
    }
    const BSS::TIM::GpsC deleteAfter(DELETE_AFTER[choice].week, DELETE_AFTER[choice].ms);
    // All five values are compared as one block, so an untouched dialog leaves the model and its
    // modified mark alone.
    if (split != model->GetSplitFiles() || splitTime != model->GetSplitTime() || tracks != model->GetSplitTracks() ||
        remove != model->GetDeleteFiles() || deleteAfter != model->GetDeleteAfter()) {
        model->SetSplitFiles(split);
        model->SetSplitTime(splitTime);
        model->SetSplitTracks(tracks);
        model->SetDeleteFiles(remove);
        model->SetDeleteAfter(deleteAfter);
        model->Modified(true);
    }
}

void ConfLogFilesDlgC::OnLineChanged(unsigned short event, unsigned long)
{
    if (event == GUI::ComboBoxCtrlC::EV_SELECTED) {
        ApplyStates();
    }
}

void ConfLogFilesDlgC::ApplyStates()
{
    // The locks are nested: without splitting the other lines are locked, and the delete-after
    // line needs both splitting and deleting set to yes. A locked line keeps its selection, and
    // UpdateData still reads it.
    const bool split = ABL::SelectedChoice(m_split) == 1;
    for (GUI::ComboLineCtrlC* line : {m_interval, m_tracks, m_delete}) {
        ABL::SetLineEditable(line, split);
    }
    ABL::SetLineEditable(m_deleteAfter, split && ABL::SelectedChoice(m_delete) == 1);
}

// ----- files sub-page -----

void ConfLogFilesControllerC::OnInitController()
{
    // The model has to be set on this controller beforehand. One of another type casts to null,
    // and the dialog then neither fills its lines nor writes them back.
    m_poDialog = new ConfLogFilesDlgC(dynamic_cast<ConfLogModelC*>(GetModel()));
    (void)AddDialog(DLG_FILES, m_poDialog, true); // the controller's only dialog, added once: never refused
    (void)SetActiveDialog(DLG_FILES, true); // added just above: never refused
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
}

void ConfLogFilesControllerC::OnF1Pressed()
{
    if (m_poDialog == nullptr) {
        return;
    }
    // Changes the shared model only; nothing is stored until the main page is confirmed.
    m_poDialog->UpdateData();
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

// ----- controller -----

ConfLogControllerC::ConfLogControllerC() : m_dialogObserver(&ConfLogControllerC::OnLoggingSwitched, this)
{
    (void)SetModel(new ConfLogModelC); // a configuration model: never refused
}

// Stops the dialog's on/off events before this controller's members are destroyed.
ConfLogControllerC::~ConfLogControllerC() { m_dialogObserver.Detach(); }

bool ConfLogControllerC::LoadConfigData()
{
    ConfLogModelC* model = LogModel();
    QCF::RawDataLogConfigC item;
    if (model == nullptr || item.get(model->GetConfigSetProxy()) != CPI::RC_OK) {
        return false;
    }
    CSC::CommonStatusControllerC* status = StatusController();
    // Without a status controller the receiver counts as moving, so the kinematic rate is loaded.
    model->ReadItem(item, status != nullptr && status->getStaticFlag());
    return true;
}

bool ConfLogControllerC::StoreConfigData()
{
    ConfLogModelC* model = LogModel();
    if (model == nullptr) {
        return false;
    }
    // A new item is read here, not one kept from loading, so a change made meanwhile to a field
    // outside the model is not overwritten with an old value.
    QCF::RawDataLogConfigC item;
    if (!Expect(item.get(model->GetConfigSetProxy()) == CPI::RC_OK, __FILE__, __LINE__,
                "RC_OK == oRawDataLogConfig.get( poModel->GetConfigSetProxy() )")) {
        item.setDefault(); // the page's values over the item's defaults
    }
    model->WriteItem(item);
    return item.activate(model->GetConfigSetProxy(), true) == CPI::RC_OK;
}

void ConfLogControllerC::UpdateModel()
{
    // The dialog does not exist before OnInitController; until then the model stays as loaded.
    if (m_poDialog != nullptr) {
        m_poDialog->UpdateData();
    }
}

void ConfLogControllerC::OnInitController()
{
    m_poDialog = new ConfLogDlgC(LogModel());
    // Attached before the RefreshControls call below, because the event which that call sends
    // through ApplyMode is what first sets F6 to match the stored mode.
    m_dialogObserver.Attach(m_poDialog->GetSubject());
    (void)AddDialog(DLG_LOG, m_poDialog, true); // the controller's only dialog, added once: never refused
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    m_poDialog->RefreshControls();
    (void)SetActiveDialog(DLG_LOG, true); // added just above: never refused
}

void ConfLogControllerC::OnLoggingSwitched(unsigned short event, unsigned long)
{
    if (event == ConfLogDlgC::EV_LoggingOff) {
        // With logging off there are no files to split or delete, so the key to that sub-page is
        // taken away.
        SetFunctionKey(GUI::FK_F6, FKDef(0, FKDef::NO_KEY));
    } else {
        SetFunctionKey(GUI::FK_F6, FKDef(0, TOK_FILES, FKDef::FLAG_ENABLED, this));
    }
    ActivateFunctionKeys();
}

void ConfLogControllerC::OnF1Pressed()
{
    ConfLogModelC* model = LogModel();
    if (m_poDialog == nullptr || model == nullptr) {
        return;
    }
    // Asks for confirmation when the set would have neither real time nor logging. It looks at the
    // mode line, since the model does not have the edit yet. Testing TOK_OFF is enough: the "no"
    // token is listed for a reference only.
    if (realTimeModeOf(model->GetConfigSetProxy()) == ModeT::RTM_None &&
        m_poDialog->GetModeLine()->GetComboBoxCtrl()->GetSelectedTok() == TOK_OFF) {
        // Answering no returns to the mode line with the model still unchanged; another answer
        // goes on to the store.
        if (ABL::ShowMessageBox(CONF_LOG_BOX_QUERY, MSG_NO_REAL_TIME_NO_LOGGING, ABL::MsgInfoC(0, TOK_NO_REAL_TIME)) ==
            CONF_LOG_ANSWER_NO) {
            (void)Expect(m_poDialog->SetFocusCtrl(m_poDialog->GetModeLine()), __FILE__, __LINE__,
                         "SetFocusCtrl( poModeLine )");
            return;
        }
    }
    // Has to precede SaveChanges, which would otherwise work on the values from before the edit.
    UpdateModel();
    if (!SaveChanges(false)) {
        GUI::DesktopC::Instance()->MessageShow(ABL::MSG_NOT_STORED);
        return;
    }
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

void ConfLogControllerC::OnF6Pressed()
{
    // The sub-page is created at the first press and reused while it is still registered. Its
    // model is set before it is added, because its OnInitController builds the dialog from it. The
    // two dialogs write different fields of that model, so neither UpdateData overwrites the
    // other's edits.
    if (GetController(SUB_FILES) == nullptr) {
        auto* files = new ConfLogFilesControllerC;
        (void)files->SetModel(LogModel()); // any model: taken
        (void)Expect(AddController(SUB_FILES, files), __FILE__, __LINE__, "AddController( 0, poFiles )");
    }
    (void)Expect(SetActiveController(SUB_FILES, true), __FILE__, __LINE__, "SetActiveController( 0 )");
}

} // namespace GBL
