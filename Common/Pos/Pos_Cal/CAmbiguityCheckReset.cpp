/*
 * Resets the filter states of ambiguities that are no longer observed and then the slots that held
 * them. CheckReset takes the missing slots from the index array, translates them into filter
 * states, passes these to ResetStates and only then resets the slots, whose satellite and
 * frequency it needs while building the list. Slot and state lists are counted arrays: element 0
 * holds the count and the entries start at 1.
 */
#include "Pos/Pos_Cal/CAmbiguityCheckReset.h"
#include "Pos/Pos_Cal/CAmbiguityKalman.h"
#include "Pos/Pos_Cal/CIndexArray.h"
#include "Pos/Pos_Cal/CProcControl.h"
#include "Pos/Pos_Cal/POS_CAL_AmbiguityPeers.h"

#include <algorithm>

using POS::CAL::KalmanFilterT;
using POS::CAL::packedIndex;

int16_t CAmbiguityCheckReset::ResetStates(KalmanFilterT* f, const int16_t* states)
{
    for (int k = 1; k <= states[0]; ++k) {
        const int s = states[k];
        // The state restarts with its initial variance and a value of zero, so nothing learned
        // before the reset remains.
        POS::CAL::resetStateInFactor(f, s, f->pdInitVar[s]);
        f->pdState[s] = 0.0;
    }
    return 0;
}

void CAmbiguityCheckReset::ResetSlotStates(KalmanFilterT* f, int16_t firstSlot, int16_t count)
{
    int16_t states[1 + AMB_SLOTS] = {0};
    const int16_t first = CAmbiguityKalman::FirstAmbState(*f);
    // The range is cut at the filter's ambiguity count, so a caller may pass a count that reaches
    // beyond it.
    for (int16_t k = firstSlot; k < firstSlot + count && k < f->sAmbs; ++k) {
        states[++states[0]] = static_cast<int16_t>(first + k);
    }
    if (f->sStates > 0 && states[0] > 0) {
        ResetStates(f, states);
    }
}

int16_t CAmbiguityCheckReset::CheckReset(const EngineSettingsT& s, KalmanFilterT* f)
{
    CIndexArray& index = *m_peers->pIndex;
    const int16_t* missing = index.BuildMissingList();
    if (missing[0] == 0) {
        return 0;
    }
    const bool ionoStates = s.m_lIonoStates == 2;
    int16_t slots[1 + AMB_SLOTS] = {0};
    for (int k = 1; k <= missing[0]; ++k) {
        // The list carries the L2 of every missing L1. With ionosphere
        // states the walk below decides about companions itself: an L2
        // still observed keeps its ambiguity and the ionosphere state.
        if (!ionoStates || index.GetMissing(missing[k]) != 0) {
            slots[++slots[0]] = missing[k];
        }
    }
    const int16_t first = CAmbiguityKalman::FirstAmbState(*f);
    int16_t states[1 + POS::CAL::FILTER_MAX_STATES] = {0};
    const auto add = [&states](int state) { states[++states[0]] = static_cast<int16_t>(state); };
    // An L1 reset while its L2 stays keeps its slot: released, its group
    // would look free and the next satellite would take over the L2 slot
    // with the states kept for this one.
    bool keepMapped[AMB_SLOTS] = {};
    if (!ionoStates) {
        for (int k = 1; k <= slots[0]; ++k) {
            add(first + slots[k]);
        }
    } else {
        bool handled[AMB_SLOTS] = {};
        const auto position = [&slots](int16_t slot) {
            // An absent slot yields the count plus one: with three slots listed the result is 4,
            // which fails the listed test below.
            return static_cast<int>(std::find(slots + 1, slots + 1 + slots[0], slot) - slots);
        };
        for (int k = 1; k <= slots[0]; ++k) {
            const int16_t slot = slots[k];
            if (handled[slot]) {
                continue;
            }
            handled[slot] = true;
            const int8_t sat = index.GetSat(slot);
            const int16_t companion = index.FindSlot(sat, index.GetFreq(slot) == 0 ? 1 : 0, 1);
            const int at = companion < 0 ? 0 : position(companion);
            const bool listed = at <= slots[0];
            // The companion is reset along with this slot if it does not exist, comes later in the
            // list or is itself missing. In the last case it is appended, so that its slot is
            // reset too.
            bool companionReset = companion < 0 || (listed && at > k);
            if (!companionReset && index.GetMissing(companion) != 0) {
                companionReset = true;
                if (!listed) {
                    slots[++slots[0]] = companion;
                }
            }
            add(first + slot);
            keepMapped[slot] = !companionReset && index.GetFreq(slot) == 0;
            if (companionReset) {
                // The satellite's ionosphere state goes only when neither frequency supports it
                // any longer. With one clock state, one troposphere state and satellite group 2
                // its index is 1 + 3 + 1 + 2 = 7.
                add(f->sClocks + 3 + f->sTropos + index.GetSatGroup(sat));
                if (companion >= 0) {
                    add(first + companion);
                    // Keeps the loop from adding the companion's states a second time when it
                    // reaches that entry.
                    handled[companion] = true;
                }
            }
        }
    }
    ResetStates(f, states);
    for (int k = 1; k <= slots[0]; ++k) {
        index.ResetSlot(slots[k], !keepMapped[slots[k]]);
    }
    return 0;
}
