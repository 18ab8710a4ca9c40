// Cubic parabola (transition curve): the curve functions and the
// constructions against values solved independently, every kind sampled
// along its length, line intersections against an independent solver,
// envelope, transforms and persisted bytes.

#include "GMP_Envelope.h"
#include "GMP_GeoTransformationSet.h"
#include "GMP_Line.h"
#include "GMP_Numeric.h"
#include "GMP_Parabola3.h"
#include "GMP_Point3D.h"
#include "GMP_Point3DCollection.h"
#include "GMP_SpatialReference.h"
#include "GMP_Stream.h"
#include "GMP_TestPoints.h"
#include "GMP_TestStreams.h"
#include "GMP_TransformOperands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace GMP;
using namespace GMP::test;

constexpr double kParabola3Pi = 3.14159265358979323846;
// Distances and offsets are measured along the curve throughout these tests. Another projection
// type, such as `eProjAlongX`, is answered with E_NOTIMPL by the point calculation below.
constexpr CurveC::CurveProjType kParabola3Along = CurveC::eProjAlongCurve;

// Reference values from mpmath (dps 30): S(x) = quad(sqrt(1 + 9 c^2 t^4), 0, x);
// a full transition solves R(x_e) = R and S(x_e) = L with findroot; an entry
// from (0, 0) in direction 0.3 ends at (x cos a + y sin a, x sin a - y cos a).
struct FullCase {
    // One full transition on the cubic y = c x^3. `xEnd` is the abscissa on the start tangent
    // where the length is used up, and `toX`, `toY`, `toDir` are the end of a clockwise entry from
    // (0, 0) in direction 0.3. For the first row the end slope 3 c x^2 is 0.1014, its angle
    // 0.1011, and 0.3 - 0.1011 gives the 0.1989 of `toDir`.
    double radius, length, xEnd, c, toX, toY, toDir;
};
constexpr FullCase kFull[] = {
    {300, 60, 59.9384067319938090, 9.41221556977308198e-6, 57.860302652175273, 15.776749716010635,
     0.19890251029795359},
    {250, 80, 79.7804145011863914, 8.70496089867684526e-6, 77.523440924314256, 19.353812344108352,
     0.13528692512459606},
};

TEST(CubicCurve, LengthRadiusAndAbscissa)
{
    // The series of the length integral gives the same figure by hand: 60 + 0.9 c^2 x^5 =
    // 60.06998, and the next term takes off 0.00011, which leaves 60.06987.
    EXPECT_NEAR(60.0698710811371182, CalcCubicLength(60, 1e-5), 1e-9);
    EXPECT_NEAR(120.089486883095006, CalcCubicLength(120, 2e-6), 1e-9);
    // The two functions are checked as a pair: c and the end abscissa must give the radius, and
    // the length with c must lead back to that abscissa.
    for (const FullCase& f : kFull) {
        double radius = 0;
        ASSERT_EQ(S_OK, CalcCubicRadius(f.c, f.xEnd, radius));
        EXPECT_NEAR(f.radius, radius, 1e-9);
        double x = 0;
        ASSERT_EQ(S_OK, CalcCubicAbscissa(f.length, f.c, 1e-9, x));
        EXPECT_NEAR(f.xEnd, x, 1e-7);
    }
    double radius = 0;
    // At x = 0.00005 the formula 1 / (6 c x) would give about 3.3e8, yet exactly 1e10 is expected:
    // an abscissa this close to the start counts as straight, and 1e10 is the radius reported
    // there.
    ASSERT_EQ(S_OK, CalcCubicRadius(1e-5, 0.00005, radius));
    EXPECT_EQ(1e10, radius);
    // Here the abscissa is well away from the start, but the coefficient is so small that the
    // curve is practically a line. That is an error, not a radius of 1e10.
    EXPECT_EQ(GMP_E_ELEMENT_INCONSISTENT, CalcCubicRadius(1e-11, 10, radius));
    double x = 0;
    // With c = 1e-3 a length of 100 is reached near x = 44, where the slope is already almost 6.
    // The search has to give up with an error code on a cubic this steep.
    EXPECT_EQ(GMP_E_NO_CONVERGENCE, CalcCubicAbscissa(100, 1e-3, 1e-12, x));
}

