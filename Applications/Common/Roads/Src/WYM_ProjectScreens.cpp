/*
 * Drives the screens that list, make, edit and delete road projects. The list controller keeps one
 * page per device, and choosing a row fills its model and activates the project, or only hands the
 * choice over in combo box mode. The new and edit controllers work on models of their own, which
 * the list fills before it opens them, and both show the same two-page dialog. A store has a fixed
 * order: the pages write their lines into the model, the name is checked, and only then is the job
 * database touched. The list learns the outcome from the close code and, for a new project, the
 * Modified flag.
 */
#include "WYM_ProjectScreens.h"

#include "WYM_ConfigContainer.h"
#include "WYM_JobComboBox.h"
#include "WYM_JobConfig.h"
#include "WYM_RoadFunctions.h"

#include "GBL_DbErrorLog.h"

#include "appframe/ABL_ComboLineFactory.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_DatabaseListIterator.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_JobComboLine.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"

#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbJobRef.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/GUI_Services.h"

#include <memory>

namespace WYM {

namespace {

constexpr unsigned short TOK_NEW = 6364;
constexpr unsigned short TOK_EDIT = 6365;
constexpr unsigned short TOK_DELETE = 6500;
constexpr unsigned short TOK_QUIT = 6227;
constexpr unsigned short TOK_STORE = 6497;
constexpr unsigned short TOK_STORE_PROJECT = 384;
constexpr unsigned short TOK_KEY_CF_CARD = 386;
constexpr unsigned short TOK_KEY_MEMORY = 387;
constexpr unsigned short TOK_PROJECT = 381;
constexpr unsigned short TOK_PROJECTS = 382;
constexpr unsigned short TOK_NEW_PROJECT = 383;
constexpr unsigned short TOK_EDIT_PROJECT = 380;
constexpr unsigned short TOK_GENERAL_PAGE = 379;
constexpr unsigned short TOK_JOBS_PAGE = 423;
constexpr unsigned short TOK_LINE_DATA_JOB = 5702;
constexpr unsigned short TOK_LINE_MEAS_JOB = 409;
constexpr unsigned short TOK_LINE_DTM_JOB = 410;
constexpr unsigned short HELP_LIST = 371;
constexpr unsigned short HELP_PAGES = 378;
constexpr unsigned long MSG_CONFIRM_DELETE = 67;
constexpr int GAP = 8;
constexpr short JOBS_COLON_POSITION = 128; // pixels: room for the measurement job's label
// Also handed to the pages' OnDialogClosed by the store keys; the Jobs page takes its lines over
// on this code only.
constexpr long CODE_STORED = 1;
constexpr long CODE_NO_MODEL = 2;

// The page of the project tabbed dialogs shown last.
int g_projectPage = 0;

// `appId` says whose text `token` is: 0 for the keys with general texts, ROADS_TEXT_APP for those
// whose text belongs to these screens.
FKDef key(unsigned short appId, unsigned short token, GUI::FunctionKeyI* receiver)
{
    return FKDef(appId, token, FKDef::FLAG_ENABLED, receiver);
}

// The project database `info` names on `device`, opened on a connection of
// its own; null (having said why) when it cannot be.
struct OpenProjectT {
    // Declared ahead of the database so that it is destroyed after it: the database works on this
    // connection through a plain pointer.
    std::unique_ptr<ODM::DbConnectionC> connection;
    std::unique_ptr<ODM::DbDatabaseC> database;

