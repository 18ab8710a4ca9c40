/*
 * Checks the pattern engine through its public calls with two tables, one of patterns that compile
 * and one of patterns that must not, and a single test for null arguments and the program size
 * limit. Each table row becomes a test of its own with a freshly compiled pattern, so no error
 * count carries over from one row to the next.
 */
#include "Cdv/Cdv_Asc/CDV_ASC_RegexGrep.h"

#include <gtest/gtest.h>

#include <string>

namespace CDV::ASC {
namespace {

struct MatchCaseT {
    const char* pattern;
    const char* text;
    int present;
};

class RegexMatchTest : public testing::TestWithParam<MatchCaseT> {};

TEST_P(RegexMatchTest, IsPresentWhereThePatternMatches)
{
    const MatchCaseT& c = GetParam();
    RegexGrepC grep(c.pattern);
    ASSERT_TRUE(grep.isCompiled()) << grep.getCompileError();
    EXPECT_EQ(c.present, grep.is_reg_exp_present(c.text)) << c.pattern << " in " << c.text;
    // Neither compiling nor matching may record an error, and a text without a match is not an
    // error either.
    EXPECT_EQ(0, grep.getErrorCount());
}

// Some rows pin down less obvious rules. "x[0-9]*5" needs backtracking: the set first takes all of
// "12345" and must give the last 5 back. "$" alone matches at the very end of "abc", and "x*"
// matches an empty text. "]" straight after "[" is an ordinary member, as is "-" at the start or
// end of a set. In "[a-c-e]" the second dash continues from c to e, so d belongs to the set.
// Braces have no special meaning.
INSTANTIATE_TEST_SUITE_P(Patterns, RegexMatchTest,
                         testing::Values(MatchCaseT{"T=[0-9]+", "T=21.5", 1}, MatchCaseT{"T=[0-9]+", "T=x", 0},
                                         // anchors
                                         MatchCaseT{"^abc", "abcd", 1}, MatchCaseT{"^abc", "xabc", 0},
                                         MatchCaseT{"abc$", "xabc", 1}, MatchCaseT{"abc$", "abcd", 0},
                                         MatchCaseT{"$", "abc", 1}, MatchCaseT{"x*", "", 1},
                                         // repetitions
                                         MatchCaseT{"ab?c", "ac", 1}, MatchCaseT{"ab?c", "abc", 1},
                                         MatchCaseT{"ab?c", "abbc", 0}, MatchCaseT{"abc*d", "abd", 1},
                                         MatchCaseT{"abc*d", "abcccd", 1}, MatchCaseT{"abc*d", "abcxd", 0},
                                         MatchCaseT{"a.+b", "a-b", 1}, MatchCaseT{"a.+b", "ab", 0},
                                         MatchCaseT{"x[0-9]*5", "x12345", 1},
                                         // groups and alternatives
                                         MatchCaseT{"(ab)+c", "xababc", 1}, MatchCaseT{"(ab)+c", "ac", 0},
                                         MatchCaseT{"(ab)*c", "c", 1}, MatchCaseT{"(ab)?d", "abd", 1},
                                         MatchCaseT{"red|green", "a green one", 1},
                                         MatchCaseT{"^(red|green)$", "greener", 0},
                                         MatchCaseT{"(a|b)*c", "abbac", 1},
                                         // sets and literals
                                         MatchCaseT{"[]x]", "a]", 1}, MatchCaseT{"[^-a]", "-", 0},
                                         MatchCaseT{"[^-a]", "-b", 1}, MatchCaseT{"[a-]", "-", 1},
                                         MatchCaseT{"[a-c-e]", "d", 1}, MatchCaseT{"\\.", "a.b", 1},
                                         MatchCaseT{"\\.", "ab", 0}, MatchCaseT{"a\\*", "a*", 1},
                                         MatchCaseT{"{1}", "x{1}", 1}));

struct ErrorCaseT {
    const char* pattern;
    const char* error;
};

class RegexErrorTest : public testing::TestWithParam<ErrorCaseT> {};

// A failed compilation records two errors, first the cause and then the closing "Insufficient
// expression". getCompileError keeps the first and getLastError gives the second, hence the count
// of 2.
TEST_P(RegexErrorTest, APatternThatFailsSaysWhyAndNeverMatches)
{
    const ErrorCaseT& c = GetParam();
    RegexGrepC grep(c.pattern);
    EXPECT_FALSE(grep.isCompiled());
    EXPECT_STREQ(c.error, grep.getCompileError()) << c.pattern;
    EXPECT_STREQ("Insufficient expression", grep.getLastError()) << "the last error of any failed compilation";
    EXPECT_EQ(2, grep.getErrorCount());
    EXPECT_EQ(0, grep.is_reg_exp_present(c.pattern));
}

// "a+?" is refused as a repetition of a repetition; there is no non-greedy form. The deeply nested
// row has balanced parentheses but more than the nine groups allowed. "(a*)*" and "()+" repeat
// something that can match nothing, so a repetition could go on without moving forward in the
// text.
INSTANTIATE_TEST_SUITE_P(Patterns, RegexErrorTest,
                         testing::Values(ErrorCaseT{"a**", "Illegal nesting"}, ErrorCaseT{"a+?", "Illegal nesting"},
                                         ErrorCaseT{"*a", "Illegal ?, +, or * usage"},
                                         ErrorCaseT{"a|?", "Illegal ?, +, or * usage"},
                                         ErrorCaseT{"(ab", "Mismatched () or []"},
                                         ErrorCaseT{"ab)", "Mismatched () or []"},
                                         ErrorCaseT{"[ab", "Mismatched () or []"},
                                         ErrorCaseT{"((((((((((a))))))))))", "Mismatched () or []"},
                                         ErrorCaseT{"[z-a]", "Illegal [] range"},
                                         ErrorCaseT{"ab\\", "Illegal backslashes"},
                                         ErrorCaseT{"(a*)*", "Illegal use of * or +"},
                                         ErrorCaseT{"()+", "Illegal use of * or +"}));

TEST(RegexGrepTest, MissingTextsAndOversizedProgramsAreErrors)
{
    RegexGrepC none(nullptr);
    EXPECT_STREQ("Invalid argument", none.getCompileError());
    EXPECT_EQ(0, none.is_reg_exp_present("x"));

    RegexGrepC grep("a");
    // A null text is recorded as an error and gives 0, but leaves the compiled program alone, so
    // the next call matches as usual.
    EXPECT_EQ(0, grep.is_reg_exp_present(nullptr));
    EXPECT_STREQ("Invalid argument", grep.getLastError());
    EXPECT_EQ(1, grep.is_reg_exp_present("a")) << "still usable";

    // Each full alphabet set takes about 30 bytes of program.
    std::string huge;
    // 40 sets of about 30 bytes come to some 1200, beyond the 1024 of PROGRAM_SIZE, while the
    // three sets below need only about 90.
    for (int i = 0; i < 40; ++i) {
        huge += "[a-z]";
    }
    RegexGrepC big(huge.c_str());
    EXPECT_FALSE(big.isCompiled());
    EXPECT_STREQ("Insufficient expression", big.getLastError());
    // Only the closing error is recorded here, unlike the two for a faulty pattern.
    EXPECT_EQ(1, big.getErrorCount());
    RegexGrepC fits("[a-z][a-z][a-z]");
    EXPECT_TRUE(fits.isCompiled());
}

} // namespace
} // namespace CDV::ASC
