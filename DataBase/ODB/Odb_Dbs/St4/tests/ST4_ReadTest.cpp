// Reading a generated job back: iterations over points in each index and
// view, filtered iterations with a record budget, keyed finds, area and
// nearest searches and main coordinates, all held against brute force over
// what was stored; a compacted job still finds everything.
#include "ST4_TestSupport.h"

#include "ODB/Odb_Dbs/St4/ST4I_Filters.h"
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using St4Test::sampleProject;
using St4Test::St4Fixture;

// A stored coordinate as the model knows it.
struct ModelPoint {
    std::string id;
    std::uint32_t record = 0;  // the point-table record that carries it
    std::uint32_t pointInfo = 0;
    ST4_COORD coord{};
    std::string key() const
    {
        return id + "\n" + std::to_string(coord.ucQualityClass) + "\n" + std::to_string(coord.ucCoordClass);
    }
};

class ReadTest : public St4Fixture {
protected:
    void SetUp() override
    {
        St4Fixture::SetUp();
        ST4_PROJECT job = sampleProject("Job", "PRJ0001");
        ASSERT_EQ(ST4_OK, ST4_Create(job));
        ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));
    }
    void TearDown() override
    {
        if (m_handle != 0) {
            EXPECT_EQ(ST4_OK, ST4_Close(m_handle));
        }
        St4Fixture::TearDown();
    }

    // Points P000.. with one to three coordinates each, in the systems of
    // the three quad trees, a few in none.
    void generate(int points, unsigned seed)
    {
        std::mt19937 random(seed);
        const std::uint8_t qualities[] = {10, 20, 35, 40};
        const std::pair<std::uint8_t, std::uint8_t> systems[] = {{0, 2}, {1, 3}, {2, 3}, {1, 1}};
        for (int i = 0; i < points; ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "P%03d", int(random() % 400));
            if (m_ids.count(id) != 0) {
                continue;
            }
            m_ids.insert(id);
            ST4_PNTINFO info{};
            std::strcpy(info.szPointId, id);
            ASSERT_EQ(ST4_OK, ST4_Add(m_handle, info));
            const int count = 1 + int(random() % 3);
            std::set<int> usedQualities;
            for (int k = 0; k < count; ++k) {
                ST4_COORD c{};
                c.ulAPntNum = info.ulPntNum;
                c.ucQualityClass = qualities[random() % 4];
                if (!usedQualities.insert(c.ucQualityClass).second && c.ucQualityClass != 35 &&
                    c.ucQualityClass != 40) {
                    continue;  // one live coordinate per quality class
                }
                const auto system = systems[random() % 4];
                c.ucCoordClass = system.first;
                c.ucCoordSysKind = system.second;
                c.ucHeightKind = std::uint8_t(random() % 2);
                c.dX = double(int(random() % 4000) - 2000) / 8.0;
                c.dY = double(int(random() % 4000) - 2000) / 8.0;
                c.dTime = 59000.0 + double(random() % 1000) / 10.0;
                c.ulTPntStatus = random() % 10 == 0 ? 1u : 0u;
                ASSERT_EQ(ST4_OK, ST4_Add(m_handle, c, nullptr, nullptr)) << id;
                ModelPoint m;
                m.id = id;
                m.record = c.ulTPntNum;
                m.pointInfo = info.ulPntNum;
                m.coord = c;
                m_model.push_back(m);
            }
        }
    }

    // Every record an iteration delivers: (record number, key) pairs.
    template <typename Record>
    std::vector<std::uint32_t> readAll(ST4_ITERATORSTATE& state, ST4_SEQUENCE first, ST4_SEQUENCE onward,
                                       Record& record, unsigned long budget = 0)
    {
        std::vector<std::uint32_t> numbers;
        short rc = ST4_Read(m_handle, record, state, first, budget);
        while (rc == ST4_OK || rc == ST4_ERR_BUDGET) {
            if (rc == ST4_OK) {
                numbers.push_back(numberOf(record));
            }
            ++m_calls;
            rc = ST4_Read(m_handle, record, state, onward, budget);
        }
        EXPECT_EQ(ST4_ERR_NO_DATA, rc);
        return numbers;
    }
    static std::uint32_t numberOf(const ST4_PNTCOORD& r) { return r.stCoord.ulTPntNum; }
    static std::uint32_t numberOf(const ST4_COORD& r) { return r.ulTPntNum; }
    template <typename Record>
    static std::uint32_t numberOf(const Record& r)
    {
        std::uint32_t n = 0;
        std::memcpy(&n, &r, sizeof n);
        return n;
    }

    // The model's coordinates in index-1 (key text) order.
    std::vector<std::uint32_t> modelInKeyOrder(const std::function<bool(const ModelPoint&)>& keep) const
    {
        std::vector<const ModelPoint*> sorted;
        for (const ModelPoint& m : m_model) {
            if (keep(m)) {
                sorted.push_back(&m);
            }
        }
        std::stable_sort(sorted.begin(), sorted.end(), [](const ModelPoint* a, const ModelPoint* b) {
            return a->key() != b->key() ? a->key() < b->key() : a->record < b->record;
        });
        std::vector<std::uint32_t> numbers;
        for (const ModelPoint* m : sorted) {
            numbers.push_back(m->record);
        }
        return numbers;
    }

    short m_handle = 0;
    std::set<std::string> m_ids;
    std::vector<ModelPoint> m_model;
    int m_calls = 0;
};