TEST(Parabola3, FullEntryFromTheStartAgainstTheIndependentSolution)
{
    for (const FullCase& f : kFull) {
        Parabola3C entry;
        // Only the start point, the direction, the end radius and the length are given. The end
        // point and the end direction come out of the construction and are compared with the
        // table.
        ASSERT_EQ(S_OK, entry.CreateEntry(P(0, 0), 0.3, f.radius, f.length, true));
        EXPECT_EQ(Parabola3C::eFullEntry, entry.GetSpiralSubType());
        // The straight end of a full transition holds NaN as its radius, while the curved end
        // holds a signed one, positive for clockwise.
        EXPECT_TRUE(IsNAN(entry.GetFromRadius()));
        EXPECT_DOUBLE_EQ(f.radius, entry.GetToRadius());
        // The solver stops within 0.0002 of the length.
        EXPECT_NEAR(f.toX, entry.GetToPoint()->GetX(), 5e-4);
        EXPECT_NEAR(f.toY, entry.GetToPoint()->GetY(), 5e-4);
        EXPECT_NEAR(f.toDir, entry.GetToDir(), 1e-5);
        // An entry has its phantom point at the from point, the end where the curvature is zero.
        // For an exit it is the to point.
        EXPECT_DOUBLE_EQ(0.0, entry.GetPhantomPoint()->GetX());

        Point3DC start;
        double direction = 0, radius = 0;
        ASSERT_EQ(S_OK, entry.ComputePointAlongCurve(0, 0, start, kParabola3Along, CurveC::eExtNone));
        EXPECT_NEAR(0.0, Distance(start, P(0, 0)), 1e-12);
        ASSERT_EQ(S_OK, entry.CalcDirectionAtDist(direction, 0, &radius));
        EXPECT_NEAR(0.3, direction, 1e-12);
        // The stored radius at the straight end is NaN, but a query by distance answers with the
        // finite 1e10, so callers of the two have to test for different values.
        EXPECT_EQ(1e10, radius);
        ASSERT_EQ(S_OK, entry.CalcRadiusAtDist(radius, f.length));
        // The tolerance is wide because the element was solved to a length tolerance, so its
        // coefficient differs slightly from the exact one.
        EXPECT_NEAR(f.radius, radius, 0.01);
        Point3DC end;
        ASSERT_EQ(S_OK, entry.ComputePointAlongCurve(f.length, 0, end, kParabola3Along, CurveC::eExtNone));
        EXPECT_NEAR(0.0, Distance(end, *entry.GetToPoint()), 5e-4);

        // Built again from its end points it is the same element.
        Parabola3C fromEnds;
        // This overload gets no direction and has to find it from the chord. It should arrive at
        // the 0.3 that the first construction was given.
        ASSERT_EQ(S_OK, fromEnds.CreateEntry(P(0, 0), *entry.GetToPoint(), f.radius, f.length, true));
        EXPECT_NEAR(0.3, fromEnds.GetFromDir(), 1e-6);
        EXPECT_NEAR(entry.GetToDir(), fromEnds.GetToDir(), 1e-6);
    }
    // Due east is a start direction like any other.
    EXPECT_EQ(S_OK, Parabola3C().CreateEntry(P(0, 0), 0.0, 300, 60, true));
}

TEST(Parabola3, FullExitCounterClockwise)
{
    Parabola3C exit;
    ASSERT_EQ(S_OK, exit.CreateExit(P(100, 100), 1.0, 400, 80, false));
    // The radius is passed as 400 and kept as -400: the last argument, false for
    // counter-clockwise, sets the sign.
    EXPECT_DOUBLE_EQ(-400.0, exit.GetFromRadius());
    EXPECT_TRUE(IsNAN(exit.GetToRadius()));
    EXPECT_EQ(Parabola3C::eFullExit, exit.GetSpiralSubType());
    EXPECT_FALSE(exit.IsClockwise());
    EXPECT_NEAR(1.0, exit.GetFromDir(), 1e-12);
    // Counter-clockwise: the end lies left of the start tangent (negative
    // offset) and the direction grows.
    const double offset = (exit.GetToPoint()->GetX() - 100) * std::sin(1.0) - (exit.GetToPoint()->GetY() - 100) * std::cos(1.0);
    EXPECT_LT(offset, 0.0);
    EXPECT_GT(exit.GetToDir(), 1.0);
    EXPECT_DOUBLE_EQ(exit.GetToPoint()->GetX(), exit.GetPhantomPoint()->GetX());
    // Radii carry the turning sense, at the straight end too.
    double radius = 0;
    ASSERT_EQ(S_OK, exit.CalcRadiusAtDist(radius, 0));
    EXPECT_NEAR(-400.0, radius, 0.01);
    ASSERT_EQ(S_OK, exit.CalcRadiusAtDist(radius, 80));
    // The straight end keeps the sign too: -1e10 here against +1e10 at the start of the clockwise
    // entry.
    EXPECT_EQ(-1e10, radius);

    Parabola3C fromEnds;
    ASSERT_EQ(S_OK, fromEnds.CreateExit(P(100, 100), *exit.GetToPoint(), 400, 80, false));
    EXPECT_NEAR(1.0, fromEnds.GetFromDir(), 1e-6);
    EXPECT_NEAR(exit.GetToDir(), fromEnds.GetToDir(), 1e-6);
}

