/*
 * Shows the auto-point settings as a dialog page and writes them back to the configuration model.
 * RefreshControls carries values from the model to the lines, UpdateData carries them back, and
 * CheckInput names the line whose value does not suit storing in the job. The two value lines
 * depend on the chosen condition: BuildValueLines swaps them and ShowValues then fills them,
 * always in that order. Three observers on the on/off, condition and monitoring lists keep the
 * lines, the beep choices and the editable states in step while the user edits.
 */
#include "GBL_AutoPointsPage.h"

#include "GBL_Assert.h"
#include "GBL_SurveyConfig.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_OnOffLine.h"
#include "appframe/ABL_ValueLine.h"

namespace GBL {

namespace {

using ConditionT = ABL::AutoPntsConfigModelC::AutoLogConditionT;

constexpr unsigned short AUTO_POINTS_PAGE_TOK_HELP = 8183;
constexpr unsigned short TOK_ON_OFF = 7799;
constexpr unsigned short TOK_CONDITION = 7801;
constexpr unsigned short TOK_STORE_KIND = 7802;
constexpr unsigned short TOK_AUTO_START = 4894;
constexpr unsigned short TOK_CQ_MONITORING = 4895;
constexpr unsigned short TOK_CQ_LIMIT = 4893;
constexpr unsigned short TOK_BEEP = 4892;
constexpr unsigned short AUTO_POINTS_PAGE_TOK_INTERVAL = 7800;
constexpr unsigned short TOK_DISTANCE_DIFF = 4976;
constexpr unsigned short AUTO_POINTS_PAGE_TOK_HEIGHT_DIFF = 4977;
constexpr unsigned short TOK_STATIONARY_LIMIT = 8163;
constexpr unsigned short TOK_STATIONARY_TIME = 8164;
constexpr unsigned short TOK_BEEP_CQ_EXCEEDED = 4890;

// Each pair joins a text token with the enum value used as the item's id, so UpdateData can cast
// the selected id straight back to the enum.
constexpr ABL::ChoiceItemsT CONDITIONS = {{6667, ABL::AutoPntsConfigModelC::ALC_Time},
                                          {7804, ABL::AutoPntsConfigModelC::ALC_Distance},
                                          {7805, ABL::AutoPntsConfigModelC::ALC_HeightDiff},
                                          {7803, ABL::AutoPntsConfigModelC::ALC_DistanceAndHeight},
                                          {8161, ABL::AutoPntsConfigModelC::ALC_StopAndGo},
                                          {8162, ABL::AutoPntsConfigModelC::ALC_NoParameters}};
constexpr ABL::ChoiceItemsT AUTO_POINTS_PAGE_STORE_KINDS = {{6683, ABL::AutoPntsConfigModelC::ALS_RawData},
                                           {7808, ABL::AutoPntsConfigModelC::ALS_Job}};
constexpr ABL::ChoiceItemsT AUTO_POINTS_PAGE_AUTO_START = {{7806, 1}, {7807, 0}};
// The CQ-exceeded entry is not always on offer: ShowBeepChoice takes it out and puts it back as
// monitoring is switched.
constexpr ABL::ChoiceItemsT AUTO_POINTS_PAGE_BEEPS = {{4891, AutoPntsConfigModelC::BB_PointStored},
                                     {TOK_BEEP_CQ_EXCEEDED, AutoPntsConfigModelC::BB_CQExceeded},
                                     {4889, AutoPntsConfigModelC::BB_Never}};
// The CQ-exceeded beep sits second in the list.
constexpr int BEEP_CQ_EXCEEDED_INDEX = 1;
// Interval ids: the interval in units of 10 ms.
constexpr ABL::ChoiceItemsT AUTO_POINTS_PAGE_INTERVALS = {{7809, 5},   {7810, 10},   {7811, 20},   {7814, 50},   {7813, 100},
                                         {7812, 200}, {7817, 300},  {7816, 400},  {7815, 500},  {7818, 600},
                                         {7819, 1000}, {7821, 1500}, {7820, 2000}, {7822, 3000}, {7823, 6000}};
constexpr unsigned long AUTO_POINTS_PAGE_MS_PER_INTERVAL_ID = 10;
constexpr unsigned long AUTO_POINTS_PAGE_MS_PER_SECOND = 1000;
constexpr double DIFF_MIN = 0.1;
constexpr double DIFF_MAX = 10000.0;
constexpr double STATIONARY_LIMIT_MIN = 0.001;
constexpr double STATIONARY_LIMIT_MAX = 10.0;
// Serves twice, as the lower limit of the input line and as the bound CheckInput tests.
constexpr double STATIONARY_TIME_MIN = 1.0;
constexpr double STATIONARY_TIME_MAX = 600.0;
constexpr double CQ_LIMIT_MIN = 0.005;
constexpr double CQ_LIMIT_MAX = 100.0;

// The on/off line of the framework's registered factory; without one the
// page shows no such line and its choice stays off.
GUI::ComboLineCtrlC* newOnOffLine(long id, unsigned short label)
{
    GUI::ComboLineCtrlC* line = ABL::ComboLineFactoryContainerC::Instance()->CreateComboLineCtrl(ABL::COMBO_LINE_ON_OFF);
    if (line == nullptr) {
        UTL::LogManagementC::Log(__FILE__, __LINE__, UTL::LogManagementC::LEVEL_ASSERT,
                                 "combo line %ld is not registered: line %ld is left out\n", ABL::COMBO_LINE_ON_OFF, id);
        line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBox);
        line->SetInvisible(true);
    }
    line->SetId(id);
    line->SetTextTok(label);
    return line;
}

GUI::ComboLineCtrlC* newDistanceLine(long id, unsigned short label, double minimum, double maximum)
{
    return ABL::NewValueLine(id, label, GUI::ComboLineCtrlC::IC_Distance, minimum, maximum, -1);
}

// A place held for a value line the condition does not show.
GUI::ComboLineCtrlC* newHiddenLine(long id)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
    line->SetId(id);
    line->SetInvisible(true);
    return line;
}

} // namespace

