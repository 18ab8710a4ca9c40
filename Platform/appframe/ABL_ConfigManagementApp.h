#pragma once
// The configuration-set management application: the set page of
// ABL_QuickAccessController.h as an application of its own (choose and
// activate a set, walk its wizard), over the flow it is given.
//
// Decisions of this stand-in:
// - In combo-box mode (GUI::AppBaseC::SetInComboBoxMode, set before it
//   runs) with a configuration-set model handed to it (SetModel), the
//   application picks a set for the one who opened it: the page stands on
//   the model's chosen set, and CONT hands the set chosen on the page to the
//   model instead of activating it. Without such a model the mode changes
//   nothing.
// - Its closed subject (GUI::SingleControllerAppC) tells the opener how it
//   ended.
#include "appframe/ABL_ConfigPanelFlow.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Model.h"

#include <memory>

namespace ABL {

class ConfigManagementAppC : public GUI::SingleControllerAppC, public GUI::ModelHandlerC {
public:
    static constexpr long CONTROLLER_ID = 1;

    // Takes the flow.
    explicit ConfigManagementAppC(ConfigPanelFlowC* flow);
    ~ConfigManagementAppC() override;

    void OnInitApplication() override;

private:
    std::unique_ptr<ConfigPanelFlowC> m_flow;
};

} // namespace ABL
