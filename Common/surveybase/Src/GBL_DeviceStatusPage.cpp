/*
 * Chooses the status page for a device and opens it in a slot of the calling page. The constructor
 * has the device call the visit method of its kind, which either makes a status controller or sets
 * a flag. OpenIn reads these flags later: an unsupported device brings a message, a device without
 * a status page here may get its configuration page, and the rest go to the base class.
 */
#include "GBL_DeviceStatusPage.h"

#include "GBL_DeviceConfigPage.h"
#include "Status/GBL_GpsStatusDeviceGsm.h"
#include "Status/GBL_GpsStatusDeviceRS232.h"
#include "Status/GBL_GpsStatusDeviceRadio.h"
#include "Status/GBL_GpsStatusDeviceRelaygate.h"

#include "Ccf/Ccf_Itf/CCF_ITF_CDDevProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RadioProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateProxy.h"
#include "uikit/GUI_Desktop.h"

namespace GBL {

DeviceStatusPageC::DeviceStatusPageC(const CCF::ITF::DeviceProxyPtrT& device, OthersT others)
    : DeviceSubPageC("", "SetActiveController( eF5Ctrl, true )"), m_device(device), m_others(others)
{
    // m_device and m_others are set before this visit; the visit methods need m_others, and OpenIn
    // needs m_device after the constructor has ended.
    if (device) {
        device->accept(this);
    }
}

bool DeviceStatusPageC::OpenIn(GUI::ControllerC& owner, long statusSlot, long configSlot,
                               const CCF::ConfigSetProxyPtrT& set)
{
    // The flag is set only by a visit, so m_device cannot be null here. The answer is false
    // because no page was opened.
    if (m_unsupported) {
        char16_t name[CCF::ITF::DeviceProxyC::NAME_LENGTH] = {};
        m_device->getName(name);
        StringC message;
        (void)message.Format(u"Device %s not supported", name); // one text field
        GUI::DesktopC::Instance()->MessageShow(message);
        return false;
    }
    // The configuration page goes into configSlot, not statusSlot, and its own OpenIn result is
    // passed back.
    if (m_configPage) {
        DeviceConfigPageC page(m_device, DeviceConfigPageC::GP_SERIAL_DIALOG);
        return page.OpenIn(owner, configSlot, set);
    }
    return DeviceSubPageC::OpenIn(owner, statusSlot, set);
}

// Serial devices and the receiver's sensors, which the visitor hands on as
// serial devices.
void DeviceStatusPageC::visitRS232(CCF::ITF::RS232ProxyC* proxy)
{
    // Only the flag is set, and no status controller is made; the configuration page itself is
    // built when OpenIn runs.
    if (m_others == OT_CONFIG_PAGE) {
        m_configPage = true;
        return;
    }
    Controller(new StatusDeviceRS232CtrlC(proxy),
               "AddController( eF5Ctrl, new StatusDeviceRS232CtrlC( poProxy ), false )");
}

void DeviceStatusPageC::visitConnectBlue(CCF::ITF::ConnectBlueProxyC*)
{
    // The message waits for OpenIn, so merely making this object for a Bluetooth device shows
    // nothing.
    m_unsupported = true;
}

// Every radio but the Satelline 3AS, the Pacific Crest PDL among them.
void DeviceStatusPageC::visitRadio(CCF::ITF::RadioProxyC* proxy)
{
    Controller(new StatusDeviceRadioCtrlC(proxy),
               "AddController( eF5Ctrl, new StatusDeviceRadioCtrlC( poProxy ), false )");
}

void DeviceStatusPageC::visitSat3ASRadio(CCF::ITF::Sat3ASRadioProxyC* proxy)
{
    Controller(new StatusDeviceSat3ASRadioCtrlC(proxy),
           "AddController( eF5Ctrl, new StatusDeviceSat3ASRadioCtrlC( poProxy ), false )");
}

void DeviceStatusPageC::visitRelaygate(CCF::ITF::RelaygateProxyC* proxy)
{
    Controller(new StatusDeviceRelaygateCtrlC(proxy),
           "AddController( eF5Ctrl, new StatusDeviceRelaygateCtrlC( poProxy ), false )");
}

void DeviceStatusPageC::visitPhone(CCF::ITF::PhoneProxyC* proxy)
{
    Controller(new StatusDeviceGsmCtrlC(proxy), "AddController( eF5Ctrl, new StatusDeviceGsmCtrlC( poProxy ), false )");
}

void DeviceStatusPageC::visitPhoneUS(CCF::ITF::PhoneUSProxyC*)
{
    // No status controller is made for these phones in either case. If m_others is not
    // OT_CONFIG_PAGE, both flags stay false and OpenIn goes on to the base class with no page made
    // here.
    m_configPage = m_others == OT_CONFIG_PAGE;
}

} // namespace GBL
