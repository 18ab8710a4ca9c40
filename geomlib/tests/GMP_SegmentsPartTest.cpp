// Segment parts: the stored image, its editing operations and overflow.

#include "GMP_Envelope.h"
#include "GMP_Result.h"
#include "GMP_SegmentsPart.h"
#include "GMP_SpatialReference.h"
#include "GMP_TestSegments.h"
#include "GMP_TestStreams.h"
#include "GMP_TransformOperands.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace GMP;
using namespace GMP::test;

// Builds segment parts in memory, edits them and checks the outcome in two ways: by decoding the
// stored bytes and by reading segments back through the part. The stored form is a 56-byte header,
// an index of 13 bytes per segment, then vertices and segment objects in turn, with neighbouring
// segments sharing one vertex. Because of that sharing, an edit can change the start of the
// following segment as well as the count, total length, envelope and offsets. ExpectConsistent
// ties these together after an edit, and the tests add the exact numbers a single call must leave
// behind.
std::vector<uint8_t> Image(SegmentsPartC& part)
{
    return Bytes(part);
}

// Decodes the part's image and checks it against itself and the part.
void ExpectConsistent(SegmentsPartC& part, const std::string& where = "")
{
    const DecodedPart decoded = DecodePart(Image(part));
    ASSERT_EQ("", decoded.fault) << where;
    ASSERT_EQ(part.GetSegmentCount(), decoded.count) << where;
    double sum = 0.0;
    for (const DecodedPart::Entry& entry : decoded.entries) {
        sum += entry.length;
    }
    // The image keeps a total length besides the length in each entry, so an edit has to update
    // both. Summing the entries gathers rounding errors, so that check has the wider tolerance.
    EXPECT_NEAR(sum, decoded.length, 1e-6) << where;
    EXPECT_NEAR(part.GetLength(), decoded.length, 1e-9) << where;
    // Only containment is checked: an envelope that is too large passes here.
    // EnvelopeShrinksOnlyWhenABoundaryGoes compares exact bounds instead.
    for (const DecodedPart::Vertex& v : decoded.vertices) {
        EXPECT_GE(v.x, decoded.xMin - 1e-9) << where;
        EXPECT_LE(v.x, decoded.xMax + 1e-9) << where;
        EXPECT_GE(v.y, decoded.yMin - 1e-9) << where;
        EXPECT_LE(v.y, decoded.yMax + 1e-9) << where;
    }
    // Every segment reads back with the length its entry names.
    for (uint32_t k = 0; k < decoded.count; ++k) {
        RefCountPtrC<SegmentC> segment;
        // GetSegment takes an index in the whole list, so the position k inside the part is
        // shifted by the first segment index.
        ASSERT_EQ(S_OK, part.GetSegment(part.GetFirstSegmentIndex() + k, segment)) << where << " segment " << k;
        EXPECT_EQ(decoded.entries[k].type, segment->GetGeometryType()) << where;
        EXPECT_NEAR(decoded.entries[k].length, segment->GetLength(), 1e-9) << where << " segment " << k;
        // Segment k lies between vertices k and k + 1, so a part with n segments, n above zero,
        // stores n + 1 vertices.
        EXPECT_DOUBLE_EQ(decoded.vertices[k].x, segment->GetFromPoint()->GetX()) << where;
        EXPECT_DOUBLE_EQ(decoded.vertices[k + 1].y, segment->GetToPoint()->GetY()) << where;
    }
}

