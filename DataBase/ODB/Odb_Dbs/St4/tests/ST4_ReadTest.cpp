// Reading a generated job back: iterations over points in each index and
// view, filtered iterations with a record budget, keyed finds, area and
// nearest searches and main coordinates, all held against brute force over
// what was stored; a compacted job still finds everything.
#include "ST4_TestSupport.h"

#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"
#include "ODB/Odb_Dbs/St4/ST4I_Filters.h"
#include "ODB/Odb_Dbs/St4/ST4I_PointTable.h"
#include "ODB/Odb_Dbs/St4/ST4I_Read.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using St4Test::sampleProject;
using St4Test::St4Fixture;
using St4Test::St4JobFixture;

// A stored coordinate as the model knows it.
struct ModelPoint {
    // Ids run up to three digits after the P, zero-padded, so comparing them as text gives the
    // same order as comparing their numbers.
    std::string id;
    // The number ST4_Add writes back into the coordinate. The tests compare lists of these numbers
    // rather than whole records.
    std::uint32_t record = 0;  // the point-table record that carries it
    // The number ST4_Add wrote into the point info before its coordinates were added; each
    // coordinate refers to its point by it.
    std::uint32_t pointInfo = 0;
    ST4_COORD coord{};
    // Builds the text the model sorts by, for example "P100", 35 and 2 with line feeds between
    // them. A line feed sorts below letters and digits, so an id always precedes longer ids that
    // begin with it. Quality classes compare as text too, which equals numeric order only because
    // the generated ones all have two digits.
    std::string key() const
    {
        return id + "\n" + std::to_string(coord.ucQualityClass) + "\n" + std::to_string(coord.ucCoordClass);
    }
};

// Holds a model beside the job: generate() adds records and remembers what was stored,
// modelInKeyOrder() works out the order an index walk should have, and readAll() collects what the
// walk delivers. A test then needs only to compare two lists of record numbers.
class ReadTest : public St4JobFixture {
protected:

    // Points P000.. with one to three coordinates each, in the systems of
    // the three quad trees, a few in none.
    void generate(int points, unsigned seed)
    {
        // The sequence of mt19937 for a given seed is fixed by the C++ standard, and the draws
        // below use plain remainders instead of distributions, whose results may differ between
        // libraries. The same seed therefore builds the same job everywhere.
        std::mt19937 random(seed);
        const std::uint8_t qualities[] = {10, 20, 35, 40};
        // Coordinate class and coordinate system kind. The first three pairs are the ones the area
        // searches use; the last, class 1 with kind 1, belongs to no tree, so such coordinates
        // must show up in index walks but in no area result.
        const std::pair<std::uint8_t, std::uint8_t> systems[] = {{0, 2}, {1, 3}, {2, 3}, {1, 1}};
        for (int i = 0; i < points; ++i) {
            char id[16];
            // Ids are drawn from 400 possibilities and a repeated one is skipped, so a job asked
            // for 120 points usually gets fewer. Tests that need a minimum number of records must
            // check m_model, not rely on the argument.
            std::snprintf(id, sizeof id, "P%03d", int(random() % 400));
            if (m_ids.count(id) != 0) {
                continue;
            }
            m_ids.insert(id);
            ST4_PNTINFO info{};
            std::strcpy(info.szPointId, id);
            // Has to come before the coordinates, because it fills in info.ulPntNum, which they
            // refer to. A failed ASSERT in here leaves only generate(); the calling test carries
            // on with the shorter model.
            ASSERT_EQ(ST4_OK, ST4_Add(m_handle, info));
            // An upper limit, not a promise: draws rejected below are not repeated. The first draw
            // for a point always passes, since usedQualities is still empty, so each id in m_ids
            // has at least one coordinate.
            const int count = 1 + int(random() % 3);
            std::set<int> usedQualities;
            for (int k = 0; k < count; ++k) {
                ST4_COORD c{};
                c.ulAPntNum = info.ulPntNum;
                c.ucQualityClass = qualities[random() % 4];
                // Classes 10 and 20 may occur once for a point, while 35 and 40 may repeat. Two
                // coordinates of class 35 in the same coordinate class give equal keys, which is
                // how the tests come by ties in index order.
                if (!usedQualities.insert(c.ucQualityClass).second && c.ucQualityClass != 35 &&
                    c.ucQualityClass != 40) {
                    continue;  // one live coordinate per quality class
                }
                const auto system = systems[random() % 4];
                c.ucCoordClass = system.first;
                c.ucCoordSysKind = system.second;
                c.ucHeightKind = std::uint8_t(random() % 2);
                // Values run from -250 to 249.875 in steps of an eighth. Eighths are exact in
                // binary, so the tests may compare coordinates with area limits and with values
                // read back without a tolerance. The cast to int comes before the subtraction
                // because the random value is unsigned and could not go below zero.
                c.dX = double(int(random() % 4000) - 2000) / 8.0;
                c.dY = double(int(random() % 4000) - 2000) / 8.0;
                // One of 1000 times, 59000.0 to 59099.9, so different coordinates may share a
                // time. A find by time can be checked only by the time it returns, not by the
                // record number.
                c.dTime = 59000.0 + double(random() % 1000) / 10.0;
                // About one coordinate in ten gets status bit 0. The status filter case drops
                // these, and they can never be a main coordinate, so some points may end up
                // without one.
                c.ulTPntStatus = random() % 10 == 0 ? 1u : 0u;
                ASSERT_EQ(ST4_OK, ST4_Add(m_handle, c, nullptr, nullptr)) << id;
                ModelPoint m;
                m.id = id;
                // Read after the add, since ST4_Add has only now filled in the number.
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
        // Starts with `first` and then repeats `onward` until something other than a delivered
        // record or a spent budget comes back. The same state is passed each time, because the
        // place of the iteration is kept there and not in the record.
        std::vector<std::uint32_t> numbers;
        short rc = ST4_Read(m_handle, record, state, first, budget);
        while (rc == ST4_OK || rc == ST4_ERR_BUDGET) {
            // A call that ran out of budget also hands out a record, but one the filter did not
            // pass. Its number must not be collected, yet the loop has to go on, as further
            // matches may lie behind it.
            if (rc == ST4_OK) {
                numbers.push_back(numberOf(record));
            }
            ++m_calls;
            rc = ST4_Read(m_handle, record, state, onward, budget);
        }
        // Any other error also ends the loop, so this check tells a walk that reached its end from
        // one that broke off and returned a list that merely looks complete.
        EXPECT_EQ(ST4_ERR_NO_DATA, rc);
        return numbers;
    }
    // For the two coordinate views the number compared is that of the coordinate. Being ordinary
    // functions with an exact match, these two overloads win over the template below.
    static std::uint32_t numberOf(const ST4_PNTCOORD& r) { return r.stCoord.ulTPntNum; }
    static std::uint32_t numberOf(const ST4_COORD& r) { return r.ulTPntNum; }
    template <typename Record>
    static std::uint32_t numberOf(const Record& r)
    {
        // Takes the first four bytes of the record as its number. That holds only for structures
        // that begin with their 32-bit record number; a type laid out otherwise needs an overload
        // of its own. Copying bytes avoids reading the structure through a pointer of an unrelated
        // type.
        std::uint32_t n = 0;
        std::memcpy(&n, &r, sizeof n);
        return n;
    }

    // The model's coordinates in index-1 (key text) order.
    std::vector<std::uint32_t> modelInKeyOrder(const std::function<bool(const ModelPoint&)>& keep) const
    {
        // Collects pointers into m_model, so the model must not grow while this runs. `keep` plays
        // the part of the filter being tested.
        std::vector<const ModelPoint*> sorted;
        for (const ModelPoint& m : m_model) {
            if (keep(m)) {
                sorted.push_back(&m);
            }
        }
        // Equal keys are ordered by record number. With two coordinates of quality 35 and class 1
        // on P100, stored as records 7 and 9, the walk must give 7 and then 9, and the backward
        // walk 9 and then 7.
        std::stable_sort(sorted.begin(), sorted.end(), [](const ModelPoint* a, const ModelPoint* b) {
            return a->key() != b->key() ? a->key() < b->key() : a->record < b->record;
        });
        std::vector<std::uint32_t> numbers;
        for (const ModelPoint* m : sorted) {
            numbers.push_back(m->record);
        }
        return numbers;
    }

    // Ids already used. Being a set it also lists them in text order, which the find tests use to
    // name the neighbours of an id.
    std::set<std::string> m_ids;
    // In the order the records were added, not in index order.
    std::vector<ModelPoint> m_model;
    int m_calls = 0;
};

TEST(St4PositionTypes, TypesSharingAFileKeepOnePosition)
{
    // Every type of a file shares the position of the file's first type;
    // a type of no such group, and numbers that are no type, have none.
    const std::map<int, int> expected = {
        {28, 28}, {6, 28}, {7, 28}, {9, 9}, {11, 9}, {41, 41}, {12, 41}, {14, 14}, {15, 14}, {17, 14},
        {40, 40}, {20, 40}, {21, 40}, {22, 40}, {23, 40}, {32, 40}, {36, 40}, {49, 49}, {50, 49},
        {52, 52}, {53, 52}, {54, 54}, {45, 54}, {46, 54}, {47, 54}, {33, 33}, {42, 42}, {43, 43},
        {44, 44}, {48, 48}, {55, 55}};
    // The range reaches past both ends of the table and through its gaps: -1, 0, 5, 8, 24 and 90
    // are not listed, so they must answer -1. Type 11 is listed under 9, so it must answer 9 and
    // not itself.
    for (int type = -1; type <= 90; ++type) {
        const auto found = expected.find(type);
        EXPECT_EQ(found != expected.end() ? found->second : -1, ST4I_PositionType(type)) << type;
    }
}

// Walks the same job by point id, by record number and through the point info view, then checks
// what happens at the end of a walk.
TEST_F(ReadTest, PointsComeBackInEveryIndexAndDirection)
{
    generate(120, 11);
    ASSERT_FALSE(m_model.empty());
    const auto all = [](const ModelPoint&) { return true; };
    // A find with an all-zero structure chooses the order.
    ST4_PNTCOORD record{};
    // The find below is expected to fail; it is made for its side effect on this state. It sets
    // the index and leaves record number 0, and the reads that follow take their order from there.
    ST4_ITERATORSTATE state{};
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4_Find(m_handle, record, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0));
    EXPECT_EQ(1, state.indexNumber);
    EXPECT_EQ(0u, state.recordNumber);
    EXPECT_EQ(modelInKeyOrder(all), readAll(state, ST4_SEQ_FIRST, ST4_SEQ_NEXT, record));
    // The exact mirror of the forward list, ties included. An index that walked equal keys in
    // record order in both directions would fail here.
    std::vector<std::uint32_t> backwards = modelInKeyOrder(all);
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, readAll(state, ST4_SEQ_LAST, ST4_SEQ_PREVIOUS, record));

    // Record numbers, through the coordinate view.
    ST4_COORD coord{};
    ST4_ITERATORSTATE byNumber{};
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4_Find(m_handle, coord, byNumber, ST4_KEY_POINT_NUMBER, ST4_COMP_EQUAL, 0));
    // Index 19 stands for record-number order; several tests below set it directly in a state
    // instead of making a find first.
    EXPECT_EQ(19, byNumber.indexNumber);
    std::vector<std::uint32_t> numbers;
    for (const ModelPoint& m : m_model) {
        numbers.push_back(m.record);
    }
    // The model is in the order of adding and has to be sorted, since this walk must ascend by
    // number.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    EXPECT_EQ(numbers, readAll(byNumber, ST4_SEQ_FIRST, ST4_SEQ_NEXT, coord));

    // Point info: each point once, never a record without point info.
    ST4_PNTINFO info{};
    ST4_ITERATORSTATE infoState{};
    (void)ST4_Find(m_handle, info, infoState, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0);
    // A point may own up to three coordinates, so a walk that simply followed the coordinate keys
    // would return it several times. The insert reports such a repeat by its second member.
    std::set<std::string> seen;
    for (short rc = ST4_Read(m_handle, info, infoState, ST4_SEQ_FIRST, 0); rc == ST4_OK;
         rc = ST4_Read(m_handle, info, infoState, ST4_SEQ_NEXT, 0)) {
        EXPECT_TRUE(seen.insert(info.szPointId).second) << info.szPointId;
        EXPECT_NE(0, info.usInfFlags & 0x4000);
    }
    // The loop shows that no point comes twice; this shows that none is left out.
    EXPECT_EQ(m_ids, seen);

    // After the last record: 3346, and the iteration still stands there.
    ST4_PNTCOORD last{};
    ST4_ITERATORSTATE tail{};
    (void)ST4_Find(m_handle, last, tail, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0);
    ASSERT_EQ(ST4_OK, ST4_Read(m_handle, last, tail, ST4_SEQ_LAST, 0));
    // Copies of the state and the record, kept so that the step past the end can be shown to
    // change neither of them.
    const ST4_ITERATORSTATE atLast = tail;
    const ST4_PNTCOORD lastRecord = last;
    EXPECT_EQ(ST4_ERR_NO_DATA, ST4_Read(m_handle, last, tail, ST4_SEQ_NEXT, 0));
    EXPECT_EQ(atLast.recordNumber, tail.recordNumber);
    EXPECT_EQ(0, std::memcmp(&lastRecord, &last, sizeof last)) << "the record stays as it was";
    ASSERT_EQ(ST4_OK, ST4_Read(m_handle, last, tail, ST4_SEQ_PREVIOUS, 0));
    // Stepping back from the last record gives the one before it, backwards[1]. Had the failed
    // step moved the iteration behind the end, backwards[0] would come again.
    EXPECT_EQ(backwards[1], last.stCoord.ulTPntNum);
}

// Two iterations over one index share the file beneath them, so each step moves what the other one
// last used. The place must be recovered from each caller's own state.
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
    // From here on the two never stand on the same record. If one of them took over the other's
    // position, its list would skip or repeat a record.
    rb = ST4_Read(m_handle, b, sb, ST4_SEQ_NEXT, 0);  // b runs one ahead
    // Runs until both are done. The second iteration started one step early, so it ends first and
    // the other finishes alone.
    while (ra == ST4_OK || rb == ST4_OK) {
        if (ra == ST4_OK) {
            gotA.push_back(a.stCoord.ulTPntNum);
            // Another operation on the file between the steps.
            ST4_PNTCOORD probe{};
            (void)ST4_GetMain(m_handle, m_model.front().id.c_str(), probe);
            // The main-coordinate lookup just before this reads other records of the same file, so
            // the step cannot rely on where the file was left.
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
    // `set` fills in a zeroed filter and `keep` states the same rule in terms of the model. The
    // two are written independently, so a mistake in the filter code cannot hide in the
    // expectation.
    std::function<void(ST4_PNTFILTER&)> set;
    std::function<bool(const ModelPoint&)> keep;
};

TEST_F(ReadTest, FilteredPointReadsDeliverWhatTheModelKeeps)
{
    generate(150, 13);
    // Static, so that the lambdas can name it without capturing it and the filter's pointer to it
    // stays valid throughout. Whether these three ids were drawn depends on the seed; ids the job
    // lacks match nothing, and the model decides either way.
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
             // The area is set in the second rectangle with the first left zero, and its corners
             // are given as (100, -50) and (-100, 50), so x runs from high to low. No generated
             // coordinate has quality 50, so that condition never decides here.
             const ST4_COORD& c = m.coord;
             return c.ucCoordClass == 1 && c.ucCoordSysKind == 3 && c.ucQualityClass != 50 && c.dX >= -100 &&
                    c.dX <= 100 && c.dY >= -50 && c.dY <= 50;
         }},
        {"ids never stored", [](ST4_PNTFILTER& f) { f.usIdCount = 3; f.pacPointIds = ids; },
         [](const ModelPoint& m) { return m.id == "P100" || m.id == "P200" || m.id == "P300"; }},
    };
    for (const ReadFilterCase& c : cases) {
        // A new zeroed filter for each case, so that no setting of the case before stays in force.
        ST4_PNTFILTER filter{};
        c.set(filter);
        ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, filter)) << c.what;
        // Budget 1 makes a call give up after a bounded number of records, which readAll steps
        // over. The budget may change the number of calls but never the records delivered or their
        // order.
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

// Pins down the exact count: with budget 1 a call examines 101 records. The next call must resume
// right behind the last one examined.
TEST_F(ReadTest, ABudgetBoundsTheRecordsOneCallExamines)
{
    generate(260, 14);
    // The test looks at order[201], so it needs at least 202 records. The 260 draws yield fewer
    // points than that suggests because of repeated ids, but each point brings one to three
    // coordinates.
    ASSERT_GT(m_model.size(), 250u);
    ST4_PNTFILTER none{};
    // Generated ids start with P, so nothing passes and each call has to run until its budget is
    // spent.
    std::strcpy(none.szIdPattern, "nothing*");
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, none));
    ST4_PNTCOORD record{};
    ST4_ITERATORSTATE state{};
    (void)ST4_Find(m_handle, record, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0);
    // 101 records examined, the last of them handed out with 3368.
    ASSERT_EQ(ST4_ERR_BUDGET, ST4_Read(m_handle, record, state, ST4_SEQ_FIRST, 1));
    const std::vector<std::uint32_t> order = modelInKeyOrder([](const ModelPoint&) { return true; });
    // Records 0 to 100 of the order were examined, 101 in all, and the last one is handed out. The
    // state must name it too, otherwise the next call could not continue from it.
    EXPECT_EQ(order[100], record.stCoord.ulTPntNum);
    EXPECT_EQ(order[100], state.recordNumber);
    ASSERT_EQ(ST4_ERR_BUDGET, ST4_Read(m_handle, record, state, ST4_SEQ_NEXT, 1));
    // The second call examines records 101 to 201.
    EXPECT_EQ(order[201], record.stCoord.ulTPntNum) << "the next call goes on behind it";
    // Budget 0 sets no such limit: the call runs through what is left and reports the real end.
    EXPECT_EQ(ST4_ERR_NO_DATA, ST4_Read(m_handle, record, state, ST4_SEQ_NEXT, 0));
    // When the 101st record examined passes, it is handed out with 0.
    ST4_PNTFILTER one{};
    // Must be a variable that lives on, because the filter holds only a pointer to the number.
    const std::uint32_t wanted = order[100];
    one.usIdCount = 1;
    one.pulPntNums = &wanted;
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, one));
    ST4_ITERATORSTATE again{};
    (void)ST4_Find(m_handle, record, again, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0);
    // The wanted record is the 101st, exactly where the budget ends. Passing the filter takes
    // precedence, so the answer is ST4_OK and not ST4_ERR_BUDGET.
    ASSERT_EQ(ST4_OK, ST4_Read(m_handle, record, again, ST4_SEQ_FIRST, 1));
    EXPECT_EQ(wanted, record.stCoord.ulTPntNum);
    ASSERT_EQ(ST4_OK, ST4_SetPntFilterActive(m_handle, 0));
}

