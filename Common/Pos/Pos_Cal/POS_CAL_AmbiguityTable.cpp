/*
 * Detects carrier-phase slips from the receivers' lock counters and carries them to the places
 * that use fixed ambiguities. updateSlipRec compares an epoch's counters with the stored ones and
 * leaves pending marks per channel. slipsToBuffer and mergeSlipsIntoTable pass these marks on by
 * satellite, and clearPendingSlips removes them, so it belongs after both. applySlipBuffer turns
 * buffered marks into loss-of-lock flags in an observation record.
 */
#include "Pos/Pos_Cal/POS_CAL_AmbiguityTable.h"
#include "Pos/Pos_Ctl/POS_CTL_StationObs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace POS::CAL {

using POS::CTL::StationObsT;

void resetAmbTable(FixedAmbOutputT* t, bool keep)
{
    // With keep, the satellite-to-slot map, its count and the known-point state survive, while
    // values and flags are dropped.
    if (keep) {
        int8_t slots[2][32];
        std::memcpy(slots, t->acSlot, sizeof slots);
        const int16_t count = t->sCount;
        const int32_t state = t->lKnownPointState;
        std::memset(t, 0, sizeof *t);
        std::memcpy(t->acSlot, slots, sizeof slots);
        t->sCount = count;
        t->lKnownPointState = state;
    } else {
        std::memset(t, 0, sizeof *t);
        // Bytes of 0xFF read as -1, AMB_NO_SLOT; zero would point every satellite at slot 0.
        std::memset(t->acSlot, 0xFF, sizeof t->acSlot);
    }
    t->dFixTime[0] = t->dFixTime[1] = -1.0;
    t->lTableFlags = 2;
}

int16_t removeAmbSlot(FixedAmbOutputT* t, int sat, int kind)
{
    if (sat < 1 || sat > 32 || kind < 0 || kind > 1) {
        return AMB_NO_SUCH_SLOT;
    }
    const int8_t slot = t->acSlot[kind][sat - 1];
    if (slot < 0 || slot >= AMB_SLOTS) {
        return AMB_NO_SUCH_SLOT;
    }
    // Unmapping the satellite makes a second call return AMB_NO_SUCH_SLOT, so sCount drops once
    // per slot.
    t->acSlot[kind][sat - 1] = AMB_NO_SLOT;
    t->aulFlags[slot] = 0;
    t->adValue[slot] = 0.0;
    --t->sCount;
    return 0;
}

void initSlipRec(SlipRecT* r)
{
    std::memset(r->asLock, 0, sizeof r->asLock);
    // Every slot starts as slipped and stays so until clearPendingSlips sees phase on it.
    std::memset(r->acSlip, 1, sizeof r->acSlip);
    std::memset(r->acPrn, 0, sizeof r->acPrn);
    r->dTime = -1.0;
}

// Returns true only for a new mark. A slip in slot 0 or 2 also marks slot 1, but not the other way
// round.
bool markSlip(SlipRecT* r, int k, int j)
{
    if (r->acSlip[j][k]) {
        return false;
    }
    r->acSlip[j][k] = 1;
    if (k == 0 || k == 2) {
        r->acSlip[j][1] = 1;
    }
    return true;
}

// The receiver counts lock in 50 ms units up to 65535 (54 minutes); the
// record holds it as a signed 16-bit value and so keeps at most 32767 (27
// minutes). Wrapped, a long lock read as negative: every new fix then
// failed the lock-continuity checks and a restarted filter never fixed.
static int16_t storedLock(int32_t counter)
{
    return static_cast<int16_t>(std::min<int32_t>(counter, INT16_MAX));
}

