/*
 * Assigns each satellite and frequency a slot in a fixed table and keeps the tracking statistics
 * of that slot. Slots of one satellite lie side by side in a group, and a map from satellite to
 * slot must agree with the satellite number stored in the slot. Initialise() has to set the
 * frequencies before GetSlot() can hand out anything. During an epoch the mark methods set flags,
 * and EndEpoch() turns them into counters and clears them. TakeSnapshot() copies map and slots for
 * the snapshot queries, which later epochs then leave unchanged.
 */
#include "Pos/Pos_Cal/CIndexArray.h"

#include "Pos/Pos_Cal/CTimeManagement.h"

#include <algorithm>
#include <iterator>
#include <cstring>
#include <utility>

namespace {

// Larger than a real zenith angle; lowestSlot() starts its search here with a strict comparison,
// so a slot without a known angle is not chosen.
constexpr int16_t ZENITH_UNKNOWN = 100;
// Both extremes start outside the real range so that the first angle replaces them: for 35,
// max(-10, 35) and min(100, 35) both give 35.
constexpr int8_t MAX_ZENITH_START = -10;
constexpr int8_t MIN_ZENITH_START = 100;

// Lowest value of a slot field among the slots that pass, below 100; ties
// keep the lower slot; -1 when none passes.
template <typename PassT, typename ValueT>
int16_t lowestSlot(const IndexSlotT* slots, PassT passes, ValueT value)
{
    int16_t best = -1;
    int bestValue = ZENITH_UNKNOWN;
    for (int16_t k = 0; k < AMB_SLOTS; ++k) {
        if (passes(slots[k]) && value(slots[k]) < bestValue) {
            best = k;
            bestValue = value(slots[k]);
        }
    }
    return best;
}

// Fixed slot of one frequency with the smallest zenith angle.
int16_t fixedReference(const IndexSlotT* slots, int8_t freq, int allowMissing)
{
    // A missing slot takes part only if allowMissing is exactly 1. Unlike lowestSlot(), a fixed
    // slot whose angle is unknown can still be returned when there is no better one.
    int16_t best = -1;
    for (int16_t k = 0; k < AMB_SLOTS; ++k) {
        const IndexSlotT& s = slots[k];
        if (s.cFreq != freq || !s.bFixed || (s.lMissing != 0 && allowMissing != 1)) {
            continue;
        }
        if (best < 0 || s.sZenith < slots[best].sZenith) {
            best = k;
        }
    }
    return best;
}

// Element 0 of a list holds the number of entries, which start at element 1.
bool listed(const int16_t* list, int16_t slot)
{
    return std::find(list + 1, list + 1 + list[0], slot) != list + 1 + list[0];
}

} // namespace

// Each argument may be empty: Initialise(), ResetSlot() and GetSlot() test them before use.
void CIndexArray::attach(CTimeManagement* time, ForgetFixT forgetFix, FreshGroupT freshGroup)
{
    m_time = time;
    m_forgetFix = std::move(forgetFix);
    m_freshGroup = std::move(freshGroup);
}

void CIndexArray::Clear()
{
    // Unlike a plain zeroing, the maps read "no slot" afterwards: a zero
    // entry would claim slot 0 for every satellite.
    std::memset(m_acSlotOfSat, -1, sizeof(m_acSlotOfSat));
    // Setting each byte to -1 makes each one-byte map entry read -1.
    std::memset(m_acSnapSlotOfSat, -1, sizeof(m_acSnapSlotOfSat));
    std::memset(m_aSlot, 0, sizeof(m_aSlot));
    std::memset(m_aSnapSlot, 0, sizeof(m_aSnapSlot));
    std::memset(m_asYoungList, 0, sizeof(m_asYoungList));
    std::memset(m_asMissingList, 0, sizeof(m_asMissingList));
    m_sFreqCount = 0;
    m_acFreq[0] = m_acFreq[1] = 0;
    m_sFirstAmbState = 0;
}

