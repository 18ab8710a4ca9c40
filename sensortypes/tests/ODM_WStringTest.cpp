/*
 * Exercises the fixed-capacity UTF-16 string ODM::WStringC through construction, UTF-8 conversion,
 * formatting, appending, narrowing and comparison, and the free copy functions beside it. What
 * matters most is how each operation treats input that does not fit: some refuse it whole and keep
 * or clear the text, others clip it, and the expectations tell these apart. The UTF-8 tests first
 * encode into byte buffers and then decode with a length argument that carries the byte budget in
 * and the consumed count out.
 */
#include "ODM_WString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using W10 = ODM::WStringC<10>;
using W16 = ODM::WStringC<16>;

std::u16string units(const char16_t* s)
{
    return std::u16string(s);
}

// Narrow text that exceeds the capacity leaves the string empty instead of being cut, so a caller
// can't mistake a prefix for the full text.
TEST(WString, NarrowConstructionWidensWithoutSignAndRefusesOverlongText)
{
    EXPECT_EQ(W10("abcdefghij").length(), 10u);
    EXPECT_TRUE(W10("abcdefghijk").isEmpty());
    EXPECT_TRUE(W10(static_cast<const char*>(nullptr)).isEmpty());
    // Where char is signed, '\xE4' is negative; widened with its sign it would become 0xFFE4
    // instead of 0x00E4. Both the constructor and the append operator have to avoid that.
    const W10 umlaut("\xE4");
    ASSERT_EQ(umlaut.length(), 1u);
    EXPECT_EQ(umlaut.wcstr()[0], u'\u00E4');
    W10 appended;
    appended += '\xE4';
    EXPECT_EQ(appended, umlaut);
    // A single zero unit is the terminator itself, so the length stays 0 and not 1.
    EXPECT_TRUE(W10(char16_t{0}).isEmpty());
}

TEST(WString, Utf8EncodingMeasuresAndWritesWhatFits)
{
    const W10 s(u"a\u00E4\u20AC");
    // A null buffer only measures. The result is 1 + 2 + 3 = 6 bytes for the three characters,
    // without the terminator.
    EXPECT_EQ(s.convertToUtf8(nullptr, 0), 6u);

    char four[4];
    // The fill value is not zero, so a zero found in the last byte must have been written by the
    // call.
    std::memset(four, 0x55, sizeof(four));
    EXPECT_EQ(s.convertToUtf8(four, sizeof(four)), 6u);
    // One of the four bytes is kept for the terminator. 'a' and the two-byte character use the
    // other three, the three-byte euro sign is dropped, and the returned size still tells what the
    // full text needs.
    EXPECT_EQ(std::string(four, 4), std::string("a\xC3\xA4\0", 4));

    // A character that does not fit is left out; a later one that fits is written.
    const W10 mixed(u"\u20ACa");
    char two[2] = {0x55, 0x55};
    // With one byte kept for the terminator only one is usable, which rules out the euro sign but
    // not 'a'. The return value is still 3 + 1 = 4.
    EXPECT_EQ(mixed.convertToUtf8(two, sizeof(two)), 4u);
    EXPECT_EQ(std::string(two, 2), std::string("a\0", 2));
}

// The units carry no terminator, and neither member may hold an embedded zero: the test builds the
// string from a C pointer and measures the bytes with strlen, and both would stop there.
struct Utf8Case {
    std::vector<char16_t> units;
    const char* utf8;
};

