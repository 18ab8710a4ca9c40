#pragma once
// The value lines of the measuring pages by line id: every id from 14 to
// 152 that names a set-out value the pages can show makes its line; the
// line shows the value of the same id. Other ids make none.
//
// Decision: a plain line is a row of the catalogue (kind, caption token,
// maximum magnitude) rather than a class of its own; the lines with rules
// of their own (defined chainage, increment, element type, stake offsets)
// are their classes (WYM_DefinedChainageLines.h).
namespace GUI {
class ComboLineCtrlC;
}

namespace WYM {

// A new line the caller owns, or null for an id without a line.
GUI::ComboLineCtrlC* CreateValueLine(long lineId);

} // namespace WYM