TEST_F(ReadTest, AreaAndNearestSearchesEqualBruteForce)
{
    generate(200, 15);
    struct Area {
        // The class and kind select a quad tree; the corners may be given in any order.
        std::uint8_t coordClass, sysKind;
        double x0, y0, x1, y1;
    };
    // The second area has its corners swapped, so both ranges must be put in order first. The
    // third, -250 to 250, covers each generated position of its class and kind. The last is half a
    // unit wide and may well contain nothing, which must give an empty list and not an error.
    const Area areas[] = {{0, 2, -120, -80, 60, 140}, {1, 3, 150, 150, -150, -10}, {2, 3, -250, -250, 250, 250},
                          {2, 3, 10, 10, 10.5, 10.5}};
    for (const Area& a : areas) {
        ST4_PNTFILTER filter{};
        filter.astRects[0] = {1, a.coordClass, a.sysKind, {a.x0, a.y0}, {a.x1, a.y1}};
        ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, filter));
        ST4_PNTCOORD record{};
        // A pattern no real record would have, so that any write by the find shows up in the
        // comparison below.
        std::memset(&record, 0x5a, sizeof record);
        const ST4_PNTCOORD before = record;
        ST4_ITERATORSTATE state{};
        // Unlike a keyed find with no match, an area find answers ST4_OK without delivering a
        // record. Even an area that turns out empty is reported only by the first read.
        ASSERT_EQ(ST4_OK, ST4_Find(m_handle, record, state, ST4_KEY_AREA, ST4_COMP_EQUAL, 0));
        EXPECT_EQ(9, state.indexNumber);
        EXPECT_EQ(0, std::memcmp(&before, &record, sizeof record)) << "an area find reads no record";
        std::vector<std::uint32_t> got = readAll(state, ST4_SEQ_FIRST, ST4_SEQ_NEXT, record);
        std::vector<std::uint32_t> expected;
        for (const ModelPoint& m : m_model) {
            // The same limits as the search, with both edges counted as inside.
            const ST4_COORD& c = m.coord;
            if (c.ucCoordClass == a.coordClass && c.ucCoordSysKind == a.sysKind && c.ucQualityClass != 50 &&
                c.dX >= std::min(a.x0, a.x1) && c.dX <= std::max(a.x0, a.x1) && c.dY >= std::min(a.y0, a.y1) &&
                c.dY <= std::max(a.y0, a.y1)) {
                expected.push_back(m.record);
            }
        }
        // An area search promises which records come, not their order, so both lists are sorted
        // before they are compared.
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, got) << "area of class " << int(a.coordClass);
        // Ends the area iteration on the point records, type 28, before the next pass sets another
        // filter and starts a new one.
        EXPECT_EQ(ST4_OK, ST4_FinalizeIteration(m_handle, 28, state));
    }
    // Nearest first from a point of tree 1.
    ST4_PNTFILTER nearest{};
    // Class 1 and kind 3 choose the tree, and (12.5, -40) is the point the distances are measured
    // from. No rectangle is set, so the whole tree has to come back.
    nearest.stSort = {1, 3, 12.5, -40.0, 1, {}};
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, nearest));
    ST4_COORD coord{};
    ST4_ITERATORSTATE state{};
    ASSERT_EQ(ST4_OK, ST4_Find(m_handle, coord, state, ST4_KEY_AREA, ST4_COMP_EQUAL, 0));
    std::vector<double> got;
    for (short rc = ST4_Read(m_handle, coord, state, ST4_SEQ_FIRST, 0); rc == ST4_OK;
         rc = ST4_Read(m_handle, coord, state, ST4_SEQ_NEXT, 0)) {
        // Distances are collected, not record numbers: two points equally far away may come in
        // either order. Adding 40 subtracts the centre's y of -40.
        got.push_back(std::hypot(coord.dX - 12.5, coord.dY + 40.0));
    }
    std::vector<double> expected;
    for (const ModelPoint& m : m_model) {
        if (m.coord.ucCoordClass == 1 && m.coord.ucCoordSysKind == 3) {
            expected.push_back(std::hypot(m.coord.dX - 12.5, m.coord.dY + 40.0));
        }
    }
    std::sort(expected.begin(), expected.end());
    // Has to be fatal, since the loop below uses one index for both lists.
    ASSERT_EQ(expected.size(), got.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(expected[i], got[i], 1e-9) << i;
    }
    // An area of no tree's classes names no tree.
    ST4_PNTFILTER wrong{};
    wrong.astRects[0] = {1, 1, 1, {0, 0}, {1, 1}};
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, wrong));
    // ST4_SetFilter accepted the rectangle. The refusal comes only when the find needs a tree for
    // class 1 with kind 1.
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_Find(m_handle, coord, state, ST4_KEY_AREA, ST4_COMP_EQUAL, 0));
    // The point info view has no area key.
    ST4_PNTINFO info{};
    EXPECT_EQ(ST4_ERR_INVALID_KEY, ST4_Find(m_handle, info, state, ST4_KEY_AREA, ST4_COMP_EQUAL, 0));
}

}  // namespace

namespace {

// One coordinate of a main-coordinate case.
struct CoordSpec {
    std::uint8_t quality;
    std::uint8_t coordClass;
    std::uint8_t sysKind;
    std::uint8_t heightKind;
    // Copied into ucAux13. The cases below use 7 where cofactors are meant to count and 0 where
    // they are not.
    std::uint8_t cofactorFlags;
    float cofactor;  // xx = yy = zz
    double time;
    // Copied into ulTPntStatus; in these cases either bit 0 or the top bit keeps a coordinate from
    // becoming the main one.
    std::uint32_t status;
};

struct MainCase {
    const char* what;
    std::vector<CoordSpec> coords;
    // Goes into the filter. With it set, class 35 coordinates are ranked: a spatial one beats a
    // plan one although it is older and has no cofactors; then one with cofactors beats one
    // without, and cofactor 4 beats 9; without any cofactors time 7 beats time 3; with equal times
    // the first stays. If none has a usable dimension the answer is ST4_ERR_NO_DATA, although the
    // point exists.
    bool byQuality;
    short expected;
    // Counts in the order the coordinates are added, which need not be index order. In the case of
    // two 35s the one of class 1 is added second but has the smaller key, so it is the first in
    // the index and `chosen` is 1. Ignored when an error is expected.
    int chosen;  // index into coords of the main coordinate
    // Compared with bit 0 of ucMainMarker. In these cases it is set when the chosen coordinate has
    // quality 35 and clear for 10 and 40.
    bool marked;
};

TEST_F(ReadTest, MainCoordinatesFollowTheirRules)
{
    // Without the quality rule the order of classes decides, not time: 10 wins over 35 and 40, and
    // 35 wins over a 40 with a later time. Coordinates that are not taken are passed by, so with
    // the 10 and the 20 ruled out even the 40 becomes main.
    const std::vector<MainCase> cases = {
        {"a class before any 35 wins", {{10, 0, 2, 0, 0, 0, 1, 0}, {35, 1, 3, 1, 0, 0, 2, 0}, {40, 0, 2, 0, 0, 0, 3, 0}},
         false, ST4_OK, 0, false},
        {"35 before 40, marked", {{40, 0, 2, 0, 0, 0, 9, 0}, {35, 0, 2, 0, 0, 0, 1, 0}}, false, ST4_OK, 1, true},
        {"two 35: the first, marked", {{35, 2, 3, 1, 0, 0, 5, 0}, {35, 1, 3, 1, 0, 0, 9, 0}}, false, ST4_OK, 1, true},
        {"by quality: spatial over plan", {{35, 0, 2, 0, 7, 0.01f, 9, 0}, {35, 1, 3, 1, 0, 0, 1, 0}}, true, ST4_OK, 1,
         true},
        {"by quality: only with cofactors",
         {{35, 0, 1, 0, 0, 0, 9, 0}, {35, 1, 1, 0, 7, 4.0f, 1, 0}, {35, 2, 1, 0, 7, 9.0f, 1, 0}}, true, ST4_OK, 1,
         true},
        {"by quality: latest time without cofactors", {{35, 0, 2, 0, 0, 0, 3, 0}, {35, 1, 2, 0, 0, 0, 7, 0}}, true,
         ST4_OK, 1, true},
        {"by quality: equal times keep the first", {{35, 0, 2, 0, 0, 0, 7, 0}, {35, 1, 2, 0, 0, 0, 7, 0}}, true,
         ST4_OK, 0, true},
        {"by quality: no dimension", {{35, 0, 4, 0, 0, 0, 7, 0}, {35, 1, 4, 0, 0, 0, 8, 0}}, true, ST4_ERR_NO_DATA, 0,
         false},
        {"not taken is never main", {{10, 0, 2, 0, 0, 0, 1, 1}, {20, 0, 2, 0, 0, 0, 1, 0x80000000u}, {40, 0, 2, 0, 0, 0, 1, 0}},
         false, ST4_OK, 2, false},
        {"no coordinate", {}, false, ST4_ERR_NOT_FOUND, 0, false},
    };
    int n = 0;
    for (const MainCase& c : cases) {
        // Gives M0 to M9. The lone "M" looked up at the end is then a prefix of each of them and
        // the id of none.
        const std::string id = "M" + std::to_string(n++);
        ST4_PNTINFO info{};
        std::strcpy(info.szPointId, id.c_str());
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, info));
        // Filled in the order of c.coords, so that `chosen` can index it directly.
        std::vector<std::uint32_t> numbers;
        for (const CoordSpec& s : c.coords) {
            ST4_COORD coord{};
            coord.ulAPntNum = info.ulPntNum;
            coord.ucQualityClass = s.quality;
            coord.ucCoordClass = s.coordClass;
            coord.ucCoordSysKind = s.sysKind;
            coord.ucHeightKind = s.heightKind;
            coord.ucAux13 = s.cofactorFlags;
            // Elements 1, 4 and 6 carry the value for xx, yy and zz; the mixed terms stay 0.
            coord.afCofactors[0] = 1.0f;
            coord.afCofactors[1] = coord.afCofactors[4] = coord.afCofactors[6] = s.cofactor;
            coord.dTime = s.time;
            coord.ulTPntStatus = s.status;
            ASSERT_EQ(ST4_OK, ST4_Add(m_handle, coord, nullptr, nullptr)) << c.what;
            numbers.push_back(coord.ulTPntNum);
        }
        // Set for each case, also when byQuality is false, so that the rule of the case before
        // does not remain in force.
        ST4_PNTFILTER filter{};
        filter.usMainByQuality = c.byQuality ? 1 : 0;
        ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, filter));
        ST4_PNTCOORD main{};
        EXPECT_EQ(c.expected, ST4_GetMain(m_handle, id.c_str(), main)) << c.what;
        // With an error expected there is no main coordinate, so the contents of `main` are not
        // examined.
        if (c.expected == ST4_OK) {
            EXPECT_EQ(numbers[std::size_t(c.chosen)], main.stCoord.ulTPntNum) << c.what;
            EXPECT_STREQ(id.c_str(), main.stPntInfo.szPointId) << c.what;
            EXPECT_EQ(c.marked ? 1 : 0, main.stCoord.ucMainMarker & 1) << c.what;
        }
    }
    ST4_PNTCOORD main{};
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4_GetMain(m_handle, "M", main)) << "only longer ids exist";
    // The id exists, but the handle does not name an open job, and that must be reported before
    // any search.
    EXPECT_EQ(ST4_ERR_NOT_OPEN, ST4_GetMain(short(m_handle + 5), "M0", main));
}

// The rules for choosing a main coordinate are tested above. Here only the agreement matters: a
// filtered walk must arrive at the same choice as ST4_GetMain called for each point.
TEST_F(ReadTest, MainOnlyDeliversEachPointOnceWithItsMainCoordinate)
{
    generate(120, 16);
    std::map<std::string, std::uint32_t> expected;
    for (const std::string& id : m_ids) {
        ST4_PNTCOORD main{};
        // A point whose coordinates are all ruled out by their status has no main coordinate. It
        // is left out of the expectation and must be missing from the walk as well.
        if (ST4_GetMain(m_handle, id.c_str(), main) == ST4_OK) {
            expected[id] = main.stCoord.ulTPntNum;
        }
    }
    ASSERT_FALSE(expected.empty());
    ST4_PNTFILTER filter{};
    filter.usMainOnly = 1;
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, filter));
    // Which coordinate is main depends on the whole group of a point, and a backward walk enters
    // the group from its other end. The choice must not depend on the direction.
    for (ST4_SEQUENCE first : {ST4_SEQ_FIRST, ST4_SEQ_LAST}) {
        ST4_PNTCOORD record{};
        ST4_ITERATORSTATE state{};
        (void)ST4_Find(m_handle, record, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0);
        std::map<std::string, std::uint32_t> got;
        const ST4_SEQUENCE onward = first == ST4_SEQ_FIRST ? ST4_SEQ_NEXT : ST4_SEQ_PREVIOUS;
        for (short rc = ST4_Read(m_handle, record, state, first, 0); rc == ST4_OK;
             rc = ST4_Read(m_handle, record, state, onward, 0)) {
            // The insert fails for an id already present, which is how a point delivered twice is
            // noticed.
            EXPECT_TRUE(got.emplace(record.stPntInfo.szPointId, record.stCoord.ulTPntNum).second)
                << record.stPntInfo.szPointId;
        }
        EXPECT_EQ(expected, got) << (first == ST4_SEQ_FIRST ? "forwards" : "backwards");
        // The comparison above has already decided the result. These two loops only name the
        // points that differ, which is easier to read than two printed maps.
        for (const auto& [id, number] : expected) {
            if (got.count(id) == 0 || got[id] != number) {
                ADD_FAILURE() << id << " expected " << number << " got " << (got.count(id) ? got[id] : 0);
            }
        }
        for (const auto& [id, number] : got) {
            if (expected.count(id) == 0) {
                ADD_FAILURE() << id << " not expected";
            }
        }
    }
    // Over record numbers only the main coordinates themselves pass.
    ST4_COORD coord{};
    // In record-number order the coordinates of one point need not lie together, so being main
    // cannot be judged from the neighbouring records of the walk.
    ST4_ITERATORSTATE state{};
    (void)ST4_Find(m_handle, coord, state, ST4_KEY_POINT_NUMBER, ST4_COMP_EQUAL, 0);
    std::set<std::uint32_t> got;
    for (short rc = ST4_Read(m_handle, coord, state, ST4_SEQ_FIRST, 0); rc == ST4_OK;
         rc = ST4_Read(m_handle, coord, state, ST4_SEQ_NEXT, 0)) {
        got.insert(coord.ulTPntNum);
    }
    // Compared as a set: the model map is ordered by id, the walk by number.
    std::set<std::uint32_t> mains;
    for (const auto& [id, number] : expected) {
        mains.insert(number);
    }
    EXPECT_EQ(mains, got);
}