// Expected bytes from an independent encoder, generated once with:
//   python3: random.seed(20261213); 24 strings of 0..16 units mixing ASCII,
//   2-byte, 3-byte and surrogate units; the units decoded as UTF-16 and
//   encoded as UTF-8, both with 'surrogatepass' (a high surrogate followed
//   by a low one is one character of four bytes)
const Utf8Case kIndependentUtf8[] = {
    {{0x0787, 0x0442, 0xDF68, 0x9FEC, 0x0D46, 0x022C, 0x053D, 0x0002, 0xE8CF}, "\xDE\x87\xD1\x82\xED\xBD\xA8\xE9\xBF\xAC\xE0\xB5\x86\xC8\xAC\xD4\xBD\x02\xEE\xA3\x8F"},
    {{0xEFA1, 0x3DC8, 0x049F}, "\xEE\xBE\xA1\xE3\xB7\x88\xD2\x9F"},
    {{0x0050}, "\x50"},
    {{0x0047, 0xD464}, "\x47\xED\x91\xA4"},
    {{0x000F, 0x0002, 0x7317, 0x000F, 0xD84A, 0x6C03, 0xCB4E, 0x069C, 0x004C, 0x0077, 0x006C, 0x030A, 0x0072}, "\x0F\x02\xE7\x8C\x97\x0F\xED\xA1\x8A\xE6\xB0\x83\xEC\xAD\x8E\xDA\x9C\x4C\x77\x6C\xCC\x8A\x72"},
    {{0x06D0, 0x2AEC}, "\xDB\x90\xE2\xAB\xAC"},
    {{0x4852, 0x05E1, 0x9E88, 0x005A, 0x0504, 0xDDD2, 0xDC3A, 0xDDE3, 0x0354, 0x000C, 0x0045, 0xDD3A, 0x007D}, "\xE4\xA1\x92\xD7\xA1\xE9\xBA\x88\x5A\xD4\x84\xED\xB7\x92\xED\xB0\xBA\xED\xB7\xA3\xCD\x94\x0C\x45\xED\xB4\xBA\x7D"},
    {{0x000C, 0x000B, 0x001A, 0x0563, 0x1A49, 0xD9AC, 0xDEE0, 0xD977, 0x060E, 0xDE03, 0xD9FC, 0x9423, 0xDBC2, 0x06FE}, "\x0C\x0B\x1A\xD5\xA3\xE1\xA9\x89\xF1\xBB\x8B\xA0\xED\xA5\xB7\xD8\x8E\xED\xB8\x83\xED\xA7\xBC\xE9\x90\xA3\xED\xAF\x82\xDB\xBE"},
    {{0x2A63, 0x000D, 0xA270, 0xDF2A, 0xDCCD}, "\xE2\xA9\xA3\x0D\xEA\x89\xB0\xED\xBC\xAA\xED\xB3\x8D"},
    {{0x27C1, 0x7313, 0x002F, 0xDEF5, 0x007F, 0x005F, 0xEA20, 0xD8E6, 0x01BB, 0x0040, 0x00A5, 0x0043, 0x03F5}, "\xE2\x9F\x81\xE7\x8C\x93\x2F\xED\xBB\xB5\x7F\x5F\xEE\xA8\xA0\xED\xA3\xA6\xC6\xBB\x40\xC2\xA5\x43\xCF\xB5"},
    {{0xF149, 0x3BFF, 0x005A}, "\xEF\x85\x89\xE3\xAF\xBF\x5A"},
    {{0xDB3A, 0x000A, 0x0392, 0x0016, 0x04FE, 0x5D56, 0x000C, 0x07CD, 0x0067, 0xD82B, 0x8017}, "\xED\xAC\xBA\x0A\xCE\x92\x16\xD3\xBE\xE5\xB5\x96\x0C\xDF\x8D\x67\xED\xA0\xAB\xE8\x80\x97"},
    {{0x000C, 0x0035, 0x0457, 0x1339, 0x003F, 0x0002}, "\x0C\x35\xD1\x97\xE1\x8C\xB9\x3F\x02"},
    {{0x002D, 0xDC81, 0x0020, 0xDC9A, 0x0119, 0x000A, 0x0056, 0x005A, 0x007E, 0x00D2, 0x0490, 0xF7B5, 0xF092, 0x001D}, "\x2D\xED\xB2\x81\x20\xED\xB2\x9A\xC4\x99\x0A\x56\x5A\x7E\xC3\x92\xD2\x90\xEF\x9E\xB5\xEF\x82\x92\x1D"},
    {{0x004C, 0x04F9, 0xD916, 0x029D, 0x0014, 0x004D, 0x0113, 0x015A, 0xDBF2}, "\x4C\xD3\xB9\xED\xA4\x96\xCA\x9D\x14\x4D\xC4\x93\xC5\x9A\xED\xAF\xB2"},
    {{0x69BF, 0x004B}, "\xE6\xA6\xBF\x4B"},
    {{0x07BA, 0x0071, 0xDAC0, 0x07A9}, "\xDE\xBA\x71\xED\xAB\x80\xDE\xA9"},
    {{0x00E3, 0xD9D0, 0x2F6B, 0x0026, 0xBD47, 0x0031, 0x5EFC, 0x0688, 0xD4C6, 0x8D30}, "\xC3\xA3\xED\xA7\x90\xE2\xBD\xAB\x26\xEB\xB5\x87\x31\xE5\xBB\xBC\xDA\x88\xED\x93\x86\xE8\xB4\xB0"},
    {{0xDC0E}, "\xED\xB0\x8E"},
    {{0x0022, 0xDE53, 0x0552}, "\x22\xED\xB9\x93\xD5\x92"},
    {{0x000E, 0x20FA, 0xD990, 0xF46C, 0x0048, 0xE789, 0x038D, 0x0383, 0xDB8F, 0x0004, 0xAE49, 0x0607}, "\x0E\xE2\x83\xBA\xED\xA6\x90\xEF\x91\xAC\x48\xEE\x9E\x89\xCE\x8D\xCE\x83\xED\xAE\x8F\x04\xEA\xB9\x89\xD8\x87"},
    {{0xDA7C, 0x06DD, 0x052C, 0x1282, 0xDB5E, 0x0004, 0x003C, 0xAD4A, 0x0078, 0x0004, 0x0062, 0x2DAA}, "\xED\xA9\xBC\xDB\x9D\xD4\xAC\xE1\x8A\x82\xED\xAD\x9E\x04\x3C\xEA\xB5\x8A\x78\x04\x62\xE2\xB6\xAA"},
    {{0x0002, 0x021D, 0x03EC}, "\x02\xC8\x9D\xCF\xAC"},
    {{0x04D0, 0x9D01, 0x01D9, 0x001B, 0xF694, 0xDBA1, 0x002F, 0x0060, 0x04AC, 0xDEA3, 0x001A, 0x9DF0}, "\xD3\x90\xE9\xB4\x81\xC7\x99\x1B\xEF\x9A\x94\xED\xAE\xA1\x2F\x60\xD2\xAC\xED\xBA\xA3\x1A\xE9\xB7\xB0"},
};

