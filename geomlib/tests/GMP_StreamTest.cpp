// Memory stream and the 6-byte object frame.
#include "GMP_PersistStream.h"
#include "GMP_Result.h"
#include "GMP_Stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using GMP::StreamC;

// Returns the whole stream as a vector and puts the position back afterwards, so a test can
// inspect the bytes halfway through and carry on from the same place.
std::vector<uint8_t> content(StreamC& s)
{
    // Must be taken before the next line, which moves the position.
    const void* pos = s.Seek(0, StreamC::eSeekCurrent);
    // The inner seek does two jobs: it gives the base address to subtract, and it rewinds so that
    // the read below starts at the first byte.
    const long offset = pos == nullptr ? 0 : static_cast<const uint8_t*>(pos) - static_cast<uint8_t*>(s.Seek(0, StreamC::eSeekBegin));
    std::vector<uint8_t> bytes(s.GetSize());
    // An empty vector may have a null data pointer, and Read answers a null target with E_POINTER.
    if (!bytes.empty()) {
        EXPECT_EQ(s.Read(bytes.data(), uint32_t(bytes.size())), GMP::S_OK);
    }
    // GapAndCut depends on this: its last Cut is judged from offset 4, after the content has been
    // read.
    s.Seek(int32_t(offset), StreamC::eSeekBegin);
    return bytes;
}

// Consecutive byte values starting at first, wrapping after 255, so a misplaced byte or block
// shows up in a comparison. For example, sequence(5, 1) gives 1, 2, 3, 4, 5.
std::vector<uint8_t> sequence(uint32_t n, uint8_t first = 0)
{
    std::vector<uint8_t> v(n);
    for (uint32_t i = 0; i < n; ++i) {
        v[i] = uint8_t(first + i);
    }
    return v;
}

// Counts moves of the buffer, the hook derived streams rely on.
class WatchedStream : public StreamC {
public:
    using StreamC::StreamC;
    using StreamC::SetNewSize;
    void OnMemoryReallocated() override { ++reallocations; }
    int reallocations = 0;
};

TEST(GmpStream, MaximumSizeBoundsWrites)
{
    StreamC s;
    const uint8_t byte = 7;
    // A default-constructed stream has no room until SetMaxSize is called.
    EXPECT_EQ(s.Write(&byte, 1), GMP::E_FAIL);
    ASSERT_EQ(s.SetMaxSize(10), GMP::S_OK);
    EXPECT_EQ(s.Write(&byte, 1), GMP::S_OK);
    EXPECT_EQ(s.GetSize(), 1u);
    EXPECT_EQ(s.GetUnusedSize(), 9u);
    EXPECT_TRUE(s.IsDirty());
    const std::vector<uint8_t> ten = sequence(10);
    // The refused write must store nothing: the nine-byte write after it fits only if all nine
    // bytes are still free.
    EXPECT_EQ(s.Write(ten.data(), 10), GMP::E_FAIL) << "one byte written, nine left";
    EXPECT_EQ(s.Write(ten.data(), 9), GMP::S_OK);
    // The stream is full by now, so E_POINTER rather than E_FAIL shows that the null pointer is
    // reported ahead of the lack of room.
    EXPECT_EQ(s.Write(nullptr, 1), GMP::E_POINTER);
}

TEST(GmpStream, GrowthKeepsContentAndPosition)
{
    WatchedStream s(100000);
    const std::vector<uint8_t> data = sequence(7000, 3);
    // Ten writes of 700 bytes instead of one, so that the buffer has to grow while it already
    // holds data.
    for (uint32_t off = 0; off < data.size(); off += 700) {
        ASSERT_EQ(s.Write(data.data() + off, 700), GMP::S_OK);
    }
    // Only a lower bound, which leaves the growth step free to change.
    EXPECT_GE(s.reallocations, 1);
    EXPECT_EQ(content(s), data);
    EXPECT_EQ(s.Seek(0, StreamC::eSeekCurrent), s.Seek(0, StreamC::eSeekEnd));
}

