/*
 * Runs the system root with a small device half and checks its accessors, its phases and its
 * wiring. TestSystemC supplies the services component and an optional configurator, while
 * RecordingConfiguratorC notes the connections made to it. The tests drive the root by hand in the
 * order init, configure, start, stop, waitForStop, unconfigure, cleanup, or use just configure and
 * unconfigure. Since the root is reached through one static pointer, each test keeps its system in
 * a local scope and leaves none behind for the next.
 */
#include "Cmn/CMN_CommonSystem.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogMgr.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Ccf/tests/CcfTestConfigurator.h"
#include "Cdt/CDT_DatController.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cmn/CMN_SubSysFactoryContainer.h"
#include "Cmn/tests/ComponentLogOrder.h"
#include "Cmn/tests/TestSubSysFactory.h"
#include "Lod/LOD_CommonLoader.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <string>
#include <vector>

namespace {

// Notes which of the root's objects it is connected to, in call order.
class RecordingConfiguratorC : public CCF::TEST::TestConfiguratorC {
public:
    void connect(CDT::DatControllerC* dat) override
    {
        // Noted before the call is passed on, so the list keeps the order in which the root makes
        // its calls. The base still does the real connecting.
        calls.push_back("connect data controller");
        TestConfiguratorC::connect(dat);
    }
    void connect(BSS::BasicSysServiceControllerC* services) override
    {
        calls.push_back("connect system services");
        TestConfiguratorC::connect(services);
    }
    void connect(LOD::CommonLoaderC* loader) override
    {
        calls.push_back("connect loader");
        TestConfiguratorC::connect(loader);
    }
    void disconnect(BSS::BasicSysServiceControllerC* services) override
    {
        calls.push_back("disconnect system services");
        TestConfiguratorC::disconnect(services);
    }
    // Holds only the calls overridden above; other connections and disconnections pass unnoticed.
    std::vector<std::string> calls;
};

// A device half with the one device component the root needs and, when
// given one, a configurator.
class TestSystemC : public CMN::CommonSystemC {
public:
    TestSystemC()
    {
        // The base constructor has finished by now, so the services join behind whatever it has
        // put on the list.
        addComponent(&m_services);
    }
    // The member is destroyed before the base class, so it must leave the list here or the base
    // would be left with a pointer to a dead component.
    ~TestSystemC() override { removeComponent(&m_services); }

    // The configurator goes before the root, as a member of the receiver's
    // system does: it still reaches the loader when it goes.
    void setConfigurator(CCF::CommonConfiguratorC* configurator) { m_configurator = configurator; }
    // Null until a test sets one, which is the case the missing configurator test relies on.
    CCF::CommonConfiguratorC* getConfigurator() override { return m_configurator; }
    BSS::BasicSysServiceControllerC* getSysServiceController() override { return &m_services; }
    CMN::DBG::DbgConfiguratorC* getDebugConfigurator() override { return nullptr; }
    CDV::DeviceDataControllerC* getDeviceDataController() override { return nullptr; }
    CSC::CommonSystemControllerC* getSystemController() override { return nullptr; }
    // Differs from the 0 that the accessor answers without a root, so a test can tell that the
    // call arrived here.
    signed char getDisplayType() override { return 2; }

