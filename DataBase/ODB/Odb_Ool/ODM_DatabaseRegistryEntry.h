#pragma once
// One entry of the registry of open databases: the database object it
// stands for, whether that database is open, and how many object ids,
// references and database objects hold it. The entry outlives its database
// object as long as holders remain, so a stale id can tell that its
// database is gone.
//
// The use count is changed by the holders without the registry's mutex,
// from any task: it is atomic and wide enough for every holder the process
// can make (a 16-bit count wrapped after 65535 holders and let the purge
// delete an entry still in use). The database pointer and the state are
// read by holders without the mutex too, so they are atomic as well.
#include <atomic>
#include <cstdint>

namespace ODM {

class d_DatabaseC;

class DatabaseRegistryEntryC {
public:
    enum StateT : int32_t { NotOpen = 0, Open = 1, Gone = 2 };

    DatabaseRegistryEntryC(d_DatabaseC* database, uint16_t id);
    DatabaseRegistryEntryC(const DatabaseRegistryEntryC&) = delete;
    DatabaseRegistryEntryC& operator=(const DatabaseRegistryEntryC&) = delete;

    d_DatabaseC* getDatabase() const { return m_database.load(std::memory_order_acquire); }
    uint16_t getId() const { return m_id; }
    int32_t getState() const { return m_state.load(std::memory_order_acquire); }
    // A gone entry stays gone; asking for Gone drops the database pointer.
    void setState(int32_t state);

    uint32_t getUseCount() const { return m_useCount.load(std::memory_order_acquire); }
    // Inline, as the holders' copies and ends that call them: several a
    // record read.
    void addUse() { m_useCount.fetch_add(1, std::memory_order_relaxed); }
    // Lowers the count unless it is 0 already.
    void releaseUse()
    {
        uint32_t count = m_useCount.load(std::memory_order_relaxed);
        while (count != 0 && !m_useCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) {
        }
    }

private:
    std::atomic<d_DatabaseC*> m_database;
    uint16_t m_id;
    std::atomic<uint32_t> m_useCount{0};
    std::atomic<int32_t> m_state{NotOpen};
};

} // namespace ODM
