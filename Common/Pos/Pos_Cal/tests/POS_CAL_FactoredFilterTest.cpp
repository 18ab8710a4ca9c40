/*
 * Exercises a Kalman filter whose covariance is held as UD factors, together with the
 * packed-matrix routines around it. The fixture allocates a three-state filter for each test; a
 * test writes one observation into pdRow, coefficients first and observed value last, and passes
 * it to updateScalar with its variance and a limit. Results are compared with hand-computed values
 * or with a plain covariance-form filter run alongside. Symmetric matrices are stored as packed
 * upper triangles, so they are read through packedIndex with the smaller index first.
 */
#include "Pos/Pos_Cal/POS_CAL_FactoredFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Inside the library's namespace rather than a using-directive: test
// sources share a translation unit, and the directive would leak into the
// next one.
namespace POS::CAL {
namespace {

class FilterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(allocateFilter(&m_filter, 3), 0); }
    void TearDown() override { freeFilter(&m_filter); }

    void setRow(double a0, double a1, double a2, double y)
    {
        m_filter.pdRow[0] = a0;
        m_filter.pdRow[1] = a1;
        m_filter.pdRow[2] = a2;
        m_filter.pdRow[3] = y;
    }
    // Copies the six packed factor elements of three states and the three doubles stored behind
    // them, so the allocation must reach at least that far.
    std::vector<double> snapshot() const { return std::vector<double>(m_filter.pdUD, m_filter.pdUD + 9); }

    KalmanFilterT m_filter{};
};

} // namespace

TEST_F(FilterTest, ResetGivesInitialSigmas)
{
    m_filter.pdInitVar[0] = 4.0;
    m_filter.pdInitVar[1] = 9.0;
    m_filter.pdInitVar[2] = 16.0;
    ASSERT_EQ(resetFilter(&m_filter), 0);
    double sigmas[3];
    getSigmas(&m_filter, sigmas);
    EXPECT_DOUBLE_EQ(sigmas[0], 2.0);
    EXPECT_DOUBLE_EQ(sigmas[1], 3.0);
    EXPECT_DOUBLE_EQ(sigmas[2], 4.0);
}

TEST_F(FilterTest, ZeroRowLeavesFilterAlone)
{
    const double r = 2.5;
    double result = 0.0;
    setRow(0.0, 0.0, 0.0, 5.0);
    const std::vector<double> before = snapshot();
    // With all coefficients zero the innovation variance h P h' + r shrinks to r, so 2.5 comes
    // back. Nothing links the observation to a state, hence the factor must stay bit-identical.
    updateScalar(&m_filter, &r, &result, 10.0);
    EXPECT_EQ(result, r);
    EXPECT_EQ(m_filter.pdState[3], 2.0); // y / r in the spare value
    const std::vector<double> after = snapshot();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(before[i], after[i]);
    }
}

TEST_F(FilterTest, RowBeyondActiveRaisesIt)
{
    const double r = 1.0;
    double result = 0.0;
    // A coefficient at index 2 needs the first three states, so sActive becomes 3. The later row
    // uses index 0 alone and must not lower it again.
    setRow(0.0, 0.0, 1.0, 1.0);
    updateScalar(&m_filter, &r, &result, -1.0);
    EXPECT_EQ(m_filter.sActive, 3);
    setRow(1.0, 0.0, 0.0, 1.0);
    updateScalar(&m_filter, &r, &result, -1.0);
    EXPECT_EQ(m_filter.sActive, 3);
}

TEST_F(FilterTest, ZeroLimitRejectsWithoutChange)
{
    for (int i = 0; i < 3; ++i) {
        m_filter.pdInitVar[i] = 1.0;
    }
    ASSERT_EQ(resetFilter(&m_filter), 0);
    const double r = 1.0;
    double result = 0.0;
    setRow(1.0, 1.0, 0.0, 3.0);
    const std::vector<double> before = snapshot();
    // The innovation variance is 1 + 1 + 1 = 3. It comes back negated, which is how a caller
    // recognises a rejected observation.
    updateScalar(&m_filter, &r, &result, 0.0);
    EXPECT_DOUBLE_EQ(result, -3.0);
    EXPECT_DOUBLE_EQ(m_filter.pdState[3], 3.0);
    const std::vector<double> after = snapshot();
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(before[i], after[i]);
    }
}

