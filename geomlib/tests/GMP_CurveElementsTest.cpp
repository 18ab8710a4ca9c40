// Line, circular arc and clothoid: worked examples, an alignment sampled
// along its length, clothoid coordinates against Fresnel integrals,
// intersections against an independent solver, persisted bytes.

#include "GMP_CircularArc.h"
#include "GMP_Clothoid.h"
#include "GMP_Envelope.h"
#include "GMP_Line.h"
#include "GMP_Numeric.h"
#include "GMP_Point3D.h"
#include "GMP_Point3DCollection.h"
#include "GMP_SpatialReference.h"
#include "GMP_Stream.h"
#include "GMP_TestPoints.h"
#include "GMP_TestStreams.h"
#include "GMP_TransformOperands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace GMP;
using namespace GMP::test;

// The tests create lines, circular arcs and clothoids from chosen definitions and compare lengths,
// directions, points and error codes with values found independently. An alignment of five joined
// elements is walked along its length, turning stations into points and back. Intersections are
// compared with crossings found by bisection or plain circle geometry, and saved records with
// bytes put together by hand. A loaded element must be given both end points before it is queried.
// Angles are in radians, anticlockwise from the X axis.
constexpr double kPi = 3.14159265358979323846;
// Stations follow the curve in this mode and offsets stand at right angles to it, unlike
// eProjAlongX, which works parallel to Y.
constexpr CurveC::CurveProjType kAlong = CurveC::eProjAlongCurve;

// ---------------------------------------------------------------- line

TEST(Line, StationsOffsetsAndRangesOfTheWorkedExamples)
{
    LineC line(P(0, 0), P(10, 0));
    Point3DC q;
    // On a line running due east, station 4 with offset 2 lies at (4, -2), so positive offsets are
    // to the right of the direction of travel. The projection below must give the same station and
    // offset back.
    ASSERT_EQ(S_OK, line.ComputePointAlongCurve(4, 2, q, kAlong, CurveC::eExtNone));
    EXPECT_DOUBLE_EQ(4.0, q.GetX());
    EXPECT_DOUBLE_EQ(-2.0, q.GetY());
    Point3DC foot;
    // The distance starts at 1 so that the expected 0 can only come from the call.
    double s = 0, o = 0, d = 1;
    ASSERT_EQ(S_OK, line.ProjectPointToCurve(P(4, -2), kAlong, foot, CurveC::eExtNone, &s, &o, &d));
    EXPECT_DOUBLE_EQ(4.0, s);
    EXPECT_DOUBLE_EQ(2.0, o);
    EXPECT_DOUBLE_EQ(0.0, d);
    EXPECT_NEAR(0.0, foot.GetY(), 1e-15);

    struct Range {
        double station;
        CurveC::SegmentExtension extension;
        int32_t expected;
    };
    // A station may pass an end by 0.0002 but not by 0.0003. An extension frees just the end it
    // names: 15 passes after the end, while -1 fails there and needs the extension before the
    // start. A value outside the enumeration gives E_NOTIMPL even for station 0, which lies on the
    // line.
    const Range ranges[] = {{10.0002, CurveC::eExtNone, S_OK},          {10.0003, CurveC::eExtNone, GMP_E_OUT_OF_RANGE},
                            {15, CurveC::eExtAfterEnd, S_OK},           {-1, CurveC::eExtAfterEnd, GMP_E_OUT_OF_RANGE},
                            {-1, CurveC::eExtCurveBeforeStart, S_OK},   {11, CurveC::eExtCurveBeforeStart, GMP_E_OUT_OF_RANGE},
                            {-50, CurveC::eExtBoth, S_OK},              {0, CurveC::SegmentExtension(7), E_NOTIMPL}};
    for (const Range& r : ranges) {
        EXPECT_EQ(r.expected, line.ComputePointAlongCurve(r.station, 0, q, kAlong, r.extension)) << r.station;
    }
}

TEST(Line, ProjectionParallelToY)
{
    LineC line(P(0, 0), P(10, 5));
    Point3DC q;
    // Here the station is a distance in X and the offset runs along Y, positive upwards. The line
    // rises by 0.5, so x = 4 gives y = 2 on the line and 3 with the offset.
    ASSERT_EQ(S_OK, line.ComputePointAlongCurve(4, 1, q, CurveC::eProjAlongX, CurveC::eExtNone));
    EXPECT_DOUBLE_EQ(4.0, q.GetX());
    EXPECT_DOUBLE_EQ(3.0, q.GetY());
    EXPECT_TRUE(IsNAN(q.GetZ()));
    Point3DC foot;
    double s = 0, o = 0;
    ASSERT_EQ(S_OK, line.ProjectPointToCurve(P(4, 3), CurveC::eProjAlongX, foot, CurveC::eExtNone, &s, &o, nullptr));
    EXPECT_NEAR(2.0, foot.GetY(), 1e-12);
    EXPECT_NEAR(1.0, o, 1e-12);
    // The station that comes back is measured along the sloped line, sqrt(4 * 4 + 2 * 2), and not
    // in X as in the call above.
    EXPECT_NEAR(std::sqrt(20.0), s, 1e-12);

    // A line parallel to Y has no single y for a given x, so both calls fail even with both ends
    // extended, each with a code of its own.
    LineC upright(P(0, 0), P(0, 5));
    EXPECT_EQ(GMP_E_LINE_PARALLEL_Y, upright.ComputePointAlongCurve(1, 0, q, CurveC::eProjAlongX, CurveC::eExtBoth));
    EXPECT_EQ(GMP_E_PARALLEL,
              upright.ProjectPointToCurve(P(1, 1), CurveC::eProjAlongX, foot, CurveC::eExtBoth, &s, &o, nullptr));
    EXPECT_DOUBLE_EQ(kPi / 2, upright.GetDirection());
    // Equal end points have no direction, yet the result is a fixed 3/2 pi and not NaN, so callers
    // cannot detect such a line by its direction.
    EXPECT_DOUBLE_EQ(3 * kPi / 2, LineC(P(1, 1), P(1, 1)).GetDirection());
}

