// Writing a unit of work through the class mappers in class-rank order, and
// undoing it from its logs.
//
// The record layer writes every record straight into its files; what it
// takes back is only what a process that died left uncommitted, so the three
// logs a commit keeps in the unit of work (when the transaction is undoable)
// are the only way back for a discard: it undoes the writes in the reverse
// of their order. Classes are written in ascending rank and removed in
// descending rank, so that no record is written before one it refers to, nor
// removed after it.
//
// The order of a unit's writes: first the changed records that name no new
// record, then the new records, then the changed records that name a new
// one (they wait for its number), then the removals. The record layer holds
// names unique (transformations, projections, sets, code groups) at each
// write, so a changed record that gives up a name comes before the new
// record that takes it: a unit may rename a record out of the way and make
// a new one under its old name. The changed records written first name
// only records that are there, so a kill in between still leaves no record
// naming a missing one. A removed record cannot give its name to a new
// record of the same unit: it is removed last, once nothing names it.
//
// In a job opened exclusively the storage transaction is the record layer's
// too: what a commit writes into the job's files is there after a kill all
// together or not at all. The write-backs after each class group leave the
// records to the end of the unit's write, which commits them. Where the layer keeps no such transaction (the work
// directory's shared files), below "HIGH" it keeps what it writes and hands
// it to the system at a write-back, one record file after another in an
// order of its own. So that a kill in the middle of one never leaves a
// record on the disk whose referents are not, the commit writes back after
// each class group (what the next group refers to is then on the disk
// already), and the discard after each record it puts back.
//
// The ranks cannot order every reference: an application names a set-up
// ranked above it (a set-up refers to technical points), a block's values
// name technical points and vectors whatever the rank of its owner, and a
// point's block may name a point made after it. A new object written while
// it names an object that has no number yet (written there as none; the
// reference or value holds the object) is written again after the inserts,
// when everything new has its number. A kill between the two writes leaves
// a record that names none there, never one that names a missing record.
//
// Abstract points: the abstract-point mapper only parks a new point with
// the storage. A new technical point that refers to it writes both as one
// combined record and takes it off the list; what is left is written on
// its own before the first class ranked above technical points (or at the
// end of the insert pass), provided a modified technical point refers to
// it.
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ClassMapperI.h"
#include "ODB/Odb_Dbs/ODM_ST4PointMappers.h"
#include "ODB/Odb_Dbs/ODM_ST4ReturnCodes.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Ool/ODM_NamedMutex.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"
#include "ODB/Odb_Ool/ODM_PointLinks.h"
#include "ODB/Odb_Ool/ODM_UnitOfWork.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ODM {

namespace {

constexpr const char* kST4StorageUnitOfWorkSource = "DataBase/ODB/Odb_Dbs/ODM_ST4Storage";
constexpr const char* kNoMapperText = "Storage did not return valid class mapper.";

[[noreturn]] void failUnitOfWork(unsigned long code, const char* message, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, message, "", kST4StorageUnitOfWorkSource, line);
}

// The storage's mapper of one class for the length of one use; handed back
// also when a mapper call throws.
class BorrowedMapperC {
public:
    BorrowedMapperC(ST4StorageC& storage, DomainClassIDEnumT classId)
        : m_storage(storage), m_mapper(storage.createClassMapper(classId))
    {
        if (m_mapper == nullptr) {
            failUnitOfWork(20003, kNoMapperText, __LINE__);
        }
    }
    ~BorrowedMapperC() { m_storage.releaseClassMapper(m_mapper); }
    BorrowedMapperC(const BorrowedMapperC&) = delete;
    BorrowedMapperC& operator=(const BorrowedMapperC&) = delete;

    ClassMapperI* operator->() const { return m_mapper; }
    // The mapper as one of the point mappers; 20003 when it is not one.
    template <class PointMapperT>
    PointMapperT& as() const
    {
        auto* mapper = dynamic_cast<PointMapperT*>(m_mapper);
        if (mapper == nullptr) {
            failUnitOfWork(20003, kNoMapperText, __LINE__);
        }
        return *mapper;
    }

private:
    ST4StorageC& m_storage;
    ClassMapperI* m_mapper;
};

DomainClassIDEnumT classOf(const d_ObjectC* object)
{
    return object->get_class_id();
}

