/*
 * Checks the satellite store, the rover epoch store and the position request registry, which keep
 * their state behind free functions and are therefore initialised again by the fixtures. The two
 * stores are tested at a fixed GPS time, because ephemeris weeks and the static start depend on
 * the clock. Data goes in through the flat calls, a subject announces it, and the test reads it
 * back by satellite number, issue or handle. For epochs and interpolation requests the announced
 * event number is itself the handle, so the recorders are also the way to obtain one.
 */
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_PosRequests.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace CPI;

namespace {

// Keeps notifications in order. What the pair means depends on the subject: satellite and issue
// for an ephemeris, a handle first for epochs and interpolation requests.
struct StoresRecorder : BSS::TSK::ObserverC {
    explicit StoresRecorder(BSS::TSK::SubjectC* subject) { attach(subject); }
    void update(unsigned short event, unsigned long param) override { events.push_back({event, param}); }
    std::vector<std::pair<unsigned short, unsigned long>> events;
};

// The default reference time equals the clock set by the fixture, so an ephemeris made here is
// current unless a test says otherwise.
POS_SAT_EPHEMERIS ephemeris(uint8_t prn, int16_t iode, uint16_t week = 1316, uint32_t toe = 518400)
{
    POS_SAT_EPHEMERIS e{};
    e.prn = prn;
    e.valid = 1;
    e.iode = iode;
    e.week = week;
    e.toe = toe;
    e.sqrt_a = 5153.6;
    return e;
}

} // namespace

class SatelliteStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 518400000 ms is the start of the seventh day of week 1316.
        BSS::TIM::GpsC(1316, 518400000u).makeToCurrentTime();
        POS::SAT::init();
    }
};

// A satellite keeps two issues. Repeating issue 44 is accepted without a second notification, and
// after 45 and 46 have come, 44 is gone.
TEST_F(SatelliteStoreTest, SameIssueNotifiesOnceAndThirdDropsOldest)
{
    StoresRecorder recorder(POS::SAT::getEphemerisSubject());
    EXPECT_EQ(POS_SAT_NewEphemeris(ephemeris(5, 44)), RC_OK);
    EXPECT_EQ(POS_SAT_NewEphemeris(ephemeris(5, 44)), RC_OK);
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].first, 5);
    EXPECT_EQ(recorder.events[0].second, 44u);
    EXPECT_EQ(RC_OK, POS_SAT_NewEphemeris(ephemeris(5, 45)));
    EXPECT_EQ(RC_OK, POS_SAT_NewEphemeris(ephemeris(5, 46)));
    POS_SAT_EPHEMERIS out{};
    EXPECT_EQ(POS_SAT_GetEphemeris(5, 44, &out), RC_NA);
    EXPECT_EQ(POS_SAT_GetEphemeris(5, 45, &out), RC_OK);
    // Issue -1 asks for the newest one.
    EXPECT_EQ(POS_SAT_GetEphemeris(5, -1, &out), RC_OK);
    EXPECT_EQ(out.iode, 46);
}