// Encodes each row, compares the bytes, then decodes them back to the same units. Unpaired
// surrogates must survive too: 0xDF68 alone becomes ED BD A8, while the pair 0xD9AC 0xDEE0 is one
// character, 0x7B2E0, written as F1 BB 8B A0.
TEST(WString, Utf8MatchesIndependentEncoderAndRoundTrips)
{
    for (const auto& c : kIndependentUtf8) {
        // The copy supplies the terminator that the vector lacks and the constructor of W16 needs.
        std::u16string text(c.units.begin(), c.units.end());
        const W16 s(text.c_str());
        ASSERT_EQ(s.length(), text.size());
        // One unit takes at most three bytes, and a surrogate pair takes four for two units, so 3
        // * 16 bytes plus the terminator hold any full W16.
        char buf[3 * 16 + 1];
        const unsigned needed = s.convertToUtf8(buf, sizeof(buf));
        ASSERT_EQ(needed, std::strlen(c.utf8));
        EXPECT_EQ(std::string(buf), std::string(c.utf8));

        W16 back;
        // The largest budget leaves the terminator as the only end of the input; afterwards len
        // holds the bytes consumed, with the terminator not counted.
        unsigned int len = 0xFFFFFFFFu;
        EXPECT_EQ(back.assignFromUtf8(buf, len), 0);
        EXPECT_EQ(len, needed);
        EXPECT_EQ(back, s);
    }
}

