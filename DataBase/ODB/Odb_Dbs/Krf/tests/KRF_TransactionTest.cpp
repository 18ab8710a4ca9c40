// A shared writer's transaction of several operations: other processes wait
// for its end and see all of it or nothing, an abort or a close before the
// commit takes it back, a failed call leaves it only its take-back, and a
// writer killed before any of its file-changing calls leaves each
// transaction whole or absent, to a reader in another process first and then
// to the next writer.
#include "KRF_PageChecker.h"
#include "KRF_SeenTransactions.h"
#include "KRF_TestFile.h"
#include "KillSweep.h"
#include "TestSupport.h"

#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace KrfTransactionTests {

const KRF_IndexDef kDefs[] = {{1, 3, nullptr}, {2, 0, nullptr}, {0, 0, nullptr}};

// A record: a unique id, a name (index 2) and a payload of 40 to 439 bytes,
// so that a transaction's adds reach over several pages and chunks.
struct Rec {
    std::int32_t id = 0;
    char name[24] = {};
    std::uint8_t payload[440] = {};
    KRF_FieldDesc f[4];
    Rec(std::int32_t i, bool forRead, bool renamed = false)
        : id(i),
          f{{'L', 3, 'U', 4, 1, &id},
            {'S', 0, 'D', 24, 2, name},
            {'B', 'N', 'N', std::int16_t(forRead ? sizeof payload : length(i)), 0, payload},
            {'E', 0, 0, 0, 0, nullptr}}
    {
        if (!forRead) {
            std::snprintf(name, sizeof name, renamed ? "renamed-%d" : "name-%d", i % 7);
            for (int b = 0; b < length(i); ++b) {
                payload[b] = std::uint8_t(i * 13 + b);
            }
        }
    }
    static int length(std::int32_t i) { return 40 + (i * 7919) % 400; }
};

constexpr std::int32_t kBaseRecords = 60;
constexpr int kTransactions = 2;
constexpr int kAddsPerTransaction = 12;
constexpr int kDeletesPerTransaction = 5;

// What transaction t (1, 2) does: adds 1000 t + 1 ..., deletes 10 t + 1 ...,
// renames record 50 + t.
std::int32_t addedId(int t, int i) { return 1000 * t + i; }
std::int32_t deletedId(int t, int i) { return 10 * t + i; }
std::int32_t renamedId(int t) { return 50 + t; }

using KrfTest::digit;
using KrfTest::failWriter;
using KrfTest::Seen;

// Whether the record `id` is there, and whether under its new name.
int lookUp(KRF_Context& ctx, std::int32_t id, bool& renamed)
{
    renamed = false;
    const int found = KRF_FindKey(&ctx, 1, &id, 'N', 1);
    if (found != 0) {
        return found == -1 ? 0 : found;
    }
    Rec back(0, true);
    if (KRF_ReadCurrent(&ctx, back.f) != 0) {
        return -1000;
    }
    renamed = std::strncmp(back.name, "renamed", 7) == 0;
    return 1;
}

Seen seenOf(KRF_Context& ctx, int t)
{
    int done = 0;
    int changes = 0;
    bool renamed = false;
    for (int i = 1; i <= kAddsPerTransaction; ++i, ++changes) {
        done += lookUp(ctx, addedId(t, i), renamed) == 1 ? 1 : 0;
    }
    for (int i = 1; i <= kDeletesPerTransaction; ++i, ++changes) {
        done += lookUp(ctx, deletedId(t, i), renamed) == 0 ? 1 : 0;
    }
    done += lookUp(ctx, renamedId(t), renamed) == 1 && renamed ? 1 : 0;
    ++changes;
    return done == 0 ? Seen::Absent : done == changes ? Seen::Whole : Seen::Torn;
}

