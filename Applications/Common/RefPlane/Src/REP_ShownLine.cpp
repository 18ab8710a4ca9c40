#include "REP_ShownLine.h"

#include "REP_Texts.h"

namespace REP {

GUI::ComboLineCtrlC* NewShownLine(long id, GUI::ComboLineCtrlC::InputControlT kind, unsigned short label)
{
    auto* line = new GUI::ComboLineCtrlC(kind);
    line->SetId(id);
    line->SetTextTok(label, TXT::APP);
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
    line->SetEmptyAllowed(true);
    return line;
}

} // namespace REP
