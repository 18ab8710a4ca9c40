// Logging runs of the control: log modes, state records, file splits, ring
// slots, a restart that continues the series, the slot operations and the
// job database's callback table.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdt/CDT_DatController.h"
#include "Cdv/Cdv_Mec/tests/MeasEngDouble.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbFile.h"
#include "Dat/Dat_Mdb/tests/LoggingFixture.h"
#include "KillSweep.h"
#include "Owi/Qdv/QDV_DeviceDataController.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qsc/Qsc_Svy/QSC_SVY_RefOccupation.h"
#include "Qss/Qss_Hal/QSS_HAL_HardwareController.h"
#include "SDI_NexoMdbInterface.h"
#include "TestSupport.h"

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

namespace {

using namespace DAT::MDB;
using DatTest::FileT;
using DatTest::kinds;
using DatTest::readMdb;
using Point = SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA;

size_t countOf(const FileT& file, uint8_t id)
{
    return static_cast<size_t>(std::count_if(file.records.begin(), file.records.end(),
                                             [id](const DatTest::RecordT& r) { return r.id == id; }));
}

// The rover counts as static while one lives: the counter is the process's,
// so a test that an ASSERT ends early still takes its reason back, and the
// tests after it in the process do not run on a static rover.
class StaticRoverT {
public:
    StaticRoverT() { POS::ROV::changeStaticCounter(true); }
    ~StaticRoverT() { POS::ROV::changeStaticCounter(false); }
    StaticRoverT(const StaticRoverT&) = delete;
    StaticRoverT& operator=(const StaticRoverT&) = delete;
};

class LoggingControlTest : public DatTest::LoggingFixture {
protected:
    void SetUp() override
    {
        POS::ROV::init();
        POS::SAT::init();
    }
    void TearDown() override
    {
        POS::ROV::cleanup();
        POS::SAT::cleanup();
    }
    void startSurveyLog(const MdbConfigRecorderC& settings, const char* name = "survey")
    {
        SurveyInfoDataT info;
        std::snprintf(info.mdbName, sizeof info.mdbName, "%s", name);
        std::snprintf(info.jobName, sizeof info.jobName, "Job 7");
        ASSERT_EQ(m_control.setSurveyInfoData(info), CPI::RC_OK);
        ASSERT_EQ(m_control.setLogConfig(MultiMDBControlC::SURVEY_SLOT, settings), CPI::RC_OK);
        ASSERT_EQ(m_control.startLogging(MultiMDBControlC::SURVEY_SLOT), MultiMDBControlC::SURVEY_SLOT);
        ASSERT_TRUE(drain());
    }
    // A survey log of every epoch at 30 s that splits its file each minute.
    static MdbConfigRecorderC splitEachMinute()
    {
        MdbConfigRecorderC s = surveyLog(2, 30000);
        s.setSplitFilesOn(true);
        s.setTracksSplitOn(true);
        s.setFileSplitTime(BSS::TIM::GpsC(0, 60000));
        return s;
    }
    // A ring buffer on, of three slots of a minute, an epoch every 30 s.
    static MdbConfigRecorderC ringOfThreeMinutes()
    {
        MdbConfigRecorderC ring;
        ring.setDefaultParams();
        ring.setMdbType(2);
        ring.setRingBufferStatus(true);
        ring.setLoggingRateStatic(30000);
        ring.setRingBuffContFlag(2);
        ring.setNoOfRingBuffFiles(2);
        ring.setFileSplitTime(BSS::TIM::GpsC(0, 60000));
        ring.setObsSmoothing(false);
        return ring;
    }
};

TEST_F(LoggingControlTest, LogModesDecideWhichEpochsAreWritten)
{
    const struct {
        uint8_t mode;
        bool staticRover;
        size_t epochs;
    } cases[] = {{0, false, 0}, {0, true, 0}, {1, false, 0}, {1, true, 4}, {2, false, 4}, {2, true, 4}};
    int run = 0;
    for (const auto& c : cases) {
        const std::string name = "mode" + std::to_string(run++);
        std::optional<StaticRoverT> staticRover;
        if (c.staticRover) {
            staticRover.emplace();
        }
        startSurveyLog(surveyLog(c.mode, 1000), name.c_str());
        // 12500 is off the interval and not written in any mode.
        for (uint32_t ms : {12000u, 12500u, 13000u, 14000u, 15000u}) {
            ASSERT_TRUE(feed(epochAt(ms)));
        }
        ASSERT_EQ(m_control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
        staticRover.reset();
        const FileT file = readMdb(m_drives.logDir() / (name + ".m00"));
        EXPECT_TRUE(file.clean);
        EXPECT_EQ(countOf(file, MDB_OBSERVATION), c.epochs) << int(c.mode) << " " << c.staticRover;
        // State records and the closing records come in every mode.
        ASSERT_GE(file.records.size(), 2u);
        const DatTest::RecordT& last = file.records.back();
        const DatTest::RecordT& closing = file.records[file.records.size() - 2];
        EXPECT_EQ(last.id, MDB_TIME_TAG);
        EXPECT_EQ(last.payload[6], 1);
        EXPECT_EQ(closing.id, MDB_OBS_STATE);
        EXPECT_EQ(closing.payload[12], c.staticRover ? 7 : 6);
        EXPECT_EQ(countOf(file, MDB_POINT), c.staticRover ? 1u : 0u); // the state-change point
    }
}

TEST_F(LoggingControlTest, HeaderBlockComesFirstInItsOrder)
{
    startSurveyLog(surveyLog(2, 1000));
    ASSERT_TRUE(feed(epochAt(5000)));
    ASSERT_EQ(m_control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
    const FileT file = readMdb(m_drives.logDir() / "survey.m00");
    ASSERT_TRUE(file.clean);
    const std::vector<uint8_t> expected = {MDB_FILE_HEADER, MDB_SURVEY_INFO, MDB_EQUIPMENT,  MDB_TIME_TAG,
                                           MDB_ANTENNA,     MDB_APPROX_POSITION, MDB_LOGGING_RATES, MDB_TIME_ZONE,
                                           MDB_DEVICE_STATUS, MDB_OBS_STATE, MDB_OBSERVATION, MDB_OBS_STATE,
                                           MDB_TIME_TAG};
    EXPECT_EQ(kinds(file), expected);
    // The survey information's job name.
    EXPECT_EQ(DatTest::get16(file.records[1].payload, 7), u'J');
}

// A firmware hardware controller whose sensor reports a temperature.
class WarmSensorC : public QSS::HAL::HardwareControllerC {
public:
    long getTemperature(short& celsius) override
    {
        celsius = 23;
        return CPI::RC_OK;
    }
};

// The equipment record carries the configurator's firmware and
// measurement-engine versions, the device status the sensor temperature;
// without the two links the versions are 0 and the temperature unknown.
TEST_F(LoggingControlTest, EquipmentAndDeviceStatusComeFromTheConfiguratorAndTheSensor)
{
    QCF::CorvoConfiguratorC configurator;
    WarmSensorC sensor;
    QCF::CorvoVersionC versions;
    configurator.getVersion(versions);
    ASSERT_NE(versions.words[QCF::CorvoVersionC::FIRMWARE].getVersion(), 0);
    struct CaseT {
        const char* name;
        bool linked;
    };
    for (const CaseT& c : {CaseT{"linked", true}, CaseT{"alone", false}}) {
        m_control.setConfigurator(c.linked ? &configurator : nullptr);
        m_control.setFirmwareHardwareController(c.linked ? &sensor : nullptr);
        startSurveyLog(surveyLog(2, 1000), c.name);
        ASSERT_TRUE(feed(epochAt(5000)));
        ASSERT_EQ(m_control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
        const FileT file = readMdb(m_drives.logDir() / (std::string(c.name) + ".m00"));
        const auto record = [&file](uint8_t id) {
            const auto it = std::find_if(file.records.begin(), file.records.end(),
                                         [id](const DatTest::RecordT& r) { return r.id == id; });
            return it != file.records.end() ? it->payload : std::vector<uint8_t>{};
        };
        // After the time stamp and two bytes: three (release, version) pairs.
        const std::vector<uint8_t> equipment = record(MDB_EQUIPMENT);
        ASSERT_GE(equipment.size(), 20u) << c.name;
        std::vector<uint16_t> pairs;
        for (size_t at = 8; at < 20; at += 2) {
            pairs.push_back(DatTest::get16(equipment, at));
        }
        std::vector<uint16_t> expected(6, 0);
        if (c.linked) {
            expected.clear();
            for (unsigned word : {2u, 0u, 3u}) {
                expected.push_back(versions.words[word].getRelease());
                expected.push_back(versions.words[word].getVersion());
            }
        }
        EXPECT_EQ(pairs, expected) << c.name;
        const std::vector<uint8_t> status = record(MDB_DEVICE_STATUS);
        ASSERT_GE(status.size(), 14u) << c.name;
        EXPECT_EQ(DatTest::get16(status, 12), c.linked ? 23 : 0x8000) << c.name;
    }
    m_control.setConfigurator(nullptr);
    m_control.setFirmwareHardwareController(nullptr);
}

TEST_F(LoggingControlTest, FilesSplitAtEachIntervalWithAPreviousFileNamed)
{
    startSurveyLog(splitEachMinute(), "split");
    for (uint32_t ms = 600000; ms <= 720000; ms += 30000) {
        ASSERT_TRUE(feed(epochAt(ms)));
    }
    ASSERT_EQ(m_control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
    const size_t epochsPerFile[] = {2, 2, 1};
    for (int f = 0; f < 3; ++f) {
        const FileT file = readMdb(m_drives.logDir() / ("split.m0" + std::to_string(f)));
        ASSERT_TRUE(file.clean) << f;
        EXPECT_EQ(countOf(file, MDB_OBSERVATION), epochsPerFile[f]) << f;
        ASSERT_FALSE(file.records.empty());
        EXPECT_EQ(file.records.front().id, MDB_FILE_HEADER);
        const std::vector<uint8_t>& header = file.records.front().payload;
        const std::string previous(reinterpret_cast<const char*>(header.data() + 59));
        EXPECT_EQ(previous, f == 0 ? "" : "split.m0" + std::to_string(f - 1)) << f;
        EXPECT_EQ(file.records.back().id, MDB_TIME_TAG);
    }
    EXPECT_FALSE(std::filesystem::exists(m_drives.logDir() / "split.m03"));
}

std::vector<uint32_t> epochTimes(const FileT& file)
{
    std::vector<uint32_t> times;
    for (const DatTest::RecordT& r : file.records) {
        if (r.id == MDB_OBSERVATION) {
            times.push_back(DatTest::get32(r.payload, 2));
        }
    }
    return times;
}

// Without tracks-split a static period is not cut: the split waits for the
// rover to move, and then for a point stored in the file.
TEST_F(LoggingControlTest, SplitWaitsOutAStaticPeriodAndThenAStoredPoint)
{
    MdbConfigRecorderC s = surveyLog(2, 30000);
    s.setSplitFilesOn(true);
    s.setTracksSplitOn(false);
    s.setFileSplitTime(BSS::TIM::GpsC(0, 60000));
    std::optional<StaticRoverT> staticRover(std::in_place);
    startSurveyLog(s, "defer");
    for (uint32_t ms : {600000u, 630000u, 660000u, 690000u}) {
        ASSERT_TRUE(feed(epochAt(ms)));
    }
    staticRover.reset();
    ASSERT_TRUE(feed(epochAt(720000))); // moving, no point yet: still deferred
    EXPECT_FALSE(std::filesystem::exists(m_drives.logDir() / "defer.m01"));
    Point point{};
    std::strcpy(point.pointId, "P");
    ASSERT_EQ(m_control.storePoint(nullptr, nullptr, point), CPI::RC_OK);
    ASSERT_TRUE(feed(epochAt(750000))); // now the deferred split happens
    ASSERT_TRUE(feed(epochAt(780000))); // a boundary crossed while moving
    ASSERT_EQ(m_control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
    EXPECT_EQ(epochTimes(readMdb(m_drives.logDir() / "defer.m00")),
              (std::vector<uint32_t>{600000, 630000, 660000, 690000, 720000}));
    EXPECT_EQ(epochTimes(readMdb(m_drives.logDir() / "defer.m01")), (std::vector<uint32_t>{750000}));
    EXPECT_EQ(epochTimes(readMdb(m_drives.logDir() / "defer.m02")), (std::vector<uint32_t>{780000}));
}

// The flags of the time tags, in file order: 0 where writing began or went
// on, 1 where it ended.
std::vector<uint8_t> timeTagFlags(const FileT& file)
{
    std::vector<uint8_t> flags;
    for (const DatTest::RecordT& r : file.records) {
        if (r.id == MDB_TIME_TAG) {
            flags.push_back(r.payload.at(6));
        }
    }
    return flags;
}

// A split whose next file the medium refuses (its name is taken by a
// directory) goes on in the current file, which is marked as continued at
// each attempt: no epoch is lost and no index is made for a file that is
// not there.
TEST_F(LoggingControlTest, ASplitWhoseNextFileIsRefusedGoesOnInTheCurrentFile)
{
    std::filesystem::create_directories(m_drives.logDir() / "refused.m01" / "inside");
    startSurveyLog(splitEachMinute(), "refused");
    for (uint32_t ms = 600000; ms <= 720000; ms += 30000) {
        ASSERT_TRUE(feed(epochAt(ms)));
    }
    ASSERT_EQ(m_control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
    const FileT file = readMdb(m_drives.logDir() / "refused.m00");
    ASSERT_TRUE(file.clean);
    EXPECT_EQ(epochTimes(file), (std::vector<uint32_t>{600000, 630000, 660000, 690000, 720000}));
    EXPECT_EQ(countOf(file, MDB_FILE_HEADER), 1u);
    EXPECT_EQ(timeTagFlags(file), (std::vector<uint8_t>{0, 1, 0, 1, 0, 1}));
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_drives.logDir())) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"refused.m00", "refused.i00", "refused.m01"}));
}

// Log mode 3 writes while reference data is missing: a window opens once
// the gap reaches the log-after time, lasts at least the minimum and
// closes when reference data has come back.
TEST_F(LoggingControlTest, ModeThreeLogsWhileReferenceDataIsMissing)
{
    // Gaps are counted from the firmware clock when logging starts and when
    // reference data arrives; the epochs keep seconds of distance to them.
    MdbConfigRecorderC s = surveyLog(3, 1000);
    s.setMdbLogAfterTime(BSS::TIM::GpsC(0, 20000));
    s.setMdbLogForMinimum(BSS::TIM::GpsC(0, 30000));
    BSS::TIM::GpsC(2300, 95000).makeToCurrentTime();
    startSurveyLog(s, "gap");
    const auto feedAt = [this](uint32_t ms) {
        POS_OBSERVATION epoch = epochAt(ms);
        return POS_ROV_NewObservation(epoch) == CPI::RC_OK && drain();
    };
    for (uint32_t ms = 100000; ms <= 150000; ms += 10000) {
        ASSERT_TRUE(feedAt(ms));
    }
    // Reference data again.
    BSS::TIM::GpsC(2300, 155000).makeToCurrentTime();
    POS::REF::getObservationSubject()->notify(0, 0);
    ASSERT_TRUE(drain());
    for (uint32_t ms = 160000; ms <= 180000; ms += 10000) {
        ASSERT_TRUE(feedAt(ms));
    }
    ASSERT_EQ(m_control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
    // Open from 120 s (20 s without reference data), at least until 150 s,
    // closed at 160 s because reference data came at 155 s, open again 20 s
    // after it.
    EXPECT_EQ(epochTimes(readMdb(m_drives.logDir() / "gap.m00")),
              (std::vector<uint32_t>{120000, 130000, 140000, 150000, 160000, 180000}));
}

constexpr const char* kCrashVariable = "FS_MDB_CRASH_ROOT";

POS_SAT_EPHEMERIS testEphemeris()
{
    POS_SAT_EPHEMERIS e{};
    e.prn = 7;
    e.valid = 1;
    e.week = 2300;
    e.toe = 7200;
    e.sqrt_a = 5153.7;
    return e;
}

// A logging process killed while it logs; the next start continues its
// file: every epoch it had logged is there once, nothing torn is left, the
// ephemerides are not written again and the new epochs follow.
TEST_F(LoggingControlTest, TheNextStartAfterAKilledLoggerContinuesTheSeries)
{
    const std::filesystem::path root = m_drives.logDir().parent_path().parent_path();
    TestSupport::TempDir work{"mdbcrash"};
    const std::filesystem::path ready = work / "ready";
    // The child's own temporary folders lie in `work`: killed, it removes none.
    TestSupport::ChildProcess child(
        "/proc/self/exe", {"--gtest_filter=LoggingControlTest.KilledLoggerChild"},
        TestSupport::environmentWith(
            {"TMPDIR=" + work.path().string(), std::string(kCrashVariable) + "=" + root.string() + "/|" + ready.string()}),
        work / "child.txt");
    std::error_code ec;
    const auto logged = [&] {
        const auto size = std::filesystem::file_size(ready, ec);
        return ec ? 0 : size;
    };
    ASSERT_TRUE(TestSupport::eventually([&] { return logged() >= 50; })) << "the logger acknowledged " << logged();
    child.signal(SIGKILL);
    const std::optional<int> status = child.wait(TestSupport::HANG_BOUND_MS);
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFSIGNALED(*status)) << TestSupport::readText(work / "child.txt");
    const uint32_t acknowledged = static_cast<uint32_t>(logged());
    ASSERT_GE(acknowledged, 1u);

    ASSERT_EQ(POS_SAT_NewEphemeris(testEphemeris()), CPI::RC_OK);
    startSurveyLog(surveyLog(2, 1000), "crash");
    const std::vector<uint32_t> before = epochTimes(readMdb(m_drives.logDir() / "crash.m00"));
    ASSERT_GE(before.size(), acknowledged);
    const uint32_t next = before.back() + 1000;
    ASSERT_TRUE(feed(epochAt(next)));
    ASSERT_EQ(m_control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
    const FileT file = readMdb(m_drives.logDir() / "crash.m00");
    EXPECT_TRUE(file.clean);
    EXPECT_FALSE(std::filesystem::exists(m_drives.logDir() / "crash.m01"));
    const std::vector<uint32_t> times = epochTimes(file);
    ASSERT_EQ(times.size(), before.size() + 1);
    for (size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(times[i], 10000 + 1000 * i) << i;
    }
    EXPECT_EQ(countOf(file, MDB_EPHEMERIS), 1u);
    EXPECT_EQ(countOf(file, MDB_FILE_HEADER), 1u);
}

TEST_F(LoggingControlTest, KilledLoggerChild)
{
    const char* setting = std::getenv(kCrashVariable);
    if (setting == nullptr) {
        GTEST_SKIP() << "child process of TheNextStartAfterAKilledLoggerContinuesTheSeries";
    }
    const std::string text = setting;
    const size_t bar = text.find('|');
    BSS::HAL::PathMapC::setRootPath(text.substr(0, bar).c_str());
    ASSERT_EQ(POS_SAT_NewEphemeris(testEphemeris()), CPI::RC_OK);
    startSurveyLog(surveyLog(2, 1000), "crash");
    std::FILE* ready = std::fopen(text.substr(bar + 1).c_str(), "wb");
    ASSERT_NE(ready, nullptr);
    // Bounded: the parent kills long before the end.
    for (uint32_t i = 0; i < 100000; ++i) {
        ASSERT_TRUE(feed(epochAt(10000 + 1000 * i)));
        std::fputc('+', ready);
        std::fflush(ready);
    }
    std::fclose(ready);
}

// One logging run of series "series" as the logging control writes it,
// through the raw-data writer alone (a child made by fork has no logging
// task): the newest file continued, or made and given its header block;
// records; then the next file of the series with its header block.
void logSeriesRun()
{
    MdbFileC file;
    unsigned char opened = file.openFirst("series", BSS::HAL::MEM_FLASH, false);
    for (int part = 0; part < 2; ++part) {
        if (opened == MdbFileC::OPEN_FAILED) {
            throw std::runtime_error("no file of the series opened");
        }
        if (opened == MdbFileC::OPEN_CREATED &&
            (file.writeFileHeader() != CPI::RC_OK || file.writeSurveyInfo("Job 7", "", "", "") != CPI::RC_OK)) {
            throw std::runtime_error("header block");
        }
        for (uint32_t i = 0; i < 3; ++i) {
            if (file.writeLoggingRates(i, i) != CPI::RC_OK) {
                throw std::runtime_error("record");
            }
        }
        if (file.close() != CPI::RC_OK) {
            throw std::runtime_error("close");
        }
        opened = part == 0 && file.openNext(u"0", false) == CPI::RC_OK ? MdbFileC::OPEN_CREATED
                                                                          : MdbFileC::OPEN_FAILED;
    }
}

// A logger killed before each of its file-changing calls, in a new series
// and in one it continues; then the logging control starts the series
// again. Every file of the series starts with its file header: one the
// killed logger made and left without a record is written from its header
// block on, not continued headless.
TEST_F(LoggingControlTest, AfterAKilledLoggerEveryFileOfTheSeriesStartsWithItsHeader)
{
    for (const bool continued : {false, true}) {
        SCOPED_TRACE(continued ? "a continued series" : "a new series");
        const auto prepare = [&] {
            std::filesystem::remove_all(m_drives.logDir());
            if (continued) {
                MdbFileC first;
                ASSERT_EQ(first.openFirst("series", BSS::HAL::MEM_FLASH, false), MdbFileC::OPEN_CREATED);
                ASSERT_EQ(first.writeFileHeader(), CPI::RC_OK);
                ASSERT_EQ(first.writeLoggingRates(1000, 1000), CPI::RC_OK);
                ASSERT_EQ(first.close(), CPI::RC_OK);
            }
        };
        TestSupport::KillSweep(m_drives.logDir()).before(prepare).sweep(logSeriesRun, [&](const TestSupport::KillSweep::Run& run) {
            SCOPED_TRACE("killed before " + run.killedCall());
            startSurveyLog(surveyLog(2, 1000), "series");
            EXPECT_TRUE(feed(epochAt(10000)));
            EXPECT_EQ(m_control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
            for (const auto& entry : std::filesystem::directory_iterator(m_drives.logDir())) {
                const std::string name = entry.path().filename().string();
                if (name.rfind("series.m", 0) != 0) {
                    continue;
                }
                const FileT file = readMdb(entry.path());
                EXPECT_TRUE(file.clean) << name;
                EXPECT_TRUE(!file.records.empty() && file.records.front().id == MDB_FILE_HEADER)
                    << name << " does not start with its file header";
            }
            return !HasFailure();
        });
    }
}

// An external event of a logged input becomes a point of kind 2 with its
// time, sub-millisecond part and input; the inputs' descriptions head the
// file.
TEST_F(LoggingControlTest, ExternalEventsOfALoggedInputBecomePoints)
{
    QSC::CorvoSystemControllerC system;
    CDV::MEC::TEST::MeasEngDoubleC engine;
    system.init(BSS::TSK::StartModeT{});
    system.start(BSS::TSK::StartModeT{});
    ASSERT_EQ(system.getEventController()->attachMEController(&engine), CPI::RC_OK);
    QSC::EVT::ExtEventDescriptionT description;
    std::memcpy(description.name, u"Shutter", 16);
    description.internalBias = 12;
    system.getEventController()->setExtEventDescription(1, description);
    m_control.setSystemController(&system);
    ASSERT_EQ(m_control.setEventLogInfo(MultiMDBControlC::SURVEY_SLOT, 4, 0), CPI::RC_OK);
    startSurveyLog(surveyLog(2, 1000), "events");
    PosTest::BarrierC systemBarrier;
    const auto raise = [&](uint8_t input, uint32_t ms, uint32_t ns) {
        CIO::QX2::Msg08BodyT body{};
        body.uiValue1 = input;
        body.ulValue2 = ms;
        body.ulValue3 = ns;
        body.unValue4 = 2300;
        engine.raiseEvent(body);
        return systemBarrier.pass(system.getTask()) && drain();
    };
    ASSERT_TRUE(raise(1, 9500, 1)); // no epoch handled yet: not logged
    ASSERT_TRUE(feed(epochAt(10000)));
    ASSERT_TRUE(raise(1, 10500, 250000));
    ASSERT_TRUE(raise(2, 10600, 7)); // input 2 is not logged
    ASSERT_EQ(m_control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
    m_control.setSystemController(nullptr);
    system.getEventController()->detachMEController(&engine);
    system.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(system.waitForStop(TestSupport::HANG_BOUND_MS));
    system.cleanup(BSS::TSK::StopModeT{});

    const FileT file = readMdb(m_drives.logDir() / "events.m00");
    ASSERT_TRUE(file.clean);
    std::vector<DatTest::RecordT> events;
    for (const DatTest::RecordT& r : file.records) {
        if (r.id == MDB_POINT && DatTest::get16(r.payload, 10) & 0x800) {
            events.push_back(r);
        }
    }
    ASSERT_EQ(events.size(), 1u);
    const std::vector<uint8_t>& p = events[0].payload;
    EXPECT_EQ(DatTest::get16(p, 0), 2300);
    EXPECT_EQ(DatTest::get32(p, 2), 10500u);
    EXPECT_EQ(DatTest::get16(p, 10), 0x801); // no computed position
    EXPECT_EQ(p[p.size() - 5], 1);
    EXPECT_EQ(DatTest::get32(p, p.size() - 4), 250000u);
    const auto descriptions = std::find_if(file.records.begin(), file.records.end(),
                                           [](const DatTest::RecordT& r) { return r.id == MDB_EVENT_DESCRIPTIONS; });
    ASSERT_NE(descriptions, file.records.end());
    const std::vector<uint8_t>& d = descriptions->payload;
    ASSERT_EQ(d.size(), 2u + 1 + 162 + 4 + 4 + 1);
    EXPECT_EQ(d[1], 1);
    EXPECT_EQ(d[2], 1);
    EXPECT_EQ(DatTest::get16(d, 3), u'S');
    EXPECT_EQ(DatTest::get32(d, 3 + 162), 12u);
}

TEST_F(LoggingControlTest, NewMeteoAndTiltDataOfTheSensorStoreAreLogged)
{
    QSC::CorvoSystemControllerC system;
    QDV::DeviceDataControllerC store;
    system.connect(store);
    system.init(BSS::TSK::StartModeT{});
    system.start(BSS::TSK::StartModeT{});
    QSC::STA::CorvoStatusControllerC* status = system.getCorvoStatusController();
    ASSERT_EQ(status->addDataInterface(1, QDV::QDV_DATA::KIND_METEO), CPI::RC_OK);
    ASSERT_EQ(status->addDataInterface(2, QDV::QDV_DATA::KIND_HIDDEN_POINT), CPI::RC_OK);
    m_control.setSystemController(&system);
    startSurveyLog(surveyLog(2, 1000), "sensors");
    ASSERT_TRUE(feed(epochAt(10000)));

    QDV::QDV_DATA meteo;
    meteo.kind = QDV::QDV_DATA::KIND_METEO;
    meteo.key = 1;
    meteo.pressure = 1013.2;
    meteo.pressureValid = 1;
    meteo.temperature = 21.5;
    meteo.temperatureValid = 1;
    std::strcpy(meteo.sensorId, "K5607");
    meteo.sensorIdValid = 1;
    store.updateDeviceData(meteo);
    // A distance is no meteo or tilt data.
    QDV::QDV_DATA distance;
    distance.kind = QDV::QDV_DATA::KIND_HIDDEN_POINT;
    distance.key = 2;
    distance.distance = 45670;
    distance.distanceValid = 1;
    store.updateDeviceData(distance);
    ASSERT_TRUE(drain());
    ASSERT_EQ(m_control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
    m_control.setSystemController(nullptr);
    system.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(system.waitForStop(TestSupport::HANG_BOUND_MS));
    system.cleanup(BSS::TSK::StopModeT{});
    system.disconnect(store);

    const FileT file = readMdb(m_drives.logDir() / "sensors.m00");
    ASSERT_TRUE(file.clean);
    std::vector<std::vector<uint8_t>> sensors;
    for (const DatTest::RecordT& r : file.records) {
        if (r.id == MDB_EXT_SENSOR) {
            sensors.push_back(r.payload);
        }
    }
    ASSERT_EQ(sensors.size(), 1u);
    const std::vector<uint8_t>& p = sensors[0];
    ASSERT_EQ(p.size(), 6u + 1 + 1 + 3 * 8 + MdbExtSensorDataT::TEXT_SIZE);
    EXPECT_EQ(p[6], 1);    // meteo values
    EXPECT_EQ(p[7], 0x03); // temperature and pressure
    EXPECT_DOUBLE_EQ(DatTest::getDouble(p, 8), 21.5);
    EXPECT_DOUBLE_EQ(DatTest::getDouble(p, 16), 1013.2);
    EXPECT_DOUBLE_EQ(DatTest::getDouble(p, 24), 0.0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&p[32])), "K5607");
}

// Without L2, three or fewer satellites after at least four tracked for two
// minutes raise the satellites warning once; its event is the rover's mode
// then: 0 moving, 1 static.
TEST_F(LoggingControlTest, FewSatellitesAfterTwoTrackedMinutesRaiseTheWarningOnce)
{
    struct WarningsT : BSS::TSK::ObserverC {
        void update(unsigned short event, unsigned long) override { events.push_back(event); }
        std::vector<unsigned short> events;
    };
    constexpr uint8_t L1_ONLY_RECEIVER = 15;
    ASSERT_EQ(POS_CTL_SetReceiverType(L1_ONLY_RECEIVER), CPI::RC_OK);
    ASSERT_FALSE(POS_CTL_IsL2Active());
    const auto fewer = [](uint32_t ms) {
        POS_OBSERVATION epoch = epochAt(ms);
        epoch.chan[3].uiPrn = epoch.chan[4].uiPrn = 0; // three satellites left
        return epoch;
    };
    const struct {
        bool staticRover;
        const char* log;
        unsigned short event;
    } cases[] = {{false, "satsmoving", 0}, {true, "satsstatic", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        WarningsT warnings;
        warnings.attach(m_control.getSatellitesSubject());
        std::optional<StaticRoverT> staticRover;
        if (c.staticRover) {
            staticRover.emplace();
        }
        startSurveyLog(surveyLog(2, 10000), c.log);
        for (uint32_t ms = 100000; ms <= 200000; ms += 10000) {
            ASSERT_TRUE(feed(epochAt(ms)));
        }
        ASSERT_TRUE(feed(fewer(210000)));
        EXPECT_TRUE(warnings.events.empty()); // not two minutes yet
        for (uint32_t ms = 220000; ms <= 360000; ms += 10000) {
            ASSERT_TRUE(feed(epochAt(ms)));
        }
        ASSERT_TRUE(feed(fewer(370000)));
        ASSERT_TRUE(feed(fewer(380000)));
        EXPECT_EQ(warnings.events, std::vector<unsigned short>{c.event});
        ASSERT_EQ(m_control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
    }
}

// The satellite store and the UTC parameters are the process's: a test that
// gives the engine an almanac puts back the fresh store and the parameters it
// found, so that later tests in the process do not run on made-up satellites
// and a leap second count of 0.
class MadeUpAlmanacScopeC {
public:
    MadeUpAlmanacScopeC()
    {
        BSS::TSK::GuardC guard(GpsC::c_UTCParamProtect);
        m_deltaTls = GpsC::c_iDeltaTls;
        m_deltaTlsf = GpsC::c_iDeltaTlsf;
        m_effectivity = GpsC::c_oEffectivityTime;
        m_a0 = GpsC::c_dA0;
        m_a1 = GpsC::c_dA1;
        m_refTime = GpsC::c_oRefTime;
        m_known = GpsC::c_bUTCParamKnown;
    }
    ~MadeUpAlmanacScopeC()
    {
        (void)POS::SAT::init(); // empties the stores; cannot fail
        BSS::TSK::GuardC guard(GpsC::c_UTCParamProtect);
        GpsC::c_iDeltaTls = m_deltaTls;
        GpsC::c_iDeltaTlsf = m_deltaTlsf;
        GpsC::c_oEffectivityTime = m_effectivity;
        GpsC::c_dA0 = m_a0;
        GpsC::c_dA1 = m_a1;
        GpsC::c_oRefTime = m_refTime;
        GpsC::c_bUTCParamKnown = m_known;
    }
    MadeUpAlmanacScopeC(const MadeUpAlmanacScopeC&) = delete;
    MadeUpAlmanacScopeC& operator=(const MadeUpAlmanacScopeC&) = delete;

private:
    using GpsC = BSS::TIM::GpsC;
    signed char m_deltaTls;
    signed char m_deltaTlsf;
    GpsC m_effectivity;
    double m_a0;
    double m_a1;
    GpsC m_refTime;
    bool m_known;
};

// An almanac is written once per almanac time, also across a restart.
TEST_F(LoggingControlTest, AlmanacRecordsFollowTheHeaderOncePerAlmanac)
{
    const MadeUpAlmanacScopeC restore;
    POS_SAT_ALMANAC almanac{};
    almanac.ref_time = BSS::TIM::GpsC(2300, 61440000);
    for (uint8_t i = 0; i < 32; ++i) {
        almanac.sat[i].id = static_cast<uint8_t>(i + 1);
        almanac.sat[i].status = i < 30 ? 2 : 0;
        almanac.sat[i].words[0] = i;
    }
    almanac.iono_utc.status = 2;
    almanac.health1.status = 2;
    almanac.health2.status = 2;
    if (POS_SAT_SetAlmanac(almanac) != CPI::RC_OK) {
        GTEST_SKIP() << "the engine does not take this almanac";
    }
    for (int run = 0; run < 2; ++run) {
        startSurveyLog(surveyLog(2, 1000), "alm");
        ASSERT_EQ(m_control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
    }
    const FileT file = readMdb(m_drives.logDir() / "alm.m00");
    ASSERT_TRUE(file.clean);
    EXPECT_EQ(countOf(file, MDB_ALMANAC), 32u);
    EXPECT_EQ(countOf(file, MDB_IONO_UTC), 1u);
    EXPECT_EQ(countOf(file, MDB_ALMANAC_PAGE22), 1u);
    EXPECT_EQ(countOf(file, MDB_ALMANAC_PAGE24), 1u);
    size_t valid = 0;
    for (const DatTest::RecordT& r : file.records) {
        if (r.id == MDB_ALMANAC) {
            valid += r.payload[6] == 1 ? 1 : 0;
            EXPECT_EQ(r.payload.size(), r.payload[6] == 1 ? 32u : 8u);
        }
    }
    EXPECT_EQ(valid, 30u);
}

TEST_F(LoggingControlTest, ARestartContinuesTheFileWithoutRepeatingEphemerides)
{
    POS_SAT_EPHEMERIS e{};
    e.prn = 7;
    e.valid = 1;
    e.week = 2300;
    e.toe = 7200;
    e.sqrt_a = 5153.7;
    ASSERT_EQ(POS_SAT_NewEphemeris(e), CPI::RC_OK);
    for (int run = 0; run < 2; ++run) {
        startSurveyLog(surveyLog(2, 1000), "again");
        ASSERT_TRUE(feed(epochAt(20000 + run * 1000)));
        ASSERT_EQ(m_control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
    }
    const FileT file = readMdb(m_drives.logDir() / "again.m00");
    ASSERT_TRUE(file.clean);
    EXPECT_FALSE(std::filesystem::exists(m_drives.logDir() / "again.m01"));
    EXPECT_EQ(countOf(file, MDB_FILE_HEADER), 1u);
    EXPECT_EQ(countOf(file, MDB_EPHEMERIS), 1u);
    EXPECT_EQ(countOf(file, MDB_OBSERVATION), 2u);
    // Each run has its data-start record.
    size_t starts = 0;
    for (const DatTest::RecordT& r : file.records) {
        starts += r.id == MDB_TIME_TAG && r.payload[6] == 0 ? 1 : 0;
    }
    EXPECT_EQ(starts, 2u);
}

TEST_F(LoggingControlTest, RingBufferSlotsRotateThroughTheirFiles)
{
    MdbConfigRecorderC ring = ringOfThreeMinutes();
    ASSERT_EQ(m_control.setLogConfig(3, ring), CPI::RC_OK);
    ASSERT_TRUE(drain());
    EXPECT_TRUE(m_control.isRecorderStarted(3));
    RingBufferStatusDataT status;
    ASSERT_EQ(m_control.getRingBufferStatus(3, status), CPI::RC_OK);
    EXPECT_EQ(status.files, 2);
    EXPECT_EQ(m_control.getRingBufferStatus(MultiMDBControlC::SURVEY_SLOT, status), CPI::RC_NOTOK);
    EXPECT_EQ(m_control.deleteRingBufferFiles(3), CPI::RC_NOTOK); // still on
    // Five minutes at 30 s: five files of a minute into three slots.
    std::vector<std::string> currents;
    for (uint32_t ms = 600000; ms < 900000; ms += 30000) {
        ASSERT_TRUE(feed(epochAt(ms)));
        DatTest::separateCreationTimes();
        ASSERT_EQ(m_control.getRingBufferStatus(3, status), CPI::RC_OK);
        currents.push_back(status.fileName);
    }
    EXPECT_EQ(currents.front(), "rb03.m00");
    EXPECT_EQ(currents[2], "rb03.m01");
    EXPECT_EQ(currents[4], "rb03.m02");
    EXPECT_EQ(currents[6], "rb03.m00"); // the oldest slot again
    EXPECT_EQ(currents[8], "rb03.m01");
    ring.setRingBufferStatus(false);
    ASSERT_EQ(m_control.setLogConfig(3, ring), CPI::RC_OK);
    EXPECT_FALSE(m_control.isRecorderStarted(3));
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_drives.ringDir())) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"rb03.m00", "rb03.i00", "rb03.m01", "rb03.i01", "rb03.m02", "rb03.i02"}));
    const FileT newest = readMdb(m_drives.ringDir() / "rb03.m01");
    ASSERT_TRUE(newest.clean);
    EXPECT_EQ(countOf(newest, MDB_OBSERVATION), 2u);
    EXPECT_EQ(DatTest::get32(newest.records[std::distance(newest.records.begin(),
                                                           std::find_if(newest.records.begin(), newest.records.end(),
                                                                        [](const DatTest::RecordT& r) {
                                                                            return r.id == MDB_OBSERVATION;
                                                                        }))]
                                 .payload,
                             2),
              840000u);
    EXPECT_EQ(m_control.deleteRingBufferFiles(3), CPI::RC_OK);
    EXPECT_TRUE(std::filesystem::is_empty(m_drives.ringDir()));
}

// A full ring whose oldest slot cannot be begun again (its index file
// cannot go) goes on in the current slot until the next change finds a slot
// it can take.
TEST_F(LoggingControlTest, AFullRingThatCannotReuseItsOldestSlotGoesOnInTheCurrentOne)
{
    MdbConfigRecorderC ring = ringOfThreeMinutes();
    ASSERT_EQ(m_control.setLogConfig(4, ring), CPI::RC_OK);
    ASSERT_TRUE(drain());
    for (uint32_t ms = 600000; ms < 900000; ms += 30000) {
        if (ms == 720000) { // slot m02 begins: the ring is full from here on
            std::filesystem::remove(m_drives.ringDir() / "rb04.i00");
            std::filesystem::create_directories(m_drives.ringDir() / "rb04.i00" / "inside");
        }
        ASSERT_TRUE(feed(epochAt(ms)));
        DatTest::separateCreationTimes();
    }
    ring.setRingBufferStatus(false);
    ASSERT_EQ(m_control.setLogConfig(4, ring), CPI::RC_OK);
    // At 780000 the oldest slot m00 could not be begun again; at 840000 the
    // next oldest, m01, was.
    const FileT current = readMdb(m_drives.ringDir() / "rb04.m02");
    ASSERT_TRUE(current.clean);
    EXPECT_EQ(epochTimes(current), (std::vector<uint32_t>{720000, 750000, 780000, 810000}));
    EXPECT_EQ(countOf(current, MDB_FILE_HEADER), 1u);
    EXPECT_EQ(epochTimes(readMdb(m_drives.ringDir() / "rb04.m01")), (std::vector<uint32_t>{840000, 870000}));
    EXPECT_FALSE(std::filesystem::exists(m_drives.ringDir() / "rb04.m00"));
    EXPECT_TRUE(std::filesystem::is_directory(m_drives.ringDir() / "rb04.i00"));
}

TEST_F(LoggingControlTest, SlotOperationsRefuseWhatTheyCannotDo)
{
    startSurveyLog(surveyLog(2, 1000));
    EXPECT_EQ(m_control.startLogging(MultiMDBControlC::SURVEY_SLOT), MultiMDBControlC::REFUSED);
    EXPECT_EQ(m_control.startLogging(11), MultiMDBControlC::REFUSED);
    EXPECT_EQ(m_control.stopLogging(4), CPI::RC_NOTOK);
    EXPECT_EQ(m_control.startRingBuffer(MultiMDBControlC::SURVEY_SLOT), CPI::RC_NOTOK);
    MdbConfigRecorderC bad;
    bad.setMdbType(3);
    EXPECT_EQ(m_control.setLogConfig(MultiMDBControlC::SURVEY_SLOT, bad), CPI::RC_NOTOK);
    RingBufferStatusDataT info;
    EXPECT_EQ(m_control.getRingBufferInfo(MultiMDBControlC::SURVEY_SLOT, info), CPI::RC_OK);
    EXPECT_EQ(std::string(info.fileName), "survey.m00");
    EXPECT_EQ(m_control.getRingBufferInfo(2, info), CPI::RC_NOTOK);
    SurveyInfoDataT survey;
    ASSERT_EQ(m_control.getSurveyInfoData(survey), CPI::RC_OK);
    EXPECT_STREQ(survey.mdbName, "survey");
    EXPECT_TRUE(m_control.isRawLoggingEnabled(MultiMDBControlC::SURVEY_SLOT));
    EXPECT_FALSE(m_control.isRawLoggingEnabled(2));
    bool staticMode = true;
    SDI::GPSTimeC time;
    EXPECT_EQ(m_control.getTimeIndicator(2, time, staticMode), CPI::RC_NA);

    // A ring buffer with an interval of 0 is refused, never divided by.
    MdbConfigRecorderC ring;
    ring.setDefaultParams();
    ring.setMdbType(2);
    ring.setRingBufferStatus(true);
    ring.setLoggingRateStatic(0);
    ring.setRingBuffContFlag(1);
    ring.setDataIntervalTime(BSS::TIM::GpsC(0, 3600000));
    EXPECT_EQ(m_control.setLogConfig(1, ring), MultiMDBControlC::RC_NO_SPACE);
    EXPECT_FALSE(m_control.isRecorderStarted(1));
}

// The survey log started, given its settings again and stopped over and
// over from another thread (the survey's task) while the firmware stops and
// starts the control: the stop's walks over the recorders and each
// recorder's stop beside its start command on the logging task see every
// recorder whole, and settings reach a log only while the control runs
// (under the address sanitizer a recorder deleted under a walk fails, under
// the thread sanitizer a change unordered with a walk or a check).
TEST_F(LoggingControlTest, SurveyLogsStartedAndStoppedWhileTheControlStopsAndStarts)
{
    SurveyInfoDataT info;
    std::snprintf(info.mdbName, sizeof info.mdbName, "toggled");
    ASSERT_EQ(m_control.setSurveyInfoData(info), CPI::RC_OK);
    ASSERT_EQ(m_control.setLogConfig(MultiMDBControlC::SURVEY_SLOT, surveyLog(2, 1000)), CPI::RC_OK);
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> stopped{false};
        std::atomic<int> toggles{0};
        std::thread survey([&] {
            while (!stopped.load()) {
                if (m_control.startLogging(MultiMDBControlC::SURVEY_SLOT) == MultiMDBControlC::SURVEY_SLOT) {
                    EXPECT_EQ(m_control.setLogConfig(MultiMDBControlC::SURVEY_SLOT, surveyLog(2, 1000)), CPI::RC_OK);
                    // Refused only for a log the control's stop ended first.
                    EXPECT_TRUE(m_control.stopLogging(MultiMDBControlC::SURVEY_SLOT) == CPI::RC_OK ||
                                !m_control.isRecorderStarted(MultiMDBControlC::SURVEY_SLOT));
                }
                toggles.fetch_add(1);
                toggles.notify_all();
            }
        });
        toggles.wait(0);
        m_control.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_control.waitForStop(TestSupport::HANG_BOUND_MS));
        stopped = true;
        survey.join();
        EXPECT_FALSE(m_control.isRecorderStarted(MultiMDBControlC::SURVEY_SLOT));
        m_control.cleanup(BSS::TSK::StopModeT{});
        m_control.init(BSS::TSK::StartModeT{});
        m_control.start(BSS::TSK::StartModeT{});
    }
    startSurveyLog(surveyLog(2, 1000), "after"); // the control still logs
    EXPECT_TRUE(m_control.isRecorderStarted(MultiMDBControlC::SURVEY_SLOT));
}

// Holds the logging task in a command until it is opened.
class TaskGateC : public BSS::TSK::CommandC {
public:
    void execute(BSS::TSK::Param0T, unsigned short, unsigned long) override
    {
        std::unique_lock lock(m_mutex);
        m_opened.wait(lock, [this] { return m_open; });
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

// The logging task stopped by another thread while a stopped log drains it:
// the drain's barrier lies behind the task's stop marker, the end of the run
// drops it, and the stop of the log returns instead of waiting for it.
TEST_F(LoggingControlTest, AStoppedLogReturnsWhenTheEndOfTheTasksRunDropsItsDrain)
{
    startSurveyLog(surveyLog(2, 1000));
    BSS::TSK::CommandTaskC* task = m_control.getTask();
    TaskGateC gate;
    ASSERT_EQ(task->requestExecution(BSS::TSK::Param0T{}, &gate, 0, 0), CPI::RC_OK);
    task->stop(BSS::TSK::StopModeT{}); // the stop marker waits behind the gate
    std::atomic<bool> stopped{false};
    std::thread survey([&] {
        EXPECT_EQ(m_control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
        stopped = true;
    });
    // The drain watches the end of the run once its barrier is queued.
    EXPECT_TRUE(TestSupport::eventually([&] { return task->getRunEndSubject()->getNumObservers() == 1; }));
    gate.open();
    if (!TestSupport::eventually([&] { return stopped.load(); })) {
        ADD_FAILURE() << "the stop of the log still waits for the dropped barrier";
        std::abort(); // the control's lock stays held: the fixture could not end
    }
    survey.join();
    EXPECT_TRUE(task->waitForStop(TestSupport::HANG_BOUND_MS));
    EXPECT_FALSE(m_control.isRecorderStarted(MultiMDBControlC::SURVEY_SLOT));
}

// A log stopped on another thread at the notice of the end of the logging
// task's run (the task stopped by itself): the drain comes after the end,
// finds the task not running and returns, instead of queueing its barrier
// for a next run and waiting for it.
TEST_F(LoggingControlTest, AStoppedLogReturnsWhenItsDrainComesAtTheEndOfTheTasksRun)
{
    startSurveyLog(surveyLog(2, 1000));
    struct AtRunEndT : BSS::TSK::ObserverC {
        explicit AtRunEndT(MultiMDBControlC& control) : control(control) {}
        void update(unsigned short, unsigned long) override
        {
            std::thread survey([this] {
                EXPECT_EQ(control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
                stopped = true;
            });
            if (!TestSupport::eventually([this] { return stopped.load(); })) {
                ADD_FAILURE() << "the stop of the log waits for a run that has ended";
                std::abort(); // the control's lock stays held: the fixture could not end
            }
            survey.join();
        }
        MultiMDBControlC& control;
        std::atomic<bool> stopped{false};
    };
    BSS::TSK::CommandTaskC* task = m_control.getTask();
    AtRunEndT atRunEnd(m_control);
    atRunEnd.attach(task->getRunEndSubject());
    task->stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(task->waitForStop(TestSupport::HANG_BOUND_MS));
    atRunEnd.detach();
    EXPECT_TRUE(atRunEnd.stopped);
    EXPECT_FALSE(m_control.isRecorderStarted(MultiMDBControlC::SURVEY_SLOT));
}

// A survey log stopped at once after its start, while reference data keeps
// coming from another thread: a start command that runs on the logging task
// after the stop may have heard the data for a moment, and what it heard
// runs before the stopped recorder is deleted (under the address sanitizer
// a reaction run on a deleted recorder fails).
TEST_F(LoggingControlTest, ALogStoppedBeforeItsStartCommandRanIsDeletedAfterWhatItHeard)
{
    SurveyInfoDataT info;
    std::snprintf(info.mdbName, sizeof info.mdbName, "brief");
    ASSERT_EQ(m_control.setSurveyInfoData(info), CPI::RC_OK);
    ASSERT_EQ(m_control.setLogConfig(MultiMDBControlC::SURVEY_SLOT, surveyLog(2, 1000)), CPI::RC_OK);
    // Each round a burst of reference data, fewer than the task's queue
    // holds, beside the start and the stop.
    std::atomic<int> burst{0};
    std::thread reference([&] {
        for (;;) {
            burst.wait(0);
            if (burst.load() < 0) {
                return;
            }
            for (int i = 0; i < 16; ++i) {
                POS::REF::getObservationSubject()->notify(0, 0);
            }
            burst = 0;
            burst.notify_all();
        }
    });
    bool toggled = true;
    for (int round = 0; round < 3000 && toggled; ++round) {
        toggled = m_control.startLogging(MultiMDBControlC::SURVEY_SLOT) == MultiMDBControlC::SURVEY_SLOT;
        burst = 1;
        burst.notify_all();
        toggled = m_control.stopLogging(MultiMDBControlC::SURVEY_SLOT) == CPI::RC_OK && toggled;
        burst.wait(1);
    }
    EXPECT_TRUE(toggled);
    burst = -1;
    burst.notify_all();
    reference.join();
}

// A survey log started and stopped while the logging task does not run: its
// start command waits in the task's queue, and the stopped recorder is
// deleted at once (no run would drain the task). The task's restart runs
// nothing for it (the sanitizer build reports a use after free otherwise),
// and a log started then records.
TEST_F(LoggingControlTest, ALogStartedAndStoppedWhileTheTaskDoesNotRunLeavesNothingForItsRestart)
{
    SurveyInfoDataT info;
    std::snprintf(info.mdbName, sizeof info.mdbName, "unrun");
    ASSERT_EQ(m_control.setSurveyInfoData(info), CPI::RC_OK);
    ASSERT_EQ(m_control.setLogConfig(MultiMDBControlC::SURVEY_SLOT, surveyLog(2, 1000)), CPI::RC_OK);
    BSS::TSK::CommandTaskC* task = m_control.getTask();
    task->stop(BSS::TSK::StopModeT{});
    ASSERT_TRUE(task->waitForStop(TestSupport::HANG_BOUND_MS));
    ASSERT_EQ(m_control.startLogging(MultiMDBControlC::SURVEY_SLOT), MultiMDBControlC::SURVEY_SLOT);
    EXPECT_EQ(m_control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
    task->start(BSS::TSK::StartModeT{});
    startSurveyLog(surveyLog(2, 1000), "after");
    EXPECT_TRUE(m_control.isRecorderStarted(MultiMDBControlC::SURVEY_SLOT));
}

TEST_F(LoggingControlTest, RingBufferReservesItsEstimateMinusWhatItsFilesHold)
{
    MdbConfigRecorderC ring;
    ring.setDefaultParams();
    ring.setMdbType(2);
    ring.setRingBufferStatus(false);
    ring.setLoggingRateStatic(1000);
    ring.setRingBuffContFlag(1);
    ring.setDataIntervalTime(BSS::TIM::GpsC(0, 24 * 3600000));
    ring.setStorageMedia(BSS::HAL::MEM_FLASH);
    ASSERT_EQ(m_control.setLogConfig(5, ring), CPI::RC_OK);
    MdbConfigRecorderC read;
    ASSERT_EQ(m_control.getLogConfig(5, read), CPI::RC_OK);
    BSS::TIM::GpsC split;
    read.getFileSplitTime(split);
    EXPECT_EQ(split.getTotalMs(), 4 * 3600000);
    EXPECT_EQ(read.getNoOfRingBuffFiles(), 6);
    // An L1/L2 receiver: 570 bytes per epoch; 24 h and 4 h more at 1 s.
    ASSERT_EQ(POS_CTL_SetReceiverType(PosTest::BaselineFeedC::RECEIVER_PHASE), CPI::RC_OK);
    ASSERT_TRUE(POS_CTL_IsL2Active());
    std::filesystem::create_directories(m_drives.ringDir());
    TestSupport::writeBytes(m_drives.ringDir() / "rb05.m00", std::vector<uint8_t>(1000, 0));
    ring.setRingBufferStatus(true);
    ASSERT_EQ(m_control.setLogConfig(5, ring), CPI::RC_OK);
    ASSERT_TRUE(drain());
    unsigned long present = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_drives.ringDir())) {
        present += entry.path().extension().string()[1] == 'm' ? std::filesystem::file_size(entry.path()) : 0;
    }
    EXPECT_GT(present, 1000ul); // and the slot the ring buffer began to write
    unsigned long reserved = 0;
    ASSERT_EQ(m_control.getReservedSpace(BSS::HAL::MEM_FLASH, &reserved), CPI::RC_OK);
    EXPECT_EQ(reserved, 7ul * 150000 + 100800ul * 570 - present);
    ASSERT_EQ(m_control.getReservedSpace(BSS::HAL::MEM_CFCARD, &reserved), CPI::RC_OK);
    EXPECT_EQ(reserved, 0ul);
}

// A ring buffer without room on its medium stays off and leaves the
// reservation of the ring buffer that runs, so that the memory devices keep
// that one's space: switched on by its settings, and again when the control
// starts every ring buffer that is on.
TEST_F(LoggingControlTest, ARingBufferWithoutRoomLeavesTheReservationOfTheOneThatRuns)
{
    constexpr unsigned long GB = 1ul << 30;
    m_hardware.getMemDeviceController()->setFreeMemorySpace(GB, 1000, GB, GB, GB, GB, GB, GB, 0x0F, true);
    MdbConfigRecorderC flash = ringOfThreeMinutes();
    flash.setStorageMedia(BSS::HAL::MEM_FLASH);
    MdbConfigRecorderC card = ringOfThreeMinutes();
    card.setStorageMedia(BSS::HAL::MEM_CFCARD);
    ASSERT_EQ(m_control.setLogConfig(3, flash), CPI::RC_OK);
    ASSERT_TRUE(drain());
    EXPECT_EQ(m_control.setLogConfig(4, card), MultiMDBControlC::RC_NO_SPACE);
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "after the control's restart" : "after the settings");
        EXPECT_TRUE(m_control.isRecorderStarted(3));
        EXPECT_FALSE(m_control.isRecorderStarted(4));
        unsigned long reserved = 0;
        ASSERT_EQ(m_control.getReservedSpace(BSS::HAL::MEM_FLASH, &reserved), CPI::RC_OK);
        EXPECT_GT(reserved, 0ul);
        ASSERT_EQ(m_control.getReservedSpace(BSS::HAL::MEM_CFCARD, &reserved), CPI::RC_OK);
        EXPECT_EQ(reserved, 0ul);
        if (!restarted) {
            m_control.stop(BSS::TSK::StopModeT{});
            ASSERT_TRUE(m_control.waitForStop(TestSupport::HANG_BOUND_MS));
            m_control.cleanup(BSS::TSK::StopModeT{});
            m_control.init(BSS::TSK::StartModeT{});
            m_control.start(BSS::TSK::StartModeT{}); // slot 3 first, then 4 without room
            ASSERT_TRUE(drain());
        }
    }
}

TEST_F(LoggingControlTest, ARingBufferWhoseStartFailsLeavesTheReservationWhereItWas)
{
    MdbConfigRecorderC flash = ringOfThreeMinutes();
    flash.setStorageMedia(BSS::HAL::MEM_FLASH);
    MdbConfigRecorderC card = ringOfThreeMinutes();
    card.setStorageMedia(BSS::HAL::MEM_CFCARD);
    ASSERT_EQ(m_control.setLogConfig(3, flash), CPI::RC_OK);
    ASSERT_EQ(m_control.setLogConfig(4, card), CPI::RC_OK); // the last started holds the reservation
    ASSERT_TRUE(drain());
    EXPECT_EQ(m_control.startRingBuffer(3), CPI::RC_NOTOK); // it runs already
    EXPECT_TRUE(m_control.isRecorderStarted(3));
    unsigned long reserved = 0;
    ASSERT_EQ(m_control.getReservedSpace(BSS::HAL::MEM_CFCARD, &reserved), CPI::RC_OK);
    EXPECT_GT(reserved, 0ul);
    ASSERT_EQ(m_control.getReservedSpace(BSS::HAL::MEM_FLASH, &reserved), CPI::RC_OK);
    EXPECT_EQ(reserved, 0ul);
}

// A reference occupation holds the rover static; the static period it
// begins starts with the station's output point: its position, name,
// number and antenna height. Before and after the occupation no such point
// is logged.
TEST_F(LoggingControlTest, AReferenceOccupationsOutputPointIsLoggedWhenItsStaticPeriodBegins)
{
    ASSERT_EQ(POS::REF::init(), CPI::RC_OK);
    QSC::CorvoSystemControllerC system;
    system.init(BSS::TSK::StartModeT{});
    system.start(BSS::TSK::StartModeT{});
    m_control.setSystemController(&system);
    POS_POINT station{};
    station.valid1 = POS_V1_COORDS;
    ASSERT_EQ(POS_CTL_Cart2Geo(POS_COORDS{{4027893.5, 307045.25, 4919474.75}}, &station.coords), CPI::RC_OK);
    POS::PositionC position;
    CSC::convertPointToPositionAndMeas(station, position, nullptr);
    QSC::SVY::RefOccupationC reference;
    ASSERT_EQ(reference.setRefOutPosition(position, 1.25f, true), CPI::RC_OK);
    ASSERT_EQ(reference.setDbInfo(759, u"Base 0759"), CPI::RC_OK);
    ASSERT_EQ(reference.attach(*system.getSurveyController()), CPI::RC_OK);
    startSurveyLog(surveyLog(2, 1000), "reference");
    ASSERT_TRUE(feed(epochAt(10000))); // before the occupation: moving
    ASSERT_TRUE(feed(epochAt(11000)));
    ASSERT_EQ(reference.start(), CPI::RC_OK); // holds the rover static
    EXPECT_TRUE(system.getCorvoStatusController()->isRefMode());
    ASSERT_TRUE(feed(epochAt(12000)));
    ASSERT_TRUE(feed(epochAt(13000)));
    ASSERT_EQ(reference.stop(false), CPI::RC_OK);
    EXPECT_FALSE(system.getCorvoStatusController()->isRefMode());
    ASSERT_TRUE(feed(epochAt(14000))); // after it
    ASSERT_EQ(m_control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
    reference.detach();
    m_control.setSystemController(nullptr);
    system.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(system.waitForStop(TestSupport::HANG_BOUND_MS));
    system.cleanup(BSS::TSK::StopModeT{});
    POS::REF::cleanup();

    const FileT file = readMdb(m_drives.logDir() / "reference.m00");
    ASSERT_TRUE(file.clean);
    // Reference points are of class 2 (state changes of class 1).
    std::vector<std::vector<uint8_t>> outputs;
    for (const DatTest::RecordT& r : file.records) {
        if (r.id == MDB_POINT && r.payload[19] == 2) {
            outputs.push_back(r.payload);
        }
    }
    ASSERT_EQ(outputs.size(), 1u);
    const std::vector<uint8_t>& p = outputs.front();
    EXPECT_EQ(DatTest::get32(p, 2), 12000u);
    ASSERT_EQ(DatTest::get16(p, 10), 0x017); // locator, name, antenna height, coordinates
    ASSERT_EQ(p.size(), 12u + 12 + 38 + 5 + 28);
    EXPECT_EQ(p[18], 1); // to be used
    // Block 0x002: the name in 17 wide characters, then the number.
    std::u16string name;
    for (size_t at = 24; at < 24 + 34 && DatTest::get16(p, at) != 0; at += 2) {
        name.push_back(static_cast<char16_t>(DatTest::get16(p, at)));
    }
    EXPECT_EQ(name, u"Base 0759");
    EXPECT_EQ(DatTest::get32(p, 58), 759u);
    float height = 0.0f;
    std::memcpy(&height, &p[62], sizeof height);
    EXPECT_FLOAT_EQ(height, 1.25f);
    EXPECT_EQ(p[66], 0); // vertical
    const size_t coords = 67 + 4;
    EXPECT_DOUBLE_EQ(DatTest::getDouble(p, coords), position.getCoords().getOrd1());
    EXPECT_DOUBLE_EQ(DatTest::getDouble(p, coords + 8), position.getCoords().getOrd2());
    EXPECT_NEAR(DatTest::getDouble(p, coords + 16), position.getCoords().getOrd3(), 1e-6);
}

// Ring buffers set before the control starts are started by its start when
// their medium has room; a medium the memory devices report full refuses
// its ring buffer with the no-space code until room is reported.
TEST_F(LoggingControlTest, RingBuffersSetBeforeTheStartRunFromItWhereTheirMediumHasRoom)
{
    BSS::HAL::HardwareControllerC hardware;
    constexpr unsigned long GB = 1ul << 30;
    const auto report = [&](unsigned long flashFree) {
        hardware.getMemDeviceController()->setFreeMemorySpace(GB, GB, GB, GB, GB, flashFree, GB, GB, 0x0F, true);
    };
    report(0);
    MultiMDBControlC control;
    control.setHardwareController(&hardware);
    control.init(BSS::TSK::StartModeT{});
    const auto ringOn = [](BSS::HAL::MemDeviceType medium) {
        MdbConfigRecorderC ring = ringOfThreeMinutes();
        ring.setLoggingRateStatic(1000);
        ring.setStorageMedia(medium);
        return ring;
    };
    // Before the start the settings are only taken.
    ASSERT_EQ(control.setLogConfig(3, ringOn(BSS::HAL::MEM_CFCARD)), CPI::RC_OK);
    ASSERT_EQ(control.setLogConfig(4, ringOn(BSS::HAL::MEM_FLASH)), CPI::RC_OK);
    EXPECT_FALSE(control.isRecorderStarted(3));
    EXPECT_FALSE(control.isRecorderStarted(4));

    control.start(BSS::TSK::StartModeT{});
    PosTest::BarrierC barrier;
    ASSERT_TRUE(barrier.pass(control.getTask()));
    EXPECT_TRUE(control.isRecorderStarted(3));
    EXPECT_FALSE(control.isRecorderStarted(4)); // the flash drive is full
    RingBufferStatusDataT status;
    ASSERT_EQ(control.getRingBufferStatus(3, status), CPI::RC_OK);
    EXPECT_STREQ(status.fileName, "rb03.m00");
    EXPECT_TRUE(std::filesystem::exists(m_drives.cardRingDir() / "rb03.m00"));

    // Asked again while running: the same refusal, said with its code.
    EXPECT_EQ(control.setLogConfig(4, ringOn(BSS::HAL::MEM_FLASH)), MultiMDBControlC::RC_NO_SPACE);
    EXPECT_FALSE(control.isRecorderStarted(4));
    report(GB);
    EXPECT_EQ(control.setLogConfig(4, ringOn(BSS::HAL::MEM_FLASH)), CPI::RC_OK);
    ASSERT_TRUE(barrier.pass(control.getTask()));
    EXPECT_TRUE(control.isRecorderStarted(4));

    control.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(control.waitForStop(TestSupport::HANG_BOUND_MS));
    control.cleanup(BSS::TSK::StopModeT{});
}

// A point stored through the job database's callback table, read back and
// changed through it.
TEST_F(LoggingControlTest, PointsAreSavedReadAndUpdatedThroughTheCallbackTable)
{
    SDI::NexoMdbInterface* table = SDI::NexoMdbInterface::getNexoMdbInterface();
    ODM::PositionC position;
    position.getCRS() = ODM::CoordinateReferenceSystemC(ODM::CoordinateReferenceSystemC::CoordSystemKindT{1},
                                                        ODM::CoordinateReferenceSystemC::GeodeticDatumKindT{0},
                                                        ODM::CoordinateReferenceSystemC::HeightKindT{1});
    position.getCoords() = ODM::CoordinatePointC(4027893.5, 307045.25, 4919474.75);
    position.setQuality(ODM::CoordinateQualityC(0.01f, ODM::QMatrixC(1, 0, 0, 1, 0, 1), 0x01));
    SDI::GPSMeasDataImplC meas;
    meas.time = SDI::GPSTimeC(2300, 50000);
    meas.occupationTime = SDI::GPSTimeC(0, 45000);
    SDI::GPSAntHeightImplC height;
    height.height = 1.6f;
    meas.setAntHeight(height);
    SDI::GPSDOPsImplC dops;
    dops.hdop = 12;
    dops.vdop = 21;
    dops.tdop = 9;
    meas.setDOPs(dops);
    meas.setSatInfo(9, 8);
    Point point{};
    std::strcpy(point.pointId, "Ecke 4");
    point.pointValue = 5;

    // Without the survey log there is no file to save into: the point goes
    // without a record, which the empty tag and number say.
    Point unlogged = point;
    EXPECT_EQ(table->get_pfSaveMdbPointRecord()(&position, &meas, unlogged), 0);
    EXPECT_STREQ(unlogged.fileExtension, "");
    EXPECT_EQ(unlogged.recordOffset, 0u);

    CDT::DatControllerC data;
    m_control.setDataController(&data);
    startSurveyLog(surveyLog(2, 1000), "points");
    ASSERT_EQ(table->get_pfSaveMdbPointRecord()(&position, &meas, point), 0);
    EXPECT_STREQ(point.fileExtension, "m00");

    SDI::GPSMeasDataImplC back;
    Point where = point;
    ASSERT_EQ(table->get_pfReadMdbPointRecord()(&back, where), 0);
    EXPECT_STREQ(where.pointId, "Ecke 4");
    EXPECT_EQ(where.pointValue, 5u);
    EXPECT_EQ(back.time, meas.time);
    EXPECT_EQ(back.occupationTime.getMilliseconds(), 45000u); // the occupation's length
    SDI::GPSAntHeightImplC backHeight;
    ASSERT_TRUE(back.getAntHeight(backHeight));
    EXPECT_FLOAT_EQ(backHeight.height, 1.6f);
    SDI::GPSDOPsImplC backDops;
    ASSERT_TRUE(back.getDOPs(backDops));
    EXPECT_EQ(backDops.hdop, 12);
    EXPECT_EQ(backDops.vdop, 21);
    EXPECT_EQ(backDops.tdop, 9);
    unsigned char a = 0, b = 0;
    ASSERT_TRUE(back.getSatInfo(a, b));
    EXPECT_EQ(a, 9);
    EXPECT_EQ(b, 8);

    std::strcpy(where.pointId, "Ecke 5");
    where.pointValue = 6;
    height.height = 2.0f;
    SDI::GPSMeasDataImplC changed = meas;
    changed.setAntHeight(height);
    ASSERT_EQ(table->get_pfUpdateMdbPointRecord()(&changed, where), 0);
    SDI::GPSMeasDataImplC again;
    Point reread = point;
    ASSERT_EQ(table->get_pfReadMdbPointRecord()(&again, reread), 0);
    EXPECT_STREQ(reread.pointId, "Ecke 5");
    EXPECT_EQ(reread.pointValue, 6u);
    ASSERT_TRUE(again.getAntHeight(backHeight));
    EXPECT_FLOAT_EQ(backHeight.height, 2.0f);

    // A locator that names no record is a failure, not a success: a record
    // not there, told apart from a read that cannot be made.
    Point nowhere = point;
    nowhere.recordOffset += 3;
    EXPECT_EQ(table->get_pfReadMdbPointRecord()(&again, nowhere), SDI::NexoMdbInterface::READ_NOT_THERE);
    ASSERT_EQ(m_control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
    EXPECT_TRUE(readMdb(m_drives.logDir() / "points.m00").clean);
    m_control.setDataController(nullptr);
    Point unread = point;
    const int withoutController = table->get_pfReadMdbPointRecord()(&again, unread);
    EXPECT_NE(withoutController, 0);
    EXPECT_NE(withoutController, SDI::NexoMdbInterface::READ_NOT_THERE);
}

} // namespace
