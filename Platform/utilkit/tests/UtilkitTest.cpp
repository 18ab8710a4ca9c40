/*
 * Tests formatting, text tables, string comparison, conversion, logging, reference counting,
 * commands, tolerant number comparison and the crash log. Several tests run a table of cases
 * through one loop and name the case in the failure message. The crash-log tests do their work in
 * child processes that die or exit, and the parent then judges the way they ended and, where a
 * report matters, the file they left behind. The logging test changes the card path through a
 * static call and has to reset it at its end.
 */
#include "utilkit/CTT_Compare.h"
#include "utilkit/ExceptionLog.h"
#include "utilkit/String.h"
#include "utilkit/UTL_Command.h"
#include "utilkit/UTL_LogManagement.h"
#include "utilkit/UTL_RefCounter.h"
#include "utilkit/UTL_TextConvert.h"
#include "utilkit/UTL_TextTable.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

std::string utf8(const StringC& text)
{
    return UTL::NarrowToUtf8(text.View());
}

} // namespace

TEST(StringFormat, FollowsTheWidePrintfConventions)
{
    const StringC name(u"PT-17");
    const char16_t* wide = u"wide";
    struct CaseT {
        // Each case is a callable because the types of the arguments decide the conversion, and
        // they differ from case to case.
        std::function<bool(StringC&)> format;
        const char* expected;
        bool ok;
    };
    // Worked values: 70000 keeps its low 16 bits, 70000 - 65536 = 4464; 65535 read as a signed
    // 16-bit number is -1; 300 keeps its low 8 bits, 300 - 256 = 44. "%*d" takes 4 as the width
    // and 12 as the value, and "%-*.*f" takes width 6 and precision 1. There 1.25 lies exactly
    // halfway and rounds to the even digit, 1.2. "%ul" is "%u" followed by a plain letter l.
    const CaseT cases[] = {
        {[&](StringC& s) { return s.Format(u"Port %u:%s", 3u, name); }, "Port 3:PT-17", true},
        {[&](StringC& s) { return s.Format(u"%s|%S|%ws|%hs", wide, "narrow", name, "h"); }, "wide|narrow|PT-17|h", true},
        {[&](StringC& s) { return s.Format(u"[%-6s][%6s][%.2s]", u"ab", "cd", name); }, "[ab    ][    cd][PT]", true},
        {[&](StringC& s) { return s.Format(u"%d %i %+d %05d", -42, 7, 7, -3); }, "-42 7 +7 -0003", true},
        // Integer lengths of the 32-bit platform: long is 32 bits.
        {[&](StringC& s) { return s.Format(u"%u %lx %X", -1, -1L, 255u); }, "4294967295 ffffffff FF", true},
        {[&](StringC& s) { return s.Format(u"%hu %hd %hhu", 70000u, 65535, 300); }, "4464 -1 44", true},
        {[&](StringC& s) { return s.Format(u"%lld %I64u", -5000000000LL, 5000000000ULL); }, "-5000000000 5000000000", true},
        {[&](StringC& s) { return s.Format(u"%7.2f|%.3e|%g|%f", 2.5, 1234.5, 0.5, 3); }, "   2.50|1.234e+03|0.5|3.000000", true},
        {[&](StringC& s) { return s.Format(u"%c%c %% %*d|%-*.*f|", u'A', 0xE9, 4, 12, 6, 1, 1.25); }, "Aé %   12|1.2   |", true},
        {[&](StringC& s) { return s.Format(u"%ul", 5u); }, "5l", true},
        {[&](StringC& s) { return s.Format(u"%s", static_cast<const char16_t*>(nullptr)); }, "(null)", true},
        // Faults stay visible and are reported.
        {[&](StringC& s) { return s.Format(u"%d and %s", 1); }, "1 and %s", false},
        {[&](StringC& s) { return s.Format(u"%d|%s|%d", name, 2, 3); }, "%d|%s|3", false},
        {[&](StringC& s) { int n = 0; return s.Format(u"a%nb", &n); }, "a%nb", false},
        {[&](StringC& s) { return s.Format(u"100%", 1); }, "100%", false},
        {[&](StringC& s) { return s.Format(u"%y", 1); }, "%y", false},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.expected);
        // Starting from other text shows that Format replaces the content instead of appending to
        // it, in the failing cases too.
        StringC s(u"old");
        EXPECT_EQ(c.format(s), c.ok);
        EXPECT_EQ(utf8(s), c.expected);
    }
}

