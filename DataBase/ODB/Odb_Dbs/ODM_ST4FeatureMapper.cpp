#include "ODB/Odb_Dbs/ODM_ST4FeatureMapper.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_MapperChecker.h"
#include "ODB/Odb_Dbs/ODM_ST4DisplayAttributes.h"
#include "ODB/Odb_Dbs/ODM_ST4FeatureExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordBlob.h"
#include "ODB/Odb_Dbs/ODM_ST4ReturnCodes.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Dbs/ODM_ST4StorageCache.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"
#include "ODB/Odb_Dbs/St4/ST4_FeatureData.h"
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"

#include <cstdio>
#include <string>

namespace ODM {

namespace {

constexpr const char* kSource = "DataBase/ODB/Odb_Dbs/ODM_ST4FeatureMapper";
constexpr unsigned int kFeatureIdBytes = 3 * FeatureC::MAX_FEATURE_ID_SIZE;

const ST4StorageC::MapperEntryT<ST4FeatureMapperC> kMapperEntry(DCI_Feature);

FeatureC& asFeature(d_ObjectC* object)
{
    auto* feature = dynamic_cast<FeatureC*>(object);
    if (feature == nullptr) {
        DbErrorC::throwSpecializedError(20005, "", "", kSource, __LINE__);
    }
    return *feature;
}

// The variable part a read or a cache copy gave a record goes with it
// however the load ends.
struct ReadPartsT {
    short handle;
    ST4_FEATURE& record;
    ~ReadPartsT()
    {
        if (record.pBlob != nullptr) {
            (void)ST4_FreeBlobMemory(handle, record);  // 3334 names a missing part only
        }
    }
};

// The nine feature status bits printDBG shows, with their letters.
constexpr struct {
    std::uint32_t bit;
    char letter;
} kStatusLetters[] = {{0x2, 'R'},   {0x4, 'L'},    {0x80, 'I'},   {0x200, 'W'},  {0x400, 'T'},
                      {0x800, 'S'}, {0x2000, '1'}, {0x4000, '2'}, {0x8000, '3'}};


}  // namespace

void ST4FeatureMapperC::insert(d_ObjectC* object)
{
    MapperCheckerC::checkClassId(m_storage, DCI_Feature, object);
    ST4_FEATURE record;
    std::unique_ptr<std::uint8_t[]> blob;
    objectToRecord(asFeature(object), record, blob);
    const short result = ST4_Add(m_storage.getProjectHandle(), record, getCurrentTaskId());
    if (result != ST4_OK) {
        getRet(result, "ST4_Add()", 40001, kSource, __LINE__);
    }
}

d_ObjectC* ST4FeatureMapperC::read(const ObjectIdC& id)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    MapperCheckerC::checkForUpdate(m_storage, DCI_Feature, id);
    const short handle = m_storage.getProjectHandle();
    ST4_FEATURE record;
    ReadPartsT parts{handle, record};
    if (const ST4StorageCacheC::EntryC* cached = m_storage.getCache()->get(id)) {
        if (ST4StorageCacheC::getEntrySize(cached) != sizeof(ST4_FEATURE)) {
            DbErrorC::throwSpecializedError(20005, "", "", kSource, __LINE__);
        }
        // A private copy, parts included: the cache keeps its own.
        record = *static_cast<const ST4_FEATURE*>(cached->getImage());
        return recordToObject(record, id).release();
    }
    record.ulFeatNum = id.get_unique_id();
    ST4_ITERATORSTATE state{};
    short result = ST4_SetFeatureFilterActive(handle, 0);
    if (result == ST4_OK) {
        result = ST4_Find(handle, record, state, ST4_KEY_FEATURE_NUMBER, ST4_COMP_EQUAL, 0);
    }
    if (result == ST4_OK && record.ulFeatNum != id.get_unique_id()) {
        result = ST4_ERR_NOT_FOUND;
    }
    if (result != ST4_OK) {
        getRet(result, "ST4_Find()", 30002, kSource, __LINE__);
    }
    return recordToObject(record, id).release();
}

void ST4FeatureMapperC::update(d_ObjectC* object)
{
    MapperCheckerC::checkObject(m_storage, DCI_Feature, object);
    ST4_FEATURE record;
    std::unique_ptr<std::uint8_t[]> blob;
    objectToRecord(asFeature(object), record, blob);
    const short result = ST4_Update(m_storage.getProjectHandle(), record, getCurrentTaskId());
    if (result != ST4_OK) {
        getRet(result, "ST4_Update()", 40002, kSource, __LINE__);
    }
}

long ST4FeatureMapperC::remove(const ObjectIdC& id)
{
    MapperCheckerC::checkForWrite(m_storage, DCI_Feature, id);
    ST4_FEATURE record;
    record.ulFeatNum = id.get_unique_id();
    const short result = ST4_DelByKey(m_storage.getProjectHandle(), record, getCurrentTaskId());
    if (result != ST4_OK) {
        getRet(result, "ST4_DelByKey()", 40003, kSource, __LINE__);
    }
    return 0;
}

