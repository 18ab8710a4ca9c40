#include "os/Mutex.h"
#include "os/Semaphore.h"
#include "os/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

TEST(ThreadC, QueuedCallsRunOnTheThreadWhileItWaits)
{
    OS::SemaphoreC done(0, 1);
    std::promise<uint32_t> ranOn;
    std::atomic<int> wakes{0};
    OS::ThreadC thread;
    ASSERT_TRUE(thread.start(
        [&] {
            OS::SemaphoreC never(0, 1);
            for (;;) {
                const OS::WaitResultT r = never.waitAlertable(-1);
                if (r == OS::WaitResultT::StopRequested) {
                    return;
                }
                if (r == OS::WaitResultT::CallsQueued) {
                    ++wakes;
                    OS::ThisThread::runQueuedCalls();
                }
            }
        },
        0));
    ASSERT_TRUE(thread.queueCall([&] { ranOn.set_value(OS::ThisThread::id()); }));
    EXPECT_EQ(ranOn.get_future().get(), thread.id());
    EXPECT_NE(thread.id(), OS::ThisThread::id());
    thread.requestStop();
    EXPECT_TRUE(thread.waitForEnd(-1));
    EXPECT_GE(wakes, 1);
    EXPECT_FALSE(thread.queueCall([] {}));
}

TEST(SemaphoreC, CountsUpToItsMaximumAndTimesOut)
{
    OS::SemaphoreC sem(0, 2);
    EXPECT_FALSE(sem.wait(0));
    EXPECT_TRUE(sem.signal());
    EXPECT_TRUE(sem.signal());
    EXPECT_FALSE(sem.signal());
    EXPECT_TRUE(sem.wait(0));
    EXPECT_EQ(sem.waitAlertable(0), OS::WaitResultT::Signalled);
    EXPECT_EQ(sem.waitAlertable(1), OS::WaitResultT::TimedOut);
}

// A thread whose semaphore is always signalled (a command task that keeps
// queueing work for itself) must still get to its queued calls.
TEST(SemaphoreC, QueuedCallsGoBeforeASignalledCount)
{
    OS::SemaphoreC go(0, 1);
    OS::SemaphoreC signalled(1, 1);
    std::promise<std::vector<OS::WaitResultT>> seen;
    std::atomic<int> ran{0};
    OS::ThreadC thread;
    ASSERT_TRUE(thread.start(
        [&] {
            go.wait(-1);
            std::vector<OS::WaitResultT> results{signalled.waitAlertable(-1)};
            OS::ThisThread::runQueuedCalls();
            results.push_back(signalled.waitAlertable(0));
            results.push_back(signalled.waitAlertable(0));
            seen.set_value(results);
        },
        0));
    ASSERT_TRUE(thread.queueCall([&] { ++ran; }));
    ASSERT_TRUE(go.signal());
    EXPECT_EQ(seen.get_future().get(), (std::vector<OS::WaitResultT>{OS::WaitResultT::CallsQueued,
                                                                     OS::WaitResultT::Signalled,
                                                                     OS::WaitResultT::TimedOut}));
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(thread.waitForEnd(-1));
}

TEST(MutexC, RecursiveOwnerOnlyUnlock)
{
    OS::MutexC mutex;
    ASSERT_TRUE(mutex.lock(-1));
    ASSERT_TRUE(mutex.lock(0));
    EXPECT_TRUE(mutex.heldByCaller());
    EXPECT_FALSE(std::async(std::launch::async, [&] { return mutex.lock(0); }).get());
    EXPECT_FALSE(std::async(std::launch::async, [&] { return mutex.unlock(); }).get());
    EXPECT_TRUE(mutex.unlock());
    EXPECT_TRUE(mutex.unlock());
    EXPECT_FALSE(mutex.unlock());
    EXPECT_TRUE(std::async(std::launch::async, [&] {
                    const bool got = mutex.lock(0);
                    mutex.unlock();
                    return got;
                }).get());
}

TEST(ThreadC, ThreadThatWillNotEndIsAbandonedAfterABoundedWait)
{
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> gate = release->get_future().share();
    {
        OS::ThreadC thread;
        ASSERT_TRUE(thread.start([gate] { gate.wait(); }, 0));
        thread.requestStop(); // the body does not look at it
        EXPECT_FALSE(thread.waitForEnd(10));
        thread.abandon();
        EXPECT_FALSE(thread.isAttached());
    }
    release->set_value(); // the abandoned thread ends on its own
}
