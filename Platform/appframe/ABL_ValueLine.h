#pragma once
// The number lines of the framework's configuration pages: a line of one
// input kind with its range and decimals, and its value read and shown in
// standard units (metres, plain numbers).
#include "uikit/GUI_ComboLine.h"

namespace ABL {

// A new editable line; `decimals` -1 keeps the user's setting. The caller
// adds it to a page.
GUI::ComboLineCtrlC* NewValueLine(long id, unsigned short label, GUI::ComboLineCtrlC::InputControlT kind,
                                  double minimum, double maximum, long decimals);
double ValueOf(const GUI::ComboLineCtrlC* line);
void ShowValue(GUI::ComboLineCtrlC* line, double value);
// Editable (read-write) or disabled; for lines of any kind.
void SetLineEditable(GUI::ComboLineCtrlC* line, bool editable);

} // namespace ABL
