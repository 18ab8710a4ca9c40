#pragma once
// The record-layer storage: the one storage of the system, over the flat
// record interface ST4_*. It is connected to a work directory (a host
// directory, absolute, as the path map hands it out) and manages the job
// databases in it: each is a project of the record layer (its control file
// "<name>.XCF" and its record files "<name>.Xnn" in the work directory),
// and the special database "GLOBAL_TRAFO_SET" is the work directory's
// transformation-set file (project handle 0).
//
// Database names. A database name is the project's file name, as given
// (case kept on the disk), at most 64 characters (the record layer refuses
// longer ones), never a path: a name holding '/' or '\' is refused (20042),
// so no name reaches outside the work directory, and so is the empty name
// (for which the record layer would make up a name of its own). Names are compared without
// regard to case everywhere: the record layer finds "JOB" when "Job" is
// listed, its machine-wide table of open projects and the registry of
// storages take them for one database, so an exclusive open of one keeps the
// other out, and a create of one while the other exists is refused (30014).
//
// Durability. Every open sets the write-through level "MEDIUM" (record
// layer level 1); "SecurityLevel" may raise it to "HIGH" or lower it to
// "LOW". The promise at every level: a storage commit that has returned
// survives kill -9 of the process (its bytes were handed to the operating
// system before it returned); at "HIGH" it also survives a power cut
// (flushed to the disk before it returned). A job left behind by a killed
// process reopens with its last committed state, or is refused as damaged;
// it never opens empty.
//
// A commit cut short. In a job opened exclusively, the storage transaction
// is the record layer's job transaction: every record file of the job, the
// feature records with their geometry file (features, their geometry and
// relations, terrain models), and the job's own record (its control file,
// staged beside it and put in place after the commit point), are there
// after a kill with all of the commit or none of it (St4/ST4I_Frame.h,
// ST4I_WriteControlFileSafe). Every job this storage opens is such a job:
// the record layer opens it exclusively for the process, and the storages
// that share an open job (AS_Read_Write) share that open; a job's
// coordinate systems are in its own file, one of its transaction. The work
// directory's TRFSET.DAT, the database "GLOBAL_TRAFO_SET" that every job of
// the directory shares, is one file shared with other processes: the
// storage transaction keeps its changes in one transaction of the file's
// own from each start or checkpoint to the next checkpoint, commit or abort
// (St4/ST4I_Frame.h, trfTransaction), so each unit of work there is whole
// or absent after a kill, and other processes wait for it to end. A unit
// may rename a record out of the way and make a new one under its old name
// (the unit writes the first before the second, ODM_ST4StorageUnitOfWork.cpp):
// a coordinate system replaced under its name is one unit, so a kill or a
// failed write leaves the old system whole under its names or the new one
// (csysapp's StoreCrdSys). A job the record layer opens shared
// (ST4_OPEN_SHARED, which this storage never asks for) has the same job
// transaction, held under its files' writer locks until the commit (the
// record engine's group of shared writers, St4/ST4I_Frame.h). Within a
// transaction a unit of work writes its classes in rank order (referenced
// classes first, removals in reverse; a changed record naming no new one
// before the new records) and hands each class group to the system before
// the next. The spatial index follows the records (they reach the disk
// first); an index that a kill left behind them is rebuilt from them when the job is opened
// again (St4/ST4I_GeometryFiles.h), so every record that is there is found
// by the spatial searches.
//
// Storage transactions and units of work. The record layer's transaction
// ends at each checkpoint (every unit of work ends with one) and cannot be
// undone once it ended; a storage transaction is the storage's state (the owner
// task holds the storage mutex from begin to commit or abort, reserved
// keys, an empty cache) and the units of work written through it. An
// undoable commit logs in the unit of work what it inserted, rewrote and
// removed; the discard undoes that from the logs and the before-images.
//
// Concurrency. Every operation that touches state or the record layer runs
// under the machine-wide storage mutex "ODM_STORAGE_MX" (30000 ms, then
// 30010), re-entrant for its holder; isTransactionActive, getAddress,
// getDatabaseName, getGlobalTrafoSetName, isConnected and getAccessStatus
// take no lock. Storages of several tasks (threads) share one open database
// (and its project handle) through the registry of storages; the last to
// close it closes its record files. The record layer is one task for all
// threads of the process (St4/ST4I_Frame.h): the project one thread opened
// is open for the others, with one set of files and one page pool, and the
// storage mutex keeps their record calls one at a time (a transaction holds
// it from begin to commit, so a task's transaction sees every commit that
// returned before it began). The record layer is initialised when the first
// storage of the process is made and its task context let go when the last
// goes, under the same mutex, so storages made and destroyed on several
// threads at once count right.
//
// Failures are DbErrorC kinds thrown with a reason (the failed record call
// and its return code, see ODM_ST4ReturnCodes.h).
#include "ODB/Odb_Dbs/ODM_StorageI.h"
#include "ODB/Odb_Ool/ODM_DatabaseRef.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct ST4_PROJECT;

