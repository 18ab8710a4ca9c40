#include "Cdv/Cdv_Rel/CDV_REL_RtmeRecords.h"

namespace CDV::REL {

eRefSensorType sensorTypeOfReceiver(uint8_t receiverType)
{
    // Receiver types 2 to 19 in order; 0 where the type has no sensor.
    static constexpr uint8_t kSensor[] = {1, 2, 0, 3, 4, 5, 6, 7, 0, 8, 10, 11, 9, 12, 13, 14, 15, 16};
    if (receiverType < 2 || receiverType > 19) {
        return eRefSensorUnknown;
    }
    return static_cast<eRefSensorType>(kSensor[receiverType - 2]);
}

} // namespace CDV::REL
