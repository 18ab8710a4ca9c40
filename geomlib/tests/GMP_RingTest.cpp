// Rings: closure, editing sequences, signed areas and perimeters, nesting
// and parent links, and the two persisted forms with types rebuilt by depth.

#include "GMP_GeoTransformationSet.h"
#include "GMP_Line.h"
#include "GMP_Numeric.h"
#include "GMP_Result.h"
#include "GMP_Ring.h"
#include "GMP_SegmentsPartManager.h"
#include "GMP_SpatialReference.h"
#include "GMP_Stream.h"
#include "GMP_StreamIO.h"
#include "GMP_TestSegments.h"
#include "GMP_TestProjection.h"
#include "GMP_TestStreams.h"
#include "GMP_TransformOperands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace GMP;
using namespace GMP::test;

// Named corners, so that editing sequences read as letters.
const std::map<char, Point3DC>& Corners()
{
    // Built once on the first call and shared from then on, so the returned reference stays valid.
    // A, B, C and D are the corners of a square of side 10, which is why triangle ABC has area 50
    // further down.
    static const std::map<char, Point3DC> corners = {
        {'A', Plan(0, 0)}, {'B', Plan(10, 0)}, {'C', Plan(10, 10)}, {'D', Plan(0, 10)}, {'E', Plan(5, 15)},
    };
    return corners;
}

// at() throws for a letter that is not in the table, so a mistyped step ends the test with an
// error and does not add a made-up corner.
LineC Edge(char from, char to)
{
    return LineC(Corners().at(from), Corners().at(to));
}

// The inverse of the corner table. Corners are matched with operator==, so a coordinate that has
// moved at all reads as '?'. The pointer is dereferenced at once and must not be null.
char NameOf(const Point3DC* point)
{
    for (const auto& [name, corner] : Corners()) {
        if (corner == *point) {
            return name;
        }
    }
    return '?';
}

// "AB BC CA" for the segments as the ring gives them, closing segment included.
std::string Describe(const RingC& ring)
{
    std::string text;
    // The ring's own count is used, so an open ring yields one segment more than were added: after
    // AB and BC the text is "AB BC CA".
    for (uint32_t i = 0; i < ring.GetSegmentCount(); ++i) {
        RefCountPtrC<SegmentC> segment;
        if (Failed(ring.GetSegment(i, segment))) {
            // What was read so far is kept in front of the marker, so a mismatch shows at which
            // segment the ring gave up.
            return text + "<fail>";
        }
        if (!text.empty()) {
            text += ' ';
        }
        text += NameOf(segment->GetFromPoint());
        text += NameOf(segment->GetToPoint());
    }
    return text;
}

// All four sides are added, the last one ending at the first corner, so the ring comes back
// closed. The checks are EXPECT because an ASSERT cannot return from a function with a result.
RefCountPtrC<RingC> Square(double x, double y, double side, RingC::RingTypeT type, bool counterClockwise = true)
{
    RefCountPtrC<RingC> ring = new RingC();
    EXPECT_EQ(S_OK, ring->SetType(type));
    std::vector<Point3DC> corners = {Plan(x, y), Plan(x + side, y), Plan(x + side, y + side), Plan(x, y + side)};
    if (!counterClockwise) {
        // Exchanging the second and fourth corner reverses the direction but keeps the start
        // corner. For x = y = 0 and side 10 the order becomes (0,0), (0,10), (10,10), (10,0).
        std::swap(corners[1], corners[3]);
    }
    for (size_t i = 0; i < corners.size(); ++i) {
        // The modulo leads the last side back to corner 0: for i = 3 the end is corner (3 + 1) % 4
        // = 0.
        EXPECT_EQ(S_OK, ring->AddSegment(LineC(corners[i], corners[(i + 1) % corners.size()])));
    }
    return ring;
}

// A ring whose storage hands out segment 1 without its end points.
class SegmentLosingRing : public RingC {
public:
    int32_t GetSegment(uint32_t index, RefCountPtrC<SegmentC>& segment) const override
    {
        if (index == 1) {
            // The call still reports success, so the loss shows only when the caller looks at the
            // end points, not in the result code.
            segment = new LineC();
            return S_OK;
        }
        return RingC::GetSegment(index, segment);
    }
};

class Ring : public ::testing::Test {
protected:
    void SetUp() override { UseTestSwapFile(); }
};

// One row of the editing table: a sequence applied to a fresh ring and the state expected after
// its last step.
struct EditCaseT {
    const char* name;
    // Steps: "+XY" adds X->Y, "iN:XY" inserts at N, "-N" removes N, "uN:XY" updates N, "*" removes all.
    std::vector<std::string> steps;
    // Result of the final step only; the results of the steps before it are overwritten unchecked.
    int32_t lastResult;
    // In the form Describe gives, so an open ring lists its closing segment here too.
    const char* segments;
    // Tells a stored closing segment from an implied one, which the text alone cannot: "AB BC CA"
    // occurs with both values.
    bool closed;
};