namespace ODM {

class ObjectLayerLockC;
class ST4StorageCacheC;
class TechnicalPointLinksI;
class d_ObjectC;

class ST4StorageC : public StorageI {
public:
    // Name of the global transformation set of every work directory.
    static constexpr const char* c_globalTrafoSetName = "GLOBAL_TRAFO_SET";
    static constexpr unsigned long c_storageVersion = 0x10000042;
    // Longest name createUniqueName produces (its buffer holds one more).
    static constexpr std::size_t c_uniqueNameChars = 64;

    // The first storage of the process initialises the record layer.
    ST4StorageC();
    // Aborts, closes and disconnects (errors ignored); the last storage of
    // the process lets the record layer's task context go.
    ~ST4StorageC() override;

    // Connection and job databases.
    void connect(const char* address) override;
    void disconnect() override;
    void createUniqueName(char* name) override;
    void copyCodelist(const char* targetName, const char* targetDirectory, const char* sourceName,
                      const char* sourceDirectory) override;
    void createDatabase(const char* name) override;
    void removeDatabase(const char* name) override;
    [[nodiscard]] bool checkDatabase(const char* name) override;
    void openDatabase(const char* name, AccessStatusEnumT access, const DatabaseRefC& database) override;
    void closeDatabase() override;
    [[nodiscard]] ObjectIdC lookupObject(const char* name) override;
    [[nodiscard]] unsigned long getDatabaseSize(const char* name) override;
    [[nodiscard]] unsigned long getOpenDatabaseSize() override;
    [[nodiscard]] unsigned long getProjectSize(const char* name) override;
    [[nodiscard]] unsigned long getCodelistSize(const char* name) override;
    [[nodiscard]] bool getDatabaseFiles(const char* name, FileInfoC& info, bool next) override;
    [[nodiscard]] bool getOtherDatabaseFiles(const char* name, FileInfoC& info, bool next) override;
    [[nodiscard]] bool getFirstDatabaseInfo(DatabaseInfoC& info) override;
    [[nodiscard]] bool getNextDatabaseInfo(DatabaseInfoC& info) override;
    void refreshDatabaseList(bool rebuild) override;
    void compactDatabase(const DatabaseInfoC& info, const char* targetDirectory) override;
    void compactGlobalTrafoSet(const char* targetDirectory) override;
    void getStorageVersion(unsigned long& version) override;

    // Class mappers and transactions.
    [[nodiscard]] const std::int32_t* buildClassList() override;
    [[nodiscard]] ClassMapperI* createClassMapper(DomainClassIDEnumT classId) override;
    void releaseClassMapper(ClassMapperI* mapper) override;
    [[nodiscard]] bool isTransactionActive() override { return m_transactionActive; }
    void beginTransaction(bool allowDirtyReadOnly) override;
    void commitTransaction() override;
    void abortTransaction() override;
    void checkpointTransaction() override;
    void prepareUnitOfWork() override {}
    [[nodiscard]] bool isUndoDisabled() override { return false; }
    void commitUnitOfWork(UnitOfWorkC* unitOfWork, bool undoable) override;
    void discardUnitOfWork(UnitOfWorkC* unitOfWork, bool undoable) override;
    void setParameter(const char* name, const char16_t* value) override;
    [[nodiscard]] const char16_t* getParameter(const char* name) override;

