#pragma once
// U-D factored Kalman filter record and the primitives every engine filter
// shares. Matrices are packed upper-triangular by columns: element (i, j),
// i <= j, 0-based, at j(j+1)/2 + i. In U-D form the diagonal positions hold
// D and the positions above them the unit upper-triangular U; P = U D U'.
#include <cstdint>

namespace POS::CAL {

// Blocks of a partitioned state vector; the states follow one another in
// the order clocks, positions, troposphere, ionosphere, ambiguities.
enum FilterBlockT : int { BLOCK_CLOCK = 0, BLOCK_POSITION, BLOCK_AMBIGUITY, BLOCK_IONOSPHERE, BLOCK_TROPOSPHERE, BLOCK_COUNT };

constexpr int MAX_STAT_STATES = 144;
// The largest engine filter (the float ambiguity filter) and its packed
// factor with the states and the spare value.
constexpr int FILTER_MAX_STATES = 44;
constexpr int FILTER_MAX_AREA = (FILTER_MAX_STATES + 2) * (FILTER_MAX_STATES + 1) / 2; // 1035

struct StatSumsT {
    double dVtPv;
    double dObservations;
    double dStates;
    int32_t lEpochs;
    double dFirstTime;
};

// Residual statistics of a filter: flags of the states not counted yet, the
// last accumulation, and the sums since the filter's start (life) and since
// the last time update (window).
struct FilterStatsT {
    uint8_t aucFlags[MAX_STAT_STATES];
    double dTime;
    int32_t lValid;
    StatSumsT life;
    StatSumsT window;
    double dRestartTime; // time argument of the last restart of the filter
};

struct KalmanFilterT {
    int16_t sStates = 0;
    double* pdUD = nullptr;        // factor, then the states, then the last innovation
    double* pdRow = nullptr;       // coefficients, then the observed value
    double* pdState = nullptr;     // pdUD + n(n+1)/2
    double* pdProcNoise = nullptr; // owned by the caller
    int16_t sActive = 0;
    double dTime = 0.0;
    double* pdInitVar = nullptr;
    double* apdBlockState[BLOCK_COUNT] = {};
    double* apdBlockRow[BLOCK_COUNT] = {};
    double* apdBlockNoise[BLOCK_COUNT] = {};
    double* apdBlockInitVar[BLOCK_COUNT] = {};
    int16_t sClocks = 0;
    int16_t sPositions = 0;
    int16_t sAmbs = 0;
    int16_t sIonos = 0;
    int16_t sTropos = 0;
    FilterStatsT* pStats = nullptr;
};

inline int packedIndex(int row, int column) { return column * (column + 1) / 2 + row; }

// 0, or 1 when the storage could not be had (the record is then freed).
[[nodiscard]] int16_t allocateFilter(KalmanFilterT* filter, int16_t states);
int16_t freeFilter(KalmanFilterT* filter);
// U = identity, D = initial variances, states and row zero.
[[nodiscard]] int16_t resetFilter(KalmanFilterT* filter);
void setBlockPointers(KalmanFilterT* filter);
void resetStatistics(FilterStatsT* stats, int16_t states);

// Bierman's scalar update with the row and observed value in pdRow. A
// negative limit updates the covariance only, 0 tests only, a positive limit
// tests and updates covariance and states. *result is the innovation
// variance, negated when the observation was rejected.
void updateScalar(KalmanFilterT* filter, const double* observationVariance, double* result, double limit);
void getSigmas(const KalmanFilterT* filter, double* sigmas);
// A pseudo-observation of one state (row cleared before and after); the
// result of updateScalar.
double observeState(KalmanFilterT* filter, int state, double value, double variance, double limit);

// Makes one state independent of all others with the given variance, in
// the factor itself; the covariances among the other states stay as they
// were and the state's value is left alone. A state known exactly (D = 0)
// stays exact, which a round trip through the covariance cannot promise.
void resetStateInFactor(KalmanFilterT* filter, int state, double variance);

// In place; returns the number of non-positive pivots met.
int16_t covarianceToUD(double* packed, int16_t states);
void udToCovariance(const double* packedUD, int16_t states, double* packedCovariance);

// Stages 1 factorise, 2 forward substitution (residual square sum into
// vector[n]), 3 back substitution, 4 invert the factor, 5 form the inverse.
void solvePacked(int firstStage, int lastStage, double* packed, double* vector, int16_t states, double tolerance,
                 int16_t* singularCount, int16_t startColumn);

} // namespace POS::CAL
