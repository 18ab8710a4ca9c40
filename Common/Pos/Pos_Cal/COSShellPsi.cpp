/*
 * Wraps each mutex operation in one helper that turns exceptions into return codes, so callers
 * must check the code to know whether they hold the lock.
 */
#include "Pos/Pos_Cal/COSShellPsi.h"

#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/ERR_ErrorBase.h"

namespace {

template <class Action>
int32_t guarded(Action action)
{
    try {
        action();
        return 0;
    } catch (const ERR::ErrorBaseC& e) {
        return static_cast<int32_t>(e.getCode());
    } catch (...) {
        // Exceptions of other types also stop here, so none reaches a caller that only expects
        // codes.
        return 1;
    }
}

} // namespace

// The pointer is assigned only after construction succeeds; on failure it keeps its previous
// value.
int32_t COSShellPsi::createMutex(BSS::TSK::MutexC** mutex)
{
    // A lock that cannot be had is a failure, never a null lock.
    return guarded([mutex] { *mutex = new BSS::TSK::MutexC(); });
}

int32_t COSShellPsi::lock(BSS::TSK::MutexC* mutex)
{
    return guarded([mutex] { mutex->acquire(-1); });
}

int32_t COSShellPsi::tryLock(BSS::TSK::MutexC* mutex)
{
    return guarded([mutex] { mutex->acquire(0); });
}

int32_t COSShellPsi::unlock(BSS::TSK::MutexC* mutex)
{
    return guarded([mutex] { mutex->release(); });
}

int32_t COSShellPsi::deleteMutex(BSS::TSK::MutexC* mutex)
{
    return guarded([mutex] { delete mutex; });
}
