/*
 * Checks the geometry classes with cases small enough to work out by hand: spatial references,
 * points, vectors, transform operands, envelopes, collections, segments and the projection helper.
 * A geometry carries a counted spatial reference, taken from the shared environment when none is
 * given, and operations that join two geometries refuse references that do not match. Missing
 * coordinates are NaN, and many cases pin down which operations accept them. The environment tests
 * at the end tear down and rebuild state shared by the whole process, so they must leave it usable
 * for whatever runs next.
 */
#include "GMP_DataFile.h"
#include "GMP_Envelope.h"
#include "GMP_GeometryEnvironment.h"
#include "GMP_Multipoint.h"
#include "GMP_Numeric.h"
#include "GMP_Point3D.h"
#include "GMP_Point3DCollection.h"
#include "GMP_ProjectionHelper.h"
#include "GMP_Segment.h"
#include "GMP_SpatialReference.h"
#include "GMP_TestSegments.h"
#include "GMP_TransformOperands.h"
#include "GMP_Vector.h"

#include "CVT_Ellipsoid.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace GMP;
using Crs = SDI::CoordinateReferenceSystemC;
constexpr double kGeometryModelPi = 3.14159265358979323846;
// Marks a coordinate as missing. NaN does not equal itself, so the tests look for it with isnan
// and not with EXPECT_EQ.
const double kUnset = GetQuietNAN4Double();

// A minimal concrete segment: the base holds all the behaviour under test.
class PlainSegmentC : public SegmentC {
public:
    TypeT GetGeometryType() const override { return eLine; }
    int32_t GetClosestDistance(const Point3DC&, double&, Dimension) const override { return E_NOTIMPL; }
    int32_t GetEnvelope(EnvelopeC&) const override { return E_NOTIMPL; }
    int32_t Move(const TranslationC&) override { return E_NOTIMPL; }
    int32_t Rotate(const RotationC&, const Point3DC*) override { return E_NOTIMPL; }
    int32_t Scale(const ScaleC&) override { return E_NOTIMPL; }
    int32_t Transform(const TransformationC&) override { return E_NOTIMPL; }
};

// Makes a new object on each call. Two results are equal in content but differ as pointers, which
// lets other tests tell a shared reference from an equal one.
RefCountPtrC<SpatialReferenceC> Projected()
{
    return new ProjectedCoordinateSystemC();
}

RefCountPtrC<SpatialReferenceC> Geographic()
{
    return new GeographicCoordinateSystemC();
}

TEST(SpatialReference, KindsAndValidityByClass)
{
    GeographicCoordinateSystemC geographic;
    EXPECT_EQ(2, geographic.GetSystemKind());
    EXPECT_EQ(0, geographic.GetDatumKind());
    EXPECT_EQ(1, geographic.GetHeightKind());
    ASSERT_NE(nullptr, geographic.GetReferenceEllipsoid());
    EXPECT_EQ(6378137.0, geographic.GetReferenceEllipsoid()->GetSemiMajorAxis());
    EXPECT_EQ(0.0033528106647474805, geographic.GetReferenceEllipsoid()->GetFlattening());
    // A refused value changes nothing: the height kind is still 1 afterwards.
    EXPECT_EQ(E_INVALIDARG, geographic.SetHeightKind(Crs::HeightKindT(2)));
    EXPECT_EQ(1, geographic.GetHeightKind());
    // Setting the whole system at once accepts kinds that the single setters of this class refuse.
    // SetSystemKind(0) still fails below, although 0 is the kind now in force.
    EXPECT_EQ(S_OK, geographic.SetCoordinateReferenceSystem(
                        Crs(Crs::CoordSystemKindT(0), Crs::GeodeticDatumKindT(2), Crs::HeightKindT(2))));
    EXPECT_EQ(0, geographic.GetSystemKind());
    EXPECT_EQ(E_INVALIDARG, geographic.SetSystemKind(Crs::CoordSystemKindT(0)));

    UnknownCoordinateSystemC cartesian(Crs::CoordSystemKindT(1));
    EXPECT_EQ(1, cartesian.GetSystemKind());
    EXPECT_EQ(0, cartesian.GetDatumKind());
    EXPECT_EQ(1, cartesian.GetHeightKind());
    const CVT::EllipsoidC ellipsoid(nullptr, 6378137.0, 0.003);
    // A Cartesian system has no place for an ellipsoid, so the pointer stays null after the
    // refusal.
    EXPECT_EQ(E_FAIL, cartesian.SetReferenceEllipsoid(&ellipsoid));
    EXPECT_EQ(nullptr, cartesian.GetReferenceEllipsoid());
}

