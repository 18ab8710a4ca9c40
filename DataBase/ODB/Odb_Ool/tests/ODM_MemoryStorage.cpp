/*
 * Keeps a database in memory behind the storage interface, so the object layer can run without
 * files. Records live as plain numbers under their unique ids, and objects of other chosen classes
 * live as whole clones. A unit of work is written through the mapper of each object's class into
 * these maps, and extents read them back as lists of ids that an iterator walks. The storage must
 * be opened and a transaction begun before a unit is written. Snapshots taken before each unit let
 * it be discarded until the transaction commits, aborts or is checkpointed. Many calls are logged,
 * and single failures can be ordered in advance.
 */
#include "ODM_MemoryStorage.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ClassMapperI.h"
#include "ODB/Odb_Dbs/ODM_ExtentImplI.h"
#include "ODB/Odb_Dbs/ODM_IteratorImplI.h"
#include "ODB/Odb_Ool/ODM_AnyFilter.h"
#include "ODB/Odb_Ool/ODM_AnySortCriterion.h"
#include "ODB/Odb_Ool/ODM_GPSMeasDataContainer.h"
#include "ODB/Odb_Ool/ODM_UnitOfWork.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>

namespace OdmTest {

namespace {

constexpr const char* kMemoryStorageSource = "ODM_MemoryStorage";
// Rises in the three constructors and falls in the destructor, so clones and records loaded only
// for a filter test count while they live. It is atomic so that records made and freed in
// different threads still add up.
std::atomic<int64_t> g_liveMemoryRecords{0};

} // namespace

// ---------------------------------------------------------------- record

MemoryRecordC* MemoryRecordC::create(ODM::d_DatabaseC* database, int32_t value)
{
    return new (database, "MemoryRecordC") MemoryRecordC(value);
}

int64_t MemoryRecordC::liveCount()
{
    return g_liveMemoryRecords;
}

MemoryRecordC::MemoryRecordC(int32_t value) : ODM::d_ObjectC(c_classId), m_value(value)
{
    ++g_liveMemoryRecords;
}

MemoryRecordC::MemoryRecordC(const MemoryRecordC& other) : ODM::d_ObjectC(other), m_value(other.m_value)
{
    ++g_liveMemoryRecords;
}

// Used for records loaded from the map: the object starts with the id it is stored under.
MemoryRecordC::MemoryRecordC(const ODM::ObjectIdC& storedId, int32_t value) : ODM::d_ObjectC(storedId), m_value(value)
{
    ++g_liveMemoryRecords;
}

MemoryRecordC::~MemoryRecordC()
{
    --g_liveMemoryRecords;
    // Must run here, while this class's part still exists. Once the base destructor runs, virtual
    // calls such as clone() no longer reach this class.
    record_before_image();
}

void MemoryRecordC::setValue(int32_t value)
{
    // Marked before the value changes, so that a mark which raises leaves the old value in place.
    mark_modified();
    m_value = value;
}

void MemoryRecordC::record_before_image()
{
    d_ObjectC::record_before_image();
}

ODM::d_ObjectC* MemoryRecordC::clone() const
{
    return new MemoryRecordC(*this);
}

// ---------------------------------------------------------------- mapper and extent

class MemoryStorageC::IteratorImplC : public ODM::IteratorImplI {
public:
    // Takes the finished list of ids, so records added or removed later do not change the walk. An
    // id whose record has gone meanwhile is still handed out.
    IteratorImplC(const ODM::DatabaseRefC& database, ODM::DomainClassIDEnumT classId, std::vector<uint32_t> uniqueIds)
        : m_database(database), m_classId(classId), m_uniqueIds(std::move(uniqueIds))
    {
    }
    IteratorImplI* clone() const override { return new IteratorImplC(*this); }
    // The end is the last element, not one past it: three ids give position 2. An empty list gives
    // -1, which not_done() reports as finished.
    void reset(bool toEnd) override { m_position = toEnd ? static_cast<long>(m_uniqueIds.size()) - 1 : 0; }
    // Both ends are tested because the iterator can run off either way. The position is signed so
    // that stepBack() from 0 gives -1.
    bool not_done() const override { return m_position >= 0 && m_position < static_cast<long>(m_uniqueIds.size()); }
    void advance() override { ++m_position; }
    void stepBack() override { --m_position; }
    void get_element(ODM::d_Ref_AnyC& out) override
    {
        // Calling this when not_done() is false raises std::out_of_range, since a negative
        // position turns into a huge index.
        out = ODM::d_Ref_AnyC(
            ODM::ObjectIdC(m_database, m_classId, m_uniqueIds.at(static_cast<std::size_t>(m_position))));
    }

private:
    ODM::DatabaseRefC m_database;
    ODM::DomainClassIDEnumT m_classId;
    std::vector<uint32_t> m_uniqueIds;
    long m_position = 0;
};

// Reads the storage's records at the moment of each call and holds no data of its own. It keeps a
// reference, so the storage must outlive it and its clones.
class MemoryStorageC::ExtentImplC : public ODM::ExtentImplI {
public:
    explicit ExtentImplC(MemoryStorageC& storage) : m_storage(storage) {}
    ExtentImplI* clone() const override { return new ExtentImplC(m_storage); }
    std::uint32_t cardinality() override { return static_cast<std::uint32_t>(m_storage.m_records.size()); }
    bool is_empty() override { return m_storage.m_records.empty(); }
    ODM::IteratorImplI* select(const ODM::AnyFilterC* filter, const ODM::AnySortCriterionC* sort,
                               ODM::DbAbortTesterI*) override
    {
        m_storage.m_calls.emplace_back("select");
        return new IteratorImplC(m_storage.m_database, MemoryRecordC::c_classId, m_storage.selectRecords(filter, sort));
    }
    std::uint32_t count(const ODM::AnyFilterC* filter, const ODM::AnySortCriterionC* sort,
                        ODM::DbAbortTesterI*) override
    {
        m_storage.m_calls.emplace_back("count");
        // Runs the whole selection, so a count also records the sort key it was given.
        return static_cast<std::uint32_t>(m_storage.selectRecords(filter, sort).size());
    }

private:
    MemoryStorageC& m_storage;
};

// Writes records into the storage's map. It has no state beyond the storage reference, so one
// mapper serves the storage for its whole life.
class MemoryStorageC::MapperC : public ODM::ClassMapperI {
public:
    explicit MapperC(MemoryStorageC& storage) : m_storage(storage) {}
    void reservePrimaryKey(unsigned short) override {}
    ODM::ObjectIdC newObjectId() override
    {
        // The counter is raised on each call and not wound back when a unit is discarded, so an id
        // from a discarded unit is not given out again.
        return ODM::ObjectIdC(m_storage.m_database, MemoryRecordC::c_classId, ++m_storage.m_lastUniqueId);
    }
    void freePrimaryKey(const ODM::ObjectIdC&) override {}
    void insert(ODM::d_ObjectC* object) override { update(object); }
    ODM::d_ObjectC* read(const ODM::ObjectIdC& id) override { return m_storage.readRecord(id); }
    void update(ODM::d_ObjectC* object) override
    {
        // Only the number is kept, not the object. The cast is unchecked and relies on mapperOf()
        // sending only objects with the record class id here. Indexing creates a missing entry,
        // which is why insert() can use this method too.
        m_storage.m_records[object->get_unique_id()] = static_cast<MemoryRecordC*>(object)->getValue();
    }
    long remove(const ODM::ObjectIdC& id) override
    {
        // Removing an unknown id changes nothing and still returns 0.
        m_storage.m_records.erase(id.get_unique_id());
        return 0;
    }
    void writeDone() override {}
    ODM::ExtentImplI* createExtentImpl() override { return new ExtentImplC(m_storage); }
    ODM::DomainClassIDEnumT getClassId() override { return MemoryRecordC::c_classId; }

private:
    MemoryStorageC& m_storage;
};

// Stores objects of one class as clones, so any class that can clone itself can be kept without
// knowing its fields.
class MemoryStorageC::CopyMapperC : public ODM::ClassMapperI {
public:
    CopyMapperC(MemoryStorageC& storage, ODM::DomainClassIDEnumT classId) : m_storage(storage), m_classId(classId) {}
    void reservePrimaryKey(unsigned short) override {}
    // Each class counts for itself from 1, so a unique id identifies a copy only together with its
    // class id.
    ODM::ObjectIdC newObjectId() override { return ODM::ObjectIdC(m_storage.m_database, m_classId, ++m_lastUniqueId); }
    void freePrimaryKey(const ODM::ObjectIdC&) override {}
    void insert(ODM::d_ObjectC* object) override { update(object); }
    ODM::d_ObjectC* read(const ODM::ObjectIdC& id) override
    {
        const auto& copies = m_storage.m_copies[m_classId];
        const auto found = copies.find(id.get_unique_id());
        if (found == copies.end()) {
            // The next statement uses the found entry, so it depends on raise() not returning.
            m_storage.raise(30002, "read");
        }
        // The caller gets its own clone, so changing it does not touch the kept copy. The id is
        // set first and the object marked clean last, so that it arrives as an unmodified object
        // with the id asked for.
        ODM::d_ObjectC* loaded = found->second->clone();
        loaded->set_object_id(id);
        loaded->mark_clean();
        return loaded;
    }
    void update(ODM::d_ObjectC* object) override
    {
        // A clone is stored because the caller goes on using its object; later changes reach the
        // storage only with another update. The previous copy is freed here.
        m_storage.m_copies[m_classId][object->get_unique_id()].reset(object->clone());
    }
    long remove(const ODM::ObjectIdC& id) override
    {
        m_storage.m_copies[m_classId].erase(id.get_unique_id());
        return 0;
    }
    void writeDone() override {}
    ODM::ExtentImplI* createExtentImpl() override;
    ODM::DomainClassIDEnumT getClassId() override { return m_classId; }