    // Each call works on a new connection, apart from that of the current project. After a false
    // the connection may still be there, but `database` is null when opening it failed, so callers
    // must stop at false.
    bool Open(const ODM::DbDatabaseInfoC& info, eDevicesT device)
    {
        connection.reset(CreateJobDbConnection(device, 0));
        if (connection == nullptr) {
            return false;
        }
        try {
            database = std::make_unique<ODM::DbDatabaseC>(info.GetDatabaseName());
            database->UseConnection(connection.get());
            // Open gets a copy, so the caller's info stays as it was whatever Open does with it.
            ODM::DbDatabaseInfoC opened(info);
            database->Open(opened, ODM::AS_Read_Write);
            return true;
        } catch (const ODM::DbErrorC& error) {
            GBL::LogDbError(PROJECT_LOG_SOURCE, __LINE__, error);
            ABL::TransactionManagerC().HandleError(error, true);
            // Dropping the database that did not open leaves the destructor nothing to close.
            database.reset();
            return false;
        }
    }
    // Closing can throw, and an exception must not leave a destructor, so an error here is logged
    // but not shown. The status is asked first because only an open database is closed.
    ~OpenProjectT()
    {
        try {
            if (database != nullptr && database->GetAccessStatus() != ODM::AS_Not_Open) {
                database->Close();
            }
        } catch (const ODM::DbErrorC& error) {
            GBL::LogDbError(PROJECT_LOG_SOURCE, __LINE__, error);
        }
        // Released here while the connection still exists.
        database.reset();
    }
};

// Copies just the four fields the General page deals with; the sub kind and the time of the last
// activation in `into` stay as they are.
void copyJob(ODM::DbJobC& into, const ODM::DbJobC& from)
{
    into.SetName(from.GetName());
    into.SetCreator(from.GetCreator());
    into.SetClient(from.GetClient());
    into.SetComment(from.GetComment());
}

} // namespace

// ----- the list -----

ProjectMainDialogC::ProjectMainDialogC(eDevicesT device, ProjectModelC* model)
    : JobListDialogC(device, PROJECT_SUB_KIND), m_model(model)
{
    SetHelpTok(HELP_LIST, ROADS_TEXT_APP);
}

// Only the page of the model's initial device gets a name. With an initial project in the internal
// memory, the CF card page gets false and `name` is left untouched.
bool ProjectMainDialogC::GetInitialName(StringC& name) const
{
    if (m_model == nullptr || m_model->GetInitialDevice() != GetDevice()) {
        return false;
    }
    name = m_model->GetInitialName();
    return true;
}

void ProjectMainDialogC::OnRowAccepted()
{
    if (auto* owner = dynamic_cast<ProjectManagementControllerC*>(GetOwner())) {
        owner->OnF1Pressed(); // ENTER on a row chooses it
    }
}

// The device is settled first, then the model is made, because both pages are built on that same
// model. Without a device neither model nor pages nor keys exist, and OnControllerActivated then
// closes the screen with CODE_NO_MODEL.
ProjectManagementControllerC::ProjectManagementControllerC(bool comboBoxMode)
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    if (comboBoxMode) {
        SetInComboBoxMode();
    }
    eDevicesT device = GetCurrentProjectDevice();
    // Prefers the current project's device and falls back to the other one: with the current
    // project on a CF card that is no longer available, the list starts on the internal memory.
    m_hasDevice = AvailableDevice(GetCurrentProjectDevice(), device);
    if (!m_hasDevice) {
        return; // no device: the list stays empty
    }
    auto* model = new ProjectModelC();
    model->SetDevice(device);
    (void)SetModel(model); // the controller's model from now on
    auto* edit = new EditProjectControllerC();
    // An edit started from the list only stores the project; making it current is left to F1 of
    // the list.
    edit->SetActivate(false);
    (void)AddController(EDIT_PROJECT, edit, false); // ids of their own: never refused
    (void)AddController(NEW_PROJECT, new NewProjectControllerC(), false);
    (void)AddDialog(PAGE_MEMORY, new ProjectMainDialogC(ABL::AppSystemInfoC::DEVICE_INTERNAL_MEMORY, model), true);
    (void)AddDialog(PAGE_CF_CARD, new ProjectMainDialogC(ABL::AppSystemInfoC::DEVICE_CF_CARD, model), true);
    (void)SetActiveDialog(PageOf(device), false);
    SetFunctionKey(GUI::FK_F1, key(0, ABL::TOK_CONT, this));
    SetFunctionKey(GUI::FK_F2, key(0, TOK_NEW, this));
    SetFunctionKey(GUI::FK_F3, key(0, TOK_EDIT, this));
    SetFunctionKey(GUI::FK_F4, key(0, TOK_DELETE, this));
    SetFunctionKey(GUI::FK_SHF6, key(0, TOK_QUIT, this));
}

// Null after a construction without a device, as long as no model is set.
ProjectModelC* ProjectManagementControllerC::GetProjectModel() const { return dynamic_cast<ProjectModelC*>(GetModel()); }

// Follows the active dialog, so the answer changes with F6 and is null while no project page is
// active.
ProjectMainDialogC* ProjectManagementControllerC::GetMainDialog() const
{
    return dynamic_cast<ProjectMainDialogC*>(GetActiveDialog());
}

// Every device other than the internal memory counts as the CF card.
long ProjectManagementControllerC::PageOf(eDevicesT device)
{
    return device == ABL::AppSystemInfoC::DEVICE_INTERNAL_MEMORY ? PAGE_MEMORY : PAGE_CF_CARD;
}

// Switches to the device's page and reads it again, which makes it the common path of the first
// display and of F6. It changes the active dialog only; the model's device stays as it is.
void ProjectManagementControllerC::ShowPage(eDevicesT device)
{
    (void)SetActiveDialog(PageOf(device), true);
    ProjectMainDialogC* page = GetMainDialog();
    if (page == nullptr) {
        return;
    }
    page->ReadAgain(GetProjectModel() != nullptr ? GetProjectModel()->GetChosenName() : StringC());
    // A default project is made only when the page and the device's own listing are both empty. If
    // the page has 0 rows but the iterator counts 1 project database, nothing is made.
    if (page->GetList()->GetRowCount() == 0 && ABL::DatabaseListIteratorC(device, 0, PROJECT_SUB_KIND).GetItemCount() == 0) {
        if (CreateDefaultProject(device)) { // a failure was logged and shown
            page->ReadAgain(StringC());
        }
    }
}

