#include "ODB/Odb_Dbs/ODM_ST4ProjectionMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4ProjectionExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace ODM {

namespace {

constexpr unsigned int kNameBytes = 3 * ProjectionC::MAX_NAME_LENGTH;

const ST4StorageC::MapperEntryT<ST4ProjectionMapperC> kMapperEntry(DCI_Projection);

[[noreturn]] void raiseUnknownBlock(unsigned long line)
{
    DbErrorC::throwSpecializedError(20006, "", "", ST4ProjectionMapperC::c_source, line);
}

// The kind's layout at the start of the record's zeroed parameter area.
template <class Raw>
Raw& layoutIn(ST4_MAPPRJ& record)
{
    static_assert(sizeof(Raw) <= sizeof record.abParams && alignof(Raw) <= alignof(double));
    return *new (record.abParams) Raw;  // default-initialised: the zeroed bytes stay
}

template <class Raw>
Raw layoutOf(const ST4_MAPPRJ& record)
{
    Raw raw;
    std::memcpy(&raw, record.abParams, sizeof raw);
    return raw;
}

template <class Raw>
void putOrigin(Raw& raw, const PrjOriginFieldsC& block)
{
    raw.dFalseE = block.getFalseE();
    raw.dFalseN = block.getFalseN();
    raw.dPhi0 = block.getPhi0();
    raw.dLambda0 = block.getLambda0();
}

template <class Raw>
void getOrigin(const Raw& raw, PrjOriginFieldsC& block)
{
    block.setFalseE(raw.dFalseE);
    block.setFalseN(raw.dFalseN);
    block.setPhi0(raw.dPhi0);
    block.setLambda0(raw.dLambda0);
}

template <class Raw>
void putSkew(Raw& raw, const PrjSkewFieldsC& block)
{
    raw.dAngle = block.getAngle();
    raw.dScale = block.getScale();
    raw.ucAngleChoice = std::uint8_t(block.getAngleChoice());
}

template <class Raw>
void getSkew(const Raw& raw, PrjSkewFieldsC& block)
{
    block.setAngle(raw.dAngle);
    block.setScale(raw.dScale);
    block.setAngleChoice(PrjSkewFieldsC::AngleChoiceT(raw.ucAngleChoice));
}

void putParameters(const ProjectionParamC& parameters, ST4_MAPPRJ& record)
{
    switch (parameters.getProjectionKind()) {
    case PRJ_Undefined: return;
    case PRJ_TransverseMercator: {
        const auto& block = static_cast<const TransverseMercatorPrjParamC&>(parameters);
        auto& raw = layoutIn<ST4_TMP>(record);
        putOrigin(raw, block);
        raw.dScale0 = block.getScale0();
        raw.dZoneWidth = block.getZoneWidth();
        return;
    }
    case PRJ_Utm: {
        const auto& block = static_cast<const UtmPrjParamC&>(parameters);
        auto& raw = layoutIn<ST4_UTM>(record);
        raw.usZone = block.getZoneNumber();
        raw.ucHemisphere = std::uint8_t(block.getHemisphere());
        return;
    }
    case PRJ_Lambert: {
        const auto& block = static_cast<const LambertPrjParamC&>(parameters);
        auto& raw = layoutIn<ST4_LAMBERT_ONE>(record);
        putOrigin(raw, block);
        raw.dPhi = block.getPhi();
        raw.dScale = block.getScale();
        return;
    }
    case PRJ_Customized:
        layoutIn<ST4_CUST>(record).usCustKind =
            std::uint16_t(static_cast<const CustomizedPrjParamC&>(parameters).getCustPrjKind());
        return;
    case PRJ_ObliqueMercator: {
        const auto& block = static_cast<const ObliqueMercatorPrjParamC&>(parameters);
        auto& raw = layoutIn<ST4_OBLIQUEMERCATOR>(record);
        putOrigin(raw, block);
        putSkew(raw, block);
        return;
    }
    case PRJ_CassiniSoldner:
        putOrigin(layoutIn<ST4_CASSINISOLDNER>(record), static_cast<const CassiniSoldnerPrjParamC&>(parameters));
        return;
    case PRJ_Mercator: {
        const auto& block = static_cast<const MercatorPrjParamC&>(parameters);
        auto& raw = layoutIn<ST4_MERCATOR>(record);
        raw.dFalseE = block.getFalseE();
        raw.dFalseN = block.getFalseN();
        raw.dLambda0 = block.getLambda0();
        return;
    }
    case PRJ_Lambert2: {
        const auto& block = static_cast<const Lambert2PrjParamC&>(parameters);
        auto& raw = layoutIn<ST4_LAMBERT_TWO>(record);
        putOrigin(raw, block);
        raw.dPhi1 = block.getPhi1();
        raw.dPhi2 = block.getPhi2();
        return;
    }
    case PRJ_PolarStereographic: {
        const auto& block = static_cast<const PolarStereographicPrjParamC&>(parameters);
        auto& raw = layoutIn<ST4_POLARSTEREOGRAPHIC>(record);
        putOrigin(raw, block);
        raw.dScale = block.getScale();
        return;
    }
    case PRJ_RectifiedSkewedOrtho: {
        const auto& block = static_cast<const RectifiedSkewedOrthoPrjParamC&>(parameters);
        auto& raw = layoutIn<ST4_RSO>(record);
        putOrigin(raw, block);
        putSkew(raw, block);
        raw.ucRectify = block.getRectify() ? 1 : 0;
        return;
    }
    case PRJ_DoubleStereographic: {
        const auto& block = static_cast<const DoubleStereographicPrjParamC&>(parameters);
        auto& raw = layoutIn<ST4_DOUBLESTEREOGRAPHIC>(record);
        putOrigin(raw, block);
        raw.dScale = block.getScale();
        return;
    }
    }
    raiseUnknownBlock(__LINE__);
}

std::unique_ptr<ProjectionParamC> parametersOf(const ST4_MAPPRJ& record)
{
    switch (record.ucKind) {
    case PRJ_Undefined: return std::make_unique<UndefinedPrjParamC>();
    case PRJ_TransverseMercator: {
        const auto raw = layoutOf<ST4_TMP>(record);
        auto block = std::make_unique<TransverseMercatorPrjParamC>();
        getOrigin(raw, *block);
        block->setScale0(raw.dScale0);
        block->setZoneWidth(raw.dZoneWidth);
        return block;
    }
    case PRJ_Utm: {
        const auto raw = layoutOf<ST4_UTM>(record);
        auto block = std::make_unique<UtmPrjParamC>();
        block->setZoneNumber(raw.usZone);
        block->setHemisphere(UtmPrjParamC::HemisphereT(raw.ucHemisphere));
        return block;
    }
    case PRJ_Lambert: {
        const auto raw = layoutOf<ST4_LAMBERT_ONE>(record);
        auto block = std::make_unique<LambertPrjParamC>();
        getOrigin(raw, *block);
        block->setPhi(raw.dPhi);
        block->setScale(raw.dScale);
        return block;
    }
    case PRJ_Customized:
        return std::make_unique<CustomizedPrjParamC>(
            CustomizedPrjParamC::CustomizedPrjKindT(layoutOf<ST4_CUST>(record).usCustKind));
    case PRJ_ObliqueMercator: {
        const auto raw = layoutOf<ST4_OBLIQUEMERCATOR>(record);
        auto block = std::make_unique<ObliqueMercatorPrjParamC>();
        getOrigin(raw, *block);
        getSkew(raw, *block);
        return block;
    }
    case PRJ_CassiniSoldner: {
        auto block = std::make_unique<CassiniSoldnerPrjParamC>();
        getOrigin(layoutOf<ST4_CASSINISOLDNER>(record), *block);
        return block;
    }
    case PRJ_Mercator: {
        const auto raw = layoutOf<ST4_MERCATOR>(record);
        auto block = std::make_unique<MercatorPrjParamC>();
        block->setFalseE(raw.dFalseE);
        block->setFalseN(raw.dFalseN);
        block->setLambda0(raw.dLambda0);
        return block;
    }
    case PRJ_Lambert2: {
        const auto raw = layoutOf<ST4_LAMBERT_TWO>(record);
        auto block = std::make_unique<Lambert2PrjParamC>();
        getOrigin(raw, *block);
        block->setPhi1(raw.dPhi1);
        block->setPhi2(raw.dPhi2);
        return block;
    }
    case PRJ_PolarStereographic: {
        const auto raw = layoutOf<ST4_POLARSTEREOGRAPHIC>(record);
        auto block = std::make_unique<PolarStereographicPrjParamC>();
        getOrigin(raw, *block);
        block->setScale(raw.dScale);
        return block;
    }
    case PRJ_RectifiedSkewedOrtho: {
        const auto raw = layoutOf<ST4_RSO>(record);
        if (raw.ucRectify > 1) {
            raiseUnknownBlock(__LINE__);
        }
        auto block = std::make_unique<RectifiedSkewedOrthoPrjParamC>();
        getOrigin(raw, *block);
        getSkew(raw, *block);
        block->setRectify(raw.ucRectify == 1);
        return block;
    }
    case PRJ_DoubleStereographic: {
        const auto raw = layoutOf<ST4_DOUBLESTEREOGRAPHIC>(record);
        auto block = std::make_unique<DoubleStereographicPrjParamC>();
        getOrigin(raw, *block);
        block->setScale(raw.dScale);
        return block;
    }
    default: raiseUnknownBlock(__LINE__);
    }
}

}  // namespace

ExtentImplI* ST4ProjectionMapperC::createExtentImpl()
{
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
    putUtf8Field(name, record.szName, kNameBytes, c_source, __LINE__);
    record.ulPrjNum = projection.get_unique_id();
    record.ucKind = std::uint8_t(projection.getProjectionKind());
    putParameters(*projection.getProjectionParameters(), record);
    record.ucAttr = projection.getStatus();
    record.dTime = projection.getModificationTime();
}

std::unique_ptr<ProjectionC> ST4ProjectionMapperC::recordToObject(const ST4_MAPPRJ& record, const ObjectIdC& id)
{
    const auto name = getUtf8Field<ProjectionC::MAX_NAME_LENGTH>(record.szName, sizeof record.szName, c_source,
                                                                 __LINE__);
    const std::unique_ptr<ProjectionParamC> parameters = parametersOf(record);
    return std::make_unique<ProjectionC>(id, name.wcstr(), record.dTime, record.ucAttr, parameters.get());
}

}  // namespace ODM
