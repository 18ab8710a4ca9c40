// Records holding a byte value of several pages: read straight into the
// caller's buffer, and updated in place where an image of the same length
// changes, checked against a copy of what was written and against the file.
#include "KRF_PageChecker.h"
#include "KillSweep.h"
#include "TestSupport.h"

#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"
#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Index 1: the identifier, unique.
const KRF_IndexDef kLargeValueIndex[] = {{1, 3, nullptr}, {0, 0, nullptr}};
constexpr int kLargeRecordBuffer = 31124;

// Identifier, a text before the value (or none), the value, a text after it
// (or none).
struct LargeRecordT {
    std::int32_t id = 0;
    char before[16] = {};
    std::vector<std::uint8_t> value;
    char after[16] = {};
    KRF_FieldDesc f[5];

    LargeRecordT(std::int32_t i, std::size_t room, bool withBefore, bool withAfter)
        : id(i),
          value(room),
          f{{'L', 3, 'U', 4, 1, &id},
            {'S', 'N', 'N', 16, 0, withBefore ? before : nullptr},
            {'B', 'N', 'N', std::int16_t(room), 0, value.data()},
            {'S', 'N', 'N', 16, 0, withAfter ? after : nullptr},
            {'E', 0, 0, 0, 0, nullptr}}
    {
    }
};

class KrfLargeValueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = (m_dir / "large.x01").string();
        ASSERT_EQ(KRF_CreateFileEx(&m_ctx, m_path.c_str(), m_buffer.data(), kLargeRecordBuffer, 'E', 1,
                                   kLargeValueIndex),
                  0);
    }
    // Reads record `id` whole and compares it with `expected`.
    void expectRecord(std::int32_t id, const LargeRecordT& expected)
    {
        std::int32_t key = id;
        ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &key, 3, 1), 0);
        LargeRecordT back(0, 30000, expected.f[1].value != nullptr, expected.f[3].value != nullptr);
        ASSERT_EQ(KRF_ReadCurrent(&m_ctx, back.f), 0);
        EXPECT_EQ(back.id, id);
        ASSERT_EQ(std::size_t(back.f[2].length), expected.value.size());
        EXPECT_TRUE(std::equal(expected.value.begin(), expected.value.end(), back.value.begin()));
        EXPECT_STREQ(back.before, expected.before);
        EXPECT_STREQ(back.after, expected.after);
    }

    TestSupport::TempDir m_dir{"krflarge"};
    std::string m_path;
    std::vector<std::uint8_t> m_buffer = std::vector<std::uint8_t>(kLargeRecordBuffer);
    KRF_Context m_ctx;
};

// Values below, at and above a page, last in the image (the checksum weighs
// their last bytes) or followed by a text, with a text before them or not.
TEST_F(KrfLargeValueTest, ValuesOfEverySizeReadBackWhole)
{
    struct CaseT {
        std::size_t size;
        bool before;
        bool after;
    };
    const CaseT cases[] = {{1023, false, false}, {1024, false, false}, {1025, false, true}, {5000, false, false},
                           {5000, false, true},  {5000, true, false},  {30000 - 40, false, true}};
    std::mt19937 random(86);
    std::int32_t id = 0;
    std::vector<LargeRecordT> written;
    written.reserve(std::size(cases));
    for (const CaseT& c : cases) {
        LargeRecordT& r = written.emplace_back(++id, c.size, c.before, c.after);
        std::generate(r.value.begin(), r.value.end(), [&]() { return std::uint8_t(random()); });
        if (c.before) {
            std::strcpy(r.before, "ahead");
        }
        if (c.after) {
            std::strcpy(r.after, "behind");
        }
        ASSERT_EQ(KRF_AddRecord(&m_ctx, r.f), 0) << c.size;
    }
    for (const LargeRecordT& r : written) {
        SCOPED_TRACE(r.value.size());
        expectRecord(r.id, r);
    }
    // A buffer too small for the value gets its start and the stored length.
    std::int32_t key = 4;
    ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &key, 3, 1), 0);
    LargeRecordT small(0, 2000, false, false);
    EXPECT_EQ(KRF_ReadCurrent(&m_ctx, small.f), KRF_BUFFER_TOO_SMALL);
    EXPECT_EQ(small.f[2].length, 5000);
    EXPECT_TRUE(std::equal(small.value.begin(), small.value.end(), written[3].value.begin()));
}

