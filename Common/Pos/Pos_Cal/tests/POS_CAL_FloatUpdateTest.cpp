// Float measurement update: cycle slips tested and repaired, ambiguities
// reset after slips and when their satellite is lost.
#include "AmbiguityEngine.h"

#include "Pos/Pos_Cal/CPosRes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using POS::CAL::KalmanFilterT;
using POS::CAL::packedIndex;

namespace {

// Metres per L1 cycle. Rows are in metres and ambiguities in cycles, so this is the coefficient of
// the L1 ambiguity.
constexpr double LAMBDA1 = 0.1902936727983649;
// Flag bit of a phase that may be used; clearing it is how a phase is taken out.
constexpr uint32_t PHASE_USABLE = 0x4000;
constexpr int8_t SAT = 5;

// One clock, the position, two ambiguity slots (L1 and L2 of satellite 5)
// all well known; the L1 ambiguity at 10 cycles.
struct SlipFixture : ::testing::Test {
    AmbiguityEngine e;
    KalmanFilterT f{};
    POS::CTL::StationObsT obs[2]{};
    POS::CAL::SlipRecT slips[2]{};
    EngineSettingsT s{};
    // Holds pointers to the fixture's own obs, s, slips and f, so a change to any of them after
    // SetUp is seen by the call under test, and what the call writes can be read back from them.
    FloatEpochT epoch{};
    int16_t slot = -1;

    void SetUp() override
    {
        const int8_t codes[2] = {0, 1};
        e.index->Initialise(2, codes);
        // The slot is fetched first because the ambiguity's state index, 4 + slot, depends on it.
        slot = e.index->GetSlot(SAT, 0, 30);
        // Six states: one clock, three for the position and two ambiguities, which therefore begin
        // at index 4. The block pointers can be set only after the arrays exist and the counts are
        // filled in.
        ASSERT_EQ(e.storage->Dimension(&f, 6), 0);
        f.sClocks = 1;
        f.sPositions = 3;
        f.sAmbs = 2;
        POS::CAL::setBlockPointers(&f);
        for (int i = 0; i < 6; ++i) {
            f.pdUD[packedIndex(i, i)] = 1e-6;
        }
        f.pdState[4 + slot] = 10.0;
        e.index->SetFirstAmbState(4);
        // residual statistics with a unit variance factor
        f.pStats[0].life.dVtPv = 4.0;
        // The factor is dVtPv / (observations - states) = 4 / (10 - 6) = 1, so the bounds in these
        // tests are not scaled.
        f.pStats[0].life.dObservations = 10.0;
        f.pStats[0].life.dStates = 6.0;
        for (int station = 0; station < 2; ++station) {
            obs[station].sat[0].prn = SAT;
            obs[station].sat[0].flags[0] = obs[station].sat[0].flags[1] = PHASE_USABLE;
        }
        s = e.settings();
        epoch.pObs = obs;
        epoch.pSettings = &s;
        epoch.pSlips = slips;
        epoch.pFilter = &f;
    }

    // The row of an L1 phase observation of `cycles` more than the state.
    void observe(double cycles)
    {
        // Clears seven doubles, the six coefficients and the observed value behind them.
        std::memset(f.pdRow, 0, sizeof(double) * 7);
        f.pdRow[4 + slot] = LAMBDA1;
        f.pdRow[6] = LAMBDA1 * (10.0 + cycles);
    }

