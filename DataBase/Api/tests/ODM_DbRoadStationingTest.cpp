// Road stationings and station equations through their handles in a real
// job: the searches the roads application makes, an assignment to a stored
// record written at commit and one that brings a feature of another job
// refused, copies into a job leaving such features out, the orders of
// unknown keys, and a record without its features refused at commit.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbRoadStationEquationExtent.h"
#include "Api/ODM_DbRoadStationingExtent.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace DbRoadStationingTests {

using ODM::DbFeatureC;
using ODM::DbFeatureRefC;
using ODM::DbRoadStationEquationC;
using ODM::DbRoadStationingC;
using OdmTest::dbErrorOf;

// Stores features, road stationings and station equations in a job and reads them back to check
// searches, assignments, copies and sort orders. Each test begins a transaction before it creates
// records, commits before it begins the next, and reopens the job so that later reads come from
// storage. One commit is expected to be refused. References are compared by the unique id of the
// object they name, so one made before a reopen can be matched with one read after it.
std::uint32_t uniqueIdOf(const ODM::DbRefAnyC& reference)
{
    return reference.GetImpl()->get_object_id().get_unique_id();
}

// newFeature takes the database as a parameter because one test needs a feature in a second job;
// the other helpers work on m_database alone.
class DbRoadStationingTest : public OdmTest::DbJobFixture {
protected:
    // A feature of `database` named `id`, written by a checkpoint of the
    // open `transaction`: a reference by its id, which outlives the
    // transaction's objects.
    static DbFeatureRefC newFeature(ODM::DbDatabaseC& database, const char16_t* id, ODM::DbTransactionC& transaction)
    {
        DbFeatureC* feature = DbFeatureC::CreateFeature(&database);
        feature->SetFeatureId(id);
        // The checkpoint comes before the object id is read for the reference. The transaction
        // stays open, so callers go on creating records in it.
        transaction.Checkpoint();
        return DbFeatureRefC(new ODM::d_RefC<ODM::FeatureC>(feature->GetImpl()->get_object_id()));
    }

    // Needs an open writing transaction; the record is written by the caller's next checkpoint or
    // commit. The polyline has to be a feature of m_database, since the setter on a stored record
    // refuses one of another job with error 20015.
    DbRoadStationingC* newStationing(const DbFeatureRefC& centerline, const DbFeatureRefC& polyline,
                                     std::uint32_t segment, std::uint16_t scope, std::int32_t from, std::int32_t to)
    {
        DbRoadStationingC* stationing = DbRoadStationingC::CreateRoadStationing(m_database.get());
        stationing->SetCenterline(centerline);
        stationing->SetPolyline(polyline);
        stationing->SetSegmentNum(segment);
        stationing->SetStationScopeId(scope);
        stationing->SetStationFrom(from);
        stationing->SetStationTo(to);
        return stationing;
    }

    // The centerline has to come from m_database for the same reason as the polyline of a
    // stationing. Nothing orders or checks the back and ahead values here, so each test picks its
    // own.
    DbRoadStationEquationC* newEquation(const DbFeatureRefC& centerline, std::uint16_t scope, std::int32_t back,
                                        std::int32_t ahead)
    {
        DbRoadStationEquationC* equation = DbRoadStationEquationC::CreateRoadStationEquation(m_database.get());
        equation->SetCenterline(centerline);
        equation->SetStationScopeId(scope);
        equation->SetStationBack(back);
        equation->SetStationAhead(ahead);
        return equation;
    }

    // The unique ids of the stationings, in the order of `key`.
    std::vector<std::uint32_t> stationings(std::int32_t key)
    {
        // Walks the whole extent from its start, with no Find to position the iterator, so the
        // result shows both the order and the number of the stored records. A transaction must be
        // open.
        ODM::DbRoadStationingExtentC extent(m_database.get(), false);
        ODM::DbRoadStationingSortCriterionC sort(ODM::SO_Ascending, key);
        ODM::DbRoadStationingIteratorC iterator;
        extent.SetupIterator(&sort, iterator);
        std::vector<std::uint32_t> listed;
        ODM::DbRoadStationingRefC element;
        while (iterator.Next(element)) {
            listed.push_back(uniqueIdOf(element));
        }
        return listed;
    }
};

