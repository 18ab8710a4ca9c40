#pragma once
// Removes from the float filter the ambiguities of satellites missing in
// the last epoch, so that a satellite that comes back starts afresh; and
// the state reset that the slip handling shares.
#include <cstdint>

class CCalAmbiguityTask;
struct AmbiguityPeersT;
struct EngineSettingsT;

namespace POS::CAL {
struct KalmanFilterT;
}

class CAmbiguityCheckReset {
public:
    virtual ~CAmbiguityCheckReset() = default;
    virtual CCalAmbiguityTask* GetOwner() { return nullptr; }

    // Peers used: index array, float filter storage (work area).
    void attach(const AmbiguityPeersT* peers) { m_peers = peers; }

    int16_t CheckReset(const EngineSettingsT& settings, POS::CAL::KalmanFilterT* filter);
    // states: a count followed by state indices. Each listed state is
    // uncorrelated afterwards, at its initial variance and zero.
    int16_t ResetStates(POS::CAL::KalmanFilterT* filter, const int16_t* states);
    // The ambiguity states of `count` slots from `firstSlot` reset as
    // above; slots beyond the filter's ambiguity block are left out.
    void ResetSlotStates(POS::CAL::KalmanFilterT* filter, int16_t firstSlot, int16_t count);

private:
    const AmbiguityPeersT* m_peers = nullptr;
};