TEST(Line, CreationsFromDirections)
{
    LineC endless;
    // A line given by a point and a direction is practically unbounded. Its definition kind is 2;
    // a copy becomes kind 1, defined by its end points.
    ASSERT_EQ(S_OK, endless.Create(P(5, 5), 0.3));
    EXPECT_NEAR(2e10, endless.GetLength(), 1e-3);
    EXPECT_EQ(2, endless.GetDefinitionKind());
    EXPECT_EQ(1, LineC(endless).GetDefinitionKind());

    LineC sloped;
    ASSERT_EQ(S_OK, sloped.Create(Point3DC(0, 0, 10), 1.0, 100, 0.01));
    // The slope is an angle and not a ratio: 0.01 over a horizontal length of 100 raises the end
    // by tan(0.01) * 100, slightly more than 1.
    EXPECT_DOUBLE_EQ(10 + std::tan(0.01) * 100, sloped.GetToPoint()->GetZ());

    LineC line(P(0, 0), P(10, 0));
    // Lines turn in the plan, about the third angle. Any tilt is refused, and 1e-300 shows that
    // the comparison with zero has no tolerance.
    EXPECT_EQ(GMP_E_COORD_SYSTEM, line.Rotate(RotationC(1e-300, 0, 0), nullptr));
    EXPECT_EQ(E_NOTIMPL, line.Scale(ScaleC()));
}

// ---------------------------------------------------------------- arc

TEST(CircularArc, DefinitionsAndTheirLimits)
{
    CircularArcC half;
    // The chord of 2 is the full diameter, so the arc is a half circle. Its end tangents are
    // parallel and never meet, which is why the PI point is empty.
    ASSERT_EQ(S_OK, half.Create(P(0, 0), P(2, 0), 1.0, true));
    EXPECT_NEAR(kPi, half.GetLength(), 1e-12);
    EXPECT_TRUE(half.GetPIPoint()->IsEmpty());
    // This chord is 2.1e-6 longer than the diameter, which is already too much for the radius.
    EXPECT_EQ(GMP_E_RADIUS_TOO_SMALL, CircularArcC().Create(P(0, 0), P(2.0000021, 0), 1.0, true));

    CircularArcC byCentre;
    // The radii at the two ends are 10 and 10.001. A difference of 0.001 is accepted and one of
    // 0.0011 is not.
    EXPECT_EQ(S_OK, byCentre.Create(P(10, 0), P(0, 10.001), P(0, 0), false));
    EXPECT_EQ(GMP_E_RADIUS_MISMATCH, byCentre.Create(P(10, 0), P(0, 10.0011), P(0, 0), false));

    CircularArcC three;
    // Three points without a flag are start, a point on the way and end; with the flag, as above,
    // the third point is the centre. Points on one line fix no circle.
    EXPECT_EQ(GMP_E_COLLINEAR, three.Create(P(0, 0), P(1, 1), P(2, 2)));
    // From (10, 0) anticlockwise over the top to (0, -10): three quarters.
    ASSERT_EQ(S_OK, three.Create(P(10, 0), P(-10, 0), P(0, -10)));
    EXPECT_FALSE(three.IsClockwise());
    EXPECT_NEAR(1.5 * kPi * 10, three.GetLength(), 1e-9);

    // A right turn between the tangents gives a clockwise arc, positive radius.
    CircularArcC fitted;
    // The points are the tangent start, the tangent intersection and the tangent end. The turn is
    // 45 degrees, so each tangent is cut 50 * tan(pi / 8), about 20.7, before the corner and the
    // arc starts near x = 79.3. The sign of the radius is dropped, and the turn decides the sense.
    ASSERT_EQ(S_OK, fitted.Create(P(0, 0), P(100, 0), P(200, -100), -50.0));
    EXPECT_TRUE(fitted.IsClockwise());
    EXPECT_DOUBLE_EQ(50.0, fitted.GetRadius());
    EXPECT_NEAR(100.0 - 50.0 * std::tan(kPi / 8), fitted.GetFromPoint()->GetX(), 1e-9);
    EXPECT_NEAR(kPi / 4 * 50, fitted.GetLength(), 1e-9);
    // An arc without a definition has nothing to derive, which is reported as S_FALSE, a success
    // code, and not as an error.
    EXPECT_EQ(S_FALSE, CircularArcC().Create());
}

