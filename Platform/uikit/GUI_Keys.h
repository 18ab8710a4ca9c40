#pragma once
// The keypad's key codes as the toolkit receives them. Letters, digits,
// '.', SPACE, CE (8), ENTER (13) and ESC (27) are their characters; F1-F12
// are 112-123; the rest are the keypad's own codes.
#include <cstdint>

namespace GUI {

constexpr uint16_t KEY_CE = 8;
constexpr uint16_t KEY_ENTER = 13;
constexpr uint16_t KEY_ESC = 27;
constexpr uint16_t KEY_SPACE = 32;
constexpr uint16_t KEY_DECIMAL_POINT = 46;
constexpr uint16_t KEY_F1 = 112, KEY_F2 = 113, KEY_F3 = 114, KEY_F4 = 115, KEY_F5 = 116, KEY_F6 = 117;
constexpr uint16_t KEY_F7 = 118, KEY_F8 = 119, KEY_F9 = 120, KEY_F10 = 121, KEY_F11 = 122, KEY_F12 = 123;
constexpr uint16_t KEY_CURSOR_UP = 606, KEY_CURSOR_DOWN = 607, KEY_CURSOR_LEFT = 608, KEY_CURSOR_RIGHT = 609;
constexpr uint16_t KEY_SHIFT = 612;
constexpr uint16_t KEY_CAPS = 613;
constexpr uint16_t KEY_OFF = 620;
// The keypad's own digit codes (630 is '0').
constexpr uint16_t KEY_PAD_0 = 630, KEY_PAD_9 = 639;
// Right clicks on F7-F12.
constexpr uint16_t KEY_SHIFT_F7 = 641, KEY_SHIFT_F12 = 646;
constexpr uint16_t KEY_PLUS_MINUS = 670;
constexpr uint16_t KEY_USER = 671;
constexpr uint16_t KEY_PROG = 672;

// The character a key types into an input (digits, letters, '.', space),
// or 0 for a key that types nothing.
inline char16_t TypedCharacter(uint16_t key)
{
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || key == KEY_DECIMAL_POINT || key == KEY_SPACE) {
        return static_cast<char16_t>(key);
    }
    if (key >= KEY_PAD_0 && key <= KEY_PAD_9) {
        return static_cast<char16_t>('0' + (key - KEY_PAD_0));
    }
    return 0;
}

} // namespace GUI
