#pragma once
// The stake and check set-out menus: the set-out methods of the active
// configuration's stake or check menu configuration, each entry's id its
// set-out type. Choosing an entry makes that method the active one and
// closes the menu with 1; a type the method container refuses leaves the
// menu open. The menu opens on the entry chosen last, kept in the record
// (active application id, dialog id) of the active configuration set,
// version 2, one signed 16-bit value; without an active configuration the
// menu stays empty and keeps nothing.
//
// Decisions:
// - A choice that cannot be kept (the record not stored) still activates
//   its method: the menu then opens on its first entry next time.
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_TableDialog.h"

namespace WYM {

class MenuConfigC;

class SetoutMenuDlgC : public GUI::MenuDialogC {
public:
    SetoutMenuDlgC(long dialogId, long panelKind);

    void OnInitDialog() override;
    void OnSelectionDone() override;
    // The configuration listed; null without an active configuration.
    virtual MenuConfigC* GetMenuConfig() const = 0;

private:
    long m_dialogId;
};

class StakeSetoutMenuDlgC : public SetoutMenuDlgC {
public:
    static constexpr long DIALOG_ID = 2008;
    StakeSetoutMenuDlgC() : SetoutMenuDlgC(DIALOG_ID, 21) {}
    MenuConfigC* GetMenuConfig() const override;
};

class CheckSetoutMenuDlgC : public SetoutMenuDlgC {
public:
    static constexpr long DIALOG_ID = 2007;
    CheckSetoutMenuDlgC() : SetoutMenuDlgC(DIALOG_ID, 19) {}
    MenuConfigC* GetMenuConfig() const override;
};

class SetoutMenuControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    SetoutMenuControllerC();

    void OnMenuChoice(unsigned short event, unsigned long setoutType);

protected:
    // Adds the dialog under `id` and observes its choices.
    void ShowMenu(SetoutMenuDlgC* dialog, long id);

private:
    OBS::ObserverC m_menuObserver;
};

class StakeSetoutMenuControllerC : public SetoutMenuControllerC {
public:
    static constexpr long CONTROLLER_ID = 2008;
    void OnInitController() override;
};

class CheckSetoutMenuControllerC : public SetoutMenuControllerC {
public:
    static constexpr long CONTROLLER_ID = 2007;
    void OnInitController() override;
};

} // namespace WYM
