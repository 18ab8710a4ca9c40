// The engine against a plain in-memory model of the same table: random adds,
// updates, deletes and searches, then every index read through both ways.
#include "KRF_PageChecker.h"
#include "KRF_TestFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <strings.h>
#include <vector>

namespace {

using KrfTest::Row;
using KrfTest::RowFields;

int sgn(long v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

int compareName20(const Row& a, const Row& b) { return sgn(std::strncmp(a.name, b.name, 20)); }

int compareCode(const Row& a, const Row& b)
{
    const int n = std::min(a.codeLength, b.codeLength);
    const int c = std::memcmp(a.code, b.code, std::size_t(n));
    return c != 0 ? sgn(c) : sgn(a.codeLength - b.codeLength);
}

// How each index orders its keys, written independently of the engine.
struct IndexModel {
    int index;
    char keyKind;
    std::function<int(const Row&, const Row&)> compare;
};

const IndexModel kIndexModels[] = {
    {1, 3, [](const Row& a, const Row& b) { return sgn(long(a.id) - b.id); }},
    {2, 1, [](const Row& a, const Row& b) { return sgn(::strcasecmp(a.name, b.name)); }},
    {3, 4, [](const Row& a, const Row& b) { return sgn(long(a.small) - b.small); }},
    {4, 7, [](const Row& a, const Row& b) { return a.value < b.value ? -1 : a.value > b.value ? 1 : 0; }},
    {5, 8, [](const Row& a, const Row& b) {
         const int c = compareName20(a, b);
         return c != 0 ? c : -sgn(long(a.id) - b.id);
     }},
    {6, 2, [](const Row& a, const Row& b) { return compareCode(a, b); }},
};

struct Scenario {
    const char* name;
    char mode;
    int level;
    int operations;
    int reclaimPages;
    // Each key index in a tree of its own, most rows added with ascending
    // identifiers and values: the adds then append to several trees in turn.
    bool treePerIndex = false;
};

class KrfModelTest : public ::testing::TestWithParam<Scenario> {
protected:
    void SetUp() override
    {
        m_path = (m_dir / "table.x01").string();
        ASSERT_EQ(KRF_CreateFileEx(&m_ctx, m_path.c_str(), m_buffer, sizeof m_buffer, GetParam().mode, 1,
                                   KrfTest::kRowIndices),
                  0);
        ASSERT_EQ(KRF_SetSecurityLevel(&m_ctx, GetParam().level), 0);
        m_ctx.writeUnlocked = 1;
        m_ctx.reclaimPages = GetParam().reclaimPages;
        if (GetParam().treePerIndex) {
            for (const IndexModel& im : kIndexModels) {
                ASSERT_EQ(KRF_AddIndex(&m_ctx, im.index, im.index), 0);
            }
        }
    }

    Row randomRow()
    {
        Row r;
        r.id = std::int32_t(m_rng() % 6000);
        static const char* const kStems[] = {"Pt", "pt", "PT", "Station", "control", "Control", "x", "boundary-marker-long"};
        std::snprintf(r.name, sizeof r.name, "%s%u", kStems[m_rng() % 8], unsigned(m_rng() % 400));
        r.small = std::int16_t(int(m_rng() % 200) - 100);
        r.value = double(int(m_rng() % 1000) - 500) / 8.0;
        r.codeLength = std::int16_t(1 + m_rng() % 4);
        for (int i = 0; i < r.codeLength; ++i) {
            r.code[i] = std::uint8_t("AB\xF0z"[m_rng() % 4]);
        }
        r.blobLength = std::int16_t(m_rng() % 4 == 0 ? m_rng() % 600 : m_rng() % 40);
        for (int i = 0; i < r.blobLength; ++i) {
            r.blob[i] = std::uint8_t(m_rng());
        }
        if (GetParam().treePerIndex && m_rng() % 4 != 0) {
            r.id = m_ascending;
            r.value = double(m_ascending) / 8.0;
            ++m_ascending;
        }
        return r;
    }

    bool clashes(const Row& r, std::int32_t except) const
    {
        for (const auto& [rec, other] : m_model) {
            if (rec != except && (other.id == r.id || compareCode(other, r) == 0)) {
                return true;
            }
        }
        return false;
    }

    std::int32_t expectedNumber() const { return m_free.empty() ? m_next : *m_free.begin(); }

    void add(Row r)
    {
        const std::int32_t rec = expectedNumber();
        RowFields fields(r, false);
        const int rc = KRF_AddRecord(&m_ctx, fields.f);
        if (clashes(r, -1)) {
            // The number taken goes back to the free numbers for the next add.
            ASSERT_EQ(rc, -1);
            if (m_free.insert(rec).second) {
                ++m_next;
            }
            return;
        }
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(m_ctx.currentRecord, rec);
        m_model[rec] = r;
        if (m_free.erase(rec) == 0) {
            ++m_next;
        }
    }

    // An add under a number the caller gives: refused while a record holds
    // the number, or another record a unique key of the row, and then
    // nothing changes; else the row is stored under that number.
    void addGiven(std::int32_t number, Row r)
    {
        RowFields fields(r, false);
        m_ctx.presetRecordNumber = number;
        const int rc = KRF_AddRecord(&m_ctx, fields.f);
        if (m_model.count(number) != 0 || clashes(r, -1)) {
            ASSERT_TRUE(rc == -1 || rc == KRF_RECORD_NUMBER_CLASH) << "number " << number << " answered " << rc;
            return;
        }
        ASSERT_EQ(rc, 0) << "number " << number;
        ASSERT_EQ(m_ctx.currentRecord, number);
        m_model[number] = r;
    }

    void findById(std::int32_t id)
    {
        ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &id, 3, 1), 0);
    }

