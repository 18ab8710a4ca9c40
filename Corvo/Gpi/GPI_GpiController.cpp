/*
 * Ties the life of the application interface's sensor to the firmware component: init makes it,
 * the two connect calls wire that same process-wide object, and cleanup ends it.
 */
#include "Gpi/GPI_GpiController.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Gpi/GPI_Sensor.h"
#include "Qcf/QCF_CorvoConfigurator.h"

namespace GPI {

void GpiControllerC::init(BSS::TSK::StartModeT mode)
{
    SysComponentC::init(mode);
    SensorImplC::Instance();
}

void GpiControllerC::cleanup(BSS::TSK::StopModeT mode)
{
    SysComponentC::cleanup(mode);
    // Asked through GetInstance, because Instance would make a sensor just to end it again.
    if (CPI::SensorImplC* sensor = CPI::SensorImplC::GetInstance()) {
        sensor->Cleanup();
    }
}

void GpiControllerC::connect(QSC::CorvoSystemControllerC& systemController)
{
    SensorImplC::Instance()->setSystemController(&systemController);
}

void GpiControllerC::connect(QCF::CorvoConfiguratorC* configurator)
{
    if (configurator == nullptr) {
        SYS_panicRel("poCorvoConfigurator != 0", SYS_PANIC_TYPE, 0, 0, "GPI_GpiController", __LINE__);
        return;
    }
    SensorImplC::Instance()->getSensorTypeProperties().connect(configurator->getSensorTypeProperties());
}

} // namespace GPI
