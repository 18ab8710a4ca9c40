// The kill harness against a writer whose every call is known: it counts the
// file-changing calls under the data directory, one of each kind, from the
// C library's own buffered writes and from a second thread too, and no call
// elsewhere; a writer armed for call N dies before that call runs.
#include "KillSweep.h"
#include "os/LockedFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/userfaultfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TestSupport::KillSweep;

void mustSucceed(bool ok)
{
    if (!ok) {
        ::_exit(3);
    }
}

// One counted call of the writer: what the harness names it by, and how the
// files show that it ran (nothing for the sync calls).
struct SweepStep {
    const char* shownAs;
    bool sync;
    std::function<void(const fs::path&)> call;
    std::function<bool(const fs::path&)> ran;
};

std::uintmax_t sizeOf(const fs::path& file)
{
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

int g_fileFd = -1;
int g_dirFd = -1;
std::FILE* g_stream = nullptr;

const std::vector<SweepStep>& sweepSteps()
{
    static const std::vector<SweepStep> steps = {
        {"sub", false, [](const fs::path& d) { mustSucceed(::mkdir((d / "sub").c_str(), 0755) == 0); },
         [](const fs::path& d) { return fs::exists(d / "sub"); }},
        {"sub/a", false,
         [](const fs::path& d) {
             g_fileFd = ::open((d / "sub/a").c_str(), O_CREAT | O_WRONLY, 0644);
             mustSucceed(g_fileFd >= 0);
         },
         [](const fs::path& d) { return fs::exists(d / "sub/a"); }},
        {"write", false, [](const fs::path&) { mustSucceed(::write(g_fileFd, "hello", 5) == 5); },
         [](const fs::path& d) { return sizeOf(d / "sub/a") == 5; }},
        {"pwrite64", false, [](const fs::path&) { mustSucceed(::pwrite(g_fileFd, "XY", 2, 10) == 2); },
         [](const fs::path& d) { return sizeOf(d / "sub/a") == 12; }},
        {"fsync", true, [](const fs::path&) { mustSucceed(::fsync(g_fileFd) == 0); }, nullptr},
        {"fdatasync", true, [](const fs::path&) { mustSucceed(::fdatasync(g_fileFd) == 0); }, nullptr},
        {"ftruncate", false, [](const fs::path&) { mustSucceed(::ftruncate(g_fileFd, 3) == 0); },
         [](const fs::path& d) { return sizeOf(d / "sub/a") == 3; }},
        {"sub/b", false,
         [](const fs::path& d) {
             g_dirFd = ::open((d / "sub").c_str(), O_RDONLY | O_DIRECTORY);
             mustSucceed(g_dirFd >= 0);
             const int fd = ::openat(g_dirFd, "b", O_CREAT | O_WRONLY, 0644);
             mustSucceed(fd >= 0 && ::close(fd) == 0);
         },
         [](const fs::path& d) { return fs::exists(d / "sub/b"); }},
        {"sub/a -> ", false,
         [](const fs::path& d) { mustSucceed(::rename((d / "sub/a").c_str(), (d / "sub/c").c_str()) == 0); },
         [](const fs::path& d) { return fs::exists(d / "sub/c"); }},
        {"sub/c -> ", false,
         [](const fs::path& d) { mustSucceed(::link((d / "sub/c").c_str(), (d / "sub/d").c_str()) == 0); },
         [](const fs::path& d) { return fs::exists(d / "sub/d"); }},
        {"sub/d", false, [](const fs::path& d) { mustSucceed(::unlink((d / "sub/d").c_str()) == 0); },
         [](const fs::path& d) { return !fs::exists(d / "sub/d"); }},
        {"e", false,
         [](const fs::path& d) {
             g_stream = std::fopen((d / "e").c_str(), "w");
             mustSucceed(g_stream != nullptr);
         },
         [](const fs::path& d) { return fs::exists(d / "e"); }},
        // The C library's own write, at the flush.
        {"write", false,
         [](const fs::path&) { mustSucceed(std::fputs("buffered", g_stream) >= 0 && std::fflush(g_stream) == 0); },
         [](const fs::path& d) { return sizeOf(d / "e") == 8; }},
        {"pwrite64", false,
         [](const fs::path&) {
             std::thread other([] { mustSucceed(::pwrite(g_fileFd, "Z", 1, 20) == 1); });
             other.join();
         },
         [](const fs::path& d) { return sizeOf(d / "sub/c") == 21; }},
        {"sub/b -> ", false, [](const fs::path&) { mustSucceed(::renameat(g_dirFd, "b", g_dirFd, "f") == 0); },
         [](const fs::path& d) { return fs::exists(d / "sub/f"); }},
        {"sub/f", false, [](const fs::path&) { mustSucceed(::unlinkat(g_dirFd, "f", 0) == 0); },
         [](const fs::path& d) { return !fs::exists(d / "sub/f"); }},
        {"sub/g", false, [](const fs::path&) { mustSucceed(::mkdirat(g_dirFd, "g", 0755) == 0); },
         [](const fs::path& d) { return fs::exists(d / "sub/g"); }},
    };
    return steps;
}

// Calls that must not count: standard error, a pipe, a file elsewhere, and
// an open under the data directory that neither creates nor truncates.
void uncountedCalls(const fs::path& data, const fs::path& elsewhere)
{
    static const char kText[] = "not counted\n";
    mustSucceed(::write(2, kText, 0) == 0);
    int fds[2];
    mustSucceed(::pipe(fds) == 0 && ::write(fds[1], kText, sizeof kText) > 0);
    ::close(fds[0]);
    ::close(fds[1]);
    const fs::path other = elsewhere / "other";
    const int fd = ::open(other.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    mustSucceed(fd >= 0 && ::write(fd, kText, sizeof kText) > 0 && ::fsync(fd) == 0 && ::close(fd) == 0);
    mustSucceed(::rename(other.c_str(), (elsewhere / "moved").c_str()) == 0);
    mustSucceed(::unlink((elsewhere / "moved").c_str()) == 0);
    const int reader = ::open(data.c_str(), O_RDONLY | O_DIRECTORY);
    mustSucceed(reader >= 0 && ::close(reader) == 0);
}

void runSweepSteps(const fs::path& data, const fs::path& elsewhere, bool withSync)
{
    const auto& steps = sweepSteps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        uncountedCalls(data, elsewhere);
        KillSweep::note(1, std::int64_t(i));
        if (withSync || !steps[i].sync) {
            steps[i].call(data);
        }
    }
}

class KillSweepTest : public ::testing::TestWithParam<bool> {
protected:
    TestSupport::TempDir m_data{"killsweep"};
    TestSupport::TempDir m_elsewhere{"killsweepother"};
};

// With the sync calls counted (the parameter) and skipped: the counting run
// names each step's call; a run armed for call N stops in the step of that
// call before it ran, with every step before it done.
TEST_P(KillSweepTest, KillsBeforeTheNthCallOfEveryKindAndCountsNothingElse)
{
    const bool syncCounts = GetParam();
    KillSweep sweep(m_data.path());
    sweep.skipSync(!syncCounts);
    const fs::path data = m_data.path();
    const auto writer = [&] { runSweepSteps(data, m_elsewhere.path(), true); };

    // The steps that make a counted call, in order.
    std::vector<std::size_t> counted;
    for (std::size_t i = 0; i < sweepSteps().size(); ++i) {
        if (syncCounts || !sweepSteps()[i].sync) {
            counted.push_back(i);
        }
    }
    const KillSweep::Run whole = sweep.run(0, writer);
    EXPECT_FALSE(whole.killed());
    ASSERT_EQ(whole.calls.size(), counted.size());
    for (std::size_t n = 0; n < counted.size(); ++n) {
        EXPECT_NE(whole.calls[n].find(sweepSteps()[counted[n]].shownAs), std::string::npos)
            << "call " << n + 1 << ": " << whole.calls[n];
        EXPECT_NE(whole.calls[n].find(fs::weakly_canonical(data).string()), std::string::npos) << whole.calls[n];
    }

    for (std::size_t n = 0; n < counted.size(); ++n) {
        const std::size_t step = counted[n];
        SCOPED_TRACE("killed before call " + std::to_string(n + 1) + " in step " + std::to_string(step));
        const KillSweep::Run run = sweep.run(long(n + 1), writer);
        ASSERT_TRUE(run.killed());
        EXPECT_EQ(run.killedBefore, long(n + 1));
        EXPECT_EQ(run.killedCall(), whole.calls[n]);
        EXPECT_EQ(run.last(1, -1), std::int64_t(step)) << "the writer died in another step";
        if (const auto& ran = sweepSteps()[step].ran) {
            EXPECT_FALSE(ran(data)) << "the call ran";
        }
        if (n > 0) {
            if (const auto& ran = sweepSteps()[counted[n - 1]].ran) {
                EXPECT_TRUE(ran(data)) << "the call before it did not run";
            }
        }
    }
    EXPECT_FALSE(sweep.run(long(counted.size() + 1), writer).killed());
}

INSTANTIATE_TEST_SUITE_P(SyncCalls, KillSweepTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Counted" : "Skipped";
                         });

