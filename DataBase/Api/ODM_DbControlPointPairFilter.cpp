/*
 * Implements the two concrete filters for control point pairs, one by status bits and one by
 * transformation. Each handle wraps its own implementation filter, and copying or cloning a handle
 * copies that filter too, so later changes to one do not reach the other. The selection itself is
 * left to the implementation filters.
 */
#include "Api/ODM_DbControlPointPairFilter.h"

#include "Api/ODM_DbRefValue.h"
#include "Api/ODM_DbTransformationRef.h"

namespace ODM {

// With masks 3 and 4, status 1 passes, status 5 fails on the negative bit 4, and status 8 fails
// because it has neither bit of 3.
DbCtrlPntPairStatusFilterC::DbCtrlPntPairStatusFilterC(std::uint8_t positiveMask, std::uint8_t negativeMask)
    : DbControlPointPairFilterC(new CtrlPntPairStatusFilterC(positiveMask, negativeMask))
{
}

DbCtrlPntPairStatusFilterC::DbCtrlPntPairStatusFilterC(const DbCtrlPntPairStatusFilterC& other)
    : DbControlPointPairFilterC(new CtrlPntPairStatusFilterC(*other.GetImpl()))
{
}

DbCtrlPntPairStatusFilterC& DbCtrlPntPairStatusFilterC::operator=(const DbCtrlPntPairStatusFilterC& other)
{
    if (&other != this) {
        *GetImpl() = *other.GetImpl();
    }
    return *this;
}

DbCtrlPntPairStatusFilterC* DbCtrlPntPairStatusFilterC::Clone() const
{
    // The copy constructor duplicates the implementation filter with its masks. The new handle is
    // a raw pointer that the caller has to delete or hand to an owner.
    return new DbCtrlPntPairStatusFilterC(*this);
}

CtrlPntPairStatusFilterC* DbCtrlPntPairStatusFilterC::GetImpl() const
{
    // Checks for the status filter type in particular, so a handle that wraps another kind of
    // object is not used as one.
    return checkedKindImpl<CtrlPntPairStatusFilterC>(API::BaseC::GetImpl(), "CtrlPntPairStatus", "Filter", __LINE__);
}

DbCtrlPntPairParentFilterC::DbCtrlPntPairParentFilterC(const DbTransformationRefC& parent)
    : DbControlPointPairFilterC(new CtrlPntPairParentFilterC(parent.GetReference()))
{
}

DbCtrlPntPairParentFilterC::DbCtrlPntPairParentFilterC(const DbCtrlPntPairParentFilterC& other)
    : DbControlPointPairFilterC(new CtrlPntPairParentFilterC(*other.GetImpl()))
{
}

DbCtrlPntPairParentFilterC& DbCtrlPntPairParentFilterC::operator=(const DbCtrlPntPairParentFilterC& other)
{
    if (&other != this) {
        *GetImpl() = *other.GetImpl();
    }
    return *this;
}

DbCtrlPntPairParentFilterC* DbCtrlPntPairParentFilterC::Clone() const
{
    return new DbCtrlPntPairParentFilterC(*this);
}

void DbCtrlPntPairParentFilterC::SetParent(const DbTransformationRefC& parent)
{
    // Replaces the parent in the existing filter; clones made earlier keep the old one.
    GetImpl()->setParent(parent.GetReference());
}

DbTransformationRefC DbCtrlPntPairParentFilterC::GetParent() const
{
    return refHandleOf<DbTransformationRefC>(GetImpl()->getParent());
}

CtrlPntPairParentFilterC* DbCtrlPntPairParentFilterC::GetImpl() const
{
    return checkedKindImpl<CtrlPntPairParentFilterC>(API::BaseC::GetImpl(), "CtrlPntPairParent", "Filter", __LINE__);
}

}  // namespace ODM
