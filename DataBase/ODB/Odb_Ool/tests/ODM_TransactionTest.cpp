/*
 * Drives transactions of the object layer through begin, object changes and an ending, then checks
 * the outcome from three sides: the calls, units of work and records kept by the fixture's
 * storage, the events seen by registered observers, and the database error code raised, where 0
 * means none. Records needed beforehand come from storeRecords, which itself writes through the
 * layer and raises events, so the place where an observer is registered or a count is taken
 * matters. Storage failures are armed shortly before the call they are meant to hit. Within one
 * thread a transaction has to end before another can begin, so tests of competing transactions use
 * a second thread.
 */
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_UnitOfWork.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <latch>
#include <new>
#include <thread>

namespace {

using ODM::d_Ref_AnyC;
using ODM::d_TransactionC;
using OdmTest::MemoryRecordC;
using OdmTest::RecordingObserverC;
using OdmTest::SeenEventT;

// The cast is unchecked, so the id must belong to a MemoryRecordC. The local reference is gone on
// return, while the object stays in the transaction's registry; do not use the pointer after that
// transaction has aborted, because the abort frees it.
MemoryRecordC* loadRecord(const ODM::ObjectIdC& id)
{
    d_Ref_AnyC ref(id);
    return static_cast<MemoryRecordC*>(ref.load_object());
}

// Reduces events to their kind numbers so that a whole sequence compares in one check: 1 is
// created, 2 modified, 3 deleted.
std::vector<int32_t> kindsOf(const std::vector<SeenEventT>& events)
{
    std::vector<int32_t> kinds;
    std::transform(events.begin(), events.end(), std::back_inserter(kinds), [](const SeenEventT& e) { return e.kind; });
    return kinds;
}

class TransactionTest : public OdmTest::ObjectLayerFixture {};

// Notes each event, then runs out of memory.
class StarvedObserverC : public RecordingObserverC {
public:
    // The base call comes first so that the event is recorded before the throw; the tests count on
    // seeing it in the list.
    void notify(ODM::DatabaseEventC* event) override
    {
        RecordingObserverC::notify(event);
        throw std::bad_alloc();
    }
};

// A record whose parts cannot be freed for want of memory, or whose
// clean-up fails with a database error.
class FailingReleaseRecordC : public MemoryRecordC {
public:
    FailingReleaseRecordC(bool outOfMemory, bool* deleted)
        : MemoryRecordC(1), m_outOfMemory(outOfMemory), m_deleted(deleted)
    {
    }
    // Writes through the caller's pointer because the record's own members are gone by the time a
    // test can look.
    ~FailingReleaseRecordC() override { *m_deleted = true; }
    void release_owned_parts() override
    {
        if (m_outOfMemory) {
            throw std::bad_alloc();
        }
        ODM::DbErrorC::throwSpecializedError(30001, "release_owned_parts", "", "", 0);
    }

private:
    bool m_outOfMemory;
    // Belongs to the caller and must outlive the record, whose destructor writes to it.
    bool* m_deleted;
};

// Three records created, a stored one modified and another deleted: the
// storage gets one unit of work with those lists, and the observer the
// events in the order created, modified, deleted, with the first and the
// last flagged and the old numbers in the before-images.
TEST_F(TransactionTest, CommitHandsOneUnitOfWorkAndTellsTheObserverInOrder)
{
    const std::vector<ODM::ObjectIdC> stored = storeRecords({1, 2});
    RecordingObserverC observer;
    // Registered after storeRecords, otherwise the creation of the two stored records would appear
    // in the list ahead of the five events expected below.
    ASSERT_TRUE(observe(observer));
    const std::size_t unitsBefore = storage().handedUnits().size();

    d_TransactionC transaction;
    transaction.begin();
    for (int32_t value : {10, 11, 12}) {
        MemoryRecordC::create(m_database.get(), value);
    }
    // The stored value goes from 1 to 100, so the modified event must carry 100 as its value and 1
    // as its before-image.
    loadRecord(stored[0])->setValue(100);
    d_Ref_AnyC doomed(stored[1]);
    doomed.delete_object();
    transaction.commit();
    EXPECT_FALSE(transaction.is_active());

    ASSERT_EQ(storage().handedUnits().size(), unitsBefore + 1);
    const OdmTest::HandedUnitT& unit = storage().handedUnits().back();
    // An ASSERT, since the checks below index created[0] to created[2] and would read past the end
    // of a shorter list.
    ASSERT_EQ(unit.created.size(), 3u);
    EXPECT_EQ(unit.modified, std::vector<uint32_t>{stored[0].get_unique_id()});
    EXPECT_EQ(unit.deleted, std::vector<uint32_t>{stored[1].get_unique_id()});
    // Two stored records minus one deleted plus three created leaves four. The order of the
    // created ids must match the order of creation, or 10, 11 and 12 would sit under the wrong
    // numbers.
    EXPECT_EQ(storage().records(), (std::map<uint32_t, int32_t>{{stored[0].get_unique_id(), 100},
                                                                {unit.created[0], 10},
                                                                {unit.created[1], 11},
                                                                {unit.created[2], 12}}));

    ASSERT_EQ(observer.events.size(), 5u);
    EXPECT_EQ(kindsOf(observer.events), (std::vector<int32_t>{1, 1, 1, 2, 3}));
    // Bit 1 marks the first event of the write and bit 2 the last. With five events only positions
    // 0 and 4 carry a flag; a lone event carries both, which makes 3.
    const uint32_t flags[] = {1, 0, 0, 0, 2};
    // A deleted record has no value any more, only a before-image; a created one is the reverse.
    const std::optional<int32_t> values[] = {10, 11, 12, 100, std::nullopt};
    const std::optional<int32_t> befores[] = {std::nullopt, std::nullopt, std::nullopt, 1, 2};
    const uint32_t ids[] = {unit.created[0], unit.created[1], unit.created[2], stored[0].get_unique_id(),
                            stored[1].get_unique_id()};
    for (std::size_t i = 0; i < observer.events.size(); ++i) {
        SCOPED_TRACE(i);
        const SeenEventT& e = observer.events[i];
        EXPECT_EQ(e.flags, flags[i]);
        EXPECT_EQ(e.uniqueId, ids[i]);
        EXPECT_EQ(e.value, values[i]);
        EXPECT_EQ(e.before, befores[i]);
        // The counts describe the whole write and are the same in each event, so an observer knows
        // from the first one that 3 + 1 + 1 = 5 events belong together.
        EXPECT_EQ(e.counts.created, 3u);
        EXPECT_EQ(e.counts.modified, 1u);
        EXPECT_EQ(e.counts.deleted, 1u);
        EXPECT_EQ(e.counts.total, 5u);
    }
    // The observer is a local of this test, and the database must still know it here for the call
    // to return true.
    EXPECT_TRUE(m_database->deregister_observer(&observer));
}

TEST_F(TransactionTest, EveryObserverGetsEveryEventWhenOneThrows)
{
    // Registered ahead of the quiet observer, so a throw that broke off the round would leave the
    // quiet one short of events.
    RecordingObserverC throwing(true);
    RecordingObserverC quiet;
    ASSERT_TRUE(observe(throwing));
    ASSERT_TRUE(observe(quiet));
    d_TransactionC transaction;
    transaction.begin();
    MemoryRecordC::create(m_database.get(), 1);
    MemoryRecordC::create(m_database.get(), 2);
    // The exception of an ordinary failing observer does not reach the caller: the commit reports
    // no error and both records are stored.
    EXPECT_EQ(OdmTest::dbErrorOf([&] { transaction.commit(); }), 0u);
    EXPECT_EQ(kindsOf(throwing.events), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(kindsOf(quiet.events), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(storage().records().size(), 2u);
}

// An observer that runs out of memory is not hidden: every observer still
// hears every event, then the write fails with 10001. A commit tells the
// observers only after its storage transaction is committed, which stays;
// a checkpoint's storage transaction is aborted.
TEST_F(TransactionTest, ObserverOutOfMemoryFailsTheWriteAfterEveryObserverHeardIt)
{
    StarvedObserverC starved;
    RecordingObserverC quiet;
    ASSERT_TRUE(observe(starved));
    ASSERT_TRUE(observe(quiet));
    struct StarvedWriteT {
        const char* what;
        std::function<void(d_TransactionC&)> write;
        // How many commitTransaction calls the write may make: 1 for the commit, whose storage
        // part is done before the observers are told, and 0 for the checkpoint.
        std::ptrdiff_t commits;
        const char* lastCall;
    };
    const StarvedWriteT writes[] = {
        {"commit", [](d_TransactionC& t) { t.commit(); }, 1, "commitTransaction"},
        {"checkpoint", [](d_TransactionC& t) { t.checkpoint(); }, 0, "abortTransaction"},
    };
    for (const StarvedWriteT& w : writes) {
        SCOPED_TRACE(w.what);
        // Both observers stay registered over the two passes, so their lists are emptied to keep
        // the events of the commit out of the checkpoint's check.
        starved.events.clear();
        quiet.events.clear();
        d_TransactionC transaction;
        transaction.begin();
        MemoryRecordC::create(m_database.get(), 1);
        MemoryRecordC::create(m_database.get(), 2);
        // The storage's call log grows over the whole test. Remembering its length here limits the
        // checks below to what this one write asked for.
        const std::size_t before = storage().calls().size();
        EXPECT_EQ(OdmTest::dbErrorOf([&] { w.write(transaction); }), 10001u);
        EXPECT_EQ(kindsOf(starved.events), (std::vector<int32_t>{1, 1}));
        EXPECT_EQ(kindsOf(quiet.events), (std::vector<int32_t>{1, 1}));
        EXPECT_FALSE(transaction.is_active());
        const std::vector<std::string> calls(storage().calls().begin() + std::ptrdiff_t(before),
                                             storage().calls().end());
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "commitTransaction"), w.commits);
        // Guards the next line, as back() on an empty vector is undefined.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), w.lastCall);
    }
}

// A commit the storage refuses tells no observer: nothing it changed is
// stored, so nobody may act on it.
TEST_F(TransactionTest, CommitTheStorageRefusesTellsNoObserver)
{
    RecordingObserverC observer;
    ASSERT_TRUE(observe(observer));
    d_TransactionC transaction;
    transaction.begin();
    MemoryRecordC::create(m_database.get(), 1);
    // Lets the unit of work through and makes the storage's commit fail, the last step before
    // observers would be told.
    storage().failNextCommit();
    EXPECT_EQ(OdmTest::dbErrorOf([&] { transaction.commit(); }), 10005u);
    EXPECT_FALSE(transaction.is_active());
    EXPECT_TRUE(observer.events.empty());
    // The storage transaction is still closed with an abort after its commit was refused.
    EXPECT_EQ(storage().calls().back(), "abortTransaction");
}

// The transaction owns the objects its registry holds: one that another
// takes the place of (a renumbered object, a new object stored under the
// id of one it held) is freed, not lost.
TEST_F(TransactionTest, ObjectsTheRegistryDisplacesAreFreed)
{
    const std::vector<ODM::ObjectIdC> stored = storeRecords({1, 2});
    // Baseline taken with no transaction running. An object that was displaced from the registry
    // but not freed would leave the count one higher after the abort.
    const int64_t live = MemoryRecordC::liveCount();
    {
        SCOPED_TRACE("renumbered onto a held id");
        d_TransactionC transaction;
        transaction.begin();
        MemoryRecordC* first = loadRecord(stored[0]);
        (void)loadRecord(stored[1]);
        // The second record is already held under this id, so the renumbered first one pushes it
        // out of the registry.
        first->set_object_id(stored[1]);
        // Loading the id yields the renumbered object itself, which shows that the registry entry
        // was replaced and nothing was read anew.
        EXPECT_EQ(loadRecord(stored[1]), first);
        transaction.abort();
        EXPECT_EQ(MemoryRecordC::liveCount(), live);
    }
    {
        SCOPED_TRACE("a new record stored under a held id");
        d_TransactionC transaction;
        transaction.begin();
        // Predicts the number the storage will give to the next new record: one above the last
        // stored. The ASSERT after the checkpoint confirms the guess, without which the clash
        // would never happen.
        const ODM::ObjectIdC next = idOf(stored[1].get_unique_id() + 1);
        // Occupies the predicted id with a loaded object before the new record receives it at the
        // checkpoint.
        loadRecord(stored[0])->set_object_id(next);
        MemoryRecordC* created = MemoryRecordC::create(m_database.get(), 3);
        transaction.checkpoint();
        ASSERT_EQ(created->get_object_id(), next);
        EXPECT_EQ(loadRecord(next), created);
        transaction.abort();
        EXPECT_EQ(MemoryRecordC::liveCount(), live);
    }
}

// Freeing an object ignores the layer's clean-up errors but lets running
// out of memory pass; the object is deleted either way.
TEST_F(TransactionTest, DestroyLetsOutOfMemoryPass)
{
    for (const bool outOfMemory : {false, true}) {
        SCOPED_TRACE(outOfMemory);
        bool deleted = false;
        // There is no delete in this test because destroy takes the record over and frees it even
        // when it throws.
        auto* record = new FailingReleaseRecordC(outOfMemory, &deleted);
        if (outOfMemory) {
            // The record throws bad_alloc from release_owned_parts, and that has to come out of
            // destroy; the database error 30001 of the other pass must be swallowed.
            EXPECT_THROW(ODM::d_ObjectC::destroy(record), std::bad_alloc);
        } else {
            EXPECT_NO_THROW(ODM::d_ObjectC::destroy(record));
        }
        EXPECT_TRUE(deleted);
    }
}

TEST_F(TransactionTest, SingleChangeIsFirstAndLastEvent)
{
    RecordingObserverC observer;
    ASSERT_TRUE(observe(observer));
    // Storing one record is a write with a single event, which is both first and last: flags 1 + 2
    // = 3.
    storeRecords({4});
    ASSERT_EQ(observer.events.size(), 1u);
    EXPECT_EQ(observer.events[0].flags, 3u);
}

// A writer holds the transaction mutex from begin to end: another task's
// begin waits the standard time and fails with 30010; once the writer has
// ended, the other task begins.
TEST_F(TransactionTest, SecondTaskCannotBeginWhileAWriterRuns)
{
    // Cuts the standard wait down, as the refused begin below sits through all of it before it
    // fails.
    const OdmTest::ShortStandardWait shortWait(200);
    d_TransactionC writer;
    writer.begin();
    unsigned long refused = 0;
    // A separate thread is essential: a second begin in the writer's own thread is refused with
    // 20048 and would never get as far as waiting for the mutex.
    std::thread other([&] {
        d_TransactionC second;
        refused = OdmTest::dbErrorOf([&] { second.begin(); });
    });
    // Joined while the writer is still active, so the refusal falls within its run, and the result
    // is read only after the thread has finished writing it.
    other.join();
    EXPECT_EQ(refused, 30010u);
    writer.commit();

    // Starts at a value other than 0 so that the success checked below must have been reported by
    // the thread.
    unsigned long later = 1;
    std::thread after([&] {
        d_TransactionC second;
        later = OdmTest::dbErrorOf([&] {
            second.begin();
            second.commit();
        });
    });
    after.join();
    EXPECT_EQ(later, 0u);
}

TEST_F(TransactionTest, DirtyReadTransactionMayReadButNotWrite)
{
    const std::vector<ODM::ObjectIdC> stored = storeRecords({7});
    d_TransactionC reader;
    reader.begin(true, true);
    EXPECT_TRUE(reader.getAllowDirtyReadOnly());
    EXPECT_EQ(loadRecord(stored[0])->getValue(), 7);
    // A dirty-read transaction that has only read ends with a normal commit and no error.
    EXPECT_EQ(OdmTest::dbErrorOf([&] { reader.commit(); }), 0u);

    struct WriteCaseT {
        const char* what;
        std::function<void()> write;
    };
    // One case for each way to change an object. The delete case frees the loaded record directly,
    // and this too counts as a write of the transaction.
    const WriteCaseT writes[] = {
        {"create", [&] { MemoryRecordC::create(m_database.get(), 8); }},
        {"modify", [&] { loadRecord(stored[0])->setValue(9); }},
        {"delete", [&] { delete loadRecord(stored[0]); }},
    };
    for (const WriteCaseT& c : writes) {
        SCOPED_TRACE(c.what);
        const std::size_t unitsBefore = storage().handedUnits().size();
        // The same transaction object is used again in each pass; this works because the refused
        // commit has ended it.
        reader.begin(true, true);
        // The change itself raises nothing. It is only the commit that refuses it, with 20049, and
        // drops it before any unit of work is handed over.
        c.write();
        EXPECT_EQ(OdmTest::dbErrorOf([&] { reader.commit(); }), 20049u);
        EXPECT_FALSE(reader.is_active());
        EXPECT_EQ(storage().handedUnits().size(), unitsBefore) << "nothing written";
        EXPECT_EQ(storage().calls().back(), "abortTransaction");
        EXPECT_EQ(storage().records(), (std::map<uint32_t, int32_t>{{stored[0].get_unique_id(), 7}}));
    }
}

TEST_F(TransactionTest, CheckpointKeepsTheTransactionAndObjectsResolveByTheirNewIds)
{
    RecordingObserverC observer;
    ASSERT_TRUE(observe(observer));
    d_TransactionC transaction;
    transaction.begin();
    MemoryRecordC* first = MemoryRecordC::create(m_database.get(), 1);
    MemoryRecordC* second = MemoryRecordC::create(m_database.get(), 2);
    // Writes both records and tells the observers as a commit would, but leaves the transaction
    // active and its objects usable.
    transaction.checkpoint();
    EXPECT_TRUE(transaction.is_active());
    EXPECT_EQ(kindsOf(observer.events), (std::vector<int32_t>{1, 1}));

    // Read after the checkpoint, since that is when a created record gets the id it is stored
    // under.
    const ODM::ObjectIdC firstId = first->get_object_id();
    ASSERT_FALSE(firstId.is_null());
    // The same pointer must come back, so the registry finds the existing object under its new id
    // and does not load a second copy.
    EXPECT_EQ(d_Ref_AnyC(firstId).get_object(), first);
    EXPECT_EQ(d_Ref_AnyC(second->get_object_id()).get_object(), second);
    EXPECT_TRUE(d_Ref_AnyC(first).is_loaded());

    first->setValue(5);  // goes into the emptied unit of work
    transaction.commit();
    // The commit adds just the modification; the two creations were told at the checkpoint and
    // must not be repeated.
    EXPECT_EQ(kindsOf(observer.events), (std::vector<int32_t>{1, 1, 2}));
    // The before-image is the value written by the checkpoint, 1, although the record was created
    // in this same transaction.
    EXPECT_EQ(observer.events.back().before, 1);
    EXPECT_EQ(storage().handedUnits().back().modified, std::vector<uint32_t>{firstId.get_unique_id()});

    transaction.begin();
    EXPECT_EQ(loadRecord(firstId)->getValue(), 5);
    transaction.commit();
}

TEST_F(TransactionTest, FailedWriteIsUndoneAndEndsTheTransaction)
{
    const std::vector<ODM::ObjectIdC> stored = storeRecords({1});
    d_TransactionC transaction;
    transaction.begin();
    loadRecord(stored[0])->setValue(2);
    // Armed after storeRecords, whose own write would otherwise take the failure.
    storage().failNextUnitOfWork();
    std::string text;
    EXPECT_EQ(OdmTest::dbErrorOf([&] { transaction.commit(); }, &text), 10005u);
    EXPECT_TRUE(OdmTest::carriesTextOf(text, 40001)) << "the storage's failure follows: " << text;
    EXPECT_FALSE(transaction.is_active());
    // The rejected unit of work is discarded once. The count covers the whole log, so it also
    // shows that storing the record beforehand discarded none.
    EXPECT_EQ(std::count(storage().calls().begin(), storage().calls().end(), "discardUnitOfWork"), 1);
    // The stored value is still 1; the 2 set in the failed transaction has left no trace.
    EXPECT_EQ(storage().records(), (std::map<uint32_t, int32_t>{{stored[0].get_unique_id(), 1}}));

    // The same object can begin again after its failed commit. This round shows that a checkpoint
    // reports the same storage failure under its own code, 40007 in place of 10005.
    transaction.begin();
    MemoryRecordC::create(m_database.get(), 3);
    storage().failNextUnitOfWork();
    EXPECT_EQ(OdmTest::dbErrorOf([&] { transaction.checkpoint(); }, &text), 40007u);
    EXPECT_TRUE(OdmTest::carriesTextOf(text, 40001)) << text;
    EXPECT_FALSE(transaction.is_active()) << "a failed checkpoint ends the transaction";
}

// The write fails and so does the abort that ends the storage transaction:
// the caller learns the write's failure, with the abort's after it, under
// the commit's 10005 or the checkpoint's 40007.
TEST_F(TransactionTest, FailedWriteWhoseAbortFailsTooReportsTheWriteFirst)
{
    struct EndingCaseT {
        const char* what;
        std::function<void(d_TransactionC&)> write;
        unsigned long code;
        const char* firstText;
    };
    const EndingCaseT cases[] = {
        {"commit", [](d_TransactionC& t) { t.commit(); }, 10005, "Cannot put request to storage."},
        {"checkpoint", [](d_TransactionC& t) { t.checkpoint(); }, 40007, "Error on transaction checkpoint"},
    };
    for (const EndingCaseT& c : cases) {
        SCOPED_TRACE(c.what);
        d_TransactionC transaction;
        transaction.begin();
        MemoryRecordC::create(m_database.get(), 7);
        // Both failures are armed together: the unit of work fails first, and the abort that
        // should clean up after it fails next.
        storage().failNextUnitOfWork();
        storage().failNextAbort();
        std::string text;
        EXPECT_EQ(OdmTest::dbErrorOf([&] { c.write(transaction); }, &text), c.code);
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // text begins with firstText.
        EXPECT_EQ(text.rfind(c.firstText, 0), 0u) << text;
        const std::size_t write = text.find("commitUnitOfWork");
        const std::size_t ending = text.find("abortTransaction");
        // Both names must be found before their order means anything: npos is the largest value,
        // so a missing abortTransaction would pass the comparison below.
        EXPECT_NE(write, std::string::npos) << text;
        EXPECT_NE(ending, std::string::npos) << text;
        EXPECT_LT(write, ending) << text;
        EXPECT_FALSE(transaction.is_active());
        EXPECT_TRUE(storage().records().empty());
    }
}

// Each way a transaction ends ends each storage transaction once, and a
// failure of that ending is reported: what the storage is asked after the
// transaction's last read or write, and the error the ending raises.
TEST_F(TransactionTest, EndingAsksEachStorageOnceAndReportsItsFailure)
{
    const std::vector<ODM::ObjectIdC> stored = storeRecords({1});
    struct EndCaseT {
        const char* what;
        bool writes;
        bool commits;
        bool abortFails;
        // The exact calls the ending makes, in order. A commit after mere reading closes the
        // storage transaction with an abort, since there is nothing to keep.
        std::vector<std::string> calls;
        unsigned long error;
    };
    const EndCaseT cases[] = {
        {"commit", true, true, false, {"beginTransaction", "commitUnitOfWork", "commitTransaction"}, 0},
        {"abort", true, false, false, {"abortTransaction"}, 0},
        {"abort that fails", true, false, true, {"abortTransaction"}, 30019},
        {"commit after reading", false, true, false, {"abortTransaction"}, 0},
        // A failed ending is followed by one more abort of that storage.
        {"commit after reading, its end fails", false, true, true, {"abortTransaction", "abortTransaction"}, 10005},
    };
    for (const EndCaseT& c : cases) {
        SCOPED_TRACE(c.what);
        d_TransactionC transaction;
        transaction.begin();
        MemoryRecordC* record = loadRecord(stored[0]);
        if (c.writes) {
            record->setValue(2);
        }
        // Taken after the load and the change, so the calls made for reading the record are left
        // out of the comparison.
        const std::size_t before = storage().calls().size();
        if (c.abortFails) {
            storage().failNextAbort();
        }
        // The failing abort shows up as 30019 when the caller asked for an abort, but as 10005
        // when it happened inside a commit.
        EXPECT_EQ(OdmTest::dbErrorOf([&] { c.commits ? transaction.commit() : transaction.abort(); }), c.error);
        EXPECT_FALSE(transaction.is_active());
        EXPECT_EQ(std::vector<std::string>(storage().calls().begin() + std::ptrdiff_t(before), storage().calls().end()),
                  c.calls);
    }
}

TEST_F(TransactionTest, BeginRefusesAnActiveTransactionOfTheTask)
{
    d_TransactionC first;
    // Constructing a transaction does not make it current; begin does.
    EXPECT_EQ(d_TransactionC::current(), nullptr);
    first.begin();
    EXPECT_EQ(d_TransactionC::current(), &first);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { first.begin(); }), 20048u);
    {
        // A refused begin, and the destruction of the refused transaction, must leave the first
        // one active and current.
        d_TransactionC second;
        EXPECT_EQ(OdmTest::dbErrorOf([&] { second.begin(); }), 20048u);
        EXPECT_TRUE(first.is_active());
    }
    EXPECT_EQ(d_TransactionC::current(), &first);
    first.commit();
    EXPECT_EQ(d_TransactionC::current(), &first) << "the last one begun stays current after its end";
    // Being current is not the same as being active: each of the three calls refuses an ended
    // transaction with 20047, while begin refuses an active one with 20048.
    EXPECT_EQ(OdmTest::dbErrorOf([&] { first.commit(); }), 20047u);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { first.abort(); }), 20047u);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { first.checkpoint(); }), 20047u);
}

