#pragma once
// What the status screens of a port's device share: the screen around one
// read-only page of a device proxy (F1 closes it), the page's refresh each
// second, the text of the device's port and the text of the Bluetooth
// bridge in front of it.
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Timer.h"
#include "utilkit/String.h"

namespace CCF::ITF {
class RS232ProxyC;
}

namespace GBL {

class StatusDeviceCtrlBaseC : public GUI::ControllerC {
public:
    static constexpr long DIALOG_ID = 0;

    void OnF1Pressed() override;
    // Bit 1 of the where-to-run flags when the screen runs in a tab.
    bool CanRun(unsigned long flags) const override;

protected:
    // Shows `page`, which the screen owns from now on.
    StatusDeviceCtrlBaseC(GUI::BaseDialogC* page, bool runsInTab);

private:
    bool m_runsInTab;
};

// A status page's refresh: from the page's construction until its
// destruction each tick (every second unless the page asks for another
// period) runs the page's RefreshControls. A page holds one as a member
// made with the page itself.
class DevicePageRefreshC : public OBS::CommandC {
public:
    static constexpr long PERIOD_MS = 1000;

    explicit DevicePageRefreshC(GUI::BaseDialogC& page, long periodMs = PERIOD_MS);
    ~DevicePageRefreshC() override;
    DevicePageRefreshC(const DevicePageRefreshC&) = delete;
    DevicePageRefreshC& operator=(const DevicePageRefreshC&) = delete;

private:
    void OnTick(unsigned short event, unsigned long param);

    GUI::BaseDialogC& m_page;
    GUI::TimerC m_timer;
    OBS::ObserverC m_tick;
};

// The text of a device's port as the receiver's port list has it: serial
// ports 1 to 3 and network ports 1 to 3; empty for any other port.
StringC DevicePortText(short port);

// Whether the device is behind a Bluetooth bridge that is connected: its
// text (connected or not).
StringC BluetoothText(CCF::ITF::RS232ProxyC& device);

} // namespace GBL
