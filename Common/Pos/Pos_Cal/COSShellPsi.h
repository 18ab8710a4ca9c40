#pragma once
// The engine's shell over the operating system: the recursive mutexes of the
// components shared by the position task and the ambiguity task. Locking
// exceptions become result codes: 0 success, the exception's code, or 1.
#include <cstdint>

class CCalGeneral;

namespace BSS::TSK {
class MutexC;
}

class COSShellPsi {
public:
    virtual CCalGeneral* GetOwner() { return nullptr; }
    virtual ~COSShellPsi() = default;

    [[nodiscard]] int32_t createMutex(BSS::TSK::MutexC** mutex);
    int32_t lock(BSS::TSK::MutexC* mutex);
    // Does not wait: a mutex held by another thread gives the time-out's code.
    [[nodiscard]] int32_t tryLock(BSS::TSK::MutexC* mutex);
    int32_t unlock(BSS::TSK::MutexC* mutex);
    int32_t deleteMutex(BSS::TSK::MutexC* mutex);
};
