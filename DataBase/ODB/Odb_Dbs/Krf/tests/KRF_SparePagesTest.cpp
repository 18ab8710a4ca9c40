// The bound of an exclusive opener's spare tier: refused outside its range,
// a raised one keeps more of the file than the default, a lowered one writes
// the changed pages it lets go of back before it lets go of them. Entries
// added to leaves the tier holds change them there.
#include "KRF_PageChecker.h"
#include "KRF_TestFile.h"
#include "KillSweep.h"
#include "TestSupport.h"

#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"
#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// Records of an id and a payload of three pages: the file is larger than a
// default tier.
constexpr std::int32_t kTierRecords = 800;   // about 2700 pages
constexpr int kTierPayload = 3000;
const KRF_IndexDef kTierDefs[] = {{1, 3, nullptr}, {2, 0, nullptr}, {0, 0, nullptr}};

struct TierRec {
    std::int32_t id = 0;
    std::uint8_t payload[kTierPayload] = {};
    KRF_FieldDesc f[3];
    TierRec(std::int32_t i, int version)
        : id(i), f{{'L', 3, 'U', 4, 1, &id}, {'B', 'N', 'N', kTierPayload, 0, payload}, {'E', 0, 0, 0, 0, nullptr}}
    {
        for (int b = 0; b < kTierPayload; ++b) {
            payload[b] = std::uint8_t(i * 7 + b + version * 13);
        }
    }
};

class KrfSparePagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KRF_Context ctx;
        ASSERT_EQ(KRF_CreateFileEx(&ctx, m_path.c_str(), m_buffer, sizeof m_buffer, 'E', 1, kTierDefs), 0);
        ASSERT_EQ(KRF_SetSecurityLevel(&ctx, 0), 0);
        for (std::int32_t i = 1; i <= kTierRecords; ++i) {
            TierRec r(i, 0);
            ASSERT_EQ(KRF_AddRecord(&ctx, r.f), 0);
        }
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
        ASSERT_GT(std::filesystem::file_size(m_path), (KRF_DEFAULT_SPARE_PAGES + 500) * 1024);
    }

    void open(KRF_Context& ctx)
    {
        ASSERT_EQ(KRF_OpenFileEx(&ctx, m_path.c_str(), m_buffer, sizeof m_buffer, 'E', 2, kTierDefs), 0);
        ASSERT_EQ(KRF_SetSecurityLevel(&ctx, 0), 0);
    }

    // Reads every record in id order: how many hold the bytes of `version`.
    static int recordsOfVersion(KRF_Context& ctx, int version)
    {
        int right = 0;
        for (int step = KRF_ReadSequential(&ctx, 1, 3); step == 0; step = KRF_ReadSequential(&ctx, 1, 1)) {
            TierRec back(0, 0);
            if (KRF_ReadCurrent(&ctx, back.f) == 0 && back.f[1].length == kTierPayload &&
                std::memcmp(back.payload, TierRec(back.id, version).payload, kTierPayload) == 0) {
                ++right;
            }
        }
        return right;
    }

    // The file a writer killed before `run.killedCall()` left opens with
    // `records` records of `version` in id order, and its pages check.
    void expectLeftWith(const TestSupport::KillSweep::Run& run, int version, int records)
    {
        KRF_Context ctx;
        open(ctx);
        EXPECT_EQ(recordsOfVersion(ctx, version), records)
            << "killed before " << run.killedCall() << ", version " << version;
        EXPECT_EQ(KRF_CloseFile(&ctx), 0);
        const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
        EXPECT_TRUE(checked.ok()) << "killed before " << run.killedCall() << "\n" << checked.report();
    }

    TestSupport::TempDir m_dir{"krfspare"};
    std::string m_path = (m_dir / "tier.x01").string();
    std::uint8_t m_buffer[4096] = {};
};

