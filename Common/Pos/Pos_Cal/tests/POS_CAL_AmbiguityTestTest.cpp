/*
 * Checks the statistics behind integer ambiguity validation, then the validation decision built on
 * them. The first tests call static functions of CAmbiguityTest and compare them with tabulated
 * values. The ValidateTest fixture prepares an index, settings, degrees of freedom and two
 * candidate pairs that pass validation. Each fixture test disturbs one or two of these inputs,
 * runs Validate through the validate helper, and reads both the return code and the filled
 * m_record. Every fixture test starts from a fresh object, so changes do not leak from one test to
 * the next.
 */
#include "Pos/Pos_Cal/CAmbiguityLambda.h"
#include "Pos/Pos_Cal/CAmbiguityTest.h"
#include "Pos/Pos_Cal/CIndexArray.h"
#include "Pos/Pos_Cal/CProcControl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Reference values from mpmath 1.3.0 (30 digits), generated once with:
//   import mpmath as mp; mp.mp.dps = 30
//   mp.betainc(a, b, 0, x, regularized=True)
// and for the F test, with F the larger variance over the smaller and the
// degrees of freedom n - 1 ordered with it:
//   p = 2 * mp.betainc(d2/2, d1/2, 0, d2/(d2 + d1*F), regularized=True); p = 2 - p if p > 1
struct BetaCase {
    double a, b, x, expected;
};
// Two rows can be checked by hand: with a = b = 1 the function is x itself, so 0.25 gives 0.25,
// and with a = b at x = 0.5 symmetry gives exactly one half.
const BetaCase kBeta[] = {
    {0.5, 0.5, 0.3, 0.36901011956554538}, {1, 1, 0.25, 0.25},
    {2.5, 3.5, 0.4, 0.4869041915261174},  {5, 2, 0.9, 0.88573500000000004},
    {10, 10, 0.5, 0.5},                   {0.7, 12, 0.05, 0.61466365849996246},
    {30, 4, 0.95, 0.91919050658562993},   {50, 50, 0.45, 0.15865219893709885},
    {3, 40, 0.1, 0.80489234517306341},
};

// n1 and n2 are sample counts, not degrees of freedom: a count of 10 enters the distribution as 9.
struct FCase {
    double v1;
    int n1;
    double v2;
    int n2;
    double expected;
};
// Equal variances give 1.0 only when the counts match too: the row with 5 and 40 samples yields
// 0.838. The third row puts the larger variance second, so the swap inside the function is
// exercised.
const FCase kF[] = {
    {1.0, 10, 1.0, 10, 1.0},
    {2.0, 10, 1.0, 10, 0.31647740523199232},
    {1.0, 8, 3.5, 8, 0.12042857334609432},
    {5.0, 20, 2.0, 20, 0.052571540420705057},
    {1.3, 30, 1.0, 30, 0.48431267831705153},
    {12.0, 6, 1.0, 6, 0.016383431385100104},
    {1.0, 5, 1.0, 40, 0.83843975735259767},
    {3.0, 2, 1.0, 15, 0.2104561159670438},
    {9.0, 12, 2.0, 12, 0.019366838337193681},
};

} // namespace

TEST(AmbiguityStatistics, IncompleteBetaMatchesReference)
{
    for (const BetaCase& c : kBeta) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.x);
        // The recurrence stops at a relative change of 3e-7.
        EXPECT_NEAR(CAmbiguityTest::IncompleteBeta(c.a, c.b, c.x), c.expected, 2e-6);
    }
    // The end points are exact, while arguments outside 0..1 return 0 on both sides. The result is
    // not clamped, so 1.1 gives 0 and not 1.
    EXPECT_EQ(CAmbiguityTest::IncompleteBeta(2.0, 3.0, 0.0), 0.0);
    EXPECT_EQ(CAmbiguityTest::IncompleteBeta(2.0, 3.0, 1.0), 1.0);
    EXPECT_EQ(CAmbiguityTest::IncompleteBeta(2.0, 3.0, -0.1), 0.0);
    EXPECT_EQ(CAmbiguityTest::IncompleteBeta(2.0, 3.0, 1.1), 0.0);
    // Gamma(5) is 4! = 24 and Gamma(0.5) is the square root of pi, which gives closed forms on
    // both sides of 1.
    EXPECT_NEAR(CAmbiguityTest::LogGamma(5.0), std::log(24.0), 1e-9);
    EXPECT_NEAR(CAmbiguityTest::LogGamma(0.5), 0.5 * std::log(M_PI), 1e-9);
}

