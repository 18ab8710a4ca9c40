/*
 * Stores small logs of points, free codes and features in the in-memory storage, walks them with
 * the mixed log iterator and compares the result with the plain merge of the same entries. The
 * fixture first tells the storage how to order the kept copies, then a test stores its entries and
 * gets back their unique ids, which the model needs to name the same objects. Walks run inside a
 * transaction that is aborted afterwards, since they change nothing. Items are compared as text of
 * kind and unique id, because ids are counted per class and may repeat between kinds.
 */
#include "ODM_LockTestSupport.h"
#include "ODM_MixedLogModel.h"
#include "ODM_ObjectLayerFixture.h"
#include "ODM_TechPointModel.h"

#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_FreeCode.h"
#include "ODB/Odb_Ool/ODM_MixedLog.h"
#include "ODB/Odb_Ool/ODM_MixedLogIterator.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace ODM;
using OdmTest::dbErrorOf;
using OdmTest::describeLog;
using OdmTest::expectedLog;
using OdmTest::LogEntryT;
using OdmTest::LogItemT;
using OdmTest::MemoryStorageC;

// Takes the id from the reference itself without asking for the object, because the tests name
// applications by number and store none. A reference to no application is expected to give 0.
uint32_t creatorUniqueId(const d_Ref_AnyC& reference)
{
    return reference.get_object_id().get_unique_id();
}

// The record layer's order of a kind: by time (key `byTime`), by
// application and time (key `byApplication`), else by unique id.
template <class T>
MemoryStorageC::CopiesModelT logTimeOrder(int32_t byTime, int32_t byApplication, double (*timeOf)(const T&))
{
    MemoryStorageC::CopiesModelT model;
    // Captures by value because the storage keeps this function after logTimeOrder has returned.
    // The filter side of the model stays empty, so the filter's own object test decides which
    // copies pass.
    model.before = [=](int32_t key, const d_ObjectC& a, const d_ObjectC& b) {
        const auto& first = dynamic_cast<const T&>(a);
        const auto& second = dynamic_cast<const T&>(b);
        if (key == byTime) {
            return timeOf(first) < timeOf(second);
        }
        // The application outranks the time: application 7 at 20.0 comes before application 8 at
        // 5.0, since the pair (7, 20.0) is less than (8, 5.0).
        if (key == byApplication) {
            return std::make_pair(creatorUniqueId(first.getCreatorApplication()), timeOf(first)) <
                   std::make_pair(creatorUniqueId(second.getCreatorApplication()), timeOf(second));
        }
        // False in both directions makes the two copies equal under any other key, so this
        // function imposes no order of its own there.
        return false;
    };
    return model;
}

// Gives the tests a storage that serves the log's classes, and the helpers to fill a log, set up
// an iterator and compare its walk with the model.
class MixedLogTest : public OdmTest::ObjectLayerFixture {
protected:
    void SetUp() override
    {
        ObjectLayerFixture::SetUp();
        // The classes have to be served before a test stores anything, and the order models below
        // belong to classes named here.
        storage().keepCopiesOf({DCI_AbstractPoint, DCI_TechnicalPoint, DCI_FreeCode, DCI_Feature});
        OdmTest::modelTechnicalPoints(storage());
        // The key numbers differ per class: free codes sort by time under key 1 and by application
        // and time under key 2, features under keys 2 and 4.
        storage().modelCopiesOf(DCI_FreeCode,
                              logTimeOrder<FreeCodeC>(1, 2, [](const FreeCodeC& c) { return c.getTimeStamp(); }));
        storage().modelCopiesOf(DCI_Feature,
                              logTimeOrder<FeatureC>(2, 4, [](const FeatureC& f) { return f.getCreationTime(); }));
    }

    // Builds a reference from the class and number alone, so an entry can name application 7
    // although no such object is stored. Number 0 gives a null reference, which stands for an
    // entry without a creator and matches the model's 0.
    d_RefC<ApplicationC> applicationNumber(uint32_t uniqueId) const
    {
        return uniqueId == 0 ? d_RefC<ApplicationC>()
                             : d_RefC<ApplicationC>(ObjectIdC(m_database->get_database_ref(), DCI_Application, uniqueId));
    }

