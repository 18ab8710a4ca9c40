// Record-backed iteration over a real job's application records: slices of
// at most 10,000 examined records, the abort tester, other tasks let in
// between slices of a dirty read, each iterator's own record filter, and
// the record each step stands on handed to the storage's cache.
#include "ODM_ST4JobFixture.h"

#include "Api/ODM_DbAbortTesterI.h"
#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4ApplicationIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4IteratorBaseImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4StorageCache.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using ODM::SO_Ascending;
using ODM::SO_Descending;

// The iterator implementation of application records without the class's
// objects: it searches from a record image instead of an object.
class ApplicationRecordsImplC : public ODM::ST4IteratorBaseImplC {
public:
    ApplicationRecordsImplC(const ODM::DatabaseRefC& database, ODM::SortorderEnumT order,
                            ODM::DbAbortTesterI* abort)
        : ST4IteratorBaseImplC(database, order, abort, ODM::DCI_Application, "ApplicationRecordsImplC")
    {
    }
    ODM::IteratorImplI* clone() const override { return new ApplicationRecordsImplC(*this); }
    bool FW_find(ODM::d_ObjectC*, ST4_KEYTYPE, ODM::SortorderEnumT, int) override
    {
        ADD_FAILURE() << "the record tests search from records";
        return false;
    }
    bool findApplication(const ST4_APPLICATION& search, ST4_KEYTYPE key, int comparison)
    {
        return findRecord(&search, key, SO_Ascending, comparison);
    }
};

// Answers from a function of the number of its call (1 for the first).
class CallbackAbortTesterC : public ODM::DbAbortTesterI {
public:
    explicit CallbackAbortTesterC(std::function<bool(int)> answer) : m_answer(std::move(answer)) {}
    bool AbortRequested() override { return m_answer(++calls); }
    int calls = 0;

private:
    std::function<bool(int)> m_answer;
};

ST4_APPLFILTER typeFilter(std::initializer_list<std::uint32_t> types)
{
    ST4_APPLFILTER filter{};
    filter.lTypeMode = 1;
    for (const std::uint32_t type : types) {
        filter.aulTypes[filter.usTypeCount++] = type;
    }
    return filter;
}

class ST4RecordIterationTest : public OdmTest::ST4JobFixture {
protected:
    void TearDown() override
    {
        m_transaction.reset();
        ST4JobFixture::TearDown();
    }

    // Application records 1 .. count whose type `typeOf` gives, the first
    // `withBlobs` with a settings part of four bytes (their number).
    void addApplications(std::uint32_t count, const std::function<std::uint32_t(std::uint32_t)>& typeOf,
                         std::uint32_t withBlobs = 0)
    {
        storage().beginTransaction(false);
        for (std::uint32_t number = 1; number <= count; ++number) {
            ST4_APPLICATION record{};
            record.ulApplNum = number;
            record.ulType = typeOf(number);
            record.dCreateTime = 60000.0 + number;
            std::snprintf(record.szApplId, sizeof record.szApplId, "APPL%u", number);
            std::uint32_t blob = number;
            if (number <= withBlobs) {
                record.usBlobLen = sizeof blob;
                record.pBlob = reinterpret_cast<std::uint8_t*>(&blob);
            }
            ASSERT_EQ(0, ST4_Add(handle(), record));
        }
        storage().commitTransaction();
    }

    void begin(bool dirtyReadOnly = false)
    {
        m_transaction = std::make_unique<ODM::d_TransactionC>();
        m_transaction->begin(true, dirtyReadOnly);
    }