// Too many codes are refused before anything changes. Otherwise the live table is emptied and the
// frequencies alternate over the slots: with two codes, even slots get the first and odd slots the
// second. The snapshot is left as it is.
int16_t CIndexArray::Initialise(int16_t count, const int8_t* codes)
{
    if (count > 2) {
        return AMB_TOO_MANY_FREQUENCIES;
    }
    m_sFreqCount = count;
    for (int i = 0; i < count; ++i) {
        m_acFreq[i] = codes[i];
    }
    std::memset(m_acSlotOfSat, -1, sizeof(m_acSlotOfSat));
    std::memset(m_aSlot, 0, sizeof(m_aSlot));
    for (int k = 0; k < AMB_SLOTS; ++k) {
        resetStatistics(m_aSlot[k]);
        m_aSlot[k].cFreq = count > 0 ? m_acFreq[k % count] : 0;
    }
    if (count > 0 && m_time != nullptr) {
        m_time->zeroRestart();
    }
    return 0;
}

// Leaves satellite, frequency, the epoch flags, the pending fix and the signal minimum alone;
// callers that reuse or release a slot clear those themselves.
void CIndexArray::resetStatistics(IndexSlotT& slot)
{
    slot.lConsecutive = 0;
    slot.lMissing = 0;
    slot.lEpochs = 0;
    slot.lUsedEpochs = 0;
    slot.bFixed = 0;
    slot.sLock = 0;
    slot.cMaxZenith = MAX_ZENITH_START;
    slot.cMinZenith = MIN_ZENITH_START;
    slot.sZenith = ZENITH_UNKNOWN;
}

// The result is also the row of the satellite map; -1 stands for a code that is not set up.
int CIndexArray::frequencyIndex(int8_t freq) const
{
    for (int f = 0; f < m_sFreqCount; ++f) {
        if (m_acFreq[f] == freq) {
            return f;
        }
    }
    return -1;
}

void CIndexArray::storeZenith(int16_t slot, int16_t zenith)
{
    // A negative angle means that none is known, and the last stored one stays.
    if (zenith > -1) {
        m_aSlot[slot].sZenith = zenith;
    }
}

// Returns the slot the satellite already has, else the free place in its own group, else one in
// the first free group. The result is -1 for an unknown frequency and -2 when no group is free.
int16_t CIndexArray::GetSlot(int8_t sat, int8_t freq, int16_t zenith)
{
    const int f = frequencyIndex(freq);
    if (f < 0) {
        return -1;
    }
    int16_t slot = m_acSlotOfSat[f][sat];
    if (slot >= 0) {
        storeZenith(slot, zenith);
        return slot;
    }
    // A satellite that still holds one frequency of its group takes the
    // other one in the same group: its slots stay together, and no slot of
    // the group is left behind for the next satellite.
    const int other = 1 - f;
    if (m_sFreqCount == 2 && m_acSlotOfSat[other][sat] >= 0) {
        // The first frequency sits one slot below the second: a satellite with its second
        // frequency in slot 7 gets slot 6 for the first.
        slot = static_cast<int16_t>(m_acSlotOfSat[other][sat] + (f == 1 ? 1 : -1));
        m_acSlotOfSat[f][sat] = static_cast<int8_t>(slot);
        storeZenith(slot, zenith);
        m_aSlot[slot].cSat = sat;
        m_aSlot[slot].lMissing = 0;
        return slot;
    }
    // The step cannot be zero here, because without frequencies the lookup above has already
    // returned.
    for (int16_t g = 0; g < AMB_SLOTS; g = static_cast<int16_t>(g + m_sFreqCount)) {
        if (!isGroupFree(g)) {
            continue;
        }
        int16_t found = -1;
        // The whole group is taken for the satellite, so both frequencies are mapped even though
        // only one was asked for.
        for (int16_t i = 0; i < m_sFreqCount; ++i) {
            IndexSlotT& s = m_aSlot[g + i];
            // nothing of the group's last satellite carries over
            resetStatistics(s);
            s.bObserved = 0;
            s.bUsed = 0;
            s.bFixPending = 0;
            s.ucMinSignal = 0;
            s.cSat = sat;
            m_acSlotOfSat[i == 0 ? 0 : 1][sat] = static_cast<int8_t>(g + i);
            if (s.cFreq == freq) {
                found = static_cast<int16_t>(g + i);
            }
        }
        // Called once the group is mapped to its new satellite; it receives the first slot of the
        // group, not a group number.
        if (m_freshGroup) {
            m_freshGroup(g, m_sFreqCount);
        }
        if (found >= 0) {
            storeZenith(found, zenith);
        }
        return found;
    }
    return -2;
}

