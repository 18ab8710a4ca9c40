// The record handles of a coordinate system's parts (reference ellipsoids,
// geoid and TESSEL models, map projections), one table over the families:
// names of 32 characters kept and 33 refused, creation only in a
// transaction of an open database, the orders of the sort keys (a key
// outside them sorts by key 0), the filter-taking operations over all
// records, the search by name, and an assignment onto a stored record
// written at commit. Then what belongs to projections alone: their
// parameter blocks, copies of them in the records, and the status filter.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbEllipsoidExtent.h"
#include "Api/ODM_DbGeoidModelExtent.h"
#include "Api/ODM_DbProjectionExtent.h"
#include "Api/ODM_DbTESSELModelExtent.h"
#include "Api/ODM_DbTransformationSetExtent.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using ODM::DbEllipsoidC;
using ODM::DbGeoidModelC;
using ODM::DbProjectionC;
using ODM::DbTESSELModelC;
using OdmTest::dbErrorOf;

// What differs between the families (their handle classes come with the
// kind): the create functions and one value attribute besides the name.
template <class Kind, auto Create, auto CreateFrom, auto Set, auto Get>
struct RowT : Kind {
    using Record = typename Kind::Record;
    // Both overloads forward to the static functions fixed as template arguments, so a typed test
    // can write create(database) or create(database, source) for a family without knowing what
    // that family calls its own function.
    static Record* create(ODM::DbDatabaseC* database) { return Create(database); }
    static Record* create(ODM::DbDatabaseC* database, Record* source) { return CreateFrom(database, source); }
    // Set and Get are member pointers, so the attribute behind them differs by row: the semi-major
    // axis for ellipsoids, a modification time for the other three. The tests pass and compare
    // plain doubles, which every row's pair has to accept and return exactly.
    static void setValue(Record& record, double value) { (record.*Set)(value); }
    static double valueOf(const Record& record) { return (record.*Get)(); }
};

// The create functions are overloaded, and an auto template parameter cannot be deduced from an
// overloaded name. The cast to this pointer type picks the overload that takes the database alone;
// CreateFromT picks the one that also takes a source record.
template <class Record>
using CreateT = Record* (*)(ODM::DbDatabaseC*);
template <class Record>
using CreateFromT = Record* (*)(ODM::DbDatabaseC*, Record*);

using EllipsoidRowT =
    RowT<ODM::DbEllipsoidKindT, CreateT<DbEllipsoidC>(&DbEllipsoidC::CreateEllipsoid),
         CreateFromT<DbEllipsoidC>(&DbEllipsoidC::CreateEllipsoid), &DbEllipsoidC::SetSemiMajorAxis,
         &DbEllipsoidC::GetSemiMajorAxis>;
using GeoidModelRowT =
    RowT<ODM::DbGeoidModelKindT, CreateT<DbGeoidModelC>(&DbGeoidModelC::CreateGeoidModel),
         CreateFromT<DbGeoidModelC>(&DbGeoidModelC::CreateGeoidModel), &DbGeoidModelC::SetLastModified,
         &DbGeoidModelC::GetLastModified>;
using TESSELModelRowT =
    RowT<ODM::DbTESSELModelKindT, CreateT<DbTESSELModelC>(&DbTESSELModelC::CreateTESSELModel),
         CreateFromT<DbTESSELModelC>(&DbTESSELModelC::CreateTESSELModel), &DbTESSELModelC::SetLastModified,
         &DbTESSELModelC::GetLastModified>;
using ProjectionRowT =
    RowT<ODM::DbProjectionKindT, CreateT<DbProjectionC>(&DbProjectionC::CreateProjection),
         CreateFromT<DbProjectionC>(&DbProjectionC::CreateProjection), &DbProjectionC::SetModificationTime,
         &DbProjectionC::GetModificationTime>;

// Shared base of the typed tests, instantiated once for each row type. It adds to the job fixture
// a way to commit named records and a way to read the names behind an iterator, which together let
// a test state an expected order as a list of names.
template <class Row>
class CoordinateSystemFamilyTest : public OdmTest::DbJobFixture {
protected:
    using Record = typename Row::Record;