TEST_F(Ring, EditingSequences)
{
    // Two traces help in reading the rows. With AB and BC stored, index 2 is the implied CA;
    // removing it drops vertex A, which leaves BC and a new closing CB. With AB, BC, CA stored,
    // putting DB at index 0 moves the start to D, so the last segment must end there and CA
    // becomes CD.
    const EditCaseT cases[] = {
        {"third segment closes", {"+AB", "+BC", "+CA"}, S_OK, "AB BC CA", true},
        {"closed ring takes no more", {"+AB", "+BC", "+CA", "+AD"}, E_FAIL, "AB BC CA", true},
        {"open ring counts its closing segment", {"+AB", "+BC"}, S_OK, "AB BC CA", false},
        {"removing the closing segment drops the first vertex", {"+AB", "+BC", "-2"}, S_OK, "BC CB", false},
        {"a lone loop does not close", {"+AA"}, S_OK, "AA AA", false},
        {"one segment collapses, then empties", {"+AB", "-0"}, S_OK, "AA AA", false},
        {"collapsed segment empties the ring", {"+AB", "-1", "-0"}, S_OK, "", false},
        // Consecutive segments share their vertex: the second follows the first.
        {"two-segment closed ring collapses", {"+AB", "+BA", "-1"}, S_OK, "AA AA", true},
        {"two-segment closed ring empties", {"+AB", "+BA", "-1", "-0"}, S_OK, "", false},
        {"insert into an empty ring", {"i0:AB"}, E_FAIL, "", false},
        {"insert before the closing segment appends", {"+AB", "+BC", "i2:CD"}, S_OK, "AB BC CD DA", false},
        {"insert at the start moves the start point", {"+BC", "+CD", "i0:AB"}, S_OK, "AB BC CD DA", false},
        {"insert past the closing segment", {"+AB", "+BC", "i4:CD"}, E_FAIL, "AB BC CA", false},
        {"removing the closing one of a closed ring", {"+AB", "+BC", "+CD", "+DA", "-3"}, S_OK, "BC CD DB", true},
        {"removing a middle segment drops its end vertex", {"+AB", "+BC", "+CD", "+DA", "-1"}, S_OK, "AB BD DA", true},
        {"updating segment 0 of a closed ring moves the last end", {"+AB", "+BC", "+CA", "u0:DB"}, S_OK,
         "DB BC CD", true},
        {"updating the last of a closed ring moves the first start", {"+AB", "+BC", "+CA", "u2:CD"}, S_OK,
         "DB BC CD", true},
        {"updating segment 0 of an open ring moves the start", {"+AB", "+BC", "u0:DB"}, S_OK, "DB BC CD", false},
        {"the closing segment cannot be replaced", {"+AB", "+BC", "u2:CD"}, E_FAIL, "AB BC CA", false},
        {"remove all", {"+AB", "+BC", "+CA", "*"}, S_OK, "", false},
        {"after remove all a ring starts again", {"+AB", "+BC", "+CA", "*", "+CD"}, S_OK, "CD DC", false},
    };
    // Each row gets its own ring, so rows may be added, dropped or reordered freely.
    for (const EditCaseT& c : cases) {
        RingC ring;
        int32_t result = S_OK;
        for (const std::string& step : c.steps) {
            const size_t colon = step.find(':');
            // Gives 2 for "-2", 2 for "i2:CD" and 0 for steps without a number such as "+AB" or
            // "*". The size check keeps stoul away from an empty string, on which it would throw.
            const uint32_t index = colon == std::string::npos && step.size() > 1 && step[0] == '-'
                                       ? uint32_t(std::stoul(step.substr(1)))
                                       : (colon != std::string::npos ? uint32_t(std::stoul(step.substr(1, colon - 1))) : 0);
            // "u0:DB" gives "DB" and "+AB" gives "AB". For "*" the substring starts right at the
            // end of the step, which is allowed and gives an empty string; the removing steps do
            // not look at it.
            const std::string ends = colon != std::string::npos ? step.substr(colon + 1) : step.substr(1);
            switch (step[0]) {
            case '+':
                result = ring.AddSegment(Edge(ends[0], ends[1]));
                break;
            case 'i':
                result = ring.InsertSegment(Edge(ends[0], ends[1]), index);
                break;
            case '-':
                result = ring.RemoveSegment(index);
                break;
            case 'u':
                result = ring.UpdateSegment(index, Edge(ends[0], ends[1]));
                break;
            // Reached by "*", but also by any letter not listed above, so a new kind of step needs
            // its own case or it will empty the ring.
            default:
                result = ring.RemoveAllSegments();
                break;
            }
        }
        EXPECT_EQ(c.lastResult, result) << c.name;
        // A refused step must also leave the ring as it was, so the failing rows state the
        // segments from before that step.
        EXPECT_EQ(c.segments, Describe(ring)) << c.name;
        EXPECT_EQ(c.closed, ring.IsClosed()) << c.name;
    }
}

