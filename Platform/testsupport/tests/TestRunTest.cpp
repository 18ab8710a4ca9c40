// Each run of a test program keeps its temporary files in a directory of its
// own, which the processes it starts share and which goes with the run: two
// test programs that run at once never meet under a temporary name.
#include "TestRun.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* kTestRunProbeVariable = "FS_TEST_RUN_PROBE";
constexpr const char* kScopeProbeVariable = "FS_TEST_RUN_SCOPE_PROBE";

// Makes the named object `name` (without its leading "/"); true when made.
bool makeNamedObject(const std::string& name)
{
    const int fd = ::shm_open(("/" + name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool namedObjectExists(const std::string& name)
{
    return fs::exists(fs::path("/dev/shm") / name);
}

fs::path testRunTemporary()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr ? fs::path(tmp) : fs::path();
}

TEST(TestRun, HasATemporaryDirectoryOfItsOwnThatTheProcessesItStartsShare)
{
    const fs::path mine = testRunTemporary();
    ASSERT_TRUE(fs::is_directory(mine)) << mine;
    EXPECT_EQ(mine.filename().string().rfind("run-", 0), 0u) << mine;
    // The test's own directories stay beside it, as long a path as ever.
    TestSupport::TempDir dir("probe");
    EXPECT_EQ(dir.path().parent_path(), mine.parent_path());

    // A process of this run keeps the directory; another run, started as
    // a second test program, gets one of its own, gone when it ends; a
    // process given a directory of its own makes its directories there.
    const fs::path own = dir / "own";
    fs::create_directory(own);
    struct CaseT {
        const char* name;
        std::vector<std::string> changes;
        bool shared;
    };
    const CaseT cases[] = {
        {"a process of this run", {}, true},
        {"another test program", {TestSupport::RUN_TMPDIR_VARIABLE}, false},
        {"a process given a directory", {"TMPDIR=" + own.string()}, true},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path written = dir / "tmpdir.txt";
        std::vector<std::string> changes = c.changes;
        changes.push_back(std::string(kTestRunProbeVariable) + "=" + written.string());
        TestSupport::ChildProcess child("/proc/self/exe", {"--gtest_filter=TestRunProbe.WritesItsTemporaryDirectory"},
                                        TestSupport::environmentWith(changes), dir / "output.txt");
        const std::optional<int> status = child.wait(120000);
        ASSERT_TRUE(status.has_value());
        ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << TestSupport::readText(dir / "output.txt");
        const std::string text = TestSupport::readText(written);
        const std::size_t newline = text.find('\n');
        ASSERT_NE(newline, std::string::npos) << TestSupport::readText(dir / "output.txt");
        const fs::path theirs = text.substr(0, newline);
        const fs::path theirDirs = text.substr(newline + 1);
        if (!c.changes.empty() && c.changes.front().rfind("TMPDIR=", 0) == 0) {
            EXPECT_EQ(theirs, own);
            EXPECT_EQ(theirDirs, own) << "a test's directory where the process was told";
        } else if (c.shared) {
            EXPECT_EQ(theirs, mine);
            EXPECT_EQ(theirDirs, mine.parent_path());
        } else {
            EXPECT_NE(theirs, mine);
            EXPECT_EQ(theirs.parent_path(), mine) << "made under the temporary directory it was given";
            EXPECT_FALSE(fs::exists(theirs)) << "left behind by the run that made it";
        }
    }
}

// Runs only as the second process of the test above.
TEST(TestRunProbe, WritesItsTemporaryDirectory)
{
    const char* target = std::getenv(kTestRunProbeVariable);
    if (target == nullptr) {
        GTEST_SKIP() << "second process of the test-run tests";
    }
    const fs::path tmp = testRunTemporary();
    ASSERT_TRUE(fs::is_directory(tmp)) << tmp;
    TestSupport::TempDir probe("probe");
    std::ofstream(target) << tmp.string() << '\n' << probe.path().parent_path().string();
}

// A second test program, started by this test, that writes its scope to
// `written` and runs until it is killed.
class WaitingRunT {
public:
    WaitingRunT(const fs::path& dir, const std::string& name)
        : m_written(dir / (name + ".txt")),
          m_process("/proc/self/exe", {"--gtest_filter=TestRunProbe.WritesItsScopeAndWaits"},
                    TestSupport::environmentWith({TestSupport::NAMED_OBJECT_SCOPE_VARIABLE,
                                                  std::string(kScopeProbeVariable) + "=" + m_written.string()}),
                    dir / (name + "-output.txt"))
    {
    }
    // The scope, once the run has chosen it; the test fails when it never
    // does.
    std::string scope()
    {
        EXPECT_TRUE(TestSupport::eventually([&] { return fs::exists(m_written); })) << "the run wrote no scope";
        return TestSupport::readText(m_written);
    }
    pid_t pid() const { return m_process.pid(); }
    void kill()
    {
        m_process.signal(SIGKILL);
        EXPECT_TRUE(m_process.wait(TestSupport::HANG_BOUND_MS).has_value());
    }

private:
    fs::path m_written;
    TestSupport::ChildProcess m_process;
};

// A second test program gets a scope of named objects of its own. What its
// processes left there goes when it ends, also what its static objects make
// at exit; what a run that was killed left goes when the next run begins,
// also when its process id has gone to another process since, while the
// scope of a run still alive stays.
TEST(TestRun, RemovesTheNamedObjectsOfItsScopeAndThoseOfEndedRuns)
{
    TestSupport::TempDir dir("scope");
    WaitingRunT killed(dir.path(), "killed");
    const std::string killedScope = killed.scope();
    ASSERT_FALSE(killedScope.empty());
    killed.kill();
    WaitingRunT live(dir.path(), "live");
    const std::string liveScope = live.scope();
    const std::string prefix = TestSupport::RUN_SCOPE_PREFIX + std::to_string(live.pid()) + "t";
    ASSERT_EQ(liveScope.rfind(prefix, 0), 0u) << liveScope;
    // The live run's process id, started a tick before it: a run that ended
    // before the id was given to the live one.
    const std::string reusedScope = prefix + std::to_string(std::stoull(liveScope.substr(prefix.size())) - 1);
    // A scope given by hand (a benchmark's) that only starts as a run's does.
    const std::string givenScope = prefix + "1bench";
    const std::string left = "fs-" + killedScope + "-left";
    const std::string reused = "fs-" + reusedScope + "-left";
    const std::string kept = "fs-" + liveScope + "-kept";
    const std::string given = "fs-" + givenScope + "-kept";
    for (const std::string& name : {left, reused, kept, given})
        ASSERT_TRUE(makeNamedObject(name)) << name;

    const fs::path written = dir / "scope.txt";
    TestSupport::ChildProcess child("/proc/self/exe", {"--gtest_filter=TestRunProbe.MakesNamedObjectsAtExit"},
                                    TestSupport::environmentWith({TestSupport::NAMED_OBJECT_SCOPE_VARIABLE,
                                                                  std::string(kScopeProbeVariable) + "=" + written.string()}),
                                    dir / "output.txt");
    const std::optional<int> status = child.wait(120000);
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << TestSupport::readText(dir / "output.txt");
    const std::string scope = TestSupport::readText(written);
    const std::string childPrefix = TestSupport::RUN_SCOPE_PREFIX + std::to_string(child.pid()) + "t";
    EXPECT_EQ(scope.rfind(childPrefix, 0), 0u) << scope;
    EXPECT_NE(scope, std::getenv(TestSupport::NAMED_OBJECT_SCOPE_VARIABLE));
    EXPECT_FALSE(namedObjectExists("fs-" + scope + "-in-test")) << "made by a test";
    EXPECT_FALSE(namedObjectExists("fs-" + scope + "-at-exit")) << "made by a static object's clean-up";
    EXPECT_FALSE(namedObjectExists(left)) << "left by a run that was killed";
    EXPECT_FALSE(namedObjectExists(reused)) << "left by a run whose process id went to a live run";
    EXPECT_TRUE(namedObjectExists(kept)) << "the scope of a run still alive";
    EXPECT_TRUE(namedObjectExists(given)) << "a scope given by hand";
    TestSupport::removeNamedObjects(givenScope);
    live.kill();
    TestSupport::removeNamedObjects(liveScope);
}

// Runs only as the second process of the test above, until it is killed.
TEST(TestRunProbe, WritesItsScopeAndWaits)
{
    const char* target = std::getenv(kScopeProbeVariable);
    if (target == nullptr) {
        GTEST_SKIP() << "second process of the test-run tests";
    }
    // Written whole under another name and renamed, so that the test never
    // reads half of it.
    const std::string partial = std::string(target) + ".partial";
    std::ofstream(partial) << std::getenv(TestSupport::NAMED_OBJECT_SCOPE_VARIABLE);
    fs::rename(partial, target);
    for (;;)
        ::pause();
}

// Runs only as the second process of the test above.
TEST(TestRunProbe, MakesNamedObjectsAtExit)
{
    const char* target = std::getenv(kScopeProbeVariable);
    if (target == nullptr) {
        GTEST_SKIP() << "second process of the test-run tests";
    }
    const std::string scope = std::getenv(TestSupport::NAMED_OBJECT_SCOPE_VARIABLE);
    std::ofstream(target) << scope;
    ASSERT_TRUE(makeNamedObject("fs-" + scope + "-in-test"));
    struct AtExitT {
        std::string name;
        ~AtExitT() { (void)makeNamedObject(name); } // seen missing by the test above
    };
    static const AtExitT atExit{"fs-" + scope + "-at-exit"};
}

} // namespace