// A loaded arc keeps its radius and takes its ends from its owner; ends the
// radius cannot span leave an arc without length or points.
TEST(CircularArc, AnArcWhoseRadiusCannotSpanItsEndsHasNoLength)
{
    CircularArcC arc;
    ASSERT_EQ(S_OK, arc.Create(P(0, 10), P(10, 0), 10.0, true));
    StreamC stream(100000);
    ASSERT_EQ(S_OK, arc.Save(stream, true, true));
    stream.Seek(0, StreamC::eSeekBegin);
    CircularArcC loaded;
    ASSERT_EQ(S_OK, loaded.Load(stream));
    ASSERT_EQ(S_OK, loaded.SetFromPoint(P(0, 0)));
    // The chord is now 30 and the diameter 20. The setter still succeeds; the conflict shows up
    // when the length or a point is requested.
    ASSERT_EQ(S_OK, loaded.SetToPoint(P(30, 0)));
    EXPECT_TRUE(std::isnan(loaded.GetLength()));
    Point3DC point;
    EXPECT_EQ(GMP_E_RADIUS_TOO_SMALL, loaded.ComputePointAlongCurve(1, 0, point, kAlong, CurveC::eExtNone));
}

// A created arc given a new end is derived again for it, as a loaded one
// is: its length is that of the arc between its ends now.
TEST(CircularArc, ANewEndIsTakenIntoTheLength)
{
    // Coordinate of the point at 45 degrees on the circle of radius 10 about the origin.
    const double half = 10.0 / std::sqrt(2.0);
    const double nan = GetQuietNAN4Double();
    // The first member selects which end is replaced. In the second row the chord from (-10, 0) to
    // (10, 0) equals the diameter; in the third it is about 31.6, beyond the 20 that the radius
    // can span.
    struct {
        bool from;
        Point3DC end;
        double length;
    } const cases[] = {
        {false, P(half, half), 10.0 * kPi / 4},  // an eighth of the circle
        {true, P(-10, 0), 10.0 * kPi},           // a half circle
        {false, P(30, 0), nan},                  // beyond the radius's reach
    };
    for (const auto& c : cases) {
        CircularArcC arc;
        ASSERT_EQ(S_OK, arc.Create(P(0, 10), P(10, 0), 10.0, true));
        // Asking for the length before the change matters: a value kept from here, about 15.7,
        // would show up as a wrong result below.
        ASSERT_NEAR(10.0 * kPi / 2, arc.GetLength(), 1e-9);
        ASSERT_EQ(S_OK, c.from ? arc.SetFromPoint(c.end) : arc.SetToPoint(c.end));
        // NaN is unequal to everything, so it needs a check of its own.
        if (std::isnan(c.length)) {
            EXPECT_TRUE(std::isnan(arc.GetLength())) << c.end.GetX();
        } else {
            EXPECT_NEAR(c.length, arc.GetLength(), 1e-9) << c.end.GetX();
        }
    }
}

TEST(CircularArc, ChordAngleIsTheChordDirection)
{
    CircularArcC arc;
    ASSERT_EQ(S_OK, arc.Create(P(0, 0), P(10, 10), 20.0, true));
    // The chord from (0, 0) to (10, 10) runs at 45 degrees whatever the radius is.
    EXPECT_NEAR(kPi / 4, arc.GetChordAngle(), 1e-12);
}

TEST(CircularArc, MovedAndRotatedArcsKeepMoreThanAHalfCircle)
{
    CircularArcC arc;
    // These ends and this radius also fit a quarter circle. The arc covers three quarters, so an
    // unchanged length proves that moving and rotating keep the longer way round.
    ASSERT_EQ(S_OK, arc.Create(P(10, 0), P(-10, 0), P(0, -10)));
    const double length = arc.GetLength();
    ASSERT_EQ(S_OK, arc.Move(TranslationC(5, 7, 0)));
    EXPECT_NEAR(length, arc.GetLength(), 1e-9);
    EXPECT_NEAR(5, arc.GetCenterPoint()->GetX(), 1e-9);
    EXPECT_NEAR(7, arc.GetCenterPoint()->GetY(), 1e-9);
    const Point3DC pivot = P(0, 0);
    // The centre was checked before this step because the rotation about the origin moves it
    // again.
    ASSERT_EQ(S_OK, arc.Rotate(RotationC(0, 0, 0.4), &pivot));
    EXPECT_NEAR(length, arc.GetLength(), 1e-9);
    EXPECT_FALSE(arc.IsClockwise());
}

TEST(CircularArc, ProjectionAroundTheEnds)
{
    // Clockwise quarter from (0, 10) to (10, 0) about the origin.
    CircularArcC arc;
    ASSERT_EQ(S_OK, arc.Create(P(0, 10), P(10, 0), P(0, 0), true));
    // The point lies on the circle 0.1 radians, or a length of 1, past the end of the arc.
    const double beyond = 0.1;
    const Point3DC p = P(10 * std::cos(-beyond), 10 * std::sin(-beyond));
    Point3DC foot;
    double s = 0, o = 0;
    EXPECT_EQ(GMP_E_OUT_OF_RANGE, arc.ProjectPointToCurve(p, kAlong, foot, CurveC::eExtNone, &s, &o, nullptr));
    // The station is written even though the call reports that it is out of range: 10 * (pi / 2 +
    // 0.1), about 16.7 on an arc of 15.7.
    EXPECT_NEAR(10 * (kPi / 2 + beyond), s, 1e-9);
    EXPECT_EQ(S_OK, arc.ProjectPointToCurve(p, kAlong, foot, CurveC::eExtCurveBoth, &s, &o, nullptr));
    EXPECT_NEAR(10 * (kPi / 2 + beyond), s, 1e-9);
    double direction = 0;
    // Extending before the start admits station -1, but station 20 beyond the end stays refused.
    EXPECT_EQ(S_OK, arc.GetDirection(direction, -1.0, CurveC::eExtCurveBeforeStart));
    EXPECT_EQ(GMP_E_OUT_OF_RANGE, arc.GetDirection(direction, 20.0, CurveC::eExtCurveBeforeStart));
}

