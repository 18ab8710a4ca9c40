/*
 * Checks the generic result block itself: its byte layout, its size accounting, the rules for keys
 * and values, enumeration, and what it tells its observer. Most tests store variants, serialize
 * the block and compare the bytes or the payload size, then read the bytes into a second block.
 * Refused calls are checked by error number and by comparing the block's state before and after.
 * The layout is confirmed by an independent Python packer, and the last test runs random stores
 * against a std::map that predicts each outcome.
 */
#include "ODM_BlobTestSupport.h"
#include "ODM_LockTestSupport.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_DatabaseRegistryEntry.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_GenericResultObserver.h"
#include "ODB/Odb_Ool/ODM_InStream.h"
#include "ODB/Odb_Ool/ODM_OutStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using ODM::DatabaseRefC;
using ODM::DatabaseRegistryEntryC;
using ODM::DbErrorC;
using ODM::GenericResultC;
using ODM::InStreamC;
using ODM::ObjectIdC;
using ODM::OutStreamC;
using ODM::VariantC;
using OdmTest::BlobBytes;



// The stream knows the exact length of the bytes, so a blob that was cut short runs out during
// deserialize and the error reaches the caller.
void readBlob(GenericResultC& block, const BlobBytes& bytes)
{
    InStreamC stream(bytes.data(), bytes.size());
    block.deserialize(stream);
}



// The reference carries both a unique id and its database. Only the id is serialized, while the
// database decides whether a block accepts the value.
VariantC techPointValue(const DatabaseRefC& database, uint32_t uniqueId)
{
    VariantC value;
    value.setTechPointRefVal(OdmTest::referenceById(database, ODM::DCI_TechnicalPoint, uniqueId));
    return value;
}

// Records what a block tells its owner.
class RecordingOwner : public ODM::GenericResultObserverI {
public:
    // Keeps the pointer for comparison only. After GR_Destroyed it no longer points to a live
    // block and must not be followed.
    void genericResultChanged(int kind, GenericResultC* block) override { told.push_back({kind, block}); }
    std::vector<std::pair<int, GenericResultC*>> told;
};

// The block and everything that can be seen of it, to tell that a refused
// call changed nothing.
std::string blockState(GenericResultC& block)
{
    const BlobBytes bytes = OdmTest::serializedBytes(block);
    std::string state = std::to_string(block.getPayLoadSize()) + "/" + std::to_string(block.isModified()) + ":";
    // Built from iterators, so the zero bytes of the blob stay in the string. A construction from
    // a C string would stop at the first one, and later differences would go unseen.
    return state + std::string(bytes.begin(), bytes.end());
}