TechnicalPointLinksI* technicalPointLinks(d_ObjectC* object)
{
    return classOf(object) == DCI_TechnicalPoint ? dynamic_cast<TechnicalPointLinksI*>(object) : nullptr;
}

// The id a technical point's abstract point has now (a new point's id is
// set in the insert pass before the point's technical point is written).
ObjectIdC abstractPointIdOf(TechnicalPointLinksI& point)
{
    const d_Ref_AnyC reference = point.getAbstractPoint();
    if (reference.has_object_id()) {
        return reference.get_object_id();
    }
    d_ObjectC* object = reference.get_object();
    return object != nullptr ? object->get_object_id() : ObjectIdC();
}

constexpr std::size_t kNotInLog = static_cast<std::size_t>(-1);
// An end of a range of a list that grows while it is written: its end then.
constexpr std::size_t kToTheEnd = static_cast<std::size_t>(-1);

// Takes the first entry of the id off a log; where it was, or kNotInLog.
std::size_t takeFromLog(UnitOfWorkC::IdListT& log, const ObjectIdC& id)
{
    const auto found = std::find(log.begin(), log.end(), id);
    if (found == log.end()) {
        return kNotInLog;
    }
    const auto at = static_cast<std::size_t>(found - log.begin());
    log.erase(found);
    return at;
}

}  // namespace

std::int32_t ST4StorageC::classRank(DomainClassIDEnumT classId)
{
    return buildClassList()[classId > DCI_None && classId <= DCI_Last ? classId : DCI_None];
}

void ST4StorageC::checkUnitOfWork(const UnitOfWorkC* unitOfWork, unsigned long line) const
{
    if (m_accessStatus == AS_Not_Open) {
        failUnitOfWork(20039, "", line);
    }
    if (!m_transactionActive) {
        failUnitOfWork(20047, "", line);
    }
    if (unitOfWork == nullptr) {
        failUnitOfWork(20003, "parameter:\nUnitOfWorkC        = NULL\n", line);
    }
}

void ST4StorageC::writeBackRecords()
{
    const short rc = ST4_WriteBackRecords(m_projectHandle);
    if (rc != ST4_OK) {
        getRet(rc, "ST4_WriteBackRecords()", 40007, kST4StorageUnitOfWorkSource, __LINE__);
    }
}

void ST4StorageC::commitUnitOfWork(UnitOfWorkC* unitOfWork, bool undoable)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkUnitOfWork(unitOfWork, __LINE__);

    const auto byRank = [this](const d_ObjectC* a, const d_ObjectC* b) {
        return classRank(classOf(a)) < classRank(classOf(b));
    };
    // In rank order, each rank in the order given; a unit of one class (the
    // most common) is in that order already and is not sorted again.
    const auto inRankOrder = [](auto& items, const auto& before) {
        if (!std::is_sorted(items.begin(), items.end(), before)) {
            std::stable_sort(items.begin(), items.end(), before);
        }
    };
    inRankOrder(unitOfWork->get_new_objects(), byRank);
    inRankOrder(unitOfWork->get_modified_objects(), byRank);
    inRankOrder(unitOfWork->get_deleted_ids(), [this](const ObjectIdC& a, const ObjectIdC& b) {
        return classRank(a.get_class_id()) < classRank(b.get_class_id());
    });
    const bool keepLogs = undoable && !isUndoDisabled();
    // The logs name what this commit wrote and nothing before it: a discard
    // after a second commit of one unit must not undo the first one again.
    unitOfWork->get_inserted_log().clear();
    unitOfWork->get_updated_log().clear();
    unitOfWork->get_removed_log().clear();

    if (m_projectHandle == 0) {
        activateWorkDB();
    }
    m_recordsToCommit = true;
    // The changed records naming no new one first, in rank order still.
    UnitOfWorkC::ObjectListT& modified = unitOfWork->get_modified_objects();
    const auto waiting = std::stable_partition(modified.begin(), modified.end(),
                                               [](d_ObjectC* object) { return !object->names_unnumbered(); });
    const auto early = static_cast<std::size_t>(waiting - modified.begin());
    storeObjects(*unitOfWork, false, 0, early, keepLogs);
    unitOfWork->get_updated_before_inserts() = unitOfWork->get_updated_log().size();
    storeObjects(*unitOfWork, true, 0, kToTheEnd, keepLogs);
    storeObjects(*unitOfWork, false, early, kToTheEnd, keepLogs);
    removeDeletedObjects(*unitOfWork, keepLogs);
    // The unit's records commit together as the last step of its write: a
    // commit the record layer refuses fails the write, and the unit is
    // discarded like one whose record did not write.
    const short rc = ST4_OnCheckPointTransaction(m_projectHandle, m_transactionTask);
    if (rc != ST4_OK) {
        getRet(rc, "ST4_OnCheckPointTransaction()", 40007, kST4StorageUnitOfWorkSource, __LINE__);
    }
    m_recordsToCommit = false;
}

