/*
 * Gives API callers a handle on the filter that selects attribute values by their code instance.
 * The handle keeps no parent itself: SetParent and GetParent both work on the implementation
 * filter that the constructors hand to the base.
 */
#include "Api/ODM_DbCodeAttributeInstanceFilter.h"

#include "Api/ODM_DbRefValue.h"
namespace ODM {

DbCodeAttributeInstanceParentFilterC::DbCodeAttributeInstanceParentFilterC(const DbCodeInstanceRefC& parent)
    : DbCodeAttributeInstanceFilterC(new CodeAttributeInstanceParentFilterC(parent.GetReference()))
{
}

// Wraps an existing filter; it must be a CodeAttributeInstanceParentFilterC, since typed() treats
// it as one.
DbCodeAttributeInstanceParentFilterC::DbCodeAttributeInstanceParentFilterC(API::ImplObjectC* impl) : DbCodeAttributeInstanceFilterC(impl) {}

// A second implementation filter is made, so the two handles can be given different parents
// afterwards.
DbCodeAttributeInstanceParentFilterC::DbCodeAttributeInstanceParentFilterC(const DbCodeAttributeInstanceParentFilterC& other)
    : DbCodeAttributeInstanceFilterC(new CodeAttributeInstanceParentFilterC(*other.typed()))
{
}

DbCodeAttributeInstanceParentFilterC& DbCodeAttributeInstanceParentFilterC::operator=(const DbCodeAttributeInstanceParentFilterC& other)
{
    if (&other != this) {
        *typed() = *other.typed();
    }
    return *this;
}

// Goes through the copy constructor, so the clone has its own implementation; the caller receives
// a new object to delete.
DbCodeAttributeInstanceParentFilterC* DbCodeAttributeInstanceParentFilterC::Clone() const
{
    return new DbCodeAttributeInstanceParentFilterC(*this);
}

void DbCodeAttributeInstanceParentFilterC::SetParent(const DbCodeInstanceRefC& parent)
{
    typed()->setParent(parent.GetReference());
}

DbCodeInstanceRefC DbCodeAttributeInstanceParentFilterC::GetParent() const
{
    return refHandleOf<DbCodeInstanceRefC>(typed()->getParent());
}

CodeAttributeInstanceParentFilterC* DbCodeAttributeInstanceParentFilterC::typed() const
{
    return typedAs<CodeAttributeInstanceParentFilterC>();
}

}  // namespace ODM

API::BaseC* ODM::CodeAttributeInstanceParentFilterC::GetApiBase() const
{
    return lazyApiBase<ODM::DbCodeAttributeInstanceParentFilterC>();
}
