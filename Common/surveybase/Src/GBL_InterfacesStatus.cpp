/*
 * Shows the status of the interface in the selected table row, or of the device on its port.
 * UpdateFunctionKeys enables the two status keys from the row, its use and its device, and the key
 * handlers look these up again before they open a view. StatusViewOf links rows to views and
 * serves both sides, so the key and its handler agree on which rows have one. Device views get
 * this page's configuration set.
 */
#include "GBL_InterfacesStatus.h"

#include "GBL_Assert.h"
#include "GBL_DeviceStatusPage.h"
#include "GBL_DeviceSupportInfoTester.h"
#include "Status/GBL_GpsStatusSurveyRealTime.h"

#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_InterfacesDialog.h"
#include "appframe/ABL_StatusDeviceEth.h"
#include "appframe/ABL_StatusInternet.h"
#include "uikit/GUI_Desktop.h"

namespace GBL {

namespace {

constexpr unsigned short INTERFACES_STATUS_TOK_CAPTION = 6915;
constexpr unsigned short INTERFACES_STATUS_TOK_HELP = 5485;
constexpr unsigned short TOK_INTERFACE_STATUS = 5493;
constexpr unsigned short INTERFACES_STATUS_TOK_DEVICE_STATUS = 6949;
constexpr long INTERFACES_STATUS_CLOSE_NO_DEVICE = 2;
constexpr char16_t NO_INTERFACE_STATUS[] = u"Interface configuration not supported";
constexpr char16_t NO_DEVICE_STATUS[] = u"Interface status not supported";

// The status view of a row; -1 for rows without one.
long StatusViewOf(GPSConfigInterfacesControllerC::PIT_InterfaceType row)
{
    using RowT = GPSConfigInterfacesControllerC;
    // The numbers are controller ids for the factory in OnF3Pressed. Both real-time rows share 122
    // and are told apart only after the view is made; a new row needs its case here to get an
    // enabled key.
    switch (row) {
    case RowT::PIT_RealTime:
    case RowT::PIT_RealTime2: return 122;
    case RowT::PIT_AsciiInput: return 119;
    case RowT::PIT_Tilt: return 421;
    case RowT::PIT_Meteo: return 407;
    case RowT::PIT_EventInput: return 120;
    case RowT::PIT_Remote: return 429;
    case RowT::PIT_Internet: return 432;
    default: return -1;
    }
}

} // namespace

GpsConfigInterfacesStatusCtrlC::GpsConfigInterfacesStatusCtrlC()
{
    // The set whose interfaces are shown: the current user set.
    (void)SetModel(new ABL::ConfigModelC); // a configuration model: taken
}

void GpsConfigInterfacesStatusCtrlC::OnInitController()
{
    GPSConfigInterfacesControllerC::OnInitController();
    GetInterfacesDialog()->SetCaptionTok(INTERFACES_STATUS_TOK_CAPTION);
    GetInterfacesDialog()->SetHelpTok(INTERFACES_STATUS_TOK_HELP);
}

void GpsConfigInterfacesStatusCtrlC::OnControllerActivated()
{
    GPSConfigInterfacesControllerC::OnControllerActivated();
    // Worked out after the base class has activated the table, since the keys depend on its
    // selected row.
    UpdateFunctionKeys();
}

void GpsConfigInterfacesStatusCtrlC::UnsetFunctionKeys()
{
    GPSConfigInterfacesControllerC::UnsetFunctionKeys();
    HideFunctionKey(GUI::FK_F3);
    HideFunctionKey(GUI::FK_F5);
}

void GpsConfigInterfacesStatusCtrlC::UpdateFunctionKeys()
{
    UnsetFunctionKeys();
    GPSConfigInterfacesControllerC::UpdateFunctionKeys();
    const PIT_InterfaceType row = GetSelectedInterface();
    const bool interfaceStatus = StatusViewOf(row) >= 0 && IsInterfaceUsed(row);
    // Both status keys are set in every case and differ only in the enabled flag, so the user
    // still sees them for rows without a status.
    SetFunctionKey(GUI::FK_F3, FKDef(0, TOK_INTERFACE_STATUS, interfaceStatus ? FKDef::FLAG_ENABLED : 0, nullptr));

    CCF::ITF::DeviceProxyPtrT device;
    unsigned port = NO_PORT;
    const bool found = GetDeviceForInterface(device, port);
    // A network port needs only a successful lookup, because OnF5Pressed has an Ethernet view to
    // fall back on when the port has no device. Any other port also needs a row in use and a
    // device that offers a status.
    const bool deviceStatus = GetPortType(port) == PORT_TYPE_NETWORK
                                  ? found
                                  : found && IsInterfaceUsed(row) && DeviceSupportInfoTesterC(device).HasStatus();
    SetFunctionKey(GUI::FK_F5, FKDef(0, INTERFACES_STATUS_TOK_DEVICE_STATUS, deviceStatus ? FKDef::FLAG_ENABLED : 0, nullptr));
}

void GpsConfigInterfacesStatusCtrlC::OnF3Pressed()
{
    const PIT_InterfaceType row = GetSelectedInterface();
    const long view = StatusViewOf(row);
    // StatusViewOf gives -1 for rows without a view, and that must not reach the factory as an id.
    if (view < 0) {
        GUI::DesktopC::Instance()->MessageShow(StringC(NO_INTERFACE_STATUS));
        return;
    }
    GUI::ControllerC* status = ABL::ControllerFactoryContainerC::Instance()->CreateController(view);
    if (status == nullptr) {
        return;
    }
    // The shared real-time view is switched to the second link before it is shown.
    if (row == PIT_RealTime2) {
        if (auto* realTime = dynamic_cast<StatusRealTimeCtrlC*>(status)) {
            realTime->ShowRef2();
        }
    }
    // The Internet view has to know how the data travels. A device that is no phone counts as
    // TT_OTHER, a phone in GPRS mode as TT_GPRS and any other phone as TT_PHONE. Without a device
    // the model keeps the type it started with.
    if (row == PIT_Internet) {
        CCF::ITF::DeviceProxyPtrT device;
        unsigned port = NO_PORT;
        auto* internet = dynamic_cast<ABL::StatusInternetModelC*>(status->GetModel());
        if (internet != nullptr && GetDeviceForInterface(device, port) && device) {
            auto* phone = dynamic_cast<CCF::ITF::PhoneProxyC*>(device.get());
            const unsigned char type = phone == nullptr  ? ABL::StatusInternetModelC::TT_OTHER
                                       : phone->isGprsMode() ? ABL::StatusInternetModelC::TT_GPRS
                                                             : ABL::StatusInternetModelC::TT_PHONE;
            (void)internet->SetTransmissionType(type); // one of the model's own types: taken
        }
    }
    RunSubPage(eF3Ctrl, status, "AddController( eF3Ctrl, pCtrl, false )", "SetActiveController( eF3Ctrl, true )");
}

void GpsConfigInterfacesStatusCtrlC::OnF5Pressed()
{
    CCF::ITF::DeviceProxyPtrT device;
    unsigned port = NO_PORT;
    if (!RowDeviceFor(eF5Ctrl, NO_DEVICE_STATUS, device, port)) {
        return;
    }
    // A device comes before the port's type, so the Ethernet view opens only for a network port
    // without one.
    if (device) {
        DeviceStatusPageC status(device, DeviceStatusPageC::OT_STATUS);
        // A refusal is logged or on the message line; the table stays.
        (void)status.OpenIn(*this, eF5Ctrl, eF5Ctrl, GetConfigModelC()->GetConfigSetProxy());
        return;
    }
    if (GetPortType(port) == PORT_TYPE_NETWORK) {
        // Made directly and not through the factory, which gives typed access to its model. The
        // port is counted from 0 and set before the view runs: FIRST_NET_PORT becomes 0.
        auto* ethernet = new ABL::StatusDeviceEthControllerC;
        (void)Expect(ethernet->GetStatusModel()->SetNETPort(port - FIRST_NET_PORT), __FILE__, __LINE__,
                     "poModel->SetNETPort( port - 6 )");
        RunSubPage(eF4Ctrl, ethernet, "AddController( eF4Ctrl, new StatusDeviceEthControllerC, false )",
                   "SetActiveController( eF4Ctrl, true )");
        return;
    }
    // With neither a device nor a network port there is nothing to show, so the user is told and
    // then the whole page closes with result 2.
    ShowNoDevice();
    (void)Close(INTERFACES_STATUS_CLOSE_NO_DEVICE, false); // refused only when closed already
}

} // namespace GBL