    // An implementation positioned on the index of `key`, with the filter
    // when given, standing on its first element.
    std::unique_ptr<ApplicationRecordsImplC> iterate(ST4_KEYTYPE key, ODM::SortorderEnumT order,
                                                     const ST4_APPLFILTER* filter = nullptr,
                                                     ODM::DbAbortTesterI* abort = nullptr)
    {
        auto impl = std::make_unique<ApplicationRecordsImplC>(m_database->get_database_ref(), order, abort);
        std::unique_ptr<ODM::ST4RecordIteratorC> records;
        if (filter != nullptr) {
            auto wrapper = std::make_unique<ODM::ST4ApplicationFilterWrapperC>();
            wrapper->editFilter() = *filter;
            records = std::make_unique<ODM::ST4FilteredApplicationIteratorC>(handle(), std::move(wrapper));
        } else {
            records = std::make_unique<ODM::ST4ApplicationIteratorC>(handle());
        }
        EXPECT_EQ(0, records->findFirst(key));
        impl->setRecordIterator(std::move(records));
        impl->reset(false);
        return impl;
    }

    static std::uint32_t elementNumber(ApplicationRecordsImplC& impl)
    {
        ODM::d_Ref_AnyC element;
        impl.get_element(element);
        return element.get_object_id().get_unique_id();
    }

    // The record image the cache holds for the element.
    const ST4_APPLICATION& cachedRecord(ApplicationRecordsImplC& impl)
    {
        ODM::d_Ref_AnyC element;
        impl.get_element(element);
        const ODM::ST4StorageCacheC::EntryC* entry = storage().getCache()->get(element.get_object_id());
        EXPECT_NE(nullptr, entry);
        return *static_cast<const ST4_APPLICATION*>(entry->getImage());
    }

    // The numbers of the elements, from where the implementation stands.
    static std::vector<std::uint32_t> numbersOf(ApplicationRecordsImplC& impl)
    {
        std::vector<std::uint32_t> numbers;
        for (; impl.not_done(); impl.advance()) {
            numbers.push_back(elementNumber(impl));
        }
        return numbers;
    }

    std::unique_ptr<ODM::d_TransactionC> m_transaction;
};

TEST_F(ST4RecordIterationTest, TwelveThousandRecordsComeOnceEachInOrderBothWays)
{
    // Types repeat in a scrambled order, so that the type index orders
    // them differently from their numbers.
    addApplications(12000, [](std::uint32_t number) { return (number * 7919u) % 97u; });
    begin();

    std::vector<std::uint32_t> ascending(12000);
    for (std::uint32_t i = 0; i < 12000; ++i) {
        ascending[i] = i + 1;
    }
    EXPECT_EQ(ascending, numbersOf(*iterate(ST4_KEY_APPL_NUMBER, SO_Ascending)));
    const std::vector<std::uint32_t> descending(ascending.rbegin(), ascending.rend());
    EXPECT_EQ(descending, numbersOf(*iterate(ST4_KEY_APPL_NUMBER, SO_Descending)));

    // By type: every record once, types not decreasing.
    auto byType = iterate(ST4_KEY_APPL_TYPE, SO_Ascending);
    std::vector<bool> seen(12001, false);
    std::uint32_t previousType = 0;
    std::size_t elements = 0;
    for (; byType->not_done(); byType->advance(), ++elements) {
        const ST4_APPLICATION& record = cachedRecord(*byType);
        EXPECT_LE(previousType, record.ulType);
        previousType = record.ulType;
        ASSERT_FALSE(seen[record.ulApplNum]) << record.ulApplNum;
        seen[record.ulApplNum] = true;
    }
    EXPECT_EQ(12000u, elements);
}

