/*
 * Keeps three lines and a shared model of the station to dial in step. RefreshControls carries the
 * model to the lines, and UpdateData carries the chosen name and the number back. Events of the
 * choice reach OnComboBoxOpen, which opens the station manager or takes over the pick; events of
 * the manager, its table and the pages' subjects reach OnStationChanged. The two handlers call the
 * same pair of methods in opposite order, because in one the lines hold the news and in the other
 * the model does.
 */
#include "GBL_StnToDialCtrl.h"

#include "GBL_Assert.h"
#include "GBL_ConfigStnToDialMgntController.h"
#include "GBL_StnToDialManagementApp.h"
#include "GBL_StnsToDialTableDlg.h"
#include "Ccf/Ccf_Itf/CCF_ITF_StationProxyCollection.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_EditCtrl.h"

#include <iterator>

namespace GBL {

namespace {

constexpr unsigned short STATION_TOK = 6103;
constexpr unsigned short TEL_NUMBER_TOK = 4690;
constexpr unsigned short STN_TO_DIAL_CTRL_PROTOCOL_TOK = 6101;
// The choice's one item without stations.
constexpr unsigned short NO_STATION_TOK = 5927;

// The caller owns the new line until a dialog takes it.
GUI::ComboLineCtrlC* NewStationLine(GUI::ComboLineCtrlC::InputControlT kind, long id, unsigned short label)
{
    auto* line = new GUI::ComboLineCtrlC(kind);
    line->SetId(id);
    line->SetTextTok(label);
    return line;
}

// A shown text only: the station decides it.
GUI::ComboLineCtrlC* NewShownLine(long id, unsigned short label)
{
    GUI::ComboLineCtrlC* line = NewStationLine(GUI::ComboLineCtrlC::IC_String, id, label);
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
    // The line has to bear an empty text, as RefreshControls blanks it when there are no stations.
    // A page that insists on a number can turn this off through SetEmptyAllowed.
    line->SetEmptyAllowed(true);
    return line;
}

void ShowStationText(GUI::ComboLineCtrlC* line, const StringC& text)
{
    if (line != nullptr) {
        line->GetStringInputCtrl()->SetValueStr(text);
    }
}

} // namespace

StnToDialCtrlC::StnToDialCtrlC(StnToDialModelC* model)
    : m_station(NewStationLine(GUI::ComboLineCtrlC::IC_ComboBox, LINE_Station, STATION_TOK)),
      m_telNumber(NewShownLine(LINE_TelNumber, TEL_NUMBER_TOK)),
      m_protocol(NewShownLine(LINE_Protocol, STN_TO_DIAL_CTRL_PROTOCOL_TOK)),
      m_managerTableObserver(&StnToDialCtrlC::OnStationChanged, this),
      m_managerObserver(&StnToDialCtrlC::OnStationChanged, this),
      m_comboObserver(&StnToDialCtrlC::OnComboBoxOpen, this),
      m_ownObserver(&StnToDialCtrlC::OnComboBoxOpen, this)
{
    (void)Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )");
    GUI::ComboBoxCtrlC* choice = m_station->GetComboBoxCtrl();
    choice->SetAutoOpen(false); // ENTER opens the station manager instead
    choice->SetSortMode(GUI::ComboBoxCtrlC::SM_Ascending);
    // The first fill runs before the observers are attached, so an event it may raise in the
    // choice does not reach OnComboBoxOpen.
    RefreshControls();
    m_comboObserver.Attach(choice->GetSubject());
    m_ownObserver.Attach(&m_subject);
}

StnToDialCtrlC::~StnToDialCtrlC()
{
    // The choice's subject belongs to the station line, so its observer is detached before that
    // line may be deleted below.
    m_comboObserver.Detach();
    m_ownObserver.Detach();
    if (m_dialog == nullptr) {
        // Never handed to a dialog: the lines are still the control's.
        delete m_station;
        delete m_telNumber;
        delete m_protocol;
    } else if (!m_showProtocol) {
        // Relies on m_showProtocol still having the value it had in Add. Switched off afterwards,
        // it would have this line deleted although the dialog took it; switched on afterwards,
        // nobody would delete it.
        delete m_protocol; // the one line the dialog did not take
    }
}