TEST(SegmentsPart, NewPartIsAnEmptyHeader)
{
    SegmentsPartC part;
    const std::vector<uint8_t> image = Image(part);
    ASSERT_EQ(56u, image.size());
    const DecodedPart decoded = DecodePart(image);
    EXPECT_EQ(0u, decoded.count);
    EXPECT_EQ(0u, decoded.lastVertexSize);
    EXPECT_EQ(0.0, decoded.length);
    // NaN bounds mark an envelope that covers nothing. NaN is unequal even to itself, so isnan is
    // needed here, and GetEnvelope fails rather than hand such bounds out.
    EXPECT_TRUE(std::isnan(decoded.xMin) && std::isnan(decoded.yMin) && std::isnan(decoded.xMax) &&
                std::isnan(decoded.yMax));
    EXPECT_EQ(0.0, decoded.reserved);
    EnvelopeC envelope;
    EXPECT_EQ(E_FAIL, part.GetEnvelope(envelope));
    EXPECT_EQ(DataFileC::GetMaxObjectSize(), part.GetMaxSize());
    // With no segments the last index equals the first, just as it does with one segment. Callers
    // that compute the next free index must look at the count too.
    part.SetFirstSegmentIndex(7);
    EXPECT_EQ(7u, part.GetLastSegmentIndex());

    // A part that was given no reference still returns one, and the second call yields the same
    // object. Setting null is refused.
    const RefCountPtrC<SpatialReferenceC> reference = part.GetSpatialReference();
    EXPECT_EQ(SpatialReferenceC::CoordSystemKindT(3), reference->GetSystemKind());
    EXPECT_EQ(reference.Get(), part.GetSpatialReference().Get());
    EXPECT_EQ(E_INVALIDARG, part.SetSpatialReference(nullptr));
}

TEST(SegmentsPart, OneLineIsVertexObjectVertex)
{
    SegmentsPartC part;
    LineC line(Plan(0, 0), Plan(3, 4));
    ASSERT_EQ(S_OK, part.AddSegment(line));
    EXPECT_TRUE(part.IsDirty());
    const DecodedPart decoded = DecodePart(Image(part));
    ASSERT_EQ("", decoded.fault);
    ASSERT_EQ(1u, decoded.count);
    EXPECT_EQ(0u, decoded.entries[0].offset);
    EXPECT_EQ(8, decoded.entries[0].type);
    EXPECT_DOUBLE_EQ(5.0, decoded.entries[0].length);
    EXPECT_DOUBLE_EQ(5.0, decoded.length);
    EXPECT_EQ(17u, decoded.lastVertexSize);
    EXPECT_EQ(17u, decoded.vertices[0].size);
    // The sum is the header, one index entry, the start vertex, the line's own stream and the end
    // vertex.
    EXPECT_EQ(56u + 13 + 17 + line.GetStreamSize() + 17, part.GetSize());

    // Without header and index entry, what remains is vertex, object, vertex. The second line
    // begins at the vertex that closes the first, so its offset is this size less those 17 bytes.
    // Offsets count from the end of the index, which is why the first one is 0 and a growing index
    // does not shift them.
    const uint32_t streamSize = part.GetSize() - 56 - 13;
    ASSERT_EQ(S_OK, part.AddSegment(LineC(Plan(3, 4), Plan(3, 10))));
    const DecodedPart two = DecodePart(Image(part));
    ASSERT_EQ("", two.fault);
    EXPECT_EQ(streamSize - 17, two.entries[1].offset);
    // The lines measure 5 and 6.
    EXPECT_DOUBLE_EQ(11.0, part.GetLength());
    EnvelopeC envelope;
    ASSERT_EQ(S_OK, part.GetEnvelope(envelope));
    EXPECT_EQ(0.0, envelope.GetXMin());
    EXPECT_EQ(10.0, envelope.GetYMax());

    // Two segments starting at index 7 occupy 7 and 8, so 6 and 9 fall just outside on either
    // side.
    part.SetFirstSegmentIndex(7);
    EXPECT_EQ(8u, part.GetLastSegmentIndex());
    RefCountPtrC<SegmentC> segment;
    EXPECT_EQ(E_FAIL, part.GetSegment(6, segment));
    EXPECT_EQ(E_FAIL, part.GetSegment(9, segment));
    ASSERT_EQ(S_OK, part.GetSegment(8, segment));
    EXPECT_EQ(Plan(3, 10), *segment->GetToPoint());
}

