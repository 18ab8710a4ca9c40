/*
 * Checks the survey and matrix functions of MAT against closed forms, stored results of reference
 * tools, and astropy and GeographicLib run as child processes. Small builders turn plain numbers
 * into SDI positions; the results are read back as north, east and height and compared within a
 * tolerance. Many cases run a function and then its counterpart, so that an error in either shows
 * up as a failed round trip. The convergence tests and the tests of distance kinds also depend on
 * the active coordinate system, which is shared: a fixture clears it around each test, and the
 * test must set it before calling MAT.
 */
#include "mathkit/MAT_Matrix.h"
#include "mathkit/MAT_Survey.h"

#include "MatSunPeer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Angles are radians throughout, bearings counted clockwise from north; DEG is the factor that
// turns degrees into them.
constexpr double PI = std::numbers::pi;
constexpr double DEG = PI / 180;

using CrsT = SDI::CoordinateReferenceSystemC;

// The kinds are raw numbers. As the tests use them, system 1 is cartesian, 2 latitude and
// longitude, 3 a grid and 4 a height alone; datum 0 is WGS84 and 1 a local one; height 0 means
// that the third ordinate carries no height.
SDI::PositionC position(int system, int datum, int height, double o1, double o2, double o3)
{
    return SDI::PositionC(CrsT(CrsT::CoordSystemKindT{system}, CrsT::GeodeticDatumKindT{datum}, CrsT::HeightKindT{height}),
                          SDI::CoordinatePointC(o1, o2, o3), SDI::CoordinateQualityC(), SDI::UndulationMementoC());
}

// A local grid position; with a height when h is given.
SDI::PositionC grid(double n, double e)
{
    // Height kind 0 makes the third ordinate a mere filler: Inverse answers RC_PLANE for such a
    // position, not a height difference of 0.
    return position(3, 1, 0, n, e, 0);
}
SDI::PositionC grid(double n, double e, double h)
{
    // Only the height kind differs from the overload above; with it at both ends Inverse answers
    // RC_PLANE_AND_HEIGHT.
    return position(3, 1, 1, n, e, h);
}
SDI::PositionC wgs84(double latDeg, double lonDeg)
{
    // Takes degrees but stores radians, latitude first, without a height.
    return position(2, 0, 0, latDeg * DEG, lonDeg * DEG, 0);
}

// The first ordinate: north in metres for a grid position, but latitude in radians for one built
// by wgs84().
double n(const SDI::PositionC& p)
{
    return p.GetCoords().GetOrd1();
}
double e(const SDI::PositionC& p)
{
    return p.GetCoords().GetOrd2();
}
// Plane distance only. Heights are ignored, and the result is in metres just for grid positions,
// so heights need an expectation of their own.
double distance(const SDI::PositionC& a, const SDI::PositionC& b)
{
    return std::hypot(n(a) - n(b), e(a) - e(b));
}
// Difference of two directions, in (-pi, pi].
double angleDiff(double a, double b)
{
    // Taking the remainder keeps directions on either side of north close together: 1 degree
    // against 359 degrees gives 2 degrees, where a plain subtraction would give -358.
    return std::remainder(a - b, 2 * PI);
}

// In metres: the millimetre is for results held against reference tools, TIGHT for closed forms,
// where only rounding should separate the two sides.
constexpr double MM = 1e-3;
constexpr double TIGHT = 1e-9;

} // namespace

TEST(MatInverse, PlaneBearingsAndDistancesInEveryQuadrant)
{
    // Closed forms: bearing atan2(dE, dN), distance sqrt(dN^2 + dE^2),
    // zenith atan2(horizontal, dH).
    struct CaseT {
        // Differences are `to` minus `from`, so a positive dH means that the target is higher.
        double dN, dE, dH;
        double bearing;
    };
    // Together with 1 it gives angles of 30 degrees to an axis: atan2(1, sqrt 3) is PI / 6, and
    // with the north difference negated it is 5 * PI / 6.
    const double k = std::sqrt(3.0);
    // The last row sets a millimetre north against 1000 km west. Its bearing is past west by 1e-3
    // / 1e6 = 1e-9, which is lost if the small component is dropped or an axis is snapped to.
    const CaseT cases[] = {
        {10, 0, 0, 0},          {0, 10, 2, PI / 2},       {-10, 0, -2, PI},         {0, -10, 0, 3 * PI / 2},
        {k, 1, 1, PI / 6},      {-k, 1, 0, 5 * PI / 6},   {-k, -1, 0, 7 * PI / 6},  {k, -1, 0, 11 * PI / 6},
        {1e-3, -1e6, 0, 3 * PI / 2 + 1e-9},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.bearing);
        double bearing, grade, slope, horizontal, dh;
        // The start is away from the origin, so a function that used coordinates in place of
        // differences would fail.
        const SDI::PositionC from = grid(1000, 2000, 50), to = grid(1000 + c.dN, 2000 + c.dE, 50 + c.dH);
        ASSERT_EQ(MAT::Inverse(bearing, grade, slope, horizontal, dh, from, to, MAT::DIST_GRID, 0, 0, 0),
                  MAT::RC_PLANE_AND_HEIGHT);
        EXPECT_NEAR(angleDiff(bearing, c.bearing), 0, 1e-12);
        // angleDiff also accepts a bearing that is a full turn off, so the range from 0 up to but
        // not including 2 PI needs these two checks.
        EXPECT_GE(bearing, 0);
        EXPECT_LT(bearing, 2 * PI);
        const double h = std::hypot(c.dN, c.dE);
        // The tolerance grows with the length because the rounding does: about 1e-8 m for 10 m,
        // but 1 mm for the 1000 km row.
        EXPECT_NEAR(horizontal, h, TIGHT * (1 + h));
        EXPECT_NEAR(dh, c.dH, TIGHT);
        EXPECT_NEAR(slope, std::hypot(h, c.dH), TIGHT * (1 + h));
        // The grade is a zenith angle: PI / 2 when level, less when the target is higher. For 10 m
        // across and 2 m up it is atan2(10, 2), about 1.373.
        EXPECT_NEAR(grade, std::atan2(h, c.dH), 1e-12);

        // Round trip: the traverse of the inverse lands on `to`.
        SDI::PositionC back = grid(0, 0);
        // The `true` asks for a height as well, made from the start's height and dh. With `false`,
        // as in the traverse test below, the result has only a plane position.
        ASSERT_EQ(MAT::Traverse(back, from, horizontal, bearing, true, dh, MAT::DIST_GRID), MAT::RC_PLANE_AND_HEIGHT);
        EXPECT_NEAR(distance(back, to), 0, 1e-8);
        EXPECT_NEAR(back.GetCoords().GetOrd3(), 50 + c.dH, TIGHT);
    }
}

TEST(MatInverse, CodesForHeightsSamePlacesAndKinds)
{
    // Left uninitialised on purpose of the checks below: an output compared after a call must have
    // been written by that call or an earlier one.
    double b, g, s, hd, dh;
    // One end without a height is enough to lose the height difference: the code is RC_PLANE and
    // dh is written as 0, not as 9.
    EXPECT_EQ(MAT::Inverse(b, g, s, hd, dh, grid(0, 0), grid(3, 4, 9), MAT::DIST_GRID, 0, 0, 0), MAT::RC_PLANE);
    EXPECT_DOUBLE_EQ(hd, 5);
    EXPECT_EQ(dh, 0);
    // The same place: height difference kept, no bearing, zenith level.
    EXPECT_EQ(MAT::Inverse(b, g, s, hd, dh, grid(5, 5, 1), grid(5, 5.00005, 3), MAT::DIST_GRID, 0, 0, 0),
              MAT::RC_SAME_POSITION);
    // The points are 0.05 mm apart in plan, yet the distance is exactly 0: within the tolerance it
    // is dropped, not reported as a small number.
    EXPECT_EQ(hd, 0);
    EXPECT_EQ(g, PI / 2);
    EXPECT_EQ(dh, 2);
    // Three centimetres apart is not the same place.
    EXPECT_EQ(MAT::Inverse(b, g, s, hd, dh, grid(5, 5), grid(5.03, 5), MAT::DIST_GRID, 0, 0, 0), MAT::RC_PLANE);
    // System 4 carries a height alone, so its plane ordinates are not used. The difference is 7 -
    // 10 = -3, target minus start.
    EXPECT_EQ(MAT::Inverse(b, g, s, hd, dh, position(4, 1, 1, 0, 0, 10), position(4, 1, 1, 0, 0, 7), MAT::DIST_GRID,
                           0, 0, 0),
              MAT::RC_HEIGHT_ONLY);
    EXPECT_EQ(dh, -3);
    // Ellipsoidal positions need compute-on 1, grid positions compute-on 0.
    EXPECT_EQ(MAT::Inverse(b, g, s, hd, dh, wgs84(47, 8), wgs84(47.1, 8), MAT::DIST_GRID, 0, 0, 0),
              MAT::RC_NOT_COMPUTABLE);
    // The last argument, compute-on 1, is refused for grid positions, whatever their coordinates.
    EXPECT_EQ(MAT::Inverse(b, g, s, hd, dh, grid(0, 0), grid(1, 1), MAT::DIST_ELLIPSOID, 0, 0, 1),
              MAT::RC_NOT_COMPUTABLE);

    // The overload that fills a measurement follows the same bearing convention: 2 m to the west
    // is 3 * PI / 2.
    SDI::RexaMeasDataC meas;
    EXPECT_EQ(MAT::Inverse(meas, grid(0, 0), grid(0, -2), MAT::DIST_GRID, 0, 0), MAT::RC_PLANE);
    EXPECT_DOUBLE_EQ(meas.GetHorizontalAngle(), 3 * PI / 2);
    EXPECT_EQ(MAT::Inverse(meas, grid(0, 0), grid(0, 0), MAT::DIST_GRID, 0, 0), MAT::RC_SAME_POSITION);
    // `meas` still held 3 * PI / 2 from the call before, so 0 shows that the angle is reset when
    // there is no direction.
    EXPECT_EQ(meas.GetHorizontalAngle(), 0);
}

