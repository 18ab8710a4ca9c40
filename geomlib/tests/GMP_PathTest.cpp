// Paths: segment storage in parts, the path's totals and end points, the
// segments stream, binding to a stored part manager and its journal.

#include "GMP_DataFile.h"
#include "GMP_GeoTransformationSet.h"
#include "GMP_Envelope.h"
#include "GMP_Path.h"
#include "GMP_Point3DCollection.h"
#include "GMP_Result.h"
#include "GMP_SegmentsPart.h"
#include "GMP_SegmentsPartManagerST4.h"
#include "GMP_SpatialReference.h"
#include "GMP_Stream.h"
#include "GMP_TestSegments.h"
#include "GMP_TransformOperands.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace GMP;
using namespace GMP::test;

// The to points of every segment, read in order.
std::vector<Point3DC> Ends(const PathC& path)
{
    // Each segment is fetched on its own through the path, so comparing the result with a chain
    // also tests the lookup across parts. A failed read is reported and left out, which makes the
    // list shorter.
    std::vector<Point3DC> ends;
    for (uint32_t i = 0; i < path.GetSegmentCount(); ++i) {
        RefCountPtrC<SegmentC> segment;
        EXPECT_EQ(S_OK, path.GetSegment(i, segment)) << i;
        if (segment) {
            ends.push_back(*segment->GetToPoint());
        }
    }
    return ends;
}

std::vector<Point3DC> Ends(const std::vector<RefCountPtrC<SegmentC>>& chain)
{
    std::vector<Point3DC> ends;
    for (const auto& segment : chain) {
        ends.push_back(*segment->GetToPoint());
    }
    return ends;
}

// A path of `count` mixed elements: several parts for a few hundred.
RefCountPtrC<PathC> MixedPath(uint32_t count, std::vector<RefCountPtrC<SegmentC>>* chain = nullptr)
{
    // The path is filled one segment at a time, as a caller would do it. The chain goes back on
    // request, so that tests have the expected segments without asking the path.
    RefCountPtrC<PathC> path = new PathC();
    const auto segments = MixedChain(count, Plan(0, 0));
    for (const auto& segment : segments) {
        EXPECT_EQ(S_OK, path->AddSegment(*segment));
    }
    if (chain != nullptr) {
        *chain = segments;
    }
    return path;
}

// Sets up the swap file before a test builds its paths, because long paths move parts out of
// memory and need a place for them.
class Path : public ::testing::Test {
protected:
    void SetUp() override { UseTestSwapFile(); }
};

TEST_F(Path, EndPointsLengthAndEmptying)
{
    PathC path;
    // An empty path has no length: NaN, not zero. The same holds again once the last segment is
    // removed.
    EXPECT_TRUE(std::isnan(path.GetLength()));
    ASSERT_EQ(S_OK, path.AddSegment(LineC(Plan(0, 0), Plan(10, 0))));
    // No continuity test on a path.
    ASSERT_EQ(S_OK, path.AddSegment(LineC(Plan(20, 0), Plan(20, 5))));
    EXPECT_EQ(Plan(0, 0), *path.GetFromPoint());
    EXPECT_EQ(Plan(20, 5), *path.GetToPoint());
    // The length is the sum of the segments, 10 + 5. The gap of 10 between them is not counted.
    EXPECT_DOUBLE_EQ(15.0, path.GetLength());
    // With two segments, index 2 is in the range check but cannot be inserted at, and index 3 is
    // an invalid argument. Appending is done by `AddSegment`.
    EXPECT_EQ(E_FAIL, path.InsertSegment(LineC(Plan(0, 0), Plan(1, 1)), 2));
    EXPECT_EQ(E_INVALIDARG, path.InsertSegment(LineC(Plan(0, 0), Plan(1, 1)), 3));
    // The next segment now starts where the removed one started.
    ASSERT_EQ(S_OK, path.RemoveSegment(0));
    // The remaining segment now runs from (0, 0) to (20, 5), so the length changes from 5 to the
    // root of 425, about 20.6.
    EXPECT_EQ(Plan(0, 0), *path.GetFromPoint());
    EXPECT_DOUBLE_EQ(std::hypot(20.0, 5.0), path.GetLength());
    ASSERT_EQ(S_OK, path.RemoveSegment(0));
    EXPECT_TRUE(path.GetFromPoint()->IsEmpty());
    EXPECT_TRUE(path.GetToPoint()->IsEmpty());
    EXPECT_EQ(0u, path.GetSegmentCount());
    EXPECT_TRUE(std::isnan(path.GetLength()));
    EXPECT_TRUE(path.IsDirty());
}

