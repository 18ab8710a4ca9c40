/*
 * Checks the application record of a job from a caller's side: what is stored and read back, which
 * values are refused, how extents filter and sort, when two records are equal and what assignment
 * does. Most tests create applications in an update transaction, commit, and read them in a later
 * one, since unique ids and the stored state exist only then. Expected results are worked out
 * beside the tested code, by a rule written into the test or by GSL, and refusals are compared by
 * error number, with 0 standing for no error. After a refusal the tests also look at the record,
 * which has to be as it was.
 */
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbFeatureResultSet.h"
#include "Api/ODM_DbRexaInstrumentSetupRef.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gsl/gsl_math.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using ODM::DbApplDomainFilterC;
using ODM::DbApplicationC;
using ODM::DbApplicationExtentC;
using ODM::DbApplicationFilterListC;
using ODM::DbApplicationIteratorC;
using ODM::DbApplicationRefC;
using ODM::DbApplicationSortCriterionC;
using ODM::DbApplTypeFilterC;
using ODM::DbGenericResultC;
using ODM::DbVariantC;
using ODM::VariantC;
using OdmTest::dbErrorOf;
using DomainT = DbApplicationC::ApplDomainKindT;

class DbApplicationTest : public OdmTest::DbJobFixture {
protected:
    // The job's only application (unique ids are given at commit).
    const DbApplicationC* onlyApplication()
    {
        // Needs an open transaction. The pointer outlives the local iterator and reference, and
        // the tests use it only within the transaction they fetched it in.
        DbApplicationExtentC extent(m_database.get(), false);
        EXPECT_EQ(extent.Cardinality(), 1u);
        DbApplicationIteratorC iterator;
        extent.SetupIterator(nullptr, iterator);
        DbApplicationRefC element;
        // A failed EXPECT does not stop the test, so an empty job gives null here and the callers
        // assert the pointer before using it.
        return iterator.Next(element) ? element.Ptr() : nullptr;
    }

    // The unique ids of what `select` leaves in a fresh iterator, in order.
    std::vector<unsigned long> selected(const std::function<void(DbApplicationIteratorC&)>& select)
    {
        // Taking a function lets the same loop serve Select with its filters and SetupIterator
        // with a sort criterion.
        DbApplicationIteratorC iterator;
        select(iterator);
        std::vector<unsigned long> ids;
        DbApplicationRefC element;
        while (iterator.Next(element)) {
            ids.push_back(element->GetUniqueId());
        }
        return ids;
    }
};

TEST_F(DbApplicationTest, AnApplicationIsStoredWithItsBlocksAndReadBack)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    DbApplicationC source(u"survey", DomainT{3}, 10001);
    DbApplicationC* application = DbApplicationC::CreateApplication(m_database.get(), &source);
    application->SetVersion(7);
    // The first mask is set and the second then cleared: 0x3 sets bits 0 and 1, 0x1 takes bit 0
    // away again, which leaves 0x2.
    application->ModifyApplInfoFlag(0x3, 0x1);
    application->ModifyLinkedObjectStatus(0x10, 0);
    // Both times are exact in binary, 1000.25 and 1001.5, so the values read back can be compared
    // with plain equality.
    application->SetCreationTime(1000.25);
    application->SetModificationTime(1001.5);
    // The first call creates the block under the given name. A later call returns the same block
    // whatever name it is given, so "ignored" leaves the result type at "settings".
    DbGenericResultC* settings = application->GetGenericSettings("settings");
    EXPECT_EQ(application->GetGenericSettings("ignored"), settings);
    EXPECT_STREQ(settings->GetResultType(), "settings");
    settings->SetVariant("k", DbVariantC(VariantC::VT_Double, 2.5, VariantC::PQ_Length));
    // Peek does not create a block, unlike the Get call above, so the result block is still
    // missing here and after reading back.
    EXPECT_EQ(application->PeekGenericResult(), nullptr);
    EXPECT_FALSE(application->HasFeatureResults()) << "not stored yet";
    // The reads below run in the transaction that commitAndReopen leaves open, which is why the
    // test ends with a Commit but has no second Begin.
    commitAndReopen(transaction);
    const DbApplicationC* read = onlyApplication();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::u16string(read->GetApplId()), u"survey");
    EXPECT_EQ(read->GetApplDomainKind(), DomainT{3});
    EXPECT_EQ(read->GetApplType(), 10001u);
    EXPECT_EQ(read->GetVersion(), 7u);
    EXPECT_EQ(read->GetApplInfoFlag(), 0x2u) << "a bit named in both masks ends cleared";
    EXPECT_EQ(read->GetLinkedObjectStatus(), 0x10u);
    EXPECT_EQ(read->GetCreationTime(), 1000.25);
    EXPECT_EQ(read->GetModificationTime(), 1001.5);
    const DbGenericResultC* readSettings = read->PeekGenericSettings();
    ASSERT_NE(readSettings, nullptr);
    DbVariantC value;
    ASSERT_TRUE(readSettings->GetVariant("k", value));
    EXPECT_EQ(value.GetDoubleVal(), 2.5);
    EXPECT_EQ(read->PeekGenericResult(), nullptr);
    EXPECT_TRUE(read->GetInstrumentInfo().IsNull());
    EXPECT_TRUE(read->GetInstrumentSetup().IsNull());
    EXPECT_FALSE(read->HasFeatureResults());
    // A stored application without feature results still hands out a set, an empty one, so the set
    // can be used without a check of HasFeatureResults.
    EXPECT_TRUE(read->GetFeatureResultSet()->IsEmpty());
    transaction.Commit();
}