    // Commits one record per name, in that order; their unique ids.
    std::vector<unsigned long> store(const std::vector<std::u16string>& names)
    {
        // This helper runs a whole transaction of its own, from Begin to Commit, so a test calls
        // it before it begins one itself. Begin(true, false) is the form used here wherever
        // records are written; the tests that just read use Begin(false, true).
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        std::vector<Record*> made;
        for (std::size_t i = 0; i < names.size(); ++i) {
            Record* record = Row::create(m_database.get());
            record->SetName(names[i].c_str());
            // The value is the position in the list, so for the names c, a, b the records carry
            // 0.0, 1.0 and 2.0.
            Row::setValue(*record, double(i));
            made.push_back(record);
        }
        // The ids are read after the checkpoint and before the commit, while the transaction in
        // which the raw pointers were obtained is still open. Callers keep the ids instead of the
        // pointers and look the records up again later.
        transaction.Checkpoint();
        std::vector<unsigned long> ids;
        for (const Record* record : made) {
            ids.push_back(record->GetUniqueId());
        }
        transaction.Commit();
        return ids;
    }

    // Reads the iterator to its end, so it has to be set up again before it can deliver anything
    // more. The names are copied into strings and do not depend on the element reference, which
    // moves on with every step.
    static std::vector<std::u16string> namesOf(typename Row::Iterator& iterator)
    {
        std::vector<std::u16string> names;
        typename Row::Ref element;
        while (iterator.Next(element)) {
            names.emplace_back(element->GetName());
        }
        return names;
    }
};

using Families = ::testing::Types<EllipsoidRowT, GeoidModelRowT, TESSELModelRowT, ProjectionRowT>;
// Each TYPED_TEST below is compiled and run once per row, with TypeParam as the row. The fixture
// is then a dependent base class, which is why its members are reached through this-> in the typed
// tests.
TYPED_TEST_SUITE(CoordinateSystemFamilyTest, Families);

TYPED_TEST(CoordinateSystemFamilyTest, NamesOfThirtyTwoCharactersAreKeptAndLongerOnesRefused)
{
    typename TypeParam::Record record;
    EXPECT_EQ(std::u16string(record.GetName()), u"") << "a new record has no name";
    EXPECT_EQ(TypeParam::valueOf(record), 0.0);
    // The letter é takes one UTF-16 unit but two bytes in UTF-8. The 32 of them would be 64 bytes
    // there, so keeping this name shows that the limit counts characters and not encoded bytes.
    const std::u16string full(32, u'\u00E9');
    record.SetName(full.c_str());
    EXPECT_EQ(std::u16string(record.GetName()), full);
    // One character more, 33 in all, must raise 20027, the code for a string above the attribute's
    // size. The next check makes sure that the refused call neither cut the new name to fit nor
    // cleared the old one.
    EXPECT_EQ(dbErrorOf([&] { record.SetName((full + u"x").c_str()); }), 20027u);
    EXPECT_EQ(std::u16string(record.GetName()), full);
}

TYPED_TEST(CoordinateSystemFamilyTest, RecordsAreCreatedAndReadOnlyInATransactionOfAnOpenDatabase)
{
    // No transaction has begun yet, so creation has to fail with 20047, the code for a transaction
    // that is not active.
    EXPECT_EQ(dbErrorOf([&] { (void)TypeParam::create(this->m_database.get()); }), 20047u);
    // Constructing the extent and the iterator is allowed without a transaction. The error is
    // expected at the first operation that goes to the records, here SetupIterator and Count.
    typename TypeParam::Extent extent(this->m_database.get(), false);
    typename TypeParam::Iterator iterator;
    EXPECT_EQ(dbErrorOf([&] { extent.SetupIterator(nullptr, iterator); }), 20047u);
    EXPECT_EQ(dbErrorOf([&] { (void)extent.Count(nullptr, nullptr, nullptr); }), 20047u);

    // This database is constructed from a name and not opened. With a transaction now active,
    // 20047 is ruled out, so the 30018 expected below has to come from the state of the database.
    // The transaction must still commit after the refused creation.
    ODM::DbDatabaseC closed("Closed");
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    EXPECT_EQ(dbErrorOf([&] { (void)TypeParam::create(&closed); }), 30018u);
    transaction.Commit();
}

