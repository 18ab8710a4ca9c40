/*
 * Gives API callers a handle on the filter that selects attribute descriptors by their code. The
 * constructors pass a new or given implementation filter to the base handle, and the other methods
 * reach it again through typed(), so the parent is kept in the implementation alone. GetApiBase
 * goes the other way, from implementation to handle.
 */
#include "Api/ODM_DbCodeAttributeDescriptorFilter.h"

#include "Api/ODM_DbRefValue.h"
namespace ODM {

DbCodeAttributeDescriptorParentFilterC::DbCodeAttributeDescriptorParentFilterC(const DbCodeDescriptorRefC& parent)
    : DbCodeAttributeDescriptorFilterC(new CodeAttributeDescriptorParentFilterC(parent.GetReference()))
{
}

// Takes the general implementation type, so the caller must pass a parent filter for the cast in
// typed() to hold.
DbCodeAttributeDescriptorParentFilterC::DbCodeAttributeDescriptorParentFilterC(API::ImplObjectC* impl) : DbCodeAttributeDescriptorFilterC(impl) {}

// Copies the implementation filter as well, so a later SetParent on one handle leaves the other's
// parent as it was.
DbCodeAttributeDescriptorParentFilterC::DbCodeAttributeDescriptorParentFilterC(const DbCodeAttributeDescriptorParentFilterC& other)
    : DbCodeAttributeDescriptorFilterC(new CodeAttributeDescriptorParentFilterC(*other.typed()))
{
}

// Assigns into the implementation this handle already has, so whatever already points to it sees
// the new parent.
DbCodeAttributeDescriptorParentFilterC& DbCodeAttributeDescriptorParentFilterC::operator=(const DbCodeAttributeDescriptorParentFilterC& other)
{
    if (&other != this) {
        *typed() = *other.typed();
    }
    return *this;
}

DbCodeAttributeDescriptorParentFilterC* DbCodeAttributeDescriptorParentFilterC::Clone() const
{
    return new DbCodeAttributeDescriptorParentFilterC(*this);
}

void DbCodeAttributeDescriptorParentFilterC::SetParent(const DbCodeDescriptorRefC& parent)
{
    typed()->setParent(parent.GetReference());
}

DbCodeDescriptorRefC DbCodeAttributeDescriptorParentFilterC::GetParent() const
{
    return refHandleOf<DbCodeDescriptorRefC>(typed()->getParent());
}

CodeAttributeDescriptorParentFilterC* DbCodeAttributeDescriptorParentFilterC::typed() const
{
    return typedAs<CodeAttributeDescriptorParentFilterC>();
}

}  // namespace ODM

API::BaseC* ODM::CodeAttributeDescriptorParentFilterC::GetApiBase() const
{
    return lazyApiBase<ODM::DbCodeAttributeDescriptorParentFilterC>();
}
