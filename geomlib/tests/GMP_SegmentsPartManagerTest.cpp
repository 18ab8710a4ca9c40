// Segment part managers: the part table over a data file, its totals, its
// persisted form, and the transactions of the stored-feature manager.

#include "GMP_DataFile.h"
#include "GMP_Envelope.h"
#include "GMP_Result.h"
#include "GMP_SegmentsPart.h"
#include "GMP_SegmentsPartManager.h"
#include "GMP_SegmentsPartManagerST4.h"
#include "GMP_SpatialReference.h"
#include "GMP_Stream.h"
#include "GMP_TestSegments.h"
#include "GMP_TestStreams.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace GMP;
using namespace GMP::test;

// A part of `count` lines continuing along X from `x`.
SegmentsPartC LinePart(uint32_t count, double x, double y = 0.0)
{
    // Line i runs from x + i to x + i + 1, so a part has the length `count`, and parts join up
    // when the next one starts at x + count.
    SegmentsPartC part;
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(S_OK, part.AddSegment(LineC(Plan(x + i, y), Plan(x + i + 1, y))));
    }
    return part;
}

bool ObjectExists(DataFileC& file, int32_t id)
{
    DataObjectC object;
    // Every result other than S_OK counts as absent, so a read error looks the same as a deleted
    // object.
    return file.GetObjectByID(id, object) == S_OK;
}

class PartManager : public ::testing::Test {
protected:
    void SetUp() override { UseTestSwapFile(); }

    // Parts of 4, 5 and 6 lines.
    void AddThreeParts(SegmentsPartManagerC& manager)
    {
        // Each part starts where the one before ended: 0 to 4, 4 to 9, 9 to 15. Segment k thus
        // runs from X = k to k + 1, which the tests use to recognise it.
        double x = 0.0;
        for (uint32_t count : {4u, 5u, 6u}) {
            SegmentsPartC part = LinePart(count, x);
            ASSERT_EQ(S_OK, manager.AddPart(part));
            x += count;
        }
    }
};

TEST_F(PartManager, NewManagerIsEmpty)
{
    SegmentsPartManagerC manager;
    EXPECT_EQ(0u, manager.GetPartCount());
    EXPECT_EQ(0u, manager.GetSegmentCount());
    // Zero is also the answer for a manager with a single segment, so emptiness has to be read
    // from the counts.
    EXPECT_EQ(0u, manager.GetLastSegmentIndex());
    EXPECT_EQ(30000u, manager.GetMaxPartSize());
    EnvelopeC envelope;
    // Without parts there is no extent to report, and the call fails instead of handing back an
    // empty envelope.
    EXPECT_EQ(E_FAIL, manager.GetEnvelope(envelope));
    EXPECT_EQ(S_OK, manager.RemoveAllParts());
    EXPECT_TRUE(manager.IsDirty());
    // No file was set, yet there is one: the plain manager provides its own.
    EXPECT_NE(nullptr, manager.GetDataFile());
}

TEST_F(PartManager, PartsAreFoundByIndexAndBySegment)
{
    SegmentsPartManagerC manager;
    AddThreeParts(manager);
    EXPECT_EQ(15u, manager.GetSegmentCount());
    EXPECT_EQ(14u, manager.GetLastSegmentIndex());
    EXPECT_DOUBLE_EQ(15.0, manager.GetLength());
    SegmentsPartC part;
    // Segment 4 is the first one behind the four of part 0, the boundary where an off-by-one would
    // pick the wrong part. Part 1 covers 4 to 8 and part 2 covers 9 to 14.
    ASSERT_EQ(S_OK, manager.GetPartBySegmentIndex(4, part));
    EXPECT_EQ(4u, part.GetFirstSegmentIndex());
    EXPECT_EQ(5u, part.GetSegmentCount());
    RefCountPtrC<SegmentC> segment;
    // A part is asked with the index that counts through all parts, not with one starting at zero:
    // 8 is the last of its five segments.
    ASSERT_EQ(S_OK, part.GetSegment(8, segment));
    EXPECT_EQ(Plan(8, 0), *segment->GetFromPoint());
    // Indexes end at 14, so 15 is the first that belongs to no part.
    EXPECT_EQ(E_FAIL, manager.GetPartBySegmentIndex(15, part));
    ASSERT_EQ(S_OK, manager.GetPart(2, part));
    EXPECT_EQ(9u, part.GetFirstSegmentIndex());
    SegmentsPartManagerC::_PARTINFO info;
    ASSERT_EQ(S_OK, manager.GetPartInfo(2, info));
    EXPECT_EQ(part.GetID(), info.id);
    EXPECT_EQ(part.GetSize(), info.size);
    EXPECT_EQ(E_FAIL, manager.GetPartInfo(3, info));
    EXPECT_EQ(E_FAIL, manager.GetPartInfoByPartID(-1, info));
    EnvelopeC envelope;
    ASSERT_EQ(S_OK, manager.GetEnvelope(envelope));
    EXPECT_EQ(0.0, envelope.GetXMin());
    EXPECT_EQ(15.0, envelope.GetXMax());
}