TYPED_TEST(CoordinateSystemFamilyTest, SortKeysOrderByCreationOrNameAndAnyOtherKeyByCreation)
{
    // The creation order c, a, b differs from the name order a, b, c, so the result shows which of
    // the two a key used.
    const std::vector<unsigned long> ids = this->store({u"c", u"a", u"b"});
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    typename TypeParam::Extent extent(this->m_database.get(), false);
    struct CaseT {
        // Keys 0 and 2 give the creation order and key 1 the name order. The negative keys check
        // that a value outside the known ones falls back to key 0 instead of failing; the last is
        // the smallest 32-bit integer, written as a difference because its magnitude does not fit
        // a positive int literal.
        std::int32_t key;
        std::vector<std::u16string> order;
    } const cases[] = {{0, {u"c", u"a", u"b"}},  {1, {u"a", u"b", u"c"}},         {2, {u"c", u"a", u"b"}},
                       {-1, {u"c", u"a", u"b"}}, {-2147483647 - 1, {u"c", u"a", u"b"}}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.key);
        typename TypeParam::SortCriterion sort(ODM::SO_Ascending, c.key);
        typename TypeParam::Iterator iterator;
        // The same iterator is filled twice, first by SetupIterator and then by Select. namesOf
        // has exhausted it in between, so the second comparison also shows that Select starts it
        // afresh.
        extent.SetupIterator(&sort, iterator);
        EXPECT_EQ(this->namesOf(iterator), c.order);
        extent.Select(nullptr, &sort, iterator, nullptr);
        EXPECT_EQ(this->namesOf(iterator), c.order) << "no filter: every record";
        // Without a filter the single element is the first one in sort order: c for key 0, a for
        // key 1.
        EXPECT_EQ(std::u16string(extent.SelectElement(nullptr, &sort, nullptr)->GetName()), c.order.front());
    }
    EXPECT_EQ(extent.Count(nullptr, nullptr, nullptr), 3u);
    EXPECT_TRUE(extent.ExistsElement(nullptr, nullptr, nullptr));
    // ids follows the order of creation and not that of the names, so index 1 belongs to a.
    EXPECT_EQ(extent.CreateRefForUniqueId(ids[1])->GetName(), std::u16string(u"a"));
    transaction.Commit();
}

TYPED_TEST(CoordinateSystemFamilyTest, FindByNameStandsOnTheRecordOfThatNameOnly)
{
    // Alpha and alpha differ in case alone. Finding ids[1] for the first therefore shows that the
    // comparison distinguishes case, as does the failed search for ALPHA further down.
    const std::vector<unsigned long> ids = this->store({u"Zeta", u"Alpha", u"alpha"});
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    typename TypeParam::Extent extent(this->m_database.get(), false);
    typename TypeParam::Iterator iterator;
    const typename TypeParam::SortCriterion byName(ODM::SO_Ascending, 1);
    // The record searched for is a local object that serves as a pattern. With the criterion on
    // key 1 its name is what gets compared, so no other attribute is filled in.
    typename TypeParam::Record wanted;
    wanted.SetName(u"Alpha");
    // Find needs an iterator that has been set up before; on a fresh one it must raise 20009, the
    // code for an invalid iterator. The setup that follows passes no sort criterion, since the one
    // for the search goes to Find itself.
    EXPECT_EQ(dbErrorOf([&] { (void)extent.Find(iterator, wanted, &byName, ODM::CT_Equal, nullptr); }), 20009u);
    extent.SetupIterator(nullptr, iterator);
    ASSERT_TRUE(extent.Find(iterator, wanted, &byName, ODM::CT_Equal, nullptr));
    EXPECT_EQ(iterator.GetElement()->GetUniqueId(), ids[1]);
    typename TypeParam::Record missing;
    missing.SetName(u"ALPHA");
    EXPECT_FALSE(extent.Find(iterator, missing, &byName, ODM::CT_Equal, nullptr));
    EXPECT_EQ(iterator.GetElement()->GetUniqueId(), ids[1]) << "the iterator stays where it was";
    transaction.Commit();
}

