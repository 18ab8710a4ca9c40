// Initialisation, the one task context of the threads of a process,
// sessions, the work directory and dates.
#include "ST4_TestSupport.h"

#include "../../Krf/tests/KRF_TestFile.h"
#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "os/LockedFile.h"

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>

namespace {

using St4Test::sampleProject;
using St4Test::St4Fixture;
namespace fs = std::filesystem;

class FrameTest : public St4Fixture {};

TEST_F(FrameTest, InitialisationAndHandleChecks)
{
    EXPECT_EQ(ST4_ERR_INIT_MODE, ST4_Init(INIT_MODE(1)));
    EXPECT_EQ(ST4_OK, ST4_Init(ST4_INIT_DEFAULT));  // already done: nothing changes
    ST4_PROJECT p {};
    EXPECT_EQ(ST4_ERR_NOT_OPEN, ST4_GetPrjParam(0, &p));
    EXPECT_EQ(ST4_ERR_NOT_OPEN, ST4_GetPrjParam(5, &p));
    EXPECT_EQ(ST4_OK, ST4_OnStartTransaction(1, 2));
    EXPECT_EQ(ST4_OK, ST4_OnAbortTransaction(1, 2));
    // A commit writes the project's files: a project that is not open has none.
    EXPECT_EQ(ST4_ERR_NOT_OPEN, ST4_OnCommitTransaction(1, 2));
    EXPECT_EQ(ST4_ERR_NOT_OPEN, ST4_OnCheckPointTransaction(1, 2));
    ST4_SkipGeometryUpdateOnTheFly(true);
    EXPECT_TRUE(ST4_IsGeometryUpdateOnTheFlySkipped());
    ST4_SkipGeometryUpdateOnTheFly(false);
}

TEST_F(FrameTest, WorkDirectoryIsMadeAndKeptWithItsSeparator)
{
    std::string deep = (m_dir / "a" / "b").string();
    deep += "/" + std::string(170 - deep.size() - 1, 'c');
    ASSERT_EQ(170u, deep.size());
    ASSERT_EQ(ST4_OK, ST4_SetWorkDB(deep.c_str()));
    EXPECT_TRUE(fs::is_directory(deep));
    char buffer[200] = {};
    ASSERT_EQ(ST4_OK, ST4_GetWorkDB(buffer));
    EXPECT_EQ(deep + "/", buffer);
    EXPECT_EQ(ST4_ERR_PATH, ST4_SetWorkDB((deep + "d").c_str()));
    EXPECT_EQ(ST4_ERR_PATH, ST4_SetWorkDB(""));
    EXPECT_EQ(ST4_ERR_PATH, ST4_SetWorkDB(nullptr));
    EXPECT_EQ(ST4_ERR_NULL, ST4_GetWorkDB(nullptr));
}

TEST_F(FrameTest, SessionsStaticFirstThenOnTheHeap)
{
    for (const char* name : {"PRJ0001", "PRJ0002", "PRJ0003"}) {
        ST4_PROJECT p = sampleProject(name, name);
        ASSERT_EQ(ST4_OK, ST4_Create(p));
    }
    short handles[3] = {};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(ST4_OK, open(("PRJ000" + std::to_string(i + 1)).c_str(), handles[i]));
    }
    ST4I_LIBRARY& lib = ST4I_Lib();
    ST4I_TASKCONTEXT* context = nullptr;
    ASSERT_EQ(ST4_OK, ST4I_GetTaskContext(context));
    std::vector<ST4I_SESSION*> sessions;
    for (ST4I_SESSION* s = context->sessions; s != nullptr; s = s->next) {
        sessions.push_back(s);
    }
    ASSERT_EQ(3u, sessions.size());
    EXPECT_EQ(&lib.statics[0], sessions[0]);
    EXPECT_EQ(&lib.statics[1], sessions[1]);
    EXPECT_EQ(-1, sessions[2]->staticCell);
    ASSERT_EQ(ST4_OK, ST4_Close(handles[2]));
    ASSERT_EQ(ST4_OK, ST4_Close(handles[0]));
    EXPECT_FALSE(lib.staticInUse[0]);
    EXPECT_TRUE(lib.staticInUse[1]);
    ASSERT_EQ(ST4_OK, ST4_Close(handles[1]));
    EXPECT_EQ(nullptr, context->sessions);
}