// Checks where each comparison lands when an id owns several records, that a find leaves the
// iteration where it landed, and which keys the coordinate view refuses.
TEST_F(ReadTest, PointFindsByIdTimeAndNumber)
{
    generate(100, 17);
    // The set is already sorted, so the neighbours in this list are also the neighbours in the
    // index.
    std::vector<std::string> ids(m_ids.begin(), m_ids.end());
    // Despite its name this returns all records of the id in index order; callers take the front
    // or the back.
    const auto firstOf = [&](const std::string& id) {
        return modelInKeyOrder([&](const ModelPoint& m) { return m.id == id; });
    };
    // An id with a neighbour on both sides, which the greater and less cases need. It refers into
    // `ids`, which must not change afterwards.
    const std::string& middle = ids[ids.size() / 2];
    struct Case {
        const char* what;
        std::string id;
        ST4_COMPTYPE comparison;
        short expected;
        std::string expectedId;
    };
    const std::string before = ids[ids.size() / 2 - 1];
    const std::string after = ids[ids.size() / 2 + 1];
    // A trailing Z makes an absent id that sorts right behind `middle`: P123Z comes after P123 and
    // before P124, so less-or-equal must fall back to P123. The two-character prefix shows that an
    // equal find compares whole ids.
    const std::vector<Case> cases = {
        {"equal", middle, ST4_COMP_EQUAL, ST4_OK, middle},
        {"greater skips every key of the id", middle, ST4_COMP_GREATER, ST4_OK, after},
        {"greater or equal", middle, ST4_COMP_GREATER_EQUAL, ST4_OK, middle},
        {"less or equal, present", middle, ST4_COMP_LESS_EQUAL, ST4_OK, middle},
        {"less or equal, absent", middle + "Z", ST4_COMP_LESS_EQUAL, ST4_OK, middle},
        {"less", middle, ST4_COMP_LESS, ST4_OK, before},
        {"equal, absent", middle + "Z", ST4_COMP_EQUAL, ST4_ERR_NOT_FOUND, ""},
        {"equal, a prefix only", middle.substr(0, 2), ST4_COMP_EQUAL, ST4_ERR_NOT_FOUND, ""},
    };
    for (const Case& c : cases) {
        ST4_PNTCOORD record{};
        std::strcpy(record.stPntInfo.szPointId, c.id.c_str());
        ST4_ITERATORSTATE state{};
        EXPECT_EQ(c.expected, ST4_Find(m_handle, record, state, ST4_KEY_POINT_ID, c.comparison, 0)) << c.what;
        // The index is set for failed finds as well, which is what the tests rely on when they
        // start a walk with a find that cannot match.
        EXPECT_EQ(1, state.indexNumber) << c.what;
        if (c.expected == ST4_OK) {
            EXPECT_STREQ(c.expectedId.c_str(), record.stPntInfo.szPointId) << c.what;
            const std::vector<std::uint32_t> records = firstOf(c.expectedId);
            // Only a less search is expected on the last record of its id, because it comes from
            // above. The others, including less-or-equal with an absent id, must give the first
            // record of the id.
            if (c.comparison == ST4_COMP_LESS) {
                EXPECT_EQ(records.back(), record.stCoord.ulTPntNum) << c.what;
            } else {
                EXPECT_EQ(records.front(), record.stCoord.ulTPntNum) << c.what;
            }
            // The iteration goes on from the record found.
            ST4_PNTCOORD next = record;
            // The found record may be the last in the index, so an end is accepted here. If there
            // is a next one it must not be the same record, nor sort before it.
            if (ST4_Read(m_handle, next, state, ST4_SEQ_NEXT, 0) == ST4_OK) {
                EXPECT_GE(std::string(next.stPntInfo.szPointId), c.expectedId) << c.what;
                EXPECT_NE(record.stCoord.ulTPntNum, next.stCoord.ulTPntNum) << c.what;
            }
        }
    }
    // Equal by id under a filter that refuses the id's first record: the
    // next record of the same id that passes.
    const std::vector<std::uint32_t> records = firstOf(middle);
    // Only meaningful if the id owns at least two records, which depends on the seed.
    if (records.size() > 1) {
        const std::uint32_t second = records[1];
        ST4_PNTFILTER filter{};
        filter.usIdCount = 1;
        // Points at a local variable, so the filter has to be switched off before this block ends.
        filter.pulPntNums = &second;
        ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, filter));
        ST4_PNTCOORD record{};
        std::strcpy(record.stPntInfo.szPointId, middle.c_str());
        ST4_ITERATORSTATE state{};
        EXPECT_EQ(ST4_OK, ST4_Find(m_handle, record, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0));
        EXPECT_EQ(second, record.stCoord.ulTPntNum);
        ASSERT_EQ(ST4_OK, ST4_SetPntFilterActive(m_handle, 0));
    }
    // By number and by time.
    const ModelPoint& m = m_model[m_model.size() / 3];
    ST4_COORD coord{};
    coord.ulTPntNum = m.record;
    ST4_ITERATORSTATE state{};
    ASSERT_EQ(ST4_OK, ST4_Find(m_handle, coord, state, ST4_KEY_POINT_NUMBER, ST4_COMP_EQUAL, 0));
    // Exact comparison is fine because the generated coordinates are multiples of an eighth.
    EXPECT_EQ(m.coord.dX, coord.dX);
    EXPECT_EQ(m.record, state.recordNumber);
    // Cleared so that only the time is left as a search value.
    coord = ST4_COORD();
    coord.dTime = m.coord.dTime;
    ASSERT_EQ(ST4_OK, ST4_Find(m_handle, coord, state, ST4_KEY_POINT_TIME, ST4_COMP_GREATER_EQUAL, 0));
    // Another coordinate may have the same time, so the time is compared and not the record.
    EXPECT_EQ(m.coord.dTime, coord.dTime);
    EXPECT_EQ(3, state.indexNumber);
    coord = ST4_COORD();
    coord.ulTPntNum = 999999;
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4_Find(m_handle, coord, state, ST4_KEY_POINT_NUMBER, ST4_COMP_EQUAL, 0));
    // Two ways to be refused: a key of the points that this view does not offer, and a key of
    // another record family.
    EXPECT_EQ(ST4_ERR_INVALID_KEY, ST4_Find(m_handle, coord, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0));
    EXPECT_EQ(ST4_ERR_INVALID_KEY, ST4_Find(m_handle, coord, state, ST4_KEY_APPL_NUMBER, ST4_COMP_EQUAL, 0));
}

}  // namespace

namespace {

// The record a keyed search with `comparison` lands on among keys sorted
// ascending (ties in record order): its position, or -1.
template <typename Key>
int bruteForceSearch(const std::vector<std::pair<Key, std::uint32_t>>& sorted, Key key, ST4_COMPTYPE comparison)
{
    // Slow on purpose: a plain scan for each comparison, with no shared shortcut that could
    // contain the same mistake as the code it judges.
    const int n = int(sorted.size());
    switch (comparison) {
    case ST4_COMP_EQUAL:
        for (int i = 0; i < n; ++i) {
            if (sorted[std::size_t(i)].first == key) {
                return i;
            }
        }
        return -1;
    // The first larger key from the front. Searching for 11 among 10, 13 and 16 gives position 1.
    case ST4_COMP_GREATER:
        for (int i = 0; i < n; ++i) {
            if (key < sorted[std::size_t(i)].first) {
                return i;
            }
        }
        return -1;
    case ST4_COMP_GREATER_EQUAL:
        for (int i = 0; i < n; ++i) {
            if (!(sorted[std::size_t(i)].first < key)) {
                return i;
            }
        }
        return -1;
    // Scans from the back, so among equal smaller keys the last one is found, where a walk coming
    // from above would stop.
    case ST4_COMP_LESS:
        for (int i = n - 1; i >= 0; --i) {
            if (sorted[std::size_t(i)].first < key) {
                return i;
            }
        }
        return -1;
    // Less-or-equal takes two passes: first an exact match, of which the first in its run counts,
    // then the last smaller key. Among 10, 13 and 16, a search for 13 gives position 1 and a
    // search for 14 gives position 1 as well.
    default:
        for (int i = 0; i < n; ++i) {
            if (sorted[std::size_t(i)].first == key) {
                return i;
            }
        }
        for (int i = n - 1; i >= 0; --i) {
            if (sorted[std::size_t(i)].first < key) {
                return i;
            }
        }
        return -1;
    }
}

// Takes the record types apart from points through the same questions: walks in each order, finds
// with each comparison, filters, types that share a file, and ids that are too long.
TEST_F(ReadTest, RecordFamiliesReadAndFindAgainstBruteForce)
{
    std::mt19937 random(21);
    // Named D, C, B, A in the order of adding, so name order is the exact reverse of number order
    // and the two indexes cannot be confused. GroupB is therefore groups[2].
    std::vector<ST4_CODEGROUP> groups(4);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        std::snprintf(groups[i].szGroupName, sizeof groups[i].szGroupName, "Group%c", char('D' - i));
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, groups[i]));
    }
    std::vector<ST4_CODE_DESCRIPTOR> codes(24);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> byShortcut;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        ST4_CODE_DESCRIPTOR& c = codes[i];
        // With 90 possible ids for 24 descriptors repeats are likely. They are wanted: an id may
        // occur again with a different use, but not with the same one.
        std::snprintf(c.szCodeId, sizeof c.szCodeId, "C%02d", int(random() % 90));
        std::snprintf(c.szDescription, sizeof c.szDescription, "Description %zu", i % 5);
        c.ulGroupNum = groups[random() % groups.size()].ulGroupNum;
        // Short-cuts are 10, 13, 16 and so on up to 79, with gaps of two between them, so that
        // keys can be searched for that lie between two stored ones.
        c.ulShortcut = std::uint32_t(10 + 3 * i);
        c.ucIntendedUse = std::uint8_t(1 + i % 3);
        c.dUsageTime = 59000.0 + double(random() % 20);
        if (ST4_Add(m_handle, c) != ST4_OK) {
            // Zero marks the descriptor as not stored. The loop over `codes` further down skips
            // these.
            c.ulCodeDescrNum = 0;  // the same code id and use twice
            continue;
        }
        byShortcut.emplace_back(c.ulShortcut, c.ulCodeDescrNum);
    }
    std::sort(byShortcut.begin(), byShortcut.end());

    // Groups in number order, then by name: no descriptor among them.
    ST4_CODEGROUP group{};
    ST4_ITERATORSTATE state{};
    std::vector<std::uint32_t> groupNumbers;
    for (const ST4_CODEGROUP& g : groups) {
        groupNumbers.push_back(g.ulGroupNum);
    }
    // A zeroed state without any find reads in record-number order.
    EXPECT_EQ(groupNumbers, readAll(state, ST4_SEQ_FIRST, ST4_SEQ_NEXT, group));
    state = {};
    group = ST4_CODEGROUP();
    // Fails as intended and leaves the state on the name index for the two walks that follow.
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4_Find(m_handle, group, state, ST4_KEY_CODEGROUP_NAME, ST4_COMP_EQUAL, 0));
    std::vector<std::uint32_t> byName(groupNumbers.rbegin(), groupNumbers.rend());
    EXPECT_EQ(byName, readAll(state, ST4_SEQ_FIRST, ST4_SEQ_NEXT, group));
    std::vector<std::uint32_t> byNameBack(groupNumbers.begin(), groupNumbers.end());
    EXPECT_EQ(byNameBack, readAll(state, ST4_SEQ_LAST, ST4_SEQ_PREVIOUS, group));
    ST4_CODEGROUP named{};
    std::strcpy(named.szGroupName, "GroupB");
    ASSERT_EQ(ST4_OK, ST4_Find(m_handle, named, state, ST4_KEY_CODEGROUP_NAME, ST4_COMP_EQUAL, 0));
    EXPECT_EQ(groups[2].ulGroupNum, named.ulGroupNum);

    // Descriptors by short-cut number, every comparison, against brute force.
    for (std::uint32_t key : {9u, 10u, 11u, 40u, 43u, 79u, 200u}) {
        for (ST4_COMPTYPE comparison : {ST4_COMP_EQUAL, ST4_COMP_GREATER, ST4_COMP_GREATER_EQUAL, ST4_COMP_LESS,
                                        ST4_COMP_LESS_EQUAL}) {
            ST4_CODE_DESCRIPTOR probe{};
            probe.ulShortcut = key;
            ST4_ITERATORSTATE s{};
            const int expected = bruteForceSearch(byShortcut, key, comparison);
            const short rc = ST4_Find(m_handle, probe, s, ST4_KEY_CODEDESCR_SHORTCUT, comparison, 0);
            // Checked before the outcome is looked at: the index must be set whether or not
            // something was found.
            EXPECT_EQ(2, s.indexNumber);
            if (expected < 0) {
                EXPECT_EQ(ST4_ERR_NOT_FOUND, rc) << key << " comparison " << comparison;
                EXPECT_EQ(0u, s.recordNumber);
                continue;
            }
            ASSERT_EQ(ST4_OK, rc) << key << " comparison " << comparison;
            EXPECT_EQ(byShortcut[std::size_t(expected)].second, probe.ulCodeDescrNum)
                << key << " comparison " << comparison;
            // The iteration goes on in short-cut order.
            ST4_CODE_DESCRIPTOR next = probe;
            const short more = ST4_Read(m_handle, next, s, ST4_SEQ_NEXT, 0);
            if (std::size_t(expected + 1) < byShortcut.size()) {
                ASSERT_EQ(ST4_OK, more);
                EXPECT_EQ(byShortcut[std::size_t(expected + 1)].second, next.ulCodeDescrNum);
            } else {
                EXPECT_EQ(ST4_ERR_NO_DATA, more);
            }
        }
    }
    // A key of another structure.
    ST4_CODE_DESCRIPTOR probe{};
    // Record number 7 and index 7 are marks. A key that does not belong to the structure must be
    // refused before the state is touched, unlike a search that just finds nothing.
    ST4_ITERATORSTATE untouched{7, 7};
    EXPECT_EQ(ST4_ERR_INVALID_KEY, ST4_Find(m_handle, probe, untouched, ST4_KEY_APPL_TYPE, ST4_COMP_EQUAL, 0));
    EXPECT_EQ(7u, untouched.recordNumber);
    EXPECT_EQ(7, untouched.indexNumber);

    // The code-descriptor filter over a read in short-cut order, with a budget.
    const std::uint32_t wantedGroups[] = {groups[1].ulGroupNum, groups[3].ulGroupNum};
    ST4_CODEDESCRFILTER filter{};
    // Mode 1 keeps what is listed, mode 2 drops it: descriptors of the two groups pass unless
    // their use is 2.
    filter.lGroupMode = 1;
    filter.ulGroupCount = 2;
    filter.pulGroupNums = wantedGroups;
    filter.lUseMode = 2;
    filter.ulUseCount = 1;
    filter.aucUses[0] = 2;
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, filter));
    std::vector<std::uint32_t> expected;
    for (const auto& [shortcut, number] : byShortcut) {
        // Looks the descriptor up again by number. It is always found, because byShortcut received
        // only descriptors whose add succeeded. The number is copied into the lambda under the
        // same name, as a structured binding cannot be captured directly in older C++.
        const auto it = std::find_if(codes.begin(), codes.end(),
                                     [number = number](const ST4_CODE_DESCRIPTOR& c) { return c.ulCodeDescrNum == number; });
        if ((it->ulGroupNum == wantedGroups[0] || it->ulGroupNum == wantedGroups[1]) && it->ucIntendedUse != 2) {
            expected.push_back(number);
        }
    }
    ST4_CODE_DESCRIPTOR code{};
    ST4_ITERATORSTATE s{};
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4_Find(m_handle, code, s, ST4_KEY_CODEDESCR_SHORTCUT, ST4_COMP_EQUAL, 0));
    EXPECT_EQ(expected, readAll(s, ST4_SEQ_FIRST, ST4_SEQ_NEXT, code, 0));
    // Through the group index, whose keys are tested first: the same records.
    ST4_ITERATORSTATE byGroup{};
    code = ST4_CODE_DESCRIPTOR();
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4_Find(m_handle, code, byGroup, ST4_KEY_CODEDESCR_GROUP, ST4_COMP_EQUAL, 0));
    // One state serves both passes, since first and last start anew in the index the state names.
    for (const auto& [first, onward] : {std::pair{ST4_SEQ_FIRST, ST4_SEQ_NEXT}, std::pair{ST4_SEQ_LAST, ST4_SEQ_PREVIOUS}}) {
        std::vector<std::uint32_t> inGroups = readAll(byGroup, first, onward, code, 1);
        // This index is ordered by group, not by short-cut, so only the set of records can be
        // compared.
        std::sort(inGroups.begin(), inGroups.end());
        std::vector<std::uint32_t> wanted = expected;
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(wanted, inGroups) << first;
    }
    // An equal find answers only with the record asked for.
    for (const ST4_CODE_DESCRIPTOR& c : codes) {
        if (c.ulCodeDescrNum == 0) {
            continue;
        }
        ST4_CODE_DESCRIPTOR byNumber{};
        byNumber.ulCodeDescrNum = c.ulCodeDescrNum;
        ST4_ITERATORSTATE one{};
        // The filter applies to finds as well. When it refuses the record asked for, the answer is
        // not found, and never some other record that would pass.
        const bool passes = std::find(expected.begin(), expected.end(), c.ulCodeDescrNum) != expected.end();
        EXPECT_EQ(passes ? ST4_OK : ST4_ERR_NOT_FOUND,
                  ST4_Find(m_handle, byNumber, one, ST4_KEY_CODEDESCR_NUMBER, ST4_COMP_EQUAL, 0))
            << c.ulCodeDescrNum;
    }
    ASSERT_EQ(ST4_OK, ST4_SetCodeDescrFilterActive(m_handle, 0));

    // Instruments share a file: each type reads only its own records.
    ST4_INSTRUMENT_INFO infos[3] = {};
    // Adds an instrument and a calibration in turn, so the two types alternate in the file and a
    // read of one has to step over the other each time.
    for (int i = 0; i < 3; ++i) {
        std::snprintf(infos[i].szInstrId, sizeof infos[i].szInstrId, "TS%d", i);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, infos[i]));
        ST4_REXA_CALIBRATION calibration{};
        calibration.lInfNum = std::int32_t(infos[i].ulInfNum);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, calibration));
    }
    ST4_INSTRUMENT_INFO info{};
    ST4_ITERATORSTATE infoState{};
    EXPECT_EQ((std::vector<std::uint32_t>{infos[0].ulInfNum, infos[1].ulInfNum, infos[2].ulInfNum}),
              readAll(infoState, ST4_SEQ_FIRST, ST4_SEQ_NEXT, info));
    // A fallback type found with record number 0 and greater-or-equal: its first record.
    ST4_INSTRUMENT_INFO firstInfo{};
    ST4_ITERATORSTATE fresh{};
    // The record is zeroed, so this asks for the first number from 0 upwards and must skip records
    // of other types to get there.
    ASSERT_EQ(ST4_OK, ST4_Find(m_handle, firstInfo, fresh, ST4_KEY_INSTRINFO_NUMBER, ST4_COMP_GREATER_EQUAL, 0));
    EXPECT_EQ(infos[0].ulInfNum, firstInfo.ulInfNum);
    ST4_INSTRUMENT_INFO missing{};
    missing.ulInfNum = 999;
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4_Find(m_handle, missing, fresh, ST4_KEY_INSTRINFO_NUMBER, ST4_COMP_EQUAL, 0));

    // A vector id is cut to 48 characters before the search.
    ST4_VECTOR vector{};
    // Exactly 48 characters, the longest id that is kept. The rest of the zeroed structure ends
    // the text.
    std::memset(vector.szVectorId, 'V', 48);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, vector));
    ST4_VECTOR longId{};
    // Fills the whole array and leaves no terminating zero, so the find has to limit the length
    // itself. Cut to 48 characters it equals the stored id.
    std::memset(longId.szVectorId, 'V', sizeof longId.szVectorId);
    ST4_ITERATORSTATE vs{};
    ASSERT_EQ(ST4_OK, ST4_Find(m_handle, longId, vs, ST4_KEY_VECTOR_ID, ST4_COMP_EQUAL, 0));
    EXPECT_EQ(vector.ulVecNum, longId.ulVecNum);
    EXPECT_EQ(48u, std::strlen(longId.szVectorId));

    // Sessions and raw measurements.
    ST4_SESSIONINFO sessionInfo{};
    std::strcpy(sessionInfo.szName, "Morning");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, sessionInfo));
    ST4_SESSIONINFO readBack{};
    // Session reads take no iteration state, unlike the other types: there is one position for all
    // callers.
    ASSERT_EQ(ST4_OK, ST4_Read(m_handle, readBack, ST4_SEQ_FIRST));
    EXPECT_STREQ("Morning", readBack.szName);
    EXPECT_EQ(sessionInfo.usSessionNum, readBack.usSessionNum);
    ST4_SESSIONINFO sessionByName{};
    std::strcpy(sessionByName.szName, "Morning");
    ASSERT_EQ(ST4_OK, ST4_Find(m_handle, sessionByName, ST4_KEY_SESSION_NAME, ST4_COMP_EQUAL));
    EXPECT_EQ(sessionInfo.usSessionNum, sessionByName.usSessionNum);
    ST4_MDB_RECNUM link{};
    EXPECT_EQ(ST4_ERR_NO_DATA, ST4_ReadMDBRecord(m_handle, link, nullptr)) << "no read callback registered";
}

