// The simulator as a Linux program: without a display, or with one that does
// not answer, it says in one line how to run it (and so does the start
// script, before it builds); --help prints the usage line and ends with 0,
// an unknown argument gets the usage line and 2;
// one simulator per data folder, whose root and lock stay while the system
// runs; the VNC server listens on the loopback
// address unless told otherwise; the firmware's lines reach a redirected
// output at once; SIGINT, SIGTERM and SIGHUP switch the system off as the
// OFF key does and end the program with 0, a second signal ends it at once;
// File > Exit switches off and ends the program in one step; a fresh
// profile on the offscreen platform starts without waiting for a warning
// nobody can see.
#include "HostFixture.h"

#include "ComLineInfo.h"
#include "DataFolderLock.h"
#include "HostDialogs.h"
#include "HostDisplay.h"
#include "HostSignals.h"
#include "HostState.h"
#include "MainFrame.h"
#include "SimApp.h"
#include "VncListener.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_FlashBackup.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Qmn/QMN_MainFirmware.h"
#include "appframe/ABL_SystemRunning.h"

#include "TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>

#include <arpa/inet.h>
#include <linux/capability.h>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sstream>
#include <unistd.h>
#include <utility>
#include <sys/syscall.h>
#include <sys/wait.h>

namespace {

// A switch-off ends in the sanitizer's leak scan of the whole heap (about
// 6 MB of the VNC platform's screen buffers among it), which alone takes over
// ten seconds on a loaded machine; the program itself ends in about one.
constexpr int SWITCH_OFF_BOUND_MS = 60000;
constexpr uint32_t SERIAL_NUMBER = 4711;

// An X display number nobody serves on this machine.
constexpr const char* SILENT_DISPLAY = ":64999";

// A stand-in for the X server: ":0" answers, every other display does not.
bool onlyDisplayZeroAnswers(const char* display)
{
    return std::strcmp(display, ":0") == 0;
}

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
        {nullptr, ":1", nullptr, true},          // set, but no display answers there
        {nullptr, ":1", "wayland-0", false},
        {nullptr, nullptr, "wayland-0", false},
        {"xcb", nullptr, "wayland-0", true},
        {"xcb", ":1", nullptr, true},
        {"wayland", ":0", nullptr, true},
        {"wayland;xcb", ":0", nullptr, false},
        {"wayland-egl", nullptr, "wayland-0", false},
        {"offscreen", nullptr, nullptr, false},
        {"vnc", nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        const QString hint = CHostDisplay::missingDisplay(c.platform, c.display, c.waylandDisplay, &onlyDisplayZeroAnswers);
        EXPECT_EQ(!hint.isEmpty(), c.hint) << "QT_QPA_PLATFORM=" << (c.platform ? c.platform : "(unset)")
                                           << " DISPLAY=" << (c.display ? c.display : "(unset)")
                                           << " WAYLAND_DISPLAY=" << (c.waylandDisplay ? c.waylandDisplay : "(unset)");
        EXPECT_FALSE(hint.contains(QLatin1Char('\n')));
    }
}

TEST(DisplayCheck, ADisplayNobodyServesDoesNotAnswer)
{
    EXPECT_FALSE(CHostDisplay::xDisplayAnswers(SILENT_DISPLAY));
    EXPECT_FALSE(CHostDisplay::xDisplayAnswers("no-such-host.invalid:0"));
}