// Updates of a 30000-byte value of the same length: bytes changed at its
// start, in its middle, at its very end, across a chunk boundary, nowhere;
// with the key changed too (the pages change between the reading and the
// writing); then a value of another length. Each is read back, and the file
// again after it is closed.
TEST_F(KrfLargeValueTest, SameLengthUpdatesChangeWhatTheyChangeAndNothingElse)
{
    std::mt19937 random(8686);
    LargeRecordT model(1, 30000, false, false);
    std::generate(model.value.begin(), model.value.end(), [&]() { return std::uint8_t(random()); });
    ASSERT_EQ(KRF_AddRecord(&m_ctx, model.f), 0);
    // Records after it, whose chunks share its last leaf.
    for (const std::int32_t other : {2, 3}) {
        LargeRecordT r(other, 3000, false, true);
        std::fill(r.value.begin(), r.value.end(), std::uint8_t(other + 1));
        std::strcpy(r.after, "other");
        ASSERT_EQ(KRF_AddRecord(&m_ctx, r.f), 0);
    }
    struct StepT {
        const char* name;
        std::vector<std::size_t> changed;  // offsets into the value
        std::int32_t newId;
    };
    const StepT steps[] = {
        {"first byte", {0}, 1},
        {"middle", {15000}, 1},
        {"last byte", {29999}, 1},
        // The value starts at byte 15 of the image, cut every 243 bytes.
        {"across chunk boundaries", {227, 228, 229, 470, 471}, 1},
        {"scattered", {7, 4000, 4001, 12345, 29990}, 1},
        {"nothing", {}, 1},
        {"with a new key", {100, 20000}, 7},
    };
    for (const StepT& step : steps) {
        SCOPED_TRACE(step.name);
        std::int32_t key = model.id;
        ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &key, 3, 1), 0);
        for (const std::size_t at : step.changed) {
            model.value[at] = std::uint8_t(model.value[at] + 1);
        }
        model.id = step.newId;
        ASSERT_EQ(KRF_UpdateCurrent(&m_ctx, model.f), 0);
        expectRecord(model.id, model);
    }
    // Another length: the value shrinks by one byte.
    std::int32_t key = model.id;
    ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &key, 3, 1), 0);
    LargeRecordT shorter(model.id, 29999, false, false);
    std::copy(model.value.begin(), model.value.begin() + 29999, shorter.value.begin());
    ASSERT_EQ(KRF_UpdateCurrent(&m_ctx, shorter.f), 0);
    expectRecord(shorter.id, shorter);

    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
    EXPECT_TRUE(checked.ok()) << checked.report();
    ASSERT_EQ(KRF_OpenFileEx(&m_ctx, m_path.c_str(), m_buffer.data(), kLargeRecordBuffer, 'E', 2, kLargeValueIndex),
              0);
    expectRecord(shorter.id, shorter);
}


// Updates to an image of the same length whose large value moved by a byte:
// a short byte value before it grows by one and the large value loses its
// first or its last byte. Without its first byte the large value's bytes keep
// their places in the image (only the chunk of the short value and the
// lengths change); without its last byte every chunk after the short value
// changes. Chunks are compared where they lie in the image, so either way
// what is read back, and the file after it is closed, is the new record.
TEST_F(KrfLargeValueTest, SameLengthImageWithItsValueMovedReadsBackAsWritten)
{
    // Identifier, a short byte value, the large value.
    struct MovingRecordT {
        std::int32_t id = 0;
        std::vector<std::uint8_t> head;
        std::vector<std::uint8_t> value;
        KRF_FieldDesc f[4];

        MovingRecordT(std::int32_t i, std::size_t headSize, std::size_t valueSize)
            : id(i),
              head(headSize, std::uint8_t(0x5A)),
              value(valueSize),
              f{{'L', 3, 'U', 4, 1, &id},
                {'B', 'N', 'N', std::int16_t(headSize), 0, head.data()},
                {'B', 'N', 'N', std::int16_t(valueSize), 0, value.data()},
                {'E', 0, 0, 0, 0, nullptr}}
        {
        }
    };
    std::mt19937 random(868);
    const bool losesFirstByte[] = {true, false};
    std::int32_t id = 0;
    std::vector<MovingRecordT> written;
    written.reserve(std::size(losesFirstByte));
    const auto expectMoving = [&](const MovingRecordT& expected) {
        std::int32_t key = expected.id;
        ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &key, 3, 1), 0);
        MovingRecordT back(0, 16, 30000);
        ASSERT_EQ(KRF_ReadCurrent(&m_ctx, back.f), 0);
        EXPECT_EQ(back.id, expected.id);
        ASSERT_EQ(std::size_t(back.f[1].length), expected.head.size());
        ASSERT_EQ(std::size_t(back.f[2].length), expected.value.size());
        EXPECT_TRUE(std::equal(expected.head.begin(), expected.head.end(), back.head.begin()));
        EXPECT_TRUE(std::equal(expected.value.begin(), expected.value.end(), back.value.begin()));
    };
    for (const bool first : losesFirstByte) {
        SCOPED_TRACE(first ? "first byte dropped" : "last byte dropped");
        MovingRecordT stored(++id, 4, 29000);
        std::generate(stored.value.begin(), stored.value.end(), [&]() { return std::uint8_t(random()); });
        ASSERT_EQ(KRF_AddRecord(&m_ctx, stored.f), 0);
        MovingRecordT& moved = written.emplace_back(id, stored.head.size() + 1, stored.value.size() - 1);
        std::copy_n(stored.value.begin() + (first ? 1 : 0), moved.value.size(), moved.value.begin());
        std::int32_t key = id;
        ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &key, 3, 1), 0);
        ASSERT_EQ(KRF_UpdateCurrent(&m_ctx, moved.f), 0);
        expectMoving(moved);
    }
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
    EXPECT_TRUE(checked.ok()) << checked.report();
    ASSERT_EQ(KRF_OpenFileEx(&m_ctx, m_path.c_str(), m_buffer.data(), kLargeRecordBuffer, 'E', 2, kLargeValueIndex),
              0);
    for (const MovingRecordT& r : written) {
        SCOPED_TRACE(r.id);
        expectMoving(r);
    }
}