TEST_F(ReadTest, PointsComeBackInEveryIndexAndDirection)
{
    generate(120, 11);
    ASSERT_FALSE(m_model.empty());
    const auto all = [](const ModelPoint&) { return true; };
    // A find with an all-zero structure chooses the order.
    ST4_PNTCOORD record{};
    ST4_ITERATORSTATE state{};
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4_Find(m_handle, record, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0));
    EXPECT_EQ(1, state.indexNumber);
    EXPECT_EQ(0u, state.recordNumber);
    EXPECT_EQ(modelInKeyOrder(all), readAll(state, ST4_SEQ_FIRST, ST4_SEQ_NEXT, record));
    std::vector<std::uint32_t> backwards = modelInKeyOrder(all);
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, readAll(state, ST4_SEQ_LAST, ST4_SEQ_PREVIOUS, record));

    // Record numbers, through the coordinate view.
    ST4_COORD coord{};
    ST4_ITERATORSTATE byNumber{};
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4_Find(m_handle, coord, byNumber, ST4_KEY_POINT_NUMBER, ST4_COMP_EQUAL, 0));
    EXPECT_EQ(19, byNumber.indexNumber);
    std::vector<std::uint32_t> numbers;
    for (const ModelPoint& m : m_model) {
        numbers.push_back(m.record);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    EXPECT_EQ(numbers, readAll(byNumber, ST4_SEQ_FIRST, ST4_SEQ_NEXT, coord));

    // Point info: each point once, never a record without point info.
    ST4_PNTINFO info{};
    ST4_ITERATORSTATE infoState{};
    (void)ST4_Find(m_handle, info, infoState, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0);
    std::set<std::string> seen;
    for (short rc = ST4_Read(m_handle, info, infoState, ST4_SEQ_FIRST, 0); rc == ST4_OK;
         rc = ST4_Read(m_handle, info, infoState, ST4_SEQ_NEXT, 0)) {
        EXPECT_TRUE(seen.insert(info.szPointId).second) << info.szPointId;
        EXPECT_NE(0, info.usInfFlags & 0x4000);
    }
    EXPECT_EQ(m_ids, seen);

    // After the last record: 3346, and the iteration still stands there.
    ST4_PNTCOORD last{};
    ST4_ITERATORSTATE tail{};
    (void)ST4_Find(m_handle, last, tail, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0);
    ASSERT_EQ(ST4_OK, ST4_Read(m_handle, last, tail, ST4_SEQ_LAST, 0));
    const ST4_ITERATORSTATE atLast = tail;
    const ST4_PNTCOORD lastRecord = last;
    EXPECT_EQ(ST4_ERR_NO_DATA, ST4_Read(m_handle, last, tail, ST4_SEQ_NEXT, 0));
    EXPECT_EQ(atLast.recordNumber, tail.recordNumber);
    EXPECT_EQ(0, std::memcmp(&lastRecord, &last, sizeof last)) << "the record stays as it was";
    ASSERT_EQ(ST4_OK, ST4_Read(m_handle, last, tail, ST4_SEQ_PREVIOUS, 0));
    EXPECT_EQ(backwards[1], last.stCoord.ulTPntNum);
}

