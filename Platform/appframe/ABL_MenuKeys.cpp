#include "appframe/ABL_MenuKeys.h"

#include "appframe/ABL_MainMenu.h"
#include "appframe/ABL_ProgramMenu.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Keys.h"

#include <memory>

namespace ABL {

namespace {

bool isMenu(const GUI::ApplicationC* app)
{
    return dynamic_cast<const ProgramMenuC*>(app) != nullptr || dynamic_cast<const MainMenuC*>(app) != nullptr;
}

bool openMenu(uint16_t key)
{
    std::unique_ptr<GUI::ApplicationC> menu;
    if (key == GUI::KEY_PROG) {
        menu = std::make_unique<ProgramMenuC>();
    } else if (key == GUI::KEY_USER) {
        menu = std::make_unique<MainMenuC>();
    } else {
        return false;
    }
    GUI::AppMgntC* apps = GUI::AppMgntC::Instance();
    GUI::ApplicationC* shown = apps->GetActiveApp();
    if (!apps->SetActiveApp(menu.get())) {
        return true; // the key was meant for the menu all the same
    }
    menu.release(); // the application management owns it now
    if (isMenu(shown)) {
        (void)shown->Close(GUI::EC_KEY_BACK, false); // beneath the new one; refused only when closed already
    }
    return true;
}

} // namespace

void InstallMenuKeys()
{
    GUI::DesktopC::Instance()->SetMenuKeyHandler(&openMenu);
}

void RemoveMenuKeys()
{
    GUI::DesktopC::Instance()->SetMenuKeyHandler(nullptr);
}

} // namespace ABL