TEST(SpatialReference, EqualityComparesTypeKindsEllipsoidAndProjectionExactly)
{
    const RefCountPtrC<SpatialReferenceC> unknown = new UnknownCoordinateSystemC();
    // IsEqual is strict, while CheckSpatialReference lets an unknown system pass beside a
    // projected one. Code that only needs compatible references wants the second.
    EXPECT_FALSE(unknown->IsEqual(Projected()));
    EXPECT_TRUE(ProjectionHelperC::CheckSpatialReference(unknown, Projected()));

    // Two projected references of the same kinds and ellipsoid, with these
    // projections (none for a null parameter set).
    const auto tm = [](double lambda0) {
        auto p = std::make_unique<CVT::TransverseMercatorPrjParamC>();
        p->SetLambda0(lambda0);
        // Converted to the base type here, so that both lambdas return the type the case table
        // holds.
        return std::unique_ptr<CVT::ProjectionParamC>(std::move(p));
    };
    const auto utm = [](uint16_t zone) {
        auto p = std::make_unique<CVT::UtmPrjParamC>();
        p->SetZoneNumber(zone);
        return std::unique_ptr<CVT::ProjectionParamC>(std::move(p));
    };
    struct CaseT {
        const char* name;
        std::unique_ptr<CVT::ProjectionParamC> a, b;
        bool equal;
    };
    // The meridian case uses the double next to 0.2, the smallest change there is, so a comparison
    // with a tolerance would fail it. The last case pairs different parameter classes.
    CaseT cases[] = {
        {"neither has one", nullptr, nullptr, true},
        {"one has none", tm(0.2), nullptr, false},
        {"equal parameters", tm(0.2), tm(0.2), true},
        {"another central meridian", tm(0.2), tm(std::nextafter(0.2, 1.0)), false},
        {"another zone", utm(32), utm(33), false},
        {"another kind", tm(0.0), utm(32), false},
    };
    for (const CaseT& c : cases) {
        RefCountPtrC<ProjectedCoordinateSystemC> a = new ProjectedCoordinateSystemC();
        RefCountPtrC<ProjectedCoordinateSystemC> b = new ProjectedCoordinateSystemC();
        if (c.a) {
            const CVT::ProjectionC projection(u"A", c.a.get());
            ASSERT_EQ(S_OK, a->SetProjection(&projection));
        }
        if (c.b) {
            // The projections are named "A" and "B" even where equality is expected, so the name
            // must not take part in the comparison.
            const CVT::ProjectionC projection(u"B", c.b.get());
            ASSERT_EQ(S_OK, b->SetProjection(&projection));
        }
        // Asked in both directions, because the answer must not depend on which side holds the
        // projection. For two projected references the helper has to agree with IsEqual.
        EXPECT_EQ(c.equal, a->IsEqual(RefCountPtrC<SpatialReferenceC>(b.Get()))) << c.name;
        EXPECT_EQ(c.equal, b->IsEqual(RefCountPtrC<SpatialReferenceC>(a.Get()))) << c.name;
        EXPECT_EQ(c.equal, ProjectionHelperC::CheckSpatialReference(a.Get(), b.Get())) << c.name;
    }

    RefCountPtrC<SpatialReferenceC> g1 = Geographic();
    RefCountPtrC<SpatialReferenceC> g2 = Geographic();
    // The same axis with the flattening moved to the next double: the ellipsoid too is compared
    // exactly.
    const CVT::EllipsoidC nudged(nullptr, 6378137.0, std::nextafter(0.0033528106647474805, 1.0));
    ASSERT_EQ(S_OK, g2->SetReferenceEllipsoid(&nudged));
    EXPECT_FALSE(g1->IsEqual(g2));
    EXPECT_FALSE(g1->IsEqual(nullptr));
}

TEST(SpatialReference, CopiesOwnTheirConversionObjects)
{
    ProjectedCoordinateSystemC source;
    CVT::TransverseMercatorPrjParamC tm;
    const CVT::ProjectionC projection(nullptr, &tm);
    ASSERT_EQ(S_OK, source.SetProjection(&projection));
    ProjectedCoordinateSystemC copy(source);
    // Dropping the source's projection must not reach the copy, which would happen if both pointed
    // to one object.
    ASSERT_EQ(S_OK, source.SetProjection(nullptr));
    EXPECT_NE(nullptr, copy.GetProjection());
    EXPECT_EQ(nullptr, source.GetProjection());
}

