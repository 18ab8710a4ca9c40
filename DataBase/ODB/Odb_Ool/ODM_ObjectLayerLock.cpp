#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace ODM {

namespace {

constexpr const char* kObjectLayerLockSource = "DataBase/ODB/Odb_Ool/ODM_ObjectLayerLock";

// How long a yield waits for a waiter to take the mutex it gave up.
constexpr std::chrono::milliseconds c_handOverWait{100};

[[noreturn]] void throwLockFailure(NamedMutexC::LockResultT result, const NamedMutexC& mutex, unsigned long line)
{
    const std::string message =
        std::string("Mutex '") + mutex.get_name() + "' failed for Task " + std::to_string(getCurrentTaskId()) + " \n";
    DbErrorC::throwSpecializedError(result == NamedMutexC::LR_TimedOut ? 30010 : 30012, message, "", kObjectLayerLockSource, line);
}

}  // namespace

void ObjectLayerLockC::lockFirstLevel(NamedMutexC* mutex, unsigned long ms)
{
    if (mutex == nullptr) {
        DbErrorC::throwSpecializedError(30012, "The passed mutex object must not be NULL.\n", "", kObjectLayerLockSource, __LINE__);
    }
    const NamedMutexC::LockResultT result = mutex->lock(ms);
    if (result != NamedMutexC::LR_Locked) {
        throwLockFailure(result, *mutex, __LINE__);
    }
}

void ObjectLayerLockC::yield(NamedMutexC* second)
{
    if (m_mutex == nullptr) {
        DbErrorC::throwSpecializedError(30012, "The mutex object must not be NULL.\n", "", kObjectLayerLockSource, __LINE__);
    }
    const auto waiting = [&] { return m_mutex->waiting() + (second != nullptr ? second->waiting() : 0); };
    const unsigned waitedBefore = waiting();
    if (waitedBefore == 0) {
        return;  // nobody to let in: the locks stay
    }
    unsigned short ownLevels = 0;
    unsigned long ownWait = 0;
    m_mutex->release_all(ownLevels, ownWait);
    unsigned short secondLevels = 0;
    unsigned long secondWait = 0;
    if (second != nullptr) {
        second->release_all(secondLevels, secondWait);
    }
    // The release only wakes a waiter: relocked at once, the mutex would be
    // ours again before it runs. The waiter leaves the count once it has the
    // mutex; a bound covers one that died while it waited.
    const auto giveUp = std::chrono::steady_clock::now() + c_handOverWait;
    while (waiting() >= waitedBefore && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::yield();
    }
    if (secondLevels != 0) {
        const NamedMutexC::LockResultT result = second->relock(secondLevels, secondWait);
        if (result != NamedMutexC::LR_Locked) {
            throwLockFailure(result, *second, __LINE__);
        }
    }
    if (ownLevels != 0) {
        const NamedMutexC::LockResultT result = m_mutex->relock(ownLevels, ownWait);
        if (result != NamedMutexC::LR_Locked) {
            throwLockFailure(result, *m_mutex, __LINE__);
        }
    }
}

std::uint32_t getCurrentTaskId()
{
    static std::atomic<std::uint32_t> lastId{0};
    // Given on the thread's first call; a constant start, so that every lock's
    // read of it needs no initialisation guard. Every lock and unlock asks:
    // one load off the thread pointer, the library's thread-local block being
    // set up with the program's (or from the static surplus when a program
    // loads the library itself).
    [[gnu::tls_model("initial-exec")]] thread_local std::uint32_t id = 0;
    while (id == 0) {  // after 2^32 threads the count goes round; 0 is "no task"
        id = ++lastId;
    }
    return id;
}

void sleepTask(unsigned long ms)
{
    if (ms == 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

double getCurrentTimeAsMjd(std::tm* out)
{
    return ST4I_CurrentMjd(out);
}

}  // namespace ODM