    // an observation of 1.6 cm: the residual's bound takes its floor
    CMeasurementUpdate::SlipTestT test() const { return {2.5e-4, LAMBDA1, 0, 0, 0}; }
};

TEST_F(SlipFixture, SlipOfWholeCyclesIsRepaired)
{
    // 2.9 cycles round to a slip of 3 and leave -0.1, which is inside the bound of 0.297. The
    // ambiguity is moved by 3 cycles and the observation is then applied.
    observe(2.9);
    double result = 0.0;
    EXPECT_EQ(e.update->TestSlipAndRepair(epoch, test(), &result), CMeasurementUpdate::SLIP_APPLIED);
    EXPECT_GT(result, 0.0);
    ASSERT_EQ(e.slipLog->events(), 1);
    const SlipEventT& ev = e.slipLog->event(0);
    EXPECT_EQ(ev.lType, 1);
    EXPECT_EQ(ev.dCycles, 3.0);
    EXPECT_NEAR(ev.dResidual, -0.1, 1e-6);
    // The observation's sigma is sqrt(2.5e-4) = 0.0158 m or 0.083 cycles, less than 0.099, so the
    // floor decides.
    EXPECT_NEAR(ev.dSigma3, 0.297, 1e-12); // three times the floor 0.099
    // With a variance of only 1e-6 the ambiguity hardly follows the remaining -0.1 and stays close
    // to 13.
    EXPECT_NEAR(f.pdState[4 + slot], 13.0, 0.01);
    // the reference's L2 is marked slipped as well
    EXPECT_EQ(slips[0].acSlip[0][1], 1);
}

TEST_F(SlipFixture, SlipBeyondRepairTakesThePhaseOut)
{
    // 2.6 rounds to 3 as well but leaves -0.4, outside 0.297, so no whole number of cycles
    // explains it. The state is kept and both frequencies lose their usable flag at both stations.
    observe(2.6);
    double result = 0.0;
    EXPECT_EQ(e.update->TestSlipAndRepair(epoch, test(), &result), CMeasurementUpdate::SLIP_NOT_APPLIED);
    EXPECT_EQ(e.slipLog->events(), 0);
    EXPECT_EQ(f.pdState[4 + slot], 10.0);
    for (int station = 0; station < 2; ++station) {
        EXPECT_EQ(obs[station].sat[0].flags[0] & PHASE_USABLE, 0u);
        EXPECT_EQ(obs[station].sat[0].flags[1] & PHASE_USABLE, 0u);
    }
}

TEST_F(SlipFixture, ResidualWithinItsBoundIsApplied)
{
    // 0.05 cycles lie inside the bound, so no slip is assumed. The test is logged all the same,
    // with type 0 and zero cycles.
    observe(0.05);
    double result = 0.0;
    EXPECT_EQ(e.update->TestSlipAndRepair(epoch, test(), &result), CMeasurementUpdate::SLIP_APPLIED);
    ASSERT_EQ(e.slipLog->events(), 1);
    EXPECT_EQ(e.slipLog->event(0).lType, 0);
    EXPECT_EQ(e.slipLog->event(0).dCycles, 0.0);
}

TEST_F(SlipFixture, UndeterminedAmbiguityIsAcceptedWithoutTest)
{
    // With a variance of 1e30 the state predicts nothing, so an offset cannot be told from a slip.
    // The observation is taken as it is and sets the ambiguity to 10 + 2.6 = 12.6.
    f.pdUD[packedIndex(4 + slot, 4 + slot)] = 1e30;
    observe(2.6);
    double result = 0.0;
    EXPECT_EQ(e.update->TestSlipAndRepair(epoch, test(), &result), CMeasurementUpdate::SLIP_ACCEPTED);
    EXPECT_EQ(e.slipLog->events(), 0);
    EXPECT_NEAR(f.pdState[4 + slot], 12.6, 1e-6);
}

TEST_F(SlipFixture, IonosphereFreeSlipResetsTheAmbiguity)
{
    observe(2.6);
    // A reset takes its new variances from pdInitVar. At 1e30 the ambiguity is free again, so the
    // same row that failed the test now determines it alone. Both slots are prepared because the
    // satellite's second ambiguity is reset with the first.
    f.pdInitVar[4 + slot] = 1e30;
    f.pdInitVar[4 + slot + 1] = 1e30;
    double result = 0.0;
    EXPECT_EQ(e.update->TestSlipIonoFree(epoch, test(), &result), CMeasurementUpdate::SLIP_APPLIED);
    ASSERT_EQ(e.slipLog->events(), 1);
    EXPECT_EQ(e.slipLog->event(0).lType, 2);
    // restarted from this observation
    EXPECT_NEAR(f.pdState[4 + slot], 12.6, 1e-6);
    // The satellite has given up its slot and must ask for one again.
    EXPECT_EQ(e.index->FindSlot(SAT, 0, 1), -1);
}

TEST(FloatUpdate, ResetAfterRejectionFollowsTheResetMode)
{
    AmbiguityEngine e;
    const int8_t codes[2] = {0, 1};
    e.index->Initialise(2, codes);
    const int16_t slot = e.index->GetSlot(SAT, 0, 30);
    uint8_t seen[25];
    for (int epoch = 0; epoch < 12; ++epoch) {
        // Observations are marked before EndEpoch, which closes the epoch and counts the slot as
        // seen or missing.
        e.index->MarkObserved(slot, 160);
        e.index->EndEpoch(seen);
    }
    EngineSettingsT s = e.settings();
    struct Case {
        int32_t mode;
        int missing;
        bool reset;
    };
    // 12 epochs observed: young no more
    for (const Case& c : {Case{0, 0, true}, Case{1, 0, false}, Case{2, 0, false}}) {
        s.m_lResetMode = c.mode;
        // Mode 0 resets even an ambiguity seen in all 12 epochs, while modes 1 and 2 keep it.
        EXPECT_EQ(e.update->ShouldResetAfterRejection(s, SAT, 0), c.reset) << c.mode;
    }
    // Closing epochs without marking the slot makes it missing 11 times in a row.
    for (int epoch = 0; epoch < 11; ++epoch) {
        e.index->EndEpoch(seen);
    }
    s.m_lResetMode = 1;
    EXPECT_TRUE(e.update->ShouldResetAfterRejection(s, SAT, 0)); // missing 11 > 10
    s.m_lResetMode = 2;
    EXPECT_FALSE(e.update->ShouldResetAfterRejection(s, SAT, 0)); // 11 missing < 12 epochs
    EXPECT_FALSE(e.update->ShouldResetAfterRejection(s, 9, 0));   // no slot
}

// Filter of one clock, the position, ionosphere states of 12 satellites and
// 24 ambiguities, all correlated.
struct LostFixture : ::testing::Test {
    AmbiguityEngine e;
    KalmanFilterT f{};
    EngineSettingsT s{};
    // Index of the first ambiguity, 16. State 0 is the clock, 1 to 3 the position, 4 to 15 the
    // ionosphere and 16 to 39 the ambiguities; a slot maps to FIRST + slot and a satellite group
    // to 4 + group.
    static constexpr int FIRST = 1 + 3 + 12;

