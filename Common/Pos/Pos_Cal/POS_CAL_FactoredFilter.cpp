/*
 * Maintains Kalman filters whose covariance is held as the packed factors U and D, and solves
 * packed symmetric equation systems. allocateFilter gives a record its storage and passes it to
 * resetFilter, after which setBlockPointers divides the states among the blocks. An observation is
 * placed in pdRow, its value behind the last coefficient, and updateScalar works it into the
 * factor and the states, touching only the first sActive states. covarianceToUD and udToCovariance
 * change between the two forms, while resetStateInFactor alters one state without leaving the
 * factored form.
 */
#include "Pos/Pos_Cal/POS_CAL_FactoredFilter.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace POS::CAL {

namespace {

// Divisions by values at or below this are skipped.
constexpr double TINY = 6e-101;
constexpr double INITIAL_VARIANCE = 1e30;

int packedSize(int n) { return n * (n + 1) / 2; }

} // namespace

int16_t freeFilter(KalmanFilterT* filter)
{
    // pdState points into pdUD, so it is cleared but not deleted. Deleting null does nothing, so a
    // partly allocated or already freed record may be passed in.
    delete[] filter->pdUD;
    delete[] filter->pdRow;
    delete[] filter->pdInitVar;
    filter->pdUD = nullptr;
    filter->pdRow = nullptr;
    filter->pdState = nullptr;
    filter->pdInitVar = nullptr;
    filter->sStates = 0;
    filter->sActive = 0;
    filter->dTime = 0.0;
    return 0;
}

// A record that already has the requested size keeps its storage and its pdInitVar values and is
// only reset. A new size replaces everything, so setBlockPointers has to run again afterwards. A
// count of zero or less ends with a freed record and 1.
int16_t allocateFilter(KalmanFilterT* filter, int16_t states)
{
    if (states != filter->sStates) {
        freeFilter(filter);
        if (states > 0) {
            const int n = states;
            // The area holds n(n+1)/2 factor elements, n states and one spare value, which
            // together make (n+2)(n+1)/2; for n = 3 that is 6 + 3 + 1 = 10.
            filter->pdUD = new (std::nothrow) double[(n + 2) * (n + 1) / 2]();
            filter->pdRow = new (std::nothrow) double[n + 1]();
            filter->pdInitVar = new (std::nothrow) double[n + 1]();
            if (filter->pdUD != nullptr && filter->pdRow != nullptr && filter->pdInitVar != nullptr) {
                filter->sStates = states;
                filter->pdState = filter->pdUD + packedSize(n);
                for (int i = 0; i < n; ++i) {
                    filter->pdInitVar[i] = INITIAL_VARIANCE;
                }
            }
        }
    }
    if (filter->pdUD != nullptr && filter->pdRow != nullptr && filter->pdInitVar != nullptr) {
        return resetFilter(filter);
    }
    freeFilter(filter);
    return 1;
}

int16_t resetFilter(KalmanFilterT* filter)
{
    const int n = filter->sStates;
    if (filter->pdUD == nullptr || filter->pdRow == nullptr || n <= 0) {
        freeFilter(filter);
        return 1;
    }
    std::memset(filter->pdUD, 0, sizeof(double) * static_cast<size_t>((n + 2) * (n + 1) / 2));
    std::memset(filter->pdRow, 0, sizeof(double) * static_cast<size_t>(n + 1));
    for (int i = 0; i < n; ++i) {
        filter->pdUD[packedIndex(i, i)] = filter->pdInitVar != nullptr ? filter->pdInitVar[i] : INITIAL_VARIANCE;
    }
    // With no state observed yet the factor is purely diagonal, so updateScalar may start from an
    // active count of zero.
    filter->sActive = 0;
    filter->dTime = 0.0;
    return 0;
}

// Needs the block sizes and the base pointers set beforehand. With 1 clock, 3 positions, 1
// troposphere state, no ionosphere and 5 ambiguities, the blocks start at 0, 1, 4, null and 5. An
// empty block, or a base array that is null, gives a null pointer.
void setBlockPointers(KalmanFilterT* filter)
{
    // Indexed by FilterBlockT, so the sizes must stand in the order of the enum, not in storage
    // order.
    const int16_t sizes[BLOCK_COUNT] = {filter->sClocks, filter->sPositions, filter->sAmbs, filter->sIonos,
                                        filter->sTropos};
    // Storage order differs from the block numbering.
    const FilterBlockT order[BLOCK_COUNT] = {BLOCK_CLOCK, BLOCK_POSITION, BLOCK_TROPOSPHERE, BLOCK_IONOSPHERE,
                                             BLOCK_AMBIGUITY};
    int offset = 0;
    for (FilterBlockT block : order) {
        const bool present = sizes[block] > 0;
        auto at = [&](double* base) { return present && base != nullptr ? base + offset : nullptr; };
        filter->apdBlockState[block] = at(filter->pdState);
        filter->apdBlockRow[block] = at(filter->pdRow);
        filter->apdBlockNoise[block] = at(filter->pdProcNoise);
        filter->apdBlockInitVar[block] = at(filter->pdInitVar);
        offset += sizes[block];
    }
}

