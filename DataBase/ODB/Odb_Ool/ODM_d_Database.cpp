/*
 * Ties a database object to a connection, opens a job in that connection's storage and mirrors the
 * open state in a registry entry shared through m_databaseRef. Calls go in the order
 * use_connection, open, work, close; open fetches the storage from the connection, and m_storage
 * stays set until the close. Methods reach the storage in two ways: heldStorage asks only for the
 * pointer, while openStorageOf also wants the registry entry to say Open. The observer list is
 * kept apart from this, and its members hear of the destruction after the storage is closed.
 */
#include "ODB/Odb_Ool/ODM_d_Database.h"

#include "ODB/Odb_Ool/ODM_Connection.h"
#include "ODB/Odb_Ool/ODM_DatabaseEvent.h"
#include "ODB/Odb_Ool/ODM_DatabaseObserver.h"
#include "ODB/Odb_Ool/ODM_DatabaseRegistry.h"
#include "ODB/Odb_Ool/ODM_DatabaseRegistryEntry.h"
#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"
#include "ODB/Odb_Dbs/ODM_StorageI.h"

#include <algorithm>
#include <cstdio>

namespace ODM {

namespace {

constexpr const char* kDatabaseSource = "DataBase/ODB/Odb_Ool/ODM_d_Database";
constexpr const char* kNoStorageText = "The connection has no valid storage.\n";

// The line comes in as an argument because __LINE__ in here would name this helper, not the place
// that failed. Being noreturn, it lets callers use a pointer straight after their null check.
[[noreturn]] void raiseDatabaseError(unsigned long code, const char* message, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, message, "", kDatabaseSource, line);
}

} // namespace

d_DatabaseC::d_DatabaseC()
{
    // Without a registry instance the reference stays default-constructed, so later uses of the
    // registry test for null again.
    if (DatabaseRegistryC* registry = DatabaseRegistryC::getInstance()) {
        m_databaseRef = registry->registerDatabase(this);
    }
}

d_DatabaseC::d_DatabaseC(const char* /*name*/) : d_DatabaseC()
{
}

d_DatabaseC::~d_DatabaseC()
{
    // Closing comes first, while the connection is still bound and the registry entry still
    // belongs to this object. No DbErrorC may leave a destructor, since that would end the
    // program; hence the quiet close here and the catch around the registry calls below.
    closeIgnoringErrors();
    if (!m_observers.empty()) {
        notify_database_gone();
    }
    if (m_connection != nullptr) {
        m_connection->clearDatabase();
        m_connection = nullptr;
    }
    m_databaseRef.release();
    try {
        if (DatabaseRegistryC* registry = DatabaseRegistryC::getInstance()) {
            registry->markGone(this);
            registry->purge(true);
        }
    } catch (const DbErrorC&) {
    }
}

void d_DatabaseC::get_oo_layer_version(unsigned long& out)
{
    int revision = 0;
    if (std::sscanf("$Revision: 1 $", "$Revision: %d $", &revision) != 1) {
        revision = 0;
    }
    // The revision fills the low twelve bits, so revision 1 gives 0x500001. The mask keeps a large
    // revision out of the upper part: 4097 would also give 0x500001.
    out = 0x500000UL | (static_cast<unsigned long>(revision) & 0xFFFUL);
}

void d_DatabaseC::use_connection(ConnectionC* connection)
{
    if (connection == nullptr) {
        raiseDatabaseError(20033, "The connection object is a NULL pointer.\n", __LINE__);
    }
    // Both checks come before any change, so a refused connection leaves the present binding as it
    // was. Only then is the old connection told that it is free, and the link is set on both
    // sides.
    if (connection->isAlreadyUsedByDatabase()) {
        raiseDatabaseError(20034, "", __LINE__);
    }
    if (m_connection != nullptr) {
        m_connection->clearDatabase();
    }
    connection->setDatabase(this);
    m_connection = connection;
}

void d_DatabaseC::open(const char* name, AccessStatusEnumT status)
{
    if (m_connection == nullptr) {
        raiseDatabaseError(20038, "The database has no valid connection.\n", __LINE__);
    }
    // The storage is held once the database is open in it: a failed open
    // leaves the database as it was.
    StorageI* storage = m_connection->getStorage();
    if (storage == nullptr) {
        raiseDatabaseError(20038, kNoStorageText, __LINE__);
    }
    storage->openDatabase(name, status, m_databaseRef);
    m_storage = storage;
    if (DatabaseRegistryC* registry = DatabaseRegistryC::getInstance()) {
        registry->setState(this, DatabaseRegistryEntryC::Open);
    }
}

// A second close raises 20038, because the first one dropped the storage. When closeDatabase fails
// and the storage still reports itself open, m_storage and the Open state are kept, so the caller
// can try again.
void d_DatabaseC::close()
{
    StorageI& storage = heldStorage(kNoStorageText, __LINE__);
    try {
        storage.closeDatabase();
    } catch (const DbErrorC&) {
        // A storage that closed all the same tells what its close could not
        // store: the database is closed too.
        if (storage.getAccessStatus() == AS_Not_Open) {
            forget_storage();
        }
        throw;
    }
    forget_storage();
}

// Registry state and pointer change together, since openStorageOf checks both. The storage is not
// deleted here; it was obtained from the connection.
void d_DatabaseC::forget_storage()
{
    if (DatabaseRegistryC* registry = DatabaseRegistryC::getInstance()) {
        registry->setState(this, DatabaseRegistryEntryC::NotOpen);
    }
    m_storage = nullptr;
}

