#include "os/ReplaceFile.h"

#include <gtest/gtest.h>

#include "KillSweep.h"
#include "TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override { TestSupport::writeBytes(m_path, m_old); }

    std::vector<fs::path> entries() const
    {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator(m_dir.path())) {
            names.push_back(entry.path().filename());
        }
        return names;
    }

    // The two ways the new contents take a name, over the file or as a new
    // file, each where the file system makes files without a name (they
    // have none until then) and where it makes none (they are written under
    // the temporary's name); `move` is the call that gives the name.
    struct PublishCase {
        std::string what;
        fs::path target;
        const char* move;
        bool asNew;
        unsigned refused;   // the ways of making files the system lacks
    };
    std::vector<PublishCase> publishCases() const
    {
        return {{"replaced", m_path, "renameat", false, 0},
                {"as new", m_fresh, "linkat", true, 0},
                {"replaced, named while written", m_path, "renameat", false, OS::UNNAMED_FILES},
                {"as new, named while written", m_fresh, "renameat2", true, OS::UNNAMED_FILES}};
    }
    static constexpr std::int32_t kPublished = 1;
    // Writes the new contents to `c.target` and notes the answer as kPublished.
    void publish(const PublishCase& c) const
    {
        OS::FileReplacementC replacement;
        int rc = replacement.begin(c.target.c_str());
        if (rc == 0) {
            rc = replacement.write(m_new.data(), m_new.size());
        }
        if (rc == 0) {
            rc = c.asNew ? replacement.commitAsNew() : replacement.commit();
        }
        TestSupport::KillSweep::note(kPublished, rc);
    }

    TestSupport::TempDir m_dir{"replacefile"};
    fs::path m_path = m_dir / "state.bin";
    fs::path m_fresh = m_dir / "fresh.bin";
    Bytes m_old = Bytes(3000, 0x11);
    Bytes m_new = Bytes(5000, 0x22);
};

TEST_F(ReplaceFileTest, TheNewContentsReplaceTheOldWithTheirModeAndNothingElseRemains)
{
    ASSERT_EQ(::chmod(m_path.c_str(), 0640), 0);
    ASSERT_EQ(OS::replaceFile(m_path.c_str(), m_new.data(), m_new.size()), 0);
    EXPECT_EQ(TestSupport::readBytes(m_path), m_new);
    struct stat info {};
    ASSERT_EQ(::stat(m_path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), std::vector<fs::path>{"state.bin"});

    const fs::path fresh = m_dir / "fresh.bin";
    ASSERT_EQ(OS::replaceFile(fresh.c_str(), m_old.data(), m_old.size()), 0) << "a file that did not exist";
    EXPECT_EQ(TestSupport::readBytes(fresh), m_old);
}

// A file that did not exist takes 0666 less the umask, as a file any program
// makes: a private umask keeps it private.
TEST_F(ReplaceFileTest, ANewFileTakesTheModeTheUmaskLeaves)
{
    struct Case {
        mode_t umask;
        mode_t mode;
    };
    for (const Case& c : {Case{022, 0644}, Case{077, 0600}, Case{002, 0664}}) {
        SCOPED_TRACE(c.umask);
        const fs::path fresh = m_dir / ("fresh" + std::to_string(c.umask));
        const mode_t before = ::umask(c.umask);
        const int rc = OS::replaceFile(fresh.c_str(), m_old.data(), m_old.size());
        ::umask(before);
        ASSERT_EQ(rc, 0);
        struct stat info {};
        ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
    }
}

