/*
 * Checks a GPS time held as a 16-bit week and milliseconds kept below one week, along with a
 * version number packed into 32 bits. Each construction, sum and difference carries or borrows
 * whole weeks.
 */
#include "SDI_GPSTime.h"

#include <gtest/gtest.h>

namespace {

using SDI::GPSTimeC;
constexpr uint32_t W = GPSTimeC::MSECS_PER_WEEK;

void expectTime(const GPSTimeC& t, uint16_t week, uint32_t ms)
{
    EXPECT_EQ(t.getWeek(), week);
    EXPECT_EQ(t.getMilliseconds(), ms);
}

TEST(GPSTime, NormalisingAndArithmetic)
{
    expectTime(GPSTimeC(1500, W), 1501, 0);
    expectTime(GPSTimeC(1500, 2 * W + 1), 1502, 1);

    // The subtraction borrows a week: W + 100 - (W - 100) = 200.
    const GPSTimeC diff = GPSTimeC(1500, 100) - GPSTimeC(1499, W - 100);
    expectTime(diff, 0, 200);
    EXPECT_EQ(diff.getAsMilliseconds(), 200u);

    expectTime(GPSTimeC(3, 1) + 604799999u, 4, 0);
    expectTime(GPSTimeC(3, 1) + 3 * W, 6, 1);
    expectTime(GPSTimeC(3, 1) - (W + 2), 1, W - 1);
    expectTime(GPSTimeC(3, W - 1) + GPSTimeC(1, W - 1), 5, W - 2);
}

// Going below week 0 wraps to week 65535, so early - later is huge; absDiff gives 1 ms in either
// order.
TEST(GPSTime, WeekWrapsAtSixteenBits)
{
    const GPSTimeC early(0, 0);
    const GPSTimeC later(0, 1);
    expectTime(early - later, 65535, 604799999);
    expectTime(GPSTimeC::absDiff(early, later), 0, 1);
    expectTime(GPSTimeC::absDiff(later, early), 0, 1);
    expectTime(GPSTimeC(65535, W - 1) + 1u, 0, 0);
}

TEST(GPSTime, MillisecondsSaturate)
{
    // 7 * W is 4233600000, which leaves 61367295 ms in week 7 before a 32-bit count would
    // overflow. From there on the result stays at the maximum.
    const uint32_t largestWeek7 = 4294967295u - 7 * W;
    EXPECT_EQ(GPSTimeC(6, W - 1).getAsMilliseconds(), 7 * W - 1);
    EXPECT_EQ(GPSTimeC(7, largestWeek7).getAsMilliseconds(), 4294967295u);
    EXPECT_EQ(GPSTimeC(7, largestWeek7 + 1).getAsMilliseconds(), 4294967295u);
    EXPECT_EQ(GPSTimeC(8, 0).getAsMilliseconds(), 4294967295u);
}

TEST(GPSTime, OrderAcrossWeekBoundary)
{
    const GPSTimeC a(2, 0);
    const GPSTimeC b(1, 604799999);
    EXPECT_TRUE(a > b);
    EXPECT_TRUE(b < a);
    EXPECT_TRUE(b <= a);
    EXPECT_FALSE(a <= b);
    EXPECT_TRUE(a >= a);
    EXPECT_NE(a, b);
}

TEST(VersionInfo, PackedFields)
{
    SDI::VersionInfoC v;
    v.buildVersionInfo(1, 2, 3, 4, 5);
    // The value is 1 << 26 | 2 << 19 | 4 << 16 | 5 << 12 | 3.
    EXPECT_EQ(v.getRaw(), 0x04145003u);
    EXPECT_EQ(v.getVersion(), 1);
    EXPECT_EQ(v.getRelease(), 2);
    EXPECT_EQ(v.getBuildNumber(), 3);
    EXPECT_EQ(v.getSpecialInfo(), 4);
    EXPECT_EQ(v.getIterationNumber(), 5);
    // The version has six bits, so 65 keeps only 65 - 64 = 1.
    v.buildVersionInfo(65, 0, 0, 0, 0);
    EXPECT_EQ(v.getVersion(), 1);
    EXPECT_EQ(SDI::VersionInfoC(0xFFFFFFFFu).getBuildNumber(), 0xFFF);
}

} // namespace
