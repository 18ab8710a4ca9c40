/*
 * Turns the closing of one screen into the opening of the next. A closed screen's id and code
 * arrive in OnActiveControllerClosed, which either activates a screen kept since construction or
 * builds a new one and hands it to Open, which leaves the ownership to Adopt. The configuration
 * container carries the state between screens: the active sub-application, its set-out method and
 * its task wizard. ContinueWithLastTask restores that state from the stored last use and goes
 * straight to the begin screen. The derived application adds the road model and withdraws it from
 * the registry at the end.
 */
#include "WYM_RoadApplication.h"

#include "WYM_BeginController.h"
#include "WYM_ConfigContainer.h"
#include "WYM_LastUsed.h"
#include "WYM_ModelManager.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_ProjectManagement.h"
#include "WYM_RoadFunctions.h"
#include "WYM_RoadMenus.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutMenu.h"
#include "WYM_SetoutMethod.h"

#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_Services.h"

namespace WYM {

namespace {

constexpr long CODE_CHOICE = GUI::EC_KEY_CONT;
constexpr long CODE_BACK = GUI::EC_KEY_BACK;
constexpr long CODE_QUIT = GUI::EC_KEY_QUIT;

ConfigContainerC* configs() { return ConfigContainerC::Instance(); }

} // namespace

RoadApplicationBaseC::RoadApplicationBaseC()
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    (void)Adopt(ID_LAST_USED_PROJECTS, new LastUsedProjectsControllerC(), true);
    (void)Adopt(ID_SUB_APPLICATION_MENU, new SubApplicationControllerC(), false);
    SetCaptionTok(CAPTION_TOKEN);
}

RoadApplicationBaseC::~RoadApplicationBaseC() = default;

// The active dialog is looked up only after the base class has run; without one, no text id is
// set.
void RoadApplicationBaseC::Run(bool show)
{
    GUI::ApplicationC::Run(show);
    if (GUI::BaseDialogC* dialog = GetActiveDialog()) {
        dialog->SetTxtApplicationId(static_cast<unsigned short>(GetTxtApplicationId()));
    }
}

// Owns the controller from the call on: after a false result the pointer must not be used again.
// Null counts as a failed add, so a factory's result can be passed in unchecked.
bool RoadApplicationBaseC::Adopt(long id, GUI::ControllerC* controller, bool show)
{
    if (controller == nullptr) {
        return false;
    }
    if (!AddController(id, controller, show)) {
        delete controller;
        return false;
    }
    return true;
}

bool RoadApplicationBaseC::Open(long id, GUI::ControllerC* controller)
{
    return Adopt(id, controller, false) && SetActiveController(id, true);
}

// A case either completes the change of screen and returns, or leaves its result in handled for
// the common end below.
void RoadApplicationBaseC::OnActiveControllerClosed(long id, long code)
{
    // Tested before the switch, because the main menu case would otherwise take this code for a
    // screen id.
    if (code == CODE_QUIT) {
        // The application ends with the screen: nothing more opens.
        if (!Close(CODE_QUIT, false)) {
            (void)SetActiveController(id, true);
        }
        return;
    }
    bool handled = false;
    switch (id) {
    case ID_MAIN_MENU:
        // Back must be tested first, since the other codes are taken as screen ids. Code 2008, for
        // example, asks the factory for controller 2008 and adds it under that id, so its own
        // closing arrives in the ID_STAKE_MENU case.
        if (code == CODE_BACK) {
            // With a single configuration the sub-application menu was skipped on the way in, so
            // back skips it too.
            handled = SetActiveController(configs()->GetConfigCount() > 1 ? ID_SUB_APPLICATION_MENU
                                                                           : ID_LAST_USED_PROJECTS,
                                          true);
        } else if (configs()->GetActiveConfig() != nullptr) {
            // The code is the id of the screen chosen in the menu.
            if (Open(code, ABL::ControllerFactoryContainerC::Instance()->CreateController(code))) {
                (void)DestroyController(ID_MAIN_MENU);
                return;
            }
            handled = false;
        } else {
            handled = false;
        }
        break;
    case ID_CHECK_MENU:
    case ID_STAKE_MENU:
        if (code == CODE_BACK) {
            // The new menu is opened before the old screen is destroyed, so a failure still leaves
            // a screen to activate again.
            if (Open(ID_MAIN_MENU, new MainMenuControllerC())) {
                (void)DestroyController(id);
            } else {
                (void)SetActiveController(id, true);
            }
            return;
        }
        if (code == CODE_CHOICE) {
            if (Open(ID_LAST_USED_TASKS, new LastUsedTasksControllerC())) {
                (void)DestroyController(id);
                return;
            }
            handled = false;
        }
        break;
    case ID_SUB_APPLICATION_MENU:
        if (code == CODE_BACK) {
            handled = SetActiveController(ID_LAST_USED_PROJECTS, true);
        } else if (code == CODE_CHOICE) {
            // Returns without destroying anything: the sub-application menu stays for the next
            // visit.
            if (Open(ID_MAIN_MENU, new MainMenuControllerC())) {
                return;
            }
            handled = false;
        }
        break;
    case ID_LAST_USED_TASKS:
        if (code == CODE_BACK) {
            // The set-out menu was destroyed when the task list opened, so a new one is built. Its
            // type and its id come from the same test and must stay in step, or the menu's closing
            // would be handled under the wrong case.
            GUI::ControllerC* menu = configs()->IsCheckSetoutActive()
                                         ? static_cast<GUI::ControllerC*>(new CheckSetoutMenuControllerC())
                                         : new StakeSetoutMenuControllerC();
            const long menuId = configs()->IsCheckSetoutActive() ? ID_CHECK_MENU : ID_STAKE_MENU;
            if (Open(menuId, menu)) {
                (void)DestroyController(ID_LAST_USED_TASKS);
            } else {
                (void)SetActiveController(ID_LAST_USED_TASKS, true);
            }
            return;
        }
        if (code == CODE_CHOICE) {
            SetoutMethodI* method = configs()->GetActiveSetoutMethod();
            if (method != nullptr && Open(ID_BEGIN, method->CreateBeginController())) {
                (void)DestroyController(ID_LAST_USED_TASKS);
                return;
            }
            handled = false;
        }
        break;
    case ID_LAST_USED_PROJECTS:
        if (code == CODE_BACK) {
            handled = Close(CODE_BACK, false);
        } else if (code == CODE_CHOICE) {
            // A single configuration leaves nothing to choose, so it is made active here in place
            // of the sub-application menu. With none, handled stays false and the projects screen
            // comes back.
            if (configs()->GetConfigCount() == 1) {
                configs()->SetActiveApplId(configs()->GetConfigByIndex(0)->GetApplInfo().GetApplId());
                if (Open(ID_MAIN_MENU, new MainMenuControllerC())) {
                    return;
                }
                handled = false;
            } else {
                handled = configs()->GetConfigCount() > 1 && SetActiveController(ID_SUB_APPLICATION_MENU, true);
            }
        } else if (code == CODE_LAST_TASK) {
            handled = ContinueWithLastTask();
        }
        break;
    case ID_BEGIN:
        if (code == CODE_BACK) {
            if (Open(ID_LAST_USED_TASKS, new LastUsedTasksControllerC())) {
                (void)DestroyController(ID_BEGIN);
                return;
            }
            handled = false;
        }
        break;
    default:
        // The screens opened from the main menu (edit project, edit road
        // job) return to a new main menu, whatever their code.
        if (Open(ID_MAIN_MENU, new MainMenuControllerC())) {
            (void)DestroyController(id);
        } else {
            (void)SetActiveController(id, true);
        }
        return;
    }
    // Common end of the cases that did not return: a failed change shows the closed screen again,
    // a successful one destroys it unless it is one of the two kept screens.
    if (!handled) {
        (void)SetActiveController(id, true);
    } else if (id != ID_LAST_USED_PROJECTS && id != ID_SUB_APPLICATION_MENU) {
        (void)DestroyController(id);
    }
}