// Updates against the covariance form of the Kalman filter.
TEST_F(FilterTest, UpdatesMatchCovarianceForm)
{
    for (int i = 0; i < 3; ++i) {
        m_filter.pdInitVar[i] = 10.0 * (i + 1);
    }
    ASSERT_EQ(resetFilter(&m_filter), 0);
    // p and x form the reference filter. They start from the same variances and zero states as the
    // filter under test and then take the same rows.
    double p[3][3] = {{10, 0, 0}, {0, 20, 0}, {0, 0, 30}};
    double x[3] = {0, 0, 0};
    const double rows[3][4] = {{1, 2, 0, 4}, {0, 1, -1, 1}, {1, 0, 1, 2}};
    const double r = 0.5;
    for (const auto& row : rows) {
        setRow(row[0], row[1], row[2], row[3]);
        double result = 0.0;
        // The huge limit keeps any row from being rejected; the reference filter has no such test,
        // so a rejection would make the two drift apart.
        updateScalar(&m_filter, &r, &result, 1e9);
        double pa[3] = {0, 0, 0};
        double alpha = r, nu = row[3];
        // Both nu and alpha are finished with the old x and p before either is changed. For the
        // first row pa is {10, 40, 0}, alpha is 0.5 + 10 + 2 * 40 = 90.5 and nu is 4.
        for (int i = 0; i < 3; ++i) {
            nu -= row[i] * x[i];
            for (int j = 0; j < 3; ++j) {
                pa[i] += p[i][j] * row[j];
            }
            alpha += row[i] * pa[i];
        }
        EXPECT_NEAR(result, alpha, 1e-9);
        for (int i = 0; i < 3; ++i) {
            x[i] += pa[i] / alpha * nu;
            for (int j = 0; j < 3; ++j) {
                p[i][j] -= pa[i] * pa[j] / alpha;
            }
        }
    }
    double covariance[6];
    udToCovariance(m_filter.pdUD, 3, covariance);
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(m_filter.pdState[j], x[j], 1e-9);
        for (int i = 0; i <= j; ++i) {
            EXPECT_NEAR(covariance[packedIndex(i, j)], p[i][j], 1e-9);
        }
    }
}

TEST(FactoredFilter, CovarianceToUDRoundTripAndBadPivot)
{
    // Column 0 is {4}, column 1 is {2, 5} and column 2 is {1, 0.5, 3}. The factorisation
    // overwrites this array, which is why the values are kept a second time for the comparison.
    double p[6] = {4.0, 2.0, 5.0, 1.0, 0.5, 3.0}; // packed by columns
    const double original[6] = {4.0, 2.0, 5.0, 1.0, 0.5, 3.0};
    EXPECT_EQ(covarianceToUD(p, 3), 0);
    double back[6];
    udToCovariance(p, 3, back);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(back[i], original[i], 1e-12);
    }
    // The last diagonal element is 0, so there is no positive pivot: the call reports 1 and puts
    // 1e40 in its place.
    double bad[6] = {1.0, 0.0, 1.0, 0.0, 0.0, 0.0};
    EXPECT_EQ(covarianceToUD(bad, 3), 1);
    EXPECT_EQ(bad[packedIndex(2, 2)], 1e40);
}

TEST(FactoredFilter, SolveAndInvertPacked)
{
    double a[6] = {4.0, 2.0, 5.0, 1.0, 0.5, 3.0};
    double v[4] = {1.0, 2.0, 3.0, 100.0};
    // Starting from -1 shows that the call sets the counter even when no column is singular.
    int16_t singular = -1;
    // Works in place: v goes in as the right-hand side and comes out as the solution.
    solvePacked(1, 5, a, v, 3, 1e-12, &singular, 0);
    EXPECT_EQ(singular, 0);
    const double m[3][3] = {{4, 2, 1}, {2, 5, 0.5}, {1, 0.5, 3}};
    // a now holds the inverse: m * inv = I
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k) {
                // Only the upper triangle is stored, so an element below the diagonal is read from
                // its mirror position.
                s += m[i][k] * a[k <= j ? packedIndex(k, j) : packedIndex(j, k)];
            }
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12);
        }
    }
    // Multiplying the matrix by the solution must give back the right-hand side 1, 2, 3.
    for (int i = 0; i < 3; ++i) {
        double s = 0.0;
        for (int k = 0; k < 3; ++k) {
            s += m[i][k] * v[k];
        }
        EXPECT_NEAR(s, i + 1.0, 1e-12);
    }
}