TEST_F(KrfSparePagesTest, ABoundOutsideItsRangeOrOfAClosedFileIsRefused)
{
    KRF_Context ctx;
    open(ctx);
    EXPECT_EQ(KRF_SetSparePages(&ctx, KRF_DEFAULT_SPARE_PAGES - 1), KRF_FAILED);
    EXPECT_EQ(KRF_SetSparePages(&ctx, KRF_MOST_SPARE_PAGES + 1), KRF_FAILED);
    EXPECT_EQ(KRF_SetSparePages(&ctx, 0), KRF_FAILED);
    EXPECT_EQ(ctx.priv->spares.mostPages, std::size_t(KRF_DEFAULT_SPARE_PAGES));
    EXPECT_EQ(KRF_SetSparePages(&ctx, KRF_MOST_SPARE_PAGES), 0);
    EXPECT_EQ(ctx.priv->spares.mostPages, std::size_t(KRF_MOST_SPARE_PAGES));
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
    EXPECT_EQ(KRF_SetSparePages(&ctx, KRF_DEFAULT_SPARE_PAGES), KRF_INVALID_CONTEXT);
    // The next open starts from the default.
    open(ctx);
    EXPECT_EQ(ctx.priv->spares.mostPages, std::size_t(KRF_DEFAULT_SPARE_PAGES));
    EXPECT_EQ(KRF_CloseFile(&ctx), 0);
}

TEST_F(KrfSparePagesTest, ARaisedBoundKeepsMoreOfTheFileThanTheDefault)
{
    KRF_Context ctx;
    open(ctx);
    const KRF::SpareTier& tier = ctx.priv->spares;
    EXPECT_EQ(recordsOfVersion(ctx, 0), kTierRecords);
    EXPECT_LE(tier.used.size(), std::size_t(KRF_DEFAULT_SPARE_PAGES));
    ASSERT_EQ(KRF_SetSparePages(&ctx, KRF_MOST_SPARE_PAGES), 0);
    EXPECT_EQ(recordsOfVersion(ctx, 0), kTierRecords);
    EXPECT_GT(tier.used.size(), std::size_t(KRF_DEFAULT_SPARE_PAGES + 500));
    EXPECT_LE(tier.used.size(), std::size_t(ctx.priv->hdr.pagesInUse));
    EXPECT_EQ(KRF_CloseFile(&ctx), 0);
}

TEST_F(KrfSparePagesTest, ALoweredBoundWritesTheChangedPagesItLetsGoOfBack)
{
    KRF_Context ctx;
    open(ctx);
    const KRF::SpareTier& tier = ctx.priv->spares;
    ASSERT_EQ(KRF_SetSparePages(&ctx, KRF_MOST_SPARE_PAGES), 0);
    for (std::int32_t i = 1; i <= kTierRecords; ++i) {
        std::int32_t id = i;
        TierRec r(i, 1);
        ASSERT_EQ(KRF_FindKey(&ctx, 1, &id, 'N', 1), 0);
        ASSERT_EQ(KRF_UpdateCurrent(&ctx, r.f), 0);
    }
    ASSERT_GT(tier.dirtyCount, std::size_t(KRF_DEFAULT_SPARE_PAGES));
    ASSERT_EQ(KRF_SetSparePages(&ctx, KRF_DEFAULT_SPARE_PAGES), 0);
    EXPECT_EQ(tier.used.size(), std::size_t(KRF_DEFAULT_SPARE_PAGES));
    // The changed pages kept stay changed, counted as such, until a flush.
    const auto changedKept = [&tier] {
        return std::size_t(std::count_if(tier.used.begin(), tier.used.end(),
                                         [](const KRF::SpareTier::Spare& s) { return s.dirty; }));
    };
    EXPECT_GT(changedKept(), 0u);
    EXPECT_EQ(tier.dirtyCount, changedKept());
    // The pages let go of come back from the file as they were changed.
    EXPECT_EQ(recordsOfVersion(ctx, 1), kTierRecords);
    ASSERT_EQ(KRF_FlushFile(&ctx), 0);
    EXPECT_EQ(changedKept(), 0u) << "a changed page was left in the tier by the flush";
    EXPECT_EQ(tier.dirtyCount, 0u);
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
    EXPECT_TRUE(checked.ok()) << checked.report();
    open(ctx);
    EXPECT_EQ(recordsOfVersion(ctx, 1), kTierRecords);
    EXPECT_EQ(KRF_CloseFile(&ctx), 0);
}