TEST(GeometryBase, DefaultReferenceIsAdoptedAndAssignmentSharesByRule)
{
    Point3DC point(1, 2, 3);
    const RefCountPtrC<SpatialReferenceC> adopted = point.GetSpatialReference();
    // Compares pointers: the point holds the environment's own default object, not an equal copy.
    EXPECT_EQ(GeometryEnvironmentC::GetDefaultSpatialReference(0).Get(), adopted.Get());
    EXPECT_EQ(3, adopted->GetSystemKind());
    // Null is refused, so this call cannot leave a geometry without a reference.
    EXPECT_EQ(E_INVALIDARG, point.SetSpatialReference(nullptr));

    // A typed source reference is shared; an unknown one only when it differs.
    Point3DC typed(0, 0, 0);
    const RefCountPtrC<SpatialReferenceC> geographic = Geographic();
    EXPECT_EQ(S_OK, typed.SetSpatialReference(geographic));
    Point3DC target(5, 5, 5);
    target = typed;
    EXPECT_EQ(geographic.Get(), target.GetSpatialReference().Get());

    Point3DC unknownSource(0, 0, 0);
    EXPECT_EQ(S_OK, unknownSource.SetSpatialReference(new UnknownCoordinateSystemC()));
    Point3DC keeps(0, 0, 0);
    const RefCountPtrC<SpatialReferenceC> own = Projected();
    EXPECT_EQ(S_OK, keeps.SetSpatialReference(own));
    // The projected reference survives an assignment from a point whose reference is unknown, so
    // the more telling one is not lost.
    keeps = unknownSource;
    EXPECT_EQ(own.Get(), keeps.GetSpatialReference().Get());
}

TEST(GeometryBase, CopyIsAFreshCountedObject)
{
    RefCountPtrC<Point3DC> heap = new Point3DC(1, 2, 3);
    RefCountPtrC<Point3DC> second = heap;
    Point3DC copy(*heap);
    // The count belongs to the object, not to its value: the source has two holders, yet the copy
    // starts at 0. Likewise the heap mark is not copied, as this copy lives on the stack.
    EXPECT_EQ(0u, copy.GetReferenceCount());
    EXPECT_FALSE(copy.IsOnHeapAllocated());
    EXPECT_TRUE(copy.IsDirty());
}

TEST(Vertex, EmptinessEqualityAndDirtyMark)
{
    Point3DC heightOnly(kUnset, kUnset, 5);
    // A height alone makes a point non-empty, while x without y does not.
    EXPECT_FALSE(heightOnly.IsEmpty());
    double x = 0, y = 0, z = 0;
    EXPECT_EQ(S_OK, heightOnly.GetCoords(&x, &y, &z));
    EXPECT_TRUE(std::isnan(x));
    EXPECT_EQ(5.0, z);
    EXPECT_TRUE(Point3DC(4, kUnset, kUnset).IsEmpty());

    Point3DC a(1, kUnset, 2);
    Point3DC b(1, kUnset, 2);
    // The missing y on both sides counts as equal, which a plain == on the doubles would deny. The
    // identifier takes part too, as the next step shows.
    EXPECT_TRUE(a == b);
    b.SetID(5);
    EXPECT_FALSE(a == b);

    // Emptying also resets the dirty mark; setting any one coordinate, here x, brings it back.
    a.SetEmpty();
    EXPECT_FALSE(a.IsDirty());
    a.SetX(1);
    EXPECT_TRUE(a.IsDirty());
}

TEST(Point, DistancesByDimension)
{
    Point3DC a(0, 0, 0);
    Point3DC b(3, 4, 12);
    double d = 0;
    // The qualified call reaches the base version, which does compute in space: 9 + 16 + 144 =
    // 169, root 13. The point's own version answers E_NOTIMPL for 3D.
    EXPECT_EQ(S_OK, a.VertexC::GetClosestDistance(b, d, GeometryC::eDim3D));
    EXPECT_DOUBLE_EQ(13.0, d);
    EXPECT_EQ(E_INVALIDARG, a.VertexC::GetClosestDistance(b, d, GeometryC::Dimension(3)));
    EXPECT_EQ(E_NOTIMPL, a.GetClosestDistance(b, d, GeometryC::eDim3D));
    // The missing height does not matter in plan: 9 + 16 = 25, root 5.
    EXPECT_EQ(S_OK, a.GetClosestDistance(Point3DC(3, 4, kUnset), d, GeometryC::eDim2D));
    EXPECT_DOUBLE_EQ(5.0, d);
    Point3DC other(3, 4, 0);
    EXPECT_EQ(S_OK, other.SetSpatialReference(Geographic()));
    // Two errors to keep apart: here the references differ. Below both points are geographic, so
    // the references match, and it is the system itself that allows no plan distance.
    EXPECT_EQ(GMP_E_SPATIAL_REFERENCE, a.GetClosestDistance(other, d, GeometryC::eDim2D));
    Point3DC inGeographic(1, 1, 1);
    EXPECT_EQ(S_OK, inGeographic.SetSpatialReference(Geographic()));
    EXPECT_EQ(GMP_E_COORD_SYSTEM, inGeographic.GetClosestDistance(other, d, GeometryC::eDim2D));
}