TEST_F(SatelliteStoreTest, InvalidEphemerisIsReportedAsIgnored)
{
    StoresRecorder recorder(POS::SAT::getEphemerisSubject());
    // Satellite numbers end at 32. This case and the cleared valid mark are refused with RC_NA,
    // and neither notifies.
    POS_SAT_EPHEMERIS e = ephemeris(33, 1);
    EXPECT_EQ(POS_SAT_NewEphemeris(e), RC_NA);
    e = ephemeris(3, 1);
    e.valid = 0;
    EXPECT_EQ(POS_SAT_NewEphemeris(e), RC_NA);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(SatelliteStoreTest, IssueOfDataIsMatchedWhole)
{
    EXPECT_EQ(RC_OK, POS_SAT_NewEphemeris(ephemeris(7, 300)));
    EXPECT_EQ(RC_OK, POS_SAT_NewEphemeris(ephemeris(7, 12)));
    POS_SAT_EPHEMERIS out{};
    EXPECT_EQ(POS_SAT_GetEphemeris(7, 44, &out), RC_NA); // 300 & 0xFF == 44, not the same issue
    ASSERT_EQ(POS_SAT_GetEphemeris(7, 300, &out), RC_OK);
    EXPECT_EQ(out.iode, 300);
    // Zero is no satellite number, and asking for the newest issue does not change that.
    EXPECT_EQ(POS_SAT_GetEphemeris(0, -1, &out), RC_NA);
}

TEST_F(SatelliteStoreTest, EarlyToeLateInWeekBelongsToNextWeek)
{
    // 23:00 on the last day of week 1316.
    BSS::TIM::GpsC(1316, 604800000u - 3600000u).makeToCurrentTime();
    // The clock stands at 601200 s. Read as week 1316, a reference time of 3600 s would lie 597600
    // s back; in week 1317 it is 7200 s ahead, so the store corrects the week.
    EXPECT_EQ(RC_OK, POS_SAT_NewEphemeris(ephemeris(9, 10, 1316, 3600)));
    POS_SAT_EPHEMERIS out{};
    ASSERT_EQ(POS_SAT_GetEphemeris(9, -1, &out), RC_OK);
    EXPECT_EQ(out.week, 1317);
}

TEST_F(SatelliteStoreTest, AgeCheckAndEphemerisHealth)
{
    const POS_SAT_EPHEMERIS e = ephemeris(1, 1);
    // The limit of 10800 s, three hours, is inclusive: one millisecond more is too old.
    EXPECT_EQ(POS::SAT::checkEphemerisAge(e, BSS::TIM::GpsC(1316, 518400000u + 10800000u)), RC_OK);
    EXPECT_EQ(POS::SAT::checkEphemerisAge(e, BSS::TIM::GpsC(1316, 518400000u + 10800001u)), POS_RC_SAT_EPH_TOO_OLD);
    // Same second of the week but seven days later, so the week number has to enter the age.
    EXPECT_EQ(POS::SAT::checkEphemerisAge(e, BSS::TIM::GpsC(1317, 518400000u)), POS_RC_SAT_EPH_TOO_OLD);
    POS_SAT_EPHEMERIS sick = ephemeris(2, 1);
    sick.health = 1;
    EXPECT_EQ(RC_OK, POS_SAT_NewEphemeris(e));
    EXPECT_EQ(RC_OK, POS_SAT_NewEphemeris(sick));
    POS_SAT_HEALTH with{}, broadcast{};
    POS_SAT_GetHealth(&with, &broadcast);
    // Entries are indexed by satellite number minus one. 1 stands for healthy, 2 for unhealthy,
    // and 0 for a satellite without an ephemeris.
    EXPECT_EQ(broadcast.prn[0], 1);
    EXPECT_EQ(broadcast.prn[1], 2);
    EXPECT_EQ(broadcast.prn[2], 0);
    // Overrides count only when automatic is off.
    POS_SAT_HEALTH_OVERRIDES overrides{};
    overrides.automatic = 1;
    // Overrides satellite 2 to healthy. Once automatic is off this shows in the first result,
    // while the broadcast one keeps 2.
    overrides.prn[1][0] = 1;
    POS_SAT_SetHealthOverrideForPos(overrides);
    POS_SAT_GetHealth(&with, &broadcast);
    EXPECT_EQ(with.prn[1], 2);
    overrides.automatic = 0;
    POS_SAT_SetHealthOverrideForPos(overrides);
    POS_SAT_GetHealth(&with, &broadcast);
    EXPECT_EQ(with.prn[1], 1);
    EXPECT_EQ(broadcast.prn[1], 2);
}

TEST_F(SatelliteStoreTest, ElevationSortAndVisibleCount)
{
    StoresRecorder visible(POS::SAT::getVisibleSatsSubject());
    POS_SAT_ELEV_AZIMUTH table[32]{};
    for (int i = 0; i < 32; ++i) {
        // Satellites without data get an elevation below any real one, so they sort to the front.
        table[i].elev = static_cast<float>(-3.14159);
    }
    const int prns[] = {4, 17, 9, 30};
    const float elevations[] = {0.5f, 1.2f, 0.1f, 0.8f};
    for (int k = 0; k < 4; ++k) {
        table[prns[k] - 1].valid = 1;
        table[prns[k] - 1].elev = elevations[k];
    }
    POS::SAT::setElevationTable(table);
    uint8_t sorted[32];
    POS_SAT_SortPrnByElev(sorted);
    // The order is ascending, so the highest satellite stands last.
    EXPECT_EQ(sorted[31], 17);
    EXPECT_EQ(sorted[30], 30);
    EXPECT_EQ(sorted[29], 4);
    EXPECT_EQ(sorted[28], 9);
    uint8_t count = 0;
    POS_SAT_GetNumVisibleSats(&count);
    EXPECT_EQ(count, 3); // 0.1 rad is below the 10 degree default
    ASSERT_EQ(visible.events.size(), 1u);
    // The mask is in radians. At 0.05 the satellite at 0.1 counts too, without a new table.
    POS_SAT_SetMinSatElevForPos(0.05);
    POS_SAT_GetNumVisibleSats(&count);
    EXPECT_EQ(count, 4);
}

// The almanac is accepted once the health page is present and its reference time equals that of
// the satellite page. A second identical almanac returns RC_OK but does not notify.
TEST_F(SatelliteStoreTest, AlmanacNeedsHealthPageAndMatchingToa)
{
    POS_SAT_ALMANAC almanac{};
    EXPECT_EQ(POS_SAT_SetAlmanac(almanac), POS_RC_SAT_ALM_MISMATCH);
    almanac.health1.status = 2;
    almanac.health1.words[0] = 1316 & 0xFF; // WNa
    almanac.health1.words[1] = 144;         // toa = 589824 s
    almanac.sat[4].id = 5;
    almanac.sat[4].status = 2;
    // One step off the health page's 144, which is enough for a refusal.
    almanac.sat[4].words[5] = 143;
    EXPECT_EQ(POS_SAT_SetAlmanac(almanac), POS_RC_SAT_ALM_MISMATCH);
    almanac.sat[4].words[5] = 144;
    // e = 0x4000 * 2^-21, sqrt(A) = 5153.5 * 2^11 / 2^11, af0 = -3 * 2^-20.
    almanac.sat[4].words[0] = 0x00;
    // The low byte comes first, giving 0x4000 and an eccentricity of 0.0078125.
    almanac.sat[4].words[1] = 0x40;
    // 5153.5 * 2048 = 10554368 = 0xA10C00, stored as 0x00, 0x0C, 0xA1. The value has no remainder,
    // so it can be compared exactly below.
    const uint32_t sqrtA = static_cast<uint32_t>(5153.5 * 2048);
    almanac.sat[4].words[9] = sqrtA & 0xFF;
    almanac.sat[4].words[10] = (sqrtA >> 8) & 0xFF;
    almanac.sat[4].words[11] = (sqrtA >> 16) & 0xFF;
    const uint32_t af0 = 0x7FD; // -3 in 11 bits
    // The 11 bits are split: the upper eight, 0xFF, go here, and the lower three, 5, go into bits
    // 2 to 4 of word 21 as 0x14. The decoder has to join them and extend the sign.
    almanac.sat[4].words[23] = static_cast<uint8_t>(af0 >> 3);
    almanac.sat[4].words[21] = static_cast<uint8_t>((af0 & 7) << 2);
    StoresRecorder recorder(POS::SAT::getAlmanacSubject());
    EXPECT_EQ(POS_SAT_SetAlmanac(almanac), RC_OK);
    EXPECT_EQ(POS_SAT_SetAlmanac(almanac), RC_OK);
    EXPECT_EQ(recorder.events.size(), 1u);
    POS_SAT_ALM_ORBIT_DATA data{};
    ASSERT_EQ(POS_SAT_GetAlmOrbitData(5, &data), RC_OK);
    // The health page carries just the low eight bits of the week, 36, yet the full number is
    // expected back.
    EXPECT_EQ(data.ref_time.getWeek(), 1316);
    EXPECT_EQ(data.ref_time.getMilliseconds(), 144u * 4096000u);
    EXPECT_DOUBLE_EQ(data.e, 0x4000 * std::ldexp(1.0, -21));
    EXPECT_DOUBLE_EQ(data.sqrt_a, 5153.5);
    EXPECT_FLOAT_EQ(data.af0, static_cast<float>(-3 * std::ldexp(1.0, -20)));
    EXPECT_EQ(POS_SAT_GetAlmOrbitData(6, &data), RC_NA);
}

class RoverStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BSS::TIM::GpsC(1316, 518400000u).makeToCurrentTime();
        POS::ROV::init();
    }
    // Builds an epoch in week 1316 with no channels. The default kind is one that may move the
    // static start, while kind 0 may not.
    static POS_OBSERVATION epoch(uint32_t ms, uint8_t kind = 100)
    {
        POS_OBSERVATION o{};
        o.time = BSS::TIM::GpsC(1316, ms);
        o.kind = kind;
        return o;
    }
};

