/*
 * Pins down the stored byte layout of a block of typed values under string keys, along with its
 * size accounting, key rules, enumeration and refusal of bad input. Values go from a handle
 * through an output stream into a byte vector that is compared with bytes written by hand, and the
 * same bytes go back through an input stream into another block. Failing calls are turned into
 * error codes by dbErrorOf, after which the target block is compared with its earlier state. The
 * last test follows blocks through accessors that make them, hand them on or view them.
 */
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbGenericResultAccessor.h"
#include "ODB/Odb_Ool/ODM_DatabaseRegistryEntry.h"
#include "ODB/Odb_Ool/ODM_InStream.h"
#include "ODB/Odb_Ool/ODM_OutStream.h"
#include "ODB/Odb_Ool/tests/ODM_BlobTestSupport.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using ODM::DbGenericResultAccessorC;
using ODM::DbGenericResultC;
using ODM::DbVariantC;
using ODM::VariantC;
using OdmTest::BlobBytes;
using OdmTest::dbErrorOf;

// Copies the output into a vector of its own, since the stream ends with this function. Comparing
// two such vectors compares name, keys, types, quantities and values at once, which is how a
// refused read is shown to have left a block as it was.
BlobBytes serialized(const DbGenericResultC& block)
{
    ODM::OutStreamC stream;
    block.Serialize(stream);
    return BlobBytes(stream.data(), stream.data() + stream.outputCount());
}

void deserialize(DbGenericResultC& block, const BlobBytes& bytes)
{
    ODM::InStreamC stream(bytes.data(), bytes.size());
    block.Deserialize(stream);
}

// A reference value of the given type naming `uniqueId` in `database`.
DbVariantC referenceValue(const ODM::DatabaseRefC& database, VariantC::ValueTypeT type, uint32_t uniqueId)
{
    auto* value = new VariantC;
    // Every type other than VT_TechPointRef takes the vector branch, so pass nothing but the two
    // reference types.
    if (type == VariantC::VT_TechPointRef) {
        value->setTechPointRefVal(OdmTest::referenceById(database, ODM::DCI_TechnicalPoint, uniqueId));
    } else {
        value->setVectorRefVal(OdmTest::referenceById(database, ODM::DCI_Vector, uniqueId));
    }
    return DbVariantC(static_cast<API::ImplObjectC*>(value));
}

// One value of every type 1 to 13 under keys t01 to t13, and the bytes of
// the stored block written out by hand from its layout.
class EveryValueType : public ::testing::Test {
protected:
    EveryValueType()
    {
        // One value is reused because each setter also changes its type. Values made by a setter
        // are stored with quantity byte 0, while those built with a PQ_ argument carry it, for
        // instance length as 0x01 in t02 and time as 0x04 in t04.
        DbVariantC value;
        value.SetCharVal(-5);
        block.SetVariant("t01", value);
        block.SetVariant("t02", DbVariantC(VariantC::VT_UChar, static_cast<unsigned char>(250), VariantC::PQ_Length));
        value.SetShortVal(-2);
        block.SetVariant("t03", value);
        block.SetVariant("t04", DbVariantC(VariantC::VT_UShort, static_cast<unsigned short>(0x1234), VariantC::PQ_Time));
        // In two's complement this is 0xF8A432EB, stored low byte first as EB 32 A4 F8.
        value.SetLongVal(-123456789);
        block.SetVariant("t05", value);
        value.SetULongVal(0xDEADBEEF);
        block.SetVariant("t06", value);
        block.SetVariant("t07", DbVariantC(VariantC::VT_Float, 1.5f, VariantC::PQ_Angle));
        block.SetVariant("t08", DbVariantC(VariantC::VT_Double, -2.5, VariantC::PQ_Length));
        // The length field counts UTF-16 units, not bytes: 3 is followed by six bytes.
        block.SetVariant("t09", DbVariantC(VariantC::VT_WString, u"Z\u00FC\u20AC", 0xFFFFFFFF));
        block.SetVariant("t10", DbVariantC(VariantC::VT_ASCIIString, "ab", 0xFFFFFFFF));
        // A boolean is stored as the character '1' in a single byte, without a length field.
        block.SetVariant("t11", DbVariantC(VariantC::VT_Boolean, true));
        // A reference is stored as its four-byte unique id alone, so 0x01020304 becomes 04 03 02
        // 01. The type byte before it tells which kind of record is meant.
        block.SetVariant("t12", referenceValue(database, VariantC::VT_TechPointRef, 0x01020304));
        block.SetVariant("t13", referenceValue(database, VariantC::VT_VectorRef, 7));
    }