// Two centerlines, each with its polyline of three segments and its
// station equations; found the way the roads application finds them.
TEST_F(DbRoadStationingTest, TheRoadsSearchesFindTheirRecords)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    // Index 0 of each pair is the centerline and index 1 the polyline.
    const DbFeatureRefC lines[2][2] = {{newFeature(*m_database, u"C1", transaction), newFeature(*m_database, u"P1", transaction)},
                                       {newFeature(*m_database, u"C2", transaction), newFeature(*m_database, u"P2", transaction)}};
    // Stored out of order: segments 2, 0, 1 of each polyline.
    for (int line = 1; line >= 0; --line) {
        const std::int32_t base = line * 10000000;
        newStationing(lines[line][0], lines[line][1], 2, 1, base + 9000000, base + 12000000);
        newStationing(lines[line][0], lines[line][1], 0, 1, base, base + 5000000);
        newStationing(lines[line][0], lines[line][1], 1, 1, base + 5000000, base + 9000000);
        // The equation with scope 2 and the higher stations is created first, so the order
        // expected at the end of the test is that of creation and differs from an ascending order
        // by scope or station.
        newEquation(lines[line][0], 2, base + 7000000, base + 7500000);
        newEquation(lines[line][0], 1, base + 3000000, base + 3100000);
    }
    transaction.Commit();
    reopen();
    transaction.Begin(false, true);

    ODM::DbRoadStationingExtentC stationingExtent(m_database.get(), false);
    // One search and its expected result. The search record gets both segment and from, but each
    // key uses one of them: "one segment" leaves from at 0 and still finds the segment that starts
    // at 5000000.
    struct StationingCaseT {
        const char* what;
        DbRoadStationingC::SortCriterionEnumT key;
        int line;
        std::uint32_t segment;
        std::int32_t from;
        ODM::CompareTypeEnumT comparison;
        // Segments from the record found on, while on the same polyline;
        // empty: nothing found.
        std::vector<std::uint32_t> segments;
    };
    const StationingCaseT stationingCases[] = {
        {"a polyline from its first segment", DbRoadStationingC::SC_PolylineSegment, 1, 0, 0, ODM::CT_GreaterEqual,
         {0, 1, 2}},
        {"one segment", DbRoadStationingC::SC_PolylineSegment, 0, 1, 0, ODM::CT_Equal, {1, 2}},
        {"a segment the polyline lacks", DbRoadStationingC::SC_PolylineSegment, 0, 5, 0, ODM::CT_Equal, {}},
        {"the segment that holds chainage 6000000", DbRoadStationingC::SC_PolylineStation, 0, 0, 6000000,
         ODM::CT_LessEqual, {1, 2}},
        {"the segment that holds chainage 17000000", DbRoadStationingC::SC_PolylineStation, 1, 0, 17000000,
         ODM::CT_LessEqual, {1, 2}},
        {"a chainage at a segment's start", DbRoadStationingC::SC_PolylineStation, 1, 0, 19000000, ODM::CT_Equal,
         {2}},
    };
    for (const StationingCaseT& c : stationingCases) {
        ODM::DbRoadStationingSortCriterionC sort(ODM::SO_Ascending, c.key);
        ODM::DbRoadStationingIteratorC iterator;
        stationingExtent.SetupIterator(&sort, iterator);
        // A transient record that belongs to no job and only carries the key values to compare
        // with.
        DbRoadStationingC search;
        search.SetPolyline(lines[c.line][1]);
        search.SetSegmentNum(c.segment);
        search.SetStationScopeId(1);
        search.SetStationFrom(c.from);
        std::vector<std::uint32_t> segments;
        // A successful Find leaves the iterator so that the first Next returns the found record
        // itself. The criterion is the one the iterator was set up with.
        if (stationingExtent.Find(iterator, search, &sort, c.comparison, nullptr)) {
            ODM::DbRoadStationingRefC element;
            // The iterator does not stop at the end of a polyline, so the loop compares each
            // record's polyline. Next is tested first because the element may be read only after
            // it succeeds.
            while (iterator.Next(element) && uniqueIdOf(element->GetPolyline()) == uniqueIdOf(lines[c.line][1])) {
                EXPECT_EQ(uniqueIdOf(lines[c.line][0]), uniqueIdOf(element->GetCenterline())) << c.what;
                segments.push_back(element->GetSegmentNum());
            }
        }
        EXPECT_EQ(c.segments, segments) << c.what;
    }

    // The station equations of each centerline, in the order the record
    // layer keeps equal keys.
    ODM::DbRoadStationEquationExtentC equationExtent(m_database.get(), false);
    ODM::DbRoadStationEquationSortCriterionC byCenterline(ODM::SO_Ascending, DbRoadStationEquationC::SC_Centerline);
    for (int line = 0; line < 2; ++line) {
        ODM::DbRoadStationEquationIteratorC iterator;
        equationExtent.SetupIterator(&byCenterline, iterator);
        DbRoadStationEquationC search;
        search.SetCenterline(lines[line][0]);
        // An assertion, because the loop below needs an iterator placed on the first equation of
        // this centerline.
        ASSERT_TRUE(equationExtent.Find(iterator, search, &byCenterline, ODM::CT_Equal, nullptr));
        std::vector<std::tuple<int, std::int32_t, std::int32_t>> equations;
        ODM::DbRoadStationEquationRefC element;
        while (iterator.Next(element) && uniqueIdOf(element->GetCenterline()) == uniqueIdOf(lines[line][0])) {
            equations.emplace_back(element->GetStationScopeId(), element->GetStationBack(),
                                   element->GetStationAhead());
        }
        const std::int32_t base = line * 10000000;
        EXPECT_EQ((std::vector<std::tuple<int, std::int32_t, std::int32_t>>{
                      {2, base + 7000000, base + 7500000}, {1, base + 3000000, base + 3100000}}),
                  equations)
            << "line " << line;
    }
    transaction.Commit();
}