TEST(GmpStream, ReadAndSeekEdges)
{
    StreamC s(100);
    const std::vector<uint8_t> data = sequence(10);
    ASSERT_EQ(s.Write(data.data(), 10), GMP::S_OK);
    // Base address for the pointer comparisons below. It stays valid because nothing after it
    // writes to the stream.
    auto* start = static_cast<uint8_t*>(s.Seek(0, StreamC::eSeekBegin));
    ASSERT_NE(start, nullptr);
    // The end position, one past the last byte, is a legal target; one byte further is not.
    EXPECT_EQ(s.Seek(0, StreamC::eSeekEnd), start + 10);
    // Leaves the position at 7. The five failing seeks that follow must not move it, as the read
    // checks then confirm.
    EXPECT_EQ(s.Seek(-3, StreamC::eSeekEnd), start + 7);
    EXPECT_EQ(s.Seek(1, StreamC::eSeekEnd), nullptr);
    EXPECT_EQ(s.Seek(-11, StreamC::eSeekEnd), nullptr);
    EXPECT_EQ(s.Seek(11, StreamC::eSeekBegin), nullptr);
    EXPECT_EQ(s.Seek(-8, StreamC::eSeekCurrent), nullptr) << "from offset 7";
    EXPECT_EQ(s.Seek(0, StreamC::StreamSeek(3)), nullptr);

    uint8_t four[4] = {};
    EXPECT_EQ(s.Read(four, 4), GMP::E_FAIL) << "three bytes left";
    EXPECT_EQ(s.Seek(0, StreamC::eSeekCurrent), start + 7) << "a failed read leaves the position";
    EXPECT_EQ(s.Read(four, 3), GMP::S_OK);
    // The three bytes read are 7, 8 and 9.
    EXPECT_EQ(four[2], 9);
    EXPECT_EQ(s.Read(nullptr, 1), GMP::E_POINTER);
}

// With 95 bytes stored and 10 inserted at offset 20, the result would be 105 bytes. The maximum is
// 100, so the last five bytes, 90 to 94, go to the overflow stream and the 70 bytes between move
// back by ten.
TEST(GmpStream, InsertWithOverflowEndsAtTheMaximum)
{
    StreamC s(100);
    const std::vector<uint8_t> data = sequence(95);
    ASSERT_EQ(s.Write(data.data(), 95), GMP::S_OK);
    ASSERT_NE(s.Seek(20, StreamC::eSeekBegin), nullptr);
    StreamC overflow(100);
    const std::vector<uint8_t> gap(10, 0xEE);
    ASSERT_EQ(s.Insert(gap.data(), 10, overflow), GMP::S_OK);
    EXPECT_EQ(s.GetSize(), 100u);
    std::vector<uint8_t> expected(data.begin(), data.begin() + 20);
    expected.insert(expected.end(), gap.begin(), gap.end());
    expected.insert(expected.end(), data.begin() + 20, data.begin() + 90);
    EXPECT_EQ(content(s), expected);
    EXPECT_EQ(content(overflow), std::vector<uint8_t>(data.begin() + 90, data.end()));

    ASSERT_NE(s.Seek(95, StreamC::eSeekBegin), nullptr);
    // The overflow stream takes only displaced old bytes, never part of the inserted block, so 95
    // + 10 > 100 fails even though one is supplied.
    EXPECT_EQ(s.Insert(gap.data(), 10, overflow), GMP::E_FAIL) << "offset + length beyond the maximum";
}

TEST(GmpStream, GapAndCut)
{
    StreamC s(50);
    const std::vector<uint8_t> data = sequence(10);
    ASSERT_EQ(s.Write(data.data(), 10), GMP::S_OK);
    ASSERT_NE(s.Seek(4, StreamC::eSeekBegin), nullptr);
    // Cleared after the write so that the check below sees only the effect of opening the gap,
    // which does not mark the stream dirty.
    s.SetDirty(false);
    ASSERT_EQ(s.Insert(5u), GMP::S_OK);
    EXPECT_EQ(s.GetSize(), 15u);
    EXPECT_FALSE(s.IsDirty());
    // Works without a seek because Insert leaves the position at the start of the gap, offset 4.
    // Cutting the same five bytes restores the original data.
    ASSERT_EQ(s.Cut(5), GMP::S_OK);
    EXPECT_EQ(content(s), data);
    EXPECT_EQ(s.Cut(7), GMP::E_FAIL) << "six bytes follow the position";
    // 10 + 47 = 57 exceeds the maximum of 50, and without an overflow stream nothing can be pushed
    // out.
    EXPECT_EQ(s.Insert(47u), GMP::E_FAIL);
}

