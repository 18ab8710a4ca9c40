/*
 * Computes one position or velocity solution for a pair of stations from an epoch of observations.
 * solveBaseline drives the work: it selects an observation model, pairs the satellites, runs the
 * time and measurement updates of the U-D filter, tests counts and geometry, and stores a solution
 * record. The measurement update leaves its tallies in m_counters and its residuals in
 * m_residuals, which the later tests and statistics read, so both are cleared before it runs. For
 * positions the filter states are offsets from the rover's stored position, for velocities the
 * values themselves.
 */
#include "Pos/Pos_Cal/CPosUpdate.h"
#include "Pos/Pos_Cal/CCalEngine.h"
#include "Pos/Pos_Cal/CHeightSmoother.h"
#include "Pos/Pos_Cal/POS_CAL_AmbiguityTable.h"
#include "Pos/Pos_Cal/POS_CAL_FactoredFilter.h"
#include "Pos/Pos_Cal/POS_CAL_StationGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

using POS::CAL::ChannelGeoT;
using POS::CAL::EngineStationsT;
using POS::CAL::KalmanFilterT;
using POS::CAL::packedIndex;
using POS::CAL::StationRecT;
using POS::CTL::StationObsSatT;
using POS::CTL::StationObsT;

namespace {

// In Doppler differencing a reference slot with this bit can supply its vel value in place of a
// measured Doppler.
constexpr uint32_t SLOT_RANGE_CORRECTION = 0x80000;
// A reference station with corrections in use needs this bit on the slot before its phase is
// differenced.
constexpr uint32_t SLOT_RATE_CORRECTION = 0x100000;
constexpr int POSITION_STATE = 2; // after the two clock states

bool hasCode(const StationObsSatT& s, int f) { return (s.flags[f] & POS::CTL::SO_SLOT_CODE) != 0; }
bool hasPhase(const StationObsSatT& s, int f) { return (s.flags[f] & POS::CTL::SO_SLOT_PHASE) != 0; }

// Without slip records nothing counts as slipped.
bool slipped(const POS::CAL::SlipRecT* slips, int station, int channel, int f)
{
    return slips != nullptr && slips[station].acSlip[channel][f] != 0;
}
bool hasDoppler(const StationObsSatT& s, int f) { return (s.flags[f] & POS::CTL::SO_SLOT_DOPPLER) != 0; }

double distance(const StationRecT& a, const StationRecT& b)
{
    const double d[3] = {a.pos.adXyz[0] - b.pos.adXyz[0], a.pos.adXyz[1] - b.pos.adXyz[1],
                         a.pos.adXyz[2] - b.pos.adXyz[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Satellite 1 takes bit 0 and satellite 32 bit 31. Numbers outside that range are dropped, as the
// shift would be invalid for them.
void setBit(uint32_t* mask, int sat)
{
    if (sat >= 1 && sat <= 32) {
        *mask |= 1u << (sat - 1);
    }
}

// The diagonal element of state i becomes v, its row and column zero.
void restartState(KalmanFilterT* f, int i, double v)
{
    const int n = f->sStates;
    for (int j = 0; j < n; ++j) {
        // The packed triangle holds row <= column, so the indices are swapped below the diagonal.
        // With its row and column zero in the factors, state i has variance v and no covariance
        // with the other states.
        f->pdUD[j >= i ? packedIndex(i, j) : packedIndex(j, i)] = 0.0;
    }
    f->pdUD[packedIndex(i, i)] = v;
    f->pdState[i] = 0.0;
}

} // namespace

double CPosUpdate::uraVariance(uint8_t index)
{
    static constexpr double ura[16] = {2.4,   3.4,   4.85,   6.85,   9.65,   13.65,  24.0, 48.0,
                                       96.0, 192.0, 384.0, 768.0, 1536.0, 3072.0, 6144.0, 60.0};
    // The index is masked to 0..15 so it cannot leave the table, and the entry is squared: index 0
    // gives 2.4 * 2.4 = 5.76.
    const double u = ura[index & 0x0F];
    return u * u;
}

// Frequencies 0 and 2 share one kind and therefore one ambiguity slot table, while frequency 1 has
// its own.
int CPosUpdate::frequencyKind(int frequency)
{
    switch (frequency) {
    case 0:
    case 2:
        return 0;
    case 1:
        return 1;
    default:
        return 3;
    }
}

int32_t CPosUpdate::isLongBaseline(const EngineSettingsT& settings, const EngineStationsT& stations, int a, int b)
{
    // The result is a combination mode, 4 for two-frequency and 1 for the plain model, so
    // selectModel can assign it directly.
    return distance(stations.aStation[a], stations.aStation[b]) > settings.m_dLongBaseline ? 4 : 1;
}

// Fills coefficients, variances, enable marks and minimum counts for the step's observation type,
// and passes back the combination mode actually used. Mode 0 lets phase and code differences
// choose for themselves, 4 combines two frequencies, 2 switches frequency 1 off and 3 leaves only
// frequency 1. On an error return combMode keeps the caller's value.
int16_t CPosUpdate::selectModel(const EngineSettingsT& s, ProcStepT* step, const EngineStationsT& stations, int a,
                                int b, uint16_t dopplerInterval, uint8_t fixState, int32_t* combMode, ModelT* m)
{
    // Frequencies that no branch below fills stay disabled, with zero coefficient and no minimum.
    std::memset(m, 0, sizeof *m);
    m->dVarFactor = 1.0;
    int32_t mode = step->lCombMode;
    const double length = distance(stations.aStation[a], stations.aStation[b]);
    // In two-frequency mode frequency 0 (or 2 without 0) is combined with 1.
    const auto ifBranch = [m](const uint8_t* use, const double* var, int16_t count, double c1, double c2,
                              bool combineVariance) {
        const int base = use[0] ? 0 : 2;
        m->adCoeff[base] = c1;
        m->adCoeff[1] = c2;
        // A combined variance is needed only where the model variance weights the observation. For
        // OBS_CODE the measurement update replaces it by the satellite's own variance, so the base
        // value is enough there.
        m->adVar[base] = combineVariance ? IF_VAR_1 * var[base] + IF_VAR_2 * var[1] : var[base];
        // Only the base frequency is enabled, and only if frequency 1 is in use too. It carries
        // the whole combination, so each satellite gives one observation and not two.
        m->abEnable[base] = use[base] && use[1] ? 1 : 0;
        m->asMinCount[base == 0 ? 0 : 2] = count;
    };
    const auto plain = [m](const uint8_t* use, const double* var, const int16_t* counts) {
        for (int f = 0; f < 3; ++f) {
            m->adVar[f] = var[f];
            m->abEnable[f] = use[f];
            m->asMinCount[f] = counts[f];
            m->adCoeff[f] = 1.0;
        }
    };
    switch (step->lObsType) {
    case OBS_CODE:
        if (mode == 4) {
            ifBranch(s.m_abUseCode, s.m_adStationCodeVar, s.m_asMinCodeSats[0], CODE_IF_1, CODE_IF_2, false);
            m->asMinCount[2] = 0;
            m->asMinCount[0] = s.m_asMinCodeSats[0];
        } else {
            plain(s.m_abUseCode, s.m_adStationCodeVar, s.m_asMinCodeSats);
        }
        break;
    case OBS_PHASE: {
        if (mode == 0) {
            // The baseline length picks the mode. A long baseline falls back to the plain model
            // when phase on frequency 1, or on both 0 and 2, is not in use, because the
            // combination then lacks a partner.
            mode = isLongBaseline(s, stations, a, b);
            const bool l1 = s.m_abUsePhase[0] || s.m_abUsePhase[2];
            if (mode == 4 && !(s.m_abUsePhase[1] && l1)) {
                mode = 1;
            }
        }
        // The ambiguities are not estimated here but taken from the table, so without a usable
        // table phase gives no range.
        if (fixState == 0) {
            return POS_PHASE_WITHOUT_FIX;
        }
        if (mode != 4) {
            plain(s.m_abUsePhase, s.m_adPhaseVar, s.m_usMinPhaseSatsFixed);
            // plain has set the coefficients to 1. Phases are in cycles, and the wavelengths turn
            // them into metres to match the computed ranges.
            m->adCoeff[0] = POS::CAL::L1_WAVELENGTH;
            m->adCoeff[1] = POS::CAL::L2_WAVELENGTH;
            m->adCoeff[2] = POS::CAL::L1_WAVELENGTH;
            // The variance grows slowly with the distance in metres: at 200 km the factor is 1 +
            // 5e-9 * 200000 = 1.001.
            m->dVarFactor = 1.0 + 5e-9 * length;
        } else {
            // These two coefficients also apply to cycles, like the wavelengths of the plain
            // model, and the combined result is in metres.
            ifBranch(s.m_abUsePhase, s.m_adPhaseVar, s.m_usMinPhaseSatsFixed[0], 0.4844358892320762,
                     -0.3774825110899295, true);
        }
        break;
    }
    case OBS_DOPPLER:
    case OBS_DOPPLER_DIFF:
        if (dopplerInterval == 0) {
            return POS_DOPPLER_NO_INTERVAL;
        }
        plain(s.m_abUseDoppler, step->lObsType == OBS_DOPPLER ? s.m_adDopplerVar : s.m_adDopplerDiffVar,
              s.m_asMinDopplerSats);
        if (step->lObsType == OBS_DOPPLER_DIFF) {
            // A shorter Doppler interval raises the variance: an interval of 20 gives w = 1.1 and
            // a factor near 1.21, an interval of 10 gives w = 2.1 and a factor near 4.41.
            const double w = 20.0 / dopplerInterval + 0.1;
            m->dVarFactor = w * (w * (1.0 + 5e-9 * length));
        }
        break;
    case OBS_CODE_DIFF:
    case OBS_CODE_DIFF_PHASE_COUNTS:
        if (mode == 0) {
            mode = 1;
        }
        if (mode == 4) {
            ifBranch(s.m_abUseCode, s.m_adCodeVar, s.m_asMinCodeDiffSats[0], CODE_IF_1, CODE_IF_2, true);
            m->dVarFactor = 0.111111;
        } else {
            plain(s.m_abUseCode, s.m_adCodeVar, s.m_asMinCodeDiffSats);
            m->dVarFactor = (1.0 + 2e-10 * length) * 0.111111;
        }
        break;
    default:
        return POS_MODEL_TYPE;
    }
    if (mode == 2) {
        m->abEnable[1] = 0;
    } else if (mode == 3) {
        // Frequency 1 now has to carry the solution alone, so it must meet the stricter of two
        // minimums. With 4 required on frequency 0 and 3 on frequency 1, four are needed.
        m->abEnable[0] = m->abEnable[2] = 0;
        m->asMinCount[1] = std::max(m->asMinCount[0], m->asMinCount[1]);
    }
    *combMode = mode;
    return 0;
}

// Builds two parallel lists of channel numbers in which entry i of both refers to the same
// satellite, with -1 after the last pair. Candidates come from the rover, are sorted by zenith
// distance, matched by satellite number at the reference and reordered so that doubtful ones come
// late. The order matters because the measurement update feeds the pairs to the filter one after
// the other. POS_TOO_FEW can return with partly filled lists, so they are not to be used then.
int16_t CPosUpdate::pairSatellites(const EngineStationsT& stations, const POS::CAL::SlipRecT* slips,
                                   const StationObsT* obs, const EngineSettingsT& s, int32_t type, int32_t combMode,
                                   bool slipCheck, int reference, int rover, int8_t referenceList[12],
                                   int8_t roverList[12])
{
    double mask = 0.0;
    const int16_t* counts = nullptr;
    switch (type) {
    case OBS_CODE:
        mask = s.m_dMaskSingle;
        counts = s.m_asMinCodeSats;
        break;
    case OBS_CODE_DIFF:
        mask = s.m_dMaskDiff;
        counts = s.m_asMinCodeDiffSats;
        break;
    case OBS_CODE_DIFF_PHASE_COUNTS:
        mask = s.m_dMask5;
        counts = s.m_asMinPhaseSats;
        break;
    case OBS_PHASE:
        mask = s.m_dMaskPhase;
        counts = s.m_usMinPhaseSatsFixed;
        break;
    case OBS_DOPPLER:
        mask = s.m_dMaskSingle;
        counts = s.m_asMinDopplerSats;
        break;
    case OBS_DOPPLER_DIFF:
        mask = s.m_dMaskDiff;
        counts = s.m_asMinDopplerSats;
        break;
    default:
        return POS_PAIR_BAD_TYPE;
    }
    std::fill(referenceList, referenceList + 12, int8_t(-1));
    std::fill(roverList, roverList + 12, int8_t(-1));
    // While the rover's mode is 0 the limit is 180 degrees, so the mask excludes nothing.
    // Otherwise a mask of 10 degrees admits zenith distances below 80.
    const double zenithLimit = stations.aStation[rover].lMode == 0 ? 180.0 : 90.0 - mask;
    int n = 0;
    for (int k = 0; k < 12; ++k) {
        const ChannelGeoT& g = stations.aGeo[rover][k];
        if (obs[rover].sat[k].prn > 0 && g.cSat != 0 && g.cValid == 1 && g.dZenith < zenithLimit) {
            roverList[n++] = static_cast<int8_t>(k);
        }
    }
    // The highest satellites come first, and the stable sort keeps channel order between equal
    // zenith distances.
    std::stable_sort(roverList, roverList + n, [&](int8_t x, int8_t y) {
        return stations.aGeo[rover][x].dZenith < stations.aGeo[rover][y].dZenith;
    });
    // One station is enough for these types. The counts are tested for the frequencies in use, and
    // the rover's list is copied so that the measurement update can index both lists in the same
    // way.
    if (type == OBS_CODE || type == OBS_DOPPLER) {
        const uint8_t* use = type == OBS_CODE ? s.m_abUseCode : s.m_abUseDoppler;
        for (int f = 0; f < 3; ++f) {
            if (use[f] != 1) {
                continue;
            }
            int valid = 0;
            for (int i = 0; i < n; ++i) {
                const StationObsSatT& sat = obs[rover].sat[roverList[i]];
                valid += (type == OBS_CODE ? hasCode(sat, f) : hasDoppler(sat, f)) ? 1 : 0;
            }
            if (valid < counts[f]) {
                return POS_TOO_FEW;
            }
        }
        std::copy(roverList, roverList + 12, referenceList);
        return 0;
    }
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        const int8_t k = roverList[i];
        int8_t match = -1;
        for (int r = 0; r < 12 && match < 0; ++r) {
            // Rover candidates have a number above 0, so an empty reference slot with number 0
            // cannot match.
            if (obs[reference].sat[r].prn == obs[rover].sat[k].prn && stations.aGeo[reference][r].cValid == 1) {
                match = static_cast<int8_t>(r);
            }
        }
        if (match >= 0) {
            // Both lists are packed in place. kept does not run ahead of i, so no entry is
            // overwritten before it is read.
            roverList[kept] = k;
            referenceList[kept] = match;
            ++kept;
        }
    }
    std::fill(roverList + kept, roverList + 12, int8_t(-1));
    std::fill(referenceList + kept, referenceList + 12, int8_t(-1));
    // Recently locked satellites go behind longer-locked ones.
    const auto lockOf = [&](int i) {
        // The lowest lock count over the code frequencies in use stands for the satellite. If none
        // is in use it stays 0xFFFF and the satellite is not treated as recently locked.
        uint16_t lowest = 0xFFFF;
        for (int f = 0; f < 3; ++f) {
            if (s.m_abUseCode[f] == 1) {
                lowest = std::min(lowest, obs[rover].sat[roverList[i]].cont[f]);
            }
        }
        return lowest;
    };
    // A pair below 400 changes places with the first later pair of higher lock. Counts of 100, 90,
    // 500 become 500, 90, 100 in the first step and 500, 100, 90 in the second. Both lists must be
    // swapped together or the pairs break up.
    for (int k = 0; k + 1 < kept; ++k) {
        const uint16_t l = lockOf(k);
        if (l >= 400) {
            continue;
        }
        for (int j = k + 1; j < kept; ++j) {
            if (lockOf(j) > l) {
                std::swap(roverList[k], roverList[j]);
                std::swap(referenceList[k], referenceList[j]);
                break;
            }
        }
    }
    // Satellites with a pending slip go behind those without.
    const auto slipAt = [&](int i, int f) {
        // A slip at either station spoils the difference, so both are looked up.
        return slipped(slips, rover, roverList[i], f) || slipped(slips, reference, referenceList[i], f);
    };
    for (int k = 0; k < kept; ++k) {
        if (!slipAt(k, 0)) {
            continue;
        }
        for (int j = k + 1; j < kept; ++j) {
            // The replacement must be free of slips on the first frequency and, when phase on
            // frequency 1 is used, there as well. If no such pair follows, the slipped one keeps
            // its place.
            if (!slipAt(j, 0) && !(s.m_abUsePhase[1] && slipAt(j, 1))) {
                std::swap(roverList[k], roverList[j]);
                std::swap(referenceList[k], referenceList[j]);
                break;
            }
        }
    }
    const auto phaseAtBoth = [&](int i, int f) {
        return hasPhase(obs[rover].sat[roverList[i]], f) && hasPhase(obs[reference].sat[referenceList[i]], f);
    };
    if (type == OBS_CODE_DIFF_PHASE_COUNTS || type == OBS_PHASE) {
        // Frequency 2 takes the place of frequency 0 when phase on 0 is not in use.
        const int first = s.m_abUsePhase[0] ? 0 : 2;
        int valid = 0;
        for (int i = 0; i < kept; ++i) {
            // Pairs with a pending slip are left out of the count only when slipCheck is set. They
            // stay in the lists either way.
            valid += phaseAtBoth(i, first) && !(slipCheck && slipAt(i, first)) ? 1 : 0;
        }
        if (valid < counts[first]) {
            return POS_TOO_FEW;
        }
        if (s.m_abUsePhase[1]) {
            if (combMode == 4) {
                int remaining = 0;
                // The combination needs phase on the configured frequencies at both stations, so
                // incomplete pairs are removed here and not merely left uncounted. The minimums
                // are then tested on what remains.
                for (int i = 0; i < kept; ++i) {
                    bool all = true;
                    for (int f = 0; f < s.m_ucFreqEntries && f < 3; ++f) {
                        all = all && phaseAtBoth(i, f);
                    }
                    if (all) {
                        roverList[remaining] = roverList[i];
                        referenceList[remaining] = referenceList[i];
                        ++remaining;
                    }
                }
                std::fill(roverList + remaining, roverList + 12, int8_t(-1));
                std::fill(referenceList + remaining, referenceList + 12, int8_t(-1));
                if (remaining < counts[0] || remaining < counts[2]) {
                    return POS_TOO_FEW;
                }
            } else {
                // Without the combination a pair lacking phase on frequency 1 can still serve the
                // other frequency, so it stays in the lists and only the count is tested.
                int second = 0;
                for (int i = 0; i < kept; ++i) {
                    second += phaseAtBoth(i, 1) && !(slipCheck && slipAt(i, 1)) ? 1 : 0;
                }
                if (second < counts[1]) {
                    return POS_TOO_FEW;
                }
            }
        }
    } else if (type == OBS_CODE_DIFF) {
        for (int f = 0; f < 3; ++f) {
            const bool twoFrequency = combMode == 4;
            // Frequency 1 has no count of its own in two-frequency mode. It is tested together
            // with the base frequency below, since a pair is of use only with code on both.
            if (twoFrequency && f == 1) {
                continue;
            }
            int valid = 0;
            for (int i = 0; i < kept; ++i) {
                const StationObsSatT& r = obs[rover].sat[roverList[i]];
                const StationObsSatT& b = obs[reference].sat[referenceList[i]];
                bool ok = hasCode(r, f) && hasCode(b, f);
                if (twoFrequency) {
                    ok = ok && hasCode(r, 1) && hasCode(b, 1);
                }
                valid += ok ? 1 : 0;
            }
            if ((twoFrequency || s.m_abUseCode[f]) && valid < counts[f]) {
                return POS_TOO_FEW;
            }
        }
    } else if (type == OBS_DOPPLER_DIFF) {
        for (int f = 0; f < s.m_ucFreqEntries && f < 3; ++f) {
            int valid = 0;
            for (int i = 0; i < kept; ++i) {
                const StationObsSatT& b = obs[reference].sat[referenceList[i]];
                // The reference may offer either a measured Doppler or the correction that can
                // stand in for it, but the rover needs a measured one.
                valid += hasDoppler(obs[rover].sat[roverList[i]], f) &&
                                 (b.flags[f] & (POS::CTL::SO_SLOT_DOPPLER | SLOT_RANGE_CORRECTION))
                             ? 1
                             : 0;
            }
            if (valid < counts[f]) {
                return POS_TOO_FEW;
            }
        }
    }
    return 0;
}

// Carries the filter to time t. Without keep, the clocks and, in mode 0, the positions restart
// from their process variances; with keep, the variances are added to the covariance. Mode 2 then
// also moves the position, and mode 3 lets the window statistics run on. f->dTime is not advanced
// here; solveBaseline does that once an epoch has passed its tests.
int16_t CPosUpdate::timeUpdate(KalmanFilterT* f, KalmanFilterT* velocity, bool hold, double t, int32_t mode,
                               PosStatsT* stats, int statBlocks, bool keep, int32_t randomWalk)
{
    const double dt = POS::CAL::wrapWeek(t - f->dTime);
    const int n = f->sStates;
    // The positions follow the clocks in the state vector, so mode 0 simply extends the range:
    // with two clocks and three positions states 0 to 4 restart, otherwise 0 and 1.
    const int clocks = f->sClocks + (mode == 0 ? f->sPositions : 0);
    const int tropo = f->sClocks + f->sPositions;
    if (mode != 3) {
        for (int b = 0; b < statBlocks; ++b) {
            std::memset(&stats[b].window, 0, sizeof stats[b].window);
        }
    }
    if (!keep) {
        for (int i = 0; i < clocks; ++i) {
            restartState(f, i, f->pdProcNoise[i]);
            for (int b = 0; b < statBlocks; ++b) {
                // A restarted state is a new unknown. Raising its flag makes computeVtPv count it
                // again, which keeps the redundancy right.
                stats[b].aucFlags[i] = 1;
            }
        }
        if (f->sTropos > 0) {
            // Only the diagonal factor is replaced. The troposphere state keeps its value and its
            // off-diagonal factors.
            f->pdUD[packedIndex(tropo, tropo)] = f->pdProcNoise[tropo];
        }
    } else {
        double p[POS::CAL::FILTER_MAX_AREA];
        // Process noise adds to variances, not to single U-D factors, so the matrix is expanded,
        // changed and factored again.
        POS::CAL::udToCovariance(f->pdUD, f->sStates, p);
        for (int i = 0; i < clocks; ++i) {
            p[packedIndex(i, i)] += f->pdProcNoise[i];
        }
        if (randomWalk == 2) {
            for (int i = tropo + f->sTropos; i < tropo + f->sTropos + f->sIonos; ++i) {
                // These states grow with the elapsed time, while the clock variances above are
                // added whole at each call.
                p[packedIndex(i, i)] += dt * f->pdProcNoise[i];
            }
        }
        if (f->sTropos > 0) {
            p[packedIndex(tropo, tropo)] = f->pdProcNoise[tropo];
        }
        POS::CAL::covarianceToUD(p, f->sStates);
        // Only the n * (n + 1) / 2 elements of the triangle are copied back. The state vector
        // follows directly in the storage set up by CPosKalman and would be overwritten by a
        // longer copy.
        std::memcpy(f->pdUD, p, sizeof(double) * static_cast<size_t>(n * (n + 1) / 2));
    }
    int16_t rc = 0;
    if (mode == 2) {
        double p[POS::CAL::FILTER_MAX_AREA];
        POS::CAL::udToCovariance(f->pdUD, f->sStates, p);
        // The added position variance grows with the square of the gap: 2 s give 5 * 4 = 20.
        const double q = 5.0 * dt * dt;
        const int first = f->sClocks;
        // With hold set the states stay where they are and only become less certain. solveBaseline
        // asks for this when it solves for velocity.
        if (hold) {
            for (int i = 0; i < 3; ++i) {
                p[packedIndex(first + i, first + i)] += q;
            }
        } else if (velocity == nullptr) {
            POS::CAL::covarianceToUD(p, f->sStates);
            std::memcpy(f->pdUD, p, sizeof(double) * static_cast<size_t>(n * (n + 1) / 2));
            // Without a velocity filter the position cannot be carried forward, so it restarts and
            // the caller is told by the return code.
            for (int i = 0; i < 3; ++i) {
                restartState(f, first + i, f->pdProcNoise[first + i]);
            }
            return POS_VELOCITY_RESTART;
        } else {
            double pg[POS::CAL::FILTER_MAX_AREA];
            POS::CAL::udToCovariance(velocity->pdUD, velocity->sStates, pg);
            const int vf = velocity->sClocks;
            for (int j = 0; j < 3; ++j) {
                for (int i = 0; i <= j; ++i) {
                    // The position moves by dt times the velocity, so the velocity covariance
                    // enters with dt squared. A velocity variance of 0.04 over 5 s adds 25 * 0.04
                    // = 1.
                    p[packedIndex(first + i, first + j)] += dt * dt * pg[packedIndex(vf + i, vf + j)];
                }
                p[packedIndex(first + j, first + j)] += q;
                f->pdState[first + j] += dt * velocity->pdState[vf + j];
            }
            POS::CAL::covarianceToUD(pg, velocity->sStates);
            const int vn = velocity->sStates;
            std::memcpy(velocity->pdUD, pg, sizeof(double) * static_cast<size_t>(vn * (vn + 1) / 2));
        }
        POS::CAL::covarianceToUD(p, f->sStates);
        std::memcpy(f->pdUD, p, sizeof(double) * static_cast<size_t>(n * (n + 1) / 2));
    }
    return rc;
}

// Forms observed minus computed values for each pair and enabled frequency and gives them to the
// filter one at a time. The filter's row is shared work space: the position partials stay in it
// for the satellite, while the clock entry and the observed value are set and cleared for each
// frequency. Accepted and rejected observations are added to m_counters, and the accepted ones on
// dopFrequency to dop, so the caller clears both beforehand.
int16_t CPosUpdate::measurementUpdate(const StationObsT* obs, const EngineSettingsT& s, const ProcStepT& step,
                                      ResidualBufT* residuals, int32_t combMode, int dopFrequency, const ModelT& model,
                                      const EngineStationsT& stations, KalmanFilterT* filter,
                                      const AmbiguityContextT& amb, const int8_t referenceList[12],
                                      const int8_t roverList[12], int reference, int rover, double dop[10])
{
    const int n = filter->sStates;
    const StationRecT& stR = stations.aStation[rover];
    const StationRecT& stS = stations.aStation[reference];
    const StationObsT& oR = obs[rover];
    const StationObsT& oS = obs[reference];
    const bool twoFrequency = combMode == 4;
    const int32_t type = step.lObsType;
    // These two outlive the satellite loop. Once one kind of Doppler difference has been formed in
    // an epoch, the other kind is no longer accepted, so measured Dopplers and corrections are not
    // mixed.
    bool dopplerDiffFormed = false, rateCorrectionFormed = false;
    const double up[3] = {stR.pos.adRotUp[0], stR.pos.adRotUp[1], stR.pos.adRotUp[2]};
    for (int k = 0; k < 12; ++k) {
        if (roverList[k] < 0) {
            continue;
        }
        const StationObsSatT& sR = oR.sat[roverList[k]];
        const StationObsSatT& sS = oS.sat[referenceList[k]];
        const ChannelGeoT& gR = stations.aGeo[rover][roverList[k]];
        const ChannelGeoT& gS = stations.aGeo[reference][referenceList[k]];
        // A weight of -1 marks a channel that is to be left out.
        if (gR.dWeight == -1.0) {
            continue;
        }
        double* row = filter->pdRow;
        // The row has n + 1 elements, the last of which takes the observed value.
        std::memset(row, 0, sizeof(double) * static_cast<size_t>(n + 1));
        double p[3];
        for (int i = 0; i < 3; ++i) {
            // A change in height also changes the tropospheric delay, so that part is taken off
            // along the up direction. The same partials serve the dilution of precision below.
            p[i] = gR.adLos[i] - up[i] * gR.dTropoDh;
            row[POSITION_STATE + i] = p[i];
        }
        // The wet delay is the partial of the troposphere scale state, which follows the three
        // positions. It enters for position solutions only.
        if (s.m_meteo.lModel == 5 && step.lPosKind == 0 && filter->sTropos > 0) {
            row[POSITION_STATE + 3] = gR.dTropoWet;
        }
        for (int f = 0; f < s.m_ucFreqEntries && f < 3; ++f) {
            if (!model.abEnable[f]) {
                continue;
            }
            double rhoR = gR.dRange, rhoS = gS.dRange;
            // The computed rate is moved back by half the Doppler interval to match an average
            // over it. A doppler_rate of 20 is 1 s, so half of the range acceleration is
            // subtracted.
            double rateR = gR.dRangeRate - (0.05 * oR.doppler_rate) * gR.dRangeAcc / 2.0;
            double rateS = gS.dRangeRate - (0.05 * oS.doppler_rate) * gS.dRangeAcc / 2.0;
            bool usable = true;
            for (const auto* st : {&stR, &stS}) {
                if (!st->cCorrInUse) {
                    continue;
                }
                const ChannelGeoT& g = st == &stR ? gR : gS;
                // A variance of 1e10 or more marks a correction as unusable, and this frequency is
                // then skipped for the pair.
                if (g.aCorr[f].fVar >= 1e10f) {
                    usable = false;
                    break;
                }
                (st == &stR ? rhoR : rhoS) -= g.aCorr[f].dRange;
                (st == &stR ? rateR : rateS) -= g.aCorr[f].dRate;
            }
            if (!usable) {
                continue;
            }
            const double cf = model.adCoeff[f], c1 = model.adCoeff[1];
            const double tgd = gR.sat.dGroupDelay;
            bool formed = false;
            double z = 0.0;
            switch (type) {
            case OBS_CODE:
                if (twoFrequency) {
                    if (hasCode(sR, f) && hasCode(sR, 1)) {
                        z = cf * (sR.range[f] + gR.adCorrMetres[f]) + c1 * (sR.range[1] + gR.adCorrMetres[1]) - rhoR;
                        formed = true;
                    }
                } else {
                    // Without the selected bit the satellite's group delay is still in the
                    // measured code and is added to the computed range, scaled for frequency 1.
                    // rhoR is set anew for each frequency, so the term does not build up.
                    if (!(sR.flags[0] & POS::CTL::SO_SLOT_SELECTED)) {
                        rhoR += tgd * (f == 1 ? POS::CAL::L2_IONO_FACTOR : 1.0);
                    }
                    if (hasCode(sR, f)) {
                        z = sR.range[f] + gR.adCorrMetres[f] - rhoR;
                        formed = true;
                    }
                }
                break;
            case OBS_CODE_DIFF:
            case OBS_CODE_DIFF_PHASE_COUNTS:
                if (twoFrequency) {
                    if (hasCode(sR, f) && hasCode(sR, 1) && hasCode(sS, f) && hasCode(sS, 1)) {
                        // For a reference of type 1 the range corrections of both stations are
                        // applied. For other types the slot must carry the selected bit, and the
                        // raw ranges are differenced with zero corrections.
                        const bool known = stS.lType == 1;
                        if (known || (sS.flags[0] & POS::CTL::SO_SLOT_SELECTED)) {
                            const double k1 = known ? gR.adCorrMetres[1] - gS.adCorrMetres[1] : 0.0;
                            const double kf = known ? gR.adCorrMetres[f] - gS.adCorrMetres[f] : 0.0;
                            z = c1 * (sR.range[1] - sS.range[1] + k1) + cf * (sR.range[f] - sS.range[f] + kf) - rhoR +
                                rhoS;
                            formed = true;
                        }
                    }
                } else if (hasCode(sR, f) && hasCode(sS, f)) {
                    if (stS.lType == 1) {
                        z = (sR.range[f] + gR.adCorrMetres[f] - rhoR) - (sS.range[f] + gS.adCorrMetres[f] - rhoS);
                        formed = true;
                    } else {
                        // This branch differences raw ranges, so here the rover's own correction
                        // comes in through the computed range, together with the group delay.
                        if (sS.flags[0] & 0x2000) {
                            rhoR += tgd - gR.adCorrMetres[f];
                        }
                        if (sS.flags[0] & POS::CTL::SO_SLOT_SELECTED) {
                            z = (sR.range[f] - rhoR) - (sS.range[f] - rhoS);
                            formed = true;
                        }
                    }
                }
                break;
            case OBS_DOPPLER:
                if (hasDoppler(sR, f)) {
                    z = static_cast<float>(sR.doppler[f] - rateR);
                    formed = true;
                }
                break;
            case OBS_DOPPLER_DIFF:
                if (stS.lType == 1 || (sS.flags[0] & POS::CTL::SO_SLOT_SELECTED)) {
                    if ((sS.flags[f] & POS::CTL::SO_SLOT_DOPPLER) && hasDoppler(sR, f) && !rateCorrectionFormed) {
                        z = (sR.doppler[f] - rateR) - (sS.doppler[f] - rateS);
                        dopplerDiffFormed = true;
                        formed = true;
                    } else if ((sS.flags[f] & SLOT_RANGE_CORRECTION) && hasDoppler(sR, f) && !dopplerDiffFormed) {
                        z = (sR.doppler[f] - rateR) - (sS.vel[f] - rateS);
                        rateCorrectionFormed = true;
                        formed = true;
                    }
                }
                break;
            case OBS_PHASE: {
                if (stS.cCorrInUse && !(sS.flags[f] & SLOT_RATE_CORRECTION)) {
                    break;
                }
                const int sat = sS.prn;
                const POS::CAL::FixedAmbOutputT* t = amb.pTable;
                // Slot numbers are looked up by satellite for the frequency at hand and for
                // frequency 1. A missing table or a satellite outside 1..32 gives -1, which the
                // test below treats as not fixed.
                const int8_t i = t != nullptr && sat >= 1 && sat <= 32 ? t->acSlot[frequencyKind(f) & 1][sat - 1] : -1;
                const int8_t j = t != nullptr && sat >= 1 && sat <= 32 ? t->acSlot[1][sat - 1] : -1;
                const auto fixed = [t](int8_t slot) {
                    // A slot alone is not enough: its flag must also say that it holds a value.
                    return slot >= 0 && slot < POS::CAL::AMB_SLOTS && (t->aulFlags[slot] & POS::CAL::AMB_VALUE);
                };
                const auto clean = [&](int q) {
                    return hasPhase(sR, q) && hasPhase(sS, q) && !slipped(amb.pSlips, rover, roverList[k], q) &&
                           !slipped(amb.pSlips, reference, referenceList[k], q);
                };
                const auto single = [&](int q) {
                    return sR.phase[q] + gR.adCorrCycles[q] - sS.phase[q] - gS.adCorrCycles[q];
                };
                if (twoFrequency) {
                    // Both ambiguities must be known and both phases free of slips, as an unknown
                    // whole number of cycles on either would shift the combined range.
                    if (clean(f) && clean(1) && fixed(i) && fixed(j)) {
                        z = c1 * single(1) + cf * single(f) - rhoR + rhoS - model.adCoeff[0] * t->adValue[i] -
                            c1 * t->adValue[j];
                        formed = true;
                    }
                } else if (clean(f) && fixed(i)) {
                    // The ambiguity is removed in metres. With a wavelength near 0.19 m, a phase
                    // difference of 105 cycles and an ambiguity of 100 leave 5 cycles, or about
                    // 0.95 m, to compare with the computed range difference.
                    z = cf * single(f) - rhoR + rhoS - cf * t->adValue[i];
                    formed = true;
                }
                if (!formed) {
                    // The mark is set when no observation was formed, so missing phase and a
                    // pending slip show up here as well as a missing ambiguity.
                    setBit(&m_counters.aulNoAmbiguity[f], sat);
                }
                break;
            }
            default:
                break;
            }
            if (!formed) {
                continue;
            }
            double variance = model.adVar[f];
            switch (type) {
            case OBS_CODE:
                variance = uraVariance(gR.cUra);
                // A rover whose position is still rough gets a huge variance, so a large misfit
                // caused by the start position weighs little against the observation.
                if (stR.lMode == 0) {
                    variance = 1e10;
                } else if (stR.lType != 1 && stR.lMode == 1) {
                    variance = 1e8;
                }
                break;
            case OBS_CODE_DIFF:
                if (!(oR.avail_flg & POS::CTL::SO_AVAIL_NOT_SMOOTHED) &&
                    !(oS.avail_flg & POS::CTL::SO_AVAIL_NOT_SMOOTHED) && oR.smooth_int > 0 && oS.smooth_int > 0) {
                    const double lock = std::min(sR.cont[1], sS.cont[1]);
                    // With smoothed code at both stations the variance falls as lock builds up.
                    // For smooth_int 60 and a lock count of 600, x is 600 / 1200 = 0.5, and a
                    // smoothing factor of 0.8 multiplies the variance by 0.6. Beyond full lock x
                    // stays at 1.
                    const double x = std::min(1.0, lock / (20.0 * oR.smooth_int));
                    variance *= 1.0 - x * s.m_dSmoothFactor;
                }
                variance *= gR.dWeight;
                // Without this bit the code counts with three times the standard deviation.
                if (!(sR.costas[f] & 0x80)) {
                    variance *= 9.0;
                }
                if (stR.lType != 1 && stR.lMode == 1) {
                    variance = 1e8;
                }
                break;
            case OBS_PHASE:
                variance *= gR.dWeight;
                break;
            case OBS_DOPPLER:
                break;
            default:
                // Differences built from corrections get ten times the standard deviation of
                // measured ones.
                if (rateCorrectionFormed) {
                    variance *= 100.0;
                }
                break;
            }
            if (stS.cCorrInUse) {
                if (gS.aCorr[f].fVar >= 1e10f) {
                    continue;
                }
                // The reference's correction has its own uncertainty, which adds to that of the
                // measurement. Velocity solutions take the variance of the rate.
                variance += step.lPosKind == 1 ? gS.aCorr[f].fRateVar : gS.aCorr[f].fVar;
            }
            // Written this way the test also drops a variance that is not a number. Its inverse is
            // needed as the weight below.
            if (!(variance > 0.0)) {
                continue;
            }
            // Frequencies 0 and 2 share the first receiver clock and frequency 1 has the second. A
            // combined observation runs under its base frequency and so uses the first.
            const int clock = f == 1 ? 1 : 0;
            row[clock] = 1.0;
            row[n] = z;
            double result = 0.0;
            POS::CAL::updateScalar(filter, &variance, &result, 25.0);
            const int sat = sR.prn;
            // A negative result means the filter refused the observation. A combined observation
            // used frequency 1 as well, so both outcomes are also booked there.
            if (result < 0.0) {
                ++m_counters.ausRejected[f];
                setBit(&m_counters.aulRejected[f], sat);
                if (twoFrequency) {
                    ++m_counters.ausRejected[1];
                    setBit(&m_counters.aulRejected[1], sat);
                }
            } else {
                ++m_counters.ausAccepted[f];
                setBit(&m_counters.aulAccepted[f], sat);
                if (twoFrequency) {
                    ++m_counters.ausAccepted[1];
                    setBit(&m_counters.aulAccepted[1], sat);
                }
                // The residual is stored while the clock entry is still in the row, because
                // computeVtPv needs the complete set of partials.
                CPosRes::addResidual(residuals, 1.0 / variance, row, z, static_cast<uint8_t>(sat),
                                     static_cast<int16_t>(n));
                // One frequency is enough for the geometry. The direction is turned into clock,
                // north, east and up, and its products are summed into a packed 4 by 4 normal
                // matrix in that order.
                if (f == dopFrequency) {
                    const double east[3] = {stR.pos.adRotEast[0], stR.pos.adRotEast[1], 0.0};
                    double v[4] = {1.0, 0.0, 0.0, 0.0};
                    for (int i = 0; i < 3; ++i) {
                        v[1] += stR.pos.adRotNorth[i] * p[i];
                        v[2] += east[i] * p[i];
                        v[3] += stR.pos.adRotUp[i] * p[i];
                    }
                    for (int j = 0; j < 4; ++j) {
                        for (int i = 0; i <= j; ++i) {
                            dop[packedIndex(i, j)] += v[i] * v[j];
                        }
                    }
                }
            }
            // The next frequency may belong to the other clock, so the entry must not remain.
            row[clock] = 0.0;
            row[n] = 0.0;
        }
    }
    return 0;
}

// Decides from the tallies of frequency f whether rejections point to one bad ambiguity or to a
// bad table. One rejection beside at least five accepted blames the satellite, so 6 accepted and 1
// rejected drop its ambiguities. Two or more, or one beside fewer than five, blame the table.
// resetMode 2 allows the first action, 1 the second and 3 both. m_rejection is cleared on entry
// and therefore describes the last call.
int16_t CPosUpdate::checkRejections(const AmbiguityContextT& amb, int32_t resetMode, int f)
{
    clearRejection();
    const int accepted = m_counters.ausAccepted[f];
    const int rejected = m_counters.ausRejected[f];
    const bool few = accepted < 5;
    if (rejected == 1 && !few) {
        if (resetMode != 2 && resetMode != 3) {
            return 0;
        }
        for (int sat = 1; sat <= 32 && amb.pTable != nullptr; ++sat) {
            if (!(m_counters.aulRejected[f] & (1u << (sat - 1)))) {
                continue;
            }
            bool found = false;
            for (int kind = 0; kind < 2; ++kind) {
                // Both kinds are tried because the satellite may have an ambiguity on either. The
                // table is handed back after each removal.
                if (POS::CAL::removeAmbSlot(amb.pTable, sat, kind) == 0) {
                    found = true;
                    GetOwner()->general()->putAmbTable(*amb.pTable);
                }
            }
            if (found) {
                m_rejection = {static_cast<uint8_t>(sat), 1};
            }
        }
        return POS_AMBIGUITIES_RESET;
    }
    if (rejected >= 2 || (rejected == 1 && few)) {
        if (resetMode != 1 && resetMode != 3) {
            return 0;
        }
        if (amb.pTable != nullptr) {
            // With the usable mark down, selectModel refuses phase solutions until the table is
            // usable again.
            amb.pTable->bUsable = 0;
            amb.pTable->lTableFlags |= 0x4;
        }
        GetOwner()->general()->setFlag1();
        m_rejection.lKind = 2;
        return POS_AMBIGUITIES_RESET;
    }
    return 0;
}

// Solves one step for its station pair and writes the outcome to the step's record. Failures store
// their code as the record's status; an epoch already solved returns without touching it. A
// positive result does not always mean failure: a height-aided solution or one with too few
// residuals is stored with its code. The stored rover position may be changed on the way, in which
// case this epoch gives no solution.
int16_t CPosUpdate::solveBaseline(const BaselineInputT& in, ProcStepT* step, int stepIndex)
{
    CCalPosition& me = *GetOwner();
    CPosRes& res = me;
    CCompInfo& store = *me.tools();
    double* const covarianceArea = me.covarianceArea();
    const EngineSettingsT& s = *in.pSettings;
    EngineStationsT& stations = *in.pStations;
    KalmanFilterT* f = in.pFilter;
    int a = step->sStationA;
    const int b = step->sStationB;
    StationRecT& stB = stations.aStation[b];
    const StationObsT& oB = in.pObs[b];
    const double t = oB.tow;
    const int record = in.iFirstRecord + stepIndex;
    const int32_t type = step->lObsType;
    const int kind = step->lPosKind;
    const auto fail = [&](int16_t code) {
        store.setStatus(record, code);
        return code;
    };

    const int32_t enable = s.m_alEnableMode[kind == 1 ? 1 : 0];
    // Setting 0 turns this kind of solution off, and 1 runs the step only while the station has no
    // solution of the kind yet.
    if (enable == 0 || (enable == 1 && stB.acSolution[kind] != 0)) {
        return fail(POS_NOT_DUE);
    }
    if (type == OBS_PHASE && stations.aStation[a].lType != 1) {
        return fail(POS_PHASE_NEEDS_KNOWN);
    }
    const double r = t / step->dOutInterval;
    // The epoch must lie within 0.05 s of a multiple of the output interval. With 10 s, 30.04
    // passes and 30.1 does not.
    if (std::fabs((r - std::round(r)) * step->dOutInterval) > 0.05) {
        return fail(POS_NOT_DUE);
    }
    // The record already holds this epoch, so a repeated call cannot feed the same observations to
    // the filter twice.
    if (store.getTime(record) == t) {
        return POS_ALREADY_DONE;
    }
    uint16_t interval = oB.doppler_rate;
    if (a != b) {
        if (stations.aStation[a].cEpochFlag) {
            return fail(POS_REF_OUT_OF_DATE);
        }
        const uint16_t other = in.pObs[a].doppler_rate;
        // The shorter interval governs the noise of a difference. If either is 0 the rover's value
        // stays.
        if (interval != 0 && other != 0) {
            interval = std::min(interval, other);
        }
    }
    ModelT model{};
    int32_t combMode = step->lCombMode;
    const int32_t configuredMode = step->lCombMode;
    const uint8_t fixState = in.amb.pTable != nullptr ? in.amb.pTable->bUsable : 0;
    int16_t rc = selectModel(s, step, stations, a, b, interval, fixState, &combMode, &model);
    if (rc != 0) {
        return fail(rc);
    }
    // A single-station solution has no partner, so the rover also stands in as reference. This
    // comes after selectModel, which measures the length to the configured station.
    if (type == OBS_CODE || type == OBS_DOPPLER) {
        a = b;
    }
    const StationRecT& stA = stations.aStation[a];
    if (in.pObs[a].num_sats <= 0 || oB.num_sats <= 0) {
        return fail(POS_NO_SATELLITES);
    }
    int dopFrequency = -1;
    for (int q = 0; q < 3; ++q) {
        // The common factor is applied here once. The first enabled frequency is chosen for the
        // geometry and is also the one whose accepted count decides the tests below.
        model.adVar[q] *= model.dVarFactor;
        if (model.abEnable[q] && dopFrequency < 0) {
            dopFrequency = q;
        }
    }
    if (dopFrequency < 0) {
        return fail(POS_MODEL_TYPE);
    }
    int8_t referenceList[12], roverList[12];
    rc = pairSatellites(stations, in.amb.pSlips, in.pObs, s, type, combMode, false, a, b, referenceList, roverList);
    if (rc != 0) {
        return fail(rc);
    }

    // Filter start and seeding from the previous solution.
    PosStatsT* stats0 = res.stats(in.iRow, 0);
    CompInfoRecT previous{};
    // A solution with height aiding is a solution too.
    const bool previousAvailable = store.getRecord(&previous, record) == 0 &&
                                   (previous.sStatus == 0 || previous.sStatus == POS_HEIGHT_AIDED);
    // A static station keeps its position from epoch to epoch in mode 3. That holds only if there
    // is something to build on: without a usable earlier solution, on a restart or with empty
    // statistics the filter starts from scratch.
    int32_t filterMode = (oB.avail_flg & POS::CTL::SO_AVAIL_STATIC) ? 3 : step->lFilterMode;
    if (!previousAvailable || step->lFilterMode == 1 || in.bRestart || stats0->life.lEpochs == 0) {
        filterMode = 0;
    }
    const int first = f->sClocks;
    for (int i = 0; i < 3; ++i) {
        // The states are refilled from the last solution, since the stored position may have moved
        // since. If X is stored as 4000000 and the last solution was 4000012, the state becomes
        // 12.
        f->pdState[first + i] = filterMode == 0   ? 0.0
                                : kind == 1       ? previous.adXyz[i]
                                                  : previous.adXyz[i] - stB.pos.adXyz[i];
    }
    timeUpdate(f, in.pVelocity, kind != 0, t, filterMode, stats0, 1, false, 0);

    // The measurement update only adds to these, so values of an earlier epoch would distort the
    // tests.
    std::memset(&m_counters, 0, sizeof m_counters);
    double dop[10] = {};
    CPosRes::clearResiduals(&m_residuals);
    measurementUpdate(in.pObs, s, *step, &m_residuals, combMode, dopFrequency, model, stations, f, in.amb,
                      referenceList, roverList, a, b, dop);

    // A known station and a rover with mode 0 are exempt from the rejection tests.
    if (stB.lType != 1 && stB.lMode != 0) {
        for (int q = 0; q < s.m_ucFreqEntries && q < 3; ++q) {
            if (type == OBS_DOPPLER_DIFF && s.m_lSlipScan != 0) {
                checkRejections(in.amb, s.m_lSlipScan, q);
            }
        }
        for (int q = 0; q < s.m_ucFreqEntries && q < 3; ++q) {
            // A rejection is tolerated only when at least five observations on that frequency
            // agree.
            if (m_counters.ausRejected[q] > 0 && m_counters.ausAccepted[q] < 5) {
                return fail(POS_REJECTIONS);
            }
        }
    }
    for (int q = 0; q < 3; ++q) {
        // pairSatellites counted candidates. Since then observations may have been skipped or
        // rejected, so the minimum is tested again on what the filter accepted.
        if (model.abEnable[q] && m_counters.ausAccepted[q] < model.asMinCount[q]) {
            return fail(POS_BELOW_MINIMUM);
        }
    }

    // Dilution of precision on the first enabled frequency.
    const uint16_t accepted = m_counters.ausAccepted[dopFrequency];
    double dops[5] = {0.0, 0.0, 0.0, 0.0, 0.0}; // PDOP GDOP HDOP VDOP TDOP
    // Inverts the normal matrix in place; the dilution values are roots of sums over its diagonal,
    // which is ordered clock, north, east, up.
    const auto invertDop = [&dops](double* m) {
        double rhs[5] = {};
        int16_t singular = 0;
        POS::CAL::solvePacked(1, 5, m, rhs, 4, 1e-14, &singular, 0);
        const double qc = m[packedIndex(0, 0)], qn = m[packedIndex(1, 1)], qe = m[packedIndex(2, 2)],
                     qu = m[packedIndex(3, 3)];
        dops[0] = std::sqrt(qn + qe + qu);
        dops[1] = std::sqrt(qc + qn + qe + qu);
        dops[2] = std::sqrt(qn + qe);
        dops[3] = std::sqrt(qu);
        dops[4] = std::sqrt(qc);
    };
    double selected = 0.0;
    if (accepted >= 4) {
        double m[10];
        std::memcpy(m, dop, sizeof m);
        invertDop(m);
        // A kind outside 0..4 leaves 0, so the limit below does not bite.
        selected = s.m_lDopKind >= 0 && s.m_lDopKind <= 4 ? dops[s.m_lDopKind] : 0.0;
    }
    int16_t result = 0;
    // A static solution also rests on earlier epochs, so the geometry of this one alone does not
    // decide.
    if (filterMode != 3) {
        const bool establishedRover = stB.lType != 1 && stB.lMode != 0;
        const double limit = establishedRover ? s.m_fGdopLimit : 200.0;
        if (accepted < 3) {
            return fail(POS_TOO_FEW);
        }
        // Three satellites cannot fix three coordinates and a clock, and a poor geometry barely
        // can. The height of the last solution may then fill the gap.
        if (accepted == 3 || selected > limit) {
            if (stB.lMode == 0) {
                return fail(POS_TOO_FEW);
            }
            if (kind == 1) {
                return fail(POS_WEAK_GEOMETRY);
            }
            if (type == OBS_PHASE || !previousAvailable || s.m_lNoHeightAiding == 1) {
                // With three satellites selected is still 0, so the record names weak geometry.
                // The return code is the same in both cases.
                store.setStatus(record, selected > s.m_fGdopLimit ? POS_DOP_ABOVE_LIMIT : POS_WEAK_GEOMETRY);
                return POS_WEAK_GEOMETRY;
            }
            const double* upRow = stB.pos.adRotUp;
            double* row = f->pdRow;
            std::memset(row, 0, sizeof(double) * static_cast<size_t>(f->sStates + 1));
            double observed = 0.0;
            for (int i = 0; i < 3; ++i) {
                // The height is observed along the up direction as an offset from the stored
                // position, matching the position states. The variance of 0.01 means 0.1 m.
                row[first + i] = upRow[i];
                observed += upRow[i] * (previous.adXyz[i] - stB.pos.adXyz[i]);
            }
            row[f->sStates] = observed;
            const double aidVariance = 0.01;
            double aid = 0.0;
            POS::CAL::updateScalar(f, &aidVariance, &aid, 9.0);
            // The row is shared with the measurement update and is left empty.
            std::memset(row, 0, sizeof(double) * static_cast<size_t>(f->sStates + 1));
            if (aid < 0.0) {
                return fail(POS_TOO_FEW);
            }
            double m[10];
            std::memcpy(m, dop, sizeof m);
            // The height counts in the normal matrix relative to the observation variance: a
            // variance of 1 gives 1 / 0.01 = 100. This also makes the matrix invertible with three
            // satellites.
            m[packedIndex(3, 3)] += model.adVar[dopFrequency] / 0.01;
            invertDop(m);
            // The vertical was assumed and not measured, so the values that include it are set
            // huge. HDOP and TDOP remain meaningful.
            dops[0] = dops[1] = dops[3] = 1e10;
            double p[POS::CAL::FILTER_MAX_AREA];
            POS::CAL::udToCovariance(f->pdUD, f->sStates, p);
            for (int j = 0; j < 3; ++j) {
                for (int i = 0; i <= j; ++i) {
                    // The state keeps the aided height, but its variance along up is made enormous
                    // so that the stored covariance does not claim a measured height.
                    p[packedIndex(first + i, first + j)] += 1e12 * upRow[i] * upRow[j];
                }
            }
            POS::CAL::covarianceToUD(p, f->sStates);
            const int n = f->sStates;
            std::memcpy(f->pdUD, p, sizeof(double) * static_cast<size_t>(n * (n + 1) / 2));
            result = POS_HEIGHT_AIDED;
        }
    }

    double solution[3];
    if (kind == 1) {
        if (stB.lMode == 0) {
            return fail(POS_PAIR_BAD_TYPE);
        }
        for (int i = 0; i < 3; ++i) {
            solution[i] = f->pdState[first + i];
        }
    } else {
        double d2 = 0.0;
        for (int i = 0; i < 3; ++i) {
            solution[i] = stB.pos.adXyz[i] + f->pdState[first + i];
            d2 += f->pdState[first + i] * f->pdState[first + i];
        }
        const bool known = stB.lType == 1;
        // 1.7e14 is the square of about 13000 km. A station not yet established is then placed on
        // the same direction at a radius of 6350 km as a new start; an established one fails.
        if (!known && d2 > 1.7e14) {
            if (stB.lMode != 0) {
                return fail(POS_CORRECTION_TOO_LONG);
            }
            const double len = std::sqrt(solution[0] * solution[0] + solution[1] * solution[1] +
                                         solution[2] * solution[2]);
            for (int i = 0; i < 3; ++i) {
                stB.pos.adXyz[i] = solution[i] * 6350000.0 / len;
            }
            POS::CAL::blockFromXyz(&stB.pos);
            return fail(POS_REESTABLISHED);
        }
        // The partials hold only near the stored position. After a longer step the solution
        // becomes the new start position, and a later epoch solves again from there.
        if (!known && d2 > step->dMaxLenSq) {
            std::memcpy(stB.pos.adXyz, solution, sizeof solution);
            POS::CAL::blockFromXyz(&stB.pos);
            return fail(POS_REESTABLISHED);
        }
        // The correction is now short enough, so the station counts as established with this
        // observation type. Output waits for a later epoch.
        if (d2 <= step->dMaxLenSq && (stB.lMode == 0 || (!known && stB.lMode == 1))) {
            stB.lMode = type;
            stB.dEstablished = t;
            return fail(POS_REESTABLISHED);
        }
    }
    int16_t flags = accepted < 5 ? 0x100 : 0;
    // Epochs that failed above leave the old time, so the next time update spans the whole gap.
    f->dTime = t;
    // The residuals hold the observed values against B's stored position, so
    // their post-fit part is taken against the whole state: a static filter
    // or a propagated position enters the epoch with non-zero states.
    const int16_t statsResult = CPosRes::accumulateStats(t, &m_residuals, stats0, f->pdState, false);
    // This code replaces a height-aided status, but the solution is still stored.
    if (statsResult != 0) {
        result = statsResult;
    }

    CompInfoRecT out;
    initCompInfoRec(&out);
    if (stA.cCorrInUse) {
        // The age is stored in twentieths of its unit: 2.5 becomes 50.
        out.sCorrAge = static_cast<int16_t>(std::round(stA.dCorrAge * 20.0));
    }
    double sigma0 = 0.0, scale = 1.0;
    res.computeQuality(*f, in.iRow, type, covarianceArea, &sigma0, &scale, out.adCov);
    // Work on a copy, so the stored station position remains the reference for the next epoch. A
    // velocity is no position, so for it the rotation of the stored position is kept.
    POS::CAL::PosBlockT block = stB.pos;
    std::memcpy(block.adXyz, solution, sizeof solution);
    if (kind == 0) {
        POS::CAL::blockFromXyz(&block);
    }
    std::memcpy(out.adXyz, solution, sizeof solution);
    std::memcpy(out.adLocal, block.adGeo, sizeof out.adLocal);
    std::memcpy(out.adRotNorth, block.adRotNorth, sizeof out.adRotNorth);
    std::memcpy(out.adRotEast, block.adRotEast, sizeof out.adRotEast);
    std::memcpy(out.adRotUp, block.adRotUp, sizeof out.adRotUp);
    std::memcpy(out.aucStationData[0], stB.aucStationData, sizeof out.aucStationData[0]);
    std::memcpy(out.aucStationData[1], stA.aucStationData, sizeof out.aucStationData[1]);
    out.adClock[0] = f->pdState[0];
    out.adClock[1] = f->pdState[1];
    out.lQuality = type;
    out.lCombination = combMode;
    out.cStation = static_cast<uint8_t>(b);
    out.dSigma0 = sigma0;
    out.dScale = scale;
    out.lCovKind = 1;
    static_assert(sizeof m_counters <= sizeof out.aucCounters, "counters fit the record");
    std::memcpy(out.aucCounters, &m_counters, sizeof m_counters);
    for (int i = 0; i < 5; ++i) {
        out.afDop[i] = static_cast<float>(dops[i]);
    }
    // The last element holds the number of accepted satellites, not a dilution value.
    out.afDop[5] = accepted;
    out.dTime = t;
    out.dWeek = oB.week;
    out.sFlags = flags;
    out.sStatus = result;
    out.sSolutionStation = static_cast<int16_t>(b);
    out.sRefStation = static_cast<int16_t>(a);
    // The smoother is created on first use and stays with the caller through the pointer. If
    // memory is short the setting is switched off. It receives the record before it is stored, so
    // its changes can still enter.
    if (s.m_bHeightSmoother == 1 && kind == 0 && type == OBS_PHASE && filterMode == 0 && in.ppSmoother != nullptr) {
        if (*in.ppSmoother == nullptr) {
            *in.ppSmoother = new (std::nothrow) CHeightSmoother();
        }
        if (*in.ppSmoother != nullptr) {
            (*in.ppSmoother)->run(s, &out);
        } else {
            GetOwner()->general()->setHeightSmoother(0);
        }
    }
    step->lCombMode = configuredMode;
    store.storeRecord(out, record);
    return result;
}
