/*
 * Shows how a point is occupied as eight choice lines, and moves the choices between those lines,
 * an edit model and the occupation item of a configuration set. Loading fills the model from the
 * set, UpdateControls puts the model on the lines, SaveChangedSettings takes the lines back, and
 * StoreConfigData writes the model over a fresh read of the item. The real-time mode decides which
 * stop criteria are offered and which stored criterion is touched, so it has to be in the model
 * before the lines are filled. The page and its controller both observe the occupation line: one
 * locks lines, the other sets F3. The criterion pages opened by F3 work on the same model, so the
 * lines are refilled when such a page closes.
 */
#include "GBL_ConfigPointOccupation.h"

#include "GBL_Assert.h"
#include "GBL_ConfigStopCriteria.h"
#include "GBL_ConfigStoredItem.h"
#include "GBL_Firmware.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Qcf/QCF_OccupationConfig.h"
#include "Qcf/QCF_RawDataLogConfig.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_OnOffLine.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_Desktop.h"

#include <memory>

namespace GBL {

namespace {

using OccupationT = QCF::OccupationConfigC;
using RealTime = ConfigRealTimeModeModelC;

constexpr unsigned short CONFIG_POINT_OCCUPATION_TOK_CAPTION = 7546;
constexpr unsigned short CONFIG_POINT_OCCUPATION_TOK_TITLE = 7955;
constexpr unsigned short CONFIG_POINT_OCCUPATION_TOK_HELP = 5779;
constexpr unsigned short TOK_PNT_OCCUPATION = 7947;
constexpr unsigned short TOK_AUTO_OCCUPY = 7948;
constexpr unsigned short TOK_AUTO_STOP = 7949;
constexpr unsigned short TOK_STOP_CRITERIA_AUTO = 7950;
constexpr unsigned short TOK_STOP_CRITERIA = 7951;
constexpr unsigned short TOK_BEEP_ON_STOP = 8177;
constexpr unsigned short TOK_AUTO_STORE = 7952;
constexpr unsigned short TOK_BEEP_ON_STORE = 8178;
constexpr unsigned short TOK_END_SURVEY = 7953;
constexpr unsigned short TOK_CRITERIA_KEY = 7954;
// NO is 0, which is also what selected() gives for a missing line, so a missing yes/no line reads
// as No.
constexpr long NO = 0;
constexpr long YES = 1;
constexpr ABL::ChoiceItemsT CONFIG_POINT_OCCUPATION_YES_NO = {{ABL::OnOffLineCtrlC::TOK_NO, NO}, {ABL::OnOffLineCtrlC::TOK_YES, YES}};
constexpr ABL::ChoiceItemsT OCCUPATIONS = {{7956, OccupationT::NORMAL_OCCUPATION},
                                           {7958, OccupationT::INSTANTANEOUS_OCCUPATION}};
// Three choices, so the model and the item hold this setting as an id, unlike auto stop and auto
// store, which are booleans.
constexpr ABL::ChoiceItemsT AUTO_OCCUPY = {{ABL::OnOffLineCtrlC::TOK_NO, OccupationT::NO_AUTO_OCCUPY},
                                           {ABL::OnOffLineCtrlC::TOK_YES, OccupationT::AUTO_OCCUPY},
                                           {5689, OccupationT::TIMED_AUTO_OCCUPY}};
constexpr ABL::ChoiceItemsT END_SURVEY = {{8078, OccupationT::MANUAL_SURVEY_END},
                                          {7964, OccupationT::AUTO_SURVEY_END},
                                          {7963, OccupationT::AUTO_SURVEY_END_AND_OFF}};
// The stop criteria offered, by mode and auto stop (tokens).
constexpr unsigned short TOK_NO_INDICATOR = 6637;
constexpr unsigned short TOK_ACCURACY = 7957;
constexpr unsigned short TOK_POSITIONS = 7962;
constexpr unsigned short CONFIG_POINT_OCCUPATION_TOK_TIME = 6399;
constexpr unsigned short TOK_OBSERVATIONS = 7961;
constexpr unsigned short TOK_SATELLITE_TIME = 7960;
// The order inside the criteria lists matters: RefreshControls falls back to the first entry when
// the model's criterion is not in the list. Here that leaves a reference with no criterion at all.
constexpr ABL::ChoiceItemsT REFERENCE_CRITERIA = {{TOK_NO_INDICATOR, QCF::NO_INDICATOR}};
// With auto stop on, neither this list nor the one without real time offers "no indicator",
// because an automatic stop needs something to stop on. The fallback is accuracy for a rover and
// time without real time.
constexpr ABL::ChoiceItemsT ROVER_AUTO_STOP = {{TOK_ACCURACY, QCF::ACCURACY_INDICATOR},
                                               {TOK_POSITIONS, QCF::NUM_POS_INDICATOR}};
constexpr ABL::ChoiceItemsT NONE_AUTO_STOP = {{CONFIG_POINT_OCCUPATION_TOK_TIME, QCF::TIME_INDICATOR},
                                              {TOK_OBSERVATIONS, QCF::STO_OBS_INDICATOR},
                                              {TOK_SATELLITE_TIME, QCF::SAT_TIME_INDICATOR}};
// With auto stop off, a criterion is optional, so both manual lists begin with "no indicator",
// which is then also the fallback.
constexpr ABL::ChoiceItemsT ROVER_MANUAL_STOP = {{TOK_NO_INDICATOR, QCF::NO_INDICATOR},
                                                 {TOK_POSITIONS, QCF::NUM_POS_INDICATOR}};
constexpr ABL::ChoiceItemsT NONE_MANUAL_STOP = {{TOK_NO_INDICATOR, QCF::NO_INDICATOR},
                                                {CONFIG_POINT_OCCUPATION_TOK_TIME, QCF::TIME_INDICATOR},
                                                {TOK_OBSERVATIONS, QCF::STO_OBS_INDICATOR},
                                                {TOK_SATELLITE_TIME, QCF::SAT_TIME_INDICATOR}};

// Without a status controller the receiver counts as not static, which leaves the lines editable.
bool receiverStatic()
{
    CSC::CommonStatusControllerC* status = StatusController();
    return status != nullptr && status->getStaticFlag();
}

long selected(const GUI::ComboLineCtrlC* line)
{
    return line != nullptr ? ABL::SelectedChoice(line) : 0;
}

void choose(GUI::ComboLineCtrlC* line, long value)
{
    ABL::SelectChoice(line, value);
}

void disable(GUI::ComboLineCtrlC* line)
{
    ABL::SetLineEditable(line, false);
}

// The occupation item stored in the model's set; false (logged) when it
// cannot be read, and nothing may then be written over it.
[[nodiscard]] bool readStored(const ConfigPointOccupationModelC* model, OccupationT& item)
{
    // The null check has to come first: the && keeps GetConfigSetProxy from being called on a
    // missing model.
    return Expect(model != nullptr, __FILE__, __LINE__, "NULL != poModel") &&
           ReadStoredItem(item, model->GetConfigSetProxy(), __FILE__, __LINE__,
                          "RC_OK == m_OccConfig.get(poModel->GetConfigSetProxy())");
}

} // namespace

// ----- dialog -----

ConfigPointOccupationDlgC::ConfigPointOccupationDlgC(ConfigPointOccupationModelC* model)
    : m_pntOccupation(ABL::NewChoiceLine(LINE_PNT_OCCUPATION, TOK_PNT_OCCUPATION, OCCUPATIONS)),
      m_autoOccupy(ABL::NewChoiceLine(LINE_AUTO_OCCUPY, TOK_AUTO_OCCUPY, AUTO_OCCUPY)),
      m_autoStop(ABL::NewChoiceLine(LINE_AUTO_STOP, TOK_AUTO_STOP, CONFIG_POINT_OCCUPATION_YES_NO)),
      m_stopCriteria(ABL::NewChoiceLine(LINE_STOP_CRITERIA, TOK_STOP_CRITERIA, {})),
      m_beepOnStop(ABL::NewChoiceLine(LINE_BEEP_ON_STOP, TOK_BEEP_ON_STOP, CONFIG_POINT_OCCUPATION_YES_NO)),
      m_autoStore(ABL::NewChoiceLine(LINE_AUTO_STORE, TOK_AUTO_STORE, CONFIG_POINT_OCCUPATION_YES_NO)),
      m_beepOnStore(ABL::NewChoiceLine(LINE_BEEP_ON_STORE, TOK_BEEP_ON_STORE, CONFIG_POINT_OCCUPATION_YES_NO)),
      m_endSurvey(ABL::NewChoiceLine(LINE_END_SURVEY, TOK_END_SURVEY, END_SURVEY)),
      m_pntOccupationObserver(&ConfigPointOccupationDlgC::OnPointOccupationModeChanged, this),
      m_autoStopObserver(&ConfigPointOccupationDlgC::OnAutoStopModeChanged, this),
      m_staticFlagObserver(&ConfigPointOccupationDlgC::OnStateChange, this)
{
    (void)GUI::ModelHandlerC::SetModel(model); // a page takes any model
    SetCaptionTok(CONFIG_POINT_OCCUPATION_TOK_CAPTION);
    SetTitleTok(CONFIG_POINT_OCCUPATION_TOK_TITLE);
    SetHelpTok(CONFIG_POINT_OCCUPATION_TOK_HELP);
    (void)AddCtrl(m_pntOccupation); // new lines with ids of their own: never refused
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(m_autoOccupy);
    (void)AddCtrl(m_autoStop);
    (void)AddCtrl(m_stopCriteria);
    (void)AddCtrl(m_beepOnStop);
    // The criterion line was made with an empty list, so it gets its choices here. The call needs
    // both the auto stop line, which it reads, and the criterion line, which it fills.
    RefreshControls();
    (void)AddCtrl(m_autoStore);
    (void)AddCtrl(m_beepOnStore);
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(m_endSurvey);
    m_pntOccupationObserver.Attach(m_pntOccupation->GetSubject());
    m_autoStopObserver.Attach(m_autoStop->GetSubject());
    // Without a status controller the page does not follow the static flag, and receiverStatic()
    // then answers false as well.
    if (CSC::CommonStatusControllerC* status = StatusController()) {
        m_staticFlagObserver.AttachHandle(status->getStaticFlagSubject());
    }
}

// The observers hold a pointer to this page, so they leave their subjects before it goes. The
// static flag's subject comes from the status controller and is not part of the page.
ConfigPointOccupationDlgC::~ConfigPointOccupationDlgC()
{
    m_pntOccupationObserver.Detach();
    m_autoStopObserver.Detach();
    m_staticFlagObserver.Detach();
}

// False without a model, so callers that go on to use the model still need their own null check.
bool ConfigPointOccupationDlgC::IsReference() const
{
    const ConfigPointOccupationModelC* model = GetModel();
    return model != nullptr && model->GetRealTimeMode() == RealTime::RTM_Reference;
}

// Every mode other than RTM_None reads the real-time criterion, a reference included. For a
// reference RefreshControls offers nothing but "no indicator", so another value found here ends in
// that fallback.
uint8_t ConfigPointOccupationDlgC::ModeCriterion() const
{
    const ConfigPointOccupationModelC* model = GetModel();
    if (model == nullptr) {
        return QCF::NO_INDICATOR;
    }
    return model->GetRealTimeMode() == RealTime::RTM_None ? model->GetPostProcessStopCriteria()
                                                          : model->GetRealTimeStopCriteria();
}

// A reference is left out so that the fixed "no indicator" on its line never replaces a criterion
// in the model. Otherwise the mode picks the same criterion that ModeCriterion reads.
void ConfigPointOccupationDlgC::SetModeCriterion(uint8_t criterion)
{
    ConfigPointOccupationModelC* model = GetModel();
    if (model == nullptr || model->GetRealTimeMode() == RealTime::RTM_Reference) {
        return;
    }
    if (model->GetRealTimeMode() == RealTime::RTM_None) {
        model->SetPostProcessStopCriteria(criterion);
    } else {
        model->SetRealTimeStopCriteria(criterion);
    }
}

// Rebuilds the criterion list from the mode and the auto stop line, then selects the model's
// criterion. The auto stop choice is read from the line and the criterion from the model, so both
// must agree before the call. For example, a rover with auto stop on gets accuracy and positions;
// if the model holds the time criterion, the selection fails and accuracy, the first entry, is
// chosen.
void ConfigPointOccupationDlgC::RefreshControls()
{
    GUI::ComboBoxCtrlC* box = m_stopCriteria->GetComboBoxCtrl();
    box->RemoveAllItems();
    ABL::ChoiceItemsT items = REFERENCE_CRITERIA;
    unsigned short label = TOK_STOP_CRITERIA;
    if (!IsReference()) {
        // A missing model counts as no rover here, so the lists without real time are used.
        const bool rover = GetModel() != nullptr && GetModel()->GetRealTimeMode() == RealTime::RTM_Rover;
        if (selected(m_autoStop) == YES) {
            label = TOK_STOP_CRITERIA_AUTO;
            items = rover ? ROVER_AUTO_STOP : NONE_AUTO_STOP;
        } else {
            items = rover ? ROVER_MANUAL_STOP : NONE_MANUAL_STOP;
        }
    }
    m_stopCriteria->SetTextTok(label);
    for (const auto& [token, value] : items) {
        (void)box->AddItemTok(token, 0, value); // the values differ: never refused
    }
    // A criterion the list does not offer chooses its first item.
    if (!box->SetSelectedId(ModeCriterion())) {
        (void)box->SetSelectedId(items.begin()->second); // offered just above
    }
    // The base refresh comes last, so that it works on the finished list and label.
    GUI::StandardDialogC::RefreshControls();
}

// Fills the lines from the model and then sets which of them can be edited. It runs when the page
// is activated and again after a criterion page has closed, since that page may have changed the
// model.
void ConfigPointOccupationDlgC::UpdateControls()
{
    const ConfigPointOccupationModelC* model = GetModel();
    if (!Expect(model != nullptr, __FILE__, __LINE__, "NULL != poModel")) {
        return;
    }
    if (IsReference()) {
        // A reference occupies its point normally, at once, until stopped,
        // stores it and ends the survey.
        choose(m_pntOccupation, OccupationT::NORMAL_OCCUPATION);
        choose(m_autoOccupy, OccupationT::AUTO_OCCUPY);
        choose(m_autoStop, NO);
        // The criterion can be chosen once the list has been rebuilt for the reference, since the
        // line may still hold the entries of another mode.
        RefreshControls();
        choose(m_stopCriteria, QCF::NO_INDICATOR);
        choose(m_beepOnStop, NO);
        choose(m_autoStore, YES);
        choose(m_beepOnStore, NO);
        choose(m_endSurvey, OccupationT::AUTO_SURVEY_END);
        for (GUI::ComboLineCtrlC* line : {m_pntOccupation, m_autoOccupy, m_autoStop, m_stopCriteria, m_beepOnStop,
                                          m_autoStore, m_beepOnStore, m_endSurvey}) {
            disable(line);
        }
        return;
    }
    choose(m_pntOccupation, model->GetPntOccupation());
    choose(m_autoOccupy, model->GetAutoOccupy());
    // Auto stop has to be chosen before RefreshControls, which reads this line to decide which
    // criteria to offer.
    choose(m_autoStop, model->GetAutoStop() ? YES : NO);
    RefreshControls();
    choose(m_beepOnStop, model->GetBeepOnStop() ? YES : NO);
    choose(m_autoStore, model->GetAutoStore() ? YES : NO);
    choose(m_beepOnStore, model->GetBeepOnStore() ? YES : NO);
    choose(m_endSurvey, model->GetEndSurvey());
    // A static receiver locks the occupation line itself; the handler called next locks the lines
    // that depend on it.
    ABL::SetLineEditable(m_pntOccupation, !receiverStatic());
    // Called directly with the event a user's change would send, so that the dependent lines are
    // locked or freed for the values just loaded.
    OnPointOccupationModeChanged(GUI::ComboLineCtrlC::EV_CHANGED, LINE_PNT_OCCUPATION);
}

// Copies the lines that differ into the model and tells the caller whether there is something to
// store. A reference gives false, so its fixed line values never reach the model. The stored item
// is read afresh on each call, because some comparisons below are made against it and not against
// the model.
bool ConfigPointOccupationDlgC::SaveChangedSettings()
{
    ConfigPointOccupationModelC* model = GetModel();
    if (model == nullptr || IsReference()) {
        return false;
    }
    OccupationT stored;
    if (!readStored(model, stored)) {
        // Changes are told against the stored item: without it only the
        // store can answer, and it refuses.
        model->Modified(true);
        return true;
    }
    // This line and the next three settings reach the model from the page here and nowhere else,
    // so comparing with the model is enough to notice a change.
    if (const long id = selected(m_pntOccupation); id != model->GetPntOccupation()) {
        model->SetPntOccupation(static_cast<uint8_t>(id));
        model->Modified(true);
    }
    if (const long id = selected(m_autoOccupy); id != model->GetAutoOccupy()) {
        model->SetAutoOccupy(static_cast<uint8_t>(id));
        model->Modified(true);
    }
    if (const bool on = selected(m_autoStore) != NO; on != model->GetAutoStore()) {
        model->SetAutoStore(on);
        model->Modified(true);
    }
    if (const long id = selected(m_endSurvey); id != model->GetEndSurvey()) {
        model->SetEndSurvey(static_cast<uint8_t>(id));
        model->Modified(true);
    }
    // Against the stored item: these the page changes in the model as they
    // are chosen.
    if (const bool on = selected(m_autoStop) != NO; on != stored.m_bAutoStop) {
        model->SetAutoStop(on);
        model->Modified(true);
    }
    // The stored criterion is picked by mode in the same way as SetModeCriterion picks its target,
    // so that like is compared with like. A reference has already returned above.
    const uint8_t storedCriterion = model->GetRealTimeMode() == RealTime::RTM_None ? stored.m_ucPostProcessingStop
                                                                                   : stored.m_ucRealtimeStop;
    if (const long id = selected(m_stopCriteria); id != storedCriterion) {
        SetModeCriterion(static_cast<uint8_t>(id));
        model->Modified(true);
    }
    // Both beeps share one flags field in the item, so each is compared through its own bit.
    if (const bool on = selected(m_beepOnStop) != NO;
        on != ((stored.m_ucBeepFlags & ConfigPointOccupationModelC::BEEP_ON_STOP) != 0)) {
        model->SetBeepOnStop(on);
        model->Modified(true);
    }
    if (const bool on = selected(m_beepOnStore) != NO;
        on != ((stored.m_ucBeepFlags & ConfigPointOccupationModelC::BEEP_ON_STORE) != 0)) {
        model->SetBeepOnStore(on);
        model->Modified(true);
    }
    // The model's own flag is returned, not just the outcome of this call, so a change taken over
    // earlier, for example on F3, still counts when CONT is pressed.
    return model->IsModified();
}

void ConfigPointOccupationDlgC::OnDialogActivated()
{
    GUI::StandardDialogC::OnDialogActivated();
    UpdateControls();
}

long ConfigPointOccupationDlgC::GetPntOccupation() const
{
    return selected(m_pntOccupation);
}

long ConfigPointOccupationDlgC::GetStopCriteria() const
{
    return selected(m_stopCriteria);
}

// Locks the lines that make no sense for an instantaneous occupation or while the receiver is
// static. With a static receiver the five lines are locked even when normal occupation is chosen.
// The auto store line and the beep on store line are not in the list and stay as they are.
void ConfigPointOccupationDlgC::OnPointOccupationModeChanged(unsigned short event, unsigned long)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED || IsReference()) {
        return;
    }
    const bool fixed = receiverStatic() || selected(m_pntOccupation) == OccupationT::INSTANTANEOUS_OCCUPATION;
    for (GUI::ComboLineCtrlC* line : {m_autoOccupy, m_autoStop, m_stopCriteria, m_beepOnStop, m_endSurvey}) {
        ABL::SetLineEditable(line, !fixed);
    }
}