void ProjectManagementControllerC::OnControllerActivated()
{
    ProjectModelC* model = GetProjectModel();
    if (model == nullptr) {
        (void)Close(CODE_NO_MODEL, false);
        return;
    }
    // In combo box mode the model keeps the device and names it was given; otherwise each
    // activation starts from the current project, if there is one.
    if (GetCurrentProjectDatabase() != nullptr && !IsInComboBoxMode()) {
        eDevicesT device = GetCurrentProjectDevice();
        if (!AvailableDevice(GetCurrentProjectDevice(), device)) {
            return;
        }
        model->SetDevice(device);
        // The initial device and name are what Shift-F6 puts back and what GetInitialName hands to
        // the page of that device.
        model->SetInitialDevice(device);
        model->SetChosenName(StringC(GetCurrentProjectInfo()->GetJobName()));
        model->SetInitialName(model->GetChosenName());
    }
    ShowPage(model->GetDevice());
    UpdateTitleAndKeys();
}

// Has to run after each change of page, since both the title and F6 depend on the page's device.
// Without an active page the current project's device stands in.
void ProjectManagementControllerC::UpdateTitleAndKeys()
{
    const ProjectMainDialogC* page = GetMainDialog();
    const eDevicesT device = page != nullptr ? page->GetDevice() : GetCurrentProjectDevice();
    SetTitleStr(StringC(ROADS_TEXT_APP, TOK_PROJECTS) + StringC(u" (") + DeviceName(device) + StringC(u")"));
    if (BothDevicesAvailable()) {
        // F6 names the device it leads to, not the one shown: on the memory page it carries the CF
        // card text.
        const bool memory = device == ABL::AppSystemInfoC::DEVICE_INTERNAL_MEMORY;
        SetFunctionKey(GUI::FK_F6, key(ROADS_TEXT_APP, memory ? TOK_KEY_CF_CARD : TOK_KEY_MEMORY, this));
    } else {
        HideFunctionKey(GUI::FK_F6);
    }
}

// Puts name, device and database info of the selected row into the model before anything else,
// because both the activation and the opener of a combo box list read them from there. An empty
// list does nothing.
void ProjectManagementControllerC::OnF1Pressed()
{
    ProjectMainDialogC* page = GetMainDialog();
    ProjectModelC* model = GetProjectModel();
    if (page == nullptr || model == nullptr || page->GetList()->GetRowCount() == 0 || page->GetJobs() == nullptr) {
        return;
    }
    model->SetChosenName(page->GetList()->GetSelectedStr());
    model->SetDevice(page->GetDevice());
    const ODM::DbDatabaseInfoC chosen = page->GetJobs()->GetDbDatabaseInfo();
    model->SetProjectInfo(&chosen);
    model->Modified(true);
    // A list opened from a combo box only reports the choice by its close code; the chosen project
    // is not activated here.
    if (IsInComboBoxMode()) {
        (void)WriteLogHeader(); // without a measurement job there is no header to write
        (void)Close(CODE_STORED, false);
        return;
    }
    long answer = 0;
    // When the activation fails the list stays open, and the user's Yes to its question leads
    // straight into editing the same row, where the jobs can be chosen anew.
    if (OpenAndActivateProject(model, &answer)) {
        (void)WriteLogHeader(); // a failure was logged and shown; the project stays open
        (void)Close(CODE_STORED, false);
    } else if (answer == GUI::MessageDialogC::MBR_YES) {
        OnF3Pressed(); // repair the project's jobs
    }
}

// Prepares the new screen's own model, not the list's: it starts on the device of the page shown
// and with the job data of the selected row.
void ProjectManagementControllerC::OnF2Pressed()
{
    auto* screen = dynamic_cast<NewProjectControllerC*>(GetController(NEW_PROJECT));
    ProjectMainDialogC* page = GetMainDialog();
    if (screen == nullptr || screen->GetProjectModel() == nullptr || page == nullptr) {
        return;
    }
    ProjectModelC* model = screen->GetProjectModel();
    model->SetDevice(page->GetDevice());
    if (page->GetList()->GetRowCount() > 0 && page->GetJobs() != nullptr) {
        const ODM::DbJobC selected = page->GetJobs()->GetDbJob();
        model->SetProjectJob(&selected); // its client is the new project's
    }
    // Clears the info left from an earlier use of the screen, so that the new project does not
    // begin with another one's database.
    model->SetProjectInfo(nullptr);
    // Has to be false at the start: OnActiveControllerClosed accepts a new project only when the
    // screen has set it to true.
    model->Modified(false);
    (void)SetActiveController(NEW_PROJECT, true, GUI::ParentKeysT::Hidden); // the list's keys are not the new screen's
}

