// Multipoint curve: chords, the corner rule, vertex crossings, persistence.

#include "GMP_Envelope.h"
#include "GMP_Line.h"
#include "GMP_MultipointCurve.h"
#include "GMP_Numeric.h"
#include "GMP_Point3D.h"
#include "GMP_Point3DCollection.h"
#include "GMP_SpatialReference.h"
#include "GMP_Stream.h"
#include "GMP_TestPoints.h"
#include "GMP_TestStreams.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace GMP;
using namespace GMP::test;

// Checks a curve made of straight chords against results that can be worked out by hand. Each test
// builds the same zigzag of three chords, each 10 long, so a station splits plainly into a chord
// and a remainder. Points are computed from station and offset, projected back, cut with lines,
// and finally the curve is saved and reloaded. Offsets are positive to the right of the direction
// of travel.
constexpr CurveC::CurveProjType kMultipointCurveAlong = CurveC::eProjAlongCurve;

// (0,0) -> (10,0) -> (10,10) -> (20,10): a left turn, then a right turn.
struct Zigzag : MultipointCurveC {
    Zigzag()
    {
        // The ASSERT macros return from the enclosing function and do not compile in a
        // constructor, so a failed setup is reported here but the test goes on.
        EXPECT_EQ(S_OK, SetFromPoint(P(0, 0)));
        EXPECT_EQ(S_OK, SetToPoint(P(20, 10)));
        const Point3DC inner[2] = {P(10, 0), P(10, 10)};
        EXPECT_EQ(S_OK, AddPoints(2, inner));
    }
};

TEST(MultipointCurve, ChordsCarryStationsAndTheWholeLength)
{
    Zigzag curve;
    EXPECT_DOUBLE_EQ(30.0, curve.GetLength());
    Point3DC q;
    // Station 15 is 5 into chord 1, which climbs from (10, 0). The foot is (10, 5), and +1 to the
    // right of an upward chord gives (11, 5).
    ASSERT_EQ(S_OK, curve.ComputePointAlongCurve(15, 1, q, kMultipointCurveAlong, CurveC::eExtNone));
    EXPECT_DOUBLE_EQ(11.0, q.GetX());
    EXPECT_DOUBLE_EQ(5.0, q.GetY());
    EXPECT_EQ(S_OK, curve.ComputePointAlongCurve(30, 0, q, kMultipointCurveAlong, CurveC::eExtNone));
    // Station 3 lies on the curve, so it is the extension mode that is refused, not the range.
    EXPECT_EQ(E_NOTIMPL, curve.ComputePointAlongCurve(3, 0, q, kMultipointCurveAlong, CurveC::eExtCurveBoth));

    MultipointCurveC single;
    EXPECT_EQ(S_OK, single.SetFromPoint(P(0, 0)));
    EXPECT_EQ(S_OK, single.SetToPoint(P(10, 0)));
    EXPECT_EQ(GMP_E_OUT_OF_RANGE, single.ComputePointAlongCurve(10, 0, q, kMultipointCurveAlong, CurveC::eExtNone));

    for (double s = 0; s < 30; s += 0.7) {
        // At s = 9.8 the point is (9.8, 0.5): 0.5 from its own chord but 0.2 from chord 1, so it
        // would come back with another station. The margin of 1 is wider than the offset of 0.5.
        if (std::fabs(s - 10) < 1 || std::fabs(s - 20) < 1) {
            continue;  // inside a corner another chord may be nearer
        }
        ASSERT_EQ(S_OK, curve.ComputePointAlongCurve(s, -0.5, q, kMultipointCurveAlong, CurveC::eExtNone));
        Point3DC foot;
        double station = 0, offset = 0;
        ASSERT_EQ(S_OK, curve.ProjectPointToCurve(q, kMultipointCurveAlong, foot, CurveC::eExtNone, &station, &offset, nullptr));
        EXPECT_NEAR(s, station, 1e-9);
        EXPECT_NEAR(-0.5, offset, 1e-9);
    }
}