// Deletes some records, compacts the job into another directory and opens the copy. What was
// deleted must stay gone, and what was kept must be found under its old name and its old number.
TEST_F(ReadTest, ACompactedJobStillFindsEverything)
{
    generate(60, 22);
    std::vector<ST4_CODEGROUP> groups(30);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        std::snprintf(groups[i].szGroupName, sizeof groups[i].szGroupName, "G%02zu", i);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, groups[i]));
    }
    // Holes in the code list.
    for (std::size_t i = 0; i < groups.size(); i += 3) {
        ST4_CODEGROUP gone = groups[i];
        ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, gone));
    }
    // The job is closed before it is compacted, so that its files are complete on disk and no
    // longer in use.
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
    m_handle = 0;
    const std::string target = (m_dir / "compacted").string();
    std::filesystem::create_directory(target);
    ASSERT_EQ(ST4_OK, ST4Compact(ST4_DBTYPE_CODELISTFILE, "PRJ0001", target.c_str()));
    // Without this the open below would find the uncompacted job again, as both have the same
    // name.
    ASSERT_EQ(ST4_OK, ST4_SetWorkDB(target.c_str()));
    ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));

    for (std::size_t i = 0; i < groups.size(); ++i) {
        ST4_CODEGROUP byName{};
        std::strcpy(byName.szGroupName, groups[i].szGroupName);
        ST4_ITERATORSTATE state{};
        const short expected = i % 3 == 0 ? ST4_ERR_NOT_FOUND : ST4_OK;
        EXPECT_EQ(expected, ST4_Find(m_handle, byName, state, ST4_KEY_CODEGROUP_NAME, ST4_COMP_EQUAL, 0)) << i;
        // Searching by the number remembered from before shows that compacting does not renumber.
        // Other records refer to these numbers, so a change would break their links.
        ST4_CODEGROUP byNumber{};
        byNumber.ulGroupNum = groups[i].ulGroupNum;
        EXPECT_EQ(expected, ST4_Find(m_handle, byNumber, state, ST4_KEY_CODEGROUP_NUMBER, ST4_COMP_EQUAL, 0)) << i;
        if (expected == ST4_OK) {
            EXPECT_EQ(groups[i].ulGroupNum, byName.ulGroupNum);
            EXPECT_STREQ(groups[i].szGroupName, byNumber.szGroupName);
        }
    }
    for (const std::string& id : m_ids) {
        ST4_PNTCOORD record{};
        std::strcpy(record.stPntInfo.szPointId, id.c_str());
        ST4_ITERATORSTATE state{};
        EXPECT_EQ(ST4_OK, ST4_Find(m_handle, record, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0)) << id;
    }
    ST4_PNTCOORD record{};
    ST4_ITERATORSTATE state{};
    (void)ST4_Find(m_handle, record, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0);
    // The list holds record numbers taken from the original job, so an equal list shows that both
    // the order and the point numbers survived.
    EXPECT_EQ(modelInKeyOrder([](const ModelPoint&) { return true; }),
              readAll(state, ST4_SEQ_FIRST, ST4_SEQ_NEXT, record));
}

}  // namespace

namespace {

TEST_F(ReadTest, ClassModeOneTakesAPointAtTheRecordCompletingItsClasses)
{
    // Quality class, coordinate class of each point's coordinates.
    const std::vector<std::pair<std::string, std::vector<std::pair<int, int>>>> points = {
        {"A", {{10, 1}, {20, 2}}}, {"B", {{10, 1}, {20, 3}}}, {"C", {{10, 2}}}, {"D", {{10, 2}, {20, 1}, {30, 2}}}};
    // The numbers of each point's coordinates in the order added, which is also index order,
    // because the quality classes ascend.
    std::map<std::string, std::vector<std::uint32_t>> records;
    for (const auto& [id, coords] : points) {
        ST4_PNTINFO info{};
        std::strcpy(info.szPointId, id.c_str());
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, info));
        for (const auto& [quality, coordClass] : coords) {
            ST4_COORD c{};
            c.ulAPntNum = info.ulPntNum;
            c.ucQualityClass = std::uint8_t(quality);
            c.ucCoordClass = std::uint8_t(coordClass);
            c.ucCoordSysKind = 3;
            ASSERT_EQ(ST4_OK, ST4_Add(m_handle, c, nullptr, nullptr));
            records[id].push_back(c.ulTPntNum);
        }
    }
    ST4_PNTFILTER filter{};
    // A point has to show both classes, 1 and 2. A has 1 and then 2 and is complete at its second
    // coordinate; B has 1 and 3, C only 2, so neither ever is. D has 2, 1, 2: it is complete at
    // the second and must not come again at the third.
    filter.lClassMode = 1;
    filter.usClassCount = 2;
    filter.aucClasses[0] = 1;
    filter.aucClasses[1] = 2;
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, filter));
    ST4_PNTCOORD record{};
    ST4_ITERATORSTATE state{};
    (void)ST4_Find(m_handle, record, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0);
    // A at its class-2 record; D at its second record (classes 2 then 1), once.
    EXPECT_EQ((std::vector<std::uint32_t>{records["A"][1], records["D"][1]}),
              readAll(state, ST4_SEQ_FIRST, ST4_SEQ_NEXT, record));
}

// Several records may have the same name as long as their times differ. The name with the time
// identifies one of them, the name alone finds the group.
TEST_F(ReadTest, CoordinateSystemRecordsByNameAndTime)
{
    std::vector<ST4_REFELLIPS> versions(3);
    for (std::size_t i = 0; i < versions.size(); ++i) {
        std::strcpy(versions[i].szName, "Bessel");
        versions[i].dTime = 59000.0 + double(i);
        versions[i].dValue1 = 6377397.155;
        versions[i].dValue2 = 299.1528128;
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, versions[i])) << i;
    }
    ST4_REFELLIPS other{};
    std::strcpy(other.szName, "Clarke");
    other.dValue1 = 6378206.4;
    other.dValue2 = 294.98;
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, other));
    // Each version is asked for by its own time and must return its own number, not just the first
    // record of that name.
    for (std::size_t i = 0; i < versions.size(); ++i) {
        ST4_REFELLIPS probe{};
        std::strcpy(probe.szName, "Bessel");
        probe.dTime = versions[i].dTime;
        ST4_ITERATORSTATE state{};
        ASSERT_EQ(ST4_OK, ST4_Find(m_handle, probe, state, ST4_KEY_ELLIPSOID_NAME_TIME, ST4_COMP_EQUAL, 0)) << i;
        EXPECT_EQ(versions[i].ulEllipsNum, probe.ulEllipsNum) << i;
    }
    ST4_REFELLIPS probe{};
    std::strcpy(probe.szName, "Bessel");
    // Later than all three versions. An equal find must not fall back to the latest one before it.
    probe.dTime = 60000.0;
    ST4_ITERATORSTATE state{};
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4_Find(m_handle, probe, state, ST4_KEY_ELLIPSOID_NAME_TIME, ST4_COMP_EQUAL, 0));
    // By name, then on in name order.
    ST4_REFELLIPS byName{};
    std::strcpy(byName.szName, "Bessel");
    ASSERT_EQ(ST4_OK, ST4_Find(m_handle, byName, state, ST4_KEY_ELLIPSOID_NAME, ST4_COMP_EQUAL, 0));
    EXPECT_STREQ("Bessel", byName.szName);
    std::vector<std::string> names = {byName.szName};
    for (short rc = ST4_Read(m_handle, byName, state, ST4_SEQ_NEXT, 0); rc == ST4_OK;
         rc = ST4_Read(m_handle, byName, state, ST4_SEQ_NEXT, 0)) {
        names.push_back(byName.szName);
    }
    // Three times the same name and then the other one: the find landed on the first of the equal
    // names, and the walk leaves none out.
    EXPECT_EQ((std::vector<std::string>{"Bessel", "Bessel", "Bessel", "Clarke"}), names);
    std::uint32_t count = 0;
    // Four versions and records in all, counted by the library itself and not through a walk.
    EXPECT_EQ(ST4_OK, ST4_GetNumRec(m_handle, ST4_REFELLIPS::c_recordType, count));
    EXPECT_EQ(4u, count);
}

}  // namespace

namespace {

// The state names a record that no longer exists when the next step is made. The step must work
// out where that record stood in its order and go on from there.
TEST_F(ReadTest, AnIterationGoesOnWhenItsRecordIsDeleted)
{
    // For each order and direction, delete the record an iteration stands
    // on (first, inner, last of the order) and step on: its neighbour.
    for (ST4_KEYTYPE key : {ST4_KEY_CODEGROUP_NUMBER, ST4_KEY_CODEGROUP_NAME}) {
        for (ST4_SEQUENCE direction : {ST4_SEQ_NEXT, ST4_SEQ_PREVIOUS}) {
            for (int victim : {0, 2, 5}) {
                // A fresh set of six for each round. Names and record numbers both ascend with i,
                // so in either order the neighbour of a record is simply the group before or
                // behind it.
                std::vector<ST4_CODEGROUP> groups(6);
                for (std::size_t i = 0; i < groups.size(); ++i) {
                    std::snprintf(groups[i].szGroupName, sizeof groups[i].szGroupName, "K%d%d%zu", int(key),
                                  int(direction) * 10 + victim, i);
                    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, groups[i]));
                }
                ST4_CODEGROUP group{};
                std::strcpy(group.szGroupName, groups[0].szGroupName);
                // `victim` counts in the direction of the walk. Backwards it is taken from the far
                // end, so 0, 2 and 5 become groups 5, 3 and 0, and each round covers the first, an
                // inner and the last record of its walk.
                group.ulGroupNum = groups[std::size_t(direction == ST4_SEQ_NEXT ? victim : 5 - victim)].ulGroupNum;
                ST4_ITERATORSTATE state{};
                if (key == ST4_KEY_CODEGROUP_NAME) {
                    std::strcpy(group.szGroupName, groups[std::size_t(direction == ST4_SEQ_NEXT ? victim : 5 - victim)].szGroupName);
                }
                ASSERT_EQ(ST4_OK, ST4_Find(m_handle, group, state, key, ST4_COMP_EQUAL, 0));
                const std::size_t at = direction == ST4_SEQ_NEXT ? std::size_t(victim) : std::size_t(5 - victim);
                // Makes sure the iteration stands on the record about to be deleted, else the step
                // would prove nothing.
                ASSERT_EQ(groups[at].ulGroupNum, group.ulGroupNum);
                // A copy is handed to the delete, so that `group` and `state` stay as the find
                // left them.
                ST4_CODEGROUP gone = group;
                ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, gone));
                const short rc = ST4_Read(m_handle, group, state, direction, 0);
                // No neighbour remains when group 5 was deleted going forwards or group 0 going
                // backwards.
                const bool hasNeighbour = direction == ST4_SEQ_NEXT ? at < 5 : at > 0;
                std::uint32_t neighbour = 0;
                if (hasNeighbour) {
                    neighbour = groups[direction == ST4_SEQ_NEXT ? at + 1 : at - 1].ulGroupNum;
                }
                if (hasNeighbour) {
                    ASSERT_EQ(ST4_OK, rc) << key << " " << direction << " " << victim;
                    EXPECT_EQ(neighbour, group.ulGroupNum) << key << " " << direction << " " << victim;
                } else if (rc == ST4_OK) {
                    // Past the end of this run: a group of an earlier run (other names/numbers).
                    EXPECT_EQ(groups.end(), std::find_if(groups.begin(), groups.end(), [&](const ST4_CODEGROUP& g) {
                                  return g.ulGroupNum == group.ulGroupNum;
                              })) << key << " " << direction << " " << victim;
                }
                // Clears the file for the next round, whose neighbours must not be groups of this
                // one. The result is ignored because one of the six is gone already.
                for (const ST4_CODEGROUP& g : groups) {
                    ST4_CODEGROUP drop = g;
                    (void)ST4_DelByKey(m_handle, drop);
                }
            }
        }
    }
}

// When the place of a deleted record cannot be read, the step must fail. Treating it like a fresh
// start would deliver records a second time without anyone noticing.
TEST_F(ReadTest, AStepFromADeletedRecordWhosePlaceAReadRefusalHidesIsRefusedNotRestarted)
{
    // Vectors A, B, C; an iteration in record-number order stands on B when
    // B is deleted.
    std::vector<std::uint32_t> n;
    for (int i = 0; i < 3; ++i) {
        ST4_VECTOR v{};
        std::snprintf(v.szVectorId, sizeof v.szVectorId, "G%d", i);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, v));
        n.push_back(v.ulVecNum);
    }
    // Record number 0 and index 19: no place yet, in record-number order.
    ST4_ITERATORSTATE state{0, 19};
    ST4_VECTOR v{};
    ASSERT_EQ(ST4_OK, ST4_Read(m_handle, v, state, ST4_SEQ_FIRST, 0));
    ASSERT_EQ(ST4_OK, ST4_Read(m_handle, v, state, ST4_SEQ_NEXT, 0));
    ASSERT_EQ(n[1], v.ulVecNum);
    ST4_VECTOR gone{};
    gone.ulVecNum = n[1];
    ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, gone));
    // In a file just opened the step has to read where B stood.
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
    m_handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));
    constexpr int kVectorSlot = 9;
    // Opened beforehand, because the refusal below needs the handle of a file that is already
    // open.
    ASSERT_EQ(ST4_OK, ST4I_OpenFileSlot(kVectorSlot));
    {
        // The reads are refused for as long as this object lives. The surrounding braces end it
        // before the last part of the test.
        const TestSupport::RefusedReads refused(ST4I_SlotContext(kVectorSlot)->priv->file.handle(), m_work);
        ASSERT_TRUE(refused.set());
        int sequence = ST4_SEQ_NEXT;
        // 43 is the vector type. The helper may change the direction passed to it, so both its
        // answer and the unchanged direction are checked.
        EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4I_SequenceAfterGone(43, state, sequence));
        EXPECT_EQ(ST4_SEQ_NEXT, sequence) << "a step from the first record would deliver A again";
        ST4_VECTOR during{};
        // The failed step must also leave the state on B. The read after the block depends on
        // that: it continues with C.
        EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_Read(m_handle, during, state, ST4_SEQ_NEXT, 0));
    }
    // Answered again, the iteration goes on past B: C, then the end.
    ASSERT_EQ(ST4_OK, ST4_Read(m_handle, v, state, ST4_SEQ_NEXT, 0));
    EXPECT_EQ(n[2], v.ulVecNum);
    EXPECT_EQ(ST4_ERR_NO_DATA, ST4_Read(m_handle, v, state, ST4_SEQ_NEXT, 0));
}
}  // namespace