    // The declaration order matters: database is built from the address of entry, and the
    // constructor body uses database, so entry has to be initialised first and destroyed last.
    ODM::DatabaseRegistryEntryC entry{nullptr, 1};
    ODM::DatabaseRefC database{&entry};
    DbGenericResultC block{"Res"};
    // clang-format off
    const BlobBytes golden = {
        0x01,                               // version
        0x03, 0x00, 'R', 'e', 's',          // result type
        0x0D, 0x00,                         // 13 pairs
        0x03, 0x00, 't', '0', '1', 0x01, 0x00, 0xFB,
        0x03, 0x00, 't', '0', '2', 0x02, 0x01, 0xFA,
        0x03, 0x00, 't', '0', '3', 0x03, 0x00, 0xFE, 0xFF,
        0x03, 0x00, 't', '0', '4', 0x04, 0x04, 0x34, 0x12,
        0x03, 0x00, 't', '0', '5', 0x05, 0x00, 0xEB, 0x32, 0xA4, 0xF8,
        0x03, 0x00, 't', '0', '6', 0x06, 0x00, 0xEF, 0xBE, 0xAD, 0xDE,
        0x03, 0x00, 't', '0', '7', 0x07, 0x09, 0x00, 0x00, 0xC0, 0x3F,
        0x03, 0x00, 't', '0', '8', 0x08, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0,
        0x03, 0x00, 't', '0', '9', 0x09, 0x00, 0x03, 0x00, 0x5A, 0x00, 0xFC, 0x00, 0xAC, 0x20,
        0x03, 0x00, 't', '1', '0', 0x0A, 0x00, 0x02, 0x00, 'a', 'b',
        0x03, 0x00, 't', '1', '1', 0x0B, 0x00, '1',
        0x03, 0x00, 't', '1', '2', 0x0C, 0x00, 0x04, 0x03, 0x02, 0x01,
        0x03, 0x00, 't', '1', '3', 0x0D, 0x00, 0x07, 0x00, 0x00, 0x00,
    };
    // clang-format on
};

TEST_F(EveryValueType, StoresTheHandWrittenBytesAndReadsThemBack)
{
    EXPECT_EQ(serialized(block), golden);
    // Eight header bytes (version 1, name 2 + 3, pair count 2) and 138 bytes of pairs make 146, so
    // the computed size agrees with what Serialize writes.
    EXPECT_EQ(block.GetPayLoadSize(), 146u);
    EXPECT_EQ(golden.size(), 146u);

    DbGenericResultC back;
    deserialize(back, golden);
    EXPECT_STREQ(back.GetResultType(), "Res");
    EXPECT_EQ(back.GetPayLoadSize(), 146u);
    EXPECT_EQ(serialized(back), golden);
    char key[DbGenericResultC::MAX_KEY_NAME_SIZE + 1];
    DbVariantC read;
    DbVariantC written;
    int pairs = 0;
    // Key numbers equal type numbers, so the counter checks order and type together: the first
    // pair must be t01 with type 1. The key just read is then used to look up the original value.
    for (bool more = back.GetFirstVariant(key, read); more; more = back.GetNextVariant(key, read)) {
        ++pairs;
        ASSERT_TRUE(block.GetVariant(key, written)) << key;
        EXPECT_TRUE(read == written) << key;
        EXPECT_EQ(read.GetValueType(), pairs) << "keys come in ascending order";
    }
    EXPECT_EQ(pairs, 13);
}

