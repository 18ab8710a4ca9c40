// Storages of several threads over one job: they share its open record
// files and project handle, each thread's transaction sees what another
// committed before it began, their commits all last, one may close while
// the other works on, and an exclusive open keeps the others out.
#include "ODM_ST4StandInMappers.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Ool/ODM_UnitOfWork.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cstdint>
#include <functional>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using ODM::AS_Exclusive;
using ODM::AS_Not_Open;
using ODM::AS_Read_Only;
using ODM::AS_Read_Write;
using ODM::DCI_Job;
using OdmTest::StandInObjectC;

// One task's view of the job "Job": a storage of its own and a database
// object of its own, as each task of the firmware has.
class JobTaskT {
public:
    explicit JobTaskT(const std::string& work) { m_storage.connect(work.c_str()); }

    void open(ODM::AccessStatusEnumT access) { m_storage.openDatabase("Job", access, m_database.get_database_ref()); }
    void close() { m_storage.closeDatabase(); }
    ODM::ST4StorageC& storage() { return m_storage; }

    // Commits one new object of `value` in a transaction of its own; the
    // object's key once the commit has returned.
    std::uint32_t commitNew(std::int32_t value)
    {
        auto object = std::make_unique<StandInObjectC>(DCI_Job, value);
        ODM::UnitOfWorkC unit(m_database.get_database_ref());
        unit.add_new(object.get());
        m_storage.beginTransaction(false);
        try {
            m_storage.commitUnitOfWork(&unit, true);
        } catch (const ODM::DbErrorC&) {
            m_storage.discardUnitOfWork(&unit, true);
            m_storage.abortTransaction();
            throw;
        }
        m_storage.commitTransaction();
        const std::uint32_t key = object->get_unique_id();
        m_objects.push_back(std::move(object));
        return key;
    }

    // The value stored under `key`, read in a transaction of this storage.
    std::int32_t readInTransaction(std::uint32_t key)
    {
        m_storage.beginTransaction(false);
        try {
            ODM::ClassMapperI* mapper = m_storage.createClassMapper(DCI_Job);
            const std::unique_ptr<ODM::d_ObjectC> loaded(
                mapper->read(ODM::ObjectIdC(m_database.get_database_ref(), DCI_Job, key)));
            m_storage.releaseClassMapper(mapper);
            m_storage.commitTransaction();
            return dynamic_cast<const StandInObjectC&>(*loaded).value();
        } catch (const ODM::DbErrorC&) {
            m_storage.abortTransaction();
            throw;
        }
    }

private:
    ODM::d_DatabaseC m_database{"Job"};
    ODM::ST4StorageC m_storage;
    std::vector<std::unique_ptr<StandInObjectC>> m_objects;
};

class ST4StorageThreadsTest : public ::testing::Test {
protected:
    ST4StorageThreadsTest() : m_work((m_dir / "work").string()), m_keeper(m_work)
    {
        m_keeper.storage().createDatabase("Job");
    }

    // Runs one step of a task; a database error it raises is kept as a
    // failure of the test, and the task goes on to its next meeting point.
    void attempt(const std::function<void()>& step)
    {
        try {
            step();
        } catch (const ODM::DbErrorC& error) {
            const std::lock_guard<std::mutex> guard(m_failuresMutex);
            m_failures.push_back(error.what());
        }
    }

    std::vector<std::string> failures()
    {
        const std::lock_guard<std::mutex> guard(m_failuresMutex);
        return m_failures;
    }

    TestSupport::TempDir m_dir{"st4threads"};
    std::string m_work;
    OdmTest::StandInJournalT m_journal;
    OdmTest::StandInMappersC m_mappers{m_journal};
    // Made the job; checks it when the tasks are done.
    JobTaskT m_keeper;
    std::mutex m_failuresMutex;
    std::vector<std::string> m_failures;
};

TEST_F(ST4StorageThreadsTest, ACommitOfOneThreadIsReadInTheOtherThreadsNextTransaction)
{
    std::latch bothOpen(2);
    std::latch committed(1);
    std::latch done(2);
    std::uint32_t key = 0;
    short handleOfA = -1;
    short handleOfB = -2;
    std::int32_t readByB = 0;

    std::thread a([&] {
        JobTaskT mine(m_work);
        attempt([&] { mine.open(AS_Read_Write); });
        handleOfA = mine.storage().getProjectHandle();
        bothOpen.arrive_and_wait();
        attempt([&] { key = mine.commitNew(41); });
        committed.count_down();
        done.arrive_and_wait();
    });
    std::thread b([&] {
        JobTaskT mine(m_work);
        attempt([&] { mine.open(AS_Read_Write); });
        handleOfB = mine.storage().getProjectHandle();
        bothOpen.arrive_and_wait();
        committed.wait();
        attempt([&] { readByB = mine.readInTransaction(key); });
        done.arrive_and_wait();
    });
    a.join();
    b.join();

    EXPECT_EQ(std::vector<std::string>(), failures());
    EXPECT_EQ(handleOfA, handleOfB);
    EXPECT_EQ(41, readByB);
}

