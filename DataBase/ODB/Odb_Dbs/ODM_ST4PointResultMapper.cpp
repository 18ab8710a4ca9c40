/*
 * Converts point results to and from a fixed record with one variable-length part, and supplies
 * the class's extent and its printed table. On a write, objectToRecord fills the record and leaves
 * the part's buffer with the caller's BlobsT, so both have to live until the record call is over.
 * On a read, recordToObject rebuilds the result from a cached or freshly read record, completing
 * the stored numbers with the storage's database.
 */
#include "ODB/Odb_Dbs/ODM_ST4PointResultMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4PointResultExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordBlob.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"

#include <cstdio>

namespace ODM {

namespace {

const ST4StorageC::MapperEntryT<ST4PointResultMapperC> kPointResultMapperEntry(DCI_PointResult);

}  // namespace

ExtentImplI* ST4PointResultMapperC::createExtentImpl()
{
    // Held while the handle and the database are fetched and the extent is built from them.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4PointResultExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4PointResultMapperC::objectToRecord(PointResultC& result, ST4_PNT_RESULTS& record, BlobsT& blobs)
{
    // Cleared before the role name is checked, so a refused name cannot leave the key or part
    // pointer of an earlier use in the record.
    record = ST4_PNT_RESULTS{};
    putNarrowField(result.getRoleName(), record.szRole, c_source, __LINE__);
    // Has to come before the application and technical point ids are read below, which are taken
    // from these references.
    result.sync_references();
    record.ulPntResNum = result.get_unique_id();
    record.ulApplNum = result.getApplication().get_object_id().get_unique_id();
    record.ulTPntNum = result.getTechnicalPoint().get_object_id().get_unique_id();
    record.ulSequence = result.getSequenceNumber();
    record.usFlags = result.getPointResultFlag();
    record.dTime = result.getTimeStamp();
    // Sets usBlobLen as well: a form of 120 bytes gives length 120 and a buffer of 120 bytes.
    blobs.data = blockToBlob(result.peekGenericPointResData(), record.usBlobLen);
    // Only borrowed: the pointer is valid as long as `blobs` keeps its buffer.
    record.pBlob = blobs.data.get();
}

std::unique_ptr<PointResultC> ST4PointResultMapperC::recordToObject(const ST4_PNT_RESULTS& record,
                                                                    const ObjectIdC& id)
{
    const DatabaseRefC database = m_storage.getDatabaseRef();
    std::unique_ptr<GenericResultC> data =
        blobToBlock(record.pBlob, record.usBlobLen, database, PointResultC::c_blockCapacity);
    const char* roleName = getNarrowField(record.szRole, c_source, __LINE__);
    // The record holds bare numbers, so the database and class id are added here; a stored 0
    // becomes a reference with unique id 0.
    const d_RefC<TechnicalPointC> point(ObjectIdC(database, DCI_TechnicalPoint, record.ulTPntNum));
    const d_RefC<ApplicationC> application(ObjectIdC(database, DCI_Application, record.ulApplNum));
    // The result takes the data over as it is made.
    return std::make_unique<PointResultC>(id, roleName, record.ulSequence, data.release(), record.usFlags, point,
                                          application, record.dTime);
}

void ST4PointResultMapperC::printDBG()
{
    printRecords(">>>>>> STORED POINT-RESULTS >>>>>\n\n"
                 " PRNum | ApNum | TPNum |   Role     | SqN |  Time     | PRFlg \n",
                 [](const ST4_PNT_RESULTS& record) {
                     // Flags 1 print as "C.", 2 as ".R" and 3 as "CR". The role is padded to 10
                     // characters but not cut, so a longer one pushes the later columns right.
                     std::printf("  %2lu   |  %2lu   |  %2lu   | %10s | %3u | %4.4f | %c%c  \n",
                                 static_cast<unsigned long>(record.ulPntResNum),
                                 static_cast<unsigned long>(record.ulApplNum),
                                 static_cast<unsigned long>(record.ulTPntNum), record.szRole,
                                 static_cast<unsigned>(record.ulSequence), record.dTime,
                                 (record.usFlags & 0x1u) != 0 ? 'C' : '.', (record.usFlags & 0x2u) != 0 ? 'R' : '.');
                 });
}

}  // namespace ODM