TEST(MatInverse, EllipsoidalAgainstGeographicLib)
{
    // Reference: GeodSolve -i -p 6 (GeographicLib 2.1.2), input
    // "lat1 lon1 lat2 lon2" in degrees, output "azi1 azi2 s12".
    struct CaseT {
        double lat1, lon1, lat2, lon2;
        // Azimuths to the west are written as 360 minus their size, which gives them the clockwise
        // form of the bearings returned by Inverse.
        double azimuthDeg, metres;
    };
    // The rows mix ordinary lines with awkward ones: a line due south, a line across the equator,
    // and 5.58 m along a parallel. The last starts at slightly less than 90 degrees, because a
    // geodesic bends towards the pole: half of 0.0001 * sin(60) is 0.0000433 degree.
    const CaseT cases[] = {
        {47.3, 8.5, 47.31, 8.52, 53.67374080242, 1877.101216},
        {-33.9, 151.2, -33.8, 151.3, 39.86810384845, 14445.791758},
        {0, 0, 0.5, 0.5, 45.19132751125, 78451.248031},
        {60, 10, 60, 10.0001, 89.99995669873, 5.580000},
        {45, -120, 44.999, -120, 180.0, 111.131768},
        {10, 20, -10, -20, 360 - 115.35293909897, 4951449.037498},
        {52.52, 13.40, 48.85, 2.35, 360 - 113.24104402583, 879911.223047},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.metres);
        double bearing, grade, slope, horizontal, dh;
        ASSERT_EQ(MAT::Inverse(bearing, grade, slope, horizontal, dh, wgs84(c.lat1, c.lon1), wgs84(c.lat2, c.lon2),
                               MAT::DIST_ELLIPSOID, 0, 0, 1),
                  MAT::RC_PLANE);
        // The millimetre holds at every length in the table, from 5.58 m to nearly 5000 km; it
        // does not grow with the distance.
        EXPECT_NEAR(horizontal, c.metres, MM);
        EXPECT_NEAR(angleDiff(bearing, c.azimuthDeg * DEG), 0, 1e-8);
    }
    double b, g, s, hd, dh;
    EXPECT_EQ(MAT::Inverse(b, g, s, hd, dh, wgs84(47, 8), wgs84(47, 8), MAT::DIST_ELLIPSOID, 0, 0, 1),
              MAT::RC_SAME_POSITION);
}

// Earth-centred cartesian WGS84 positions are taken at their latitude and
// longitude: the first case above with one or both ends as X, Y, Z (from
// the textbook conversion of the ends at height 0); a cartesian position of
// a local datum is not related.
TEST(MatInverse, CartesianWgs84PositionsOnTheEllipsoid)
{
    // Both points are on the ellipsoid, which is why the height difference checked below is 0
    // although X, Y and Z all differ.
    const SDI::PositionC from = position(1, 0, 1, 4285639.210405, 640493.071416, 4664446.923814);
    const SDI::PositionC to = position(1, 0, 1, 4284607.272386, 641867.942511, 4665200.808652);
    double bearing, grade, slope, horizontal, dh;
    // The second pair mixes the forms, latitude and longitude at the start and cartesian at the
    // end, and must give the same geodesic.
    for (const auto& [a, b] : {std::pair{from, to}, std::pair{wgs84(47.3, 8.5), to}}) {
        ASSERT_EQ(MAT::Inverse(bearing, grade, slope, horizontal, dh, a, b, MAT::DIST_ELLIPSOID, 0, 0, 1),
                  a.GetCRS().GetSystemKind() == 1 ? MAT::RC_PLANE_AND_HEIGHT : MAT::RC_PLANE);
        EXPECT_NEAR(horizontal, 1877.101216, MM);
        EXPECT_NEAR(angleDiff(bearing, 53.67374080242 * DEG), 0, 1e-8);
        // Only the cartesian pair has a height at both ends. The mixed pair starts from a position
        // without one, so its code is RC_PLANE and dh is not looked at.
        if (a.GetCRS().GetSystemKind() == 1) {
            EXPECT_NEAR(dh, 0.0, MM) << "both at height 0";
        }
    }
    // The same numbers as `to` with only the datum changed from 0 to 1, so the refusal can come
    // from nothing but the datum.
    const SDI::PositionC local = position(1, 1, 1, 4284607.272386, 641867.942511, 4665200.808652);
    EXPECT_EQ(MAT::Inverse(bearing, grade, slope, horizontal, dh, from, local, MAT::DIST_ELLIPSOID, 0, 0, 1),
              MAT::RC_NOT_COMPUTABLE);
}

TEST(MatTraverse, ZeroDistanceAndMissingPlane)
{
    // Starts away from `from`, so the comparison after the zero traverse proves that the output
    // was written.
    SDI::PositionC out = grid(9, 9);
    const SDI::PositionC from = grid(100, 200, 5);
    // A zero distance still succeeds in giving a position: the output is a copy of the start,
    // height included, and the code tells the caller that nothing moved.
    EXPECT_EQ(MAT::Traverse(out, from, 0.0, 1.0, false, 0.0, MAT::DIST_GRID), MAT::RC_SAME_POSITION);
    EXPECT_TRUE(out.IsEqual(from));
    EXPECT_EQ(MAT::Traverse(out, from, 10, PI / 2, false, 0.0, MAT::DIST_GRID), MAT::RC_PLANE);
    EXPECT_NEAR(n(out), 100, TIGHT);
    EXPECT_NEAR(e(out), 210, TIGHT);
    EXPECT_EQ(out.GetNumOfDimensions(), 2); // no height computed
    // A start that has only a height offers no plane to move in, and the code says so instead of
    // inventing a position.
    EXPECT_EQ(MAT::Traverse(out, position(4, 1, 1, 0, 0, 3), 10, 0, false, 0, MAT::DIST_GRID), MAT::RC_HEIGHT_ONLY);
    // The output may be the input.
    SDI::PositionC same = grid(0, 0);
    // The start must be read before the output is written, since both are one object. Five metres
    // south of the origin gives -5.
    EXPECT_EQ(MAT::Traverse(same, same, 5, PI, false, 0, MAT::DIST_GRID), MAT::RC_PLANE);
    EXPECT_NEAR(n(same), -5, TIGHT);
}

TEST(MatLine, BaseAndOffsetAreInverseOfEachOther)
{
    struct CaseT {
        double sN, sE, eN, eE; // the line
        double pN, pE;         // a point
        // For a line with unit direction (uN, uE), `along` is dN * uN + dE * uE and `offset` is dE
        // * uN - dN * uE, positive to the right. The eastward row: the point (-2, 4) gives along 4
        // and offset 0 - (-2) = 2.
        double along, offset;  // expected
    };
    const CaseT cases[] = {
        {0, 0, 10, 0, 5, 3, 5, 3},        // north, point right (east)
        {0, 0, 10, 0, 5, -3, 5, -3},      // left
        {0, 0, 0, 10, -2, 4, 4, 2},       // east, point south = right
        {0, 0, 10, 10, -1, -1, -std::sqrt(2.0), 0}, // before the start
        {5, 5, 5, -5, 5, -20, 25, 0},     // west, beyond the end
    };
    for (const CaseT& c : cases) {
        SDI::PositionC foot = grid(0, 0), back = grid(0, 0);
        double along, offset, length, bearing;
        ASSERT_EQ(MAT::CalcLineBase(foot, along, offset, length, bearing, grid(c.sN, c.sE), grid(c.eN, c.eE),
                                    grid(c.pN, c.pE), MAT::DIST_GRID),
                  MAT::RC_OK);
        EXPECT_NEAR(along, c.along, TIGHT);
        EXPECT_NEAR(offset, c.offset, TIGHT);
        EXPECT_NEAR(length, std::hypot(c.eN - c.sN, c.eE - c.sE), TIGHT);
        double l2, b2;
        // Goes back with the computed values, not those of the table, so the two functions are
        // checked as a pair.
        ASSERT_EQ(MAT::CalcLineOffset(back, l2, b2, grid(c.sN, c.sE), grid(c.eN, c.eE), along, offset, MAT::DIST_GRID),
                  MAT::RC_OK);
        EXPECT_NEAR(distance(back, grid(c.pN, c.pE)), 0, 1e-9);
        // A tolerance of 0: both functions must derive the line's bearing in the same way, to the
        // last bit.
        EXPECT_NEAR(b2, bearing, 0);
        // The foot lies on the line at `along`.
        EXPECT_NEAR(distance(foot, grid(c.sN, c.sE)), std::fabs(along), 1e-9);
    }
    SDI::PositionC out = grid(0, 0);
    double a, o, l, b;
    // Start and end are 0.01 mm apart, so the line has no usable direction, wherever the third
    // point lies.
    EXPECT_EQ(MAT::CalcLineBase(out, a, o, l, b, grid(1, 1), grid(1, 1.00001), grid(3, 3), MAT::DIST_GRID),
              MAT::RC_SAME_POSITION);
    // Output aliasing the end input, as callers do.
    SDI::PositionC end = grid(0, 10);
    // `end` is the line's end and also the output. The line runs east, so 1 m to its right at 10 m
    // is (-1, 10); writing north early would turn the line.
    EXPECT_EQ(MAT::CalcLineOffset(end, l, b, grid(0, 0), end, 10, 1, MAT::DIST_GRID), MAT::RC_OK);
    EXPECT_NEAR(n(end), -1, TIGHT);
    EXPECT_NEAR(e(end), 10, TIGHT);
}