TEST_F(DbApplicationTest, TheSystemsTypesAreKeptAndFreeTypesAreGivenOnly)
{
    // The type the record is constructed with, the one then given to SetApplType, and whether that
    // is accepted.
    struct CaseT {
        const char* what;
        unsigned long constructed;
        unsigned long given;
        bool accepted;
    };
    // Types from 15000 to 65535 are free and may be given to a record of type 0 or of another free
    // type. In the last row 0x100003A98 is 2^32 + 15000, so a check made after cutting the value
    // to 32 bits would let it pass. The row counts on an unsigned long of more than 32 bits.
    const CaseT cases[] = {
        {"a free type on a record of type 0", 0, 15000, true},
        {"the highest free type", 0, 65535, true},
        {"another free type on a free type", 15000, 20000, true},
        {"a free type on a system type", 10001, 20000, false},
        {"a system type on type 0", 0, 14999, false},
        {"past the highest type", 0, 65536, false},
        {"a type whose low 32 bits would be free", 0, 0x100003A98ul, false},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own record, so one case cannot influence the next. The constructor
        // takes system types such as 10001, which SetApplType refuses.
        DbApplicationC application(DomainT{1}, c.constructed);
        EXPECT_EQ(dbErrorOf([&] { application.SetApplType(c.given); }), c.accepted ? 0u : 20051u);
        // After a refusal the record still has the type it was constructed with.
        EXPECT_EQ(application.GetApplType(), c.accepted ? c.given : c.constructed);
    }
    EXPECT_EQ(dbErrorOf([] { DbApplicationC(DomainT{0}, 65536); }), 20051u);
    // The low 32 bits are 1, a type the constructor accepts below, so the whole value has to be
    // checked and not its lower half.
    EXPECT_EQ(dbErrorOf([] { DbApplicationC(DomainT{0}, 0x100000001ul); }), 20051u);
    // The longest id has 32 characters. One more is refused with 20027 by the constructor and by
    // SetApplId alike, and the setter then leaves the old id in place.
    const std::u16string id32(32, u'x');
    EXPECT_EQ(dbErrorOf([&] { DbApplicationC(id32.c_str(), DomainT{0}, 1); }), 0u);
    EXPECT_EQ(dbErrorOf([&] { DbApplicationC((id32 + u"y").c_str(), DomainT{0}, 1); }), 20027u);
    DbApplicationC named(u"kept", DomainT{0}, 1);
    EXPECT_EQ(dbErrorOf([&] { named.SetApplId((id32 + u"y").c_str()); }), 20027u);
    EXPECT_EQ(std::u16string(named.GetApplId()), u"kept");
}