    // Stores the entries in their order and answers their unique ids.
    std::vector<uint32_t> store(const std::vector<LogEntryT>& log)
    {
        d_TransactionC transaction;
        transaction.begin();
        // Kept in the order of the entries, so that ids[i] belongs to log[i]. The model pairs the
        // two by index, and a different order would give its items the wrong ids.
        std::vector<d_ObjectC*> created;
        for (const LogEntryT& entry : log) {
            if (entry.kind == 1) {
                auto* point = new (m_database.get(), "TechnicalPointC") TechnicalPointC();
                point->setTimeStamp(entry.time);
                point->setCreatorApplication(applicationNumber(entry.application));
                point->modifyStatus(entry.deleted ? TechnicalPointC::c_deleted : 0, 0);
                created.push_back(point);
            } else if (entry.kind == 2) {
                auto* code = new (m_database.get(), "FreeCodeC") FreeCodeC();
                code->setTimeStamp(entry.time);
                code->setCreatorApplication(applicationNumber(entry.application));
                created.push_back(code);
            } else {
                auto* feature = new (m_database.get(), "FeatureC") FeatureC();
                feature->setCreationTime(entry.time);
                feature->setCreatorApplication(applicationNumber(entry.application));
                created.push_back(feature);
            }
        }
        // The ids are read after the checkpoint has passed the new objects to the storage, and
        // before the commit ends the transaction in which these plain pointers were obtained.
        transaction.checkpoint();
        std::vector<uint32_t> ids;
        for (const d_ObjectC* object : created) {
            ids.push_back(object->get_unique_id());
        }
        transaction.commit();
        return ids;
    }

    // Reduces the iterator's current item to the model's form of kind and unique id. An iterator
    // on nothing gives {0, 0}, which the model never produces because its kinds start at 1, so a
    // wrong stop shows up as a difference.
    static LogItemT current(const MixedLogIteratorC& iterator)
    {
        switch (iterator.getTypeOfCurrentItem()) {
        case MixedLogIteratorC::IT_TechPoint:
            return {1, iterator.getCurrentTechPoint().get_object_id().get_unique_id()};
        case MixedLogIteratorC::IT_FreeCode:
            return {2, iterator.getCurrentFreeCode().get_object_id().get_unique_id()};
        case MixedLogIteratorC::IT_Feature:
            return {3, iterator.getCurrentFeature().get_object_id().get_unique_id()};
        default:
            return {0, 0};
        }
    }

    // Collects from where the iterator stands, not from the start, and leaves it past the end. A
    // caller that wants to walk again must reset it first.
    static std::vector<LogItemT> walk(MixedLogIteratorC& iterator)
    {
        std::vector<LogItemT> items;
        while (iterator.not_done()) {
            items.push_back(current(iterator));
            iterator.advance();
        }
        return items;
    }

    // Chooses between the two ways into the log: application 0 walks the whole log, any other
    // number goes through the selection by application. Not to be confused with SetUp, which the
    // test framework calls.
    void setUp(MixedLogIteratorC& iterator, uint32_t application, bool freeCodesLast, bool descending,
               bool withDeleted) const
    {
        // This log object ends with the function while the iterator is used afterwards, so the
        // iterator must be able to walk without it.
        const MixedLogC log(m_database.get());
        const SortorderEnumT order = descending ? SO_Descending : SO_Ascending;
        if (application == 0) {
            log.setupIterator(iterator, freeCodesLast, order, withDeleted, nullptr);
        } else {
            log.selectByApplication(applicationNumber(application), iterator, freeCodesLast, order, withDeleted,
                                    nullptr);
        }
    }

    // Every set-up (over the whole log and by each of `applications`, 0
    // for the whole) against the plain merge: the walk, and on request the
    // walk back from the end.
    void expectEverySetUpAsModelled(const std::vector<LogEntryT>& log, const std::vector<uint32_t>& ids,
                                    const std::vector<uint32_t>& applications, bool backFromTheEnd)
    {
        d_TransactionC transaction;
        transaction.begin();
        // Each application is tried with all eight combinations of the three switches, so a list
        // of three applications makes 24 set-ups, each with a fresh iterator.
        for (uint32_t application : applications) {
            for (bool freeCodesLast : {false, true}) {
                for (bool descending : {false, true}) {
                    for (bool withDeleted : {false, true}) {
                        SCOPED_TRACE("application " + std::to_string(application) + " free codes last "
                                     + std::to_string(freeCodesLast) + " descending " + std::to_string(descending)
                                     + " with deleted " + std::to_string(withDeleted));
                        const std::vector<LogItemT> expected =
                            expectedLog(log, ids, application, freeCodesLast, descending, withDeleted);
                        MixedLogIteratorC iterator;
                        setUp(iterator, application, freeCodesLast, descending, withDeleted);
                        EXPECT_EQ(iterator.getSortOrder(), descending ? SO_Descending : SO_Ascending);
                        EXPECT_EQ(iterator.getReturnFreeCodesLast(), freeCodesLast);
                        EXPECT_EQ(iterator.getIncludeLogDeletedPoints(), withDeleted);
                        EXPECT_EQ(creatorUniqueId(iterator.getCreatorApplication()), application);
                        EXPECT_EQ(describeLog(walk(iterator)), describeLog(expected));
                        if (backFromTheEnd) {
                            // The forward walk has left the iterator past the end, where it cannot
                            // step back, so it is first put on the last item. The items then
                            // arrive last to first and are turned round to compare with the same
                            // expected list.
                            iterator.reset(true);
                            std::vector<LogItemT> back;
                            while (iterator.not_done()) {
                                back.push_back(current(iterator));
                                iterator.step_back();
                            }
                            std::reverse(back.begin(), back.end());
                            EXPECT_EQ(describeLog(back), describeLog(expected));
                        }
                    }
                }
            }
        }
        transaction.abort();
    }
};

