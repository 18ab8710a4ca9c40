#pragma once
// The model of the device list: which kind of device a port's new use
// needs, the port, and the device chosen (or to be replaced). A page that
// lets the user pick the device of a port fills it, runs the device list
// (ABL_DevicesController.h) over it and reads the choice back.
//
// Decisions of this stand-in:
// - Device kinds (DMC_DeviceMgntConfig): 1, 2, 3, 7 and 20 are general
//   uses, 4 the hidden-point device, 5 the tilt sensor, 6 the meteo sensor,
//   8 a phone for an internet link (GPRS). Kind 2 after construction.
// - The port is a port number as the pages give it; -1 (no port) after
//   construction. The device is a device proxy handle; null = no device.
// - Nothing is loaded or stored: the device list is the configurator's, and
//   the page that gave the model applies the choice.
// - GetDeviceTypeAsString(proxy, maxLength) names the kind of a device by
//   its device type, cut to maxLength characters (WHOLE_TYPE_NAME: whole): RS232,
//   Terminal, Export (2, 3, 5, 6), Radio (1000 to 1006, and a plain radio),
//   Modem (1007), GSM phone (1008), TDMA phone (1009), Hidden point (1010
//   to 1014), Meteo (1015), Tilt (1016, 1017), Relay gateway (1018),
//   Bluetooth (1019), Ethernet (32000), Other for any other type; empty for
//   no device.
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "appframe/ABL_ConfigModel.h"
#include "utilkit/String.h"

namespace ABL {

class DevicesModelC : public ConfigModelC {
public:
    enum DMC_DeviceMgntConfig : unsigned short {
        DMC_GENERAL_1 = 1,
        DMC_GENERAL_2 = 2,
        DMC_GENERAL_3 = 3,
        DMC_HIDDEN_POINT = 4,
        DMC_TILT = 5,
        DMC_METEO = 6,
        DMC_GENERAL_7 = 7,
        DMC_GPRS_PHONES = 8,
        DMC_GENERAL_20 = 20
    };
    using DeviceProxyPtrT = CCF::ITF::DeviceProxyPtrT;

    void SetDeviceMgntConfig(DMC_DeviceMgntConfig kind) { m_kind = kind; }
    DMC_DeviceMgntConfig GetDeviceMgntConfig() const { return m_kind; }
    void SetPort(short port) { m_port = port; }
    short GetPort() const { return m_port; }
    void SetDevice(const DeviceProxyPtrT& device) { m_device = device; }
    DeviceProxyPtrT GetDevice() const { return m_device; }
    // Whether `device` is the model's device (null: the model has none).
    bool IsCurrentDevice(CCF::ITF::DeviceProxyC* device) const;

    // The maximum length that keeps a device kind's name whole.
    static constexpr unsigned short WHOLE_TYPE_NAME = 0xFFFF;
    static StringC GetDeviceTypeAsString(CCF::ITF::DeviceProxyC* proxy, unsigned short maxLength);

private:
    DMC_DeviceMgntConfig m_kind = DMC_GENERAL_2;
    short m_port = -1;
    DeviceProxyPtrT m_device;
};

} // namespace ABL
