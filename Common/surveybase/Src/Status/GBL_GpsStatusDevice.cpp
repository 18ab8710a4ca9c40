/*
 * Holds what the device status screens have in common: a controller that hosts one page and closes
 * on F1, a timer that calls the page's RefreshControls, and functions that turn a port and a
 * bridge state into text. The text functions fetch the interface controller anew on each call and
 * have an answer without it: empty for the port, the "off" text for Bluetooth.
 */
#include "Status/GBL_GpsStatusDevice.h"

#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PortList.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"
#include "Cdv/Cdv_Com/CDV_COM_CDDeviceBase.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"

namespace GBL {

namespace {

constexpr unsigned short GPS_STATUS_DEVICE_TOK_CONT = 6225;
constexpr unsigned short TOK_BLUETOOTH_OFF = 4137;
constexpr unsigned short TOK_BLUETOOTH_ON = 4138;
// Indexed by port number minus one; the tokens do not ascend, so their order carries the meaning.
constexpr unsigned short SERIAL_PORT_TOKENS[] = {5883, 5881, 5882};
constexpr unsigned short NETWORK_PORT_TOKENS[] = {4638, 4637, 4636};
constexpr unsigned char BRIDGE_IN_FRONT = 1;

CCF::ITF::CommonInterfControllerC* Interfaces()
{
    CCF::CommonConfiguratorC* configurator = CMN::CommonSystemAccessorC::getCommonConfigurator();
    return configurator != nullptr ? configurator->getCommonInterfaceController() : nullptr;
}

} // namespace

StatusDeviceCtrlBaseC::StatusDeviceCtrlBaseC(GUI::BaseDialogC* page, bool runsInTab) : m_runsInTab(runsInTab)
{
    (void)AddDialog(DIALOG_ID, page, true); // a free id of a new controller: taken
    (void)SetActiveDialog(DIALOG_ID, false); // the dialog was just added: taken
    SetFunctionKey(GUI::FK_F1, FKDef(GPS_STATUS_DEVICE_TOK_CONT, this));
    ActivateFunctionKeys();
}

void StatusDeviceCtrlBaseC::OnF1Pressed()
{
    (void)Close(GUI::EC_KEY_CONT, false); // a controller closes once: a second press finds it closed
}

// For a screen in a tab only the tab bit decides and the base class is not asked.
bool StatusDeviceCtrlBaseC::CanRun(unsigned long flags) const
{
    return m_runsInTab ? (flags & GUI::ControllerC::WR_TabbedDialog) != 0 : GUI::ControllerC::CanRun(flags);
}

// The page may still be under construction when its member is made, so only the reference is
// stored and no page method is called here.
DevicePageRefreshC::DevicePageRefreshC(GUI::BaseDialogC& page, long periodMs)
    : m_page(page), m_tick(&DevicePageRefreshC::OnTick, this)
{
    m_tick.Attach(m_timer.GetSubject());
    m_timer.SetTimer(periodMs / GUI::TimerC::lMS_PER_TICK, periodMs / GUI::TimerC::lMS_PER_TICK);
}

DevicePageRefreshC::~DevicePageRefreshC()
{
    m_timer.KillTimer();
    m_tick.Detach();
}

void DevicePageRefreshC::OnTick(unsigned short, unsigned long)
{
    m_page.RefreshControls();
}

StringC DevicePortText(short port)
{
    CCF::ITF::CommonInterfControllerC* interfaces = Interfaces();
    if (interfaces == nullptr) {
        return StringC();
    }
    CCF::ITF::PortListC ports;
    interfaces->getPortList(ports);
    for (const CCF::ITF::PortListElementC& entry : ports) {
        if (entry.getPortNumber() != port) {
            continue;
        }
        // Serial ports are looked up by port number, network ports by their own index: serial port
        // 2 gives token 5881, network index 3 gives 4636. The range check keeps 0 and anything
        // above 3 out of the three-entry tables.
        const unsigned index = entry.isNetworkPort() ? entry.getIndex() : entry.getPortNumber();
        const unsigned short* tokens = entry.isNetworkPort() ? NETWORK_PORT_TOKENS : SERIAL_PORT_TOKENS;
        return index >= 1 && index <= 3 ? StringC(0, tokens[index - 1]) : StringC();
    }
    return StringC();
}

StringC BluetoothText(CCF::ITF::RS232ProxyC& device)
{
    unsigned char bridge = 0;
    CCF::ITF::CommonInterfControllerC* interfaces = Interfaces();
    if (interfaces == nullptr || device.getDeviceBridge(bridge) != CPI::RC_OK) {
        return StringC(0, TOK_BLUETOOTH_OFF);
    }
    auto* bridgeDevice = dynamic_cast<CDV::COM::CDDeviceBaseC*>(
        interfaces->findRS232BridgeDevice(static_cast<unsigned char>(device.getPortNum())));
    // "On" needs both a bridge device in data mode and the bridge value BRIDGE_IN_FRONT; a bridge
    // that is not found or has another type counts as not connected.
    const bool connected = bridgeDevice != nullptr && bridgeDevice->getState() == CDV::COM::CDDeviceBaseC::DATAMODE;
    return StringC(0, connected && bridge == BRIDGE_IN_FRONT ? TOK_BLUETOOTH_ON : TOK_BLUETOOTH_OFF);
}

} // namespace GBL
