#include "os/NewFile.h"

#include <gtest/gtest.h>

#include "os/FileHold.h"
#include "os/LockedFile.h"
#include "os/ReplaceFile.h"
#include "TestSupport.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Whether this process may link a descriptor itself (it holds
// CAP_DAC_READ_SEARCH), as the kernel reports its effective capabilities.
bool holdsDescriptorLinkCapability()
{
    constexpr unsigned CAP_DAC_READ_SEARCH_BIT = 2;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("CapEff:", 0) == 0) {
            return ((std::stoull(line.substr(7), nullptr, 16) >> CAP_DAC_READ_SEARCH_BIT) & 1U) != 0;
        }
    }
    return false;
}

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
// through the descriptor itself; nor the privilege for that, or no files
// without a name at all: the file is made under its name), a new file takes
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
        // Without the privilege the file is made under its name.
        {"no /proc", OS::PROC_LINKS, !holdsDescriptorLinkCapability()},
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
// another thread while the maker stands between the making and the hold; it
// is given a moment to finish there, which it has only without the wait.)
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
            (void)sweep.wait_for(std::chrono::milliseconds(200));
            return ::flock(made, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
        },
        fd);
    ASSERT_EQ(made, 0);
    EXPECT_EQ(sweep.get(), 0) << "the live maker's temporary was taken";
    EXPECT_TRUE(fs::exists(temporary));
    ::close(fd);
    EXPECT_EQ(OS::sweepStaleReplacements(m_dir.path().c_str()), 1) << "once its maker is gone";
}

}  // namespace
