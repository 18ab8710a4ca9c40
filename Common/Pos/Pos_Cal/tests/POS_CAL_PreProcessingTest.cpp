// Observation preprocessing and prediction on synthetic epochs whose
// phases follow known ranges.
#include "Pos/Pos_Cal/CPreProcessing.h"
#include "Pos/Pos_Ctl/POS_CTL_StationObs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using POS::CTL::StationObsT;

// Runs synthetic epochs through preprocess and then predict, and compares rates, run lengths and
// flags with the motion that generated them. The ranges are quadratic in time and the rates are
// their exact derivative, so expected values are computed rather than recorded. Each epoch carries
// code and phase on two frequencies, with these wavelengths in metres turning ranges into cycles.
// The order of the two calls matters, because a CPreProcessing object builds up its history from
// epoch to epoch and prediction draws on it.
constexpr double kL1 = 0.1902936727983649, kL2 = 0.2442102134245683;
constexpr int kSats = 6;

// The channels differ in speed and acceleration: at t = 1000 channel 0 moves at 300 m/s, channel 2
// stands still and channel 3 moves at -150 m/s.
double rangeOf(int j, double t)
{
    const double dt = t - 1000.0;
    return 2.0e7 + 1.0e5 * j + (300.0 - 150.0 * j) * dt + 0.5 * (0.1 + 0.02 * j) * dt * dt;
}

// Derivative of rangeOf; the two must be changed together or the expected rates no longer fit the
// phases.
double rateOf(int j, double t) { return (300.0 - 150.0 * j) + (0.1 + 0.02 * j) * (t - 1000.0); }

StationObsT epoch(double t)
{
    StationObsT o;
    std::memset(&o, 0, sizeof o);
    o.tow = t;
    o.num_sats = kSats;
    o.avail_flg = 0x04;
    for (int j = 0; j < kSats; ++j) {
        POS::CTL::StationObsSatT& s = o.sat[j];
        s.prn = static_cast<int8_t>(3 + j);
        const double r = rangeOf(j, t);
        s.range[0] = r;
        s.range[1] = r + 2.0;
        // The constant offsets of 100 and -50 cycles per channel act as ambiguities, which must
        // drop out of every rate.
        s.phase[0] = r / kL1 + 100.0 * j;
        s.phase[1] = r / kL2 - 50.0 * j;
        for (int k = 0; k < 2; ++k) {
            s.flags[k] = POS::CTL::SO_SLOT_CODE | POS::CTL::SO_SLOT_PHASE;
            // The lock counter rises by 20 per second, from 2000 at t = 1000, so by itself it
            // never signals a loss of lock.
            s.cont[k] = static_cast<uint16_t>(20.0 * (t - 900.0));
        }
    }
    return o;
}

TEST(PreProcessing, RelativeRatesFromTheQuadraticFit)
{
    CPreProcessing pre(nullptr, 1, "POS_Rov");
    ASSERT_EQ(pre.constructionResult(), 0);
    StationObsT o{};
    int16_t rc = 0;
    for (int k = 0; k < 12; ++k) {
        o = epoch(1000.0 + k);
        pre.preprocess(&o);
        rc = pre.predict(&o, true);
    }
    EXPECT_EQ(rc, PRED_CLASS_RATE_CHANGES);
    EXPECT_EQ(o.doppler_rate, 20);
    // The reference is the channel with the longest run and the shortest
    // range on a tie: channel 0. Rates are relative to it.
    const double t = 1011.0;
    for (int j = 0; j < kSats; ++j) {
        EXPECT_TRUE(o.sat[j].flags[0] & 0x80000) << j;
        // For channel 3 this is -148.24 - 301.1 = -449.34 m/s.
        EXPECT_NEAR(o.sat[j].vel[0], rateOf(j, t) - rateOf(0, t), 1e-3) << j;
        // The field holds the quadratic coefficient, half the relative acceleration: 0.03 for
        // channel 3.
        EXPECT_NEAR(o.sat[j].acc[0], 0.5 * 0.02 * j, 1e-4) << j;
        EXPECT_FALSE(o.sat[j].flags[2] & 0x80000);
        // Phase rates over the last second, in m/s.
        EXPECT_TRUE(o.sat[j].flags[0] & 0x10000);
        // For a quadratic range, the difference over one second equals the rate at the middle of
        // that second, hence t - 0.5. Unlike vel, this rate is not relative to channel 0.
        EXPECT_NEAR(o.sat[j].doppler[0], rateOf(j, t - 0.5), 0.01) << j;
    }
}