TEST(AmbiguityStatistics, FTestMatchesReference)
{
    for (const FCase& c : kF) {
        SCOPED_TRACE(testing::Message() << c.v1 << " " << c.n1 << " " << c.v2 << " " << c.n2);
        EXPECT_NEAR(CAmbiguityTest::FTestProbability(c.v1, c.n1, c.v2, c.n2), c.expected, 2e-6);
        // the test is symmetric in its two samples
        EXPECT_NEAR(CAmbiguityTest::FTestProbability(c.v2, c.n2, c.v1, c.n1), c.expected, 2e-6);
    }
    // 2.0 lies outside the range of a probability and marks input that cannot be tested: an empty
    // sample, a zero variance, or single samples with no degree of freedom. Being above every
    // level, it cannot pass for a significant difference.
    EXPECT_EQ(CAmbiguityTest::FTestProbability(1.0, 0, 1.0, 5), 2.0);
    EXPECT_EQ(CAmbiguityTest::FTestProbability(0.0, 5, 1.0, 5), 2.0);
    EXPECT_EQ(CAmbiguityTest::FTestProbability(2.0, 1, 1.0, 1), 2.0);
    EXPECT_FALSE(CAmbiguityTest::IsFTestBelow(1.0, 10, 1.0, 10, 0.1));
    // Variances 12 and 1 with 6 samples each have p = 0.0164 (see kF), which lies below 0.05 but
    // not below 0.01.
    EXPECT_TRUE(CAmbiguityTest::IsFTestBelow(12.0, 6, 1.0, 6, 0.05));
    EXPECT_FALSE(CAmbiguityTest::IsFTestBelow(12.0, 6, 1.0, 6, 0.01));
}

TEST(AmbiguityStatistics, FloatVarianceRejectedOnlyAboveApriori)
{
    CAmbiguityTest test;
    test.SetDofPhase(20);
    EXPECT_EQ(test.TestFloatVariance(1.0, 1.0), 0);
    EXPECT_EQ(test.TestFloatVariance(1.0, 0.01), 0); // far below: never rejected
    EXPECT_EQ(test.TestFloatVariance(1.0, 1.2), 0);
    EXPECT_EQ(test.TestFloatVariance(1.0, 3.0), AMB_FLOAT_VARIANCE_REJECTED);
}

TEST(AmbiguityStatistics, QualityFollowsTheValidatedLevel)
{
    // Quality rises as the level gets stricter, but 0.0 does not count as the strictest level: it
    // gets 3, like 0.5. The levels 0.05 and 0.01 share quality 7.
    const struct {
        double level;
        int quality;
    } cases[] = {{0.0, 3}, {0.5, 3}, {0.35, 4}, {0.25, 5}, {0.1, 6}, {0.05, 7}, {0.01, 7},
                 {0.001, 8}, {0.0001, 9}, {1e-5, 10}, {1e-6, 11}};
    for (const auto& c : cases) {
        EXPECT_EQ(CAmbiguityTest::QualityOfSignificance(c.level), c.quality) << c.level;
    }
}

namespace {

// Four ambiguities on slots 0..3 (satellites 5, 5, 9, 9 on L1/L2); slot 0
// and 1 are the datum of L1 and L2.
class ValidateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_index.Clear();
        const int8_t codes[2] = {0, 1};
        ASSERT_EQ(m_index.Initialise(2, codes), 0);
        // Each call takes a slot for both frequencies, so the three satellites fill six slots: 5
        // in 0 and 1, 9 in 2 and 3, 12 in 4 and 5. The tests below rely on this order.
        m_index.GetSlot(5, 0, 30);
        m_index.GetSlot(9, 0, 40);
        m_index.GetSlot(12, 0, 50);
        m_index.TakeSnapshot();
        m_settings.m_abUsePhase[0] = 1;
        m_settings.m_abUsePhase[1] = 1;
        m_settings.m_adPhaseVar[0] = 1e-4;
        m_settings.m_adPhaseVar[1] = 1e-4;
        // The limit is squared into a variance, here 100, far above the 5.5e-5 of the prepared
        // data, so this check stays silent unless a test lowers the limit.
        m_settings.m_dAprioriLimit = 10.0;
        m_settings.m_dMinAlpha = 0.1;
        m_test.SetDofPhase(20);
        m_test.SetDofTotal(40);
        m_test.SetOmega(10.0);
        // Both passes get the same integers, so they agree from the start. Candidate 0 holds 10 to
        // 15 and candidate 1 holds 20 to 25, which shows in the record which of them was taken.
        for (int i = 0; i < 6; ++i) {
            m_first[0].adValue[i] = m_last[0].adValue[i] = 10.0 + i;
            m_first[1].adValue[i] = m_last[1].adValue[i] = 20.0 + i;
        }
        setDistances(m_first, 1.0, 40.0);
        setDistances(m_last, 1.0, 40.0);
    }
    static void setDistances(AmbCandidateT* pair, double r1, double r2)
    {
        pair[0].dDistance = r1;
        pair[1].dDistance = r2;
        pair[0].sValid = pair[1].sValid = 1;
    }
    int16_t validate(int16_t passes)
    {
        // The count 6 covers all slots, datum included. The first and last candidate pairs are
        // both handed over, and passes tells how many search passes they stand for.
        return m_test.Validate(6, m_varA, m_varB, m_settings, &m_record, m_first, m_last, passes, m_refs, m_index);
    }

    CIndexArray m_index;
    EngineSettingsT m_settings{};
    CAmbiguityTest m_test;
    AmbFixRecordT m_record{};
    AmbCandidateT m_first[2]{};
    AmbCandidateT m_last[2]{};
    // Slots 0 and 1 have zero variance because they are the datum slots named in m_refs. A zero in
    // m_varB on any other slot means that the ambiguity is outside the accepted subset.
    double m_varA[6] = {0.0, 0.0, 0.5, 0.5, 0.5, 0.5};
    double m_varB[6] = {0.0, 0.0, 0.5, 0.5, 0.5, 0.5};
    int16_t m_refs[2] = {0, 1};
};

} // namespace