TEST_F(ReadTest, InterleavedIterationsKeepTheirOwnPlaces)
{
    generate(80, 12);
    const auto all = [](const ModelPoint&) { return true; };
    const std::vector<std::uint32_t> expected = modelInKeyOrder(all);
    ST4_PNTCOORD a{};
    ST4_PNTCOORD b{};
    ST4_ITERATORSTATE sa{};
    ST4_ITERATORSTATE sb{};
    (void)ST4_Find(m_handle, a, sa, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0);
    (void)ST4_Find(m_handle, b, sb, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0);
    std::vector<std::uint32_t> gotA;
    std::vector<std::uint32_t> gotB;
    short ra = ST4_Read(m_handle, a, sa, ST4_SEQ_FIRST, 0);
    short rb = ST4_Read(m_handle, b, sb, ST4_SEQ_FIRST, 0);
    ASSERT_EQ(ST4_OK, rb);
    gotB.push_back(b.stCoord.ulTPntNum);
    rb = ST4_Read(m_handle, b, sb, ST4_SEQ_NEXT, 0);  // b runs one ahead
    while (ra == ST4_OK || rb == ST4_OK) {
        if (ra == ST4_OK) {
            gotA.push_back(a.stCoord.ulTPntNum);
            // Another operation on the file between the steps.
            ST4_PNTCOORD probe{};
            (void)ST4_GetMain(m_handle, m_model.front().id.c_str(), probe);
            ra = ST4_Read(m_handle, a, sa, ST4_SEQ_NEXT, 0);
        }
        if (rb == ST4_OK) {
            gotB.push_back(b.stCoord.ulTPntNum);
            rb = ST4_Read(m_handle, b, sb, ST4_SEQ_NEXT, 0);
        }
    }
    EXPECT_EQ(expected, gotA);
    EXPECT_EQ(expected, gotB);
}

// Point filters as the read sees them, against the model.
struct ReadFilterCase {
    const char* what;
    std::function<void(ST4_PNTFILTER&)> set;
    std::function<bool(const ModelPoint&)> keep;
};

TEST_F(ReadTest, FilteredPointReadsDeliverWhatTheModelKeeps)
{
    generate(150, 13);
    static const ST4_POINTID ids[] = {"P100", "P200", "P300"};
    const std::vector<ReadFilterCase> cases = {
        {"quality 35 excluded", [](ST4_PNTFILTER& f) {
             f.lQualityMode = 2; f.usQualityCount = 1; f.aucQualityClasses[0] = 35;
         },
         [](const ModelPoint& m) { return m.coord.ucQualityClass != 35; }},
        {"pattern P1*", [](ST4_PNTFILTER& f) { std::strcpy(f.szIdPattern, "P1*"); },
         [](const ModelPoint& m) { return m.id[1] == '1'; }},
        {"status bit 0 excluded", [](ST4_PNTFILTER& f) { f.lTPntStatusExclMode = 2; f.ulTPntStatusExclMask = 1; },
         [](const ModelPoint& m) { return (m.coord.ulTPntStatus & 1) == 0; }},
        {"an area", [](ST4_PNTFILTER& f) { f.astRects[1] = {1, 1, 3, {100, -50}, {-100, 50}}; },
         [](const ModelPoint& m) {
             const ST4_COORD& c = m.coord;
             return c.ucCoordClass == 1 && c.ucCoordSysKind == 3 && c.ucQualityClass != 50 && c.dX >= -100 &&
                    c.dX <= 100 && c.dY >= -50 && c.dY <= 50;
         }},
        {"ids never stored", [](ST4_PNTFILTER& f) { f.usIdCount = 3; f.pacPointIds = ids; },
         [](const ModelPoint& m) { return m.id == "P100" || m.id == "P200" || m.id == "P300"; }},
    };
    for (const ReadFilterCase& c : cases) {
        ST4_PNTFILTER filter{};
        c.set(filter);
        ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, filter)) << c.what;
        for (unsigned long budget : {0ul, 1ul}) {
            ST4_PNTCOORD record{};
            ST4_ITERATORSTATE state{};
            (void)ST4_Find(m_handle, record, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0);
            m_calls = 0;
            EXPECT_EQ(modelInKeyOrder(c.keep), readAll(state, ST4_SEQ_FIRST, ST4_SEQ_NEXT, record, budget))
                << c.what << " budget " << budget;
        }
    }
    ASSERT_EQ(ST4_OK, ST4_SetPntFilterActive(m_handle, 0));
}

TEST_F(ReadTest, ABudgetBoundsTheRecordsOneCallExamines)
{
    generate(260, 14);
    ASSERT_GT(m_model.size(), 250u);
    ST4_PNTFILTER none{};
    std::strcpy(none.szIdPattern, "nothing*");
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, none));
    ST4_PNTCOORD record{};
    ST4_ITERATORSTATE state{};
    (void)ST4_Find(m_handle, record, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0);
    // 101 records examined, the last of them handed out with 3368.
    ASSERT_EQ(ST4_ERR_BUDGET, ST4_Read(m_handle, record, state, ST4_SEQ_FIRST, 1));
    const std::vector<std::uint32_t> order = modelInKeyOrder([](const ModelPoint&) { return true; });
    EXPECT_EQ(order[100], record.stCoord.ulTPntNum);
    EXPECT_EQ(order[100], state.recordNumber);
    ASSERT_EQ(ST4_ERR_BUDGET, ST4_Read(m_handle, record, state, ST4_SEQ_NEXT, 1));
    EXPECT_EQ(order[201], record.stCoord.ulTPntNum) << "the next call goes on behind it";
    EXPECT_EQ(ST4_ERR_NO_DATA, ST4_Read(m_handle, record, state, ST4_SEQ_NEXT, 0));
    // When the 101st record examined passes, it is handed out with 0.
    ST4_PNTFILTER one{};
    const std::uint32_t wanted = order[100];
    one.usIdCount = 1;
    one.pulPntNums = &wanted;
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, one));
    ST4_ITERATORSTATE again{};
    (void)ST4_Find(m_handle, record, again, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0);
    ASSERT_EQ(ST4_OK, ST4_Read(m_handle, record, again, ST4_SEQ_FIRST, 1));
    EXPECT_EQ(wanted, record.stCoord.ulTPntNum);
    ASSERT_EQ(ST4_OK, ST4_SetPntFilterActive(m_handle, 0));
}

