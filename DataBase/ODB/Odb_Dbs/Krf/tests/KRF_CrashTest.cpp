// A writer killed before each of its file-changing calls, adding, updating
// or deleting records at every level: the file it leaves is opened to read
// (repaired in memory, the file untouched), then to write (repaired on disk,
// a level 4 file through the open for repair), and held against what the
// writer was told. Hand-made chains that loop and mutated files end in an
// error, never in an endless walk or a crash.
#include "KRF_PageChecker.h"
#include "KRF_SeenTransactions.h"
#include "KRF_TestFile.h"
#include "KillSweep.h"
#include "TestSupport.h"

#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"
#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"
#include "os/ReplaceFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDamagedFile = KRF_DAMAGED_FILE;
constexpr int kRecords = 150;

// The writer's table: a unique increasing id, a name shared by every tenth
// record, and a payload of 16 to 415 bytes (one to three chunks). An update
// gives a record version 1: another name (another key of index 2) and
// another payload; a rewrite gives version 2: another name and other
// payload bytes of the same length, so its image is written over the
// stored chunks in place.
const KRF_IndexDef kDefs[] = {{1, 3, nullptr}, {2, 0, nullptr}, {0, 0, nullptr}};

struct Rec {
    std::int32_t id = 0;
    char name[24] = {};
    std::uint8_t payload[420] = {};
    KRF_FieldDesc f[4];
    Rec(std::int32_t i, bool forRead, int version = 0)
        : id(i),
          f{{'L', 3, 'U', 4, 1, &id},
            {'S', 0, 'D', 24, 2, name},
            {'B', 'N', 'N', std::int16_t(forRead ? sizeof payload : payloadLength(i, version)), 0, payload},
            {'E', 0, 0, 0, 0, nullptr}}
    {
        if (!forRead) {
            std::snprintf(name, sizeof name, "name-%d", (i + version) % 10);
            for (int b = 0; b < payloadLength(i, version); ++b) {
                payload[b] = std::uint8_t(i * 31 + b + version * 7);
            }
        }
    }
    static int payloadLength(std::int32_t i, int version) { return 16 + ((i + (version == 1 ? 13 : 0)) * 7919) % 400; }
    bool sameAs(const Rec& other) const
    {
        return id == other.id && std::strcmp(name, other.name) == 0 && f[2].length == other.f[2].length &&
               std::memcmp(payload, other.payload, std::size_t(f[2].length)) == 0;
    }
};

enum class Change { Add, Update, Rewrite, Delete };

// The file before the writer: kBaseRecords records of version 0. The writer
// changes kChanged records: adds the ids after them, or updates or deletes
// every other one of them.
constexpr std::int32_t kBaseRecords = 60;
constexpr int kChanged = 24;
constexpr int kFlushEvery = 6;
constexpr int kWriterPoolPages = 8;

// Notes of the writer.
constexpr std::int32_t kDone = 1;      // value: changes that returned
constexpr std::int32_t kFlushed = 2;   // value: changes before the flush that returned

std::int32_t changedId(Change change, int k)
{
    return change == Change::Add ? kBaseRecords + k : 2 * k;
}

// The number of the change that touches `id`, 0 for none.
int changeOf(Change change, std::int32_t id)
{
    if (change == Change::Add) {
        return id > kBaseRecords ? id - kBaseRecords : 0;
    }
    return id % 2 == 0 && id / 2 <= kChanged ? id / 2 : 0;
}

// What a record can look like: absent, or present in a version.
constexpr int kAbsent = -1;

int versionBefore(Change change, int k)
{
    return change == Change::Add && k != 0 ? kAbsent : 0;
}

int versionAfter(Change change, int k)
{
    if (k == 0) {
        return 0;
    }
    switch (change) {
    case Change::Add: return 0;
    case Change::Update: return 1;
    case Change::Rewrite: return 2;
    case Change::Delete: break;
    }
    return kAbsent;
}

using KrfTest::failWriter;

// `mode`: the open's mode letter; a shared writer changes records it has
// not locked.
void runChangeWriter(const std::string& path, Change change, int level, char mode)
{
    // A small pool evicts pages while records change, so that below level
    // 3 pages also reach the file between flushes, in whatever order.
    if (KRF_SetBufferPages(kWriterPoolPages) != 0) {
        failWriter(2);
    }
    KRF_Context ctx;
    std::uint8_t buffer[2048];
    if (KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, mode, 2, kDefs) != 0 ||
        KRF_SetSecurityLevel(&ctx, level) != 0) {
        failWriter(3);
    }
    ctx.writeUnlocked = 1;
    for (int k = 1; k <= kChanged; ++k) {
        std::int32_t id = changedId(change, k);
        int rc = 0;
        if (change == Change::Add) {
            Rec r(id, false);
            rc = KRF_AddRecord(&ctx, r.f);
        } else if ((rc = KRF_FindKey(&ctx, 1, &id, 'N', 1)) == 0) {
            Rec r(id, change == Change::Delete, versionAfter(change, k));
            rc = change == Change::Delete ? KRF_DeleteCurrent(&ctx, r.f) : KRF_UpdateCurrent(&ctx, r.f);
        }
        if (rc != 0) {
            failWriter(4);
        }
        TestSupport::KillSweep::note(kDone, k);
        if (level < 3 && k % kFlushEvery == 0) {
            if (KRF_FlushFile(&ctx) != 0) {
                failWriter(5);
            }
            TestSupport::KillSweep::note(kFlushed, k);
        }
    }
    if (KRF_CloseFile(&ctx) != 0) {
        failWriter(6);
    }
}

// Notes of the writer of one change that may fail: the answers to it and
// to the change after it.
constexpr std::int32_t kFirstResult = 3;
constexpr std::int32_t kSecondResult = 4;
constexpr std::int32_t kFlushResult = 5;
constexpr std::int32_t kThirdResult = 6;

// Where that writer stops (exits), so that the test can count the calls
// before and of the first change.
enum class Stop { AfterSetUp, AfterFirst, Never };

// Makes change 1, one of whose file-changing calls may be made to fail, then
// change 2, which is to work, and closes the file. Below level 2 change 1 is
// followed by a flush, which makes its calls where an exclusive writer keeps
// the change in memory. `mode`: the open's mode letter; a shared writer
// changes records it has not locked.
void runFailingChangeWriter(const std::string& path, char mode, Change change, int level, Stop stop)
{
    if (KRF_SetBufferPages(kWriterPoolPages) != 0) {
        failWriter(2);
    }
    KRF_Context ctx;
    std::uint8_t buffer[2048];
    if (KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, mode, 2, kDefs) != 0 ||
        KRF_SetSecurityLevel(&ctx, level) != 0) {
        failWriter(3);
    }
    ctx.writeUnlocked = 1;
    const auto make = [&](int k) {
        std::int32_t id = changedId(change, k);
        if (change == Change::Add) {
            Rec r(id, false);
            return KRF_AddRecord(&ctx, r.f);
        }
        const int found = KRF_FindKey(&ctx, 1, &id, 'N', 1);
        if (found != 0) {
            return found;
        }
        Rec r(id, change == Change::Delete, versionAfter(change, k));
        return change == Change::Delete ? KRF_DeleteCurrent(&ctx, r.f) : KRF_UpdateCurrent(&ctx, r.f);
    };
    if (stop == Stop::AfterSetUp) {
        ::_exit(0);
    }
    TestSupport::KillSweep::note(kFirstResult, make(1));
    if (level < 2) {
        TestSupport::KillSweep::note(kFlushResult, KRF_FlushFile(&ctx));
    }
    if (stop == Stop::AfterFirst) {
        ::_exit(0);
    }
    TestSupport::KillSweep::note(kSecondResult, make(2));
    if (KRF_CloseFile(&ctx) != 0) {
        failWriter(6);
    }
}

using SweepParam = std::tuple<Change, int>;

class KrfKillSweepTest : public ::testing::TestWithParam<SweepParam> {
protected:
    void SetUp() override
    {
        // The file the writer starts from, made once and laid out again
        // before every run.
        ASSERT_TRUE(KrfTest::createFileOfRecords<Rec>(m_path, kDefs, kBaseRecords, 0));
        m_base = TestSupport::readBytes(m_path);
    }

    Change change() const { return std::get<0>(GetParam()); }
    int level() const { return std::get<1>(GetParam()); }

    // Every record as the writer's notes allow it; every key of both indices
    // leads to a readable record, each record once.
    void verifyRecords(KRF_Context& ctx, const TestSupport::KillSweep::Run& run)
    {
        const auto done = int(run.last(kDone));
        // Below level 3 an exclusive writer's change is kept once a flush
        // after it returned; a shared writer's once it returned.
        const int kept = level() >= 3 || m_shared ? done : int(run.last(kFlushed));
        verifyRecords(ctx, [&](int k) -> std::set<int> {
            if (k == 0 || k <= kept) {
                return {versionAfter(change(), k)};
            }
            if (k <= done + 1) {
                return {versionBefore(change(), k), versionAfter(change(), k)};
            }
            return {versionBefore(change(), k)};
        });
    }

    // The same, with the versions each change `k` (0: none) may have left.
    void verifyRecords(KRF_Context& ctx, const std::function<std::set<int>(int k)>& versions)
    {
        std::int32_t present = 0;
        for (std::int32_t id = 1; id <= kBaseRecords + (change() == Change::Add ? kChanged : 0); ++id) {
            SCOPED_TRACE("record " + std::to_string(id));
            const int k = changeOf(change(), id);
            const std::set<int> allowed = versions(k);
            int seen = kAbsent;
            const int found = KRF_FindKey(&ctx, 1, &id, 'N', 1);
            if (found == 0) {
                Rec back(0, true);
                ASSERT_EQ(KRF_ReadCurrent(&ctx, back.f), 0);
                seen = -2;
                for (const int version : {0, 1, 2}) {
                    if (back.sameAs(Rec(id, false, version))) {
                        seen = version;
                    }
                }
                ASSERT_NE(seen, -2) << "a record that is neither version";
                ++present;
            } else {
                ASSERT_EQ(found, -1);
            }
            EXPECT_EQ(allowed.count(seen), 1u) << "found version " << seen << " of change " << k;
        }
        ASSERT_EQ(KRF_GetRecordCount(&ctx), 0);
        EXPECT_EQ(ctx.recordNumber, present);
        for (const int index : {1, 2}) {
            std::set<std::int32_t> ids;
            int entries = 0;
            int step = KRF_ReadSequential(&ctx, index, 3);
            for (; step == 0 && entries <= 4 * kRecords; step = KRF_ReadSequential(&ctx, index, 1)) {
                Rec back(0, true);
                ASSERT_EQ(KRF_ReadCurrent(&ctx, back.f), 0) << "entry " << entries << " of index " << index;
                if (index == 2) {
                    char key[24] = {};
                    ASSERT_EQ(KRF_GetCurrentKey(&ctx, 2, key, sizeof key), 0);
                    EXPECT_STREQ(key, back.name) << "a key of index 2 that is not its record's name";
                }
                ids.insert(back.id);
                ++entries;
            }
            ASSERT_EQ(step, -1) << "scan of index " << index << " ended with " << step;
            EXPECT_EQ(entries, present) << "entries of index " << index;
            EXPECT_EQ(int(ids.size()), present) << "records of index " << index;
        }
    }

    void check(const TestSupport::KillSweep::Run& run)
    {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        KRF_Context ctx;
        std::uint8_t buffer[2048];
        const std::vector<std::uint8_t> left = TestSupport::readBytes(m_path);
        const bool journalLeft = std::filesystem::exists(m_journal);
        // A reader repairs in memory and writes nothing; at level 4 a plain
        // open of an interrupted file is refused, and the open for repair
        // reads it.
        const int read = KRF_OpenFileEx(&ctx, m_path.c_str(), buffer, sizeof buffer, 'E', 1, kDefs);
        const bool interrupted = level() == 4 && read == KRF_INTERRUPTED;
        if (interrupted) {
            EXPECT_EQ(KRF_OpenFileEx(&ctx, m_path.c_str(), buffer, sizeof buffer, 'E', 2, kDefs), KRF_INTERRUPTED);
            ASSERT_EQ(KRF_OpenFileForRepair(&ctx, m_path.c_str(), buffer, sizeof buffer, 1, kDefs), 0);
        } else {
            ASSERT_EQ(read, 0);
        }
        ASSERT_NO_FATAL_FAILURE(verifyRecords(ctx, run));
        EXPECT_EQ(ctx.repairedAtOpen, 0) << "a reader repaired on disk";
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
        EXPECT_EQ(TestSupport::readBytes(m_path), left) << "a reader wrote to the file";
        EXPECT_EQ(std::filesystem::exists(m_journal), journalLeft);

        // A writer repairs on disk.
        const int opened = interrupted ? KRF_OpenFileForRepair(&ctx, m_path.c_str(), buffer, sizeof buffer, 2, kDefs)
                                       : KRF_OpenFileEx(&ctx, m_path.c_str(), buffer, sizeof buffer, 'E', 2, kDefs);
        ASSERT_EQ(opened, 0);
        ASSERT_NO_FATAL_FAILURE(verifyRecords(ctx, run));
        // The file takes new records.
        Rec fresh(kRecords + 1, false);
        EXPECT_EQ(KRF_AddRecord(&ctx, fresh.f), 0);
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
        EXPECT_FALSE(std::filesystem::exists(m_journal));
        const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path.string());
        EXPECT_TRUE(checked.ok()) << checked.report();
    }

    // Kills a writer that opens with `mode` before each of its calls.
    void sweepKilledWriter(char mode);

    bool m_shared = false;
    TestSupport::TempDir m_dir{"krfcrash"};
    std::filesystem::path m_path = m_dir / "crash.x01";
    std::filesystem::path m_journal = m_dir / ".crash.x01.jnl";
    std::vector<std::uint8_t> m_base;
};