// Two applications (7 and 8) and entries of none; times tie between every
// pair of kinds and within kinds; points deleted from the log in between;
// created out of time order.
std::vector<LogEntryT> mixedEntries()
{
    // For application 8 without deleted points, the ascending walk is feature 0.0, point 5.0, free
    // code 10.0, point 20.0, feature 45.0, free code 60.0; asking for deleted points adds the one
    // at 40.0. The three entries with application 0 appear only in walks over the whole log.
    return {
        {1, 20.0, 7},       {2, 20.0, 7},        {3, 20.0, 7},  {1, 5.0, 8},   {3, 5.0, 7},
        {2, 10.0, 8},       {1, 10.0, 7, true},  {1, 10.0, 7},  {3, 30.0, 0},  {2, 30.0, 7},
        {1, 40.0, 8, true}, {2, 0.0, 0},         {3, 0.0, 8},   {1, 0.0, 7},   {2, 20.0, 7},
        {1, 50.0, 7},       {3, 45.0, 8},        {1, 20.0, 8},  {2, 60.0, 8},  {3, 20.0, 0},
    };
}

TEST_F(MixedLogTest, EverySetUpWalksAsThePlainMerge)
{
    const std::vector<LogEntryT> log = mixedEntries();
    const std::vector<uint32_t> ids = store(log);
    expectEverySetUpAsModelled(log, ids, {0u, 7u, 8u}, true);
}

// A time has no unit and may be negative: such an entry is walked in its
// time order like any other, first ascending and last descending, and
// the rest of its kind with it, either way and back from the end. Each
// kind's case is an application of its own (21 to 23); the job keeps the
// entries of the cases before.
TEST_F(MixedLogTest, ANegativeTimeIsWalkedInItsTimeOrder)
{
    std::vector<LogEntryT> all = mixedEntries();
    std::vector<uint32_t> allIds = store(all);
    for (int32_t kind : {1, 2, 3}) {
        SCOPED_TRACE(kind);
        const uint32_t application = 20 + static_cast<uint32_t>(kind);
        // Picks the next kind in a circle: 1 gives 2, 2 gives 3 and 3 gives 1. Its entry at 4.0
        // makes the merge switch streams in the middle; for kind 1, application 21 walks point
        // -1.0, point 3.0, free code 4.0, point 8.0.
        const int32_t otherKind = kind % 3 + 1;
        const std::vector<LogEntryT> added = {
            {kind, 3.0, application}, {kind, -1.0, application}, {kind, 8.0, application}, {otherKind, 4.0, application}};
        const std::vector<uint32_t> ids = store(added);
        // Entries and ids grow together so that their indexes still match. Application 7 is
        // checked again each round to show that the added entries do not leak into its walk.
        all.insert(all.end(), added.begin(), added.end());
        allIds.insert(allIds.end(), ids.begin(), ids.end());
        expectEverySetUpAsModelled(all, allIds, {0u, 7u, application}, true);
    }
}