// An exclusive opener remembers the stored images of the large records it
// read or wrote last and hands their chunks on from memory while their leaves
// hold them. Random reads and updates of more large records than it
// remembers, mixed with what changes their leaves under them (a neighbour's
// update, another length, a delete and an add again, small records added
// behind them, an update refused for a key another record holds): every read
// gives the model's record, and so does the file once closed and checked.
TEST_F(KrfLargeValueTest, LargeRecordsReadAfterEveryKindOfChangeMatchTheModel)
{
    struct StoredT {
        std::vector<std::uint8_t> value;
        std::string after;
    };
    constexpr std::int32_t kLarge = 40; // more than the 32 a file just opened remembers
    std::mt19937 random(8600);
    const auto fresh = [&]() {
        StoredT s;
        s.value.resize(2000 + random() % 28000);
        std::generate(s.value.begin(), s.value.end(), [&]() { return std::uint8_t(random()); });
        s.after = "v" + std::to_string(random() % 1000);
        return s;
    };
    // A record's field list points into it: each is made where it is used.
    const auto fill = [](LargeRecordT& r, const StoredT& s) {
        std::copy(s.value.begin(), s.value.end(), r.value.begin());
        std::strcpy(r.after, s.after.c_str());
    };
    const auto find = [&](std::int32_t id) {
        std::int32_t key = id;
        return KRF_FindKey(&m_ctx, 1, &key, 3, 1);
    };
    std::map<std::int32_t, StoredT> model;
    for (std::int32_t id = 1; id <= kLarge; ++id) {
        model[id] = fresh();
        LargeRecordT r(id, model[id].value.size(), false, true);
        fill(r, model[id]);
        ASSERT_EQ(KRF_AddRecord(&m_ctx, r.f), 0);
    }
    const auto expectModel = [&](std::int32_t id) {
        SCOPED_TRACE("record " + std::to_string(id));
        LargeRecordT expected(id, model.at(id).value.size(), false, true);
        fill(expected, model.at(id));
        expectRecord(id, expected);
    };
    std::int32_t small = 1000;
    for (int op = 0; op < 400 && !HasFailure(); ++op) {
        SCOPED_TRACE("operation " + std::to_string(op));
        const std::int32_t id = 1 + std::int32_t(random() % kLarge);
        StoredT& s = model.at(id);
        switch (random() % 8) {
        case 0:
        case 1:
        case 2: {  // a few bytes of the same length
            for (auto n = random() % 4; n > 0; --n) {
                s.value[random() % s.value.size()] ^= std::uint8_t(1 + random() % 255);
            }
            ASSERT_EQ(find(id), 0);
            LargeRecordT r(id, s.value.size(), false, true);
            fill(r, s);
            ASSERT_EQ(KRF_UpdateCurrent(&m_ctx, r.f), 0);
            break;
        }
        case 3: {  // another length
            s.value.resize(2000 + random() % 28000, std::uint8_t(op));
            ASSERT_EQ(find(id), 0);
            LargeRecordT r(id, s.value.size(), false, true);
            fill(r, s);
            ASSERT_EQ(KRF_UpdateCurrent(&m_ctx, r.f), 0);
            break;
        }
        case 4: {  // deleted and added again
            ASSERT_EQ(find(id), 0);
            LargeRecordT old(id, s.value.size(), false, true);
            fill(old, s);
            ASSERT_EQ(KRF_DeleteCurrent(&m_ctx, old.f), 0);
            s = fresh();
            LargeRecordT r(id, s.value.size(), false, true);
            fill(r, s);
            ASSERT_EQ(KRF_AddRecord(&m_ctx, r.f), 0);
            break;
        }
        case 5: {  // a small record behind the others
            LargeRecordT r(++small, 100, false, true);
            std::fill(r.value.begin(), r.value.end(), std::uint8_t(small));
            ASSERT_EQ(KRF_AddRecord(&m_ctx, r.f), 0);
            break;
        }
        case 6: {  // refused: the key of another record, with changed bytes
            ASSERT_EQ(find(id), 0);
            LargeRecordT r(id % kLarge + 1, s.value.size(), false, true);
            fill(r, s);
            r.value[random() % r.value.size()] ^= 0xFF;
            EXPECT_NE(KRF_UpdateCurrent(&m_ctx, r.f), 0);
            break;
        }
        default:  // read only
            break;
        }
        expectModel(id);
        expectModel(1 + std::int32_t(random() % kLarge));
    }
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
    EXPECT_TRUE(checked.ok()) << checked.report();
    ASSERT_EQ(KRF_OpenFileEx(&m_ctx, m_path.c_str(), m_buffer.data(), kLargeRecordBuffer, 'E', 2, kLargeValueIndex),
              0);
    for (std::int32_t id = 1; id <= kLarge; ++id) {
        expectModel(id);
    }
}