TEST(GenericResultTest, EmptyBlocksSerializeToTheirHeader)
{
    const GenericResultC unnamed(nullptr, GenericResultC::kDefaultCapacity);
    // The header is one version byte, two bytes for the length of the result type and two for the
    // number of pairs, so an unnamed empty block has 5 bytes. The name "abc" adds its 3 characters
    // without a terminator.
    EXPECT_EQ(unnamed.getPayLoadSize(), 5u);
    EXPECT_EQ(OdmTest::serializedBytes(unnamed), (BlobBytes{0x01, 0x00, 0x00, 0x00, 0x00}));
    const GenericResultC named("abc", GenericResultC::kDefaultCapacity);
    EXPECT_EQ(named.getPayLoadSize(), 8u);
    EXPECT_EQ(OdmTest::serializedBytes(named), (BlobBytes{0x01, 0x03, 0x00, 0x61, 0x62, 0x63, 0x00, 0x00}));
    EXPECT_STREQ(named.getResultType(), "abc");

    GenericResultC block("abc", 100);
    block.setVariant("k", VariantC(VariantC::VT_Long, 1));
    // After the 8 header bytes come the key length 01 00, the key 6B, the value type 05, the
    // quantity 00 and the value in four bytes, lowest first: 8 + 2 + 1 + 2 + 4 = 17.
    EXPECT_EQ(OdmTest::serializedBytes(block), (BlobBytes{0x01, 0x03, 0x00, 0x61, 0x62, 0x63, 0x01, 0x00, 0x01, 0x00, 0x6B, 0x05, 0x00,
                                        0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(block.getPayLoadSize(), 17u);
}

// One value of every type. The expected bytes come from Python's struct
// module, packing the same values by the layout on its own.
class EveryTypeBlock : public ::testing::Test {
protected:
    EveryTypeBlock()
    {
        // The number in each key is the value's type code. Two digits keep the key order equal to
        // the order of the types, whereas "a10" would sort before "a2". The Python side lists its
        // pairs in this same order.
        block.fW_setVariantIntern("a00", VariantC());
        block.setVariant("a01", VariantC(VariantC::VT_Char, -5));
        block.setVariant("a02", VariantC(VariantC::VT_UChar, 250, VariantC::PQ_Length));
        block.setVariant("a03", VariantC(VariantC::VT_Short, -12345));
        block.setVariant("a04", VariantC(VariantC::VT_UShort, 54321));
        block.setVariant("a05", VariantC(VariantC::VT_Long, -123456789, VariantC::PQ_Length));
        block.setVariant("a06", VariantC(VariantC::VT_ULong, 4000000000u));
        block.setVariant("a07", VariantC(VariantC::VT_Float, 1.5f, VariantC::PQ_Angle));
        block.setVariant("a08", VariantC(VariantC::VT_Double, -1234.5678, VariantC::PQ_Length));
        block.setVariant("a09", VariantC(u"Z\u00FCrich\u20AC", VariantC::kUpToTerminator));
        block.setVariant("a10", VariantC("abc", VariantC::kUpToTerminator));
        block.setVariant("a11", VariantC(VariantC::VT_Boolean, true));
        block.setVariant("a12", techPointValue(database, 77));
        VariantC vector;
        vector.setVectorRefVal(OdmTest::referenceById(database, ODM::DCI_Vector, 0x10203040));
        block.setVariant("a13", vector);
    }

    // The order of these members matters: the block is destroyed first and the registry entry
    // last, so the references never outlast the entry they point to.
    DatabaseRegistryEntryC entry{nullptr, 1};
    DatabaseRefC database{&entry};
    GenericResultC block{"AllTypes", GenericResultC::kDefaultCapacity};
};

// Packs the same values in Python and returns the bytes. Any failure to start or finish the script
// gives an empty result, which the caller turns into a failed assertion.
BlobBytes pythonStructBlob()
{
    // Each tuple holds type, quantity and value bytes. The length before a wide string counts
    // characters, not bytes: 7 for 14 bytes of text. A true boolean is the character '1'. The
    // output is hex, so that a text stream can carry it unchanged.
    const char* script =
        "import struct, sys\n"
        "def s(b): return struct.pack('<H', len(b)) + b\n"
        "vals = [(0, 0, b''), (1, 0, struct.pack('<b', -5)), (2, 1, struct.pack('<B', 250)),\n"
        "  (3, 0, struct.pack('<h', -12345)), (4, 0, struct.pack('<H', 54321)),\n"
        "  (5, 1, struct.pack('<i', -123456789)), (6, 0, struct.pack('<I', 4000000000)),\n"
        "  (7, 9, struct.pack('<f', 1.5)), (8, 1, struct.pack('<d', -1234.5678)),\n"
        "  (9, 0, struct.pack('<H', 7) + 'Z\\u00fcrich\\u20ac'.encode('utf-16-le')),\n"
        "  (10, 0, s(b'abc')), (11, 0, b'1'), (12, 0, struct.pack('<I', 77)),\n"
        "  (13, 0, struct.pack('<I', 0x10203040))]\n"
        "out = struct.pack('<B', 1) + s(b'AllTypes') + struct.pack('<H', len(vals))\n"
        "for t, q, v in vals:\n"
        "    out += s(b'a%02d' % t) + struct.pack('<BB', t, q) + v\n"
        "sys.stdout.write(out.hex())\n";
    // The script travels in an environment variable because it contains quotes. The shell expands
    // the variable inside double quotes to one argument and does not interpret the quotes in its
    // value.
    const std::string command = "python3 -c \"$FS_BLOB_SCRIPT\"";
    setenv("FS_BLOB_SCRIPT", script, 1);
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string hex;
    char buffer[512];
    // All output is gathered before decoding, since a read may end in the middle of a two-digit
    // group.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        hex.append(buffer, n);
    }
    // A nonzero status means that python3 is missing or the script failed. What was read so far is
    // dropped, so half a blob is not mistaken for the expected one.
    if (pclose(pipe) != 0) {
        return {};
    }
    BlobBytes bytes;
    // Two hex digits make one byte: "0a" becomes 10. The bound i + 1 also keeps an empty string or
    // a single last digit from being read past its end.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

TEST_F(EveryTypeBlock, SerializesAsPythonStructPacksIt)
{
    const BlobBytes expected = pythonStructBlob();
    ASSERT_FALSE(expected.empty()) << "python3 is needed";
    EXPECT_EQ(OdmTest::serializedBytes(block), expected);
    // By hand: 5 + 8 for the header with "AllTypes", 14 pairs with 7 bytes each for key length,
    // key, type and quantity, and 56 value bytes, 167 together.
    EXPECT_EQ(block.getPayLoadSize(), expected.size());

    DatabaseRegistryEntryC otherEntry(nullptr, 2); // outlives the block that refers to it
    GenericResultC back(nullptr, GenericResultC::kDefaultCapacity);
    // Set before reading, because the blob holds only the 4-byte id of a reference. The block
    // supplies the database in which that id is looked up.
    back.setDatabase(DatabaseRefC(&otherEntry));
    readBlob(back, expected);
    EXPECT_STREQ(back.getResultType(), "AllTypes");
    EXPECT_EQ(back.getPayLoadSize(), expected.size());
    EXPECT_EQ(OdmTest::serializedBytes(back), expected);
    EXPECT_FALSE(back.isEqual(block)) << "the value without type equals nothing";
    VariantC point;
    ASSERT_TRUE(back.getVariant("a12", point));
    EXPECT_EQ(point.getTechPointRefVal().get_object_id().get_database_ref(), DatabaseRefC(&otherEntry))
        << "a reference resolves in the reading block's database";
    VariantC text;
    ASSERT_TRUE(back.getVariant("a09", text));
    EXPECT_EQ(std::u16string(text.getWStringVal(nullptr)), u"Z\u00FCrich\u20AC");
}

TEST_F(EveryTypeBlock, EveryCutOfTheBlobIsRefusedAndChangesNothing)
{
    const BlobBytes full = OdmTest::serializedBytes(block);
    GenericResultC target("before", GenericResultC::kDefaultCapacity);
    target.setVariant("kept", VariantC(VariantC::VT_Double, 2.0));
    const std::string before = blockState(target);
    // Covers each proper prefix, from no bytes at all to one byte short. The target is reused, so
    // a single cut that left something behind would show up against the state taken before the
    // loop.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        EXPECT_EQ(OdmTest::dbErrorOf([&] { readBlob(target, BlobBytes(full.begin(), full.begin() + cut)); }), 30007u)
            << cut;
        ASSERT_EQ(blockState(target), before) << cut;
    }
    // After all the refusals the target still reads a whole blob, and its old name and the pair
    // "kept" are replaced, not merged.
    readBlob(target, full);
    EXPECT_EQ(OdmTest::serializedBytes(target), full);
}

TEST_F(EveryTypeBlock, UnknownVersionIsRefusedWith20018)
{
    BlobBytes bytes = OdmTest::serializedBytes(block);
    for (const unsigned char version : {0, 2, 0xFF}) {
        // The first byte is the version, and 1 is the one used in the blobs that are read
        // successfully. The rest of the blob stays valid, so the version alone causes the refusal.
        bytes[0] = version;
        GenericResultC target(nullptr, GenericResultC::kDefaultCapacity);
        EXPECT_EQ(OdmTest::dbErrorOf([&] { readBlob(target, bytes); }), 20018u) << int(version);
        EXPECT_EQ(target.getPayLoadSize(), 5u);
    }
}

TEST(GenericResultTest, ReadingRefusesWhatTheBlockCannotHold)
{
    struct RefusedBlob {
        const char* what;
        BlobBytes bytes;
        uint32_t capacity;
    };
    // The length bytes 00 01 mean 256, one above the longest string allowed. The 12 + 256 bytes
    // fit easily into the capacity of 1000, so the length is what gets refused.
    BlobBytes longString = {0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 'k', 0x0A, 0x00, 0x00, 0x01};
    longString.resize(longString.size() + 256, 'x');
    // The capacities are wide enough for each blob to fail for the reason it names, except in the
    // last case, where 14 bytes meet a capacity of 13. The pair count 00 80 is 32768, which a
    // signed 16-bit reading would turn negative and so might take for no pairs.
    const std::vector<RefusedBlob> cases = {
        {"value type 14", {0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 'k', 0x0E, 0x00}, 100},
        {"value type 200", {0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 'k', 0xC8, 0x00, 0x00, 0x00, 0x00, 0x00}, 100},
        {"a string of 256 characters", longString, 1000},
        {"a result type longer than the bytes left", {0x01, 0xFF, 0xFF, 'a', 'b'}, 100},
        {"a key longer than the bytes left", {0x01, 0x00, 0x00, 0x01, 0x00, 0x09, 0x00, 'k'}, 100},
        {"a string longer than the bytes left", {0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 'k', 0x0A, 0x00, 0x03, 0x00,
                                                 'a'},
         100},
        {"more pairs than there are", {0x01, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 'k', 0x0B, 0x00, 0x31}, 100},
        {"a pair count with its top bit set", {0x01, 0x00, 0x00, 0x00, 0x80}, 100},
        {"more than the capacity", {0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 'k', 0x05, 0x00, 1, 2, 3, 4}, 13},
    };
    for (const RefusedBlob& c : cases) {
        SCOPED_TRACE(c.what);
        // The block starts with contents, so that a read that clears it before failing is noticed.
        // Its 5 + 1 + 6 = 12 bytes fit even the smallest capacity in the table.
        GenericResultC target("o", c.capacity);
        target.setVariant("o", VariantC(VariantC::VT_Boolean, false));
        const std::string before = blockState(target);
        EXPECT_EQ(OdmTest::dbErrorOf([&] { readBlob(target, c.bytes); }), 30007u);
        EXPECT_EQ(blockState(target), before);
    }
    // The same block fits a capacity of its size exactly.
    GenericResultC exact(nullptr, 14);
    readBlob(exact, {0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 'k', 0x05, 0x00, 1, 2, 3, 4});
    EXPECT_EQ(exact.getPayLoadSize(), 14u);
}

TEST(GenericResultTest, ReadingKeepsTheFirstOfTwoPairsOfOneKey)
{
    // Two pairs with the key "k": a true boolean of 6 bytes, then a long of 9.
    const BlobBytes bytes = {0x01, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 'k', 0x0B, 0x00, 0x31,
                             0x01, 0x00, 'k', 0x05, 0x00, 0x01, 0x00, 0x00, 0x00};
    GenericResultC block(nullptr, GenericResultC::kDefaultCapacity);
    readBlob(block, bytes);
    VariantC value;
    ASSERT_TRUE(block.getVariant("k", value));
    EXPECT_TRUE(value.getBooleanVal());
    EXPECT_EQ(block.getPayLoadSize(), OdmTest::serializedBytes(block).size());
    // Only the header and the boolean count, 5 + 6, although the blob has 20 bytes. A payload that
    // included the dropped pair would no longer match what the block serializes.
    EXPECT_EQ(block.getPayLoadSize(), 11u);
    char key[GenericResultC::kKeyBufferSize];
    EXPECT_FALSE(block.getNextVariant(key, value)) << "reading leaves the cursor at the end";
    EXPECT_FALSE(block.isModified()) << "reading is no change";
}

TEST(GenericResultTest, CapacityMetExactlyAndExceededByOne)
{
    // Header 5 + "r" 1; pair "key" with a signed 32-bit value: 2 + 3 + 6.
    GenericResultC exact("r", 17);
    exact.setVariant("key", VariantC(VariantC::VT_Long, 9));
    EXPECT_EQ(exact.getPayLoadSize(), 17u);

    RecordingOwner owner; // outlives the block, which tells it of its end
    GenericResultC oneShort("r", 16);
    // Observed before the store, so a notification sent ahead of the size check would be recorded.
    oneShort.setObserver(&owner);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { oneShort.setVariant("key", VariantC(VariantC::VT_Long, 9)); }), 20020u);
    // Still the 5 header bytes and "r", with nothing reserved for the refused pair.
    EXPECT_EQ(oneShort.getPayLoadSize(), 6u);
    EXPECT_FALSE(oneShort.isModified());
    EXPECT_TRUE(owner.told.empty());

    // Replacing by a value of one size keeps the payload, a shorter one lowers it.
    exact.setVariant("key", VariantC(VariantC::VT_ULong, 10u));
    EXPECT_EQ(exact.getPayLoadSize(), 17u);
    // The boolean takes one byte where the long took four: 17 - 4 + 1 = 14.
    exact.setVariant("key", VariantC(VariantC::VT_Boolean, true));
    EXPECT_EQ(exact.getPayLoadSize(), 14u);
    exact.setVariant("key", VariantC(VariantC::VT_Long, 11));
    EXPECT_EQ(exact.getPayLoadSize(), 17u) << "back to the capacity through a replacement";
    // For a replacement the old value is taken off before the new one is counted: 17 - 4 + 8 = 21,
    // which is above 17.
    EXPECT_EQ(OdmTest::dbErrorOf([&] { exact.setVariant("key", VariantC(VariantC::VT_Double, 1.0)); }), 20020u);
}