// Every kill point of every case (65 to 311 of them) is tried; a quick
// local run asks for about this many per case with FS_KILL_SWEEP=turn:N.
constexpr long kQuickKillPoints = 50;
// A shared writer journals every operation, so it makes about three times
// the calls of an exclusive one, in the same few kinds each operation: its
// sweep kills before this many of them (spread over the run, or a turn's),
// and before the first call of each kind the sample missed, so that every
// kind of call it makes is tried in every run; FS_KILL_SWEEP=full tries
// them all.
constexpr long kSharedKillPoints = 120;
// Kill points of the sweep whose check opens a copy.
constexpr long kCopyKillPoints = 30;

// The kind of a call: the call and the names of the files it changes,
// without their folder.
std::string callKind(const std::string& call, const std::filesystem::path& dir)
{
    std::string kind = call;
    const std::string folder = dir.string() + "/";
    for (std::size_t at = kind.find(folder); at != std::string::npos; at = kind.find(folder, at)) {
        kind.erase(at, folder.size());
    }
    return kind;
}

TEST_P(KrfKillSweepTest, EveryChangeIsWholeOrUndoneAfterAKill)
{
    sweepKilledWriter('E');
}

// A shared writer writes every page back at the end of each operation: an
// operation that returned is kept, one cut short is undone.
TEST_P(KrfKillSweepTest, EveryChangeOfASharedWriterIsWholeOrUndoneAfterAKill)
{
    if (level() == 2 || level() == 3) {
        GTEST_SKIP() << "a shared writer works at level 1 there";
    }
    m_shared = true;
    sweepKilledWriter('S');
}

// A copy of the file and its journal made after the kill (new inodes, as
// a backup or a transfer of the job's folder makes them) opens to the same
// records as the file left in place.
TEST_P(KrfKillSweepTest, ACopyOfWhatAKilledWriterLeftOpensAlike)
{
    TestSupport::KillSweep sweep(m_dir.path());
    sweep.budget(kCopyKillPoints).before([this] {
        std::filesystem::remove(m_journal);
        TestSupport::writeBytes(m_path, m_base);
    });
    const std::string path = m_path.string();
    int journals = 0;
    sweep.sweep([&] { runChangeWriter(path, change(), level(), 'E'); },
                [&](const TestSupport::KillSweep::Run& run) {
                    for (const std::filesystem::path& file : {m_path, m_journal}) {
                        if (std::filesystem::exists(file)) {
                            const std::filesystem::path copy = file.string() + ".copy";
                            std::filesystem::copy_file(file, copy);
                            std::filesystem::rename(copy, file);
                        }
                    }
                    journals += std::filesystem::exists(m_journal) ? 1 : 0;
                    check(run);
                    return !HasFatalFailure();
                });
    EXPECT_GT(journals, 0) << "no kill left a journal to copy";
}

void KrfKillSweepTest::sweepKilledWriter(char mode)
{
    TestSupport::KillSweep sweep(m_dir.path());
    if (m_shared) {
        sweep.budget(kSharedKillPoints);
    } else {
        sweep.quickOnRequest(kQuickKillPoints);
    }
    sweep.before([this] {
        std::filesystem::remove(m_journal);
        TestSupport::writeBytes(m_path, m_base);
    });
    const std::string path = m_path.string();
    const auto writer = [&] { runChangeWriter(path, change(), level(), mode); };
    int killed = 0;
    const auto checkKilled = [&](const TestSupport::KillSweep::Run& run) {
        ++killed;
        check(run);
        return !HasFatalFailure();
    };
    const TestSupport::KillSweep::Run whole = sweep.sweep(writer, checkKilled);
    EXPECT_EQ(whole.last(kDone), kChanged);
    EXPECT_GT(killed, 0);
    if (m_shared && !HasFatalFailure()) {
        std::set<std::string> tried;
        for (const long point : sweep.killPoints(long(whole.calls.size()))) {
            tried.insert(callKind(whole.calls[std::size_t(point - 1)], m_dir.path()));
        }
        for (std::size_t n = 0; n < whole.calls.size(); ++n) {
            if (tried.insert(callKind(whole.calls[n], m_dir.path())).second) {
                const TestSupport::KillSweep::Run run = sweep.run(long(n + 1), writer);
                ASSERT_TRUE(run.killed()) << "the writer made fewer calls than its counting run";
                ASSERT_TRUE(checkKilled(run));
            }
        }
    }
    std::printf("%d of %zu kill points tried\n", killed, whole.calls.size());
}

// The open that repairs what a killed writer left, as the check's writer
// makes it, then the close.
void runRepairingOpen(const std::string& path, int level)
{
    KRF_Context ctx;
    std::uint8_t buffer[2048];
    int rc = KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 2, kDefs);
    if (level == 4 && rc == KRF_INTERRUPTED) {
        rc = KRF_OpenFileForRepair(&ctx, path.c_str(), buffer, sizeof buffer, 2, kDefs);
    }
    if (rc != 0) {
        failWriter(7);
    }
    if (KRF_CloseFile(&ctx) != 0) {
        failWriter(8);
    }
}

// The writer killed before each of its calls, then the open that repairs
// what it left killed before each of the repair's calls: the next open
// finishes the repair, and finds every record as the writer was told.
class KrfRepairKillSweepTest : public KrfKillSweepTest {};

// A sample of the pairs in every run, turning with FS_KILL_SWEEP=turn:N so
// that consecutive turns try every pair; FS_KILL_SWEEP=full tries them all.
constexpr long kWriterKillPoints = 12;
constexpr long kRepairKillPoints = 12;

TEST_P(KrfRepairKillSweepTest, ARepairKilledAnywhereIsFinishedByTheNextOpen)
{
    TestSupport::KillSweep writerSweep(m_dir.path());
    writerSweep.budget(kWriterKillPoints).before([this] {
        std::filesystem::remove(m_journal);
        TestSupport::writeBytes(m_path, m_base);
    });
    // What each kill of the writer left: the file, its journal, the notes.
    struct Left {
        TestSupport::KillSweep::Run run;
        std::vector<std::uint8_t> file;
        std::optional<std::vector<std::uint8_t>> journal;
    };
    std::vector<Left> lefts;
    const std::string path = m_path.string();
    const TestSupport::KillSweep::Run whole = writerSweep.sweep(
        [&] { runChangeWriter(path, change(), level(), 'E'); },
        [&](const TestSupport::KillSweep::Run& run) {
            Left left{run, TestSupport::readBytes(m_path), std::nullopt};
            if (std::filesystem::exists(m_journal)) {
                left.journal = TestSupport::readBytes(m_journal);
            }
            lefts.push_back(std::move(left));
            return true;
        });
    ASSERT_EQ(whole.last(kDone), kChanged);
    long pairs = 0;
    long repairCalls = 0;
    for (const Left& left : lefts) {
        SCOPED_TRACE("writer killed before call " + std::to_string(left.run.killedBefore) + ": " +
                     left.run.killedCall());
        TestSupport::KillSweep repairSweep(m_dir.path());
        repairSweep.budget(kRepairKillPoints).turnAfter(writerSweep, long(whole.calls.size())).before([&] {
            std::filesystem::remove(m_journal);
            TestSupport::writeBytes(m_path, left.file);
            if (left.journal) {
                TestSupport::writeBytes(m_journal, *left.journal);
            }
        });
        const TestSupport::KillSweep::Run repair = repairSweep.sweep(
            [&] { runRepairingOpen(path, level()); },
            [&](const TestSupport::KillSweep::Run&) {
                ++pairs;
                check(left.run);
                return !HasFatalFailure();
            });
        repairCalls += long(repair.calls.size());
        if (HasFatalFailure()) {
            return;
        }
    }
    std::printf("%zu writer kill points of %zu, %ld repair kill points of %ld\n", lefts.size(), whole.calls.size(),
                pairs, repairCalls);
}

std::string changeName(Change change)
{
    switch (change) {
    case Change::Add: return "Add";
    case Change::Update: return "Update";
    case Change::Rewrite: return "Rewrite";
    case Change::Delete: break;
    }
    return "Delete";
}

class KrfFailedCallTest : public KrfKillSweepTest {
protected:
    // Each file-changing call of one change of a writer that opens with
    // `mode` is made to fail in turn, the writer going on. The change is
    // whole when it answered 0 and not there at all when it answered a
    // failure: the record, its keys and the pages read as before it (an
    // update of another length takes the record's chunks away before it
    // writes the new ones, one of the same length writes over them in
    // place). A change that answered 0 stays when a call of the flush after
    // it fails. The change after it works, and the closed file checks out
    // page by page.
    void failEachCallOfOneChange(char mode);
};

TEST_P(KrfFailedCallTest, AChangeWhoseCallFailsIsWholeOrNotThere)
{
    failEachCallOfOneChange('E');
}

// A shared writer writes every page back at the end of each operation, and
// pages the pool lets go of on the way.
TEST_P(KrfFailedCallTest, AChangeOfASharedWriterWhoseCallFailsIsWholeOrNotThere)
{
    if (level() == 2 || level() == 3) {
        GTEST_SKIP() << "a shared writer works at level 1 there";
    }
    failEachCallOfOneChange('S');
}

void KrfFailedCallTest::failEachCallOfOneChange(char mode)
{
    if (change() == Change::Update || change() == Change::Rewrite) {
        ASSERT_EQ(change() == Change::Rewrite,
                  Rec::payloadLength(changedId(change(), 1), 0) ==
                      Rec::payloadLength(changedId(change(), 1), versionAfter(change(), 1)));
    }
    TestSupport::KillSweep sweep(m_dir.path());
    sweep.before([this] {
        std::filesystem::remove(m_journal);
        TestSupport::writeBytes(m_path, m_base);
    });
    const std::string path = m_path.string();
    const auto writer = [&](Stop stop) {
        return [&, stop] { runFailingChangeWriter(path, mode, change(), level(), stop); };
    };
    const auto setUpCalls = long(sweep.run(0, writer(Stop::AfterSetUp)).calls.size());
    const auto firstCalls = long(sweep.run(0, writer(Stop::AfterFirst)).calls.size());
    const TestSupport::KillSweep::Run whole = sweep.run(0, writer(Stop::Never));
    ASSERT_EQ(whole.last(kFirstResult, -1), 0);
    ASSERT_EQ(whole.last(kSecondResult, -1), 0);
    ASSERT_GT(firstCalls, setUpCalls) << "change 1 makes no file-changing call to fail";
    for (long call = setUpCalls + 1; call <= firstCalls; ++call) {
        SCOPED_TRACE("failed call " + std::to_string(call) + ": " + whole.calls[std::size_t(call - 1)]);
        const TestSupport::KillSweep::Run failed = sweep.failCall(call, EIO).run(0, writer(Stop::Never));
        const bool kept = failed.last(kFirstResult, -1) == 0;
        EXPECT_EQ(failed.last(kSecondResult, -1), 0)
            << "the change after the one that answered " << failed.last(kFirstResult, -1)
            << ", its flush " << failed.last(kFlushResult, 0);
        KRF_Context ctx;
        std::uint8_t buffer[2048];
        ASSERT_EQ(KRF_OpenFileEx(&ctx, m_path.c_str(), buffer, sizeof buffer, 'E', 1, kDefs), 0);
        const auto versions = [&](int k) -> std::set<int> {
            if (k == 1) {
                return {kept ? versionAfter(change(), 1) : versionBefore(change(), 1)};
            }
            return {k == 2 ? versionAfter(change(), 2) : versionBefore(change(), k)};
        };
        ASSERT_NO_FATAL_FAILURE(verifyRecords(ctx, versions));
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
        EXPECT_FALSE(std::filesystem::exists(m_journal));
        const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path.string());
        EXPECT_TRUE(checked.ok()) << checked.report();
        if (HasFatalFailure()) {
            return;
        }
    }
}