// The spare tier's bound sets how many large records an opener remembers: 64
// at the bound of a file just opened, all of these 100 at the largest bound,
// 64 again once it is lowered. Under each bound, rounds of same-length updates
// and reads over every record (each read the record the last update wrote,
// remembered or walked) give what was written, and so does the file once
// closed and checked.
TEST_F(KrfLargeValueTest, TheSpareTierBoundSetsHowManyLargeRecordsAreRemembered)
{
    constexpr std::int32_t kRecords = 100;
    struct BoundT {
        int sparePages;
        std::size_t remembered;
    };
    const BoundT bounds[] = {
        {KRF_DEFAULT_SPARE_PAGES, 64}, {KRF_MOST_SPARE_PAGES, std::size_t(kRecords)}, {KRF_DEFAULT_SPARE_PAGES, 64}};
    std::mt19937 random(8601);
    std::map<std::int32_t, std::vector<std::uint8_t>> model;
    const auto record = [&](std::int32_t id) {
        auto r = std::make_unique<LargeRecordT>(id, model.at(id).size(), false, false);
        std::copy(model.at(id).begin(), model.at(id).end(), r->value.begin());
        return r;
    };
    for (std::int32_t id = 1; id <= kRecords; ++id) {
        model[id].resize(5000 + random() % 20000);
        std::generate(model[id].begin(), model[id].end(), [&]() { return std::uint8_t(random()); });
        ASSERT_EQ(KRF_AddRecord(&m_ctx, record(id)->f), 0);
    }
    for (const BoundT& bound : bounds) {
        SCOPED_TRACE("spare pages " + std::to_string(bound.sparePages));
        ASSERT_EQ(KRF_SetSparePages(&m_ctx, bound.sparePages), 0);
        for (int round = 0; round < 3 && !HasFailure(); ++round) {
            for (std::int32_t id = 1; id <= kRecords && !HasFailure(); ++id) {
                SCOPED_TRACE("record " + std::to_string(id));
                std::vector<std::uint8_t>& value = model.at(id);
                value[random() % value.size()] ^= std::uint8_t(1 + random() % 255);
                std::int32_t key = id;
                ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &key, 3, 1), 0);
                ASSERT_EQ(KRF_UpdateCurrent(&m_ctx, record(id)->f), 0);
                expectRecord(id, *record(id));
            }
        }
        EXPECT_EQ(m_ctx.priv->records.images.size(), bound.remembered);
    }
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
    EXPECT_TRUE(checked.ok()) << checked.report();
    ASSERT_EQ(KRF_OpenFileEx(&m_ctx, m_path.c_str(), m_buffer.data(), kLargeRecordBuffer, 'E', 2, kLargeValueIndex),
              0);
    for (std::int32_t id = 1; id <= kRecords; ++id) {
        SCOPED_TRACE("record " + std::to_string(id));
        expectRecord(id, *record(id));
    }
}

