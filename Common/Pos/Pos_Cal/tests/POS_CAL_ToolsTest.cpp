/*
 * Tests the store of computed solutions and the table of satellite elevations and azimuths. In the
 * store, records are kept by index and a slot maps a station's position or velocity to one of
 * them, so a record has to be stored and mapped before getOutput can return it. Output can be
 * rotated into the local frame, for which each record carries its own rotation rows. The elevation
 * tests fit orbits from a navigation file, run updates at chosen times and compare the table with
 * positions taken directly from the ephemerides.
 */
#include "Pos/Pos_Cal/CCompInfo.h"
#include "Pos/Pos_Cal/CElevAzimuth.h"
#include "Pos/Pos_Cal/POS_CAL_Geodesy.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Orb/POS_ORB_OrbitTable.h"
#include "Pos/Pos_Orb/tests/RinexNav.h"

#include "TestSupport.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <filesystem>
#include <memory>

namespace {

// A record at the station 3040 of the test recordings with its local rotation.
CompInfoRecT recordAt3040(double time)
{
    CompInfoRecT r;
    initCompInfoRec(&r);
    POS::CAL::PosBlockT block{};
    block.adXyz[0] = -3978242.4348;
    block.adXyz[1] = 3382841.1715;
    block.adXyz[2] = 3649902.7667;
    // Derives the geodetic coordinates and the three rotation rows from the Cartesian position, so
    // that all fields copied below describe the same point.
    POS::CAL::blockFromXyz(&block);
    std::memcpy(r.adXyz, block.adXyz, sizeof r.adXyz);
    std::memcpy(r.adLocal, block.adGeo, sizeof r.adLocal);
    std::memcpy(r.adRotNorth, block.adRotNorth, sizeof r.adRotNorth);
    std::memcpy(r.adRotEast, block.adRotEast, sizeof r.adRotEast);
    std::memcpy(r.adRotUp, block.adRotUp, sizeof r.adRotUp);
    r.dTime = time;
    r.sStatus = 0;
    return r;
}

} // namespace

TEST(CompInfo, SlotsRecordsAndSnapshot)
{
    auto info = std::make_unique<CCompInfo>();
    ASSERT_EQ(info->init(true), 0);
    // After init(true) station 5 is already mapped to record 5, while station 1 has no record yet.
    EXPECT_EQ(info->getSlot(5, 0), 5);
    EXPECT_EQ(info->getSlot(1, 0), COMP_NO_RECORD);
    CompInfoRecT out;
    double xyz[3] = {1, 1, 1};
    EXPECT_EQ(info->getPosition(3, xyz), COMP_NO_POSITION);
    // The output is cleared on failure too; the ones set before show that the call wrote it.
    EXPECT_EQ(xyz[0], 0.0);
    EXPECT_EQ(info->getRecord(&out, 8), COMP_NO_POSITION);
    // Station 2 is refused as a slot, whereas station 0 is accepted and merely has no position
    // yet.
    EXPECT_EQ(info->getOutput(2, 1, &out, nullptr), COMP_BAD_SLOT);
    EXPECT_EQ(info->getOutput(0, 1, &out, nullptr), COMP_NO_POSITION);

    CompInfoRecT r = recordAt3040(1000.0);
    r.cStation = 1;
    r.lQuality = 4;
    info->storeRecord(r, 0);
    info->storeRecord(r, 5);
    // Records 0 and 5 hold the same station and quality; the search returns 5.
    EXPECT_EQ(info->findRecord(1, 4), 5);
    EXPECT_EQ(info->findRecord(1, 3), -1);
    info->setSlot(1, 5, 0);
    info->setSlot(1, 7, 2); // no such kind: nothing changes
    // Has to be initialised, because getSlotPair keeps what the variable held and moves it to the
    // upper 16 bits.
    uint32_t pair = 0;
    info->getSlotPair(1, &pair);
    // The low byte is the position slot, record 5, and the high byte the velocity slot, where 0xFF
    // means nothing is mapped.
    EXPECT_EQ(pair, 0xFF05u);
    info->getSlotPair(9, &pair);
    // Station 9 has no slots and adds 0xFFFF at the bottom, while the earlier 0xFF05 has moved up.
    EXPECT_EQ(pair, 0xFF05FFFFu);

    // A position without velocity still comes out, with 2849.
    EXPECT_EQ(info->getOutput(1, 1, &out, nullptr), COMP_NO_VELOCITY);
    EXPECT_EQ(out.adXyz[0], r.adXyz[0]);

    info->takeSnapshot(2);
    // The status changes after the snapshot was taken; the 0 expected below shows that the
    // snapshot is a copy and not a view of record 5.
    info->setStatus(5, 7);
    CompInfoRecT snapshot[2];
    info->getSnapshot(1, snapshot);
    EXPECT_EQ(snapshot[0].sStatus, 0);
    // No velocity was mapped, so its half of the snapshot is marked unusable by -1.
    EXPECT_EQ(snapshot[1].sStatus, -1);
    info->cleanup();
}