TEST(GmpStream, AssignmentMakesAFullCopy)
{
    StreamC big(200);
    const std::vector<uint8_t> hundred = sequence(100);
    ASSERT_EQ(big.Write(hundred.data(), 100), GMP::S_OK);
    StreamC small(100);
    const std::vector<uint8_t> fifty = sequence(50, 100);
    ASSERT_EQ(small.Write(fifty.data(), 50), GMP::S_OK);
    ASSERT_NE(small.Seek(20, StreamC::eSeekBegin), nullptr);
    big = small;
    EXPECT_EQ(big.GetSize(), 50u);
    // The maximum becomes the number of bytes copied, neither the source's own maximum of 100 nor
    // the target's former 200.
    EXPECT_EQ(big.GetMaxSize(), 50u);
    uint8_t at = 0;
    ASSERT_EQ(big.Read(&at, 1), GMP::S_OK);
    // The source bytes start at 100, so offset 20 holds 120.
    EXPECT_EQ(at, 120) << "positioned where the other was";
    EXPECT_EQ(content(big), fifty);

    StreamC empty(10);
    big = empty;
    EXPECT_EQ(big.GetSize(), 0u);
}

TEST(GmpStream, AppendingAnotherStream)
{
    StreamC target(12);
    StreamC part(10);
    const std::vector<uint8_t> data = sequence(5, 1);
    ASSERT_EQ(part.Write(data.data(), 5), GMP::S_OK);
    // The position of part is at its end after the write, yet all five of its bytes are appended.
    target += part;
    // The result is dropped on purpose: operator+ appends to target itself, which brings the size
    // to 10.
    target + part;
    EXPECT_EQ(target.GetSize(), 10u);
    target += part;  // two bytes of room left: nothing happens
    EXPECT_EQ(target.GetSize(), 10u);
    EXPECT_EQ(part.Seek(0, StreamC::eSeekCurrent), part.Seek(0, StreamC::eSeekEnd));
}

TEST(GmpStream, ForeignBufferIsNeverGrown)
{
    std::vector<uint8_t> block = sequence(8);
    // The false leaves ownership with the vector, which releases the block itself. The stream
    // works directly on that memory, so block must outlive its use here.
    StreamC s(block.data(), 8, false);
    EXPECT_EQ(s.GetSize(), 8u);
    EXPECT_EQ(s.GetMaxSize(), 8u);
    const uint8_t byte = 0xAA;
    // The position starts at 0, so this overwrites the first byte and the size stays 8.
    ASSERT_EQ(s.Write(&byte, 1), GMP::S_OK);
    EXPECT_EQ(block[0], 0xAA);
    // Raising the maximum is accepted but gives no room, because the stream may not reallocate
    // memory it does not own.
    ASSERT_EQ(s.SetMaxSize(16), GMP::S_OK);
    ASSERT_NE(s.Seek(0, StreamC::eSeekEnd), nullptr);
    EXPECT_EQ(s.Write(&byte, 1), GMP::E_FAIL);
    EXPECT_EQ(s.GetSize(), 8u);

    // Not released in the test, since the true passed to Attach hands ownership to the stream.
    auto* owned = static_cast<uint8_t*>(std::malloc(4));
    s.Attach(owned, 4, true);  // freed by the stream
    EXPECT_EQ(s.GetSize(), 4u);
}

TEST(GmpStream, NewSizeShrinksOrMakesRoom)
{
    WatchedStream s(3000);
    const std::vector<uint8_t> data = sequence(100);
    ASSERT_EQ(s.Write(data.data(), 100), GMP::S_OK);
    s.SetDirty(false);
    // Cuts 100 bytes to 40 while the position is still at 100, beyond the new end.
    ASSERT_NE(s.SetNewSize(40, StreamC::eSeekBegin), nullptr);
    EXPECT_EQ(s.GetSize(), 40u);
    EXPECT_TRUE(s.IsDirty());
    EXPECT_EQ(s.Seek(0, StreamC::eSeekCurrent), s.Seek(0, StreamC::eSeekBegin)) << "position beyond the size moved";
    ASSERT_NE(s.SetNewSize(2500, StreamC::eSeekBegin), nullptr);
    EXPECT_EQ(s.GetSize(), 40u) << "a larger size only makes room";
    EXPECT_EQ(s.SetNewSize(3001, StreamC::eSeekBegin), nullptr);
    // Relative to the end the offset may shrink the stream but not extend it; -10 below takes 40
    // to 30.
    EXPECT_EQ(s.SetNewSize(1, StreamC::eSeekEnd), nullptr);
    ASSERT_NE(s.SetNewSize(-10, StreamC::eSeekEnd), nullptr);
    EXPECT_EQ(s.GetSize(), 30u);
}

