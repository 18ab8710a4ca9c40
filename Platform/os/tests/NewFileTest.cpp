#include "os/NewFile.h"

#include <gtest/gtest.h>

#include "os/FileHold.h"
#include "os/LockedFile.h"
#include "os/ReplaceFile.h"
#include "TestSupport.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <linux/capability.h>
#include <sched.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class NewFileTest : public ::testing::Test {
protected:
    std::set<std::string> entries() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir.path())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    TestSupport::TempDir m_dir{"newfile"};
};

// Whatever way of making files the system leaves (no /proc: the link goes
// through the descriptor itself; nor a kernel that lets the process do that,
// or no files without a name at all: the file is made under its name), a new file takes
// its name ready (a locked file refuses another opener, a held one another
// hold), a taken name is refused, a refused `ready` leaves nothing, and a
// replacement puts its contents in place with no temporary beside them.
TEST_F(NewFileTest, EveryWayOfMakingAFileGivesItItsNameReadyAndLeavesNothingElse)
{
    const struct {
        const char* what;
        unsigned refused;
        bool named;   // the replacement's contents have a name while written
    } cases[] = {
        {"every way", 0, false},
        // Where the kernel does not let the process link its descriptor the
        // file is made under its name.
        {"no /proc", OS::PROC_LINKS, !TestSupport::kernelLinksOwnDescriptors(m_dir.path())},
        {"no /proc, no link of a descriptor", OS::PROC_LINKS | OS::DESCRIPTOR_LINKS, true},
        {"no file without a name", OS::UNNAMED_FILES, true},
    };
    const Bytes bytes(3000, 0x5A);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(m_dir.path())) {
            fs::remove(entry.path());
        }
        const TestSupport::RefusedFileWays refused(c.refused);
        const std::string locked = (m_dir / "locked.bin").string();
        OS::LockedFileC maker;
        ASSERT_EQ(maker.createNew(locked.c_str(), OS::FileShare::None), 0);
        OS::LockedFileC other;
        EXPECT_EQ(other.open(locked.c_str(), OS::FileAccess::Read, OS::FileShare::ReadWrite), EBUSY);
        EXPECT_EQ(other.createNew(locked.c_str(), OS::FileShare::None), EEXIST);

        OS::FileHoldC held;
        ASSERT_EQ(held.makeNew(AT_FDCWD, (m_dir / "held.bin").c_str(), 0644, false), 0);
        OS::FileHoldC second;
        EXPECT_EQ(second.take(AT_FDCWD, (m_dir / "held.bin").c_str()), EWOULDBLOCK);

        int fd = -1;
        EXPECT_EQ(OS::createReadyFile(AT_FDCWD, (m_dir / "refused.bin").c_str(), 0644, [](int) { return EACCES; }, fd),
                  EACCES);
        EXPECT_EQ(fd, -1);

        OS::FileReplacementC fresh;
        ASSERT_EQ(fresh.begin((m_dir / "fresh.bin").c_str()), 0);
        EXPECT_EQ(fresh.namedWhileWritten(), c.named);
        ASSERT_EQ(fresh.write(bytes.data(), bytes.size()), 0);
        EXPECT_EQ(fresh.commitAsNew(), 0);
        EXPECT_EQ(OS::replaceFile(locked.c_str(), bytes.data(), bytes.size()), 0);
        EXPECT_EQ(TestSupport::readBytes(m_dir / "fresh.bin"), bytes);
        EXPECT_EQ(TestSupport::readBytes(locked), bytes);
        EXPECT_EQ(entries(), (std::set<std::string>{"fresh.bin", "held.bin", "locked.bin"}));
        EXPECT_EQ(maker.close(), 0);
    }
}