TYPED_TEST(CoordinateSystemFamilyTest, AnAssignmentOntoAStoredRecordIsWrittenAtCommit)
{
    const std::vector<unsigned long> ids = this->store({u"old"});
    // The source is a plain local object, filled before any transaction begins. Creating a record
    // through the database is what needs a transaction, not constructing or changing one like
    // this.
    typename TypeParam::Record source;
    source.SetName(u"new");
    TypeParam::setValue(source, 7.5);

    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    typename TypeParam::Extent extent(this->m_database.get(), false);
    // The raw pointer is taken from a temporary reference and used within the same transaction.
    // Assigning through it must change the stored record in place: no call marks it as modified,
    // yet the commit has to write it.
    typename TypeParam::Record* stored = extent.CreateRefForUniqueId(ids[0]).Ptr();
    ASSERT_NE(stored, nullptr);
    *stored = source;
    transaction.Commit();

    // The database is reopened before the values are compared, so that the check concerns what the
    // commit stored. The extent from before is used again afterwards, and the id still has to lead
    // to the record.
    this->reopen();
    transaction.Begin(false, true);
    const typename TypeParam::Record* read = extent.CreateRefForUniqueId(ids[0]).Ptr();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::u16string(read->GetName()), u"new");
    EXPECT_EQ(TypeParam::valueOf(*read), 7.5);
    transaction.Commit();
}

TYPED_TEST(CoordinateSystemFamilyTest, ACreatedCopyIsIndependentOfItsSource)
{
    typename TypeParam::Record source;
    source.SetName(u"source");
    TypeParam::setValue(source, 3.25);
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    typename TypeParam::Record* copy = TypeParam::create(this->m_database.get(), &source);
    // The source is renamed after the creation. If the new record shared its data instead of
    // copying it, the copy would now read "changed".
    source.SetName(u"changed");
    EXPECT_EQ(std::u16string(copy->GetName()), u"source");
    EXPECT_EQ(TypeParam::valueOf(*copy), 3.25);
    // Clone hands its result over to the caller, hence the unique_ptr. The created record gets no
    // such owner here, as the test does not delete it.
    const std::unique_ptr<typename TypeParam::Record> clone(copy->Clone());
    EXPECT_EQ(std::u16string(clone->GetName()), u"source");
    transaction.Commit();
}

// Statuses and file names of the kinds that have them.
TEST(DbEllipsoidRecord, StatusBitsAreSetThenCleared)
{
    DbEllipsoidC ellipsoid(u"Bessel", 6377397.155, 1 / 299.1528128, 0.0, 0);
    // The first argument names bits to set, the second bits to clear, and the clearing comes last.
    // Starting from 0, setting 0x03 gives 0x03; setting 0x04 gives 0x07 and clearing 0x01 leaves
    // 0x06. In the third call 0x01 is set and cleared again, so 0x06 stays; the reverse order
    // would end in 0x07.
    ellipsoid.ModifyStatus(0x03, 0);
    ellipsoid.ModifyStatus(0x04, 0x01);
    EXPECT_EQ(ellipsoid.GetStatus(), 0x06);
    ellipsoid.ModifyStatus(0x01, 0x01);
    EXPECT_EQ(ellipsoid.GetStatus(), 0x06) << "a bit named in both ends cleared";
    // The constructor applies the same limit of 32 characters as SetName and reports the same
    // code.
    EXPECT_EQ(dbErrorOf([] { DbEllipsoidC(std::u16string(33, u'e').c_str(), 0, 0, 0, 0); }), 20027u);
}

TEST(DbModelRecords, FileNamesTakeTwoHundredFortyBytesAndNullEmptiesThem)
{
    DbGeoidModelC geoid;
    EXPECT_EQ(geoid.GetSystemKind(), 2);
    EXPECT_EQ(geoid.GetDatumKind(), 0);
    DbTESSELModelC tessel;
    const std::string full(240, 'f');
    // Each row binds a setter and its getter to one of the two records above. The lambdas capture
    // those records by reference, so the rows work on shared objects and the loop has to leave
    // each name empty when it is done.
    struct CaseT {
        const char* what;
        std::function<void(const char*)> set;
        std::function<const char*()> get;
    } const cases[] = {
        {"geoid file", [&](const char* n) { geoid.SetFileName(n); }, [&] { return geoid.GetFileName(); }},
        {"TESSEL file", [&](const char* n) { tessel.SetFileName(n); }, [&] { return tessel.GetFileName(); }},
        {"TESSEL original file", [&](const char* n) { tessel.SetOriginalFileName(n); },
         [&] { return tessel.GetOriginalFileName(); }},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(full.c_str());
        EXPECT_EQ(std::string(c.get()), full);
        // With 241 bytes the call is refused and the 240 stored before stay. Passing null, by
        // contrast, is a valid way to clear the name, and the getter then returns an empty string
        // and not a null pointer.
        EXPECT_EQ(dbErrorOf([&] { c.set((full + "g").c_str()); }), 20027u);
        EXPECT_EQ(std::string(c.get()), full);
        c.set(nullptr);
        EXPECT_STREQ(c.get(), "");
    }
    tessel.SetFileName("a.tsl");
    tessel.SetOriginalFileName("b.txt");
    EXPECT_STREQ(tessel.GetFileName(), "a.tsl") << "the two names are independent";
}