TEST_F(PartManager, InsertAndRemoveMoveTheEntries)
{
    SegmentsPartManagerC manager;
    AddThreeParts(manager);
    SegmentsPartManagerC::_PARTINFO second;
    SegmentsPartManagerC::_PARTINFO third;
    ASSERT_EQ(S_OK, manager.GetPartInfo(1, second));
    ASSERT_EQ(S_OK, manager.GetPartInfo(2, third));
    SegmentsPartC inserted = LinePart(2, 100);
    ASSERT_EQ(S_OK, manager.InsertPart(inserted, 1));
    // The index is written back into the caller's part: four segments lie in front of it. Its
    // identifier is set as well and is used further down.
    EXPECT_EQ(4u, inserted.GetFirstSegmentIndex());
    SegmentsPartManagerC::_PARTINFO info;
    ASSERT_EQ(S_OK, manager.GetPartInfo(2, info));
    EXPECT_EQ(second.id, info.id);
    ASSERT_EQ(S_OK, manager.GetPartInfo(3, info));
    EXPECT_EQ(third.id, info.id);
    EXPECT_EQ(17u, manager.GetSegmentCount());

    SegmentsPartManagerC::_PARTINFO first;
    ASSERT_EQ(S_OK, manager.GetPartInfo(0, first));
    // Arguments are the first part and the number of parts. The table holds 4, 2, 5 and 6
    // segments, so 5 + 6 = 11 remain.
    ASSERT_EQ(S_OK, manager.RemoveParts(0, 2));
    EXPECT_EQ(2u, manager.GetPartCount());
    EXPECT_EQ(11u, manager.GetSegmentCount());
    EXPECT_DOUBLE_EQ(11.0, manager.GetLength());
    ASSERT_EQ(S_OK, manager.GetPartInfo(0, info));
    EXPECT_EQ(second.id, info.id);
    DataFileC& file = *manager.GetDataFile();
    // Removing an entry also deletes the stored object, or the file would keep data that no table
    // names.
    EXPECT_FALSE(ObjectExists(file, first.id));
    EXPECT_FALSE(ObjectExists(file, inserted.GetID()));
    // Two parts are left, so two starting at index 1 would reach past the end. A count of zero is
    // refused as well.
    EXPECT_EQ(E_INVALIDARG, manager.RemoveParts(1, 2));
    EXPECT_EQ(E_INVALIDARG, manager.RemoveParts(0, 0));
    // A bad index stores nothing.
    SegmentsPartC late = LinePart(1, 0);
    EXPECT_EQ(E_FAIL, manager.InsertPart(late, 5));
    // An identifier is given when a part is stored. It is still 0, so the index was checked before
    // anything was written.
    EXPECT_EQ(0, late.GetID());
}

TEST_F(PartManager, UpdateRewritesTheEntryAndTotals)
{
    SegmentsPartManagerC manager;
    AddThreeParts(manager);
    SegmentsPartC part;
    ASSERT_EQ(S_OK, manager.GetPart(1, part));
    // Same count, longer segment.
    SegmentsPartC spill;
    bool moved = false;
    // Index 8 is the last line of the part. Its length goes from 1 to 30, so the part has 4 + 30 =
    // 34 while the count stays at 5.
    ASSERT_EQ(S_OK, part.UpdateSegment(8, LineC(Plan(8, 0), Plan(8, 30)), spill, moved));
    EXPECT_EQ(4u, part.GetFirstSegmentIndex());
    // The table takes over the new length and size here, and the total becomes 4 + 34 + 6 = 44.
    ASSERT_EQ(S_OK, manager.UpdatePart(part));
    SegmentsPartManagerC::_PARTINFO info;
    ASSERT_EQ(S_OK, manager.GetPartInfo(1, info));
    EXPECT_EQ(5u, info.count);
    EXPECT_DOUBLE_EQ(34.0, info.length);
    EXPECT_EQ(part.GetSize(), info.size);
    EXPECT_DOUBLE_EQ(4 + 34 + 6, manager.GetLength());
    SegmentsPartC back;
    ASSERT_EQ(S_OK, manager.GetPart(1, back));
    // Compared byte by byte, so the stored object itself must have been rewritten and not just its
    // table entry.
    EXPECT_EQ(Bytes(part), Bytes(back));

    SegmentsPartC stranger = LinePart(1, 0);
    // UpdatePart finds the entry by the part's identifier; one that is not in the table fails and
    // is not added as a new part.
    stranger.SetID(9999);
    EXPECT_EQ(E_FAIL, manager.UpdatePart(stranger));
}

