/*
 * Smooths the height of a solution record with a two-state Kalman filter for height and height
 * rate. run() turns successive heights into a rate and then an acceleration, feeds that through a
 * ring of samples with addSample() and average(), and derives the process noise from the mean. The
 * filter therefore starts only after enough epochs have arrived in time order. Measured heights,
 * not smoothed ones, are carried to the next epoch, and a gap in the samples resets the whole
 * state.
 */
#include "Pos/Pos_Cal/CHeightSmoother.h"
#include "Pos/Pos_Cal/CCompInfo.h"
#include "Pos/Pos_Cal/CProcControl.h"
#include "Pos/Pos_Cal/POS_CAL_Geodesy.h"

#include <cmath>
#include <cstring>

namespace {

// All four elements are filled whatever the shape, so multiply() can accumulate into the result at
// once.
SmallMatrixT matrix(int rows, int columns, double value = 0.0)
{
    SmallMatrixT m{rows, columns, {value, value, value, value}};
    return m;
}

// Precondition: a has as many columns as b has rows, and the result fits into four elements.
SmallMatrixT multiply(const SmallMatrixT& a, const SmallMatrixT& b)
{
    SmallMatrixT r = matrix(a.lRows, b.lColumns);
    for (int i = 0; i < a.lRows; ++i) {
        for (int j = 0; j < b.lColumns; ++j) {
            for (int k = 0; k < a.lColumns; ++k) {
                r.at(i, j) += a.at(i, k) * b.at(k, j);
            }
        }
    }
    return r;
}

SmallMatrixT transpose(const SmallMatrixT& a)
{
    SmallMatrixT r = matrix(a.lColumns, a.lRows);
    for (int i = 0; i < a.lRows; ++i) {
        for (int j = 0; j < a.lColumns; ++j) {
            r.at(j, i) = a.at(i, j);
        }
    }
    return r;
}

// A sign of -1 subtracts, which run() uses to take a correction back.
SmallMatrixT add(const SmallMatrixT& a, const SmallMatrixT& b, double sign)
{
    SmallMatrixT r = a;
    for (int i = 0; i < a.lRows * a.lColumns; ++i) {
        r.ad[i] += sign * b.ad[i];
    }
    return r;
}

SmallMatrixT scale(const SmallMatrixT& a, double s)
{
    SmallMatrixT r = a;
    for (int i = 0; i < a.lRows * a.lColumns; ++i) {
        r.ad[i] *= s;
    }
    return r;
}

} // namespace

CHeightSmoother::CHeightSmoother()
    : m_P(matrix(2, 2)), m_Phi(matrix(2, 2)), m_H(matrix(1, 2)), m_Q(matrix(2, 2)), m_K(matrix(2, 1)),
      m_x(matrix(2, 1)), m_I(matrix(2, 2))
{
    // Without the transition and identity matrices a new smoother would
    // zero its state on the first filtered epoch.
    reset();
}

void CHeightSmoother::reset()
{
    std::memset(m_ring, 0, sizeof m_ring);
    m_sWindowTicks = 0;
    m_dTickBase = 0.0;
    m_sHead = m_sTail = m_sLastCount = 0;
    m_dPrevHeight = m_dPrevVariance = m_dPrevRate = m_dPrevTime = 0.0;
    m_cPrevFlags = 0;
    m_lFilterOn = m_lOutlier = 0;
    m_P = m_Phi = m_Q = m_I = matrix(2, 2);
    m_K = m_x = matrix(2, 1);
    m_H = matrix(1, 2);
    m_H.at(0, 0) = 1.0;
    m_Phi.at(0, 0) = m_Phi.at(1, 1) = 1.0;
    m_I.at(0, 0) = m_I.at(1, 1) = 1.0;
}