    void update(std::int32_t rec, const Row& changed)
    {
        findById(m_model[rec].id);
        ASSERT_EQ(m_ctx.currentRecord, rec);
        Row r = changed;
        RowFields fields(r, false);
        const int rc = KRF_UpdateCurrent(&m_ctx, fields.f);
        if (clashes(r, rec)) {
            ASSERT_EQ(rc, -1);
            return;
        }
        ASSERT_EQ(rc, 0);
        m_model[rec] = r;
    }

    void remove(std::int32_t rec)
    {
        findById(m_model[rec].id);
        Row r;
        RowFields fields(r, true);
        ASSERT_EQ(KRF_DeleteCurrent(&m_ctx, fields.f), 0);
        ASSERT_EQ(m_ctx.currentRecord, -1);
        m_model.erase(rec);
        m_free.insert(rec);
    }

    std::vector<std::int32_t> order(const IndexModel& im) const
    {
        std::vector<std::int32_t> recs;
        for (const auto& [rec, row] : m_model) {
            recs.push_back(rec);
        }
        std::stable_sort(recs.begin(), recs.end(), [&](std::int32_t a, std::int32_t b) {
            return im.compare(m_model.at(a), m_model.at(b)) < 0;
        });
        return recs;
    }

    // The search key of `probe` for one index, in the form FindKey takes.
    std::vector<std::uint8_t> searchKey(const IndexModel& im, Row& probe)
    {
        RowFields fields(probe, false);
        std::vector<std::uint8_t> key(256, 0);
        EXPECT_EQ(KRF_GetFieldValue(&m_ctx, im.index, fields.f, -1, key.data()), 0);
        return key;
    }

    void checkFind(const IndexModel& im, Row probe, int mode)
    {
        const std::vector<std::int32_t> recs = order(im);
        int expected = -1;
        std::int32_t expectedRec = -1;
        auto first = std::find_if(recs.begin(), recs.end(),
                                  [&](std::int32_t r) { return im.compare(m_model.at(r), probe) >= 0; });
        const bool equal = first != recs.end() && im.compare(m_model.at(*first), probe) == 0;
        auto greater = std::find_if(recs.begin(), recs.end(),
                                    [&](std::int32_t r) { return im.compare(m_model.at(r), probe) > 0; });
        const bool hasSmaller = first != recs.begin();
        switch (mode) {
        case 1:
            if (equal) {
                expected = 0;
                expectedRec = *first;
            }
            break;
        case 2:
            if (greater != recs.end()) {
                expected = 0;
                expectedRec = *greater;
            }
            break;
        case 3:
            if (first != recs.end()) {
                expected = equal ? 0 : 2;
                expectedRec = *first;
            }
            break;
        case 4:
            if (hasSmaller) {
                expected = 0;
                expectedRec = *(first - 1);
            }
            break;
        case 5:
            if (equal) {
                expected = 0;
                expectedRec = *first;
            } else if (hasSmaller) {
                expected = 3;
                expectedRec = *(first - 1);
            }
            break;
        }
        std::vector<std::uint8_t> key = searchKey(im, probe);
        const int rc = KRF_FindKey(&m_ctx, im.index, key.data(), im.keyKind, mode);
        ASSERT_EQ(rc, expected) << "index " << im.index << " mode " << mode;
        ASSERT_EQ(m_ctx.currentRecord, expectedRec) << "index " << im.index << " mode " << mode;
    }

    void checkRead(std::int32_t rec)
    {
        Row r;
        RowFields fields(r, true);
        ASSERT_EQ(KRF_ReadCurrent(&m_ctx, fields.f), 0);
        const Row& m = m_model.at(rec);
        EXPECT_EQ(r.id, m.id);
        EXPECT_STREQ(r.name, m.name);
        EXPECT_EQ(r.small, m.small);
        EXPECT_EQ(r.value, m.value);
        ASSERT_EQ(fields.f[5].length, m.codeLength);
        EXPECT_EQ(std::memcmp(r.code, m.code, std::size_t(m.codeLength)), 0);
        // An empty field without key is not stored; its descriptor stays as it was.
        ASSERT_EQ(fields.f[6].length, m.blobLength == 0 ? std::int16_t(sizeof r.blob) : m.blobLength);
        EXPECT_EQ(std::memcmp(r.blob, m.blob, std::size_t(m.blobLength)), 0);
    }