TEST(VncAddress, TheLoopbackAddressAndPort5900UnlessThePlatformNamesOthers)
{
    struct Case {
        const char* platform;
        const char* address;
        unsigned short port;
    };
    const Case cases[] = {
        {"vnc", "127.0.0.1", 5900},
        {"vnc:size=800x600", "127.0.0.1", 5900},
        {"vnc:port=5901", "127.0.0.1", 5901},
        {"vnc:addr=0.0.0.0:port=6000", "0.0.0.0", 6000},
        {"vnc:port=99999", "127.0.0.1", 5900}, // no port: the platform's own default
    };
    for (const Case& c : cases) {
        const CVncListener::WantedT wanted = CVncListener::wanted(QString::fromLatin1(c.platform));
        EXPECT_EQ(wanted.address.toStdString(), c.address) << c.platform;
        EXPECT_EQ(wanted.port, c.port) << c.platform;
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

// The process id in the data root's lock file, 0 while there is none.
long lockHolderIn(const std::string& root)
{
    std::ifstream file(root + "/" + CDataFolderLock::FILE_NAME);
    long pid = 0;
    file >> pid;
    return pid;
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

    // The program with `arguments`; a runtime folder of its own keeps the
    // window library from saying that it made one.
    std::unique_ptr<TestSupport::ChildProcess> start(const std::vector<std::string>& arguments,
                                                     std::vector<std::string> environmentChanges = {},
                                                     const std::filesystem::path& outputFile = {})
    {
        const std::string runtime = path("runtime");
        std::filesystem::create_directory(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        environmentChanges.push_back("XDG_RUNTIME_DIR=" + runtime);
        return std::make_unique<TestSupport::ChildProcess>(m_program, arguments,
                                                           TestSupport::environmentWith(environmentChanges),
                                                           outputFile.empty() ? output() : outputFile);
    }
    std::filesystem::path output() const { return path("output.txt"); }

    // A simulator started on the profile's root, "root", takes its lock; it
    // is switched off again.
    void expectASimulatorTakesTheRoot()
    {
        auto other = start({});
        EXPECT_TRUE(TestSupport::eventually([&] { return lockHolderIn(path("root")) == other->pid() || other->wait(0); },
                                            std::chrono::milliseconds(RUN_BOUND_MS)))
            << TestSupport::readText(output());
        other->signal(SIGTERM);
        EXPECT_TRUE(other->wait(SWITCH_OFF_BOUND_MS));
    }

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

    // Runs the simulator in this process with AUTOSTART; once the firmware
    // runs, `whenRunning` is done once (it is to end the run). Answers the
    // event loop's exit code and whether `whenRunning` was done; the window
    // must be hidden at the end.
    std::pair<int, bool> runAndThen(const std::function<void(CSimApp&)>& whenRunning)
    {
        writeQuietProfile();
        QSettings(QStringLiteral("Arvena Meridex"), QStringLiteral("GPSZento Simulator"))
            .setValue(QStringLiteral("Configuration/SerialNumber"), SERIAL_NUMBER);
        ArgumentsT arguments{"fieldsim", "AUTOSTART", "BEEPOFF"};
        bool done = false;
        CSimApp app(arguments.count, arguments.pointers.data());
        if (app.initInstance() != 0) {
            ADD_FAILURE() << "the simulator did not start";
            return {-1, false};
        }
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const QMN::FirmwareStatusT status = QMN::FirmwareStatusC::get();
            if (status.state == QMN::FirmwareStateT::FAILED) {
                ADD_FAILURE() << "firmware start failed: " << status.failure;
                QCoreApplication::exit(2);
            } else if (!done && status.state == QMN::FirmwareStateT::RUNNING && ABL::IsSystemRunning()) {
                done = true;
                whenRunning(app);
            }
        });
        poll.start(20);
        boundRun(app);
        const int exitCode = app.run();
        EXPECT_FALSE(app.mainFrame()->isVisible());
        return {exitCode, done};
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

// The start script checks the same before it installs or builds anything,
// and says the very same line.
TEST_F(ProgramRun, ADisplayThatDoesNotAnswerGetsTheSameLineFromTheProgramAndTheStartScript)
{
    const std::vector<std::string> environment = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY",
                                                  std::string("DISPLAY=") + SILENT_DISPLAY};
    std::string lines[2];
    const std::filesystem::path programs[2] = {m_program, TestSupport::sourcePath("scripts/start")};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(programs[i].string());
        TestSupport::ChildProcess child(programs[i], {}, TestSupport::environmentWith(environment), output());
        const std::optional<int> status = child.wait(RUN_BOUND_MS);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
        lines[i] = TestSupport::readText(output());
        EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), '\n'), 1) << lines[i];
        EXPECT_NE(lines[i].find("no display found"), std::string::npos) << lines[i];
    }
    EXPECT_EQ(lines[0], lines[1]);
}

TEST_F(ProgramRun, AnUnknownArgumentGetsTheUsageLineAndStatusTwo)
{
    writeQuietProfile();
    for (const char* argument : {"-help", "AUTOSTRAT", "--autostart"}) {
        SCOPED_TRACE(argument);
        auto child = start({"BEEPOFF", argument});
        const std::optional<int> status = child->wait(RUN_BOUND_MS);
        ASSERT_TRUE(status) << "the simulator started";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2) << *status;
        const std::string text = TestSupport::readText(output());
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_EQ(text.rfind(CComLineInfo::USAGE.toStdString(), 0), 0u) << text;
        EXPECT_NE(text.find(argument), std::string::npos) << text;
    }
}

