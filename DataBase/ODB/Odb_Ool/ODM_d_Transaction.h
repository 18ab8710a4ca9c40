#pragma once
// A task's transaction over one or more job databases.
//
// It owns every object it loaded (its registry, keyed by object id) and the
// changes it made, one unit of work per database; commit and checkpoint hand
// each unit of work to its database's storage and then tell the database's
// observers, a commit only once the storage has committed it, so that no
// observer hears of a change that is then lost. A writing transaction holds the system-wide transaction mutex
// from begin to end, which serialises writers across tasks and processes; a
// transaction begun AllowDirtyReadOnly holds it only for single operations
// until its first commit or checkpoint, and may not write.
//
// A checkpoint writes what the transaction holds so far for good: only the
// one that began a transaction checkpoints it. The object layer's own
// writers that checkpoint (the job import after each copy, the averaging
// between its average point and its commit) begin transactions of their
// own, which begin refuses (20048) while the task has one active, so none
// of them writes a caller's work; the framework's transaction manager never
// checkpoints a transaction it joined (appframe/ABL_TransactionManager.h).
//
// A database closed or destroyed while the transaction holds changes for it
// makes the write fail (10005, with the text of 20039, database gone or
// closed, or of 20038, no storage); it never reaches a storage that is no
// longer there.
#include "ODB/Odb_Ool/ODM_ObjectMemory.h"
#include "ODB/Odb_Ool/ODM_ObjectRegistry.h"
#include "ODB/Odb_Ool/ODM_d_Object.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace ODM {

class DbErrorC;
class ObjectLayerLockC;
class UnitOfWorkC;
class d_DatabaseC;
class d_Ref_AnyC;

class d_TransactionC : public API::ImplObjectC {
public:
    enum StateT : int32_t { Inactive = 0, Active = 1, Writing = 2, Aborting = 3 };

    d_TransactionC();
    ~d_TransactionC() override;
    d_TransactionC(const d_TransactionC&) = delete;
    d_TransactionC& operator=(const d_TransactionC&) = delete;

    // Its exported handle, DbTransactionC, made on first request and owned
    // by the transaction.
    API::BaseC* GetApiBase() const override;

    void begin(bool undoable = true, bool AllowDirtyReadOnly = false);
    // A write the storage could not make ends the transaction, its changes
    // undone: 10005 (a checkpoint 40007) with the storage's text after the
    // code's. A change in a dirty-read transaction fails with 20049, nothing
    // stored. An observer that runs out of memory makes it fail with 10001
    // after the changes are committed and the transaction has ended.
    void commit();
    void checkpoint();
    void abort();
    bool is_active() const { return m_state == Active || m_state == Writing; }
    bool getAllowDirtyReadOnly() const { return m_allowDirtyReadOnly; }
    int32_t get_state() const { return m_state; }
    // The calling task's current transaction (the last one it began, until
    // that one is destroyed), or null. It takes no mutex: the task's context
    // is its own and holds the transaction atomically (ODM_TaskContext.h).
    [[nodiscard]] static d_TransactionC* current();

    // For the persistent objects, references, extents and storages.
    void enlist_database(const DatabaseRefC& database);
    [[nodiscard]] UnitOfWorkC* get_unit_of_work(const DatabaseRefC& database);
    // The memory of an object made in the transaction (the persistent
    // operator new); it lasts until the transaction has freed its objects.
    [[nodiscard]] void* allocate_object(std::size_t size) { return m_objectMemory.allocate(size); }
    void register_new(d_ObjectC* object);
    void register_dirty(d_ObjectC* object);
    void register_before_image(d_ObjectC* object);
    void register_deleted(const d_ObjectC::ObjectIdC& id);
    void forget_object(d_ObjectC* object);
    void rekey_object(d_ObjectC* object, const d_ObjectC::ObjectIdC& oldId, const d_ObjectC::ObjectIdC& newId);
    [[nodiscard]] bool lookup_registered(const d_ObjectC::ObjectIdC& id, d_ObjectC** out) const;
    [[nodiscard]] bool find_object(const d_ObjectC* object, d_ObjectC::ObjectIdC* out) const;
    // Null for an object deleted in this transaction, also with
    // `skipRegistry`, which otherwise loads the stored object again: the copy
    // held before goes, and what it was changed to is not written.
    [[nodiscard]] d_ObjectC* find_or_load(const d_ObjectC::ObjectIdC& id, bool skipRegistry = false);
    [[nodiscard]] d_ObjectC* load_object(const d_ObjectC::ObjectIdC& id);
    // Frees the units of work and the objects, then the memory of those it
    // made; the storage transactions are ended before, by commit,
    // checkpoint or abort.
    void release_all();
    // Points the technical points and code instances it holds from the
    // abstract point `previous` at `replacement` (the storage renumbered it).
    void replace_point_reference(const d_Ref_AnyC& previous, const d_Ref_AnyC& replacement);

private:
    using DatabaseMapT = std::map<DatabaseRefC, UnitOfWorkC*>;

    void takeLockIfNone();
    // Hands each unit of work to its storage; a storage's failure is raised
    // as 10005 (40007 when checkpointing) once the units are discarded.
    void write_units_of_work(bool checkpointing);
    // Undoes what the storages wrote, from `from` to the end of the map.
    void discard_units_of_work(DatabaseMapT::iterator from);
    void end_storage_transactions(bool abort);
    // After a write failed with `failure`: the storage transactions are
    // aborted, the transaction ends and the caller learns the failure (a
    // storage's as 10005, 40007 when checkpointing; a change in a dirty-read
    // transaction as 20049; an observer out of memory as 10001) and, when
    // the ending failed too, the ending's text after it.
    [[noreturn]] void end_after_failed_write(const DbErrorC& failure);
    // Tells the observers of each unit's database; 10001 when one ran out
    // of memory (after every observer heard every event).
    void dispatch_events(const std::vector<UnitOfWorkC*>& units);
    void keep_after_checkpoint();
    // Enters `object` under `id`; the transaction owns what its registry
    // holds, so an object it takes the place of is dropped.
    void hold_registered(const d_ObjectC::ObjectIdC& id, d_ObjectC* object);
    // Frees a copy another took the place of in the registry (null is
    // ignored), and with it the changes made to it.
    void drop_displaced(d_ObjectC* displaced);
    void endTransaction();

    int32_t m_state = Inactive;
    ObjectMemoryC m_objectMemory;
    // By id; nothing asks for its order.
    ObjectRegistryC m_registry;
    DatabaseMapT m_databases;
    bool m_undoable = true;
    bool m_allowDirtyReadOnly = false;
    std::unique_ptr<ObjectLayerLockC> m_lock;
};

} // namespace ODM
