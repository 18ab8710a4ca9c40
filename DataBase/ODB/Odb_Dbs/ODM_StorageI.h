#pragma once
// The interface through which the object layer reaches a physical storage:
// a place where job databases live (connect), the databases themselves
// (create, open, close, remove, sizes, files, lists), the storage side of
// transactions and units of work, and the class mappers that turn
// persistent objects into records. A storage is made by a storage factory
// for one connection, which owns it; it is connected to at most one address
// and has at most one database open.
//
// The operations keep the order below (the order the storages of the
// system have always had). Every failure is a DbErrorC. isTransactionActive,
// getAddress, getDatabaseName, getGlobalTrafoSetName, isConnected and
// getAccessStatus take no lock; the others run under "ODM_STORAGE_MX".
//
// The object id is a class of the namespace, ODM::ObjectIdC, which
// d_ObjectC also names as its member type d_ObjectC::ObjectIdC, so that
// this header and the mappers' declare it without the object layer's
// headers; likewise ODM::FileInfoC for JobFileEnumeratorC::FileInfoC.
#include "ODB/Odb_Ool/ODM_DomainClassID.h"

#include <cstdint>

namespace SDI {
class GPSMeasDataImplC;
}

namespace ODM {

class ClassMapperI;
class DatabaseInfoC;
class DatabaseRefC;
class FileInfoC;
class GPSMeasDataContainerC;
class ObjectIdC;
class UnitOfWorkC;
class d_Ref_AnyC;

// The access with which a database is open (also as requested). 1 and 2 are
// shared by any number of storages; 3 only while no other storage holds it.
enum AccessStatusEnumT : std::int32_t {
    AS_Not_Open = 0,
    AS_Read_Only = 1,
    AS_Read_Write = 2,
    AS_Exclusive = 3,
};

class StorageI {
public:
    // Closes what is open.
    virtual ~StorageI() = default;

    virtual void connect(const char* address) = 0;
    virtual void disconnect() = 0;
    // Turns the base name in `name` into a time-stamped name not produced
    // before in this process.
    virtual void createUniqueName(char* name) = 0;
    virtual void copyCodelist(const char* targetName, const char* targetDirectory, const char* sourceName,
                              const char* sourceDirectory) = 0;
    virtual void createDatabase(const char* name) = 0;
    virtual void removeDatabase(const char* name) = 0;
    // True when the database is open in any storage.
    [[nodiscard]] virtual bool checkDatabase(const char* name) = 0;
    virtual void openDatabase(const char* name, AccessStatusEnumT access, const DatabaseRefC& database) = 0;
    virtual void closeDatabase() = 0;
    // The object registered under `name` (only "JOB" is known).
    [[nodiscard]] virtual ObjectIdC lookupObject(const char* name) = 0;
    [[nodiscard]] virtual unsigned long getDatabaseSize(const char* name) = 0;
    [[nodiscard]] virtual unsigned long getOpenDatabaseSize() = 0;
    [[nodiscard]] virtual unsigned long getProjectSize(const char* name) = 0;
    [[nodiscard]] virtual unsigned long getCodelistSize(const char* name) = 0;
    // First (next false) or next file of a closed database; false at the end.
    [[nodiscard]] virtual bool getDatabaseFiles(const char* name, FileInfoC& info, bool next) = 0;
    [[nodiscard]] virtual bool getOtherDatabaseFiles(const char* name, FileInfoC& info, bool next) = 0;
    [[nodiscard]] virtual bool getFirstDatabaseInfo(DatabaseInfoC& info) = 0;
    [[nodiscard]] virtual bool getNextDatabaseInfo(DatabaseInfoC& info) = 0;
    virtual void refreshDatabaseList(bool rebuild) = 0;
    virtual void compactDatabase(const DatabaseInfoC& info, const char* targetDirectory) = 0;
    virtual void compactGlobalTrafoSet(const char* targetDirectory) = 0;
    virtual void getStorageVersion(unsigned long& version) = 0;
    // The rank of each domain class id (32 entries, by class id), in which
    // the unit of work writes; owned by the storage.
    [[nodiscard]] virtual const std::int32_t* buildClassList() = 0;
    // The storage's mapper of the class (owned by the storage); handed back
    // with releaseClassMapper after each use.
    [[nodiscard]] virtual ClassMapperI* createClassMapper(DomainClassIDEnumT classId) = 0;
    virtual void releaseClassMapper(ClassMapperI* mapper) = 0;
    [[nodiscard]] virtual bool isTransactionActive() = 0;
    virtual void beginTransaction(bool allowDirtyReadOnly) = 0;
    virtual void commitTransaction() = 0;
    virtual void abortTransaction() = 0;
    virtual void checkpointTransaction() = 0;
    virtual void prepareUnitOfWork() = 0;
    // True when units of work keep no undo logs, even for an undoable transaction.
    [[nodiscard]] virtual bool isUndoDisabled() = 0;
    virtual void commitUnitOfWork(UnitOfWorkC* unitOfWork, bool undoable) = 0;
    virtual void discardUnitOfWork(UnitOfWorkC* unitOfWork, bool undoable) = 0;
    virtual void setParameter(const char* name, const char16_t* value) = 0;
    // Static text or null.
    [[nodiscard]] virtual const char16_t* getParameter(const char* name) = 0;
    // Null when not connected.
    [[nodiscard]] virtual const char* getAddress() = 0;
    // Null when no database is open.
    [[nodiscard]] virtual const char* getDatabaseName() = 0;
    [[nodiscard]] virtual const char* getGlobalTrafoSetName() = 0;
    [[nodiscard]] virtual bool isConnected() = 0;
    [[nodiscard]] virtual AccessStatusEnumT getAccessStatus() = 0;
    // A new container (owned by the caller) bound to the open database,
    // holding a copy of `data` when it is not null.
    [[nodiscard]] virtual GPSMeasDataContainerC* createGPSMeasDataContainer(const SDI::GPSMeasDataImplC* data) = 0;
    // Closes the open project's record files so that everything written
    // reaches the disk.
    virtual void closeAllProjectFiles() = 0;
    [[nodiscard]] virtual unsigned long getTrafoSetSize(const d_Ref_AnyC& transformationSet) = 0;

protected:
    StorageI() = default;
    StorageI(const StorageI&) = delete;
    StorageI& operator=(const StorageI&) = delete;
};

}  // namespace ODM
