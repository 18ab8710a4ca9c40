/*
 * Asks for a job name on the inherited name page and makes the job from it. On F1 the page trims
 * the text and passes it to the acceptor given at construction, which calls MakeJob; true closes
 * the page, false leaves it open after a message.
 */
#include "appframe/ABL_NewJobController.h"

#include "appframe/ABL_JobManagementController.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_JobHelper.h"
#include "utilkit/UTL_Format.h"

namespace ABL {

NewJobControllerC::NewJobControllerC() : NewJobControllerC(AppSystemInfoC::Instance()->GetDefaultDevice()) {}

// The base is built before m_device, so the lambda only captures this here; it reads the device
// later, when F1 is pressed.
NewJobControllerC::NewJobControllerC(AppSystemInfoC::eDevicesT device)
    : NameEntryControllerC(TOK_TITLE, TOK_NAME, NAME_CHARACTERS, [this](const StringC& name) { return MakeJob(name); }),
      m_device(device)
{
}

bool NewJobControllerC::MakeJob(const StringC& name)
{
    if (name.IsEmpty()) {
        (void)ShowMessage(MsgDefC(MSG_NO_VALUE, 0, StringC(0, TOK_NAME))); // acknowledged only
        return false;
    }
    if (JobHelperC::DoesExist(name, m_device)) {
        (void)ShowMessage(MsgDefC(MSG_NAME_USED, 0, name)); // acknowledged only
        return false;
    }
    AppSystemInfoC& system = *AppSystemInfoC::Instance();
    ODM::DbDatabaseInfoC made;
    if (!system.CreateJob(name, m_device, made)) {
        (void)ShowMessage(MsgDefC(MSG_JOB_NOT_MADE, 0, name, StringC(UTL::WidenUtf8(system.GetLastJobError().c_str()))));
        return false;
    }
    // Stored before the activation, so GetMadeJob names the job even when it cannot be opened.
    m_made = made;
    if (m_takeAsMeasJob && !system.ActivateMeasJob(made, m_device)) {
        (void)ShowMessage(MsgDefC(JobManagementControllerC::MSG_JOB_NOT_OPENED, 0, name)); // the job stays made; the screen closes
    }
    return true;
}

} // namespace ABL