TEST_F(Ring, AreaIsSignedByTypeWhicheverWayItRuns)
{
    // Both directions must give the same value: the sign comes from the ring type and the
    // direction of the segments has no say in it.
    for (bool ccw : {true, false}) {
        EXPECT_DOUBLE_EQ(100.0, Square(0, 0, 10, RingC::eRingOuter, ccw)->GetArea()) << ccw;
        EXPECT_DOUBLE_EQ(-100.0, Square(0, 0, 10, RingC::eRingInner, ccw)->GetArea()) << ccw;
    }
    RefCountPtrC<RingC> outer = Square(0, 0, 10, RingC::eRingOuter);
    ASSERT_EQ(S_OK, outer->AddRing(Square(3, 3, 4, RingC::eRingInner, false)));
    // The hole of side 4 brings in -16, so 100 - 16 = 84, although its segments run the other way
    // round.
    EXPECT_DOUBLE_EQ(84.0, outer->GetArea());
    // Only the ring's own four sides count, 4 * 10; the hole's perimeter of 16 is not added.
    EXPECT_DOUBLE_EQ(40.0, outer->GetLength());

    // An island inside the hole counts again.
    RefCountPtrC<RingC> hole = outer->GetRing(0);
    // The ring is nested through the handle the collection gave out, and the outer area follows:
    // 84 + 1 = 85. The sum therefore reaches down through more than one level.
    ASSERT_EQ(S_OK, hole->AddRing(Square(4, 4, 1, RingC::eRingOuter)));
    EXPECT_DOUBLE_EQ(85.0, outer->GetArea());

    // An open triangle: the closing segment takes part in area and length.
    RingC triangle;
    EXPECT_EQ(S_OK, triangle.AddSegment(Edge('A', 'B')));
    EXPECT_EQ(S_OK, triangle.AddSegment(Edge('B', 'C')));
    // Half of 10 * 10. Only two sides are stored; the third, from C back to A, has length
    // sqrt(200) and is added to the 20 below.
    EXPECT_DOUBLE_EQ(50.0, triangle.GetArea());
    EXPECT_DOUBLE_EQ(20.0 + std::sqrt(200.0), triangle.GetLength());

    // A polygon against the shoelace formula written out here.
    const std::vector<std::pair<double, double>> polygon = {{2, 1}, {9, 3}, {7, 8}, {4, 6}, {1, 9}, {-2, 4}};
    RingC ring;
    // Twice the signed area. The six terms are -3, 51, 10, 30, 22 and -10, which add up to 100, so
    // the ring must answer 50.
    double twice = 0.0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const auto [x1, y1] = polygon[i];
        const auto [x2, y2] = polygon[(i + 1) % polygon.size()];
        twice += x1 * y2 - x2 * y1;
        EXPECT_EQ(S_OK, ring.AddSegment(LineC(Plan(x1, y1), Plan(x2, y2))));
    }
    // The last edge ends at (2, 1), where the first began, and that alone closes the ring.
    EXPECT_TRUE(ring.IsClosed());
    // The ring was given no type, and its area is expected to be positive, as for an outer ring.
    // The tolerance leaves room for sums that round differently.
    EXPECT_NEAR(std::fabs(twice) / 2.0, ring.GetArea(), 1e-12);
}

TEST_F(Ring, AreaAndLengthAreNaNWhenTheyCannotBeComputed)
{
    // An empty ring answers NaN and not zero, so callers have to test for it before they add its
    // area or length to anything.
    EXPECT_TRUE(IsNAN(RingC().GetArea()));
    EXPECT_TRUE(IsNAN(RingC().GetLength()));

    // The same square has an area and a length until it is given a geographic reference; with that
    // reference both become NaN.
    RefCountPtrC<RingC> geographic = Square(0, 0, 1, RingC::eRingOuter);
    ASSERT_EQ(S_OK, geographic->SetSpatialReference(new GeographicCoordinateSystemC()));
    EXPECT_TRUE(IsNAN(geographic->GetArea()));
    EXPECT_TRUE(IsNAN(geographic->GetLength()));

    // A segment without its end points makes the ring's area unknown, and
    // the ring holding it as a hole keeps its own area.
    RefCountPtrC<RingC> damaged = new SegmentLosingRing();
    EXPECT_EQ(S_OK, damaged->SetType(RingC::eRingInner));
    // Two stored segments and the implied one make three, so index 1, the one handed out blank,
    // lies within the range that the area has to read.
    EXPECT_EQ(S_OK, damaged->AddSegment(LineC(Plan(2, 2), Plan(4, 2))));
    EXPECT_EQ(S_OK, damaged->AddSegment(LineC(Plan(4, 2), Plan(4, 4))));
    EXPECT_TRUE(IsNAN(damaged->GetArea()));
    RefCountPtrC<RingC> outer = Square(0, 0, 10, RingC::eRingOuter);
    ASSERT_EQ(S_OK, outer->AddRing(damaged));
    // The hole's NaN is left out of the sum. Added in, it would turn the whole result into NaN.
    EXPECT_DOUBLE_EQ(100.0, outer->GetArea());
}

