// Polylines: grouping by continuity, stations and offsets across paths,
// intersections, the segments stream and part managers, 3D alignments.

#include "GMP_Envelope.h"
#include "GMP_Path.h"
#include "GMP_Point3DCollection.h"
#include "GMP_Polyline2D.h"
#include "GMP_Polyline3D.h"
#include "GMP_Result.h"
#include "GMP_SegmentsPartManager.h"
#include "GMP_SpatialReference.h"
#include "GMP_Stream.h"
#include "GMP_StreamIO.h"
#include "GMP_TestSegments.h"
#include "GMP_TransformOperands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace GMP;
using namespace GMP::test;

// Drives 2D and 3D polylines through their public calls, for the greater part on short
// axis-parallel lines whose results can be worked out by hand. An added segment joins the last
// path if it starts where that path ends, and otherwise opens a new one; segment indexes and the
// length run through all paths. The larger inputs are 700 random lines, checked against a
// projection computed separately, and 340 mixed elements sent through a stream. Other tests carry
// segments into part managers or edit a path or profile through its owner.
constexpr CurveC::CurveProjType kAlongPolyline = CurveC::eProjAlongCurve;

class Polyline : public ::testing::Test {
protected:
    void SetUp() override { UseTestSwapFile(); }
};

TEST_F(Polyline, SegmentsGroupIntoPathsByContinuity)
{
    Polyline2DC polyline;
    ASSERT_EQ(S_OK, polyline.AddSegment(LineC(Plan(0, 0), Plan(10, 0))));
    ASSERT_EQ(S_OK, polyline.AddSegment(LineC(Plan(10, 0), Plan(10, 5))));
    ASSERT_EQ(S_OK, polyline.AddSegment(LineC(Plan(20, 0), Plan(30, 0))));
    ASSERT_EQ(2u, polyline.GetPathCount());
    RefCountPtrC<PathC> path;
    ASSERT_EQ(S_OK, polyline.GetPath(0, path));
    EXPECT_EQ(2u, path->GetSegmentCount());
    RefCountPtrC<SegmentC> segment;
    // Indexes count through the paths: path 0 holds 0 and 1, so 2 is the first segment of path 1
    // and 3 is out of range.
    ASSERT_EQ(S_OK, polyline.GetSegment(2, segment));
    EXPECT_EQ(Plan(30, 0), *segment->GetToPoint());
    EXPECT_EQ(E_INVALIDARG, polyline.GetSegment(3, segment));
    EXPECT_DOUBLE_EQ(25.0, polyline.GetLength());

    // Same coordinates, another point identifier: a new path.
    Point3DC tagged = Plan(30, 0);
    tagged.SetID(4);
    ASSERT_EQ(S_OK, polyline.AddSegment(LineC(tagged, Plan(40, 0))));
    EXPECT_EQ(3u, polyline.GetPathCount());

    // Inserting at the first index of the second path goes to its start.
    ASSERT_EQ(S_OK, polyline.InsertSegment(LineC(Plan(15, 0), Plan(20, 0)), 2));
    ASSERT_EQ(S_OK, polyline.GetPath(1, path));
    EXPECT_EQ(2u, path->GetSegmentCount());
    EXPECT_EQ(Plan(15, 0), *path->GetFromPoint());
    // There are now 5 segments, at 0 to 4. An index equal to the count is refused, so
    // InsertSegment cannot append.
    EXPECT_EQ(E_INVALIDARG, polyline.InsertSegment(LineC(Plan(0, 0), Plan(1, 0)), 5));

    // Emptied paths stay, and take the next segment in order.
    ASSERT_EQ(S_OK, polyline.RemoveAllSegments());
    EXPECT_EQ(3u, polyline.GetPathCount());
    EXPECT_EQ(0u, polyline.GetSegmentCount());
    ASSERT_EQ(S_OK, polyline.AddSegment(LineC(Plan(0, 0), Plan(1, 0))));
    ASSERT_EQ(S_OK, polyline.GetPath(0, path));
    EXPECT_EQ(1u, path->GetSegmentCount());
}