// A writer killed before each of its file-changing calls (a budget of them
// spread over the run: its calls are page writes alike) while it lowers the
// bound over changed pages: it opens the file at level 0, raises the bound,
// rewrites every record, lowers the bound (the pages let go of are written
// back inside the transaction), flushes and closes. The file it leaves opens
// with every record as the last flush left it: all rewritten once the flush
// passed its commit point, none before.
constexpr long kLoweringKillPoints = 24;
constexpr std::int32_t kLoweringAnswer = 1;   // note: the answer of the lowering
constexpr std::int32_t kLoweringFlushed = 2;   // note: the flush returned
constexpr std::int32_t kLoweringCalled = 3;    // note: the lowering is about to be called

void runLoweringWriter(const std::string& path)
{
    KRF_Context ctx;
    std::uint8_t buffer[4096];
    if (KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 2, kTierDefs) != 0 ||
        KRF_SetSecurityLevel(&ctx, 0) != 0 || KRF_SetSparePages(&ctx, KRF_MOST_SPARE_PAGES) != 0) {
        ::_exit(3);
    }
    for (std::int32_t i = 1; i <= kTierRecords; ++i) {
        std::int32_t id = i;
        TierRec r(i, 1);
        if (KRF_FindKey(&ctx, 1, &id, 'N', 1) != 0 || KRF_UpdateCurrent(&ctx, r.f) != 0) {
            ::_exit(4);
        }
    }
    TestSupport::KillSweep::note(kLoweringCalled, 1);
    TestSupport::KillSweep::note(kLoweringAnswer, KRF_SetSparePages(&ctx, KRF_DEFAULT_SPARE_PAGES));
    if (KRF_FlushFile(&ctx) != 0) {
        ::_exit(5);
    }
    TestSupport::KillSweep::note(kLoweringFlushed, 1);
    if (KRF_CloseFile(&ctx) != 0) {
        ::_exit(6);
    }
}

TEST_F(KrfSparePagesTest, AWriterKilledWhileLoweringTheBoundLeavesTheFileAsOfItsLastFlush)
{
    const std::vector<std::uint8_t> base = TestSupport::readBytes(m_path);
    TestSupport::KillSweep sweep(m_dir.path());
    sweep.budget(kLoweringKillPoints).before([&] {
        std::filesystem::remove(m_dir / ".tier.x01.jnl");
        TestSupport::writeBytes(m_path, base);
    });
    int killed = 0;
    int killedWhileLowering = 0;   // on a write of the file or its journal
    const TestSupport::KillSweep::Run whole = sweep.sweep(
        [&] { runLoweringWriter(m_path); },
        [&](const TestSupport::KillSweep::Run& run) {
            ++killed;
            const std::string call = run.killedCall();
            if (run.last(kLoweringCalled) == 1 && run.last(kLoweringAnswer, -99) == -99 &&
                call.rfind("pwrite", 0) == 0 && call.find("tier.x01") != std::string::npos) {
                ++killedWhileLowering;
            }
            // The flush's commit point is the emptying of the journal, which
            // the lowering's write-back filled: killed after it (before the
            // marker is cleared), the writer leaves every record rewritten.
            const std::filesystem::path journal = m_dir / ".tier.x01.jnl";
            const bool committed = run.last(kLoweringAnswer, -99) != -99 &&
                                   (!std::filesystem::exists(journal) || std::filesystem::file_size(journal) == 0);
            expectLeftWith(run, run.last(kLoweringFlushed) == 1 || committed ? 1 : 0, kTierRecords);
            return !HasFailure();
        });
    EXPECT_EQ(whole.last(kLoweringAnswer, -99), 0);
    EXPECT_EQ(whole.last(kLoweringFlushed), 1);
    EXPECT_GT(killed, 0);
    EXPECT_GT(killedWhileLowering, 0) << "no kill point fell inside the lowering's write-back";
}

// A writer that adds as many records again at level 0 with the default
// bound, so that the full tier lets go of changed pages inside the
// transaction, then flushes and closes; unless `wholeRun`, it stops (exits)
// once the records are added.
constexpr std::int32_t kAdded = 6;   // note: every record added
constexpr std::int32_t kAddsFlushed = 7;   // note: the flush returned