// Projections and their parameter blocks.
class DbProjectionTest : public OdmTest::DbJobFixture {};

TEST(DbProjectionParameters, BlocksHaveTheirKindsDefaultsAndCopiesAreIndependent)
{
    const ODM::DbTransverseMercatorPrjParamC tm;
    EXPECT_EQ(tm.GetProjectionKind(), ODM::PRJ_TransverseMercator);
    EXPECT_EQ(tm.GetScale0(), 0.0) << "no scale of 1 by default";
    EXPECT_EQ(tm.GetZoneWidth(), 0.0);
    const ODM::DbRectifiedSkewedOrthoPrjParamC rso;
    EXPECT_EQ(rso.GetProjectionKind(), ODM::PRJ_RectifiedSkewedOrtho);
    EXPECT_TRUE(rso.GetRectify());
    EXPECT_EQ(rso.GetAngleChoice(), 0);
    const ODM::DbCustomizedPrjParamC swiss(ODM::DbCustomizedPrjParamC::CustomizedPrjKindT(13));
    EXPECT_EQ(swiss.GetProjectionKind(), ODM::PRJ_Customized);
    EXPECT_EQ(swiss.GetCustPrjKind(), 13);
    EXPECT_EQ(ODM::DbCustomizedPrjParamC().GetCustPrjKind(), 0);
    ODM::DbUtmPrjParamC utm;
    // The largest 16-bit value comes back unchanged, so the block stores the number as given and
    // does not limit it to the 60 zones that UTM has.
    utm.SetZoneNumber(65535);
    EXPECT_EQ(utm.GetZoneNumber(), 65535);

    ODM::DbLambertPrjParamC lambert;
    lambert.SetPhi(0.8);
    lambert.SetScale(0.9998);
    // Clone returns the base type, and the caller owns the result. The dynamic_cast shows that the
    // copy kept its concrete class; lambertClone is just a view of the object that the unique_ptr
    // deletes.
    const std::unique_ptr<ODM::DbProjectionParamC> clone(lambert.Clone());
    auto* lambertClone = dynamic_cast<ODM::DbLambertPrjParamC*>(clone.get());
    ASSERT_NE(lambertClone, nullptr);
    // Changing the clone must not reach the original, whose angle stays 0.8, while the untouched
    // scale of 0.9998 shows that the clone did take over the values.
    lambertClone->SetPhi(0.1);
    EXPECT_EQ(lambert.GetPhi(), 0.8);
    EXPECT_EQ(lambertClone->GetScale(), 0.9998);
    ODM::DbLambertPrjParamC assigned;
    assigned = lambert;
    EXPECT_EQ(assigned.GetPhi(), 0.8);
}

TEST_F(DbProjectionTest, ARecordHoldsACopyOfEveryBlockItIsGiven)
{
    // A new record holds a block of the undefined kind and not a null pointer, so its parameters
    // can be read before any have been set.
    DbProjectionC fresh;
    EXPECT_EQ(fresh.GetProjectionKind(), ODM::PRJ_Undefined);
    EXPECT_NE(dynamic_cast<const ODM::DbUndefinedPrjParamC*>(fresh.GetProjectionParameters()), nullptr);

    ODM::DbTransverseMercatorPrjParamC block;
    block.SetScale0(0.9996);
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    DbProjectionC* first = DbProjectionC::CreateProjection(m_database.get());
    DbProjectionC* second = DbProjectionC::CreateProjection(m_database.get());
    first->SetName(u"first");
    second->SetName(u"second");
    first->SetProjectionParameters(&block);
    second->SetProjectionParameters(&block);
    // The block handed to both records is changed after the fact. Both must still read 0.9996,
    // which shows that neither kept a pointer to the caller's object and that the records do not
    // depend on its lifetime.
    block.SetScale0(2.0);
    for (const DbProjectionC* record : {first, second}) {
        const auto* held = dynamic_cast<const ODM::DbTransverseMercatorPrjParamC*>(record->GetProjectionParameters());
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->GetScale0(), 0.9996);
    }
    // Its own block: unchanged.
    first->SetProjectionParameters(first->GetProjectionParameters());
    // The block passed in was the one the record owns. A setter that released the old block before
    // copying the new one would read freed memory here, so the copy has to come first or the case
    // has to be recognised.
    EXPECT_EQ(dynamic_cast<const ODM::DbTransverseMercatorPrjParamC*>(first->GetProjectionParameters())->GetScale0(),
              0.9996);
    // Null is accepted as a way to take the parameters away: the record goes back to the undefined
    // kind it had when new.
    second->SetProjectionParameters(nullptr);
    EXPECT_EQ(second->GetProjectionKind(), ODM::PRJ_Undefined);

    ODM::DbLambertPrjParamC lambert;
    lambert.SetPhi(0.7);
    // The assignment below changes the kind of the block, from transverse Mercator to Lambert.
    // Copying values into the existing block would not be enough; the record has to replace it
    // with a copy of the right class.
    const DbProjectionC lambertRecord(u"L", 1.0, 0, &lambert);
    *first = lambertRecord;
    EXPECT_EQ(first->GetProjectionKind(), ODM::PRJ_Lambert);
    EXPECT_EQ(dynamic_cast<const ODM::DbLambertPrjParamC*>(first->GetProjectionParameters())->GetPhi(), 0.7);
    transaction.Commit();
}

