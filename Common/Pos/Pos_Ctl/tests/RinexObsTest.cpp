// Recordings tagged a few milliseconds off the second are carried to the
// nominal epoch before they are fed to the engine; a measurement that curves
// like a satellite's range must land on its value at the nominal time at
// every epoch, the first and last of the recording included.
#include "Pos/Pos_Ctl/tests/RinexObs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A range that changes by 700 m/s and curves by 0.15 m/s^2, about what a
// rising satellite shows; time t in seconds from the first nominal epoch.
double rangeAt(double t) { return 21000000.0 + 700.0 * t + 0.15 * t * t; }
double phaseAt(double t) { return -rangeAt(t) / 0.19029367279836488; }

TEST(NominalTimeAlignmentTest, EveryEpochHoldsTheMeasurementsOfItsNominalTime)
{
    constexpr int64_t START_MS = 1316LL * 604800000LL + 518400000LL;
    // Receiver tags 4 ms before, 5 ms after and right on the second.
    const int tagOffsetsMs[] = {-4, 5, 0, -4, 5};
    std::vector<POS_OBSERVATION> epochs;
    for (size_t k = 0; k < std::size(tagOffsetsMs); ++k) {
        const int64_t ms = START_MS + static_cast<int64_t>(k) * 30000 + tagOffsetsMs[k];
        const double t = (ms - START_MS) * 0.001;
        POS_OBSERVATION o{};
        o.time = POS_GPS_TIME::fromTotalMs(ms);
        POS_OBS_CHANNEL& c = o.chan[0];
        c.uiPrn = 5;
        c.flags = 0x80u | static_cast<uint32_t>(POS_SIG_L1CA) << 5;
        c.range = rangeAt(t);
        c.phase = phaseAt(t);
        epochs.push_back(o);
    }
    PosTest::alignToNominalTime(&epochs);
    for (size_t k = 0; k < epochs.size(); ++k) {
        const double t = static_cast<double>(k) * 30.0;
        EXPECT_EQ(epochs[k].time.getTotalMs(), START_MS + static_cast<int64_t>(k) * 30000) << "epoch " << k;
        ASSERT_EQ(epochs[k].chan[0].uiPrn, 5) << "epoch " << k;
        EXPECT_NEAR(epochs[k].chan[0].range, rangeAt(t), 1e-6) << "epoch " << k;
        EXPECT_NEAR(epochs[k].chan[0].phase, phaseAt(t), 1e-5) << "epoch " << k;
    }
}

} // namespace
