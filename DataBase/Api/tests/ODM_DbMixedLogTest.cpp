// The log of a real job walked through the exported mixed-log handles:
// free codes and features stored, the job reopened and every set-up
// checked against the plain merge.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbMixedLog.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_FreeCode.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"
#include "ODB/Odb_Ool/tests/ODM_MixedLogModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ODM::DbMixedLogC;
using ODM::DbMixedLogIteratorC;
using OdmTest::dbErrorOf;
using OdmTest::describeLog;
using OdmTest::expectedLog;
using OdmTest::LogEntryT;
using OdmTest::LogItemT;

// These numbers also serve as the kind in the items that current() returns, where 1 stands for a
// technical point. The model compares by them, so both sides must keep the same values.
constexpr int32_t kFreeCode = 2;
constexpr int32_t kFeature = 3;

// A test calls store() first and then works in the reading transaction it leaves open in
// m_transaction, which the test itself commits at the end. Iterators are turned into kind and id
// pairs by walk(), to be held against the model's.
class DbMixedLogTest : public OdmTest::DbJobFixture {
protected:
    // Stores two applications and the entries (their `application` 1 or 2
    // naming one of them), commits, reopens the job and begins a reading
    // transaction. The entries' unique ids.
    std::vector<uint32_t> store(const std::vector<LogEntryT>& log)
    {
        using namespace ODM;
        m_transaction.Begin(true, false);
        std::vector<DbApplicationC*> applications;
        for (const char16_t* name : {u"First", u"Second"}) {
            DbApplicationC source(name, DbApplicationC::ApplDomainKindT(1), 15001);
            // The order of creation gives the applications their places: "First" is 1 and "Second"
            // is 2 in the entries.
            applications.push_back(DbApplicationC::CreateApplication(m_database.get(), &source));
        }
        d_DatabaseC* objects = m_database->GetImpl();
        std::vector<const d_ObjectC*> created;
        for (const LogEntryT& entry : log) {
            // Places count from 1, hence the subtraction. A place of 0 or above 2 makes at()
            // throw.
            const d_RefC<ApplicationC> creator(applications.at(entry.application - 1)->GetImpl());
            if (entry.kind == kFreeCode) {
                auto* code = new (objects, "FreeCodeC") FreeCodeC();
                code->setCreatorApplication(creator);
                code->setTimeStamp(entry.time);
                created.push_back(code);
            } else {
                // Every kind other than kFreeCode is stored as a feature.
                auto* feature = new (objects, "FeatureC") FeatureC();
                // The letter comes from the number of objects made so far, of both kinds, so no
                // two features of the log share an id: the second entry of kLog becomes "Fb", the
                // fourth "Fd".
                feature->setFeatureId((u"F" + std::u16string(1, char16_t(u'a' + created.size()))).c_str());
                feature->setCreatorApplication(creator);
                // A feature carries the entry's time as its creation time, a free code as its time
                // stamp; the log merges the two kinds by these.
                feature->setCreationTime(entry.time);
                created.push_back(feature);
            }
        }
        // The ids are read after this checkpoint and before the job is reopened, while the
        // pointers to the new records can still be used. Later code finds the records by id.
        m_transaction.Checkpoint();
        for (const DbApplicationC* application : applications) {
            m_applicationIds.push_back(application->GetUniqueId());
        }
        std::vector<uint32_t> ids;
        for (const d_ObjectC* object : created) {
            ids.push_back(object->get_unique_id());
        }
        commitAndReopen(m_transaction);
        // Kept in the order of the entries, so ids[i] belongs to log[i]; the model relies on that.
        return ids;
    }

    static unsigned long uniqueIdOf(const ODM::DbRefAnyC& reference)
    {
        return reference.GetImpl()->get_object_id().get_unique_id();
    }

    // Asks for the type first and then calls the one getter that fits it. An iterator standing on
    // nothing gives {0, 0}, which equals no stored item.
    static LogItemT current(const DbMixedLogIteratorC& iterator)
    {
        switch (iterator.GetTypeOfCurrentItem()) {
        case DbMixedLogIteratorC::IT_TechPoint:
            return {1, uniqueIdOf(iterator.GetCurrentTechPoint())};
        case DbMixedLogIteratorC::IT_FreeCode:
            return {2, uniqueIdOf(iterator.GetCurrentFreeCode())};
        case DbMixedLogIteratorC::IT_Feature:
            return {3, uniqueIdOf(iterator.GetCurrentFeature())};
        default:
            return {0, 0};
        }
    }

    // Moves the caller's own iterator to its end. To use it again, it has to be reset or set up
    // anew.
    static std::vector<LogItemT> walk(DbMixedLogIteratorC& iterator)
    {
        std::vector<LogItemT> items;
        while (iterator.Not_done()) {
            items.push_back(current(iterator));
            iterator.Advance();
        }
        return items;
    }

    // A member, because the reading transaction begun in store() has to stay open after store()
    // returns.
    ODM::DbTransactionC m_transaction;
    std::vector<unsigned long> m_applicationIds;
};

// Free codes and features of two applications with ties inside and across
// kinds.
const std::vector<LogEntryT> kLog = {
    {kFreeCode, 20.0, 1}, {kFeature, 10.0, 1}, {kFreeCode, 10.0, 2}, {kFeature, 20.0, 2},
    {kFreeCode, 5.0, 1},  {kFeature, 20.0, 1}, {kFreeCode, 20.0, 1}, {kFeature, 0.0, 2},
    {kFreeCode, 30.0, 2}, {kFeature, 30.0, 1},
};