    // State.
    [[nodiscard]] const char* getAddress() override;
    [[nodiscard]] const char* getDatabaseName() override;
    [[nodiscard]] const char* getGlobalTrafoSetName() override { return c_globalTrafoSetName; }
    [[nodiscard]] bool isConnected() override { return m_connected; }
    [[nodiscard]] AccessStatusEnumT getAccessStatus() override { return m_accessStatus; }
    [[nodiscard]] GPSMeasDataContainerC* createGPSMeasDataContainer(const SDI::GPSMeasDataImplC* data) override;
    void closeAllProjectFiles() override;
    [[nodiscard]] unsigned long getTrafoSetSize(const d_Ref_AnyC& transformationSet) override;

    // For the class mappers, iterators and the registry of storages.
    [[nodiscard]] short getProjectHandle() const { return m_projectHandle; }
    [[nodiscard]] const DatabaseRefC& getDatabaseRef() const { return m_database; }
    // The key of the open database; emptied first when none is open.
    [[nodiscard]] std::string getDatabaseKey();
    [[nodiscard]] ST4StorageCacheC* getCache() { return m_cache.get(); }
    [[nodiscard]] std::uint32_t getJobUniqueId() const { return m_jobUniqueId; }
    // Makes the storage's address the work directory of the record layer
    // (one for the process, set before each call that depends on it);
    // nothing when not connected.
    void activateWorkDB();
    // name@ADDRESS(factory): '/' and '\' become ',' in name and address, the
    // address in upper case without a trailing ','.
    [[nodiscard]] std::string makeDatabaseKey(const char* name);
    // A copy of the text with every `character` replaced by ','.
    [[nodiscard]] static std::string replaceCharacter(std::string text, char character);
    // An absolute host directory of 1 to 239 characters.
    [[nodiscard]] static bool isValidAddress(const char* address);
    // 1 to 96 characters, no path separator.
    [[nodiscard]] static bool isValidDatabaseName(const char* name);
    // The project list entry as the info describes a database.
    void fillDatabaseInfo(const ST4_PROJECT& project, DatabaseInfoC& info);
    // Storages alive in the process.
    [[nodiscard]] static std::int16_t getInstanceCount();

    // Primary keys for the class mappers, under a storage transaction.
    // Tops the class's reserve up to `count` keys.
    void reservePrimaryKey(DomainClassIDEnumT classId, std::uint16_t count);
    // The oldest reserved key of the class, or a freshly fetched one.
    [[nodiscard]] std::uint32_t getReservedPrimaryKey(DomainClassIDEnumT classId);
    // Gives a key back to the reserve (it becomes the newest).
    void freeReservedPrimaryKey(DomainClassIDEnumT classId, std::uint32_t key);
    // Fetches one key of the class from the record layer.
    [[nodiscard]] std::uint32_t newPrimaryKey(DomainClassIDEnumT classId);

    // New abstract points the abstract-point mapper parks instead of
    // writing them; the unit of work writes or drops them.
    void addPendingAbstractPoint(d_ObjectC* point);
    // True when the point was pending (its first entry is taken out).
    [[nodiscard]] bool removePendingAbstractPoint(d_ObjectC* point);
    // The first pending point, taken off the list; null when none.
    [[nodiscard]] d_ObjectC* takePendingAbstractPoint();
    // Unique id of an abstract point to the one that replaced it; filled by
    // the technical-point mapper, read by the unit of work.
    std::map<std::uint32_t, std::uint32_t>& getAbstractPointRenumbering() { return m_abstractPointRenumbering; }
    // Deletes every class mapper.
    void dropClassMappers();

