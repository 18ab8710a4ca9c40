/*
 * Converts code instances to and from records, replacing object references by unique ids on the
 * way out and rebuilding them from ids on the way in. The owner needs a type byte beside its id,
 * because the id alone does not tell which class it belongs to. Before a store, an owner that the
 * storage has renumbered is corrected in both the record and the object.
 */
#include "ODB/Odb_Dbs/ODM_ST4CodeInstanceMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4CodeInstanceExtentImpl.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptor.h"

#include <cstdio>
#include <string>

namespace ODM {

namespace {

const ST4StorageC::MapperEntryT<ST4CodeInstanceMapperC> kCodeInstanceMapperEntry(DCI_CodeInstance);

// The class of an owner of `ownerType`; DCI_None for an owner type the
// record layer knows no class of.
DomainClassIDEnumT ownerClass(std::uint8_t ownerType)
{
    // These cases decide which owners survive a load: a type without a case here is read back as
    // no owner.
    switch (ownerType) {
    case CodeInstanceC::COT_AbstractPoint: return DCI_AbstractPoint;
    case CodeInstanceC::COT_FreeCode: return DCI_FreeCode;
    case CodeInstanceC::COT_Feature: return DCI_Feature;
    default: return DCI_None;
    }
}

}  // namespace

ExtentImplI* ST4CodeInstanceMapperC::createExtentImpl()
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4CodeInstanceExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4CodeInstanceMapperC::objectToRecord(CodeInstanceC& instance, ST4_CODE_INSTANCE& record, BlobsT& /*blobs*/)
{
    // Zeroing comes first because it would wipe any field set before it.
    record = ST4_CODE_INSTANCE{};
    record.ulCodeInstNum = instance.get_unique_id();
    // Must precede the reads of the descriptor and owner ids below, which are taken from the
    // references it synchronises.
    instance.sync_references();
    record.ulCodeDescrNum = instance.getDescriptor().get_object_id().get_unique_id();
    record.ulOwnerNum = instance.getOwner().get_object_id().get_unique_id();
    record.ucOwnerType = static_cast<std::uint8_t>(instance.getOwnerType());
    record.ucFlags = instance.getCodeInstStatus();
    record.dEditTime = instance.getLastEditTime();
}

std::unique_ptr<CodeInstanceC> ST4CodeInstanceMapperC::recordToObject(const ST4_CODE_INSTANCE& record,
                                                                      const ObjectIdC& id)
{
    const DatabaseRefC database = m_storage.getDatabaseRef();
    d_RefC<CodeDescriptorC> descriptor;
    // An id of 0 stands for no descriptor, so the reference stays empty instead of naming an
    // object 0.
    if (record.ulCodeDescrNum != 0) {
        descriptor = d_RefC<CodeDescriptorC>(ObjectIdC(database, DCI_CodeDescriptor, record.ulCodeDescrNum));
    }
    const DomainClassIDEnumT ownerClassId = ownerClass(record.ucOwnerType);
    // The byte is cast to the enumeration only when its class is known. A record with owner type 7
    // and owner 12 therefore loads with COT_None and an empty owner.
    const auto ownerType = ownerClassId == DCI_None ? CodeInstanceC::COT_None
                                                    : static_cast<CodeInstanceC::CodeOwnerTypeT>(record.ucOwnerType);
    d_Ref_AnyC owner;
    // Both parts are needed: a known type with owner id 0 keeps its type but gets an empty owner
    // reference.
    if (ownerClassId != DCI_None && record.ulOwnerNum != 0) {
        owner = d_Ref_AnyC(ObjectIdC(database, ownerClassId, record.ulOwnerNum));
    }
    return std::make_unique<CodeInstanceC>(id, descriptor, owner, ownerType, record.ucFlags, record.dEditTime);
}

void ST4CodeInstanceMapperC::beforeStore(CodeInstanceC& instance, ST4_CODE_INSTANCE& record)
{
    // The renumbering concerns abstract points only; a feature or free code that happens to have
    // the same number must keep its owner.
    if (record.ucOwnerType != CodeInstanceC::COT_AbstractPoint) {
        return;
    }
    const auto& renumbered = m_storage.getAbstractPointRenumbering();
    // Looks up the owner id already in the record, so the record has to be filled before this
    // call.
    const auto found = renumbered.find(record.ulOwnerNum);
    if (found == renumbered.end()) {
        return;
    }
    // With a pair 12 to 57, a record owned by abstract point 12 is changed to 57, and the object
    // is pointed at 57 too. Changing only one of them would leave the object and its stored record
    // with different owners.
    record.ulOwnerNum = found->second;
    instance.setOwner(d_Ref_AnyC(ObjectIdC(m_storage.getDatabaseRef(), DCI_AbstractPoint, found->second)),
                      CodeInstanceC::COT_AbstractPoint);
}

void ST4CodeInstanceMapperC::printDBG()
{
    printRecords(">>>>>> STORED CODE INSTANCES >>>>>\n\n"
                 "CInstNum | CInstOType | CInstONum | CInstDescrNum | CInstFlag | CIEditTime\n",
                 [](const ST4_CODE_INSTANCE& record) {
                     std::printf("  %4lu   |  %7lu   |  %8lu |  %12lu | %9lu |%5.5f   \n",
                                 static_cast<unsigned long>(record.ulCodeInstNum),
                                 static_cast<unsigned long>(record.ucOwnerType),
                                 static_cast<unsigned long>(record.ulOwnerNum),
                                 static_cast<unsigned long>(record.ulCodeDescrNum),
                                 static_cast<unsigned long>(record.ucFlags), record.dEditTime);
                 });
}

}  // namespace ODM
