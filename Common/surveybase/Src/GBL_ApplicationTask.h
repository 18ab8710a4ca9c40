#pragma once
// The survey application base's application task: the observers of the
// application events, the link monitors and the status icon bar, and the
// handler through which the screens switch the system off.
//
// Its start hook installs the stop handler, makes the status icon bar and
// binds the desktop icons to the status screens' commands (neither on
// sensor platform 2, which shows no icons), runs the framework's start,
// attaches the application event observers and the internet monitor,
// announces the system's start, points the phone and gateway monitors at
// serial ports 1 to 3 and makes the Bluetooth link state. Its end hook
// detaches the observers, frees the Bluetooth link state and the
// configuration, runs the framework's end and frees the icon bar. The task
// owns the stop handler: it takes it back from the toolkit when it goes.
#include "GBL_EventProcess.h"
#include "GBL_GsmConnectionState.h"
#include "GBL_RelaygateConnectionState.h"
#include "GBL_StopFirmware.h"
#include "Status/GBL_NetConnectionState.h"

#include "appframe/ABL_ApplicationTask.h"

#include <memory>

namespace GBL {

class ApplicationTaskC : public ABL::ApplicationTaskC {
public:
    // The sensor platform without status icons.
    static constexpr long PLATFORM_WITHOUT_ICONS = 2;

    ApplicationTaskC() = default;
    ~ApplicationTaskC() override;
    ApplicationTaskC(const ApplicationTaskC&) = delete;
    ApplicationTaskC& operator=(const ApplicationTaskC&) = delete;

    void OnTaskStart() override;
    void OnTaskEnd() override;

private:
    // Gives the desktop icons their commands, on the presentation task.
    static void bindDesktopIcons();

    static constexpr unsigned char MONITORED_PORTS = 3;

    GblApplicationEventProcessC m_applicationEvents;
    NetConnectionStateC m_internetMonitor;
    GsmConnectionStateC m_phoneMonitors[MONITORED_PORTS];
    RelaygateConnectionStateC m_gatewayMonitors[MONITORED_PORTS];
    std::unique_ptr<StopFirmwareC> m_stopHandler;
};

} // namespace GBL
