/*
 * Asks the focused control of the shown page, or of the dialog itself when it shows none, to give
 * up the focus; with nothing to ask, the answer is true.
 */
#include "appframe/ABL_ConfigScreenKeys.h"

#include "uikit/GUI_Dialog.h"

namespace ABL {

bool TakeTypedEntry(const GUI::BaseDialogC* dialog)
{
    if (dialog == nullptr) {
        return true;
    }
    const GUI::BaseDialogC* page = dialog->GetShownPage() != nullptr ? dialog->GetShownPage() : dialog;
    GUI::BaseCtrlC* focus = page->GetFocusCtrl();
    return focus == nullptr || focus->LeaveFocus();
}

} // namespace ABL
