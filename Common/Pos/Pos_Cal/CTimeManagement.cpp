/*
 * Puts the epoch and restart times back to a start state and records restarts, keeping the first
 * one apart from the latest.
 */
#include "Pos/Pos_Cal/CTimeManagement.h"

void CTimeManagement::resetEpoch()
{
    m_dEpochTime = 0.0;
    m_dEpochWeek = 0.0;
    m_bEpochValid = 0;
    // Zero, not the unset -1: readers tell "reset" from "cleared".
    m_sRestartWeek = 0;
    m_dRestartTime = 0.0;
    m_dLastUpdateTime = 0.0;
    m_sFirstRestartWeek = -1;
    m_dFirstRestartTime = -1.0;
}

void CTimeManagement::markRestart(uint16_t week, double time)
{
    m_sRestartWeek = static_cast<int16_t>(week);
    m_dRestartTime = time;
    m_dLastUpdateTime = time;
    // The -1 marks are what let a first restart in; later calls move only the latest one.
    if (m_sFirstRestartWeek == -1) {
        m_sFirstRestartWeek = static_cast<int16_t>(week);
    }
    if (m_dFirstRestartTime == -1.0) {
        m_dFirstRestartTime = time;
    }
}
