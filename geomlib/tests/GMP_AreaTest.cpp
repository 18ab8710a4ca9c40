// Areas: segments gathered into outer rings, area and length with holes and
// islands, segment numbering across rings, and the persisted forms.

#include "GMP_Area2D.h"
#include "GMP_Envelope.h"
#include "GMP_GeoTransformationSet.h"
#include "GMP_Line.h"
#include "GMP_Numeric.h"
#include "GMP_Point3DCollection.h"
#include "GMP_Result.h"
#include "GMP_SegmentsPartManager.h"
#include "GMP_SpatialReference.h"
#include "GMP_Stream.h"
#include "GMP_StreamIO.h"
#include "GMP_TestProjection.h"
#include "GMP_TestSegments.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

using namespace GMP;
using namespace GMP::test;

// The tests build areas from single segments and from ready-made square rings, then compare ring
// counts, segment numbers, area, length, envelope and stored bytes with values worked out by hand.
// The fixture sets up the swap file before each test body runs. SquareRing and TwoRings supply the
// geometry, ExpectSegment and ExpectTwoRings check it. ExpectTwoRings is applied to an area read
// from a stream and to one bound to a part manager, so both ways of storing have to restore the
// same nested rings.
class Area : public ::testing::Test {
protected:
    void SetUp() override { UseTestSwapFile(); }
};

// A, B, C and D, E, F are two right triangles of area 50 that share no corner, so a segment from D
// cannot continue a ring that ends at A.
const Point3DC A = Plan(0, 0);
const Point3DC B = Plan(10, 0);
const Point3DC C = Plan(10, 10);
const Point3DC D = Plan(20, 0);
const Point3DC E = Plan(30, 0);
const Point3DC F = Plan(30, 10);

// The corners run anticlockwise for outer and inner rings alike. What makes a ring a hole is the
// type set here, not its orientation. All four sides are added, so the ring is closed by a real
// segment and not by an implied one.
RefCountPtrC<RingC> SquareRing(double x, double y, double side, RingC::RingTypeT type)
{
    RefCountPtrC<RingC> ring = new RingC();
    EXPECT_EQ(S_OK, ring->SetType(type));
    const Point3DC corners[] = {Plan(x, y), Plan(x + side, y), Plan(x + side, y + side), Plan(x, y + side)};
    for (int i = 0; i < 4; ++i) {
        // The modulo joins the last corner to the first: for i = 3 the segment runs from corner 3
        // to corner 0.
        EXPECT_EQ(S_OK, ring->AddSegment(LineC(corners[i], corners[(i + 1) % 4])));
    }
    return ring;
}

// The index counts through the rings in order. A failed ASSERT leaves this helper but not the
// calling test, and the index in the message tells which call failed.
void ExpectSegment(const Area2DC& area, uint32_t index, const Point3DC& from, const Point3DC& to)
{
    RefCountPtrC<SegmentC> segment;
    ASSERT_EQ(S_OK, area.GetSegment(index, segment)) << index;
    EXPECT_EQ(from, *segment->GetFromPoint()) << index;
    EXPECT_EQ(to, *segment->GetToPoint()) << index;
}

