/*
 * Converts code attribute instances to records and back, and registers the mapper for their class
 * id. Writing flattens the two references to unique ids and the value to a byte buffer; reading
 * rebuilds the references from the ids and the value from the buffer.
 */
#include "ODB/Odb_Dbs/ODM_ST4CodeAttributeInstanceMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4CodeAttributeInstanceExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordBlob.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeInstance.h"

#include <cstdio>
#include <string>

namespace ODM {

namespace {

const ST4StorageC::MapperEntryT<ST4CodeAttributeInstanceMapperC> kCodeAttributeInstanceMapperEntry(DCI_CodeAttributeInstance);

}  // namespace

ExtentImplI* ST4CodeAttributeInstanceMapperC::createExtentImpl()
{
    // The storage mutex is held while the project handle and database reference are read and the
    // extent is built; the mapper keeps no pointer to the extent it returns.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4CodeAttributeInstanceExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4CodeAttributeInstanceMapperC::objectToRecord(CodeAttributeInstanceC& instance, ST4_ATTRIB_INSTANCE& record,
                                                     BlobsT& blobs)
{
    // Must precede the two id reads below, which take their numbers from the synchronised
    // references.
    instance.sync_references();
    record = ST4_ATTRIB_INSTANCE{};
    record.ulAttrInstNum = instance.get_unique_id();
    record.ulAttrDescrNum = instance.getCodeAttributeDescriptor().get_object_id().get_unique_id();
    record.ulCodeInstNum = instance.getCodeInstance().get_object_id().get_unique_id();
    // The call also sets usBlobLen, so it has to follow the zeroing of the record. The buffer
    // belongs to blobs and pBlob merely points into it: blobs must outlive every use of the
    // record.
    blobs.value = valueToBlob(instance.getAttributeValue(), record.usBlobLen);
    record.pBlob = blobs.value.get();
}

std::unique_ptr<CodeAttributeInstanceC> ST4CodeAttributeInstanceMapperC::recordToObject(
    const ST4_ATTRIB_INSTANCE& record, const ObjectIdC& id)
{
    VariantC value;
    blobToValue(record.pBlob, record.usBlobLen, value);
    const DatabaseRefC database = m_storage.getDatabaseRef();
    const d_RefC<CodeInstanceC> codeInstance(ObjectIdC(database, DCI_CodeInstance, record.ulCodeInstNum));
    const d_RefC<CodeAttributeDescriptorC> descriptor(
        ObjectIdC(database, DCI_CodeAttributeDescriptor, record.ulAttrDescrNum));
    return std::make_unique<CodeAttributeInstanceC>(id, descriptor, codeInstance, value);
}

void ST4CodeAttributeInstanceMapperC::printDBG()
{
    printRecords(">>>>>> STORED CODE ATTRIBUTE INSTANCES >>>>>\n\n"
                 "AInNum | ADeNum | CInNum | \n",
                 [](const ST4_ATTRIB_INSTANCE& record) {
                     std::printf("  %2lu   |   %2lu   |  %2lu   \n", static_cast<unsigned long>(record.ulAttrInstNum),
                                 static_cast<unsigned long>(record.ulAttrDescrNum),
                                 static_cast<unsigned long>(record.ulCodeInstNum));
                 });
}

}  // namespace ODM