TEST_F(RoverStoreTest, HandleGoesStaleAfterTwentyMoreEpochs)
{
    StoresRecorder recorder(POS::ROV::getObservationSubject());
    POS_ROV_NewObservation(epoch(1000));
    // The event number is the handle of the stored epoch.
    const uint16_t first = static_cast<uint16_t>(recorder.events[0].first);
    POS_OBSERVATION out{};
    EXPECT_EQ(POS_ROV_GetObservation(first, &out), RC_OK);
    // Twenty more epochs, 2 to 21, use up the ring and overwrite the slot of the first. Its handle
    // must then fail instead of returning the newer epoch.
    for (uint32_t i = 2; i <= 21; ++i) {
        POS_ROV_NewObservation(epoch(i * 1000));
    }
    EXPECT_EQ(POS_ROV_GetObservation(first, &out), RC_NA);
    // Handle 0 stands for the newest epoch.
    ASSERT_EQ(POS_ROV_GetObservation(0, &out), RC_OK);
    EXPECT_EQ(out.time.getMilliseconds(), 21000u);
    EXPECT_EQ(POS_ROV_GetObservation(0x0115, &out), RC_NA); // slot 21 does not exist
}

// A measurement started by the user and the static counter are separate reasons for the static
// flag. It stays raised until both have ended, so the overlap gives one raised and one cleared
// event.
TEST_F(RoverStoreTest, StaticReasonsOverlapAndStaticStartMovesBack)
{
    StoresRecorder flag(POS::ROV::getStaticFlagSubject());
    EXPECT_EQ(POS_ROV_StopStaticMeasurement(), RC_NA);
    EXPECT_EQ(RC_OK, POS_ROV_StartStaticMeasurement());
    POS::ROV::changeStaticCounter(true);
    EXPECT_EQ(RC_OK, POS_ROV_StopStaticMeasurement());
    EXPECT_TRUE(POS_ROV_GetStaticFlag());
    POS_ROV_NewObservation(epoch(1000, 0)); // kind 0 does not move the start
    POS_OBSERVATION out{};
    EXPECT_EQ(RC_OK, POS_ROV_GetObservation(0, &out));
    EXPECT_EQ(out.status & 1, 1);
    // The start is still the clock time of the call, far later than this epoch's 1000 ms.
    EXPECT_GT(out.aux_time.getMilliseconds(), 1000u);
    // An epoch of the default kind that is earlier than the start pulls the start back to its own
    // time.
    POS_ROV_NewObservation(epoch(2000));
    EXPECT_EQ(RC_OK, POS_ROV_GetObservation(0, &out));
    EXPECT_EQ(out.aux_time.getMilliseconds(), 2000u);
    POS::ROV::changeStaticCounter(false);
    EXPECT_FALSE(POS_ROV_GetStaticFlag());
    ASSERT_EQ(flag.events.size(), 2u);
    EXPECT_EQ(flag.events[0].first, POS::ROV::EV_STATIC_FLAG_RAISED);
    EXPECT_EQ(flag.events[1].first, POS::ROV::EV_STATIC_FLAG_CLEARED);
}

