#pragma once
// A line the plane's screens show a value on: it takes no focus and may
// stay empty.
#include "uikit/GUI_ComboLine.h"

namespace REP {

// A new line (the dialog that adds it owns it) with the label `label` of
// this application's texts.
GUI::ComboLineCtrlC* NewShownLine(long id, GUI::ComboLineCtrlC::InputControlT kind, unsigned short label);

} // namespace REP