TEST(CompInfo, PublishedSolutionOfAnEarlierEpochLeavesTheLaterOneMapped)
{
    struct Case {
        double mappedTime; // -1: nothing mapped
        double publishedTime;
        bool mapped;
    };
    // Times are seconds of the week, so the order has to be judged across its end: 5.0 after
    // 604795.0 is a step of 10 s forwards, not 604790 s back.
    const Case cases[] = {
        {-1.0, 1000.0, true},       // an empty slot takes it
        {1000.0, 1000.0, true},     // the same epoch
        {1000.0, 1000.004, true},   // the same epoch within 5 ms
        {1000.0, 1030.0, true},     // a later epoch
        {1030.0, 1000.0, false},    // an earlier one: the position task's later solution stays
        {5.0, 604795.0, false},     // earlier across the week's end
        {604795.0, 5.0, true},      // later across the week's end
    };
    for (const Case& c : cases) {
        CCompInfo info;
        ASSERT_EQ(info.init(false), 0);
        if (c.mappedTime != -1.0) {
            info.storeRecord(recordAt3040(c.mappedTime), 2);
            // The mapped solution sits in record 2 and the published one goes to record 1, so the
            // slot number alone tells which of them won.
            info.setSlot(1, 2, 0);
        }
        const CompInfoRecT published = recordAt3040(c.publishedTime);
        EXPECT_EQ(info.publishRecord(published, 1, 1, 0), c.mapped) << c.mappedTime << " " << c.publishedTime;
        EXPECT_EQ(info.getSlot(1, 0), c.mapped ? 1 : 2) << c.mappedTime << " " << c.publishedTime;
        CompInfoRecT record;
        ASSERT_EQ(info.getRecord(&record, 1), 0);
        EXPECT_EQ(record.dTime, c.publishedTime) << "the record is kept either way";
    }
}

TEST(CompInfo, CovarianceRoundTripAndVelocityInLocalFrame)
{
    CCompInfo info;
    ASSERT_EQ(info.init(false), 0);
    CompInfoRecT pos = recordAt3040(1000.0);
    pos.lCovKind = 1;
    // The order is xx, xy, yy, xz, yz, zz, so the trace is 4 + 3 + 9 = 16.
    const double cov[6] = {4.0, 0.5, 3.0, -0.2, 0.3, 9.0};
    std::memcpy(pos.adCov, cov, sizeof cov);
    CompInfoRecT vel = pos;
    // 1 m/s straight up.
    for (int i = 0; i < 3; ++i) {
        // The up row of the rotation is a unit vector in ECEF, so the local velocity must come out
        // as 0, 0, 1.
        vel.adXyz[i] = pos.adRotUp[i];
    }
    info.storeRecord(pos, 2);
    info.storeRecord(vel, 3);
    info.setSlot(0, 2, 0);
    info.setSlot(0, 3, 1);
    CompInfoRecT p, v;
    ASSERT_EQ(info.getOutput(0, 2, &p, &v), 0);
    EXPECT_EQ(p.lCovKind, 2);
    EXPECT_NEAR(v.adLocal[0], 0.0, 1e-12);
    EXPECT_NEAR(v.adLocal[1], 0.0, 1e-12);
    EXPECT_NEAR(v.adLocal[2], 1.0, 1e-12);
    // The trace does not change under a rotation; back to ECEF gives the input.
    EXPECT_NEAR(p.adCov[0] + p.adCov[2] + p.adCov[5], 16.0, 1e-12);
    // Rotates in place with the rotation rows of p, so p has to keep the rotation it was output
    // with.
    rotateCovToEcef(p.adCov, p);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(p.adCov[i], cov[i], 1e-12) << i;
    }
}