// Published as new, the file takes a free name, and leaves a name that is
// taken (a file or a link that leads nowhere) as it was, without a temporary.
TEST_F(ReplaceFileTest, ANewFileTakesAFreeNameOnly)
{
    ASSERT_EQ(::symlink("nowhere", (m_dir / "dangling").c_str()), 0);
    struct Case {
        const char* name;
        int result;
    };
    for (const Case& c : {Case{"fresh.bin", 0}, Case{"state.bin", EEXIST}, Case{"dangling", EEXIST}}) {
        SCOPED_TRACE(c.name);
        OS::FileReplacementC replacement;
        ASSERT_EQ(replacement.begin((m_dir / c.name).c_str()), 0);
        ASSERT_EQ(replacement.write(m_new.data(), m_new.size()), 0);
        EXPECT_EQ(replacement.commitAsNew(), c.result);
        EXPECT_FALSE(replacement.isOpen());
    }
    EXPECT_EQ(TestSupport::readBytes(m_dir / "fresh.bin"), m_new);
    EXPECT_EQ(TestSupport::readBytes(m_path), m_old);
    EXPECT_TRUE(fs::is_symlink(m_dir / "dangling"));
    EXPECT_EQ(entries().size(), 3u) << "a temporary left";
}

// A file moved as new takes a free name and leaves its own; a name that is
// taken stays as it was, and so does the file that was to move.
TEST_F(ReplaceFileTest, AFileMovedAsNewTakesAFreeNameOnly)
{
    const fs::path taken = m_dir / "taken.bin";
    TestSupport::writeBytes(taken, m_new);
    EXPECT_EQ(OS::renameAsNew(AT_FDCWD, m_path.c_str(), taken.c_str()), EEXIST);
    EXPECT_EQ(TestSupport::readBytes(taken), m_new);
    EXPECT_EQ(TestSupport::readBytes(m_path), m_old);

    const fs::path fresh = m_dir / "fresh.bin";
    EXPECT_EQ(OS::renameAsNew(AT_FDCWD, m_path.c_str(), fresh.c_str()), 0);
    EXPECT_EQ(TestSupport::readBytes(fresh), m_old);
    EXPECT_FALSE(fs::exists(m_path)) << "the file kept its first name too";
}

// The number (1 for the first) of the first counted call of `run` that
// begins with `name` and comes after call number `after`; 0 when none does.
long callNumber(const TestSupport::KillSweep::Run& run, const std::string& name, long after = 0)
{
    for (std::size_t i = std::size_t(after); i < run.calls.size(); ++i) {
        if (run.calls[i].rfind(name + " ", 0) == 0) {
            return long(i) + 1;
        }
    }
    return 0;
}

// On a file system that cannot rename without replacing (the system
// refuses the move with EINVAL here), the move is a second name and the
// removal of the first: a taken name stays as it was, and a first name that
// cannot be removed is reported with its reason, the file then having both.
TEST_F(ReplaceFileTest, AMoveAsNewByLinkReportsAFirstNameThatStays)
{
    const fs::path fresh = m_dir / "fresh.bin";
    const fs::path taken = m_dir / "taken.bin";
    constexpr std::int32_t kResult = 1;
    constexpr std::int32_t kNamed = 2;
    TestSupport::KillSweep sweep(m_dir.path());
    sweep.before([&] {
        fs::remove(fresh);
        TestSupport::writeBytes(m_path, m_old);
        TestSupport::writeBytes(taken, m_new);
    });
    const auto moveTo = [&](const fs::path& to) {
        return [&, to] {
            bool named = false;
            TestSupport::KillSweep::note(kResult, OS::renameAsNew(AT_FDCWD, m_path.c_str(), to.c_str(), &named));
            TestSupport::KillSweep::note(kNamed, named ? 1 : 0);
        };
    };
    const long rename = callNumber(sweep.run(0, moveTo(fresh)), "renameat2");
    ASSERT_NE(rename, 0);

    sweep.failCall(rename, EINVAL);
    const TestSupport::KillSweep::Run refused = sweep.run(0, moveTo(taken));
    EXPECT_EQ(refused.last(kResult, -1), EEXIST);
    EXPECT_EQ(refused.last(kNamed, -1), 0);
    EXPECT_EQ(TestSupport::readBytes(taken), m_new);
    EXPECT_EQ(TestSupport::readBytes(m_path), m_old);

    const TestSupport::KillSweep::Run linked = sweep.run(0, moveTo(fresh));
    ASSERT_NE(callNumber(linked, "linkat", rename), 0) << "the move went by link";
    EXPECT_EQ(linked.last(kResult, -1), 0);
    EXPECT_EQ(linked.last(kNamed, -1), 1);
    EXPECT_EQ(TestSupport::readBytes(fresh), m_old);
    EXPECT_FALSE(fs::exists(m_path)) << "the first name stayed";

    const long removal = callNumber(linked, "unlinkat", rename);
    ASSERT_NE(removal, 0);
    const TestSupport::KillSweep::Run kept = sweep.alsoFailCall(removal, EPERM).run(0, moveTo(fresh));
    EXPECT_EQ(kept.last(kResult, -1), EPERM) << "a file under both names answered as moved";
    EXPECT_EQ(kept.last(kNamed, -1), 1);
    EXPECT_EQ(TestSupport::readBytes(fresh), m_old);
    EXPECT_EQ(TestSupport::readBytes(m_path), m_old);
}

