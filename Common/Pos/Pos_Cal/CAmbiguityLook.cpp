/*
 * Runs the integer search on a frozen copy of the float filter and decides whether its result
 * becomes the new fix. PrepareSearch tests the float solution, copies filter, settings and index
 * snapshot and sets the pending flag; RunSearch later takes that copy, pins a reference ambiguity
 * per frequency, lets SearchStrategy search and validate, and stores or clears the fix. Both work
 * under one lock. A variance of zero marks an ambiguity as not searched, and this is how
 * satellites are left out between attempts.
 */
#include "Pos/Pos_Cal/CAmbiguityLook.h"
#include "Pos/Pos_Cal/CAmbFix.h"
#include "Pos/Pos_Cal/CAmbiguityKalman.h"
#include "Pos/Pos_Cal/CIndexArray.h"
#include "Pos/Pos_Cal/CInitMode.h"
#include "Pos/Pos_Cal/COSShellPsi.h"
#include "Pos/Pos_Cal/CTimeManagement.h"
#include "Pos/Pos_Cal/POS_CAL_AmbiguityPeers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

using POS::CAL::KalmanFilterT;
using POS::CAL::packedIndex;

namespace {

constexpr double SEARCHED = 0.001;
// Reciprocal squared wavelengths of L1 and L2 and their mixed product, which turn variances in
// square metres into square cycles. GAMMA is the squared frequency ratio, (77 / 60)^2, by which
// the ionospheric delay on L2 exceeds that on L1.
constexpr double INV_L1_SQ = 27.615397775936355, INV_L2_SQ = 16.76765592736901, INV_L1L2 = 21.518491773456898;
constexpr double GAMMA = 1.6469444444444443, GAMMA_SQ = 2.7124260030864193;
constexpr int MAX_GROUPS = 12;

double roundHalfAwayForLook(double x) { return std::trunc(x < 0.0 ? x - 0.5 : x + 0.5); }

bool l1Phase(const EngineSettingsT& s) { return s.m_abUsePhase[0] || s.m_abUsePhase[2]; }

} // namespace

CAmbiguityLook::~CAmbiguityLook()
{
    // The peers must outlive this object as long as the lock exists. Cleanup clears the handle, so
    // the lock is not deleted twice.
    if (m_hLock != nullptr) {
        m_peers->pShell->deleteMutex(m_hLock);
    }
}

void CAmbiguityLook::Init()
{
    // The search is handed over between tasks under this lock: none, no search.
    if (m_hLock == nullptr && m_peers->pShell->createMutex(&m_hLock) != 0) {
        throw std::bad_alloc();
    }
    Reset();
}

void CAmbiguityLook::Cleanup()
{
    m_peers->pShell->deleteMutex(m_hLock);
    m_hLock = nullptr;
    m_peers->pFix->Cleanup();
}

void CAmbiguityLook::Reset()
{
    ClearSearchCopy();
    // The validation count is the one part of the result that survives a reset.
    const int16_t validations = m_Result.sValidations;
    std::memset(&m_Result, 0, sizeof m_Result);
    m_Result.sValidations = validations;
    std::memset(m_aCand, 0, sizeof m_aCand);
    std::memset(m_aSubCand, 0, sizeof m_aSubCand);
    std::memset(m_aBestSubCand, 0, sizeof m_aBestSubCand);
    std::memset(m_adVar, 0, sizeof m_adVar);
    std::memset(m_adSubVar, 0, sizeof m_adSubVar);
    std::memset(m_adSavedCov, 0, sizeof m_adSavedCov);
    m_peers->pFix->Reset();
    m_bBusy = 0;
    m_bPending = 0;
}

void CAmbiguityLook::ClearSearchCopy()
{
    m_Copy = KalmanFilterT{};
    m_Copy.dTime = -1.0;
}

