#pragma once
// The GNSS survey dialog relative to a reference: the display page helps
// with the values shown while measuring; the controller's keys follow the
// page shown (SHIFT F2 of the map page is the map's).
#include "REF_SurveyDialog.h"

namespace REF::GPS {

class SurveyControllerC;

class SurveyDialogC : public REF::SurveyDialogC {
public:
    static constexpr unsigned short TOK_DISPLAY_HELP = 110;

    SurveyDialogC(unsigned short textApplicationId, SurveyControllerC* controller, GUI::ModelC* model,
                  ABL::MapDialogC* mapPage);

    void OnTabChange(unsigned char newIndex, unsigned char oldIndex) override;

protected:
    GUI::BaseDialogC* CreateDisplayPage() override;

private:
    SurveyControllerC* m_controller;
};

} // namespace REF::GPS
