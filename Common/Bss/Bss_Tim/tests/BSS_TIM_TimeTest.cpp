/*
 * Checks the time conversions against fixed reference values, then the zone, clock, epoch and rate
 * rules at their limits. The clock offset and the system zone are process-wide, so the fixture
 * puts them back after each test. Tests that depend on now first set the firmware clock with
 * makeToCurrentTime. Where exact steps of a few milliseconds matter, the host clock is held as
 * well.
 */
#include "Bss/Bss_Tim/BSS_TIM_FileTimeDate.h"
#include "Bss/Bss_Tim/BSS_TIM_GpsTime.h"
#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Bss/Bss_Tim/BSS_TIM_Rate.h"
#include "Bss/Bss_Tim/BSS_TIM_TimeZone.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/Clock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace BSS::TIM;

namespace {

// Takes plain integers so that table rows need no casts. dayOfWeek stays 0, since the conversions
// work without it.
YmdhmsC calendar(int y, int mo, int d, int h, int mi, int s, int hu, TimeBaseT base)
{
    YmdhmsC t;
    t.year = static_cast<uint16_t>(y);
    t.month = static_cast<uint8_t>(mo);
    t.day = static_cast<uint8_t>(d);
    t.hour = static_cast<uint8_t>(h);
    t.minute = static_cast<uint8_t>(mi);
    t.second = static_cast<uint8_t>(s);
    t.hundredths = static_cast<uint8_t>(hu);
    t.setTimeBase(base);
    return t;
}

// Restores the process-wide clock settings a test changed.
class TimeTest : public testing::Test {
protected:
    void TearDown() override
    {
        GpsC::c_llSysTimeOffset = 0;
        // If the zone differs, this call also sets the clock to its current time again, so the
        // offset is cleared first.
        EXPECT_EQ(CPI::RC_OK, TimeZoneC::getSystemTimeZone().setTimeZone(TimeZoneC::UTC_ZONE));
    }
};

} // namespace

// Reference values computed once with Python's datetime (calendar read as GPS time):
//   ep=datetime(1980,1,6); ms=(d-ep).total_seconds()*1000 -> week, ms of week;
//   mjd=(d-datetime(1858,11,17)).total_seconds()/86400; DOS fields packed by hand;
//   day of week d.isoweekday()%7+1.
TEST_F(TimeTest, DateTableConvertsBetweenAllForms)
{
    const struct {
        int y, mo, d, h, mi, s, hu;
        unsigned short week;
        unsigned long ms;
        double mjd;
        unsigned short dosDate, dosTime;
        int dayOfWeek;
    } cases[] = {
        {1980, 1, 6, 0, 0, 0, 0, 0, 0, 44244.0, 0x0026, 0x0000, 1},
        {1999, 8, 22, 0, 0, 0, 0, 1024, 0, 51412.0, 0x2716, 0x0000, 1}, // week rollover
        {2000, 1, 1, 12, 0, 0, 0, 1042, 561600000, 51544.5, 0x2821, 0x6000, 7},
        {2016, 12, 31, 23, 59, 59, 0, 1929, 604799000, 57753.99998842592, 0x499f, 0xbf7d, 7},
        {2026, 12, 13, 12, 34, 56, 78, 2449, 45296780, 61387.52426828704, 0x5d8d, 0x645c, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.mo << "-" << c.d);
        // Labelled as GPS time, so no leap seconds enter the expected weeks and milliseconds.
        const YmdhmsC cal = calendar(c.y, c.mo, c.d, c.h, c.mi, c.s, c.hu, TB_GPS);

        const ModJulC mjd(cal);
        // 1e-9 day is about 0.09 ms, far finer than the hundredth of a second that the fields
        // hold.
        EXPECT_NEAR(mjd.getDate(), c.mjd, 1e-9);

        const GpsTimeC gps(mjd);
        EXPECT_EQ(gps.getWeek(), c.week);
        // Compared exactly, because GpsTimeC rounds to whole milliseconds: 12:34:56.78 is 45296780
        // ms into the day.
        EXPECT_EQ(gps.getMilliseconds(), c.ms);

        // Built from the table's week and milliseconds rather than from cal, so an error in the
        // forward direction cannot cancel out here.
        const YmdhmsC back(GpsC(c.week, c.ms));
        EXPECT_EQ(back.year, c.y);
        EXPECT_EQ(back.month, c.mo);
        EXPECT_EQ(back.day, c.d);
        EXPECT_EQ(back.hour, c.h);
        EXPECT_EQ(back.minute, c.mi);
        EXPECT_EQ(back.second, c.s);
        EXPECT_EQ(back.hundredths, c.hu);
        EXPECT_EQ(back.dayOfWeek, c.dayOfWeek);

        YmdhmsC local = cal;
        local.setTimeBase(TB_LOCAL); // DOS times are local
        const FileTimeDateC dos(local);
        EXPECT_EQ(dos.getDate(), c.dosDate);
        EXPECT_EQ(dos.getTime(), c.dosTime);
        const YmdhmsC fromDos(dos);
        // DOS time has steps of two seconds, so 59 comes back as 58.
        EXPECT_EQ(fromDos.second, c.s / 2 * 2);
        EXPECT_EQ(fromDos.day, c.d);
    }
}

