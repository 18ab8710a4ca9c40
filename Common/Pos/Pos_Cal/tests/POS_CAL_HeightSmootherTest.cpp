// Height smoother of phase solutions.
#include "Pos/Pos_Cal/CCompInfo.h"
#include "Pos/Pos_Cal/CHeightSmoother.h"
#include "Pos/Pos_Cal/CProcControl.h"
#include "Pos/Pos_Cal/POS_CAL_Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Builds a phase-like record whose Cartesian position, geodetic position and rotation come from
// one block and therefore agree. The variances at 0, 2 and 5 are the diagonal of a packed 3 x 3
// triangle, 1e-4 each, or 1 cm standard deviation.
CompInfoRecT recordAt(double time, double height)
{
    CompInfoRecT r;
    initCompInfoRec(&r);
    POS::CAL::PosBlockT block{};
    block.adGeo[0] = 35.0;
    block.adGeo[1] = 139.0;
    block.adGeo[2] = height;
    POS::CAL::blockFromGeo(&block);
    std::memcpy(r.adXyz, block.adXyz, sizeof r.adXyz);
    std::memcpy(r.adLocal, block.adGeo, sizeof r.adLocal);
    std::memcpy(r.adRotUp, block.adRotUp, sizeof r.adRotUp);
    r.lCovKind = 2;
    r.adCov[0] = r.adCov[2] = r.adCov[5] = 1e-4;
    r.dTime = time;
    return r;
}

// The smoother is a fixture member, so each test starts with an empty history and default
// settings.
class HeightSmootherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CProcControl control;
        control.setDefaults(0);
        control.getSettings(&m_settings);
    }
    EngineSettingsT m_settings{};
    CHeightSmoother m_smoother;
};

TEST_F(HeightSmootherTest, FiltersOnlyOnceTheWindowHoldsEnoughAccelerations)
{
    // 1 Hz heights around 50 m with +-1 cm noise; the window is 10 s.
    int firstFiltered = -1;
    double rawSpread = 0.0, smoothSpread = 0.0;
    int counted = 0;
    for (int k = 0; k < 60; ++k) {
        // (7k) % 5 runs through 0, 2, 4, 1, 3, so the heights repeat 49.99, 50.00, 50.01, 49.995,
        // 50.005 with a mean of exactly 50.
        const double h = 50.0 + ((k * 7) % 5 - 2) * 0.005;
        CompInfoRecT r = recordAt(1000.0 + k, h);
        const int rc = m_smoother.run(m_settings, &r);
        if (rc == 1 && firstFiltered < 0) {
            firstFiltered = k;
        }
        // Until run first returns 1 the height must pass through bit for bit; the epoch that
        // returns 1 is already excluded.
        if (firstFiltered < 0) {
            EXPECT_EQ(r.adLocal[2], h) << k;
        }
        // The spreads are compared only from epoch 30 on, well after filtering has begun, so the
        // start-up does not count.
        if (k >= 30) {
            rawSpread += (h - 50.0) * (h - 50.0);
            smoothSpread += (r.adLocal[2] - 50.0) * (r.adLocal[2] - 50.0);
            ++counted;
            // The ECEF position follows the smoothed height.
            POS::CAL::PosBlockT back{};
            std::memcpy(back.adXyz, r.adXyz, sizeof back.adXyz);
            POS::CAL::blockFromXyz(&back);
            EXPECT_NEAR(back.adGeo[2], r.adLocal[2], 1e-6);
        }
    }
    // Accelerations start at the third epoch; the mean needs a full window
    // and more than three of them.
    EXPECT_GE(firstFiltered, 12);
    EXPECT_LE(firstFiltered, 14);
    EXPECT_LT(smoothSpread, rawSpread);
    EXPECT_EQ(counted, 30);
}

TEST_F(HeightSmootherTest, TimeGoingBackwardsLeavesTheRecord)
{
    for (int k = 0; k < 3; ++k) {
        CompInfoRecT r = recordAt(1000.0 + k, 50.0);
        m_smoother.run(m_settings, &r);
    }
    // The last sample was at 1002 s. A record at 999 s returns 0 and keeps its own 51 m rather
    // than being pulled towards 50 m.
    CompInfoRecT back = recordAt(999.0, 51.0);
    EXPECT_EQ(m_smoother.run(m_settings, &back), 0);
    EXPECT_EQ(back.adLocal[2], 51.0);
}

TEST_F(HeightSmootherTest, TickBaseMovesAfter65535Ticks)
{
    ASSERT_TRUE(m_smoother.addSample(10, 1.0, 100.0));
    EXPECT_FALSE(m_smoother.addSample(10, 1.0, 99.0));
    // The 3300 s jump forces a new time base. The 3000 s tried next lies after the old base at 100
    // s but before the new one.
    ASSERT_TRUE(m_smoother.addSample(10, 1.0, 100.0 + 3300.0));
    // Base moved: an earlier time than the new base is refused.
    EXPECT_FALSE(m_smoother.addSample(10, 1.0, 3000.0));
    EXPECT_EQ(CHeightSmoother::lookup(m_settings, 0.7), 0.001);
    // Keys beyond either end still give a defined value: 5.0 below the range, 0.0 far above it.
    EXPECT_EQ(CHeightSmoother::lookup(m_settings, -3.0), 5.0);
    EXPECT_EQ(CHeightSmoother::lookup(m_settings, 1e9), 0.0);
}

} // namespace
