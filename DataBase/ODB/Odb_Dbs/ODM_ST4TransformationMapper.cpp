#include "ODB/Odb_Dbs/ODM_ST4TransformationMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4TextField.h"
#include "ODB/Odb_Dbs/ODM_ST4TransformationExtentImpl.h"
#include "os/ByteCursor.h"
#include "os/ByteSink.h"

#include <cstddef>
#include <cstdio>
#include <tuple>
#include <type_traits>

namespace ODM {

namespace {

constexpr unsigned int kNameBytes = 3 * TransformationC::MAX_NAME_LENGTH;
constexpr std::size_t kAreaSize = sizeof(ST4_TRANSFORM::abParams);
constexpr OS::ByteOrderT kOrder = OS::ByteOrderT::LITTLE;

const ST4StorageC::MapperEntryT<ST4TransformationMapperC> kMapperEntry(DCI_Transformation);

// One parameter of a block at its offset in the parameter area.
template <class OwnerT, class ValueT>
struct ParamFieldT {
    std::size_t offset;
    ValueT (OwnerT::*get)() const;
    void (OwnerT::*set)(ValueT);
};

template <class OwnerT, class ValueT>
constexpr ParamFieldT<OwnerT, ValueT> field(std::size_t offset, ValueT (OwnerT::*get)() const,
                                            void (OwnerT::*set)(ValueT))
{
    return {offset, get, set};
}

// Enumerations as their low byte, numbers at their own width.
template <class ValueT>
void putValue(std::uint8_t* area, std::size_t offset, ValueT value)
{
    OS::ByteSinkC sink(area + offset, kAreaSize - offset, kOrder);
    if constexpr (std::is_enum_v<ValueT>) {
        sink.u8(static_cast<std::uint8_t>(value));
    } else if constexpr (std::is_same_v<ValueT, double>) {
        sink.f64(value);
    } else if constexpr (sizeof(ValueT) == 2) {
        sink.u16(value);
    } else {
        static_assert(sizeof(ValueT) == 4);
        sink.u32(value);
    }
}

// An enumeration is widened from its byte without sign.
template <class ValueT>
ValueT getValue(const std::uint8_t* area, std::size_t offset)
{
    OS::ByteCursorC cursor(area + offset, kAreaSize - offset, kOrder);
    if constexpr (std::is_enum_v<ValueT>) {
        return static_cast<ValueT>(cursor.u8());
    } else if constexpr (std::is_same_v<ValueT, double>) {
        return cursor.f64();
    } else if constexpr (sizeof(ValueT) == 2) {
        return cursor.u16();
    } else {
        return cursor.u32();
    }
}

using H3 = Helmert3dTrfParamC;
using H2 = Helmert2dTrfParamC;
using A2 = Affine2dTrfParamC;
using P1 = Approx1dTrfParamC;
using HY = Hybrid3dTrfParamC;
using AC = AffineCol3dTrfParamC;

// The parameter area of each kind; a hybrid's two references (offsets 0
// and 4) are mapped apart.
const auto kHelmert3d = std::make_tuple(
    field(0, &H3::getFlags, &H3::setFlags), field(2, &H3::getHeightKind, &H3::setHeightKind),
    field(8, &H3::getRotationOriginalX, &H3::setRotationOriginalX),
    field(16, &H3::getRotationOriginalY, &H3::setRotationOriginalY),
    field(24, &H3::getRotationOriginalZ, &H3::setRotationOriginalZ), field(32, &H3::getShiftdX, &H3::setShiftdX),
    field(40, &H3::getShiftdY, &H3::setShiftdY), field(48, &H3::getShiftdZ, &H3::setShiftdZ),
    field(56, &H3::getRotationX, &H3::setRotationX), field(64, &H3::getRotationY, &H3::setRotationY),
    field(72, &H3::getRotationZ, &H3::setRotationZ), field(80, &H3::getScale, &H3::setScale),
    field(88, &H3::getModelKind, &H3::setModelKind));
const auto kHelmert2d = std::make_tuple(
    field(0, &H2::getFlags, &H2::setFlags), field(8, &H2::getRotationOriginalX, &H2::setRotationOriginalX),
    field(16, &H2::getRotationOriginalY, &H2::setRotationOriginalY), field(24, &H2::getShiftdX, &H2::setShiftdX),
    field(32, &H2::getShiftdY, &H2::setShiftdY), field(40, &H2::getRotation, &H2::setRotation),
    field(48, &H2::getScale, &H2::setScale), field(56, &H2::getModelKind, &H2::setModelKind));
const auto kAffine2d = std::make_tuple(
    field(0, &A2::getX0, &A2::setX0), field(8, &A2::getY0, &A2::setY0), field(16, &A2::getA0, &A2::setA0),
    field(24, &A2::getA1, &A2::setA1), field(32, &A2::getA2, &A2::setA2), field(40, &A2::getB0, &A2::setB0),
    field(48, &A2::getB1, &A2::setB1), field(56, &A2::getB2, &A2::setB2));
const auto kApprox1d = std::make_tuple(
    field(0, &P1::getFlags, &P1::setFlags), field(2, &P1::getHeightKind, &P1::setHeightKind),
    field(8, &P1::getX0, &P1::setX0), field(16, &P1::getY0, &P1::setY0), field(24, &P1::getParA, &P1::setParA),
    field(32, &P1::getParB, &P1::setParB), field(40, &P1::getParC, &P1::setParC));
const auto kHybrid3d = std::make_tuple(field(8, &HY::getHeightKind, &HY::setHeightKind));
const auto kAffineCol3d = std::make_tuple(
    field(0, &AC::getHeightKind, &AC::setHeightKind), field(8, &AC::getX0, &AC::setX0),
    field(16, &AC::getY0, &AC::setY0), field(24, &AC::getZ0, &AC::setZ0), field(32, &AC::getA11, &AC::setA11),
    field(40, &AC::getA12, &AC::setA12), field(48, &AC::getA21, &AC::setA21), field(56, &AC::getA22, &AC::setA22),
    field(64, &AC::getA31, &AC::setA31), field(72, &AC::getA32, &AC::setA32),
    field(80, &AC::getPhi0, &AC::setPhi0), field(88, &AC::getLambda0, &AC::setLambda0),
    field(96, &AC::getSigXY, &AC::setSigXY), field(104, &AC::getSigH, &AC::setSigH),
    field(112, &AC::getCharDist, &AC::setCharDist),
    field(120, &AC::getNumberObservations, &AC::setNumberObservations),
    field(124, &AC::getNumberPosObservations, &AC::setNumberPosObservations));

// Calls visit(block class, fields) with the layout of `kind`; 20006 for a
// kind without one.
template <class VisitT>
void withLayout(int kind, VisitT visit, unsigned long line)
{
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
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4TransformationExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4TransformationMapperC::objectToRecord(TransformationC& transformation, ST4_TRANSFORM& record,
                                              BlobsT& /*blobs*/)
{
    const WStringC<TransformationC::MAX_NAME_LENGTH> name(transformation.getName());
    record = ST4_TRANSFORM{};
    putUtf8Field(name, record.szName, kNameBytes, c_source, __LINE__);
    record.ulTrfNum = transformation.get_unique_id();
    record.ucAttr = transformation.getStatus();
    record.dTime = transformation.getModificationTime();
    record.ucKind = static_cast<std::uint8_t>(transformation.getTransformationKind());
    transformation.sync_references();
    const TransformationParamC& parameters = *transformation.getTransformationParameters();
    withLayout(
        transformation.getTransformationKind(),
        [&](auto block, const auto& fields) {
            using BlockT = typename decltype(block)::type;
            const auto& typed = static_cast<const BlockT&>(parameters);
            std::apply([&](const auto&... each) { (putValue(record.abParams, each.offset, (typed.*each.get)()), ...); },
                       fields);
        },
        __LINE__);
    if (const auto* hybrid = dynamic_cast<const Hybrid3dTrfParamC*>(&parameters)) {
        putValue(record.abParams, 0, hybrid->getLocationTransformation().get_object_id().get_unique_id());
        putValue(record.abParams, 4, hybrid->getHeightTransformation().get_object_id().get_unique_id());
    }
}

std::unique_ptr<TransformationC> ST4TransformationMapperC::recordToObject(const ST4_TRANSFORM& record,
                                                                          const ObjectIdC& id)
{
    const auto name =
        getUtf8Field<TransformationC::MAX_NAME_LENGTH>(record.szName, sizeof record.szName, c_source, __LINE__);
    std::unique_ptr<TransformationParamC> parameters;
    withLayout(
        record.ucKind,
        [&](auto block, const auto& fields) {
            using BlockT = typename decltype(block)::type;
            auto typed = std::make_unique<BlockT>();
            std::apply(
                [&](const auto&... each) {
                    ((typed.get()->*each.set)(
                         getValue<std::remove_cvref_t<decltype((typed.get()->*each.get)())>>(record.abParams,
                                                                                             each.offset)),
                     ...);
                },
                fields);
            parameters = std::move(typed);
        },
        __LINE__);
    if (auto* hybrid = dynamic_cast<Hybrid3dTrfParamC*>(parameters.get())) {
        const DatabaseRefC& database = m_storage.getDatabaseRef();
        hybrid->setLocationTransformation(d_RefC<TransformationC>(
            ObjectIdC(database, DCI_Transformation, getValue<std::uint32_t>(record.abParams, 0))));
        hybrid->setHeightTransformation(d_RefC<TransformationC>(
            ObjectIdC(database, DCI_Transformation, getValue<std::uint32_t>(record.abParams, 4))));
    }
    return std::make_unique<TransformationC>(id, name.wcstr(), record.dTime, record.ucAttr, parameters.get());
}

void ST4TransformationMapperC::printDBG()
{
    std::printf("(The method ST4TransformationMapperC::printDBG() is not yet implemented)\n\n");
}

}  // namespace ODM
