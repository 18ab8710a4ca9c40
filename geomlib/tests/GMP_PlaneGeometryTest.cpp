/*
 * Checks the plan-geometry functions against small figures whose answers can be worked out by
 * hand. Angles are in radians, counter-clockwise from the X axis, and points carry NaN as height
 * where height plays no part. The solving functions hand out their results through references or
 * pointers and return a code that separates solvable input from degenerate input, such as parallel
 * lines or circles that do not meet. A radius may be negative: depending on the function its sign
 * gives the turning sense, picks half of a circle or is ignored.
 */
#include "GMP_Numeric.h"
#include "GMP_PlaneGeometry.h"
#include "GMP_Point3D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace GMP;
constexpr double kHalfTurn = 3.14159265358979323846;
const double kNaN = GetQuietNAN4Double();

// Directions are not negative, so (1, -1) gives 7/4 of a half turn. Coincident points have no
// direction of their own; the function then reports distance 0 and 3/2 of a half turn, the same as
// straight down.
TEST(PlaneGeometry, RectToPolarDirections)
{
    struct Case {
        double x, y, direction, distance;
    };
    const Case cases[] = {
        {0, 0, 3 * kHalfTurn / 2, 0}, {-1, 0, kHalfTurn, 1}, {0, -1, 3 * kHalfTurn / 2, 1},
        {1, -1, 7 * kHalfTurn / 4, std::sqrt(2.0)}, {0, 2, kHalfTurn / 2, 2},
    };
    const Point3DC origin(0, 0, kNaN);
    for (const Case& c : cases) {
        const Point3DC to(c.x, c.y, kNaN);
        double direction = 0;
        double distance = 0;
        EXPECT_DOUBLE_EQ(c.distance, GMP_RectToPolar(&to, &origin, &direction, &distance));
        EXPECT_NEAR(c.direction, direction, 1e-15) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(c.distance, distance);
    }
}

TEST(PlaneGeometry, TraverseAndStationOffset)
{
    const Point3DC base(0, 0, 7);
    Point3DC out(0, 0, 9);
    // Goes 4 along direction 0 and 2 to the right of it, which is -Y here, and so reaches (4, -2).
    // The target keeps its own height 9 and does not take the base's 7.
    GMP_Traverse(out, &base, 0.0, 4.0, 2.0);
    EXPECT_NEAR(4.0, out.GetX(), 1e-15);
    EXPECT_NEAR(-2.0, out.GetY(), 1e-15);
    EXPECT_EQ(9.0, out.GetZ());
    Point3DC back(0, 0, 0);
    GMP_TraverseBack(back, &out, 0.0, 4.0, 2.0);
    EXPECT_NEAR(0.0, back.GetX(), 1e-15);
    EXPECT_NEAR(0.0, back.GetY(), 1e-15);
    double station = 0;
    double offset = 0;
    // Inverse of the traverse: the same 4 and 2 come back, with the offset again positive to the
    // right.
    GMP_StationOffset(base, 0.0, out, &station, &offset);
    EXPECT_NEAR(4.0, station, 1e-12);
    EXPECT_NEAR(2.0, offset, 1e-12);
}

TEST(PlaneGeometry, IntersectLines)
{
    const Point3DC origin(0, 0, kNaN);
    const Point3DC other(5, 5, kNaN);
    Point3DC out;
    double s1 = 0;
    double s2 = 0;
    // The lines y = 0 and x = 5 meet in (5, 0). That is 5 ahead of the origin but 5 behind (5, 5)
    // when looking along +Y, so the second distance is negative.
    ASSERT_EQ(S_OK, GMP_IntersectLines(out, &origin, 0.0, &other, kHalfTurn / 2, &s1, &s2));
    EXPECT_NEAR(5.0, out.GetX(), 1e-9);
    EXPECT_NEAR(0.0, out.GetY(), 1e-9);
    EXPECT_TRUE(std::isnan(out.GetZ()));
    EXPECT_NEAR(5.0, s1, 1e-9);
    EXPECT_NEAR(-5.0, s2, 1e-9);
    // Directions a half turn apart are parallel as well. The two distance pointers may be null.
    EXPECT_EQ(GMP_E_PARALLEL, GMP_IntersectLines(out, &origin, 0.0, &other, kHalfTurn, nullptr, nullptr));
    const Point3DC empty;
    EXPECT_EQ(E_UNEXPECTED, GMP_IntersectLines(out, &empty, 0.0, &other, 1.0, nullptr, nullptr));
    // A vertical first line.
    ASSERT_EQ(S_OK, GMP_IntersectLines(out, &other, kHalfTurn / 2, &origin, kHalfTurn / 4, nullptr, nullptr));
    EXPECT_NEAR(5.0, out.GetX(), 1e-9);
    EXPECT_NEAR(5.0, out.GetY(), 1e-9);
}

