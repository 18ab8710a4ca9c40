/*
 * Makes string lines and reads or writes their text, the latter two accepting a null line.
 */
#include "appframe/ABL_TextLine.h"

namespace ABL {

GUI::ComboLineCtrlC* NewTextLine(long id, unsigned short label, long maxChars, unsigned short appId)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
    line->SetId(id);
    line->SetTextTok(label, appId);
    line->GetStringInputCtrl()->SetCharsCountMax(maxChars);
    line->SetEmptyAllowed(true);
    return line;
}

StringC TextOf(const GUI::ComboLineCtrlC* line)
{
    // A null line and an empty one give the same result, so a caller cannot tell them apart.
    return line != nullptr ? line->GetStringInputCtrl()->GetValueStr() : StringC();
}

void ShowText(GUI::ComboLineCtrlC* line, const StringC& text)
{
    if (line != nullptr) {
        line->GetStringInputCtrl()->SetValueStr(text);
    }
}

} // namespace ABL
