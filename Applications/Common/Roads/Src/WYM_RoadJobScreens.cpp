/*
 * Lets the user choose, create, edit and delete road jobs, with one list page per storage device.
 * The list controller shares a JobsModelC with both pages; a new or edit screen works on its own
 * RoadJobModelC, and its close code tells the list which page and row to show next. In those
 * screens the page input first moves into the model, is then validated and only then written to a
 * database. The edit screen keeps its database open from activation to closing, and the layer list
 * and layer viewer borrow it by raw pointer, so it must outlive their use of it.
 */
#include "WYM_RoadJobScreens.h"

#include "WYM_ConfigContainer.h"
#include "WYM_JobConfig.h"
#include "WYM_LayerViewer.h"
#include "WYM_RoadFunctions.h"

#include "GBL_DbErrorLog.h"

#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_DatabaseListIterator.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"

#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbJobRef.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/GUI_Services.h"
#include "utilkit/UTL_Format.h"

namespace WYM {

namespace {

constexpr const char* ROAD_JOB_SOURCE = "WYM_RoadJobManagement";
constexpr const char* ROAD_JOB_DIALOGS_SOURCE = "WYM_RoadJobManagementDlgs";
constexpr unsigned short TOK_KEY_NEW = 6364;
constexpr unsigned short TOK_KEY_EDIT = 6365;
constexpr unsigned short TOK_KEY_DELETE = 6500;
constexpr unsigned short TOK_KEY_QUIT = 6227;
constexpr unsigned short TOK_KEY_STORE = 6497;
constexpr unsigned short TOK_KEY_TO_CF_CARD = 5631;
constexpr unsigned short TOK_KEY_TO_MEMORY = 5632;
constexpr unsigned short TOK_ROAD_JOB = 407;
constexpr unsigned short TOK_ROAD_JOBS = 408;
constexpr unsigned short TOK_NEW_ROAD_JOB = 405;
constexpr unsigned short TOK_EDIT_ROAD_JOB = 406;
constexpr unsigned short TOK_GENERAL = 379;
constexpr unsigned short TOK_LAYERS = 340;
constexpr unsigned short TOK_COLUMN_NAME = 372;
constexpr unsigned short TOK_COLUMN_LINES = 510;
constexpr unsigned short ROAD_JOB_HELP_LIST = 404;
constexpr unsigned short ROAD_JOB_HELP_PAGES = 378;
constexpr unsigned long MSG_DELETE_ROAD_JOB = 67;
constexpr long CODE_DONE = 1;
constexpr long CODE_WITHOUT_MODEL = 2;
// Has the same value as CODE_WITHOUT_MODEL, so whoever receives the close code cannot tell an
// empty list from a list without a model.
constexpr long CODE_WITHOUT_CHOICE = 2;
// Passed to the tabbed dialog's OnDialogClosed when F1 needs the page input in the model although
// the dialog stays open.
constexpr long CODE_CLOSED_PAGES = -1;
constexpr long COLUMN_LAYER = 0;
constexpr long COLUMN_LINES = 1;

// The page of the road job tabbed dialogs shown last.
int g_roadJobPage = 0;

FKDef roadKey(unsigned short appId, unsigned short token, GUI::FunctionKeyI* receiver)
{
    return FKDef(appId, token, FKDef::FLAG_ENABLED, receiver);
}

// Without an active job configuration the list still works, on the road job sub kind.
long subKindOfList()
{
    const JobConfigI* job = GetActiveJobMgmtJobConfig();
    return job != nullptr ? job->GetJobSubKind() : RoadJobConfigC::ROAD_JOB_SUB_KIND;
}

// Only these four fields travel between jobs; the sub kind is not among them, which is why the new
// road job screen sets it separately.
void copyJobFields(ODM::DbJobC& into, const ODM::DbJobC& from)
{
    into.SetName(from.GetName());
    into.SetCreator(from.GetCreator());
    into.SetClient(from.GetClient());
    into.SetComment(from.GetComment());
}

} // namespace

// Null without an active job management configuration or when that has no job configuration;
// callers have to test for it.
JobConfigI* GetActiveJobMgmtJobConfig()
{
    ConfigI* config = ConfigContainerC::Instance()->GetActiveJobMgmtConfig();
    return config != nullptr ? config->GetJobConfig() : nullptr;
}

// The initial device is copied from m_device, so m_device must be declared before it in the class:
// members are initialised in order of declaration.
JobsModelC::JobsModelC()
    : m_device(ABL::AppSystemInfoC::Instance()->GetDefaultDevice()), m_initialDevice(m_device)
{
}

// Starts from the active job: its info, its device and the descriptive fields from its database.
// If the job cannot be opened, info and device are kept and the descriptive fields stay at their
// defaults.
RoadJobModelC::RoadJobModelC() : m_device(ABL::AppSystemInfoC::Instance()->GetDefaultDevice())
{
    JobConfigI* job = GetActiveJobMgmtJobConfig();
    if (job == nullptr) {
        return;
    }
    m_info = job->GetJobInfo();
    m_device = job->GetJobDevice();
    // Remembered so that a job already open is left open, while one opened only for this read is
    // closed again at the end.
    const bool wasOpen = job->GetJobDatabase() != nullptr;
    if (!wasOpen && !job->Open()) {
        return;
    }
    if (ODM::DbDatabaseC* database = job->GetJobDatabase()) {
        m_info = job->GetJobInfo(); // with the database name Open found
        ABL::TransactionManagerC transaction;
        try {
            // The job object belongs to the database, so its fields are copied within the
            // transaction and the model keeps no reference to it.
            transaction.Begin(true, false);
            copyJobFields(m_job, *database->GetJobObject().operator->());
            transaction.Commit();
        } catch (const ODM::DbErrorC& error) {
            transaction.HandleError(error, true);
        }
    }
    if (!wasOpen) {
        (void)job->Close(); // a failed close was logged
    }
}

// A null job is ignored and keeps the fields already held.
void RoadJobModelC::SetJob(const ODM::DbJobC* job)
{
    if (job != nullptr) {
        copyJobFields(m_job, *job);
    }
}

// ----- the list -----

RoadJobMainDialogC::RoadJobMainDialogC(eDevicesT device, JobsModelC* model)
    : JobListDialogC(device, subKindOfList()), m_model(model)
{
    SetHelpTok(ROAD_JOB_HELP_LIST, 0);
}

// Only the page of the device the choice started on offers the initial name; the other page
// answers false and leaves the argument untouched.
bool RoadJobMainDialogC::GetInitialName(StringC& name) const
{
    if (m_model == nullptr || m_model->GetInitialDevice() != GetDevice()) {
        return false;
    }
    name = m_model->GetInitialName();
    return true;
}

void RoadJobMainDialogC::OnRowAccepted()
{
    if (auto* owner = dynamic_cast<RoadJobManagementControllerC*>(GetOwner())) {
        owner->OnF1Pressed(); // ENTER on a row takes it
    }
}

RoadJobManagementControllerC::RoadJobManagementControllerC(eDevicesT device, bool comboBoxMode) : m_device(device)
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    if (comboBoxMode) {
        SetInComboBoxMode();
    }
    // Leaving here means that no model is set. OnControllerActivated recognises this and closes
    // the screen with CODE_WITHOUT_MODEL.
    if (!AvailableDevice(device, m_device)) {
        return; // no device: the list stays empty
    }
    // One model serves the controller and both pages, so a choice made on either page ends up in
    // the same place.
    auto* model = new JobsModelC();
    (void)SetModel(model);
    (void)AddController(NEW_ROAD_JOB, new NewRoadJobControllerC(), false); // an id of its own: never refused
    (void)AddDialog(PAGE_MEMORY, new RoadJobMainDialogC(ABL::AppSystemInfoC::DEVICE_INTERNAL_MEMORY, model), true);
    (void)AddDialog(PAGE_CF_CARD, new RoadJobMainDialogC(ABL::AppSystemInfoC::DEVICE_CF_CARD, model), true);
    (void)SetActiveDialog(PageOf(m_device), false);
    SetFunctionKey(GUI::FK_F1, roadKey(0, ABL::TOK_CONT, this));
    SetFunctionKey(GUI::FK_F2, roadKey(0, TOK_KEY_NEW, this));
    SetFunctionKey(GUI::FK_F3, roadKey(0, TOK_KEY_EDIT, this));
    SetFunctionKey(GUI::FK_F4, roadKey(0, TOK_KEY_DELETE, this));
    SetFunctionKey(GUI::FK_SHF6, roadKey(0, TOK_KEY_QUIT, this));
}

