/*
 * Puts handles in front of the log and its iterator, whose implementation objects do the selecting
 * and ordering. A caller makes a log for a database, passes an iterator to SetupIterator or
 * SelectByApplication, and then reads the items through that iterator. The log handle fills the
 * iterator's own implementation object, so the caller keeps the iterator it passed in. Both
 * classes reach their object through a checked GetImpl and share one source name for its errors.
 */
#include "Api/ODM_DbMixedLog.h"

#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbHandleError.h"
#include "Api/ODM_DbRefValue.h"
#include "ODB/Odb_Ool/ODM_MixedLog.h"

namespace ODM {

namespace {

constexpr const char* kMixedLogSource = "DataBase/Api/ODM_DbMixedLog";

}  // namespace

DbMixedLogIteratorC::DbMixedLogIteratorC() : DbIterator_Ref_BaseC(new MixedLogIteratorC())
{
}

// This constructor does not itself test the class of `impl`; an object of another class comes to
// light at the first GetImpl call.
DbMixedLogIteratorC::DbMixedLogIteratorC(API::ImplObjectC* impl) : DbIterator_Ref_BaseC(impl)
{
}

DbMixedLogIteratorC::DbMixedLogIteratorC(const DbMixedLogIteratorC& other)
    : DbIterator_Ref_BaseC(new MixedLogIteratorC(*other.GetImpl()))
{
}

DbMixedLogIteratorC& DbMixedLogIteratorC::operator=(const DbMixedLogIteratorC& other)
{
    // Assignment overwrites the state of the object already held instead of replacing that object,
    // so a pointer taken earlier from GetImpl still refers to this iterator.
    if (&other != this) {
        *GetImpl() = *other.GetImpl();
    }
    return *this;
}

MixedLogIteratorC* DbMixedLogIteratorC::GetImpl() const
{
    return checkedImpl<MixedLogIteratorC>(API::BaseC::GetImpl(), kMixedLogSource, __LINE__);
}

DbMixedLogIteratorC::ItemTypeEnumT DbMixedLogIteratorC::GetTypeOfCurrentItem() const
{
    return GetImpl()->getTypeOfCurrentItem();
}

DbTechnicalPointRefC DbMixedLogIteratorC::GetCurrentTechPoint() const
{
    return refHandleOf<DbTechnicalPointRefC>(GetImpl()->getCurrentTechPoint());
}

DbFreeCodeRefC DbMixedLogIteratorC::GetCurrentFreeCode() const
{
    return refHandleOf<DbFreeCodeRefC>(GetImpl()->getCurrentFreeCode());
}

DbFeatureRefC DbMixedLogIteratorC::GetCurrentFeature() const
{
    return refHandleOf<DbFeatureRefC>(GetImpl()->getCurrentFeature());
}

DbApplicationRefC DbMixedLogIteratorC::GetCreatorApplication() const
{
    return refHandleOf<DbApplicationRefC>(GetImpl()->getCreatorApplication());
}

bool DbMixedLogIteratorC::GetReturnFreeCodesLast() const
{
    return GetImpl()->getReturnFreeCodesLast();
}

bool DbMixedLogIteratorC::GetIncludeLogDeletedPoints() const
{
    return GetImpl()->getIncludeLogDeletedPoints();
}

SortorderEnumT DbMixedLogIteratorC::GetSortOrder() const
{
    return GetImpl()->getSortOrder();
}

// The null test comes before GetImpl, which must not be called through a null handle; a null
// database is passed on as a null implementation pointer.
DbMixedLogC::DbMixedLogC(const DbDatabaseC* database)
    : API::BaseC(new MixedLogC(database != nullptr ? database->GetImpl() : nullptr))
{
}

MixedLogC* DbMixedLogC::GetImpl() const
{
    return checkedImpl<MixedLogC>(API::BaseC::GetImpl(), kMixedLogSource, __LINE__);
}

void DbMixedLogC::SetupIterator(DbMixedLogIteratorC& iterator, bool returnFreeCodesLast, SortorderEnumT order,
                                bool includeLogDeletedPoints, DbAbortTesterI* abortTester) const
{
    // Both GetImpl checks run before setupIterator is entered, so a handle without its object
    // raises 20003 before the set-up begins.
    GetImpl()->setupIterator(*iterator.GetImpl(), returnFreeCodesLast, order, includeLogDeletedPoints, abortTester);
}

void DbMixedLogC::SelectByApplication(const DbApplicationRefC& application, DbMixedLogIteratorC& iterator,
                                      bool returnFreeCodesLast, SortorderEnumT order, bool includeLogDeletedPoints,
                                      DbAbortTesterI* abortTester) const
{
    GetImpl()->selectByApplication(application.GetReference(), *iterator.GetImpl(), returnFreeCodesLast, order,
                                   includeLogDeletedPoints, abortTester);
}

}  // namespace ODM

// Defined here because the handle's header includes the iterator's header, which therefore cannot
// see the complete handle class that lazyApiBase is given.
API::BaseC* ODM::MixedLogIteratorC::GetApiBase() const
{
    return lazyApiBase<ODM::DbMixedLogIteratorC>();
}
