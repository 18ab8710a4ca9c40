/*
 * Checks what a database answers once its storage, its connection or the database object itself is
 * gone, and how it treats observers, extents and iterators. The fixture supplies an open database
 * on a connection, and `dbErrorOf` turns the error an action raises into a number to compare. The
 * tests close, disconnect or destroy one part and then use what was made before, such as an
 * extent, an id or a transaction with changes. A small counting iterator at the end drives the
 * iterator base class without a database.
 */
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_IteratorImplI.h"
#include "ODB/Odb_Ool/ODM_DatabaseEvent.h"
#include "ODB/Odb_Ool/ODM_d_Extent_Base.h"
#include "ODB/Odb_Ool/ODM_d_Iterator_Ref_Base.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

using ODM::d_DatabaseC;
using ODM::d_TransactionC;
using OdmTest::MemoryRecordC;
using OdmTest::RecordingObserverC;

class DatabaseTest : public OdmTest::ObjectLayerFixture {};

// What must not reach a storage that no longer holds the database: each
// answers its error instead.
TEST_F(DatabaseTest, ClosedDatabaseAnswersErrors)
{
    const std::vector<ODM::ObjectIdC> ids = storeRecords({1});
    ODM::d_Extent_BaseC openExtent(m_database.get(), false, MemoryRecordC::c_classId);
    EXPECT_EQ(openExtent.cardinality(), 1u);
    d_TransactionC holding;
    holding.begin();
    // This record is created but not written, so the commit in the first case has something to
    // store in the closed database.
    MemoryRecordC::create(m_database.get(), 2);
    m_database->close();

    struct ClosedCaseT {
        const char* what;
        std::function<void()> action;
        unsigned long error;
    };
    // The cases run in this order on one closed database. Calls that need its open storage expect
    // 20039, while size and a second close expect 20038.
    const ClosedCaseT cases[] = {
        // The write fails: 10005, and the transaction ends.
        {"commit of changes held for it", [&] { holding.commit(); }, 10005},
        {"loading one of its records", [&] {
             d_TransactionC reader;
             reader.begin();
             (void)reader.load_object(ids[0]);
         }, 20039},
        {"the job object", [&] { (void)m_database->get_job_object("JOB"); }, 20039},
        {"a measurement data container", [&] { (void)m_database->create_gps_meas_data_container(nullptr); }, 20039},
        {"a new extent", [&] { ODM::d_Extent_BaseC extent(m_database.get(), false, MemoryRecordC::c_classId); }, 20039},
        {"counting an extent made while it was open", [&] { (void)openExtent.cardinality(); }, 20039},
        {"asking an extent made while it was open whether it is empty", [&] { (void)openExtent.is_empty(); }, 20039},
        {"its size", [&] { (void)m_database->get_size(); }, 20038},
        {"closing again", [&] { m_database->close(); }, 20038},
    };
    for (const ClosedCaseT& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OdmTest::dbErrorOf(c.action), c.error);
    }
    EXPECT_FALSE(holding.is_active());
    EXPECT_EQ(m_database->get_access_status(), ODM::AS_Not_Open);
    EXPECT_EQ(m_database->get_db_name(), nullptr);

    m_database->open("job", ODM::AS_Read_Write);
    // Record 1 alone is counted: record 2 was lost with the failed commit.
    EXPECT_EQ(openExtent.cardinality(), 1u) << "open again, the extent reads again";
}

TEST_F(DatabaseTest, DestroyedDatabaseAnswersErrors)
{
    const std::vector<ODM::ObjectIdC> ids = storeRecords({1});
    ODM::d_Extent_BaseC extent(m_database.get(), false, MemoryRecordC::c_classId);
    RecordingObserverC observer;
    ASSERT_TRUE(observe(observer));
    d_TransactionC holding;
    holding.begin();
    MemoryRecordC::create(m_database.get(), 2);
    // The extent, the id, the observer and the active transaction all outlive the database here,
    // and each must cope without it.
    m_database.reset();

    // One event in all: creating record 2 without a commit has reported nothing to the observer.
    ASSERT_EQ(observer.events.size(), 1u);
    EXPECT_EQ(observer.events[0].kind, ODM::DatabaseEventC::DatabaseDestroyed);
    EXPECT_EQ(observer.events[0].flags, 0u);
    std::string text;
    // The commit reports its own error 10005 and carries the cause, 20039, in the text.
    EXPECT_EQ(OdmTest::dbErrorOf([&] { holding.commit(); }, &text), 10005u);
    EXPECT_TRUE(OdmTest::carriesTextOf(text, 20039)) << "the database is gone: " << text;
    EXPECT_EQ(OdmTest::dbErrorOf([&] { (void)extent.cardinality(); }), 20039u);
    // The id still holds the registry entry, which no longer points to a database.
    EXPECT_EQ(ids[0].get_database_ref().get_database(), nullptr);
    EXPECT_FALSE(m_connection.isAlreadyUsedByDatabase());
}

