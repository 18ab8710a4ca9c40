/*
 * Runs one epoch of a two-station float filter with phase ambiguities, and decides when an integer
 * search is tried and its result passed on. ProcessEpoch drives the rest: it restarts the filter
 * through SetUpFloat or updates it in time, settles the approximate rover position with CodeCheck,
 * has the observations applied, fixes a datum per frequency, searches and publishes. The filter's
 * position states are offsets from the approximate rover position in m_Sol. Flags in
 * m_peers->pFlags carry restart requests from one epoch to the next, so an early return often
 * leaves work for the following call.
 */
#include "Pos/Pos_Cal/CAmbiguityTask.h"
#include "Pos/Pos_Cal/CAmbFix.h"
#include "Pos/Pos_Cal/CAmbiguityCheckReset.h"
#include "Pos/Pos_Cal/CAmbiguityKalman.h"
#include "Pos/Pos_Cal/CAmbiguityLook.h"
#include "Pos/Pos_Cal/CCompInfo.h"
#include "Pos/Pos_Cal/CCycleSlip.h"
#include "Pos/Pos_Cal/CFlags.h"
#include "Pos/Pos_Cal/CIOAmbs.h"
#include "Pos/Pos_Cal/CIndexArray.h"
#include "Pos/Pos_Cal/CInitMode.h"
#include "Pos/Pos_Cal/CInitStaInfo.h"
#include "Pos/Pos_Cal/CPosUpdate.h"
#include "Pos/Pos_Cal/CPosition.h"
#include "Pos/Pos_Cal/CProcControl.h"
#include "Pos/Pos_Cal/CTimeManagement.h"
#include "Pos/Pos_Cal/POS_CAL_AmbiguityPeers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using POS::CAL::KalmanFilterT;
using POS::CAL::packedIndex;

namespace {

constexpr int ROVER = 1;
constexpr int FRAME_ECEF = 1;
constexpr int AMBIGUITY_TASK_TROPO_SCALE_MODEL = 5;

// Code or phase alone is enough, since a clock may be needed for either.
bool entryUsed(const EngineSettingsT& s, int entry) { return s.m_abUseCode[entry] || s.m_abUsePhase[entry]; }

// Looks at the first entries only; a gap beyond that number is not counted.
int unusedEntries(const EngineSettingsT& s, int entries)
{
    int unused = 0;
    for (int f = 0; f < entries; ++f) {
        unused += entryUsed(s, f) ? 0 : 1;
    }
    return unused;
}

bool anyOf(const uint8_t flags[3]) { return flags[0] || flags[1] || flags[2]; }

// Entries 0 and 2 share one ambiguity per satellite, so using both still gives 1. The result is 0
// to 2 and multiplies the satellite number in SetUpFilter.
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
        // Written but not yet counted: with both frequencies in use, single-ambiguity mode passes
        // codes {0, 1} with a count of 1, so only the first is taken.
        codes[count] = 1;
        // the single-ambiguity filter keeps L1 only
        if (s.m_lSingleAmbMode != 1) {
            ++count;
        }
    }
    m_peers->pIndex->Initialise(count, codes);
}

// May replace the clock model in the caller's settings, so it has to run before anything that
// sizes or fills clock states by model.
int16_t CAmbiguityTask::CountClockStates(EngineSettingsT& s)
{
    // Keeps the loops over entries inside the three-element flag arrays.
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
        // Model 2 has one clock for code and one for phase. With only one kind in use the second
        // clock would never be observed, so the model falls back to a single common clock.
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

// Types 1 to 3 are code and 4 to 6 are phase, so type 5 is phase entry 1. Only ones are written;
// the caller must pass a row whose clock part is already zero.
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
    // Example: code and phase used on entries 0 and 1. Phase type 5 first counts both code clocks,
    // then the phase clock of entry 0, and lands on index 3; code type 1 lands on index 0.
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
            // Phase clocks follow the shared code clock, or start at 0 when no code is used.
            index = anyOf(s.m_abUseCode) ? 1 : 0;
        } else {
            for (int f : order) {
                // A code type stops at its own entry; a phase type runs through the whole list, so
                // that it starts behind all code clocks.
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
        // The clocks are cumulative: the first is common to all entries and each later one is the
        // step to the next entry. Entry 2 therefore gets the row 1, 1, 1.
        for (int i = 0; i <= entry; ++i) {
            clockRow[i] = 1.0;
        }
        break;
    default:
        break;
    }
    return 0;
}

// Adds weak pseudo-observations so that clocks which start with a variance of 1e30 cannot drift
// apart without limit. Models 4 and 5 tie each clock to zero; the others tie each later clock to
// the first, which itself stays free.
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
        // One element more than the states is cleared because the last one holds the observed
        // value, here a clock difference of zero.
        std::memset(f->pdRow, 0, sizeof(double) * (n + 1));
        f->pdRow[0] = 1.0;
        f->pdRow[i] = -1.0;
        double result = 0.0;
        POS::CAL::updateScalar(f, &variance, &result, 9.0);
    }
    // The row belongs to the filter, so the last pair of 1 and -1 must not stay behind for the
    // next observation.
    std::memset(f->pdRow, 0, sizeof(double) * (n + 1));
    return 0;
}

// Holds each position offset at zero with the variance known for that axis. A negative result from
// observeState counts as a rejection; axes handled before it stay applied.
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

