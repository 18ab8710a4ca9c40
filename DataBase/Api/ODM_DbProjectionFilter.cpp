/*
 * Makes, copies and clones status filter handles, each copy over a filter object of its own, so
 * that changing the masks through one handle leaves the other alone.
 */
#include "Api/ODM_DbProjectionFilter.h"

namespace ODM {

DbPrjStatusFilterC::DbPrjStatusFilterC(std::uint8_t positiveMask, std::uint8_t negativeMask)
    : DbProjectionFilterC(new PrjStatusFilterC(positiveMask, negativeMask))
{
}

DbPrjStatusFilterC::DbPrjStatusFilterC(const DbPrjStatusFilterC& other)
    : DbProjectionFilterC(new PrjStatusFilterC(*other.GetImpl()))
{
}

DbPrjStatusFilterC& DbPrjStatusFilterC::operator=(const DbPrjStatusFilterC& other)
{
    // Only the masks are carried over; the target keeps its own filter object.
    if (&other != this) {
        SetPositiveMask(other.GetPositiveMask());
        SetNegativeMask(other.GetNegativeMask());
    }
    return *this;
}

DbPrjStatusFilterC* DbPrjStatusFilterC::Clone() const
{
    return new DbPrjStatusFilterC(*this);
}

PrjStatusFilterC* DbPrjStatusFilterC::GetImpl() const
{
    return checkedKindImpl<PrjStatusFilterC>(API::BaseC::GetImpl(), "PrjStatus", "Filter", __LINE__);
}

}  // namespace ODM