    using CMN::CommonSystemC::getCommonLoader;
    using CMN::CommonSystemC::getAblExchangeController;
    using CMN::CommonSystemC::getDatController;

private:
    CCF::CommonConfiguratorC* m_configurator = nullptr;
    BSS::BasicSysServiceControllerC m_services;
};

class CommonSystemTest : public ::testing::Test {
protected:
    // Runs before each test body, so the task manager is there before any system is built.
    void SetUp() override { BSS::TSK::TEST::ensureTaskManager(); }
    BSS::HAL::TEST::TestRootT m_root;
};

// Holds only if no earlier test in the process has left a root alive, hence the check of the
// pointer first.
TEST_F(CommonSystemTest, AccessorsAnswerNothingWithoutARoot)
{
    EXPECT_EQ(CMN::CommonSystemC::c_poInstance, nullptr);
    EXPECT_EQ(CMN::CommonSystemAccessorC::getCommonConfigurator(), nullptr);
    EXPECT_EQ(CMN::CommonSystemAccessorC::getCommonHWController(), nullptr);
    EXPECT_EQ(CMN::CommonSystemAccessorC::getCommonLoader(), nullptr);
    EXPECT_EQ(CMN::CommonSystemAccessorC::getCommonUploadInstance(), nullptr);
    EXPECT_EQ(CMN::CommonSystemAccessorC::getAblExchangeController(), nullptr);
    EXPECT_EQ(CMN::CommonSystemAccessorC::getMessageLogger(), nullptr);
    EXPECT_EQ(CMN::CommonSystemAccessorC::getDisplayType(), 0);
    EXPECT_FALSE(CMN::CommonSystemAccessorC::hasNewDisplay());

    testing::internal::CaptureStdout();
    // With no root there is no hardware controller, so this takes the panic branch of stopSystem.
    // The call has to return for the captured output to be examined.
    stopFirmware();
    const std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 can match only at the very start, so this checks that the message
    // comes first.
    EXPECT_EQ(out.rfind("Stop system by ABL ...\n", 0), 0u) << out;
    // The search text stops at the bracket, so the line number passed to the panic is not pinned
    // down.
    EXPECT_NE(out.find("<<PANIC CMN_CommonSystemAccessor("), std::string::npos) << out;
}

TEST_F(CommonSystemTest, AccessorsReachTheMembersOfTheLiveRoot)
{
    {
        TestSystemC system;
        EXPECT_EQ(CMN::CommonSystemC::c_poInstance, &system);
        EXPECT_EQ(CMN::CommonSystemAccessorC::getCommonLoader(), system.getCommonLoader());
        // Compares with the loader's own instance, which shows that the root hands out that object
        // and not a second one.
        EXPECT_EQ(CMN::CommonSystemAccessorC::getCommonUploadInstance(),
                  system.getCommonLoader()->getCommonUploadInstance());
        EXPECT_EQ(CMN::CommonSystemAccessorC::getCommonHWController(),
                  system.getSysServiceController()->getCommonHardwareController());
        EXPECT_EQ(CMN::CommonSystemAccessorC::getMessageLogger(), system.getDatController()->getMessageLogger());
        // Checked separately because the comparison below would also pass if both sides were null.
        EXPECT_NE(CMN::CommonSystemAccessorC::getAblExchangeController(), nullptr);
        EXPECT_EQ(CMN::CommonSystemAccessorC::getAblExchangeController(), system.getAblExchangeController());
        EXPECT_EQ(CMN::CommonSystemAccessorC::getDisplayType(), 2);
    }
    // The inner scope has destroyed the system, so this shows that the root withdraws its pointer
    // when it goes.
    EXPECT_EQ(CMN::CommonSystemC::c_poInstance, nullptr);
    EXPECT_EQ(CMN::CommonSystemAccessorC::getCommonLoader(), nullptr);
}

TEST_F(CommonSystemTest, PhasesRunInMemberOrderWithFactoryComponentsLast)
{
    const std::string logPath = m_root.dir() + "component.log";
    // Added before the system is built, so that the entries of all phases driven below can reach
    // the file.
    BSS::DBG::DbgLogMgrC::addFile("Component", logPath.c_str());
    // Both factories are declared outside the system's scope because the registry stores bare
    // pointers and cleanup still calls them.
    CMN::TEST::TestSubSysFactoryC withComponent;
    CMN::TEST::TestSubSysFactoryC withoutComponent(CMN::TEST::TestSubSysFactoryC::MakesT::NOTHING);
    {
        TestSystemC system;
        // Registered before init, as the host does before the firmware runs.
        CMN::SubSysFactoryContainerC::getInstance()->addSubSysFactory(0, &withComponent);
        // Id 1 stays empty, so init and cleanup also have to cope with a gap between registered
        // factories.
        CMN::SubSysFactoryContainerC::getInstance()->addSubSysFactory(2, &withoutComponent);
        // Taken before init as the base for both later counts: one more after init, the same again
        // after cleanup.
        const uint32_t members = system.getNumOfNodes();
        system.init(BSS::TSK::StartModeT{0});
        // Two factories are registered but one makes nothing, so the list grows by one and not by
        // two.
        EXPECT_EQ(system.getNumOfNodes(), members + 1);
        EXPECT_EQ(system.getLast(), withComponent.getSubSys());
        system.configure();
        system.start(BSS::TSK::StartModeT{0});
        system.stop(BSS::TSK::StopModeT{0});
        // Stopping is waited for with a bound, so a component that never stops fails the test
        // instead of hanging it.
        EXPECT_TRUE(system.waitForStop(TestSupport::HANG_BOUND_MS));
        system.unconfigure();
        system.cleanup(BSS::TSK::StopModeT{0});

        // Cleanup took the component out and dropped both registrations.
        EXPECT_EQ(system.getNumOfNodes(), members);
        for (const CMN::TEST::TestSubSysFactoryC* f : {&withComponent, &withoutComponent}) {
            // The factory that makes nothing is asked and removed once as well; a missing
            // component does not exempt it from cleanup.
            EXPECT_EQ(f->created, 1);
            EXPECT_EQ(f->removed, 1);
        }
        EXPECT_EQ(CMN::SubSysFactoryContainerC::getInstance()->getSubSysFactory(0), nullptr);
        EXPECT_EQ(CMN::SubSysFactoryContainerC::getInstance()->getSubSysFactory(2), nullptr);
    }
    BSS::DBG::DbgLogMgrC::removeFile("Component");
    // Read after the system's scope has closed and the file has been removed from the log manager.
    const std::string log = CMN::TEST::readFile(logPath);

    CMN::TEST::expectPhasesInOrder(log, CMN::TEST::rootComponentOrder());
}

TEST_F(CommonSystemTest, ConfigureReportsAMissingConfigurator)
{
    TestSystemC system;
    testing::internal::CaptureStdout();
    // No configurator was set, so the root gets null and has to report it and return. The output
    // of both calls is captured together, and the test looks for the name in it.
    system.configure();
    system.unconfigure();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("poCommonConfigurator"), std::string::npos) << out;
}