TEST_F(DbRoadStationingTest, AnAssignmentToAStoredRecordIsWrittenAndRefusesAFeatureOfAnotherJob)
{
    const std::unique_ptr<ODM::DbDatabaseC> otherJob = openOtherJob("Other");
    DbFeatureRefC foreignLine;
    {
        // The transaction names no job; the feature lands in the other one through the database
        // passed to newFeature.
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        foreignLine = newFeature(*otherJob, u"F", transaction);
        transaction.Commit();
    }
    std::uint32_t stationingId = 0;
    DbFeatureRefC center;
    DbFeatureRefC poly;
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        center = newFeature(*m_database, u"C", transaction);
        poly = newFeature(*m_database, u"P", transaction);
        DbRoadStationingC* stored = newStationing(center, poly, 0, 1, 10, 20);
        DbRoadStationEquationC* equation = newEquation(center, 1, 5, 6);
        transaction.Checkpoint();
        // The id is read after the checkpoint and kept, because the later transactions find the
        // record again by it and not by this pointer.
        stationingId = stored->GetImpl()->get_unique_id();

        // A setter refuses a feature of another job on a stored record, not
        // on a transient one.
        EXPECT_EQ(20015u, dbErrorOf([&] { stored->SetPolyline(foreignLine); }));
        EXPECT_EQ(20015u, dbErrorOf([&] { equation->SetCenterline(foreignLine); }));
        DbRoadStationingC transient;
        transient.SetPolyline(foreignLine);
        EXPECT_EQ(uniqueIdOf(foreignLine), uniqueIdOf(transient.GetPolyline()));
        // The assignment has to refuse before it copies a field: the stored record must keep its
        // polyline and the station 10 it was created with.
        EXPECT_EQ(20015u, dbErrorOf([&] { *stored = transient; }));
        EXPECT_EQ(uniqueIdOf(poly), uniqueIdOf(stored->GetPolyline())) << "nothing changed";
        EXPECT_EQ(10, stored->GetStationFrom());

        // Copies into the job leave the foreign feature out.
        DbRoadStationEquationC foreignEquation;
        foreignEquation.SetCenterline(foreignLine);
        foreignEquation.SetStationScopeId(9);
        foreignEquation.SetStationBack(-4);
        foreignEquation.SetStationAhead(4);
        // Creating from a source does not raise 20015 as the assignment does: the centerline
        // becomes null and the three numbers are taken over.
        DbRoadStationEquationC* copy =
            DbRoadStationEquationC::CreateRoadStationEquation(m_database.get(), &foreignEquation);
        EXPECT_TRUE(copy->GetCenterline().IsNull());
        EXPECT_EQ(9, copy->GetStationScopeId());
        EXPECT_EQ(-4, copy->GetStationBack());
        EXPECT_EQ(4, copy->GetStationAhead());
        copy->SetCenterline(center);  // what the copy needs to be written
        transaction.Commit();
    }
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        ODM::DbRoadStationingExtentC extent(m_database.get(), false);
        DbRoadStationingC* stored = extent.CreateRefForUniqueId(stationingId).Ptr();
        ASSERT_NE(nullptr, stored);
        // Each number differs from the stored one: segment 0 becomes 7, scope 1 becomes 3, and
        // stations 10 and 20 become -30 and -10. A lost write would therefore show in every check
        // below.
        DbRoadStationingC source;
        source.SetCenterline(center);
        source.SetPolyline(poly);
        source.SetSegmentNum(7);
        source.SetStationScopeId(3);
        source.SetStationFrom(-30);
        source.SetStationTo(-10);
        *stored = source;  // no setter after it
        // The assignment alone must mark the record as changed, or this commit would leave the old
        // values in storage.
        transaction.Commit();
    }
    reopen();
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    ODM::DbRoadStationingExtentC extent(m_database.get(), false);
    const DbRoadStationingC* read = extent.CreateRefForUniqueId(stationingId).Ptr();
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(7u, read->GetSegmentNum());
    EXPECT_EQ(3, read->GetStationScopeId());
    EXPECT_EQ(-30, read->GetStationFrom());
    EXPECT_EQ(-10, read->GetStationTo());
    transaction.Commit();
    otherJob->Close();
}