TEST_F(Ring, NestingAndParentLinks)
{
    RefCountPtrC<RingC> outer = Square(0, 0, 10, RingC::eRingOuter);
    RefCountPtrC<RingC> hole = Square(2, 2, 2, RingC::eRingInner);
    // The types of parent and child must differ: an outer ring takes only inner ones. The null
    // pointer is refused with the same code.
    EXPECT_EQ(E_INVALIDARG, outer->AddRing(Square(1, 1, 1, RingC::eRingOuter)));
    EXPECT_EQ(E_INVALIDARG, outer->AddRing(nullptr));
    ASSERT_EQ(S_OK, outer->AddRing(hole));
    EXPECT_EQ(outer.Get(), hole->GetParentRing().Get());
    // A type is frozen while the ring has a parent, and on the next line while it has a child.
    // Changing either end would put two rings of one type directly inside each other.
    EXPECT_EQ(E_FAIL, hole->SetType(RingC::eRingOuter));
    EXPECT_EQ(E_FAIL, outer->SetType(RingC::eRingInner));
    // A value that is neither of the two ring types is an invalid argument, while the two refusals
    // above are plain failures.
    EXPECT_EQ(E_INVALIDARG, RingC().SetType(RingC::RingTypeT(3)));

    // A removed ring forgets its parent and may change its type again.
    ASSERT_EQ(S_OK, outer->RemoveRing(0));
    EXPECT_FALSE(hole->GetParentRing());
    // Set to outer and back again, because the ring must be inner when it is added once more
    // below.
    EXPECT_EQ(S_OK, hole->SetType(RingC::eRingOuter));
    EXPECT_EQ(S_OK, hole->SetType(RingC::eRingInner));
    // The list is empty by now, so index 0 is already out of range.
    EXPECT_EQ(E_INVALIDARG, outer->RemoveRing(0));

    ASSERT_EQ(S_OK, outer->AddRing(hole));
    // Clearing the whole list cuts the parent links just as removing a single ring does.
    ASSERT_EQ(S_OK, outer->RemoveAllRings());
    EXPECT_FALSE(hole->GetParentRing());

    // A list replaced by an assignment lets its rings go; shared rings keep
    // the parent that added them.
    ASSERT_EQ(S_OK, outer->AddRing(hole));
    RefCountPtrC<RingC> other = Square(20, 0, 10, RingC::eRingOuter);
    RefCountPtrC<RingC> otherHole = Square(22, 2, 2, RingC::eRingInner);
    ASSERT_EQ(S_OK, other->AddRing(otherHole));
    // The casts select the assignment of the collection base instead of that of the ring, so the
    // operation under test is the replacement of the ring list.
    static_cast<RingCollectionC&>(*outer) = static_cast<const RingCollectionC&>(*other);
    EXPECT_FALSE(hole->GetParentRing());
    // The nested ring is now listed by two collections, but its link still names the one it was
    // added to.
    EXPECT_EQ(other.Get(), otherHole->GetParentRing().Get());
    EXPECT_EQ(1u, outer->GetRingCount());

    // A parent that goes away takes its links with it.
    other = nullptr;
    EXPECT_FALSE(otherHole->GetParentRing());
    outer = nullptr;
    EXPECT_FALSE(otherHole->GetParentRing());
    // The test's own pointer keeps the hole alive after both parents are gone, and it still
    // answers with its area, -(2 * 2).
    EXPECT_DOUBLE_EQ(-4.0, otherHole->GetArea());

    // A copy of a nested ring is a ring of its own, without the parent.
    RefCountPtrC<RingC> parent = Square(0, 0, 10, RingC::eRingOuter);
    // Possible again because the assignment above released this hole from its former parent.
    ASSERT_EQ(S_OK, parent->AddRing(hole));
    RingC copy(*hole);
    EXPECT_FALSE(copy.GetParentRing());
    EXPECT_EQ(RingC::eRingInner, copy.GetType());
    EXPECT_EQ(hole->GetSegmentCount(), copy.GetSegmentCount());
}