// What every transaction left, one base-3 digit each (transaction 1 lowest).
int seenAll(KRF_Context& ctx)
{
    int code = 0;
    for (int t = kTransactions; t >= 1; --t) {
        code = code * 3 + int(seenOf(ctx, t));
    }
    return code;
}

// Runs transaction t through `ctx`: every change, then the commit. After a
// change that failed the transaction is aborted; or, `commitAnyway`, every
// other change is tried and the commit asked for all the same.
int runTransaction(KRF_Context& ctx, int t, bool commitAnyway = false)
{
    int rc = KRF_BeginTransaction(&ctx);
    if (rc != 0) {
        return rc;
    }
    int failed = 0;
    const auto goOn = [&](int result) {
        failed = failed != 0 ? failed : result;
        return failed == 0 || commitAnyway;
    };
    for (int i = 1; i <= kAddsPerTransaction; ++i) {
        Rec r(addedId(t, i), false);
        if (!goOn(KRF_AddRecord(&ctx, r.f))) {
            break;
        }
    }
    // A flush inside the transaction ends nothing.
    if (goOn(KRF_FlushFile(&ctx))) {
        for (int i = 1; i <= kDeletesPerTransaction; ++i) {
            std::int32_t id = deletedId(t, i);
            Rec r(id, true);
            rc = KRF_FindKey(&ctx, 1, &id, 'N', 1);
            if (!goOn(rc == 0 ? KRF_DeleteCurrent(&ctx, r.f) : rc)) {
                break;
            }
        }
    }
    std::int32_t id = renamedId(t);
    if (goOn(0) && goOn(KRF_FindKey(&ctx, 1, &id, 'N', 1))) {
        Rec r(id, false, true);
        (void)goOn(KRF_UpdateCurrent(&ctx, r.f));
    }
    if (failed != 0 && !commitAnyway) {
        (void)KRF_AbortTransaction(&ctx);
        return failed;
    }
    return KRF_CommitTransaction(&ctx);
}

// Notes of the writer.
constexpr std::int32_t kCommitted = 1;   // value: transactions whose commit returned 0
constexpr std::int32_t kCommitResult = 2;

void runWriter(const std::string& path, int level)
{
    // A small pool writes pages back in the middle of a transaction.
    if (KRF_SetBufferPages(8) != 0) {
        failWriter(2);
    }
    KRF_Context ctx;
    std::uint8_t buffer[2048];
    if (KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'S', 2, kDefs) != 0 ||
        KRF_SetSecurityLevel(&ctx, level) != 0) {
        failWriter(3);
    }
    ctx.writeUnlocked = 1;
    for (int t = 1; t <= kTransactions; ++t) {
        const int rc = runTransaction(ctx, t);
        TestSupport::KillSweep::note(kCommitResult, rc);
        if (rc != 0) {
            failWriter(4);
        }
        TestSupport::KillSweep::note(kCommitted, t);
    }
    if (KRF_CloseFile(&ctx) != 0) {
        failWriter(5);
    }
}

// Opens the file to read in a forked process, as a shared reader would
// beside the writer, and answers what it saw (seenAll), or -1.
int readInAnotherProcess(const std::string& path, int level)
{
    return KrfTest::readInAnotherProcess([&path, level] {
        KRF_Context ctx;
        std::uint8_t buffer[2048];
        int rc = KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'S', 1, kDefs);
        if (level == 4 && rc == KRF_INTERRUPTED) {
            rc = KRF_OpenFileForRepair(&ctx, path.c_str(), buffer, sizeof buffer, 1, kDefs);
        }
        const int code = rc == 0 ? seenAll(ctx) : 100;
        return KRF_CloseFile(&ctx) == 0 ? code : 101;
    });
}

class KrfTransactionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(KrfTest::createFileOfRecords<Rec>(m_path, kDefs, kBaseRecords));
        m_base = TestSupport::readBytes(m_path);
    }
    int open(KRF_Context& ctx, char mode = 'S', int access = 2)
    {
        return KRF_OpenFileEx(&ctx, m_path.c_str(), m_buffer, sizeof m_buffer, mode, access, kDefs);
    }
    int records(KRF_Context& ctx)
    {
        return KRF_GetRecordCount(&ctx) == 0 ? ctx.recordNumber : -1;
    }

    TestSupport::TempDir m_dir{"krftrans"};
    std::filesystem::path m_path = m_dir / "trans.x01";
    std::filesystem::path m_journal = m_dir / ".trans.x01.jnl";
    std::vector<std::uint8_t> m_base;
    std::uint8_t m_buffer[2048];
};

TEST_F(KrfTransactionTest, BeginIsRefusedOutsideASharedWriter)
{
    KRF_Context ctx;
    ASSERT_EQ(open(ctx, 'E'), 0);
    EXPECT_EQ(KRF_BeginTransaction(&ctx), KRF_FAILED) << "an exclusive writer joins a group instead";
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
    ASSERT_EQ(open(ctx, 'S', 1), 0);
    EXPECT_EQ(KRF_BeginTransaction(&ctx), KRF_READ_ONLY);
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
    ASSERT_EQ(open(ctx), 0);
    EXPECT_EQ(KRF_CommitTransaction(&ctx), KRF_FAILED) << "none runs";
    EXPECT_EQ(KRF_AbortTransaction(&ctx), KRF_FAILED) << "none runs";
    ASSERT_EQ(KRF_BeginTransaction(&ctx), 0);
    EXPECT_EQ(KRF_BeginTransaction(&ctx), KRF_FAILED) << "one runs already";
    EXPECT_EQ(KRF_CommitTransaction(&ctx), 0);
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
}

