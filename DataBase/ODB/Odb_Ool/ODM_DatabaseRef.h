#pragma once
// A counted hold on one entry of the registry of open databases. Every
// object id, reference, persistent object and database object of a database
// holds its entry this way, so the entry lives as long as any of them does.
// Holders compare and order by entry identity, not by name.
#include "ODB/Odb_Ool/ODM_DatabaseRegistryEntry.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace ODM {

class d_DatabaseC;

// Taking and letting go of a hold are inline: every copy of an id makes one.
// A move hands the hold over (the source is null afterwards): no change of
// the count.
class DatabaseRefC {
public:
    DatabaseRefC() = default;
    explicit DatabaseRefC(DatabaseRegistryEntryC* entry) : m_entry(entry)
    {
        if (m_entry != nullptr) {
            m_entry->addUse();
        }
    }
    DatabaseRefC(const DatabaseRefC& other) : DatabaseRefC(other.m_entry) {}
    DatabaseRefC(DatabaseRefC&& other) noexcept : m_entry(std::exchange(other.m_entry, nullptr)) {}
    DatabaseRefC& operator=(const DatabaseRefC& other)
    {
        if (other.m_entry != m_entry) {
            release();
            m_entry = other.m_entry;
            if (m_entry != nullptr) {
                m_entry->addUse();
            }
        }
        return *this;
    }
    DatabaseRefC& operator=(DatabaseRefC&& other) noexcept
    {
        if (&other != this) {
            release();
            m_entry = std::exchange(other.m_entry, nullptr);
        }
        return *this;
    }
    ~DatabaseRefC() { release(); }

    // Lets go of the entry; the holder is null afterwards.
    void release()
    {
        if (m_entry != nullptr) {
            m_entry->releaseUse();
            m_entry = nullptr;
        }
    }
    bool is_null() const { return m_entry == nullptr; }
    DatabaseRegistryEntryC* get_entry() const { return m_entry; }

    // Null for a null holder and once the database object is gone.
    d_DatabaseC* get_database() const;
    // 0 closed, 1 open, 2 gone; 2 for a null holder.
    int32_t get_state() const;

    bool operator==(const DatabaseRefC& other) const { return m_entry == other.m_entry; }
    bool operator!=(const DatabaseRefC& other) const { return m_entry != other.m_entry; }
    bool operator<(const DatabaseRefC& other) const
    {
        return std::less<const DatabaseRegistryEntryC*>()(m_entry, other.m_entry);
    }

private:
    DatabaseRegistryEntryC* m_entry = nullptr;
};

} // namespace ODM
