/*
 * Provides two screens that replace or supplement the design height: one takes a typed height or a
 * DTM of the task, the other switches a second DTM on or off. The dialogs write straight to the
 * active set-out model. In both, F1 goes to the controller, which calls the dialog's UpdateData
 * and then closes; F2 on the second screen switches its DTM off. Lines that could not be added
 * stay null, so the members are tested before use.
 */
#include "WYM_HeightOverrides.h"

#include "WYM_ConfigContainer.h"
#include "WYM_InfoPageConfig.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"

#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_EditCtrl.h"

namespace WYM {

namespace {

constexpr unsigned short HEIGHT_CAPTION = 265;
// These tokens are more than labels: the selected token is compared with TOK_ENTERED to tell which
// source is chosen, so the two must differ.
constexpr unsigned short TOK_ENTERED = 627, TOK_FROM_DTM = 628;

bool dtmJobExists() { return ABL::AppSystemInfoC::Instance()->GetDTMJobDatabase(false) != nullptr; }

// A choice line of the task's DTMs (item id = index in the task's list).
GUI::ComboLineCtrlC* newDtmLine(ObjectWizardModelC& wizard)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBox);
    line->SetTextTok(626, ROADS_TEXT_APP);
    for (unsigned short i = 0; i < wizard.GetDTMCount(); ++i) {
        StringC name;
        // A DTM whose name cannot be read is left out, but the others keep their index: if the
        // second of three fails, the ids are 0 and 2. The choice must therefore be read by id, not
        // by position in the line.
        if (wizard.GetDTMName(name, i)) {
            (void)line->GetComboBoxCtrl()->AddItemStr(name, i); // ids are unique indices
        }
    }
    return line;
}

// Adds a line the dialog owns; null when it refused it.
GUI::ComboLineCtrlC* added(GUI::StandardDialogC& dialog, GUI::ComboLineCtrlC* line)
{
    // Callers keep the returned pointer as a member, so returning null after the delete leaves
    // them nothing dangling.
    if (!dialog.AddCtrl(line)) {
        delete line;
        return nullptr;
    }
    return line;
}

void setState(GUI::ComboLineCtrlC* line, GUI::BaseCtrlC::CtrlStateT state)
{
    // Null is a normal case here, as the DTM line does not exist without a DTM job.
    if (line != nullptr) {
        (void)line->SetCtrlState(state); // a valid state: never refused
    }
}

StringC dtmName(const ObjectWizardModelC& wizard, long index)
{
    StringC name;
    (void)wizard.GetDTMName(name, static_cast<unsigned short>(index)); // an unknown index names none
    return name;
}

} // namespace

ManualHeightEntryDlgC::ManualHeightEntryDlgC() : m_sourceObserver(&ManualHeightEntryDlgC::OnSourceChanged, this)
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    SetCaptionTok(HEIGHT_CAPTION);
    SetId(DIALOG_ID);
    SetTitleStr(GetDialogTitleStr(DIALOG_ID));
    SetHelpStr(GetDialogHelpStr(DIALOG_ID));
}