uint8_t updateSlipRec(SlipRecT* r, StationObsT* o)
{
    // The stored time stays too, so the next filled epoch is compared across the whole gap.
    if (o->num_sats == 0) {
        return 0;
    }
    bool changed = false;
    int32_t a = 0;
    if (r->dTime >= 0.0) {
        const double x = o->tow - r->dTime;
        // Elapsed time in 50 ms units, with 5 ms of tolerance: 1.0 s gives 20.1, cut to 20. Below
        // minus half a week, one week is added: from 604799 s to 1 s gives -12095960, which
        // becomes 40 units, or 2 s.
        a = static_cast<int32_t>(x >= 0.0 ? (x + 0.005) * 20.0 : (x - 0.005) * 20.0);
        if (a < -6048000) {
            a += 12096000;
        }
        // Resetting the record also zeroes its satellite numbers, so each tracked channel below is
        // handled as newly assigned.
        if (std::abs(a) >= 65535) {
            initSlipRec(r);
        }
    }
    for (int j = 0; j < 12; ++j) {
        POS::CTL::StationObsSatT& sat = o->sat[j];
        const int p = sat.prn;
        if (p > 0 && p == r->acPrn[j]) {
            for (int k = 0; k < 3; ++k) {
                const uint32_t f = sat.flags[k];
                const int32_t c = sat.cont[k];
                if (f & POS::CTL::SO_SLOT_PHASE) {
                    const int32_t e = std::min<int32_t>(r->asLock[j][k] + a, 65535);
                    // An unbroken lock must have grown by the elapsed units: 100 stored and 20
                    // elapsed expect at least 120, so a counter of 15 is a slip. When time runs
                    // backwards, a negative expectation means the lock began after that earlier
                    // instant.
                    const bool slip = a >= 0 ? (e > c || c == 0 || (f & POS::CTL::SO_SLOT_LOSS_OF_LOCK)) : e < 0;
                    if (slip && markSlip(r, k, j)) {
                        changed = true;
                    }
                    r->asLock[j][k] = storedLock(c);
                } else {
                    if (markSlip(r, k, j)) {
                        changed = true;
                    }
                    r->asLock[j][k] = -1;
                }
            }
        } else if (p > 0) {
            // A different satellite on the channel has no continuity with the old counters, so all
            // three slots become pending.
            r->acPrn[j] = static_cast<int8_t>(p);
            changed = true;
            for (int k = 0; k < 3; ++k) {
                r->acSlip[j][k] = 1;
                if (sat.flags[k] & POS::CTL::SO_SLOT_PHASE) {
                    r->asLock[j][k] = storedLock(sat.cont[k]);
                }
            }
        } else if (r->acPrn[j] != 0) {
            r->acPrn[j] = 0;
            changed = true;
            for (int k = 0; k < 3; ++k) {
                if (r->acSlip[j][k] == 0) {
                    r->acSlip[j][k] = 1;
                    sat.cont[k] = 0;
                }
            }
        }
    }
    r->dTime = o->tow;
    return changed ? 1 : 0;
}

void clearPendingSlips(SlipRecT* r, const StationObsT& o)
{
    for (int j = 0; j < 12; ++j) {
        if (o.sat[j].prn != r->acPrn[j]) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            // A slot without phase keeps its mark, so the slip is still reported when phase
            // returns.
            if (o.sat[j].flags[k] & POS::CTL::SO_SLOT_PHASE) {
                r->acSlip[j][k] = 0;
            }
        }
    }
}

int16_t slipsToBuffer(const SlipRecT& r, SlipBufT* b)
{
    bool any = false;
    for (int j = 0; j < 12; ++j) {
        const int p = r.acPrn[j];
        if (p <= 0 || p > 32) {
            continue;
        }
        // Marks are only added here; they collect over epochs until applySlipBuffer uses them.
        for (int k = 0; k < 2; ++k) {
            if (r.acSlip[j][k]) {
                b->aucPending[p - 1][k] = 1;
                any = true;
            }
        }
    }
    if (any) {
        b->bAny = 1;
    }
    return any ? 1 : 0;
}

int applySlipBuffer(SlipBufT* b, StationObsT* o)
{
    if (b->bAny != 1) {
        return 0;
    }
    int missing = 0;
    for (int s = 1; s <= 32; ++s) {
        uint8_t* pending = b->aucPending[s - 1];
        if (!pending[0] && !pending[1]) {
            continue;
        }
        int channel = -1;
        for (int j = 0; j < 12 && channel < 0; ++j) {
            if (o->sat[j].prn == s) {
                channel = j;
            }
        }
        // A satellite absent from this record keeps its marks, and bAny stays 1 so that a later
        // call tries again.
        if (channel < 0) {
            ++missing;
            continue;
        }
        for (int k = 0; k < 2; ++k) {
            if (pending[k]) {
                o->sat[channel].flags[k] |= POS::CTL::SO_SLOT_LOSS_OF_LOCK;
                pending[k] = 0;
            }
        }
    }
    if (missing == 0) {
        b->bAny = 0;
    }
    return missing;
}

void mergeSlipsIntoTable(const SlipRecT& r, FixedAmbOutputT* t)
{
    for (int kind = 0; kind < 2; ++kind) {
        for (int s = 1; s <= 32; ++s) {
            const int8_t slot = t->acSlot[kind][s - 1];
            if (slot < 0 || slot >= AMB_SLOTS) {
                continue;
            }
            int channel = -1;
            for (int j = 0; j < 12 && channel < 0; ++j) {
                if (r.acPrn[j] == s) {
                    channel = j;
                }
            }
            // A satellite no longer on any channel counts as slipped. Its slot assignment and
            // sCount remain; only the value and its flags go.
            if (channel < 0 || r.acSlip[channel][kind]) {
                t->aulFlags[slot] &= ~(AMB_VALUE | AMB_IN_USE);
                t->adValue[slot] = 0.0;
            }
        }
    }
}

} // namespace POS::CAL