// Where the writers of the marker tests stop (exit).
enum class Turn { AfterFirstOfA, AfterB, Never };

// Two shared writers of one file, A and B: A adds record 1, B record 2, A
// record 3, then both close. The answers go to the notes of the first,
// second and third change.
void runTwoSharedWriters(const std::string& path, int level, Turn stop)
{
    if (KRF_SetBufferPages(kWriterPoolPages) != 0) {
        failWriter(2);
    }
    KRF_Context a;
    KRF_Context b;
    std::uint8_t bufferA[2048];
    std::uint8_t bufferB[2048];
    if (KRF_OpenFileEx(&a, path.c_str(), bufferA, sizeof bufferA, 'S', 2, kDefs) != 0 ||
        KRF_SetSecurityLevel(&a, level) != 0 ||
        KRF_OpenFileEx(&b, path.c_str(), bufferB, sizeof bufferB, 'S', 2, kDefs) != 0 ||
        KRF_SetSecurityLevel(&b, level) != 0) {
        failWriter(3);
    }
    const auto add = [](KRF_Context& ctx, int k) {
        Rec r(changedId(Change::Add, k), false);
        return KRF_AddRecord(&ctx, r.f);
    };
    TestSupport::KillSweep::note(kFirstResult, add(a, 1));
    if (stop == Turn::AfterFirstOfA) {
        ::_exit(0);
    }
    TestSupport::KillSweep::note(kSecondResult, add(b, 2));
    if (stop == Turn::AfterB) {
        ::_exit(0);
    }
    TestSupport::KillSweep::note(kThirdResult, add(a, 3));
    if (KRF_CloseFile(&b) != 0 || KRF_CloseFile(&a) != 0) {
        failWriter(6);
    }
}

// The marker word that tells an open to check the file, when a write of it
// fails. Adds only.
class KrfMarkerClearTest : public KrfKillSweepTest {};

// Clearing the marker is the last call of a change of a shared writer and
// of the flush after a change of an exclusive one below level 2, after the
// change is stored: a clear that fails does not make them failures. The
// marker stays until the file is next settled: the next change clears it,
// the close does.
TEST_P(KrfMarkerClearTest, AFailedClearAfterAStoredChangeFailsNothing)
{
    const std::string path = m_path.string();
    for (const char mode : {'S', 'E'}) {
        SCOPED_TRACE(std::string("mode ") + mode);
        TestSupport::KillSweep sweep(m_dir.path());
        sweep.before([this] {
            std::filesystem::remove(m_journal);
            TestSupport::writeBytes(m_path, m_base);
        });
        const auto writer = [&](Stop stop) {
            return [&, stop] { runFailingChangeWriter(path, mode, Change::Add, level(), stop); };
        };
        const auto firstCalls = long(sweep.run(0, writer(Stop::AfterFirst)).calls.size());
        const TestSupport::KillSweep::Run whole = sweep.run(0, writer(Stop::Never));
        ASSERT_EQ(whole.calls.at(std::size_t(firstCalls - 1)), "pwrite64 " + path) << "the clear is not the last call";
        const TestSupport::KillSweep::Run failed = sweep.failCall(firstCalls, EIO).run(0, writer(Stop::Never));
        EXPECT_EQ(failed.last(kFirstResult, -1), 0);
        EXPECT_EQ(failed.last(kFlushResult, 0), 0);
        EXPECT_EQ(failed.last(kSecondResult, -1), 0);
        KRF_Context ctx;
        std::uint8_t buffer[2048];
        ASSERT_EQ(KRF_OpenFileEx(&ctx, m_path.c_str(), buffer, sizeof buffer, 'E', 1, kDefs), 0);
        ASSERT_NO_FATAL_FAILURE(verifyRecords(ctx, [](int k) -> std::set<int> {
            return {k <= 2 ? versionAfter(Change::Add, k) : versionBefore(Change::Add, k)};
        }));
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
        EXPECT_FALSE(std::filesystem::exists(m_journal));
        const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(path);
        EXPECT_TRUE(checked.ok()) << checked.report();
    }
}

// A shared writer whose clear failed, and another that changed the file
// after it (setting and clearing the marker itself): the first one's next
// change sets the marker again before it writes, so that killed before any
// of that change's calls it leaves a file its journal takes back.
TEST_P(KrfMarkerClearTest, AWriterComingBetweenLeavesTheMarkerToBeSetAgain)
{
    const std::string path = m_path.string();
    TestSupport::KillSweep sweep(m_dir.path());
    sweep.before([this] {
        std::filesystem::remove(m_journal);
        TestSupport::writeBytes(m_path, m_base);
    });
    const auto writer = [&](Turn stop) { return [&, stop] { runTwoSharedWriters(path, level(), stop); }; };
    const auto firstCalls = long(sweep.run(0, writer(Turn::AfterFirstOfA)).calls.size());
    const auto betweenCalls = long(sweep.run(0, writer(Turn::AfterB)).calls.size());
    const TestSupport::KillSweep::Run whole = sweep.run(0, writer(Turn::Never));
    ASSERT_EQ(whole.calls.at(std::size_t(firstCalls - 1)), "pwrite64 " + path) << "the clear is not the last call";
    sweep.failCall(firstCalls, EIO);
    const TestSupport::KillSweep::Run unkilled = sweep.run(0, writer(Turn::Never));
    ASSERT_EQ(unkilled.last(kThirdResult, -1), 0);
    const auto thirdCalls = long(unkilled.calls.size());
    for (long call = betweenCalls + 1; call <= thirdCalls; ++call) {
        const TestSupport::KillSweep::Run run = sweep.run(call, writer(Turn::Never));
        if (!run.killed()) {
            break;
        }
        SCOPED_TRACE("killed before call " + std::to_string(call) + ": " + run.killedCall());
        ASSERT_EQ(run.last(kFirstResult, -1), 0);
        ASSERT_EQ(run.last(kSecondResult, -1), 0);
        const bool third = run.last(kThirdResult, -1) == 0;
        KRF_Context ctx;
        std::uint8_t buffer[2048];
        ASSERT_EQ(KRF_OpenFileEx(&ctx, m_path.c_str(), buffer, sizeof buffer, 'E', 2, kDefs), 0);
        ASSERT_NO_FATAL_FAILURE(verifyRecords(ctx, [third](int k) -> std::set<int> {
            if (k == 3 && !third) {
                return {versionBefore(Change::Add, 3), versionAfter(Change::Add, 3)};
            }
            return {k <= 3 ? versionAfter(Change::Add, k) : versionBefore(Change::Add, k)};
        }));
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
        const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(path);
        ASSERT_TRUE(checked.ok()) << checked.report();
    }
}

// A shared writer that dies in the middle of one change while another
// shared opener of the file, in the test process, stays open: the survivor
// then makes a change of its own and reads the file.
class KrfSurvivorTest : public KrfKillSweepTest {
protected:
    void TearDown() override { closeSurvivor(); }

    // `access` 2 for a writer, 1 for a reader.
    void openSurvivor(int access = 2)
    {
        ASSERT_EQ(
            KRF_OpenFileEx(&m_survivor, m_path.c_str(), m_survivorBuffer, sizeof m_survivorBuffer, 'S', access, kDefs),
            0);
        m_survivorOpen = true;
        if (access == 1) {
            return;
        }
        ASSERT_EQ(KRF_SetSecurityLevel(&m_survivor, level()), 0);
        m_survivor.writeUnlocked = 1;
    }

    void closeSurvivor()
    {
        if (m_survivorOpen) {
            m_survivorOpen = false;
            EXPECT_EQ(KRF_CloseFile(&m_survivor), 0);
        }
    }

    // The records as the dead writer's change 1 and the survivor's change 2
    // may have left them.
    std::function<std::set<int>(int)> versionsAfterSurvivor(const TestSupport::KillSweep::Run& run) const
    {
        const bool done = run.last(kDone) == 1;
        return [this, done](int k) -> std::set<int> {
            if (k == 1 && !done) {
                return {versionBefore(change(), 1), versionAfter(change(), 1)};
            }
            return {k <= 2 ? versionAfter(change(), k) : versionBefore(change(), k)};
        };
    }

    void checkSurvivor(const TestSupport::KillSweep::Run& run)
    {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        // The survivor makes change 2 and reads every record.
        std::int32_t id = changedId(change(), 2);
        int rc = 0;
        if (change() == Change::Add) {
            Rec r(id, false);
            rc = KRF_AddRecord(&m_survivor, r.f);
        } else if ((rc = KRF_FindKey(&m_survivor, 1, &id, 'N', 1)) == 0) {
            Rec r(id, change() == Change::Delete, versionAfter(change(), 2));
            rc = change() == Change::Delete ? KRF_DeleteCurrent(&m_survivor, r.f) : KRF_UpdateCurrent(&m_survivor, r.f);
        }
        ASSERT_EQ(rc, 0) << "the survivor's change";
        ASSERT_NO_FATAL_FAILURE(verifyRecords(m_survivor, versionsAfterSurvivor(run)));
        closeSurvivor();
        // A fresh open finds the same.
        KRF_Context ctx;
        std::uint8_t buffer[2048];
        ASSERT_EQ(KRF_OpenFileEx(&ctx, m_path.c_str(), buffer, sizeof buffer, 'E', 2, kDefs), 0);
        ASSERT_NO_FATAL_FAILURE(verifyRecords(ctx, versionsAfterSurvivor(run)));
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
        const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path.string());
        EXPECT_TRUE(checked.ok()) << checked.report();
    }

    // A shared writer that makes change 1 and dies without closing.
    void runDyingSharedWriter(const std::string& path, int writerLevel) const
    {
        KRF_InitEngineState();  // the survivor's pool is the test process's, not the writer's
        if (KRF_SetBufferPages(kWriterPoolPages) != 0) {
            failWriter(2);
        }
        KRF_Context ctx;
        std::uint8_t buffer[2048];
        if (KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'S', 2, kDefs) != 0 ||
            KRF_SetSecurityLevel(&ctx, writerLevel) != 0) {
            failWriter(3);
        }
        ctx.writeUnlocked = 1;
        std::int32_t id = changedId(change(), 1);
        int rc = 0;
        if (change() == Change::Add) {
            Rec r(id, false);
            rc = KRF_AddRecord(&ctx, r.f);
        } else if ((rc = KRF_FindKey(&ctx, 1, &id, 'N', 1)) == 0) {
            Rec r(id, change() == Change::Delete, versionAfter(change(), 1));
            rc = change() == Change::Delete ? KRF_DeleteCurrent(&ctx, r.f) : KRF_UpdateCurrent(&ctx, r.f);
        }
        if (rc != 0) {
            failWriter(4);
        }
        TestSupport::KillSweep::note(kDone, 1);
        // Dies without closing: the survivor's slot and locks are all that is left.
        ::_exit(0);
    }

    KRF_Context m_survivor;
    std::uint8_t m_survivorBuffer[2048] = {};
    bool m_survivorOpen = false;
};

// The dead writer's change is taken back whole or kept whole, before the
// survivor's change is made on top of it.
TEST_P(KrfSurvivorTest, ASharedWriterDyingInAChangeLeavesItWholeOrUndoneToAnOpenerThatStays)
{
    TestSupport::KillSweep sweep(m_dir.path());
    sweep.before([this] {
        closeSurvivor();
        std::filesystem::remove(m_journal);
        TestSupport::writeBytes(m_path, m_base);
        openSurvivor();
    });
    const std::string path = m_path.string();
    const int writerLevel = level();
    int killed = 0;
    const TestSupport::KillSweep::Run whole = sweep.sweep(
        [&] { runDyingSharedWriter(path, writerLevel); },
        [&](const TestSupport::KillSweep::Run& run) {
            ++killed;
            checkSurvivor(run);
            return !HasFatalFailure();
        });
    EXPECT_EQ(whole.last(kDone), 1);
    EXPECT_GT(killed, 0);
    std::printf("%d of %zu kill points tried\n", killed, whole.calls.size());
}