void runAdder(const std::string& path, bool wholeRun)
{
    KRF_Context ctx;
    std::uint8_t buffer[4096];
    if (KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 2, kTierDefs) != 0 ||
        KRF_SetSecurityLevel(&ctx, 0) != 0) {
        ::_exit(3);
    }
    for (std::int32_t i = kTierRecords + 1; i <= 2 * kTierRecords; ++i) {
        TierRec r(i, 0);
        if (KRF_AddRecord(&ctx, r.f) != 0) {
            ::_exit(4);
        }
    }
    TestSupport::KillSweep::note(kAdded, 1);
    if (!wholeRun) {
        ::_exit(0);
    }
    if (KRF_FlushFile(&ctx) != 0) {
        ::_exit(5);
    }
    TestSupport::KillSweep::note(kAddsFlushed, 1);
    if (KRF_CloseFile(&ctx) != 0) {
        ::_exit(6);
    }
}

// The changed pages a full tier lets go of go out with their changed
// neighbours in the file, a run of pages a write, and leave the tier
// unchanged; the file is as of the last flush all the same when the writer
// is killed before any of its writes (the journal takes the pages written
// inside the transaction back).
TEST_F(KrfSparePagesTest, ChangedPagesAFullTierLetsGoOfGoOutInRunsAndAKillAmongThemLeavesTheLastFlush)
{
    const std::vector<std::uint8_t> base = TestSupport::readBytes(m_path);
    {
        KRF_Context ctx;
        open(ctx);
        const KRF::SpareTier& tier = ctx.priv->spares;
        for (std::int32_t i = kTierRecords + 1; i <= 2 * kTierRecords; ++i) {
            TierRec r(i, 0);
            ASSERT_EQ(KRF_AddRecord(&ctx, r.f), 0);
        }
        const auto changed = std::size_t(std::count_if(tier.used.begin(), tier.used.end(),
                                                       [](const KRF::SpareTier::Spare& s) { return s.dirty; }));
        EXPECT_EQ(tier.dirtyCount, changed);
        EXPECT_LT(changed, tier.used.size()) << "the tier wrote none of the changed pages it holds back";
        EXPECT_EQ(recordsOfVersion(ctx, 0), 2 * kTierRecords);
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
        open(ctx);
        EXPECT_EQ(recordsOfVersion(ctx, 0), 2 * kTierRecords);
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
    }

    TestSupport::KillSweep sweep(m_dir.path());
    sweep.budget(kLoweringKillPoints).before([&] {
        std::filesystem::remove(m_dir / ".tier.x01.jnl");
        TestSupport::writeBytes(m_path, base);
    });
    // The adds changed more pages than the tier and the pool hold: the rest
    // went out while the records were added, many pages a write. The file
    // grew by zero pages besides, ten or more a write.
    const TestSupport::KillSweep::Run adds = sweep.run(0, [this] { runAdder(m_path, false); });
    ASSERT_EQ(adds.last(kAdded), 1);
    const auto fileWrites = std::count_if(adds.calls.begin(), adds.calls.end(), [](const std::string& call) {
        return call.rfind("pwrite", 0) == 0 && call.find("/tier.x01") != std::string::npos;
    });
    const std::size_t pagesAdded = base.size() / 1024;   // as many again
    ASSERT_GT(pagesAdded, std::size_t(KRF_DEFAULT_SPARE_PAGES + 500));
    EXPECT_GT(fileWrites, 0);
    EXPECT_LT(std::size_t(fileWrites), pagesAdded / 10 + (pagesAdded - KRF_DEFAULT_SPARE_PAGES) / 4)
        << "the changed pages let go of went out one a write";

    int killedInAdds = 0;
    const TestSupport::KillSweep::Run whole = sweep.sweep(
        [&] { runAdder(m_path, true); },
        [&](const TestSupport::KillSweep::Run& run) {
            killedInAdds += run.last(kAdded) == 0 ? 1 : 0;
            // The flush's commit point is the emptying of the journal, which
            // the pages written inside the transaction filled.
            const std::filesystem::path journal = m_dir / ".tier.x01.jnl";
            const bool committed = run.last(kAdded) == 1 &&
                                   (!std::filesystem::exists(journal) || std::filesystem::file_size(journal) == 0);
            expectLeftWith(run, 0, run.last(kAddsFlushed) == 1 || committed ? 2 * kTierRecords : kTierRecords);
            return !HasFailure();
        });
    EXPECT_EQ(whole.last(kAddsFlushed), 1);
    EXPECT_GT(killedInAdds, 0) << "no kill point fell among the writes inside the transaction";
}

