#pragma once
// The id of a persistent object: the database it lives in (a counted hold on
// the database's registry entry), its domain class and its unique number
// within class and database. The persistent object base names it as
// d_ObjectC::ObjectIdC.
#include "ODB/Odb_Ool/ODM_DatabaseRef.h"
#include "ODB/Odb_Ool/ODM_DomainClassID.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace ODM {

// Database, domain class and unique number of one object. Null while the
// unique number is 0 (not stored yet); transient while it names no
// database. A move hands the database hold over and leaves the source the
// null id.
class ObjectIdC {
public:
    ObjectIdC() = default;
    ObjectIdC(const ObjectIdC& other) = default;
    ObjectIdC(ObjectIdC&& other) noexcept
        : m_database(std::move(other.m_database)),
          m_classId(std::exchange(other.m_classId, DCI_None)),
          m_uniqueId(std::exchange(other.m_uniqueId, 0))
    {
    }
    ObjectIdC& operator=(const ObjectIdC& other) = default;
    ObjectIdC& operator=(ObjectIdC&& other) noexcept
    {
        m_database = std::move(other.m_database);
        m_classId = std::exchange(other.m_classId, DCI_None);
        m_uniqueId = std::exchange(other.m_uniqueId, 0);
        return *this;
    }
    // Inline, as clear and the comparisons: every object made or freed, and
    // every reference, makes and clears ids.
    ObjectIdC(const DatabaseRefC& database, DomainClassIDEnumT classId, uint32_t uniqueId)
        : m_database(database), m_classId(classId), m_uniqueId(uniqueId)
    {
    }

    // As assigning ObjectIdC(database, classId, uniqueId), without making
    // one: an id of the same database keeps its hold on the database's entry
    // (an iteration renumbers its id at each step).
    void assign(const DatabaseRefC& database, DomainClassIDEnumT classId, uint32_t uniqueId)
    {
        m_database = database;
        m_classId = classId;
        m_uniqueId = uniqueId;
    }

    bool is_transient() const { return m_database.is_null(); }
    bool is_null() const { return m_uniqueId == 0; }
    bool has_class_id(DomainClassIDEnumT classId) const { return m_classId == classId; }
    DomainClassIDEnumT get_class_id() const { return m_classId; }
    uint32_t get_unique_id() const { return m_uniqueId; }
    const DatabaseRefC& get_database_ref() const { return m_database; }
    void clear()
    {
        m_uniqueId = 0;
        m_classId = DCI_None;
        m_database.release();
    }

    bool operator==(const ObjectIdC& other) const
    {
        return m_classId == other.m_classId && m_uniqueId == other.m_uniqueId && m_database == other.m_database;
    }
    // False only for two persistent ids of different databases.
    bool is_compatible_database(const ObjectIdC& other) const;
    // Database entry, then class id (signed), then unique id (unsigned).
    // Inline: every search of the maps the objects are kept in by id calls it.
    bool operator<(const ObjectIdC& other) const
    {
        if (m_database != other.m_database) {
            return m_database < other.m_database;
        }
        if (m_classId != other.m_classId) {
            return static_cast<int32_t>(m_classId) < static_cast<int32_t>(other.m_classId);
        }
        return m_uniqueId < other.m_uniqueId;
    }

    // The hash of the transaction's registry (ODM_ObjectRegistry.h), whose
    // bucket is its low bits. Unique ids count up from 1 within a class, so
    // a class's objects fall into buckets one after the other; class and
    // database move that run by an offset of their own (odd multipliers
    // spread them over the low bits).
    struct HashT {
        std::size_t operator()(const ObjectIdC& id) const noexcept
        {
            const auto entry = reinterpret_cast<std::uintptr_t>(id.m_database.get_entry());
            return std::size_t(id.m_uniqueId) + std::size_t(std::uint32_t(id.m_classId)) * 0x9E3779B97F4A7C15ULL +
                   std::size_t(entry >> 4) * 0xC2B2AE3D27D4EB4FULL;
        }
    };

private:
    DatabaseRefC m_database;
    DomainClassIDEnumT m_classId = DCI_None;
    uint32_t m_uniqueId = 0;
};

} // namespace ODM