TEST_F(Area, JoinedSegmentsBuildOneRingAndOthersOpenTheNext)
{
    Area2DC area;
    for (const auto& [from, to] : std::vector<std::pair<Point3DC, Point3DC>>{{A, B}, {B, C}, {C, A}, {D, E}, {E, F}}) {
        ASSERT_EQ(S_OK, area.AddSegment(LineC(from, to)));
    }
    ASSERT_EQ(2u, area.GetRingCount());
    EXPECT_TRUE(area.GetRing(0)->IsClosed());
    EXPECT_EQ(3u, area.GetRing(0)->GetSegmentCount());
    EXPECT_FALSE(area.GetRing(1)->IsClosed());
    // Ring 0 has three segments, and ring 1 has two plus the one that would close it. An open ring
    // counts that implied side, so index 5 is F to D although it was never added.
    EXPECT_EQ(6u, area.GetSegmentCount());
    ExpectSegment(area, 3, D, E);
    ExpectSegment(area, 5, F, D);
    RefCountPtrC<SegmentC> segment;
    EXPECT_EQ(E_INVALIDARG, area.GetSegment(6, segment));
    // The open ring is measured as if closed, so each triangle gives 10 * 10 / 2 = 50.
    EXPECT_DOUBLE_EQ(50.0 + 50.0, area.GetArea());

    // A segment from F continues ring 1; one from A (the end of ring 0,
    // no longer the last ring) opens ring 2.
    ASSERT_EQ(S_OK, area.AddSegment(LineC(F, Plan(25, 15))));
    EXPECT_EQ(2u, area.GetRingCount());
    ASSERT_EQ(S_OK, area.AddSegment(LineC(A, Plan(0, -5))));
    EXPECT_EQ(3u, area.GetRingCount());

    // Removing index 4 removes segment 1 of ring 1.
    ASSERT_EQ(S_OK, area.RemoveSegment(4));
    // Ring 1 held D-E, E-F, F-(25, 15) and the implied side. Without E-F two stored segments and
    // the implied side remain, and the segment after the gap now starts at E, which keeps the ring
    // connected.
    EXPECT_EQ(3u, area.GetRing(1)->GetSegmentCount());
    ExpectSegment(area, 3, D, E);
    ExpectSegment(area, 4, E, Plan(25, 15));

    // The flag is cleared first so that the three refused calls below can be seen to leave it
    // alone.
    area.SetDirty(false);
    // The position is checked before the missing support is reported: 1 is a valid index and gives
    // E_NOTIMPL, 40 is not and gives E_INVALIDARG.
    EXPECT_EQ(E_NOTIMPL, area.InsertSegments(1, &segment, 1));
    EXPECT_EQ(E_INVALIDARG, area.InsertSegments(1, &segment, 40));
    EXPECT_EQ(E_INVALIDARG, area.RemoveSegment(40));
    EXPECT_FALSE(area.IsDirty());
    ASSERT_EQ(S_OK, area.UpdateSegment(4, LineC(E, Plan(26, 16))));
    EXPECT_TRUE(area.IsDirty());

    // Emptied rings stay and take the next segments in order.
    ASSERT_EQ(S_OK, area.RemoveAllSegments());
    EXPECT_EQ(3u, area.GetRingCount());
    // Emptiness depends on the rings and not on their segments, so three rings without a segment
    // still make the area non-empty.
    EXPECT_FALSE(area.IsEmpty());
    EXPECT_EQ(0u, area.GetSegmentCount());
    ASSERT_EQ(S_OK, area.AddSegment(LineC(D, E)));
    // The qualified call bypasses the ring's own count, which includes the implied closing side,
    // and gets the number of stored segments.
    EXPECT_EQ(1u, area.GetRing(0)->PathC::GetSegmentCount());
}

TEST_F(Area, ASegmentAfterAClosedLastRingIsRefused)
{
    Area2DC area;
    for (const auto& [from, to] : std::vector<std::pair<Point3DC, Point3DC>>{{A, B}, {B, C}, {C, A}}) {
        ASSERT_EQ(S_OK, area.AddSegment(LineC(from, to)));
    }
    area.SetDirty(false);
    // The segment starts at A, where the closed triangle ends, so it joins the last ring instead
    // of opening a new one, and a closed ring takes no more. D-E in the test above starts
    // elsewhere and therefore opens a ring.
    EXPECT_EQ(E_FAIL, area.AddSegment(LineC(A, D)));
    EXPECT_FALSE(area.IsDirty());
    EXPECT_EQ(1u, area.GetRingCount());
}

