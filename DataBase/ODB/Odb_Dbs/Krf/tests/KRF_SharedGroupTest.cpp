// A group of shared writers: one transaction across two record files that
// other processes share. A writer killed before any of its file-changing
// calls leaves each transaction in both files or in neither, to a reader in
// another process first and then to the next writer; two processes writing
// both files at once, each taking the files in its own order, both finish
// with every transaction whole; and the begin, the join and the member's own
// transaction calls keep to what the group allows.
#include "KRF_PageChecker.h"
#include "KRF_SeenTransactions.h"
#include "KRF_TestFile.h"
#include "KillSweep.h"
#include "TestSupport.h"

#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace KrfSharedGroupTests {

const KRF_IndexDef kDefs[] = {{1, 3, nullptr}, {0, 0, nullptr}};
constexpr const char* kCommitName = ".pair.cmt";
constexpr const char* kFiles[] = {"pair.x01", "pair.x02"};

// A record: its id and a payload of 60 to 359 bytes, so that a
// transaction's records reach over several pages.
struct Rec {
    std::int32_t id = 0;
    std::uint8_t payload[360] = {};
    KRF_FieldDesc f[3];
    Rec(std::int32_t i, bool forRead)
        : id(i),
          f{{'L', 3, 'U', 4, 1, &id},
            {'B', 'N', 'N', std::int16_t(forRead ? sizeof payload : length(i)), 0, payload},
            {'E', 0, 0, 0, 0, nullptr}}
    {
        for (int b = 0; !forRead && b < length(i); ++b) {
            payload[b] = std::uint8_t(i * 31 + b);
        }
    }
    static int length(std::int32_t i) { return 60 + (i * 7919) % 300; }
};

constexpr std::int32_t kBaseRecords = 40;
constexpr int kTransactions = 3;
constexpr int kAddsPerFile = 6;

// Transaction t of writer w adds these to both files.
std::int32_t addedId(int w, int t, int i) { return 10000 * w + 100 * t + i; }

using KrfTest::digit;
using KrfTest::failWriter;
using KrfTest::Seen;

bool holds(KRF_Context& ctx, std::int32_t id)
{
    if (KRF_FindKey(&ctx, 1, &id, 'N', 1) != 0) {
        return false;
    }
    Rec back(0, true);
    const Rec want(id, false);
    return KRF_ReadCurrent(&ctx, back.f) == 0 && back.id == id &&
           std::memcmp(back.payload, want.payload, std::size_t(Rec::length(id))) == 0;
}

// Transaction t of writer w in both files: all its records, none or some.
Seen seenOf(KRF_Context (&files)[2], int w, int t)
{
    int found = 0;
    for (KRF_Context& file : files) {
        for (int i = 1; i <= kAddsPerFile; ++i) {
            found += holds(file, addedId(w, t, i)) ? 1 : 0;
        }
    }
    return found == 0 ? Seen::Absent : found == 2 * kAddsPerFile ? Seen::Whole : Seen::Torn;
}

// One base-3 digit a transaction of writer 1, the first lowest.
int seenAll(KRF_Context (&files)[2])
{
    int code = 0;
    for (int t = kTransactions; t >= 1; --t) {
        code = code * 3 + int(seenOf(files, 1, t));
    }
    return code;
}

// Opens `path` shared (access 1 read, 2 write); a level 4 file a writer
// left inside an operation is repaired first, as the job store does.
int openShared(KRF_Context& ctx, const std::filesystem::path& path, std::uint8_t* buffer, int size, int access)
{
    int rc = KRF_OpenFileEx(&ctx, path.c_str(), buffer, size, 'S', access, kDefs);
    if (rc != KRF_INTERRUPTED) {
        return rc;
    }
    rc = KRF_OpenFileForRepair(&ctx, path.c_str(), buffer, size, access, kDefs);
    if (rc != 0 || access != 2) {
        return rc;
    }
    rc = KRF_CloseFile(&ctx);
    return rc != 0 ? rc : KRF_OpenFileEx(&ctx, path.c_str(), buffer, size, 'S', access, kDefs);
}