int32_t CAmbiguityLook::PrepareSearch(const KalmanFilterT& live, double epochTime, double baseline,
                                      const EngineSettingsT& settings, int32_t initMode)
{
    CIndexArray& index = *m_peers->pIndex;
    // Returning 0 does not mean that a search was handed over: no float ambiguities, a running
    // search and too few observations also give 0. Only the pending flag tells.
    if (index.CountFloat(AMB_FREQ_ANY) == 0 || m_bBusy) {
        return 0;
    }
    // The caller does not wait here: if the lock is taken, its code is returned and this epoch is
    // not offered to the search.
    const int32_t rc = m_peers->pShell->tryLock(m_hLock);
    if (rc != 0) {
        return rc;
    }
    const auto done = [this](int32_t code) {
        m_peers->pShell->unlock(m_hLock);
        return code;
    };
    m_Settings = settings;
    // Combination 2 is settled here by baseline length, in the private copy of the settings: 4
    // below 10000, which drops the weakest satellite first, otherwise 3, which drops the lowest.
    if (m_Settings.m_lSearchCombination == 2) {
        m_Settings.m_lSearchCombination = baseline < 10000.0 ? 4 : 3;
    }
    index.SetFirstAmbState(CAmbiguityKalman::FirstAmbState(live));

    // Phase residuals are statistics block 1, code block 0.
    const POS::CAL::FilterStatsT* stats = live.pStats;
    const int32_t phase = static_cast<int32_t>(stats[1].window.dObservations);
    const int32_t total = static_cast<int32_t>(stats[0].window.dObservations) + phase;
    // With fewer than two phase residuals the code residuals count as well: 1 phase and 6 code
    // give 7 degrees of freedom instead of 1. This also keeps the division below away from zero.
    const int32_t dofPhase = phase < 2 ? total : phase;
    if (total < 2) {
        return done(0);
    }
    const double omega = stats[0].window.dVtPv + stats[1].window.dVtPv;
    CAmbiguityTest& test = *m_peers->pTest;
    test.SetDofPhase(dofPhase);
    test.SetDofTotal(total);
    test.SetOmega(omega);
    const double sigma2 = l1Phase(m_Settings) ? m_Settings.m_adPhaseVar[0] : m_Settings.m_adPhaseVar[1];
    // The variance of unit weight from the residuals scales the a priori phase variance: omega 12
    // over 6 degrees of freedom doubles it.
    const double factor = omega / dofPhase * sigma2;
    m_dSigma0 = std::sqrt(factor);
    if (test.TestFloatVariance(m_Settings.m_dAprioriLimit * m_Settings.m_dAprioriLimit, factor) != 0) {
        return done(AMB_FLOAT_VARIANCE_REJECTED);
    }
    m_dEpochTime = epochTime;
    m_peers->pFix->SetMode(initMode);
    m_peers->pStorage->CopyForSearch(live, &m_Copy);
    // CopyForSearch takes over only the total state count, so the sizes of the blocks are set
    // here.
    m_Copy.sClocks = live.sClocks;
    m_Copy.sPositions = live.sPositions;
    m_Copy.sTropos = live.sTropos;
    m_Copy.sIonos = live.sIonos;
    m_Copy.sAmbs = live.sAmbs;
    if (initMode == 4 || initMode == 5) {
        m_peers->pInitMode->SetCheckVector(1, m_Copy.pdState + m_Copy.sClocks);
    }
    m_bPending = 1;
    // Satellite, frequency and zenith of each slot are frozen together with the filter copy, so
    // that later changes to the live index do not shift the meaning of the copied states.
    index.TakeSnapshot();
    return done(0);
}

int16_t CAmbiguityLook::ambiguities() const
{
    return static_cast<int16_t>(m_Copy.sStates - m_peers->pIndex->GetFirstAmbState());
}

