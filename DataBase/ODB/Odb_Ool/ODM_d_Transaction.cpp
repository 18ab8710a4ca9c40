#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"
#include "ODB/Odb_Ool/ODM_PointLinks.h"
#include "ODB/Odb_Ool/ODM_TaskContext.h"
#include "ODB/Odb_Ool/ODM_TaskContextRegistry.h"
#include "ODB/Odb_Ool/ODM_UnitOfWork.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Dbs/ODM_ClassMapperI.h"
#include "ODB/Odb_Dbs/ODM_StorageI.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace ODM {

namespace {

constexpr const char* kTransactionSource = "DataBase/ODB/Odb_Ool/ODM_d_Transaction";
constexpr const char* kReadOnlyWriteText = "Illegal write operation in a read-only transaction.\n";
constexpr const char* kCheckpointText = "d_TransactionC::checkpoint()\n";
// A storage that failed to write: the commit's and the checkpoint's codes.
constexpr unsigned long kStorageFailed = 10005;
constexpr unsigned long kCheckpointFailed = 40007;
// A change in a dirty-read transaction.
constexpr unsigned long kDirtyReadWrite = 20049;

[[noreturn]] void raiseTransactionError(unsigned long code, const std::string& message, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, message, "", kTransactionSource, line);
}

// The storage of an open database, or null: what is closed or gone has no
// storage transaction left to end or undo.
StorageI* openStorageOrNull(const DatabaseRefC& database)
{
    const d_DatabaseC* owner = database.get_database();
    return owner == nullptr ? nullptr : owner->get_open_storage();
}

} // namespace

d_TransactionC::d_TransactionC() = default;

d_TransactionC::~d_TransactionC()
{
    try {
        if (m_state == Active) {
            abort();
        } else if (m_state != Inactive) {
            // Left writing by a failure that was no database error: its
            // storage transactions are still open.
            end_storage_transactions(true);
        }
    } catch (const DbErrorC&) {
    }
    release_all();
    // Every task whose context still names this transaction forgets it, so
    // none finds it after it is gone.
    try {
        if (TaskContextRegistryC* registry = TaskContextRegistryC::getInstance()) {
            registry->forgetTransaction(this);
        }
    } catch (const DbErrorC&) {
    }
    m_lock.reset();
}

d_TransactionC* d_TransactionC::current()
{
    TaskContextRegistryC* registry = TaskContextRegistryC::getInstance();
    if (registry == nullptr) {
        raiseTransactionError(20003, "", __LINE__);
    }
    TaskContextC* context = registry->getContext();
    return context == nullptr ? nullptr : context->getTransaction();
}

void d_TransactionC::begin(bool undoable, bool AllowDirtyReadOnly)
{
    if (m_state != Inactive) {
        raiseTransactionError(20048, "", __LINE__);
    }
    std::unique_ptr<ObjectLayerLockC> lock;
    if (!AllowDirtyReadOnly) {
        lock = std::make_unique<ObjectLayerLockC>(NamedMutexC::getTransactionMutex());
    }
    TaskContextRegistryC* registry = TaskContextRegistryC::getInstance();
    if (registry == nullptr) {
        raiseTransactionError(20003, "", __LINE__);
    }
    TaskContextC* context = registry->getContext();
    if (context == nullptr) {
        context = new TaskContextC();
        registry->setContext(context);
    } else if (const d_TransactionC* running = context->getTransaction();
               running != nullptr && running->get_state() != Inactive) {
        raiseTransactionError(20048, "", __LINE__);
    }
    context->setTransaction(this);
    m_undoable = undoable;
    m_allowDirtyReadOnly = AllowDirtyReadOnly;
    release_all();
    m_state = Active;
    m_lock = std::move(lock);
}

void d_TransactionC::takeLockIfNone()
{
    if (!m_lock) {
        m_lock = std::make_unique<ObjectLayerLockC>(NamedMutexC::getTransactionMutex());
    }
}

void d_TransactionC::commit()
{
    if (m_state != Active) {
        raiseTransactionError(20047, "", __LINE__);
    }
    takeLockIfNone();
    try {
        write_units_of_work(false);
    } catch (const DbErrorC& failure) {
        end_after_failed_write(failure);
    }
    end_storage_transactions(false);
}

