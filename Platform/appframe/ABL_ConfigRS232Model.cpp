#include "appframe/ABL_ConfigRS232Model.h"

#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Cpi/CPI_ResultCodes.h"

namespace ABL {

bool ConfigRS232ModelC::SetPort(short port)
{
    if (port < 0 || port > CCF::PortDeviceConfigC::MAX_PORT) {
        return false;
    }
    m_port = port;
    return true;
}

CCF::ITF::RS232PortSettingsT ConfigRS232ModelC::GetPortSettings() const
{
    CCF::ITF::RS232PortSettingsT settings;
    // The item refuses only a port out of range, and the chosen one never is.
    (void)Item().getPortSettings(m_port, settings);
    return settings;
}

void ConfigRS232ModelC::SetPortSettings(const CCF::ITF::RS232PortSettingsT& settings)
{
    // As above: the chosen port is in range.
    (void)Item().setPortSettings(m_port, settings);
}

bool ConfigRS232ModelC::SetDevice(const DeviceProxyPtrT& device)
{
    if (device) {
        return Item().setDeviceActiveOnPort(device, m_port) == CPI::RC_OK;
    }
    const DeviceProxyPtrT current = GetDevice();
    return !current || Item().setDeviceInactive(current) == CPI::RC_OK;
}

bool ConfigRS232ModelC::IsGPRSSupported()
{
    const DeviceProxyPtrT device = GetDevice();
    auto* phone = dynamic_cast<CCF::ITF::PhoneProxyC*>(device.get());
    return phone != nullptr && phone->getGprsCmdValidity();
}

} // namespace ABL
