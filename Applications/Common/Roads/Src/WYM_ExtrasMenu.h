#pragma once
// The extras menu of the measuring screens: the commands the active
// set-out method's extras menu configuration lists, each offered when its
// command exists and is available in this set-out and enabled when its
// tester allows it now. A choice closes the menu with the command id
// (5000 + the item number); the measuring screen runs the command. Each
// set-out type keeps its own last choice, under (10040, type + 2).
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_TableDialog.h"

namespace WYM {

class ExtrasMenuDlgC : public GUI::MenuDialogC {
public:
    static constexpr long DIALOG_ID = 25;

    ExtrasMenuDlgC();
    void OnInitDialog() override;
    void OnDialogActivated() override;

protected:
    void OnShown(bool shown) override;
};

class ExtrasMenuControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long CONTROLLER_ID = 2003;

    ExtrasMenuControllerC();
    void OnInitController() override;
    void OnMenuChoice(unsigned short event, unsigned long item);

private:
    OBS::ObserverC m_menuObserver;
};

} // namespace WYM