// Also reached from OnF1Pressed when the user agrees to repair a project's jobs, so it takes
// everything from the selected row again and relies on nothing set before.
void ProjectManagementControllerC::OnF3Pressed()
{
    ProjectMainDialogC* page = GetMainDialog();
    ProjectModelC* model = GetProjectModel();
    auto* screen = dynamic_cast<EditProjectControllerC*>(GetController(EDIT_PROJECT));
    if (page == nullptr || model == nullptr || screen == nullptr || page->GetList()->GetRowCount() == 0) {
        return;
    }
    model->SetChosenName(page->GetList()->GetSelectedStr());
    model->SetDevice(page->GetDevice());
    ABL::DatabaseListIteratorC projects(page->GetDevice(), 0, PROJECT_SUB_KIND);
    // The row's name is looked up on the device afresh; a project that is no longer found there
    // opens no edit screen.
    if (!projects.Search(model->GetChosenName(), false)) {
        return;
    }
    const ODM::DbDatabaseInfoC found = projects.GetDbDatabaseInfo();
    const ODM::DbJobC job = projects.GetDbJob();
    ProjectModelC* edited = screen->GetProjectModel();
    // The edit screen gets copies in its own model. Its General page starts from them, and its
    // activation uses the database info to open the project and then reads the job record again.
    edited->SetProjectInfo(&found);
    edited->SetDevice(page->GetDevice());
    edited->SetProjectJob(&job);
    model->SetProjectInfo(&found);
    (void)SetActiveController(EDIT_PROJECT, true, GUI::ParentKeysT::Hidden);
}

// Nothing is released or deleted until the question is answered with Yes; any other answer leaves
// the list and the current project alone.
void ProjectManagementControllerC::OnF4Pressed()
{
    ProjectMainDialogC* page = GetMainDialog();
    if (page == nullptr || page->GetList()->GetRowCount() == 0) {
        return;
    }
    const StringC entry = page->GetList()->GetSelectedStr();
    const StringC question = StringC(ROADS_TEXT_APP, TOK_PROJECT) + StringC(u" ") + entry;
    if (ABL::ShowMessage(ABL::MsgDefC(MSG_CONFIRM_DELETE, 0, question)) != GUI::MessageDialogC::MBR_YES) {
        return;
    }
    // Must come before the deletion: the current project's database is held open, and it may be
    // the very one selected. It is released even when another project is deleted, so no project is
    // current afterwards.
    ReleaseCurrentProject();
    (void)page->GetList()->DeleteSelectedItem(); // a project held open elsewhere stays
    page->ReadAgain(StringC());
}

// Does not show the other page itself: it closes the present one with a code that names the
// target. From the memory page CODE_TO_CF_CARD reaches OnActiveDialogClosed, which calls ShowPage
// for the CF card.
void ProjectManagementControllerC::OnF6Pressed()
{
    ProjectMainDialogC* page = GetMainDialog();
    if (page == nullptr || !BothDevicesAvailable()) {
        return;
    }
    const bool memory = page->GetDevice() == ABL::AppSystemInfoC::DEVICE_INTERNAL_MEMORY;
    (void)page->Close(memory ? CODE_TO_CF_CARD : CODE_TO_MEMORY);
    UpdateTitleAndKeys();
}

void ProjectManagementControllerC::OnActiveDialogClosed(long id, long code)
{
    if (id == PAGE_MEMORY || id == PAGE_CF_CARD) {
        // Other close codes of a list page switch nothing; only the title and the keys are set
        // again.
        if (code == CODE_TO_CF_CARD || code == CODE_TO_MEMORY) {
            ShowPage(code == CODE_TO_CF_CARD ? ABL::AppSystemInfoC::DEVICE_CF_CARD
                                             : ABL::AppSystemInfoC::DEVICE_INTERNAL_MEMORY);
        }
        UpdateTitleAndKeys();
        return;
    }
    GUI::ControllerC::OnActiveDialogClosed(id, code);
}

// Puts the device and name of the start back and clears Modified, so that whoever shares the model
// does not take a row looked at in between for a choice.
void ProjectManagementControllerC::OnSHF6Pressed()
{
    if (ProjectModelC* model = GetProjectModel()) {
        model->SetDevice(model->GetInitialDevice());
        model->SetChosenName(model->GetInitialName());
        model->Modified(false);
    }
    (void)Close(GUI::EC_KEY_QUIT, false);
}

void ProjectManagementControllerC::OnActiveControllerClosed(long id, long code)
{
    // Quit in the new or edit screen leaves the project list as well, not just that screen.
    if (code == GUI::EC_KEY_QUIT) {
        (void)Close(GUI::EC_KEY_QUIT, false);
        return;
    }
    ProjectMainDialogC* page = dynamic_cast<ProjectMainDialogC*>(GetDialog(PageOf(GetProjectModel()->GetDevice())));
    if (id == NEW_PROJECT) {
        const auto* screen = dynamic_cast<NewProjectControllerC*>(GetController(NEW_PROJECT));
        const ProjectModelC* made = screen != nullptr ? screen->GetProjectModel() : nullptr;
        // Both signs are needed: the code says the screen was stored, the flag that a database was
        // really made.
        if (code == CODE_STORED && made != nullptr && made->IsModified()) {
            // The device can be changed on the General page, so the new project may lie on the
            // other device than the page F2 was pressed on. The list moves to that device and
            // reads it with the new name.
            GetProjectModel()->SetDevice(made->GetDevice());
            (void)SetActiveDialog(PageOf(made->GetDevice()), true);
            UpdateTitleAndKeys();
            if (auto* shown = GetMainDialog()) {
                shown->ReadAgain(StringC(made->GetProjectInfo().GetJobName()));
            }
            return;
        }
    } else if (id == EDIT_PROJECT) {
        auto* screen = dynamic_cast<EditProjectControllerC*>(GetController(EDIT_PROJECT));
        if (ProjectModelC* edited = screen != nullptr ? screen->GetProjectModel() : nullptr) {
            // Done however the screen was left, so that the next edit does not inherit a rename
            // from this one.
            edited->GetRename().Reset();
            if (code == CODE_STORED && page != nullptr) {
                // The name comes from the edited model, because a rename makes the name the row
                // had before useless for finding it.
                page->ReadAgain(StringC(edited->GetProjectInfo().GetJobName()));
            }
        }
    }
    if (page != nullptr) {
        (void)SetActiveDialog(page->GetId(), true);
    }
    UpdateTitleAndKeys();
}