TEST(MatArc, ThreePointAndRadiusArcsRoundTrip)
{
    // Circle of radius 10 about (0, 0). Clockwise (as bearings grow) from
    // north: start (10, 0), through east (0, 10), to south (-10, 0).
    struct CaseT {
        const char* name;
        // The second point lies between the ends and decides the way round; without it a start and
        // an end would fit two arcs of the same radius.
        SDI::PositionC start, second, end;
        // Positive when the arc runs clockwise, negative when it runs counter-clockwise.
        double radius;   // signed, expected
        double length;   // arc length start -> end
    };
    const double r = 10;
    // The three-quarter row shows that the arc is not shortened: through (-10, 0) its length is
    // 1.5 * PI * 10, about 47.1 m, where the short way to the same end would be 15.7 m.
    const CaseT cases[] = {
        {"clockwise half", grid(r, 0), grid(0, r), grid(-r, 0), r, PI * r},
        {"counter-clockwise half", grid(r, 0), grid(0, -r), grid(-r, 0), -r, PI * r},
        {"clockwise three quarters", grid(r, 0), grid(-r, 0), grid(0, -r), r, 1.5 * PI * r},
        {"counter-clockwise quarter", grid(0, r), grid(r * std::cos(PI / 4), r * std::sin(PI / 4)), grid(r, 0), -r,
         PI / 2 * r},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        SDI::PositionC foot = grid(0, 0), centre = grid(0, 0), out = grid(0, 0);
        double radius, along, offset;
        // The point asked about is the arc's own end, so the station must equal the whole length
        // of the arc.
        ASSERT_EQ(MAT::CalcArcBase(foot, centre, radius, along, offset, c.start, c.second, c.end, c.end,
                                   MAT::DIST_GRID),
                  MAT::RC_OK);
        EXPECT_NEAR(radius, c.radius, 1e-9);
        EXPECT_NEAR(along, c.length, 1e-9);
        EXPECT_NEAR(distance(centre, grid(0, 0)), 0, 1e-9);
        // Points off the arc: offset and station, then back.
        for (double t : {0.1, 0.5, 0.9}) {
            // Both signs of the offset and 0 are tried at each station, so points inside, outside
            // and on the circle all take the way back.
            for (double o : {-2.0, 0.0, 3.0}) {
                double radius2;
                ASSERT_EQ(MAT::CalcArcOffset(out, centre, radius2, c.start, c.second, c.end, t * c.length, o,
                                             MAT::DIST_GRID),
                          MAT::RC_OK);
                // The position just computed goes back in; station and offset must be returned as
                // given, and the foot must be on the circle even when the point is 3 m off it.
                ASSERT_EQ(MAT::CalcArcBase(foot, centre, radius, along, offset, c.start, c.second, c.end, out,
                                           MAT::DIST_GRID),
                          MAT::RC_OK);
                EXPECT_NEAR(along, t * c.length, 1e-9);
                EXPECT_NEAR(offset, o, 1e-9);
                EXPECT_NEAR(distance(foot, grid(0, 0)), r, 1e-9);
            }
        }
        // Offsets are to the right of travel: on a clockwise arc that is
        // towards the centre.
        double radius2;
        ASSERT_EQ(MAT::CalcArcOffset(out, centre, radius2, c.start, c.second, c.end, 0.0, 1.0, MAT::DIST_GRID),
                  MAT::RC_OK);
        // One metre to the right at the start is 9 m from the centre on a clockwise arc and 11 m
        // on a counter-clockwise one.
        EXPECT_NEAR(distance(out, grid(0, 0)), c.radius > 0 ? r - 1 : r + 1, 1e-9);
    }

    // The radius form takes the shorter arc; the centre of a quarter
    // circle from north to east, clockwise, is the origin.
    SDI::PositionC foot = grid(0, 0), centre = grid(0, 0), out = grid(0, 0);
    double along, offset;
    // In this form the sign of the radius replaces the second point: +10 asks for the clockwise
    // arc. Asking for its end gives the quarter's length, about 15.708 m.
    ASSERT_EQ(MAT::CalcArcBase(foot, centre, along, offset, grid(r, 0), grid(0, r), r, grid(0, r), MAT::DIST_GRID),
              MAT::RC_OK);
    EXPECT_NEAR(distance(centre, grid(0, 0)), 0, 1e-9);
    EXPECT_NEAR(along, PI / 2 * r, 1e-9);
    // A station of PI / 4 * 10, about 7.854 m, is half of the quarter, so the point is at a
    // bearing of 45 degrees from the centre.
    ASSERT_EQ(MAT::CalcArcOffset(out, centre, foot, grid(r, 0), grid(0, r), r, PI / 4 * r, 0, MAT::DIST_GRID),
              MAT::RC_OK);
    EXPECT_NEAR(distance(out, grid(r * std::cos(PI / 4), r * std::sin(PI / 4))), 0, 1e-9);
    // Before the start and beyond the end.
    ASSERT_EQ(MAT::CalcArcBase(foot, centre, along, offset, grid(r, 0), grid(0, r), r, grid(r * std::cos(-0.2), r * std::sin(-0.2)), MAT::DIST_GRID),
              MAT::RC_OK);
    EXPECT_NEAR(along, -0.2 * r, 1e-9);
    // The station goes on past the end, 15.708 + 3 = 18.708 m, and is not cut off at the arc's
    // length.
    ASSERT_EQ(MAT::CalcArcBase(foot, centre, along, offset, grid(r, 0), grid(0, r), r, grid(r * std::cos(PI / 2 + 0.3), r * std::sin(PI / 2 + 0.3)), MAT::DIST_GRID),
              MAT::RC_OK);
    EXPECT_NEAR(along, (PI / 2 + 0.3) * r, 1e-9);

    // Faults: radius shorter than half the chord, collinear points.
    EXPECT_EQ(MAT::CalcArcBase(foot, centre, along, offset, grid(0, 0), grid(0, 30), 10, grid(0, 5), MAT::DIST_GRID),
              MAT::RC_NO_SOLUTION);
    double radius;
    // Three points on one line are reported with RC_SAME_POSITION, not with RC_NO_SOLUTION as for
    // the short radius, so a caller has to handle both codes.
    EXPECT_EQ(MAT::CalcArcBase(foot, centre, radius, along, offset, grid(0, 0), grid(0, 5), grid(0, 10), grid(1, 1),
                               MAT::DIST_GRID),
              MAT::RC_SAME_POSITION);
}

