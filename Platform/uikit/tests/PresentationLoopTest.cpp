// The presentation loop and task: ticks, posted keys and calls from other
// threads, deletion after the current event.
#include "ScreenFixture.h"

#include "uikit/GUI_DesktopTask.h"
#include "uikit/GUI_GuiHost.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_PegMessage.h"
#include "uikit/GUI_SubSystem.h"
#include "uikit/GUI_Timer.h"

#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "TestSupport.h"

#include <future>
#include <thread>
#include <vector>
#include <string>

namespace {

using namespace ScreenTest;
using Loop = GUI::PresentationLoopC;

using PresentationLoop = HeadlessScreen;

TEST_F(PresentationLoop, TimersExpireOncePerPeriodInTicks)
{
    struct Case {
        long firstMs, periodMs, runMs;
        std::size_t expiries;
    };
    const Case cases[] = {
        {200, 200, 1000, 5}, {1000, 1000, 999, 0}, {1000, 1000, 20000, 20}, {333, 0, 5000, 1}, {0, 500, 1000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstMs << "/" << c.periodMs << " over " << c.runMs);
        GUI::TimerC timer;
        EventLog ticks(timer.GetSubject());
        const long start = Loop::GetTicks();
        timer.SetTimer(c.firstMs / GUI::TimerC::lMS_PER_TICK, c.periodMs / GUI::TimerC::lMS_PER_TICK);
        Loop::AdvanceTime(c.runMs);
        EXPECT_EQ(ticks.events.size(), c.expiries);
        if (!ticks.events.empty()) {
            EXPECT_EQ(ticks.events.front().param,
                      static_cast<unsigned long>(start + std::max(1L, c.firstMs / GUI::TimerC::lMS_PER_TICK)));
        }
        EXPECT_EQ(timer.IsRunning(), c.periodMs > 0 || c.expiries == 0);
    }
}

TEST_F(PresentationLoop, ATimerKilledFromAnotherTimersTickDoesNotExpire)
{
    struct Killer : OBS::CommandC {
        void OnTick(unsigned short, unsigned long) { victim->KillTimer(); }
        GUI::TimerC* victim = nullptr;
    } killer;
    GUI::TimerC first, second;
    killer.victim = &second;
    OBS::ObserverC kill(&Killer::OnTick, &killer);
    kill.Attach(first.GetSubject());
    EventLog secondTicks(second.GetSubject());
    first.SetTimer(10, 0);
    second.SetTimer(10, 10);
    Loop::AdvanceTime(1000);
    EXPECT_TRUE(secondTicks.events.empty());
    EXPECT_FALSE(second.IsRunning());
}

TEST_F(PresentationLoop, CallsFromOtherThreadsRunOnTheLoopInOrder)
{
    std::vector<int> order;
    std::thread::id ranOn;
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i) {
            Loop::Post([&order, &ranOn, i] {
                order.push_back(i);
                ranOn = std::this_thread::get_id();
            });
        }
    });
    poster.join();
    EXPECT_TRUE(order.empty()) << "nothing runs on the posting thread";
    EXPECT_EQ(Loop::ProcessPending(), 3u);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// A long operation takes a press of one key out of the queue; the keys and
// calls queued around it stay, in their order.
TEST_F(PresentationLoop, AQueuedKeyIsTakenAndTheRestStaysInOrder)
{
    std::vector<std::string> seen;
    std::thread poster([&] {
        Loop::Post([&] { seen.push_back("before"); });
        Loop::PostKey(GUI::KEY_ESC);
        Loop::Post([&] { seen.push_back("between"); });
        Loop::PostKey(GUI::KEY_ESC);
        Loop::Post([&] { seen.push_back("after"); });
    });
    poster.join();
    EXPECT_FALSE(Loop::TakeQueuedKey(GUI::KEY_ENTER)) << "not queued";
    EXPECT_TRUE(Loop::TakeQueuedKey(GUI::KEY_ESC));
    EXPECT_EQ(Loop::ProcessPending(), 4u) << "three calls and the second press";
    EXPECT_EQ(seen, (std::vector<std::string>{"before", "between", "after"}));
    EXPECT_FALSE(Loop::TakeQueuedKey(GUI::KEY_ESC)) << "handled already";
}

