// Reference output reduction: observations minus ranges minus the common
// clock give back the corrections they were made of.
#include "Pos/Pos_Cal/CProcControl.h"
#include "Pos/Pos_Cal/CRtcmMsg.h"
#include "Pos/Pos_Cal/POS_CAL_StationGeometry.h"
#include "Pos/Pos_Orb/POS_ORB_OrbitTable.h"
#include "Pos/Pos_Orb/tests/RinexNav.h"

#include "TestSupport.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

using POS::CTL::StationObsT;

constexpr double kBase[3] = {-3976219.5082, 3382372.5671, 3652512.9849};
constexpr double kLambda1 = 0.1902936727983649;
// 2.5e-4 s times the speed of light is about 74,948 m, so any clock share left in a reduced range
// would far exceed the corrections of a few metres.
constexpr double kClock = 2.5e-4 * 299792458.0; // receiver clock bias (m)

// Builds one synthetic epoch whose answer is known in advance: orbits and geometry come first,
// then each observation is composed from its range, the clock and a chosen correction. The tests
// copy m_obs, pass it through reduce and compare what is left with m_correction. Channel c means
// the same satellite in the observations, the geometry and both arrays here.
class ReferenceReductionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TS_REQUIRE_DATA("gnss/07590920.05n");
        const std::string nav = TestSupport::dataPath("gnss/07590920.05n").string();
        // Marks all satellites unusable first; only those whose ephemeris is fitted below are set
        // back to 0.
        for (int16_t& h : m_sat.asHealth) {
            h = -1;
        }
        for (const POS_SAT_EPHEMERIS& e : PosTest::readRinexNav(nav)) {
            if (e.toe == 525600 && e.health == 0) {
                // Orbits and health are indexed from zero, asCurrent by PRN itself: PRN 7 uses
                // aOrbits[6] and asHealth[6], and asCurrent[7] holds 6.
                POS::ORB::OrbitT& slot = m_table.data().aOrbits[e.prn - 1];
                ASSERT_EQ(m_table.fitEphemeris(e, POS_GPS_TIME(1316, 525000000u), &slot), 0);
                m_table.data().asCurrent[e.prn] = static_cast<int16_t>(e.prn - 1);
                m_sat.asHealth[e.prn - 1] = 0;
            }
        }
        m_sat.pOrbits = &m_table.data();
        CProcControl control;
        control.setDefaults(0);
        control.getSettings(&m_settings);
        POS::CAL::clearStations(&m_stations);
        m_stations.aStation[0].lType = 1;
        m_stations.aStation[0].lMode = 4;
        std::memcpy(m_stations.aStation[0].pos.adXyz, kBase, sizeof kBase);
        POS::CAL::blockFromXyz(&m_stations.aStation[0].pos);

        // Geometry of every satellite above the horizon, then observations
        // made of range, clock and a known correction per satellite.
        std::memset(&m_obs, 0, sizeof m_obs);
        m_obs.tow = 525600.0;
        m_obs.week = 1316;
        int k = 0;
        for (int prn = 1; prn <= 32 && k < 12; ++prn) {
            if (m_table.data().asCurrent[prn] < 0) {
                continue;
            }
            m_obs.sat[k].prn = static_cast<int8_t>(prn);
            // A provisional range, there only so that the geometry can be computed; the composed
            // observation replaces it further down.
            m_obs.sat[k].range[0] = 2.2e7;
            m_obs.sat[k].flags[0] = POS::CTL::SO_SLOT_CODE;
            ++k;
        }
        m_obs.num_sats = static_cast<int16_t>(k);
        // Has to run before the observations are composed, because they are built on the dRange it
        // fills in.
        ASSERT_EQ(POS::CAL::updateGeometry(m_sat, m_settings, &m_stations, &m_obs, 1, 0, true, false, 1, nullptr), 0);
        for (int c = 0; c < 12; ++c) {
            POS::CTL::StationObsSatT& s = m_obs.sat[c];
            // A cleared channel stays in place as a gap with PRN 0, so later channels keep their
            // index. num_sats still counts the satellites from before this cut, while m_used
            // counts those that remain.
            if (s.prn == 0 || m_stations.aGeo[0][c].dZenith >= 90.0) {
                std::memset(&s, 0, sizeof s);
                continue;
            }
            // Differs for each channel, from -1.5 m at channel 0 to 2.57 m at channel 11, so a
            // mix-up of channels shows in the result.
            m_correction[c] = 0.37 * c - 1.5;
            m_ambiguity[c] = 1000.0 * (c + 1);
            const double observed = m_stations.aGeo[0][c].dRange + kClock + m_correction[c];
            for (int f = 0; f < 2; ++f) {
                s.range[f] = observed;
                // Phase is in cycles: the same metres divided by the wavelength of each frequency,
                // plus an ambiguity that the reduction must leave in place.
                s.phase[f] = observed / (f == 0 ? kLambda1 : 0.2442102134245683) + m_ambiguity[c];
                s.flags[f] = POS::CTL::SO_SLOT_CODE | POS::CTL::SO_SLOT_PHASE;
            }
            ++m_used;
        }
        ASSERT_GE(m_used, 5);
        m_msg.reset();
    }

    void request(OutRequestT* r) const
    {
        std::memset(r, 0, sizeof *r);
        r->cMode = 1;
        for (int c = 0; c < 12; ++c) {
            // Asks for the issue the geometry was computed with, so every channel matches until a
            // test changes one.
            r->ausIode[c] = m_stations.aGeo[0][c].cIode;
        }
    }

    POS::ORB::OrbitTableC m_table;
    POS::CAL::GeometrySatDataT m_sat{};
    EngineSettingsT m_settings{};
    POS::CAL::EngineStationsT m_stations{};
    StationObsT m_obs{};
    double m_correction[12] = {};
    double m_ambiguity[12] = {};
    int m_used = 0;
    CRtcmMsg m_msg;
};

