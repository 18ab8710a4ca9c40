/*
 * Exercises the handle layer over stored records in a job: typed references, extents, iterators,
 * sort criteria, filter lists and transactions, for one kind without filters and one with them.
 * Records are stored in a writing transaction, then looked up by going from an extent to an
 * iterator or reference and on to the record's handle. Unique ids noted at storing time serve as
 * expected results. Refused calls are compared by error code, often followed by a check that the
 * object involved is unchanged. Begin takes (true, false) for writing and (false, true) for
 * reading.
 */
#include "ODM_DbJobFixture.h"
#include "ODM_DbTestKinds.h"

#include "Api/ODM_DbAnySortCriterion.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using OdmTest::dbErrorOf;
using OdmTest::DbTestApplDomainFilterC;
using OdmTest::DbTestApplicationC;
using OdmTest::DbTestApplicationExtentC;
using OdmTest::DbTestApplicationFilterListC;
using OdmTest::DbTestApplicationIteratorC;
using OdmTest::DbTestApplicationRefC;
using OdmTest::DbTestApplicationSortCriterionC;
using OdmTest::DbTestApplTypeFilterC;
using OdmTest::DbTestStationC;
using OdmTest::DbTestStationExtentC;
using OdmTest::DbTestStationIteratorC;
using OdmTest::DbTestStationRefC;
using OdmTest::DbTestStationSortCriterionC;

class DbHandleTest : public OdmTest::DbJobFixture {
protected:
    // Stores stations with these reference ids; their unique ids.
    std::vector<unsigned long> storeStations(const std::vector<unsigned short>& referenceIds)
    {
        // Opens and commits a transaction of its own, so tests call it while none of theirs is
        // active. The returned ids stand in the order of referenceIds: for {30, 10, 20}, ids[1]
        // belongs to the station with reference id 10. Later tests also rely on the ids ascending
        // in that order.
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        std::vector<DbTestStationC*> made;
        for (unsigned short id : referenceIds) {
            made.push_back(DbTestStationC::CreateTestStation(m_database.get()));
            made.back()->SetReferenceId(id);
        }
        // The ids are read after this checkpoint and before the commit, while the new records are
        // known to the storage and their handles are still in use. A station that is not stored
        // reports unique id 0.
        transaction.Checkpoint();
        std::vector<unsigned long> uniqueIds;
        for (DbTestStationC* station : made) {
            uniqueIds.push_back(station->GetUniqueId());
        }
        transaction.Commit();
        return uniqueIds;
    }

    // Runs the iterator to its end, so it has to be set up again before another use. The order of
    // the result is the order of the selection.
    std::vector<unsigned long> uniqueIdsOf(DbTestStationIteratorC& iterator)
    {
        std::vector<unsigned long> ids;
        DbTestStationRefC element;
        while (iterator.Next(element)) {
            ids.push_back(element->GetUniqueId());
        }
        return ids;
    }

    // A member of the derived fixture, so it is constructed after the job fixture's base part and
    // destroyed before it.
    OdmTest::KindHandlesScope m_handles;
};

