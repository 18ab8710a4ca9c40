#pragma once
// Connecting and disconnecting the link device of a port from a screen: the
// phone or the gateway on a serial port, or a network port. Survey screens
// own one (through the survey base's handle) and toggle the connection with
// a function key; the menu command builds one for a single toggle.
//
// Decisions of this stand-in:
// - The data's first field is the "connected by us" flag: Connect sets it
//   when the device took the request, DisConnect clears it. Whoever owns the
//   object decides what happens to a connection still flagged when it ends.
// - ShowConnect: a screen has handed over a function key to control
//   (SetControledFk); only then are function keys refreshed. The key shows
//   TOK_DISCONNECT while the active device is connected and TOK_CONNECT
//   otherwise, and is hidden while no device is attached: the labels of
//   every connect key, also the one the interfaces pages read back to tell
//   connect from disconnect. (The menu's toggle command names its item
//   with texts of its own.)
// - Automatic connect modes: GCM_MANUAL (0) connects only on request;
//   GCM_CONNECT_WHEN_STATIC (1) also connects when the receiver turns
//   static (OnStaticModeChange, POS::ROV::EV_STATIC_FLAG_RAISED). The static-mode observer is
//   attached by the owner for every mode but 0 (one rule for SetPort and
//   SetAutoConnectMode).
// - Connect and DisConnect answer the device's result code; RC_NOTOK when
//   no device is attached. IsConnected asks the active device.
// - Everything runs on the presentation task (observer deliveries too).
#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxy.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_FunctionKey.h"

namespace CCF::ITF {
class PhoneProxyC;
class RelaygateProxyC;
} // namespace CCF::ITF

namespace ABL {

class ConnectGsmImplC;

class ConnectGsmDataC {
public:
    using DevicePtrT = BSS::UTI::SmartPtrC<CCF::ITF::DeviceProxyC>;
    enum UsedDeviceT : unsigned char { UD_NONE = 0, UD_PHONE = 1, UD_RELAYGATE = 2, UD_NETPORT = 3 };

    explicit ConnectGsmDataC(ConnectGsmImplC* owner);

    bool IsConnectedByUs() const { return m_connectedByUs; }
    void SetConnectedByUs(bool connected) { m_connectedByUs = connected; }

    unsigned char GetPort() const { return m_port; }
    void SetPort(unsigned char port) { m_port = port; }
    // The phone of the port: kept only when the device is a phone.
    void SetPortDevice(const DevicePtrT& device);
    CCF::ITF::PhoneProxyC* GetPhone() const;
    const DevicePtrT& GetPortDevice() const { return m_phone; }
    void SetRelaygate(const DevicePtrT& device);
    CCF::ITF::RelaygateProxyC* GetRelaygate() const;
    void SetActiveDevice(const DevicePtrT& device) { m_active = device; }
    const DevicePtrT& GetActiveDevice() const { return m_active; }
    void SetNetPort(unsigned char netPort) { m_netPort = netPort; }
    unsigned char GetNetPort() const { return m_netPort; }
    void SetNetPortDevice(const DevicePtrT& device) { m_netPortDevice = device; }
    const DevicePtrT& GetNetPortDevice() const { return m_netPortDevice; }
    void SetUsedDevice(UsedDeviceT used) { m_used = used; }
    UsedDeviceT GetUsedDevice() const { return m_used; }

    void SetControledFk(GUI::FncKeys key, GUI::FunctionKeyEventI* handler);
    GUI::FncKeys GetControledFk() const { return m_key; }
    GUI::FunctionKeyEventI* GetFkHandler() const { return m_keyHandler; }
    bool ShowConnect() const { return m_keyHandler != nullptr; }

    OBS::ObserverC& PhoneStatusObserver() { return m_phoneStatus; }
    OBS::ObserverC& RelaygateStateObserver() { return m_relaygateState; }
    OBS::ObserverC& StaticModeObserver() { return m_staticMode; }
    OBS::ObserverC& NetStatusObserver() { return m_netStatus; }

private:
    bool m_connectedByUs = false;
    unsigned char m_port = 255;
    DevicePtrT m_phone;
    DevicePtrT m_relaygate;
    DevicePtrT m_active;
    unsigned char m_netPort = 0;
    DevicePtrT m_netPortDevice;
    UsedDeviceT m_used = UD_NONE;
    GUI::FncKeys m_key = GUI::FK_F1;
    GUI::FunctionKeyEventI* m_keyHandler = nullptr;
    OBS::ObserverC m_phoneStatus;
    OBS::ObserverC m_relaygateState;
    OBS::ObserverC m_staticMode;
    OBS::ObserverC m_netStatus;
};

class ConnectGsmImplC : public OBS::CommandC {
public:
    enum GCM_GsmConnectModeT : int { GCM_MANUAL = 0, GCM_CONNECT_WHEN_STATIC = 1 };
    // The connect key's labels ("CONN", "DISC").
    static constexpr unsigned short TOK_CONNECT = 7416;
    static constexpr unsigned short TOK_DISCONNECT = 6027;

    ConnectGsmImplC();
    ~ConnectGsmImplC() override;
    ConnectGsmImplC(const ConnectGsmImplC&) = delete;
    ConnectGsmImplC& operator=(const ConnectGsmImplC&) = delete;

    // Keeps the port; the owner finds and hands over its devices.
    virtual void SetPort(unsigned char port);
    [[nodiscard]] virtual long Connect();
    [[nodiscard]] virtual long DisConnect();
    virtual bool IsConnected();
    virtual bool IsGSMAttached();
    virtual bool IsRelaygateAttached();
    virtual bool IsNetAttached();
    virtual GCM_GsmConnectModeT GetAutoConnectMode();
    virtual void UpdateFunktionKeys();
    virtual void OnGsmStatusChange(unsigned short event, unsigned long resultCode);
    virtual void OnRelaygateStatusChange(unsigned short state, unsigned long param);
    virtual void OnStaticModeChange(unsigned short event, unsigned long param);
    virtual void OnNetStatusChange(unsigned short netPort, unsigned long state);

    void SetControledFk(GUI::FncKeys key, GUI::FunctionKeyEventI* handler);
    ConnectGsmDataC& GetData() { return m_data; }

protected:
    void StoreAutoConnectMode(GCM_GsmConnectModeT mode) { m_mode = mode; }

private:
    // The device a request goes to: the network port's while it is used,
    // else the active serial device.
    CCF::ITF::DeviceProxyC* RequestDevice();

    ConnectGsmDataC m_data;
    GCM_GsmConnectModeT m_mode = GCM_MANUAL;
};

} // namespace ABL