JobsModelC* RoadJobManagementControllerC::GetJobsModel() const { return dynamic_cast<JobsModelC*>(GetModel()); }

RoadJobMainDialogC* RoadJobManagementControllerC::GetMainDialog() const
{
    return dynamic_cast<RoadJobMainDialogC*>(GetActiveDialog());
}

// Anything other than internal memory is shown on the CF card page.
long RoadJobManagementControllerC::PageOf(eDevicesT device)
{
    return device == ABL::AppSystemInfoC::DEVICE_INTERNAL_MEMORY ? PAGE_MEMORY : PAGE_CF_CARD;
}

void RoadJobManagementControllerC::OnControllerActivated()
{
    JobsModelC* model = GetJobsModel();
    if (model == nullptr) {
        (void)Close(CODE_WITHOUT_MODEL, false);
        return;
    }
    // In combo box mode the device already in the model stands. Otherwise the constructor's device
    // becomes both the current and the initial one, which is what OnSHF6Pressed goes back to.
    if (!IsInComboBoxMode()) {
        model->SetDevice(m_device);
        model->SetInitialDevice(m_device);
    }
    (void)SetActiveDialog(PageOf(model->GetDevice()), false);
    if (RoadJobMainDialogC* page = dynamic_cast<RoadJobMainDialogC*>(GetDialog(PageOf(model->GetDevice())))) {
        // Reading with the chosen name lets the list come up on the job that was chosen before.
        page->ReadAgain(model->GetChosenName());
    }
    UpdateTitleAndKeys();
}