TEST_F(Polyline, DirectPathEditsMarkThePolyline)
{
    Polyline2DC polyline;
    ASSERT_EQ(S_OK, polyline.AddSegment(LineC(Plan(0, 0), Plan(10, 0))));
    // Clears the mark left by AddSegment, so the later true can come only from the edit of the
    // path.
    polyline.SetDirty(false);
    EXPECT_FALSE(polyline.IsDirty());
    RefCountPtrC<PathC> path;
    // GetPath hands out the polyline's own path, not a copy, which is why an edit through it
    // reaches the polyline's flag.
    ASSERT_EQ(S_OK, polyline.GetPath(0, path));
    ASSERT_EQ(S_OK, path->AddSegment(LineC(Plan(10, 0), Plan(10, 10))));
    EXPECT_TRUE(polyline.IsDirty());
    StreamC stream(1000);
    ASSERT_EQ(S_OK, polyline.Save(stream, true, true));
    EXPECT_FALSE(polyline.IsDirty());
}

TEST_F(Polyline, StationLookup)
{
    Polyline2DC polyline;
    ASSERT_EQ(S_OK, polyline.AddSegment(LineC(Plan(0, 0), Plan(10, 0))));
    ASSERT_EQ(S_OK, polyline.AddSegment(LineC(Plan(10, 0), Plan(10, 5))));
    struct Case {
        double distance;
        int32_t result;
        uint32_t index;
        double start;
    };
    const double nan = GetQuietNAN4Double();
    // A joint belongs to the segment that starts there: 10 gives segment 1. The far end, 15, still
    // belongs to the last segment. Beyond it the lookup fails, while a negative distance or NaN
    // counts as a bad argument.
    for (const Case& c : {Case{0, S_OK, 0, 0}, Case{10, S_OK, 1, 10}, Case{15, S_OK, 1, 10}, Case{15.01, E_FAIL, 0, 0},
                          Case{-0.1, E_INVALIDARG, 0, 0}, Case{nan, E_INVALIDARG, 0, 0}}) {
        RefCountPtrC<SegmentC> segment;
        uint32_t index = 99;
        double start = -1.0;
        EXPECT_EQ(c.result, polyline.GetSegmentAtDistance(c.distance, segment, index, start)) << c.distance;
        if (c.result == S_OK) {
            EXPECT_EQ(c.index, index) << c.distance;
            EXPECT_EQ(c.start, start) << c.distance;
        }
    }

    struct Along {
        double distance;
        int32_t result;
        double x;
        double y;
    };
    // A slight overrun stays on the segment it overran: 10.0001 gives (10.0001, 0) on the first
    // line extended, not (10, 0.0001) on the second. -0.0001 extends the start in the same way,
    // but 15.0003 is too far past the end and gives S_FALSE. At 12 the point is 2 up the second
    // line.
    for (const Along& c : {Along{10, S_OK, 10, 0}, Along{10.0001, S_OK, 10.0001, 0}, Along{15.0003, S_FALSE, 0, 0},
                           Along{-0.0001, S_OK, -0.0001, 0}, Along{12, S_OK, 10, 2}}) {
        Point3DC point;
        const int32_t result = polyline.ComputePointAlongCurve(c.distance, 0, point, kAlongPolyline, CurveC::eExtCurveBoth);
        EXPECT_EQ(c.result, result) << c.distance;
        if (result == S_OK) {
            EXPECT_NEAR(c.x, point.GetX(), 1e-9) << c.distance;
            EXPECT_NEAR(c.y, point.GetY(), 1e-9) << c.distance;
        }
    }
    Point3DC point;
    EXPECT_EQ(E_NOTIMPL, polyline.ComputePointAlongCurve(1, 0, point, CurveC::CurveProjType(3), CurveC::eExtNone));
}

