#pragma once
// How the device replies name and classify an external device: the kind
// byte (which depends on the reply), the model code of a device settings
// reply and the name with the mark of a built-in device.
#include "Owi/OWI_Requests.h"

namespace CCF::ITF {
class DeviceProxyC;
}

namespace OWI {

// Kind of a device that no port holds.
constexpr unsigned char NO_DEVICE_KIND = 16;

enum class DeviceReplyT { PORT_LIST, SETTINGS, STATE };

// The kind byte of a device type in one of the replies.
unsigned char deviceKind(unsigned short deviceType, DeviceReplyT reply);

// The model code of a device settings reply: built-in radios, modems,
// phones, the meteo and tilt sensors and the gateway by their kind and
// name; instruments and hidden-point devices by their type alone; any
// other user-defined device 0.
unsigned char deviceModelCode(CCF::ITF::DeviceProxyC& device);

// Whether the device is one of the receiver's own (not made by the user).
bool isBuiltInDevice(CCF::ITF::DeviceProxyC& device);

// The device's name, at most 16 characters.
void deviceName(CCF::ITF::DeviceProxyC& device, char (&name)[NAME_SIZE]);

// The name as the port list and the device state report it: a built-in
// device's name carries '*' in front (binary replies) or '|' (text replies).
void deviceReplyName(CCF::ITF::DeviceProxyC& device, bool binary, char (&name)[NAME_SIZE]);

} // namespace OWI