void CAmbiguityLook::defineDatum()
{
    CIndexArray& index = *m_peers->pIndex;
    const AmbFixRecordT* current = m_peers->pFix->GetCurrentFix();
    const int16_t first = index.GetFirstAmbState();
    m_asReference[0] = m_asReference[1] = -1;
    for (int8_t freq = 0; freq < 2; ++freq) {
        // A frequency without phase in use gets no datum; its reference stays -1.
        if (!(freq == 0 ? l1Phase(m_Settings) : m_Settings.m_abUsePhase[1] != 0)) {
            continue;
        }
        // A reference already fixed is preferred. Otherwise the satellite nearest the zenith
        // serves.
        const int16_t slot = index.CountSnapFixed(freq) > 0 ? index.FindSnapFixedReference(freq)
                                                            : index.FindLowestZenith(freq);
        if (slot < 0 || slot >= AMB_SLOTS) {
            continue;
        }
        // Read inside the loop on purpose: pinning the first frequency also moves the correlated
        // states of the second, whose float value must be taken after that.
        double value = roundHalfAwayForLook(m_Copy.pdState[first + slot]);
        // A significant current fix supplies its own integer for the satellite and frequency, so
        // the new search stays on the same datum; the rounded float value is only the fallback.
        if (current->dSignificance > 0.0) {
            const uint8_t sat = static_cast<uint8_t>(index.GetSnapSat(slot));
            for (int j = 0; j < AMB_FIX_MAX; ++j) {
                if (current->acSat[j] == sat && current->acFreq[j] == static_cast<uint8_t>(freq)) {
                    value = current->adValue[j];
                    break;
                }
            }
        }
        // The tiny variance makes this practically a constraint. The state's variance falls below
        // 0.001, GetVariances then reports zero, and the lambda search holds the ambiguity.
        POS::CAL::observeState(&m_Copy, first + slot, value, 1e-20, 10000.0);
        m_asReference[freq] = slot;
    }
}

int16_t CAmbiguityLook::RunSearch()
{
    // Unlike PrepareSearch this waits for the lock, and it keeps it until the result is stored, so
    // no new copy can replace the one being searched.
    m_peers->pShell->lock(m_hLock);
    m_bBusy = 1;
    if (!m_bPending) {
        m_bBusy = 0;
        m_peers->pShell->unlock(m_hLock);
        return AMB_SEARCH_WITHDRAWN;
    }
    CTimeManagement& time = *m_peers->pTime;
    time.setSearchTime(time.m_dRestartTime);
    CIndexArray& index = *m_peers->pIndex;

    const int16_t* young = index.BuildYoungList();
    const int first = index.GetFirstAmbState();
    for (int k = 1; k <= young[0]; ++k) {
        // Young ambiguities get a variance of 1e30, which GetVariances turns into zero, so they
        // are not searched. This must come before the datum, since it would undo the pinning if a
        // young slot were chosen as reference.
        POS::CAL::resetStateInFactor(&m_Copy, first + young[k], 1e30);
    }
    defineDatum();

    int16_t code = SearchStrategy();
    // Reset clears the pending flag without taking the lock. A search that finds it cleared at the
    // end gives up its result instead of storing it.
    if (!m_bPending) {
        code = AMB_SEARCH_WITHDRAWN;
    }
    if (code != 0) {
        m_peers->pFix->ClearNewFix();
    } else {
        m_Result.dEpochTime = m_dEpochTime;
        m_peers->pFix->StoreFix(m_Result);
    }
    m_bPending = 0;
    m_bBusy = 0;
    m_peers->pShell->unlock(m_hLock);
    return code;
}

void CAmbiguityLook::GetVariances(double* variances)
{
    double sigmas[POS::CAL::FILTER_MAX_STATES] = {};
    POS::CAL::getSigmas(&m_Copy, sigmas);
    const int first = m_peers->pIndex->GetFirstAmbState();
    for (int i = 0; i < ambiguities(); ++i) {
        const double v = sigmas[first + i] * sigmas[first + i];
        // Limits in square cycles: a sigma of 0.02 gives 0.0004 and counts as held, 0.5 gives 0.25
        // and is searched, 150 gives 22500 and is too vague to search. The last two cases differ
        // only in the value returned, 0.25 against 0.
        variances[i] = v < 0.001 || v > 10000.0 ? 0.0 : v;
    }
}