TEST_F(Polyline, ProjectionKeepsTheFirstOfEqualOffsets)
{
    Polyline2DC polyline;
    ASSERT_EQ(S_OK, polyline.AddSegment(LineC(Plan(0, 0), Plan(10, 0))));
    ASSERT_EQ(S_OK, polyline.AddSegment(LineC(Plan(10, 0), Plan(10, 4))));
    ASSERT_EQ(S_OK, polyline.AddSegment(LineC(Plan(10, 4), Plan(0, 4))));
    // (5, 2) lies 2 right of the first segment and 2 right of the third.
    Point3DC foot;
    double station = 0.0;
    double offset = 0.0;
    // The third line has the same offset at station 10 + 4 + 5 = 19, so a station of 5 shows that
    // a later equal offset does not replace the first.
    ASSERT_EQ(S_OK, polyline.ProjectPointToCurve(Plan(5, 2), kAlongPolyline, foot, CurveC::eExtNone, &station, &offset,
                                                 nullptr));
    EXPECT_DOUBLE_EQ(5.0, station);
    EXPECT_DOUBLE_EQ(2.0, std::fabs(offset));
    EXPECT_EQ(5.0, foot.GetX());
    EXPECT_EQ(0.0, foot.GetY());
    EXPECT_EQ(E_INVALIDARG, polyline.ProjectPointToCurve(Plan(GetQuietNAN4Double(), 1), kAlongPolyline, foot,
                                                         CurveC::eExtNone, nullptr, nullptr, nullptr));
    EXPECT_EQ(E_FAIL, Polyline2DC().ProjectPointToCurve(Plan(1, 1), kAlongPolyline, foot, CurveC::eExtNone, nullptr,
                                                         nullptr, nullptr));
}

// Station and offset of a point against a chain of lines, computed here
// from the coordinates alone: the nearest foot inside a line, right positive.
struct Expected {
    bool found = false;
    // Larger than any offset in the test, so the first foot found replaces it.
    double station = 1e10;
    double offset = 1e10;
};

Expected ExpectedProjection(const std::vector<Point3DC>& vertices, double px, double py)
{
    Expected best;
    double start = 0.0;
    for (size_t k = 0; k + 1 < vertices.size(); ++k) {
        const double ax = vertices[k].GetX();
        const double ay = vertices[k].GetY();
        const double dx = vertices[k + 1].GetX() - ax;
        const double dy = vertices[k + 1].GetY() - ay;
        const double length = std::hypot(dx, dy);
        // Share of the line at the foot, 0 at its start and 1 at its end. For the line (0, 0) to
        // (10, 0) and the point (5, -2), t is 50 / 100 = 0.5 and the offset -(10 * -2) / 10 = 2,
        // to the right. A line without length gives NaN, which fails the range test below.
        const double t = ((px - ax) * dx + (py - ay) * dy) / (length * length);
        if (t >= 0.0 && t <= 1.0) {
            const double offset = -(dx * (py - ay) - dy * (px - ax)) / length;
            // The strict comparison keeps the first of equal offsets, as the polyline does.
            if (std::fabs(offset) < std::fabs(best.offset)) {
                best = {true, start + t * length, offset};
            }
        }
        start += length;
    }
    return best;
}

