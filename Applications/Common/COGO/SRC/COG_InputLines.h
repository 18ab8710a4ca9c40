#pragma once
// The lines the calculations' pages are made of: a job point line over the
// points that have a position of the measurement job chosen when it reads
// them, a bearing or distance line, a choice line, and the result pages'
// lines.
#include "appframe/ABL_ChoiceLine.h"
#include "uikit/GUI_ComboLine.h"

namespace ABL {
class DataManagementPointCtrlC;
}

namespace COG::INP {

// What the input pages' subjects carry besides their lines' own events: a
// page's focus change (the focused line as parameter), and the nudge a
// screen gives a point line's subject (or its handler) to compute again from
// the lines at once.
inline constexpr unsigned short EV_FOCUS_CHANGED = 0;
inline constexpr unsigned short EV_COMPUTE_AGAIN = 0;

ABL::DataManagementPointCtrlC* PointLine(long id, unsigned short label);
// A distance line limited to [minimum, maximum], or a bearing line; both
// start at 0.
GUI::ComboLineCtrlC* DistanceLine(long id, unsigned short label, double minimum, double maximum);
GUI::ComboLineCtrlC* BearingLine(long id, unsigned short label);
// A choice line of `items` (token, id) pairs, the first chosen.
GUI::ComboLineCtrlC* ChoiceLine(long id, unsigned short label, ABL::ChoiceItemsT items);

// A line of `kind` a result page shows; it never takes the focus.
GUI::ComboLineCtrlC* ResultLine(GUI::ComboLineCtrlC::InputControlT kind, long id, unsigned short label);

// The line's distance label of the settings' distance kind (0 to 2), or
// none when the kind is another.
void LabelByDistanceKind(GUI::ComboLineCtrlC* line, const unsigned short (&labels)[3], unsigned short kind);

} // namespace COG::INP