// A file put in place whose directory then fails to flush: the failure is
// reported, the file is there whole, and the temporary's name, no longer
// the replacement's once the file has left it, is not removed after the
// move (another replacement may have taken it meanwhile).
TEST_F(ReplaceFileTest, AFailedFlushAfterTheMoveRemovesNothing)
{
    for (const PublishCase& c : publishCases()) {
        SCOPED_TRACE(c.what);
        const TestSupport::RefusedFileWays refused(c.refused);
        TestSupport::KillSweep sweep(m_dir.path());
        sweep.before([&] {
                 fs::remove(m_fresh);
                 TestSupport::writeBytes(m_path, m_old);
             })
            .skipSync(false);
        const auto publish = [&] { this->publish(c); };
        const TestSupport::KillSweep::Run whole = sweep.run(0, publish);
        ASSERT_EQ(whole.last(kPublished, -1), 0);
        const long move = callNumber(whole, c.move);
        const long flush = callNumber(whole, "fsync", move);
        ASSERT_NE(move, 0);
        ASSERT_NE(flush, 0) << "the directory's flush after the move";

        const TestSupport::KillSweep::Run failed = sweep.failCall(flush, EIO).run(0, publish);
        EXPECT_EQ(failed.last(kPublished, -1), EIO);
        EXPECT_EQ(callNumber(failed, "unlinkat", move), 0) << failed.calls.back();
        EXPECT_EQ(TestSupport::readBytes(c.target), m_new);
        EXPECT_EQ(entries().size(), c.asNew ? 2u : 1u) << "a temporary left";
    }
}

// A sweep of another opener that comes while the writer moves its whole
// temporary into place finds its writer alive and leaves it: the move
// works, whether it replaces the file or gives a new one its name.
TEST_F(ReplaceFileTest, ASweepWhileTheTemporaryMovesLeavesItToItsWriter)
{
    for (const PublishCase& c : publishCases()) {
        SCOPED_TRACE(c.what);
        const TestSupport::RefusedFileWays refused(c.refused);
        TestSupport::KillSweep sweep(m_dir.path());
        sweep.before([&] {
            fs::remove(m_fresh);
            TestSupport::writeBytes(m_path, m_old);
        });
        const auto publish = [&] { this->publish(c); };
        const long move = callNumber(sweep.run(0, publish), c.move);
        ASSERT_NE(move, 0);
        int swept = -1;
        const TestSupport::KillSweep::Run raced =
            sweep.meanwhile(move, [&] { swept = OS::sweepStaleReplacements(m_dir.path().c_str()); }).run(0, publish);
        EXPECT_EQ(swept, 0) << "the live writer's temporary was taken";
        EXPECT_EQ(raced.last(kPublished, -1), 0);
        EXPECT_EQ(TestSupport::readBytes(c.target), m_new);
        EXPECT_EQ(entries().size(), c.asNew ? 2u : 1u) << "a temporary left";
    }
}