bool CHeightSmoother::addSample(uint16_t window, double value, double time)
{
    if (time < m_dTickBase) {
        return false;
    }
    // Zero window ticks mark an empty ring: the first sample becomes head and tail at once and
    // sets the time origin.
    if (m_sWindowTicks == 0) {
        std::memset(m_ring, 0, sizeof m_ring);
        m_sHead = m_sTail = 0;
        m_dTickBase = time;
    } else {
        m_sHead = static_cast<uint16_t>((m_sHead + 1) % RING);
    }
    // Ticks are twentieths of a second held in 16 bits, enough for 65535 / 20 = 3276.75 s. After
    // that the origin moves to the current sample, whose tick becomes 0.
    if ((time - m_dTickBase) * 20.0 > 65535.0) {
        m_dTickBase = time;
    }
    m_ring[m_sHead] = {value, static_cast<uint16_t>((time - m_dTickBase) * 20.0 + 0.5)};
    const int windowTicks = static_cast<int>(window * 20.0 + 0.5);
    const auto span = [this]() {
        int s = static_cast<int>(m_ring[m_sHead].usTick) - static_cast<int>(m_ring[m_sTail].usTick);
        // The difference is negative when the origin moved between the two samples.
        return s < 0 ? s + 65535 : s;
    };
    while (m_sTail != m_sHead && span() > windowTicks) {
        m_sTail = static_cast<uint16_t>((m_sTail + 1) % RING);
    }
    m_sWindowTicks = static_cast<uint16_t>(windowTicks);
    return true;
}

uint8_t CHeightSmoother::average(double* out)
{
    if (m_sWindowTicks == 0) {
        return 0;
    }
    if (m_sHead == m_sTail) {
        if (m_sLastCount != 0) {
            return 0;
        }
        m_sLastCount = 0;
        return 255;
    }
    // Number of intervals from tail to head around the ring: head 2 and tail 598 give 2 - 598 +
    // 600 = 4.
    const int a = m_sTail >= m_sHead ? m_sHead - m_sTail + RING : m_sHead - m_sTail;
    int span = static_cast<int>(m_ring[m_sHead].usTick) - static_cast<int>(m_ring[m_sTail].usTick);
    if (span < 0) {
        span += 65535;
    }
    // Until a count has been stored, the samples must span the whole window.
    if (span < m_sWindowTicks && m_sLastCount == 0) {
        return 255;
    }
    const uint16_t previousIndex = static_cast<uint16_t>((m_sHead + RING - 1) % RING);
    int step = static_cast<int>(m_ring[m_sHead].usTick) - static_cast<int>(m_ring[previousIndex].usTick);
    if (step <= 0) {
        step = 1;
    }
    // A falling count means that samples were lost. With a 10 s window and 1 s steps the limit is
    // 0.5 * 200 / 20 = 5, so a drop from 10 intervals to 4 is a gap.
    if (a < m_sLastCount && (a < 4 || a < 0.5 * m_sWindowTicks / step)) {
        m_sLastCount = static_cast<uint16_t>(a);
        return 0;
    }
    m_sLastCount = static_cast<uint16_t>(a);
    if (a <= 3) {
        return 255;
    }
    double sum = 0.0;
    // The tail sample only marks the start of the first interval and stays out of the sum.
    for (int i = 1; i <= a; ++i) {
        sum += m_ring[(m_sTail + i) % RING].dValue;
    }
    *out = sum / a;
    return 1;
}

// The first class bound not below |x| selects the scale; beyond the last bound the last scale
// applies.
double CHeightSmoother::lookup(const EngineSettingsT& s, double x)
{
    const int count = static_cast<uint16_t>(s.m_sSmoothScales) > 9 ? 9 : static_cast<uint16_t>(s.m_sSmoothScales);
    for (int i = 0; i <= count; ++i) {
        if (s.m_adSmoothClass[i] >= std::fabs(x)) {
            return s.m_adSmoothScale[i];
        }
    }
    return s.m_adSmoothScale[count];
}

// Covariance of a random acceleration held constant over dt. Noise 0.2 with dt 1 gives the entries
// 0.01, 0.02 and 0.04.
void CHeightSmoother::applyNoise(double noise, double dt)
{
    const double q = noise * noise;
    m_Q.at(0, 0) = q * dt * dt * dt * dt / 4.0;
    m_Q.at(0, 1) = m_Q.at(1, 0) = q * dt * dt * dt / 2.0;
    m_Q.at(1, 1) = q * dt * dt;
}