// Fixed pseudo-random applications, then every filter of a table against
// the same rule worked out on the values the test chose.
TEST_F(DbApplicationTest, FiltersSelectWhatTheirRuleSaysAndSortKeysOrder)
{
    // What the filters and sort keys look at, copied into plain values so that the expectations
    // below need no call to the code under test.
    struct AppT {
        unsigned long uniqueId;
        unsigned long type;
        unsigned domain;
        double created;
    };
    // Four types below 15000 and three free ones, among them the lowest and the highest free type.
    const unsigned long types[] = {10001, 10011, 10021, 10040, 15000, 20000, 65535};
    std::vector<AppT> apps;
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    unsigned state = 12345;
    for (int i = 0; i < 60; ++i) {
        // Unsigned arithmetic wraps around, so the fixed start value gives the same sequence on
        // each run. The values are taken from higher bits because the lowest bits of such a
        // generator repeat after a few steps.
        state = state * 1103515245u + 12345u;
        const unsigned long type = types[(state >> 8) % std::size(types)];
        // Domains run from 0 to 3, which are the bits the masks of the filter table use.
        const unsigned domain = (state >> 16) % 4;
        DbApplicationC source(u"run", DomainT(domain), type);
        DbApplicationC* application = DbApplicationC::CreateApplication(m_database.get(), &source);
        application->SetCreationTime(static_cast<double>((state >> 4) % 1000));
    }
    // The unique ids are given at commit, so the model has to be read in a new transaction.
    transaction.Commit();
    transaction.Begin(false, true);
    DbApplicationExtentC extent(m_database.get(), false);
    // The model: what was stored, as read back one by one.
    {
        DbApplicationIteratorC iterator;
        extent.SetupIterator(nullptr, iterator);
        DbApplicationRefC element;
        while (iterator.Next(element)) {
            const DbApplicationC* read = element.Ptr();
            apps.push_back({read->GetUniqueId(), read->GetApplType(), static_cast<unsigned>(read->GetApplDomainKind()),
                            read->GetCreationTime()});
        }
    }
    ASSERT_EQ(apps.size(), 60u);
    // A selection without a sort criterion is expected in ascending order of unique ids, so the
    // model is put into that order once and the filter cases keep it.
    std::sort(apps.begin(), apps.end(), [](const AppT& a, const AppT& b) { return a.uniqueId < b.uniqueId; });

    // typeFilter and domainFilter say whether the filter is in the list at all, which is a
    // different case from a filter that is there but names nothing.
    struct FilterCaseT {
        const char* what;
        std::vector<unsigned long> types;  // empty: no type filter
        bool typeFilter;
        bool typeExclusion;
        unsigned long domainMask;
        bool domainFilter;
        bool domainExclusion;
    };
    const FilterCaseT cases[] = {
        {"one type", {10001}, true, false, 0, false, false},
        {"two types, one twice", {10040, 20000, 10040}, true, false, 0, false, false},
        {"all but two types", {10001, 65535}, true, true, 0, false, false},
        {"an empty type list", {}, true, false, 0, false, false},
        {"an empty type list excluding", {}, true, true, 0, false, false},
        {"domains 0 and 2", {}, false, false, 0x5, true, false},
        {"all domains excluded", {}, false, false, 0xF, true, true},
        {"domain mask 0", {}, false, false, 0, true, false},
        {"domain mask 0 excluding", {}, false, false, 0, true, true},
        {"types and domains together", {10011, 15000, 20000}, true, false, 0x2, true, true},
    };
    for (const FilterCaseT& c : cases) {
        SCOPED_TRACE(c.what);
        DbApplTypeFilterC typeFilter;
        for (unsigned long type : c.types) {
            typeFilter.AppendApplicationType(type);
        }
        typeFilter.SetExclusionMode(c.typeExclusion);
        DbApplDomainFilterC domainFilter(c.domainMask, c.domainExclusion);
        DbApplicationFilterListC list;
        // Filters in one list must all pass. A case without either kind leaves that filter out
        // instead of adding an empty one.
        if (c.typeFilter) {
            list.AppendFilter(&typeFilter);
        }
        if (c.domainFilter) {
            list.AppendFilter(&domainFilter);
        }
        std::vector<unsigned long> expected;
        for (const AppT& app : apps) {
            const bool typeListed = std::find(c.types.begin(), c.types.end(), app.type) != c.types.end();
            // An empty type list passes everything in both modes. Otherwise an application passes
            // if being listed differs from the exclusion: with 10001 and 65535 excluded, 10001
            // gives true against true and fails, 15000 gives false against true and passes.
            const bool typePasses = !c.typeFilter || c.types.empty() || typeListed != c.typeExclusion;
            // Bit n stands for domain n. With mask 0x5, domain 2 gives 0x5 >> 2 = 1 and is set,
            // domain 1 gives 0x5 >> 1 = 2, whose lowest bit is 0, and is not.
            const bool domainSet = ((c.domainMask >> app.domain) & 1u) != 0;
            // Mask 0 passes all domains, also when excluding. Mask 0xF excluding passes none of
            // the four, which gives the case where the selection is empty and ExistsElement has to
            // say false.
            const bool domainPasses = !c.domainFilter || c.domainMask == 0 || domainSet != c.domainExclusion;
            if (typePasses && domainPasses) {
                expected.push_back(app.uniqueId);
            }
        }
        EXPECT_EQ(selected([&](DbApplicationIteratorC& it) { extent.Select(&list, nullptr, it, nullptr); }), expected);
        // Selecting, counting and asking for existence are separate calls and have to agree on the
        // same filter list.
        EXPECT_EQ(extent.Count(&list, nullptr, nullptr), expected.size());
        EXPECT_EQ(extent.ExistsElement(&list, nullptr, nullptr), !expected.empty());
    }

    // 0x10 is the bit after those of domains 0 to 3. The filter itself can be built with it; the
    // refusal comes when the extent uses it.
    DbApplDomainFilterC highBit(0x10, false);
    EXPECT_EQ(dbErrorOf([&] { (void)extent.Count(&highBit, nullptr, nullptr); }), 20006u);
    DbApplTypeFilterC many;
    // This makes 65 types, 15000 to 15064. Appending them raises no error, and the query is what
    // refuses the list.
    for (unsigned long type = 15000; type < 15065; ++type) {
        many.AppendApplicationType(type);
    }
    EXPECT_EQ(dbErrorOf([&] { (void)extent.Count(&many, nullptr, nullptr); }), 20012u);
    // Clearing leaves no entry, so index 0 is already out of range and is refused with 20031.
    many.ClearApplTypes();
    EXPECT_EQ(many.GetCount(), 0);
    EXPECT_EQ(dbErrorOf([&] { (void)many.GetApplicationTypeAt(0); }), 20031u);

    struct SortCaseT {
        std::int32_t key;
        std::function<bool(const AppT&, const AppT&)> before;
    };
    // Each rule below falls back on the unique id for equal keys. Seven types among 60
    // applications are bound to repeat, and without the second key the expected order would not be
    // unique.
    const auto byId = [](const AppT& a, const AppT& b) { return a.uniqueId < b.uniqueId; };
    // The last row gives the plain number 3 as key and expects the order of the unique ids, as for
    // SC_UniqueId.
    const SortCaseT sorts[] = {
        {DbApplicationC::SC_UniqueId, byId},
        {DbApplicationC::SC_ApplType,
         [](const AppT& a, const AppT& b) { return a.type != b.type ? a.type < b.type : a.uniqueId < b.uniqueId; }},
        {DbApplicationC::SC_CreationTime,
         [](const AppT& a, const AppT& b) {
             return a.created != b.created ? a.created < b.created : a.uniqueId < b.uniqueId;
         }},
        {3, byId},
    };
    for (const SortCaseT& s : sorts) {
        SCOPED_TRACE(s.key);
        std::vector<AppT> ordered = apps;
        std::stable_sort(ordered.begin(), ordered.end(), s.before);
        std::vector<unsigned long> expected;
        for (const AppT& app : ordered) {
            expected.push_back(app.uniqueId);
        }
        // Sort order 0 is ascending, as the rules in the table are.
        DbApplicationSortCriterionC sort(ODM::SortorderEnumT{0}, s.key);
        EXPECT_EQ(selected([&](DbApplicationIteratorC& it) { extent.SetupIterator(&sort, it); }), expected);
    }
    transaction.Commit();
}

