// The framework's application task carries the configuration's changes to
// the framework's subject from its start to its end.
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Ccf/tests/CcfTestConfigurator.h"
#include "Cmn/CMN_CommonSystem.h"
#include "appframe/ABL_ApplicationTask.h"
#include "appframe/ABL_FrameworkSubjects.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <chrono>
#include <future>

namespace {

// A system root whose configurator is the test's.
class TaskSystemC : public CMN::CommonSystemC {
public:
    explicit TaskSystemC(CCF::CommonConfiguratorC& configurator) : m_configurator(configurator)
    {
        // The services member is built before this body runs, so its address is valid to register.
        // The destructor takes it out in its own body, which runs before members are destroyed, so
        // the root is never left with a dead component.
        addComponent(&m_services);
    }
    ~TaskSystemC() override { removeComponent(&m_services); }
    CCF::CommonConfiguratorC* getConfigurator() override { return &m_configurator; }
    BSS::BasicSysServiceControllerC* getSysServiceController() override { return &m_services; }
    CSC::CommonSystemControllerC* getSystemController() override { return nullptr; }
    CMN::DBG::DbgConfiguratorC* getDebugConfigurator() override { return nullptr; }
    CDV::DeviceDataControllerC* getDeviceDataController() override { return nullptr; }

private:
    CCF::CommonConfiguratorC& m_configurator;
    BSS::BasicSysServiceControllerC m_services;
};

// Tells the test when the framework's start hook has run.
class SignallingTaskC : public ABL::ApplicationTaskC {
public:
    void OnTaskStart() override
    {
        // The base hook runs first, so a ready future means the framework's own start work is
        // done. A promise takes one value only: starting the same task object a second time would
        // make set_value throw.
        ABL::ApplicationTaskC::OnTaskStart();
        started.set_value();
    }
    std::promise<void> started;
};

TEST(ApplicationTaskTest, ConfigurationChangesReachTheFrameworkWhileTheTaskRuns)
{
    BSS::TSK::TEST::ensureTaskManager();
    CCF::TEST::TestRootT root;
    CCF::TEST::TestConfiguratorC configurator;
    TaskSystemC system(configurator);
    ScreenTest::EventLog heard(ABL::GetConfigSubject());

    configurator.getNewConfigSubject()->notify(2013, 0); // before the start: nobody relays
    SignallingTaskC task;
    // Taken before the start, so the test thread is done with the promise before the hook can set
    // it.
    std::future<void> started = task.started.get_future();
    task.start(BSS::TSK::StartModeT{});
    // The bound turns a start that hangs into a failure. Without the wait, 2111 could be sent
    // before the hook has run.
    ASSERT_EQ(started.wait_for(TestSupport::HANG_BOUND), std::future_status::ready);
    configurator.getNewConfigSubject()->notify(2111, 0);
    task.stop(BSS::TSK::StopModeT{});
    // The stop is only a request; waiting for the end is what puts 2112 surely after it.
    ASSERT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    configurator.getNewConfigSubject()->notify(2112, 0); // after the end
    EXPECT_EQ(heard.events, (std::vector<ScreenTest::EventLog::EventT>{{2111, 2111}}));
}

} // namespace
