// Station and channel geometry per epoch on the broadcast orbits of a real
// navigation file.
#include "Pos/Pos_Cal/CProcControl.h"
#include "Pos/Pos_Cal/POS_CAL_StationGeometry.h"
#include "Pos/Pos_Orb/POS_ORB_OrbitTable.h"
#include "Pos/Pos_Orb/tests/RinexNav.h"

#include "TestSupport.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

using POS::CAL::ChannelGeoT;
using POS::CAL::EngineStationsT;

// ECEF metres. The same coordinates are given to blockFromXyz, so they have to describe a real
// point near the Earth's surface.
constexpr double kRover[3] = {-3978242.4348, 3382841.1715, 3649902.7667};

// Each test starts from orbits fitted to broadcast ephemerides and from station 0 placed at
// kRover. epoch() then writes one observation set and update() runs the geometry on it; the
// results are read from m_stations.aGeo[0], where channel k belongs to m_prns[k].
class StationGeometryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TS_REQUIRE_DATA("gnss/30400920.05n");
        const std::string nav = TestSupport::dataPath("gnss/30400920.05n").string();
        // Start every satellite at -1, so that only those whose orbit fit succeeds below get the
        // healthy value 0.
        for (int16_t& h : m_sat.asHealth) {
            h = -1;
        }
        for (const POS_SAT_EPHEMERIS& e : PosTest::readRinexNav(nav)) {
            // A single reference time gives at most one usable set per satellite and keeps all
            // orbits valid around 525600 s. The size is tested before the push, so the eighth
            // satellite is still taken and a ninth is not.
            if (e.toe == 525600 && e.health == 0 && m_prns.size() < 8) {
                // Orbits and health are indexed by PRN - 1, but asCurrent by the PRN itself, with
                // the orbit slot as its value. PRN 7 therefore uses aOrbits[6], asCurrent[7] = 6
                // and asHealth[6].
                POS::ORB::OrbitT& slot = m_table.data().aOrbits[e.prn - 1];
                ASSERT_EQ(m_table.fitEphemeris(e, POS_GPS_TIME(1316, 525000000u), &slot), 0);
                m_table.data().asCurrent[e.prn] = static_cast<int16_t>(e.prn - 1);
                m_sat.asHealth[e.prn - 1] = 0;
                m_prns.push_back(e.prn);
            }
        }
        ASSERT_GE(m_prns.size(), 5u);
        // This is a pointer into m_table, not a copy, so the table has to live as long as m_sat is
        // used; both are members of the fixture.
        m_sat.pOrbits = &m_table.data();
        m_control.setDefaults(0);
        m_control.getSettings(&m_settings);
        POS::CAL::clearStations(&m_stations);
        // Only the Cartesian coordinates are copied in; blockFromXyz has to follow so that the
        // rest of the block agrees with them. clearStations comes first because it would wipe the
        // position.
        std::memcpy(m_stations.aStation[0].pos.adXyz, kRover, sizeof kRover);
        POS::CAL::blockFromXyz(&m_stations.aStation[0].pos);
        m_stations.aStation[0].lMode = 4;
    }

    // One station with pseudoranges of about the right size.
    void epoch(double t)
    {
        // Clearing the whole structure removes channels and flags of the previous epoch, since the
        // loop below fills only the first num_sats entries.
        std::memset(&m_obs, 0, sizeof m_obs);
        m_obs.tow = t;
        m_obs.week = 1316;
        m_obs.num_sats = static_cast<int16_t>(m_prns.size());
        for (size_t k = 0; k < m_prns.size(); ++k) {
            m_obs.sat[k].prn = static_cast<int8_t>(m_prns[k]);
            // All satellites share one rough range. Its light time, 2.2e7 m / 299792458 m/s =
            // 0.0734 s, is what later separates the satellite time from the receive time.
            m_obs.sat[k].range[0] = 2.2e7;
            m_obs.sat[k].flags[0] = POS::CTL::SO_SLOT_CODE;
        }
    }

    int16_t update(bool force)
    {
        // Only the epoch in m_obs and the force flag vary between calls, so a difference in the
        // result comes from these or from the geometry kept in m_stations.
        return POS::CAL::updateGeometry(m_sat, m_settings, &m_stations, &m_obs, 1, 0, force, false, 1, nullptr);
    }

    POS::ORB::OrbitTableC m_table;
    POS::CAL::GeometrySatDataT m_sat{};
    std::vector<int> m_prns;
    CProcControl m_control;
    EngineSettingsT m_settings{};
    EngineStationsT m_stations{};
    POS::CTL::StationObsT m_obs{};
};

