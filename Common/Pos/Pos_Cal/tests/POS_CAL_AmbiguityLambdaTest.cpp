/*
 * Checks the integer ambiguity search of CAmbiguityLambda against results known by other means.
 * The main test builds random covariances, hands them to the search as a U-D factorised filter,
 * and enumerates a box of integer vectors over the same covariance block as the reference. Both
 * sides must agree on the two best vectors and their distances. Three smaller tests cover inputs
 * the search refuses, half-cycle results on L2 and two candidates at equal distance. A zero entry
 * in the variances array marks the ambiguity that is held as datum.
 */
#include "Pos/Pos_Cal/CAmbiguityLambda.h"
#include "Pos/Pos_Cal/CIndexArray.h"
#include "Pos/Pos_Cal/CProcControl.h"
#include "Pos/Pos_Cal/POS_CAL_FactoredFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace POS::CAL;

namespace {

// A float filter of `others` leading states and the ambiguities behind
// them, built from a full covariance through the U-D factorisation.
struct FilterFixture {
    // One buffer holds the packed upper triangle of n(n+1)/2 values, then the n states and one
    // spare element: n = 2 gives 3 + 2 + 1 = 6 doubles. The filter record points into that buffer,
    // so the fixture must outlive each use of the record, and a copied fixture would still point
    // at the buffer of the first.
    FilterFixture(const std::vector<std::vector<double>>& cov, const std::vector<double>& state)
        : n(static_cast<int>(state.size())), ud(n * (n + 1) / 2 + n + 1, 0.0)
    {
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i <= j; ++i) {
                ud[packedIndex(i, j)] = cov[i][j];
            }
        }
        // The factorisation works in place, so the triangle has to be filled before this call and
        // holds U-D factors instead of covariances after it.
        covarianceToUD(ud.data(), static_cast<int16_t>(n));
        filter.sStates = static_cast<int16_t>(n);
        filter.pdUD = ud.data();
        filter.pdState = ud.data() + n * (n + 1) / 2;
        for (int i = 0; i < n; ++i) {
            filter.pdState[i] = state[i];
        }
    }
    // Must stay declared ahead of ud: members are initialised in declaration order and the size of
    // ud is computed from n.
    int n;
    std::vector<double> ud;
    KalmanFilterT filter{};
};

// The huge start distances let the first vector examined win, and d1 <= d2 holds from then on.
struct Best2 {
    std::vector<double> first, second;
    double d1 = 1e300, d2 = 1e300;
};

// Gauss-Jordan elimination with row pivoting; the matrix is taken by value because it is reduced
// to the identity on the way. The input must be regular, since the pivot is used as a divisor
// without a test.
std::vector<std::vector<double>> inverse(std::vector<std::vector<double>> a)
{
    const int n = static_cast<int>(a.size());
    std::vector<std::vector<double>> inv(n, std::vector<double>(n, 0.0));
    for (int i = 0; i < n; ++i) {
        inv[i][i] = 1.0;
    }
    for (int c = 0; c < n; ++c) {
        int p = c;
        for (int r = c + 1; r < n; ++r) {
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) {
                p = r;
            }
        }
        std::swap(a[p], a[c]);
        std::swap(inv[p], inv[c]);
        // Copied before the loop, because the loop overwrites a[c][c] itself; the factor f below
        // is copied for the same reason.
        const double d = a[c][c];
        for (int k = 0; k < n; ++k) {
            a[c][k] /= d;
            inv[c][k] /= d;
        }
        for (int r = 0; r < n; ++r) {
            if (r != c) {
                const double f = a[r][c];
                for (int k = 0; k < n; ++k) {
                    a[r][k] -= f * a[c][k];
                    inv[r][k] -= f * inv[c][k];
                }
            }
        }
    }
    return inv;
}

// Squared distance (a - z)' Qinv (a - z); no root is taken, which is the form the search reports
// in dDistance.
double distance(const std::vector<std::vector<double>>& qinv, const std::vector<double>& a, const std::vector<double>& z)
{
    double d = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        for (size_t j = 0; j < a.size(); ++j) {
            d += (a[i] - z[i]) * qinv[i][j] * (a[j] - z[j]);
        }
    }
    return d;
}

