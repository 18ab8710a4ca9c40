/*
 * Converts features to and from their storage records, creates the feature extent and prints the
 * stored records. objectToRecord and recordToObject mirror each other field by field, so a change
 * to one needs the same change in the other. The record only borrows its variable part on writing,
 * while on reading the generic result block is rebuilt and handed to the new feature. Geometry
 * goes through the record's own SetGeometry and GetGeometry, and their failures become error
 * 20013.
 */
#include "ODB/Odb_Dbs/ODM_ST4FeatureMapper.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4DisplayAttributes.h"
#include "ODB/Odb_Dbs/ODM_ST4FeatureExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordBlob.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"
#include "ODB/Odb_Dbs/St4/ST4_FeatureData.h"
#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"

#include <cstdio>
#include <iterator>

namespace ODM {

namespace {

// A UTF-16 unit takes at most three bytes in UTF-8, so the limit of 48 bytes corresponds to 16
// characters.
constexpr unsigned int kFeatureIdBytes = 3 * FeatureC::MAX_FEATURE_ID_SIZE;

// Nothing here uses this object by name: its construction during static initialisation ties the
// mapper class to DCI_Feature.
const ST4StorageC::MapperEntryT<ST4FeatureMapperC> kFeatureMapperEntry(DCI_Feature);

// The nine feature status bits printDBG shows, with their letters.
constexpr struct {
    // Table order is column order in printDBG, whose format string has one %c for each entry; a
    // new entry needs another %c and argument there.
    std::uint32_t bit;
    char letter;
} kFeatureStatusLetters[] = {{0x2, 'R'},   {0x4, 'L'},    {0x80, 'I'},   {0x200, 'W'},  {0x400, 'T'},
                      {0x800, 'S'}, {0x2000, '1'}, {0x4000, '2'}, {0x8000, '3'}};

}  // namespace

ExtentImplI* ST4FeatureMapperC::createExtentImpl()
{
    // Held until return, so the project handle and database reference are read and the extent is
    // built under the storage mutex.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4FeatureExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4FeatureMapperC::objectToRecord(FeatureC& feature, ST4_FEATURE& record, BlobsT& blob)
{
    // Starting from an empty record keeps values of an earlier feature out of a reused one.
    record = ST4_FEATURE();
    // Must come before the ids are read below, since the creator application is stored as the
    // unique id its reference holds.
    feature.sync_references();
    record.ulFeatNum = feature.get_unique_id();
    const FeatureC::GeometryPtrT geometry = feature.getGeometry();
    if (record.SetGeometry(geometry.Get()) != ST4_OK) {
        DbErrorC::throwSpecializedError(20013, "", "", c_source, __LINE__);
    }
    // blockToBlob also sets usBlobLen, so length and pointer come from the same call. The caller
    // has to keep blob alive as long as the record is in use.
    blob = blockToBlob(feature.peekGenericResult(), record.usBlobLen);
    record.pBlob = blob.get();
    displayAttributesToRecord(feature.getDisplayAttributes(), record.ulColor, record.ausAttr, record.ulRef1);
    record.ulApplNum = feature.getCreatorApplication().get_object_id().get_unique_id();
    putUtf8Field(WStringC<FeatureC::MAX_FEATURE_ID_SIZE>(feature.getFeatureId()), record.szFeatId, kFeatureIdBytes,
                 c_source, __LINE__);
    record.dTime = feature.getCreationTime();
    record.dTime2 = feature.getModificationTime();
    record.ucFeatType = feature.getFeatureType();
    // The geometry type is kept in ulRef2, which the index on geometry type, feature type and id
    // compares together with ucFeatType and szFeatId.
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
        getUtf8Field<FeatureC::MAX_FEATURE_ID_SIZE>(record.szFeatId, sizeof record.szFeatId, c_source, __LINE__);
    // The reference is made from the stored number alone; nothing here checks that the application
    // exists.
    const d_RefC<ApplicationC> creator(ObjectIdC(database, DCI_Application, record.ulApplNum));
    FeatureC::GeometryPtrT geometry;
    const short got = record.GetGeometry(geometry);
    // A record without a geometry part is valid and gives a feature with a null geometry; any
    // other failure stops the load.
    if (got == ST4_ERR_NO_DATA) {
        geometry = nullptr;
    } else if (got != ST4_OK) {
        DbErrorC::throwSpecializedError(20013, "", "", c_source, __LINE__);
    }
    // The block is passed as a plain pointer and released only afterwards, so that it is still
    // freed here if allocating the feature throws.
    auto feature = std::make_unique<FeatureC>(
        id, featureId.wcstr(), creator, record.dTime, record.dTime2, record.ucFeatType, geometry,
        std::int32_t(record.ucPntKind), record.ulStatus, recordToDisplayAttributes(record.ulColor, record.ausAttr, record.ulRef1), block.get(),
        std::uint32_t(record.GetClosestGeometryPart()), FeatureC::GeometryTypeT(record.ulRef2));
    (void)block.release();  // the feature owns it now
    return feature;
}

void ST4FeatureMapperC::printDBG()
{
    printRecords(">>>>>> STORED Features >>>>>\n\n"
                 "FeatNu |  FeatId   | ApplN | FeaTy | Color | PntKi | Status    | Time \n",
                 [](const ST4_FEATURE& record) {
                     char status[std::size(kFeatureStatusLetters)];
                     for (std::size_t i = 0; i < std::size(kFeatureStatusLetters); ++i) {
                         // A clear bit prints as a dot, so each letter keeps its column: status
                         // 0x2004 gives .L....1.. from the bits 0x4 and 0x2000.
                         status[i] = (record.ulStatus & kFeatureStatusLetters[i].bit) != 0 ? kFeatureStatusLetters[i].letter : '.';
                     }
                     std::printf("  %3lu  | %8s  |  %3lu  |  %3d  |  %3d  |  %3d  | %c%c%c%c%c%c%c%c%c | %4.4f \n",
                                 static_cast<unsigned long>(record.ulFeatNum), record.szFeatId,
                                 static_cast<unsigned long>(record.ulApplNum), int(record.ucFeatType),
                                 int(record.ulColor), int(record.ucPntKind), status[0], status[1], status[2],
                                 status[3], status[4], status[5], status[6], status[7], status[8], record.dTime);
                 });
}

}  // namespace ODM