TEST_F(Area, AreaAndLengthWithHolesAndIslands)
{
    Area2DC empty;
    EXPECT_TRUE(empty.IsEmpty());
    // Without rings the results are NaN, not zero, so a caller can tell an empty area from a
    // degenerate one.
    EXPECT_TRUE(IsNAN(empty.GetArea()));
    EXPECT_TRUE(IsNAN(empty.GetLength()));

    Area2DC area;
    RefCountPtrC<RingC> outer = SquareRing(0, 0, 10, RingC::eRingOuter);
    ASSERT_EQ(S_OK, outer->AddRing(SquareRing(3, 3, 4, RingC::eRingInner)));
    ASSERT_EQ(S_OK, area.AddRing(outer));
    // An area takes outer rings directly; a hole has to be added to the ring that surrounds it.
    EXPECT_EQ(E_INVALIDARG, area.AddRing(SquareRing(0, 0, 1, RingC::eRingInner)));
    EXPECT_EQ(E_INVALIDARG, area.AddRing(nullptr));
    EXPECT_FALSE(outer->GetParentRing());
    // The square of 100 loses its hole of 4 * 4 = 16. The length is the outer boundary, 4 * 10,
    // without the hole's 16.
    EXPECT_DOUBLE_EQ(84.0, area.GetArea());
    EXPECT_DOUBLE_EQ(40.0, area.GetLength());

    // A second outer ring with a hole that holds an island.
    RefCountPtrC<RingC> second = SquareRing(20, 0, 10, RingC::eRingOuter);
    RefCountPtrC<RingC> hole = SquareRing(21, 1, 8, RingC::eRingInner);
    ASSERT_EQ(S_OK, hole->AddRing(SquareRing(22, 2, 2, RingC::eRingOuter)));
    ASSERT_EQ(S_OK, second->AddRing(hole));
    ASSERT_EQ(S_OK, area.AddRing(second));
    // The signs alternate with the nesting depth: the second square adds 100, its hole takes 64
    // away and the island adds 4 again, 124 in all. The length grows by the outer 40 alone.
    EXPECT_DOUBLE_EQ(84.0 + 100.0 - 64.0 + 4.0, area.GetArea());
    EXPECT_DOUBLE_EQ(80.0, area.GetLength());

    EnvelopeC envelope;
    ASSERT_EQ(S_OK, area.GetEnvelope(envelope));
    EXPECT_DOUBLE_EQ(0.0, envelope.GetXMin());
    EXPECT_DOUBLE_EQ(30.0, envelope.GetXMax());
    EXPECT_DOUBLE_EQ(10.0, envelope.GetYMax());

    // Copies share the rings.
    Area2DC copy(area);
    ASSERT_EQ(S_OK, copy.RemoveSegment(0));
    EXPECT_EQ(copy.GetArea(), area.GetArea());
    EXPECT_EQ(area.GetRing(0).Get(), copy.GetRing(0).Get());

    // Coordinates in a geographic system are angles, so a plane length or area would have no
    // meaning and NaN is returned.
    ASSERT_EQ(S_OK, area.SetSpatialReference(new GeographicCoordinateSystemC()));
    EXPECT_TRUE(IsNAN(area.GetLength()));
    EXPECT_TRUE(IsNAN(area.GetArea()));
}

// The envelope is in the area's system: a ring in another one fails it,
// also when it is the first ring; a ring without a system of its own counts
// in the area's.
TEST_F(Area, EnvelopeStaysInTheAreasSystem)
{
    const GeoTransformationSetC set(GaussKruegerDefinition(-582));
    const RefCountPtrC<SpatialReferenceC> grid = set.GetToSpatialReference();
    ASSERT_TRUE(grid);
    const RefCountPtrC<SpatialReferenceC> geographic = new GeographicCoordinateSystemC();
    // A null reference stands for a ring that is left without a system of its own.
    struct EnvelopeCaseT {
        const char* what;
        RefCountPtrC<SpatialReferenceC> first;
        RefCountPtrC<SpatialReferenceC> second;
        int32_t result;
    };
    const EnvelopeCaseT cases[] = {
        {"both rings in the area's system", grid, grid, S_OK},
        {"rings without a system of their own", nullptr, nullptr, S_OK},
        {"the first ring in another system", geographic, grid, GMP_E_SPATIAL_REFERENCE},
        {"the second ring in another system", grid, geographic, GMP_E_SPATIAL_REFERENCE},
    };
    for (const EnvelopeCaseT& c : cases) {
        SCOPED_TRACE(c.what);
        Area2DC area(grid);
        const RefCountPtrC<RingC> rings[] = {SquareRing(0, 0, 10, RingC::eRingOuter), SquareRing(20, 0, 10, RingC::eRingOuter)};
        const RefCountPtrC<SpatialReferenceC> references[] = {c.first, c.second};
        for (int i = 0; i < 2; ++i) {
            if (references[i]) {
                ASSERT_EQ(S_OK, rings[i]->SetSpatialReference(references[i]));
            }
            // Adding a ring in another system succeeds. The mismatch is reported later, when the
            // envelope is asked for.
            ASSERT_EQ(S_OK, area.AddRing(rings[i]));
        }
        EnvelopeC envelope;
        ASSERT_EQ(c.result, area.GetEnvelope(envelope));
        if (Succeeded(c.result)) {
            EXPECT_TRUE(envelope.GetSpatialReference()->IsEqual(grid));
            // The squares span 0 to 10 and 20 to 30, so these limits need both rings.
            EXPECT_DOUBLE_EQ(0.0, envelope.GetXMin());
            EXPECT_DOUBLE_EQ(30.0, envelope.GetXMax());
        }
    }
}

