#include "ODB/Odb_Dbs/ODM_ST4CodeGroupMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4CodeGroupExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"
#include "ODB/Odb_Ool/ODM_CodeGroup.h"

#include <cstdio>
#include <string>

namespace ODM {

namespace {

constexpr unsigned int kNameBytes = 3 * CodeGroupC::MAX_NAME_SIZE;

const ST4StorageC::MapperEntryT<ST4CodeGroupMapperC> kMapperEntry(DCI_CodeGroup);

}  // namespace

ExtentImplI* ST4CodeGroupMapperC::createExtentImpl()
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4CodeGroupExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4CodeGroupMapperC::objectToRecord(CodeGroupC& group, ST4_CODEGROUP& record, BlobsT& /*blobs*/)
{
    record = ST4_CODEGROUP{};
    putUtf8Field(WStringC<CodeGroupC::MAX_NAME_SIZE>(group.getName()), record.szGroupName, kNameBytes, c_source,
                 __LINE__);
    record.ulGroupNum = group.get_unique_id();
    record.ucGroupFlag = group.getStatus();
}

std::unique_ptr<CodeGroupC> ST4CodeGroupMapperC::recordToObject(const ST4_CODEGROUP& record, const ObjectIdC& id)
{
    const auto name =
        getUtf8Field<CodeGroupC::MAX_NAME_SIZE>(record.szGroupName, sizeof record.szGroupName, c_source, __LINE__);
    return std::make_unique<CodeGroupC>(id, name.wcstr(), record.ucGroupFlag);
}

void ST4CodeGroupMapperC::printDBG()
{
    if (m_storage.getAccessStatus() == AS_Not_Open) {
        return;
    }
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    const short handle = m_storage.getProjectHandle();
    ST4_ITERATORSTATE state{};
    ST4_CODEGROUP record{};
    (void)ST4_Find(handle, record, state, c_primaryKey, ST4_COMP_EQUAL, 0);  // selects the index
    short result = ST4_Read(handle, record, state, ST4_SEQ_FIRST, 0);
    const std::string dashes(74, '-');
    std::printf(">>>>>> STORED CODE GROUPS >>>>>\n\n");
    std::printf("CGrpNum | CGrpName  |    CGrpFlag    \n");
    std::printf("%s\n", dashes.c_str());
    while (result == ST4_OK) {
        std::printf("  %2lu   |  %16s  |  %c |\n", static_cast<unsigned long>(record.ulGroupNum), record.szGroupName,
                    (record.ucGroupFlag & 1u) != 0 ? 'I' : '.');
        result = ST4_Read(handle, record, state, ST4_SEQ_NEXT, 0);
    }
    std::printf("%s\n", dashes.c_str());
}

}  // namespace ODM
