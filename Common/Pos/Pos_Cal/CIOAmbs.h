#pragma once
// Guarded copy of the latest ambiguity table for the tasks that report it.
#include "Pos/Pos_Cal/POS_CAL_AmbiguityTable.h"

#include <cstdint>

class CCalGeneral;

namespace BSS::TSK {
class MutexC;
}

class CIOAmbs {
public:
    virtual CCalGeneral* GetOwner() { return nullptr; }
    virtual ~CIOAmbs();

    // Empties the table; the known-point state is kept unless the store is
    // new (createMutex).
    [[nodiscard]] int32_t initAmbStore(bool createMutex);
    int16_t putAmbTable(const POS::CAL::FixedAmbOutputT& table);
    int16_t getAmbTable(POS::CAL::FixedAmbOutputT* destination);
    // The known-point state alone, as the ambiguity solver changes it.
    void putKnownPointState(int32_t state);
    // One word, read without the lock.
    int32_t getKnownPointState() const { return m_table.lKnownPointState; }

private:
    BSS::TSK::MutexC* m_mutex = nullptr;
    POS::CAL::FixedAmbOutputT m_table{};
};