TEST(Parabola3, PartialTransitionsLieOnTheFullOne)
{
    Parabola3C full;
    // The full entry serves as the reference. The stretch from station 40 to station 100 is cut
    // out of it and constructed again as a transition of its own.
    ASSERT_EQ(S_OK, full.CreateEntry(P(0, 0), 0.5, 200, 100, true));
    Point3DC a, b;
    double ra = 0;
    ASSERT_EQ(S_OK, full.ComputePointAlongCurve(40, 0, a, kParabola3Along, CurveC::eExtNone));
    ASSERT_EQ(S_OK, full.ComputePointAlongCurve(100, 0, b, kParabola3Along, CurveC::eExtNone));
    // The start radius of the partial element is read from the full one, roughly 446 at station
    // 40. Inventing it would not do, because both radii, the length and both end points have to
    // fit one and the same cubic.
    ASSERT_EQ(S_OK, full.CalcRadiusAtDist(ra, 40));
    double rb = 0;
    ASSERT_EQ(S_OK, full.CalcRadiusAtDist(rb, 100));

    Parabola3C entry;
    ASSERT_EQ(S_OK, entry.CreateEntry(a, b, ra, rb, 60, true));
    EXPECT_EQ(Parabola3C::ePartialEntry, entry.GetSpiralSubType());
    Parabola3C exit;
    ASSERT_EQ(S_OK, exit.CreateExit(b, a, rb, ra, 60, false));  // backwards it turns the other way
    EXPECT_EQ(Parabola3C::ePartialExit, exit.GetSpiralSubType());
    double fullDir = 0;
    ASSERT_EQ(S_OK, full.CalcDirectionAtDist(fullDir, 40, nullptr));
    EXPECT_NEAR(fullDir, entry.GetFromDir(), 1e-4);
    // One place has three stations: 40 + t on the full element, t on the partial entry and 60 - t
    // on the exit, which runs backwards. For t = 20 these are 60, 20 and 40.
    for (double t : {0.0, 20.0, 45.0, 60.0}) {
        Point3DC onFull, onEntry, onExit;
        ASSERT_EQ(S_OK, full.ComputePointAlongCurve(40 + t, 0, onFull, kParabola3Along, CurveC::eExtNone));
        ASSERT_EQ(S_OK, entry.ComputePointAlongCurve(t, 0, onEntry, kParabola3Along, CurveC::eExtNone));
        ASSERT_EQ(S_OK, exit.ComputePointAlongCurve(60 - t, 0, onExit, kParabola3Along, CurveC::eExtNone));
        EXPECT_NEAR(0.0, Distance(onFull, onEntry), 2e-3) << t;
        EXPECT_NEAR(0.0, Distance(onFull, onExit), 2e-3) << t;
    }

    // An end that the transition cannot reach is refused, not kept.
    EXPECT_EQ(GMP_E_ELEMENT_INCONSISTENT,
              Parabola3C().CreateEntry(a, P(b.GetX() + 0.05, b.GetY()), ra, rb, 60, true));

    // From the start point and direction.
    Parabola3C basic;
    // With a direction in place of the second point nothing is overdetermined. The end point is
    // computed and has to fall on `b`.
    ASSERT_EQ(S_OK, basic.CreateEntry(a, fullDir, ra, rb, 60, true));
    EXPECT_NEAR(0.0, Distance(*basic.GetToPoint(), b), 2e-3);
    Parabola3C basicExit;
    ASSERT_EQ(S_OK, basicExit.CreateExit(b, exit.GetFromDir(), rb, ra, 60, false));
    EXPECT_NEAR(0.0, Distance(*basicExit.GetToPoint(), a), 2e-3);

    // Only magnitudes count: the sense comes from `clockwise`.
    Parabola3C mixed;
    // The second radius is given as -400 and stored as +400, since the element is clockwise.
    ASSERT_EQ(S_OK, mixed.CreateEntry(a, fullDir, 600, -400, 60, true));
    EXPECT_DOUBLE_EQ(600.0, mixed.GetFromRadius());
    EXPECT_DOUBLE_EQ(400.0, mixed.GetToRadius());
    // 300 to 200 within 60 would need the cubic beyond its reach.
    EXPECT_TRUE(Failed(Parabola3C().CreateEntry(a, fullDir, 300, 200, 60, true)));
}

