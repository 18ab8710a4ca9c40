/*
 * Fills a two-column table with the stringlines of the wizard model's selected layer and carries
 * the user's pick back to that model. The row id is the stringline's index in the layer, and
 * filling, preselecting and reading back all rely on this. Controller and dialog each fetch the
 * active wizard model, so no pick is passed between them. F1 has the dialog write its selection to
 * the model before the controller closes, and the opener then reads it from there.
 */
#include "WYM_ObjectWizardList.h"

#include "WYM_ConfigContainer.h"
#include "WYM_Layer.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_Stringline.h"

#include "appframe/ABL_ConfigScreenKeys.h"
#include "uikit/GUI_List.h"

namespace WYM {

namespace {

constexpr unsigned short TOK_LIST_NUMBER = 614;
constexpr unsigned short TOK_LIST_NAME = 274;

} // namespace

ObjectWizardListDialogC::ObjectWizardListDialogC()
{
    SetId(DIALOG_ID);
    SetTxtApplicationId(ROADS_TEXT_APP);
}

void ObjectWizardListDialogC::OnInitDialog()
{
    (void)SetModel(ConfigContainerC::Instance()->GetActiveObjectWizardModel());
    SetTitleStr(GetDialogTitleStr(DIALOG_ID));
    SetHelpStr(GetDialogHelpStr(DIALOG_ID));
    auto* list = new GUI::ListMultiColCtrlC();
    list->SetSortMode(0);
    list->SetSearchMode(false);
    GUI::ListConfigColsC columns;
    (void)columns.AddCol(27, GUI::ListConfigColsC::AL_RIGHT, COL_NUMBER);
    (void)columns.AddCol(144, GUI::ListConfigColsC::AL_RIGHT, COL_NAME);
    (void)list->AddColConfig(columns, true);
    list->AddColTok(TOK_LIST_NUMBER, ROADS_TEXT_APP, COL_NUMBER);
    list->AddColTok(TOK_LIST_NAME, ROADS_TEXT_APP, COL_NAME);
    const ObjectWizardModelC* model = dynamic_cast<ObjectWizardModelC*>(GetModel());
    const LayerC* layer = model != nullptr ? model->GetSelectedLayer() : nullptr;
    for (unsigned short i = 0; layer != nullptr && i < layer->GetStringlineCount(false, false); ++i) {
        const StringlineC* stringline = layer->GetStringline(i);
        // The row id stays the layer index even when a stringline is missing: with index 2 null
        // the rows are 0, 1 and 3, numbered 1, 2 and 4. UpdateData depends on this when it looks
        // the line up by the selected id.
        if (stringline == nullptr || !list->AddRow(i)) {
            continue;
        }
        StringC number;
        number.Format(u"%u", static_cast<unsigned>(i + 1));
        (void)list->SetCellStr(i, COL_NUMBER, number);
        (void)list->SetCellStr(i, COL_NAME, stringline->GetStringlineName());
    }
    (void)list->SetConfig(0);
    // The dialog takes the list over only when AddTable succeeds. Otherwise it is freed here and
    // m_list stays null, which RefreshControls and UpdateData test before use.
    if (AddTable(list)) {
        m_list = list;
    } else {
        delete list;
    }
    GUI::TableDialogC::OnInitDialog();
}

void ObjectWizardListDialogC::OnDialogActivated()
{
    RefreshControls();
    GUI::TableDialogC::OnDialogActivated();
}

void ObjectWizardListDialogC::RefreshControls()
{
    const ObjectWizardModelC* model = dynamic_cast<ObjectWizardModelC*>(GetModel());
    const LayerC* layer = model != nullptr ? model->GetSelectedLayer() : nullptr;
    if (m_list != nullptr && layer != nullptr) {
        for (unsigned short i = 0; i < layer->GetStringlineCount(false, false); ++i) {
            const StringlineC* stringline = layer->GetStringline(i);
            // The match is by unique id, and the loop index then serves as row id. With no match
            // the selection is left alone.
            if (stringline != nullptr && stringline->GetUniqueId() == layer->GetCenterlineId()) {
                (void)m_list->SetSelectedId(i);
                break;
            }
        }
    }
    GUI::TableDialogC::RefreshControls();
}

void ObjectWizardListDialogC::UpdateData()
{
    ObjectWizardModelC* model = dynamic_cast<ObjectWizardModelC*>(GetModel());
    LayerC* layer = model != nullptr ? model->GetSelectedLayer() : nullptr;
    if (m_list != nullptr && layer != nullptr && m_list->GetRowCount() > 0) {
        StringlineC* stringline = layer->GetStringline(static_cast<unsigned short>(m_list->GetSelectedId()));
        // A non-null layer implies a non-null model, so model needs no test here. The centreline
        // moves only after the model has accepted the line, which keeps the two in step.
        if (stringline != nullptr && model->SetSelectedLine(stringline->GetUniqueId(), ObjectWizardModelC::LINE_MIDDLE)) {
            layer->SetCenterline(stringline);
        }
    }
    GUI::TableDialogC::UpdateData();
}

ObjectWizardListControllerC::ObjectWizardListControllerC() { SetTxtApplicationId(ROADS_TEXT_APP); }

void ObjectWizardListControllerC::OnInitController()
{
    (void)SetModel(ConfigContainerC::Instance()->GetActiveObjectWizardModel());
    auto* list = new ObjectWizardListDialogC();
    if (!AddDialog(ObjectWizardListDialogC::DIALOG_ID, list, true)) {
        delete list;
    } else {
        (void)SetActiveDialog(ObjectWizardListDialogC::DIALOG_ID, false);
    }
    SetFunctionKey(GUI::FK_F1, GUI::FKDef(0, ABL::TOK_CONT, GUI::FKDef::FLAG_ENABLED, this));
    GUI::ControllerC::OnInitController();
}

void ObjectWizardListControllerC::OnF1Pressed()
{
    // The pick must reach the model before Close, because the opener acts on it as soon as
    // CLOSE_CHOSEN arrives.
    if (auto* list = dynamic_cast<ObjectWizardListDialogC*>(GetDialog(ObjectWizardListDialogC::DIALOG_ID))) {
        list->UpdateData();
    }
    (void)Close(CLOSE_CHOSEN, false);
}

} // namespace WYM
