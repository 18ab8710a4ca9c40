/*
 * Runs the reference line work as a chain of controllers, one active at a time. A closing step
 * arrives in OnActiveControllerClosed, which handles quitting and leaving the definition itself
 * and asks NextStep for the rest. ActivateController then reuses the step's controller or has
 * CreateStep make it. The begin panel's terrain-model job outlives the application object in a
 * function-local static, and the stored offsets are reset at closing.
 */
#include "REF_RefLineAppl.h"

#include "REF_RefOffset.h"

#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_BeginPanelController.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_Desktop.h"

namespace REF {

namespace {

// Must stay outside the StepT values, which run from 0 to 6, since NextStep returns either kind
// through the same long.
constexpr long CLOSE_APPLICATION = -1;

// The terrain-model job of the last begin panel, kept while the library is
// loaded.
StringC& dtmJobLastUsed()
{
    static StringC name;
    return name;
}

} // namespace

RefLineApplC::RefLineApplC()
{
    SetTxtApplicationId(APPLICATION_NUMBER);
    SetApplicationNumber(APPLICATION_NUMBER);
    SetCaptionTok(CAPTION_TOKEN);
}

const StringC& RefLineApplC::GetDtmJobLastUsed()
{
    return dtmJobLastUsed();
}

void RefLineApplC::OnInitApplication()
{
    GUI::ApplicationC::OnInitApplication();
    // With the begin panel wanted, the definition is not tried as a substitute; it is the first
    // step only when the system state asks for no panel.
    if (ABL::SystemStateC::Instance()->ShowBeginPanel(this)) {
        (void)ActivateController(STEP_BEGIN_PANEL, false); // a panel that cannot be made leaves nothing to show
        return;
    }
    if (!ActivateController(STEP_DEFINITION, false)) {
        (void)Close(GUI::EC_KEY_BACK, false); // an application closes unasked
    }
}

GUI::ControllerC* RefLineApplC::CreateBeginPanel()
{
    GUI::ControllerC* made = CreateBeginPanelController();
    auto* panel = dynamic_cast<ABL::BeginPanelControllerC*>(made);
    // A null or a controller of another type goes back unconfigured, and m_configModel keeps its
    // former value.
    if (panel == nullptr) {
        return made;
    }
    panel->SetTxtApplicationId(APPLICATION_NUMBER);
    panel->SetTitleTok(APPLICATION_NUMBER, BEGIN_PANEL_TITLE_TOKEN);
    panel->ModifyConfig(ABL::BeginPanelControllerC::CI_DTM_JOB, 0);
    panel->ModifyConfig(ABL::BeginPanelControllerC::CI_CODES, 0);
    if (!dtmJobLastUsed().IsEmpty()) {
        panel->SetDtmJobLastUsed(dtmJobLastUsed());
    }
    GUI::ControllerC* config = CreateConfigController(nullptr, true);
    // A refused settings controller still belongs to this method. It is deleted and the pointer
    // cleared, so that the line below does not read a model from a deleted object.
    if (config != nullptr && !panel->AddConfigPanelController(config)) {
        delete config;
        config = nullptr;
    }
    // A borrowed pointer: this class never deletes it, and it is only good while the settings
    // screen that holds the model exists.
    m_configModel = config != nullptr ? dynamic_cast<ConfigModelC*>(config->GetModel()) : nullptr;
    return panel;
}

GUI::ControllerC* RefLineApplC::CreateStep(long step)
{
    switch (step) {
    case STEP_BEGIN_PANEL:
        return CreateBeginPanel();
    case STEP_DEFINITION: {
        GUI::ControllerC* definition = CreateDefinitionController();
        const auto* model = definition != nullptr ? dynamic_cast<RefLineModelC*>(definition->GetModel()) : nullptr;
        // The check runs while the definition is still owned here, so it can be deleted before the
        // application knows it. The null result makes ActivateController fail, which brings the
        // closed step back. The check belongs to making the step: a definition that already exists
        // is shown again without it.
        if (model != nullptr && !CheckDtmJob(model->GetConfiguration())) {
            delete definition;
            return nullptr;
        }
        return definition;
    }
    case STEP_SURVEY:
        return CreateSurveyController();
    case STEP_STAKE_OFFSETS:
        return CreateStakeOffsetController();
    case STEP_STAKEOUT:
    // Both stake-outs come from the same factory method but are kept under different ids, so each
    // has a controller of its own and NextStep can send them back to different steps.
    case STEP_GRID_STAKEOUT:
        return CreateStakeoutController();
    case STEP_GRID_DEFINITION:
        return CreateGridDefinitionController();
    default:
        return nullptr;
    }
}

bool RefLineApplC::ActivateController(long step, bool activate)
{
    if (GetController(step) == nullptr) {
        GUI::ControllerC* controller = CreateStep(step);
        if (controller == nullptr) {
            return false;
        }
        // Ownership passes only when the controller is added; after a refusal it has to be deleted
        // here.
        if (!AddController(step, controller, false)) {
            delete controller;
            return false;
        }
    }
    return SetActiveController(step, activate);
}

bool RefLineApplC::CheckDtmJob(const ConfigModelC* configuration)
{
    // The job database is asked for only when heights come from the terrain model. A missing
    // configuration or another height setting passes at once, without a message.
    if (configuration == nullptr || configuration->GetHeightSetting() != ConfigModelC::HS_DTM ||
        ABL::AppSystemInfoC::Instance()->GetDTMJobDatabase(false) != nullptr) {
        return true;
    }
    (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_DTM_JOB, GetTxtApplicationId())); // a notice: no answer to take
    GUI::DesktopC::Instance()->UpdateFunctionKeys();
    return false;
}