// Exact reference: every integer vector of a box that must hold the two
// best ones. The box half-widths come from an upper bound d of the second
// best distance: any z with distance <= d has |z_i - a_i| <= sqrt(d Q_ii).
Best2 bruteForce(const std::vector<std::vector<double>>& q, const std::vector<double>& a)
{
    const int n = static_cast<int>(a.size());
    const auto qinv = inverse(q);
    std::vector<double> base(n);
    for (int i = 0; i < n; ++i) {
        base[i] = std::round(a[i]);
    }
    std::vector<double> trial = base;
    double bound = distance(qinv, a, base);
    double secondBound = 1e300;
    for (int i = 0; i < n; ++i) {
        trial = base;
        // Steps one component to its second nearest integer: 2.3 rounds to 2 and is tried as 3,
        // 2.7 rounds to 3 and is tried as 2.
        trial[i] += a[i] > base[i] ? 1.0 : -1.0;
        secondBound = std::min(secondBound, distance(qinv, a, trial));
    }
    // The rounded vector and the best stepped one are two different integer vectors, so the larger
    // of their distances can't be below the second best distance.
    bound = std::max(bound, secondBound);
    std::vector<int> lo(n), hi(n), z(n);
    for (int i = 0; i < n; ++i) {
        // With bound 4, variance 0.25 and a = 2.3 the half-width is 1 and the box runs from
        // floor(1.3) = 1 to ceil(3.3) = 4.
        const double h = std::sqrt(bound * q[i][i]);
        lo[i] = static_cast<int>(std::floor(a[i] - h));
        hi[i] = static_cast<int>(std::ceil(a[i] + h));
        z[i] = lo[i];
    }
    Best2 best;
    std::vector<double> zd(n);
    while (true) {
        for (int i = 0; i < n; ++i) {
            zd[i] = z[i];
        }
        const double d = distance(qinv, a, zd);
        if (d < best.d1) {
            // The old best moves down before it is overwritten, otherwise the runner-up would be
            // lost. A vector that ties with the best fails the first test and lands in second.
            best.d2 = best.d1;
            best.second = best.first;
            best.d1 = d;
            best.first = zd;
        } else if (d < best.d2) {
            best.d2 = d;
            best.second = zd;
        }
        int i = 0;
        // Counts like an odometer: a component past its upper end returns to lo and carries into
        // the next. Limits 0..1 in two dimensions give (0,0), (1,0), (0,1), (1,1); the carry out
        // of the last component makes i equal n and ends the search.
        while (i < n && ++z[i] > hi[i]) {
            z[i] = lo[i];
            ++i;
        }
        if (i == n) {
            break;
        }
    }
    return best;
}

} // namespace

// Runs each search size from 1 to 6 twenty times, with a fixed seed so that a failing trial can be
// repeated.
TEST(AmbiguityLambda, MatchesExhaustiveSearchOnRandomCovariances)
{
    std::mt19937 rng(19);
    std::uniform_real_distribution<double> uni(-1.0, 1.0);
    CIndexArray index;
    index.Clear();
    EngineSettingsT settings{};
    CAmbiguityLambda lambda;
    for (int trial = 0; trial < 120; ++trial) {
        const int searched = 1 + trial % 6;
        const int others = 2;
        const int amb = searched + 1; // ambiguity 0 is the held datum
        const int n = others + amb;
        std::vector<std::vector<double>> a(n, std::vector<double>(n)), cov(n, std::vector<double>(n, 0.0));
        for (auto& row : a) {
            for (double& v : row) {
                v = 0.4 * uni(rng);
            }
        }
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                for (int k = 0; k < n; ++k) {
                    cov[i][j] += a[i][k] * a[j][k];
                }
            }
            // The product of a matrix with its transpose may be nearly singular; adding at least
            // 0.02 to the diagonal makes the covariance positive definite, so that it can be both
            // factorised and inverted.
            cov[i][i] += 0.02 + 0.1 * std::fabs(uni(rng));
        }
        std::vector<double> state(n);
        for (double& v : state) {
            v = 5.0 * uni(rng);
        }
        FilterFixture f(cov, state);
        std::vector<double> variances(amb, 1.0);
        // Zero marks the datum; the 1.0 of the others just has to differ from zero, as the
        // expected distances come from cov.
        variances[0] = 0.0;
        AmbCandidateT out[2];
        ASSERT_EQ(lambda.Search(others, static_cast<int16_t>(amb), variances.data(), f.filter, settings, index, out),
                  LAMBDA_SUCCESS);

        // The reference uses the covariance block behind the two other states and the datum, so
        // its first row is state 3. Taking the block out of the full covariance leaves those
        // states free rather than fixed.
        std::vector<std::vector<double>> q(searched, std::vector<double>(searched));
        std::vector<double> fl(searched);
        for (int i = 0; i < searched; ++i) {
            fl[i] = state[others + 1 + i];
            for (int j = 0; j < searched; ++j) {
                q[i][j] = cov[others + 1 + i][others + 1 + j];
            }
        }
        const Best2 ref = bruteForce(q, fl);
        SCOPED_TRACE("trial " + std::to_string(trial));
        ASSERT_EQ(out[0].sValid, 1);
        ASSERT_EQ(out[1].sValid, 1);
        // The tolerance is absolute for small distances and relative for large ones.
        EXPECT_NEAR(out[0].dDistance, ref.d1, 1e-8 * (1.0 + ref.d1));
        EXPECT_NEAR(out[1].dDistance, ref.d2, 1e-8 * (1.0 + ref.d2));
        // The datum is expected rounded with halves away from zero: -2.5 becomes trunc(-3.0) = -3.
        EXPECT_EQ(out[0].adValue[0], std::trunc(state[others] + (state[others] < 0 ? -0.5 : 0.5)));
        for (int i = 0; i < searched; ++i) {
            EXPECT_EQ(out[0].adValue[1 + i], ref.first[i]);
            EXPECT_EQ(out[1].adValue[1 + i], ref.second[i]);
        }
    }
}