// A reader that stays open reads the dead writer's change whole or not at
// all, before a writer takes it back and after.
TEST_P(KrfSurvivorTest, ASharedWriterDyingInAChangeLeavesItWholeOrAbsentToAReaderThatStays)
{
    // A writer open beside the reader takes the change back with its own.
    KRF_Context writer;
    std::uint8_t writerBuffer[2048];
    bool writerOpen = false;
    const auto closeWriter = [&] {
        if (writerOpen) {
            writerOpen = false;
            EXPECT_EQ(KRF_CloseFile(&writer), 0);
        }
    };
    TestSupport::KillSweep sweep(m_dir.path());
    sweep.before([&] {
        closeSurvivor();
        closeWriter();
        std::filesystem::remove(m_journal);
        TestSupport::writeBytes(m_path, m_base);
        openSurvivor(1);
        ASSERT_EQ(KRF_OpenFileEx(&writer, m_path.c_str(), writerBuffer, sizeof writerBuffer, 'S', 2, kDefs), 0);
        writerOpen = true;
        ASSERT_EQ(KRF_SetSecurityLevel(&writer, level()), 0);
        writer.writeUnlocked = 1;
    });
    const std::string path = m_path.string();
    const int writerLevel = level();
    bool readThroughJournal = false;
    sweep.sweep([&] { runDyingSharedWriter(path, writerLevel); },
                [&](const TestSupport::KillSweep::Run& run) {
                    SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
                    const bool done = run.last(kDone) == 1;
                    const auto versions = [&](int k) -> std::set<int> {
                        if (k == 1) {
                            return done ? std::set<int>{versionAfter(change(), 1)}
                                        : std::set<int>{versionBefore(change(), 1), versionAfter(change(), 1)};
                        }
                        return {versionBefore(change(), k)};
                    };
                    readThroughJournal = readThroughJournal || std::filesystem::exists(m_journal);
                    verifyRecords(m_survivor, versions);
                    if (HasFatalFailure()) {
                        return false;
                    }
                    Rec fresh(kRecords + 1, false);
                    EXPECT_EQ(KRF_AddRecord(&writer, fresh.f), 0);
                    Rec gone(kRecords + 1, true);
                    EXPECT_EQ(KRF_DeleteCurrent(&writer, gone.f), 0);
                    verifyRecords(m_survivor, versions);
                    return !HasFatalFailure();
                });
    closeWriter();
    EXPECT_TRUE(readThroughJournal) << "no kill left a journal";
}

