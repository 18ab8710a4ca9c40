/*
 * Runs the opening page on which the user picks the measurement job, where configured a data job,
 * and a configuration set. The page is built at the first activation and kept, so later
 * activations find the earlier choices still on it. CONT leads through Activate, which hands the
 * choices to the system one after another and closes the controller only when all were accepted. A
 * refusal shows a message and puts the focus on the line concerned. The configuration panel is an
 * optional child, reached by F2 and returning to the page when it closes.
 */
#include "appframe/ABL_BeginPanelController.h"

#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_BeginPanelDialog.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_ConfigSetComboBoxCtrl.h"
#include "appframe/ABL_JobManagementController.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "uikit/GUI_ComboLine.h"

namespace ABL {

namespace {

constexpr unsigned short TOK_CONF = 5630;
constexpr unsigned long MSG_SET_NOT_ACTIVATED = 7849;

StringC jobName(const ODM::DbDatabaseInfoC& info)
{
    return StringC(info.GetJobName());
}

} // namespace

BeginPanelControllerC::BeginPanelControllerC()
{
    SetFunctionKey(GUI::FK_F1, FKDef(0, TOK_CONT, FKDef::FLAG_ENABLED, this));
}

// Delegating first sets up the CONT key for every way of construction; a null application merely
// leaves the text application id as it was.
BeginPanelControllerC::BeginPanelControllerC(GUI::ApplicationC* application) : BeginPanelControllerC()
{
    if (application != nullptr) {
        SetTxtApplicationId(application->GetTxtApplicationId());
    }
}

BeginPanelControllerC::BeginPanelControllerC(GUI::ControllerC* parent) : BeginPanelControllerC()
{
    if (parent != nullptr) {
        SetTxtApplicationId(parent->GetTxtApplicationId());
    }
}

void BeginPanelControllerC::ModifyConfig(unsigned long off, unsigned long on)
{
    // Bits are cleared before others are set, so a bit named in both ends up on: items 6 with off
    // 3 and on 1 gives 4 | 1 = 5. The data job bit is read when the page is created, so changing
    // it later does not alter an existing page.
    m_items = (m_items & ~off) | on;
}

bool BeginPanelControllerC::AddConfigPanelController(GUI::ControllerC* controller)
{
    // The key is set only once the child has been accepted, so a refused controller leaves no F2
    // that leads nowhere.
    if (!AddController(CONFIG_PANEL_ID, controller, false)) {
        return false;
    }
    SetFunctionKey(GUI::FK_F2, FKDef(0, TOK_CONF, FKDef::FLAG_ENABLED, this));
    return true;
}

BeginPanelDialogC* BeginPanelControllerC::CreatePage(const ODM::DbDatabaseInfoC& measJob, bool withDataJob,
                                                     const ODM::DbDatabaseInfoC& dataJob)
{
    return new BeginPanelDialogC(measJob, withDataJob, dataJob);
}

BeginPanelDialogC* BeginPanelControllerC::Page() const
{
    // Null before the first activation, and also when the main dialog is of another type; callers
    // have to test for it.
    return dynamic_cast<BeginPanelDialogC*>(GetDialog(DLG_MAIN));
}

ODM::DbDatabaseInfoC BeginPanelControllerC::GetMeasJobDbInfo() const
{
    const BeginPanelDialogC* page = Page();
    // Before the page exists the system's current job answers; afterwards the page's choice does,
    // even if it has not been activated yet.
    return page != nullptr ? page->GetMeasJob() : AppSystemInfoC::Instance()->GetMeasJobDbInfo();
}

ODM::DbDatabaseInfoC BeginPanelControllerC::GetStakeoutJobDbInfo() const
{
    const BeginPanelDialogC* page = Page();
    // A page without the data job line has no choice to offer, so the last used name answers in
    // that case too; it may be empty.
    if (page != nullptr && page->HasDataJobLine()) {
        return page->GetDataJob();
    }
    ODM::DbDatabaseInfoC info;
    info.SetJobName(m_stakeoutJobLastUsed.c_str());
    return info;
}

void BeginPanelControllerC::OnControllerActivated()
{
    if (GetDialog(DLG_MAIN) == nullptr) {
        ODM::DbDatabaseInfoC stakeoutJob = AppSystemInfoC::Instance()->GetDataJobDbInfo();
        // A remembered name takes precedence over the system's data job. The info is started
        // afresh so that nothing of the system's job is mixed with the remembered name.
        if (!m_stakeoutJobLastUsed.IsEmpty()) {
            stakeoutJob = ODM::DbDatabaseInfoC();
            stakeoutJob.SetJobName(m_stakeoutJobLastUsed.c_str());
        }
        (void)AddDialog(DLG_MAIN,
                        CreatePage(AppSystemInfoC::Instance()->GetMeasJobDbInfo(), IsConfigOn(CI_DATA_JOB),
                                   stakeoutJob),
                        true); // the controller's only page, added once: never refused
    }
    (void)SetActiveDialog(DLG_MAIN, true); // added just above: never refused
    if (BeginPanelDialogC* page = Page(); page != nullptr && page->GetLine(m_startFocus) != nullptr) {
        (void)page->SetFocusCtrl(page->GetLine(m_startFocus)); // a line that takes no focus keeps it where it is
    }
    GUI::ControllerC::OnControllerActivated();
}

void BeginPanelControllerC::OnActiveControllerClosed(long id, long code)
{
    // Only the configuration panel's return is handled here, whatever its closing code; other
    // children are left to the base class.
    if (id != CONFIG_PANEL_ID) {
        GUI::ControllerC::OnActiveControllerClosed(id, code);
        return;
    }
    (void)SetActiveDialog(DLG_MAIN, true); // the main page is added when first shown: never refused
}

bool BeginPanelControllerC::refuse(BeginPanelDialogC& page, long widgetId, unsigned long message,
                                   const StringC& insert)
{
    (void)ShowMessage(MsgDefC(message, 0, insert)); // acknowledged only
    (void)page.SetFocusCtrl(page.GetLine(widgetId)); // the focus stays when the focused line refuses to let go
    // The constant false lets a caller report and fail in one return statement.
    return false;
}

// The member pointer lets both job lines share the same checks and messages; only the line, the
// job and the activating method differ.
bool BeginPanelControllerC::takeJob(BeginPanelDialogC& page, long widgetId, const ODM::DbDatabaseInfoC& job,
                                    bool (AppSystemInfoC::*activate)(const ODM::DbDatabaseInfoC&, eDevicesT),
                                    eDevicesT device)
{
    // The pointer is tested before its first character is read. An empty choice is reported with
    // the line's own label, since there is no job name to show.
    if (job.GetDatabaseName() == nullptr || *job.GetDatabaseName() == 0) {
        return refuse(page, widgetId, MSG_NO_VALUE, page.GetLine(widgetId)->GetTextCtrl()->GetTextStr());
    }
    if (!(AppSystemInfoC::Instance()->*activate)(job, device)) {
        return refuse(page, widgetId, JobManagementControllerC::MSG_JOB_NOT_OPENED, jobName(job));
    }
    return true;
}

bool BeginPanelControllerC::Activate()
{
    BeginPanelDialogC* page = Page();
    if (page == nullptr) {
        return false;
    }
    AppSystemInfoC& system = *AppSystemInfoC::Instance();
    // The order is measurement job, data job, configuration set, and the first refusal ends it.
    // Steps already taken are not undone; the next attempt goes through all of them again.
    if (!takeJob(*page, BeginPanelDialogC::W_MEAS_JOB, page->GetMeasJob(), &AppSystemInfoC::ActivateMeasJob,
                 system.GetMeasJobDevice())) {
        return false;
    }
    if (page->HasDataJobLine()) {
        const ODM::DbDatabaseInfoC dataJob = page->GetDataJob();
        if (!takeJob(*page, BeginPanelDialogC::W_DATA_JOB, dataJob, &AppSystemInfoC::ActivateDataJob,
                     system.GetDataJobDevice())) {
            return false;
        }
        // Remembered only after the activation succeeded, so a job that could not be opened does
        // not become the next proposal.
        m_stakeoutJobLastUsed = jobName(dataJob);
    }
    ConfigSetComboBoxCtrlC* sets = page->GetConfigSetBox();
    if (!sets->SetSelectedConfigSetActive()) {
        return refuse(*page, BeginPanelDialogC::W_CONFIG_SET, MSG_SET_NOT_ACTIVATED, sets->GetSelectedStr());
    }
    return true;
}

void BeginPanelControllerC::OnF1Pressed()
{
    // After a refusal the page stays open with its choices, ready for a correction.
    if (Activate()) {
        (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
    }
}

void BeginPanelControllerC::OnF2Pressed()
{
    // The panel is optional, so the key does nothing when no child was added.
    if (GetController(CONFIG_PANEL_ID) != nullptr) {
        // The child exists; a screen of its own: the panel's keys are not its.
        (void)SetActiveController(CONFIG_PANEL_ID, true, GUI::ParentKeysT::Hidden); // the child exists
    }
}

} // namespace ABL
