#include "Ccf/CCF_ConfigBase.h"

#include "Ccf/CCF_CommonConfigurator.h"

namespace CCF {

unsigned long ConfigBaseC::IsPortUsed(unsigned char)
{
    return 0;
}

CommonConfiguratorC* CommonConfigBaseC::getCommonConfigurator()
{
    return CommonConfiguratorC::getCommonConfigurator();
}

} // namespace CCF