void RoadJobManagementControllerC::UpdateTitleAndKeys()
{
    const RoadJobMainDialogC* page = GetMainDialog();
    const eDevicesT device = page != nullptr ? page->GetDevice() : m_device;
    SetTitleStr(StringC(ROADS_TEXT_APP, TOK_ROAD_JOBS) + StringC(u" (") + DeviceName(device) + StringC(u")"));
    const bool memory = device == ABL::AppSystemInfoC::DEVICE_INTERNAL_MEMORY;
    // F6 names the place it leads to, not the one shown: the memory page offers the CF card and
    // the card page offers the memory. It therefore has to be set again after each page change.
    SetFunctionKey(GUI::FK_F6, roadKey(ROADS_TEXT_APP, memory ? TOK_KEY_TO_CF_CARD : TOK_KEY_TO_MEMORY, this));
}

// Takes the selected row into the shared model and closes with CODE_DONE. An empty list closes
// with CODE_WITHOUT_CHOICE and leaves the model as it was.
void RoadJobManagementControllerC::OnF1Pressed()
{
    RoadJobMainDialogC* page = GetMainDialog();
    JobsModelC* model = GetJobsModel();
    if (page == nullptr || page->GetList()->GetRowCount() == 0) {
        (void)Close(CODE_WITHOUT_CHOICE, false); // nothing to take: no choice
        return;
    }
    if (model != nullptr && page->GetJobs() != nullptr) {
        model->SetChosenName(page->GetList()->GetSelectedStr());
        model->SetDevice(page->GetDevice());
        // A local copy whose address is needed only for the call on the next line.
        const ODM::DbDatabaseInfoC chosen = page->GetJobs()->GetDbDatabaseInfo();
        model->SetJobInfo(&chosen);
        model->Modified(true);
    }
    (void)Close(CODE_DONE, false);
}

// The new road job screen is made once in the constructor and reused, so its model is prepared
// again here at each opening.
void RoadJobManagementControllerC::OnF2Pressed()
{
    auto* screen = dynamic_cast<NewRoadJobControllerC*>(GetController(NEW_ROAD_JOB));
    RoadJobMainDialogC* page = GetMainDialog();
    RoadJobModelC* model = screen != nullptr ? screen->GetRoadJobModel() : nullptr;
    if (model == nullptr || page == nullptr) {
        return;
    }
    model->SetDevice(page->GetDevice());
    if (page->GetList()->GetRowCount() > 0 && page->GetJobs() != nullptr) {
        const ODM::DbJobC selected = page->GetJobs()->GetDbJob();
        model->SetJob(&selected); // its client is the new road job's
    }
    model->SetJobInfo(nullptr);
    // Cleared so that IsModified is true afterwards only if this showing really created a road
    // job; OnActiveControllerClosed tests it.
    model->Modified(false);
    (void)SetActiveController(NEW_ROAD_JOB, true, GUI::ParentKeysT::Hidden); // the list's keys are not the new screen's
}

void RoadJobManagementControllerC::OnF3Pressed()
{
    RoadJobMainDialogC* page = GetMainDialog();
    JobsModelC* model = GetJobsModel();
    if (page == nullptr || model == nullptr || page->GetList()->GetRowCount() == 0) {
        return;
    }
    // Stored before the edit starts because OnActiveControllerClosed takes its page and row from
    // these values when the screen closes with neither CODE_DONE nor the quit code.
    model->SetChosenName(page->GetList()->GetSelectedStr());
    model->SetDevice(page->GetDevice());
    ABL::DatabaseListIteratorC jobs(page->GetDevice(), 0, subKindOfList());
    if (!jobs.Search(model->GetChosenName(), false)) {
        return;
    }
    // A fresh screen is made for each edit, and the old one under this id is destroyed first to
    // free the id. If AddController refuses the new one, it still belongs to this method.
    auto* screen = new EditRoadJobControllerC();
    (void)DestroyController(EDIT_ROAD_JOB);
    if (!AddController(EDIT_ROAD_JOB, screen, false)) {
        delete screen;
        return;
    }
    // Info and job are copied from the iterator's current record, so the edit model does not
    // depend on the iterator, which ends with this method.
    const ODM::DbDatabaseInfoC found = jobs.GetDbDatabaseInfo();
    const ODM::DbJobC job = jobs.GetDbJob();
    RoadJobModelC* edited = screen->GetRoadJobModel();
    edited->SetJobInfo(&found);
    edited->SetDevice(page->GetDevice());
    edited->SetJob(&job);
    model->SetJobInfo(&found);
    (void)SetActiveController(EDIT_ROAD_JOB, true, GUI::ParentKeysT::Hidden); // added just above
}

