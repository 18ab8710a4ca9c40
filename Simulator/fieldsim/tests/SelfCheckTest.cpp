// The self-check runner: its tree order and what a run writes into the
// debug window.
#include "DebugWindow.h"
#include "HostState.h"
#include "RunTests.h"

#include <cppunit/TestCaller.h>
#include <cppunit/TestFixture.h>
#include <cppunit/TestSuite.h>
#include <cppunit/extensions/HelperMacros.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Gives the self-check runner one check that passes, one that fails an assertion and one that
// throws, and compares what comes out. check() wraps a method of this fixture as a named CppUnit
// test for a suite to own. The ordering test looks at the tree alone; the other needs an
// application and a debug view, runs the suite with debug writing on, reads the view's text, then
// runs it again with writing off.
class SampleChecks : public CppUnit::TestFixture {
public:
    void passes() { CPPUNIT_ASSERT(1 + 1 == 2); }
    void fails() { CPPUNIT_ASSERT_EQUAL(3, 1 + 1); }
    // Not a CppUnit assertion, so it is counted as an error and not as a failure.
    void throws() { throw std::runtime_error("boom"); }
};

// The caller owns the new test until addTest() passes it to a suite, which deletes it with itself.
CppUnit::Test* check(const char* name, void (SampleChecks::*method)())
{
    return new CppUnit::TestCaller<SampleChecks>(name, method);
}

TEST(SelfCheck, SuitesComeFirstByNameThenChecksInTheirOrder)
{
    CppUnit::TestSuite root("root");
    // Added as b, x, a, y: the suites are sorted to a, b, while x and y follow as they were added.
    root.addTest(new CppUnit::TestSuite("b"));
    root.addTest(check("x", &SampleChecks::passes));
    root.addTest(new CppUnit::TestSuite("a"));
    root.addTest(check("y", &SampleChecks::passes));
    std::vector<std::string> names;
    for (CppUnit::Test* child : CDlgRunTests::orderedChildren(&root)) {
        names.push_back(child->getName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "x", "y"}));
}

TEST(SelfCheck, ARunWritesEachOutcomeAndTheTotalsIntoTheDebugWindow)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps referring to argc and argv, so both must outlive it.
    int argc = 1;
    char name[] = "fieldsim";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    CDebugView view(nullptr);
    CSimHostState::instance().debugWriting = true;

    CppUnit::TestSuite suite("sample");
    suite.addTest(check("passes", &SampleChecks::passes));
    suite.addTest(check("fails", &SampleChecks::fails));
    suite.addTest(check("throws", &SampleChecks::throws));
    runSelfCheck(&suite);
    // The suite still owns its checks: the run must not have freed them.
    EXPECT_EQ(suite.getChildTestCount(), 3);

    const QString text = view.toPlainText();
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Running CppUnit test cases"));
    EXPECT_EQ(lines[1], QStringLiteral("Test passes... ok"));
    EXPECT_EQ(lines[2], QStringLiteral("Test fails... !!!! Failure !!!!"));
    // The failure's text, then its source line, then the next check.
    const qsizetype expected = text.indexOf(QStringLiteral("Expected: 3"));
    const qsizetype line = text.indexOf(QStringLiteral("\nline: "));
    const qsizetype error = text.indexOf(QStringLiteral("\nTest throws... !!!! Error !!!!\n"));
    // indexOf() gives -1 for a missing text, so this check also catches absence before the order
    // is compared.
    EXPECT_GT(expected, 0) << text.toStdString();
    EXPECT_GT(line, expected) << text.toStdString();
    EXPECT_GT(error, line) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("SelfCheckTest.cpp"))) << text.toStdString();
    // The total adds errors and failures, 1 + 1 = 2; it does not count the three checks run.
    EXPECT_TRUE(text.contains(QStringLiteral("Errors: 1    Failures: 1    Total: 2"))) << text.toStdString();

    CSimHostState::instance().debugWriting = false;
    // Emptied so that text found afterwards could come only from the second run.
    view.clear();
    runSelfCheck(&suite);
    EXPECT_TRUE(view.toPlainText().isEmpty()); // nothing while debug writing is off
}

} // namespace