TEST_F(PartManager, SaveAndLoadKeepTheTable)
{
    SegmentsPartManagerC manager;
    AddThreeParts(manager);
    RefCountPtrC<SegmentsPartManagerC> child;
    // The child has its own table: its three segments do not appear in the parent's total of 15,
    // but it is saved and loaded along with the parent.
    ASSERT_EQ(S_OK, manager.CreatePartManager(child));
    SegmentsPartC part = LinePart(3, 50, 50);
    ASSERT_EQ(S_OK, child->AddPart(part));

    StreamC stream(30000);
    ASSERT_EQ(S_OK, manager.Save(stream, true, true));
    EXPECT_EQ(manager.GetStreamSize(), stream.GetSize());
    stream.Seek(0, StreamC::eSeekBegin);
    SegmentsPartManagerC loaded;
    ASSERT_EQ(S_OK, loaded.Load(stream));
    EXPECT_EQ(3u, loaded.GetPartCount());
    EXPECT_EQ(15u, loaded.GetSegmentCount());
    EXPECT_DOUBLE_EQ(15.0, loaded.GetLength());
    // Loading fills the table without marking the manager as changed.
    EXPECT_FALSE(loaded.IsDirty());
    ASSERT_EQ(1u, loaded.GetPartManagerCount());
    RefCountPtrC<SegmentsPartManagerC> loadedChild;
    ASSERT_EQ(S_OK, loaded.GetPartManager(0, loadedChild));
    EXPECT_EQ(3u, loadedChild->GetSegmentCount());
    EnvelopeC envelope;
    ASSERT_EQ(S_OK, loaded.GetEnvelope(envelope));
    EXPECT_EQ(15.0, envelope.GetXMax());
    EXPECT_TRUE(manager.IsEqualObject(&loaded));
    EXPECT_TRUE(manager.IsEqualObject(&manager));
    EXPECT_FALSE(manager.IsEqualObject(nullptr));
    // Five entries grown one by one fit one table block; read back they
    // are counted as held and asked for again, which takes two.
    for (double x : {15.0, 16.0}) {
        SegmentsPartC more = LinePart(1, x);
        ASSERT_EQ(S_OK, manager.AddPart(more));
    }
    StreamC five(30000);
    ASSERT_EQ(S_OK, manager.Save(five, true, false));
    five.Seek(0, StreamC::eSeekBegin);
    SegmentsPartManagerC loadedFive;
    ASSERT_EQ(S_OK, loadedFive.Load(five));
    EXPECT_EQ(17u, loadedFive.GetSegmentCount());
    EXPECT_FALSE(manager.IsEqualObject(&loadedFive));
    SegmentsPartManagerC copy(manager);
    EXPECT_TRUE(manager.IsEqualObject(&copy));
    // The copy leaves the child managers behind and still compares equal, so children take no part
    // in equality.
    EXPECT_EQ(0u, copy.GetPartManagerCount());

    // The version 1.0 form has no envelope: it is rebuilt from the parts.
    std::vector<uint8_t> bytes = Bytes(stream);
    // 6 bytes of header, three table entries of 24 bytes each and a child count of 2 bytes at the
    // end are among the 98 bytes that the old form shares with the new one.
    const uint32_t withoutEnvelope = 6 + 14 + 4 + 24 * 3 + 2;
    std::vector<uint8_t> old;
    AddHeader(old, 1, 0, withoutEnvelope);
    // The first 6 bytes are skipped because the old header written just above takes their place.
    old.insert(old.end(), bytes.begin() + 6, bytes.begin() + withoutEnvelope);
    old[withoutEnvelope - 2] = 0; // no children
    StreamC oldStream(30000);
    Put(oldStream, old);
    SegmentsPartManagerC fromOld;
    ASSERT_EQ(S_OK, fromOld.Load(oldStream));
    ASSERT_EQ(S_OK, fromOld.GetEnvelope(envelope));
    EXPECT_EQ(0.0, envelope.GetXMin());
    EXPECT_EQ(15.0, envelope.GetXMax());

    // A newer table format is refused.
    old[6] = 2;
    // The stream still holds the bytes of the load before and must be emptied before it is filled
    // again.
    oldStream.Clear();
    Put(oldStream, old);
    EXPECT_EQ(E_FAIL, SegmentsPartManagerC().Load(oldStream));
}