void ProjectManagementControllerC::OnControllerClosed(long code)
{
    // Observers of the project subject get the close code as the event's value, and get it before
    // the base class handles the close.
    GetProjectSubject()->Notify(EVENT_PROJECT_LIST_CLOSED, static_cast<unsigned long>(code));
    GUI::ControllerC::OnControllerClosed(code);
}

// ----- the tabbed dialog and its pages -----

ProjectTabbedDialogC::ProjectTabbedDialogC(int mode, ProjectModelC* model)
    : m_mode(mode), m_model(model), m_general(new ProjectGeneralDialogC(mode, model)),
      m_jobs(new ProjectJobsDialogC(model))
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    m_general->SetId(1);
    m_jobs->SetId(2);
    (void)AddPage(m_general, TOK_GENERAL_PAGE); // pages of their own ids: never refused
    (void)AddPage(m_jobs, TOK_JOBS_PAGE);
}

// Runs on the first display and again on each return from a list opened from a line. `m_open`
// tells the two apart: marking the pages fresh a second time would let the model overwrite what
// was entered meanwhile.
void ProjectTabbedDialogC::OnDialogActivated()
{
    SetCaptionTok(ROADS_CAPTION_TOKEN);
    if (m_mode == JobGeneralPageC::MODE_EDIT && m_model != nullptr) {
        SetTitleStr(StringC(ROADS_TEXT_APP, TOK_EDIT_PROJECT) + StringC(u": ") +
                    StringC(m_model->GetProjectInfo().GetJobName()));
    }
    if (m_open) {
        return; // back from a list opened from one of its lines
    }
    m_open = true;
    m_general->MarkFresh();
    m_jobs->MarkFresh();
    (void)SelectPage(m_mode == JobGeneralPageC::MODE_EDIT ? g_projectPage : 0);
}

// Besides a real close, the store keys call this directly to make the pages write into the model
// while the dialog is still shown, so it must stand being called more than once.
void ProjectTabbedDialogC::OnDialogClosed(long code)
{
    m_open = false;
    for (int i = 0; i < GetPageCount(); ++i) {
        // Each page is told, whether it was shown or not; the pages decide by their fresh state
        // what they may write.
        GetDialogAtTabIndex(i)->OnDialogClosed(code);
    }
    // Without an active page the index is negative and 0 is kept instead. Both modes store the
    // page here, but only an edit starts on it.
    g_projectPage = GetActivePage() >= 0 ? GetActivePage() : 0;
}

// Only the General page has input to check. It is brought to the front before the focus is set,
// since the failing line may be on a page that is hidden behind the Jobs page.
bool ProjectTabbedDialogC::Validate()
{
    GUI::BaseCtrlC* failed = nullptr;
    if (GetDialogAtTabIndex(0)->ValidateInput(failed) != GUI::InputValidationC::IV_Valid) {
        (void)SelectPage(0);
        if (failed != nullptr) {
            (void)GetDialogAtTabIndex(0)->SetFocusCtrl(failed);
        }
        return false;
    }
    return true;
}

ProjectGeneralDialogC::ProjectGeneralDialogC(int mode, ProjectModelC* model)
    : JobGeneralPageC(mode, GAP, HELP_PAGES, ROADS_TEXT_APP), m_model(model)
{
}

void ProjectGeneralDialogC::OnDialogActivated()
{
    if (m_model != nullptr) {
        ShowJobOnce(m_model->GetProjectInfo(), m_model->GetProjectJob(), m_model->GetDevice());
    }
    JobGeneralPageC::OnDialogActivated();
}

void ProjectGeneralDialogC::OnDialogClosed(long code)
{
    // A page still fresh was never filled from the model, so taking its lines would replace the
    // model's values with blank ones. The close code plays no part: the lines are taken on a quit
    // too.
    if (m_model != nullptr && !IsFresh()) {
        // The info is changed as a copy and set back, as the model hands it out read-only; the job
        // and the rename are changed in the model directly.
        ODM::DbDatabaseInfoC info(m_model->GetProjectInfo());
        TakeLines(info, m_model->GetProjectJob(), m_model->GetRename());
        m_model->SetProjectInfo(&info);
        m_model->SetDevice(GetDevice());
    }
    JobGeneralPageC::OnDialogClosed(code);
}