TEST(StringFormat, TheFormatMayBeTheStringItself)
{
    StringC s(u"%s of %u");
    // The format is a view of the string being written, so Format has to finish reading it before
    // it changes the string.
    EXPECT_TRUE(s.Format(s, u"3", 7u));
    EXPECT_EQ(utf8(s), "3 of 7");
}

TEST(StringText, TokensLoadFromTheTablesAndMissingOnesShowTheirNumber)
{
    EXPECT_EQ(utf8(StringC(0, 6225)), "CONT");
    EXPECT_EQ(utf8(StringC(0, 6431)), "Yes");
    EXPECT_EQ(utf8(StringC(10005, 74)), "Stake out");
    // An unknown token shows its number in the text, whereas the two reserved tokens further down
    // give an empty string.
    EXPECT_EQ(utf8(StringC(10020, 60000)), "[10020:60000]");
    EXPECT_EQ(utf8(StringC(0, 74)), "[0:74]"); // tables are per application
    EXPECT_TRUE(StringC(0, UTL::TextTableC::NO_TEXT).IsEmpty());
    EXPECT_TRUE(StringC(10040, UTL::TextTableC::NO_MENU_TEXT).IsEmpty());

    StringC kept(u"as it was");
    // A failed load must leave the old text in place; the successful one below replaces it.
    EXPECT_FALSE(kept.LoadTxt(10040, 60000));
    EXPECT_EQ(utf8(kept), "as it was");
    EXPECT_TRUE(kept.LoadTxt(0, 6432));
    EXPECT_EQ(utf8(kept), "No");
}

TEST(StringText, EveryTableIsSound)
{
    // Comparing with an empty vector makes a failure print the reported lines themselves, not just
    // that there were some.
    EXPECT_EQ(UTL::TextTableC::Problems(), std::vector<std::string>{});
    for (unsigned short app : {0, 10005, 10040}) {
        EXPECT_GT(UTL::TextTableC::Count(app), 0u) << app;
    }
}

TEST(StringCompare, OrdersByCodeUnitWithOrWithoutCase)
{
    struct CaseT {
        const char16_t* a;
        const char16_t* b;
        bool caseSensitive;
        int expected; // sign
    };
    // Case-sensitive order follows the code units: a (0x61) comes after A (0x41), and Ä (U+00C4)
    // before ä (U+00E4). U+FFFF against a would come out wrong if code units were compared as
    // signed 16-bit numbers. The signs × (U+00D7) and ÷ (U+00F7) lie 0x20 apart just like Latin-1
    // letter pairs, so folding a whole range by that distance would make them equal.
    const CaseT cases[] = {
        {u"abc", u"abc", true, 0},    {u"abc", u"ABC", true, 1},   {u"abc", u"ABC", false, 0},
        {u"Äpfel", u"äPFEL", false, 0}, {u"Äpfel", u"äPFEL", true, -1}, {u"ab", u"abc", true, -1},
        {u"abd", u"abc", false, 1},   {u"", u"", false, 0},        {u"\uFFFF", u"a", true, 1},
        {u"×", u"÷", false, -1}, // not letters: no folding
    };
    for (const CaseT& c : cases) {
        const int result = StringC(c.a).Compare(StringC(c.b), c.caseSensitive);
        // Only the sign counts here: the difference of the two tests is 1, 0 or -1 whatever the
        // size of the result.
        EXPECT_EQ((result > 0) - (result < 0), c.expected) << utf8(c.a) << " vs " << utf8(c.b);
    }
    EXPECT_TRUE(StringC(u"a") <= StringC(u"a"));
    EXPECT_TRUE(StringC(u"A") < StringC(u"a"));
    EXPECT_NE(StringC(u"a"), StringC(u"b"));
}

TEST(StringValue, ConcatenatesAndTrims)
{
    // The text of this token is "Port 1", so the sum joins a table text, a literal and another
    // string.
    StringC port(0, 4745);
    const StringC joined = port + u":" + StringC(u"12");
    EXPECT_EQ(utf8(joined), "Port 1:12");
    StringC id(u" \t id 7 \r\n");
    // Blanks, tabs and line breaks go at both ends, while the blank inside the text stays.
    EXPECT_EQ(utf8(id.Trim()), "id 7");
    StringC blank(u"   ");
    EXPECT_TRUE(blank.Trim().IsEmpty());
    EXPECT_EQ(StringC(u"abc").GetLength(), 3u);
}

