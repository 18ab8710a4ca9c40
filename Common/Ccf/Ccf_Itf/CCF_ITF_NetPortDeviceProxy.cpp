/*
 * Answers a device proxy's connection calls by handing them to the pseudo device of one network
 * port. Each call finds that device afresh through getInterfController and keeps no pointer to it,
 * so a device that turns up later is used from the next call on. While there is none, the calls
 * answer RC_NA, false or 0.
 */
#include "Ccf/Ccf_Itf/CCF_ITF_NetPortDeviceProxy.h"

#include "Bss/Bss_Net/BSS_NET_NetTypes.h"
#include "Bss/Bss_Net/CDV_NET_NetPortPseudoDevice.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyVisitor.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CCF::ITF {

NetPortDeviceProxyC::NetPortDeviceProxyC(DeviceProxyCollectionC* collection, unsigned char netPort)
    : DeviceProxyC(collection), m_netPort(netPort)
{
    setName(u"Internet");
}

void NetPortDeviceProxyC::accept(DeviceProxyVisitorC* visitor)
{
    visitor->visitNetPortDevice(this);
}

CDV::NET::NetPortPseudoDeviceC* NetPortDeviceProxyC::getPseudoDevice()
{
    CommonInterfControllerC* interfController = getInterfController();
    return interfController ? interfController->getNetPortPseudoDevice(m_netPort) : nullptr;
}

unsigned char NetPortDeviceProxyC::getConnectivityProps()
{
    CDV::NET::NetPortPseudoDeviceC* device = getPseudoDevice();
    if (device == nullptr) {
        return 0;
    }
    switch (device->getMode()) {
    case BSS::NET::NETPORT_CLIENT:
        return device->hasAutoConnect() ? 24 : 6;
    case BSS::NET::NETPORT_SERVER:
        return 4;
    // Gives the same 0 as a missing pseudo device, so a caller cannot tell the two cases apart.
    default:
        return 0;
    }
}

long NetPortDeviceProxyC::connect()
{
    CDV::NET::NetPortPseudoDeviceC* device = getPseudoDevice();
    return device ? device->connect() : CPI::RC_NA;
}

long NetPortDeviceProxyC::disconnect()
{
    CDV::NET::NetPortPseudoDeviceC* device = getPseudoDevice();
    return device ? device->disconnect() : CPI::RC_NA;
}

bool NetPortDeviceProxyC::isConnected()
{
    CDV::NET::NetPortPseudoDeviceC* device = getPseudoDevice();
    return device != nullptr && device->isOnline();
}

unsigned char NetPortDeviceProxyC::getOnlineState()
{
    CDV::NET::NetPortPseudoDeviceC* device = getPseudoDevice();
    return device ? device->getOnlineState() : 0;
}

long NetPortDeviceProxyC::sendCommand(unsigned char*, unsigned short)
{
    // The pseudo device is not even looked up: commands are refused whatever the state of the
    // port.
    return CPI::RC_NA;
}

} // namespace CCF::ITF
