/*
 * Passes calls on an attribute value record to its implementation object. References and values
 * are wrapped into handles on the way out and unwrapped on the way in. No rule is tested at this
 * level, so the errors of the setters come from below.
 */
#include "Api/ODM_DbCodeAttributeInstance.h"

#include "Api/ODM_DbCodeAttributeInstanceExtent.h"
#include "Api/ODM_DbRefValue.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbCodeAttributeInstanceHandlesEntered = registerKindHandles<DbCodeAttributeInstanceKindT>();

}  // namespace

DbCodeAttributeInstanceC* DbCodeAttributeInstanceC::CreateCodeAttributeInstance(DbDatabaseC* database)
{
    return create(database);
}

DbCodeAttributeInstanceC* DbCodeAttributeInstanceC::CreateCodeAttributeInstance(DbDatabaseC* database,
                                                                                 DbCodeAttributeInstanceC* source)
{
    return create(database, source);
}

// The handle gets a d_RefC of its own, so pointing it elsewhere does not change the record; that
// takes SetCodeAttributeDescriptor.
DbCodeAttributeDescriptorRefC DbCodeAttributeInstanceC::GetCodeAttributeDescriptor() const
{
    return DbCodeAttributeDescriptorRefC(
        new d_RefC<CodeAttributeDescriptorC>(GetImpl()->getCodeAttributeDescriptor()));
}

void DbCodeAttributeInstanceC::SetCodeAttributeDescriptor(const DbCodeAttributeDescriptorRefC& descriptor)
{
    GetImpl()->setCodeAttributeDescriptor(descriptor.GetReference());
}

DbCodeInstanceRefC DbCodeAttributeInstanceC::GetCodeInstance() const
{
    return refHandleOf<DbCodeInstanceRefC>(GetImpl()->getCodeInstance());
}

void DbCodeAttributeInstanceC::SetCodeInstance(const DbCodeInstanceRefC& codeInstance)
{
    GetImpl()->setCodeInstance(codeInstance.GetReference());
}

// Wraps a new VariantC, so a change to the result reaches the record only through
// SetAttributeValue.
DbVariantC DbCodeAttributeInstanceC::GetAttributeValue() const
{
    return DbVariantC(new VariantC(GetImpl()->getAttributeValue()));
}

void DbCodeAttributeInstanceC::SetAttributeValue(const DbVariantC& value)
{
    GetImpl()->setAttributeValue(*value.GetImpl());
}

// Setting a value does not refuse a poor fit, so ask here after the value or the descriptor
// changes. A defined value without descriptor gives 4, and the same value can give 0 once a
// fitting descriptor is set.
DbCodeAttributeInstanceC::ComplianceCheckResultT DbCodeAttributeInstanceC::CheckComplianceWithDescriptor() const
{
    return GetImpl()->checkComplianceWithDescriptor();
}

}  // namespace ODM
