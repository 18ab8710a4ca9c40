/*
 * Checks the polynomial fit of the orbit table and its evaluation by COrbit. The fixture reads
 * real broadcast ephemerides from a RINEX navigation file; its tests fit some of them at chosen
 * times and compare the result with independently computed positions and clocks, with numerical
 * derivatives, or with other fits. The last two tests need no data file, as they build an orbit or
 * a satellite state by hand to check status codes, the week change of the clock and the sign of
 * the clock term.
 */
#include "Pos/Pos_Cal/COrbit.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Orb/POS_ORB_OrbitTable.h"
#include "Pos/Pos_Orb/tests/RinexNav.h"
#include "Cpi/CPI_ResultCodes.h"

#include "TestSupport.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

constexpr const char* kNavFile = "gnss/30400920.05n";
constexpr uint16_t kWeek = 1316;

// One instant of one fitted orbit. The table takes five instants per satellite, at -10, 440, 890,
// 1223 and 1790 s from the fit time. The centre is 890 s after the fit, so the first and last lie
// exactly on the ends of the 900 s half window, where a polynomial is weakest.
struct OrbitReference {
    int prn;
    uint32_t toe;
    uint32_t fitTime;   // seconds of week the orbit is fitted at
    double time;        // seconds of week evaluated
    double x, y, z;     // m
    double clock;       // s
};

// Independent evaluation of the broadcast orbit and clock formulas, made once with
//   python3 Common/Pos/Pos_Orb/tests/broadcast_orbit_reference.py 30400920.05n
//       3:518400:600 1:525600:-1800 7:518400:3600 19:518400:10700
const OrbitReference kReference[] = {
    { 3, 518400, 519000, 518990.000, -24540372.6668, -10531104.4215, -573935.6864, 9.672423740111961e-05},
    { 3, 518400, 519000, 519440.000, -24419936.2419, -10659264.0096, -1958365.2280, 9.672647760381570e-05},
    { 3, 518400, 519000, 519890.000, -24230061.2875, -10763964.1932, -3334506.6776, 9.672874997783659e-05},
    { 3, 518400, 519000, 520223.000, -24044396.7121, -10828852.1593, -4344093.5331, 9.673045002366816e-05},
    { 3, 518400, 519000, 520790.000, -23639542.1532, -10920197.4412, -6038727.6375, 9.673337597455577e-05},
    { 1, 525600, 523800, 523790.000, -13226629.9016, -14316240.7232, 18242573.4885, 3.966496028679972e-04},
    { 1, 525600, 523800, 524240.000, -12184893.9894, -14222980.6597, 19031211.8250, 3.966511524566219e-04},
    { 1, 525600, 523800, 524690.000, -11099309.7844, -14154566.2078, 19739181.5911, 3.966527280123937e-04},
    { 1, 525600, 523800, 525023.000, -10270785.3814, -14121689.2964, 20209391.5138, 3.966539086241764e-04},
    { 1, 525600, 523800, 525590.000, -8817632.6227, -14103651.5336, 20901629.9993, 3.966559431881707e-04},
    { 7, 518400, 522000, 521990.000, 1796138.3629, 16344705.4677, 21298944.5677, -1.361729036450102e-04},
    { 7, 518400, 522000, 522440.000, 628879.1223, 16150007.8546, 21510558.1308, -1.361862139936032e-04},
    { 7, 518400, 522000, 522890.000, -552186.3030, 15982868.0059, 21633061.5330, -1.361995383447866e-04},
    { 7, 518400, 522000, 523223.000, -1431849.5066, 15877658.4327, 21666013.8900, -1.362094120668741e-04},
    { 7, 518400, 522000, 523790.000, -2933751.8201, 15735662.5518, 21608935.2583, -1.362262608418650e-04},
    {19, 518400, 529100, 529090.000, -16534278.6440, -9614173.8570, -18318388.2375, -1.746905218237754e-05},
    {19, 518400, 529100, 529540.000, -15498758.6128, -9920685.9783, -19042947.4562, -1.746990247695061e-05},
    {19, 518400, 529100, 529990.000, -14433890.0034, -10263711.8740, -19684762.9142, -1.747076375407878e-05},
    {19, 518400, 529100, 530323.000, -13630449.5834, -10541433.0900, -20104772.6381, -1.747140701755710e-05},
    {19, 518400, 529100, 530890.000, -12239757.6457, -11061210.2516, -20709318.4453, -1.747251136687567e-05},
};

} // namespace

class OrbitFitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TS_REQUIRE_DATA(kNavFile);
        m_ephemerides = PosTest::readRinexNav(TestSupport::dataPath(kNavFile).string());
        // Catches a file that was found but hardly parsed, before the tests look for single
        // records in it.
        ASSERT_GT(m_ephemerides.size(), 100u);
    }

    // Returns the first record with this PRN and toe, or null. The pointer leads into
    // m_ephemerides, so that vector must not change while a test uses it.
    const POS_SAT_EPHEMERIS* find(int prn, uint32_t toe) const
    {
        for (const POS_SAT_EPHEMERIS& e : m_ephemerides) {
            if (e.prn == prn && e.toe == toe) {
                return &e;
            }
        }
        return nullptr;
    }

    std::vector<POS_SAT_EPHEMERIS> m_ephemerides;
};