    void checkAllIndices()
    {
        for (const IndexModel& im : kIndexModels) {
            const std::vector<std::int32_t> recs = order(im);
            std::vector<std::int32_t> forward;
            for (int rc = KRF_ReadSequential(&m_ctx, im.index, 3); rc == 0;
                 rc = KRF_ReadSequential(&m_ctx, im.index, 1)) {
                forward.push_back(m_ctx.currentRecord);
            }
            ASSERT_EQ(forward, recs) << "index " << im.index;
            std::vector<std::int32_t> backward;
            for (int rc = KRF_ReadSequential(&m_ctx, im.index, 4); rc == 0;
                 rc = KRF_ReadSequential(&m_ctx, im.index, 2)) {
                backward.push_back(m_ctx.currentRecord);
            }
            std::reverse(backward.begin(), backward.end());
            ASSERT_EQ(backward, recs) << "index " << im.index;
        }
        for (const auto& [rec, row] : m_model) {
            findById(row.id);
            checkRead(rec);
        }
        // In number order, each record read where the step put the file.
        std::vector<std::int32_t> numbers;
        for (int rc = KRF_ReadSequential(&m_ctx, 19, 3); rc == 0; rc = KRF_ReadSequential(&m_ctx, 19, 1)) {
            numbers.push_back(m_ctx.currentRecord);
            ASSERT_NO_FATAL_FAILURE(checkRead(m_ctx.currentRecord));
        }
        ASSERT_EQ(numbers.size(), m_model.size());
        EXPECT_TRUE(std::equal(numbers.begin(), numbers.end(), m_model.begin(),
                               [](std::int32_t n, const auto& entry) { return n == entry.first; }));
        ASSERT_EQ(KRF_GetRecordCount(&m_ctx), 0);
        EXPECT_EQ(m_ctx.recordNumber, std::int32_t(m_model.size()));
    }

    TestSupport::TempDir m_dir{"krftest"};
    std::string m_path;
    std::uint8_t m_buffer[2048];
    KRF_Context m_ctx;
    std::mt19937 m_rng{12345};
    std::map<std::int32_t, Row> m_model;
    std::set<std::int32_t> m_free;
    std::int32_t m_next = 1;
    std::int32_t m_ascending = 10000;   // above every random identifier
};

TEST_P(KrfModelTest, RandomOperationsMatchTheModel)
{
    const int operations = GetParam().operations;
    for (int op = 0; op < operations; ++op) {
        // With pages freed, deletes outweigh adds in the second half so leaves empty out.
        const unsigned pick = m_rng() % 100;
        const bool shrinking = GetParam().reclaimPages && op > operations / 2;
        const unsigned addEnd = shrinking ? 20 : 55;
        const unsigned updateEnd = addEnd + 15;
        const unsigned deleteEnd = updateEnd + (shrinking ? 50 : 12);
        if (pick < addEnd || m_model.size() < 10) {
            ASSERT_NO_FATAL_FAILURE(add(randomRow())) << "operation " << op;
        } else if (pick < updateEnd) {
            auto it = std::next(m_model.begin(), long(m_rng() % m_model.size()));
            Row changed = randomRow();
            if (m_rng() % 2 == 0) {
                changed.id = it->second.id;  // keys kept: only the image changes
                std::memcpy(changed.code, it->second.code, sizeof changed.code);
                changed.codeLength = it->second.codeLength;
            }
            ASSERT_NO_FATAL_FAILURE(update(it->first, changed)) << "operation " << op;
        } else if (pick < deleteEnd) {
            auto it = std::next(m_model.begin(), long(m_rng() % m_model.size()));
            ASSERT_NO_FATAL_FAILURE(remove(it->first)) << "operation " << op;
        } else if (pick < deleteEnd + 8) {
            // A step from wherever the last operation left the file, on the
            // record numbers or a key index, and the record read twice.
            const int index = m_rng() % 2 == 0 ? 19 : kIndexModels[m_rng() % 6].index;
            if (KRF_ReadSequential(&m_ctx, index, m_rng() % 2 == 0 ? 1 : 2) == 0) {
                ASSERT_NO_FATAL_FAILURE(checkRead(m_ctx.currentRecord)) << "operation " << op;
                ASSERT_NO_FATAL_FAILURE(checkRead(m_ctx.currentRecord)) << "operation " << op;
            }
        } else {
            const IndexModel& im = kIndexModels[m_rng() % 6];
            Row probe = m_rng() % 2 == 0 ? std::next(m_model.begin(), long(m_rng() % m_model.size()))->second
                                         : randomRow();
            ASSERT_NO_FATAL_FAILURE(checkFind(im, probe, int(1 + m_rng() % 5))) << "operation " << op;
            if (m_ctx.currentRecord >= 0) {
                ASSERT_NO_FATAL_FAILURE(checkRead(m_ctx.currentRecord)) << "operation " << op;
            }
        }
    }
    ASSERT_NO_FATAL_FAILURE(checkAllIndices());
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);

    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
    EXPECT_TRUE(checked.ok()) << checked.report();
    EXPECT_EQ(checked.records.size(), m_model.size());
    EXPECT_EQ(checked.freeNumbers, std::int32_t(m_free.size()));

    // Everything reads back the same after reopening.
    ASSERT_EQ(KRF_OpenFileEx(&m_ctx, m_path.c_str(), m_buffer, sizeof m_buffer, GetParam().mode, 2,
                             KrfTest::kRowIndices),
              0);
    ASSERT_NO_FATAL_FAILURE(checkAllIndices());
}

