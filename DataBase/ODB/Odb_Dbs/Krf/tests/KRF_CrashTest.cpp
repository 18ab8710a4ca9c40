// A writer killed just before its N-th page write, for every N, at every
// level: the file it leaves is reopened and held against what the writer was
// told. Hand-made chains that loop and mutated files end in an error, never
// in an endless walk or a crash.
#include "KRF_PageChecker.h"
#include "TestSupport.h"

#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The writes of a forked writer are counted by interposing the system's
// pwrite; the writer dies by SIGKILL before the write it was armed for. In
// every other process (and before arming) the calls pass straight through.
// A killed process loses nothing the kernel already holds, so while the sweep
// runs fsync is skipped, in the writers and in the checks alike: it guards
// against power loss, not against process death.
namespace {

std::atomic<long> g_killBefore{0};   // 0: not armed
std::atomic<long> g_writes{0};
std::atomic<bool> g_skipSync{false};

template <typename Fn>
Fn nextSymbol(const char* name)
{
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

void countWrite()
{
    if (g_killBefore > 0 && ++g_writes >= g_killBefore) {
        ::raise(SIGKILL);
    }
}

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t length, off_t offset)
{
    static const auto real = nextSymbol<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    countWrite();
    return real(fd, buffer, length, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* buffer, size_t length, off64_t offset)
{
    static const auto real = nextSymbol<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    countWrite();
    return real(fd, buffer, length, offset);
}

extern "C" int fsync(int fd)
{
    static const auto real = nextSymbol<int (*)(int)>("fsync");
    return g_skipSync ? 0 : real(fd);
}

namespace {

constexpr int kDamagedFile = -41;
constexpr int kRecords = 150;
constexpr int kFlushEvery = 25;
constexpr int kWriterPoolPages = 8;

// The writer's table: a unique increasing id, a name shared by every tenth
// record, and a payload of 16 to 415 bytes (one to three chunks).
const KRF_IndexDef kDefs[] = {{1, 3, nullptr}, {2, 0, nullptr}, {0, 0, nullptr}};

struct Rec {
    std::int32_t id = 0;
    char name[24] = {};
    std::uint8_t payload[420] = {};
    KRF_FieldDesc f[4];
    Rec(std::int32_t i, bool forRead)
        : id(i),
          f{{'L', 3, 'U', 4, 1, &id},
            {'S', 0, 'D', 24, 2, name},
            {'B', 'N', 'N', std::int16_t(forRead ? sizeof payload : payloadLength(i)), 0, payload},
            {'E', 0, 0, 0, 0, nullptr}}
    {
        if (!forRead) {
            std::snprintf(name, sizeof name, "name-%d", i % 10);
            for (int b = 0; b < payloadLength(i); ++b) {
                payload[b] = std::uint8_t(i * 31 + b);
            }
        }
    }
    static int payloadLength(std::int32_t i) { return 16 + (i * 7919) % 400; }
    bool sameAs(const Rec& other) const
    {
        return id == other.id && std::strcmp(name, other.name) == 0 && f[2].length == other.f[2].length &&
               std::memcmp(payload, other.payload, std::size_t(f[2].length)) == 0;
    }
};

// What the writer reports through its pipe, each report one atomic write.
enum class Report : std::int32_t { Created, Added, Flushed, Finished };
struct Message {
    Report what;
    std::int32_t id;
};

void tell(int fd, Report what, std::int32_t id)
{
    const Message m{what, id};
    if (::write(fd, &m, sizeof m) != sizeof m) {
        ::_exit(5);
    }
}

[[noreturn]] void runWriter(const std::string& path, int level, long killBefore, int reportFd)
{
    g_writes = 0;
    g_killBefore = killBefore;
    // A small pool evicts pages while records are added, so that below level
    // 3 pages also reach the file between flushes, in whatever order.
    if (KRF_SetBufferPages(kWriterPoolPages) != 0) {
        ::_exit(2);
    }
    KRF_Context ctx;
    std::uint8_t buffer[2048];
    if (KRF_CreateFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 1, kDefs) != 0) {
        ::_exit(2);
    }
    tell(reportFd, Report::Created, 0);
    if (KRF_SetSecurityLevel(&ctx, level) != 0) {
        ::_exit(3);
    }
    for (std::int32_t i = 1; i <= kRecords; ++i) {
        Rec r(i, false);
        if (KRF_AddRecord(&ctx, r.f) != 0) {
            ::_exit(4);
        }
        tell(reportFd, Report::Added, i);
        if (level < 3 && i % kFlushEvery == 0) {
            if (KRF_FlushFile(&ctx) != 0) {
                ::_exit(4);
            }
            tell(reportFd, Report::Flushed, i);
        }
    }
    const int closed = KRF_CloseFile(&ctx);
    tell(reportFd, Report::Finished, std::int32_t(g_writes));
    ::_exit(closed == 0 ? 0 : 4);
}

// What a writer was told before it died.
struct Told {
    bool created = false;
    std::int32_t added = 0;
    std::int32_t flushed = 0;
    std::int32_t writes = 0;   // page writes of a writer that finished
};

struct Tally {
    int killed = 0;
    int opened = 0;
    int refusedDamaged = 0;
    int refusedMarker = 0;
};

class KrfCrashTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { g_skipSync = true; }
    void TearDown() override { g_skipSync = false; }

    // Runs a writer that dies before its write number `killBefore`; false
    // when it finished without reaching it.
    bool runUntilKilled(long killBefore, Told& told)
    {
        std::filesystem::remove(m_path);
        int fds[2];
        if (::pipe(fds) != 0) {
            ADD_FAILURE() << "pipe";
            return false;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            runWriter(m_path, GetParam(), killBefore, fds[1]);
        }
        ::close(fds[1]);
        Message m{};
        while (::read(fds[0], &m, sizeof m) == sizeof m) {
            if (m.what == Report::Created) {
                told.created = true;
            } else if (m.what == Report::Added) {
                told.added = m.id;
            } else if (m.what == Report::Flushed) {
                told.flushed = m.id;
            } else {
                told.writes = m.id;
            }
        }
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0) << "the writer failed on its own before write " << killBefore;
            return false;
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        return true;
    }