// A sweep calls the check once per call, in order, each time with the notes
// the writer made before it died, and starts every run from an empty
// directory.
TEST(KillSweepRunTest, SweepChecksAfterEveryKill)
{
    TestSupport::TempDir data("killsweep");
    const fs::path file = data / "log";
    KillSweep sweep(data.path());
    std::vector<long> checked;
    const KillSweep::Run whole = sweep.sweep(
        [&] {
            const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_APPEND | O_EXCL, 0644);
            mustSucceed(fd >= 0);
            for (int i = 1; i <= 5; ++i) {
                mustSucceed(::write(fd, "x", 1) == 1);
                KillSweep::note(7, i);
            }
        },
        [&](const KillSweep::Run& run) {
            checked.push_back(run.killedBefore);
            // Killed before call n: the open, then n - 2 writes acknowledged.
            const std::int64_t told = run.last(7, 0);
            EXPECT_EQ(told, std::max(0L, run.killedBefore - 2));
            EXPECT_EQ(sizeOf(file), std::uintmax_t(told));
            return true;
        });
    EXPECT_EQ(whole.calls.size(), 6u);
    EXPECT_EQ(whole.last(7), 5);
    EXPECT_EQ(checked, (std::vector<long>{1, 2, 3, 4, 5, 6}));
}