// Help is asked for also without a display: the usage line alone on
// standard output, and 0; beside it nothing starts.
TEST_F(ProgramRun, HelpPrintsTheUsageOnStandardOutputAndEndsWithZero)
{
    for (const char* argument : {"--help", "-h"}) {
        SCOPED_TRACE(argument);
        const std::filesystem::path errors = path("errors.txt");
        TestSupport::ChildProcess child("/bin/sh",
                                        {"-c", "exec \"$0\" BEEPOFF \"$1\" 2>\"$2\"", m_program.string(), argument,
                                         errors.string()},
                                        TestSupport::environmentWith({"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}),
                                        output());
        const std::optional<int> status = child.wait(RUN_BOUND_MS);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
        EXPECT_EQ(TestSupport::readText(output()), CComLineInfo::USAGE.toStdString() + "\n");
        EXPECT_EQ(TestSupport::readText(errors), "");
    }
}

TEST_F(ProgramRun, ASecondSimulatorOnTheSameDataFolderNamesTheFirstAndEndsWithOne)
{
    writeQuietProfile();
    auto first = start({});
    ASSERT_TRUE(TestSupport::eventually([&] { return lockHolderIn(path("root")) == first->pid() || first->wait(0); },
                                        std::chrono::milliseconds(RUN_BOUND_MS)));
    ASSERT_EQ(lockHolderIn(path("root")), first->pid()) << TestSupport::readText(output());

    const std::filesystem::path secondOutput = path("second.txt");
    auto second = start({"AUTOSTART"}, {}, secondOutput);
    const std::optional<int> status = second->wait(RUN_BOUND_MS);
    ASSERT_TRUE(status) << "the second simulator runs";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
    const std::string text = TestSupport::readText(secondOutput);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("in use by the simulator of process " + std::to_string(first->pid())), std::string::npos)
        << text;
    EXPECT_EQ(lockHolderIn(path("root")), first->pid());

    // Started from a desktop launcher, where nobody reads standard error,
    // the same line stands in a box.
    {
        ArgumentsT arguments{"fieldsim"};
        CSimApp app(arguments.count, arguments.pointers.data());
        const ShownMessagesC messages;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(app.initInstance(), 1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), text);
        ASSERT_EQ(messages.texts.size(), 1) << messages.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(QStringLiteral("fieldsim: ") + messages.texts[0] + QLatin1Char('\n'), QString::fromStdString(text));
        EXPECT_FALSE(messages.titles[0].isEmpty());
    }

    // The lock goes with its holder, also when it is killed.
    first->signal(SIGKILL);
    ASSERT_TRUE(first->wait(RUN_BOUND_MS));
    expectASimulatorTakesTheRoot();
}

