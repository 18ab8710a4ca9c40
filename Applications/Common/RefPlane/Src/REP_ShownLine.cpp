/*
 * Delegates to the framework's line builder and fixes the text table to this application's.
 */
#include "REP_ShownLine.h"

#include "REP_Texts.h"

#include "appframe/ABL_ValueLine.h"

namespace REP {

GUI::ComboLineCtrlC* NewShownLine(long id, GUI::ComboLineCtrlC::InputControlT kind, unsigned short label)
{
    return ABL::NewShownLine(id, label, TXT::APP, kind, true);
}

} // namespace REP
