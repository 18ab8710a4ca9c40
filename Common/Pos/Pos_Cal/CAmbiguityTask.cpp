#include "Pos/Pos_Cal/CAmbiguityTask.h"
#include "Pos/Pos_Cal/CAmbiguityKalman.h"
#include "Pos/Pos_Cal/CAmbiguityLook.h"
#include "Pos/Pos_Cal/CFlags.h"
#include "Pos/Pos_Cal/CIndexArray.h"
#include "Pos/Pos_Cal/CInitStaInfo.h"
#include "Pos/Pos_Cal/CProcControl.h"
#include "Pos/Pos_Cal/CTimeManagement.h"
#include "Pos/Pos_Cal/POS_CAL_AmbiguityPeers.h"

#include <algorithm>
#include <cstring>

using POS::CAL::KalmanFilterT;
using POS::CAL::packedIndex;

namespace {

constexpr int ROVER = 1;
constexpr int FRAME_ECEF = 1;
constexpr int TROPO_SCALE_MODEL = 5;

bool entryUsed(const EngineSettingsT& s, int entry) { return s.m_abUseCode[entry] || s.m_abUsePhase[entry]; }

int unusedEntries(const EngineSettingsT& s, int entries)
{
    int unused = 0;
    for (int f = 0; f < entries; ++f) {
        unused += entryUsed(s, f) ? 0 : 1;
    }
    return unused;
}

bool anyOf(const uint8_t flags[3]) { return flags[0] || flags[1] || flags[2]; }

int phaseFrequencies(const EngineSettingsT& s)
{
    const int l1 = (s.m_abUsePhase[0] || s.m_abUsePhase[2]) ? 1 : 0;
    const int l2 = s.m_abUsePhase[1] && s.m_lSingleAmbMode != 1 ? 1 : 0;
    return l1 + l2;
}

} // namespace

void CAmbiguityTask::BuildFrequencyTable(const EngineSettingsT& s)
{
    const bool l1 = s.m_abUseCode[0] || s.m_abUsePhase[0] || s.m_abUseCode[2] || s.m_abUsePhase[2];
    const bool l2 = s.m_abUseCode[1] || s.m_abUsePhase[1];
    int8_t codes[2] = {0, 0};
    int16_t count = 0;
    if (l1) {
        codes[count++] = 0;
    }
    if (l2) {
        codes[count] = 1;
        // the single-ambiguity filter keeps L1 only
        if (s.m_lSingleAmbMode != 1) {
            ++count;
        }
    }
    m_peers->pIndex->Initialise(count, codes);
}

int16_t CAmbiguityTask::CountClockStates(EngineSettingsT& s)
{
    const int entries = std::clamp<int>(s.m_ucFreqEntries, 1, 3);
    const int unused = unusedEntries(s, entries);
    int16_t clocks = 0;
    switch (s.m_sClockModel) {
    case 0:
    case 4:
        clocks = static_cast<int16_t>(entries - unused);
        break;
    case 1:
        return 1;
    case 2:
        if (!anyOf(s.m_abUseCode)) {
            s.m_sClockModel = 1;
            return 1;
        }
        if (!anyOf(s.m_abUsePhase)) {
            s.m_sClockModel = 1;
            return 1;
        }
        return 2;
    case 3:
        for (int f = 0; f < 3; ++f) {
            clocks = static_cast<int16_t>(clocks + (s.m_abUseCode[f] ? 1 : 0) + (s.m_abUsePhase[f] ? 1 : 0));
        }
        return clocks;
    case 5:
        clocks = static_cast<int16_t>(entries + 1 - unused);
        break;
    default:
        return static_cast<int16_t>(entries);
    }
    if (unused > 0) {
        s.m_sClockModel = 1;
    }
    return clocks;
}

int16_t CAmbiguityTask::SetClockPartials(const EngineSettingsT& s, double* clockRow, int type)
{
    const bool phase = type >= 4;
    const int entry = phase ? type - 4 : type - 1;
    switch (s.m_sClockModel) {
    case 0:
        clockRow[entry] = 1.0;
        break;
    case 1:
        clockRow[0] = 1.0;
        break;
    case 2:
        clockRow[phase ? 1 : 0] = 1.0;
        break;
    case 3: {
        // clocks in the order L1P, L1, L2, first the code then the phase
        // types, counting the used ones only
        static constexpr int order[3] = {2, 0, 1};
        int index = 0;
        if (s.m_lSingleAmbMode == 1) {
            // all code types share the first clock
            if (!phase) {
                clockRow[0] = 1.0;
                break;
            }
            index = anyOf(s.m_abUseCode) ? 1 : 0;
        } else {
            for (int f : order) {
                if (!phase && f == entry) {
                    break;
                }
                index += s.m_abUseCode[f] ? 1 : 0;
            }
        }
        if (phase) {
            for (int f : order) {
                if (f == entry) {
                    break;
                }
                index += s.m_abUsePhase[f] ? 1 : 0;
            }
        }
        clockRow[index] = 1.0;
        break;
    }
    case 4:
    case 5:
        for (int i = 0; i <= entry; ++i) {
            clockRow[i] = 1.0;
        }
        break;
    default:
        break;
    }
    return 0;
}

