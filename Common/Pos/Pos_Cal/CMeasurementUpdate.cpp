/*
 * Runs one epoch through a scalar-update filter. UpdateEpoch saves the starting state in
 * m_adStart, pairs satellites, lets UpdateCode apply the code differences and then applies phase
 * satellite by satellite. Each observation is written into the filter's single shared row, so it
 * must be built, updated and read before the next one clears it. The sign of updateScalar's result
 * steers what follows: negative means rejected and leads to the slip tests or ResetAmbiguity,
 * otherwise the row feeds the DOP sums and the residual buffers. The accepted and rejected counts
 * decide the return code.
 */
#include "Pos/Pos_Cal/CMeasurementUpdate.h"
#include "Pos/Pos_Cal/CAmbFix.h"
#include "Pos/Pos_Cal/CAmbiguityKalman.h"
#include "Pos/Pos_Cal/CAmbiguityCheckReset.h"
#include "Pos/Pos_Cal/CAmbiguityTask.h"
#include "Pos/Pos_Cal/CCycleSlip.h"
#include "Pos/Pos_Cal/CFlags.h"
#include "Pos/Pos_Cal/CIndexArray.h"
#include "Pos/Pos_Cal/CPosRes.h"
#include "Pos/Pos_Cal/CPosUpdate.h"
#include "Pos/Pos_Cal/CProcControl.h"
#include "Pos/Pos_Cal/POS_CAL_AmbiguityPeers.h"
#include "Pos/Pos_Cal/POS_CAL_AmbiguityTable.h"
#include "Pos/Pos_Cal/POS_CAL_StationGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using POS::CAL::KalmanFilterT;
using POS::CAL::packedIndex;
using POS::CTL::StationObsSatT;

namespace {

// Ionosphere-free weights for L1 and L2. The code weights are applied as 2.5457 and minus 1.5457,
// so they sum to 1 and leave the geometric range unscaled. The phase weights are the same two
// multiplied by the wavelengths, turning cycles into metres. The variance weights are the squares
// of the code weights, so equal variances of 1 combine to about 8.87.
constexpr double IF_CODE1 = 2.54572778016316, IF_CODE2 = 1.54572778016316;
constexpr double IF_PHASE1 = 0.4844358892320762, IF_PHASE2 = -0.3774825110899295;
constexpr double IF_VAR1 = 6.4807299306944515, IF_VAR2 = 2.38927437036813;
constexpr uint32_t CODE_USABLE = 0x8000, PHASE_USABLE = 0x4000, HALF_CYCLE = 0x10;
constexpr uint32_t AVAIL_UNSMOOTHED = 0x20;
constexpr int MEASUREMENT_UPDATE_TROPO_SCALE_MODEL = 5, TROPO_NO_HEIGHT_MODEL = 6;

// Entries 0 and 2 both map to frequency 0 and so share one L1 ambiguity slot; only entry 1 is L2.
int8_t frequencyCode(int entry) { return entry == 1 ? 1 : 0; }
bool anyFlagOf(const uint8_t flags[3]) { return flags[0] || flags[1] || flags[2]; }

// Weight factor of the signal-to-noise values (quarter dB-Hz) of two
// channels: (60 / C/N0)^4 above 20 dB-Hz, else 1.
double snrFactor(uint8_t a, uint8_t b)
{
    // The weaker of the two channels decides. Raw values 160 and 180 give 40 dB-Hz and a factor of
    // 1.5^4, about 5.06. Above 60 dB-Hz the result drops below 1, which callers prevent from
    // lowering the variance by taking the maximum with the geometric weight.
    const double cn0 = std::min(a, b) / 4.0;
    return cn0 > 20.0 ? std::pow(60.0 / cn0, 4) : 1.0;
}

// The element just past the last state holds the innovation of the latest updateScalar call, so it
// must be read before another update overwrites it.
double innovation(const KalmanFilterT& f) { return f.pdState[f.sStates]; }

// The row's observed minus computed value at the state of the epoch's
// start: the residual statistics compare it with the epoch's whole state
// change, whatever the sequential updates (and slip repairs) did between.
double fromEpochStart(const KalmanFilterT& f, const double* start)
{
    // The element after the partials is the observed value. With a value of 1.5, a single partial
    // of 1 and a start state of 0.4, the result is 1.1.
    double value = f.pdRow[f.sStates];
    for (int i = 0; i < f.sStates; ++i) {
        value -= f.pdRow[i] * start[i];
    }
    return value;
}

// Clears one element more than there are states, because the observed value sits behind the
// partials. Partials left from the previous observation would otherwise enter the next one.
void clearRow(KalmanFilterT* f) { std::memset(f->pdRow, 0, sizeof(double) * static_cast<size_t>(f->sStates + 1)); }

// The position part of a row (line of sight less the height derivative of
// the troposphere) and the troposphere scale part.
void geometryRow(const EngineSettingsT& s, const POS::CAL::EngineStationsT& geo, const POS::CAL::ChannelGeoT& g,
                 KalmanFilterT* f)
{
    // States are ordered clocks, three position components, troposphere, ionosphere groups; every
    // index into the row depends on this order. A change of height also changes the troposphere
    // delay, hence the second term along the rover's up axis.
    double* position = f->pdRow + f->sClocks;
    const double* up = geo.aStation[1].pos.adRotUp;
    for (int i = 0; i < 3; ++i) {
        position[i] = g.adLos[i] - (s.m_meteo.lModel != TROPO_NO_HEIGHT_MODEL ? g.dTropoDh * up[i] : 0.0);
    }
    // The scale partial is set only when the filter really has a troposphere state; without that
    // check the index would fall on the state that follows the position.
    if (s.m_meteo.lModel == MEASUREMENT_UPDATE_TROPO_SCALE_MODEL && s.m_lFloatOnly == 1 && f->sTropos > 0) {
        f->pdRow[f->sClocks + 3] = g.dTropoWet;
    }
}

} // namespace