// A writer that changes every record twice at level 0 with the bound raised,
// the changed pages waiting in the tier, and flushes after each round; the
// second round's flush is flushed again. Stops (exits) after the flush of
// round `stopAfter` (0: never).
constexpr std::int32_t kRoundFlushed = 4;   // note: the answer of round n's flush, as n * 1000 + answer
constexpr std::int32_t kFlushedAgain = 5;   // note: the answer of the flush after it

void runTwoRoundWriter(const std::string& path, int stopAfter)
{
    KRF_Context ctx;
    std::uint8_t buffer[4096];
    if (KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 2, kTierDefs) != 0 ||
        KRF_SetSecurityLevel(&ctx, 0) != 0 || KRF_SetSparePages(&ctx, KRF_MOST_SPARE_PAGES) != 0) {
        ::_exit(3);
    }
    for (int round = 1; round <= 2; ++round) {
        for (std::int32_t i = 1; i <= kTierRecords; ++i) {
            std::int32_t id = i;
            TierRec r(i, round);
            if (KRF_FindKey(&ctx, 1, &id, 'N', 1) != 0 || KRF_UpdateCurrent(&ctx, r.f) != 0) {
                ::_exit(4);
            }
        }
        TestSupport::KillSweep::note(kRoundFlushed, round * 1000 + KRF_FlushFile(&ctx));
        if (round == stopAfter) {
            ::_exit(0);
        }
    }
    TestSupport::KillSweep::note(kFlushedAgain, KRF_FlushFile(&ctx));
    if (KRF_CloseFile(&ctx) != 0) {
        ::_exit(6);
    }
}

// A flush whose write-back fails on one of its page writes reports the
// failure; the changed pages it did not write stay changed in the tier, and
// the next flush writes them: the file then holds every record as last
// changed. The pages of the second round were changed again after the first
// round's flush had written them.
TEST_F(KrfSparePagesTest, ChangedPagesAFailedFlushLeftInTheTierGoOutWithTheNextFlush)
{
    const std::vector<std::uint8_t> base = TestSupport::readBytes(m_path);
    TestSupport::KillSweep sweep(m_dir.path());
    sweep.before([&] {
        std::filesystem::remove(m_dir / ".tier.x01.jnl");
        TestSupport::writeBytes(m_path, base);
    });
    const auto writer = [this](int stopAfter) { return [this, stopAfter] { runTwoRoundWriter(m_path, stopAfter); }; };
    const std::size_t firstRound = sweep.run(0, writer(1)).calls.size();
    const TestSupport::KillSweep::Run second = sweep.run(0, writer(2));
    ASSERT_EQ(second.last(kRoundFlushed), 2000);
    // The page writes of the second round's flush, before its commit (the
    // journal emptied); the first of them sets the update marker.
    std::vector<long> pageWrites;
    for (std::size_t c = firstRound; c < second.calls.size() && second.calls[c].rfind("ftruncate", 0) != 0; ++c) {
        if (second.calls[c].rfind("pwrite", 0) == 0 && second.calls[c].find("/tier.x01") != std::string::npos) {
            pageWrites.push_back(long(c) + 1);
        }
    }
    ASSERT_GT(pageWrites.size(), 3u) << "the second round's flush wrote its pages in too few calls";
    for (const long call : {pageWrites[1], pageWrites[pageWrites.size() / 2], pageWrites.back()}) {
        SCOPED_TRACE("failed call " + std::to_string(call) + ": " + second.calls[std::size_t(call - 1)]);
        const TestSupport::KillSweep::Run failed = sweep.failCall(call, EIO).run(0, writer(0));
        EXPECT_NE(failed.last(kRoundFlushed), 2000) << "the failed write-back was answered as a success";
        EXPECT_EQ(failed.last(kFlushedAgain, -1), 0);
        KRF_Context ctx;
        open(ctx);
        EXPECT_EQ(recordsOfVersion(ctx, 2), kTierRecords);
        EXPECT_EQ(KRF_CloseFile(&ctx), 0);
        const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
        EXPECT_TRUE(checked.ok()) << checked.report();
    }
}

