/*
 * Shows a serial device's name, type, port and Bluetooth bridge. The constructor creates the
 * lines, so the later methods write to them without checking; activation fills in the fixed values
 * and then calls RefreshControls for the bridge.
 */
#include "Status/GBL_GpsStatusDeviceRS232.h"

#include "Status/GBL_StatusLines.h"

namespace GBL {

StatusDeviceRS232DlgC::StatusDeviceRS232DlgC(CCF::ITF::RS232ProxyC* device)
    : m_device(device)
{
    SetCaptionTok(6915);
    SetTitleTok(4136);
    SetHelpTok(4135);
    m_name = StatusLines::Add(*this, 5540, GUI::ComboLineCtrlC::IC_String);
    m_type = StatusLines::Add(*this, 4918, GUI::ComboLineCtrlC::IC_String);
    m_port = StatusLines::Add(*this, 7550, GUI::ComboLineCtrlC::IC_String);
    (void)InsertEmptyLine();
    m_bluetooth = StatusLines::Add(*this, 4795, GUI::ComboLineCtrlC::IC_String);
}

void StatusDeviceRS232DlgC::OnDialogActivated()
{
    if (m_device) {
        // getName is given no size, so the buffer must have the full NAME_LENGTH.
        char16_t name[CCF::ITF::DeviceProxyC::NAME_LENGTH] = {};
        m_device->getName(name);
        StatusLines::ShowText(m_name, StringC(name));
        StatusLines::ShowToken(m_type, 4917);
        StatusLines::ShowText(m_port, DevicePortText(m_device->getPortNum()));
    }
    RefreshControls();
}

void StatusDeviceRS232DlgC::RefreshControls()
{
    if (m_device) {
        StatusLines::ShowText(m_bluetooth, BluetoothText(*m_device));
    }
    // Outside the device check, so the base page refreshes even without a device.
    GUI::StandardDialogC::RefreshControls();
}

// False leaves the decision in CanRun to GUI::ControllerC.
StatusDeviceRS232CtrlC::StatusDeviceRS232CtrlC(CCF::ITF::RS232ProxyC* device)
    : StatusDeviceCtrlBaseC(new StatusDeviceRS232DlgC(device), false)
{
}

} // namespace GBL