// No slot of the group belongs to a satellite.
bool CIndexArray::isGroupFree(int16_t group) const
{
    // A group with only one of its two slots released still counts as taken.
    for (int16_t i = 0; i < m_sFreqCount; ++i) {
        if (m_aSlot[group + i].cSat != 0) {
            return false;
        }
    }
    return true;
}

// Pure lookup that, unlike GetSlot(), does not assign a slot. A slot missing in the latest epochs
// is reported only if allowMissing is 1.
int16_t CIndexArray::FindSlot(int8_t sat, int8_t freq, int allowMissing) const
{
    const int f = frequencyIndex(freq);
    if (f < 0) {
        return -1;
    }
    const int16_t slot = m_acSlotOfSat[f][sat];
    if (slot < 0 || (m_aSlot[slot].lMissing != 0 && allowMissing != 1)) {
        return -1;
    }
    return slot;
}

int16_t CIndexArray::GetSatGroup(int8_t sat) const
{
    if (m_sFreqCount == 0) {
        return -1;
    }
    // Either slot leads to the same group number, since 6 / 2 and 7 / 2 both give 3. With a single
    // frequency the second row stays at -1.
    const int16_t slot = m_acSlotOfSat[0][sat] >= 0 ? m_acSlotOfSat[0][sat] : m_acSlotOfSat[1][sat];
    return slot < 0 ? -1 : static_cast<int16_t>(slot / m_sFreqCount);
}

// The value for a bad slot differs between these getters: 0 for satellite, fixed state and missing
// count, 3 for the frequency, -100 for the lock and -1 for the epochs. The zeros can also come
// from a valid slot.
int8_t CIndexArray::GetSat(int16_t slot) const { return isBad(slot) ? 0 : m_aSlot[slot].cSat; }
int8_t CIndexArray::GetFreq(int16_t slot) const { return isBad(slot) ? 3 : m_aSlot[slot].cFreq; }
uint8_t CIndexArray::IsFixed(int16_t slot) const { return isBad(slot) ? 0 : m_aSlot[slot].bFixed; }
int16_t CIndexArray::GetLock(int16_t slot) const { return isBad(slot) ? -100 : m_aSlot[slot].sLock; }
int16_t CIndexArray::GetMissing(int16_t slot) const
{
    return isBad(slot) ? 0 : static_cast<int16_t>(m_aSlot[slot].lMissing);
}
int32_t CIndexArray::GetEpochs(int16_t slot) const { return isBad(slot) ? -1 : m_aSlot[slot].lEpochs; }

int16_t CIndexArray::SetLock(int16_t slot, int16_t value)
{
    if (isBad(slot)) {
        return -100;
    }
    m_aSlot[slot].sLock = value;
    return 0;
}

void CIndexArray::ClearObserved(int16_t slot)
{
    if (!isBad(slot)) {
        m_aSlot[slot].bObserved = 0;
    }
}

void CIndexArray::MarkObserved(int16_t slot, uint8_t signal)
{
    if (isBad(slot)) {
        return;
    }
    IndexSlotT& s = m_aSlot[slot];
    // Zero means that no signal has been recorded yet. The minimum lasts over epochs until the
    // group gets a new satellite: 40, 35, 38 leave 35.
    if (s.ucMinSignal == 0 || signal < s.ucMinSignal) {
        s.ucMinSignal = signal;
    }
    s.bObserved = 1;
}

// Assigns a slot if the satellite has none; the angle is used only in that case.
void CIndexArray::MarkUsed(int8_t sat, int8_t freq, int16_t zenith)
{
    const int f = frequencyIndex(freq);
    if (f < 0) {
        return; // only codes of the table are passed
    }
    int16_t slot = m_acSlotOfSat[f][sat];
    if (slot < 0) {
        slot = GetSlot(sat, freq, zenith);
        // The table is cleared for a second attempt only when no satellite in it has an observed
        // epoch, so running statistics are not thrown away for a newcomer.
        if (slot < 0 && CountTrackedSats() == 0) {
            ResetAll();
            slot = GetSlot(sat, freq, zenith);
        }
    }
    if (slot >= 0) {
        m_aSlot[slot].bUsed = 1;
    }
}

// This also assigns a slot to a satellite that has none, with its angle unknown.
void CIndexArray::MarkUnused(int8_t sat, int8_t freq)
{
    const int f = frequencyIndex(freq);
    if (f < 0) {
        return;
    }
    int16_t slot = m_acSlotOfSat[f][sat];
    if (slot < 0) {
        slot = GetSlot(sat, freq, ZENITH_UNKNOWN);
    }
    if (slot >= 0) {
        m_aSlot[slot].bUsed = 0;
    }
}

