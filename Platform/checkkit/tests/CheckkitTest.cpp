/*
 * Checks that the locale guard holds the C numeric locale only within its scope, and that a suite
 * runs tests without freeing them. The tests create each object in an inner block and look at the
 * state after the block ends.
 */
#include "checkkit/Testing_ArvenaHandlingCppunit.h"
#include "checkkit/Testing_ArvenaTestSuite.h"

#include <cppunit/TestCase.h>
#include <cppunit/TestResult.h>
#include <cppunit/TestResultCollector.h>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

TEST(CheckkitTest, RunsTheCheckLocaleForTheDurationOnly)
{
    if (std::setlocale(LC_NUMERIC, "C.UTF-8") == nullptr) {
        GTEST_SKIP() << "no C.UTF-8 locale on this machine";
    }
    {
        Testing::ArvenaHandlingCppunitC handling;
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    }
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C.UTF-8");
    // The locale belongs to the process, so the test leaves the C locale behind for the others.
    std::setlocale(LC_NUMERIC, "C");
}

class CountingCheck : public CppUnit::TestCase {
public:
    CountingCheck() : CppUnit::TestCase("counting") {}
    void runTest() override { ++runs; }
    int runs = 0;
};

TEST(CheckkitTest, SuiteRunsChecksItDoesNotOwn)
{
    CountingCheck check;
    {
        Testing::ArvenaTestSuite suite("");
        suite.addTest(&check);
        // The same check is added twice on purpose: the suite does not merge duplicates, so one
        // object counts two runs.
        suite.addTest(&check);
        CppUnit::TestResultCollector collector;
        CppUnit::TestResult result;
        result.addListener(&collector);
        suite.run(&result);
        EXPECT_EQ(collector.runTests(), 2);
        EXPECT_EQ(suite.countTestCases(), 2);
    } // the suite goes; the check (on the stack) must not be freed by it
    EXPECT_EQ(check.runs, 2);
}

} // namespace