// Two iterations of ST4_Read, by number and by type, stepped in turn against
// a model of the records: between the steps other work moves the file (a
// lookup, the other iteration's step), removes records and adds records, and
// now and then the record a step read goes before the next step. Each step lands on the
// record that follows the last one among the records there now, and reads
// it whole, its part included.
TEST_F(ST4RecordIterationTest, StepsBetweenOtherWorkLandWhereAModelOfTheRecordsSays)
{
    const auto typeOf = [](std::uint32_t number) { return (number * 7919u) % 13u; };
    // Records with a part and without, mixed: a read without one follows reads with one.
    addApplications(600, typeOf, 300);
    std::map<std::uint32_t, std::uint32_t> types;   // number -> type
    std::set<std::uint32_t> withBlob;
    for (std::uint32_t number = 1; number <= 600; ++number) {
        types[number] = typeOf(number);
        if (number <= 300) {
            withBlob.insert(number);
        }
    }
    std::mt19937 rng(125);
    storage().beginTransaction(false);

    struct Walk {
        ST4_KEYTYPE key;
        ST4_ITERATORSTATE state{};
        std::pair<std::uint32_t, std::uint32_t> last{0, 0};   // (type, number) by type, (0, number) by number
        bool done = false;
    };
    Walk walks[2] = {{ST4_KEY_APPL_NUMBER}, {ST4_KEY_APPL_TYPE}};
    const auto orderKey = [&](const Walk& walk, std::uint32_t number) {
        return std::make_pair(walk.key == ST4_KEY_APPL_TYPE ? types.at(number) : 0u, number);
    };
    // The record a step from `walk.last` lands on in the model; 0 past the end.
    const auto expectedNext = [&](const Walk& walk) {
        std::pair<std::uint32_t, std::uint32_t> best{~0u, ~0u};
        for (const auto& [number, type] : types) {
            const auto key = orderKey(walk, number);
            if (key > walk.last && key < best) {
                best = key;
            }
        }
        return best.second == ~0u ? 0u : best.second;
    };
    const auto readChecked = [&](Walk& walk, ST4_SEQUENCE sequence) {
        const std::uint32_t expected = sequence == ST4_SEQ_FIRST ? [&] {
            walk.last = {0, 0};
            return expectedNext(walk);
        }() : expectedNext(walk);
        ST4_APPLICATION record{};
        const short rc = ST4_Read(handle(), record, walk.state, sequence, 0);
        if (expected == 0) {
            EXPECT_NE(0, rc);
            walk.done = true;
            return;
        }
        ASSERT_EQ(0, rc) << "expected " << expected;
        ASSERT_EQ(expected, record.ulApplNum) << (walk.key == ST4_KEY_APPL_TYPE ? "by type" : "by number")
                                              << " after " << walk.last.second;
        EXPECT_EQ(types.at(expected), record.ulType);
        EXPECT_EQ(60000.0 + expected, record.dCreateTime);
        EXPECT_EQ("APPL" + std::to_string(expected), record.szApplId);
        if (withBlob.count(expected) != 0) {
            std::uint32_t blob = 0;
            ASSERT_EQ(sizeof blob, record.usBlobLen);
            std::memcpy(&blob, record.pBlob, sizeof blob);
            EXPECT_EQ(expected, blob);
        } else {
            EXPECT_EQ(0, record.usBlobLen);
            EXPECT_EQ(nullptr, record.pBlob);
        }
        (void)ST4_FreeBlobMemory(handle(), record);  // 3334 for a part the record lacks
        walk.last = orderKey(walk, expected);
    };
    for (Walk& walk : walks) {
        ST4_APPLICATION probe{};
        probe.ulApplNum = 1;
        probe.ulType = 0;
        (void)ST4_Find(handle(), probe, walk.state, walk.key, ST4_COMP_GREATER_EQUAL, 0);  // selects the index
        (void)ST4_FreeBlobMemory(handle(), probe);
        ASSERT_NO_FATAL_FAILURE(readChecked(walk, ST4_SEQ_FIRST));
    }
    std::uint32_t nextNumber = 601;
    for (int round = 0; round < 8000 && !(walks[0].done && walks[1].done); ++round) {
        const unsigned pick = rng() % 10;
        if (pick < 2) {
            // A lookup of some record moves the file elsewhere.
            ST4_APPLICATION probe{};
            probe.ulApplNum = std::next(types.begin(), long(rng() % types.size()))->first;
            ST4_ITERATORSTATE lookup{};
            ASSERT_EQ(0, ST4_Find(handle(), probe, lookup, ST4_KEY_APPL_NUMBER, ST4_COMP_EQUAL, 0));
            (void)ST4_FreeBlobMemory(handle(), probe);
        } else if (pick < 4) {
            // Some other record goes.
            const std::uint32_t number = std::next(types.begin(), long(rng() % types.size()))->first;
            if (number != walks[0].last.second && number != walks[1].last.second) {
                ST4_APPLICATION gone{};
                gone.ulApplNum = number;
                ASSERT_EQ(0, ST4_DelByKey(handle(), gone));
                types.erase(number);
            }
        } else if (pick < 5) {
            ST4_APPLICATION added{};
            added.ulApplNum = nextNumber;
            added.ulType = std::uint32_t(rng() % 13);
            added.dCreateTime = 60000.0 + nextNumber;
            std::snprintf(added.szApplId, sizeof added.szApplId, "APPL%u", nextNumber);
            std::uint32_t blob = nextNumber;
            if (rng() % 2 == 0) {
                added.usBlobLen = sizeof blob;
                added.pBlob = reinterpret_cast<std::uint8_t*>(&blob);
                withBlob.insert(nextNumber);
            }
            ASSERT_EQ(0, ST4_Add(handle(), added));
            types[nextNumber++] = added.ulType;
        } else {
            Walk& walk = walks[pick % 2];
            if (!walk.done) {
                ASSERT_NO_FATAL_FAILURE(readChecked(walk, ST4_SEQ_NEXT)) << "round " << round;
            }
            if (!walk.done && rng() % 4 == 0) {
                // The record just read goes, and the iteration steps on from it
                // at once (the file keeps the key of its last step only).
                ST4_APPLICATION gone{};
                gone.ulApplNum = walk.last.second;
                ASSERT_EQ(0, ST4_DelByKey(handle(), gone));
                types.erase(gone.ulApplNum);
                ASSERT_NO_FATAL_FAILURE(readChecked(walk, ST4_SEQ_NEXT)) << "round " << round << ", after a delete";
            }
        }
    }
    EXPECT_TRUE(walks[0].done && walks[1].done);
    storage().commitTransaction();
}

