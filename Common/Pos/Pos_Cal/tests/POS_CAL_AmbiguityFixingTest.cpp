// Search control and fixing stage: searches started or not, fixes accepted
// or refused by validation, applied, screened, compared and taken over.
#include "AmbiguityEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using POS::CAL::KalmanFilterT;
using POS::CAL::packedIndex;

namespace {

constexpr double LAMBDA1 = 0.1902936727983649;
constexpr double LAMBDA2 = 0.2442102134245683;
constexpr int SATS = 6;
constexpr int8_t PRN[SATS] = {3, 7, 9, 12, 14, 21};
constexpr int FIRST = 4; // one clock, the position

// Six satellites on L1 and L2 tracked for ten epochs; a float filter of
// one clock, the position and twelve ambiguities built from simulated
// single differences with millimetre noise around known integers.
struct FixingFixture : ::testing::Test {
    AmbiguityEngine e;
    KalmanFilterT f{};
    EngineSettingsT s{};
    double truth[2 * SATS]{};
    POS::CAL::SlipRecT slips[2]{};
    static constexpr double EPOCH = 345600.0;

    void SetUp() override
    {
        s = e.settings();
        const int8_t codes[2] = {0, 1};
        e.index->Initialise(2, codes);
        for (int k = 0; k < SATS; ++k) {
            e.index->GetSlot(PRN[k], 0, static_cast<int16_t>(20 + 8 * k));
            e.index->GetSlot(PRN[k], 1, static_cast<int16_t>(20 + 8 * k));
            for (int station = 0; station < 2; ++station) {
                slips[station].acPrn[k] = PRN[k];
                slips[station].asLock[k][0] = slips[station].asLock[k][1] = 2000; // 100 s
            }
        }
        uint8_t seen[25];
        for (int epoch = 0; epoch < 10; ++epoch) {
            for (int16_t k = 0; k < 2 * SATS; ++k) {
                e.index->MarkObserved(k, static_cast<uint8_t>(150 + k));
                e.index->SetLock(k, 2000);
            }
            e.index->EndEpoch(seen);
        }
        e.index->SetFirstAmbState(FIRST);
        buildFilter();
    }

    void buildFilter()
    {
        ASSERT_EQ(e.storage->Dimension(&f, FIRST + 2 * SATS), 0);
        f.sClocks = 1;
        f.sPositions = 3;
        f.sAmbs = 2 * SATS;
        POS::CAL::setBlockPointers(&f);
        for (int i = 0; i < f.sStates; ++i) {
            f.pdProcNoise[i] = i == 0 ? 1e30 : 0.0;
        }
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 0.002);
        std::uniform_int_distribution<int> integers(-30, 30);
        for (double& n : truth) {
            n = integers(random);
        }
        const double dx[3] = {0.4, -0.2, 0.7};
        const size_t n = static_cast<size_t>(f.sStates);
        for (int epoch = 0; epoch < 10; ++epoch) {
            e.posUpdate->timeUpdate(&f, nullptr, false, EPOCH - 10 + epoch, 3, f.pStats, 2, false, 0);
            const double clock = 3.0 + epoch;
            for (int k = 0; k < SATS; ++k) {
                const double az = 1.1 * k + 0.02 * epoch, el = 0.3 + 0.15 * k;
                const double los[3] = {std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), std::sin(el)};
                const double geometric = los[0] * dx[0] + los[1] * dx[1] + los[2] * dx[2] + clock;
                for (int q = 0; q < 3; ++q) { // code, L1, L2
                    std::memset(f.pdRow, 0, sizeof(double) * (n + 1));
                    f.pdRow[0] = 1.0;
                    std::copy(los, los + 3, f.pdRow + 1);
                    double value = geometric;
                    double variance = 0.01;
                    if (q > 0) {
                        const int slot = 2 * k + (q - 1);
                        const double lambda = q == 1 ? LAMBDA1 : LAMBDA2;
                        f.pdRow[FIRST + slot] = lambda;
                        value += lambda * truth[slot];
                        variance = 1e-4;
                    }
                    f.pdRow[n] = value + (q > 0 ? noise(random) : 10.0 * noise(random));
                    double result = 0.0;
                    POS::CAL::updateScalar(&f, &variance, &result, 1e30);
                }
            }
        }
        std::memset(f.pdRow, 0, sizeof(double) * (n + 1));
        f.dTime = EPOCH;
        setStatistics(12.0, 12.0, 1.0);
    }

    void setStatistics(double code, double phase, double omega)
    {
        f.pStats[0].window.dObservations = code;
        f.pStats[1].window.dObservations = phase;
        f.pStats[0].window.dVtPv = omega / 2.0;
        f.pStats[1].window.dVtPv = omega / 2.0;
    }

    int16_t search(double baseline = 5000.0)
    {
        EXPECT_EQ(e.look->PrepareSearch(f, EPOCH, baseline, s, 2), 0);
        return e.look->RunSearch();
    }
};

