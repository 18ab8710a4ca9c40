/*
 * Checks how a transformation definition becomes a source and a target reference, and how those
 * references decide whether a projection is allowed. Definitions are put together from an
 * ellipsoid, a projection and a geoid model, then wrapped in a GeoTransformationSetC. The last
 * test works on the shared active definition and leaves its directories and transformation set
 * changed, so other tests should not count on their initial values.
 */
#include "GMP_CoordSysDef.h"
#include "GMP_Envelope.h"
#include "GMP_GeoTransformationSet.h"
#include "GMP_ProjectionHelper.h"
#include "GMP_Result.h"
#include "GMP_SpatialReference.h"

#include "CVT_Ellipsoid.h"
#include "CVT_GeoidModel.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"
#include "CVT_TransformationSet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace GMP;

// Semi-major axis in metres and flattening; the tests need no name for it.
const CVT::EllipsoidC kBessel(nullptr, 6377397.155, 1 / 299.1528128);

// Goes through three definitions: an ellipsoid alone gives a geographic target, a geoid model
// without a projection gives an unknown one, and a projection gives a projected one even with a
// geoid model present.
TEST(GeoTransformationSet, TargetReferenceFollowsTheDefinition)
{
    CVT::TransformationSetC ellipsoidOnly;
    ellipsoidOnly.SetReferenceEllipsoid(&kBessel);
    GeoTransformationSetC geographic(ellipsoidOnly);
    EXPECT_EQ(SpatialReferenceC::eGeographic, geographic.GetToSpatialReference()->GetType());
    EXPECT_EQ(kBessel.GetSemiMajorAxis(), geographic.GetToSpatialReference()->GetReferenceEllipsoid()->GetSemiMajorAxis());
    // The ellipsoid is found on the target reference, while the wrapped transformation set no
    // longer reports one.
    EXPECT_EQ(nullptr, geographic.GetTransformationSet().GetReferenceEllipsoid());
    EXPECT_EQ(SpatialReferenceC::eGeographic, geographic.GetFromSpatialReference()->GetType());

    CVT::TransformationSetC withGeoid;
    withGeoid.SetReferenceEllipsoid(&kBessel);
    const CVT::GeoidModelC geoid;
    withGeoid.SetGeoidModel(&geoid);
    GeoTransformationSetC unknown(withGeoid);
    const RefCountPtrC<SpatialReferenceC> target = unknown.GetToSpatialReference();
    EXPECT_EQ(SpatialReferenceC::eUnknown, target->GetType());
    // An unknown target still carries definite kinds, so callers can read them without checking
    // the type first.
    EXPECT_EQ(3, target->GetSystemKind());
    EXPECT_EQ(1, target->GetDatumKind());
    EXPECT_EQ(2, target->GetHeightKind());

    CVT::TransformationSetC projectedDefinition;
    projectedDefinition.SetReferenceEllipsoid(&kBessel);
    CVT::TransverseMercatorPrjParamC tm;
    const CVT::ProjectionC projection(nullptr, &tm);
    projectedDefinition.SetProjection(&projection);
    projectedDefinition.SetGeoidModel(&geoid);
    GeoTransformationSetC projected(projectedDefinition);
    // The raw pointer outlives the temporary smart pointer because the set itself keeps the
    // reference.
    auto* to = dynamic_cast<ProjectedCoordinateSystemC*>(projected.GetToSpatialReference().Get());
    ASSERT_NE(nullptr, to);
    EXPECT_NE(nullptr, to->GetProjection());
    EXPECT_NE(nullptr, to->GetGeoidModel());
    // Only a geoid model was given, so this one must stay null.
    EXPECT_EQ(nullptr, to->GetTESSELModel());

    // Copies share the two references.
    GeoTransformationSetC copy(projected);
    EXPECT_EQ(projected.GetToSpatialReference().Get(), copy.GetToSpatialReference().Get());
}