TEST_F(ST4RecordIterationTest, AFilteredScanGoesOnAcrossSlicesAndAsksTheAbortTesterBetweenThem)
{
    // Only two records of 12,000 pass: each step examines more than one
    // slice of 10,000 records.
    addApplications(12000, [](std::uint32_t number) { return number == 11000 || number == 11999 ? 7u : 1u; });
    begin();
    CallbackAbortTesterC neverStops([](int) { return false; });
    const ST4_APPLFILTER filter = typeFilter({7});

    auto forwards = iterate(ST4_KEY_APPL_NUMBER, SO_Ascending, &filter, &neverStops);
    EXPECT_EQ((std::vector<std::uint32_t>{11000, 11999}), numbersOf(*forwards));
    EXPECT_LE(1, neverStops.calls);

    auto backwards = iterate(ST4_KEY_APPL_NUMBER, SO_Descending, &filter, &neverStops);
    EXPECT_EQ((std::vector<std::uint32_t>{11999, 11000}), numbersOf(*backwards));
}

TEST_F(ST4RecordIterationTest, AnAbortTesterThatSaysStopLeavesTheIteratorWithoutElementAndRaisesNothing)
{
    addApplications(12000, [](std::uint32_t number) { return number == 11000 ? 7u : 1u; });
    begin();
    CallbackAbortTesterC stops([](int) { return true; });
    const ST4_APPLFILTER filter = typeFilter({7});

    auto impl = iterate(ST4_KEY_APPL_NUMBER, SO_Ascending, &filter, &stops);
    EXPECT_FALSE(impl->not_done());
    EXPECT_EQ(1, stops.calls);
    // A fresh start runs into the tester again, and stops again.
    impl->reset(false);
    EXPECT_FALSE(impl->not_done());
    EXPECT_EQ(2, stops.calls);
}