TEST_F(Ring, SavingWritesTheClosedFormAndLeavesTheRingOpen)
{
    RingC ring;
    EXPECT_EQ(S_OK, ring.AddSegment(Edge('A', 'B')));
    EXPECT_EQ(S_OK, ring.AddSegment(Edge('B', 'C')));
    // Cleared after the edits, so that the check after saving shows whether saving itself marks
    // the ring as changed.
    ring.SetDirty(false);
    StreamC stream(4000);
    uint32_t size = 0;
    // Asked while the ring is still open, so the answer must already include the closing segment
    // that saving is going to write.
    ASSERT_EQ(S_OK, ring.GetStreamSizeForSegments(size));
    ASSERT_EQ(S_OK, ring.SaveSegments(stream));
    EXPECT_EQ(size, stream.GetSize());
    EXPECT_FALSE(ring.IsClosed());
    // The qualified call goes past the ring's own count to the stored segments: two are stored,
    // while the ring reports three.
    EXPECT_EQ(2u, ring.PathC::GetSegmentCount());
    EXPECT_EQ("AB BC CA", Describe(ring));
    EXPECT_FALSE(ring.IsDirty());
    // The closing segment still counts exactly once. Had saving left a stored copy behind, the
    // check of two stored segments above would fail as well.
    EXPECT_DOUBLE_EQ(20.0 + std::sqrt(200.0), ring.GetLength());

    stream.Seek(0, StreamC::eSeekBegin);
    RingC loaded;
    ASSERT_EQ(S_OK, loaded.LoadSegments(stream));
    EXPECT_TRUE(loaded.IsClosed());
    // What was implied before saving is a stored segment after loading, so the two counts now
    // agree.
    EXPECT_EQ(3u, loaded.PathC::GetSegmentCount());
    EXPECT_EQ("AB BC CA", Describe(loaded));

    // The closed ring is written as it stands.
    StreamC again(4000);
    ASSERT_EQ(S_OK, loaded.SaveSegments(again));
    // An open ring and its closed counterpart give the same bytes, so the stream does not tell
    // which of the two was saved.
    EXPECT_EQ(Bytes(stream), Bytes(again));
}

TEST_F(Ring, LoadingAppliesTheClosureRule)
{
    // Written as a path of one segment, and of two that do and do not return.
    const std::vector<std::pair<std::vector<const char*>, bool>> paths = {
        {{"AA"}, false}, {{"AB", "BA"}, true}, {{"AB", "BC"}, false}};
    for (const auto& [edges, closed] : paths) {
        PathC path;
        for (const char* e : edges) {
            EXPECT_EQ(S_OK, path.AddSegment(Edge(e[0], e[1])));
        }
        StreamC stream(4000);
        // The stream is put together by hand: the record of an empty ring, the segments written by
        // a plain path, then a zero for the number of nested rings. A ring could not write these
        // segments, since it would add the closing one itself.
        ASSERT_EQ(S_OK, RingC().Save(stream, true, true));
        ASSERT_EQ(S_OK, path.SaveSegments(stream));
        ASSERT_EQ(S_OK, WriteU32(stream, 0));
        stream.Seek(0, StreamC::eSeekBegin);
        RingC ring;
        ASSERT_EQ(S_OK, ring.LoadSegments(stream));
        EXPECT_EQ(closed, ring.IsClosed()) << edges[0];
        // A loop of one segment stays open and counts 2, AB BA is closed and counts 2, AB BC is
        // open and counts 3.
        EXPECT_EQ(closed ? edges.size() : edges.size() + 1, ring.GetSegmentCount()) << edges[0];
    }
}

// Outer square, a hole in it, an island in the hole.
RefCountPtrC<RingC> NestedRings()
{
    // The areas are chosen so that each ring can be told from the total: 100 for the outer ring,
    // 36 and 1 for its holes, 4 for the island.
    RefCountPtrC<RingC> outer = Square(0, 0, 10, RingC::eRingOuter);
    RefCountPtrC<RingC> hole = Square(2, 2, 6, RingC::eRingInner, false);
    EXPECT_EQ(S_OK, hole->AddRing(Square(4, 4, 2, RingC::eRingOuter)));
    EXPECT_EQ(S_OK, outer->AddRing(hole));
    EXPECT_EQ(S_OK, outer->AddRing(Square(8.5, 8.5, 1, RingC::eRingInner)));
    return outer;
}

// Returns nothing so that ASSERT can be used. A failed ASSERT leaves only this helper, and the
// calling test goes on.
void ExpectNested(const RingC& ring)
{
    EXPECT_EQ(RingC::eRingOuter, ring.GetType());
    // Stops here on a wrong count, because the lines below reach into rings 0 and 1 without
    // looking at the pointers.
    ASSERT_EQ(2u, ring.GetRingCount());
    const RefCountPtrC<RingC> hole = ring.GetRing(0);
    EXPECT_EQ(RingC::eRingInner, hole->GetType());
    // The link is compared by address, so the loaded hole must point to this very ring and not to
    // one that merely equals it.
    EXPECT_EQ(&ring, hole->GetParentRing().Get());
    ASSERT_EQ(1u, hole->GetRingCount());
    EXPECT_EQ(RingC::eRingOuter, hole->GetRing(0)->GetType());
    EXPECT_EQ(hole.Get(), hole->GetRing(0)->GetParentRing().Get());
    EXPECT_EQ(RingC::eRingInner, ring.GetRing(1)->GetType());
    // 100 - 36 + 4 - 1 = 67. A wrong type anywhere in the tree would flip the sign of its term.
    EXPECT_DOUBLE_EQ(100.0 - 36.0 + 4.0 - 1.0, ring.GetArea());
    EXPECT_TRUE(hole->IsClosed());
}

