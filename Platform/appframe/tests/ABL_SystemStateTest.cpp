// The framework's system state, its subjects and the testers that read the
// state.
#include "AblTestSystem.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/tests/CcfTestConfigurator.h"
#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_CnfSetMgmtExecTester.h"
#include "appframe/ABL_ConfigRelay.h"
#include "appframe/ABL_FrameworkSubjects.h"
#include "appframe/ABL_SensorManager.h"
#include "appframe/ABL_SurveyExecuteTester.h"
#include "appframe/ABL_SystemRunning.h"
#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_SubSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace {

using ScreenTest::EventLog;

class SystemStateTest : public ABL::TEST::AblScreenTest {
protected:
    void TearDown() override
    {
        // The system state is a single instance shared by the tests in this process, so a flag
        // left set would carry over into the next one.
        ABL::SystemStateC::Instance()->SetSensorActivated(false);
        ABL::SystemStateC::Instance()->SetMeasurementRunning(false);
        ABL::SystemStateC::Instance()->SetApplShutDownActive(false);
        ABL::TEST::AblScreenTest::TearDown();
    }
};

TEST_F(SystemStateTest, FrameworkTestersRefuseWhileTheStateForbidsAndSayWhy)
{
    ABL::SystemStateC& state = *ABL::SystemStateC::Instance();
    // The first three flags are written into the state; the last two are the answers expected from
    // the testers.
    struct CaseT {
        const char* name;
        bool sensor, measuring, shutDown;
        bool survey, configSets;
    };
    // An activated sensor alone stops the survey command but still lets configuration sets be
    // managed; a running measurement or a shut-down stops both.
    const CaseT cases[] = {
        {"idle", false, false, false, true, true},
        {"sensor activated", true, false, false, false, true},
        {"measuring", true, true, false, false, false},
        {"shutting down", false, false, true, false, false},
    };
    // A running total, as the logged texts are not cleared between cases: 0 after idle, 1 after
    // the sensor case, 3 after measuring, where both testers refuse, and still 3 after the
    // shut-down.
    std::size_t messages = 0;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        state.SetSensorActivated(c.sensor);
        state.SetMeasurementRunning(c.measuring);
        state.SetApplShutDownActive(c.shutDown);
        ABL::MessageAnswersC::SetHeadless(true);
        ABL::SurveyExecuteTesterC survey;
        survey.SetCommandId(10069);
        ABL::CnfSetMgmtExecTesterC configSets;
        EXPECT_EQ(survey.CanExecute(), c.survey);
        EXPECT_EQ(configSets.CanExecute(), c.configSets);
        // Refusals by the state of the survey show 955; the shut-down refuses quietly.
        messages += (!c.survey && !c.shutDown ? 1 : 0) + (!c.configSets && !c.shutDown ? 1 : 0);
        EXPECT_EQ(system.LoggedTexts().size(), messages);
    }
    // Asked while the flags of the last case still stand, so the answer is true even with the
    // shut-down active.
    EXPECT_TRUE(state.ShowBeginPanel(nullptr));
}

// Two measuring screens, one above the other: the state shows the sensor
// held and a measurement running while either says so.
TEST_F(SystemStateTest, TheSensorStateFollowsEveryMeasuringScreensManager)
{
    const ABL::SystemStateC& state = *ABL::SystemStateC::Instance();
    ABL::SensorManagerC lower;
    // Held in an optional so that the last step can destroy this manager while the lower one lives
    // on.
    std::optional<ABL::SensorManagerC> upper(std::in_place);
    struct StepT {
        const char* name;
        std::function<void()> step;
        bool sensor, measuring;
    };
    // The steps build on each other and must stay in this order. Repeats do not add up: upper sets
    // state 1 twice, yet one change to state 2 ends the measuring, and lower deactivating twice
    // does not take away upper's hold. In the last step upper is still active and measuring, so
    // its destruction has to release both.
    const StepT steps[] = {
        {"lower measures", [&] { lower.SetMeasurementState(1); }, false, true},
        {"lower activates", [&] { lower.Activate(); }, true, true},
        {"lower idles", [&] { lower.SetMeasurementState(0); }, true, false},
        {"upper activates", [&] { upper->Activate(); }, true, false},
        {"upper occupies", [&] { upper->SetMeasurementState(1); }, true, true},
        {"upper again", [&] { upper->SetMeasurementState(1); }, true, true},
        {"lower activates again", [&] { lower.Activate(); }, true, true},
        {"lower deactivates", [&] { lower.Deactivate(); }, true, true},
        {"lower deactivates again", [&] { lower.Deactivate(); }, true, true},
        {"upper stops with another state", [&] { upper->SetMeasurementState(2); }, true, false},
        {"upper occupies again", [&] { upper->SetMeasurementState(1); }, true, true},
        {"upper's screen goes", [&] { upper.reset(); }, false, false},
    };
    for (const StepT& s : steps) {
        SCOPED_TRACE(s.name);
        s.step();
        EXPECT_EQ(state.IsSensorActivated(), s.sensor);
        EXPECT_EQ(state.IsMeasurementRunning(), s.measuring);
    }
    // The lower manager keeps its own values, whatever upper did: it was set idle in the third
    // step and deactivated later.
    EXPECT_FALSE(lower.IsActivated());
    EXPECT_EQ(lower.GetMeasurementState(), ABL::SensorManagerC::MS_IDLE);
}

