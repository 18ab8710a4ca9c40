// Two record files in one group, the commit that closing the first one makes
// failing at its commit point (the removal of the commit file): the closer
// hears the failure, and what both files took stays one transaction. A
// commit of the group afterwards keeps it in both files; a writer that dies
// before that commit leaves it in neither.
#include "KillSweep.h"
#include "TestSupport.h"

#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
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

// Adds the rows to both members, closes the first, then commits the group
// and closes the second, or, with `dies`, ends there as a killed writer
// would (nothing closed, nothing committed).
void runGroupWriter(const std::filesystem::path& dir, bool dies)
{
    KRF_Group group((dir / kCommitName).string().c_str());
    KRF_Context files[2];
    std::uint8_t buffers[2][1024];
    for (int m = 0; m < 2; ++m) {
        if (KRF_OpenFileEx(&files[m], (dir / kMembers[m]).string().c_str(), buffers[m], sizeof buffers[m], 'E', 2,
                           kGroupIdIndex) != 0 ||
            KRF_JoinGroup(&group, &files[m]) != 0) {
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
    TestSupport::KillSweep::note(kCloseResult, KRF_CloseFile(&files[0]));
    if (dies) {
        _exit(0);
    }
    TestSupport::KillSweep::note(kCommitResult, KRF_CommitGroup(&group));
    if (KRF_CloseFile(&files[1]) != 0) {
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

TEST(KrfGroupTest, AFailedCommitAtAMembersCloseIsReportedAndKeepsTheTransactionWhole)
{
    TestSupport::TempDir dir("krfgroup");
    const std::filesystem::path commitFile = dir.path() / kCommitName;
    const auto prepare = [&] {
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        for (const char* member : kMembers) {
            KRF_Context ctx;
            std::uint8_t buffer[1024];
            ASSERT_EQ(KRF_CreateFileEx(&ctx, (dir.path() / member).string().c_str(), buffer, sizeof buffer, 'E', 1,
                                       kGroupIdIndex),
                      0);
            ASSERT_EQ(KRF_CloseFile(&ctx), 0);
        }
    };

    // The counting run finds the commit point of the close: the first
    // removal of the commit file.
    TestSupport::KillSweep counting(dir.path());
    counting.before(prepare);
    const TestSupport::KillSweep::Run whole = counting.run(0, [&] { runGroupWriter(dir.path(), false); });
    ASSERT_FALSE(whole.killed());
    ASSERT_EQ(whole.last(kCloseResult, -99), 0) << "unhindered, the close commits";
    long commitPoint = 0;
    for (std::size_t i = 0; i < whole.calls.size() && commitPoint == 0; ++i) {
        if (whole.calls[i].rfind("unlink", 0) == 0 && whole.calls[i].find(kCommitName) != std::string::npos) {
            commitPoint = long(i) + 1;
        }
    }
    ASSERT_NE(commitPoint, 0) << ::testing::PrintToString(whole.calls);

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
        const TestSupport::KillSweep::Run run = failing.run(0, [&] { runGroupWriter(dir.path(), c.dies); });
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

}  // namespace KrfGroupTests