TEST_F(Ring, SegmentStreamRebuildsTypesByDepth)
{
    RefCountPtrC<RingC> outer = NestedRings();
    StreamC stream(8000);
    uint32_t size = 0;
    ASSERT_EQ(S_OK, outer->GetStreamSizeForSegments(size));
    ASSERT_EQ(S_OK, outer->SaveSegments(stream));
    EXPECT_EQ(size, stream.GetSize());

    // The record: two headers of version 1.1 and size 13, then the type.
    const std::vector<uint8_t> bytes = Bytes(stream);
    std::vector<uint8_t> record;
    AddHeader(record, 1, 1, 13);
    AddHeader(record, 1, 1, 13);
    record.push_back(RingC::eRingOuter);
    // Without this check a stream that is too short would send the iterator range below past the
    // end.
    ASSERT_GE(bytes.size(), record.size());
    EXPECT_EQ(record, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 13));

    RingC loaded;
    ASSERT_EQ(S_OK, loaded.LoadSegments(stream));
    // Loading must consume exactly the bytes that saving announced, or data following the ring in
    // the same stream would be misread.
    EXPECT_EQ(size, uint32_t(StreamOffset(stream)));
    ExpectNested(loaded);

    // Stored types that contradict the depth are not taken: flip every type
    // byte of the nested records.
    std::vector<uint8_t> flipped = bytes;
    // Adding 13 to the index avoids the wrap-around that size() - 13 would bring with a short
    // buffer. A record is recognised by its 12 header bytes followed by a type byte of 1 or 2.
    for (size_t i = 0; i + 13 <= flipped.size(); ++i) {
        if (std::equal(record.begin(), record.begin() + 12, flipped.begin() + i) &&
            (flipped[i + 12] == 1 || flipped[i + 12] == 2)) {
            // Exchanges the two types: 3 - 1 = 2 and 3 - 2 = 1.
            flipped[i + 12] = uint8_t(3 - flipped[i + 12]);
        }
    }
    // The loop has flipped the outermost record too. It is put back because the type of the top
    // ring is taken from the stream; only the nested ones follow from their depth.
    flipped[12] = RingC::eRingOuter;
    StreamC flippedStream(8000);
    Put(flippedStream, flipped);
    RingC depth;
    ASSERT_EQ(S_OK, depth.LoadSegments(flippedStream));
    ExpectNested(depth);
}

TEST_F(Ring, AStandAloneInnerRingReloadsAsInner)
{
    // Here the ring at depth zero is an inner one, so depth alone cannot give its type; the stored
    // byte decides, and the ring below it gets the opposite type.
    RefCountPtrC<RingC> hole = Square(2, 2, 6, RingC::eRingInner);
    EXPECT_EQ(S_OK, hole->AddRing(Square(4, 4, 2, RingC::eRingOuter)));
    StreamC stream(4000);
    ASSERT_EQ(S_OK, hole->SaveSegments(stream));
    stream.Seek(0, StreamC::eSeekBegin);
    RingC loaded;
    ASSERT_EQ(S_OK, loaded.LoadSegments(stream));
    EXPECT_EQ(RingC::eRingInner, loaded.GetType());
    EXPECT_EQ(RingC::eRingOuter, loaded.GetRing(0)->GetType());
    EXPECT_DOUBLE_EQ(-36.0 + 4.0, loaded.GetArea());

    // The record alone does the same; a nested ring keeps its depth's type.
    StreamC record(100);
    ASSERT_EQ(S_OK, hole->Save(record, true, true));
    record.Seek(0, StreamC::eSeekBegin);
    RingC plain;
    ASSERT_EQ(S_OK, plain.Load(record));
    EXPECT_EQ(RingC::eRingInner, plain.GetType());
    // The record ends with the type byte: two headers of 6 bytes and one byte more.
    EXPECT_EQ(13u, uint32_t(StreamOffset(record)));
}

