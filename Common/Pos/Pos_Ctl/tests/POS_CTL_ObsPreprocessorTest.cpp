// The observation preprocessor store: a stream of epochs smoothed.
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_ObsPreprocessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Feeds a synthetic stream of 30 epochs, one second apart, through the store and compares the last
// code ranges with the noise-free range behind them. Each epoch goes in through NewObs and is read
// back with GetObs before the next, once with a 10 s interval and once with smoothing off.
constexpr double kL1 = 0.1902936727983649, kL2 = 0.2442102134245683;

// A reference-station epoch (status bit 1), code not smoothed by its
// producer, one satellite on L1 C/A and L2 with +-1 m code noise.
POS_OBSERVATION epoch(int k)
{
    POS_OBSERVATION o{};
    o.time = POS_GPS_TIME(1316, 518400000u + 1000u * static_cast<uint32_t>(k));
    o.aux_time = o.time;
    o.status = 0x02;
    o.clk_offs = POS_CLK_OFFS_NA;
    const double range = 2.1e7 + 400.0 * k;
    // The sign alternates, so the noise averages out over an even number of epochs.
    const double noise = k % 2 == 0 ? 1.0 : -1.0;
    for (int c = 0; c < 2; ++c) {
        POS_OBS_CHANNEL& ch = o.chan[c];
        ch.uiPrn = 12;
        ch.chan = static_cast<uint8_t>(c + 1);
        ch.flags = 0x80u | 0x01u | (c == 0 ? 0u : static_cast<uint32_t>(POS_SIG_L2) << 5);
        ch.unAvFlags = 0x03;
        ch.range = range + noise;
        // The phase carries no noise, only a constant 500 cycle offset (about 95 m on L1), so just
        // its changes between epochs match the range.
        ch.phase = range / (c == 0 ? kL1 : kL2) + 500.0;
        // 20 counts of 50 ms per epoch keep the lock time in step with the clock; it starts at
        // 200, so no epoch looks like a new lock.
        ch.cont = static_cast<uint16_t>(20 * (k + 10));
    }
    return o;
}

TEST(ObsPreprocessorStore, SmoothsTheCodeOfAStream)
{
    long rc = -1;
    POS_CTL_OBS_PREPROCESSOR store("RawLog", &rc);
    ASSERT_EQ(rc, CPI::RC_OK);
    POS_OBSERVATION out{};
    // Nothing has been stored yet.
    EXPECT_EQ(store.GetObs(&out), CPI::RC_NA);
    EXPECT_EQ(store.SetSmoothingInterval(10000), CPI::RC_OK);
    for (int k = 0; k < 30; ++k) {
        ASSERT_EQ(store.NewObs(epoch(k)), CPI::RC_OK);
        ASSERT_EQ(store.GetObs(&out), CPI::RC_OK);
    }
    const double range = 2.1e7 + 400.0 * 29;
    EXPECT_EQ(out.smooth_int, 10);
    EXPECT_TRUE(out.status & 0x04); // smoothed now
    EXPECT_EQ(out.chan[0].uiPrn, 12);
    // The raw code of epoch 29 is 1 m short, so unsmoothed output would fail this bound.
    EXPECT_LT(std::fabs(out.chan[0].range - range), 0.2);
    EXPECT_LT(std::fabs(out.chan[1].range - range), 0.2);
}

TEST(ObsPreprocessorStore, IntervalOfOneMillisecondSwitchesSmoothingOff)
{
    long rc = -1;
    POS_CTL_OBS_PREPROCESSOR store("RawLog", &rc);
    ASSERT_EQ(rc, CPI::RC_OK);
    EXPECT_EQ(CPI::RC_OK, store.SetSmoothingInterval(1));
    POS_OBSERVATION out{};
    for (int k = 0; k < 30; ++k) {
        EXPECT_EQ(CPI::RC_OK, store.NewObs(epoch(k)));
        EXPECT_EQ(CPI::RC_OK, store.GetObs(&out));
    }
    // Epoch 29 is odd, so its noise of -1 m must come through unchanged.
    EXPECT_NEAR(out.chan[0].range, 2.1e7 + 400.0 * 29 - 1.0, 1e-6);
    EXPECT_FALSE(out.status & 0x04);
}

} // namespace
