// The epoch ring: overflow drops the oldest epoch, a search by time drops
// the older epochs and leaves the newer ones.
#include "Pos/Pos_Amb/POS_AMB_EpochRing.h"

#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

namespace {

using namespace CPI;
using POS::AMB::EpochRingC;
using POS::CTL::ObsFrameT;
using POS::CTL::StationObsT;

StationObsT epochAt(double tow)
{
    StationObsT s{};
    s.week = 1316;
    s.tow = tow;
    return s;
}

ObsFrameT frameWith(uint32_t id)
{
    ObsFrameT f{};
    f.station_id = id;
    return f;
}

POS_GPS_TIME timeAt(double tow) { return POS_GPS_TIME(1316, static_cast<unsigned long>(tow * 1000.0 + 0.5)); }

TEST(EpochRingTest, FindsByTimeAndDropsOlderEpochsOnTheWay)
{
    EpochRingC ring(4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ring.push(epochAt(100.0 + i), frameWith(static_cast<uint32_t>(i))), RC_OK);
    }
    StationObsT s{};
    ObsFrameT f{};
    // An epoch between two held ones is not there; the older one is gone.
    EXPECT_EQ(ring.find(timeAt(100.5), &s, &f), RC_NA);
    EXPECT_EQ(ring.fill(), 3);
    EXPECT_EQ(ring.find(timeAt(102.0), &s, &f), RC_OK);
    EXPECT_DOUBLE_EQ(s.tow, 102.0);
    EXPECT_EQ(f.station_id, 2u);
    EXPECT_EQ(ring.fill(), 1);
    // A time before every held epoch leaves them all.
    EXPECT_EQ(ring.find(timeAt(50.0), &s, nullptr), RC_NA);
    EXPECT_EQ(ring.fill(), 1);
    EXPECT_EQ(ring.find(timeAt(103.0), &s, nullptr), RC_OK);
    EXPECT_EQ(ring.fill(), 0);
    EXPECT_EQ(ring.find(timeAt(103.0), &s, nullptr), RC_NA);
}

TEST(EpochRingTest, FullRingDropsItsOldestEpochAndWrapsAround)
{
    EpochRingC ring(2);
    EXPECT_EQ(ring.push(epochAt(1.0), frameWith(1)), RC_OK);
    EXPECT_EQ(ring.push(epochAt(2.0), frameWith(2)), RC_OK);
    EXPECT_EQ(ring.push(epochAt(3.0), frameWith(3)), RC_OVERFLOW);
    EXPECT_EQ(ring.push(epochAt(4.0), frameWith(4)), RC_OVERFLOW);
    EXPECT_EQ(ring.fill(), 2);
    StationObsT s{};
    ObsFrameT f{};
    EXPECT_EQ(ring.find(timeAt(2.0), &s, &f), RC_NA);
    EXPECT_EQ(ring.find(timeAt(4.0), &s, &f), RC_OK);
    EXPECT_EQ(f.station_id, 4u);
    // Keeps working after many wraps.
    for (int i = 5; i < 40; ++i) {
        (void)ring.push(epochAt(i), frameWith(static_cast<uint32_t>(i))); // full or not: wrapping is the point
    }
    EXPECT_EQ(ring.find(timeAt(38.0), &s, &f), RC_OK);
    EXPECT_EQ(f.station_id, 38u);
    ring.reset();
    EXPECT_EQ(ring.fill(), 0);
    EXPECT_EQ(ring.find(timeAt(39.0), &s, &f), RC_NA);
}

TEST(EpochRingTest, EpochTimeIsRoundedToWholeMilliseconds)
{
    EpochRingC ring(3);
    ASSERT_EQ(ring.push(epochAt(10.0004999), frameWith(1)), RC_OK);
    StationObsT s{};
    EXPECT_EQ(ring.find(timeAt(10.0), &s, nullptr), RC_OK);
}

} // namespace