TEST_F(CommonSystemTest, ConfiguratorIsWiredInOrderAndLetsTheServicesGoAtUnconfigure)
{
    TestSystemC system;
    // Declared after the system and therefore destroyed before it, the order setConfigurator
    // expects.
    RecordingConfiguratorC configurator;
    system.setConfigurator(&configurator);
    EXPECT_EQ(CMN::CommonSystemAccessorC::getCommonConfigurator(), &configurator);
    system.configure();
    EXPECT_EQ(configurator.calls,
              (std::vector<std::string>{"connect data controller", "connect system services", "connect loader"}));
    // Emptied so that the next comparison sees the calls of unconfigure alone.
    configurator.calls.clear();
    system.unconfigure();
    EXPECT_EQ(configurator.calls, std::vector<std::string>{"disconnect system services"});
}

// The loader reaches the receiver board through an accessor that the
// configurator owns. The test configurator has no interface controller, so
// its accessor reports a panic when asked: silence shows the loader no longer
// holds it.
TEST_F(CommonSystemTest, LoaderLetsTheConfiguratorsAccessorGoAtUnconfigure)
{
    {
        // The configurator goes first, as a member of the receiver's system does.
        TestSystemC system;
        CCF::TEST::TestConfiguratorC configurator;
        system.setConfigurator(&configurator);
        system.configure();
        testing::internal::CaptureStdout();
        // The answer is null both here and after unconfigure, so only the printed report tells
        // whether the loader still asks the accessor.
        EXPECT_EQ(system.getCommonLoader()->getRxComController(), nullptr);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("m_poCommonInterfController"), std::string::npos);
        system.unconfigure();
        testing::internal::CaptureStdout();
        EXPECT_EQ(system.getCommonLoader()->getRxComController(), nullptr);
        // Capturing was restarted after unconfigure, so the output is that of the second query
        // alone.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    {
        // The root, and with it the loader, goes first.
        CCF::TEST::TestConfiguratorC configurator;
        // Declared second, so it is destroyed first. This block has no expectation of its own: it
        // passes when the reverse order of destruction runs through without a crash.
        TestSystemC system;
        system.setConfigurator(&configurator);
        system.configure();
        system.unconfigure();
    }
}

} // namespace
