#pragma once
// Residuals of a baseline filter row's measurement update and the
// statistics that give a solution's standard deviation of unit weight and
// its accuracy scale factor. Per row two statistics blocks; each keeps a
// lifetime set of sums and a window set that the time update clears.
#include "Pos/Pos_Cal/POS_CAL_FactoredFilter.h"

#include <cstdint>

class CCalPosition;

constexpr int POS_RESIDUALS = 24;
constexpr int16_t POS_FEW_RESIDUALS = 15141;

struct ResidualT {
    uint8_t cSat;
    double dWeight;
    double dInnovation;
    double adPartial[6];
    int16_t asIndex[6];
    int16_t sStates;
    uint8_t cPartials;
};

struct ResidualBufT {
    ResidualT aRecord[POS_RESIDUALS];
    uint16_t usCount;
    uint16_t usStates;
    int32_t lComputed;
    double dVtPv;
};

using StatSumsT = POS::CAL::StatSumsT;
using PosStatsT = POS::CAL::FilterStatsT;

class CPosRes {
public:
    virtual ~CPosRes() = default;
    virtual CCalPosition* GetOwner() { return nullptr; }

    static void clearResiduals(ResidualBufT* buffer);
    // 1 when the buffer is full (the residual is dropped).
    static int addResidual(ResidualBufT* buffer, double weight, const double* row, double innovation, uint8_t sat,
                           int16_t states);
    static void computeVtPv(PosStatsT* stats, ResidualBufT* buffer, const double* corrections, double out[3]);
    static int16_t accumulateStats(double time, ResidualBufT* buffer, PosStatsT* stats, const double* corrections,
                                   bool force);
    void updateStats(double time, ResidualBufT* a, ResidualBufT* b, int row, const double* corrections);
    // The same on a filter's own two statistics blocks; firstPosition: the
    // index of its first position state.
    static void updateStats(double time, ResidualBufT* a, ResidualBufT* b, PosStatsT blocks[2], int firstPosition,
                            const double* corrections);
    // Solution types 3 and 7 are code and Doppler of one station, 4 code differences.
    void computeQuality(const POS::CAL::KalmanFilterT& filter, int row, int32_t solutionType, double* covarianceArea,
                        double* sigma0, double* scale, double positionCov[6]);
    static void computeQuality(const POS::CAL::KalmanFilterT& filter, const PosStatsT& block0, int32_t solutionType,
                               double* covarianceArea, double* sigma0, double* scale, double positionCov[6]);

    void clearStats(int row);
    void initStats(int row);
    PosStatsT* stats(int row, int block) { return &m_stats[row][block]; }

private:
    PosStatsT m_stats[6][2]{};
};
