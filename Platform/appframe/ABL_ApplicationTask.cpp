/*
 * Runs the toolkit's desktop task between a start and an end hook, and keeps a configuration relay
 * alive between the two.
 */
#include "appframe/ABL_ApplicationTask.h"

#include "Cmn/CMN_CommonSystemAccessor.h"
#include "appframe/ABL_ConfigRelay.h"

namespace ABL {

ApplicationTaskC::ApplicationTaskC() : GUI::DesktopTaskC(TASK_ID) {}

ApplicationTaskC::~ApplicationTaskC()
{
    stopWithin(-1);
}

void ApplicationTaskC::OnTaskStart()
{
    // Without a configurator no relay is made, and the reset in OnTaskEnd then does nothing.
    if (CCF::CommonConfiguratorC* configurator = CMN::CommonSystemAccessorC::getCommonConfigurator()) {
        m_configRelay = std::make_unique<ConfigRelayC>(*configurator);
    }
}

void ApplicationTaskC::OnTaskEnd()
{
    m_configRelay.reset();
}

void ApplicationTaskC::main()
{
    OnTaskStart();
    GUI::DesktopTaskC::main();
    OnTaskEnd();
}

} // namespace ABL
