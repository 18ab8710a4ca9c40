/*
 * Lets the user pick one of the scopes that a layer finds for a chainage and writes the picked
 * scope id back into that chainage. The controller holds the two pointers and hands them to its
 * dialog, either while it creates the dialog or through a later setter call. Each activation
 * rebuilds the rows from those pointers. F1 first copies the selection into the chainage and then
 * closes with a code that tells whether a choice was made.
 */
#include "WYM_SelectScope.h"

#include "WYM_Layer.h"
#include "WYM_ModelManager.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_StationEquation.h"

#include "appframe/ABL_ConfigScreenKeys.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_List.h"

#include <vector>

namespace WYM {

namespace {

constexpr unsigned short TOK_HEADER_NUMBER = 85;
constexpr unsigned short TOK_HEADER_START = 82;
constexpr unsigned short TOK_HEADER_END = 83;
constexpr unsigned short TOK_HEADER_EQUATION = 81;
constexpr long SCOPE_CODE_CHOSEN = 1;
constexpr const char16_t* NO_VALUE = u"----";

} // namespace

SelectScopeDialogC::SelectScopeDialogC() { SetTxtApplicationId(ROADS_TEXT_APP); }

bool SelectScopeDialogC::SetLayer(LayerC* layer)
{
    if (layer == nullptr) {
        return false;
    }
    m_layer = layer;
    return true;
}

bool SelectScopeDialogC::SetChainage(ChainageC* chainage)
{
    if (chainage == nullptr) {
        return false;
    }
    m_chainage = chainage;
    return true;
}

void SelectScopeDialogC::OnInitDialog()
{
    SetTitleStr(GetDialogTitleStr(DIALOG_ID));
    SetHelpStr(GetDialogHelpStr(DIALOG_ID));
    auto* list = new GUI::ListMultiColCtrlC();
    // Both configurations share the number and start columns and differ in the third, end or
    // equation. Each is 27 + 108 + 108 = 243 wide, so switching between them keeps the layout.
    GUI::ListConfigColsC withStart;
    (void)withStart.AddCol(27, GUI::ListConfigColsC::AL_LEFT, COL_NUMBER); // ids of their own: never refused
    (void)withStart.AddCol(108, GUI::ListConfigColsC::AL_RIGHT, COL_START);
    (void)withStart.AddCol(108, GUI::ListConfigColsC::AL_RIGHT, COL_END);
    GUI::ListConfigColsC withEquation;
    (void)withEquation.AddCol(27, GUI::ListConfigColsC::AL_LEFT, COL_NUMBER);
    (void)withEquation.AddCol(108, GUI::ListConfigColsC::AL_RIGHT, COL_START);
    (void)withEquation.AddCol(108, GUI::ListConfigColsC::AL_RIGHT, COL_EQUATION);
    (void)list->AddColConfig(withStart, true);
    (void)list->AddColConfig(withEquation, true);
    list->SetSortMode(0);
    list->AddColTok(TOK_HEADER_NUMBER, ROADS_TEXT_APP, COL_NUMBER);
    list->AddColTok(TOK_HEADER_START, ROADS_TEXT_APP, COL_START);
    list->AddColTok(TOK_HEADER_END, ROADS_TEXT_APP, COL_END);
    list->AddColTok(TOK_HEADER_EQUATION, ROADS_TEXT_APP, COL_EQUATION);
    // Once the table is accepted, m_list is only a plain pointer to it. A refused list is deleted
    // here and m_list stays null, which the other methods test for.
    if (AddTable(list)) {
        m_list = list;
    } else {
        delete list;
    }
}

void SelectScopeDialogC::OnDialogActivated()
{
    const auto* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG);
    // If one of the four is missing, the rows stay as they are and only the base class activation
    // runs.
    if (m_list != nullptr && m_layer != nullptr && m_chainage != nullptr && project != nullptr) {
        const long format = project->GetChainFormat();
        const auto text = [format](const DoubleC& value) {
            return value.IsValid() ? GUI::EditDistanceCtrlC::Value2String(value.GetDbl(), false, format)
                                   : StringC(NO_VALUE);
        };
        m_list->RemoveAllRows();
        std::vector<ScopeT> scopes;
        (void)m_layer->GetScopes(scopes, *m_chainage); // none found: an empty list
        // The number grows only after AddRow has accepted the id, so duplicates leave no gap:
        // scopes 0, 2, 2, 5 are numbered 1, 2, 3.
        short number = 0;
        for (const ScopeT& scope : scopes) {
            if (!m_list->AddRow(scope.scopeId)) {
                continue; // a scope listed twice
            }
            StringC count;
            count.Format(u"%hd", static_cast<short>(++number));
            (void)m_list->SetCellStr(scope.scopeId, COL_NUMBER, count);
            // Scope 0 starts at its own lower bound and shows no equation. Every other scope
            // starts at the ahead value of its equation and shows the back value in the equation
            // column.
            const bool first = scope.scopeId == 0;
            (void)m_list->SetCellStr(scope.scopeId, COL_START, first ? text(DoubleC(scope.from, true)) : text(scope.equationAhead));
            (void)m_list->SetCellStr(scope.scopeId, COL_END, text(DoubleC(scope.to, true)));
            (void)m_list->SetCellStr(scope.scopeId, COL_EQUATION, first ? StringC(NO_VALUE) : text(scope.equationBack));
        }
        (void)m_list->SetConfig(0);
        (void)m_list->SetSelectedId(scopes.empty() ? 0 : scopes.front().scopeId);
    }
    GUI::TableDialogC::OnDialogActivated();
}

