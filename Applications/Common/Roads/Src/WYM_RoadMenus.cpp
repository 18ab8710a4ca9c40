/*
 * Builds the roads menus, each a dialog that fills itself with items and a controller that
 * observes it. A pick reaches the controller as MENU_CHOICE_EVENT with the item's number. The main
 * menu then closes with a screen id as its code, the configuration menu creates the screen and
 * runs it as its own child, and the sub-application menu makes another configuration active. The
 * menus share the ConfigContainerC singleton: the main menu follows its active configuration, the
 * other two go through all its configurations.
 */
#include "WYM_RoadMenus.h"

#include "WYM_ConfigContainer.h"
#include "WYM_JobConfig.h"
#include "WYM_MenuConfig.h"
#include "WYM_RoadConfig.h"
#include "WYM_RoadFunctions.h"

#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_MenuState.h"

namespace WYM {

namespace {

// Given to AddMenuItems and added to the chosen item in the OnMenuChoice handlers that work with
// screen ids, so the two uses must agree. Item 14, for example, becomes 2014, the id of
// EditRoadJobControllerC.
constexpr long MENU_ID_OFFSET = 2000;
constexpr unsigned short CONFIG_MENU_KEY_TOKEN = 5630;
constexpr long MAIN_MENU_PANEL = 20;
constexpr long CONFIG_MENU_PANEL = 23;
constexpr unsigned short SUB_APPLICATION_TITLE = 605;
constexpr unsigned short SUB_APPLICATION_HELP = 606;

void setUpMenu(GUI::MenuDialogC& menu)
{
    menu.SetTxtApplicationId(ROADS_TEXT_APP);
    menu.SetCaptionTok(ROADS_CAPTION_TOKEN);
}

// False for a null configuration, a configuration without a job configuration, and a null or empty
// job name, so callers may pass the active configuration unchecked.
bool roadJobNamed(const ConfigI* config)
{
    const JobConfigI* job = config != nullptr ? config->GetJobConfig() : nullptr;
    const char16_t* name = job != nullptr ? job->GetJobInfo().GetJobName() : nullptr;
    return name != nullptr && *name != 0;
}

} // namespace

MainMenuDlgC::MainMenuDlgC()
{
    setUpMenu(*this);
    SetTitleStr(GetDialogTitleStr(MAIN_MENU_PANEL));
    SetHelpStr(GetDialogHelpStr(MAIN_MENU_PANEL));
}

void MainMenuDlgC::OnInitDialog()
{
    const ConfigI* config = ConfigContainerC::Instance()->GetActiveConfig();
    AddMenuItems(*this, config != nullptr ? config->GetMainMenuConfig() : nullptr, MENU_ID_OFFSET);
    LoadLastChoice(*this, APPL_ROADS, LAST_CHOICE_KEY);
}

void MainMenuDlgC::OnDialogActivated()
{
    // Looked up on each activation, not once at init, so the edit item follows a road job that was
    // named or dropped while another screen was shown.
    const ConfigI* config = ConfigContainerC::Instance()->GetActiveConfig();
    (void)(roadJobNamed(config) ? EnableMenuItem(EDIT_JOB_ITEM) : DisableMenuItem(EDIT_JOB_ITEM));
    GUI::MenuDialogC::OnDialogActivated();
}

void MainMenuDlgC::OnSelectionDone()
{
    (void)StoreLastChoice(*this, APPL_ROADS, LAST_CHOICE_KEY); // a choice not kept still opens its screen
    GUI::MenuDialogC::OnSelectionDone();
}

MainMenuControllerC::MainMenuControllerC() : m_menuObserver(&MainMenuControllerC::OnMenuChoice, this)
{
    SetTxtApplicationId(ROADS_TEXT_APP);
}

void MainMenuControllerC::OnInitController()
{
    // The menu is deleted here only if AddDialog refuses it. The observer is attached before the
    // dialog becomes active, so no choice can be missed.
    auto* menu = new MainMenuDlgC();
    if (AddDialog(MainMenuDlgC::DIALOG_ID, menu, true)) {
        m_menuObserver.Attach(menu->GetSubject());
        (void)SetActiveDialog(MainMenuDlgC::DIALOG_ID, true);
    } else {
        delete menu;
    }
    SetFunctionKey(GUI::FK_F2, FKDef(GetTxtApplicationId(), CONFIG_MENU_KEY_TOKEN, FKDef::FLAG_ENABLED, this));
    GUI::ControllerC::OnInitController();
}

// The close code is the only result: whoever runs this controller learns from it which screen was
// chosen. Other events leave the menu open.
void MainMenuControllerC::OnMenuChoice(unsigned short event, unsigned long item)
{
    if (event == MENU_CHOICE_EVENT) {
        (void)Close(static_cast<long>(item) + MENU_ID_OFFSET, false);
    }
}

void MainMenuControllerC::OnF2Pressed()
{
    auto* menu = new ConfigMenuControllerC();
    if (!AddController(CONFIG_MENU_ID, menu, false)) {
        delete menu;
        // Without this return, the activation below would ask for a controller that was never
        // added.
        return;
    }
    (void)SetActiveController(CONFIG_MENU_ID, true, GUI::ParentKeysT::Hidden); // added just above: the menu's key is not the settings screens'
}

// Destroying the closed menu frees CONFIG_MENU_ID for the next F2. Its close code is ignored, so
// the main menu stays open whatever happened there.
void MainMenuControllerC::OnActiveControllerClosed(long id, long /*code*/)
{
    if (id == CONFIG_MENU_ID) {
        (void)DestroyController(CONFIG_MENU_ID);
    }
}

ConfigMenuDlgC::ConfigMenuDlgC()
{
    setUpMenu(*this);
    SetTitleStr(GetDialogTitleStr(CONFIG_MENU_PANEL));
    SetHelpStr(GetDialogHelpStr(CONFIG_MENU_PANEL));
}

void ConfigMenuDlgC::OnInitDialog()
{
    const ConfigContainerC* configs = ConfigContainerC::Instance();
    for (int i = 0; i < configs->GetConfigCount(); ++i) {
        if (const ConfigI* config = configs->GetConfigByIndex(i)) {
            AddMenuItems(*this, config->GetConfigMenuConfig(), MENU_ID_OFFSET);
        }
    }
    GUI::MenuDialogC::OnInitDialog();
}

void ConfigMenuDlgC::OnDialogActivated()
{
    (void)ABL::MenuStateC(this, APPL_ROADS, 0).LoadLastSelected();
    GUI::MenuDialogC::OnDialogActivated();
}

void ConfigMenuDlgC::OnSelectionDone()
{
    (void)ABL::MenuStateC(this, APPL_ROADS, 0).StoreLastSelected(); // a choice not kept leaves the old
    GUI::MenuDialogC::OnSelectionDone();
}

ConfigMenuControllerC::ConfigMenuControllerC() : m_menuObserver(&ConfigMenuControllerC::OnMenuChoice, this)
{
    SetTxtApplicationId(ROADS_TEXT_APP);
}

void ConfigMenuControllerC::OnInitController()
{
    auto* menu = new ConfigMenuDlgC();
    if (AddDialog(ConfigMenuDlgC::DIALOG_ID, menu, true)) {
        m_menuObserver.Attach(menu->GetSubject());
        (void)SetActiveDialog(ConfigMenuDlgC::DIALOG_ID, true);
    } else {
        delete menu;
    }
    GUI::ControllerC::OnInitController();
}

// The menu stays open with no screen added when the factory returns null or AddController refuses
// the new screen.
void ConfigMenuControllerC::OnMenuChoice(unsigned short event, unsigned long item)
{
    if (event != MENU_CHOICE_EVENT) {
        return;
    }
    const long id = static_cast<long>(item) + MENU_ID_OFFSET;
    GUI::ControllerC* screen = ABL::ControllerFactoryContainerC::Instance()->CreateController(id);
    if (screen != nullptr && !AddController(id, screen, true)) {
        delete screen;
    }
}

// Leaving a settings screen also ends this menu, passing on the screen's code, so the user lands
// on the main menu, which then destroys this controller.
void ConfigMenuControllerC::OnActiveControllerClosed(long id, long code)
{
    (void)DestroyController(id);
    (void)Close(code, false);
}

SubApplicationMenuDlgC::SubApplicationMenuDlgC()
{
    setUpMenu(*this);
    SetTitleTok(SUB_APPLICATION_TITLE);
    SetHelpTok(SUB_APPLICATION_HELP);
}

void SubApplicationMenuDlgC::OnInitDialog()
{
    const ConfigContainerC* configs = ConfigContainerC::Instance();
    for (int i = 0; i < configs->GetConfigCount(); ++i) {
        if (const ConfigI* config = configs->GetConfigByIndex(i)) {
            // The item carries the container index, which OnMenuChoice looks up again. Skipped
            // null entries do not shift it: with entry 1 null, the third configuration still has
            // index 2.
            const ApplInfoC& info = config->GetApplInfo();
            (void)AddItemTok(info.GetApplNameTok(), static_cast<unsigned short>(info.GetApplId()), i);
        }
    }
}

SubApplicationControllerC::SubApplicationControllerC()
    : m_menuObserver(&SubApplicationControllerC::OnMenuChoice, this)
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    auto* menu = new SubApplicationMenuDlgC();
    if (AddDialog(0, menu, true)) {
        m_menuObserver.Attach(menu->GetSubject());
        (void)SetActiveDialog(0, true);
    } else {
        delete menu;
    }
}

void SubApplicationControllerC::OnMenuChoice(unsigned short event, unsigned long index)
{
    if (event != MENU_CHOICE_EVENT) {
        return;
    }
    ConfigContainerC* configs = ConfigContainerC::Instance();
    if (const ConfigI* config = configs->GetConfigByIndex(static_cast<int>(index))) {
        // The index is turned into the application id, and the switch is made before closing, so
        // the new configuration is already set when the close is reported. An index without a
        // configuration leaves the menu open.
        configs->SetActiveApplId(config->GetApplInfo().GetApplId());
        (void)Close(1, false);
    }
}

} // namespace WYM