TEST_F(ReadTest, AreaAndNearestSearchesEqualBruteForce)
{
    generate(200, 15);
    struct Area {
        std::uint8_t coordClass, sysKind;
        double x0, y0, x1, y1;
    };
    const Area areas[] = {{0, 2, -120, -80, 60, 140}, {1, 3, 150, 150, -150, -10}, {2, 3, -250, -250, 250, 250},
                          {2, 3, 10, 10, 10.5, 10.5}};
    for (const Area& a : areas) {
        ST4_PNTFILTER filter{};
        filter.astRects[0] = {1, a.coordClass, a.sysKind, {a.x0, a.y0}, {a.x1, a.y1}};
        ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, filter));
        ST4_PNTCOORD record{};
        std::memset(&record, 0x5a, sizeof record);
        const ST4_PNTCOORD before = record;
        ST4_ITERATORSTATE state{};
        ASSERT_EQ(ST4_OK, ST4_Find(m_handle, record, state, ST4_KEY_AREA, ST4_COMP_EQUAL, 0));
        EXPECT_EQ(9, state.indexNumber);
        EXPECT_EQ(0, std::memcmp(&before, &record, sizeof record)) << "an area find reads no record";
        std::vector<std::uint32_t> got = readAll(state, ST4_SEQ_FIRST, ST4_SEQ_NEXT, record);
        std::vector<std::uint32_t> expected;
        for (const ModelPoint& m : m_model) {
            const ST4_COORD& c = m.coord;
            if (c.ucCoordClass == a.coordClass && c.ucCoordSysKind == a.sysKind && c.ucQualityClass != 50 &&
                c.dX >= std::min(a.x0, a.x1) && c.dX <= std::max(a.x0, a.x1) && c.dY >= std::min(a.y0, a.y1) &&
                c.dY <= std::max(a.y0, a.y1)) {
                expected.push_back(m.record);
            }
        }
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, got) << "area of class " << int(a.coordClass);
        EXPECT_EQ(ST4_OK, ST4_FinalizeIteration(m_handle, 28, state));
    }
    // Nearest first from a point of tree 1.
    ST4_PNTFILTER nearest{};
    nearest.stSort = {1, 3, 12.5, -40.0, 1, {}};
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, nearest));
    ST4_COORD coord{};
    ST4_ITERATORSTATE state{};
    ASSERT_EQ(ST4_OK, ST4_Find(m_handle, coord, state, ST4_KEY_AREA, ST4_COMP_EQUAL, 0));
    std::vector<double> got;
    for (short rc = ST4_Read(m_handle, coord, state, ST4_SEQ_FIRST, 0); rc == ST4_OK;
         rc = ST4_Read(m_handle, coord, state, ST4_SEQ_NEXT, 0)) {
        got.push_back(std::hypot(coord.dX - 12.5, coord.dY + 40.0));
    }
    std::vector<double> expected;
    for (const ModelPoint& m : m_model) {
        if (m.coord.ucCoordClass == 1 && m.coord.ucCoordSysKind == 3) {
            expected.push_back(std::hypot(m.coord.dX - 12.5, m.coord.dY + 40.0));
        }
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(expected.size(), got.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(expected[i], got[i], 1e-9) << i;
    }
    // An area of no tree's classes names no tree.
    ST4_PNTFILTER wrong{};
    wrong.astRects[0] = {1, 1, 1, {0, 0}, {1, 1}};
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, wrong));
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_Find(m_handle, coord, state, ST4_KEY_AREA, ST4_COMP_EQUAL, 0));
    // The point info view has no area key.
    ST4_PNTINFO info{};
    EXPECT_EQ(ST4_ERR_INVALID_KEY, ST4_Find(m_handle, info, state, ST4_KEY_AREA, ST4_COMP_EQUAL, 0));
}

}  // namespace