// A shared writer works at level 1 at levels 2 and 3; at level 4 a change
// cut short is refused until the file is repaired.
INSTANTIATE_TEST_SUITE_P(Changes, KrfSurvivorTest,
                         ::testing::Combine(::testing::Values(Change::Add, Change::Update, Change::Rewrite,
                                                              Change::Delete),
                                            ::testing::Values(0, 1)),
                         [](const auto& info) {
                             return changeName(std::get<0>(info.param)) + "Level" +
                                    std::to_string(std::get<1>(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(Adds, KrfMarkerClearTest,
                         ::testing::Combine(::testing::Values(Change::Add), ::testing::Values(0, 1)),
                         [](const auto& info) { return "Level" + std::to_string(std::get<1>(info.param)); });

INSTANTIATE_TEST_SUITE_P(Changes, KrfFailedCallTest,
                         ::testing::Combine(::testing::Values(Change::Add, Change::Update, Change::Rewrite,
                                                              Change::Delete),
                                            ::testing::Values(0, 1, 2, 3, 4)),
                         [](const auto& info) {
                             return changeName(std::get<0>(info.param)) + "Level" +
                                    std::to_string(std::get<1>(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(Repairs, KrfRepairKillSweepTest,
                         ::testing::Combine(::testing::Values(Change::Add, Change::Update, Change::Delete),
                                            ::testing::Values(3, 4)),
                         [](const auto& info) {
                             return changeName(std::get<0>(info.param)) + "Level" +
                                    std::to_string(std::get<1>(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(Adds, KrfKillSweepTest,
                         ::testing::Combine(::testing::Values(Change::Add), ::testing::Values(0, 1, 2, 3, 4)),
                         [](const auto& info) { return "Level" + std::to_string(std::get<1>(info.param)); });
INSTANTIATE_TEST_SUITE_P(Updates, KrfKillSweepTest,
                         ::testing::Combine(::testing::Values(Change::Update), ::testing::Values(0, 1, 2, 3, 4)),
                         [](const auto& info) { return "Level" + std::to_string(std::get<1>(info.param)); });
INSTANTIATE_TEST_SUITE_P(Rewrites, KrfKillSweepTest,
                         ::testing::Combine(::testing::Values(Change::Rewrite), ::testing::Values(0, 1, 2, 3, 4)),
                         [](const auto& info) { return "Level" + std::to_string(std::get<1>(info.param)); });
INSTANTIATE_TEST_SUITE_P(Deletes, KrfKillSweepTest,
                         ::testing::Combine(::testing::Values(Change::Delete), ::testing::Values(0, 1, 2, 3, 4)),
                         [](const auto& info) { return "Level" + std::to_string(std::get<1>(info.param)); });

// A file larger than a writer's spare tier: records of an id and a payload
// of three pages, added in id order, so that the pages of a walk in id order
// follow each other and a miss reads ahead. Version 1 of a record has other
// payload bytes of the same length: a rewrite writes over its pages in place.
constexpr std::int32_t kAheadRecords = 800;   // about 2700 pages
constexpr int kAheadPayload = 3000;

struct AheadRec {
    std::int32_t id = 0;
    std::uint8_t payload[kAheadPayload] = {};
    KRF_FieldDesc f[3];
    explicit AheadRec(std::int32_t i, int version = 0)
        : id(i), f{{'L', 3, 'U', 4, 1, &id}, {'B', 'N', 'N', kAheadPayload, 0, payload}, {'E', 0, 0, 0, 0, nullptr}}
    {
        for (int b = 0; b < kAheadPayload; ++b) {
            payload[b] = std::uint8_t(i * 7 + b + version * 13);
        }
    }
    // The version whose bytes the record read holds, -2 for none.
    int version() const
    {
        for (const int v : {0, 1}) {
            if (f[1].length == kAheadPayload && std::memcmp(payload, AheadRec(id, v).payload, kAheadPayload) == 0) {
                return v;
            }
        }
        return -2;
    }
};

// A file of the records 1 to `records` in version 0, written at level 0.
void makeRecordsFile(const std::string& path, std::int32_t records)
{
    KRF_Context ctx;
    std::uint8_t buffer[4096];
    ASSERT_EQ(KRF_CreateFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 1, kDefs), 0);
    ASSERT_EQ(KRF_SetSecurityLevel(&ctx, 0), 0);
    for (std::int32_t i = 1; i <= records; ++i) {
        AheadRec r(i);
        ASSERT_EQ(KRF_AddRecord(&ctx, r.f), 0);
    }
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
}

// The file of every record in version 0, larger than a spare tier.
void makeAheadFile(const std::string& path)
{
    ASSERT_NO_FATAL_FAILURE(makeRecordsFile(path, kAheadRecords));
    ASSERT_GT(std::filesystem::file_size(path), (KRF::SpareTier::kMostPages + 100) * 1024);
}

// Reads every record in id order; the records that hold the version
// `versionOf` gives their id.
int readAheadRecords(KRF_Context& ctx, const std::function<int(std::int32_t)>& versionOf)
{
    int right = 0;
    for (int step = KRF_ReadSequential(&ctx, 1, 3); step == 0; step = KRF_ReadSequential(&ctx, 1, 1)) {
        AheadRec back(0);
        if (KRF_ReadCurrent(&ctx, back.f) == 0 && back.version() == versionOf(back.id)) {
            ++right;
        }
    }
    return right;
}

// Reading ahead puts the pages after the one asked for into the spare tier;
// a full tier gives up the pages it let go of longest ago. A writer reads in
// id order until its tier is full; every page in it but the kCleanOldest
// oldest is then marked changed (its bytes are the file's). The next page
// read from the file: the pool lets go of a page for it, which takes the
// oldest node; reading ahead takes the clean nodes after that one and stops
// at the first changed page - a read writes none of them back. The page
// asked for is read, the changed pages stay changed, every record reads
// back, and the file closes whole.
constexpr int kCleanOldest = 3;
constexpr std::int32_t kAheadRead = 6;        // note: the answer of the read that reads ahead
constexpr std::int32_t kAheadChanged = 7;     // note: changed pages in the tier after it
constexpr std::int32_t kAheadPages = 8;       // note: pages after the one asked for that the tier holds
constexpr std::int32_t kAheadRecordsBack = 9; // note: records read back right
constexpr std::int32_t kAheadClosed = 10;     // note: the answer of the close

void runReadAheadReader(const std::string& path, Stop stop)
{
    if (KRF_SetBufferPages(kWriterPoolPages) != 0) {
        failWriter(2);
    }
    KRF_Context ctx;
    std::uint8_t buffer[4096];
    if (KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 2, kDefs) != 0 ||
        KRF_SetSecurityLevel(&ctx, 0) != 0) {
        failWriter(3);
    }
    KRF::SpareTier& tier = ctx.priv->spares;
    int step = KRF_ReadSequential(&ctx, 1, 3);
    for (; step == 0 && tier.used.size() < KRF::SpareTier::kMostPages; step = KRF_ReadSequential(&ctx, 1, 1)) {
        AheadRec back(0);
        (void)KRF_ReadCurrent(&ctx, back.f);   // the scan at the end checks every record
    }
    if (step != 0) {
        failWriter(7);
    }
    for (auto s = tier.used.begin(); s != std::prev(tier.used.end(), kCleanOldest); ++s) {
        s->dirty = true;
        ++tier.dirtyCount;
    }
    const auto changed = std::int64_t(tier.dirtyCount);
    if (stop == Stop::AfterSetUp) {
        ::_exit(0);
    }
    const std::int32_t asked = ctx.priv->lastFileRead + 1;
    std::uint8_t* page = nullptr;
    TestSupport::KillSweep::note(kAheadRead, KRF::readPage(&ctx, nullptr, asked, &page, nullptr));
    TestSupport::KillSweep::note(kAheadChanged, std::int64_t(tier.dirtyCount) - changed);
    std::int64_t ahead = 0;
    for (std::int32_t next = asked + 1; next < asked + 16 && tier.find(next) != tier.used.end(); ++next) {
        ++ahead;
    }
    TestSupport::KillSweep::note(kAheadPages, ahead);
    if (stop == Stop::AfterFirst) {
        ::_exit(0);
    }
    TestSupport::KillSweep::note(kAheadRecordsBack, readAheadRecords(ctx, [](std::int32_t) { return 0; }));
    TestSupport::KillSweep::note(kAheadClosed, KRF_CloseFile(&ctx));
}

TEST(KrfReadAheadTest, ReadingAheadWritesNoChangedPageBack)
{
    TestSupport::TempDir dir{"krfahead"};
    const std::string path = (dir / "ahead.x01").string();
    ASSERT_NO_FATAL_FAILURE(makeAheadFile(path));
    const std::vector<std::uint8_t> base = TestSupport::readBytes(path);
    TestSupport::KillSweep sweep(dir.path());
    sweep.before([&] {
        std::filesystem::remove(dir / ".ahead.x01.jnl");
        TestSupport::writeBytes(path, base);
    });
    const auto calls = [&](Stop stop) {
        return sweep.run(0, [&] { runReadAheadReader(path, stop); });
    };
    const auto setUpCalls = calls(Stop::AfterSetUp).calls.size();
    const TestSupport::KillSweep::Run read = calls(Stop::AfterFirst);
    EXPECT_EQ(read.calls.size(), setUpCalls) << "the read wrote: " << read.calls.back();
    EXPECT_EQ(read.last(kAheadRead, -99), 0);
    EXPECT_EQ(read.last(kAheadChanged, -99), 0) << "changed pages in the tier gained or lost";
    EXPECT_EQ(read.last(kAheadPages, -99), kCleanOldest - 1) << "pages read ahead";
    const TestSupport::KillSweep::Run whole = calls(Stop::Never);
    EXPECT_EQ(whole.last(kAheadRecordsBack), kAheadRecords);
    EXPECT_EQ(whole.last(kAheadClosed, -99), 0);
    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(path);
    EXPECT_TRUE(checked.ok()) << checked.report();
    EXPECT_EQ(checked.records.size(), std::size_t(kAheadRecords));
}

// A writer that reads while it holds changed pages, killed before each of
// its file-changing calls. Below level 3 it rewrites the first records of a
// file larger than its tier and then reads every record in id order, so that
// the changed pages become the ones the tier let go of longest ago while
// the walk reads ahead; it flushes, rewrites the next records and reads
// again, and closes. The reads see what the writer wrote; the file it
// leaves holds every change a flush after it kept, the others whole or not
// at all, and the rest as it was.
constexpr int kReadingChanges = 6;
constexpr int kReadingFlushAfter = 3;
constexpr std::int32_t kReadingRight = 11;   // note: records the reads found right, over all reads

void runReadingWriter(const std::string& path, int level)
{
    if (KRF_SetBufferPages(kWriterPoolPages) != 0) {
        failWriter(2);
    }
    KRF_Context ctx;
    std::uint8_t buffer[4096];
    if (KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 2, kDefs) != 0 ||
        KRF_SetSecurityLevel(&ctx, level) != 0) {
        failWriter(3);
    }
    int done = 0;
    const auto versionOf = [&done](std::int32_t id) { return id <= done ? 1 : 0; };
    std::int64_t right = readAheadRecords(ctx, versionOf);
    for (int k = 1; k <= kReadingChanges; ++k) {
        std::int32_t id = k;
        AheadRec r(id, 1);
        if (KRF_FindKey(&ctx, 1, &id, 'N', 1) != 0 || KRF_UpdateCurrent(&ctx, r.f) != 0) {
            failWriter(4);
        }
        done = k;
        TestSupport::KillSweep::note(kDone, k);
        if (k % kReadingFlushAfter == 0) {
            right += readAheadRecords(ctx, versionOf);
            TestSupport::KillSweep::note(kReadingRight, right);
            if (KRF_FlushFile(&ctx) != 0) {
                failWriter(5);
            }
            TestSupport::KillSweep::note(kFlushed, k);
        }
    }
    if (KRF_CloseFile(&ctx) != 0) {
        failWriter(6);
    }
}

class KrfReadingWriterTest : public ::testing::TestWithParam<int> {
protected:
    // Every record in a version the writer's notes allow.
    void verifyAheadRecords(KRF_Context& ctx, const TestSupport::KillSweep::Run& run)
    {
        const auto done = int(run.last(kDone));
        const auto kept = int(run.last(kFlushed));
        for (std::int32_t id = 1; id <= kAheadRecords; ++id) {
            SCOPED_TRACE("record " + std::to_string(id));
            std::int32_t key = id;
            ASSERT_EQ(KRF_FindKey(&ctx, 1, &key, 'N', 1), 0);
            AheadRec back(0);
            ASSERT_EQ(KRF_ReadCurrent(&ctx, back.f), 0);
            const int seen = back.version();
            if (id > kReadingChanges || id > done + 1) {
                EXPECT_EQ(seen, 0);
            } else if (id <= kept) {
                EXPECT_EQ(seen, 1);
            } else {
                EXPECT_TRUE(seen == 0 || seen == 1) << "a record that is neither version";
            }
        }
    }

    void check(const TestSupport::KillSweep::Run& run)
    {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        KRF_Context ctx;
        std::uint8_t buffer[4096];
        const std::vector<std::uint8_t> left = TestSupport::readBytes(m_path);
        ASSERT_EQ(KRF_OpenFileEx(&ctx, m_path.c_str(), buffer, sizeof buffer, 'E', 1, kDefs), 0);
        ASSERT_NO_FATAL_FAILURE(verifyAheadRecords(ctx, run));
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
        EXPECT_EQ(TestSupport::readBytes(m_path), left) << "a reader wrote to the file";
        ASSERT_EQ(KRF_OpenFileEx(&ctx, m_path.c_str(), buffer, sizeof buffer, 'E', 2, kDefs), 0);
        ASSERT_NO_FATAL_FAILURE(verifyAheadRecords(ctx, run));
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
        EXPECT_FALSE(std::filesystem::exists(m_journal));
        const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path.string());
        EXPECT_TRUE(checked.ok()) << checked.report();
    }

    TestSupport::TempDir m_dir{"krfreading"};
    std::filesystem::path m_path = m_dir / "reading.x01";
    std::filesystem::path m_journal = m_dir / ".reading.x01.jnl";
};

TEST_P(KrfReadingWriterTest, ChangesHeldWhileReadingAreWholeOrUndoneAfterAKill)
{
    ASSERT_NO_FATAL_FAILURE(makeAheadFile(m_path.string()));
    const std::vector<std::uint8_t> base = TestSupport::readBytes(m_path);
    TestSupport::KillSweep sweep(m_dir.path());
    sweep.quickOnRequest(kQuickKillPoints).before([&] {
        std::filesystem::remove(m_journal);
        TestSupport::writeBytes(m_path, base);
    });
    const std::string path = m_path.string();
    const int level = GetParam();
    int killed = 0;
    const TestSupport::KillSweep::Run whole = sweep.sweep(
        [&] { runReadingWriter(path, level); },
        [&](const TestSupport::KillSweep::Run& run) {
            ++killed;
            check(run);
            return !HasFatalFailure();
        });
    EXPECT_EQ(whole.last(kDone), kReadingChanges);
    EXPECT_EQ(whole.last(kReadingRight), 3 * kAheadRecords);
    EXPECT_GT(killed, 0);
    std::printf("%d of %zu kill points tried\n", killed, whole.calls.size());
}

INSTANTIATE_TEST_SUITE_P(Levels, KrfReadingWriterTest, ::testing::Values(0, 1),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// One flush of many changed pages: the pages of the first kFlushRunRecords
// records lie side by side (more than the journal gathers for one write),
// then every fortieth record's pages, apart. A writer rewrites them all in
// place and flushes once, killed before each of its file-changing calls.
// At level 0 the flush is the transaction: the file it leaves holds every
// record in the version before the flush or every one in the version after
// it. At level 4 each rewrite is one, synced before it returns: the records
// whose rewrite returned are in the version after it, the next one in
// either, the rest as they were. Either way the file checks out whole.
constexpr std::int32_t kFlushRunRecords = 40;
constexpr std::int32_t kFlushLastRecord = 160;   // the file's records
constexpr std::int32_t kFlushDone = 12;   // note: the flush returned 0
constexpr std::int32_t kFlushRewritten = 13;   // note: rewrites that returned

bool rewrittenByFlush(std::int32_t id)
{
    return id <= kFlushRunRecords || (id <= kFlushLastRecord && id % 40 == 0);
}

void runManyPagesFlush(const std::string& path, int level)
{
    if (KRF_SetBufferPages(kWriterPoolPages) != 0) {
        failWriter(2);
    }
    KRF_Context ctx;
    std::uint8_t buffer[4096];
    if (KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 2, kDefs) != 0 ||
        KRF_SetSecurityLevel(&ctx, level) != 0) {
        failWriter(3);
    }
    std::int64_t rewritten = 0;
    for (std::int32_t id = 1; id <= kFlushLastRecord; ++id) {
        if (!rewrittenByFlush(id)) {
            continue;
        }
        std::int32_t key = id;
        AheadRec r(id, 1);
        if (KRF_FindKey(&ctx, 1, &key, 'N', 1) != 0 || KRF_UpdateCurrent(&ctx, r.f) != 0) {
            failWriter(4);
        }
        TestSupport::KillSweep::note(kFlushRewritten, ++rewritten);
    }
    TestSupport::KillSweep::note(kFlushDone, KRF_FlushFile(&ctx) == 0 ? 1 : 0);
    if (KRF_CloseFile(&ctx) != 0) {
        failWriter(6);
    }
}

class KrfManyPagesFlushTest : public ::testing::TestWithParam<int> {};

TEST_P(KrfManyPagesFlushTest, AFlushKilledAnywhereLeavesEveryChangeOrNone)
{
    const int level = GetParam();
    TestSupport::TempDir dir{"krfmanyflush"};
    const std::string path = (dir / "many.x01").string();
    ASSERT_NO_FATAL_FAILURE(makeRecordsFile(path, kFlushLastRecord));
    const std::vector<std::uint8_t> base = TestSupport::readBytes(path);
    TestSupport::KillSweep sweep(dir.path());
    sweep.quickOnRequest(kQuickKillPoints).before([&] {
        std::filesystem::remove(dir / ".many.x01.jnl");
        TestSupport::writeBytes(path, base);
    });
    const TestSupport::KillSweep::Run whole = sweep.sweep(
        [&] { runManyPagesFlush(path, level); },
        [&](const TestSupport::KillSweep::Run& run) {
            SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
            KRF_Context ctx;
            std::uint8_t buffer[4096];
            // At level 4 a plain open of a file left inside an operation is
            // refused; the open for repair takes it back.
            int opened = KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 2, kDefs);
            if (level == 4 && opened == KRF_INTERRUPTED) {
                opened = KRF_OpenFileForRepair(&ctx, path.c_str(), buffer, sizeof buffer, 2, kDefs);
            }
            EXPECT_EQ(opened, 0);
            // The versions of the rewritten records, in the order of their rewrites.
            std::vector<int> versions;
            for (std::int32_t id = 1; id <= kFlushLastRecord; ++id) {
                std::int32_t key = id;
                AheadRec back(0);
                EXPECT_EQ(KRF_FindKey(&ctx, 1, &key, 'N', 1), 0) << "record " << id;
                EXPECT_EQ(KRF_ReadCurrent(&ctx, back.f), 0) << "record " << id;
                if (rewrittenByFlush(id)) {
                    versions.push_back(back.version());
                } else {
                    EXPECT_EQ(back.version(), 0) << "record " << id;
                }
            }
            EXPECT_EQ(KRF_CloseFile(&ctx), 0);
            const auto after = std::size_t(std::count(versions.begin(), versions.end(), 1));
            EXPECT_TRUE(std::all_of(versions.begin(), versions.begin() + std::ptrdiff_t(after),
                                    [](int v) { return v == 1; }) &&
                        std::all_of(versions.begin() + std::ptrdiff_t(after), versions.end(),
                                    [](int v) { return v == 0; }))
                << after << " records of the flush rewritten, not the first ones";
            if (level == 4) {
                const auto returned = std::size_t(run.last(kFlushRewritten));
                EXPECT_TRUE(after == returned || after == returned + 1)
                    << after << " records rewritten, " << returned << " rewrites returned";
            } else {
                EXPECT_TRUE(after == 0 || after == versions.size()) << after << " records of the flush rewritten";
            }
            if (run.last(kFlushDone) == 1) {
                EXPECT_EQ(after, versions.size()) << "a flush that returned was taken back";
            }
            const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(path);
            EXPECT_TRUE(checked.ok()) << checked.report();
            return !HasFailure();
        });
    EXPECT_EQ(whole.last(kFlushDone), 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, KrfManyPagesFlushTest, ::testing::Values(0, 4),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace

namespace {

constexpr std::uint16_t kPendingMarkerWord = 13246;

std::int32_t le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::int32_t(std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
                        std::uint32_t(b[at + 3]) << 24);
}

void setLe32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v)
{
    for (int i = 0; i < 4; ++i) {
        b[at + std::size_t(i)] = std::uint8_t(std::uint32_t(v) >> (8 * i));
    }
}

std::size_t pageAt(std::int32_t page) { return 1024 + std::size_t(page) * 1024; }

// Steps through index `index` from its first or last entry in `direction`
// until the step fails; the failing result. A step count past any real file
// means the walk does not end. Each record is read on the way, except in the
// walk of the record index itself, whose position a read moves.
int walk(KRF_Context& ctx, int index, int direction, int& steps)
{
    int rc = KRF_ReadSequential(&ctx, index, direction > 0 ? 3 : 4);
    for (steps = 0; rc == 0 && steps < 5000; ++steps) {
        if (index != 19) {
            Rec back(0, true);
            (void)KRF_ReadCurrent(&ctx, back.f);
        }
        rc = KRF_ReadSequential(&ctx, index, direction > 0 ? 1 : 2);
    }
    return rc;
}

// A file of several leaves, closed cleanly, to be damaged by hand.
class KrfDamagedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(KrfTest::createFileOfRecords<Rec>(m_path, kDefs, kRecords));
        m_bytes = TestSupport::readBytes(m_path);
        // Page 0 is the first leaf of tree 0; its chain runs on from there.
        for (std::int32_t n = 0; n != -1; n = le32(m_bytes, pageAt(n) + 4)) {
            m_leaves.push_back(n);
        }
        ASSERT_GE(m_leaves.size(), 6u);
    }

    int open(const std::vector<std::uint8_t>& bytes, KRF_Context& ctx, int access = 2)
    {
        TestSupport::writeBytes(m_path, bytes);
        return KRF_OpenFileEx(&ctx, m_path.c_str(), m_buffer, sizeof m_buffer, 'E', access, kDefs);
    }

    TestSupport::TempDir m_dir{"krfdamage"};
    std::filesystem::path m_path = m_dir / "damaged.x01";
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::int32_t> m_leaves;
    std::uint8_t m_buffer[2048];
};

// Leaf chains that loop, and a page of zeros in the chain: every walk ends
// with -30 instead of running for ever, and a file that carries the marker
// of a dead writer is refused at open as damaged.
TEST_F(KrfDamagedFileTest, ChainsThatLoopEndEveryWalk)
{
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&, const std::vector<std::int32_t>&)> damage;
        int direction;
    };
    const Case cases[] = {
        {"the last leaf links forward to the first",
         [](auto& b, const auto& leaves) { setLe32(b, pageAt(leaves.back()) + 4, leaves.front()); }, 1},
        {"the first leaf links back to the last",
         [](auto& b, const auto& leaves) { setLe32(b, pageAt(leaves.front()) + 8, leaves.back()); }, -1},
        {"two leaves link to each other both ways",
         [](auto& b, const auto& leaves) {
             setLe32(b, pageAt(leaves[3]) + 4, leaves[2]);
             setLe32(b, pageAt(leaves[2]) + 8, leaves[3]);
         },
         1},
        {"a leaf of zeros in the chain",
         [](auto& b, const auto& leaves) {
             std::fill_n(b.begin() + std::ptrdiff_t(pageAt(leaves[2])), 1024, std::uint8_t(0));
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = m_bytes;
        c.damage(bytes, m_leaves);
        {
            KRF_Context ctx;
            ASSERT_EQ(open(bytes, ctx), 0);
            // The indices follow each other along the chain: one of the
            // walks crosses the damage.
            bool damageSeen = false;
            for (const int index : {1, 2, 19}) {
                int steps = 0;
                const int rc = walk(ctx, index, c.direction, steps);
                EXPECT_TRUE(rc == -1 || rc == -30) << "index " << index << ": " << rc;
                EXPECT_LT(steps, 5000) << "index " << index;
                damageSeen = damageSeen || rc == -30;
            }
            EXPECT_TRUE(damageSeen);
            if (c.direction > 0) {
                int steps = 0;
                // Stepping in from a key in the middle runs into the same damage.
                const char* name = "name-5";
                int found = KRF_FindKey(&ctx, 2, name, 'N', 1);
                for (; found == 0 && steps < 5000; ++steps) {
                    found = KRF_ReadSequential(&ctx, 2, 1);
                }
                EXPECT_LT(steps, 5000);
            }
        }
        bytes[1010] = std::uint8_t(kPendingMarkerWord & 0xFF);
        bytes[1011] = std::uint8_t(kPendingMarkerWord >> 8);
        for (const int access : {1, 2}) {
            KRF_Context ctx;
            EXPECT_EQ(open(bytes, ctx, access), kDamagedFile) << "access " << access;
        }
    }
}

// The names in `dir` under which a file is made before it takes its own.
std::set<std::string> makingNames(const std::filesystem::path& dir)
{
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (OS::isReplacementTemporary(entry.path().filename().string())) {
            found.insert(entry.path().filename().string());
        }
    }
    return found;
}

// The two ways a new file is made: without a name until it takes its own
// (where the file system makes such files), or under a name of its own
// first; `move` is the call that gives the file its name.
struct CreateWay {
    const char* what;
    unsigned refused;   // the ways of making files the system lacks
    const char* move;
};
constexpr CreateWay kCreateWays[] = {{"made without a name", 0, "linkat"},
                                     {"made under a name of its own", OS::UNNAMED_FILES, "renameat2"}};

// A file left under a name of its own (by a creator that died where files
// are made so, or by an older run) does not block the name. Where files are
// made without a name no create leaves one, and a create reads no folder
// for them; where they are made under their own, a create clears away
// those of its folder.
TEST(KrfCreateTest, LeftoverOfADeadCreateDoesNotBlockTheName)
{
    for (const CreateWay& way : kCreateWays) {
        SCOPED_TRACE(way.what);
        const TestSupport::RefusedFileWays refused(way.refused);
        TestSupport::TempDir dir("krfcreate");
        const std::filesystem::path path = dir / "fresh.x01";
        const std::filesystem::path leftover = dir / "fresh.x01:Ab3xY9";
        TestSupport::writeBytes(leftover, std::vector<std::uint8_t>(700, 0x5A));
        KRF_Context ctx;
        std::uint8_t buffer[2048];
        ASSERT_EQ(KRF_CreateFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 1, kDefs), 0);
        EXPECT_EQ(std::filesystem::exists(leftover), way.refused == 0);
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
        EXPECT_EQ(KRF_CreateFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 1, kDefs), -29);
        const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(path.string());
        EXPECT_TRUE(checked.ok()) << checked.report();
    }
}

// A create killed before any of its file-changing calls leaves the name
// free, or the new file whole under its name and nothing beside it: no
// second name of the file, and no journal an earlier file of the name left
// (written here as a dead writer would leave it, cut off in its header).
// A file made without a name leaves nothing else either; one made under a
// name of its own may leave it under that name. Where the name is free the
// next create makes the file (and clears a dead create's away); where the
// file is there it opens empty and is not created again.
TEST(KrfCreateTest, ACreateKilledAnywhereLeavesTheNameFreeOrTheFileWholeAndNothingElse)
{
    for (const CreateWay& way : kCreateWays) {
        SCOPED_TRACE(way.what);
        const TestSupport::RefusedFileWays refused(way.refused);
        TestSupport::TempDir dir("krfcreatekill");
        const std::filesystem::path path = dir / "fresh.x01";
        const std::filesystem::path earlierJournal = dir / ".fresh.x01.jnl";
        constexpr std::int32_t kCreated = 1;
        TestSupport::KillSweep sweep(dir.path());
        sweep.before([&] {
            for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
                std::filesystem::remove_all(entry.path());
            }
            TestSupport::writeBytes(earlierJournal, std::vector<std::uint8_t>{'K', 'R', 'F', 'J', 1, 0});
        });
        const auto names = [&] {
            std::set<std::string> found;
            for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
                found.insert(entry.path().filename().string());
            }
            return found;
        };
        const auto create = [&] {
            KRF_Context ctx;
            std::uint8_t buffer[2048];
            const int rc = KRF_CreateFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 1, kDefs);
            if (rc == 0 && KRF_CloseFile(&ctx) != 0) {
                return -99;
            }
            return rc;
        };
        const TestSupport::KillSweep::Run whole = sweep.sweep(
            [&] { TestSupport::KillSweep::note(kCreated, create()); },
            [&](const TestSupport::KillSweep::Run& run) {
                SCOPED_TRACE(run.killedCall());
                const bool made = std::filesystem::exists(path);
                const std::set<std::string> left = names();
                if (way.refused == 0) {
                    EXPECT_EQ(makingNames(dir.path()), std::set<std::string>{}) << "the dead create left a file";
                }
                if (made) {
                    EXPECT_EQ(makingNames(dir.path()), std::set<std::string>{})
                        << "a second name of the new file stayed";
                    EXPECT_EQ(left.count(".fresh.x01.jnl"), 0U)
                        << "the earlier file's journal stayed beside the new one";
                    KRF_Context ctx;
                    std::uint8_t buffer[2048];
                    EXPECT_EQ(KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 2, kDefs), 0);
                    EXPECT_EQ(ctx.repairedAtOpen, 0);
                    EXPECT_EQ(KRF_GetRecordCount(&ctx), 0);
                    EXPECT_EQ(ctx.recordNumber, 0);
                    EXPECT_EQ(KRF_CloseFile(&ctx), 0);
                    EXPECT_EQ(create(), KRF_FILE_EXISTS);
                } else {
                    EXPECT_EQ(create(), 0) << "the name is not free";
                    EXPECT_EQ(makingNames(dir.path()), std::set<std::string>{}) << "the dead create's file stayed";
                }
                const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(path.string());
                EXPECT_TRUE(checked.ok()) << checked.report();
                EXPECT_EQ(checked.recordCount, 0);
                return !::testing::Test::HasFailure();
            });
        EXPECT_EQ(whole.last(kCreated, -1), 0);
    }
}

