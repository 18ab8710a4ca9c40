// Two record files in one group whose transaction meets a failure: the
// commit that closing the first one makes fails (at its commit point, or at
// the first file's own write-back), or an open after a killed writer cannot
// read the commit file. Whatever the writer hears, what both files took
// stays one transaction: in both files after the next opens, or in neither.
#include "KRF_PageChecker.h"
#include "KillSweep.h"
#include "TestSupport.h"

#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"
#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"
#include "os/LockedFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace KrfGroupTests {

const KRF_IndexDef kGroupIdIndex[] = {{1, 3, nullptr}, {0, 0, nullptr}};
constexpr std::int32_t kGroupRows = 5;
constexpr const char* kCommitName = "group.cmt";
constexpr const char* kMembers[] = {"first.x01", "second.x01"};

// Notes of the writer.
constexpr std::int32_t kAdded = 1;         // value: rows added to both files
constexpr std::int32_t kCloseResult = 2;   // value: what closing the first file answered
constexpr std::int32_t kCommitResult = 3;  // value: what the commit after it answered

struct GroupRow {
    std::int32_t id = 0;
    std::int32_t payload = 0;
    KRF_FieldDesc f[3];
    explicit GroupRow(std::int32_t i)
        : id(i), payload(i * 7), f{{'L', 3, 'U', 4, 1, &id}, {'B', 'N', 'N', 4, 0, &payload}, {'E', 0, 0, 0, 0, nullptr}}
    {
    }
};

[[noreturn]] void failGroupWriter(int code)
{
    _exit(code);
}

// How the writer goes about it.
struct GroupWriterPlan {
    bool dies = false;              // ends after closing the first file
    int levels[2] = {3, 3};         // security level of each member
    bool firstUnwritable = false;   // the first file takes no writes from its close on
};

// The first member's file handle answers writes with a failure from now on
// (reads still work), as a file on a medium gone read-only would.
void makeUnwritable(KRF_Context& file, const std::filesystem::path& path)
{
    const int readOnly = ::open(path.string().c_str(), O_RDONLY | O_CLOEXEC);
    if (readOnly < 0 || ::dup2(readOnly, file.priv->file.handle()) < 0) {
        failGroupWriter(5);
    }
    ::close(readOnly);
}

// Adds the rows to both members, closes the first, then commits the group
// and closes the second, or, when the plan `dies`, ends there as a killed
// writer would (nothing closed, nothing committed).
void runGroupWriter(const std::filesystem::path& dir, const GroupWriterPlan& plan)
{
    KRF_Group group((dir / kCommitName).string().c_str());
    KRF_Context files[2];
    std::uint8_t buffers[2][1024];
    for (int m = 0; m < 2; ++m) {
        if (KRF_OpenFileEx(&files[m], (dir / kMembers[m]).string().c_str(), buffers[m], sizeof buffers[m], 'E', 2,
                           kGroupIdIndex) != 0 ||
            KRF_SetSecurityLevel(&files[m], plan.levels[m]) != 0 || KRF_JoinGroup(&group, &files[m]) != 0) {
            failGroupWriter(2);
        }
    }
    for (std::int32_t id = 1; id <= kGroupRows; ++id) {
        for (KRF_Context& file : files) {
            GroupRow row(id);
            if (KRF_AddRecord(&file, row.f) != 0) {
                failGroupWriter(3);
            }
        }
        TestSupport::KillSweep::note(kAdded, id);
    }
    if (plan.firstUnwritable) {
        makeUnwritable(files[0], dir / kMembers[0]);
    }
    TestSupport::KillSweep::note(kCloseResult, KRF_CloseFile(&files[0]));
    if (plan.dies) {
        _exit(0);
    }
    const int committed = KRF_CommitGroup(&group);
    TestSupport::KillSweep::note(kCommitResult, committed);
    // A group that could not commit fails the close of its last member too.
    if ((KRF_CloseFile(&files[1]) != 0) != (committed != 0)) {
        failGroupWriter(4);
    }
}

// The writer's rows a member holds, opened to write (and so rolled back
// where its journal asks for it); -1 when it does not open or holds others.
int groupRowsIn(const std::filesystem::path& path)
{
    KRF_Context ctx;
    std::uint8_t buffer[1024];
    const int opened = KRF_OpenFileEx(&ctx, path.string().c_str(), buffer, sizeof buffer, 'E', 2, kGroupIdIndex);
    if (opened != 0) {
        ADD_FAILURE() << "open " << opened;
        return -1;
    }
    int rows = 0;
    for (std::int32_t id = 1; id <= kGroupRows; ++id) {
        GroupRow row(0);
        if (KRF_FindKey(&ctx, 1, &id, 'N', 1) == 0 && KRF_ReadCurrent(&ctx, row.f) == 0 && row.id == id &&
            row.payload == id * 7) {
            ++rows;
        }
    }
    const bool counted = KRF_GetRecordCount(&ctx) == 0;
    const std::int32_t count = ctx.recordNumber;  // where the count is answered
    EXPECT_EQ(KRF_CloseFile(&ctx), 0);
    EXPECT_TRUE(counted);
    EXPECT_EQ(count, rows) << "records that are not the writer's";
    return counted && count == rows ? rows : -1;
}

