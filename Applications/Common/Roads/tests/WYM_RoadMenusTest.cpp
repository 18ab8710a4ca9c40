// The main, configuration and sub-application menus driven by keys from
// a parent screen that records how its child closed: the main menu's
// entries in order, the edit-road-job entry offered only with a road job
// name, a choice closing with the chosen screen's id, its last choice kept
// in (10040, 11); F2's configuration menu opening the configuration screen
// made by id and closing with that screen's code, its last choice kept by
// the framework; the sub-application menu activating the chosen slot.
#include "WYM_ConfigContainer.h"
#include "WYM_RoadConfig.h"
#include "WYM_RoadMenus.h"

#include "RoadScreenFixture.h"

#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_ControllerFactory.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace WymRoadMenusTests {

using namespace WYM;

using ParentC = WymTest::ScreenParentC;

// A configuration screen's stand-in, made by id.
class ScreenC : public GUI::ControllerC {};

class RoadMenusTest : public WymTest::RoadScreenFixture {
protected:
    void SetUp() override
    {
        RoadScreenFixture::SetUp();
        TearDownRoadsPlugin();
        SetUpRoadsPlugin();
        ConfigContainerC::Instance()->SetActiveApplId(APPL_ROADS);
    }
    void TearDown() override
    {
        RoadScreenFixture::TearDown();
        ConfigContainerC::Instance()->SetActiveApplId(0);
    }
    static RoadJobConfigC* Job()
    {
        return dynamic_cast<RoadJobConfigC*>(ConfigContainerC::Instance()->GetActiveConfig()->GetJobConfig());
    }
};

TEST_F(RoadMenusTest, TheMainMenuOpensTheChosenScreenAndRemembersIt)
{
    auto* menu = new MainMenuControllerC();
    ParentC* parent = Open(menu);
    EXPECT_EQ((std::vector<std::string>{"1 Check", "2 Stake out", "3 Edit project", "4 Edit road job"}), Lines());
    auto* dialog = dynamic_cast<GUI::MenuDialogC*>(menu->GetDialog(MainMenuDlgC::DIALOG_ID));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->SetSelected(14)) << "no road job name: edit road job is not offered";
    Press({u'2'});
    EXPECT_EQ((std::vector<std::pair<long, long>>{{1, 2008}}), parent->closed);
    CPI::ConfigSetArchiveC archive(10040, 11);
    ASSERT_TRUE(archive.Load());
    short kept = 0;
    archive >> kept;
    EXPECT_EQ(8, kept);

    Job()->SetJobName(u"Road 1");
    auto* again = new MainMenuControllerC();
    parent = Open(again);
    dialog = dynamic_cast<GUI::MenuDialogC*>(again->GetDialog(MainMenuDlgC::DIALOG_ID));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(8, dialog->GetSelected()) << "the last choice";
    Press({u'4'});
    EXPECT_EQ((std::vector<std::pair<long, long>>{{1, 2014}}), parent->closed) << "offered with a name";
}

TEST_F(RoadMenusTest, TheConfigurationMenuClosesWithItsScreensCode)
{
    const ABL::ControllerFactoryC<ScreenC, 2001> roadConfigScreen;
    auto* menu = new MainMenuControllerC();
    ParentC* parent = Open(menu);
    Press({GUI::KEY_F2});
    EXPECT_EQ((std::vector<std::string>{"1 Project settings", "2 Road settings"}), Lines());
    auto* config = dynamic_cast<ConfigMenuControllerC*>(menu->GetController(MainMenuControllerC::CONFIG_MENU_ID));
    ASSERT_NE(config, nullptr);
    Press({u'2'}); // road configuration, 2001
    ASSERT_NE(config->GetController(2001), nullptr);
    Press({GUI::KEY_ESC}); // the screen closes with 2, and the menu with it
    EXPECT_EQ(nullptr, menu->GetController(MainMenuControllerC::CONFIG_MENU_ID));
    EXPECT_TRUE(parent->closed.empty()) << "the main menu stays";

    Press({GUI::KEY_F2});
    config = dynamic_cast<ConfigMenuControllerC*>(menu->GetController(MainMenuControllerC::CONFIG_MENU_ID));
    ASSERT_NE(config, nullptr);
    auto* dialog = dynamic_cast<GUI::MenuDialogC*>(config->GetDialog(ConfigMenuDlgC::DIALOG_ID));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(1, dialog->GetSelected()) << "the road configuration, chosen last";
}

TEST_F(RoadMenusTest, TheSubApplicationMenuActivatesTheChosenSlot)
{
    ConfigContainerC::Instance()->SetActiveApplId(0);
    ParentC* parent = Open(new SubApplicationControllerC());
    EXPECT_EQ((std::vector<std::string>{"1 Roads"}), Lines());
    Press({u'1'});
    EXPECT_EQ(APPL_ROADS, ConfigContainerC::Instance()->GetActiveApplId());
    EXPECT_EQ((std::vector<std::pair<long, long>>{{1, 1}}), parent->closed);
}

} // namespace WymRoadMenusTests
