// The satellite settings of a real configuration set edited on their
// pages: the settings page (command 809) with its tracking table, the SBAS
// page, and function command 24 toggling maximum tracking from the menu.
#include "GBL_ConfigSBASTracking.h"
#include "GBL_ConfigSatSettings.h"
#include "GBL_ToggleMaxTrack.h"
#include "GblRealTimePageFixture.h"
#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_Desktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Sat = QCF::SatSettingsConfigC;

// Works the satellite settings as a user does, through commands and keys, and judges the outcome
// by reading the item back from the configuration set. A test may first put an item into the set,
// then opens a page or runs a command, lets the presentation loop work off what is pending, and
// presses keys. The helpers read the stored item and the state of the screen that is up. The set,
// the system state and the active application are shared with the code under test, so values and
// states a page should see are put in place before it opens.
class GblConfigSatSettingsTest : public GBL::TEST::RealTimePageFixture {
protected:
    static Sat Stored()
    {
        Sat item;
        // EXPECT rather than ASSERT, because a gtest ASSERT can only stand in a function that
        // returns void.
        EXPECT_EQ(CPI::RC_OK, item.get());
        return item;
    }
    static void Store(const Sat& item)
    {
        Sat copy = item;
        ASSERT_EQ(CPI::RC_OK, copy.activate(false));
    }
    // Whether the shown controller's F4 is enabled.
    static bool HealthKeyEnabled()
    {
        // Needs an open page: after CONT or quitting there is no active application to ask.
        GUI::ControllerC* shown = GUI::AppMgntC::Instance()->GetActiveApp()->GetController(1);
        const FKDef* key = shown->GetFunctionKey(GUI::FK_F4);
        // A key that is missing counts as not enabled.
        return key != nullptr && key->IsEnabled();
    }
    // The tracking table's user column, satellites 1 to 32.
    static std::vector<std::string> UserColumn(GBL::ConfigSatTrackingDlgC* table)
    {
        std::vector<std::string> cells;
        auto* list = dynamic_cast<GUI::ListMultiColCtrlC*>(table->GetTable());
        // Rows are asked for by satellite number from 1, but the result counts from 0: satellite 3
        // is at index 2.
        for (long prn = 1; prn <= 32; ++prn) {
            cells.push_back(ScreenTest::Utf8(list->GetCellStr(prn, GBL::ConfigSatTrackingDlgC::GST_User).View()));
        }
        return cells;
    }
};

TEST_F(GblConfigSatSettingsTest, KeyScriptOnTheSettingsPageStoresTheItemAndTheHealthKeyFollowsTheHealthLine)
{
    ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(809));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(Screen().title, u"Tracking");
    EXPECT_EQ(ValueOf("Tracking m"), "Normal");
    EXPECT_EQ(ValueOf("Cut-off an"), "10 °");
    EXPECT_EQ(ValueOf("Health"), "Automatic");
    EXPECT_FALSE(HealthKeyEnabled()) << "automatic health: no table";

    // Right turns tracking to maximum, down goes to the cut-off angle.
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN});
    Type("15");
    // ENTER ends the input and moves on to the satellite line, where right gives "Yes"; down
    // reaches the health line and right turns it to "User".
    Press({GUI::KEY_ENTER, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(ValueOf("Health"), "User");
    EXPECT_TRUE(HealthKeyEnabled()) << "user health enables the table at once";
    Press({GUI::KEY_CURSOR_RIGHT});
    EXPECT_FALSE(HealthKeyEnabled()) << "and automatic disables it at once";
    // One more step brings health back to "User", the value CONT then stores.
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "CONT closes the page";
    EXPECT_EQ(GUI::DesktopC::Instance()->GetMessage(), StringC(0, 4017)) << "maximum tracking is said";

    const Sat stored = Stored();
    EXPECT_EQ(stored.getTrackingMode(), Sat::TRACKING_MAXIMUM);
    EXPECT_EQ(stored.getElevationMask(), 15);
    EXPECT_TRUE(stored.getFlag());
    EXPECT_TRUE(stored.isHealthOverrideOn());

    // Opened again, the page shows the set's values and offers the table.
    ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(809));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(ValueOf("Tracking m"), "Maximum");
    EXPECT_EQ(ValueOf("Cut-off an"), "15 °");
    EXPECT_EQ(ValueOf("Satellite"), "Yes");
    EXPECT_EQ(ValueOf("Health"), "User");
    EXPECT_TRUE(HealthKeyEnabled());
}

