// The real baseline's rover logged through the position engine into a
// raw-data file, read back field by field from the file layout alone: the
// epochs, their satellites and ranges, the navigation data and a stored
// point of the engine's fixed position are there as they went in; with the
// firmware's system controller in between, auto points and external events
// carry the positions the status and event controllers gave them.
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdv/Cdv_Mec/tests/MeasEngDouble.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbFile.h"
#include "Dat/Dat_Mdb/DAT_MDB_MultiMDBControl.h"
#include "Dat/Dat_Mdb/tests/LoggingFixture.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qsc/Qsc_Evt/QSC_EVT_EventController.h"
#include "Qsc/Qsc_Svy/QSC_SVY_Occupation.h"
#include "TestSupport.h"

#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <set>

namespace {

using namespace DAT::MDB;
using DatTest::get16;
using DatTest::get32;

// Feeds a recorded rover session through the position engine and checks the raw-data files that
// logging writes. The tests drain the tasks after each epoch, stop logging and only then read the
// file, decoding payloads by byte offset so that the writer's own code is not used to judge it.
// The first test feeds logging straight from the engine; the others put the system controller in
// between and drain it before the logging control. Decoded values are compared with the recorded
// input or with the positions the controllers report.
struct EpochReadT {
    int64_t ms = 0;
    std::multiset<int> satellites;
    std::map<std::pair<int, int>, double> ranges; // (satellite, signal kind) -> metres
};

// A kind-120 payload as the file layout gives it.
EpochReadT readEpoch(const std::vector<uint8_t>& p)
{
    EpochReadT e;
    // The week is widened before the multiplication: week 2300 times 604800000 ms is about
    // 1.39e12, far beyond 32 bits.
    e.ms = static_cast<int64_t>(get16(p, 0)) * 604800000 + get32(p, 2);
    EXPECT_EQ(p[6], 14);
    EXPECT_EQ(p[7], 23);
    EXPECT_EQ(p[10], 180);
    size_t at = 11;
    // Entries vary in length, so each one must be decoded to find the next: 5 bytes without bit
    // 0x80, otherwise 17 for kind 0x60 and 23 for the other kinds.
    while (at < p.size()) {
        const uint32_t word = get32(p, at);
        const int satellite = p[at + 4];
        at += 5;
        e.satellites.insert(satellite);
        if (!(word & 0x80)) {
            continue;
        }
        const int kind = word & 0x60;
        // Whole metres are a signed 32-bit number, followed by a 16-bit fraction in steps of
        // 1/65536 m; a fraction of 32768 adds 0.5 m.
        const double range = static_cast<int32_t>(get32(p, at + 6)) + get16(p, at + 10) / 65536.0;
        e.ranges[{satellite, kind}] = range;
        at += 12 + (kind == 0x60 ? 0 : 6);
    }
    // A wrong entry length would shift every later entry, so the walk has to end exactly on the
    // last byte.
    EXPECT_EQ(at, p.size());
    return e;
}

using XyzT = std::array<double, 3>;

// Goes through a geodetic point to earth-centred x, y and z, so that differences on all three axes
// are in metres and can be interpolated linearly.
XyzT cartesian(const ODM::PositionC& position)
{
    POS_POINT point{};
    CSC::convertPositionToPoint(position, point);
    POS_COORDS xyz{};
    POS_CTL_Geo2Cart(point.coords, &xyz);
    return {xyz.c[0], xyz.c[1], xyz.c[2]};
}

// The positions a status controller announces, by the epoch they belong to.
class PositionLogC : public BSS::TSK::ObserverC {
public:
    // Attaches at once, so the log must be made before the first epoch whose position is wanted.
    explicit PositionLogC(CSC::CommonStatusControllerC& status) : m_status(status) { attach(status.getPositionSubject()); }
    // Notifications with the handle 0xFFFF or a non-zero parameter are passed over, as are handles
    // whose position can't be fetched. A second position for the same epoch replaces the first.
    void update(unsigned short handle, unsigned long param) override
    {
        POS::PositionC position;
        POS::GPSMeasDataC meas;
        if (handle != 0xFFFF && param == 0 && m_status.getPosition(handle, &position, &meas) == CPI::RC_OK) {
            std::lock_guard<std::mutex> lock(m_mutex);
            byEpoch[QSC::SVY::OccupationC::epochOf(meas).getTotalMs()] = cartesian(position);
        }
    }
    std::map<int64_t, XyzT> byEpoch; // read once detached

private:
    CSC::CommonStatusControllerC& m_status;
    std::mutex m_mutex;
};

// Member order matters: the task manager is constructed first and destroyed last. Members of a
// derived fixture come later still, so its controllers also find the task manager in place.
struct RealBaselineLogTest : ::testing::Test {
    DatTest::TaskManagerT taskManager;
    DatTest::DrivesT drives;
    PosTest::BaselineFeedC feed;
};

TEST_F(RealBaselineLogTest, LoggedSessionCarriesTheEpochsSatellitesAndPositions)
{
    REAL_BASELINE_REQUIRE_DATA();
    ASSERT_TRUE(feed.load());
    // As the measurement engine hands them over: time-synchronised, with a
    // measurement type.
    for (POS_OBSERVATION& epoch : feed.rover) {
        epoch.status |= 0x02;
        epoch.kind = 100;
    }
    ASSERT_TRUE(feed.configure(true));

    BSS::HAL::HardwareControllerC hardware;
    constexpr unsigned long GB = 1ul << 30;
    hardware.getMemDeviceController()->setFreeMemorySpace(GB, GB, GB, GB, GB, GB, GB, GB, 0x0F, true);
    MultiMDBControlC control;
    control.setHardwareController(&hardware);
    control.init(BSS::TSK::StartModeT{});
    control.start(BSS::TSK::StartModeT{});
    PosTest::BarrierC barrier;

    MdbConfigRecorderC settings;
    settings.setDefaultParams();
    settings.setMdbLogMode(2);
    // In milliseconds, the same spacing as the recording's epochs, so each epoch fed is expected
    // as one record in the file.
    settings.setLoggingRateStatic(30000);
    settings.setObsSmoothing(false);
    SurveyInfoDataT info;
    std::snprintf(info.mdbName, sizeof info.mdbName, "baseline");
    ASSERT_EQ(control.setSurveyInfoData(info), CPI::RC_OK);
    ASSERT_EQ(control.setLogConfig(MultiMDBControlC::SURVEY_SLOT, settings), CPI::RC_OK);
    ASSERT_EQ(control.startLogging(MultiMDBControlC::SURVEY_SLOT), MultiMDBControlC::SURVEY_SLOT);
    // Lets the logging task work off the start before the first epoch arrives; otherwise that
    // epoch could be missing from the file.
    ASSERT_TRUE(barrier.pass(control.getTask()));
    for (size_t k = 0; k < feed.rover.size(); ++k) {
        ASSERT_TRUE(feed.feed(k)) << k;
        // Draining after each epoch keeps the feed from running ahead of the logging task.
        ASSERT_TRUE(barrier.pass(control.getTask())) << k;
    }
    // The engine's last fixed position, stored as a point.
    ASSERT_FALSE(feed.request.positions.empty());
    const PosTest::BaselineFeedC::PositionT& last = feed.request.positions.back();
    ODM::PositionC position;
    position.getCRS() = ODM::CoordinateReferenceSystemC(ODM::CoordinateReferenceSystemC::CoordSystemKindT{1},
                                                        ODM::CoordinateReferenceSystemC::GeodeticDatumKindT{0},
                                                        ODM::CoordinateReferenceSystemC::HeightKindT{1});
    position.getCoords() = ODM::CoordinatePointC(last.xyz[0], last.xyz[1], last.xyz[2]);
    SDI::GPSMeasDataImplC meas;
    // The point takes the time of the fixed position it stores, not the time of the call.
    meas.time = BSS::TIM::GpsC::fromTotalMs(last.ms);
    SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA point{};
    std::strcpy(point.pointId, "3040");
    ASSERT_EQ(control.storePoint(&position, &meas, point), CPI::RC_OK);
    ASSERT_EQ(control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
    control.stop(BSS::TSK::StopModeT{});
    // The file is read only after the task has ended, so nothing is writing to it any more.
    EXPECT_TRUE(control.waitForStop(TestSupport::HANG_BOUND_MS));
    control.cleanup(BSS::TSK::StopModeT{});

    const DatTest::FileT file = DatTest::readMdb(drives.logDir() / "baseline.m00");
    ASSERT_TRUE(file.clean);
    std::vector<EpochReadT> epochs;
    std::set<int> ephemerides;
    std::vector<std::vector<uint8_t>> points;
    for (const DatTest::RecordT& r : file.records) {
        if (r.id == MDB_OBSERVATION) {
            epochs.push_back(readEpoch(r.payload));
        } else if (r.id == MDB_EPHEMERIS) {
            // Payload byte 1 is the satellite number. The insert reports false for a number
            // already seen, so each satellite may have only one ephemeris record in the file.
            EXPECT_TRUE(ephemerides.insert(r.payload[1]).second) << "repeated ephemeris " << int(r.payload[1]);
        } else if (r.id == MDB_POINT) {
            points.push_back(r.payload);
        }
    }
    ASSERT_EQ(epochs.size(), feed.rover.size());
    for (size_t k = 0; k < epochs.size(); ++k) {
        const POS_OBSERVATION& in = feed.rover[k];
        EXPECT_EQ(epochs[k].ms, in.time.getTotalMs()) << k;
        // A multiset, since a satellite tracked on two signals fills two channels and must appear
        // twice in the file as well.
        std::multiset<int> satellites;
        for (const POS_OBS_CHANNEL& c : in.chan) {
            // Number 0 marks an unused channel, which must not appear in the record.
            if (c.uiPrn != 0) {
                satellites.insert(c.uiPrn);
                // The same mask as in readEpoch, so both sides build the same key.
                const auto found = epochs[k].ranges.find({c.uiPrn, static_cast<int>(c.flags & 0x60)});
                ASSERT_NE(found, epochs[k].ranges.end()) << k << " " << int(c.uiPrn);
                // The tolerance is one step of the stored fraction, about 0.015 mm.
                EXPECT_NEAR(found->second, c.range, 1.0 / 65536.0) << k << " " << int(c.uiPrn);
            }
        }
        EXPECT_EQ(epochs[k].satellites, satellites) << k;
    }
    std::set<int> navigated;
    for (const auto& entry : feed.ephemerides) {
        navigated.insert(entry.first);
    }
    // Equal sets mean that no satellite's navigation data is missing and none was added.
    EXPECT_EQ(ephemerides, navigated);
    ASSERT_EQ(points.size(), 1u);
    const std::vector<uint8_t>& p = points.front();
    ASSERT_EQ(get16(p, 10) & 0x010, 0x010);
    // Blocks 0x001 (12) and 0x002 (38) come before the coordinates.
    const size_t coords = 12 + 12 + 38 + 4;
    for (int i = 0; i < 3; ++i) {
        // Compared exactly, because the file keeps full doubles and nothing may be rounded on the
        // way.
        EXPECT_EQ(DatTest::getDouble(p, coords + 8 * i), last.xyz[i]);
    }
}

// The firmware's system controller between engine and logging: the
// recording's rover as the measurement engine hands it over (time-
// synchronised, with a measurement type), RTK on or off.
class SystemLogTest : public RealBaselineLogTest {
protected:
    // Wires the chain from the engine outwards: the system controller is connected and started
    // before the logging control is given it. Call it once, before any epoch is fed.
    void start(bool rtk)
    {
        ASSERT_TRUE(feed.load());
        for (POS_OBSERVATION& epoch : feed.rover) {
            epoch.status |= 0x02;
            epoch.kind = 100;
        }
        ASSERT_TRUE(feed.configure(rtk));
        // Connected through the base class first and then through the derived class; TearDown
        // disconnects in the reverse order.
        static_cast<CSC::CommonSystemControllerC&>(system).connect(feed.engine.engine);
        system.connect(feed.engine.engine);
        system.init(BSS::TSK::StartModeT{});
        system.start(BSS::TSK::StartModeT{});
        constexpr unsigned long GB = 1ul << 30;
        hardware.getMemDeviceController()->setFreeMemorySpace(GB, GB, GB, GB, GB, GB, GB, GB, 0x0F, true);
        control.setHardwareController(&hardware);
        control.setSystemController(&system);
        control.init(BSS::TSK::StartModeT{});
        control.start(BSS::TSK::StartModeT{});
        // Set last, so a failed assertion above leaves it false and TearDown does not stop tasks
        // that were never started.
        m_started = true;
    }
    void TearDown() override
    {
        if (!m_started) {
            return;
        }
        // Logging stops first because it holds a pointer to the system controller, which therefore
        // has to outlast its task.
        control.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(control.waitForStop(TestSupport::HANG_BOUND_MS));
        control.cleanup(BSS::TSK::StopModeT{});
        system.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(system.waitForStop(TestSupport::HANG_BOUND_MS));
        system.cleanup(BSS::TSK::StopModeT{});
        system.disconnect(feed.engine.engine);
        static_cast<CSC::CommonSystemControllerC&>(system).disconnect(feed.engine.engine);
    }
    // The order follows the data: the system controller's task may still post to logging while it
    // drains, so logging is drained second. Swapped, the call could return with work still queued
    // for logging.
    bool settle() { return barrier.pass(system.getTask()) && barrier.pass(control.getTask()); }
    // The name becomes the file's stem, so "auto" is read back as auto.m00. Settings that belong
    // to the start, such as auto points or event inputs, are made before this call.
    void startSurveyLog(const MdbConfigRecorderC& settings, const char* name)
    {
        SurveyInfoDataT info;
        std::snprintf(info.mdbName, sizeof info.mdbName, "%s", name);
        ASSERT_EQ(control.setSurveyInfoData(info), CPI::RC_OK);
        ASSERT_EQ(control.setLogConfig(MultiMDBControlC::SURVEY_SLOT, settings), CPI::RC_OK);
        ASSERT_EQ(control.startLogging(MultiMDBControlC::SURVEY_SLOT), MultiMDBControlC::SURVEY_SLOT);
        ASSERT_TRUE(settle());
    }

    QSC::CorvoSystemControllerC system;
    BSS::HAL::HardwareControllerC hardware;
    MultiMDBControlC control;
    PosTest::BarrierC barrier;

private:
    bool m_started = false;
};

// Auto points by time are taken from the status controller's positions.
TEST_F(SystemLogTest, AutoPointsAreTakenFromTheStatusPositions)
{
    REAL_BASELINE_REQUIRE_DATA();
    start(true);
    MdbConfigRecorderC settings;
    settings.setDefaultParams();
    settings.setMdbLogMode(0); // no epochs: points only
    settings.setAutoLoggigOn(true);
    settings.setAutoLoggingCriteria(0);
    // Week 0 and 60000 ms, here a span of one minute rather than a date.
    settings.setCriteriaTime(BSS::TIM::GpsC(0, 60000));
    ASSERT_EQ(control.setAutoLogConfig(MultiMDBControlC::SURVEY_SLOT, settings), CPI::RC_OK);
    startSurveyLog(settings, "auto");
    ASSERT_EQ(control.startAutoLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
    EXPECT_EQ(control.startAutoLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_NOTOK); // already running
    // Twenty epochs at 30 s cover ten minutes, so about ten points are due; the bounds below work
    // out as 8 and 11, leaving room for epochs without a position and for the ends.
    const size_t epochs = 20;
    for (size_t k = 0; k < epochs; ++k) {
        ASSERT_TRUE(feed.feed(k)) << k;
        ASSERT_TRUE(settle()) << k;
    }
    // The count and the last point are fetched while the log is still running, and compared with
    // the file after it is closed.
    uint32_t counted = 0;
    ASSERT_EQ(control.getAutoPointCount(MultiMDBControlC::SURVEY_SLOT, counted), CPI::RC_OK);
    ODM::PositionC lastPosition;
    SDI::GPSMeasDataImplC lastMeas;
    ASSERT_EQ(control.getLastPoint(MultiMDBControlC::SURVEY_SLOT, lastPosition, lastMeas), CPI::RC_OK);
    ASSERT_EQ(control.stopAutoLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
    ASSERT_EQ(control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);

    const DatTest::FileT file = DatTest::readMdb(drives.logDir() / "auto.m00");
    ASSERT_TRUE(file.clean);
    std::vector<std::vector<uint8_t>> points;
    for (const DatTest::RecordT& r : file.records) {
        EXPECT_NE(r.id, MDB_OBSERVATION);
        if (r.id == MDB_POINT) {
            points.push_back(r.payload);
        }
    }
    // One point a minute of the 30 s epochs that had a position.
    ASSERT_GE(points.size(), epochs / 2 - 2);
    ASSERT_LE(points.size(), epochs / 2 + 1);
    EXPECT_EQ(points.size(), counted);
    for (const std::vector<uint8_t>& p : points) {
        // A week is a whole number of minutes, so the time of week alone shows whether a point
        // falls on a full minute.
        EXPECT_EQ(get32(p, 2) % 60000, 0u); // on the criterion's time
        EXPECT_EQ(p[19], 6);                // auto point class
        EXPECT_TRUE(get32(p, 20) & (1u << 2));
    }
    // The last point's coordinates: blocks 0x001, 0x002, 0x004 and 0x008
    // as present come before them, then confidence, class and subclass.
    const std::vector<uint8_t>& last = points.back();
    const uint16_t content = get16(last, 10);
    ASSERT_TRUE(content & 0x010);
    size_t at = 12 + 12 + 38;
    at += (content & 0x004) ? 5 : 0;
    // This block starts with a count byte followed by 6 bytes per entry, so two entries take 13
    // bytes. The count is found only after the 0x004 block has been skipped; with both blocks and
    // two entries the coordinates start at 62 + 5 + 13 + 4 = 84.
    at += (content & 0x008) ? 1 + 6 * last[at] : 0;
    at += 4;
    const double expected[3] = {lastPosition.getCoords().getOrd1(), lastPosition.getCoords().getOrd2(),
                                lastPosition.getCoords().getOrd3()};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(DatTest::getDouble(last, at + 8 * i), expected[i]);
    }
}

// An external event between two epochs is logged as an event point with
// the position the event controller interpolated for its time (the
// engine's float positions, which are the ones it interpolates between).
TEST_F(SystemLogTest, AnEventBetweenTwoEpochsIsLoggedWithItsInterpolatedPosition)
{
    REAL_BASELINE_REQUIRE_DATA();
    start(false);
    // Made before the first epoch, so the positions on both sides of the event are recorded.
    PositionLogC announced(*system.getCorvoStatusController());
    CDV::MEC::TEST::MeasEngDoubleC engine;
    QSC::EVT::EventControllerC* events = system.getEventController();
    ASSERT_EQ(events->attachMEController(&engine), CPI::RC_OK);
    events->enablePositionCalc(1, true);
    // Input 1 is registered for the survey log before logging starts, and is the same input whose
    // position calculation is enabled above.
    ASSERT_EQ(control.setEventLogInfo(MultiMDBControlC::SURVEY_SLOT, 1, 0), CPI::RC_OK);
    MdbConfigRecorderC settings;
    settings.setDefaultParams();
    settings.setMdbLogMode(2);
    settings.setLoggingRateStatic(30000);
    settings.setObsSmoothing(false);
    startSurveyLog(settings, "event");
    // Epochs 0 to 7 go in before the event and epoch 8 after it, which gives the interpolation a
    // position on each side.
    const size_t k = 7;
    for (size_t i = 0; i <= k; ++i) {
        ASSERT_TRUE(feed.feed(i)) << i;
        ASSERT_TRUE(settle()) << i;
    }
    // 12.345 s after epoch k; its position waits for epoch k + 1.
    BSS::TIM::GpsC at = feed.rover[k].time;
    at += 12345;
    CIO::QX2::Msg08BodyT body{};
    body.uiValue1 = 1;
    // Time of week and week both come from the shifted time, so they agree even if the added
    // seconds cross into a new week.
    body.ulValue2 = static_cast<uint32_t>(at.getMilliseconds());
    body.ulValue3 = 640;
    body.unValue4 = at.getWeek();
    engine.raiseEvent(body);
    // The event has to be taken in before the next epoch is fed, or it would no longer arrive
    // between the two.
    ASSERT_TRUE(settle());
    ASSERT_TRUE(feed.feed(k + 1));
    ASSERT_TRUE(settle());
    // One pass drains the system controller before logging, so anything logging posts back during
    // it is reached only by a second pass.
    ASSERT_TRUE(settle());
    QSC::EVT::ExtEventC event;
    ASSERT_EQ(events->getExtEvent(events->getExtEventHandleLast(1), 1, event), CPI::RC_OK);
    ASSERT_GE(event.positionTime, 0.0);
    ASSERT_EQ(control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
    events->detachMEController(&engine);
    // Ends the notifications before byEpoch is read below without its lock.
    announced.detach();

    const DatTest::FileT file = DatTest::readMdb(drives.logDir() / "event.m00");
    ASSERT_TRUE(file.clean);
    std::vector<std::vector<uint8_t>> logged;
    for (const DatTest::RecordT& r : file.records) {
        // Bit 0x800 marks a point that carries an event block, which keeps other points out of the
        // count.
        if (r.id == MDB_POINT && (get16(r.payload, 10) & 0x800)) {
            logged.push_back(r.payload);
        }
    }
    ASSERT_EQ(logged.size(), 1u);
    const std::vector<uint8_t>& p = logged.front();
    EXPECT_EQ(get16(p, 0), at.getWeek());
    EXPECT_EQ(get32(p, 2), static_cast<uint32_t>(at.getMilliseconds()));
    ASSERT_EQ(get16(p, 10) & 0x010, 0x010); // with coordinates
    // The event block closes the payload: one byte for the input, then four for the nanoseconds.
    // Counting from the end makes these checks independent of the blocks before it.
    EXPECT_EQ(p[p.size() - 5], 1);           // input
    EXPECT_EQ(get32(p, p.size() - 4), 640u); // nanoseconds
    // Block 0x001 (12), then confidence, class and subclass (4).
    const size_t coords = 12 + 12 + 4;
    const double kept[3] = {event.position.getCoords().getOrd1(), event.position.getCoords().getOrd2(),
                            event.position.getCoords().getOrd3()};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(DatTest::getDouble(p, coords + 8 * i), kept[i]) << "axis " << i;
    }

    // That position lies on the line between the positions the status
    // controller announced for the neighbouring epochs, at the event's share
    // of the interval.
    const auto positionAt = [&](size_t epoch) {
        const auto found = announced.byEpoch.find(feed.rover[epoch].time.getTotalMs());
        EXPECT_NE(found, announced.byEpoch.end()) << "no position at epoch " << epoch;
        return found != announced.byEpoch.end() ? found->second : XyzT{};
    };
    const XyzT before = positionAt(k);
    const XyzT after = positionAt(k + 1);
    const XyzT got = cartesian(event.position);
    // With epochs 30 s apart this is 12345 / 30000 = 0.4115, so an axis going from 100 m to 110 m
    // should give 104.115 m.
    const double r = 12345.0 / static_cast<double>(feed.rover[k + 1].time.getTotalMs() - feed.rover[k].time.getTotalMs());
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[i], before[i] + r * (after[i] - before[i]), 1e-3) << "axis " << i;
    }
}

} // namespace
