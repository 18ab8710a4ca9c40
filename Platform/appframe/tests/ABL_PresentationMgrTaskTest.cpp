// The framework's presentation task hands the display settings stored in the
// active configuration set to the toolkit before its screens start.
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/tests/CcfTestConfigurator.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_ConfLightsBeepModel.h"
#include "appframe/ABL_ConfigDisplayModel.h"
#include "appframe/ABL_FrameworkSubjects.h"
#include "appframe/ABL_PresentationMgrTask.h"
#include "appframe/ABL_UnitsFormatsModel.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/RSC_Beep.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <chrono>
#include <future>
#include <string>

namespace {

// What the toolkit shows when the task's own start hook runs.
class SeeingTaskC : public ABL::PresentationMgrTaskC {
public:
    void OnTaskStart() override
    {
        ABL::PresentationMgrTaskC::OnTaskStart();
        seen.set_value(std::to_string(GUI::ConfigC::GetUnitDistance()) + " " +
                       std::to_string(GUI::ConfigC::GetFormatAngleHoriz()) + " " +
                       std::to_string(GUI::ConfigC::GetDecimalPlacesDistance()) + " " +
                       std::to_string(GUI::SettingsC::IsTouchScreenOn()) + " " + std::to_string(RSC::IsBeepOn()));
    }
    std::promise<std::string> seen;
};

void resetToolkit()
{
    GUI::ConfigC::SetUnitDistance(0);
    GUI::ConfigC::SetFormatAngleHoriz(0);
    GUI::ConfigC::SetDecimalPlacesDistance(3);
    GUI::SettingsC::SetTouchScreenOn(true);
    RSC::SetBeepOn(true);
}

std::string startAndSee()
{
    SeeingTaskC task;
    std::future<std::string> seen = task.seen.get_future();
    task.start(BSS::TSK::StartModeT{});
    const bool started = seen.wait_for(TestSupport::HANG_BOUND) == std::future_status::ready;
    task.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    return started ? seen.get() : "(not started)";
}

// A configuration set "active" on a RAM-disk directory.
class PresentationMgrTaskTest : public testing::Test {
protected:
    void SetUp() override
    {
        BSS::TSK::TEST::ensureTaskManager();
        configurator.getActiveConfigSetProxy(active);
        CCF::InfoConfigC info;
        info.setFileName("active");
        ASSERT_EQ(info.activate(active, false), CPI::RC_OK);
    }

    CCF::TEST::TestRootT root;
    CCF::TEST::TestConfiguratorC configurator;
    CCF::ConfigSetProxyPtrT active;
};

TEST_F(PresentationMgrTaskTest, TheStoredDisplaySettingsReachTheToolkitBeforeTheScreensStart)
{

    // A fresh set: the toolkit gets the defaults, whatever it showed before.
    GUI::ConfigC::SetUnitDistance(3);
    RSC::SetBeepOn(false);
    GUI::ConfigC::SetDecimalPlacesDistance(1);
    EXPECT_EQ(startAndSee(), "0 0 3 1 1");

    auto* units = new ABL::UnitsFormatsModelC(active);
    units->AddRef();
    units->SetUnitDistance(5);
    units->SetFormatAngleHoriz(3);
    ASSERT_TRUE(units->StoreConfigData());
    units->Release();
    auto* lights = new ABL::ConfLightsBeepModelC(active);
    lights->AddRef();
    lights->SetTouchScreenOn(false);
    ASSERT_TRUE(lights->StoreConfigData());
    lights->Release();
    auto* display = new ABL::ConfigDisplayModelC(active);
    display->AddRef();
    display->SetDecimalsDistance(2);
    ASSERT_TRUE(display->StoreConfigData());
    display->Release();
    resetToolkit(); // as a new start finds it
    EXPECT_EQ(startAndSee(), "5 3 2 0 1");
    resetToolkit();
}

// The task running, another set becomes the active one: its settings reach
// the toolkit; a change of one item does not reload them.
TEST_F(PresentationMgrTaskTest, ANewlyActiveSetBringsItsDisplaySettings)
{

    SeeingTaskC task;
    std::future<std::string> started = task.seen.get_future();
    task.start(BSS::TSK::StartModeT{});
    ASSERT_EQ(started.wait_for(TestSupport::HANG_BOUND), std::future_status::ready);
    EXPECT_EQ(started.get(), "0 0 3 1 1");

    auto* units = new ABL::UnitsFormatsModelC(active);
    units->AddRef();
    units->SetUnitDistance(5);
    ASSERT_TRUE(units->StoreConfigData());
    units->Release();
    // What the toolkit shows on the task once the events before are heard.
    const auto shownAfter = [](unsigned long item) {
        resetToolkit();
        ABL::GetConfigSubject()->Notify(static_cast<unsigned short>(item), item);
        std::promise<long> shown;
        GUI::PresentationLoopC::Post([&] { shown.set_value(GUI::ConfigC::GetUnitDistance()); });
        std::future<long> distance = shown.get_future();
        return distance.wait_for(TestSupport::HANG_BOUND) == std::future_status::ready ? distance.get() : -1;
    };
    EXPECT_EQ(shownAfter(2013), 0) << "one item changed";
    EXPECT_EQ(shownAfter(0xFFFE), 5) << "a newly active set";

    task.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    resetToolkit();
}

} // namespace