void d_DatabaseC::closeIgnoringErrors()
{
    // Only DbErrorC is swallowed; an exception of another type passes through. With no storage
    // held this does nothing.
    try {
        release_storage();
    } catch (const DbErrorC&) {
    }
}

void d_DatabaseC::release_connection()
{
    closeIgnoringErrors();
    m_connection = nullptr;
}

void d_DatabaseC::release_storage()
{
    if (m_storage == nullptr) {
        return;
    }
    try {
        close();
    } catch (const DbErrorC&) {
        // close may have forgotten the storage already, but repeating it sets the same values.
        // This call matters when the storage still claims to be open after the failure: the
        // database lets go of it anyway.
        forget_storage();
        throw;
    }
}

// The caller passes its own line and message, so the error points to the operation that needed the
// storage.
StorageI& d_DatabaseC::heldStorage(const char* message, unsigned long line) const
{
    if (m_storage == nullptr) {
        raiseDatabaseError(20038, message, line);
    }
    return *m_storage;
}

StorageI* d_DatabaseC::get_open_storage() const
{
    // The variant for callers that can go on without a storage: it answers null where
    // openStorageOf would raise.
    return m_databaseRef.get_state() == DatabaseRegistryEntryC::Open ? m_storage : nullptr;
}

StorageI& d_DatabaseC::openStorageOf(const DatabaseRefC& database, unsigned long line)
{
    // Goes through the registry entry instead of a database pointer, so a holder that outlives its
    // database gets 20039 before anything is dereferenced. The state is tested before the storage,
    // which puts 20039 ahead of 20038.
    const d_DatabaseC* owner = database.get_database();
    if (owner == nullptr || database.get_state() != DatabaseRegistryEntryC::Open) {
        raiseDatabaseError(20039, "", line);
    }
    return owner->heldStorage(kNoStorageText, line);
}

unsigned long d_DatabaseC::get_size()
{
    return heldStorage(kNoStorageText, __LINE__).getOpenDatabaseSize();
}

unsigned long d_DatabaseC::get_size_of_transformation_set(const d_Ref_AnyC& set)
{
    return heldStorage("", __LINE__).getTrafoSetSize(set);
}

void d_DatabaseC::set_specific_parameter(const char* name, const char16_t* value)
{
    heldStorage(kNoStorageText, __LINE__).setParameter(name, value);
}

const char16_t* d_DatabaseC::get_specific_parameter(const char* name)
{
    return heldStorage("", __LINE__).getParameter(name);
}

void d_DatabaseC::flush_out_write_buffers_to_files()
{
    heldStorage("", __LINE__).closeAllProjectFiles();
}

const char* d_DatabaseC::get_db_name() const
{
    if (m_storage == nullptr) {
        return nullptr;
    }
    try {
        return m_storage->getDatabaseName();
    } catch (const DbErrorC&) {
        return nullptr;
    }
}

AccessStatusEnumT d_DatabaseC::get_access_status() const
{
    if (m_storage == nullptr) {
        return AS_Not_Open;
    }
    try {
        return m_storage->getAccessStatus();
    } catch (const DbErrorC&) {
        return AS_Not_Open;
    }
}

d_Ref_AnyC d_DatabaseC::get_job_object(const char* name)
{
    return d_Ref_AnyC(openStorageOf(m_databaseRef, __LINE__).lookupObject(name));
}

GPSMeasDataContainerC* d_DatabaseC::create_gps_meas_data_container(const SDI::GPSMeasDataImplC* data)
{
    return openStorageOf(m_databaseRef, __LINE__).createGPSMeasDataContainer(data);
}

void d_DatabaseC::set_object_name(const d_Ref_AnyC& /*reference*/, const char* /*name*/)
{
    raiseDatabaseError(20001, "d_DatabaseC::set_object_name()\n", __LINE__);
}

bool d_DatabaseC::register_observer(DatabaseObserverI* observer)
{
    if (observer == nullptr) {
        return false;
    }
    // The list holds plain pointers and never deletes them, so an observer has to deregister
    // before it is destroyed. Refusing duplicates means one deregistration is enough to remove it.
    ObjectLayerLockC lock(NamedMutexC::getTransactionMutex());
    if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end()) {
        return false;
    }
    m_observers.push_back(observer);
    return true;
}

bool d_DatabaseC::deregister_observer(DatabaseObserverI* observer)
{
    ObjectLayerLockC lock(NamedMutexC::getTransactionMutex());
    auto found = std::find(m_observers.begin(), m_observers.end(), observer);
    if (found == m_observers.end()) {
        return false;
    }
    // Later observers move down one place: after removing A from A, B, C, index 0 of
    // retrieve_observer gives B. A loop that removes while counting upwards would skip entries.
    m_observers.erase(found);
    return true;
}

bool d_DatabaseC::retrieve_observer(unsigned long index, DatabaseObserverI** out) const
{
    // Indexes start at 0, so with two observers 0 and 1 are valid and 2 gives false, leaving the
    // target of the out pointer untouched.
    if (out == nullptr || index >= m_observers.size()) {
        return false;
    }
    *out = m_observers[index];
    return true;
}

void d_DatabaseC::notify_database_gone()
{
    // A copy: an observer may deregister itself while it is told.
    const std::vector<DatabaseObserverI*> observers = m_observers;
    for (DatabaseObserverI* observer : observers) {
        DatabaseEventC event(DatabaseEventC::DatabaseDestroyed, 0, this, DCI_None, 0, nullptr, nullptr,
                             nullptr);
        // The database is going: nothing can be reported any more, and
        // every observer must still hear it, out of memory or not.
        (void)notifyObserver(*observer, event);
    }
}

} // namespace ODM