// Both members empty, nothing else in the directory.
void createMembers(const std::filesystem::path& dir)
{
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const char* member : kMembers) {
        KRF_Context ctx;
        std::uint8_t buffer[1024];
        ASSERT_EQ(KRF_CreateFileEx(&ctx, (dir / member).string().c_str(), buffer, sizeof buffer, 'E', 1,
                                   kGroupIdIndex),
                  0);
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
    }
}

// The commit point of the first member's close, found by a counting run of
// the unhindered writer: the first removal of the commit file (0: none).
long commitPointOf(const TestSupport::KillSweep& counting, const std::filesystem::path& dir)
{
    const TestSupport::KillSweep::Run whole = counting.run(0, [&] { runGroupWriter(dir, {}); });
    EXPECT_FALSE(whole.killed());
    EXPECT_EQ(whole.last(kCloseResult, -99), 0) << "unhindered, the close commits";
    for (std::size_t i = 0; i < whole.calls.size(); ++i) {
        if (whole.calls[i].rfind("unlink", 0) == 0 && whole.calls[i].find(kCommitName) != std::string::npos) {
            return long(i) + 1;
        }
    }
    ADD_FAILURE() << ::testing::PrintToString(whole.calls);
    return 0;
}

// The commit at the first file's close fails at its commit point: the closer
// hears it. A commit of the group afterwards keeps the rows in both files; a
// writer that dies before that commit leaves them in neither.
TEST(KrfGroupTest, AFailedCommitAtAMembersCloseIsReportedAndKeepsTheTransactionWhole)
{
    TestSupport::TempDir dir("krfgroup");
    const std::filesystem::path commitFile = dir.path() / kCommitName;
    const auto prepare = [&] { createMembers(dir.path()); };

    TestSupport::KillSweep counting(dir.path());
    counting.before(prepare);
    const long commitPoint = commitPointOf(counting, dir.path());
    ASSERT_NE(commitPoint, 0);

    const struct {
        const char* what;
        bool dies;
        int rowsAfter;
    } cases[] = {
        {"the group commits afterwards: the rows are in both files", false, kGroupRows},
        {"the writer dies before the group commits: the rows are in neither", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::KillSweep failing(dir.path());
        failing.before(prepare).failCall(commitPoint, EIO);
        const TestSupport::KillSweep::Run run = failing.run(0, [&] { runGroupWriter(dir.path(), {.dies = c.dies}); });
        ASSERT_FALSE(run.killed());
        ASSERT_EQ(run.last(kAdded), kGroupRows);
        EXPECT_NE(run.last(kCloseResult, 0), 0) << "the closer hears that the commit failed";
        if (!c.dies) {
            EXPECT_EQ(run.last(kCommitResult, -99), 0);
            EXPECT_FALSE(std::filesystem::exists(commitFile)) << "committed";
        }
        for (const char* member : kMembers) {
            EXPECT_EQ(groupRowsIn(dir.path() / member), c.rowsAfter) << member;
        }
    }
}

// The first member's pages wait in the pool (level 0) until its close, whose
// commit fails on the first member's own write-back. The close answers the
// failure either way. Where the member's part still reaches the disk under a
// journal that names the transaction, the group's commit afterwards keeps
// the rows in both files; where it does not (its write-back fails again, or
// it was the only writer, so its journal names no transaction and takes the
// file back at the next open), the commit fails and keeps the commit file,
// and the next opens leave the rows in neither file.
TEST(KrfGroupTest, AMemberLeavingItsPartUnsettledKeepsTheGroupFromCommitting)
{
    TestSupport::TempDir dir("krfgroupleft");
    const std::filesystem::path commitFile = dir.path() / kCommitName;
    const auto prepare = [&] { createMembers(dir.path()); };
    const std::string firstFile = "/" + std::string(kMembers[0]);
    // The first write to the first file: the close's write-back.
    const auto firstWriteOf = [&](const GroupWriterPlan& plan) {
        TestSupport::KillSweep counting(dir.path());
        counting.before(prepare);
        const TestSupport::KillSweep::Run whole = counting.run(0, [&] { runGroupWriter(dir.path(), plan); });
        EXPECT_EQ(whole.last(kCommitResult, -99), 0) << "unhindered, the group commits";
        for (std::size_t i = 0; i < whole.calls.size(); ++i) {
            const std::string& call = whole.calls[i];
            if (call.rfind("pwrite", 0) == 0 && call.size() > firstFile.size() &&
                call.compare(call.size() - firstFile.size(), firstFile.size(), firstFile) == 0) {
                return long(i) + 1;
            }
        }
        ADD_FAILURE() << ::testing::PrintToString(whole.calls);
        return 0L;
    };

    const struct {
        const char* what;
        GroupWriterPlan plan;
        bool failFirstWrite;  // else the plan makes the first file unwritable
        bool commits;
        bool commitFileStays;
    } cases[] = {
        {"one write fails, the close writes the part back: the commit keeps the rows", {.levels = {0, 3}}, true, true,
         false},
        {"the close cannot write the part back: the rows go from both files", {.levels = {0, 3}, .firstUnwritable = true},
         false, false, true},
        {"the only writer's part is named in no transaction: the rows go from both files", {.levels = {0, 0}}, true,
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::KillSweep failing(dir.path());
        failing.before(prepare);
        if (c.failFirstWrite) {
            const long firstWrite = firstWriteOf(c.plan);
            ASSERT_NE(firstWrite, 0);
            failing.failCall(firstWrite, EIO);
        }
        const TestSupport::KillSweep::Run run = failing.run(0, [&] { runGroupWriter(dir.path(), c.plan); });
        ASSERT_FALSE(run.killed());
        ASSERT_EQ(run.last(kAdded), kGroupRows);
        EXPECT_NE(run.last(kCloseResult, 0), 0) << "the closer hears that the commit failed";
        EXPECT_EQ(run.last(kCommitResult, -99) == 0, c.commits);
        EXPECT_EQ(std::filesystem::exists(commitFile), c.commitFileStays);
        for (const char* member : kMembers) {
            EXPECT_EQ(groupRowsIn(dir.path() / member), c.commits ? kGroupRows : 0) << member;
        }
    }
}

// A writer killed before its commit point leaves both journals naming the
// transaction and the commit file there. An open with few file handles to
// spare may run out of them after the record file and its journal, when it
// comes to read the commit file: it must not take the transaction for
// committed then. With every number of spare handles the open either fails
// or takes the rows back, and the next open finds them gone.
TEST(KrfGroupTest, AnOpenThatCannotReadTheCommitFileTakesNothingForCommitted)
{
    TestSupport::TempDir dir("krfgroupfds");
    const std::filesystem::path files = dir.path();
    TestSupport::KillSweep writer(files);
    writer.before([&] { createMembers(files); });
    const long commitPoint = commitPointOf(writer, files);
    ASSERT_NE(commitPoint, 0);

    bool opened = false;
    for (int spare = 0; spare < 32 && !opened; ++spare) {
        SCOPED_TRACE(spare);
        // A journal holds the inode of its file: the files are not copied,
        // but left by the killed writer anew.
        ASSERT_TRUE(writer.run(commitPoint, [&] { runGroupWriter(files, {}); }).killed());
        ASSERT_TRUE(std::filesystem::exists(files / kCommitName));
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // No handle past the lowest free one and `spare` - 1 above it.
            const int lowest = ::dup(0);
            ::close(lowest);
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = rlim_t(lowest + spare);
            KRF_Context ctx;
            std::uint8_t buffer[1024];
            _exit(::setrlimit(RLIMIT_NOFILE, &limit) == 0 &&
                          KRF_OpenFileEx(&ctx, (files / kMembers[0]).string().c_str(), buffer, sizeof buffer, 'E',
                                         2, kGroupIdIndex) == 0
                      ? 0
                      : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        opened = WEXITSTATUS(status) == 0;
        EXPECT_EQ(groupRowsIn(files / kMembers[0]), 0) << (opened ? "it opened" : "it failed");
    }
    EXPECT_TRUE(opened) << "with handles enough the file opens";
}


// A member's journal whose header (its checksum true) names a commit file
// outside the journal's directory was written by no writer of the engine:
// the open fails with the code of a header that does not fit, and neither
// the journal nor the commit file is touched.
TEST(KrfGroupTest, AJournalNamingACommitFileOutsideItsDirectoryFailsTheOpen)
{
    TestSupport::TempDir dir("krfgroupname");
    const std::filesystem::path files = dir.path() / "job";
    TestSupport::KillSweep writer(files);
    writer.before([&] { createMembers(files); });
    const long commitPoint = commitPointOf(writer, files);
    ASSERT_NE(commitPoint, 0);
    // The header of a member's journal: its commit file's name at 44, 64
    // bytes, then the FNV-1a checksum of what comes before it.
    constexpr std::size_t kNameAt = 44;
    constexpr std::size_t kNameRoom = 64;
    const std::filesystem::path journal = files / ("." + std::string(kMembers[0]) + ".jnl");
    for (const char* name : {"../group.cmt", "/tmp/group.cmt", "sub/../../group.cmt"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(writer.run(commitPoint, [&] { runGroupWriter(files, {}); }).killed());
        std::vector<std::uint8_t> bytes = TestSupport::readBytes(journal);
        ASSERT_GE(bytes.size(), kNameAt + kNameRoom + 4);
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(&bytes[kNameAt])), kCommitName);
        std::fill_n(bytes.begin() + kNameAt, kNameRoom, std::uint8_t(0));
        std::memcpy(&bytes[kNameAt], name, std::strlen(name));
        std::uint32_t hash = 2166136261u;
        for (std::size_t i = 0; i < kNameAt + kNameRoom; ++i) {
            hash = (hash ^ bytes[i]) * 16777619u;
        }
        for (std::size_t i = 0; i < 4; ++i) {
            bytes[kNameAt + kNameRoom + i] = std::uint8_t(hash >> (8 * i));
        }
        TestSupport::writeBytes(journal, bytes);
        const std::vector<std::uint8_t> before = TestSupport::readBytes(files / kMembers[0]);

        KRF_Context ctx;
        std::uint8_t buffer[1024];
        EXPECT_EQ(KRF_OpenFileEx(&ctx, (files / kMembers[0]).string().c_str(), buffer, sizeof buffer, 'E', 2,
                                 kGroupIdIndex),
                  KRF_CORRUPT_PAGE);
        EXPECT_EQ(TestSupport::readBytes(journal), bytes) << "the journal is kept as it was";
        EXPECT_EQ(TestSupport::readBytes(files / kMembers[0]), before) << "the file is not rolled back";
        EXPECT_TRUE(std::filesystem::exists(files / kCommitName));
    }
}


// The members of one group, opened and joined in one process.
struct GroupMembers {
    explicit GroupMembers(const std::filesystem::path& dir, int count, const int* levels)
        : group((dir / kCommitName).string().c_str()), files(std::size_t(count))
    {
        for (int m = 0; m < count; ++m) {
            if (m >= 2) {
                KRF_Context made;
                EXPECT_EQ(KRF_CreateFileEx(&made, memberPath(dir, m).c_str(), buffers[m], sizeof buffers[m], 'E', 1,
                                           kGroupIdIndex),
                          0);
                EXPECT_EQ(KRF_CloseFile(&made), 0);
            }
            EXPECT_EQ(KRF_OpenFileEx(&files[std::size_t(m)], memberPath(dir, m).c_str(), buffers[m],
                                     sizeof buffers[m], 'E', 2, kGroupIdIndex),
                      0);
            EXPECT_EQ(KRF_SetSecurityLevel(&files[std::size_t(m)], levels[m]), 0);
            EXPECT_EQ(KRF_JoinGroup(&group, &files[std::size_t(m)]), 0);
        }
    }
    static std::string memberPath(const std::filesystem::path& dir, int m)
    {
        return m < 2 ? (dir / kMembers[m]).string() : (dir / ("member" + std::to_string(m) + ".x01")).string();
    }
    // The writer's rows into the first `writers` members.
    void addRows(int writers)
    {
        for (std::int32_t id = 1; id <= kGroupRows; ++id) {
            for (int m = 0; m < writers; ++m) {
                GroupRow row(id);
                EXPECT_EQ(KRF_AddRecord(&files[std::size_t(m)], row.f), 0);
            }
        }
    }

    KRF_Group group;
    std::vector<KRF_Context> files;
    std::uint8_t buffers[3][1024];
};

// The first member (level 0) closes while its commit fails, and its close
// cannot write its part back: the group is broken. The other member takes
// no more changes (they would be taken back with the transaction), no file
// joins, the commit fails, and the next opens leave the rows in neither file.
TEST(KrfGroupTest, ABrokenGroupTakesNoMoreChangesAndNoMembers)
{
    TestSupport::TempDir dir("krfgroupbroken");
    ASSERT_NO_FATAL_FAILURE(createMembers(dir.path()));
    const int levels[] = {0, 3, 3};
    GroupMembers members(dir.path(), 2, levels);
    members.addRows(2);
    makeUnwritable(members.files[0], dir.path() / kMembers[0]);
    EXPECT_NE(KRF_CloseFile(&members.files[0]), 0);
    ASSERT_TRUE(KRF_GroupBroken(&members.group));

    GroupRow late(kGroupRows + 1);
    EXPECT_LT(KRF_AddRecord(&members.files[1], late.f), 0) << "its write-back is refused";
    KRF_Context third;
    std::uint8_t buffer[1024];
    ASSERT_EQ(KRF_CreateFileEx(&third, GroupMembers::memberPath(dir.path(), 2).c_str(), buffer, sizeof buffer, 'E', 2,
                               kGroupIdIndex),
              0);
    EXPECT_EQ(KRF_JoinGroup(&members.group, &third), KRF_WRITE_FAILED);
    EXPECT_EQ(KRF_CommitGroup(&members.group), KRF_WRITE_FAILED);
    EXPECT_EQ(KRF_CloseFile(&third), 0);
    EXPECT_NE(KRF_CloseFile(&members.files[1]), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / kCommitName));
    for (const char* member : kMembers) {
        EXPECT_EQ(groupRowsIn(dir.path() / member), 0) << member;
    }
}

// A member that changed nothing closes while the group's commit fails (the
// first member's sync), and its own close fails too (its sync): it had no
// part in the transaction, so the group commits afterwards, the rows in both
// files.
TEST(KrfGroupTest, AMemberThatChangedNothingLeavesTheGroupWhole)
{
    TestSupport::TempDir dir("krfgroupidle");
    ASSERT_NO_FATAL_FAILURE(createMembers(dir.path()));
    const int levels[] = {3, 3, 3};
    GroupMembers members(dir.path(), 3, levels);
    members.addRows(2);
    // A pipe takes no sync: the first and the third member's handles lead
    // to one for the third's close.
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const int firstHandle = members.files[0].priv->file.handle();
    const int firstFile = ::dup(firstHandle);
    ASSERT_GE(firstFile, 0);
    ASSERT_GE(::dup2(pipeEnds[1], firstHandle), 0);
    ASSERT_GE(::dup2(pipeEnds[1], members.files[2].priv->file.handle()), 0);
    EXPECT_NE(KRF_CloseFile(&members.files[2]), 0);
    ASSERT_GE(::dup2(firstFile, firstHandle), 0);
    ::close(firstFile);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);

    EXPECT_FALSE(KRF_GroupBroken(&members.group));
    EXPECT_EQ(KRF_CommitGroup(&members.group), 0);
    EXPECT_EQ(KRF_CloseFile(&members.files[0]), 0);
    EXPECT_EQ(KRF_CloseFile(&members.files[1]), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / kCommitName));
    for (const char* member : kMembers) {
        EXPECT_EQ(groupRowsIn(dir.path() / member), kGroupRows) << member;
    }
}