TEST(Parabola3, ConstructionsThatMustFail)
{
    // A cubic from the straight is longer than its chord: 60 apart misses.
    EXPECT_EQ(GMP_E_ELEMENT_INCONSISTENT, Parabola3C().CreateEntry(P(0, 0), P(60, 0), 500, 60, true));
    // Radius 50 after 60 is out of reach of the cubic.
    EXPECT_EQ(GMP_E_ELEMENT_INCONSISTENT, Parabola3C().CreateEntry(P(0, 0), 0.2, 50, 60, true));
    // The same radius and length fail with another code when two points are given:
    // GMP_E_NO_SOLUTION here, GMP_E_ELEMENT_INCONSISTENT from a point and a direction.
    EXPECT_EQ(GMP_E_NO_SOLUTION, Parabola3C().CreateEntry(P(0, 0), P(55, 10), 50, 60, true));

    Parabola3C untouched;
    // A length of zero is refused, and the element must stay as it was constructed: no from point
    // and a NaN radius.
    EXPECT_EQ(GMP_E_ELEMENT_INCONSISTENT, untouched.CreateEntry(P(0, 0), 0.2, 300, 0, true));
    EXPECT_TRUE(untouched.GetFromPoint()->IsEmpty());
    EXPECT_TRUE(IsNAN(untouched.GetToRadius()));
    EXPECT_EQ(GMP_E_ELEMENT_INCONSISTENT, untouched.CreateEntry(P(0, 0), 0.2, 0.0001, 60, true));
    // A NaN coordinate is an invalid argument, reported apart from numbers that are valid but do
    // not fit together.
    EXPECT_EQ(E_INVALIDARG, untouched.CreateEntry(P(0, GetQuietNAN4Double()), 0.2, 300, 60, true));

    // Equal radii make no transition: the rebuild cannot choose.
    StreamC stream(1000);
    std::vector<uint8_t> bytes;
    // The record is written by hand because no construction would yield equal radii. It takes 48
    // bytes: 6 of header, 2 for the creation kind, and five doubles for the from and to
    // directions, the from and to radii and the length.
    AddHeader(bytes, 1, 0, 48);
    AddU16(bytes, 1);
    AddF64(bytes, 0.1);
    AddF64(bytes, 0.2);
    AddF64(bytes, 300);
    AddF64(bytes, 300);
    AddF64(bytes, 60);
    Put(stream, bytes);
    Parabola3C equal;
    // Loading accepts the record, as the end points are not part of it. The contradiction shows
    // only once both points are set and the element is derived.
    ASSERT_EQ(S_OK, equal.Load(stream));
    ASSERT_EQ(S_OK, equal.SetFromPoint(P(0, 0)));
    ASSERT_EQ(S_OK, equal.SetToPoint(P(60, 1)));
    EXPECT_EQ(E_UNEXPECTED, equal.Create());
    Point3DC p;
    // A query on an element that is not derived yet runs the construction first, so it returns the
    // same error as the explicit `Create`.
    EXPECT_EQ(E_UNEXPECTED, equal.ComputePointAlongCurve(1, 0, p, kParabola3Along, CurveC::eExtNone));
}

// ---------------------------------------------------------------- stations