    // Makes the mapper of one domain class for a storage. The mapper classes
    // live with the persistent classes they store; each enters its maker
    // here when the library is loaded (an empty maker takes it out again).
    // A class without a maker has no mapper (createClassMapper: 10001).
    using ClassMapperMakerT = std::function<std::unique_ptr<ClassMapperI>(ST4StorageC&)>;
    static void setClassMapperMaker(DomainClassIDEnumT classId, ClassMapperMakerT maker);
    // The maker entered for the class (empty when none), so that a test
    // entering one of its own can put it back.
    [[nodiscard]] static ClassMapperMakerT getClassMapperMaker(DomainClassIDEnumT classId);
    // Enters MapperT (constructed from the storage) as its class's maker for
    // as long as it lives: a static object of the mapper's source.
    template <class MapperT>
    class MapperEntryT {
    public:
        explicit MapperEntryT(DomainClassIDEnumT classId) : m_classId(classId)
        {
            setClassMapperMaker(classId, [](ST4StorageC& storage) { return std::make_unique<MapperT>(storage); });
        }
        ~MapperEntryT() { setClassMapperMaker(m_classId, nullptr); }
        MapperEntryT(const MapperEntryT&) = delete;
        MapperEntryT& operator=(const MapperEntryT&) = delete;

    private:
        DomainClassIDEnumT m_classId;
    };

    ST4StorageC(const ST4StorageC&) = delete;
    ST4StorageC& operator=(const ST4StorageC&) = delete;

private:
    // Storage transactions and keys.
    void checkKeyAccess(const char* message, DomainClassIDEnumT classId, unsigned long line) const;

    // Unit of work.
    [[nodiscard]] std::int32_t classRank(DomainClassIDEnumT classId);
    void checkUnitOfWork(const UnitOfWorkC* unitOfWork, unsigned long line) const;
    void writeBackRecords();
    // Writes the new (insert) or changed objects from index `from` to `to`
    // (at most the end of the list as it grows) in class groups.
    void storeObjects(UnitOfWorkC& unitOfWork, bool insert, std::size_t from, std::size_t to, bool undoable);
    // Writes again, in the order given, new objects written while naming an
    // object without number, now that the inserts have numbered it.
    void rewriteNamingUnnumbered(const std::vector<d_ObjectC*>& objects);
    void insertPendingAbstractPoints(UnitOfWorkC& unitOfWork, bool undoable);
    void replaceRenumberedPoint(UnitOfWorkC& unitOfWork, TechnicalPointLinksI& point);
    [[nodiscard]] bool replaceAbstractPoint(UnitOfWorkC* unitOfWork, const d_Ref_AnyC& previous, const d_Ref_AnyC& renumbered);
    void removeDeletedObjects(UnitOfWorkC& unitOfWork, bool undoable);
    void restoreRemovedObjects(UnitOfWorkC& unitOfWork);
    // Where its technical point left the removed-id log, or npos.
    std::size_t restoreRemovedAbstractPoint(UnitOfWorkC& unitOfWork, const ObjectIdC& id, d_ObjectC* image);
    // Puts back the before-images of the updated log's entries `from` to `to`, last first.
    void restoreUpdatedObjects(UnitOfWorkC& unitOfWork, std::size_t from, std::size_t to);
    void removeInsertedObjects(UnitOfWorkC& unitOfWork);

    // Management helpers.
    void checkDatabaseName(const char* name, unsigned long line) const;
    void checkConnected(const std::string& message, unsigned long line) const;
    // The project record of a database that no storage holds open (30016 otherwise), for the size calls.
    ST4_PROJECT closedProjectToMeasure(const char* name);
    [[nodiscard]] bool isOpenInAnyStorage(const std::string& databaseKey);
    void forgetOpenDatabase();

