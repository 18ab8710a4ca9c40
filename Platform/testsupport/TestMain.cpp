// The main of every <deliverable>_tests. It runs the selected tests as
// GoogleTest's own main does, with two differences:
// - the run gets a temporary directory of its own ($TMPDIR for everything
//   the program and the processes it starts keep there, such as the job
//   database's numbering file), which is also its home directory ($HOME,
//   below which the firmware's drives lie when a test sets no root of its
//   own, such as the message log of the applications' tests): test
//   programs that run at the same time never share a file under a fixed
//   temporary or home name. A process this run starts finds the directory
//   set and keeps it; the directory goes, with everything in it, when the
//   run that made it ends.
// - the run gets a scope of its own for the named objects (shared memory,
//   named mutexes): test programs that run at the same time never wait on
//   each other's machine-wide locks, such as the job database's storage
//   mutex. Processes this run starts inherit the scope; its objects are
//   removed when the run that chose it ends, and by the next run when it
//   ended without (killed, aborted).
// - when every test that ran was skipped (their recordings are missing), it
//   ends with SKIPPED_EXIT_CODE so that CTest shows the test as skipped
//   rather than passed. A failure still ends with 1. Each suite whose tests
//   were all skipped is named on a line of its own (SKIPPED_SUITE_MARK,
//   which scripts/test looks for), also when other suites of the process ran.
#include "TestRun.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {
// The same number as FS_TEST_SKIP_CODE in cmake/FieldSim.cmake.
constexpr int SKIPPED_EXIT_CODE = 77;
// The same text as scripts/test looks for.
constexpr const char* SKIPPED_SUITE_MARK = "[ SUITE SKIPPED ]";

// The run's own temporary and home directory, made under $TMPDIR (or /tmp)
// unless the process was started by a run that has one. It is set only once
// made: the test's own temporary directories stay where $TMPDIR pointed.
std::unique_ptr<TestSupport::TempDir> runDirectory()
{
    if (std::getenv(TestSupport::RUN_TMPDIR_VARIABLE) != nullptr)
        return nullptr;
    auto directory = std::make_unique<TestSupport::TempDir>("run-");
    setenv("TMPDIR", directory->path().c_str(), 1);
    setenv("HOME", directory->path().c_str(), 1);
    setenv(TestSupport::RUN_TMPDIR_VARIABLE, directory->path().c_str(), 1);
    return directory;
}

// The run's scope of named objects, chosen unless the process was started
// with one (by a run, or by a test that shares objects on purpose).
// The process that chose the scope, 0 while none did (a child it forks and
// that exits is not the scope's owner), and the scope: plain characters,
// still there when removeRunScope runs after the static destructors.
pid_t g_scopeOwner = 0;
char g_scope[64] = {};

void chooseNamedObjectScope()
{
    if (std::getenv(TestSupport::NAMED_OBJECT_SCOPE_VARIABLE) != nullptr)
        return;
    TestSupport::removeNamedObjectsOfEndedRuns();
    g_scopeOwner = getpid();
    const std::string scope = TestSupport::runScope(g_scopeOwner);
    std::snprintf(g_scope, sizeof g_scope, "%s", scope.c_str());
    setenv(TestSupport::NAMED_OBJECT_SCOPE_VARIABLE, g_scope, 1);
}

// The objects the run's processes left under its scope go with it, after
// the objects destroyed at exit before the libraries are finalised (the
// program's statics, every function-local static): their clean-up may still
// make some (the job store's mutexes). A shared library's namespace-scope
// statics are destroyed after this function, as the loader finalises the
// libraries last: what they make then stays until the next run's sweep of
// ended runs (chooseNamedObjectScope). Also on exit() from a test.
[[gnu::destructor]] void removeRunScope()
{
    if (g_scopeOwner != 0 && g_scopeOwner == getpid())
        TestSupport::removeNamedObjects(g_scope);
}
} // namespace

int main(int argc, char** argv)
{
    const std::unique_ptr<TestSupport::TempDir> run = runDirectory();
    chooseNamedObjectScope();
    ::testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    // A process runs several suites: one whose tests were all skipped
    // (missing recordings) is named, so it does not pass unseen beside
    // suites that ran.
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
        if (suite.test_to_run_count() > 0 && suite.skipped_test_count() == suite.test_to_run_count())
            std::printf("%s %s\n", SKIPPED_SUITE_MARK, suite.name());
    }
    if (result == 0 && unit.successful_test_count() == 0 && unit.skipped_test_count() > 0)
        return SKIPPED_EXIT_CODE;
    return result;
}