// The fix does not count until CommitFixes() turns it into a fixed state; ClearFixPending() drops
// it before that without touching slots already fixed.
void CIndexArray::SetFixPending(int16_t slot)
{
    if (!isBad(slot)) {
        m_aSlot[slot].bFixPending = 1;
    }
}

void CIndexArray::CommitFixes()
{
    for (IndexSlotT& s : m_aSlot) {
        if (s.bFixPending == 1) {
            s.bFixPending = 0;
            s.bFixed = 1;
        }
    }
}

void CIndexArray::ClearFixed()
{
    for (IndexSlotT& s : m_aSlot) {
        s.bFixed = 0;
    }
}

void CIndexArray::ClearFixPending()
{
    for (IndexSlotT& s : m_aSlot) {
        s.bFixPending = 0;
    }
}

int16_t CIndexArray::CountFixed(int8_t selector) const
{
    return static_cast<int16_t>(std::count_if(std::begin(m_aSlot), std::end(m_aSlot), [selector](const IndexSlotT& s) {
        return s.bFixed && matches(s.cFreq, selector);
    }));
}

int16_t CIndexArray::CountFloat(int8_t selector) const
{
    return static_cast<int16_t>(std::count_if(std::begin(m_aSlot), std::end(m_aSlot), [selector](const IndexSlotT& s) {
        // Free slots and slots not yet observed are neither fixed nor float.
        return s.cSat > 0 && s.lEpochs > 0 && !s.bFixed && matches(s.cFreq, selector);
    }));
}

int16_t CIndexArray::CountTrackedSats() const
{
    int16_t count = 0;
    for (int sat = 0; sat < AMB_SAT_ROWS; ++sat) {
        // A satellite counts once, judged by its first-frequency slot; the second is consulted
        // only if there is no first.
        const int16_t slot = m_acSlotOfSat[0][sat] >= 0 ? m_acSlotOfSat[0][sat] : m_acSlotOfSat[1][sat];
        if (slot >= 0 && m_aSlot[slot].lEpochs > 0) {
            ++count;
        }
    }
    return count;
}

int32_t CIndexArray::AverageEpochs() const
{
    int64_t sum = 0;
    int32_t count = 0;
    for (const IndexSlotT& s : m_aSlot) {
        // Slots without epochs would pull the mean down. The division truncates: 10, 0 and 21 give
        // 31 / 2 = 15.
        if (s.lEpochs != 0) {
            sum += s.lEpochs;
            ++count;
        }
    }
    return count == 0 ? 0 : static_cast<int32_t>(sum / count);
}

int32_t CIndexArray::AverageFloatEpochs() const
{
    int64_t sum = 0;
    int32_t count = 0;
    for (const IndexSlotT& s : m_aSlot) {
        if (s.lEpochs != 0 && !s.bFixed) {
            sum += s.lEpochs;
            ++count;
        }
    }
    return count == 0 ? 0 : static_cast<int32_t>(sum / count);
}

// Restarts the statistics of a slot and, with release, also gives up its satellite. Resetting the
// first frequency restarts the second as well, while a reset of the second leaves the first alone.
void CIndexArray::ResetSlot(int16_t slot, bool release)
{
    if (isBad(slot)) {
        return;
    }
    IndexSlotT& s = m_aSlot[slot];
    // Kept in a local because the map entry is still needed after the statistics are gone.
    const int8_t sat = s.cSat;
    resetStatistics(s);
    if (m_forgetFix) {
        m_forgetFix(sat, s.cFreq);
    }
    if (m_sFreqCount > 0 && s.cFreq == m_acFreq[0]) {
        if (release) {
            m_acSlotOfSat[0][sat] = -1;
        }
        const int16_t second = m_sFreqCount == 2 ? m_acSlotOfSat[1][sat] : -1;
        // The second slot keeps its satellite and map entry, so the group becomes free only when
        // that slot is released too.
        if (second >= 0) {
            resetStatistics(m_aSlot[second]);
            m_aSlot[second].bObserved = 0;
            m_aSlot[second].bUsed = 0;
        }
    } else if (m_sFreqCount == 2 && s.cFreq == m_acFreq[1] && release) {
        m_acSlotOfSat[1][sat] = -1;
    }
    s.bObserved = 0;
    s.bUsed = 0;
    if (release) {
        s.cSat = 0;
    }
}