// Marks the first n states as not counted yet, with n held within the flag array. Flags beyond n
// and the accumulated sums keep their values.
void resetStatistics(FilterStatsT* stats, int16_t states)
{
    const int n = states < 0 ? 0 : (states > MAX_STAT_STATES ? MAX_STAT_STATES : states);
    std::memset(stats->aucFlags, 1, static_cast<size_t>(n));
    stats->dTime = -1.0;
}

double observeState(KalmanFilterT* filter, int state, double value, double variance, double limit)
{
    const size_t n = static_cast<size_t>(filter->sStates);
    std::memset(filter->pdRow, 0, sizeof(double) * (n + 1));
    filter->pdRow[state] = 1.0;
    filter->pdRow[n] = value;
    double result = 0.0;
    updateScalar(filter, &variance, &result, limit);
    std::memset(filter->pdRow, 0, sizeof(double) * (n + 1));
    return result;
}

// The row must hold sStates coefficients and then the observed value. Take one state with x = 0, P
// = 4, a = 1, r = 1, y = 2 and limit 9: the innovation variance is 5, and 2 * 2 is below 45, so
// the observation is accepted. D becomes 4 * 1 / 5 = 0.8 and x becomes 4 / 5 * 2 = 1.6.
void updateScalar(KalmanFilterT* filter, const double* observationVariance, double* result, double limit)
{
    const int n = filter->sStates;
    double* ud = filter->pdUD;
    double* x = filter->pdState;
    const double* a = filter->pdRow;
    const double r = *observationVariance;
    const double y = a[n];
    double& spare = x[n];

    // Raises the active count to just past the highest state with a coefficient. It never shrinks
    // here, because states once observed may be correlated with one another.
    for (int i = n - 1; i >= filter->sActive; --i) {
        if (a[i] != 0.0) {
            filter->sActive = static_cast<int16_t>(i + 1);
            break;
        }
    }
    const int m = filter->sActive;
    int k = 0;
    while (k < m && a[k] == 0.0) {
        ++k;
    }
    if (k == m) {
        *result = r;
        if (limit >= 0.0 && r > TINY) {
            spare = y / r;
        }
        return;
    }

    // f = U'a and g = D f over the states k..m-1 (earlier states have a = 0).
    std::vector<double> f(static_cast<size_t>(m), 0.0);
    std::vector<double> g(static_cast<size_t>(m), 0.0);
    double innovationVariance = r;
    double innovation = y;
    for (int j = 0; j < m; ++j) {
        innovation -= a[j] * x[j];
    }
    for (int j = k; j < m; ++j) {
        double sum = a[j];
        for (int i = k; i < j; ++i) {
            sum += ud[packedIndex(i, j)] * a[i];
        }
        f[j] = sum;
        g[j] = ud[packedIndex(j, j)] * sum;
        innovationVariance += f[j] * g[j];
    }
    if (limit >= 0.0) {
        // The innovation goes behind the last state even when the observation is then rejected, so
        // the caller can still read it.
        spare = innovation;
        // The limit is the square of a sigma multiple: 9 rejects beyond three sigma. The return
        // comes before any change to the factor or the states, so a rejected observation leaves no
        // trace in them. With limit 0 any non-zero innovation ends here.
        if (limit * innovationVariance < innovation * innovation) {
            *result = -innovationVariance;
            return;
        }
    }

    // Gain numerator U g over the old U (rows before k pick up correlations).
    std::vector<double> gain(static_cast<size_t>(m), 0.0);
    // alpha grows from r, state by state, to the full innovation variance. Each D is scaled by
    // alpha before the state over alpha after it, so the order of the columns matters.
    double alpha = r;
    for (int j = k; j < m; ++j) {
        const double previous = alpha;
        alpha += f[j] * g[j];
        double& d = ud[packedIndex(j, j)];
        d *= previous;
        if (alpha > TINY) {
            d /= alpha;
        }
        const double lambda = previous > TINY ? -f[j] / previous : 0.0;
        gain[j] = g[j];
        for (int i = 0; i < j; ++i) {
            double& u = ud[packedIndex(i, j)];
            // The gain needs the element from before the update, so it is saved before u is
            // overwritten.
            const double old = u;
            u = old + gain[i] * lambda;
            gain[i] += old * g[j];
        }
        // A column with D = 0 adds nothing to the covariance, so its U elements can be cleared as
        // well.
        if (d == 0.0) {
            for (int i = 0; i <= j; ++i) {
                ud[packedIndex(i, j)] = 0.0;
            }
        }
    }
    *result = alpha;
    // gain is still unscaled and becomes the Kalman gain only after division by alpha. A negative
    // limit leaves the states as they were.
    if (limit > 0.0 && alpha > TINY) {
        for (int i = 0; i < m; ++i) {
            x[i] += gain[i] / alpha * innovation;
        }
    }
}