TEST_F(FixingFixture, AcceptedSearchHandsTheTrueIntegersToTheFixingStage)
{
    ASSERT_EQ(search(), 0);
    ASSERT_TRUE(e.fix->HasNewFix());
    const AmbFixRecordT& fix = e.fix->newFix();
    EXPECT_EQ(fix.lStatus, 1);
    EXPECT_EQ(fix.sCount, 2 * SATS);
    EXPECT_LE(fix.dSignificance, 0.01);
    EXPECT_EQ(fix.dEpochTime, EPOCH);
    for (int i = 0; i < fix.sCount; ++i) {
        const int slot = e.index->FindSlot(static_cast<int8_t>(fix.acSat[i]), static_cast<int8_t>(fix.acFreq[i]), 1);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(fix.adValue[i], truth[slot]) << "slot " << slot;
    }
    EXPECT_EQ(e.look->strategy(), 4);
    // the search time is the restart time of the float solution
    EXPECT_EQ(e.time->m_bSearchTimeSet, 1);
}

TEST_F(FixingFixture, StrategyTwoDependsOnTheBaseline)
{
    s.m_lSearchCombination = 2;
    EXPECT_EQ(e.look->PrepareSearch(f, EPOCH, 9999.9, s, 2), 0);
    EXPECT_EQ(e.look->strategy(), 4);
    e.look->RunSearch();
    EXPECT_EQ(e.look->PrepareSearch(f, EPOCH, 10000.0, s, 2), 0);
    EXPECT_EQ(e.look->strategy(), 3);
    e.look->RunSearch();
}

TEST_F(FixingFixture, SearchIsNotStarted)
{
    // the float solution's variance factor is far above the a-priori value
    setStatistics(12.0, 12.0, 1e5);
    EXPECT_EQ(e.look->PrepareSearch(f, EPOCH, 5000.0, s, 2), AMB_FLOAT_VARIANCE_REJECTED);
    EXPECT_EQ(e.look->RunSearch(), AMB_SEARCH_WITHDRAWN);
    // withdrawn by a filter set-up between preparation and search
    setStatistics(12.0, 12.0, 1.0);
    EXPECT_EQ(e.look->PrepareSearch(f, EPOCH, 5000.0, s, 2), 0);
    e.look->ClearPending();
    EXPECT_EQ(e.look->RunSearch(), AMB_SEARCH_WITHDRAWN);
    EXPECT_FALSE(e.fix->HasNewFix());
    // nothing float to search
    for (int16_t k = 0; k < 2 * SATS; ++k) {
        e.index->SetFixPending(k);
    }
    e.index->CommitFixes();
    EXPECT_EQ(e.look->PrepareSearch(f, EPOCH, 5000.0, s, 2), 0);
    EXPECT_EQ(e.look->RunSearch(), AMB_SEARCH_WITHDRAWN);
}

