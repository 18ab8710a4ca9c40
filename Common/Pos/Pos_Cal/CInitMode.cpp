/*
 * Switches a station between kinematic, static and known-point initialisation by writing to its
 * peers: the mode goes to the station information, the known-point state to the ambiguity task,
 * and the restart request to the flags. Kinematic, static and fresh known-point starts ask for an
 * ambiguity and position reset, while stopping falls back to kinematic and sets flag 3. The mode
 * calls use m_peers directly, so attach must come before them.
 */
#include "Pos/Pos_Cal/CInitMode.h"
#include "Pos/Pos_Cal/CAmbiguityTask.h"
#include "Pos/Pos_Cal/CFlags.h"
#include "Pos/Pos_Cal/CIOAmbs.h"
#include "Pos/Pos_Cal/CInitStaInfo.h"
#include "Pos/Pos_Cal/CPosition.h"
#include "Pos/Pos_Cal/POS_CAL_AmbiguityPeers.h"

#include <algorithm>
#include <cstring>

namespace {

enum : int32_t { MODE_KINEMATIC = 2, MODE_STATIC = 3, MODE_KNOWN_POINT = 4, MODE_TAKEN_OVER = 5 };
enum : int32_t { KNOWN_NONE = 0, KNOWN_RUNNING = 2 };

} // namespace

void CInitMode::Reset()
{
    std::memset(m_adCheckVector, 0, sizeof m_adCheckVector);
    m_dKnownPointTimeLimit = DEFAULT_TIME_LIMIT;
    m_dKnownPointCheckLimit = DEFAULT_CHECK_LIMIT;
}

void CInitMode::StartKinematic(uint8_t station) { startWithoutKnownPoint(station, MODE_KINEMATIC); }

void CInitMode::StartStatic(uint8_t station) { startWithoutKnownPoint(station, MODE_STATIC); }

// A known point that was running, or had ended, is no longer the rover's:
// its state goes with it, so that the next check solution is taken over
// and no earlier result is reported for the new initialisation.
void CInitMode::startWithoutKnownPoint(uint8_t station, int32_t mode)
{
    m_peers->pStations->setStationMode(station, mode, m_peers->pControl);
    m_peers->pTask->SetKnownPointState(KNOWN_NONE);
    m_peers->pFlags->setAmbResetAndPosReset();
}

// The known-point state of the task stays as it is here, unlike in leaveKnownPoint.
void CInitMode::StopStatic(uint8_t station)
{
    m_peers->pFlags->setFlag3();
    m_peers->pStations->setStationMode(station, MODE_KINEMATIC, m_peers->pControl);
}

// Clearing the known flag stops copyStations from placing the station on the known point.
// CancelKnownPoint leaves the flag set, so that position stays in use.
void CInitMode::StopKnownPoint(uint8_t station)
{
    m_peers->pStations->setKnownFlag(station, 0);
    leaveKnownPoint(station);
}

void CInitMode::CancelKnownPoint(uint8_t station) { leaveKnownPoint(station); }

void CInitMode::leaveKnownPoint(uint8_t station)
{
    m_peers->pStations->setStationMode(station, MODE_KINEMATIC, m_peers->pControl);
    m_peers->pTask->SetKnownPointState(KNOWN_NONE);
    m_peers->pFlags->setFlag3();
}

void CInitMode::StartKnownPoint(uint8_t station, const double position[3], const double covariance[6], int32_t kind)
{
    enterKnownPoint(station, position, covariance, kind, MODE_KNOWN_POINT);
    m_peers->pFlags->setAmbResetAndPosReset();
}

// Differs from StartKnownPoint in the mode it sets and in requesting no reset, so ambiguities and
// position carry on.
void CInitMode::RestartKnownPoint(uint8_t station, const double position[3], const double covariance[6],
                                  int32_t kind)
{
    enterKnownPoint(station, position, covariance, kind, MODE_TAKEN_OVER);
}

void CInitMode::enterKnownPoint(uint8_t station, const double position[3], const double covariance[6], int32_t kind,
                                int32_t mode)
{
    // Overwrites all nine components, so that no vector of an earlier known point survives into
    // this run.
    std::fill(&m_adCheckVector[0][0], &m_adCheckVector[0][0] + 9, -9999.0);
    m_peers->pStations->setKnownPoint(station, position, covariance, kind);
    m_peers->pStations->setStationMode(station, mode, m_peers->pControl);
    m_peers->pTask->SetKnownPointState(KNOWN_RUNNING);
}

// The index must be 0 to 2; it is not checked.
void CInitMode::SetCheckVector(int index, const double vector[3])
{
    std::memcpy(m_adCheckVector[index], vector, sizeof m_adCheckVector[index]);
}

// For example 1500 gives 1.5 s, 0 gives 1e100 s and -1 gives 30.5 s.
double CInitMode::TimeLimitFromMilliseconds(int32_t milliseconds)
{
    if (milliseconds > 0) {
        return milliseconds * 0.001;
    }
    return milliseconds == 0 ? NO_TIME_LIMIT : DEFAULT_TIME_LIMIT;
}