TEST(WString, Utf8DecodingResults)
{
    struct Case {
        const char* bytes;
        unsigned int budget;
        int result;
        unsigned int consumed;
        std::u16string text;
    };
    // Result 0 means all was decoded, -1 that the string is full, -2 that the budget cuts a
    // sequence and -3 that the bytes are malformed. A budget that ends between characters is a
    // success, as with 5 of "abcdefg". On -2 and -3 the count stops before the bad sequence, but
    // on -1 it includes the character that found no room: 10 + 2 = 12. Malformed bytes are
    // reported as -3 even when the string is already full.
    const Case cases[] = {
        {"\xC3\xA4", 0xFFFFFFFFu, 0, 2, u"\u00E4"},
        {"\xA4", 0xFFFFFFFFu, -3, 0, u""},
        {"\xE2\x82", 2, -2, 0, u""},
        {"x\xC3(", 0xFFFFFFFFu, -3, 1, u"x"},
        {"abcdefg", 5, 0, 5, u"abcde"},
        {"\xC0\x80", 0xFFFFFFFFu, -3, 0, u""},
        {"\xF4\x80\x80", 0xFFFFFFFFu, -3, 0, u""},
        // An ASCII start and what may follow it.
        {"", 0xFFFFFFFFu, 0, 0, u""},
        {"a\x7F", 0xFFFFFFFFu, 0, 2, u"a\u007F"},
        {"ab\xC3\xA4" "c", 0xFFFFFFFFu, 0, 5, u"ab\u00E4c"},
        {"ab\xC3\xA4", 3, -2, 2, u"ab"},
        {"0123456789", 0xFFFFFFFFu, 0, 10, u"0123456789"},
        {"0123456789\xC3\xA4", 0xFFFFFFFFu, -1, 12, u"0123456789"},
        {"0123456789\xC3(", 0xFFFFFFFFu, -3, 10, u"0123456789"},
    };
    // Every unit the string holds, its terminator and the rest: zero past
    // the text, as a string made of it holds them.
    const auto allUnits = [](const W10& s) { return std::u16string(s.wcstr(), W10::kCapacity + 1); };
    for (const auto& c : cases) {
        // Pads the expected text to all 11 units of a W10, so that stale units behind the
        // terminator would show up as a difference.
        const std::u16string padded = c.text + std::u16string(W10::kCapacity + 1 - c.text.size(), u'\0');
        W10 s;
        unsigned int len = c.budget;
        EXPECT_EQ(s.assignFromUtf8(c.bytes, len), c.result) << c.bytes;
        EXPECT_EQ(len, c.consumed) << c.bytes;
        EXPECT_EQ(std::u16string(s.wcstr(), s.length()), c.text) << c.bytes;
        EXPECT_EQ(allUnits(s), padded) << c.bytes;
        // Decoded over a longer text: nothing of it is left, whatever the result.
        W10 over(u"0123456789");
        // The call before has overwritten len with its consumed count, so the budget must be set
        // again.
        len = c.budget;
        EXPECT_EQ(over.assignFromUtf8(c.bytes, len), c.result) << c.bytes;
        EXPECT_EQ(over.length(), c.text.size()) << c.bytes;
        EXPECT_EQ(allUnits(over), padded) << c.bytes;
    }

    // Unlike construction from narrow text, decoding keeps the ten characters that fit. The count
    // of 11 includes the dropped one.
    W10 tooLong;
    unsigned int len = 0xFFFFFFFFu;
    EXPECT_EQ(tooLong.assignFromUtf8("abcdefghijk", len), -1);
    EXPECT_EQ(len, 11u);
    EXPECT_EQ(units(tooLong.wcstr()), u"abcdefghij");

    // A null source keeps the text and only zeroes the count, whereas the empty source in the
    // table above clears the string.
    W10 untouched(u"keep");
    len = 7;
    EXPECT_EQ(untouched.assignFromUtf8(nullptr, len), 0);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(units(untouched.wcstr()), u"keep");
}

TEST(WString, FormattingAppendingAndParts)
{
    W10 s;
    EXPECT_EQ(s.sprintf("%d", 42), 2);
    EXPECT_EQ(units(s.wcstr()), u"42");
    // The format itself has 12 characters and is refused before anything is formatted, although
    // its output of six digits would fit. The earlier text stays.
    EXPECT_EQ(s.sprintf("%d%d%d%d%d%d", 1, 2, 3, 4, 5, 6), -1); // format longer than N
    EXPECT_EQ(units(s.wcstr()), u"42");
    // Here the format fits but the output does not: the needed length comes back and the string is
    // emptied, so a positive result alone does not mean success.
    EXPECT_EQ(s.sprintf("%s", "abcdefghijk"), 11);
    EXPECT_TRUE(s.isEmpty());
    W10 keep(u"x");
    EXPECT_EQ(keep.sprintf("abcdefghijk"), -1);
    EXPECT_EQ(units(keep.wcstr()), u"x");

    W10 five(u"abcde");
    const W10 eight(u"ABCDEFGH");
    // Appending another string clips it: five units are present, so only the first five of the
    // eight are taken.
    EXPECT_EQ((five + eight).length(), 10u);
    EXPECT_EQ(units((five + eight).wcstr()), u"abcdeABCDE");
    W10 viaText = five;
    viaText += u"ABCDEFGH";
    EXPECT_EQ(viaText.length(), 10u);
    W10 unchanged = five;
    // Raw text that is by itself longer than the capacity is refused whole, while the eight units
    // above were clipped to the free space.
    unchanged += u"ABCDEFGHIJK";
    EXPECT_EQ(unchanged, five);
    W10 self = five;
    // Source and target are the same buffer, and the first appended unit replaces the terminator.
    // The source length therefore has to be known before copying starts.
    self += self;
    EXPECT_EQ(units(self.wcstr()), u"abcdeabcde");
    W10 full(u"abcdefghij");
    full += u'z';
    EXPECT_EQ(full.length(), 10u);

    W10 six(u"abcdef");
    // The string is changed in place; the arguments are a start index and a count.
    six.substr(2, 3);
    EXPECT_EQ(units(six.wcstr()), u"cde");
    W10 same(u"abcdef");
    // Start 4 plus count 3 goes past the length of 6, and such a range leaves the text as it was
    // instead of shortening it.
    same.substr(4, 3);
    EXPECT_EQ(units(same.wcstr()), u"abcdef");
}

