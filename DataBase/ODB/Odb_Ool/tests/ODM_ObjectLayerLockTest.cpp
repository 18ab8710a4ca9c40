/*
 * Exercises the named mutexes of the object layer and the scoped lock built on them, then the
 * helper that gives the current time as an MJD. The mutexes count levels per holding thread, so
 * the tests compare the level count before and after nesting, yielding and refused attempts, and
 * use a second thread or process to see whether others are kept out. Failures are checked by error
 * number: 30010 for a wait that ran out, 30012 for a mutex that cannot be used or locked further.
 */
#include "ODB/Odb_Ool/ODM_NamedMutex.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"
#include "os/NamedMutex.h"

#include <gtest/gtest.h>

#include "ODM_LockTestSupport.h"
#include "TestSupport.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <thread>

namespace {

using ODM::NamedMutexC;
using ODM::ObjectLayerLockC;

// Environment variable that turns the child test on and carries the directory where it reports to
// its parent.
constexpr const char* kLockChildRole = "FS_ODM_LOCK_CHILD";


// Runs `action` on a thread of its own and waits for its end.
void onOtherThread(const std::function<void()>& action)
{
    std::thread thread(action);
    thread.join();
}

// The levels the calling thread holds of `mutex` (given up and taken again).
unsigned short heldLevels(NamedMutexC& mutex)
{
    // Must start at 0: release_all leaves its arguments untouched when the caller holds nothing,
    // and 0 is then the answer. The mutex is free for a moment between the two calls, so a waiting
    // thread may get in there.
    unsigned short levels = 0;
    unsigned long ms = 0;
    mutex.release_all(levels, ms);
    if (levels != 0) {
        EXPECT_EQ(NamedMutexC::LR_Locked, mutex.relock(levels, ms));
    }
    return levels;
}

TEST(ObjectLayerLock, HolderTakesItAgainOthersTimeOutWith30010)
{
    // The locks below that name no wait of their own use the standard one, shortened here so that
    // the expected time-outs come quickly.
    OdmTest::ShortStandardWait shortWait(50);
    NamedMutexC* mutex = NamedMutexC::getTransactionMutex();
    ASSERT_NE(nullptr, mutex);
    std::uint32_t otherTask = 0;
    std::string text;
    {
        ObjectLayerLockC outer(mutex);
        {
            ObjectLayerLockC inner(mutex);
            EXPECT_EQ(2, heldLevels(*mutex));
            unsigned long code = 0;
            onOtherThread([&] {
                // The error text names the task that failed to get the mutex, not the holder, so
                // the id is taken on the waiting thread.
                otherTask = ODM::getCurrentTaskId();
                code = OdmTest::dbErrorOf([&] { ObjectLayerLockC lock(mutex); }, &text);
            });
            EXPECT_EQ(30010u, code);
        }
        // The inner level given back, the outer one still keeps the others out.
        EXPECT_EQ(1, heldLevels(*mutex));
        onOtherThread([&] { EXPECT_EQ(30010u, OdmTest::dbErrorOf([&] { ObjectLayerLockC lock(mutex); })); });
    }
    // The text ends in a source line number; cutting after the last space drops it, so the
    // comparison survives edits to the lock's source.
    EXPECT_EQ("The requested shared resource could not be acquired within the specified time.\n"
              "Mutex 'ODM_TRANSACTION_MX' failed for Task " +
                  std::to_string(otherTask) + " \n\nSource: DataBase/ODB/Odb_Ool/ODM_ObjectLayerLock, line ",
              text.substr(0, text.rfind(' ') + 1));
    // Both levels given back: another thread has it at once.
    onOtherThread([&] { EXPECT_EQ(0u, OdmTest::dbErrorOf([&] { ObjectLayerLockC lock(mutex, 0); })); });
}

TEST(ObjectLayerLock, AHolderWithEveryLevelTakenIsRefusedAnotherWith30012)
{
    NamedMutexC* mutex = NamedMutexC::getTransactionMutex();
    ASSERT_NE(nullptr, mutex);
    constexpr unsigned short kFull = std::numeric_limits<unsigned short>::max();
    {
        ObjectLayerLockC outer(mutex);
        // The outer lock is level one, so the loop adds kFull - 1 more: with a 16-bit short, 65534
        // on top of 1 makes 65535.
        for (unsigned i = 1; i < kFull; ++i) {
            ASSERT_EQ(NamedMutexC::LR_Locked, mutex->lock(0));
        }
        // One more level would wrap the counter to 0 and make a held mutex look free, so it has to
        // be refused.
        EXPECT_EQ(NamedMutexC::LR_Failed, mutex->lock(0));
        EXPECT_EQ(30012u, OdmTest::dbErrorOf([&] { ObjectLayerLockC lock(mutex); }));
        // The refusals counted nothing: every level is still there, and they
        // go back one at a time to the outer one.
        EXPECT_EQ(kFull, heldLevels(*mutex));
        // Gives back just the levels the loop took; the last one belongs to `outer`, whose
        // destructor returns it.
        for (unsigned i = 1; i < kFull; ++i) {
            mutex->unlock();
        }
        EXPECT_EQ(1, heldLevels(*mutex));
    }
    onOtherThread([&] { EXPECT_EQ(0u, OdmTest::dbErrorOf([&] { ObjectLayerLockC lock(mutex, 0); })); });
}

TEST(ObjectLayerLock, NamesUpToFiftyCharactersWork)
{
    struct Case {
        std::size_t length;
        bool works;
    };
    for (const Case c : {Case{1, true}, Case{50, true}, Case{51, false}}) {
        // The prefix has 9 characters. For 50 the name gets 41 more; for 1 the `min` keeps the
        // unsigned subtraction at 0 instead of wrapping, and the substr below cuts the prefix to
        // "O".
        const std::string name = "ODM_TEST_" + std::string(c.length - std::min<std::size_t>(c.length, 9), 'N');
        const std::string used = name.substr(0, c.length);
        NamedMutexC mutex(used.c_str());
        std::string text;
        EXPECT_EQ(c.works ? 0u : 30012u, OdmTest::dbErrorOf([&] { ObjectLayerLockC lock(&mutex); }, &text)) << c.length;
        if (c.works) {
            EXPECT_STREQ(used.c_str(), mutex.get_name());
            EXPECT_EQ(NamedMutexC::LR_Locked, mutex.lock(0));
            mutex.unlock();
            // Removes the name from the system, so that no mutex of this test is left behind for a
            // later run.
            OS::NamedMutexC::remove(used.c_str());
        } else {
            EXPECT_EQ(NamedMutexC::LR_Failed, mutex.lock(0));
            EXPECT_EQ(NamedMutexC::LR_Failed, mutex.relock(1, 0));
            // The message shows an empty name, not the overlong one that was passed in.
            EXPECT_EQ(0u, text.find("The requested mutex could not be initialized.\nMutex '' failed for Task "));
        }
    }
}

TEST(ObjectLayerLock, NullMutexIsRefusedWith30012)
{
    std::string text;
    EXPECT_EQ(30012u, OdmTest::dbErrorOf([&] { ObjectLayerLockC lock(nullptr); }, &text));
    EXPECT_EQ(0u, text.find("The requested mutex could not be initialized.\nThe passed mutex object must not be NULL.\n"));
}

TEST(ObjectLayerLock, YieldKeepsTheLevelsOfBothMutexes)
{
    NamedMutexC* transaction = NamedMutexC::getTransactionMutex();
    NamedMutexC* storage = NamedMutexC::getStorageMutex();
    ObjectLayerLockC t1(transaction);
    ObjectLayerLockC t2(transaction);
    ObjectLayerLockC s1(storage);
    ObjectLayerLockC s2(storage);
    ObjectLayerLockC s3(storage);
    // The yield goes through one lock object, yet it has to restore all three storage levels and
    // both transaction levels, not just the level that `s3` took.
    s3.yield(transaction);
    EXPECT_EQ(2, heldLevels(*transaction));
    EXPECT_EQ(3, heldLevels(*storage));
    // With null only the lock's own mutex is yielded; the transaction levels stay as they are.
    s3.yield(nullptr);
    EXPECT_EQ(2, heldLevels(*transaction));
    EXPECT_EQ(3, heldLevels(*storage));
}

TEST(ObjectLayerLock, AWaitingTaskGetsInAtAYieldAndTheLevelsComeBack)
{
    NamedMutexC* transaction = NamedMutexC::getTransactionMutex();
    NamedMutexC* storage = NamedMutexC::getStorageMutex();
    ObjectLayerLockC t1(transaction);
    ObjectLayerLockC s1(storage);
    ObjectLayerLockC s2(storage);
    std::atomic<bool> gotIn{false};
    std::thread other([&] {
        ObjectLayerLockC lock(storage);
        gotIn = true;
    });
    // Waits until the other thread is really queued; a yield before that would have nobody to hand
    // the mutex to.
    ASSERT_TRUE(TestSupport::eventually([&] { return storage->waiting() == 1; }));
    // A hand-over that a loaded machine lets run out is tried again at the
    // next yield, as a scan does between its slices.
    EXPECT_TRUE(TestSupport::eventually([&] {
        // Every round must bring back both mutexes at their full levels, or the next yield and the
        // counts at the end would be off.
        s2.yield(transaction);
        return gotIn.load();
    }));
    other.join();
    EXPECT_EQ(1, heldLevels(*transaction));
    EXPECT_EQ(2, heldLevels(*storage));
}

TEST(ObjectLayerLock, YieldTakesNothingTheThreadDidNotHold)
{
    NamedMutexC* storage = NamedMutexC::getStorageMutex();
    NamedMutexC* registry = NamedMutexC::getDbRegistryMutex();
    {
        ObjectLayerLockC lock(storage);
        // The registry mutex is passed in but not held: taking it back after the yield would leave
        // a level that no lock object ever returns.
        lock.yield(registry);
        EXPECT_EQ(1, heldLevels(*storage));
        EXPECT_EQ(0, heldLevels(*registry));
    }
    // With a wait of 0 the other thread succeeds only if both mutexes are free at once.
    onOtherThread([&] {
        EXPECT_EQ(0u, OdmTest::dbErrorOf([&] { ObjectLayerLockC lock(registry, 0); }));
        EXPECT_EQ(0u, OdmTest::dbErrorOf([&] { ObjectLayerLockC lock(storage, 0); }));
    });
}

TEST(ObjectLayerLock, RelockOfNoLevelsFailsAndOnlyTheHolderUnlocks)
{
    NamedMutexC* mutex = NamedMutexC::getDbRegistryMutex();
    EXPECT_EQ(NamedMutexC::LR_Failed, mutex->relock(0, 0));
    ObjectLayerLockC lock(mutex);
    onOtherThread([&] {
        // Called by a thread that holds nothing, unlock must not take a level from the holder.
        mutex->unlock();
        unsigned short levels = 7;
        unsigned long ms = 9;
        mutex->release_all(levels, ms);
        // The start values 7 and 9 are still there, which shows that release_all wrote nothing;
        // heldLevels relies on this.
        EXPECT_EQ(7, levels);
        EXPECT_EQ(9u, ms);
        // A mutex held elsewhere is reported as timed out even with a wait of 0, which keeps it
        // apart from a failure.
        EXPECT_EQ(NamedMutexC::LR_TimedOut, mutex->lock(0));
    });
    EXPECT_EQ(1, heldLevels(*mutex));
}

TEST(ObjectLayerLock, SingletonsAreNamedAndMadeAgainAfterDeletion)
{
    struct Case {
        NamedMutexC* (*get)();
        void (*remove)();
        const char* name;
    };
    const Case cases[] = {
        {NamedMutexC::getTransactionMutex, NamedMutexC::deleteTransactionMutex, "ODM_TRANSACTION_MX"},
        {NamedMutexC::getStorageMutex, NamedMutexC::deleteStorageMutex, "ODM_STORAGE_MX"},
        {NamedMutexC::getDbRegistryMutex, NamedMutexC::deleteDbRegistryMutex, "ODM_DBREGISTRY_MX"},
        {NamedMutexC::getTaskContextMutex, NamedMutexC::deleteTaskContextMutex, "ODM_TASKCONTEXT_MX"},
        {NamedMutexC::getST4StorageRegistryMutex, NamedMutexC::deleteST4StorageRegistryMutex,
         "ODM_ST4STORAGEREGISTRY_MX"},
        {NamedMutexC::getStorageFactoryMutex, NamedMutexC::deleteStorageFactoryMutex, "ODM_STORAGEFACTORY_MX"},
    };
    for (const Case& c : cases) {
        NamedMutexC* mutex = c.get();
        ASSERT_NE(nullptr, mutex) << c.name;
        EXPECT_STREQ(c.name, mutex->get_name());
        EXPECT_EQ(mutex, c.get());
        // The second removal finds nothing left and must do no harm.
        c.remove();
        c.remove();
        // Only name and use are checked, not that the pointer differs, since a new object may land
        // at the old address.
        NamedMutexC* again = c.get();
        ASSERT_NE(nullptr, again) << c.name;
        EXPECT_STREQ(c.name, again->get_name());
        EXPECT_EQ(0u, OdmTest::dbErrorOf([&] { ObjectLayerLockC lock(again); })) << c.name;
    }
}

TEST(ObjectLayerLock, TaskIdsAreNeverZeroNorReused)
{
    const std::uint32_t mine = ODM::getCurrentTaskId();
    EXPECT_NE(0u, mine);
    EXPECT_EQ(mine, ODM::getCurrentTaskId());
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    // onOtherThread joins before it returns, so the first thread has ended when the second one
    // starts.
    onOtherThread([&] { first = ODM::getCurrentTaskId(); });
    onOtherThread([&] { second = ODM::getCurrentTaskId(); });
    EXPECT_NE(0u, first);
    EXPECT_NE(0u, second);
    EXPECT_NE(mine, first);
    EXPECT_NE(first, second);  // the kernel may well have given both threads one id
}

// A process killed while it holds the transaction mutex leaves it usable:
// the next wait takes it over and the waits after it work as ever.
TEST(ObjectLayerLock, HolderKilledLeavesTheMutexUsable)
{
    // The child is this same executable, filtered down to the one test that holds the mutex. Its
    // output goes to a file, which is shown if it never reports in.
    TestSupport::TempDir dir("odmlock");
    TestSupport::ChildProcess child(
        "/proc/self/exe", {"--gtest_filter=ObjectLayerLockChild.HoldTransactionMutex"},
        TestSupport::environmentWith({std::string(kLockChildRole) + "=" + dir.path().string()}),
        dir / "child-output.txt");
    // The file appears only after the child has the mutex, so from here on it is known to be held.
    ASSERT_TRUE(TestSupport::eventually([&] {
        return std::filesystem::exists(dir / "holding");
    })) << TestSupport::readText(dir / "child-output.txt");
    NamedMutexC* mutex = NamedMutexC::getTransactionMutex();
    {
        // Shows first that the lock really reaches across processes while the child lives.
        OdmTest::ShortStandardWait shortWait(20);
        EXPECT_EQ(30010u, OdmTest::dbErrorOf([&] { ObjectLayerLockC lock(mutex); }));
    }
    // SIGKILL cannot be caught, so no destructor runs in the child and the mutex is never unlocked
    // by its holder.
    child.signal(SIGKILL);
    ASSERT_TRUE(child.wait(60000).has_value());

    // The first lock takes over from the dead holder; the second checks that counting levels works
    // on the mutex taken over.
    EXPECT_EQ(0u, OdmTest::dbErrorOf([&] {
        ObjectLayerLockC lock(mutex);
        ObjectLayerLockC again(mutex);
    }));
    for (int i = 0; i < 3; ++i) {
        onOtherThread([&] { EXPECT_EQ(0u, OdmTest::dbErrorOf([&] { ObjectLayerLockC lock(mutex, 0); })) << i; });
    }
}

// Runs only as the second process of the test above: takes the transaction
// mutex, says so and stays until killed.
TEST(ObjectLayerLockChild, HoldTransactionMutex)
{
    // In an ordinary run of the whole suite the variable is not set, and the test skips itself
    // instead of holding the mutex.
    const char* dir = std::getenv(kLockChildRole);
    if (dir == nullptr) {
        GTEST_SKIP() << "second process of the object-layer lock tests";
    }
    // The lock comes before the file: the parent takes the file as proof that the mutex is held.
    ObjectLayerLockC lock(NamedMutexC::getTransactionMutex());
    std::ofstream(std::filesystem::path(dir) / "holding") << "holding";
    // The sleep has an end, so a child whose parent died does not hold the mutex for good.
    std::this_thread::sleep_for(std::chrono::minutes(5));
}

}  // namespace

