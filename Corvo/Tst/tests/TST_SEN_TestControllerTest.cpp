// The production cycle test across simulated power cycles: the controller is
// stopped and started again as a switch-off and power-up would, and the
// firmware clock is stepped to the ends of the cycles.
#include "Bss/Bss_Hal/BSS_HAL_CommonTest.h"
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/tests/TaskBarrier.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdv/Cdv_Mec/tests/EngineLink.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "Qss/Qss_Hal/QSS_HAL_CorvoTest.h"
#include "Qss/Qss_Hal/QSS_HAL_HardwareController.h"
#include "Tst/TST_SEN_TestController.h"
#include "Wup/WUP_Controller.h"

#include "TestSupport.h"
#include "os/Thread.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using BSS::TIM::GpsC;
using TST::SEN::CycleTestStateC;
using TST::SEN::TestControllerC;
using CDV::MEC::TEST::EngineVersionT;
using CDV::MEC::TEST::statusFrame;

namespace {

void stepClock(long seconds)
{
    GpsC::fromTotalMs(GpsC::getCurrentTime().getTotalMs() + seconds * 1000LL).makeToCurrentTime();
}

// A receiver whose sensor reads a fixed temperature.
class WarmHardwareC : public QSS::HAL::HardwareControllerC {
public:
    long getTemperature(short& celsius) override
    {
        celsius = 20;
        return CPI::RC_OK;
    }
};

// The cycle test of a receiver whose engine, on a pseudo-terminal, reports
// `version`. The engine's line is the receiver's serial port 3, which the
// receiver's interface controller hands to the engine as the running
// firmware does.
class CycleTestTest : public testing::Test {
protected:
    static constexpr unsigned char ENGINE_PORT = 3;

