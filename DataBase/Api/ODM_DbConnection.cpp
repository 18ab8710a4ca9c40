/*
 * Forwards the operations of a connection handle to the ConnectionC object that the constructor
 * creates and passes to the base class. They reach it through connection(), which checks the
 * object before use, while GetImpl() merely casts and may give null. Database infos are passed on
 * either as a name or as their implementation object. The handle has no fields of its own, so what
 * one call changes for the next is held behind the base pointer.
 */
#include "Api/ODM_DbConnection.h"

#include "Api/ODM_DbDatabaseInfo.h"
#include "Api/ODM_DbHandleError.h"
#include "ODB/Odb_Ool/ODM_Connection.h"
#include "ODB/Odb_Ool/ODM_DatabaseInfo.h"

namespace ODM {

// Constant-initialised: set before any code of the library runs.
const char* const DbConnectionC::c_szST4STORAGE_FACTORY_NAME = "Arvena_Strata4";

namespace {

constexpr const char* kDefaultDatabaseName = "Default";

}  // namespace

DbConnectionC::DbConnectionC() : API::BaseC(new ConnectionC())
{
}

ConnectionC* DbConnectionC::GetImpl() const
{
    // The cast gives null for a missing object and also for one of another type, so callers must
    // test the result. DbDatabaseC::UseConnection passes it on untested.
    return dynamic_cast<ConnectionC*>(API::BaseC::GetImpl());
}

ConnectionC& DbConnectionC::connection() const
{
    // The base version is named because this class's own GetImpl() hides it. __LINE__ is taken
    // here, so an error about a missing object carries this line and not that of the operation
    // called.
    return *checkedImpl<ConnectionC>(API::BaseC::GetImpl(), "DataBase/Api/ODM_DbConnection", __LINE__);
}

bool DbConnectionC::SelectStorageType(const char* name)
{
    return connection().selectStorageType(name);
}

void DbConnectionC::Connect(const char* address)
{
    connection().connect(address);
}

void DbConnectionC::Disconnect()
{
    connection().disconnect();
}

bool DbConnectionC::IsConnected() const
{
    return connection().isConnected();
}

bool DbConnectionC::IsAlreadyUsedByDatabase() const
{
    return connection().isAlreadyUsedByDatabase();
}

const char* DbConnectionC::GetAddress() const
{
    return connection().getAddress();
}

void DbConnectionC::GetStorageVersion(unsigned long& version)
{
    connection().getStorageVersion(version);
}

void DbConnectionC::ProduceUniqueDatabaseName(char* buffer)
{
    connection().produceUniqueDatabaseName(buffer);
}

void DbConnectionC::CopyCodelist(const char* destName, const char* destDir, const char* srcName, const char* srcDir)
{
    connection().copyCodelist(destName, destDir, srcName, srcDir);
}

void DbConnectionC::CreateDatabase(const char* name)
{
    connection().createDatabase(name);
}

void DbConnectionC::CreateDatabase(DbDatabaseInfoC& info)
{
    // Just the name is taken from the info; creating the database does not refresh the info here.
    connection().createDatabase(info.GetDatabaseName());
}

void DbConnectionC::RemoveDatabase(const char* name)
{
    connection().removeDatabase(name);
}

void DbConnectionC::RemoveDatabase(DbDatabaseInfoC& info)
{
    connection().removeDatabase(info.GetDatabaseName());
}

bool DbConnectionC::IsDatabaseOpen(const char* name)
{
    return connection().isDatabaseOpen(name);
}

bool DbConnectionC::GetFirstDatabaseInfo(DbDatabaseInfoC& info, bool createDefault)
{
    if (connection().getFirstDatabaseInfo(*info.GetImpl())) {
        return true;
    }
    if (!createDefault) {
        return false;
    }
    // Reached when the first lookup found nothing and a default was asked for. An error from the
    // creation passes to the caller, and the second lookup is then skipped.
    connection().createDatabase(kDefaultDatabaseName);
    // The lookup runs again because the first one found no database to describe. In an empty work
    // directory the steps are: lookup false, create "Default", lookup again, and that last result
    // is returned.
    return connection().getFirstDatabaseInfo(*info.GetImpl());
}

bool DbConnectionC::GetNextDatabaseInfo(DbDatabaseInfoC& info)
{
    return connection().getNextDatabaseInfo(*info.GetImpl());
}

void DbConnectionC::forceDatabaseInfoRefresh(bool rebuild)
{
    connection().forceDatabaseInfoRefresh(rebuild);
}

unsigned long DbConnectionC::GetSize(const char* name)
{
    return connection().getSize(name);
}

unsigned long DbConnectionC::GetSizeOfLocalCodelist(const char* name)
{
    return connection().getSizeOfLocalCodelist(name);
}

bool DbConnectionC::IsEmpty(const char* name)
{
    return connection().isEmpty(name);
}

const char* DbConnectionC::GetGlobalTrafoSetName() const
{
    return connection().getGlobalTrafoSetName();
}

void DbConnectionC::CompactDatabase(const DbDatabaseInfoC& info, const char* workDir)
{
    // The whole info object goes down here, not just the name as in CreateDatabase and
    // RemoveDatabase.
    connection().compactDatabase(*info.GetImpl(), workDir);
}

void DbConnectionC::CompactGlobalTrafoSet(const char* workDir)
{
    connection().compactGlobalTrafoSet(workDir);
}

}  // namespace ODM
