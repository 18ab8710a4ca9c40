#pragma once
// The roads' main menu (2006), configuration menu (2005) and
// sub-application menu (2009).
//
// - Main menu: the active configuration's main menu entries, each item id
//   the entry's controller id less 2000 (7 check set-out, 8 stake set-out,
//   13 and 14 the road job screens); entry 14 (edit road job) is offered
//   only while the road job has a name. A choice closes the controller with
//   the chosen screen's controller id, which its parent opens. The last
//   choice is kept in the record (10040, 11) of the active configuration
//   set, version 2, one signed 16-bit value. F2 opens the configuration menu.
// - Configuration menu: the configuration menu entries of every
//   configuration in slot order; a choice opens that configuration screen
//   (made by id through the framework's factories); its closing closes the
//   menu with the same code. The last choice is the framework's menu state
//   (ABL_MenuState.h) under (10040, 0).
// - Sub-application menu: one entry per configuration in slot order, its
//   name; a choice makes that configuration active and closes with 1.
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_TableDialog.h"

namespace WYM {

class MainMenuDlgC : public GUI::MenuDialogC {
public:
    static constexpr long DIALOG_ID = 2006;
    static constexpr long EDIT_JOB_ITEM = 14;
    static constexpr unsigned long LAST_CHOICE_KEY = 11;

    MainMenuDlgC();
    void OnInitDialog() override;
    // The road job item follows the road job of the project each time the
    // menu is shown (a project edited from the menu may have taken one).
    void OnDialogActivated() override;
    void OnSelectionDone() override;
};

class MainMenuControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long CONTROLLER_ID = 2006;
    static constexpr long CONFIG_MENU_ID = 2005;

    MainMenuControllerC();
    void OnInitController() override;
    void OnF2Pressed() override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnMenuChoice(unsigned short event, unsigned long item);

private:
    OBS::ObserverC m_menuObserver;
};

class ConfigMenuDlgC : public GUI::MenuDialogC {
public:
    static constexpr long DIALOG_ID = 2005;

    ConfigMenuDlgC();
    void OnInitDialog() override;
    void OnDialogActivated() override;
    // Keeps the choice: the dialog closes with its controller, unannounced.
    void OnSelectionDone() override;
};

class ConfigMenuControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long CONTROLLER_ID = 2005;

    ConfigMenuControllerC();
    void OnInitController() override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnMenuChoice(unsigned short event, unsigned long item);

private:
    OBS::ObserverC m_menuObserver;
};

class SubApplicationMenuDlgC : public GUI::MenuDialogC {
public:
    SubApplicationMenuDlgC();
    void OnInitDialog() override;
};

class SubApplicationControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long CONTROLLER_ID = 2009;

    SubApplicationControllerC();
    void OnMenuChoice(unsigned short event, unsigned long index);

private:
    OBS::ObserverC m_menuObserver;
};

} // namespace WYM
