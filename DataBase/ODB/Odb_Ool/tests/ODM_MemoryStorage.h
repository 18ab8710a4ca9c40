#pragma once
// What the object layer's tests share: a storage that keeps its objects in
// memory, made by a storage factory the tests register under their own
// name, and a small persistent class to store in it.
//
// The storage keeps, per open database, the stored records of its one class
// (a number per unique id) and notes what the object layer asked of it: the
// storage calls in order and every unit of work it was handed, with the ids
// of its lists. It writes a unit of work whole and can undo the last one.
// Its GNSS measurement data containers are the plain in-memory ones.
#include "ODB/Odb_Dbs/ODM_StorageI.h"
#include "ODB/Odb_Dbs/tests/ODM_TestStorageFactory.h"
#include "ODB/Odb_Ool/ODM_DatabaseRef.h"
#include "ODB/Odb_Ool/ODM_DomainClasses.h"
#include "ODB/Odb_Ool/ODM_d_Object.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ODM {
class AnyFilterC;
class AnySortCriterionC;
class ClassMapperI;
class d_DatabaseC;
}

namespace OdmTest {

// A persistent object of the tests: one number behind a setter.
class MemoryRecordC : public ODM::d_ObjectC {
public:
    static constexpr ODM::DomainClassIDEnumT c_classId = ODM::DCI_Application;
    // The storage sorts by number (key 0) or by unique id (key 1).
    static constexpr int32_t c_sortKeyCount = 2;

    // A new record in `database` (through the persistent allocation).
    static MemoryRecordC* create(ODM::d_DatabaseC* database, int32_t value);

    explicit MemoryRecordC(int32_t value);
    MemoryRecordC(const MemoryRecordC& other);
    // A record as the storage loads it.
    MemoryRecordC(const ODM::ObjectIdC& storedId, int32_t value);
    ~MemoryRecordC() override;
    MemoryRecordC& operator=(const MemoryRecordC&) = delete;

    // How many records exist now: what frees them is seen by the count.
    static int64_t liveCount();

    int32_t getValue() const { return m_value; }
    void setValue(int32_t value);

    bool sync_references() override { return true; }
    void record_before_image() override;
    ODM::d_ObjectC* clone() const override;

private:
    int32_t m_value;
};

} // namespace OdmTest

template <>
struct ODM::DomainClassOfT<OdmTest::MemoryRecordC> {
    static constexpr DomainClassIDEnumT value = OdmTest::MemoryRecordC::c_classId;
};

namespace OdmTest {

// The ids of the lists of one unit of work as the storage was handed it.
struct HandedUnitT {
    std::vector<uint32_t> created;
    std::vector<uint32_t> modified;
    std::vector<uint32_t> deleted;
    bool undoable = false;
};

class MemoryStorageC : public ODM::StorageI {
public:
    MemoryStorageC();
    ~MemoryStorageC() override;