std::vector<GUI::ComboLineCtrlC*> StnToDialCtrlC::Lines() const
{
    std::vector<GUI::ComboLineCtrlC*> lines = {m_station, m_telNumber};
    if (m_showProtocol) {
        lines.push_back(m_protocol);
    }
    return lines;
}

void StnToDialCtrlC::AddToDialog(GUI::StandardDialogC* dialog)
{
    Add(dialog, false);
}

void StnToDialCtrlC::AddToDialogFix(GUI::StandardDialogC* dialog)
{
    Add(dialog, true);
}

// Shared by both public variants; `fixed` chooses between the dialog's two sets of calls. A null
// dialog changes nothing, so a later call can still place the lines.
void StnToDialCtrlC::Add(GUI::StandardDialogC* dialog, bool fixed)
{
    if (m_dialog != nullptr || dialog == nullptr) {
        return;
    }
    // Marks the lines as handed over: it blocks a second call, and the destructor no longer
    // deletes the station and telephone lines.
    m_dialog = dialog;
    const auto add = [dialog, fixed](GUI::ComboLineCtrlC* line) {
        (void)Expect(fixed ? dialog->AddCtrlFix(line) : dialog->AddCtrl(line), __FILE__, __LINE__,
                     "poDialog->AddCtrl( poLine )");
    };
    add(m_station);
    add(m_telNumber);
    // The gap comes after the telephone line whether or not a protocol line follows. The division
    // drops a remainder: a height of 21 gives 10.
    if (m_showEmptyLine) {
        const int half = GUI::StandardDialogC::GetDefaultCtrlHeight() / 2;
        (void)(fixed ? dialog->InsertEmptyLineFix(half) : dialog->InsertEmptyLine(half)); // the dialog owns it
    }
    if (m_showProtocol) {
        add(m_protocol);
    }
}

void StnToDialCtrlC::SetAutoColon(bool autoColon)
{
    // The protocol line exists from the constructor on, so it takes the setting even while it is
    // not shown.
    for (GUI::ComboLineCtrlC* line : {m_station, m_telNumber, m_protocol}) {
        line->SetAutoColon(autoColon);
    }
}

void StnToDialCtrlC::SetColonPosition(short pixels)
{
    for (GUI::ComboLineCtrlC* line : {m_station, m_telNumber, m_protocol}) {
        line->SetColonPosition(pixels);
    }
}

void StnToDialCtrlC::SetCtrlState(GUI::BaseCtrlC::CtrlStateT state)
{
    // This also replaces the CS_FocusUnable state that NewShownLine gave the telephone and
    // protocol lines. GetCtrlState reports the station line alone.
    for (GUI::ComboLineCtrlC* line : {m_station, m_telNumber, m_protocol}) {
        (void)line->SetCtrlState(state); // every state is one of the enumeration's
    }
}

GUI::BaseCtrlC::CtrlStateT StnToDialCtrlC::GetCtrlState() const
{
    return m_station->GetCtrlState();
}

bool StnToDialCtrlC::SetFocus()
{
    return m_dialog != nullptr && m_dialog->SetFocusCtrl(m_station);
}

bool StnToDialCtrlC::HasFocus() const
{
    return m_station->HasFocus() || m_telNumber->HasFocus();
}

bool StnToDialCtrlC::IsEmpty() const
{
    return m_telNumber->IsEmpty();
}

bool StnToDialCtrlC::GetEmptyAllowed() const
{
    return m_telNumber->GetEmptyAllowed();
}

void StnToDialCtrlC::SetEmptyAllowed(bool allowed)
{
    m_telNumber->SetEmptyAllowed(allowed);
    m_protocol->SetEmptyAllowed(allowed);
}