// Twelve segments of mixed kinds go in and come back one by one. Their end points must return
// exactly, their lengths within 1e-9.
TEST(SegmentsPart, EveryElementKindRoundTrips)
{
    SegmentsPartC part;
    const auto chain = MixedChain(12, Plan(1000, 2000));
    for (const auto& segment : chain) {
        ASSERT_FALSE(segment->IsEmpty());
        ASSERT_EQ(S_OK, part.AddSegment(*segment));
    }
    ExpectConsistent(part);
    for (uint32_t i = 0; i < chain.size(); ++i) {
        RefCountPtrC<SegmentC> back;
        ASSERT_EQ(S_OK, part.GetSegment(i, back));
        EXPECT_EQ(chain[i]->GetGeometryType(), back->GetGeometryType());
        EXPECT_NEAR(chain[i]->GetLength(), back->GetLength(), 1e-9) << i;
        EXPECT_EQ(*chain[i]->GetToPoint(), *back->GetToPoint()) << i;
    }

    // The image rebuilds an identical part, as a data object fills one.
    SegmentsPartC copy;
    const std::vector<uint8_t> image = Image(part);
    // A whole image has to be written from position 0. That one write must also restore the
    // segment count and index, because nothing else is set on the copy.
    copy.Seek(0, StreamC::eSeekBegin);
    ASSERT_EQ(S_OK, copy.Write(image.data(), uint32_t(image.size())));
    EXPECT_EQ(image, Image(copy));
    EXPECT_EQ(part.GetSegmentCount(), copy.GetSegmentCount());
    ExpectConsistent(copy);
}

// Each damaged image spoils one thing in an otherwise good one-line part. Write must refuse it and
// leave the fresh target without segments.
TEST(SegmentsPart, WriteRefusesBadImages)
{
    SegmentsPartC part;
    ASSERT_EQ(S_OK, part.AddSegment(LineC(Plan(0, 0), Plan(3, 4))));
    const std::vector<uint8_t> good = Image(part);

    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    std::vector<Case> cases;
    {
        auto bad = good;
        // An entry begins with its four-byte offset, so byte 4 of the first entry is the segment
        // type, which is 8 for a line. The case list takes a copy, so the same buffer can be
        // altered again for type 14.
        bad[56 + 4] = 7;
        cases.push_back({"type 7", bad});
        bad[56 + 4] = 14;
        cases.push_back({"type 14", bad});
    }
    {
        // An index that would reach half the maximum size.
        auto bad = good;
        // This gives 14944 / 13 + 1 = 1149 + 1 = 1150 entries, whose index ends at 56 + 13 * 1150
        // = 15006, just past 15000. The count sits in the first four bytes, lowest byte first.
        const uint32_t count = (15000 - 56) / 13 + 1;
        for (int i = 0; i < 4; ++i) {
            bad[i] = uint8_t(count >> (8 * i));
        }
        // The buffer grows to hold the whole index, so the image is not refused merely for being
        // shorter than its index, which is a separate case.
        bad.resize(56 + 13 * count + 10, 0);
        cases.push_back({"index too large", bad});
    }
    {
        auto bad = good;
        // With one entry the index ends at byte 69. An offset of 29931 counted from there lands on
        // byte 30000, the first one outside a part of 30000 bytes.
        const uint32_t offset = 30000 - 69;
        for (int i = 0; i < 4; ++i) {
            bad[56 + i] = uint8_t(offset >> (8 * i));
        }
        cases.push_back({"offset beyond the room", bad});
    }
    // Sixty bytes hold the full header but only 4 of the 13 bytes of the entry it announces.
    cases.push_back({"shorter than its index", std::vector<uint8_t>(good.begin(), good.begin() + 60)});
    for (const Case& c : cases) {
        SegmentsPartC target;
        target.Seek(0, StreamC::eSeekBegin);
        EXPECT_EQ(E_INVALIDARG, target.Write(c.image.data(), uint32_t(c.image.size()))) << c.what;
        EXPECT_EQ(0u, target.GetSegmentCount()) << c.what;
    }
    // Inside the index only a whole image may be written.
    part.Seek(20, StreamC::eSeekBegin);
    // Position 20 lies before byte 69, where the index of this one-line part ends. The refused
    // write must leave the stored bytes as they were.
    EXPECT_EQ(E_FAIL, part.Write(good.data(), 4));
    EXPECT_EQ(good, Image(part));
}

