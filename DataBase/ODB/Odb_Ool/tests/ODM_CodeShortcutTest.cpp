/*
 * Checks the conversion between a shortcut text of up to three characters and its 32-bit word, in
 * both directions. A word below 0x7FFFFFFF is a plain number, 0x7FFFFFFF means no shortcut, and a
 * set top bit means characters packed from the lowest byte up. Fixed cases cover the choice
 * between number and characters, and a full run over the short texts shows that none is changed on
 * the way to the word and back.
 */
#include "ODB/Odb_Ool/ODM_CodeShortcut.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using ODM::CodeShortcutC;

// toText() returns a temporary; the string copies its characters before the temporary goes away.
std::u16string shortcutText(uint32_t number)
{
    return CodeShortcutC::toText(number).wcstr();
}

TEST(CodeShortcutTest, WordsAndTheirTexts)
{
    struct CaseT {
        std::u16string text;
        uint32_t number;
    };
    const CaseT cases[] = {
        {u"", 0x7FFFFFFF},
        {u"5", 5},
        {u"45", 45},
        {u"999", 999},
        {u"0", 0x80000000U | '0'},
        {u"07", 0x80000000U | '0' | ('7' << 8)},
        {u"012", 0x80000000U + '0' + ('1' << 8) + ('2' << 16)},
        {u"A1", 0x80000000U | 'A' | ('1' << 8)},
        {u"AB", 0x80000000U | 'A' | ('B' << 8)},
        {u"1 ", 0x80000000U | '1' | (' ' << 8)},
        // Characters from 128 up keep to their own byte.
        {u"\u00e9\u00fe\u0080", 0x80000000U | 0xE9 | (0xFE << 8) | (0x80 << 16)},
    };
    // Each pair is checked both ways. "A1", for example, is 0x80000000 | 0x41 | 0x3100, which is
    // 0x80003141, and that word gives "A1" again. The words below this loop are checked in one
    // direction only.
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(c.number, CodeShortcutC::toNumber(c.text.c_str()));
        EXPECT_EQ(c.text, shortcutText(c.number));
    }
    EXPECT_EQ(0x7FFFFFFFU, CodeShortcutC::toNumber(nullptr));
    // The text "0" would read back as the word 0x80000030, so the number 0 does not survive a
    // round trip.
    EXPECT_EQ(u"0", shortcutText(0)) << "a number, though its text reads back as a character";
    EXPECT_EQ(u"2147483646", shortcutText(0x7FFFFFFE)) << "the longest number fits the text";
    EXPECT_EQ(u"", shortcutText(0x80000000)) << "characters: none";
    EXPECT_EQ(u"A", shortcutText(0x80000000U | 'A' | ('B' << 16))) << "the text ends at the first zero byte";
}

TEST(CodeShortcutTest, WideCharactersAreNarrowedFirst)
{
    EXPECT_EQ(u"a b", std::u16string(CodeShortcutC::narrowed(u"a\u20acb").wcstr()));
    // The highest character that is kept is 254; 255 is replaced by a space like the wider ones.
    EXPECT_EQ(u" ", std::u16string(CodeShortcutC::narrowed(u"\u00ff").wcstr())) << "255 does not stay";
    EXPECT_EQ(u"\u00fe", std::u16string(CodeShortcutC::narrowed(u"\u00fe").wcstr()));
    EXPECT_EQ(u"", std::u16string(CodeShortcutC::narrowed(nullptr).wcstr()));
    // toNumber() does not narrow by itself, so a caller with wide characters has to call
    // narrowed() first.
    EXPECT_EQ(0x7FFFFFFFU, CodeShortcutC::toNumber(u"\u20ac")) << "not narrowed: no shortcut";
}

// Every text of one to three characters below 255 comes back from its word.
TEST(CodeShortcutTest, EveryShortTextRoundTrips)
{
    char16_t text[4] = {};
    uint64_t mismatches = 0;
    for (unsigned length = 1; length <= 3; ++length) {
        // Counts through the texts as numbers in base 254. Adding 1 to each digit gives the
        // characters 1 to 254, so no zero ends a text early. A remainder after the last digit
        // means that the length is used up: one character stops at 254, two at 64516 and three at
        // 16387064.
        for (uint32_t n = 0;; ++n) {
            uint32_t rest = n;
            for (unsigned i = 0; i < length; ++i) {
                text[i] = static_cast<char16_t>(1 + rest % 254);
                rest /= 254;
            }
            if (rest != 0) {
                break;
            }
            text[length] = 0;
            const CodeShortcutC::TextT back = CodeShortcutC::toText(CodeShortcutC::toNumber(text));
            if (std::u16string_view(back.wcstr()) != std::u16string_view(text)) {
                // Reports the first five mismatches only, to keep the output readable; the counter
                // still takes in the others for the check at the end.
                if (++mismatches <= 5) {
                    ADD_FAILURE() << "length " << length << " index " << n;
                }
            }
        }
    }
    EXPECT_EQ(0U, mismatches);
}

}  // namespace
