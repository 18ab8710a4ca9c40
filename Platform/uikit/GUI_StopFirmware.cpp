/*
 * Asks whether a stop may run, ending at the first application that refuses, and separately takes
 * the applications down.
 */
#include "uikit/GUI_StopFirmware.h"

#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"

namespace GUI {

bool StopFirmwareI::IsStopAllowed()
{
    if (DesktopC::Instance()->HasModal()) {
        return false;
    }
    AppMgntC* manager = AppMgntC::Instance();
    for (long i = 0; i < manager->GetAppCount(); ++i) {
        if (!manager->GetAppAt(i)->ConfirmClose(false)) {
            return false;
        }
    }
    return true;
}

void StopFirmwareI::PrepareForStop()
{
    AppMgntC* manager = AppMgntC::Instance();
    while (ApplicationC* app = manager->GetActiveApp()) {
        // Leaving on a refusal avoids asking the same active application for ever; DestroyAll then
        // removes what remains.
        if (!app->Close(EC_KEY_QUIT, false)) {
            break;
        }
    }
    manager->DestroyAll();
}

} // namespace GUI