TEST_F(ST4RecordIterationTest, AnotherTaskGetsAtTheStorageBetweenTheSlicesOfADirtyRead)
{
    // No record passes: every scan is three slices with two pauses.
    const std::uint32_t slice = ODM::c_sliceBudget * 100 + 1;
    addApplications(2 * slice + 100, [](std::uint32_t) { return 1u; });
    begin(true);
    const ST4_APPLFILTER filter = typeFilter({7});
    // Set by the abort tester between two slices and cleared after the
    // scan, both while the reader holds the storage mutex: another task
    // that sees it set under that mutex got it in the middle of a scan.
    std::atomic<bool> inScan{false};
    std::atomic<bool> gotInDuringScan{false};
    CallbackAbortTesterC betweenSlices([&](int) {
        inScan = true;
        return false;
    });
    auto impl = iterate(ST4_KEY_APPL_NUMBER, SO_Ascending, &filter, &betweenSlices);

    // Stopped and joined however the test ends.
    std::jthread other([&](const std::stop_token& done) {
        while (!done.stop_requested() && !gotInDuringScan) {
            ODM::ObjectLayerLockC lock(ODM::NamedMutexC::getStorageMutex());
            gotInDuringScan = inScan.load();
        }
    });
    for (int scan = 0; scan < 100 && !gotInDuringScan; ++scan) {
        ODM::ObjectLayerLockC lock(ODM::NamedMutexC::getStorageMutex());
        impl->reset(false);
        inScan = false;
        ASSERT_FALSE(impl->not_done());
    }
    EXPECT_TRUE(gotInDuringScan);
    EXPECT_LE(2, betweenSlices.calls);
}

TEST_F(ST4RecordIterationTest, TwoFilteredIteratorsSteppedInTurnSeeOnlyTheirOwnRecords)
{
    addApplications(40, [](std::uint32_t number) { return number % 2 == 0 ? 2u : 1u; });
    begin();
    const ST4_APPLFILTER odd = typeFilter({1});
    const ST4_APPLFILTER even = typeFilter({2});
    auto oddOnes = iterate(ST4_KEY_APPL_NUMBER, SO_Ascending, &odd);
    auto evenOnes = iterate(ST4_KEY_APPL_NUMBER, SO_Ascending, &even);
    auto all = iterate(ST4_KEY_APPL_NUMBER, SO_Ascending);

    std::vector<std::uint32_t> seenOdd, seenEven, seenAll;
    while (oddOnes->not_done() || evenOnes->not_done()) {
        for (auto* impl : {oddOnes.get(), evenOnes.get(), all.get()}) {
            if (impl->not_done()) {
                (impl == oddOnes.get() ? seenOdd : impl == evenOnes.get() ? seenEven : seenAll)
                    .push_back(elementNumber(*impl));
                impl->advance();
            }
        }
    }
    ASSERT_EQ(20u, seenOdd.size());
    ASSERT_EQ(20u, seenEven.size());
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(2 * i + 1, seenOdd[i]);
        EXPECT_EQ(2 * i + 2, seenEven[i]);
    }
    // The plain iterator stepped between them clears the filter: it sees all.
    EXPECT_EQ(20u, seenAll.size());
    EXPECT_EQ(20u, seenAll.back());

    // A clone keeps filtering after the iterator it was made from is gone.
    oddOnes->reset(false);
    std::unique_ptr<ODM::IteratorImplI> clone(oddOnes->clone());
    oddOnes.reset();
    std::vector<std::uint32_t> fromClone;
    for (clone->advance(); clone->not_done(); clone->advance()) {
        ODM::d_Ref_AnyC element;
        clone->get_element(element);
        fromClone.push_back(element.get_object_id().get_unique_id());
    }
    EXPECT_EQ(19u, fromClone.size());
    EXPECT_EQ(3u, fromClone.front());
}