TEST(FactoredFilter, SingularColumnIsCountedAndZeroed)
{
    // Column 2 equals column 0: rank 2.
    double a[6] = {1.0, 0.0, 1.0, 1.0, 0.0, 1.0};
    double v[4] = {1.0, 1.0, 1.0, 0.0};
    int16_t singular = 0;
    // Eliminating column 0 leaves 1 - 1 * 1 = 0 on the last diagonal, which is below the limit of
    // 1e-10. The column is counted and its unknown set to 0, so no division by a vanishing pivot
    // takes place.
    solvePacked(1, 3, a, v, 3, 1e-10, &singular, 0);
    EXPECT_EQ(singular, 1);
    EXPECT_EQ(a[packedIndex(2, 2)], 0.0);
    EXPECT_EQ(v[2], 0.0);
}

// Resetting a state in the factor gives the covariance with that state's
// row and column cleared and its variance set, the rest untouched; a state
// known exactly stays exact.
TEST(FactoredFilter, StateResetInTheFactorMatchesTheCovarianceForm)
{
    constexpr int N = 5;
    // clock (free), position known exactly, three ambiguities (free)
    KalmanFilterT f{};
    ASSERT_EQ(allocateFilter(&f, N), 0);
    const double init[N] = {1e30, 1e10, 1e30, 1e30, 1e30};
    std::copy(init, init + N, f.pdInitVar);
    ASSERT_EQ(resetFilter(&f), 0);
    // Observing state 1 with zero variance brings its own variance to exactly 0, the special case
    // that both resets below must preserve.
    ASSERT_GT(observeState(&f, 1, 0.0, 0.0, 9.0), 0.0);
    // code and phase rows correlate everything with everything
    const double rows[4][N + 1] = {{1, 0.6, 0, 0, 0, 20.0},
                                   {1, -0.3, 0.19, 0, 0, 3.0},
                                   {1, 0.8, 0, 0.19, 0, 4.0},
                                   {1, 0.1, 0, 0, 0.19, 5.0}};
    const double variances[4] = {4.0, 1e-4, 1e-4, 1e-4};
    for (int r = 0; r < 4; ++r) {
        std::copy(rows[r], rows[r] + N + 1, f.pdRow);
        double result = 0.0;
        updateScalar(&f, &variances[r], &result, 1e6);
        ASSERT_GT(result, 0.0) << r;
    }
    // State 2 is reset in the factor that the reset of state 3 left behind, so the second pass
    // also covers a factor with an already cleared state.
    for (int reset : {3, 2}) {
        double before[N * (N + 1) / 2];
        udToCovariance(f.pdUD, N, before);
        resetStateInFactor(&f, reset, 1e30);
        double after[N * (N + 1) / 2];
        udToCovariance(f.pdUD, N, after);
        for (int j = 0; j < N; ++j) {
            for (int i = 0; i <= j; ++i) {
                const double expected = i == reset || j == reset ? (i == j ? 1e30 : 0.0) : before[packedIndex(i, j)];
                // The tolerance grows with the expected value, because rounding at 1e30 is far
                // larger than 1e-12; where 0 is expected only the absolute part remains.
                EXPECT_NEAR(after[packedIndex(i, j)], expected, std::abs(expected) * 1e-9 + 1e-12)
                    << "reset " << reset << " at " << i << "," << j;
            }
        }
        EXPECT_EQ(f.pdUD[packedIndex(1, 1)], 0.0) << "the exactly known state after resetting " << reset;
    }
    freeFilter(&f);
}

} // namespace POS::CAL