    explicit CycleTestTest(EngineVersionT version = {})
        : m_link(std::move(version), CDV::MEC::TEST::EngineLinkC::PortT::FIRMWARE)
    {
        m_corvo.connect(m_common);
        m_commonTests.connect(m_common);
        m_tests.connect(&m_common);
        m_tests.connect(&m_corvo);
        m_controller.connect(&m_common);
        m_controller.connect(&m_commonTests);
        m_controller.connect(&m_corvo);
        m_controller.connect(&m_tests);
        m_controller.connect(&m_engine);
        m_engineNotices.attach(m_engine.getErrorStatusSubject());
        m_engine.init(BSS::TSK::StartModeT{});
        m_engine.start(BSS::TSK::StartModeT{});
        m_interfaceTask.start(BSS::TSK::StartModeT{});
        m_interfaces.start(BSS::TSK::StartModeT{});
    }
    void SetUp() override
    {
        ASSERT_EQ(m_interfaces.setMeasEngPort(ENGINE_PORT), CPI::RC_OK);
        ASSERT_EQ(m_engine.getReadPort(), m_interfaces.getPortAccess(ENGINE_PORT));
        ASSERT_TRUE(m_link.connect(m_engine)) << "the engine's initialisation never ended";
    }
    ~CycleTestTest() override
    {
        powerOff();
        m_link.disconnect();
        m_engineNotices.detach();
        m_engine.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_engine.waitForStop(TestSupport::HANG_BOUND_MS));
        m_engine.cleanup(BSS::TSK::StopModeT{});
        m_interfaces.stop(BSS::TSK::StopModeT{});
        m_interfaces.cleanup(BSS::TSK::StopModeT{});
        m_interfaceTask.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_interfaceTask.waitForStop(TestSupport::HANG_BOUND_MS));
        m_corvo.getNvRamController()->setCycleTestRunningFlag(false);
        GpsC::c_llSysTimeOffset = 0;
        BSS::HAL::ExtRS232PortC::setDevicePath(ENGINE_PORT, "");
    }
    void powerOn()
    {
        m_controller.init(BSS::TSK::StartModeT{});
        m_controller.start(BSS::TSK::StartModeT{});
    }
    void powerOff()
    {
        m_controller.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_controller.waitForStop(TestSupport::HANG_BOUND_MS));
        m_controller.cleanup(BSS::TSK::StopModeT{});
    }
    uint32_t executedCycles()
    {
        CycleTestStateC state;
        return state.read() == CPI::RC_OK ? state.cyclesExecuted : 0;
    }
    // The state counts a cycle before the cycle's closing lines are written:
    // the first cycle has ended once both are there.
    bool firstCycleEnded() { return executedCycles() == 1 && !lineWith("Cycle stopped (").empty(); }
    std::string readReport()
    {
        if (!std::filesystem::exists(m_controller.getLogFilePath())) {
            return {};
        }
        const auto bytes = TestSupport::readBytes(m_controller.getLogFilePath());
        return std::string(bytes.begin(), bytes.end());
    }
    // The first (last) line of the report that holds `text`.
    std::string lineWith(const std::string& text, bool last = false)
    {
        std::istringstream lines(readReport());
        std::string found;
        for (std::string line; std::getline(lines, line);) {
            if (line.find(text) != std::string::npos) {
                found = line;
                if (!last) {
                    break;
                }
            }
        }
        return found;
    }
    std::string lastLineWith(const std::string& text) { return lineWith(text, true); }
    // The column of a line's result mark.
    static size_t passedMark() { return TST::SEN::CycleTestLogC::MARK_COLUMN + 3; }
    static size_t failedMark() { return TST::SEN::CycleTestLogC::MARK_COLUMN + 12; }

    // Begins a test of two short cycles and powers up for the first; true
    // once that cycle runs and watches the engine.
    bool startFirstCycle()
    {
        const auto engineWatchers = m_engine.getErrorStatusSubject()->getNumObservers();
        if (m_controller.setNumberOfCycles(2) != CPI::RC_OK || m_controller.setFirstOnTime(2) != CPI::RC_OK ||
            m_controller.setOnTime(2) != CPI::RC_OK || m_controller.setOffTime(1) != CPI::RC_OK) {
            return false;
        }
        powerOn();
        if (m_controller.startTest() != CPI::RC_OK || !TestSupport::eventually([&] {
            return lineWith("Test activated").size() > 0;
        })) {
            return false;
        }
        powerOff();
        powerOn();
        return TestSupport::eventually([&] { return lineWith("Cycle started (").size() > 0; }) &&
               TestSupport::eventually([&] {
                   return m_engine.getErrorStatusSubject()->getNumObservers() > engineWatchers;
               });
    }
    // The engine reports its status words; true once the cycle test has
    // worked the notice off. Its observer only posts the notice to the
    // controller's task (subjects tell the latest observer first, and this
    // fixture's observer was there before any cycle's), and a timer that
    // fires meanwhile - a stepped clock - runs on that task ahead of what was
    // posted: the clock may move only once the notice was handled.
    bool engineReports(uint32_t error, uint32_t status)
    {
        const int before = m_engineNotices.count;
        m_link.engine().send(statusFrame(1, error, status, 0, 0));
        BSS::TSK::CommandTaskC* task = controllerTask();
        return TestSupport::eventually([&] { return m_engineNotices.count > before; }) && task != nullptr &&
               m_controllerBarrier.pass(task);
    }
    BSS::TSK::CommandTaskC* controllerTask() { return BSS::TSK::TEST::commandTaskOf(m_controller); }
    class CountingObserverC : public BSS::TSK::ObserverC {
    public:
        void update(unsigned short, unsigned long) override { ++count; }
        std::atomic<int> count{0};
    };

    bool m_managerReady = (BSS::TSK::TEST::ensureTaskManager(), true);
    BSS::HAL::TEST::TestRootT m_root;
    BSS::HAL::HardwareControllerC m_common;
    WarmHardwareC m_corvo;
    BSS::HAL::CommonTestC m_commonTests;
    QSS::HAL::CorvoTestC m_tests;
    CDV::MEC::TEST::EngineLinkC m_link;
    // The engine's line before the interface controller opens its ports.
    bool m_portNamed = (BSS::HAL::ExtRS232PortC::setDevicePath(ENGINE_PORT, m_link.deviceName()), true);
    CDV::MEC::MeasEngControllerC m_engine{nullptr, true};
    BSS::TSK::CommandTaskC m_interfaceTask{16, 16};
    QCF::ITF::CorvoInterfControllerC m_interfaces{&m_interfaceTask};
    CountingObserverC m_engineNotices;
    BSS::TSK::TEST::BarrierC m_controllerBarrier;
    TestControllerC m_controller;
};

} // namespace