bool CMeasurementUpdate::predict(KalmanFilterT* f, double variance, double* innovationVariance, double* residual)
{
    double result = 0.0;
    // An outlier limit of zero makes updateScalar refuse any nonzero innovation, so the state
    // stays untouched while the innovation and its variance still come back. The variance arrives
    // with a negative sign on rejection, hence the fabs.
    POS::CAL::updateScalar(f, &variance, &result, 0.0);
    *innovationVariance = std::fabs(result);
    *residual = innovation(*f);
    return result < 0.0;
}

// Adds one observation to the packed normal matrix for clock, north, east and up. The row's
// position partials are rotated into local axes first, so horizontal and vertical precision can be
// separated later. The east axis has no component along the Earth's axis, so its third term is
// left out.
void CMeasurementUpdate::addToDop(const POS::CAL::EngineStationsT& geo, const double* a, double acc[10]) const
{
    const POS::CAL::PosBlockT& p = geo.aStation[1].pos;
    const double v[4] = {1.0, p.adRotNorth[0] * a[0] + p.adRotNorth[1] * a[1] + p.adRotNorth[2] * a[2],
                         p.adRotEast[0] * a[0] + p.adRotEast[1] * a[1],
                         p.adRotUp[0] * a[0] + p.adRotUp[1] * a[1] + p.adRotUp[2] * a[2]};
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i <= j; ++i) {
            acc[packedIndex(i, j)] += v[i] * v[j];
        }
    }
}

// Works in place: after the two solver passes the accumulator no longer holds the sums but the
// cofactors, whose diagonal is read in the order time, north, east, up. Cofactors of 1 for north
// and east and 4 for up give HDOP 1.41, VDOP 2 and PDOP 2.45.
void CMeasurementUpdate::writeDop(double acc[10], int16_t count, EpochDopT* dop)
{
    double rhs[5] = {};
    int16_t singular = 0;
    POS::CAL::solvePacked(1, 1, acc, rhs, 4, 1e-14, &singular, 0);
    POS::CAL::solvePacked(4, 5, acc, rhs, 4, 1e-14, &singular, 0);
    const double qt = acc[packedIndex(0, 0)], qn = acc[packedIndex(1, 1)], qe = acc[packedIndex(2, 2)],
                 qu = acc[packedIndex(3, 3)];
    dop->fPdop = static_cast<float>(std::sqrt(qn + qe + qu));
    dop->fGdop = static_cast<float>(std::sqrt(qt + qn + qe + qu));
    dop->fHdop = static_cast<float>(std::sqrt(qn + qe));
    dop->fVdop = static_cast<float>(std::sqrt(qu));
    dop->fTdop = static_cast<float>(std::sqrt(qt));
    dop->sCount = count;
}

// Mode 0 resets after every rejection. Otherwise a slot is reset while it is young (under 11
// epochs) or has been missing longer than it was observed, and mode 1 adds a limit on the missing
// count. With 30 epochs and 12 missing, mode 1 resets and mode 2 keeps the ambiguity. A satellite
// without a slot has nothing to reset.
bool CMeasurementUpdate::ShouldResetAfterRejection(const EngineSettingsT& s, int8_t sat, int8_t freq) const
{
    if (s.m_lResetMode == 0) {
        return true;
    }
    const int16_t k = m_peers->pIndex->FindSlot(sat, freq, 1);
    if (k < 0) {
        return false;
    }
    const IndexSlotT& slot = m_peers->pIndex->slot(k);
    return slot.lEpochs < 11 || slot.lEpochs < slot.lMissing || (s.m_lResetMode == 1 && slot.lMissing > 10);
}

