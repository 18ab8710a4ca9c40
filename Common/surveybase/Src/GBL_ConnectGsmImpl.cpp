/*
 * Finds the device behind a port and follows the connection of that phone, gateway or network
 * port. SetPort does the main work: it sorts the port into one of these kinds, records the result
 * in the data object and moves the status observers to the new device. UseRealTimeConfigForPort
 * feeds it the port of the real-time link, which ToggleGsmConnect and ToggleGsmConnectC do before
 * they ask for the connection state. ConnectGsmC passes its calls on to the implementation. A
 * connection made by an object without function keys ends with that object unless it is released
 * first.
 */
#include "GBL_ConnectGsmImpl.h"

#include "GBL_Firmware.h"
#include "GBL_RealTimeLink.h"

#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/CCF_SerialNetConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "Ccf/Ccf_Itf/CCF_ITF_NetPortDeviceProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateProxy.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "utilkit/UTL_LogManagement.h"

namespace GBL {

namespace {

using GsmDevicePtrT = ABL::ConnectGsmDataC::DevicePtrT;

constexpr const char* CONNECT_GSM_IMPL_SOURCE = "GBL_ConnectGsmImpl";
constexpr unsigned long CONNECT_GSM_IMPL_TRACE = 4;
constexpr unsigned char CONNECT_GSM_IMPL_FIRST_NET_PORT = 6;
constexpr unsigned char NET_PORT_OFFSET = 5;
constexpr unsigned short DISCONNECT_MENU_TOK = 5063;
constexpr unsigned short CONNECT_MENU_TOK = 5064;

// The network port device of `port` (6 and above) while the serial network
// is configured and its first entry enabled.
GsmDevicePtrT NetPortDevice(unsigned char port)
{
    CCF::SerialNetConfigC serialNet;
    if (serialNet.get() != CPI::RC_OK || serialNet.getEntries().empty() || !serialNet.getEntries().front().isActive()) {
        return {};
    }
    QCF::ITF::CorvoInterfControllerC* interf = InterfaceController();
    // Network ports count from 6 here but from 1 in the device collection: port 6 gives 6 - 5 = 1.
    return interf != nullptr ? interf->getDeviceProxyCollection()->getNetPortDevice(port - NET_PORT_OFFSET)
                             : GsmDevicePtrT();
}

} // namespace

ConnectGsmImplC::ConnectGsmImplC()
{
    if (QCF::ITF::CorvoInterfControllerC* interf = InterfaceController()) {
        UTL::LogManagementC::Log(CONNECT_GSM_IMPL_SOURCE, __LINE__, CONNECT_GSM_IMPL_TRACE, "ConnectGsmImplC::ConnectGsmImplC -> attaching handle <%p>\n",
                                 interf->getNetPortSubject());
        GetData().NetStatusObserver().AttachHandle(interf->getNetPortSubject());
    } else {
        UTL::LogManagementC::Log(CONNECT_GSM_IMPL_SOURCE, __LINE__, CONNECT_GSM_IMPL_TRACE,
                                 "ConnectGsmImplC::ConnectGsmImplC -->>>  NO  poCorvoInterfaceController !!!\n");
    }
}

ConnectGsmImplC::~ConnectGsmImplC()
{
    // An object that shows the connect key leaves the line up; one that doesn't hangs up what it
    // connected itself and leaves alone a connection it found.
    if (!ShowFunctionKeys() && GetData().IsConnectedByUs()) {
        (void)DisConnect(); // the device reports a failed hang-up on its own subject
        GetData().SetConnectedByUs(false);
    }
    GetData().NetStatusObserver().Detach();
}

API::BaseC* ConnectGsmImplC::GetApiBase() const
{
    return lazyApiBase<ConnectGsmC>();
}

void ConnectGsmImplC::SetPort(unsigned char port)
{
    UTL::LogManagementC::Log(CONNECT_GSM_IMPL_SOURCE, __LINE__, CONNECT_GSM_IMPL_TRACE, "ConnectGsmImplC::SetPort <%d>\n", port);
    ABL::ConnectGsmDataC& data = GetData();
    data.SetPort(port);
    // The old device's observers go first, so no status of the previous port arrives while the
    // data is being changed over.
    data.PhoneStatusObserver().Detach();
    data.RelaygateStateObserver().Detach();
    data.SetNetPortDevice({});

    GsmDevicePtrT serial;
    // Ports below 6 are looked up as serial devices; for the others the pointer stays empty, which
    // leads to the network branch below.
    if (port < CONNECT_GSM_IMPL_FIRST_NET_PORT) {
        serial = DeviceOnPort(port);
    }
    if (serial) {
        data.SetPortDevice(serial);
        data.SetRelaygate(serial);
        // A phone takes precedence; failing that, the device is active only if the data object
        // yields a gateway for it, and otherwise there is no active device.
        data.SetActiveDevice(IsGSMAttached() ? data.GetPortDevice() : (data.GetRelaygate() != nullptr ? serial : GsmDevicePtrT()));
        ABL::ConnectGsmImplC::SetPort(port);
        data.SetUsedDevice(IsGSMAttached() ? ABL::ConnectGsmDataC::UD_PHONE : ABL::ConnectGsmDataC::UD_RELAYGATE);
    } else {
        data.SetPortDevice({});
        data.SetRelaygate({});
        data.SetActiveDevice({});
        data.SetUsedDevice(ABL::ConnectGsmDataC::UD_NONE);
        if (port >= CONNECT_GSM_IMPL_FIRST_NET_PORT) {
            const GsmDevicePtrT device = NetPortDevice(port);
            // The cast is null for an empty pointer or another kind of device; the port then stays
            // marked as UD_NONE.
            if (auto* netPort = dynamic_cast<CCF::ITF::NetPortDeviceProxyC*>(device.get())) {
                data.SetNetPort(netPort->getNetPortNumber());
                data.SetNetPortDevice(device);
                data.SetUsedDevice(ABL::ConnectGsmDataC::UD_NETPORT);
            }
        }
    }

    QCF::ITF::CorvoInterfControllerC* interf = InterfaceController();
    // At most one of the two observers is attached here: the phone's when there are an interface
    // controller and a phone, otherwise the gateway's if there is one.
    if (interf != nullptr && IsGSMAttached()) {
        data.PhoneStatusObserver().AttachHandle(interf->getPhoneSubject());
    } else if (CCF::ITF::RelaygateProxyC* gateway = data.GetRelaygate()) {
        data.RelaygateStateObserver().AttachHandle(gateway->getStateEventSubject());
    }
    FollowStaticMode();
    if (data.ShowConnect()) {
        UpdateFunktionKeys();
    }
}

// Keeps the static flag watched only while a phone or network device is attached and the mode
// isn't manual. This is worked out anew after a change of port or mode, since either can turn the
// answer.
void ConnectGsmImplC::FollowStaticMode()
{
    ABL::ConnectGsmDataC& data = GetData();
    CSC::CommonStatusControllerC* status = StatusController();
    const bool watched = IsGSMAttached() || IsNetAttached();
    if (status != nullptr && watched && GetAutoConnectMode() != GCM_MANUAL) {
        data.StaticModeObserver().AttachHandle(status->getStaticFlagSubject());
    } else {
        data.StaticModeObserver().Detach();
    }
}

void ConnectGsmImplC::UseRealTimeConfigForPort()
{
    UTL::LogManagementC::Log(CONNECT_GSM_IMPL_SOURCE, __LINE__, CONNECT_GSM_IMPL_TRACE, "ConnectGsmImplC::UseRealTimeConfigForPort \n");
    const RealTimeLinkT link = ReadRealTimeLink();
    // With no real-time link the port chosen earlier stays in force.
    if (link.mode == RealTimeLinkT::RTM_NONE) {
        return;
    }
    SetPort(link.port);
    if (const GsmDevicePtrT& active = GetData().GetActiveDevice()) {
        (void)active->refresh(); // a device that no longer matches is found again at the next SetPort
    }
}

void ConnectGsmImplC::SetAutoConnectMode(GCM_GsmConnectModeT mode)
{
    UTL::LogManagementC::Log(CONNECT_GSM_IMPL_SOURCE, __LINE__, CONNECT_GSM_IMPL_TRACE, "ConnectGsmImplC::SetAutoConnectMode \n");
    if (mode == GetAutoConnectMode()) {
        return;
    }
    // Stored first, because FollowStaticMode reads the mode back through GetAutoConnectMode.
    StoreAutoConnectMode(mode);
    FollowStaticMode();
    if (IsGSMAttached() || IsNetAttached()) {
        UpdateFunktionKeys();
    }
}

bool ConnectGsmImplC::ShowFunctionKeys()
{
    UTL::LogManagementC::Log(CONNECT_GSM_IMPL_SOURCE, __LINE__, CONNECT_GSM_IMPL_TRACE, "ConnectGsmImplC::ShowFunctionKeys \n");
    return GetData().ShowConnect();
}

ConnectGsmC::ConnectGsmC()
{
    SetImplObject(new ConnectGsmImplC);
}

ConnectGsmC::ConnectGsmC(API::ImplObjectC* impl) : API::BaseC(impl) {}

// Null when the implementation is of another type; the forwarding methods below need a
// ConnectGsmImplC.
ConnectGsmImplC* ConnectGsmC::GetImpl() const
{
    return dynamic_cast<ConnectGsmImplC*>(API::BaseC::GetImpl());
}

void ConnectGsmC::UseRealTimeConfigForPort()
{
    GetImpl()->UseRealTimeConfigForPort();
}

void ConnectGsmC::SetControledFk(GUI::FncKeys key, GUI::FunctionKeyEventI* handler)
{
    GetImpl()->SetControledFk(key, handler);
}

long ConnectGsmC::Connect()
{
    return GetImpl()->Connect();
}

long ConnectGsmC::Disconnect()
{
    return GetImpl()->DisConnect();
}

bool ConnectGsmC::IsConnected()
{
    return GetImpl()->IsConnected();
}

ABL::ConnectGsmImplC::GCM_GsmConnectModeT ConnectGsmC::GetAutoConnectMode()
{
    return GetImpl()->GetAutoConnectMode();
}

void ConnectGsmC::SetAutoConnectMode(ABL::ConnectGsmImplC::GCM_GsmConnectModeT mode)
{
    GetImpl()->SetAutoConnectMode(mode);
}

void ToggleGsmConnect()
{
    UTL::LogManagementC::Log(CONNECT_GSM_IMPL_SOURCE, __LINE__, CONNECT_GSM_IMPL_TRACE, "ToggleGsmConnect \n");
    // A local object: its destructor hangs up a connection it made itself, which is why the
    // connecting branch has to release it before the scope ends.
    ConnectGsmImplC toggle;
    toggle.UseRealTimeConfigForPort();
    if (toggle.IsConnected()) {
        (void)toggle.DisConnect(); // the phone reports a failed hang-up on the message line
    } else {
        (void)toggle.Connect(); // the phone reports a failed call on the message line
        // The user asked for the connection: it outlives this command.
        toggle.ReleaseConnection();
    }
}

unsigned short ToggleGsmConnectC::GetMenuTok() const
{
    // Set up as in ToggleGsmConnect, so the menu text and the command judge the same port; nothing
    // is dialled here.
    ConnectGsmImplC probe;
    probe.UseRealTimeConfigForPort();
    return probe.IsConnected() ? DISCONNECT_MENU_TOK : CONNECT_MENU_TOK;
}

} // namespace GBL
