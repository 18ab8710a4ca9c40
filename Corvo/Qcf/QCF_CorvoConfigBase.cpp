#include "Qcf/QCF_CorvoConfig.h"

#include "Ccf/CCF_CommonConfigurator.h"
#include "Qcf/QCF_CorvoConfigurator.h"

namespace QCF {

CorvoConfiguratorC* CorvoConfigBaseC::getCorvoConfigurator()
{
    return dynamic_cast<CorvoConfiguratorC*>(CCF::CommonConfiguratorC::getCommonConfigurator());
}

} // namespace QCF