// Sizes and fills the filter: clocks first, then three positions, then the optional troposphere
// state. Ambiguities get room for the maximum number of satellites, so later satellites need no
// new dimensioning. With 2 clocks, 12 satellites on two frequencies and no other states this gives
// 2 + 3 + 24 = 29 states.
int16_t CAmbiguityTask::SetUpFilter(KalmanFilterT* f, EngineSettingsT& s, uint16_t week, double time)
{
    // Has to come first, because it can change m_sClockModel, which is read again below.
    const int16_t clocks = CountClockStates(s);
    const int16_t ambs = static_cast<int16_t>(s.m_sMaxAmbSats * phaseFrequencies(s));
    const int16_t tropos = s.m_meteo.lModel == AMBIGUITY_TASK_TROPO_SCALE_MODEL && s.m_lFloatOnly == 1 ? 1 : 0;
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
    // Stays far in the past while the states are being filled; the real time is stored once they
    // are complete.
    f->dTime = -1e10;

    const auto setBlock = [f](int block, int16_t size, double initVar, double noise) {
        // The pointer of an empty block is not touched.
        if (size > 0) {
            std::fill(f->apdBlockInitVar[block], f->apdBlockInitVar[block] + size, initVar);
            std::fill(f->apdBlockNoise[block], f->apdBlockNoise[block] + size, noise);
        }
    };
    // a clock is estimated anew every epoch
    setBlock(POS::CAL::BLOCK_CLOCK, clocks, 1e30, 1e30);
    setBlock(POS::CAL::BLOCK_POSITION, 3, 1e10, 1e10);
    setBlock(POS::CAL::BLOCK_IONOSPHERE, ionos, s.m_dIonoInitVar, s.m_dIonoEpochVar);
    // Practically unknown at the start but without process noise: an ambiguity is a constant as
    // long as the lock holds, and its variance may only shrink through observations.
    setBlock(POS::CAL::BLOCK_AMBIGUITY, ambs, 1e30, 0.0);
    if (s.m_sClockModel == 4) {
        // Overrides the block value for the last clock, which in this model walks slowly instead
        // of being estimated anew.
        f->pdProcNoise[clocks - 1] = s.m_dClockWalkVar;
    }
    for (int i = 0; i < n; ++i) {
        f->pdUD[packedIndex(i, i)] = f->pdInitVar[i];
    }
    if (tropos > 0) {
        const int t = clocks + 3;
        // The prior is so loose that the single observation of 1.0 decides the state: it ends at
        // practically 1.0 with a variance of about 0.001.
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
        // Mode 5 also brings correlations between the axes, which three scalar observations cannot
        // express, so the position block is replaced as a whole.
        if (mode == 5) {
            double cov[6] = {};
            m_peers->pStations->getKnownCovariance(ROVER, FRAME_ECEF, cov);
            double* full = m_peers->pStorage->GetFullCovArea();
            // Single covariance elements cannot be overwritten in factored form. The matrix is
            // expanded into the shared scratch area, changed there, factored again and copied
            // back.
            POS::CAL::udToCovariance(f->pdUD, f->sStates, full);
            // The six values are read column by column of the upper triangle: 00, 01, 11, 02, 12,
            // 22.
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
    // Reached only by a completed set-up. After a failed dimensioning or a rejected known point,
    // flag 8, the pending search and the pending fixes stay as they were.
    m_peers->pTime->markRestart(week, time);
    m_peers->pControl->setPhaseOutlierLimit();
    m_peers->pFlags->clearFlag8();
    m_peers->pLook->ClearPending();
    m_peers->pIndex->ClearFixPending();
    return 0;
}

// Brings the task and its peers to the state before the first epoch. The emptied filter has zero
// states, which ProcessEpoch takes as the request for a full restart.
void CAmbiguityTask::Init()
{
    m_Filter = KalmanFilterT{};
    std::memset(static_cast<void*>(&m_Sol), 0, sizeof m_Sol);
    POS::CAL::resetAmbTable(&m_Out, false);
    m_ulStatus = 2;
    m_sFloatRestarts = 0;
    POS::CAL::initSlipRec(&m_aSlipRec[0]);
    POS::CAL::initSlipRec(&m_aSlipRec[1]);
    m_geometryFree.reset();
    m_peers->pIndex->Clear();
    m_peers->pTime->clearTaskTime();
    m_peers->pTime->resetEpoch();
    m_peers->pStorage->ResetStorage();
    m_peers->pFlags->clearAll();
    m_peers->pInitMode->Reset();
    m_peers->pTime->clearRestart();
    m_dBaseline = 0.0;
    m_bPrevNoPhase = 0;
    // Zero is a valid time of week, so the cleared structure needs a time that no epoch can match.
    m_Sol.stations.aStation[0].dEpochTime = -1e10;
    m_Sol.stations.aStation[1].dEpochTime = -1e10;
}

// Keeps the own table, the position component and the ambiguity store in step. CodeCheck passes 3
// when the known point disagrees with the code solution, ShouldSearch passes 5 when the time
// allowed on the point has run out.
void CAmbiguityTask::SetKnownPointState(int32_t value)
{
    m_Out.lKnownPointState = value;
    // Posted before it is stored: the position component, which stores its
    // current table while holding its posts, cannot store an older state
    // after this one.
    m_peers->pPosition->postMode(value);
    m_peers->pAmbStore->putKnownPointState(value);
}

void CAmbiguityTask::Cleanup()
{
    m_peers->pStations->releaseStations();
    m_peers->pStore->cleanup();
}

// True when a frequency with phase in use has no fixed ambiguity. DefineDatum normally supplies
// one at the end of a good epoch, so a gap found at the start of the next epoch leads to a
// restart.
bool CAmbiguityTask::IsDatumMissing(const EngineSettingsT& s) const
{
    if (s.m_lSingleAmbMode == 1) {
        return false;
    }
    const CIndexArray& index = *m_peers->pIndex;
    return ((s.m_abUsePhase[0] || s.m_abUsePhase[2]) && index.CountFixed(0) == 0) ||
           (s.m_abUsePhase[1] && index.CountFixed(1) == 0);
}

// Clears the output only; filter and slip records stay. The status is overwritten, not masked, so
// a bit 4 set before is lost unless it has been posted already.
void CAmbiguityTask::partialReset()
{
    POS::CAL::resetAmbTable(&m_Out, true);
    m_ulStatus = 2;
}

// Without rebuildTable the satellites keep their slots and only lose their fixed state. The flags
// are cleared even when the set-up fails, so the caller has to raise its request again on a
// non-zero result.
int16_t CAmbiguityTask::SetUpFloat(EngineSettingsT& s, bool rebuildTable, uint16_t week, double time)
{
    if (rebuildTable) {
        BuildFrequencyTable(s);
    } else {
        m_peers->pIndex->ClearFixed();
    }
    const int16_t rc = SetUpFilter(&m_Filter, s, week, time);
    m_peers->pFlags->clearFlag1();
    m_peers->pFlags->clearFlag3();
    m_peers->pFlags->clearFlag6();
    return rc;
}

// Elevations are skipped while the rover position may still be corrected and are computed in a
// last pass once it has settled.
int16_t CAmbiguityTask::geometry(POS::CTL::StationObsT* obs, const EngineSettingsT& s, bool skipElevation)
{
    return POS::CAL::updateGeometry(m_satellites, s, &m_Sol.stations, obs, 2, 0, true, skipElevation, 2,
                                    m_peers->pElevations);
}

// Solves for a position offset from code differences alone, in a small filter of its own, so the
// main filter is not disturbed. After AMB_POSITION_CORRECTED the geometry is out of date; it has
// to be recomputed and the check repeated.
int16_t CAmbiguityTask::CodeCheck(POS::CTL::StationObsT* obs, const EngineSettingsT& s, int32_t mode)
{
    if (m_peers->pFlags->isFlag7()) {
        return 0;
    }
    // one clock per used code entry, then the position
    int clockOf[3] = {-1, -1, -1};
    int16_t clocks = 0;
    for (int e = 0; e < 3; ++e) {
        if (s.m_abUseCode[e]) {
            clockOf[e] = clocks++;
        }
    }
    const int16_t n = static_cast<int16_t>(clocks + 3);
    // Room for at most three clocks and three positions: 21 elements of the packed triangle with
    // the state vector directly behind it, and a row of six coefficients plus the observed value.
    double ud[(6 + 2) * (6 + 1) / 2] = {}, row[7] = {}, initVar[6], noise[6] = {};
    // Such a variance carries no prior knowledge, so the result is in effect a least squares
    // solution.
    std::fill(initVar, initVar + 6, 1e30);
    KalmanFilterT f{};
    f.sStates = n;
    f.pdUD = ud;
    f.pdState = ud + n * (n + 1) / 2;
    f.pdRow = row;
    f.pdInitVar = initVar;
    f.pdProcNoise = noise;
    (void)POS::CAL::resetFilter(&f); // at least three states, on the storage above

    int8_t refList[12], rovList[12];
    int accepted[3] = {0, 0, 0};
    // If no pairs can be formed the counters stay zero and the check ends with AMB_FEW_CODE.
    if (m_peers->pPosUpdate->pairSatellites(m_Sol.stations, nullptr, obs, s, OBS_CODE_DIFF, 1, false, 0, 1, refList,
                                            rovList) == 0) {
        for (int k = 0; k < 12; ++k) {
            if (rovList[k] < 0) {
                continue;
            }
            const POS::CTL::StationObsSatT& ref = obs[0].sat[refList[k]];
            const POS::CTL::StationObsSatT& rov = obs[1].sat[rovList[k]];
            const POS::CAL::ChannelGeoT& gR = m_Sol.stations.aGeo[1][rovList[k]];
            const POS::CAL::ChannelGeoT& gS = m_Sol.stations.aGeo[0][refList[k]];
            for (int e = 0; e < 3; ++e) {
                if (clockOf[e] < 0 || !(ref.flags[e] & 0x8000) || !(rov.flags[e] & 0x8000)) {
                    continue;
                }
                std::memset(row, 0, sizeof row);
                row[clockOf[e]] = 1.0;
                std::copy(gR.adLos, gR.adLos + 3, row + clocks);
                // Each range is reduced by its computed distance before the difference is taken:
                // with 7 left at the rover and 2 at the reference the observation is 5. The
                // satellite clock cancels; the receiver clock difference goes into the clock state
                // of the entry.
                row[n] = (rov.range[e] - gR.dRange) - (ref.range[e] - gS.dRange);
                // A floor for the variance, so 0.25 from the settings is used as 4.0 and a single
                // code cannot dominate the check.
                const double variance = std::max(s.m_adCodeVar[e], 4.0);
                double result = 0.0;
                POS::CAL::updateScalar(&f, &variance, &result, 9.0);
                accepted[e] += result > 0.0 ? 1 : 0;
            }
        }
    }
    // One entry alone needs four accepted differences, for three coordinates and its clock. Three
    // on each of three entries are not enough.
    if (std::max({accepted[0], accepted[1], accepted[2]}) < 4) {
        return AMB_FEW_CODE;
    }
    const double* dx = f.pdState + clocks;
    POS::CAL::PosBlockT& rover = m_Sol.stations.aStation[1].pos;
    if (mode != 4 && mode != 5) {
        // Compared as squares: an offset of (3, 4, 0) gives 25, to be held against the squared
        // limit.
        if (dx[0] * dx[0] + dx[1] * dx[1] + dx[2] * dx[2] > s.m_dStaticLimitSq) {
            for (int i = 0; i < 3; ++i) {
                rover.adXyz[i] += dx[i];
            }
            POS::CAL::blockFromXyz(&rover);
            m_Sol.stations.aStation[1].lMode = 4;
            return AMB_POSITION_CORRECTED;
        }
        return 0;
    }
    // On a known point the rover is not moved. The code solution is compared with the known
    // coordinates and the difference is stored in modes 4 and 5, but only mode 4 reports it when
    // it exceeds the limit.
    const double* known = m_peers->pStations->getKnownEcef(1);
    double check[3];
    for (int i = 0; i < 3; ++i) {
        check[i] = known[i] - (rover.adXyz[i] + dx[i]);
    }
    m_peers->pInitMode->SetCheckVector(0, check);
    if (check[0] * check[0] + check[1] * check[1] + check[2] * check[2] >
            m_peers->pInitMode->GetKnownPointCheckLimit() &&
        mode == 4) {
        SetKnownPointState(3);
    }
    return 0;
}

// Not a pure query: it can report a known-point timeout, request a float restart and count it.
// ProcessEpoch therefore calls it once per epoch, ahead of the other search conditions.
bool CAmbiguityTask::ShouldSearch(const EngineSettingsT& s, bool published)
{
    CFlags& flags = *m_peers->pFlags;
    const CIndexArray& index = *m_peers->pIndex;
    if (s.m_lFloatOnly == 1 || s.m_lSingleAmbMode == 1 || s.m_lAfterFixMode == 2 || flags.isFlag6()) {
        return false;
    }
    const double now = m_peers->pTime->m_dTaskTime;
    // Wrapping keeps the elapsed time right over the end of the week: from 604795 to 10 it is 15
    // seconds.
    const double sinceRestart = POS::CAL::wrapWeek(now - m_peers->pTime->m_dRestartTime);
    const int32_t mode = m_Sol.stations.aStation[1].lType;
    // Known-point initialisation has its own time limit and needs no repeat interval or datum
    // check.
    if (mode == 4 || mode == 5) {
        if (sinceRestart > m_peers->pInitMode->GetKnownPointTimeLimit()) {
            SetKnownPointState(5);
            return false;
        }
        return index.AverageEpochs() > 2;
    }
    // The float solution has had its time without success. Flag 3 requests a float restart;
    // testing it first keeps one request from being counted twice while it waits.
    if (sinceRestart + 0.005 >= s.m_sFloatTimeLimit && index.AverageFloatEpochs() >= 10) {
        if (s.m_lAfterFixMode != 2 && !flags.isFlag3()) {
            flags.setFlag3();
            ++m_sFloatRestarts;
        }
        return false;
    }
    const double copyTime = m_peers->pLook->GetCopyTime();
    // A copy time of -1 means that no search copy exists yet, so the first search is due at once.
    // Afterwards the interval depends on whether a fix is already out.
    const bool repeatDue =
        copyTime == -1.0 ||
        POS::CAL::wrapWeek(now - copyTime) + 0.005 > (published ? s.m_sSearchRepeatFix : s.m_sSearchRepeat);
    bool datum = (s.m_abUsePhase[0] || s.m_abUsePhase[1] || s.m_abUsePhase[2]);
    if ((s.m_abUsePhase[0] || s.m_abUsePhase[2]) && index.CountFixed(0) == 0) {
        datum = false;
    }
    if (s.m_abUsePhase[1] && index.CountFixed(1) == 0) {
        datum = false;
    }
    // The waiting time after a restart is dropped while a fix is still valid.
    return (sinceRestart + 0.005 >= s.m_sSearchCount || m_peers->pFix->IsFixValid()) && repeatDue &&
           index.AverageFloatEpochs() >= 1 && datum;
}

// A common shift of all ambiguities of one frequency can be absorbed by the clock, so one of them
// has to be held at an integer before the others can be searched.
void CAmbiguityTask::DefineDatum(double time)
{
    CIndexArray& index = *m_peers->pIndex;
    const EngineSettingsT& s = m_settings;
    const int first = CAmbiguityKalman::FirstAmbState(m_Filter);
    // The second frequency goes first. Its committed reference can then be found when the first
    // one looks for a slot of the same satellite.
    for (int8_t freq : {int8_t(1), int8_t(0)}) {
        const bool used = freq == 1 ? s.m_abUsePhase[1] != 0 : (s.m_abUsePhase[0] || s.m_abUsePhase[2]);
        if (!used || m_peers->pFlags->isFlag5() || index.CountFixed(freq) != 0) {
            continue;
        }
        const int8_t other = freq == 1 ? 0 : 1;
        int16_t slot = -1;
        const int16_t reference = index.FindFixedReference(other, 0);
        if (reference >= 0) {
            slot = index.FindSlot(index.GetSat(reference), freq, 0);
        }
        if (slot < 0) {
            slot = index.FindLowestMinZenith(freq, 0);
        }
        // A slot without epochs has no float value worth rounding; the frequency stays without a
        // datum for now.
        if (slot < 0 || slot >= AMB_SLOTS || index.GetEpochs(slot) <= 0) {
            continue;
        }
        // Rounds half away from zero: 2.6 becomes 3 and -2.6 becomes -3.
        double value = std::trunc(m_Filter.pdState[first + slot] + (m_Filter.pdState[first + slot] < 0 ? -0.5 : 0.5));
        const AmbFixRecordT* current = m_peers->pFix->GetCurrentFix();
        // Integers of an existing fix go before the rounded float value, so the new datum agrees
        // with them. The chosen satellite is looked up first; failing that, a fixed satellite with
        // observed epochs in the filter becomes the reference instead.
        if (current->dSignificance > 0.0) {
            bool found = false;
            for (int j = 0; j < AMB_FIX_MAX && !found; ++j) {
                if (current->acSat[j] == static_cast<uint8_t>(index.GetSat(slot)) && current->acFreq[j] == freq) {
                    value = current->adValue[j];
                    found = true;
                }
            }
            for (int j = 0; j < AMB_FIX_MAX && !found; ++j) {
                const int16_t candidate = current->acSat[j] >= 1 && current->acFreq[j] == freq
                                              ? index.FindSlot(static_cast<int8_t>(current->acSat[j]), freq, 0)
                                              : int16_t(-1);
                if (candidate >= 0 && index.GetEpochs(candidate) > 0) {
                    value = current->adValue[j];
                    slot = candidate;
                    found = true;
                }
            }
        }
        // The order matters: the reference is recorded as a new fix, applied to the filter and
        // then committed to the index, where CountFixed sees it.
        m_peers->pLook->FixReference(time, slot, value, m_Filter);
        m_peers->pFix->ApplyFix(&m_Filter, time);
        index.CommitFixes();
        // A datum is no search result. Left standing, the mark would make ProcessEpoch publish it
        // as a new fix.
        if (m_peers->pFix->HasNewFix()) {
            m_peers->pFix->ClearNewFix();
        }
    }
}

// Brings the output table in line with the satellites in the index and the values of the current
// fix. A satellite keeps its output slot until the final compaction.
void CAmbiguityTask::TakeOverFix()
{
    const CIndexArray& index = *m_peers->pIndex;
    const AmbFixRecordT* current = m_peers->pFix->GetCurrentFix();
    bool touched[POS::CAL::AMB_SLOTS] = {};
    for (int16_t k = 0; k < AMB_SLOTS; ++k) {
        const int8_t sat = index.GetSat(k);
        const int8_t kind = index.GetFreq(k);
        // The output table has two rows of 32 satellites, so empty or foreign slots must not reach
        // the lookup.
        if (sat < 1 || sat > 32 || kind < 0 || kind > 1) {
            continue;
        }
        // A reference, so giving out a new slot below also enters it in the table.
        int8_t& out = m_Out.acSlot[kind][sat - 1];
        if (out < 0) {
            if (m_Out.sCount >= POS::CAL::AMB_SLOTS) {
                continue;
            }
            out = static_cast<int8_t>(m_Out.sCount++);
        }
        touched[out] = true;
        // the value of an earlier fix is not carried into this one
        m_Out.aulFlags[out] = POS::CAL::AMB_IN_USE;
        m_Out.adValue[out] = 0.0;
        for (int j = 0; j < AMB_FIX_MAX; ++j) {
            if (current->acSat[j] == static_cast<uint8_t>(sat) && current->acFreq[j] == static_cast<uint8_t>(kind) &&
                !current->asHeld[j]) {
                m_Out.aulFlags[out] |= POS::CAL::AMB_VALUE;
                m_Out.adValue[out] = current->adValue[j];
                break;
            }
        }
    }
    // untouched output slots go; the later ones move down
    int8_t renumber[POS::CAL::AMB_SLOTS];
    int16_t kept = 0;
    for (int o = 0; o < m_Out.sCount; ++o) {
        // With three slots of which the second is untouched, the new numbers are 0, none, 1 and
        // two are kept. Moving in place works because kept never runs ahead of o.
        renumber[o] = touched[o] ? static_cast<int8_t>(kept) : POS::CAL::AMB_NO_SLOT;
        if (touched[o]) {
            m_Out.aulFlags[kept] = m_Out.aulFlags[o];
            m_Out.adValue[kept] = m_Out.adValue[o];
            ++kept;
        }
    }
    for (int o = kept; o < POS::CAL::AMB_SLOTS; ++o) {
        m_Out.aulFlags[o] = 0;
        m_Out.adValue[o] = 0.0;
    }
    for (auto& kindRow : m_Out.acSlot) {
        for (int8_t& out : kindRow) {
            // Old numbers are checked against the old count, so sCount may change only after this
            // loop.
            out = out >= 0 && out < m_Out.sCount ? renumber[out] : POS::CAL::AMB_NO_SLOT;
        }
    }
    m_Out.sCount = kept;
    m_Out.bUsable = current->bUsable;
    m_Out.sConfirmations = current->sConfirmations;
    m_Out.dFixTime[0] = m_Out.dFixTime[1] = current->dEpochTime;
    m_Out.cQuality = CAmbiguityTest::QualityOfSignificance(current->dSignificance);
    // ProcessEpoch passes this flag to ShouldSearch as published, which then uses the repeat
    // interval for an existing fix.
    m_peers->pFlags->setFlag8();
}

// Turns the filter state into a position record. In mode 2 the offsets move into the approximate
// position and are zeroed, so it follows the rover; otherwise they stay in the filter and only a
// local copy is shifted.
void CAmbiguityTask::PublishSolution(const EngineSettingsT& s, int32_t mode)
{
    KalmanFilterT& f = m_Filter;
    POS::CAL::PosBlockT& approx = m_Sol.stations.aStation[1].pos;
    double* dx = f.pdState + f.sClocks;
    POS::CAL::PosBlockT position = approx;
    if (mode == 2) {
        for (int i = 0; i < 3; ++i) {
            approx.adXyz[i] += dx[i];
            dx[i] = 0.0;
        }
        POS::CAL::blockFromXyz(&approx);
        position = approx;
    } else {
        for (int i = 0; i < 3; ++i) {
            position.adXyz[i] += dx[i];
        }
        POS::CAL::blockFromXyz(&position);
    }
    // 4 stands for a solution without phase, 5 for float and 6 for fixed ambiguities.
    const int32_t kind = m_peers->pFlags->isFlag5() ? 4 : (m_peers->pFix->IsFixValid() ? 6 : 5);
    CompInfoRecT rec;
    initCompInfoRec(&rec);
    CPosRes::computeQuality(f, f.pStats[0], kind, m_peers->pStorage->GetFullCovArea(), &rec.dSigma0, &rec.dScale,
                            rec.adCov);
    std::copy(position.adXyz, position.adXyz + 3, rec.adXyz);
    std::copy(position.adGeo, position.adGeo + 3, rec.adLocal);
    std::copy(position.adRotNorth, position.adRotNorth + 3, rec.adRotNorth);
    std::copy(position.adRotEast, position.adRotEast + 2, rec.adRotEast);
    std::copy(position.adRotUp, position.adRotUp + 3, rec.adRotUp);
    // The record takes two clocks at most, whatever the clock model.
    for (int i = 0; i < std::min<int>(f.sClocks, 2); ++i) {
        rec.adClock[i] = f.pdState[i];
    }
    rec.lQuality = kind;
    rec.lCombination = s.m_lSingleAmbMode == 1 ? 4 : s.m_lFrequencyUsed;
    rec.cStation = 1;
    rec.lCovKind = 1;
    const EpochDopT& dop = m_Sol.dop;
    const float dops[6] = {dop.fPdop, dop.fGdop, dop.fHdop, dop.fVdop, dop.fTdop, static_cast<float>(dop.sCount)};
    std::copy(dops, dops + 6, rec.afDop);
    rec.dTime = m_peers->pTime->getEpochTime();
    rec.dWeek = m_peers->pTime->m_dEpochWeek;
    rec.sStatus = 0;
    rec.sSolutionStation = 1;
    rec.sRefStation = 0;
    if (s.m_lFloatOnly == 1) {
        // Stops the build if the counters outgrow the raw bytes they are copied into.
        static_assert(sizeof(PhaseCountsT) <= sizeof(rec.aucCounters));
        std::memcpy(rec.aucCounters, &m_Counts, sizeof m_Counts);
    }
    CCompInfo& store = *m_peers->pStore;
    // The position task may have handed out a later epoch meanwhile; its
    // solution stays the rover's output.
    store.publishRecord(rec, FLOAT_RECORD, 1, 0);
    if (s.m_lFloatOnly == 1) {
        store.takeSnapshot(CCompInfo::SLOTS);
    }
}

// Expects the reference in obs[0] and the rover in obs[1]. Zero is also returned for an epoch
// skipped because it came too soon, so published, not the return value, tells whether a fix was
// handed over.
int16_t CAmbiguityTask::ProcessEpoch(POS::CTL::StationObsT* obs, int stations,
                                     const POS::CAL::GeometrySatDataT& satellites, bool* published)
{
    *published = false;
    if (stations != 2) {
        return AMB_STATION_COUNT;
    }
    CFlags& flags = *m_peers->pFlags;
    CProcControl& control = *m_peers->pControl;
    CTimeManagement& time = *m_peers->pTime;
    CAmbFix& fix = *m_peers->pFix;
    m_satellites = satellites;
    EngineSettingsT& s = m_settings;
    control.getSettings(&s);
    const int32_t mode = m_peers->pStations->getInitMode(1);
    m_Sol.stations.aStation[1].lType = mode;

    const POS::CTL::StationObsT& ref = obs[0];
    const POS::CTL::StationObsT& rov = obs[1];
    const double interval = mode == 2 ? s.m_dKinInterval : s.m_dStaticInterval;
    // The tolerance of 0.005 keeps slightly early epochs: with an interval of 1.0, an epoch after
    // 0.998 is still processed.
    if (std::fabs(POS::CAL::wrapWeek(rov.tow - time.getEpochTime())) + 0.005 < interval) {
        return 0;
    }
    if (std::fabs(POS::CAL::wrapWeek(ref.tow - rov.tow)) > 0.005) {
        return AMB_EPOCHS_APART;
    }
    const uint16_t week = static_cast<uint16_t>(ref.week);
    // Slips the receivers did not flag read as restarted locks, before the
    // slip records take the counters.
    m_geometryFree.mark(0, &obs[0]);
    m_geometryFree.mark(1, &obs[1]);
    const int changed = POS::CAL::updateSlipRec(&m_aSlipRec[0], &obs[0]) + POS::CAL::updateSlipRec(&m_aSlipRec[1], &obs[1]);
    time.setTaskTime(ref.tow);
    time.setEpoch(week, ref.tow);
    CPosRes::clearResiduals(&m_aResiduals[0]);
    CPosRes::clearResiduals(&m_aResiduals[1]);

    // Judged by the previous epoch's value, so it has to happen before the DOP is cleared.
    if (mode == 2 && m_Sol.dop.fGdop > s.m_fGdopLimit) {
        flags.setFlag5();
    }
    m_Sol.dop = EpochDopT{};
    m_peers->pSlipLog->ClearLog();

    // Setting the filter up clears the reset request, so whether this run
    // takes one is kept here: the position component hears of a full
    // restart below, after the update, as of one requested meanwhile.
    const bool ambReset = flags.isAmbReset();
    // A float restart requested by flag 3 waits for an epoch without changes in the slip records;
    // the other reasons act at once.
    bool restart = m_Filter.sStates == 0 || ambReset || (flags.isFlag3() && changed == 0) || IsDatumMissing(s);
    bool rebuildTable = true;
    int32_t timeUpdateMode = 0;
    if (restart) {
        // Nothing to keep yet: clearing flag 3 makes sure that the slot table is built and not
        // just unfixed.
        if (m_Filter.sStates == 0) {
            fix.DropAll();
            // The copy always succeeds; a known point it reports moved or
            // shifted is answered by this restart itself.
            static_cast<void>(m_peers->pStations->copyStations(&m_Sol.stations));
            flags.clearFlag3();
            flags.setFlag1();
        }
        if (flags.isFlag3()) {
            // a float restart keeps the table of slots and only unfixes them
            rebuildTable = false;
        }
        if (flags.isAmbReset() || IsDatumMissing(s)) {
            partialReset();
            m_sFloatRestarts = 0;
            fix.DropAll();
            static_cast<void>(m_peers->pStations->copyStations(&m_Sol.stations));
        }
        // The cleared records take up the present counters at once; otherwise the next epoch would
        // be compared with empty ones.
        POS::CAL::initSlipRec(&m_aSlipRec[0]);
        POS::CAL::initSlipRec(&m_aSlipRec[1]);
        POS::CAL::updateSlipRec(&m_aSlipRec[0], &obs[0]);
        POS::CAL::updateSlipRec(&m_aSlipRec[1], &obs[1]);
    } else {
        // Mode 3 applies to a rover that does not move and already has observations in the filter.
        // The code check is then skipped below and the baseline keeps its last value.
        timeUpdateMode = mode != 0 && mode != 2 && m_Filter.pStats[0].life.dObservations > 0.0 ? 3 : 0;
        const bool keep = s.m_lIonoStates == 2 || s.m_sClockModel == 4 || s.m_sClockModel == 5;
        m_peers->pPosUpdate->timeUpdate(&m_Filter, nullptr, false, rov.tow, timeUpdateMode, m_Filter.pStats, 2, keep,
                                        s.m_lIonoStates);
        m_Filter.dTime = rov.tow;
    }
    if (m_Sol.stations.aStation[0].lType != 1) {
        flags.setFlag1();
        return AMB_STATIONS_NOT_VALID;
    }
    if (s.m_lAfterFixMode == 1 && !fix.IsFixValid() && mode != 3 && mode != 4 && mode != 5) {
        // Keeps ShouldSearch from searching until SetUpFloat clears the flag.
        flags.setFlag6();
    }
    // Flag 5 still shows the last epoch here, unless the DOP test has just raised it. Losing phase
    // and regaining it both count as a change, and both restart a filter that is not float only.
    if ((m_bPrevNoPhase != 0) != flags.isFlag5()) {
        if (s.m_lFloatOnly != 1) {
            partialReset();
            restart = true;
        } else if (s.m_lSingleAmbMode == 1) {
            ConstrainClocks(s, &m_Filter);
        }
    }
    m_bPrevNoPhase = flags.isFlag5() ? 1 : 0;
    // Cleared after its value has been kept, so that past the update it speaks for this epoch
    // alone.
    flags.clearFlag5();

    if (s.m_lNoAreaCorrection == 0) {
        m_peers->pStations->copyAreaCorrection(&m_Sol.stations.area);
    }
    if (geometry(obs, s, true) == AMB_EPOCHS_APART) {
        return AMB_EPOCHS_APART;
    }
    int16_t check = 0;
    if (timeUpdateMode != 3) {
        int repeats = 0;
        while ((check = CodeCheck(obs, s, mode)) == AMB_POSITION_CORRECTED) {
            // The sixth correction in a row ends the epoch; until then each one is followed by new
            // geometry.
            if (++repeats == 6) {
                return AMB_POSITION_NOT_SETTLED;
            }
            geometry(obs, s, true);
        }
        const double* a = m_Sol.stations.aStation[1].pos.adXyz;
        const double* b = m_Sol.stations.aStation[0].pos.adXyz;
        // The geometric length: it chooses the ionosphere model, the
        // single-ambiguity mode and whether the search runs at all.
        m_dBaseline = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                (a[2] - b[2]) * (a[2] - b[2]));
    }
    if (s.m_lFrequencyUsed == 0 && s.m_lFloatOnly == 1) {
        const int32_t single = m_dBaseline >= s.m_dLongBaseline ? 1 : 0;
        control.setSingleAmbMode(&single);
    }
    // Read from the control object because s does not yet hold the mode set just above.
    if (s.m_lFloatOnly == 1 && *control.singleAmbModeField() == 1) {
        control.setIonoMode(5);
        control.setIonoModel(0);
        control.getSettings(&s);
    }
    if (check == AMB_FEW_CODE) {
        if (s.m_lFloatOnly != 1) {
            // Too few codes to trust the position: the filter is not updated, and flag 3 asks for
            // a float restart.
            flags.setFlag3();
            m_ulStatus |= 2;
            m_peers->pPosition->postFixFlags(rov.tow, static_cast<int32_t>(m_ulStatus));
        }
        return AMB_FEW_CODE;
    }
    if (restart) {
        if (mode == 3) {
            control.useStaticCounts();
        } else if (mode == 4 || mode == 5) {
            control.useKnownPointCounts();
        } else {
            control.useKinematicCounts();
        }
        if (m_dBaseline > s.m_dIonoDistance) {
            const int32_t degree = s.m_lIonoDegree;
            // Scales the length by degree: 10000 becomes 5000 for degree 1 and 20000 for degree 3
            // or 4, while degree 5 passes zero.
            const double factor = degree == 1 ? 0.5 : degree == 2 ? 1.0 : (degree == 3 || degree == 4) ? 2.0 : 1.0;
            control.setBaselineLength(degree == 5 ? 0.0 : m_dBaseline * factor);
        } else {
            control.clearIonoStates();
        }
        // SetUpFloat sizes the filter from s, so the counts and ionosphere choice made above must
        // be read back first.
        control.getSettings(&s);
        const int16_t rc = SetUpFloat(s, rebuildTable, week, ref.tow);
        control.getSettings(&s);
        if (rc != 0) {
            // the filter could not be set up: try again from scratch
            flags.setFlag1();
            return rc;
        }
    }
    geometry(obs, s, false);
    FloatEpochT epoch{m_aResiduals, obs, &s, &m_Sol.stations, &m_Sol.dop, m_aSlipRec, &m_Filter, mode};
    const int16_t q = m_peers->pUpdate->UpdateEpoch(epoch, &m_Counts);

    // Kept in a local because the steps below need the outcome of this update.
    const bool noPhase = flags.isFlag5();
    if (q != 0 || noPhase) {
        m_ulStatus |= 2;
        m_peers->pPosition->postFixFlags(rov.tow, static_cast<int32_t>(m_ulStatus));
        time.markRestart(week, ref.tow);
        fix.DropNew();
    } else {
        m_ulStatus &= ~2u;
        m_peers->pPosition->postFixFlags(rov.tow, static_cast<int32_t>(m_ulStatus));
        time.setLastUpdateTime(rov.tow);
    }
    // A request that came in during the epoch is honoured too. Bit 4 is posted before
    // partialReset, which overwrites the status.
    if (ambReset || flags.isAmbReset()) {
        m_ulStatus |= 4;
        m_sFloatRestarts = 0;
        m_peers->pPosition->postFixFlags(rov.tow, static_cast<int32_t>(m_ulStatus));
        partialReset();
        fix.DropAll();
    } else {
        m_ulStatus &= ~4u;
    }
    if (q == AMB_FILTER_TOO_LARGE) {
        return q;
    }
    if (!IsDatumMissing(s) && (s.m_lSingleAmbMode == 0 || s.m_lSingleAmbMode == 1)) {
        m_peers->pCheckReset->CheckReset(s, &m_Filter);
    }
    if (q == 0) {
        const bool singleAmb = s.m_lSingleAmbMode == 1;
        if (!singleAmb) {
            DefineDatum(ref.tow);
        }
        const bool anyPhase = s.m_abUsePhase[0] || s.m_abUsePhase[1] || s.m_abUsePhase[2];
        // Without usable phase there is nothing to fix; the ambiguity output is emptied, yet the
        // position is still published below.
        if (!anyPhase || noPhase || singleAmb) {
            partialReset();
            fix.DropNew();
            flags.clearFlag8();
        } else {
            // The order of the conditions counts: the filter copy is made only when a search is
            // due and the baseline is short enough, and RunSearch needs that copy.
            if (ShouldSearch(s, flags.isFlag8()) && m_dBaseline <= s.m_dMaxSearchBaseline &&
                m_peers->pLook->PrepareSearch(m_Filter, ref.tow, m_dBaseline, s, mode) == 0) {
                m_peers->pLook->RunSearch();
            }
            // Set again after the search, because PublishSolution stamps its record with the epoch
            // held there.
            time.setEpoch(week, ref.tow);
            if (fix.HasNewFix()) {
                m_sFloatRestarts = 0;
                // The check may withdraw the fix, which is why HasNewFix is asked a second time
                // before anything is handed out. A result of 1 requests a float restart, except in
                // after-fix mode 2.
                if (fix.CheckNewFix(s, m_aSlipRec, ref.tow) == 1 && s.m_lAfterFixMode != 2) {
                    flags.setFlag3();
                }
                if (fix.HasNewFix()) {
                    *published = true;
                    fix.ClearNewFix();
                    TakeOverFix();
                    m_peers->pPosition->postAmbiguities(m_Out, m_aSlipRec);
                }
            }
        }
        PublishSolution(s, mode);
    }
    // Done after a failed update as well, so the store also sees a table that was reset.
    if (mode == 5) {
        m_peers->pAmbStore->putAmbTable(m_Out);
    }
    return q;
}
