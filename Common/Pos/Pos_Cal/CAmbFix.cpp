/*
 * Carries integer ambiguities from a new fix record into the live filter and into the current fix.
 * StoreFix leaves a record in m_New under the mutex; ApplyFix feeds its values to the filter as
 * constraints, and CheckNewFix screens it, compares it with m_Cur and then takes it over, discards
 * it or asks for a restart. ApplyFix and CheckNewFix only try the mutex and give up for that call
 * when it is taken. Reset creates the mutex, so attach must come first and Reset must precede the
 * locking methods. A satellite number of 0 marks an entry of either record as dropped.
 */
#include "Pos/Pos_Cal/CAmbFix.h"
#include "Pos/Pos_Cal/CAmbiguityTask.h"
#include "Pos/Pos_Cal/CAmbiguityKalman.h"
#include "Pos/Pos_Cal/CFlags.h"
#include "Pos/Pos_Cal/CIndexArray.h"
#include "Pos/Pos_Cal/COSShellPsi.h"
#include "Pos/Pos_Cal/CPosition.h"
#include "Pos/Pos_Cal/CProcControl.h"
#include "Pos/Pos_Cal/POS_CAL_AmbiguityPeers.h"
#include "Pos/Pos_Cal/POS_CAL_AmbiguityTable.h"
#include "Pos/Pos_Cal/POS_CAL_FactoredFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr double AGREEMENT = 0.1; // cycles
constexpr double LOCK_UNIT = 0.05; // s per lock count
constexpr int16_t MAX_CONFIRMATIONS = 32767;

// NaN fails the comparison as well, so it counts as unusable just like the 1e100 marker.
bool usable(double value) { return std::fabs(value) < 1e90; }

} // namespace

CAmbFix::~CAmbFix() { Cleanup(); }

void CAmbFix::Reset()
{
    m_bNewFix = 0;
    m_bApplied = 0;
    std::memset(&m_New, 0, sizeof m_New);
    std::memset(&m_Cur, 0, sizeof m_Cur);
    m_lMode = 0;
    // The fix is handed over between tasks under this lock: none, no fixing.
    if (m_hLock == nullptr && m_peers->pShell->createMutex(&m_hLock) != 0) {
        throw std::bad_alloc();
    }
}

// The destructor runs this too, so the peers must outlive the object while it owns a mutex. A
// repeated call does nothing.
void CAmbFix::Cleanup()
{
    if (m_hLock != nullptr) {
        m_peers->pShell->deleteMutex(m_hLock);
        m_hLock = nullptr;
    }
}

void CAmbFix::StoreFix(const AmbFixRecordT& record)
{
    m_peers->pShell->lock(m_hLock);
    m_New = record;
    m_bNewFix = 1;
    m_peers->pShell->unlock(m_hLock);
}

void CAmbFix::ClearNewFix()
{
    m_peers->pShell->lock(m_hLock);
    std::memset(&m_New, 0, sizeof m_New);
    m_bNewFix = 0;
    m_peers->pShell->unlock(m_hLock);
}

// Unlike ClearNewFix this also withdraws the applied mark, so IsFixValid answers false until
// ApplyFix constrains a slot again.
void CAmbFix::DropNew()
{
    m_bNewFix = 0;
    m_bApplied = 0;
    std::memset(&m_New, 0, sizeof m_New);
}

void CAmbFix::DropAll()
{
    DropNew();
    std::memset(&m_Cur, 0, sizeof m_Cur);
}

bool CAmbFix::IsFixValid()
{
    if (m_bApplied == 0) {
        return false;
    }
    const CIndexArray& index = *m_peers->pIndex;
    // a frequency with ambiguities needs the datum and at least one more
    for (int8_t freq : {int8_t(0), int8_t(1)}) {
        const int16_t fixed = index.CountFixed(freq);
        if (fixed + index.CountFloat(freq) > 0 && fixed < 2) {
            // The refusal sticks: later calls fail at the first test until ApplyFix sets the mark
            // again. One fixed and four float ambiguities end here, while a frequency without
            // ambiguities passes.
            m_bApplied = 0;
            return false;
        }
    }
    return true;
}