namespace {

// Puts both outcomes into one list: the time for a position, -1.0 for a failure. One size check
// then shows how often the request was answered.
struct InterpolRequest : POS_CTL_CInterpolPosRequest {
    double GetReqTime() override { return 123.5; }
    void NewInterpolPos(const POS_POINT&, double time) override { answers.push_back(time); }
    void InterpolFailed() override { answers.push_back(-1.0); }
    std::vector<double> answers;
};

struct PeriodicRequest : POS_CTL_CPeriodicPosRequest {
    unsigned long GetRate() override { return 1000; }
    void NewPos(const POS_POINT&) override { ++positions; }
    void CalcFailed(BSS::TIM::GpsC, BSS::TIM::GpsC, bool) override { ++failures; }
    int positions = 0;
    int failures = 0;
};

} // namespace

class PosRequestsTest : public ::testing::Test {
protected:
    void SetUp() override { POS::CTL::initRequests(); }
};

// A handle names a slot in its low byte and one particular use of that slot in the rest. After
// reuse the low bytes agree but the handles differ, so a late answer to the first request cannot
// reach the second.
TEST_F(PosRequestsTest, HandlesGoStaleWhenTheSlotIsReused)
{
    StoresRecorder recorder(POS::CTL::getInterpolRequestSubject());
    InterpolRequest a, b;
    ASSERT_EQ(POS_CTL_RegisterPosRequest(&a), RC_OK);
    const uint16_t first = static_cast<uint16_t>(recorder.events.back().first);
    EXPECT_EQ(POS::CTL::getRequestedTime(first), 123.5);
    EXPECT_EQ(POS_CTL_UnregisterPosRequest(&a), RC_OK);
    ASSERT_EQ(POS_CTL_RegisterPosRequest(&b), RC_OK);
    const uint16_t second = static_cast<uint16_t>(recorder.events.back().first);
    EXPECT_EQ(first & 0xFF, second & 0xFF);
    EXPECT_NE(first, second);
    EXPECT_EQ(POS::CTL::getRequestedTime(first), -1.0);
    EXPECT_EQ(POS::CTL::deliverInterpolated(first, POS_POINT{}, 1.0), RC_NA);
    EXPECT_TRUE(b.answers.empty());
    // Delivering the answer also releases the request, so a later failure or unregistration finds
    // nothing and returns RC_NA.
    EXPECT_EQ(POS::CTL::deliverInterpolated(second, POS_POINT{}, 7.0), RC_OK);
    ASSERT_EQ(b.answers.size(), 1u);
    EXPECT_EQ(POS::CTL::failInterpolated(second), RC_NA); // answered once only
    EXPECT_EQ(POS_CTL_UnregisterPosRequest(&b), RC_NA);
}

