// Code-carrier smoothing and the phase history.
#include "Pos/Pos_Cal/POS_CAL_AmbiguityTable.h"
#include "Pos/Pos_Cal/POS_CAL_CodeSmoothing.h"
#include "Pos/Pos_Ctl/POS_CTL_StationObs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace POS::CAL;
using POS::CTL::StationObsT;

// Carrier wavelengths in metres, which turn ranges into phase cycles.
constexpr double kL1 = 0.1902936727983649, kL2 = 0.2442102134245683;

// One satellite whose code carries `codeNoise` on top of a range that
// the phases follow exactly; ionosphere `iono` (m on L1).
StationObsT epoch(double tow, double codeNoise, double iono = 0.0)
{
    StationObsT o;
    std::memset(&o, 0, sizeof o);
    o.tow = tow;
    o.num_sats = 1;
    o.avail_flg = POS::CTL::SO_AVAIL_NOT_SMOOTHED;
    o.sat[0].prn = 9;
    // The range is 21000 km at time 100 and grows by 500 m/s.
    const double range = 2.1e7 + 500.0 * (tow - 100.0);
    // The ionospheric delay goes with the inverse square of the frequency, and (77 / 60) squared
    // is the L1 to L2 factor.
    const double iono2 = iono * 1.6469444444444443;
    o.sat[0].range[0] = range + iono + codeNoise;
    o.sat[0].range[1] = range + iono2 + codeNoise;
    // The ionosphere delays the code but advances the phase, hence the minus sign: the two drift
    // apart by twice its change. The constants 1000 and 2000 stand for the unknown whole cycles.
    o.sat[0].phase[0] = (range - iono) / kL1 + 1000.0;
    o.sat[0].phase[1] = (range - iono2) / kL2 + 2000.0;
    for (int k = 0; k < 2; ++k) {
        o.sat[0].flags[k] = POS::CTL::SO_SLOT_CODE | POS::CTL::SO_SLOT_PHASE;
        // The counter grows by 20 per second, from 200 at time 100 to 220 at 101, so the phase
        // looks unbroken between epochs.
        o.sat[0].cont[k] = static_cast<uint16_t>((tow - 90.0) * 20.0);
    }
    return o;
}

TEST(CodeSmoothing, DefaultWindowsByMode)
{
    // A negative time asks for the default of the mode, while a positive one is taken as it is.
    EXPECT_EQ(smoothingWindow(-1.0, 1), 60.0);
    EXPECT_EQ(smoothingWindow(-1.0, 2), 600.0);
    EXPECT_EQ(smoothingWindow(-1.0, 0), 0.0);
    EXPECT_EQ(smoothingWindow(30.0, 2), 30.0);
    SmoothRecT records[12];
    initSmoothing(1, true, 0, records);
    EXPECT_EQ(windowInForce({3, -1.0, 0, 1}, records), 60.0);
    // One record in dual mode is enough to switch the default from 60 to 600 seconds.
    records[4].lMode = 2;
    EXPECT_EQ(windowInForce({3, -1.0, 0, 1}, records), 600.0);
}

TEST(CodeSmoothing, DualFrequencySmoothingRemovesNoiseAndFollowsTheIonosphere)
{
    SmoothRecT records[12];
    initSmoothing(3, true, 0, records);
    const SmoothConfigT config{3, 10.0, 0, 1};
    double last = 0.0;
    for (int k = 0; k < 40; ++k) {
        const double noise = (k % 2 == 0 ? 1.0 : -1.0);
        // The ionosphere grows by 0.01 m per epoch. A filter of weight 1/10 on L1 phase alone
        // would lag by about 0.18 m (0.02 m times 9) and miss the limit below.
        StationObsT o = epoch(100.0 + k, noise, 3.0 + 0.01 * k);
        updateSmoothing(&o, nullptr, nullptr, records, config);
        applySmoothing(&o, records, config);
        // The error is taken against the code without noise but with its ionosphere, since
        // smoothing must keep that delay.
        last = o.sat[0].range[0] - (2.1e7 + 500.0 * k + 3.0 + 0.01 * k);
        EXPECT_EQ(o.smooth_int, 10);
        EXPECT_FALSE(o.avail_flg & POS::CTL::SO_AVAIL_NOT_SMOOTHED);
    }
    EXPECT_EQ(records[0].lMode, 2);
    // After the window is full every sample weighs 1/10: +-1 m noise leaves
    // about 0.1 m.
    EXPECT_EQ(records[0].aSlot[0].lSamples, 10);
    EXPECT_LT(std::fabs(last), 0.15);
}

