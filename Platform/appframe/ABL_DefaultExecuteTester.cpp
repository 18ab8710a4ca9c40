#include "appframe/ABL_DefaultExecuteTester.h"

#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_SystemState.h"

namespace ABL {

bool DefaultExecuteTesterC::CanExecute()
{
    return !SystemStateC::Instance()->IsApplShutDownActive();
}

bool DefaultExecuteTesterC::RefuseWithMessage()
{
    if (!MessagesDisabled()) {
        ShowMessage(MsgDefC(MSG_NOT_POSSIBLE, 0));
    }
    return false;
}

} // namespace ABL