// The new-fix mark stays set afterwards, so a later call can still constrain slots that had no
// epochs this time. Returns true only if this call constrained at least one slot.
bool CAmbFix::ApplyFix(POS::CAL::KalmanFilterT* f, double epochTime)
{
    if (m_bNewFix == 0 || m_peers->pShell->tryLock(m_hLock) != 0) {
        return false;
    }
    CIndexArray& index = *m_peers->pIndex;
    const int first = CAmbiguityKalman::FirstAmbState(*f);
    bool applied = false;
    std::memset(f->pdRow, 0, sizeof(double) * static_cast<size_t>(f->sStates + 1));
    for (int i = 0; i < m_New.sCount && i < AMB_FIX_MAX; ++i) {
        const int16_t slot = index.FindSlot(static_cast<int8_t>(m_New.acSat[i]), static_cast<int8_t>(m_New.acFreq[i]), 1);
        if (slot < 0 || index.GetEpochs(slot) <= 0 || m_New.adValue[i] >= 1e90) {
            continue;
        }
        // A lock count of 40 at epoch 100.0 puts the lock start at 98.0. A fix from 98.0 is still
        // continuous, one from 97.9 is not, because the slip in between may have changed the
        // integer.
        const double lockStart = epochTime - index.GetLock(slot) * LOCK_UNIT;
        const bool continuous = m_New.dEpochTime + 0.005 >= lockStart;
        if (index.IsFixed(slot)) {
            continue;
        }
        if (!continuous) {
            // The marker makes later calls skip this value even if the lock test would pass, and
            // screen drops the entry too.
            m_New.adValue[i] = UNUSABLE;
            continue;
        }
        // A tight constraint; our residual statistics count only real
        // observations, so there is no count to take back.
        POS::CAL::observeState(f, first + slot, m_New.adValue[i], 1e-10, 1e30);
        index.SetFixPending(slot);
        m_bApplied = 1;
        applied = true;
    }
    m_peers->pShell->unlock(m_hLock);
    return applied;
}

int16_t CAmbFix::lockOf(const POS::CAL::SlipRecT* slips, uint8_t sat, uint8_t freq)
{
    // Starting at the largest count lets the first station's value always win the minimum.
    int16_t lock = MAX_CONFIRMATIONS;
    for (int station = 0; station < 2; ++station) {
        int16_t found = 0;
        for (int ch = 0; ch < 12; ++ch) {
            if (slips[station].acPrn[ch] == static_cast<int8_t>(sat)) {
                found = slips[station].asLock[ch][freq];
                break;
            }
        }
        lock = std::min(lock, found);
    }
    return lock;
}

// Drops entries of the new fix that can no longer be compared. An entry survives only with a
// mapped slot that has epochs, a usable value, unbroken lock at both stations and no held mark.
// When the slot is gone or the entry is held, the satellite also leaves the current fix, on both
// frequencies.
void CAmbFix::screen(const POS::CAL::SlipRecT* slips, double epochTime)
{
    const CIndexArray& index = *m_peers->pIndex;
    const auto clearCurrent = [this](uint8_t sat) {
        for (int j = 0; j < AMB_FIX_MAX; ++j) {
            if (m_Cur.acSat[j] == sat) {
                m_Cur.acSat[j] = 0;
            }
        }
    };
    for (int i = 0; i < m_New.sCount && i < AMB_FIX_MAX; ++i) {
        const uint8_t sat = m_New.acSat[i];
        if (sat < 1) {
            continue;
        }
        const int16_t slot = index.FindSlot(static_cast<int8_t>(sat), static_cast<int8_t>(m_New.acFreq[i]), 1);
        if (slot < 0) {
            clearCurrent(sat);
            m_New.acSat[i] = 0;
            continue;
        }
        bool keep = false;
        if (index.GetEpochs(slot) > 0 && usable(m_New.adValue[i])) {
            // Here the 5 ms tighten the test: with a count of 40 at epoch 100.0, a fix from 98.05
            // passes and one from 98.0 does not.
            const int16_t lock = lockOf(slips, sat, m_New.acFreq[i] == 1 ? 1 : 0);
            // locked since the epoch of the fix
            if (epochTime + 0.005 - lock * LOCK_UNIT <= m_New.dEpochTime) {
                if (m_New.asHeld[i]) {
                    clearCurrent(sat);
                } else {
                    keep = true;
                }
            }
        }
        if (!keep) {
            m_New.acSat[i] = 0;
        }
    }
}