TEST_F(DbHandleTest, ARecordCreatedThroughItsHandleIsStoredLoadedAndDeleted)
{
    const std::vector<unsigned long> ids = storeStations({7, 9});
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    DbTestStationExtentC extent(m_database.get(), false);
    EXPECT_EQ(extent.Cardinality(), 2u);
    DbTestStationRefC first = extent.CreateRefForUniqueId(ids[0]);
    DbTestStationC* loaded = first.Ptr();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetReferenceId(), 7);
    // Both ways of following the reference give the same pointer, so a change made through one is
    // seen through the other.
    EXPECT_EQ(first.operator->(), loaded) << "one handle per object";

    // Destroying the handle of a persistent object leaves the object.
    delete loaded;
    // The deleted handle must not be used again. Following a new reference to the same id supplies
    // a handle anew, with the record's values intact.
    DbTestStationC* again = extent.CreateRefForUniqueId(ids[0]).Ptr();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetReferenceId(), 7);

    // A transient clone belongs to its handle alone.
    DbTestStationC* clone = again->Clone();
    // The clone has the field values but no identity in the database, hence id 0 and no effect on
    // the record count below.
    EXPECT_EQ(clone->GetUniqueId(), 0u);
    EXPECT_EQ(clone->GetReferenceId(), 7);
    ODM::DbObjectC::DeleteObject(clone);

    // For a persistent object this removes the record as well, unlike the plain delete above.
    // After the commit the count falls from 2 to 1.
    ODM::DbObjectC::DeleteObject(again);
    transaction.Commit();

    transaction.Begin(false, true);
    EXPECT_EQ(extent.Cardinality(), 1u);
    // A reference can still be made for the id of a deleted record; it is IsInDB that tells that
    // nothing stands behind it.
    EXPECT_FALSE(extent.CreateRefForUniqueId(ids[0]).IsInDB());
    EXPECT_EQ(extent.CreateRefForUniqueId(ids[1])->GetReferenceId(), 9);
    transaction.Commit();
}

TEST_F(DbHandleTest, ReferencesKeepToTheirKind)
{
    const std::vector<unsigned long> ids = storeStations({1});
    // Null references need no transaction.
    DbTestStationRefC null;
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(null.Ptr(), nullptr);
    // Ptr answers a null reference with a null pointer, but the arrow operator raises 20014
    // because its result would be dereferenced at once.
    EXPECT_EQ(dbErrorOf([&] { (void)null.operator->(); }), 20014u) << "not a null record pointer";
    EXPECT_TRUE(DbTestStationRefC(ODM::DbRefAnyC()).IsNull());
    EXPECT_EQ(DbTestStationRefC(static_cast<DbTestStationC*>(nullptr)).Ptr(), nullptr);

    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    DbTestStationExtentC stations(m_database.get(), false);
    const DbTestStationRefC station = stations.CreateRefForUniqueId(ids[0]);
    DbTestApplicationC* application = DbTestApplicationC::CreateTestApplication(m_database.get(), u"A", 15000);
    // An untyped reference accepts a record of either kind, so the kind can be checked only at run
    // time, when a typed reference is made from it.
    const ODM::DbRefAnyC toApplication(application);
    EXPECT_EQ(dbErrorOf([&] { DbTestStationRefC wrong(toApplication); }), 20005u);
    DbTestStationRefC pointed;
    // The refused assignment leaves the reference null, and it can take a station afterwards.
    EXPECT_EQ(dbErrorOf([&] { pointed = application; }), 20005u);
    EXPECT_TRUE(pointed.IsNull());
    pointed = station.Ptr();
    EXPECT_EQ(pointed.Ptr(), station.Ptr());
    const ODM::DbRefAnyC untyped(station);
    EXPECT_TRUE(untyped.IsInDB());
    EXPECT_FALSE(stations.CreateRefForUniqueId(ids[0] + 100).IsInDB());
    // Aborting drops the application record, which was needed just as an object of the wrong kind.
    transaction.Abort();
}

// Whether a record is there is answered only when the storage can tell: a
// record that is not there is no error, a storage that cannot be asked is.
TEST_F(DbHandleTest, IsInDBAnswersWhatTheStorageKnowsAndPassesOnWhatFails)
{
    const std::vector<unsigned long> ids = storeStations({1});
    DbTestStationExtentC stations(m_database.get(), false);
    const DbTestStationRefC present = stations.CreateRefForUniqueId(ids[0]);
    // Making a reference does not touch the storage, so it needs no transaction and does not fail
    // for an id that was never stored.
    const DbTestStationRefC missing = stations.CreateRefForUniqueId(ids[0] + 100);
    EXPECT_FALSE(DbTestStationRefC().IsInDB()) << "a null reference asks nothing";
    EXPECT_EQ(dbErrorOf([&] { (void)present.IsInDB(); }), 20047u) << "no transaction to load in";

    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    EXPECT_TRUE(present.IsInDB());
    EXPECT_FALSE(missing.IsInDB());
    // The job is closed with the transaction still open. The missing record is asked for on
    // purpose: before the closing its answer was a plain false, so a swallowed storage error would
    // look just like it.
    m_database->Close();
    std::string text;
    const unsigned long closed = dbErrorOf([&] { (void)missing.IsInDB(); }, &text);
    EXPECT_EQ(closed, 20039u) << "a closed job is no answer that the record is gone: " << text;
    transaction.Abort();
}