TEST(TextConvert, UnicodeToAsciiCutsToTheBufferAndAlwaysTerminates)
{
    const StringC longText(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghij"); // 46 characters
    struct CaseT {
        std::size_t size;
        const char* expected;
    };
    // Each size is smaller than the 47 bytes the whole text needs, so each call must report a cut.
    // Size 3, for example, leaves room for two characters and the terminator.
    const CaseT cases[] = {
        {3, "AB"},
        {20, "ABCDEFGHIJKLMNOPQRS"},
        {32, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},
        {40, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abc"},
    };
    for (const CaseT& c : cases) {
        char buffer[48];
        // The marker makes a write past the given size visible: the byte at index size must still
        // hold it. With 48 bytes that index exists even for the largest size, 40.
        std::fill(std::begin(buffer), std::end(buffer), '#');
        EXPECT_FALSE(UTL::UnicodeToAscii(longText, buffer, c.size));
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer of " << c.size;
    }
    // The array overload takes the size from the type; three bytes hold two characters and the
    // terminator exactly, so nothing is cut.
    char talker[3];
    EXPECT_TRUE(UTL::UnicodeToAscii(StringC(u"GP"), talker));
    EXPECT_STREQ(talker, "GP");
    char field[8];
    EXPECT_FALSE(UTL::UnicodeToAscii(StringC(u"Zürich"), field));
    EXPECT_STREQ(field, "Z?rich");
    EXPECT_FALSE(UTL::UnicodeToAscii(StringC(u"x"), field, 0));
}

TEST(TextConvert, AsciiToUnicodeTakesBytesAsTheirValues)
{
    const char full[4] = {'M', 'N', 'T', 'P'}; // a full field without terminator
    EXPECT_EQ(UTL::AsciiToUnicode(full, 4), StringC(u"MNTP"));
    // The byte 0xFC alone is not valid UTF-8; it is read by its value as U+00FC, the letter ü.
    EXPECT_EQ(UTL::AsciiToUnicode("Gr\xFC" "n"), StringC(u"Grün"));
    EXPECT_TRUE(UTL::AsciiToUnicode(nullptr).IsEmpty());
}

TEST(FileExists, OnlyForRegularFiles)
{
    TestSupport::TempDir dir;
    const auto file = dir / "geoid.bin";
    TestSupport::writeBytes(file, std::vector<std::uint8_t>{1});
    EXPECT_TRUE(UTL::FileExists(file.c_str()));
    // A directory exists as far as stat is concerned, so this case depends on the check of the
    // file type.
    EXPECT_FALSE(UTL::FileExists(dir.path().c_str()));
    EXPECT_FALSE(UTL::FileExists((dir / "none").c_str()));
    EXPECT_FALSE(UTL::FileExists(nullptr));
}

TEST(LogManagement, AppendsLinesToTheDebugLogFolder)
{
    TestSupport::TempDir card;
    BSS::HAL::PathMapC::setCFCardPath(card.slashed().c_str());
    // This entry has no folder to go to. The exact comparison of the file at the end shows that it
    // was neither written nor kept for later.
    UTL::LogManagementC::Log("COG_Traverse", 12, 4, "dropped: no folder yet\n");
    std::filesystem::create_directories(card / "dbg/log");
    UTL::LogManagementC::Log("COG_Traverse", 120, UTL::LogManagementC::LEVEL_ASSERT, "Assert with Expression: '%s'\n",
                             "pModel != NULL");
    // The format has no line break, so Write has to add the one expected below; level 100 is 0x64.
    UTL::LogManagementC::Log("WYM_Segments", 7, 100, "Segmentation ID: %ws", StringC(u"Ä1"));
    const auto bytes = TestSupport::readBytes(card / "dbg/log" / UTL::LogManagementC::FILE_NAME);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "COG_Traverse(120) 80000000: Assert with Expression: 'pModel != NULL'\n"
              "WYM_Segments(7) 00000064: Segmentation ID: Ä1\n");
    // The folder goes away with this test, so the path must not stay set for tests that follow in
    // the same process.
    BSS::HAL::PathMapC::setCFCardPath(nullptr);
}

TEST(RefCounter, TheLastHolderOrOneReleaseOfARefusedObjectFreesIt)
{
    // Counting in the constructor and destructor shows a deletion without touching the freed
    // object. The counter is static because a local class cannot use automatic variables of its
    // function.
    static int alive = 0;
    struct ModelC : UTL::RefCounterC {
        ModelC() { ++alive; }
        ~ModelC() override { --alive; }
    };
    auto* refused = new ModelC;
    // No AddRef came before, so the count is still 0 and this single call must delete the object.
    EXPECT_EQ(refused->Release(), 0);
    EXPECT_EQ(alive, 0);

    auto* shared = new ModelC;
    shared->AddRef(); // controller
    shared->AddRef(); // page
    // Two holders took the object, so the first Release leaves 1 and must not delete it.
    EXPECT_EQ(shared->Release(), 1);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(shared->Release(), 0);
    EXPECT_EQ(alive, 0);
}

TEST(Command, CanExecuteAsksTheTesterWhenThereIsOne)
{
    struct TesterC : UTL::ExecuteTesterI {
        explicit TesterC(bool answer) : answer(answer) {}
        bool CanExecute() override { return answer; }
        bool answer;
    };
    struct CommandC : UTL::CommandI {
        // A negative value stands for a command without a tester, 0 for a tester that refuses and
        // 1 for one that agrees.
        explicit CommandC(int tester) : tester(tester) {}
        long Execute() override { return 0; }
        std::unique_ptr<UTL::ExecuteTesterI> CreateExecuteTester() override
        {
            return tester < 0 ? nullptr : std::make_unique<TesterC>(tester == 1);
        }
        int tester;
    };
    // Without a tester the command counts as executable.
    EXPECT_TRUE(CommandC(-1).CanExecute());
    EXPECT_TRUE(CommandC(1).CanExecute());
    EXPECT_FALSE(CommandC(0).CanExecute());
    CommandC command(-1);
    command.SetCommandType(UTL::CommandI::TYPE_FUNCTION);
    command.SetCommandId(10030);
    // Comparing with the number instead of the constant makes the test fail if the value of the
    // type ever changes.
    EXPECT_EQ(command.GetCommandType(), 3);
    EXPECT_EQ(command.GetCommandId(), 10030);
}

TEST(Ctt, ComparesWithinTheToleranceOrAtDigits)
{
    struct CaseT {
        double a, b;
        int digits; // < 0: Equal
        bool expected;
    };
    // A negative digit count selects Equal. It accepts a difference of 5e-10 but not 5e-9, and
    // 1e-8 is too much even at 1e6, so the tolerance does not grow with the values. The other
    // cases fit rounding rather than cutting: at 3 digits 1.2344 and 1.2341 both give 1.234, but
    // 1.2345 gives 1.235, and 2.0004 and 2.0016 give 2.000 and 2.002.
    const CaseT cases[] = {
        {M_PI, std::atan2(0.0, -1.0), -1, true}, {1.0, 1.0 + 5e-10, -1, true}, {1.0, 1.0 + 5e-9, -1, false},
        {1e6, 1e6 + 1e-8, -1, false},           {1.2344, 1.2341, 3, true},   {1.2345, 1.2344, 3, false},
        {-0.0004, 0.0004, 3, true},               {2.0004, 2.0016, 3, false},  {10.4, 10.0, 0, true},
    };
    for (const CaseT& c : cases) {
        const bool result = c.digits < 0 ? CTT::Equal(c.a, c.b) : CTT::EqualIngoreDigits(c.a, c.b, c.digits);
        EXPECT_EQ(result, c.expected) << c.a << " " << c.b << " " << c.digits;
    }
}

namespace {

// Any end but a clean exit: the signal's own, or the report of a sanitizer
// whose handler the crash log hands the signal on to.
bool diedOfTheFault(int status)
{
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

std::string text(const std::filesystem::path& file)
{
    const std::vector<uint8_t> bytes = TestSupport::readBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    // The search moves on by one character, not by the length of the part, so overlapping matches
    // would count as well.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

} // namespace

// The crash log: a fatal signal leaves one report with the signal and the
// call stack in the program directory's log, appended or afresh, with
// module names or plain addresses; the process still dies of it.
TEST(ExceptionLogDeathTest, AFatalSignalLeavesAReportAndStillEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the child writes into this test's directory
    TestSupport::TempDir dir;
    const std::string program = dir.path().string();
    // Runs only in the child processes, so these settings never reach the parent; the last check
    // of this test relies on that.
    const auto crash = [&](int signal, int symbols, int append) {
        CExceptionParse::SetSymbolPath(program);
        CExceptionParse::EnableSymbolSearch(symbols);
        CExceptionLog::AppendToLogfile(append);
        // abort() ends the process even when a handler for SIGABRT returns, which raise() alone
        // does not ensure.
        if (signal == SIGABRT) {
            std::abort();
        }
        std::raise(signal);
    };
    const std::filesystem::path log = dir / "exception.log";

    EXPECT_EXIT(crash(SIGSEGV, 1, 1), diedOfTheFault, "");
    std::string report = text(log);
    // rfind with start position 0 can match only at the very beginning, so this tests a prefix:
    // the report must be the first thing in the file.
    EXPECT_EQ(report.rfind("fatal signal 11 (SIGSEGV) in thread ", 0), 0u) << report;
    EXPECT_NE(report.find("libutilkit.so("), std::string::npos) << "frames name their module:\n" << report;
    // The empty line at the end separates this report from one appended after it.
    EXPECT_EQ(report.substr(report.size() - 2), "\n\n");

    EXPECT_EXIT(crash(SIGABRT, 0, 1), diedOfTheFault, "");
    report = text(log);
    EXPECT_EQ(count(report, "fatal signal "), 2u) << "appended";
    // The first report is still in the file and does name modules, so the search for them must
    // begin at the heading of the second.
    const std::string second = report.substr(report.find("fatal signal 6 (SIGABRT)"));
    EXPECT_EQ(second.find("libutilkit.so"), std::string::npos) << "addresses only:\n" << second;
    EXPECT_NE(second.find("\n0x"), std::string::npos) << second;

    EXPECT_EXIT(crash(SIGFPE, 1, 0), diedOfTheFault, "");
    report = text(log);
    // With append at 0 the new report replaces the two that were there.
    EXPECT_EQ(count(report, "fatal signal "), 1u) << "started afresh";
    EXPECT_EQ(report.rfind("fatal signal 8 (SIGFPE)", 0), 0u) << report;

    // A directory that cannot take the log: the process dies of its signal
    // all the same, and nothing is written elsewhere.
    const std::filesystem::path missing = dir / "missing";
    EXPECT_EXIT(
        {
            CExceptionParse::SetSymbolPath(missing.string());
            std::raise(SIGBUS);
        },
        diedOfTheFault, "");
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(CExceptionLog::GetLogfilePath(), "") << "set only in the children";
}

namespace {

// The pointer itself is volatile because a signal handler reads what the normal flow stored just
// before the fault.
void* volatile g_faultAddress = nullptr;

// A handler that was there before the crash log: it tells by its exit code
// whether it saw the processor's fault (42) or a signal sent to the process.
void handlerBefore(int, siginfo_t* info, void*)
{
    ::_exit(info->si_code > 0 && info->si_addr == g_faultAddress ? 42 : 43);
}

} // namespace

// After its report the crash log hands a fault of the processor on as it
// came: the handler before sees the faulting address, not a signal the log
// sent itself.
TEST(ExceptionLogDeathTest, TheHandlerBeforeSeesTheFaultItself)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    TestSupport::TempDir dir;
    // The order in the child matters: the earlier handler must be in place before SetSymbolPath
    // sets the crash log up, or there would be nobody to hand the fault to. Writing to a page
    // without access rights then raises a real fault, with a positive si_code and the address of
    // the page, which gives exit code 42. A signal sent again by raise or kill carries a code of 0
    // or less and would end in 43.
    EXPECT_EXIT(
        {
            struct sigaction before {};
            before.sa_sigaction = &handlerBefore;
            before.sa_flags = SA_SIGINFO;
            sigemptyset(&before.sa_mask);
            ::sigaction(SIGSEGV, &before, nullptr);
            CExceptionParse::SetSymbolPath(dir.path().string());
            void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            g_faultAddress = page;
            *static_cast<volatile char*>(page) = 1;
        },
        testing::ExitedWithCode(42), "");
    // Exit code 42 alone would also come from a child in which the crash log did nothing, so the
    // report is checked too.
    EXPECT_EQ(text(dir / "exception.log").rfind("fatal signal 11 (SIGSEGV) in thread ", 0), 0u);
}

// A thread that already has an alternate signal stack keeps it when it sets
// the crash log up: whoever gave it the stack still owns it and frees it
// when the thread ends.
TEST(ExceptionLogDeathTest, TheInstallingThreadKeepsTheAlternateStackItHas)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    TestSupport::TempDir dir;
    // The stack is static so that it stays valid for as long as it is registered. The second
    // sigaltstack call passes no new stack and only asks for the current one: exit code 42 means
    // it is still the child's own, 43 that it was replaced. _Exit leaves at once, without running
    // destructors or exit handlers.
    EXPECT_EXIT(
        {
            static char own[64 * 1024];
            stack_t stack{};
            stack.ss_sp = own;
            stack.ss_size = sizeof own;
            ::sigaltstack(&stack, nullptr);
            CExceptionParse::SetSymbolPath(dir.path().string());
            stack_t now{};
            ::sigaltstack(nullptr, &now);
            std::_Exit(now.ss_sp == own ? 42 : 43);
        },
        testing::ExitedWithCode(42), "");
}