TEST(GenericResultTest, VariantOfTheLongestWideStringFitsABlock)
{
    const std::u16string wide(255, u'w');
    GenericResultC block(nullptr, GenericResultC::kDefaultCapacity);
    block.setVariant("text", VariantC(wide.c_str(), VariantC::kUpToTerminator));
    // The last summand is the value: one byte each for type and quantity, two for the length and
    // 255 characters of two bytes, 4 + 510 = 514.
    EXPECT_EQ(block.getPayLoadSize(), 5u + 2u + 4u + 514u);
    const BlobBytes bytes = OdmTest::serializedBytes(block);
    EXPECT_EQ(bytes.size(), block.getPayLoadSize());
    GenericResultC back(nullptr, GenericResultC::kDefaultCapacity);
    readBlob(back, bytes);
    EXPECT_TRUE(back.isEqual(block));
}

TEST(GenericResultTest, KeyRules)
{
    GenericResultC block(nullptr, GenericResultC::kDefaultCapacity);
    const VariantC value(VariantC::VT_UChar, 1);
    // A null key is reported like an empty one, so callers get an error and not a crash.
    EXPECT_EQ(OdmTest::dbErrorOf([&] { block.setVariant(nullptr, value); }), 20016u);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { block.setVariant("", value); }), 20016u);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { block.setVariant("abcdefghijklmnopq", value); }), 20027u) << "17 characters";
    EXPECT_EQ(OdmTest::dbErrorOf([&] { block.setVariant("_a", value); }), 20017u);
    EXPECT_EQ(block.getPayLoadSize(), 5u);
    // Exactly 16 characters are still allowed. The 17 of kKeyBufferSize are these and the
    // terminator.
    block.setVariant("abcdefghijklmnop", value);
    // fW_setVariantIntern skips the key rules of setVariant: it takes a leading underscore and
    // also the 19 characters of the next key. Size limits still hold for it.
    block.fW_setVariantIntern("_a", value);
    block.fW_setVariantIntern("_IntersectionMethod", value);
    EXPECT_EQ(block.getPayLoadSize(), OdmTest::serializedBytes(block).size());
    VariantC out;
    EXPECT_TRUE(block.getVariant("_IntersectionMethod", out));
    EXPECT_FALSE(block.getVariant("missing", out));
}