void ST4StorageC::storeObjects(UnitOfWorkC& unitOfWork, bool insert, std::size_t from, std::size_t to,
                               bool keepLogs)
{
    UnitOfWorkC::ObjectListT& objects = insert ? unitOfWork.get_new_objects() : unitOfWork.get_modified_objects();
    const auto until = [&objects, to] { return std::min(to, objects.size()); };
    bool pendingWritten = false;
    std::vector<d_ObjectC*> namingUnnumbered;
    if (keepLogs && from < until()) {
        // An id for each object stored here: the log grows once, not by doublings.
        UnitOfWorkC::IdListT& log = insert ? unitOfWork.get_inserted_log() : unitOfWork.get_updated_log();
        log.reserve(log.size() + (until() - from));
    }
    for (std::size_t first = from; first < until();) {
        const DomainClassIDEnumT classId = classOf(objects[first]);
        std::size_t end = first + 1;
        while (end < until() && classOf(objects[end]) == classId) {
            ++end;
        }
        BorrowedMapperC mapper(*this, classId);
        if (insert) {
            mapper->reservePrimaryKey(static_cast<unsigned short>(std::min<std::size_t>(end - first, 0xFFFF)));
            if (!pendingWritten && classRank(classId) > classRank(DCI_TechnicalPoint)) {
                insertPendingAbstractPoints(unitOfWork, keepLogs);
                pendingWritten = true;
            }
        }
        for (std::size_t i = first; i < end; ++i) {
            d_ObjectC* object = objects[i];
            if (insert) {
                object->set_object_id(mapper->newObjectId());
                mapper->insert(object);
                if (object->names_unnumbered()) {
                    namingUnnumbered.push_back(object);
                }
                if (keepLogs) {
                    TechnicalPointLinksI* point = technicalPointLinks(object);
                    if (point != nullptr && mapper.as<ST4TechPointMapperI>().wroteCombinedRecord()) {
                        unitOfWork.get_inserted_log().push_back(abstractPointIdOf(*point));
                    }
                    if (classId != DCI_AbstractPoint) {
                        unitOfWork.get_inserted_log().push_back(object->get_object_id());
                    }
                }
            } else {
                mapper->update(object);
                if (keepLogs) {
                    unitOfWork.get_updated_log().push_back(object->get_object_id());
                }
                if (TechnicalPointLinksI* point = technicalPointLinks(object); point && point->isAbstractPointChanged()) {
                    replaceRenumberedPoint(unitOfWork, *point);
                }
            }
            object->mark_clean();
        }
        mapper->writeDone();
        writeBackRecords();
        first = end;
    }
    if (insert && !pendingWritten) {
        insertPendingAbstractPoints(unitOfWork, keepLogs);
    }
    rewriteNamingUnnumbered(namingUnnumbered);
}

void ST4StorageC::rewriteNamingUnnumbered(const std::vector<d_ObjectC*>& objects)
{
    for (std::size_t first = 0; first < objects.size();) {
        const DomainClassIDEnumT classId = classOf(objects[first]);
        BorrowedMapperC mapper(*this, classId);
        std::size_t end = first;
        for (; end < objects.size() && classOf(objects[end]) == classId; ++end) {
            mapper->update(objects[end]);
            objects[end]->mark_clean();
        }
        mapper->writeDone();
        writeBackRecords();
        first = end;
    }
}

void ST4StorageC::replaceRenumberedPoint(UnitOfWorkC& unitOfWork, TechnicalPointLinksI& point)
{
    const d_Ref_AnyC previous = point.getPreviousAbstractPoint();
    const auto renumbered = m_abstractPointRenumbering.find(previous.get_object_id().get_unique_id());
    if (renumbered == m_abstractPointRenumbering.end()) {
        return;
    }
    const d_Ref_AnyC replacement(ObjectIdC(m_database, DCI_AbstractPoint, renumbered->second));
    (void)replaceAbstractPoint(&unitOfWork, previous, replacement);
}

