#pragma once
// The configuration-set management application: the set page of
// ABL_QuickAccessController.h as an application of its own (choose and
// activate a set, walk its wizard), over the flow it is given.
#include "appframe/ABL_ConfigPanelFlow.h"
#include "uikit/GUI_AppBase.h"

#include <memory>

namespace ABL {

class ConfigManagementAppC : public GUI::ApplicationC {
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