TEST_F(DatabaseTest, ExtentOfAClassWithoutMapper)
{
    EXPECT_EQ(OdmTest::dbErrorOf([&] { ODM::d_Extent_BaseC extent(m_database.get(), false, ODM::DCI_Feature); }),
              10003u);
    storeRecords({1, 2, 3});
    ODM::d_Extent_BaseC extent(m_database.get(), true, MemoryRecordC::c_classId);
    ODM::d_Extent_BaseC copy(extent);
    EXPECT_EQ(copy.cardinality(), 3u);
    EXPECT_FALSE(copy.is_empty());
    EXPECT_TRUE(copy.get_include_subclasses());
    copy = std::as_const(copy); // assigned to itself
    EXPECT_EQ(copy.cardinality(), 3u);
}

TEST(DatabaseWithoutStorageTest, AnswersWithoutStorage)
{
    // No connection was ever given, so open has no storage to turn to and fails with the same
    // 20038 as close.
    d_DatabaseC database("never");
    EXPECT_EQ(OdmTest::dbErrorOf([&] { database.close(); }), 20038u);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { database.open("never", ODM::AS_Read_Write); }), 20038u);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { database.use_connection(nullptr); }), 20033u);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { database.set_object_name(ODM::d_Ref_AnyC(), "x"); }), 20001u);
    EXPECT_EQ(database.get_access_status(), ODM::AS_Not_Open);
    EXPECT_EQ(database.get_db_name(), nullptr);
    unsigned long version = 0;
    d_DatabaseC::get_oo_layer_version(version);
    EXPECT_EQ(version, 0x500001u);
}

TEST_F(DatabaseTest, ConnectionOfAnotherDatabaseIsRefused)
{
    d_DatabaseC other("other");
    // A connection already used by one database is refused to another. The refusal must leave both
    // sides as they were: `other` without a connection, the fixture's database with its connection
    // and storage.
    EXPECT_EQ(OdmTest::dbErrorOf([&] { other.use_connection(&m_connection); }), 20034u);
    EXPECT_EQ(other.get_connection(), nullptr);
    EXPECT_EQ(m_database->get_connection(), &m_connection);
    EXPECT_NE(m_database->get_storage(), nullptr);
}

TEST_F(DatabaseTest, DisconnectedOrDestroyedConnectionClosesTheDatabase)
{
    storeRecords({1});
    // Disconnecting takes the storage away but keeps the link to the connection; destroying the
    // connection, further down, clears both. State 0 is the one a newly registered entry has, not
    // the gone state 2.
    m_connection.disconnect();
    EXPECT_EQ(m_database->get_storage(), nullptr);
    EXPECT_EQ(m_database->get_connection(), &m_connection);
    EXPECT_EQ(m_database->get_database_ref().get_state(), 0);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { (void)m_database->get_size(); }), 20038u);

    auto connection = std::make_unique<ODM::ConnectionC>();
    ASSERT_TRUE(connection->selectStorageType(OdmTest::MemoryStorageFactoryC::c_name));
    connection->connect("m:\\other");
    d_DatabaseC other("other");
    other.use_connection(connection.get());
    other.open("other", ODM::AS_Read_Write);
    connection.reset();
    EXPECT_EQ(other.get_connection(), nullptr);
    EXPECT_EQ(other.get_storage(), nullptr);
    EXPECT_EQ(other.get_access_status(), ODM::AS_Not_Open);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { other.open("other", ODM::AS_Read_Write); }), 20038u);
}

// An open the storage refuses leaves the database without storage: it is
// not closed in a storage it never opened in.
TEST_F(DatabaseTest, FailedOpenLeavesTheDatabaseWithoutStorage)
{
    m_database->close();
    storage().failNextOpen();
    EXPECT_EQ(OdmTest::dbErrorOf([&] { m_database->open("job", ODM::AS_Read_Write); }), 30018u);
    EXPECT_EQ(m_database->get_storage(), nullptr);
    EXPECT_EQ(m_database->get_database_ref().get_state(), 0);
    // The number of storage calls is taken before the close, to show that the database refuses it
    // without asking the storage.
    const std::size_t before = storage().calls().size();
    EXPECT_EQ(OdmTest::dbErrorOf([&] { m_database->close(); }), 20038u);
    EXPECT_EQ(storage().calls().size(), before) << "the storage was asked again";
    m_database->open("job", ODM::AS_Read_Write);
    EXPECT_NE(m_database->get_storage(), nullptr);
}