// The times compare as GSL's gsl_fcmp with epsilon 2^-52 does, and a block
// on one side alone makes the records unequal whichever side asks.
TEST_F(DbApplicationTest, EqualityAgreesWithGslFcmpAndIsSymmetric)
{
    // The distance from 1.0 to the next larger double.
    const double eps = std::ldexp(1.0, -52);
    const double tiny = std::numeric_limits<double>::denorm_min();
    struct PairT {
        double a;
        double b;
    };
    // The pairs lie on both sides of the tolerance, which grows with the binary exponent of the
    // larger value. At 1.0 it is 2 * eps, so 1.0 + 2 * eps is equal and 1.0 + 3 * eps is not; at
    // 2.0 it is 4 * eps, at 0.75 just eps. The rest cover signs, zeros, the smallest denormal and
    // very large and small values.
    const PairT pairs[] = {
        {1.0, 1.0},
        {1.0, 1.0 + eps},
        {1.0, 1.0 + 2 * eps},
        {1.0, 1.0 + 3 * eps},
        {1.0, std::nextafter(1.0, 0.0)},
        {2.0, 2.0 + 4 * eps},
        {0.75, 0.75 + eps},
        {-1.0, -1.0 - 2 * eps},
        {-1.0, 1.0},
        {0.0, tiny},
        {0.0, -0.0},
        {1e300, 1e300 * (1 + 2 * eps)},
        {1e-300, 1e-300 * (1 + 4 * eps)},
        {4.8e9, 4.8e9 + 1e-6},
        {4.8e9, std::nextafter(4.8e9, 1e10)},
    };
    for (const PairT& p : pairs) {
        for (bool modification : {false, true}) {
            SCOPED_TRACE(testing::Message() << std::hexfloat << p.a << " " << p.b << (modification ? " m" : " c"));
            // The second record is a copy of the first and only one of the two times is then set
            // apart, so the result depends on that time alone.
            DbApplicationC a(u"x", DomainT{1}, 10001);
            DbApplicationC b(a);
            if (modification) {
                a.SetModificationTime(p.a);
                b.SetModificationTime(p.b);
            } else {
                a.SetCreationTime(p.a);
                b.SetCreationTime(p.b);
            }
            // The expectation comes from GSL itself, so the table needs no column of results.
            const bool expected = gsl_fcmp(p.a, p.b, eps) == 0;
            EXPECT_EQ(a.IsEqual(b, true), expected);
            EXPECT_EQ(b.IsEqual(a, true), expected);
        }
    }

    DbApplicationC bare(u"x", DomainT{1}, 10001);
    DbApplicationC withBlocks(bare);
    EXPECT_TRUE(bare.IsEqual(withBlocks, true));
    // Only one side gets a block. The records then differ even with false as the second argument.
    withBlocks.GetGenericSettings("s")->SetVariant("v", DbVariantC(VariantC::VT_Double, 1.0, VariantC::PQ_Length));
    EXPECT_FALSE(bare.IsEqual(withBlocks, false));
    EXPECT_FALSE(withBlocks.IsEqual(bare, false));
    DbApplicationC copy(withBlocks);
    EXPECT_TRUE(copy.IsEqual(withBlocks, true)) << "a copy carries a copy of the block";
    // If the copy shared its block with the original, this change would reach both and they would
    // stay equal.
    copy.GetGenericSettings("s")->SetVariant("v", DbVariantC(VariantC::VT_Double, 2.0, VariantC::PQ_Length));
    EXPECT_FALSE(copy.IsEqual(withBlocks, true));
}