// Adds under numbers the caller gives, between adds under the file's own
// numbers and deletes: a number a record holds is refused with the stored
// record's row itself (every key the same), with its other keys under new
// unique ones, or with another row, and leaves the stored record and the
// free numbers as they were.
TEST_P(KrfModelTest, AddsUnderGivenNumbersMatchTheModel)
{
    std::int32_t nextGiven = 1000000;  // beyond the numbers the file hands out here
    const int operations = GetParam().operations / 2;
    for (int op = 0; op < operations; ++op) {
        const unsigned pick = m_rng() % 100;
        if (pick < 35 || m_model.size() < 10) {
            ASSERT_NO_FATAL_FAILURE(add(randomRow())) << "operation " << op;
        } else if (pick < 75) {
            const auto& [number, stored] = *std::next(m_model.begin(), long(m_rng() % m_model.size()));
            Row r = stored;
            if (pick % 3 == 1) {
                r.id = m_ascending++;
                r.code[0] = std::uint8_t('a' + m_rng() % 26);
                r.code[1] = std::uint8_t('a' + m_rng() % 26);
                r.code[2] = std::uint8_t('a' + m_rng() % 26);
                r.codeLength = 3;
            } else if (pick % 3 == 2) {
                r = randomRow();
            }
            ASSERT_NO_FATAL_FAILURE(addGiven(number, r)) << "operation " << op;
        } else if (pick < 85) {
            ASSERT_NO_FATAL_FAILURE(addGiven(nextGiven++, randomRow())) << "operation " << op;
        } else {
            auto it = std::next(m_model.begin(), long(m_rng() % m_model.size()));
            ASSERT_NO_FATAL_FAILURE(remove(it->first)) << "operation " << op;
        }
    }
    ASSERT_NO_FATAL_FAILURE(checkAllIndices());
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
    EXPECT_TRUE(checked.ok()) << checked.report();
    EXPECT_EQ(checked.records.size(), m_model.size());
    EXPECT_EQ(checked.freeNumbers, std::int32_t(m_free.size()));
}

INSTANTIATE_TEST_SUITE_P(Files, KrfModelTest,
                         ::testing::Values(Scenario{"ExclusiveLevel0", 'E', 0, 6000, 0},
                                           Scenario{"ExclusiveLevel1", 'E', 1, 1500, 0},
                                           Scenario{"ExclusiveLevel2", 'E', 2, 1500, 0},
                                           Scenario{"ExclusiveLevel3", 'E', 3, 800, 0},
                                           Scenario{"SharedLevel1", 'S', 1, 800, 0},
                                           Scenario{"SharedLevel4", 'S', 4, 400, 0},
                                           Scenario{"ReclaimedPages", 'E', 0, 6000, 1},
                                           Scenario{"TreePerIndex", 'E', 0, 6000, 0, true},
                                           Scenario{"TreePerIndexReclaimed", 'E', 0, 6000, 1, true},
                                           Scenario{"TreePerIndexShared", 'S', 1, 800, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Look-ups by key, each record then read by its number, against a model,
// through two shared openers of one file: one writes while the other holds
// what it read last, and transactions of either are aborted or committed.
// A read by number may start where the opener last saw the record; it must
// follow every split, freed leaf, other opener's write and undo in between.
class KrfLookupModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = (m_dir / "lookup.x01").string();
        KRF_Context ctx;
        ASSERT_EQ(KRF_CreateFileEx(&ctx, m_path.c_str(), m_buffer[0], sizeof m_buffer[0], 'E', 1,
                                   KrfTest::kRowIndices),
                  0);
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(KRF_OpenFileEx(&m_ctx[i], m_path.c_str(), m_buffer[i], sizeof m_buffer[i], 'S', 2,
                                     KrfTest::kRowIndices),
                      0);
            ASSERT_EQ(KRF_SetSecurityLevel(&m_ctx[i], 1), 0);
            m_ctx[i].writeUnlocked = 1;
            m_ctx[i].reclaimPages = 1;
        }
    }
    void TearDown() override
    {
        for (KRF_Context& ctx : m_ctx) {
            EXPECT_EQ(KRF_CloseFile(&ctx), 0);
        }
        const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
        EXPECT_TRUE(checked.ok()) << checked.report();
        EXPECT_EQ(checked.records.size(), m_model.size());
    }

    // A row of `id` whose unique keys follow from the id; its blob takes
    // from none to three chunks of the record's entries, so that an update
    // grows or shrinks the record and moves the entries after it.
    Row rowOf(std::int32_t id)
    {
        Row r;
        r.id = id;
        std::snprintf(r.name, sizeof r.name, "pt%u", unsigned(m_rng() % 50));
        r.small = std::int16_t(m_rng() % 7);
        r.value = double(m_rng() % 100);
        r.codeLength = 4;
        std::memcpy(r.code, &id, 4);
        r.blobLength = std::int16_t(m_rng() % 3 == 0 ? m_rng() % 600 : m_rng() % 30);
        for (int i = 0; i < r.blobLength; ++i) {
            r.blob[i] = std::uint8_t(m_rng());
        }
        return r;
    }

    void add(KRF_Context& ctx, std::map<std::int32_t, Row>& model)
    {
        Row r = rowOf(m_nextId++);
        RowFields fields(r, false);
        ASSERT_EQ(KRF_AddRecord(&ctx, fields.f), 0);
        model[r.id] = r;
    }
    std::int32_t anyId(const std::map<std::int32_t, Row>& model)
    {
        return std::next(model.begin(), long(m_rng() % model.size()))->first;
    }
    void update(KRF_Context& ctx, std::map<std::int32_t, Row>& model)
    {
        std::int32_t id = anyId(model);
        ASSERT_EQ(KRF_FindKey(&ctx, 1, &id, 3, 1), 0);
        Row r = rowOf(id);
        RowFields fields(r, false);
        ASSERT_EQ(KRF_UpdateCurrent(&ctx, fields.f), 0);
        model[id] = r;
    }
    void remove(KRF_Context& ctx, std::map<std::int32_t, Row>& model)
    {
        std::int32_t id = anyId(model);
        ASSERT_EQ(KRF_FindKey(&ctx, 1, &id, 3, 1), 0);
        Row r;
        RowFields fields(r, true);
        ASSERT_EQ(KRF_DeleteCurrent(&ctx, fields.f), 0);
        model.erase(id);
        m_gone.push_back(id);
    }
    // One add, update or delete, the deletes outweighing the adds while
    // `shrinking`, so that leaves empty out and are freed.
    void change(KRF_Context& ctx, std::map<std::int32_t, Row>& model, bool shrinking)
    {
        const unsigned pick = m_rng() % 100;
        if (model.size() < 20 || pick < (shrinking ? 25U : 50U)) {
            add(ctx, model);
        } else if (pick < 75) {
            update(ctx, model);
        } else {
            remove(ctx, model);
        }
    }

    // Reads of records by their keys through `ctx`, checked against `model`:
    // some read twice over, and a key that is gone is not found.
    void lookUp(KRF_Context& ctx, const std::map<std::int32_t, Row>& model)
    {
        for (int i = 0; i < 6 && !model.empty(); ++i) {
            std::int32_t id = anyId(model);
            ASSERT_EQ(KRF_FindKey(&ctx, 1, &id, 3, 1), 0) << "id " << id;
            Row r;
            RowFields fields(r, true);
            ASSERT_EQ(KRF_ReadCurrent(&ctx, fields.f), 0) << "id " << id;
            const Row& m = model.at(id);
            ASSERT_EQ(r.id, m.id);
            ASSERT_STREQ(r.name, m.name) << "id " << id;
            ASSERT_EQ(fields.f[6].length, m.blobLength == 0 ? std::int16_t(sizeof r.blob) : m.blobLength)
                << "id " << id;
            ASSERT_EQ(std::memcmp(r.blob, m.blob, std::size_t(m.blobLength)), 0) << "id " << id;
        }
        if (!m_gone.empty()) {
            std::int32_t id = m_gone[m_rng() % m_gone.size()];
            if (model.count(id) == 0) {
                ASSERT_EQ(KRF_FindKey(&ctx, 1, &id, 3, 1), KRF_FAILED) << "id " << id;
            }
        }
    }

    TestSupport::TempDir m_dir{"krftest"};
    std::string m_path;
    std::uint8_t m_buffer[2][2048];
    KRF_Context m_ctx[2];
    std::mt19937 m_rng{777};
    std::map<std::int32_t, Row> m_model;
    std::vector<std::int32_t> m_gone;
    std::int32_t m_nextId = 1;
};