TEST_F(FixingFixture, FixRefusedByValidation)
{
    // two degrees of freedom cannot tell the best from the second candidate
    setStatistics(1.0, 1.0, 1.0);
    EXPECT_EQ(search(), AMB_NOT_DISCRIMINATED);
    EXPECT_FALSE(e.fix->HasNewFix());
    EXPECT_EQ(e.look->result().lStatus, AMB_NOT_DISCRIMINATED);
}

TEST_F(FixingFixture, ReferenceFixIsAppliedWhileLockIsContinuous)
{
    e.look->FixReference(EPOCH, 0, truth[0], f);
    ASSERT_TRUE(e.fix->HasNewFix());
    EXPECT_TRUE(e.fix->ApplyFix(&f, EPOCH));
    EXPECT_NEAR(f.pdState[FIRST], truth[0], 1e-4);
    e.index->CommitFixes();
    EXPECT_EQ(e.index->IsFixed(0), 1);

    // a lock that began after the fix epoch: the value is not used
    e.index->SetLock(2, 2); // 0.1 s
    e.look->FixReference(EPOCH - 1.0, 2, truth[2], f);
    EXPECT_FALSE(e.fix->ApplyFix(&f, EPOCH));
    EXPECT_EQ(e.fix->newFix().adValue[0], CAmbFix::UNUSABLE);
    EXPECT_EQ(e.index->IsFixed(2), 0);
}

TEST_F(FixingFixture, FixIsValidOnlyWithTwoFixedPerFrequency)
{
    for (int16_t slot : {0, 2}) {
        e.look->FixReference(EPOCH, slot, truth[slot], f);
        EXPECT_TRUE(e.fix->ApplyFix(&f, EPOCH));
        e.index->CommitFixes();
    }
    // two fixed L1, tracked L2 without any fixed
    EXPECT_FALSE(e.fix->IsFixValid());
    for (int16_t slot : {1, 3}) {
        e.look->FixReference(EPOCH, slot, truth[slot], f);
        EXPECT_TRUE(e.fix->ApplyFix(&f, EPOCH));
        e.index->CommitFixes();
    }
    EXPECT_TRUE(e.fix->IsFixValid());
}

// A new fix record of the six L1 ambiguities with the given values.
AmbFixRecordT l1Fix(const double* values, double significance, double epoch)
{
    AmbFixRecordT r{};
    r.sCount = SATS;
    for (int k = 0; k < SATS; ++k) {
        r.acSat[k] = static_cast<uint8_t>(PRN[k]);
        r.acFreq[k] = 0;
        r.adValue[k] = values[k];
    }
    r.lStatus = 1;
    r.dSignificance = significance;
    r.dEpochTime = epoch;
    return r;
}

TEST_F(FixingFixture, NewFixTakenOverAndConfirmed)
{
    const double values[SATS] = {1, 2, 3, 4, 5, 6};
    e.fix->StoreFix(l1Fix(values, 1e-5, EPOCH));
    EXPECT_EQ(e.fix->CheckNewFix(s, slips, EPOCH), 1); // confirmed: the task restarts the float filter
    const AmbFixRecordT* current = e.fix->GetCurrentFix();
    EXPECT_EQ(current->sConfirmations, 1);
    EXPECT_EQ(current->dSignificance, s.m_dRestartAlpha);
    EXPECT_EQ(current->bUsable, 0); // confirmed this time, not yet beyond the required count
    EXPECT_EQ(current->adValue[2], 3.0);

    // the same integers shifted by one cycle: a common offset, not a conflict
    const double shifted[SATS] = {2, 3, 4, 5, 6, 7};
    e.fix->StoreFix(l1Fix(shifted, 1e-5, EPOCH + 1.0));
    EXPECT_EQ(e.fix->CheckNewFix(s, slips, EPOCH + 1.0), 1);
    EXPECT_EQ(current->sConfirmations, 2);
    EXPECT_EQ(current->bUsable, 1);
    EXPECT_EQ(current->adValue[0], 2.0);
    EXPECT_FALSE(e.flags->isAmbReset());
}

