/*
 * Pins down how a variant value is stored, read back, compared and guarded against misuse, mostly
 * by comparing bytes and error numbers. Values are built through constructors or setters, turned
 * into bytes by serializedBytes and read again by readVariant; failed reads, wrong types and
 * oversized strings are checked through the number that dbErrorOf returns. The stored form is a
 * type byte, a quantity byte and the value, with a 16-bit character count before strings, and the
 * expected sizes follow from that. Two closing tests cover the limits of the output stream itself.
 */
#include "ODM_BlobTestSupport.h"
#include "ODM_LockTestSupport.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_DatabaseRegistryEntry.h"
#include "ODB/Odb_Ool/ODM_InStream.h"
#include "ODB/Odb_Ool/ODM_OutStream.h"
#include "ODB/Odb_Ool/ODM_Variant.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using ODM::DatabaseRefC;
using ODM::DatabaseRegistryEntryC;
using ODM::DbErrorC;
using ODM::InStreamC;
using ODM::ObjectIdC;
using ODM::OutStreamC;
using ODM::VariantC;
using Bytes = OdmTest::BlobBytes;


// Gives the variant no database, which is enough for tests that look at bytes and plain values.
// Errors from deserialize pass through to the caller, and bytes left over after the value are not
// checked.
VariantC readVariant(const Bytes& bytes)
{
    InStreamC stream(bytes.data(), bytes.size());
    VariantC value;
    value.deserialize(stream);
    return value;
}



struct VariantGoldenCase {
    const char* what;
    std::function<VariantC()> make;
    Bytes bytes;
};

