#pragma once
// The class mapper of a family whose objects are each one record of one
// struct: insert, read, update and remove through that record, with the
// checks of MapperCheckerC and the record layer's failures reported through
// getRet. A storage of the global transformation set (project handle 0)
// reads in its own work directory. DerivedT is the family's mapper:
//
//   using ObjectT; using BlobsT;                 the class; the parts
//                                                objectToRecord allocates
//   using TraitsT;                               the record iterator's traits
//   static constexpr ST4_KEYTYPE c_primaryKey;   the unique-id key type
//   static constexpr const char* c_source;       the unit its errors name
//   static void objectToRecord(ObjectT&, RecordT&, BlobsT&);
//   std::unique_ptr<ObjectT> recordToObject(const RecordT&, const ObjectIdC&);
//   static short switchFilterOff(short handle);  what keeps a record filter
//                                                from hiding the record read
//                                                or printed
//   void beforeStore(ObjectT&, RecordT&);        optional: the record's
//                                                last change before it is
//                                                added or rewritten
//
// Blob memory: what objectToRecord allocated goes with the BlobsT after the
// record call; the parts of a record the record layer read are freed
// however the read ends. A cached image of a record struct copied byte for
// byte is copied so, its parts staying the cache's; a record struct with
// copy operations of its own (a copy owns its parts, as the cache's own
// copy does) is copied by them and the copy's parts are freed like a
// read's.
// Included by the sources of the class families only.
#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ClassMapperI.h"
#include "ODB/Odb_Dbs/ODM_MapperChecker.h"
#include "ODB/Odb_Dbs/ODM_ST4MapperBase.h"
#include "ODB/Odb_Dbs/ODM_ST4ReturnCodes.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Dbs/ODM_ST4StorageCache.h"
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>

namespace ODM {

// The table a mapper's printDBG prints: nothing while no database is open;
// else `heading`, a line of `width` dashes, `row` for every record of the
// family (TraitsT's records) in the order of `primaryKey`, whatever its
// record filter (`switchFilterOff`; the parts the record layer read freed
// after each) and the dashes again.
template <class TraitsT, class RowT>
void printRecordTable(ST4StorageC& storage, ST4_KEYTYPE primaryKey, short (*switchFilterOff)(short),
                      const char* heading, RowT row, std::size_t width)
{
    if (storage.getAccessStatus() == AS_Not_Open) {
        return;
    }
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    const short handle = storage.getProjectHandle();
    if (handle == 0) {
        storage.activateWorkDB();  // as a read does
    }
    ST4_ITERATORSTATE state{};
    typename TraitsT::RecordT record{};
    (void)switchFilterOff(handle);  // a table of every record, whatever its filter
    (void)ST4_Find(handle, record, state, primaryKey, ST4_COMP_EQUAL, 0);  // selects the index
    freeRecordBlobs<TraitsT>(handle, record);
    short result = ST4_Read(handle, record, state, ST4_SEQ_FIRST, 0);
    const std::string dashes(width, '-');
    std::printf("%s%s\n", heading, dashes.c_str());
    while (result == ST4_OK) {
        row(record);
        freeRecordBlobs<TraitsT>(handle, record);
        result = ST4_Read(handle, record, state, ST4_SEQ_NEXT, 0);
    }
    freeRecordBlobs<TraitsT>(handle, record);  // what a failed read left
    std::printf("%s\n", dashes.c_str());
}

// Reads into `record` the record whose key (`keyOf`) is `key` by the key
// type `keyType`, whatever its record filter (`switchFilterOff`). The
// caller sets the key in `record`; the parts the record layer read are the
// caller's to free. No such record is 30002 with `failure`, raised with
// `source` and `line`.
template <class RecordT, class KeyOfT>
void findRecordByKey(short handle, short (*switchFilterOff)(short), RecordT& record, ST4_KEYTYPE keyType,
                     std::uint32_t key, KeyOfT keyOf, std::string failure, const char* source, unsigned long line)
{
    ST4_ITERATORSTATE state{};
    short result = switchFilterOff(handle);
    if (result == ST4_OK) {
        result = ST4_Find(handle, record, state, keyType, ST4_COMP_EQUAL, 0);
    }
    if (result == ST4_OK && keyOf(record) != key) {
        result = ST4_ERR_NOT_FOUND;
    }
    if (result != ST4_OK) {
        getRet(result, std::move(failure), 30002, source, line);
    }
}

// Deletes the record of `id`, whose key the caller set in `record`, after
// the checks of a write; 40003 when the record layer refuses.
template <class RecordT>
void removeRecordByKey(ST4StorageC& storage, DomainClassIDEnumT classId, const ObjectIdC& id, RecordT& record,
                       const char* source)
{
    MapperCheckerC::checkForWrite(storage, classId, id);
    const short result = ST4_DelByKey(storage.getProjectHandle(), record);
    if (result != ST4_OK) {
        getRet(result, "ST4_DelByKey()", 40003, source, __LINE__);
    }
}

template <class DerivedT, class RecordT>
class ST4RecordMapperT : public ST4MapperBaseT<ClassMapperI> {
public:
    void insert(d_ObjectC* object) override
    {
        MapperCheckerC::checkClassId(m_storage, m_classId, object);
        write(object, "ST4_Add()", 40001, [](short handle, RecordT& record) { return ST4_Add(handle, record); });
    }