// Kinds without filters still answer the filter-taking calls, over every
// record.
TEST_F(DbHandleTest, AKindWithoutFiltersSelectsAndCountsEveryRecord)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    DbTestStationExtentC extent(m_database.get(), false);
    DbTestStationIteratorC iterator;
    // On an empty extent the selection succeeds and yields an iterator that is already at its end,
    // and SelectElement gives a null reference instead of raising an error.
    extent.Select(nullptr, nullptr, iterator, nullptr);
    EXPECT_FALSE(iterator.Not_done());
    EXPECT_EQ(extent.Count(nullptr, nullptr, nullptr), 0u);
    EXPECT_FALSE(extent.ExistsElement(nullptr, nullptr, nullptr));
    EXPECT_TRUE(extent.SelectElement(nullptr, nullptr, nullptr).IsNull());
    transaction.Commit();

    // The reading transaction has been committed because storeStations begins its own. The extent
    // made before the records existed sees all three of them afterwards.
    const std::vector<unsigned long> ids = storeStations({3, 1, 2});
    transaction.Begin(false, true);
    EXPECT_EQ(extent.Cardinality(), 3u);
    EXPECT_EQ(extent.Count(nullptr, nullptr, nullptr), 3u);
    EXPECT_TRUE(extent.ExistsElement(nullptr, nullptr, nullptr));
    // For stations key 1 sorts by reference id and key 0 by unique id. With reference ids 3, 1, 2
    // the ascending order is ids[1], ids[2], ids[0], and SelectElement takes the first of that
    // order.
    DbTestStationSortCriterionC byReferenceId(ODM::SO_Ascending, 1);
    EXPECT_EQ(extent.SelectElement(nullptr, &byReferenceId, nullptr)->GetReferenceId(), 1);
    extent.Select(nullptr, &byReferenceId, iterator, nullptr);
    EXPECT_EQ(uniqueIdsOf(iterator), (std::vector<unsigned long>{ids[1], ids[2], ids[0]}));
    extent.SetupIterator(nullptr, iterator);
    EXPECT_EQ(uniqueIdsOf(iterator), ids) << "by unique id";
    transaction.Commit();
}

TEST_F(DbHandleTest, AKeyOutsideTheKindsKeysSortsByKeyZero)
{
    const std::vector<unsigned long> ids = storeStations({3, 1, 2});
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    DbTestStationExtentC extent(m_database.get(), false);
    struct RowT {
        std::int32_t key;
        // The key the criterion is expected to hold after construction; it differs from the one
        // asked for when that is neither 0 nor 1. The smallest 32-bit value is written as a
        // subtraction because 2147483648 does not fit an int.
        std::int32_t sortedBy;
    } const rows[] = {{0, 0}, {1, 1}, {2, 0}, {-1, 0}, {-2147483647 - 1, 0}, {2147483647, 0}};
    for (const RowT& row : rows) {
        SCOPED_TRACE(row.key);
        DbTestStationSortCriterionC sort(ODM::SO_Descending, row.key);
        EXPECT_EQ(sort.GetImpl()->getSortKey(), row.sortedBy);
        DbTestStationIteratorC iterator;
        extent.SetupIterator(&sort, iterator);
        // Descending by unique id simply reverses ids. Descending by reference id gives 3, 2, 1,
        // which are ids[0], ids[2], ids[1], so the two keys cannot be mistaken for each other.
        const std::vector<unsigned long> expected =
            row.sortedBy == 0 ? std::vector<unsigned long>{ids[2], ids[1], ids[0]}
                              : std::vector<unsigned long>{ids[0], ids[2], ids[1]};
        EXPECT_EQ(uniqueIdsOf(iterator), expected);
        // The copy is made from the key already replaced by zero, so it sorts like its source.
        const DbTestStationSortCriterionC copy(sort);
        EXPECT_EQ(copy.GetImpl()->getSortKey(), row.sortedBy);
        EXPECT_EQ(copy.GetImpl()->getSortOrder(), ODM::SO_Descending);
    }
    transaction.Commit();
}