// Turning round anywhere: after any steps forward and back the iterator
// stands where the plain merge's position says, and past either end it
// stands on nothing.
TEST_F(MixedLogTest, TurningRoundReturnsToTheItemBefore)
{
    const std::vector<LogEntryT> log = mixedEntries();
    const std::vector<uint32_t> ids = store(log);
    d_TransactionC transaction;
    transaction.begin();
    for (bool freeCodesLast : {false, true}) {
        for (bool descending : {false, true}) {
            SCOPED_TRACE(std::to_string(freeCodesLast) + std::to_string(descending));
            const std::vector<LogItemT> expected = expectedLog(log, ids, 0, freeCodesLast, descending, true);
            const long size = static_cast<long>(expected.size());
            MixedLogIteratorC iterator;
            setUp(iterator, 0, freeCodesLast, descending, true);
            // Signed, because a step back from the first item takes the position to -1.
            long position = 0;
            uint32_t seed = 12345;
            for (int move = 0; move < 400; ++move) {
                // A fixed seed with wrapping unsigned arithmetic repeats the same moves in each
                // run, so a reported move number can be reproduced. About two moves in three go
                // forward, which drives the position towards the end.
                seed = seed * 1103515245u + 12345u;
                const bool forward = ((seed >> 16) % 3) != 0;
                if (forward) {
                    iterator.advance();
                    ++position;
                } else {
                    iterator.step_back();
                    --position;
                }
                // With all 20 entries in the walk, advancing from position 19 gives 20: the
                // iterator stands on nothing and refuses both directions with 20010. Only a reset
                // brings it back, to 19 here or to 0 after leaving the front, and that also keeps
                // the index into the expected list in range.
                if (position < 0 || position >= size) {
                    EXPECT_FALSE(iterator.not_done());
                    EXPECT_EQ(dbErrorOf([&] { iterator.advance(); }), 20010u);
                    EXPECT_EQ(dbErrorOf([&] { iterator.step_back(); }), 20010u);
                    const bool toEnd = position >= size;
                    iterator.reset(toEnd);
                    position = toEnd ? size - 1 : 0;
                }
                ASSERT_TRUE(iterator.not_done()) << "move " << move;
                ASSERT_EQ(describeLog({current(iterator)}), describeLog({expected[position]})) << "move " << move;
            }
        }
    }
    transaction.abort();
}

TEST_F(MixedLogTest, EdgesOfTheLog)
{
    d_TransactionC transaction;
    transaction.begin();
    MixedLogIteratorC iterator;
    // Nothing is stored yet, so this walk is over an empty log and the iterator is past its end
    // from the start.
    setUp(iterator, 0, true, false, false);
    EXPECT_FALSE(iterator.not_done());
    EXPECT_EQ(iterator.getTypeOfCurrentItem(), MixedLogIteratorC::IT_None);
    EXPECT_EQ(dbErrorOf([&] { iterator.advance(); }), 20010u);
    EXPECT_EQ(dbErrorOf([&] { iterator.step_back(); }), 20010u);
    EXPECT_EQ(dbErrorOf([&] { (void)iterator.getCurrentFreeCode(); }), 20010u);
    // Without a database there is nothing to select from, and both ways of setting up report 20033
    // instead of the 20010 given for a missing current item.
    const MixedLogC unbound(nullptr);
    EXPECT_EQ(dbErrorOf([&] { unbound.setupIterator(iterator, true, SO_Ascending, false, nullptr); }), 20033u);
    EXPECT_EQ(dbErrorOf([&] { iterator.setup(nullptr, nullptr, true, SO_Ascending, false, nullptr); }), 20033u);
    // Ended before storing, because store runs a transaction of its own.
    transaction.abort();

    // A point current, the free code's candidate is still at hand; a copy
    // stands where its source stands and walks on by itself.
    const std::vector<uint32_t> ids = store({{1, 1.0, 0}, {2, 2.0, 0}, {3, 3.0, 0}});
    transaction.begin();
    // Setting up again after the refused attempts must give a working iterator on the newly stored
    // log.
    setUp(iterator, 0, true, false, false);
    EXPECT_EQ(iterator.getTypeOfCurrentItem(), MixedLogIteratorC::IT_TechPoint);
    EXPECT_EQ(iterator.getCurrentFreeCode().get_object_id().get_unique_id(), ids[1]);
    iterator.advance();
    MixedLogIteratorC copy(iterator);
    MixedLogIteratorC assigned;
    assigned = iterator;
    // Both copies are walked to their end before the original is. The original must still give the
    // free code and the feature afterwards, which shows that the copies do not share its position.
    for (MixedLogIteratorC* other : {&copy, &assigned}) {
        EXPECT_EQ(describeLog({current(*other)}), describeLog({current(iterator)}));
        EXPECT_EQ(describeLog(walk(*other)), describeLog({{2, ids[1]}, {3, ids[2]}}));
    }
    EXPECT_EQ(describeLog(walk(iterator)), describeLog({{2, ids[1]}, {3, ids[2]}}));
    transaction.abort();
}

}  // namespace