TEST_F(KrfLookupModelTest, ReadsByKeyFollowEveryChangeOfEitherOpener)
{
    constexpr int kRounds = 400;
    for (int round = 0; round < kRounds; ++round) {
        const bool shrinking = round > kRounds * 2 / 3;
        KRF_Context& writer = m_ctx[m_rng() % 2];
        KRF_Context& other = &writer == &m_ctx[0] ? m_ctx[1] : m_ctx[0];
        if (m_rng() % 5 == 0) {
            // A transaction of several changes, read inside it by its
            // writer, then aborted (everything as before it) or committed.
            std::map<std::int32_t, Row> changed = m_model;
            ASSERT_EQ(KRF_BeginTransaction(&writer), 0);
            for (int i = 0; i < 12; ++i) {
                ASSERT_NO_FATAL_FAILURE(change(writer, changed, shrinking)) << "round " << round;
                ASSERT_NO_FATAL_FAILURE(lookUp(writer, changed)) << "round " << round;
            }
            if (m_rng() % 2 == 0) {
                ASSERT_EQ(KRF_AbortTransaction(&writer), 0);
            } else {
                ASSERT_EQ(KRF_CommitTransaction(&writer), 0);
                m_model = std::move(changed);
            }
        } else {
            for (int i = 0; i < 4; ++i) {
                ASSERT_NO_FATAL_FAILURE(change(writer, m_model, shrinking)) << "round " << round;
            }
        }
        ASSERT_NO_FATAL_FAILURE(lookUp(writer, m_model)) << "round " << round;
        ASSERT_NO_FATAL_FAILURE(lookUp(other, m_model)) << "round " << round;
    }
}

// Walks in key order (the ids' index) and in number order, forward and back,
// through one of two shared openers, against a model. Between two steps the
// other opener adds, changes and deletes records, some in a transaction
// taken back or committed, and deletes the very record the walk stands on
// now and then; in walks by key the walker does so too. Each step lands on
// the record the model orders next after the one the walk stood on, whether
// the leaf it stood on still holds that or not: the record it delivered
// last, or the record its own last add or delete was made on (which places
// the indices there).
class KrfWalkModelTest : public KrfLookupModelTest {
protected:
    struct Model {
        std::map<std::int32_t, Row> rows;              // by id
        std::map<std::int32_t, std::int32_t> numbers;  // record number -> id
    };

