/*
 * Lets the user choose the height source and whether heights are edited, through two choice lines
 * that mirror the settings model. RefreshControls copies the model into the lines, and UpdateData
 * copies changed choices back and marks the model modified. Activation decides whether the height
 * setting may still be changed, depending on the active application's step.
 */
#include "REF_HeightsPage.h"

#include "REF_RefLineAppl.h"
#include "STO_ConfigModel.h"

#include "appframe/ABL_ChoiceLine.h"
#include "uikit/GUI_AppMgnt.h"

namespace REF {

namespace {

constexpr unsigned short TOK_HEIGHT_SETTING = 31;
constexpr unsigned short TOK_INTERPOLATED = 32;
constexpr unsigned short TOK_START_POINT = 33;
constexpr unsigned short TOK_DTM = 34;
constexpr unsigned short TOK_EDIT_HEIGHT = 35;
constexpr unsigned short TOK_YES = 36;
constexpr unsigned short TOK_NO = 37;

// Whether a running reference line application is past its begin panel.
bool stepRunning()
{
    // The cast gives null both without an active application and when another kind of application
    // is active, so the page then stays editable.
    const auto* app = dynamic_cast<const RefLineApplC*>(GUI::AppMgntC::Instance()->GetActiveApp());
    return app != nullptr && app->GetActiveControllerID() != RefLineApplC::STEP_BEGIN_PANEL;
}

} // namespace

// Each choice pairs a text token with the model's own enumerator, which is why UpdateData can cast
// a selection straight back.
HeightsPageDialogC::HeightsPageDialogC(unsigned short applicationId, GUI::ModelC* model)
    : m_heightSetting(ABL::NewChoiceLine(LINE_HEIGHT_SETTING, TOK_HEIGHT_SETTING,
                                         {{TOK_INTERPOLATED, ConfigModelC::HS_INTERPOLATED},
                                          {TOK_START_POINT, ConfigModelC::HS_START_POINT},
                                          {TOK_DTM, ConfigModelC::HS_DTM}},
                                         applicationId)),
      m_editHeight(ABL::NewChoiceLine(LINE_EDIT_HEIGHT, TOK_EDIT_HEIGHT, {{TOK_NO, STO::NO}, {TOK_YES, STO::YES}},
                                      applicationId))
{
    SetTxtApplicationId(applicationId);
    (void)AddCtrl(m_heightSetting); // new lines with ids of their own: never refused
    (void)InsertEmptyLine();
    (void)AddCtrl(m_editHeight);
    (void)SetModel(model); // a page takes any model
    // Has to follow SetModel, because Model() reads the model set there.
    RefreshControls();
}

void HeightsPageDialogC::OnDialogActivated()
{
    (void)m_heightSetting->SetCtrlState(stepRunning() ? GUI::BaseCtrlC::CS_Disabled
                                                      : GUI::BaseCtrlC::CS_ReadWrite); // valid states
    GUI::StandardDialogC::OnDialogActivated();
}

void HeightsPageDialogC::RefreshControls()
{
    if (const ConfigModelC* model = Model()) {
        ABL::SelectChoice(m_heightSetting, model->GetHeightSetting());
        ABL::SelectChoice(m_editHeight, model->GetEditHeight());
    }
    GUI::StandardDialogC::RefreshControls();
}

void HeightsPageDialogC::UpdateData()
{
    ConfigModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    const auto setting = static_cast<ConfigModelC::HeightSettingT>(ABL::SelectedChoice(m_heightSetting));
    // Writing only on a difference keeps an unchanged page from marking the model modified.
    if (setting != model->GetHeightSetting()) {
        model->SetHeightSetting(setting);
        GetModel()->Modified(true);
    }
    const auto edit = static_cast<STO::YesNoT>(ABL::SelectedChoice(m_editHeight));
    if (edit != model->GetEditHeight()) {
        model->SetEditHeight(edit);
        // The same model object is asked for its stake-out part; a model without one just skips
        // this copy.
        if (auto* stakeout = dynamic_cast<STO::ConfigModelC*>(GetModel())) {
            stakeout->SetEditHeight(edit);
        }
        GetModel()->Modified(true);
    }
    GUI::StandardDialogC::UpdateData();
}

} // namespace REF
