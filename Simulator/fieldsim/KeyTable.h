#pragma once
// The controller's keypad: 62 keys with the toolkit's key code, the control
// id (also the key image's id), the auto-repeat flag and the button's place
// and size in the simulator view; and the legends printed on the front plate.
#include <array>
#include <cstdint>

struct KeyRowT {
    const char* name;
    uint16_t keyCode;
    uint16_t controlId;
    bool repeat;
    int left, top, width, height;
};

constexpr std::size_t KEY_COUNT = 62;
extern const std::array<KeyRowT, KEY_COUNT> g_keyTable;

// Row of a control id, or nullptr.
const KeyRowT* findKeyRow(uint16_t controlId);

struct LegendT {
    uint16_t bitmapId;
    const char* text;
    int left, top, width, height;
};
constexpr std::size_t LEGEND_COUNT = 7;
extern const std::array<LegendT, LEGEND_COUNT> g_legends;

// Key codes and control ids the host itself acts on.
constexpr uint16_t KEY_F1 = 112, KEY_F7 = 118, KEY_F12 = 123;
constexpr uint16_t CONTROL_PROG = 172;

// The OFF area below the USER key: (249, 621)-(309, 631).
constexpr int OFF_AREA_LEFT = 249, OFF_AREA_TOP = 621, OFF_AREA_RIGHT = 309, OFF_AREA_BOTTOM = 631;