TEST_F(FixingFixture, ConflictingFixRestartsTheSolution)
{
    const double values[SATS] = {1, 2, 3, 4, 5, 6};
    e.fix->StoreFix(l1Fix(values, 1e-5, EPOCH));
    e.fix->CheckNewFix(s, slips, EPOCH);
    const double other[SATS] = {1, 2, 3, 9, 5, 11};
    e.fix->StoreFix(l1Fix(other, 1e-5, EPOCH + 1.0));
    EXPECT_EQ(e.fix->CheckNewFix(s, slips, EPOCH + 1.0), 1);
    EXPECT_TRUE(e.flags->isAmbReset());
    EXPECT_FALSE(e.fix->HasNewFix());
    EXPECT_EQ(e.fix->GetCurrentFix()->sConfirmations, 0);
    EXPECT_EQ(e.fix->GetCurrentFix()->bUsable, 0);
}

TEST_F(FixingFixture, SatelliteThatLostLockAfterTheFixIsDropped)
{
    const double values[SATS] = {1, 2, 3, 4, 5, 6};
    e.fix->StoreFix(l1Fix(values, 1e-5, EPOCH - 1.0));
    slips[1].asLock[3][0] = 18; // lock since 0.9 s: lost 0.1 s after the fix epoch
    e.fix->CheckNewFix(s, slips, EPOCH);
    const AmbFixRecordT* current = e.fix->GetCurrentFix();
    EXPECT_EQ(current->acSat[3], 0);
    EXPECT_EQ(current->acSat[2], PRN[2]);
}

TEST_F(FixingFixture, ConfirmationsSaturate)
{
    const double values[SATS] = {1, 2, 3, 4, 5, 6};
    e.fix->StoreFix(l1Fix(values, 1e-5, EPOCH));
    e.fix->CheckNewFix(s, slips, EPOCH);
    AmbFixRecordT again = l1Fix(values, 1e-5, EPOCH);
    // a current fix kept at the largest count stays there
    for (int i = 0; i < 3; ++i) {
        e.fix->StoreFix(again);
        e.fix->CheckNewFix(s, slips, EPOCH);
    }
    EXPECT_EQ(e.fix->GetCurrentFix()->sConfirmations, 4);
    AmbFixRecordT* current = const_cast<AmbFixRecordT*>(e.fix->GetCurrentFix());
    current->sConfirmations = 32767;
    e.fix->StoreFix(again);
    e.fix->CheckNewFix(s, slips, EPOCH);
    EXPECT_EQ(e.fix->GetCurrentFix()->sConfirmations, 32767);
}

TEST_F(FixingFixture, RepairedSlipFollowsTheCurrentFix)
{
    const double values[SATS] = {1, 2, 3, 4, 5, 6};
    e.fix->StoreFix(l1Fix(values, 1e-5, EPOCH));
    e.fix->CheckNewFix(s, slips, EPOCH);
    e.fix->AddCycles(PRN[1], 0, 3.0);
    EXPECT_EQ(e.fix->GetCurrentFix()->adValue[1], 5.0);
    // a new fix without the repair agrees once the repair is taken out
    e.fix->StoreFix(l1Fix(values, 1e-5, EPOCH + 1.0));
    EXPECT_EQ(e.fix->CheckNewFix(s, slips, EPOCH + 1.0), 1);
    EXPECT_EQ(e.fix->GetCurrentFix()->adValue[1], 2.0);
    EXPECT_FALSE(e.flags->isAmbReset());
    // a reset slot forgets its fix
    e.index->ResetSlot(e.index->FindSlot(PRN[4], 0, 1), true);
    EXPECT_EQ(e.fix->GetCurrentFix()->acSat[4], 0);
}

} // namespace

