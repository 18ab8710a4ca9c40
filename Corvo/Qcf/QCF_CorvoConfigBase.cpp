/*
 * Gives the receiver's items access to the configurator singleton and its measurement-engine
 * controller, with null when there is none, and rewrites the external sensors' port records of one
 * kind.
 */
#include "Qcf/QCF_CorvoConfig.h"

#include "Ccf/CCF_CommonConfigurator.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"
#include "Qsc/QSC_CorvoSystemController.h"

namespace QCF {

CorvoConfiguratorC* CorvoConfigBaseC::getCorvoConfigurator()
{
    // dynamic_cast turns both a missing configurator and one of another class into null.
    return dynamic_cast<CorvoConfiguratorC*>(CCF::CommonConfiguratorC::getCommonConfigurator());
}

CDV::MEC::MeasEngControllerC* CorvoConfigBaseC::getMeasEngController()
{
    CorvoConfiguratorC* configurator = getCorvoConfigurator();
    return configurator != nullptr ? configurator->getMeasEngController() : nullptr;
}

long CorvoConfigBaseC::replaceDataInterfaces(USR::CorvoUserConfigSetC* set, unsigned char kind,
                                             const std::vector<unsigned short>& ports)
{
    QSC::CorvoSystemControllerC* system = set != nullptr ? set->getCorvoSystemController() : nullptr;
    if (system == nullptr) {
        return CPI::RC_OK;
    }
    QSC::STA::CorvoStatusControllerC* status = system->getCorvoStatusController();
    (void)status->removeDataInterfaceByType(kind); // RC_NA when there was none
    // With three ports and a refusal at the second, the removal has already run, the first port
    // stays recorded and the third is not tried.
    for (unsigned short port : ports) {
        const long rc = status->addDataInterface(port, kind);
        if (rc != CPI::RC_OK) {
            return rc;
        }
    }
    return CPI::RC_OK;
}

} // namespace QCF
