/*
 * Collects the accepted observations of an epoch and turns them into a weighted sum of squared
 * residuals, which feeds running statistics and finally the accuracy figures of a solution. A
 * buffer is cleared, filled by addResidual, then reduced once by computeVtPv; accumulateStats adds
 * the result to the lifetime and window sums, and computeQuality reads the window sums together
 * with the filter's covariance. The state flags in a statistics block decide which unknowns an
 * epoch pays for.
 */
#include "Pos/Pos_Cal/CPosRes.h"
#include "Pos/Pos_Cal/POS_CAL_FactoredFilter.h"
#include "Pos/Pos_Cal/POS_CAL_StationGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void CPosRes::clearResiduals(ResidualBufT* buffer) { std::memset(buffer, 0, sizeof *buffer); }

int CPosRes::addResidual(ResidualBufT* buffer, double weight, const double* row, double innovation, uint8_t sat,
                         int16_t states)
{
    if (buffer->usCount >= POS_RESIDUALS) {
        return 1;
    }
    ResidualT& r = buffer->aRecord[buffer->usCount++];
    std::memset(&r, 0, sizeof r);
    r.cSat = sat;
    r.dWeight = weight;
    r.dInnovation = innovation;
    r.sStates = states;
    // Zero partials are left out and the state index is kept beside the others, so computeVtPv can
    // multiply just the stored entries.
    for (int16_t i = 0; i < states && r.cPartials < 6; ++i) {
        if (row[i] != 0.0) {
            r.adPartial[r.cPartials] = row[i];
            r.asIndex[r.cPartials] = i;
            ++r.cPartials;
        }
    }
    return 0;
}

void CPosRes::computeVtPv(PosStatsT* stats, ResidualBufT* buffer, const double* corrections, double out[3])
{
    // The result is cached: later calls on this buffer return the first sums, whatever corrections
    // they pass, until clearResiduals zeroes the mark.
    if (buffer->lComputed == 0) {
        double vtpv = 0.0;
        uint16_t states = 0;
        for (int k = 0; k < buffer->usCount; ++k) {
            const ResidualT& r = buffer->aRecord[k];
            double v = r.dInnovation;
            for (int p = 0; p < r.cPartials; ++p) {
                v -= r.adPartial[p] * corrections[r.asIndex[p]];
                uint8_t& flag = stats->aucFlags[r.asIndex[p]];
                // A raised flag marks a state not yet counted. It counts as one unknown and is
                // lowered, however many residuals use it.
                if (flag != 0) {
                    flag = 0;
                    ++states;
                }
            }
            vtpv += v * v * r.dWeight;
        }
        buffer->dVtPv = vtpv;
        buffer->usStates = states;
        buffer->lComputed = 1;
    }
    out[0] = buffer->dVtPv;
    out[1] = buffer->usStates;
    out[2] = buffer->usCount;
}

int16_t CPosRes::accumulateStats(double time, ResidualBufT* buffer, PosStatsT* stats, const double* corrections,
                                 bool force)
{
    double sums[3];
    computeVtPv(stats, buffer, corrections, sums);
    if (!force && sums[2] < sums[1]) {
        return POS_FEW_RESIDUALS;
    }
    stats->dTime = time;
    stats->lValid = 1;
    for (StatSumsT* set : {&stats->life, &stats->window}) {
        if (set->lEpochs == 0) {
            set->dFirstTime = time;
        }
        set->dVtPv += sums[0];
        set->dObservations += sums[2];
        set->dStates += sums[1];
        ++set->lEpochs;
    }
    return 0;
}

void CPosRes::updateStats(double time, ResidualBufT* a, ResidualBufT* b, int row, const double* corrections)
{
    // position rows: two clocks, then the position
    updateStats(time, a, b, m_stats[row], 2, corrections);
}

void CPosRes::updateStats(double time, ResidualBufT* a, ResidualBufT* b, PosStatsT blocks[2], int firstPosition,
                          const double* corrections)
{
    // With only b filled, block 1 is emptied. With both, a goes to block 1, and b must not count
    // the position unknowns again. With only a filled, nothing changes.
    if (a->usCount == 0) {
        accumulateStats(time, b, &blocks[0], corrections, false);
        std::memset(&blocks[1], 0, sizeof blocks[1]);
    } else if (b->usCount != 0) {
        accumulateStats(time, a, &blocks[1], corrections, true);
        for (int i = firstPosition; i < firstPosition + 3; ++i) {
            blocks[0].aucFlags[i] = 0;
        }
        accumulateStats(time, b, &blocks[0], corrections, false);
    }
}

void CPosRes::clearStats(int row) { std::memset(&m_stats[row][0], 0, sizeof m_stats[row][0]); }

void CPosRes::initStats(int row)
{
    clearStats(row);
    // A zeroed block counts no unknowns, so the flags are raised for a fresh start.
    std::memset(m_stats[row][0].aucFlags, 1, sizeof m_stats[row][0].aucFlags);
    m_stats[row][0].dRestartTime = -1.0;
}

void CPosRes::computeQuality(const POS::CAL::KalmanFilterT& filter, int row, int32_t type, double* covariance,
                             double* sigma0, double* scale, double positionCov[6])
{
    computeQuality(filter, m_stats[row][0], type, covariance, sigma0, scale, positionCov);
}

void CPosRes::computeQuality(const POS::CAL::KalmanFilterT& filter, const PosStatsT& block0, int32_t type,
                             double* covariance, double* sigma0, double* scale, double positionCov[6])
{
    POS::CAL::udToCovariance(filter.pdUD, filter.sStates, covariance);
    const int first = filter.sClocks;
    int k = 0;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i <= j; ++i) {
            positionCov[k++] = covariance[POS::CAL::packedIndex(first + i, first + j)];
        }
    }
    *sigma0 = 0.0;
    *scale = 1.0;
    const StatSumsT& w = block0.window;
    const double redundancy = w.dObservations - w.dStates;
    // Without at least one surplus observation sigma0 stays 0 and the scale 1.
    if (redundancy < 1.0) {
        return;
    }
    const double v = w.dVtPv / redundancy;
    if (v <= 1e-100) {
        return;
    }
    *sigma0 = std::sqrt(v);
    const bool single = type == 3 || type == 7;
    const double kConst = single ? 1.0 : 0.3;
    const double minutes = single ? 60.0 : 20.0;
    double weight = 1.0;
    // More epochs raise the weight, a longer span lowers it: 40 epochs over 60 minutes with a 20
    // minute constant give sqrt(40 / 10) = 2.
    if (w.lEpochs >= 2) {
        const double dt = std::fabs(POS::CAL::wrapWeek(block0.dTime - w.dFirstTime)) / 60.0;
        weight = std::sqrt(w.lEpochs / (3.0 * dt / minutes + 1.0));
    }
    *scale = (kConst + *sigma0) * weight;
    // In the packed order xx, xy, yy, xz, yz, zz the variances are at 0, 2 and 5.
    const double trace = positionCov[0] + positionCov[2] + positionCov[5];
    if (trace > 0.0 && type == 3) {
        *scale = std::max(*scale, (w.lEpochs < 2 ? 2.0 : 1.0) / std::sqrt(trace));
    } else if (trace > 0.0 && type == 4) {
        *scale = std::max(0.58 * *scale, 0.1 / std::sqrt(trace));
    }
}
