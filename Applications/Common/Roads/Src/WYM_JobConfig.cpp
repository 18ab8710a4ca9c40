/*
 * Keeps which job a sub-application works with and turns that choice into an open database. Read
 * and Write run the private transfer in a transaction of their own, while ReadFrom and WriteTo run
 * it inside the caller's. Open looks the chosen name up on the chosen device and opens that
 * database on a separate connection; Close frees both. Choice, database and connection share one
 * private data object, so the choice must be read or set before Open. The combo line classes at
 * the end put a job combo box into a dialog line.
 */
#include "WYM_JobConfig.h"

#include "WYM_DbProjectInfo.h"
#include "WYM_JobComboBox.h"
#include "WYM_ProjectManagement.h"

#include "GBL_DbErrorLog.h"

#include "appframe/ABL_DBErrorMsgInfo.h"
#include "appframe/ABL_DatabaseListIterator.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbError.h"
#include "uikit/GUI_MessageDialog.h"

namespace WYM {

namespace {

constexpr const char* SOURCE = "WYM_JobConfig";
constexpr unsigned long MSG_JOB_NOT_OPENED = 9977;

} // namespace

class JobConfigDataC {
public:
    JobConfigDataC() : device(ABL::AppSystemInfoC::Instance()->GetDefaultDevice()) {}
    // Members are destroyed in reverse order of declaration, which would free the connection
    // before the database that uses it. Calling close() first empties both, so that order no
    // longer matters.
    ~JobConfigDataC() { (void)close(); }
    JobConfigDataC(const JobConfigDataC&) = delete;
    JobConfigDataC& operator=(const JobConfigDataC&) = delete;

    bool close()
    {
        bool closed = true;
        if (database != nullptr) {
            try {
                // A database object whose Open failed exists without being open, so it is only
                // freed and not closed.
                if (database->GetAccessStatus() != ODM::AS_Not_Open) {
                    database->Close();
                }
            } catch (const ODM::DbErrorC& error) {
                GBL::LogDbError(SOURCE, __LINE__, error);
                closed = false;
            }
        }
        // Freed on every path: the database before the connection it uses.
        database.reset();
        connection.reset();
        return closed;
    }