// Ambiguity states are kept in cycles, so the repair is added without a wavelength. A satellite
// without a slot is silently ignored.
void CMeasurementUpdate::AddCycles(int8_t sat, int entry, double cycles, KalmanFilterT* f) const
{
    const int16_t k = m_peers->pIndex->FindSlot(sat, frequencyCode(entry), 1);
    if (k >= 0) {
        f->pdState[CAmbiguityKalman::FirstAmbState(*f) + k] += cycles;
    }
}

// Restarts an ambiguity together with the states tied to it. Losing L1 also restarts the L2 state,
// if L2 phase is used separately, and the satellite's ionosphere state, since their estimates were
// formed with the discarded value. Only the requested slot is reset in the index array.
void CMeasurementUpdate::ResetAmbiguity(int8_t sat, int8_t freq, const EngineSettingsT& s, KalmanFilterT* f)
{
    CIndexArray& index = *m_peers->pIndex;
    const int16_t k = index.FindSlot(sat, freq, 1);
    if (k < 0) {
        return;
    }
    const int16_t first = CAmbiguityKalman::FirstAmbState(*f);
    const int16_t companion = freq == 0 && s.m_abUsePhase[1] && s.m_lSingleAmbMode != 1 ? index.FindSlot(sat, 1, 1)
                                                                                          : int16_t(-1);
    const int16_t group = index.GetSatGroup(sat);
    // Element 0 is the number of entries that follow, so the array has room for the ambiguity, its
    // companion and the ionosphere state. Another dependent state needs a larger array.
    int16_t list[1 + 3] = {0};
    index.ResetSlot(k, true);
    list[++list[0]] = static_cast<int16_t>(first + k);
    if (companion >= 0 && companion < f->sAmbs) {
        list[++list[0]] = static_cast<int16_t>(first + companion);
    }
    if (f->sIonos > 0 && group >= 0) {
        list[++list[0]] = static_cast<int16_t>(f->sClocks + 3 + f->sTropos + group);
    }
    m_peers->pCheckReset->ResetStates(f, list);
}

// Expects the observation's row to be in the filter already. It first predicts without updating,
// then converts the residual to cycles and lets CCycleSlip choose between keeping, repairing and
// giving up. When it returns SLIP_NOT_APPLIED the caller's result has not been written, so a
// negative value from an earlier update still stands.
CMeasurementUpdate::SlipResultT CMeasurementUpdate::TestSlipAndRepair(const FloatEpochT& e, const SlipTestT& t,
                                                                      double* result)
{
    KalmanFilterT* f = e.pFilter;
    StationObsSatT& ref = e.pObs[0].sat[t.iReference];
    StationObsSatT& rov = e.pObs[1].sat[t.iRover];
    const int p = t.iEntry;
    double v = 0.0, r = 0.0;
    const bool rejected = predict(f, t.dVariance, &v, &r);
    const bool half = ((ref.flags[p] | rov.flags[p]) & HALF_CYCLE) != 0;
    const double x = r / t.dLambda;
    const PosStatsT& stats = f->pStats[0];
    const double sigma = CCycleSlip::residualSigma(v, t.dLambda, stats.life.dVtPv,
                                                   static_cast<int32_t>(stats.life.dObservations - stats.life.dStates),
                                                   half);
    // A suspicion on L1 is passed on to L2 of the same satellite. The phase loop handles entry 1
    // after entry 0, so L2 then gets its own slip test even if its receiver flagged nothing.
    if ((p == 0 || p == 2) && e.pSettings->m_abUsePhase[1]) {
        e.pSlips[0].acSlip[t.iReference][1] = 1;
    }
    if (rejected && v > 1e20) {
        // the ambiguity is not determined yet: nothing to test against
        POS::CAL::updateScalar(f, &t.dVariance, result, 9.0);
        return SLIP_ACCEPTED;
    }
    if (!rejected) {
        return SLIP_NOT_APPLIED;
    }
    const int8_t sat = rov.prn;
    const CCycleSlip::DecisionT d = CCycleSlip::decide(x, sigma, half);
    const double bound = 3.0 * sigma;
    switch (d.action) {
    case CCycleSlip::SLIP_WITHIN_BOUND:
        POS::CAL::updateScalar(f, &t.dVariance, result, d.dOutlierLimit);
        m_peers->pSlipLog->LogEvent(sat, static_cast<uint8_t>(p), 0.0, x, bound, 0);
        return SLIP_APPLIED;
    case CCycleSlip::SLIP_REPAIR:
        // The filter state and the fixing stage must move by the same number of cycles, or the two
        // would disagree on this ambiguity. The shift comes before the update so that the row is
        // compared with the repaired state. For a residual of 3.04 and a repair of 3 cycles, 0.04
        // is logged as remaining.
        AddCycles(sat, p, d.dCycles, f);
        m_peers->pFix->AddCycles(sat, frequencyCode(p), d.dCycles);
        POS::CAL::updateScalar(f, &t.dVariance, result, d.dOutlierLimit);
        m_peers->pSlipLog->LogEvent(sat, static_cast<uint8_t>(p), d.dCycles, x - d.dCycles, bound, 1);
        return SLIP_APPLIED;
    case CCycleSlip::SLIP_UNREPAIRABLE:
        break;
    }
    // Withdraws the phase at both receivers. After an L1 failure L2 goes too, so the later pass
    // over entry 1 cannot use it. The caller still carries out its normal update for the current
    // row if it has not done so yet.
    ref.flags[p] &= ~PHASE_USABLE;
    rov.flags[p] &= ~PHASE_USABLE;
    if (p == 0 || p == 2) {
        ref.flags[1] &= ~PHASE_USABLE;
        rov.flags[1] &= ~PHASE_USABLE;
    }
    return SLIP_NOT_APPLIED;
}

