#include "GBL_StopFirmware.h"

#include "Cmn/CMN_CommonSystemAccessor.h"
#include "appframe/ABL_CompactHelper.h"
#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_Desktop.h"

void StopFirmwareC::StopFirmware(bool force)
{
    if (!force && !IsStopAllowed()) {
        GUI::DesktopC::Instance()->MessageShow(TOK_STOP_NOT_ALLOWED, 0);
        return;
    }
    ABL::SystemStateC::Instance()->SetApplShutDownActive(true);
    GUI::StopFirmwareI::PrepareForStop();
    ABL::SystemStateC::Instance()->SetApplShutDownActive(false);

    ABL::CompactHelperC compaction;
    // The system goes off all the same: a file that could not be compacted
    // keeps its content, and the helper has logged why.
    (void)compaction.CompactCodeLists();
    (void)compaction.CompactGlobalTrafoSet();

    stopFirmware();
}