TEST_F(DbHandleTest, IteratorsStepCopyAndStopAtTheirEnds)
{
    const std::vector<unsigned long> ids = storeStations({1, 2});
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    DbTestStationIteratorC fresh;
    // An iterator that was never set up has no selection to move in: moving raises 20009, and even
    // copying it is refused, with 20003.
    EXPECT_EQ(dbErrorOf([&] { fresh.Advance(); }), 20009u);
    EXPECT_EQ(dbErrorOf([&] { fresh.Reset(false); }), 20009u);
    EXPECT_EQ(dbErrorOf([&] { DbTestStationIteratorC copy(fresh); }), 20003u);

    DbTestStationExtentC extent(m_database.get(), false);
    DbTestStationIteratorC iterator;
    extent.SetupIterator(nullptr, iterator);
    // Copied while standing on the first element, so the advance of the original shows whether the
    // two share a position.
    DbTestStationIteratorC copy(iterator);
    iterator.Advance();
    EXPECT_EQ(copy.GetElement()->GetUniqueId(), ids[0]) << "the copy moves on its own";
    EXPECT_EQ(iterator.GetElement()->GetUniqueId(), ids[1]);
    iterator.Advance();
    EXPECT_FALSE(iterator.Not_done());
    // Stepping past the last element is allowed once and leaves the iterator done. From there both
    // reading and a further step raise 20010.
    EXPECT_EQ(dbErrorOf([&] { (void)iterator.GetElement(); }), 20010u);
    EXPECT_EQ(dbErrorOf([&] { iterator.Advance(); }), 20010u);
    DbTestStationRefC kept = copy.GetElement();
    // Next reports the end by its result, not by an error, and does not write to the reference.
    EXPECT_FALSE(iterator.Next(kept));
    EXPECT_EQ(kept->GetUniqueId(), ids[0]) << "left as it was";

    // Reset(true) leads from the end back to the last element, and StepBack from there to the
    // first of the two.
    iterator.Reset(true);
    EXPECT_EQ(iterator.GetElement()->GetUniqueId(), ids[1]);
    iterator.StepBack();
    EXPECT_EQ(iterator.GetElement()->GetUniqueId(), ids[0]);
    // Assignment takes over the position along with the selection: the copy now stands where
    // iterator stands.
    copy = iterator;
    EXPECT_EQ(copy.GetElement()->GetUniqueId(), ids[0]);
    transaction.Commit();
}

TEST_F(DbHandleTest, FindStandsOnTheRecordAndThenOnItUnderTheSecondOrder)
{
    const std::vector<unsigned long> ids = storeStations({30, 10, 20});
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    DbTestStationExtentC extent(m_database.get(), false);
    DbTestStationSortCriterionC byReferenceId(ODM::SO_Ascending, 1);
    DbTestStationSortCriterionC byUniqueId(ODM::SO_Ascending, 0);
    DbTestStationIteratorC unselected;
    // The pattern is a station that is not stored. Only the field of the search order is filled
    // in, which is the reference id here.
    DbTestStationC pattern;
    pattern.SetReferenceId(20);
    EXPECT_EQ(dbErrorOf([&] { (void)extent.Find(unselected, pattern, &byReferenceId, ODM::CT_Equal, nullptr); }),
              20009u);
    DbTestStationIteratorC iterator;
    extent.SetupIterator(&byUniqueId, iterator);
    // The search order is required even when the iterator already has an order of its own.
    EXPECT_EQ(dbErrorOf([&] { (void)extent.Find(iterator, pattern, nullptr, ODM::CT_Equal, nullptr); }), 20003u);

    // The search runs by reference id and finds 20, which is ids[2]; the iterator is then placed
    // on that record in unique-id order. There it is the last, so one step ends the iteration. In
    // reference-id order 10, 20, 30 the record with 30 would still follow.
    ASSERT_TRUE(extent.Find(iterator, pattern, &byReferenceId, ODM::CT_Equal, &byUniqueId));
    EXPECT_EQ(iterator.GetElement()->GetUniqueId(), ids[2]);
    iterator.Advance();
    EXPECT_FALSE(iterator.Not_done()) << "stands in unique-id order";

    // No station has 25, and CT_Equal does not settle for a neighbour. The iterator stays on the
    // first record of its order, the one with 10.
    pattern.SetReferenceId(25);
    extent.SetupIterator(&byReferenceId, iterator);
    EXPECT_FALSE(extent.Find(iterator, pattern, &byReferenceId, ODM::CT_Equal, nullptr));
    EXPECT_EQ(iterator.GetElement()->GetUniqueId(), ids[1]) << "not moved";
    transaction.Commit();
}