void CAmbiguityLook::InflateCovariance(const double* variances)
{
    const CIndexArray& index = *m_peers->pIndex;
    const int n = m_Copy.sStates;
    const int first = index.GetFirstAmbState();
    const double v = m_Settings.m_fInflVar, f = m_Settings.m_fInflIonoVar, a = m_Settings.m_fInflElevVar;
    double* p = m_peers->pStorage->GetFullCovArea();
    // The additions apply to single covariance elements, which the factor does not hold directly,
    // so it is expanded, changed and factorised again.
    POS::CAL::udToCovariance(m_Copy.pdUD, m_Copy.sStates, p);
    for (int i = 0; i < ambiguities(); ++i) {
        const int16_t z = index.GetSnapZenith(static_cast<int16_t>(i));
        if (variances[i] <= SEARCHED || z >= 80) {
            continue;
        }
        // Grows towards the horizon: zenith angle 30 gives 1 + 10 * exp(-6) = 1.02, zenith angle
        // 70 gives 1 + 10 * exp(-2) = 2.35, or about 5.5 when squared.
        const double e = 1.0 + 10.0 * std::exp(-(90.0 - z) / 10.0);
        const double w = e * e;
        const int s = first + i;
        if (index.GetSnapFreq(static_cast<int16_t>(i)) == 0) {
            p[packedIndex(s, s)] += (v + f) * INV_L1_SQ + a * w * INV_L1_SQ;
            const int16_t l2 = index.FindSnapSlot(index.GetSnapSat(static_cast<int16_t>(i)), 1);
            if (l2 >= 0) {
                const int t = first + l2;
                // Ionosphere and elevation errors affect both frequencies of a satellite together,
                // so their covariance grows too. It is added once, from the L1 side; the packed
                // triangle needs the smaller index first.
                p[t > s ? packedIndex(s, t) : packedIndex(t, s)] += f * GAMMA * INV_L1L2 + a * w * INV_L1L2;
            }
        } else {
            p[packedIndex(s, s)] += (v + f * GAMMA_SQ) * INV_L2_SQ + a * w * INV_L2_SQ;
        }
    }
    POS::CAL::covarianceToUD(p, m_Copy.sStates);
    // Only the triangle is copied back. The states follow it in the same array and must stay
    // untouched.
    std::copy(p, p + n * (n + 1) / 2, m_Copy.pdUD);
}

int16_t CAmbiguityLook::SearchAndValidate(const double* variancesA, const double* variancesB, bool validate,
                                          int32_t type, AmbCandidateT* candidates)
{
    const int16_t n = ambiguities();
    const int16_t first = m_peers->pIndex->GetFirstAmbState();
    // Type 1 searches once with inflated covariance, type 2 first inflated and then plain, other
    // types once plain. Each pass fills two records, so type 2 needs room for four.
    const int passes = type == 2 ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const bool inflated = type == 1 || (type == 2 && pass == 0);
        const size_t factor = static_cast<size_t>(m_Copy.sStates) * (m_Copy.sStates + 1) / 2;
        if (inflated) {
            std::copy(m_Copy.pdUD, m_Copy.pdUD + factor, m_adSavedCov);
            InflateCovariance(variancesA);
        }
        const int16_t rc = m_peers->pLambda->Search(first, n, variancesA, m_Copy, m_Settings, *m_peers->pIndex,
                                                    candidates + 2 * pass);
        // The factor is restored before the result is looked at, so a failed search does not leave
        // the copy inflated for the next attempt.
        if (inflated) {
            std::copy(m_adSavedCov, m_adSavedCov + factor, m_Copy.pdUD);
        }
        if (rc != LAMBDA_SUCCESS) {
            return AMB_SEARCH_WITHDRAWN;
        }
    }
    if (!validate) {
        return 0;
    }
    // With a single pass both candidate pointers refer to the same pair.
    return m_peers->pTest->Validate(n, variancesA, variancesB, m_Settings, &m_Result, candidates,
                                    candidates + 2 * (passes - 1), static_cast<int16_t>(passes), m_asReference,
                                    *m_peers->pIndex);
}

int16_t CAmbiguityLook::groups(const double* variances, GroupT* out) const
{
    int16_t count = 0;
    for (int16_t i = 0; i < ambiguities(); ++i) {
        if (variances[i] <= SEARCHED) {
            continue;
        }
        // Collects the searched ambiguities by satellite, at most two to a group, so that a
        // satellite is later left out with both frequencies at once. out needs room for LAMBDA_MAX
        // groups.
        const int8_t sat = m_peers->pIndex->GetSnapSat(i);
        GroupT* g = std::find_if(out, out + count, [sat](const GroupT& x) { return x.cSat == sat && x.sMembers < 2; });
        if (g == out + count) {
            if (count == LAMBDA_MAX) {
                continue;
            }
            *g = GroupT{sat, {-1, -1}, 0};
            ++count;
        }
        g->asMember[g->sMembers++] = i;
    }
    return count;
}