// ---------------------------------------------------------------- clothoid

// Local coordinates of the spiral as Fresnel integrals: x = a C(l/a),
// y = a S(l/a) with a = sqrt(pi |R Lf|), generated once with
//   python3 -c "import mpmath as mp; mp.mp.dps=30; a=mp.sqrt(abs(R*Lf)*mp.pi);
//               print(a*mp.fresnelc(l/a), a*mp.fresnels(l/a))"
// (y negated for a negative R).
TEST(Clothoid, CoordinatesAgreeWithFresnelIntegrals)
{
    struct Case {
        double l, radius, fullLength, x, y;
    };
    // A negative radius turns y negative and leaves x positive. In the last row the point lies 40
    // along a spiral of 90, so the curvature has to come from radius times full length, 22500: y
    // is close to 40 cubed / (6 * 22500) = 0.474.
    const Case cases[] = {
        {10.0, 100.0, 10.0, 9.997500289335159, 0.16663690712922567},
        {60.0, 300.0, 60.0, 59.940027771368397, 1.9985718830375267},
        {80.0, 250.0, 80.0, 79.795442582581034, 4.2588711140710329},
        {120.0, 500.0, 120.0, 119.82731516172568, 4.795065118683279},
        {100.0, -400.0, 100.0, 99.843862987320512, -4.1620186803547269},
        {150.0, 200.0, 150.0, 147.90431342969363, 18.562503581788059},
        {40.0, 250.0, 90.0, 39.99494350583002, 0.47403126699071949},
    };
    for (const Case& c : cases) {
        double x = 0, y = 0;
        ASSERT_EQ(S_OK, CalcClothoidCoords(c.l, c.radius, c.fullLength, 1e-13, 15, x, y)) << c.l;
        EXPECT_NEAR(c.x, x, 1e-9) << c.l;
        EXPECT_NEAR(c.y, y, 1e-9) << c.l;
    }
}

TEST(Clothoid, NinthTermIsAcceptedWhenSmallEnoughTenthRefused)
{
    // tau = 4.5: the eighth x term is still above 1e-3, the ninth below.
    const double l = 90, radius = 10, fullLength = 90;
    double x = 0, y = 0;
    EXPECT_EQ(S_OK, CalcClothoidCoords(l, radius, fullLength, 1e-3, 15, x, y));
    // The same spiral fails with the tighter tolerance, since nine terms cannot reach 1e-12 at
    // this tau. The caller gets an error and not a less accurate point.
    EXPECT_EQ(GMP_E_NO_CONVERGENCE, CalcClothoidCoords(l, radius, fullLength, 1e-12, 15, x, y));
}

TEST(Clothoid, FullEntryFromDueEastAndItsMirrorExit)
{
    ClothoidC entry;
    ASSERT_EQ(S_OK, entry.CreateEntry(P(0, 0), 0.0, 300, 60, true));
    EXPECT_EQ(ClothoidC::eFullEntry, entry.GetSpiralSubType());
    // A spiral turns by length / (2 * radius) = 0.1. Clockwise from direction 0 this would be
    // -0.1, and directions are kept positive by adding a full turn.
    EXPECT_NEAR(2 * kPi - 60.0 / 600.0, entry.GetToDir(), 1e-12);
    double radius = 0;
    ASSERT_EQ(S_OK, entry.CalcRadiusAtDist(radius, 30));
    // Radius times distance is constant along the spiral: 300 * 60 / 30 = 600.
    EXPECT_NEAR(600, radius, 1e-9);
    ASSERT_EQ(S_OK, entry.CalcRadiusAtDist(radius, 0));
    // At the start the spiral is straight and its radius infinite, for which 1000000 is returned.
    EXPECT_EQ(1000000.0, radius);
    // The same spiral as the second row of the Fresnel table, with y negated because it turns
    // clockwise.
    EXPECT_NEAR(59.940027771368397, entry.GetToPoint()->GetX(), 1e-6);
    EXPECT_NEAR(-1.9985718830375267, entry.GetToPoint()->GetY(), 1e-6);

    ClothoidC exit;
    ASSERT_EQ(S_OK, exit.CreateExit(*entry.GetFromPoint(), *entry.GetToPoint(), 300, 60, true));
    EXPECT_EQ(ClothoidC::eFullExit, exit.GetSpiralSubType());
    // A full exit runs out to zero curvature at its end, so the phantom point is expected there.
    EXPECT_DOUBLE_EQ(exit.GetToPoint()->GetX(), exit.GetPhantomPoint()->GetX());

    ClothoidC entryFromEnds;
    ASSERT_EQ(S_OK, entryFromEnds.CreateEntry(*entry.GetFromPoint(), *entry.GetToPoint(), 300, 60, true));
    // The derived direction may come out just below a full turn instead of near 0; the remainder
    // treats both as equal.
    EXPECT_NEAR(0.0, std::remainder(entryFromEnds.GetFromDir(), 2 * kPi), 1e-9);
    // The end 0.01 too far along the chord misses the spiral.
    const double stretch = 1.0 + 0.01 / 60.0;
    EXPECT_EQ(GMP_E_ELEMENT_INCONSISTENT,
              ClothoidC().CreateEntry(*entry.GetFromPoint(),
                                      P(entry.GetToPoint()->GetX() * stretch, entry.GetToPoint()->GetY() * stretch),
                                      300, 60, true));
    EXPECT_EQ(GMP_E_ELEMENT_INCONSISTENT, ClothoidC().CreateEntry(P(0, 0), 0.0, 0.0001, 60, true));
    EXPECT_EQ(S_OK, ClothoidC().CreateEntry(P(0, 0), 0.0, 0.00011, 0.001, true));
}

