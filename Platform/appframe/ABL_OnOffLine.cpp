#include "appframe/ABL_OnOffLine.h"

namespace ABL {

OnOffLineCtrlC::OnOffLineCtrlC() : GUI::ComboLineCtrlC(IC_ComboBox)
{
    (void)GetComboBoxCtrl()->AddItemTok(TOK_NO, 0, ID_OFF); // a new list: never refused
    (void)GetComboBoxCtrl()->AddItemTok(TOK_YES, 0, ID_ON); // another id: never refused
    (void)GetComboBoxCtrl()->SetSelectedId(ID_OFF); // offered just above
}

} // namespace ABL
