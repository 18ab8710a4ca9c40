// The real baseline's rover logged through the position engine into a
// raw-data file, read back field by field from the file layout alone: the
// epochs, their satellites and ranges, the navigation data and a stored
// point of the engine's fixed position are there as they went in.
#include "Cpi/CPI_ResultCodes.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbFile.h"
#include "Dat/Dat_Mdb/DAT_MDB_MultiMDBControl.h"
#include "Dat/Dat_Mdb/tests/LoggingFixture.h"

#include <cmath>
#include <map>
#include <set>

namespace {

using namespace DAT::MDB;
using DatTest::get16;
using DatTest::get32;

struct EpochReadT {
    int64_t ms = 0;
    std::multiset<int> satellites;
    std::map<std::pair<int, int>, double> ranges; // (satellite, signal kind) -> metres
};

// A kind-120 payload as the file layout gives it.
EpochReadT readEpoch(const std::vector<uint8_t>& p)
{
    EpochReadT e;
    e.ms = static_cast<int64_t>(get16(p, 0)) * 604800000 + get32(p, 2);
    EXPECT_EQ(p[6], 14);
    EXPECT_EQ(p[7], 23);
    EXPECT_EQ(p[10], 180);
    size_t at = 11;
    while (at < p.size()) {
        const uint32_t word = get32(p, at);
        const int satellite = p[at + 4];
        at += 5;
        e.satellites.insert(satellite);
        if (!(word & 0x80)) {
            continue;
        }
        const int kind = word & 0x60;
        const double range = static_cast<int32_t>(get32(p, at + 6)) + get16(p, at + 10) / 65536.0;
        e.ranges[{satellite, kind}] = range;
        at += 12 + (kind == 0x60 ? 0 : 6);
    }
    EXPECT_EQ(at, p.size());
    return e;
}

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
    settings.setLoggingRateStatic(30000);
    settings.setObsSmoothing(false);
    SurveyInfoDataT info;
    std::snprintf(info.mdbName, sizeof info.mdbName, "baseline");
    ASSERT_EQ(control.setSurveyInfoData(info), CPI::RC_OK);
    ASSERT_EQ(control.setLogConfig(MultiMDBControlC::SURVEY_SLOT, settings), CPI::RC_OK);
    ASSERT_EQ(control.startLogging(MultiMDBControlC::SURVEY_SLOT), MultiMDBControlC::SURVEY_SLOT);
    ASSERT_TRUE(barrier.pass(control.getTask()));
    for (size_t k = 0; k < feed.rover.size(); ++k) {
        ASSERT_TRUE(feed.feed(k)) << k;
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
    meas.time = BSS::TIM::GpsC::fromTotalMs(last.ms);
    SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA point{};
    std::strcpy(point.pointId, "3040");
    ASSERT_EQ(control.storePoint(&position, &meas, point), CPI::RC_OK);
    ASSERT_EQ(control.stopLogging(MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
    control.stop(BSS::TSK::StopModeT{});
    control.waitForStop(BSS::TSK::CommandTaskC::STOP_ON_DESTRUCTION_MS);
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
            EXPECT_TRUE(ephemerides.insert(r.payload[1]).second) << "repeated ephemeris " << int(r.payload[1]);
        } else if (r.id == MDB_POINT) {
            points.push_back(r.payload);
        }
    }
    ASSERT_EQ(epochs.size(), feed.rover.size());
    for (size_t k = 0; k < epochs.size(); ++k) {
        const POS_OBSERVATION& in = feed.rover[k];
        EXPECT_EQ(epochs[k].ms, in.time.getTotalMs()) << k;
        std::multiset<int> satellites;
        for (const POS_OBS_CHANNEL& c : in.chan) {
            if (c.uiPrn != 0) {
                satellites.insert(c.uiPrn);
                const auto found = epochs[k].ranges.find({c.uiPrn, static_cast<int>(c.flags & 0x60)});
                ASSERT_NE(found, epochs[k].ranges.end()) << k << " " << int(c.uiPrn);
                EXPECT_NEAR(found->second, c.range, 1.0 / 65536.0) << k << " " << int(c.uiPrn);
            }
        }
        EXPECT_EQ(epochs[k].satellites, satellites) << k;
    }
    std::set<int> navigated;
    for (const auto& entry : feed.ephemerides) {
        navigated.insert(entry.first);
    }
    EXPECT_EQ(ephemerides, navigated);
    ASSERT_EQ(points.size(), 1u);
    const std::vector<uint8_t>& p = points.front();
    ASSERT_EQ(get16(p, 10) & 0x010, 0x010);
    // Blocks 0x001 (12) and 0x002 (38) come before the coordinates.
    const size_t coords = 12 + 12 + 38 + 4;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(DatTest::getDouble(p, coords + 8 * i), last.xyz[i]);
    }
}

} // namespace