// Here the ambiguity belongs to a combination of L1 and L2, so a slip on either frequency is not a
// whole number of L1 cycles and no repair is tried. The ambiguity is either kept or restarted, and
// the residual and bound are measured in L1 wavelengths.
CMeasurementUpdate::SlipResultT CMeasurementUpdate::TestSlipIonoFree(const FloatEpochT& e, const SlipTestT& t,
                                                                     double* result)
{
    KalmanFilterT* f = e.pFilter;
    double v = 0.0, r = 0.0;
    const bool rejected = predict(f, t.dVariance, &v, &r);
    if (rejected && v > 1e20) {
        POS::CAL::updateScalar(f, &t.dVariance, result, 9.0);
        return SLIP_ACCEPTED;
    }
    if (!rejected) {
        return SLIP_NOT_APPLIED;
    }
    const int8_t sat = e.pObs[1].sat[t.iRover].prn;
    const double x = r / t.dLambda;
    const double bound = 3.0 * std::sqrt(v) / t.dLambda;
    // The prediction must be sharp enough to rule out a slip as well as agree with the residual. A
    // bound of 0.12 with a residual of 0.05 keeps the ambiguity; a bound of 0.4 with the same
    // residual resets it.
    if (bound < 0.3 && bound > std::fabs(x)) {
        POS::CAL::updateScalar(f, &t.dVariance, result, 9.0);
        m_peers->pSlipLog->LogEvent(sat, static_cast<uint8_t>(t.iEntry), 0.0, x, bound, 0);
        return SLIP_ACCEPTED;
    }
    // The reset keeps the row (the ambiguity starts again from this epoch).
    ResetAmbiguity(sat, 0, *e.pSettings, f);
    m_peers->pSlipLog->LogEvent(sat, static_cast<uint8_t>(t.iEntry), x, x, bound, 2);
    POS::CAL::updateScalar(f, &t.dVariance, result, 9.0);
    return SLIP_APPLIED;
}

