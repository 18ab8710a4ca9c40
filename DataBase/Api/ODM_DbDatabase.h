#pragma once
// One job database: bound to a connection, opened by name, closed. Records
// are created, loaded and stored only while it is open, in the calling
// task's transaction. The operations that need the open database raise
// 20038 while it is closed.
//
// A database object cannot be copied: two objects would close and release
// one storage and one connection.
#include "API_Base.h"

#include "ODB/Odb_Dbs/ODM_StorageI.h"

namespace ODM {

class DatabaseObserverI;
class DbConnectionC;
class DbDatabaseInfoC;
class DbJobRefC;
class DbRefAnyC;
class d_DatabaseC;

class DbDatabaseC : public API::BaseC {
public:
    // Closed, registered, with an empty or the given name.
    DbDatabaseC();
    explicit DbDatabaseC(const char* name);
    DbDatabaseC(const DbDatabaseC&) = delete;
    DbDatabaseC& operator=(const DbDatabaseC&) = delete;
    // Closes (errors ignored) and frees the connection for another database.
    ~DbDatabaseC() override = default;

    // 20033 for null, 20034 for a connection a database uses (this one too).
    void UseConnection(DbConnectionC* connection);
    // 20038 without connected storage; the storage's errors pass (20042 bad
    // name, 20040 another database open in it, 20043 access refused, 30016
    // open in another task).
    void Open(const char* name, AccessStatusEnumT access);
    void Open(DbDatabaseInfoC& info, AccessStatusEnumT access);
    void Close();

    // The one job record of the database.
    [[nodiscard]] DbJobRefC GetJobObject();
    [[nodiscard]] unsigned long GetSize() const;
    // Of the transformation set `set` refers to (any typed reference of a
    // set converts).
    [[nodiscard]] unsigned long GetSizeOfTransformationSet(const DbRefAnyC& set);
    // Everything written reaches the files; the database stays open.
    void FlushOutWriteBuffersToFiles();
    void SetSpecificParameter(const char* name, const char16_t* value);
    [[nodiscard]] const char16_t* GetSpecificParameter(const char* name);

    // False for null or an observer registered already.
    bool RegisterObserver(DatabaseObserverI* observer);
    bool DeregisterObserver(DatabaseObserverI* observer);
    [[nodiscard]] unsigned long GetNumberOfObservers() const;
    [[nodiscard]] bool RetrieveObserver(unsigned long index, DatabaseObserverI** out) const;

    // Null and AS_Not_Open while closed or when the storage fails.
    [[nodiscard]] const char* GetDBName() const;
    [[nodiscard]] AccessStatusEnumT GetAccessStatus() const;
    // The bound connection's handle, or null.
    [[nodiscard]] const DbConnectionC* GetConnection() const;
    // Naming objects is not offered: 20001.
    void set_object_name(const DbRefAnyC& reference, const char* name);
    static void GetOOLayerVersion(unsigned long& version);

    void SetRS232Flag() { m_rs232 = true; }
    [[nodiscard]] bool IsRS232() const { return m_rs232; }

    // 20003 without database object.
    [[nodiscard]] d_DatabaseC* GetImpl() const;

private:
    // The database object, else 20003; 20038 while it is not open.
    [[nodiscard]] d_DatabaseC* openDatabase(unsigned long line) const;

    bool m_rs232 = false;
};

}  // namespace ODM
