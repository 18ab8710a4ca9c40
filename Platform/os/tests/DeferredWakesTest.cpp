#include "AsleepOnTarget.h"

#include "os/DeferredWakes.h"
#include "os/Mutex.h"
#include "os/Semaphore.h"
#include "os/Thread.h"
#include "os/WaitTarget.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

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

// A thread asleep on its own wait target until told to end.
struct SleeperT {
    OS::WaitTargetT target;
    std::atomic<bool> ending{false};
    std::atomic<uint32_t> tid{0};
    OS::ThreadC thread;

    // Starts the thread, which runs `onEnd` once it has seen `ending`.
    bool start(std::function<void()> onEnd)
    {
        return thread.start(
            [this, onEnd = std::move(onEnd)] {
                tid = OS::ThisThread::id();
                for (;;) {
                    const uint32_t seen = target.sequence();
                    if (ending) {
                        break;
                    }
                    target.sleep(seen, std::nullopt);
                }
                onEnd();
            },
            0);
    }
    // Returns once the thread sleeps in the kernel on its target: from then
    // on the event that ends it makes a wake-up, and nothing else ends it.
    void waitAsleep() const { OS::Tests::waitAsleepOn(target, tid); }
    void end()
    {
        ending = true;
        target.wake();
    }
};

} // namespace

// Each count is added inside a scope (two nested, the inner one ending
// first): the sleeper it wakes is woken when the outer scope ends, and no
// wake-up is lost.
TEST(DeferredWakesC, AWakeUpHeldBackReachesTheSleeperWhenTheOuterScopeEnds)
{
    std::atomic<bool> ended{false};
    SleeperT sleeper;
    ASSERT_TRUE(sleeper.start([&ended] { ended = true; }));
    sleeper.waitAsleep();
    {
        OS::DeferredWakesC outer;
        {
            OS::DeferredWakesC inner;
            sleeper.end();
            EXPECT_EQ(OS::DeferredWakesC::heldWakes(), 1);
        }
        EXPECT_EQ(OS::DeferredWakesC::heldWakes(), 1) << "still held while the outer scope is open";
        EXPECT_FALSE(ended.load()) << "the sleeper was woken before the outer scope ended";
    }
    EXPECT_EQ(OS::DeferredWakesC::heldWakes(), 0);
    EXPECT_TRUE(sleeper.thread.waitForEnd(-1));
    EXPECT_TRUE(ended);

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
    {
        OS::SemaphoreC ended(0, 1);
        SleeperT sleeper;
        ASSERT_TRUE(sleeper.start([&ended] { (void)ended.signal(); }));
        sleeper.waitAsleep();
        OS::DeferredWakesC scope;
        sleeper.end();
        EXPECT_EQ(OS::DeferredWakesC::heldWakes(), 1);
        EXPECT_TRUE(ended.wait(-1));
        EXPECT_EQ(OS::DeferredWakesC::heldWakes(), 0) << "made before the wait slept";
    }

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
    {
        std::atomic<int> ended{0};
        std::array<SleeperT, SLEEPERS> sleepers;
        for (SleeperT& sleeper : sleepers) {
            ASSERT_TRUE(sleeper.start([&ended] { ++ended; }));
        }
        for (const SleeperT& sleeper : sleepers) {
            sleeper.waitAsleep();
        }
        {
            OS::DeferredWakesC scope;
            for (SleeperT& sleeper : sleepers) {
                sleeper.end();
            }
            const int held = OS::DeferredWakesC::heldWakes();
            EXPECT_GT(held, 0);
            EXPECT_LT(held, SLEEPERS) << "the scope's room is smaller than the sleepers";
            // Those beyond the room end while the scope is open (waited for
            // without sleeping, which would make the held wake-ups).
            while (ended < SLEEPERS - held) {
                std::this_thread::yield();
            }
            EXPECT_EQ(OS::DeferredWakesC::heldWakes(), held);
            EXPECT_EQ(ended.load(), SLEEPERS - held) << "a sleeper whose wake-up is held has ended";
        }
        for (SleeperT& sleeper : sleepers) {
            EXPECT_TRUE(sleeper.thread.waitForEnd(-1));
        }
        EXPECT_EQ(ended, SLEEPERS);
    }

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