// Keeps a separate criterion for auto stop on and off. Say a rover has auto stop on with accuracy
// chosen and switches it off: accuracy goes into the automatic set, the model changes to the
// manual set, and the line offers "no indicator" and positions, standing on the manual set's
// criterion. Switching back brings accuracy up again. The order is essential: after SetAutoStop
// the old criterion would land in the wrong set.
void ConfigPointOccupationDlgC::OnAutoStopModeChanged(unsigned short event, unsigned long)
{
    ConfigPointOccupationModelC* model = GetModel();
    if (event != GUI::ComboLineCtrlC::EV_CHANGED || model == nullptr || IsReference()) {
        return;
    }
    SetModeCriterion(static_cast<uint8_t>(selected(m_stopCriteria))); // kept in the set still in force
    model->SetAutoStop(selected(m_autoStop) == YES); // switches the set
    RefreshControls();
    // The refreshed list may stand on a different criterion, so the controller is told through
    // this subject and can enable or disable F3 to match.
    m_stopCriteria->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, static_cast<unsigned long>(LINE_STOP_CRITERIA));
}

// The first argument, elsewhere an event id, carries the static flag here: 0 means the receiver is
// not static.
void ConfigPointOccupationDlgC::OnStateChange(unsigned short isStatic, unsigned long)
{
    if (IsReference()) {
        return;
    }
    ABL::SetLineEditable(m_pntOccupation, isStatic == 0);
    // Announcing a change of the occupation line runs both of its observers: the page locks or
    // frees its other lines and the controller sets the function keys again.
    m_pntOccupation->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, static_cast<unsigned long>(LINE_PNT_OCCUPATION));
}

