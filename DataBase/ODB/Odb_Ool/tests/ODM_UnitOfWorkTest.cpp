/*
 * Applies changes to two stored records inside one transaction and checks which events an observer
 * has seen after the commit and how many before-images the unit of work held just before it. Each
 * table row supplies the change and the expected result; the test stores the records, registers
 * the observer early or leaves that to the row, begins with or without undo, runs the change,
 * counts, commits and compares. A last test checks that a stored record cannot be changed on a
 * thread with no transaction, while an unstored one can.
 */
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_UnitOfWork.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

namespace {

using ODM::d_Ref_AnyC;
using ODM::d_TransactionC;
using OdmTest::MemoryRecordC;
using OdmTest::RecordingObserverC;

// The cast is unchecked, so the id must name a MemoryRecordC.
MemoryRecordC* loadUnitRecord(const ODM::ObjectIdC& id)
{
    d_Ref_AnyC ref(id);
    return static_cast<MemoryRecordC*>(ref.load_object());
}

// One event as the table names it: kind, unique id (0: a new record's) and
// the before-image's number.
struct ExpectedEventT {
    // The table uses 1 for a created record, 2 for a modified one and 3 for a deleted one.
    int32_t kind;
    uint32_t uniqueId;
    // Empty when the event carried no before-image, which differs from a before-image whose number
    // is 0.
    std::optional<int32_t> before;
};

bool operator==(const ExpectedEventT& a, const ExpectedEventT& b)
{
    return a.kind == b.kind && a.uniqueId == b.uniqueId && a.before == b.before;
}

std::ostream& operator<<(std::ostream& out, const ExpectedEventT& e)
{
    return out << "{kind " << e.kind << ", id " << e.uniqueId << ", before "
               << (e.before ? std::to_string(*e.before) : "none") << "}";
}

// What a change set in one transaction leaves: the events, and how many
// before-images its unit of work held just before the commit.
struct UnitCaseT {
    const char* what;
    bool undoable;
    bool observeFromStart;
    // Changes records 1 (number 10) and 2 (number 20); may register the
    // observer itself.
    std::function<void(ODM::d_DatabaseC&, RecordingObserverC&, const std::vector<ODM::ObjectIdC>&)> change;
    std::vector<ExpectedEventT> events;
    std::size_t beforeImages;
};

// A before-image is taken at a record's first change if undo is on or an observer is registered by
// then; later changes to that record keep it.
const UnitCaseT kUnitCases[] = {
    {"a record modified twice is listed once with its first before-image", true, true,
     [](ODM::d_DatabaseC&, RecordingObserverC&, const std::vector<ODM::ObjectIdC>& ids) {
         MemoryRecordC* record = loadUnitRecord(ids[0]);
         record->setValue(11);
         record->setValue(12);
     },
     {{2, 1, 10}}, 1},
    {"a record modified and then deleted is one deletion with its first before-image", true, true,
     [](ODM::d_DatabaseC&, RecordingObserverC&, const std::vector<ODM::ObjectIdC>& ids) {
         MemoryRecordC* record = loadUnitRecord(ids[0]);
         record->setValue(11);
         delete record;
     },
     {{3, 1, 10}}, 1},
    {"a record created and deleted in one transaction is never told", true, true,
     [](ODM::d_DatabaseC& database, RecordingObserverC&, const std::vector<ODM::ObjectIdC>& ids) {
         // This record leaves no event and no image; the change to record 2 shows that the
         // observer still gets the rest.
         delete MemoryRecordC::create(&database, 5);
         loadUnitRecord(ids[1])->setValue(21);
     },
     {{2, 2, 20}}, 1},
    {"without observers and undo no before-image is taken", false, false,
     [](ODM::d_DatabaseC&, RecordingObserverC&, const std::vector<ODM::ObjectIdC>& ids) {
         loadUnitRecord(ids[0])->setValue(11);
         delete loadUnitRecord(ids[1]);
     },
     {}, 0},
    {"an observer registered after the first change gets no before-image without undo", false, false,
     [](ODM::d_DatabaseC& database, RecordingObserverC& observer, const std::vector<ODM::ObjectIdC>& ids) {
         loadUnitRecord(ids[0])->setValue(11);
         database.register_observer(&observer);
     },
     {{2, 1, std::nullopt}}, 0},
    {"an observer registered during the transaction gets before-images of the changes after it", false, false,
     [](ODM::d_DatabaseC& database, RecordingObserverC& observer, const std::vector<ODM::ObjectIdC>& ids) {
         loadUnitRecord(ids[0])->setValue(11);
         database.register_observer(&observer);
         // Record 1 changed before the registration and has no image, record 2 changed after it
         // and keeps 20, so the count is 1.
         loadUnitRecord(ids[1])->setValue(21);
     },
     {{2, 1, std::nullopt}, {2, 2, 20}}, 1},
    {"with undo the late observer gets the before-image", true, false,
     [](ODM::d_DatabaseC& database, RecordingObserverC& observer, const std::vector<ODM::ObjectIdC>& ids) {
         loadUnitRecord(ids[0])->setValue(11);
         // Undo already saved 10 when the value became 11, so registering late loses nothing.
         database.register_observer(&observer);
     },
     {{2, 1, 10}}, 1},
    {"a new record's change is written whole: it stays new", true, true,
     [](ODM::d_DatabaseC& database, RecordingObserverC&, const std::vector<ODM::ObjectIdC>&) {
         MemoryRecordC* record = MemoryRecordC::create(&database, 5);
         record->setValue(6);
         // The commit then tells one creation (kind 1) under id 3, the next after the two stored
         // records.
         EXPECT_EQ(record->get_state(), ODM::d_ObjectC::New);
     },
     {{1, 3, std::nullopt}}, 0},
};

class UnitOfWorkTest : public OdmTest::ObjectLayerFixture, public ::testing::WithParamInterface<UnitCaseT> {};

TEST_P(UnitOfWorkTest, EventsAndBeforeImages)
{
    const UnitCaseT& c = GetParam();
    const std::vector<ODM::ObjectIdC> ids = storeRecords({10, 20});
    // The rows name records by id, so the run stops here if numbering does not start at 1.
    ASSERT_EQ(ids[0].get_unique_id(), 1u);
    RecordingObserverC observer;
    if (c.observeFromStart) {
        ASSERT_TRUE(observe(observer));
    }
    d_TransactionC transaction;
    transaction.begin(c.undoable);
    c.change(*m_database, observer, ids);
    EXPECT_EQ(transaction.get_unit_of_work(m_database->get_database_ref())->get_before_images().size(),
              c.beforeImages);
    transaction.commit();

    std::vector<ExpectedEventT> seen;
    for (const OdmTest::SeenEventT& e : observer.events) {
        seen.push_back({e.kind, e.uniqueId, e.before});
    }
    EXPECT_EQ(seen, c.events);
    if (!seen.empty()) {
        // Bit 1 marks the first event and bit 2 the last; a single event must carry both.
        EXPECT_EQ(observer.events.front().flags & 1u, 1u);
        EXPECT_EQ(observer.events.back().flags & 2u, 2u);
    }
    // The observer is a local, so it must be off the database's list before it is destroyed.
    m_database->deregister_observer(&observer);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnitOfWorkTest, ::testing::ValuesIn(kUnitCases));

class MarkModifiedTest : public OdmTest::ObjectLayerFixture {};

TEST_F(MarkModifiedTest, NeedsATransactionOnlyForStoredRecords)
{
    const std::vector<ODM::ObjectIdC> ids = storeRecords({10});
    MemoryRecordC transient(1);
    transient.setValue(2);
    EXPECT_EQ(transient.get_state(), ODM::d_ObjectC::New);

    unsigned long error = 0;
    std::thread task([&] {  // a task that never began a transaction
        MemoryRecordC stored(ids[0], 10);
        error = OdmTest::dbErrorOf([&] { stored.setValue(3); });
        EXPECT_EQ(stored.get_state(), ODM::d_ObjectC::Stored);
    });
    // The join must come before error is read, since the task writes it.
    task.join();
    EXPECT_EQ(error, 20047u);
}

} // namespace
