#include "os/Mutex.h"
#include "os/Semaphore.h"
#include "os/Thread.h"
#include "os/WaitTarget.h"

#include "TestSupport.h"
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <future>
#include <thread>
#include <vector>

namespace {

// An alertable thread's body: waits until asked to stop and runs the calls
// queued to it meanwhile, counting in `wakes` the waits they ended.
void runQueuedCallsUntilStopped(std::atomic<int>* wakes = nullptr)
{
    OS::SemaphoreC never(0, 1);
    for (;;) {
        const OS::WaitResultT r = never.waitAlertable(-1);
        if (r == OS::WaitResultT::StopRequested) {
            return;
        }
        if (r == OS::WaitResultT::CallsQueued) {
            if (wakes != nullptr) {
                ++*wakes;
            }
            OS::ThisThread::runQueuedCalls();
        }
    }
}

} // namespace

TEST(ThreadC, QueuedCallsRunOnTheThreadWhileItWaits)
{
    OS::SemaphoreC done(0, 1);
    std::promise<uint32_t> ranOn;
    std::atomic<int> wakes{0};
    OS::ThreadC thread;
    ASSERT_TRUE(thread.start(
        [&wakes] { runQueuedCallsUntilStopped(&wakes); },
        0));
    ASSERT_EQ(thread.queueCall([&] { ranOn.set_value(OS::ThisThread::id()); }), OS::ThreadC::QueuedT::Queued);
    EXPECT_EQ(ranOn.get_future().get(), thread.id());
    EXPECT_NE(thread.id(), OS::ThisThread::id());
    thread.requestStop();
    EXPECT_TRUE(thread.waitForEnd(-1));
    EXPECT_GE(wakes, 1);
    EXPECT_EQ(thread.queueCall([] {}), OS::ThreadC::QueuedT::NoThread);
}

// A thread whose body has returned runs no call any more, also before its
// end is waited for: a call queued to it then is refused, not left to wait
// for ever.
TEST(ThreadC, ACallQueuedOnceTheBodyHasReturnedIsRefused)
{
    OS::ThreadC thread;
    std::promise<void> returning;
    ASSERT_TRUE(thread.start([&returning] { returning.set_value(); }, 0));
    returning.get_future().wait();
    // Until the thread has marked its end a call is still taken (and lost
    // with the body that no longer looks): the answer turns once it has.
    EXPECT_TRUE(TestSupport::eventually(
        [&thread] { return thread.queueCall([] {}) == OS::ThreadC::QueuedT::Ended; }));
    EXPECT_TRUE(thread.isAttached());
    EXPECT_TRUE(thread.waitForEnd(-1));
    EXPECT_EQ(thread.queueCall([] {}), OS::ThreadC::QueuedT::NoThread);
}

// A task's timer queues calls to a thread its owner may be starting again:
// every call goes to one run or is refused, while start() puts the state of
// the new run in place, and each run gets the calls queued while it waits.
TEST(ThreadC, CallsQueuedWhileItIsStartedAgainGoToARunOrAreRefused)
{
    OS::ThreadC thread;
    const auto body = [] { runQueuedCallsUntilStopped(); };
    std::atomic<bool> done{false};
    std::atomic<uint32_t> ranOn{0};
    OS::SemaphoreC ran(0, 1);
    std::thread caller([&] {
        while (!done) {
            (void)thread.queueCall([&] { // refused between two runs
                ranOn = OS::ThisThread::id();
                (void)ran.signal(); // false while a signal waits already
            });
        }
    });
    for (int run = 0; run < 200; ++run) {
        const bool started = thread.start(body, 0);
        EXPECT_TRUE(started);
        if (!started) {
            break;
        }
        // A call of an earlier run may have signalled: wait for one of this run.
        bool reached = true;
        while (reached && ranOn != thread.id()) {
            reached = ran.wait(TestSupport::HANG_BOUND_MS);
        }
        EXPECT_TRUE(reached) << "no call reached run " << run;
        thread.requestStop();
        EXPECT_TRUE(thread.waitForEnd(-1));
        if (!reached) {
            break;
        }
    }
    done = true;
    caller.join();
}