    // Places `ctx` on the record of `id` by its code (index 6).
    void placeOn(KRF_Context& ctx, std::int32_t id)
    {
        Row probe;
        probe.id = id;
        probe.codeLength = 4;
        std::memcpy(probe.code, &id, 4);
        RowFields fields(probe, false);
        std::uint8_t key[256] = {};
        ASSERT_EQ(KRF_GetFieldValue(&ctx, 6, fields.f, -1, key), 0);
        ASSERT_EQ(KRF_FindKey(&ctx, 6, key, 2, 1), 0) << "id " << id;
    }
    void addRow(KRF_Context& ctx, Model& model)
    {
        std::int32_t id = 0;
        do {
            id = std::int32_t(1 + m_rng() % 4000);
        } while (model.rows.count(id) != 0);
        Row r = rowOf(id);
        RowFields fields(r, false);
        ASSERT_EQ(KRF_AddRecord(&ctx, fields.f), 0);
        model.rows[id] = r;
        model.numbers[ctx.recordNumber] = id;
        m_added = id;
    }
    void updateRow(KRF_Context& ctx, Model& model, std::int32_t id)
    {
        ASSERT_NO_FATAL_FAILURE(placeOn(ctx, id));
        Row r = rowOf(id);
        RowFields fields(r, false);
        ASSERT_EQ(KRF_UpdateCurrent(&ctx, fields.f), 0) << "id " << id;
        model.rows[id] = r;
    }
    void removeRow(KRF_Context& ctx, Model& model, std::int32_t id)
    {
        ASSERT_NO_FATAL_FAILURE(placeOn(ctx, id));
        const std::int32_t number = ctx.currentRecord;
        ASSERT_EQ(model.numbers.at(number), id);
        Row r;
        RowFields fields(r, true);
        ASSERT_EQ(KRF_DeleteCurrent(&ctx, fields.f), 0) << "id " << id;
        model.rows.erase(id);
        model.numbers.erase(number);
    }
    // A change of a random record; where it leaves the position of `ctx` on
    // `index` into `at` (see the class).
    void changeRows(KRF_Context& ctx, Model& model, int index, std::int32_t& at)
    {
        const unsigned pick = m_rng() % 100;
        const std::int32_t id = anyId(model.rows);
        if (model.rows.size() < 40 || pick < 40) {
            ASSERT_NO_FATAL_FAILURE(addRow(ctx, model));
            at = index == 19 ? ctx.recordNumber : m_added;
        } else if (pick < 70) {
            ASSERT_NO_FATAL_FAILURE(updateRow(ctx, model, id));
        } else {
            ASSERT_NO_FATAL_FAILURE(placeOn(ctx, id));
            const std::int32_t number = ctx.currentRecord;
            ASSERT_NO_FATAL_FAILURE(removeRow(ctx, model, id));
            at = index == 19 ? number : id;
        }
    }

    // One step of a walk through `ctx` on `index` (1: the ids, 19: the
    // record numbers) by `mode` (1 next, 2 previous, 3 first, 4 last),
    // checked against the model: the record after or before `last` (the id
    // or number the walk delivered last), or the end of the walk. `last`
    // becomes what the step delivered; false at the end.
    bool checkStep(KRF_Context& ctx, int index, int mode, const Model& model, std::int32_t& last)
    {
        // The key the step should deliver, in the model's map of that
        // order; none at the end of the walk.
        const auto expectedKey = [&](const auto& keys) -> std::optional<std::int32_t> {
            auto at = keys.end();
            if (mode == 3) {
                at = keys.begin();
            } else if (mode == 4) {
                at = keys.empty() ? keys.end() : std::prev(keys.end());
            } else if (mode == 1) {
                at = keys.upper_bound(last);
            } else {
                const auto after = keys.lower_bound(last);
                at = after == keys.begin() ? keys.end() : std::prev(after);
            }
            return at == keys.end() ? std::nullopt : std::optional<std::int32_t>(at->first);
        };
        const std::optional<std::int32_t> expected =
            index == 19 ? expectedKey(model.numbers) : expectedKey(model.rows);
        const int rc = KRF_ReadSequential(&ctx, index, mode);
        if (!expected) {
            EXPECT_EQ(rc, -1) << "index " << index << " mode " << mode << " after " << last;
            EXPECT_EQ(ctx.currentRecord, -1);
            return false;
        }
        EXPECT_EQ(rc, 0) << "index " << index << " mode " << mode << " after " << last;
        Row r;
        RowFields fields(r, true);
        EXPECT_EQ(KRF_ReadCurrent(&ctx, fields.f), 0);
        const std::int32_t id = index == 19 ? model.numbers.at(*expected) : *expected;
        EXPECT_EQ(r.id, id) << "index " << index << " mode " << mode << " after " << last;
        if (index == 19) {
            EXPECT_EQ(ctx.currentRecord, *expected);
        }
        const Row& m = model.rows.at(id);
        EXPECT_STREQ(r.name, m.name) << "id " << id;
        EXPECT_EQ(fields.f[6].length, m.blobLength == 0 ? std::int16_t(sizeof r.blob) : m.blobLength) << "id " << id;
        EXPECT_EQ(std::memcmp(r.blob, m.blob, std::size_t(m.blobLength)), 0) << "id " << id;
        last = *expected;
        return !::testing::Test::HasFailure();
    }

    std::int32_t m_added = 0;   // the id added last
};

