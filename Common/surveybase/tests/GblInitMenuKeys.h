#pragma once
// The initialisation menu of a measuring screen (SHIFT F4), the settings
// (SHIFT F2), and the other screens it opens over itself, by keys.
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Keys.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace GBL::TEST {

// A second SHIFT F4 while the initialisation menu `menuId` of `screen`, or its
// point list, is up leaves them as they are: the menu made by the first one
// stays, on the page it showed.
inline void ExpectASecondShiftF4KeepsTheInitialisationMenu(const GUI::ControllerC& screen, long menuId)
{
    constexpr uint16_t SHIFT_F4 = GUI::KEY_F10;
    const GUI::ControllerC* menu = nullptr;
    const struct {
        std::initializer_list<uint16_t> keys;
        const char* title;
    } steps[] = {{{SHIFT_F4}, "Initialisation"}, {{SHIFT_F4}, "Initialisation"}, {{'3', SHIFT_F4}, "Job points"}};
    for (const auto& step : steps) {
        ScreenTest::Keys::Press(step.keys);
        const GUI::ScreenTextT shown = GUI::DesktopC::Instance()->GetScreenText();
        if (menu == nullptr) {
            menu = screen.GetController(menuId);
            ASSERT_NE(menu, nullptr) << shown.Dump();
        }
        EXPECT_EQ(screen.GetController(menuId), menu) << "the menu made first";
        EXPECT_EQ(ScreenTest::Utf8(shown.title), step.title);
    }
}

// The key bar as "a|b|c|d|e|f|", on the level SHIFT gives when `shifted`;
// the level is left as it was.
inline std::string KeyBar(bool shifted)
{
    if (shifted) {
        ScreenTest::Keys::Press({GUI::KEY_SHIFT});
    }
    std::string bar;
    for (const std::u16string& key : GUI::DesktopC::Instance()->GetScreenText().keys) {
        bar += ScreenTest::Utf8(key) + "|";
    }
    if (shifted) {
        ScreenTest::Keys::Press({GUI::KEY_SHIFT});
    }
    return bar;
}

// Over the child `childId` of `screen`, the active one now, the key bar shows
// the child's keys alone (`bar`, and `shiftBar` on the shifted level), and
// each key of `freeKeys`, one the child leaves free, does nothing: the same
// child stays the active one under the same title, and no key of the
// screen below runs.
inline void ExpectTheChildShowsOnlyItsOwnKeys(const GUI::ControllerC& screen, long childId, const std::string& bar,
                                              const std::string& shiftBar, std::initializer_list<uint16_t> freeKeys)
{
    const GUI::ControllerC* child = screen.GetController(childId);
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(screen.GetActiveControllerID(), childId);
    const std::string title = ScreenTest::Utf8(GUI::DesktopC::Instance()->GetScreenText().title);
    EXPECT_EQ(KeyBar(false), bar);
    EXPECT_EQ(KeyBar(true), shiftBar);
    for (const uint16_t key : freeKeys) {
        SCOPED_TRACE(key);
        ScreenTest::Keys::Press({key});
        EXPECT_EQ(screen.GetActiveControllerID(), childId);
        EXPECT_EQ(screen.GetController(childId), child);
        EXPECT_EQ(ScreenTest::Utf8(GUI::DesktopC::Instance()->GetScreenText().title), title);
    }
}

// Over the initialisation menu that SHIFT F4 opens on `screen` the key bar
// shows the menu's keys alone (CONT, and QUIT on the shifted level), and the
// soft keys the menu leaves free do nothing: none reaches the screen below.
// ESC takes the menu back and the screen's keys with it.
inline void ExpectTheInitialisationMenuShowsOnlyItsOwnKeys(const GUI::ControllerC& screen, long menuId)
{
    constexpr uint16_t SHIFT_F4 = GUI::KEY_F10;
    const std::string screenKeys = KeyBar(false);
    const std::string screenShiftKeys = KeyBar(true);
    ScreenTest::Keys::Press({SHIFT_F4});
    ASSERT_EQ(ScreenTest::Utf8(GUI::DesktopC::Instance()->GetScreenText().title), "Initialisation");
    // F2-F6, then SHIFT F1-F5 (F7-F11).
    ASSERT_NO_FATAL_FAILURE(ExpectTheChildShowsOnlyItsOwnKeys(
        screen, menuId, "CONT||||||", "|||||QUIT|",
        {GUI::KEY_F2, GUI::KEY_F3, GUI::KEY_F4, GUI::KEY_F5, GUI::KEY_F6, GUI::KEY_F7, GUI::KEY_F8, GUI::KEY_F9, SHIFT_F4,
         GUI::KEY_F11}));
    ScreenTest::Keys::Press({GUI::KEY_ESC});
    EXPECT_EQ(screen.GetController(menuId), nullptr);
    EXPECT_EQ(KeyBar(false), screenKeys);
    EXPECT_EQ(KeyBar(true), screenShiftKeys);
}

// SHIFT F2 on the shown screen opens its settings over it: under `title`,
// their first line `firstLine` (the tabs of their pages on a tabbed screen),
// `bar` on the key bar and nothing on the shifted level, so no key of the
// screen below is offered; a second SHIFT F2 leaves them as they are. ESC
// gives back the screen as it was: its text, its message line and both bars.
inline void ExpectTheSettingsOpenOverTheScreen(const std::string& title, const std::string& firstLine,
                                               const std::string& bar)
{
    constexpr uint16_t SHIFT_F2 = GUI::KEY_F8;
    const std::string below = GUI::DesktopC::Instance()->GetScreenText().Dump();
    const std::string belowBar = KeyBar(false);
    const std::string belowShifted = KeyBar(true);
    ScreenTest::Keys::Press({SHIFT_F2});
    const GUI::ScreenTextT settings = GUI::DesktopC::Instance()->GetScreenText();
    EXPECT_EQ(ScreenTest::Utf8(settings.title), title) << settings.Dump();
    ASSERT_FALSE(settings.lines.empty()) << settings.Dump();
    EXPECT_EQ(ScreenTest::Utf8(settings.lines.front()), firstLine) << settings.Dump();
    EXPECT_EQ(KeyBar(false), bar) << settings.Dump();
    EXPECT_EQ(KeyBar(true), "||||||") << "no key of the screen below\n" << settings.Dump();
    ScreenTest::Keys::Press({SHIFT_F2});
    EXPECT_EQ(GUI::DesktopC::Instance()->GetScreenText().Dump(), settings.Dump()) << "the settings stay";
    ScreenTest::Keys::Press({GUI::KEY_ESC});
    EXPECT_EQ(GUI::DesktopC::Instance()->GetScreenText().Dump(), below);
    EXPECT_EQ(KeyBar(false), belowBar);
    EXPECT_EQ(KeyBar(true), belowShifted);
}

} // namespace GBL::TEST
