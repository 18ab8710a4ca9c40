/*
 * Pins down how an error object builds its message from a numeric kind and a caller's text. Errors
 * come either from throwSpecializedError, caught and copied by a helper, or from direct
 * construction. Narrow and wide text are checked separately, because setting one leaves the other
 * as it was. The stream operators append to the narrow text, and assignment carries kind and both
 * texts along.
 */
#include "CVT_Error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using CVT::ErrorC;

ErrorC caught(long kind, const char* text, bool replace)
{
    // Returning by value copies the error before the exception object is destroyed. ADD_FAILURE is
    // used at the end because the fatal FAIL cannot be used in a function that returns a value.
    try {
        ErrorC::throwSpecializedError(kind, text, replace);
    } catch (const ErrorC& error) {
        return error;
    }
    ADD_FAILURE() << "nothing thrown";
    return ErrorC();
}

TEST(Error, TableTextsAndAppendedMessages)
{
    struct Case {
        long kind;
        const char* text;
        bool replace;
        const char* expected;
    };
    // Kind 60 has a table text, so the caller's text is appended, or stands alone when replace is
    // true. Kind 15 has none and shows just the caller's text. A null text with replace set still
    // yields the table text.
    const Case cases[] = {
        {60, "No Geoid File", false, "A severe geoid failure has occured. No Geoid File"},
        {60, "No Geoid File", true, "No Geoid File"},
        {15, "Wrong height kind", false, "Wrong height kind"},
        {21, "Outside of Swiss projection", false, "Point is outside the projection! Outside of Swiss projection"},
        {20, "", false, "A severe projection failure has occured. "},
        {20, nullptr, true, "A severe projection failure has occured. "},
        {51, nullptr, false, ""},
        {72, nullptr, false, ""},
        {99, nullptr, false, ""},
    };
    for (const Case& c : cases) {
        const ErrorC error = caught(c.kind, c.text, c.replace);
        EXPECT_EQ(error.GetKind(), c.kind);
        EXPECT_STREQ(error.what(), c.expected) << c.kind;
        EXPECT_EQ(error.what_t()[0], u'\0');
    }
}

TEST(Error, DefaultAndSetKind)
{
    ErrorC none;
    EXPECT_EQ(none.GetKind(), 0);
    EXPECT_STREQ(none.what(), "No Error has occured");

    ErrorC unknown(99);
    EXPECT_STREQ(unknown.what(), "");
    unknown << "detail";
    // Setting a kind rebuilds the message from the table, so the streamed "detail" is gone.
    unknown.set_kind(60);
    EXPECT_EQ(unknown.GetKind(), 60);
    EXPECT_STREQ(unknown.what(), "A severe geoid failure has occured. ");
}

TEST(Error, WideTextKeepsThirtyOneCharactersAndLeavesNarrowText)
{
    const char16_t* id = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd"; // 40 characters
    try {
        ErrorC::throwSpecializedError(55, id, false);
        FAIL() << "nothing thrown";
    } catch (const ErrorC& error) {
        EXPECT_EQ(error.GetKind(), 55);
        EXPECT_STREQ(error.what(), "");
        EXPECT_EQ(std::u16string(error.what_t()), std::u16string(id).substr(0, 31));
    }
}

TEST(Error, StreamOperatorsFormatAndChain)
{
    ErrorC error(15);
    // The casts select the short overloads. Streaming another error appends its message but not
    // its kind, which stays 15.
    error << 0.5 << ' ' << static_cast<short>(-7) << ' ' << static_cast<unsigned short>(65535) << ' ' << -12L << ' '
          << 4000000000UL << ' ' << 1.5f << ' ' << std::string("s") << ErrorC(21);
    EXPECT_STREQ(error.what(), "0.5 -7 65535 -12 4000000000 1.5 sPoint is outside the projection! ");

    error << u"P1";
    // Wide text replaces what was there, while narrow text accumulates.
    error << u"Q2";
    EXPECT_EQ(std::u16string(error.what_t()), u"Q2");

    ErrorC assigned;
    assigned = error;
    EXPECT_EQ(assigned.GetKind(), 15);
    EXPECT_STREQ(assigned.what(), error.what());
    EXPECT_EQ(std::u16string(assigned.what_t()), u"Q2");
}

} // namespace