// Creates all lines before the model is set, since RefreshControls at the end touches every one of
// them. The two value lines start as hidden placeholders, and BuildValueLines puts the real ones
// in their place once the condition is known.
AutoPointsPageC::AutoPointsPageC(AutoPntsConfigModelC* model)
    : m_onOff(newOnOffLine(LINE_ON_OFF, TOK_ON_OFF)),
      m_condition(ABL::NewChoiceLine(LINE_CONDITION, TOK_CONDITION, CONDITIONS)),
      m_first(newHiddenLine(LINE_FIRST_VALUE)),
      m_second(newHiddenLine(LINE_SECOND_VALUE)),
      m_storeKind(ABL::NewChoiceLine(LINE_STORE_KIND, TOK_STORE_KIND, AUTO_POINTS_PAGE_STORE_KINDS)),
      m_autoStart(ABL::NewChoiceLine(LINE_AUTO_START, TOK_AUTO_START, AUTO_POINTS_PAGE_AUTO_START)),
      m_monitoring(newOnOffLine(LINE_CQ_MONITORING, TOK_CQ_MONITORING)),
      m_cqLimit(newDistanceLine(LINE_CQ_LIMIT, TOK_CQ_LIMIT, CQ_LIMIT_MIN, CQ_LIMIT_MAX)),
      m_beep(ABL::NewChoiceLine(LINE_BEEP, TOK_BEEP, AUTO_POINTS_PAGE_BEEPS)),
      m_onOffObserver(&AutoPointsPageC::OnOnOffChanged, this),
      m_conditionObserver(&AutoPointsPageC::OnConditionChanged, this),
      m_monitoringObserver(&AutoPointsPageC::OnMonitoringChanged, this)
{
    SetHelpTok(AUTO_POINTS_PAGE_TOK_HELP);
    for (GUI::ComboLineCtrlC* line :
         {m_onOff, m_condition, m_first, m_second, m_storeKind, m_autoStart, m_monitoring, m_cqLimit, m_beep}) {
        (void)Expect(AddCtrl(line), __FILE__, __LINE__, "AddCtrl( poLine )");
    }
    // The lists' own subjects tell the new id.
    m_onOffObserver.Attach(m_onOff->GetComboBoxCtrl()->GetSubject());
    m_conditionObserver.Attach(m_condition->GetComboBoxCtrl()->GetSubject());
    m_monitoringObserver.Attach(m_monitoring->GetComboBoxCtrl()->GetSubject());
    (void)GUI::ModelHandlerC::SetModel(model); // any model
    RefreshControls();
}