// Builds one row per usable code entry and updates the filter at once, so each observation is
// tested against a state that already contains the earlier ones. m_adStart must hold the epoch's
// starting state before the call, because the residual buffer is filled relative to it. The caller
// supplies zeroed counters, which are only incremented here.
int16_t CMeasurementUpdate::UpdateCode(const FloatEpochT& e, const int8_t refList[12], const int8_t rovList[12],
                                       int16_t rejected[3], int16_t accepted[3], double varianceFactor)
{
    const EngineSettingsT& s = *e.pSettings;
    KalmanFilterT* f = e.pFilter;
    CIndexArray& index = *m_peers->pIndex;
    const POS::CTL::StationObsT& refObs = e.pObs[0];
    const POS::CTL::StationObsT& rovObs = e.pObs[1];
    const bool l1Phase = s.m_abUsePhase[0] || s.m_abUsePhase[2];
    const bool fixedCheck = anyFlagOf(s.m_abUsePhase) && !m_peers->pFlags->isFlag5();
    const int16_t fixedCount = fixedCheck ? index.CountFixed(l1Phase ? 0 : 1) : 0;
    const bool singleAmb = s.m_lSingleAmbMode == 1;
    const bool ionoFree = singleAmb && (s.m_abUseCode[0] || s.m_abUseCode[2]) && s.m_abUseCode[1];
    int firstCode = -1;
    // The first enabled code entry is the only one that feeds the DOP sums, so a satellite with
    // several codes counts once.
    for (int i = 0; i < 3 && firstCode < 0; ++i) {
        firstCode = s.m_abUseCode[i] ? i : -1;
    }
    const bool smoothed = !((refObs.avail_flg | rovObs.avail_flg) & AVAIL_UNSMOOTHED) && refObs.smooth_int >= 1 &&
                          rovObs.smooth_int >= 1;
    double acc[10] = {};
    for (int k = 0; k < 12; ++k) {
        if (rovList[k] < 0) {
            continue;
        }
        const StationObsSatT& ref = refObs.sat[refList[k]];
        const StationObsSatT& rov = rovObs.sat[rovList[k]];
        const POS::CAL::ChannelGeoT& gR = e.pGeometry->aGeo[1][rovList[k]];
        const POS::CAL::ChannelGeoT& gS = e.pGeometry->aGeo[0][refList[k]];
        const int8_t sat = rov.prn;
        // Skipping starts only with at least two fixed ambiguities. A satellite stays in if any
        // frequency in use is still unfixed.
        if (fixedCheck && fixedCount >= 2) {
            // a satellite whose ambiguities are all fixed adds nothing
            bool unfixed = false;
            for (int8_t freq : {int8_t(0), int8_t(1)}) {
                if ((freq == 0 ? l1Phase : s.m_abUsePhase[1]) && !index.IsFixed(index.GetSlot(sat, freq, -1))) {
                    unfixed = true;
                }
            }
            if (!unfixed) {
                continue;
            }
        }
        const auto usable = [&](int i) {
            return s.m_abUseCode[i] && (ref.flags[i] & CODE_USABLE) && (rov.flags[i] & CODE_USABLE);
        };
        for (int i = 0; i < 3; ++i) {
            // In single-ambiguity mode L2 code enters through the combination and must not be
            // applied again by itself, unless it is the only code enabled.
            if (!usable(i) || (singleAmb && i == 1 && firstCode != 1)) {
                continue;
            }
            clearRow(f);
            geometryRow(s, *e.pGeometry, gR, f);
            CAmbiguityTask::SetClockPartials(s, f->pdRow, 1 + i);
            const double dRange = gR.dRange - gS.dRange;
            const auto delta = [&](int j) {
                return (rov.range[j] + gR.adCorrMetres[j]) - (ref.range[j] + gS.adCorrMetres[j]);
            };
            double variance = 0.0;
            if (ionoFree && i != 1) {
                // Without L2 the combination cannot be formed for any L1 entry, so the whole
                // satellite is left.
                if (!usable(1)) {
                    break;
                }
                f->pdRow[f->sStates] = IF_CODE1 * delta(i) - IF_CODE2 * delta(1) - dRange;
                variance = IF_VAR1 * s.m_adCodeVar[i] + IF_VAR2 * s.m_adCodeVar[1];
            } else {
                f->pdRow[f->sStates] = delta(i) - dRange;
                variance = s.m_adCodeVar[i];
            }
            double factor = gR.dWeight;
            if (!smoothed) {
                if (s.m_lSnrWeighting == 1) {
                    factor = std::max(snrFactor(ref.sn[i], rov.sn[i]), gR.dWeight);
                }
            } else {
                // Longer smoothing lowers the variance, up to a full reduction at 20 smoothing
                // intervals. With a lock of 100, an interval of 10 and a smoothing factor of 0.8,
                // part is 0.5 and the geometric weight is multiplied by 0.6. The earlier check
                // that the interval is at least 1 keeps the divisor from being zero.
                const double lock = std::min(ref.cont[1], rov.cont[1]);
                const double part = lock / (20.0 * rovObs.smooth_int);
                factor = (1.0 - (part < 1.0 ? part : 1.0) * s.m_dSmoothFactor) * gR.dWeight;
            }
            variance *= factor;
            if (s.m_lFloatOnly == 1) {
                variance *= varianceFactor;
            }
            double result = 0.0;
            POS::CAL::updateScalar(f, &variance, &result, 9.0);
            if (result < 0.0) {
                ++rejected[i];
                index.MarkUnused(sat, frequencyCode(i));
            } else {
                if (i == firstCode) {
                    addToDop(*e.pGeometry, f->pdRow + f->sClocks, acc);
                }
                // Dividing varianceFactor by the variance cancels the extra scaling applied in
                // float-only mode, so the statistics see the observation's own weight.
                CPosRes::addResidual(&e.pResiduals[0], varianceFactor / variance, f->pdRow, fromEpochStart(*f, m_adStart),
                                     static_cast<uint8_t>(sat), f->sStates);
                ++accepted[i];
                index.MarkUsed(sat, frequencyCode(i), static_cast<int16_t>(gR.dZenith));
            }
        }
    }
    clearRow(f);
    // Four unknowns need at least four satellites before the normal matrix can be inverted.
    if (firstCode >= 0 && accepted[firstCode] > 3) {
        writeDop(acc, accepted[firstCode], e.pDop);
    }
    return 0;
}