TEST_F(ST4RecordIterationTest, EachElementIsCachedWithItsPartsAndStepsFreeThePartsOfRecordsTheyPass)
{
    // Records with parts that a filter passes over (3368 ends on one of
    // them) and records whose parts go to the cache; the sanitizer build
    // reports any part lost or freed twice.
    addApplications(12000, [](std::uint32_t number) { return number % 3000 == 0 ? 7u : 1u; }, 12000);
    begin();
    const ST4_APPLFILTER filter = typeFilter({7});
    auto impl = iterate(ST4_KEY_APPL_NUMBER, SO_Ascending, &filter);
    std::vector<std::uint32_t> numbers;
    for (; impl->not_done(); impl->advance()) {
        const ST4_APPLICATION& record = cachedRecord(*impl);
        ASSERT_EQ(4, record.usBlobLen);
        std::uint32_t blob = 0;
        std::memcpy(&blob, record.pBlob, sizeof blob);
        EXPECT_EQ(record.ulApplNum, blob);
        numbers.push_back(record.ulApplNum);
    }
    EXPECT_EQ((std::vector<std::uint32_t>{3000, 6000, 9000, 12000}), numbers);
}

TEST_F(ST4RecordIterationTest, ASearchFindsTheVeryRecordAmongThoseOfOneKey)
{
    addApplications(30, [](std::uint32_t number) { return number <= 10 ? 5u : 6u; });
    begin();
    auto impl = iterate(ST4_KEY_APPL_TYPE, SO_Ascending);

    ST4_APPLICATION search{};
    search.ulType = 6;
    search.ulApplNum = 17;
    ASSERT_TRUE(impl->findApplication(search, ST4_KEY_APPL_TYPE, ODM::c_compareSameRecord));
    EXPECT_EQ(17u, elementNumber(*impl));
    ASSERT_TRUE(impl->findApplication(search, ST4_KEY_APPL_TYPE, ST4_COMP_EQUAL));
    EXPECT_EQ(6u, cachedRecord(*impl).ulType);

    search.ulType = 9;
    EXPECT_FALSE(impl->findApplication(search, ST4_KEY_APPL_TYPE, ST4_COMP_EQUAL));
    EXPECT_FALSE(impl->not_done());
    search.ulApplNum = 0;
    EXPECT_EQ(20014u,
              OdmTest::dbErrorOf([&] { (void)impl->findApplication(search, ST4_KEY_APPL_TYPE, ODM::c_compareSameRecord); }));
}

TEST_F(ST4RecordIterationTest, AfterASearchThatFoundNothingAStepIsRefused)
{
    addApplications(3, [](std::uint32_t) { return 5u; });
    begin();
    auto impl = iterate(ST4_KEY_APPL_TYPE, SO_Ascending);
    // A search record without a key: the iterator stands on no record
    // although the record it kept is not all zeros.
    ST4_APPLICATION search{};
    search.ulType = 9;
    EXPECT_FALSE(impl->findApplication(search, ST4_KEY_APPL_TYPE, ST4_COMP_EQUAL));
    EXPECT_EQ(20011u, OdmTest::dbErrorOf([&] { impl->advance(); }));
    EXPECT_EQ(20011u, OdmTest::dbErrorOf([&] { impl->stepBack(); }));
}

TEST_F(ST4RecordIterationTest, AnEmptyIndexHasNoElementAndAStepPastTheEndIsRefused)
{
    begin();
    auto impl = iterate(ST4_KEY_APPL_NUMBER, SO_Ascending);
    EXPECT_FALSE(impl->not_done());
    ODM::d_Ref_AnyC untouched;
    impl->get_element(untouched);
    EXPECT_TRUE(untouched.is_null());
    EXPECT_EQ(20011u, OdmTest::dbErrorOf([&] { impl->advance(); }));
}

TEST_F(ST4RecordIterationTest, StepsNeedAnActiveTransaction)
{
    addApplications(3, [](std::uint32_t) { return 1u; });
    begin();
    auto impl = iterate(ST4_KEY_APPL_NUMBER, SO_Ascending);
    m_transaction->commit();
    EXPECT_EQ(20047u, OdmTest::dbErrorOf([&] { impl->advance(); }));
}

}  // namespace
