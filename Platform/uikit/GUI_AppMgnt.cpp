/*
 * Runs applications as a stack in m_apps and keeps the shown one at the back. Both ways in pass
 * through Push, which hides the former top before the new one is run or shown. The ways out look
 * the pointer up first and bring back the application below only if the top itself left.
 * ApplicationClosed and DestroyAll also delete, while RemoveApp leaves the object to its caller.
 */
#include "uikit/GUI_AppMgnt.h"

#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_PresentationLoop.h"
#include "utilkit/UTL_Command.h"

#include <algorithm>

namespace GUI {

AppMgntC* AppMgntC::Instance()
{
    static AppMgntC manager;
    return &manager;
}

bool AppMgntC::Push(ApplicationC* app)
{
    if (app == nullptr || std::find(m_apps.begin(), m_apps.end(), app) != m_apps.end()) {
        return false;
    }
    // Asked before push_back, because GetActiveApp answers the last entry and would afterwards
    // hand back app itself.
    if (ApplicationC* previous = GetActiveApp()) {
        previous->HideChain();
    }
    m_apps.push_back(app);
    DesktopC::Instance()->Invalidate();
    return true;
}

bool AppMgntC::SetActiveApp(ApplicationC* app)
{
    if (!Push(app)) {
        return false;
    }
    app->Run(true);
    DesktopC::Instance()->UpdateFunctionKeys();
    return true;
}

bool AppMgntC::AddApplication(ApplicationC* app)
{
    if (!Push(app)) {
        return false;
    }
    app->ShowChain();
    return true;
}

bool AppMgntC::RemoveApp(ApplicationC* app)
{
    const auto at = std::find(m_apps.begin(), m_apps.end(), app);
    if (at == m_apps.end()) {
        return false;
    }
    // Settled before the erase, since afterwards the last entry is another application or none.
    const bool wasActive = app == GetActiveApp();
    m_apps.erase(at);
    if (wasActive) {
        app->HideChain();
        if (ApplicationC* below = GetActiveApp()) {
            below->ShowChain();
        }
    }
    DesktopC::Instance()->UpdateFunctionKeys();
    return true;
}

ApplicationC* AppMgntC::GetApplication(long type) const
{
    // From the top down, so of two applications with one type the upper is found.
    for (auto it = m_apps.rbegin(); it != m_apps.rend(); ++it) {
        if ((*it)->GetType() == type) {
            return *it;
        }
    }
    return nullptr;
}

ApplicationC* AppMgntC::GetActiveApp() const
{
    return m_apps.empty() ? nullptr : m_apps.back();
}

bool AppMgntC::IsAppActive(long type) const
{
    const ApplicationC* active = GetActiveApp();
    return active != nullptr && active->GetType() == type;
}

long AppMgntC::GetNumberOfRunningCmdTypes(unsigned long types, const UTL::CommandListingI* listing) const
{
    if (listing == nullptr) {
        return 0;
    }
    return static_cast<long>(std::count_if(m_apps.begin(), m_apps.end(), [&](const ApplicationC* app) {
        return (listing->GetCommandTypes(app->GetType()) & types) != 0;
    }));
}

void AppMgntC::ApplicationClosed(ApplicationC* app, long code)
{
    const auto at = std::find(m_apps.begin(), m_apps.end(), app);
    if (at == m_apps.end()) {
        return;
    }
    const bool wasActive = app == GetActiveApp();
    // Kept in a local because Notify comes after app has been handed over for deletion.
    const long type = app->GetType();
    m_apps.erase(at);
    PresentationLoopC::DeleteLater([app] { delete app; });
    if (wasActive) {
        if (ApplicationC* below = GetActiveApp()) {
            below->OnPreviousAppClosed(code);
            below->ShowChain();
        }
    }
    DesktopC::Instance()->UpdateFunctionKeys();
    m_closeSubject.Notify(static_cast<unsigned short>(type), static_cast<unsigned long>(code));
}

void AppMgntC::DestroyAll()
{
    std::vector<ApplicationC*> apps;
    // Emptied before the first delete, so a destructor that asks for the active application gets
    // null instead of one being destroyed.
    apps.swap(m_apps);
    for (auto it = apps.rbegin(); it != apps.rend(); ++it) {
        (*it)->HideChain();
        delete *it;
    }
    DesktopC::Instance()->UpdateFunctionKeys();
}

} // namespace GUI
