// The framework's presentation task hands the display settings stored in the
// active configuration set to the toolkit before its screens start.
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/tests/CcfTestConfigurator.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_ConfLightsBeepModel.h"
#include "appframe/ABL_ConfigDisplayModel.h"
#include "appframe/ABL_PresentationMgrTask.h"
#include "appframe/ABL_UnitsFormatsModel.h"
#include "uikit/GUI_Config.h"
#include "uikit/RSC_Beep.h"

#include <gtest/gtest.h>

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
    const bool started = seen.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    task.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(task.waitForStop(30000));
    return started ? seen.get() : "(not started)";
}

TEST(PresentationMgrTaskTest, TheStoredDisplaySettingsReachTheToolkitBeforeTheScreensStart)
{
    BSS::TSK::TEST::ensureTaskManager();
    CCF::TEST::TestRootT root;
    CCF::TEST::TestConfiguratorC configurator;
    CCF::ConfigSetProxyPtrT active;
    configurator.getActiveConfigSetProxy(active);
    CCF::InfoConfigC info;
    info.setFileName("active");
    ASSERT_EQ(info.activate(active, false), CPI::RC_OK);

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

} // namespace
