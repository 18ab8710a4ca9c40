// A plug-in loaded with dlopen registers its screen and commands, runs them
// and starts its application; unloaded, its ids are gone, and loaded again
// they are back.
#include "AblTestSystem.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_StartApplication.h"
#include "os/Module.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the whole life of a dlopened plug-in against the framework's two factory containers and
// the application manager. Each pass opens the module, looks up its exported functions, creates
// its screen, runs its commands and starts its applications, then tears everything down before the
// module goes out of scope. The ids are probed before the first load and after the last unload, so
// an id left behind by the plug-in fails the test.
class PluginTest : public ABL::TEST::AblScreenTest {
protected:
    static bool registered(long id)
    {
        // A screen id sits in one container and a command id in the other, so a false result means
        // that neither knows the id.
        return ABL::ControllerFactoryContainerC::Instance()->GetFactory(id) != nullptr ||
               ABL::CommandFactoryContainerC::Instance()->GetFactory(id) != nullptr;
    }
    // The plug-in's applications and screens go before its code does.
    static void closeApplications()
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        // Runs what is still pending after the teardown, while the plug-in is loaded.
        GUI::PresentationLoopC::ProcessPending();
    }
};

TEST_F(PluginTest, LoadedItRegistersAndRunsUnloadedItsIdsAreGone)
{
    for (long id : {9701L, 9702L, 9703L}) {
        EXPECT_FALSE(registered(id)) << id;
    }
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        // Declared before page, so it is destroyed after it: the controller's destructor may be
        // plug-in code.
        OS::ModuleC plugin;
        ASSERT_TRUE(plugin.open(TestSupport::builtModule("abltestplugin").c_str())) << plugin.lastError();
        auto runs = reinterpret_cast<int (*)()>(plugin.symbol("AblTestPluginRuns"));
        auto start = reinterpret_cast<unsigned long (*)(unsigned long, unsigned long)>(plugin.symbol("Start9700"));
        ASSERT_NE(runs, nullptr);
        ASSERT_NE(start, nullptr);

        const std::unique_ptr<GUI::ControllerC> page(ABL::ControllerFactoryContainerC::Instance()->CreateController(9701));
        EXPECT_NE(page, nullptr);
        EXPECT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(9702));
        EXPECT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(9702));
        // Two commands ran in this pass; a counter surviving the unload would give 4 on the
        // second.
        EXPECT_EQ(runs(), 2) << "a fresh load starts afresh";
        EXPECT_EQ(ABL::CommandFactoryContainerC::Instance()->GetFactory(9702)->GetApplId(), 9700u);

        ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(9703));
        EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp()->GetType(), 9703);
        // Started over the application of command 9703, so the active type must change from 9703
        // to 9700.
        EXPECT_EQ(start(0, 0), ABL::START_OK);
        EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp()->GetType(), 9700);
        EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp()->GetApplicationNumber(), 9700);

        closeApplications();
        // page goes here, with its code still loaded
    }
    for (long id : {9701L, 9702L, 9703L}) {
        EXPECT_FALSE(registered(id)) << id;
    }
    EXPECT_EQ(ABL::ControllerFactoryContainerC::Instance()->CreateController(9701), nullptr);
    EXPECT_FALSE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(9702));
}

} // namespace
