/*
 * Converts code groups to and from their fixed-size records and creates the extent that iterates
 * them. The name crosses as UTF-8 and the status byte unchanged, while the unique id is written
 * from the object and comes back through the id the caller passes.
 */
#include "ODB/Odb_Dbs/ODM_ST4CodeGroupMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4CodeGroupExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"
#include "ODB/Odb_Ool/ODM_CodeGroup.h"

#include <cstdio>

namespace ODM {

namespace {

// One UTF-16 unit takes at most three bytes in UTF-8, so the limit of 96 bytes covers a full name
// of 32 units.
constexpr unsigned int kST4CodeGroupMapperNameBytes = 3 * CodeGroupC::MAX_NAME_SIZE;

const ST4StorageC::MapperEntryT<ST4CodeGroupMapperC> kCodeGroupMapperEntry(DCI_CodeGroup);

}  // namespace

ExtentImplI* ST4CodeGroupMapperC::createExtentImpl()
{
    // Held until the return, so the project handle and database reference are read under one lock.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4CodeGroupExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4CodeGroupMapperC::objectToRecord(CodeGroupC& group, ST4_CODEGROUP& record, BlobsT& /*blobs*/)
{
    // Clears whatever the caller's record held before, so no stale bytes remain behind a shorter
    // name.
    record = ST4_CODEGROUP{};
    putUtf8Field(WStringC<CodeGroupC::MAX_NAME_SIZE>(group.getName()), record.szGroupName, kST4CodeGroupMapperNameBytes, c_source,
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
    printRecords(">>>>>> STORED CODE GROUPS >>>>>\n\n"
                 "CGrpNum | CGrpName  |    CGrpFlag    \n",
                 [](const ST4_CODEGROUP& record) {
                     // Only bit 0 of the flag decides the letter: 3 prints I, 2 prints a dot.
                     std::printf("  %2lu   |  %16s  |  %c |\n", static_cast<unsigned long>(record.ulGroupNum),
                                 record.szGroupName, (record.ucGroupFlag & 1u) != 0 ? 'I' : '.');
                 });
}

}  // namespace ODM
