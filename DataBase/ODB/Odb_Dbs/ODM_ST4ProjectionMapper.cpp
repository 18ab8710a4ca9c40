/*
 * Translates projections to and from a record whose parameter bytes are laid out by projection
 * kind. Constant tables pair byte offsets with a getter and a setter, and withProjectionLayout
 * picks the table and block class for a kind. Writing and reading both go through it, so one table
 * serves both directions and a changed offset alters how stored records are read. Tables built
 * from kOrigin or kSkew have to stay below them, as these objects are initialised in order of
 * definition.
 */
#include "ODB/Odb_Dbs/ODM_ST4ProjectionMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4ParameterArea.h"
#include "ODB/Odb_Dbs/ODM_ST4ProjectionExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <tuple>
#include <type_traits>

namespace ODM {

namespace {

// UTF-8 needs up to three bytes for a character of the basic plane, so 32 such characters take 3 ×
// 32 = 96 bytes and just fit; four-byte characters can exceed the limit sooner.
constexpr unsigned int kST4ProjectionMapperNameBytes = 3 * ProjectionC::MAX_NAME_LENGTH;

const ST4StorageC::MapperEntryT<ST4ProjectionMapperC> kProjectionMapperEntry(DCI_Projection);

// Shared by the layout choice and the rectify check; `line` is the caller's, so the error names
// the place that asked.
[[noreturn]] void raiseUnknownBlock(unsigned long line)
{
    DbErrorC::throwSpecializedError(20006, "", "", ST4ProjectionMapperC::c_source, line);
}

using TM = TransverseMercatorPrjParamC;
using LA = LambertPrjParamC;
using CU = CustomizedPrjParamC;
using ME = MercatorPrjParamC;
using L2 = Lambert2PrjParamC;
using PS = PolarStereographicPrjParamC;
using RS = RectifiedSkewedOrthoPrjParamC;
using DS = DoubleStereographicPrjParamC;
using Origin = PrjOriginFieldsC;
using Skew = PrjSkewFieldsC;

// Where a rectified skew projection keeps its rectify flag, 0 or 1.
constexpr std::size_t kRectifyOffset = 48;

// The parameter area of each kind. Most begin with the natural origin; the
// oblique kinds follow it with the skew's angle and scale.
const auto kOrigin =
    std::make_tuple(paramField(0, &Origin::getFalseE, &Origin::setFalseE),
                    paramField(8, &Origin::getFalseN, &Origin::setFalseN),
                    paramField(16, &Origin::getPhi0, &Origin::setPhi0),
                    paramField(24, &Origin::getLambda0, &Origin::setLambda0));
// The origin's four fields lie 8 bytes apart and fill bytes 0 to 31, so the skew's own fields
// start at 32.
const auto kSkew = std::tuple_cat(kOrigin, std::make_tuple(paramField(32, &Skew::getAngle, &Skew::setAngle),
                                                           paramField(40, &Skew::getScale, &Skew::setScale)));
// Bytes 32 and 40 hold scale and zone width here but angle and scale in kSkew: the area can be
// read only together with the record's kind.
const auto kTransverseMercator = std::tuple_cat(
    kOrigin, std::make_tuple(paramField(32, &TM::getScale0, &TM::setScale0),
                             paramField(40, &TM::getZoneWidth, &TM::setZoneWidth)));
// Has no origin; the zone number has bytes 0 and 1, since the hemisphere starts at 2.
const auto kUtm = std::make_tuple(paramField(0, &UtmPrjParamC::getZoneNumber, &UtmPrjParamC::setZoneNumber),
                                  paramField(2, &UtmPrjParamC::getHemisphere, &UtmPrjParamC::setHemisphere));
const auto kLambert = std::tuple_cat(
    kOrigin, std::make_tuple(paramField(32, &LA::getPhi, &LA::setPhi), paramField(40, &LA::getScale, &LA::setScale)));
// The customized kind keeps two bytes of its value.
const auto kCustomized = std::make_tuple(paramField<std::uint16_t>(0, &CU::getCustPrjKind, &CU::setCustPrjKind));
// The angle choice follows the skew's last field, which covers bytes 40 to 47. In
// kRectifiedSkewedOrtho byte 48 is the rectify flag and the choice moves to 49.
const auto kObliqueMercator =
    std::tuple_cat(kSkew, std::make_tuple(paramField(48, &Skew::getAngleChoice, &Skew::setAngleChoice)));
// Not built on kOrigin: without a phi0, lambda0 sits at 16 instead of 24.
const auto kMercator = std::make_tuple(paramField(0, &ME::getFalseE, &ME::setFalseE),
                                       paramField(8, &ME::getFalseN, &ME::setFalseN),
                                       paramField(16, &ME::getLambda0, &ME::setLambda0));
const auto kLambert2 = std::tuple_cat(
    kOrigin, std::make_tuple(paramField(32, &L2::getPhi1, &L2::setPhi1), paramField(40, &L2::getPhi2, &L2::setPhi2)));
const auto kPolarStereographic = std::tuple_cat(kOrigin, std::make_tuple(paramField(32, &PS::getScale, &PS::setScale)));
const auto kRectifiedSkewedOrtho = std::tuple_cat(
    kSkew, std::make_tuple(paramField(kRectifyOffset, &RS::getRectify, &RS::setRectify),
                           paramField(49, &Skew::getAngleChoice, &Skew::setAngleChoice)));
// The same offsets as kPolarStereographic, but the accessors belong to another block class, so
// each kind needs its own table.
const auto kDoubleStereographic =
    std::tuple_cat(kOrigin, std::make_tuple(paramField(32, &DS::getScale, &DS::setScale)));

// Calls visit(block class, fields) with the layout of `kind`; 20006 for a
// kind without one.
template <class VisitT>
void withProjectionLayout(int kind, VisitT visit, unsigned long line)
{
    // No block exists yet when reading, so the class travels as an empty type tag and the generic
    // visitor is instantiated for each case. A kind of 12 matches no case and ends in the default.
    switch (kind) {
    // A valid kind without parameters: its empty field list writes nothing into the zeroed area
    // and reads nothing from it.
    case PRJ_Undefined: return visit(std::type_identity<UndefinedPrjParamC>{}, std::tuple<>{});
    case PRJ_TransverseMercator: return visit(std::type_identity<TM>{}, kTransverseMercator);
    case PRJ_Utm: return visit(std::type_identity<UtmPrjParamC>{}, kUtm);
    case PRJ_Lambert: return visit(std::type_identity<LA>{}, kLambert);
    case PRJ_Customized: return visit(std::type_identity<CU>{}, kCustomized);
    case PRJ_ObliqueMercator: return visit(std::type_identity<ObliqueMercatorPrjParamC>{}, kObliqueMercator);
    case PRJ_CassiniSoldner: return visit(std::type_identity<CassiniSoldnerPrjParamC>{}, kOrigin);
    case PRJ_Mercator: return visit(std::type_identity<ME>{}, kMercator);
    case PRJ_Lambert2: return visit(std::type_identity<L2>{}, kLambert2);
    case PRJ_PolarStereographic: return visit(std::type_identity<PS>{}, kPolarStereographic);
    case PRJ_RectifiedSkewedOrtho: return visit(std::type_identity<RS>{}, kRectifiedSkewedOrtho);
    case PRJ_DoubleStereographic: return visit(std::type_identity<DS>{}, kDoubleStereographic);
    default: raiseUnknownBlock(line);
    }
}

// A block of the class, its fields still to be read.
template <class BlockT>
std::unique_ptr<BlockT> emptyBlock()
{
    // This class is constructed from a kind value; the zero one given here is replaced when
    // getParams calls setCustPrjKind.
    if constexpr (std::is_same_v<BlockT, CU>) {
        return std::make_unique<CU>(CU::CustomizedPrjKindT{});
    } else {
        return std::make_unique<BlockT>();
    }
}

}  // namespace

ExtentImplI* ST4ProjectionMapperC::createExtentImpl()
{
    // Covers both lookups in the storage and the construction, as one step under the storage
    // mutex.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4ProjectionExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4ProjectionMapperC::printDBG()
{
    std::printf("(The method ST4ProjectionMapperC::printDBG() is not yet implemented)\n\n");
}

void ST4ProjectionMapperC::objectToRecord(ProjectionC& projection, ST4_MAPPRJ& record, BlobsT& /*blobs*/)
{
    const WStringC<ProjectionC::MAX_NAME_LENGTH> name(projection.getName());
    // Every byte, padding too: the record is compared and stored whole.
    std::memset(&record, 0, sizeof record);
    putUtf8Field(name, record.szName, kST4ProjectionMapperNameBytes, c_source, __LINE__);
    record.ulPrjNum = projection.get_unique_id();
    // Must agree with the kind of the parameter block, which selects the layout below, because
    // reading goes by ucKind alone. A Lambert block stored under the Mercator kind would give back
    // its phi0, at byte 16, as lambda0.
    record.ucKind = std::uint8_t(projection.getProjectionKind());
    const ProjectionParamC& parameters = *projection.getProjectionParameters();
    // The block is asked for its own kind, which is what makes the downcast in the visitor valid.
    withProjectionLayout(
        parameters.getProjectionKind(),
        [&](auto block, const auto& fields) {
            putParams(record.abParams, static_cast<const typename decltype(block)::type&>(parameters), fields);
        },
        __LINE__);
    record.ucAttr = projection.getStatus();
    record.dTime = projection.getModificationTime();
}

std::unique_ptr<ProjectionC> ST4ProjectionMapperC::recordToObject(const ST4_MAPPRJ& record, const ObjectIdC& id)
{
    // Reading is bounded by the whole field, writing by the 96-byte limit.
    const auto name = getUtf8Field<ProjectionC::MAX_NAME_LENGTH>(record.szName, sizeof record.szName, c_source,
                                                                 __LINE__);
    // The kind is tested first because byte 48 means something else in other layouts, such as the
    // angle choice of the oblique Mercator. A rectify byte of 2 is refused before any block is
    // made.
    if (record.ucKind == PRJ_RectifiedSkewedOrtho && record.abParams[kRectifyOffset] > 1) {
        raiseUnknownBlock(__LINE__);
    }
    // Declared as the base class outside the visitor, since the block's concrete type differs with
    // each instantiation.
    std::unique_ptr<ProjectionParamC> parameters;
    withProjectionLayout(
        record.ucKind,
        [&](auto block, const auto& fields) {
            // Kept in its concrete type until the fields are set, as the table's setters are
            // members of that class.
            auto typed = emptyBlock<typename decltype(block)::type>();
            getParams(record.abParams, *typed, fields);
            parameters = std::move(typed);
        },
        __LINE__);
    // The block is only lent to the constructor: `parameters` still owns it and destroys it on
    // return.
    return std::make_unique<ProjectionC>(id, name.wcstr(), record.dTime, record.ucAttr, parameters.get());
}

}  // namespace ODM
