/*
 * Lets the user choose what each line of an info page shows. The controller creates the dialog and
 * handles F1, while the dialog handles F4 and F5 itself. On its first activation with an info page
 * the dialog builds its lists and loads the stored ids into them. From then on choices live only
 * in the lists, until F1 calls UpdateData(), which copies them into the info page configuration
 * and stores it.
 */
#include "WYM_EditMaskController.h"

#include "WYM_ConfigContainer.h"
#include "WYM_InfoPageConfig.h"
#include "WYM_RoadFunctions.h"
#include "WYM_SetoutMethod.h"

#include "appframe/ABL_ConfigScreenKeys.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_FunctionKey.h"

namespace WYM {

namespace {

constexpr unsigned short TOK_MASK_NAME = 204;
constexpr unsigned short TOK_CLEAR = 6434;
constexpr unsigned short TOK_DEFAULTS = 6435;
constexpr long PANEL_EDIT_MASK = 24;

} // namespace

EditMaskDialogC::EditMaskDialogC(RoadConfigModelC* model)
{
    (void)SetModel(model); // a dialog takes any model
    SetTxtApplicationId(ROADS_TEXT_APP);
    SetTitleStr(GetDialogTitleStr(PANEL_EDIT_MASK));
    SetHelpStr(GetDialogHelpStr(PANEL_EDIT_MASK));
    SetFunctionKey(GUI::FK_F4, FKDef(ROADS_TEXT_APP, TOK_CLEAR, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F5, FKDef(ROADS_TEXT_APP, TOK_DEFAULTS, FKDef::FLAG_ENABLED, this));
}

// Looked up at each call and not kept, so the result follows the model's current set-out type. A
// missing link anywhere in the chain gives null, which the callers test for.
InfoPageConfigC* EditMaskDialogC::GetInfoPageConfig() const
{
    const auto* model = dynamic_cast<const RoadConfigModelC*>(GetModel());
    const ConfigI* config = ConfigContainerC::Instance()->GetActiveConfig();
    const SetoutMethodContainerC* methods = config != nullptr ? config->GetSetoutMethodContainer() : nullptr;
    const SetoutMethodI* method = methods != nullptr && model != nullptr ? methods->GetSetoutMethodById(model->GetSetoutType())
                                                                         : nullptr;
    return method != nullptr ? method->GetInfoPageConfig() : nullptr;
}

void EditMaskDialogC::OnDialogActivated()
{
    InfoPageConfigC* infoPage = GetInfoPageConfig();
    // m_name doubles as the mark that the controls exist: a second activation adds nothing, while
    // an activation without an info page builds nothing and leaves it to a later one.
    if (infoPage != nullptr && m_name == nullptr) {
        const ConfigI* config = ConfigContainerC::Instance()->GetActiveConfig();
        m_name = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
        m_name->SetTextTok(TOK_MASK_NAME, ROADS_TEXT_APP);
        (void)m_name->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
        // config cannot be null here, because the info page was found through the same active
        // configuration.
        m_name->GetStringInputCtrl()->SetValueStr(
            StringC(static_cast<unsigned short>(config->GetApplInfo().GetApplId()), infoPage->GetSetoutNameTok()));
        (void)AddCtrl(m_name); // a new line: never refused
        (void)InsertEmptyLineHalf();
        for (unsigned short i = 0; i < m_lines.size(); ++i) {
            // Controls are numbered from 1 but line ids are looked up from 0: i = 0 creates
            // control 1 and belongs to line id index 0, i = 15 creates control 16.
            m_lines[i] = infoPage->CreateInfoMaskCtrl(static_cast<unsigned short>(i + 1));
            (void)AddCtrl(m_lines[i]); // as above
        }
        RefreshControls();
    }
    GUI::StandardDialogC::OnDialogActivated();
}

// Selects the stored ids again and so overwrites choices in the lists that have not been stored
// yet.
void EditMaskDialogC::RefreshControls()
{
    if (const InfoPageConfigC* infoPage = GetInfoPageConfig()) {
        for (unsigned short i = 0; i < m_lines.size(); ++i) {
            long id = 0;
            if (m_lines[i] != nullptr && infoPage->GetInfoLineId(i, id)) {
                (void)m_lines[i]->GetComboBoxCtrl()->SetSelectedId(id); // an id no item offers shows none
            }
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

void EditMaskDialogC::OnF4Pressed()
{
    for (GUI::ComboLineCtrlC* line : m_lines) {
        if (line != nullptr) {
            (void)line->GetComboBoxCtrl()->SetSelectedId(InfoPageConfigC::EMPTY_LINE); // every list offers it
        }
    }
    // The base version is needed here: this class's own RefreshControls() would reload the stored
    // ids and undo the clearing.
    GUI::StandardDialogC::RefreshControls();
}

// A line for which no default is found keeps its current choice. As with F4, only the lists change
// until UpdateData() runs.
void EditMaskDialogC::OnF5Pressed()
{
    const InfoPageConfigC* infoPage = GetInfoPageConfig();
    for (unsigned short i = 0; infoPage != nullptr && i < m_lines.size(); ++i) {
        long id = 0;
        if (m_lines[i] != nullptr && infoPage->GetDfltInfoLineId(i, id)) {
            (void)m_lines[i]->GetComboBoxCtrl()->SetSelectedId(id); // the defaults are offered
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

void EditMaskDialogC::UpdateData()
{
    InfoPageConfigC* infoPage = GetInfoPageConfig();
    if (infoPage == nullptr || m_name == nullptr) {
        return;
    }
    for (unsigned short i = 0; i < m_lines.size(); ++i) {
        GUI::ComboBoxCtrlC* list = m_lines[i]->GetComboBoxCtrl();
        // An empty list has no choice to take over, so that line's stored id stays.
        if (!list->IsEmpty()) {
            (void)infoPage->SetInfoLineId(i, list->GetSelectedId()); // refused: the line keeps its stored id
        }
    }
    // A store that fails keeps the new lines in memory and tells nobody;
    // the next store writes them.
    (void)infoPage->StoreInfoMask();
}

WYM_EditMaskControllerC::WYM_EditMaskControllerC(GUI::ControllerC* /*parent*/, RoadConfigModelC* model)
{
    (void)SetModel(model); // a controller takes any model
    SetTxtApplicationId(ROADS_TEXT_APP);
}

void WYM_EditMaskControllerC::OnInitController()
{
    RoadConfigModelC* model = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    if (model == nullptr) {
        return;
    }
    auto* dialog = new EditMaskDialogC(model);
    if (!AddDialog(EditMaskDialogC::DIALOG_ID, dialog, true)) {
        // A refused dialog was not taken over by the controller, so it is deleted here.
        delete dialog;
        return;
    }
    (void)SetActiveDialog(EditMaskDialogC::DIALOG_ID, true); // added just above
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    GUI::ControllerC::OnInitController();
}

void WYM_EditMaskControllerC::OnF1Pressed()
{
    if (GUI::BaseDialogC* dialog = GetDialog(EditMaskDialogC::DIALOG_ID)) {
        // Has to come before Close(), since the choices exist only in the dialog's lists until
        // they are copied.
        dialog->UpdateData();
    }
    (void)Close(1, false);
}

} // namespace WYM