TEST(GenericResultTest, EnumerationWritesAtMostSeventeenKeyBytes)
{
    GenericResultC block(nullptr, GenericResultC::kDefaultCapacity);
    block.fW_setVariantIntern("_IntersectionMethod", VariantC(VariantC::VT_UChar, 2));
    block.setVariant("b", VariantC(VariantC::VT_UChar, 3));
    char buffer[32];
    // The buffer is larger than the block may use and filled with a marker, so that any byte
    // written past the 17th is found below.
    std::memset(buffer, '#', sizeof buffer);
    VariantC value;
    ASSERT_TRUE(block.getFirstVariant(buffer, value));
    // The enumeration hands out the first 16 characters and a terminator. The block itself keeps
    // the long key whole, and getVariant finds it under its full name.
    EXPECT_STREQ(buffer, "_IntersectionMet");
    EXPECT_EQ(value.getUCharVal(), 2);
    for (std::size_t i = GenericResultC::kKeyBufferSize; i < sizeof buffer; ++i) {
        ASSERT_EQ(buffer[i], '#') << "byte " << i << " is past the key buffer";
    }
    ASSERT_TRUE(block.getNextVariant(buffer, value));
    EXPECT_STREQ(buffer, "b");
    EXPECT_FALSE(block.getNextVariant(buffer, value));
    // Asking again at the end gives false again; the cursor does not wrap around to the first
    // pair.
    EXPECT_FALSE(block.getNextVariant(buffer, value));
}