ExtentImplI* ST4FeatureMapperC::createExtentImpl()
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4FeatureExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4FeatureMapperC::objectToRecord(FeatureC& feature, ST4_FEATURE& record, std::unique_ptr<std::uint8_t[]>& blob)
{
    record = ST4_FEATURE();
    feature.sync_references();
    record.ulFeatNum = feature.get_unique_id();
    const FeatureC::GeometryPtrT geometry = feature.getGeometry();
    if (record.SetGeometry(geometry.Get()) != ST4_OK) {
        DbErrorC::throwSpecializedError(20013, "", "", kSource, __LINE__);
    }
    blob = blockToBlob(feature.peekGenericResult(), record.usBlobLen);
    record.pBlob = blob.get();
    displayAttributesToRecord(feature.getDisplayAttributes(), record.ulColor, record.ausAttr, record.ulRef1);
    record.ulApplNum = feature.getCreatorApplication().get_object_id().get_unique_id();
    putUtf8Field(WStringC<FeatureC::MAX_FEATURE_ID_SIZE>(feature.getFeatureId()), record.szFeatId, kFeatureIdBytes,
                 kSource, __LINE__);
    record.dTime = feature.getCreationTime();
    record.dTime2 = feature.getModificationTime();
    record.ucFeatType = feature.getFeatureType();
    record.ulRef2 = std::uint32_t(feature.getGeometryType());
    record.ucPntKind = std::uint8_t(feature.getStoredPointKind());
    record.ulStatus = feature.getStatus();
}

std::unique_ptr<FeatureC> ST4FeatureMapperC::recordToObject(ST4_FEATURE& record, const ObjectIdC& id)
{
    const DatabaseRefC database = m_storage.getDatabaseRef();
    std::unique_ptr<GenericResultC> block =
        blobToBlock(record.pBlob, record.usBlobLen, database, FeatureC::c_blockCapacity);
    const auto featureId =
        getUtf8Field<FeatureC::MAX_FEATURE_ID_SIZE>(record.szFeatId, sizeof record.szFeatId, kSource, __LINE__);
    const d_RefC<ApplicationC> creator(ObjectIdC(database, DCI_Application, record.ulApplNum));
    FeatureC::GeometryPtrT geometry;
    const short got = record.GetGeometry(geometry);
    if (got == ST4_ERR_NO_DATA) {
        geometry = nullptr;
    } else if (got != ST4_OK) {
        DbErrorC::throwSpecializedError(20013, "", "", kSource, __LINE__);
    }
    auto feature = std::make_unique<FeatureC>(
        id, featureId.wcstr(), creator, record.dTime, record.dTime2, record.ucFeatType, geometry,
        std::int32_t(record.ucPntKind), record.ulStatus, recordToDisplayAttributes(record.ulColor, record.ausAttr, record.ulRef1), block.get(),
        std::uint32_t(record.GetClosestGeometryPart()), FeatureC::GeometryTypeT(record.ulRef2));
    (void)block.release();  // the feature owns it now
    return feature;
}

void ST4FeatureMapperC::printDBG()
{
    if (m_storage.getAccessStatus() == AS_Not_Open) {
        return;
    }
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    const short handle = m_storage.getProjectHandle();
    ST4_ITERATORSTATE state{};
    ST4_FEATURE record;
    ReadPartsT parts{handle, record};
    (void)ST4_SetFeatureFilterActive(handle, 0);  // a table of every record, whatever its result
    (void)ST4_Find(handle, record, state, ST4_KEY_FEATURE_NUMBER, ST4_COMP_EQUAL, 0);  // selects the index
    short result = ST4_Read(handle, record, state, ST4_SEQ_FIRST, 0);
    const std::string dashes(74, '-');
    std::printf(">>>>>> STORED Features >>>>>\n\n");
    std::printf("FeatNu |  FeatId   | ApplN | FeaTy | Color | PntKi | Status    | Time \n");
    std::printf("%s\n", dashes.c_str());
    while (result == ST4_OK) {
        char status[std::size(kStatusLetters)];
        for (std::size_t i = 0; i < std::size(kStatusLetters); ++i) {
            status[i] = (record.ulStatus & kStatusLetters[i].bit) != 0 ? kStatusLetters[i].letter : '.';
        }
        std::printf("  %3lu  | %8s  |  %3lu  |  %3d  |  %3d  |  %3d  | %c%c%c%c%c%c%c%c%c | %4.4f \n",
                    static_cast<unsigned long>(record.ulFeatNum), record.szFeatId,
                    static_cast<unsigned long>(record.ulApplNum), int(record.ucFeatType), int(record.ulColor),
                    int(record.ucPntKind), status[0], status[1], status[2], status[3], status[4], status[5],
                    status[6], status[7], status[8], record.dTime);
        if (record.pBlob != nullptr) {
            (void)ST4_FreeBlobMemory(handle, record);  // 3334 names a missing part only
        }
        result = ST4_Read(handle, record, state, ST4_SEQ_NEXT, 0);
    }
    std::printf("%s\n", dashes.c_str());
}

}  // namespace ODM