void RoadJobManagementControllerC::OnF4Pressed()
{
    RoadJobMainDialogC* page = GetMainDialog();
    if (page == nullptr || page->GetList()->GetRowCount() == 0) {
        return;
    }
    const StringC question = StringC(ROADS_TEXT_APP, TOK_ROAD_JOB) + StringC(u" ") + page->GetList()->GetSelectedStr();
    // Any answer other than yes, including closing the box in another way, deletes nothing.
    if (ABL::ShowMessage(ABL::MsgDefC(MSG_DELETE_ROAD_JOB, 0, question)) != GUI::MessageDialogC::MBR_YES) {
        return;
    }
    (void)page->GetList()->DeleteSelectedItem(); // a road job held open stays
    // An empty name is passed because the row that was selected may no longer exist.
    page->ReadAgain(StringC());
}

// The switch is made by closing the page with a code that names the target; OnActiveDialogClosed
// then activates the other page. The model's device does not change here, only when a job is
// taken, edited or created.
void RoadJobManagementControllerC::OnF6Pressed()
{
    RoadJobMainDialogC* page = GetMainDialog();
    if (page == nullptr) {
        return;
    }
    const bool memory = page->GetDevice() == ABL::AppSystemInfoC::DEVICE_INTERNAL_MEMORY;
    (void)page->Close(memory ? CODE_TO_CF_CARD : CODE_TO_MEMORY);
    UpdateTitleAndKeys();
}

// Only the two switch codes bring up another page. Any other code from a list page just refreshes
// title and keys, and other dialogs go to the base class.
void RoadJobManagementControllerC::OnActiveDialogClosed(long id, long code)
{
    if (id != PAGE_MEMORY && id != PAGE_CF_CARD) {
        GUI::ControllerC::OnActiveDialogClosed(id, code);
        return;
    }
    if (code == CODE_TO_CF_CARD || code == CODE_TO_MEMORY) {
        const long shown = code == CODE_TO_CF_CARD ? PAGE_CF_CARD : PAGE_MEMORY;
        (void)SetActiveDialog(shown, true);
        if (auto* page = dynamic_cast<RoadJobMainDialogC*>(GetDialog(shown))) {
            page->ReadAgain(StringC());
        }
    }
    UpdateTitleAndKeys();
}

// Quitting undoes the choice: device and name go back to their initial values before the screen
// closes, and the model is marked unmodified.
void RoadJobManagementControllerC::OnSHF6Pressed()
{
    if (JobsModelC* model = GetJobsModel()) {
        model->SetDevice(model->GetInitialDevice());
        model->SetChosenName(model->GetInitialName());
        model->Modified(false);
    }
    (void)Close(GUI::EC_KEY_QUIT, false);
}

void RoadJobManagementControllerC::OnActiveControllerClosed(long id, long code)
{
    // Quit in a screen opened from the list also quits the list, with the same code.
    if (code == GUI::EC_KEY_QUIT) {
        (void)Close(GUI::EC_KEY_QUIT, false);
        return;
    }
    JobsModelC* model = GetJobsModel();
    // Page and row default to the model's last choice; the branches below replace them only when a
    // road job was actually stored.
    long shown = PageOf(model != nullptr ? model->GetDevice() : m_device);
    StringC select = model != nullptr ? model->GetChosenName() : StringC();
    if (id == NEW_ROAD_JOB) {
        const auto* screen = dynamic_cast<NewRoadJobControllerC*>(GetController(NEW_ROAD_JOB));
        const RoadJobModelC* made = screen != nullptr ? screen->GetRoadJobModel() : nullptr;
        // A new road job may lie on another device than the page it was started from, so the
        // model's device and the page shown follow the job that was made.
        if (code == CODE_DONE && made != nullptr && made->IsModified() && model != nullptr) {
            model->SetDevice(made->GetDevice());
            shown = PageOf(made->GetDevice());
            select = StringC(made->GetJobInfo().GetJobName());
        }
    } else if (id == EDIT_ROAD_JOB) {
        auto* screen = dynamic_cast<EditRoadJobControllerC*>(GetController(EDIT_ROAD_JOB));
        if (RoadJobModelC* edited = screen != nullptr ? screen->GetRoadJobModel() : nullptr) {
            edited->GetRename().Reset();
            if (code == CODE_DONE) {
                // Copied into a string of its own before DestroyController, because the edit model
                // goes away together with its screen.
                select = StringC(edited->GetJobInfo().GetJobName());
            }
        }
        (void)DestroyController(EDIT_ROAD_JOB);
    }
    (void)SetActiveDialog(shown, true);
    if (auto* page = dynamic_cast<RoadJobMainDialogC*>(GetDialog(shown))) {
        page->ReadAgain(select);
    }
    UpdateTitleAndKeys();
}

