#pragma once
// A connection ties the object layer to one storage: it selects a storage
// factory by name, makes a storage with it and connects that to an address
// (the directory that holds the job databases), and offers the management
// of job databases that needs no open database. A database object binds
// itself to the connection to open a job through its storage.
//
// Operations that need the storage connected raise 20038 without it; the
// storage's own errors pass through unchanged. The connection owns its
// storage; the bound database and the factory are not owned.
//
// The connection has no exported handle yet: GetApiBase answers the handle
// bound to it, if any, and makes none.
#include "API_Base.h"

#include <memory>

namespace ODM {

class AbstractStorageFactoryI;
class DatabaseInfoC;
class StorageI;
class d_DatabaseC;

class ConnectionC : public API::ImplObjectC {
public:
    ConnectionC();
    // A bound database closes itself (errors ignored) and forgets this
    // connection and its storage; the storage is deleted without disconnect.
    ~ConnectionC() override;
    ConnectionC(const ConnectionC&) = delete;
    ConnectionC& operator=(const ConnectionC&) = delete;

    // Chooses the factory registered under `name` (the record-layer
    // storage's name when null or empty); false when there is none, and
    // then no factory is chosen. Without any registry the earlier choice
    // stays. A held storage stays.
    [[nodiscard]] bool selectStorageType(const char* name);
    // 20032 without factory, 20035 while a storage is held. A storage that
    // cannot be made (20037) or fails to connect leaves none behind.
    void connect(const char* address);
    // A bound database closes first and forgets the storage; then the
    // storage is disconnected and deleted. A close that failed is raised
    // afterwards: the storage is gone all the same.
    void disconnect();

    void getStorageVersion(unsigned long& version);
    // 20003 for a null buffer.
    void produceUniqueDatabaseName(char* buffer);
    // 20003 for a null target or source name.
    void copyCodelist(const char* targetName, const char* targetDirectory, const char* sourceName,
                      const char* sourceDirectory);
    void createDatabase(const char* name);
    void removeDatabase(const char* name);
    [[nodiscard]] bool isDatabaseOpen(const char* name);
    [[nodiscard]] bool getFirstDatabaseInfo(DatabaseInfoC& info);
    [[nodiscard]] bool getNextDatabaseInfo(DatabaseInfoC& info);
    // Needs a storage, connected or not.
    void forceDatabaseInfoRefresh(bool rebuild);
    // The size of the open database of that name, else of its files.
    [[nodiscard]] unsigned long getSize(const char* name);
    [[nodiscard]] unsigned long getSizeOfLocalCodelist(const char* name);
    // Whether the job `name` (not open: 30016) is held by fewer than two
    // files of the storage; asked through a connection of its own to the
    // same address.
    [[nodiscard]] bool isEmpty(const char* name);
    // Null when not connected.
    [[nodiscard]] const char* getAddress();
    // These three need a storage, connected or not.
    [[nodiscard]] const char* getGlobalTrafoSetName();
    void compactDatabase(const DatabaseInfoC& info, const char* targetDirectory);
    void compactGlobalTrafoSet(const char* targetDirectory);
    [[nodiscard]] bool isConnected();
    [[nodiscard]] bool isAlreadyUsedByDatabase() const { return m_database != nullptr; }

    // For the database object that binds itself to the connection.
    void setDatabase(d_DatabaseC* database) { m_database = database; }
    void clearDatabase() { m_database = nullptr; }
    // The storage, null while not connected.
    StorageI* getStorage() const { return m_storage.get(); }

private:
    // The storage when it is held and connected, else 20038.
    StorageI& connectedStorage(unsigned long line);
    // The storage when it is held, else 20038.
    StorageI& heldStorage(unsigned long line);

    d_DatabaseC* m_database = nullptr;
    std::unique_ptr<StorageI> m_storage;
    AbstractStorageFactoryI* m_factory = nullptr;
};

}  // namespace ODM