TEST_F(DbHandleTest, FilterListsFlattenTheirKindAndRefuseASecondFilterOfAKind)
{
    DbTestApplicationFilterListC list(false);
    EXPECT_EQ(list.GetFirstFilter(), nullptr);
    EXPECT_TRUE(list.IsFilterList());
    EXPECT_EQ(list.GetFilterType(), ODM::FT_ApplicationList);
    EXPECT_EQ(dbErrorOf([&] { list.AppendFilter(nullptr); }), 20014u);

    // The list hands back the addresses of these objects, so it holds pointers and not copies, and
    // the filters have to outlive the lists they are appended to.
    DbTestApplTypeFilterC type(15001);
    DbTestApplDomainFilterC domain(4);
    DbTestApplicationFilterListC inner(false);
    inner.AppendFilter(&type);
    inner.AppendFilter(&domain);
    list.AppendFilter(&inner);
    EXPECT_EQ(list.GetFirstFilter(), &type) << "members, not the list";
    EXPECT_EQ(list.GetNextFilter(), &domain);
    EXPECT_EQ(list.GetNextFilter(), nullptr);

    DbTestApplicationFilterListC partial(false);
    partial.AppendFilter(&domain);
    // The inner list brings its type filter first, which partial lacks, and then the domain
    // filter, which it has. The refusal covers the whole list: the type filter is not taken over
    // either.
    EXPECT_EQ(dbErrorOf([&] { partial.AppendFilter(&inner); }), 20023u);
    EXPECT_EQ(partial.GetFirstFilter(), &domain);
    EXPECT_EQ(partial.GetNextFilter(), nullptr);

    // The clone is a separate object that belongs to the caller, hence the unique_ptr.
    std::unique_ptr<ODM::DbFilterT<OdmTest::TestApplicationKindT>> clone(list.Clone());
    EXPECT_TRUE(clone->IsFilterList());
    EXPECT_EQ(clone->GetFilterType(), ODM::FT_ApplicationList);
}

TEST_F(DbHandleTest, AFilteredKindSelectsWhatItsFiltersPass)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    std::vector<std::uint32_t> types{15001, 15002, 15001, 15003};
    for (std::uint32_t type : types) {
        DbTestApplicationC::CreateTestApplication(m_database.get(), u"A", type);
    }
    transaction.Commit();

    transaction.Begin(false, true);
    DbTestApplicationExtentC extent(m_database.get(), false);
    DbTestApplTypeFilterC type(15001);
    EXPECT_EQ(extent.Count(&type, nullptr, nullptr), 2u);
    EXPECT_TRUE(extent.ExistsElement(&type, nullptr, nullptr));
    DbTestApplicationIteratorC iterator;
    // The iterator steps over records the filter rejects: of the four applications, the loop sees
    // just the two with type 15001.
    extent.Select(&type, nullptr, iterator, nullptr);
    DbTestApplicationRefC element;
    unsigned long passed = 0;
    while (iterator.Next(element)) {
        EXPECT_EQ(element->GetImpl()->getApplType(), 15001u);
        ++passed;
    }
    EXPECT_EQ(passed, 2u);
    // No application has this type, so the result is a null reference. Without a filter the count
    // is again all four.
    DbTestApplTypeFilterC none(15009);
    EXPECT_TRUE(extent.SelectElement(&none, nullptr, nullptr).IsNull());
    EXPECT_EQ(extent.Count(nullptr, nullptr, nullptr), types.size());
    transaction.Commit();
}

