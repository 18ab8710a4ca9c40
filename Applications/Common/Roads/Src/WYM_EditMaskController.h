#pragma once
// The display mask editor (child controller 2004 of the road settings
// screen): the 16 lines of the info page of the set-out type chosen on the
// Info page (the road configuration model's SetoutType), each a list of the
// lines that type offers (WYM_InfoPageConfig.h). F4 empties every line, F5
// shows the type's defaults; F1 (CONT) stores the choice, which tells the
// info page to rebuild (5016), and closes with 1. Leaving otherwise stores
// nothing. Without an active road configuration model or without a method
// of that type the editor shows no lines and stores nothing.
#include "WYM_RoadConfigModel.h"

#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"

#include <array>

namespace GUI {
class ComboLineCtrlC;
}

namespace WYM {

class InfoPageConfigC;

class EditMaskDialogC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    static constexpr long DIALOG_ID = 24;

    explicit EditMaskDialogC(RoadConfigModelC* model);

    void OnDialogActivated() override;
    void RefreshControls() override;
    void UpdateData() override;
    void OnF4Pressed() override;
    void OnF5Pressed() override;

    // The configuration edited: the active configuration's method of the
    // model's set-out type; null without one.
    InfoPageConfigC* GetInfoPageConfig() const;

private:
    GUI::ComboLineCtrlC* m_name = nullptr;
    std::array<GUI::ComboLineCtrlC*, 16> m_lines{};
};

class WYM_EditMaskControllerC : public GUI::ControllerC {
public:
    static constexpr long CONTROLLER_ID = 2004;

    WYM_EditMaskControllerC(GUI::ControllerC* parent, RoadConfigModelC* model);

    void OnInitController() override;
    void OnF1Pressed() override;
};

} // namespace WYM