// A reset of the engine keeps the free tier nodes, which still hold the bytes
// of the pages of a file closed before it: the file, changed on disk after
// the reset, reads as the disk now holds it.
TEST_F(KrfSparePagesTest, AFileChangedAfterAnEngineResetReadsAsItIsOnDisk)
{
    const std::vector<std::uint8_t> first = TestSupport::readBytes(m_path);
    KRF_Context ctx;
    open(ctx);
    for (std::int32_t i = 1; i <= kTierRecords; ++i) {
        std::int32_t id = i;
        TierRec r(i, 1);
        ASSERT_EQ(KRF_FindKey(&ctx, 1, &id, 'N', 1), 0);
        ASSERT_EQ(KRF_UpdateCurrent(&ctx, r.f), 0);
    }
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
    const std::vector<std::uint8_t> changed = TestSupport::readBytes(m_path);
    TestSupport::writeBytes(m_path, first);

    open(ctx);
    EXPECT_EQ(recordsOfVersion(ctx, 0), kTierRecords);
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
    const std::size_t freeNodes = KRF::engine().spareNodes.size();
    ASSERT_GT(freeNodes, 0u);
    ASSERT_EQ(KRF_ResetEngine(), 0);
    EXPECT_EQ(KRF::engine().spareNodes.size(), freeNodes);

    TestSupport::writeBytes(m_path, changed);
    open(ctx);
    EXPECT_EQ(recordsOfVersion(ctx, 1), kTierRecords);
    EXPECT_EQ(recordsOfVersion(ctx, 0), 0);
    EXPECT_EQ(KRF_CloseFile(&ctx), 0);
}

// An entry added to a leaf that no working buffer holds is inserted where the
// pool or its spare tier keeps the leaf: a leaf the tier holds stays there,
// changed and marked so; the keys read back in order through every index
// after the adds and after a reopen; and an add whose file call fails at the
// level that writes each page as it is stored takes its entries back.

// Enough records of a long blob that the file holds many times the pool's
// pages; the duplicate keys (`small`, a name) spread over many leaves.
constexpr std::int32_t kLeafRecords = 1500;
constexpr std::int16_t kLeafSmallValues = 40;
constexpr std::int32_t kLeafAddedFrom = 5001;
constexpr std::int32_t kLeafAdds = 120;

KrfTest::Row leafRow(std::int32_t id)
{
    KrfTest::Row r;
    r.id = id;
    std::snprintf(r.name, sizeof r.name, "n%03d", int(id % 97));
    r.small = std::int16_t(id % kLeafSmallValues);
    r.value = double(id % 53) * 0.25;
    std::memcpy(r.code, &id, sizeof id);
    r.codeLength = sizeof id;
    for (int b = 0; b < 600; ++b) {
        r.blob[b] = std::uint8_t(id + b);
    }
    r.blobLength = 600;
    return r;
}

struct LeafRowFields {
    KrfTest::Row r;
    KrfTest::RowFields fields;
    explicit LeafRowFields(std::int32_t id) : r(leafRow(id)), fields(r, false) {}
};

// (small, id) of every record in the order of the `small` index, each
// record checked whole against the row its id makes.
std::vector<std::pair<int, std::int32_t>> leavesBySmall(KRF_Context& ctx)
{
    std::vector<std::pair<int, std::int32_t>> seen;
    for (int step = KRF_ReadSequential(&ctx, 3, 3); step == 0; step = KRF_ReadSequential(&ctx, 3, 1)) {
        KrfTest::Row back;
        KrfTest::RowFields f(back, true);
        EXPECT_EQ(KRF_ReadCurrent(&ctx, f.f), 0);
        const KrfTest::Row made = leafRow(back.id);
        EXPECT_EQ(back.small, made.small) << "record " << back.id;
        EXPECT_STREQ(back.name, made.name) << "record " << back.id;
        EXPECT_EQ(std::memcmp(back.blob, made.blob, 600), 0) << "record " << back.id;
        seen.emplace_back(back.small, back.id);
    }
    return seen;
}

