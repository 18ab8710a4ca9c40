/*
 * Forwards each device call to the network port and tolerates a null port: connecting and
 * disconnecting then give RC_NA, and queries answer offline, mode 0 or a null subject.
 */
#include "Bss/Bss_Net/CDV_NET_NetPortPseudoDevice.h"

#include "Bss/Bss_Net/BSS_NET_NetPort.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CDV::NET {

long NetPortPseudoDeviceC::connect()
{
    return m_port ? m_port->connectTcpIp() : CPI::RC_NA;
}

long NetPortPseudoDeviceC::disconnect()
{
    return m_port ? m_port->disconnectTcpIp() : CPI::RC_NA;
}

bool NetPortPseudoDeviceC::isOnline()
{
    return m_port && m_port->isOnline();
}

unsigned char NetPortPseudoDeviceC::getOnlineState()
{
    return m_port ? m_port->getOnlineState() : 0;
}

BSS::TSK::SubjectC* NetPortPseudoDeviceC::getOnlineSubject()
{
    return m_port ? m_port->getOnlineSubject() : nullptr;
}

unsigned char NetPortPseudoDeviceC::getMode()
{
    return m_port ? m_port->getMode() : 0;
}

// The stored setting alone is not enough: on a server port it has no effect.
bool NetPortPseudoDeviceC::hasAutoConnect()
{
    return m_port && m_port->getMode() == BSS::NET::NETPORT_CLIENT && m_clientAutoConnect;
}

} // namespace CDV::NET