TEST(Point, TransformsApplyOnlyOnExactSuccess)
{
    Point3DC heightOnly(kUnset, kUnset, 5);
    // Coordinates that are missing are left out and stay missing, while the height moves from 5 to
    // 6. A point with no coordinates at all is refused instead.
    EXPECT_EQ(S_OK, heightOnly.Move(TranslationC(1, 1, 1)));
    EXPECT_EQ(6.0, heightOnly.GetZ());
    EXPECT_TRUE(std::isnan(heightOnly.GetX()));

    Point3DC empty;
    EXPECT_EQ(GMP_E_EMPTY, empty.Move(TranslationC(1, 1, 1)));

    Point3DC plan(1, 0, kUnset);
    // The first angle needs a height, which this point lacks, so the call fails and x stays 1. A
    // turn by the third angle alone accepts such a point, as the rotation test further down shows.
    EXPECT_EQ(GMP_E_COORD_SYSTEM, plan.Rotate(RotationC(0.1, 0, 0), nullptr));
    EXPECT_EQ(1.0, plan.GetX());
    EXPECT_EQ(S_OK, plan.Scale(ScaleC(2, 0, 1)));
    EXPECT_EQ(2.0, plan.GetX());
}

TEST(Point, EnvelopeIntoAnEnvelopeThatHoldsAnotherReference)
{
    Point3DC point(1, 2, 3);
    EXPECT_EQ(S_OK, point.SetSpatialReference(Projected()));
    // The envelope starts with a geographic reference on purpose. GetEnvelope overwrites it with
    // the point's own reference object and does not refuse the mismatch, as Union would.
    EnvelopeC scratch(Geographic());
    ASSERT_EQ(S_OK, point.GetEnvelope(scratch));
    EXPECT_FALSE(scratch.IsEmpty());
    EXPECT_EQ(1.0, scratch.GetXMin());
    EXPECT_EQ(3.0, scratch.GetZMax());
    EXPECT_EQ(point.GetSpatialReference().Get(), scratch.GetSpatialReference().Get());
}

TEST(Vector, AnglesAndLengths)
{
    struct Case {
        double x, y, z;
        double azimuth, mathAngle, inclination, plan, space;
    };
    // Azimuth runs clockwise from the y axis, the mathematical angle counter-clockwise from the x
    // axis: (1, 0, 0) gives pi/2 and 0. Inclination is measured from the z axis, so a horizontal
    // vector has pi/2. A vertical vector has no direction in plan, and both angles are then 3
    // pi/2. Without a height, inclination and space length are NaN while the plan values remain.
    const Case cases[] = {
        {0, 0, 5, 3 * kGeometryModelPi / 2, 3 * kGeometryModelPi / 2, 0, 0, 5},
        {1, 0, 0, kGeometryModelPi / 2, 0, kGeometryModelPi / 2, 1, 1},
        {0, -1, 0, kGeometryModelPi, 3 * kGeometryModelPi / 2, kGeometryModelPi / 2, 1, 1},
        {3, 4, kUnset, std::atan2(3.0, 4.0), std::atan2(4.0, 3.0), kUnset, 5, kUnset},
    };
    for (const Case& c : cases) {
        const VectorC v(c.x, c.y, c.z);
        // Takes two NaN as a match, because a missing result is the expected one in some rows.
        const auto same = [](double expected, double actual) {
            return (std::isnan(expected) && std::isnan(actual)) || std::fabs(expected - actual) < 1e-12;
        };
        EXPECT_TRUE(same(c.azimuth, v.GetAzimuth())) << c.x << "," << c.y;
        EXPECT_TRUE(same(c.mathAngle, v.GetMathAngle())) << c.x << "," << c.y;
        EXPECT_TRUE(same(c.inclination, v.GetInclination())) << c.x << "," << c.y;
        EXPECT_TRUE(same(c.plan, v.GetLength(GeometryC::eDim2D)));
        EXPECT_TRUE(same(c.space, v.GetLength(GeometryC::eDim3D)));
        // GetLength has no return code, so a dimension it does not know shows as NaN.
        EXPECT_TRUE(std::isnan(v.GetLength(GeometryC::Dimension(3))));
    }
    EXPECT_TRUE(VectorC(kUnset, 4, kUnset).IsEmpty());
    EXPECT_EQ(E_FAIL, VectorC(kUnset, 4, kUnset).GetComponents(nullptr, nullptr, nullptr));
    EXPECT_FALSE(VectorC(kUnset, kUnset, 2).IsEmpty());
}

