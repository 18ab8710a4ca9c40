// Coordinate-system records of a job onto the coordinate conversion objects
// that a feature geometry's spatial reference takes.
#include "ODB/Odb_Dbs/St4/ST4_FeatureData.h"

#include "CVT_Ellipsoid.h"
#include "CVT_GeoidModel.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"
#include "CVT_TESSELModel.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

// Each byte of a stored name widened to one character; a text that does not
// fit 255 characters becomes empty, as the names' wide buffer would.
std::u16string widen(const char* text)
{
    // The scan stops after 256 bytes, so a field without a terminator is not read further: 255
    // characters are kept, 256 give an empty name.
    const std::size_t length = ::strnlen(text, 256);
    return length > 255 ? std::u16string() : std::u16string(text, text + length);
}

// The parameter block of a map projection record read as the kind's structure.
template <class Block>
Block block(const ST4_MAPPRJ& record)
{
    // A structure larger than the stored bytes fails to compile here. The bytes are copied rather
    // than cast, since a byte array need not be aligned for doubles. Nothing checks that Block
    // fits the record's kind; the caller must pair them.
    static_assert(sizeof(Block) <= sizeof record.abParams);
    Block b;
    std::memcpy(&b, record.abParams, sizeof b);
    return b;
}

// The kind's parameter object filled from the record (its defaults for kind 0).
template <class Param, class Block>
std::unique_ptr<CVT::ProjectionParamC> filled(const ST4_MAPPRJ& record,
                                               void (*map)(const Block&, Param*))
{
    // Block and Param are both deduced from the mapping function, so naming that function in the
    // switch fixes which structure is read and which object is built. A failed allocation returns
    // null instead of throwing.
    std::unique_ptr<Param> param(new (std::nothrow) Param());
    if (param) {
        map(block<Block>(record), param.get());
    }
    return param;
}

// Null means either an unknown kind or a failed allocation, and the caller treats both as failure.
// Kind 0 is valid and yields an object without reading the parameter block.
std::unique_ptr<CVT::ProjectionParamC> projectionParameters(const ST4_MAPPRJ& record)
{
    switch (record.ucKind) {
    case 0: return std::unique_ptr<CVT::ProjectionParamC>(new (std::nothrow) CVT::UndefinedPrjParamC());
    case 1: return filled(record, &FeatureDataC::mapTransverseMercatorParamFromStruct);
    case 2: return filled(record, &FeatureDataC::mapUtmParamFromStruct);
    case 3: return filled(record, &FeatureDataC::mapLambertParamFromStruct);
    case 4: {
        // Built by hand because this constructor takes a kind. CustNone remains when the record's
        // own kind is above 16, and the projection is still accepted.
        std::unique_ptr<CVT::CustomizedPrjParamC> param(
            new (std::nothrow) CVT::CustomizedPrjParamC(CVT::CustomizedPrjParamC::CustNone));
        if (param) {
            FeatureDataC::mapCustomizedParamFromStruct(block<ST4_CUST>(record), param.get());
        }
        return param;
    }
    case 5: return filled(record, &FeatureDataC::mapObliqueMercatorParamFromStruct);
    case 6: return filled(record, &FeatureDataC::mapCassiniSoldnerParamFromStruct);
    case 7: return filled(record, &FeatureDataC::mapMercatorParamFromStruct);
    case 8: return filled(record, &FeatureDataC::mapLambert2ParamFromStruct);
    case 9: return filled(record, &FeatureDataC::mapPolarStereographicParamFromStruct);
    case 10: return filled(record, &FeatureDataC::mapRectifiedSkewedOrthoParamFromStruct);
    case 11: return filled(record, &FeatureDataC::mapDoubleStereographicParamFromStruct);
    default: return nullptr;
    }
}

}  // namespace

bool FeatureDataC::MapST4Ellipsoid2Nexo(const ST4_REFELLIPS& record, CVT::EllipsoidC& ellipsoid)
{
    // Number 0 marks an empty record in these mappings: the target is left untouched and false is
    // returned.
    if (record.ulEllipsNum == 0) {
        return false;
    }
    ellipsoid.SetName(widen(record.szName).c_str());
    ellipsoid.SetSemiMajorAxis(record.dValue1);
    // The second value is passed on as the flattening itself, with no inversion.
    ellipsoid.SetFlattening(record.dValue2);
    return true;
}