TEST(GenericResultTest, WhatTheFormatCannotCarryIsRefused)
{
    // A length field has two bytes, so 65535 is the longest name it can express. With the header
    // that makes 65540 bytes, and one more character is refused.
    const std::string longest(65535, 'r');
    const GenericResultC named(longest.c_str(), GenericResultC::kDefaultCapacity);
    EXPECT_EQ(named.getPayLoadSize(), 65540u);
    EXPECT_EQ(OdmTest::serializedBytes(named).size(), 65540u);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { GenericResultC tooLong((longest + "r").c_str(), 100); }), 20027u);

    // The largest possible capacity keeps the size from being the reason for a refusal. The 65535
    // pairs below take 10 bytes each, far less than that.
    GenericResultC block(nullptr, 0xFFFFFFFFu);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { block.fW_setVariantIntern((longest + "k").c_str(), VariantC()); }), 20027u);
    const VariantC value(VariantC::VT_UChar, 1);
    char key[8];
    for (unsigned i = 0; i < 65535; ++i) {
        // Fixed width gives 65535 different keys, "00000" to "65534", of 5 characters and a
        // terminator, which fit the buffer of 8.
        std::snprintf(key, sizeof key, "%05u", i);
        block.setVariant(key, value);
    }
    EXPECT_EQ(OdmTest::dbErrorOf([&] { block.setVariant("x", value); }), 20020u) << "a 65536th pair";
    // With the pair count at its limit a known key can still be stored, because replacing does not
    // raise the count.
    block.setVariant("00000", VariantC(VariantC::VT_UChar, 9)); // replacing still works
    const BlobBytes bytes = OdmTest::serializedBytes(block);
    EXPECT_EQ(bytes.size(), block.getPayLoadSize());
    // The name is empty, so the pair count follows right after the version and the two length
    // bytes, at positions 3 and 4.
    EXPECT_EQ(bytes[3], 0xFF);
    EXPECT_EQ(bytes[4], 0xFF);
    GenericResultC back(nullptr, 0xFFFFFFFFu);
    readBlob(back, bytes);
    EXPECT_TRUE(back.isEqual(block)) << "a pair count with its top bit set is read whole";
}