// A connection owns its storage and a database object closes and frees
// it: a copy of either would do it a second time.
static_assert(!std::is_copy_constructible_v<ODM::DbConnectionC> && !std::is_copy_assignable_v<ODM::DbConnectionC>);
static_assert(!std::is_copy_constructible_v<ODM::DbDatabaseC> && !std::is_copy_assignable_v<ODM::DbDatabaseC>);

TEST(DbHandleBases, HandlesWithoutTheirObjectRaise20003WithTheWrapperMessage)
{
    const ODM::DbTransactionC original;
    // The copy of a transaction handle has no transaction object behind it, so its first use
    // raises the error.
    ODM::DbTransactionC copy(original);
    std::string text;
    EXPECT_EQ(dbErrorOf([&] { copy.Begin(true, false); }, &text), 20003u);
    EXPECT_NE(text.find("API-Wrapper-Class: in GetImpl(void)-Function: cannot 'dynamic_cast' from OO-Layer-Object"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Source: DataBase/Api/ODM_DbTransaction, line "), std::string::npos) << text;

    DbTestStationC station;
    station.SetReferenceId(4);
    // The calls go through the base class to show that it reaches the station's own object; being
    // unstored, that one has unique id 0.
    ODM::DbObjectC& base = station;
    EXPECT_NE(base.GetImpl(), nullptr);
    EXPECT_EQ(base.GetUniqueId(), 0u);
    ODM::DbAnySortCriterionC untyped(ODM::SO_Descending);
    EXPECT_EQ(untyped.GetImpl()->getSortOrder(), ODM::SO_Descending);
    EXPECT_EQ(untyped.GetImpl()->getSortKey(), 0);
}

// A writer in one task holds the transaction mutex until it ends: another
// task can neither begin writing nor select, count or ask for an element.
TEST_F(DbHandleTest, AWriterMakesAnotherTasksWriterAndSelectionsWait)
{
    (void)storeStations({1});
    DbTestStationExtentC extent(m_database.get(), false);
    OdmTest::WriterInAnotherTask writer;
    ODM::DbTransactionC reader;
    {
        // Shortens the wait inside this block so that the blocked calls give up soon with 30010.
        // It ends with the block, before the writer is released.
        const OdmTest::ShortStandardWait shortWait(50);
        ODM::DbTransactionC second;
        EXPECT_EQ(dbErrorOf([&] { second.Begin(true, false); }), 30010u);
        // The failed Begin leaves the transaction inactive, so there is nothing to commit or
        // abort.
        EXPECT_FALSE(second.Is_active());
        // Beginning to read does not wait for the writer; the calls that select, count or look for
        // an element do.
        reader.Begin(false, true);
        DbTestStationIteratorC iterator;
        EXPECT_EQ(dbErrorOf([&] { (void)extent.ExistsElement(nullptr, nullptr, nullptr); }), 30010u);
        EXPECT_EQ(dbErrorOf([&] { (void)extent.Count(nullptr, nullptr, nullptr); }), 30010u);
        EXPECT_EQ(dbErrorOf([&] { extent.Select(nullptr, nullptr, iterator, nullptr); }), 30010u);
        EXPECT_EQ(dbErrorOf([&] { (void)extent.SelectElement(nullptr, nullptr, nullptr); }), 30010u);
    }
    // The reader's transaction has survived the four refused calls and is used again once the
    // writer has ended.
    writer.release();
    // Its commit, too, waits for the writer: only now can it run.
    EXPECT_TRUE(extent.ExistsElement(nullptr, nullptr, nullptr));
    reader.Commit();
}

}  // namespace
