#pragma once
// Storage of the six baseline filter rows: per row the packed U-D matrix
// with the state vector as its last column, the initial and process
// variances and the design row; plus one covariance work area.
#include "Pos/Pos_Cal/POS_CAL_FactoredFilter.h"

#include <cstdint>

class CCalPosition;

constexpr int POS_FILTER_ROWS = 6;
constexpr int POS_MAX_STATES = 6;
constexpr int16_t POS_TOO_MANY_STATES = 2832;
constexpr int16_t POS_BAD_ROW = 2836;

class CPosKalman {
public:
    virtual ~CPosKalman() = default;
    virtual CCalPosition* GetOwner() { return nullptr; }

    void resetStorage();
    [[nodiscard]] int16_t setupRow(int row, POS::CAL::KalmanFilterT* filter, int16_t states);
    // Clocks (2), positions (3) and, when asked, the troposphere scale state.
    [[nodiscard]] int16_t initRow(int row, POS::CAL::KalmanFilterT* filter, bool tropoState);
    double* covarianceArea() { return m_adCovariance; }

private:
    struct RowStorageT {
        double adUD[28];
        double adInitVar[POS_MAX_STATES];
        double adProcVar[POS_MAX_STATES];
        double adRow[POS_MAX_STATES + 1];
    };
    RowStorageT m_rows[POS_FILTER_ROWS]{};
    double m_adCovariance[28]{};
};
