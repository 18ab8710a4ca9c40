#pragma once
// One notification to the observers of a database: an object created,
// modified or deleted by a committed transaction, or the end of the
// database object. The event owns nothing it points to; the objects belong
// to the transaction and live only while the notification runs.
//
// GetApiBase stays that of API::ImplObjectC (the bound handle or null)
// until the exported event handle exists.
#include "ODB/Odb_Ool/ODM_d_Object.h"

#include "API_Base.h"

#include <cstdint>

namespace ODM {

class d_DatabaseC;
struct TransactionInfoC;

class DatabaseEventC : public API::ImplObjectC {
public:
    enum EventKindT : int32_t { ObjectCreated = 1, ObjectModified = 2, ObjectDeleted = 3, DatabaseDestroyed = 4 };
    // Flag bits: the first and the last event of one run.
    static constexpr uint32_t FirstEvent = 1;
    static constexpr uint32_t LastEvent = 2;

    DatabaseEventC() = default;
    DatabaseEventC(EventKindT kind, uint32_t flags, d_DatabaseC* database, DomainClassIDEnumT classId,
                   uint32_t uniqueId, d_ObjectC* object, d_ObjectC* originalObject, TransactionInfoC* info);
    DatabaseEventC(const DatabaseEventC& other) = default;
    DatabaseEventC& operator=(const DatabaseEventC& other) = default;

    EventKindT getEventKind() const { return m_kind; }
    uint32_t getEventFlags() const { return m_flags; }
    d_DatabaseC* getDatabase() const { return m_database; }
    DomainClassIDEnumT getClassId() const { return m_classId; }
    uint32_t getUniqueId() const { return m_uniqueId; }
    d_ObjectC* getObject() const { return m_object; }
    // The object as it was before its first change in the transaction.
    d_ObjectC* getOriginalObject() const { return m_originalObject; }
    TransactionInfoC* getTransactionInfo() const { return m_info; }

private:
    EventKindT m_kind{};
    uint32_t m_flags = 0;
    d_DatabaseC* m_database = nullptr;
    DomainClassIDEnumT m_classId{};
    uint32_t m_uniqueId = 0;
    d_ObjectC* m_object = nullptr;
    d_ObjectC* m_originalObject = nullptr;
    TransactionInfoC* m_info = nullptr;
};

} // namespace ODM