TEST(TransformOperands, RotationConventionsAndMissingCoordinates)
{
    Point3DC p[1] = {Point3DC(1, 0, kUnset)};
    const RotationC quarter(0, 0, kGeometryModelPi / 2);
    // Source and target are the same array, so rotating in place must work. A positive quarter
    // turn takes (1, 0) to (0, -1), that is, clockwise in plan.
    ASSERT_EQ(S_OK, quarter.Rotate(1, p, p, nullptr));
    EXPECT_NEAR(0.0, p[0].GetX(), 1e-15);
    EXPECT_NEAR(-1.0, p[0].GetY(), 1e-15);
    EXPECT_TRUE(std::isnan(p[0].GetZ()));

    Point3DC q[1] = {Point3DC(kUnset, 2, 3)};
    // A turn in plan mixes x and y, so a missing x makes it impossible. The zero rotation below
    // needs no mixing, succeeds and leaves the gap as it was.
    EXPECT_EQ(GMP_E_EMPTY, quarter.Rotate(1, q, q, nullptr));
    EXPECT_EQ(S_OK, RotationC().Rotate(1, q, q, nullptr));
    EXPECT_TRUE(std::isnan(q[0].GetX()));
    EXPECT_EQ(2.0, q[0].GetY());

    EXPECT_EQ(E_INVALIDARG, quarter.Rotate(0, p, p, nullptr));

    // The matrix store is shared: an inverse request overwrites a forward one.
    const RotationC r(0.1, 0.2, 0.3);
    const double* forward = r.GetRotationMatrix(false);
    // Copied out at once: after the inverse request `forward` points to the inverse matrix.
    // Elements 1 and 3 of the nine are mirrored across the diagonal, and the inverse of a rotation
    // is its transpose.
    const double f01 = forward[1];
    const double* inverse = r.GetRotationMatrix(true);
    EXPECT_EQ(forward, inverse);
    EXPECT_EQ(f01, inverse[3]);

    // A centre in another system kind is refused.
    Point3DC centre(0, 0, 0);
    EXPECT_EQ(S_OK, centre.SetSpatialReference(Geographic()));
    Point3DC s[1] = {Point3DC(1, 1, 1)};
    // The centre is geographic while the point has the default, projected reference.
    EXPECT_EQ(GMP_E_SPATIAL_REFERENCE, quarter.Rotate(1, s, s, &centre));
}

TEST(TransformOperands, TransformAndItsInverse)
{
    // The order is scale, rotate, translate: (1, 0) becomes (2, 0), then (0, -2), then (10, -2).
    // Translating first would give (0, -22). The inverse undoes the steps backwards and returns to
    // (1, 0).
    const TransformationC t(TranslationC(10, 0, 0), RotationC(0, 0, kGeometryModelPi / 2), ScaleC(2, 2, 2));
    Point3DC p[1] = {Point3DC(1, 0, 0)};
    ASSERT_EQ(S_OK, t.Transform(1, p, p));
    EXPECT_NEAR(10.0, p[0].GetX(), 1e-12);
    EXPECT_NEAR(-2.0, p[0].GetY(), 1e-12);
    ASSERT_EQ(S_OK, t.TransformInverse(1, p, p));
    EXPECT_NEAR(1.0, p[0].GetX(), 1e-12);
    EXPECT_NEAR(0.0, p[0].GetY(), 1e-12);

    // A factor of 0 cannot be undone, so the inverse fails and the output keeps its 7. Forward it
    // is allowed and flattens y to 0.
    const ScaleC zero(2, 0, 1);
    Point3DC in[1] = {Point3DC(1, 1, 1)};
    Point3DC out[1] = {Point3DC(7, 7, 7)};
    EXPECT_EQ(E_FAIL, zero.ScaleInverse(1, in, out));
    EXPECT_EQ(7.0, out[0].GetX());
    EXPECT_EQ(S_OK, zero.Scale(1, in, out));
    EXPECT_EQ(0.0, out[0].GetY());
}

