/*
 * Fetches a bearing, distance, offset or point for the focused input line from a child screen. The
 * dialog notes which line has the focus and notifies the controller, which enables the keys that
 * fit it. Opening a child stores that line as the model's active one; on closing, the active line
 * decides where the fetched value goes, and the lines are then shown again from the model. The
 * model handlers carry each child's model from opening to closing. A derived page must call
 * TakePage first, because the other methods use the page without testing it.
 */
#include "COG_ElementInput.h"

#include "COG_ConfigModel.h"
#include "COG_ElementCalcs.h"
#include "COG_InputChildren.h"
#include "COG_InputLines.h"
#include "COG_Inverse.h"
#include "COG_LastInverse.h"
#include "COG_ModifyValue.h"
#include "COG_Texts.h"

#include "appframe/ABL_SurveyModel.h"
#include "uikit/GUI_ComboLine.h"

namespace COG {

namespace {

constexpr unsigned short EI_TOK_INVERSE = 46;
constexpr unsigned short EI_TOK_LAST_INVERSE = 48;
constexpr unsigned short EI_TOK_MODIFY_VALUE = 49;
constexpr long EI_DLG_INPUT = 20;

} // namespace

ElementInputControllerC::ElementInputControllerC() : m_focusObserver(&ElementInputControllerC::OnFocusChange, this) {}

void ElementInputControllerC::TakePage(ElementInputDialogC* page, unsigned short titleTok)
{
    m_page = page;
    SetTxtApplicationId(TXT::APP);
    SetTitleTok(TXT::APP, titleTok);
    SetRunInTabbedDialog();
    (void)AddDialog(EI_DLG_INPUT, page); // the first dialog: taken
    (void)SetActiveDialog(EI_DLG_INPUT, false);
    // From here each focus change in the dialog reaches OnFocusChange, which reads the page
    // pointer set above.
    m_focusObserver.Attach(page->GetFocusChangeSubject());
}

long ElementInputControllerC::FocusedLine() const { return m_page->GetFocusedId(); }

void ElementInputControllerC::TakeLines() { m_page->UpdateData(); }

void ElementInputControllerC::ShowModel() { m_page->RefreshControls(); }

void ElementInputControllerC::RelabelDistances() { m_page->ChangePrompDistanceType(); }

void ElementInputControllerC::MoveFocusTo(long line) { m_page->MoveFocusToCtrl(line); }

void ElementInputControllerC::SetActiveLine(long line)
{
    if (ElementModelC* model = m_page->GetElementModel()) {
        model->m_lActiveControl = line;
    }
}

long ElementInputControllerC::ActiveLine() const
{
    const ElementModelC* model = m_page->GetElementModel();
    return model != nullptr ? model->m_lActiveControl : START_LINE;
}

ConfigModelC* ElementInputControllerC::Settings() const { return m_page->GetConfigModel(); }

// The subject belongs to the dialog and the observer calls into this object, so the link is cut
// before the members are destroyed.
ElementInputControllerC::~ElementInputControllerC() { m_focusObserver.Detach(); }

void ElementInputControllerC::OnControllerActivated() { SetFunctionKeys(); }

void ElementInputControllerC::OnFocusChange(unsigned short /*event*/, unsigned long /*parameter*/) { SetFunctionKeys(); }

void ElementInputControllerC::SetFunctionKeys()
{
    const long focus = FocusedLine();
    // A flag of 0 keeps the key labelled but not enabled. The key handlers test the line again
    // themselves.
    const unsigned long values = IsValueLine(focus) ? FKDef::FLAG_ENABLED : 0;
    SetFunctionKey(GUI::FK_F2, FKDef(TXT::APP, EI_TOK_INVERSE, values, this));
    SetFunctionKey(GUI::FK_F4, FKDef(TXT::APP, EI_TOK_LAST_INVERSE, values, this));
    SetFunctionKey(GUI::FK_SHF4, FKDef(TXT::APP, EI_TOK_MODIFY_VALUE, values, this));
    SetFunctionKey(GUI::FK_F5, MeasuringKey(IsPointLine(focus), this));
    ActivateFunctionKeys();
}

GUI::ControllerC* ElementInputControllerC::OpenChild(long id)
{
    // The focus moves away once the child is shown, so the line is kept in the model for
    // OnActiveControllerClosed to read through ActiveLine.
    SetActiveLine(FocusedLine());
    return OpenInputChild(*this, id);
}

void ElementInputControllerC::OnF2Pressed()
{
    if (!IsValueLine(FocusedLine())) {
        return;
    }
    // Closing the child refills the lines from the model, so a value typed but not taken now would
    // be overwritten then.
    TakeLines();
    GUI::ControllerC* child = OpenChild(INVERSE_ID);
    auto* inverse = child != nullptr ? dynamic_cast<InverseModelC*>(child->GetModel()) : nullptr;
    if (inverse == nullptr) {
        return;
    }
    // The inverse works with this calculation's settings, not with a set of its own.
    inverse->SetConfigModel(Settings());
    inverse->m_callingApplication = CallerNumber();
    (void)m_inverseModel.SetModel(inverse);
    (void)SetActiveController(INVERSE_ID, true); // present just above
}

void ElementInputControllerC::OnF4Pressed()
{
    const long focus = FocusedLine();
    if (!IsValueLine(focus)) {
        return;
    }
    TakeLines();
    auto* list = dynamic_cast<LastInverseControllerC*>(OpenChild(LAST_INVERSE_ID));
    if (list == nullptr) {
        return;
    }
    // The argument is false for a bearing line and true for the other value lines, which take a
    // distance or an offset.
    list->SetTableConfig(!IsBearingLine(focus));
    (void)m_lastInverseModel.SetModel(list->GetModel());
    (void)SetActiveController(LAST_INVERSE_ID, true); // present just above
}

void ElementInputControllerC::OnSHF4Pressed()
{
    const long focus = FocusedLine();
    if (!IsValueLine(focus)) {
        return;
    }
    TakeLines();
    // Asked before OpenChild, after which the child exists in either case. An editor already
    // present keeps its value and is not seeded again.
    const bool made = GetController(MODIFY_VALUE_ID) == nullptr;
    GUI::ControllerC* child = OpenChild(MODIFY_VALUE_ID);
    auto* value = child != nullptr ? dynamic_cast<ModifyValueModelC*>(child->GetModel()) : nullptr;
    if (value == nullptr) {
        return;
    }
    if (made) {
        SeedModifyValue(focus, *value);
        // Seeding changes only the editor's model, so its dialog has to be refreshed to show the
        // value.
        child->GetActiveDialog()->RefreshControls();
    }
    (void)m_modifyValueModel.SetModel(value);
    (void)SetActiveController(MODIFY_VALUE_ID, true); // present just above
}

void ElementInputControllerC::OnF5Pressed()
{
    const long focus = FocusedLine();
    if (!IsPointLine(focus)) {
        return;
    }
    SetActiveLine(focus);
    (void)m_surveyModel.SetModel(OpenMeasuring(*this, Settings()));
}

void ElementInputControllerC::OnActiveControllerClosed(long id, long code)
{
    // Read before the model is shown again and the focus moves. The fetched values must also be
    // taken before the handlers are emptied and the child destroyed below.
    const long line = ActiveLine();
    long next = line;
    // The inverse counts as accepted with any code but back, while the last inverse list and the
    // value editor need the continue code.
    if (id == INVERSE_ID && code != GUI::EC_KEY_BACK) {
        if (const auto* inverse = dynamic_cast<const InverseModelC*>(m_inverseModel.GetModel())) {
            // The horizontal distance is passed twice, as distance and as offset, and TakeValue
            // uses the one that fits the line: for the offset line, 108, that is the last
            // argument.
            TakeValue(line, inverse->m_bearing, inverse->m_horizDist, inverse->m_horizDist);
        }
    } else if (id == LAST_INVERSE_ID && code == GUI::EC_KEY_CONT) {
        if (const auto* list = dynamic_cast<const LastInverseModelC*>(m_lastInverseModel.GetModel())) {
            TakeValue(line, list->m_returnedBearing, list->m_returnedHorizDist, list->m_returnedHorizDist);
        }
    } else if (id == MODIFY_VALUE_ID && code == GUI::EC_KEY_CONT) {
        if (const auto* value = dynamic_cast<const ModifyValueModelC*>(m_modifyValueModel.GetModel())) {
            // The editor returns a single number, so it fills all three places and the line
            // decides what it means.
            TakeValue(line, value->m_dOutputValue, value->m_dOutputValue, value->m_dOutputValue);
        }
    } else if (id == MEASURING_ID) {
        const StringC measured = MeasuredPointId(dynamic_cast<const ABL::SurveyModelC*>(m_surveyModel.GetModel()), code);
        // Without a measured id the line keeps its point and the focus returns to it; otherwise
        // TakePointId names the line to go to, which may be another one.
        if (!measured.IsEmpty()) {
            next = TakePointId(line, measured);
        }
    }
    (void)m_inverseModel.SetModel(nullptr);
    (void)m_lastInverseModel.SetModel(nullptr);
    (void)m_modifyValueModel.SetModel(nullptr);
    (void)m_surveyModel.SetModel(nullptr);
    (void)DestroyController(id); // the child that closed: present
    (void)SetActiveDialog(EI_DLG_INPUT, true); // the page's one dialog
    // The lines are refilled before the focus moves, so the focused line already shows the fetched
    // value.
    ShowModel();
    MoveFocusTo(next);
}

ElementModelC* ElementInputDialogC::GetElementModel() const { return dynamic_cast<ElementModelC*>(GetModel()); }

ConfigModelC* ElementInputDialogC::GetConfigModel() const
{
    ElementModelC* model = GetElementModel();
    if (model == nullptr) {
        return nullptr;
    }
    // Created once and stored in the model, so later calls return the same settings.
    if (model->GetConfigModel() == nullptr) {
        model->SetConfigModel(new ConfigModelC); // run alone: the set's settings
    }
    return model->GetConfigModel();
}

void ElementInputDialogC::MoveFocusToCtrl(long id)
{
    GUI::BaseCtrlC* line = GetLine(id);
    // An unknown line, one outside this dialog or one that cannot take the focus leaves the focus
    // where it is.
    if (line != nullptr && line->GetDialog() == this && line->CanTakeFocus()) {
        (void)SetFocusCtrl(line); // a line of this page that takes the focus
    }
}

void ElementInputDialogC::OnChildFocusGot(unsigned short id)
{
    // Other controls leave the last input line in force: after 103, an id of 20 changes nothing
    // and the keys still serve 103.
    if (id >= FIRST_LINE && id <= LAST_LINE) {
        // Set before the notification, because the observer reads it back through FocusedLine to
        // choose the keys.
        m_focus = id;
        m_focusChange.Notify(INP::EV_FOCUS_CHANGED, id);
    }
}

void ElementInputDialogC::OnShown(bool shown)
{
    if (shown) {
        // The values are put in place first, then the model's active line gets the focus.
        RefreshControls();
        if (const ElementModelC* model = GetElementModel()) {
            MoveFocusToCtrl(model->m_lActiveControl);
        }
    }
    GUI::StandardDialogC::OnShown(shown);
}

} // namespace COG
