/*
 * Gives out the one state object and answers the edit-mode question by walking from the active
 * application to the focused line.
 */
#include "appframe/ABL_SystemState.h"

#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

namespace ABL {

SystemStateC* SystemStateC::Instance()
{
    static SystemStateC* const state = new SystemStateC;
    return state;
}

bool SystemStateC::IsGuiInEditMode() const
{
    // Each step may yield null, and a focused control that is no combo line fails the cast; either
    // way the answer is false.
    GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
    GUI::AppBaseC* leaf = app != nullptr ? app->ShownLeaf() : nullptr;
    GUI::BaseDialogC* dialog = leaf != nullptr ? leaf->GetActiveDialog() : nullptr;
    const auto* line = dialog != nullptr ? dynamic_cast<const GUI::ComboLineCtrlC*>(dialog->GetFocusCtrl()) : nullptr;
    return line != nullptr && line->IsEditing();
}

bool SystemStateC::ShowBeginPanel(GUI::ApplicationC*) const
{
    return m_showBeginPanel;
}

} // namespace ABL