// Another process asks to read while the transaction runs: it waits for the
// commit and sees every change of it.
TEST_F(KrfTransactionTest, AnotherProcessWaitsForTheCommitAndSeesAllOfIt)
{
    KRF_Context ctx;
    ASSERT_EQ(open(ctx), 0);
    ctx.writeUnlocked = 1;
    ASSERT_EQ(KRF_BeginTransaction(&ctx), 0);
    Rec first(addedId(1, 1), false);
    ASSERT_EQ(KRF_AddRecord(&ctx, first.f), 0);
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const std::string path = m_path.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        KRF_InitEngineState();
        KRF_Context reader;
        std::uint8_t buffer[2048];
        char byte = 0;
        // The file is opened after the transaction began: the open waits too.
        if (::read(go[0], &byte, 1) != 1 ||
            KRF_OpenFileEx(&reader, path.c_str(), buffer, sizeof buffer, 'S', 1, kDefs) != 0) {
            ::_exit(101);
        }
        reader.lockWaitMilliseconds = 600000;
        const int code = seenAll(reader);
        ::_exit(KRF_CloseFile(&reader) == 0 ? code : 102);
    }
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    // The rest of transaction 1 while the reader waits, then the commit.
    for (int i = 2; i <= kAddsPerTransaction; ++i) {
        Rec r(addedId(1, i), false);
        ASSERT_EQ(KRF_AddRecord(&ctx, r.f), 0);
    }
    for (int i = 1; i <= kDeletesPerTransaction; ++i) {
        std::int32_t id = deletedId(1, i);
        Rec r(id, true);
        ASSERT_EQ(KRF_FindKey(&ctx, 1, &id, 'N', 1), 0);
        ASSERT_EQ(KRF_DeleteCurrent(&ctx, r.f), 0);
    }
    std::int32_t id = renamedId(1);
    ASSERT_EQ(KRF_FindKey(&ctx, 1, &id, 'N', 1), 0);
    Rec renamed(id, false, true);
    ASSERT_EQ(KRF_UpdateCurrent(&ctx, renamed.f), 0);
    EXPECT_EQ(seenOf(ctx, 1), Seen::Whole) << "the writer reads its own transaction";
    ASSERT_EQ(KRF_CommitTransaction(&ctx), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(go[0]);
    ::close(go[1]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(digit(WEXITSTATUS(status), 1), Seen::Whole) << "reader saw " << WEXITSTATUS(status);
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
    EXPECT_FALSE(std::filesystem::exists(m_journal));
}

// An abort, and a close before the commit, leave the file as it was; the
// opener writes on afterwards.
TEST_F(KrfTransactionTest, AnAbortAndACloseBeforeTheCommitTakeTheTransactionBack)
{
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "close" : "abort");
        TestSupport::writeBytes(m_path, m_base);
        // A small pool writes some of the transaction's pages to the file.
        ASSERT_EQ(KRF_SetBufferPages(8), 0);
        KRF_Context ctx;
        ASSERT_EQ(open(ctx), 0);
        ctx.writeUnlocked = 1;
        ASSERT_EQ(KRF_BeginTransaction(&ctx), 0);
        for (int i = 1; i <= 3 * kAddsPerTransaction; ++i) {
            Rec r(addedId(1, i), false);
            ASSERT_EQ(KRF_AddRecord(&ctx, r.f), 0);
        }
        std::int32_t id = deletedId(1, 1);
        Rec gone(id, true);
        ASSERT_EQ(KRF_FindKey(&ctx, 1, &id, 'N', 1), 0);
        ASSERT_EQ(KRF_DeleteCurrent(&ctx, gone.f), 0);
        ASSERT_EQ(KRF_FlushFile(&ctx), 0);
        if (byClose) {
            ASSERT_EQ(KRF_CloseFile(&ctx), 0);
            ASSERT_EQ(open(ctx), 0);
        } else {
            ASSERT_EQ(KRF_AbortTransaction(&ctx), 0);
        }
        EXPECT_EQ(records(ctx), kBaseRecords);
        EXPECT_EQ(seenOf(ctx, 1), Seen::Absent);
        // What the opener does next stays.
        Rec later(addedId(2, 1), false);
        ASSERT_EQ(KRF_AddRecord(&ctx, later.f), 0);
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
        ASSERT_EQ(open(ctx, 'E', 1), 0);
        EXPECT_EQ(records(ctx), kBaseRecords + 1);
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
        const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path.string());
        EXPECT_TRUE(checked.ok()) << checked.report();
        EXPECT_FALSE(std::filesystem::exists(m_journal));
        ASSERT_EQ(KRF_SetBufferPages(50), 0);
    }
}

// One failed file-changing call anywhere in the writer's run: a transaction
// whose commit answered 0 is whole, one whose commit failed is absent, and
// a transaction with a failed call never commits.
TEST_F(KrfTransactionTest, AFailedCallLeavesTheTransactionNothingButItsTakeBack)
{
    TestSupport::KillSweep counting(m_dir.path());
    counting.before([this] {
        std::filesystem::remove(m_journal);
        TestSupport::writeBytes(m_path, m_base);
    });
    const std::string path = m_path.string();
    const auto writer = [&] {
        // The writer goes on after a failed commit: the next transaction
        // runs as if nothing had happened.
        if (KRF_SetBufferPages(8) != 0) {
            failWriter(2);
        }
        KRF_Context ctx;
        std::uint8_t buffer[2048];
        if (KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'S', 2, kDefs) != 0) {
            failWriter(3);
        }
        ctx.writeUnlocked = 1;
        for (int t = 1; t <= kTransactions; ++t) {
            const int rc = runTransaction(ctx, t, true);
            TestSupport::KillSweep::note(kCommitResult + t, rc);
        }
        (void)KRF_CloseFile(&ctx);   // may fail on the failed call
    };
    const long calls = long(counting.run(0, writer).calls.size());
    ASSERT_GT(calls, 0);
    int failedCommits = 0;
    for (const long call : counting.budget(24).killPoints(calls)) {
        SCOPED_TRACE("call " + std::to_string(call) + " failed");
        TestSupport::KillSweep sweep(m_dir.path());
        sweep.failCall(call, EIO).before([this] {
            std::filesystem::remove(m_journal);
            TestSupport::writeBytes(m_path, m_base);
        });
        const TestSupport::KillSweep::Run run = sweep.run(0, writer);
        KRF_Context ctx;
        ASSERT_EQ(open(ctx), 0);
        for (int t = 1; t <= kTransactions; ++t) {
            const std::int64_t answer = run.last(kCommitResult + t, 1);
            ASSERT_NE(answer, 1) << "transaction " << t << " did not end";
            failedCommits += answer != 0 ? 1 : 0;
            EXPECT_EQ(seenOf(ctx, t), answer == 0 ? Seen::Whole : Seen::Absent)
                << "transaction " << t << " answered " << answer;
        }
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
        const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path.string());
        EXPECT_TRUE(checked.ok()) << checked.report();
    }
    EXPECT_GT(failedCommits, 0) << "no failed call made a commit fail";
}

