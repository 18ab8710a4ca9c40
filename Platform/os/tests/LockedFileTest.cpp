#include "os/LockedFile.h"

#include <gtest/gtest.h>

#include "os/NewFile.h"
#include "KillSweep.h"
#include "TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using OS::FileAccess;
using OS::FileShare;
using OS::LockedFileC;

class LockedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = (m_dir / "data.bin").string();
        LockedFileC f;
        ASSERT_EQ(f.createNew(m_path.c_str(), FileShare::ReadWrite), 0);
        std::size_t done = 0;
        ASSERT_EQ(f.writeAt(0, "0123456789", 10, done), 0);
    }
    TestSupport::TempDir m_dir{"lockedfile"};
    std::string m_path;
};

TEST_F(LockedFileTest, CreateNewRefusesAnExistingFile)
{
    LockedFileC f;
    EXPECT_EQ(f.createNew(m_path.c_str(), FileShare::None), EEXIST);
    EXPECT_FALSE(f.isOpen());
}

// A remover that takes away what nobody holds (a dead writer's file: it
// opens the file with a share mode of its own and removes it when the open
// is granted) comes right after a new file got its name, the maker stopped
// there in a traced child: it finds the file held, since the file has its
// share mode from before it has a name, or, where the file is made under
// its name and readied next, since the remover waits for the maker's
// readying; and the maker goes on with it. (The remover runs on a thread
// of the test process, until it has ended or waits for the folder's lock;
// the maker holds its file until the remover has its answer.)
TEST_F(LockedFileTest, ANewFileIsHeldFromItsFirstMomentUnderItsName)
{
    constexpr std::int32_t kMade = 1;
    constexpr std::int32_t kStillNamed = 2;
    const std::string made = (m_dir / "made.bin").string();
    const struct {
        const char* what;
        unsigned refused;   // os/NewFile.h's ways of making files the maker goes without
    } ways[] = {{"made without a name", 0}, {"made under its name", OS::UNNAMED_FILES}};
    for (const auto& way : ways) {
        for (const FileShare share : {FileShare::None, FileShare::Read}) {
            SCOPED_TRACE(std::string(way.what) + ", share " + std::to_string(int(share)));
            TestSupport::KillSweep sweep(m_dir.path());
            sweep.countLocks(true).before([&] { std::filesystem::remove(made); });
            int answered[2] = {-1, -1};   // closed by the remover once it has its answer
            const auto maker = [&] {
                OS::refuseNewFileWays(way.refused);
                LockedFileC f;
                TestSupport::KillSweep::note(kMade, f.createNew(made.c_str(), share));
                std::size_t done = 0;
                std::uint64_t device = 0;
                std::uint64_t inode = 0;
                struct stat named {};
                const bool stillNamed = f.writeAt(0, "new", 3, done) == 0 && f.identity(device, inode) == 0 &&
                                        ::stat(made.c_str(), &named) == 0 && std::uint64_t(named.st_ino) == inode;
                TestSupport::KillSweep::note(kStillNamed, stillNamed ? 1 : 0);
                if (answered[0] >= 0) {
                    ::close(answered[1]);
                    pollfd answer{answered[0], POLLIN, 0};
                    (void)::poll(&answer, 1, int(TestSupport::HANG_BOUND_MS));
                }
            };
            const TestSupport::KillSweep::Run counted = sweep.run(0, maker);
            const auto naming = std::find_if(counted.calls.begin(), counted.calls.end(),
                                             [](const std::string& call) { return call.ends_with("/made.bin"); });
            ASSERT_NE(naming, counted.calls.end());
            const long afterNaming = long(naming - counted.calls.begin()) + 2;
            std::future<int> removal;
            const auto remove = [&] {
                LockedFileC remover;
                const int opened = remover.open(made.c_str(), FileAccess::ReadWrite, FileShare::Read);
                const int rc = opened != 0 ? opened : remover.removeIfNamed(made.c_str());
                ::close(answered[1]);
                return rc;
            };
            ASSERT_EQ(::pipe2(answered, O_CLOEXEC), 0);
            const TestSupport::KillSweep::Run raced =
                sweep
                    .meanwhile(afterNaming,
                               [&] {
                                   removal = std::async(std::launch::async, remove);
                                   EXPECT_TRUE(TestSupport::eventually([&] {
                                       return removal.wait_for(std::chrono::seconds(0)) ==
                                                  std::future_status::ready ||
                                              TestSupport::flockWaitsOn(m_dir.path());
                                   })) << "the remover neither ended nor came to the folder's lock";
                               })
                    .run(0, maker);
            ::close(answered[0]);
            ASSERT_TRUE(removal.valid());
            EXPECT_EQ(removal.get(), EBUSY) << "the remover found the new file unheld";
            EXPECT_EQ(raced.last(kMade, -1), 0);
            EXPECT_EQ(raced.last(kStillNamed, -1), 1);
        }
    }
}