TEST(GenericResultTest, ObserverHearsTheFirstChangeAndTheDestruction)
{
    RecordingOwner owner;
    // Made with new because the test has to delete it at a chosen moment, while the observer and
    // both copies are still alive.
    auto* block = new GenericResultC("settings", GenericResultC::kDefaultCapacity);
    block->setObserver(&owner);
    block->setVariant("a", VariantC(VariantC::VT_Long, 1));
    block->setVariant("b", VariantC(VariantC::VT_Long, 2));
    // The second store is not reported, since the block was already modified and its owner knows.
    ASSERT_EQ(owner.told.size(), 1u);
    EXPECT_EQ(owner.told[0].first, ODM::GenericResultObserverI::GR_Modified);
    EXPECT_EQ(owner.told[0].second, block);
    block->clearModified();
    block->setVariant("a", VariantC(VariantC::VT_Long, 3));
    EXPECT_EQ(owner.told.size(), 2u) << "clean again, the next change is told";

    // Copied while the original is modified: the copy has equal contents but starts clean.
    const GenericResultC copy(*block);
    EXPECT_FALSE(copy.isModified());
    EXPECT_TRUE(copy.isEqual(*block));
    // The small capacity is replaced by that of the source in the assignment. Were it kept, 10
    // bytes could not hold the pairs taken over.
    GenericResultC assigned(nullptr, 10);
    assigned = *block;
    EXPECT_EQ(assigned.getCapacity(), GenericResultC::kDefaultCapacity);
    EXPECT_TRUE(assigned.isEqual(*block));

    delete block;
    ASSERT_EQ(owner.told.size(), 3u) << "the copies have no observer";
    EXPECT_EQ(owner.told[2].first, ODM::GenericResultObserverI::GR_Destroyed);
}

