#pragma once
// The framework's job screen: the jobs of one device with the use the
// system makes of each (measurement job, data job), and the keys to choose
// the measurement job (F1, CONT) and the data job (F3, DATA), to make a new
// job (F2, NEW: ABL_NewJobController.h) and to delete one (F4, DELETE,
// after a confirmation); F6 shows the jobs of the other device.
//
// Decisions of this stand-in:
// - One page per device (PAGE_INTERNAL_MEMORY for device 1, PAGE_CF_CARD
//   for device 2), each a table of the device's jobs of kind 0
//   (DatabaseDynListC) with a second column for the job's use; the title
//   names the device shown. The screen first shows the device of the
//   system's measurement job, standing on that job.
// - CONT makes the selected job the system's measurement job and closes
//   with EC_KEY_CONT; DATA makes it the data job and stays, the list
//   showing the new use. A job that cannot be opened is reported with
//   message 7848 and changes nothing; CONT, DATA or DELETE on an empty
//   list reports message 66 naming the job.
// - A job made on the new-job screen is the system's measurement job at
//   once; the list then stands on it.
// - DELETE asks message 67 ("Delete Job <name>?") and deletes the job on
//   yes. A job the process holds open (the system's measurement or data
//   job, a job a screen works in) is not deleted: message 7865 says so,
//   with the reason. No answers nothing.
// - Combo-box mode (PickFor, before the screen is shown): the screen picks
//   a job of one device for a job line. It shows only that device (no F6)
//   and stands on the job the line shows; CONT, ENTER on a row, or a new
//   job made on the new-job screen closes it with EC_KEY_CONT, the job
//   given by GetChosenJob; no use of the system changes and DATA is not
//   offered.
// - ENTER on a row is CONT. SHIFT F6 (QUIT) and ESC close without a choice
//   (EC_KEY_QUIT, EC_KEY_BACK); quitting the new-job screen quits this one
//   as well.
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_DatabaseDynList.h"

#include "Api/ODM_DbDatabaseInfo.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_TableDialog.h"

namespace ABL {

class NewJobControllerC;

// The jobs of a device with their use by the system.
class JobListC : public DatabaseDynListC {
public:
    static constexpr long COL_USE = 1;

    explicit JobListC(AppSystemInfoC::eDevicesT device);

    [[nodiscard]] DatabaseListIteratorC* GetJobIterator() { return dynamic_cast<DatabaseListIteratorC*>(GetIterator()); }
    // The selected job; empty when the list has none.
    [[nodiscard]] ODM::DbDatabaseInfoC GetSelectedJob();
    // Reads the jobs again and stands on the job of that database name
    // (else on the first).
    void ReadAgain(const char* databaseName);
    bool GetRow(GUI::ListIteratorC* iterator, GUI::RowC* row) override;
};

class JobManagementControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long PAGE_INTERNAL_MEMORY = 4096;
    static constexpr long PAGE_CF_CARD = 4097;
    static constexpr long CONTROLLER_NEW = 1;
    // The controller command that opens the screen alone, and its menu text.
    static constexpr long COMMAND_ID = 940;
    static constexpr unsigned short TOK_MENU = 7863;
    static constexpr unsigned short TOK_TITLE = 7852;
    static constexpr unsigned short TOK_JOB = 6414;
    static constexpr unsigned short TOK_KEY_DATA = 7855;
    static constexpr unsigned short TOK_KEY_CARD = 7856;
    static constexpr unsigned short TOK_KEY_MEMORY = 7857;
    static constexpr unsigned short TOK_CF_CARD = 7858;
    static constexpr unsigned short TOK_MEMORY = 7859;
    static constexpr unsigned short TOK_USE_MEAS = 7860;
    static constexpr unsigned short TOK_USE_DATA = 7861;
    static constexpr unsigned short TOK_USE_BOTH = 7862;
    static constexpr unsigned short TOK_COLUMN_USE = 7866;
    static constexpr unsigned long MSG_CONFIRM_DELETE = 67;
    static constexpr unsigned long MSG_JOB_NOT_OPENED = 7848;
    static constexpr unsigned long MSG_JOB_NOT_DELETED = 7865;

    JobManagementControllerC();
    ~JobManagementControllerC() override;

    // Combo-box mode: picks a job of `device`, first standing on `first`
    // (its database name).
    void PickFor(AppSystemInfoC::eDevicesT device, const ODM::DbDatabaseInfoC& first);
    // The job picked in combo-box mode; empty before.
    [[nodiscard]] const ODM::DbDatabaseInfoC& GetChosenJob() const { return m_chosen; }
    [[nodiscard]] AppSystemInfoC::eDevicesT GetDevice() const { return m_device; }
    // The list of the device shown; null before the screen was shown.
    [[nodiscard]] JobListC* GetShownList() const;

    void OnInitController() override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnF1Pressed() override;
    void OnF2Pressed() override;
    void OnF3Pressed() override;
    void OnF4Pressed() override;
    void OnF6Pressed() override;

private:
    static long PageOf(AppSystemInfoC::eDevicesT device);
    // Shows the page of `device`: its title, its keys.
    void Show(AppSystemInfoC::eDevicesT device);
    // The selected job, or message 66 and false when the list is empty.
    bool Selected(ODM::DbDatabaseInfoC& job);
    // A row of a list was accepted (ENTER).
    void OnListEvent(unsigned short event, unsigned long row);

    AppSystemInfoC::eDevicesT m_device;
    ODM::DbDatabaseInfoC m_first;
    ODM::DbDatabaseInfoC m_chosen;
    NewJobControllerC* m_new = nullptr;
    OBS::ObserverC m_listObserver;
};

} // namespace ABL