TEST_F(PartManager, FailedRemovalKeepsTheTableTrue)
{
    SegmentsPartManagerC manager;
    AddThreeParts(manager);
    SegmentsPartManagerC::_PARTINFO second;
    ASSERT_EQ(S_OK, manager.GetPartInfo(1, second));
    // The second part's object disappears behind the manager's back.
    DataObjectC object;
    ASSERT_EQ(S_OK, manager.GetDataFile()->GetObjectByID(second.id, object));
    ASSERT_EQ(S_OK, object.Delete(false));

    // Parts go one after the other: the first is removed, the second fails because its object is
    // gone, and the third is not reached. That leaves 5 + 6 segments.
    EXPECT_EQ(E_FAIL, manager.RemoveParts(0, 3));
    // The first part went with its entry; the table names the two left.
    ASSERT_EQ(2u, manager.GetPartCount());
    EXPECT_EQ(11u, manager.GetSegmentCount());
    EXPECT_DOUBLE_EQ(11.0, manager.GetLength());
    // The entry without an object is now the first, so this attempt stops at once and removes
    // nothing.
    EXPECT_EQ(E_FAIL, manager.RemoveAllParts());
    EXPECT_EQ(2u, manager.GetPartCount());
    EXPECT_EQ(E_FAIL, manager.RemovePartByID(second.id));
}

class StoredManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = new DataFileC((dir / "features.dat").c_str());
        ASSERT_EQ(S_OK, file->Create(nullptr));
        // The file is set before the first part is added, since a manager of this kind cannot
        // store a part without one.
        ASSERT_EQ(S_OK, manager.SetDataFile(file.Get()));
        double x = 0.0;
        for (uint32_t count : {2u, 3u}) {
            SegmentsPartC part = LinePart(count, x);
            ASSERT_EQ(S_OK, manager.AddPart(part));
            x += count;
        }
    }

    std::set<int32_t> Objects()
    {
        std::set<int32_t> ids;
        // Identifiers are tried one by one up to 63, plenty for the handful these tests create. A
        // test that stores more has to raise the limit.
        for (int32_t id = 1; id < 64; ++id) {
            if (ObjectExists(*file, id)) {
                ids.insert(id);
            }
        }
        return ids;
    }

    std::vector<int32_t> Table()
    {
        std::vector<int32_t> ids;
        SegmentsPartManagerC::_PARTINFO info;
        // The first index without an entry ends the loop, so the list has the order of the table.
        for (uint32_t i = 0; manager.GetPartInfo(i, info) == S_OK; ++i) {
            ids.push_back(info.id);
        }
        return ids;
    }

    // Declared first and so destroyed last: the manager and the file are gone before the directory
    // is.
    TestSupport::TempDir dir{"geomst4"};
    RefCountPtrC<DataFileC> file;
    SegmentsPartManagerST4C manager;
};

TEST_F(StoredManager, TransactionsNeedToBeOpen)
{
    EXPECT_EQ(E_FAIL, manager.CommitTransaction());
    EXPECT_EQ(E_FAIL, manager.AbortTransaction());
    EXPECT_EQ(S_OK, manager.StartTransaction());
    // Transactions do not nest; a second start fails and leaves the first one open, as the commit
    // below shows.
    EXPECT_EQ(E_FAIL, manager.StartTransaction());
    EXPECT_EQ(E_NOTIMPL, manager.RemoveAllParts());
    EXPECT_EQ(E_NOTIMPL, manager.RemoveParts(0, 1));
    EXPECT_EQ(2u, manager.GetPartCount());
    EXPECT_EQ(S_OK, manager.CommitTransaction());
    // A transaction without changes leaves just the two objects from the set-up.
    EXPECT_EQ(std::set<int32_t>({1, 2}), Objects());
}