AutoPntsConfigModelC* AutoPointsPageC::GetAutoPntsModel() const
{
    // The cast is unchecked and relies on the constructor's parameter type; a model of another
    // type must not be set on this page.
    return static_cast<AutoPntsConfigModelC*>(GetModel());
}

// The observers hang on subjects that belong to the lines' list boxes, so they are detached before
// the lines are torn down.
AutoPointsPageC::~AutoPointsPageC()
{
    m_onOffObserver.Detach();
    m_conditionObserver.Detach();
    m_monitoringObserver.Detach();
}

// Copies the model into the lines. Without a model the lines keep their content, and only the
// editable states and the base refresh are run.
void AutoPointsPageC::RefreshControls()
{
    if (const AutoPntsConfigModelC* model = GetAutoPntsModel()) {
        ABL::SelectChoice(m_onOff, model->IsAutoLogAvailable() ? ABL::OnOffLineCtrlC::ID_ON : ABL::OnOffLineCtrlC::ID_OFF);
        ABL::SelectChoice(m_condition, model->GetCondition());
        // The lines must fit the condition before they are filled, as ShowValues expects a list
        // for the time condition and number fields for the others. If selecting the condition has
        // already triggered OnConditionChanged, this call returns at once.
        BuildValueLines(model->GetCondition());
        ShowValues(model->GetCondition());
        // A store kind no item shows (the fallback) leaves the line empty.
        m_storeKind->GetComboBoxCtrl()->SetEmpty();
        ABL::SelectChoice(m_storeKind, model->GetStoreKind());
        ABL::SelectChoice(m_autoStart, model->IsAutoStartEnabled() ? 1 : 0);
        ABL::SelectChoice(m_monitoring,
                          model->IsMonitoringCQEnabled() ? ABL::OnOffLineCtrlC::ID_ON : ABL::OnOffLineCtrlC::ID_OFF);
        m_cqLimit->GetValueInputCtrl()->SetValueStd(model->Get3DCQLimit());
        // Comes before the beep is selected, because the CQ-exceeded entry has to be in the list
        // to be chosen.
        ShowBeepChoice(model->IsMonitoringCQEnabled());
        ABL::SelectChoice(m_beep, model->GetBeepBehaviour());
    }
    // Runs after the selections, since it reads the on/off and monitoring lines and not the model.
    ApplyStates();
    GUI::StandardDialogC::RefreshControls();
}