void getSigmas(const KalmanFilterT* filter, double* sigmas)
{
    const int n = filter->sStates;
    const double* ud = filter->pdUD;
    for (int i = 0; i < n; ++i) {
        double sum = ud[packedIndex(i, i)];
        for (int j = i + 1; j < n; ++j) {
            const double u = ud[packedIndex(i, j)];
            sum += u * u * ud[packedIndex(j, j)];
        }
        sigmas[i] = std::sqrt(sum);
    }
}

void resetStateInFactor(KalmanFilterT* filter, int state, double variance)
{
    double* ud = filter->pdUD;
    // With x = U w and independent w, the states before `state` take part
    // of their variance from w_state through column `state` of U. That part,
    // D_state * a * a' with a the column, is added to the leading block as
    // a rank-one update (Agee-Turner), after which the column and row of the
    // state can be cleared.
    std::vector<double> a(static_cast<size_t>(state));
    for (int i = 0; i < state; ++i) {
        a[static_cast<size_t>(i)] = ud[packedIndex(i, state)];
    }
    // c is the weight of the rank-one part still to be spread. For D = (1, 4), U(0, 1) = 0.5 and a
    // reset of state 1, c = 4 and a = 0.5 raise D(0) to 2, which keeps the variance of state 0 at
    // 2 once the column is cleared.
    double c = ud[packedIndex(state, state)];
    for (int j = state - 1; j >= 0 && c > 0.0; --j) {
        const double s = a[static_cast<size_t>(j)];
        double& d = ud[packedIndex(j, j)];
        const double updated = d + c * s * s;
        if (!(updated > TINY)) {
            // Nothing of the added part reaches this state.
            continue;
        }
        const double b = c / updated;
        const double beta = s * b;
        // This uses the old d, which is why d is replaced only at the end of the pass.
        c = b * d;
        for (int i = 0; i < j; ++i) {
            double& u = ud[packedIndex(i, j)];
            // a takes off the old u before u is changed; the new u then builds on the reduced a.
            a[static_cast<size_t>(i)] -= s * u;
            u += beta * a[static_cast<size_t>(i)];
        }
        d = updated;
    }
    for (int i = 0; i < state; ++i) {
        ud[packedIndex(i, state)] = 0.0;
    }
    // The row describes only this state's share in later components, so clearing it leaves the
    // covariances among the other states unchanged.
    for (int k = state + 1; k < filter->sStates; ++k) {
        ud[packedIndex(state, k)] = 0.0;
    }
    ud[packedIndex(state, state)] = variance;
}

// Works from the last column to the first, taking each column's contribution out of the block
// before it. P = (2, 2, 4) in packed order gives U(0, 1) = 2 / 4 = 0.5 and D(0) = 2 - 0.5 * 2 = 1.
// A pivot of zero or less is replaced by a huge variance, which makes that state practically
// unknown and uncorrelated.
int16_t covarianceToUD(double* p, int16_t states)
{
    const int n = states;
    int16_t count = 0;
    for (int j = n - 1; j >= 1; --j) {
        double& diagonal = p[packedIndex(j, j)];
        double reciprocal;
        if (diagonal <= 0.0) {
            ++count;
            diagonal = 1e40;
            reciprocal = 1e-40;
        } else {
            reciprocal = diagonal > TINY ? 1.0 / diagonal : 0.0;
        }
        for (int k = 0; k < j; ++k) {
            // The unscaled element is kept, since the subtraction needs one scaled and one
            // unscaled factor.
            const double pkj = p[packedIndex(k, j)];
            p[packedIndex(k, j)] = pkj * reciprocal;
            for (int i = 0; i <= k; ++i) {
                p[packedIndex(i, k)] -= p[packedIndex(i, j)] * pkj;
            }
        }
    }
    if (n > 0 && p[0] < 0.0) {
        p[0] = -p[0];
        ++count;
    }
    return count;
}