TEST_F(ValidateTest, SmallestPassingLevelIsRecorded)
{
    // (10 + 40) / (10 + 1) with 20 dof: p = 0.0018, passes at 0.01, not at 0.001
    EXPECT_EQ(validate(1), 0);
    // Success is 0 as a return value but 1 in the record, whereas a refusal puts the same code in
    // both places.
    EXPECT_EQ(m_record.lStatus, 1);
    EXPECT_EQ(m_record.dSignificance, 0.01);
    EXPECT_EQ(m_record.sValidations, 1);
    EXPECT_EQ(m_record.sCount, 6);
    EXPECT_EQ(m_record.acRefSat[0], 5);
    EXPECT_EQ(m_record.acRefSat[1], 5);
    EXPECT_EQ(m_record.acSat[2], 9);
    EXPECT_EQ(m_record.acFreq[3], 1);
    EXPECT_EQ(m_record.adValue[4], 14.0);
    EXPECT_DOUBLE_EQ(m_record.dRatio, 50.0 / 11.0);
    // The variance is omega plus the best distance over the phase degrees of freedom, times the
    // phase variance: 11 / 20 * 1e-4 = 5.5e-5.
    EXPECT_DOUBLE_EQ(m_record.dSigma0, std::sqrt(11.0 / 20.0 * 1e-4));
    EXPECT_EQ(CAmbiguityTest::QualityOfSignificance(m_record.dSignificance), 7);
}

TEST_F(ValidateTest, MinimumLevelSkipsTheLooseLevels)
{
    setDistances(m_first, 1.0, 16.0); // 26/11 with 20 dof: p = 0.068, passes only at 0.1
    m_settings.m_dMinAlpha = 0.01;
    EXPECT_EQ(validate(1), AMB_NOT_DISCRIMINATED);
    EXPECT_EQ(m_record.lStatus, AMB_NOT_DISCRIMINATED);
    // The level that the data reached is recorded even when the minimum level refuses the fix. The
    // same distances are accepted below once the minimum is 0.1 again.
    EXPECT_EQ(m_record.dSignificance, 0.1);
    m_settings.m_dMinAlpha = 0.1;
    EXPECT_EQ(validate(1), 0);
    EXPECT_EQ(m_record.dSignificance, 0.1);
}

TEST_F(ValidateTest, FixedVarianceAboveAprioriIsRejected)
{
    m_settings.m_dAprioriLimit = 0.001; // a-priori variance 1e-6 against 5.5e-5
    EXPECT_EQ(validate(1), AMB_FIXED_VARIANCE_REJECTED);
    EXPECT_EQ(m_record.lStatus, AMB_FIXED_VARIANCE_REJECTED);
}

TEST_F(ValidateTest, PassesMustAgree)
{
    // One cycle on a single ambiguity of the best candidate is enough to make the passes disagree.
    m_last[0].adValue[3] += 1.0;
    EXPECT_EQ(validate(2), AMB_PASSES_DISAGREE);
    EXPECT_EQ(m_record.lStatus, AMB_PASSES_DISAGREE);
    m_last[0].adValue[3] -= 1.0;
    // When the integers agree, ratio and sigma come from the last pass: (10 + 30) / (10 + 2), not
    // the 50 / 11 of the first.
    setDistances(m_last, 2.0, 30.0);
    EXPECT_EQ(validate(2), 0);
    EXPECT_DOUBLE_EQ(m_record.dRatio, 40.0 / 12.0);
    EXPECT_DOUBLE_EQ(m_record.dSigma0, std::sqrt(12.0 / 20.0 * 1e-4));
}

TEST_F(ValidateTest, AmbiguitiesLeftOutOfTheSubsetAreHeld)
{
    // m_varA keeps its 0.5 here, so the subset variance alone marks these slots as held. The datum
    // slots are zero as well but are not flagged.
    m_varB[4] = 0.0; // satellite 12 left out of the accepted subset
    m_varB[5] = 0.0;
    EXPECT_EQ(validate(1), 0);
    EXPECT_EQ(m_record.asHeld[0], 0); // datum
    EXPECT_EQ(m_record.asHeld[2], 0);
    EXPECT_EQ(m_record.asHeld[4], 1);
    EXPECT_EQ(m_record.asHeld[5], 1);
    EXPECT_EQ(m_record.acSat[4], 12);
}
