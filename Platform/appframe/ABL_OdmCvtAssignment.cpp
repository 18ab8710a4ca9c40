/*
 * Converts stored coordinate-system records into the CVT objects that conversion works with. The
 * public methods share the helpers above them: a switch on the stored kind number picks the
 * matching CVT parameter block, whose fields go straight from getter to setter. Transformations
 * also take their control point pairs, and hybrid ones call back into the same conversion for
 * their parts. A transformation set converts the parts it names and passes null for the others.
 * Intermediate objects stay in unique_ptrs until the result is constructed, so an exception on the
 * way still frees them.
 */
#include "appframe/ABL_OdmCvtAssignment.h"

#include "Api/ODM_DbControlPointPair.h"
#include "Api/ODM_DbControlPointPairIterator.h"
#include "Api/ODM_DbControlPointPairRef.h"
#include "Api/ODM_DbControlPointPairSet.h"
#include "Api/ODM_DbEllipsoid.h"
#include "Api/ODM_DbEllipsoidRef.h"
#include "Api/ODM_DbGeoidModel.h"
#include "Api/ODM_DbGeoidModelRef.h"
#include "Api/ODM_DbProjection.h"
#include "Api/ODM_DbProjectionRef.h"
#include "Api/ODM_DbTESSELModel.h"
#include "Api/ODM_DbTESSELModelRef.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationRef.h"
#include "Api/ODM_DbTransformationSet.h"
#include "CVT_ControlPointPair.h"
#include "CVT_ControlPointPairSet.h"
#include "CVT_Ellipsoid.h"
#include "CVT_Error.h"
#include "CVT_GeoidModel.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"
#include "CVT_TESSELModel.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationControlPoint.h"
#include "CVT_TransformationParam.h"
#include "CVT_TransformationSet.h"

#include <memory>
#include <string>

