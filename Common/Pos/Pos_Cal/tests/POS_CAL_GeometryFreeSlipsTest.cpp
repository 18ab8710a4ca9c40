// Slips the receiver did not flag, found in the geometry-free phase: the
// lock counters of a satellite whose L1 - L2 phase jumped read as the time
// since the jump, and the slip record marks the slip.
#include "Pos/Pos_Cal/POS_CAL_AmbiguityTable.h"
#include "Pos/Pos_Cal/POS_CAL_GeometryFreeSlips.h"
#include "Pos/Pos_Cal/POS_CAL_StationGeometry.h"
#include "Pos/Pos_Ctl/POS_CTL_StationObs.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using POS::CAL::GeometryFreeSlipsC;
using POS::CTL::StationObsT;

constexpr double START = 345600.0;
constexpr double INTERVAL = 30.0;
constexpr int GEOMETRY_FREE_SLIPS_SAT = 11;
// The receiver's counter at the first epoch, in 50 ms units.
constexpr uint16_t LOCKED = 20000;

// One satellite on L1 and L2; the ionosphere adds `drift` metres to the
// geometry-free phase each epoch.
StationObsT epoch(int k, double drift, double extraL1 = 0.0, double extraL2 = 0.0)
{
    StationObsT o{};
    o.tow = START + k * INTERVAL;
    o.week = 1316;
    o.num_sats = 1;
    auto& s = o.sat[0];
    s.prn = GEOMETRY_FREE_SLIPS_SAT;
    const double range = 21e6 + 500.0 * k;
    s.phase[0] = range / POS::CAL::L1_WAVELENGTH + extraL1;
    s.phase[1] = (range - drift * k) / POS::CAL::L2_WAVELENGTH + extraL2;
    for (int q = 0; q < 2; ++q) {
        s.flags[q] = POS::CTL::SO_SLOT_PHASE | POS::CTL::SO_SLOT_CODE;
        s.cont[q] = static_cast<uint16_t>(LOCKED + 600 * k);
    }
    return o;
}

struct SlipCase {
    const char* name;
    double l1, l2; // whole cycles added from epoch 3 on
    bool found;
};

class GeometryFreeSlips : public ::testing::TestWithParam<SlipCase> {};

TEST_P(GeometryFreeSlips, JumpRestartsTheLockAndTheSlipRecordMarksIt)
{
    const SlipCase& c = GetParam();
    GeometryFreeSlipsC detector;
    POS::CAL::SlipRecT record;
    POS::CAL::initSlipRec(&record);
    for (int k = 0; k < 8; ++k) {
        const bool slipped = k >= 3;
        StationObsT o = epoch(k, 0.02, slipped ? c.l1 : 0.0, slipped ? c.l2 : 0.0);
        const int jumps = detector.mark(1, &o);
        POS::CAL::clearPendingSlips(&record, o);
        POS::CAL::updateSlipRec(&record, &o);
        const bool expectJump = c.found && k == 3;
        EXPECT_EQ(jumps, expectJump ? 1 : 0) << "epoch " << k;
        if (k > 0) { // the first epoch of a channel is a slip anyway
            EXPECT_EQ(record.acSlip[0][0] != 0, expectJump) << "epoch " << k;
        }
        const uint16_t counter = c.found && k >= 3 ? static_cast<uint16_t>(600 * (k - 3)) : LOCKED + 600 * k;
        EXPECT_EQ(o.sat[0].cont[0], counter) << "epoch " << k;
        EXPECT_EQ(o.sat[0].cont[1], counter) << "epoch " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GeometryFreeSlips,
                         ::testing::Values(SlipCase{"L1Plus7", 7, 0, true}, SlipCase{"L2Plus5", 0, 5, true},
                                           SlipCase{"BothPlus3", 3, 3, true}, SlipCase{"L1Minus1", -1, 0, true},
                                           // the ionosphere alone, 2 cm an epoch
                                           SlipCase{"NoSlip", 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GeometryFreeSlipsGaps, EpochsFarApartAndOtherStationsAreNotCompared)
{
    GeometryFreeSlipsC detector;
    StationObsT o = epoch(0, 0.0);
    EXPECT_EQ(detector.mark(1, &o), 0);
    // the other station's record is its own
    o = epoch(1, 0.0, 7.0);
    EXPECT_EQ(detector.mark(0, &o), 0);
    // three intervals later: the ionosphere may have moved, no comparison
    o = epoch(4, 0.0, 7.0);
    EXPECT_EQ(detector.mark(1, &o), 0);
    EXPECT_EQ(o.sat[0].cont[0], LOCKED + 600 * 4);
    // a channel without L2 phase starts its record again
    o = epoch(5, 0.0, 14.0);
    o.sat[0].flags[1] = 0;
    EXPECT_EQ(detector.mark(1, &o), 0);
    o = epoch(6, 0.0, 21.0);
    EXPECT_EQ(detector.mark(1, &o), 0);
}

TEST(GeometryFreeSlipsGaps, AReceiverRestartAfterTheJumpCountsAgain)
{
    GeometryFreeSlipsC detector;
    StationObsT o = epoch(0, 0.0);
    detector.mark(1, &o);
    o = epoch(1, 0.0, 7.0);
    ASSERT_EQ(detector.mark(1, &o), 1);
    EXPECT_EQ(o.sat[0].cont[0], 0);
    // the receiver restarts its own counters one epoch later
    o = epoch(2, 0.0, 7.0);
    o.sat[0].cont[0] = o.sat[0].cont[1] = 100;
    detector.mark(1, &o);
    EXPECT_EQ(o.sat[0].cont[0], 100);
    o = epoch(3, 0.0, 7.0);
    o.sat[0].cont[0] = o.sat[0].cont[1] = 700;
    detector.mark(1, &o);
    EXPECT_EQ(o.sat[0].cont[0], 700) << "the receiver's shorter counter stays its own";
}

} // namespace
