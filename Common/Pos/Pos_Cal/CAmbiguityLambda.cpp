/*
 * Turns the float ambiguities of a filter into its two nearest integer vectors. Search splits them
 * by variance into held and searched ones, builds the covariance of the searched ones and passes
 * it through factorise, reduce, enumerate and backTransform in this order. Each step reads what
 * the one before left in the member work arrays, so an object can serve only one search at a time.
 * Z records the integer steps of the decorrelation, which backTransform needs to return to the
 * filter's own ambiguities.
 */
#include "Pos/Pos_Cal/CAmbiguityLambda.h"

#include "Pos/Pos_Cal/CIndexArray.h"
#include "Pos/Pos_Cal/CProcControl.h"
#include "Pos/Pos_Cal/POS_CAL_FactoredFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

using POS::CAL::KalmanFilterT;
using POS::CAL::packedIndex;

namespace {

constexpr double HELD_VARIANCE = 0.001;
constexpr int8_t FREQ_L2 = 1;

// Nearest integer with halves rounded upwards.
double roundHalfUp(double x)
{
    const double c = std::ceil(x);
    // Both 2.5 and -2.5 move up, to 3 and -2. In gauss an element of 0.5 thus becomes -0.5, which
    // rounds to zero and is then left alone.
    return c - x > 0.5 ? c - 1.0 : c;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
double roundHalfAway(double x) { return std::trunc(x < 0.0 ? x - 0.5 : x + 0.5); }

// Volume of the unit sphere of dimension n.
double unitSphereVolume(int n)
{
    // Going from dimension k - 2 to k multiplies the volume by 2 pi / k, so n = 3 gives 2 * 2 pi /
    // 3 = 4 pi / 3. n must be at least 1.
    double v = n % 2 == 1 ? 2.0 : std::numbers::pi;
    for (int k = n % 2 == 1 ? 3 : 4; k <= n; k += 2) {
        v *= 2.0 * std::numbers::pi / k;
    }
    return v;
}

} // namespace

int16_t CAmbiguityLambda::Search(int16_t firstState, int16_t count, const double* variances, const KalmanFilterT& filter,
                                 const EngineSettingsT& settings, const CIndexArray& index, AmbCandidateT* out)
{
    if (count >= LAMBDA_MAX + 1) {
        return LAMBDA_TOO_MANY;
    }
    if (count < 1) {
        return LAMBDA_TOO_FEW;
    }
    std::memset(m_adQ, 0, sizeof(m_adQ));
    std::memset(m_adL, 0, sizeof(m_adL));
    std::memset(m_adD, 0, sizeof(m_adD));
    std::memset(m_adFloat, 0, sizeof(m_adFloat));
    std::memset(m_adZ, 0, sizeof(m_adZ));
    std::memset(m_aCand, 0, sizeof(m_aCand));

    // The ambiguities are the last block of the state vector, so their
    // part of the factor is the exact factorisation of their covariance.
    const int n = filter.sStates;
    const double* ud = filter.pdUD;
    double scale[LAMBDA_MAX];
    int searched[LAMBDA_MAX];
    int kept = 0;
    int held = 0;
    for (int i = 0; i < count; ++i) {
        // With half-wave L2 an integer step means half a cycle. The ambiguity is doubled for the
        // search and halved again on output, so a found 3 is returned as 1.5 cycles.
        scale[i] = settings.m_bHalfWave && index.GetSnapFreq(static_cast<int16_t>(i)) == FREQ_L2 ? 2.0 : 1.0;
        if (variances[i] < HELD_VARIANCE) {
            ++held;
        } else {
            searched[kept++] = i;
        }
    }
    // The search needs both kinds: at least one held ambiguity for the others to refer to, and at
    // least one left to search.
    if (kept == 0 || held == 0) {
        return LAMBDA_NOTHING_TO_SEARCH;
    }
    // Covariance of the searched ambiguities from P = U D U'.
    for (int a = 0; a < kept; ++a) {
        for (int b = a; b < kept; ++b) {
            const int i = firstState + searched[a];
            const int j = firstState + searched[b];
            double sum = 0.0;
            // U is upper triangular, so columns before j add nothing. The packed diagonal holds D,
            // which is why the ones on the diagonal of U are put in by hand.
            for (int k = j; k < n; ++k) {
                const double uik = k == i ? 1.0 : ud[packedIndex(i, k)];
                const double ujk = k == j ? 1.0 : ud[packedIndex(j, k)];
                sum += uik * ud[packedIndex(k, k)] * ujk;
            }
            sum *= scale[searched[a]] * scale[searched[b]];
            m_adQ[a][b] = m_adQ[b][a] = sum;
        }
        m_adFloat[a] = filter.pdState[firstState + searched[a]] * scale[searched[a]];
    }
    if (!factorise(kept)) {
        return LAMBDA_NOTHING_TO_SEARCH;
    }
    for (int i = 0; i < kept; ++i) {
        m_adZ[i][i] = 1.0;
    }
    // A single ambiguity has nothing to be decorrelated from: Z stays the identity, and
    // backTransform is left out below as well.
    if (kept >= 2) {
        reduce(kept);
    }
    // Float vector in the decorrelated space: Z' a.
    double transformed[LAMBDA_MAX];
    for (int j = 0; j < kept; ++j) {
        transformed[j] = 0.0;
        for (int i = 0; i < kept; ++i) {
            transformed[j] += m_adZ[i][j] * m_adFloat[i];
        }
    }
    std::copy(transformed, transformed + kept, m_adFloat);
    enumerate(kept);
    if (kept >= 2 && !backTransform(kept)) {
        return LAMBDA_NOTHING_TO_SEARCH;
    }
    for (SearchCandidateT& c : m_aCand) {
        for (int i = 0; i < kept; ++i) {
            // Solving for the original ambiguities leaves rounding noise on what should be whole
            // numbers: 2.9999999 becomes 3. Values farther than 1e-6 from an integer stay as they
            // are.
            const double whole = std::floor(c.adValue[i]);
            const double fraction = c.adValue[i] - whole;
            if (fraction > 0.999999) {
                c.adValue[i] = whole + 1.0;
            } else if (fraction < 1e-6) {
                c.adValue[i] = whole;
            }
        }
    }

    // Starts below zero so that a candidate that matches the float vector exactly, at distance 0,
    // can still be chosen.
    double previous = -0.1;
    for (int m = 0; m < 2; ++m) {
        AmbCandidateT& o = out[m];
        std::memset(&o, 0, sizeof(o));
        o.dDistance = LAMBDA_NO_DISTANCE;
        if (!(m_aCand[m].dDistance > -1e-8)) {
            continue;
        }
        o.sValid = 1;
        const SearchCandidateT* best = nullptr;
        for (const SearchCandidateT& c : m_aCand) {
            if (c.dDistance > previous && (best == nullptr || c.dDistance < best->dDistance)) {
                best = &c;
            }
        }
        // i runs over all ambiguities of the filter block, s only over the searched ones, since
        // the candidate vectors have no entries for held ambiguities.
        for (int i = 0, s = 0; i < count; ++i) {
            if (variances[i] < HELD_VARIANCE) {
                o.adValue[i] = roundHalfAway(filter.pdState[firstState + i]);
            } else {
                o.adValue[i] = best == nullptr ? 0.0 : best->adValue[s] / scale[i];
                ++s;
            }
        }
        if (best != nullptr) {
            o.dDistance = best->dDistance;
            previous = best->dDistance;
        }
    }
    return LAMBDA_SUCCESS;
}

// Q = L' D L, from the last row up; false when Q is not positive definite.
bool CAmbiguityLambda::factorise(int n)
{
    for (int i = n - 1; i >= 0; --i) {
        // Each pass splits off the last remaining row and takes its share out of the block above,
        // which destroys Q. For Q = (4 2; 2 2), D[1] = 2 and L[1][0] = 1, which leaves D[0] = 4 -
        // 1 * 1 * 2 = 2. The negated test also stops on NaN.
        m_adD[i] = m_adQ[i][i];
        if (!(m_adD[i] > 0.0)) {
            return false;
        }
        for (int j = 0; j < i; ++j) {
            m_adL[i][j] = m_adQ[i][j] / m_adD[i];
        }
        m_adL[i][i] = 1.0;
        for (int j = 0; j < i; ++j) {
            for (int k = 0; k <= j; ++k) {
                m_adQ[j][k] -= m_adL[i][k] * m_adL[i][j] * m_adD[i];
                m_adQ[k][j] = m_adQ[j][k];
            }
        }
    }
    return true;
}

void CAmbiguityLambda::gauss(int n, int row, int column)
{
    const double mu = roundHalfUp(m_adL[row][column]);
    if (mu == 0.0) {
        return;
    }
    // Starting at row is enough, because L is zero above its diagonal. Z receives the same integer
    // column step, so it keeps describing how the present ambiguities arise from the original
    // ones.
    for (int k = row; k < n; ++k) {
        m_adL[k][column] -= mu * m_adL[k][row];
    }
    for (int k = 0; k < n; ++k) {
        m_adZ[k][column] -= mu * m_adZ[k][row];
    }
}

void CAmbiguityLambda::permute(int n, int j, double delta)
{
    // Exchanges ambiguities j and j + 1 while keeping the form L' D L. With D = (1, 4) and L =
    // 0.5, delta is 1 + 0.25 * 4 = 2, so D becomes (2, 2) and the new L is 1. The product of the
    // two variances, 4, stays the same.
    const double eta = m_adD[j] / delta;
    const double lambda = m_adD[j + 1] * m_adL[j + 1][j] / delta;
    m_adD[j] = eta * m_adD[j + 1];
    m_adD[j + 1] = delta;
    for (int k = 0; k < j; ++k) {
        const double a0 = m_adL[j][k];
        const double a1 = m_adL[j + 1][k];
        m_adL[j][k] = -m_adL[j + 1][j] * a0 + a1;
        m_adL[j + 1][k] = eta * a0 + lambda * a1;
    }
    m_adL[j + 1][j] = lambda;
    for (int k = j + 2; k < n; ++k) {
        std::swap(m_adL[k][j], m_adL[k][j + 1]);
    }
    for (int k = 0; k < n; ++k) {
        std::swap(m_adZ[k][j], m_adZ[k][j + 1]);
    }
}

void CAmbiguityLambda::reduce(int n)
{
    int j = n - 2;
    int lastChanged = n - 2;
    while (j >= 0) {
        // After an exchange at j the columns to its right are still reduced, so on the way back
        // from the end only columns up to lastChanged go through gauss again.
        if (j <= lastChanged) {
            for (int i = j + 1; i < n; ++i) {
                gauss(n, i, j);
            }
        }
        // This is the variance that position j + 1 would have after an exchange. It depends on L[j
        // + 1][j], so gauss must have run on the column first. Exchanging only when it gets
        // smaller evens out the variances and narrows the enumeration.
        const double delta = m_adD[j] + m_adL[j + 1][j] * m_adL[j + 1][j] * m_adD[j + 1];
        if (delta != 0.0 && delta < m_adD[j + 1]) {
            permute(n, j, delta);
            lastChanged = j;
            j = n - 2;
        } else {
            --j;
        }
    }
}

// All integer vectors inside the bound, the two smallest kept; the bound
// grows until two are found. The search runs on the fractions.
void CAmbiguityLambda::enumerate(int n)
{
    double whole[LAMBDA_MAX];
    double fraction[LAMBDA_MAX];
    double logDet = 0.0;
    for (int i = 0; i < n; ++i) {
        whole[i] = std::trunc(m_adFloat[i]);
        fraction[i] = m_adFloat[i] - whole[i];
        logDet += std::log(m_adD[i]);
    }
    const double volume = unitSphereVolume(n);
    int found = 0;
    for (double c = 10.0; found < 2; c *= 2.0) {
        // Sizes the search ellipsoid to a volume of c, which holds about c integer vectors, and
        // adds a tenth. With n = 1 and D = 1 the bound is 1.1 * (10 / 2)^2 = 27.5. Each further
        // round doubles the volume.
        const double chi2 = 1.1 * std::exp(2.0 / n * (std::log(c / volume) - 0.5 * logDet));
        for (SearchCandidateT& cand : m_aCand) {
            cand.dDistance = LAMBDA_NO_DISTANCE;
        }
        found = 0;
        double centre[LAMBDA_MAX];
        double z[LAMBDA_MAX];
        double dist[LAMBDA_MAX + 1];
        double upper[LAMBDA_MAX];
        int k = n - 1;
        dist[n] = 0.0;
        auto enter = [&](int level) {
            double shift = 0.0;
            for (int j = level + 1; j < n; ++j) {
                shift += m_adL[j][level] * (z[j] - centre[j]);
            }
            // The centre of a level is its float value conditioned on the integers already chosen
            // at the higher levels, so those must be set before the level is entered.
            centre[level] = fraction[level] + shift;
            const double room = chi2 - dist[level + 1];
            // The distance used up by the higher levels is taken off the bound; rounding may push
            // the rest slightly below zero, which the square root must not see.
            const double half = std::sqrt(std::max(room, 0.0) * m_adD[level]);
            z[level] = std::ceil(centre[level] - half);
            upper[level] = std::floor(centre[level] + half);
        };
        enter(k);
        while (k < n) {
            // The interval of this level is used up: go back one level and try the next integer
            // there. Leaving the top level brings k to n and ends the search.
            if (z[k] > upper[k]) {
                ++k;
                if (k < n) {
                    z[k] += 1.0;
                }
                continue;
            }
            const double e = centre[k] - z[k];
            dist[k] = dist[k + 1] + e * e / m_adD[k];
            if (k > 0) {
                --k;
                enter(k);
                continue;
            }
            if (dist[0] <= chi2) {
                ++found;
                // Only two candidates are kept, so a new one replaces the worse of them, and only
                // if it is strictly nearer.
                SearchCandidateT& worst = m_aCand[0].dDistance > m_aCand[1].dDistance ? m_aCand[0] : m_aCand[1];
                if (dist[0] < worst.dDistance) {
                    worst.dDistance = dist[0];
                    std::copy(z, z + n, worst.adValue);
                }
            }
            z[0] += 1.0;
        }
    }
    if (m_aCand[1].dDistance < m_aCand[0].dDistance) {
        std::swap(m_aCand[0], m_aCand[1]);
    }
    // The search ran on the fractions, so the whole parts split off at the start are added back.
    for (SearchCandidateT& cand : m_aCand) {
        for (int i = 0; i < n; ++i) {
            cand.adValue[i] += whole[i];
        }
    }
    for (int i = 0; i < n; ++i) {
        m_adFloat[i] = whole[i] + fraction[i];
    }
}

// Candidates back to the filter's ambiguities: solve Z' x = z by Crout's
// decomposition with implicit partial pivoting.
bool CAmbiguityLambda::backTransform(int n)
{
    double rowScale[LAMBDA_MAX];
    for (int i = 0; i < n; ++i) {
        double largest = 0.0;
        for (int j = 0; j < n; ++j) {
            // Z is stored transposed here, because the candidates satisfy Z' x = z.
            m_adLu[i][j] = m_adZ[j][i];
            largest = std::max(largest, std::fabs(m_adLu[i][j]));
        }
        if (largest == 0.0) {
            return false;
        }
        rowScale[i] = 1.0 / largest;
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = m_adLu[i][j];
            for (int k = 0; k < i; ++k) {
                sum -= m_adLu[i][k] * m_adLu[k][j];
            }
            m_adLu[i][j] = sum;
        }
        double largest = 0.0;
        int pivot = j;
        for (int i = j; i < n; ++i) {
            double sum = m_adLu[i][j];
            for (int k = 0; k < j; ++k) {
                sum -= m_adLu[i][k] * m_adLu[k][j];
            }
            m_adLu[i][j] = sum;
            if (rowScale[i] * std::fabs(sum) >= largest) {
                largest = rowScale[i] * std::fabs(sum);
                pivot = i;
            }
        }
        if (pivot != j) {
            std::swap(m_adLu[pivot], m_adLu[j]);
            // The row moved down to pivot still needs its own scale for later columns; the scale
            // of the row now at j is not read again.
            rowScale[pivot] = rowScale[j];
        }
        m_aiPivot[j] = pivot;
        if (m_adLu[j][j] == 0.0) {
            // Keeps the divisions below and in the back substitution away from zero.
            m_adLu[j][j] = 1e-20;
        }
        for (int i = j + 1; i < n; ++i) {
            m_adLu[i][j] /= m_adLu[j][j];
        }
    }
    for (SearchCandidateT& cand : m_aCand) {
        double* b = cand.adValue;
        for (int i = 0; i < n; ++i) {
            // The row exchanges of the decomposition are repeated on the right-hand side in the
            // same order, as the forward substitution goes along.
            std::swap(b[m_aiPivot[i]], b[i]);
            for (int k = 0; k < i; ++k) {
                b[i] -= m_adLu[i][k] * b[k];
            }
        }
        for (int i = n - 1; i >= 0; --i) {
            for (int k = i + 1; k < n; ++k) {
                b[i] -= m_adLu[i][k] * b[k];
            }
            b[i] /= m_adLu[i][i];
        }
    }
    return true;
}