namespace {

TEST_F(FixingFixture, TakeOverFillsTheOutputTableWithTheLevelsQuality)
{
    const double values[SATS] = {1, 2, 3, 4, 5, 6};
    AmbFixRecordT record = l1Fix(values, 1e-5, EPOCH);
    record.asHeld[5] = 1; // searched in the full set only: not published
    e.fix->StoreFix(record);
    e.fix->CheckNewFix(s, slips, EPOCH);
    e.task->TakeOverFix();
    const POS::CAL::FixedAmbOutputT& out = e.task->output();
    EXPECT_EQ(out.sCount, 2 * SATS);
    EXPECT_TRUE(e.flags->isFlag8());
    // quality of the level the fix now stands at (the restart level 1e-4)
    EXPECT_EQ(out.cQuality, CAmbiguityTest::QualityOfSignificance(1e-4));
    EXPECT_EQ(out.sConfirmations, 1);
    EXPECT_EQ(out.dFixTime[0], EPOCH);
    for (int k = 0; k < SATS; ++k) {
        const int8_t l1 = out.acSlot[0][PRN[k] - 1];
        const int8_t l2 = out.acSlot[1][PRN[k] - 1];
        ASSERT_GE(l1, 0);
        ASSERT_GE(l2, 0);
        EXPECT_EQ(out.aulFlags[l2], POS::CAL::AMB_IN_USE); // no L2 values in this fix
        if (k == 5) {
            EXPECT_EQ(out.aulFlags[l1], POS::CAL::AMB_IN_USE);
        } else {
            EXPECT_EQ(out.aulFlags[l1], POS::CAL::AMB_IN_USE | POS::CAL::AMB_VALUE);
            EXPECT_EQ(out.adValue[l1], values[k]);
        }
    }

    // a satellite that left the index array leaves the table; the later
    // slots move down
    e.index->ResetSlot(e.index->FindSlot(PRN[0], 0, 1), true);
    e.index->ResetSlot(e.index->FindSlot(PRN[0], 1, 1), true);
    e.task->TakeOverFix();
    EXPECT_EQ(out.sCount, 2 * SATS - 2);
    EXPECT_EQ(out.acSlot[0][PRN[0] - 1], POS::CAL::AMB_NO_SLOT);
    EXPECT_EQ(out.acSlot[1][PRN[0] - 1], POS::CAL::AMB_NO_SLOT);
    bool used[POS::CAL::AMB_SLOTS] = {};
    for (int k = 1; k < SATS; ++k) {
        for (int f = 0; f < 2; ++f) {
            const int8_t o = out.acSlot[f][PRN[k] - 1];
            ASSERT_GE(o, 0);
            ASSERT_LT(o, out.sCount);
            EXPECT_FALSE(used[o]);
            used[o] = true;
        }
    }
    EXPECT_EQ(out.adValue[out.acSlot[0][PRN[2] - 1]], 3.0);
}

} // namespace

namespace {

TEST_F(FixingFixture, SearchDecision)
{
    s.m_lFloatOnly = 0;
    s.m_lSingleAmbMode = 0;
    s.m_lAfterFixMode = 1;
    s.m_sSearchCount = 180;
    s.m_sFloatTimeLimit = 1000;
    e.time->m_dRestartTime = EPOCH;
    e.time->m_dTaskTime = EPOCH + 200.0;
    // no datum yet
    EXPECT_FALSE(e.task->ShouldSearch(s, false));
    for (int16_t slot : {0, 1}) {
        e.look->FixReference(EPOCH, slot, truth[slot], f);
        e.fix->ApplyFix(&f, EPOCH);
        e.index->CommitFixes();
    }
    EXPECT_TRUE(e.task->ShouldSearch(s, false));
    // too early after the restart
    e.time->m_dTaskTime = EPOCH + 100.0;
    EXPECT_FALSE(e.task->ShouldSearch(s, false));
    // never in float-only mode
    e.time->m_dTaskTime = EPOCH + 200.0;
    s.m_lFloatOnly = 1;
    EXPECT_FALSE(e.task->ShouldSearch(s, false));
    s.m_lFloatOnly = 0;
    // no fix within the float time limit: a float restart instead
    s.m_sFloatTimeLimit = 150;
    EXPECT_FALSE(e.flags->isFlag3());
    EXPECT_FALSE(e.task->ShouldSearch(s, false));
    EXPECT_TRUE(e.flags->isFlag3());
}

} // namespace