TEST_F(Ring, RecordsOfTheFirstVersionReadAsOuter)
{
    // Version 1.0: two headers of size 12, no type; an empty path; no rings.
    std::vector<uint8_t> bytes;
    AddHeader(bytes, 1, 0, 12);
    AddHeader(bytes, 1, 0, 12);
    // The first zero is the segment count of the path, the second the number of nested rings.
    // Together with the two headers this makes 6 + 6 + 4 + 4 = 20 bytes.
    AddU32(bytes, 0);
    AddU32(bytes, 0);
    StreamC stream(100);
    Put(stream, bytes);
    RingC ring;
    // Set before loading to show what a record without a type does: the ring keeps the type it
    // already had.
    EXPECT_EQ(S_OK, ring.SetType(RingC::eRingInner));
    ASSERT_EQ(S_OK, ring.LoadSegments(stream));
    EXPECT_EQ(RingC::eRingInner, ring.GetType());
    EXPECT_EQ(bytes.size(), size_t(StreamOffset(stream)));
    EXPECT_EQ(0u, ring.GetSegmentCount());

    // One byte of the first header is all that differs from the stream that has just loaded, so
    // the refusal comes from that byte alone.
    bytes[1] = 2;
    StreamC newer(100);
    Put(newer, bytes);
    EXPECT_EQ(E_FAIL, RingC().LoadSegments(newer));
}

TEST_F(Ring, PagedStorageRebuildsTypesByDepth)
{
    RefCountPtrC<RingC> outer = NestedRings();
    // The small closed hole makes way for an open ring of the same type, so the paged form also
    // has to deal with a closing segment that is not stored.
    ASSERT_EQ(S_OK, outer->RemoveRing(1));
    RefCountPtrC<RingC> open = new RingC();
    EXPECT_EQ(S_OK, open->SetType(RingC::eRingInner));
    EXPECT_EQ(S_OK, open->AddSegment(LineC(Plan(8.5, 8.5), Plan(9.5, 8.5))));
    EXPECT_EQ(S_OK, open->AddSegment(LineC(Plan(9.5, 8.5), Plan(9.5, 9.5))));
    ASSERT_EQ(S_OK, outer->AddRing(open));
    RefCountPtrC<SegmentsPartManagerC> manager = new SegmentsPartManagerC();
    ASSERT_EQ(S_OK, outer->SaveSegments(manager.Get()));
    // One child manager for each directly nested ring; the island sits one level further down and
    // is not counted. The 4 segments are likewise those of the outer ring only.
    EXPECT_EQ(2u, manager->GetPartManagerCount());
    EXPECT_EQ(4u, manager->GetSegmentCount());
    EXPECT_FALSE(open->IsClosed());

    RingC bound;
    ASSERT_EQ(S_OK, bound.SetSegmentsPartManager(manager.Get()));
    ASSERT_EQ(2u, bound.GetRingCount());
    EXPECT_EQ(RingC::eRingInner, bound.GetRing(0)->GetType());
    EXPECT_EQ(RingC::eRingOuter, bound.GetRing(0)->GetRing(0)->GetType());
    EXPECT_EQ(&bound, bound.GetRing(1)->GetParentRing().Get());
    // The open square lost a vertex and was stored closed: a triangle.
    EXPECT_TRUE(bound.GetRing(1)->IsClosed());
    // Two legs of length 1 enclose 0.5, negative for an inner ring.
    EXPECT_DOUBLE_EQ(-0.5, bound.GetRing(1)->GetArea());
    EXPECT_DOUBLE_EQ(100.0 - 36.0 + 4.0 - 0.5, bound.GetArea());
    // The ring is already filled from a manager, so a second binding is refused, even to the same
    // one.
    EXPECT_EQ(E_FAIL, bound.SetSegmentsPartManager(manager.Get()));

    // Saved again into its own store after an edit, the store follows.
    RefCountPtrC<RingC> island = bound.GetRing(0)->GetRing(0);
    // The corner (6, 6) moves to (7, 7). Both segments that meet there are set, first the one
    // ending in it and then the one starting from it. The island's area grows from 4 to 6.
    ASSERT_EQ(S_OK, island->UpdateSegment(1, LineC(Plan(6, 4), Plan(7, 7))));
    ASSERT_EQ(S_OK, island->UpdateSegment(2, LineC(Plan(7, 7), Plan(4, 6))));
    ASSERT_EQ(S_OK, bound.SaveSegments(manager.Get()));
    RingC reread;
    ASSERT_EQ(S_OK, reread.SetSegmentsPartManager(manager.Get()));
    // Read through a fresh ring, so the value comes from the store and not from the objects that
    // were edited.
    EXPECT_DOUBLE_EQ(island->GetArea(), reread.GetRing(0)->GetRing(0)->GetArea());
}