TEST(Clothoid, PartialSpiralsAndRederivation)
{
    ClothoidC partial;
    // Along one spiral A^2 = 300 * 120: radius 600 at 60, 300 at 120.
    ClothoidC full;
    ASSERT_EQ(S_OK, full.CreateEntry(P(0, 0), 0.5, 300, 120, false));
    Point3DC a, b;
    ASSERT_EQ(S_OK, full.ComputePointAlongCurve(60, 0, a, kAlong, CurveC::eExtNone));
    ASSERT_EQ(S_OK, full.ComputePointAlongCurve(120, 0, b, kAlong, CurveC::eExtNone));
    // The partial spiral is the stretch from 60 to 120 cut out of the full one. Radii are passed
    // as positive numbers, and the flag supplies the sign: anticlockwise gives a negative radius.
    ASSERT_EQ(S_OK, partial.CreateEntry(a, b, 600, 300, 60, false));
    EXPECT_LT(partial.GetFromRadius(), 0);
    EXPECT_FALSE(partial.IsClockwise());
    double fullDir = 0;
    ASSERT_EQ(S_OK, full.CalcDirectionAtDist(fullDir, 60, nullptr));
    // Both describe the same curve, so the direction at 60 on the full spiral is the start
    // direction of the partial one.
    EXPECT_NEAR(fullDir, partial.GetFromDir(), 1e-7);

    // The copy must still give correct points. Its station 30 corresponds to 60 + 30 = 90 on the
    // full spiral.
    ClothoidC copy(partial);
    Point3DC m;
    ASSERT_EQ(S_OK, copy.ComputePointAlongCurve(30, 0, m, kAlong, CurveC::eExtNone));
    Point3DC n;
    ASSERT_EQ(S_OK, full.ComputePointAlongCurve(90, 0, n, kAlong, CurveC::eExtNone));
    EXPECT_NEAR(0.0, Distance(m, n), 1e-6);

    ClothoidC equal;
    // Equal radii at both ends mean constant curvature, which no spiral has. The subtype is set
    // although the creation fails, and deriving the element again fails as well.
    ASSERT_TRUE(Failed(equal.CreateExit(a, b, 300, 300, 60, true)));
    EXPECT_EQ(ClothoidC::ePartialExit, equal.GetSpiralSubType());
    EXPECT_EQ(E_UNEXPECTED, equal.Create());
}

// ---------------------------------------------------------------- alignment

// Line - clothoid - arc - clothoid - line, starting due east.
struct Alignment {
    LineC in;
    ClothoidC entry;
    CircularArcC arc;
    ClothoidC exit;
    LineC out;

    // Each element starts at the end point of the one before it and, from the first clothoid on,
    // takes over its direction, so the order of these calls cannot change.
    Alignment()
    {
        EXPECT_EQ(S_OK, in.Create(P(0, 0), P(100, 0)));
        EXPECT_EQ(S_OK, entry.CreateEntry(*in.GetToPoint(), in.GetDirection(), 250, 80, true));
        const Point3DC& start = *entry.GetToPoint();
        const double tangent = entry.GetToDir();
        Point3DC centre(start);
        // The centre lies 250 to the right of the tangent, in direction (sin, -cos), because the
        // curve turns clockwise. Its height stays unset.
        centre.SetCoords(start.GetX() + 250 * std::sin(tangent), start.GetY() - 250 * std::cos(tangent),
                         GetQuietNAN4Double());
        const double sweep = 120.0 / 250.0;
        // Seen from the centre, a clockwise arc moves towards smaller angles, so the sweep of 0.48
        // is subtracted from the angle of the start.
        const double radial = std::atan2(start.GetY() - centre.GetY(), start.GetX() - centre.GetX()) - sweep;
        const Point3DC end = P(centre.GetX() + 250 * std::cos(radial), centre.GetY() + 250 * std::sin(radial));
        EXPECT_EQ(S_OK, arc.Create(start, end, centre, true));
        EXPECT_EQ(S_OK, exit.CreateExit(*arc.GetToPoint(), arc.GetToDir(), 250, 80, true));
        // The last line continues for 100 in the direction in which the exit spiral ends.
        Point3DC far(*exit.GetToPoint());
        far.SetX(far.GetX() + 100 * std::cos(exit.GetToDir()));
        far.SetY(far.GetY() + 100 * std::sin(exit.GetToDir()));
        EXPECT_EQ(S_OK, out.Create(*exit.GetToPoint(), far));
    }

