// Quadratic parabola (vertical curve): its four creations against values
// computed independently, stations along x and along the curve, projections,
// the vertex, envelope, transforms and persisted bytes.

#include "GMP_Envelope.h"
#include "GMP_Numeric.h"
#include "GMP_Parabola2.h"
#include "GMP_Point3D.h"
#include "GMP_SpatialReference.h"
#include "GMP_Stream.h"
#include "GMP_TestPoints.h"
#include "GMP_TestStreams.h"
#include "GMP_TransformOperands.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace GMP;
using namespace GMP::test;

// Checks a vertical parabola, a curve whose height is a quadratic in x and whose grade therefore
// changes evenly from start to end. A fixture supplies one crest with known grades, and the tests
// build it in several ways, walk along it, project onto it, move it and turn it. Two kinds of
// station appear: distance in x from the start, and arc length, which is slightly longer. Separate
// tests cover input that gives no curve and the saved form, which needs its end points set again
// before the curve can be rebuilt.
constexpr CurveC::CurveProjType kAlongX = CurveC::eProjAlongX;
constexpr CurveC::CurveProjType kParabola2Along = CurveC::eProjAlongCurve;

// Crest from grade +4 % to -3 % over 200 m, starting at (1000, 100):
// PI (1100, 104), K = 200 / -0.07, vertex 800/7 m in at 100 + 16/7.
constexpr double kGradeIn = 0.04;
// The height is 100 + 0.04 u - 0.000175 u^2 with u = x - 1000. At u = 200 that is 100 + 8 - 7 =
// 101, the end point used by the fixture.
constexpr double kGradeOut = -0.03;
// python3: a=-0.07/400; F=lambda m:(m*sqrt(1+m*m)+asinh(m))/(4*a); F(-0.03)-F(0.04)
constexpr double kArcLength = 200.0433242880673;

// Gives each test a newly created crest, so a test may move or turn it without affecting the
// others. A failed creation in SetUp keeps the test body from running.
struct Crest : ::testing::Test {
    Parabola2C curve;
    void SetUp() override { ASSERT_EQ(S_OK, curve.Create(P(1000, 100), P(1200, 101), kGradeIn, kGradeOut)); }
};

// Compares a curve with the fixture's crest, however it was created. The ASSERT on the PI point
// guards the dereferences below it; it leaves this helper but not the calling test.
void ExpectCrest(const Parabola2C& curve)
{
    EXPECT_NEAR(kGradeIn, curve.GetGradeIn(), 1e-12);
    EXPECT_NEAR(kGradeOut, curve.GetGradeOut(), 1e-12);
    EXPECT_NEAR(kArcLength, curve.GetLength(), 1e-6);
    // K is the length in x divided by the change of grade, so it is negative for a crest. At about
    // -2857 it gets a wider tolerance than the grades.
    EXPECT_NEAR(200.0 / -0.07, curve.GetParameter(), 1e-8);
    ASSERT_NE(nullptr, curve.GetPIPoint());
    EXPECT_NEAR(1100.0, curve.GetPIPoint()->GetX(), 1e-9);
    EXPECT_NEAR(104.0, curve.GetPIPoint()->GetY(), 1e-9);
    EXPECT_TRUE(IsNAN(curve.GetPIPoint()->GetZ()));
    EXPECT_NEAR(1000.0, curve.GetFromPoint()->GetX(), 1e-9);
    EXPECT_NEAR(101.0, curve.GetToPoint()->GetY(), 1e-9);
}

TEST_F(Crest, EveryCreationGivesTheSameCurve)
{
    ExpectCrest(curve);

    Parabola2C fromParameter;
    // The chord has grade 1/200 = 0.005 and the grade changes by 200/K = -0.07. Half of that on
    // either side of the chord grade gives 0.04 and -0.03.
    ASSERT_EQ(S_OK, fromParameter.Create(P(1000, 100), P(1200, 101), 200.0 / -0.07));
    ExpectCrest(fromParameter);

    Parabola2C fromPi;
    // The outer points merely fix the tangents: 6/150 = 0.04 and -6/200 = -0.03. The curve itself
    // starts and ends 100 in x either side of the PI, at 1000 and 1200, which ExpectCrest
    // confirms.
    ASSERT_EQ(S_OK, fromPi.Create(P(950, 98), P(1100, 104), P(1300, 98), 200));
    ExpectCrest(fromPi);

    // Three points on y = 100 + 0.04 u - 0.000175 u^2.
    auto on = [](double u) { return P(1000 + u, 100 + 0.04 * u - 0.000175 * u * u); };
    Parabola2C throughThree;
    // Without a length the middle point lies on the curve and is not the PI. It need not be
    // halfway, here it is at u = 70.
    ASSERT_EQ(S_OK, throughThree.Create(on(0), on(70), on(200)));
    ExpectCrest(throughThree);
}

