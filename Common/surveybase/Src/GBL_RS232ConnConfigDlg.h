#pragma once
// The connection dialog of a device reached over a plain RS232 link: it
// names the link and lets the user route it over a Bluetooth bridge. CONT
// writes the bridge into the device's proxy and activates the change; a
// hidden-point instrument behind a bridge is then made ready to measure. A
// change the device list refuses is said on the message line and the dialog
// stays.
// The bridge group shows or hides its address line itself as the bridge
// line changes.
#include "GBL_BluetoothCtrl.h"

#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"
#include "obs/OBS_Command.h"
#include "uikit/GUI_Dialog.h"

namespace GUI {
class ComboLineCtrlC;
}

namespace GBL {

class RS232ConnConfigDlgC : public OBS::CommandC, public GUI::StandardDialogC {
public:
    explicit RS232ConnConfigDlgC(CCF::ITF::RS232ProxyC* proxy);

    void OnDialogActivated() override;
    void OnF1Pressed() override;

    BluetoothCtrlC& GetBluetoothCtrl() { return m_oBluetooth; }

private:
    BSS::UTI::SmartPtrC<CCF::ITF::RS232ProxyC> m_spProxy;
    GUI::ComboLineCtrlC* m_poRS232Ctrl = nullptr;
    BluetoothCtrlC m_oBluetooth;
};

} // namespace GBL