// A path given another system has its envelope in it too: the bounds are
// the same numbers, read in the new system.
TEST_F(Path, EnvelopeFollowsTheSpatialReference)
{
    PathC path;
    ASSERT_EQ(S_OK, path.AddSegment(LineC(Plan(0, 0), Plan(10, 5))));
    const RefCountPtrC<SpatialReferenceC> geographic = new GeographicCoordinateSystemC();
    ASSERT_EQ(S_OK, path.SetSpatialReference(geographic));
    EnvelopeC envelope;
    ASSERT_EQ(S_OK, path.GetEnvelope(envelope));
    EXPECT_TRUE(envelope.GetSpatialReference()->IsEqual(geographic));
    // The bounds are not converted: 10 and 5 remain, although the system is now geographic.
    EXPECT_DOUBLE_EQ(10.0, envelope.GetXMax());
    EXPECT_DOUBLE_EQ(5.0, envelope.GetYMax());
}

TEST_F(Path, NothingIsComputedOnAPath)
{
    PathC path;
    ASSERT_EQ(S_OK, path.AddSegment(LineC(Plan(0, 0), Plan(10, 0))));
    Point3DC foot;
    double value = 0.0;
    Point3DCollectionC points;
    LineC line(Plan(5, -5), Plan(5, 5));
    EXPECT_EQ(E_NOTIMPL, path.Scale(ScaleC()));
    EXPECT_EQ(E_NOTIMPL, path.Transform(TransformationC()));
    EXPECT_EQ(E_NOTIMPL, path.ComputePointAlongCurve(1, 0, foot, CurveC::eProjAlongCurve, CurveC::eExtNone));
    EXPECT_EQ(E_NOTIMPL, path.ProjectPointToCurve(Plan(1, 1), CurveC::eProjAlongCurve, foot, CurveC::eExtNone,
                                                  &value, &value, &value));
    // The point is checked before anything else, so a NaN coordinate gives E_INVALIDARG where a
    // valid point gives E_NOTIMPL.
    EXPECT_EQ(E_INVALIDARG, path.ProjectPointToCurve(Plan(GetQuietNAN4Double(), 1), CurveC::eProjAlongCurve, foot,
                                                     CurveC::eExtNone, nullptr, nullptr, nullptr));
    EXPECT_EQ(E_NOTIMPL, path.Intersect(line, points, CurveC::eExtNone, nullptr));
    EXPECT_EQ(E_NOTIMPL, path.GetClosestDistance(Plan(1, 1), value, GeometryC::eDim2D));
    // An empty path fails with E_FAIL, ahead of the answer that the distance is not implemented.
    EXPECT_EQ(E_FAIL, PathC().GetClosestDistance(Plan(1, 1), value, GeometryC::eDim2D));
    EXPECT_EQ(GMP_E_COORD_SYSTEM, path.Rotate(RotationC(0.1, 0, 0), nullptr));
    // Projecting onto the path's own system succeeds and keeps its segment.
    EXPECT_EQ(S_OK, path.Project(path.GetSpatialReference(), GeoTransformationSetC()));
    EXPECT_EQ(1u, path.GetSegmentCount());
}

