// What the tests learn from the kernel about files: whether a flock waits
// on a path, and whether a file made without a name can be linked through
// its own descriptor.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include "KillSweep.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::set<std::string> entriesOf(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Two folders of one inode number on two devices (the roots of two fresh
// file systems in memory, mounted in a child of a mount namespace of its
// own): a flock that waits on one is seen on that one only.
TEST(KernelProbesTest, AWaitingFlockIsSeenOnItsOwnFileNotOnOneOfTheSameInodeElsewhere)
{
    constexpr int kRefused = 77;     // the system refused the namespace or the mounts
    constexpr int kOneDevice = 78;   // the two roots do not share their inode number
    TestSupport::TempDir dir("flockwaits");
    const fs::path waitedOn = dir / "waited-on";
    const fs::path other = dir / "other";
    fs::create_directory(waitedOn);
    fs::create_directory(other);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool mounted = (::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) &&
                             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                             ::mount("flockwaits", waitedOn.c_str(), "tmpfs", 0, "size=64k") == 0 &&
                             ::mount("flockwaits", other.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!mounted) {
            ::_exit(kRefused);
        }
        struct stat a {};
        struct stat b {};
        if (::stat(waitedOn.c_str(), &a) != 0 || ::stat(other.c_str(), &b) != 0 || a.st_ino != b.st_ino ||
            a.st_dev == b.st_dev) {
            ::_exit(kOneDevice);
        }
        const int holder = ::open(waitedOn.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int waiter = ::open(waitedOn.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (holder < 0 || waiter < 0 || ::flock(holder, LOCK_EX) != 0) {
            ::_exit(1);
        }
        std::thread waiting([waiter] { (void)::flock(waiter, LOCK_EX); });
        // 0, or the step that failed: 2 the wait not seen, 3 seen on the
        // other folder as well.
        const int step = !TestSupport::eventually([&] { return TestSupport::flockWaitsOn(waitedOn); }) ? 2
                         : TestSupport::flockWaitsOn(other)                                          ? 3
                                                                                                     : 0;
        ::close(holder);
        waiting.join();
        ::_exit(step);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == kRefused || WEXITSTATUS(status) == kOneDevice) {
        GTEST_SKIP() << (WEXITSTATUS(status) == kRefused ? "no mount namespace of its own"
                                                         : "no two devices with one inode number");
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the wait was not seen; 3: it was seen on the other folder too";
}

// A probe killed before any of its calls (its link made and not removed
// again among them) leaves the answer of the next probe as it was, and the
// next probe, which ends, leaves nothing of its own.
TEST(KernelProbesTest, ALinkProbeKilledAnywhereLeavesTheNextOnesAnswerAsItWas)
{
    TestSupport::TempDir dir("linkprobe");
    const bool links = TestSupport::kernelLinksOwnDescriptors(dir.path());
    EXPECT_TRUE(entriesOf(dir.path()).empty());
    TestSupport::KillSweep sweep(dir.path());
    bool leftALink = false;
    (void)sweep.sweep([&] { (void)TestSupport::kernelLinksOwnDescriptors(dir.path()); },
                      [&](const TestSupport::KillSweep::Run& run) {
                          SCOPED_TRACE(run.killedCall());
                          const std::set<std::string> left = entriesOf(dir.path());
                          leftALink = leftALink || !left.empty();
                          EXPECT_EQ(TestSupport::kernelLinksOwnDescriptors(dir.path()), links);
                          EXPECT_EQ(entriesOf(dir.path()), left);
                          return !::testing::Test::HasFailure();
                      });
    EXPECT_EQ(leftALink, links) << "no kill came between the link and its removal";
}

}  // namespace