// Pairs the entries of both records by satellite and frequency, removes the offset common to a
// frequency and counts what still differs. It changes both records: values are shifted, entries
// dropped and held marks set.
void CAmbFix::compare(int16_t* disagreements, int16_t* agreements)
{
    *disagreements = 0;
    *agreements = 0;
    for (uint8_t freq = 0; freq < 2; ++freq) {
        std::vector<std::pair<int, int>> pairs;
        for (int i = 0; i < m_New.sCount && i < AMB_FIX_MAX; ++i) {
            for (int j = 0; j < AMB_FIX_MAX; ++j) {
                if (m_New.acSat[i] >= 1 && m_New.acFreq[i] == freq && m_Cur.acSat[j] == m_New.acSat[i] &&
                    m_Cur.acFreq[j] == freq) {
                    pairs.emplace_back(i, j);
                }
            }
        }
        std::vector<double> differences;
        for (auto [i, j] : pairs) {
            // A repaired cycle slip is on trial here. If the current value 12 includes 5 repaired
            // cycles and the new fix says 7, taking the repair back restores agreement; if it does
            // not help, both entries go and stay out of the median. Either way the repair marks
            // are cleared.
            if (m_Cur.asRepaired[j] && std::fabs(m_Cur.adValue[j] - m_New.adValue[i]) >= AGREEMENT) {
                m_Cur.adValue[j] -= m_Cur.adRepairedCycles[j];
                if (std::fabs(m_Cur.adValue[j] - m_New.adValue[i]) >= AGREEMENT) {
                    m_Cur.acSat[j] = 0;
                    m_New.acSat[i] = 0;
                }
            }
            m_Cur.asRepaired[j] = 0;
            m_Cur.adRepairedCycles[j] = 0.0;
            if (m_New.acSat[i] != 0) {
                differences.push_back(m_Cur.adValue[j] - m_New.adValue[i]);
            }
        }
        if (!differences.empty()) {
            std::sort(differences.begin(), differences.end());
            const size_t n = differences.size();
            const double median =
                n % 2 == 1 ? differences[n / 2] : 0.5 * (differences[n / 2 - 1] + differences[n / 2]);
            // Two fixes may differ by a constant and still agree between satellites. Differences
            // of 3, 3, 3 and 4 have the median 3, so after the shift only the fourth pair
            // disagrees, by one cycle. Entries without a partner move as well, which keeps the
            // whole frequency on one datum.
            if (std::fabs(median) > AGREEMENT) {
                for (int j = 0; j < AMB_FIX_MAX; ++j) {
                    if (m_Cur.acSat[j] >= 1 && m_Cur.acFreq[j] == freq) {
                        m_Cur.adValue[j] -= median;
                    }
                }
            }
        }
        int16_t d = 0, a = 0;
        for (auto [i, j] : pairs) {
            if (m_New.acSat[i] == 0 || m_Cur.acSat[j] == 0) {
                continue;
            }
            const bool agree = std::fabs(m_Cur.adValue[j] - m_New.adValue[i]) < AGREEMENT;
            m_Cur.asHeld[j] = m_New.asHeld[i] = agree ? 0 : 1;
            ++(agree ? a : d);
        }
        // The second frequency replaces the counts only with more disagreements. Without any, the
        // agreements reported are those of the first frequency.
        if (d > *disagreements) {
            *disagreements = d;
            *agreements = a;
        } else if (freq == 0) {
            *agreements = a;
        }
    }
}

