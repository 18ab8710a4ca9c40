/*
 * Gives the general stake-out dialog its GNSS parts: the stake page, the help of the display page,
 * and a title chosen from the configuration. Configuration events arrive in
 * OnStakeoutConfigChanged, which hands display matters to the base class and picks the title again
 * for a new mode. Activation and tab changes both pass the controller's current survey state back
 * to its UpdateDisplay.
 */
#include "STO_GPS_StakeoutDialog.h"

#include "STO_GPS_StakePageDialog.h"
#include "STO_GPS_StakeoutController.h"

namespace STO::GPS {

StakeoutDialogC::StakeoutDialogC(unsigned long textApplicationId, StakeoutControllerC* controller,
                                 StakeoutModelC* model, ABL::MapDialogC* mapPage)
    : STO::StakeoutDialogC(textApplicationId, controller, model, mapPage), m_gpsController(controller)
{
}

GUI::BaseDialogC* StakeoutDialogC::CreateStakePage()
{
    // The cast gives null when the base holds no model of the GNSS type; the page is then built
    // with a null model.
    return new StakePageDialogC(GetTxtApplicationId(), m_gpsController, dynamic_cast<StakeoutModelC*>(GetModel()));
}

GUI::BaseDialogC* StakeoutDialogC::CreateDisplayPage()
{
    GUI::BaseDialogC* page = STO::StakeoutDialogC::CreateDisplayPage();
    if (page != nullptr) {
        page->SetHelpTok(TOK_HELP_DISPLAY);
    }
    return page;
}

void StakeoutDialogC::SetDialogTitle()
{
    const STO::StakeoutModelC* model = GetStakeoutModel();
    const auto* config = model != nullptr ? dynamic_cast<const ConfigModelC*>(model->GetConfigModel()) : nullptr;
    // Without a GNSS configuration the title and help stay as they were.
    if (config == nullptr) {
        return;
    }
    // Tested before the stake mode, so it wins: DTM_ONLY together with MODE_POLAR shows title 138,
    // not 3.
    if (config->GetDtmUse() == DTM_ONLY) {
        SetTitleTok(TOK_TITLE_DTM);
        SetHelpTok(TOK_HELP_DTM);
    } else if (config->GetStakeMode() == MODE_POLAR) {
        SetTitleTok(TOK_TITLE_POLAR);
        SetHelpTok(TOK_HELP_POLAR);
    } else if (config->GetStakeMode() == MODE_ORTHOGONAL) {
        SetTitleTok(TOK_TITLE_ORTHOGONAL);
        SetHelpTok(TOK_HELP_ORTHOGONAL);
    }
}

void StakeoutDialogC::OnStakeoutConfigChanged(unsigned short event, unsigned long /*param*/)
{
    if (event == EV_POS_UPDATE_RATE) {
        OnDisplayMaskConfigChanged();
    } else if (event == EV_DISPLAY_MASK) {
        FollowDisplayMaskLater();
    } else if (event == EV_STAKE_MODE || event == EV_DTM_USE) {
        SetDialogTitle();
    }
}

void StakeoutDialogC::OnDialogActivated()
{
    STO::StakeoutDialogC::OnDialogActivated();
    if (m_gpsController != nullptr) {
        m_gpsController->UpdateDisplay(m_gpsController->GetSurveyState());
    }
}

void StakeoutDialogC::OnTabChange(unsigned char newIndex, unsigned char oldIndex)
{
    if (m_gpsController != nullptr) {
        m_gpsController->UpdateDisplay(m_gpsController->GetSurveyState());
    }
    STO::StakeoutDialogC::OnTabChange(newIndex, oldIndex);
}

} // namespace STO::GPS