void SelectScopeDialogC::UpdateData()
{
    // Without rows there is no selected scope to take, so the scope id in the chainage must not be
    // touched.
    if (m_list != nullptr && m_chainage != nullptr && m_list->GetRowCount() > 0) {
        m_chainage->SetScopeId(static_cast<std::uint16_t>(m_list->GetSelectedId()));
    }
    GUI::TableDialogC::UpdateData();
}

SelectScopeControllerC::SelectScopeControllerC() { SetTxtApplicationId(ROADS_TEXT_APP); }

// Gives null until OnInitController has added the dialog, so callers have to test the result.
SelectScopeDialogC* SelectScopeControllerC::dialog() const
{
    return dynamic_cast<SelectScopeDialogC*>(GetDialog(SelectScopeDialogC::DIALOG_ID));
}

// Works before and after the dialog exists. The dialog is asked first, so a refusal leaves the
// controller's own pointer unchanged.
bool SelectScopeControllerC::SetLayer(LayerC* layer)
{
    if (layer == nullptr || (dialog() != nullptr && !dialog()->SetLayer(layer))) {
        return false;
    }
    m_layer = layer;
    return true;
}

bool SelectScopeControllerC::SetChainage(ChainageC* chainage)
{
    if (chainage == nullptr || (dialog() != nullptr && !dialog()->SetChainage(chainage))) {
        return false;
    }
    m_chainage = chainage;
    return true;
}

void SelectScopeControllerC::OnInitController()
{
    auto* scopes = new SelectScopeDialogC();
    // A refused dialog has no other owner and is deleted here.
    if (!AddDialog(SelectScopeDialogC::DIALOG_ID, scopes, true)) {
        delete scopes;
        return;
    }
    (void)SetActiveDialog(SelectScopeDialogC::DIALOG_ID, false);
    if (m_layer != nullptr && m_chainage != nullptr) {
        (void)scopes->SetLayer(m_layer); // neither is null here
        (void)scopes->SetChainage(m_chainage);
    }
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
}

void SelectScopeControllerC::OnF1Pressed()
{
    SelectScopeDialogC* scopes = dialog();
    if (scopes == nullptr) {
        return;
    }
    const GUI::ListMultiColCtrlC* list = scopes->GetTable();
    if (list == nullptr || list->GetRowCount() == 0) {
        (void)Close(GUI::EC_KEY_BACK, false); // nothing to choose: the chainage stays
        return;
    }
    // The selection must be written while the list is still open, so this comes before Close.
    scopes->UpdateData();
    (void)Close(SCOPE_CODE_CHOSEN, false);
}

} // namespace WYM