    std::unique_ptr<ODM::DbDatabaseC> database;
    ODM::DbDatabaseInfoC info;
    std::unique_ptr<ODM::DbConnectionC> connection;
    ABL::AppSystemInfoC::eDevicesT device;
};

JobConfigI::JobConfigI() : m_data(std::make_unique<JobConfigDataC>()) {}

// Defaulted here because unique_ptr needs the complete JobConfigDataC to delete it. Destroying a
// configuration also closes its job.
JobConfigI::~JobConfigI() = default;

// The configuration keeps ownership; the pointer is dead after the next Close or Open.
ODM::DbDatabaseC* JobConfigI::GetJobDatabase() const { return GetData()->database.get(); }

const ODM::DbDatabaseInfoC& JobConfigI::GetJobInfo() const { return GetData()->info; }

JobConfigI::eDevicesT JobConfigI::GetJobDevice() const { return GetData()->device; }

void JobConfigI::SetJobDevice(eDevicesT device) { GetData()->device = device; }

// Only the choice changes: a database that is already open stays the former job's until Open or
// Close is called.
void JobConfigI::SetJobName(const StringC& name) { GetData()->info.SetJobName(name.c_str()); }

bool JobConfigI::Read(const ODM::DbDatabaseC* project)
{
    return transfer(project != nullptr ? project : GetCurrentProjectDatabase(), false);
}

bool JobConfigI::Write(const ODM::DbDatabaseC* project)
{
    return project != nullptr && transfer(project, true);
}

bool JobConfigI::transfer(const ODM::DbDatabaseC* project, bool store)
{
    if (project == nullptr) {
        return false;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ODM::DbApplicationRefC application = FirstApplication(project);
        // IsNull is tested before the reference is used. This return skips the Commit, so only a
        // completed transfer is committed.
        if (application.IsNull() || !transfer(*application.operator->(), store)) {
            return false;
        }
        transaction.Commit();
        return true;
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(PROJECT_LOG_SOURCE, __LINE__, error);
        transaction.HandleError(error, true);
        return false;
    }
}

bool JobConfigI::transfer(ODM::DbApplicationC& application, bool store)
{
    const std::unique_ptr<DbJobInfoAccessorC> accessor(CreateJobInfoAccessor());
    if (accessor == nullptr) {
        return false;
    }
    // The accessor works on this application record, so it is attached before the first get or
    // set.
    accessor->AttachApplResult(&application);
    JobConfigDataC& data = *GetData();
    if (store) {
        accessor->SetJobName(StringC(data.info.GetJobName()));
        accessor->SetJobDevice(data.device);
        return true;
    }
    StringC name;
    accessor->GetJobName(name);
    data.info.SetJobName(name.c_str());
    // A database name left from the former job would not belong to the name just read.
    data.info.SetDatabaseName("");
    data.device = accessor->GetJobDevice();
    return true;
}

bool JobConfigI::ReadFrom(ODM::DbApplicationC* application)
{
    return application != nullptr && transfer(*application, false);
}

void JobConfigI::WriteTo(ODM::DbApplicationC* application)
{
    if (application != nullptr) {
        (void)transfer(*application, true); // without an accessor there is nothing to store
    }
}

bool JobConfigI::Open()
{
    (void)Close(); // a failed close was logged; the configuration is closed now
    JobConfigDataC& data = *GetData();
    const StringC name(data.info.GetJobName());
    // This true leaves GetJobDatabase null, so a caller needing the database must test the pointer
    // as well as the result.
    if (name.IsEmpty()) {
        return true; // no job chosen
    }
    ABL::DatabaseListIteratorC jobs(data.device, 0, GetJobSubKind());
    // A job missing on the device gives false without a message here, unlike a failed opening
    // below, which is logged and shown.
    if (!jobs.Search(name, false)) {
        return false;
    }
    const ODM::DbDatabaseInfoC found = jobs.GetDbDatabaseInfo();
    data.info.SetDatabaseName(found.GetDatabaseName());
    data.connection.reset(CreateJobDbConnection(data.device, 0));
    if (data.connection == nullptr) {
        return false; // told already
    }
    try {
        data.database = std::make_unique<ODM::DbDatabaseC>(found.GetDatabaseName());
        // Set before Open, so that the job is opened on its own connection.
        data.database->UseConnection(data.connection.get());
        data.database->Open(data.info, ODM::AS_Read_Write);
        return true;
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(SOURCE, __LINE__, error);
        (void)ABL::ShowMessageBox(GUI::MessageDialogC::MT_Error, MSG_JOB_NOT_OPENED, ABL::DBErrorMsgInfoC(error));
        (void)data.close();
        return false;
    }
}

bool JobConfigI::Close() { return GetData()->close(); }

GUI::ComboLineCtrlC* RoadJobConfigC::CreateComboLine() const { return new JobComboLineC(APPL_ROADS, TOK_ROAD_JOB); }

DbJobInfoAccessorC* RoadJobConfigC::CreateJobInfoAccessor() const { return new DbRoadJobInfoAccessorC(); }

JobComboLineC::JobComboLineC(unsigned long applId, unsigned short labelToken) : GUI::ComboLineCtrlC(IC_ComboBoxDyn)
{
    install(applId);
    // applId serves twice: in full it binds the box to its sub-application, and cut to 16 bits it
    // names the application whose texts hold the label.
    GetTextCtrl()->SetTextTok(labelToken, static_cast<unsigned short>(applId));
}

JobComboLineC::JobComboLineC(unsigned long applId, const StringC& label) : GUI::ComboLineCtrlC(IC_ComboBoxDyn)
{
    install(applId);
    GetTextCtrl()->SetTextStr(label);
}

JobComboLineC::~JobComboLineC() = default;

// Both constructors come through here. A box the line refuses is deleted at once, and
// GetJobComboBox then finds no job box and answers null.
void JobComboLineC::install(unsigned long applId)
{
    auto* box = new JobComboBoxC();
    box->SetApplId(applId);
    if (!SetInputCtrl(box)) {
        delete box;
    }
}

JobComboBoxC* JobComboLineC::GetJobComboBox() const { return dynamic_cast<JobComboBoxC*>(GetInputCtrl()); }

} // namespace WYM