bool RoadApplicationBaseC::ContinueWithLastTask()
{
    const GUI::HourGlasC busy(true);
    long setoutType = 0, applId = 0;
    if (!GetRoadJobContext()->ReadLastUsed(setoutType, applId)) {
        return false;
    }
    ConfigI* config = nullptr;
    // The search does not stop at a match, so the last of several configurations with the same id
    // would be taken.
    for (int i = 0; i < configs()->GetConfigCount(); ++i) {
        ConfigI* candidate = configs()->GetConfigByIndex(i);
        if (candidate != nullptr && candidate->GetApplInfo().GetApplId() == static_cast<unsigned long>(applId)) {
            config = candidate;
        }
    }
    if (config == nullptr) {
        return false;
    }
    // The application id goes first, because the method and the wizard fetched below are those of
    // the active configuration.
    configs()->SetActiveApplId(config->GetApplInfo().GetApplId());
    SetoutMethodContainerC* methods = config->GetSetoutMethodContainer();
    if (methods == nullptr || !methods->SetActiveSetoutMethod(setoutType)) {
        return false;
    }
    SetoutMethodI* method = configs()->GetActiveSetoutMethod();
    ObjectWizardModelC* wizard = configs()->GetActiveObjectWizardModel();
    if (method == nullptr || wizard == nullptr) {
        return false;
    }
    StringC name;
    unsigned long taskId = 0;
    // Each call needs the one before it: the list is loaded, its entry 0 gives the task id, and
    // that id is loaded. Only a failure here shows a message; the earlier ones return silently.
    if (!wizard->LoadAllTasks(true) || !wizard->GetTask(name, taskId, 0) || !wizard->LoadTask(taskId)) {
        (void)ShowMessage(LastUsedTasksControllerC::TITLE_TASK, LastUsedTasksControllerC::MSG_TASK_NOT_LOADED, 2);
        return false;
    }
    return Open(ID_BEGIN, method->CreateBeginController());
}

RoadApplicationC::RoadApplicationC()
{
    auto* model = new GpsRoadModelC();
    // A registry that holds a road model already leaves this one the
    // application's own: the application holds it either way.
    (void)ModelManagerC::Instance()->AddModel(model, MODEL_ROAD);
    m_roadModel = model;
    (void)SetModel(model);
}

RoadApplicationC::~RoadApplicationC()
{
    // The registry lets go of the model before the application does, so the pointer passed here
    // still names a live model.
    ModelManagerC::Instance()->RemoveModel(MODEL_ROAD, m_roadModel);
    (void)SetModel(nullptr);
    ReleaseCurrentProject(); // no project stays open once the application ends
}

RoadModelC* RoadApplicationC::GetRoadModel() const { return m_roadModel; }

} // namespace WYM
