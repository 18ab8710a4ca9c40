#include "os/PeriodicTimer.h"

#include "AsleepOnTarget.h"

#include "os/DeferredWakes.h"
#include "os/Semaphore.h"
#include "os/Thread.h"
#include "os/WaitTarget.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

// The far event: a wake-up lost leaves the timer asleep until it, far
// beyond the hang bound the waits below fail at.
constexpr uint32_t HOUR_MS = 3600000;

} // namespace

// The timer sleeps until its earliest event: one scheduled earlier than
// that must wake it, events run in the order they fall due, and an event
// cancelled before it is due never runs.
TEST(PeriodicTimerC, AnEarlierEventWakesTheTimerThatSleepsUntilALaterOne)
{
    OS::PeriodicTimerC& timer = OS::PeriodicTimerC::instance();
    std::atomic<bool> farRan{false};
    const uint32_t far = timer.schedule(HOUR_MS, [&] { farRan = true; });
    ASSERT_NE(far, 0u);

    OS::SemaphoreC ran(0, 3);
    std::mutex orderMutex;
    std::vector<int> order;
    const auto event = [&](int n) {
        return [&, n] {
            {
                std::lock_guard lock(orderMutex);
                order.push_back(n);
            }
            (void)ran.signal();
        };
    };
    // The first is the new earliest while the timer sleeps until the far one;
    // scheduled in due order, however late each schedule call comes, they
    // fall due in that order.
    ASSERT_NE(timer.schedule(1, event(1)), 0u);
    ASSERT_NE(timer.schedule(20, event(2)), 0u);
    ASSERT_NE(timer.schedule(40, event(3)), 0u);
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(ran.wait(TestSupport::HANG_BOUND_MS)) << "event " << k + 1 << " never ran";
    }
    {
        std::lock_guard lock(orderMutex);
        EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    }
    EXPECT_TRUE(timer.cancel(far));
    EXPECT_FALSE(timer.cancel(far)) << "a cancelled event is gone";
    EXPECT_FALSE(farRan);
}

// An event that reschedules itself from its callback (a periodic request)
// keeps the timer going after the timer has had nothing to wait for.
TEST(PeriodicTimerC, AnEventScheduledFromACallbackRunsAfterTheTimerWentIdle)
{
    OS::PeriodicTimerC& timer = OS::PeriodicTimerC::instance();
    OS::SemaphoreC done(0, 1);
    std::atomic<int> runs{0};
    std::function<void()> again = [&] {
        if (++runs < 3) {
            ASSERT_NE(timer.schedule(1, again), 0u);
        } else {
            (void)done.signal();
        }
    };
    ASSERT_NE(timer.schedule(1, again), 0u);
    ASSERT_TRUE(done.wait(TestSupport::HANG_BOUND_MS));
    EXPECT_EQ(runs, 3);

    OS::SemaphoreC later(0, 1);
    ASSERT_NE(timer.schedule(2, [&] { (void)later.signal(); }), 0u);
    EXPECT_TRUE(later.wait(TestSupport::HANG_BOUND_MS));
}

// The earliest event cancelled while the timer sleeps until it, and a later
// one scheduled: the later one does not wake the timer, which wakes at the
// cancelled due for nothing and must then sleep until the later event, not
// until the far one behind it.
TEST(PeriodicTimerC, AfterTheEarliestIsCancelledALaterEventStillRunsBeforeTheFarOne)
{
    OS::PeriodicTimerC& timer = OS::PeriodicTimerC::instance();
    std::atomic<bool> farRan{false};
    const uint32_t far = timer.schedule(HOUR_MS, [&] { farRan = true; });
    ASSERT_NE(far, 0u);
    // Dues far above a loaded machine's delays between these calls: the
    // cancelled event must not have fallen due before it is cancelled.
    std::atomic<bool> cancelledRan{false};
    const uint32_t cancelled = timer.schedule(2000, [&] { cancelledRan = true; });
    ASSERT_NE(cancelled, 0u);
    ASSERT_TRUE(timer.cancel(cancelled));

    auto ran = std::make_shared<OS::SemaphoreC>(0, 1); // outlives the test if the event comes too late
    ASSERT_NE(timer.schedule(4000, [ran] { (void)ran->signal(); }), 0u);
    EXPECT_TRUE(ran->wait(TestSupport::HANG_BOUND_MS)) << "the later event waited for the far one";
    EXPECT_FALSE(cancelledRan);
    EXPECT_TRUE(timer.cancel(far));
    EXPECT_FALSE(farRan);
}

// A cancel that waits for its event running on the timer thread, from a
// thread holding back its wake-ups (os/DeferredWakes): the event waits for
// a thread asleep until that thread tells it to go. The cancel makes the
// wake-ups first, or the three wait for each other until the event gives up.
TEST(PeriodicTimerC, ACancelWaitingForTheRunningEventFirstMakesTheWakeUpsHeldBack)
{
    OS::PeriodicTimerC& timer = OS::PeriodicTimerC::instance();
    OS::WaitTargetT goTarget;
    std::atomic<bool> go{false};
    OS::SemaphoreC answered(0, 1);
    OS::SemaphoreC running(0, 1);
    std::atomic<uint32_t> waiterId{0};
    std::thread waiter([&] {
        waiterId = OS::ThisThread::id();
        for (;;) {
            const uint32_t seen = goTarget.sequence();
            if (go) {
                break;
            }
            goTarget.sleep(seen, std::nullopt);
        }
        (void)answered.signal();
    });
    // Asleep on its target, only a wake-up lets it go.
    OS::Tests::waitAsleepOn(goTarget, waiterId);

    std::atomic<bool> eventGotTheAnswer{false};
    const uint32_t event = timer.schedule(0, [&] {
        (void)running.signal();
        eventGotTheAnswer = answered.wait(TestSupport::HANG_BOUND_MS);
    });
    ASSERT_NE(event, 0u);
    ASSERT_TRUE(running.wait(TestSupport::HANG_BOUND_MS));
    {
        OS::DeferredWakesC held;
        go = true;
        goTarget.wake(); // the waiter's wake-up is held back
        EXPECT_FALSE(timer.cancel(event)) << "the event was running";
        EXPECT_TRUE(eventGotTheAnswer);
    }
    waiter.join();
}