TEST_F(Path, SplitHandsOutTheTail)
{
    struct Case {
        uint32_t index;
        int32_t result;
        uint32_t kept;
        uint32_t tail;
    };
    // The segment at the index stays with the path and the tail starts behind it. Splitting three
    // at 0 leaves 1 and 2. Splitting at the last one still hands out a tail, an empty one, and an
    // index of 3 leaves the path whole.
    for (const Case& c : {Case{0, S_OK, 1, 2}, Case{2, S_OK, 3, 0}, Case{3, E_INVALIDARG, 3, 0}}) {
        PathC path;
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(S_OK, path.AddSegment(LineC(Plan(i, 0), Plan(i + 1, 0))));
        }
        RefCountPtrC<PathC> tail;
        EXPECT_EQ(c.result, path.Split(c.index, tail)) << c.index;
        EXPECT_EQ(c.kept, path.GetSegmentCount()) << c.index;
        if (c.result == S_OK) {
            ASSERT_TRUE(tail);
            EXPECT_EQ(c.tail, tail->GetSegmentCount()) << c.index;
        }
    }
}

TEST_F(Path, LongPathsArePagedThroughTheSwapFile)
{
    std::vector<RefCountPtrC<SegmentC>> chain;
    RefCountPtrC<PathC> path = MixedPath(900, &chain);
    EXPECT_EQ(900u, path->GetSegmentCount());
    double length = 0.0;
    for (const auto& segment : chain) {
        length += segment->GetLength();
    }
    // The path's total is compared with a sum over the original segments. The small tolerance
    // allows for rounding over 900 additions.
    EXPECT_NEAR(length, path->GetLength(), 1e-6);
    EnvelopeC envelope;
    ASSERT_EQ(S_OK, path->GetEnvelope(envelope));
    EXPECT_LE(envelope.GetXMin(), 0.0);
    EXPECT_GE(envelope.GetXMax(), chain.back()->GetToPoint()->GetX());
    RefCountPtrC<SegmentC> segment;
    // Reading the first segment, then the last, then all in order makes the path switch between
    // parts that lie far apart.
    ASSERT_EQ(S_OK, path->GetSegment(0, segment));
    EXPECT_EQ(*chain[0]->GetToPoint(), *segment->GetToPoint());
    ASSERT_EQ(S_OK, path->GetSegment(899, segment));
    EXPECT_EQ(*chain[899]->GetToPoint(), *segment->GetToPoint());
    EXPECT_EQ(Ends(chain), Ends(*path));

    // A segments stream holds one record per part.
    uint32_t size = 0;
    // The size announced in advance must equal what is written, since callers reserve space by it.
    ASSERT_EQ(S_OK, path->GetStreamSizeForSegments(size));
    StreamC stream(1u << 24);
    ASSERT_EQ(S_OK, path->SaveSegments(stream));
    EXPECT_EQ(size, stream.GetSize());
    stream.Seek(0, StreamC::eSeekBegin);
    // The stream starts with the number of parts in 4 bytes. At least three are required, or the
    // test would not cover a path that is split up.
    uint32_t parts = 0;
    ASSERT_EQ(S_OK, stream.Read(&parts, 4));
    EXPECT_GE(parts, 3u);
    // Back to the start, because `LoadSegments` reads the part count itself.
    stream.Seek(0, StreamC::eSeekBegin);
    PathC loaded;
    ASSERT_EQ(S_OK, loaded.LoadSegments(stream));
    // Loading is not an edit, so the path counts as unchanged afterwards.
    EXPECT_FALSE(loaded.IsDirty());
    EXPECT_EQ(900u, loaded.GetSegmentCount());
    EXPECT_NEAR(path->GetLength(), loaded.GetLength(), 1e-6);
    EXPECT_EQ(Ends(chain), Ends(loaded));
}