// Neither begin nor commit reaches the storage when no object was touched, so the call log must
// not grow at all.
TEST_F(TransactionTest, CommitOfUntouchedTransactionCallsNoStorage)
{
    const std::size_t callsBefore = storage().calls().size();
    d_TransactionC transaction;
    transaction.begin();
    transaction.commit();
    EXPECT_EQ(storage().calls().size(), callsBefore);
}

TEST_F(TransactionTest, DestroyingAnActiveTransactionAbortsIt)
{
    const std::vector<ODM::ObjectIdC> stored = storeRecords({1});
    {
        // The block ends with neither commit nor abort, which leaves the ending to the destructor.
        // The changed value and the new record must both be dropped.
        d_TransactionC transaction;
        transaction.begin();
        loadRecord(stored[0])->setValue(2);
        MemoryRecordC::create(m_database.get(), 3);
    }
    EXPECT_EQ(storage().calls().back(), "abortTransaction");
    EXPECT_EQ(storage().records(), (std::map<uint32_t, int32_t>{{stored[0].get_unique_id(), 1}}));
    // After the destructor no pointer to the dead transaction may remain, in contrast to a commit,
    // after which the ended transaction stays current.
    EXPECT_EQ(d_TransactionC::current(), nullptr);
}

// A transaction destroyed by another task than the one it is current in:
// that task finds no transaction afterwards, not the destroyed one.
TEST_F(TransactionTest, TransactionDestroyedElsewhereIsNoTasksCurrentOne)
{
    // Held by pointer so that this thread can destroy it while the thread that began it is still
    // running.
    auto transaction = std::make_unique<d_TransactionC>();
    // The two latches fix the order: the task begins and looks, this thread destroys, then the
    // task looks again. They also keep the threads from using the pointer at the same time.
    std::latch begun(1);
    std::latch destroyed(1);
    const d_TransactionC* seenBefore = nullptr;
    // Starts as a non-null pointer, so the null expected at the end can only come from the task's
    // second look.
    const d_TransactionC* seenAfter = transaction.get();
    std::thread task([&] {
        transaction->begin(true, true);
        seenBefore = d_TransactionC::current();
        begun.count_down();
        destroyed.wait();
        seenAfter = d_TransactionC::current();
    });
    begun.wait();
    // Copied before the reset, because the pointer is needed later for comparison; it is never
    // dereferenced.
    const d_TransactionC* address = transaction.get();
    transaction.reset();
    destroyed.count_down();
    task.join();
    EXPECT_EQ(seenBefore, address);
    EXPECT_EQ(seenAfter, nullptr);
}

TEST_F(TransactionTest, LoadingChecksTheId)
{
    d_TransactionC transaction;
    transaction.begin();
    struct LoadCaseT {
        const char* what;
        ODM::ObjectIdC id;
        unsigned long error;
    };
    // Each id passes the checks of the rows above it and fails one step later: first the database
    // reference, then the class, then its mapper, and last the record itself. The second and third
    // rows borrow a real database reference from idOf(1) to get past the first check.
    const LoadCaseT cases[] = {
        {"transient id", ODM::ObjectIdC(ODM::DatabaseRefC(), MemoryRecordC::c_classId, 1), 20013},
        {"no class", ODM::ObjectIdC(idOf(1).get_database_ref(), ODM::DCI_None, 1), 20014},
        {"class without mapper", ODM::ObjectIdC(idOf(1).get_database_ref(), ODM::DCI_Feature, 1), 10003},
        {"no such record", idOf(99), 30002},
    };
    // All cases share one transaction: a failed load must leave it active, or the next case would
    // meet a different error and the abort at the end would throw.
    for (const LoadCaseT& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OdmTest::dbErrorOf([&] { (void)transaction.load_object(c.id); }), c.error);
    }
    transaction.abort();
}

} // namespace