// Without a held datum, or with nothing but held ambiguities, there is no difference to search.
// The counts 0 and 25 come with arrays of two entries, so the count has to be judged before the
// entries are read.
TEST(AmbiguityLambda, RefusesWhatItCannotSearch)
{
    CIndexArray index;
    index.Clear();
    EngineSettingsT settings{};
    CAmbiguityLambda lambda;
    FilterFixture f({{1.0, 0.0}, {0.0, 0.5}}, {0.3, 1.2});
    AmbCandidateT out[2];
    const double none[2] = {1.0, 1.0};
    EXPECT_EQ(lambda.Search(0, 2, none, f.filter, settings, index, out), LAMBDA_NOTHING_TO_SEARCH);
    const double all[2] = {0.0, 0.0};
    EXPECT_EQ(lambda.Search(0, 2, all, f.filter, settings, index, out), LAMBDA_NOTHING_TO_SEARCH);
    EXPECT_EQ(lambda.Search(0, 0, none, f.filter, settings, index, out), LAMBDA_TOO_FEW);
    EXPECT_EQ(lambda.Search(0, 25, none, f.filter, settings, index, out), LAMBDA_TOO_MANY);
}

// In half cycles the L2 state is 6.8 and its variance 4 * 0.01 = 0.04, so the distances are formed
// in that unit while the values come back in cycles.
TEST(AmbiguityLambda, HalfWaveSearchGivesHalfCyclesOnL2)
{
    CIndexArray index;
    index.Clear();
    const int8_t codes[2] = {0, 1};
    ASSERT_EQ(index.Initialise(2, codes), 0);
    index.TakeSnapshot();
    EngineSettingsT settings{};
    settings.m_bHalfWave = 1;
    CAmbiguityLambda lambda;
    // slot 0: L1 datum held at -2.5; slot 1: L2 at 3.4 cycles
    FilterFixture f({{1e-4, 0.0}, {0.0, 0.01}}, {-2.5, 3.4});
    const double variances[2] = {0.0, 0.01};
    AmbCandidateT out[2];
    ASSERT_EQ(lambda.Search(0, 2, variances, f.filter, settings, index, out), LAMBDA_SUCCESS);
    EXPECT_EQ(out[0].adValue[0], -3.0); // halves away from zero
    EXPECT_EQ(out[0].adValue[1], 3.5);  // 6.8 half cycles -> 7
    EXPECT_NEAR(out[0].dDistance, 0.2 * 0.2 / 0.04, 1e-12);
    // The runner-up is 6 half cycles, 0.8 away from 6.8, at a distance of 0.64 / 0.04 = 16 against
    // 1 for the best.
    EXPECT_EQ(out[1].adValue[1], 3.0);
    EXPECT_NEAR(out[1].dDistance, 0.8 * 0.8 / 0.04, 1e-12);
}

// The state 0.5 is equally far from 0 and 1, both at 0.25 / 0.25 = 1. Which of them comes first is
// left open, so the value of the searched ambiguity is not checked.
TEST(AmbiguityLambda, EqualDistancesLeaveSecondOutputEmpty)
{
    CIndexArray index;
    index.Clear();
    EngineSettingsT settings{};
    CAmbiguityLambda lambda;
    FilterFixture f({{1e-4, 0.0}, {0.0, 0.25}}, {2.5, 0.5});
    const double variances[2] = {0.0, 0.25};
    AmbCandidateT out[2];
    ASSERT_EQ(lambda.Search(0, 2, variances, f.filter, settings, index, out), LAMBDA_SUCCESS);
    EXPECT_EQ(out[0].adValue[0], 3.0);
    EXPECT_NEAR(out[0].dDistance, 1.0, 1e-12);
    EXPECT_EQ(out[1].sValid, 1);
    // The second output is flagged valid yet carries the no-distance mark, so a reader has to look
    // at the distance as well as at sValid.
    EXPECT_EQ(out[1].dDistance, LAMBDA_NO_DISTANCE);
}