TEST_F(Crest, VertexAndEnvelope)
{
    double x = 0, y = 0;
    bool high = false;
    ASSERT_TRUE(curve.IsHighLowPoint(&x, &y, &high));
    EXPECT_NEAR(800.0 / 7.0, x, 1e-9);
    EXPECT_NEAR(100.0 + 16.0 / 7.0, y, 1e-9);
    EXPECT_TRUE(high);
    EnvelopeC envelope;
    ASSERT_EQ(S_OK, curve.GetEnvelope(envelope));
    // The top is the vertex, which is higher than both ends; an envelope of the end points alone
    // would stop at 101.
    EXPECT_NEAR(100.0 + 16.0 / 7.0, envelope.GetYMax(), 1e-9);
    EXPECT_DOUBLE_EQ(100.0, envelope.GetYMin());
    EXPECT_DOUBLE_EQ(1000.0, envelope.GetXMin());
    EXPECT_DOUBLE_EQ(1200.0, envelope.GetXMax());

    // A sag climbing throughout has its vertex before the start.
    Parabola2C sag;
    ASSERT_EQ(S_OK, sag.Create(P(0, 0), P(100, 3), 0.01, 0.05));
    // False means that the vertex lies outside the curve, but its coordinates are still delivered.
    // Here y = 0.01 x + 0.0002 x^2, so the vertex is at x = -0.01/0.0004 = -25.
    EXPECT_FALSE(sag.IsHighLowPoint(&x, &y, &high));
    EXPECT_NEAR(-25.0, x, 1e-9);
    EXPECT_NEAR(-0.125, y, 1e-9);
    EXPECT_FALSE(high);
}

TEST_F(Crest, StationsAlongXAndAlongTheCurve)
{
    Point3DC p;
    ASSERT_EQ(S_OK, curve.ComputePointAlongCurve(0, 0, p, kAlongX, CurveC::eExtNone));
    EXPECT_DOUBLE_EQ(1000.0, p.GetX());
    EXPECT_DOUBLE_EQ(100.0, p.GetY());
    ASSERT_EQ(S_OK, curve.ComputePointAlongCurve(200, 0, p, kAlongX, CurveC::eExtNone));
    EXPECT_NEAR(101.0, p.GetY(), 1e-12);
    // python3: bisection of the closed-form arc length for s = 120.
    ASSERT_EQ(S_OK, curve.ComputePointAlongCurve(120, 0, p, kParabola2Along, CurveC::eExtNone));
    EXPECT_NEAR(1119.9695273707323, p.GetX(), 1e-6);
    EXPECT_NEAR(102.28006078275683, p.GetY(), 1e-6);

    // +1 along x is above the curve, +1 along the curve below it.
    Point3DC above, below;
    ASSERT_EQ(S_OK, curve.ComputePointAlongCurve(800.0 / 7.0, 1, above, kAlongX, CurveC::eExtNone));
    double vertexStation = 0;
    Point3DC foot;
    // The tangent is level at the vertex, so the foot of this point is the vertex itself. The call
    // turns the x distance 800/7 into the arc length that the next call needs.
    ASSERT_EQ(S_OK, curve.ProjectPointToCurve(above, kParabola2Along, foot, CurveC::eExtNone, &vertexStation, nullptr, nullptr));
    ASSERT_EQ(S_OK, curve.ComputePointAlongCurve(vertexStation, 1, below, kParabola2Along, CurveC::eExtNone));
    EXPECT_NEAR(100.0 + 16.0 / 7.0 + 1, above.GetY(), 1e-9);
    EXPECT_NEAR(100.0 + 16.0 / 7.0 - 1, below.GetY(), 1e-9);

    struct Range {
        double station;
        CurveC::SegmentExtension extension;
        int32_t expected;
    };
    // An extension helps only on its own side, and the overshoot of 0.0003 is already too much
    // without one. The last row has a station inside the curve, so there the mode itself is
    // refused.
    const Range ranges[] = {
        {200.0003, CurveC::eExtNone, GMP_E_OUT_OF_RANGE}, {200.0003, CurveC::eExtCurveBeforeStart, GMP_E_OUT_OF_RANGE},
        {200.0003, CurveC::eExtCurveBoth, S_OK},          {200.0003, CurveC::eExtCurveAfterEnd, S_OK},
        {-0.0003, CurveC::eExtCurveAfterEnd, GMP_E_OUT_OF_RANGE}, {5, CurveC::eExtBoth, E_NOTIMPL},
    };
    for (const Range& r : ranges) {
        EXPECT_EQ(r.expected, curve.ComputePointAlongCurve(r.station, 0, p, kAlongX, r.extension)) << r.station;
    }
    ASSERT_EQ(S_OK, curve.ComputePointAlongCurve(210, 0, p, kAlongX, CurveC::eExtCurveBoth));
    // The extension follows the same parabola and not the end tangent: the parabola gives 100.6825
    // at 210, the tangent would give 101 - 0.3 = 100.7.
    EXPECT_NEAR(100 + 0.04 * 210 - 0.000175 * 210 * 210, p.GetY(), 1e-12);
    EXPECT_EQ(E_NOTIMPL, curve.ComputePointAlongCurve(1, 0, p, CurveC::eProjAlongY, CurveC::eExtNone));
}

