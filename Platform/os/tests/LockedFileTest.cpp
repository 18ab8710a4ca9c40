#include "os/LockedFile.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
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
    EXPECT_EQ(f.lock(819, 1, std::chrono::seconds(5)), 0);
}

}  // namespace