    // Reopens what the writer left and holds it against what it was told.
    void verify(const Told& told, long killBefore, Tally& tally)
    {
        SCOPED_TRACE("killed before write " + std::to_string(killBefore));
        const int level = GetParam();
        if (!std::filesystem::exists(m_path)) {
            EXPECT_FALSE(told.created) << "the created file is gone";
            return;
        }
        KRF_Context ctx;
        std::uint8_t buffer[2048];
        const int rc = KRF_OpenFileEx(&ctx, m_path.c_str(), buffer, sizeof buffer, 'E', 2, kDefs);
        if (level == 4 && rc == -40) {
            ++tally.refusedMarker;   // an interrupted update is refused, as promised
            return;
        }
        if (level < 3 && rc == kDamagedFile) {
            ++tally.refusedDamaged;
            return;
        }
        ASSERT_EQ(rc, 0);
        ++tally.opened;
        // Every record acknowledged (before the last flush below level 3)
        // reads back as it was written; the one in flight is whole or absent.
        const std::int32_t kept = level >= 3 ? told.added : told.flushed;
        for (std::int32_t i = 1; i <= told.added + 1 && i <= kRecords; ++i) {
            const int found = KRF_FindKey(&ctx, 1, &i, 'N', 1);
            if (i <= kept) {
                ASSERT_EQ(found, 0) << "acknowledged record " << i << " lost";
            } else if (found != 0) {
                continue;
            }
            Rec back(0, true);
            ASSERT_EQ(KRF_ReadCurrent(&ctx, back.f), 0) << "record " << i;
            EXPECT_TRUE(back.sameAs(Rec(i, false))) << "record " << i;
        }
        // Index 1 scans to its end, every entry's record readable; from level
        // 3 on as many as the header counts (below, records added after the
        // last flush may have lost keys whose pages never reached the file).
        std::int32_t seen = 0;
        int step = KRF_ReadSequential(&ctx, 1, 3);
        for (; step == 0 && seen <= 4 * kRecords; step = KRF_ReadSequential(&ctx, 1, 1)) {
            Rec back(0, true);
            ASSERT_EQ(KRF_ReadCurrent(&ctx, back.f), 0) << "entry " << seen << " of index 1";
            ++seen;
        }
        ASSERT_EQ(step, -1) << "scan of index 1 ended with " << step << " after " << seen;
        ASSERT_EQ(KRF_GetRecordCount(&ctx), 0);
        if (level >= 3) {
            EXPECT_EQ(ctx.recordNumber, seen);
        }
        // The file takes new records, the one in flight too when it is absent.
        Rec fresh(kRecords + 1, false);
        EXPECT_EQ(KRF_AddRecord(&ctx, fresh.f), 0);
        std::int32_t next = told.added + 1;
        if (next <= kRecords && KRF_FindKey(&ctx, 1, &next, 'N', 1) != 0) {
            Rec again(next, false);
            EXPECT_EQ(KRF_AddRecord(&ctx, again.f), 0) << "record " << next << " cannot be added again";
        }
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
        const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path.string());
        EXPECT_TRUE(checked.ok()) << checked.report();
    }

    TestSupport::TempDir m_dir{"krfcrash"};
    std::filesystem::path m_path = m_dir / "crash.x01";
};