TEST(GenericResultTest, ReferenceValuesStayInOneDatabase)
{
    // Both entries are declared before the block, so that the databases its values refer to
    // outlive it.
    DatabaseRegistryEntryC firstEntry(nullptr, 1);
    DatabaseRegistryEntryC secondEntry(nullptr, 2);
    const DatabaseRefC first(&firstEntry);
    const DatabaseRefC second(&secondEntry);
    RecordingOwner owner;
    GenericResultC block(nullptr, GenericResultC::kDefaultCapacity);
    block.setObserver(&owner);
    block.setVariant("p", techPointValue(first, 5));
    EXPECT_EQ(block.getDatabase(), first) << "the first reference binds the block";
    // The first store has left the block modified, and in that state it would tell nothing more.
    // Only a clean block can show that the refused store below stays silent.
    block.clearModified();
    owner.told.clear();
    const std::string before = blockState(block);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { block.setVariant("q", techPointValue(second, 6)); }), 20019u);
    EXPECT_EQ(blockState(block), before);
    EXPECT_TRUE(owner.told.empty()) << "a refused store does not mark the owner";

    // An owner in the block's own database passes, and so does an empty object id.
    block.checkReferences(ObjectIdC(first, ODM::DCI_Application, 1));
    block.checkReferences(ObjectIdC());
    EXPECT_EQ(OdmTest::dbErrorOf([&] { block.checkReferences(ObjectIdC(second, ODM::DCI_Application, 1)); }), 20015u)
        << "written into the second database, the id would name another object";

    firstEntry.setState(DatabaseRegistryEntryC::Gone);
    // The very call that was refused above now succeeds, because only a database that is still
    // there holds the block to it.
    block.setVariant("q", techPointValue(second, 6));
    EXPECT_EQ(block.getDatabase(), second) << "a block of a database that is gone is bound again";
}

