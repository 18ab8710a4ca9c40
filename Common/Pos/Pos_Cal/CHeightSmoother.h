#pragma once
// Height smoother of relative phase solutions: a height and height-rate
// Kalman filter whose process noise follows the recent height
// accelerations, averaged over a window and scaled through a table.
#include <cstdint>

struct CompInfoRecT;
struct EngineSettingsT;

// At most 2x2, row-major.
struct SmallMatrixT {
    int32_t lRows;
    int32_t lColumns;
    double ad[4];

    double& at(int r, int c) { return ad[r * lColumns + c]; }
    double at(int r, int c) const { return ad[r * lColumns + c]; }
};

class CHeightSmoother {
public:
    static constexpr int RING = 600;

    CHeightSmoother();

    void reset();
    bool addSample(uint16_t windowSeconds, double value, double time);
    // 1 with the mean, 0 on a gap, 255 without enough data.
    uint8_t average(double* out);
    static double lookup(const EngineSettingsT& settings, double x);
    int run(const EngineSettingsT& settings, CompInfoRecT* record);

private:
    struct SampleT {
        double dValue;
        uint16_t usTick;
    };
    void applyNoise(double noise, double dt);

    uint16_t m_sWindowTicks = 0;
    double m_dTickBase = 0.0;
    SampleT m_ring[RING] = {};
    uint16_t m_sHead = 0, m_sTail = 0, m_sLastCount = 0;
    double m_dPrevHeight = 0.0, m_dPrevVariance = 0.0, m_dPrevRate = 0.0, m_dPrevTime = 0.0;
    uint8_t m_cPrevFlags = 0; // 1 height known, 2 rate known
    int32_t m_lFilterOn = 0;
    int32_t m_lOutlier = 0;
    SmallMatrixT m_P, m_Phi, m_H, m_Q, m_K, m_x, m_I;
};