// The name is set before the kind is examined, so a false result for an unknown kind leaves the
// projection renamed but with its former parameters. A caller should not use the target after
// false.
bool FeatureDataC::MapST4MapProjection2Nexo(const ST4_MAPPRJ& record, CVT::ProjectionC& projection)
{
    if (record.ulPrjNum == 0) {
        return false;
    }
    projection.SetName(widen(record.szName).c_str());
    const std::unique_ptr<CVT::ProjectionParamC> parameters = projectionParameters(record);
    if (!parameters) {
        return false;
    }
    // The parameter object stays owned by this function and is destroyed on return.
    projection.SetProjectionParameters(parameters.get());
    return true;
}

bool FeatureDataC::MapST4GeoidModel2Nexo(const PDM_GEOIDMODEL& record, CVT::GeoidModelC& model)
{
    using Crs = SDI::CoordinateReferenceSystemC;
    if (record.ulGeoidNum == 0) {
        return false;
    }
    model.SetName(widen(record.szName).c_str());
    model.SetFileName(record.szFileName);
    const std::uint8_t system = record.ucAttr2;
    // An unknown system kind falls back to 0, whereas an unknown datum kind below fails the
    // mapping. So ucAttr2 of 7 becomes 0, but ucAttr1 of 3 returns false after the name, file name
    // and system kind have already been set.
    model.SetSystemKind(Crs::CoordSystemKindT(system <= 4 ? system : 0));
    const std::uint8_t datum = record.ucAttr1;
    if (datum > 2) {
        return false;
    }
    model.SetDatumKind(Crs::GeodeticDatumKindT(datum));
    return true;
}

bool FeatureDataC::MapST4TESSEL2Nexo(const PDM_TESSEL& record, CVT::TESSELModelC& model)
{
    if (record.ulTesselNum == 0) {
        return false;
    }
    model.SetName(widen(record.szName).c_str());
    model.SetFileName(record.szFileName1);
    model.SetOriginalFileName(record.szFileName2);
    const std::uint8_t kind = record.ucAttr;
    // Kinds 1 to 3 pass through and others become 0, so 2 stays 2 and 9 turns into 0; an unknown
    // kind does not fail the mapping.
    model.SetModelKind(CVT::TESSELModelC::TESSELModelKindT(kind >= 1 && kind <= 3 ? kind : 0));
    return true;
}

// Like the other parameter mappings, this does nothing for a null target and hands the stored
// numbers over without unit conversion or range checks. Angles must therefore already be in the
// unit the target expects.
void FeatureDataC::mapTransverseMercatorParamFromStruct(const ST4_TMP& from, CVT::TransverseMercatorPrjParamC* to)
{
    if (to == nullptr) {
        return;
    }
    to->SetFalseE(from.dFalseE);
    to->SetFalseN(from.dFalseN);
    to->SetPhi0(from.dPhi0);
    to->SetLambda0(from.dLambda0);
    to->SetScale0(from.dScale0);
    to->SetZoneWidth(from.dZoneWidth);
}

void FeatureDataC::mapUtmParamFromStruct(const ST4_UTM& from, CVT::UtmPrjParamC* to)
{
    if (to == nullptr) {
        return;
    }
    to->SetZoneNumber(from.usZone);
    // Only 0 and 1 are cast to the enumeration; with another value the zone is still set and the
    // hemisphere keeps what the object had.
    if (from.ucHemisphere <= 1) {
        to->SetHemisphere(CVT::UtmPrjParamC::HemisphereT(from.ucHemisphere));
    }
}

void FeatureDataC::mapLambertParamFromStruct(const ST4_LAMBERT_ONE& from, CVT::LambertPrjParamC* to)
{
    if (to == nullptr) {
        return;
    }
    to->SetFalseE(from.dFalseE);
    to->SetFalseN(from.dFalseN);
    to->SetPhi0(from.dPhi0);
    to->SetLambda0(from.dLambda0);
    to->SetPhi(from.dPhi);
    to->SetScale(from.dScale);
}

void FeatureDataC::mapCustomizedParamFromStruct(const ST4_CUST& from, CVT::CustomizedPrjParamC* to)
{
    // A kind above 16 is ignored rather than cast, so the object keeps the kind it was constructed
    // with.
    if (to != nullptr && from.usCustKind <= 16) {
        to->SetCustPrjKind(CVT::CustomizedPrjParamC::CustomizedPrjKindT(from.usCustKind));
    }
}