void d_TransactionC::checkpoint()
{
    if (m_state != Active) {
        raiseTransactionError(20047, kCheckpointText, __LINE__);
    }
    takeLockIfNone();
    try {
        write_units_of_work(true);
        std::vector<UnitOfWorkC*> units;
        for (auto& [database, unit] : m_databases) {
            units.push_back(unit);
        }
        dispatch_events(units);
    } catch (const DbErrorC& failure) {
        end_after_failed_write(failure);
    }
    keep_after_checkpoint();
    m_state = Active;
}

void d_TransactionC::end_after_failed_write(const DbErrorC& failure)
{
    std::string ending;
    try {
        end_storage_transactions(true);
    } catch (const DbErrorC& endingFailure) {
        // The write's failure is what the caller must learn; the ending's
        // comes after it rather than in its place.
        ending = endingFailure.what();
    }
    DbErrorC passed(failure);
    passed << ending;
    DbErrorC::throwSpecialized(passed);
}

void d_TransactionC::abort()
{
    if (m_state != Active) {
        raiseTransactionError(20047, "", __LINE__);
    }
    m_state = Aborting;
    // Every storage is asked and the transaction ends whatever one answers:
    // one that stayed in state 3 would keep the transaction mutex from every
    // other task. The first failure passes on.
    std::exception_ptr failure;
    for (auto& [database, unit] : m_databases) {
        if (StorageI* storage = openStorageOrNull(database)) {
            try {
                storage->abortTransaction();
            } catch (...) {
                if (!failure) {
                    failure = std::current_exception();
                }
            }
        }
    }
    endTransaction();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void d_TransactionC::endTransaction()
{
    release_all();
    m_state = Inactive;
    m_lock.reset();
}

void d_TransactionC::write_units_of_work(bool checkpointing)
{
    // A storage that fails to write fails the commit (10005) or the
    // checkpoint (40007), its failure's text following.
    const auto raiseWriteFailure = [checkpointing](const std::string& text, unsigned long line) {
        raiseTransactionError(checkpointing ? kCheckpointFailed : kStorageFailed,
                              std::string(checkpointing ? kCheckpointText : "") + text, line);
    };
    m_state = Writing;
    for (auto entry = m_databases.begin(); entry != m_databases.end(); ++entry) {
        UnitOfWorkC* unit = entry->second;
        if (unit == nullptr) {
            continue;
        }
        if (m_allowDirtyReadOnly && unit->has_changes()) {
            try {
                discard_units_of_work(entry);
            } catch (const DbErrorC& discarding) {
                raiseWriteFailure(std::string(kReadOnlyWriteText) + discarding.what(), __LINE__);
            }
            raiseTransactionError(kDirtyReadWrite, kReadOnlyWriteText, __LINE__);
        }
        try {
            StorageI& storage = d_DatabaseC::openStorageOf(entry->first, __LINE__);
            storage.beginTransaction(false);
            storage.prepareUnitOfWork();
            storage.commitUnitOfWork(unit, m_undoable);
            if (checkpointing) {
                storage.checkpointTransaction();
            }
        } catch (const DbErrorC& failure) {
            try {
                discard_units_of_work(entry);
            } catch (const DbErrorC& discarding) {
                raiseWriteFailure(discarding.what(), __LINE__);
            }
            raiseWriteFailure(failure.what(), __LINE__);
        }
    }
}

void d_TransactionC::discard_units_of_work(DatabaseMapT::iterator from)
{
    std::string failures;
    bool failed = false;
    for (auto entry = from; entry != m_databases.end(); ++entry) {
        StorageI* storage = openStorageOrNull(entry->first);
        if (entry->second == nullptr || storage == nullptr) {
            continue;
        }
        try {
            storage->beginTransaction(false);
            storage->prepareUnitOfWork();
            storage->discardUnitOfWork(entry->second, m_undoable);
        } catch (const DbErrorC& error) {
            failed = true;
            failures += error.what();
        }
    }
    if (failed) {
        raiseTransactionError(kStorageFailed, failures, __LINE__);
    }
}

void d_TransactionC::end_storage_transactions(bool abort)
{
    std::string failures;
    bool failed = false;
    std::vector<UnitOfWorkC*> committed;
    for (auto& [database, unit] : m_databases) {
        StorageI* storage = openStorageOrNull(database);
        if (storage == nullptr) {
            continue;
        }
        try {
            // A database that was only read has nothing to commit: its read
            // transaction is ended.
            if (abort || unit == nullptr) {
                storage->abortTransaction();
            } else {
                storage->commitTransaction();
                committed.push_back(unit);
                unit->publish_stored_ids();
            }
        } catch (const DbErrorC& error) {
            failed = true;
            failures += error.what();
            try {
                storage->abortTransaction();
            } catch (const DbErrorC& aborting) {
                failures += aborting.what();
            }
        }
    }
    // Observers hear only of changes their storage has committed.
    std::exception_ptr unheard;
    try {
        dispatch_events(committed);
    } catch (const DbErrorC&) {
        unheard = std::current_exception();
    }
    endTransaction();
    if (failed) {
        raiseTransactionError(kStorageFailed, failures, __LINE__);
    }
    if (unheard) {
        std::rethrow_exception(unheard);
    }
}

void d_TransactionC::replace_point_reference(const d_Ref_AnyC& previous, const d_Ref_AnyC& replacement)
{
    const d_ObjectC::ObjectIdC previousId = previous.get_object_id();
    for (const ObjectRegistryC::EntryT& entry : m_registry) {
        repointAbstractPointLink(entry.object, previousId, replacement);
    }
}

[[gnu::hot]] void d_TransactionC::release_all()
{
    for (auto& [database, unit] : m_databases) {
        if (unit != nullptr) {
            unit->free_new_objects();
            delete unit;
        }
    }
    m_databases.clear();
    // A destroyed object does not forget itself (destroy marks it as
    // destroying), so the walk goes on over entries that stay in place.
    for (const ObjectRegistryC::EntryT& entry : m_registry) {
        d_ObjectC::destroy(entry.object);
    }
    m_registry.clear();
    m_objectMemory.release();
}

void d_TransactionC::keep_after_checkpoint()
{
    for (auto& [database, unit] : m_databases) {
        if (unit == nullptr) {
            continue;
        }
        for (d_ObjectC* object : unit->get_new_objects()) {
            if (object == nullptr) {
                continue;
            }
            const d_ObjectC::ObjectIdC id = object->get_object_id();
            if (id.is_null()) {
                d_ObjectC::destroy(object);
            } else {
                object->publish_stored_id();
                hold_registered(id, object);
            }
        }
        unit->get_new_objects().clear();
        unit->clear();
    }
}

[[gnu::hot]] void d_TransactionC::enlist_database(const DatabaseRefC& database)
{
    if (m_databases.count(database) != 0) {
        return;
    }
    d_DatabaseC::openStorageOf(database, __LINE__).beginTransaction(m_allowDirtyReadOnly);
    m_databases.emplace(database, nullptr);
}

UnitOfWorkC* d_TransactionC::get_unit_of_work(const DatabaseRefC& database)
{
    auto entry = m_databases.find(database);
    if (entry == m_databases.end()) {
        enlist_database(database);
        entry = m_databases.find(database);
    }
    if (entry->second == nullptr) {
        entry->second = new UnitOfWorkC(database);
    }
    return entry->second;
}

void d_TransactionC::register_new(d_ObjectC* object)
{
    if (object != nullptr && !object->get_object_id().is_transient()) {
        get_unit_of_work(object->get_object_id().get_database_ref())->add_new(object);
    }
}

void d_TransactionC::register_dirty(d_ObjectC* object)
{
    if (object != nullptr && !object->get_object_id().is_transient()) {
        get_unit_of_work(object->get_object_id().get_database_ref())->add_dirty(object, m_undoable);
    }
}

void d_TransactionC::register_before_image(d_ObjectC* object)
{
    if (object != nullptr && !object->get_object_id().is_transient()) {
        get_unit_of_work(object->get_object_id().get_database_ref())->take_before_image(object, m_undoable);
    }
}

void d_TransactionC::register_deleted(const d_ObjectC::ObjectIdC& id)
{
    if (id.is_transient()) {
        return;
    }
    get_unit_of_work(id.get_database_ref())->add_deleted(id);
    m_registry.try_emplace(id, nullptr).first->object = nullptr;
}

void d_TransactionC::forget_object(d_ObjectC* object)
{
    if (object == nullptr || object->get_object_id().is_transient()) {
        return;
    }
    auto entry = m_databases.find(object->get_object_id().get_database_ref());
    if (entry != m_databases.end() && entry->second != nullptr) {
        entry->second->forget(object);
    }
}

void d_TransactionC::rekey_object(d_ObjectC* object, const d_ObjectC::ObjectIdC& oldId,
                                  const d_ObjectC::ObjectIdC& newId)
{
    if (object == nullptr || object->get_object_id().is_transient() || newId.is_null() ||
        oldId.get_class_id() != newId.get_class_id() || oldId.get_database_ref() != newId.get_database_ref()) {
        return;
    }
    // Only an object the registry holds moves: it owns what it holds.
    ObjectRegistryC::EntryT* entry = m_registry.find(oldId);
    if (entry != nullptr && entry->object == object) {
        m_registry.erase(entry);
        hold_registered(newId, object);
    }
}

void d_TransactionC::hold_registered(const d_ObjectC::ObjectIdC& id, d_ObjectC* object)
{
    auto [entry, inserted] = m_registry.try_emplace(id, object);
    if (!inserted && entry->object != object) {
        drop_displaced(std::exchange(entry->object, object));
    }
}

[[gnu::hot]] void d_TransactionC::drop_displaced(d_ObjectC* displaced)
{
    // What it was changed to is not written: the unit of work lets it go
    // before it is freed.
    forget_object(displaced);
    d_ObjectC::destroy(displaced);
}

bool d_TransactionC::lookup_registered(const d_ObjectC::ObjectIdC& id, d_ObjectC** out) const
{
    const ObjectRegistryC::EntryT* entry = m_registry.find(id);
    if (entry == nullptr) {
        return false;
    }
    if (out != nullptr) {
        *out = entry->object;
    }
    return true;
}

bool d_TransactionC::find_object(const d_ObjectC* object, d_ObjectC::ObjectIdC* out) const
{
    for (const auto& [database, unit] : m_databases) {
        if (unit != nullptr && unit->contains_new(object)) {
            if (out != nullptr) {
                *out = object->get_object_id();
            }
            return true;
        }
    }
    for (const ObjectRegistryC::EntryT& entry : m_registry) {
        if (entry.object == object && object != nullptr) {
            if (out != nullptr) {
                *out = entry.id;
            }
            return true;
        }
    }
    return false;
}

[[gnu::hot]] d_ObjectC* d_TransactionC::find_or_load(const d_ObjectC::ObjectIdC& id, bool skipRegistry)
{
    // One search: the entry found or made here is the one the loaded object
    // goes into. A new entry holds null while the object loads (no registry
    // change erases an entry holding null), and goes again when nothing loads.
    // The load may add entries: the entry stays where it is. An entry found holding
    // null (an object deleted in this transaction, or one loading) answers
    // a reload as it answers a find: a copy loaded in its place would be
    // handed out and then deleted by the commit, which still deletes the id.
    auto [entry, inserted] = m_registry.try_emplace(id, nullptr);
    if (!inserted && (!skipRegistry || entry->object == nullptr)) {
        return entry->object;
    }
    d_ObjectC*& held = entry->object;
    d_ObjectC* loaded = nullptr;
    try {
        loaded = load_object(id);
    } catch (...) {
        if (inserted) {
            m_registry.erase(entry);
        }
        throw;
    }
    if (loaded == nullptr) {
        if (inserted) {
            m_registry.erase(entry);
        }
        return nullptr;
    }
    // A reload replaces the copy the transaction held before.
    d_ObjectC* displaced = std::exchange(held, loaded);
    if (displaced != loaded) {
        drop_displaced(displaced);
    }
    return loaded;
}

[[gnu::hot]] d_ObjectC* d_TransactionC::load_object(const d_ObjectC::ObjectIdC& id)
{
    ObjectLayerLockC lock(NamedMutexC::getTransactionMutex());
    if (id.is_transient()) {
        raiseTransactionError(20013, "", __LINE__);
    }
    if (id.get_class_id() == DCI_None) {
        raiseTransactionError(20014, "", __LINE__);
    }
    const DatabaseRefC& database = id.get_database_ref();
    StorageI& storage = d_DatabaseC::openStorageOf(database, __LINE__);
    enlist_database(database);
    ClassMapperI* mapper = storage.createClassMapper(id.get_class_id());
    if (mapper == nullptr) {
        raiseTransactionError(10003, "", __LINE__);
    }
    d_ObjectC* object = nullptr;
    try {
        const d_ObjectC::LoadingIntoC loading(*this);
        object = mapper->read(id);
    } catch (...) {
        storage.releaseClassMapper(mapper);
        throw;
    }
    storage.releaseClassMapper(mapper);
    return object;
}

void d_TransactionC::dispatch_events(const std::vector<UnitOfWorkC*>& units)
{
    for (UnitOfWorkC* unit : units) {
        if (unit != nullptr && unit->has_changes()) {
            unit->notify_observers();
        }
    }
}

} // namespace ODM
