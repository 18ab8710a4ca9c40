#include "appframe/ABL_StartApplication.h"

#include "appframe/ABL_AppLoadSyncHandler.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_AppMgnt.h"
#include "utilkit/UTL_Command.h"

#include <memory>

namespace ABL {

namespace {

bool isRunning(const GUI::ApplicationC* app)
{
    const GUI::AppMgntC& apps = *GUI::AppMgntC::Instance();
    for (long i = 0; i < apps.GetAppCount(); ++i) {
        if (apps.GetAppAt(i) == app) {
            return true;
        }
    }
    return false;
}

} // namespace

unsigned long StartApplication(GUI::ApplicationC* app, UTL::ExecuteTesterI* tester, unsigned long number,
                               unsigned long, unsigned long)
{
    const std::unique_ptr<UTL::ExecuteTesterI> owned(tester);
    if (app == nullptr || isRunning(app)) {
        return START_FAILED; // a running application stays the management's
    }
    std::unique_ptr<GUI::ApplicationC> application(app);
    if (owned != nullptr) {
        owned->SetCommandId(static_cast<long>(number));
        if (!owned->CanExecute()) {
            return START_REFUSED;
        }
    }
    application->SetType(static_cast<long>(number));
    application->SetApplicationNumber(static_cast<long>(number));
    AppLoadSyncHandlerC().StartingApp(number);
    // SetActiveApp refuses only null and running applications, neither of
    // which reaches here: from now on the management owns it.
    return GUI::AppMgntC::Instance()->SetActiveApp(application.release()) ? START_OK : START_FAILED;
}

} // namespace ABL