// Under the sanitizers a writer takes a good tenth of a second, and a level
// has up to about a thousand kill points: a run tries every eleventh by
// default, or more where the writer writes less, so that each level tries
// at least 40; KRF_CRASH_STRIDE=1 tries every one.
long crashStride(long writes)
{
    const char* s = std::getenv("KRF_CRASH_STRIDE");
    const long k = s != nullptr ? std::atol(s) : std::min(11L, writes / 40);
    return k > 0 ? k : 1;
}

TEST_P(KrfCrashTest, WriterKilledBeforeEveryPageWrite)
{
    Tally tally;
    // A writer left to finish tells how many page writes it makes.
    Told whole;
    ASSERT_FALSE(runUntilKilled(std::numeric_limits<long>::max(), whole));
    const long stride = crashStride(whole.writes);
    for (long n = 1;; n += stride) {
        Told told;
        if (!runUntilKilled(n, told)) {
            break;
        }
        ++tally.killed;
        ASSERT_NO_FATAL_FAILURE(verify(told, n, tally));
    }
    std::printf("level %d: %d kill points, %d opened, %d refused as damaged, %d refused by the update marker\n",
                GetParam(), tally.killed, tally.opened, tally.refusedDamaged, tally.refusedMarker);
    EXPECT_GT(tally.killed, 10);
}

INSTANTIATE_TEST_SUITE_P(Levels, KrfCrashTest, ::testing::Values(0, 1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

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
        KRF_Context ctx;
        std::uint8_t buffer[2048];
        ASSERT_EQ(KRF_CreateFileEx(&ctx, m_path.c_str(), buffer, sizeof buffer, 'E', 1, kDefs), 0);
        for (std::int32_t i = 1; i <= kRecords; ++i) {
            Rec r(i, false);
            ASSERT_EQ(KRF_AddRecord(&ctx, r.f), 0);
        }
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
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

// A create that died leaves its file under a name of its own, which the
// next create of that name clears away; the name itself is free.
TEST(KrfCreateTest, LeftoverOfADeadCreateDoesNotBlockTheName)
{
    TestSupport::TempDir dir("krfcreate");
    const std::filesystem::path path = dir / "fresh.x01";
    const std::filesystem::path leftover = dir / "fresh.x01.new";
    TestSupport::writeBytes(leftover, std::vector<std::uint8_t>(700, 0x5A));
    KRF_Context ctx;
    std::uint8_t buffer[2048];
    ASSERT_EQ(KRF_CreateFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 1, kDefs), 0);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
    EXPECT_EQ(KRF_CreateFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 1, kDefs), -29);
    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(path.string());
    EXPECT_TRUE(checked.ok()) << checked.report();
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

}  // namespace