TEST_F(DbApplicationTest, AssignmentIsStoredAndReferencesIntoAnotherJobAreRefused)
{
    const std::unique_ptr<ODM::DbDatabaseC> otherJob = openOtherJob("Other");
    ODM::DbDatabaseC& other = *otherJob;
    // The reference is put together from the other job's database, a class and a number, and no
    // such object is created there. The refusals below thus rest on the job the reference names
    // and not on loading its target.
    const ODM::DbInstrumentInfoRefC foreignInstrument(new ODM::d_RefC<ODM::InstrumentInfoC>(
        ODM::d_ObjectC::ObjectIdC(other.GetImpl()->get_database_ref(), ODM::DCI_InstrumentInfo, 5)));
    const ODM::DbRexaInstrumentSetupRefC foreignSetup(new ODM::d_RefC<ODM::RexaInstrumentSetupC>(
        ODM::d_ObjectC::ObjectIdC(other.GetImpl()->get_database_ref(), ODM::DCI_RexaInstrumentSetup, 6)));

    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    // The application is committed first, so that the assignments below go to a record already
    // stored and not to a new one.
    DbApplicationC::CreateApplication(m_database.get())->SetApplId(u"stored");
    transaction.Commit();

    transaction.Begin(true, false);
    // onlyApplication returns a const pointer, as the other tests only read through it.
    DbApplicationC* stored = const_cast<DbApplicationC*>(onlyApplication());
    ASSERT_NE(stored, nullptr);
    DbApplicationC value(u"assigned", DomainT{2}, 10040);
    value.SetVersion(4);
    value.GetGenericResult("r")->SetVariant("v", DbVariantC(VariantC::VT_Double, 3.0, VariantC::PQ_Length));
    *stored = value;
    // A record outside any job accepts the foreign reference. Version 5 sets it apart from the
    // version 4 just assigned, so a partly done assignment would show.
    DbApplicationC foreign(value);
    foreign.SetInstrumentInfo(foreignInstrument);
    foreign.SetVersion(5);
    EXPECT_EQ(dbErrorOf([&] { *stored = foreign; }), 20015u);
    EXPECT_EQ(stored->GetVersion(), 4u) << "a refused assignment changes nothing";
    // The setters refuse a foreign reference just as the assignment does, and both references stay
    // null.
    EXPECT_EQ(dbErrorOf([&] { stored->SetInstrumentInfo(foreignInstrument); }), 20015u);
    EXPECT_EQ(dbErrorOf([&] { stored->SetInstrumentSetup(foreignSetup); }), 20015u);
    EXPECT_TRUE(stored->GetInstrumentInfo().IsNull());
    EXPECT_TRUE(stored->GetInstrumentSetup().IsNull());
    commitAndReopen(transaction);
    const DbApplicationC* read = onlyApplication();
    ASSERT_NE(read, nullptr);
    // The comparison takes in the result block, so the block must have been stored with the
    // assigned values, and nothing of the refused assignment may have been.
    EXPECT_TRUE(read->IsEqual(value, true)) << "the assignment was written at commit";
    transaction.Commit();

    transaction.Begin(true, false);
    // Creating from a record treats a foreign reference differently from assigning it: the
    // reference is dropped and the call succeeds.
    DbApplicationC* copied = DbApplicationC::CreateApplication(m_database.get(), &foreign);
    EXPECT_TRUE(copied->GetInstrumentInfo().IsNull()) << "a copy into the job leaves out the other job's reference";
    transaction.Commit();
    other.Close();
}