void ManualHeightEntryDlgC::OnInitDialog()
{
    const SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (model == nullptr) {
        return;
    }
    const bool dtmJob = dtmJobExists();
    auto* source = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBox);
    source->SetTextTok(625, ROADS_TEXT_APP);
    (void)source->GetComboBoxCtrl()->AddItemTok(TOK_ENTERED, ROADS_TEXT_APP, 1);
    // Offered under the same condition as the DTM line further down, so the second source cannot
    // be picked without a DTM job.
    if (dtmJob) {
        (void)source->GetComboBoxCtrl()->AddItemTok(TOK_FROM_DTM, ROADS_TEXT_APP, 2);
    }
    (void)source->GetComboBoxCtrl()->SetSelectedTok(TOK_ENTERED);
    m_source = added(*this, source);
    if (m_source != nullptr) {
        // Attached after the first selection was made, so that selection does not trigger
        // OnSourceChanged while the height line is still missing.
        m_sourceObserver.Attach(m_source->GetSubject());
    }
    InsertEmptyLineHalf();

    auto* height = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_Distance);
    height->SetTextTok(348, ROADS_TEXT_APP);
    const DoubleC last = model->GetDouble(SV_CUR_DESIGN_H);
    const DoubleC design = model->GetDouble(SV_DESIGN_H);
    // Prefers the current design height, then the design height, then 0.0. With an invalid current
    // value and a design height of 100.80, the line starts at 100.80.
    height->GetValueInputCtrl()->SetValueStd(last.IsValid() ? last.GetDbl() : design.IsValid() ? design.GetDbl() : 0.0);
    m_height = added(*this, height);

    ObjectWizardModelC* wizard = ConfigContainerC::Instance()->GetActiveObjectWizardModel();
    if (wizard == nullptr) {
        return;
    }
    if (dtmJob) {
        (void)wizard->GetDTMFromDb(); // the line lists what the task holds either way
        m_dtm = added(*this, newDtmLine(*wizard));
    }
    // Sets the first state of the lines: the entered source is preselected, so the height can be
    // edited and the DTM line is disabled.
    RefreshControls();
}

void ManualHeightEntryDlgC::OnSourceChanged(unsigned short, unsigned long) { RefreshControls(); }

// Leaves only the line of the chosen source editable. Runs once at start and again on each change
// of source; the base refresh follows even if a line is missing.
void ManualHeightEntryDlgC::RefreshControls()
{
    if (ConfigContainerC::Instance()->GetActiveSetoutModel() != nullptr && m_source != nullptr && m_height != nullptr) {
        const bool entered = m_source->GetComboBoxCtrl()->GetSelectedTok() == TOK_ENTERED;
        setState(m_height, entered ? GUI::BaseCtrlC::CS_ReadWrite : GUI::BaseCtrlC::CS_Disabled);
        setState(m_dtm, entered ? GUI::BaseCtrlC::CS_Disabled : GUI::BaseCtrlC::CS_ReadWrite);
    }
    GUI::StandardDialogC::RefreshControls();
}

void ManualHeightEntryDlgC::UpdateData()
{
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    const ObjectWizardModelC* wizard = ConfigContainerC::Instance()->GetActiveObjectWizardModel();
    if (model != nullptr && m_source != nullptr && m_height != nullptr) {
        if (m_source->GetComboBoxCtrl()->GetSelectedTok() == TOK_ENTERED) {
            // One value goes to all three heights, so the entered, the design and the current
            // design height agree as soon as the screen closes.
            const DoubleC entered(m_height->GetValueInputCtrl()->GetValueStd(), true);
            model->SetDesignHeightType(SetoutModelC::DH_Entered);
            model->SetDouble(SV_DESIGN_H_ENTERED, entered);
            model->SetDouble(SV_DESIGN_H, entered);
            model->SetDouble(SV_CUR_DESIGN_H, entered);
        } else if (m_dtm != nullptr && wizard != nullptr) {
            const long index = m_dtm->GetComboBoxCtrl()->GetSelectedId();
            // For a DTM only the source is recorded, as type, name and index; no height is written
            // here.
            model->SetDesignHeightType(SetoutModelC::DH_Dtm);
            model->SetStr(SV_MANDTM_NAME, StrC(dtmName(*wizard, index), true));
            model->SetShort(SV_MANDTM_INDEX, ShortC(static_cast<short>(index), true));
        }
    }
    GUI::StandardDialogC::UpdateData();
}

ManualHeightEntryControllerC::ManualHeightEntryControllerC()
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    auto* dialog = new ManualHeightEntryDlgC();
    // An accepted dialog belongs to the controller; only a refused one is deleted here.
    if (AddDialog(ManualHeightEntryDlgC::DIALOG_ID, dialog, true)) {
        (void)SetActiveDialog(ManualHeightEntryDlgC::DIALOG_ID, true); // the one dialog: never refused
    } else {
        delete dialog;
    }
    SetFunctionKey(GUI::FK_F1, GUI::FKDef(0, ABL::TOK_CONT, GUI::FKDef::FLAG_ENABLED, this));
}

