#include "GBL_ApplicationTask.h"

#include "GBL_BluetoothConnectionState.h"
#include "GBL_Config.h"
#include "GBL_IconStatus.h"

#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_FrameworkSubjects.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/GUI_SubSystem.h"
#include "utilkit/UTL_Command.h"

#include <array>
#include <utility>

namespace GBL {

namespace {

struct IconCommandT {
    unsigned short icon;
    long command;
};

// Position status, satellite status (icons 1 and 2 alike), real-time
// status and logging status.
constexpr std::array<IconCommandT, 5> ICON_COMMANDS{{{0, 411}, {1, 413}, {2, 413}, {3, 412}, {4, 406}}};

} // namespace

ApplicationTaskC::~ApplicationTaskC()
{
    // The end hook uses the members: the task ends before they go.
    stopWithin(-1);
    if (GUI::SubSystemC::GetStopFirmwareHandler() == m_stopHandler.get()) {
        GUI::SubSystemC::SetStopFirmwareHandler(nullptr);
    }
}

void ApplicationTaskC::OnTaskStart()
{
    const long platform = GUI::SubSystemC::GetPlatform();
    m_stopHandler = std::make_unique<StopFirmwareC>();
    GUI::SubSystemC::SetStopFirmwareHandler(m_stopHandler.get());
    if (platform != PLATFORM_WITHOUT_ICONS) {
        IconStatusC::Instance(); // the bar runs from now on
        bindDesktopIcons();
    }
    ABL::ApplicationTaskC::OnTaskStart();
    m_applicationEvents.Attach();
    m_internetMonitor.Attach();
    ABL::GetSystemStartSubject()->Notify(ABL::EV_SYSTEM_STARTED, 0);
    for (unsigned char i = 0; i < MONITORED_PORTS; ++i) {
        m_phoneMonitors[i].SetPort(i + 1);
    }
    for (unsigned char i = 0; i < MONITORED_PORTS; ++i) {
        m_gatewayMonitors[i].SetPort(i + 1);
    }
    BluetoothConnectionStateC::Instance(); // it watches the links from now on
}

void ApplicationTaskC::OnTaskEnd()
{
    m_applicationEvents.Detach();
    BluetoothConnectionStateC::Cleanup();
    ConfigC::Cleanup();
    ABL::ApplicationTaskC::OnTaskEnd();
    IconStatusC::Cleanup();
}

void ApplicationTaskC::bindDesktopIcons()
{
    // The commands are made here; the desktop belongs to the presentation
    // task, which takes them over. A call the loop drops (it has ended)
    // frees them with itself.
    auto commands = std::make_shared<std::array<std::unique_ptr<UTL::CommandI>, ICON_COMMANDS.size()>>();
    for (std::size_t i = 0; i < ICON_COMMANDS.size(); ++i) {
        (*commands)[i].reset(ABL::CommandFactoryContainerC::Instance()->CreateCommandObject(ICON_COMMANDS[i].command));
    }
    GUI::PresentationLoopC::Post([commands] {
        for (std::size_t i = 0; i < ICON_COMMANDS.size(); ++i) {
            GUI::DesktopC::Instance()->SetCommand(ICON_COMMANDS[i].icon, (*commands)[i].release());
        }
    });
}

} // namespace GBL
