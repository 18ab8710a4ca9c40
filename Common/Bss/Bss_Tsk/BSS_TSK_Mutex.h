#pragma once
// Recursive mutex of the firmware.
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"

#include <memory>

namespace OS {
class MutexC;
}

namespace BSS::TSK {

class MutexC : public LockC {
public:
    MutexC();
    ~MutexC() override;

    // Throws LockingExceptionC(RC_LOCKINGTOUT) on time-out.
    void acquire(long milliseconds) override;
    void release() override;
    // Takes the mutex `count` times; any failed wait throws
    // LockingExceptionC(RC_LOCKINGERR), holds already taken stay taken.
    void acquireAll(unsigned long count, long milliseconds);
    // Gives up every hold of the caller; returns how many there were.
    unsigned long releaseAll();

private:
    std::unique_ptr<OS::MutexC> m_mutex;
    unsigned long m_count = 0; // changed only by the holder
};

} // namespace BSS::TSK
