/*
 * Starts a device with both connect options off and keeps the auto-connect flag, which is read and
 * written under the device mutex.
 */
#include "Cdv/Cdv_Com/CDV_COM_ConnectDevBase.h"

#include "Cpi/CPI_ResultCodes.h"

namespace CDV::COM {

ConnectDevBaseC::ConnectDevBaseC(InBetweenPortC* port) : CDDeviceBaseC(port)
{
    m_goOnlineAfterConnect = false;
    m_autoConnect = false;
}

long ConnectDevBaseC::setAutoConnect(bool on)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_autoConnect = on;
    return CPI::RC_OK;
}

bool ConnectDevBaseC::getAutoConnect()
{
    BSS::TSK::GuardC guard(m_mutex);
    return m_autoConnect;
}

} // namespace CDV::COM
