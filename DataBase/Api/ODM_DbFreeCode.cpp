/*
 * Forwards the calls of a free code handle to the free code object and enters the family's handles
 * at load time. The time stamp passes through unchanged, while the creator application is
 * converted between handle and reference in both directions.
 */
#include "Api/ODM_DbFreeCode.h"

#include "Api/ODM_DbCodeInstanceSet.h"
#include "Api/ODM_DbFreeCodeExtent.h"
#include "Api/ODM_DbRefValue.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbFreeCodeHandlesEntered = registerKindHandles<DbFreeCodeKindT>();

}  // namespace

DbFreeCodeC* DbFreeCodeC::CreateFreeCode(DbDatabaseC* database)
{
    return create(database);
}

DbFreeCodeC* DbFreeCodeC::CreateFreeCode(DbDatabaseC* database, DbFreeCodeC* source)
{
    return create(database, source);
}

double DbFreeCodeC::GetTimeStamp() const
{
    return GetImpl()->getTimeStamp();
}

void DbFreeCodeC::SetTimeStamp(double timeStamp)
{
    GetImpl()->setTimeStamp(timeStamp);
}

DbApplicationRefC DbFreeCodeC::GetCreatorApplication() const
{
    return refHandleOf<DbApplicationRefC>(GetImpl()->getCreatorApplication());
}

void DbFreeCodeC::SetCreatorApplication(DbApplicationRefC application)
{
    GetImpl()->setCreatorApplication(application.GetReference());
}

const DbCodeInstanceSetC* DbFreeCodeC::GetCodeInstanceSet() const
{
    // The cast is unchecked and relies on the set object's GetApiBase returning a
    // DbCodeInstanceSetC; it also needs that class complete, hence the include.
    return static_cast<const DbCodeInstanceSetC*>(GetImpl()->getCodeInstanceSet()->GetApiBase());
}

}  // namespace ODM