// Two creators of one name at once: the second one comes while the first
// writes its file, or just before that file takes the name. Each makes a
// file of its own and removes nobody else's: the second one's takes the
// name, the first is told the name is taken, and nothing is left beside
// the file.
TEST(KrfCreateTest, TwoCreatorsAtOnceEachMakeTheirOwnFileAndOneGetsTheName)
{
    for (const CreateWay& way : kCreateWays) {
        SCOPED_TRACE(way.what);
        const TestSupport::RefusedFileWays refused(way.refused);
        TestSupport::TempDir dir("krfcreatetwo");
        const std::filesystem::path path = dir / "fresh.x01";
        constexpr std::int32_t kCreated = 1;
        const auto create = [&] {
            KRF_Context ctx;
            std::uint8_t buffer[2048];
            const int rc = KRF_CreateFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 1, kDefs);
            return rc == 0 ? KRF_CloseFile(&ctx) : rc;
        };
        const auto creator = [&] { TestSupport::KillSweep::note(kCreated, create()); };
        TestSupport::KillSweep sweep(dir.path());
        const TestSupport::KillSweep::Run whole = sweep.run(0, creator);
        ASSERT_EQ(whole.last(kCreated, -1), 0);
        // The number of the first call of `whole` that one of `names` makes.
        const auto firstCall = [&](std::initializer_list<std::string> names) {
            const auto found = std::find_if(whole.calls.begin(), whole.calls.end(), [&](const std::string& call) {
                return std::any_of(names.begin(), names.end(),
                                   [&](const std::string& n) { return call.starts_with(n + " "); });
            });
            return found == whole.calls.end() ? 0L : long(found - whole.calls.begin()) + 1;
        };
        const struct {
            const char* when;
            long call;
        } cases[] = {{"while it writes", firstCall({"write", "pwrite64"})},
                     {"before it takes the name", firstCall({way.move})}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.when);
            ASSERT_NE(c.call, 0);
            int second = -1;
            const TestSupport::KillSweep::Run first =
                sweep.meanwhile(c.call, [&] { second = create(); }).run(0, creator);
            EXPECT_EQ(second, 0);
            EXPECT_EQ(first.last(kCreated, 0), KRF_FILE_EXISTS);
            EXPECT_EQ(makingNames(dir.path()), std::set<std::string>{});
            const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(path.string());
            EXPECT_TRUE(checked.ok()) << checked.report();
        }
    }
}

// A create that fails removes only what it made. Under the name of a file
// another opener holds exclusively (which the create's look for a file
// there cannot open), a failed write of the new file leaves that file as
// it is: it may be another creator's, just put there. A file this create
// moved to its name and then could not keep (its directory's flush
// failed) goes again, so the name is free for the next create.
TEST(KrfCreateTest, AFailedCreateRemovesOnlyTheFileItPutUnderTheName)
{
    for (const CreateWay& way : kCreateWays) {
        SCOPED_TRACE(way.what);
        const TestSupport::RefusedFileWays refused(way.refused);
        TestSupport::TempDir dir("krfcreatefail");
        const std::filesystem::path path = dir / "fresh.x01";
        constexpr std::int32_t kCreated = 1;
        const auto create = [&] {
            KRF_Context ctx;
            std::uint8_t buffer[2048];
            const int rc = KRF_CreateFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 1, kDefs);
            TestSupport::KillSweep::note(kCreated, rc);
            if (rc == 0) {
                (void)KRF_CloseFile(&ctx);
            }
        };
        // The number (1 for the first) of the first call of `run` that begins
        // with `name` and names `file`, after call number `after`; 0 if none.
        const auto callNumber = [](const TestSupport::KillSweep::Run& run, const std::string& name,
                                   const std::filesystem::path& file, long after) {
            for (std::size_t i = std::size_t(after); i < run.calls.size(); ++i) {
                const std::string& call = run.calls[i];
                if (call.rfind(name + " ", 0) == 0 && call.find(file.string()) != std::string::npos) {
                    return long(i) + 1;
                }
            }
            return 0L;
        };
        {
            ASSERT_TRUE(KrfTest::createFileOfRecords<Rec>(path, kDefs, 3));
            KRF_Context holder;
            std::uint8_t buffer[2048];
            ASSERT_EQ(KRF_OpenFileEx(&holder, path.c_str(), buffer, sizeof buffer, 'E', 2, kDefs), 0);
            TestSupport::KillSweep sweep(dir.path());
            sweep.before([] {});
            const TestSupport::KillSweep::Run whole = sweep.run(0, create);
            EXPECT_EQ(whole.last(kCreated, -1), KRF_FILE_EXISTS) << "the held file was not found at the move";
            // The create writes nothing before its new file's first image.
            const long write = callNumber(whole, "write", dir.path(), 0);
            ASSERT_NE(write, 0) << "the new file's first image";
            const TestSupport::KillSweep::Run failed = sweep.failCall(write, EIO).run(0, create);
            EXPECT_EQ(failed.last(kCreated, 0), KRF_WRITE_FAILED);
            EXPECT_TRUE(std::filesystem::exists(path)) << "the held file was removed";
            EXPECT_EQ(makingNames(dir.path()), std::set<std::string>{});
            ASSERT_EQ(KRF_CloseFile(&holder), 0);
            const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(path.string());
            EXPECT_TRUE(checked.ok()) << checked.report();
            EXPECT_EQ(checked.recordCount, 3);
        }
        std::filesystem::remove(path);
        TestSupport::KillSweep sweep(dir.path());
        sweep.skipSync(false);
        const TestSupport::KillSweep::Run whole = sweep.run(0, create);
        ASSERT_EQ(whole.last(kCreated, -1), 0);
        const long move = callNumber(whole, way.move, path, 0);
        const long flush = callNumber(whole, "fsync", dir.path(), move);
        ASSERT_NE(move, 0);
        ASSERT_NE(flush, 0) << "the directory's flush after the move";
        const TestSupport::KillSweep::Run failed = sweep.failCall(flush, EIO).run(0, create);
        EXPECT_EQ(failed.last(kCreated, 0), KRF_FAILED);
        EXPECT_FALSE(std::filesystem::exists(path)) << "the file of a failed create stayed";
        EXPECT_EQ(makingNames(dir.path()), std::set<std::string>{});
        KRF_Context ctx;
        std::uint8_t buffer[2048];
        EXPECT_EQ(KRF_CreateFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 1, kDefs), 0);
        EXPECT_EQ(KRF_CloseFile(&ctx), 0);
    }
}