TEST_F(Polyline, LineStationsAndOffsetsMatchADirectComputation)
{
    std::mt19937 random(36);
    std::uniform_real_distribution<double> step(-1.0, 1.0);
    std::vector<Point3DC> vertices{Plan(500, 500)};
    Polyline2DC polyline;
    double heading = 0.3;
    for (int k = 0; k < 700; ++k) {
        heading += 0.6 * step(random);
        // Between 5 and 25, so no line shrinks to a point.
        const double length = 5.0 + 10.0 * (1.0 + step(random));
        const Point3DC last = vertices.back();
        vertices.push_back(Plan(last.GetX() + length * std::cos(heading), last.GetY() + length * std::sin(heading)));
        // Each line starts from the very point that ended the one before, with no rounding
        // between, so all 700 stay in one path.
        ASSERT_EQ(S_OK, polyline.AddSegment(LineC(last, vertices.back())));
    }
    ASSERT_EQ(1u, polyline.GetPathCount());
    EnvelopeC envelope;
    EXPECT_EQ(S_OK, polyline.GetEnvelope(envelope));
    std::uniform_real_distribution<double> x(envelope.GetXMin(), envelope.GetXMax());
    std::uniform_real_distribution<double> y(envelope.GetYMin(), envelope.GetYMax());
    for (int probe = 0; probe < 60; ++probe) {
        const double px = x(random);
        const double py = y(random);
        const Expected expected = ExpectedProjection(vertices, px, py);
        Point3DC foot;
        double station = 0.0;
        double offset = 0.0;
        const int32_t result =
            polyline.ProjectPointToCurve(Plan(px, py), kAlongPolyline, foot, CurveC::eExtNone, &station, &offset, nullptr);
        // A probe outside a bend may have no foot inside any line. Then the result is compared
        // with itself and the probe is passed over.
        ASSERT_EQ(expected.found ? S_OK : result, result) << probe;
        if (!expected.found) {
            continue;
        }
        EXPECT_NEAR(expected.station, station, 1e-6) << probe;
        EXPECT_NEAR(expected.offset, offset, 1e-6) << probe;
        // Back from station and offset to the probe.
        Point3DC back;
        // The offset keeps its sign here: a wrong side would put the point at twice the offset
        // from the probe.
        ASSERT_EQ(S_OK, polyline.ComputePointAlongCurve(station, offset, back, kAlongPolyline, CurveC::eExtNone)) << probe;
        EXPECT_NEAR(px, back.GetX(), 1e-6) << probe;
        EXPECT_NEAR(py, back.GetY(), 1e-6) << probe;
    }
}

TEST_F(Polyline, IntersectsLinesOnly)
{
    Polyline2DC polyline;
    ASSERT_EQ(S_OK, polyline.AddSegment(LineC(Plan(0, 0), Plan(10, 0))));
    ASSERT_EQ(S_OK, polyline.AddSegment(LineC(Plan(10, 0), Plan(10, 10))));
    Point3DCollectionC points;
    // Runs along y = 5 from x = 5 to 15: it misses the first line at y = 0 and crosses the second
    // at (10, 5).
    ASSERT_EQ(S_OK, polyline.Intersect(LineC(Plan(5, 5), Plan(15, 5)), points, CurveC::eExtNone, nullptr));
    ASSERT_EQ(1u, points.GetPointCount());
    EXPECT_DOUBLE_EQ(10.0, points.GetPoint(0)->GetX());
    CircularArcC arc;
    // The arc has to be valid, so that E_NOTIMPL is the answer to its type; the path and the
    // default-built line below are bad arguments instead.
    ASSERT_EQ(S_OK, arc.Create(Plan(0, -5), Plan(10, -5), 20.0, true));
    EXPECT_EQ(E_NOTIMPL, polyline.Intersect(arc, points, CurveC::eExtNone, nullptr));
    PathC path;
    ASSERT_EQ(S_OK, path.AddSegment(LineC(Plan(0, 0), Plan(1, 1))));
    EXPECT_EQ(E_INVALIDARG, polyline.Intersect(path, points, CurveC::eExtNone, nullptr));
    EXPECT_EQ(E_INVALIDARG, polyline.Intersect(LineC(), points, CurveC::eExtNone, nullptr));
}

TEST_F(Polyline, SegmentsStreamRoundTripsAndNeedsItsRoom)
{
    Polyline2DC polyline;
    for (const auto& segment : MixedChain(300, Plan(0, 0))) {
        ASSERT_EQ(S_OK, polyline.AddSegment(*segment));
    }
    for (const auto& segment : MixedChain(40, Plan(0, 1000))) {
        ASSERT_EQ(S_OK, polyline.AddSegment(*segment));
    }
    ASSERT_EQ(2u, polyline.GetPathCount());
    uint32_t size = 0;
    ASSERT_EQ(S_OK, polyline.GetStreamSizeForSegments(size));
    // One byte too few: the save must fail and leave nothing in the stream, not a cut-off copy.
    StreamC tight(size - 1);
    EXPECT_EQ(GMP_E_PART_FULL, polyline.SaveSegments(tight));
    EXPECT_EQ(0u, tight.GetSize());
    StreamC stream(size);
    ASSERT_EQ(S_OK, polyline.SaveSegments(stream));
    EXPECT_EQ(size, stream.GetSize());
    stream.Seek(0, StreamC::eSeekBegin);
    Polyline2DC loaded;
    ASSERT_EQ(S_OK, loaded.LoadSegments(stream));
    ASSERT_EQ(2u, loaded.GetPathCount());
    ASSERT_EQ(340u, loaded.GetSegmentCount());
    EXPECT_NEAR(polyline.GetLength(), loaded.GetLength(), 1e-6);
    // Samples 20 segments, 0 to 323; 306 and 323 lie in the second path.
    for (uint32_t i = 0; i < 340; i += 17) {
        RefCountPtrC<SegmentC> a;
        RefCountPtrC<SegmentC> b;
        ASSERT_EQ(S_OK, polyline.GetSegment(i, a));
        ASSERT_EQ(S_OK, loaded.GetSegment(i, b));
        EXPECT_EQ(*a->GetToPoint(), *b->GetToPoint()) << i;
    }
}