TEST(Parabola3, PointAtStationProjectsBackToTheStation)
{
    // Four kinds with different turning senses and headings, so that a sign or an end mixed up in
    // one branch cannot cancel out in another.
    Parabola3C entry, exit, partialEntry, partialExit;
    ASSERT_EQ(S_OK, entry.CreateEntry(P(0, 0), 0.2, 250, 80, true));
    ASSERT_EQ(S_OK, exit.CreateExit(P(500, 200), 2.5, 300, 70, false));
    ASSERT_EQ(S_OK, partialEntry.CreateEntry(P(-100, 50), 4.0, 600, 250, 90, false));
    ASSERT_EQ(S_OK, partialExit.CreateExit(P(300, -50), 5.5, 200, 500, 60, true));
    for (const Parabola3C* element : {&entry, &exit, &partialEntry, &partialExit}) {
        const double length = element->GetLength();
        // The step 0.5 is exact in binary, so the stations do not drift and the last one is the
        // end of the element itself.
        for (double s = 0; s <= length; s += 0.5) {
            // Positive offsets lie to the right of the curve, negative ones to the left. Zero puts
            // the point on the curve itself.
            for (double offset : {0.0, 7.5, -12.0}) {
                Point3DC p;
                ASSERT_EQ(S_OK, element->ComputePointAlongCurve(s, offset, p, kParabola3Along, CurveC::eExtNone)) << s;
                Point3DC foot;
                double station = -1, back = 0;
                ASSERT_EQ(S_OK,
                          element->ProjectPointToCurve(p, kParabola3Along, foot, CurveC::eExtNone, &station, &back, nullptr))
                    << "kind " << element->GetSpiralSubType() << " station " << s << " offset " << offset;
                // The station has to come back far closer than the construction tolerance, because
                // both calls work on the same derived cubic, whatever its small deviation from the
                // exact one.
                EXPECT_NEAR(s, station, 1e-8) << "kind " << element->GetSpiralSubType() << " offset " << offset;
                EXPECT_NEAR(offset, back, 1e-6) << s;
            }
        }
    }
    // Beyond the end: refused without extension, on the continued cubic with.
    Point3DC p;
    // A station 0.0003 past the end is already out of range when no extension is asked for.
    EXPECT_EQ(GMP_E_OUT_OF_RANGE, entry.ComputePointAlongCurve(80.0003, 0, p, kParabola3Along, CurveC::eExtNone));
    ASSERT_EQ(S_OK, entry.ComputePointAlongCurve(85, 0, p, kParabola3Along, CurveC::eExtCurveBoth));
    double radius = 0;
    // `CalcRadiusAtDist` takes no extension argument and answers beyond the end as well. The cubic
    // goes on tightening there, so the radius falls below 250.
    ASSERT_EQ(S_OK, entry.CalcRadiusAtDist(radius, 85));
    EXPECT_LT(radius, 250.0);
    Point3DC foot;
    double station = 0;
    EXPECT_EQ(GMP_E_OUT_OF_RANGE,
              entry.ProjectPointToCurve(p, kParabola3Along, foot, CurveC::eExtNone, &station, nullptr, nullptr));
    // Extensions count per end: continuing the curve before its start does not help a point that
    // lies past its end.
    EXPECT_EQ(GMP_E_OUT_OF_RANGE,
              entry.ProjectPointToCurve(p, kParabola3Along, foot, CurveC::eExtCurveBeforeStart, &station, nullptr, nullptr));
    ASSERT_EQ(S_OK, entry.ProjectPointToCurve(p, kParabola3Along, foot, CurveC::eExtCurveAfterEnd, &station, nullptr, nullptr));
    EXPECT_NEAR(85.0, station, 1e-8);
    EXPECT_EQ(E_NOTIMPL, entry.ComputePointAlongCurve(1, 0, p, CurveC::eProjAlongX, CurveC::eExtNone));

    // Tangent and normal lines.
    LineC normal;
    // The normal at station 40 is a line that ends at the offset point, so its to point must equal
    // the point computed with the same station and offset.
    ASSERT_EQ(S_OK, entry.QueryNormal(40, 10, normal, CurveC::eExtNone));
    Point3DC right;
    ASSERT_EQ(S_OK, entry.ComputePointAlongCurve(40, 10, right, kParabola3Along, CurveC::eExtNone));
    EXPECT_NEAR(0.0, Distance(right, *normal.GetToPoint()), 1e-9);
}

// ---------------------------------------------------------------- intersections

// The entry of kFull[0] from (0, 0) in direction 0.3, by its independently
// solved coefficient, over the local abscissa.
Point3DC IndependentEntry(double x)
{
    // The cubic bends to the right of its tangent, so local y is laid off along (sin a, -cos a).
    // At x = 59.938 it is 2.027, which gives 57.261 + 0.599 = 57.860, the `toX` of the table.
    const double c = kFull[0].c, a = 0.3, y = c * x * x * x;
    return P(x * std::cos(a) + y * std::sin(a), x * std::sin(a) - y * std::cos(a));
}

