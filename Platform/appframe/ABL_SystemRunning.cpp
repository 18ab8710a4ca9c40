/*
 * Answers from the toolkit's own state; nothing is cached here.
 */
#include "appframe/ABL_SystemRunning.h"

#include "uikit/GUI_SubSystem.h"

namespace ABL {

bool IsSystemRunning()
{
    return GUI::SubSystemC::IsPegRunning();
}

} // namespace ABL
