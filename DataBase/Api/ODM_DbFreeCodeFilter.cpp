/*
 * Implements the application filter of free codes, whose copying, cloning and assignment all work
 * on the wrapped filter object reached through typed().
 */
#include "Api/ODM_DbFreeCodeFilter.h"

namespace ODM {

DbFreeCodeApplicationFilterC::DbFreeCodeApplicationFilterC(API::ImplObjectC* impl) : DbFreeCodeFilterC(impl) {}

// The copy gets a filter object of its own, so it is not tied to the source's; Clone relies on
// this.
DbFreeCodeApplicationFilterC::DbFreeCodeApplicationFilterC(const DbFreeCodeApplicationFilterC& other)
    : DbFreeCodeFilterC(new FreeCodeApplicationFilterC(*other.typed()))
{
}

DbFreeCodeApplicationFilterC& DbFreeCodeApplicationFilterC::operator=(const DbFreeCodeApplicationFilterC& other)
{
    // Only the filter's contents are assigned, and this handle keeps the object it already wraps.
    if (&other != this) {
        *typed() = *other.typed();
    }
    return *this;
}

DbFreeCodeApplicationFilterC* DbFreeCodeApplicationFilterC::Clone() const
{
    return new DbFreeCodeApplicationFilterC(*this);
}

FreeCodeApplicationFilterC* DbFreeCodeApplicationFilterC::typed() const
{
    return typedAs<FreeCodeApplicationFilterC>();
}

}  // namespace ODM

API::BaseC* ODM::FreeCodeApplicationFilterC::GetApiBase() const
{
    return lazyApiBase<ODM::DbFreeCodeApplicationFilterC>();
}