TEST_F(DbRoadStationingTest, UnknownKeysSortByUniqueIdAndARecordWithoutItsFeaturesIsNotWritten)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    const DbFeatureRefC center = newFeature(*m_database, u"C", transaction);
    const DbFeatureRefC poly = newFeature(*m_database, u"P", transaction);
    std::vector<std::uint32_t> ids;
    // The segments are created as 2, 0, 1, so ids[0] is segment 2, ids[1] segment 0 and ids[2]
    // segment 1. The checkpoint in each pass comes before that record's id is read.
    for (std::uint32_t segment : {2u, 0u, 1u}) {
        DbRoadStationingC* stationing = newStationing(center, poly, segment, 1, std::int32_t(segment) * 100, 0);
        transaction.Checkpoint();
        ids.push_back(stationing->GetImpl()->get_unique_id());
    }
    transaction.Commit();

    transaction.Begin(false, true);
    // By segment the order is ids[1], ids[2], ids[0]. It differs from the order of creation, so
    // the check of key 3 can tell the two sorts apart.
    EXPECT_EQ((std::vector<std::uint32_t>{ids[1], ids[2], ids[0]}), stationings(DbRoadStationingC::SC_PolylineSegment));
    EXPECT_EQ(ids, stationings(3)) << "key 3 sorts by unique id";
    ODM::DbRoadStationEquationSortCriterionC equationKey(ODM::SO_Ascending, 2);
    // Looks only at the key the criterion holds: the unknown 2 has become 0. No equations are
    // stored for this.
    EXPECT_EQ(0, equationKey.GetImpl()->getSortKey()) << "equation key 2 sorts by unique id";
    transaction.Commit();

    // A stationing without its polyline is refused when the commit writes it.
    transaction.Begin(true, false);
    // Creating the record and setting only its centerline raises nothing; the missing polyline is
    // noticed at the commit.
    DbRoadStationingC* incomplete = DbRoadStationingC::CreateRoadStationing(m_database.get());
    incomplete->SetCenterline(center);
    std::string text;
    // The caller sees error 10005, and the cause, 40005, is found in the message text.
    EXPECT_EQ(10005u, dbErrorOf([&] { transaction.Commit(); }, &text));
    EXPECT_TRUE(OdmTest::carriesTextOf(text, 40005u)) << text;
    reopen();
    transaction.Begin(false, true);
    // Key 0 lists by unique id, so the three earlier records come back in order of creation; a
    // stored fourth would make the list longer.
    EXPECT_EQ(ids, stationings(0)) << "nothing more stored";
    transaction.Commit();
}

}  // namespace DbRoadStationingTests