TEST_F(OrbitFitTest, PolynomialMatchesBroadcastFormulasInsideWindow)
{
    // One table serves all the cases, so a filter state left over from an earlier fit would show
    // up as an error in a later one.
    POS::ORB::OrbitTableC table;
    COrbit evaluator;
    for (const OrbitReference& r : kReference) {
        const POS_SAT_EPHEMERIS* e = find(r.prn, r.toe);
        ASSERT_NE(e, nullptr) << r.prn;
        POS::ORB::OrbitT orbit{};
        // The fit time is turned into milliseconds in 32 bits; the largest, 529100 s, gives
        // 529100000 and fits.
        ASSERT_EQ(table.fitEphemeris(*e, POS_GPS_TIME(kWeek, r.fitTime * 1000u), &orbit), CPI::RC_OK);
        EXPECT_EQ(orbit.sPrn, r.prn);
        EXPECT_EQ(orbit.sIod, e->iode);
        EXPECT_DOUBLE_EQ(orbit.dCentreTime, r.fitTime + 890.0);
        SatStateT state{};
        int16_t iodc = 0;
        // The status must be 0 at the window's ends as well, for instance at 518990 s and 520790 s
        // for a centre at 519890 s.
        EXPECT_EQ(evaluator.satelliteState(kWeek, r.time, orbit, &state, &iodc), 0);
        EXPECT_EQ(iodc, static_cast<int16_t>(e->iodc));
        EXPECT_NEAR(state.adPos[0], r.x, 1e-3) << r.prn << " " << r.time;
        EXPECT_NEAR(state.adPos[1], r.y, 1e-3) << r.prn << " " << r.time;
        EXPECT_NEAR(state.adPos[2], r.z, 1e-3) << r.prn << " " << r.time;
        // At the speed of light 3e-12 s is about 0.9 mm, so the clock is held to the same accuracy
        // as the 1 mm of the position.
        EXPECT_NEAR(state.dClock, r.clock, 3e-12) << r.prn << " " << r.time;
    }
}

// The two outer instants are 1 s apart, so the plain difference of their positions is already a
// velocity in metres per second, and that of their velocities an acceleration. The middle instant
// is the window's centre, 519000 + 890 s.
TEST_F(OrbitFitTest, VelocityIsTheDerivativeOfThePosition)
{
    POS::ORB::OrbitTableC table;
    COrbit evaluator;
    POS::ORB::OrbitT orbit{};
    ASSERT_EQ(table.fitEphemeris(*find(3, 518400), POS_GPS_TIME(kWeek, 519000000u), &orbit), CPI::RC_OK);
    SatStateT before{}, after{}, at{};
    evaluator.satelliteState(kWeek, 519889.5, orbit, &before, nullptr);
    evaluator.satelliteState(kWeek, 519890.5, orbit, &after, nullptr);
    evaluator.satelliteState(kWeek, 519890.0, orbit, &at, nullptr);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(at.adVel[c], after.adPos[c] - before.adPos[c], 1e-3);
        EXPECT_NEAR(at.adAcc[c], after.adVel[c] - before.adVel[c], 1e-6);
    }
}

// Fits at moments of one second, up to the week's last, are one orbit,
// centred 890 s after that second; the next second is another fit.
TEST_F(OrbitFitTest, FitsWithinOneSecondAreTheSameOrbit)
{
    POS::ORB::OrbitTableC table;
    struct CaseT {
        const POS_SAT_EPHEMERIS* ephemeris;
        POS_GPS_TIME second;
    };
    // The second case moves toe and toc close to the week's end, so that the age check accepts a
    // fit at 604799 s. Its centre then lies in the following week, at 889 s.
    POS_SAT_EPHEMERIS acrossWeek = *find(3, 518400);
    acrossWeek.toe = 604000;
    acrossWeek.toc = 604000;
    const CaseT cases[] = {
        {find(3, 518400), POS_GPS_TIME(kWeek, 519000000u)},
        {&acrossWeek, POS_GPS_TIME(kWeek, 604799000u)},
    };
    for (const CaseT& c : cases) {
        POS::ORB::OrbitT atSecond{};
        ASSERT_EQ(table.fitEphemeris(*c.ephemeris, c.second, &atSecond), CPI::RC_OK);
        const POS_GPS_TIME centre = POS::ORB::orbitCentre(atSecond);
        // Compared as total milliseconds, since the seconds of week alone would jump back in the
        // case that crosses the week.
        EXPECT_EQ(centre.getTotalMs() - c.second.getTotalMs(), POS::ORB::CENTRE_AHEAD_MS);
        // The first and last millisecond of the second and one between them, where rounding
        // instead of cutting would move the 999 ms case to the next second.
        for (const uint32_t late : {1u, 200u, 999u}) {
            POS::ORB::OrbitT later{};
            ASSERT_EQ(table.fitEphemeris(*c.ephemeris, c.second + late, &later), CPI::RC_OK);
            // A byte comparison, stricter than a tolerance: the coefficients have to be identical,
            // not merely close.
            EXPECT_EQ(std::memcmp(&later, &atSecond, sizeof later), 0) << late << " ms late";
        }
        POS::ORB::OrbitT next{};
        ASSERT_EQ(table.fitEphemeris(*c.ephemeris, c.second + 1000u, &next), CPI::RC_OK);
        EXPECT_EQ(POS::ORB::orbitCentre(next).getTotalMs() - centre.getTotalMs(), 1000);
    }
}