// A sweep of another process that comes right after the temporary got its
// name, the writer stopped there, leaves it to its writer, whose
// replacement goes through: the temporary is held from before it has a
// name, or, where the file system makes no file without a name and the
// temporary has its name before its hold, the sweep waits for the hold. New
// contents made without a name take their own at once, never a
// temporary's. (The sweep runs on a thread of the test process; the writer
// stands there until the sweep has ended or waits for the folder's lock.)
TEST_F(ReplaceFileTest, ASweepRightAfterTheTemporaryIsNamedLeavesItToItsWriter)
{
    for (const PublishCase& c : publishCases()) {
        SCOPED_TRACE(c.what);
        const TestSupport::RefusedFileWays refused(c.refused);
        TestSupport::KillSweep sweep(m_dir.path());
        sweep.countLocks(true).before([&] {
            fs::remove(m_fresh);
            TestSupport::writeBytes(m_path, m_old);
        });
        const auto publish = [&] { this->publish(c); };
        const TestSupport::KillSweep::Run counted = sweep.run(0, publish);
        const auto naming = std::find_if(counted.calls.begin(), counted.calls.end(), [](const std::string& call) {
            return OS::isReplacementTemporary(fs::path(call.substr(call.rfind(' ') + 1)).filename().string());
        });
        if (naming == counted.calls.end()) {
            EXPECT_TRUE(c.asNew && c.refused == 0) << "no temporary was named";
            continue;
        }
        const long afterNaming = long(naming - counted.calls.begin()) + 2;
        std::future<int> swept;
        const TestSupport::KillSweep::Run raced =
            sweep
                .meanwhile(afterNaming,
                           [&] {
                               swept = std::async(std::launch::async,
                                                  [&] { return OS::sweepStaleReplacements(m_dir.path().c_str()); });
                               EXPECT_TRUE(TestSupport::eventually([&] {
                                   return swept.wait_for(std::chrono::seconds(0)) == std::future_status::ready ||
                                          TestSupport::flockWaitsOn(m_dir.path());
                               })) << "the sweep neither ended nor came to the folder's lock";
                           })
                .run(0, publish);
        ASSERT_TRUE(swept.valid());
        EXPECT_EQ(swept.get(), 0) << "the live writer's temporary was taken";
        EXPECT_EQ(raced.last(kPublished, -1), 0);
        EXPECT_EQ(TestSupport::readBytes(c.target), m_new);
        EXPECT_EQ(entries().size(), c.asNew ? 2u : 1u) << "a temporary left";
    }
}