// Works through the map and clears both sides of each entry it finds, the slot's satellite and the
// map value. Unlike ResetSlot() it does not call the forget-fix callback.
void CIndexArray::ResetAll()
{
    const int rows = m_acFreq[0] == 1 ? 1 : 2;
    // Satellite number 0 stands for a free slot, so the rows start at 1.
    for (int sat = 1; sat < AMB_SAT_ROWS; ++sat) {
        for (int row = 0; row < rows; ++row) {
            const int16_t slot = m_acSlotOfSat[row][sat];
            if (slot < 0) {
                continue;
            }
            IndexSlotT& s = m_aSlot[slot];
            resetStatistics(s);
            s.bObserved = 0;
            s.bUsed = 0;
            s.cSat = 0;
            m_acSlotOfSat[row][sat] = -1;
        }
    }
}

// Closes the epoch and writes the satellites observed or used in it to the array, with their
// number in element 0.
void CIndexArray::EndEpoch(uint8_t* satellites)
{
    satellites[0] = 0;
    for (IndexSlotT& s : m_aSlot) {
        // Comparing with the last entry is enough to avoid duplicates, because the slots of a
        // satellite are neighbours: slots 4 and 5 of satellite 12 add a single 12.
        if ((s.bObserved || s.bUsed) && (satellites[0] == 0 || satellites[satellites[0]] != static_cast<uint8_t>(s.cSat))) {
            satellites[++satellites[0]] = static_cast<uint8_t>(s.cSat);
        }
        if (s.bObserved) {
            ++s.lConsecutive;
            ++s.lEpochs;
            s.lMissing = 0;
            // Keeps the unknown angle 100 out of the maximum. The minimum needs no such test,
            // since 100 cannot lower it.
            if (s.sZenith <= 90) {
                s.cMaxZenith = static_cast<int8_t>(std::max<int16_t>(s.cMaxZenith, s.sZenith));
            }
            s.cMinZenith = static_cast<int8_t>(std::min<int16_t>(s.cMinZenith, s.sZenith));
        } else {
            // This also runs for free slots, so a missing count means something only together with
            // a satellite.
            ++s.lMissing;
            s.lConsecutive = 0;
        }
        if (s.bUsed) {
            ++s.lUsedEpochs;
        }
        // The flags describe one epoch only; left set, they would count the slot again in the next
        // one.
        s.bObserved = 0;
        s.bUsed = 0;
    }
}

// Map and slots are copied together, since the snapshot queries rely on the two agreeing.
void CIndexArray::TakeSnapshot()
{
    std::memcpy(m_acSnapSlotOfSat, m_acSlotOfSat, sizeof(m_acSlotOfSat));
    std::memcpy(m_aSnapSlot, m_aSlot, sizeof(m_aSlot));
}

// Here a bad slot gives -1, where the live GetSat() gives 0.
int8_t CIndexArray::GetSnapSat(int16_t slot) const { return isBad(slot) ? -1 : m_aSnapSlot[slot].cSat; }
int8_t CIndexArray::GetSnapFreq(int16_t slot) const { return isBad(slot) ? -1 : m_aSnapSlot[slot].cFreq; }
int16_t CIndexArray::GetSnapZenith(int16_t slot) const { return isBad(slot) ? -1 : m_aSnapSlot[slot].sZenith; }
uint8_t CIndexArray::GetSnapMinSignal(int16_t slot) const { return isBad(slot) ? 0 : m_aSnapSlot[slot].ucMinSignal; }

// Returns -2 for an unknown frequency and -1 for a satellite without a slot. The frequency row
// comes from the live table, as the snapshot holds none of its own.
int16_t CIndexArray::FindSnapSlot(int8_t sat, int8_t freq) const
{
    const int f = frequencyIndex(freq);
    if (f < 0) {
        return -2;
    }
    return m_acSnapSlotOfSat[f][sat] >= 0 ? m_acSnapSlotOfSat[f][sat] : -1;
}

int16_t CIndexArray::CountSnapFixed(int8_t selector) const
{
    return static_cast<int16_t>(std::count_if(std::begin(m_aSnapSlot), std::end(m_aSnapSlot),
                                              [selector](const IndexSlotT& s) { return s.bFixed && matches(s.cFreq, selector); }));
}