// Checks what the model's rename holds, not the lines themselves, so OnDialogClosed has to run
// first, as both store keys do.
GUI::InputValidationC::ResultT ProjectGeneralDialogC::ValidateInput(GUI::BaseCtrlC*& failed)
{
    if (m_model == nullptr) {
        return GUI::InputValidationC::IV_Valid;
    }
    return CheckName(m_model->GetDevice(), PROJECT_SUB_KIND, m_model->GetRename(), failed);
}

ProjectJobsDialogC::ProjectJobsDialogC(ProjectModelC* model) : m_model(model)
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    SetColonPosLong(JOBS_COLON_POSITION);
    // Makes a line through the registered factory, or a plain one when the factory gives none, and
    // appends it to `m_jobLines`. The order of the calls fixes the indexes used elsewhere: 0 data,
    // 1 measurement, 2 DTM.
    const auto frameworkLine = [this](long kind, long id, unsigned short caption) {
        GUI::ComboLineCtrlC* line = ABL::ComboLineFactoryContainerC::Instance()->CreateComboLineCtrl(kind, nullptr, 0);
        if (line == nullptr) { // the framework's lines are not registered
            line = kind == ABL::COMBO_LINE_DTM_JOB ? new ABL::DtmJobComboLineC() : new ABL::JobComboLineC();
        }
        line->SetId(id);
        line->SetTextTok(caption, ROADS_TEXT_APP);
        (void)AddCtrl(line);
        m_jobLines.push_back(line);
    };
    frameworkLine(ABL::COMBO_LINE_USAGE_JOB, LINE_DATA_JOB, TOK_LINE_DATA_JOB);
    // The plain line made as a fallback is no usage line, so the cast gives null and no usage is
    // set.
    if (auto* data = dynamic_cast<ABL::UsageJobComboLineC*>(m_jobLines.back())) {
        (void)data->SetUsage(ABL::UsageJobComboLineC::USAGE_DATA_JOB);
    }
    frameworkLine(ABL::COMBO_LINE_JOB, LINE_MEAS_JOB, TOK_LINE_MEAS_JOB);
    (void)InsertEmptyLine(GAP);
    const ConfigContainerC* configs = ConfigContainerC::Instance();
    for (int i = 0; i < configs->GetConfigCount(); ++i) {
        const JobConfigI* job = configs->GetConfigByIndex(i)->GetJobConfig();
        if (GUI::ComboLineCtrlC* line = job != nullptr ? job->CreateComboLine() : nullptr) {
            // The id follows the configuration's index, not the number of lines: if only
            // configurations 0 and 2 have a job line, their ids are LINE_FIRST_SUB_JOB and
            // LINE_FIRST_SUB_JOB + 2.
            line->SetId(LINE_FIRST_SUB_JOB + i);
            (void)AddCtrl(line);
            m_subJobLines.push_back(line);
        }
    }
    // Added after the sub-applications' lines so that it stands last on the page, yet it is still
    // index 2 of `m_jobLines`.
    frameworkLine(ABL::COMBO_LINE_DTM_JOB, LINE_DTM_JOB, TOK_LINE_DTM_JOB);
    SetHelpTok(HELP_PAGES, ROADS_TEXT_APP);
}

void ProjectJobsDialogC::OnDialogActivated()
{
    // The lines are filled once per opening of the dialog; switching pages or returning from a job
    // list keeps what was chosen.
    if (m_model != nullptr && m_fresh) {
        m_fresh = false;
        ShowJobs();
    }
    GUI::StandardDialogC::OnDialogActivated();
}

void ProjectJobsDialogC::ShowJobs()
{
    {
        RoadJobContextC& context = m_model->GetJobContext();
        const struct {
            GUI::ComboLineCtrlC* line;
            const ODM::DbDatabaseInfoC* job;
            eDevicesT device;
            // Whether an empty name is selected too. The DTM line must be able to show that the
            // project has no DTM job, while the data and measurement lines keep their own choice
            // when the project names none.
            bool always;
        } shown[] = {
            {m_jobLines[0], context.GetDataJobInfo(), context.GetDataJobDevice(), false},
            {m_jobLines[1], context.GetMeasJobInfo(), context.GetMeasJobDevice(), false},
            {m_jobLines[2], context.GetDTMJobInfo(), context.GetDTMJobDevice(), true},
        };
        for (const auto& entry : shown) {
            auto* line = dynamic_cast<ABL::JobComboLineC*>(entry.line);
            const StringC name = StringC(entry.job->GetJobName());
            if (line != nullptr && (entry.always || !name.IsEmpty())) {
                line->SetDevice(entry.device);
                (void)line->SelectJob(name); // a job the device lacks leaves the line's choice
            }
        }
        (void)ActivateComboBoxDynCtrls(); // the sub-applications' jobs as their configurations have them
    }
}