int16_t CAmbiguityTask::ConstrainClocks(const EngineSettingsT& s, KalmanFilterT* f)
{
    constexpr double variance = 10000.0;
    if (s.m_sClockModel == 4 || s.m_sClockModel == 5) {
        for (int i = 0; i < f->sClocks; ++i) {
            POS::CAL::observeState(f, i, 0.0, variance, 9.0);
        }
        return 0;
    }
    const size_t n = static_cast<size_t>(f->sStates);
    for (int i = 1; i < f->sClocks; ++i) {
        std::memset(f->pdRow, 0, sizeof(double) * (n + 1));
        f->pdRow[0] = 1.0;
        f->pdRow[i] = -1.0;
        double result = 0.0;
        POS::CAL::updateScalar(f, &variance, &result, 9.0);
    }
    std::memset(f->pdRow, 0, sizeof(double) * (n + 1));
    return 0;
}

int16_t CAmbiguityTask::ConstrainKnownPoint(KalmanFilterT* f)
{
    double variances[3] = {0.0, 0.0, 0.0};
    m_peers->pStations->getKnownVariances(ROVER, FRAME_ECEF, variances);
    for (int axis = 0; axis < 3; ++axis) {
        if (POS::CAL::observeState(f, f->sClocks + axis, 0.0, variances[axis], 9.0) < 0.0) {
            return AMB_KNOWN_POINT_REJECTED;
        }
    }
    return 0;
}

int16_t CAmbiguityTask::SetUpFilter(KalmanFilterT* f, EngineSettingsT& s, uint16_t week, double time)
{
    const int16_t clocks = CountClockStates(s);
    const int16_t ambs = static_cast<int16_t>(s.m_sMaxAmbSats * phaseFrequencies(s));
    const int16_t tropos = s.m_meteo.lModel == TROPO_SCALE_MODEL && s.m_lFloatOnly == 1 ? 1 : 0;
    const int16_t ionos = s.m_lIonoStates == 2 ? s.m_sMaxAmbSats : 0;
    const int16_t rc = m_peers->pStorage->Dimension(f, static_cast<int16_t>(clocks + 3 + tropos + ionos + ambs));
    if (rc != 0) {
        return rc;
    }
    const int n = f->sStates;
    std::fill(f->pdProcNoise, f->pdProcNoise + n, 0.0);
    POS::CAL::resetStatistics(&f->pStats[0], f->sStates);
    POS::CAL::resetStatistics(&f->pStats[1], f->sStates);
    f->sClocks = clocks;
    f->sPositions = 3;
    f->sTropos = tropos;
    f->sIonos = ionos;
    f->sAmbs = ambs;
    POS::CAL::setBlockPointers(f);
    f->dTime = -1e10;

    const auto setBlock = [f](int block, int16_t size, double initVar, double noise) {
        if (size > 0) {
            std::fill(f->apdBlockInitVar[block], f->apdBlockInitVar[block] + size, initVar);
            std::fill(f->apdBlockNoise[block], f->apdBlockNoise[block] + size, noise);
        }
    };
    // a clock is estimated anew every epoch
    setBlock(POS::CAL::BLOCK_CLOCK, clocks, 1e30, 1e30);
    setBlock(POS::CAL::BLOCK_POSITION, 3, 1e10, 1e10);
    setBlock(POS::CAL::BLOCK_IONOSPHERE, ionos, s.m_dIonoInitVar, s.m_dIonoEpochVar);
    setBlock(POS::CAL::BLOCK_AMBIGUITY, ambs, 1e30, 0.0);
    if (s.m_sClockModel == 4) {
        f->pdProcNoise[clocks - 1] = s.m_dClockWalkVar;
    }
    for (int i = 0; i < n; ++i) {
        f->pdUD[packedIndex(i, i)] = f->pdInitVar[i];
    }
    if (tropos > 0) {
        const int t = clocks + 3;
        f->pdInitVar[t] = 1e20;
        f->pdProcNoise[t] = 0.0025;
        f->pdUD[packedIndex(t, t)] = 1e20;
        POS::CAL::observeState(f, t, 1.0, 0.001, 9.0);
    }
    f->dTime = time;

    const int32_t mode = m_peers->pStations->getInitMode(ROVER);
    if (mode == 4 || mode == 5) {
        m_peers->pControl->useKnownPointCounts();
        const int16_t known = ConstrainKnownPoint(f);
        if (known != 0) {
            return known;
        }
        if (mode == 5) {
            double cov[6] = {};
            m_peers->pStations->getKnownCovariance(ROVER, FRAME_ECEF, cov);
            double* full = m_peers->pStorage->GetFullCovArea();
            POS::CAL::udToCovariance(f->pdUD, f->sStates, full);
            int k = 0;
            for (int j = 0; j < 3; ++j) {
                for (int i = 0; i <= j; ++i) {
                    full[packedIndex(clocks + i, clocks + j)] = cov[k++];
                }
            }
            POS::CAL::covarianceToUD(full, f->sStates);
            std::copy(full, full + n * (n + 1) / 2, f->pdUD);
        }
    }
    if (s.m_lSingleAmbMode == 1) {
        ConstrainClocks(s, f);
    }
    m_peers->pTime->markRestart(week, time);
    m_peers->pControl->setPhaseOutlierLimit();
    m_peers->pFlags->clearFlag8();
    m_peers->pLook->ClearPending();
    m_peers->pIndex->ClearFixPending();
    return 0;
}
