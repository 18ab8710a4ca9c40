#pragma once
// The lines of the survey base's status screens: shown, never editable,
// and each value written anew at every refresh. A value that cannot be
// read empties its line until a later refresh reads it.
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "utilkit/String.h"

namespace GBL::StatusLines {

// A new line labelled `token` (none for 0) with an input of `kind`, in state
// CS_FocusUnable, added to `page`, which owns it.
GUI::ComboLineCtrlC* Add(GUI::StandardDialogC& page, unsigned short token, GUI::ComboLineCtrlC::InputControlT kind);

// Writes a string line; nothing for another kind or a null line.
void ShowText(GUI::ComboLineCtrlC* line, const StringC& text);
// The text of `token` of the shared texts.
void ShowToken(GUI::ComboLineCtrlC* line, unsigned short token);
// An ASCII text as the device or the firmware gives it.
void ShowAscii(GUI::ComboLineCtrlC* line, const char* text);
// Writes a numeric line (integer, value, float, fraction, pressure,
// temperature).
void ShowNumber(GUI::ComboLineCtrlC* line, double value);
// Writes a time line: a modified Julian date.
void ShowTime(GUI::ComboLineCtrlC* line, double mjd);
// Empties a line of any kind.
void Clear(GUI::ComboLineCtrlC* line);

} // namespace GBL::StatusLines