void StnToDialCtrlC::SetChangedByUser(bool changed)
{
    for (GUI::ComboLineCtrlC* line : {m_station, m_telNumber, m_protocol}) {
        line->SetChangedByUser(changed);
    }
}

bool StnToDialCtrlC::GetChangedByUser() const
{
    return m_station->GetChangedByUser() || m_telNumber->GetChangedByUser() || m_protocol->GetChangedByUser();
}

// Checks the station first, so when both lines refuse, the station is the one named. `line` is
// left untouched on success, and the protocol line is not checked.
bool StnToDialCtrlC::ValidateLines(short& line)
{
    if (m_station->Validate() != IV_Valid) {
        line = LINE_Station;
        return false;
    }
    if (m_telNumber->Validate() != IV_Valid) {
        line = LINE_TelNumber;
        return false;
    }
    return true;
}

GUI::InputValidationC::ResultT StnToDialCtrlC::Validate()
{
    short line = 0;
    if (ValidateLines(line)) {
        return IV_Valid;
    }
    // Before the control is on a dialog there is no focus to move, and only the result tells of
    // the refusal. IV_Empty is returned whatever reason the line itself gave.
    if (m_dialog != nullptr) {
        (void)m_dialog->SetFocusCtrl(line == LINE_Station ? m_station : m_telNumber); // a line of the dialog
    }
    return IV_Empty;
}

// The choice is not touched, so UpdateData still stores the name of the station chosen there.
void StnToDialCtrlC::SetEmpty()
{
    m_telNumber->GetStringInputCtrl()->SetEmpty();
    m_protocol->GetStringInputCtrl()->SetEmpty();
    UpdateData();
}

StringC StnToDialCtrlC::GetSelectedStnStr() const
{
    return m_station->GetComboBoxCtrl()->GetSelectedStr();
}

bool StnToDialCtrlC::SetSelectedStnStr(const StringC& name)
{
    return m_station->GetComboBoxCtrl()->SetSelectedStr(name);
}

StringC StnToDialCtrlC::GetTelNumberStr() const
{
    return m_telNumber->GetStringInputCtrl()->GetValueStr();
}

// Changes the line only. The model gets the number with the next UpdateData, while a
// RefreshControls before that puts the model's number back.
void StnToDialCtrlC::SetTelNumberStr(const StringC& number)
{
    ShowStationText(m_telNumber, number);
}

void StnToDialCtrlC::AddStationSubject(OBS::SubjectC* subject)
{
    // Each subject gets an observer of its own, so calls add up. Held by pointer, an observer
    // keeps its address when the vector grows.
    auto observer = std::make_unique<OBS::ObserverC>(&StnToDialCtrlC::OnStationChanged, this);
    observer->Attach(subject);
    m_pageObservers.push_back(std::move(observer));
}

void StnToDialCtrlC::RefreshControls()
{
    GUI::ComboBoxCtrlC* choice = m_station->GetComboBoxCtrl();
    choice->RemoveAllItems();
    const StnToDialModelC* model = GetStnModel();
    CCF::ITF::StationProxyCollectionC* stations = StnToDialModelC::Stations();
    // Ids of stations start at 1 because 0 belongs to the placeholder item. Three stations take 1
    // to 3 and leave `id` at 4; an `id` still at 1 after the loop means a missing or an empty
    // collection.
    long id = 1;
    if (stations != nullptr) {
        CCF::ITF::StationProxyIteratorC walk(stations);
        for (CCF::ITF::StationProxyPtrT station = walk.first(); station; station = walk.next()) {
            (void)Expect(choice->AddItemStr(StringC(station->getStationInformation().name), id++) >= 0, __FILE__,
                         __LINE__, "AddItemStr( szStationName, lId ) >= 0");
        }
    }
    if (id == 1) {
        (void)Expect(choice->AddItemTok(NO_STATION_TOK, 0, 0) >= 0, __FILE__, __LINE__,
                     "AddItemTok( NO_STATION_TOK, 0, 0 ) >= 0");
        (void)choice->SetSelectedId(0); // the one item
        ShowStationText(m_telNumber, StringC());
        ShowStationText(m_protocol, StringC());
        return;
    }
    // Without a model the stations are listed, but none is chosen and the two texts stay as they
    // are.
    if (model == nullptr) {
        return;
    }
    (void)choice->SetSelectedStr(model->GetStationName()); // a name not in the list chooses nothing
    ShowStationText(m_telNumber, model->GetTelNumber());
    // The protocol is an index into PROTOCOL_TOKS; a value at or beyond the table's size shows an
    // empty text instead of reading past its end.
    const unsigned char protocol = model->GetProtocolType();
    ShowStationText(m_protocol, protocol < std::size(StnToDialModelC::PROTOCOL_TOKS)
                             ? StringC(0, StnToDialModelC::PROTOCOL_TOKS[protocol])
                             : StringC());
}

