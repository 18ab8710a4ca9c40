#pragma once
// The survey application base's application task: the observers of the
// application events, the link monitors and the status icon bar, and the
// handler through which the screens switch the system off.
//
// Its start hook installs the stop handler, binds the desktop icons to the
// status screens' commands (not on sensor platform 2, which shows no
// icons), runs the framework's start, attaches the application event
// observers and announces the system's start to them. Its end hook detaches
// the observers and runs the framework's end. The task owns the stop
// handler: it takes it back from the toolkit when it goes.
#include "GBL_EventProcess.h"
#include "GBL_StopFirmware.h"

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

    GblApplicationEventProcessC m_applicationEvents;
    std::unique_ptr<StopFirmwareC> m_stopHandler;
};

} // namespace GBL
