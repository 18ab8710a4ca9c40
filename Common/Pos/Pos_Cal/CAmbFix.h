#pragma once
// The integer ambiguities of the engine: the new fix handed over by the
// search and the current fix published with the position, which survives
// float restarts. A new fix is screened against lock continuity, compared
// with the current one and taken over, ignored or answered with a restart.
// Also applies fixed values to the live float filter, follows repaired
// cycle slips and forgets the fixes of reset slots.
#include "Pos/Pos_Cal/CAmbiguityTest.h"

#include <cstdint>

class CCalAmbiguityFix;
struct AmbiguityPeersT;
struct EngineSettingsT;

namespace BSS::TSK {
class MutexC;
}
namespace POS::CAL {
struct KalmanFilterT;
struct SlipRecT;
} // namespace POS::CAL

class CAmbFix {
public:
    static constexpr double UNUSABLE = 1e100; // a value found unusable

    virtual ~CAmbFix();
    virtual CCalAmbiguityFix* GetOwner() { return nullptr; }

    // Peers used: shell (lock), index array, flags, position component,
    // ambiguity task, filter storage.
    void attach(const AmbiguityPeersT* peers) { m_peers = peers; }

    void Reset();
    void Cleanup();
    void StoreFix(const AmbFixRecordT& record);
    bool HasNewFix() const { return m_bNewFix != 0; }
    void MarkNewFix() { m_bNewFix = 1; }
    void ClearNewFix();
    void DropNew();
    void DropAll();
    void SetMode(int32_t mode) { m_lMode = mode; }
    const AmbFixRecordT* GetCurrentFix() const { return &m_Cur; }
    const AmbFixRecordT& newFix() const { return m_New; }
    bool IsFixValid();
    bool ApplyFix(POS::CAL::KalmanFilterT* filter, double epochTime);
    // slips: reference, rover. 1 asks the task for a float restart.
    int CheckNewFix(const EngineSettingsT& settings, const POS::CAL::SlipRecT* slips, double epochTime);
    void AddCycles(int8_t sat, int8_t freq, double cycles);
    void ForgetFix(int8_t sat, int8_t freq);

private:
    // Smaller lock counter of the satellite at the two stations (0 when
    // a station does not track it).
    static int16_t lockOf(const POS::CAL::SlipRecT* slips, uint8_t sat, uint8_t freq);
    void screen(const POS::CAL::SlipRecT* slips, double epochTime);
    // Disagreements and agreements of the frequency with more of them.
    void compare(int16_t* disagreements, int16_t* agreements);

    uint8_t m_bNewFix = 0;
    uint8_t m_bApplied = 0;
    AmbFixRecordT m_New{};
    AmbFixRecordT m_Cur{};
    int32_t m_lMode = 0;
    BSS::TSK::MutexC* m_hLock = nullptr;
    const AmbiguityPeersT* m_peers = nullptr;
};