// A flush inside the transaction whose journal cannot take the blocks it
// would overwrite fails, and so does the commit after it: the failed call
// is the transaction's, whatever the flush's caller made of its answer, and
// the transaction is taken back whole.
TEST_F(KrfTransactionTest, AFlushWhoseJournalFailsMakesTheCommitFail)
{
    constexpr std::int32_t kFlushResult = 10;
    constexpr std::int32_t kCommitAnswer = 11;
    const std::string path = m_path.string();
    const auto writer = [&](bool flush) {
        return [&, flush] {
            KRF_Context ctx;
            std::uint8_t buffer[2048];
            if (KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'S', 2, kDefs) != 0) {
                failWriter(3);
            }
            ctx.writeUnlocked = 1;
            if (KRF_BeginTransaction(&ctx) != 0) {
                failWriter(4);
            }
            for (int i = 1; i <= kAddsPerTransaction; ++i) {
                Rec r(addedId(1, i), false);
                if (KRF_AddRecord(&ctx, r.f) != 0) {
                    failWriter(5);
                }
            }
            if (!flush) {
                ::_exit(0);
            }
            TestSupport::KillSweep::note(kFlushResult, KRF_FlushFile(&ctx));
            TestSupport::KillSweep::note(kCommitAnswer, KRF_CommitTransaction(&ctx));
            (void)KRF_CloseFile(&ctx);
        };
    };
    TestSupport::KillSweep sweep(m_dir.path());
    sweep.before([this] {
        std::filesystem::remove(m_journal);
        TestSupport::writeBytes(m_path, m_base);
    });
    const auto addCalls = long(sweep.run(0, writer(false)).calls.size());
    const TestSupport::KillSweep::Run whole = sweep.run(0, writer(true));
    ASSERT_EQ(whole.last(kFlushResult, 1), 0);
    ASSERT_EQ(whole.last(kCommitAnswer, 1), 0);
    int journalCalls = 0;
    for (long call = addCalls + 1; call <= long(whole.calls.size()); ++call) {
        const std::string& made = whole.calls[std::size_t(call - 1)];
        if (made.rfind("ftruncate", 0) == 0) {
            break;   // the commit empties the journal
        }
        if (made.find(m_journal.filename().string()) == std::string::npos ||
            (made.rfind("pwrite", 0) != 0 && made.rfind("write", 0) != 0)) {
            continue;
        }
        ++journalCalls;
        SCOPED_TRACE("failed call " + std::to_string(call) + ": " + made);
        const TestSupport::KillSweep::Run failed = sweep.failCall(call, EIO).run(0, writer(true));
        EXPECT_NE(failed.last(kFlushResult, 0), 0);
        EXPECT_NE(failed.last(kCommitAnswer, 0), 0) << "a transaction with a failed call committed";
        KRF_Context ctx;
        ASSERT_EQ(open(ctx), 0);
        EXPECT_EQ(seenOf(ctx, 1), Seen::Absent);
        EXPECT_EQ(records(ctx), kBaseRecords);
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
    }
    EXPECT_GT(journalCalls, 0) << "the flush saved nothing in the journal";
}