    void SetUp() override
    {
        s = e.settings();
        s.m_abUsePhase[1] = 1;
        s.m_lSingleAmbMode = 0;
        s.m_lIonoStates = 2;
        const int8_t codes[2] = {0, 1};
        e.index->Initialise(2, codes);
        ASSERT_EQ(e.storage->Dimension(&f, 40), 0);
        f.sClocks = 1;
        f.sPositions = 3;
        f.sIonos = 12;
        f.sAmbs = 24;
        POS::CAL::setBlockPointers(&f);
        for (int i = 0; i < 40; ++i) {
            // The variances a reset must restore, 0.25 for the ionosphere and 1e30 elsewhere,
            // differ from the 1.0 put into the factor below, so a reset state is easy to tell from
            // a kept one.
            f.pdInitVar[i] = i >= 4 && i < FIRST ? 0.25 : 1e30;
            f.pdState[i] = 1.0;
            f.pdUD[packedIndex(i, i)] = 1.0;
            for (int j = 0; j < i; ++j) {
                // Correlates every pair of states, so a reset that left some covariance behind
                // would be noticed.
                f.pdUD[packedIndex(j, i)] = 0.1;
            }
        }
        uint8_t seen[25];
        // The order fixes the numbering the tests rely on: satellite 3 gets slots 0 and 1 in group
        // 0, satellite 7 gets slots 2 and 3 in group 1.
        for (int8_t sat : {3, 7}) {
            e.index->GetSlot(sat, 0, 30);
            e.index->GetSlot(sat, 1, 30);
        }
        // Three complete epochs give both satellites a history, so a slot left out of the next
        // epoch counts as lost.
        for (int epoch = 0; epoch < 3; ++epoch) {
            for (int16_t k = 0; k < 4; ++k) {
                e.index->MarkObserved(k, 160);
            }
            e.index->EndEpoch(seen);
        }
    }

    // Rebuilds the whole covariance from the factor at each call. The indices may come in either
    // order, as only the upper triangle is stored.
    double covariance(int i, int j)
    {
        double p[POS::CAL::FILTER_MAX_AREA];
        POS::CAL::udToCovariance(f.pdUD, f.sStates, p);
        return p[i <= j ? packedIndex(i, j) : packedIndex(j, i)];
    }

