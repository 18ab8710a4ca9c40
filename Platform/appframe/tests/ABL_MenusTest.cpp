// The program menu and the main menu read the command registry as it is
// when they open: application commands (the ones numbered as applications
// first) in the program menu, the survey only when its screens are
// registered; every other command with a menu text in the main menu's
// group, or in Other when the grouping places it nowhere; unavailable and
// textless commands nowhere.
#include "AblTestSystem.h"
#include "appframe/ABL_BeginPanelController.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_MainMenu.h"
#include "appframe/ABL_MenuKeys.h"
#include "appframe/ABL_ProgramMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using ABL::TEST::AblScreenTest;

class MenusAppC : public GUI::ApplicationC {};
class MenusPageC : public GUI::ControllerC {};
void menusSwitch() {}

template <long id, unsigned short menuTok>
using AppCommandT = ABL::ApplicationCommandFactoryC<MenusAppC, id, 0, 0, menuTok>;
template <long id, unsigned short menuTok>
using PageCommandT = ABL::ControllerCommandFactoryC<MenusPageC, id, 1, 0, menuTok>;

// An application command the framework must not offer now.
class UnavailableCommandC : public AppCommandT<9810, 7724> {
public:
    bool IsAvailable() const override { return false; }
};

using MenusTest = AblScreenTest;

std::vector<long> programLines()
{
    return ABL::ProgramMenuC().GetLineCommands();
}

TEST_F(MenusTest, TheMenusListTheRegistryAsItIsWhenTheyOpen)
{
    const AppCommandT<700, 7724> tool;
    const AppCommandT<12000, 7724> application;
    const UnavailableCommandC unavailable;
    const AppCommandT<9811, UTL::TextTableC::NO_TEXT> textless;
    const PageCommandT<228, 7724> placed;       // the grouping's first configuration line
    const PageCommandT<9901, 7724> unplaced;    // placed nowhere
    const PageCommandT<9902, UTL::TextTableC::NO_MENU_TEXT> noMenuText; // no line
    const ABL::FunctionCommandFactoryC<&menusSwitch, 9903, 0, 7724> unplacedSwitch;

    EXPECT_EQ(programLines(), (std::vector<long>{12000, 700})) << "no survey without its screens";
    {
        const ABL::MainMenuC menu;
        ASSERT_EQ(menu.GetGroups().size(), 2u) << "empty groups are left out";
        EXPECT_EQ(menu.GetGroups()[0].titleTok, 7546);
        EXPECT_EQ(menu.GetGroups()[0].commands, std::vector<long>{228});
        EXPECT_EQ(menu.GetGroups()[1].titleTok, 7724);
        EXPECT_EQ(menu.GetGroups()[1].commands, (std::vector<long>{9901, 9903}));
    }
    {
        // Registered later: in the menu opened next.
        const AppCommandT<10999, 7724> plugin;
        const ABL::ControllerFactoryC<ABL::BeginPanelControllerC, 100> beginPanel;
        const ABL::ControllerFactoryC<MenusPageC, 114> surveyScreen;
        EXPECT_EQ(programLines(), (std::vector<long>{ABL::ProgramMenuC::LINE_SURVEY, 10999, 12000, 700}));
    }
    EXPECT_EQ(programLines(), (std::vector<long>{12000, 700})) << "withdrawn: gone";
}

// The keys open the menus only once installed; a menu key in a menu opens
// its menu in place of the shown one.
TEST_F(MenusTest, TheMenuKeysOpenTheMenusOnceInstalled)
{
    const auto shown = [] { return GUI::AppMgntC::Instance()->GetActiveApp(); };
    Press({GUI::KEY_PROG, GUI::KEY_USER});
    EXPECT_EQ(shown(), nullptr);
    ABL::InstallMenuKeys();
    Press({GUI::KEY_PROG});
    EXPECT_NE(dynamic_cast<ABL::ProgramMenuC*>(shown()), nullptr);
    Press({GUI::KEY_USER});
    EXPECT_NE(dynamic_cast<ABL::MainMenuC*>(shown()), nullptr);
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 1);
    ABL::RemoveMenuKeys();
    Press({GUI::KEY_ESC, GUI::KEY_PROG});
    EXPECT_EQ(shown(), nullptr);
}

} // namespace