TEST(CompInfo, SpeedAndHeightLimitIsStrict)
{
    struct Case {
        double height, speed;
        int16_t expected;
    };
    // Output is refused only when both limits are exceeded: 600 m/s passes at exactly 18000 m, and
    // 18000.1 m passes at exactly 500 m/s.
    const Case cases[] = {{18000.0, 600.0, 0}, {18000.1, 500.0, 0}, {18000.1, 500.1, COMP_LIMIT_EXCEEDED}};
    for (const Case& c : cases) {
        CCompInfo info;
        ASSERT_EQ(info.init(false), 0);
        CompInfoRecT pos = recordAt3040(1.0);
        pos.adLocal[2] = c.height;
        CompInfoRecT vel = pos;
        // The whole speed is put into one component, so the magnitude equals c.speed.
        vel.adLocal[0] = c.speed;
        vel.adLocal[1] = vel.adLocal[2] = 0.0;
        info.storeRecord(pos, 0);
        info.storeRecord(vel, 1);
        info.setSlot(0, 0, 0);
        info.setSlot(0, 1, 1);
        CompInfoRecT p, v;
        EXPECT_EQ(info.getOutput(0, 2, &p, &v), c.expected) << c.height << " " << c.speed;
        // Without a velocity output the limit is not applied, so even the third case returns its
        // position.
        EXPECT_EQ(info.getOutput(0, 2, &p, nullptr), 0);
    }
}

// Every healthy ephemeris of one reference time goes both into the satellite store and, as a
// fitted orbit, into m_table. m_ephemerides keeps the originals by PRN as the independent
// reference.
class ElevAzimuthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TS_REQUIRE_DATA("gnss/30400920.05n");
        const std::string nav = TestSupport::dataPath("gnss/30400920.05n").string();
        // The store is global and has to be initialised before ephemerides are added to it.
        POS::SAT::init();
        for (const POS_SAT_EPHEMERIS& e : PosTest::readRinexNav(nav)) {
            if (e.toe == 525600 && e.health == 0) {
                m_ephemerides[e.prn] = e;
                EXPECT_EQ(CPI::RC_OK, POS_SAT_NewEphemeris(e));
                POS::ORB::OrbitT& slot = m_table.data().aOrbits[e.prn - 1];
                ASSERT_EQ(m_table.fitEphemeris(e, POS_GPS_TIME(1316, 525000000u), &slot), 0);
                m_table.data().asCurrent[e.prn] = static_cast<int16_t>(e.prn - 1);
            }
        }
        ASSERT_GT(m_ephemerides.size(), 5u);
        ASSERT_EQ(m_elev.init(true), 0);
    }

    POS::ORB::OrbitTableC m_table;
    std::map<int, POS_SAT_EPHEMERIS> m_ephemerides;
    CElevAzimuth m_elev;
    const double m_station[3] = {-3978242.4348, 3382841.1715, 3649902.7667};
};

