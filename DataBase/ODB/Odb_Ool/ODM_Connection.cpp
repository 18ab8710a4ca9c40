/*
 * Holds one storage made by a chosen factory and forwards the job database calls to it. A caller
 * selects a factory first and then connects, which makes the storage and joins it to an address.
 * Disconnecting drops the storage but keeps the factory, so a second connect needs no new
 * selection. Forwarded calls reach the storage through one of two guards that raise 20038, apart
 * from getAddress, which answers null instead.
 */
#include "ODB/Odb_Ool/ODM_Connection.h"

#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_AbstractStorageFactoryI.h"
#include "ODB/Odb_Dbs/ODM_StorageFactoryRegistry.h"
#include "ODB/Odb_Dbs/ODM_StorageI.h"
#include "ODB/Odb_Ool/ODM_FileInfo.h"
#include "ODB/Odb_Ool/ODM_JobFileEnumerator.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"

#include <exception>

namespace ODM {

namespace {

constexpr const char* kConnectionSource = "DataBase/ODB/Odb_Ool/ODM_Connection";

[[noreturn]] void throwConnectionError(unsigned long code, unsigned long line, const char* message = "")
{
    DbErrorC::throwSpecializedError(code, message, "", kConnectionSource, line);
}

}  // namespace

ConnectionC::ConnectionC() = default;

ConnectionC::~ConnectionC()
{
    // The database closes itself first and forgets connection and storage,
    // so it never reaches them once they are gone.
    if (m_database != nullptr) {
        // This body runs before the members are destroyed, so m_storage still exists while the
        // database closes through it.
        m_database->release_connection();
        m_database = nullptr;
    }
}

bool ConnectionC::selectStorageType(const char* name)
{
    if (!StorageFactoryRegistryC::exists()) {
        return false;
    }
    // The null test has to come first, since the second test reads the first character of the
    // name.
    const bool useDefault = name == nullptr || *name == 0;
    // The result replaces the earlier choice even when it is null, so after an unknown name the
    // next connect raises 20032.
    m_factory = StorageFactoryRegistryC::getInstance()->findFactory(
        useDefault ? DbConnectionC::c_szST4STORAGE_FACTORY_NAME : name);
    return m_factory != nullptr;
}

void ConnectionC::connect(const char* address)
{
    if (m_factory == nullptr) {
        throwConnectionError(20032, __LINE__, "The pointer to the specific storage factory is NULL\n");
    }
    if (m_storage) {
        throwConnectionError(20035, __LINE__);
    }
    // A local owner holds the new storage until it is connected. If connecting throws, the storage
    // is deleted here and m_storage stays null, so a later attempt is not refused with 20035.
    std::unique_ptr<StorageI> storage(m_factory->createStorage());
    if (!storage) {
        throwConnectionError(20037, __LINE__, "The storage factory made no storage.\n");
    }
    storage->connect(address);
    m_storage = std::move(storage);
}

void ConnectionC::disconnect()
{
    if (!m_storage) {
        return;
    }
    // The storage goes whatever the database's close answers; a close that
    // failed is reported once it is gone.
    std::exception_ptr closing;
    if (m_database != nullptr) {
        try {
            m_database->release_storage();
        } catch (const DbErrorC&) {
            // Only a DbErrorC is kept for later; the storage is still held at this point and goes
            // in the steps below.
            closing = std::current_exception();
        }
    }
    // Moving the storage out empties m_storage before the storage is asked to disconnect. Even if
    // that call throws, this connection no longer holds a storage, and the local owner deletes it
    // on either way out.
    const std::unique_ptr<StorageI> storage = std::move(m_storage);
    storage->disconnect();
    if (closing) {
        std::rethrow_exception(closing);
    }
}

// The line is the caller's own __LINE__, so the error points to the method that needed the storage
// and not to this helper.
StorageI& ConnectionC::connectedStorage(unsigned long line)
{
    if (!m_storage || !m_storage->isConnected()) {
        throwConnectionError(20038, line);
    }
    return *m_storage;
}

// The weaker guard, for calls that a storage can answer before it is connected or after it has
// lost its connection.
StorageI& ConnectionC::heldStorage(unsigned long line)
{
    if (!m_storage) {
        throwConnectionError(20038, line);
    }
    return *m_storage;
}

void ConnectionC::getStorageVersion(unsigned long& version)
{
    connectedStorage(__LINE__).getStorageVersion(version);
}

void ConnectionC::produceUniqueDatabaseName(char* buffer)
{
    // Tested before the storage is, so a null buffer gives 20003 even without a connection.
    if (buffer == nullptr) {
        throwConnectionError(20003, __LINE__);
    }
    connectedStorage(__LINE__).createUniqueName(buffer);
}

void ConnectionC::copyCodelist(const char* targetName, const char* targetDirectory, const char* sourceName,
                               const char* sourceDirectory)
{
    // Only the two names are tested; null directories go on to the storage as they are.
    if (targetName == nullptr || sourceName == nullptr) {
        throwConnectionError(20003, __LINE__);
    }
    connectedStorage(__LINE__).copyCodelist(targetName, targetDirectory, sourceName, sourceDirectory);
}

void ConnectionC::createDatabase(const char* name)
{
    connectedStorage(__LINE__).createDatabase(name);
}

void ConnectionC::removeDatabase(const char* name)
{
    connectedStorage(__LINE__).removeDatabase(name);
}

bool ConnectionC::isDatabaseOpen(const char* name)
{
    return connectedStorage(__LINE__).checkDatabase(name);
}

bool ConnectionC::getFirstDatabaseInfo(DatabaseInfoC& info)
{
    return connectedStorage(__LINE__).getFirstDatabaseInfo(info);
}

bool ConnectionC::getNextDatabaseInfo(DatabaseInfoC& info)
{
    return connectedStorage(__LINE__).getNextDatabaseInfo(info);
}

void ConnectionC::forceDatabaseInfoRefresh(bool rebuild)
{
    heldStorage(__LINE__).refreshDatabaseList(rebuild);
}

unsigned long ConnectionC::getSize(const char* name)
{
    StorageI& storage = connectedStorage(__LINE__);
    // The same test that isDatabaseOpen makes picks the source of the size, so the answer for one
    // name can come from a different call once that database is opened or closed.
    return storage.checkDatabase(name) ? storage.getDatabaseSize(name) : storage.getProjectSize(name);
}

unsigned long ConnectionC::getSizeOfLocalCodelist(const char* name)
{
    return connectedStorage(__LINE__).getCodelistSize(name);
}

bool ConnectionC::isEmpty(const char* name)
{
    const char* address = connectedStorage(__LINE__).getAddress();
    // Declared first, so that the enumerator lets it go before it goes.
    ConnectionC temporary;
    // The factory is copied directly, so the second connection makes its storage from the same
    // factory without a registry lookup.
    temporary.m_factory = m_factory;
    temporary.connect(address);
    JobFileEnumeratorC enumerator;
    enumerator.useConnection(&temporary);
    FileInfoC info;
    // Two queries settle the answer. With no file the first fails, with one file the second fails,
    // and both cases give true; with two or more files the second succeeds and the result is
    // false.
    bool found = enumerator.queryFirstFile(info, name, 1);
    if (found) {
        found = enumerator.queryNextFile(info);
    }
    return !found;
}

const char* ConnectionC::getAddress()
{
    return isConnected() ? m_storage->getAddress() : nullptr;
}

const char* ConnectionC::getGlobalTrafoSetName()
{
    return heldStorage(__LINE__).getGlobalTrafoSetName();
}

void ConnectionC::compactDatabase(const DatabaseInfoC& info, const char* targetDirectory)
{
    heldStorage(__LINE__).compactDatabase(info, targetDirectory);
}

void ConnectionC::compactGlobalTrafoSet(const char* targetDirectory)
{
    heldStorage(__LINE__).compactGlobalTrafoSet(targetDirectory);
}

bool ConnectionC::isConnected()
{
    // The pointer is tested first, so a connection without a storage answers false and nothing is
    // dereferenced.
    return m_storage && m_storage->isConnected();
}

}  // namespace ODM