TEST_F(EveryValueType, MalformedStoredBlocksAreRefusedAndChangeNothing)
{
    struct Malformed {
        const char* what;
        BlobBytes bytes;
        unsigned capacity;
        unsigned long code;
    };
    // Version 1, no name, one pair under key "k", then the value.
    auto withValue = [](BlobBytes value) {
        // Five header bytes, the key length 1 and the key. The cases append the type byte, the
        // quantity byte and the value.
        BlobBytes bytes = {0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 'k'};
        bytes.insert(bytes.end(), value.begin(), value.end());
        return bytes;
    };
    // The length bytes 00 01 are 256, low byte first, and 256 characters really follow, so the
    // refusal comes from the length limit and not from missing bytes. The wide case needs 512
    // bytes for its 256 units.
    BlobBytes narrow256 = {0x0A, 0x00, 0x00, 0x01};
    narrow256.resize(narrow256.size() + 256, 'x');
    BlobBytes wide256 = {0x09, 0x00, 0x00, 0x01};
    wide256.resize(wide256.size() + 512, 0x41);
    // The remaining bytes stay valid, so the version byte alone brings the separate code 20018.
    BlobBytes wrongVersion = golden;
    wrongVersion[0] = 0x02;

    const std::vector<Malformed> cases = {
        {"value type 14", withValue({0x0E, 0x00}), 15000, 30007},
        {"value type 255", withValue({0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}), 15000, 30007},
        {"a narrow string of 256 characters", withValue(narrow256), 15000, 30007},
        {"a wide string of 256 characters", withValue(wide256), 15000, 30007},
        {"one byte over the capacity", golden, 145, 30007},
        {"ends inside a value", withValue({0x05, 0x00, 0x01, 0x02}), 15000, 30007},
        {"ends inside a key", {0x01, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00, 'k'}, 15000, 30007},
        {"ends inside the header", {0x01, 0x05, 0x00, 'R'}, 15000, 30007},
        {"a string longer than the bytes left", withValue({0x0A, 0x00, 0x05, 0x00, 'a'}), 15000, 30007},
        {"version 2", wrongVersion, 15000, 20018},
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.what);
        // The target starts with 20 bytes of its own, 11 for the header with its six-letter name
        // and 9 for the pair. That fits the smallest capacity used, 145, and gives a half-applied
        // read something to damage.
        DbGenericResultC target("before", c.capacity);
        target.SetVariant("kept", DbVariantC(VariantC::VT_Boolean, false));
        const BlobBytes before = serialized(target);
        EXPECT_EQ(dbErrorOf([&] { deserialize(target, c.bytes); }), c.code);
        EXPECT_EQ(serialized(target), before);
        EXPECT_EQ(target.GetPayLoadSize(), before.size());
    }
    // The boundary from the other side: 146 bytes are refused at capacity 145 and accepted at 146.
    DbGenericResultC exact("before", 146);
    deserialize(exact, golden);
    EXPECT_EQ(exact.GetPayLoadSize(), exact.GetCapacity()) << "a block of the capacity exactly";
}

TEST(DbGenericResultTest, EnumerationWritesNoMoreThanSeventeenKeyBytes)
{
    DbGenericResultC block("COGO");
    const DbVariantC method(VariantC::VT_UChar, static_cast<unsigned char>(2), VariantC::PQ_None);
    // The internal setter takes a key that SetVariant would refuse, both for its leading
    // underscore and for its 19 characters. The underscore sorts before b, so this pair is
    // enumerated first.
    block.FW_setVariantIntern("_IntersectionMethod", method);
    block.SetVariant("b", method);
    char buffer[40];
    // The buffer is larger than the enumeration needs, so an overrun would show in the marks
    // instead of damaging other memory.
    std::memset(buffer, '#', sizeof buffer);
    DbVariantC value;
    ASSERT_TRUE(block.GetFirstVariant(buffer, value));
    EXPECT_STREQ(buffer, "_IntersectionMet");
    for (std::size_t i = DbGenericResultC::MAX_KEY_NAME_SIZE + 1; i < sizeof buffer; ++i) {
        ASSERT_EQ(buffer[i], '#') << "byte " << i << " lies past the key buffer";
    }
    EXPECT_TRUE(block.GetVariant("_IntersectionMethod", value)) << "the stored key is whole";
    // The step to b works although the buffer holds a cut key that is not in the block, and
    // although a lookup came in between.
    ASSERT_TRUE(block.GetNextVariant(buffer, value));
    EXPECT_STREQ(buffer, "b");
    EXPECT_FALSE(block.GetNextVariant(buffer, value));
    EXPECT_FALSE(block.GetNextVariant(buffer, value)) << "and again at the end";
}

