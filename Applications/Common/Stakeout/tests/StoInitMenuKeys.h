#pragma once
// SHIFT F4 pressed again on the initialisation menu of a measuring screen.
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Keys.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

namespace STO::TEST {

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

} // namespace STO::TEST