// The caller's finishing step before a commit file is made
// (KRF_FinishBeforeCommitFile) may use an opener of its own. Where it runs
// inside an add (the second writer's first write: the add makes room in its
// file before it enters its keys), that opener's add of a record of another
// shape leaves the outer add's values as they were: the outer record is
// found, whole, under its own key.
TEST(KrfGroupTest, AnotherOpenersAddBeforeTheCommitFileLeavesTheAddItRunsInWhole)
{
    TestSupport::TempDir dir("krfgroupnested");
    ASSERT_NO_FATAL_FAILURE(createMembers(dir.path()));
    struct WideRow {
        std::int32_t id = 0;
        std::uint8_t payload[700] = {};
        KRF_FieldDesc f[3];
        explicit WideRow(std::int32_t i)
            : id(i), f{{'L', 3, 'U', 4, 1, &id}, {'B', 'N', 'N', sizeof payload, 0, payload}, {'E', 0, 0, 0, 0, nullptr}}
        {
            std::memset(payload, std::uint8_t(i), sizeof payload);
        }
    };
    const KRF_IndexDef otherDefs[] = {{1, 0, nullptr}, {0, 0, nullptr}};
    const std::string otherPath = (dir.path() / "other.x01").string();
    KRF_Context other;
    std::uint8_t otherBuffer[1024];
    ASSERT_EQ(KRF_CreateFileEx(&other, otherPath.c_str(), otherBuffer, sizeof otherBuffer, 'E', 1, otherDefs), 0);

    KRF_Group group((dir.path() / kCommitName).string().c_str());
    KRF_Context files[2];
    std::uint8_t buffers[2][1024];
    for (int m = 0; m < 2; ++m) {
        ASSERT_EQ(KRF_OpenFileEx(&files[m], (dir.path() / kMembers[m]).string().c_str(), buffers[m],
                                 sizeof buffers[m], 'E', 2, kGroupIdIndex),
                  0);
    }
    // The second file's pages ahead used up, before it joins.
    const KRF::Header& second = files[1].priv->hdr;
    std::int32_t id = 100;
    while (second.pagesPresent - second.pagesInUse >= (second.treeHeight[0] + 1) * 2) {
        WideRow row(++id);
        ASSERT_EQ(KRF_AddRecord(&files[1], row.f), 0);
        ASSERT_LT(id, 400) << "the file keeps pages ahead";
    }
    for (KRF_Context& file : files) {
        ASSERT_EQ(KRF_JoinGroup(&group, &file), 0);
    }
    WideRow first(1);
    ASSERT_EQ(KRF_AddRecord(&files[0], first.f), 0);
    ASSERT_FALSE(std::filesystem::exists(dir.path() / kCommitName)) << "one writer so far";

    int finished = 0;
    KRF_FinishBeforeCommitFile(&group, [&] {
        ++finished;
        char name[40] = "a key of another shape, and longer";
        KRF_FieldDesc otherRow[] = {{'S', 0, 'U', sizeof name, 1, name}, {'E', 0, 0, 0, 0, nullptr}};
        return KRF_AddRecord(&other, otherRow);
    });
    WideRow outer(7);
    files[1].presetRecordNumber = 5000;  // taking it writes nothing
    ASSERT_EQ(KRF_AddRecord(&files[1], outer.f), 0);
    ASSERT_EQ(finished, 1) << "the add made the commit file";
    WideRow back(0);
    ASSERT_EQ(KRF_FindKey(&files[1], 1, &outer.id, 'N', 1), 0) << "the record is not under its key";
    ASSERT_EQ(KRF_ReadCurrent(&files[1], back.f), 0);
    EXPECT_EQ(back.id, 7);
    EXPECT_EQ(std::memcmp(back.payload, outer.payload, sizeof back.payload), 0);
    ASSERT_EQ(KRF_CommitGroup(&group), 0);
    for (KRF_Context& file : files) {
        EXPECT_EQ(KRF_CloseFile(&file), 0);
    }
    EXPECT_EQ(KRF_CloseFile(&other), 0);
    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile((dir.path() / kMembers[1]).string());
    EXPECT_TRUE(checked.ok()) << checked.report();
}

