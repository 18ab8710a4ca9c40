/*
 * Lists job files one at a time through a wrapped enumerator that lives as long as the walk:
 * QueryFirstFile starts it with a database name and groups, and QueryNextFile continues it, both
 * filling the caller's info object.
 */
#include "Api/ODM_DbJobFileEnumerator.h"

#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbFileInfo.h"
#include "Api/ODM_DbHandleError.h"
#include "ODB/Odb_Ool/ODM_JobFileEnumerator.h"

namespace ODM {

DbJobFileEnumeratorC::DbJobFileEnumeratorC() : API::BaseC(new JobFileEnumeratorC())
{
}

JobFileEnumeratorC* DbJobFileEnumeratorC::GetImpl() const
{
    return checkedImpl<JobFileEnumeratorC>(API::BaseC::GetImpl(), "DataBase/Api/ODM_DbJobFileEnumerator", __LINE__);
}

void DbJobFileEnumeratorC::UseConnection(DbConnectionC* connection)
{
    // Null is passed on as a null connection, since GetImpl must not be called on a null handle.
    GetImpl()->useConnection(connection != nullptr ? connection->GetImpl() : nullptr);
}

bool DbJobFileEnumeratorC::QueryFirstFile(DbFileInfoC& info, const char* databaseName, unsigned char groups)
{
    return GetImpl()->queryFirstFile(*info.GetImpl(), databaseName, groups);
}

bool DbJobFileEnumeratorC::QueryNextFile(DbFileInfoC& info)
{
    return GetImpl()->queryNextFile(*info.GetImpl());
}

unsigned char DbJobFileEnumeratorC::GetQueryFlags() const
{
    return GetImpl()->getQueryFlags();
}

}  // namespace ODM
