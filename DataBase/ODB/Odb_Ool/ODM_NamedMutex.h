#pragma once
// The named mutexes of the object layer. Each is machine-wide (shared by
// every process that loads the library), recursive for the thread that
// holds it, and every wait on it is bounded (30000 ms in the library).
//
// A NamedMutexC adds to its system mutex the name (at most 50 characters: a
// longer name gives a mutex on which every lock fails), the count of levels
// the holding thread took (the system mutex is taken by the first level and
// given back with the last: the levels between are counts, never waits),
// and the wait of its last successful lock, so
// that a holder can give every level up for a while and take them back
// (release_all, relock).
//
// Lock order: "ODM_TRANSACTION_MX" before "ODM_STORAGE_MX"; the registry
// mutexes last, and only inside their registry's operations;
// "ODM_SYSTEM_MX" only while a mutex singleton is made.
//
// Tests shorten the standard wait with setStandardWaitForTests; nothing
// else changes it.
#include "ODB/Odb_Ool/ODM_SystemMutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace ODM {

class NamedMutexC {
public:
    enum LockResultT { LR_Locked = 1, LR_TimedOut = 2, LR_Failed = 3 };

    static constexpr std::size_t c_maxNameLength = 50;
    static constexpr unsigned long c_standardWait = 30000;

    // No system mutex (every lock fails) for a null name, a name longer
    // than 50 characters, or a mutex the system cannot give.
    explicit NamedMutexC(const char* name);
    // Gives back the levels the calling thread holds.
    ~NamedMutexC();
    NamedMutexC(const NamedMutexC&) = delete;
    NamedMutexC& operator=(const NamedMutexC&) = delete;

    [[nodiscard]] LockResultT lock(unsigned long ms);
    // Gives one level back; does nothing for a thread that holds none.
    void unlock();
    // The levels a holder takes and gives back inside its outer one (most
    // of the object layer's locks), counted where the caller stands:
    // another level for task `task` when it holds the mutex (false: it
    // does not, or its count is full), and one given back when it holds
    // more than one (false otherwise: lock and unlock do the rest).
    bool addLevelIfHeld(std::uint32_t task, unsigned long ms)
    {
        return m_holder.load() == task && addLevel(ms);
    }
    bool dropLevelIfNested(std::uint32_t task)
    {
        return m_holder.load() == task && dropLevel();
    }
    // For the holding thread: reports its levels and the wait of its last
    // lock, then gives every level back. Reports nothing to any other thread.
    void release_all(unsigned short& levels, unsigned long& ms);
    // Takes the mutex `levels` times; LR_Failed for 0 levels or without
    // system mutex, else the first result that is not LR_Locked.
    [[nodiscard]] LockResultT relock(unsigned short levels, unsigned long ms);
    const char* get_name() const { return m_name.c_str(); }
    // The threads of all processes waiting for the mutex now (0 without
    // system mutex).
    unsigned waiting() const { return m_system ? m_system->waiting() : 0; }

    // The wait every lock of the library uses: 30000 ms, or what a test set.
    static unsigned long standardWait();
    static void setStandardWaitForTests(unsigned long ms);

    // The mutex singletons: made on first use under "ODM_SYSTEM_MX"; null
    // when that cannot be taken in time (the following lock then fails).
    static NamedMutexC* getTransactionMutex();
    static NamedMutexC* getStorageMutex();
    static NamedMutexC* getDbRegistryMutex();
    static NamedMutexC* getTaskContextMutex();
    static NamedMutexC* getST4StorageRegistryMutex();
    static NamedMutexC* getStorageFactoryMutex();
    // Delete a singleton (object-layer clean-up; at unload for those left).
    static void deleteTransactionMutex();
    static void deleteStorageMutex();
    static void deleteDbRegistryMutex();
    static void deleteTaskContextMutex();
    static void deleteST4StorageRegistryMutex();
    static void deleteStorageFactoryMutex();

private:
    enum SingletonT : std::size_t {
        SG_Transaction,
        SG_Storage,
        SG_DbRegistry,
        SG_TaskContext,
        SG_ST4StorageRegistry,
        SG_StorageFactory,
        SG_Count
    };
    static NamedMutexC* singleton(SingletonT which);
    [[gnu::noinline]] static NamedMutexC* makeSingleton(SingletonT which);
    static void deleteSingleton(SingletonT which);

    bool heldByCaller() const;
    // For the holder: one level more (false when its count is full), one
    // level less while it holds more than one (false at its last).
    bool addLevel(unsigned long ms)
    {
        if (m_levels == std::numeric_limits<unsigned short>::max()) {
            return false;
        }
        ++m_levels;
        m_lastWait = ms;
        return true;
    }
    bool dropLevel()
    {
        if (m_levels <= 1) {
            return false;
        }
        --m_levels;
        return true;
    }

    std::unique_ptr<SystemMutexC> m_system;
    std::string m_name;
    // Changed only by the holding thread; m_holder is the task id of that
    // thread (0 while no thread of this process holds the mutex).
    unsigned short m_levels = 0;
    unsigned long m_lastWait = c_standardWait;
    std::atomic<std::uint32_t> m_holder{0};
};

}  // namespace ODM
