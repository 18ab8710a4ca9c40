#pragma once
// The record handle of a kind (see ODM_DbKind.h): its persistent object
// viewed as the kind's class, transient construction and copies, Clone, and
// the Create of a persistent object in a database.
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbHandleError.h"
#include "Api/ODM_DbObject.h"

#include <type_traits>
#include <utility>

namespace ODM {

template <class Kind>
class DbRecordT : public DbObjectC {
public:
    using Impl = typename Kind::Impl;
    using Record = typename Kind::Record;

    // Wraps `impl` and takes it over (the object layer makes handles so).
    explicit DbRecordT(API::ImplObjectC* impl) : DbObjectC(impl) {}
    // A transient object with the kind's defaults.
    DbRecordT()
        requires std::is_default_constructible_v<Impl>
        : DbObjectC(new Impl())
    {
    }
    // A transient copy of the source's attributes.
    DbRecordT(const DbRecordT& other) : DbObjectC(new Impl(*other.GetImpl())) {}
    // The source's attributes into the held object (the kind's assignment
    // says whether a stored target is marked modified).
    DbRecordT& operator=(const DbRecordT& other)
    {
        if (&other != this) {
            *GetImpl() = *other.GetImpl();
        }
        return *this;
    }
    ~DbRecordT() override = default;

    // 20003 without object or for one of another class.
    [[nodiscard]] Impl* GetImpl() const
    {
        return checkedKindImpl<Impl>(API::BaseC::GetImpl(), Kind::c_name, "", __LINE__);
    }

    // A new transient object with the same attributes, owned by the handle
    // returned.
    [[nodiscard]] Record* Clone() const { return new Record(GetImpl()->clone()); }

    // The object's handle, made (and owned by the object) when it has none
    // yet; null for null.
    [[nodiscard]] static Record* recordHandle(Impl* object)
    {
        if (object == nullptr) {
            return nullptr;
        }
        if (API::BaseC* handle = object->GetApiBase()) {
            return dynamic_cast<Record*>(handle);
        }
        return new Record(object);
    }

protected:
    // A persistent object in `database` built from `args` (the kind's
    // constructor), or as a copy of `source`'s attributes: 30018 when the
    // database is not open for writing, 20047 without an active transaction
    // of the calling task. The object owns the handle returned.
    template <class... Args>
    static Record* createWith(DbDatabaseC* database, Args&&... args)
    {
        d_DatabaseC* target = database != nullptr ? database->GetImpl() : nullptr;
        if (target == nullptr) {
            raiseKindHandleError(20003, "", Kind::c_name, "", __LINE__);
        }
        return new Record(new (target, Kind::c_name) Impl(std::forward<Args>(args)...));
    }
    // A null source is no record to copy: 20003.
    static Record* create(DbDatabaseC* database, const Record* source)
    {
        if (source == nullptr) {
            raiseKindHandleError(20003, "", Kind::c_name, "", __LINE__);
        }
        return createWith(database, *source->GetImpl());
    }
    static Record* create(DbDatabaseC* database)
        requires std::is_default_constructible_v<Impl>
    {
        return createWith(database);
    }
};

}  // namespace ODM