// Runs twelve set-ups: three choices of application, times two places for free codes, times two
// directions. The ties in kLog, such as the four entries at 20.0, are what make the place of the
// free codes matter.
TEST_F(DbMixedLogTest, EverySetUpWalksTheStoredLogAsThePlainMerge)
{
    const std::vector<uint32_t> ids = store(kLog);
    const DbMixedLogC log(m_database.get());
    const ODM::DbApplicationExtentC applications(m_database.get(), false);
    // 0 stands for no choice of application, 1 and 2 for the places used in the entries.
    for (const int application : {0, 1, 2}) {
        for (const bool freeCodesLast : {false, true}) {
            for (const bool descending : {false, true}) {
                SCOPED_TRACE("application " + std::to_string(application) + (freeCodesLast ? ", codes last" : "") +
                             (descending ? ", descending" : ""));
                DbMixedLogIteratorC iterator;
                const ODM::SortorderEnumT order = descending ? ODM::SO_Descending : ODM::SO_Ascending;
                if (application == 0) {
                    log.SetupIterator(iterator, freeCodesLast, order, false, nullptr);
                    EXPECT_TRUE(iterator.GetCreatorApplication().IsNull());
                } else {
                    // The reference is made anew from the stored id, as the pointers used in
                    // store() belong to the job before it was reopened.
                    const ODM::DbApplicationRefC creator =
                        applications.CreateRefForUniqueId(m_applicationIds.at(application - 1));
                    log.SelectByApplication(creator, iterator, freeCodesLast, order, false, nullptr);
                    EXPECT_EQ(uniqueIdOf(creator), uniqueIdOf(iterator.GetCreatorApplication()));
                }
                EXPECT_EQ(freeCodesLast, iterator.GetReturnFreeCodesLast());
                EXPECT_EQ(order, iterator.GetSortOrder());
                EXPECT_FALSE(iterator.GetIncludeLogDeletedPoints());
                // The entries name the applications by their place, as the
                // model is asked here.
                const std::vector<LogItemT> expected =
                    expectedLog(kLog, ids, uint32_t(application), freeCodesLast, descending, false);
                // Both sides are compared as text, so a failure shows the two whole sequences.
                EXPECT_EQ(describeLog(expected), describeLog(walk(iterator)));
            }
        }
    }
    m_transaction.Commit();
}

// Two steps on and one back stand on the second item again; a copy walks
// on from where its source stands; the free-code candidate is there while
// a feature is current.
TEST_F(DbMixedLogTest, StepsBackAndCopiesStandWhereTheyShould)
{
    const std::vector<uint32_t> ids = store(kLog);
    const std::vector<LogItemT> expected = expectedLog(kLog, ids, 0, false, false, false);
    const DbMixedLogC log(m_database.get());
    DbMixedLogIteratorC iterator;
    log.SetupIterator(iterator, false, ODM::SO_Ascending, false, nullptr);
    iterator.Advance();
    iterator.Advance();
    iterator.StepBack();
    ASSERT_TRUE(iterator.Not_done());
    // The second item in ascending order is the free code at 5.0, after the feature at 0.0.
    EXPECT_EQ(describeLog({expected[1]}), describeLog({current(iterator)}));

    DbMixedLogIteratorC assigned;
    assigned = iterator;
    // Both copies are taken before either is walked. Each must then give the same nine remaining
    // items, which shows that walking one does not move the other.
    DbMixedLogIteratorC constructed(iterator);
    const std::vector<LogItemT> rest(expected.begin() + 1, expected.end());
    EXPECT_EQ(describeLog(rest), describeLog(walk(assigned)));
    EXPECT_EQ(describeLog(rest), describeLog(walk(constructed)));

    // The first item is the feature at 0.0, the first free code at 5.0.
    iterator.Reset(false);
    ASSERT_EQ(DbMixedLogIteratorC::IT_Feature, iterator.GetTypeOfCurrentItem());
    // ids[4] is the fifth entry of kLog, the free code at 5.0.
    EXPECT_EQ(ids[4], uniqueIdOf(iterator.GetCurrentFreeCode()));
    m_transaction.Commit();
}

TEST_F(DbMixedLogTest, Refusals)
{
    (void)store({});
    DbMixedLogIteratorC iterator;
    // An iterator never set up answers Not_done with false, but moving it or reading an item
    // raises 20010.
    EXPECT_FALSE(iterator.Not_done());
    EXPECT_EQ(20010u, dbErrorOf([&] { iterator.Advance(); }));
    EXPECT_EQ(20010u, dbErrorOf([&] { (void)iterator.GetCurrentFeature(); }));

    // An empty log stands on nothing.
    const DbMixedLogC log(m_database.get());
    log.SetupIterator(iterator, true, ODM::SO_Ascending, false, nullptr);
    EXPECT_FALSE(iterator.Not_done());
    // Being set up does not change this: with no item to stand on, StepBack is refused with the
    // same 20010.
    EXPECT_EQ(20010u, dbErrorOf([&] { iterator.StepBack(); }));

    // A log of no job is made; what it would set up is refused.
    const DbMixedLogC unbound(nullptr);
    EXPECT_EQ(20033u, dbErrorOf([&] { unbound.SetupIterator(iterator, true, ODM::SO_Ascending, false, nullptr); }));
    m_transaction.Commit();
}

}  // namespace