// The two files opened to write and joined to `group`, in the order asked.
struct Pair {
    KRF_Group group;
    KRF_Context files[2];
    std::uint8_t buffers[2][1024];
    explicit Pair(const std::filesystem::path& dir) : group((dir / kCommitName).c_str()) {}
    int open(const std::filesystem::path& dir, int level, bool reversed = false)
    {
        for (int k = 0; k < 2; ++k) {
            const int m = reversed ? 1 - k : k;
            int rc = openShared(files[m], dir / kFiles[m], buffers[m], sizeof buffers[m], 2);
            if (rc == 0) {
                files[m].writeUnlocked = 1;
                files[m].lockWaitMilliseconds = 600000;
                rc = KRF_SetSecurityLevel(&files[m], level);
            }
            rc = rc != 0 ? rc : KRF_JoinGroup(&group, &files[m]);
            if (rc != 0) {
                return rc;
            }
        }
        return 0;
    }
    // Transaction t of writer w: its records added to both files, in turns.
    int runTransaction(int w, int t)
    {
        int rc = KRF_BeginGroupTransaction(&group);
        for (int i = 1; rc == 0 && i <= kAddsPerFile; ++i) {
            for (int m = 0; rc == 0 && m < 2; ++m) {
                Rec r(addedId(w, t, i), false);
                rc = KRF_AddRecord(&files[m], r.f);
            }
        }
        const int committed = KRF_CommitGroup(&group);
        return rc != 0 ? rc : committed;
    }
    int close()
    {
        const int first = KRF_CloseFile(&files[0]);
        const int second = KRF_CloseFile(&files[1]);
        return first != 0 ? first : second;
    }
};

// Notes of the writer.
constexpr std::int32_t kCommitted = 1;   // value: transactions whose commit returned 0

void runWriter(const std::filesystem::path& dir, int level)
{
    // A small pool writes pages back in the middle of a transaction.
    if (KRF_SetBufferPages(8) != 0) {
        failWriter(2);
    }
    Pair pair(dir);
    if (pair.open(dir, level) != 0) {
        failWriter(3);
    }
    for (int t = 1; t <= kTransactions; ++t) {
        if (pair.runTransaction(1, t) != 0) {
            failWriter(4);
        }
        TestSupport::KillSweep::note(kCommitted, t);
    }
    if (pair.close() != 0) {
        failWriter(5);
    }
}

// What a reader in another process sees of writer 1's transactions
// (seenAll), or -1.
int readInAnotherProcess(const std::filesystem::path& dir)
{
    return KrfTest::readInAnotherProcess([&dir] {
        KRF_Context files[2];
        std::uint8_t buffers[2][1024];
        int rc = 0;
        for (int m = 0; rc == 0 && m < 2; ++m) {
            rc = openShared(files[m], dir / kFiles[m], buffers[m], sizeof buffers[m], 1);
        }
        const int code = rc == 0 ? seenAll(files) : 100;
        const int first = KRF_CloseFile(&files[0]);
        const int second = KRF_CloseFile(&files[1]);
        return first == 0 && second == 0 ? code : 101;
    });
}

class KrfSharedGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int m = 0; m < 2; ++m) {
            ASSERT_TRUE(KrfTest::createFileOfRecords<Rec>(path(m), kDefs, kBaseRecords));
            m_base[m] = TestSupport::readBytes(path(m));
        }
    }
    std::filesystem::path path(int m) const { return m_dir / kFiles[m]; }
    std::filesystem::path journal(int m) const { return m_dir / ("." + std::string(kFiles[m]) + ".jnl"); }
    std::filesystem::path commitFile() const { return m_dir / kCommitName; }
    void restore() const
    {
        std::filesystem::remove(commitFile());
        for (int m = 0; m < 2; ++m) {
            std::filesystem::remove(journal(m));
            TestSupport::writeBytes(path(m), m_base[m]);
        }
    }
    bool leftNothing() const
    {
        return !std::filesystem::exists(commitFile()) && !std::filesystem::exists(journal(0)) &&
               !std::filesystem::exists(journal(1));
    }
    void expectFilesCheckOut() const
    {
        for (int m = 0; m < 2; ++m) {
            const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(path(m).string());
            EXPECT_TRUE(checked.ok()) << kFiles[m] << ": " << checked.report();
        }
    }

    TestSupport::TempDir m_dir{"krfsharedgroup"};
    std::vector<std::uint8_t> m_base[2];
};

