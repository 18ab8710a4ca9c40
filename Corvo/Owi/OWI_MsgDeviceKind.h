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

// Device types of the receiver's device kinds.
enum : unsigned short {
    TYPE_SERIAL = 0,
    TYPE_TERMINAL = 1,
    TYPE_FIRST_INSTRUMENT = 2,
    TYPE_LAST_INSTRUMENT = 6,
    TYPE_FIRST_RADIO = 1000,
    TYPE_GENERIC_RADIO = 1006,
    TYPE_MODEM = 1007,
    TYPE_GSM_PHONE = 1008,
    TYPE_US_PHONE = 1009,
    TYPE_FIRST_HIDDEN_POINT = 1010,
    TYPE_LAST_HIDDEN_POINT = 1014,
    TYPE_METEO = 1015,
    TYPE_FIRST_TILT = 1016,
    TYPE_LAST_TILT = 1017,
    TYPE_GATEWAY = 1018,
};

enum class DeviceReplyT { PORT_LIST, SETTINGS, STATE };

// The kind byte of a device type in one of the replies.
unsigned char deviceKind(unsigned short deviceType, DeviceReplyT reply);

// The model code of a device settings reply: built-in radios, modems,
// phones, the meteo and tilt sensors and the gateway by their kind and
// name; instruments and hidden-point devices by their type alone; any
// other user-defined device 0.
unsigned char deviceModelCode(CCF::ITF::DeviceProxyC& device);

// The name of the built-in phone or modem (by device type) that a model
// code of the device settings stands for; nullptr for none.
const char* dialerModelName(unsigned short deviceType, unsigned char model);

// Whether the device is one of the receiver's own (not made by the user).
bool isBuiltInDevice(CCF::ITF::DeviceProxyC& device);

// The device's name, at most 16 characters.
void deviceName(CCF::ITF::DeviceProxyC& device, char (&name)[NAME_SIZE]);

// The name as the port list and the device state report it: a built-in
// device's name carries '*' in front (binary replies) or '|' (text replies).
void deviceReplyName(CCF::ITF::DeviceProxyC& device, bool binary, char (&name)[NAME_SIZE]);

} // namespace OWI