TEST_F(TimeTest, EdgeValues)
{
    // 604800000 ms is exactly one week and must be carried.
    EXPECT_EQ(GpsC(5, 604800000), GpsC(6, 0));
    const YmdhmsC zero{ModJulC(0.0)};
    EXPECT_EQ(zero.year, 0);
    EXPECT_EQ(zero.dayOfWeek, 0);
}

TEST_F(TimeTest, LeapSecondsAndTimeZones)
{
    // At week 1000 the expected difference is 13 leap seconds, so 13000 ms of GPS time becomes the
    // start of the week in UTC.
    GpsTimeC t(GpsC(1000, 13000));
    ASSERT_TRUE(t.toTimeBase(TB_UTC));
    EXPECT_EQ(static_cast<const GpsC&>(t), GpsC(1000, 0));
    EXPECT_FALSE(t.toTimeBase(static_cast<TimeBaseT>(7)));

    TimeZoneC& zone = TimeZoneC::getSystemTimeZone();
    // Code 17 is the entry for +60 minutes, so 23:30 UTC becomes 00:30 local time on the next day.
    EXPECT_EQ(zone.setTimeZone(17), CPI::RC_OK);
    YmdhmsC evening = calendar(2026, 12, 13, 23, 30, 0, 0, TB_UTC);
    ASSERT_TRUE(evening.toTimeBase(TB_LOCAL));
    EXPECT_EQ(evening.day, 14);
    EXPECT_EQ(evening.hour, 0);
    EXPECT_EQ(evening.minute, 30);
    // No zone has a shift of 45 minutes, and 38 is one past the last code. Both calls must fail
    // and leave zone 17 in place.
    EXPECT_EQ(zone.setTimeShift(45), CPI::RC_NOTOK);
    EXPECT_EQ(zone.setTimeZone(38), CPI::RC_NOTOK);
    EXPECT_EQ(zone.getTimeZone(), 17);
}

TEST_F(TimeTest, ClockOffsetMovesNowAndNotifiesOnlyBeyond20Ms)
{
    struct CountingObserverC : BSS::TSK::ObserverC {
        void update(unsigned short, unsigned long) override { ++count; }
        int count = 0;
    } observer;
    observer.attach(GpsC::getCurrentTimeSubject());
    // The firmware clock moves only by the settings below.
    const OS::UtcClockHoldC hold;

    const GpsC target(2449, 45296780);
    target.makeToCurrentTime();
    EXPECT_EQ(observer.count, 1);
    EXPECT_EQ(GpsC::getCurrentTime(), target);

    // Each step starts from the clock that the previous one left. The limit is exclusive in both
    // directions: 20 ms stays silent, 21 ms notifies.
    const struct {
        long stepMs;
        int notified;
    } steps[] = {{0, 0}, {20, 0}, {-20, 0}, {21, 1}, {-21, 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.stepMs);
        const int before = observer.count;
        const GpsC moved = GpsC::fromTotalMs(GpsC::getCurrentTime().getTotalMs() + step.stepMs);
        moved.makeToCurrentTime();
        EXPECT_EQ(observer.count - before, step.notified);
        // The clock must follow even a step too small to notify.
        EXPECT_EQ(GpsC::getCurrentTime(), moved);
    }
}