// Raw edits of the bytes or coordinates would leave the header, index and lengths out of step with
// the data. The part answers these calls with E_NOTIMPL, and changes go through the segment
// methods.
TEST(SegmentsPart, StreamIsChangedOnlyThroughSegments)
{
    SegmentsPartC part;
    StreamC other(100);
    const uint8_t byte = 0;
    EXPECT_EQ(E_NOTIMPL, part.Cut(1));
    EXPECT_EQ(E_NOTIMPL, part.Insert(&byte, 1, other));
    EXPECT_EQ(E_NOTIMPL, part.Move(TranslationC()));
    EXPECT_EQ(E_NOTIMPL, part.Rotate(RotationC(), nullptr));
    EXPECT_EQ(E_NOTIMPL, part.Scale(ScaleC()));
    EXPECT_EQ(E_NOTIMPL, part.Transform(TransformationC()));
}

TEST(SegmentsPart, InsertTakesThePreviousEndInsideThePart)
{
    SegmentsPartC part;
    part.SetFirstSegmentIndex(10);
    ASSERT_EQ(S_OK, part.AddSegment(LineC(Plan(0, 0), Plan(10, 0))));
    ASSERT_EQ(S_OK, part.AddSegment(LineC(Plan(10, 0), Plan(20, 0))));
    SegmentsPartC spill;
    // It starts as true so that the check for false proves the call wrote it.
    bool moved = true;

    // At the part's first index the new segment keeps its own start.
    ASSERT_EQ(S_OK, part.InsertSegment(LineC(Plan(-5, 0), Plan(0, 3)), 10, spill, moved));
    EXPECT_FALSE(moved);
    RefCountPtrC<SegmentC> segment;
    ASSERT_EQ(S_OK, part.GetSegment(10, segment));
    EXPECT_EQ(Plan(-5, 0), *segment->GetFromPoint());
    ASSERT_EQ(S_OK, part.GetSegment(11, segment));
    // The old first line now starts at the new one's end, (0, 3), and still ends at (10, 0). Its
    // length changes from 10 to hypot(10, 3), so an insertion must also update the entry after it.
    EXPECT_EQ(Plan(0, 3), *segment->GetFromPoint());
    EXPECT_DOUBLE_EQ(std::hypot(10.0, 3.0), segment->GetLength());
    ExpectConsistent(part, "first");

    // Further in it starts where the previous segment ends, and the stored
    // length is that of what was stored.
    ASSERT_EQ(S_OK, part.InsertSegment(LineC(Plan(99, 99), Plan(15, 5)), 12, spill, moved));
    ASSERT_EQ(S_OK, part.GetSegment(12, segment));
    EXPECT_EQ(Plan(10, 0), *segment->GetFromPoint());
    EXPECT_DOUBLE_EQ(std::hypot(5.0, 5.0), segment->GetLength());
    ASSERT_EQ(S_OK, part.GetSegment(13, segment));
    EXPECT_EQ(Plan(15, 5), *segment->GetFromPoint());
    EXPECT_EQ(4u, part.GetSegmentCount());
    ExpectConsistent(part, "inside");
    // Four segments occupy 10 to 13. Index 14 is one past the last, and InsertSegment does not
    // append there; AddSegment does that.
    EXPECT_EQ(E_FAIL, part.InsertSegment(LineC(Plan(0, 0), Plan(1, 1)), 14, spill, moved));
}

// Ranges at the head, in the middle and at the tail are removed from nine segments, since each
// leaves a different neighbour to be joined up.
TEST(SegmentsPart, RemovalsKeepTheImageConsistent)
{
    const auto chain = MixedChain(9, Plan(0, 0));
    struct Case {
        const char* what;
        uint32_t first;
        uint32_t count;
    };
    for (const Case& c : {Case{"head", 0, 2}, Case{"middle", 3, 3}, Case{"tail", 6, 3}, Case{"one", 4, 1}}) {
        SegmentsPartC part;
        for (const auto& segment : chain) {
            ASSERT_EQ(S_OK, part.AddSegment(*segment));
        }
        ASSERT_EQ(S_OK, part.RemoveSegments(c.first, c.count)) << c.what;
        EXPECT_EQ(9u - c.count, part.GetSegmentCount()) << c.what;
        ExpectConsistent(part, c.what);
        // The segment after the range starts where the range started.
        if (c.first + c.count < 9) {
            // Removing 3, 4 and 5 puts old segment 6 at index 3, and it now starts where old
            // segment 3 started. The tail case has no following segment and skips this.
            RefCountPtrC<SegmentC> next;
            ASSERT_EQ(S_OK, part.GetSegment(c.first, next));
            EXPECT_EQ(*chain[c.first]->GetFromPoint(), *next->GetFromPoint()) << c.what;
        }
    }
    SegmentsPartC part;
    ASSERT_EQ(S_OK, part.AddSegment(*chain[0]));
    // A range must name at least one segment and may not run past the end; this part holds just
    // one.
    EXPECT_EQ(E_INVALIDARG, part.RemoveSegments(0, 0));
    EXPECT_EQ(E_INVALIDARG, part.RemoveSegments(0, 2));
}

