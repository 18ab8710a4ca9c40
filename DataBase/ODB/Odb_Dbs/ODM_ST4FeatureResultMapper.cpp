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

const ST4StorageC::MapperEntryT<ST4FeatureResultMapperC> kMapperEntry(DCI_FeatureResult);

}  // namespace

ExtentImplI* ST4FeatureResultMapperC::createExtentImpl()
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4FeatureResultExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4FeatureResultMapperC::objectToRecord(FeatureResultC& result, ST4_FEATURE_RESULTS& record, BlobsT& blobs)
{
    record = ST4_FEATURE_RESULTS{};
    putNarrowField(result.getRoleName(), record.szRole, c_source, __LINE__);
    result.sync_references();
    record.ulFeatResNum = result.get_unique_id();
    record.ulApplNum = result.getApplication().get_object_id().get_unique_id();
    record.ulFeatNum = result.getFeature().get_object_id().get_unique_id();
    record.ulSequence = result.getSequenceNumber();
    record.usFlags = result.getFeatureResultFlag();
    record.dTime = result.getTimeStamp();
    blobs.data = blockToBlob(result.peekGenericFeatureResData(), record.usBlobLen);
    record.pBlob = blobs.data.get();
}

std::unique_ptr<FeatureResultC> ST4FeatureResultMapperC::recordToObject(const ST4_FEATURE_RESULTS& record,
                                                                        const ObjectIdC& id)
{
    const char* roleName = getNarrowField(record.szRole, c_source, __LINE__);
    const DatabaseRefC database = m_storage.getDatabaseRef();
    std::unique_ptr<GenericResultC> data =
        blobToBlock(record.pBlob, record.usBlobLen, database, FeatureResultC::c_blockCapacity);
    const d_RefC<FeatureC> feature(ObjectIdC(database, DCI_Feature, record.ulFeatNum));
    const d_RefC<ApplicationC> application(ObjectIdC(database, DCI_Application, record.ulApplNum));
    // The result takes the data over as it is made.
    return std::make_unique<FeatureResultC>(id, roleName, record.ulSequence, data.release(), record.usFlags, feature,
                                            application, record.dTime);
}

void ST4FeatureResultMapperC::printDBG()
{
    if (m_storage.getAccessStatus() == AS_Not_Open) {
        return;
    }
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    const short handle = m_storage.getProjectHandle();
    ST4_ITERATORSTATE state{};
    ST4_FEATURE_RESULTS record{};
    (void)switchFilterOff(handle);  // a table of every record, whatever its result
    (void)ST4_Find(handle, record, state, c_primaryKey, ST4_COMP_EQUAL, 0);  // selects the index
    freeRecordBlobs<TraitsT>(handle, record);
    short result = ST4_Read(handle, record, state, ST4_SEQ_FIRST, 0);
    const std::string dashes(74, '-');
    std::printf(">>>>>> STORED FEATURE_RESULTs >>>>>\n\n");
    std::printf("FeReNr | FeatNr | ApplNr  | Flag   |   Role     |   Sequence  | Time   \n");
    std::printf("%s\n", dashes.c_str());
    while (result == ST4_OK) {
        std::printf("  %2lu   |   %2lu   |   %2lu    |   %2lu   | %10s |    %2lu      |  %4.4f \n",
                    static_cast<unsigned long>(record.ulFeatResNum), static_cast<unsigned long>(record.ulFeatNum),
                    static_cast<unsigned long>(record.ulApplNum), static_cast<unsigned long>(record.usFlags),
                    record.szRole, static_cast<unsigned long>(record.ulSequence), record.dTime);
        freeRecordBlobs<TraitsT>(handle, record);
        result = ST4_Read(handle, record, state, ST4_SEQ_NEXT, 0);
    }
    std::printf("%s\n", dashes.c_str());
}

}  // namespace ODM