// A pure lookup that changes nothing. For example, the definition closed with the continue key and
// task 2 (stake a line) gives step 3, continue there gives step 4, and any code but CODE_TO_SURVEY
// from step 4 returns to step 3.
long RefLineApplC::NextStep(long id, long code) const
{
    switch (id) {
    case STEP_BEGIN_PANEL:
        return code == GUI::EC_KEY_CONT ? STEP_DEFINITION : CLOSE_APPLICATION;
    case STEP_DEFINITION: {
        const RefLineModelC* model = GetRefLineModel();
        // Without a model the task counts as 0, which matches no case, so the definition is shown
        // again.
        switch (model != nullptr ? model->GetTask() : 0) {
        case RefLineModelC::TASK_MEASURE_LINE:
        case RefLineModelC::TASK_MEASURE_ARC:
            return STEP_SURVEY;
        case RefLineModelC::TASK_STAKE_LINE:
        case RefLineModelC::TASK_STAKE_ARC:
            return STEP_STAKE_OFFSETS;
        case RefLineModelC::TASK_GRID_LINE:
        case RefLineModelC::TASK_GRID_ARC:
            return STEP_GRID_DEFINITION;
        default:
            return STEP_DEFINITION;
        }
    }
    case STEP_SURVEY:
        return code == CODE_TO_STAKE_OFFSETS ? STEP_STAKE_OFFSETS : STEP_DEFINITION;
    case STEP_STAKE_OFFSETS:
        if (code == GUI::EC_KEY_CONT) {
            return STEP_STAKEOUT;
        }
        return code == CODE_TO_SURVEY ? STEP_SURVEY : STEP_DEFINITION;
    case STEP_STAKEOUT:
        return code == CODE_TO_SURVEY ? STEP_SURVEY : STEP_STAKE_OFFSETS;
    case STEP_GRID_DEFINITION:
        return code == GUI::EC_KEY_CONT ? STEP_GRID_STAKEOUT : STEP_DEFINITION;
    case STEP_GRID_STAKEOUT:
        return STEP_GRID_DEFINITION;
    default:
        return CLOSE_APPLICATION;
    }
}

void RefLineApplC::OnActiveControllerClosed(long id, long code)
{
    // Quitting is tested before anything else, so it ends the application from whichever step is
    // active.
    if (code == GUI::EC_KEY_QUIT) {
        (void)Close(code, false); // an application closes unasked
        return;
    }
    if (id == STEP_DEFINITION && code != GUI::EC_KEY_CONT) {
        // Starts at 1 to spare the begin panel, whose settings model m_configModel points to.
        // Destroying the rest means the next definition is made anew and passes CheckDtmJob again
        // with the settings then chosen. The loop relies on the step ids being consecutive, with
        // the grid stake-out last.
        for (long step = STEP_DEFINITION; step <= STEP_GRID_STAKEOUT; ++step) {
            (void)DestroyController(step); // steps never made are absent
        }
        if (GetController(STEP_BEGIN_PANEL) == nullptr || !ActivateController(STEP_BEGIN_PANEL, true)) {
            (void)Close(code, false);
        }
        return;
    }
    const long next = NextStep(id, code);
    if (next == CLOSE_APPLICATION) {
        (void)Close(code, false);
        return;
    }
    if (ActivateController(next, true)) {
        return;
    }
    // A step that cannot be made: the step that closed is shown again, so
    // the user is never left without a screen; without it the application
    // ends.
    if (!ActivateController(id, true)) {
        (void)Close(code, false);
    }
}

void RefLineApplC::OnApplicationClosed(long code)
{
    // Without a begin panel in this run, the job remembered earlier stays as it was.
    if (const auto* panel = dynamic_cast<const ABL::BeginPanelControllerC*>(GetController(STEP_BEGIN_PANEL))) {
        dtmJobLastUsed() = panel->GetDtmJobLastUsed();
    }
    // The offsets only make the next use convenient: a failed reset leaves
    // the last ones, and closing goes on.
    (void)StoreOffsets(OffsetsT{});
    GUI::ApplicationC::OnApplicationClosed(code);
}

} // namespace REF