TEST_F(KrfWalkModelTest, StepsLandOnTheModelsNextRecordWhateverChangedBetween)
{
    Model model;
    for (int i = 0; i < 300; ++i) {
        ASSERT_NO_FATAL_FAILURE(addRow(m_ctx[0], model));
    }
    for (int walk = 0; walk < 16; ++walk) {
        KRF_Context& walker = m_ctx[walk % 2];
        KRF_Context& other = &walker == &m_ctx[0] ? m_ctx[1] : m_ctx[0];
        const int index = (walk / 2) % 2 == 0 ? 1 : 19;
        const bool forward = (walk / 4) % 2 == 0;
        std::int32_t last = 0;
        bool walking = checkStep(walker, index, forward ? 3 : 4, model, last);
        ASSERT_FALSE(HasFailure()) << "walk " << walk;
        for (int step = 0; walking && step < 120; ++step) {
            const unsigned what = m_rng() % 10;
            // The walker's own changes in walks by key (see the class).
            KRF_Context& own = index == 1 ? walker : other;
            std::int32_t elsewhere = 0;   // where the other opener's changes leave it: no matter
            std::int32_t& ownAt = index == 1 ? last : elsewhere;
            if (what < 3) {
                ASSERT_NO_FATAL_FAILURE(changeRows(own, model, index, ownAt)) << "walk " << walk << " step " << step;
            } else if (what < 6) {
                ASSERT_NO_FATAL_FAILURE(changeRows(other, model, index, elsewhere))
                    << "walk " << walk << " step " << step;
            } else if (what < 8) {
                KRF_Context& writer = what == 6 ? own : other;
                std::int32_t& at = what == 6 ? ownAt : elsewhere;
                Model changed = model;
                ASSERT_EQ(KRF_BeginTransaction(&writer), 0);
                for (int i = 0; i < 6; ++i) {
                    ASSERT_NO_FATAL_FAILURE(changeRows(writer, changed, index, at))
                        << "walk " << walk << " step " << step;
                }
                if (m_rng() % 2 == 0) {
                    ASSERT_EQ(KRF_AbortTransaction(&writer), 0);
                } else {
                    ASSERT_EQ(KRF_CommitTransaction(&writer), 0);
                    model = std::move(changed);
                }
            } else if (what == 8 && model.rows.size() > 40) {
                // The record the walk stands on goes.
                const std::int32_t id = index == 19 ? model.numbers.at(last) : last;
                ASSERT_NO_FATAL_FAILURE(removeRow(own, model, id)) << "walk " << walk << " step " << step;
            }
            walking = checkStep(walker, index, forward ? 1 : 2, model, last);
            ASSERT_FALSE(HasFailure()) << "walk " << walk << " step " << step;
        }
    }
    m_model = model.rows;
}

// Look-ups by key, each record read by its number, against a model, through
// an exclusive opener whose pages go through a pool of a few buffers: each
// page read moves others between the pool and the opener's spare tier, and
// the file has more pages than the tier holds, so that the tier lets go of
// pages and their memory takes others.
// Between the look-up and the read, now and then, an opener of another file
// reads its own records through the same pool; the opener adds, changes and
// deletes records (leaves split and are freed), reads each record twice and
// now and then walks every record, after which the tier holds other pages
// than before. A page read that goes where the page was last found must see
// all of it.
class KrfSmallPoolLookupTest : public KrfLookupModelTest {
protected:
    static constexpr int kPoolPages = 3;

    void SetUp() override
    {
        ASSERT_EQ(KRF_SetBufferPages(kPoolPages), 0);
        m_path = (m_dir / "lookup.x01").string();
        const std::string other = (m_dir / "other.x01").string();
        ASSERT_EQ(KRF_CreateFileEx(&m_ctx[0], m_path.c_str(), m_buffer[0], sizeof m_buffer[0], 'E', 1,
                                   KrfTest::kRowIndices),
                  0);
        ASSERT_EQ(KRF_CreateFileEx(&m_ctx[1], other.c_str(), m_buffer[1], sizeof m_buffer[1], 'E', 1,
                                   KrfTest::kRowIndices),
                  0);
        m_ctx[0].reclaimPages = 1;
        for (int i = 0; i < 150; ++i) {
            ASSERT_NO_FATAL_FAILURE(add(m_ctx[1], m_otherModel));
        }
        // About one record of 600 bytes in each page.
        for (int i = 0; i < 3 * KRF_DEFAULT_SPARE_PAGES / 2; ++i) {
            Row r = rowOf(m_nextId++);
            r.blobLength = std::int16_t(sizeof r.blob);
            RowFields fields(r, false);
            ASSERT_EQ(KRF_AddRecord(&m_ctx[0], fields.f), 0);
            m_model[r.id] = r;
        }
    }
    void TearDown() override
    {
        KrfLookupModelTest::TearDown();
        EXPECT_EQ(KRF_SetBufferPages(kDefaultPoolPages), 0);
    }

    // A record of `ctx` found by its key and read by its number, checked
    // against `model`; with `between`, the other file's records are read in
    // between, through the same pool.
    void findAndRead(KRF_Context& ctx, const std::map<std::int32_t, Row>& model, std::int32_t id, bool between)
    {
        ASSERT_EQ(KRF_FindKey(&ctx, 1, &id, 3, 1), 0) << "id " << id;
        if (between) {
            ASSERT_NO_FATAL_FAILURE(lookUp(m_ctx[1], m_otherModel));
        }
        for (int twice = 0; twice < 2; ++twice) {
            Row r;
            RowFields fields(r, true);
            ASSERT_EQ(KRF_ReadCurrent(&ctx, fields.f), 0) << "id " << id;
            const Row& m = model.at(id);
            ASSERT_EQ(r.id, m.id);
            ASSERT_STREQ(r.name, m.name) << "id " << id;
            ASSERT_EQ(r.value, m.value) << "id " << id;
            ASSERT_EQ(std::memcmp(r.blob, m.blob, std::size_t(m.blobLength)), 0) << "id " << id;
        }
    }