TEST_F(LockedFileTest, ReadOnlyOpenRefusesWrites)
{
    LockedFileC f;
    ASSERT_EQ(f.open(m_path.c_str(), FileAccess::Read, FileShare::ReadWrite), 0);
    std::size_t done = 0;
    EXPECT_EQ(f.writeAt(0, "x", 1, done), EBADF);
    char buf[4] = {};
    EXPECT_EQ(f.readAt(8, buf, 4, done), 0);
    EXPECT_EQ(done, 2u);  // short read at the end of the file
}

// Consecutive bytes land in the buffers in turn; the end of the file ends
// the transfer part-way through a buffer, and the count tells where.
TEST_F(LockedFileTest, AScatteredReadFillsItsBuffersInTurn)
{
    LockedFileC f;
    ASSERT_EQ(f.open(m_path.c_str(), FileAccess::Read, FileShare::ReadWrite), 0);
    struct Case {
        std::uint64_t offset;
        std::size_t count;
        std::size_t length;
        std::size_t done;
        std::string bytes;   // every buffer's, one after the other ('.' not filled)
    };
    const Case cases[] = {
        {0, 2, 5, 10, "0123456789"},
        {1, 3, 3, 9, "123456789"},
        {4, 3, 3, 6, "456789..."},
        {9, 2, 2, 1, "9..."},
        {10, 1, 4, 0, "...."},
        {3, 0, 4, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.offset) + ", " + std::to_string(c.count) + " of " +
                     std::to_string(c.length));
        std::vector<std::string> parts(c.count, std::string(c.length, '.'));
        std::vector<void*> buffers;
        for (std::string& part : parts) {
            buffers.push_back(part.data());
        }
        std::size_t done = 99;
        ASSERT_EQ(f.readScattered(c.offset, buffers.data(), c.count, c.length, done), 0);
        EXPECT_EQ(done, c.done);
        std::string bytes;
        for (const std::string& part : parts) {
            bytes += part;
        }
        EXPECT_EQ(bytes, c.bytes);
    }
    LockedFileC closed;
    std::size_t done = 0;
    char one[1];
    void* buffers[] = {one};
    EXPECT_EQ(closed.readScattered(0, buffers, 1, 1, done), EBADF);
}

// Size and cutting follow the file; a reader may not cut it. Two names of
// one file have one identity, another file another.
TEST_F(LockedFileTest, SizeTruncateAndIdentity)
{
    LockedFileC f;
    ASSERT_EQ(f.open(m_path.c_str(), FileAccess::ReadWrite, FileShare::ReadWrite), 0);
    std::uint64_t size = 0;
    ASSERT_EQ(f.size(size), 0);
    EXPECT_EQ(size, 10u);
    ASSERT_EQ(f.truncate(4), 0);
    ASSERT_EQ(f.size(size), 0);
    EXPECT_EQ(size, 4u);

    LockedFileC reader;
    ASSERT_EQ(reader.open(m_path.c_str(), FileAccess::Read, FileShare::ReadWrite), 0);
    EXPECT_EQ(reader.truncate(0), EBADF);

    const std::string alias = (m_dir / "alias.bin").string();
    const std::string other = (m_dir / "other.bin").string();
    ASSERT_EQ(::link(m_path.c_str(), alias.c_str()), 0);
    LockedFileC sameFile;
    LockedFileC otherFile;
    ASSERT_EQ(sameFile.open(alias.c_str(), FileAccess::Read, FileShare::ReadWrite), 0);
    ASSERT_EQ(otherFile.createNew(other.c_str(), FileShare::ReadWrite), 0);
    std::uint64_t device[3] = {};
    std::uint64_t inode[3] = {};
    ASSERT_EQ(f.identity(device[0], inode[0]), 0);
    ASSERT_EQ(sameFile.identity(device[1], inode[1]), 0);
    ASSERT_EQ(otherFile.identity(device[2], inode[2]), 0);
    EXPECT_EQ(device[0], device[1]);
    EXPECT_EQ(inode[0], inode[1]);
    EXPECT_NE(inode[0], inode[2]);
}