TEST(PlaneGeometry, ArcFromChord)
{
    const Point3DC p1(0, 0, kNaN);
    const Point3DC p2(2, 0, kNaN);
    double length = 0, psi = 0, delta = 0, chordDirection = 0, chord = 0;
    Point3DC centre;
    // A chord of 2 with radius 1 is a half circle: delta is a half turn, psi is half of delta, the
    // centre is the chord's midpoint and the length is radius times delta.
    ASSERT_EQ(S_OK, GMP_ArcFromChord(p1, p2, 1.0, &length, &psi, &delta, &centre, &chordDirection, &chord));
    EXPECT_DOUBLE_EQ(kHalfTurn, delta);
    EXPECT_DOUBLE_EQ(kHalfTurn / 2, psi);
    EXPECT_NEAR(1.0, centre.GetX(), 1e-15);
    EXPECT_NEAR(0.0, centre.GetY(), 1e-15);
    EXPECT_DOUBLE_EQ(kHalfTurn, length);
    EXPECT_EQ(2.0, chord);
    // The radius must reach half the chord, here 1, so no arc exists for 0.9.
    EXPECT_EQ(GMP_E_RADIUS_TOO_SMALL, GMP_ArcFromChord(p1, p2, 0.9, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST(PlaneGeometry, CircleIntersections)
{
    const Point3DC linePoint(-5, 1, kNaN);
    const Point3DC centre(0, 0, kNaN);
    Point3DC a, b;
    // The line y = 1 touches the circle at (0, 1). A touch yields one point, and the second is
    // handed back empty.
    ASSERT_EQ(S_OK, GMP_IntersectLineCircle(a, b, linePoint, 0.0, centre, 1.0, 0.0001));
    EXPECT_NEAR(0.0, a.GetX(), 1e-4);
    EXPECT_TRUE(b.IsEmpty());
    ASSERT_EQ(S_OK, GMP_IntersectLineCircle(a, b, Point3DC(-5, 0, kNaN), 0.0, centre, 2.0, 0.0001));
    EXPECT_NEAR(-2.0, a.GetX(), 1e-9);
    EXPECT_NEAR(2.0, b.GetX(), 1e-9);
    EXPECT_EQ(GMP_E_NO_INTERSECTION, GMP_IntersectLineCircle(a, b, Point3DC(-5, 3, kNaN), 0.0, centre, 2.0, 1e-4));

    // Centres 8 apart and radii of size 5 form 3-4-5 triangles, so the points are (4, 3) and (4,
    // -3). The negative radius counts by its size, and the checks leave open which point comes
    // first.
    ASSERT_EQ(S_OK, GMP_IntersectCircles(a, b, centre, 5.0, Point3DC(8, 0, kNaN), -5.0));
    EXPECT_NEAR(4.0, a.GetX(), 1e-12);
    EXPECT_NEAR(-3.0, std::fabs(a.GetY()) * -1, 1e-12);
    EXPECT_NEAR(-a.GetY(), b.GetY(), 1e-12);
    // Coincident centres have no defined intersection.
    EXPECT_EQ(GMP_E_NO_INTERSECTION, GMP_IntersectCircles(a, b, centre, 1.0, centre, 1.0));
}

TEST(PlaneGeometry, AnglesAndQuadrants)
{
    double angle = -0.1;
    GMP_NormalizeAngle(angle);
    EXPECT_DOUBLE_EQ(2 * kHalfTurn - 0.1, angle);
    // A full turn stays as it is and is not folded to 0.
    angle = 2 * kHalfTurn;
    GMP_NormalizeAngle(angle);
    EXPECT_EQ(2 * kHalfTurn, angle);
    angle = 4.0;
    GMP_NormalizeAngleSigned(angle);
    EXPECT_DOUBLE_EQ(4.0 - 2 * kHalfTurn, angle);

    struct Case {
        double a, b;
        int pair;
    };
    // A pair number names two neighbouring quadrants: 1 the fourth and first, 2 the first and
    // second, 3 the second and third, 4 the third and fourth. Opposite quadrants give 0, as 0.1
    // and 4.0 do, and -0.1 counts as fourth quadrant.
    const Case cases[] = {{0.1, 6.0, 1}, {0.1, 2.0, 2}, {2.0, 4.0, 3}, {4.0, 5.0, 4}, {0.1, 4.0, 0}, {-0.1, 0.1, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.pair, GMP_QuadrantPair(c.a, c.b)) << c.a << " " << c.b;
    }

    bool z = false, h = false, p = false, t = false;
    // Equal start and end directions mean a full circle, so all four axis directions are crossed.
    GMP_ArcAxisCrossings(0.1, 0.1, 1.0, z, h, p, t);
    EXPECT_TRUE(z && h && p && t);
    // Counter-clockwise (radius <= 0) from 0.1 to 2.0 sweeps pi/2 only.
    GMP_ArcAxisCrossings(0.1, 2.0, -1.0, z, h, p, t);
    EXPECT_FALSE(z);
    EXPECT_TRUE(h);
    EXPECT_FALSE(p);
    EXPECT_FALSE(t);
    // Clockwise from 0.1 to 6.0 sweeps 0.
    GMP_ArcAxisCrossings(0.1, 6.0, 1.0, z, h, p, t);
    EXPECT_TRUE(z);
    EXPECT_FALSE(h);
}

TEST(PlaneGeometry, QuadraticsAndSmallHelpers)
{
    double length = 0;
    ASSERT_EQ(S_OK, GMP_QuadraticArcLength(0, 0, 0, 10, length, 1e-9));
    EXPECT_NEAR(10.0, length, 1e-12);
    // y = x^2 from 0 to 1: (2*sqrt(5) + asinh(2)) / 4, computed by hand.
    ASSERT_EQ(S_OK, GMP_QuadraticArcLength(1, 0, 0, 1, length, 1e-7));
    EXPECT_NEAR((2 * std::sqrt(5.0) + std::asinh(2.0)) / 4, length, 1e-6);
    // Gentle slopes take the series.
    ASSERT_EQ(S_OK, GMP_QuadraticArcLength(0.01, 0.1, 0, 10, length, 1e-12));
    // 1 << 14 = 16384 chords serve as the reference value; the slope runs from 0.1 to 2 * 0.01 *
    // 10 + 0.1 = 0.3.
    double chords = GMP_QuadraticChordLength(0.01, 0.1, 0, 10, 1 << 14);
    EXPECT_NEAR(chords, length, 1e-6);

    double grade = 0;
    // Halfway along a curve of length 100 the height is 100 + 1 + 0.25 = 101.25, and the grade is
    // the mean of 0.02 and 0.04.
    EXPECT_DOUBLE_EQ(100 + 0.02 * 50 + (0.04 - 0.02) / 200 * 2500,
                     GMP_ParabolaHeightAt(50, 0.02, 0.04, 100, 100, &grade));
    EXPECT_DOUBLE_EQ(0.03, grade);
    // A null constant term counts as 0, so the call gives 1 + 2 = 3.
    EXPECT_EQ(7.0, GMP_EvalQuadratic(1, 2, nullptr, 1) + 4);

    double y = 0;
    const Point3DC centre(0, 0, kNaN);
    // x = 3 lies outside radius 2. In the next call the negative radius picks the lower half of
    // the circle, so y is -2 at x = 0.
    EXPECT_EQ(GMP_E_OUT_OF_RANGE, GMP_CircleYAtX(y, 3, &centre, 2));
    ASSERT_EQ(S_OK, GMP_CircleYAtX(y, 0, &centre, -2));
    EXPECT_EQ(-2.0, y);
    EXPECT_EQ(GMP_E_NO_SOLUTION, GMP_CircleLengthBetweenX(length, 0, 1, 0, 2));
    double mean = 0;
    EXPECT_EQ(GMP_E_RADIUS_MISMATCH, GMP_MeanIfClose(mean, 1.0, 1.01, 0.001));
    EXPECT_FALSE(GMP_SameSign(0.0, 1.0));
    EXPECT_TRUE(GMP_SameSign(-1.0, -2.0));
    // NaN exceeds no limit. The last argument chooses between size and signed value: -3 exceeds 2
    // by its size only.
    EXPECT_FALSE(GMP_ExceedsLimit(kNaN, 0, true));
    EXPECT_TRUE(GMP_ExceedsLimit(-3, 2, true));
    EXPECT_FALSE(GMP_ExceedsLimit(-3, 2, false));
    Point3DC onLine;
    EXPECT_EQ(GMP_E_LINE_PARALLEL_Y, GMP_PointOnLineAtX(centre, centre, 1, nullptr, nullptr, nullptr, &onLine));
}

} // namespace