// Acts on a store only. A page never shown whose project already names a measurement job stays
// fresh, so the jobs in the context are kept untouched. If no measurement job is named, as in a
// new project stored straight from the General page, the lines are filled first and then taken
// like chosen ones.
void ProjectJobsDialogC::OnDialogClosed(long code)
{
    if (code == CODE_STORED && m_model != nullptr && m_fresh &&
        StringC(m_model->GetJobContext().GetMeasJobInfo()->GetJobName()).IsEmpty()) {
        ShowJobs(); // a project stored before its Jobs page was shown takes the page's defaults
        m_fresh = false;
    }
    if (code == CODE_STORED && m_model != nullptr && !m_fresh) {
        RoadJobContextC& context = m_model->GetJobContext();
        using SetterT = void (RoadJobContextC::*)(const ODM::DbDatabaseInfoC*, eDevicesT);
        // In the order of `m_jobLines`, since both are walked with one index: swapping two entries
        // would store, say, the data job as the measurement job.
        const SetterT setters[] = {&RoadJobContextC::SetDataJob, &RoadJobContextC::SetMeasJob,
                                   &RoadJobContextC::SetDTMJob};
        for (std::size_t i = 0; i < m_jobLines.size(); ++i) {
            auto* line = dynamic_cast<ABL::JobComboLineC*>(m_jobLines[i]);
            if (line == nullptr) {
                continue;
            }
            ODM::DbDatabaseInfoC chosen;
            if (!line->GetSelectedJob(chosen)) {
                // Passing an empty info clears the job in the context; leaving the entry out would
                // keep the earlier one.
                chosen = ODM::DbDatabaseInfoC(); // no job on the device: none
            }
            (context.*setters[i])(&chosen, line->GetDevice());
        }
        for (GUI::ComboLineCtrlC* line : m_subJobLines) {
            if (auto* jobLine = dynamic_cast<JobComboLineC*>(line); jobLine != nullptr && jobLine->GetJobComboBox()) {
                // These choices go into the job configurations rather than the context's three
                // jobs. It has to happen before the context's Write, which stores the
                // configurations' jobs with the project.
                jobLine->GetJobComboBox()->ApplyToJobConfig();
            }
        }
    }
    GUI::StandardDialogC::OnDialogClosed(code);
}

// ----- new and edit project -----

NewProjectControllerC::NewProjectControllerC()
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    SetTitleTok(ROADS_TEXT_APP, TOK_NEW_PROJECT);
    // Controller and dialog share this model: what the pages write into it is what OnF1Pressed
    // stores.
    auto* model = new ProjectModelC();
    (void)SetModel(model);
    (void)AddDialog(0, new ProjectTabbedDialogC(JobGeneralPageC::MODE_NEW, model), true);
    (void)SetActiveDialog(0, false);
    // F2 to F5 do nothing here: the screen defines only these two.
    SetFunctionKey(GUI::FK_F1, key(0, TOK_STORE, this));
    SetFunctionKey(GUI::FK_SHF6, key(0, TOK_QUIT, this));
}

ProjectModelC* NewProjectControllerC::GetProjectModel() const { return dynamic_cast<ProjectModelC*>(GetModel()); }

// Gathers and checks the input first, so a refused name leaves the device untouched. All the
// database work then runs inside CreateJobDatabase, which calls the lambda on the open database
// and commits or removes the whole.
void NewProjectControllerC::OnF1Pressed()
{
    auto* dialog = dynamic_cast<ProjectTabbedDialogC*>(GetDialog(0));
    ProjectModelC* model = GetProjectModel();
    if (dialog == nullptr || model == nullptr) {
        return;
    }
    dialog->OnDialogClosed(CODE_STORED); // the pages write into the model
    if (!dialog->Validate()) {
        return;
    }
    // A copy, because CreateJobDatabase writes the database name into it. The model gets it only
    // after success, so a failed store does not leave it naming a database that was removed.
    ODM::DbDatabaseInfoC info(model->GetProjectInfo());
    const StringC name = StringC(info.GetJobName());
    const ODM::DbJobC job = model->GetProjectJob();
    const bool made = CreateJobDatabase(info, model->GetDevice(), PROJECT_SUB_KIND, PROJECT_LOG_SOURCE,
                                        [&](ODM::DbDatabaseC& database) {
                                            ODM::DbJobRefC record = database.GetJobObject();
                                            record->SetName(name.c_str());
                                            record->SetCreator(job.GetCreator());
                                            record->SetClient(job.GetClient());
                                            record->SetComment(job.GetComment());
                                            // 0 stands for a project never activated, which fits
                                            // the Write(true) below that does not stamp it.
                                            record->SetInterseptionCircle(0.0);
                                            // The project lists look for this sub kind; without it
                                            // the new database would not show up in them.
                                            record->SetSubKind(ODM::DbJobC::SubKindT(PROJECT_SUB_KIND));
                                            // Attached for the time of the write only: the
                                            // database belongs to CreateJobDatabase, while the
                                            // context lives on with the model.
                                            model->GetJobContext().AttachDatabase(&database);
                                            const bool written = model->GetJobContext().Write(true);
                                            model->GetJobContext().AttachDatabase(nullptr);
                                            // False makes CreateJobDatabase fail and remove the
                                            // database it made.
                                            return written;
                                        });
    if (!made) {
        return; // said why; the screen stays
    }
    model->SetProjectInfo(&info);
    // Together with CODE_STORED this tells the list to go to the new project.
    model->Modified(true);
    (void)Close(CODE_STORED, false);
}

