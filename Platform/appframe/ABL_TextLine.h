#pragma once
// The text lines of the framework's configuration pages: a line of free
// text with a limit on what may be typed, its text read and shown.
#include "uikit/GUI_ComboLine.h"

namespace ABL {

// A new editable line that may stay empty; `maxChars` 0 sets no limit. The
// caller adds it to a page.
GUI::ComboLineCtrlC* NewTextLine(long id, unsigned short label, long maxChars, unsigned short appId = 0);
// The line's text; empty for a null line.
StringC TextOf(const GUI::ComboLineCtrlC* line);
// Shows the text as it is (also beyond the typing limit); a null line is
// skipped.
void ShowText(GUI::ComboLineCtrlC* line, const StringC& text);

} // namespace ABL