// A model of the block: random stores, valid and refused, against a map of
// what should be there. After every step the payload is the length of the
// serialized block, never above the capacity, and the block reads back as
// it is.
TEST(GenericResultTest, RandomStoresKeepThePayloadTheSerializedLength)
{
    // The fixed seed gives the same sequence in every run, so the round and step in a failure
    // message can be reached again.
    std::mt19937 random(20261215);
    // A mix of valid keys and keys that setVariant refuses: too long, empty, or with a leading
    // underscore. "Z" and "a0" test the sorting, and the two long keys differ only in their 17th
    // character.
    const std::vector<std::string> keys = {"a", "b", "key", "abcdefghijklmnop", "abcdefghijklmnopq", "_x",
                                           "", "zz", "Z", "a0"};
    auto randomValue = [&] {
        switch (random() % 8) {
        case 0: return VariantC(VariantC::VT_Long, static_cast<int32_t>(random()));
        case 1: return VariantC(VariantC::VT_Double, 1.0 / (1 + random() % 7), VariantC::PQ_Length);
        case 2: return VariantC(VariantC::VT_Boolean, random() % 2 == 0);
        case 3: return VariantC(std::string(random() % 40, 'n').c_str(), VariantC::kUpToTerminator);
        // At most 255 characters, the longest string that can be read back. With two bytes each, a
        // few of these fill a small capacity, so refusals for size come up as well.
        case 4: return VariantC(std::u16string(random() % 256, u'w').c_str(), VariantC::kUpToTerminator);
        case 5: return VariantC(VariantC::VT_UShort, static_cast<uint16_t>(random()));
        case 6: return VariantC(VariantC::VT_Char, static_cast<int8_t>(random()));
        default: return VariantC();
        }
    };
    for (int round = 0; round < 20; ++round) {
        const uint32_t capacity = 20 + random() % 1200;
        GenericResultC block("model", capacity);
        std::map<std::string, VariantC> expected;
        for (int step = 0; step < 60; ++step) {
            const std::string& key = keys[random() % keys.size()];
            const VariantC value = randomValue();
            const bool internal = random() % 4 == 0;
            // Predicts the payload after the store, starting from the header and the 5 characters
            // of "model". An existing pair under the same key is skipped, because it would be
            // replaced. A pair with "key" and a long adds 2 + 3 + 6 = 11, where the 6 includes
            // type and quantity.
            uint64_t payload = 5 + 5;
            for (const auto& [k, v] : expected) {
                if (k != key) {
                    payload += 2 + k.size() + OdmTest::serializedBytes(v).size();
                }
            }
            payload += 2 + key.size() + OdmTest::serializedBytes(value).size();
            // The internal call has no rule for the key, so even the empty key is accepted if the
            // size fits.
            const bool keyOk = internal ? true : !key.empty() && key.size() <= 16 && key[0] != '_';
            const bool accepted = keyOk && payload <= capacity;
            const unsigned long error = OdmTest::dbErrorOf([&] {
                if (internal) {
                    block.fW_setVariantIntern(key.c_str(), value);
                } else {
                    block.setVariant(key.c_str(), value);
                }
            });
            ASSERT_EQ(error == 0, accepted) << "round " << round << " step " << step << " key '" << key << "' error "
                                            << error;
            if (accepted) {
                // The model changes only on success, so a refused store that altered the block
                // would show in the final comparison.
                expected[key] = value;
            }
            const BlobBytes bytes = OdmTest::serializedBytes(block);
            ASSERT_EQ(block.getPayLoadSize(), bytes.size());
            ASSERT_LE(block.getPayLoadSize(), std::max<uint32_t>(capacity, 10));
            GenericResultC back(nullptr, capacity);
            readBlob(back, bytes);
            // Compares bytes instead of calling isEqual, because a value without type equals
            // nothing, not even its own copy.
            ASSERT_EQ(OdmTest::serializedBytes(back), bytes);
        }
        char key[GenericResultC::kKeyBufferSize];
        VariantC value;
        // std::map sorts its keys as the block enumerates them, so both can be walked side by
        // side.
        auto model = expected.begin();
        for (bool more = block.getFirstVariant(key, value); more; more = block.getNextVariant(key, value), ++model) {
            ASSERT_NE(model, expected.end());
            // The enumeration cuts keys to 16 characters, so the model's key is cut too. Both long
            // keys then look alike, and only position and value tell them apart.
            EXPECT_EQ(std::string(key), model->first.substr(0, 16));
            EXPECT_EQ(OdmTest::serializedBytes(value), OdmTest::serializedBytes(model->second));
        }
        // The loop notices pairs the model lacks; this check notices an enumeration that ended too
        // early.
        EXPECT_EQ(model, expected.end());
    }
}

} // namespace