void NewProjectControllerC::OnSHF6Pressed()
{
    if (ProjectModelC* model = GetProjectModel()) {
        model->Modified(false);
    }
    (void)Close(GUI::EC_KEY_QUIT, false);
}

EditProjectControllerC::EditProjectControllerC()
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    SetTitleTok(ROADS_TEXT_APP, TOK_EDIT_PROJECT);
    (void)SetModel(new ProjectModelC());
}

ProjectModelC* EditProjectControllerC::GetProjectModel() const { return dynamic_cast<ProjectModelC*>(GetModel()); }

// The dialog is built here and not in the constructor, so it gets the model the controller holds
// at this point.
void EditProjectControllerC::OnInitController()
{
    (void)AddDialog(0, new ProjectTabbedDialogC(JobGeneralPageC::MODE_EDIT, GetProjectModel()), true);
    (void)SetActiveDialog(0, false);
    SetFunctionKey(GUI::FK_F1, key(ROADS_TEXT_APP, TOK_STORE_PROJECT, this));
}

// Loads the project from its database into the model before the base class activates the dialog,
// because the pages take their lines from the model at their first display. When opening or
// reading fails the base class is not called.
void EditProjectControllerC::OnControllerActivated()
{
    ProjectModelC* model = GetProjectModel();
    if (model == nullptr) {
        return;
    }
    OpenProjectT project;
    if (!project.Open(model->GetProjectInfo(), model->GetDevice())) {
        return;
    }
    ABL::TransactionManagerC transaction;
    try {
        RoadJobContextC& context = model->GetJobContext();
        context.AttachDatabase(project.database.get());
        const bool read = context.Read(); // the sub-applications' jobs from the project too
        transaction.Begin(true, false);
        ODM::DbJobRefC job = project.database->GetJobObject();
        // The record as stored replaces the copy the list handed over.
        copyJob(model->GetProjectJob(), *job.operator->());
        transaction.Commit();
        // The context outlives `project`, whose database goes at the end of this method; a pointer
        // left behind would dangle. The error path below detaches for the same reason.
        context.AttachDatabase(nullptr);
        if (!read) {
            return;
        }
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(PROJECT_LOG_SOURCE, __LINE__, error);
        transaction.HandleError(error, true);
        model->GetJobContext().AttachDatabase(nullptr);
        return;
    }
    GUI::ControllerC::OnControllerActivated();
}

// Writes the job record and the project's jobs under one transaction. Any failure returns with the
// screen still open and Modified not yet set.
void EditProjectControllerC::OnF1Pressed()
{
    auto* dialog = dynamic_cast<ProjectTabbedDialogC*>(GetDialog(0));
    ProjectModelC* model = GetProjectModel();
    if (dialog == nullptr || model == nullptr) {
        return;
    }
    dialog->OnDialogClosed(CODE_STORED);
    if (!dialog->Validate()) {
        return;
    }
    {
        // The braces end the hourglass and close the project's database and connection before
        // OpenAndActivateProject below opens the project again.
        const GUI::HourGlasC busy(true);
        OpenProjectT project;
        if (!project.Open(model->GetProjectInfo(), model->GetDevice())) {
            return;
        }
        ABL::TransactionManagerC transaction;
        try {
            transaction.Begin(true, false);
            ODM::DbJobRefC job = project.database->GetJobObject();
            const ODM::DbJobC& edited = model->GetProjectJob();
            // The name is taken from the project info and not from the edited job, since the info
            // is where the new and edit screens keep it.
            job->SetName(model->GetProjectInfo().GetJobName());
            job->SetCreator(edited.GetCreator());
            job->SetClient(edited.GetClient());
            job->SetComment(edited.GetComment());
            RoadJobContextC& context = model->GetJobContext();
            // Attaching makes the application record when the database has none, so it has to stay
            // between Begin and Commit.
            context.AttachDatabase(project.database.get());
            const bool written = context.Write(false); // stamped: the project was just worked on
            context.AttachDatabase(nullptr);
            if (!written) {
                return;
            }
            transaction.Commit();
        } catch (const ODM::DbErrorC& error) {
            GBL::LogDbError(PROJECT_LOG_SOURCE, __LINE__, error);
            transaction.HandleError(error, true);
            model->GetJobContext().AttachDatabase(nullptr);
            return;
        }
    }
    model->Modified(true);
    // Opened from the list, the screen closes once the project is stored. With activation on, it
    // closes only if the project could also be made current; otherwise it stays, though the store
    // is already committed.
    if (!m_activate || OpenAndActivateProject(model, nullptr)) {
        (void)WriteLogHeader(); // a failure was logged and shown; the project stays open
        (void)Close(CODE_STORED, false);
    }
}

} // namespace WYM