TEST_F(ElevAzimuthTest, NeverComputedSatellitesAreComputedFirstAndMatchTheBroadcastOrbit)
{
    const double t = 525600.0;
    // A single update is enough to compute every satellite that has an orbit, since none has been
    // computed before.
    m_elev.update(0, t, 1316, m_table.data(), m_station);
    ElevAzTableT table{};
    m_elev.getStation(0, &table);
    POS::CAL::PosBlockT block{};
    std::memcpy(block.adXyz, m_station, sizeof block.adXyz);
    POS::CAL::blockFromXyz(&block);
    for (const auto& [prn, e] : m_ephemerides) {
        const ElevAzEntryT& entry = table.aEntry[prn];
        ASSERT_EQ(entry.cComputed, 1) << prn;
        EXPECT_EQ(entry.lHealthy, 1);
        // The Kepler orbit at transmission time, turned by the Earth's rotation in flight.
        double sat[3];
        // One flight time of 0.075 s serves all satellites. An error of 0.01 s moves a satellite
        // by some 40 m, about 0.0001 degrees seen from the ground and well inside the tolerances
        // below.
        ASSERT_EQ(POS::SAT::satPosFromEphemeris(e, t - 0.075, sat), 0);
        double zenith = 0.0, azimuth = 0.0, distance = 0.0;
        POS::CAL::directionTo(block, sat, &zenith, &azimuth, &distance);
        // The table holds elevations while directionTo returns zenith angles, hence the 90
        // degrees.
        EXPECT_NEAR(entry.dElevation, 90.0 - zenith, 0.01) << prn;
        EXPECT_NEAR(entry.dAzimuth, azimuth, 0.02) << prn;
    }
    // Entries are indexed by PRN, so index 0 belongs to no satellite and stays empty.
    EXPECT_EQ(table.aEntry[0].cSat, 0);
    EXPECT_EQ(table.dMergeTime, t);
}

TEST_F(ElevAzimuthTest, BudgetAgeingRolloverAndVanishingEphemeris)
{
    m_elev.update(0, 604790.0, 1316, m_table.data(), m_station);
    ElevAzTableT before{};
    m_elev.getStation(0, &before);
    // Mark all in use as the position component does: current and young, nothing to do.
    for (ElevAzEntryT& e : before.aEntry) {
        // getStation returned a copy, so the marks take effect only through mergeStation below.
        e.lInUse = e.cSat != 0 ? 1 : 0;
    }
    m_elev.mergeStation(0, before);
    // Nine seconds later the entries are still young, and unchanged entry times prove that none
    // was recomputed.
    m_elev.update(0, 604800.0 - 1.0, 1316, m_table.data(), m_station);
    ElevAzTableT after{};
    m_elev.getStation(0, &after);
    for (int s = 1; s <= 32; ++s) {
        EXPECT_EQ(after.aEntry[s].dTime, before.aEntry[s].dTime) << s;
    }
    // Ten seconds into the next week is 20 s later: still not stale.
    m_elev.update(0, 10.0, 1317, m_table.data(), m_station);
    // From 604790 s of week 1316 to 10 s of week 1317 is 20 s. Comparing seconds of the week alone
    // would give a large negative age.
    m_elev.getStation(0, &after);
    for (int s = 1; s <= 32; ++s) {
        EXPECT_EQ(after.aEntry[s].dTime, before.aEntry[s].dTime) << s;
    }
    // An orbit that disappears clears its entry.
    const int prn = m_ephemerides.begin()->first;
    // -1 means that the satellite has no current orbit; the fitted data in aOrbits is left in
    // place.
    m_table.data().asCurrent[prn] = -1;
    // Time and week are the same as in the last update, so only the missing orbit can change the
    // entry.
    m_elev.update(0, 10.0, 1317, m_table.data(), m_station);
    m_elev.getStation(0, &after);
    EXPECT_EQ(after.aEntry[prn].cSat, 0);
    EXPECT_EQ(after.aEntry[prn].cComputed, 0);
}