int CAmbFix::CheckNewFix(const EngineSettingsT& s, const POS::CAL::SlipRecT* slips, double epochTime)
{
    if (m_peers->pShell->tryLock(m_hLock) != 0) {
        return 0;
    }
    // Each exit from here on must go through this helper, or the mutex would stay locked.
    const auto done = [this](int result) {
        m_peers->pShell->unlock(m_hLock);
        return result;
    };
    if (m_New.lStatus == AMB_FIXED_VARIANCE_REJECTED) {
        m_Cur.bUsable = 0;
        return done(1);
    }
    screen(slips, epochTime);
    int16_t d = 0, a = 0;
    compare(&d, &a);
    // Agreements must outnumber disagreements by at least five: 7 against 2 passes, 6 against 2
    // does not.
    if (d > 0 && a - d < 5) {
        // A current fix with enough confirmations outlasts a contradicting fix whose significance
        // value is above the limit: the new one is discarded without a restart. Otherwise the
        // current fix loses its confirmations and a restart is requested.
        if (m_Cur.sConfirmations > s.m_sHoldAfterRestarts && s.m_dRestartAlpha < m_New.dSignificance) {
            m_peers->pFlags->setFlag3();
            ClearNewFix();
            return done(0);
        }
        m_peers->pPosition->postFixFlags(epochTime, 1);
        m_peers->pFlags->setFlag1();
        m_Cur.dEpochTime = m_New.dEpochTime;
        m_Cur.sConfirmations = 0;
        m_Cur.bUsable = 0;
        ClearNewFix();
        return done(1);
    }
    bool confirmed = false;
    // A smaller significance value is the better one, and 0 in the current fix means there is
    // nothing to defend. A worse new fix leaves the current values in place.
    if (!(m_Cur.dSignificance != 0.0 && m_Cur.dSignificance < m_New.dSignificance)) {
        const int16_t confirmations = m_Cur.sConfirmations;
        m_Cur = m_New;
        // The copy overwrote the count, which belongs to the sequence of fixes and not to a single
        // record.
        m_Cur.sConfirmations = confirmations;
        m_Cur.bUsable = confirmations >= s.m_sAmbAfterRestart ? 1 : 0;
        if (m_Cur.dSignificance > 0.0 && m_Cur.dSignificance <= s.m_dRestartAlpha) {
            int16_t perFreq[2] = {0, 0};
            for (int j = 0; j < m_Cur.sCount && j < AMB_FIX_MAX; ++j) {
                if (m_Cur.acSat[j] >= 1 && m_Cur.acFreq[j] < 2) {
                    ++perFreq[m_Cur.acFreq[j]];
                }
            }
            // Fewer than four ambiguities on the better frequency do not count as a confirmation,
            // yet a restart is still requested.
            if (std::max(perFreq[0], perFreq[1]) < 4) {
                m_Cur.bUsable = 0;
                return done(1);
            }
            // Raised to the limit so that later fixes can still replace this one: with a limit of
            // 0.01, a stored 0.001 would shut out a new fix at 0.005 and its confirmation.
            m_Cur.dSignificance = s.m_dRestartAlpha;
            if (m_Cur.sConfirmations != MAX_CONFIRMATIONS) {
                ++m_Cur.sConfirmations;
            }
            confirmed = true;
            if (m_lMode == 4 || m_lMode == 5) {
                m_peers->pTask->SetKnownPointState(1);
                // Mode 4 makes the fix usable without waiting for the confirmation count; mode 5
                // goes on to the normal rule below.
                if (m_lMode == 4) {
                    m_Cur.bUsable = 1;
                    m_Cur.dEpochTime = m_New.dEpochTime;
                    return done(1);
                }
            }
        }
    }
    // Reaching the limit is not enough in the call that reaches it. With a limit of 1, the first
    // confirmation leaves the fix unusable and requests a restart; the next check that gets here
    // makes it usable, confirming or not.
    m_Cur.bUsable = m_Cur.sConfirmations > s.m_sAmbAfterRestart ||
                            (m_Cur.sConfirmations == s.m_sAmbAfterRestart && !confirmed)
                        ? 1
                        : 0;
    m_Cur.dEpochTime = m_New.dEpochTime;
    return done(confirmed ? 1 : 0);
}

// Successive repairs add up, so +3 and then -1 leave 2 cycles for compare to take back in one
// step.
void CAmbFix::AddCycles(int8_t sat, int8_t freq, double cycles)
{
    for (int j = 0; j < AMB_FIX_MAX; ++j) {
        if (m_Cur.acSat[j] == static_cast<uint8_t>(sat) && m_Cur.acFreq[j] == static_cast<uint8_t>(freq)) {
            m_Cur.asRepaired[j] = 1;
            m_Cur.adValue[j] += cycles;
            m_Cur.adRepairedCycles[j] += cycles;
        }
    }
}

void CAmbFix::ForgetFix(int8_t sat, int8_t freq)
{
    for (int j = 0; j < AMB_FIX_MAX; ++j) {
        if (m_Cur.acSat[j] == static_cast<uint8_t>(sat) && m_Cur.acFreq[j] == static_cast<uint8_t>(freq)) {
            m_Cur.acSat[j] = 0;
            m_Cur.adValue[j] = 0.0;
            return;
        }
    }
}