// The set leads to a projected system on Bessel. A local reference on the same ellipsoid is
// accepted as the target and one on another ellipsoid is refused.
TEST(ProjectionHelper, CanProjectByDatumAndEllipsoid)
{
    CVT::TransformationSetC definition;
    definition.SetReferenceEllipsoid(&kBessel);
    CVT::TransverseMercatorPrjParamC tm;
    const CVT::ProjectionC projection(nullptr, &tm);
    definition.SetProjection(&projection);
    const GeoTransformationSetC set(definition);

    const RefCountPtrC<SpatialReferenceC> wgs84 = new GeographicCoordinateSystemC();
    RefCountPtrC<SpatialReferenceC> localBessel = new ProjectedCoordinateSystemC();
    ASSERT_EQ(S_OK, localBessel->SetReferenceEllipsoid(&kBessel));
    EXPECT_TRUE(ProjectionHelperC::CanProject(wgs84, localBessel, set));

    // Its axis is 990.845 m longer than that of kBessel, a clear mismatch and no rounding matter.
    const CVT::EllipsoidC other(nullptr, 6378388.0, 1 / 297.0);
    RefCountPtrC<SpatialReferenceC> localOther = new ProjectedCoordinateSystemC();
    ASSERT_EQ(S_OK, localOther->SetReferenceEllipsoid(&other));
    EXPECT_FALSE(ProjectionHelperC::CanProject(wgs84, localOther, set));
    // Two local datums on different ellipsoids never convert.
    EXPECT_FALSE(ProjectionHelperC::CanProject(localBessel, localOther, set));
    // A null reference counts as not convertible.
    EXPECT_FALSE(ProjectionHelperC::CanProject(nullptr, localOther, set));
    // Without set references anything goes.
    EXPECT_TRUE(ProjectionHelperC::CanProject(wgs84, localOther, GeoTransformationSetC()));

    ProjectionHelperC helper;
    // Init tells the two refusals apart: a missing reference is an invalid argument, a pair that
    // cannot be converted is a failure.
    EXPECT_EQ(E_INVALIDARG, helper.Init(nullptr, wgs84, set));
    EXPECT_EQ(E_FAIL, helper.Init(wgs84, localOther, set));
}

TEST(EnvelopeProjection, IntoItsOwnReferenceChangesNothing)
{
    const RefCountPtrC<SpatialReferenceC> reference = new ProjectedCoordinateSystemC();
    EnvelopeC box(reference);
    box.SetXYCoords(1, 2, 3, 4);
    const EnvelopeC before(box);
    // The target is a separate object of equal value, so sameness must be judged by value; the
    // envelope then keeps its original reference pointer.
    EXPECT_EQ(S_OK, box.Project(new ProjectedCoordinateSystemC(), GeoTransformationSetC()));
    EXPECT_TRUE(box == before);
    EXPECT_EQ(reference.Get(), box.GetSpatialReference().Get());
    // An envelope whose coordinates were never set projects successfully even into a different
    // kind of system.
    EXPECT_EQ(S_OK, EnvelopeC(reference).Project(new GeographicCoordinateSystemC(), GeoTransformationSetC()));
}

TEST(ActiveCoordSysDef, DirectoriesAndTargetReference)
{
    const RefCountPtrC<CoordSysDefI> active = GetActiveCoordSysDef();
    // Repeated calls return the same object, so a setting made through one pointer is seen through
    // the other.
    EXPECT_EQ(active.Get(), GetActiveCoordSysDef().Get());

    EXPECT_EQ(E_POINTER, active->SetGeoidDirectory(nullptr));
    // 260 characters need 261 bytes with the terminator, one more than the buffer used below.
    EXPECT_EQ(E_INVALIDARG, active->SetGeoidDirectory(std::string(260, 'd').c_str()));
    ASSERT_EQ(S_OK, active->SetGeoidDirectory("/data/geoid"));
    // The path has 11 characters and needs 12 bytes, so 5 are too few.
    char small[5];
    EXPECT_EQ(E_FAIL, active->GetGeoidDirectory(small, sizeof small));
    EXPECT_EQ(E_INVALIDARG, active->GetGeoidDirectory(nullptr, 100));
    char buffer[260];
    ASSERT_EQ(S_OK, active->GetGeoidDirectory(buffer, sizeof buffer));
    EXPECT_STREQ("/data/geoid", buffer);
    ASSERT_EQ(S_OK, active->SetTESSELDirectory(""));
    // One byte is enough for an empty path. The buffer still held the geoid path, so the
    // comparison proves that the terminator was written.
    ASSERT_EQ(S_OK, active->GetTESSELDirectory(buffer, 1));
    EXPECT_STREQ("", buffer);

    // A set without references still yields a non-null reference of unknown type.
    ASSERT_EQ(S_OK, active->SetGeoTransformationSet(GeoTransformationSetC()));
    RefCountPtrC<SpatialReferenceC> target = active->GetSpatialReference();
    EXPECT_EQ(SpatialReferenceC::eUnknown, target->GetType());
    EXPECT_EQ(3, target->GetSystemKind());

    CVT::TransformationSetC definition;
    definition.SetReferenceEllipsoid(&kBessel);
    CVT::TransverseMercatorPrjParamC tm;
    const CVT::ProjectionC projection(nullptr, &tm);
    definition.SetProjection(&projection);
    const GeoTransformationSetC projectedSet(definition);
    ASSERT_EQ(S_OK, active->SetGeoTransformationSet(projectedSet));
    // The same object is expected, not an equal one: the target is shared between the caller's set
    // and the active definition.
    EXPECT_EQ(projectedSet.GetToSpatialReference().Get(), active->GetSpatialReference().Get());
}

} // namespace