// Returns 1 when the height and coordinates in the record were replaced and 255 while samples are
// still being collected, otherwise 0.
int CHeightSmoother::run(const EngineSettingsT& s, CompInfoRecT* record)
{
    if (record->lCovKind != 1 && record->lCovKind != 2) {
        return 0;
    }
    const double h = record->adLocal[2];
    double variance = record->adCov[5];
    if (record->lCovKind == 1) {
        double c[3][3];
        const double* p = record->adCov;
        // The packed triangle is unfolded into a symmetric matrix and projected on the up
        // direction; the other kind takes its height variance directly from element 5.
        const double full[3][3] = {{p[0], p[1], p[3]}, {p[1], p[2], p[4]}, {p[3], p[4], p[5]}};
        std::memcpy(c, full, sizeof c);
        variance = 0.0;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                variance += record->adRotUp[i] * c[i][j] * record->adRotUp[j];
            }
        }
    }
    const double t = record->dTime;
    double rate = 0.0, dt = 0.0;
    uint8_t flags = 1;
    if (m_cPrevFlags & 1) {
        dt = t - m_dPrevTime;
        if (dt != 0.0) {
            rate = (h - m_dPrevHeight) / dt;
            flags |= 2;
        }
    }
    int result = 0;
    if ((m_cPrevFlags & 3) == 3) {
        // A repeated or earlier epoch leaves the stored history as it was.
        if (!(t > m_dPrevTime)) {
            return 0;
        }
        const double acceleration = (rate - m_dPrevRate) / dt;
        if (!addSample(s.m_usFilterLength, acceleration, t)) {
            return 0;
        }
        double mean = 0.0;
        result = average(&mean);
        if (result == 0) {
            reset();
            return 0;
        }
        if (result == 1) {
            double noise;
            if (m_lOutlier) {
                noise = mean * s.m_dMaxHeightDevScale;
                m_lOutlier = 0;
            } else {
                noise = lookup(s, acceleration) * mean;
            }
            const bool wasOn = m_lFilterOn != 0;
            if (wasOn) {
                m_Phi.at(0, 1) = dt;
                applyNoise(noise, dt);
                m_x = multiply(m_Phi, m_x);
                m_P = add(multiply(multiply(m_Phi, m_P), transpose(m_Phi)), m_Q, 1.0);
            } else {
                // The filter starts from the measured height and rate. The rate is a difference of
                // two heights, so variances of 0.0004 each with dt 2 give 0.0008 / 4 = 0.0002.
                m_x.at(0, 0) = h;
                m_x.at(1, 0) = rate;
                m_P = matrix(2, 2);
                m_P.at(0, 0) = variance;
                m_P.at(1, 1) = (variance + m_dPrevVariance) / (dt * dt);
            }
            const auto gain = [this, variance]() {
                const double d = variance + m_P.at(0, 0);
                m_K.at(0, 0) = m_P.at(0, 0) / d;
                m_K.at(1, 0) = m_P.at(1, 0) / d;
            };
            gain();
            double predicted = m_x.at(0, 0);
            m_x = add(m_x, scale(m_K, h - predicted), 1.0);
            // Too far from the measured height: the step is undone and repeated with larger noise.
            // The state must be restored before gain() overwrites the K that moved it, and Q can
            // simply be exchanged because P has not had its measurement update yet.
            if (wasOn && std::fabs(m_x.at(0, 0) - h) > s.m_dMaxHeightDev) {
                m_P = add(m_P, m_Q, -1.0);
                m_x = add(m_x, scale(m_K, h - predicted), -1.0);
                applyNoise(mean * s.m_dMaxHeightDevScale, dt);
                m_P = add(m_P, m_Q, 1.0);
                gain();
                predicted = m_x.at(0, 0);
                m_x = add(m_x, scale(m_K, h - predicted), 1.0);
            }
            m_P = multiply(add(m_I, multiply(m_K, m_H), -1.0), m_P);
            m_lFilterOn = 1;
            POS::CAL::PosBlockT block{};
            block.adGeo[0] = record->adLocal[0];
            block.adGeo[1] = record->adLocal[1];
            block.adGeo[2] = m_x.at(0, 0);
            POS::CAL::blockFromGeo(&block);
            record->adLocal[2] = m_x.at(0, 0);
            std::memcpy(record->adXyz, block.adXyz, sizeof record->adXyz);
            // Still too far off, so the next epoch takes the outlier scale instead of the table.
            if (std::fabs(m_x.at(0, 0) - h) > s.m_dMaxHeightDev) {
                m_lOutlier = 1;
            }
        }
    }
    m_dPrevHeight = h;
    m_dPrevVariance = variance;
    if (flags & 2) {
        m_dPrevRate = rate;
    }
    m_dPrevTime = t;
    m_cPrevFlags = flags;
    return result;
}