namespace {

// The date the helper hands out, counted independently: days of the
// proleptic Gregorian calendar from the MJD epoch 1858-11-17.
double mjdOfBrokenDownTime(const std::tm& t)
{
    using namespace std::chrono;
    // tm counts years from 1900 and months from 0, hence the two corrections; the day of the month
    // already starts at 1.
    const sys_days day = year(t.tm_year + 1900) / month(unsigned(t.tm_mon + 1)) / unsigned(t.tm_mday);
    const sys_days epoch = year(1858) / November / 17;
    // Whole days since the epoch plus the part of the day gone by: 1858-11-18 at 06:00 gives 1 +
    // 6/24 = 1.25.
    return double((day - epoch).count()) + t.tm_hour / 24.0 + t.tm_min / 1440.0 + t.tm_sec / 86400.0;
}

TEST(ObjectLayerTime, CurrentTimeAsMjdMatchesTheLocalTimeItReports)
{
    std::tm reported {};
    const double mjd = ODM::getCurrentTimeAsMjd(&reported);
    // One second is about 1.16e-5 days, so this tolerance catches a difference of a single second.
    EXPECT_NEAR(mjdOfBrokenDownTime(reported), mjd, 1e-6);
    EXPECT_GT(mjd, 60000.0);  // after February 2023
    // The broken-down time is optional: with null only the number is returned.
    EXPECT_GT(ODM::getCurrentTimeAsMjd(nullptr), 60000.0);
}

}  // namespace