int16_t CIndexArray::FindFixedReference(int8_t freq, int allowMissing) const
{
    return fixedReference(m_aSlot, freq, allowMissing);
}

// Passing 1 lets slots that were missing at the time of the snapshot serve as reference.
int16_t CIndexArray::FindSnapFixedReference(int8_t freq) const { return fixedReference(m_aSnapSlot, freq, 1); }

// Slots that are currently missing take part with their last angle. A selector out of range gives
// 100, which is different from the -1 for no match.
int16_t CIndexArray::FindLowestZenith(int8_t selector) const
{
    if (selector > AMB_FREQ_ANY) {
        return 100;
    }
    return lowestSlot(
        m_aSlot, [selector](const IndexSlotT& s) { return matches(s.cFreq, selector); },
        [](const IndexSlotT& s) { return static_cast<int>(s.sZenith); });
}

int16_t CIndexArray::FindLowestMinZenith(int8_t selector, int allowMissing) const
{
    if (selector > AMB_FREQ_ANY) {
        return 100;
    }
    return lowestSlot(
        m_aSlot,
        [selector, allowMissing](const IndexSlotT& s) {
            // allowMissing matters only for a single frequency; with AMB_FREQ_ANY missing slots
            // take part either way.
            return selector == AMB_FREQ_ANY || (s.cFreq == selector && (s.lMissing == 0 || allowMissing == 1));
        },
        [](const IndexSlotT& s) { return static_cast<int>(s.cMinZenith); });
}

// Lists the unfixed snapshot slots that have far fewer epochs than the average of the first
// frequency. The result points to a member array that the next call overwrites.
const int16_t* CIndexArray::BuildYoungList()
{
    int64_t sum = 0;
    int32_t count = 0;
    for (const IndexSlotT& s : m_aSnapSlot) {
        if (m_sFreqCount > 0 && s.cFreq == m_acFreq[0] && s.lEpochs > 0) {
            sum += s.lEpochs;
            ++count;
        }
    }
    const int32_t mean = count == 0 ? 0 : static_cast<int32_t>(sum / count);
    // A tenth of the mean, at most 10 epochs: a mean of 57 gives 5 and a mean of 300 gives 10.
    // Below a mean of 10 the limit is 0, and only slots without epochs qualify.
    const int32_t limit = std::min(mean / 10, 10);
    int otherUnfixed = 0;
    m_asYoungList[0] = 0;
    for (int16_t k = 0; k < AMB_SLOTS; ++k) {
        const IndexSlotT& s = m_aSnapSlot[k];
        if (s.bFixed) {
            continue;
        }
        if (s.lEpochs <= limit && s.cSat > 0) {
            m_asYoungList[++m_asYoungList[0]] = k;
        } else {
            // Free slots are counted here too, as they are not fixed and have no satellite.
            ++otherUnfixed;
        }
    }
    // If the list holds every unfixed slot, nothing stands out as young and the list is emptied.
    if (otherUnfixed == 0) {
        m_asYoungList[0] = 0;
    }
    return m_asYoungList;
}

// Lists slots whose satellite was tracked before but is missing now, from the highest slot down;
// entries behind the counted ones read -1.
const int16_t* CIndexArray::BuildMissingList()
{
    std::fill(std::begin(m_asMissingList), std::end(m_asMissingList), int16_t{-1});
    m_asMissingList[0] = 0;
    auto append = [this](int16_t slot) {
        if (!listed(m_asMissingList, slot)) {
            m_asMissingList[++m_asMissingList[0]] = slot;
        }
    };
    for (int16_t k = AMB_SLOTS - 1; k >= 0; --k) {
        const IndexSlotT& s = m_aSlot[k];
        if (s.cSat <= 0 || s.lMissing == 0 || s.lEpochs == 0) {
            continue;
        }
        append(k);
        // A missing first frequency brings its second along even if that one is still observed.
        // The second has the higher number and may be listed already, hence the duplicate test:
        // with slots 6 and 7 both missing the list becomes 7, 6.
        if (m_sFreqCount == 2 && s.cFreq == m_acFreq[0] && m_acSlotOfSat[1][s.cSat] >= 0) {
            append(m_acSlotOfSat[1][s.cSat]);
        }
    }
    return m_asMissingList;
}
