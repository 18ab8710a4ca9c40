#pragma once
// The status screen of a plain serial device: its name, type, port and
// Bluetooth bridge, the bridge renewed every second.
#include "Status/GBL_GpsStatusDevice.h"

#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Timer.h"

namespace GBL {

class StatusDeviceRS232DlgC : public OBS::CommandC, public GUI::StandardDialogC {
public:
    static constexpr long REFRESH_MS = 1000;

    explicit StatusDeviceRS232DlgC(CCF::ITF::RS232ProxyC* device);
    ~StatusDeviceRS232DlgC() override;

    void OnDialogActivated() override;
    void RefreshControls() override;

private:
    void OnTimer(unsigned short event, unsigned long param);

    BSS::UTI::SmartPtrC<CCF::ITF::RS232ProxyC> m_device;
    GUI::TimerC m_timer;
    OBS::ObserverC m_timerObserver;
    GUI::ComboLineCtrlC* m_name;
    GUI::ComboLineCtrlC* m_type;
    GUI::ComboLineCtrlC* m_port;
    GUI::ComboLineCtrlC* m_bluetooth;
};

class StatusDeviceRS232CtrlC : public StatusDeviceCtrlBaseC {
public:
    explicit StatusDeviceRS232CtrlC(CCF::ITF::RS232ProxyC* device);
};

} // namespace GBL