void ST4StorageC::insertPendingAbstractPoints(UnitOfWorkC& unitOfWork, bool keepLogs)
{
    while (d_ObjectC* abstractPoint = takePendingAbstractPoint()) {
        TechnicalPointLinksI* referring = nullptr;
        d_ObjectC* referringObject = nullptr;
        for (d_ObjectC* object : unitOfWork.get_modified_objects()) {
            TechnicalPointLinksI* point = technicalPointLinks(object);
            if (point == nullptr) {
                continue;
            }
            const d_Ref_AnyC reference = point->getAbstractPoint();
            if (reference.is_loaded() && reference.get_object() == abstractPoint) {
                referring = point;
                referringObject = object;
                break;
            }
        }
        if (referring == nullptr) {
            failUnitOfWork(20026, "Cannot create a new AbstractPoint that is not refered to by any TechnicalPoint.\n", __LINE__);
        }
        ST4_PNTINFO record{};
        {
            BorrowedMapperC mapper(*this, DCI_AbstractPoint);
            mapper.as<ST4AbstractPointMapperI>().objectToRecord(abstractPoint, record);
        }
        const short rc = ST4_Add(m_projectHandle, record);
        if (rc != ST4_OK) {
            getRet(rc, "", 40001, kST4StorageUnitOfWorkSource, __LINE__);
        }
        writeBackRecords();
        referringObject->sync_references();
        if (keepLogs) {
            abstractPoint->mark_clean();
            unitOfWork.get_inserted_log().push_back(abstractPoint->get_object_id());
        }
    }
}

bool ST4StorageC::replaceAbstractPoint(UnitOfWorkC* unitOfWork, const d_Ref_AnyC& previous, const d_Ref_AnyC& replacement)
{
    if (unitOfWork == nullptr) {
        return false;
    }
    const ObjectIdC previousId = previous.get_object_id();
    const ObjectIdC newId = replacement.get_object_id();
    for (UnitOfWorkC::IdListT* ids : {&unitOfWork->get_deleted_ids(), &unitOfWork->get_updated_log()}) {
        const auto found = std::find(ids->begin(), ids->end(), previousId);
        if (found != ids->end()) {
            *found = newId;
        }
    }
    UnitOfWorkC::ImageMapT& images = unitOfWork->get_before_images();
    if (const auto image = images.find(previousId); image != images.end()) {
        d_ObjectC* renamed = image->second->clone();
        d_ObjectC::destroy(image->second);
        images.erase(image);
        renamed->set_object_id(newId);
        if (const auto taken = images.find(newId); taken != images.end()) {
            d_ObjectC::destroy(taken->second);
            images.erase(taken);
        }
        images.emplace(newId, renamed);
    }
    for (d_ObjectC* object : unitOfWork->get_new_objects()) {
        repointAbstractPointLink(object, previousId, replacement);
    }
    for (auto& [id, image] : images) {
        repointAbstractPointLink(image, previousId, replacement);
    }
    if (d_TransactionC* transaction = d_TransactionC::current()) {
        transaction->replace_point_reference(previous, replacement);
    }
    return true;
}

void ST4StorageC::removeDeletedObjects(UnitOfWorkC& unitOfWork, bool keepLogs)
{
    const UnitOfWorkC::IdListT& ids = unitOfWork.get_deleted_ids();
    for (std::size_t end = ids.size(); end > 0;) {
        const DomainClassIDEnumT classId = ids[end - 1].get_class_id();
        std::size_t first = end - 1;
        while (first > 0 && ids[first - 1].get_class_id() == classId) {
            --first;
        }
        BorrowedMapperC mapper(*this, classId);
        for (std::size_t i = end; i > first; --i) {
            (void)mapper->remove(ids[i - 1]);
            if (keepLogs) {
                unitOfWork.get_removed_log().push_back(ids[i - 1]);
            }
        }
        mapper->writeDone();
        writeBackRecords();
        end = first;
    }
}

