// Planes: distances against a direct computation, projection of points,
// containment within a perimeter for level, tilted and vertical planes, and
// re-projection with the perimeter.

#include "GMP_Envelope.h"
#include "GMP_GeoTransformationSet.h"
#include "GMP_MultipointCurve.h"
#include "GMP_Numeric.h"
#include "GMP_Plane.h"
#include "GMP_Result.h"
#include "GMP_SpatialReference.h"
#include "GMP_Stream.h"
#include "GMP_TestProjection.h"
#include "GMP_TransformOperands.h"
#include "GMP_Vector.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <random>

namespace {

using namespace GMP;
using namespace GMP::test;

using Vec = std::array<double, 3>;

double Dot(const Vec& a, const Vec& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec Cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Needs a non-zero vector; a zero one would divide by 0 and give NaN components.
Vec Unit(const Vec& a)
{
    const double l = std::sqrt(Dot(a, a));
    return {a[0] / l, a[1] / l, a[2] / l};
}

// Uses EXPECT because an ASSERT macro returns without a value and cannot stand in a function that
// returns a plane. A failed Create is reported and the test goes on.
PlaneC MakePlane(const Vec& p, const Vec& n)
{
    PlaneC plane;
    EXPECT_EQ(S_OK, plane.Create(Point3DC(p[0], p[1], p[2]), VectorC(n[0], n[1], n[2])));
    return plane;
}

// Compares three distance modes and the projected foot with plain vector formulas for 200 random
// planes. The normals are left unscaled, so a result that missed the division by the normal's
// length would show.
TEST(Plane, DistancesAgreeWithADirectComputation)
{
    // The fixed seed repeats the same sequence on each run, so the k printed on failure identifies
    // the case.
    std::mt19937 random(213);
    std::uniform_real_distribution<double> coordinate(-50.0, 50.0);
    for (int k = 0; k < 200; ++k) {
        const Vec p = {coordinate(random), coordinate(random), coordinate(random)};
        const Vec n = {coordinate(random), coordinate(random), coordinate(random)};
        const Vec q = {coordinate(random), coordinate(random), coordinate(random)};
        const PlaneC plane = MakePlane(p, n);
        const Vec d = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
        // This is the distance along the normal times the normal's length. For n = (0, 0, 2) and a
        // point 3 above the plane it is 6, and dividing by 2 gives 3 again.
        const double along = Dot(d, n);
        // Where a vertical line, a horizontal line in the normal's plan
        // direction, and the normal through q meet the plane.
        const double vertical = std::fabs(along / n[2]);
        // A unit step in the normal's plan direction changes the dot product by hypot(n[0], n[1]),
        // so this quotient is the number of units needed to reach the plane.
        const double horizontal = std::fabs(along / std::hypot(n[0], n[1]));
        const double perpendicular = std::fabs(along) / std::sqrt(Dot(n, n));
        const Point3DC point(q[0], q[1], q[2]);
        // Starts at a value no distance can have, so a call that returned S_OK without writing a
        // result would fail the comparison.
        double distance = -1.0;
        ASSERT_EQ(S_OK, plane.GetClosestDistance(point, distance, GeometryC::eDimHeight));
        // The tolerance grows with the distance, because a normal with a small Z component makes
        // the vertical distance very large.
        EXPECT_NEAR(vertical, distance, 1e-9 * std::max(1.0, vertical)) << k;
        ASSERT_EQ(S_OK, plane.GetClosestDistance(point, distance, GeometryC::eDim2D));
        EXPECT_NEAR(horizontal, distance, 1e-9 * std::max(1.0, horizontal)) << k;
        ASSERT_EQ(S_OK, plane.GetClosestDistance(point, distance, GeometryC::eDim3D));
        EXPECT_NEAR(perpendicular, distance, 1e-9) << k;

        // The foot lies on the plane, straight along the normal from q.
        Point3DC foot;
        // Set beforehand to show that the projection replaces the coordinates and leaves the ID
        // alone.
        foot.SetID(7);
        ASSERT_EQ(S_OK, plane.ProjectPointToPlane(point, foot));
        EXPECT_EQ(7, foot.GetID());
        const Vec f = {foot.GetX(), foot.GetY(), foot.GetZ()};
        EXPECT_NEAR(0.0, Dot({f[0] - p[0], f[1] - p[1], f[2] - p[2]}, Unit(n)), 1e-9);
        // The cross product with the unit normal is as long as the sideways part of the move from
        // foot to q, which must vanish.
        const Vec moved = Cross({q[0] - f[0], q[1] - f[1], q[2] - f[2]}, Unit(n));
        EXPECT_NEAR(0.0, std::sqrt(Dot(moved, moved)), 1e-9);
    }
}

TEST(Plane, LevelAndVerticalPlanes)
{
    const PlaneC level = MakePlane({1, 2, 3}, {0, 0, 2});
    double distance = 0.0;
    ASSERT_EQ(S_OK, level.GetClosestDistance(Point3DC(1, 2, 6), distance, GeometryC::eDimHeight));
    EXPECT_EQ(3.0, distance);
    // A horizontal line from a point off a level plane never meets it, so there is no 2D distance
    // to report. For a point already at height 3 the answer is 0, and the next call succeeds.
    EXPECT_EQ(GMP_E_PLANE_HORIZONTAL, level.GetClosestDistance(Point3DC(1, 2, 6), distance, GeometryC::eDim2D));
    ASSERT_EQ(S_OK, level.GetClosestDistance(Point3DC(9, 9, 3), distance, GeometryC::eDim2D));
    EXPECT_EQ(0.0, distance);
    EXPECT_EQ(E_INVALIDARG, level.GetClosestDistance(Point3DC(1, 2, 6), distance, GeometryC::Dimension(3)));
    EXPECT_EQ(E_INVALIDARG,
              level.GetClosestDistance(Point3DC(1, 2, GetQuietNAN4Double()), distance, GeometryC::eDim3D));

    const PlaneC wall = MakePlane({0, 0, 0}, {3, 0, 0});
    // The counterpart for the wall x = 0: a vertical line beside it never reaches it, while the
    // horizontal distance is 2 whatever the point's Y and Z and the normal's length of 3.
    EXPECT_EQ(GMP_E_PLANE_VERTICAL, wall.GetClosestDistance(Point3DC(2, 5, 7), distance, GeometryC::eDimHeight));
    ASSERT_EQ(S_OK, wall.GetClosestDistance(Point3DC(2, 5, 7), distance, GeometryC::eDim2D));
    EXPECT_EQ(2.0, distance);

    const PlaneC origin = MakePlane({0, 0, 0}, {0, 0, 2});
    Point3DC foot;
    ASSERT_EQ(S_OK, origin.ProjectPointToPlane(Point3DC(5, 5, 3), foot));
    EXPECT_EQ(Point3DC(5, 5, 0), foot);
}

TEST(Plane, CreationAndFixedAnswers)
{
    PlaneC plane;
    EXPECT_TRUE(plane.IsEmpty());
    EXPECT_EQ(nullptr, plane.GetFromPoint());
    double distance = 0.0;
    EXPECT_EQ(GMP_E_EMPTY, plane.GetClosestDistance(Point3DC(0, 0, 0), distance, GeometryC::eDim3D));
    // With two points the normal runs from the first to the second and keeps its length: (1, 1, 3)
    // - (1, 1, 1) = (0, 0, 2).
    ASSERT_EQ(S_OK, plane.Create(Point3DC(1, 1, 1), Point3DC(1, 1, 3)));
    VectorC normal;
    ASSERT_EQ(S_OK, plane.QueryNormal(normal));
    EXPECT_EQ(2.0, normal.GetZ());
    // Refused input must leave the plane as it was. These three calls follow a successful Create
    // for that reason, and the from point is still (1, 1, 1) after them.
    EXPECT_EQ(E_INVALIDARG, plane.Create(Point3DC(4, 4, 4), Point3DC(4, 4, 4)));
    EXPECT_EQ(E_INVALIDARG, plane.Create(Point3DC(4, 4, 4), VectorC(0, 0, 0)));
    EXPECT_EQ(GMP_E_EMPTY, plane.Create(Point3DC(), VectorC(0, 0, 1)));
    EXPECT_EQ(Point3DC(1, 1, 1), *plane.GetFromPoint());

    EnvelopeC envelope(nullptr);
    // Gives the envelope an extent first, so that IsEmpty afterwards shows that the failing call
    // cleared it.
    envelope.SetXYCoords(0, 0, 1, 1);
    EXPECT_EQ(GMP_E_COORD_SYSTEM, plane.GetEnvelope(envelope));
    EXPECT_TRUE(envelope.IsEmpty());
    StreamC stream(100);
    EXPECT_EQ(E_NOTIMPL, plane.Save(stream, true, true));
    EXPECT_EQ(0u, plane.GetStreamSize());
    EXPECT_EQ(E_NOTIMPL, plane.Move(TranslationC(1, 0, 0)));
    EXPECT_EQ(18, plane.GetGeometryType());

    // The copy must not depend on its source: emptying the original leaves it filled.
    PlaneC copy(plane);
    plane.SetEmpty();
    EXPECT_FALSE(copy.IsEmpty());
}

// A square of half side `half` in the plane through p with normal n, as a
// closed multipoint curve; u and v span the plane.
struct SquareInPlaneT {
    Vec p, u, v;

    // Crossing n with a helper axis gives a direction in the plane. The helper must not be
    // parallel to n, or the product is zero and cannot be scaled, so normals with a large Z
    // component use X instead of Z. For n = (0, 0, 1) this gives u = (0, 1, 0) and v = (-1, 0, 0).
    // The limit applies to n as passed, so a normal straight along Z needs a length of at least
    // 0.9.
    SquareInPlaneT(const Vec& point, const Vec& n) : p(point)
    {
        const Vec helper = std::fabs(n[2]) < 0.9 ? Vec{0, 0, 1} : Vec{1, 0, 0};
        u = Unit(Cross(n, helper));
        v = Unit(Cross(n, u));
    }
    // a and b are lengths along u and v, and off is a length along n, whatever the length of n
    // itself. Without n the shift direction falls back to Z, which keeps Unit from dividing by
    // zero and has no effect while off is 0.
    Point3DC At(double a, double b, double off = 0.0, const Vec& n = {0, 0, 0}) const
    {
        const Vec m = Unit(n[0] == 0 && n[1] == 0 && n[2] == 0 ? Vec{0, 0, 1} : n);
        return Point3DC(p[0] + a * u[0] + b * v[0] + off * m[0], p[1] + a * u[1] + b * v[1] + off * m[1],
                        p[2] + a * u[2] + b * v[2] + off * m[2]);
    }
    // The curve is closed by giving its first and last point the same coordinates; the other three
    // corners go in between.
    MultipointCurveC Perimeter(double half) const
    {
        MultipointCurveC curve;
        EXPECT_EQ(S_OK, curve.SetFromPoint(At(-half, -half)));
        EXPECT_EQ(S_OK, curve.SetToPoint(At(-half, -half)));
        const Point3DC inner[3] = {At(half, -half), At(half, half), At(-half, half)};
        EXPECT_EQ(S_OK, curve.AddPoints(3, inner));
        return curve;
    }
};

TEST(Plane, ContainmentWithinAPerimeterOfLevelTiltedAndVerticalPlanes)
{
    const double i60 = std::numbers::pi / 3;
    // Azimuths include those of vertical planes facing along X and a tilt
    // whose plan direction leaves no plan extent under a single turn.
    const double phiFlat = -std::asin(1.0 / 3.0);
    const Vec normals[] = {
        {0, 0, 1},
        {0, 0, -2},
        {1, 0, 0},
        {-1, 0, 0},
        {0, 1, 0},
        {1, 1, 0},
        {0.3, -0.4, 1.0},
        {std::sin(i60) * std::cos(phiFlat), std::sin(i60) * std::sin(phiFlat), std::cos(i60)},
    };
    const Vec p = {100, 200, 50};
    for (const Vec& n : normals) {
        PlaneC plane = MakePlane(p, n);
        const SquareInPlaneT square(p, n);
        // Without a perimeter the plane is unbounded, so (30, 30) is contained until the square of
        // half side 5 is set.
        EXPECT_TRUE(plane.Contains(square.At(30, 30)));
        ASSERT_EQ(S_OK, plane.SetPerimeter(square.Perimeter(5.0)));
        // No sample is 5 or -5, so rounding in the tilted planes cannot decide a result. The
        // closest ones are 4.7 inside and 5.6 outside.
        const double samples[] = {-7.3, -4.6, -1.1, 0.4, 2.9, 4.7, 5.6, 9.2};
        for (double a : samples) {
            for (double b : samples) {
                const bool inside = std::fabs(a) < 5.0 && std::fabs(b) < 5.0;
                // Off the plane along its normal: the foot decides.
                EXPECT_EQ(inside, plane.Contains(square.At(a, b, 2.5, n)))
                    << n[0] << "," << n[1] << "," << n[2] << " at " << a << "," << b;
            }
        }
    }
}

TEST(Plane, PerimeterEdgesAndRefusals)
{
    PlaneC plane = MakePlane({0, 0, 0}, {0, 0, 1});
    const SquareInPlaneT square({0, 0, 0}, {0, 0, 1});
    MultipointCurveC perimeter;
    EXPECT_EQ(S_OK, perimeter.SetFromPoint(Point3DC(-5, -5, 0)));
    EXPECT_EQ(S_OK, perimeter.SetToPoint(Point3DC(-5, -5, 0)));
    const Point3DC inner[3] = {Point3DC(5, -5, 0), Point3DC(5, 5, 0), Point3DC(-5, 5, 0)};
    EXPECT_EQ(S_OK, perimeter.AddPoints(3, inner));
    ASSERT_EQ(S_OK, plane.SetPerimeter(perimeter));
    // Points on the edge count as inside. The heights 3 and -3 do not matter, since the foot on
    // the level plane is what gets tested.
    EXPECT_TRUE(plane.Contains(Point3DC(5, 0, 3)));
    EXPECT_TRUE(plane.Contains(Point3DC(0, -5, -3)));
    EXPECT_TRUE(plane.Contains(Point3DC(1, 1, 0)));
    EXPECT_FALSE(plane.Contains(Point3DC(12, 0, 0)));
    // A point without height is not contained, although (1, 1) lies within the square.
    EXPECT_FALSE(plane.Contains(Point3DC(1, 1, GetQuietNAN4Double())));

    MultipointCurveC open(perimeter);
    // Now the curve starts at (-5, -5) and ends at (-5, 4), so it is not closed.
    EXPECT_EQ(S_OK, open.SetToPoint(Point3DC(-5, 4, 0)));
    EXPECT_EQ(E_INVALIDARG, plane.SetPerimeter(open));
    MultipointCurveC flat(perimeter);
    // Both ends lose their height, so the curve still closes in plan, but it is refused just the
    // same.
    EXPECT_EQ(S_OK, flat.SetToPoint(Point3DC(-5, -5, GetQuietNAN4Double())));
    EXPECT_EQ(S_OK, flat.SetFromPoint(Point3DC(-5, -5, GetQuietNAN4Double())));
    EXPECT_EQ(E_INVALIDARG, plane.SetPerimeter(flat));
    // The refused curves left the earlier perimeter in force, so this point is still outside.
    EXPECT_FALSE(plane.Contains(Point3DC(12, 0, 0)));
    // An empty curve is accepted and removes the boundary, after which the same point is
    // contained.
    ASSERT_EQ(S_OK, plane.SetPerimeter(MultipointCurveC()));
    EXPECT_TRUE(plane.Contains(Point3DC(12, 0, 0)));
}

// The from point and the perimeter have to move into the new system together; otherwise the
// containment test would mix grid metres with radians.
TEST(Plane, ProjectionTakesThePerimeterAlong)
{
    const GeoTransformationSetC set(GaussKruegerDefinition(-582));
    const RefCountPtrC<SpatialReferenceC> geographic = new GeographicCoordinateSystemC();
    const RefCountPtrC<SpatialReferenceC> grid = set.GetToSpatialReference();
    ASSERT_TRUE(grid);
    // Takes longitude and latitude in degrees and sets them as X and Y in radians. The points are
    // created with the same reference object as the plane and the perimeter.
    auto at = [&geographic](double lon, double lat, double h) {
        Point3DC point(geographic);
        point.SetCoords(lon * std::numbers::pi / 180.0, lat * std::numbers::pi / 180.0, h);
        return point;
    };
    PlaneC plane;
    ASSERT_EQ(S_OK, plane.SetSpatialReference(geographic));
    // The second point lies 1 higher at the same position, which makes the normal vertical.
    ASSERT_EQ(S_OK, plane.Create(at(9.0, 48.0, 400), at(9.0, 48.0, 401)));
    MultipointCurveC perimeter(geographic);
    EXPECT_EQ(S_OK, perimeter.SetFromPoint(at(8.999, 47.999, 400)));
    EXPECT_EQ(S_OK, perimeter.SetToPoint(at(8.999, 47.999, 400)));
    const Point3DC inner[3] = {at(9.001, 47.999, 400), at(9.001, 48.001, 400), at(8.999, 48.001, 400)};
    EXPECT_EQ(S_OK, perimeter.AddPoints(3, inner));
    ASSERT_EQ(S_OK, plane.SetPerimeter(perimeter));

    ASSERT_EQ(S_OK, plane.Project(grid, set));
    // Projecting the corner on its own gives the value that the plane's perimeter must match; the
    // centre below does the same for the from point.
    Point3DC corner = at(8.999, 47.999, 400);
    ASSERT_EQ(S_OK, corner.Project(grid, set));
    EXPECT_NEAR(corner.GetX(), plane.GetPerimeter().GetFromPoint()->GetX(), 1e-6);
    EXPECT_NEAR(corner.GetY(), plane.GetPerimeter().GetFromPoint()->GetY(), 1e-6);
    Point3DC centre = at(9.0, 48.0, 400);
    ASSERT_EQ(S_OK, centre.Project(grid, set));
    EXPECT_NEAR(centre.GetX(), plane.GetFromPoint()->GetX(), 1e-6);
    // 0.001 degrees is about 111 m to the north and, at latitude 48, about 74 m to the east. An
    // offset of (20, -30) therefore falls inside the square, and 200 to the east falls outside.
    EXPECT_TRUE(plane.Contains(Point3DC(centre.GetX() + 20, centre.GetY() - 30, 420)));
    EXPECT_FALSE(plane.Contains(Point3DC(centre.GetX() + 200, centre.GetY(), 420)));
    // An empty plane reports GMP_E_EMPTY even though the target reference and the transformation
    // set are valid.
    EXPECT_EQ(GMP_E_EMPTY, PlaneC().Project(grid, set));
}

} // namespace