TEST(MatIntersect, SolutionsLieOnBothCurves)
{
    SDI::PositionC out = grid(0, 0), out2 = grid(0, 0);
    // Bearing-bearing: from (0,0) north-east and from (0,10) north-west meet at (5,5).
    ASSERT_EQ(MAT::IntersectLineLine(out, grid(0, 0), grid(0, 10), PI / 4, 7 * PI / 4, 0, 0, 0, MAT::DIST_GRID),
              MAT::RC_ONE_SOLUTION);
    EXPECT_NEAR(distance(out, grid(5, 5)), 0, 1e-9);
    // Offsets move each line to its right.
    ASSERT_EQ(MAT::IntersectLineLine(out, grid(0, 0), grid(0, 10), 0, 3 * PI / 2, 1, 2, 1, MAT::DIST_GRID),
              MAT::RC_ONE_SOLUTION);
    // The first line runs north and is moved 1 m to the east; the second runs west, so its right
    // is north and it moves up 2 m. They cross at (2, 1).
    EXPECT_NEAR(distance(out, grid(2, 1)), 0, 1e-9);
    // Behind a ray: none unless the lines are extended; parallel: none.
    EXPECT_EQ(MAT::IntersectLineLine(out, grid(0, 0), grid(0, 10), 5 * PI / 4, 3 * PI / 4, 0, 0, 0, MAT::DIST_GRID),
              MAT::RC_NO_SOLUTION);
    // The bearings are the reverse of the first case, so the crossing at (5, 5) is behind both
    // starts. Setting the last flag to 1 treats them as full lines and finds it again.
    EXPECT_EQ(MAT::IntersectLineLine(out, grid(0, 0), grid(0, 10), 5 * PI / 4, 3 * PI / 4, 0, 0, 1, MAT::DIST_GRID),
              MAT::RC_ONE_SOLUTION);
    EXPECT_NEAR(distance(out, grid(5, 5)), 0, 1e-9);
    // Extending the lines does not help when they are parallel.
    EXPECT_EQ(MAT::IntersectLineLine(out, grid(0, 0), grid(0, 10), 0.3, 0.3, 0, 0, 1, MAT::DIST_GRID),
              MAT::RC_NO_SOLUTION);

    // Line and circle: a line eastwards through y = 3 cuts the circle r = 5
    // about the origin at (3, -4) first, then (3, 4).
    ASSERT_EQ(MAT::IntersectLineCircle(out, out2, grid(3, -10), grid(0, 0), 5, PI / 2, 0, 1, MAT::DIST_GRID),
              MAT::RC_TWO_SOLUTIONS);
    // The solutions come in the order in which the line meets them, so swapping the outputs would
    // be an error even though both points are right.
    EXPECT_NEAR(distance(out, grid(3, -4)), 0, 1e-9);
    EXPECT_NEAR(distance(out2, grid(3, 4)), 0, 1e-9);
    // From inside on a ray only the one ahead counts.
    ASSERT_EQ(MAT::IntersectLineCircle(out, out2, grid(3, 0), grid(0, 0), 5, PI / 2, 0, 0, MAT::DIST_GRID),
              MAT::RC_ONE_SOLUTION);
    EXPECT_NEAR(distance(out, grid(3, 4)), 0, 1e-9);
    // With a single solution the second output repeats the first, so a caller that reads both
    // never sees the point left by the call before.
    EXPECT_NEAR(distance(out2, grid(3, 4)), 0, 1e-9);
    // Tangent (offset puts the line on x = 5) and missing.
    ASSERT_EQ(MAT::IntersectLineCircle(out, out2, grid(0, -10), grid(0, 0), 5, PI / 2, -5, 1, MAT::DIST_GRID),
              MAT::RC_ONE_SOLUTION);
    // A looser tolerance than elsewhere: near a tangent an error d in the line's distance from the
    // centre moves the point by about sqrt(2 * r * d), so 1e-14 already becomes 3e-7.
    EXPECT_NEAR(distance(out, grid(5, 0)), 0, 1e-6);
    // The line passes 6 m from the centre of a circle of radius 5; being a full line does not give
    // it a solution.
    EXPECT_EQ(MAT::IntersectLineCircle(out, out2, grid(6, -10), grid(0, 0), 5, PI / 2, 0, 1, MAT::DIST_GRID),
              MAT::RC_NO_SOLUTION);

    // Circles: r 5 about (0,0) and r 5 about (0,8) meet at (-3,4) and (3,4);
    // the first lies right of the line of centres, which runs east.
    ASSERT_EQ(MAT::IntersectCircleCircle(out, out2, grid(0, 0), grid(0, 8), 5, 5, MAT::DIST_GRID), MAT::RC_TWO_SOLUTIONS);
    // Equal radii put the chord halfway, at 4 m, and the points sqrt(25 - 16) = 3 m to either
    // side. Right of east is south, hence -3 first.
    EXPECT_NEAR(distance(out, grid(-3, 4)), 0, 1e-9);
    EXPECT_NEAR(distance(out2, grid(3, 4)), 0, 1e-9);
    struct CircleCaseT {
        double d, r1, r2;
        long code;
    };
    // Two circles meet when the distance of their centres is between the difference and the sum of
    // the radii. For 3 and 5 that is 2 to 8: at 8 they touch from outside, at 2 from inside, 9 is
    // too far and at 1 one lies within the other. Equal circles on one centre share every point
    // and get RC_SAME_POSITION.
    const CircleCaseT circles[] = {{8, 3, 5, MAT::RC_ONE_SOLUTION}, {9, 3, 5, MAT::RC_NO_SOLUTION},
                                   {1, 3, 5, MAT::RC_NO_SOLUTION},  {2, 3, 5, MAT::RC_ONE_SOLUTION},
                                   {0, 3, 3, MAT::RC_SAME_POSITION}, {7, 4.5, 6.25, MAT::RC_TWO_SOLUTIONS}};
    for (const CircleCaseT& c : circles) {
        SCOPED_TRACE(c.d);
        const long code = MAT::IntersectCircleCircle(out, out2, grid(10, 10), grid(10 + c.d, 10), c.r1, c.r2,
                                                     MAT::DIST_GRID);
        ASSERT_EQ(code, c.code);
        // The other codes promise no points, so the outputs are looked at only here. In the
        // touching cases both must hold the one point.
        if (code == MAT::RC_ONE_SOLUTION || code == MAT::RC_TWO_SOLUTIONS) {
            for (const SDI::PositionC* p : {&out, &out2}) {
                EXPECT_NEAR(distance(*p, grid(10, 10)), c.r1, 1e-6);
                EXPECT_NEAR(distance(*p, grid(10 + c.d, 10)), c.r2, 1e-6);
            }
        }
    }
}

TEST(MatAngles, NormaliseSwitchAndThreePointAngle)
{
    struct CaseT {
        double in, adjusted, switched;
    };
    // The switched angle is PI / 2 minus the input, modulo a full turn: 7 * PI gives -6.5 * PI,
    // which is 3 * PI / 2. The input -1e-17 is there for rounding: adding 2 * PI to it gives 2 *
    // PI itself, which is outside the range and has to come out as 0.
    const CaseT cases[] = {
        {0, 0, PI / 2},          {2 * PI, 0, PI / 2},           {-PI / 2, 3 * PI / 2, PI},
        {7 * PI, PI, 3 * PI / 2}, {PI / 2, PI / 2, 0},            {-1e-17, 0, PI / 2},
    };
    for (const CaseT& c : cases) {
        // AdjustAngle changes its argument as well as returning the value, so it works on a copy
        // and both results are compared.
        double angle = c.in;
        EXPECT_NEAR(MAT::AdjustAngle(angle, 0, 2 * PI), c.adjusted, 1e-12) << c.in;
        EXPECT_NEAR(angle, c.adjusted, 1e-12);
        EXPECT_LT(angle, 2 * PI);
        const double s = MAT::SwitchMathSurveyAngle(c.in);
        EXPECT_NEAR(angleDiff(s, c.switched), 0, 1e-12) << c.in;
        EXPECT_NEAR(angleDiff(MAT::SwitchMathSurveyAngle(s), c.in), 0, 1e-12); // an involution
    }
    double angle = 0;
    EXPECT_TRUE(MAT::CalcAngleFromThreePoints(grid(0, -5), grid(0, 0), grid(0, 7), angle));
    EXPECT_EQ(angle, PI); // exactly, for the collinear test of callers
    // The angle is measured at the middle point, between the directions to the first and the
    // third.
    EXPECT_TRUE(MAT::CalcAngleFromThreePoints(grid(5, 0), grid(0, 0), grid(0, 7), angle));
    EXPECT_NEAR(angle, PI / 2, 1e-15);
    EXPECT_TRUE(MAT::CalcAngleFromThreePoints(grid(5, 0), grid(0, 0), grid(5, 0.0), angle));
    EXPECT_EQ(angle, 0);
    // The first point coincides with the vertex, so one of the two directions does not exist.
    EXPECT_FALSE(MAT::CalcAngleFromThreePoints(grid(0, 0), grid(0, 0), grid(1, 1), angle));
    // Positions without plane coordinates give no angle, not a NaN one.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Two lack one plane ordinate each; the third has numbers, but they are latitude and
    // longitude, which are no plane coordinates.
    const SDI::PositionC noPlane[] = {grid(nan, 7), grid(3, nan), wgs84(47, 8)};
    for (const SDI::PositionC& p : noPlane) {
        // A value that no case would produce. It must still be there after the three calls: on
        // failure the output stays as the caller left it.
        angle = 1.25;
        EXPECT_FALSE(MAT::CalcAngleFromThreePoints(p, grid(0, 0), grid(0, 7), angle));
        EXPECT_FALSE(MAT::CalcAngleFromThreePoints(grid(5, 0), p, grid(0, 7), angle));
        EXPECT_FALSE(MAT::CalcAngleFromThreePoints(grid(5, 0), grid(0, 0), p, angle));
        EXPECT_EQ(1.25, angle);
    }
}