void RoadJobManagementControllerC::OnControllerClosed(long code)
{
    // Listeners are told before the base class finishes closing. The code travels as unsigned
    // long, so a negative one has to be cast back to long by the receiver.
    GetRoadJobSubject()->Notify(EVENT_ROAD_JOB_LIST_CLOSED, static_cast<unsigned long>(code));
    GUI::ControllerC::OnControllerClosed(code);
}

// ----- the tabbed dialog and its pages -----

LayerListCtrlC::LayerListCtrlC() : ABL::GenericFeatureListCtrlC(LAYER_FEATURE_TYPE, nullptr, nullptr)
{
    InitColumns();
}

// The column ids given here are the ones GetRow fills, so the two methods have to change together.
void LayerListCtrlC::InitColumns()
{
    GUI::ListConfigColsC columns;
    (void)columns.AddCol(261, GUI::ListConfigColsC::AL_LEFT, COLUMN_LAYER); // ids of their own: never refused
    (void)columns.AddCol(36, GUI::ListConfigColsC::AL_RIGHT, COLUMN_LINES);
    (void)SetConfig(AddColConfig(columns, true));
    AddColTok(TOK_COLUMN_NAME, ROADS_TEXT_APP, COLUMN_LAYER);
    AddColTok(TOK_COLUMN_LINES, ROADS_TEXT_APP, COLUMN_LINES);
}

// False means that there is no row to show: a wrong iterator type, a null row or feature, or a
// database error. The name and the count are read in one transaction.
bool LayerListCtrlC::GetRow(GUI::ListIteratorC* iterator, GUI::RowC* row)
{
    auto* layers = dynamic_cast<ABL::GenericFeatureListIteratorC*>(iterator);
    if (layers == nullptr || row == nullptr) {
        return false;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        const ODM::DbFeatureRefC layer = layers->GetCurrentFeatureRef();
        if (layer.IsNull()) {
            return false;
        }
        StringC count;
        count.Format(u"%ld", static_cast<long>(
                                 ABL::GenericFeatureListIteratorC::GetFeatureRelationCount(layers->GetDatabase(), layer)));
        (void)row->SetCellStr(COLUMN_LAYER, StringC(layer->GetFeatureId()));
        (void)row->SetCellStr(COLUMN_LINES, count);
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(ROAD_JOB_DIALOGS_SOURCE, __LINE__, error);
        transaction.HandleError(error, true);
        return false; // no row from a record that could not be read
    }
    return true;
}

RoadJobGeneralDialogC::RoadJobGeneralDialogC(int mode, RoadJobModelC* model)
    : JobGeneralPageC(mode, GetDefaultCtrlHeight() / 2, ROAD_JOB_HELP_PAGES, 0), m_model(model)
{
}

void RoadJobGeneralDialogC::OnDialogActivated()
{
    if (m_model != nullptr) {
        // The activation can happen several times while the user changes tabs; MarkFresh, called
        // when the tabbed dialog opens, starts the next filling.
        ShowJobOnce(m_model->GetJobInfo(), m_model->GetJob(), m_model->GetDevice());
    }
    JobGeneralPageC::OnDialogActivated();
}

void RoadJobGeneralDialogC::OnDialogClosed(long code)
{
    // The tabbed dialog closes both pages even when only the layers were shown, so a page that is
    // still fresh must not write its lines into the model.
    if (m_model != nullptr && !IsFresh()) {
        // The lines are taken into a copy of the info, which then replaces the model's info as a
        // whole.
        ODM::DbDatabaseInfoC info(m_model->GetJobInfo());
        TakeLines(info, m_model->GetJob(), m_model->GetRename());
        m_model->SetJobInfo(&info);
        m_model->SetDevice(GetDevice());
    }
    JobGeneralPageC::OnDialogClosed(code);
}