TEST(Envelope, SettersUnionContainmentOverlap)
{
    EnvelopeC e;
    EXPECT_TRUE(e.IsEmpty());
    // The first bound set on an axis serves as both minimum and maximum. The envelope still counts
    // as empty until the other plan axis has a value too.
    e.SetXMin(5);
    EXPECT_EQ(5.0, e.GetXMax());
    EXPECT_TRUE(e.IsEmpty());
    e.SetYMin(1);
    EXPECT_FALSE(e.IsEmpty());

    EnvelopeC a;
    a.SetXYCoords(0, 0, 1, 1);
    EnvelopeC b;
    b.SetXYCoords(2, -1, 3, 0.5);
    // The boxes do not touch, so the result also spans the gap between them: x from 0 to 3, y from
    // -1 to 1.
    ASSERT_EQ(S_OK, a.Union(b));
    EXPECT_EQ(0.0, a.GetXMin());
    EXPECT_EQ(3.0, a.GetXMax());
    EXPECT_EQ(-1.0, a.GetYMin());
    EXPECT_EQ(1.0, a.GetYMax());

    EnvelopeC unit;
    unit.SetXYCoords(0, 0, 1, 1);
    bool inside = false;
    // The corner belongs to the box, and a missing height does not matter in plan.
    EXPECT_EQ(S_OK, unit.Contains(Point3DC(1, 1, kUnset), inside, GeometryC::eDim2D));
    EXPECT_TRUE(inside);
    PlainSegmentC segment;
    EXPECT_EQ(S_OK, segment.SetFromPoint(Point3DC(0, 0, 0)));
    EXPECT_EQ(S_OK, segment.SetToPoint(Point3DC(1, 1, 0)));
    // The segment lies within the unit box, so the refusal is about the kind of geometry and not
    // its position.
    EXPECT_EQ(E_INVALIDARG, unit.Contains(segment, inside, GeometryC::eDim2D));

    EnvelopeC touching;
    touching.SetXYCoords(1, 0, 2, 1);
    bool overlapping = false;
    // The boxes share just the edge at x = 1, and that already counts as overlapping.
    EXPECT_EQ(S_OK, unit.Overlaps(touching, overlapping, GeometryC::eDim2D));
    EXPECT_TRUE(overlapping);

    EXPECT_TRUE(EnvelopeC() == EnvelopeC());
    EnvelopeC moved(unit);
    EXPECT_EQ(S_OK, moved.Move(TranslationC(1, 0, 0)));
    EXPECT_FALSE(moved == unit);

    Point3DC centre;
    ASSERT_EQ(S_OK, unit.GetCenterPoint(centre));
    // `unit` was given plan bounds only, so its centre has no height.
    EXPECT_TRUE(std::isnan(centre.GetZ()));

    EnvelopeC foreign(Geographic());
    foreign.SetXYCoords(0, 0, 1, 1);
    EXPECT_EQ(GMP_E_SPATIAL_REFERENCE, unit.Union(foreign));
}

TEST(PointCollection, IndexRulesAndEmptyPoints)
{
    Point3DCollectionC c;
    const Point3DC two[] = {Point3DC(1, 1, 1), Point3DC(2, 2, 2)};
    ASSERT_EQ(S_OK, c.AddPoints(2, two));
    EXPECT_EQ(nullptr, c.GetPoint(c.GetPointCount()));
    // The point count is a valid place to insert, meaning the end, but one past it is not.
    // GetPoint has nothing at that same index and answers null.
    EXPECT_EQ(S_OK, c.InsertPoints(2, two, c.GetPointCount()));
    EXPECT_EQ(E_INVALIDARG, c.InsertPoints(2, two, c.GetPointCount() + 1));
    // The collection now holds 2 + 2 = 4 points. Removing 4 from index 1 would run past the end
    // and is refused as a whole; from index 0 it empties the collection.
    EXPECT_EQ(E_INVALIDARG, c.RemovePoints(1, c.GetPointCount()));
    EXPECT_EQ(S_OK, c.RemovePoints(0, c.GetPointCount()));
    EXPECT_TRUE(c.IsEmpty());

    const Point3DC empty;
    // A single empty point is refused by AddPoint, yet the batch call takes it and counts it.
    EXPECT_EQ(E_FAIL, c.AddPoint(empty));
    EXPECT_EQ(S_OK, c.AddPoints(1, &empty));
    EXPECT_EQ(1u, c.GetPointCount());

    Point3DC foreign(1, 1, 1);
    EXPECT_EQ(S_OK, foreign.SetSpatialReference(Geographic()));
    EXPECT_EQ(GMP_E_SPATIAL_REFERENCE, c.AddPoint(foreign));
}