namespace {

using St4Test::sampleProject;
using St4Test::St4Fixture;

// A code list with one damaged descriptor (a byte near the end of its stored
// image turned, where its checksum sees it): iterations pass over it in every order
// and direction and deliver all the others.
class DamagedCodeListTest : public St4JobFixture {
protected:
    // Stores six descriptors, closes the job, turns one bit in the file and opens it again. A
    // fatal failure in here keeps the test body from running, so no test works on an undamaged
    // list.
    void SetUp() override
    {
        St4JobFixture::SetUp();
        for (int i = 0; i < 6; ++i) {
            ST4_CODE_DESCRIPTOR c{};
            std::snprintf(c.szCodeId, sizeof c.szCodeId, "C%d", i);
            // Only the descriptor to be damaged carries the mark. That is how its bytes are found
            // in the file without any knowledge of the layout.
            c.ulAttr7 = i == kDamaged ? kMark : 0;
            // Gives 60, 50, 40, 30, 20, 10, so the short-cut index runs against the order of
            // adding and the two orders can be told apart.
            c.ulShortcut = std::uint32_t(60 - 10 * i);
            ASSERT_EQ(ST4_OK, ST4_Add(m_handle, c));
            m_numbers.push_back(c.ulCodeDescrNum);
        }
        // The file is changed only while the job is closed. Otherwise a copy held in memory could
        // hide the damage or overwrite it.
        ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
        m_handle = 0;
        int damaged = 0;
        // Looks through each file of the work directory, as the test does not need to know which
        // one holds the descriptors.
        for (const auto& entry : std::filesystem::directory_iterator(m_work)) {
            std::vector<std::uint8_t> bytes = TestSupport::readBytes(entry.path());
            std::uint8_t mark[4];
            std::memcpy(mark, &kMark, sizeof mark);
            const auto at = std::search(bytes.begin(), bytes.end(), std::begin(mark), std::end(mark));
            if (at != bytes.end()) {
                // One bit in the second byte of the mark. The record keeps its length and place,
                // so only its check can notice.
                at[1] ^= 0x40;
                TestSupport::writeBytes(entry.path(), bytes);
                ++damaged;
            }
        }
        // Exactly one file must have held the mark. If none did, nothing was damaged and the tests
        // would pass without testing anything.
        ASSERT_EQ(1, damaged);
        ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));
    }

    // Takes the state by value, so the caller's stays where the find left it and serves for both
    // directions.
    std::vector<std::uint32_t> readAll(ST4_ITERATORSTATE state, ST4_SEQUENCE first, ST4_SEQUENCE onward)
    {
        std::vector<std::uint32_t> numbers;
        ST4_CODE_DESCRIPTOR c{};
        for (short rc = ST4_Read(m_handle, c, state, first, 0); rc == ST4_OK;
             rc = ST4_Read(m_handle, c, state, onward, 0)) {
            numbers.push_back(c.ulCodeDescrNum);
        }
        return numbers;
    }

    static constexpr int kDamaged = 2;
    static constexpr std::uint32_t kMark = 0x5A17C0DEu;
    // Indexed like the loop in SetUp, so m_numbers[kDamaged] is the damaged descriptor.
    std::vector<std::uint32_t> m_numbers;  // in the order added
};

TEST_F(DamagedCodeListTest, IterationsPassOverADescriptorThatCannotBeRead)
{
    // What is expected from each walk: the descriptors C0, C1, C3, C4 and C5.
    std::vector<std::uint32_t> readable = m_numbers;
    readable.erase(readable.begin() + kDamaged);
    const std::vector<std::uint32_t> backwards(readable.rbegin(), readable.rend());
    // Record numbers ascend with the order added, short-cuts descend.
    ST4_ITERATORSTATE byNumber{};
    EXPECT_EQ(readable, readAll(byNumber, ST4_SEQ_FIRST, ST4_SEQ_NEXT));
    EXPECT_EQ(backwards, readAll(byNumber, ST4_SEQ_LAST, ST4_SEQ_PREVIOUS));
    // A zeroed filter lets everything pass, so the result must be the same with the filter on or
    // off. Both are tried because testing a filter makes the walk look at records too.
    for (const bool filterOn : {false, true}) {
        ST4_CODEDESCRFILTER everything{};
        ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, everything));
        ASSERT_EQ(ST4_OK, ST4_SetCodeDescrFilterActive(m_handle, filterOn ? 1 : 0));
        ST4_CODE_DESCRIPTOR probe{};
        ST4_ITERATORSTATE byShortcut{};
        ASSERT_EQ(ST4_ERR_NOT_FOUND, ST4_Find(m_handle, probe, byShortcut, ST4_KEY_CODEDESCR_SHORTCUT, ST4_COMP_EQUAL, 0));
        // Ascending short-cuts mean descending record numbers here, hence the backward list for a
        // forward walk.
        EXPECT_EQ(backwards, readAll(byShortcut, ST4_SEQ_FIRST, ST4_SEQ_NEXT)) << filterOn;
        EXPECT_EQ(readable, readAll(byShortcut, ST4_SEQ_LAST, ST4_SEQ_PREVIOUS)) << filterOn;
    }
    // Asked for on its own, the damaged descriptor is no data, and the caller's
    // structure stays as it was.
    ST4_CODE_DESCRIPTOR damaged{};
    damaged.ulCodeDescrNum = m_numbers[kDamaged];
    // A mark the stored record does not have. If it is still there afterwards, nothing was copied
    // out of the damaged record.
    damaged.ulShortcut = 4242;
    ST4_ITERATORSTATE one{};
    EXPECT_NE(ST4_OK, ST4_Find(m_handle, damaged, one, ST4_KEY_CODEDESCR_NUMBER, ST4_COMP_EQUAL, 0));
    EXPECT_EQ(4242u, damaged.ulShortcut);
}

}  // namespace

namespace {

using St4Test::sampleProject;
using St4Test::St4Fixture;

// The mask rule every record family shares: a must-have mask passes with
// all (mode 1) or any (mode 2) of its bits set; a must-not-have mask fails
// on the same terms; a mask of 0 passes.
bool masksPass(std::uint32_t value, int haveMode, std::uint32_t have, int notMode, std::uint32_t notHave)
{
    // With value 5 and mask 6 only bit 2 is shared: mode 1 fails because bit 1 is missing, mode 2
    // passes. Any other mode counts as a hit.
    const auto hit = [value](int mode, std::uint32_t mask) {
        return mode == 1 ? (value & mask) == mask : mode == 2 ? (value & mask) != 0 : true;
    };
    const bool keep = have == 0 || hit(haveMode, have);
    // The mode is tested here as well, because a mode of 0 counts as a hit above. Without this
    // check a mask with its mode switched off would drop every record.
    const bool drop = notHave != 0 && (notMode == 1 || notMode == 2) && hit(notMode, notHave);
    return keep && !drop;
}

bool listPasses(int mode, std::uint16_t count, const auto* list, std::uint32_t value)
{
    // A mode of 0 or an empty list sets no condition. Otherwise mode 1 keeps what is listed and
    // mode 2 what is not; a mode beyond these keeps nothing. The list may be of bytes or of 32-bit
    // numbers, since its element type is left open.
    if (mode == 0 || count == 0) {
        return true;
    }
    const bool found = std::find(list, list + count, value) != list + count;
    return mode == 1 ? found : mode == 2 ? !found : false;
}

// Applications, point results, feature results and total-station
// measurements of a generated job, read under their filters in record-number
// order, with and without a budget, against a model of each filter.
class FilteredFamiliesTest : public St4JobFixture {
protected:

    // Every record number a filtered iteration delivers, forwards or
    // backwards, in record-number order or in the index of `key`; it ends
    // with 3346 unless `ending` is given to take what it ended with.
    template <typename Record>
    std::vector<std::uint32_t> readAll(unsigned long budget, bool backwards, std::optional<ST4_KEYTYPE> key = {},
                                       short* ending = nullptr)
    {
        std::vector<std::uint32_t> numbers;
        Record record{};
        // Needs no find first: the index is set and no record has been read yet.
        ST4_ITERATORSTATE state{0, 19};  // record-number order
        if (key) {
            // No record has the key 0: the find leaves the iteration on its index.
            EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4_Find(m_handle, record, state, *key, ST4_COMP_EQUAL, 0));
        }
        short rc = ST4_Read(m_handle, record, state, backwards ? ST4_SEQ_LAST : ST4_SEQ_FIRST, budget);
        // A spent budget is no end. The record that comes with it is not counted, but its parts
        // are released like those of a delivered one before the next read overwrites the pointers.
        while (rc == ST4_OK || rc == ST4_ERR_BUDGET) {
            if (rc == ST4_OK) {
                std::uint32_t n = 0;
                std::memcpy(&n, &record, sizeof n);
                numbers.push_back(n);
            }
            (void)ST4_FreeBlobMemory(m_handle, record);  // the parts a read hands over
            rc = ST4_Read(m_handle, record, state, backwards ? ST4_SEQ_PREVIOUS : ST4_SEQ_NEXT, budget);
        }
        // With `ending` given, the caller judges how the walk ended; a test that expects a damaged
        // record needs that.
        if (ending != nullptr) {
            *ending = rc;
        } else {
            EXPECT_EQ(ST4_ERR_NO_DATA, rc);
        }
        // Turned round so that callers can compare both directions with the same ascending list.
        if (backwards) {
            std::reverse(numbers.begin(), numbers.end());
        }
        return numbers;
    }

    // The filtered reads in record-number order deliver what the model keeps,
    // in that order; those through the index of each of `keys` (where the
    // records' keys are tested before the records are read) deliver the same
    // records.
    template <typename Record, typename Keep>
    void expectReadsAsModel(const std::vector<Record>& records, Keep keep, const char* what,
                            std::initializer_list<ST4_KEYTYPE> keys)
    {
        // The records are passed in the order they were added, so this list ascends by number.
        std::vector<std::uint32_t> expected;
        for (const Record& r : records) {
            if (keep(r)) {
                std::uint32_t n = 0;
                std::memcpy(&n, &r, sizeof n);
                expected.push_back(n);
            }
        }
        // A filter that kept all records or none would give the right answer even if part of its
        // rule were ignored. These two checks keep such a case from passing unnoticed.
        ASSERT_FALSE(expected.empty()) << what << ": the case should keep something";
        ASSERT_LT(expected.size(), records.size()) << what << ": the case should drop something";
        for (const unsigned long budget : {0ul, 1ul}) {
            for (const bool backwards : {false, true}) {
                EXPECT_EQ(expected, readAll<Record>(budget, backwards))
                    << what << " budget " << budget << (backwards ? " backwards" : " forwards");
                for (const ST4_KEYTYPE key : keys) {
                    std::vector<std::uint32_t> byKey = readAll<Record>(budget, backwards, key);
                    // An index delivers its own order, so only the set of records is compared.
                    std::sort(byKey.begin(), byKey.end());
                    EXPECT_EQ(expected, byKey) << what << " key " << key << " budget " << budget
                                               << (backwards ? " backwards" : " forwards");
                }
            }
        }
    }

};

// Each filter is set in the library and repeated as a small function over the records remembered
// here. Both must choose the same records, in each direction, with and without a budget.
TEST_F(FilteredFamiliesTest, FilteredReadsDeliverWhatTheModelKeeps)
{
    std::mt19937 random(41);
    const char* const roles[] = {"Back", "Fore", "Side"};
    // 260 records of each: more than one slice of budget 1 examines.
    std::vector<ST4_APPLICATION> applications;
    for (int i = 0; i < 260; ++i) {
        ST4_APPLICATION a{};
        std::snprintf(a.szApplId, sizeof a.szApplId, "A%03d", i);
        // Types 1 to 5 and domains 0 to 3, so each list in the cases below meets some records and
        // misses others.
        a.ulType = 1 + random() % 5;
        a.ucDomainKind = std::uint8_t(random() % 4);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, a)) << i;
        // Stored after the add, so the copy includes the number given to it.
        applications.push_back(a);
    }
    // The points and features the results and measurements belong to.
    std::uint32_t points[5] = {};
    std::uint32_t features[5] = {};
    for (int i = 0; i < 5; ++i) {
        ST4_PNTINFO info{};
        std::snprintf(info.szPointId, sizeof info.szPointId, "P%d", i);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, info));
        ST4_COORD c{};
        c.ulAPntNum = info.ulPntNum;
        c.ucQualityClass = 10;
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, c, nullptr, nullptr));
        // Results and measurements refer to a point by the number of its coordinate, not by that
        // of its point info.
        points[i] = c.ulTPntNum;
        ST4_FEATURE f;
        std::snprintf(f.szFeatId, sizeof f.szFeatId, "F%d", i);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, f));
        features[i] = f.ulFeatNum;
    }
    // The instrument a measurement is taken with.
    ST4_INSTRUMENT_INFO instrument{};
    // The instrument comes first, since the calibration and the setup carry its number. The
    // measurements further down then need the numbers of the setup, the calibration and the
    // correction.
    std::strcpy(instrument.szInstrId, "TS");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, instrument));
    ST4_REXA_CALIBRATION calibration{};
    calibration.lInfNum = std::int32_t(instrument.ulInfNum);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, calibration));
    ST4_INSTRUMENT_SETUP setup{};
    setup.lInfNum = std::int32_t(instrument.ulInfNum);
    setup.lTPntNum = std::int32_t(points[0]);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, setup));
    ST4_REXA_CORRECTION correction{};
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, correction));
    std::vector<ST4_PNT_RESULTS> pointResults;
    std::vector<ST4_FEATURE_RESULTS> featureResults;
    std::vector<ST4_REXA_MEASUREMENT> measurements;
    for (int i = 0; i < 260; ++i) {
        ST4_PNT_RESULTS r{};
        // Only the first four applications are used, so a filter on one of them keeps roughly a
        // quarter of the 260 results.
        r.ulApplNum = applications[random() % 4].ulApplNum;
        r.ulTPntNum = points[random() % 5];
        // Four bits, values 0 to 15. The masks in the cases lie within them, so each mask splits
        // the records.
        r.usFlags = std::uint16_t(random() % 16);
        std::strcpy(r.szRole, roles[random() % 3]);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, r)) << i;
        pointResults.push_back(r);
        ST4_FEATURE_RESULTS f{};
        f.ulApplNum = applications[random() % 4].ulApplNum;
        f.ulFeatNum = features[random() % 5];
        f.usFlags = std::uint16_t(random() % 16);
        std::strcpy(f.szRole, roles[random() % 3]);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, f)) << i;
        featureResults.push_back(f);
        ST4_REXA_MEASUREMENT m{};
        m.ulApplNum = applications[random() % 4].ulApplNum;
        m.ulTPntNum = points[random() % 5];
        // Six bits, values 0 to 63, enough for the masks up to 0x30 used below.
        m.ulState = random() % 64;
        m.ulSetupNum = setup.ulSetupNum;
        m.ulCalNum = calibration.ulCalNum;
        m.ulCorrNum = correction.ulSetNum;
        m.dTime = 59000.0 + i;
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, m)) << i;
        measurements.push_back(m);
    }

    struct ApplCase {
        int typeMode;
        std::vector<std::uint32_t> types;
        int domainMode;
        std::vector<std::uint8_t> domains;
    };
    // The last case combines two lists: types 1 to 3 are kept, and of those the ones in domain 1
    // are dropped again. Both conditions must hold.
    const ApplCase applCases[] = {
        {1, {2, 4}, 0, {}}, {2, {1}, 0, {}}, {0, {}, 1, {0, 3}}, {1, {1, 2, 3}, 2, {1}},
    };
    for (const ApplCase& c : applCases) {
        ST4_APPLFILTER filter{};
        filter.lTypeMode = c.typeMode;
        filter.usTypeCount = std::uint16_t(c.types.size());
        std::copy(c.types.begin(), c.types.end(), filter.aulTypes);
        filter.lDomainMode = c.domainMode;
        filter.usDomainCount = std::uint16_t(c.domains.size());
        std::copy(c.domains.begin(), c.domains.end(), filter.aucDomains);
        ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, filter));
        // Reads mode, count and list back from the filter itself, so the model and the library are
        // given the same values.
        const auto keep = [&filter](const ST4_APPLICATION& a) {
            return listPasses(filter.lTypeMode, filter.usTypeCount, filter.aulTypes, a.ulType) &&
                   listPasses(filter.lDomainMode, filter.usDomainCount, filter.aucDomains, a.ucDomainKind);
        };
        expectReadsAsModel(applications, keep, "applications", {ST4_KEY_APPL_TYPE});
    }
    ASSERT_EQ(ST4_OK, ST4_SetApplFilterActive(m_handle, 0));

    struct ResultCase {
        // Counted from 1 so that 0 can mean no condition, just as 0 does in the filter.
        std::uint32_t application;  // index into applications + 1, 0 none
        std::uint32_t owner;  // index into points and features + 1, 0 none
        const char* role;
        int haveMode;
        std::uint16_t have;
        int notMode;
        std::uint16_t notHave;
    };
    // For the flag values 0 to 15: all of 0x3 keeps 3, 7, 11 and 15, any of 0x3 keeps twelve
    // values. Excluding all of 0x6 drops 6, 7, 14 and 15; excluding any of 0x6 leaves only 0, 1, 8
    // and 9. The last case joins application, owner, role and mask.
    const ResultCase resultCases[] = {
        {0, 3, "", 0, 0, 0, 0},    {2, 0, "", 0, 0, 0, 0},     {0, 0, "Fore", 0, 0, 0, 0},
        {0, 0, "", 1, 0x3, 0, 0},  {0, 0, "", 2, 0x3, 0, 0},   {0, 0, "", 0, 0, 1, 0x6},
        {0, 0, "", 0, 0, 2, 0x6},  {1, 2, "Back", 2, 0xC, 0, 0},
    };
    for (const ResultCase& c : resultCases) {
        ST4_PNTRESFILTER filter{};
        filter.ulApplNum = c.application != 0 ? applications[c.application - 1].ulApplNum : 0;
        filter.ulOwnerNum = c.owner != 0 ? points[c.owner - 1] : 0;
        std::strcpy(filter.szRole, c.role);
        filter.lFlagsMode = c.haveMode;
        filter.usFlagsMask = c.have;
        filter.lFlagsExclMode = c.notMode;
        filter.usFlagsExclMask = c.notHave;
        // Holds the filter by reference, so it follows later changes to `filter`. The feature part
        // below depends on that.
        const auto keep = [&filter](std::uint32_t application, std::uint32_t owner, const char* role,
                                    std::uint16_t flags) {
            return (filter.ulApplNum == 0 || filter.ulApplNum == application) &&
                   (filter.ulOwnerNum == 0 || filter.ulOwnerNum == owner) &&
                   (filter.szRole[0] == 0 || std::strcmp(filter.szRole, role) == 0) &&
                   masksPass(flags, filter.lFlagsMode, filter.usFlagsMask, filter.lFlagsExclMode,
                             filter.usFlagsExclMask);
        };
        ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, filter));
        expectReadsAsModel(pointResults,
                           [&](const ST4_PNT_RESULTS& r) { return keep(r.ulApplNum, r.ulTPntNum, r.szRole, r.usFlags); },
                           "point results", {ST4_KEY_PNTRES_POINT, ST4_KEY_PNTRES_APPL_ROLE});
        ST4_FEATURE_RESULT_FILTER featureFilter{};
        // Copies the shared part of the filter. Only the owner has to be set anew, since it names
        // a feature here and not a point.
        static_cast<ST4_PNTRESFILTER&>(featureFilter) = filter;
        featureFilter.ulOwnerNum = c.owner != 0 ? features[c.owner - 1] : 0;
        ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, featureFilter));
        // Takes the feature's owner number back into `filter`, which `keep` refers to. Without
        // this line the model would go on comparing features with the point's number.
        filter = featureFilter;
        expectReadsAsModel(featureResults,
                           [&](const ST4_FEATURE_RESULTS& f) { return keep(f.ulApplNum, f.ulFeatNum, f.szRole, f.usFlags); },
                           "feature results", {ST4_KEY_FEATURE_RES_FEATURE, ST4_KEY_FEATURE_RES_APPL_ROLE});
    }

    struct MeasurementCase {
        std::uint32_t application;
        std::uint32_t point;  // index into points + 1, 0 none
        int haveMode;
        std::uint32_t have;
        int notMode;
        std::uint32_t notHave;
    };
    // The last case wants bit 0 or 1 and refuses bit 3: state 0x11 passes, state 0x09 has bit 0
    // but is dropped for bit 3.
    const MeasurementCase measurementCases[] = {
        {3, 0, 0, 0, 0, 0}, {0, 4, 0, 0, 0, 0}, {0, 0, 1, 0x21, 0, 0}, {0, 0, 2, 0x21, 0, 0},
        {0, 0, 0, 0, 1, 0x30}, {0, 0, 0, 0, 2, 0x30}, {2, 1, 2, 0x3, 2, 0x8},
    };
    for (const MeasurementCase& c : measurementCases) {
        ST4_REXAMEASFILTER filter{};
        filter.ulApplNum = c.application != 0 ? applications[c.application - 1].ulApplNum : 0;
        filter.ulTPntNum = c.point != 0 ? points[c.point - 1] : 0;
        filter.lStateMode = c.haveMode;
        filter.ulStateMask = c.have;
        filter.lStateExclMode = c.notMode;
        filter.ulStateExclMask = c.notHave;
        ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, filter));
        expectReadsAsModel(
            measurements,
            [&filter](const ST4_REXA_MEASUREMENT& m) {
                // The state is compared as a 32-bit value, while the flags of the results have 16
                // bits; masksPass serves both.
                return (filter.ulApplNum == 0 || filter.ulApplNum == m.ulApplNum) &&
                       (filter.ulTPntNum == 0 || filter.ulTPntNum == m.ulTPntNum) &&
                       masksPass(m.ulState, filter.lStateMode, filter.ulStateMask, filter.lStateExclMode,
                                 filter.ulStateExclMask);
            },
            "measurements", {ST4_KEY_REXAMEAS_POINT, ST4_KEY_APPL_TIME});
    }
}

