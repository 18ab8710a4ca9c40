/*
 * Converts ellipsoids to and from their storage records and creates the extent that iterates over
 * them. The two conversions mirror each other field by field, so a change to one needs the same
 * change in the other.
 */
#include "ODB/Odb_Dbs/ODM_ST4EllipsoidMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4EllipsoidExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"

namespace ODM {

namespace {

// Three UTF-8 bytes for each name character: the limit of 96 bytes comes from 32 characters.
constexpr unsigned int kST4EllipsoidMapperNameBytes = 3 * EllipsoidC::MAX_ELLIPSOID_NAME_SIZE;

const ST4StorageC::MapperEntryT<ST4EllipsoidMapperC> kEllipsoidMapperEntry(DCI_Ellipsoid);

}  // namespace

ExtentImplI* ST4EllipsoidMapperC::createExtentImpl()
{
    // The mutex is held while the handle and the database reference are read; the caller owns the
    // extent returned.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4EllipsoidExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4EllipsoidMapperC::objectToRecord(EllipsoidC& ellipsoid, ST4_REFELLIPS& record, BlobsT& /*blobs*/)
{
    // Clears whatever the caller's record held, so that no old bytes stay behind the end of a
    // shorter name.
    record = ST4_REFELLIPS{};
    putUtf8Field(WStringC<EllipsoidC::MAX_ELLIPSOID_NAME_SIZE>(ellipsoid.getName()), record.szName, kST4EllipsoidMapperNameBytes,
                 c_source, __LINE__);
    record.ulEllipsNum = ellipsoid.get_unique_id();
    record.dTime = ellipsoid.getLastModified();
    record.ucAttr = ellipsoid.getStatus();
    // The two value fields carry no meaning of their own: recordToObject passes them back in this
    // same order.
    record.dValue1 = ellipsoid.getSemiMajorAxis();
    record.dValue2 = ellipsoid.getFlattening();
}

std::unique_ptr<EllipsoidC> ST4EllipsoidMapperC::recordToObject(const ST4_REFELLIPS& record, const ObjectIdC& id)
{
    const auto name =
        getUtf8Field<EllipsoidC::MAX_ELLIPSOID_NAME_SIZE>(record.szName, sizeof record.szName, c_source, __LINE__);
    return std::make_unique<EllipsoidC>(id, name.wcstr(), record.dValue1, record.dValue2, record.dTime, record.ucAttr);
}

}  // namespace ODM