// With too many files open the layer lets go of one record file at a time,
// in all the task's sessions, never of one in a job transaction nor of one
// of the session it is told to keep; what a file held is written before it
// goes. A job's open quad-tree file is no record file: none is let go for
// it.
TEST_F(FrameTest, ReleasingAFileLetsGoOfOneOutsideAnyTransaction)
{
    short handles[3] = {};
    for (int i = 0; i < 3; ++i) {
        const std::string name = "PRJ000" + std::to_string(i + 1);
        ST4_PROJECT p = sampleProject(name.c_str(), name.c_str());
        ASSERT_EQ(ST4_OK, ST4_Create(p));
        ASSERT_EQ(ST4_OK, open(name.c_str(), handles[i]));
        ASSERT_EQ(ST4_OK, ST4_SetSecurityLevel(handles[i], ST4_SECLEVEL_LOW));
    }
    ST4I_TASKCONTEXT* context = nullptr;
    ASSERT_EQ(ST4_OK, ST4I_GetTaskContext(context));
    ASSERT_EQ(&ST4I_Lib().statics[0], context->sessions) << "the first job's session comes first";
    // The first job's transaction holds a point; the others' points wait in
    // their files' pages.
    ASSERT_EQ(ST4_OK, ST4_OnStartTransaction(handles[0], 1));
    for (const short handle : handles) {
        ST4_PNTCOORD point{};
        std::strcpy(point.stPntInfo.szPointId, "P1");
        point.stCoord.ucQualityClass = 40;
        point.stCoord.ucCoordClass = 1;
        ASSERT_EQ(ST4_OK, ST4_Add(handle, point, nullptr, nullptr));
    }
    // The last job's quad-tree file opens too.
    ASSERT_EQ(ST4_OK, ST4I_CreateQuadTree(0));
    ASSERT_EQ(ST4I_SLOT_OPEN, ST4I_Lib().current->project.aucSlotState[22]);
    const auto openFiles = [](const ST4I_SESSION& session) {
        long open = 0;
        for (int slot = 0; slot < ST4I_SLOT_COUNT; ++slot) {
            open += session.slotContext[std::size_t(slot)] && session.project.aucSlotState[slot] == ST4I_SLOT_OPEN;
        }
        return open;
    };
    const auto openInAll = [&] {
        long open = 0;
        for (const ST4I_SESSION* s = context->sessions; s != nullptr; s = s->next) {
            open += openFiles(*s);
        }
        return open;
    };
    const long inTransaction = openFiles(*context->sessions);
    ASSERT_GT(inTransaction, 0);
    const ST4I_SESSION* kept = ST4I_Lib().current;
    ASSERT_NE(context->sessions, kept);
    const long ofKept = openFiles(*kept);
    ASSERT_GT(ofKept, 0);
    for (long before = openInAll(); before > inTransaction + ofKept; before = openInAll()) {
        ASSERT_EQ(ST4_OK, ST4I_ReleaseOneFile(kept));
        ASSERT_EQ(before - 1, openInAll()) << "one file in all";
        EXPECT_EQ(ofKept, openFiles(*kept)) << "a file of the session kept let go";
    }
    EXPECT_EQ(ST4_ERR_CLOSE, ST4I_ReleaseOneFile(kept)) << "none but the kept session's left to let go";
    for (long before = openInAll(); before > inTransaction; before = openInAll()) {
        ASSERT_EQ(ST4_OK, ST4I_ReleaseOneFile());
        ASSERT_EQ(before - 1, openInAll()) << "one file in all";
        EXPECT_EQ(inTransaction, openFiles(*context->sessions)) << "a file of the transaction let go";
    }
    EXPECT_EQ(ST4_ERR_CLOSE, ST4I_ReleaseOneFile()) << "none left to let go";
    ASSERT_EQ(ST4_OK, ST4_OnCommitTransaction(handles[0], 1));
    for (short& handle : handles) {
        ASSERT_EQ(ST4_OK, ST4_Close(handle));
    }
    EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(ST4_OK, open(("PRJ000" + std::to_string(i + 1)).c_str(), handles[i]));
        ST4_PNTCOORD point{};
        std::strcpy(point.stPntInfo.szPointId, "P1");
        ST4_ITERATORSTATE state{};
        EXPECT_EQ(ST4_OK, ST4_Find(handles[i], point, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0)) << i;
        EXPECT_EQ(ST4_OK, ST4_Close(handles[i]));
    }
}

// The transformation sets file's own transaction, kept from beginning by
// another opener that holds the file's writer lock past the wait, is told
// as the lock it is, not as data that cannot be read.
TEST_F(FrameTest, ATransformationSetsTransactionThatALockKeepsFromBeginningIsTheLock)
{
    ASSERT_EQ(ST4_OK, ST4I_SelectTrfStore(0));
    if (ST4I_OpenFileSlot(ST4I_SLOT_TRFSET) != ST4_OK) {
        ASSERT_EQ(ST4_OK, ST4I_CreateFileSlot(ST4I_SLOT_TRFSET));
    }
    ST4I_SlotContext(ST4I_SLOT_TRFSET)->lockWaitMilliseconds = 50;
    OS::LockedFileC writer;
    ASSERT_EQ(0, writer.open((m_work + "TRFSET.DAT").c_str(), OS::FileAccess::ReadWrite, OS::FileShare::ReadWrite));
    ASSERT_EQ(0, writer.tryLock(KRF::kWriterByte, 1));
    EXPECT_EQ(ST4_ERR_LOCK, ST4I_BeginJobTransaction(0));
    ASSERT_EQ(0, writer.unlock(KRF::kWriterByte, 1));
    EXPECT_EQ(ST4_OK, ST4I_BeginJobTransaction(0));
    EXPECT_EQ(ST4_OK, ST4I_AbortTrfTransaction());
    ASSERT_EQ(0, writer.close());
}

