/*
 * Keeps the arrays behind the float ambiguity filter and a second set for the integer search.
 * Dimension lends the live filter its pointers and resets it; CopyForSearch then duplicates
 * factor, states, row and time, so that the search can alter its copy without touching the live
 * filter.
 */
#include "Pos/Pos_Cal/CAmbiguityKalman.h"

#include <algorithm>
#include <iterator>
#include <cstring>

using POS::CAL::KalmanFilterT;

void CAmbiguityKalman::ResetStorage()
{
    std::memset(m_adUD, 0, sizeof(m_adUD));
    std::memset(m_adFullCov, 0, sizeof(m_adFullCov));
    std::memset(m_adRow, 0, sizeof(m_adRow));
    std::memset(m_adInitVar, 0, sizeof(m_adInitVar));
    std::memset(m_adProcNoise, 0, sizeof(m_adProcNoise));
    std::memset(static_cast<void*>(m_aStats), 0, sizeof(m_aStats));
    std::memset(m_adSearchUD, 0, sizeof(m_adSearchUD));
    std::memset(m_adSearchRow, 0, sizeof(m_adSearchRow));
}

int16_t CAmbiguityKalman::Dimension(KalmanFilterT* filter, int16_t states)
{
    if (states > AMB_FILTER_MAX_STATES) {
        return AMB_FILTER_TOO_LARGE;
    }
    if (states != filter->sStates) {
        filter->pdUD = m_adUD;
        filter->pdState = m_adUD + states * (states + 1) / 2;
        filter->pdRow = m_adRow;
        filter->pdInitVar = m_adInitVar;
        filter->pdProcNoise = m_adProcNoise;
        filter->pStats = m_aStats;
        filter->sStates = states;
        // Runs only when the state count changes; a repeated call with the same count leaves the
        // initial variances as they are.
        std::fill(std::begin(m_adInitVar), std::end(m_adInitVar), 1e30);
    }
    // Callers ask for at least the clock and position states, which fit here.
    (void)POS::CAL::resetFilter(filter);
    std::memset(static_cast<void*>(m_aStats), 0, sizeof(m_aStats));
    return 0;
}

void CAmbiguityKalman::CopyForSearch(const KalmanFilterT& live, KalmanFilterT* target)
{
    const int n = live.sStates;
    target->sStates = live.sStates;
    target->sActive = live.sActive;
    // The states lie directly behind the packed triangle, so one run takes both and the element
    // after them: 3 states give 5 * 4 / 2 = 10, that is 6 + 3 + 1.
    std::copy(live.pdUD, live.pdUD + (n + 2) * (n + 1) / 2, m_adSearchUD);
    std::copy(live.pdRow, live.pdRow + n + 1, m_adSearchRow);
    target->pdUD = m_adSearchUD;
    target->pdState = m_adSearchUD + n * (n + 1) / 2;
    target->pdRow = m_adSearchRow;
    target->pdProcNoise = nullptr;
    target->dTime = live.dTime;
}