TEST_F(Crest, PointAtStationProjectsBackToTheStation)
{
    const double length = curve.GetLength();
    for (double s = 0; s <= length; s += 0.5) {
        for (double offset : {0.0, 1.5, -2.0}) {
            Point3DC p;
            ASSERT_EQ(S_OK, curve.ComputePointAlongCurve(s, offset, p, kParabola2Along, CurveC::eExtNone)) << s;
            Point3DC foot;
            // Starting at -1 keeps an output that was never written from passing as station 0 in
            // the first round.
            double station = -1, back = 0, direction = 0;
            ASSERT_EQ(S_OK, curve.ProjectPointToCurve(p, kParabola2Along, foot, CurveC::eExtNone, &station, &back, &direction))
                << s;
            EXPECT_NEAR(s, station, 1e-8) << "station " << s << " offset " << offset;
            EXPECT_NEAR(offset, back, 1e-8) << s;
            // The direction is an angle in radians. The grade at the foot is interpolated linearly
            // in x between the two end grades.
            EXPECT_NEAR(std::atan(kGradeIn + (kGradeOut - kGradeIn) * (foot.GetX() - 1000) / 200), direction, 1e-12);
        }
    }
    // Vertical projection: the offset is the height difference and the
    // station the arc length up to the point's x.
    Point3DC foot;
    double station = 0, offset = 0;
    ASSERT_EQ(S_OK, curve.ProjectPointToCurve(P(1200, 103), kAlongX, foot, CurveC::eExtNone, &station, &offset,
                                              nullptr));
    EXPECT_NEAR(2.0, offset, 1e-12);
    // Under kAlongX a projection still returns arc length, while ComputePointAlongCurve takes a
    // distance in x, so the two calls are not inverses in this mode.
    EXPECT_NEAR(kArcLength, station, 1e-6);
    EXPECT_EQ(GMP_E_OUT_OF_RANGE,
              curve.ProjectPointToCurve(P(1201, 103), kAlongX, foot, CurveC::eExtNone, &station, &offset, nullptr));
    // The foot is filled in even though the call reports that it is out of range.
    EXPECT_NEAR(1201.0, foot.GetX(), 1e-12);
}

TEST_F(Crest, ProjectionBeforeTheStartUnderTheExtensionRules)
{
    Point3DC foot;
    double station = 0;
    EXPECT_EQ(GMP_E_OUT_OF_RANGE,
              curve.ProjectPointToCurve(P(998.5, 100), kParabola2Along, foot, CurveC::eExtNone, &station, nullptr, nullptr));
    // The foot is perpendicular to the curve, so a low point slides further back on a rising
    // grade: about -0.5 - 1 * 0.04 = -0.54 from the start.
    EXPECT_EQ(GMP_E_OUT_OF_RANGE,
              curve.ProjectPointToCurve(P(999.5, 99), kParabola2Along, foot, CurveC::eExtNone, &station, nullptr, nullptr));
    for (double x : {998.5, 999.5}) {
        ASSERT_EQ(S_OK,
                  curve.ProjectPointToCurve(P(x, 99), kParabola2Along, foot, CurveC::eExtCurveBoth, &station, nullptr, nullptr));
        EXPECT_LT(station, 0.0);
        const double u = foot.GetX() - 1000;
        // The foot must lie on the parabola continued backwards, not be clamped to the start
        // point.
        EXPECT_NEAR(100 + 0.04 * u - 0.000175 * u * u, foot.GetY(), 1e-9);
    }
    EXPECT_EQ(E_NOTIMPL, curve.ProjectPointToCurve(P(1100, 99), kParabola2Along, foot, CurveC::eExtBoth, &station, nullptr,
                                                   nullptr));
}

