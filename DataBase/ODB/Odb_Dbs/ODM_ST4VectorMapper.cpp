/*
 * Turns vectors into flat storage records and back, and makes the extent that walks the stored
 * ones. objectToRecord and recordToObject are counterparts and must agree on what each shared
 * record field means, or stored vectors come back altered. The two end points travel as bare
 * unique ids and become references again on reading.
 */
#include "ODB/Odb_Dbs/ODM_ST4VectorMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4TextField.h"
#include "ODB/Odb_Dbs/ODM_ST4VectorExtentImpl.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"

#include <cstdio>

namespace ODM {

namespace {

// Room for 16 characters of three UTF-8 bytes each, 16 * 3 = 48.
constexpr unsigned int kVectorIdBytes = 48;

const ST4StorageC::MapperEntryT<ST4VectorMapperC> kVectorMapperEntry(DCI_Vector);

}  // namespace

ExtentImplI* ST4VectorMapperC::createExtentImpl()
{
    // Held until the extent is built, so that the project handle and the database reference are
    // read under one lock.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4VectorExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4VectorMapperC::objectToRecord(VectorC& vector, ST4_VECTOR& record, BlobsT& /*blobs*/)
{
    record = ST4_VECTOR{};
    putUtf8Field(WStringC<VectorC::MAX_VECTOR_ID_SIZE>(vector.getVectorId()), record.szVectorId, kVectorIdBytes,
                 c_source, __LINE__);
    // Must precede the reads of the point ids below, which come from these references.
    vector.sync_references();
    const VectorC::BearingC bearing = vector.getBearing();
    record.ulVecNum = vector.get_unique_id();
    record.ucAttr1 = vector.hasHorizDistance() ? 1 : 0;
    record.dAttr2 = vector.getTimeStamp();
    record.ulAttr3 = vector.getBasePoint().get_object_id().get_unique_id();
    record.ucAttr4 = std::uint8_t(vector.getSlopeDefKind());
    record.ulAttr5 = vector.getEndPoint().get_object_id().get_unique_id();
    record.ucHDistMode = std::uint8_t(vector.getHorizDistMode());
    record.dHorizDist = vector.getHorizDistance();
    record.ucAttr8 = std::uint8_t(bearing.first);
    record.dAttr9 = bearing.value;
    // Any non-zero value becomes 1 because recordToObject keeps only the lowest bit: a 2 stored as
    // it is would come back as 0.
    record.ucAttr10 = bearing.second != 0 ? 1 : 0;
    record.fAttr11 = bearing.fraction;
    record.dAttr12 = vector.getSlopeAngle();
    record.afAttr13[0] = vector.getPercentage();
    record.afAttr13[1] = vector.getH();
    record.afAttr13[2] = vector.getV();
    record.dAttr16 = vector.getHeightDiff();
}

std::unique_ptr<VectorC> ST4VectorMapperC::recordToObject(const ST4_VECTOR& record, const ObjectIdC& id)
{
    const DatabaseRefC database = m_storage.getDatabaseRef();
    const auto vectorId =
        getUtf8Field<VectorC::MAX_VECTOR_ID_SIZE>(record.szVectorId, sizeof record.szVectorId, c_source, __LINE__);
    // The record holds only the number, so the database and the class are added here to form a
    // full object id.
    const d_RefC<TechnicalPointC> basePoint(ObjectIdC(database, DCI_TechnicalPoint, record.ulAttr3));
    const d_RefC<TechnicalPointC> endPoint(ObjectIdC(database, DCI_TechnicalPoint, record.ulAttr5));
    VectorC::BearingC bearing;
    bearing.first = record.ucAttr8;
    bearing.value = record.dAttr9;
    bearing.second = record.ucAttr10 & 0x1;
    bearing.fraction = record.fAttr11;
    // The arguments do not follow the record's order: height difference, slope angle and time
    // stamp come last, and swapped numbers would still compile.
    return std::make_unique<VectorC>(id, vectorId.wcstr(), basePoint, endPoint, record.ucHDistMode, record.dHorizDist,
                                     bearing, record.ucAttr4, record.afAttr13[0], record.afAttr13[1],
                                     record.afAttr13[2], record.dAttr16, record.dAttr12, record.dAttr2);
}

void ST4VectorMapperC::printDBG()
{
    printRecords(">>>>>> STORED VECTORS >>>>>\n\n"
                 "VecNum | VectorID         | HDistMode | dHorizDist     \n",
                 [](const ST4_VECTOR& record) {
                     // Variadic arguments are not converted to the format's type, hence the casts
                     // for %lu.
                     std::printf("  %3lu  | %16s | %9lu | %4.4f  \n", static_cast<unsigned long>(record.ulVecNum),
                                 record.szVectorId, static_cast<unsigned long>(record.ucHDistMode),
                                 record.dHorizDist);
                 },
                 55);
}

}  // namespace ODM
