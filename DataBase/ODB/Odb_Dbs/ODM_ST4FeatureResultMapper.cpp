/*
 * Turns feature results into storable records and back, and creates the extent that iterates over
 * them. Writing goes from the role name through the references to the generic data, whose bytes
 * end up in a buffer owned by the caller's blobs object while the record only points at it.
 * Reading rebuilds both references from the stored ids and the mapper's database, then hands
 * everything to the new object in one constructor call.
 */
#include "ODB/Odb_Dbs/ODM_ST4FeatureResultMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4FeatureResultExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordBlob.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"

#include <cstdio>
#include <string>

namespace ODM {

namespace {

// Constructed during static initialisation to tie the mapper class to its class id. No other code
// here names it, so it must not be dropped as unused.
const ST4StorageC::MapperEntryT<ST4FeatureResultMapperC> kFeatureResultMapperEntry(DCI_FeatureResult);

}  // namespace

ExtentImplI* ST4FeatureResultMapperC::createExtentImpl()
{
    // Held until the return, so the project handle and the database reference are read under the
    // same lock.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4FeatureResultExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4FeatureResultMapperC::objectToRecord(FeatureResultC& result, ST4_FEATURE_RESULTS& record, BlobsT& blobs)
{
    record = ST4_FEATURE_RESULTS{};
    putNarrowField(result.getRoleName(), record.szRole, c_source, __LINE__);
    // Must precede the two get_object_id() calls below, which copy the ids out of the references.
    result.sync_references();
    record.ulFeatResNum = result.get_unique_id();
    record.ulApplNum = result.getApplication().get_object_id().get_unique_id();
    record.ulFeatNum = result.getFeature().get_object_id().get_unique_id();
    record.ulSequence = result.getSequenceNumber();
    record.usFlags = result.getFeatureResultFlag();
    record.dTime = result.getTimeStamp();
    blobs.data = blockToBlob(result.peekGenericFeatureResData(), record.usBlobLen);
    // Borrowed pointer: blobs has to outlive every use of the record, and a plain copy of the
    // record shares the same buffer.
    record.pBlob = blobs.data.get();
}

std::unique_ptr<FeatureResultC> ST4FeatureResultMapperC::recordToObject(const ST4_FEATURE_RESULTS& record,
                                                                        const ObjectIdC& id)
{
    const char* roleName = getNarrowField(record.szRole, c_source, __LINE__);
    const DatabaseRefC database = m_storage.getDatabaseRef();
    std::unique_ptr<GenericResultC> data =
        blobToBlock(record.pBlob, record.usBlobLen, database, FeatureResultC::c_blockCapacity);
    // The id is not tested for 0 here: a stored 0 gives a reference whose object id carries number
    // 0.
    const d_RefC<FeatureC> feature(ObjectIdC(database, DCI_Feature, record.ulFeatNum));
    const d_RefC<ApplicationC> application(ObjectIdC(database, DCI_Application, record.ulApplNum));
    // The result takes the data over as it is made.
    return std::make_unique<FeatureResultC>(id, roleName, record.ulSequence, data.release(), record.usFlags, feature,
                                            application, record.dTime);
}

void ST4FeatureResultMapperC::printDBG()
{
    printRecords(">>>>>> STORED FEATURE_RESULTs >>>>>\n\n"
                 "FeReNr | FeatNr | ApplNr  | Flag   |   Role     |   Sequence  | Time   \n",
                 [](const ST4_FEATURE_RESULTS& record) {
                     // The casts match %lu whatever the width of the fields. The 10 in %10s is a
                     // minimum, so a role of 16 characters is printed whole and shifts the rest of
                     // its row by 6.
                     std::printf("  %2lu   |   %2lu   |   %2lu    |   %2lu   | %10s |    %2lu      |  %4.4f \n",
                                 static_cast<unsigned long>(record.ulFeatResNum),
                                 static_cast<unsigned long>(record.ulFeatNum),
                                 static_cast<unsigned long>(record.ulApplNum),
                                 static_cast<unsigned long>(record.usFlags), record.szRole,
                                 static_cast<unsigned long>(record.ulSequence), record.dTime);
                 });
}

}  // namespace ODM