TEST_F(Ring, FixedAnswers)
{
    RingC empty;
    const Point3DC point = Plan(1, 1);
    double distance = 0.0;
    Point3DC foot;
    LineC line;
    // A ring without segments fails, whereas the filled ring below reports the 3D form as not
    // implemented. Callers can tell the two apart by the code.
    EXPECT_EQ(E_FAIL, empty.GetClosestDistance(point, distance, GeometryC::eDim2D));
    EXPECT_EQ(E_FAIL, empty.QueryNormal(0, 1, line, CurveC::eExtNone));
    RefCountPtrC<RingC> ring = Square(0, 0, 10, RingC::eRingOuter);
    EXPECT_EQ(E_NOTIMPL, ring->GetClosestDistance(point, distance, GeometryC::eDim3D));
    // The coordinates are checked first: a NaN gives an invalid argument, while the same call with
    // a good point gets as far as "not implemented".
    EXPECT_EQ(E_INVALIDARG, ring->ProjectPointToCurve(Plan(GetQuietNAN4Double(), 1), CurveC::eProjAlongCurve, foot,
                                                      CurveC::eExtNone, nullptr, nullptr, nullptr));
    EXPECT_EQ(E_NOTIMPL, ring->ProjectPointToCurve(point, CurveC::eProjAlongCurve, foot, CurveC::eExtNone, nullptr,
                                                   nullptr, nullptr));
    EXPECT_EQ(E_NOTIMPL, ring->Move(TranslationC(1, 1, 0)));
    EXPECT_EQ(E_NOTIMPL, ring->HitTest(point, 1, HitTestC::ePartAny, nullptr, nullptr, nullptr, nullptr,
                                       GeometryC::eDim2D));
    RefCountPtrC<SegmentC> segment = new LineC(Plan(0, 0), Plan(1, 0));
    // Takes an array of pointers; the address of the single one serves as an array of length 1.
    EXPECT_EQ(E_NOTIMPL, ring->InsertSegments(1, &segment, 1));
    EXPECT_EQ(17, ring->GetGeometryType());
}

TEST_F(Ring, ProjectionReachesNestedRings)
{
    const GeoTransformationSetC set(GaussKruegerDefinition(-582));
    const RefCountPtrC<SpatialReferenceC> geographic = new GeographicCoordinateSystemC();
    const RefCountPtrC<SpatialReferenceC> projected = set.GetToSpatialReference();
    // The reference is used by every projection below, so the test ends here if the set does not
    // supply one.
    ASSERT_TRUE(projected);
    // Coordinates are stored in radians: 9 degrees become 9 * pi / 180, about 0.157. Each point
    // also gets a height of 400.
    auto degrees = [&geographic](double lon, double lat) {
        Point3DC point(geographic);
        point.SetCoords(lon * std::numbers::pi / 180.0, lat * std::numbers::pi / 180.0, 400.0);
        return point;
    };
    auto edge = [&geographic, &degrees](double lon1, double lat1, double lon2, double lat2) {
        LineC line(geographic);
        EXPECT_EQ(S_OK, line.Create(degrees(lon1, lat1), degrees(lon2, lat2)));
        return line;
    };
    // Both rings get two segments and stay open, so projecting them also tests the closing segment
    // that is not stored.
    RefCountPtrC<RingC> outer = new RingC(geographic);
    ASSERT_EQ(S_OK, outer->AddSegment(edge(9.0, 48.0, 9.1, 48.0)));
    ASSERT_EQ(S_OK, outer->AddSegment(edge(9.1, 48.0, 9.1, 48.1)));
    RefCountPtrC<RingC> hole = new RingC(geographic);
    EXPECT_EQ(S_OK, hole->SetType(RingC::eRingInner));
    ASSERT_EQ(S_OK, hole->AddSegment(edge(9.02, 48.02, 9.03, 48.02)));
    ASSERT_EQ(S_OK, hole->AddSegment(edge(9.03, 48.02, 9.03, 48.03)));
    ASSERT_EQ(S_OK, outer->AddRing(hole));

    // Projected on its own as the yardstick: the end of the hole's second segment must arrive at
    // the same place.
    Point3DC expected = degrees(9.03, 48.03);
    ASSERT_EQ(S_OK, expected.Project(projected, set));
    // Called on the outer ring only; the checks on the hole show that the call passes down to
    // nested rings.
    ASSERT_EQ(S_OK, outer->Project(projected, set));
    EXPECT_TRUE(outer->GetSpatialReference()->IsEqual(projected));
    EXPECT_TRUE(hole->GetSpatialReference()->IsEqual(projected));
    RefCountPtrC<SegmentC> segment;
    ASSERT_EQ(S_OK, hole->GetSegment(1, segment));
    EXPECT_NEAR(expected.GetX(), segment->GetToPoint()->GetX(), 1e-6);
    EXPECT_NEAR(expected.GetY(), segment->GetToPoint()->GetY(), 1e-6);
    // The closing segment runs back to the projected start.
    ASSERT_EQ(S_OK, outer->GetSegment(2, segment));
    Point3DC start = degrees(9.0, 48.0);
    ASSERT_EQ(S_OK, start.Project(projected, set));
    EXPECT_NEAR(start.GetX(), segment->GetToPoint()->GetX(), 1e-6);
    // With geographic coordinates the area is NaN, and a comparison with NaN is false. These two
    // lines therefore show both that there is an area now and that the signs still follow the
    // types.
    EXPECT_LT(0.0, outer->GetArea());
    EXPECT_GT(0.0, hole->GetArea());
}

} // namespace