    // The pointers lead to the members, so the list must not outlive the alignment.
    std::vector<const CurveC*> Elements() const { return {&in, &entry, &arc, &exit, &out}; }
};

TEST(Alignment, ElementsJoinWithoutKinks)
{
    Alignment a;
    EXPECT_NEAR(0.0, Distance(*a.entry.GetToPoint(), *a.arc.GetFromPoint()), 1e-9);
    EXPECT_NEAR(a.entry.GetToDir(), a.arc.GetFromDir(), 1e-9);
    EXPECT_NEAR(a.arc.GetToDir(), a.exit.GetFromDir(), 1e-9);
    // The arc was built from its end points and centre, and its length has to come back as 250 *
    // 0.48.
    EXPECT_NEAR(120.0, a.arc.GetLength(), 1e-9);
}

TEST(Alignment, PointAtStationProjectsBackToTheStation)
{
    Alignment a;
    // The running length serves the failure messages, which name the position along the whole
    // alignment.
    double chainage = 0;
    for (const CurveC* element : a.Elements()) {
        const double length = element->GetLength();
        for (double s = 0; s <= length; s += 0.5) {
            // Offsets on both sides of the curve are tried, all far smaller than the radius of
            // 250, so every point has one clear foot on its element.
            for (double offset : {0.0, 7.5, -12.0}) {
                Point3DC p;
                ASSERT_EQ(S_OK, element->ComputePointAlongCurve(s, offset, p, kAlong, CurveC::eExtNone))
                    << chainage + s;
                Point3DC foot;
                double station = -1, back = 0;
                ASSERT_EQ(S_OK,
                          element->ProjectPointToCurve(p, kAlong, foot, CurveC::eExtNone, &station, &back, nullptr))
                    << chainage + s;
                EXPECT_NEAR(s, station, 1e-8) << "chainage " << chainage + s << " offset " << offset;
                EXPECT_NEAR(offset, back, 1e-6) << "chainage " << chainage + s;
            }
        }
        chainage += length;
    }
}

// ---------------------------------------------------------------- intersections

// Independent description of each element: a point at arc length s, from the
// element's defining numbers only (the clothoid by integrating its heading).
using Param = std::function<Point3DC(double)>;

// The angle falls as s grows, which makes a positive radius clockwise and a negative one
// anticlockwise. The lambda holds copies, so it stays valid after the arguments are gone.
Param ArcParam(const Point3DC& centre, const Point3DC& from, double radius)
{
    const double a0 = std::atan2(from.GetY() - centre.GetY(), from.GetX() - centre.GetX());
    return [=](double s) {
        const double t = a0 - s / radius;
        return P(centre.GetX() + std::fabs(radius) * std::cos(t), centre.GetY() + std::fabs(radius) * std::sin(t));
    };
}

// Full entry from `from` in direction `dir`, clockwise radius R after L.
Param EntryParam(const Point3DC& from, double dir, double radius, double length)
{
    return [=](double s) {
        const int n = 4000;
        double x = from.GetX(), y = from.GetY();
        const double h = s / n;
        for (int i = 0; i < n; ++i) {  // midpoint rule on the heading
            const double t = (i + 0.5) * h;
            const double heading = dir - t * t / (2 * radius * length);
            x += h * std::cos(heading);
            y += h * std::sin(heading);
        }
        return P(x, y);
    };
}

