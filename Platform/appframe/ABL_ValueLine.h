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
// A new line that only shows a value: it takes no focus and, with
// `emptyAllowed`, may stay empty. Its label is `label` of the texts of
// application `textApp`. The caller adds it to a page.
GUI::ComboLineCtrlC* NewShownLine(long id, unsigned short label, unsigned short textApp,
                                  GUI::ComboLineCtrlC::InputControlT kind, bool emptyAllowed);
double ValueOf(const GUI::ComboLineCtrlC* line);
void ShowValue(GUI::ComboLineCtrlC* line, double value);
// Editable (read-write) or disabled; for lines of any kind.
void SetLineEditable(GUI::ComboLineCtrlC* line, bool editable);

} // namespace ABL
