// Connections, databases and transactions through their exported handles,
// over the record-layer storage in a real work directory.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbDatabaseInfo.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobRef.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace DbConnectionTests {

using OdmTest::dbErrorOf;

// Passing false asks for no default job, so listing an empty directory does not fill it. One info
// object is refilled at each step, so the name is copied out before moving on.
std::vector<std::string> databaseNames(ODM::DbConnectionC& connection)
{
    std::vector<std::string> names;
    ODM::DbDatabaseInfoC info;
    for (bool more = connection.GetFirstDatabaseInfo(info, false); more; more = connection.GetNextDatabaseInfo(info)) {
        names.emplace_back(info.GetDatabaseName());
    }
    return names;
}

TEST(DbConnection, AnEmptyWorkDirectoryGetsADefaultJobWhenAskedFor)
{
    TestSupport::TempDir dir("dbconn");
    const std::string work = (dir / "work").string();
    ODM::DbConnectionC connection;
    EXPECT_EQ(dbErrorOf([&] { connection.Connect(work.c_str()); }), 20032u) << "no storage type chosen";
    // An unknown storage type is answered with false, not with an error, whereas connecting
    // without a chosen type raises one.
    EXPECT_FALSE(connection.SelectStorageType("NoSuchStorage"));
    EXPECT_TRUE(connection.SelectStorageType(""));
    EXPECT_TRUE(connection.SelectStorageType(nullptr));
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_EQ(connection.GetAddress(), nullptr);
    // A storage type has been selected by now, so the refusal is about the connection that has not
    // been made.
    EXPECT_EQ(dbErrorOf([&] { connection.CreateDatabase("A"); }), 20038u);
    connection.Connect(work.c_str());
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_EQ(dbErrorOf([&] { connection.Connect(work.c_str()); }), 20035u);

    ODM::DbDatabaseInfoC info;
    // Order matters: the call with false must come first, to show that asking alone creates
    // nothing. The call with true then makes the job named Default, which the later checks count
    // on.
    EXPECT_FALSE(connection.GetFirstDatabaseInfo(info, false));
    ASSERT_TRUE(connection.GetFirstDatabaseInfo(info, true));
    EXPECT_STREQ(info.GetDatabaseName(), "Default");
    EXPECT_FALSE(connection.GetNextDatabaseInfo(info));

    connection.CreateDatabase("Second");
    const std::vector<std::string> both = databaseNames(connection);
    // Compared as sets, because the order in which databases are listed is not part of what is
    // tested.
    EXPECT_EQ(std::set<std::string>({"Default", "Second"}), std::set<std::string>(both.begin(), both.end()));
    ODM::DbDatabaseInfoC second;
    // The name alone is filled in; that is enough to pick the database to remove.
    second.SetDatabaseName("Second");
    connection.RemoveDatabase(second);
    EXPECT_EQ(databaseNames(connection), std::vector<std::string>{"Default"});
    EXPECT_TRUE(connection.IsEmpty("Default"));
}

TEST(DbConnection, AUniqueNameNeverRunsPastItsBuffer)
{
    TestSupport::TempDir dir("dbname");
    const std::string work = (dir / "work").string();
    ODM::DbConnectionC connection;
    ASSERT_TRUE(connection.SelectStorageType(nullptr));
    connection.Connect(work.c_str());
    EXPECT_EQ(dbErrorOf([&] { connection.ProduceUniqueDatabaseName(nullptr); }), 20003u);
    std::set<std::string> produced;
    for (int i = 0; i < 40; ++i) {
        // 64 characters and the terminator, then a guard the call must not
        // touch.
        char buffer[65 + 16];
        // After these three lines bytes 0 to 63 hold 'L', byte 64 the terminator and bytes 65 to
        // 80 the guard 'G'. The name passed in already has full length, so a suffix simply
        // appended to it would run into the guard.
        std::memset(buffer, 'G', sizeof buffer);
        std::memset(buffer, 'L', 64);
        buffer[64] = '\0';
        connection.ProduceUniqueDatabaseName(buffer);
        EXPECT_LE(std::strlen(buffer), 64u);
        EXPECT_EQ(std::string(buffer + 65, 16), std::string(16, 'G'));
        // The insert fails on a repeated name. No database is created between the calls, so the 40
        // names have to differ without help from the names in storage.
        EXPECT_TRUE(produced.insert(buffer).second) << buffer;
    }
}

class DbDatabaseTest : public OdmTest::DbJobFixture {};