// Ring 0 nests a hole and an island. Ring 1 is left open with two sides of a triangle, which lets
// the tests see how storing treats an implied closing side.
Area2DC TwoRings()
{
    Area2DC area;
    RefCountPtrC<RingC> outer = SquareRing(0, 0, 10, RingC::eRingOuter);
    RefCountPtrC<RingC> hole = SquareRing(2, 2, 6, RingC::eRingInner);
    EXPECT_EQ(S_OK, hole->AddRing(SquareRing(4, 4, 2, RingC::eRingOuter)));
    EXPECT_EQ(S_OK, outer->AddRing(hole));
    EXPECT_EQ(S_OK, area.AddRing(outer));
    EXPECT_EQ(S_OK, area.AddSegment(LineC(Plan(20, 0), Plan(25, 0))));
    EXPECT_EQ(S_OK, area.AddSegment(LineC(Plan(25, 0), Plan(25, 5))));
    return area;
}

// Meant for areas that have been stored and read back: ring 1 must be closed here, while TwoRings
// leaves it open.
void ExpectTwoRings(const Area2DC& area)
{
    ASSERT_EQ(2u, area.GetRingCount());
    EXPECT_EQ(RingC::eRingOuter, area.GetRing(0)->GetType());
    EXPECT_EQ(RingC::eRingInner, area.GetRing(0)->GetRing(0)->GetType());
    EXPECT_EQ(RingC::eRingOuter, area.GetRing(0)->GetRing(0)->GetRing(0)->GetType());
    EXPECT_EQ(RingC::eRingOuter, area.GetRing(1)->GetType());
    EXPECT_TRUE(area.GetRing(1)->IsClosed());
    // The last term is the triangle of ring 1, 5 * 5 / 2.
    EXPECT_DOUBLE_EQ(100.0 - 36.0 + 4.0 + 12.5, area.GetArea());
    // Four sides of the square and three of the triangle; the sides of hole and island are not
    // numbered.
    EXPECT_EQ(7u, area.GetSegmentCount());
}

TEST_F(Area, SegmentStreamRoundTrip)
{
    Area2DC area = TwoRings();
    uint32_t size = 0;
    ASSERT_EQ(S_OK, area.GetStreamSizeForSegments(size));
    // With one byte too few, saving must fail before anything is written, so the size stays 0.
    StreamC tight(size - 1);
    EXPECT_EQ(GMP_E_PART_FULL, area.SaveSegments(tight));
    EXPECT_EQ(0u, tight.GetSize());

    // The stream has room for exactly the record and the segments behind it. They have to be read
    // in the same order, Load before LoadSegments.
    StreamC stream(area.GetStreamSize() + size);
    ASSERT_EQ(S_OK, area.Save(stream, true, true));
    const uint32_t record = stream.GetSize();
    EXPECT_EQ(area.GetStreamSize(), record);
    ASSERT_EQ(S_OK, area.SaveSegments(stream));
    EXPECT_EQ(record + size, stream.GetSize());
    // The open ring stays open in memory.
    EXPECT_FALSE(area.GetRing(1)->IsClosed());

    stream.Seek(0, StreamC::eSeekBegin);
    Area2DC loaded;
    // This ring must be gone after loading; if Load added to it, ExpectTwoRings would find three
    // rings.
    EXPECT_EQ(S_OK, loaded.AddRing(SquareRing(50, 50, 1, RingC::eRingOuter)));
    ASSERT_EQ(S_OK, loaded.Load(stream));
    ASSERT_EQ(S_OK, loaded.LoadSegments(stream));
    EXPECT_FALSE(loaded.IsDirty());
    ExpectTwoRings(loaded);

    // A loaded area is written back byte for byte.
    StreamC again(size + record);
    // The loaded ring 1 is closed and the original was open, so equal bytes also show that the
    // closing side is written in the same way for both.
    ASSERT_EQ(S_OK, loaded.Save(again, true, true));
    ASSERT_EQ(S_OK, loaded.SaveSegments(again));
    stream.Seek(0, StreamC::eSeekBegin);
    again.Seek(0, StreamC::eSeekBegin);
    std::vector<uint8_t> first(stream.GetSize());
    std::vector<uint8_t> second(again.GetSize());
    ASSERT_EQ(S_OK, stream.Read(first.data(), uint32_t(first.size())));
    ASSERT_EQ(S_OK, again.Read(second.data(), uint32_t(second.size())));
    EXPECT_EQ(first, second);
}

