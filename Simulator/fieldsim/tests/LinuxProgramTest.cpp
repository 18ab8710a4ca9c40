// The simulator as a Linux program: without a display it says in one line
// how to run it, SIGINT, SIGTERM and SIGHUP switch the system off as the OFF
// key does and end the program with 0, a second signal ends it at once, and
// a fresh profile on the offscreen platform starts without waiting for a
// warning nobody can see.
#include "HostFixture.h"

#include "HostDisplay.h"
#include "HostSignals.h"
#include "MainFrame.h"
#include "SimApp.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_FlashBackup.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Qmn/QMN_MainFirmware.h"
#include "appframe/ABL_SystemRunning.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstring>
#include <unistd.h>
#include <sys/wait.h>

namespace {

// Bounds against a run that never ends; no test measures how fast anything is.
constexpr int RUN_BOUND_MS = 120000;
constexpr int SWITCH_OFF_BOUND_MS = 10000;
constexpr uint32_t SERIAL_NUMBER = 4711;

TEST(DisplayCheck, AHintOnlyWhenThePlatformNeedsADisplayTheEnvironmentLacks)
{
    struct Case {
        const char* platform;
        const char* display;
        const char* waylandDisplay;
        bool hint;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, true},
        {"", "", "", true},
        {nullptr, ":0", nullptr, false},
        {nullptr, nullptr, "wayland-0", false},
        {"xcb", nullptr, "wayland-0", true},
        {"wayland", ":0", nullptr, true},
        {"wayland;xcb", ":0", nullptr, false},
        {"wayland-egl", nullptr, "wayland-0", false},
        {"offscreen", nullptr, nullptr, false},
        {"vnc", nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        const QString hint = CHostDisplay::missingDisplay(c.platform, c.display, c.waylandDisplay);
        EXPECT_EQ(!hint.isEmpty(), c.hint) << "QT_QPA_PLATFORM=" << (c.platform ? c.platform : "(unset)")
                                           << " DISPLAY=" << (c.display ? c.display : "(unset)")
                                           << " WAYLAND_DISPLAY=" << (c.waylandDisplay ? c.waylandDisplay : "(unset)");
        EXPECT_FALSE(hint.contains(QLatin1Char('\n')));
    }
}

// Raises SIGTERM, which must reach the callback, then `second`, which must
// end the process; exits with 3 or 4 when either does not happen.
void raiseTwice(int second)
{
    int argc = 1;
    char name[] = "fieldsim";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    int received = 0;
    CHostSignals handlers([&](int signal) { received = signal; });
    std::raise(SIGTERM);
    QCoreApplication::processEvents();
    if (received != SIGTERM) {
        std::_Exit(3);
    }
    std::raise(second);
    std::_Exit(4);
}

// The first signal reaches the UI thread; a second one, of any of the three,
// ends the process with its default action.
TEST(HostSignalsDeathTest, TheFirstSignalIsHandedOnAndASecondEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int second : CHostSignals::SIGNALS) {
        EXPECT_EXIT(raiseTwice(second), ::testing::KilledBySignal(second), "") << ::strsignal(second);
    }
}