// Finds where the curve crosses the unbounded line through `a`, by looking for sign changes in
// equal steps and halving each one found. It uses nothing of the element under test. `to` is the
// largest local abscissa searched.
std::vector<Point3DC> Parabola3Crossings(const std::function<Point3DC(double)>& element, double to, const Point3DC& a,
                                double direction)
{
    // Signed distance from the line, positive on its right. Only the sign matters to the search.
    auto side = [&](double t) {
        const Point3DC p = element(t);
        return (p.GetX() - a.GetX()) * std::sin(direction) - (p.GetY() - a.GetY()) * std::cos(direction);
    };
    std::vector<Point3DC> found;
    const int steps = 400;
    for (int i = 0; i < steps; ++i) {
        double lo = to * i / steps, hi = to * (i + 1) / steps;
        const double flo = side(lo);
        // A step with the same sign at both ends is skipped, so a mere touch or two crossings
        // within one step go unseen. The test lines must cross clearly; a step is about 0.15 for
        // the first element.
        if ((flo < 0) == (side(hi) < 0)) {
            continue;
        }
        // Sixty halvings shrink a step to the limit of double precision. In each, the bound on the
        // same side as the middle moves there, which keeps the crossing enclosed.
        for (int k = 0; k < 60; ++k) {
            const double mid = (lo + hi) / 2;
            ((side(mid) < 0) == (flo < 0) ? lo : hi) = mid;
        }
        found.push_back(element((lo + hi) / 2));
    }
    return found;
}

TEST(Parabola3, LineIntersectionsAgainstAnIndependentSolver)
{
    Parabola3C entry;
    ASSERT_EQ(S_OK, entry.CreateEntry(P(0, 0), 0.3, kFull[0].radius, kFull[0].length, true));
    struct LineCase {
        Point3DC a, b;
    };
    // The cases cover both reasons for an empty result: the curve does not reach the line within
    // its own length, or the line segment stops short of the curve.
    const LineCase lines[] = {
        {P(30, 30), P(30, -10)},   // across the middle
        {P(0, 5), P(80, 5)},       // across, near the start
        {P(50, 0), P(70, 30)},     // across, near the end
        {P(-10, 30), P(10, 40)},   // misses
        {P(80, 0), P(100, -30)},   // only beyond the end of the to tangent
        {P(40, 10), P(60, 40)},    // ends before reaching the curve
    };
    for (const LineCase& lc : lines) {
        LineC line(lc.a, lc.b);
        const double dir = line.GetDirection();
        std::vector<Point3DC> expected;
        for (const Point3DC& p : Parabola3Crossings(IndependentEntry, kFull[0].xEnd, lc.a, dir)) {
            const double s = (p.GetX() - lc.a.GetX()) * std::cos(dir) + (p.GetY() - lc.a.GetY()) * std::sin(dir);
            // The solver knows no line ends, so crossings outside the segment are dropped here,
            // with 0.0002 allowed at either end.
            if (s >= -0.0002 && s <= line.GetLength() + 0.0002) {
                expected.push_back(p);
            }
        }
        Point3DCollectionC got;
        const int32_t fromLine = line.Intersect(entry, got, CurveC::eExtNone, nullptr);
        if (expected.empty()) {
            EXPECT_EQ(GMP_E_NO_INTERSECTION, fromLine) << lc.a.GetX();
            // Both call directions are tested, line with curve and curve with line, and they must
            // agree on the result code.
            EXPECT_EQ(GMP_E_NO_INTERSECTION, entry.Intersect(line, got, CurveC::eExtNone, nullptr));
            continue;
        }
        ASSERT_EQ(S_OK, fromLine) << lc.a.GetX();
        auto expectFound = [&](const Point3DCollectionC& found) {
            // The counts must match, and then each expected point needs a close partner. The order
            // of the found points is left open.
            ASSERT_EQ(expected.size(), found.GetPointCount()) << lc.a.GetX();
            for (const Point3DC& e : expected) {
                double best = 1e9;
                for (uint32_t i = 0; i < found.GetPointCount(); ++i) {
                    best = std::min(best, Distance(e, *found.GetPoint(i)));
                }
                EXPECT_LT(best, 1e-3) << lc.a.GetX();
            }
        };
        expectFound(got);
        ASSERT_EQ(S_OK, entry.Intersect(line, got, CurveC::eExtNone, nullptr));
        expectFound(got);
    }
    // With both ends continued, the crossing beyond the tangent's end is found
    // on the continued cubic.
    LineC beyond(P(80, 0), P(100, -30));
    // The search runs to abscissa 200 here, far past the 59.94 where the element ends, because the
    // expected crossing lies on the continuation.
    const std::vector<Point3DC> continued = Parabola3Crossings(IndependentEntry, 200, P(80, 0), beyond.GetDirection());
    ASSERT_EQ(1u, continued.size());
    Point3DCollectionC got;
    ASSERT_EQ(S_OK, beyond.Intersect(entry, got, CurveC::eExtCurveBoth, nullptr));
    ASSERT_EQ(1u, got.GetPointCount());
    EXPECT_NEAR(0.0, Distance(continued[0], *got.GetPoint(0)), 1e-3);
}

