/*
 * Builds the combo lines of configuration pages and gives short access to their numeric input.
 * Both builders return a line made with new that belongs to no page yet; id and label are set
 * before it is handed out.
 */
#include "appframe/ABL_ValueLine.h"

namespace ABL {

GUI::ComboLineCtrlC* NewValueLine(long id, unsigned short label, GUI::ComboLineCtrlC::InputControlT kind,
                                  double minimum, double maximum, long decimals)
{
    auto* line = new GUI::ComboLineCtrlC(kind);
    line->SetId(id);
    line->SetTextTok(label);
    GUI::EditValueCtrlC* input = line->GetValueInputCtrl();
    input->SetRangeStd(minimum, maximum);
    // Zero is a real setting, no decimals; a negative number leaves the input's own setting alone.
    if (decimals >= 0) {
        input->SetDecimalPlaces(decimals);
    }
    return line;
}

GUI::ComboLineCtrlC* NewShownLine(long id, unsigned short label, unsigned short textApp,
                                  GUI::ComboLineCtrlC::InputControlT kind, bool emptyAllowed)
{
    auto* line = new GUI::ComboLineCtrlC(kind);
    line->SetId(id);
    line->SetTextTok(label, textApp);
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
    // Called only to allow emptiness; otherwise the line keeps the state it was constructed with.
    if (emptyAllowed) {
        line->SetEmptyAllowed(true);
    }
    return line;
}

// Needs a line whose kind has a value input, as ShowValue does.
double ValueOf(const GUI::ComboLineCtrlC* line)
{
    return line->GetValueInputCtrl()->GetValueStd();
}

void ShowValue(GUI::ComboLineCtrlC* line, double value)
{
    line->GetValueInputCtrl()->SetValueStd(value);
}

void SetLineEditable(GUI::ComboLineCtrlC* line, bool editable)
{
    (void)line->SetCtrlState(editable ? GUI::BaseCtrlC::CS_ReadWrite : GUI::BaseCtrlC::CS_Disabled); // a valid state
}

} // namespace ABL