namespace ABL {

namespace {

// The false and natural origin of the kinds that have one.
template <class To, class From>
void copyOrigin(To& to, const From& from)
{
    // The template relies only on both classes using the same accessor names, so one body serves
    // the Lambert, stereographic and oblique kinds alike. Mercator does not come through here,
    // because its case copies no Phi0.
    to.SetFalseE(from.GetFalseE());
    to.SetFalseN(from.GetFalseN());
    to.SetPhi0(from.GetPhi0());
    to.SetLambda0(from.GetLambda0());
}

// The skew of the oblique kinds, besides their origin.
template <class To, class From>
void copySkew(To& to, const From& from)
{
    copyOrigin(to, from);
    to.SetAngle(from.GetAngle());
    to.SetScale(from.GetScale());
    // The two libraries declare separate enumeration types, so the value crosses as its number.
    // Both enumerations must keep the same numbering, or a choice would change its meaning without
    // any error.
    to.SetAngleChoice(static_cast<typename To::AngleChoiceT>(from.GetAngleChoice()));
}

// The block `from` names, as the handle class of its kind.
template <class Block>
const Block& as(const ODM::DbProjectionParamC& from)
{
    // The cast is unchecked: the caller must have tested GetProjectionKind first and name the
    // block class that belongs to that kind. A new case that names the wrong class would still
    // compile and then read fields that are not there.
    return static_cast<const Block&>(from);
}

// The argument's base class selects between the two overloads. The same precondition holds here,
// with GetTransformationKind as the test.
template <class Block>
const Block& as(const ODM::DbTransformationParamC& from)
{
    return static_cast<const Block&>(from);
}

// Builds the CVT block for the stored kind; the caller owns it. A new projection kind needs a case
// here that returns its block, otherwise it ends in the error at the bottom.
std::unique_ptr<CVT::ProjectionParamC> projectionParameters(const ODM::DbProjectionParamC& from)
{
    switch (from.GetProjectionKind()) {
    // An undefined projection is a valid record and gets a block of its own; only kind numbers
    // without a case raise the error.
    case ODM::PRJ_Undefined: return std::make_unique<CVT::UndefinedPrjParamC>();
    case ODM::PRJ_TransverseMercator: {
        const auto& block = as<ODM::DbTransverseMercatorPrjParamC>(from);
        auto to = std::make_unique<CVT::TransverseMercatorPrjParamC>();
        copyOrigin(*to, block);
        to->SetScale0(block.GetScale0());
        to->SetZoneWidth(block.GetZoneWidth());
        return to;
    }
    case ODM::PRJ_Utm: {
        const auto& block = as<ODM::DbUtmPrjParamC>(from);
        auto to = std::make_unique<CVT::UtmPrjParamC>();
        // This block gets just the zone number and the hemisphere; no origin or scale is copied
        // for it.
        to->SetZoneNumber(block.GetZoneNumber());
        to->SetHemisphere(static_cast<CVT::UtmPrjParamC::HemisphereT>(block.GetHemisphere()));
        return to;
    }
    case ODM::PRJ_Lambert: {
        const auto& block = as<ODM::DbLambertPrjParamC>(from);
        auto to = std::make_unique<CVT::LambertPrjParamC>();
        copyOrigin(*to, block);
        to->SetPhi(block.GetPhi());
        to->SetScale(block.GetScale());
        return to;
    }
    // The only thing copied for this kind is the number of the customized projection, which is
    // handed to the constructor instead of a setter.
    case ODM::PRJ_Customized:
        return std::make_unique<CVT::CustomizedPrjParamC>(static_cast<CVT::CustomizedPrjParamC::CustomizedPrjKindT>(
            as<ODM::DbCustomizedPrjParamC>(from).GetCustPrjKind()));
    case ODM::PRJ_ObliqueMercator: {
        auto to = std::make_unique<CVT::ObliqueMercatorPrjParamC>();
        copySkew(*to, as<ODM::DbObliqueMercatorPrjParamC>(from));
        return to;
    }
    case ODM::PRJ_CassiniSoldner: {
        auto to = std::make_unique<CVT::CassiniSoldnerPrjParamC>();
        copyOrigin(*to, as<ODM::DbCassiniSoldnerPrjParamC>(from));
        return to;
    }
    case ODM::PRJ_Mercator: {
        const auto& block = as<ODM::DbMercatorPrjParamC>(from);
        auto to = std::make_unique<CVT::MercatorPrjParamC>();
        // Copied by hand instead of with copyOrigin, since only three of the four origin fields
        // are taken over for this kind.
        to->SetFalseE(block.GetFalseE());
        to->SetFalseN(block.GetFalseN());
        to->SetLambda0(block.GetLambda0());
        return to;
    }
    case ODM::PRJ_Lambert2: {
        const auto& block = as<ODM::DbLambert2PrjParamC>(from);
        auto to = std::make_unique<CVT::Lambert2PrjParamC>();
        copyOrigin(*to, block);
        to->SetPhi1(block.GetPhi1());
        to->SetPhi2(block.GetPhi2());
        return to;
    }
    case ODM::PRJ_PolarStereographic: {
        const auto& block = as<ODM::DbPolarStereographicPrjParamC>(from);
        auto to = std::make_unique<CVT::PolarStereographicPrjParamC>();
        copyOrigin(*to, block);
        to->SetScale(block.GetScale());
        return to;
    }
    case ODM::PRJ_RectifiedSkewedOrtho: {
        const auto& block = as<ODM::DbRectifiedSkewedOrthoPrjParamC>(from);
        auto to = std::make_unique<CVT::RectifiedSkewedOrthoPrjParamC>();
        // copySkew already includes the origin, so only the rectify setting is left to copy.
        copySkew(*to, block);
        to->SetRectify(block.GetRectify());
        return to;
    }
    case ODM::PRJ_DoubleStereographic: {
        const auto& block = as<ODM::DbDoubleStereographicPrjParamC>(from);
        auto to = std::make_unique<CVT::DoubleStereographicPrjParamC>();
        copyOrigin(*to, block);
        to->SetScale(block.GetScale());
        return to;
    }
    }
    // Every case returns, so this is reached only by a kind without one; a stored 99, for example,
    // gives "unknown projection kind 99". No return follows, so the call has to throw: coming back
    // from it would run off the end of a function that must return a value.
    CVT::ErrorC::throwSpecializedError(CVT::ErrorC::kProjectionFailure,
                                       "unknown projection kind " + std::to_string(from.GetProjectionKind()), true);
}

// What both Helmert kinds hold besides their axes.
template <class To, class From>
void copyHelmert(To& to, const From& from)
{
    // The height shift, the Z origin and the rotations are left to the callers, because the 3d
    // kind has three rotations and the 2d kind a single one.
    to.SetFlags(from.GetFlags());
    to.SetRotationOriginalX(from.GetRotationOriginalX());
    to.SetRotationOriginalY(from.GetRotationOriginalY());
    to.SetShiftdX(from.GetShiftdX());
    to.SetShiftdY(from.GetShiftdY());
    to.SetScale(from.GetScale());
    to.SetModelKind(static_cast<CVT::TransformationModelKindT>(from.GetModelKind()));
}

// Declared ahead because the helpers call each other in a ring: transformation calls
// transformationParameters, whose hybrid case calls part, which calls transformation again.
CVT::TransformationC transformation(const ODM::DbTransformationC& from);

// The transformation `part` names, undefined when it names none.
CVT::TransformationC part(const ODM::DbTransformationRefC& part)
{
    // The result is a value and not a pointer, so a hybrid gets an object for both parts even when
    // the reference is null. Ptr is dereferenced only after the null test.
    return part.IsNull() ? CVT::TransformationC() : transformation(*part.Ptr());
}

// Works like projectionParameters: one case for each kind, the block owned by the caller, and an
// exception for a number without a case.
std::unique_ptr<CVT::TransformationParamC> transformationParameters(const ODM::DbTransformationParamC& from)
{
    switch (from.GetTransformationKind()) {
    case ODM::TRF_Undefined: return std::make_unique<CVT::UndefinedTrfParamC>();
    case ODM::TRF_Helmert3d: {
        const auto& block = as<ODM::DbHelmert3dTrfParamC>(from);
        auto to = std::make_unique<CVT::Helmert3dTrfParamC>();
        // The fields shared with the 2d kind come first; the lines below add the height kind and
        // the Z and rotation values that only the 3d block has.
        copyHelmert(*to, block);
        to->SetHeightKind(block.GetHeightKind());
        to->SetRotationOriginalZ(block.GetRotationOriginalZ());
        to->SetShiftdZ(block.GetShiftdZ());
        to->SetRotationX(block.GetRotationX());
        to->SetRotationY(block.GetRotationY());
        to->SetRotationZ(block.GetRotationZ());
        return to;
    }
    case ODM::TRF_Helmert2d: {
        const auto& block = as<ODM::DbHelmert2dTrfParamC>(from);
        auto to = std::make_unique<CVT::Helmert2dTrfParamC>();
        copyHelmert(*to, block);
        to->SetRotation(block.GetRotation());
        return to;
    }
    case ODM::TRF_Affine2d: {
        const auto& block = as<ODM::DbAffine2dTrfParamC>(from);
        auto to = std::make_unique<CVT::Affine2dTrfParamC>();
        to->SetX0(block.GetX0());
        to->SetY0(block.GetY0());
        to->SetA0(block.GetA0());
        to->SetA1(block.GetA1());
        to->SetA2(block.GetA2());
        to->SetB0(block.GetB0());
        to->SetB1(block.GetB1());
        to->SetB2(block.GetB2());
        return to;
    }
    case ODM::TRF_Approx1d: {
        const auto& block = as<ODM::DbApprox1dTrfParamC>(from);
        auto to = std::make_unique<CVT::Approx1dTrfParamC>();
        to->SetFlags(block.GetFlags());
        to->SetHeightKind(block.GetHeightKind());
        to->SetX0(block.GetX0());
        to->SetY0(block.GetY0());
        to->SetParA(block.GetParA());
        to->SetParB(block.GetParB());
        to->SetParC(block.GetParC());
        return to;
    }
    case ODM::TRF_Hybrid3d: {
        const auto& block = as<ODM::DbHybrid3dTrfParamC>(from);
        auto to = std::make_unique<CVT::Hybrid3dTrfParamC>();
        // Each part is converted completely, with its own parameters and control point pairs. A
        // part that is itself a hybrid goes through this case again, so the recursion ends at
        // parts of another kind or at null references.
        to->SetLocationTransformation(part(block.GetLocationTransformation()));
        to->SetHeightTransformation(part(block.GetHeightTransformation()));
        to->SetHeightKind(block.GetHeightKind());
        return to;
    }
    case ODM::TRF_AffineCol3d: {
        const auto& block = as<ODM::DbAffineCol3dTrfParamC>(from);
        auto to = std::make_unique<CVT::AffineCol3dTrfParamC>();
        to->SetHeightKind(block.GetHeightKind());
        to->SetX0(block.GetX0());
        to->SetY0(block.GetY0());
        to->SetZ0(block.GetZ0());
        to->SetA11(block.GetA11());
        to->SetA12(block.GetA12());
        to->SetA21(block.GetA21());
        to->SetA22(block.GetA22());
        to->SetA31(block.GetA31());
        to->SetA32(block.GetA32());
        to->SetPhi0(block.GetPhi0());
        to->SetLambda0(block.GetLambda0());
        to->SetSigXY(block.GetSigXY());
        to->SetSigH(block.GetSigH());
        to->SetCharDist(block.GetCharDist());
        to->SetNumberObservations(block.GetNumberObservations());
        to->SetNumberPosObservations(block.GetNumberPosObservations());
        return to;
    }
    }
    // Reached only by a kind without a case, as with projections, but raised as a transformation
    // failure so that a catcher can tell the two apart.
    CVT::ErrorC::throwSpecializedError(
        CVT::ErrorC::kTransformationFailure,
        "unknown transformation kind " + std::to_string(from.GetTransformationKind()), true);
}

CVT::TransformationControlPointC controlPoint(const ODM::DbTransformationControlPointC& from)
{
    // Each SDI object is constructed from a newly allocated ODM object that is initialized from
    // the record's value, not from the address of anything inside the record.
    return CVT::TransformationControlPointC(
        from.GetPointId(), from.GetCoordinateClass(),
        SDI::CoordinateReferenceSystemC(new ODM::CoordinateReferenceSystemC(from.GetCoordinateReferenceSystem())),
        SDI::CoordinatePointC(new ODM::CoordinatePointC(from.GetCoordinatePoint())),
        SDI::CoordinateQualityC(new ODM::CoordinateQualityC(from.GetCoordinateQuality())));
}

CVT::ControlPointPairSetC controlPointPairs(const ODM::DbTransformationC& from)
{
    CVT::ControlPointPairSetC pairs;
    const ODM::DbControlPointPairSetC* stored = from.GetControlPointPairSet();
    // A transformation without a pair set gives an empty set, not an error, so the caller can pass
    // the result on without a test of its own.
    if (stored == nullptr) {
        return pairs;
    }
    ODM::DbControlPointPairIteratorC iterator;
    stored->SetupIterator(nullptr, iterator);
    ODM::DbControlPointPairRefC pair;
    // Next fills pair and returns false once no pair is left; an empty stored set therefore skips
    // the body and also gives an empty result.
    while (iterator.Next(pair)) {
        // Source and destination go through the same helper, so their order in this call is all
        // that tells them apart. The residual belongs to the destination point and is wrapped in
        // the same way as the coordinates in controlPoint.
        pairs.AddControlPointPair(
            CVT::ControlPointPairC(pair->GetStatus(), controlPoint(pair->GetSourcePoint()),
                                   controlPoint(pair->GetDestinationPoint()),
                                   SDI::CoordinatePointC(new ODM::CoordinatePointC(pair->GetDestinationResidual()))));
    }
    return pairs;
}

CVT::TransformationC transformation(const ODM::DbTransformationC& from)
{
    const ODM::DbTransformationParamC* stored = from.GetTransformationParameters();
    // Without a stored block the pointer stays null and is passed on as null.
    // OdmProjection2CvtProjection differs here: it puts an undefined block in its place.
    const std::unique_ptr<CVT::TransformationParamC> parameters =
        stored != nullptr ? transformationParameters(*stored) : nullptr;
    CVT::ControlPointPairSetC pairs = controlPointPairs(from);
    // The parameter block is freed when this function returns, so the constructor must take what
    // it needs from the pointer and not keep it.
    return CVT::TransformationC(from.GetName(), parameters.get(), pairs);
}

// The part `reference` names converted by `convert`, or null.
template <class Ref, class Convert>
auto optional(const Ref& reference, Convert convert)
{
    // The nullptr branch takes the type that convert returns, so convert has to return a smart
    // pointer or another type that nullptr converts to. An absent part thus ends up as an empty
    // unique_ptr, and convert is never called for it.
    return reference.IsNull() ? nullptr : convert(*reference.Ptr());
}

} // namespace

CVT::ProjectionC* OdmCvtAssignmentC::OdmProjection2CvtProjection(const ODM::DbProjectionC& projection) const
{
    const ODM::DbProjectionParamC* stored = projection.GetProjectionParameters();
    // A projection record without parameters is converted as an undefined projection, so the
    // constructor below never receives null.
    const std::unique_ptr<CVT::ProjectionParamC> parameters =
        stored != nullptr ? projectionParameters(*stored) : std::make_unique<CVT::UndefinedPrjParamC>();
    return new CVT::ProjectionC(projection.GetName(), parameters.get());
}

CVT::TransformationC* OdmCvtAssignmentC::OdmTransformation2CvtTransformation(
    const ODM::DbTransformationC& transformation) const
{
    // The ABL:: qualifier is needed because the parameter has the same name as the helper function
    // and hides it. The helper returns a value, which is moved or copied into the object the
    // caller frees.
    return new CVT::TransformationC(ABL::transformation(transformation));
}

CVT::TransformationSetC* OdmCvtAssignmentC::OdmTrfSet2CvtTrsSet(const ODM::DbTransformationSetC& set) const
{
    // The parts are converted one after the other into local owners. If a later one throws, for
    // example on an unknown projection kind, those already made are freed and no set is created.
    const auto ellipsoid = optional(set.GetReferenceEllipsoid(), [](const ODM::DbEllipsoidC& from) {
        return std::make_unique<CVT::EllipsoidC>(from.GetName(), from.GetSemiMajorAxis(), from.GetFlattening());
    });
    const auto geoid = optional(set.GetGeoidModel(), [](const ODM::DbGeoidModelC& from) {
        return std::make_unique<CVT::GeoidModelC>(from.GetName(), from.GetFileName(), from.GetSystemKind(),
                                                  from.GetDatumKind());
    });
    const auto tessel = optional(set.GetTESSELModel(), [](const ODM::DbTESSELModelC& from) {
        return std::make_unique<CVT::TESSELModelC>(
            from.GetName(), from.GetFileName(), from.GetOriginalFileName(),
            static_cast<CVT::TESSELModelC::TESSELModelKindT>(from.GetModelKind()));
    });
    // The method returns a plain owning pointer, so it is wrapped at once to be freed like the
    // other parts. It is a member function, which is why this lambda captures this.
    const auto projection = optional(set.GetProjection(), [this](const ODM::DbProjectionC& from) {
        return std::unique_ptr<CVT::ProjectionC>(OdmProjection2CvtProjection(from));
    });
    // Shared by the three transformation parts below. No parameter hides the helper in this
    // method, so its name needs no qualifier.
    const auto convert = [](const ODM::DbTransformationC& from) {
        return std::make_unique<CVT::TransformationC>(transformation(from));
    };
    const auto datum = optional(set.GetDatumTransformation(), convert);
    const auto projected = optional(set.GetProjectedTransformation(), convert);
    const auto local = optional(set.GetLocalTransformation(), convert);
    // get() yields null for each part the set does not name. The local owners free their objects
    // on return, so the new set must not keep these pointers. Datum, projected and local
    // transformation have the same type, so the compiler would not notice if they were swapped.
    return new CVT::TransformationSetC(
        static_cast<CVT::TransformationSetC::KindT>(set.GetKind()), ellipsoid.get(), geoid.get(), tessel.get(),
        projection.get(), datum.get(), projected.get(), local.get(), set.GetName(),
        static_cast<CVT::TransformationSetC::GeodeticDatumKindT>(set.GetTargetDatum()),
        static_cast<CVT::ResidualDistributionKindT>(set.GetResidualDistributionKind()));
}

} // namespace ABL