TEST_F(TimeTest, CorrectionEpochsArePlacedNextToNow)
{
    constexpr unsigned long W = 604800000;
    // A CMR epoch repeats every 240000 ms, so the nearest period has to be found. In the first row
    // now is 2 s into period 10 and the epoch is 239 s: the same period would put it 237 s ahead,
    // period 9 only 3 s back. A week holds 2520 whole periods, so in the third row 239500 falls at
    // W - 240000 + 239500 = W - 500.
    const struct {
        unsigned short week;
        unsigned long nowMs;
        unsigned long epoch;
        unsigned short expectWeek;
        unsigned long expectMs;
    } cmr[] = {
        {2000, 240000 * 10 + 2000, 239000, 2000, 240000 * 9 + 239000}, // previous 4-minute period
        {2000, 240000 * 10 + 170000, 10000, 2000, 240000 * 11 + 10000}, // next period
        {2000, 1000, 239500, 1999, W - 500},                           // across the week boundary
        {2000, W - 1000, 500, 2001, 500},
    };
    for (const auto& c : cmr) {
        GpsC(c.week, c.nowMs).makeToCurrentTime();
        GpsC placed;
        placed.setFromCMREpochTime(c.epoch);
        EXPECT_EQ(placed, GpsC(c.expectWeek, c.expectMs)) << c.nowMs << " " << c.epoch;
    }

    // This epoch counts milliseconds of the week, so only the week is open. With now at 1000, W -
    // 2000 is 3 s back in week 1999. In the last row the distance is 5 s short of half a week, so
    // the week stays.
    const struct {
        unsigned long nowMs;
        unsigned long epoch;
        unsigned short expectWeek;
    } rtcm3[] = {{1000, W - 2000, 1999}, {W - 1000, 3000, 2001}, {W / 2, 5000, 2000}};
    for (const auto& c : rtcm3) {
        GpsC(2000, c.nowMs).makeToCurrentTime();
        GpsC placed;
        placed.setFromRtcm3EpochTime(c.epoch);
        EXPECT_EQ(placed, GpsC(c.expectWeek, c.epoch)) << c.nowMs;
    }

    // RTCM 2 Z-count just before the hour, received just after it.
    GpsC(2000, 3600000 * 5 + 1000).makeToCurrentTime();
    GpsC z;
    z.setFromRTCMZCount(5999);
    // 5999 steps of 600 ms are 3599.4 s, which is 1.6 s before now when placed in hour 4.
    EXPECT_EQ(z, GpsC(2000, 3600000 * 4 + 5999 * 600));
}

TEST_F(TimeTest, RatesSampleAndFindCommonIntervals)
{
    RateC rate(1000);
    std::vector<bool> samples;
    for (unsigned long t : {500UL, 900UL, 1000UL, 1999UL, 2100UL}) {
        samples.push_back(rate.isNextSample(t));
    }
    // 500 seeds the slot, 900 stays in it, 1000 is a multiple, 1999 adds nothing, and 2100 opens
    // slot 2 although 2000 was never passed in.
    EXPECT_EQ(samples, (std::vector<bool>{false, false, true, false, true}));

    // 70 and 140 share the divisor 70, which is above the limit of 50 but is no multiple of a
    // common interval. 30 is below the limit itself. 7200000 gets the largest table entry that
    // divides it.
    const struct {
        std::vector<unsigned long> rates;
        unsigned long expected; // 0: none
    } cases[] = {{{1000, 1500}, 500}, {{1000, 3000}, 1000}, {{70, 140}, 0}, {{30}, 0}, {{7200000}, 3600000}};
    // Copied because getAllowedCommonRate takes a pointer to non-const rates and the table is
    // const.
    for (auto c : cases) {
        RateC result;
        RateC* got = RateC::getAllowedCommonRate(c.rates.data(), static_cast<unsigned char>(c.rates.size()), &result);
        if (c.expected == 0) {
            EXPECT_EQ(got, nullptr);
        } else {
            ASSERT_EQ(got, &result);
            EXPECT_EQ(result.getRate(), c.expected);
        }
    }
}