TEST(MatSamePosition, TolerancesAndDimensions)
{
    struct CaseT {
        SDI::PositionC a, b;
        // What is compared: 1 the plane, 2 the height alone (the points 9 m apart in north and
        // east still count as one), and 3 the height as well.
        long dimension;
        // Both in metres, the first for the plane and the second for the height.
        double tol1, tol2;
        long code;
    };
    // The first row is right at its limit, as 0.03 and 0.04 make 0.05, and counts as the same
    // place. With 0.041 the distance is about 0.0508 and it no longer does.
    const CaseT cases[] = {
        {grid(0, 0), grid(0.03, 0.04), 1, 0.05, 0.0001, MAT::RC_SAME_POSITION},
        {grid(0, 0), grid(0.03, 0.041), 1, 0.05, 0.0001, MAT::RC_DIFFERENT_POSITION},
        {grid(0, 0, 1), grid(0, 0, 1.00005), 3, 0.05, 0.0001, MAT::RC_SAME_POSITION},
        {grid(0, 0, 1), grid(0, 0, 1.1), 3, 0.05, 0.0001, MAT::RC_DIFFERENT_POSITION},
        {grid(0, 0, 1), grid(9, 9, 1), 2, 0.05, 0.0001, MAT::RC_SAME_POSITION},
        {grid(0, 0), grid(0, 0), 2, 0.05, 0.0001, MAT::RC_DIFFERENT_POSITION}, // no heights
        {grid(0, 0), wgs84(0, 0), 1, 0.05, 0.0001, MAT::RC_DIFFERENT_POSITION},
        // WGS84 positions are compared in metres, not in radians: GeodSolve
        // -i gives 0.033351 m from 47 N 8 E to 47.0000003 N, 33.351253 m to
        // 47.0003 N.
        {wgs84(47, 8), wgs84(47.0000003, 8), 1, 0.05, 0.0001, MAT::RC_SAME_POSITION},
        {wgs84(47, 8), wgs84(47.0003, 8), 1, 0.05, 0.0001, MAT::RC_DIFFERENT_POSITION},
        // The inverse relates no ellipsoidal positions of a local datum (21):
        // positions it cannot relate are not one place.
        {position(2, 1, 0, 47 * DEG, 8 * DEG, 0), position(2, 1, 0, -40 * DEG, 100 * DEG, 0), 1, 0.05, 0.0001,
         MAT::RC_DIFFERENT_POSITION},
    };
    for (const CaseT& c : cases) {
        EXPECT_EQ(MAT::SamePosition(c.a, c.b, c.dimension, 0, c.tol1, c.tol2), c.code)
            << n(c.b) << " " << e(c.b) << " dimension " << c.dimension;
    }
}

TEST(MatConvertDist, MetresToTheDisplayUnits)
{
    struct CaseT {
        long unit;
        double expected; // of 1000 m
    };
    // Rows 3 and 4 are two different feet: 1000 m is 3280.8399 of one and 3280.8333 of the other.
    // The tolerance of 1e-9 keeps them from being mixed up.
    const CaseT cases[] = {{0, 1000},
                           {1, 1},
                           {2, 1000 / 1609.344},
                           {3, 1000 / 0.3048},
                           {4, 1000 * 3937.0 / 1200.0}};
    for (const CaseT& c : cases) {
        // The order is value, unit wanted, unit given; the next line swaps the units and must
        // return to 1000 m.
        EXPECT_NEAR(MAT::ConvertDist(1000, c.unit, 0), c.expected, 1e-9) << c.unit;
        EXPECT_NEAR(MAT::ConvertDist(c.expected, 0, c.unit), 1000, 1e-9) << c.unit;
    }
    // A unit that is not in the table gives NaN, whether it is the one wanted or the one given, so
    // it cannot pass for a length.
    EXPECT_TRUE(std::isnan(MAT::ConvertDist(1, 5, 0)));
    EXPECT_TRUE(std::isnan(MAT::ConvertDist(1, 0, -1)));
}

TEST(MatSun, AzimuthAgainstAnIndependentEphemeris)
{
    // Reference: the sun's observed azimuth without refraction from ERFA
    // (python3-erfa 2.0.0), computed once:
    //   u1, u2 = erfa.dtf2d('UTC', y, mo, d, h, mi, s)
    //   tt = erfa.taitt(*erfa.utctai(u1, u2)); pvh, _ = erfa.epv00(*tt)
    //   x, y, z = -pvh[0]  (the sun seen from the earth's centre)
    //   ra, dec = atan2(y, x), atan2(z, hypot(x, y))
    //   erfa.atco13(ra, dec, 0, 0, 0, 0, u1, u2, 0, lon, lat, 0, 0, 0, 0, 15, 0, 0.55)[0]
    struct CaseT {
        double latDeg, lonDeg;
        std::time_t utc;
        double azimuthDeg;
    };
    const CaseT cases[] = {
        {47.3769, 8.5417, 1718949600, 79.1251},    // 2024-06-21 06:00:00 UTC, elevation 22.3
        {47.3769, 8.5417, 1734784200, 195.8372},   // 2024-12-21 12:30:00 UTC, elevation 17.6
        {-33.8688, 151.2093, 1678921200, 63.4862}, // 2023-03-15 23:00:00 UTC, elevation 36.5
        {64.1466, -21.9426, 1662047100, 219.6141}, // 2022-09-01 15:45:00 UTC, elevation 28.9
        {40.7128, -74.006, 1736539800, 223.9919},  // 2025-01-10 20:10:00 UTC, elevation 14.0
        {1.3521, 103.8198, 1625389200, 295.7887},  // 2021-07-04 09:00:00 UTC, elevation 30.1
        {-54.8, -68.3, 1797181200, 345.8729},      // 2026-12-13 17:00:00 UTC, elevation 57.8
    };
    for (const CaseT& c : cases) {
        const double azimuth = MAT::SunAzimuth(c.latDeg * DEG, c.lonDeg * DEG, c.utc);
        // The difference is taken round the circle in radians and then turned into degrees, so the
        // limit is a hundredth of a degree.
        EXPECT_NEAR(angleDiff(azimuth, c.azimuthDeg * DEG) / DEG, 0, 0.01) << c.utc;
    }
    // This function reads the clock, so no stored value can be compared. Only the code and the
    // range are checked here; -1 would fail if the output were never written.
    double azimuth = -1;
    ASSERT_EQ(MAT::CalcWGS84SunAzimuth(azimuth, wgs84(47, 8)), MAT::RC_OK);
    EXPECT_GE(azimuth, 0);
    EXPECT_LT(azimuth, 2 * PI);
}

// The sun's azimuth against astropy (MatSunPeer.h), asked while the test
// runs: at chosen moments for the arithmetic, and at the moments bracketing
// the call for the azimuth of now.
TEST(MatSun, AzimuthAgreesWithAstropy)
{
    struct CaseT {
        const char* place;
        double latDeg, lonDeg;
        std::time_t utc; // 0: now
    };
    // The last four places use the clock and are spread over longitudes and both hemispheres, so
    // they see the sun in different parts of the sky at whatever hour the test runs.
    const CaseT cases[] = {
        {"Greenwich, equinox morning", 51.4779, -0.0015, 795684600},     // 1995-03-20 07:30:00
        {"Melbourne, at sunrise", -37.8136, 144.9631, 1060895400},        // 2003-08-14 21:10:00
        {"Tokyo, noon", 35.6762, 139.6503, 1351824300},                    // 2012-11-02 02:45:00
        {"Rio de Janeiro, afternoon", -22.9068, -43.1729, 1561918800},     // 2019-06-30 18:20:00
        {"Helsinki, low winter sun", 60.1699, 24.9384, 1797508800},        // 2026-12-17 12:00:00
        {"San Francisco, night, 2^31 - 1 s", 37.7749, -122.4194, 2147483647}, // 2038-01-19 03:14:07
        {"Ross Island, below the horizon", -77.85, 166.67, 2389795200},   // 2045-09-23 16:00:00
        {"Svalbard, midnight sun", 78.22, 15.65, 1782000000},              // 2026-06-21 00:00:00
        {"Copenhagen, now", 55.6761, 12.5683, 0},
        {"Singapore, now", 1.3521, 103.8198, 0},
        {"Anchorage, now", 61.2181, -149.9003, 0},
        {"Punta Arenas, now", -53.1638, -70.9171, 0},
    };
    std::vector<MatTest::SunQueryT> queries;
    std::vector<double> computed;
    for (const CaseT& c : cases) {
        // A chosen moment is a bracket of no width, so the later check reduces to the plain
        // difference from astropy's azimuth.
        MatTest::ClockBracketT moments{static_cast<double>(c.utc), static_cast<double>(c.utc)};
        double azimuth = -1;
        if (c.utc != 0) {
            azimuth = MAT::SunAzimuth(c.latDeg * DEG, c.lonDeg * DEG, c.utc);
        } else {
            long rc = -1;
            // aroundCall returns only the moments, so the code and the azimuth leave the lambda
            // through references.
            moments = MatTest::aroundCall([&] { rc = MAT::CalcWGS84SunAzimuth(azimuth, wgs84(c.latDeg, c.lonDeg)); });
            ASSERT_EQ(rc, MAT::RC_OK) << c.place;
        }
        EXPECT_GE(azimuth, 0) << c.place;
        EXPECT_LT(azimuth, 2 * PI) << c.place;
        // Queries and results are gathered at the same index and astropy is started once for all
        // of them, after the loop.
        queries.push_back({c.latDeg, c.lonDeg, moments});
        computed.push_back(azimuth / DEG);
    }
    std::string failure;
    const std::vector<MatTest::SunAzimuthsT> astropy = MatTest::astropySunAzimuths(queries, failure);
    // This has to stop the test: the loop below uses one index for both lists, and the list is
    // empty when the peer failed.
    ASSERT_EQ(astropy.size(), queries.size()) << failure;
    for (std::size_t k = 0; k < queries.size(); ++k) {
        // Measured on the sky, not along the horizon: with the sun at 80 degrees an azimuth that
        // is 0.1 degree off counts as 0.1 * cos(80), about 0.017, and passes; near the horizon the
        // same error would fail.
        EXPECT_LE(MatTest::outsideBracketOnTheSkyDeg(computed[k], astropy[k]), MatTest::SUN_ON_THE_SKY_DEG)
            << cases[k].place << ": " << computed[k] << " deg, astropy " << astropy[k].first << " to " << astropy[k].last
            << " at elevation " << astropy[k].elevation;
    }
}

