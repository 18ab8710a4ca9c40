/*
 * Checks the storage behind the ambiguity filter and the decision rules for cycle slips. The
 * filter tests follow a KalmanFilterT record whose pointers are aimed into CAmbiguityKalman, and
 * the copy made for the search. The slip tests need no filter: they cover the bounded event log,
 * the scaling of a residual's sigma and the choice between ignoring, repairing and giving up.
 */
#include "Pos/Pos_Cal/CAmbiguityKalman.h"
#include "Pos/Pos_Cal/CCycleSlip.h"

#include <gtest/gtest.h>

#include <memory>

using POS::CAL::KalmanFilterT;
using POS::CAL::packedIndex;

// A refused size leaves the record untouched, still with no states and a null pointer. At 44
// states the packed triangle takes 44 * 45 / 2 = 990 values and the state vector follows directly
// behind it.
TEST(AmbiguityKalman, DimensionAimsTheRecordAtItsStorage)
{
    auto storage = std::make_unique<CAmbiguityKalman>();
    storage->ResetStorage();
    KalmanFilterT filter{};
    EXPECT_EQ(storage->Dimension(&filter, 45), AMB_FILTER_TOO_LARGE);
    EXPECT_EQ(filter.sStates, 0);
    EXPECT_EQ(filter.pdUD, nullptr);

    ASSERT_EQ(storage->Dimension(&filter, 44), 0);
    EXPECT_EQ(filter.sStates, 44);
    EXPECT_EQ(filter.pdState, filter.pdUD + 44 * 45 / 2);
    EXPECT_EQ(filter.pdUD[packedIndex(43, 43)], 1e30);
    // the full row of 44 coefficients and the observed value is writable
    filter.pdRow[44] = 3.0;
    // An initial variance set here reaches the diagonal at the next call with the same size, which
    // also clears the row. A different size puts 1e30 back.
    filter.pdInitVar[2] = 4.0;
    ASSERT_EQ(storage->Dimension(&filter, 44), 0); // same size: variances kept
    EXPECT_EQ(filter.pdUD[packedIndex(2, 2)], 4.0);
    EXPECT_EQ(filter.pdRow[44], 0.0);
    ASSERT_EQ(storage->Dimension(&filter, 28), 0); // new size: variances renewed
    EXPECT_EQ(filter.pdUD[packedIndex(2, 2)], 1e30);
}

// The copy takes over sizes, time, states and factors but gets no process noise pointer. Changing
// the live state afterwards shows that the copy has its own memory.
TEST(AmbiguityKalman, SearchCopyIsIndependentOfTheLiveFilter)
{
    auto storage = std::make_unique<CAmbiguityKalman>();
    KalmanFilterT live{};
    ASSERT_EQ(storage->Dimension(&live, 5), 0);
    live.pdState[4] = 7.25;
    live.pdUD[packedIndex(1, 3)] = 0.5;
    live.sActive = 4;
    live.dTime = 345600.0;
    KalmanFilterT copy{};
    storage->CopyForSearch(live, &copy);
    EXPECT_EQ(copy.sStates, 5);
    EXPECT_EQ(copy.sActive, 4);
    EXPECT_EQ(copy.dTime, 345600.0);
    EXPECT_EQ(copy.pdProcNoise, nullptr);
    EXPECT_EQ(copy.pdState[4], 7.25);
    EXPECT_EQ(copy.pdUD[packedIndex(1, 3)], 0.5);
    live.pdState[4] = 1.0;
    EXPECT_EQ(copy.pdState[4], 7.25);
}

