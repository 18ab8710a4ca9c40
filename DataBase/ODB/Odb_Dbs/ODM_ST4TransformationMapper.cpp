/*
 * Turns a transformation into its fixed-size record and builds one back from such a record. Each
 * parameter kind has a table that pairs byte offsets with a getter and a setter, and one switch
 * picks the table and the parameter class from the kind. Writing and reading both go through that
 * switch, so they agree on offsets by construction. The two partner references of a hybrid are
 * handled after the table pass, because they are stored as plain ids. The offsets are the stored
 * format: moving one makes existing records read wrongly.
 */
#include "ODB/Odb_Dbs/ODM_ST4TransformationMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4ParameterArea.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"
#include "ODB/Odb_Dbs/ODM_ST4TransformationExtentImpl.h"

#include <cstdint>
#include <cstdio>
#include <tuple>
#include <type_traits>

namespace ODM {

namespace {

// Three UTF-8 bytes for each character: 32 characters give 96 bytes, and the record field needs
// one more for the terminator.
constexpr unsigned int kST4TransformationMapperNameBytes = 3 * TransformationC::MAX_NAME_LENGTH;

// Exists for the effect of its constructor at static initialisation; nothing here refers to it by
// name, so it must not be dropped as unused.
const ST4StorageC::MapperEntryT<ST4TransformationMapperC> kTransformationMapperEntry(DCI_Transformation);

using H3 = Helmert3dTrfParamC;
using H2 = Helmert2dTrfParamC;
using A2 = Affine2dTrfParamC;
using P1 = Approx1dTrfParamC;
using HY = Hybrid3dTrfParamC;
using AC = AffineCol3dTrfParamC;

// The parameter area of each kind; a hybrid's two references (offsets 0
// and 4) are mapped apart.
const auto kHelmert3d = std::make_tuple(
    paramField(0, &H3::getFlags, &H3::setFlags), paramField(2, &H3::getHeightKind, &H3::setHeightKind),
    paramField(8, &H3::getRotationOriginalX, &H3::setRotationOriginalX),
    paramField(16, &H3::getRotationOriginalY, &H3::setRotationOriginalY),
    paramField(24, &H3::getRotationOriginalZ, &H3::setRotationOriginalZ),
    paramField(32, &H3::getShiftdX, &H3::setShiftdX), paramField(40, &H3::getShiftdY, &H3::setShiftdY),
    paramField(48, &H3::getShiftdZ, &H3::setShiftdZ), paramField(56, &H3::getRotationX, &H3::setRotationX),
    paramField(64, &H3::getRotationY, &H3::setRotationY), paramField(72, &H3::getRotationZ, &H3::setRotationZ),
    paramField(80, &H3::getScale, &H3::setScale), paramField(88, &H3::getModelKind, &H3::setModelKind));
// Unlike the 3D table this one has no height kind, so bytes after the flags up to 8 stay zero. The
// values then follow in steps of eight, and the scale at 48 ends where the model kind begins, at
// 56.
const auto kHelmert2d = std::make_tuple(
    paramField(0, &H2::getFlags, &H2::setFlags), paramField(8, &H2::getRotationOriginalX, &H2::setRotationOriginalX),
    paramField(16, &H2::getRotationOriginalY, &H2::setRotationOriginalY),
    paramField(24, &H2::getShiftdX, &H2::setShiftdX), paramField(32, &H2::getShiftdY, &H2::setShiftdY),
    paramField(40, &H2::getRotation, &H2::setRotation), paramField(48, &H2::getScale, &H2::setScale),
    paramField(56, &H2::getModelKind, &H2::setModelKind));
// No flags or kind byte come first here, so the values start at offset 0.
const auto kAffine2d = std::make_tuple(
    paramField(0, &A2::getX0, &A2::setX0), paramField(8, &A2::getY0, &A2::setY0),
    paramField(16, &A2::getA0, &A2::setA0), paramField(24, &A2::getA1, &A2::setA1),
    paramField(32, &A2::getA2, &A2::setA2), paramField(40, &A2::getB0, &A2::setB0),
    paramField(48, &A2::getB1, &A2::setB1), paramField(56, &A2::getB2, &A2::setB2));
// The flags and the height kind share the first eight bytes, at 0 and 2 as in the 3D Helmert
// table, which keeps the values on multiples of eight.
const auto kApprox1d = std::make_tuple(
    paramField(0, &P1::getFlags, &P1::setFlags), paramField(2, &P1::getHeightKind, &P1::setHeightKind),
    paramField(8, &P1::getX0, &P1::setX0), paramField(16, &P1::getY0, &P1::setY0),
    paramField(24, &P1::getParA, &P1::setParA), paramField(32, &P1::getParB, &P1::setParB),
    paramField(40, &P1::getParC, &P1::setParC));
// Starts at 8 because the ids of the two partners take bytes 0 to 3 and 4 to 7.
const auto kHybrid3d = std::make_tuple(paramField(8, &HY::getHeightKind, &HY::setHeightKind));
// This layout reaches the end of the 128-byte area: the two counts lie four bytes apart at 120 and
// 124, so nothing can be added behind them.
const auto kAffineCol3d = std::make_tuple(
    paramField(0, &AC::getHeightKind, &AC::setHeightKind), paramField(8, &AC::getX0, &AC::setX0),
    paramField(16, &AC::getY0, &AC::setY0), paramField(24, &AC::getZ0, &AC::setZ0),
    paramField(32, &AC::getA11, &AC::setA11), paramField(40, &AC::getA12, &AC::setA12),
    paramField(48, &AC::getA21, &AC::setA21), paramField(56, &AC::getA22, &AC::setA22),
    paramField(64, &AC::getA31, &AC::setA31), paramField(72, &AC::getA32, &AC::setA32),
    paramField(80, &AC::getPhi0, &AC::setPhi0), paramField(88, &AC::getLambda0, &AC::setLambda0),
    paramField(96, &AC::getSigXY, &AC::setSigXY), paramField(104, &AC::getSigH, &AC::setSigH),
    paramField(112, &AC::getCharDist, &AC::setCharDist),
    paramField(120, &AC::getNumberObservations, &AC::setNumberObservations),
    paramField(124, &AC::getNumberPosObservations, &AC::setNumberPosObservations));

// Calls visit(block class, fields) with the layout of `kind`; 20006 for a
// kind without one.
template <class VisitT>
void withTransformationLayout(int kind, VisitT visit, unsigned long line)
{
    // The class travels as an empty type tag, so the visitor is compiled once per kind with the
    // matching class and table and no block object is needed to choose them. A new kind needs a
    // case here, which then serves both directions. The undefined kind has an empty table, so its
    // area stays zero.
    switch (kind) {
    case TRF_Undefined: return visit(std::type_identity<UndefinedTrfParamC>{}, std::tuple<>{});
    case TRF_Helmert3d: return visit(std::type_identity<H3>{}, kHelmert3d);
    case TRF_Helmert2d: return visit(std::type_identity<H2>{}, kHelmert2d);
    case TRF_Affine2d: return visit(std::type_identity<A2>{}, kAffine2d);
    case TRF_Approx1d: return visit(std::type_identity<P1>{}, kApprox1d);
    case TRF_Hybrid3d: return visit(std::type_identity<HY>{}, kHybrid3d);
    case TRF_AffineCol3d: return visit(std::type_identity<AC>{}, kAffineCol3d);
    default: DbErrorC::throwSpecializedError(20006, "", "", ST4TransformationMapperC::c_source, line);
    }
}

}  // namespace

ExtentImplI* ST4TransformationMapperC::createExtentImpl()
{
    // Held until the extent is built, so the project handle and the database reference are both
    // fetched under the storage mutex.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4TransformationExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4TransformationMapperC::objectToRecord(TransformationC& transformation, ST4_TRANSFORM& record,
                                              BlobsT& /*blobs*/)
{
    const WStringC<TransformationC::MAX_NAME_LENGTH> name(transformation.getName());
    // Clearing comes before any field is set, so gaps between the parameters and the unused tail
    // of the area are stored as zeros.
    record = ST4_TRANSFORM{};
    putUtf8Field(name, record.szName, kST4TransformationMapperNameBytes, c_source, __LINE__);
    record.ulTrfNum = transformation.get_unique_id();
    record.ucAttr = transformation.getStatus();
    record.dTime = transformation.getModificationTime();
    // Only the low byte is stored, but the layout switch below tests the full value: a kind of 257
    // would give byte 1 here and still end in 20006.
    record.ucKind = static_cast<std::uint8_t>(transformation.getTransformationKind());
    // Must run before the hybrid's ids are read below, since they go into the record as they stand
    // then.
    transformation.sync_references();
    const TransformationParamC& parameters = *transformation.getTransformationParameters();
    withTransformationLayout(
        transformation.getTransformationKind(),
        [&](auto block, const auto& fields) {
            // The cast is not checked at run time; it relies on the transformation's kind naming
            // the real class of its parameter block.
            putParams(record.abParams, static_cast<const typename decltype(block)::type&>(parameters), fields);
        },
        __LINE__);
    // Fills the bytes the hybrid table leaves free. A location partner with id 300 is stored as 2C
    // 01 00 00 at offset 0, the height partner likewise at 4.
    if (const auto* hybrid = dynamic_cast<const Hybrid3dTrfParamC*>(&parameters)) {
        putParam<std::uint32_t>(record.abParams, 0,
                                hybrid->getLocationTransformation().get_object_id().get_unique_id());
        putParam<std::uint32_t>(record.abParams, 4,
                                hybrid->getHeightTransformation().get_object_id().get_unique_id());
    }
}

std::unique_ptr<TransformationC> ST4TransformationMapperC::recordToObject(const ST4_TRANSFORM& record,
                                                                          const ObjectIdC& id)
{
    // Decoded first, so a bad name raises its error before any parameter block is allocated.
    const auto name =
        getUtf8Field<TransformationC::MAX_NAME_LENGTH>(record.szName, sizeof record.szName, c_source, __LINE__);
    std::unique_ptr<TransformationParamC> parameters;
    withTransformationLayout(
        record.ucKind,
        [&](auto block, const auto& fields) {
            // The block starts from its default constructor, and the setters of the table then
            // overwrite the fields that are stored.
            auto typed = std::make_unique<typename decltype(block)::type>();
            getParams(record.abParams, *typed, fields);
            parameters = std::move(typed);
        },
        __LINE__);
    // The record holds bare ids, so database and class are supplied here; both partners are
    // transformations themselves.
    if (auto* hybrid = dynamic_cast<Hybrid3dTrfParamC*>(parameters.get())) {
        const DatabaseRefC& database = m_storage.getDatabaseRef();
        hybrid->setLocationTransformation(d_RefC<TransformationC>(
            ObjectIdC(database, DCI_Transformation, getParam<std::uint32_t>(record.abParams, 0))));
        hybrid->setHeightTransformation(d_RefC<TransformationC>(
            ObjectIdC(database, DCI_Transformation, getParam<std::uint32_t>(record.abParams, 4))));
    }
    // The local pointer still owns the parameter block and frees it on return, so the new
    // transformation must not hold on to the pointer it is given.
    return std::make_unique<TransformationC>(id, name.wcstr(), record.dTime, record.ucAttr, parameters.get());
}

void ST4TransformationMapperC::printDBG()
{
    std::printf("(The method ST4TransformationMapperC::printDBG() is not yet implemented)\n\n");
}

}  // namespace ODM