TEST_F(CycleTestTest, SettingsAreBoundedAndGiveTheTotalTestTime)
{
    TestControllerC::SettingsT settings{};
    ASSERT_EQ(m_controller.getSettings(settings), CPI::RC_OK);
    EXPECT_EQ(settings.totalTestTime, 464); // 30 + 31 x (4 + 10)
    EXPECT_EQ(settings.cycles, 32);
    EXPECT_EQ(m_controller.setNumberOfCycles(1), CPI::RC_OK);
    EXPECT_EQ(m_controller.setFirstOnTime(1), CPI::RC_OK);
    EXPECT_EQ(m_controller.setOnTime(0), CPI::RC_OK);
    EXPECT_EQ(m_controller.setOffTime(5), CPI::RC_OK);
    ASSERT_EQ(m_controller.getSettings(settings), CPI::RC_OK);
    EXPECT_EQ(settings.cycles, 2);
    EXPECT_EQ(settings.firstOnTime, 2); // at least the test delay and a minute
    EXPECT_EQ(settings.onTime, 2);
    EXPECT_EQ(settings.totalTestTime, 2 + 1 * (2 + 5));
    EXPECT_EQ(m_controller.getResult(), CPI::RC_NA); // no state file yet

    // While a test runs nothing is changed.
    m_corvo.getNvRamController()->setCycleTestRunningFlag(true);
    EXPECT_EQ(m_controller.setNumberOfCycles(5), CPI::RC_NOTOK);
    EXPECT_EQ(m_controller.getSettings(settings), CPI::RC_NOTOK);
    EXPECT_EQ(m_controller.startTest(), CPI::RC_NOTOK);
    EXPECT_EQ(m_controller.getResult(), CPI::RC_NOTOK);
    EXPECT_EQ(m_controller.deleteStateFile(), CPI::RC_NOTOK);
}

// The report is deleted only while no test runs; the path it is looked for
// at makes no directory on a log device that has none.
TEST_F(CycleTestTest, TheReportIsDeletedOnlyWhileNoTestRuns)
{
    ASSERT_EQ(m_controller.setLogDevice(2), CPI::RC_OK); // the CF card
    const std::filesystem::path report = m_controller.getLogFilePath();
    ASSERT_FALSE(std::filesystem::exists(report.parent_path()));
    EXPECT_EQ(m_controller.deleteLogFile(), CPI::RC_NA);
    EXPECT_FALSE(std::filesystem::exists(report.parent_path()));
    std::filesystem::create_directories(report.parent_path());
    TestSupport::writeBytes(report, std::vector<uint8_t>{'r'});
    m_corvo.getNvRamController()->setCycleTestRunningFlag(true);
    EXPECT_EQ(m_controller.deleteLogFile(), CPI::RC_NOTOK);
    EXPECT_TRUE(std::filesystem::exists(report));
    m_corvo.getNvRamController()->setCycleTestRunningFlag(false);
    EXPECT_EQ(m_controller.deleteLogFile(), CPI::RC_OK);
    EXPECT_FALSE(std::filesystem::exists(report));
}

