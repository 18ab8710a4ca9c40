/*
 * Sends connect and disconnect requests to the device in use and keeps one function key in step
 * with its state. The owner hands over devices, the used-device kind and the key through the data
 * object; RequestDevice then picks the target for each request and query. Status events carry
 * nothing that is used: they just make UpdateFunktionKeys ask the device again. The setters for
 * devices do not refresh the key, so after a change of device it keeps its old label until the
 * next event or call of UpdateFunktionKeys.
 */
#include "appframe/ABL_ConnectGsmImpl.h"

#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateProxy.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"

namespace ABL {

ConnectGsmDataC::ConnectGsmDataC(ConnectGsmImplC* owner)
    : m_phoneStatus(&ConnectGsmImplC::OnGsmStatusChange, owner),
      m_relaygateState(&ConnectGsmImplC::OnRelaygateStatusChange, owner),
      m_staticMode(&ConnectGsmImplC::OnStaticModeChange, owner),
      m_netStatus(&ConnectGsmImplC::OnNetStatusChange, owner)
{
}

void ConnectGsmDataC::SetPortDevice(const DevicePtrT& device)
{
    // A device of another kind, or none, clears the phone held before. The active device is a
    // field of its own and stays as it is, so requests do not move to the new phone by this call.
    m_phone = dynamic_cast<CCF::ITF::PhoneProxyC*>(device.get()) != nullptr ? device : DevicePtrT();
}

CCF::ITF::PhoneProxyC* ConnectGsmDataC::GetPhone() const
{
    return dynamic_cast<CCF::ITF::PhoneProxyC*>(m_phone.get());
}

void ConnectGsmDataC::SetRelaygate(const DevicePtrT& device)
{
    m_relaygate = dynamic_cast<CCF::ITF::RelaygateProxyC*>(device.get()) != nullptr ? device : DevicePtrT();
}

CCF::ITF::RelaygateProxyC* ConnectGsmDataC::GetRelaygate() const
{
    return dynamic_cast<CCF::ITF::RelaygateProxyC*>(m_relaygate.get());
}

void ConnectGsmDataC::SetControledFk(GUI::FncKeys key, GUI::FunctionKeyEventI* handler)
{
    m_key = key;
    // The handler is a plain pointer that is not owned: it must outlive its use here or be
    // replaced with null first.
    m_keyHandler = handler;
}

// The data's observers are bound to this object's handlers, so it has to stay in place while they
// are attached.
ConnectGsmImplC::ConnectGsmImplC() : m_data(this) {}

ConnectGsmImplC::~ConnectGsmImplC() = default;

void ConnectGsmImplC::SetPort(unsigned char port)
{
    m_data.SetPort(port);
}

CCF::ITF::DeviceProxyC* ConnectGsmImplC::RequestDevice()
{
    // A network port in use without a device gives null; there is no fallback to the serial
    // device.
    if (m_data.GetUsedDevice() == ConnectGsmDataC::UD_NETPORT) {
        return m_data.GetNetPortDevice().get();
    }
    return m_data.GetActiveDevice().get();
}

long ConnectGsmImplC::Connect()
{
    CCF::ITF::DeviceProxyC* device = RequestDevice();
    if (device == nullptr) {
        return CPI::RC_NOTOK;
    }
    const long rc = device->connect();
    // The flag changes only on success, so a failed request keeps what was known about the
    // connection. The key is refreshed either way.
    if (rc == CPI::RC_OK) {
        m_data.SetConnectedByUs(true);
    }
    UpdateFunktionKeys();
    return rc;
}

long ConnectGsmImplC::DisConnect()
{
    CCF::ITF::DeviceProxyC* device = RequestDevice();
    if (device == nullptr) {
        return CPI::RC_NOTOK;
    }
    const long rc = device->disconnect();
    // A refused disconnect leaves the flag set, as the connection may still be ours.
    if (rc == CPI::RC_OK) {
        m_data.SetConnectedByUs(false);
    }
    UpdateFunktionKeys();
    return rc;
}

bool ConnectGsmImplC::IsConnected()
{
    CCF::ITF::DeviceProxyC* device = RequestDevice();
    return device != nullptr && device->isConnected();
}

bool ConnectGsmImplC::IsGSMAttached()
{
    return m_data.GetPhone() != nullptr;
}

bool ConnectGsmImplC::IsRelaygateAttached()
{
    return m_data.GetRelaygate() != nullptr;
}

bool ConnectGsmImplC::IsNetAttached()
{
    return m_data.GetUsedDevice() == ConnectGsmDataC::UD_NETPORT && m_data.GetNetPortDevice();
}

ConnectGsmImplC::GCM_GsmConnectModeT ConnectGsmImplC::GetAutoConnectMode()
{
    return m_mode;
}

void ConnectGsmImplC::UpdateFunktionKeys()
{
    GUI::FunctionKeyEventI* handler = m_data.GetFkHandler();
    if (handler == nullptr) {
        return;
    }
    // Hidden, not just relabelled, because a request would have nowhere to go.
    if (RequestDevice() == nullptr) {
        handler->HideFunctionKey(m_data.GetControledFk());
        return;
    }
    // The label names what a press will do: a connected device shows TOK_DISCONNECT.
    handler->SetFunctionKey(m_data.GetControledFk(), FKDef(0, IsConnected() ? TOK_DISCONNECT : TOK_CONNECT));
}

void ConnectGsmImplC::OnGsmStatusChange(unsigned short, unsigned long)
{
    UpdateFunktionKeys();
}

void ConnectGsmImplC::OnRelaygateStatusChange(unsigned short, unsigned long)
{
    UpdateFunktionKeys();
}

void ConnectGsmImplC::OnStaticModeChange(unsigned short event, unsigned long)
{
    // The connection test keeps a link that is already up from being requested again and flagged
    // as made by us. Without a device it reads as not connected, and Connect then answers
    // RC_NOTOK.
    if (m_mode == GCM_CONNECT_WHEN_STATIC && event == POS::ROV::EV_STATIC_FLAG_RAISED && !IsConnected()) {
        (void)Connect(); // a refused connect leaves the key as it was; the device reports why
    }
}

void ConnectGsmImplC::OnNetStatusChange(unsigned short, unsigned long)
{
    UpdateFunktionKeys();
}

void ConnectGsmImplC::SetControledFk(GUI::FncKeys key, GUI::FunctionKeyEventI* handler)
{
    m_data.SetControledFk(key, handler);
    // Refreshes at once, so the key shows the right label before any status event arrives.
    UpdateFunktionKeys();
}

} // namespace ABL
