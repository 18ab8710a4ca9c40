#pragma once
// Soft keys of a screen that is shown over another of this application: a
// key the screen does not define would show and run the one of the screen
// below, so it covers those keys with blank keys that do nothing.
#include "uikit/GUI_FunctionKey.h"

#include <initializer_list>

namespace REP {

void CoverKeys(GUI::FunctionKeyEventI& screen, std::initializer_list<GUI::FncKeys> keys);

} // namespace REP
