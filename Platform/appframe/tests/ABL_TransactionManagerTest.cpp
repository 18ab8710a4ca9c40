#include "appframe/ABL_TransactionManager.h"

#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/ODM_GpsReferenceStation.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "appframe/ABL_MessageAnswers.h"

#include <gtest/gtest.h>

#include "KillSweep.h"
#include "TestSupport.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

// A job "Job" in a work directory of its own, opened for writing; the
// change the tests make is one more reference-station record.
class TransactionManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ABL::MessageAnswersC::Clear();
        const std::string work = (m_dir / "work").string();
        ASSERT_TRUE(m_connection.SelectStorageType(nullptr));
        m_connection.Connect(work.c_str());
        m_connection.CreateDatabase("Job");
        open();
    }
    void TearDown() override { ABL::MessageAnswersC::Clear(); }

    void open()
    {
        m_database = std::make_unique<ODM::DbDatabaseC>("Job");
        m_database->UseConnection(&m_connection);
        m_database->Open("Job", ODM::AS_Read_Write);
    }

    void addStation() { (void)new (m_database->GetImpl(), "Station") ODM::GpsReferenceStationC(); }

    // The stations the job holds as read after closing and opening it again.
    unsigned stationsAfterReopen()
    {
        m_database.reset();
        open();
        ODM::DbTransactionC transaction;
        transaction.Begin(false, true);
        return ODM::d_ExtentC<ODM::GpsReferenceStationC>(m_database->GetImpl(), false).cardinality();
    }

    TestSupport::TempDir m_dir{"ablta"};
    ODM::DbConnectionC m_connection;
    std::unique_ptr<ODM::DbDatabaseC> m_database;
};

unsigned long errorKindOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ODM::DbErrorC& error) {
        return error.GetKind();
    }
    return 0;
}

// Only a commit (or a checkpoint) makes the work stay; every other end
// leaves the job as it was, and only a reported error shows a box (it takes
// the queued answer).
TEST_F(TransactionManagerTest, OnlyACommitKeepsTheWork)
{
    struct CaseT {
        const char* name;
        std::function<void(ABL::TransactionManagerC&)> end;
        bool activeAfter;
        unsigned stations;
        bool boxShown;
    };
    const ODM::DbErrorC failure(40007);
    const CaseT cases[] = {
        {"commit", [](ABL::TransactionManagerC& manager) { manager.Commit(); }, false, 1, false},
        {"destroyed", [](ABL::TransactionManagerC&) {}, true, 0, false},
        {"error kept quiet", [&](ABL::TransactionManagerC& manager) { manager.HandleError(failure, false); }, false,
         0, false},
        {"error reported", [&](ABL::TransactionManagerC& manager) { manager.HandleError(failure, true); }, false, 0,
         true},
        // What a checkpoint wrote stays; only the work after it goes.
        {"checkpoint, more work, destroyed",
         [this](ABL::TransactionManagerC& manager) {
             manager.Checkpoint();
             addStation();
         },
         true, 1, false},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        m_database.reset();
        m_connection.RemoveDatabase("Job");
        m_connection.CreateDatabase("Job");
        open();
        ABL::MessageAnswersC::Clear();
        ABL::MessageAnswersC::Push(8);
        {
            ABL::TransactionManagerC manager;
            manager.Begin(true, false);
            EXPECT_TRUE(manager.IsActive());
            EXPECT_FALSE(manager.IsJoined());
            addStation();
            c.end(manager);
            EXPECT_EQ(manager.IsActive(), c.activeAfter);
        }
        long answer = 0;
        EXPECT_EQ(ABL::MessageAnswersC::Take(answer), !c.boxShown);
        const ODM::DbTransactionC* current = ODM::DbTransactionC::Current();
        EXPECT_FALSE(current != nullptr && current->Is_active());
        EXPECT_EQ(stationsAfterReopen(), c.stations);
    }
}