// Writes back only the values that belong to the selected condition; those of the other conditions
// keep what the model had. The order of the cases mirrors ShowValues, so each value returns to the
// setting it came from.
void AutoPointsPageC::UpdateData()
{
    AutoPntsConfigModelC* model = GetAutoPntsModel();
    if (model == nullptr) {
        return;
    }
    model->SetAutoLogAvailable(IsOn());
    const long condition = ABL::SelectedChoice(m_condition);
    model->SetCondition(static_cast<ConditionT>(condition));
    switch (condition) {
    case ABL::AutoPntsConfigModelC::ALC_Time:
        // The item id counts units of 10 ms: id 5 is stored as 50 ms and id 6000 as 60000 ms.
        model->SetTimeDiff(static_cast<unsigned long>(ABL::SelectedChoice(m_first)) * AUTO_POINTS_PAGE_MS_PER_INTERVAL_ID);
        break;
    case ABL::AutoPntsConfigModelC::ALC_Distance: model->SetDistanceDiff(ABL::ValueOf(m_first)); break;
    case ABL::AutoPntsConfigModelC::ALC_HeightDiff: model->SetHeightDiff(ABL::ValueOf(m_first)); break;
    case ABL::AutoPntsConfigModelC::ALC_DistanceAndHeight:
        model->SetDistanceDiff(ABL::ValueOf(m_first));
        model->SetHeightDiff(ABL::ValueOf(m_second));
        break;
    case ABL::AutoPntsConfigModelC::ALC_StopAndGo:
        model->SetStationaryLimit(ABL::ValueOf(m_first));
        // Adding 0.5 rounds to the nearest millisecond, as the cast alone cuts off: a product of
        // 2999.9999 becomes 3000 and not 2999.
        model->SetStationaryTime(static_cast<unsigned long>(ABL::ValueOf(m_second) * AUTO_POINTS_PAGE_MS_PER_SECOND + 0.5));
        break;
    default: break;
    }
    // The fallback store kind, which no item shows, stays until one is chosen.
    if (!m_storeKind->GetComboBoxCtrl()->IsEmpty()) {
        model->SetStoreKind(static_cast<ABL::AutoPntsConfigModelC::AutoLogStoreKindT>(ABL::SelectedChoice(m_storeKind)));
    }
    model->SetAutoStartMode(ABL::SelectedChoice(m_autoStart) != 0);
    model->SetMonitoringCQMode(IsMonitoring());
    model->Set3DCQLimit(ABL::ValueOf(m_cqLimit));
    model->SetBeepBehaviour(static_cast<AutoPntsConfigModelC::BeepBehaviourT>(ABL::SelectedChoice(m_beep)));
    // Called after all the setters, so whoever reacts to the change finds the complete set of
    // values.
    model->Modified(true);
}

// Returns the line with the unsuitable value, or null when the input can be accepted. Limits apply
// only when auto points are on and go into the job; with raw-data storage any offered interval
// passes.
GUI::BaseCtrlC* AutoPointsPageC::CheckInput() const
{
    if (!IsOn() || ABL::SelectedChoice(m_storeKind) != ABL::AutoPntsConfigModelC::ALS_Job) {
        return nullptr;
    }
    switch (ABL::SelectedChoice(m_condition)) {
    case ABL::AutoPntsConfigModelC::ALC_Time:
        // The ids grow with the interval, so comparing ids compares times: id 5 means 50 ms, id
        // 100 means one second.
        return ABL::SelectedChoice(m_first) < MIN_JOB_INTERVAL_ID ? m_first : nullptr;
    // The second line holds seconds here: 0.5 would be reported, 1.0 is accepted.
    case ABL::AutoPntsConfigModelC::ALC_StopAndGo: return ABL::ValueOf(m_second) < STATIONARY_TIME_MIN ? m_second : nullptr;
    default: return nullptr;
    }
}

void AutoPointsPageC::OnOnOffChanged(unsigned short, unsigned long)
{
    ApplyStates();
}

// The new lines are filled from the model. Numbers typed under the previous condition are lost
// unless UpdateData has stored them, even if the user switches straight back.
void AutoPointsPageC::OnConditionChanged(unsigned short, unsigned long id)
{
    BuildValueLines(static_cast<long>(id));
    ShowValues(static_cast<long>(id));
    ApplyStates();
}

// The monitoring switch affects two places: whether the beep list offers the CQ entry and whether
// the CQ limit can be edited.
void AutoPointsPageC::OnMonitoringChanged(unsigned short, unsigned long)
{
    ShowBeepChoice(IsMonitoring());
    ApplyStates();
}

