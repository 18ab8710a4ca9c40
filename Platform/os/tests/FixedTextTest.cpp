/*
 * Checks that copying text into a fixed array cuts it to fit and zeroes what is left, and that the
 * prefix test copes with null and empty text.
 */
#include "os/FixedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

TEST(Text, CopyCutsTerminatesAndClearsTheRest)
{
    struct {
        const char* from;
        std::size_t kept;
        const char* expected;
    } const cases[] = {
        {"abc", 99, "abc"},     // shorter than the array
        {"abcde", 99, "abcde"}, // exact fit with the terminator
        {"abcdefg", 99, "abcde"},
        {"abcdefg", 2, "ab"}, // fewer kept than fit
        {"abc", 0, ""},
        {"", 99, ""},
        {nullptr, 99, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.from != nullptr ? row.from : "(null)");
        char to[6];
        // The array starts full of 'x' so that a byte the copy leaves alone shows up: "abc" must
        // leave zeros at 3, 4 and 5, not just a terminator at 3.
        std::fill(std::begin(to), std::end(to), 'x');
        OS::copyText(to, row.from, row.kept);
        EXPECT_STREQ(to, row.expected);
        for (std::size_t i = std::string(row.expected).size(); i < sizeof to; ++i) {
            EXPECT_EQ(to[i], '\0') << i;
        }
    }

    char whole[4] = {'x', 'x', 'x', 'x'};
    OS::copyText(whole, "abcdef"); // the array's size is the limit
    EXPECT_STREQ(whole, "abc");

    char onlyTerminator[1] = {'x'};
    OS::copyText(onlyTerminator, "abc");
    EXPECT_EQ(onlyTerminator[0], '\0');

    // The limit counts elements, not bytes: u"ab" fills two of four, and both remaining elements
    // must be zero.
    char16_t wide[4] = {u'x', u'x', u'x', u'x'};
    OS::copyText(wide, u"ab");
    EXPECT_EQ(std::u16string(wide), u"ab");
    EXPECT_EQ(wide[3], u'\0');

    char field[8] = "ab";
    OS::copyText(field, sizeof field, field); // onto itself
    EXPECT_STREQ(field, "ab");
}

TEST(Text, StartsWith)
{
    // A null text starts with nothing, not even the empty prefix, which "anything" does start
    // with.
    struct {
        const char* text;
        const char* prefix;
        bool expected;
    } const cases[] = {
        {"OK\r\n", "OK", true}, {"OK", "OK", true},         {"O", "OK", false},
        {"ERROR", "OK", false}, {"anything", "", true},     {nullptr, "OK", false},
        {nullptr, "", false},   {"SIM PIN", "SIM PUK", false},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(OS::startsWith(row.text, row.prefix), row.expected)
            << (row.text != nullptr ? row.text : "(null)") << " / " << row.prefix;
    }
}
