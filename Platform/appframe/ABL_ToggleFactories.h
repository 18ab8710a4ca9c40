#pragma once
// Two commands of the framework for menus and keys: switch the touch screen
// and the screen illumination on or off. The survey application base
// constructs and destroys their factories with its own.
//
// Decisions of this stand-in:
// - Command ids CMD_TOGGLE_TOUCH_SCREEN and CMD_TOGGLE_SCREEN_ILLUM,
//   function commands with the default execute tester.
// - A toggle switches the toolkit's setting and keeps the new value in the
//   lights and beep record of the active configuration set, so the page
//   shows it and the next start applies it; when the record cannot be
//   stored the switch holds for this run only.
// - The menu text says what choosing the command does: "... off" while the
//   setting is on, "... on" while it is off.
#include "appframe/ABL_CommandFactory.h"

namespace ABL {

constexpr long CMD_TOGGLE_TOUCH_SCREEN = 41;
constexpr long CMD_TOGGLE_SCREEN_ILLUM = 42;

void ToggleTouchScreen();
void ToggleScreenIllumination();

class ToggleTouchScreenFactoryC
    : public FunctionCommandFactoryC<&ToggleTouchScreen, CMD_TOGGLE_TOUCH_SCREEN, 7671, 7672> {
public:
    unsigned short GetMenuTok() const override;
};

class ToggleScreenIllumFactoryC
    : public FunctionCommandFactoryC<&ToggleScreenIllumination, CMD_TOGGLE_SCREEN_ILLUM, 7670, 7674> {
public:
    unsigned short GetMenuTok() const override;
};

} // namespace ABL