TEST_F(PosRequestsTest, TwelfthInterpolatedRequestOverflows)
{
    InterpolRequest requests[12];
    for (int i = 0; i < 11; ++i) {
        ASSERT_EQ(POS_CTL_RegisterPosRequest(&requests[i]), RC_OK);
    }
    // Eleven requests fill the table.
    EXPECT_EQ(POS_CTL_RegisterPosRequest(&requests[11]), RC_OVERFLOW);
    // The cast selects the overload, as a bare nullptr would fit both request types. The table is
    // still full here, so RC_NOTOK shows that the null check comes before the search for a slot.
    EXPECT_EQ(POS_CTL_RegisterPosRequest(static_cast<POS_CTL_CInterpolPosRequest*>(nullptr)), RC_NOTOK);
}

// There is a single place for a periodic request: registering the second replaces the first, which
// can then no longer be unregistered. The last position is kept apart from it and takes given
// coordinates until a computed position arrives.
TEST_F(PosRequestsTest, PeriodicReplacementAndLastPosition)
{
    StoresRecorder recorder(POS::CTL::getPeriodicRequestSubject());
    PeriodicRequest first, second;
    EXPECT_EQ(RC_OK, POS_CTL_RegisterPosRequest(&first));
    EXPECT_EQ(RC_OK, POS_CTL_RegisterPosRequest(&second));
    EXPECT_EQ(POS_CTL_UnregisterPosRequest(&first), RC_NA);
    EXPECT_EQ(POS_CTL_UpdatePosRequest(&second), RC_OK);
    EXPECT_EQ(POS::CTL::getPeriodicRate(), 1000u);

    POS_POINT last{};
    // 9 is neither of the two real values, so the checks below show that the mark was written.
    uint8_t fresh = 9;
    EXPECT_EQ(POS::CTL::getLastPosition(&last, &fresh), RC_NA);
    POS_CTL_InitCoords(POS_COORDS{{1.0, 2.0, 3.0}});
    ASSERT_EQ(POS::CTL::getLastPosition(&last, &fresh), RC_OK);
    // Given coordinates can be read as a position but do not count as fresh.
    EXPECT_EQ(fresh, 0);
    EXPECT_EQ(last.status, 0x0C00);
    EXPECT_EQ(last.solution, POS_SOL_GIVEN_COORDS);
    POS_POINT computed{};
    computed.coords = POS_COORDS{{7.0, 8.0, 9.0}};
    POS::CTL::deliverPeriodic(computed);
    POS_CTL_InitCoords(POS_COORDS{{1.0, 2.0, 3.0}}); // ignored now
    ASSERT_EQ(POS::CTL::getLastPosition(&last, &fresh), RC_OK);
    EXPECT_EQ(last.coords.c[0], 7.0);
    EXPECT_EQ(fresh, 1);
    // A failure keeps the last position and just clears its fresh mark.
    POS::CTL::failPeriodic(BSS::TIM::GpsC(), BSS::TIM::GpsC(), false);
    ASSERT_EQ(POS::CTL::getLastPosition(&last, &fresh), RC_OK);
    EXPECT_EQ(fresh, 0);
    // One call for the computed position; the given coordinates were not passed on to the request.
    EXPECT_EQ(second.positions, 1);
    EXPECT_EQ(second.failures, 1);
    // Two registrations and the update. The refused unregistration gave no event.
    ASSERT_EQ(recorder.events.size(), 3u);
    EXPECT_EQ(recorder.events[2].first, POS::CTL::PERIODIC_CHANGED);
}