TEST_F(KrfSharedGroupTest, TheGroupKeepsToItsKindAndItsTransaction)
{
    Pair pair(m_dir.path());
    ASSERT_EQ(pair.open(m_dir.path(), 3), 0);
    EXPECT_EQ(KRF_CommitGroup(&pair.group), 0) << "nothing runs: nothing to commit";
    KRF_Context lone;
    std::uint8_t buffer[1024];
    const std::filesystem::path third = m_dir / "pair.x03";
    ASSERT_EQ(KRF_CreateFileEx(&lone, third.c_str(), buffer, sizeof buffer, 'E', 1, kDefs), 0);
    ASSERT_EQ(KRF_CloseFile(&lone), 0);

    ASSERT_EQ(KRF_BeginGroupTransaction(&pair.group), 0);
    EXPECT_EQ(KRF_BeginGroupTransaction(&pair.group), KRF_FAILED) << "one runs already";
    EXPECT_EQ(KRF_CommitTransaction(&pair.files[0]), KRF_FAILED) << "the member's transaction is the group's";
    EXPECT_EQ(KRF_AbortTransaction(&pair.files[0]), KRF_FAILED) << "the member's transaction is the group's";
    // A file whose writer lock another opener holds joins the running
    // transaction not at all, and at once.
    KRF_Context busy;
    KRF_Context late;
    std::uint8_t lateBuffer[1024];
    ASSERT_EQ(KRF_OpenFileEx(&busy, third.c_str(), buffer, sizeof buffer, 'S', 2, kDefs), 0);
    ASSERT_EQ(KRF_OpenFileEx(&late, third.c_str(), lateBuffer, sizeof lateBuffer, 'S', 2, kDefs), 0);
    ASSERT_EQ(KRF_BeginTransaction(&busy), 0);
    EXPECT_EQ(KRF_JoinGroup(&pair.group, &late), KRF_LOCK_TIMEOUT);
    ASSERT_EQ(KRF_CommitTransaction(&busy), 0);
    // Free now: it joins and its change commits with the others'.
    ASSERT_EQ(KRF_JoinGroup(&pair.group, &late), 0);
    late.writeUnlocked = 1;
    Rec r(addedId(1, 1, 1), false);
    ASSERT_EQ(KRF_AddRecord(&pair.files[0], r.f), 0);
    ASSERT_EQ(KRF_AddRecord(&late, r.f), 0);
    ASSERT_EQ(KRF_CommitGroup(&pair.group), 0);
    EXPECT_FALSE(std::filesystem::exists(commitFile()));
    // The locks went with the commit: another opener writes.
    Rec other(addedId(2, 1, 1), false);
    ASSERT_EQ(KRF_AddRecord(&busy, other.f), 0);
    EXPECT_TRUE(holds(late, addedId(1, 1, 1)));
    EXPECT_TRUE(holds(late, addedId(2, 1, 1)));
    ASSERT_EQ(KRF_CloseFile(&busy), 0);
    ASSERT_EQ(KRF_CloseFile(&late), 0);

    // Closing a member commits the group's transaction.
    ASSERT_EQ(KRF_BeginGroupTransaction(&pair.group), 0);
    for (int m = 0; m < 2; ++m) {
        Rec added(addedId(1, 2, 1), false);
        ASSERT_EQ(KRF_AddRecord(&pair.files[m], added.f), 0);
    }
    ASSERT_EQ(pair.close(), 0);
    EXPECT_TRUE(leftNothing());
    Pair again(m_dir.path());
    ASSERT_EQ(again.open(m_dir.path(), 3), 0);
    EXPECT_TRUE(holds(again.files[0], addedId(1, 2, 1)));
    EXPECT_TRUE(holds(again.files[1], addedId(1, 2, 1)));
    ASSERT_EQ(again.close(), 0);
    expectFilesCheckOut();
}