// Records whose keys the filter rejects are passed over without being read:
// such records, made unreadable on disk (a byte of their last part turned,
// where the record's checksum sees it), stop an iteration in record-number
// order, but not one through an index whose key rejects them, which still
// delivers every record that passes.
TEST_F(FilteredFamiliesTest, RecordsTheirKeysRejectAreNotRead)
{
    static constexpr std::uint32_t kMark = 0x5A17C0DEu;
    std::uint8_t mark[4];
    std::memcpy(mark, &kMark, sizeof mark);
    // Entry 0 belongs to the records that are wanted, entry 1 to those that will be damaged and
    // that the filters reject.
    std::uint32_t applications[2] = {};
    std::uint32_t points[2] = {};
    for (int i = 0; i < 2; ++i) {
        ST4_APPLICATION a{};
        std::snprintf(a.szApplId, sizeof a.szApplId, "Job%d", i);
        // The same type as the wanted applications, so these two also pass the type filter and are
        // added to its expected list further down.
        a.ulType = 1;
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, a));
        applications[i] = a.ulApplNum;
        ST4_PNTINFO info{};
        std::snprintf(info.szPointId, sizeof info.szPointId, "P%d", i);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, info));
        ST4_COORD c{};
        c.ulAPntNum = info.ulPntNum;
        c.ucQualityClass = 10;
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, c, nullptr, nullptr));
        points[i] = c.ulTPntNum;
    }
    ST4_INSTRUMENT_INFO instrument{};
    std::strcpy(instrument.szInstrId, "TS");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, instrument));
    ST4_INSTRUMENT_SETUP setup{};
    setup.lInfNum = std::int32_t(instrument.ulInfNum);
    setup.lTPntNum = std::int32_t(points[0]);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, setup));
    ST4_REXA_CALIBRATION calibration{};
    calibration.lInfNum = std::int32_t(instrument.ulInfNum);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, calibration));
    ST4_REXA_CORRECTION correction{};
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, correction));
    // Every third record belongs to the second point and application and is
    // damaged; the others to the first ones.
    std::vector<std::uint32_t> wantedTypes, wantedResults, wantedMeasurements;
    std::vector<std::uint32_t> damagedResults, damagedMeasurements, damagedApplications;
    for (int i = 0; i < 30; ++i) {
        // Records 1, 4, 7 up to 28, ten of each type. With three types that makes the thirty marks
        // counted below.
        const bool damaged = i % 3 == 1;
        std::uint8_t part[4] = {1, 2, 3, 4};
        // The mark is stored as the record's own data part, so turning a byte in it damages the
        // record without touching the key fields the index holds.
        std::uint8_t* blob = damaged ? mark : part;
        ST4_APPLICATION a{};
        std::snprintf(a.szApplId, sizeof a.szApplId, "A%d", i);
        // Type 9 is what the filter on type 1 rejects, so the index key alone rules the damaged
        // ones out.
        a.ulType = damaged ? 9 : 1;
        a.pBlob = blob;
        a.usBlobLen = 4;
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, a)) << i;
        (damaged ? damagedApplications : wantedTypes).push_back(a.ulApplNum);
        ST4_PNT_RESULTS r{};
        r.ulApplNum = applications[damaged ? 1 : 0];
        r.ulTPntNum = points[damaged ? 1 : 0];
        std::strcpy(r.szRole, "Fore");
        r.pBlob = blob;
        r.usBlobLen = 4;
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, r)) << i;
        (damaged ? damagedResults : wantedResults).push_back(r.ulPntResNum);
        ST4_REXA_MEASUREMENT m{};
        m.ulApplNum = applications[damaged ? 1 : 0];
        m.ulTPntNum = points[damaged ? 1 : 0];
        m.ulSetupNum = setup.ulSetupNum;
        m.ulCalNum = calibration.ulCalNum;
        m.ulCorrNum = correction.ulSetNum;
        m.dTime = 59000.0 + i;
        m.pBlob = blob;
        m.usBlobLen = 4;
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, m)) << i;
        (damaged ? damagedMeasurements : wantedMeasurements).push_back(m.ulMeasNum);
    }
    // The files are changed only while the job is closed, and the reopened job has to read them
    // again.
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
    m_handle = 0;
    std::size_t turned = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_work)) {
        std::vector<std::uint8_t> bytes = TestSupport::readBytes(entry.path());
        std::size_t before = turned;
        // One file holds the marks of several records, so the search resumes behind each hit until
        // the file ends.
        for (auto at = std::search(bytes.begin(), bytes.end(), std::begin(mark), std::end(mark)); at != bytes.end();
             at = std::search(at + 4, bytes.end(), std::begin(mark), std::end(mark))) {
            at[1] ^= 0x40;
            ++turned;
        }
        if (turned != before) {
            TestSupport::writeBytes(entry.path(), bytes);
        }
    }
    // Ten records of three types. With fewer marks turned some rejected records would still be
    // readable, and the test would prove less than it says.
    ASSERT_EQ(30u, turned);
    ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));
    // The damaged records cannot be read.
    ST4_ITERATORSTATE state{};
    ST4_REXA_MEASUREMENT damaged{};
    damaged.ulMeasNum = damagedMeasurements[0];
    // Confirms that the damage is noticed at all. Otherwise the walks below would succeed even if
    // they read the records they should pass over.
    EXPECT_NE(ST4_OK, ST4_Find(m_handle, damaged, state, ST4_KEY_REXAMEAS_NUMBER, ST4_COMP_EQUAL, 0));

    ST4_APPLFILTER types{};
    types.lTypeMode = 1;
    types.usTypeCount = 1;
    types.aulTypes[0] = 1;
    ST4_PNTRESFILTER byOwner{};
    // Each of these filters sets one condition on a field that is part of the index paired with it
    // in the cases below. Only then can the key decide without the record.
    byOwner.ulOwnerNum = points[0];
    ST4_PNTRESFILTER byApplication{};
    byApplication.ulApplNum = applications[0];
    ST4_REXAMEASFILTER measuredAt{};
    measuredAt.ulTPntNum = points[0];
    ST4_REXAMEASFILTER measuredFor{};
    measuredFor.ulApplNum = applications[0];
    struct Case {
        const char* what;
        std::function<short()> setFilter;
        std::function<std::vector<std::uint32_t>(std::optional<ST4_KEYTYPE>, bool, short*)> read;
        ST4_KEYTYPE key;
        // A reference to one of the lists of this test, which live longer than the cases.
        const std::vector<std::uint32_t>& wanted;
    };
    // The record passed in only tells the type; its contents are not used. The result hides that
    // type, so cases of different record types fit into one table.
    const auto reader = [this](auto record) {
        return [this](std::optional<ST4_KEYTYPE> key, bool backwards, short* ending) {
            return readAll<decltype(record)>(0, backwards, key, ending);
        };
    };
    // These two were added first and have the smallest numbers, so putting them in front keeps the
    // list ascending, as the sorted result requires.
    std::vector<std::uint32_t> wantedApplications = {applications[0], applications[1]};
    wantedApplications.insert(wantedApplications.end(), wantedTypes.begin(), wantedTypes.end());
    const Case cases[] = {
        {"applications by type", [&] { return ST4_SetFilter(m_handle, types); }, reader(ST4_APPLICATION{}),
         ST4_KEY_APPL_TYPE, wantedApplications},
        {"results by owner", [&] { return ST4_SetFilter(m_handle, byOwner); }, reader(ST4_PNT_RESULTS{}),
         ST4_KEY_PNTRES_POINT, wantedResults},
        {"results by application and role", [&] { return ST4_SetFilter(m_handle, byApplication); },
         reader(ST4_PNT_RESULTS{}), ST4_KEY_PNTRES_APPL_ROLE, wantedResults},
        {"measurements by point", [&] { return ST4_SetFilter(m_handle, measuredAt); },
         reader(ST4_REXA_MEASUREMENT{}), ST4_KEY_REXAMEAS_POINT, wantedMeasurements},
        {"measurements by application and time", [&] { return ST4_SetFilter(m_handle, measuredFor); },
         reader(ST4_REXA_MEASUREMENT{}), ST4_KEY_APPL_TIME, wantedMeasurements},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ST4_OK, c.setFilter()) << c.what;
        // A damaged record ends the walk, and the caller is told: the
        // records do not end there.
        short ending = ST4_OK;
        // Record-number order offers no key to test, so the walk has to read the damaged record
        // after the first good one and stops there.
        const std::vector<std::uint32_t> inNumberOrder = c.read(std::nullopt, false, &ending);
        EXPECT_LT(inNumberOrder.size(), c.wanted.size()) << c.what;
        EXPECT_EQ(ST4_ERR_INVALID_DATA, ending) << c.what;
        for (const bool backwards : {false, true}) {
            // Passing no place for the ending makes readAll insist on a normal end, so a walk that
            // broke off cannot pass as complete.
            std::vector<std::uint32_t> byKey = c.read(c.key, backwards, nullptr);
            std::sort(byKey.begin(), byKey.end());
            EXPECT_EQ(c.wanted, byKey) << c.what << (backwards ? " backwards" : " forwards");
        }
    }
}

}  // namespace

namespace {

// Free codes, road stationings and station equations (one file) and
// attachments: every record, forwards and backwards, in record-number order
// and in the order of each index, against a model of what was stored, some
// records deleted on the way.
using PlainFamiliesTest = FilteredFamiliesTest;

struct Keyed {
    std::uint32_t number;
    // Compared segment by segment from the left, as vectors are. Whole numbers of 32 bits and the
    // times used here are exact as doubles, so one type serves for all segments.
    std::vector<double> key;  // the index's key segments in order
};

// The model's record numbers in key order (equal keys in record order).
std::vector<std::uint32_t> inKeyOrder(std::vector<Keyed> records)
{
    // The number as second criterion gives equal keys a fixed order, which the station equations
    // need: they have only two different keys.
    std::sort(records.begin(), records.end(), [](const Keyed& a, const Keyed& b) {
        return a.key != b.key ? a.key < b.key : a.number < b.number;
    });
    std::vector<std::uint32_t> numbers;
    for (const Keyed& k : records) {
        numbers.push_back(k.number);
    }
    return numbers;
}

template <typename Record>
std::vector<std::uint32_t> readThrough(short handle, ST4_KEYTYPE key, bool backwards)
{
    std::vector<std::uint32_t> numbers;
    // Starts empty; the find sets the index. If a key were refused, the walk would run in
    // record-number order and the comparison with key order would show it.
    ST4_ITERATORSTATE state{};
    Record record{};
    // A find that matches nothing leaves the iteration on the key's index.
    (void)ST4_Find(handle, record, state, key, ST4_COMP_EQUAL, 0);
    for (short rc = ST4_Read(handle, record, state, backwards ? ST4_SEQ_LAST : ST4_SEQ_FIRST, 0); rc == ST4_OK;
         rc = ST4_Read(handle, record, state, backwards ? ST4_SEQ_PREVIOUS : ST4_SEQ_NEXT, 0)) {
        std::uint32_t n = 0;
        std::memcpy(&n, &record, sizeof n);
        numbers.push_back(n);
        // Only some of these types have a data part. The check is made when compiling, so types
        // without one need no release function.
        if constexpr (requires { record.pBlob; }) {
            (void)ST4_FreeBlobMemory(handle, record);
        }
    }
    if (backwards) {
        // Both directions can then be compared with the same list, ties included.
        std::reverse(numbers.begin(), numbers.end());
    }
    return numbers;
}

// Builds a job of four record types together with one expected list for each index, takes some
// records away from both, and compares each index in both directions.
TEST_F(PlainFamiliesTest, ReadsInEveryIndexDeliverWhatTheModelHolds)
{
    std::mt19937 random(55);
    std::uint32_t applications[3] = {};
    std::uint32_t lines[3] = {};  // centre and profile lines are features
    for (int i = 0; i < 3; ++i) {
        ST4_APPLICATION a{};
        std::snprintf(a.szApplId, sizeof a.szApplId, "Road%d", i);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, a));
        applications[i] = a.ulApplNum;
    }
    for (int i = 0; i < 3; ++i) {
        ST4_FEATURE f;
        std::snprintf(f.szFeatId, sizeof f.szFeatId, "Line%d", i);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, f));
        lines[i] = f.ulFeatNum;
    }
    // A shuffled 0 to 59. Used as times, stations and identifiers it gives distinct values in an
    // order that differs from that of adding, so index order and record order cannot be mistaken
    // for each other.
    std::vector<int> order(60);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    // Index keys: free codes 3 time, 2 application and time; stationings
    // 1 line, scope and station, 2 line and segment; equations 3 centre line;
    // attachments 1 identifier.
    std::map<ST4_KEYTYPE, std::vector<Keyed>> model;
    std::map<int, std::vector<std::uint32_t>> all;  // by type, record order
    for (int i = 0; i < 60; ++i) {
        ST4_FREECODE code{};
        code.ulApplNum = applications[random() % 3];
        code.dTime = 59000.0 + order[std::size_t(i)] * 0.25;
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, code)) << i;
        model[ST4_KEY_FREECODE_TIME].push_back({code.ulFreeCodeNum, {code.dTime}});
        model[ST4_KEY_FREECODE_APPL_TIME].push_back({code.ulFreeCodeNum, {double(code.ulApplNum), code.dTime}});
        all[33].push_back(code.ulFreeCodeNum);

        ST4_ROAD_STATIONING station{};
        station.ulCLineNum = lines[random() % 2];
        station.ulPLineNum = lines[random() % 3];
        // Taken from the other end of the shuffled list, so segments and stations of the same
        // records are ordered differently and the two indexes give different lists.
        station.ulSegNum = std::uint32_t(order[std::size_t(59 - i)]);
        station.usScope = std::uint16_t(random() % 2);
        station.lStation = std::int32_t(order[std::size_t(i)] * 20);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, station)) << i;
        model[ST4_KEY_ROADSTAT_LINE_STATION].push_back(
            {station.ulStatNum, {double(station.ulPLineNum), double(station.usScope), double(station.lStation)}});
        model[ST4_KEY_ROADSTAT_LINE_SEGMENT].push_back(
            {station.ulStatNum, {double(station.ulPLineNum), double(station.ulSegNum)}});
        all[52].push_back(station.ulStatNum);

        // Twenty equations over two centre lines. Many share a key, so this index also checks that
        // equal keys come in record order.
        if (i % 3 == 0) {
            ST4_ROAD_STATION_EQUATION equation{};
            equation.ulCLineNum = lines[random() % 2];
            equation.lStationBack = i * 10;
            equation.lStationAhead = i * 10 + 5;
            ASSERT_EQ(ST4_OK, ST4_Add(m_handle, equation)) << i;
            model[ST4_KEY_ROADEQ_CLINE].push_back({equation.ulStatNum, {double(equation.ulCLineNum)}});
            all[53].push_back(equation.ulStatNum);
        }

        ST4_ATTACHMENT attachment{};
        std::snprintf(attachment.szIdentifier, sizeof attachment.szIdentifier, "ID%03d", order[std::size_t(i)]);
        std::snprintf(attachment.szFileName, sizeof attachment.szFileName, "photo%d.jpg", i);
        attachment.ucKind = 1;
        // Exists only for this pass of the loop, so the add must be made before it ends. Every
        // other attachment has a part, the rest have none.
        std::uint8_t note[3] = {std::uint8_t(i), 7, 9};
        if (i % 2 == 0) {
            attachment.pBlob = note;
            attachment.usBlobLen = sizeof note;
        }
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, attachment)) << i;
        // The model keeps the number instead of the text. That works because the identifiers are
        // padded with zeros: ID007 sorts before ID010 just as 7 comes before 10.
        model[ST4_KEY_ATTACH_IDENTIFIER].push_back({attachment.ulRecNum, {double(order[std::size_t(i)])}});
        all[55].push_back(attachment.ulRecNum);
    }
    // Every seventh record of each type goes again.
    const auto remove = [&](int type, ST4_KEYTYPE firstKey, ST4_KEYTYPE secondKey, auto record, auto number) {
        std::vector<std::uint32_t>& numbers = all[type];
        // The step is 6 because each removal moves the rest up by one. Counted in the original
        // list this takes records 3, 10, 17 and so on, which is every seventh.
        for (std::size_t i = 3; i < numbers.size(); i += 6) {
            record.*number = numbers[i];
            ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, record)) << type << " " << numbers[i];
            // Types with a single index pass the same key twice; the second round then finds
            // nothing to remove. This has to happen before the number is erased below, since
            // numbers[i] names the next record after that.
            for (ST4_KEYTYPE key : {firstKey, secondKey}) {
                std::erase_if(model[key], [&](const Keyed& k) { return k.number == numbers[i]; });
            }
            numbers.erase(numbers.begin() + std::ptrdiff_t(i));
        }
    };
    remove(33, ST4_KEY_FREECODE_TIME, ST4_KEY_FREECODE_APPL_TIME, ST4_FREECODE{}, &ST4_FREECODE::ulFreeCodeNum);
    remove(52, ST4_KEY_ROADSTAT_LINE_STATION, ST4_KEY_ROADSTAT_LINE_SEGMENT, ST4_ROAD_STATIONING{},
           &ST4_ROAD_STATIONING::ulStatNum);
    remove(53, ST4_KEY_ROADEQ_CLINE, ST4_KEY_ROADEQ_CLINE, ST4_ROAD_STATION_EQUATION{},
           &ST4_ROAD_STATION_EQUATION::ulStatNum);
    remove(55, ST4_KEY_ATTACH_IDENTIFIER, ST4_KEY_ATTACH_IDENTIFIER, ST4_ATTACHMENT{}, &ST4_ATTACHMENT::ulRecNum);

    for (const bool backwards : {false, true}) {
        const char* way = backwards ? " backwards" : " forwards";
        EXPECT_EQ(all[33], readThrough<ST4_FREECODE>(m_handle, ST4_KEY_FREECODE_NUMBER, backwards)) << way;
        EXPECT_EQ(all[52], readThrough<ST4_ROAD_STATIONING>(m_handle, ST4_KEY_ROADSTAT_NUMBER, backwards)) << way;
        EXPECT_EQ(all[53], readThrough<ST4_ROAD_STATION_EQUATION>(m_handle, ST4_KEY_ROADEQ_NUMBER, backwards)) << way;
        EXPECT_EQ(all[55], readThrough<ST4_ATTACHMENT>(m_handle, ST4_KEY_ATTACH_NUMBER, backwards)) << way;
        for (ST4_KEYTYPE key : {ST4_KEY_FREECODE_TIME, ST4_KEY_FREECODE_APPL_TIME}) {
            EXPECT_EQ(inKeyOrder(model[key]), readThrough<ST4_FREECODE>(m_handle, key, backwards)) << key << way;
        }
        for (ST4_KEYTYPE key : {ST4_KEY_ROADSTAT_LINE_STATION, ST4_KEY_ROADSTAT_LINE_SEGMENT}) {
            EXPECT_EQ(inKeyOrder(model[key]), readThrough<ST4_ROAD_STATIONING>(m_handle, key, backwards)) << key << way;
        }
        EXPECT_EQ(inKeyOrder(model[ST4_KEY_ROADEQ_CLINE]),
                  readThrough<ST4_ROAD_STATION_EQUATION>(m_handle, ST4_KEY_ROADEQ_CLINE, backwards))
            << way;
        EXPECT_EQ(inKeyOrder(model[ST4_KEY_ATTACH_IDENTIFIER]),
                  readThrough<ST4_ATTACHMENT>(m_handle, ST4_KEY_ATTACH_IDENTIFIER, backwards))
            << way;
    }
    // An attachment comes back with its fields and its own part.
    ST4_ATTACHMENT back{};
    // The third attachment, made in pass 2. It is still there because the first one removed was at
    // position 3, and it has a part because 2 is even: the bytes 2, 7, 9.
    back.ulRecNum = all[55][2];
    ST4_ITERATORSTATE state{};
    ASSERT_EQ(ST4_OK, ST4_Find(m_handle, back, state, ST4_KEY_ATTACH_NUMBER, ST4_COMP_EQUAL, 0));
    EXPECT_STREQ("photo2.jpg", back.szFileName);
    EXPECT_EQ(1, back.ucKind);
    ASSERT_EQ(3, back.usBlobLen);
    ASSERT_NE(nullptr, back.pBlob);
    EXPECT_EQ((std::vector<std::uint8_t>{2, 7, 9}), std::vector<std::uint8_t>(back.pBlob, back.pBlob + 3));
    // The read handed the part over to the caller, who has to give it back; with a part present
    // the release succeeds.
    EXPECT_EQ(ST4_OK, ST4_FreeBlobMemory(m_handle, back));
}

