/*
 * Collects what a transaction creates, modifies and deletes, with a copy of objects as they were
 * before their first recorded change, and reports it to the database's observers. Created and
 * modified objects are held as plain pointers, deleted ones by id, and before images are found by
 * id. Notification reads these lists, so it has to come before clear(), which empties them. Only
 * the before images are freed by clear(); new objects need free_new_objects() if they are to go as
 * well.
 */
#include "ODB/Odb_Ool/ODM_UnitOfWork.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_DatabaseEvent.h"
#include "ODB/Odb_Ool/ODM_DatabaseObserver.h"
#include "ODB/Odb_Ool/ODM_TransactionInfo.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"

#include <algorithm>

namespace ODM {

namespace {

constexpr const char* kUnitOfWorkSource = "DataBase/ODB/Odb_Ool/ODM_UnitOfWork";

} // namespace

UnitOfWorkC::UnitOfWorkC(const DatabaseRefC& database) : m_database(database) {}

UnitOfWorkC::~UnitOfWorkC()
{
    clear();
    m_database.release();
}

void UnitOfWorkC::add_new(d_ObjectC* object)
{
    // Not tested for duplicates, unlike the other two lists: an object must be added once, as
    // free_new_objects() destroys each entry.
    m_new.push_back(object);
}

void UnitOfWorkC::add_dirty(d_ObjectC* object, bool undoable)
{
    if (object == nullptr) {
        return;
    }
    if (std::find(m_modified.begin(), m_modified.end(), object) == m_modified.end()) {
        m_modified.push_back(object);
    }
    // Also reached for an object already listed: a first call that was not undoable and had no
    // observers took no image, and a later undoable call still can.
    take_before_image(object, undoable);
}

void UnitOfWorkC::add_deleted(const d_ObjectC::ObjectIdC& id)
{
    if (id.is_null()) {
        return;
    }
    if (std::find(m_deleted.begin(), m_deleted.end(), id) == m_deleted.end()) {
        m_deleted.push_back(id);
    }
}

void UnitOfWorkC::forget(d_ObjectC* object)
{
    if (object == nullptr) {
        return;
    }
    // An object is listed at most once as modified, so removing the first match is enough there.
    // Deleted ids and before images stay, since they do not depend on the object's pointer.
    for (ObjectListT* list : {&m_modified, &m_new}) {
        auto found = std::find(list->begin(), list->end(), object);
        if (found != list->end()) {
            list->erase(found);
        }
    }
}

void UnitOfWorkC::take_before_image(d_ObjectC* object, bool undoable)
{
    // The cost of a clone is spent only if the change may be undone or an observer may want the
    // original.
    if (object == nullptr || (!undoable && !has_observers())) {
        return;
    }
    const d_ObjectC::ObjectIdC id = object->get_object_id();
    // The first image of an id wins; replacing it on a later change would lose the state from
    // before the first one.
    if (m_beforeImages.count(id) != 0) {
        return;
    }
    d_ObjectC* image = object->clone();
    // The image gets the original's id explicitly, so it does not depend on clone() carrying it
    // over. The map then owns the image until clear() destroys it.
    image->set_object_id(id);
    m_beforeImages.emplace(id, image);
}

bool UnitOfWorkC::has_observers() const
{
    // A database object that is gone has no observers to count.
    const d_DatabaseC* owner = m_database.get_database();
    return owner != nullptr && owner->get_number_of_observers() != 0;
}

bool UnitOfWorkC::contains_new(const d_ObjectC* object) const
{
    return std::find(m_new.begin(), m_new.end(), object) != m_new.end();
}

bool UnitOfWorkC::has_changes() const
{
    return !m_new.empty() || !m_modified.empty() || !m_deleted.empty();
}

void UnitOfWorkC::publish_stored_ids()
{
    for (d_ObjectC* object : m_new) {
        if (object != nullptr) {
            object->publish_stored_id();
        }
    }
}

void UnitOfWorkC::free_new_objects()
{
    // In the order they were made, each taken off the list before it is
    // freed. Taken from the back of the list turned round: taking each from
    // the front moved all the others every time.
    std::reverse(m_new.begin(), m_new.end());
    // Objects made as A, B, C now stand as C, B, A, so the back gives A first. As the entry is
    // gone before the destroy, a call of forget() from there cannot find it again.
    while (!m_new.empty()) {
        d_ObjectC* object = m_new.back();
        m_new.pop_back();
        d_ObjectC::destroy(object);
    }
}

void UnitOfWorkC::clear()
{
    for (auto& [id, image] : m_beforeImages) {
        d_ObjectC::destroy(image);
    }
    m_beforeImages.clear();
    m_insertedLog.clear();
    m_updatedLog.clear();
    m_updatedBeforeInserts = 0;
    m_removedLog.clear();
    m_new.clear();
    m_deleted.clear();
    m_modified.clear();
}

// The image still belongs to this unit of work: the pointer is good until clear(), and null means
// none was taken.
d_ObjectC* UnitOfWorkC::get_before_image(const d_ObjectC::ObjectIdC& id) const
{
    auto found = m_beforeImages.find(id);
    return found == m_beforeImages.end() ? nullptr : found->second;
}

void UnitOfWorkC::notify_observers()
{
    d_DatabaseC* database = m_database.get_database();
    if (database == nullptr) {
        return;
    }
    // A failure is only remembered here and raised after the loop, so one observer running out of
    // memory does not keep the later ones from being notified.
    bool outOfMemory = false;
    const unsigned long count = database->get_number_of_observers();
    for (unsigned long index = 0; index < count; ++index) {
        DatabaseObserverI* observer = nullptr;
        if (database->retrieve_observer(index, &observer) && !notify_observer(observer)) {
            outOfMemory = true;
        }
    }
    if (outOfMemory) {
        DbErrorC::throwSpecializedError(10001, "An observer ran out of memory.\n", "UnitOfWorkC::notify_observers",
                                        kUnitOfWorkSource, __LINE__);
    }
}

bool UnitOfWorkC::notify_observer(DatabaseObserverI* observer)
{
    d_DatabaseC* database = m_database.get_database();
    if (observer == nullptr || database == nullptr) {
        // Nobody to notify counts as success, as false is what makes notify_observers() throw.
        return true;
    }
    TransactionInfoC info;
    info.created = static_cast<uint32_t>(m_new.size());
    info.modified = static_cast<uint32_t>(m_modified.size());
    info.deleted = static_cast<uint32_t>(m_deleted.size());
    info.total = info.created + info.modified + info.deleted;
    uint32_t remaining = info.total;
    bool first = true;
    bool heard = true;

    auto send = [&](DatabaseEventC::EventKindT kind, const d_ObjectC::ObjectIdC& id, d_ObjectC* object,
                    d_ObjectC* original) {
        uint32_t flags = 0;
        if (first) {
            flags |= DatabaseEventC::FirstEvent;
            first = false;
        }
        // With one object created, two modified and one deleted, remaining starts at 4 and is 1 at
        // the fourth event, which gets the last flag. A lone event gets both flags.
        if (remaining < 2) {
            flags |= DatabaseEventC::LastEvent;
        }
        --remaining;
        // The event is given the address of the local info, which is gone once this method
        // returns.
        DatabaseEventC event(kind, flags, database, id.get_class_id(), id.get_unique_id(), object, original, &info);
        // A failed event only clears the result; the events after it are still sent.
        if (!notifyObserver(*observer, event)) {
            heard = false;
        }
    };

    for (d_ObjectC* object : m_new) {
        if (object != nullptr) {
            send(DatabaseEventC::ObjectCreated, object->get_object_id(), object, nullptr);
        }
    }
    for (d_ObjectC* object : m_modified) {
        if (object != nullptr) {
            const d_ObjectC::ObjectIdC id = object->get_object_id();
            send(DatabaseEventC::ObjectModified, id, object, get_before_image(id));
        }
    }
    // A deleted object is known by its id alone, so the event carries no current object, only the
    // before image if there is one.
    for (const d_ObjectC::ObjectIdC& id : m_deleted) {
        if (!id.is_null()) {
            send(DatabaseEventC::ObjectDeleted, id, nullptr, get_before_image(id));
        }
    }
    return heard;
}

} // namespace ODM