void StnToDialCtrlC::UpdateData()
{
    StnToDialModelC* model = GetStnModel();
    if (model == nullptr) {
        return;
    }
    const StringC chosen = GetSelectedStnStr();
    // The placeholder is recognised by its text and stored as an empty name, otherwise it would
    // pass for a station. A real station with exactly that name is taken as none as well.
    model->SetStationName(chosen == StringC(0, NO_STATION_TOK) ? StringC() : chosen);
    // Name and number are both stored before TakeStationOfName: it looks for the station by that
    // name, and the number from the line is what remains if it finds none.
    model->SetTelNumber(GetTelNumberStr());
    (void)model->TakeStationOfName(); // a name without its station keeps what the lines show
}

void StnToDialCtrlC::OnStationChanged(unsigned short event, unsigned long)
{
    if (event != ConfigStnToDialMgntControllerC::STATION_TAKEN && event != StnsToDialTableDlgC::STATIONS_CHANGED) {
        return;
    }
    // The model holds the news here, so the lines are refreshed first; UpdateData first would
    // write the old choice over it. The page is told last and finds lines and model already
    // renewed.
    RefreshControls();
    UpdateData();
    m_subject.Notify(NE_StationChanged, 0);
}

void StnToDialCtrlC::OnComboBoxOpen(unsigned short event, unsigned long)
{
    if (event == GUI::ComboBoxCtrlC::EV_LIST_ASKED) {
        OpenStationManager();
    } else if (event == GUI::ComboBoxCtrlC::EV_SELECTED) {
        // The user's pick is only in the line so far and must reach the model first, since
        // RefreshControls chooses the model's station again and would undo it. No
        // NE_StationChanged is sent for a pick made here.
        UpdateData();
        RefreshControls();
    }
}

// The manager works on the control's own model, so a station taken there is already in it when
// OnStationChanged runs.
void StnToDialCtrlC::OpenStationManager()
{
    auto* manager = new StnToDialManagementAppC(GetStnModel());
    if (!Expect(GUI::AppMgntC::Instance()->SetActiveApp(manager), __FILE__, __LINE__,
                "GUI::AppMgntC::Instance()->SetActiveApp( poMgntApp )")) {
        // An application that was not made active is still owned here.
        delete manager;
        return;
    }
    // The manager's table exists once it is shown.
    ConfigStnToDialMgntControllerC* controller = manager->GetMgntController();
    if (Expect(controller != nullptr && controller->GetTableDialog() != nullptr, __FILE__, __LINE__,
               "NULL != poMgntController->GetTableDialog()")) {
        m_managerTableObserver.Attach(controller->GetTableDialog()->GetSubject());
    }
    // Checked apart from the table, so that the controller is observed even when its table is
    // missing.
    if (Expect(controller != nullptr, __FILE__, __LINE__, "NULL != poMgntController")) {
        m_managerObserver.Attach(controller->GetSubject());
    }
}

} // namespace GBL