    void update(d_ObjectC* object) override
    {
        MapperCheckerC::checkObject(m_storage, m_classId, object);
        write(object, "ST4_Update()", 40002,
              [](short handle, RecordT& record) { return ST4_Update(handle, record); });
    }

    long remove(const ObjectIdC& id) override
    {
        RecordT record{};
        DerivedT::TraitsT::setKey(record, id.get_unique_id());
        removeRecordByKey(m_storage, m_classId, id, record, DerivedT::c_source);
        return 0;
    }

    [[nodiscard]] d_ObjectC* read(const ObjectIdC& id) override
    {
        ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
        MapperCheckerC::checkForUpdate(m_storage, m_classId, id);
        auto& derived = static_cast<DerivedT&>(*this);
        const short handle = m_storage.getProjectHandle();
        if (const ST4StorageCacheC::EntryC* cached = m_storage.getCache()->get(id)) {
            if constexpr (std::is_trivially_copyable_v<RecordT>) {
                // Read in place: the image and its parts stay the cache's.
                if (const RecordT* record = cached->imageAs<RecordT>()) {
                    return derived.recordToObject(*record, id).release();
                }
            } else if (ST4StorageCacheC::getEntrySize(cached) == sizeof(RecordT)) {
                // A private copy, parts included: the cache keeps its own.
                RecordT record(*static_cast<const RecordT*>(cached->getImage()));
                const ReadPartsT parts{handle, record};
                return derived.recordToObject(record, id).release();
            }
            DbErrorC::throwSpecializedError(20005, "", "", DerivedT::c_source, __LINE__);
        }
        if (handle == 0) {
            // The global transformation set is a file of the storage's work
            // directory, which another storage may have left elsewhere.
            m_storage.activateWorkDB();
        }
        RecordT record{};
        DerivedT::TraitsT::setKey(record, id.get_unique_id());
        const ReadPartsT parts{handle, record};
        findRecordByKey(handle, &DerivedT::switchFilterOff, record, DerivedT::c_primaryKey, id.get_unique_id(),
                        &DerivedT::TraitsT::key, "ST4_Find()", DerivedT::c_source, __LINE__);
        return derived.recordToObject(record, id).release();
    }

    // The object of the mapper's class: 20003 for null, 20005 for another.
    [[nodiscard]] static auto& asObject(d_ObjectC* object)
    {
        return objectOfClass<typename DerivedT::ObjectT>(object, DerivedT::c_source, __LINE__);
    }

protected:
    using ST4MapperBaseT::ST4MapperBaseT;

    // The table printDBG prints (printRecordTable).
    template <class RowT>
    void printRecords(const char* heading, RowT row, std::size_t width = 74)
    {
        printRecordTable<typename DerivedT::TraitsT>(m_storage, DerivedT::c_primaryKey, &DerivedT::switchFilterOff,
                                                     heading, row, width);
    }

    // No record filter to switch off.
    [[nodiscard]] static short switchFilterOff(short /*handle*/) { return ST4_OK; }
    // What the family does to a record objectToRecord filled before it is
    // added or rewritten (not to a search record): nothing.
    template <class ObjectT>
    void beforeStore(ObjectT& /*object*/, RecordT& /*record*/)
    {
    }

private:
    // The parts the record layer read (or a copy of a cached image took)
    // go with the record however the read ends.
    struct ReadPartsT {
        short handle;
        RecordT& record;
        ~ReadPartsT() { freeRecordBlobs<typename DerivedT::TraitsT>(handle, record); }
    };

    template <class CallT>
    void write(d_ObjectC* object, const char* call, unsigned long defaultCode, CallT store)
    {
        RecordT record{};
        typename DerivedT::BlobsT blobs;
        auto& typed = asObject(object);
        DerivedT::objectToRecord(typed, record, blobs);
        static_cast<DerivedT&>(*this).beforeStore(typed, record);
        const short result = store(m_storage.getProjectHandle(), record);
        if (result != ST4_OK) {
            getRet(result, call, defaultCode, DerivedT::c_source, __LINE__);
        }
    }
};

}  // namespace ODM