TEST(WString, NumbersNarrowCopyAndOrder)
{
    EXPECT_EQ(W10(u"42").atoi(), 42);
    // U+0100 does not fit in one byte, and the whole text then counts as 0; parsing up to that
    // unit would have given 4.
    EXPECT_EQ(W10(u"4\u01002").atoi(), 0);
    EXPECT_DOUBLE_EQ(W10(u"2.5").atof(), 2.5);

    char small[3];
    // Three characters and the terminator need four bytes, one more than the buffer has.
    EXPECT_FALSE(W10(u"abc").cstr(small, sizeof(small)));
    char buf[8];
    EXPECT_FALSE(W10(u"a\u0141").cstr(buf, sizeof(buf)));
    // The failed conversion still writes to the buffer: U+0141 is reduced to its low byte 0x41, so
    // the contents must not be used without checking the result.
    EXPECT_EQ(buf[1], 0x41);

    EXPECT_TRUE(W10(u"abc") <= W10(u"abd"));
    EXPECT_TRUE(W10(u"ab") <= W10(u"abc"));
    EXPECT_FALSE(W10(u"b") <= W10(u"abc"));
    // Whole units are compared, 0x00E4 against 0x20AC. Comparing the low bytes first would reverse
    // the order, since 0xE4 is above 0xAC.
    EXPECT_TRUE(W10(u"\u00E4") <= W10(u"\u20AC"));
}

// Probes both sides of the limit for one instantiation: n characters fit, n + 1 are refused, and
// an append to a full string changes nothing.
template <class W>
void checkCapacity()
{
    const unsigned n = W::kCapacity;
    std::string exact(n, 'x');
    std::string over(n + 1, 'x');
    EXPECT_EQ(W(exact.c_str()).length(), n);
    EXPECT_TRUE(W(over.c_str()).isEmpty());
    W s(exact.c_str());
    s += 'y';
    EXPECT_EQ(s.length(), n);
    // Index n is the last unit of the storage and must still hold the terminator after the refused
    // append.
    EXPECT_EQ(s.wcstr()[n], 0);
}

TEST(WString, EveryCapacityKeepsItsBounds)
{
    checkCapacity<ODM::WStringC<10>>();
    checkCapacity<ODM::WStringC<16>>();
    checkCapacity<ODM::WStringC<24>>();
    checkCapacity<ODM::WStringC<30>>();
    checkCapacity<ODM::WStringC<32>>();
    checkCapacity<ODM::WStringC<60>>();
    checkCapacity<ODM::WStringC<64>>();
    checkCapacity<ODM::WStringC<240>>();
    checkCapacity<ODM::WStringC<254>>();
    checkCapacity<ODM::WStringC<255>>();
}

TEST(WString, CopyFunctionsStopAtTerminatorOrCount)
{
    char16_t dst[8];
    // The marker shows which units each call touches.
    std::fill(std::begin(dst), std::end(dst), u'#');
    // When the count ends the copy, no terminator is written, so the marker at index 3 survives.
    ODM::wstrncpy(dst, u"abcdef", 3);
    EXPECT_EQ(std::u16string(dst, 4), u"abc#");
    // The copy ends with the terminator and does not zero the rest as std::strncpy would; index 3
    // still holds the marker.
    ODM::wstrncpy(dst, u"ab", 6);
    EXPECT_EQ(std::u16string(dst, 4), std::u16string(u"ab\0#", 4));
    ODM::wstrcpy(dst, u"xyz");
    EXPECT_EQ(units(dst), u"xyz");
}

} // namespace
