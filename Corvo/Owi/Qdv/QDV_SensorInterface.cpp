/*
 * Hands the interface's rate to a sensor controller; null or a controller of another type is
 * ignored.
 */
#include "Owi/Qdv/QDV_SensorInterface.h"

#include "Owi/Qdv/QDV_SensorControllers.h"

namespace QDV {

void SensorInterfaceC::setDeviceController(CDV::COM::DevControllerC* controller)
{
    if (auto* sensor = dynamic_cast<SensorControllerC*>(controller)) {
        sensor->setRate(m_rate);
    }
}

} // namespace QDV