    // Every record in the order of the ids, each read and checked.
    void walkAll(KRF_Context& ctx)
    {
        auto m = m_model.begin();
        for (int rc = KRF_ReadSequential(&ctx, 1, 3); rc == 0; rc = KRF_ReadSequential(&ctx, 1, 1), ++m) {
            ASSERT_NE(m, m_model.end());
            Row r;
            RowFields fields(r, true);
            ASSERT_EQ(KRF_ReadCurrent(&ctx, fields.f), 0);
            ASSERT_EQ(r.id, m->first);
            ASSERT_EQ(std::memcmp(r.blob, m->second.blob, std::size_t(m->second.blobLength)), 0) << "id " << r.id;
        }
        EXPECT_EQ(m, m_model.end());
    }

    static constexpr int kDefaultPoolPages = 50;
    std::map<std::int32_t, Row> m_otherModel;
};

TEST_F(KrfSmallPoolLookupTest, ReadsByKeyFollowEveryMoveOfTheirPages)
{
    constexpr int kRounds = 1500;
    for (int round = 0; round < kRounds; ++round) {
        const bool shrinking = round > kRounds * 2 / 3;
        KRF_Context& ctx = m_ctx[0];
        ASSERT_NO_FATAL_FAILURE(change(ctx, m_model, shrinking)) << "round " << round;
        for (int i = 0; i < 4 && !m_model.empty(); ++i) {
            ASSERT_NO_FATAL_FAILURE(findAndRead(ctx, m_model, anyId(m_model), m_rng() % 3 == 0))
                << "round " << round;
        }
        ASSERT_NO_FATAL_FAILURE(lookUp(ctx, m_model)) << "round " << round;
        if (round % 100 == 0) {
            ASSERT_NO_FATAL_FAILURE(walkAll(ctx)) << "round " << round;
        }
    }
}

// Between the look-up of a record and its read, one event that changes what
// the pool holds, or the record's bytes; the read gives the record as it is
// then. Two shared openers of one file, the default pool.
TEST_F(KrfLookupModelTest, AReadAfterALookUpSeesWhatChangedBetweenThem)
{
    for (int i = 0; i < 120; ++i) {
        ASSERT_NO_FATAL_FAILURE(add(m_ctx[0], m_model));
    }
    const std::string other = (m_dir / "other.x01").string();
    KRF_Context third;
    std::uint8_t thirdBuffer[2048];
    ASSERT_EQ(KRF_CreateFileEx(&third, other.c_str(), thirdBuffer, sizeof thirdBuffer, 'E', 1, KrfTest::kRowIndices),
              0);
    std::map<std::int32_t, Row> thirdModel;
    for (int i = 0; i < 600; ++i) {
        ASSERT_NO_FATAL_FAILURE(add(third, thirdModel));
    }
    // Opened again, so that its pages are read from the file.
    ASSERT_EQ(KRF_CloseFile(&third), 0);
    ASSERT_EQ(KRF_OpenFileEx(&third, other.c_str(), thirdBuffer, sizeof thirdBuffer, 'E', 2, KrfTest::kRowIndices), 0);
    struct Event {
        const char* name;
        std::function<void(std::int32_t id)> run;
    };
    const Event events[] = {
        {"nothing", [](std::int32_t) {}},
        {"the other opener reads every record",
         [&](std::int32_t) {
             for (const auto& [id, row] : m_model) {
                 std::int32_t key = id;
                 ASSERT_EQ(KRF_FindKey(&m_ctx[1], 1, &key, 3, 1), 0);
             }
         }},
        {"the other opener changes the record",
         [&](std::int32_t id) {
             std::int32_t key = id;
             ASSERT_EQ(KRF_FindKey(&m_ctx[1], 1, &key, 3, 1), 0);
             Row r = rowOf(id);
             RowFields fields(r, false);
             ASSERT_EQ(KRF_UpdateCurrent(&m_ctx[1], fields.f), 0);
             m_model[id] = r;
         }},
        {"the other opener adds records until leaves split",
         [&](std::int32_t) {
             for (int i = 0; i < 60; ++i) {
                 ASSERT_NO_FATAL_FAILURE(add(m_ctx[1], m_model));
             }
         }},
        {"an opener of another file reads more pages than the pool holds from its file",
         [&](std::int32_t) {
             for (const auto& [id, row] : thirdModel) {
                 std::int32_t key = id;
                 ASSERT_EQ(KRF_FindKey(&third, 1, &key, 3, 1), 0);
                 Row r;
                 RowFields fields(r, true);
                 ASSERT_EQ(KRF_ReadCurrent(&third, fields.f), 0);
             }
         }},
    };
    for (const Event& event : events) {
        SCOPED_TRACE(event.name);
        const std::int32_t id = anyId(m_model);
        std::int32_t key = id;
        // Read once before, so that the record's pages are where the look-up finds them.
        ASSERT_NO_FATAL_FAILURE(lookUp(m_ctx[0], m_model));
        ASSERT_EQ(KRF_FindKey(&m_ctx[0], 1, &key, 3, 1), 0);
        ASSERT_NO_FATAL_FAILURE(event.run(id));
        Row r;
        RowFields fields(r, true);
        ASSERT_EQ(KRF_ReadCurrent(&m_ctx[0], fields.f), 0);
        const Row& m = m_model.at(id);
        EXPECT_EQ(r.id, id);
        EXPECT_STREQ(r.name, m.name);
        EXPECT_EQ(r.value, m.value);
        EXPECT_EQ(std::memcmp(r.blob, m.blob, std::size_t(m.blobLength)), 0);
    }
    EXPECT_EQ(KRF_CloseFile(&third), 0);
}

}  // namespace