// A locked file's store through its mapping makes no system call of its
// own: in the writer's child it is announced as a write of no bytes, so a
// sweep kills before it (it is not made) as before any write.
TEST(KillSweepRunTest, AStoreThroughALockedFilesMappingIsACountedCall)
{
    TestSupport::TempDir data("killsweep");
    const fs::path file = data / "mapped";
    KillSweep sweep(data.path());
    sweep.before([&] { TestSupport::writeBytes(file, std::vector<std::uint8_t>(8, '-')); });
    const auto writer = [&] {
        OS::LockedFileC f;
        mustSucceed(f.open(file.c_str(), OS::FileAccess::ReadWrite, OS::FileShare::None) == 0);
        for (int i = 0; i < 3; ++i) {
            const int rc = f.storeMapped(std::uint64_t(i), "x", 1);
            if (rc == ENXIO && f.mappingError() == EOPNOTSUPP) {
                return;
            }
            mustSucceed(rc == 0);
            KillSweep::note(7, i + 1);
        }
    };
    const KillSweep::Run whole = sweep.run(0, writer);
    if (whole.last(7) != 3) {
        GTEST_SKIP() << "the file system of the test's folder gives no mapping for stores";
    }
    ASSERT_EQ(whole.calls.size(), 3u);
    EXPECT_EQ(whole.calls[0], "pwrite64 " + fs::weakly_canonical(file).string());
    for (long killBefore = 1; killBefore <= 3; ++killBefore) {
        const KillSweep::Run run = sweep.run(killBefore, writer);
        ASSERT_TRUE(run.killed());
        EXPECT_EQ(run.last(7, 0), killBefore - 1);
        const std::vector<std::uint8_t> bytes = TestSupport::readBytes(file);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string(std::size_t(killBefore - 1), 'x') +
                                                               std::string(std::size_t(9 - killBefore), '-'));
    }
    // A store the sweep fails is not made either, and the writer hears why.
    const KillSweep::Run failed = KillSweep(data.path())
                                      .before([&] { TestSupport::writeBytes(file, std::vector<std::uint8_t>(8, '-')); })
                                      .failCall(2, ENOSPC)
                                      .run(0, [&] {
                                          OS::LockedFileC f;
                                          mustSucceed(f.open(file.c_str(), OS::FileAccess::ReadWrite,
                                                             OS::FileShare::None) == 0);
                                          mustSucceed(f.storeMapped(0, "x", 1) == 0);
                                          mustSucceed(f.storeMapped(1, "x", 1) == ENOSPC);
                                          mustSucceed(f.storeMapped(2, "x", 1) == 0);
                                      });
    EXPECT_EQ(failed.calls.size(), 3u);
    const std::vector<std::uint8_t> bytes = TestSupport::readBytes(file);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "x-x-----");
}

