/*
 * Fixes the results and the buffer contents of the wide string helpers. Several buffers start
 * filled with 'x' or '?', so that places left alone, cleared or terminated can be told apart.
 * Decoding runs from a table of inputs and expected outcomes.
 */
#include "Bss/Bss_Uti/BSS_UTI_WString.h"

#include <gtest/gtest.h>

#include <string>

TEST(WString, Utf8EncodingFitsOrTellsTheRoomNeeded)
{
    const char16_t euro[] = {0x20AC, 0};
    char out[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(BSS_UTI_WCharToUtf8(euro, 1, 4, out), 3);
    EXPECT_EQ(std::string(out, 3), "\xE2\x82\xAC");

    // Three bytes do not fit into two, so only the terminator is stored while the result still
    // tells the need.
    char small[2] = {'x', 'x'};
    EXPECT_EQ(BSS_UTI_WCharToUtf8(euro, 1, 2, small), 3);
    EXPECT_EQ(small[0], '\0');

    // Size 1 is below length + 1, so the call returns before it writes.
    char tiny[1];
    EXPECT_EQ(BSS_UTI_WCharToUtf8(euro, 1, 1, tiny), -1);
    EXPECT_EQ(BSS_UTI_WCharToUtf8(euro, 1, 4, nullptr), -1);

    const char16_t mixed[] = {u'A', 0xE9, 0x20AC, 0};
    char buf[8];
    // One, two and three bytes make 6, which leaves room for the terminator.
    EXPECT_EQ(BSS_UTI_WCharToUtf8(mixed, 3, sizeof buf, buf), 6);
    EXPECT_STREQ(buf, "A\xC3\xA9\xE2\x82\xAC");
}

TEST(WString, Utf8DecodingResults)
{
    // `limit` is passed in as `used`, and the field `used` is the value expected back. The literal
    // split after \xC3 keeps the following b out of the hex escape.
    const struct {
        const char* bytes;
        unsigned short length;
        short limit;
        signed char result;
        short used;
        std::u16string text;
    } cases[] = {
        {"\xC3\xA9", 4, -1, 0, 2, u"\u00e9"},
        {"\x80", 4, -1, -3, 0, u""},
        {"a\xC3" "b", 4, -1, -3, 1, u"a"},     // bad continuation byte
        {"ab\xE2\x82\xAC", 4, 4, -2, 2, u"ab"}, // sequence past the byte limit
        {"abc", 2, -1, -1, 2, u"ab"},          // more characters than room
        {"A\xE2\x82\xAC", 2, -1, 0, 4, u"A\u20ac"},
    };
    for (const auto& c : cases) {
        char16_t out[8] = {u'?', u'?', u'?', u'?', u'?', u'?', u'?', u'?'};
        short used = c.limit;
        EXPECT_EQ(BSS_UTI_Utf8ToWChar(c.bytes, c.length, used, out), c.result) << c.bytes;
        EXPECT_EQ(used, c.used) << c.bytes;
        // The first `length` characters were cleared, then filled.
        std::u16string expected = c.text;
        expected.resize(c.length, u'\0');
        EXPECT_EQ(std::u16string(out, c.length), expected) << c.bytes;
    }
    // A null source returns before dst is cleared, so dst may be null here despite length 2.
    short used = 5;
    EXPECT_EQ(BSS_UTI_Utf8ToWChar(nullptr, 2, used, nullptr), 0);
    EXPECT_EQ(used, 0);
}

TEST(WString, NarrowWidenCompareCopy)
{
    char16_t wide[8];
    BSS_UTI_AsciiToWChar(wide, "a\xE9z", 8);
    EXPECT_EQ(wide[1], 0xE9);
    EXPECT_EQ(BSS_UTI_wcslen(wide), 3);

    // 0xFF is the lowest value that becomes a space.
    const char16_t withHigh[] = {u'a', 0xFF, 0x20AC, 0};
    char narrow[8];
    BSS_UTI_WCharToAscii(withHigh, narrow);
    EXPECT_STREQ(narrow, "a  ");
    char counted[3] = {'x', 'x', 'x'};
    BSS_UTI_WCharToAscii(withHigh, counted, 3);
    EXPECT_EQ(std::string(counted, 3), "a  "); // n reached: no terminator

    char16_t joined[8];
    BSS_UTI_wcscpy(joined, u"ab");
    BSS_UTI_wcscat(joined, u"c");
    EXPECT_EQ(std::u16string(joined), u"abc");
    EXPECT_EQ(BSS_UTI_wcscmp(u"abc", u"abd"), -1);
    EXPECT_EQ(BSS_UTI_wcscmp(u"\u20ac", u"a"), 1);
    EXPECT_EQ(BSS_UTI_wcscmp(u"ab", u"ab"), 0);
    EXPECT_EQ(BSS_UTI_wcscmp(u"ab", u"abc"), -1);

    char16_t exact[4] = {u'x', u'x', u'x', u'x'};
    // The count decides, not the terminator: the inner zero and the b behind it are copied, and
    // the fourth place keeps its x.
    BSS_UTI_wcsncpy(exact, u"a\0b", 3);
    EXPECT_EQ(exact[1], 0);
    EXPECT_EQ(exact[2], u'b');
    EXPECT_EQ(exact[3], u'x');
}