// The eleventh event replaces the tenth instead of being dropped, so entry 9 names satellite 10,
// satellite 9 is the one lost and entry 8 still holds satellite 8.
TEST(CycleSlip, LogKeepsTenEventsAndCountsTheLost)
{
    CCycleSlip slips;
    for (int16_t i = 0; i < 11; ++i) {
        slips.LogEvent(i, 0, i, 0.1, 0.2, 1);
    }
    EXPECT_EQ(slips.events(), 10);
    EXPECT_EQ(slips.lost(), 1);
    EXPECT_EQ(slips.event(9).sSat, 10);
    EXPECT_EQ(slips.event(8).sSat, 8);
    slips.ClearLog();
    EXPECT_EQ(slips.events(), 0);
    EXPECT_EQ(slips.lost(), 0);
}

TEST(CycleSlip, ResidualSigmaFloors)
{
    const double lambda = 0.2;
    // sqrt(V)/lambda = 0.0995 with unit statistics
    const double v = 0.0995 * 0.0995 * lambda * lambda;
    // The result is not a plain maximum: 0.0995 lies above 0.099 and is still pulled down to it.
    EXPECT_DOUBLE_EQ(CCycleSlip::residualSigma(v, lambda, 10.0, 10, false), 0.099);
    const double small = 0.05 * 0.05 * lambda * lambda;
    EXPECT_DOUBLE_EQ(CCycleSlip::residualSigma(small, lambda, 10.0, 10, false), 0.099);
    EXPECT_DOUBLE_EQ(CCycleSlip::residualSigma(small, lambda, 10.0, 10, true), 0.065);
    EXPECT_NEAR(CCycleSlip::residualSigma(small, lambda, 0.0, 0, false), 0.05, 1e-15); // no statistics
    // The sigma is scaled by the root of statistic over count: sqrt(40 / 10) = 2 turns 0.05 into
    // 0.1, which is then left as it is.
    EXPECT_NEAR(CCycleSlip::residualSigma(small, lambda, 40.0, 10, false), 0.1, 1e-15);
}

TEST(CycleSlip, RepairOnlyCloseToWholeCycles)
{
    // The bound is three sigma. 2.9 is 0.1 from 3 and is repaired, 2.6 is 0.4 from 3 and is not,
    // and 0.2 lies within the bound of zero and counts as no slip.
    const double sigma = 0.25 / 3.0; // bound 0.25
    const struct {
        double x;
        bool half;
        CCycleSlip::SlipActionT action;
        double cycles;
        double limit;
    } cases[] = {
        {0.2, false, CCycleSlip::SLIP_WITHIN_BOUND, 0.0, 9.0},
        {2.6, false, CCycleSlip::SLIP_UNREPAIRABLE, 0.0, 0.0},
        {2.9, false, CCycleSlip::SLIP_REPAIR, 3.0, 100.0},
        {-2.9, false, CCycleSlip::SLIP_REPAIR, -3.0, 100.0},
        {2.6, true, CCycleSlip::SLIP_UNREPAIRABLE, 0.0, 0.0}, // half-cycle repair needs a bound below 0.2
    };
    for (const auto& c : cases) {
        const CCycleSlip::DecisionT d = CCycleSlip::decide(c.x, sigma, c.half);
        EXPECT_EQ(d.action, c.action) << c.x;
        EXPECT_EQ(d.dCycles, c.cycles) << c.x;
        EXPECT_EQ(d.dOutlierLimit, c.limit) << c.x;
    }
    // 2.45 is 0.05 from 2.5, inside the bound of 0.15, so a half-cycle repair is accepted here.
    const CCycleSlip::DecisionT half = CCycleSlip::decide(2.45, 0.05, true);
    EXPECT_EQ(half.action, CCycleSlip::SLIP_REPAIR);
    EXPECT_EQ(half.dCycles, 2.5);
    EXPECT_EQ(half.dOutlierLimit, 9.0);
    // A residual of 0.05 would lie inside the bound, but a bound of 0.6 cycles can't tell
    // neighbouring integers apart, so it is refused whatever the residual.
    EXPECT_EQ(CCycleSlip::decide(0.05, 0.2, false).action, CCycleSlip::SLIP_UNREPAIRABLE); // bound 0.6
}