// The data directory named with a trailing separator watches the same files.
TEST(KillSweepRunTest, ADirectoryNamedWithATrailingSlashCountsItsCalls)
{
    TestSupport::TempDir data("killsweep");
    const fs::path file = data / "log";
    KillSweep sweep(data.path().string() + "/");
    const KillSweep::Run whole = sweep.sweep(
        [&] {
            const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
            mustSucceed(fd >= 0);
            mustSucceed(::write(fd, "x", 1) == 1);
        },
        [](const KillSweep::Run&) { return true; });
    EXPECT_EQ(whole.calls.size(), 2u);
}

// A path counts by where it leads when the call is made: a folder under
// the data directory renamed away and replaced by a link to a folder
// elsewhere leads there from then on, and a folder elsewhere replaced by a
// link into the data directory leads into it.
TEST(KillSweepRunTest, AFolderReplacedByALinkCountsByWhereTheLinkLeads)
{
    TestSupport::TempDir data("killsweep");
    TestSupport::TempDir elsewhere("killsweepother");
    const fs::path sub = data / "sub";
    const fs::path way = elsewhere / "way";
    const auto create = [](const fs::path& file) {
        const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY, 0644);
        mustSucceed(fd >= 0 && ::close(fd) == 0);
    };
    const KillSweep::Run run = KillSweep(data.path()).run(0, [&] {
        mustSucceed(::mkdir(sub.c_str(), 0755) == 0 && ::mkdir(way.c_str(), 0755) == 0);
        create(sub / "a");
        create(way / "a");
        mustSucceed(::rename(sub.c_str(), (data / "old").c_str()) == 0);
        mustSucceed(::symlink(elsewhere.path().c_str(), sub.c_str()) == 0);
        create(sub / "b");
        mustSucceed(::rename(way.c_str(), (elsewhere / "gone").c_str()) == 0);
        mustSucceed(::symlink(data.path().c_str(), way.c_str()) == 0);
        create(way / "c");
    });
    // The calls' files, without the calls' names (which differ between
    // architectures).
    std::vector<std::string> files;
    for (const std::string& call : run.calls) {
        files.push_back(call.substr(call.find(' ') + 1));
    }
    const std::string dir = fs::weakly_canonical(data.path()).string();
    EXPECT_EQ(files, (std::vector<std::string>{dir + "/sub", dir + "/sub/a", dir + "/sub -> " + dir + "/old",
                                               dir + "/sub", dir + "/c"}));
    EXPECT_TRUE(fs::exists(elsewhere / "b"));
    EXPECT_TRUE(fs::exists(data / "c"));
}

// Whether this process may serve its own page faults, those the kernel
// takes on its behalf included.
bool canServeOwnFaults()
{
    const int fd = int(::syscall(SYS_userfaultfd, O_CLOEXEC));
    if (fd < 0) {
        return false;
    }
    uffdio_api api{};
    api.api = UFFD_API;
    const bool ok = ::ioctl(fd, UFFDIO_API, &api) == 0;
    ::close(fd);
    return ok;
}

