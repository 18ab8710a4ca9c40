#include "appframe/ABL_ChoiceLine.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace ABL {

GUI::ComboLineCtrlC* NewChoiceLine(long id, unsigned short label, ChoiceItemsT items, unsigned short appId)
{
    auto line = std::make_unique<GUI::ComboLineCtrlC>(GUI::ComboLineCtrlC::IC_ComboBox);
    line->SetId(id);
    line->SetTextTok(label, appId);
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite); // a valid state: never refused
    for (const auto& [token, value] : items) {
        if (line->GetComboBoxCtrl()->AddItemTok(token, appId, value) < 0) {
            throw std::invalid_argument("choice line " + std::to_string(id) + " offers the value " +
                                        std::to_string(value) + " twice");
        }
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