TEST_F(ReferenceReductionTest, ObservationMinusRangeMinusClockGivesTheCorrections)
{
    StationObsT records[2] = {m_obs, m_obs};
    OutRequestT requests[2];
    request(&requests[0]);
    request(&requests[1]);
    ASSERT_EQ(m_msg.reduce(records, m_stations, requests, m_sat, 0, 2, 2), 0);
    EXPECT_EQ(records[0].num_sats, m_used);

    // What is left besides the correction is one common term, small against
    // the receiver clock: the weighted mean of the corrections.
    double common = 0.0;
    bool first = true;
    for (int c = 0; c < 12; ++c) {
        const POS::CTL::StationObsSatT& s = records[0].sat[c];
        if (s.prn == 0) {
            continue;
        }
        EXPECT_TRUE(s.flags[0] & 0x02) << "corrections bit";
        // The reduced range is the correction minus the common term, so this difference recovers
        // that term. With a correction of -1.5 and a common term of 0.5, the range is -2.0 and the
        // difference 0.5 again.
        const double left = m_correction[c] - s.range[0];
        if (first) {
            common = left;
            first = false;
        }
        EXPECT_NEAR(left, common, 1e-6) << static_cast<int>(s.prn);
        // The phase loses the same common term, in cycles, and keeps its ambiguity.
        EXPECT_NEAR(m_correction[c] / kLambda1 + m_ambiguity[c] - s.phase[0], common / kLambda1, 1e-5);
        // The second slot shares the first slot's clock terms.
        EXPECT_EQ(records[1].sat[c].range[0], s.range[0]);
    }
    // A weighted mean of the corrections lies between -1.5 and 2.57 m, hence the bound of 3.
    EXPECT_LT(std::fabs(common), 3.0);
    EXPECT_EQ(m_msg.previous().dTime, 525600.0);
}

TEST_F(ReferenceReductionTest, LowSatellitesOnlyGivePlainMeans)
{
    double sum = 0.0;
    for (int c = 0; c < 12; ++c) {
        if (m_obs.sat[c].prn != 0) {
            // Only the zenith angle changes; dRange still fits the observations. For channels 0 to
            // 4 alone the plain mean would be -0.76, leaving 0.74 m on channel 4.
            m_stations.aGeo[0][c].dZenith = 75.0;
            sum += m_correction[c];
        }
    }
    StationObsT record = m_obs;
    OutRequestT req;
    request(&req);
    ASSERT_EQ(m_msg.reduce(&record, m_stations, &req, m_sat, 0, 1, 2), 0);
    for (int c = 0; c < 12; ++c) {
        if (record.sat[c].prn != 0) {
            EXPECT_NEAR(m_correction[c] - record.sat[c].range[0], sum / m_used, 1e-6);
        }
    }
    // Nothing below 70 degrees: the reference record holds no satellite.
    EXPECT_EQ(m_msg.previous().aucSatTable[record.sat[0].prn], 0xFF);
}

TEST_F(ReferenceReductionTest, UnknownIssueRemovesTheChannel)
{
    StationObsT record = m_obs;
    OutRequestT req;
    request(&req);
    int victim = 0;
    // Channel 0 may be a gap; the search ends because SetUp insists on at least five satellites.
    while (record.sat[victim].prn == 0) {
        ++victim;
    }
    // A broadcast IODE has eight bits, so 999 can match no orbit.
    req.ausIode[victim] = 999;
    ASSERT_EQ(m_msg.reduce(&record, m_stations, &req, m_sat, 0, 1, 2), 0);
    EXPECT_EQ(record.sat[victim].prn, 0);
    EXPECT_EQ(record.num_sats, m_used - 1);
}

TEST(RtcmClock, SmoothingNeedsAnIntervalAndStopsAtAJump)
{
    CRtcmMsg msg;
    msg.reset();
    double current[2][3] = {{10.0, 10.0, 0.0}, {0.5, 0.5, 0.0}};
    const double previous[2][3] = {{9.0, 0.0, 0.0}, {0.4, 0.0, 0.0}};
    // The refused call must also leave current untouched: the next check starts from 10.0 and
    // expects 9.01, whereas smoothing twice would give 9.0001.
    EXPECT_EQ(msg.smoothClock(2, -1.0, current, previous), RTCM_NO_DT);
    EXPECT_EQ(msg.smoothClock(2, 1.0, current, previous), 0);
    EXPECT_NEAR(current[0][0], 0.01 * 10.0 + 0.99 * 9.0, 1e-12);
    EXPECT_NEAR(current[1][0], 0.01 * 0.5 + 0.99 * 0.4, 1e-12);
    EXPECT_EQ(current[0][1], 10.0); // no previous value: kept
    // 300 against a previous 9.0 is a step of 291, which is reported as a jump and kept
    // unsmoothed.
    double jump[2][3] = {{300.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
    EXPECT_EQ(msg.smoothClock(1, 1.0, jump, previous), RTCM_CLOCK_JUMP);
    EXPECT_EQ(jump[0][0], 300.0);
}

} // namespace
