#pragma once
// The Bluetooth module through which a serial device is reached: it looks
// for remote devices (getRemoteDevices) and connects to the one whose
// address it was given (setAddress).
#include "Cdv/Cdv_Com/CDV_COM_CDDeviceBase.h"

namespace CDV::COM {

class Bluetooth1C : public CDDeviceBaseC {};

} // namespace CDV::COM