TEST_F(GblConfigSatSettingsTest, QuittingStoresNothingAndTheTrackingLineIsLockedWhileMeasuring)
{
    // Set before the page opens, which then starts on the cut-off line instead of the tracking
    // line.
    ABL::SystemStateC::Instance()->SetMeasurementRunning(true);
    ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(809));
    GUI::PresentationLoopC::ProcessPending();
    Press({GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(ValueOf("Tracking m"), "Normal") << "the first editable line is the cut-off";
    // The page now holds 20 against the 10 in the set, so there is an edit for quitting to drop.
    Type("20");
    Press({GUI::KEY_ENTER});
    Press({GUI::KEY_F12}); // SHIFT F6
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << Screen().Dump();
    EXPECT_EQ(Stored().getElevationMask(), 10);
}

TEST_F(GblConfigSatSettingsTest, TheTrackingTableCyclesTheUserChoiceAndStoresItKeepingTheRestOfTheItem)
{
    // Mode, mask and health differ from what an untouched set shows, so a table that stored a
    // fresh item instead of changing this one would be noticed.
    Sat item;
    item.setTrackingMode(Sat::TRACKING_MAXIMUM);
    item.setElevationMask(12);
    item.setHealthOverrideOn(true);
    item.setSbasOn(true);
    item.setSbasSelection(2);
    item.setFlag(true);
    item.setSatelliteHealth(3, 2);
    item.setSatelliteHealth(5, 7); // a choice the table does not know
    Store(item);

    ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(809));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_TRUE(HealthKeyEnabled());
    Press({GUI::KEY_F4});
    // The settings page and the table share this title, so it cannot tell them apart; the lookup
    // of CTRL_TRACKING below shows that the table is there.
    ASSERT_EQ(Screen().title, u"Tracking") << Screen().Dump();
    auto* settings = dynamic_cast<GBL::ConfigSatSettingsControllerC*>(
        GUI::AppMgntC::Instance()->GetActiveApp()->GetController(1));
    ASSERT_NE(settings, nullptr);
    auto* tracking = dynamic_cast<GBL::ConfigSatTrackingControllerC*>(
        settings->GetController(GBL::ConfigSatSettingsControllerC::CTRL_TRACKING));
    ASSERT_NE(tracking, nullptr);
    std::vector<std::string> column = UserColumn(tracking->GetTrackingDialog());
    EXPECT_EQ(column[0], "Auto");
    EXPECT_EQ(column[2], "Bad");
    EXPECT_EQ(column[4], "") << "an unknown choice shows nothing";

    // Satellite 1: Auto -> OK -> Bad; satellite 3: Bad -> Auto; satellite 5
    // keeps its choice.
    Press({GUI::KEY_F5});
    EXPECT_EQ(UserColumn(tracking->GetTrackingDialog())[0], "OK");
    // F5 leaves the cursor on its row, so two steps down lead from satellite 1 to 3 and two more
    // to 5.
    Press({GUI::KEY_F5, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_F5, GUI::KEY_CURSOR_DOWN,
           GUI::KEY_CURSOR_DOWN, GUI::KEY_F5});
    column = UserColumn(tracking->GetTrackingDialog());
    EXPECT_EQ(column[0], "Bad");
    EXPECT_EQ(column[2], "Auto");
    EXPECT_EQ(column[4], "");
    Press({GUI::KEY_F1});
    EXPECT_EQ(Screen().title, u"Tracking") << "back on the settings page";
    EXPECT_TRUE(HealthKeyEnabled());

    // Read while the settings page is still open: CONT in the table has stored the choices by
    // itself.
    const Sat stored = Stored();
    EXPECT_EQ(stored.getSatelliteHealth(1), 2);
    // The cursor only passed over satellite 2, which keeps its 0.
    EXPECT_EQ(stored.getSatelliteHealth(2), 0);
    EXPECT_EQ(stored.getSatelliteHealth(3), 0);
    EXPECT_EQ(stored.getSatelliteHealth(5), 7) << "an unknown choice keeps what was stored";
    EXPECT_EQ(stored.getTrackingMode(), Sat::TRACKING_MAXIMUM);
    EXPECT_EQ(stored.getElevationMask(), 12);
    EXPECT_TRUE(stored.isHealthOverrideOn());
    EXPECT_TRUE(stored.isSbasOn());
    EXPECT_EQ(stored.getSbasSelection(), 2);
    EXPECT_TRUE(stored.getFlag());
}