// Two processes write both files at once, one joining them in the other
// order: neither waits for the other for good, and every transaction of
// both is whole.
TEST_F(KrfSharedGroupTest, TwoProcessesWritingAtOnceBothCommitWhole)
{
    constexpr int kWriters = 2;
    const std::filesystem::path dir = m_dir.path();
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> writers;
    for (int w = 1; w <= kWriters; ++w) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            KRF_InitEngineState();
            ::close(go[1]);
            char byte = 0;
            if (KRF_SetBufferPages(8) != 0 || ::read(go[0], &byte, 1) != 0) {
                failWriter(2);
            }
            Pair pair(dir);
            if (pair.open(dir, 3, w == 2) != 0) {
                failWriter(3);
            }
            for (int t = 1; t <= kTransactions; ++t) {
                if (pair.runTransaction(w, t) != 0) {
                    failWriter(4);
                }
            }
            ::_exit(pair.close() == 0 ? 0 : 5);
        }
        ASSERT_GT(pid, 0);
        writers.push_back(pid);
    }
    // Both start together once the pipe closes.
    ::close(go[0]);
    ::close(go[1]);
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer ended with " << status;
    }
    Pair pair(dir);
    ASSERT_EQ(pair.open(dir, 3), 0);
    for (int w = 1; w <= kWriters; ++w) {
        for (int t = 1; t <= kTransactions; ++t) {
            EXPECT_EQ(seenOf(pair.files, w, t), Seen::Whole) << "writer " << w << " transaction " << t;
        }
    }
    ASSERT_EQ(pair.close(), 0);
    EXPECT_TRUE(leftNothing());
    expectFilesCheckOut();
}