    // What the tests look at and steer.
    const std::vector<std::string>& calls() const { return m_calls; }
    const std::vector<HandedUnitT>& handedUnits() const { return m_handedUnits; }
    const std::map<uint32_t, int32_t>& records() const { return m_records; }
    // The sort key of the last selection or count, -1 before any or
    // without a sort criterion.
    int32_t lastSortKey() const { return m_lastSortKey; }
    // A clone of the filter of the last selection or count of a class kept
    // as copies (below); null before any or without a filter.
    const ODM::AnyFilterC* lastCopiesFilter() const { return m_lastCopiesFilter.get(); }
    // Serves the objects of these classes too: each written object is kept
    // as a transient copy of itself (unique ids counted per class), read
    // back as a stored copy, and selected by testing every copy with the
    // filter, in unique-id order. Undone with the records. Naming the
    // record's own class serves that class's objects in place of records.
    void keepCopiesOf(std::initializer_list<ODM::DomainClassIDEnumT> classIds);
    // What the record layer does in a selection of a class kept as copies,
    // modelled by brute force: whether a copy passes a filter (in place of
    // the filter's own object test) and whether one copy comes before
    // another under a sort key (without: unique-id order). Either may be empty.
    struct CopiesModelT {
        std::function<bool(const ODM::AnyFilterC& filter, const ODM::d_ObjectC& object)> passes;
        std::function<bool(int32_t sortKey, const ODM::d_ObjectC& a, const ODM::d_ObjectC& b)> before;
    };
    void modelCopiesOf(ODM::DomainClassIDEnumT classId, CopiesModelT model);
    // The kept copy of a class with this unique id, or null.
    [[nodiscard]] const ODM::d_ObjectC* keptCopy(ODM::DomainClassIDEnumT classId, uint32_t uniqueId) const;
    // The unique ids of the kept copies of a class.
    [[nodiscard]] std::vector<uint32_t> keptUniqueIds(ODM::DomainClassIDEnumT classId) const;
    // Stores a copy of `object` under a new unique id of its class, as
    // another task's commit would; answers the id.
    uint32_t insertCopy(ODM::DomainClassIDEnumT classId, const ODM::d_ObjectC& object);
    // Runs at the start of each beginTransaction and abortTransaction with
    // the call as `calls` notes it ("beginTransaction(dirty)" for a
    // transaction that allows dirty reads only).
    void onTransactionCall(std::function<void(const std::string& call)> hook) { m_onTransactionCall = std::move(hook); }
    // The next commitUnitOfWork fails with 40001 before it writes anything.
    void failNextUnitOfWork() { m_failNextUnit = true; }
    // The next abortTransaction fails with 30019; the storage transaction
    // stays as it was.
    void failNextAbort() { m_failNextAbort = true; }
    // The next commitTransaction fails with 20050; the storage transaction
    // stays active.
    void failNextCommit() { m_failNextCommit = true; }
    // The next openDatabase fails with 30018 and opens nothing.
    void failNextOpen() { m_failNextOpen = true; }
    // The next closeDatabase fails with 30019 and leaves the database open.
    void failNextClose() { m_failNextClose = true; }

    void connect(const char* address) override;
    void disconnect() override;
    void createUniqueName(char* name) override;
    void copyCodelist(const char*, const char*, const char*, const char*) override;
    void createDatabase(const char* name) override;
    void removeDatabase(const char* name) override;
    bool checkDatabase(const char* name) override;
    void openDatabase(const char* name, ODM::AccessStatusEnumT access, const ODM::DatabaseRefC& database) override;
    void closeDatabase() override;
    ODM::ObjectIdC lookupObject(const char* name) override;
    unsigned long getDatabaseSize(const char* name) override;
    unsigned long getOpenDatabaseSize() override;
    unsigned long getProjectSize(const char* name) override;
    unsigned long getCodelistSize(const char* name) override;
    bool getDatabaseFiles(const char* name, ODM::FileInfoC& info, bool next) override;
    bool getOtherDatabaseFiles(const char* name, ODM::FileInfoC& info, bool next) override;
    bool getFirstDatabaseInfo(ODM::DatabaseInfoC& info) override;
    bool getNextDatabaseInfo(ODM::DatabaseInfoC& info) override;
    void refreshDatabaseList(bool rebuild) override;
    void compactDatabase(const ODM::DatabaseInfoC& info, const char* targetDirectory) override;
    void compactGlobalTrafoSet(const char* targetDirectory) override;
    void getStorageVersion(unsigned long& version) override;
    const std::int32_t* buildClassList() override;
    ODM::ClassMapperI* createClassMapper(ODM::DomainClassIDEnumT classId) override;
    void releaseClassMapper(ODM::ClassMapperI* mapper) override;
    bool isTransactionActive() override { return m_transactionActive; }
    void beginTransaction(bool allowDirtyReadOnly) override;
    void commitTransaction() override;
    void abortTransaction() override;
    void checkpointTransaction() override;
    void prepareUnitOfWork() override {}
    bool isUndoDisabled() override { return false; }
    void commitUnitOfWork(ODM::UnitOfWorkC* unitOfWork, bool undoable) override;
    void discardUnitOfWork(ODM::UnitOfWorkC* unitOfWork, bool undoable) override;
    void setParameter(const char* name, const char16_t* value) override;
    const char16_t* getParameter(const char* name) override;
    const char* getAddress() override;
    const char* getDatabaseName() override;
    const char* getGlobalTrafoSetName() override { return "GLOBAL_TRAFO_SET"; }
    bool isConnected() override { return m_connected; }
    ODM::AccessStatusEnumT getAccessStatus() override { return m_access; }
    ODM::GPSMeasDataContainerC* createGPSMeasDataContainer(const SDI::GPSMeasDataImplC* data) override;
    void closeAllProjectFiles() override;
    unsigned long getTrafoSetSize(const ODM::d_Ref_AnyC& transformationSet) override;

