#include "os/DeferredWakes.h"
#include "os/Mutex.h"
#include "os/Semaphore.h"
#include "os/Thread.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>

namespace {

constexpr int DEFERRED_TURNS = 5000;

// A second thread that takes `turns` counts of `ping`, answering each with
// a count of `pong`; `missed` counts what it did not get.
bool startAnswering(OS::ThreadC* thread, OS::SemaphoreC* ping, OS::SemaphoreC* pong, std::atomic<int>* missed)
{
    return thread->start(
        [=] {
            for (int i = 0; i < DEFERRED_TURNS; ++i) {
                if (!ping->wait(-1) || !pong->signal()) {
                    ++*missed;
                    return;
                }
            }
        },
        0);
}

} // namespace

// Each count is added inside a scope (two nested, the inner one ending
// first): the sleeper it wakes is woken when the outer scope ends, and no
// wake-up is lost.
TEST(DeferredWakesC, AWakeUpHeldBackReachesTheSleeperWhenTheOuterScopeEnds)
{
    OS::SemaphoreC ping(0, 1);
    OS::SemaphoreC pong(0, 1);
    std::atomic<int> missed{0};
    OS::ThreadC thread;
    ASSERT_TRUE(startAnswering(&thread, &ping, &pong, &missed));
    int turns = 0;
    for (; turns < DEFERRED_TURNS; ++turns) {
        {
            OS::DeferredWakesC outer;
            {
                OS::DeferredWakesC inner;
                ASSERT_TRUE(ping.signal());
            }
        }
        ASSERT_TRUE(pong.wait(-1));
    }
    EXPECT_TRUE(thread.waitForEnd(-1));
    EXPECT_EQ(missed, 0);
}

// A thread that waits while its scope is open first makes the wake-ups it
// held back: the other thread, woken by them, answers what it waits for
// (without that, both would sleep for ever). The same for a lock the
// other thread holds until it is woken.
TEST(DeferredWakesC, AThreadThatSleepsInsideItsScopeFirstMakesTheWakeUpsItHeldBack)
{
    OS::SemaphoreC ping(0, 1);
    OS::SemaphoreC pong(0, 1);
    std::atomic<int> missed{0};
    OS::ThreadC thread;
    ASSERT_TRUE(startAnswering(&thread, &ping, &pong, &missed));
    {
        OS::DeferredWakesC scope;
        for (int turn = 0; turn < DEFERRED_TURNS; ++turn) {
            ASSERT_TRUE(ping.signal());
            ASSERT_TRUE(pong.wait(-1));
        }
    }
    EXPECT_TRUE(thread.waitForEnd(-1));
    EXPECT_EQ(missed, 0);

    OS::MutexC lock;
    OS::SemaphoreC go(0, 1);
    OS::SemaphoreC holding(0, 1);
    OS::ThreadC holder;
    ASSERT_TRUE(holder.start(
        [&] {
            (void)lock.lock(-1);
            (void)holding.signal();
            (void)go.wait(-1);
            (void)lock.unlock();
        },
        0));
    ASSERT_TRUE(holding.wait(-1));
    {
        OS::DeferredWakesC scope;
        ASSERT_TRUE(go.signal());
        EXPECT_TRUE(lock.lock(-1));
        EXPECT_TRUE(lock.unlock());
    }
    EXPECT_TRUE(holder.waitForEnd(-1));
}

// More sleepers woken in one scope than it keeps: those beyond its room
// are woken at once, the others when it ends; every one gets its count.
TEST(DeferredWakesC, MoreWakeUpsThanTheScopeKeepsAreNoneLost)
{
    constexpr int SLEEPERS = 12;
    std::array<std::unique_ptr<OS::SemaphoreC>, SLEEPERS> counts;
    std::array<OS::ThreadC, SLEEPERS> threads;
    OS::SemaphoreC taken(0, SLEEPERS);
    for (int k = 0; k < SLEEPERS; ++k) {
        counts[k] = std::make_unique<OS::SemaphoreC>(0, 1);
        OS::SemaphoreC* count = counts[k].get();
        ASSERT_TRUE(threads[k].start([count, &taken] { (void)(count->wait(-1) && taken.signal()); }, 0));
    }
    {
        OS::DeferredWakesC scope;
        for (const std::unique_ptr<OS::SemaphoreC>& count : counts) {
            ASSERT_TRUE(count->signal());
        }
    }
    for (int k = 0; k < SLEEPERS; ++k) {
        EXPECT_TRUE(taken.wait(-1));
    }
    for (OS::ThreadC& thread : threads) {
        EXPECT_TRUE(thread.waitForEnd(-1));
    }
}
