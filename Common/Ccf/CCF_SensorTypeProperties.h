#pragma once
// What depends on the kind of receiver the system runs as. The sensor type
// is read from the NV-RAM image at every request, never cached.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"

#include <cstdint>

namespace BSS::HAL {
class CommonNvRamControllerC;
}

namespace CCF {

class SensorTypePropertiesC {
public:
    enum SensorTypeT : uint16_t {
        SENSOR_ALDER = 0,
        SENSOR_BIRCH = 1,
        SENSOR_CEDAR = 2,
        SENSOR_LARCH = 3,
        SENSOR_ROWAN = 10,
        SENSOR_ROWAN_PRO = 11,
        SENSOR_MAPLE = 20,
        SENSOR_UNKNOWN = 255,
    };

    SensorTypePropertiesC() = default;
    // A device whose properties start from another code than none.
    explicit SensorTypePropertiesC(uint16_t initialType) : m_uiSensorType(initialType) {}
    virtual ~SensorTypePropertiesC() = default;
    SensorTypePropertiesC(const SensorTypePropertiesC&) = delete;
    SensorTypePropertiesC& operator=(const SensorTypePropertiesC&) = delete;

    virtual bool isProductionSensor() = 0;
    virtual bool isEthernetAvail() = 0;
    virtual bool hasSerialNet() = 0;
    virtual unsigned long getDefConfigId() = 0;
    virtual bool isSensorCalibrationCompleted() { return true; }

    void connect(BSS::HAL::CommonNvRamControllerC* controller);
    void disconnect(BSS::HAL::CommonNvRamControllerC* controller);
    // Refreshed from the NV-RAM image under the mutex.
    uint16_t __getSensorType();
    // The serial port of the measurement engine.
    unsigned char getDevicePortForMEC();

private:
    uint16_t m_uiSensorType = SENSOR_UNKNOWN;
    BSS::HAL::CommonNvRamControllerC* m_poCommonNvRamController = nullptr;
    BSS::TSK::MutexC m_mutex;
};

} // namespace CCF