GUI::InputValidationC::ResultT RoadJobGeneralDialogC::ValidateInput(GUI::BaseCtrlC*& failed)
{
    const JobConfigI* job = GetActiveJobMgmtJobConfig();
    // Without a model or a job configuration there is nothing to check the name against, and the
    // input passes.
    if (m_model == nullptr || job == nullptr) {
        return GUI::InputValidationC::IV_Valid;
    }
    return CheckName(m_model->GetDevice(), job->GetJobSubKind(), m_model->GetRename(), failed);
}

RoadJobLayerDialogC::RoadJobLayerDialogC()
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    (void)AddTable(new LayerListCtrlC()); // the page's only table
    SetHelpTok(ROAD_JOB_HELP_PAGES, 0);
    SetFunctionKey(GUI::FK_F3, roadKey(0, TOK_KEY_EDIT, this));
}

LayerListCtrlC* RoadJobLayerDialogC::GetLayerList() const { return dynamic_cast<LayerListCtrlC*>(GetTable()); }

void RoadJobLayerDialogC::OnF3Pressed()
{
    LayerListCtrlC* layers = GetLayerList();
    // The opener is set by the edit screen alone. In the new road job screen it is empty, and F3
    // does nothing.
    if (m_opener && layers != nullptr && layers->GetRowCount() > 0) {
        m_opener(layers->GetSelectedFeatureRef());
    }
}

RoadJobTabbedDialogC::RoadJobTabbedDialogC(int mode, RoadJobModelC* model)
    : m_mode(mode), m_model(model), m_general(new RoadJobGeneralDialogC(mode, model)),
      m_layers(new RoadJobLayerDialogC())
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    // These ids, 1 and 2, are not the page indexes: SelectPage and OnPreSelectTab count the same
    // pages as 0 and 1.
    m_general->SetId(1);
    m_layers->SetId(2);
    (void)AddPage(m_general, TOK_GENERAL); // pages of their own ids: never refused
    (void)AddPage(m_layers, TOK_LAYERS);
}

void RoadJobTabbedDialogC::OnDialogActivated()
{
    SetCaptionTok(ROADS_CAPTION_TOKEN);
    if (m_mode == JobGeneralPageC::MODE_EDIT && m_model != nullptr) {
        SetTitleStr(StringC(ROADS_TEXT_APP, TOK_EDIT_ROAD_JOB) + StringC(u": ") +
                    StringC(m_model->GetJobInfo().GetJobName()));
    }
    // Must come before SelectPage, which may bring up the general page: it would otherwise not be
    // marked for filling from the current model. Editing returns to the page shown last, while a
    // new road job starts on the general page.
    m_general->MarkFresh();
    (void)SelectPage(m_mode == JobGeneralPageC::MODE_EDIT ? g_roadJobPage : 0);
}

// Also called by the F1 handlers while the dialog stays open, to bring the input into the model.
// It must therefore bear being called more than once.
void RoadJobTabbedDialogC::OnDialogClosed(long code)
{
    m_general->OnDialogClosed(code);
    m_layers->OnDialogClosed(code);
    // With no active page the index is negative, and page 0 is remembered instead.
    g_roadJobPage = GetActivePage() >= 0 ? GetActivePage() : 0;
}

bool RoadJobTabbedDialogC::OnPreSelectTab(unsigned char newIndex, unsigned char)
{
    if (newIndex == 1) {
        const GUI::HourGlasC busy(true); // the layers are read as the page is shown
    }
    return true;
}

// The name is on the general page, so that page is selected before the focus goes to the failing
// control; the layer page may be in front when F1 is pressed.
bool RoadJobTabbedDialogC::Validate()
{
    GUI::BaseCtrlC* failed = nullptr;
    if (m_general->ValidateInput(failed) != GUI::InputValidationC::IV_Valid) {
        (void)SelectPage(0);
        if (failed != nullptr) {
            (void)m_general->SetFocusCtrl(failed);
        }
        return false;
    }
    return true;
}

// ----- new and edit road job -----

NewRoadJobControllerC::NewRoadJobControllerC()
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    SetTitleTok(ROADS_TEXT_APP, TOK_NEW_ROAD_JOB);
    // The controller and its dialog share this model, so what the pages write is what OnF1Pressed
    // reads.
    auto* model = new RoadJobModelC();
    (void)SetModel(model);
    (void)AddDialog(0, new RoadJobTabbedDialogC(JobGeneralPageC::MODE_NEW, model), true);
    (void)SetActiveDialog(0, false);
    // F2 to F5 do nothing here: the screen defines only these two.
    SetFunctionKey(GUI::FK_F1, roadKey(0, TOK_KEY_STORE, this));
    SetFunctionKey(GUI::FK_SHF6, roadKey(0, TOK_KEY_QUIT, this));
}

RoadJobModelC* NewRoadJobControllerC::GetRoadJobModel() const { return dynamic_cast<RoadJobModelC*>(GetModel()); }