// A free list whose head is a page in use is not handed out again.
TEST_F(KrfDamagedFileTest, FreeListThatNamesAPageInUseIsRefused)
{
    std::vector<std::uint8_t> bytes = m_bytes;
    setLe32(bytes, 60, m_leaves[1]);
    KRF_Context ctx;
    ASSERT_EQ(open(bytes, ctx), 0);
    int rc = 0;
    for (std::int32_t i = kRecords + 1; rc == 0 && i < kRecords + 400; ++i) {
        Rec r(i, false);
        rc = KRF_AddRecord(&ctx, r.f);
    }
    EXPECT_NE(rc, 0);
    int steps = 0;
    walk(ctx, 1, 1, steps);
    EXPECT_LT(steps, 5000);
}

// A split refused part-way, after the new entry went past its page's end in
// the working buffer (here the free list names a page in use, so no page is
// handed out for the split): no working buffer is left with bytes past its
// page unmarked, the next page read into one comes without them, and the
// file, reopened, holds every record whose add returned and not the refused
// one.
TEST_F(KrfDamagedFileTest, ASplitRefusedPartWayLeavesNoBytesPastTheNextPageRead)
{
    const auto bytesPastPage = [](const KRF::WorkPage& wp) {
        return std::any_of(wp.b + KRF::kPageSize, wp.b + KRF::kPageSize + KRF::kPageOverflow,
                           [](std::uint8_t c) { return c != 0; });
    };
    std::vector<std::uint8_t> bytes = m_bytes;
    setLe32(bytes, 60, m_leaves[1]);
    KRF_Context ctx;
    ASSERT_EQ(open(bytes, ctx), 0);
    int rc = 0;
    std::int32_t added = kRecords;
    for (std::int32_t i = kRecords + 1; rc == 0 && i < kRecords + 400; ++i) {
        Rec r(i, false);
        rc = KRF_AddRecord(&ctx, r.f);
        if (rc == 0) {
            added = i;
        }
    }
    ASSERT_EQ(rc, -4) << "no page for the split";
    // Whatever the refused split left in the working buffers, none holds
    // bytes past its page as if it had none, and a page read into any of
    // them comes without such bytes.
    for (KRF::WorkPage& wp : KRF::workingBuffers()) {
        EXPECT_FALSE(bytesPastPage(wp) && wp.overflowClear) << "bytes past the page, marked as clear";
        std::uint8_t* data = nullptr;
        ASSERT_EQ(KRF::readPage(&ctx, &wp, m_leaves[0], &data), 0);
        EXPECT_FALSE(bytesPastPage(wp));
    }
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);

    ASSERT_EQ(KRF_OpenFileEx(&ctx, m_path.c_str(), m_buffer, sizeof m_buffer, 'E', 2, kDefs), 0);
    std::set<std::int32_t> ids;
    for (int step = KRF_ReadSequential(&ctx, 1, 3); step == 0; step = KRF_ReadSequential(&ctx, 1, 1)) {
        Rec back(0, true);
        ASSERT_EQ(KRF_ReadCurrent(&ctx, back.f), 0);
        EXPECT_TRUE(back.sameAs(Rec(back.id, false))) << back.id;
        ids.insert(back.id);
    }
    EXPECT_EQ(ids.size(), std::size_t(added));
    EXPECT_EQ(ids.count(added + 1), 0u) << "the refused record";
    EXPECT_EQ(*ids.rbegin(), added);
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
}

// Bits flipped, the file cut short, lengths and page numbers made huge, with
// and without the marker of a dead writer: opening, walking every index both
// ways, finding, adding and closing end, with whatever result.
TEST_F(KrfDamagedFileTest, MutatedFilesNeverCrashOrHang)
{
    std::mt19937 rng(20261213);
    for (int trial = 0; trial < 160; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::vector<std::uint8_t> bytes = m_bytes;
        switch (trial % 4) {
        case 0:
            for (unsigned flips = 1 + rng() % 8; flips > 0; --flips) {
                bytes[rng() % bytes.size()] ^= std::uint8_t(1u << (rng() % 8));
            }
            break;
        case 1:
            bytes.resize(rng() % bytes.size());
            break;
        case 2: {
            const std::size_t header[] = {12, 28, 36, 52, 60, 68, 72};
            setLe32(bytes, header[rng() % 7], std::int32_t(rng()));
            bytes[pageAt(m_leaves[rng() % m_leaves.size()]) + 18 + rng() % 200] = 0xFF;
            break;
        }
        default:
            for (unsigned flips = 1 + rng() % 4; flips > 0; --flips) {
                bytes[1024 + rng() % (bytes.size() - 1024)] ^= std::uint8_t(1u << (rng() % 8));
            }
            break;
        }
        if (trial % 2 == 1 && bytes.size() >= 1012) {
            bytes[1010] = std::uint8_t(kPendingMarkerWord & 0xFF);
            bytes[1011] = std::uint8_t(kPendingMarkerWord >> 8);
        }
        KRF_Context ctx;
        if (open(bytes, ctx) != 0) {
            continue;
        }
        for (const int index : {1, 2, 19}) {
            for (const int direction : {1, -1}) {
                int steps = 0;
                walk(ctx, index, direction, steps);
                EXPECT_LT(steps, 5000) << "index " << index;
            }
        }
        for (std::int32_t id = 1; id <= kRecords; id += 7) {
            if (KRF_FindKey(&ctx, 1, &id, 'N', 1) == 0) {
                Rec back(0, true);
                (void)KRF_ReadCurrent(&ctx, back.f);
            }
        }
        Rec fresh(kRecords + 1, false);
        (void)KRF_AddRecord(&ctx, fresh.f);
        (void)KRF_CloseFile(&ctx);
        // Whatever the header claims, the file grows by no more than the
        // pages one record needs.
        EXPECT_LT(std::filesystem::file_size(m_path), m_bytes.size() + 64 * 1024);
    }
}


// A file of records 1 to 3 for takes of record numbers; with `freed` not 0
// that record is deleted again, its number free.
void makeNumbersFile(const std::filesystem::path& path, std::int32_t freed)
{
    ASSERT_TRUE(KrfTest::createFileOfRecords<Rec>(path, kDefs, 3));
    if (freed == 0) {
        return;
    }
    KRF_Context ctx;
    std::uint8_t buffer[2048];
    ASSERT_EQ(KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 2, kDefs), 0);
    Rec gone(freed, true);
    ctx.currentRecord = freed;
    ASSERT_EQ(KRF_DeleteCurrent(&ctx, gone.f), 0);
    ASSERT_EQ(ctx.priv->hdr.freeNumbers, 1);
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
}

// Opens the file of a take of record numbers at `level` (3, where a take
// writes the header at once, unless told); a writer that cannot ends.
void openForTake(KRF_Context& ctx, std::uint8_t (&buffer)[2048], const std::filesystem::path& path, int level = 3)
{
    if (KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 2, kDefs) != 0 ||
        KRF_SetSecurityLevel(&ctx, level) != 0) {
        failWriter(2);
    }
}

// A sweep whose every run starts from `base` as the file at `path`, alone
// in `dir`.
TestSupport::KillSweep takeSweep(const TestSupport::TempDir& dir, const std::filesystem::path& path,
                                 const std::vector<std::uint8_t>& base)
{
    TestSupport::KillSweep sweep(dir.path());
    sweep.before([&dir, path, base] {
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        TestSupport::writeBytes(path, base);
    });
    return sweep;
}

// A take of record numbers: `wanted` of them from `ctx`'s file, answering
// the first (or the failure, below 0) and how many it took.
using NumberTake = void (*)(KRF_Context* ctx, std::int32_t wanted, std::int32_t& first, std::int32_t& taken);

// A ranged take (KRF_TakeRecordNumbers) as a NumberTake.
void rangedTake(KRF_Context* ctx, std::int32_t wanted, std::int32_t& first, std::int32_t& taken)
{
    const int rc = KRF_TakeRecordNumbers(ctx, wanted, taken);
    first = rc == 0 ? ctx->recordNumber : rc;
}

// A take of record numbers writes the header that counts past all of them
// (at level 3 at once, at levels 1 and 2 when its operation ends) before it
// hands them out: a new record's single number, and a ranged take. A writer
// killed before each of its calls leaves the counter before the take or
// past it whole, never within it; one whose call fails either answers the
// numbers with that header on the disk, or answers the failure with the
// counter where it stood, so that the next take hands out the same numbers
// and none goes missing.
TEST(KrfRecordNumberTest, ATakeOfNumbersIsOnTheDiskBeforeTheyAreHandedOut)
{
    const struct {
        const char* what;
        int level;
        std::int32_t wanted;
        NumberTake take;
    } cases[] = {
        {"a new record's number", 3, 1,
         [](KRF_Context* ctx, std::int32_t, std::int32_t& first, std::int32_t& taken) {
             first = KRF::takeRecordNumber(ctx);
             taken = first < 0 ? 0 : 1;
         }},
        {"a ranged take at level 1", 1, 50, rangedTake},
        {"a ranged take at level 2", 2, 50, rangedTake},
        {"a ranged take at level 3", 3, 50, rangedTake},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::TempDir dir("krfnumbers");
        const std::filesystem::path path = dir / "numbers.x01";
        ASSERT_NO_FATAL_FAILURE(makeNumbersFile(path, 0));
        const std::vector<std::uint8_t> base = TestSupport::readBytes(path);
        constexpr std::int32_t kFirst = 1;
        constexpr std::int32_t kTaken = 2;
        constexpr std::int32_t kAfter = 3;
        const auto writer = [&](bool take) {
            return [&, take] {
                KRF_Context ctx;
                std::uint8_t buffer[2048];
                openForTake(ctx, buffer, path, c.level);
                if (take) {
                    std::int32_t first = 0;
                    std::int32_t taken = 0;
                    c.take(&ctx, c.wanted, first, taken);
                    TestSupport::KillSweep::note(kFirst, first);
                    TestSupport::KillSweep::note(kTaken, taken);
                    TestSupport::KillSweep::note(kAfter, ctx.priv->hdr.nextRecord);
                }
                ::_exit(0);  // what the take wrote, and left in memory, is what is looked at
            };
        };
        const auto counterOnDisk = [&] {
            KRF::Header h;
            const std::vector<std::uint8_t> bytes = TestSupport::readBytes(path);
            return bytes.size() >= std::size_t(KRF::kHeaderRecordSize) && KRF::decodeHeader(bytes.data(), h) == 0
                       ? std::int64_t(h.nextRecord)
                       : -1;
        };
        TestSupport::KillSweep sweep = takeSweep(dir, path, base);
        const std::int64_t next = counterOnDisk();
        const auto openCalls = long(sweep.run(0, writer(false)).calls.size());
        const TestSupport::KillSweep::Run whole = sweep.run(0, writer(true));
        ASSERT_EQ(whole.last(kFirst, -1), next);
        ASSERT_EQ(whole.last(kTaken, -1), c.wanted);
        ASSERT_EQ(whole.last(kAfter, -1), next + c.wanted);
        ASSERT_EQ(counterOnDisk(), next + c.wanted);
        const auto takeCalls = long(whole.calls.size());
        ASSERT_GT(takeCalls, openCalls) << "the take writes nothing";
        int failedTakes = 0;
        for (long call = openCalls + 1; call <= takeCalls; ++call) {
            SCOPED_TRACE("call " + std::to_string(call) + ": " + whole.calls[std::size_t(call - 1)]);
            const TestSupport::KillSweep::Run killed = sweep.run(call, writer(true));
            ASSERT_TRUE(killed.killed());
            const std::int64_t left = counterOnDisk();
            EXPECT_TRUE(left == next || left == next + c.wanted) << "killed: the counter stands at " << left;

            const TestSupport::KillSweep::Run failed = sweep.failCall(call, EIO).run(0, writer(true));
            if (failed.last(kTaken, -1) == 0) {
                ++failedTakes;
                EXPECT_LT(failed.last(kFirst, 0), 0);
                EXPECT_EQ(failed.last(kAfter, -1), next) << "a failed take moved the counter";
            } else {
                EXPECT_EQ(failed.last(kFirst, -1), next);
                EXPECT_EQ(failed.last(kTaken, -1), c.wanted);
                EXPECT_EQ(failed.last(kAfter, -1), next + c.wanted);
                EXPECT_EQ(counterOnDisk(), next + c.wanted) << "numbers handed out without their header";
            }
            sweep.failCall(0, 0);
        }
        EXPECT_GT(failedTakes, 0) << "no failed call made the take fail";
    }
}

