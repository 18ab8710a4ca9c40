#pragma once
// Slots of the carrier-phase ambiguities in the float filter: which
// (satellite, frequency) sits in which of the 24 slots, the tracking
// statistics of each slot, its fixed state, and a snapshot of the whole
// table that the integer search works on while the live table moves on.
// Slot k is ambiguity state m_sFirstAmbState + k of the float filter.
#include <cstdint>
#include <functional>

class CCalAmbiguityFloat;
class CTimeManagement;

constexpr int AMB_SLOTS = 24;
constexpr int AMB_SAT_ROWS = 34; // satellites 1 to 33; row 0 unused
constexpr int8_t AMB_FREQ_ANY = 2;
constexpr int16_t AMB_TOO_MANY_FREQUENCIES = 2836;

struct IndexSlotT {
    int8_t cSat;
    int8_t cFreq;
    uint8_t bObserved;
    uint8_t bUsed;
    uint8_t ucMinSignal;
    int16_t sZenith;
    int8_t cMaxZenith;
    int8_t cMinZenith;
    uint8_t bFixed;
    uint8_t bFixPending;
    int16_t sLock;
    int32_t lConsecutive;
    int32_t lEpochs;
    int32_t lMissing;
    int32_t lUsedEpochs;
};

class CIndexArray {
public:
    // Told when a slot is reset, so that a held integer fix of that
    // satellite and frequency is forgotten.
    using ForgetFixT = std::function<void(int8_t sat, int8_t freq)>;
    // Told when a satellite takes a free group, so that the ambiguity
    // states of the group's slots start clean.
    using FreshGroupT = std::function<void(int16_t firstSlot, int16_t count)>;

    virtual CCalAmbiguityFloat* GetOwner() { return nullptr; }
    virtual ~CIndexArray() = default;

    void attach(CTimeManagement* time, ForgetFixT forgetFix, FreshGroupT freshGroup = nullptr);

    void Clear();
    int16_t Initialise(int16_t count, const int8_t* codes);

    int16_t GetSlot(int8_t sat, int8_t freq, int16_t zenith);
    int16_t FindSlot(int8_t sat, int8_t freq, int allowMissing) const;
    int16_t GetSatGroup(int8_t sat) const;

    int8_t GetSat(int16_t slot) const;
    int8_t GetFreq(int16_t slot) const;
    uint8_t IsFixed(int16_t slot) const;
    int16_t GetLock(int16_t slot) const;
    int16_t GetMissing(int16_t slot) const;
    int32_t GetEpochs(int16_t slot) const;
    int16_t SetLock(int16_t slot, int16_t value);
    void SetFirstAmbState(int16_t state) { m_sFirstAmbState = state; }
    int16_t GetFirstAmbState() const { return m_sFirstAmbState; }
    int16_t GetFreqCount() const { return m_sFreqCount; }

    void ClearObserved(int16_t slot);
    void MarkObserved(int16_t slot, uint8_t signal);
    void MarkUsed(int8_t sat, int8_t freq, int16_t zenith);
    void MarkUnused(int8_t sat, int8_t freq);
    void SetFixPending(int16_t slot);
    void CommitFixes();
    void ClearFixed();
    void ClearFixPending();

    int16_t CountFixed(int8_t selector) const;
    int16_t CountFloat(int8_t selector) const;
    int16_t CountTrackedSats() const;
    int32_t AverageEpochs() const;
    int32_t AverageFloatEpochs() const;

    void ResetSlot(int16_t slot, bool release);
    void ResetAll();
    // satellites: a count byte followed by up to 24 satellite numbers
    void EndEpoch(uint8_t* satellites);

    void TakeSnapshot();
    int8_t GetSnapSat(int16_t slot) const;
    int8_t GetSnapFreq(int16_t slot) const;
    int16_t GetSnapZenith(int16_t slot) const;
    uint8_t GetSnapMinSignal(int16_t slot) const;
    // -1 when the satellite has no slot, -2 when the code is not in the table.
    int16_t FindSnapSlot(int8_t sat, int8_t freq) const;
    int16_t CountSnapFixed(int8_t selector) const;
    int16_t FindFixedReference(int8_t freq, int allowMissing) const;
    int16_t FindSnapFixedReference(int8_t freq) const;
    int16_t FindLowestZenith(int8_t selector) const;
    int16_t FindLowestMinZenith(int8_t selector, int allowMissing) const;

    // Element 0 is the count, then slot numbers.
    const int16_t* BuildYoungList();
    const int16_t* BuildMissingList();

    const IndexSlotT& slot(int16_t index) const { return m_aSlot[index]; }

private:
    static bool isBad(int16_t slot) { return slot < 0 || slot >= AMB_SLOTS; }
    static bool matches(int8_t freq, int8_t selector) { return selector == AMB_FREQ_ANY || freq == selector; }
    int frequencyIndex(int8_t freq) const;
    void resetStatistics(IndexSlotT& slot);
    void storeZenith(int16_t slot, int16_t zenith);
    bool isGroupFree(int16_t group) const;

    int8_t m_acSlotOfSat[2][AMB_SAT_ROWS]{};
    IndexSlotT m_aSlot[AMB_SLOTS]{};
    int8_t m_acSnapSlotOfSat[2][AMB_SAT_ROWS]{};
    IndexSlotT m_aSnapSlot[AMB_SLOTS]{};
    int16_t m_sFreqCount = 0;
    int8_t m_acFreq[2]{};
    int16_t m_sFirstAmbState = 0;
    int16_t m_asYoungList[AMB_SLOTS + 1]{};
    int16_t m_asMissingList[AMB_SLOTS + 1]{};

    CTimeManagement* m_time = nullptr;
    ForgetFixT m_forgetFix;
    FreshGroupT m_freshGroup;
};