// Records read ahead by an iteration are cached with their blocks; loading
// them after the iteration moved on (and the record layer read further)
// gives the blocks that were stored.
TEST_F(DbApplicationTest, RecordsLoadedAfterTheIterationMovedOnCarryTheirStoredBlocks)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    for (int i = 0; i < 250; ++i) {
        DbApplicationC* application = DbApplicationC::CreateApplication(m_database.get());
        application->SetApplId(u"run");
        // All applications have the same id, so only the values in the blocks tell them apart. One
        // block holds i and the other -i, which also shows up blocks that were swapped.
        application->GetGenericSettings("s")->SetVariant(
            "i", DbVariantC(VariantC::VT_Double, static_cast<double>(i), VariantC::PQ_Length));
        application->GetGenericResult("r")->SetVariant(
            "j", DbVariantC(VariantC::VT_Double, static_cast<double>(-i), VariantC::PQ_Length));
    }
    commitAndReopen(transaction);
    DbApplicationExtentC extent(m_database.get(), false);
    DbApplicationIteratorC iterator;
    extent.SetupIterator(nullptr, iterator);
    std::vector<DbApplicationRefC> references;
    DbApplicationRefC element;
    // The loop only gathers references and does not look into the records, so they are loaded in
    // the second loop, after the iteration has reached its end.
    while (iterator.Next(element)) {
        references.push_back(element);
    }
    ASSERT_EQ(references.size(), 250u);
    // The iteration is expected to return the applications in the order they were created, so the
    // reference at position i has to carry i and -i in its blocks.
    for (std::size_t i = 0; i < references.size(); ++i) {
        SCOPED_TRACE(i);
        const DbApplicationC* read = references[i].Ptr();
        ASSERT_NE(read, nullptr);
        DbVariantC value;
        ASSERT_NE(read->PeekGenericSettings(), nullptr);
        ASSERT_TRUE(read->PeekGenericSettings()->GetVariant("i", value));
        EXPECT_EQ(value.GetDoubleVal(), static_cast<double>(i));
        ASSERT_NE(read->PeekGenericResult(), nullptr);
        ASSERT_TRUE(read->PeekGenericResult()->GetVariant("j", value));
        // For i = 0 the expected value is -0.0, which compares equal to the stored 0.0.
        EXPECT_EQ(value.GetDoubleVal(), -static_cast<double>(i));
    }
    transaction.Commit();
}

}  // namespace