void AutoPointsPageC::BuildValueLines(long condition)
{
    // With the condition unchanged the lines stay, which keeps what the user has typed and leaves
    // pointers to them valid.
    if (condition == m_shownCondition) {
        return;
    }
    GUI::ComboLineCtrlC* first = nullptr;
    GUI::ComboLineCtrlC* second = nullptr;
    // UpdateData and ShowValues have matching switches, so a new condition with values needs a
    // case in all three. A condition without a case here leaves both pointers null and gets two
    // hidden lines.
    switch (condition) {
    case ABL::AutoPntsConfigModelC::ALC_Time: first = ABL::NewChoiceLine(LINE_FIRST_VALUE, AUTO_POINTS_PAGE_TOK_INTERVAL, AUTO_POINTS_PAGE_INTERVALS); break;
    case ABL::AutoPntsConfigModelC::ALC_Distance:
        first = newDistanceLine(LINE_FIRST_VALUE, AUTO_POINTS_PAGE_TOK_INTERVAL, DIFF_MIN, DIFF_MAX);
        break;
    case ABL::AutoPntsConfigModelC::ALC_HeightDiff:
        first = newDistanceLine(LINE_FIRST_VALUE, AUTO_POINTS_PAGE_TOK_INTERVAL, DIFF_MIN, DIFF_MAX);
        break;
    case ABL::AutoPntsConfigModelC::ALC_DistanceAndHeight:
        first = newDistanceLine(LINE_FIRST_VALUE, TOK_DISTANCE_DIFF, DIFF_MIN, DIFF_MAX);
        second = newDistanceLine(LINE_SECOND_VALUE, AUTO_POINTS_PAGE_TOK_HEIGHT_DIFF, DIFF_MIN, DIFF_MAX);
        break;
    case ABL::AutoPntsConfigModelC::ALC_StopAndGo: {
        first = newDistanceLine(LINE_FIRST_VALUE, TOK_STATIONARY_LIMIT, STATIONARY_LIMIT_MIN, STATIONARY_LIMIT_MAX);
        second = ABL::NewValueLine(LINE_SECOND_VALUE, TOK_STATIONARY_TIME, GUI::ComboLineCtrlC::IC_Value,
                                   STATIONARY_TIME_MIN, STATIONARY_TIME_MAX, 0);
        second->GetValueInputCtrl()->SetUnitStr(u"sec");
        break;
    }
    default: break;
    }
    // Taking a line out moves the dialog's focus to its first line: it goes
    // back to where the user was.
    GUI::BaseCtrlC* focus = GetFocusCtrl();
    BeginDraw();
    for (auto [slot, replacement] : {std::pair{&m_first, first}, std::pair{&m_second, second}}) {
        // The placeholder takes over the old line's id, so both slots hold a line under their
        // fixed id at any time and m_first and m_second are never null.
        GUI::ComboLineCtrlC* made = replacement != nullptr ? replacement : newHiddenLine((*slot)->GetId());
        (void)ReplaceCtrl(*slot, made); // a new line of the same id in the slot's place: never refused
        // Deleted only after ReplaceCtrl has taken it out of the dialog. Pointers to the old line
        // are invalid from here on, so other methods read m_first and m_second afresh.
        delete *slot;
        *slot = made;
    }
    if (focus != nullptr && focus != m_first && focus != m_second && focus->GetDialog() == this) {
        (void)SetFocusCtrl(focus); // a line of this dialog: refused only for a line that takes no focus
    }
    EndDraw();
    // Recorded last, once the lines really match the condition; the early return above depends on
    // it.
    m_shownCondition = condition;
}

