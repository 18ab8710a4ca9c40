/*
 * Passes each connect and disconnect call on to the sensor implementation, which is looked up
 * afresh for every call and not kept here. The argument's type picks the overload and with it the
 * sensor method that runs. The component stores none of the controllers it is handed.
 */
#include "Cpi/CPI_Controller.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_Sensor.h"

namespace CPI {

namespace {

// The sensor implementation, or null after the panic report.
SensorImplC* sensor()
{
    SensorImplC* sensor = SensorImplC::GetInstance();
    if (sensor == nullptr) {
        // The report does not replace the return: the null still goes to the caller, whose own
        // test then skips the forwarding.
        SYS_panicRel("false", SYS_PANIC_TYPE, 0, 0, "CPI_Controller", __LINE__);
    }
    return sensor;
}

} // namespace

void CPIControllerC::connect(CDT::DatControllerC& datController)
{
    if (SensorImplC* impl = sensor()) {
        impl->connect(datController);
    }
}

void CPIControllerC::disconnect(CDT::DatControllerC& datController)
{
    if (SensorImplC* impl = sensor()) {
        impl->disconnect(datController);
    }
}

void CPIControllerC::connect(CCF::CommonConfiguratorC& configurator)
{
    if (SensorImplC* impl = sensor()) {
        impl->connect(configurator);
    }
}

void CPIControllerC::disconnect(CCF::CommonConfiguratorC& configurator)
{
    if (SensorImplC* impl = sensor()) {
        impl->disconnect(configurator);
    }
}

void CPIControllerC::connect(CDV::DeviceDataControllerC& deviceData)
{
    if (SensorImplC* impl = sensor()) {
        impl->connect(deviceData);
    }
}

void CPIControllerC::disconnect(CDV::DeviceDataControllerC& deviceData)
{
    if (SensorImplC* impl = sensor()) {
        impl->disconnect(deviceData);
    }
}

} // namespace CPI