TEST(Parabola2, GradesThatDoNotMakeACurve)
{
    Parabola2C equal;
    EXPECT_EQ(GMP_E_PARALLEL, equal.Create(P(0, 0), P(100, 2), 0.02, 0.02));
    // Create without arguments works from what the object already holds, so the rejected grades
    // give the same result again.
    EXPECT_EQ(GMP_E_PARALLEL, equal.Create());
    Parabola2C close;
    // Grades that differ by just 0.00005 get a code of their own, distinct from the one for
    // identical grades.
    EXPECT_EQ(Parabola2C::kEqualGrades, close.Create(P(0, 0), P(100, 2), 0.02, 0.02005));
    EXPECT_EQ(Parabola2C::kEqualGrades, close.Create());

    EXPECT_EQ(GMP_E_EMPTY, Parabola2C().Create(P(0, 0), P(100, 2), 0.00005));
    // The x values have to increase from the first point to the last. Here the end at 40 lies
    // before the PI at 50; in the next case two points share x = 50.
    EXPECT_EQ(GMP_E_ELEMENT_INCONSISTENT, Parabola2C().Create(P(0, 0), P(50, 1), P(40, 0), 20));
    EXPECT_EQ(GMP_E_ELEMENT_INCONSISTENT, Parabola2C().Create(P(0, 0), P(50, 1), P(50, 0)));
    EXPECT_EQ(E_INVALIDARG, Parabola2C().Create(P(0, 0), P(GetQuietNAN4Double(), 1), 0.01, 0.02));

    // A length of 0 puts both ends on the PI point: no curve remains.
    Parabola2C point;
    // S_OK alone does not promise a usable curve; callers have to ask IsEmpty as well.
    ASSERT_EQ(S_OK, point.Create(P(0, 0), P(50, 1), P(100, 0), 0));
    EXPECT_DOUBLE_EQ(0.0, point.GetParameter());
    EXPECT_TRUE(IsNAN(point.GetLength()));
    EXPECT_TRUE(point.IsEmpty());
}

TEST(Parabola2, OutsideAGridNothingIsComputed)
{
    const RefCountPtrC<SpatialReferenceC> geographic(new GeographicCoordinateSystemC());
    Parabola2C curve(geographic);
    Point3DC from(geographic), to(geographic);
    from.SetCoords(0, 0, GetQuietNAN4Double());
    to.SetCoords(1, 1, GetQuietNAN4Double());
    // Curve and points share one geographic system, so the refusal comes from the kind of system
    // and not from a mismatch.
    EXPECT_EQ(GMP_E_COORD_SYSTEM, curve.Create(from, to, 0.01, 0.02));
    EXPECT_TRUE(IsNAN(curve.GetGradeIn()));
    EXPECT_TRUE(IsNAN(curve.GetLength()));
    EXPECT_EQ(nullptr, curve.GetPIPoint());
}