// A shared writer at level `GetParam()` killed before each of its calls.
class KrfTransactionKillSweepTest : public KrfTransactionTest, public ::testing::WithParamInterface<int> {};

// Every kill point of a run is tried (some 60); a quick local run
// asks for about this many with FS_KILL_SWEEP=turn:N.
constexpr long kQuickKillPoints = 60;

TEST_P(KrfTransactionKillSweepTest, EachTransactionIsWholeOrAbsentAfterAKill)
{
    const int level = GetParam();
    TestSupport::KillSweep sweep(m_dir.path());
    sweep.quickOnRequest(kQuickKillPoints).before([this] {
        std::filesystem::remove(m_journal);
        TestSupport::writeBytes(m_path, m_base);
    });
    const std::string path = m_path.string();
    int killed = 0;
    int leftJournals = 0;
    const TestSupport::KillSweep::Run whole = sweep.sweep(
        [&] { runWriter(path, level); },
        [&](const TestSupport::KillSweep::Run& run) {
            SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
            ++killed;
            leftJournals += std::filesystem::exists(m_journal) ? 1 : 0;
            const int committed = int(run.last(kCommitted));
            const auto allowed = [committed](int t, Seen seen) { return KrfTest::seenAfterKill(committed, t, seen); };
            // A reader in another process, before any writer came back.
            const std::vector<std::uint8_t> left = TestSupport::readBytes(m_path);
            const int read = readInAnotherProcess(path, level);
            EXPECT_GE(read, 0) << "the reader could not read the file";
            for (int t = 1; read >= 0 && t <= kTransactions; ++t) {
                EXPECT_TRUE(allowed(t, digit(read, t))) << "the reader saw transaction " << t << " as "
                                                        << int(digit(read, t)) << ", " << committed << " committed";
            }
            EXPECT_EQ(TestSupport::readBytes(m_path), left) << "a reader wrote to the file";
            // The next writer takes back what the dead one left unfinished.
            KRF_Context ctx;
            int rc = open(ctx);
            if (level == 4 && rc == KRF_INTERRUPTED) {
                rc = KRF_OpenFileForRepair(&ctx, path.c_str(), m_buffer, sizeof m_buffer, 2, kDefs);
            }
            EXPECT_EQ(rc, 0);
            if (rc != 0) {
                return false;
            }
            for (int t = 1; t <= kTransactions; ++t) {
                const Seen seen = seenOf(ctx, t);
                EXPECT_TRUE(allowed(t, seen))
                    << "transaction " << t << " found " << int(seen) << ", " << committed << " committed";
                if (read >= 0) {
                    EXPECT_EQ(seen, digit(read, t)) << "the writer found another file than the reader";
                }
            }
            ctx.writeUnlocked = 1;
            Rec fresh(5000, false);
            EXPECT_EQ(KRF_AddRecord(&ctx, fresh.f), 0) << "the file takes new records";
            EXPECT_EQ(KRF_CloseFile(&ctx), 0);
            EXPECT_FALSE(std::filesystem::exists(m_journal));
            const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path.string());
            EXPECT_TRUE(checked.ok()) << checked.report();
            return !HasFailure();
        });
    EXPECT_EQ(whole.last(kCommitted), kTransactions);
    EXPECT_GT(killed, 0);
    EXPECT_GT(leftJournals, 0) << "no kill left a journal inside a transaction";
    std::printf("%d of %zu kill points tried\n", killed, whole.calls.size());
}

INSTANTIATE_TEST_SUITE_P(Levels, KrfTransactionKillSweepTest, ::testing::Values(1, 4),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace KrfTransactionTests
