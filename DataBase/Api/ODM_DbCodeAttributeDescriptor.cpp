/*
 * Exposes the record that describes a code attribute: its name, status, code descriptor, value
 * range, default, last used value and choice list. The methods forward to the internal record;
 * values cross as DbVariantC handles, copied into new objects on the way out and dereferenced on
 * the way in. The record also produces attribute instances. Loading the library registers the
 * handle classes of this record family, before any such record can be wrapped.
 */
#include "Api/ODM_DbCodeAttributeDescriptor.h"

#include "Api/ODM_DbCodeAttributeDescriptorExtent.h"
#include "Api/ODM_DbCodeAttributeInstance.h"
#include "Api/ODM_DbRefValue.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbCodeAttributeDescriptorHandlesEntered = registerKindHandles<DbCodeAttributeDescriptorKindT>();

}  // namespace

DbCodeAttributeDescriptorC::DbCodeAttributeDescriptorC(const char16_t* name)
    : DbRecordT(new CodeAttributeDescriptorC(name))
{
}

DbCodeAttributeDescriptorC* DbCodeAttributeDescriptorC::CreateCodeAttributeDescriptor(DbDatabaseC* database)
{
    return create(database);
}

// Differs from the overload above only in passing `source` on to the shared creation function of
// the record template.
DbCodeAttributeDescriptorC* DbCodeAttributeDescriptorC::CreateCodeAttributeDescriptor(
    DbDatabaseC* database, DbCodeAttributeDescriptorC* source)
{
    return create(database, source);
}

const char16_t* DbCodeAttributeDescriptorC::GetAttrDescrName() const
{
    return GetImpl()->getAttrDescrName();
}

void DbCodeAttributeDescriptorC::SetAttrDescrName(const char16_t* name)
{
    GetImpl()->setAttrDescrName(name);
}

unsigned short DbCodeAttributeDescriptorC::GetCodeAttrDescrStatus() const
{
    return GetImpl()->getCodeAttrDescrStatus();
}

// Takes two bit masks instead of a whole status, so a caller can change single bits without first
// reading the others.
void DbCodeAttributeDescriptorC::ModifyCodeAttrDescrStatus(unsigned short set, unsigned short clear)
{
    GetImpl()->modifyCodeAttrDescrStatus(set, clear);
}

DbCodeDescriptorRefC DbCodeAttributeDescriptorC::GetCodeDescriptor() const
{
    return refHandleOf<DbCodeDescriptorRefC>(GetImpl()->getCodeDescriptor());
}

// Hands over the reference held by the handle, so the descriptor record itself need not be opened
// here.
void DbCodeAttributeDescriptorC::SetCodeDescriptor(const DbCodeDescriptorRefC& codeDescriptor)
{
    GetImpl()->setCodeDescriptor(codeDescriptor.GetReference());
}

DbVariantC::ValueTypeT DbCodeAttributeDescriptorC::GetValueType() const
{
    return GetImpl()->getValueType();
}

DbVariantC::PhysicalQuantityKindT DbCodeAttributeDescriptorC::GetPhysicalQuantityKind() const
{
    return GetImpl()->getPhysicalQuantityKind();
}

DbCodeAttributeDescriptorC::ConsistencyCheckResulT DbCodeAttributeDescriptorC::CheckConsistency() const
{
    return GetImpl()->checkConsistency();
}

// The variant is a copy owned by the returned handle. Changing it leaves the record as it was;
// SetRangeFrom writes a new bound.
DbVariantC DbCodeAttributeDescriptorC::GetRangeFrom() const
{
    return DbVariantC(new VariantC(GetImpl()->getRangeFrom()));
}

// `value` must hold a variant object, since it is dereferenced without a check; the same holds for
// the other setters that take a variant.
void DbCodeAttributeDescriptorC::SetRangeFrom(const DbVariantC& value)
{
    GetImpl()->setRangeFrom(*value.GetImpl());
}

DbVariantC DbCodeAttributeDescriptorC::GetRangeTo() const
{
    return DbVariantC(new VariantC(GetImpl()->getRangeTo()));
}

void DbCodeAttributeDescriptorC::SetRangeTo(const DbVariantC& value)
{
    GetImpl()->setRangeTo(*value.GetImpl());
}

DbVariantC DbCodeAttributeDescriptorC::GetDefault() const
{
    return DbVariantC(new VariantC(GetImpl()->getDefault()));
}

void DbCodeAttributeDescriptorC::SetDefault(const DbVariantC& value)
{
    GetImpl()->setDefault(*value.GetImpl());
}

DbVariantC DbCodeAttributeDescriptorC::GetLastUsedValue() const
{
    return DbVariantC(new VariantC(GetImpl()->getLastUsedValue()));
}

void DbCodeAttributeDescriptorC::SetLastUsedValue(const DbVariantC& value)
{
    GetImpl()->setLastUsedValue(*value.GetImpl());
}

void DbCodeAttributeDescriptorC::ClearChoiceList()
{
    GetImpl()->clearChoiceList();
}

void DbCodeAttributeDescriptorC::Append2ChoiceList(const DbVariantC& value)
{
    GetImpl()->append2ChoiceList(*value.GetImpl());
}

// Fills the variant object that `item` already holds instead of creating one, so `item` must have
// an object. Start a walk here, go on with GetNextChoiceListItem, and look at the answer before
// using `item`.
bool DbCodeAttributeDescriptorC::GetFirstChoiceListItem(DbVariantC& item)
{
    return GetImpl()->getFirstChoiceListItem(*item.GetImpl());
}

bool DbCodeAttributeDescriptorC::GetNextChoiceListItem(DbVariantC& item)
{
    return GetImpl()->getNextChoiceListItem(*item.GetImpl());
}

// The caller receives a handle made with new, or null when the record has no container to show, so
// the answer must be tested before use.
DbGenericResultC* DbCodeAttributeDescriptorC::PeekValueContainer() const
{
    std::unique_ptr<GenericResultC> container = GetImpl()->peekValueContainer();
    // release() ends the unique_ptr's ownership as the new handle receives the container; with
    // get() the container would be destroyed on return and the handle left dangling.
    return container != nullptr ? new DbGenericResultC(container.release()) : nullptr;
}

// The record creates the instance and recordHandle turns it into its public handle; `transient` is
// passed through unchanged.
DbCodeAttributeInstanceC* DbCodeAttributeDescriptorC::CreateAttributeInstance(bool transient)
{
    return DbCodeAttributeInstanceC::recordHandle(GetImpl()->createAttributeInstance(transient));
}

}  // namespace ODM
