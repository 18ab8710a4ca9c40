/*
 * Converts code attribute descriptors to records and back, and prints the stored ones.
 * objectToRecord refuses an inconsistent descriptor, then fills the record, whose variable-length
 * part points into the caller's BlobsT; recordToObject rebuilds name, status, value container and
 * code descriptor reference from the same fields. The two must stay in step, and the BlobsT must
 * outlive the use of the record.
 */
#include "ODB/Odb_Dbs/ODM_ST4CodeAttributeDescriptorMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4CodeAttributeDescriptorExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordBlob.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptor.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"

#include <cstdio>
#include <string>

namespace ODM {

namespace {

// Allows three UTF-8 bytes for each character of the name.
constexpr unsigned int kST4CodeAttributeDescriptorMapperNameBytes = 3 * CodeAttributeDescriptorC::MAX_ATTR_DESCR_NAME_SIZE;

const ST4StorageC::MapperEntryT<ST4CodeAttributeDescriptorMapperC> kCodeAttributeDescriptorMapperEntry(DCI_CodeAttributeDescriptor);

// Rows of the table printDBG prints: status bits 0 to 7.
constexpr char kAttributeStatusLetters[] = "CRMSFHDU";

}  // namespace

ExtentImplI* ST4CodeAttributeDescriptorMapperC::createExtentImpl()
{
    // Held while the project handle and the database reference are taken from the storage.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4CodeAttributeDescriptorExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4CodeAttributeDescriptorMapperC::objectToRecord(CodeAttributeDescriptorC& descriptor,
                                                       ST4_ATTRIB_DESCRIPTOR& record, BlobsT& blobs)
{
    record = ST4_ATTRIB_DESCRIPTOR{};
    putUtf8Field(WStringC<CodeAttributeDescriptorC::MAX_ATTR_DESCR_NAME_SIZE>(descriptor.getAttrDescrName()),
                 record.szAttrName, kST4CodeAttributeDescriptorMapperNameBytes, c_source, __LINE__);
    // Checked before the number, status, references and value container are filled in, so an
    // inconsistent descriptor ends in 40008 with no complete record.
    const CodeAttributeDescriptorC::ConsistencyCheckResulT consistency = descriptor.checkConsistency();
    if (consistency != CodeAttributeDescriptorC::CC_Consistent) {
        DbErrorC::throwSpecializedError(40008,
                                        "Consistency check of 'CodeAttributeDescriptorC' object failed with result " +
                                            std::to_string(consistency) + " \n",
                                        "", c_source, __LINE__);
    }
    // Synchronised before the code descriptor's id is read below.
    descriptor.sync_references();
    record.ulAttrDescrNum = descriptor.get_unique_id();
    record.usFlags = descriptor.getCodeAttrDescrStatus();
    record.ulCodeDescrNum = descriptor.getCodeDescriptor().get_object_id().get_unique_id();
    // The length goes into the record and the buffer to the caller's blobs; the record only
    // borrows the pointer.
    blobs.container = blockToBlob(descriptor.peekValueContainer().get(), record.usBlobLen);
    record.pBlob = blobs.container.get();
}

std::unique_ptr<CodeAttributeDescriptorC> ST4CodeAttributeDescriptorMapperC::recordToObject(
    const ST4_ATTRIB_DESCRIPTOR& record, const ObjectIdC& id)
{
    const auto name = getUtf8Field<CodeAttributeDescriptorC::MAX_ATTR_DESCR_NAME_SIZE>(
        record.szAttrName, sizeof record.szAttrName, c_source, __LINE__);
    const DatabaseRefC database = m_storage.getDatabaseRef();
    std::unique_ptr<GenericResultC> container =
        blobToBlock(record.pBlob, record.usBlobLen, database, GenericResultC::kDefaultCapacity);
    const d_RefC<CodeDescriptorC> codeDescriptor(ObjectIdC(database, DCI_CodeDescriptor, record.ulCodeDescrNum));
    // The container moves into the descriptor, so no release is needed here; the code descriptor
    // is passed as a reference made from its id.
    return std::make_unique<CodeAttributeDescriptorC>(id, name.wcstr(), record.usFlags, std::move(container),
                                                      codeDescriptor);
}

void ST4CodeAttributeDescriptorMapperC::printDBG()
{
    printRecords(">>>>>> STORED CODE ATTRIBUTE DESCRIPTORS >>>>>\n\n"
                 "ADeNum | ADeName  |  Flags   | CDeNum \n",
                 [](const ST4_ATTRIB_DESCRIPTOR& record) {
                     // Eight letters and a closing zero. A status of 5 has bits 0 and 2 set and
                     // prints as C.M..... in the flags column; bits above 7 are not shown.
                     char flags[9] = {};
                     for (unsigned bit = 0; bit < 8; ++bit) {
                         flags[bit] = (record.usFlags & (1u << bit)) != 0 ? kAttributeStatusLetters[bit] : '.';
                     }
                     std::printf("  %2lu   |  %6s  | %s | %2lu  \n", static_cast<unsigned long>(record.ulAttrDescrNum),
                                 record.szAttrName, flags, static_cast<unsigned long>(record.ulCodeDescrNum));
                 });
}

}  // namespace ODM