// Each value's stored bytes, written out by hand from the layout: type,
// quantity, then the value little-endian.
TEST(VariantTest, SerializesEveryTypeToItsStoredBytes)
{
    DatabaseRegistryEntryC entry(nullptr, 1);
    const DatabaseRefC database(&entry);
    // Multi-byte values have the low byte first: 0x1234 is 34 12, and -2.5, whose bits are C0 04
    // and six zero bytes, ends in 04 C0. A string count is in characters, so the wide string ab
    // has count 2 and four bytes of text. Booleans are the characters 1 and 0 (0x31, 0x30). A
    // reference stores just its unique id, as the type byte already tells the class.
    const std::vector<VariantGoldenCase> cases = {
        {"empty", [] { return VariantC(); }, {0x00, 0x00}},
        {"signed 8-bit -2", [] { return VariantC(VariantC::VT_Char, -2); }, {0x01, 0x00, 0xFE}},
        {"unsigned 8-bit 200, quantity 1", [] { return VariantC(VariantC::VT_UChar, 200, VariantC::PQ_Length); },
         {0x02, 0x01, 0xC8}},
        {"signed 16-bit -2", [] { return VariantC(VariantC::VT_Short, -2); }, {0x03, 0x00, 0xFE, 0xFF}},
        {"unsigned 16-bit 0x1234", [] { return VariantC(VariantC::VT_UShort, 0x1234); }, {0x04, 0x00, 0x34, 0x12}},
        {"signed 32-bit 1", [] { return VariantC(VariantC::VT_Long, 1); }, {0x05, 0x00, 0x01, 0x00, 0x00, 0x00}},
        {"signed 32-bit -1", [] { return VariantC(VariantC::VT_Long, -1); }, {0x05, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"unsigned 32-bit 0xDEADBEEF", [] { return VariantC(VariantC::VT_ULong, 0xDEADBEEFu); },
         {0x06, 0x00, 0xEF, 0xBE, 0xAD, 0xDE}},
        {"float 1.0", [] { return VariantC(VariantC::VT_Float, 1.0f); }, {0x07, 0x00, 0x00, 0x00, 0x80, 0x3F}},
        {"double 1.0, quantity 9", [] { return VariantC(VariantC::VT_Double, 1.0, VariantC::PQ_Angle); },
         {0x08, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}},
        {"double -2.5", [] { return VariantC(VariantC::VT_Double, -2.5); },
         {0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0}},
        {"wide string ab", [] { return VariantC(u"ab", VariantC::kUpToTerminator); },
         {0x09, 0x00, 0x02, 0x00, 0x61, 0x00, 0x62, 0x00}},
        {"wide string of one character above 255", [] { return VariantC(u"\u20AC", 1); },
         {0x09, 0x00, 0x01, 0x00, 0xAC, 0x20}},
        {"empty narrow string", [] { return VariantC("", VariantC::kUpToTerminator); }, {0x0A, 0x00, 0x00, 0x00}},
        {"narrow string abc", [] { return VariantC("abcdef", 3); }, {0x0A, 0x00, 0x03, 0x00, 0x61, 0x62, 0x63}},
        {"true", [] { return VariantC(VariantC::VT_Boolean, true); }, {0x0B, 0x00, 0x31}},
        {"false", [] { return VariantC(VariantC::VT_Boolean, false); }, {0x0B, 0x00, 0x30}},
        {"technical point 0x01020304",
         [&] {
             VariantC value;
             value.setTechPointRefVal(OdmTest::referenceById(database, ODM::DCI_TechnicalPoint, 0x01020304));
             return value;
         },
         {0x0C, 0x00, 0x04, 0x03, 0x02, 0x01}},
        {"vector 7",
         [&] {
             VariantC value;
             value.setVectorRefVal(OdmTest::referenceById(database, ODM::DCI_Vector, 7));
             return value;
         },
         {0x0D, 0x00, 0x07, 0x00, 0x00, 0x00}},
    };
    for (const VariantGoldenCase& c : cases) {
        SCOPED_TRACE(c.what);
        const VariantC value = c.make();
        EXPECT_EQ(OdmTest::serializedBytes(value), c.bytes);
        EXPECT_EQ(value.getPayloadSize(), c.bytes.size()) << "counted size = written size";
        // Reading the expected bytes, not the ones just written, tests the reader apart from the
        // writer; writing the result again must give the same bytes.
        const VariantC back = readVariant(c.bytes);
        EXPECT_EQ(OdmTest::serializedBytes(back), c.bytes);
        // An empty value does not compare equal even to another empty one, so for it the byte
        // check has to do.
        if (value.getValueType() != VariantC::VT_None) {
            EXPECT_EQ(back, value);
        }
    }
}

TEST(VariantTest, BooleanBytesOtherThanZeroCharacterReadAsTrue)
{
    // Just 0x30 means false; even a zero byte reads as true.
    for (const unsigned char stored : {0x31, 0x32, 0x00, 0x01, 0xFF}) {
        EXPECT_TRUE(readVariant({0x0B, 0x00, stored}).getBooleanVal()) << int(stored);
    }
    EXPECT_FALSE(readVariant({0x0B, 0x00, 0x30}).getBooleanVal());
}

TEST(VariantTest, StreamThatEndsInsideAValueRaises30006)
{
    const Bytes full = OdmTest::serializedBytes(VariantC(VariantC::VT_Double, 3.25));
    // The full form is 2 + 8 = 10 bytes, so the cuts run from 0 to 9 and fall in the header as
    // well as inside the number.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        EXPECT_EQ(OdmTest::dbErrorOf([&] { (void)readVariant(Bytes(full.begin(), full.begin() + cut)); }), 30006u)
            << cut;
    }
    // A string count past the bytes that are there.
    EXPECT_EQ(OdmTest::dbErrorOf([] { (void)readVariant({0x0A, 0x00, 0x05, 0x00, 0x61}); }), 30006u);
    // The count of 255 wide characters asks for 510 bytes where 2 are left.
    EXPECT_EQ(OdmTest::dbErrorOf([] { (void)readVariant({0x09, 0x00, 0xFF, 0x00, 0x61, 0x00}); }), 30006u);
}