// The end of a thread is asked for on one thread while another starts it
// again: the call ends the run it asked to end, or none. Asking one run
// and waiting for the next, it would wait for a thread nobody asked to end.
TEST(ThreadC, AnEndAskedForWhileItIsStartedAgainEndsTheRunItAskedToEnd)
{
    OS::ThreadC thread;
    std::atomic<int> unasked{0};
    const auto body = [&unasked] {
        OS::SemaphoreC never(0, 1);
        if (never.waitAlertable(TestSupport::HANG_BOUND_MS) != OS::WaitResultT::StopRequested) {
            ++unasked; // its bound ran out: nobody asked it to end
        }
    };
    std::atomic<bool> done{false};
    std::thread ender([&] {
        while (!done) {
            (void)thread.endOrLetGo([] {}); // true: not called on the thread itself
        }
    });
    for (int run = 0; run < 2000 && unasked == 0; ++run) {
        while (!thread.start(body, 0)) {
            std::this_thread::yield(); // the run before is still attached: the ender is ending it
        }
    }
    done = true;
    ender.join();
    (void)thread.endOrLetGo([] {}); // true: not called on the thread itself
    EXPECT_EQ(unasked, 0);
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

// A time-out beyond what the clock counts to waits without limit; it must
// not wrap into a deadline already passed, which gives up at once.
TEST(SemaphoreC, ATimeOutLongerThanTheClockCountsWaitsWithoutLimit)
{
    EXPECT_FALSE(OS::deadlineIn(LONG_MAX).has_value());
    EXPECT_FALSE(OS::passed(OS::deadlineIn(LONG_MAX / 2)));
    ASSERT_TRUE(OS::deadlineIn(1000).has_value());
    OS::SemaphoreC sem(1, 1);
    EXPECT_TRUE(sem.wait(LONG_MAX));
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
    ASSERT_EQ(thread.queueCall([&] { ++ran; }), OS::ThreadC::QueuedT::Queued);
    ASSERT_TRUE(go.signal());
    EXPECT_EQ(seen.get_future().get(), (std::vector<OS::WaitResultT>{OS::WaitResultT::CallsQueued,
                                                                     OS::WaitResultT::Signalled,
                                                                     OS::WaitResultT::TimedOut}));
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(thread.waitForEnd(-1));
}

// Two threads hand a turn back and forth many times, one through the plain
// wait and one through the alertable wait of a command task: a wake-up lost
// between a look and a sleep would leave a wait to run out its bound.
TEST(SemaphoreC, HandsATurnBackAndForthWithoutLosingAWakeUp)
{
    constexpr int TURNS = 20000;
    OS::SemaphoreC ping(0, 1);
    OS::SemaphoreC pong(0, 1);
    std::atomic<int> missed{0};
    OS::ThreadC thread;
    ASSERT_TRUE(thread.start(
        [&] {
            for (int i = 0; i < TURNS; ++i) {
                if (ping.waitAlertable(TestSupport::HANG_BOUND_MS) != OS::WaitResultT::Signalled || !pong.signal()) {
                    ++missed;
                    return;
                }
            }
        },
        0));
    int turns = 0;
    while (turns < TURNS && ping.signal() && pong.wait(TestSupport::HANG_BOUND_MS)) {
        ++turns;
    }
    EXPECT_TRUE(thread.waitForEnd(-1));
    EXPECT_EQ(turns, TURNS);
    EXPECT_EQ(missed, 0);
}

// Several threads wait on one semaphore while counts come in: each count
// lets exactly one wait through, none is lost and none taken twice.
TEST(SemaphoreC, EachCountLetsOneOfSeveralWaitersThrough)
{
    constexpr int WAITERS = 4;
    constexpr int TAKES = 2000;
    OS::SemaphoreC sem(0, 3);
    std::atomic<int> taken{0};
    std::vector<std::thread> waiters;
    for (int w = 0; w < WAITERS; ++w) {
        waiters.emplace_back([&] {
            for (int i = 0; i < TAKES; ++i) {
                if (sem.wait(-1)) {
                    ++taken;
                }
            }
        });
    }
    for (int given = 0; given < WAITERS * TAKES;) {
        if (sem.signal()) {
            ++given;
        } else {
            std::this_thread::yield(); // at its maximum: the waiters take first
        }
    }
    for (std::thread& w : waiters) {
        w.join();
    }
    EXPECT_EQ(taken, WAITERS * TAKES);
    EXPECT_FALSE(sem.wait(0));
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

// Threads that take the mutex (some of them twice over) and count with a
// plain integer: the total comes out exact only if no two ever hold it at
// once and each let-go wakes a waiter.
TEST(MutexC, KeepsOutEveryOtherThreadAndHandsOverOnEachLetGo)
{
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 5000;
    OS::MutexC mutex;
    long counted = 0;
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < ROUNDS; ++i) {
                const bool twice = (i + t) % 3 == 0;
                if (!mutex.lock(-1) || (twice && !mutex.lock(-1))) {
                    ++failed;
                    return;
                }
                counted = counted + 1;
                if ((twice && !mutex.unlock()) || !mutex.unlock()) {
                    ++failed;
                    return;
                }
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(counted, THREADS * ROUNDS);
    EXPECT_FALSE(mutex.heldByCaller());
}

// A timed take gives up while another thread holds the mutex; one without
// limit gets it once the holder lets go.
TEST(MutexC, TimedTakeGivesUpWhileHeldAndAnUnlimitedOneGetsItOnRelease)
{
    OS::MutexC mutex;
    OS::SemaphoreC held(0, 1);
    OS::SemaphoreC release(0, 1);
    std::atomic<bool> holds{false};
    std::thread holder([&] {
        holds = mutex.lock(-1);
        EXPECT_TRUE(held.signal());
        EXPECT_TRUE(release.wait(-1));
        EXPECT_EQ(mutex.unlock(), holds.load());
    });
    ASSERT_TRUE(held.wait(-1));
    EXPECT_TRUE(holds);
    EXPECT_FALSE(mutex.lock(20));
    EXPECT_FALSE(mutex.heldByCaller());
    ASSERT_TRUE(release.signal());
    EXPECT_TRUE(mutex.lock(-1));
    EXPECT_TRUE(mutex.heldByCaller());
    EXPECT_TRUE(mutex.unlock());
    holder.join();
}

// What the mutexes' sleep watch of the test below was told (the watch is a
// plain function: its record is the file's).
namespace {
struct SleepSeenT {
    std::atomic<const OS::MutexC*> mutex{nullptr};
    std::atomic<uint32_t> holder{0};
    std::atomic<uint32_t> sleeper{0};
    std::atomic<int> calls{0};
    OS::SemaphoreC told{0, 1};
};
SleepSeenT g_sleepSeen;
} // namespace

// A thread about to sleep on a mutex another thread holds tells the watch,
// on its own thread, which mutex and which holder; a take of a free mutex
// tells nothing.
TEST(MutexC, ASleepOnAHeldMutexIsToldWithItsHolder)
{
    OS::MutexC::watchSleeps([](const OS::MutexC& mutex, uint32_t holder) {
        g_sleepSeen.mutex = &mutex;
        g_sleepSeen.holder = holder;
        g_sleepSeen.sleeper = OS::ThisThread::id();
        if (g_sleepSeen.calls++ == 0) {
            EXPECT_TRUE(g_sleepSeen.told.signal());
        }
    });
    OS::MutexC mutex;
    ASSERT_TRUE(mutex.lock(-1));
    ASSERT_TRUE(mutex.unlock());
    EXPECT_EQ(g_sleepSeen.calls, 0);

    ASSERT_TRUE(mutex.lock(-1));
    std::atomic<uint32_t> waiter{0};
    std::thread taker([&] {
        waiter = OS::ThisThread::id();
        EXPECT_TRUE(mutex.lock(-1));
        EXPECT_TRUE(mutex.unlock());
    });
    EXPECT_TRUE(g_sleepSeen.told.wait(-1));
    EXPECT_EQ(g_sleepSeen.mutex, &mutex);
    EXPECT_EQ(g_sleepSeen.holder, OS::ThisThread::id());
    EXPECT_EQ(g_sleepSeen.sleeper, waiter);
    EXPECT_TRUE(mutex.unlock());
    taker.join();
    OS::MutexC::watchSleeps(nullptr);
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

// The body of a thread runs on what its owner frees once the ThreadC is
// gone: the destructor returns only once the thread has ended, also when the
// thread takes longer than the wait after which it is reported.
TEST(ThreadC, DestroyedWhileItsThreadRunsWaitsForItsEnd)
{
    auto ended = std::make_shared<std::atomic<bool>>(false);
    {
        OS::ThreadC thread;
        ASSERT_TRUE(thread.start(
            [ended] {
                OS::SemaphoreC never(0, 1);
                while (never.waitAlertable(-1) != OS::WaitResultT::StopRequested) {
                }
                // Slower to end than the destructor's wait before its report.
                std::this_thread::sleep_for(std::chrono::milliseconds(OS::ThreadC::END_REPORT_MS + 500));
                *ended = true;
            },
            0));
    }
    EXPECT_TRUE(*ended) << "the destructor returned while its thread still ran";
}

// A thread that destroys its own ThreadC cannot wait for itself: it goes on
// to its end, and the destructor returns at once.
TEST(ThreadC, AThreadDestroyingItsOwnThreadCRunsOnToItsEnd)
{
    auto thread = std::make_unique<OS::ThreadC>();
    OS::SemaphoreC go(0, 1);
    // Shared: the thread may still be setting it as the test ends.
    auto ranOn = std::make_shared<std::promise<bool>>();
    std::future<bool> ran = ranOn->get_future();
    ASSERT_TRUE(thread->start(
        [&thread, &go, ranOn] {
            (void)go.wait(-1);
            thread.reset();
            ranOn->set_value(true);
        },
        0));
    ASSERT_TRUE(go.signal());
    EXPECT_TRUE(ran.get());
}
