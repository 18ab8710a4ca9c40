/*
 * Runs the set page as a single controller and hands it the flow, after which m_flow is null. A
 * picking target is passed to the page before it is added and activated.
 */
#include "appframe/ABL_ConfigManagementApp.h"

#include "appframe/ABL_QuickAccessController.h"

namespace ABL {

ConfigManagementAppC::ConfigManagementAppC(ConfigPanelFlowC* flow) : m_flow(flow) {}

ConfigManagementAppC::~ConfigManagementAppC() = default;

void ConfigManagementAppC::OnInitApplication()
{
    auto* page = new QuickAccessControllerC(m_flow.release());
    if (auto* picked = dynamic_cast<ConfigSetModelC*>(GetModel()); picked != nullptr && IsInComboBoxMode()) {
        page->PickInto(picked);
    }
    (void)AddController(CONTROLLER_ID, page, false); // the application's only controller: never refused
    (void)SetActiveController(CONTROLLER_ID, false); // added just above
}

} // namespace ABL