TEST_F(StationGeometryTest, SeenAgainWithinFiveSecondsIsPropagated)
{
    epoch(525600.0);
    ASSERT_EQ(update(false), 0);
    ChannelGeoT first[POS::CAL::GEO_CHANNELS];
    // The next update overwrites aGeo, so the first result has to be copied before it is compared.
    std::memcpy(first, m_stations.aGeo[0], sizeof first);
    for (size_t k = 0; k < m_prns.size(); ++k) {
        EXPECT_EQ(first[k].cValid, 1);
        EXPECT_GT(first[k].dWeight, 0.0);
        EXPECT_GT(first[k].dRange, 1.9e7);
    }

    epoch(525601.0);
    ASSERT_EQ(update(false), 0);
    ChannelGeoT propagated[POS::CAL::GEO_CHANNELS];
    std::memcpy(propagated, m_stations.aGeo[0], sizeof propagated);
    // The same epoch is run again with force set, which gives a full computation as the reference
    // for the propagated values saved just before.
    epoch(525601.0);
    ASSERT_EQ(update(true), 0);
    for (size_t k = 0; k < m_prns.size(); ++k) {
        const ChannelGeoT& recomputed = m_stations.aGeo[0][k];
        // Not recomputed: the state still belongs to the first epoch.
        EXPECT_EQ(propagated[k].dSatTimeUsed, first[k].dSatTimeUsed) << m_prns[k];
        // dSatTime follows the new epoch although dSatTimeUsed does not, so the two fields
        // together tell a propagated channel from a recomputed one.
        EXPECT_NEAR(propagated[k].dSatTime - first[k].dSatTime, 1.0, 1e-6);
        // A second-order step over one second.
        EXPECT_NEAR(propagated[k].dRange, recomputed.dRange, 0.05) << m_prns[k];
        EXPECT_NEAR(propagated[k].dRangeRate, recomputed.dRangeRate, 0.05) << m_prns[k];
    }

    // Six seconds on the satellites are computed anew.
    epoch(525607.0);
    // The age counts from the forced computation at 525601, so it is 6 s here and beyond the limit
    // of five.
    ASSERT_EQ(update(false), 0);
    for (size_t k = 0; k < m_prns.size(); ++k) {
        // The expected time is the epoch less the light time of 2.2e7 m. A channel that had only
        // been propagated would still show a time about 6 s earlier, far outside the tolerance.
        EXPECT_NEAR(m_stations.aGeo[0][k].dSatTimeUsed, 525607.0 - 0.0734, 0.01) << m_prns[k];
    }
}

TEST_F(StationGeometryTest, ModelCorrectionsAndHeightLimitOfTheTroposphere)
{
    epoch(525600.0);
    ASSERT_EQ(update(false), 0);
    int above = 0;
    for (size_t k = 0; k < m_prns.size(); ++k) {
        const ChannelGeoT& g = m_stations.aGeo[0][k];
        // The satellites were picked by ephemeris and not by visibility, so some may be below the
        // horizon; these have no tropospheric delay and skip the remaining checks.
        if (g.dZenith > 90.0) {
            EXPECT_EQ(g.dTropo, 0.0); // below the horizon
            continue;
        }
        ++above;
        // The delay straight up is about 2.3 m near sea level and grows towards the horizon, so 2
        // m is a lower bound for any visible satellite.
        EXPECT_GT(g.dTropo, 2.0);
        EXPECT_NEAR(g.adCorrMetres[0], -(g.adIono[0] + g.dTropo), 1e-9);
        EXPECT_NEAR(g.adCorrMetres[1], -(g.adIono[1] + g.dTropo), 1e-9);
        // The ionosphere delays the code but advances the phase, so its sign differs between the
        // two corrections while the troposphere keeps its sign. With 5 m and 3 m, the code
        // correction is -8 m and the phase correction is +2 m expressed in L1 cycles.
        EXPECT_NEAR(g.adCorrCycles[0], (g.adIono[0] - g.dTropo) * POS::CAL::INVERSE_LAMBDA1, 1e-9);
        EXPECT_NEAR(g.adIono[1], g.adIono[0] * POS::CAL::L2_IONO_FACTOR, 1e-12);
    }
    // Without this the loop could pass by skipping every satellite.
    EXPECT_GE(above, 3);
    // 45 km up: no tropospheric delay.
    m_stations.aStation[0].pos.adGeo[2] = 45000.0;
    // The height was changed in the geodetic coordinates only, so the Cartesian ones have to be
    // derived again before the update uses the block.
    POS::CAL::blockFromGeo(&m_stations.aStation[0].pos);
    epoch(525600.0);
    // The epoch equals the previous one, so the stored geometry is zero seconds old; force makes
    // the update compute with the new height.
    ASSERT_EQ(update(true), 0);
    for (size_t k = 0; k < m_prns.size(); ++k) {
        EXPECT_EQ(m_stations.aGeo[0][k].dTropo, 0.0);
    }
}

TEST_F(StationGeometryTest, EpochOutsideTheWeekStopsTheUpdate)
{
    epoch(604800.5);
    // A week has 604800 s, so this time of week lies half a second past its end.
    EXPECT_EQ(update(false), POS::CAL::GEO_EPOCH_OUTSIDE_WEEK);
}