TEST_F(Crest, MoveAndRotate)
{
    ASSERT_EQ(S_OK, curve.Move(TranslationC(10, -5, 0)));
    EXPECT_NEAR(1110.0, curve.GetPIPoint()->GetX(), 1e-9);
    EXPECT_NEAR(99.0, curve.GetPIPoint()->GetY(), 1e-9);
    EXPECT_NEAR(kGradeIn, curve.GetGradeIn(), 1e-12);

    // The copy keeps the unturned start point, first to show that a refused rotation changes
    // nothing and later as a fixed centre while the curve's own points are rewritten.
    const Parabola2C before(curve);
    EXPECT_EQ(GMP_E_COORD_SYSTEM, curve.Rotate(RotationC(0.1, 0, 0), nullptr));
    EXPECT_DOUBLE_EQ(before.GetFromPoint()->GetX(), curve.GetFromPoint()->GetX());

    // A quarter turn anticlockwise puts the end before the start.
    EXPECT_EQ(GMP_E_COORD_SYSTEM, curve.Rotate(RotationC(0, 0, -3.14159265358979 / 2), nullptr));
    // A small turn about the start steepens both grades by about that angle
    // (the curve through the three turned points is a parabola again).
    const double turn = -0.01;  // anticlockwise
    ASSERT_EQ(S_OK, curve.Rotate(RotationC(0, 0, turn), before.GetFromPoint()));
    // A negative turn is anticlockwise, so subtracting it raises the direction: about 0.03998 +
    // 0.01 = 0.04998. This also shows that the refused quarter turn left the curve as it was.
    EXPECT_NEAR(std::atan(kGradeIn) - turn, curve.GetFromDir(), 1e-4);
    EXPECT_NEAR(std::atan(kGradeOut) - turn, curve.GetToDir(), 1e-4);
    EXPECT_NEAR(kArcLength, curve.GetLength(), 1e-3);

    Parabola2C empty;
    EXPECT_EQ(GMP_E_EMPTY, empty.Move(TranslationC(1, 1, 0)));
    EXPECT_EQ(E_NOTIMPL, curve.Scale(ScaleC()));
}

// Returns a value, so the save is checked with EXPECT; ASSERT needs a function returning void.
std::vector<uint8_t> Parabola2Saved(const PersistStreamC& object)
{
    StreamC stream(1000);
    EXPECT_EQ(S_OK, object.Save(stream, true, true));
    return Bytes(stream);
}

TEST(Parabola2Persistence, GoldenBytesAndRoundTrip)
{
    Parabola2C curve;
    ASSERT_EQ(S_OK, curve.Create(P(0, 0), P(100, 0.5), 2000.0));
    std::vector<uint8_t> expected;
    // The size of 32 is 6 bytes of header, 2 for the creation kind and 3 * 8 for the doubles. That
    // leaves no room for the end points or K.
    AddHeader(expected, 1, 0, 32);
    AddU16(expected, 2);
    // K = 2000 over 100 m: grades 0.005 - 100/4000 = -0.02 and +0.03.
    AddF64(expected, curve.GetFromDir());
    AddF64(expected, curve.GetToDir());
    AddF64(expected, curve.GetLength());
    EXPECT_EQ(expected, Parabola2Saved(curve));
    EXPECT_NEAR(-0.02, curve.GetGradeIn(), 1e-15);
    EXPECT_NEAR(0.03, curve.GetGradeOut(), 1e-15);

    StreamC stream(1000);
    Put(stream, expected);
    Parabola2C loaded;
    ASSERT_EQ(S_OK, loaded.Load(stream));
    // The end points are not in the stream, so they must be set between Load and Create. K then
    // follows from the loaded directions: 100 / (0.03 + 0.02) = 2000.
    ASSERT_EQ(S_OK, loaded.SetFromPoint(*curve.GetFromPoint()));
    ASSERT_EQ(S_OK, loaded.SetToPoint(*curve.GetToPoint()));
    ASSERT_EQ(S_OK, loaded.Create());
    EXPECT_NEAR(2000.0, loaded.GetParameter(), 1e-9);
    EXPECT_NEAR(curve.GetPIPoint()->GetX(), loaded.GetPIPoint()->GetX(), 1e-12);
    EXPECT_NEAR(curve.GetPIPoint()->GetY(), loaded.GetPIPoint()->GetY(), 1e-12);
    // The bytes must match exactly, so rebuilding may not disturb the loaded directions and
    // length, nor the creation kind.
    EXPECT_EQ(expected, Parabola2Saved(loaded));

    // The creation kinds of the other creations.
    Parabola2C grades;
    ASSERT_EQ(S_OK, grades.Create(P(0, 0), P(100, 0.5), -0.02, 0.03));
    // Byte 6 is the low byte of the creation kind, directly after the header.
    EXPECT_EQ(1, Parabola2Saved(grades)[6]);
    Parabola2C pi;
    // The last point gives just the grade 0.3/10 = 0.03, so it may lie nearer to the PI than half
    // the length of 100.
    ASSERT_EQ(S_OK, pi.Create(P(-10, 1.2), P(50, 0), P(60, 0.3), 100));
    EXPECT_EQ(3, Parabola2Saved(pi)[6]);
    ASSERT_EQ(S_OK, pi.Create(P(0, 0), P(50, 0), P(100, 1)));
    // A curve through three points is saved with the same kind as one made from a PI and a length.
    EXPECT_EQ(3, Parabola2Saved(pi)[6]);
}

} // namespace