// A name is removed only while it leads to the open file: once another
// file has taken it, or nothing has, it stays as it is.
TEST_F(LockedFileTest, RemoveIfNamedRemovesOnlyTheOpenFilesName)
{
    LockedFileC held;
    ASSERT_EQ(held.open(m_path.c_str(), FileAccess::Read, FileShare::ReadWrite), 0);
    ASSERT_EQ(LockedFileC::remove(m_path.c_str()), 0);
    EXPECT_EQ(held.removeIfNamed(m_path.c_str()), ENOENT);

    LockedFileC taker;
    ASSERT_EQ(taker.createNew(m_path.c_str(), FileShare::ReadWrite), 0);
    EXPECT_EQ(held.removeIfNamed(m_path.c_str()), ESTALE);
    struct stat st {};
    EXPECT_EQ(::stat(m_path.c_str(), &st), 0) << "another file's name was removed";

    EXPECT_EQ(taker.removeIfNamed(m_path.c_str()), 0);
    EXPECT_NE(::stat(m_path.c_str(), &st), 0);
}

// Each row: how the first opener holds the file, then how a second one asks.
struct ShareCase {
    FileAccess firstAccess;
    FileShare firstShare;
    FileAccess secondAccess;
    FileShare secondShare;
    int expected;
};

TEST_F(LockedFileTest, ShareModesFollowTheFirstOpener)
{
    const ShareCase cases[] = {
        {FileAccess::ReadWrite, FileShare::ReadWrite, FileAccess::ReadWrite, FileShare::ReadWrite, 0},
        {FileAccess::ReadWrite, FileShare::None, FileAccess::Read, FileShare::ReadWrite, EBUSY},
        {FileAccess::ReadWrite, FileShare::ReadWrite, FileAccess::ReadWrite, FileShare::None, EBUSY},
        {FileAccess::ReadWrite, FileShare::Read, FileAccess::Read, FileShare::ReadWrite, 0},
        {FileAccess::ReadWrite, FileShare::Read, FileAccess::ReadWrite, FileShare::ReadWrite, EBUSY},
        {FileAccess::Read, FileShare::ReadWrite, FileAccess::ReadWrite, FileShare::Read, 0},
        {FileAccess::ReadWrite, FileShare::ReadWrite, FileAccess::ReadWrite, FileShare::Read, EBUSY},
    };
    for (const auto& c : cases) {
        LockedFileC first;
        LockedFileC second;
        ASSERT_EQ(first.open(m_path.c_str(), c.firstAccess, c.firstShare), 0);
        EXPECT_EQ(second.open(m_path.c_str(), c.secondAccess, c.secondShare), c.expected)
            << int(c.firstAccess) << "/" << int(c.firstShare) << " then " << int(c.secondAccess) << "/"
            << int(c.secondShare);
    }
}

TEST_F(LockedFileTest, LocksBelongToTheOpenFileNotTheProcess)
{
    LockedFileC a;
    LockedFileC b;
    ASSERT_EQ(a.open(m_path.c_str(), FileAccess::ReadWrite, FileShare::ReadWrite), 0);
    ASSERT_EQ(b.open(m_path.c_str(), FileAccess::ReadWrite, FileShare::ReadWrite), 0);
    ASSERT_EQ(a.tryLock(600, 1), 0);
    EXPECT_EQ(a.testLockedByOther(600, 1), 0) << "own lock is not another's";
    EXPECT_EQ(b.testLockedByOther(600, 1), EAGAIN);
    EXPECT_EQ(b.tryLock(600, 1), EAGAIN);
    EXPECT_EQ(b.tryLock(550, 100), EAGAIN) << "a range touching a locked byte";
    EXPECT_EQ(b.lock(600, 1, std::chrono::milliseconds(20)), ETIMEDOUT);
    ASSERT_EQ(a.unlock(600, 1), 0);
    EXPECT_EQ(b.lock(600, 1, std::chrono::milliseconds(20)), 0);
}