TEST(HostSignals, HandlersComeAndGoWithTheObject)
{
    int argc = 1;
    char name[] = "fieldsim";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    struct sigaction before = {};
    ASSERT_EQ(::sigaction(SIGHUP, nullptr, &before), 0);
    {
        std::vector<int> received;
        CHostSignals handlers([&](int signal) { received.push_back(signal); });
        EXPECT_THROW(CHostSignals([](int) {}), std::runtime_error);
        std::raise(SIGHUP);
        QCoreApplication::processEvents();
        EXPECT_EQ(received, std::vector<int>{SIGHUP});
    }
    struct sigaction after = {};
    ASSERT_EQ(::sigaction(SIGHUP, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// The program as a user starts it, on the offscreen platform with the
// profile and data folders of the test.
class ProgramRun : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        const char* binaryDir = std::getenv("FS_BINARY_DIR");
        ASSERT_NE(binaryDir, nullptr) << "FS_BINARY_DIR names the build folder";
        m_program = std::filesystem::path(binaryDir) / "bin" / "fieldsim";
        ASSERT_TRUE(std::filesystem::exists(m_program)) << m_program;
    }

    std::unique_ptr<TestSupport::ChildProcess> start(const std::vector<std::string>& arguments,
                                                     const std::vector<std::string>& environmentChanges = {})
    {
        return std::make_unique<TestSupport::ChildProcess>(m_program, arguments,
                                                           TestSupport::environmentWith(environmentChanges), output());
    }
    std::filesystem::path output() const { return path("output.txt"); }

    // Waits until the child's firmware thread has begun: it rewrites the
    // debug file just before it starts the firmware. A signal from then on
    // finds a start under way or a running system.
    bool waitUntilStarted(TestSupport::ChildProcess& child)
    {
        for (int waited = 0; waited < RUN_BOUND_MS; waited += 50) {
            if (std::filesystem::exists(path("cf/dbg/debug.def"))) {
                return true;
            }
            if (child.wait(50)) {
                return false;
            }
        }
        return false;
    }

    // What the next start finds: whether the previous run ended irregularly,
    // and the serial number the NV-RAM holds.
    void expectCleanEnd() const
    {
        SCOPED_TRACE("the next start");
        BSS::HAL::PathMapC::setRootPath(path("root/").c_str());
        BSS::HAL::CommonNvRamControllerC nvram;
        BSS::HAL::FlashBackupC backup(nullptr);
        nvram.initNvRam(&backup);
        EXPECT_FALSE(nvram.isSensorRunning()) << "the next start would report an irregular shutdown";
        unsigned long serial = 0;
        EXPECT_EQ(nvram.getSerialNo(&serial), 0);
        EXPECT_EQ(serial, SERIAL_NUMBER);
        nvram.stop(BSS::TSK::StopModeT{});
        nvram.cleanup(BSS::TSK::StopModeT{});
    }

    std::filesystem::path m_program;
};

TEST_F(ProgramRun, WithoutADisplayOneLineSaysHowToRunItAndTheExitStatusIsNotZero)
{
    auto child = start({}, {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"});
    const std::optional<int> status = child->wait(RUN_BOUND_MS);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_NE(WEXITSTATUS(*status), 0);
    const std::string text = TestSupport::readText(output());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("no display"), std::string::npos) << text;
    EXPECT_NE(text.find("QT_QPA_PLATFORM=offscreen"), std::string::npos) << text;
    EXPECT_NE(text.find("QT_QPA_PLATFORM=vnc"), std::string::npos) << text;
}

TEST_F(ProgramRun, EachEndingSignalSwitchesTheSystemOffAndTheProgramEndsWithZero)
{
    for (const int signal : CHostSignals::SIGNALS) {
        SCOPED_TRACE(::strsignal(signal));
        std::filesystem::remove_all(path("cf/dbg")); // the sign of the start is the run's own
        writeQuietProfile();
        QSettings(QStringLiteral("Arvena Meridex"), QStringLiteral("GPSZento Simulator"))
            .setValue(QStringLiteral("Configuration/SerialNumber"), SERIAL_NUMBER);
        auto child = start({"AUTOSTART"});
        ASSERT_TRUE(waitUntilStarted(*child)) << TestSupport::readText(output());
        child->signal(signal);
        const std::optional<int> status = child->wait(SWITCH_OFF_BOUND_MS);
        ASSERT_TRUE(status) << "still running after the signal\n" << TestSupport::readText(output());
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << TestSupport::readText(output());
        expectCleanEnd();
    }
}

// The signal comes while the firmware runs, in this process: the switch-off
// runs on the UI thread and the event loop ends with 0.
TEST_F(ProgramRun, ASignalWhileTheFirmwareRunsEndsTheEventLoopWithZeroAfterTheSwitchOff)
{
    writeQuietProfile();
    QSettings(QStringLiteral("Arvena Meridex"), QStringLiteral("GPSZento Simulator"))
        .setValue(QStringLiteral("Configuration/SerialNumber"), SERIAL_NUMBER);
    ArgumentsT arguments{"fieldsim", "AUTOSTART", "BEEPOFF"};
    bool signalled = false;
    int exitCode = -1;
    {
        CSimApp app(arguments.count, arguments.pointers.data());
        app.initInstance();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const QMN::FirmwareStatusT status = QMN::FirmwareStatusC::get();
            if (status.state == QMN::FirmwareStateT::FAILED) {
                ADD_FAILURE() << "firmware start failed: " << status.failure;
                QCoreApplication::exit(2);
            } else if (!signalled && status.state == QMN::FirmwareStateT::RUNNING && ABL::IsSystemRunning()) {
                signalled = true;
                ::kill(::getpid(), SIGTERM);
            }
        });
        poll.start(20);
        QTimer::singleShot(RUN_BOUND_MS, [] {
            ADD_FAILURE() << "the run did not end";
            QCoreApplication::exit(3);
        });
        exitCode = app.run();
        EXPECT_FALSE(app.mainFrame()->isVisible());
    }
    EXPECT_TRUE(signalled);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(QMN::FirmwareStatusC::get().state, QMN::FirmwareStateT::SWITCHED_OFF);
    expectCleanEnd();
}

// A fresh profile shows the first-start warning; on the offscreen platform
// it goes to standard error and the firmware starts.
TEST_F(ProgramRun, AFreshProfileOffscreenWithAutoStartReachesTheRunningFirmware)
{
    ArgumentsT arguments{"fieldsim", "AUTOSTART", "BEEPOFF"};
    bool sawRunning = false;
    int exitCode = -1;
    ::testing::internal::CaptureStderr();
    {
        CSimApp app(arguments.count, arguments.pointers.data());
        app.initInstance();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const QMN::FirmwareStatusT status = QMN::FirmwareStatusC::get();
            if (status.state == QMN::FirmwareStateT::FAILED) {
                ADD_FAILURE() << "firmware start failed: " << status.failure;
                QCoreApplication::exit(2);
            } else if (!sawRunning && status.state == QMN::FirmwareStateT::RUNNING && ABL::IsSystemRunning()) {
                sawRunning = true;
                app.mainFrame()->switchOffAndClose();
            }
        });
        poll.start(20);
        QTimer::singleShot(RUN_BOUND_MS, [] {
            ADD_FAILURE() << "the run did not end";
            QCoreApplication::exit(3);
        });
        exitCode = app.run();
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(sawRunning);
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(ABL::IsSystemRunning());
    EXPECT_EQ(QMN::FirmwareStatusC::get().state, QMN::FirmwareStateT::SWITCHED_OFF);
    EXPECT_NE(log.find("fieldsim: Warning: This program simulates"), std::string::npos) << log;
}

} // namespace