void ManualHeightEntryControllerC::OnF1Pressed()
{
    // The dialog writes its values before the controller closes.
    if (GUI::BaseDialogC* dialog = GetDialog(ManualHeightEntryDlgC::DIALOG_ID)) {
        dialog->UpdateData();
    }
    (void)Close(1, false);
}

SecondDtmHeightDlgC::SecondDtmHeightDlgC()
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    SetCaptionTok(HEIGHT_CAPTION);
    SetId(DIALOG_ID);
    SetTitleStr(GetDialogTitleStr(DIALOG_ID));
    SetHelpStr(GetDialogHelpStr(DIALOG_ID));
    // F2 is bound to the dialog itself, whereas F1 is bound to the controller that owns it.
    SetFunctionKey(GUI::FK_F2, GUI::FKDef(ROADS_TEXT_APP, 637, GUI::FKDef::FLAG_ENABLED, this));
}

void SecondDtmHeightDlgC::OnInitDialog()
{
    ObjectWizardModelC* wizard = ConfigContainerC::Instance()->GetActiveObjectWizardModel();
    if (ConfigContainerC::Instance()->GetActiveSetoutModel() == nullptr || wizard == nullptr) {
        return;
    }
    // The line is created only if the task's DTMs could be loaded. Otherwise it stays null and
    // UpdateData returns without writing.
    if (wizard->GetDTMFromDb()) {
        m_dtm = added(*this, newDtmLine(*wizard));
    }
    RefreshControls();
}

void SecondDtmHeightDlgC::UpdateData()
{
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    const ObjectWizardModelC* wizard = ConfigContainerC::Instance()->GetActiveObjectWizardModel();
    if (model == nullptr || m_dtm == nullptr || wizard == nullptr) {
        return;
    }
    const long index = m_dtm->GetComboBoxCtrl()->GetSelectedId();
    // Name and index are stored before the second DTM is activated and the info pages are
    // notified, so whoever reacts finds the new choice in the model.
    model->SetStr(SV_DTM2_NAME, StrC(dtmName(*wizard, index), true));
    model->SetShort(SV_DTM2_INDEX, ShortC(static_cast<short>(index), true));
    model->Set2ndDtmActive(true);
    if (InfoPageConfigC* info = ConfigContainerC::Instance()->GetActiveInfoPageConfig()) {
        // The value 1 announces that the second DTM is on; OnF2Pressed sends 0 for off.
        info->GetSubject()->Notify(InfoPageConfigC::EV_SECOND_DTM, 1);
        GUI::StandardDialogC::UpdateData();
    }
}

void SecondDtmHeightDlgC::OnF2Pressed()
{
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (model == nullptr) {
        return;
    }
    // Only the active state is cleared. The stored name and index of the DTM remain in the model.
    model->Set2ndDtmActive(false);
    if (InfoPageConfigC* info = ConfigContainerC::Instance()->GetActiveInfoPageConfig()) {
        info->GetSubject()->Notify(InfoPageConfigC::EV_SECOND_DTM, 0);
        (void)Close(1); // the owner takes the close
    }
}

SecondDtmHeightControllerC::SecondDtmHeightControllerC()
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    auto* dialog = new SecondDtmHeightDlgC();
    if (AddDialog(SecondDtmHeightDlgC::DIALOG_ID, dialog, true)) {
        (void)SetActiveDialog(SecondDtmHeightDlgC::DIALOG_ID, true); // the one dialog: never refused
    } else {
        delete dialog;
    }
    SetFunctionKey(GUI::FK_F1, GUI::FKDef(0, ABL::TOK_CONT, GUI::FKDef::FLAG_ENABLED, this));
}

void SecondDtmHeightControllerC::OnF1Pressed()
{
    // UpdateData reads the choice from the dialog's controls, so it has to run before the close.
    if (GUI::BaseDialogC* dialog = GetDialog(SecondDtmHeightDlgC::DIALOG_ID)) {
        dialog->UpdateData();
    }
    (void)Close(1, false);
}

} // namespace WYM