// Fresh members, and a writer in another process that ends inside its group
// transaction, leaving its commit file and its parts behind.
void leaveADeadWritersCommitFile(const std::filesystem::path& dir, const int* levels)
{
    ASSERT_NO_FATAL_FAILURE(createMembers(dir));
    const pid_t writer = ::fork();
    ASSERT_NE(writer, -1);
    if (writer == 0) {
        GroupMembers dying(dir, 2, levels);
        dying.addRows(2);
        _exit(std::filesystem::exists(dir / kCommitName) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer died inside its transaction";
}

// A group without shared members takes no lock, yet its begin tells a live
// transaction's commit file from one a dead writer left: the one its maker
// holds stays (the begin answers the lock), and its transaction commits
// whole; the one a killed writer left goes once the members have taken
// their parts back.
TEST(KrfGroupTest, ABeginRemovesOnlyACommitFileItsMakerNoLongerHolds)
{
    TestSupport::TempDir dir("krfgrouplive");
    ASSERT_NO_FATAL_FAILURE(createMembers(dir.path()));
    const std::filesystem::path commitFile = dir.path() / kCommitName;
    const int levels[] = {3, 3, 3};
    {
        GroupMembers live(dir.path(), 2, levels);
        live.addRows(2);
        ASSERT_TRUE(std::filesystem::exists(commitFile)) << "the second writer made it";
        // Another group under the same commit file, of a file of its own.
        KRF_Group other(commitFile.string().c_str());
        KRF_Context third;
        std::uint8_t buffer[1024];
        ASSERT_EQ(KRF_CreateFileEx(&third, GroupMembers::memberPath(dir.path(), 2).c_str(), buffer, sizeof buffer,
                                   'E', 2, kGroupIdIndex),
                  0);
        ASSERT_EQ(KRF_JoinGroup(&other, &third), 0);
        EXPECT_TRUE(KRF_CommitFileInUse(commitFile.string().c_str()));
        EXPECT_EQ(KRF_BeginGroupTransaction(&other), KRF_LOCK_TIMEOUT);
        EXPECT_EQ(KRF_RemoveAbandonedCommitFile(commitFile.string().c_str()), KRF_LOCK_TIMEOUT);
        EXPECT_TRUE(std::filesystem::exists(commitFile)) << "a live transaction's commit file was taken";
        EXPECT_EQ(KRF_CommitGroup(&live.group), 0);
        EXPECT_FALSE(std::filesystem::exists(commitFile));
        EXPECT_EQ(KRF_BeginGroupTransaction(&other), 0) << "no commit file is there now";
        EXPECT_EQ(KRF_CloseFile(&third), 0);
    }
    for (const char* member : kMembers) {
        EXPECT_EQ(groupRowsIn(dir.path() / member), kGroupRows) << member;
    }

    ASSERT_NO_FATAL_FAILURE(leaveADeadWritersCommitFile(dir.path(), levels));
    EXPECT_FALSE(KRF_CommitFileInUse(commitFile.string().c_str())) << "its maker is gone";
    {
        GroupMembers after(dir.path(), 2, levels);  // the opens take the dead writer's parts back
        EXPECT_EQ(KRF_BeginGroupTransaction(&after.group), 0);
        EXPECT_FALSE(std::filesystem::exists(commitFile));
    }
    for (const char* member : kMembers) {
        EXPECT_EQ(groupRowsIn(dir.path() / member), 0) << member;
    }
}

// A create under the name of a member that a writer holds, in the middle of
// its group's transaction, finds the file there and is refused, and leaves
// the member's journal alone: the writer dies after it, and the next opens
// take the transaction back from both files.
TEST(KrfGroupTest, ACreateUnderAHeldMembersNameLeavesItsJournal)
{
    TestSupport::TempDir dir("krfgroupcreate");
    ASSERT_NO_FATAL_FAILURE(createMembers(dir.path()));
    const int levels[] = {3, 3, 3};
    const pid_t writer = ::fork();
    ASSERT_NE(writer, -1);
    if (writer == 0) {
        GroupMembers dying(dir.path(), 2, levels);
        dying.addRows(2);
        KRF_Context creator;
        const int created = KRF_CreateFile(&creator, GroupMembers::memberPath(dir.path(), 0).c_str(), 'E', 1,
                                           kGroupIdIndex);
        _exit(created == KRF_FILE_EXISTS ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the create was not refused as a file there";
    EXPECT_TRUE(std::filesystem::exists(dir.path() / ("." + std::string(kMembers[0]) + ".jnl")));
    for (const char* member : kMembers) {
        EXPECT_EQ(groupRowsIn(dir.path() / member), 0) << member;
    }
}

// Between a begin's look for a dead writer's commit file and its removal of
// what it found, another process may make a commit file of its own under
// the name: where none was (a group without shared members holds no lock
// that keeps one out), and where a dead writer's was and another begin
// removed it first. The begin removes only the file it found abandoned:
// the live group's file stays, and the begin answers that nothing was in
// its way.
TEST(KrfGroupTest, ABeginRemovesNoCommitFileMadeAfterItLooked)
{
    TestSupport::TempDir dir("krfgrouplook");
    const std::filesystem::path commitFile = dir.path() / kCommitName;
    const int levels[] = {3, 3, 3};
    for (const bool deadWritersFile : {false, true}) {
        SCOPED_TRACE(deadWritersFile ? "a dead writer's was there" : "none was there");
        if (deadWritersFile) {
            ASSERT_NO_FATAL_FAILURE(leaveADeadWritersCommitFile(dir.path(), levels));
        } else {
            ASSERT_NO_FATAL_FAILURE(createMembers(dir.path()));
        }
        OS::LockedFileC liveMaker;  // the hold of the live group that made it
        KRF::watchAbandonedCommitFileRemoval([&](const std::string& path, KRF::CommitFileLook at) {
            if (at == KRF::CommitFileLook::After && !liveMaker.isOpen()) {
                (void)OS::LockedFileC::remove(path.c_str());  // another begin's removal, where one was
                EXPECT_EQ(liveMaker.createNew(path.c_str(), OS::FileShare::Read), 0);
            }
        });
        {
            GroupMembers after(dir.path(), 2, levels);
            EXPECT_EQ(KRF_BeginGroupTransaction(&after.group), 0);
            KRF::watchAbandonedCommitFileRemoval(nullptr);
            ASSERT_TRUE(liveMaker.isOpen());
            std::uint64_t device = 0;
            std::uint64_t inode = 0;
            ASSERT_EQ(liveMaker.identity(device, inode), 0);
            struct stat named {};
            ASSERT_EQ(::stat(commitFile.c_str(), &named), 0) << "the live group's commit file was removed";
            EXPECT_EQ(std::uint64_t(named.st_ino), inode);
            EXPECT_TRUE(KRF_CommitFileInUse(commitFile.string().c_str()));
        }
        ASSERT_EQ(liveMaker.close(), 0);
        EXPECT_EQ(KRF_RemoveAbandonedCommitFile(commitFile.string().c_str()), 0) << "once its maker let it go";
        EXPECT_FALSE(std::filesystem::exists(commitFile));
    }
}

// A begin's removal of an abandoned commit file that comes right after a
// live group's commit file got its name, its maker stopped there in a
// traced child, finds the file held and leaves it: the file has its maker's
// hold from before it has a name. The transaction keeps its commit file
// and commits whole.
TEST(KrfGroupTest, ARemovalRightAfterACommitFileIsNamedFindsItHeld)
{
    TestSupport::TempDir dir("krfgroupnamed");
    const std::filesystem::path files = dir.path() / "job";
    const std::filesystem::path commitFile = files / kCommitName;
    const int levels[] = {3, 3, 3};
    constexpr std::int32_t kCommitFileThere = 1;
    constexpr std::int32_t kCommitted = 2;
    TestSupport::KillSweep sweep(files);
    sweep.countLocks(true).before([&] { createMembers(files); });
    const auto writer = [&] {
        GroupMembers live(files, 2, levels);
        live.addRows(2);
        TestSupport::KillSweep::note(kCommitFileThere, std::filesystem::exists(commitFile) ? 1 : 0);
        TestSupport::KillSweep::note(kCommitted, KRF_CommitGroup(&live.group));
    };
    const TestSupport::KillSweep::Run counted = sweep.run(0, writer);
    const auto naming = std::find_if(counted.calls.begin(), counted.calls.end(), [](const std::string& call) {
        return call.ends_with("/" + std::string(kCommitName));
    });
    ASSERT_NE(naming, counted.calls.end());
    const long afterNaming = long(naming - counted.calls.begin()) + 2;
    int removal = 1;
    const TestSupport::KillSweep::Run raced =
        sweep.meanwhile(afterNaming, [&] { removal = KRF_RemoveAbandonedCommitFile(commitFile.string().c_str()); })
            .run(0, writer);
    EXPECT_EQ(removal, KRF_LOCK_TIMEOUT) << "the live group's commit file was taken for an abandoned one";
    EXPECT_EQ(raced.last(kCommitFileThere, -1), 1);
    EXPECT_EQ(raced.last(kCommitted, -1), 0);
    for (const char* member : kMembers) {
        EXPECT_EQ(groupRowsIn(files / member), kGroupRows) << member;
    }
}

// A journal's reader holds the commit file open only for reading and shares
// it: one in another process at the moment of a probe or a removal neither
// looks like the file's maker nor keeps a dead writer's file from going.
// (Share modes belong to each open of the file, so an open here stands for
// one in another process.)
TEST(KrfGroupTest, AJournalReaderOfTheCommitFileIsNoMakerOfIt)
{
    TestSupport::TempDir dir("krfgroupreader");
    ASSERT_NO_FATAL_FAILURE(createMembers(dir.path()));
    const std::filesystem::path commitFile = dir.path() / kCommitName;
    const int levels[] = {3, 3, 3};
    {
        GroupMembers live(dir.path(), 2, levels);
        live.addRows(2);
        OS::LockedFileC reader;
        ASSERT_EQ(reader.open(commitFile.string().c_str(), OS::FileAccess::Read, OS::FileShare::ReadWrite), 0);
        EXPECT_TRUE(KRF_CommitFileInUse(commitFile.string().c_str())) << "its maker still holds it";
        EXPECT_EQ(KRF_RemoveAbandonedCommitFile(commitFile.string().c_str()), KRF_LOCK_TIMEOUT);
        EXPECT_EQ(KRF_CommitGroup(&live.group), 0);
    }

    ASSERT_NO_FATAL_FAILURE(leaveADeadWritersCommitFile(dir.path(), levels));
    OS::LockedFileC reader;
    ASSERT_EQ(reader.open(commitFile.string().c_str(), OS::FileAccess::Read, OS::FileShare::ReadWrite), 0);
    EXPECT_FALSE(KRF_CommitFileInUse(commitFile.string().c_str())) << "a reader is no maker";
    {
        GroupMembers after(dir.path(), 2, levels);  // the opens take the dead writer's parts back
        EXPECT_EQ(KRF_BeginGroupTransaction(&after.group), 0) << "the reader kept the dead writer's file";
        EXPECT_FALSE(std::filesystem::exists(commitFile));
    }
    for (const char* member : kMembers) {
        EXPECT_EQ(groupRowsIn(dir.path() / member), 0) << member;
    }
}

}  // namespace KrfGroupTests