// While it lives, the calling thread is refused what the permission bits
// refuse, also as the superuser: CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH
// leave its effective capabilities (they stay permitted and come back).
class PermissionBitsOnly {
public:
    PermissionBitsOnly()
    {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0) {
            return;
        }
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_reduced = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~PermissionBitsOnly()
    {
        if (m_reduced) {
            (void)::syscall(SYS_capset, &m_header, m_saved);
        }
    }
    PermissionBitsOnly(const PermissionBitsOnly&) = delete;
    PermissionBitsOnly& operator=(const PermissionBitsOnly&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_reduced = false;
};

// A data folder the program cannot write to is said once, in a box and on
// standard error, with the folder and the reason, and the program ends with
// 1: no box offers the folder that failed as the one to use instead.
TEST_F(ProgramRun, ADataFolderThatCannotBeWrittenIsSaidOnceAndTheProgramEndsWithOne)
{
    namespace fs = std::filesystem;
    const std::string documents = path("Documents");
    const std::string root = documents + "/SystemZento/GPSZento";
    const std::string stored = path("stored");
    struct CaseT {
        const char* what;
        std::string readOnly;    // made with no write permission
        std::string storedRoot;  // the profile's data root, empty for none
        std::string said;
    };
    const CaseT cases[] = {
        {"the default data folder is read-only", root, "",
         "the data folder " + root + "/ is not writable: Permission denied"},
        {"the folder it is to be made in is read-only", documents, "",
         "the data folder " + root + "/ cannot be created: " + documents + " is not writable: Permission denied"},
        {"the stored data folder and the default's parent are read-only", documents, stored,
         "the data folder " + stored + "/ cannot be used, and its default " + root + "/ cannot be created: " +
             documents + " is not writable: Permission denied"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(documents);
        fs::create_directories(c.readOnly);
        fs::create_directories(stored);
        fs::permissions(stored, fs::perms::owner_read | fs::perms::owner_exec);
        fs::permissions(c.readOnly, fs::perms::owner_read | fs::perms::owner_exec);
        {
            QSettings settings(QStringLiteral("Arvena Meridex"), QStringLiteral("GPSZento Simulator"));
            settings.clear();
            settings.setValue(QStringLiteral("Configuration/bSimShowWarning"), 0);
            if (!c.storedRoot.empty()) {
                settings.setValue(QStringLiteral("Configuration/DeviceRootPathRelease"),
                                  QString::fromStdString(c.storedRoot));
            }
        }
        ArgumentsT arguments{"fieldsim"};
        int status = -1;
        std::string errors;
        QStringList titles, texts;
        {
            CSimApp app(arguments.count, arguments.pointers.data());
            const ShownMessagesC messages;
            ::testing::internal::CaptureStderr();
            {
                const PermissionBitsOnly bitsOnly;
                status = app.initInstance();
            }
            errors = ::testing::internal::GetCapturedStderr();
            titles = messages.titles;
            texts = messages.texts;
        }
        EXPECT_EQ(status, 1);
        EXPECT_EQ(errors, "fieldsim: " + c.said + "\n");
        EXPECT_EQ(texts, QStringList{QString::fromStdString(c.said)});
        EXPECT_FALSE(titles.value(0).isEmpty());
        fs::permissions(c.readOnly, fs::perms::owner_all);
        fs::permissions(stored, fs::perms::owner_all);
    }
}

// The root edit of the data paths dialog, which shows `root`.
QLineEdit* rootEditOf(CDlgPaths& dialog, const QString& root)
{
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
        if (edit->text() == root) {
            return edit;
        }
    }
    return nullptr;
}

// While the system runs its firmware keeps files open in the data root: the
// root stays, and its lock with it, so that a second simulator on it is
// refused. Switched off, the root moves and the lock goes with it.
TEST_F(ProgramRun, TheDataRootAndItsLockStayWhileTheSystemRunsAndMoveTogetherWhenItIsOff)
{
    const std::string holder = "in use by the simulator of process " + std::to_string(::getpid());
    const std::filesystem::path secondOutput = path("second.txt");
    const auto secondIsRefused = [&] {
        auto second = start({"AUTOSTART"}, {}, secondOutput);
        const std::optional<int> status = second->wait(RUN_BOUND_MS);
        if (!status) {
            ADD_FAILURE() << "the second simulator runs";
            second->signal(SIGKILL);
            second->wait(RUN_BOUND_MS);
            return;
        }
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
        const std::string text = TestSupport::readText(secondOutput);
        EXPECT_NE(text.find(holder), std::string::npos) << text;
    };

    ::testing::internal::CaptureStderr();
    const auto [exitCode, tried] = runAndThen([&](CSimApp& app) {
        CDlgPaths dialog(app.mainFrame());
        QLineEdit* root = rootEditOf(dialog, qpath("root/"));
        if (root == nullptr) {
            ADD_FAILURE() << "no root edit";
        } else {
            root->setText(qpath("other/"));
            dialog.accept();
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(root->text(), qpath("root/"));
        }
        EXPECT_EQ(CSimHostState::instance().dataRoot, qpath("root/"));
        EXPECT_EQ(lockHolderIn(path("root")), ::getpid());
        secondIsRefused();
        app.mainFrame()->switchOffAndClose();
    });
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(tried);
    EXPECT_EQ(exitCode, 0);
    EXPECT_NE(log.find("cannot change while the system runs"), std::string::npos) << log;

    ArgumentsT arguments{"fieldsim"};
    QApplication application(arguments.count, arguments.pointers.data());
    {
        CDlgPaths dialog(nullptr);
        QLineEdit* root = rootEditOf(dialog, qpath("root/"));
        ASSERT_NE(root, nullptr);
        root->setText(qpath("other/"));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(lockHolderIn(path("other")), ::getpid());
    QSettings(QStringLiteral("Arvena Meridex"), QStringLiteral("GPSZento Simulator"))
        .setValue(QStringLiteral("Configuration/DeviceRootPathRelease"), qpath("other/"));
    secondIsRefused();

    // The old root is free for another simulator.
    QSettings(QStringLiteral("Arvena Meridex"), QStringLiteral("GPSZento Simulator"))
        .setValue(QStringLiteral("Configuration/DeviceRootPathRelease"), qpath("root/"));
    expectASimulatorTakesTheRoot();
}

// The addresses ("hex:port" as the kernel lists them) of the TCP sockets
// that listen on `port`, IPv4 and IPv6.
std::vector<std::string> listenersOnPort(unsigned short port)
{
    std::vector<std::string> found;
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream file(table);
        std::string line;
        std::getline(file, line); // the heading
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            if (state == "0A" && local.size() > 5 && local.compare(local.size() - 5, 5, wanted) == 0) {
                found.push_back(local.substr(0, local.size() - 5));
            }
        }
    }
    return found;
}

