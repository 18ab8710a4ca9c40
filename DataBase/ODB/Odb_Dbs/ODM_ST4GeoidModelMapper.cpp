/*
 * Maps geoid models to fixed-size records and back, and creates their extent. Both texts are
 * converted before the numbers, so a text that does not fit raises its error early. Reading needs
 * nothing from the storage, because a model refers to no other object.
 */
#include "ODB/Odb_Dbs/ODM_ST4GeoidModelMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4GeoidModelExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"

namespace ODM {

namespace {

// UTF-8 needs at most 3 bytes for a character of the basic plane, so 32 characters give the limit
// of 96 bytes.
constexpr unsigned int kST4GeoidModelMapperNameBytes = 3 * GeoidModelC::MAX_GEOIDMODEL_NAME_SIZE;

const ST4StorageC::MapperEntryT<ST4GeoidModelMapperC> kGeoidModelMapperEntry(DCI_GeoidModel);

}  // namespace

ExtentImplI* ST4GeoidModelMapperC::createExtentImpl()
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4GeoidModelExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4GeoidModelMapperC::objectToRecord(GeoidModelC& model, ST4_GEOIDMODEL& record, BlobsT& /*blobs*/)
{
    record = ST4_GEOIDMODEL{};
    putUtf8Field(WStringC<GeoidModelC::MAX_GEOIDMODEL_NAME_SIZE>(model.getName()), record.szName, kST4GeoidModelMapperNameBytes,
                 c_source, __LINE__);
    putNarrowField(model.getFileName(), record.szFileName, c_source, __LINE__);
    record.ulGeoidNum = model.get_unique_id();
    record.dTime = model.getLastModified();
    // Only the low 8 bits of each kind are kept. The datum goes into the first byte and the system
    // into the second.
    record.ucAttr1 = std::uint8_t(model.getDatumKind());
    record.ucAttr2 = std::uint8_t(model.getSystemKind());
    record.ucAttr3 = c_heightKindByte;
}

std::unique_ptr<GeoidModelC> ST4GeoidModelMapperC::recordToObject(const ST4_GEOIDMODEL& record, const ObjectIdC& id)
{
    // The bound here is the whole field, not the 96 bytes used for writing; the template argument
    // limits the characters.
    const auto name = getUtf8Field<GeoidModelC::MAX_GEOIDMODEL_NAME_SIZE>(record.szName, sizeof record.szName,
                                                                          c_source, __LINE__);
    // The constructor takes the system kind before the datum kind, the reverse of the byte order,
    // hence ucAttr2 ahead of ucAttr1.
    return std::make_unique<GeoidModelC>(id, name.wcstr(), getNarrowField(record.szFileName, c_source, __LINE__),
                                         GeoidModelC::CoordSystemKindT(record.ucAttr2),
                                         GeoidModelC::GeodeticDatumKindT(record.ucAttr1), record.dTime);
}

}  // namespace ODM
