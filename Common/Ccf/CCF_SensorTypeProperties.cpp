#include "Ccf/CCF_SensorTypeProperties.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"

namespace CCF {

void SensorTypePropertiesC::connect(BSS::HAL::CommonNvRamControllerC* controller)
{
    if (controller == nullptr) {
        SYS_panicDbg("poCommonNvRamController != 0", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
    }
    m_poCommonNvRamController = controller;
}

void SensorTypePropertiesC::disconnect(BSS::HAL::CommonNvRamControllerC*)
{
    m_poCommonNvRamController = nullptr;
}

uint16_t SensorTypePropertiesC::__getSensorType()
{
    BSS::TSK::GuardC guard(m_mutex);
    if (m_poCommonNvRamController == nullptr) {
        SYS_panicDbg("0", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return m_uiSensorType;
    }
    unsigned short type = m_uiSensorType;
    // Without a stored type the last one known stands; a stored type outside
    // the table is taken as it is (RC_NA), and the callers' switches fall to
    // their defaults.
    (void)m_poCommonNvRamController->getSensorType(&type);
    m_uiSensorType = type;
    return m_uiSensorType;
}

unsigned char SensorTypePropertiesC::getDevicePortForMEC()
{
    switch (__getSensorType()) {
    case SENSOR_ALDER:
    case SENSOR_BIRCH:
    case SENSOR_CEDAR:
    case SENSOR_LARCH:
    case SENSOR_ROWAN:
    case SENSOR_ROWAN_PRO:
        return 3;
    case SENSOR_MAPLE:
        return 0;
    default:
        SYS_panicDbg("false", SYS_PANIC_TYPE, m_uiSensorType, 0, __FILE_NAME__, __LINE__);
        return 0;
    }
}

} // namespace CCF