// Covers the two ways a fit fails: an ephemeris too far from the time of the fit, and orbit data
// the position function refuses.
TEST_F(OrbitFitTest, EphemerisOutsideItsSpanIsNotFitted)
{
    POS::ORB::OrbitTableC table;
    POS::ORB::OrbitT orbit{};
    const POS_SAT_EPHEMERIS* e = find(3, 518400);
    // This is 10801 s after toe. The reference case of PRN 19 is fitted 10700 s after its toe and
    // has to succeed, so the two hold the limit from both sides.
    EXPECT_EQ(table.fitEphemeris(*e, POS_GPS_TIME(kWeek, (518400u + 10801u) * 1000u), &orbit),
              POS_RC_SAT_EPH_TOO_OLD);
    // The same second of the week as toe but one week later, which passes if the week is left out
    // of the age.
    EXPECT_EQ(table.fitEphemeris(*e, POS_GPS_TIME(kWeek + 1, 518400u * 1000u), &orbit), POS_RC_SAT_EPH_TOO_OLD);
    POS_SAT_EPHEMERIS low = *e;
    // A root of 4000 means a semi-major axis of 16000 km, far below a GPS orbit. The fit time
    // equals toe, so the age check passes and the error has to come from the positions.
    low.sqrt_a = 4000.0;
    EXPECT_EQ(table.fitEphemeris(low, POS_GPS_TIME(kWeek, 518400000u), &orbit), POS_RC_SAT_BAD_ORBIT);
}

// The position coefficients stay zero, as only the status and the clock are checked.
TEST(OrbitState, WindowAndWeekStatus)
{
    POS::ORB::OrbitT orbit{};
    orbit.sCentreWeek = 1316;
    orbit.dCentreTime = 1000.0;
    orbit.dHalfWindow = 900.0;
    orbit.uiDegree = 7;
    orbit.dClockRefTime = 604000.0;
    orbit.uiClockDegree = 1;
    // A drift of 1 with no offset makes the clock value equal to the seconds since the clock
    // reference, so it shows directly how the week change is handled.
    orbit.adClock[1] = 1.0;
    COrbit evaluator;
    SatStateT state{};
    // 2400 s is 1400 s from the centre and still accepted, while 2600 s, 1600 s away, is not: the
    // accepted span is wider than dHalfWindow.
    EXPECT_EQ(evaluator.satelliteState(1316, 2400.0, orbit, &state, nullptr), 0);
    EXPECT_EQ(evaluator.satelliteState(1316, 2600.0, orbit, &state, nullptr), COrbit::STATE_OUTSIDE_WINDOW);
    // Only 1300 s before the centre in real time, but the week number differs, and that is
    // reported as a status of its own.
    EXPECT_EQ(evaluator.satelliteState(1315, 604500.0, orbit, &state, nullptr), COrbit::STATE_OTHER_WEEK);
    // Clock reference late in the week: 100 - 604000 + 604800 = 900 s.
    evaluator.satelliteState(1316, 100.0, orbit, &state, nullptr);
    EXPECT_DOUBLE_EQ(state.dClock, 900.0);
}

// Station and satellite both lie on the x axis, so the geometry is the same in both calls and the
// ranges differ by the clock term alone.
TEST(OrbitState, ClockOffsetShortensRange)
{
    COrbit evaluator;
    SatStateT sat{};
    sat.adPos[0] = 26000000.0;
    const double station[3] = {6378137.0, 0.0, 0.0};
    RangeT without{}, with{};
    LineOfSightT los{};
    evaluator.rangeAndLos(station, sat, &without, &los);
    sat.dClock = 1e-3;
    evaluator.rangeAndLos(station, sat, &with, &los);
    // A satellite clock offset of 1e-3 s times 299792458 m/s is 299792.458 m, and a positive
    // offset makes the range shorter.
    EXPECT_NEAR(without.dRange - with.dRange, 299792.458, 1e-6);
    // The satellite is farther out on the x axis than the station, so -1 means that the unit
    // vector points from the satellite to the station.
    EXPECT_NEAR(los.adUnit[0], -1.0, 1e-9);
}