// A writer killed before any of its file-changing calls leaves the file
// with its old contents or the new ones whole (a new file: none, or the new
// one whole) and a temporary only where it died after the temporary got its
// name: written without a name, that is only between the naming and the
// move over the file, written under the temporary's name, anywhere after
// its making. A sweep removes what it left. Without /proc the contents are
// linked through their descriptor where the kernel lets the process (which
// a link that cannot be made asks first), else written under the
// temporary's name.
TEST_F(ReplaceFileTest, AWriterKilledAnywhereLeavesATemporaryOnlyOnceItHadItsName)
{
    const auto namesTemporary = [](const std::string& call) {
        return OS::isReplacementTemporary(fs::path(call.substr(call.rfind(' ') + 1)).filename().string());
    };
    std::vector<PublishCase> cases = publishCases();
    cases.push_back({"replaced, no /proc", m_path, "renameat", false, OS::PROC_LINKS});
    cases.push_back({"as new, no /proc", m_fresh, "linkat", true, OS::PROC_LINKS});
    const bool linksDescriptors = TestSupport::kernelLinksOwnDescriptors(m_dir.path());
    for (const PublishCase& c : cases) {
        SCOPED_TRACE(c.what);
        const bool unnamed = c.refused == 0 || (c.refused == OS::PROC_LINKS && linksDescriptors);
        const TestSupport::RefusedFileWays refused(c.refused);
        TestSupport::KillSweep sweep(m_dir.path());
        sweep.before([&] {
            for (const auto& entry : fs::directory_iterator(m_dir.path())) {
                fs::remove_all(entry.path());
            }
            TestSupport::writeBytes(m_path, m_old);
        });
        const TestSupport::KillSweep::Run whole =
            sweep.sweep([&] { publish(c); },
                        [&](const TestSupport::KillSweep::Run& run) {
                            SCOPED_TRACE(run.killedCall());
                            const bool named = std::any_of(run.calls.begin(), run.calls.end() - 1, namesTemporary);
                            if (named && unnamed) {
                                EXPECT_TRUE(run.killedCall().starts_with(std::string(c.move) + " "));
                            }
                            if (c.asNew && fs::exists(m_fresh)) {
                                EXPECT_EQ(TestSupport::readBytes(m_fresh), m_new);
                            }
                            const Bytes now = TestSupport::readBytes(m_path);
                            EXPECT_TRUE(now == m_old || (now == m_new && !c.asNew));
                            EXPECT_EQ(OS::sweepStaleReplacements(m_dir.path().c_str()), named ? 1 : 0);
                            EXPECT_LE(entries().size(), c.asNew ? 2u : 1u) << "a temporary left after the sweep";
                            return !::testing::Test::HasFailure();
                        });
        EXPECT_EQ(whole.last(kPublished, -1), 0);
    }
}

// A second name whose directory cannot be flushed may not survive a power
// cut: the failed flush is reported, by path and through a descriptor of the
// directory. The system fails the flush in a copy of this process.
TEST_F(ReplaceFileTest, ASecondNameWhoseDirectoryFlushFailsIsReported)
{
    const fs::path dir = m_dir.path();
    const std::string second = (m_dir / "second.bin").string();
    struct Case {
        const char* what;
        std::function<int()> link;
    };
    const Case cases[] = {
        {"by path", [&] { return OS::linkAsNew(AT_FDCWD, m_path.c_str(), second.c_str()); }},
        {"through the directory",
         [&] {
             const int directory = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
             const int rc = OS::linkAsNew(directory, "state.bin", "second.bin");
             ::close(directory);
             return rc;
         }},
    };
    constexpr std::int32_t kResult = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = TestSupport::KillSweep(dir)
                             .before([&] {
                                 fs::remove(second);
                                 TestSupport::writeBytes(m_path, m_old);
                             })
                             .failSync(EIO)
                             .run(0, [&] { TestSupport::KillSweep::note(kResult, c.link()); });
        EXPECT_EQ(run.last(kResult, -1), EIO);
        EXPECT_EQ(TestSupport::readBytes(second), m_old) << "the name is there all the same";
        fs::remove(second);
        EXPECT_EQ(c.link(), 0) << "a flush that works";
    }
}

// A writer killed half-way: written in place the file is cut short, replaced
// it stays as it was.
TEST_F(ReplaceFileTest, AWriterKilledMidWriteLeavesTheOldFileWhole)
{
    const int inPlace = TestSupport::runKilledAtFileSize(1000, [&] {
        std::FILE* file = std::fopen(m_path.c_str(), "wb");
        std::fwrite(m_new.data(), 1, m_new.size(), file);
        std::fclose(file);
    });
    ASSERT_TRUE(WIFSIGNALED(inPlace) && WTERMSIG(inPlace) == SIGXFSZ) << "the limit kills the writer";
    EXPECT_EQ(fs::file_size(m_path), 1000u) << "written in place: a short file";

    TestSupport::writeBytes(m_path, m_old);
    const int replaced = TestSupport::runKilledAtFileSize(1000, [&] {
        (void)OS::replaceFile(m_path.c_str(), m_new.data(), m_new.size()); // killed on the way
    });
    ASSERT_TRUE(WIFSIGNALED(replaced) && WTERMSIG(replaced) == SIGXFSZ);
    EXPECT_EQ(TestSupport::readBytes(m_path), m_old);
}