TEST_F(ST4StorageThreadsTest, EveryCommitOfTwoThreadsWritingAtOnceIsThereAfterReopening)
{
    constexpr int kRounds = 20;
    std::latch start(2);
    std::map<std::uint32_t, std::int32_t> acknowledged[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            JobTaskT mine(m_work);
            attempt([&] { mine.open(AS_Read_Write); });
            start.arrive_and_wait();
            attempt([&] {
                for (int round = 0; round < kRounds; ++round) {
                    const std::int32_t value = (t + 1) * 1000 + round;
                    acknowledged[t][mine.commitNew(value)] = value;
                }
            });
            attempt([&] { mine.close(); });
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ASSERT_EQ(std::vector<std::string>(), failures());

    // Every object is one of its own, and each reads back from the job
    // opened afresh.
    std::map<std::uint32_t, std::int32_t> all = acknowledged[0];
    all.insert(acknowledged[1].begin(), acknowledged[1].end());
    EXPECT_EQ(std::size_t(2 * kRounds), all.size());
    EXPECT_FALSE(m_keeper.storage().checkDatabase("Job"));
    m_keeper.open(AS_Exclusive);
    for (const auto& [key, value] : all) {
        EXPECT_EQ(value, m_keeper.readInTransaction(key)) << "key " << key;
    }
    EXPECT_EQ(all.size(), OdmTest::dumpStandInRecords(m_keeper.storage().getProjectHandle()).size());
    m_keeper.close();
}

TEST_F(ST4StorageThreadsTest, OneThreadClosesAndGoesWhileTheOtherWorksOn)
{
    std::latch bothOpen(2);
    std::latch aGone(1);
    std::latch bChecked(1);
    std::latch keeperTried(1);
    std::uint32_t keyOfA = 0;
    std::uint32_t keyOfB = 0;
    std::int32_t readOfA = 0;
    std::int32_t readOfB = 0;

    std::thread a([&] {
        {
            JobTaskT mine(m_work);
            attempt([&] { mine.open(AS_Read_Write); });
            bothOpen.arrive_and_wait();
            attempt([&] {
                keyOfA = mine.commitNew(7);
                mine.close();
            });
        }
        aGone.count_down();
    });
    std::thread b([&] {
        JobTaskT mine(m_work);
        attempt([&] { mine.open(AS_Read_Write); });
        bothOpen.arrive_and_wait();
        aGone.wait();
        attempt([&] {
            keyOfB = mine.commitNew(8);
            readOfA = mine.readInTransaction(keyOfA);
            readOfB = mine.readInTransaction(keyOfB);
        });
        bChecked.count_down();
        keeperTried.wait();
        attempt([&] { mine.close(); });
    });
    // While the second still holds the job it is open: nobody opens it
    // exclusively.
    bChecked.wait();
    EXPECT_EQ(30016u, OdmTest::dbErrorOf([&] { m_keeper.open(AS_Exclusive); }));
    EXPECT_EQ(AS_Not_Open, m_keeper.storage().getAccessStatus());
    keeperTried.count_down();
    a.join();
    b.join();
    ASSERT_EQ(std::vector<std::string>(), failures());
    EXPECT_EQ(7, readOfA);
    EXPECT_EQ(8, readOfB);

    // The last to close closed the record files: the job opens exclusively
    // and holds both commits.
    m_keeper.open(AS_Exclusive);
    EXPECT_EQ(7, m_keeper.readInTransaction(keyOfA));
    EXPECT_EQ(8, m_keeper.readInTransaction(keyOfB));
    m_keeper.close();
}

TEST_F(ST4StorageThreadsTest, AnExclusiveOpenOfOneThreadKeepsTheOtherOut)
{
    std::latch aOpen(1);
    std::latch bRefused(1);
    std::latch aClosed(1);
    std::latch bOpen(1);
    std::latch aTried(1);
    std::vector<unsigned long> refusedB;
    unsigned long refusedA = 0;
    ODM::AccessStatusEnumT statusOfB = AS_Read_Write;
    std::uint32_t key = 0;
    std::int32_t readByB = 0;

    std::thread a([&] {
        JobTaskT mine(m_work);
        attempt([&] { mine.open(AS_Exclusive); });
        aOpen.count_down();
        bRefused.wait();
        attempt([&] {
            key = mine.commitNew(5);
            mine.close();
        });
        aClosed.count_down();
        bOpen.wait();
        refusedA = OdmTest::dbErrorOf([&] { mine.open(AS_Read_Only); });
        aTried.count_down();
    });
    std::thread b([&] {
        JobTaskT mine(m_work);
        aOpen.wait();
        for (ODM::AccessStatusEnumT access : {AS_Read_Only, AS_Read_Write, AS_Exclusive}) {
            refusedB.push_back(OdmTest::dbErrorOf([&] { mine.open(access); }));
        }
        statusOfB = mine.storage().getAccessStatus();
        bRefused.count_down();
        aClosed.wait();
        attempt([&] { mine.open(AS_Exclusive); });
        bOpen.count_down();
        aTried.wait();
        attempt([&] {
            readByB = mine.readInTransaction(key);
            mine.close();
        });
    });
    a.join();
    b.join();

    EXPECT_EQ(std::vector<std::string>(), failures());
    EXPECT_EQ((std::vector<unsigned long>{30016, 30016, 30016}), refusedB);
    EXPECT_EQ(AS_Not_Open, statusOfB);
    EXPECT_EQ(30016u, refusedA);
    EXPECT_EQ(5, readByB);
}

}  // namespace