// A disconnect whose close fails still lets the storage go, and then says
// that the close failed.
TEST_F(DatabaseTest, DisconnectReportsAFailedClose)
{
    storage().failNextClose();
    // The error does not cut the work short: afterwards the connection is down and the database
    // without storage, though still linked to it.
    EXPECT_EQ(OdmTest::dbErrorOf([&] { m_connection.disconnect(); }), 30019u);
    EXPECT_FALSE(m_connection.isConnected());
    EXPECT_EQ(m_database->get_storage(), nullptr);
    EXPECT_EQ(m_database->get_database_ref().get_state(), 0);
    EXPECT_EQ(m_database->get_connection(), &m_connection);
}

TEST_F(DatabaseTest, ObserverRegistration)
{
    RecordingObserverC first;
    RecordingObserverC second;
    EXPECT_FALSE(m_database->register_observer(nullptr));
    EXPECT_TRUE(m_database->register_observer(&first));
    EXPECT_FALSE(m_database->register_observer(&first));
    EXPECT_TRUE(m_database->register_observer(&second));
    EXPECT_EQ(m_database->get_number_of_observers(), 2u);

    // Preset to `first` so that a refused lookup can be seen to leave it alone. Index 2 is refused
    // because two observers have the indexes 0 and 1.
    ODM::DatabaseObserverI* out = &first;
    EXPECT_FALSE(m_database->retrieve_observer(2, &out));
    EXPECT_EQ(out, &first) << "left unchanged";
    EXPECT_FALSE(m_database->retrieve_observer(0, nullptr));
    EXPECT_TRUE(m_database->retrieve_observer(1, &out));
    EXPECT_EQ(out, &second);

    EXPECT_TRUE(m_database->deregister_observer(&first));
    EXPECT_FALSE(m_database->deregister_observer(&first));
    EXPECT_EQ(m_database->get_number_of_observers(), 1u);
    // The observers are locals, and a database reports its destruction to those registered, so
    // both are taken out before they go out of scope.
    EXPECT_TRUE(m_database->deregister_observer(&second));
}

// Walks the numbers 0 .. size-1.
class CountingIteratorImplC : public ODM::IteratorImplI {
public:
    explicit CountingIteratorImplC(int size) : m_size(size) {}
    IteratorImplI* clone() const override { return new CountingIteratorImplC(*this); }
    void reset(bool) override { m_position = 0; }
    // With size 2 the positions 0 and 1 are valid. Both ends count as done: 2 after the last step
    // and -1 after stepping back from 0.
    bool not_done() const override { return m_position >= 0 && m_position < m_size; }
    void advance() override { ++m_position; }
    void stepBack() override { --m_position; }
    void get_element(ODM::d_Ref_AnyC& out) override { out.clear(); }

private:
    int m_size;
    int m_position = 0;
};

TEST(IteratorBaseTest, ChecksItsImplementationAndEnds)
{
    ODM::d_Iterator_Ref_BaseC invalid;
    EXPECT_EQ(OdmTest::dbErrorOf([&] { invalid.advance(); }), 20009u);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { (void)invalid.not_done(); }), 20009u);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { invalid.reset(false); }), 20009u);
    // Self-assignment passes even without an implementation, while assigning the same iterator to
    // another gives 20003.
    invalid = std::as_const(invalid); // assigned to itself

    ODM::d_Iterator_Ref_BaseC other;
    EXPECT_EQ(OdmTest::dbErrorOf([&] { other = invalid; }), 20003u);

    ODM::d_Iterator_Ref_BaseC iterator;
    iterator.set_impl(new CountingIteratorImplC(2));
    int steps = 0;
    // The position goes 0, 1, 2 and the loop ends at 2 after two steps.
    while (iterator.not_done()) {
        iterator.advance();
        ++steps;
    }
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { iterator.advance(); }), 20010u);
    // At the end a step back is refused as well; the iterator becomes usable again through
    // `reset`.
    EXPECT_EQ(OdmTest::dbErrorOf([&] { iterator.step_back(); }), 20010u);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { iterator.check_not_done("here\n"); }), 20010u);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { iterator.check_pointer(nullptr, "here\n"); }), 20003u);
    iterator.reset(true);
    EXPECT_TRUE(iterator.not_done());
    other = iterator;
    EXPECT_TRUE(other.not_done());
}

} // namespace