void FeatureDataC::mapObliqueMercatorParamFromStruct(const ST4_OBLIQUEMERCATOR& from,
                                                     CVT::ObliqueMercatorPrjParamC* to)
{
    if (to == nullptr) {
        return;
    }
    to->SetFalseE(from.dFalseE);
    to->SetFalseN(from.dFalseN);
    to->SetPhi0(from.dPhi0);
    to->SetLambda0(from.dLambda0);
    to->SetScale(from.dScale);
    to->SetAngle(from.dAngle);
    // A choice other than 0 or 1 leaves the object's present setting, while the angle itself has
    // already been taken over.
    if (from.ucAngleChoice <= 1) {
        to->SetAngleChoice(CVT::ObliqueMercatorPrjParamC::AngleChoiceT(from.ucAngleChoice));
    }
}

void FeatureDataC::mapCassiniSoldnerParamFromStruct(const ST4_CASSINISOLDNER& from,
                                                    CVT::CassiniSoldnerPrjParamC* to)
{
    if (to == nullptr) {
        return;
    }
    to->SetFalseE(from.dFalseE);
    to->SetFalseN(from.dFalseN);
    to->SetPhi0(from.dPhi0);
    to->SetLambda0(from.dLambda0);
}

// The record supplies no latitude of origin or scale for this kind, so whatever the object holds
// for them is not touched.
void FeatureDataC::mapMercatorParamFromStruct(const ST4_MERCATOR& from, CVT::MercatorPrjParamC* to)
{
    if (to == nullptr) {
        return;
    }
    to->SetFalseE(from.dFalseE);
    to->SetFalseN(from.dFalseN);
    to->SetLambda0(from.dLambda0);
}

void FeatureDataC::mapLambert2ParamFromStruct(const ST4_LAMBERT_TWO& from, CVT::Lambert2PrjParamC* to)
{
    if (to == nullptr) {
        return;
    }
    to->SetFalseE(from.dFalseE);
    to->SetFalseN(from.dFalseN);
    to->SetPhi0(from.dPhi0);
    to->SetLambda0(from.dLambda0);
    // This kind takes two further latitudes where the other Lambert mapping takes one latitude and
    // a scale, so the two structures are not interchangeable.
    to->SetPhi1(from.dPhi1);
    to->SetPhi2(from.dPhi2);
}

void FeatureDataC::mapPolarStereographicParamFromStruct(const ST4_POLARSTEREOGRAPHIC& from,
                                                        CVT::PolarStereographicPrjParamC* to)
{
    if (to == nullptr) {
        return;
    }
    to->SetFalseE(from.dFalseE);
    to->SetFalseN(from.dFalseN);
    to->SetPhi0(from.dPhi0);
    to->SetLambda0(from.dLambda0);
    to->SetScale(from.dScale);
}

void FeatureDataC::mapRectifiedSkewedOrthoParamFromStruct(const ST4_RSO& from,
                                                          CVT::RectifiedSkewedOrthoPrjParamC* to)
{
    if (to == nullptr) {
        return;
    }
    to->SetFalseE(from.dFalseE);
    to->SetFalseN(from.dFalseN);
    to->SetPhi0(from.dPhi0);
    to->SetLambda0(from.dLambda0);
    to->SetAngle(from.dAngle);
    to->SetScale(from.dScale);
    if (from.ucAngleChoice <= 1) {
        to->SetAngleChoice(CVT::RectifiedSkewedOrthoPrjParamC::AngleChoiceT(from.ucAngleChoice));
    }
    // Three outcomes: 1 switches rectifying on, 0 switches it off, and a larger value leaves the
    // object's setting alone.
    if (from.ucRectify <= 1) {
        to->SetRectify(from.ucRectify == 1);
    }
}

// Sets the same five values as the polar stereographic mapping, but from its own structure, so a
// layout change in one does not affect the other.
void FeatureDataC::mapDoubleStereographicParamFromStruct(const ST4_DOUBLESTEREOGRAPHIC& from,
                                                         CVT::DoubleStereographicPrjParamC* to)
{
    if (to == nullptr) {
        return;
    }
    to->SetFalseE(from.dFalseE);
    to->SetFalseN(from.dFalseN);
    to->SetPhi0(from.dPhi0);
    to->SetLambda0(from.dLambda0);
    to->SetScale(from.dScale);
}