TEST(DbGenericResultTest, KeysAndCapacity)
{
    DbGenericResultC block("X");
    // One version byte, a two-byte name length, one letter and a two-byte pair count make 6. The
    // pair adds 3 for the key, 2 for type and quantity and 4 for the long, giving 15.
    EXPECT_EQ(block.GetPayLoadSize(), 6u);
    DbVariantC value;
    value.SetLongVal(1);
    block.SetVariant("k", value);
    EXPECT_EQ(block.GetPayLoadSize(), 15u);
    EXPECT_EQ(block.GetSizeOfPair("other", value), 13u) << "stored or not";

    struct KeyCase {
        const char* key;
        unsigned long code;
    };
    // Code 0 stands for an accepted call. Sixteen characters are the longest key taken and a
    // seventeenth brings 20027; null and empty keys share one code.
    for (const KeyCase& c : {KeyCase{nullptr, 20016}, KeyCase{"", 20016}, KeyCase{"_a", 20017},
                             KeyCase{"abcdefghijklmnopq", 20027}, KeyCase{"abcdefghijklmnop", 0}}) {
        EXPECT_EQ(dbErrorOf([&] { block.SetVariant(c.key, value); }), c.code) << (c.key ? c.key : "null");
    }
    block.FW_setVariantIntern("_a", value);
    EXPECT_TRUE(block.GetVariant("_a", value));

    // The header takes 6 bytes and the pair 2 + 3 + 2 + 4 = 11, so the block is full at 17.
    // Replacing the long by a double would need 21, and the refusal must leave the old value in
    // place.
    DbGenericResultC small("r", 17);
    small.SetVariant("key", value);
    DbVariantC larger(VariantC::VT_Double, 1.0, VariantC::PQ_None);
    EXPECT_EQ(dbErrorOf([&] { small.SetVariant("key", larger); }), 20020u);
    DbVariantC kept;
    ASSERT_TRUE(small.GetVariant("key", kept));
    EXPECT_EQ(kept.GetLongVal(), 1);
    EXPECT_EQ(small.GetPayLoadSize(), 17u);
}

TEST(DbGenericResultAccessorTest, ABlockOfItsOwnMakingIsHandedOnByDetach)
{
    DbGenericResultAccessorC accessor;
    EXPECT_STREQ(accessor.GetAccessorName(), "");
    DbVariantC value;
    value.SetBooleanVal(true);
    EXPECT_EQ(dbErrorOf([&] { accessor.SetVariant("k", value); }), 20003u) << "no block attached";
    accessor.Create();
    accessor.SetVariant("k", value);
    EXPECT_EQ(accessor.GetCapacity(), 15000u);
    DbGenericResultC* made = accessor.Detach();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->GetVariant("k", value));
    // Detach returns the accessor to its unattached state: a further Detach gives null without an
    // error, while calls that need a block raise 20003 again.
    EXPECT_EQ(accessor.Detach(), nullptr);
    EXPECT_EQ(dbErrorOf([&] { (void)accessor.GetPayLoadSize(); }), 20003u);
    delete made;  // the caller's: the handle takes its block with it

    // This block lives on the stack and is declared before the accessors that view it, so it
    // outlives them, and the pointer returned by Detach must not be deleted here.
    DbGenericResultC owned("kept");
    DbGenericResultAccessorC viewer(&owned);
    DbGenericResultAccessorC other;
    other = viewer;
    other.SetVariant("v", value);
    EXPECT_TRUE(owned.GetVariant("v", value)) << "an assigned accessor views the same block";
    EXPECT_EQ(other.Detach(), &owned) << "the block's own handle";

    const DbGenericResultAccessorC copy(viewer);
    EXPECT_TRUE(copy.GetVariant("v", value)) << "a copy views the same block, as an assignment does";
}

} // namespace