// An emptied part drops its ID and first index back to 0 and shrinks to the bare header. A caller
// that wants to keep the part's place must save both values first.
TEST(SegmentsPart, RemovingEverythingResetsThePlaceInTheList)
{
    SegmentsPartC part;
    part.SetID(12);
    part.SetFirstSegmentIndex(40);
    ASSERT_EQ(S_OK, part.AddSegment(LineC(Plan(0, 0), Plan(1, 0))));
    ASSERT_EQ(S_OK, part.AddSegment(LineC(Plan(1, 0), Plan(2, 0))));
    ASSERT_EQ(S_OK, part.RemoveSegments(40, 2));
    EXPECT_EQ(0, part.GetID());
    EXPECT_EQ(0u, part.GetFirstSegmentIndex());
    EXPECT_EQ(56u, part.GetSize());

    part.SetID(12);
    part.SetFirstSegmentIndex(40);
    ASSERT_EQ(S_OK, part.AddSegment(LineC(Plan(0, 0), Plan(1, 0))));
    SegmentsPartC spill;
    bool moved = false;
    // Replacing the only segment loses the place as well, so the new line is found at index 0 and
    // not at 40. With no previous segment in the part it keeps its own start (5, 5).
    ASSERT_EQ(S_OK, part.UpdateSegment(40, LineC(Plan(5, 5), Plan(6, 6)), spill, moved));
    EXPECT_EQ(0, part.GetID());
    EXPECT_EQ(0u, part.GetFirstSegmentIndex());
    RefCountPtrC<SegmentC> segment;
    ASSERT_EQ(S_OK, part.GetSegment(0, segment));
    EXPECT_EQ(Plan(5, 5), *segment->GetFromPoint());
}

TEST(SegmentsPart, EnvelopeShrinksOnlyWhenABoundaryGoes)
{
    SegmentsPartC part;
    ASSERT_EQ(S_OK, part.AddSegment(LineC(Plan(0, 0), Plan(10, 10))));
    ASSERT_EQ(S_OK, part.AddSegment(LineC(Plan(10, 10), Plan(4, 5))));
    ASSERT_EQ(S_OK, part.AddSegment(LineC(Plan(4, 5), Plan(6, 6))));
    ASSERT_EQ(S_OK, part.AddSegment(LineC(Plan(6, 6), Plan(20, 1))));
    // This takes out the line from (4, 5) to (6, 6). The last line then runs from (4, 5) to (20,
    // 1), so the maximum X stays 20.
    ASSERT_EQ(S_OK, part.RemoveSegments(2, 1));
    EnvelopeC envelope;
    ASSERT_EQ(S_OK, part.GetEnvelope(envelope));
    EXPECT_EQ(20.0, envelope.GetXMax());
    // The last segment holds the maximum X: its removal rebuilds the envelope.
    ASSERT_EQ(S_OK, part.RemoveSegments(2, 1));
    ASSERT_EQ(S_OK, part.GetEnvelope(envelope));
    // What is left runs through (0, 0), (10, 10) and (4, 5), giving an X range of 0 to 10.
    EXPECT_EQ(10.0, envelope.GetXMax());
    EXPECT_EQ(0.0, envelope.GetXMin());
    ExpectConsistent(part);
}

