#include "Qmn/QMN_CorvoSystem.h"

#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Lod/LOD_CommonLoader.h"

namespace QMN {

CorvoSystemC::CorvoSystemC() : m_sysServiceController(std::make_unique<BSS::BasicSysServiceControllerC>())
{
    addComponent(m_sysServiceController.get());
}

CorvoSystemC::~CorvoSystemC()
{
    removeComponent(m_sysServiceController.get());
}

void CorvoSystemC::init(BSS::TSK::StartModeT mode)
{
    CMN::CommonSystemC::init(mode);
    BSS::HAL::HardwareControllerC* hardware = m_sysServiceController->getCommonHardwareController();
    hardware->getNvRamController()->initNvRam(hardware->getFlashBackup());
}

void CorvoSystemC::configure()
{
    CMN::CommonSystemC::configure();
    getCommonLoader()->connect(*m_sysServiceController->getCommonHardwareController()->getNvRamController());
}

CCF::CommonConfiguratorC* CorvoSystemC::getConfigurator()
{
    // The receiver configurator is not part of the firmware yet.
    return nullptr;
}

BSS::BasicSysServiceControllerC* CorvoSystemC::getSysServiceController()
{
    return m_sysServiceController.get();
}

} // namespace QMN