TEST_F(Path, EditsAcrossPartsKeepTheList)
{
    std::vector<RefCountPtrC<SegmentC>> chain;
    RefCountPtrC<PathC> path = MixedPath(500, &chain);
    std::vector<Point3DC> expected = Ends(chain);
    // Edits spread over the whole path, in every part.
    for (uint32_t i = 5; i < 480; i += 37) {
        RefCountPtrC<SegmentC> at;
        ASSERT_EQ(S_OK, path->GetSegment(i, at));
        const Point3DC to(at->GetFromPoint()->GetX() + 0.5, at->GetFromPoint()->GetY() - 0.25, GetQuietNAN4Double());
        ASSERT_EQ(S_OK, path->InsertSegment(LineC(*at->GetFromPoint(), to), i)) << i;
        expected.insert(expected.begin() + i, to);
        // The index counts after the insertion: i + 3 now is the segment that was at i + 2 before.
        // The plain vector takes the same steps, so both lists number alike.
        ASSERT_EQ(S_OK, path->RemoveSegment(i + 3)) << i;
        expected.erase(expected.begin() + i + 3);
        ASSERT_EQ(S_OK, path->GetSegment(i + 5, at));
        const Point3DC moved(at->GetToPoint()->GetX(), at->GetToPoint()->GetY() + 1.0, GetQuietNAN4Double());
        ASSERT_EQ(S_OK, path->UpdateSegment(i + 5, LineC(*at->GetFromPoint(), moved))) << i;
        expected[i + 5] = moved;
    }
    EXPECT_EQ(expected.size(), path->GetSegmentCount());
    const std::vector<Point3DC> ends = Ends(*path);
    // The shorter size limits the loop, so that a wrong count, already reported above, does not
    // lead to reading past the end of a list.
    for (size_t i = 0; i < std::min(ends.size(), expected.size()); ++i) {
        ASSERT_EQ(expected[i], ends[i]) << "segment " << i;
    }
    // The length is summed afresh from the segments and must agree with the path's total after all
    // the insertions, removals and updates.
    double length = 0.0;
    for (uint32_t i = 0; i < path->GetSegmentCount(); ++i) {
        RefCountPtrC<SegmentC> segment;
        ASSERT_EQ(S_OK, path->GetSegment(i, segment));
        length += segment->GetLength();
    }
    EXPECT_NEAR(length, path->GetLength(), 1e-6);
}

TEST_F(Path, CopiesOwnTheirSwappedParts)
{
    std::vector<RefCountPtrC<SegmentC>> chain;
    RefCountPtrC<PathC> path = MixedPath(400, &chain);
    {
        // The inner block ends the copy's life before the last check, which would fail if
        // destroying the copy released parts the original still needs.
        PathC copy(*path);
        EXPECT_EQ(Ends(chain), Ends(copy));
        // Editing the copy in every part leaves the original's parts alone.
        for (uint32_t i = 0; i < 390; i += 50) {
            ASSERT_EQ(S_OK, copy.RemoveSegment(i));
        }
        EXPECT_EQ(Ends(chain), Ends(*path));
    }
    // The copy is gone with its parts; the original still reads its own.
    EXPECT_EQ(Ends(chain), Ends(*path));
}

// Adds a data file with a stored part manager for paths to be bound to. It holds 15 unit lines end
// to end along the x axis, so segment i runs from x = i to x = i + 1.
class BoundPath : public Path {
protected:
    void SetUp() override
    {
        Path::SetUp();
        file = new DataFileC((dir / "features.dat").c_str());
        ASSERT_EQ(S_OK, file->Create(nullptr));
        store = new SegmentsPartManagerST4C();
        // The manager gets its data file before any part is added, since the parts are stored as
        // objects in it.
        ASSERT_EQ(S_OK, store->SetDataFile(file.Get()));
        store->SetID(7);
        // Three stored parts of 4, 5 and 6 lines.
        double x = 0.0;
        // `x` runs on from part to part, which gives the parts the segments 0 to 3, 4 to 8 and 9
        // to 14.
        for (uint32_t count : {4u, 5u, 6u}) {
            SegmentsPartC part;
            for (uint32_t i = 0; i < count; ++i, x += 1.0) {
                ASSERT_EQ(S_OK, part.AddSegment(LineC(Plan(x, 0), Plan(x + 1, 0))));
            }
            ASSERT_EQ(S_OK, store->AddPart(part));
            // The id is read only after `AddPart`, when the part has been stored. The tests use
            // these ids to see whether a part kept its object.
            ids.push_back(part.GetID());
        }
    }