    std::string m_address;
    std::string m_databaseName;
    std::string m_databaseKey;
    bool m_connected = false;
    AccessStatusEnumT m_accessStatus = AS_Not_Open;
    bool m_transactionActive = false;
    // Whether the record layer's transaction holds writes of this storage
    // that no checkpoint of it has committed yet (a unit of work's write
    // commits its own as its last step).
    bool m_recordsToCommit = false;
    short m_projectHandle = -1;
    std::uint32_t m_jobUniqueId = 0;
    DatabaseRefC m_database;
    // The keys reserved for a class, oldest first: runs of keys one after the
    // other as the record layer hands them out (a commit reserves its new
    // objects' keys, some ten thousand, as one run), and keys given back one
    // by one. Whether a key given back is reserved already is asked of the
    // runs and of an open-addressing table of the keys given back (a power of
    // two long, at most half full; 0 marks a free place, so a key 0 has a
    // flag of its own). A run of the table keeps its keys in the order of
    // their homes (a key displaces one that lies nearer its own home), so a
    // search ends at the first key nearer its home than the search has gone,
    // and a removal moves up only keys away from theirs. A key's home is its
    // low bits, its higher ones folded in.
    struct ReservedKeysT {
        // The keys from `first` up to `end`, not including it.
        struct RunT {
            std::uint32_t first;
            std::uint32_t end;
        };
        // A key given back, or (`run`) the oldest of `runs`, which stands here.
        struct EntryT {
            std::uint32_t key;
            bool run;
        };
        std::deque<EntryT> oldestFirst;
        std::deque<RunT> runs;
        std::vector<std::uint32_t> places;
        std::size_t given = 0;   // keys in `places`
        bool holdsZero = false;
        // Every key reserved so far lies below it. The record layer hands
        // its keys out rising, so keys it hands out from here on are none of
        // them: only keys below it are looked for.
        std::uint64_t above = 0;

        // How many keys are reserved.
        [[nodiscard]] std::size_t count() const;
        // Whether one of the `count` keys from `first` on is reserved; the
        // first one found goes to `held`.
        [[nodiscard]] bool holdsAnyOf(std::uint32_t first, std::uint32_t count, std::uint32_t& held) const;
        // Appends the `count` keys from `first` on (none reserved yet: asked of
        // holdsAnyOf first).
        void appendRun(std::uint32_t first, std::uint32_t count);
        // Appends `key` unless it is reserved already.
        void append(std::uint32_t key);
        // Takes the oldest key off; false when none is reserved.
        [[nodiscard]] bool takeOldest(std::uint32_t& key);

    private:
        // How far the key at place `at` lies past its home.
        [[nodiscard]] std::size_t distanceAt(std::size_t at) const;
        // The place of `key` (not 0) in the table; places.size() when it is
        // not there.
        [[nodiscard]] std::size_t find(std::uint32_t key) const;
        // Puts `key` (not 0, not in the table) in the table, which has room.
        void insert(std::uint32_t key);
        // Room in the table for one more key.
        void expectOne();
    };
    // Takes `count` keys of the class, one after the other, with one record
    // operation of its file, appended to the class's reserve as one run when
    // `reserve`; answers the first. Fewer where the keys end: those are
    // appended, then the refusal is thrown. Keys the reserve holds already
    // are refused (10004): they would be handed out twice.
    std::uint32_t takeKeys(DomainClassIDEnumT classId, std::uint32_t count, bool reserve);
    std::map<DomainClassIDEnumT, ReservedKeysT> m_reservedKeys;
    std::deque<d_ObjectC*> m_pendingAbstractPoints;
    std::map<std::uint32_t, std::uint32_t> m_abstractPointRenumbering;
    // By class id (1 .. DCI_Last): a read asks for its mapper every time.
    std::array<std::unique_ptr<ClassMapperI>, std::size_t(DCI_Last) + 1> m_classMappers;
    bool m_infoEnumerationActive = false;
    std::unique_ptr<ObjectLayerLockC> m_transactionLock;
    std::uint32_t m_transactionTask = 0;
    std::unique_ptr<ST4StorageCacheC> m_cache;
};

}  // namespace ODM
