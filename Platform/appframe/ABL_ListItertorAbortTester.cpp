/*
 * Turns a queued ESC press into a lasting stop request, leaving later presses queued.
 */
#include "appframe/ABL_ListItertorAbortTester.h"

#include "uikit/GUI_Keys.h"
#include "uikit/GUI_PresentationLoop.h"

namespace ABL {

bool ListItertorAbortTesterC::AbortRequested()
{
    m_aborted = m_aborted || GUI::PresentationLoopC::TakeQueuedKey(GUI::KEY_ESC);
    return m_aborted;
}

} // namespace ABL
