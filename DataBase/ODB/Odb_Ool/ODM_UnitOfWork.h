#pragma once
// What one transaction changed in one database: the objects it created (in
// order of creation), the stored objects it modified and the ids of those it
// deleted (each once, in order), and before-images of changed objects. The
// storage writes it at commit and undoes the write through the three logs it
// keeps here; then every observer of the database gets one sequence of
// events: created, modified, deleted, the first flagged 1, the last 2.
//
// Before-images are taken only when the transaction is undoable or the
// database has observers when the change is made (an observer registered
// during the transaction gets them for the changes after it).
#include "ODB/Odb_Ool/ODM_d_Object.h"

#include <cstddef>
#include <map>
#include <vector>

namespace ODM {

class DatabaseObserverI;

class UnitOfWorkC {
public:
    using ObjectListT = std::vector<d_ObjectC*>;
    using IdListT = std::vector<d_ObjectC::ObjectIdC>;
    using ImageMapT = std::map<d_ObjectC::ObjectIdC, d_ObjectC*>;

    explicit UnitOfWorkC(const DatabaseRefC& database);
    ~UnitOfWorkC();
    UnitOfWorkC(const UnitOfWorkC&) = delete;
    UnitOfWorkC& operator=(const UnitOfWorkC&) = delete;

    void add_new(d_ObjectC* object);
    void add_dirty(d_ObjectC* object, bool undoable);
    void add_deleted(const d_ObjectC::ObjectIdC& id);
    void forget(d_ObjectC* object);
    void take_before_image(d_ObjectC* object, bool undoable);
    bool contains_new(const d_ObjectC* object) const;
    bool has_changes() const;
    void free_new_objects();
    // Once the storage committed the unit: references made from its new
    // objects before they had numbers keep the numbers (ODM_d_Object.h).
    void publish_stored_ids();
    // Frees the before-images and empties every list; listed objects stay.
    void clear();
    // Tells every observer of the database every event; 10001 afterwards
    // when one ran out of memory.
    void notify_observers();
    // False when the observer ran out of memory (it is told every event).
    [[nodiscard]] bool notify_observer(DatabaseObserverI* observer);

    const DatabaseRefC& get_database_ref() const { return m_database; }
    // The storage reads and reorders the lists, and keeps its undo logs here.
    ObjectListT& get_new_objects() { return m_new; }
    ObjectListT& get_modified_objects() { return m_modified; }
    IdListT& get_deleted_ids() { return m_deleted; }
    ImageMapT& get_before_images() { return m_beforeImages; }
    [[nodiscard]] d_ObjectC* get_before_image(const d_ObjectC::ObjectIdC& id) const;
    IdListT& get_inserted_log() { return m_insertedLog; }
    IdListT& get_updated_log() { return m_updatedLog; }
    IdListT& get_removed_log() { return m_removedLog; }
    // How many entries of the updated log the storage wrote before the
    // inserts (its discard undoes those after the inserts).
    std::size_t& get_updated_before_inserts() { return m_updatedBeforeInserts; }

private:
    bool has_observers() const;

    DatabaseRefC m_database;
    ObjectListT m_new;
    ObjectListT m_modified;
    IdListT m_deleted;
    ImageMapT m_beforeImages;
    IdListT m_insertedLog;
    IdListT m_updatedLog;
    IdListT m_removedLog;
    std::size_t m_updatedBeforeInserts = 0;
};

} // namespace ODM