TEST(Multipoint, EnableFlagsAndObjectSizeLimit)
{
    MultipointC set;
    EXPECT_TRUE(set.IsEmpty());
    ASSERT_EQ(S_OK, set.AddPoint(Point3DC(1, 1, 1)));
    EXPECT_EQ(1u, set.GetEnabledPointCount());
    EXPECT_EQ(S_OK, set.EnablePoint(false, 0, 1));
    EXPECT_FALSE(set.IsEnabled(0));
    // Replacing a point enables it again, so a caller who wants it to stay disabled must repeat
    // EnablePoint.
    EXPECT_EQ(S_OK, set.UpdatePoint(0, Point3DC(2, 2, 2)));
    EXPECT_TRUE(set.IsEnabled(0));
    const Point3DC one(3, 3, 3);
    // Unlike Point3DCollectionC, a multipoint does not accept its point count as a place to
    // insert.
    EXPECT_EQ(E_INVALIDARG, set.InsertPoints(1, &one, set.GetPointCount()));
    EXPECT_EQ(E_NOTIMPL, set.Move(TranslationC()));

    double d = 0;
    EXPECT_EQ(E_INVALIDARG, set.GetClosestDistance(Point3DC(1, kUnset, 1), d, GeometryC::eDim2D));
    // The distance was 0 before the refused call, so the failure itself sets it to NaN.
    EXPECT_TRUE(std::isnan(d));

    // Fill close to the limit, then a batch that would pass it is undone.
    std::vector<Point3DC> batch(100, Point3DC(1, 2, 3));
    // Each point costs its own stream size plus 4 bytes. The loop adds a batch while a whole one
    // still fits into 30000, so the batch after it must overrun.
    while (set.GetStreamSize() + 100 * (batch[0].GetStreamSize() + 4) <= 30000) {
        ASSERT_EQ(S_OK, set.AddPoints(100, batch.data()));
    }
    const uint32_t before = set.GetPointCount();
    EXPECT_EQ(E_FAIL, set.AddPoints(100, batch.data()));
    EXPECT_EQ(before, set.GetPointCount());
    // The enable flags have to be rolled back together with the points, or the two counts would
    // part.
    EXPECT_EQ(before, set.GetEnabledPointCount() + 0);
}

TEST(Segment, EndPointsTakeTheSegmentsReference)
{
    PlainSegmentC segment;
    EXPECT_TRUE(segment.IsEmpty());
    ASSERT_EQ(S_OK, segment.SetFromPoint(Point3DC(0, 0, 0)));
    EXPECT_TRUE(segment.IsEmpty());
    ASSERT_EQ(S_OK, segment.SetToPoint(Point3DC(1, 1, 1)));
    EXPECT_FALSE(segment.IsEmpty());
    // The same object, not an equal one: an end point shares the reference of its segment.
    EXPECT_EQ(segment.GetSpatialReference().Get(), segment.GetFromPoint()->GetSpatialReference().Get());

    Point3DC foreign(5, 5, 5);
    EXPECT_EQ(S_OK, foreign.SetSpatialReference(Geographic()));
    EXPECT_EQ(GMP_E_SPATIAL_REFERENCE, segment.SetToPoint(foreign));
    // The refused call left the earlier end point in place.
    EXPECT_EQ(1.0, segment.GetToPoint()->GetX());
    // The base class measures nothing: the ends are (0, 0, 0) and (1, 1, 1), yet the length is 0.
    EXPECT_EQ(0.0, segment.GetLength());
    EXPECT_EQ(0.0, segment.GetArea());

    EXPECT_TRUE(segment.IsDirty());
    PlainSegmentC copy;
    copy = segment;
    // Assignment gives the copy end points of its own, so moving one of them does not move the
    // source.
    EXPECT_EQ(S_OK, copy.SetToPoint(Point3DC(9, 9, 9)));
    EXPECT_EQ(1.0, segment.GetToPoint()->GetX());
    segment.SetEmpty();
    EXPECT_FALSE(segment.IsDirty());
    EXPECT_TRUE(segment.IsEmpty());
}

