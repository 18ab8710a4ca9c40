/*
 * The status and kind filters as handles over implementation objects. A constructor allocates the
 * implementation and hands it to the base; copying, assigning and cloning work on the
 * implementation's values, so a copy can be changed without touching its source. All of these
 * reach the implementation through the typed GetImpl.
 */
#include "Api/ODM_DbTransformationFilter.h"

namespace ODM {

DbTrfStatusFilterC::DbTrfStatusFilterC(std::uint8_t positiveMask, std::uint8_t negativeMask)
    : DbTransformationFilterC(new TrfStatusFilterC(positiveMask, negativeMask))
{
}

DbTrfStatusFilterC::DbTrfStatusFilterC(const DbTrfStatusFilterC& other)
    : DbTransformationFilterC(new TrfStatusFilterC(*other.GetImpl()))
{
}

DbTrfStatusFilterC& DbTrfStatusFilterC::operator=(const DbTrfStatusFilterC& other)
{
    // Tested before GetImpl is called, so assigning a handle to itself succeeds even when it has
    // no implementation.
    if (&other != this) {
        *GetImpl() = *other.GetImpl();
    }
    return *this;
}

DbTrfStatusFilterC* DbTrfStatusFilterC::Clone() const
{
    return new DbTrfStatusFilterC(*this);
}

TrfStatusFilterC* DbTrfStatusFilterC::GetImpl() const
{
    // The qualified call is required: a plain GetImpl() would find this function again and recurse
    // without end.
    return checkedKindImpl<TrfStatusFilterC>(API::BaseC::GetImpl(), "TrfStatus", "Filter", __LINE__);
}

DbTrfKindFilterC::DbTrfKindFilterC() : DbTransformationFilterC(new TrfKindFilterC()) {}

DbTrfKindFilterC::DbTrfKindFilterC(TransformationKindT kind, bool exclusionMode)
    : DbTransformationFilterC(new TrfKindFilterC(kind, exclusionMode))
{
}

DbTrfKindFilterC::DbTrfKindFilterC(const DbTrfKindFilterC& other)
    : DbTransformationFilterC(new TrfKindFilterC(*other.GetImpl()))
{
}

DbTrfKindFilterC& DbTrfKindFilterC::operator=(const DbTrfKindFilterC& other)
{
    // Assignment copies the list and the mode into the existing implementation, so this handle
    // keeps its own object.
    if (&other != this) {
        *GetImpl() = *other.GetImpl();
    }
    return *this;
}

DbTrfKindFilterC* DbTrfKindFilterC::Clone() const
{
    return new DbTrfKindFilterC(*this);
}

TrfKindFilterC* DbTrfKindFilterC::GetImpl() const
{
    return checkedKindImpl<TrfKindFilterC>(API::BaseC::GetImpl(), "TrfKind", "Filter", __LINE__);
}

}  // namespace ODM