TEST(SegmentsPart, FullPartReportsAndOverflowsIntoTheSpill)
{
    SegmentsPartC part;
    part.SetID(5);
    part.SetFirstSegmentIndex(100);
    Point3DC from = Plan(0, 0);
    uint32_t added = 0;
    // The segment that meets GMP_E_PART_FULL is not counted, so added equals the number of
    // segments stored. Any other failure ends the test.
    for (;; ++added) {
        const auto segment = MixedSegment(added, from);
        const int32_t result = part.AddSegment(*segment);
        if (result == GMP_E_PART_FULL) {
            break;
        }
        ASSERT_EQ(S_OK, result);
        from = *segment->GetToPoint();
    }
    ASSERT_GT(added, 50u);
    EXPECT_LE(part.GetSize(), part.GetMaxSize());
    ExpectConsistent(part, "full");

    struct Case {
        const char* what;
        uint32_t local;
    };
    for (const Case& c : {Case{"near the end", added - 2}, Case{"middle", added / 2}, Case{"start", 0}}) {
        // Each case works on its own copy, so the full part stays available for the next one.
        SegmentsPartC full(part);
        SegmentsPartC spill;
        bool moved = false;
        const uint32_t index = 100 + c.local;
        RefCountPtrC<SegmentC> before;
        ASSERT_EQ(S_OK, full.GetSegment(index, before));
        // The new segment starts where the displaced one started, so the joint before it must
        // still match after the insertion.
        const auto inserted = MixedSegment(1, *before->GetFromPoint());
        ASSERT_EQ(S_OK, full.InsertSegment(*inserted, index, spill, moved)) << c.what;
        EXPECT_TRUE(moved) << c.what;
        EXPECT_EQ(5, full.GetID()) << c.what;
        EXPECT_EQ(100u, full.GetFirstSegmentIndex()) << c.what;
        // Nothing may be lost or stored twice: the two parts together hold the old segments and
        // the new one. The first part keeps its ID and first index even when the insertion is at
        // its start.
        EXPECT_EQ(added + 1, full.GetSegmentCount() + spill.GetSegmentCount()) << c.what;
        // The spill continues the numbering of the first part. If that part is left empty its last
        // index equals its first, so no 1 is added.
        spill.SetFirstSegmentIndex(full.GetLastSegmentIndex() + (full.GetSegmentCount() != 0 ? 1 : 0));
        ExpectConsistent(full, c.what);
        ExpectConsistent(spill, c.what);
        // Read in order, the two parts hold the list with the new segment
        // in its place and the next one starting at its end.
        std::vector<RefCountPtrC<SegmentC>> list;
        for (SegmentsPartC* p : {&full, &spill}) {
            for (uint32_t k = 0; k < p->GetSegmentCount(); ++k) {
                RefCountPtrC<SegmentC> s;
                ASSERT_EQ(S_OK, p->GetSegment(p->GetFirstSegmentIndex() + k, s));
                list.push_back(s);
            }
        }
        ASSERT_EQ(added + 1, list.size());
        EXPECT_EQ(*inserted->GetToPoint(), *list[c.local]->GetToPoint()) << c.what;
        EXPECT_EQ(*inserted->GetToPoint(), *list[c.local + 1]->GetFromPoint()) << c.what;
        // Every joint is checked, including the one between the two parts, where the shared vertex
        // has to be stored in both.
        for (size_t k = 1; k < list.size(); ++k) {
            EXPECT_EQ(*list[k - 1]->GetToPoint(), *list[k]->GetFromPoint()) << c.what << " at " << k;
        }
    }
}

TEST(SegmentsPart, CopiesAreIndependent)
{
    SegmentsPartC part;
    part.SetID(3);
    ASSERT_EQ(S_OK, part.AddSegment(LineC(Plan(0, 0), Plan(1, 0))));
    // The copy takes over the stored bytes and the ID, but adding to it must leave the source with
    // its single segment.
    SegmentsPartC copy(part);
    EXPECT_EQ(Image(part), Image(copy));
    EXPECT_EQ(3, copy.GetID());
    ASSERT_EQ(S_OK, copy.AddSegment(LineC(Plan(1, 0), Plan(2, 0))));
    EXPECT_EQ(1u, part.GetSegmentCount());
    part = copy;
    EXPECT_EQ(Image(part), Image(copy));
    ExpectConsistent(part);
}

} // namespace
