/*
 * Converts job attachments to records and back, including the serialized block that travels beside
 * the fixed fields. On writing, the block's bytes are allocated into the caller's BlobsT and the
 * record merely points at them; on reading, a new block is built from the bytes and passed to the
 * new attachment.
 */
#include "ODB/Odb_Dbs/ODM_ST4JobAttachmentMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4JobAttachmentExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordBlob.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"

#include <cstdio>

namespace ODM {

namespace {

// Three UTF-8 bytes for each character of the longest identifier.
constexpr unsigned int kIdentifierBytes = 3 * JobAttachmentC::MAX_IDENTIFIER_SIZE;

const ST4StorageC::MapperEntryT<ST4JobAttachmentMapperC> kJobAttachmentMapperEntry(DCI_JobAttachment);

}  // namespace

ExtentImplI* ST4JobAttachmentMapperC::createExtentImpl()
{
    // Covers both reads of the storage's state, the project handle and the database reference.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4JobAttachmentExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4JobAttachmentMapperC::objectToRecord(JobAttachmentC& attachment, ST4_ATTACHMENT& record, BlobsT& blobs)
{
    record = ST4_ATTACHMENT{};
    putUtf8Field(WStringC<JobAttachmentC::MAX_IDENTIFIER_SIZE>(attachment.getIdentifier()), record.szIdentifier,
                 kIdentifierBytes, c_source, __LINE__);
    putNarrowField(attachment.getFilePath(), record.szFileName, c_source, __LINE__);
    record.ulRecNum = attachment.get_unique_id();
    record.ucKind = std::uint8_t(attachment.getKind());
    // Has to come before the block is serialized, so that the bytes hold the synchronised
    // references.
    attachment.sync_references();
    // Also sets the blob length in the record, through the second argument.
    blobs.block = blockToBlob(attachment.peekGenericResult(), record.usBlobLen);
    // A borrowed pointer: `blobs` must live until the record has been written.
    record.pBlob = blobs.block.get();
}

std::unique_ptr<JobAttachmentC> ST4JobAttachmentMapperC::recordToObject(const ST4_ATTACHMENT& record,
                                                                        const ObjectIdC& id)
{
    const auto identifier = getUtf8Field<JobAttachmentC::MAX_IDENTIFIER_SIZE>(
        record.szIdentifier, sizeof record.szIdentifier, c_source, __LINE__);
    const char* filePath = getNarrowField(record.szFileName, c_source, __LINE__);
    // Needs the storage's database reference, which is why this method, unlike objectToRecord, is
    // not static.
    std::unique_ptr<GenericResultC> block =
        blobToBlock(record.pBlob, record.usBlobLen, m_storage.getDatabaseRef(), JobAttachmentC::c_blockCapacity);
    // The attachment takes the block over as its constructor begins.
    return std::make_unique<JobAttachmentC>(id, JobAttachmentC::KindT(record.ucKind), identifier.wcstr(), filePath,
                                            block.release());
}

void ST4JobAttachmentMapperC::printDBG()
{
    printRecords(">>>>>> STORED JOB ATTACHMENTS >>>>>\n\n"
                 " RecNum | Kind | Identifier       | BLOB-size | Attached file   \n",
                 [](const ST4_ATTACHMENT& record) {
                     // Shows the size of the block, not its content.
                     std::printf(" %6lu | %3u  | %16s |   %5u   | %s \n", static_cast<unsigned long>(record.ulRecNum),
                                 unsigned(record.ucKind), record.szIdentifier, unsigned(record.usBlobLen),
                                 record.szFileName);
                 });
}

}  // namespace ODM