// An iteration through a run of equal keys goes on from where its last step
// left the file, and from its record's key when something moved the file in
// between: records rewritten, added behind the run and read by another
// iteration of the same index along the way. Every record comes once, in
// index order (equal keys in record order).
TEST_F(PlainFamiliesTest, AnIterationThroughEqualKeysKeepsItsPlaceAmongWrites)
{
    // 120 applications of one type, so the type index has a single long run of equal keys and the
    // key alone cannot tell where in the run the walk stands.
    std::vector<std::uint32_t> equal;
    for (int i = 0; i < 120; ++i) {
        ST4_APPLICATION a{};
        std::snprintf(a.szApplId, sizeof a.szApplId, "Same%d", i);
        a.ulType = 1;
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, a)) << i;
        equal.push_back(a.ulApplNum);
    }
    std::vector<std::uint32_t> added;
    std::vector<std::uint32_t> got;
    ST4_APPLICATION a{};
    ST4_ITERATORSTATE state{};
    ASSERT_EQ(ST4_ERR_NOT_FOUND, ST4_Find(m_handle, a, state, ST4_KEY_APPL_TYPE, ST4_COMP_EQUAL, 0));
    ST4_APPLICATION other{};
    ST4_ITERATORSTATE otherState{};
    ASSERT_EQ(ST4_ERR_NOT_FOUND, ST4_Find(m_handle, other, otherState, ST4_KEY_APPL_TYPE, ST4_COMP_EQUAL, 0));
    // The second iteration starts at the end of the same run and moves towards the first, pulling
    // the shared file position away from it.
    ASSERT_EQ(ST4_OK, ST4_Read(m_handle, other, otherState, ST4_SEQ_LAST, 0));
    int step = 0;
    for (short rc = ST4_Read(m_handle, a, state, ST4_SEQ_FIRST, 0); rc == ST4_OK;
         rc = ST4_Read(m_handle, a, state, ST4_SEQ_NEXT, 0), ++step) {
        got.push_back(a.ulApplNum);
        (void)ST4_FreeBlobMemory(m_handle, a);
        // Rewrites the record the walk stands on, without changing its key. The copy drops its
        // data parts, because they were released just above and must not be passed on to the
        // update.
        if (step % 7 == 3) {
            ST4_APPLICATION same = a;
            same.pBlob = nullptr;
            same.usBlobLen = 0;
            same.pBlob2 = nullptr;
            same.usBlobLen2 = 0;
            std::strcpy(same.szApplId, "Rewritten");
            ASSERT_EQ(ST4_OK, ST4_Update(m_handle, same)) << step;
        }
        // Type 2 sorts behind the run, so these records come into the walk while it is under way.
        // The first 120 steps add 11 of them, step 126 adds one more, and the walk ends after 132
        // records.
        if (step % 11 == 5) {
            ST4_APPLICATION later{};
            std::snprintf(later.szApplId, sizeof later.szApplId, "Later%d", step);
            later.ulType = 2;
            ASSERT_EQ(ST4_OK, ST4_Add(m_handle, later)) << step;
            added.push_back(later.ulApplNum);
        }
        // A step of the other iteration through the same index, so that the next step here finds
        // the file somewhere else.
        if (step % 13 == 8 && ST4_Read(m_handle, other, otherState, ST4_SEQ_PREVIOUS, 0) == ST4_OK) {
            (void)ST4_FreeBlobMemory(m_handle, other);
        }
    }
    // First the run in the order added, then the later ones in theirs. A missing or repeated
    // record would shift the list.
    std::vector<std::uint32_t> expected = equal;
    expected.insert(expected.end(), added.begin(), added.end());
    EXPECT_EQ(expected, got);
}

using TablePositionTest = FilteredFamiliesTest;

// Three records of a type, named A, B, C, of three times; their record numbers.
template <typename Record>
std::vector<std::uint32_t> addThree(short handle, Record prototype)
{
    std::vector<std::uint32_t> numbers;
    for (const char* name : {"A", "B", "C"}) {
        // The prototype carries whatever else the type needs; only name and time differ between
        // the three.
        Record r = prototype;
        std::strcpy(r.szName, name);
        r.dTime = 59000.0 + double(numbers.size());
        // Not an ASSERT, because those can be used only in functions that return nothing, and this
        // one returns the numbers.
        EXPECT_EQ(ST4_OK, ST4_Add(handle, r)) << name;
        std::uint32_t n = 0;
        std::memcpy(&n, &r, sizeof n);
        numbers.push_back(n);
    }
    return numbers;
}

// After another operation moved the file cursor, the table goes back onto
// the record the type's image holds, through the record numbers and through
// index 1; other indices are refused, other types not handled.
TEST_F(TablePositionTest, TablesReturnToTheRecordTheirImageHolds)
{
    ST4_REFELLIPS ellipsoid{};
    ellipsoid.dValue1 = 6377397.155;
    ellipsoid.dValue2 = 299.1528128;
    struct Case {
        ST4_RECTYPE type;
        std::vector<std::uint32_t> numbers;
        std::function<short()> readSecond;  // leaves the second record in the image
    };
    ST4_ITERATORSTATE state{};
    // Makes a function that reads the first and then the second record. The function keeps its own
    // copy of the record and clears the shared state on each call, so it can be called again for
    // the next index.
    const auto second = [&state](short handle, auto record) {
        return [handle, &state, record]() mutable {
            state = {};
            const short rc = ST4_Read(handle, record, state, ST4_SEQ_FIRST, 0);
            return rc != ST4_OK ? rc : ST4_Read(handle, record, state, ST4_SEQ_NEXT, 0);
        };
    };
    std::vector<Case> cases;
    cases.push_back({23, addThree(m_handle, ellipsoid), second(m_handle, ST4_REFELLIPS{})});
    cases.push_back({22, addThree(m_handle, ST4_MAPPRJ{}), second(m_handle, ST4_MAPPRJ{})});
    cases.push_back({21, addThree(m_handle, ST4_TRANSFORM{}), second(m_handle, ST4_TRANSFORM{})});
    // A project holds one coordinate system; the work directory's file many.
    ASSERT_EQ(ST4_OK, ST4_Create(short(0)));
    cases.push_back({20, addThree(0, ST4_TRFSET{}), second(0, ST4_TRFSET{})});
    std::vector<std::uint32_t> groups;
    for (const char* name : {"GroupA", "GroupB", "GroupC"}) {
        ST4_CODEGROUP g{};
        std::strcpy(g.szGroupName, name);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, g));
        groups.push_back(g.ulGroupNum);
    }
    cases.push_back({14, groups, second(m_handle, ST4_CODEGROUP{})});
    std::vector<std::uint32_t> sessions;
    // Names in alphabetical order as added, so that name order and number order agree.
    for (const char* name : {"Early", "Late", "Night"}) {
        ST4_SESSIONINFO s{};
        std::strcpy(s.szName, name);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, s));
        // The session number has only 16 bits, so it is taken from its field and not from the
        // first four bytes as for the other types.
        sessions.push_back(s.usSessionNum);
    }
    // Sessions read in turn (by name or number: the same order here) are the
    // sessions, nothing else of their file.
    std::vector<std::uint32_t> read;
    ST4_SESSIONINFO each{};
    for (short rc = ST4_Read(m_handle, each, ST4_SEQ_FIRST); rc == ST4_OK; rc = ST4_Read(m_handle, each, ST4_SEQ_NEXT)) {
        read.push_back(each.usSessionNum);
    }
    EXPECT_EQ(sessions, read);
    std::vector<std::uint32_t> readBack;
    for (short rc = ST4_Read(m_handle, each, ST4_SEQ_LAST); rc == ST4_OK;
         rc = ST4_Read(m_handle, each, ST4_SEQ_PREVIOUS)) {
        // Each number goes in at the front, which turns the backward walk into ascending order.
        readBack.insert(readBack.begin(), each.usSessionNum);
    }
    EXPECT_EQ(sessions, readBack);
    cases.push_back({5, sessions, [this] {
                         ST4_SESSIONINFO s{};
                         const short rc = ST4_Read(m_handle, s, ST4_SEQ_FIRST);
                         return rc != ST4_OK ? rc : ST4_Read(m_handle, s, ST4_SEQ_NEXT);
                     }});

    ST4I_SESSION& session = *ST4I_Lib().current;
    for (const Case& c : cases) {
        // The checks below use positions 1 and 2 of this list.
        ASSERT_EQ(3u, c.numbers.size());
        for (const int index : {19, 1}) {
            // Read again for each index, since the previous round moved the cursor about.
            ASSERT_EQ(ST4_OK, c.readSecond()) << c.type;
            // Tells the restore which index the last read went through. Setting it by hand lets
            // both ways back be tried after the same kind of read.
            session.readIndex[std::size_t(c.type)] = index;
            KRF_Context* ctx = session.slotContext[std::size_t(ST4I_SessionSlot(c.type))].get();
            ASSERT_NE(nullptr, ctx);
            ctx->currentRecord = std::int32_t(c.numbers[2]);  // another operation moved it
            EXPECT_EQ(ST4_OK, ST4I_RestoreTablePosition(c.type)) << c.type << " index " << index;
            // The third record was set as the cursor, so the second can only come from the record
            // image.
            EXPECT_EQ(std::int32_t(c.numbers[1]), ctx->currentRecord) << c.type << " index " << index;
        }
        // An index other than 1 and 19 must be refused with an error of its own, not silently
        // treated as one of them.
        session.readIndex[std::size_t(c.type)] = 2;
        EXPECT_EQ(ST4_ERR_BAD_INDEX, ST4I_RestoreTablePosition(c.type)) << c.type;
    }
    EXPECT_EQ(ST4_ERR_NOT_IMPLEMENTED, ST4I_RestoreTablePosition(41));
}

// The work directory's transformation-set file serves a task that has no
// project open: coordinate systems and control point pairs are added, read
// in order and found by number and name.
using GlobalStoreTest = St4Fixture;

// The work directory's set is the one a task without a job reads, also
// while a job of another directory was the last one it used: counted, read
// and found there.
TEST_F(GlobalStoreTest, TheWorkDirectorysSetIsReadWhileAJobOfAnotherDirectoryWasUsedLast)
{
    // Creating with handle 0 makes the file of the work directory, which needs no open job. Later
    // calls with handle 0 address that file.
    ASSERT_EQ(ST4_OK, ST4_Create(short(0)));
    const std::vector<std::uint32_t> sets = addThree(0, ST4_TRFSET{});
    // The second directory gets one set named Far, while the first has three named A, B and C.
    // Count, number and name therefore each show which of the two files was read.
    const std::string other = (m_dir / "other").string() + "/";
    ASSERT_EQ(ST4_OK, ST4_SetWorkDB(other.c_str()));
    ASSERT_EQ(ST4_OK, ST4_Create(short(0)));
    ST4_TRFSET far{};
    std::strcpy(far.szName, "Far");
    ASSERT_EQ(ST4_OK, ST4_Add(0, far));
    short handle = 0;
    ASSERT_TRUE(createAndOpenJob(handle));
    std::uint32_t count = 0;
    // Its only purpose is to make the job of the other directory the last one used. It is repeated
    // before the read and the find below, because each call with handle 0 may change that.
    ASSERT_EQ(ST4_OK, ST4_GetNumRec(handle, ST4_PNTCOORD::c_recordType, count));
    ASSERT_EQ(ST4_OK, ST4_SetWorkDB(m_work.c_str()));
    EXPECT_EQ(ST4_OK, ST4_GetNumRec(0, ST4_TRFSET::c_recordType, count));
    // One would mean that the file of the other directory had been counted.
    EXPECT_EQ(3u, count);
    ASSERT_EQ(ST4_OK, ST4_GetNumRec(handle, ST4_PNTCOORD::c_recordType, count));
    ST4_TRFSET first{};
    ST4_ITERATORSTATE state{};
    ASSERT_EQ(ST4_OK, ST4_Read(0, first, state, ST4_SEQ_FIRST, 0));
    EXPECT_EQ(sets[0], first.ulTrfSetNum);
    EXPECT_STREQ("A", first.szName);
    ASSERT_EQ(ST4_OK, ST4_GetNumRec(handle, ST4_PNTCOORD::c_recordType, count));
    ST4_TRFSET byName{};
    // The other directory has no set of this name, so a search there would fail.
    std::strcpy(byName.szName, "C");
    state = {};
    EXPECT_EQ(ST4_OK, ST4_Find(0, byName, state, ST4_KEY_TRFSET_NAME, ST4_COMP_EQUAL, 0));
    EXPECT_EQ(sets[2], byName.ulTrfSetNum);
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
}

