#include "Api/ODM_DbObject.h"

#include "Api/ODM_DbHandleError.h"
#include "ODB/Odb_Ool/ODM_d_Object.h"

namespace ODM {

namespace {

constexpr const char* kDbObjectSource = "DataBase/Api/ODM_DbObject";

bool isPersistent(const d_ObjectC* object)
{
    return object != nullptr && !object->get_object_id().is_transient();
}

}  // namespace

DbObjectC::DbObjectC(API::ImplObjectC* impl) : API::BaseC(impl)
{
}

DbObjectC::~DbObjectC()
{
    // A persistent object stays in the cache; only the transient one goes
    // with its handle (the base deletes what is still held).
    d_ObjectC* object = dynamic_cast<d_ObjectC*>(API::BaseC::GetImpl());
    if (isPersistent(object)) {
        object->Disconnect();
    }
}

d_ObjectC* DbObjectC::GetImpl() const
{
    API::ImplObjectC* held = API::BaseC::GetImpl();
    if (held == nullptr) {
        return nullptr;
    }
    return checkedImpl<d_ObjectC>(held, kDbObjectSource, __LINE__);
}

d_ObjectC* DbObjectC::heldObject(unsigned long line) const
{
    d_ObjectC* object = GetImpl();
    if (object == nullptr) {
        raiseHandleError(20003, "", kDbObjectSource, line);
    }
    return object;
}

void DbObjectC::mark_modified()
{
    heldObject(__LINE__)->mark_modified();
}

unsigned long DbObjectC::GetUniqueId() const
{
    return heldObject(__LINE__)->get_unique_id();
}

void DbObjectC::DeleteObject(DbObjectC* object)
{
    if (object == nullptr) {
        return;
    }
    d_ObjectC* held = object->GetImpl();
    if (isPersistent(held)) {
        // Deleting the object registers its removal and deletes its handle.
        delete held;
        return;
    }
    delete object;
}

}  // namespace ODM
