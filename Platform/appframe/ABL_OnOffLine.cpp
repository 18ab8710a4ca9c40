#include "appframe/ABL_OnOffLine.h"

#include "appframe/ABL_FactoryContainer.h"

namespace ABL {

OnOffLineCtrlC::OnOffLineCtrlC() : GUI::ComboLineCtrlC(IC_ComboBox)
{
    (void)GetComboBoxCtrl()->AddItemTok(TOK_NO, 0, ID_OFF); // a new list: never refused
    (void)GetComboBoxCtrl()->AddItemTok(TOK_YES, 0, ID_ON); // another id: never refused
    (void)GetComboBoxCtrl()->SetSelectedId(ID_OFF); // offered just above
}

GUI::ComboLineCtrlC* NewOnOffLine(long id, unsigned short label)
{
    GUI::ComboLineCtrlC* line = ComboLineFactoryContainerC::Instance()->CreateComboLineCtrl(COMBO_LINE_ON_OFF);
    if (line == nullptr) {
        line = new OnOffLineCtrlC;
    }
    line->SetId(id);
    line->SetTextTok(label);
    return line;
}

} // namespace ABL
