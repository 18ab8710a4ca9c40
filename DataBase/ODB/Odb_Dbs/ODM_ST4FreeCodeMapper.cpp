/*
 * Maps free codes to fixed-size records and back, and creates their extent. Since nothing is
 * allocated beside the record, the blobs argument goes unused. The creator application travels as
 * a bare number, and the number 0 is turned back into an empty reference on reading.
 */
#include "ODB/Odb_Dbs/ODM_ST4FreeCodeMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4FreeCodeExtentImpl.h"
#include "ODB/Odb_Ool/ODM_Application.h"

#include <cstdio>
#include <string>

namespace ODM {

namespace {

const ST4StorageC::MapperEntryT<ST4FreeCodeMapperC> kFreeCodeMapperEntry(DCI_FreeCode);

}  // namespace

ExtentImplI* ST4FreeCodeMapperC::createExtentImpl()
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4FreeCodeExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4FreeCodeMapperC::objectToRecord(FreeCodeC& freeCode, ST4_FREECODE& record, BlobsT& /*blobs*/)
{
    record = ST4_FREECODE{};
    record.ulFreeCodeNum = freeCode.get_unique_id();
    // Needed before the next line, which takes the application's id from the reference.
    freeCode.sync_references();
    record.ulApplNum = freeCode.getCreatorApplication().get_object_id().get_unique_id();
    record.dTime = freeCode.getTimeStamp();
}

std::unique_ptr<FreeCodeC> ST4FreeCodeMapperC::recordToObject(const ST4_FREECODE& record, const ObjectIdC& id)
{
    d_RefC<ApplicationC> application;
    // With 0 the reference stays default-constructed instead of naming an application numbered 0;
    // with 7 it names application 7 in this storage's database.
    if (record.ulApplNum != 0) {
        application = d_RefC<ApplicationC>(ObjectIdC(m_storage.getDatabaseRef(), DCI_Application, record.ulApplNum));
    }
    return std::make_unique<FreeCodeC>(id, record.dTime, application);
}

void ST4FreeCodeMapperC::printDBG()
{
    printRecords(">>>>>> STORED FREE CODES >>>>>\n\n"
                 " FCNum | AplNum  | Time \n",
                 [](const ST4_FREECODE& record) {
                     std::printf("  %3lu  |  %2lu   | %4.4f  \n", static_cast<unsigned long>(record.ulFreeCodeNum),
                                 static_cast<unsigned long>(record.ulApplNum), record.dTime);
                 });
}

}  // namespace ODM