TEST_F(PresentationLoop, ANestedLoopEndsOnItsConditionAndOuterWorkGoesOn)
{
    bool done = false;
    std::vector<std::string> seen;
    Loop::Post([&] { seen.push_back("first"); });
    Loop::Post([&] {
        done = true;
        seen.push_back("ends the wait");
    });
    Loop::Post([&] { seen.push_back("after"); });
    EXPECT_TRUE(Loop::RunUntil([&] { return done; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "ends the wait"}));
    Loop::ProcessPending();
    EXPECT_EQ(seen.back(), "after");

    // A nested wait with nothing queued jumps to the next timer expiry.
    GUI::TimerC delay;
    EventLog ticks(delay.GetSubject());
    delay.SetTimer(100, 0);
    const long before = Loop::GetTicks();
    EXPECT_TRUE(Loop::RunUntil([&] { return !ticks.events.empty(); }));
    EXPECT_EQ(Loop::GetTicks(), before + 100);

    // Quitting ends a nested wait with false.
    Loop::Post([] { Loop::Quit(); });
    EXPECT_FALSE(Loop::RunUntil([] { return false; }));
}

// The presentation task runs the loop on its own thread with the real clock.
TEST(PresentationTask, RunsTheScreensOnItsThreadAndTakesTheHostsKeys)
{
    BSS::TSK::TEST::ensureTaskManager();
    GUI::SubSystemC task(21);
    task.start(BSS::TSK::StartModeT{});
    GUI::SubSystemC::SetRunning(true);
    // Keys and calls posted before the task has bound its loop are dropped.
    ASSERT_TRUE(TestSupport::eventually([] { return Loop::IsBound(); }));

    struct Counter : GUI::FunctionKeyI {
        void OnF2Pressed() override { thread = std::this_thread::get_id(); }
        std::thread::id thread;
    } counter;
    // Build the screen on the task.
    std::promise<void> built;
    auto* app = new GUI::ApplicationC();
    app->SetCaptionStr(u"Task");
    Loop::Post([&] {
        app->SetFunctionKey(GUI::FK_F2, FKDef(0, 6364, 1, &counter));
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        built.set_value();
    });
    built.get_future().wait();

    PegMessage key = PegMessage::keyEvent(GUI::KEY_F2);
    GUI::GuiKeyboardEvent(key);
    std::promise<GUI::ScreenTextT> screen;
    Loop::Post([&] { screen.set_value(GUI::DesktopC::Instance()->GetScreenText()); });
    const GUI::ScreenTextT text = screen.get_future().get();
    EXPECT_EQ(text.title, u"Task");
    EXPECT_EQ(text.keys[1], u"NEW");
    EXPECT_NE(counter.thread, std::thread::id());
    EXPECT_NE(counter.thread, std::this_thread::get_id());

    task.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    GUI::SubSystemC::SetRunning(false);
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "the screens end with the task";
}

} // namespace

namespace {

// The application task lives from start to stop and ends at once when asked.
TEST(ApplicationTask, RunsUntilStopped)
{
    BSS::TSK::TEST::ensureTaskManager();
    struct CountingTask : GUI::DesktopTaskC {
        CountingTask() : DesktopTaskC(11) {}
        void main() override
        {
            ++runs;
            DesktopTaskC::main();
        }
        std::atomic<int> runs{0};
    } task;
    for (int round = 0; round < 2; ++round) {
        task.start(BSS::TSK::StartModeT{});
        EXPECT_FALSE(task.waitForStop(50)) << "it waits for the stop";
        task.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    }
    EXPECT_EQ(task.runs, 2);
}

// A kill without a stop (the owner removing a task it never stopped) ends
// the task's wait: kill() waits for the thread's end, so a wait that only
// a stop could end would hold kill() for good.
TEST(ApplicationTask, KillWithoutStopEndsTheTask)
{
    BSS::TSK::TEST::ensureTaskManager();
    GUI::DesktopTaskC task(11);
    task.start(BSS::TSK::StartModeT{});
    ASSERT_FALSE(task.waitForStop(50)) << "it waits for the stop";
    task.kill(BSS::TSK::StopModeT{});
    EXPECT_FALSE(task.isRunning());
    EXPECT_TRUE(task.waitForStop(0));

    // The task starts again after the kill and still ends on a stop.
    task.start(BSS::TSK::StartModeT{});
    EXPECT_FALSE(task.waitForStop(50)) << "a kill's stop request is not the next run's";
    task.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
}

} // namespace
