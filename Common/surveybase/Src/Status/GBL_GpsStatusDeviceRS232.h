#pragma once
// The status screen of a plain serial device: its name, type, port and
// Bluetooth bridge, the bridge renewed every second.
#include "Status/GBL_GpsStatusDevice.h"

#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

namespace GBL {

class StatusDeviceRS232DlgC : public GUI::StandardDialogC {
public:
    explicit StatusDeviceRS232DlgC(CCF::ITF::RS232ProxyC* device);

    void OnDialogActivated() override;
    void RefreshControls() override;

private:
    BSS::UTI::SmartPtrC<CCF::ITF::RS232ProxyC> m_device;
    GUI::ComboLineCtrlC* m_name;
    GUI::ComboLineCtrlC* m_type;
    GUI::ComboLineCtrlC* m_port;
    GUI::ComboLineCtrlC* m_bluetooth;
    DevicePageRefreshC m_refresh{*this};
};

class StatusDeviceRS232CtrlC : public StatusDeviceCtrlBaseC {
public:
    explicit StatusDeviceRS232CtrlC(CCF::ITF::RS232ProxyC* device);
};

} // namespace GBL
