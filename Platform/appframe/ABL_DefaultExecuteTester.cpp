/*
 * Answers whether a command may start now and, when a tester refuses, shows a message titled after
 * that command.
 */
#include "appframe/ABL_DefaultExecuteTester.h"

#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_MessageDialog.h"
#include "utilkit/UTL_TextTable.h"

namespace {
using GUI::MessageDialogC;
}

namespace ABL {

bool DefaultExecuteTesterC::CanExecute()
{
    return !SystemStateC::Instance()->IsApplShutDownActive();
}

// Both paths answer false, so a derived CanExecute can return this call's result directly.
bool DefaultExecuteTesterC::RefuseWithMessage(unsigned short textToken)
{
    if (MessagesDisabled()) {
        return false;
    }
    MsgDefC message(MessageDialogC::MT_Info, MSG_NOT_POSSIBLE, MsgDefC::FRAMEWORK_TEXT_APP, textToken,
                    UTL::TextTableC::NO_TEXT, MessageDialogC::MBR_CONT);
    // The title needs the command's factory; when none is found for the id, the message is shown
    // as constructed.
    if (const CommandFactoryI* command = CommandFactoryContainerC::Instance()->GetFactory(GetCommandId())) {
        message.SetTitle(static_cast<unsigned short>(command->GetApplId()), command->GetMenuTok());
    }
    (void)ShowMessage(message);
    return false;
}

} // namespace ABL