TEST(ProjectionHelper, ProjectedSystemForAnArea)
{
    struct Case {
        double xMin, yMin, xMax, yMax;
        double lambda0, phi0, width;
    };
    // The origin is the middle of the area and the width is half its extent in x. For x from 0 to
    // 0.02 that is 0.01, with 1e-10 on top; for the whole globe it is pi with nothing added.
    const Case cases[] = {
        {-kGeometryModelPi, -kGeometryModelPi / 2, kGeometryModelPi, kGeometryModelPi / 2, 0, 0, 3.141592653589793},
        {0, 0, 0.02, 0.01, 0.01, 0.005, 0.0100000001},
    };
    for (const Case& c : cases) {
        EnvelopeC area(Geographic());
        area.SetXYCoords(c.xMin, c.yMin, c.xMax, c.yMax);
        RefCountPtrC<SpatialReferenceC> result;
        ASSERT_EQ(S_OK, ProjectionHelperC::CreateProjectedCoordinateSystem(area, result));
        // The result arrives as a base pointer. The casts are checked for null, so another class
        // of system or projection fails the test instead of crashing it.
        auto* projected = dynamic_cast<ProjectedCoordinateSystemC*>(result.Get());
        ASSERT_NE(nullptr, projected);
        EXPECT_EQ(3, projected->GetSystemKind());
        ASSERT_NE(nullptr, projected->GetReferenceEllipsoid());
        const auto* tm =
            dynamic_cast<const CVT::TransverseMercatorPrjParamC*>(projected->GetProjection()->GetProjectionParameters());
        ASSERT_NE(nullptr, tm);
        EXPECT_NEAR(c.lambda0, tm->GetLambda0(), 1e-15);
        EXPECT_NEAR(c.phi0, tm->GetPhi0(), 1e-15);
        EXPECT_NEAR(c.width, tm->GetZoneWidth(), 1e-15);
        EXPECT_EQ(1.0, tm->GetScale0());
    }
    RefCountPtrC<SpatialReferenceC> none;
    // An envelope without coordinates has no middle to project around.
    EXPECT_EQ(E_INVALIDARG, ProjectionHelperC::CreateProjectedCoordinateSystem(EnvelopeC(Geographic()), none));
}

TEST(Environment, SwapFileLifecycle)
{
    // Earlier tests of the process may have opened the swap file already:
    // start from a fresh environment whose swap file is the test's own.
    GeometryEnvironmentC::UnInitialize();
    test::UseTestSwapFile();
    GeometryEnvironmentC* environment = GeometryEnvironmentC::Instance();
    ASSERT_NE(nullptr, environment);
    // Asked with false, the environment hands out the swap file object without opening it; with
    // true it opens it, and asking again returns the same object.
    DataFileC* unopened = environment->GetSwapFile(false);
    ASSERT_NE(nullptr, unopened);
    EXPECT_FALSE(unopened->IsFileOpen());
    DataFileC* first = environment->GetSwapFile(true);
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(first->IsFileOpen());
    EXPECT_EQ(first, environment->GetSwapFile(true));
    // Kept as a string of its own, since the name is still needed after the environment that
    // supplied it has been torn down.
    const std::string name = environment->GetSwapFilename();
    EXPECT_EQ(0, ::access(name.c_str(), F_OK));

    GeometryEnvironmentC::UnInitialize();
    // Tearing the environment down also removes the swap file from the disk.
    EXPECT_NE(0, ::access(name.c_str(), F_OK));
    // There are no default references between UnInitialize and the next Instance call, which sets
    // them up again.
    EXPECT_FALSE(GeometryEnvironmentC::GetDefaultSpatialReference(0));
    ASSERT_NE(nullptr, GeometryEnvironmentC::Instance());
    EXPECT_TRUE(GeometryEnvironmentC::GetDefaultSpatialReference(2));
    EXPECT_NE(0, IsNAN(GetQuietNAN4Double()));
    EXPECT_EQ(0, IsNAN(0.0));
}

TEST(Environment, ASwapFileThatCanBeNeitherOpenedNorCreatedIsNone)
{
    GeometryEnvironmentC::UnInitialize();
    TestSupport::TempDir directory("geomswapmissing");
    // The directory "missing" is not made, so the file can be neither opened nor created under
    // this name.
    const std::string name = (directory / "missing" / "swap.dat").string();
    GeometryEnvironmentC* environment = GeometryEnvironmentC::Instance();
    ASSERT_EQ(S_OK, environment->SetSwapFilename(name.c_str()));
    // The failure shows as a null pointer when an open file is asked for. The file object itself
    // still exists and can be had with false, closed.
    EXPECT_EQ(nullptr, environment->GetSwapFile(true));
    EXPECT_FALSE(environment->GetSwapFile(false)->IsFileOpen());
    // The next tests find the environment as the library's load leaves it.
    GeometryEnvironmentC::UnInitialize();
    GeometryEnvironmentC::Initialize();
}

} // namespace