    // For the mapper.
    [[nodiscard]] ODM::d_ObjectC* readRecord(const ODM::ObjectIdC& id);

private:
    class MapperC;
    class ExtentImplC;
    class IteratorImplC;
    class CopyMapperC;
    class CopyExtentImplC;
    using CopiesT = std::map<ODM::DomainClassIDEnumT, std::map<uint32_t, std::unique_ptr<ODM::d_ObjectC>>>;

    // The mapper of the class; 10003 for a class the storage does not serve.
    ODM::ClassMapperI& mapperOf(ODM::DomainClassIDEnumT classId);
    static CopiesT copyAll(const CopiesT& copies);

    // The unique ids of the records that pass `filter`, by number or, with
    // sort key 1, by unique id; descending when asked.
    std::vector<uint32_t> selectRecords(const ODM::AnyFilterC* filter, const ODM::AnySortCriterionC* sort);
    // Notes a selection or count of copies: the call, its sort key, its filter.
    void noteCopiesQuery(const char* call, const ODM::AnyFilterC* filter, const ODM::AnySortCriterionC* sort);

    [[noreturn]] void raise(unsigned long code, const char* what);
    // Runs the transaction call hook with the call just noted.
    void noteTransactionCall();
    void requireOpenWithTransaction(const char* what);

    std::vector<std::string> m_calls;
    std::vector<HandedUnitT> m_handedUnits;
    std::string m_address;
    std::string m_databaseName;
    std::vector<std::string> m_databases;
    bool m_connected = false;
    ODM::AccessStatusEnumT m_access = ODM::AS_Not_Open;
    ODM::DatabaseRefC m_database;
    bool m_transactionActive = false;
    std::map<uint32_t, int32_t> m_records;
    // The records as they were before each unit of work written in the
    // running storage transaction, for its undo.
    std::map<const ODM::UnitOfWorkC*, std::map<uint32_t, int32_t>> m_beforeUnits;
    CopiesT m_copies;
    std::map<const ODM::UnitOfWorkC*, CopiesT> m_beforeCopies;
    std::map<ODM::DomainClassIDEnumT, std::unique_ptr<CopyMapperC>> m_copyMappers;
    std::map<ODM::DomainClassIDEnumT, CopiesModelT> m_copiesModels;
    std::function<void(const std::string&)> m_onTransactionCall;
    uint32_t m_lastUniqueId = 0;
    bool m_failNextUnit = false;
    bool m_failNextAbort = false;
    bool m_failNextCommit = false;
    bool m_failNextOpen = false;
    bool m_failNextClose = false;
    int32_t m_lastSortKey = -1;
    std::unique_ptr<ODM::AnyFilterC> m_lastCopiesFilter;
    std::unique_ptr<MapperC> m_mapper;
};

// The tests' factory of in-memory storages, entered in the registry of
// storage factories under its name while it lives.
class MemoryStorageFactoryC : public TestStorageFactoryC {
public:
    static constexpr const char* c_name = "OdmTestMemoryStorage";

    MemoryStorageFactoryC();
    ~MemoryStorageFactoryC() override;
};

} // namespace OdmTest