// Crossings of a parametric element over [0, L] with an unbounded line,
// by sign changes and bisection.
std::vector<Point3DC> Crossings(const Param& element, double length, const Point3DC& a, double direction)
{
    auto side = [&](double s) {
        const Point3DC p = element(s);
        // Signed distance from the line, positive on its right; it changes sign where the element
        // crosses.
        return (p.GetX() - a.GetX()) * std::sin(direction) - (p.GetY() - a.GetY()) * std::cos(direction);
    };
    std::vector<Point3DC> found;
    const int steps = 200;
    for (int i = 0; i < steps; ++i) {
        double lo = length * i / steps, hi = length * (i + 1) / steps;
        double flo = side(lo), fhi = side(hi);
        if (flo == 0.0) {
            found.push_back(element(lo));
            continue;
        }
        if ((flo < 0) == (fhi < 0)) {
            continue;
        }
        // The lower end always stays on its original side, so the crossing remains enclosed. Sixty
        // halvings shrink the interval below what a double can resolve.
        for (int k = 0; k < 60; ++k) {
            const double mid = (lo + hi) / 2;
            if ((side(mid) < 0) == (flo < 0)) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        found.push_back(element((lo + hi) / 2));
    }
    return found;
}

// The order of the points does not matter: the counts must agree and each expected point needs a
// found one within the tolerance.
void ExpectSamePoints(const std::vector<Point3DC>& expected, const Point3DCollectionC& got, double tolerance)
{
    ASSERT_EQ(expected.size(), got.GetPointCount());
    for (const Point3DC& e : expected) {
        double best = 1e9;
        for (uint32_t i = 0; i < got.GetPointCount(); ++i) {
            best = std::min(best, Distance(e, *got.GetPoint(i)));
        }
        EXPECT_LT(best, tolerance) << e.GetX() << " " << e.GetY();
    }
}

TEST(Intersections, EveryElementPairAgainstAnIndependentSolver)
{
    const Point3DC c = P(50, 50);
    CircularArcC arc;  // clockwise from (50, 90) round to (90, 50)
    ASSERT_EQ(S_OK, arc.Create(P(50, 90), P(90, 50), c, true));
    const Param arcParam = ArcParam(c, *arc.GetFromPoint(), 40);
    ClothoidC spiral;
    ASSERT_EQ(S_OK, spiral.CreateEntry(P(0, 0), 0.2, 60, 80, true));
    const Param spiralParam = EntryParam(P(0, 0), 0.2, 60, 80);

    struct LineCase {
        Point3DC a, b;
    };
    const LineCase lines[] = {
        {P(0, 100), P(100, 0)},   // crosses the arc once
        {P(40, 60), P(100, 80)},  // crosses the arc
        {P(20, 90), P(120, 40)},  // secant of the circle, twice on the arc
        {P(30, 30), P(40, -60)},  // crosses the spiral
        {P(0, 8), P(90, -30)},    // crosses the spiral
        {P(60, 0), P(70, -40)},   // meets the spiral only beyond its start tangent's end
    };
    for (const LineCase& lc : lines) {
        LineC line(lc.a, lc.b);
        const double dir = line.GetDirection();
        const double len = line.GetLength();
        // Keep only what also lies on the bounded line.
        auto onLine = [&](std::vector<Point3DC> pts) {
            std::vector<Point3DC> kept;
            for (const Point3DC& p : pts) {
                // Distance along the line from its start. The margin of 0.0002 is the tolerance
                // the line itself grants at its ends, as the table of stations above shows.
                const double s = (p.GetX() - lc.a.GetX()) * std::cos(dir) + (p.GetY() - lc.a.GetY()) * std::sin(dir);
                if (s >= -0.0002 && s <= len + 0.0002) {
                    kept.push_back(p);
                }
            }
            return kept;
        };
        const std::vector<Point3DC> onArc = onLine(Crossings(arcParam, arc.GetLength(), lc.a, dir));
        const std::vector<Point3DC> onSpiral = onLine(Crossings(spiralParam, 80, lc.a, dir));
        Point3DCollectionC got;
        const int32_t lineArc = line.Intersect(arc, got, CurveC::eExtNone, nullptr);
        // When nothing meets, an error code is expected and not success with an empty collection.
        if (onArc.empty()) {
            EXPECT_EQ(GMP_E_NO_INTERSECTION, lineArc);
        } else {
            ASSERT_EQ(S_OK, lineArc);
            ExpectSamePoints(onArc, got, 1e-6);
            // The call is repeated with the operands exchanged, since each element type has its
            // own entry point and both must find the same points.
            ASSERT_EQ(S_OK, arc.Intersect(line, got, CurveC::eExtNone, nullptr));
            ExpectSamePoints(onArc, got, 1e-6);
        }
        const int32_t lineSpiral = line.Intersect(spiral, got, CurveC::eExtNone, nullptr);
        if (onSpiral.empty()) {
            EXPECT_EQ(GMP_E_NO_INTERSECTION, lineSpiral);
            EXPECT_EQ(GMP_E_NO_INTERSECTION, spiral.Intersect(line, got, CurveC::eExtNone, nullptr));
        } else {
            ASSERT_EQ(S_OK, lineSpiral);
            // Points on the spiral are compared less strictly than those on the arc, 1e-3 against
            // 1e-6.
            ExpectSamePoints(onSpiral, got, 1e-3);
            ASSERT_EQ(S_OK, spiral.Intersect(line, got, CurveC::eExtNone, nullptr));
            ExpectSamePoints(onSpiral, got, 1e-3);
        }
    }

    // Line with line, both ways and beyond an end.
    LineC first(P(0, 0), P(10, 0));
    LineC second(P(5, 5), P(5, -5));
    Point3DCollectionC got;
    double station = 0;
    ASSERT_EQ(S_OK, first.Intersect(second, got, CurveC::eExtNone, &station));
    // The station belongs to the line the call is made on: the crossing (5, 0) lies 5 along the
    // first line.
    EXPECT_DOUBLE_EQ(5.0, station);
    ExpectSamePoints({P(5, 0)}, got, 1e-12);
    LineC short_(P(5, 5), P(5, 1));
    // The short line stops at y = 1, above the first one. It counts as out of range until both
    // ends may be extended, while parallel lines fail with any extension.
    EXPECT_EQ(GMP_E_OUT_OF_RANGE, first.Intersect(short_, got, CurveC::eExtNone, &station));
    EXPECT_EQ(S_OK, first.Intersect(short_, got, CurveC::eExtBoth, &station));
    EXPECT_EQ(GMP_E_PARALLEL, first.Intersect(LineC(P(0, 1), P(5, 1)), got, CurveC::eExtBoth, &station));

    // Arc with arc: analytic circle crossings inside both angular spans.
    CircularArcC other;
    ASSERT_EQ(S_OK, other.Create(P(110, 60), P(60, 110), P(110, 110), true));
    const double r = 40, R = 50, d = std::hypot(60, 60);
    // Angle, at the first centre, between the line of centres and each crossing, from the law of
    // cosines: 6300 / 6788 gives about 0.38 on either side of 45 degrees.
    const double base = std::atan2(60, 60), gamma = std::acos((r * r + d * d - R * R) / (2 * r * d));
    std::vector<Point3DC> expected;
    for (double t : {base - gamma, base + gamma}) {
        const Point3DC p = P(50 + r * std::cos(t), 50 + r * std::sin(t));
        const double a1 = std::atan2(p.GetY() - 50, p.GetX() - 50);
        const double a2 = std::atan2(p.GetY() - 110, p.GetX() - 110);
        // The first arc covers the upper right quarter of its circle and the second the lower left
        // quarter of its own. Both crossings lie within these, so two points are expected.
        if (a1 >= 0 && a1 <= kPi / 2 && a2 >= -kPi && a2 <= -kPi / 2) {
            expected.push_back(p);
        }
    }
    ASSERT_EQ(S_OK, arc.Intersect(other, got, CurveC::eExtNone, nullptr));
    ExpectSamePoints(expected, got, 1e-9);
    // Tangent line: one point.
    const double h = 40 / std::sqrt(2.0), w = 50 / std::sqrt(2.0);
    const LineC touching(P(50 + h - w, 50 + h + w), P(50 + h + w, 50 + h - w));
    ASSERT_EQ(S_OK, touching.Intersect(arc, got, CurveC::eExtNone, nullptr));
    EXPECT_EQ(1u, got.GetPointCount());
}

// ---------------------------------------------------------------- persistence

std::vector<uint8_t> Saved(const PersistStreamC& object)
{
    StreamC stream(100000);
    EXPECT_EQ(S_OK, object.Save(stream, true, true));
    return Bytes(stream);
}

TEST(CurvePersistence, GoldenBytesAndRoundTrips)
{
    LineC line;
    ASSERT_EQ(S_OK, line.Create(P(1, 2), 0.5));
    std::vector<uint8_t> expected;
    // The last header value is the size of the whole record: 6 bytes of header and 2 for the
    // definition kind. Neither the end points nor the direction of the line is stored.
    AddHeader(expected, 1, 0, 8);
    AddU16(expected, 2);
    EXPECT_EQ(expected, Saved(line));

    CircularArcC arc;
    ASSERT_EQ(S_OK, arc.Create(P(0, 10), P(10, 0), 10.0, true));
    expected.clear();
    const std::vector<uint8_t> centre = Saved(*arc.GetCenterPoint());
    // Header, definition kind, the complete record of the centre, the radius as 8 bytes and one
    // byte for the clockwise flag.
    AddHeader(expected, 1, 0, uint32_t(6 + 2 + centre.size() + 8 + 1));
    AddU16(expected, 2);
    expected.insert(expected.end(), centre.begin(), centre.end());
    AddF64(expected, 10.0);
    expected.push_back(1);
    EXPECT_EQ(expected, Saved(arc));

    ClothoidC spiral;
    ASSERT_EQ(S_OK, spiral.CreateEntry(P(0, 0), 0.25, 300, 60, false));
    expected.clear();
    // Five doubles follow the header and the kind: 6 + 2 + 5 * 8 = 48.
    AddHeader(expected, 1, 0, 48);
    AddU16(expected, 2);
    AddF64(expected, 0.25);
    AddF64(expected, spiral.GetToDir());
    AddF64(expected, GetQuietNAN4Double());
    // The radius was passed as 300 and is stored negative because the spiral turns anticlockwise.
    AddF64(expected, -300.0);
    AddF64(expected, 60.0);
    EXPECT_EQ(expected, Saved(spiral));

    // Loaded elements take their end points from their owner, then derive.
    for (const SegmentC* element : std::initializer_list<const SegmentC*>{&line, &arc, &spiral}) {
        StreamC stream(100000);
        ASSERT_EQ(S_OK, element->Save(stream, true, true));
        stream.Seek(0, StreamC::eSeekBegin);
        // The test chooses the class by comparing addresses, since Load fills an object whose type
        // is already settled.
        std::unique_ptr<SegmentC> loaded;
        if (element == &line) {
            loaded = std::make_unique<LineC>();
        } else if (element == &arc) {
            loaded = std::make_unique<CircularArcC>();
        } else {
            loaded = std::make_unique<ClothoidC>();
        }
        ASSERT_EQ(S_OK, loaded->Load(stream));
        // Both ends have to be set after Load and before the first query, because the record does
        // not contain them.
        ASSERT_EQ(S_OK, loaded->SetFromPoint(*element->GetFromPoint()));
        ASSERT_EQ(S_OK, loaded->SetToPoint(*element->GetToPoint()));
        for (double s : {0.0, 0.3, 0.9}) {
            Point3DC expectedPoint, loadedPoint;
            const double station = s * element->GetLength();
            ASSERT_EQ(S_OK, element->ComputePointAlongCurve(station, 2, expectedPoint, kAlong, CurveC::eExtNone));
            ASSERT_EQ(S_OK, loaded->ComputePointAlongCurve(station, 2, loadedPoint, kAlong, CurveC::eExtNone));
            EXPECT_NEAR(0.0, Distance(expectedPoint, loadedPoint), 1e-6);
        }
        // A clothoid derived again from its ends is defined by coordinates.
        std::vector<uint8_t> resaved = Saved(*element);
        if (element == &spiral) {
            // Byte 6 is the first one after the header and holds the low part of the definition
            // kind, which changes from 2 to 1.
            resaved[6] = 1;
        }
        // Line and arc return the very same bytes, so setting their ends after loading leaves
        // their definition kind alone.
        EXPECT_EQ(resaved, Saved(*loaded));
    }
}

} // namespace
