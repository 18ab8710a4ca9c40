/*
 * Ties the life cycle of a PPP link to its serial port and to the port controller. init attaches
 * the serial port, start reports the interface up, stop reports it down and cleanup detaches, with
 * the handle and port number back at -1. The link settings are only stored, under the same mutex
 * as these two numbers.
 */
#include "Bss/Bss_Net/BSS_NET_PPPAdapter.h"

#include "Bss/Bss_Net/BSS_NET_NetPortController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/FixedText.h"

namespace BSS::NET {

using BSS::TSK::GuardC;

// Static, so both switches apply to all adapters at once.
bool PPPAdapterC::c_bDebugMode = false;
bool PPPAdapterC::c_bDriverDebugMode = false;

void PPPAdapterC::init(BSS::TSK::StartModeT mode)
{
    SysComponentC::init(mode);
    GuardC lock(m_mutex);
    m_unitHandle = 0;
    m_osPortNumber = static_cast<int16_t>(m_osPort.attachToOSPort());
}

void PPPAdapterC::start(BSS::TSK::StartModeT mode)
{
    SysComponentC::start(mode);
    if (m_controller) {
        m_controller->connectNetInterface(NETIF_PPP);
    }
}

// Mirrors start: the interface is reported down before the base component stops.
void PPPAdapterC::stop(BSS::TSK::StopModeT mode)
{
    if (m_controller) {
        m_controller->disconnectNetInterface(NETIF_PPP);
    }
    SysComponentC::stop(mode);
}

// The mutex is released before the base class cleans up, so it is not held during that call.
void PPPAdapterC::cleanup(BSS::TSK::StopModeT mode)
{
    {
        GuardC lock(m_mutex);
        m_osPort.detachFromOSPort();
        m_unitHandle = -1;
        m_osPortNumber = -1;
    }
    SysComponentC::cleanup(mode);
}

void PPPAdapterC::setIPAddrLocal(unsigned long address, bool notFixed)
{
    GuardC lock(m_mutex);
    m_localAddress = static_cast<uint32_t>(address);
    m_localNotFixed = notFixed;
}

void PPPAdapterC::setIPAddrPeer(unsigned long address, bool notFixed)
{
    GuardC lock(m_mutex);
    m_peerAddress = static_cast<uint32_t>(address);
    m_peerNotFixed = notFixed;
}

void PPPAdapterC::setUsername(const char* name)
{
    GuardC lock(m_mutex);
    OS::copyText(m_username, name);
}

void PPPAdapterC::setPassword(const char* password)
{
    GuardC lock(m_mutex);
    OS::copyText(m_password, password);
}

long PPPAdapterC::getPPPStatus(PPPStatusT*)
{
    return CPI::RC_NA;
}

int32_t PPPAdapterC::getUnitHandle()
{
    GuardC lock(m_mutex);
    return m_unitHandle;
}

int16_t PPPAdapterC::getOSPortNumber()
{
    GuardC lock(m_mutex);
    return m_osPortNumber;
}

} // namespace BSS::NET