TEST(VariantTest, ReadingRefusesWhatAVariantCannotHold)
{
    EXPECT_EQ(OdmTest::dbErrorOf([] { (void)readVariant({0x0E, 0x00}); }), 30006u) << "type 14";
    EXPECT_EQ(OdmTest::dbErrorOf([] { (void)readVariant({0xFF, 0x00, 0x00}); }), 30006u) << "type 255";
    Bytes tooLong = {0x0A, 0x00, 0x00, 0x01};
    // All 256 announced characters are really there (count bytes 00 01), so the refusal comes from
    // the length limit and not from a short stream.
    tooLong.resize(tooLong.size() + 256, 'x');
    EXPECT_EQ(OdmTest::dbErrorOf([&] { (void)readVariant(tooLong); }), 30006u) << "256 characters";
    // Count bytes FF 00 make it 255, the most a string may hold; the 256th x stays unread.
    tooLong[2] = 0xFF;
    tooLong[3] = 0x00;
    EXPECT_EQ(readVariant(tooLong).getPayloadSize(), 2u + 2u + 255u) << "255 characters";
}

// A failed read does not bring back the old text: the value ends up with no type, and its size is
// the 2 bytes of type and quantity.
TEST(VariantTest, FailedReadLeavesAnEmptyVariant)
{
    InStreamC stream(nullptr, 0);
    VariantC value("kept", VariantC::kUpToTerminator);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { value.deserialize(stream); }), 30006u);
    EXPECT_EQ(value.getValueType(), VariantC::VT_None);
    EXPECT_EQ(value.getPayloadSize(), 2u);
}

// Each size is 2 header bytes, 2 count bytes and the text: 126 wide characters give 4 + 252 = 256,
// 255 give 4 + 510 = 514, and 253 narrow ones give 257.
TEST(VariantTest, PayloadOfLongStringsIsCountedNotCappedByABuffer)
{
    const std::u16string wide126(126, u'w');
    EXPECT_EQ(VariantC(wide126.c_str(), VariantC::kUpToTerminator).getPayloadSize(), 256u);
    const std::u16string wide255(255, u'w');
    const VariantC widest(wide255.c_str(), VariantC::kUpToTerminator);
    EXPECT_EQ(widest.getPayloadSize(), 514u);
    EXPECT_EQ(OdmTest::serializedBytes(widest).size(), 514u);
    EXPECT_EQ(readVariant(OdmTest::serializedBytes(widest)), widest);
    const std::string narrow253(253, 'n');
    EXPECT_EQ(VariantC(narrow253.c_str(), VariantC::kUpToTerminator).getPayloadSize(), 257u);
    EXPECT_EQ(VariantC(u"abc", VariantC::kUpToTerminator).getPayloadSize(), 10u);
}

// Unlike a failed read, a refused setter changes nothing: type, number and quantity stay, and the
// size is still 2 + 4 = 6.
TEST(VariantTest, RefusedStringSetterKeepsTheOldValue)
{
    const std::u16string wide256(256, u'w');
    const std::string narrow256(256, 'n');
    VariantC number(VariantC::VT_Long, 42, VariantC::PQ_Length);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { number.setWStringVal(wide256.c_str(), VariantC::kUpToTerminator); }), 20022u);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { number.setASCIIStringVal(narrow256.c_str(), 256); }), 20022u);
    EXPECT_EQ(number.getLongVal(), 42);
    EXPECT_EQ(number.getPhysicalQuantity(), VariantC::PQ_Length);
    EXPECT_EQ(number.getPayloadSize(), 6u);

    VariantC text("old", VariantC::kUpToTerminator);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { text.setASCIIStringVal(narrow256.c_str(), VariantC::kUpToTerminator); }), 20022u);
    EXPECT_STREQ(text.getASCIIStringVal(nullptr), "old");
    // 255 characters are taken, and a count stops at the terminator.
    text.setASCIIStringVal(narrow256.c_str(), 255);
    EXPECT_EQ(text.getPayloadSize(), 2u + 2u + 255u);
    // The count is an upper limit: 5 is passed, but the zero after ab ends the text at 2.
    text.setASCIIStringVal("ab\0cd", 5);
    uint32_t length = 0;
    EXPECT_STREQ(text.getASCIIStringVal(&length), "ab");
    EXPECT_EQ(length, 2u);
    text.setASCIIStringVal(nullptr, VariantC::kUpToTerminator);
    EXPECT_STREQ(text.getASCIIStringVal(&length), "");
    EXPECT_EQ(length, 0u);
}

