/*
 * Builds a settings page of three lines and moves their values between the controls and the
 * stake-out configuration. RefreshControls copies the configuration into the lines; UpdateData
 * copies changed lines back and marks the model as modified only when a value differs. The height
 * offset goes through static functions of the configuration class, so it is not tied to the model
 * shown, while the other two values belong to that model.
 */
#include "STO_HeightsPage.h"

#include "appframe/ABL_BeginPanelController.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_AppMgnt.h"

#include <cmath>

namespace STO {

namespace {

constexpr unsigned short TOK_HEIGHT_OFFSET = 66;
constexpr unsigned short TOK_EDIT_HEIGHT = 151;
constexpr unsigned short TOK_DTM_USE = 67;
constexpr unsigned short TOK_YES = 54;
constexpr unsigned short TOK_NO = 55;
constexpr unsigned short TOK_DTM_ONLY = 68;
constexpr unsigned short TOK_DTM_WITH_POINTS = 69;
// Differences up to this size count as unchanged, so an offset that only went through the control
// and back does not mark the model as modified.
constexpr double HEIGHTS_PAGE_SAME_VALUE = 1e-10;

// Whether the active application shows its begin panel (its controller 0).
bool beginPanelShown()
{
    GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
    return app != nullptr && app->GetActiveControllerID() == 0 &&
           dynamic_cast<ABL::BeginPanelControllerC*>(app->GetController(0)) != nullptr;
}

} // namespace

HeightsPageDialogC::HeightsPageDialogC(unsigned short applicationId, ConfigModelC* model)
    : m_offset(ABL::NewValueLine(LINE_HEIGHT_OFFSET, TOK_HEIGHT_OFFSET, GUI::ComboLineCtrlC::IC_Distance, -100.0,
                                 100.0, -1)),
      m_editHeight(ABL::NewChoiceLine(LINE_EDIT_HEIGHT, TOK_EDIT_HEIGHT, {{TOK_NO, NO}, {TOK_YES, YES}},
                                      applicationId)),
      m_dtmUse(ABL::NewChoiceLine(LINE_DTM_USE, TOK_DTM_USE,
                                  {{TOK_NO, DTM_NONE}, {TOK_DTM_ONLY, DTM_ONLY}, {TOK_DTM_WITH_POINTS, DTM_WITH_POINTS}},
                                  applicationId))
{
    SetTxtApplicationId(applicationId);
    // NewValueLine gets no application id, unlike NewChoiceLine, so the label's text token is tied
    // to the application here.
    m_offset->SetTextTok(TOK_HEIGHT_OFFSET, applicationId);
    (void)AddCtrl(m_offset); // new lines with ids of their own: never refused
    (void)InsertEmptyLine();
    (void)AddCtrl(m_editHeight);
    (void)InsertEmptyLine();
    (void)AddCtrl(m_dtmUse);
    (void)SetModel(model); // a page takes any model
    // Comes last because it needs both the lines and the model to be in place.
    RefreshControls();
}

// The line's state is worked out at each activation, since the begin panel may have been opened or
// left after the page was built.
void HeightsPageDialogC::OnDialogActivated()
{
    (void)m_dtmUse->SetCtrlState(beginPanelShown() ? GUI::BaseCtrlC::CS_ReadWrite
                                                   : GUI::BaseCtrlC::CS_Disabled); // valid states
    GUI::StandardDialogC::OnDialogActivated();
}

void HeightsPageDialogC::RefreshControls()
{
    if (const ConfigModelC* model = Model()) {
        ABL::ShowValue(m_offset, ConfigModelC::GetHtOffset());
        ABL::SelectChoice(m_editHeight, model->GetEditHeight());
        ABL::SelectChoice(m_dtmUse, model->GetDtmUse());
    }
    GUI::StandardDialogC::RefreshControls();
}

void HeightsPageDialogC::UpdateData()
{
    ConfigModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    const double offset = ABL::ValueOf(m_offset);
    // With 0.1 stored, an unchanged 0.1 is skipped, while 0.102 differs by 0.002, is above the
    // tolerance and is stored.
    if (std::fabs(offset - ConfigModelC::GetHtOffset()) > HEIGHTS_PAGE_SAME_VALUE) {
        ConfigModelC::SetHtOffset(offset);
        model->Modified(true);
    }
    const auto editHeight = static_cast<YesNoT>(ABL::SelectedChoice(m_editHeight));
    if (editHeight != model->GetEditHeight()) {
        model->SetEditHeight(editHeight);
        model->Modified(true);
    }
    const auto dtmUse = static_cast<DtmUseT>(ABL::SelectedChoice(m_dtmUse));
    if (dtmUse != model->GetDtmUse()) {
        model->SetDtmUse(dtmUse);
        model->Modified(true);
    }
    GUI::StandardDialogC::UpdateData();
}

} // namespace STO