// A copy of a stored projection is a new record's source: renamed and
// created, it is written with the stored one's block beside it (which keeps
// its name and block), and a set made with it reads it back.
TEST_F(DbProjectionTest, ACopyOfAStoredProjectionCreatesANewRecordWithItsBlock)
{
    ODM::DbTransverseMercatorPrjParamC block;
    block.SetFalseE(500000.0);
    block.SetFalseN(0.0);
    block.SetLambda0(0.157079632679490);
    block.SetPhi0(0.0);
    block.SetScale0(0.9996);
    block.SetZoneWidth(0.104719755119660);
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    DbProjectionC* stored = DbProjectionC::CreateProjection(m_database.get());
    stored->SetName(u"TM9");
    stored->SetProjectionParameters(&block);
    transaction.Commit();
    // After reopening, the source of the copy is a projection read from the database and no longer
    // the object filled above.
    reopen();

    ODM::DbProjectionExtentC extent(m_database.get(), false);
    transaction.Begin(true, false);
    {
        // The inner scope ends the iterator, the reference and the local copy before the
        // transaction is committed.
        ODM::DbProjectionIteratorC iterator;
        extent.SetupIterator(nullptr, iterator);
        ODM::DbProjectionRefC source;
        ASSERT_TRUE(iterator.Next(source));
        // The copy is a local record apart from the stored one, so the new name does not touch
        // TM9. The final list, with both names in it, confirms this.
        DbProjectionC copy(*source.Ptr());
        copy.SetName(u"TM9 copy");
        DbProjectionC* created = DbProjectionC::CreateProjection(m_database.get(), &copy);
        ODM::DbTransformationSetC* set = ODM::DbTransformationSetC::CreateTransformationSet(m_database.get());
        set->SetName(u"S");
        set->SetProjection(ODM::DbProjectionRefC(created));
    }
    transaction.Commit();
    reopen();

    transaction.Begin(false, true);
    ODM::DbProjectionIteratorC iterator;
    extent.SetupIterator(nullptr, iterator);
    std::vector<std::u16string> names;
    ODM::DbProjectionRefC read;
    while (iterator.Next(read)) {
        names.emplace_back(read->GetName());
        const auto* held = dynamic_cast<const ODM::DbTransverseMercatorPrjParamC*>(read->GetProjectionParameters());
        // The name has already been appended at this point, so names.size() in the message is the
        // number of the projection counted from one.
        ASSERT_NE(held, nullptr) << "the block of " << names.size() << " read back undefined";
        EXPECT_EQ(held->GetFalseE(), 500000.0);
        EXPECT_EQ(held->GetLambda0(), 0.157079632679490);
        EXPECT_EQ(held->GetScale0(), 0.9996);
        EXPECT_EQ(held->GetZoneWidth(), 0.104719755119660);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"TM9", u"TM9 copy"}));
    ODM::DbTransformationSetIteratorC sets;
    // The extent is a temporary that is gone at the end of this statement, while the iterator it
    // set up is used in the lines that follow.
    ODM::DbTransformationSetExtentC(m_database.get(), false).SetupIterator(nullptr, sets);
    ODM::DbTransformationSetRefC set;
    ASSERT_TRUE(sets.Next(set));
    const ODM::DbProjectionRefC held = set->GetProjection();
    ASSERT_FALSE(held.IsNull()) << "the set's projection";
    EXPECT_EQ(std::u16string(held->GetName()), u"TM9 copy");
    EXPECT_EQ(held->GetProjectionKind(), ODM::PRJ_TransverseMercator);
    transaction.Commit();
}

