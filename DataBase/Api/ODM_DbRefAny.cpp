/*
 * Implements the untyped reference handle by forwarding to the d_Ref_AnyC it holds. Apart from the
 * wrapping constructor, each constructor here makes a new reference object, so copies do not share
 * one.
 */
#include "Api/ODM_DbRefAny.h"

#include "Api/ODM_DbHandleError.h"
#include "Api/ODM_DbObject.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"

namespace ODM {

namespace {

constexpr const char* kRefAnySource = "DataBase/Api/ODM_DbRefAny";

// A free function, because it runs in the base initializer, before the handle itself exists.
d_Ref_AnyC* referenceTo(DbObjectC* object)
{
    return new d_Ref_AnyC(object != nullptr ? object->GetImpl() : nullptr);
}

}  // namespace

DbRefAnyC::DbRefAnyC() : API::BaseC(new d_Ref_AnyC())
{
}

DbRefAnyC::DbRefAnyC(DbObjectC* object) : API::BaseC(referenceTo(object))
{
}

DbRefAnyC::DbRefAnyC(API::ImplObjectC* impl) : API::BaseC(impl)
{
}

DbRefAnyC::DbRefAnyC(const DbRefAnyC& other) : API::BaseC(new d_Ref_AnyC(*other.GetImpl()))
{
}

DbRefAnyC& DbRefAnyC::operator=(const DbRefAnyC& other)
{
    // Writes into the reference object already held instead of replacing it.
    if (&other != this) {
        *GetImpl() = *other.GetImpl();
    }
    return *this;
}

d_Ref_AnyC* DbRefAnyC::GetImpl() const
{
    return checkedImpl<d_Ref_AnyC>(API::BaseC::GetImpl(), kRefAnySource, __LINE__);
}

void DbRefAnyC::Clear()
{
    GetImpl()->clear();
}

bool DbRefAnyC::IsNull() const
{
    return GetImpl()->is_null();
}

bool DbRefAnyC::IsInDB() const
{
    return GetImpl()->is_in_db();
}

void DbRefAnyC::DeleteObject()
{
    // Fetched before the null test, so a handle without reference object still raises 20003.
    d_Ref_AnyC* reference = GetImpl();
    if (!reference->is_null()) {
        reference->delete_object();
    }
}

}  // namespace ODM