TEST(VariantTest, ConstructorsRefuseTypesTheyCannotHold)
{
    // A number constructor takes neither the empty type nor a string or reference type, and 14
    // lies past the last type.
    for (const auto type : {VariantC::VT_None, VariantC::VT_WString, VariantC::VT_ASCIIString,
                            VariantC::VT_TechPointRef, VariantC::VT_VectorRef, static_cast<VariantC::ValueTypeT>(14)}) {
        EXPECT_EQ(OdmTest::dbErrorOf([&] { VariantC(type, 7); }), 20025u) << "integer as " << type;
        EXPECT_EQ(OdmTest::dbErrorOf([&] { VariantC(type, 7.5); }), 20025u) << "double as " << type;
    }
    EXPECT_EQ(OdmTest::dbErrorOf([] { VariantC(VariantC::VT_Long, 7.5); }), 20025u) << "a fraction as an integer";
    EXPECT_EQ(OdmTest::dbErrorOf([] { VariantC(static_cast<VariantC::ValueTypeT>(14), VariantC::PQ_None); }), 20025u);
    EXPECT_EQ(OdmTest::dbErrorOf([] { VariantC(static_cast<VariantC::ValueTypeT>(-1), VariantC::PQ_None); }), 20025u);
    // Cut to one byte, 256 would be stored as 0, the value of a variant built without a quantity.
    EXPECT_EQ(OdmTest::dbErrorOf([] { VariantC(VariantC::VT_Long, 1, static_cast<VariantC::PhysicalQuantityKindT>(256)); }),
              20006u)
        << "a quantity its byte cannot hold";

    // The types a number can be, converted to them.
    EXPECT_EQ(VariantC(VariantC::VT_UChar, 7).getUCharVal(), 7);
    EXPECT_EQ(VariantC(VariantC::VT_Short, -300).getShortVal(), -300);
    EXPECT_EQ(VariantC(VariantC::VT_Double, 3).getDoubleVal(), 3.0);
    EXPECT_EQ(VariantC(VariantC::VT_Float, 0.5).getFloatVal(), 0.5f);
    EXPECT_TRUE(VariantC(VariantC::VT_Boolean, 2).getBooleanVal());
    // (type, quantity): an empty value of the type.
    const VariantC emptyText(VariantC::VT_WString, VariantC::PQ_Time);
    // Starts at 99 so that the 0 checked below must have been written by the getter.
    uint32_t length = 99;
    EXPECT_EQ(emptyText.getWStringVal(&length)[0], u'\0');
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(VariantC(VariantC::VT_ULong, VariantC::PQ_None).getULongVal(), 0u);
}

TEST(VariantTest, GettersOfAnotherTypeRaise20021)
{
    const VariantC small(VariantC::VT_UChar, 7);
    // Getters do not convert: 7 would fit a long, but the type has to match.
    EXPECT_EQ(OdmTest::dbErrorOf([&] { (void)small.getLongVal(); }), 20021u);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { (void)small.getASCIIStringVal(nullptr); }), 20021u);
    DatabaseRegistryEntryC entry(nullptr, 1);
    VariantC vector;
    vector.setVectorRefVal(OdmTest::referenceById(DatabaseRefC(&entry), ODM::DCI_Vector, 3));
    EXPECT_EQ(OdmTest::dbErrorOf([&] { (void)vector.getTechPointRefVal(); }), 20021u);
    // The setter refuses a reference whose class does not fit, and the variant still holds its old
    // vector reference afterwards.
    EXPECT_EQ(OdmTest::dbErrorOf([&] { vector.setTechPointRefVal(OdmTest::referenceById(DatabaseRefC(&entry), ODM::DCI_Vector, 3)); }),
              20005u)
        << "a reference of another class";
    EXPECT_EQ(vector.getVectorRefVal().get_object_id().get_unique_id(), 3u);
}