void NewRoadJobControllerC::OnF1Pressed()
{
    auto* dialog = dynamic_cast<RoadJobTabbedDialogC*>(GetDialog(0));
    RoadJobModelC* model = GetRoadJobModel();
    const JobConfigI* config = GetActiveJobMgmtJobConfig();
    if (dialog == nullptr || model == nullptr || config == nullptr) {
        return;
    }
    // First the pages hand their input to the model, then it is validated, and only then is a
    // database created. Validating earlier would miss the latest input.
    dialog->OnDialogClosed(CODE_CLOSED_PAGES);
    if (!dialog->Validate()) {
        return;
    }
    // A working copy: the model receives the info only after the database has been created, so a
    // failed attempt leaves the model's info as it was.
    ODM::DbDatabaseInfoC info(model->GetJobInfo());
    // Name, fields and sub kind are copied out beforehand, so the callback does not depend on
    // info, which is handed to CreateJobDatabase as well.
    const StringC name = StringC(info.GetJobName());
    const ODM::DbJobC job = model->GetJob();
    const long subKind = config->GetJobSubKind();
    const bool made =
        CreateJobDatabase(info, model->GetDevice(), subKind, ROAD_JOB_SOURCE, [&](ODM::DbDatabaseC& database) {
            ODM::DbJobRefC record = database.GetJobObject();
            record->SetName(name.c_str());
            record->SetCreator(job.GetCreator());
            record->SetClient(job.GetClient());
            record->SetComment(job.GetComment());
            // The list and the search before an edit look for jobs by this sub kind; a job stored
            // with a different one would not turn up there.
            record->SetSubKind(ODM::DbJobC::SubKindT(subKind));
            return true;
        });
    if (!made) {
        return; // said why; the screen stays
    }
    model->SetJobInfo(&info);
    // Set before closing, because the list accepts the new road job only when the model is
    // modified and the code is CODE_DONE.
    model->Modified(true);
    (void)Close(CODE_DONE, false);
}

void NewRoadJobControllerC::OnSHF6Pressed()
{
    if (RoadJobModelC* model = GetRoadJobModel()) {
        model->Modified(false);
    }
    (void)Close(GUI::EC_KEY_QUIT, false);
}

EditRoadJobControllerC::EditRoadJobControllerC()
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    // Has to precede the creation of the model, whose constructor reads the active job
    // configuration and would stay without a job otherwise.
    if (GetActiveJobMgmtJobConfig() == nullptr) {
        // Started on its own: the road job of the roads configuration.
        (void)ConfigContainerC::Instance()->SetActiveJobMgmtConfig(APPL_ROADS);
    }
    (void)SetModel(new RoadJobModelC());
}

// Runs while the base class still holds the dialog, so release can still take the database away
// from the layer list.
EditRoadJobControllerC::~EditRoadJobControllerC() { release(); }

RoadJobModelC* EditRoadJobControllerC::GetRoadJobModel() const { return dynamic_cast<RoadJobModelC*>(GetModel()); }

void EditRoadJobControllerC::OnInitController()
{
    SetTitleTok(ROADS_TEXT_APP, TOK_EDIT_ROAD_JOB);
    const JobConfigI* config = GetActiveJobMgmtJobConfig();
    RoadJobModelC* model = GetRoadJobModel();
    if (config == nullptr || model == nullptr) {
        return;
    }
    auto* dialog = new RoadJobTabbedDialogC(JobGeneralPageC::MODE_EDIT, model);
    // The callback captures this controller, so the dialog must not outlive it.
    dialog->GetLayerPage()->SetLayerOpener([this](const ODM::DbFeatureRefC& layer) { OpenLayer(layer); });
    (void)AddDialog(0, dialog, true);
    (void)SetActiveDialog(0, false);
    ABL::DatabaseListIteratorC jobs(model->GetDevice(), 0, config->GetJobSubKind());
    // Looks the road job up again by name to bring info and fields up to date; if it is not found,
    // the model keeps what it had.
    if (jobs.Search(StringC(model->GetJobInfo().GetJobName()), false)) {
        const ODM::DbDatabaseInfoC found = jobs.GetDbDatabaseInfo();
        const ODM::DbJobC job = jobs.GetDbJob();
        model->SetJobInfo(&found);
        model->SetJob(&job);
    }
    SetFunctionKey(GUI::FK_F1, roadKey(0, TOK_KEY_STORE, this));
}