    std::vector<int32_t> Table(const SegmentsPartManagerC& manager)
    {
        std::vector<int32_t> table;
        SegmentsPartManagerC::_PARTINFO info;
        // Walks the part table until an index is refused, which yields the ids in path order
        // without relying on the part count.
        for (uint32_t i = 0; manager.GetPartInfo(i, info) == S_OK; ++i) {
            table.push_back(info.id);
        }
        return table;
    }

    // Declared first and therefore destroyed last, after the manager and the file that lives in
    // this directory have been let go.
    TestSupport::TempDir dir{"geompath"};
    RefCountPtrC<DataFileC> file;
    RefCountPtrC<SegmentsPartManagerST4C> store;
    std::vector<int32_t> ids;
};

TEST_F(BoundPath, ReadsPartsFromTheStore)
{
    PathC path;
    // Binding alone makes the stored segments, the length and the end points available. No segment
    // is added by hand.
    ASSERT_EQ(S_OK, path.SetSegmentsPartManager(store.Get()));
    EXPECT_EQ(15u, path.GetSegmentCount());
    EXPECT_DOUBLE_EQ(15.0, path.GetLength());
    EXPECT_EQ(Plan(15, 0), *path.GetToPoint());
    EXPECT_EQ(store.Get(), path.GetSegmentsPartManager());
    // Passing null releases the path from its store.
    EXPECT_EQ(S_OK, path.SetSegmentsPartManager(nullptr));
    EXPECT_EQ(nullptr, path.GetSegmentsPartManager());

    // A path whose parts went to its own swap store cannot be bound.
    RefCountPtrC<PathC> paged = MixedPath(400);
    EXPECT_EQ(E_FAIL, paged->SetSegmentsPartManager(store.Get()));
}

TEST_F(BoundPath, SavingAppliesOnlyWhatChanged)
{
    PathC path;
    ASSERT_EQ(S_OK, path.SetSegmentsPartManager(store.Get()));
    // An edit in the second part only.
    ASSERT_EQ(S_OK, path.UpdateSegment(6, LineC(Plan(6, 0), Plan(7, 3))));
    EXPECT_EQ(Plan(7, 3), Ends(path)[6]);
    ASSERT_EQ(S_OK, path.SaveSegments(store.Get()));
    // The same ids in the same order: the changed part was written back to its own object, and no
    // part was added or replaced.
    EXPECT_EQ(ids, Table(*store));
    SegmentsPartC second;
    ASSERT_EQ(S_OK, store->GetPart(1, second));
    RefCountPtrC<SegmentC> segment;
    // A part is asked by the index within the path, so the edited segment is number 6 here, not
    // number 2.
    ASSERT_EQ(S_OK, second.GetSegment(6, segment));
    EXPECT_EQ(Plan(7, 3), *segment->GetToPoint());
    // Saving again changes nothing more.
    ASSERT_EQ(S_OK, path.SaveSegments(store.Get()));
    EXPECT_EQ(ids, Table(*store));
    EXPECT_EQ(15u, store->GetSegmentCount());

    // Another store must be empty; an empty one gets every part in order.
    RefCountPtrC<SegmentsPartManagerST4C> filled = new SegmentsPartManagerST4C();
    ASSERT_EQ(S_OK, filled->SetDataFile(file.Get()));
    SegmentsPartC one;
    ASSERT_EQ(S_OK, one.AddSegment(LineC(Plan(0, 0), Plan(1, 0))));
    ASSERT_EQ(S_OK, filled->AddPart(one));
    EXPECT_EQ(E_FAIL, path.SaveSegments(filled.Get()));
    RefCountPtrC<SegmentsPartManagerST4C> other = new SegmentsPartManagerST4C();
    ASSERT_EQ(S_OK, other->SetDataFile(file.Get()));
    other->SetID(8);
    ASSERT_EQ(S_OK, path.SaveSegments(other.Get()));
    EXPECT_EQ(3u, other->GetPartCount());
    EXPECT_EQ(15u, other->GetSegmentCount());
    // After saving into another store the path is bound to that one, and later saves go there.
    EXPECT_EQ(other.Get(), path.GetSegmentsPartManager());
    PathC reread;
    ASSERT_EQ(S_OK, reread.SetSegmentsPartManager(other.Get()));
    EXPECT_EQ(Ends(path), Ends(reread));
}

