/*
 * Selects code instances by their owner, through a handle over CodeInstParentFilterC. Parent and
 * parent type are set together in every constructor and setter that takes them, because the filter
 * matches on the pair. The parameters live in the wrapped object, which typed() reaches.
 */
#include "Api/ODM_DbCodeInstanceFilter.h"

#include "Api/ODM_DbAbstractPointRef.h"
#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbFreeCodeRef.h"

namespace ODM {

DbCodeInstParentFilterC::DbCodeInstParentFilterC(const DbRefAnyC& parent, CodeOwnerTypeT parentType)
    : DbCodeInstanceFilterC(new CodeInstParentFilterC(*parent.GetImpl(), parentType))
{
}

DbCodeInstParentFilterC::DbCodeInstParentFilterC(API::ImplObjectC* impl) : DbCodeInstanceFilterC(impl) {}

DbCodeInstParentFilterC::DbCodeInstParentFilterC(const DbCodeInstParentFilterC& other)
    : DbCodeInstanceFilterC(new CodeInstParentFilterC(*other.typed()))
{
}

// Both parent and type come over in one assignment of the filter object, and this handle goes on
// wrapping the same object.
DbCodeInstParentFilterC& DbCodeInstParentFilterC::operator=(const DbCodeInstParentFilterC& other)
{
    if (&other != this) {
        *typed() = *other.typed();
    }
    return *this;
}

DbCodeInstParentFilterC* DbCodeInstParentFilterC::Clone() const
{
    return new DbCodeInstParentFilterC(*this);
}

// As with a code instance's SetOwner, the class of the reference decides the parent type, so the
// pair cannot disagree.
void DbCodeInstParentFilterC::SetParent(const DbAbstractPointRefC& point)
{
    typed()->setParent(point.GetReference());
}

void DbCodeInstParentFilterC::SetParent(const DbFreeCodeRefC& freeCode)
{
    typed()->setParent(freeCode.GetReference());
}

void DbCodeInstParentFilterC::SetParent(const DbFeatureRefC& feature)
{
    typed()->setParent(feature.GetReference());
}

void DbCodeInstParentFilterC::SetParent(const DbRefAnyC& parent, CodeOwnerTypeT parentType)
{
    typed()->setParent(*parent.GetImpl(), parentType);
}

DbRefAnyC DbCodeInstParentFilterC::GetParentReference() const
{
    // Returns a copy of the parent reference; to change the filter, call SetParent.
    return DbRefAnyC(new d_Ref_AnyC(typed()->getParentReference()));
}

DbCodeInstParentFilterC::CodeOwnerTypeT DbCodeInstParentFilterC::GetParentType() const
{
    return static_cast<CodeOwnerTypeT>(typed()->getParentType());
}

CodeInstParentFilterC* DbCodeInstParentFilterC::typed() const
{
    return typedAs<CodeInstParentFilterC>();
}

}  // namespace ODM

// Defined after the handle class, which lazyApiBase needs as its template argument.
API::BaseC* ODM::CodeInstParentFilterC::GetApiBase() const
{
    return lazyApiBase<ODM::DbCodeInstParentFilterC>();
}