// A new record that takes a freed number writes the header that counts the
// freed numbers (at level 3 at once): a take that answers the number has
// that header on the disk, and one whose header write fails answers the
// failure (its add is taken back with it). Each call of the take is made to
// fail in turn.
TEST(KrfRecordNumberTest, AFreedNumberIsTakenOnlyWithItsHeaderWritten)
{
    TestSupport::TempDir dir("krffreed");
    const std::filesystem::path path = dir / "numbers.x01";
    constexpr std::int32_t kFreed = 2;
    ASSERT_NO_FATAL_FAILURE(makeNumbersFile(path, kFreed));
    const std::vector<std::uint8_t> base = TestSupport::readBytes(path);
    constexpr std::int32_t kTaken = 1;
    const auto writer = [&](bool take) {
        return [&, take] {
            KRF_Context ctx;
            std::uint8_t buffer[2048];
            openForTake(ctx, buffer, path);
            if (take) {
                TestSupport::KillSweep::note(kTaken, KRF::takeRecordNumber(&ctx));
            }
            ::_exit(0);  // what the take wrote is what is looked at
        };
    };
    TestSupport::KillSweep sweep = takeSweep(dir, path, base);
    const auto freedOnDisk = [&] {
        KRF::Header h;
        const std::vector<std::uint8_t> bytes = TestSupport::readBytes(path);
        return bytes.size() >= std::size_t(KRF::kHeaderRecordSize) && KRF::decodeHeader(bytes.data(), h) == 0
                   ? h.freeNumbers
                   : -1;
    };
    const auto openCalls = long(sweep.run(0, writer(false)).calls.size());
    const TestSupport::KillSweep::Run whole = sweep.run(0, writer(true));
    ASSERT_EQ(whole.last(kTaken, -1), kFreed);
    ASSERT_EQ(freedOnDisk(), 0);
    const auto takeCalls = long(whole.calls.size());
    ASSERT_GT(takeCalls, openCalls) << "the take writes nothing";
    for (long call = openCalls + 1; call <= takeCalls; ++call) {
        SCOPED_TRACE("failed call " + std::to_string(call) + ": " + whole.calls[std::size_t(call - 1)]);
        const TestSupport::KillSweep::Run failed = sweep.failCall(call, EIO).run(0, writer(true));
        const std::int64_t taken = failed.last(kTaken, 0);
        if (taken >= 0) {
            EXPECT_EQ(taken, kFreed);
            EXPECT_EQ(freedOnDisk(), 0) << "the number was taken without its header";
        }
    }
}

// A read the system refuses during a search is answered as a failed read,
// never as a key that is not there: a caller that adds what it did not find
// would otherwise write behind a file it cannot read. With the file's own
// descriptor back, a missing key is not found again.
TEST(KrfFailedReadTest, ASearchWhoseReadIsRefusedIsAFailedReadNotAMissingKey)
{
    TestSupport::TempDir dir("krfread");
    const std::filesystem::path path = dir / "read.x01";
    ASSERT_TRUE(KrfTest::createFileOfRecords<Rec>(path, kDefs, kRecords));
    KRF_Context ctx;
    std::uint8_t buffer[2048];
    ASSERT_EQ(KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 2, kDefs), 0);
    const std::int32_t present = kRecords / 2;
    const std::int32_t missing = kRecords + 7;
    {
        const TestSupport::RefusedReads refused(ctx.priv->file.handle(), dir.path());
        ASSERT_TRUE(refused.set());
        EXPECT_EQ(KRF_FindKey(&ctx, 1, &present, 'N', 1), KRF_READ_FAILED);
        EXPECT_EQ(KRF_FindKey(&ctx, 1, &missing, 'N', 1), KRF_READ_FAILED);
    }
    EXPECT_EQ(KRF_FindKey(&ctx, 1, &missing, 'N', 1), KRF_FAILED);
    ASSERT_EQ(KRF_FindKey(&ctx, 1, &present, 'N', 1), 0);
    Rec read(0, true);
    ASSERT_EQ(KRF_ReadCurrent(&ctx, read.f), 0);
    EXPECT_TRUE(read.sameAs(Rec(present, false)));
    ASSERT_EQ(KRF_GetRecordCount(&ctx), 0);
    EXPECT_EQ(ctx.recordNumber, kRecords);
    EXPECT_EQ(KRF_CloseFile(&ctx), 0);
}

// When every record number has been taken, an add answers that, not a
// lack of buffers; a number a delete gave back is taken again.
TEST(KrfRecordNumberTest, AnAddAfterTheLastRecordNumberAnswersNoMoreNumbers)
{
    TestSupport::TempDir dir("krflast");
    const std::filesystem::path path = dir / "last.x01";
    constexpr std::int32_t kLast = std::numeric_limits<std::int32_t>::max() - 1;
    KRF_Context ctx;
    std::uint8_t buffer[2048];
    ASSERT_EQ(KRF_CreateFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 1, kDefs), 0);
    ASSERT_EQ(KRF_SetNextRecordNumber(&ctx, kLast), 0);
    Rec last(1, false);
    ASSERT_EQ(KRF_AddRecord(&ctx, last.f), 0);
    EXPECT_EQ(ctx.currentRecord, kLast);
    Rec beyond(2, false);
    EXPECT_EQ(KRF_AddRecord(&ctx, beyond.f), KRF_NO_MORE_NUMBERS);
    EXPECT_EQ(KRF_NextRecordNumber(&ctx), KRF_NO_MORE_NUMBERS);
    ASSERT_EQ(KRF_GetRecordCount(&ctx), 0);
    EXPECT_EQ(ctx.recordNumber, 1);
    const std::int32_t id = 1;
    ASSERT_EQ(KRF_FindKey(&ctx, 1, &id, 'N', 1), 0);
    ASSERT_EQ(KRF_DeleteCurrent(&ctx, last.f), 0);
    ASSERT_EQ(KRF_AddRecord(&ctx, beyond.f), 0);
    EXPECT_EQ(ctx.currentRecord, kLast);
    EXPECT_EQ(KRF_AddRecord(&ctx, last.f), KRF_NO_MORE_NUMBERS);
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
    ASSERT_EQ(KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 2, kDefs), 0);
    EXPECT_EQ(KRF_AddRecord(&ctx, last.f), KRF_NO_MORE_NUMBERS);
    ASSERT_EQ(KRF_GetRecordCount(&ctx), 0);
    EXPECT_EQ(ctx.recordNumber, 1);
    EXPECT_EQ(KRF_CloseFile(&ctx), 0);
}

// A ranged take hands out what as many single takes on a twin file give:
// the same numbers (fewer only where the numbers end) and the same counter
// after them, kept by the file once it is opened again.
TEST(KrfRecordNumberTest, ARangedTakeGivesWhatSingleTakesWould)
{
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct CaseT {
        const char* what;
        std::int32_t start;
        std::int32_t wanted;
    };
    const CaseT cases[] = {
        {"one number", 1, 1},
        {"a commit's count", 1, 400},
        {"from a counter set high", 70000, 300},
        {"up to the last number", kMax - 5, 5},
        {"past the last number", kMax - 3, 10},
        {"none left", kMax, 4},
    };
    TestSupport::TempDir dir("krfrange");
    std::uint8_t singleBuffer[2048];
    std::uint8_t rangedBuffer[2048];
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path singlePath = dir / "single.x01";
        const std::filesystem::path rangedPath = dir / "ranged.x01";
        std::filesystem::remove(singlePath);
        std::filesystem::remove(rangedPath);
        KRF_Context single;
        KRF_Context ranged;
        ASSERT_EQ(KRF_CreateFileEx(&single, singlePath.c_str(), singleBuffer, sizeof singleBuffer, 'E', 1, kDefs), 0);
        ASSERT_EQ(KRF_CreateFileEx(&ranged, rangedPath.c_str(), rangedBuffer, sizeof rangedBuffer, 'E', 1, kDefs), 0);
        ASSERT_EQ(KRF_SetNextRecordNumber(&single, c.start), 0);
        ASSERT_EQ(KRF_SetNextRecordNumber(&ranged, c.start), 0);

        std::vector<std::int32_t> singles;
        int singleRc = 0;
        while (std::int32_t(singles.size()) < c.wanted && (singleRc = KRF_NextRecordNumber(&single)) == 0) {
            singles.push_back(single.recordNumber);
        }
        std::int32_t taken = -1;
        const int rangedRc = KRF_TakeRecordNumbers(&ranged, c.wanted, taken);
        ASSERT_EQ(std::size_t(taken), singles.size());
        if (singles.empty()) {
            EXPECT_EQ(rangedRc, singleRc);
            EXPECT_EQ(rangedRc, KRF_NO_MORE_NUMBERS);
        } else {
            EXPECT_EQ(rangedRc, 0);
            for (std::int32_t n = 0; n < taken; ++n) {
                ASSERT_EQ(singles[std::size_t(n)], ranged.recordNumber + n) << n;
            }
        }

        ASSERT_EQ(KRF_CloseFile(&single), 0);
        ASSERT_EQ(KRF_CloseFile(&ranged), 0);
        ASSERT_EQ(KRF_OpenFileEx(&single, singlePath.c_str(), singleBuffer, sizeof singleBuffer, 'E', 2, kDefs), 0);
        ASSERT_EQ(KRF_OpenFileEx(&ranged, rangedPath.c_str(), rangedBuffer, sizeof rangedBuffer, 'E', 2, kDefs), 0);
        const int singleNext = KRF_NextRecordNumber(&single);
        EXPECT_EQ(KRF_NextRecordNumber(&ranged), singleNext);
        if (singleNext == 0) {
            EXPECT_EQ(ranged.recordNumber, single.recordNumber);
        }
        ASSERT_EQ(KRF_CloseFile(&single), 0);
        ASSERT_EQ(KRF_CloseFile(&ranged), 0);
    }
}

// A take of no numbers and a take through a reader are refused, the
// counter as it was.
TEST(KrfRecordNumberTest, ARangedTakeIsRefusedWithAReason)
{
    TestSupport::TempDir dir("krfrangerefused");
    const std::filesystem::path path = dir / "refused.x01";
    KRF_Context ctx;
    std::uint8_t buffer[2048];
    ASSERT_EQ(KRF_CreateFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 1, kDefs), 0);
    std::int32_t taken = -1;
    EXPECT_EQ(KRF_TakeRecordNumbers(&ctx, 0, taken), KRF_FAILED);
    EXPECT_EQ(taken, 0);
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
    ASSERT_EQ(KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 1, kDefs), 0);
    taken = -1;
    EXPECT_EQ(KRF_TakeRecordNumbers(&ctx, 3, taken), KRF_READ_ONLY);
    EXPECT_EQ(taken, 0);
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
    ASSERT_EQ(KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 2, kDefs), 0);
    ASSERT_EQ(KRF_NextRecordNumber(&ctx), 0);
    EXPECT_EQ(ctx.recordNumber, 1);
    EXPECT_EQ(KRF_CloseFile(&ctx), 0);
    taken = -1;
    EXPECT_EQ(KRF_TakeRecordNumbers(&ctx, 1, taken), KRF_INVALID_CONTEXT);
    EXPECT_EQ(taken, 0);
}

}  // namespace
