#pragma once
// The running applications; the one on top is active and shown.
//
// Decisions of this toolkit:
// - SetActiveApp(app) takes ownership, puts the application on top (the one
//   below stops being shown) and runs it (Run(true)). AddApplication puts
//   an application on top and shows it without running it again (for one
//   taken out with RemoveApp). Both refuse null and an application that
//   runs already.
// - RemoveApp takes an application out without closing it; the caller owns
//   it again. When it was on top, the one below is shown.
// - When an application closes it is taken out and deleted after the
//   current key or call; the one below comes back: OnPreviousAppClosed(code)
//   and then it is shown again. The close subject is then notified with
//   event = the closed application's type (its low 16 bits) and parameter =
//   its close code.
// - GetNumberOfRunningCmdTypes counts the running applications whose type,
//   taken as a command id, has any of the given type bits in the listing.
#include "obs/OBS_Subject.h"

#include <vector>

namespace UTL {
class CommandListingI;
}

namespace GUI {

class ApplicationC;

class AppMgntC {
public:
    static AppMgntC* Instance();

    [[nodiscard]] bool SetActiveApp(ApplicationC* app);
    [[nodiscard]] bool AddApplication(ApplicationC* app);
    [[nodiscard]] bool RemoveApp(ApplicationC* app);
    ApplicationC* GetApplication(long type) const;
    ApplicationC* GetActiveApp() const;
    bool IsAppActive(long type) const;
    long GetNumberOfRunningCmdTypes(unsigned long types, const UTL::CommandListingI* listing) const;
    OBS::SubjectC* GetAppCloseSubject() { return &m_closeSubject; }
    long GetAppCount() const { return static_cast<long>(m_apps.size()); }
    // The running applications from the bottom (0) to the active one.
    ApplicationC* GetAppAt(long index) const
    {
        return index >= 0 && index < GetAppCount() ? m_apps[static_cast<std::size_t>(index)] : nullptr;
    }

    // Toolkit: an application has closed.
    void ApplicationClosed(ApplicationC* app, long code);
    // Toolkit: deletes every running application without closing it (the
    // screens go away with the presentation task).
    void DestroyAll();

private:
    AppMgntC() = default;
    [[nodiscard]] bool Push(ApplicationC* app);

    std::vector<ApplicationC*> m_apps; // the active one last
    OBS::SubjectC m_closeSubject;
};

} // namespace GUI