TEST_F(DbDatabaseTest, OneConnectionServesOneDatabaseAndItsDisconnectClosesIt)
{
    EXPECT_TRUE(m_connection.IsAlreadyUsedByDatabase());
    EXPECT_EQ(m_database->GetConnection(), &m_connection);
    EXPECT_EQ(dbErrorOf([&] { m_database->UseConnection(&m_connection); }), 20034u) << "this database's own";
    // A database object of the same name but without a connection. Both attempts to give it one
    // are refused, so Open then fails with 20038.
    ODM::DbDatabaseC other("Job");
    EXPECT_EQ(dbErrorOf([&] { other.UseConnection(&m_connection); }), 20034u);
    EXPECT_EQ(dbErrorOf([&] { other.UseConnection(nullptr); }), 20033u);
    EXPECT_EQ(dbErrorOf([&] { other.Open("Job", ODM::AS_Read_Write); }), 20038u);
    EXPECT_STREQ(m_database->GetDBName(), "Job");
    EXPECT_EQ(m_database->GetAccessStatus(), ODM::AS_Read_Write);
    EXPECT_TRUE(m_connection.IsDatabaseOpen("Job"));

    ODM::DbDatabaseInfoC info;
    info.SetDatabaseName("Job");
    info.SetKind(ODM::DbJobC::KindT(0));
    // The open database is noticed before the kind is looked at: the same info, with kind 0, gets
    // 20042 further down once nothing is open.
    EXPECT_EQ(dbErrorOf([&] { m_connection.CompactDatabase(info, m_work.c_str()); }), 20040u)
        << "the storage holds an open database";

    // Disconnecting the connection closes the database as well: its status and name are reset
    // without a call on the database itself.
    m_connection.Disconnect();
    EXPECT_EQ(m_database->GetAccessStatus(), ODM::AS_Not_Open);
    EXPECT_EQ(m_database->GetDBName(), nullptr);
    EXPECT_FALSE(m_connection.IsConnected());
    // Connecting again does not reopen the database, so the compaction gets past the check for an
    // open one and reaches the kind.
    m_connection.Connect(m_work.c_str());
    EXPECT_EQ(dbErrorOf([&] { m_connection.CompactDatabase(info, m_work.c_str()); }), 20042u) << "kind 0";
    unsigned long version = 0;
    ODM::DbDatabaseC::GetOOLayerVersion(version);
    EXPECT_EQ(version, 0x500001u);
}

TEST_F(DbDatabaseTest, ADirtyReadCommitWithAChangeStoresNothing)
{
    ODM::DbTransactionC transaction;
    // Nothing has begun yet, so there is nothing to abort. The handle stays usable and is begun in
    // the next step.
    EXPECT_EQ(dbErrorOf([&] { transaction.Abort(); }), 20047u);
    transaction.Begin(false, true);
    EXPECT_TRUE(transaction.GetAllowDirtyReadOnly());
    m_database->GetJobObject()->SetComment(u"changed");
    // The change is accepted when it is made and refused at the commit. The failed commit also
    // ends the transaction, so no Abort follows.
    EXPECT_EQ(dbErrorOf([&] { transaction.Commit(); }), 20049u);
    EXPECT_FALSE(transaction.Is_active());

    // Reopening makes the comment come from storage, not from the job object that was changed in
    // memory.
    reopen();
    transaction.Begin(false, true);
    EXPECT_EQ(std::u16string(m_database->GetJobObject()->GetComment()), u"");
    transaction.Commit();
}

TEST_F(DbDatabaseTest, EachTaskHasItsCurrentTransaction)
{
    // Run on a fresh thread, which has begun no transaction; the current one is kept per thread.
    std::thread([] { EXPECT_EQ(ODM::DbTransactionC::Current(), nullptr); }).join();
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    EXPECT_EQ(ODM::DbTransactionC::Current(), &transaction);
    // Beginning the same handle twice and beginning a second handle fail with the same number.
    // Neither attempt disturbs the transaction already active.
    EXPECT_EQ(dbErrorOf([&] { transaction.Begin(true, false); }), 20048u);
    ODM::DbTransactionC second;
    EXPECT_EQ(dbErrorOf([&] { second.Begin(false, true); }), 20048u) << "the task has an active one";
    EXPECT_TRUE(transaction.Is_active());
    transaction.Commit();
    // A commit leaves the handle as the current one of the task, though inactive, so a caller must
    // ask Is_active and not just test for null.
    EXPECT_EQ(ODM::DbTransactionC::Current(), &transaction);
    EXPECT_FALSE(ODM::DbTransactionC::Current()->Is_active());

    // One begun inside the library gets one handle on first request; the
    // handle is the transaction's and goes with it.
    std::thread([] {
        // Begun through the inner class with no exported handle around it. Current() then supplies
        // a handle whose implementation is this very object, and a second request returns the same
        // handle.
        ODM::d_TransactionC inner;
        inner.begin(false, true);
        ODM::DbTransactionC* handle = ODM::DbTransactionC::Current();
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(ODM::DbTransactionC::Current(), handle);
        EXPECT_EQ(handle->GetImpl(), &inner);
        EXPECT_TRUE(handle->Is_active());
        inner.commit();
    }).join();

    // An active transaction destroyed is aborted: its change is not stored.
    {
        // The inner scope ends the handle's life while its transaction is active. Begin is allowed
        // here because the outer transaction, though still the current one, was committed above.
        ODM::DbTransactionC dropped;
        dropped.Begin(true, false);
        m_database->GetJobObject()->SetComment(u"dropped");
    }
    // The outer handle is begun a second time, which a committed transaction allows, and reads the
    // comment as it was before the dropped change.
    transaction.Begin(false, true);
    EXPECT_EQ(std::u16string(m_database->GetJobObject()->GetComment()), u"");
    transaction.Commit();
}

}  // namespace DbConnectionTests