void ST4StorageC::discardUnitOfWork(UnitOfWorkC* unitOfWork, bool undoable)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkUnitOfWork(unitOfWork, __LINE__);
    m_pendingAbstractPoints.clear();
    if (!undoable) {
        return;
    }
    if (m_projectHandle == 0) {
        activateWorkDB();
    }
    m_recordsToCommit = true;
    // The reverse of the write: a changed record written before the inserts
    // takes its name back once the new record holding it is gone.
    restoreRemovedObjects(*unitOfWork);
    const std::size_t early = unitOfWork->get_updated_before_inserts();
    restoreUpdatedObjects(*unitOfWork, early, unitOfWork->get_updated_log().size());
    removeInsertedObjects(*unitOfWork);
    restoreUpdatedObjects(*unitOfWork, 0, early);
}

void ST4StorageC::restoreRemovedObjects(UnitOfWorkC& unitOfWork)
{
    UnitOfWorkC::IdListT& removed = unitOfWork.get_removed_log();
    for (std::size_t i = removed.size(); i > 0;) {
        --i;
        const ObjectIdC id = removed[i];
        d_ObjectC* image = unitOfWork.get_before_image(id);
        if (image == nullptr) {
            continue;
        }
        if (id.get_class_id() != DCI_AbstractPoint) {
            BorrowedMapperC mapper(*this, id.get_class_id());
            mapper->insert(image);
            mapper->writeDone();
            writeBackRecords();
            continue;
        }
        // Its technical point, removed before it, may leave the log.
        const std::size_t technicalAt = restoreRemovedAbstractPoint(unitOfWork, id, image);
        if (technicalAt < i) {
            --i;
        }
    }
}

std::size_t ST4StorageC::restoreRemovedAbstractPoint(UnitOfWorkC& unitOfWork, const ObjectIdC& id, d_ObjectC* image)
{
    const ObjectIdC technicalId(id.get_database_ref(), DCI_TechnicalPoint, id.get_unique_id());
    std::size_t removedAt = kNotInLog;
    bool technicalLogged = true;
    if (const std::size_t at = takeFromLog(unitOfWork.get_updated_log(), technicalId); at != kNotInLog) {
        if (at < unitOfWork.get_updated_before_inserts()) {
            --unitOfWork.get_updated_before_inserts();
        }
        BorrowedMapperC technicalMapper(*this, DCI_TechnicalPoint);
        (void)technicalMapper->remove(technicalId);
        technicalMapper->writeDone();
        writeBackRecords();
    } else {
        removedAt = takeFromLog(unitOfWork.get_removed_log(), technicalId);
        technicalLogged = removedAt != kNotInLog;
    }
    d_ObjectC* technicalImage = technicalLogged ? unitOfWork.get_before_image(technicalId) : nullptr;
    if (technicalImage != nullptr) {
        BorrowedMapperC technicalMapper(*this, DCI_TechnicalPoint);
        technicalMapper.as<ST4TechPointMapperI>().insertCombined(image, technicalImage);
        technicalMapper->writeDone();
        writeBackRecords();
    } else {
        BorrowedMapperC mapper(*this, DCI_AbstractPoint);
        mapper.as<ST4AbstractPointMapperI>().insertPoint(image);
        mapper->writeDone();
        writeBackRecords();
    }
    return removedAt;
}

void ST4StorageC::restoreUpdatedObjects(UnitOfWorkC& unitOfWork, std::size_t from, std::size_t to)
{
    const UnitOfWorkC::IdListT& updated = unitOfWork.get_updated_log();
    for (std::size_t i = std::min(to, updated.size()); i > from; --i) {
        d_ObjectC* image = unitOfWork.get_before_image(updated[i - 1]);
        if (image == nullptr) {
            continue;
        }
        BorrowedMapperC mapper(*this, updated[i - 1].get_class_id());
        mapper->update(image);
        mapper->writeDone();
        writeBackRecords();
    }
}

void ST4StorageC::removeInsertedObjects(UnitOfWorkC& unitOfWork)
{
    const UnitOfWorkC::IdListT& inserted = unitOfWork.get_inserted_log();
    for (std::size_t i = inserted.size(); i > 0; --i) {
        BorrowedMapperC mapper(*this, inserted[i - 1].get_class_id());
        (void)mapper->remove(inserted[i - 1]);
        mapper->writeDone();
        writeBackRecords();
    }
}

}  // namespace ODM
