/*
 * Binds a filter to one of the fixed storage rows and gives it start values. initRow lays out the
 * state blocks, setupRow points the filter into the row's storage, and the start variances then go
 * onto the U-D diagonal, so the pointers must be set before a variance is written. Filters keep
 * pointing into this object, which has to outlive them.
 */
#include "Pos/Pos_Cal/CPosKalman.h"

#include <cstring>

using POS::CAL::KalmanFilterT;

void CPosKalman::resetStorage()
{
    std::memset(m_rows, 0, sizeof m_rows);
    std::memset(m_adCovariance, 0, sizeof m_adCovariance);
}

int16_t CPosKalman::setupRow(int row, KalmanFilterT* filter, int16_t states)
{
    if (states > POS_MAX_STATES) {
        return POS_TOO_MANY_STATES;
    }
    RowStorageT& storage = m_rows[row];
    filter->pdUD = storage.adUD;
    filter->pdRow = storage.adRow;
    filter->pdInitVar = storage.adInitVar;
    filter->pdProcNoise = storage.adProcVar;
    // The states sit right behind the packed triangle, at offset 15 for five states and 21 for
    // six, so the pointer moves only when the count changes.
    if (filter->sStates != states) {
        filter->pdState = storage.adUD + states * (states + 1) / 2;
        for (double& v : storage.adInitVar) {
            v = 1e30;
        }
        filter->sStates = states;
    }
    // Five or six states (initRow), which fit the row's storage.
    (void)POS::CAL::resetFilter(filter);
    return 0;
}

int16_t CPosKalman::initRow(int row, KalmanFilterT* filter, bool tropoState)
{
    if (row < 0 || row >= POS_FILTER_ROWS) {
        return POS_BAD_ROW;
    }
    filter->sClocks = 2;
    filter->sPositions = 3;
    filter->sTropos = tropoState ? 1 : 0;
    filter->sIonos = 0;
    filter->sAmbs = 0;
    const int16_t n = static_cast<int16_t>(5 + filter->sTropos);
    const int16_t rc = setupRow(row, filter, n);
    if (rc != 0) {
        return rc;
    }
    POS::CAL::setBlockPointers(filter);
    filter->dTime = 1.0;
    for (int i = 0; i < 5; ++i) {
        filter->pdInitVar[i] = 1e20;
        filter->pdProcNoise[i] = 1e20;
    }
    if (tropoState) {
        filter->pdInitVar[5] = 1e20;
        filter->pdProcNoise[5] = 0.0025;
    }
    for (int i = 0; i < n; ++i) {
        if (filter->pdInitVar[i] > 1e-10) {
            filter->pdUD[POS::CAL::packedIndex(i, i)] = filter->pdInitVar[i];
        }
    }
    if (tropoState) {
        POS::CAL::observeState(filter, 5, 1.0, 0.001, 9.0);
    }
    return 0;
}