std::vector<std::pair<int, std::int32_t>> leafModel(std::int32_t addedUpTo)
{
    std::vector<std::pair<int, std::int32_t>> model;
    for (std::int32_t id = 1; id <= kLeafRecords; ++id) {
        model.emplace_back(leafRow(id).small, id);
    }
    for (std::int32_t id = kLeafAddedFrom; id <= addedUpTo; ++id) {
        model.emplace_back(leafRow(id).small, id);
    }
    std::sort(model.begin(), model.end());
    return model;
}

// Whether page `page` of the file sits in the spare tier and not in the
// pool, marked changed when `changed`.
bool inTier(KRF_Context& ctx, std::int32_t page, bool changed)
{
    KRF_ContextPrivate* p = ctx.priv;
    const KRF::SpareTier::Iterator spare = p->spares.find(page);
    return spare != p->spares.used.end() && spare->dirty == changed &&
           KRF::engine().held.find(KRF::PoolKey{&ctx, p->handle(), page}) == nullptr;
}

class KrfLeafChangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        struct Rec {
            LeafRowFields row;
            KRF_FieldDesc* f;
            Rec(std::int32_t id, bool) : row(id), f(row.fields.f) {}
        };
        ASSERT_TRUE(KrfTest::createFileOfRecords<Rec>(m_path, KrfTest::kRowIndices, kLeafRecords, 0));
        ASSERT_GT(std::filesystem::file_size(m_path), std::uintmax_t(20 * KRF::engine().bufferSetting * 1024));
    }

    void open(KRF_Context& ctx, int level)
    {
        ASSERT_EQ(KRF_OpenFileEx(&ctx, m_path.c_str(), m_buffer, sizeof m_buffer, 'E', 2, KrfTest::kRowIndices), 0);
        ASSERT_EQ(KRF_SetSecurityLevel(&ctx, level), 0);
    }

    TestSupport::TempDir m_dir{"krfleaf"};
    std::string m_path = (m_dir / "leaf.x01").string();
    std::uint8_t m_buffer[2048] = {};
};

TEST_F(KrfLeafChangeTest, AddsIntoLeavesTheTierHoldsChangeThemThereAndReadBackInOrder)
{
    KRF_Context ctx;
    open(ctx, 0);
    // A walk of the whole file leaves most of its pages in the spare tier.
    ASSERT_EQ(leavesBySmall(ctx).size(), std::size_t(kLeafRecords));
    int leftInTier = 0;
    for (std::int32_t id = kLeafAddedFrom; id < kLeafAddedFrom + kLeafAdds; ++id) {
        LeafRowFields row(id);
        ASSERT_EQ(KRF_AddRecord(&ctx, row.fields.f), 0) << "record " << id;
        const KRF::Position* at = KRF::position(&ctx, 3);
        ASSERT_NE(at, nullptr);
        leftInTier += inTier(ctx, at->leaf, true) ? 1 : 0;
    }
    EXPECT_GT(leftInTier, 0) << "every add took its leaf of the small index into the pool";
    EXPECT_EQ(leavesBySmall(ctx), leafModel(kLeafAddedFrom + kLeafAdds - 1));
    ASSERT_EQ(KRF_FlushFile(&ctx), 0);
    EXPECT_EQ(ctx.priv->spares.dirtyCount, 0u);
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);

    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
    EXPECT_TRUE(checked.ok()) << checked.report();
    open(ctx, 0);
    EXPECT_EQ(leavesBySmall(ctx), leafModel(kLeafAddedFrom + kLeafAdds - 1));
    // The other duplicate index holds every record once too.
    int byName = 0;
    for (int step = KRF_ReadSequential(&ctx, 2, 3); step == 0; step = KRF_ReadSequential(&ctx, 2, 1)) {
        ++byName;
    }
    EXPECT_EQ(byName, kLeafRecords + kLeafAdds);
    EXPECT_EQ(KRF_CloseFile(&ctx), 0);
}

// The writer of the failing add: at level 3 (every page written as it is
// stored) it walks the file, so that the leaves of the add lie in the tier,
// adds one record and then another, and closes.
constexpr std::int32_t kLeafFirstAdd = 1;    // note: the first add's answer
constexpr std::int32_t kLeafSecondAdd = 2;   // note: the second add's answer
constexpr std::int32_t kLeafWalked = 3;      // note: the walk is done