    // A reset state has value zero, its initial variance and no covariance with any of the other
    // 39 states. The variance is compared relatively because it can be 1e30.
    void expectReset(int state, double variance)
    {
        EXPECT_EQ(f.pdState[state], 0.0) << state;
        EXPECT_NEAR(covariance(state, state), variance, variance * 1e-9) << state;
        for (int j = 0; j < 40; ++j) {
            if (j != state) {
                EXPECT_NEAR(covariance(state, j), 0.0, 1e-6) << state << "," << j;
            }
        }
    }
};

TEST_F(LostFixture, LostSatelliteLosesBothAmbiguitiesAndItsIonosphere)
{
    // satellite 7 (slots 2 and 3, group 1) is not seen in the last epoch
    uint8_t seen[25];
    e.index->MarkObserved(0, 160);
    e.index->MarkObserved(1, 160);
    e.index->EndEpoch(seen);
    // Taken before the reset: removing satellite 7 must not change what is known about satellite
    // 3.
    const double keptVariance = covariance(FIRST, FIRST);
    EXPECT_EQ(e.checkReset->CheckReset(s, &f), 0);
    expectReset(FIRST + 2, 1e30);
    expectReset(FIRST + 3, 1e30);
    // The ionosphere state follows the group, so group 1 owns state 5, and it returns to 0.25 and
    // not to 1e30.
    expectReset(4 + 1, 0.25);
    EXPECT_EQ(f.pdState[FIRST], 1.0);
    EXPECT_NEAR(covariance(FIRST, FIRST), keptVariance, 1e-9);
    EXPECT_EQ(e.index->FindSlot(7, 0, 1), -1);
    EXPECT_EQ(e.index->FindSlot(7, 1, 1), -1);
    EXPECT_EQ(e.index->FindSlot(3, 0, 1), 0);
}

// Satellite 7 (slots 2 and 3, group 1) seen on one frequency only.
struct LostSlotCase {
    int16_t lost, kept;
};
struct LostOnOneFrequency : LostFixture, ::testing::WithParamInterface<LostSlotCase> {
    // Closes one epoch in which satellite 3 is complete and satellite 7 is seen in its kept slot
    // only.
    void epoch()
    {
        uint8_t seen[25];
        for (int16_t k : {int16_t{0}, int16_t{1}, GetParam().kept}) {
            e.index->MarkObserved(k, 160);
        }
        e.index->EndEpoch(seen);
    }
};

TEST_P(LostOnOneFrequency, KeepsTheOtherAmbiguityAndTheIonosphere)
{
    const int lost = FIRST + GetParam().lost;
    const int kept = FIRST + GetParam().kept;
    epoch();
    const double keptVariance = covariance(kept, kept);
    const double ionoVariance = covariance(4 + 1, 4 + 1);
    EXPECT_EQ(e.checkReset->CheckReset(s, &f), 0);
    expectReset(lost, 1e30);
    EXPECT_EQ(f.pdState[kept], 1.0);
    EXPECT_NEAR(covariance(kept, kept), keptVariance, 1e-9);
    EXPECT_EQ(f.pdState[4 + 1], 1.0);
    EXPECT_NEAR(covariance(4 + 1, 4 + 1), ionoVariance, 1e-9);
    // the satellite keeps its group, so the kept states stay its own
    EXPECT_EQ(e.index->GetSatGroup(7), 1);
    // A new satellite starts at slot 4, the next group, because the lost slot remains reserved for
    // satellite 7. Slot 3 is satellite 7's L2 whichever of its frequencies was lost.
    EXPECT_EQ(e.index->GetSlot(9, 0, 30), 4);
    EXPECT_EQ(e.index->GetSlot(7, 1, 30), 3);
    // still lost in the next epoch: nothing is reset again
    epoch();
    // A second reset would set this state back to 0, so the 2 that remains shows that a loss is
    // acted on once.
    f.pdState[lost] = 2.0;
    EXPECT_EQ(e.checkReset->CheckReset(s, &f), 0);
    EXPECT_EQ(f.pdState[lost], 2.0);
    EXPECT_EQ(f.pdState[4 + 1], 1.0);
}

INSTANTIATE_TEST_SUITE_P(L1OrL2, LostOnOneFrequency, ::testing::Values(LostSlotCase{2, 3}, LostSlotCase{3, 2}),
                         [](const auto& info) { return info.param.lost == 2 ? "L1Lost" : "L2Lost"; });

TEST_F(LostFixture, WithoutIonosphereStatesAMissingL1TakesItsL2)
{
    // Slot 2 alone is missing here, yet its observed partner in slot 3 is reset too. The
    // ionosphere state stays at 1.0 because the settings now say there are none.
    s.m_lIonoStates = 0;
    uint8_t seen[25];
    for (int16_t k : {0, 1, 3}) {
        e.index->MarkObserved(k, 160);
    }
    e.index->EndEpoch(seen);
    EXPECT_EQ(e.checkReset->CheckReset(s, &f), 0);
    expectReset(FIRST + 2, 1e30);
    expectReset(FIRST + 3, 1e30);
    EXPECT_EQ(f.pdState[4 + 1], 1.0);
    EXPECT_EQ(e.index->FindSlot(7, 0, 1), -1);
    EXPECT_EQ(e.index->FindSlot(7, 1, 1), -1);
}

TEST_F(LostFixture, NothingMissingChangesNothing)
{
    // SetUp ended with all four slots observed, so nothing is lost. The factor must not be touched
    // at all, which is why the comparison is exact.
    const double before = covariance(FIRST, FIRST + 3);
    EXPECT_EQ(e.checkReset->CheckReset(s, &f), 0);
    EXPECT_EQ(covariance(FIRST, FIRST + 3), before);
}

TEST_F(LostFixture, SlipResetTakesTheCompanionAndTheIonosphere)
{
    // Resetting the first frequency of satellite 3 also takes slot 1 and ionosphere state 4, while
    // satellite 7, from slot 2 on, keeps its values.
    e.update->ResetAmbiguity(3, 0, s, &f);
    expectReset(FIRST + 0, 1e30);
    expectReset(FIRST + 1, 1e30);
    expectReset(4 + 0, 0.25);
    EXPECT_EQ(f.pdState[FIRST + 2], 1.0);
    EXPECT_EQ(e.index->FindSlot(3, 0, 1), -1);
}

} // namespace