// A writer in another process dies inside a group transaction whose pages
// reached the files: an opener that had both files open to write all along
// reads them as they were before it, and its own next change takes the
// dead writer's part back.
TEST_F(KrfSharedGroupTest, AWriterThatHadTheFilesOpenReadsNothingOfADeadWritersTransaction)
{
    const std::filesystem::path dir = m_dir.path();
    // A small pool reads the pages from the files again.
    ASSERT_EQ(KRF_SetBufferPages(4), 0);
    Pair survivor(dir);
    ASSERT_EQ(survivor.open(dir, 3), 0);
    ASSERT_EQ(seenOf(survivor.files, 1, 1), Seen::Absent);
    const pid_t pid = ::fork();
    if (pid == 0) {
        KRF_InitEngineState();
        // A small pool writes the transaction's pages to the files as it goes.
        if (KRF_SetBufferPages(8) != 0) {
            failWriter(2);
        }
        Pair dying(dir);
        if (dying.open(dir, 3) != 0 || KRF_BeginGroupTransaction(&dying.group) != 0) {
            failWriter(3);
        }
        for (int i = 1; i <= 8 * kAddsPerFile; ++i) {
            for (int m = 0; m < 2; ++m) {
                Rec r(addedId(1, 1, i), false);
                if (KRF_AddRecord(&dying.files[m], r.f) != 0) {
                    failWriter(4);
                }
            }
        }
        ::_exit(0);  // dies: nothing committed, nothing closed
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_TRUE(std::filesystem::exists(journal(0)) && std::filesystem::exists(journal(1)));
    ASSERT_NE(TestSupport::readBytes(path(0)), m_base[0]) << "nothing of the transaction reached the file";
    EXPECT_EQ(seenOf(survivor.files, 1, 1), Seen::Absent);
    for (int m = 0; m < 2; ++m) {
        for (std::int32_t id = 1; id <= kBaseRecords; ++id) {
            EXPECT_TRUE(holds(survivor.files[m], id)) << kFiles[m] << " record " << id;
        }
    }
    // Its own change takes the dead writer's part back first.
    ASSERT_EQ(KRF_BeginGroupTransaction(&survivor.group), 0);
    for (int m = 0; m < 2; ++m) {
        Rec r(addedId(2, 1, 1), false);
        ASSERT_EQ(KRF_AddRecord(&survivor.files[m], r.f), 0);
    }
    ASSERT_EQ(KRF_CommitGroup(&survivor.group), 0);
    EXPECT_EQ(seenOf(survivor.files, 1, 1), Seen::Absent);
    EXPECT_TRUE(holds(survivor.files[0], addedId(2, 1, 1)) && holds(survivor.files[1], addedId(2, 1, 1)));
    ASSERT_EQ(survivor.close(), 0);
    ASSERT_EQ(KRF_SetBufferPages(50), 0);
    EXPECT_TRUE(leftNothing());
    expectFilesCheckOut();
}

// The writer at level `GetParam()` killed before each of its calls.
class KrfSharedGroupKillSweepTest : public KrfSharedGroupTest, public ::testing::WithParamInterface<int> {};

// A quick local run asks for about this many kill points with
// FS_KILL_SWEEP=turn:N.
constexpr long kQuickKillPoints = 60;

TEST_P(KrfSharedGroupKillSweepTest, EachTransactionIsInBothFilesOrNeitherAfterAKill)
{
    const int level = GetParam();
    const std::filesystem::path dir = m_dir.path();
    TestSupport::KillSweep sweep(dir);
    sweep.quickOnRequest(kQuickKillPoints).before([this] { restore(); });
    int killed = 0;
    int leftCommitFiles = 0;
    const TestSupport::KillSweep::Run whole = sweep.sweep(
        [&] { runWriter(dir, level); },
        [&](const TestSupport::KillSweep::Run& run) {
            SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
            ++killed;
            leftCommitFiles += std::filesystem::exists(commitFile()) ? 1 : 0;
            const int committed = int(run.last(kCommitted));
            const auto allowed = [committed](int t, Seen seen) { return KrfTest::seenAfterKill(committed, t, seen); };
            // A reader in another process, before any writer came back.
            const std::vector<std::uint8_t> left[2] = {TestSupport::readBytes(path(0)),
                                                       TestSupport::readBytes(path(1))};
            const int read = readInAnotherProcess(dir);
            EXPECT_GE(read, 0) << "the reader could not read the files";
            for (int t = 1; read >= 0 && t <= kTransactions; ++t) {
                EXPECT_TRUE(allowed(t, digit(read, t))) << "the reader saw transaction " << t << " as "
                                                        << int(digit(read, t)) << ", " << committed << " committed";
            }
            for (int m = 0; m < 2; ++m) {
                EXPECT_EQ(TestSupport::readBytes(path(m)), left[m]) << "a reader wrote to " << kFiles[m];
            }
            // The next writer's group takes back what the dead one left
            // unfinished, its commit file with it.
            Pair next(dir);
            EXPECT_EQ(next.open(dir, level), 0);
            EXPECT_EQ(KRF_BeginGroupTransaction(&next.group), 0);
            for (int t = 1; t <= kTransactions; ++t) {
                const Seen seen = seenOf(next.files, 1, t);
                EXPECT_TRUE(allowed(t, seen))
                    << "transaction " << t << " found " << int(seen) << ", " << committed << " committed";
                if (read >= 0) {
                    EXPECT_EQ(seen, digit(read, t)) << "the writer found other files than the reader";
                }
            }
            EXPECT_FALSE(std::filesystem::exists(commitFile())) << "the dead writer's commit file stayed";
            for (int m = 0; m < 2; ++m) {
                Rec fresh(5000, false);
                EXPECT_EQ(KRF_AddRecord(&next.files[m], fresh.f), 0) << "the file takes new records";
            }
            EXPECT_EQ(KRF_CommitGroup(&next.group), 0);
            EXPECT_EQ(next.close(), 0);
            EXPECT_TRUE(leftNothing());
            expectFilesCheckOut();
            return !HasFailure();
        });
    EXPECT_EQ(whole.last(kCommitted), kTransactions);
    EXPECT_GT(killed, 0);
    EXPECT_GT(leftCommitFiles, 0) << "no kill left a commit file inside a transaction";
    std::printf("%d of %zu kill points tried\n", killed, whole.calls.size());
}

INSTANTIATE_TEST_SUITE_P(Levels, KrfSharedGroupKillSweepTest, ::testing::Values(1, 4),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace KrfSharedGroupTests