// Where files are made under their names, a sweep of stale temporaries in
// this process that comes while a temporary is made and not yet held waits
// for its hold: it never takes a live maker's file. (The sweep runs on
// another thread while the maker stands between the making and the hold
// until the sweep has ended or waits for the folder's lock.)
TEST_F(NewFileTest, WithoutFilesWithoutANameASweepInThisProcessWaitsForTheMakersHold)
{
    const TestSupport::RefusedFileWays refused(OS::UNNAMED_FILES);
    const fs::path temporary = m_dir / "state.bin:Ab3xY9";
    std::future<int> sweep;
    int fd = -1;
    const int made = OS::createReadyFile(
        AT_FDCWD, temporary.c_str(), 0644,
        [&](int made) {
            sweep = std::async(std::launch::async, [&] { return OS::sweepStaleReplacements(m_dir.path().c_str()); });
            EXPECT_TRUE(TestSupport::eventually([&] {
                return sweep.wait_for(std::chrono::seconds(0)) == std::future_status::ready ||
                       TestSupport::flockWaitsOn(m_dir.path());
            })) << "the sweep neither ended nor came to the folder's lock";
            return ::flock(made, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
        },
        fd);
    ASSERT_EQ(made, 0);
    EXPECT_EQ(sweep.get(), 0) << "the live maker's temporary was taken";
    EXPECT_TRUE(fs::exists(temporary));
    ::close(fd);
    EXPECT_EQ(OS::sweepStaleReplacements(m_dir.path().c_str()), 1) << "once its maker is gone";
}

// Where files are made under their names, a look that comes while a file
// is made and not yet readied finds it ready, or gone where its maker
// refused it: an open or a hold of it waits for the maker and then finds
// nothing; a look at a name that leads to no file finds nothing at once,
// since no file is being made under it. (The look runs on another thread
// while the maker stands in its `ready` until the look has ended or waits
// for the folder's lock; the maker then refuses its file.)
TEST_F(NewFileTest, ALookWhileAFileIsMadeUnderItsNameFindsNothingOfAFileItsMakerRefused)
{
    const TestSupport::RefusedFileWays refused(OS::UNNAMED_FILES);
    const fs::path made = m_dir / "made.bin";
    const fs::path absent = m_dir / "absent.bin";
    const struct {
        const char* what;
        int (*look)(const fs::path&);
        const fs::path& name;
        bool waits;   // for the maker's `ready`
    } cases[] = {
        {"an open of the file",
         [](const fs::path& name) {
             OS::LockedFileC file;
             return file.open(name.c_str(), OS::FileAccess::ReadWrite, OS::FileShare::Read);
         },
         made, true},
        {"a hold of the file",
         [](const fs::path& name) {
             OS::FileHoldC hold;
             return hold.take(AT_FDCWD, name.c_str());
         },
         made, true},
        {"an open of a name that leads to no file",
         [](const fs::path& name) {
             OS::LockedFileC file;
             return file.open(name.c_str(), OS::FileAccess::Read, OS::FileShare::ReadWrite);
         },
         absent, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::future<int> look;
        bool waited = false;
        int fd = -1;
        const int rc = OS::createReadyFile(
            AT_FDCWD, made.c_str(), 0644,
            [&](int) {
                look = std::async(std::launch::async, [&] { return c.look(c.name); });
                EXPECT_TRUE(TestSupport::eventually([&] {
                    waited = TestSupport::flockWaitsOn(m_dir.path());
                    return waited || look.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
                })) << "the look neither ended nor came to the folder's lock";
                return EACCES;
            },
            fd);
        EXPECT_EQ(rc, EACCES);
        ASSERT_TRUE(look.valid());
        EXPECT_EQ(look.get(), ENOENT);
        EXPECT_EQ(waited, c.waits);
        EXPECT_TRUE(entries().empty());
    }
}

// A look that opened a file and then waited for its folder's lock while a
// replacement renamed other contents over the name finds the new file: the
// name never stopped leading to a file. (The test holds the folder's lock
// until the look waits for it, and renames meanwhile.)
TEST_F(NewFileTest, ALookWhileAReplacementTakesTheNameFindsTheNewFile)
{
    const fs::path name = m_dir / "state.bin";
    const Bytes before(100, 0x11);
    const Bytes after(200, 0x22);
    const struct {
        const char* what;
        // The look's answer and the bytes of what it opened.
        std::pair<int, Bytes> (*look)(const fs::path&);
    } cases[] = {
        {"an open of the file",
         [](const fs::path& name) {
             OS::LockedFileC file;
             const int rc = file.open(name.c_str(), OS::FileAccess::Read, OS::FileShare::ReadWrite);
             Bytes bytes(1000);
             std::size_t done = 0;
             if (rc == 0 && file.readAt(0, bytes.data(), bytes.size(), done) != 0) {
                 done = 0;
             }
             bytes.resize(done);
             return std::pair{rc, bytes};
         }},
        {"a hold of the file",
         [](const fs::path& name) {
             OS::FileHoldC hold;
             const int rc = hold.take(AT_FDCWD, name.c_str());
             Bytes bytes(1000);
             const ssize_t done = rc == 0 ? ::pread(hold.descriptor(), bytes.data(), bytes.size(), 0) : 0;
             bytes.resize(std::size_t(std::max<ssize_t>(done, 0)));
             return std::pair{rc, bytes};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::writeBytes(name, before);
        TestSupport::writeBytes(m_dir / "next.bin", after);
        const int folder = ::open(m_dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        ASSERT_EQ(::flock(folder, LOCK_EX), 0);
        auto look = std::async(std::launch::async, [&] { return c.look(name); });
        const bool waits = TestSupport::eventually([&] { return TestSupport::flockWaitsOn(m_dir.path()); });
        fs::rename(m_dir / "next.bin", name);
        ::close(folder);
        ASSERT_TRUE(waits) << "the look never came to the folder's lock";
        const auto [rc, bytes] = look.get();
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(bytes, after);
    }
}

// Whether the thread `tid` of this process sleeps in a futex wait (where a
// wait for an atomic sleeps).
bool sleepsInFutex(pid_t tid)
{
    std::ifstream call("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    return (call >> number) && number == SYS_futex;
}

// A child forked while a maker of this process holds its folder's lock (a
// file made under its name and not yet readied) takes no part of the lock
// along: the fork waits for the lock to go, and the folder is free while
// the child lives on without an exec. (A thread forks while the maker
// stands in its `ready` until the fork has come back or sleeps.)
TEST_F(NewFileTest, AChildForkedWhileAFolderIsLockedDoesNotKeepItsLock)
{
    const TestSupport::RefusedFileWays refused(OS::UNNAMED_FILES);
    int line[2];
    ASSERT_EQ(::pipe2(line, O_CLOEXEC), 0);
    std::atomic<pid_t> forker{0};
    std::future<pid_t> forked;
    int fd = -1;
    const int made = OS::createReadyFile(
        AT_FDCWD, (m_dir / "made.bin").c_str(), 0644,
        [&](int) {
            forked = std::async(std::launch::async, [&] {
                forker = ::gettid();
                const pid_t pid = ::fork();
                if (pid == 0) {
                    // Lives until the test closes the line.
                    char byte = 0;
                    ::close(line[1]);
                    (void)!::read(line[0], &byte, 1);
                    ::_exit(0);
                }
                return pid;
            });
            EXPECT_TRUE(TestSupport::eventually([&] {
                return forked.wait_for(std::chrono::seconds(0)) == std::future_status::ready ||
                       (forker != 0 && sleepsInFutex(forker));
            })) << "the fork neither came back nor slept";
            return 0;
        },
        fd);
    ASSERT_EQ(made, 0);
    ::close(fd);
    const pid_t child = forked.get();
    ASSERT_GT(child, 0);
    const int folder = ::open(m_dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    EXPECT_EQ(::flock(folder, LOCK_EX | LOCK_NB), 0) << "the child holds the folder's lock";
    ::close(folder);
    ::close(line[1]);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(line[0]);
}

// Without /proc a new file takes its name through its own descriptor
// wherever the kernel lets the process link it, and is made under its name
// elsewhere; either way it is published whole. The kernel asks for the
// privilege of the first user namespace (before Linux 6.10) or for a file
// the caller opened itself (since): a process without the privilege, and
// one whose privilege holds only in a user namespace of its own, each meet
// one of the two on some kernel. (Each runs in a child changed so, which
// learns what the kernel lets it link by linking a file of its own.)
TEST_F(NewFileTest, WithoutProcANewFileIsLinkedThroughItsDescriptorWhereTheKernelLetsIt)
{
    constexpr int REFUSED_CHANGE = 77;
    const struct {
        const char* what;
        int (*change)();   // 0 or an errno
    } cases[] = {
        {"without the privilege",
         [] {
             __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
             __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
             if (::syscall(SYS_capget, &header, data) != 0) {
                 return errno;
             }
             data[CAP_TO_INDEX(CAP_DAC_READ_SEARCH)].effective &= ~CAP_TO_MASK(CAP_DAC_READ_SEARCH);
             return ::syscall(SYS_capset, &header, data) == 0 ? 0 : errno;
         }},
        {"in a user namespace of its own", [] { return ::unshare(CLONE_NEWUSER) == 0 ? 0 : errno; }},
    };
    const Bytes bytes(3000, 0x5A);
    const fs::path target = m_dir / "fresh.bin";
    std::string refusedChanges;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(target);
        // The child's answer: 0, REFUSED_CHANGE, or the number of the step
        // that failed.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (c.change() != 0) {
                ::_exit(REFUSED_CHANGE);
            }
            const bool linksDescriptors = TestSupport::kernelLinksOwnDescriptors(m_dir.path());
            OS::refuseNewFileWays(OS::PROC_LINKS);
            OS::FileReplacementC fresh;
            const int step = fresh.begin(target.c_str()) != 0                 ? 1
                             : fresh.namedWhileWritten() == linksDescriptors ? 2
                             : fresh.write(bytes.data(), bytes.size()) != 0   ? 3
                             : fresh.commitAsNew() != 0                       ? 4
                                                                              : 0;
            ::_exit(step);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        if (WEXITSTATUS(status) == REFUSED_CHANGE) {
            refusedChanges += std::string(refusedChanges.empty() ? "" : ", ") + c.what;
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: begin, 2: the way taken, 3: write, 4: publish";
        if (WEXITSTATUS(status) == 0) {
            EXPECT_EQ(TestSupport::readBytes(target), bytes);
        }
    }
    if (!refusedChanges.empty()) {
        GTEST_SKIP() << "the system refused the change of the child " << refusedChanges;
    }
}

}  // namespace
