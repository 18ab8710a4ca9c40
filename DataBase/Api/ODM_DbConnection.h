#pragma once
// A connection to the storage of job databases: the storage type is chosen
// by name, connected to an address (the work directory that holds the
// jobs), and then lists, creates, removes, sizes and compacts job
// databases; a database object binds to it to open one.
//
// Every operation but choosing the type, connecting, disconnecting and the
// three state questions needs a storage, and all but the cache refresh,
// the global set's name and the two compactions a connected one: 20038
// otherwise. The storage's errors pass through.
//
// A connection owns its storage; it cannot be copied, so that no two
// connections delete one storage.
#include "API_Base.h"

namespace ODM {

class ConnectionC;
class DbDatabaseInfoC;

class DbConnectionC : public API::BaseC {
public:
    // The record-layer storage's factory, also the type chosen by a null or
    // empty name.
    static const char* const c_szST4STORAGE_FACTORY_NAME;

    DbConnectionC();
    DbConnectionC(const DbConnectionC&) = delete;
    DbConnectionC& operator=(const DbConnectionC&) = delete;
    ~DbConnectionC() override = default;

    // Whether a factory of that name is registered (and now chosen).
    [[nodiscard]] bool SelectStorageType(const char* name);
    // 20032 without chosen type, 20035 when connected already; a failed
    // connect leaves the connection as it was.
    void Connect(const char* address);
    // Closes a database that uses the connection, then lets the storage go.
    void Disconnect();
    [[nodiscard]] bool IsConnected() const;
    [[nodiscard]] bool IsAlreadyUsedByDatabase() const;
    // Null when not connected.
    [[nodiscard]] const char* GetAddress() const;
    void GetStorageVersion(unsigned long& version);

    // Turns the text in `buffer` (64 characters and a terminator) into a
    // database name this process has not produced before; 20003 for null.
    void ProduceUniqueDatabaseName(char* buffer);
    // 20003 for a null database name; the directories may be null.
    void CopyCodelist(const char* destName, const char* destDir, const char* srcName, const char* srcDir);
    void CreateDatabase(const char* name);
    void CreateDatabase(DbDatabaseInfoC& info);
    void RemoveDatabase(const char* name);
    void RemoveDatabase(DbDatabaseInfoC& info);
    [[nodiscard]] bool IsDatabaseOpen(const char* name);
    // The first job database of the work directory; with none, and asked
    // to, one named "Default" is made first.
    [[nodiscard]] bool GetFirstDatabaseInfo(DbDatabaseInfoC& info, bool createDefault);
    [[nodiscard]] bool GetNextDatabaseInfo(DbDatabaseInfoC& info);
    void forceDatabaseInfoRefresh(bool rebuild);
    [[nodiscard]] unsigned long GetSize(const char* name);
    [[nodiscard]] unsigned long GetSizeOfLocalCodelist(const char* name);
    // Whether the job has at most one file of its own (30016 while open).
    [[nodiscard]] bool IsEmpty(const char* name);
    [[nodiscard]] const char* GetGlobalTrafoSetName() const;
    // The compacted copy is built in `workDir`: 20040 while a database is
    // open, 20042 for a bad name or a kind other than 1, 30020 otherwise.
    void CompactDatabase(const DbDatabaseInfoC& info, const char* workDir);
    void CompactGlobalTrafoSet(const char* workDir);

    // Null (nothing raised) without connection object.
    [[nodiscard]] ConnectionC* GetImpl() const;

private:
    ConnectionC& connection() const;
};

}  // namespace ODM