TEST_F(StoredManager, CommitAndAbortLeaveExactlyOneVersion)
{
    // Taken once, ahead of both rounds, and compared only after the abort.
    const std::vector<int32_t> before = Table();
    struct Case {
        const char* what;
        bool commit;
    };
    // The abort comes first and must restore everything, so the commit starts from the same two
    // parts.
    for (const Case& c : {Case{"abort", false}, Case{"commit", true}}) {
        const std::set<int32_t> objectsBefore = Objects();
        ASSERT_EQ(S_OK, manager.StartTransaction());
        SegmentsPartC added = LinePart(2, 100);
        ASSERT_EQ(S_OK, manager.AddPart(added));
        SegmentsPartC inserted = LinePart(1, 200);
        ASSERT_EQ(S_OK, manager.InsertPart(inserted, 0));
        SegmentsPartC part;
        // With one part inserted in front, index 2 is the second part from the set-up, the one
        // with three lines.
        ASSERT_EQ(S_OK, manager.GetPart(2, part));
        const int32_t oldId = part.GetID();
        SegmentsPartC spill;
        bool moved = false;
        ASSERT_EQ(S_OK, part.UpdateSegment(part.GetFirstSegmentIndex(), LineC(Plan(0, 0), Plan(0, 9)), spill, moved));
        // UpdatePart looks the entry up by identifier, so the part must go in under the one the
        // table knows.
        part.SetID(oldId);
        ASSERT_EQ(S_OK, manager.UpdatePart(part));
        // The new version is stored as an object of its own and the part gets its identifier;
        // overwriting the old object would leave nothing for an abort to go back to.
        EXPECT_NE(oldId, part.GetID());
        // Both versions are kept until the end.
        EXPECT_EQ(5u, manager.GetPartCount()) << c.what;
        EXPECT_TRUE(ObjectExists(*file, oldId)) << c.what;
        ASSERT_EQ(S_OK, c.commit ? manager.CommitTransaction() : manager.AbortTransaction()) << c.what;
        if (c.commit) {
            std::set<int32_t> expected = objectsBefore;
            expected.erase(oldId);
            // After the commit the three new objects stay and only the replaced version is gone.
            expected.insert({added.GetID(), inserted.GetID(), part.GetID()});
            EXPECT_EQ(expected, Objects()) << c.what;
            const std::vector<int32_t> table = Table();
            ASSERT_EQ(4u, table.size());
            EXPECT_EQ(inserted.GetID(), table[0]);
            EXPECT_EQ(part.GetID(), table[2]) << "the new version takes the old one's place";
            EXPECT_EQ(added.GetID(), table[3]);
        } else {
            EXPECT_EQ(objectsBefore, Objects()) << c.what;
            EXPECT_EQ(before, Table()) << c.what;
            // Back to the 2 + 3 segments of the set-up, so the totals are restored along with the
            // table.
            EXPECT_EQ(5u, manager.GetSegmentCount());
        }
    }
}

TEST_F(StoredManager, EqualityFollowsIdentifierAndFile)
{
    SegmentsPartManagerST4C other;
    // Both managers need the same file as well as the same identifier; each is changed in turn
    // below while the other still matches.
    ASSERT_EQ(S_OK, other.SetDataFile(file.Get()));
    manager.SetID(42);
    other.SetID(42);
    EXPECT_TRUE(manager.IsEqualObject(&other));
    other.SetID(43);
    EXPECT_FALSE(manager.IsEqualObject(&other));
    other.SetID(42);
    ASSERT_EQ(S_OK, other.SetDataFile(nullptr));
    EXPECT_FALSE(manager.IsEqualObject(&other));
    SegmentsPartManagerC plain;
    // A manager of the plain kind is not equal to one for stored features.
    EXPECT_FALSE(manager.IsEqualObject(&plain));
}

TEST_F(StoredManager, ChildrenShareTheFile)
{
    RefCountPtrC<SegmentsPartManagerC> first;
    RefCountPtrC<SegmentsPartManagerC> second;
    ASSERT_EQ(S_OK, manager.CreatePartManager(first));
    ASSERT_EQ(S_OK, manager.CreatePartManager(second));
    EXPECT_EQ(file.Get(), first->GetDataFile());
    RefCountPtrC<DataFileC> other = new DataFileC((dir / "other.dat").c_str());
    // Setting the parent's file reaches children that already exist, so parent and children cannot
    // end up in different files.
    ASSERT_EQ(S_OK, manager.SetDataFile(other.Get()));
    EXPECT_EQ(other.Get(), first->GetDataFile());
    EXPECT_EQ(other.Get(), second->GetDataFile());

    SegmentsPartManagerST4C unbound;
    SegmentsPartC part = LinePart(1, 0);
    // Unlike the plain manager, this one has no file until it is given one, and storing a part
    // reports that with a code of its own.
    EXPECT_EQ(E_UNEXPECTED, unbound.AddPart(part));
    SegmentsPartC out;
    EXPECT_EQ(E_FAIL, unbound.GetPart(0, out));
}

} // namespace