TEST(CodeSmoothing, SlipOnL2InDualModeRestartsTheChannel)
{
    SmoothRecT records[12];
    initSmoothing(3, true, 0, records);
    const SmoothConfigT config{3, -1.0, 0, 1};
    for (int k = 0; k < 3; ++k) {
        StationObsT o = epoch(100.0 + k, 0.0);
        updateSmoothing(&o, nullptr, nullptr, records, config);
    }
    ASSERT_EQ(records[0].aSlot[0].lEpochs, 3);
    SlipRecT slips;
    initSlipRec(&slips);
    std::memset(slips.acSlip, 0, sizeof slips.acSlip);
    // Satellite 0 slips on L2 only.
    slips.acSlip[0][1] = 1;
    StationObsT o = epoch(103.0, 0.0);
    updateSmoothing(&o, &slips, nullptr, records, config);
    // Dual-frequency smoothing combines both phases, so both channels restart. The count is 1
    // because the current epoch already opens the new run.
    EXPECT_EQ(records[0].aSlot[0].lEpochs, 1);
    EXPECT_EQ(records[0].aSlot[1].lEpochs, 1);

    // A code jump of more than 10 m loses the code.
    StationObsT jump = epoch(104.0, 15.0);
    updateSmoothing(&jump, nullptr, nullptr, records, config);
    EXPECT_FALSE(jump.sat[0].flags[0] & POS::CTL::SO_SLOT_CODE);
}

TEST(PhaseHistory, SameTimeOnceAndRunsBreakOnSatelliteChange)
{
    PhaseHistoryT h;
    ASSERT_EQ(allocHistory(&h, 5), 0);
    StationObsT a = epoch(100.0, 0.0);
    EXPECT_EQ(storeHistory(a, nullptr, &h), 0);
    // Epochs 4 ms apart count as the same time, and the second one is refused.
    EXPECT_EQ(storeHistory(epoch(100.004, 0.0), nullptr, &h), SMOOTH_NOTHING_STORED);
    for (int k = 1; k < 8; ++k) {
        EXPECT_EQ(storeHistory(epoch(100.0 + k, 0.0), nullptr, &h), 0);
    }
    // Eight epochs, 100 to 107, went into room for five, so count and run stop at 5. One step back
    // from the newest is 106.
    EXPECT_EQ(h.usCount, 5);
    EXPECT_EQ(h.aRun[0][0].usRun, 5);
    EXPECT_EQ(h.pdTime[historyIndex(h, 1)], 106.0);
    StationObsT other = epoch(108.0, 0.0);
    other.sat[0].flags[0] |= 0x02; // now corrections
    EXPECT_EQ(storeHistory(other, nullptr, &h), 0);
    // Only the L1 flags changed, so the L1 run starts again while the L2 run goes on.
    EXPECT_EQ(h.aRun[0][0].usRun, 1);
    EXPECT_EQ(h.aRun[0][1].usRun, 5);
    StationObsT none = epoch(109.0, 0.0);
    // With code alone there is no phase to keep, so the epoch takes no place in the history.
    none.sat[0].flags[0] = none.sat[0].flags[1] = POS::CTL::SO_SLOT_CODE;
    EXPECT_EQ(storeHistory(none, nullptr, &h), SMOOTH_NOTHING_STORED);
    freeHistory(&h);
}

} // namespace