TEST_F(FrameTest, ThreadsOfTheProcessAreOneTask)
{
    short mine = 0;
    ASSERT_TRUE(createAndOpenJob(mine));
    ST4I_TASKCONTEXT* context = nullptr;
    ASSERT_EQ(ST4_OK, ST4I_GetTaskContext(context));

    // Another thread, called while this one waits: the same task context,
    // work directory and project handles. The project is open for it under
    // this thread's handle and cannot be opened a second time; one it opens
    // takes the next handle, and this thread closes it.
    std::atomic<int> failures{0};
    short theirs = 0;
    const auto check = [&failures](bool ok) { failures += ok ? 0 : 1; };
    std::thread other([&] {
        ST4I_TASKCONTEXT* its = nullptr;
        check(ST4I_GetTaskContext(its) == ST4_OK && its == context);
        char buffer[200] = {};
        check(ST4_GetWorkDB(buffer) == ST4_OK && m_work == buffer);
        ST4_PROJECT param {};
        check(ST4_GetPrjParam(mine, &param) == ST4_OK && std::strcmp("Job", param.szName) == 0);
        short again = 0;
        check(ST4_Open(param, again, ST4_OPEN_EXCLUSIVE) == ST4_ERR_ALREADY_OPEN);
        ST4_PROJECT q = sampleProject("Other", "PRJ0002");
        check(ST4_Create(q) == ST4_OK && ST4_Open(q, theirs, ST4_OPEN_EXCLUSIVE) == ST4_OK && theirs != mine);
        const std::string elsewhere = (m_dir / "other").string();
        check(ST4_SetWorkDB(elsewhere.c_str()) == ST4_OK);
    });
    other.join();
    EXPECT_EQ(0, failures.load());
    char buffer[200] = {};
    ASSERT_EQ(ST4_OK, ST4_GetWorkDB(buffer));
    EXPECT_EQ((m_dir / "other").string() + "/", buffer);
    ST4_PROJECT param {};
    ASSERT_EQ(ST4_OK, ST4_GetPrjParam(theirs, &param));
    EXPECT_STREQ("Other", param.szName);
    EXPECT_EQ(ST4_OK, ST4_Close(theirs));
    EXPECT_EQ(ST4_OK, ST4_Close(mine));
}

constexpr const char* kFirstCallVariable = "FS_ST4_FIRST_CALL_PROCESS";

// The record engine may serve the process before the layer's first call;
// only a fresh process shows that start. "idle": a file was opened and
// closed, and the pool it built stays: nothing of that pool may outlive the
// process (the leak checker of a sanitised build watches the child's end).
// "open": a file still open at level 0 holds its new record in the pool
// only, and the record reaches the file when it closes.
TEST(St4FirstCall, EngineUsedBeforeTheLayerKeepsItsPages)
{
    for (const char* role : {"idle", "open"}) {
        SCOPED_TRACE(role);
        TestSupport::TempDir dir{"st4first"};
        TestSupport::ChildProcess child(
            "/proc/self/exe", {"--gtest_filter=St4FirstCallProcess.Run"},
            TestSupport::environmentWith({std::string(kFirstCallVariable) + "=" + role + ":" + dir.path().string()}),
            dir / "child-output.txt");
        const std::optional<int> status = child.wait(120000);
        ASSERT_TRUE(status.has_value());
        ASSERT_TRUE(WIFEXITED(*status)) << TestSupport::readText(dir / "child-output.txt");
        EXPECT_EQ(0, WEXITSTATUS(*status)) << TestSupport::readText(dir / "child-output.txt");
    }
}