// A persistent object with a version and a body of `fields` 32-bit words.
class Counter : public GMP::PersistStreamC {
public:
    Counter(unsigned char major, unsigned char minor, int fields) : m_major(major), m_minor(minor), m_fields(fields) {}
    void GetVersion(unsigned char& major, unsigned char& minor) const override
    {
        major = m_major;
        minor = m_minor;
    }
    // Header included: two fields give 6 + 2 * 4 = 14. The frame stores this total, not the body
    // length alone.
    uint32_t GetStreamSize() const override { return GetStreamHeaderSize() + 4 * uint32_t(m_fields); }
    // Writes the frame, then the words value, value + 1 and so on. When overwriting, storedSize
    // receives the size of the existing slot, which the final adjustment uses to reach the next
    // object.
    int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override
    {
        uint32_t storedSize = 0;
        int32_t rc = PrepareStreamToSaveObject(stream, asNew, storedSize);
        for (int i = 0; rc == GMP::S_OK && i < m_fields; ++i) {
            const int32_t v = value + i;
            rc = stream.Write(&v, 4);
        }
        if (rc != GMP::S_OK) {
            return rc;
        }
        // Needed only when overwriting: a smaller body ends inside the old slot, and the next
        // object starts at the slot's end. A newly written object has no slack.
        if (!asNew && (rc = AdjustStreamPointer(stream, storedSize)) != GMP::S_OK) {
            return rc;
        }
        // Comes last so that a failed write returns before the base class can clear the changed
        // flag.
        return PersistStreamC::Save(stream, asNew, clearChanged);
    }
    // Reads only as many words as this object has fields and then steps to the end of the stored
    // slot, which is how an older reader passes over fields appended by a newer minor version.
    int32_t Load(StreamC& stream) override
    {
        unsigned char major = 0;
        unsigned char minor = 0;
        uint32_t storedSize = 0;
        int32_t rc = PrepareStreamToLoadObject(stream, major, minor, storedSize);
        if (rc == GMP::S_OK) {
            rc = stream.Read(&value, 4);
        }
        int32_t skip = 0;
        // Starts at 1 because the first word went into value. The others are read only to advance
        // the position.
        for (int i = 1; rc == GMP::S_OK && i < m_fields; ++i) {
            rc = stream.Read(&skip, 4);
        }
        if (rc != GMP::S_OK) {
            return rc;
        }
        SetDirty(false);
        // Can still fail when the slot claims more bytes than the stream holds; value has already
        // been replaced by then.
        return AdjustStreamPointer(stream, storedSize);
    }
    int32_t value = 0;

private:
    unsigned char m_major;
    unsigned char m_minor;
    int m_fields;
};

TEST(GmpPersistStream, FrameIsVersionWordThenStoredSize)
{
    StreamC s(1000);
    Counter c(1, 0, 2);
    c.value = 0x01020304;
    c.SetDirty(true);
    ASSERT_EQ(c.Save(s, true, true), GMP::S_OK);
    EXPECT_FALSE(c.IsDirty());
    const std::vector<uint8_t> bytes = content(s);
    ASSERT_EQ(bytes.size(), 14u);
    // The version word is 0x0100, major in the high byte, stored low byte first. The size in bytes
    // 2 to 5 and the body words use the same byte order.
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x01);
    EXPECT_EQ(bytes[2], 14);
    EXPECT_EQ(bytes[3] | bytes[4] | bytes[5], 0);
    EXPECT_EQ(bytes[6], 0x04);
    EXPECT_EQ(GMP::PersistStreamC::GetStreamHeaderSize(), 6u);
}