TEST(MatHiddenPoint, TheFourMethodsAndHeights)
{
    SDI::PositionC p = grid(0, 0);
    // Bearing and distance, forward and backward, with height.
    ASSERT_EQ(MAT::CalcHiddenPoint(p, grid(10, 10, 100), PI / 2, 5, 1, true, -1.5, 1.8, 2.0), MAT::RC_PLANE_AND_HEIGHT);
    // The 1 after the distance marks the bearing as a backward one: from (10, 10) with bearing
    // east the point is found 5 m to the west.
    EXPECT_NEAR(distance(p, grid(10, 5)), 0, TIGHT);
    // The height difference and the first of the two last arguments are added and the last one is
    // subtracted: 100 - 1.5 + 1.8 - 2.0 = 98.3.
    EXPECT_NEAR(p.GetCoords().GetOrd3(), 100 + 1.8 - 1.5 - 2.0, TIGHT);
    // Two bearings.
    double dAB, dAP, dBP, az;
    ASSERT_EQ(MAT::CalcHiddenPoint(p, dAB, dAP, dBP, az, grid(0, 0), grid(0, 10), PI / 4, 7 * PI / 4), MAT::RC_PLANE);
    EXPECT_NEAR(distance(p, grid(5, 5)), 0, 1e-9);
    EXPECT_NEAR(dAB, 10, TIGHT);
    EXPECT_NEAR(dAP, std::sqrt(50.0), 1e-9);
    // This output is the bearing from A to B, here due east, and not one of the bearings passed
    // in.
    EXPECT_NEAR(az, PI / 2, TIGHT);
    EXPECT_EQ(MAT::CalcHiddenPoint(p, dAB, dAP, dBP, az, grid(0, 0), grid(0, 10), PI / 4, PI / 4), MAT::RC_NO_SOLUTION);
    // Two distances: right of A->B (east) is south.
    double chA, chB, offset;
    ASSERT_EQ(MAT::CalcHiddenPoint(p, dAB, chA, chB, offset, grid(0, 0), grid(0, 8), 5, 5, MAT::LOC_RIGHT), MAT::RC_PLANE);
    EXPECT_NEAR(distance(p, grid(-3, 4)), 0, 1e-9);
    // Each chainage is counted from its own point along A to B. The foot is midway on 8 m, so it
    // is +4 from A and -4 from B.
    EXPECT_NEAR(chA, 4, 1e-9);
    EXPECT_NEAR(chB, -4, 1e-9);
    EXPECT_NEAR(offset, 3, 1e-9);
    ASSERT_EQ(MAT::CalcHiddenPoint(p, dAB, chA, chB, offset, grid(0, 0), grid(0, 8), 5, 5, MAT::LOC_LEFT), MAT::RC_PLANE);
    // Choosing the left mirrors the point over the line: the offset changes its sign, and the sign
    // follows the same rule of right as positive.
    EXPECT_NEAR(offset, -3, 1e-9);
    // Two distances of 2 m cannot span the 8 m between the points.
    EXPECT_EQ(MAT::CalcHiddenPoint(p, dAB, chA, chB, offset, grid(0, 0), grid(0, 8), 2, 2, MAT::LOC_LEFT), MAT::RC_NO_SOLUTION);
    // Chainage and offset.
    ASSERT_EQ(MAT::CalcHiddenPoint(p, dAB, dAP, dBP, grid(0, 0), grid(10, 0), 4, -3), MAT::RC_PLANE);
    // The line runs north, so an offset of -3 is 3 m to the west; the distance from A is then 5 by
    // the 3-4-5 triangle.
    EXPECT_NEAR(distance(p, grid(4, -3)), 0, TIGHT);
    EXPECT_NEAR(dAP, 5, TIGHT);
    EXPECT_EQ(MAT::CalcHiddenPoint(p, dAB, dAP, dBP, grid(1, 1), grid(1, 1), 4, -3), MAT::RC_SAME_POSITION);

    // Heights from both auxiliary points: agreeing, disagreeing, one, none.
    const SDI::PositionC a = grid(0, 0, 10), b = grid(0, 8, 20), flat = grid(0, 8);
    SDI::PositionC target = grid(3, 4);
    // A gives 10 + 2.0 + 1.5 - 1.5 = 12.00 and B gives 20 - 8.01 + 1.5 - 1.5 = 11.99. They agree
    // within 0.01, and the target gets their mean, 11.995.
    EXPECT_EQ(MAT::CalcHiddenPointHeight(target, 0.01, &a, 2.0, 1.5, 1.5, &b, -8.01, 1.5, 1.5), MAT::RC_PLANE_AND_HEIGHT);
    EXPECT_NEAR(target.GetCoords().GetOrd3(), 11.995, TIGHT);
    EXPECT_EQ(target.GetNumOfDimensions(), 3);
    // B now gives 13.00, a metre away from A's 12.00. The code warns the caller that the two do
    // not agree.
    EXPECT_EQ(MAT::CalcHiddenPointHeight(target, 0.01, &a, 2.0, 1.5, 1.5, &b, -7.0, 1.5, 1.5), MAT::RC_QUESTIONABLE);
    // The second point has no height, so A alone decides: 10 + 2.0 + 1.6 - 1.5 = 12.1, with
    // nothing averaged in.
    EXPECT_EQ(MAT::CalcHiddenPointHeight(target, 0.01, &a, 2.0, 1.6, 1.5, &flat, 0, 0, 0), MAT::RC_PLANE_AND_HEIGHT);
    EXPECT_NEAR(target.GetCoords().GetOrd3(), 12.1, TIGHT);
    SDI::PositionC none = grid(1, 1);
    // A null pointer and a point without a height both count as no source; the target then keeps
    // its two dimensions.
    EXPECT_EQ(MAT::CalcHiddenPointHeight(none, 0.01, nullptr, 0, 0, 0, &flat, 0, 0, 0), MAT::RC_PLANE);
    EXPECT_EQ(none.GetNumOfDimensions(), 2);
}

