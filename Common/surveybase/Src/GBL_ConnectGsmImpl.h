#pragma once
// Connecting the link device of the real-time port from a survey screen
// (GBL::ConnectGsmC, a handle the screen owns) or from the menu (command
// 6, GBL::ToggleGsmConnect). The implementation finds the phone, gateway or
// network port of a port and lets the framework connect it.
#include "API_Base.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_ConnectGsmImpl.h"

namespace GBL {

class ConnectGsmC;

class ConnectGsmImplC : public ABL::ConnectGsmImplC, public API::ImplObjectC {
public:
    ConnectGsmImplC();
    // A connection this object made and no screen key controls is hung up.
    ~ConnectGsmImplC() override;

    // Takes the phone or gateway of a serial port (below 6) or the network
    // port number port - 5 (6 and above).
    void SetPort(unsigned char port) override;
    // The port of the real-time link, unless none is configured.
    virtual void UseRealTimeConfigForPort();
    virtual bool ShowFunctionKeys();
    void SetAutoConnectMode(GCM_GsmConnectModeT mode);
    // Leaves a connection made here to the user: ending this object no
    // longer hangs it up.
    void ReleaseConnection() { GetData().SetConnectedByUs(false); }

    API::BaseC* GetApiBase() const override;

private:
    // The static-mode observer follows the automatic connect mode: attached
    // for every mode but the manual one while a phone or network port is
    // kept.
    void FollowStaticMode();
};

class ConnectGsmC : public API::BaseC {
public:
    ConnectGsmC();
    // Wraps an existing implementation object, which owns this handle.
    explicit ConnectGsmC(API::ImplObjectC* impl);
    ConnectGsmC(const ConnectGsmC&) = delete;
    ConnectGsmC& operator=(const ConnectGsmC&) = delete;

    ConnectGsmImplC* GetImpl() const;

    void UseRealTimeConfigForPort();
    void SetControledFk(GUI::FncKeys key, GUI::FunctionKeyEventI* handler);
    [[nodiscard]] long Connect();
    [[nodiscard]] long Disconnect();
    bool IsConnected();
    ABL::ConnectGsmImplC::GCM_GsmConnectModeT GetAutoConnectMode();
    void SetAutoConnectMode(ABL::ConnectGsmImplC::GCM_GsmConnectModeT mode);
};

// Command 6: connects the phone of the real-time port, or hangs it up when
// it is connected.
void ToggleGsmConnect();

// The factory of command 6. Its menu text says what choosing it does: 5063
// ("disconnect") while the phone of the real-time port is connected, else
// 5064 ("connect").
class ToggleGsmConnectC : public ABL::FunctionCommandFactoryC<&ToggleGsmConnect, 6, 5065, 5064> {
public:
    unsigned short GetMenuTok() const override;
};

} // namespace GBL