// A link made by one thread changes where another thread's folder leads
// only once the link call has run, which may be well after the harness saw
// it: here the link call stays blocked in the kernel (on a page of its
// target that a third thread serves late) while the other thread creates a
// file in the folder that is to be. What that thread creates there after
// the link is made counts by where the link leads.
TEST(KillSweepRunTest, AFolderLinkedWhileAnotherThreadWritesCountsByWhereTheLinkLeads)
{
    if (!canServeOwnFaults()) {
        GTEST_SKIP() << "userfaultfd is not available here";
    }
    TestSupport::TempDir data("killsweep");
    TestSupport::TempDir elsewhere("killsweepother");
    const fs::path folder = data / "x";
    const std::string target = elsewhere.path().string();
    const KillSweep::Run run = KillSweep(data.path()).run(0, [&] {
        const long page = ::sysconf(_SC_PAGESIZE);
        const int faults = int(::syscall(SYS_userfaultfd, O_CLOEXEC));
        uffdio_api api{};
        api.api = UFFD_API;
        mustSucceed(faults >= 0 && ::ioctl(faults, UFFDIO_API, &api) == 0);
        void* late = ::mmap(nullptr, std::size_t(page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        mustSucceed(late != MAP_FAILED);
        uffdio_register region{};
        region.range = {reinterpret_cast<std::uint64_t>(late), std::uint64_t(page)};
        region.mode = UFFDIO_REGISTER_MODE_MISSING;
        mustSucceed(::ioctl(faults, UFFDIO_REGISTER, &region) == 0);
        int faulted[2];
        int created[2];
        int linked[2];
        mustSucceed(::pipe(faulted) == 0 && ::pipe(created) == 0 && ::pipe(linked) == 0);
        // The byte each thread sends and receives is its own.
        char token = 0;

        // Serves the target's page once the other thread has made its first file.
        std::thread server([&] {
            char mine = 0;
            uffd_msg message{};
            mustSucceed(::read(faults, &message, sizeof message) == sizeof message &&
                        message.event == UFFD_EVENT_PAGEFAULT);
            mustSucceed(::write(faulted[1], &mine, 1) == 1 && ::read(created[0], &mine, 1) == 1);
            std::vector<char> content(std::size_t(page), '\0');
            std::memcpy(content.data(), target.c_str(), target.size() + 1);
            uffdio_copy copy{};
            copy.dst = reinterpret_cast<std::uint64_t>(late);
            copy.src = reinterpret_cast<std::uint64_t>(content.data());
            copy.len = std::uint64_t(page);
            mustSucceed(::ioctl(faults, UFFDIO_COPY, &copy) == 0);
        });
        // Its target is read from the late page: the call blocks there.
        std::thread linker([&] {
            const char mine = 0;
            mustSucceed(::symlink(static_cast<const char*>(late), folder.c_str()) == 0);
            mustSucceed(::write(linked[1], &mine, 1) == 1);
        });
        mustSucceed(::read(faulted[0], &token, 1) == 1);
        mustSucceed(::open((folder / "before").c_str(), O_CREAT | O_WRONLY, 0644) < 0 && errno == ENOENT);
        mustSucceed(::write(created[1], &token, 1) == 1 && ::read(linked[0], &token, 1) == 1);
        const int fd = ::open((folder / "after").c_str(), O_CREAT | O_WRONLY, 0644);
        mustSucceed(fd >= 0 && ::close(fd) == 0);
        linker.join();
        server.join();
    });
    std::vector<std::string> files;
    for (const std::string& call : run.calls) {
        files.push_back(call.substr(call.find(' ') + 1));
    }
    const std::string dir = fs::weakly_canonical(data.path()).string();
    EXPECT_EQ(files, (std::vector<std::string>{dir + "/x", dir + "/x/before"}));
    EXPECT_TRUE(fs::exists(elsewhere / "after"));
}

// A path whose end lies just before an unmapped page is read whole.
TEST(KillSweepRunTest, APathEndingAtAnUnmappedPageIsReadWhole)
{
    TestSupport::TempDir data("killsweep");
    const std::string file = (data / "edge").string();
    const KillSweep::Run run = KillSweep(data.path()).run(0, [&] {
        const long page = ::sysconf(_SC_PAGESIZE);
        char* pages = static_cast<char*>(
            ::mmap(nullptr, std::size_t(2 * page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mustSucceed(pages != MAP_FAILED && ::munmap(pages + page, std::size_t(page)) == 0);
        char* path = pages + page - (file.size() + 1);
        std::memcpy(path, file.c_str(), file.size() + 1);
        const int fd = ::open(path, O_CREAT | O_WRONLY, 0644);
        mustSucceed(fd >= 0 && ::close(fd) == 0);
    });
    ASSERT_EQ(run.calls.size(), 1u);
    EXPECT_EQ(run.calls[0].substr(run.calls[0].find(' ') + 1), fs::weakly_canonical(file).string());
}

// FS_KILL_SWEEP as a test needs it for its scope (nullptr: unset), whatever
// the run was started with.
class SweepRequest {
public:
    explicit SweepRequest(const char* value)
    {
        if (const char* before = std::getenv("FS_KILL_SWEEP")) {
            m_before = before;
        }
        EXPECT_EQ(value != nullptr ? setenv("FS_KILL_SWEEP", value, 1) : unsetenv("FS_KILL_SWEEP"), 0);
    }
    ~SweepRequest()
    {
        EXPECT_EQ(m_before ? setenv("FS_KILL_SWEEP", m_before->c_str(), 1) : unsetenv("FS_KILL_SWEEP"), 0);
    }
    SweepRequest(const SweepRequest&) = delete;
    SweepRequest& operator=(const SweepRequest&) = delete;

private:
    std::optional<std::string> m_before;
};

// With a budget the kill points spread over the run, first and last kept.
TEST(KillSweepRunTest, BudgetSpreadsTheKillPoints)
{
    const SweepRequest none(nullptr);
    TestSupport::TempDir data("killsweep");
    KillSweep sweep(data.path());
    EXPECT_EQ(sweep.killPoints(4), (std::vector<long>{1, 2, 3, 4}));
    sweep.budget(5);
    EXPECT_EQ(sweep.killPoints(3), (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(sweep.killPoints(101), (std::vector<long>{1, 26, 51, 76, 101}));
}

// With a budget and a turn, the kill points are every stride-th call from an
// offset that moves on with the turn, and the first and the last call; as
// many turns as the stride together try every call.
TEST(KillSweepRunTest, TurningKillPointsCoverEveryCallOverTheirTurns)
{
    const SweepRequest none(nullptr);
    TestSupport::TempDir data("killsweep");
    KillSweep sweep(data.path());
    sweep.budget(5).rotate(0);
    EXPECT_EQ(sweep.killPoints(101), (std::vector<long>{1, 22, 43, 64, 85, 101}));
    EXPECT_EQ(sweep.killPoints(4), (std::vector<long>{1, 2, 3, 4})) << "within the budget: every call";
    sweep.rotate(20);
    EXPECT_EQ(sweep.killPoints(101), (std::vector<long>{1, 21, 42, 63, 84, 101}));
    std::vector<int> tried(102, 0);
    for (long turn = 1000; turn < 1021; ++turn) {
        sweep.rotate(turn);
        const std::vector<long> points = sweep.killPoints(101);
        EXPECT_LE(points.size(), 7u);
        for (const long n : points) {
            ++tried[std::size_t(n)];
        }
    }
    EXPECT_EQ(std::count(tried.begin() + 2, tried.end() - 1, 1), 99) << "every call between once";
    EXPECT_EQ(tried[1], 21) << "the first call in every turn";
    EXPECT_EQ(tried[101], 21) << "the last call in every turn";
}

// FS_KILL_SWEEP=turn:N turns a budgeted sweep that chose no turn itself, so
// that the test command, which sets N from the commit, covers every call
// over consecutive runs; a turn the test chose stays.
TEST(KillSweepRunTest, TheRequestedTurnTurnsABudgetedSweep)
{
    TestSupport::TempDir data("killsweep");
    {
        const SweepRequest turn("turn:20");
        KillSweep chosen(data.path());
        chosen.budget(5);
        EXPECT_EQ(chosen.killPoints(101), (std::vector<long>{1, 21, 42, 63, 84, 101}));
        chosen.rotate(0);
        EXPECT_EQ(chosen.killPoints(101), (std::vector<long>{1, 22, 43, 64, 85, 101})) << "the test's own turn";
        KillSweep quick(data.path());
        quick.quickOnRequest(5);
        EXPECT_EQ(quick.killPoints(101), (std::vector<long>{1, 21, 42, 63, 84, 101}));
    }
    const SweepRequest none(nullptr);
    EXPECT_EQ(KillSweep(data.path()).budget(5).killPoints(101), (std::vector<long>{1, 26, 51, 76, 101}))
        << "without a turn: spread evenly";
    EXPECT_EQ(KillSweep(data.path()).quickOnRequest(5).killPoints(7), (std::vector<long>{1, 2, 3, 4, 5, 6, 7}))
        << "without a turn: every call";
}

// The failed calls return their errors to the writer without running, stay
// counted, and the calls after them run.
TEST(KillSweepRunTest, OnlyTheFailedCallsFailAndTheWriterGoesOn)
{
    struct Case {
        std::vector<std::pair<long, int>> failed; // call number, error
        std::vector<std::int64_t> results; // of the write, the flush, the write
        std::uintmax_t size;
    };
    const Case cases[] = {
        {{{2, ENOSPC}}, {-ENOSPC, 0, 1}, 1},
        {{{3, EIO}}, {1, -EIO, 1}, 2},
        {{{4, EIO}, {2, ENOSPC}}, {-ENOSPC, 0, -EIO}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failed.front().first);
        TestSupport::TempDir data("killsweep");
        const fs::path file = data / "log";
        KillSweep sweep(data.path());
        sweep.skipSync(false).failCall(c.failed.front().first, c.failed.front().second);
        for (std::size_t i = 1; i < c.failed.size(); ++i) {
            sweep.alsoFailCall(c.failed[i].first, c.failed[i].second);
        }
        const KillSweep::Run run = sweep.run(0, [&] {
            const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_APPEND | O_EXCL, 0644);
            mustSucceed(fd >= 0);
            const auto told = [](std::int32_t what, long result) { KillSweep::note(what, result < 0 ? -errno : result); };
            told(1, long(::write(fd, "x", 1)));
            told(2, ::fsync(fd));
            told(3, long(::write(fd, "x", 1)));
        });
        EXPECT_FALSE(run.killed());
        EXPECT_EQ(run.calls.size(), 4u);
        EXPECT_EQ((std::vector<std::int64_t>{run.last(1, 9), run.last(2, 9), run.last(3, 9)}), c.results);
        EXPECT_EQ(sizeOf(file), c.size);
    }
}

// The test's step runs while the writer waits before the call it was given
// for: it finds every call before that one made and that one not, and the
// writer goes on after it.
TEST(KillSweepRunTest, TheStepMeanwhileRunsWhileTheWriterWaitsBeforeItsCall)
{
    TestSupport::TempDir data("killsweep");
    const fs::path file = data / "log";
    std::vector<std::uintmax_t> seen;
    const KillSweep::Run run = KillSweep(data.path()).meanwhile(3, [&] { seen.push_back(sizeOf(file)); }).run(0, [&] {
        const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_APPEND | O_EXCL, 0644);
        mustSucceed(fd >= 0);
        for (int i = 0; i < 3; ++i) {
            mustSucceed(::write(fd, "x", 1) == 1);
        }
    });
    EXPECT_FALSE(run.killed());
    EXPECT_EQ(run.calls.size(), 4u);
    EXPECT_EQ(seen, std::vector<std::uintmax_t>{1}) << "once, after the first write and before the second";
    EXPECT_EQ(sizeOf(file), 3u);
}

// On request the calls that take or let go of a lock count as well, so that
// a kill or a step can come between a file's making and its locks; a fcntl
// that sets no lock never counts. A file made without a name counts its
// making (by its folder) and its calls under the data directory, and goes
// by the name it is linked to from then on.
TEST(KillSweepRunTest, LockCallsCountOnRequestAndAFileMadeUnnamedGoesByItsLink)
{
    TestSupport::TempDir data("killsweep");
    const fs::path file = data / "made";
    const auto writer = [&] {
        const int fd = ::open(data.path().c_str(), O_TMPFILE | O_RDWR, 0644);
        mustSucceed(fd >= 0);
        mustSucceed(::flock(fd, LOCK_EX | LOCK_NB) == 0);
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        range.l_len = 1;
        mustSucceed(::fcntl(fd, F_OFD_SETLK, &range) == 0);
        mustSucceed(::fcntl(fd, F_GETFD) >= 0);
        char own[32];
        std::snprintf(own, sizeof own, "/proc/self/fd/%d", fd);
        mustSucceed(::linkat(AT_FDCWD, own, AT_FDCWD, file.c_str(), AT_SYMLINK_FOLLOW) == 0);
        mustSucceed(::write(fd, "x", 1) == 1);
    };
    const std::string named = " " + fs::canonical(data.path()).string() + "/made";
    const KillSweep::Run plain = KillSweep(data.path()).run(0, writer);
    ASSERT_EQ(plain.calls.size(), 3u);
    EXPECT_TRUE(plain.calls[0].starts_with("openat ")) << plain.calls[0];
    EXPECT_TRUE(plain.calls[1].starts_with("linkat ") && plain.calls[1].ends_with(" ->" + named)) << plain.calls[1];
    EXPECT_EQ(plain.calls[2], "write" + named);

    const KillSweep::Run locks = KillSweep(data.path()).countLocks(true).run(0, writer);
    ASSERT_EQ(locks.calls.size(), 5u);
    EXPECT_TRUE(locks.calls[1].starts_with("flock ")) << locks.calls[1];
    EXPECT_TRUE(locks.calls[2].starts_with("fcntl ")) << locks.calls[2];
    EXPECT_EQ(locks.calls[4], "write" + named);
    const KillSweep::Run killed = KillSweep(data.path()).countLocks(true).run(3, writer);
    EXPECT_TRUE(killed.killedCall().starts_with("fcntl ")) << killed.killedCall();
    EXPECT_FALSE(fs::exists(file)) << "a file killed before its link has no name";
}

// Opens that neither create nor truncate count only on request, each open
// of a file under the data directory then, one of a name that leads to no
// file too; opens elsewhere never.
TEST(KillSweepRunTest, PlainOpensCountOnRequest)
{
    TestSupport::TempDir data("killsweep");
    TestSupport::TempDir elsewhere("killsweep-other");
    TestSupport::writeBytes(elsewhere / "other", std::vector<std::uint8_t>{1});
    const auto prepare = [&] { TestSupport::writeBytes(data / "present", std::vector<std::uint8_t>{1}); };
    const auto writer = [&] {
        const int present = ::open((data / "present").c_str(), O_RDONLY | O_CLOEXEC);
        mustSucceed(present >= 0);
        ::close(present);
        mustSucceed(::openat(AT_FDCWD, (data / "missing").c_str(), O_RDWR | O_CLOEXEC) < 0 && errno == ENOENT);
        const int other = ::open((elsewhere / "other").c_str(), O_RDONLY | O_CLOEXEC);
        mustSucceed(other >= 0);
        ::close(other);
    };
    const std::string dir = fs::canonical(data.path()).string();
    EXPECT_TRUE(KillSweep(data.path()).before(prepare).run(0, writer).calls.empty());
    const KillSweep::Run opens = KillSweep(data.path()).before(prepare).countOpens(true).run(0, writer);
    EXPECT_EQ(opens.calls, (std::vector<std::string>{"openat " + dir + "/present", "openat " + dir + "/missing"}));
}

// A writer that fails on its own is no kill point: the run says so.
TEST(KillSweepRunTest, WriterFailingOnItsOwnIsReported)
{
    TestSupport::TempDir data("killsweep");
    KillSweep sweep(data.path());
    EXPECT_THROW(sweep.run(0, [] { ::_exit(4); }), std::runtime_error);
    EXPECT_THROW(sweep.run(0, [] { throw std::logic_error("writer"); }), std::runtime_error);
}

} // namespace