// ---------------------------------------------------------------- envelope, transforms

TEST(Parabola3, EnvelopeHoldsTheWholeElement)
{
    // Heading 1.7 turning clockwise through due north (pi/2) to about 1.5.
    Parabola3C entry;
    ASSERT_EQ(S_OK, entry.CreateEntry(P(0, 0), 1.7, 150, 60, true));
    // Makes sure that the heading really passes north. Otherwise the least x would be an end point
    // and the test would no longer reach the extreme inside the element.
    ASSERT_LT(entry.GetToDir(), kParabola3Pi / 2);
    EnvelopeC envelope;
    ASSERT_EQ(S_OK, entry.GetEnvelope(envelope));
    double xMin = 1e9, xMax = -1e9, yMin = 1e9, yMax = -1e9;
    for (double s = 0; s <= 60.0; s += 0.01) {
        Point3DC p;
        ASSERT_EQ(S_OK, entry.ComputePointAlongCurve(s, 0, p, kParabola3Along, CurveC::eExtNone));
        xMin = std::min(xMin, p.GetX());
        xMax = std::max(xMax, p.GetX());
        yMin = std::min(yMin, p.GetY());
        yMax = std::max(yMax, p.GetY());
    }
    // West at first, then east: the least x lies inside the element. The
    // other bounds are end points, the to point within the construction's
    // length tolerance.
    EXPECT_LT(xMin, std::min(entry.GetToPoint()->GetX(), 0.0) - 0.1);
    // A tight tolerance is possible despite the 0.01 sampling: the nearest sample is within 0.005
    // of the extreme, and on a radius above 150 that changes x by less than 0.005^2 / 300, under
    // 1e-7.
    EXPECT_NEAR(xMin, envelope.GetXMin(), 1e-6);
    EXPECT_NEAR(xMax, envelope.GetXMax(), 5e-4);
    EXPECT_NEAR(yMin, envelope.GetYMin(), 5e-4);
    EXPECT_NEAR(yMax, envelope.GetYMax(), 5e-4);
}

TEST(Parabola3, MovedRotatedAndProjectedElementsKeepTheirDefinition)
{
    Parabola3C entry;
    ASSERT_EQ(S_OK, entry.CreateEntry(P(10, 20), 0.4, 300, 60, true));
    Parabola3C moved(entry);
    ASSERT_EQ(S_OK, moved.Create());  // a copy derives itself from its ends first
    const Point3DC phantom = *moved.GetPhantomPoint();
    const Point3DC pi = *moved.GetPIPoint();
    const double toDir = moved.GetToDir();
    ASSERT_EQ(S_OK, moved.Move(TranslationC(5, -3, 0)));
    // The derived points have to follow the move by exactly its amounts, while the direction stays
    // the same.
    EXPECT_NEAR(phantom.GetX() + 5, moved.GetPhantomPoint()->GetX(), 1e-12);
    EXPECT_NEAR(pi.GetY() - 3, moved.GetPIPoint()->GetY(), 1e-12);
    EXPECT_DOUBLE_EQ(toDir, moved.GetToDir());

    Parabola3C rotated(entry);
    const Point3DC centre = P(10, 20);
    ASSERT_EQ(S_OK, rotated.Rotate(RotationC(0, 0, 0.25), &centre));
    EXPECT_DOUBLE_EQ(300.0, rotated.GetToRadius());
    EXPECT_DOUBLE_EQ(60.0, rotated.GetLength());
    EXPECT_TRUE(rotated.IsClockwise());
    // A positive angle about the vertical axis turns clockwise and lowers the direction: 0.4
    // becomes 0.15. Radius, length and sense are untouched.
    EXPECT_NEAR(0.4 - 0.25, rotated.GetFromDir(), 1e-6);
    // A rotation that tilts the element out of the plane is refused, since the curve is defined in
    // plan.
    EXPECT_EQ(GMP_E_COORD_SYSTEM, rotated.Rotate(RotationC(0.1, 0, 0), &centre));

    // Re-projection onto the same grid rebuilds an exit as an exit.
    Parabola3C exit;
    ASSERT_EQ(S_OK, exit.CreateExit(P(0, 0), 2.0, 350, 50, true));
    const double exitToDir = exit.GetToDir();
    ASSERT_EQ(S_OK, exit.Project(exit.GetSpatialReference(), GeoTransformationSetC()));
    EXPECT_EQ(Parabola3C::eFullExit, exit.GetSpiralSubType());
    EXPECT_NEAR(2.0, exit.GetFromDir(), 1e-6);
    EXPECT_NEAR(exitToDir, exit.GetToDir(), 1e-6);
    EXPECT_EQ(E_NOTIMPL, exit.Scale(ScaleC()));
}