TEST(MatMatrix, SymmetricEigenSolverAgainstNumpy)
{
    // Reference: numpy.linalg.eigh (numpy 1.24.2); ascending eigenvalues,
    // unit eigenvectors as columns (compared up to their sign).
    struct CaseT {
        std::size_t n;
        std::vector<double> matrix, values, vectors; // row-major
        // False where an eigenvalue repeats: any pair of perpendicular vectors in that plane is
        // correct, so there is no single reference to compare with.
        bool uniqueVectors;
    };
    const std::vector<CaseT> cases = {
        {3, {4, 1, 2, 1, 3, 0, 2, 0, 5}, {1.854897308799577, 3.476023602918134, 6.669079088282288},
         {-0.6793130619863367, -0.3743619547830716, -0.6311789687764832, 0.5932333119173847, -0.7864356987513784,
          -0.1720265367929079, 0.4319814827585529, 0.4912962635115684, -0.7563200248659909},
         true},
        {3, {2, 0, 0, 0, 2, 0, 0, 0, 1}, {1.0, 2.0, 2.0}, {}, false},
        {4, {14.5, -3.25, 0.5, 1, -3.25, 8, 2, 0, 0.5, 2, 6, -1.5, 1, 0, -1.5, 3},
         {2.0225903664618836, 5.077343291271074, 8.47021450539629, 15.929851836870753},
         {0.14649832316103076, 0.1854505555243756, 0.31879799477341186, -0.9178857070981976, 0.23174391703485175,
          0.6049569142593224, 0.6561108320383324, 0.3870923208863104, -0.4545543859623161, -0.5826835392488682,
          0.6723031566928206, 0.043228101874864505, -0.8474746653621992, 0.5100148198179661, -0.1260748988152993,
          -0.07600457238869114},
         true},
        {3, {1e4, 12.5, -3, 12.5, 2.5e3, 0.25, -3, 0.25, 1e-2}, {0.009074243303208301, 2499.9791927347705, 10000.021733021926},
         {0.0003001271335346835, -0.0016666189191843295, -0.999998566151513, -0.00010150099906650056, 0.999998605987609,
          -0.0016666494488235973, 0.999999949810624, 0.00010200106025121114, 0.00029995755166838025},
         true},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.matrix[0]);
        const MAT::MatrixC m(c.n, c.n, c.matrix);
        // The 1 by 1 size is only a start; the call has to bring both to the size of the problem,
        // which is asserted before any element is read.
        MAT::MatrixC vectors(1, 1), values(1, 1);
        ASSERT_TRUE(m.CalcEigenvalueSym(vectors, values));
        ASSERT_EQ(values.GetRows(), c.n);
        ASSERT_EQ(vectors.GetCols(), c.n);
        for (std::size_t k = 0; k < c.n; ++k) {
            // Relative to the value, as eigenvalues in one matrix can range from 0.009 to 10000;
            // the added 1 keeps the limit from vanishing near 0.
            EXPECT_NEAR(values(k, 0), c.values[k], 1e-9 * (1 + std::fabs(c.values[k])));
            if (c.uniqueVectors) {
                // An eigenvector is fixed only up to its sign. The first component decides it,
                // which works because no reference vector here has a 0 in the first row.
                const double sign = vectors(0, k) * c.vectors[k] < 0 ? -1 : 1;
                for (std::size_t r = 0; r < c.n; ++r) {
                    EXPECT_NEAR(sign * vectors(r, k), c.vectors[r * c.n + k], 1e-9);
                }
            }
        }
        // A V = V diag(values), V orthonormal.
        const MAT::MatrixC av = m * vectors;
        const MAT::MatrixC vtv = vectors.Transpose() * vectors;
        for (std::size_t r = 0; r < c.n; ++r) {
            for (std::size_t k = 0; k < c.n; ++k) {
                // These two checks hold for every matrix, and for the repeated eigenvalue they are
                // the only test of its vectors.
                EXPECT_NEAR(av(r, k), vectors(r, k) * values(k, 0), 1e-8 * (1 + std::fabs(values(k, 0))));
                EXPECT_NEAR(vtv(r, k), r == k ? 1.0 : 0.0, 1e-12);
            }
        }
    }
    MAT::MatrixC vectors(1, 1), values(1, 1);
    // A matrix that is not square, and one whose 2 and 3 differ across the diagonal, are both
    // turned down with false, not with an exception.
    EXPECT_FALSE(MAT::MatrixC(2, 3).CalcEigenvalueSym(vectors, values));
    EXPECT_FALSE(MAT::MatrixC(2, 2, {1, 2, 3, 4}).CalcEigenvalueSym(vectors, values));
}

TEST(MatMatrix, ArithmeticNormAndSizeErrors)
{
    const MAT::MatrixC a(2, 3, {1, 2, 3, 4, 5, 6});
    const MAT::MatrixC product = a * a.Transpose();
    EXPECT_EQ(product(0, 0), 14);
    // Row by row: 1 * 4 + 2 * 5 + 3 * 6 = 32.
    EXPECT_EQ(product(0, 1), 32);
    EXPECT_EQ(product(1, 1), 77);
    EXPECT_EQ((a - a)(1, 2), 0);
    MAT::MatrixC v(3, 1, {3, 0, 4});
    // Norm scales the vector in place to length 1: 3, 0, 4 has length 5, so the last element
    // becomes 4 / 5.
    ASSERT_TRUE(v.Norm());
    EXPECT_DOUBLE_EQ(v(2, 0), 0.8);
    MAT::MatrixC zero(3, 1);
    // A vector of length 0 has no direction to keep, so it is refused with false where dividing
    // would give NaN.
    EXPECT_FALSE(zero.Norm());
    // Sizes that do not fit throw: 3 columns against 2 rows here, a 2 by 3 less a 2 by 2 next,
    // then a row index one too high and three values for four cells.
    EXPECT_THROW(a * a, std::invalid_argument);
    EXPECT_THROW(a - product, std::invalid_argument);
    EXPECT_THROW(a(2, 0), std::out_of_range);
    EXPECT_THROW(MAT::MatrixC(2, 2, {1, 2, 3}), std::invalid_argument);
}

#include "CVT_ActiveCoordSys.h"
#include "CVT_ControlPointPairSet.h"
#include "CVT_Ellipsoid.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationParam.h"
#include "CVT_TransformationSet.h"

namespace {

// A transverse Mercator zone (central meridian 9 E, false easting 3500 km)
// on the WGS84 ellipsoid, reached from WGS84 without a datum shift.
CVT::TransformationSetC zoneOnWgs84(bool withProjection)
{
    const CVT::EllipsoidC wgs(u"WGS84", 6378137.0, 1 / 298.257223563);
    CVT::TransverseMercatorPrjParamC tm;
    tm.SetPhi0(0);
    // Angles go in as radians; forgetting DEG would put the central meridian more than one turn
    // away.
    tm.SetLambda0(9 * DEG);
    tm.SetScale0(1);
    tm.SetFalseE(3500000);
    tm.SetFalseN(0);
    tm.SetZoneWidth(6 * DEG);
    const CVT::ProjectionC projection(u"TM9", &tm);
    CVT::Helmert3dTrfParamC none;
    // A scale of 1 leaves lengths unchanged.
    none.SetScale(1);
    none.SetModelKind(CVT::TrfModelAboutCoordinateOrigin);
    CVT::ControlPointPairSetC points;
    const CVT::TransformationC datum(u"datum", &none, points);
    // Without a projection a null pointer takes its place; the set then cannot relate grid and
    // ellipsoid, which is the case the tests use to see how MAT behaves when no map scale or
    // convergence exists.
    return CVT::TransformationSetC(CVT::TransformationSetC::KindT(2), &wgs, nullptr, nullptr,
                                   withProjection ? &projection : nullptr, &datum, nullptr, nullptr, u"TM9",
                                   CVT::TransformationSetC::GeodeticDatumKindT(1), CVT::ResDistNone);
}

// ActiveCoordSysC is created anew for each call, yet the calls see the same active system, so it
// outlives a test unless it is removed.
class MatConvergence : public ::testing::Test {
protected:
    // Cleared before as well, since the first expectation of the convergence test needs no system
    // to be active.
    void SetUp() override { CVT::ActiveCoordSysC().Uninitialize(); }
    // Runs even when an ASSERT has ended the test early, so a failure here does not reach the
    // tests that follow.
    void TearDown() override { CVT::ActiveCoordSysC().Uninitialize(); }
};

} // namespace

TEST_F(MatConvergence, AgainstProj)
{
    double gamma = 0;
    EXPECT_FALSE(MAT::CalcMeridianConvergence(wgs84(48, 10), gamma)); // no active system
    CVT::ActiveCoordSysC().SetActiveCoordinateSystem(zoneOnWgs84(true));
    // Reference: PROJ 9.1.1, "echo lon lat | proj -V +proj=tmerc +lat_0=0
    // +lon_0=9 +k=1 +x_0=3500000 +y_0=0 +ellps=WGS84" (Convergence, and the
    // grid coordinates for the same point).
    struct CaseT {
        double latDeg, lonDeg, north, east, gammaDeg;
    };
    // The sign can be checked by hand, as the convergence is close to the longitude difference
    // times the sine of the latitude: 1 * sin(48) = 0.743, and 3.3 * sin(-35.2) = -1.902. On the
    // central meridian it is 0.
    const CaseT cases[] = {
        {48, 10, 5318911.57, 3574624.96, 0.74317892},
        {47, 7.5, 5208339.29, 3385916.89, -1.09714823},
        {50, 9, 5540847.04, 3500000.00, 0.0},
        {-35.2, 12.3, -3901774.15, 3800572.31, -1.90365112},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.gammaDeg);
        ASSERT_TRUE(MAT::CalcMeridianConvergence(wgs84(c.latDeg, c.lonDeg), gamma));
        EXPECT_NEAR(gamma / DEG, c.gammaDeg, 1e-6);
        // The same point by its grid position. Its coordinates are rounded to a centimetre, which
        // moves the angle by less than 1e-7 degree, well within the limit.
        ASSERT_TRUE(MAT::CalcMeridianConvergence(grid(c.north, c.east), gamma));
        EXPECT_NEAR(gamma / DEG, c.gammaDeg, 1e-6);
    }
    CVT::ActiveCoordSysC().SetActiveCoordinateSystem(zoneOnWgs84(false));
    // An active system alone is not enough; without its projection there is no grid north to
    // compare with true north.
    EXPECT_FALSE(MAT::CalcMeridianConvergence(wgs84(48, 10), gamma));
}

