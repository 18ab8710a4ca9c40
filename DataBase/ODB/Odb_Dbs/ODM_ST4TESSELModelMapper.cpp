/*
 * Converts TESSEL models to records and back, and creates the extent that iterates over them. The
 * two conversions mirror each other field by field, so a field added to one must be added to the
 * other. Both are static and work on their arguments alone, without the storage.
 */
#include "ODB/Odb_Dbs/ODM_ST4TESSELModelMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4TESSELModelExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"

namespace ODM {

namespace {

// A character up to U+FFFF takes at most three UTF-8 bytes, so 32 characters need up to 96.
constexpr unsigned int kST4TESSELModelMapperNameBytes = 3 * TESSELModelC::MAX_TESSELMODEL_NAME_SIZE;

const ST4StorageC::MapperEntryT<ST4TESSELModelMapperC> kTESSELModelMapperEntry(DCI_TESSELModel);

}  // namespace

ExtentImplI* ST4TESSELModelMapperC::createExtentImpl()
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4TESSELModelExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4TESSELModelMapperC::objectToRecord(TESSELModelC& model, ST4_TESSEL& record, BlobsT& /*blobs*/)
{
    record = ST4_TESSEL{};
    putUtf8Field(WStringC<TESSELModelC::MAX_TESSELMODEL_NAME_SIZE>(model.getName()), record.szName, kST4TESSELModelMapperNameBytes,
                 c_source, __LINE__);
    putNarrowField(model.getFileName(), record.szFileName1, c_source, __LINE__);
    putNarrowField(model.getOriginalFileName(), record.szFileName2, c_source, __LINE__);
    // storeObjects sets the object id before it calls insert, so a new model already has its key
    // here.
    record.ulTesselNum = model.get_unique_id();
    record.dTime = model.getLastModified();
    // Only kinds from 0 to 255 survive the round trip through this byte.
    record.ucAttr = std::uint8_t(model.getModelKind());
}

// The id comes from the caller; the record's own number is not compared with it.
std::unique_ptr<TESSELModelC> ST4TESSELModelMapperC::recordToObject(const ST4_TESSEL& record, const ObjectIdC& id)
{
    const auto name = getUtf8Field<TESSELModelC::MAX_TESSELMODEL_NAME_SIZE>(record.szName, sizeof record.szName,
                                                                            c_source, __LINE__);
    return std::make_unique<TESSELModelC>(id, name.wcstr(), getNarrowField(record.szFileName1, c_source, __LINE__),
                                          getNarrowField(record.szFileName2, c_source, __LINE__),
                                          TESSELModelC::TESSELModelKindT(record.ucAttr), record.dTime);
}

}  // namespace ODM