// Opens the database for reading and writing and holds it for as long as the screen lives, so the
// layer list, the layer viewer and OnF1Pressed work on the same one.
void EditRoadJobControllerC::OnControllerActivated()
{
    RoadJobModelC* model = GetRoadJobModel();
    if (model == nullptr || m_database != nullptr) {
        return; // held already since an earlier showing
    }
    // The connection has to exist before the database that uses it, and must be kept as long as
    // that database.
    m_connection.reset(CreateJobDbConnection(model->GetDevice(), 0));
    if (m_connection == nullptr) {
        return;
    }
    ABL::TransactionManagerC transaction;
    try {
        m_database = std::make_unique<ODM::DbDatabaseC>(model->GetJobInfo().GetDatabaseName());
        m_database->UseConnection(m_connection.get());
        ODM::DbDatabaseInfoC info(model->GetJobInfo());
        m_database->Open(info, ODM::AS_Read_Write);
        transaction.Begin(true, false);
        // The fields now come from the database just opened and replace those the list or the
        // search put into the model.
        copyJobFields(model->GetJob(), *m_database->GetJobObject().operator->());
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(ROAD_JOB_SOURCE, __LINE__, error);
        transaction.HandleError(error, true);
        // A half-opened database is dropped at once. As m_database is then null, OnF1Pressed and
        // OpenLayer do nothing, and a later activation tries to open it again.
        release();
        return;
    }
    if (auto* dialog = dynamic_cast<RoadJobTabbedDialogC*>(GetDialog(0))) {
        dialog->GetLayerPage()->GetLayerList()->SetDatabase(m_database.get());
    }
    GUI::ControllerC::OnControllerActivated();
}

// Can be called repeatedly: after a failed opening, on closing and from the destructor. The
// borrowed pointer in the layer list is cleared first, then the database is closed and destroyed,
// and the connection it uses goes last.
void EditRoadJobControllerC::release()
{
    if (auto* dialog = dynamic_cast<RoadJobTabbedDialogC*>(GetDialog(0))) {
        dialog->GetLayerPage()->GetLayerList()->SetDatabase(nullptr);
    }
    try {
        if (m_database != nullptr && m_database->GetAccessStatus() != ODM::AS_Not_Open) {
            m_database->Close();
        }
    } catch (const ODM::DbErrorC& error) {
        // A failed close is only logged, so the pointers below are reset in any case and no
        // exception leaves the destructor from this call.
        GBL::LogDbError(ROAD_JOB_SOURCE, __LINE__, error);
    }
    m_database.reset();
    m_connection.reset();
}

void EditRoadJobControllerC::OnControllerClosed(long code)
{
    release();
    GUI::ControllerC::OnControllerClosed(code);
}

void EditRoadJobControllerC::OpenLayer(const ODM::DbFeatureRefC& layer)
{
    if (m_database == nullptr || layer.IsNull()) {
        return;
    }
    auto* viewer = new EditLayerControllerC();
    // The viewer borrows the database this screen holds and does not open one of its own, so it
    // must be gone before release destroys it.
    viewer->GetLayerModel()->SetDatabase(m_database.get());
    viewer->GetLayerModel()->SetLayer(layer);
    (void)DestroyController(LAYER_VIEWER);
    if (!AddController(LAYER_VIEWER, viewer, false)) {
        delete viewer;
        return;
    }
    (void)SetActiveController(LAYER_VIEWER, true, GUI::ParentKeysT::Hidden); // added just above: the road job's keys are not the viewer's
}

void EditRoadJobControllerC::OnActiveControllerClosed(long id, long)
{
    (void)DestroyController(id); // the layer viewer is made for each layer
}

// Moves the page input into the model, validates it and writes it through the open database. If
// the input is refused or the write fails, the screen stays open.
void EditRoadJobControllerC::OnF1Pressed()
{
    auto* dialog = dynamic_cast<RoadJobTabbedDialogC*>(GetDialog(0));
    RoadJobModelC* model = GetRoadJobModel();
    if (dialog == nullptr || model == nullptr || m_database == nullptr) {
        return;
    }
    dialog->OnDialogClosed(CODE_CLOSED_PAGES);
    if (!dialog->Validate()) {
        return;
    }
    const GUI::HourGlasC busy(true);
    ABL::TransactionManagerC transaction;
    try {
        // Stored through the database the screen holds.
        transaction.Begin(true, false);
        ODM::DbJobRefC job = m_database->GetJobObject();
        job->SetName(model->GetJobInfo().GetJobName());
        job->SetCreator(model->GetJob().GetCreator());
        job->SetClient(model->GetJob().GetClient());
        job->SetComment(model->GetJob().GetComment());
        transaction.Commit();
        // Flushed after the commit, since the database stays open until the screen closes and the
        // changes would otherwise wait in its buffers.
        m_database->FlushOutWriteBuffersToFiles();
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(ROAD_JOB_SOURCE, __LINE__, error);
        transaction.HandleError(error, true);
        return;
    }
    model->Modified(true);
    (void)Close(CODE_DONE, false);
}

} // namespace WYM
