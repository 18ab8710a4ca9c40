/*
 * Keeps the controller's function keys in step with the tab shown and gives the display page its
 * help text.
 */
#include "REF_GPS_SurveyDialog.h"

#include "REF_GPS_SurveyController.h"

namespace REF::GPS {

SurveyDialogC::SurveyDialogC(unsigned short textApplicationId, SurveyControllerC* controller, GUI::ModelC* model,
                             ABL::MapDialogC* mapPage)
    : REF::SurveyDialogC(textApplicationId, model, mapPage), m_controller(controller)
{
}

GUI::BaseDialogC* SurveyDialogC::CreateDisplayPage()
{
    GUI::BaseDialogC* page = REF::SurveyDialogC::CreateDisplayPage();
    // A page the base could not make is passed on as null.
    if (page != nullptr) {
        page->SetHelpTok(TOK_DISPLAY_HELP);
    }
    return page;
}

void SurveyDialogC::OnTabChange(unsigned char newIndex, unsigned char oldIndex)
{
    REF::SurveyDialogC::OnTabChange(newIndex, oldIndex);
    // Runs after the base's tab handling; the survey state itself is not changed, only the keys
    // are set again.
    if (m_controller != nullptr) {
        m_controller->UpdateDisplay(m_controller->GetSurveyState());
    }
}

} // namespace REF::GPS
