#pragma once
// The scoped lock of the object layer on one of its named mutexes, and the
// small task helpers the layer shares.
//
// A lock waits a bounded time and raises DbErrorC on failure: 30010 when
// the mutex was not had in time, 30012 for a missing mutex or a wait that
// failed; the message names the mutex and the task ("Mutex 'X' failed for
// Task 7 \n"). It gives its level back when it goes. During a long scan the
// holder may yield: every level of its mutex and of a second one is given
// up for a moment and taken again, second first (the lock order).
#include "ODB/Odb_Ool/ODM_NamedMutex.h"

#include <cstdint>
#include <ctime>

namespace ODM {

// The id of the calling task (thread) in messages and task contexts: given
// from a process-wide counter on a thread's first call, never 0, and not
// given to another thread before 2^32 threads have asked, so that a thread
// never finds what an ended thread left under its id (the kernel reuses
// its thread ids at once).
std::uint32_t getCurrentTaskId();

class ObjectLayerLockC {
public:
    // Every caller of the library waits the standard time (30000 ms). A
    // further level of a mutex the thread holds is counted inline.
    explicit ObjectLayerLockC(NamedMutexC* mutex, unsigned long ms = NamedMutexC::standardWait())
    {
        if (mutex == nullptr || !mutex->addLevelIfHeld(getCurrentTaskId(), ms)) {
            lockFirstLevel(mutex, ms);
        }
        m_mutex = mutex;
    }
    ~ObjectLayerLockC()
    {
        if (m_mutex != nullptr && !m_mutex->dropLevelIfNested(getCurrentTaskId())) {
            m_mutex->unlock();
        }
    }
    ObjectLayerLockC(const ObjectLayerLockC&) = delete;
    ObjectLayerLockC& operator=(const ObjectLayerLockC&) = delete;

    // When a task of any process waits for this lock's mutex or `second`
    // (may be null): gives up every level the calling thread holds of both,
    // waits until a waiter has taken one (at most a tenth of a second) and
    // takes them back. Without a waiter the locks stay.
    // A mutex of which the thread holds no level is neither given back nor
    // taken.
    void yield(NamedMutexC* second);

private:
    // Takes the mutex for a thread without a level of it; raises on failure.
    static void lockFirstLevel(NamedMutexC* mutex, unsigned long ms);

    NamedMutexC* m_mutex = nullptr;
};

// Suspends the calling thread for `ms` milliseconds; 0 gives up the rest of
// its time slice.
void sleepTask(unsigned long ms);

// The current local time as a Modified Julian Date (to the second); the
// broken-down local time goes to `out` when given. The storage names and
// stamps new databases with it.
double getCurrentTimeAsMjd(std::tm* out);

}  // namespace ODM
