#include "appframe/ABL_SurveyApplication.h"

#include "appframe/ABL_BeginPanelController.h"
#include "appframe/ABL_ConfigControllerI.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_SystemState.h"

#include <memory>

namespace ABL {

namespace {

GUI::ControllerC* makeController(long id)
{
    return ControllerFactoryContainerC::Instance()->CreateController(id);
}

} // namespace

SurveyApplicationC::SurveyApplicationC()
{
    SetApplicationNumber(APPLICATION_NUMBER);
    SetCaptionTok(TOK_SURVEY);
}

bool SurveyApplicationC::IsPresent()
{
    const ControllerFactoryContainerC* controllers = ControllerFactoryContainerC::Instance();
    return controllers->GetFactory(BEGIN_PANEL_CONTROLLER) != nullptr &&
           controllers->GetFactory(SURVEY_SCREEN_CONTROLLER) != nullptr;
}

void SurveyApplicationC::OnInitApplication()
{
    const bool opened = SystemStateC::Instance()->ShowBeginPanel(this) ? OpenBeginPanel() : OpenSurveyScreen();
    if (!opened) {
        (void)Close(GUI::EC_KEY_BACK, false); // refused only when closed already
    }
}

bool SurveyApplicationC::OpenBeginPanel()
{
    std::unique_ptr<GUI::ControllerC> made(makeController(BEGIN_PANEL_CONTROLLER));
    auto* panel = dynamic_cast<BeginPanelControllerC*>(made.get());
    if (panel == nullptr) {
        return false;
    }
    panel->SetTitleTok(0, TOK_SURVEY);
    panel->ModifyConfig(BeginPanelControllerC::CI_DATA_JOB | BeginPanelControllerC::CI_DTM_JOB, 0);
    std::unique_ptr<GUI::ControllerC> settings(makeController(SETTINGS_CONTROLLER));
    if (auto* page = dynamic_cast<ConfigControllerI*>(settings.get())) {
        (void)page->LoadConfigData(); // no record in the set: its defaults are in place
        if (SetConfigModel(settings->GetModel()) && panel->AddConfigPanelController(settings.get())) {
            settings.release(); // the panel owns it now
        }
    }
    if (!SetController(panel)) {
        return false;
    }
    made.release(); // this application owns it now
    return true;
}

bool SurveyApplicationC::OpenSurveyScreen()
{
    std::unique_ptr<GUI::ControllerC> screen(makeController(SURVEY_SCREEN_CONTROLLER));
    if (!screen || !AddController(SLOT_SURVEY_SCREEN, screen.get(), false)) {
        return false;
    }
    screen.release(); // this application owns it now
    return SetActiveController(SLOT_SURVEY_SCREEN, true);
}

void SurveyApplicationC::OnActiveControllerClosed(long id, long code)
{
    if (id == SLOT_BEGIN_PANEL && code == GUI::EC_KEY_CONT) {
        if (!OpenSurveyScreen()) {
            (void)DestroyController(SLOT_SURVEY_SCREEN); // what could not be shown
            (void)SetActiveController(SLOT_BEGIN_PANEL, true); // the panel stays in its slot
        }
        return;
    }
    if (id == SLOT_SURVEY_SCREEN && code == GUI::EC_KEY_BACK && GetController(SLOT_BEGIN_PANEL) != nullptr) {
        (void)DestroyController(SLOT_SURVEY_SCREEN); // the screen that just closed
        (void)SetActiveController(SLOT_BEGIN_PANEL, true); // as above
        return;
    }
    (void)Close(code, false); // an application closes unasked
}

} // namespace ABL