// Fills the lines that BuildValueLines made for the same condition. Calling it with another
// condition would address input fields the lines do not have.
void AutoPointsPageC::ShowValues(long condition)
{
    const AutoPntsConfigModelC* model = GetAutoPntsModel();
    if (model == nullptr) {
        return;
    }
    switch (condition) {
    case ABL::AutoPntsConfigModelC::ALC_Time:
        // Reverses the factor used in UpdateData: 2000 ms gives id 200. The division drops the
        // remainder, so 2009 ms gives 200 as well.
        ABL::SelectChoice(m_first, static_cast<long>(model->GetTimeDiff() / AUTO_POINTS_PAGE_MS_PER_INTERVAL_ID));
        break;
    case ABL::AutoPntsConfigModelC::ALC_Distance: m_first->GetValueInputCtrl()->SetValueStd(model->GetDistanceDiff()); break;
    case ABL::AutoPntsConfigModelC::ALC_HeightDiff: m_first->GetValueInputCtrl()->SetValueStd(model->GetHeightDiff()); break;
    case ABL::AutoPntsConfigModelC::ALC_DistanceAndHeight:
        m_first->GetValueInputCtrl()->SetValueStd(model->GetDistanceDiff());
        m_second->GetValueInputCtrl()->SetValueStd(model->GetHeightDiff());
        break;
    case ABL::AutoPntsConfigModelC::ALC_StopAndGo:
        m_first->GetValueInputCtrl()->SetValueStd(model->GetStationaryLimit());
        // Converted to double before dividing, so that 1500 ms gives 1.5 seconds; an integer
        // division would give 1.
        m_second->GetValueInputCtrl()->SetValueStd(static_cast<double>(model->GetStationaryTime()) / AUTO_POINTS_PAGE_MS_PER_SECOND);
        break;
    default: break;
    }
}

// Derives the editable states from what the lines show now. The on/off line is left out of the
// list, because locking it would leave no way to switch the page on again.
void AutoPointsPageC::ApplyStates()
{
    const bool on = IsOn();
    for (GUI::ComboLineCtrlC* line : {m_condition, m_first, m_second, m_storeKind, m_autoStart, m_monitoring, m_beep}) {
        ABL::SetLineEditable(line, on);
    }
    // The limit has a meaning only while monitoring is on, so it needs both switches.
    ABL::SetLineEditable(m_cqLimit, on && IsMonitoring());
}

// Offers the CQ-exceeded beep only while CQ is monitored. Switching monitoring off with that beep
// selected changes the choice to never, and switching it on again brings the entry back but not
// the earlier choice.
void AutoPointsPageC::ShowBeepChoice(bool monitoring)
{
    GUI::ComboBoxCtrlC* beeps = m_beep->GetComboBoxCtrl();
    if (monitoring) {
        (void)beeps->InsertItemTok(BEEP_CQ_EXCEEDED_INDEX, TOK_BEEP_CQ_EXCEEDED, 0,
                                   AutoPntsConfigModelC::BB_CQExceeded); // offered already: refused, harmless
        return;
    }
    // Read before the removal, as the list can no longer tell afterwards that this entry was the
    // selected one.
    const bool wasSelected = beeps->GetSelectedId() == AutoPntsConfigModelC::BB_CQExceeded;
    (void)beeps->RemoveItem(AutoPntsConfigModelC::BB_CQExceeded); // not offered: nothing to remove
    if (wasSelected) {
        ABL::SelectChoice(m_beep, AutoPntsConfigModelC::BB_Never);
    }
}

// Asks the line and not the model, so ApplyStates and CheckInput follow the user's choice before
// UpdateData has stored it.
bool AutoPointsPageC::IsOn() const
{
    // A line without a choice (no factory for it) is off.
    return !m_onOff->GetComboBoxCtrl()->IsEmpty() && ABL::SelectedChoice(m_onOff) != ABL::OnOffLineCtrlC::ID_OFF;
}

bool AutoPointsPageC::IsMonitoring() const
{
    return ABL::SelectedChoice(m_monitoring) != ABL::OnOffLineCtrlC::ID_OFF;
}

} // namespace GBL