// The envelope is given in the curve's system, whatever the envelope
// object held before.
TEST(MultipointCurve, EnvelopeIsGivenInTheCurvesSystem)
{
    Zigzag curve;
    EnvelopeC envelope(new GeographicCoordinateSystemC());
    ASSERT_EQ(S_OK, curve.GetEnvelope(envelope));
    EXPECT_EQ(curve.GetSpatialReference().Get(), envelope.GetSpatialReference().Get());
    double xMin = 0.0;
    double yMin = 0.0;
    double xMax = 0.0;
    double yMax = 0.0;
    ASSERT_EQ(S_OK, envelope.GetXYCoords(xMin, yMin, xMax, yMax));
    EXPECT_EQ(0.0, xMin);
    EXPECT_EQ(0.0, yMin);
    EXPECT_EQ(20.0, xMax);
    EXPECT_EQ(10.0, yMax);
}

TEST(MultipointCurve, PointOutsideAConvexCornerProjectsOntoTheVertex)
{
    Zigzag curve;
    // Beyond the end of chord 0 and before chord 1, right of the path.
    Point3DC foot;
    double station = 0, offset = 0;
    ASSERT_EQ(S_OK, curve.ProjectPointToCurve(P(13, -4), kMultipointCurveAlong, foot, CurveC::eExtNone, &station, &offset, nullptr));
    EXPECT_DOUBLE_EQ(10.0, station);
    // From the vertex (10, 0) the point lies 3 across and 4 down, so the offset is the distance 5
    // to the vertex, not a perpendicular distance to either chord.
    EXPECT_DOUBLE_EQ(5.0, offset);
    EXPECT_DOUBLE_EQ(10.0, foot.GetX());
    EXPECT_DOUBLE_EQ(0.0, foot.GetY());
}

TEST(MultipointCurve, LineThroughAVertexCrossesOnce)
{
    Zigzag curve;
    LineC line(P(5, -5), P(15, 5));  // through the vertex (10, 0)
    Point3DCollectionC points;
    double station = 0;
    ASSERT_EQ(S_OK, curve.Intersect(line, points, CurveC::eExtNone, &station));
    // The vertex ends chord 0 and starts chord 1, so both chords meet the line there, yet one
    // point must be reported.
    ASSERT_EQ(1u, points.GetPointCount());
    EXPECT_NEAR(10.0, points.GetPoint(0)->GetX(), 1e-9);
    EXPECT_NEAR(10.0, station, 1e-9);

    LineC across(P(5, 5), P(25, 5));  // crosses chord 1 at (10, 5)
    ASSERT_EQ(S_OK, across.Intersect(curve, points, CurveC::eExtNone, &station));
    ASSERT_EQ(1u, points.GetPointCount());
    // The station belongs to the object the call is made on: (10, 5) is 5 along the line but 15
    // along the curve. The collection still held the previous point, so a count of 1 also shows
    // that results are replaced, not appended.
    EXPECT_NEAR(5.0, station, 1e-9);
    EXPECT_EQ(GMP_E_NO_INTERSECTION,
              curve.Intersect(LineC(P(30, 0), P(30, 5)), points, CurveC::eExtNone, nullptr));
}

TEST(MultipointCurve, PersistsItsIntermediatePoints)
{
    Zigzag curve;
    StreamC stream(100000);
    ASSERT_EQ(S_OK, curve.Save(stream, true, true));
    EXPECT_EQ(curve.GetStreamSize(), stream.GetSize());
    std::vector<uint8_t> bytes = Bytes(stream);
    EXPECT_EQ(0, bytes[0]);
    EXPECT_EQ(1, bytes[1]);
    // The total size is stored low byte first and includes the header itself.
    EXPECT_EQ(curve.GetStreamSize(), uint32_t(bytes[2] | bytes[3] << 8 | bytes[4] << 16 | bytes[5] << 24));
    // The count covers the inner points and leaves out the two end points.
    EXPECT_EQ(2, bytes[6 + 6]);  // point count after the collection's own header

    MultipointCurveC loaded;
    ASSERT_EQ(S_OK, loaded.Load(stream));
    ASSERT_EQ(2u, loaded.GetPointCount());
    Point3DC p;
    ASSERT_EQ(S_OK, loaded.GetPoint(1, p));
    EXPECT_DOUBLE_EQ(10.0, p.GetY());
    EXPECT_EQ(E_FAIL, loaded.GetPoint(2, p));
}

} // namespace
