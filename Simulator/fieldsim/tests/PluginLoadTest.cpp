// The program loads the survey application plug-ins beside it at start, so
// that the running simulator starts the stake-out by its command 10005; a
// plug-in that is not there leaves its applications out with its reason.
#include "HostFixture.h"

#include "MainFrame.h"
#include "PluginModules.h"
#include "SimApp.h"

#include "Qmn/QMN_MainFirmware.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_SystemRunning.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_PresentationLoop.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>

namespace {

// Takes the simulator through a whole start and stop, then checks the plug-in lookup by itself. In
// the first test a 20 ms poll in the event loop watches the firmware state, posts command 10005
// once the system runs, and closes the main frame after the command has been executed. The posted
// call hands its results back through atomics declared outside the application's block. The second
// test needs no application object: it compares paths and reads the failure list of a
// CPluginModules built on a directory without plug-ins.
class PluginLoad : public HostFixture {};

TEST_F(PluginLoad, TheStartLoadsTheStakeoutAndTheRunningSystemStartsItByCommand10005)
{
    writeQuietProfile();
    ArgumentsT arguments{"fieldsim", "AUTOSTART", "AUTOSTOP"};
    // Written by the posted call and read by the poll or the test body, possibly on different
    // threads, hence atomic. The plain flag posted is touched by the poll alone.
    std::atomic<bool> executed{false};
    std::atomic<bool> started{false};
    std::atomic<long> activeType{0};
    bool posted = false;
    int exitCode = -1;
    {
        CSimApp app(arguments.count, arguments.pointers.data());
        ASSERT_EQ(app.initInstance(), 0);
        // The rest of the test depends on this command, so a missing factory ends it here, before
        // the event loop is entered.
        ASSERT_NE(ABL::CommandFactoryContainerC::Instance()->GetFactory(10005), nullptr)
            << "the stake-out registered as the program loaded it";
        EXPECT_NE(ABL::ControllerFactoryContainerC::Instance()->GetFactory(1001), nullptr);
        EXPECT_NE(ABL::CommandFactoryContainerC::Instance()->GetFactory(10010), nullptr)
            << "the reference line application registered as the program loaded it";
        EXPECT_NE(ABL::CommandFactoryContainerC::Instance()->GetFactory(10020), nullptr)
            << "the calculations application registered as the program loaded it";
        EXPECT_NE(ABL::CommandFactoryContainerC::Instance()->GetFactory(10035), nullptr)
            << "the reference plane application registered as the program loaded it";

        // A firmware that never gets to run fails the test instead of holding it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!executed && std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the command was not run within the wait; firmware state "
                              << static_cast<int>(QMN::FirmwareStatusC::get().state);
                // Stopped before the close, so that a further tick during the switch-off cannot
                // report the same failure again.
                poll.stop();
                app.mainFrame()->close(); // switches a running system off first
                return;
            }
            const QMN::FirmwareStatusT status = QMN::FirmwareStatusC::get();
            if (status.state == QMN::FirmwareStateT::FAILED) {
                ADD_FAILURE() << "firmware start failed: " << status.failure;
                QCoreApplication::exit(2);
                return;
            }
            // The poll keeps ticking after the command is posted; the flag holds it to one
            // posting.
            if (!posted && status.state == QMN::FirmwareStateT::RUNNING && ABL::IsSystemRunning()) {
                posted = true;
                // As a menu does: the command by its number, on the screens' thread.
                GUI::PresentationLoopC::Post([&] {
                    started = ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(10005);
                    const GUI::AppBaseC* active = GUI::AppMgntC::Instance()->GetActiveApp();
                    // Without an active application the type becomes 0, which fails the comparison
                    // with 10005 instead of reading through a null pointer.
                    activeType = active != nullptr ? active->GetType() : 0;
                    // Set last: once the poll sees it, started and activeType already hold their
                    // final values.
                    executed = true;
                });
            }
            if (executed) {
                poll.stop();
                app.mainFrame()->close();
            }
        });
        poll.start(20);
        boundRun(app); // after the wait above, for a switch-off that does not end
        exitCode = app.run();
    }
    EXPECT_EQ(exitCode, 0);
    // The two results below mean nothing unless the command ran, so the test stops here otherwise.
    ASSERT_TRUE(executed);
    EXPECT_TRUE(started);
    EXPECT_EQ(activeType, 10005);
    EXPECT_FALSE(ABL::IsSystemRunning());
}

TEST_F(PluginLoad, PluginsAreFoundBesideTheProgramOnlyAndAMissingOneIsReported)
{
    const std::string programDir = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    EXPECT_EQ(CPluginModules::modulePath("/opt/sim/bin", "stakeapp"), "/opt/sim/bin/../lib/libstakeapp.so");
    for (const std::string& name : CPluginModules::names()) {
        EXPECT_TRUE(std::filesystem::exists(CPluginModules::modulePath(programDir, name))) << name << " built";
    }

    const CPluginModules missing(path("nowhere/bin"));
    ASSERT_EQ(missing.failures().size(), CPluginModules::names().size());
    // Searching backwards from position 0 can match only at the very start, so this tests for the
    // prefix.
    EXPECT_EQ(missing.failures()[0].rfind("stakeapp: ", 0), 0u) << missing.failures()[0];
    EXPECT_NE(missing.failures()[0].find("libstakeapp.so"), std::string::npos) << "the reason names the file";
}

} // namespace