void runFailingLeafAdder(const std::string& path, bool stopAfterWalk)
{
    KRF_Context ctx;
    std::uint8_t buffer[2048];
    if (KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 2, KrfTest::kRowIndices) != 0 ||
        KRF_SetSecurityLevel(&ctx, 3) != 0) {
        ::_exit(3);
    }
    int walked = 0;
    for (int step = KRF_ReadSequential(&ctx, 3, 3); step == 0; step = KRF_ReadSequential(&ctx, 3, 1)) {
        ++walked;
    }
    if (walked != kLeafRecords) {
        ::_exit(4);
    }
    TestSupport::KillSweep::note(kLeafWalked, 1);
    if (stopAfterWalk) {
        ::_exit(0);
    }
    LeafRowFields first(kLeafAddedFrom);
    TestSupport::KillSweep::note(kLeafFirstAdd, KRF_AddRecord(&ctx, first.fields.f));
    LeafRowFields second(kLeafAddedFrom + 1);
    TestSupport::KillSweep::note(kLeafSecondAdd, KRF_AddRecord(&ctx, second.fields.f));
    if (KRF_CloseFile(&ctx) != 0) {
        ::_exit(6);
    }
}

TEST_F(KrfLeafChangeTest, AnAddWhoseCallFailsAtLevelThreeIsWholeOrNotThere)
{
    const std::vector<std::uint8_t> base = TestSupport::readBytes(m_path);
    TestSupport::KillSweep sweep(m_dir.path());
    sweep.before([&] {
        std::filesystem::remove(m_dir / ".leaf.x01.jnl");
        TestSupport::writeBytes(m_path, base);
    });
    {
        // At this level the add writes the leaves it changes in the tier
        // from there.
        KRF_Context ctx;
        open(ctx, 3);
        ASSERT_EQ(leavesBySmall(ctx).size(), std::size_t(kLeafRecords));
        LeafRowFields row(kLeafAddedFrom);
        ASSERT_EQ(KRF_AddRecord(&ctx, row.fields.f), 0);
        const KRF::Position* at = KRF::position(&ctx, 3);
        ASSERT_NE(at, nullptr);
        EXPECT_TRUE(inTier(ctx, at->leaf, false)) << "leaf " << at->leaf;
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
        TestSupport::writeBytes(m_path, base);
    }
    const auto writer = [this](bool stop) { return [this, stop] { runFailingLeafAdder(m_path, stop); }; };
    const auto walkCalls = long(sweep.run(0, writer(true)).calls.size());
    const TestSupport::KillSweep::Run whole = sweep.run(0, writer(false));
    ASSERT_EQ(whole.last(kLeafFirstAdd, -1), 0);
    ASSERT_EQ(whole.last(kLeafSecondAdd, -1), 0);
    // The first add's calls: up to the first call after the walk that
    // belongs to the second add cannot be told apart, so every call the two
    // adds make fails in turn.
    const auto addCalls = long(whole.calls.size());
    ASSERT_GT(addCalls, walkCalls + 2) << "the adds make too few file calls to fail";
    for (long call = walkCalls + 1; call <= addCalls; ++call) {
        SCOPED_TRACE("failed call " + std::to_string(call) + ": " + whole.calls[std::size_t(call - 1)]);
        const TestSupport::KillSweep::Run failed = sweep.failCall(call, EIO).run(0, writer(false));
        const bool firstKept = failed.last(kLeafFirstAdd, -1) == 0;
        const bool secondKept = failed.last(kLeafSecondAdd, -1) == 0;
        KRF_Context ctx;
        open(ctx, 0);
        std::vector<std::pair<int, std::int32_t>> model = leafModel(0);
        for (const auto& [kept, id] : {std::pair{firstKept, kLeafAddedFrom}, std::pair{secondKept, kLeafAddedFrom + 1}}) {
            if (kept) {
                model.emplace_back(leafRow(id).small, id);
            }
        }
        std::sort(model.begin(), model.end());
        EXPECT_EQ(leavesBySmall(ctx), model) << "first add " << failed.last(kLeafFirstAdd, -1) << ", second "
                                       << failed.last(kLeafSecondAdd, -1);
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
        const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
        EXPECT_TRUE(checked.ok()) << checked.report();
        if (HasFailure()) {
            return;
        }
    }
}

}  // namespace