// ----- controller -----

ConfigPointOccupationControllerC::ConfigPointOccupationControllerC()
    : m_pntOccupationObserver(&ConfigPointOccupationControllerC::OnPointOccupationModeChanged, this),
      m_stopCriteriaObserver(&ConfigPointOccupationControllerC::OnStopCriteriaModeChanged, this)
{
    (void)Expect(SetModel(new ConfigPointOccupationModelC), __FILE__, __LINE__, "SetModel( poModel )");
}

// A controller that was never shown has not attached its observers, so Detach also runs on
// unattached ones here.
ConfigPointOccupationControllerC::~ConfigPointOccupationControllerC()
{
    m_pntOccupationObserver.Detach();
    m_stopCriteriaObserver.Detach();
}

// Fills the model in an order the later steps depend on: the mode first, because it selects which
// criterion is loaded, then auto stop ahead of the criteria. A failed read of the raw-data item is
// logged and loading goes on, while a failed read of the occupation item ends it with false. By
// then the logging rate and the mode are already in the model.
bool ConfigPointOccupationControllerC::LoadConfigData()
{
    ConfigPointOccupationModelC* model = GetModel();
    if (!Expect(model != nullptr, __FILE__, __LINE__, "NULL != poModel")) {
        return false;
    }
    const CCF::ConfigSetProxyPtrT proxy = model->GetConfigSetProxy();

    // A static occupation logs at the static rate.
    QCF::RawDataLogConfigC rawData;
    (void)Expect(rawData.get(proxy) == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK == oRawDataCfg.get(poModel->GetConfigSetProxy())");
    model->SetLoggingRate(rawData.getData().staticRate);

    // The real-time items, padded and read for the mode as the real-time
    // pages read them (input entry 0, then output 0).
    RealTime realTime;
    realTime.SetConfigSetProxy(proxy);
    (void)realTime.LoadConfigData(); // always true: a failed read is logged there and gives the defaults
    const ConfigPointOccupationModelC::RealTimeModeT mode = realTime.GetRealTimeMode();
    model->SetRealTimeMode(mode);

    OccupationT occupation;
    if (!readStored(model, occupation)) {
        return false; // the model keeps what it had
    }
    model->SetPntOccupation(occupation.m_ucPointOccupation);
    model->SetAutoOccupy(occupation.m_ucAutoOccupy);
    model->SetAutoStop(occupation.m_bAutoStop); // the criteria below go into the set this selects
    model->SetBeepOnStop((occupation.m_ucBeepFlags & ConfigPointOccupationModelC::BEEP_ON_STOP) != 0);
    // For a reference neither criterion is loaded, which matches StoreConfigData writing neither
    // of them.
    if (mode == RealTime::RTM_Rover) {
        model->SetRealTimeStopCriteria(occupation.m_ucRealtimeStop);
    } else if (mode == RealTime::RTM_None) {
        model->SetPostProcessStopCriteria(occupation.m_ucPostProcessingStop);
    }
    model->SetAutoStore(occupation.m_bAutoStore);
    model->SetBeepOnStore((occupation.m_ucBeepFlags & ConfigPointOccupationModelC::BEEP_ON_STORE) != 0);
    model->SetEndSurvey(occupation.m_ucEndSurvey);
    model->SetPositionQuality(occupation.m_dPositionQuality);
    model->SetHeightQuality(occupation.m_dHeightQuality);
    model->SetNumberPositions(occupation.m_usNumberOfPositions);
    model->SetTimeStop(occupation.m_ulStopTime);
    model->SetNumberObservations(occupation.m_ulNumberOfObservations);
    model->SetSatellitesTime(occupation.m_aulSatellitesTime);
    return true;
}

// Reads the stored item first and then replaces fields in it, so whatever is not assigned below
// goes back as it was read. A rover therefore leaves the post-processing criterion alone, and a
// setup without real time leaves the real-time one alone.
bool ConfigPointOccupationControllerC::StoreConfigData()
{
    const ConfigPointOccupationModelC* model = GetModel();
    if (!Expect(model != nullptr, __FILE__, __LINE__, "NULL != poModel")) {
        return false;
    }
    const CCF::ConfigSetProxyPtrT proxy = model->GetConfigSetProxy();
    OccupationT occupation; // a reference keeps both stored criteria
    if (!readStored(model, occupation)) {
        return false; // defaults never go over the stored item
    }
    occupation.m_ucPointOccupation = model->GetPntOccupation();
    // Auto occupy and auto stop are cleared in the item but not in the model, so choosing normal
    // occupation again on the open page brings the earlier choices back.
    if (model->GetPntOccupation() == OccupationT::INSTANTANEOUS_OCCUPATION) {
        occupation.m_ucAutoOccupy = OccupationT::NO_AUTO_OCCUPY;
        occupation.m_bAutoStop = false;
    } else {
        occupation.m_ucAutoOccupy = model->GetAutoOccupy();
        occupation.m_bAutoStop = model->GetAutoStop();
    }
    if (model->GetRealTimeMode() == RealTime::RTM_Rover) {
        occupation.m_ucRealtimeStop = model->GetRealTimeStopCriteria();
    } else if (model->GetRealTimeMode() == RealTime::RTM_None) {
        occupation.m_ucPostProcessingStop = model->GetPostProcessStopCriteria();
    }
    // The two booleans are packed into the bits that LoadConfigData and SaveChangedSettings test.
    // With both beeps off the field is 0.
    occupation.m_ucBeepFlags = static_cast<uint8_t>((model->GetBeepOnStop() ? ConfigPointOccupationModelC::BEEP_ON_STOP : 0) |
                                                    (model->GetBeepOnStore() ? ConfigPointOccupationModelC::BEEP_ON_STORE : 0));
    occupation.m_bAutoStore = model->GetAutoStore();
    occupation.m_ucEndSurvey = model->GetEndSurvey();
    occupation.m_dPositionQuality = model->GetPositionQuality();
    occupation.m_dHeightQuality = model->GetHeightQuality();
    occupation.m_usNumberOfPositions = model->GetNumberPositions();
    occupation.m_ulStopTime = model->GetTimeStop();
    occupation.m_ulNumberOfObservations = model->GetNumberObservations();
    model->GetSatellitesTime(occupation.m_aulSatellitesTime);
    return Expect(occupation.activate(proxy, true) == CPI::RC_OK, __FILE__, __LINE__,
                  "RC_OK == m_OccConfig.activate(poModel->GetConfigSetProxy())");
}

// The page has to be made here, before activation: OnControllerActivated and
// OnActiveControllerClosed use m_dialog without checking it.
void ConfigPointOccupationControllerC::OnInitController()
{
    ABL::ConfigControllerC::OnInitController();
    m_dialog = new ConfigPointOccupationDlgC(GetModel());
    (void)Expect(AddDialog(POD_PointOccupation, m_dialog), __FILE__, __LINE__,
                 "AddDialog( POD_PointOccupation, poDialog )");
}

void ConfigPointOccupationControllerC::OnControllerActivated()
{
    ABL::ConfigControllerC::OnControllerActivated();
    (void)Expect(SetActiveDialog(POD_PointOccupation, true), __FILE__, __LINE__,
                 "SetActiveDialog( POD_PointOccupation, true )");
    m_pntOccupationObserver.Attach(m_dialog->GetPointOccupationSubject());
    m_stopCriteriaObserver.Attach(m_dialog->GetStopCriteriaSubject());
    // The lines are filled before the function keys are set, because SetFunctionKeys reads the
    // selected occupation and criterion from them.
    m_dialog->UpdateControls();
    SetFunctionKeys();
}

// The criterion page has edited the shared model, so the lines are filled from it again and the
// keys follow the lines.
void ConfigPointOccupationControllerC::OnActiveControllerClosed(long id, long)
{
    (void)DestroyController(id); // a stop criteria page: made again on the next F3
    m_dialog->UpdateControls();
    SetFunctionKeys();
}

// Defines CONT as enabled and F3 without the enabled flag, then decides on F3 from the current
// lines. F3 needs a criterion with a page of its own and an occupation that is not instantaneous.
// With positions chosen it is enabled; switching to instantaneous disables it although positions
// is still selected. Without a page F3 stays disabled.
void ConfigPointOccupationControllerC::SetFunctionKeys()
{
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F3, FKDef(0, TOK_CRITERIA_KEY, 0, this));
    const bool instantaneous = m_dialog != nullptr &&
                               m_dialog->GetPntOccupation() == OccupationT::INSTANTANEOUS_OCCUPATION;
    if (!instantaneous && m_dialog != nullptr && m_dialog->GetStopCriteria() != QCF::NO_INDICATOR) {
        EnableFunctionKey(GUI::FK_F3);
    } else {
        DisableFunctionKey(GUI::FK_F3);
    }
    ActivateFunctionKeys();
}

