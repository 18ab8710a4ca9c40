#include "appframe/ABL_ChoiceLine.h"

#include <memory>

namespace ABL {

GUI::ComboLineCtrlC* NewChoiceLine(long id, unsigned short label, ChoiceItemsT items, unsigned short appId)
{
    auto line = std::make_unique<GUI::ComboLineCtrlC>(GUI::ComboLineCtrlC::IC_ComboBox);
    line->SetId(id);
    line->SetTextTok(label, appId);
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite); // a valid state: never refused
    for (const auto& [token, value] : items) {
        // A value already offered is refused by the list itself: the line keeps the first item of it.
        static_cast<void>(line->GetComboBoxCtrl()->AddItemTok(token, appId, value));
    }
    return line.release();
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
