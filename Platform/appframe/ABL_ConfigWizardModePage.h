#pragma once
// The first page of the configuration wizard (controller 13): whether the
// set is walked with the short wizard (its main pages) or the full one.
// CONT stores the choice in the set's wizard record (ABL_ConfigPanelFlow.h)
// when it changed, and the wizard goes on with the pages of that choice.
//
// Decisions of this stand-in:
// - One choice line, "Wizard": "Short" or "Full"; the page's model is the
//   set's ConfigSetModelC, loaded when the page opens (a set without the
//   record shows "Full").
// - The survey application base registers the page under CONTROLLER_ID, as
//   it registers the framework's other configuration pages.
#include "appframe/ABL_ConfigPageController.h"
#include "appframe/ABL_ConfigPanelFlow.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

namespace ABL {

class ConfigWizardModePageC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    static constexpr unsigned short TOK_TITLE = 5904;
    static constexpr unsigned short TOK_WIZARD = 5905;
    static constexpr unsigned short TOK_SHORT = 5906;
    static constexpr unsigned short TOK_FULL = 5907;
    static constexpr long LINE_WIZARD = 1;

    explicit ConfigWizardModePageC(ConfigSetModelC* model);

    void RefreshControls() override;
    void UpdateData() override;

private:
    ConfigSetModelC* Model() const { return dynamic_cast<ConfigSetModelC*>(GetModel()); }

    GUI::ComboLineCtrlC* m_wizard;
};

class ConfigWizardModeControllerC : public ConfigPageScreenC<ConfigSetModelC, ConfigWizardModePageC> {
public:
    static constexpr long CONTROLLER_ID = 13;

    // SHIFT F6 closes with EC_KEY_QUIT, storing nothing, as on the wizard's
    // other pages.
    void OnInitController() override;
};

} // namespace ABL