TEST_F(GlobalStoreTest, CoordinateSystemsAreKeptWithoutAProjectOpen)
{
    ASSERT_EQ(ST4_OK, ST4_Create(short(0)));
    // Added first, since the control pairs below refer to it by its number.
    ST4_TRANSFORM transform{};
    std::strcpy(transform.szName, "Helmert");
    transform.ucKind = 2;
    ASSERT_EQ(ST4_OK, ST4_Add(0, transform));
    const std::vector<std::uint32_t> sets = addThree(0, ST4_TRFSET{});
    std::vector<std::uint32_t> pairs;
    for (const char* id : {"P1", "P2"}) {
        ST4_TRF_CONTROL pair{};
        std::strcpy(pair.szSrcPointId, id);
        std::strcpy(pair.szDstPointId, id);
        pair.ulTrfNum = transform.ulTrfNum;
        ASSERT_EQ(ST4_OK, ST4_Add(0, pair)) << id;
        pairs.push_back(pair.ulRecId);
    }
    // Works for both record types: `number` is a pointer to the member that holds the record
    // number, so no assumption about the layout is needed.
    const auto readAll = [](auto record, auto number) {
        std::vector<std::uint32_t> numbers;
        ST4_ITERATORSTATE state{};
        for (short rc = ST4_Read(0, record, state, ST4_SEQ_FIRST, 0); rc == ST4_OK;
             rc = ST4_Read(0, record, state, ST4_SEQ_NEXT, 0)) {
            numbers.push_back(record.*number);
        }
        return numbers;
    };
    EXPECT_EQ(sets, readAll(ST4_TRFSET{}, &ST4_TRFSET::ulTrfSetNum));
    EXPECT_EQ(pairs, readAll(ST4_TRF_CONTROL{}, &ST4_TRF_CONTROL::ulRecId));
    ST4_ITERATORSTATE state{};
    ST4_TRFSET found{};
    // Only the number is given. The find fills in the rest, and the delete at the end uses this
    // same record.
    found.ulTrfSetNum = sets[1];
    ASSERT_EQ(ST4_OK, ST4_Find(0, found, state, ST4_KEY_TRFSET_NUMBER, ST4_COMP_EQUAL, 0));
    EXPECT_STREQ("B", found.szName);
    ST4_TRFSET byName{};
    std::strcpy(byName.szName, "C");
    state = {};
    ASSERT_EQ(ST4_OK, ST4_Find(0, byName, state, ST4_KEY_TRFSET_NAME, ST4_COMP_EQUAL, 0));
    EXPECT_EQ(sets[2], byName.ulTrfSetNum);
    std::uint32_t count = 0;
    EXPECT_EQ(ST4_OK, ST4_GetNumRec(0, ST4_TRFSET::c_recordType, count));
    EXPECT_EQ(3u, count);
    // The time differs from that of the stored A, but for these sets the name alone must be
    // unique.
    ST4_TRFSET sameName{};
    std::strcpy(sameName.szName, "A");
    EXPECT_EQ(ST4_ERR_DUPLICATE, ST4_Add(0, sameName));
    EXPECT_EQ(ST4_OK, ST4_DelByKey(0, found));
    // The middle set is gone, and a walk steps from the first straight to the third.
    EXPECT_EQ((std::vector<std::uint32_t>{sets[0], sets[2]}), readAll(ST4_TRFSET{}, &ST4_TRFSET::ulTrfSetNum));
}

}  // namespace

namespace {

// One answer for a record in each state, whatever its type: a keyed read
// answers 0 for a record that is there, 3347 for one gone and 3334 for one
// damaged or behind reads the system refuses; an iteration delivers what is
// there, steps past what is gone and stops with 3334 at a damaged record or
// a refused read (code descriptors alone pass over a damaged one).
constexpr int kFeatureSlot = 16;  // features and their relations

class RecordStateTest : public St4JobFixture, public ::testing::WithParamInterface<int> {
protected:
    // A family of records: how to add record `i` (`mark`, when not 0, goes
    // into a field its stored image keeps as it is), look one up by number,
    // take one step of an iteration in record-number order, and delete one.
    struct Family {
        const char* what;
        // The file that holds the family, so that damage() and the refused reads strike the right
        // one.
        int slot;
        // Says which bytes to look for in the file: eight of a double or four of an integer.
        bool wideMark;  // the mark is kept as a double
        // Of the families tested here only the code descriptors have it set; their walks go on
        // behind a damaged record while the others stop.
        bool passesOverDamaged;
        std::function<std::uint32_t(short, int, std::uint32_t)> add;
        std::function<short(short, std::uint32_t)> find;
        // The number in the last argument is filled in after each call but means something only
        // when the answer is ST4_OK.
        std::function<short(short, ST4_ITERATORSTATE&, ST4_SEQUENCE, std::uint32_t&)> read;
        std::function<short(short, std::uint32_t)> remove;
    };

    // Dividing by 8 is exact, so no two marks share a value; mark 8 gives 1000001. The result is
    // far from the small coordinates of the other records, so its bytes stand out in the file.
    static double wide(std::uint32_t mark) { return 1.0e6 + mark / 8.0; }

    template <typename Record>
    static Family family(const char* what, int slot, bool wideMark, bool passesOver, ST4_KEYTYPE byNumber,
                         std::uint32_t& (*number)(Record&), void (*fill)(Record&, int, std::uint32_t))
    {
        // Wraps the typed calls of one record type in functions that work with handles and numbers
        // only. The test body can then be written once for all families.
        Family f{what, slot, wideMark, passesOver, {}, {}, {}, {}};
        f.add = [number, fill](short handle, int i, std::uint32_t mark) {
            Record r{};
            fill(r, i, mark);
            // Points with coordinates have an add with two further arguments. The choice is made
            // when compiling, so the other types never see that call.
            if constexpr (std::is_same_v<Record, ST4_PNTCOORD>) {
                EXPECT_EQ(ST4_OK, ST4_Add(handle, r, nullptr, nullptr)) << i;  // no raw data
            } else {
                EXPECT_EQ(ST4_OK, ST4_Add(handle, r)) << i;
            }
            return number(r);
        };
        f.find = [number, byNumber](short handle, std::uint32_t n) {
            Record r{};
            setNumber(r, number, n);
            ST4_ITERATORSTATE state{};
            const short rc = ST4_Find(handle, r, state, byNumber, ST4_COMP_EQUAL, 0);
            // Released after failed finds too, as the caller sees only the code and could not do
            // it.
            release(handle, r);
            return rc;
        };
        f.read = [number](short handle, ST4_ITERATORSTATE& state, ST4_SEQUENCE sequence, std::uint32_t& n) {
            Record r{};
            const short rc = ST4_Read(handle, r, state, sequence, 0);
            n = number(r);
            release(handle, r);
            return rc;
        };
        f.remove = [number](short handle, std::uint32_t n) {
            (void)number;
            // A stored point with its coordinate counts as gone only after both deletes. The
            // coordinate goes first; if that fails, its error is returned and the point stays.
            if constexpr (std::is_same_v<Record, ST4_PNTCOORD>) {
                // The coordinate, then the point it leaves behind.
                ST4_COORD coordinate{};
                coordinate.ulTPntNum = n;
                ST4_PNTINFO point{};
                point.ulPntNum = n;
                const short rc = ST4_DelByKey(handle, coordinate);
                return rc != ST4_OK ? rc : ST4_DelByKey(handle, point);
            } else {
                Record r{};
                setNumber(r, number, n);
                return ST4_DelByKey(handle, r);
            }
        };
        return f;
    }
    // A number alone is enough to look a record up. For a point with its coordinate it is written
    // into both parts, since either may be the one the find reads.
    template <typename Record>
    static void setNumber(Record& r, std::uint32_t& (*number)(Record&), std::uint32_t n)
    {
        number(r) = n;
        if constexpr (std::is_same_v<Record, ST4_PNTCOORD>) {
            r.stCoord.ulTPntNum = n;
        }
    }
    template <typename Record>
    static void release(short handle, Record& r)
    {
        // Types without a data part have no such function, and nothing is compiled for them.
        if constexpr (requires { ST4_FreeBlobMemory(handle, r); }) {
            (void)ST4_FreeBlobMemory(handle, r);  // 3334 when a read handed over no part
        }
    }

    // The order matters: the test takes its family by position, and familyName lists the names in
    // the same order.
    static std::vector<Family> families()
    {
        return {
            family<ST4_PNTCOORD>(
                "points", ST4I_SLOT_POINTS, true, false, ST4_KEY_POINT_NUMBER,
                // A point stored with its coordinate is one record: both
                // parts carry its number.
                [](ST4_PNTCOORD& r) -> std::uint32_t& { return r.stPntInfo.ulPntNum; },
                [](ST4_PNTCOORD& r, int i, std::uint32_t mark) {
                    std::snprintf(r.stPntInfo.szPointId, sizeof r.stPntInfo.szPointId, "S%d", i);
                    // The mark goes into a coordinate, so it is stored as a double. The other
                    // records get 0, 20 and 30, which cannot be confused with it.
                    r.stCoord.dX = mark != 0 ? wide(mark) : 10.0 * i;
                    r.stCoord.dTime = 59000.0 + i;
                }),
            family<ST4_FEATURE>(
                "features", kFeatureSlot, false, false, ST4_KEY_FEATURE_NUMBER,
                [](ST4_FEATURE& r) -> std::uint32_t& { return r.ulFeatNum; },
                [](ST4_FEATURE& r, int i, std::uint32_t mark) {
                    std::snprintf(r.szFeatId, sizeof r.szFeatId, "S%d", i);
                    // An integer field that keeps the four bytes of the mark as they are.
                    r.ulColor = mark;
                    r.dTime = 59000.0 + i;
                }),
            family<ST4_CODE_DESCRIPTOR>(
                "code descriptors", 6, false, true, ST4_KEY_CODEDESCR_NUMBER,
                [](ST4_CODE_DESCRIPTOR& r) -> std::uint32_t& { return r.ulCodeDescrNum; },
                [](ST4_CODE_DESCRIPTOR& r, int i, std::uint32_t mark) {
                    std::snprintf(r.szCodeId, sizeof r.szCodeId, "S%d", i);
                    r.ulShortcut = std::uint32_t(10 + i);
                    r.ulAttr7 = mark;
                }),
            family<ST4_ATTACHMENT>(
                "attachments", 2, false, false, ST4_KEY_ATTACH_NUMBER,
                [](ST4_ATTACHMENT& r) -> std::uint32_t& { return r.ulRecNum; },
                [](ST4_ATTACHMENT& r, int i, std::uint32_t mark) {
                    // Static because the record keeps a pointer to it after this function has
                    // returned. A local variable would be gone by the time the add reads it.
                    static std::uint32_t part;  // the add copies it
                    part = mark;
                    std::snprintf(r.szFileName, sizeof r.szFileName, "S%d.txt", i);
                    std::snprintf(r.szIdentifier, sizeof r.szIdentifier, "S%d", i);
                    r.pBlob = reinterpret_cast<std::uint8_t*>(&part);
                    r.usBlobLen = sizeof part;
                }),
            family<ST4_VECTOR>(
                "vectors", 9, true, false, ST4_KEY_VECTOR_NUMBER,
                [](ST4_VECTOR& r) -> std::uint32_t& { return r.ulVecNum; },
                [](ST4_VECTOR& r, int i, std::uint32_t mark) {
                    std::snprintf(r.szVectorId, sizeof r.szVectorId, "S%d", i);
                    r.dAttr9 = mark != 0 ? wide(mark) : 0.5 * i;
                }),
        };
    }

    // The record numbers an iteration in record-number order delivers, and
    // what it ended with.
    std::vector<std::uint32_t> iterate(const Family& f, short& ending)
    {
        std::vector<std::uint32_t> numbers;
        // No find is needed: record number 0 and index 19 mean the start of record-number order.
        ST4_ITERATORSTATE state{0, 19};
        std::uint32_t n = 0;
        for (ending = f.read(m_handle, state, ST4_SEQ_FIRST, n); ending == ST4_OK;
             ending = f.read(m_handle, state, ST4_SEQ_NEXT, n)) {
            numbers.push_back(n);
        }
        return numbers;
    }

    // Turns a bit of the mark where the family's file keeps it: the record's
    // stored image no longer passes its check.
    void damage(const Family& f, std::uint32_t mark)
    {
        std::uint8_t bytes[8];
        const double asDouble = wide(mark);
        // As many bytes as the family's field has in the file. A double is searched for whole,
        // since part of it might occur elsewhere.
        const std::size_t width = f.wideMark ? sizeof asDouble : sizeof mark;
        std::memcpy(bytes, f.wideMark ? static_cast<const void*>(&asDouble) : &mark, width);
        // Taken before the job is closed, while the current session still knows the path of its
        // files.
        const std::string file = ST4I_Lib().current->slotPath(f.slot);
        ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
        m_handle = 0;
        std::vector<std::uint8_t> stored = TestSupport::readBytes(file);
        const auto at = std::search(stored.begin(), stored.end(), bytes, bytes + width);
        // The mark must be there exactly once. Missing, nothing would be damaged; twice, the bit
        // might be turned in a place that does not belong to the record.
        ASSERT_NE(stored.end(), at) << f.what;
        ASSERT_EQ(stored.end(), std::search(at + 1, stored.end(), bytes, bytes + width)) << f.what << ": twice";
        at[width - 1] ^= 0x40;
        TestSupport::writeBytes(file, stored);
        ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));
    }
};

// Takes one family through the states in turn, each building on the one before: complete, one
// record deleted, another damaged, and finally reads refused.
TEST_P(RecordStateTest, ARecordThereGoneDamagedOrRefusedGetsTheAnswerOfItsState)
{
    const Family f = families()[std::size_t(GetParam())];
    const std::uint32_t mark = 0x5A17C0DEu;
    // A, B (to be damaged), C (to be deleted), D.
    std::vector<std::uint32_t> n;
    for (int i = 0; i < 4; ++i) {
        // Only B carries the mark, so damage() can find it and no other record.
        n.push_back(f.add(m_handle, i, i == 1 ? mark : 0));
    }
    short ending = ST4_OK;
    // There.
    EXPECT_EQ(ST4_OK, f.find(m_handle, n[1]));
    EXPECT_EQ(n, iterate(f, ending));
    EXPECT_EQ(ST4_ERR_NO_DATA, ending);
    // Gone.
    ASSERT_EQ(ST4_OK, f.remove(m_handle, n[2]));
    EXPECT_EQ(ST4_ERR_NOT_FOUND, f.find(m_handle, n[2]));
    // C is gone without a trace in the walk, which steps from B to D and still ends normally.
    EXPECT_EQ((std::vector<std::uint32_t>{n[0], n[1], n[3]}), iterate(f, ending));
    EXPECT_EQ(ST4_ERR_NO_DATA, ending);
    // Damaged.
    ASSERT_NO_FATAL_FAILURE(damage(f, mark));
    EXPECT_EQ(ST4_ERR_INVALID_DATA, f.find(m_handle, n[1]));
    // D lies behind the damaged record and must still be found by its number: the damage affects
    // one record, not the file.
    EXPECT_EQ(ST4_OK, f.find(m_handle, n[3]));
    if (f.passesOverDamaged) {
        EXPECT_EQ((std::vector<std::uint32_t>{n[0], n[3]}), iterate(f, ending));
        EXPECT_EQ(ST4_ERR_NO_DATA, ending);
    } else {
        // A comes, then B stops the walk with an error. D is not delivered, and the answer tells
        // the caller that this was not the end.
        EXPECT_EQ((std::vector<std::uint32_t>{n[0]}), iterate(f, ending));
        EXPECT_EQ(ST4_ERR_INVALID_DATA, ending);
    }
    // Behind reads the system refuses, in a file just opened: neither
    // missing nor at an end.
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
    m_handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));
    // Opened before the reads are refused, so that the refusal meets the find and the walk and not
    // the opening of the file.
    ASSERT_EQ(ST4_OK, ST4I_OpenFileSlot(f.slot));
    {
        // The refusal lasts until the closing brace; the last check runs after it has ended.
        const TestSupport::RefusedReads refused(ST4I_SlotContext(f.slot)->priv->file.handle(), m_work);
        ASSERT_TRUE(refused.set());
        // D is intact, so not found would be a false answer here. Likewise the walk must not
        // report an empty file.
        EXPECT_EQ(ST4_ERR_INVALID_DATA, f.find(m_handle, n[3]));
        EXPECT_EQ(std::vector<std::uint32_t>{}, iterate(f, ending));
        EXPECT_EQ(ST4_ERR_INVALID_DATA, ending);
    }
    // With reads allowed again the same job finds D, so the failed attempts left no lasting mark
    // on the open file.
    EXPECT_EQ(ST4_OK, f.find(m_handle, n[3]));
}

std::string familyName(const ::testing::TestParamInfo<int>& info)
{
    // One name for each family, in the order of families(). A new family needs an entry in both
    // and a larger range below.
    const char* const names[] = {"Points", "Features", "CodeDescriptors", "Attachments", "Vectors"};
    return names[info.param];
}

// The range leaves out its upper end, so the parameters are 0 to 4.
INSTANTIATE_TEST_SUITE_P(Types, RecordStateTest, ::testing::Range(0, 5), familyName);

}  // namespace