// ---------------------------------------------------------------- persistence

TEST(Parabola3Persistence, GoldenBytesAndRebuildAfterLoad)
{
    Parabola3C entry;
    ASSERT_EQ(S_OK, entry.CreateEntry(P(0, 0), 0.25, 300, 60, false));
    // The expected record is put together field by field, so a change in order, width or sign of a
    // stored value shows up as a byte difference.
    std::vector<uint8_t> expected;
    AddHeader(expected, 1, 0, 48);
    // Creation kind 2 marks an element built from a point and a direction.
    AddU16(expected, 2);
    AddF64(expected, 0.25);
    AddF64(expected, entry.GetToDir());
    // The straight end is stored as NaN. The comparison is by bytes, so the very bit pattern of
    // this NaN has to be written.
    AddF64(expected, GetQuietNAN4Double());
    AddF64(expected, -300.0);
    AddF64(expected, 60.0);
    StreamC stream(1000);
    ASSERT_EQ(S_OK, entry.Save(stream, true, true));
    EXPECT_EQ(expected, Bytes(stream));

    // Loaded with its end points, the first query rebuilds it as a
    // counter-clockwise full entry from those points.
    Parabola3C loaded;
    ASSERT_EQ(S_OK, loaded.Load(stream));
    ASSERT_EQ(S_OK, loaded.SetFromPoint(*entry.GetFromPoint()));
    ASSERT_EQ(S_OK, loaded.SetToPoint(*entry.GetToPoint()));
    for (double s : {0.0, 17.0, 60.0}) {
        Point3DC a, b;
        ASSERT_EQ(S_OK, entry.ComputePointAlongCurve(s, 2, a, kParabola3Along, CurveC::eExtNone));
        ASSERT_EQ(S_OK, loaded.ComputePointAlongCurve(s, 2, b, kParabola3Along, CurveC::eExtNone));
        // The construction from the ends meets them within its tolerances.
        EXPECT_NEAR(0.0, Distance(a, b), 1e-4) << s;
    }
    EXPECT_FALSE(loaded.IsClockwise());
    EXPECT_EQ(Parabola3C::eFullEntry, loaded.GetSpiralSubType());
    // Rebuilt from coordinates: creation kind 1.
    StreamC again(1000);
    ASSERT_EQ(S_OK, loaded.Save(again, true, true));
    std::vector<uint8_t> resaved = Bytes(again);
    // Byte 6 is the low byte of the creation kind, right after the 6 bytes of header.
    expected[6] = 1;
    // Bytes 8 to 23 are the two directions, which the rebuild solves anew. They are taken over so
    // that the remaining bytes can be compared exactly, and are then checked as numbers below.
    std::copy(resaved.begin() + 8, resaved.begin() + 24, expected.begin() + 8);  // directions within tolerance
    EXPECT_EQ(expected, resaved);
    double fromDir = 0, toDir = 0;
    std::memcpy(&fromDir, resaved.data() + 8, 8);
    std::memcpy(&toDir, resaved.data() + 16, 8);
    EXPECT_NEAR(0.25, fromDir, 1e-6);
    EXPECT_NEAR(entry.GetToDir(), toDir, 1e-6);
}

} // namespace