TEST_F(Polyline, FurtherPathsGoToChildManagers)
{
    Polyline2DC polyline;
    for (double y : {0.0, 100.0, 200.0}) {
        ASSERT_EQ(S_OK, polyline.AddSegment(LineC(Plan(0, y), Plan(10, y))));
    }
    ASSERT_EQ(3u, polyline.GetPathCount());
    RefCountPtrC<SegmentsPartManagerC> manager = new SegmentsPartManagerC();
    ASSERT_EQ(S_OK, polyline.SaveSegments(manager.Get()));
    // The first path goes into the manager itself, with its one segment, and the other two each
    // get a child.
    EXPECT_EQ(2u, manager->GetPartManagerCount());
    EXPECT_EQ(1u, manager->GetSegmentCount());
    EXPECT_EQ(E_INVALIDARG, polyline.SaveSegments(nullptr));

    Polyline2DC bound;
    ASSERT_EQ(S_OK, bound.SetSegmentsPartManager(manager.Get()));
    EXPECT_EQ(3u, bound.GetPathCount());
    EXPECT_EQ(3u, bound.GetSegmentCount());
    RefCountPtrC<SegmentC> segment;
    ASSERT_EQ(S_OK, bound.GetSegment(2, segment));
    EXPECT_EQ(Plan(10, 200), *segment->GetToPoint());
    // A polyline that is already bound refuses another call, even with the same manager.
    EXPECT_EQ(E_FAIL, bound.SetSegmentsPartManager(manager.Get()));
}

TEST_F(Polyline, MovingA3DPolylineRaisesItsProfile)
{
    Polyline3DC polyline;
    ASSERT_EQ(S_OK, polyline.AddSegment(LineC(Point3DC(0, 0, 5), Point3DC(10, 0, 6))));
    // The profile belongs to the polyline and is reached by a plain pointer: it is filled through
    // it here and read through it after Move.
    Polyline2DC* profile = polyline.GetVerticalAlignment();
    ASSERT_EQ(S_OK, profile->AddSegment(LineC(Plan(0, 100), Plan(10, 101))));
    // The 3D line takes the whole shift, (0, 0, 5) to (1, 2, 8). The profile takes only the
    // height: 100 becomes 103 and its x stays, though the shift in x is 1.
    ASSERT_EQ(S_OK, polyline.Move(TranslationC(1, 2, 3)));
    EXPECT_EQ(Point3DC(1, 2, 8), *polyline.GetFromPoint());
    EXPECT_EQ(Plan(0, 103), *profile->GetFromPoint());
    EXPECT_EQ(Plan(10, 104), *profile->GetToPoint());

    StreamC stream(4000);
    ASSERT_EQ(S_OK, polyline.Save(stream, true, true));
    EXPECT_EQ(polyline.GetStreamSize(), stream.GetSize());
    stream.Seek(0, StreamC::eSeekBegin);
    Polyline3DC loaded;
    ASSERT_EQ(S_OK, loaded.Load(stream));
    EXPECT_FALSE(loaded.IsDirty());
    // Load has to stop exactly where the data ends, so that whatever follows in a stream can be
    // read.
    EXPECT_EQ(polyline.GetStreamSize(), StreamOffset(stream));
}

} // namespace