TEST(GmpPersistStream, OverwritingInPlaceKeepsOrMovesTheNeighbours)
{
    StreamC s(1000);
    Counter first(1, 0, 3);
    Counter second(1, 0, 1);
    first.value = 10;
    second.value = 77;
    ASSERT_EQ(first.Save(s, true, true), GMP::S_OK);
    ASSERT_EQ(second.Save(s, true, true), GMP::S_OK);

    // Shrunk body: old header and size stay, the slack is skipped.
    Counter shrunk(1, 0, 1);
    shrunk.value = 11;
    ASSERT_NE(s.Seek(0, StreamC::eSeekBegin), nullptr);
    ASSERT_EQ(shrunk.Save(s, false, true), GMP::S_OK);
    // The slots are 6 + 12 = 18 and 6 + 4 = 10 bytes. The shrunk object needs only 10 of its 18,
    // so the total stays 28.
    EXPECT_EQ(s.GetSize(), 28u);
    ASSERT_NE(s.Seek(0, StreamC::eSeekBegin), nullptr);
    Counter reader(1, 0, 1);
    ASSERT_EQ(reader.Load(s), GMP::S_OK);
    EXPECT_EQ(reader.value, 11);
    ASSERT_EQ(reader.Load(s), GMP::S_OK) << "positioned at the next object";
    EXPECT_EQ(reader.value, 77);

    // Grown body: the objects behind move back.
    Counter grown(1, 0, 5);
    grown.value = 12;
    ASSERT_NE(s.Seek(0, StreamC::eSeekBegin), nullptr);
    ASSERT_EQ(grown.Save(s, false, true), GMP::S_OK);
    // The grown object needs 6 + 20 = 26 bytes in a slot of 18, so the second object moves back by
    // 8 and 28 becomes 36.
    EXPECT_EQ(s.GetSize(), 36u);
    ASSERT_NE(s.Seek(0, StreamC::eSeekBegin), nullptr);
    Counter big(1, 0, 5);
    ASSERT_EQ(big.Load(s), GMP::S_OK);
    EXPECT_EQ(big.value, 12);
    ASSERT_EQ(reader.Load(s), GMP::S_OK);
    EXPECT_EQ(reader.value, 77);
}

// A slot that says it is longer than what the stream still holds cannot be
// stepped over: the load fails instead of leaving the position short.
TEST(GmpPersistStream, ASlotCutShortIsAFailedLoad)
{
    WatchedStream s(1000);
    Counter newer(1, 3, 4);
    newer.value = 5;
    ASSERT_EQ(newer.Save(s, true, true), GMP::S_OK);
    // Removes two of the four body words: 22 bytes become 14, while the frame still says 22.
    ASSERT_NE(s.SetNewSize(-8, StreamC::eSeekEnd), nullptr);
    ASSERT_EQ(s.GetSize(), 14u);
    ASSERT_NE(s.Seek(0, StreamC::eSeekBegin), nullptr);
    Counter older(1, 0, 1);
    // The header and the single field are read up to offset 10 without trouble; only the step to
    // offset 22 fails.
    EXPECT_EQ(older.Load(s), GMP::E_FAIL);
    EXPECT_EQ(older.value, 5);
}

TEST(GmpPersistStream, MinorVersionsReadAcrossMajorVersionsDoNot)
{
    StreamC s(1000);
    Counter newer(1, 3, 4);  // appended fields in a newer minor version
    newer.value = 5;
    Counter after(1, 0, 1);
    after.value = 6;
    ASSERT_EQ(newer.Save(s, true, true), GMP::S_OK);
    ASSERT_EQ(after.Save(s, true, true), GMP::S_OK);
    ASSERT_NE(s.Seek(0, StreamC::eSeekBegin), nullptr);
    Counter older(1, 0, 1);
    ASSERT_EQ(older.Load(s), GMP::S_OK);
    EXPECT_EQ(older.value, 5);
    // Succeeds only if the first load stopped at offset 22, having skipped the 12 bytes of the
    // three fields it does not know.
    ASSERT_EQ(older.Load(s), GMP::S_OK);
    EXPECT_EQ(older.value, 6);

    StreamC v2(100);
    Counter major2(2, 0, 1);
    ASSERT_EQ(major2.Save(v2, true, true), GMP::S_OK);
    ASSERT_NE(v2.Seek(0, StreamC::eSeekBegin), nullptr);
    // The body layout would fit, so the refusal comes from the major version alone.
    EXPECT_EQ(older.Load(v2), GMP::E_FAIL);
}

}  // namespace