TEST_F(LockedFileTest, LocksOfAKilledProcessVanish)
{
    int toParent[2];
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LockedFileC f;
        if (f.open(m_path.c_str(), FileAccess::ReadWrite, FileShare::ReadWrite) != 0 || f.tryLock(819, 1) != 0) {
            ::_exit(1);
        }
        const char ready = 'r';
        (void)!::write(toParent[1], &ready, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(toParent[1]);
    char ready = 0;
    ASSERT_EQ(::read(toParent[0], &ready, 1), 1);
    ::close(toParent[0]);

    LockedFileC f;
    ASSERT_EQ(f.open(m_path.c_str(), FileAccess::ReadWrite, FileShare::ReadWrite), 0);
    EXPECT_EQ(f.testLockedByOther(819, 1), EAGAIN);
    EXPECT_EQ(f.lock(819, 1, std::chrono::milliseconds(20)), ETIMEDOUT);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(f.testLockedByOther(819, 1), 0);
    EXPECT_EQ(f.lock(819, 1, TestSupport::HANG_BOUND), 0);
}

// The file's bytes as a fresh opener reads them.
std::string contents(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = TestSupport::readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Skips a test of mapped stores where the file system gives the file no
// mapping (one that copies on write).
#define SKIP_UNLESS_MAPPED(file)                                                            \
    if ((file).mappingError() == EOPNOTSUPP) {                                              \
        GTEST_SKIP() << "the file system of the test's folder may need room for any store"; \
    }

// A store through the mapping is in the file at once: another opener reads
// it, and it stays when the process that made it is killed.
TEST_F(LockedFileTest, AMappedStoreIsInTheFileAtOnceAndOutlivesItsProcess)
{
    {
        LockedFileC f;
        ASSERT_EQ(f.open(m_path.c_str(), FileAccess::ReadWrite, FileShare::None), 0);
        const int rc = f.storeMapped(2, "ab", 2);
        SKIP_UNLESS_MAPPED(f);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(contents(m_path), "01ab456789");
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LockedFileC f;
        if (f.open(m_path.c_str(), FileAccess::ReadWrite, FileShare::None) != 0 || f.storeMapped(8, "yz", 2) != 0) {
            ::_exit(1);
        }
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(contents(m_path), "01ab4567yz");
}

// Only bytes the file holds are stored through the mapping: the bytes past
// its end, past its first hole, or cut off answer ENXIO and change nothing,
// until a write of this opener's gives them room.
TEST_F(LockedFileTest, OnlyBytesTheFileHoldsAreStoredThroughTheMapping)
{
    std::size_t done = 0;
    {
        // Bytes 10 to 65535 are a hole from the end of the first block on.
        LockedFileC f;
        ASSERT_EQ(f.open(m_path.c_str(), FileAccess::ReadWrite, FileShare::None), 0);
        ASSERT_EQ(f.writeAt(65536, "h", 1, done), 0);
    }
    LockedFileC f;
    ASSERT_EQ(f.open(m_path.c_str(), FileAccess::ReadWrite, FileShare::None), 0);
    const int first = f.storeMapped(0, "A", 1);
    SKIP_UNLESS_MAPPED(f);
    ASSERT_EQ(first, 0);
    struct stat st {};
    ASSERT_EQ(::stat(m_path.c_str(), &st), 0);
    const long block = long(st.st_blksize);
    struct Case {
        const char* what;
        std::uint64_t offset;
        int expected;
    };
    const Case cases[] = {
        {"within the first block", 20, 0},
        {"ending at the hole", std::uint64_t(block) - 1, 0},
        {"reaching into the hole", std::uint64_t(block), ENXIO},
        {"past the hole, in written bytes", 65536, ENXIO},
        {"past the end", 65537, ENXIO},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.storeMapped(c.offset, "B", 1), c.expected) << c.what;
    }
    std::uint64_t size = 0;
    ASSERT_EQ(f.size(size), 0);
    EXPECT_EQ(size, 65537u);
    // A write right after the held bytes gives them room; one beyond a gap
    // does not.
    ASSERT_EQ(f.writeAt(std::uint64_t(block), "CC", 2, done), 0);
    EXPECT_EQ(f.storeMapped(std::uint64_t(block) + 1, "D", 1), 0);
    EXPECT_EQ(f.storeMapped(std::uint64_t(block) + 2, "D", 1), ENXIO);
    ASSERT_EQ(f.writeAt(70000, "E", 1, done), 0);
    EXPECT_EQ(f.storeMapped(70000, "F", 1), ENXIO);
    // Bytes cut off are not held, also when the file grows again.
    ASSERT_EQ(f.truncate(10), 0);
    ASSERT_EQ(f.truncate(100), 0);
    EXPECT_EQ(f.storeMapped(9, "G", 1), 0);
    EXPECT_EQ(f.storeMapped(10, "G", 1), ENXIO);
    const std::string bytes = contents(m_path);
    EXPECT_EQ(bytes.substr(0, 10), "A12345678G");
    EXPECT_EQ(bytes.substr(10), std::string(90, '\0'));

    LockedFileC reader;
    ASSERT_EQ(f.close(), 0);
    ASSERT_EQ(reader.open(m_path.c_str(), FileAccess::Read, FileShare::ReadWrite), 0);
    EXPECT_EQ(reader.storeMapped(0, "R", 1), EBADF);
}

// An empty file holds nothing yet, and is mapped all the same: the bytes
// this opener's writes give it are stored through the mapping next.
TEST_F(LockedFileTest, AnEmptyFileIsMappedOnceWritesGiveItBytes)
{
    LockedFileC f;
    ASSERT_EQ(f.open(m_path.c_str(), FileAccess::ReadWrite, FileShare::None), 0);
    ASSERT_EQ(f.truncate(0), 0);
    EXPECT_EQ(f.storeMapped(0, "a", 1), ENXIO);
    SKIP_UNLESS_MAPPED(f);
    EXPECT_EQ(f.mappingError(), 0);
    std::size_t done = 0;
    ASSERT_EQ(f.writeAt(0, "abc", 3, done), 0);
    EXPECT_EQ(f.storeMapped(1, "B", 1), 0);
    EXPECT_EQ(f.mappingError(), 0);
    EXPECT_EQ(contents(m_path), "aBc");
}

struct WatchedStore {
    int fd;
    std::uint64_t offset;
    std::size_t length;
};
std::vector<WatchedStore> g_watched;
int g_watchAnswer = 0;

int watchStore(int fd, std::uint64_t offset, std::size_t length)
{
    g_watched.push_back({fd, offset, length});
    return g_watchAnswer;
}

// The store watch is told of every store before it is made, and a store it
// refuses is not made.
TEST_F(LockedFileTest, TheStoreWatchSeesEveryMappedStoreAndMayRefuseIt)
{
    LockedFileC f;
    ASSERT_EQ(f.open(m_path.c_str(), FileAccess::ReadWrite, FileShare::None), 0);
    ASSERT_EQ(f.storeMapped(0, "a", 1) == 0 || f.mappingError() == EOPNOTSUPP, true);
    SKIP_UNLESS_MAPPED(f);
    g_watched.clear();
    LockedFileC::watchStores(&watchStore);
    g_watchAnswer = 0;
    const int stored = f.storeMapped(3, "bcd", 3);
    g_watchAnswer = ENOSPC;
    const int refused = f.storeMapped(7, "e", 1);
    // A refusal answered as "not held" would send the caller to write the
    // bytes the watch refused.
    g_watchAnswer = ENXIO;
    const int refusedAsNotHeld = f.storeMapped(8, "e", 1);
    const int outside = f.storeMapped(10, "f", 1);
    LockedFileC::watchStores(nullptr);
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(refused, ENOSPC);
    EXPECT_EQ(refusedAsNotHeld, EIO);
    EXPECT_EQ(outside, ENXIO);
    ASSERT_EQ(g_watched.size(), 3u) << "a store outside the held bytes is not watched";
    EXPECT_EQ(g_watched[0].fd, f.handle());
    EXPECT_EQ(g_watched[0].offset, 3u);
    EXPECT_EQ(g_watched[0].length, 3u);
    EXPECT_EQ(g_watched[1].offset, 7u);
    EXPECT_EQ(contents(m_path), "a12bcd6789");
}

}  // namespace
