/*
 * Turns a transformation set into its record and back. The parts of a set are stored as bare
 * unique ids, and the class of each follows only from the slot it lies in. Writing and reading
 * therefore have to use the same slot for the same part, as nothing in the record would reveal a
 * mix-up.
 */
#include "ODB/Odb_Dbs/ODM_ST4TransformationSetMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4TextField.h"
#include "ODB/Odb_Dbs/ODM_ST4TransformationSetExtentImpl.h"

#include <cstdio>

namespace ODM {

namespace {

// 32 characters at three UTF-8 bytes each, so 96 bytes without the terminator.
constexpr unsigned int kST4TransformationSetMapperNameBytes = 3 * TransformationSetC::MAX_NAME_LENGTH;

// Needed for its constructor's effect at static initialisation, though no code here names it.
const ST4StorageC::MapperEntryT<ST4TransformationSetMapperC> kTransformationSetMapperEntry(DCI_TransformationSet);

// A reference to the record of `uniqueId` (0: none) of T's class.
template <class T>
d_RefC<T> storedRef(const DatabaseRefC& database, std::uint32_t uniqueId)
{
    // The class id comes from T, so the caller's template argument decides what kind of object the
    // number refers to.
    return d_RefC<T>(ObjectIdC(database, d_RefC<T>::c_classId, uniqueId));
}

template <class T>
std::uint32_t uniqueIdOf(const d_RefC<T>& reference)
{
    // Takes the id from the reference itself, without going through the object it refers to.
    return reference.get_object_id().get_unique_id();
}

}  // namespace

ExtentImplI* ST4TransformationSetMapperC::createExtentImpl()
{
    // Covers both fetching the handle and database reference and building the extent.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4TransformationSetExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4TransformationSetMapperC::objectToRecord(TransformationSetC& set, ST4_TRFSET& record, BlobsT& /*blobs*/)
{
    const WStringC<TransformationSetC::MAX_NAME_LENGTH> name(set.getName());
    record = ST4_TRFSET{};
    putUtf8Field(name, record.szName, kST4TransformationSetMapperNameBytes, c_source, __LINE__);
    record.ulTrfSetNum = set.get_unique_id();
    // The numbered attribute bytes are not filled in order: 1 is the kind, 2 the status, 3 the
    // target datum and 4 the residual distribution. The reading side relies on this assignment.
    record.ucAttr1 = static_cast<std::uint8_t>(set.getKind());
    record.ucAttr4 = static_cast<std::uint8_t>(set.getResidualDistributionKind());
    record.dTime = set.getModificationTime();
    record.ucAttr2 = set.getStatus();
    record.ucAttr3 = static_cast<std::uint8_t>(set.getTargetDatum());
    // Has to precede the seven id reads below, which copy the ids as they are at that moment.
    set.sync_references();
    record.ulRef1 = uniqueIdOf(set.getReferenceEllipsoid());
    record.ulRef2 = uniqueIdOf(set.getProjection());
    // Slots 3, 4 and 5 all hold transformations, so swapping two of them would still compile and
    // quietly exchange the parts.
    record.ulRef3 = uniqueIdOf(set.getDatumTransformation());
    record.ulRef4 = uniqueIdOf(set.getProjectedTransformation());
    record.ulRef5 = uniqueIdOf(set.getLocalTransformation());
    record.ulRef6 = uniqueIdOf(set.getGeoidModel());
    record.ulRef7 = uniqueIdOf(set.getTESSELModel());
}

std::unique_ptr<TransformationSetC> ST4TransformationSetMapperC::recordToObject(const ST4_TRFSET& record,
                                                                                const ObjectIdC& id)
{
    const auto name =
        getUtf8Field<TransformationSetC::MAX_NAME_LENGTH>(record.szName, sizeof record.szName, c_source, __LINE__);
    const DatabaseRefC database = m_storage.getDatabaseRef();
    // The constructor's order is not the slot order: the geoid model (6) and the TESSEL model (7)
    // come right after the ellipsoid (1), ahead of the projection (2). Match the arguments by
    // meaning when changing either side.
    return std::make_unique<TransformationSetC>(
        id, TransformationSetC::KindT(record.ucAttr1), storedRef<EllipsoidC>(database, record.ulRef1),
        storedRef<GeoidModelC>(database, record.ulRef6), storedRef<TESSELModelC>(database, record.ulRef7),
        storedRef<ProjectionC>(database, record.ulRef2), storedRef<TransformationC>(database, record.ulRef3),
        storedRef<TransformationC>(database, record.ulRef4), storedRef<TransformationC>(database, record.ulRef5),
        name.wcstr(), record.ucAttr2, TransformationSetC::GeodeticDatumKindT(record.ucAttr3), record.dTime,
        TransformationSetC::ResidualDistributionKindT(record.ucAttr4));
}

void ST4TransformationSetMapperC::printDBG()
{
    std::printf("(The method ST4TransformationSetMapperC::printDBG() is not yet implemented)\n\n");
}

}  // namespace ODM