    // The unique ids of the copies that pass `filter` (null: all), in the
    // order of `sort` where the class is modelled, else by unique id; each
    // is tested as a stored object, freed without a trace in the transaction.
    std::vector<uint32_t> select(const ODM::AnyFilterC* filter, const ODM::AnySortCriterionC* sort = nullptr)
    {
        using LoadedT = std::unique_ptr<ODM::d_ObjectC, void (*)(ODM::d_ObjectC*)>;
        // Stays null for a class without a model; then the filter's own test decides and a sort
        // criterion has no effect.
        const auto modelled = m_storage.m_copiesModels.find(m_classId);
        const MemoryStorageC::CopiesModelT* model =
            modelled != m_storage.m_copiesModels.end() ? &modelled->second : nullptr;
        std::vector<std::pair<uint32_t, LoadedT>> passed;
        for (const auto& entry : m_storage.m_copies[m_classId]) {
            const ODM::ObjectIdC id(m_storage.m_database, m_classId, entry.first);
            LoadedT candidate(read(id), &ODM::d_ObjectC::destroy);
            // No filter lets everything pass. Otherwise the model's test goes first, and
            // meets_condition() serves where the model has none.
            const bool passes = filter == nullptr ||
                                (model != nullptr && model->passes ? model->passes(*filter, *candidate)
                                                                   : filter->meets_condition(candidate.get()));
            if (passes) {
                // The loaded object is kept with its id because the sort below compares objects,
                // not ids.
                passed.emplace_back(entry.first, std::move(candidate));
            }
        }
        if (model != nullptr && model->before && sort != nullptr) {
            const int32_t key = sort->getSortKey();
            // Stable, so candidates that compare equal keep the order in which they were loaded.
            std::stable_sort(passed.begin(), passed.end(), [&](const auto& a, const auto& b) {
                return model->before(key, *a.second, *b.second);
            });
            if (sort->getSortOrder() == ODM::SO_Descending) {
                // Reversing the whole list also turns equal candidates around: ids 4 and 7 with
                // equal keys come out as 7, 4.
                std::reverse(passed.begin(), passed.end());
            }
        }
        std::vector<uint32_t> uniqueIds;
        for (const auto& [uniqueId, object] : passed) {
            uniqueIds.push_back(uniqueId);
        }
        // Only ids leave; the loaded objects are freed through their deleter on return.
        return uniqueIds;
    }

private:
    MemoryStorageC& m_storage;
    ODM::DomainClassIDEnumT m_classId;
    uint32_t m_lastUniqueId = 0;
};

// The extent over one class's copies. It borrows the storage and the mapper, which must both
// outlive it and its clones.
class MemoryStorageC::CopyExtentImplC : public ODM::ExtentImplI {
public:
    CopyExtentImplC(MemoryStorageC& storage, CopyMapperC& mapper) : m_storage(storage), m_mapper(mapper) {}
    ExtentImplI* clone() const override { return new CopyExtentImplC(m_storage, m_mapper); }
    // Loads and frees every copy of the class to count them. It goes past the call log, so it also
    // leaves the noted sort key and filter alone.
    std::uint32_t cardinality() override { return static_cast<std::uint32_t>(m_mapper.select(nullptr).size()); }
    bool is_empty() override { return cardinality() == 0; }
    ODM::IteratorImplI* select(const ODM::AnyFilterC* filter, const ODM::AnySortCriterionC* sort,
                               ODM::DbAbortTesterI*) override
    {
        m_storage.noteCopiesQuery("select", filter, sort);
        return new IteratorImplC(m_storage.m_database, m_mapper.getClassId(), m_mapper.select(filter, sort));
    }
    std::uint32_t count(const ODM::AnyFilterC* filter, const ODM::AnySortCriterionC* sort,
                        ODM::DbAbortTesterI*) override
    {
        m_storage.noteCopiesQuery("count", filter, sort);
        // The sort is noted but not applied, since the order cannot change the number.
        return static_cast<std::uint32_t>(m_mapper.select(filter).size());
    }

private:
    MemoryStorageC& m_storage;
    CopyMapperC& m_mapper;
};

// Defined outside its class because CopyExtentImplC has to be complete before it can be created.
ODM::ExtentImplI* MemoryStorageC::CopyMapperC::createExtentImpl()
{
    return new CopyExtentImplC(m_storage, *this);
}

void MemoryStorageC::noteCopiesQuery(const char* call, const ODM::AnyFilterC* filter,
                                     const ODM::AnySortCriterionC* sort)
{
    m_calls.emplace_back(call);
    // -1 stands for a query without a sort criterion.
    m_lastSortKey = sort != nullptr ? sort->getSortKey() : -1;
    // Keeps a clone, so a test can look at the filter after the query's own one has gone. A query
    // without a filter clears the earlier one.
    m_lastCopiesFilter.reset(filter != nullptr ? filter->clone() : nullptr);
}

// ---------------------------------------------------------------- storage

MemoryStorageC::MemoryStorageC() : m_mapper(std::make_unique<MapperC>(*this))
{
}

// Defaulted here, where the mapper classes are complete, because the owning pointers need that to
// delete them.
MemoryStorageC::~MemoryStorageC() = default;

// The one way out for failures in this storage. Callers go on as if it never returns.
void MemoryStorageC::raise(unsigned long code, const char* what)
{
    ODM::DbErrorC::throwSpecializedError(code, what, "", kMemoryStorageSource, 0);
}

// The closed state is tested first, so a closed storage gives 20039 and only an open one without a
// transaction gives 20047.
void MemoryStorageC::requireOpenWithTransaction(const char* what)
{
    if (m_access == ODM::AS_Not_Open) {
        raise(20039, what);
    }
    if (!m_transactionActive) {
        raise(20047, what);
    }
}

void MemoryStorageC::connect(const char* address)
{
    m_calls.emplace_back("connect");
    // A null address is kept as an empty text, which getAddress() turns back into null.
    m_address = address == nullptr ? "" : address;
    m_connected = true;
}

void MemoryStorageC::disconnect()
{
    m_calls.emplace_back("disconnect");
    m_address.clear();
    m_connected = false;
}

void MemoryStorageC::createUniqueName(char* /*name*/)
{
    // Operations this storage does not offer raise 20001 instead of quietly doing nothing.
    raise(20001, "createUniqueName");
}

void MemoryStorageC::copyCodelist(const char*, const char*, const char*, const char*)
{
    raise(20001, "copyCodelist");
}

void MemoryStorageC::createDatabase(const char* name)
{
    m_databases.emplace_back(name);
}

void MemoryStorageC::removeDatabase(const char* name)
{
    // Removes each entry of that name; an unknown name is no error.
    std::erase(m_databases, std::string(name));
}

bool MemoryStorageC::checkDatabase(const char* name)
{
    // True only for the database that is open now. The names noted by createDatabase() are not
    // consulted.
    return m_access != ODM::AS_Not_Open && m_databaseName == name;
}

void MemoryStorageC::openDatabase(const char* name, ODM::AccessStatusEnumT access, const ODM::DatabaseRefC& database)
{
    m_calls.emplace_back("openDatabase");
    if (m_failNextOpen) {
        // The flag is cleared before raising, so the failure happens once and a second attempt
        // goes through. The other ordered failures work the same way.
        m_failNextOpen = false;
        raise(30018, "openDatabase");
    }
    // Only one database can be open at a time. Both checks come before any member changes, so a
    // refused open leaves the current one as it was.
    if (m_access != ODM::AS_Not_Open) {
        raise(20040, "openDatabase");
    }
    m_databaseName = name;
    m_access = access;
    m_database = database;
}

void MemoryStorageC::closeDatabase()
{
    m_calls.emplace_back("closeDatabase");
    // A failed close leaves the database open and its transaction active, so the caller can close
    // again.
    if (m_failNextClose) {
        m_failNextClose = false;
        raise(30019, "closeDatabase");
    }
    // Closing ends the transaction but does not clear the records and copies, so they are still
    // there after the next open.
    m_transactionActive = false;
    m_access = ODM::AS_Not_Open;
    m_databaseName.clear();
    m_database.release();
}

ODM::ObjectIdC MemoryStorageC::lookupObject(const char* /*name*/)
{
    // No object has a name here, so the answer is an empty id whatever is asked.
    return ODM::ObjectIdC();
}

unsigned long MemoryStorageC::getDatabaseSize(const char*)
{
    return 0;
}

unsigned long MemoryStorageC::getOpenDatabaseSize()
{
    // The size is the number of records, so three records give 3. Copies of other classes do not
    // count.
    return static_cast<unsigned long>(m_records.size());
}

unsigned long MemoryStorageC::getProjectSize(const char*)
{
    return 0;
}

unsigned long MemoryStorageC::getCodelistSize(const char*)
{
    return 0;
}

bool MemoryStorageC::getDatabaseFiles(const char*, ODM::FileInfoC&, bool)
{
    return false;
}

bool MemoryStorageC::getOtherDatabaseFiles(const char*, ODM::FileInfoC&, bool)
{
    return false;
}

bool MemoryStorageC::getFirstDatabaseInfo(ODM::DatabaseInfoC&)
{
    return false;
}

bool MemoryStorageC::getNextDatabaseInfo(ODM::DatabaseInfoC&)
{
    return false;
}

void MemoryStorageC::refreshDatabaseList(bool)
{
}

void MemoryStorageC::compactDatabase(const ODM::DatabaseInfoC&, const char*)
{
    raise(20001, "compactDatabase");
}

void MemoryStorageC::compactGlobalTrafoSet(const char*)
{
    raise(20001, "compactGlobalTrafoSet");
}

void MemoryStorageC::getStorageVersion(unsigned long& version)
{
    version = 1;
}

const std::int32_t* MemoryStorageC::buildClassList()
{
    // Static, so the returned pointer stays valid after the call. With zero in each entry no class
    // ranks before another.
    static const std::array<std::int32_t, 32> kRanks{};
    return kRanks.data();
}

ODM::ClassMapperI* MemoryStorageC::createClassMapper(ODM::DomainClassIDEnumT classId)
{
    // Copy mappers are looked up first, so keeping copies of the record class would replace its
    // usual mapper. The storage owns the returned mapper, and null means that it does not know the
    // class.
    const auto copying = m_copyMappers.find(classId);
    if (copying != m_copyMappers.end()) {
        return copying->second.get();
    }
    return classId == MemoryRecordC::c_classId ? m_mapper.get() : nullptr;
}

ODM::ClassMapperI& MemoryStorageC::mapperOf(ODM::DomainClassIDEnumT classId)
{
    // Turns the null for an unknown class into error 10003, so callers can use the result without
    // a check.
    ODM::ClassMapperI* mapper = createClassMapper(classId);
    if (mapper == nullptr) {
        raise(10003, "commitUnitOfWork");
    }
    return *mapper;
}

void MemoryStorageC::keepCopiesOf(std::initializer_list<ODM::DomainClassIDEnumT> classIds)
{
    for (const ODM::DomainClassIDEnumT classId : classIds) {
        // A class named twice keeps its first mapper and with it the id counter, so ids already
        // given out are not repeated.
        m_copyMappers.try_emplace(classId, std::make_unique<CopyMapperC>(*this, classId));
    }
}

void MemoryStorageC::noteTransactionCall()
{
    // Must be called straight after the call was logged, since it passes on the newest log entry.
    if (m_onTransactionCall) {
        // A copy: the hook may note calls of its own.
        const std::string call = m_calls.back();
        m_onTransactionCall(call);
    }
}

void MemoryStorageC::modelCopiesOf(ODM::DomainClassIDEnumT classId, CopiesModelT model)
{
    // A second model for the same class replaces the first.
    m_copiesModels[classId] = std::move(model);
}

// Returns a borrowed pointer, null for an unknown class or id. It is good only until that copy is
// updated, removed or replaced by a discarded unit.
const ODM::d_ObjectC* MemoryStorageC::keptCopy(ODM::DomainClassIDEnumT classId, uint32_t uniqueId) const
{
    const auto ofClass = m_copies.find(classId);
    if (ofClass == m_copies.end()) {
        return nullptr;
    }
    const auto found = ofClass->second.find(uniqueId);
    return found != ofClass->second.end() ? found->second.get() : nullptr;
}

std::vector<uint32_t> MemoryStorageC::keptUniqueIds(ODM::DomainClassIDEnumT classId) const
{
    std::vector<uint32_t> uniqueIds;
    const auto ofClass = m_copies.find(classId);
    if (ofClass != m_copies.end()) {
        for (const auto& entry : ofClass->second) {
            uniqueIds.push_back(entry.first);
        }
    }
    return uniqueIds;
}

uint32_t MemoryStorageC::insertCopy(ODM::DomainClassIDEnumT classId, const ODM::d_ObjectC& object)
{
    // Stores a copy directly, without a transaction, a log entry or a unit. The id comes from the
    // class's own mapper, so objects written later cannot collide with it. The given object keeps
    // its own id.
    const uint32_t uniqueId = mapperOf(classId).newObjectId().get_unique_id();
    m_copies[classId][uniqueId].reset(object.clone());
    return uniqueId;
}

// The copies are held by owning pointers, so a snapshot has to clone each object; sharing them
// would let later writes change it.
MemoryStorageC::CopiesT MemoryStorageC::copyAll(const CopiesT& copies)
{
    CopiesT copied;
    for (const auto& [classId, objects] : copies) {
        for (const auto& [uniqueId, object] : objects) {
            copied[classId][uniqueId].reset(object->clone());
        }
    }
    return copied;
}

void MemoryStorageC::releaseClassMapper(ODM::ClassMapperI*)
{
}

void MemoryStorageC::beginTransaction(bool allowDirtyReadOnly)
{
    m_calls.emplace_back(allowDirtyReadOnly ? "beginTransaction(dirty)" : "beginTransaction");
    // The hook runs before the open check and before the transaction becomes active, so it sees
    // the state from before the call.
    noteTransactionCall();
    if (m_access == ODM::AS_Not_Open) {
        raise(20039, "beginTransaction");
    }
    m_transactionActive = true;
}

void MemoryStorageC::commitTransaction()
{
    m_calls.emplace_back("commitTransaction");
    // An ordered failure leaves the transaction active and the snapshots in place, so its units
    // can still be discarded.
    if (m_failNextCommit) {
        m_failNextCommit = false;
        raise(20050, "commitTransaction");
    }
    m_transactionActive = false;
    // Once the snapshots are gone, discarding a unit of this transaction no longer restores
    // anything.
    m_beforeUnits.clear();
    m_beforeCopies.clear();
}

void MemoryStorageC::abortTransaction()
{
    m_calls.emplace_back("abortTransaction");
    noteTransactionCall();
    if (m_failNextAbort) {
        m_failNextAbort = false;
        raise(30019, "abortTransaction");
    }
    // The abort itself puts no records back. What a unit wrote stays unless discardUnitOfWork()
    // was called for it first.
    m_transactionActive = false;
    m_beforeUnits.clear();
    m_beforeCopies.clear();
}

void MemoryStorageC::checkpointTransaction()
{
    m_calls.emplace_back("checkpointTransaction");
    // Makes the units so far final like a commit, but the transaction stays active.
    m_beforeUnits.clear();
    m_beforeCopies.clear();
}

void MemoryStorageC::commitUnitOfWork(ODM::UnitOfWorkC* unitOfWork, bool undoable)
{
    m_calls.emplace_back("commitUnitOfWork");
    // The checks and the ordered failure come before the snapshot and the first write, so a
    // refusal here leaves the data untouched.
    requireOpenWithTransaction("commitUnitOfWork");
    if (unitOfWork == nullptr) {
        raise(20003, "commitUnitOfWork");
    }
    if (m_failNextUnit) {
        m_failNextUnit = false;
        raise(40001, "commitUnitOfWork");
    }
    const auto classOf = [](const ODM::d_ObjectC* object) { return object->get_object_id().get_class_id(); };
    // The state before this unit, stored under the unit's address. It is taken before the first
    // write, so even a unit that fails halfway can be discarded. Handing in the same unit again
    // replaces its earlier snapshot.
    m_beforeUnits.insert_or_assign(unitOfWork, m_records);
    m_beforeCopies.insert_or_assign(unitOfWork, copyAll(m_copies));
    HandedUnitT handed;
    handed.undoable = undoable;
    // Every new object has its id before any is written, so that references
    // among them are written with ids.
    for (ODM::d_ObjectC* object : unitOfWork->get_new_objects()) {
        object->set_object_id(mapperOf(classOf(object)).newObjectId());
    }
    for (ODM::d_ObjectC* object : unitOfWork->get_new_objects()) {
        // References are brought up to date before the object is written, now that the new objects
        // it may refer to have their ids. It is marked clean only after the write.
        object->sync_references();
        mapperOf(classOf(object)).insert(object);
        object->mark_clean();
        handed.created.push_back(object->get_unique_id());
    }
    for (ODM::d_ObjectC* object : unitOfWork->get_modified_objects()) {
        object->sync_references();
        mapperOf(classOf(object)).update(object);
        object->mark_clean();
        handed.modified.push_back(object->get_unique_id());
    }
    // Deletions come last and need only the ids, since the mappers erase by id without loading the
    // object.
    for (const ODM::ObjectIdC& id : unitOfWork->get_deleted_ids()) {
        (void)mapperOf(id.get_class_id()).remove(id);
        handed.deleted.push_back(id.get_unique_id());
    }
    // Reached only when everything was written, so a unit that failed on the way does not appear
    // among the handed ones.
    m_handedUnits.push_back(std::move(handed));
}

void MemoryStorageC::discardUnitOfWork(ODM::UnitOfWorkC* unitOfWork, bool undoable)
{
    m_calls.emplace_back("discardUnitOfWork");
    requireOpenWithTransaction("discardUnitOfWork");
    if (unitOfWork == nullptr) {
        raise(20003, "discardUnitOfWork");
    }
    // A unit without a snapshot, or one that is not undoable, is logged and checked but changes no
    // data.
    const auto written = m_beforeUnits.find(unitOfWork);
    if (undoable && written != m_beforeUnits.end()) {
        // Puts back the whole state from before the unit, not just its own objects. After units A
        // and B, discarding A also removes what B wrote, so units have to be discarded newest
        // first.
        m_records = written->second;
        m_beforeUnits.erase(written);
        const auto copied = m_beforeCopies.find(unitOfWork);
        // The lookup needs no check because both snapshots are stored together, cleared together
        // and removed together.
        m_copies = std::move(copied->second);
        m_beforeCopies.erase(copied);
    }
}

void MemoryStorageC::setParameter(const char*, const char16_t*)
{
}

const char16_t* MemoryStorageC::getParameter(const char*)
{
    return nullptr;
}

const char* MemoryStorageC::getAddress()
{
    // Gives null when there is no address. The pointer is good only until the next connect() or
    // disconnect().
    return m_address.empty() ? nullptr : m_address.c_str();
}

const char* MemoryStorageC::getDatabaseName()
{
    return m_databaseName.empty() ? nullptr : m_databaseName.c_str();
}

ODM::GPSMeasDataContainerC* MemoryStorageC::createGPSMeasDataContainer(const SDI::GPSMeasDataImplC* data)
{
    m_calls.emplace_back("createGPSMeasDataContainer");
    return new ODM::GPSMeasDataContainerC(data);
}

void MemoryStorageC::closeAllProjectFiles()
{
    m_calls.emplace_back("closeAllProjectFiles");
}

unsigned long MemoryStorageC::getTrafoSetSize(const ODM::d_Ref_AnyC&)
{
    return 0;
}

ODM::d_ObjectC* MemoryStorageC::readRecord(const ODM::ObjectIdC& id)
{
    const auto found = m_records.find(id.get_unique_id());
    if (found == m_records.end()) {
        raise(30002, "read");
    }
    // Each read creates a new object from the stored number, so two reads of one id give two
    // independent records.
    return new MemoryRecordC(id, found->second);
}

std::vector<uint32_t> MemoryStorageC::selectRecords(const ODM::AnyFilterC* filter, const ODM::AnySortCriterionC* sort)
{
    // Noted for tests and used below as well; -1 means that no sort was given.
    m_lastSortKey = sort != nullptr ? sort->getSortKey() : -1;
    std::vector<std::pair<int32_t, uint32_t>> passed;
    for (const auto& [uniqueId, value] : m_records) {
        // Every filter is a rest filter here: tested on the loaded record,
        // which is then freed without a trace in the transaction.
        bool passes = filter == nullptr;
        if (!passes) {
            const ODM::ObjectIdC id(m_database, MemoryRecordC::c_classId, uniqueId);
            const std::unique_ptr<ODM::d_ObjectC, void (*)(ODM::d_ObjectC*)> candidate(new MemoryRecordC(id, value),
                                                                                     &ODM::d_ObjectC::destroy);
            passes = filter->meets_condition(candidate.get());
        }
        if (passes) {
            // Key 1 gives every record the same sort value, so the stable sort keeps the order of
            // the map; otherwise the record's value decides, even without a sort. With values 30,
            // 10 and 20 under ids 1, 2 and 3, the result is 2, 3, 1 by value and 1, 2, 3 for key
            // 1.
            passed.emplace_back(m_lastSortKey == 1 ? 0 : value, uniqueId);
        }
    }
    std::stable_sort(passed.begin(), passed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (sort != nullptr && sort->getSortOrder() == ODM::SO_Descending) {
        // Descending is the ascending result turned around, so records with equal values swap
        // places too. For key 1 it gives the map's order backwards.
        std::reverse(passed.begin(), passed.end());
    }
    std::vector<uint32_t> uniqueIds;
    for (const auto& entry : passed) {
        uniqueIds.push_back(entry.second);
    }
    return uniqueIds;
}

// ---------------------------------------------------------------- factory

MemoryStorageFactoryC::MemoryStorageFactoryC()
    : TestStorageFactoryC(c_name, [] { return new MemoryStorageC(); })
{
    (void)registerFactory();
}

// Undoes the registration made in the constructor, so the registration lasts just as long as the
// factory object.
MemoryStorageFactoryC::~MemoryStorageFactoryC()
{
    (void)unregisterFactory();
}

} // namespace OdmTest
