#pragma once
// The framework's model of one serial port's set-up (user set item 2012):
// the port's settings and the external device on it. The serial-port pages
// edit it. Loaded and stored as ABL_ConfigItemModel.h says.
//
// Decisions of this stand-in:
// - SetPort(port) chooses a serial port by its number, 0 to
//   PortDeviceConfigC::MAX_PORT; another number is refused (false) and the
//   choice stays. Port 0 is chosen at first.
// - The model holds the item of all ports; a store writes them all, so the
//   other ports' settings and devices are kept.
// - SetDevice(device) puts the device on the chosen port (taking it off any
//   other); a null device takes the port's device off it.
// - IsGPRSSupported: the device on the chosen port is a phone whose command
//   set for internet (GPRS) connections is valid.
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxy.h"
#include "appframe/ABL_ConfigItemModel.h"

namespace ABL {

class ConfigRS232ModelC : public ConfigItemModelC<CCF::PortDeviceConfigC> {
public:
    using DeviceProxyPtrT = CCF::PortDeviceConfigC::DeviceProxyPtrT;

    using ConfigItemModelC::ConfigItemModelC;

    [[nodiscard]] bool SetPort(short port);
    short GetPort() const { return m_port; }
    // The chosen port's settings; the defaults when it has none of its own.
    CCF::ITF::RS232PortSettingsT GetPortSettings() const;
    void SetPortSettings(const CCF::ITF::RS232PortSettingsT& settings);
    // The device on the chosen port; null when there is none.
    DeviceProxyPtrT GetDevice() { return Item().getDeviceOnPort(m_port); }
    [[nodiscard]] bool SetDevice(const DeviceProxyPtrT& device);
    bool IsGPRSSupported();

private:
    short m_port = 0;
};

} // namespace ABL