void udToCovariance(const double* ud, int16_t states, double* out)
{
    // P(i, j), i <= j: the sum over k >= j of U(i, k) D(k) U(j, k). For
    // k > j both U elements lie above the unit diagonal; each column of the
    // packed triangle starts at packedIndex(0, k) and holds D(k) last.
    const int n = states;
    // Column j is computed from columns j and later, with D(j) overwritten last, so out may be the
    // same array as ud.
    for (int j = 0; j < n; ++j) {
        const double* columnJ = ud + packedIndex(0, j);
        for (int i = 0; i <= j; ++i) {
            double sum = 0.0 + (i == j ? 1.0 : columnJ[i]) * columnJ[j];
            for (int k = j + 1; k < n; ++k) {
                const double* columnK = ud + packedIndex(0, k);
                sum += columnK[i] * columnK[k] * columnK[j];
            }
            out[packedIndex(i, j)] = sum;
        }
    }
}

// Runs a range of stages in place, each building on the one before. Stage 4 destroys R, so
// solutions must be taken before it. For A = (4, 2, 5) packed and b = (8, 12), stage 1 leaves
// (0.5, 1, 0.5), stage 2 gives y = (4, 4), stage 3 gives x = (1, 2), and stages 4 and 5 leave the
// inverse (0.3125, -0.125, 0.25).
void solvePacked(int firstStage, int lastStage, double* a, double* v, int16_t states, double tolerance,
                 int16_t* singularCount, int16_t startColumn)
{
    const int n = states;
    auto at = [&](int i, int j) -> double& { return a[packedIndex(i, j)]; };
    for (int stage = firstStage; stage <= lastStage; ++stage) {
        switch (stage) {
        case 1: // A = R'R, R upper; the diagonal keeps 1/R_jj.
            *singularCount = 0;
            // Columns before startColumn are taken as already factorised, with reciprocals on
            // their diagonal.
            for (int j = startColumn; j < n; ++j) {
                const double original = at(j, j);
                for (int i = 0; i < j; ++i) {
                    double s = at(i, j);
                    for (int k = 0; k < i; ++k) {
                        s -= at(k, i) * at(k, j);
                    }
                    at(i, j) = s * at(i, i);
                }
                double pivot = original;
                for (int k = 0; k < j; ++k) {
                    pivot -= at(k, j) * at(k, j);
                }
                // The pivot is compared with the original diagonal, so the tolerance is relative.
                // The zero stored for a failed pivot acts as its reciprocal: the unknown comes out
                // as 0, and its row and column of the inverse are zero.
                if (pivot > tolerance * original && pivot > 0.0) {
                    at(j, j) = 1.0 / std::sqrt(pivot);
                } else {
                    ++*singularCount;
                    at(j, j) = 0.0;
                }
            }
            break;
        case 2: { // R'y = b
            double squares = 0.0;
            for (int i = 0; i < n; ++i) {
                double s = v[i];
                for (int k = 0; k < i; ++k) {
                    s -= at(k, i) * v[k];
                }
                v[i] = s * at(i, i);
                squares += v[i] * v[i];
            }
            // The vector needs n + 1 elements. If the last one starts as the square sum of the
            // observations, it ends as that of the residuals.
            v[n] -= squares;
            break;
        }
        case 3: // R x = y
            for (int i = n - 1; i >= 0; --i) {
                double s = v[i];
                for (int k = i + 1; k < n; ++k) {
                    s -= at(i, k) * v[k];
                }
                v[i] = s * at(i, i);
            }
            break;
        case 4: // T = R^-1, column by column, rows ascending.
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < j; ++i) {
                    // Row i left of column j already holds T, while column j from row i down still
                    // holds R; ascending rows keep it so.
                    double s = 0.0;
                    for (int k = i; k < j; ++k) {
                        s += at(i, k) * at(k, j);
                    }
                    at(i, j) = -s * at(j, j);
                }
            }
            break;
        case 5: // A^-1 = T T'
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i <= j; ++i) {
                    double s = 0.0;
                    for (int k = j; k < n; ++k) {
                        s += at(i, k) * at(j, k);
                    }
                    at(i, j) = s;
                }
            }
            break;
        default: break;
        }
    }
}

} // namespace POS::CAL