// Chooses the pairing, applies code before phase and then judges the epoch. Flag 5 marks an epoch
// without phase: it is set when phase is disabled or its pairing fails, and it skips the whole
// phase loop. Each way out calls EndEpoch once, so a new early return must do the same or the
// index array misses the end of the epoch.
int16_t CMeasurementUpdate::UpdateEpoch(const FloatEpochT& e, PhaseCountsT* counts)
{
    const EngineSettingsT& s = *e.pSettings;
    KalmanFilterT* f = e.pFilter;
    CIndexArray& index = *m_peers->pIndex;
    CFlags& flags = *m_peers->pFlags;
    std::memset(counts, 0, sizeof *counts);
    double acc[10] = {};
    const bool singleAmb = s.m_lSingleAmbMode == 1;
    const bool floatOnly = s.m_lFloatOnly == 1;
    uint8_t seen[1 + POS::CAL::AMB_SLOTS] = {0};

    // The state before the update gives the corrections of the statistics.
    std::copy(f->pdState, f->pdState + f->sStates, m_adStart);

    int8_t refList[12], rovList[12];
    const auto pair = [&](int32_t type, int32_t comb, bool slipCheck) {
        return m_peers->pPosUpdate->pairSatellites(*e.pGeometry, e.pSlips, e.pObs, s, type, comb, slipCheck, 0, 1,
                                                   refList, rovList);
    };
    int16_t minPhase[3] = {s.m_asMinPhaseSats[0], s.m_asMinPhaseSats[1], s.m_asMinPhaseSats[2]};
    int dopEntry = -1;
    if (anyFlagOf(s.m_abUsePhase)) {
        for (int p = 0; p < 3 && dopEntry < 0; ++p) {
            dopEntry = s.m_abUsePhase[p] ? p : -1;
        }
        const int32_t comb = singleAmb ? 4 : 1;
        int16_t rc = 0;
        int32_t retryComb = comb;
        // With a valid fix one common minimum replaces the limits per entry.
        if (m_peers->pFix->IsFixValid()) {
            std::fill(minPhase, minPhase + 3, s.m_usMinPhaseSatsFixed[0]);
            rc = pair(OBS_PHASE, comb, false);
            retryComb = 1;
        } else {
            const bool anyFixed = index.CountFixed(AMB_FREQ_ANY) > 0;
            rc = pair(floatOnly ? OBS_PHASE : OBS_CODE_DIFF_PHASE_COUNTS, comb, anyFixed && !floatOnly);
        }
        if (rc != 0) {
            // Falls back to code when no phase pairing is found. The lists are filled again by
            // this call, so the code update works on the new pairs.
            if (pair(OBS_CODE_DIFF, retryComb, false) != 0) {
                index.EndEpoch(seen);
                return FLOAT_NO_PAIRS;
            }
            flags.setFlag5();
        }
    } else {
        flags.setFlag5();
        if (pair(OBS_CODE_DIFF, 1, false) != 0) {
            index.EndEpoch(seen);
            return FLOAT_NO_PAIRS;
        }
    }

    int16_t codeRejected[3] = {}, codeAccepted[3] = {};
    UpdateCode(e, refList, rovList, codeRejected, codeAccepted,
               floatOnly && singleAmb ? s.m_dStaticVarFactor : 1.0);

    int dopCount = 0;
    if (!flags.isFlag5()) {
        const int entries = singleAmb ? 1 : 3;
        for (int k = 0; k < 12; ++k) {
            if (rovList[k] < 0) {
                continue;
            }
            StationObsSatT& ref = e.pObs[0].sat[refList[k]];
            StationObsSatT& rov = e.pObs[1].sat[rovList[k]];
            const POS::CAL::ChannelGeoT& gR = e.pGeometry->aGeo[1][rovList[k]];
            const POS::CAL::ChannelGeoT& gS = e.pGeometry->aGeo[0][refList[k]];
            const int8_t sat = rov.prn;
            // Satellite 5 gives bit 4, value 16. Numbers outside 1 to 32 give no bit, which avoids
            // an invalid shift; they are still counted.
            const uint32_t satBit = sat >= 1 && sat <= 32 ? 1u << (sat - 1) : 0u;
            bool l1Rejected = false;
            for (int p = 0; p < entries; ++p) {
                if (!s.m_abUsePhase[p]) {
                    continue;
                }
                const int8_t freq = frequencyCode(p);
                const int16_t slot = index.GetSlot(sat, freq, static_cast<int16_t>(gS.dZenith));
                if (p == 1 && l1Rejected) {
                    // the L2 observation of a satellite whose L1 failed is left out
                    ++counts->asRejected[1];
                    counts->aulRejectedSats[1] |= satBit;
                    continue;
                }
                const auto phaseUsable = [&](int q) {
                    return (ref.flags[q] & PHASE_USABLE) && (rov.flags[q] & PHASE_USABLE);
                };
                // The ionosphere-free combination needs the L2 phase too.
                if (slot < 0 || !phaseUsable(p) || (singleAmb && !phaseUsable(1))) {
                    continue;
                }
                const double lambda = p == 1 ? POS::CAL::L2_WAVELENGTH : POS::CAL::L1_WAVELENGTH;
                clearRow(f);
                geometryRow(s, *e.pGeometry, gR, f);
                CAmbiguityTask::SetClockPartials(s, f->pdRow, 4 + p);
                // The state is in cycles and the row in metres, so the partial is a wavelength.
                // The ionosphere-free ambiguity is expressed in L1 cycles.
                f->pdRow[CAmbiguityKalman::FirstAmbState(*f) + slot] = singleAmb ? POS::CAL::L1_WAVELENGTH : lambda;
                if (f->sIonos > 0) {
                    const int16_t group = index.GetSatGroup(sat);
                    if (group >= 0) {
                        // The ionosphere state is a vertical delay, mapped to the line of sight by
                        // the cosine of the zenith angle: at 60 degrees the partial for L1 is 2.
                        // L2 is scaled up by its own factor.
                        f->pdRow[f->sClocks + 3 + f->sTropos + group] =
                            (p == 1 ? POS::CAL::L2_IONO_FACTOR : 1.0) / std::cos(gR.dZenith * POS::CAL::DEG_TO_RAD);
                    }
                }
                const auto cycles = [&](int q) {
                    return (rov.phase[q] + gR.adCorrCycles[q]) - (ref.phase[q] + gS.adCorrCycles[q]);
                };
                const double dRange = gR.dRange - gS.dRange;
                double variance = 0.0;
                if (singleAmb) {
                    f->pdRow[f->sStates] = IF_PHASE1 * cycles(0) + IF_PHASE2 * cycles(1) - dRange;
                    variance = IF_VAR1 * s.m_adPhaseVar[0] + IF_VAR2 * s.m_adPhaseVar[1];
                } else {
                    f->pdRow[f->sStates] = lambda * cycles(p) - dRange;
                    variance = s.m_adPhaseVar[p];
                }
                const double factor =
                    s.m_lSnrWeighting == 1 ? std::max(snrFactor(ref.sn[p], rov.sn[p]), gR.dWeight) : gR.dWeight;
                variance *= factor;

                const SlipTestT test{variance, lambda, refList[k], rovList[k], p};
                const auto slipTest = [&](double* result) {
                    return singleAmb ? TestSlipIonoFree(e, test, result) : TestSlipAndRepair(e, test, result);
                };
                const bool slipFlagged = e.pSlips[0].acSlip[refList[k]][p] || e.pSlips[1].acSlip[rovList[k]][p];
                double result = -1.0;
                bool applied = false, tested = false, countsTwice = false;
                // A flagged observation is tested before it can touch the filter. In mode 3 the
                // flag is ignored here and only a rejected update leads to the test.
                if (s.m_lPhaseCheck != 3 && slipFlagged) {
                    tested = true;
                    const SlipResultT r = slipTest(&result);
                    countsTwice = r == SLIP_ACCEPTED;
                    applied = r != SLIP_NOT_APPLIED;
                    // The test has already taken the observation as good, so the result is made
                    // positive whatever the update returned.
                    if (countsTwice) {
                        result = 1.0;
                    }
                }
                if (!applied) {
                    POS::CAL::updateScalar(f, &variance, &result, s.m_dPhaseOutlierLimit);
                    // Modes 1 and 2 accept the rejection as it stands. So does rover mode 2 until
                    // five satellites are accepted on this entry. An observation already tested
                    // above is not tested twice.
                    const bool noSlipTest = s.m_lPhaseCheck == 1 || s.m_lPhaseCheck == 2 ||
                                            (e.lRoverMode == 2 && counts->asAccepted[p] < 5);
                    if (result < 0.0 && !noSlipTest && !tested) {
                        const SlipResultT r = slipTest(&result);
                        countsTwice = r == SLIP_ACCEPTED;
                        if (countsTwice) {
                            result = 1.0;
                        }
                    }
                }
                if (result < 0.0) {
                    ++counts->asRejected[p];
                    counts->aulRejectedSats[p] |= satBit;
                    // Entry 1 does not set this, so a failed L2 never drags L1 down, while a
                    // failed entry 0 excludes L2 of the same satellite.
                    l1Rejected = l1Rejected || p != 1;
                    index.ClearObserved(slot);
                    if (ShouldResetAfterRejection(s, sat, freq)) {
                        const double x = innovation(*f) / lambda;
                        // A rejected result is the negated innovation variance, so its square root
                        // gives sigma. The residual is read before the reset.
                        m_peers->pSlipLog->LogEvent(sat, static_cast<uint8_t>(p), 0.0, x,
                                                    3.0 * std::sqrt(-result) / lambda, 3);
                        ResetAmbiguity(sat, freq, s, f);
                    }
                } else {
                    e.pSlips[0].acSlip[refList[k]][p] = 0;
                    e.pSlips[1].acSlip[rovList[k]][p] = 0;
                    // The combination used both phases, so accepting it settles the L2 flag as
                    // well.
                    if (singleAmb) {
                        e.pSlips[0].acSlip[refList[k]][1] = 0;
                        e.pSlips[1].acSlip[rovList[k]][1] = 0;
                    }
                    index.MarkObserved(slot, rov.sn[p]);
                    ++counts->asAccepted[p];
                    counts->aulAcceptedSats[p] |= satBit;
                    if (p == dopEntry) {
                        addToDop(*e.pGeometry, f->pdRow + f->sClocks, acc);
                        dopCount += countsTwice ? 2 : 1;
                    }
                    CPosRes::addResidual(&e.pResiduals[1], 1.0 / variance, f->pdRow, fromEpochStart(*f, m_adStart),
                                         static_cast<uint8_t>(sat), f->sStates);
                }
                // The shorter lock of the two receivers counts, for accepted and rejected
                // observations alike; the combination is only as old as its younger frequency.
                int16_t lock = std::min(e.pSlips[0].asLock[refList[k]][p], e.pSlips[1].asLock[rovList[k]][p]);
                if (singleAmb) {
                    for (int q = 0; q < 2; ++q) {
                        lock = std::min({lock, e.pSlips[0].asLock[refList[k]][q], e.pSlips[1].asLock[rovList[k]][q]});
                    }
                }
                index.SetLock(slot, lock);
            }
        }
        clearRow(f);
    }

    // Phase DOP replaces the one UpdateCode may have written. dopCount stays zero when no phase
    // entry is enabled, so dopEntry is never used as an index while it is -1.
    if (dopCount > 3) {
        writeDop(acc, static_cast<int16_t>(counts->asAccepted[dopEntry]), e.pDop);
    }
    index.EndEpoch(seen);
    double corrections[POS::CAL::FILTER_MAX_STATES] = {};
    // Taken after the last update, so the differences cover the slip repairs and resets too, and
    // match the residuals, which refer to the same starting state.
    for (int i = 0; i < f->sStates; ++i) {
        corrections[i] = f->pdState[i] - m_adStart[i];
    }
    CPosRes::updateStats(e.pObs[1].tow, &e.pResiduals[1], &e.pResiduals[0], f->pStats, f->sClocks, corrections);

    if (floatOnly) {
        // In float-only mode one sufficient entry is enough: either its phase minimum or four
        // accepted codes.
        for (int p = 0; p < 3; ++p) {
            if (counts->asAccepted[p] >= minPhase[p] || codeAccepted[p] >= 4) {
                return 0;
            }
        }
        return FLOAT_NO_PAIRS;
    }
    for (int p = 0; p < 3; ++p) {
        const int16_t ok = counts->asAccepted[p];
        const bool phaseRejected = counts->asRejected[p] > 0;
        // Here a single failing entry rejects the epoch. With a minimum of 4, exactly 4 accepted
        // and one rejected phase fail, since nothing is left to confirm them; with a minimum of 5,
        // exactly 5 pass this condition. Rejections also fail while the ambiguities average under
        // three epochs, and fixed ambiguities need the minimum even without any rejection.
        const bool failed = (codeRejected[p] > 0 && codeAccepted[p] < 4) ||
                            (phaseRejected && (ok < minPhase[p] || (ok == minPhase[p] && minPhase[p] < 5))) ||
                            (phaseRejected && index.AverageEpochs() < 3) ||
                            (s.m_abUsePhase[p] && index.CountFixed(frequencyCode(p)) > 0 && ok < minPhase[p]);
        if (failed) {
            flags.setFlag3();
            return FLOAT_EPOCH_REJECTED;
        }
    }
    return 0;
}
