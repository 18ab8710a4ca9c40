/*
 * Chooses the configuration dialog or page for a device by letting the device call back the visit
 * method of its kind. This happens once, in the constructor; the chosen dialog or controller is
 * handed to the base class, which opens it later. The only choice that depends on the opening page
 * is the gateway's, through m_gateway.
 */
#include "GBL_DeviceConfigPage.h"

#include "GBL_ConfigRadioChannelDlg.h"
#include "GBL_GsmDevicePage.h"
#include "GBL_RS232ConnConfigDlg.h"
#include "GBL_RelaygateConnConfigDlg.h"
#include "GBL_TdmaDevicePage.h"

#include "Ccf/Ccf_Itf/CCF_ITF_CDDevProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RadioProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateProxy.h"

namespace GBL {

namespace {

constexpr unsigned short GSM_PROXY_CLASS = 12;

} // namespace

DeviceConfigPageC::DeviceConfigPageC(const CCF::ITF::DeviceProxyPtrT& device, GatewayPageT gateway)
    : DeviceSubPageC("SetActiveDialog( eF4Ctrl, true )", "SetActiveController( eF4Ctrl, true )"), m_gateway(gateway)
{
    // The visit runs inside the constructor, so the overrides of this class are called but not
    // those of a class derived from it. m_gateway is already set by then, which visitRelaygate
    // relies on. A null device is not visited, and no page is made.
    if (device) {
        device->accept(this);
    }
}

// The receiver's sensors and hidden-point devices come here through the
// visitor's defaults.
void DeviceConfigPageC::visitRS232(CCF::ITF::RS232ProxyC* proxy)
{
    Dialog(new RS232ConnConfigDlgC(proxy), "AddDialog( eF4Ctrl, new RS232ConnConfigDlgC( poProxy ), false )");
}

void DeviceConfigPageC::visitConnectBlue(CCF::ITF::ConnectBlueProxyC* proxy)
{
    visitRS232(proxy);
}

// Every radio without a dialog of its own.
void DeviceConfigPageC::visitRadio(CCF::ITF::RadioProxyC* proxy)
{
    Dialog(new ConfigRadioChannelDlgC(proxy), "AddDialog( eF4Ctrl, new ConfigRadioChannelDlgC( poProxy ), false )");
}

void DeviceConfigPageC::visitPacCrestRadio(CCF::ITF::PacCrestRadioProxyC* proxy)
{
    Dialog(new PacCrestConfigRadioDlgC(proxy), "AddDialog( eF4Ctrl, new PacCrestConfigRadioDlgC( poProxy ), false )");
}

void DeviceConfigPageC::visitSat3ASRadio(CCF::ITF::Sat3ASRadioProxyC* proxy)
{
    Dialog(new Sat3ASConfigRadioDlgC(proxy), "AddDialog( eF4Ctrl, new Sat3ASConfigRadioDlgC( poProxy ), false )");
}

void DeviceConfigPageC::visitRelaygate(CCF::ITF::RelaygateProxyC* proxy)
{
    // The gateway proxy is passed on as a serial proxy, so it gets the same dialog as a plain
    // serial device.
    if (m_gateway == GP_SERIAL_DIALOG) {
        visitRS232(proxy);
        return;
    }
    Dialog(new RelaygateConnConfigDlgC(proxy, false),
           "AddDialog( eF4Ctrl, new RelaygateConnConfigDlgC( poProxy, false ), false )");
}

// Phones of another class have no page here.
void DeviceConfigPageC::visitPhone(CCF::ITF::PhoneProxyC* proxy)
{
    // For a phone of another class neither Dialog nor Controller is called, and nothing reports
    // this here.
    if (proxy->getDeviceProxyClass() == GSM_PROXY_CLASS) {
        Controller(new ConfInterfDeviceGsmControllerC(proxy),
                   "AddController( eF4Ctrl, new ConfInterfDeviceGsmControllerC( poProxy ), false )");
    }
}

void DeviceConfigPageC::visitPhoneUS(CCF::ITF::PhoneUSProxyC* proxy)
{
    Controller(new ConfInterfDeviceTdmaControllerC(proxy),
               "AddController( eF4Ctrl, new ConfInterfDeviceTdmaControllerC( poProxy ), false )");
}

} // namespace GBL
