// The lights and beep screen driven by key scripts, and the framework's
// toggles of the touch screen and the screen illumination, over a real
// configuration set; a restart is a new configurator that opens the set
// again.
#include "AblConfigScreenTest.h"
#include "appframe/ABL_ConfLightsBeepController.h"
#include "appframe/ABL_ConfLightsBeepModel.h"
#include "appframe/ABL_ToggleFactories.h"
#include "uikit/GUI_Config.h"
#include "uikit/RSC_Beep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compares the lights and the beep in two places: Stored() reads them from the active
// configuration set, Live() from the running toolkit. Both answer in the same three-digit form, so
// a test can tell a value that was merely switched from one that was also kept. One test drives
// the screen by key scripts with a restart after each script; the other runs the toggle commands
// and compares both strings after each step.
class LightsBeepScreenTest : public ABL::TEST::AblConfigScreenTest {
protected:
    // The stored lights of the active set: "illumination touch beep" as 0/1,
    // or "none".
    std::string Stored()
    {
        // A new model for each call, so the answer is loaded from the set and not left over from
        // an earlier model. AddRef is paired with the Release below, and the values are copied
        // into the string before that.
        auto* model = new ABL::ConfLightsBeepModelC(active);
        model->AddRef();
        std::string stored = "none";
        if (model->LoadConfigData()) {
            stored = std::to_string(model->IsScreenIlluminationOn()) + " " +
                     std::to_string(model->IsTouchScreenOn()) + " " + std::to_string(model->IsBeepOn());
        }
        model->Release();
        return stored;
    }
    // Reads the toolkit's static settings and therefore needs neither a screen nor an active set.
    static std::string Live()
    {
        return std::to_string(GUI::SettingsC::IsScreenIlluminationOn()) + " " +
               std::to_string(GUI::SettingsC::IsTouchScreenOn()) + " " + std::to_string(RSC::IsBeepOn());
    }
};

TEST_F(LightsBeepScreenTest, AKeyScriptSwitchesLightsThatSurviveARestart)
{
    OpenScreen(new ABL::ConfLightsBeepControllerC);
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Lights and beep");
    EXPECT_EQ(ScreenTest::Utf8(Screen().keys[0]), "CONT");
    EXPECT_EQ(Shown("Light"), "Yes") << "a fresh set: all on";
    // Opening the screen writes nothing: it shows its defaults while the set still has no record.
    EXPECT_EQ(Stored(), "none");

    struct CaseT {
        const char* what;
        std::vector<uint16_t> keys;
        const char* stored;
        const char* illumination;
        const char* touch;
        const char* beep;
    };
    // Each case starts from what the one before stored. The cursor begins on the illumination;
    // DOWN goes on to touch screen and then beep, LEFT chooses No and RIGHT Yes. From 1 1 1 the
    // first case gives 1 0 0, the second 0 0 0, and two DOWNs with RIGHT in the last give 0 0 1.
    const CaseT cases[] = {
        {"touch screen and beep off, CONT",
         {GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT, GUI::KEY_F1},
         "1 0 0", "Yes", "No", "No"},
        {"illumination off, CONT", {GUI::KEY_CURSOR_LEFT, GUI::KEY_F1}, "0 0 0", "No", "No", "No"},
        {"a change left with ESC is not stored", {GUI::KEY_CURSOR_RIGHT, GUI::KEY_ESC}, "0 0 0", "No", "No", "No"},
        {"beep on again, CONT",
         {GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1},
         "0 0 1", "No", "No", "Yes"},
    };
    // The first case uses the screen opened above; the later ones need a new one, as the end of
    // each pass destroys the screens.
    bool first = true;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        if (!first) {
            OpenScreen(new ABL::ConfLightsBeepControllerC);
        }
        first = false;
        // Taken before the keys run: a script that ends with ESC must leave the toolkit at these
        // values.
        const std::string before = Live();
        for (const uint16_t key : c.keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        // PostKey just queues; the whole script runs here.
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_TRUE(GUI::AppMgntC::Instance()->GetActiveApp() == nullptr) << "the screen closed";
        EXPECT_EQ(Live(), c.keys.back() == GUI::KEY_F1 ? std::string(c.stored) : before)
            << "CONT hands the stored values to the toolkit";
        Restart();
        EXPECT_EQ(Stored(), c.stored);
        OpenScreen(new ABL::ConfLightsBeepControllerC);
        EXPECT_EQ(Shown("Light"), c.illumination);
        EXPECT_EQ(Shown("Touch"), c.touch);
        EXPECT_EQ(Shown("Beep"), c.beep);
        // No key closed the screen opened for looking, so it is destroyed before the next case
        // opens its own.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

TEST_F(LightsBeepScreenTest, TogglesSwitchTheToolkitKeepTheRecordAndSayWhatTheyDo)
{
    // Constructing the two factories is enough for the container to find them below. They stay in
    // scope to the end of the test, while commands are run by their ids.
    ABL::ToggleTouchScreenFactoryC touch;
    ABL::ToggleScreenIllumFactoryC illumination;
    ABL::CommandFactoryContainerC& commands = *ABL::CommandFactoryContainerC::Instance();
    EXPECT_EQ(commands.GetFactory(ABL::CMD_TOGGLE_TOUCH_SCREEN)->GetCommandType(), UTL::CommandI::TYPE_FUNCTION);
    EXPECT_EQ(commands.GetFactory(ABL::CMD_TOGGLE_SCREEN_ILLUM)->GetListTok(), 7670);

    struct StepT {
        long command;
        const char* live;
        const char* stored;
        unsigned short touchMenu, illuminationMenu;
    };
    // The rows build on each other, and command 0 looks at the start without running anything. The
    // first toggle turns "none" into a full record of three values. The menu token follows the
    // state: 7673 with the touch screen on and 7672 with it off, 7675 and 7674 likewise for the
    // illumination.
    const StepT steps[] = {
        {0, "1 1 1", "none", 7673, 7675},
        {ABL::CMD_TOGGLE_TOUCH_SCREEN, "1 0 1", "1 0 1", 7672, 7675},
        {ABL::CMD_TOGGLE_SCREEN_ILLUM, "0 0 1", "0 0 1", 7672, 7674},
        {ABL::CMD_TOGGLE_TOUCH_SCREEN, "0 1 1", "0 1 1", 7673, 7674},
    };
    for (const StepT& s : steps) {
        SCOPED_TRACE(s.command);
        if (s.command != 0) {
            EXPECT_TRUE(commands.ExecuteCommand(s.command));
        }
        EXPECT_EQ(Live(), s.live);
        EXPECT_EQ(Stored(), s.stored);
        EXPECT_EQ(commands.GetMenuTok(ABL::CMD_TOGGLE_TOUCH_SCREEN), s.touchMenu);
        EXPECT_EQ(commands.GetMenuTok(ABL::CMD_TOGGLE_SCREEN_ILLUM), s.illuminationMenu);
    }

    // Without a configuration set to keep it, the switch holds for this run.
    active = nullptr;
    configurator.reset();
    // The steps above left the illumination off, so this toggle turns it on, and the command
    // reports success without a set.
    EXPECT_TRUE(commands.ExecuteCommand(ABL::CMD_TOGGLE_SCREEN_ILLUM));
    EXPECT_TRUE(GUI::SettingsC::IsScreenIlluminationOn());
}

} // namespace