void CAmbiguityLook::order(int32_t strategy, const GroupT* in, int16_t count, GroupT* out) const
{
    const CIndexArray& index = *m_peers->pIndex;
    bool taken[LAMBDA_MAX] = {};
    // Repeated selection of the best remaining group, judged by its first member. With no groups
    // nothing is written to out, so callers must not read its first entry then.
    const int16_t wanted = std::min<int16_t>(count, MAX_GROUPS);
    for (int16_t k = 0; k < wanted; ++k) {
        int best = -1;
        int bestValue = 0;
        for (int g = 0; g < count; ++g) {
            if (taken[g]) {
                continue;
            }
            const int16_t member = in[g].asMember[0];
            // lowest satellite: largest zenith; weakest: smallest signal, ties to the later group
            const bool better = strategy == 3 ? (best < 0 || index.GetSnapZenith(member) > bestValue)
                                              : (best < 0 || index.GetSnapMinSignal(member) <= bestValue);
            if (better) {
                best = g;
                bestValue = strategy == 3 ? index.GetSnapZenith(member) : index.GetSnapMinSignal(member);
            }
        }
        taken[best] = true;
        out[k] = in[best];
    }
}

void CAmbiguityLook::without(const double* variances, const GroupT& group, double* out)
{
    // Copies the full LAMBDA_MAX entries, whatever the number of ambiguities, so both arrays must
    // be that long.
    std::copy(variances, variances + LAMBDA_MAX, out);
    for (int m = 0; m < group.sMembers; ++m) {
        out[group.asMember[m]] = 0.0;
    }
}