TEST_F(SystemStateTest, EditModeFollowsTheFocusedLineOfTheShownDialog)
{
    auto* app = new GUI::SingleControllerAppC;
    auto* page = new GUI::ControllerC;
    auto* dialog = new GUI::StandardDialogC;
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
    EXPECT_TRUE(line->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite));
    EXPECT_TRUE(dialog->AddCtrl(line));
    EXPECT_TRUE(page->AddDialog(0, dialog));
    EXPECT_TRUE(page->SetActiveDialog(0, false));
    ASSERT_TRUE(app->SetController(page));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    // The focus alone does not make edit mode; it starts with the first typed character and ends
    // with ENTER.
    ASSERT_TRUE(dialog->SetFocusCtrl(line));
    EXPECT_FALSE(ABL::SystemStateC::Instance()->IsGuiInEditMode());
    Type("7");
    EXPECT_TRUE(ABL::SystemStateC::Instance()->IsGuiInEditMode());
    Press({GUI::KEY_ENTER});
    EXPECT_FALSE(ABL::SystemStateC::Instance()->IsGuiInEditMode());
}

TEST_F(SystemStateTest, ConfigurationChangesReachTheFrameworkSubject)
{
    // Declared before the configurator, so it is destroyed after it.
    CCF::TEST::TestRootT configRoot;
    CCF::TEST::TestConfiguratorC configurator;
    CCF::InfoConfigC info;
    info.setFileName("set1");
    CCF::ConfigSetProxyPtrT active;
    configurator.getActiveConfigSetProxy(active);
    ASSERT_EQ(info.activate(active, false), 0);
    EventLog heard(ABL::GetConfigSubject());
    {
        // The relay's lifetime is this block: the three changes made inside it must be heard, the
        // one after it must not.
        ABL::ConfigRelayC relay(configurator);
        configurator.getNewConfigSubject()->notify(2112, 0);   // an item
        configurator.getNewConfigSubject()->notify(0xFFFE, 0); // the whole set
        CPI::ConfigSetArchiveC seismic(0, 167, 1);
        seismic << true;
        ASSERT_TRUE(seismic.Store());
        // Pending events are processed while the relay still exists, before the block ends.
        GUI::PresentationLoopC::ProcessPending();
    }
    configurator.getNewConfigSubject()->notify(2111, 0); // the relay has gone
    GUI::PresentationLoopC::ProcessPending();
    // A notified id arrives as both values of the event, while the stored archive arrives as its
    // id 167 with 0. The 2111 sent after the relay's end must be missing.
    const std::vector<EventLog::EventT> expected = {{2112, 2112}, {0xFFFE, 0xFFFE}, {167, 0}};
    EXPECT_EQ(heard.events, expected);
}

TEST(SystemRunningTest, TheHostMayAskFromItsOwnThreadWhileTheSystemStartsAndStops)
{
    std::atomic<bool> done{false};
    // The count depends on timing and is not checked; adding it up just uses each answer.
    std::atomic<long> answers{0};
    std::thread host([&] {
        while (!done) {
            answers += ABL::IsSystemRunning() ? 1 : 0;
        }
    });
    // Each round ends with the system stopped, so the final answer must be false however the two
    // threads interleave.
    for (int i = 0; i < 1000; ++i) {
        GUI::SubSystemC::SetRunning(true);
        GUI::SubSystemC::SetRunning(false);
    }
    // Must come before the join, as the host thread loops until it sees this flag.
    done = true;
    host.join();
    EXPECT_FALSE(ABL::IsSystemRunning());
}

} // namespace
