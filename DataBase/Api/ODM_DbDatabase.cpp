/*
 * Forwards the operations of one job database to the d_DatabaseC object held by the base class.
 * Operations on the contents go through openDatabase(), which demands an open storage; binding,
 * opening, closing, observers and state questions use GetImpl() and so can be called while the
 * database is closed. A connection has to be bound with UseConnection before Open can succeed. The
 * RS232 flag is the one piece of state kept in the handle itself.
 */
#include "Api/ODM_DbDatabase.h"

#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbDatabaseInfo.h"
#include "Api/ODM_DbHandleError.h"
#include "Api/ODM_DbJobRef.h"
#include "Api/ODM_DbRefAny.h"
#include "ODB/Odb_Ool/ODM_Connection.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"

namespace ODM {

DbDatabaseC::DbDatabaseC() : API::BaseC(new d_DatabaseC())
{
}

DbDatabaseC::DbDatabaseC(const char* name) : API::BaseC(new d_DatabaseC(name))
{
}

d_DatabaseC* DbDatabaseC::GetImpl() const
{
    return checkedImpl<d_DatabaseC>(API::BaseC::GetImpl(), "DataBase/Api/ODM_DbDatabase", __LINE__);
}

d_DatabaseC* DbDatabaseC::openDatabase(unsigned long line) const
{
    d_DatabaseC* database = GetImpl();
    // The storage is asked for on each call, so the check follows the current state and not one
    // remembered from Open.
    if (database->get_open_storage() == nullptr) {
        // The line comes from the caller, so the error points to the operation that needed the
        // open database and not to this helper.
        raiseHandleError(20038, "", "DataBase/Api/ODM_DbDatabase", line);
    }
    return database;
}

DbJobRefC DbDatabaseC::GetJobObject()
{
    // The storage registers its job record under this name.
    return DbJobRefC(new d_RefC<JobC>(openDatabase(__LINE__)->get_job_object("JOB")));
}

void DbDatabaseC::UseConnection(DbConnectionC* connection)
{
    // A null handle and a handle without a ConnectionC both arrive as null, so use_connection
    // deals with the two cases alike.
    GetImpl()->use_connection(connection != nullptr ? connection->GetImpl() : nullptr);
}

void DbDatabaseC::Open(const char* name, AccessStatusEnumT access)
{
    GetImpl()->open(name, access);
}

void DbDatabaseC::Open(DbDatabaseInfoC& info, AccessStatusEnumT access)
{
    // The flag lives in this handle and is not passed to the implementation, so it has to be taken
    // from the info here; opening by name leaves it untouched.
    if (info.IsRS232()) {
        SetRS232Flag();
    }
    Open(info.GetDatabaseName(), access);
}

void DbDatabaseC::Close()
{
    GetImpl()->close();
}

unsigned long DbDatabaseC::GetSize() const
{
    return openDatabase(__LINE__)->get_size();
}

unsigned long DbDatabaseC::GetSizeOfTransformationSet(const DbRefAnyC& set)
{
    return openDatabase(__LINE__)->get_size_of_transformation_set(*set.GetImpl());
}

void DbDatabaseC::FlushOutWriteBuffersToFiles()
{
    openDatabase(__LINE__)->flush_out_write_buffers_to_files();
}

void DbDatabaseC::SetSpecificParameter(const char* name, const char16_t* value)
{
    openDatabase(__LINE__)->set_specific_parameter(name, value);
}

const char16_t* DbDatabaseC::GetSpecificParameter(const char* name)
{
    return openDatabase(__LINE__)->get_specific_parameter(name);
}

bool DbDatabaseC::RegisterObserver(DatabaseObserverI* observer)
{
    // Needs no open storage, so an observer can be registered before Open.
    return GetImpl()->register_observer(observer);
}

bool DbDatabaseC::DeregisterObserver(DatabaseObserverI* observer)
{
    return GetImpl()->deregister_observer(observer);
}

unsigned long DbDatabaseC::GetNumberOfObservers() const
{
    return GetImpl()->get_number_of_observers();
}

bool DbDatabaseC::RetrieveObserver(unsigned long index, DatabaseObserverI** out) const
{
    return GetImpl()->retrieve_observer(index, out);
}

const char* DbDatabaseC::GetDBName() const
{
    // Uses GetImpl() and not openDatabase(), so asking a closed database for its name does not
    // raise 20038.
    return GetImpl()->get_db_name();
}

AccessStatusEnumT DbDatabaseC::GetAccessStatus() const
{
    return GetImpl()->get_access_status();
}

const DbConnectionC* DbDatabaseC::GetConnection() const
{
    // Turns the implementation connection back into its API handle. The handle is const, so
    // callers can ask about the connection but not connect or disconnect through it.
    return handleOf<const DbConnectionC>(GetImpl()->get_connection());
}

void DbDatabaseC::set_object_name(const DbRefAnyC& reference, const char* name)
{
    GetImpl()->set_object_name(*reference.GetImpl(), name);
}

void DbDatabaseC::GetOOLayerVersion(unsigned long& version)
{
    // Calls a static function, so the version can be read without any database object.
    d_DatabaseC::get_oo_layer_version(version);
}

}  // namespace ODM