// Runs only as the fresh process of the test above.
TEST(St4FirstCallProcess, Run)
{
    const char* setting = std::getenv(kFirstCallVariable);
    if (setting == nullptr) {
        GTEST_SKIP() << "fresh process of the first-call test";
    }
    const std::string text = setting;
    const bool keepOpen = text.substr(0, text.find(':')) == "open";
    const fs::path dir = text.substr(text.find(':') + 1);
    const std::string path = (dir / "table.x01").string();
    KRF_Context ctx;
    std::uint8_t buffer[4096];
    ASSERT_EQ(0, KRF_CreateFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 1, KrfTest::kRowIndices));
    ASSERT_EQ(0, KRF_SetSecurityLevel(&ctx, 0));  // pages are written at close, not before
    KrfTest::Row row;
    row.id = 42;
    KrfTest::RowFields fields(row, false);
    ASSERT_EQ(0, KRF_AddRecord(&ctx, fields.f));
    if (!keepOpen) {
        ASSERT_EQ(0, KRF_CloseFile(&ctx));
    }

    const std::string work = (dir / "work").string() + "/";
    ASSERT_EQ(ST4_OK, ST4_SetWorkDB(work.c_str()));  // the layer's first call
    ASSERT_EQ(ST4_OK, ST4_UnregisterTask());

    if (keepOpen) {
        ASSERT_EQ(0, KRF_CloseFile(&ctx));
    }
    ASSERT_EQ(0, KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 1, KrfTest::kRowIndices));
    const std::int32_t id = 42;
    EXPECT_EQ(0, KRF_FindKey(&ctx, 1, &id, 3, 1));
    EXPECT_EQ(0, KRF_CloseFile(&ctx));
}

TEST(St4Dates, ModifiedJulianDates)
{
    EXPECT_DOUBLE_EQ(0.0, ST4I_DateToMjd(1858, 11, 17, 0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(51544.5, ST4I_DateToMjd(2000, 1, 1, 12, 0, 0, 0));
    EXPECT_DOUBLE_EQ(59945.0, ST4I_DateToMjd(2023, 1, 1, 0, 0, 0, 0));

    const ST4I_BROKENDATE half = ST4I_MjdToDate(0.5);
    EXPECT_EQ(1858, half.year);
    EXPECT_EQ(11, half.month);
    EXPECT_EQ(17, half.day);
    EXPECT_EQ(12, half.hour);
    EXPECT_EQ(3, half.weekday);
    for (double none : {0.0, -3.5}) {
        const ST4I_BROKENDATE zero = ST4I_MjdToDate(none);
        EXPECT_EQ(0, zero.year + zero.month + zero.day + zero.hour + zero.minute + zero.second + zero.hundredths);
    }
    // Round trips over leap days, month ends and the hundredths.
    const _IDX_DATIME dates[] = {{2000, 2, 29, 23, 59, 59, 99}, {1999, 12, 31, 0, 0, 0, 1}, {2024, 3, 1, 6, 30, 15, 50},
                                 {1900, 3, 1, 12, 0, 0, 0}};
    for (const _IDX_DATIME& d : dates) {
        double mjd = 0;
        ASSERT_EQ(ST4_OK, ST4_DTtoMJD(d, mjd));
        _IDX_DATIME back {};
        ASSERT_EQ(ST4_OK, ST4_MJDtoDT(mjd, back));
        EXPECT_EQ(0, std::memcmp(&d, &back, sizeof d)) << d.usYear << "-" << d.usMonth << "-" << d.usDay << " "
                                                      << back.usHour << ":" << back.usMinute << ":" << back.usSecond
                                                      << "." << back.usHundredths;
    }
    // 23:59:59.999 rounds to the next day.
    const ST4I_BROKENDATE next = ST4I_MjdToDate(ST4I_DateToMjd(2020, 12, 31, 23, 59, 59, 0) + 0.9999 / 86400);
    EXPECT_EQ(2021, next.year);
    EXPECT_EQ(1, next.month);
    EXPECT_EQ(1, next.day);
    EXPECT_EQ(0, next.hour);
}

TEST(St4Files, DirectoriesAndPatterns)
{
    TestSupport::TempDir dir("st4files");
    const std::string deep = (dir / "x" / "y" / "z").string();
    EXPECT_EQ(0, ST4I_MakeDirectories(deep));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_EQ(0, ST4I_MakeDirectories(deep));  // every level there: nothing made
    for (const char* name : {"PRJ0001.XCF", "prj0002.xcf", "PRJ0001.X06", "other.txt"}) {
        TestSupport::writeBytes(dir / name, std::vector<std::uint8_t>{1});
    }
    std::vector<std::string> found = ST4I_FindFiles(dir.slashed(), "*.XCF");
    std::sort(found.begin(), found.end());
    EXPECT_EQ((std::vector<std::string>{"PRJ0001.XCF", "prj0002.xcf"}), found);
    std::uint32_t size = 9;
    EXPECT_NE(0, ST4I_GetFileSize(dir.slashed() + "none", size));
    EXPECT_EQ(0u, size);
    EXPECT_EQ(0, ST4I_GetFileSize(dir.slashed() + "Other.TXT", size));
    EXPECT_EQ(1u, size);
}

}  // namespace