TEST_F(DbProjectionTest, TheStatusFilterSelectsByItsMasksAndAListTakesOneOfIt)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    // The four combinations of two bits, one projection for each, so that every mask below has
    // records that match and, apart from the default filter, records that do not.
    const std::uint8_t statuses[] = {0x00, 0x01, 0x02, 0x03};
    std::vector<unsigned long> ids;
    for (const std::uint8_t status : statuses) {
        DbProjectionC* projection = DbProjectionC::CreateProjection(m_database.get());
        // The names run from a to d. The sum of a character and a number is an int, hence the cast
        // back to a character.
        projection->SetName(std::u16string(1, char16_t(u'a' + status)).c_str());
        projection->ModifyStatus(status, 0);
        transaction.Checkpoint();
        ids.push_back(projection->GetUniqueId());
    }
    transaction.Commit();

    transaction.Begin(false, true);
    ODM::DbProjectionExtentC extent(m_database.get(), false);
    // Returns the ids that a filter lets through, in the order of iteration, and checks on the way
    // that Count agrees with Select for the same filter. A null filter means all records.
    auto selected = [&](ODM::DbProjectionFilterC* filter) {
        ODM::DbProjectionIteratorC iterator;
        extent.Select(filter, nullptr, iterator, nullptr);
        std::vector<unsigned long> found;
        ODM::DbProjectionRefC element;
        while (iterator.Next(element)) {
            found.push_back(element->GetUniqueId());
        }
        EXPECT_EQ(extent.Count(filter, nullptr, nullptr), found.size());
        return found;
    };
    // The first mask lists bits that must be set, the second bits that must be clear. Here 0x02
    // must be clear, which holds for 0x00 and 0x01 and so gives the first two ids.
    ODM::DbPrjStatusFilterC offered(0, 0x02);
    ODM::DbPrjStatusFilterC marked(0x02, 0);
    // All bits of the mask are required, not just one of them: 0x01 and 0x02 each have half of
    // 0x03 and are left out. A filter with default masks demands nothing and selects all four.
    ODM::DbPrjStatusFilterC both(0x03, 0);
    ODM::DbPrjStatusFilterC all;
    EXPECT_EQ(selected(&offered), (std::vector<unsigned long>{ids[0], ids[1]}));
    EXPECT_EQ(selected(&marked), (std::vector<unsigned long>{ids[2], ids[3]}));
    EXPECT_EQ(selected(&both), std::vector<unsigned long>{ids[3]});
    EXPECT_EQ(selected(&all), ids);
    EXPECT_EQ(selected(nullptr), ids);
    EXPECT_FALSE(extent.ExistsElement(&both, nullptr, nullptr) && selected(&both).empty());
    EXPECT_EQ(extent.SelectElement(&marked, nullptr, nullptr)->GetUniqueId(), ids[2]);

    ODM::DbProjectionFilterListC list;
    // A list is itself a filter and can be passed to Select. It takes one status filter: a second
    // is refused with 20023 although its masks differ, and null with 20014. Neither refusal may
    // disturb what the list already holds.
    list.AppendFilter(&offered);
    EXPECT_EQ(selected(&list), selected(&offered));
    EXPECT_EQ(dbErrorOf([&] { list.AppendFilter(&marked); }), 20023u);
    EXPECT_EQ(dbErrorOf([&] { list.AppendFilter(nullptr); }), 20014u);
    // The list returns the very address it was given, so it refers to the filter and does not copy
    // it. The filter has to outlive the list, which holds here because it is declared first and
    // destroyed last.
    EXPECT_EQ(list.GetFirstFilter(), &offered);
    EXPECT_EQ(list.GetNextFilter(), nullptr);
    const std::unique_ptr<ODM::DbPrjStatusFilterC> copy(offered.Clone());
    EXPECT_EQ(copy->GetNegativeMask(), 0x02);
    transaction.Commit();
}

}  // namespace