// Distance kinds 4 (ellipsoid) and 2 (ground) on the transverse Mercator
// zone above, held against GeographicLib (geographiclib-tools): grid
// coordinates by TransverseMercatorProj, geodesics by GeodSolve.
namespace {

// Returns every number the program prints, in order. When it cannot run, the test is marked as
// failed and the list is empty, so callers check the size before indexing.
std::vector<double> geographicLib(const std::string& program, const std::vector<std::string>& options,
                                  const std::string& input)
{
    std::vector<std::string> args = {"/usr/bin/" + program};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-p", "9", "--input-string", input});
    std::string output;
    std::vector<double> fields;
    if (!TestSupport::peerOutput(args, output)) {
        // Records the failure but does not leave the test; the caller still gets the empty list
        // and has to cope with it.
        ADD_FAILURE() << program << " (geographiclib-tools) is needed: " << output;
        return fields;
    }
    std::istringstream in(output);
    for (double v = 0; in >> v;) {
        fields.push_back(v);
    }
    return fields;
}

std::string degrees(std::initializer_list<double> values)
{
    std::ostringstream out;
    // The default of six digits would turn 48.123456789 into 48.1235, about 5 m away, and the
    // comparison to a millimetre would be lost.
    out.precision(15);
    for (double v : values) {
        out << v << ' ';
    }
    return out.str();
}

// The zone's grid position of a WGS84 point (degrees), with a height.
SDI::PositionC zoneGrid(double latDeg, double lonDeg, double h)
{
    const std::vector<double> xy =
        geographicLib("TransverseMercatorProj", {"-k", "1", "-l", "9"}, degrees({latDeg, lonDeg}));
    // The program prints east before north and knows no false easting, so the two are swapped and
    // 3500 km added to match zoneOnWgs84. After a failed run, already recorded, a filler position
    // is returned.
    return xy.size() >= 2 ? grid(xy[1], xy[0] + 3500000, h) : grid(0, 0, h);
}

// sqrt(M N) of WGS84 at a latitude (degrees).
double gaussianRadius(double latDeg)
{
    const double a = 6378137.0, f = 1 / 298.257223563, e2 = f * (2 - f);
    const double s = std::sin(latDeg * DEG);
    // With M = a(1 - e2) / w^3 and N = a / w, where w^2 = 1 - e2 sin^2, the root of the product
    // shortens to this. At 48 degrees it is about 6380.3 km.
    return a * std::sqrt(1 - e2) / (1 - e2 * s * s);
}

struct LegT {
    double lat1, lon1, lat2, lon2, h1, h2;
};
// Lines up to 10 km, near the central meridian and 250 km off it (scale
// 1.0008), north and south.
const LegT LEGS[] = {
    {48.0, 10.0, 48.05, 10.1, 400.0, 600.0},
    {48.0, 10.0, 48.0004, 10.0007, 1200.0, 1200.0},
    {47.95, 12.3, 47.99, 12.36, 0.0, 2500.0},
    {-35.2, 12.3, -35.25, 12.32, 100.0, 50.0},
};

// Adds nothing to its base but a suite name of its own; the clearing of the active system is
// inherited.
class MatDistanceKinds : public MatConvergence {};

} // namespace

TEST_F(MatDistanceKinds, InverseOnTheEllipsoidAndAtTheGround)
{
    CVT::ActiveCoordSysC().SetActiveCoordinateSystem(zoneOnWgs84(true));
    for (const LegT& leg : LEGS) {
        SCOPED_TRACE(degrees({leg.lat1, leg.lon1, leg.lat2, leg.lon2}));
        const std::vector<double> geodesic =
            geographicLib("GeodSolve", {"-i"}, degrees({leg.lat1, leg.lon1, leg.lat2, leg.lon2}));
        ASSERT_EQ(geodesic.size(), 3u);
        // Both ends come from GeographicLib's projection, not from the code being tested, so an
        // error in the zone's own projection cannot cancel out.
        const SDI::PositionC from = zoneGrid(leg.lat1, leg.lon1, leg.h1);
        const SDI::PositionC to = zoneGrid(leg.lat2, leg.lon2, leg.h2);
        double bearing, grade, slope, horizontal, dh;
        ASSERT_EQ(MAT::Inverse(bearing, grade, slope, horizontal, dh, from, to, MAT::DIST_REDUCED, 0, 0, 0),
                  MAT::RC_PLANE_AND_HEIGHT);
        // The map scale has to be taken out. On the leg 250 km from the central meridian the grid
        // distance is nearly 5 m longer than the geodesic, far beyond the limit.
        EXPECT_NEAR(horizontal, geodesic[2], MM) << "kind 4: the geodesic";
        EXPECT_NEAR(angleDiff(bearing, std::atan2(e(to) - e(from), n(to) - n(from))), 0, TIGHT) << "a grid bearing";
        EXPECT_NEAR(dh, leg.h2 - leg.h1, TIGHT);
        // The slope is built from the distance of the chosen kind, not from the grid distance.
        EXPECT_NEAR(slope, std::hypot(horizontal, dh), TIGHT);

        // The radius is taken at the mean latitude of the leg, matching the mean height used with
        // it.
        const double r = gaussianRadius((leg.lat1 + leg.lat2) / 2);
        ASSERT_EQ(MAT::Inverse(bearing, grade, slope, horizontal, dh, from, to, MAT::DIST_GROUND, 0, 0, 0),
                  MAT::RC_PLANE_AND_HEIGHT);
        // The geodesic is raised to the mean height of the ends: for the first leg, 500 m over
        // 6380 km adds about 0.73 m to 9.3 km.
        EXPECT_NEAR(horizontal, geodesic[2] * (r + (leg.h1 + leg.h2) / 2) / r, MM) << "kind 2: at the mean height";

        ASSERT_EQ(MAT::Inverse(bearing, grade, slope, horizontal, dh, from, to, MAT::DIST_GRID, 0, 0, 0),
                  MAT::RC_PLANE_AND_HEIGHT);
        EXPECT_NEAR(horizontal, distance(from, to), TIGHT) << "kind 0: the grid";
    }
    // Without a projection there is no scale: kind 4 is the grid distance,
    // kind 2 reduced by the ellipsoid's mean radius.
    CVT::ActiveCoordSysC().SetActiveCoordinateSystem(zoneOnWgs84(false));
    // A 3-4-5 triangle of 5000 m with a mean height of 400 m, so both expectations can be worked
    // out by hand.
    const SDI::PositionC a = grid(1000, 2000, 300), b = grid(4000, 6000, 500);
    double bearing, grade, slope, horizontal, dh;
    ASSERT_EQ(MAT::Inverse(bearing, grade, slope, horizontal, dh, a, b, MAT::DIST_REDUCED, 0, 0, 0),
              MAT::RC_PLANE_AND_HEIGHT);
    EXPECT_NEAR(horizontal, 5000, TIGHT);
    // The mean radius (2a + b) / 3, written with the flattening as a(3 - f) / 3, is about 6371009
    // m. The ground distance is then 5000 * 400 / 6371009 = 0.314 m longer than 5000 m.
    const double mean = 6378137.0 * (3 - 1 / 298.257223563) / 3;
    ASSERT_EQ(MAT::Inverse(bearing, grade, slope, horizontal, dh, a, b, MAT::DIST_GROUND, 0, 0, 0),
              MAT::RC_PLANE_AND_HEIGHT);
    EXPECT_NEAR(horizontal, 5000 * (mean + 400) / mean, TIGHT);
}

TEST_F(MatDistanceKinds, TraverseGoesTheDistanceOfItsKind)
{
    CVT::ActiveCoordSysC().SetActiveCoordinateSystem(zoneOnWgs84(true));
    struct CaseT {
        double lat, lon, azimuthDeg, metres, h;
    };
    const CaseT cases[] = {
        {48.0, 10.0, 30.0, 5000.0, 400.0},
        {47.95, 12.3, 250.0, 9500.0, 2500.0},
        {-35.2, 12.3, 135.0, 800.0, 0.0},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(degrees({c.lat, c.lon, c.azimuthDeg, c.metres}));
        // Without options GeodSolve solves the direct problem: from a point, an azimuth and a
        // length it prints the latitude and longitude of the end, and the azimuth there.
        const std::vector<double> end = geographicLib("GeodSolve", {}, degrees({c.lat, c.lon, c.azimuthDeg, c.metres}));
        ASSERT_EQ(end.size(), 3u);
        const SDI::PositionC from = zoneGrid(c.lat, c.lon, c.h);
        const SDI::PositionC expected = zoneGrid(end[0], end[1], c.h);
        // Traverse wants a grid bearing, which is not the geodesic's azimuth, so it is taken from
        // the two grid positions. atan2 gives a negative value for the westward case, and Traverse
        // has to accept it.
        const double bearing = std::atan2(e(expected) - e(from), n(expected) - n(from));
        SDI::PositionC out;
        // `false` leaves the height out, so the code is RC_PLANE although the start has a height.
        ASSERT_EQ(MAT::Traverse(out, from, c.metres, bearing, false, 0.0, MAT::DIST_REDUCED), MAT::RC_PLANE);
        EXPECT_NEAR(distance(out, expected), 0, MM) << "kind 4: the geodesic's end";
        const double r = gaussianRadius((c.lat + end[0]) / 2);
        // The ground distance is made from the geodesic by the height factor, and Traverse must
        // undo it to reach the same end: at 2500 m the 9500 m line is about 3.7 m longer on the
        // ground.
        ASSERT_EQ(MAT::Traverse(out, from, c.metres * (r + c.h) / r, bearing, false, 0.0, MAT::DIST_GROUND),
                  MAT::RC_PLANE);
        EXPECT_NEAR(distance(out, expected), 0, MM) << "kind 2: the ground distance at the start's height";
    }
}
