/*
 * Keeps a list of filters behind a filter handle, so that a list can stand wherever a single
 * filter is expected. Appending unwraps the caller's handle to its filter object, and walking
 * wraps the stored filters as handles again.
 */
#include "Api/ODM_DbAnyFilterList.h"

#include "Api/ODM_DbHandleError.h"

namespace ODM {

namespace {

constexpr const char* kListSource = "DataBase/Api/ODM_DbAnyFilterList";

}  // namespace

DbAnyFilterListC::DbAnyFilterListC() : DbAnyFilterC(new AnyFilterListC(false))
{
}

DbAnyFilterListC::DbAnyFilterListC(const DbAnyFilterListC& other)
    : DbAnyFilterC(new AnyFilterListC(*other.GetImpl()))
{
}

DbAnyFilterListC& DbAnyFilterListC::operator=(const DbAnyFilterListC& other)
{
    if (&other != this) {
        *GetImpl() = *other.GetImpl();
    }
    return *this;
}

AnyFilterListC* DbAnyFilterListC::GetImpl() const
{
    return checkedImpl<AnyFilterListC>(API::BaseC::GetImpl(), kListSource, __LINE__);
}

void DbAnyFilterListC::AppendFilter(DbAnyFilterC* filter)
{
    // Must come before the call below, which dereferences the handle.
    if (filter == nullptr) {
        raiseHandleError(20014, "", kListSource, __LINE__);
    }
    GetImpl()->appendFilter(filter->GetImpl());
}

DbAnyFilterC* DbAnyFilterListC::GetFirstFilter()
{
    return handleOf<DbAnyFilterC>(GetImpl()->getFirstFilter());
}

// Takes no position, so the walk continues from the list's own place; call GetFirstFilter before
// it.
DbAnyFilterC* DbAnyFilterListC::GetNextFilter()
{
    return handleOf<DbAnyFilterC>(GetImpl()->getNextFilter());
}

DbAnyFilterListC* DbAnyFilterListC::Clone() const
{
    return new DbAnyFilterListC(GetImpl()->clone());
}

}  // namespace ODM