TEST_F(BoundPath, GrowingAndEmptyingReachTheStore)
{
    PathC path;
    ASSERT_EQ(S_OK, path.SetSegmentsPartManager(store.Get()));
    // Enough new segments in the middle to overflow the part, and more at the end.
    std::vector<Point3DC> expected = Ends(path);
    const auto inserted = MixedChain(300, Plan(5, 0), 1);
    // The insertions begin at 5, inside the second part, and each goes right behind the one
    // before, so that this part overflows instead of the last one.
    for (uint32_t k = 0; k < inserted.size(); ++k) {
        ASSERT_EQ(S_OK, path.InsertSegment(*inserted[k], 5 + k)) << k;
        expected.insert(expected.begin() + 5 + k, *inserted[k]->GetToPoint());
    }
    // The added chain begins at the path's current end point, read after the insertions.
    const auto appended = MixedChain(200, *path.GetToPoint());
    for (const auto& segment : appended) {
        ASSERT_EQ(S_OK, path.AddSegment(*segment));
        expected.push_back(*segment->GetToPoint());
    }
    EXPECT_EQ(expected, Ends(path));
    ASSERT_EQ(S_OK, path.SaveSegments(store.Get()));
    EXPECT_EQ(expected.size(), store->GetSegmentCount());
    PathC reread;
    // A fresh path bound to the store sees only what was written, so the comparison tests the
    // stored parts and not what the first path holds in memory.
    ASSERT_EQ(S_OK, reread.SetSegmentsPartManager(store.Get()));
    EXPECT_EQ(expected, Ends(reread));

    // Emptied and saved, the path leaves no part behind.
    ASSERT_EQ(S_OK, reread.RemoveAllSegments());
    ASSERT_EQ(S_OK, reread.SaveSegments(store.Get()));
    EXPECT_EQ(0u, store->GetPartCount());
    EXPECT_EQ(0u, store->GetSegmentCount());
}

TEST_F(BoundPath, TransformFailsWholeWhenASegmentCannotBeRead)
{
    PathC path;
    ASSERT_EQ(S_OK, path.SetSegmentsPartManager(store.Get()));
    const std::vector<Point3DC> before = Ends(path);
    // The third part's object disappears from the file.
    DataObjectC object;
    // `ids[2]` is the part with the segments 9 to 14. Its entry stays in the manager's table, so
    // the path still counts it but cannot read it.
    ASSERT_EQ(S_OK, file->GetObjectByID(ids[2], object));
    ASSERT_EQ(S_OK, object.Delete(false));
    // The first two parts are readable and could be moved before the failure is noticed. The call
    // has to leave them in place, or the path would end up half moved.
    EXPECT_EQ(E_FAIL, path.Move(TranslationC(1, 1, 0)));
    EXPECT_EQ(E_FAIL, path.Rotate(RotationC(0, 0, 0.5), nullptr));
    EXPECT_EQ(15u, path.GetSegmentCount());
    // Only the 4 + 5 segments of the first two parts can still be read, and they must be where
    // they were before both calls.
    for (uint32_t i = 0; i < 9; ++i) {
        RefCountPtrC<SegmentC> segment;
        ASSERT_EQ(S_OK, path.GetSegment(i, segment));
        EXPECT_EQ(before[i], *segment->GetToPoint()) << i;
    }
}

} // namespace