// A writer rewrites values of several pages at the same length, changing a
// few of their chunks in place, and is killed before each of its
// file-changing calls: every record is then as before its update or as
// after it (after it once the update returned), and the file checks out.
TEST_F(KrfLargeValueTest, SameLengthUpdatesAreWholeOrUndoneAfterAKill)
{
    constexpr std::int32_t kRecords = 3;
    constexpr std::size_t kValueSize = 5000;
    constexpr std::int32_t kDone = 1;  // note: updates that returned
    // Version 1 differs from version 0 in its first, a middle and its last byte.
    const auto makeRecord = [](std::int32_t id, int version) {
        LargeRecordT r(id, kValueSize, false, true);
        for (std::size_t b = 0; b < kValueSize; ++b) {
            r.value[b] = std::uint8_t(id * 37 + int(b) * 7);
        }
        if (version == 1) {
            for (const std::size_t at : {std::size_t(0), kValueSize / 2, kValueSize - 1}) {
                r.value[at] = std::uint8_t(~r.value[at]);
            }
        }
        std::strcpy(r.after, "after");
        return r;
    };
    for (std::int32_t id = 1; id <= kRecords; ++id) {
        LargeRecordT r = makeRecord(id, 0);
        ASSERT_EQ(KRF_AddRecord(&m_ctx, r.f), 0);
    }
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    const std::vector<std::uint8_t> base = TestSupport::readBytes(m_path);
    const std::filesystem::path journal = m_dir / ".large.x01.jnl";

    TestSupport::KillSweep sweep(m_dir.path());
    sweep.before([&] {
        std::filesystem::remove(journal);
        TestSupport::writeBytes(m_path, base);
    });
    const auto writer = [&] {
        KRF_Context ctx;
        if (KRF_OpenFileEx(&ctx, m_path.c_str(), m_buffer.data(), kLargeRecordBuffer, 'E', 2, kLargeValueIndex) != 0 ||
            KRF_SetSecurityLevel(&ctx, 3) != 0) {
            ::_exit(2);
        }
        for (std::int32_t id = 1; id <= kRecords; ++id) {
            LargeRecordT r = makeRecord(id, 1);
            std::int32_t key = id;
            if (KRF_FindKey(&ctx, 1, &key, 3, 1) != 0 || KRF_UpdateCurrent(&ctx, r.f) != 0) {
                ::_exit(3);
            }
            TestSupport::KillSweep::note(kDone, id);
        }
        if (KRF_CloseFile(&ctx) != 0) {
            ::_exit(4);
        }
    };
    int killed = 0;
    const TestSupport::KillSweep::Run whole = sweep.sweep(writer, [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        ++killed;
        const auto done = std::int32_t(run.last(kDone));
        EXPECT_EQ(KRF_OpenFileEx(&m_ctx, m_path.c_str(), m_buffer.data(), kLargeRecordBuffer, 'E', 2,
                                 kLargeValueIndex),
                  0);
        for (std::int32_t id = 1; id <= kRecords; ++id) {
            SCOPED_TRACE("record " + std::to_string(id));
            std::int32_t key = id;
            EXPECT_EQ(KRF_FindKey(&m_ctx, 1, &key, 3, 1), 0);
            LargeRecordT back(0, 30000, false, true);
            EXPECT_EQ(KRF_ReadCurrent(&m_ctx, back.f), 0);
            const auto isVersion = [&](int version) {
                const LargeRecordT want = makeRecord(id, version);
                return std::size_t(back.f[2].length) == kValueSize &&
                       std::equal(want.value.begin(), want.value.end(), back.value.begin()) &&
                       std::strcmp(back.after, want.after) == 0;
            };
            EXPECT_TRUE(id > done + 1 || isVersion(1) || (id == done + 1 && isVersion(0)));
            EXPECT_TRUE(id <= done + 1 || isVersion(0));
        }
        EXPECT_EQ(KRF_CloseFile(&m_ctx), 0);
        const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
        EXPECT_TRUE(checked.ok()) << checked.report();
        return !HasFailure();
    });
    EXPECT_EQ(whole.last(kDone), kRecords);
    EXPECT_GT(killed, 0);
}

}  // namespace