TEST_F(GblConfigSatSettingsTest, TheSbasPageStoresOnlyWhenTheChangeIsConfirmed)
{
    const struct {
        const char* name;
        bool storedOn;
        uint8_t storedSystem;
        // The line runs from off through systems 0 to 5 and round to off again. From off, one step
        // gives system 0 and six give system 5, whatever system is stored; from system 4, two
        // steps pass 5 and end at off.
        int steps;  // cursor-right presses on the line
        // 4 is yes and 8 is no.
        long answer; // to "Change the SBAS setting?"
        // What the set must hold afterwards, with the system below.
        bool on;
        uint8_t system;
    } rows[] = {
        {"off to the first system, yes", false, 3, 1, 4, true, 0},
        {"to the last system, yes", false, 3, 6, 4, true, 5},
        {"on to off keeps the system, yes", true, 4, 2, 4, false, 4},
        {"answered no stores nothing", true, 4, 2, 8, true, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Sat item;
        item.setSbasOn(row.storedOn);
        item.setSbasSelection(row.storedSystem);
        Store(item);
        auto* sbas = new GBL::ConfigSBAS_TrackingCtrlC;
        OpenScreen(sbas);
        EXPECT_EQ(Screen().title, u"SBAS");
        for (int i = 0; i < row.steps; ++i) {
            Press({GUI::KEY_CURSOR_RIGHT});
        }
        // The answer is queued before F1, because the question comes up while that key is handled.
        ABL::MessageAnswersC::Push(row.answer);
        Press({GUI::KEY_F1});
        // The page closes after a no as well; only the stored item tells the two answers apart.
        EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
        EXPECT_EQ(MessagesShown().back(), GBL::ConfigSBAS_TrackingCtrlC::MSG_CHANGE_SBAS);
        const Sat stored = Stored();
        EXPECT_EQ(stored.isSbasOn(), row.on);
        EXPECT_EQ(stored.getSbasSelection(), row.system);
    }
}

TEST_F(GblConfigSatSettingsTest, FunctionCommand24TogglesMaximumTrackingAndItsMenuTextFollows)
{
    ABL::CommandFactoryContainerC* commands = ABL::CommandFactoryContainerC::Instance();
    // The text follows the mode in the set: 5061 while tracking is normal, 5060 while it is
    // maximum.
    EXPECT_EQ(commands->GetMenuTok(24), 5061);
    const uint8_t expected[] = {Sat::TRACKING_MAXIMUM, Sat::TRACKING_NORMAL};
    const unsigned short menus[] = {5060, 5061};
    // The first run goes from normal to maximum, the second back, and the menu text is checked
    // after each.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        ASSERT_TRUE(commands->ExecuteCommand(24));
        EXPECT_EQ(Stored().getTrackingMode(), expected[i]);
        EXPECT_EQ(commands->GetMenuTok(24), menus[i]);
    }
    // Any mode other than maximum counts as normal.
    Sat item;
    item.setTrackingMode(1);
    Store(item);
    ASSERT_TRUE(commands->ExecuteCommand(24));
    EXPECT_EQ(Stored().getTrackingMode(), Sat::TRACKING_MAXIMUM);
}

TEST_F(GblConfigSatSettingsTest, TheToggleIsRefusedWithMessage955WhileAMeasurementRuns)
{
    ABL::SystemStateC::Instance()->SetMeasurementRunning(true);
    // The refusal shows in three ways: the command returns false, the stored mode stays normal and
    // the message comes up.
    EXPECT_FALSE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(24));
    EXPECT_EQ(Stored().getTrackingMode(), Sat::TRACKING_NORMAL);
    // Ends the test here if no message came, since back() must not be called on an empty list.
    ASSERT_FALSE(MessagesShown().empty());
    EXPECT_EQ(MessagesShown().back(), 955u);
}

} // namespace