// The first bytes a VNC server sends a client on 127.0.0.1:`port` (its
// protocol version); empty when nothing came within the bound.
std::string vncGreetingAt(unsigned short port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return {};
    }
    const timeval bound{RUN_BOUND_MS / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string greeting;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        char bytes[12];
        const ssize_t got = ::recv(fd, bytes, sizeof bytes, MSG_WAITALL);
        greeting.assign(bytes, got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    ::close(fd);
    return greeting;
}

TEST_F(ProgramRun, TheVncServerListensOnTheLoopbackAddressUnlessAnotherIsNamed)
{
    writeQuietProfile();
    struct Case {
        const char* parameters;
        const char* listener; // as the kernel lists it
    };
    const Case cases[] = {
        {"", "0100007F"},
        {":addr=0.0.0.0", "00000000000000000000000000000000"}, // the platform's own socket, on every interface
    };
    // The window library's VNC platform leaves its screen buffers behind at
    // the end, in its own code.
    {
        std::ofstream(path("vnc.supp")) << "leak:libqvnc.so\n";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        const unsigned short port = TestSupport::freeLoopbackPort();
        auto child = start({}, {"QT_QPA_PLATFORM=vnc:port=" + std::to_string(port) + c.parameters,
                                "LSAN_OPTIONS=suppressions=" + path("vnc.supp")});
        // The data folder is locked after the listener's move.
        ASSERT_TRUE(TestSupport::eventually([&] { return lockHolderIn(path("root")) == child->pid() || child->wait(0); },
                                            std::chrono::milliseconds(RUN_BOUND_MS)));
        EXPECT_EQ(listenersOnPort(port), std::vector<std::string>{c.listener}) << TestSupport::readText(output());
        EXPECT_EQ(vncGreetingAt(port).substr(0, 4), "RFB ") << "the moved socket still serves";
        child->signal(SIGTERM);
        const std::optional<int> status = child->wait(SWITCH_OFF_BOUND_MS);
        ASSERT_TRUE(status) << "still running after the signal\n" << TestSupport::readText(output());
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << TestSupport::readText(output());
        std::filesystem::remove(path("root/") + CDataFolderLock::FILE_NAME);
    }
}

// Standard output into a file: each of the firmware's lines is there as
// soon as it is written, so a killed run keeps them.
TEST_F(ProgramRun, TheFirmwaresLinesReachARedirectedOutputWhileItRuns)
{
    writeQuietProfile();
    auto child = start({"AUTOSTART"});
    const std::string line = "Corvo configurator finished"; // a few hundred bytes into a start
    EXPECT_TRUE(TestSupport::eventually(
        [&] { return TestSupport::readText(output()).find(line) != std::string::npos || child->wait(0); },
        std::chrono::milliseconds(RUN_BOUND_MS)));
    child->signal(SIGKILL);
    ASSERT_TRUE(child->wait(RUN_BOUND_MS));
    EXPECT_NE(TestSupport::readText(output()).find(line), std::string::npos) << TestSupport::readText(output());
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
    const auto [exitCode, signalled] = runAndThen([](CSimApp&) { ::kill(::getpid(), SIGTERM); });
    EXPECT_TRUE(signalled);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(QMN::FirmwareStatusC::get().state, QMN::FirmwareStateT::SWITCHED_OFF);
    expectCleanEnd();
}

// File > Exit while the system runs switches it off and closes the window,
// in one step.
TEST_F(ProgramRun, FileExitWhileTheFirmwareRunsSwitchesOffAndEndsTheProgram)
{
    const auto [exitCode, chosen] = runAndThen([](CSimApp& app) {
        QAction* exit = nullptr;
        for (QAction* menu : app.mainFrame()->menuBar()->actions()) {
            if (menu->text() == QStringLiteral("&File")) {
                for (QAction* item : menu->menu()->actions()) {
                    exit = item->text() == QStringLiteral("E&xit") ? item : exit;
                }
            }
        }
        if (exit == nullptr) {
            ADD_FAILURE() << "no File > Exit";
            app.mainFrame()->switchOffAndClose();
            return;
        }
        exit->trigger();
    });
    EXPECT_TRUE(chosen);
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
        ASSERT_EQ(app.initInstance(), 0);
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
        boundRun(app);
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