int16_t CAmbiguityLook::SearchStrategy()
{
    const int16_t n = ambiguities();
    if (n > LAMBDA_MAX) {
        return LAMBDA_TOO_MANY;
    }
    if (n < 1) {
        return LAMBDA_TOO_FEW;
    }
    // Entries beyond the present ambiguities must be zero too, because the arrays are copied at
    // full length.
    std::fill(m_adVar, m_adVar + LAMBDA_MAX, 0.0);
    GetVariances(m_adVar);
    const int32_t type = m_Settings.m_lSearchType;
    int16_t k = SearchAndValidate(m_adVar, m_adVar, true, type, m_aCand);
    GroupT all[LAMBDA_MAX];
    const int16_t count = groups(m_adVar, all);
    const int32_t strategy = m_Settings.m_lSearchCombination;

    if (strategy == 1) {
        if (k == AMB_SEARCH_WITHDRAWN) {
            return k;
        }
        if (k != 0) {
            // Strategy 1 on failure: leave out each satellite in turn and keep the set whose
            // second-best distance is largest against the best; distances of 3 and 12 give a ratio
            // of 4. Fewer than five satellites are too few for this, and exactly five need a ratio
            // of at least 2.
            if (count < 5) {
                return k;
            }
            double bestRatio = -1.0;
            double bestVar[LAMBDA_MAX] = {};
            for (int g = 0; g < count; ++g) {
                without(m_adVar, all[g], m_adSubVar);
                if (SearchAndValidate(m_adSubVar, m_adSubVar, false, 1, m_aSubCand) != 0 ||
                    !m_aSubCand[0].sValid || !m_aSubCand[1].sValid || m_aSubCand[0].dDistance <= 0.0) {
                    continue;
                }
                const double ratio = m_aSubCand[1].dDistance / m_aSubCand[0].dDistance;
                if (ratio > bestRatio) {
                    bestRatio = ratio;
                    std::copy(m_adSubVar, m_adSubVar + LAMBDA_MAX, bestVar);
                    std::copy(m_aSubCand, m_aSubCand + 2, m_aBestSubCand);
                }
            }
            if (bestRatio < 0.0 || (count == 5 && bestRatio < 2.0)) {
                return k;
            }
            // The trial searches ran without validation, so the chosen subset is now validated
            // together with the result of the full set.
            k = m_peers->pTest->Validate(n, m_adVar, bestVar, m_Settings, &m_Result, m_aCand, m_aBestSubCand, 2,
                                         m_asReference, *m_peers->pIndex);
            std::copy(bestVar, bestVar + LAMBDA_MAX, m_adVar);
            if (k != 0) {
                return k;
            }
        }
    } else if (strategy == 3 || strategy == 4) {
        if (k != 0) {
            GroupT ordered[MAX_GROUPS];
            order(strategy, all, count, ordered);
            // Strategies 3 and 4 make one further attempt, without the lowest or the weakest
            // satellite, and only if more than five satellites are present.
            if (count > 5) {
                double reduced[LAMBDA_MAX];
                without(m_adVar, ordered[0], reduced);
                k = SearchAndValidate(reduced, reduced, true, type, m_aCand);
                std::copy(reduced, reduced + LAMBDA_MAX, m_adVar);
            }
            if (k != 0) {
                return k;
            }
        }
    } else {
        return k;
    }

    // Subset check of the accepted set.
    GroupT current[LAMBDA_MAX];
    // Reached only with an accepted result. The set is grouped anew because a satellite may have
    // been dropped above.
    const int16_t now = groups(m_adVar, current);
    const GroupT* leftOut = nullptr;
    GroupT ordered[MAX_GROUPS];
    if (strategy == 1) {
        if (now < 4) {
            return k;
        }
        const int first = m_peers->pIndex->GetFirstAmbState();
        double worst = -1.0;
        for (int g = 0; g < now; ++g) {
            double misfit = 0.0;
            for (int m = 0; m < current[g].sMembers; ++m) {
                const int i = current[g].asMember[m];
                // Distance between float and integer value, weighted by the variance: 0.1 cycles
                // at variance 0.01 counts 10, more than 0.3 cycles at 0.05, which counts 6.
                // Grouped members have variances above 0.001, so the division is sound.
                misfit += std::fabs(m_Copy.pdState[first + i] - m_aCand[0].adValue[i]) / m_adVar[i];
            }
            if (misfit > worst) {
                worst = misfit;
                leftOut = &current[g];
            }
        }
    } else {
        if (now < 1) {
            return k;
        }
        order(strategy, current, now, ordered);
        leftOut = &ordered[0];
    }
    without(m_adVar, *leftOut, m_adSubVar);
    // If the smaller set cannot be searched there is nothing to compare with, and the accepted
    // result stands.
    if (SearchAndValidate(m_adSubVar, m_adSubVar, false, 1, m_aSubCand) != 0) {
        return k;
    }
    for (int i = 0; i < n; ++i) {
        // Only ambiguities searched in both runs are compared. A single difference turns the
        // accepted result into a failure, and RunSearch then clears the new fix.
        if (m_adVar[i] > SEARCHED && m_adSubVar[i] > SEARCHED &&
            std::fabs(m_aCand[0].adValue[i] - m_aSubCand[0].adValue[i]) > 0.1) {
            m_Result.lStatus = AMB_PASSES_DISAGREE;
            k = AMB_PASSES_DISAGREE;
        }
    }
    return k;
}

void CAmbiguityLook::FixReference(double epochTime, int16_t slot, double value, const KalmanFilterT& filter)
{
    // Sets a fix for one ambiguity without a search. The request is dropped silently while a
    // search runs or the lock is taken.
    if (m_bBusy || m_peers->pShell->tryLock(m_hLock) != 0) {
        return;
    }
    CIndexArray& index = *m_peers->pIndex;
    const int8_t sat = index.GetSat(slot);
    // Without a satellite in the slot no record is stored, yet the new-fix mark, the snapshot and
    // the first ambiguity state are still brought up to date.
    if (sat > 0) {
        AmbFixRecordT record{};
        record.sCount = 1;
        record.acRefSat[0] = record.acRefSat[1] = 255;
        record.acSat[0] = static_cast<uint8_t>(sat);
        record.acFreq[0] = static_cast<uint8_t>(index.GetFreq(slot));
        record.adValue[0] = value;
        record.dEpochTime = epochTime;
        m_peers->pFix->StoreFix(record);
    }
    m_peers->pFix->MarkNewFix();
    index.TakeSnapshot();
    index.SetFirstAmbState(CAmbiguityKalman::FirstAmbState(filter));
    m_peers->pShell->unlock(m_hLock);
}
