// Modal boxes and delays: nested loops on the presentation task that keys,
// notifications and ticks end, while the outer screens wait.
#include "ScreenFixture.h"

#include "uikit/GUI_MessageDialog.h"
#include "uikit/GUI_Services.h"
#include "uikit/GUI_Timer.h"

#include <memory>
#include <thread>

namespace {

using namespace ScreenTest;
using GUI::MessageDialogC;
using Loop = GUI::PresentationLoopC;

// The tests here drive modal boxes and delays on one thread against a page that shows "Point     :
// P7". Since Execute() does not return until the box ends, a test queues its screen capture, keys
// or notification first, or sets a timer, and the nested loop then works through them. What the
// box leaves in the queue goes to the page when the outer loop runs again. The last test needs no
// screen and stands outside the fixture.
class Modal : public HeadlessScreen {
protected:
    void SetUp() override
    {
        // The base binds the loop to this thread and empties the desktop, so it has to run before
        // the application is built and made active.
        HeadlessScreen::SetUp();
        auto* app = new GUI::ApplicationC();
        app->SetCaptionStr(u"Survey");
        auto* page = new GUI::StandardDialogC();
        auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
        line->GetTextCtrl()->SetTextStr(u"Point");
        line->GetStringInputCtrl()->SetValueStr(u"P7");
        EXPECT_TRUE(page->AddCtrl(line));
        EXPECT_TRUE(app->AddDialog(1, page, true));
        EXPECT_TRUE(app->SetActiveDialog(1, false));
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    }
};

// The mask picks the soft keys, and ENTER and ESC stand in for two of them. With mask 34 the keys
// are CONT and QUIT: ENTER gives CONT at index 0, ESC gives QUIT at index 1. Mask 0 still offers
// CONT, so a box without a mask can be answered.
TEST_F(Modal, AnswersComeFromTheKeysOfTheMask)
{
    struct Case {
        long mask;
        uint16_t key;
        long result;
        // Zero-based index of the soft key, so F2 is 1; ESC and ENTER report the index of the key
        // they stand for.
        int resultKey;
        std::array<std::u16string, 6> keys;
    };
    const Case cases[] = {
        {12, GUI::KEY_F1, MessageDialogC::MBR_YES, 0, {u"Yes", u"No", u"", u"", u"", u""}},
        {12, GUI::KEY_F2, MessageDialogC::MBR_NO, 1, {u"Yes", u"No", u"", u"", u"", u""}},
        {12, GUI::KEY_ESC, MessageDialogC::MBR_NO, 1, {u"Yes", u"No", u"", u"", u"", u""}},
        {2, GUI::KEY_ENTER, MessageDialogC::MBR_CONT, 0, {u"CONT", u"", u"", u"", u"", u""}},
        {0, GUI::KEY_F1, MessageDialogC::MBR_CONT, 0, {u"CONT", u"", u"", u"", u"", u""}},
        {34, GUI::KEY_F2, MessageDialogC::MBR_QUIT, 1, {u"CONT", u"QUIT", u"", u"", u"", u""}},
        {34, GUI::KEY_ESC, MessageDialogC::MBR_QUIT, 1, {u"CONT", u"QUIT", u"", u"", u"", u""}},
        {34, GUI::KEY_ENTER, MessageDialogC::MBR_CONT, 0, {u"CONT", u"QUIT", u"", u"", u"", u""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << ", key " << c.key);
        MessageDialogC box;
        box.SetMessageTitle(MessageDialogC::MT_Query, UTL::TextTableC::NO_TEXT);
        box.SetMessageStr(u"Store the point?");
        box.SetResultMask(c.mask);
        GUI::ScreenTextT shown;
        // Queued ahead of the keys, so it runs inside Execute() while the box is up; a capture
        // after Execute() would find only the page.
        Loop::Post([&] { shown = Screen(); });
        Loop::PostKey(GUI::KEY_F6); // no answer on F6: the box stays
        Loop::PostKey(c.key);
        EXPECT_EQ(box.Execute(), c.result);
        EXPECT_EQ(box.GetResult(), c.result);
        EXPECT_EQ(box.GetResultAsFK(), c.resultKey);
        EXPECT_EQ(shown.keys, c.keys);
        EXPECT_EQ(Utf8(shown.lines), (std::vector<std::string>{" Question", " Store the point?"}))
            << "the box covers the page";
        EXPECT_EQ(Utf8(Screen().lines), std::vector<std::string>{"Point     : P7"}) << "and is gone after";
    }
}

// Keys set on the box replace those of its mask: mask 2 alone would put CONT on F1, but here F1
// reads Yes. ENTER answers as index 0 and ESC as index 5.
TEST_F(Modal, ABoxWithKeysOfItsOwnAnswersOnThoseOnly)
{
    struct Case {
        uint16_t key;
        int resultKey;
    };
    const Case cases[] = {{GUI::KEY_F4, 3}, {GUI::KEY_F1, 0}, {GUI::KEY_ENTER, 0}, {GUI::KEY_ESC, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key);
        MessageDialogC box;
        box.SetMessageTitle(MessageDialogC::MT_Query, UTL::TextTableC::NO_TEXT);
        box.SetMessageStr(u"Which section?");
        box.SetResultMask(2);
        // The first argument is the key's index, and the order of the calls does not matter: 5, 0,
        // 3 come out as Yes on F1, CONT on F4 and No on F6.
        box.SetFunctionKey(5, 0, 6432);
        box.SetFunctionKey(0, 0, 6431);
        box.SetFunctionKey(3, 0, 6225);
        GUI::ScreenTextT shown;
        Loop::Post([&] { shown = Screen(); });
        Loop::PostKey(GUI::KEY_F2); // no key of the box: it stays
        Loop::PostKey(c.key);
        // Such keys have no MBR_ value, so the caller can tell the answers apart only by
        // GetResultAsFK().
        EXPECT_EQ(box.Execute(), MessageDialogC::MBR_NONE);
        EXPECT_EQ(box.GetResultAsFK(), c.resultKey);
        EXPECT_EQ(shown.keys, (std::array<std::u16string, 6>{u"Yes", u"", u"", u"CONT", u"", u"No"}));
    }
}

TEST_F(Modal, MessagesTakeTheirTextAndInsertsFromTheTextApplication)
{
    MessageDialogC box;
    box.SetTxtApplicationId(0);
    box.SetMessageTitle(MessageDialogC::MT_Info, 7546);
    box.SetMessageTok(4313);
    GUI::ScreenTextT shown;
    Loop::Post([&] { shown = Screen(); });
    Loop::PostKey(GUI::KEY_ENTER);
    // No mask is set, yet ENTER ends the box with a nonzero result.
    EXPECT_TRUE(box.Execute());
    EXPECT_EQ(Utf8(shown.lines), (std::vector<std::string>{" Configuration", " Receiver"}));
}

TEST_F(Modal, ANotificationAbortsAnOpenBoxAndTheLoopGoesOn)
{
    // The stop question of a survey: a box that a firmware event closes.
    struct StopWatcher : OBS::CommandC {
        void OnStop(unsigned short, unsigned long) { box->Abort(); }
        MessageDialogC* box = nullptr;
    } watcher;
    OBS::SubjectC stopped;
    OBS::ObserverC observer(&StopWatcher::OnStop, &watcher);
    observer.Attach(&stopped);
    MessageDialogC box;
    box.SetMessageStr(u"Stop the occupation?");
    box.SetResultMask(12);
    // Has to be set before Execute(), because OnStop runs inside the nested loop and uses this
    // pointer.
    watcher.box = &box;

    std::thread firmware([&] { stopped.Notify(1, 0); }); // queued to the presentation task
    // Joining here puts the notification in the queue before 'X', so the abort comes first.
    firmware.join();
    Loop::PostKey('X'); // after the abort: a key for the page, not the box
    EXPECT_EQ(box.Execute(), MessageDialogC::MBR_NONE);
    // -1 means that no key answered, as 0 is already F1.
    EXPECT_EQ(box.GetResultAsFK(), -1);
    EXPECT_FALSE(box.IsExecuting());
    // Hands the page the 'X' that the aborted box left queued; it replaces P7 in the input field.
    Loop::ProcessPending();
    EXPECT_EQ(Utf8(Screen().lines), std::vector<std::string>{"Point     : X_"}) << "the outer loop goes on";
}

TEST_F(Modal, ATimerAbortsABoxAndOuterKeysWaitForIt)
{
    struct Closer : OBS::CommandC {
        void OnTick(unsigned short, unsigned long) { box->Abort(); }
        MessageDialogC* box = nullptr;
    } closer;
    MessageDialogC box;
    closer.box = &box;
    GUI::TimerC timer;
    OBS::ObserverC observer(&Closer::OnTick, &closer);
    observer.Attach(timer.GetSubject());
    // Times are in ticks, so 500 ms is divided by the tick length; the period 0 makes the timer
    // expire once. Nothing else is queued to end this box.
    timer.SetTimer(500 / GUI::TimerC::lMS_PER_TICK, 0);
    EXPECT_EQ(box.Execute(), MessageDialogC::MBR_NONE) << "the nested loop jumps to the expiry";
    EXPECT_EQ(Loop::GetModalDepth(), 0);
}

TEST_F(Modal, AModalDelayHoldsTheScreenForItsTimeAndCanLockTheSoftKeys)
{
    struct Counter : GUI::FunctionKeyI {
        void OnF1Pressed() override { ++presses; }
        int presses = 0;
    } counter;
    GUI::AppMgntC::Instance()->GetActiveApp()->SetFunctionKey(GUI::FK_F1, FKDef(0, 6225, 1, &counter));
    GUI::DesktopC::Instance()->MessageShow(u"Point stored");
    const long before = Loop::GetTicks();
    // Queued before the delay, so the delay's own loop meets the key while the soft keys are
    // locked.
    Loop::PostKey(GUI::KEY_F1);
    {
        // The first argument is in seconds, as the 2000 ms checked below shows; true locks the
        // soft keys.
        GUI::ModalDelayC delay(2, true);
    }
    EXPECT_EQ(Loop::GetTicks() - before, 2000 / GUI::TimerC::lMS_PER_TICK);
    EXPECT_EQ(counter.presses, 0) << "locked during the delay";
    Press({GUI::KEY_F1});
    // One press, not two: the key pressed during the delay was dropped, not kept for later.
    EXPECT_EQ(counter.presses, 1);
}

TEST_F(Modal, TheHourGlassShowsWhileItLives)
{
    const auto titleHasMark = [] {
        const GUI::CanvasC& canvas = GUI::DesktopC::Instance()->GetCanvas();
        // The mark's top bar, left of the icons.
        for (int x = 200; x < 320; ++x) {
            if (canvas.GetPixel(x, 2) == GUI::CanvasC::WHITE) {
                return true;
            }
        }
        return false;
    };
    // Finishes pending painting, so the first look at the title is at a settled screen.
    Loop::ProcessPending();
    EXPECT_FALSE(titleHasMark());
    {
        GUI::HourGlasC busy(true);
        // No events are processed between these steps, so the mark has to be painted and removed
        // at once by the calls themselves.
        EXPECT_TRUE(titleHasMark());
        busy.Pause();
        EXPECT_FALSE(titleHasMark());
        busy.Continue();
        EXPECT_TRUE(titleHasMark());
    }
    EXPECT_FALSE(titleHasMark());
}

TEST(CoordSysLock, HeldWhileAnyHolderLivesOnAnyTask)
{
    EXPECT_FALSE(GUI::LockCoordSysCmdExecuteC::IsLocked());
    {
        // Held by pointer so that reset() can end this holder at a chosen point, with the check
        // following in the same scope.
        auto outer = std::make_unique<GUI::LockCoordSysCmdExecuteC>();
        EXPECT_TRUE(GUI::LockCoordSysCmdExecuteC::IsLocked());
        std::thread([] {
            GUI::LockCoordSysCmdExecuteC inner;
            EXPECT_TRUE(GUI::LockCoordSysCmdExecuteC::IsLocked());
        }).join();
        // The inner holder has ended with its thread, which join() waited for. A plain flag would
        // have been cleared by it; the lock has to last until the last holder goes.
        EXPECT_TRUE(GUI::LockCoordSysCmdExecuteC::IsLocked()) << "the outer holder still lives";
        outer.reset();
        EXPECT_FALSE(GUI::LockCoordSysCmdExecuteC::IsLocked());
    }
}

} // namespace
