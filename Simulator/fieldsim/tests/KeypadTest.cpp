// Every key of the keypad reaches the toolkit with its code: a macro
// recording in the toolkit shows what arrived.
#include "HostFixture.h"

#include "ButtWin.h"
#include "KeyTable.h"
#include "MainFrame.h"
#include "SimApp.h"
#include "SimView.h"
#include "SimWnd.h"

#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_FrameBuffer.h"
#include "uikit/GUI_GuiHost.h"
#include "uikit/GUI_KeyMacro.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/GUI_SubSystem.h"
#include "utilkit/UTL_Command.h"

#include <QTest>

#include <fstream>
#include <functional>
#include <set>

namespace {

// Drives the simulator's real window with synthetic clicks and key presses and checks what comes
// out at the toolkit's end. Input goes through the view and its buttons into the toolkit, where a
// macro listener writes each key to a text file that is then compared line by line. The screen
// test instead counts how often a status icon's command runs. Both switch the toolkit's running
// flag by hand, as no firmware is started here, and clear it before they end. The last test checks
// the key table alone, without a window.
class Keypad : public HostFixture {
protected:
    // Records only what `clicks` causes: the listener is attached just before it and removed just
    // after, and the macro file is read back once recording has ended. An empty result means that
    // no key arrived.
    std::vector<std::string> recordedLines(const std::function<void()>& clicks)
    {
        const std::string macro = path("keys.txt");
        EXPECT_EQ(GUI::GuiAddListener(macro.c_str()), 0);
        clicks();
        GUI::GuiRemoveListener(GUI::KeyMacroC::LISTENER_ID);
        std::ifstream in(macro);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(Keypad, EveryKeySendsItsCodeWhileTheSystemRunsAndNothingWhileItDoesNot)
{
    writeQuietProfile();
    ArgumentsT arguments{"fieldsim"};
    CSimApp app(arguments.count, arguments.pointers.data());
    ASSERT_EQ(app.initInstance(), 0);
    const std::vector<CButtWin*>& buttons = app.mainFrame()->simFrame()->view()->buttons();
    // Fatal on a mismatch, because the code below indexes the buttons by fixed position and by
    // table row.
    ASSERT_EQ(buttons.size(), KEY_COUNT);

    // Not running: a click on a key other than PROG sends nothing.
    EXPECT_TRUE(recordedLines([&] { QTest::mouseClick(buttons[40], Qt::LeftButton); }).empty());

    GUI::SubSystemC::SetRunning(true); // as while the firmware runs
    std::vector<std::string> expected;
    for (std::size_t row = 0; row < KEY_COUNT; ++row) {
        // The buttons stand in table order, so one index serves both lists.
        EXPECT_EQ(buttons[row]->controlId(), g_keyTable[row].controlId);
        EXPECT_EQ(buttons[row]->geometry(),
                  QRect(g_keyTable[row].left, g_keyTable[row].top, g_keyTable[row].width, g_keyTable[row].height));
        expected.push_back("KEY " + std::to_string(g_keyTable[row].keyCode));
    }
    // Comparing whole lists also proves the order and that one click gives exactly one line.
    EXPECT_EQ(recordedLines([&] {
                  for (CButtWin* button : buttons) {
                      QTest::mouseClick(button, Qt::LeftButton);
                  }
              }),
              expected);

    // A right click on F7..F12 sends 641..646; on any other key nothing.
    const auto byCode = [&](uint16_t code) {
        for (CButtWin* button : buttons) {
            if (button->keyCode() == code) {
                return button;
            }
        }
        // The cast gives both returns the same type, which the lambda's deduced return type
        // requires.
        return static_cast<CButtWin*>(nullptr);
    };
    EXPECT_EQ(recordedLines([&] {
                  // The first six codes come out raised by 523, so 118 gives 641 and 123 gives
                  // 646; the last three must add no line.
                  for (uint16_t code : {118, 119, 120, 121, 122, 123, 65, 112, 672}) {
                      QTest::mouseClick(byCode(code), Qt::RightButton);
                  }
              }),
              (std::vector<std::string>{"KEY 641", "KEY 642", "KEY 643", "KEY 644", "KEY 645", "KEY 646"}));

    // PC keys reach the toolkit through the view.
    CSimView* view = app.mainFrame()->simFrame()->view();
    EXPECT_EQ(recordedLines([&] {
                  QTest::keyClick(view, Qt::Key_F3);
                  QTest::keyClick(view, Qt::Key_A);
                  QTest::keyClick(view, Qt::Key_Left);
              }),
              (std::vector<std::string>{"KEY 114", "KEY 65", "KEY 608"}));
    GUI::SubSystemC::SetRunning(false);
}

struct CountingCommand : UTL::CommandI {
    explicit CountingCommand(int& runs) : UTL::CommandI(0, 0, 0), m_runs(runs) {}
    long Execute() override
    {
        ++m_runs;
        return 0;
    }
    // Refers to the test's own counter, which must outlive any run of the command.
    int& m_runs;
};

// A click on the screen is a touch: on a status icon it runs the icon's
// command on the presentation task.
TEST_F(Keypad, AClickOnAStatusIconOfTheScreenChoosesIt)
{
    writeQuietProfile();
    ArgumentsT arguments{"fieldsim"};
    CSimApp app(arguments.count, arguments.pointers.data());
    ASSERT_EQ(app.initInstance(), 0);
    CSimWnd* screen = app.mainFrame()->simFrame()->view()->screenWindow();
    ASSERT_NE(screen, nullptr);
    // With the manual clock the test decides when pending work is done, by calling ProcessPending.
    GUI::PresentationLoopC::Bind(GUI::PresentationLoopC::ClockT::Manual);
    GUI::DesktopC* desktop = GUI::DesktopC::Instance();
    desktop->Reset();
    int runs = 0;
    desktop->SetCommand(1, new CountingCommand(runs));
    desktop->IconStatusSet(1, 0x800C);
    // Icon 1 has the fifth cell from the right of the title bar.
    const QPoint satellites(GUI::FrameBufferC::WIDTH - 5 * GUI::DesktopC::ICON_CELL + 8, 8);

    // The point lies 8 pixels in from the cell's left edge and 8 below the top.
    QTest::mouseClick(screen, Qt::LeftButton, {}, satellites);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(runs, 0) << "nothing while the system is off";

    GUI::SubSystemC::SetRunning(true); // as while the firmware runs
    QTest::mouseClick(screen, Qt::LeftButton, {}, satellites);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(runs, 1);
    // Same column, but at height 100, below the title bar, so the count must stay at 1.
    QTest::mouseClick(screen, Qt::LeftButton, {}, QPoint(satellites.x(), 100));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(runs, 1) << "the body takes no touches";
    GUI::SubSystemC::SetRunning(false);
    GUI::PresentationLoopC::Unbind();
    desktop->Reset();
}

TEST_F(Keypad, TableHoldsEachCodeAndControlIdOnce)
{
    std::set<uint16_t> codes, ids;
    for (const KeyRowT& row : g_keyTable) {
        codes.insert(row.keyCode);
        ids.insert(row.controlId);
    }
    // A set drops duplicates, so a repeated code would leave it smaller than the table.
    EXPECT_EQ(codes.size(), KEY_COUNT);
    EXPECT_EQ(ids.size(), KEY_COUNT);
    EXPECT_EQ(findKeyRow(CONTROL_PROG)->keyCode, 672);
    // An id that is in no row gives a null pointer.
    EXPECT_EQ(findKeyRow(1001), nullptr);
}

} // namespace
