#include "appframe/ABL_ChoiceLine.h"

namespace ABL {

GUI::ComboLineCtrlC* NewChoiceLine(long id, unsigned short label, ChoiceItemsT items, unsigned short appId)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBox);
    line->SetId(id);
    line->SetTextTok(label, appId);
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite); // a valid state: never refused
    for (const auto& [token, value] : items) {
        (void)line->GetComboBoxCtrl()->AddItemTok(token, appId, value); // the items' values differ: never refused
    }
    return line;
}

void SelectChoice(GUI::ComboLineCtrlC* line, long value)
{
    static_cast<void>(line->GetComboBoxCtrl()->SetSelectedId(value)); // not offered: the line stays
}

long SelectedChoice(const GUI::ComboLineCtrlC* line)
{
    return line->GetComboBoxCtrl()->GetSelectedId();
}

} // namespace ABL