TEST(VariantTest, CopyStringValReportsTheFullLength)
{
    const VariantC text(u"0123456789", VariantC::kUpToTerminator);
    char16_t buffer[8] = {u'#', u'#', u'#', u'#', u'#', u'#', u'#', u'#'};
    // Length goes in as the room in the buffer and comes back as the length of the whole text: 4
    // goes in and 10 comes out, so a result above the room tells that the text was cut.
    uint32_t length = 4;
    text.copyWStringVal(buffer, length);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(std::u16string(buffer, 5), u"0123#") << "four characters, no terminator";

    const VariantC narrow("abc", VariantC::kUpToTerminator);
    char exact[4] = {'#', '#', '#', '#'};
    // With room for 3 the text fits but no terminator is written; with room for 4 it is. A caller
    // needs room above the length before using the buffer as a C string.
    length = 3;
    narrow.copyASCIIStringVal(exact, length);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(std::string(exact, 4), "abc#");
    length = 4;
    narrow.copyASCIIStringVal(exact, length);
    EXPECT_STREQ(exact, "abc");
}

TEST(VariantTest, EqualityAndOrder)
{
    EXPECT_FALSE(VariantC() == VariantC()) << "an empty value equals nothing";
    const VariantC text("abc", VariantC::kUpToTerminator);
    EXPECT_EQ(VariantC(text), text);
    VariantC assigned(VariantC::VT_Long, 5);
    assigned = text;
    EXPECT_EQ(assigned, text);
    EXPECT_NE(VariantC(VariantC::VT_Long, -1), VariantC(VariantC::VT_ULong, 0xFFFFFFFFu)) << "same bits, other type";
    EXPECT_NE(VariantC(VariantC::VT_Double, 1.0, VariantC::PQ_Length), VariantC(VariantC::VT_Double, 1.0))
        << "other quantity";
    // Doubles compare as numbers, not as bytes, so NaN differs from NaN here too.
    EXPECT_NE(VariantC(VariantC::VT_Double, std::numeric_limits<double>::quiet_NaN()),
              VariantC(VariantC::VT_Double, std::numeric_limits<double>::quiet_NaN()));

    struct OrderCase {
        VariantC low;
        VariantC high;
    };
    // Several pairs would come out the wrong way round with the wrong signedness: 255 as a signed
    // byte is -1 and would sort below 1, and 0xE9 would be -23 and sort below Z (0x5A). A string
    // that is the beginning of another is the lower one.
    const std::vector<OrderCase> ordered = {
        {VariantC(VariantC::VT_Char, -1), VariantC(VariantC::VT_Char, 1)},
        {VariantC(VariantC::VT_UChar, 1), VariantC(VariantC::VT_UChar, 255)},
        {VariantC(VariantC::VT_Short, -300), VariantC(VariantC::VT_Short, 2)},
        {VariantC(VariantC::VT_UShort, 2), VariantC(VariantC::VT_UShort, 0xFFFF)},
        {VariantC(VariantC::VT_Long, -5), VariantC(VariantC::VT_Long, 5)},
        {VariantC(VariantC::VT_ULong, 5), VariantC(VariantC::VT_ULong, 0xFFFFFFFFu)},
        {VariantC(VariantC::VT_Float, -0.5f), VariantC(VariantC::VT_Float, 0.25f)},
        {VariantC(VariantC::VT_Double, 1.0), VariantC(VariantC::VT_Double, 1.5)},
        {VariantC(VariantC::VT_Boolean, false), VariantC(VariantC::VT_Boolean, true)},
        {VariantC("ab", VariantC::kUpToTerminator), VariantC("abc", VariantC::kUpToTerminator)},
        {VariantC("Z", VariantC::kUpToTerminator), VariantC("\xE9", VariantC::kUpToTerminator)},
        {VariantC(u"b", VariantC::kUpToTerminator), VariantC(u"\u00E9", VariantC::kUpToTerminator)},
    };
    for (const OrderCase& c : ordered) {
        SCOPED_TRACE(c.low.getValueType());
        EXPECT_TRUE(c.low.isLessOrEqual(c.high));
        EXPECT_TRUE(c.low.isLessOrEqual(c.low));
        EXPECT_FALSE(c.high.isLessOrEqual(c.low));
    }
    // False also means that two values have no order: empty ones, different types or different
    // quantities, even where 1 and 2 would be ordered as numbers. A caller must not read it as
    // greater.
    EXPECT_FALSE(VariantC().isLessOrEqual(VariantC()));
    EXPECT_FALSE(VariantC(VariantC::VT_Long, 1).isLessOrEqual(VariantC(VariantC::VT_ULong, 2)));
    EXPECT_FALSE(VariantC(VariantC::VT_Double, 1.0, VariantC::PQ_Length).isLessOrEqual(VariantC(VariantC::VT_Double, 2.0)));
}

