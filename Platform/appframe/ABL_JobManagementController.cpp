/*
 * Shows the jobs of each offered device on a page of its own and lets the user choose, create or
 * delete one, or give it a usage. OnInitController builds the pages and keys, then Show brings one
 * device to the front; m_device tells from then on which list the keys act on. The screen has two
 * modes: normally CONT activates the measurement job, while in combo-box mode it only records the
 * job in m_chosen. PickFor sets the second mode and must run before OnInitController, which reads
 * it. A new job comes from a child controller, whose result is collected when it closes.
 */
#include "appframe/ABL_JobManagementController.h"

#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_NewJobController.h"
#include "appframe/ABL_ShowMessage.h"
#include "uikit/GUI_MessageDialog.h"
#include "utilkit/UTL_Format.h"

#include <cstring>

namespace ABL {

namespace {

constexpr unsigned short TOK_KEY_NEW = 6364;
constexpr unsigned short TOK_KEY_DELETE = 6500;
constexpr int JOB_LIST_NAME_CHARACTERS = 17;
constexpr int JOB_LIST_USE_CHARACTERS = 10;
// The list's subject: a row was accepted (ENTER).
constexpr unsigned short EVENT_ACCEPTED = 2;

// Jobs are compared by device and database name, not by job name. An empty name matches nothing,
// so a usage without a job marks no row.
bool sameJob(const ODM::DbDatabaseInfoC& a, AppSystemInfoC::eDevicesT deviceA, const ODM::DbDatabaseInfoC& b,
             AppSystemInfoC::eDevicesT deviceB)
{
    const char* nameA = a.GetDatabaseName();
    const char* nameB = b.GetDatabaseName();
    return deviceA == deviceB && nameA != nullptr && nameB != nullptr && *nameA != 0 && std::strcmp(nameA, nameB) == 0;
}

} // namespace

JobListC::JobListC(AppSystemInfoC::eDevicesT device) : DatabaseDynListC(device, 0, 0)
{
    // Widths are counted in widest characters: if one is 8 wide, the columns are 136 and 80 wide.
    const int character = GUI::TextCtrlC::GetMaxCharacterWidth(0);
    GUI::ListConfigColsC columns;
    // Two columns of their own ids: never refused.
    (void)columns.AddCol(static_cast<short>(character * JOB_LIST_NAME_CHARACTERS), GUI::ListConfigColsC::AL_LEFT,
                         COL_NAME);
    (void)columns.AddCol(static_cast<short>(character * JOB_LIST_USE_CHARACTERS), GUI::ListConfigColsC::AL_LEFT,
                         COL_USE);
    (void)SetConfig(AddColConfig(columns, true)); // the configuration just added
    AddColTok(JobManagementControllerC::TOK_JOB, 0, COL_NAME);
    AddColTok(JobManagementControllerC::TOK_COLUMN_USE, 0, COL_USE);
}

// Without an iterator the description is empty, which Selected recognises by its missing database
// name.
ODM::DbDatabaseInfoC JobListC::GetSelectedJob()
{
    DatabaseListIteratorC* jobs = GetJobIterator();
    return jobs != nullptr ? jobs->GetDbDatabaseInfo() : ODM::DbDatabaseInfoC();
}

void JobListC::ReadAgain(const char* databaseName)
{
    long row = 0;
    if (DatabaseListIteratorC* jobs = GetJobIterator()) {
        // The iterator is refreshed before the search, so that a job made since the last read can
        // be found.
        jobs->Refresh();
        // The row of the job: its position in the list.
        const StringC wanted(UTL::WidenUtf8(databaseName != nullptr ? databaseName : ""));
        jobs->Reset(false);
        // The count moves in step with Advance, so it is the row number: with databases a, b, c
        // and b wanted, row becomes 1. If nothing matches, row stays 0.
        for (long at = 0; !jobs->IsEmpty(); ++at) {
            if (jobs->GetUniqueStr() == wanted) {
                row = at;
                break;
            }
            if (!jobs->Advance()) {
                break;
            }
        }
    }
    // The list is refreshed before the selection is set, because the row number belongs to the
    // newly read order.
    Refresh(false);
    (void)SetSelectedId(row); // a row of the list just read, or the first
}

bool JobListC::GetRow(GUI::ListIteratorC* iterator, GUI::RowC* row)
{
    // The base fills the row first; only the use column is added here.
    if (!DatabaseDynListC::GetRow(iterator, row)) {
        return false;
    }
    const auto* jobs = dynamic_cast<const DatabaseListIteratorC*>(iterator);
    if (jobs == nullptr) {
        return true;
    }
    const AppSystemInfoC& system = *AppSystemInfoC::Instance();
    const ODM::DbDatabaseInfoC job = jobs->GetDbDatabaseInfo();
    // The system is asked for each row, so a plain Refresh is enough to move the marks after a
    // usage has changed.
    const bool meas = sameJob(job, GetDevice(), system.GetMeasJobDbInfo(), system.GetMeasJobDevice());
    const bool data = sameJob(job, GetDevice(), system.GetDataJobDbInfo(), system.GetDataJobDevice());
    if (meas || data) {
        (void)row->SetCellStr(COL_USE, StringC(0, meas && data ? JobManagementControllerC::TOK_USE_BOTH
                                                  : meas       ? JobManagementControllerC::TOK_USE_MEAS
                                                               : JobManagementControllerC::TOK_USE_DATA));
    }
    return true;
}

JobManagementControllerC::JobManagementControllerC()
    : m_device(AppSystemInfoC::Instance()->GetMeasJobDevice()), m_first(AppSystemInfoC::Instance()->GetMeasJobDbInfo()),
      m_listObserver(&JobManagementControllerC::OnListEvent, this)
{
}

JobManagementControllerC::~JobManagementControllerC()
{
    // The body of a destructor runs before members and base are destroyed, so the observer lets go
    // of the list while this object is still whole.
    m_listObserver.Detach();
}

void JobManagementControllerC::PickFor(AppSystemInfoC::eDevicesT device, const ODM::DbDatabaseInfoC& first)
{
    // These three values decide which pages are made, which list is positioned and which page is
    // shown first.
    SetInComboBoxMode();
    m_device = device;
    m_first = first;
}

long JobManagementControllerC::PageOf(AppSystemInfoC::eDevicesT device)
{
    // Any device other than the internal memory maps to the card page.
    return device == AppSystemInfoC::DEVICE_INTERNAL_MEMORY ? PAGE_INTERNAL_MEMORY : PAGE_CF_CARD;
}

JobListC* JobManagementControllerC::GetShownList() const
{
    // Null when no page was made for the device, so callers that have not been through Selected
    // must check.
    auto* page = dynamic_cast<GUI::TableDialogC*>(GetDialog(PageOf(m_device)));
    return page != nullptr ? dynamic_cast<JobListC*>(page->GetTable()) : nullptr;
}

void JobManagementControllerC::OnInitController()
{
    // The devices the screen offers: in combo-box mode only the line's.
    const unsigned long available = AppSystemInfoC::Instance()->GetAvailableDevices();
    for (const AppSystemInfoC::eDevicesT device : {AppSystemInfoC::DEVICE_INTERNAL_MEMORY, AppSystemInfoC::DEVICE_CF_CARD}) {
        // Device values are bits of the available mask; a device whose bit is not set gets no
        // page.
        if ((available & device) == 0 || (IsInComboBoxMode() && device != m_device)) {
            continue;
        }
        auto* page = new GUI::TableDialogC;
        auto* list = new JobListC(device);
        list->SetSearchMode(true);
        (void)page->AddTable(list); // the page's only table
        (void)AddDialog(PageOf(device), page, true); // a page of its own id: never refused
        // Only the starting device's list is placed on m_first, since that job lies on this
        // device.
        if (device == m_device) {
            list->ReadAgain(m_first.GetDatabaseName());
        }
    }
    SetFunctionKey(GUI::FK_F1, FKDef(0, TOK_CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F2, FKDef(0, TOK_KEY_NEW, FKDef::FLAG_ENABLED, this));
    if (!IsInComboBoxMode()) {
        SetFunctionKey(GUI::FK_F3, FKDef(0, TOK_KEY_DATA, FKDef::FLAG_ENABLED, this));
    }
    SetFunctionKey(GUI::FK_F4, FKDef(0, TOK_KEY_DELETE, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, TOK_QUIT, FKDef::FLAG_ENABLED, this));
    // Show comes after the loop because it looks for the other device's page to decide on F6.
    Show(m_device);
}

void JobManagementControllerC::Show(AppSystemInfoC::eDevicesT device)
{
    m_device = device;
    if (!SetActiveDialog(PageOf(device), true)) {
        return; // a device the screen does not offer
    }
    JobListC* list = GetShownList();
    // The observer is given the shown list's subject at each switch, so that ENTER works on the
    // page the user sees.
    m_listObserver.Attach(list != nullptr ? list->GetSubject() : nullptr);
    const bool memory = device == AppSystemInfoC::DEVICE_INTERNAL_MEMORY;
    SetTitleStr(StringC(0, TOK_TITLE) + StringC(u" (") + StringC(0, memory ? TOK_MEMORY : TOK_CF_CARD) + StringC(u")"));
    const AppSystemInfoC::eDevicesT other = memory ? AppSystemInfoC::DEVICE_CF_CARD : AppSystemInfoC::DEVICE_INTERNAL_MEMORY;
    // F6 is labelled with the device it leads to: on the memory page it offers the card. With a
    // single page it is hidden.
    if (GetDialog(PageOf(other)) != nullptr) {
        SetFunctionKey(GUI::FK_F6, FKDef(0, memory ? TOK_KEY_CARD : TOK_KEY_MEMORY, FKDef::FLAG_ENABLED, this));
    } else {
        HideFunctionKey(GUI::FK_F6);
    }
    ActivateFunctionKeys();
}

// Tells the user itself when no job is selected, so callers just return on false. True also means
// that the shown list exists, which lets them use GetShownList without a check.
bool JobManagementControllerC::Selected(ODM::DbDatabaseInfoC& job)
{
    JobListC* list = GetShownList();
    job = list != nullptr ? list->GetSelectedJob() : ODM::DbDatabaseInfoC();
    if (job.GetDatabaseName() == nullptr || *job.GetDatabaseName() == 0) {
        (void)ShowMessage(MsgDefC(MSG_NO_VALUE, 0, StringC(0, TOK_JOB))); // acknowledged only
        return false;
    }
    return true;
}

void JobManagementControllerC::OnListEvent(unsigned short event, unsigned long)
{
    if (event == EVENT_ACCEPTED) {
        OnF1Pressed(); // ENTER on a row is CONT
    }
}

void JobManagementControllerC::OnF1Pressed()
{
    ODM::DbDatabaseInfoC job;
    if (!Selected(job)) {
        return;
    }
    // In combo-box mode the job is only remembered and the system's measurement job stays as it
    // is. Otherwise a job that does not open keeps the screen up, so that another can be chosen.
    if (IsInComboBoxMode()) {
        m_chosen = job;
    } else if (!AppSystemInfoC::Instance()->ActivateMeasJob(job, m_device)) {
        (void)ShowMessage(MsgDefC(MSG_JOB_NOT_OPENED, 0, GetShownList()->GetSelectedStr())); // acknowledged only
        return;
    }
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

void JobManagementControllerC::OnF2Pressed()
{
    // m_new doubles as the sign that the new-job screen is up; it is cleared when that screen
    // closes.
    if (m_new != nullptr) {
        return; // shown already
    }
    auto* screen = new NewJobControllerC(m_device);
    // In combo-box mode the new job is meant for the line alone, so it must not become the
    // measurement job.
    screen->SetTakeAsMeasJob(!IsInComboBoxMode());
    // A refused controller was not taken over, so it is deleted here, and m_new is left null for
    // the next F2.
    if (!AddController(CONTROLLER_NEW, screen, false)) {
        delete screen;
        return;
    }
    m_new = screen;
    (void)SetActiveController(CONTROLLER_NEW, true, GUI::ParentKeysT::Hidden); // added just above: the list's keys are not the new-job screen's
}

void JobManagementControllerC::OnF3Pressed()
{
    ODM::DbDatabaseInfoC job;
    // The mode is tested first, so that no message about a missing selection appears where the key
    // is not offered.
    if (IsInComboBoxMode() || !Selected(job)) {
        return;
    }
    if (!AppSystemInfoC::Instance()->ActivateDataJob(job, m_device)) {
        (void)ShowMessage(MsgDefC(MSG_JOB_NOT_OPENED, 0, GetShownList()->GetSelectedStr())); // acknowledged only
        return;
    }
    // The screen stays open, and the refresh runs GetRow again to show the new use.
    GetShownList()->Refresh(false);
}

void JobManagementControllerC::OnF4Pressed()
{
    ODM::DbDatabaseInfoC job;
    if (!Selected(job)) {
        return;
    }
    JobListC* list = GetShownList();
    // The name is copied before the deletion, as the failure message still needs it afterwards.
    const StringC name = list->GetSelectedStr();
    // Only an explicit yes goes on; every other answer leaves the job alone.
    if (ShowMessage(MsgDefC(MSG_CONFIRM_DELETE, 0, StringC(0, TOK_JOB) + StringC(u" ") + name)) !=
        GUI::MessageDialogC::MBR_YES) {
        return;
    }
    if (!list->DeleteSelectedItem()) {
        (void)ShowMessage(MsgDefC(MSG_JOB_NOT_DELETED, 0, name,
                                  StringC(UTL::WidenUtf8(AppSystemInfoC::Instance()->GetLastJobError().c_str()))));
        return;
    }
    list->Refresh(false);
}

void JobManagementControllerC::OnF6Pressed()
{
    // Switches between the two devices; Show then sets m_device, the title and the F6 label.
    Show(m_device == AppSystemInfoC::DEVICE_INTERNAL_MEMORY ? AppSystemInfoC::DEVICE_CF_CARD
                                                             : AppSystemInfoC::DEVICE_INTERNAL_MEMORY);
}

void JobManagementControllerC::OnActiveControllerClosed(long id, long code)
{
    // Other child controllers are left to the base class.
    if (id != CONTROLLER_NEW) {
        GUI::ControllerC::OnActiveControllerClosed(id, code);
        return;
    }
    // The made job is copied out first, because m_new must not be used once its controller is
    // destroyed.
    const ODM::DbDatabaseInfoC made = m_new != nullptr ? m_new->GetMadeJob() : ODM::DbDatabaseInfoC();
    m_new = nullptr;
    (void)DestroyController(CONTROLLER_NEW); // made on each F2
    // Quitting the new-job screen quits this one too, without going back to the list.
    if (code == GUI::EC_KEY_QUIT) {
        (void)Close(GUI::EC_KEY_QUIT, false); // refused only when closed already
        return;
    }
    (void)SetActiveDialog(PageOf(m_device), true); // the page shown before
    // Only CONT with a made job goes on; otherwise the list returns with its selection untouched.
    if (code != GUI::EC_KEY_CONT || made.GetDatabaseName() == nullptr) {
        return;
    }
    if (JobListC* list = GetShownList()) {
        // The list was read before the job existed, so it is read again and placed on the new job.
        list->ReadAgain(made.GetDatabaseName());
    }
    // In combo-box mode making a job also chooses it, and m_chosen is set before Close so that it
    // is ready when the screen ends. Otherwise the user stays in the list.
    if (IsInComboBoxMode()) {
        m_chosen = made;
        (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
    }
}

} // namespace ABL
