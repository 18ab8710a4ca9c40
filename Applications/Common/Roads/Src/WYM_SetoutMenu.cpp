/*
 * Shows the stake or check set-out methods of the active configuration as a menu and makes the
 * picked one active. A controller adds its dialog and attaches its observer to the dialog's
 * subject. OnMenuChoice then passes the set-out type carried by the event to the method container
 * and closes the menu if the type is accepted.
 */
#include "WYM_SetoutMenu.h"

#include "WYM_ConfigContainer.h"
#include "WYM_MenuConfig.h"
#include "WYM_RoadFunctions.h"
#include "WYM_SetoutMethod.h"

namespace WYM {

SetoutMenuDlgC::SetoutMenuDlgC(long dialogId, long panelKind) : m_dialogId(dialogId)
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    SetCaptionTok(ROADS_CAPTION_TOKEN);
    SetTitleStr(GetDialogTitleStr(panelKind));
    SetHelpStr(GetDialogHelpStr(panelKind));
}

void SetoutMenuDlgC::OnInitDialog()
{
    const ConfigI* config = ConfigContainerC::Instance()->GetActiveConfig();
    const MenuConfigC* menu = GetMenuConfig();
    if (config == nullptr || menu == nullptr) {
        return;
    }
    // The entries are added first, so that the last choice can be selected among them.
    AddMenuItems(*this, menu, 0);
    LoadLastChoice(*this, config->GetApplInfo().GetApplId(), static_cast<unsigned long>(m_dialogId));
}

void SetoutMenuDlgC::OnSelectionDone()
{
    if (const ConfigI* config = ConfigContainerC::Instance()->GetActiveConfig()) {
        // see the header: the choice goes on regardless
        (void)StoreLastChoice(*this, config->GetApplInfo().GetApplId(), static_cast<unsigned long>(m_dialogId));
    }
    GUI::MenuDialogC::OnSelectionDone();
}

namespace {

// The member pointer selects the stake or check getter, so both menus share the null test for the
// configuration.
MenuConfigC* activeMenu(MenuConfigC* (ConfigI::*which)() const)
{
    const ConfigI* config = ConfigContainerC::Instance()->GetActiveConfig();
    return config != nullptr ? (config->*which)() : nullptr;
}

} // namespace

MenuConfigC* StakeSetoutMenuDlgC::GetMenuConfig() const { return activeMenu(&ConfigI::GetStakeMenuConfig); }
MenuConfigC* CheckSetoutMenuDlgC::GetMenuConfig() const { return activeMenu(&ConfigI::GetCheckMenuConfig); }

SetoutMenuControllerC::SetoutMenuControllerC() : m_menuObserver(&SetoutMenuControllerC::OnMenuChoice, this)
{
    SetTxtApplicationId(ROADS_TEXT_APP);
}

void SetoutMenuControllerC::ShowMenu(SetoutMenuDlgC* dialog, long id)
{
    // A refused dialog is deleted here, and the observer is never attached to it.
    if (!AddDialog(id, dialog, true)) {
        delete dialog;
        return;
    }
    m_menuObserver.Attach(dialog->GetSubject());
    (void)SetActiveDialog(id, true);
}

void SetoutMenuControllerC::OnMenuChoice(unsigned short event, unsigned long setoutType)
{
    if (event != MENU_CHOICE_EVENT) {
        return;
    }
    const ConfigI* config = ConfigContainerC::Instance()->GetActiveConfig();
    SetoutMethodContainerC* methods = config != nullptr ? config->GetSetoutMethodContainer() : nullptr;
    // The container also accepts the type that is already active, so picking the current method
    // again closes the menu too.
    if (methods != nullptr && methods->SetActiveSetoutMethod(static_cast<long>(setoutType))) {
        (void)Close(1, false);
    }
}

void StakeSetoutMenuControllerC::OnInitController()
{
    ShowMenu(new StakeSetoutMenuDlgC(), StakeSetoutMenuDlgC::DIALOG_ID);
    GUI::ControllerC::OnInitController();
}

void CheckSetoutMenuControllerC::OnInitController()
{
    ShowMenu(new CheckSetoutMenuDlgC(), CheckSetoutMenuDlgC::DIALOG_ID);
    GUI::ControllerC::OnInitController();
}

} // namespace WYM