TEST_F(Area, PagedStorageRoundTrip)
{
    Area2DC area = TwoRings();
    EXPECT_EQ(E_INVALIDARG, area.SaveSegments(static_cast<SegmentsPartManagerC*>(nullptr)));
    RefCountPtrC<SegmentsPartManagerC> manager = new SegmentsPartManagerC();
    RefCountPtrC<SegmentsPartManagerC> first;
    ASSERT_EQ(S_OK, manager->CreatePartManager(first));
    ASSERT_EQ(S_OK, area.SaveSegments(manager.Get()));
    // One part manager existed before saving; afterwards there are two, as many as the area has
    // outer rings.
    EXPECT_EQ(2u, manager->GetPartManagerCount());

    Area2DC bound;
    // Binding makes the stored rings available at once, without a separate load. A second binding
    // is refused, even to the same manager, and a copy of the area does not take the manager over.
    ASSERT_EQ(S_OK, bound.SetSegmentsPartManager(manager.Get()));
    EXPECT_EQ(manager.Get(), bound.GetSegmentsPartManager());
    ExpectTwoRings(bound);
    EXPECT_EQ(E_FAIL, bound.SetSegmentsPartManager(manager.Get()));
    EXPECT_EQ(nullptr, Area2DC(bound).GetSegmentsPartManager());
}

TEST_F(Area, FixedAnswers)
{
    Area2DC area = TwoRings();
    EXPECT_EQ(nullptr, area.GetFromPoint());
    EXPECT_EQ(nullptr, area.GetToPoint());
    double distance = 0.0;
    // With content the distance is reported as not implemented, while an empty area fails earlier
    // with E_FAIL.
    EXPECT_EQ(E_NOTIMPL, area.GetClosestDistance(Plan(1, 1), distance, GeometryC::eDim2D));
    EXPECT_EQ(E_FAIL, Area2DC().GetClosestDistance(Plan(1, 1), distance, GeometryC::eDim2D));
    Point3DCollectionC points;
    EXPECT_EQ(E_INVALIDARG, area.Intersect(LineC(), points, CurveC::eExtNone, nullptr));
    EXPECT_EQ(6, area.GetGeometryType());
    area.SetEmpty();
    EXPECT_TRUE(area.IsEmpty());
}

TEST_F(Area, ProjectionMovesEveryRing)
{
    const GeoTransformationSetC set(GaussKruegerDefinition(-582));
    const RefCountPtrC<SpatialReferenceC> geographic = new GeographicCoordinateSystemC();
    const RefCountPtrC<SpatialReferenceC> grid = set.GetToSpatialReference();
    ASSERT_TRUE(grid);
    // Geographic coordinates are held in radians, so the degrees are converted here.
    auto at = [&geographic](double lon, double lat) {
        Point3DC point(geographic);
        point.SetCoords(lon * std::numbers::pi / 180.0, lat * std::numbers::pi / 180.0, 300.0);
        return point;
    };
    auto edge = [&geographic](const Point3DC& from, const Point3DC& to) {
        LineC line(geographic);
        EXPECT_EQ(S_OK, line.Create(from, to));
        return line;
    };
    Area2DC area(geographic);
    const Point3DC corners[] = {at(9.0, 48.0), at(9.01, 48.0), at(9.01, 48.01), at(9.0, 48.01)};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(S_OK, area.AddSegment(edge(corners[i], corners[(i + 1) % 4])));
    }
    // This segment does not start where the closed ring 0 ends, so it opens ring 1 and gets index
    // 4, after the four sides.
    ASSERT_EQ(S_OK, area.AddSegment(edge(at(9.1, 48.1), at(9.11, 48.1))));
    ASSERT_EQ(2u, area.GetRingCount());
    EXPECT_TRUE(IsNAN(area.GetArea()));
    ASSERT_EQ(S_OK, area.Project(grid, set));
    EXPECT_TRUE(area.GetSpatialReference()->IsEqual(grid));
    Point3DC expected = at(9.1, 48.1);
    ASSERT_EQ(S_OK, expected.Project(grid, set));
    // The start must equal the same position projected on its own, which shows that the projection
    // reaches the second ring too.
    ExpectSegment(area, 4, expected, *area.GetRing(1)->GetToPoint());
    RefCountPtrC<SegmentC> segment;
    ASSERT_EQ(S_OK, area.GetSegment(4, segment));
    EXPECT_NEAR(expected.GetX(), segment->GetFromPoint()->GetX(), 1e-6);
    // About 743 m by 1112 m at this latitude.
    EXPECT_NEAR(743.0 * 1112.0, area.GetArea(), 0.01 * 743.0 * 1112.0);
    EXPECT_EQ(E_INVALIDARG, area.Project(nullptr, set));
}

} // namespace
