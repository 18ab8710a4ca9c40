// What the tests learn from the kernel about files: whether a flock waits
// on a path.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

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

}  // namespace
