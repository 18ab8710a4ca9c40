/*
 * Lets callers create code instances and read or change them through a handle over CodeInstanceC.
 * References cross the boundary in both directions: setters unwrap the caller's handle with
 * GetReference() or GetImpl(), and getters wrap the stored reference in a new handle. The checks
 * on jobs and owner types take place below this layer.
 */
#include "Api/ODM_DbCodeInstance.h"

#include "Api/ODM_DbAbstractPointRef.h"
#include "Api/ODM_DbCodeAttributeInstanceSet.h"
#include "Api/ODM_DbCodeInstanceExtent.h"
#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbFreeCodeRef.h"
#include "Api/ODM_DbRefValue.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbCodeInstanceHandlesEntered = registerKindHandles<DbCodeInstanceKindT>();

}  // namespace

DbCodeInstanceC* DbCodeInstanceC::CreateCodeInstance(DbDatabaseC* database)
{
    return create(database);
}

DbCodeInstanceC* DbCodeInstanceC::CreateCodeInstance(DbDatabaseC* database, DbCodeInstanceC* source)
{
    return create(database, source);
}

DbCodeDescriptorRefC DbCodeInstanceC::GetDescriptor() const
{
    return refHandleOf<DbCodeDescriptorRefC>(GetImpl()->getDescriptor());
}

void DbCodeInstanceC::SetDescriptor(const DbCodeDescriptorRefC& descriptor)
{
    GetImpl()->setDescriptor(descriptor.GetReference());
}

DbRefAnyC DbCodeInstanceC::GetOwner() const
{
    // The handle gets its own copy of the owner reference, so a later SetOwner does not change a
    // result already returned.
    return DbRefAnyC(new d_Ref_AnyC(GetImpl()->getOwner()));
}

// The three typed overloads pass no owner type: the class of the reference picks the setOwner
// overload, and with it the type.
void DbCodeInstanceC::SetOwner(const DbAbstractPointRefC& point)
{
    GetImpl()->setOwner(point.GetReference());
}

void DbCodeInstanceC::SetOwner(const DbFreeCodeRefC& freeCode)
{
    GetImpl()->setOwner(freeCode.GetReference());
}

void DbCodeInstanceC::SetOwner(const DbFeatureRefC& feature)
{
    GetImpl()->setOwner(feature.GetReference());
}

void DbCodeInstanceC::SetOwner(const DbRefAnyC& owner, CodeOwnerTypeT ownerType)
{
    // A point passed with type 3 is stored as a feature's code, and a parent filter of type 1 then
    // misses it.
    GetImpl()->setOwner(*owner.GetImpl(), ownerType);
}

DbCodeInstanceC::CodeOwnerTypeT DbCodeInstanceC::GetOwnerType() const
{
    return static_cast<CodeOwnerTypeT>(GetImpl()->getOwnerType());
}

unsigned char DbCodeInstanceC::GetCodeInstStatus() const
{
    return GetImpl()->getCodeInstStatus();
}

void DbCodeInstanceC::ModifyCodeInstStatus(unsigned char set, unsigned char clear)
{
    GetImpl()->modifyCodeInstStatus(set, clear);
}

double DbCodeInstanceC::GetLastEditTime() const
{
    return GetImpl()->getLastEditTime();
}

void DbCodeInstanceC::SetLastEditTime(double time)
{
    GetImpl()->setLastEditTime(time);
}

const DbCodeAttributeInstanceSetC* DbCodeInstanceC::GetCodeAttributeInstanceSet() const
{
    // The downcast is unchecked and relies on the attribute set's GetApiBase() giving a handle of
    // exactly this family.
    return static_cast<const DbCodeAttributeInstanceSetC*>(GetImpl()->getCodeAttributeInstanceSet()->GetApiBase());
}

}  // namespace ODM
