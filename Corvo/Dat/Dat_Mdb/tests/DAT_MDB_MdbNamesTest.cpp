// Sequence codes, generated day-hour-minute names and ring-buffer bases.
#include "Dat/Dat_Mdb/DAT_MDB_MdbNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace DAT::MDB;

// Pins the text forms in which sequence numbers, generated file names and ring-buffer bases
// appear. Codes are checked in both directions, number to text and text to number, first at the
// edges of the ranges and then for every number below the limit. The name builders are compared
// with complete expected strings.
std::string code(unsigned n)
{
    char out[3];
    encodeSequence(n, out);
    return out;
}

TEST(MdbNames, SequenceCodesFollowTheirFourRanges)
{
    // The ranges join without gaps: 100 + 10 * 26 = 360 starts the letter-digit codes, and 360 +
    // 26 * 10 = 620 the letter-letter ones.
    const struct {
        unsigned number;
        const char* code;
    } cases[] = {{0, "00"},   {9, "09"},   {10, "10"},  {99, "99"},  {100, "0A"}, {125, "0Z"},
                 {126, "1A"}, {359, "9Z"}, {360, "A0"}, {369, "A9"}, {619, "Z9"}, {620, "AA"},
                 {645, "AZ"}, {1295, "ZZ"}};
    for (const auto& c : cases) {
        EXPECT_EQ(code(c.number), c.code) << c.number;
        EXPECT_EQ(decodeSequence(c.code), static_cast<int>(c.number)) << c.code;
    }
    for (unsigned n = 0; n < SEQUENCE_LIMIT; ++n) {
        ASSERT_EQ(decodeSequence(code(n).c_str()), static_cast<int>(n));
    }
}

TEST(MdbNames, NumbersBeyondTheCodeAndForeignCharactersHaveNoCode)
{
    // Filled with x, so the empty string below proves that a refused number still writes a
    // terminator.
    char out[3] = {'x', 'x', 'x'};
    EXPECT_FALSE(encodeSequence(SEQUENCE_LIMIT, out));
    EXPECT_STREQ(out, "");
    EXPECT_EQ(decodeSequence("a0"), -1);
    EXPECT_EQ(decodeSequence("0"), -1);
    EXPECT_EQ(decodeSequence("-1"), -1);
    EXPECT_EQ(extensionSequence("m07"), 7);
    EXPECT_EQ(extensionSequence("i0A"), 100);
    EXPECT_EQ(extensionSequence("m"), -1);
}

TEST(MdbNames, GeneratedNamesCarryDayHourLetterAndMinute)
{
    const struct {
        const char16_t* id;
        uint16_t year;
        uint8_t month, day, hour, minute;
        // Id, three-digit day of year, hour letter from a, then minute: 14 February is day 31 + 14
        // = 045 and hour 13 is n.
        const char* name;
    } cases[] = {
        {u"0", 2026, 1, 1, 0, 5, "0001a.m05"},
        {u"0", 2026, 2, 14, 13, 7, "0045n.m07"},
        {u"AB12", 2024, 12, 31, 23, 59, "AB12366x.m59"}, // leap year
        {u"7", 2025, 3, 1, 9, 30, "7060j.m30"},
    };
    for (const auto& c : cases) {
        BSS::TIM::YmdhmsC now;
        now.year = c.year;
        now.month = c.month;
        now.day = c.day;
        now.hour = c.hour;
        now.minute = c.minute;
        char name[GENERATED_NAME_SIZE];
        makeGeneratedFileName(c.id, now, name);
        EXPECT_STREQ(name, c.name);
    }
}

TEST(MdbNames, RingBufferBaseJoinsInstrumentIdAndNumber)
{
    char base[RING_BASE_SIZE];
    makeRingBufferBase(u"0", 9, base);
    EXPECT_STREQ(base, "rb09");
    makeRingBufferBase(u"0", 3, base);
    EXPECT_STREQ(base, "rb03");
    // The low byte of each unit.
    makeRingBufferBase(u"\u0141X", 0, base);
    // U+0141 has the low byte 0x41, which is A.
    EXPECT_STREQ(base, "rbAX0");
}

} // namespace