// The report or the state deleted while a test begins on the controller's
// task: the check that no test runs and the delete hold the run lock
// together, so the test keeps the file it writes. The begin is held where it
// clears the wake-up sessions, before it marks the test as running, until
// the delete has come to a lock.
TEST_F(CycleTestTest, AFileDeletedWhileATestBeginsStaysWithTheTest)
{
    WUP::ControllerC wakeUp;
    m_controller.connect(&wakeUp);
    powerOn();
    const struct {
        const char* file;
        long (TestControllerC::*remove)();
        std::filesystem::path path;
    } cases[] = {
        {"report", &TestControllerC::deleteLogFile, m_controller.getLogFilePath()},
        {"state", &TestControllerC::deleteStateFile, CycleTestStateC::getFilePath()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TestSupport::LockWaits lockWaits;
        std::atomic<long> deleted{CPI::RC_OK};
        {
            std::unique_lock begin(wakeUp.getDataManager()->getLock());
            ASSERT_EQ(m_controller.startTest(), CPI::RC_OK);
            std::atomic<uint32_t> deleter{0};
            std::atomic<bool> givenUp{false};
            std::thread deleting([&] {
                deleter = OS::ThisThread::id();
                // Again until a delete meets a held lock (the begin's run
                // lock once the task has taken the begin); those before
                // find no file, or the last test's.
                do {
                    deleted = (m_controller.*c.remove)();
                } while (!lockWaits.seen(deleter) && !givenUp);
            });
            const bool met = TestSupport::eventually([&] { return deleter != 0 && lockWaits.seen(deleter); });
            givenUp = true;
            begin.unlock();
            deleting.join();
            ASSERT_TRUE(met) << "no delete met the lock the begin holds";
        }
        ASSERT_TRUE(TestSupport::eventually([&] { return m_controller.isTestRunning(); }));
        EXPECT_TRUE(std::filesystem::exists(c.path)) << "the begin's file was deleted";
        EXPECT_NE(deleted, CPI::RC_OK);
        ASSERT_EQ(m_controller.stopTest(), CPI::RC_OK);
        ASSERT_TRUE(TestSupport::eventually([&] { return !m_controller.isTestRunning(); }));
    }
}

TEST_F(CycleTestTest, ATestRunsItsCyclesAcrossPowerCyclesAndWritesItsReport)
{
    ASSERT_EQ(m_controller.setNumberOfCycles(2), CPI::RC_OK);
    ASSERT_EQ(m_controller.setFirstOnTime(2), CPI::RC_OK);
    ASSERT_EQ(m_controller.setOnTime(2), CPI::RC_OK);
    ASSERT_EQ(m_controller.setOffTime(1), CPI::RC_OK);
    powerOn();
    ASSERT_EQ(m_controller.startTest(), CPI::RC_OK);
    ASSERT_TRUE(TestSupport::eventually([&] { return lineWith("Test activated").size() > 0; }));
    EXPECT_TRUE(m_controller.isTestRunning());
    EXPECT_EQ(lineWith("CYCLE TEST SYSTEM"),
              "|                         CYCLE TEST SYSTEM GPS Zento                          |\r");
    EXPECT_NE(lineWith("Serial No: 123456").find("Date: "), std::string::npos);
    EXPECT_EQ(lineWith("ME2      :"), "    ME2      : ME2-SIM / HW P3, V2 / FW V2.110 B13 (14.12.26)\r");

    // First cycle: powered up by the test, its tests after the delay, its end
    // after the first on-time.
    const auto engineWatchers = m_engine.getErrorStatusSubject()->getNumObservers();
    powerOff();
    powerOn();
    ASSERT_TRUE(TestSupport::eventually([&] { return lineWith("Cycle started (").size() > 0; }));
    ASSERT_TRUE(TestSupport::eventually([&] {
        return m_engine.getErrorStatusSubject()->getNumObservers() > engineWatchers;
    }));
    ASSERT_TRUE(engineReports(0x8, 0));
    stepClock(61);
    stepClock(60);
    ASSERT_TRUE(TestSupport::eventually([&] { return firstCycleEnded(); })) << readReport();
    EXPECT_TRUE(m_controller.isTestRunning());
    // The engine's checks pass, their marks under "passed"; tracking fails.
    for (const char* check : {"ME firmware version check", "ME status check"}) {
        EXPECT_EQ(lineWith(check).find('X'), passedMark()) << check << "\n" << readReport();
    }
    EXPECT_EQ(lineWith("almanac"), "") << "a good almanac writes nothing";
    EXPECT_EQ(lineWith("No satellites tracked").find('X'), failedMark());
    EXPECT_NE(lineWith("No port tests done"), "");
    EXPECT_NE(lineWith("System memory"), "");

    // Second cycle, powered up late: reported, then the end of the test.
    powerOff();
    stepClock(10 * 60);
    powerOn();
    ASSERT_TRUE(TestSupport::eventually([&] { return lineWith("Cycle No. 002").size() > 0; }));
    // Written after the cycle's heading, while the cycle starts.
    EXPECT_TRUE(TestSupport::eventually([&] { return lineWith("Time diff. to last cycle of").size() > 0; }));
    stepClock(2 * 60 + 1);
    ASSERT_TRUE(TestSupport::eventually([&] { return !m_controller.isTestRunning(); }));

    EXPECT_NE(lineWith("Test end reached"), "");
    EXPECT_EQ(lineWith("Total cycles:"), "  Total cycles:      2\r");
    EXPECT_EQ(lineWith("Cycles passed:"), "  Cycles passed:     0     0.0 %\r");
    // Both cycles were counted at 20 degrees: the column of +16 to +20.
    EXPECT_EQ(lineWith("+00 +05 +10").substr(0, 14), "  Temp.   [\xB0" "C]");
    EXPECT_EQ(lastLineWith("Cycles  [#]").substr(0, 16 + 4 * 4), "  Cycles  [#]     0   0   0    2");
    EXPECT_EQ(lineWith("Tested ranges:"), "  Tested ranges:  Statistic not available!\r");
    EXPECT_NE(lineWith("Test stopped ("), "");
    EXPECT_NE(lineWith("| FAILED |"), "");
    EXPECT_EQ(executedCycles(), 2u);
    EXPECT_EQ(m_controller.getResult(), CPI::RC_NOTOK);
    EXPECT_EQ(m_controller.deleteStateFile(), CPI::RC_OK);
    EXPECT_EQ(m_controller.getResult(), CPI::RC_NA);
    EXPECT_EQ(m_controller.deleteStateFile(), CPI::RC_NA);
}

TEST_F(CycleTestTest, AStopCommandEndsTheTestAndCountsTheRunningCycle)
{
    powerOn();
    ASSERT_EQ(m_controller.startTest(), CPI::RC_OK);
    ASSERT_TRUE(TestSupport::eventually([&] { return m_controller.isTestRunning(); }));
    powerOff();
    powerOn();
    ASSERT_TRUE(TestSupport::eventually([&] { return lineWith("Cycle started (").size() > 0; }));
    EXPECT_EQ(m_controller.stopTest(), CPI::RC_OK);
    ASSERT_TRUE(TestSupport::eventually([&] { return !m_controller.isTestRunning(); }));
    EXPECT_NE(lineWith("Cycle stopped too early"), "");
    EXPECT_NE(lineWith("Test stopped by stop command"), "");
    EXPECT_EQ(lineWith("Total cycles:"), "  Total cycles:      1\r");
    EXPECT_EQ(m_controller.stopTest(), CPI::RC_OK); // nothing runs any more
}

TEST_F(CycleTestTest, ObservationsOutOfStepEndTheCycleEarly)
{
    ASSERT_EQ(m_controller.setNumberOfCycles(3), CPI::RC_OK);
    powerOn();
    ASSERT_EQ(m_controller.startTest(), CPI::RC_OK);
    ASSERT_TRUE(TestSupport::eventually([&] { return m_controller.isTestRunning(); }));
    powerOff();
    BSS::TSK::SubjectC* const observations = POS::ROV::getObservationSubject();
    const auto observersBefore = observations->getNumObservers();
    powerOn();
    ASSERT_TRUE(TestSupport::eventually([&] { return lineWith("Cycle started (").size() > 0; }));
    // The cycle watches the observations once it has started.
    ASSERT_TRUE(TestSupport::eventually([&] { return observations->getNumObservers() > observersBefore; }));

    // Synchronised observations 50 ms apart, then one 100 ms later.
    const int64_t start = GpsC::getCurrentTime().getTotalMs();
    for (int64_t offset : {0, 50, 100, 200, 300}) {
        POS_OBSERVATION observation{};
        observation.time = GpsC::fromTotalMs(start + offset);
        observation.status = 0x02;
        ASSERT_EQ(POS_ROV_NewObservation(observation), CPI::RC_OK);
    }
    ASSERT_TRUE(TestSupport::eventually([&] { return firstCycleEnded(); }));
    const std::string error = lineWith("Observation time difference error");
    EXPECT_NE(error.find("(100/0)"), std::string::npos) << error;
    EXPECT_EQ(error.find('X'), failedMark()) << error;
    EXPECT_NE(lineWith("         at "), "");
    // Reported once; the cycle ended on the error without its end checks,
    // and the test goes on with the next power-up.
    EXPECT_EQ(lastLineWith("Observation time difference error"), error);
    EXPECT_EQ(lineWith("ME version info not available"), "");
    EXPECT_NE(lineWith("Status: 1 / S: 0x03000001 / E: 0x00000010"), "");
    EXPECT_TRUE(m_controller.isTestRunning());
}

// The state file is replaced whole: a switch-off while it is written keeps
// the state written before.
TEST_F(CycleTestTest, AStateWriterKilledMidWriteLeavesTheLastStateWhole)
{
    CycleTestStateC state;
    state.cyclesExecuted = 7;
    state.cycles[6] = {1, 1, 21};
    ASSERT_EQ(state.write(), CPI::RC_OK);
    const int status = TestSupport::runKilledAtFileSize(1000, [&] {
        CycleTestStateC next = state;
        next.cyclesExecuted = 8;
        next.write();
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "killed while writing";
    CycleTestStateC read;
    ASSERT_EQ(read.read(), CPI::RC_OK);
    EXPECT_EQ(read.cyclesExecuted, 7u);
    EXPECT_EQ(read.cycles[6].temperature, 21);
}

// A state file that cannot be written is reported in the report, marked
// failed, and the test cannot pass.
TEST_F(CycleTestTest, AStateFileThatCannotBeWrittenIsReported)
{
    std::filesystem::create_directories(CycleTestStateC::getFilePath());
    powerOn();
    ASSERT_EQ(m_controller.startTest(), CPI::RC_OK);
    // Written after the activation line.
    ASSERT_TRUE(TestSupport::eventually([&] { return lineWith("Cycle test state file not written").size() > 0; }))
        << readReport();
    const std::string line = lineWith("Cycle test state file not written");
    EXPECT_EQ(line.find('X'), failedMark()) << readReport();
    ASSERT_TRUE(TestSupport::eventually([&] { return m_controller.isTestRunning(); }));
    EXPECT_EQ(m_controller.stopTest(), CPI::RC_OK);
    ASSERT_TRUE(TestSupport::eventually([&] { return !m_controller.isTestRunning(); }));
    EXPECT_NE(lineWith("| FAILED |"), "");
    EXPECT_NE(m_controller.getResult(), CPI::RC_OK);
}

// An engine error ends the cycle at once, reported once with its words.
TEST_F(CycleTestTest, AnEngineErrorEndsTheCycleEarly)
{
    ASSERT_TRUE(startFirstCycle());
    ASSERT_TRUE(engineReports(0x5, 0x100));
    ASSERT_TRUE(TestSupport::eventually([&] { return firstCycleEnded(); })) << readReport();
    EXPECT_EQ(lineWith("ME error").find('X'), failedMark()) << readReport();
    EXPECT_EQ(lineWith("ME Receiver Error"), "         ME Receiver Error 0x00000005, Status 0x00000100\r");
    EXPECT_NE(lineWith("Status: 1 / S: 0x04000001 / E: 0x00000002"), "") << readReport();
    EXPECT_EQ(lineWith("ME status check"), "") << "the cycle ended without its end checks";
}

// An engine of too old a firmware with an invalid almanac: both checks fail
// at the cycle's end; its status (without an error bit) is no engine error.
class OldEngineCycleTestTest : public CycleTestTest {
protected:
    OldEngineCycleTestTest() : CycleTestTest(oldEngine()) {}
    static EngineVersionT oldEngine()
    {
        EngineVersionT version;
        version.firmwareBuild = 5;
        version.firmwareType = 1;
        return version;
    }
};

TEST_F(OldEngineCycleTestTest, AnOldFirmwareAndABadAlmanacFailTheirChecks)
{
    ASSERT_TRUE(startFirstCycle());
    EXPECT_EQ(lineWith("ME2      :"), "    ME2      : ME2-SIM / HW P3, V2 / FW V2.110 (14.12.26)\r") << "no release kind";
    ASSERT_TRUE(engineReports(0x7, 0x40000));
    stepClock(61);
    stepClock(60);
    ASSERT_TRUE(TestSupport::eventually([&] { return firstCycleEnded(); })) << readReport();
    EXPECT_EQ(lineWith("Invalid ME firmware version (V2.110 Bld 5)").find('X'), failedMark()) << readReport();
    EXPECT_EQ(lineWith("Invalid almanac").find('X'), failedMark());
    EXPECT_EQ(lineWith("ME Receiver Error"), "         ME Receiver Error 0x00000007, Status 0x00040000\r");
    EXPECT_EQ(lineWith("ME status check").find('X'), passedMark());
}