TEST(AreaCorrection, AppliedUpTo180SecondsOld)
{
    EngineStationsT stations;
    POS::CAL::clearStations(&stations);
    stations.aStation[0].pos.adGeo[0] = 35.0;
    stations.aStation[0].pos.adGeo[1] = 139.0;
    stations.aStation[1].pos.adGeo[0] = 35.01;
    stations.aStation[1].pos.adGeo[1] = 139.02;
    POS::CAL::AreaCorrectionT area{};
    area.cPresent = 1;
    area.lEnabled = 1;
    area.usCount = 1;
    // The last four numbers are the north and east gradients, first 50 and -20 for the ionosphere,
    // then 30 and 40 for the troposphere, as the expected values below combine them.
    area.aEntry[0] = {7, 0, 0, 50, -20, 30, 40};
    ChannelGeoT& g = stations.aGeo[1][0];
    g.cSat = 7;
    g.cValid = 1;
    g.dZenith = 30.0;
    g.dSatTime = 1000.0;
    double f[2];
    area.dRefTime = 1000.0 - 181.0;
    POS::CAL::areaCorrection(area, &stations, 1, 0, f);
    EXPECT_EQ(f[0], 0.0);
    EXPECT_EQ(g.dTropo, 0.0);

    area.dRefTime = 1000.0 - 179.0;
    POS::CAL::areaCorrection(area, &stations, 1, 0, f);
    const double dLat = 0.01 * POS::CAL::DEG_TO_RAD, dLon = 0.02 * POS::CAL::DEG_TO_RAD;
    const double c = std::cos(35.01 * POS::CAL::DEG_TO_RAD);
    // With dLat = 1.745e-4, dLon = 3.491e-4 and c = 0.819 the bracket is 0.00524 + 0.01144 =
    // 0.01667, which gives a delay of about 0.00106.
    EXPECT_NEAR(g.dTropo, 0.0637 * (30 * dLat + 40 * dLon * c), 1e-12);
    // The satellite is 60 degrees high, one third of a semicircle, so x = 0.53 - 0.3333 = 0.1967
    // and the slant factor 1 + 16 x^3 is about 1.122.
    const double x = 0.53 - (60.0 * POS::CAL::DEG_TO_RAD) / M_PI;
    const double iono = 0.0637 * (1.0 + 16.0 * x * x * x) * (50 * dLat - 20 * dLon * c);
    // The factors are 60/77 and 77/60, the ratio of the L2 to the L1 frequency and its inverse.
    // Their quotient (77/60)^2 = 1.647 is the ratio of the ionospheric delays on L2 and L1.
    EXPECT_NEAR(f[0], iono * 0.7792207792207791, 1e-12);
    EXPECT_NEAR(f[1], iono * 1.2833333333333334, 1e-12);

    // A satellite without an entry, or with another issue, makes the
    // correction unusable.
    area.aEntry[0].cCheckIssue = 1;
    area.aEntry[0].cIssue = 9;
    g.cIode = 8;
    POS::CAL::areaCorrection(area, &stations, 1, 0, f);
    EXPECT_EQ(g.cValid, -1);
}

} // namespace

namespace {

TEST(TropoToStation, FollowsTheOtherStationsDelay)
{
    EngineStationsT stations;
    POS::CAL::clearStations(&stations);
    const POS::CAL::TropoMeteoT surface{18.0, 1013.25, 0.5, 0.0, 0.0, 3};
    for (int s = 0; s < 2; ++s) {
        stations.aStation[s].pos.adGeo[0] = 35.0;
        stations.aStation[s].pos.adGeo[2] = s == 0 ? 50.0 : 150.0;
        POS::CAL::reduceMeteo(stations.aStation[s].pos.adGeo[2], 35.0, surface, &stations.aStation[s].aMeteo[0]);
        ChannelGeoT& g = stations.aGeo[s][2];
        g.cSat = 12;
        g.cValid = 1;
        g.dZenith = 40.0;
        int16_t status = 0;
        POS::CAL::tropoDelay(40.0, stations.aStation[s].aMeteo[0], &g.dTropo, &status, nullptr, true);
    }
    // Both delays are saved here because a successful adjustment overwrites the one of station 1.
    const double own = stations.aGeo[1][2].dTropo, other = stations.aGeo[0][2].dTropo;
    EXPECT_EQ(POS::CAL::adjustTropoToStation(&stations, 0, 0, 2), 0);
    EXPECT_EQ(stations.aGeo[0][2].dTropo, other);
    stations.aGeo[0][2].cSat = 13; // no common satellite: nothing changes
    // The call returns 0 with or without a common satellite, so only the delay itself shows
    // whether an adjustment took place.
    EXPECT_EQ(POS::CAL::adjustTropoToStation(&stations, 1, 0, 2), 0);
    EXPECT_EQ(stations.aGeo[1][2].dTropo, own);
    stations.aGeo[0][2].cSat = 12;
    EXPECT_EQ(POS::CAL::adjustTropoToStation(&stations, 1, 0, 2), 0);
    // 100 m higher: the delay of the lower station less the slab between them.
    const double adjusted = stations.aGeo[1][2].dTropo;
    EXPECT_LT(adjusted, other);
    // About 30 mm of vertical delay per 100 m, divided by cos 40 = 0.766, makes 39 mm along the
    // path; the test allows 5 mm.
    EXPECT_NEAR(other - adjusted, 0.030 / std::cos(40.0 * POS::CAL::DEG_TO_RAD), 0.005);
}

} // namespace