TEST(PreProcessing, SlipAtTheNewestEpochRestartsOnlyThatChannel)
{
    CPreProcessing pre(nullptr, 1, "POS_Rov");
    StationObsT o{};
    for (int k = 0; k < 12; ++k) {
        o = epoch(1000.0 + k);
        if (k == 11) {
            // The fit bends towards a step at its newest epoch: two cycles
            // leave a constant term of about 0.2 cycles.
            o.sat[3].phase[0] += 2.0;
        }
        pre.preprocess(&o);
        pre.predict(&o, true);
    }
    // The lock counter ran on through the step, so only the fit could find it. The run and the
    // counter handed on both drop to 0, and no rate is flagged.
    EXPECT_EQ(pre.history().aRun[3][0].usRun, 0);
    EXPECT_EQ(o.sat[3].cont[0], 0);
    EXPECT_FALSE(o.sat[3].flags[0] & 0x80000);
    EXPECT_EQ(pre.history().aRun[2][0].usRun, 12);
    EXPECT_TRUE(o.sat[2].flags[0] & 0x80000);
    EXPECT_EQ(pre.history().aRun[3][1].usRun, 12); // L2 of that satellite is fine
}

TEST(PreProcessing, NewSatelliteOnAChannelRestartsItsRun)
{
    CPreProcessing pre(nullptr, 1, "POS_Rov");
    for (int k = 0; k < 5; ++k) {
        StationObsT o = epoch(1000.0 + k);
        pre.preprocess(&o);
        pre.predict(&o, true);
    }
    StationObsT o = epoch(1005.0);
    o.sat[1].prn = 30; // lock counters run on
    pre.preprocess(&o);
    // The new satellite's own epoch counts, so its run is 1 and not 0; the undisturbed channel
    // reaches 5 + 1 = 6.
    EXPECT_EQ(pre.history().aRun[1][0].usRun, 1);
    EXPECT_EQ(pre.history().aRun[0][0].usRun, 6);
}

TEST(PreProcessing, NoPhaseRatesOverAGapAndCodeOutliersLoseBothSignals)
{
    CPreProcessing pre(nullptr, 2, "POS_Ref");
    StationObsT a = epoch(1000.0);
    pre.preprocess(&a);
    pre.predict(&a, true);
    StationObsT b = epoch(1070.0);
    // The second code now differs from the first by 22 m instead of 2 m. The first signal is
    // dropped as well, although its code is unchanged.
    b.sat[4].range[1] += 20.0;
    pre.preprocess(&b);
    pre.predict(&b, true);
    for (int j = 0; j < kSats; ++j) {
        EXPECT_FALSE(b.sat[j].flags[0] & 0x10000) << j;
    }
    EXPECT_FALSE(b.sat[4].flags[0] & POS::CTL::SO_SLOT_CODE);
    EXPECT_FALSE(b.sat[4].flags[1] & POS::CTL::SO_SLOT_PHASE);
    EXPECT_TRUE(b.sat[3].flags[1] & POS::CTL::SO_SLOT_CODE);
    // Default qualities of what is left.
    EXPECT_EQ(b.sat[3].ph_rms[0], 200);
    EXPECT_EQ(b.sat[3].rng_rms[1], 300);
}

TEST(PreProcessing, ReferenceKindKeepsBetterReceiverRates)
{
    CPreProcessing pre(nullptr, 2, "POS_Ref");
    StationObsT o{};
    int16_t rc = 0;
    for (int k = 0; k < 12; ++k) {
        o = epoch(1000.0 + k);
        for (int j = 0; j < kSats; ++j) {
            o.sat[j].flags[0] |= 0x80000 | 0x100000;
            // The model gives channel 2 a relative rate near -300 m/s, so a 7 surviving to the end
            // can only be the receiver's value.
            o.sat[j].vel[0] = 7.0f;
        }
        pre.preprocess(&o);
        rc = pre.predict(&o, true);
    }
    EXPECT_EQ(rc, PRED_CLASS_RATE_CHANGES);
    EXPECT_EQ(o.sat[2].vel[0], 7.0f);
}

} // namespace