TEST_F(ReplaceFileTest, AFailedReplacementSaysWhyAndChangesNothing)
{
    const fs::path underAFile = m_path / "inner.bin";
    EXPECT_EQ(OS::replaceFile(underAFile.c_str(), m_new.data(), m_new.size()), ENOTDIR);
    const fs::path missing = m_dir / "none" / "inner.bin";
    EXPECT_EQ(OS::replaceFile(missing.c_str(), m_new.data(), m_new.size()), ENOENT);
    const fs::path directory = m_dir / "dir";
    fs::create_directory(directory);
    EXPECT_EQ(OS::replaceFile(directory.c_str(), m_new.data(), m_new.size()), EISDIR) << "rename over a directory";
    EXPECT_EQ(TestSupport::readBytes(m_path), m_old);
    EXPECT_EQ(entries().size(), 2u) << "no temporary left behind";
}

// One write or flush that fails among working ones, each in turn: the
// replacement reports it, the file holds its old contents or (a failed flush
// of the directory after the rename) the new ones whole, and no temporary
// stays behind, as one would after a kill.
TEST_F(ReplaceFileTest, EachFailedWriteOrFlushIsReportedAndLeavesNoTemporary)
{
    TestSupport::KillSweep sweep(m_dir.path());
    sweep.before([&] {
             for (const auto& entry : fs::directory_iterator(m_dir.path())) {
                 fs::remove_all(entry.path());
             }
             TestSupport::writeBytes(m_path, m_old);
         })
        .skipSync(false);
    constexpr std::int32_t kResult = 1;
    const auto replace = [&] {
        TestSupport::KillSweep::note(kResult, OS::replaceFile(m_path.c_str(), m_new.data(), m_new.size()));
    };
    const TestSupport::KillSweep::Run whole = sweep.run(0, replace);
    ASSERT_EQ(whole.last(kResult, -1), 0);
    ASSERT_GE(whole.calls.size(), 4u) << "creation, write, flush, rename";
    for (long call = 1; call <= long(whole.calls.size()); ++call) {
        SCOPED_TRACE(whole.calls[std::size_t(call - 1)]);
        const TestSupport::KillSweep::Run failed = sweep.failCall(call, EIO).run(0, replace);
        EXPECT_EQ(failed.last(kPublished, -1), EIO);
        const Bytes now = TestSupport::readBytes(m_path);
        EXPECT_TRUE(now == m_old || now == m_new);
        EXPECT_EQ(entries(), std::vector<fs::path>{"state.bin"});
    }
}

// A file whose name is as long as names may be is replaced like any other:
// the temporary beside it needs a name of its own within that length.
TEST_F(ReplaceFileTest, AFileWithTheLongestNameIsReplacedToo)
{
    const fs::path longest = m_dir / std::string(NAME_MAX, 'n');
    TestSupport::writeBytes(longest, m_old);
    ASSERT_EQ(OS::replaceFile(longest.c_str(), m_new.data(), m_new.size()), 0);
    EXPECT_EQ(TestSupport::readBytes(longest), m_new);

    // Written under the temporary's name where the file system makes no file
    // without one.
    const TestSupport::RefusedFileWays refused(OS::UNNAMED_FILES);
    ASSERT_EQ(OS::replaceFile(longest.c_str(), m_old.data(), m_old.size()), 0);
    EXPECT_EQ(TestSupport::readBytes(longest), m_old);
    OS::FileReplacementC replacement;
    ASSERT_EQ(replacement.begin(longest.c_str()), 0);
    ASSERT_EQ(replacement.write(m_new.data(), m_new.size()), 0);
    EXPECT_EQ(entries().size(), 3u) << "the temporary stands beside the file";
    replacement.abandon();
    EXPECT_EQ(TestSupport::readBytes(longest), m_old);
    EXPECT_EQ(entries().size(), 2u) << "an abandoned temporary is gone";
}