// Closes straight away when there is nothing to store, as for a reference or an unchanged page.
void ConfigPointOccupationControllerC::OnF1Pressed()
{
    if (!Expect(m_dialog != nullptr, __FILE__, __LINE__, "NULL != poDialog")) {
        (void)Close(GUI::EC_KEY_CONT, false);
        return;
    }
    if (m_dialog->SaveChangedSettings()) {
        if (!SaveChanges(false)) {
            GUI::DesktopC::Instance()->MessageShow(ABL::MSG_NOT_STORED);
            return; // the page stays with what was entered
        }
    }
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

// Opens the page that belongs to the chosen criterion. Nothing is stored at this point; the
// changes wait in the model until CONT.
void ConfigPointOccupationControllerC::OnF3Pressed()
{
    if (m_dialog == nullptr) {
        return;
    }
    (void)m_dialog->SaveChangedSettings();
    ConfigPointOccupationModelC* model = GetModel();
    std::unique_ptr<StopCriteriaControllerC> page;
    long index = 0;
    switch (m_dialog->GetStopCriteria()) {
    case QCF::ACCURACY_INDICATOR:
        page = std::make_unique<ConfigRealTimeStopCriteriaAccuracyControllerC>(model);
        index = RTSC_Accuracy;
        break;
    // Two criteria lead to pages with "Positions" in their names: this one is the real-time page,
    // while the stored observations criterion below opens the post-processing page under a
    // different index.
    case QCF::NUM_POS_INDICATOR:
        page = std::make_unique<ConfigRealTimeStopCriteriaPositionsControllerC>(model);
        index = RTSC_Positions;
        break;
    case QCF::TIME_INDICATOR:
        page = std::make_unique<ConfigPostProcessCriteriaTimeControllerC>(model);
        index = PPSC_Time;
        break;
    case QCF::STO_OBS_INDICATOR:
        page = std::make_unique<ConfigPostProcessCriteriaPositionsControllerC>(model);
        index = PPSC_Positions;
        break;
    case QCF::SAT_TIME_INDICATOR:
        page = std::make_unique<ConfigPostProcessCriteriaSatellitesControllerC>(model);
        index = PPSC_Satellites;
        break;
    // "No indicator" has no page, so F3 does nothing for it.
    default:
        return;
    }
    // If the controller is refused, the unique_ptr still owns the page and deletes it on return.
    // Ownership is given up once AddController has succeeded, which avoids a double delete.
    if (!Expect(AddController(index, page.get()), __FILE__, __LINE__, "AddController( index, poController )")) {
        return;
    }
    page.release(); // the controller owns it now
    (void)Expect(SetActiveController(index, true), __FILE__, __LINE__, "SetActiveController( index, true )");
}

// Shares its subject with the page's own handler. The order of the two does not matter: this one
// reads selections, and the other changes no more than which lines can be edited.
void ConfigPointOccupationControllerC::OnPointOccupationModeChanged(unsigned short event, unsigned long)
{
    if (event == GUI::ComboLineCtrlC::EV_CHANGED) {
        SetFunctionKeys();
    }
}

// Also reached when auto stop is switched, because the page announces the rebuilt criterion line
// itself.
void ConfigPointOccupationControllerC::OnStopCriteriaModeChanged(unsigned short event, unsigned long)
{
    if (event == GUI::ComboLineCtrlC::EV_CHANGED) {
        SetFunctionKeys();
    }
}

} // namespace GBL
