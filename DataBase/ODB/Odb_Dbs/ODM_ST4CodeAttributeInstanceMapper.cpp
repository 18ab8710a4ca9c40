#include "ODB/Odb_Dbs/ODM_ST4CodeAttributeInstanceMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4CodeAttributeInstanceExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordBlob.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeInstance.h"

#include <cstdio>
#include <string>

namespace ODM {

namespace {

const ST4StorageC::MapperEntryT<ST4CodeAttributeInstanceMapperC> kMapperEntry(DCI_CodeAttributeInstance);

}  // namespace

ExtentImplI* ST4CodeAttributeInstanceMapperC::createExtentImpl()
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4CodeAttributeInstanceExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4CodeAttributeInstanceMapperC::objectToRecord(CodeAttributeInstanceC& instance, ST4_ATTRIB_INSTANCE& record,
                                                     BlobsT& blobs)
{
    instance.sync_references();
    record = ST4_ATTRIB_INSTANCE{};
    record.ulAttrInstNum = instance.get_unique_id();
    record.ulAttrDescrNum = instance.getCodeAttributeDescriptor().get_object_id().get_unique_id();
    record.ulCodeInstNum = instance.getCodeInstance().get_object_id().get_unique_id();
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
    if (m_storage.getAccessStatus() == AS_Not_Open) {
        return;
    }
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    const short handle = m_storage.getProjectHandle();
    ST4_ITERATORSTATE state{};
    ST4_ATTRIB_INSTANCE record{};
    (void)ST4_Find(handle, record, state, c_primaryKey, ST4_COMP_EQUAL, 0);  // selects the index
    freeRecordBlobs<TraitsT>(handle, record);
    short result = ST4_Read(handle, record, state, ST4_SEQ_FIRST, 0);
    const std::string dashes(74, '-');
    std::printf(">>>>>> STORED CODE ATTRIBUTE INSTANCES >>>>>\n\n");
    std::printf("AInNum | ADeNum | CInNum | \n");
    std::printf("%s\n", dashes.c_str());
    while (result == ST4_OK) {
        std::printf("  %2lu   |   %2lu   |  %2lu   \n", static_cast<unsigned long>(record.ulAttrInstNum),
                    static_cast<unsigned long>(record.ulAttrDescrNum), static_cast<unsigned long>(record.ulCodeInstNum));
        freeRecordBlobs<TraitsT>(handle, record);
        result = ST4_Read(handle, record, state, ST4_SEQ_NEXT, 0);
    }
    freeRecordBlobs<TraitsT>(handle, record);
    std::printf("%s\n", dashes.c_str());
}

}  // namespace ODM