TEST(VariantTest, ReferenceReadBackResolvesInTheReadersDatabase)
{
    DatabaseRegistryEntryC written(nullptr, 1);
    DatabaseRegistryEntryC reading(nullptr, 2);
    VariantC point;
    point.setTechPointRefVal(OdmTest::referenceById(DatabaseRefC(&written), ODM::DCI_TechnicalPoint, 41));
    const Bytes bytes = OdmTest::serializedBytes(point);
    InStreamC in(bytes.data(), bytes.size());
    VariantC back;
    // The stored bytes carry the id 41 but no database, so the reader names its own before
    // deserialize builds the reference.
    back.setDatabase(DatabaseRefC(&reading));
    back.deserialize(in);
    const ObjectIdC id = back.getTechPointRefVal().get_object_id();
    EXPECT_EQ(id.get_unique_id(), 41u);
    EXPECT_EQ(id.get_class_id(), ODM::DCI_TechnicalPoint);
    EXPECT_EQ(id.get_database_ref(), DatabaseRefC(&reading));
}

TEST(OutStreamTest, FixedBufferRefusesWhatDoesNotFit)
{
    unsigned char buffer[3] = {};
    OutStreamC stream(buffer, sizeof buffer);
    // Takes 2 of the 3 bytes. The next 16-bit value needs 2 and finds 1, so it is refused whole
    // and the last byte stays 0.
    stream.putU16(0x0102);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { stream.putU16(0x0304); }), 30005u);
    EXPECT_TRUE(stream.bad());
    EXPECT_EQ(stream.outputCount(), 2u);
    // One byte would still fit, but a stream that has failed once refuses this write too.
    EXPECT_EQ(OdmTest::dbErrorOf([&] { stream.putU8(5); }), 30005u) << "bad for good";
    EXPECT_EQ(buffer[0], 0x02);
    EXPECT_EQ(buffer[2], 0x00);
}

TEST(OutStreamTest, GrowsAndRefusesStringsItsLengthFieldCannotCarry)
{
    OutStreamC stream;
    const std::string longest(65535, 's');
    stream.putString(longest);
    stream.putU32(0xA1B2C3D4);
    ASSERT_EQ(stream.outputCount(), 2u + 65535u + 4u);
    EXPECT_EQ(stream.data()[0], 0xFF);
    EXPECT_EQ(stream.data()[1], 0xFF);
    // The number starts at 2 + 65535 = 65537 with its low byte D4 and ends at 65540 with A1.
    EXPECT_EQ(stream.data()[65537], 0xD4);
    EXPECT_EQ(stream.data()[65540], 0xA1);
    // A length of 65536 would wrap to 0 in the 16-bit field, so the string is refused and the
    // output count does not move.
    EXPECT_EQ(OdmTest::dbErrorOf([&] { stream.putString(longest + "s"); }), 30005u) << "not written wrapped";
    EXPECT_EQ(OdmTest::dbErrorOf([&] { stream.putWString(std::u16string(65536, u'w')); }), 30005u);
    EXPECT_EQ(stream.outputCount(), 2u + 65535u + 4u);
}

} // namespace
