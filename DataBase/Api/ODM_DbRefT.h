#pragma once
// The typed reference of a kind (see ODM_DbKind.h): a reference that holds
// only ids or objects of the kind's class (20005 otherwise) and loads its
// record on dereference, in the calling task's transaction (20047 without
// one, for a reference into a database).
#include "Api/ODM_DbHandleError.h"
#include "Api/ODM_DbObject.h"
#include "Api/ODM_DbRefAny.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

namespace ODM {

template <class Kind>
class DbRefT : public DbRefAnyC {
public:
    using Impl = typename Kind::Impl;
    using Record = typename Kind::Record;

    // Null.
    DbRefT() : DbRefAnyC(new d_RefC<Impl>()) {}
    // Wraps `impl` and takes it over.
    explicit DbRefT(API::ImplObjectC* impl) : DbRefAnyC(impl) {}
    // To the handle's object; null for a null handle.
    explicit DbRefT(Record* record) : DbRefAnyC(new d_RefC<Impl>(record != nullptr ? record->GetImpl() : nullptr)) {}
    // The same object id; 20005 when it names another kind.
    DbRefT(const DbRefAnyC& other) : DbRefAnyC(new d_RefC<Impl>(*other.GetImpl())) {}
    DbRefT(const DbRefT& other) : DbRefAnyC(new d_RefC<Impl>(*other.typed())) {}
    DbRefT& operator=(const DbRefT& other)
    {
        if (&other != this) {
            *typed() = *other.typed();
        }
        return *this;
    }
    // Points at the handle's object (null for a null handle); 20005 for an
    // object of another kind.
    DbRefT& operator=(DbObjectC* object)
    {
        typed()->assign_object(object != nullptr ? object->GetImpl() : nullptr, d_RefC<Impl>::c_classId);
        return *this;
    }
    ~DbRefT() override = default;

    // The typed reference; null (nothing raised) when the handle holds none.
    [[nodiscard]] d_RefC<Impl>* GetImpl() const { return dynamic_cast<d_RefC<Impl>*>(API::BaseC::GetImpl()); }
    // The typed reference, for a record, filter or selection that keeps or
    // uses it: 20003 when the handle holds none (no reference object, or an
    // untyped one); a null reference is one.
    [[nodiscard]] const d_RefC<Impl>& GetReference() const { return *typed(); }

    // The record's handle, loaded when needed; null for a null reference,
    // a record the storage does not have or an object of another class.
    [[nodiscard]] Record* Ptr() const { return Record::recordHandle(typed()->get()); }
    // As Ptr for a reference known to name a record: 20014 when it names
    // none, 20005 for an object of another class.
    Record* operator->() const { return Record::recordHandle(typed()->operator->()); }

private:
    d_RefC<Impl>* typed() const
    {
        d_RefC<Impl>* reference = GetImpl();
        if (reference == nullptr) {
            raiseKindGetImplError(Kind::c_name, "Ref", __LINE__);
        }
        return reference;
    }
};

}  // namespace ODM