// Inside a transaction the task began already the manager joins it:
// neither its checkpoint, its commit, its error handling nor its end ends
// or writes the owner's transaction, whose commit keeps the work.
TEST_F(TransactionManagerTest, ABeginInsideAnActiveTransactionJoinsIt)
{
    ODM::DbTransactionC outer;
    outer.Begin(true, false);
    {
        ABL::TransactionManagerC inner;
        inner.Begin(true, false);
        EXPECT_TRUE(inner.IsJoined());
        addStation();
        inner.Checkpoint();
        inner.Commit();
    }
    {
        ABL::TransactionManagerC failing;
        failing.Begin(false, true);
        EXPECT_TRUE(failing.IsJoined());
        failing.HandleError(ODM::DbErrorC(40007), false);
        EXPECT_FALSE(failing.IsActive());
    }
    {
        ABL::TransactionManagerC dropped;
        dropped.Begin(true, false);
        addStation();
    }
    ASSERT_TRUE(outer.Is_active());
    outer.Commit();
    EXPECT_EQ(stationsAfterReopen(), 2u);
}

// A helper's store in the caller's transaction is the caller's: the caller
// taking it back, or dying before its commit, leaves nothing of it nor of
// the caller's work, though the helper checkpointed and committed.
TEST_F(TransactionManagerTest, AJoinedStoreGoesWithTheCallersTransaction)
{
    const auto helperStores = [this] {
        ABL::TransactionManagerC helper;
        helper.Begin(true, false);
        ASSERT_TRUE(helper.IsJoined());
        addStation();
        helper.Checkpoint();
        helper.Commit();
    };
    {
        ODM::DbTransactionC caller;
        caller.Begin(true, false);
        addStation();
        helperStores();
        addStation();
        caller.Abort();
    }
    EXPECT_EQ(stationsAfterReopen(), 0u) << "aborted";

    constexpr std::int32_t kCommitted = 1;
    m_database.reset();
    std::size_t leftNone = 0;
    std::size_t leftAll = 0;
    const auto prepare = [this] {
        m_database.reset();
        m_connection.RemoveDatabase("Job");
        m_connection.CreateDatabase("Job");
    };
    const auto writer = [&] {
        open();
        ODM::DbTransactionC caller;
        caller.Begin(true, false);
        addStation();
        helperStores();
        addStation();
        caller.Commit();
        TestSupport::KillSweep::note(kCommitted, 1);
        m_database.reset();
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        // The writer's process added record files to the job: this one's
        // list of the work directory's jobs learns of them.
        m_connection.forceDatabaseInfoRefresh(true);
        open();
        const unsigned stations = stationsAfterReopen();
        m_database.reset();
        EXPECT_TRUE(stations == 0 || stations == 3) << stations << " stations: the caller's unit cut";
        if (run.last(kCommitted) != 0) {
            EXPECT_EQ(stations, 3u) << "committed";
        }
        ++(stations == 0 ? leftNone : leftAll);
        return !::testing::Test::HasFailure();
    };
    const TestSupport::KillSweep::Run whole =
        TestSupport::KillSweep(m_dir / "work").before(prepare).sweep(writer, check);
    EXPECT_EQ(whole.last(kCommitted), 1);
    EXPECT_GT(leftNone, 0u);
    EXPECT_GT(leftAll, 0u) << "no kill came after the commit point";
    std::printf("joined store in the caller's transaction: %zu kill points, %zu left nothing, %zu all\n",
                leftNone + leftAll, leftNone, leftAll);
    prepare();
    open();
}

// A manager begins once; checkpoint and commit need a begun transaction.
TEST_F(TransactionManagerTest, MisuseRaisesTheTransactionsErrors)
{
    ABL::TransactionManagerC idle;
    EXPECT_EQ(errorKindOf([&] { idle.Checkpoint(); }), 20047u);
    EXPECT_EQ(errorKindOf([&] { idle.Commit(); }), 20047u);
    ABL::TransactionManagerC manager;
    manager.Begin(true, false);
    EXPECT_EQ(errorKindOf([&] { manager.Begin(true, false); }), 20048u);
    EXPECT_TRUE(manager.IsActive());
    addStation();
    manager.Commit();
    EXPECT_EQ(stationsAfterReopen(), 1u);
}

} // namespace
