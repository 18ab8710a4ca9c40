/*
 * Turns abstract points into point info records and back. A new point is first parked with the
 * storage and gets its record later through insertPoint, while update and remove reach the record
 * layer at once. The storage operations run their MapperCheckerC check before anything else is
 * done with the object or id, and a record layer result other than ST4_OK goes to getRet with a
 * code for the kind of operation. Reading asks the storage cache first and searches the records
 * only when the cache has no entry.
 */
#include "ODB/Odb_Dbs/ODM_ST4AbstractPointMapper.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_MapperChecker.h"
#include "ODB/Odb_Dbs/ODM_ST4ReturnCodes.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Dbs/ODM_ST4StorageCache.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "ODB/Odb_Ool/ODM_AbstractPoint.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"

#include <string>

namespace ODM {

namespace {

constexpr const char* kST4AbstractPointMapperSource = "DataBase/ODB/Odb_Dbs/ODM_ST4AbstractPointMapper";
// Point ids are 16 characters, 48 bytes of UTF-8.
constexpr unsigned int kAbstractPointIdBytes = 3 * AbstractPointC::MAX_POINT_ID_SIZE;
// The status bits the object keeps; the top two are the record layer's.
constexpr std::uint16_t kStatusMask = 0x3FFF;

AbstractPointC& asAbstractPoint(d_ObjectC* object)
{
    // A null pointer and an object of another C++ type both come out of the cast as null, so both
    // end in 20005.
    auto* point = dynamic_cast<AbstractPointC*>(object);
    if (point == nullptr) {
        DbErrorC::throwSpecializedError(20005, "", "", kST4AbstractPointMapperSource, __LINE__);
    }
    return *point;
}

const ST4StorageC::MapperEntryT<ST4AbstractPointMapperC> kAbstractPointMapperEntry(DCI_AbstractPoint);

}  // namespace

void ST4AbstractPointMapperC::insert(d_ObjectC* object)
{
    // Checking before parking refuses a null object, a wrong class or a missing transaction here,
    // not later when the unit of work writes.
    MapperCheckerC::checkClassId(m_storage, DCI_AbstractPoint, object);
    m_storage.addPendingAbstractPoint(object);
}

void ST4AbstractPointMapperC::insertPoint(d_ObjectC* abstractPoint)
{
    // The check is made again because insert wrote nothing: access status and transaction may have
    // changed since the point was parked.
    MapperCheckerC::checkClassId(m_storage, DCI_AbstractPoint, abstractPoint);
    ST4_PNTINFO record{};
    objectToRecord(abstractPoint, record);
    const short result = ST4_Add(m_storage.getProjectHandle(), record);
    if (result != ST4_OK) {
        getRet(result, uniqueIdText(abstractPoint->get_object_id().get_unique_id()) + "ST4_Add()", 40001, kST4AbstractPointMapperSource,
               __LINE__);
    }
}

void ST4AbstractPointMapperC::objectToRecord(d_ObjectC* abstractPoint, ST4_PNTINFO& record)
{
    const AbstractPointC& point = asAbstractPoint(abstractPoint);
    // Clearing the record first keeps old contents of the caller's record out of the fields that
    // are not set below.
    record = ST4_PNTINFO{};
    putUtf8Field(WStringC<AbstractPointC::MAX_POINT_ID_SIZE>(point.getPointId()), record.szPointId, kAbstractPointIdBytes,
                 kST4AbstractPointMapperSource, __LINE__);
    record.ulPntNum = point.get_unique_id();
    record.usInfFlags = point.getStatus();
}

d_ObjectC* ST4AbstractPointMapperC::read(const ObjectIdC& id)
{
    // The lock lasts for the whole read, so it covers the cached image, which is used in place, as
    // well as the filter change and the search that follows it.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    MapperCheckerC::checkForUpdate(m_storage, DCI_AbstractPoint, id);
    const auto toObject = [&](const ST4_PNTINFO& info) {
        const auto pointId = getUtf8Field<AbstractPointC::MAX_POINT_ID_SIZE>(
            info.szPointId, sizeof info.szPointId, kST4AbstractPointMapperSource, __LINE__);
        // The mask drops bits 14 and 15: stored flags 0xC001 become status 0x0001.
        return new AbstractPointC(id, pointId.wcstr(), std::uint16_t(info.usInfFlags & kStatusMask));
    };
    if (const ST4StorageCacheC::EntryC* cached = m_storage.getCache()->get(id)) {
        // The point's info, of a cached image read in place.
        const ST4_PNTCOORD* both = cached->imageAs<ST4_PNTCOORD>();
        // The larger coordinate image is tried first and its embedded point info taken; otherwise
        // the image must be a bare point info. One that is neither is refused with 20005.
        const ST4_PNTINFO* info = both != nullptr ? &both->stPntInfo : cached->imageAs<ST4_PNTINFO>();
        if (info == nullptr) {
            DbErrorC::throwSpecializedError(20005, "", "", kST4AbstractPointMapperSource, __LINE__);
        }
        return toObject(*info);
    }
    const short handle = m_storage.getProjectHandle();
    ST4_PNTCOORD record{};
    record.stPntInfo.ulPntNum = id.get_unique_id();
    ST4_ITERATORSTATE state{};
    // The search runs only once the point filter has been set inactive. If that fails, its code
    // stays in result and reaches the same getRet as a failed search.
    short result = ST4_SetPntFilterActive(handle, 0);
    if (result == ST4_OK) {
        result = ST4_Find(handle, record, state, ST4_KEY_POINT_NUMBER, ST4_COMP_EQUAL, 0);
    }
    // ST4_OK alone is not taken as a match: if a search for number 7 lands on 9, the result
    // becomes ST4_ERR_NOT_FOUND, so no object is built under id 7 from another point's data.
    if (result == ST4_OK && record.stPntInfo.ulPntNum != id.get_unique_id()) {
        result = ST4_ERR_NOT_FOUND;
    }
    // This comes before the result is examined, so that a blob delivered with a record of the
    // wrong number is freed too.
    if (record.stCoord.pBlob != nullptr) {
        // Only the point info is taken; the coordinate's raw part is not.
        (void)ST4_FreeBlobMemory(handle, record);
    }
    if (result != ST4_OK) {
        getRet(result, uniqueIdText(id.get_unique_id()) + "ST4_Find()", 30002, kST4AbstractPointMapperSource, __LINE__);
    }
    return toObject(record.stPntInfo);
}

void ST4AbstractPointMapperC::update(d_ObjectC* object)
{
    MapperCheckerC::checkObject(m_storage, DCI_AbstractPoint, object);
    ST4_PNTINFO record{};
    objectToRecord(object, record);
    const short handle = m_storage.getProjectHandle();
    // Status 0x0005 has bit 0 set and deletes the point; 0x0004 rewrites it. A failure of either
    // call is reported with 40002.
    const short result = (record.usInfFlags & 1u) != 0 ? ST4_DeleteAbstractPoint(handle, record)
                                                       : ST4_Update(handle, record);
    if (result != ST4_OK) {
        getRet(result,
               "d_ObjectC::ObjectIdC.ClassID    = " + std::to_string(int(DCI_AbstractPoint)) + " " +
                   uniqueIdText(object->get_object_id().get_unique_id()),
               40002, kST4AbstractPointMapperSource, __LINE__);
    }
}

long ST4AbstractPointMapperC::remove(const ObjectIdC& id)
{
    MapperCheckerC::checkForWrite(m_storage, DCI_AbstractPoint, id);
    // Only the unique id is filled in, as the key for the deletion; the other fields stay zero.
    ST4_PNTINFO record{};
    record.ulPntNum = id.get_unique_id();
    const short result = ST4_DelByKey(m_storage.getProjectHandle(), record);
    if (result != ST4_OK) {
        getRet(result, "ST4_DelByKey()", 40003, kST4AbstractPointMapperSource, __LINE__);
    }
    return 0;
}

}  // namespace ODM