// A temporary is known by its name; a sweep removes those whose writer died
// and leaves the one a writer still works on (here where the file system
// makes no file without a name, so that writers leave temporaries anywhere).
TEST_F(ReplaceFileTest, ASweepRemovesTheTemporariesOfDeadWritersOnly)
{
    const TestSupport::RefusedFileWays refused(OS::UNNAMED_FILES);
    const struct {
        const char* name;
        bool temporary;
    } names[] = {
        {"state.bin:Ab3xY9", true}, {"x:000000", true},          {"state.bin.Ab3xY9", false},
        {":Ab3xY9", false},         {"state.bin:Ab3-Y9", false}, {"state.bin:Ab3xY", false},
    };
    for (const auto& n : names) {
        EXPECT_EQ(OS::isReplacementTemporary(n.name), n.temporary) << n.name;
    }

    const int killed = TestSupport::runKilledAtFileSize(1000, [&] {
        (void)OS::replaceFile(m_path.c_str(), m_new.data(), m_new.size()); // killed on the way
    });
    ASSERT_TRUE(WIFSIGNALED(killed));
    ASSERT_EQ(entries().size(), 2u) << "the dead writer's temporary";
    const fs::path other = m_dir / "other.bin";
    OS::FileReplacementC live;
    ASSERT_EQ(live.begin(other.c_str()), 0);
    ASSERT_EQ(live.write(m_old.data(), m_old.size()), 0);
    TestSupport::writeBytes(m_dir / "peer.Ab3xY9", m_old);

    EXPECT_EQ(OS::sweepStaleReplacements(m_dir.path().c_str()), 1);
    std::vector<fs::path> left;
    for (const fs::path& name : entries()) {
        if (OS::isReplacementTemporary(name.string())) {
            left.push_back(name);
        }
    }
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].string().rfind("other.bin:", 0), 0u) << "the live writer's";
    EXPECT_EQ(live.commit(), 0);
    EXPECT_EQ(TestSupport::readBytes(other), m_old);
    EXPECT_EQ(TestSupport::readBytes(m_path), m_old) << "the dead writer changed nothing";
    EXPECT_EQ(entries().size(), 3u) << "state.bin, other.bin, peer.Ab3xY9";
}

} // namespace

// A replacement begun through a directory descriptor stays in that
// directory: moved away and a link put under its old name, the directory
// still gets the file, and a link under the file's own name is replaced,
// never written through.
TEST_F(ReplaceFileTest, AReplacementThroughADirectoryDescriptorStaysThere)
{
    TestSupport::TempDir elsewhere{"elsewhere"};
    TestSupport::writeBytes(elsewhere / "state.bin", m_old);
    const fs::path work = m_dir / "work";
    fs::create_directory(work);
    fs::create_symlink(elsewhere / "state.bin", work / "state.bin");
    const int directory = ::open(work.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);

    OS::FileReplacementC replacement;
    ASSERT_EQ(replacement.begin(directory, "state.bin"), 0);
    ::close(directory); // the replacement holds its own
    fs::rename(work, m_dir / "moved");
    fs::create_directory_symlink(elsewhere.path(), work);
    ASSERT_EQ(replacement.write(m_new.data(), m_new.size()), 0);
    ASSERT_EQ(replacement.commit(), 0);

    EXPECT_EQ(TestSupport::readBytes(m_dir / "moved" / "state.bin"), m_new);
    EXPECT_FALSE(fs::is_symlink(m_dir / "moved" / "state.bin"));
    EXPECT_EQ(TestSupport::readBytes(elsewhere / "state.bin"), m_old);
    std::vector<fs::path> outside;
    for (const auto& entry : fs::directory_iterator(elsewhere.path())) {
        outside.push_back(entry.path().filename());
    }
    EXPECT_EQ(outside, std::vector<fs::path>{"state.bin"});
}
