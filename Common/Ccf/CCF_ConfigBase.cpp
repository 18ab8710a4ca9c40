/*
 * Gives items their default port answer and their route to the running system: the configurator
 * singleton first, then the interface controller it supplies.
 */
#include "Ccf/CCF_ConfigBase.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/CCF_CommonConfigurator.h"

namespace CCF {

// No bits set means the port is unused, so only items that occupy one override this.
unsigned long ConfigBaseC::IsPortUsed(unsigned char)
{
    return 0;
}

CommonConfiguratorC* CommonConfigBaseC::getCommonConfigurator()
{
    return CommonConfiguratorC::getCommonConfigurator();
}

ITF::CommonInterfControllerC* CommonConfigBaseC::getInterfaceController(const char* noConfigurator,
                                                                        const char* noController)
{
    CommonConfiguratorC* configurator = getCommonConfigurator();
    if (configurator == nullptr) {
        SYS_PANIC(noConfigurator, 0, 0);
        return nullptr;
    }
    ITF::CommonInterfControllerC* interfaces = configurator->getCommonInterfaceController();
    if (interfaces == nullptr) {
        // Falls through to return the null, so callers test one result for both failures.
        SYS_PANIC(noController, 0, 0);
    }
    return interfaces;
}

} // namespace CCF
