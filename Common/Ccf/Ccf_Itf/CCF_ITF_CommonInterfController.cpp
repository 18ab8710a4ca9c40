/*
 * Ties device proxies to receiver ports: it owns the two proxy collections, finds the proxy active
 * on a port and swaps it for another. The swaps are built from remove and add steps that derived
 * classes supply, and any failed step is reported as RC_NOTOK.
 */
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"

#include "Cpi/CPI_ResultCodes.h"

namespace CCF::ITF {

// m_devices is built before m_stations, so the link between them can be set only in the body.
CommonInterfControllerC::CommonInterfControllerC(BSS::TSK::CommandTaskC* commandTask)
    : m_devices(commandTask, this), m_stations(commandTask)
{
    m_devices.setStationProxyCollection(&m_stations);
    addComponent(&m_devices);
    addComponent(&m_stations);
}

// The members die before the base container does, so they are taken out of it first, in reverse
// order.
CommonInterfControllerC::~CommonInterfControllerC()
{
    removeComponent(&m_stations);
    removeComponent(&m_devices);
}

long CommonInterfControllerC::getRxVersionInfo(CDV::RxVersionInfoC&)
{
    return CPI::RC_NOTOK;
}

long CommonInterfControllerC::getRxController(CDV::RxCommunicationControllerC*&)
{
    return CPI::RC_NOTOK;
}

void CommonInterfControllerC::setNetworkFlags(unsigned char mask, bool set)
{
    BSS::TSK::GuardC guard(m_mutex);
    // With flags 5, clearing mask 4 leaves 1, and setting mask 2 gives 7.
    m_networkFlags = set ? (m_networkFlags | mask) : (m_networkFlags & ~mask);
}

unsigned char CommonInterfControllerC::getNetworkFlags()
{
    BSS::TSK::GuardC guard(m_mutex);
    return m_networkFlags;
}

long CommonInterfControllerC::removeRS232BridgeDevice(unsigned char)
{
    return CPI::RC_NA;
}

long CommonInterfControllerC::addRS232BridgeDevice(unsigned char, DeviceProxyPtrT)
{
    return CPI::RC_NA;
}

DeviceProxyPtrT CommonInterfControllerC::getRS232PortDevice(unsigned char port)
{
    DeviceProxyIteratorC iterator(&m_devices);
    for (DeviceProxyPtrT device = iterator.first(); device; device = iterator.next()) {
        if (device->isActive() && device->getPortNum() == port) {
            return device;
        }
    }
    return {};
}

DeviceProxyPtrT CommonInterfControllerC::getNetPortDevice(unsigned char netPort)
{
    return m_devices.getNetPortDevice(netPort);
}

// The old device goes first. If the add then fails, the port stays empty, as the old device is not
// put back.
long CommonInterfControllerC::setRS232PortDevice(unsigned char port, DeviceProxyPtrT device)
{
    if (getRS232PortDevice(port) && removeRS232PortDevice(port) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    if (device && addRS232PortDevice(port, device) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    return CPI::RC_OK;
}

// Removal is tried even on a port without a bridge, so a derived class must answer RC_OK there;
// the base's RC_NA ends the call with RC_NOTOK.
long CommonInterfControllerC::setRS232BridgeDevice(unsigned char port, DeviceProxyPtrT device)
{
    if (removeRS232BridgeDevice(port) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    if (device && addRS232BridgeDevice(port, device) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    return CPI::RC_OK;
}

} // namespace CCF::ITF
