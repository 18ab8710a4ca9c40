#include "ODB/Odb_Dbs/ODM_ST4FreeCodeMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4FreeCodeExtentImpl.h"
#include "ODB/Odb_Ool/ODM_Application.h"

#include <cstdio>
#include <string>

namespace ODM {

namespace {

const ST4StorageC::MapperEntryT<ST4FreeCodeMapperC> kMapperEntry(DCI_FreeCode);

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
    freeCode.sync_references();
    record.ulApplNum = freeCode.getCreatorApplication().get_object_id().get_unique_id();
    record.dTime = freeCode.getTimeStamp();
}

std::unique_ptr<FreeCodeC> ST4FreeCodeMapperC::recordToObject(const ST4_FREECODE& record, const ObjectIdC& id)
{
    d_RefC<ApplicationC> application;
    if (record.ulApplNum != 0) {
        application = d_RefC<ApplicationC>(ObjectIdC(m_storage.getDatabaseRef(), DCI_Application, record.ulApplNum));
    }
    return std::make_unique<FreeCodeC>(id, record.dTime, application);
}

void ST4FreeCodeMapperC::printDBG()
{
    if (m_storage.getAccessStatus() == AS_Not_Open) {
        return;
    }
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    const short handle = m_storage.getProjectHandle();
    ST4_ITERATORSTATE state{};
    ST4_FREECODE record{};
    (void)ST4_Find(handle, record, state, c_primaryKey, ST4_COMP_EQUAL, 0);  // selects the index
    short result = ST4_Read(handle, record, state, ST4_SEQ_FIRST, 0);
    const std::string dashes(74, '-');
    std::printf(">>>>>> STORED FREE CODES >>>>>\n\n");
    std::printf(" FCNum | AplNum  | Time \n");
    std::printf("%s\n", dashes.c_str());
    while (result == ST4_OK) {
        std::printf("  %3lu  |  %2lu   | %4.4f  \n", static_cast<unsigned long>(record.ulFreeCodeNum),
                    static_cast<unsigned long>(record.ulApplNum), record.dTime);
        result = ST4_Read(handle, record, state, ST4_SEQ_NEXT, 0);
    }
    std::printf("%s\n", dashes.c_str());
}

}  // namespace ODM
