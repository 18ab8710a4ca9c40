/*
 * Creates road project databases, keeps one of them open as the current project, and activates the
 * jobs it names. OpenAndActivateProject is the main path: it opens the database into the
 * CurrentProjectC state, attaches it to the shared RoadJobContextC, and Activate then reads the
 * project's application record and activates the measurement, data, DTM and configuration jobs in
 * that order. The free functions reach their state through current(), so they share one project
 * and one context. A context needs AttachDatabase before Read, Write or Activate, because that
 * call also makes a missing application record. Context methods begin their own transactions,
 * which join one that is already running, as when a new project is filled inside
 * CreateJobDatabase.
 */
#include "WYM_ProjectManagement.h"

#include "WYM_DbProjectInfo.h"
#include "WYM_DbRecordAccessors.h"
#include "WYM_JobConfig.h"
#include "WYM_ModelManager.h"
#include "WYM_ProjectConfigModel.h"

#include "GBL_DbErrorLog.h"

#include "appframe/ABL_DBErrorMsgInfo.h"
#include "appframe/ABL_DatabaseListIterator.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbJobRef.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_EditTime.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/GUI_Services.h"
#include "utilkit/UTL_Format.h"
#include "utilkit/UTL_LogManagement.h"

#include <vector>

namespace WYM {

namespace {

constexpr unsigned long LOG_LEVEL = 100;
// The TOK_ values are looked up under this number through StringC, while the MSG_ values go to
// ShowMessageBox by themselves.
constexpr unsigned short APP = 10040;
constexpr unsigned short TOK_DEFAULT_PROJECT = 422;
constexpr unsigned short TOK_NOT_OPENED = 514;
constexpr unsigned short TOK_MEAS_JOB = 515;
constexpr unsigned short TOK_DATA_JOB = 516;
constexpr unsigned short TOK_SUB_JOB = 517;
constexpr unsigned short TOK_DTM_JOB = 518;
constexpr unsigned short TOK_JOB_MISSING = 530;
constexpr unsigned long MSG_ACTIVATION = 6752;
constexpr unsigned long MSG_NOT_CREATED = 7775;
constexpr unsigned long MSG_NOT_OPENED = 9961;
constexpr unsigned long MSG_NOT_CONNECTED = 9962;
constexpr unsigned long MSG_NOT_ACTIVATED = 9963;

// Not an owner: the first CurrentProjectC constructed while this is null enters itself, and its
// destructor takes it out again.
CurrentProjectC* g_current = nullptr;

// A null name becomes an empty string, since a std::string must not be built from a null pointer.
std::string nameOf(const ODM::DbDatabaseInfoC& info)
{
    return info.GetDatabaseName() != nullptr ? info.GetDatabaseName() : "";
}

// A null job name and an empty one both count as unnamed.
bool isNamed(const ODM::DbDatabaseInfoC& info)
{
    return info.GetJobName() != nullptr && *info.GetJobName() != 0;
}

// The static inside is built on the first call, whichever object is returned. Its constructor
// leaves g_current alone when an instance is already registered.
CurrentProjectC& current()
{
    // Loading the plug-in makes it; a caller before that (none in the
    // system) still gets a state of its own.
    static CurrentProjectC fallback;
    return g_current != nullptr ? *g_current : fallback;
}

} // namespace

// Any value other than internal memory gets the text of the CF card.
StringC DeviceName(eDevicesT device)
{
    return StringC(APP, device == ABL::AppSystemInfoC::DEVICE_INTERNAL_MEMORY ? TOK_DEVICE_MEMORY : TOK_DEVICE_CF_CARD);
}

// Tries the wanted device first and then the other one. With internal memory wanted but just the
// card present, device becomes the card and the result is true. With neither present the result is
// false and device keeps its old value.
bool AvailableDevice(eDevicesT wanted, eDevicesT& device)
{
    const unsigned long available = ABL::AppSystemInfoC::Instance()->GetAvailableDevices();
    const eDevicesT other = wanted == ABL::AppSystemInfoC::DEVICE_INTERNAL_MEMORY ? ABL::AppSystemInfoC::DEVICE_CF_CARD
                                                                                  : ABL::AppSystemInfoC::DEVICE_INTERNAL_MEMORY;
    for (const eDevicesT candidate : {wanted, other}) {
        if ((available & static_cast<unsigned long>(candidate)) != 0) {
            device = candidate;
            return true;
        }
    }
    return false;
}

bool BothDevicesAvailable()
{
    const unsigned long both = ABL::AppSystemInfoC::DEVICE_INTERNAL_MEMORY | ABL::AppSystemInfoC::DEVICE_CF_CARD;
    // Comparing with the whole mask demands both bits; a test for non-zero would be satisfied by
    // one device. Other bits are masked out and do not matter.
    return (ABL::AppSystemInfoC::Instance()->GetAvailableDevices() & both) == both;
}

namespace {

// Whether the database holds no application record (an unreadable one
// holds none that counts).
bool withoutApplication(ODM::DbDatabaseInfoC& info, ODM::DbConnectionC& connection)
{
    try {
        ODM::DbDatabaseC database(info.GetDatabaseName());
        database.UseConnection(&connection);
        database.Open(info, ODM::AS_Read_Write);
        unsigned long count = 0;
        {
            // The inner block ends the transaction object before the database it worked on is
            // closed.
            ABL::TransactionManagerC transaction;
            transaction.Begin(false, true);
            count = ODM::DbApplicationExtentC(&database, true).Count(nullptr, nullptr, nullptr);
            transaction.Commit();
        }
        database.Close();
        return count == 0;
    } catch (const ODM::DbErrorC&) {
        return true;
    }
}

} // namespace

// Looks at the first application record alone and requires the roads type and the project
// application name. The identifier is tested for null before it is wrapped in a string_view, which
// may not be built from null. Unlike withoutApplication, this lets a DbErrorC out; during a
// creation it passes through RemoveLeftoversOf to the handler in CreateJobDatabase.
bool HasProjectApplication(ODM::DbDatabaseInfoC& info, ODM::DbConnectionC& connection)
{
    ODM::DbDatabaseC database(info.GetDatabaseName());
    database.UseConnection(&connection);
    database.Open(info, ODM::AS_Read_Write);
    bool has = false;
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const ODM::DbApplicationRefC first = FirstApplication(&database);
        has = !first.IsNull() && first->GetApplType() == APPL_ROADS && first->GetApplId() != nullptr &&
              std::u16string_view(first->GetApplId()) == PROJECT_APPLICATION_NAME;
        transaction.Commit();
    }
    database.Close();
    return has;
}

// Clears away what an interrupted creation of the same job left on this connection. The cheap
// tests on the name and the description come first, so that a database is opened for its
// application record just when they have matched. A DbErrorC from the scan or a removal goes to
// the caller.
void RemoveLeftoversOf(const StringC& jobName, long subKind, ODM::DbConnectionC& connection)
{
    // The base name is matched as a prefix together with the underscore: for a base of "Road",
    // "Road_1" qualifies and "Road2" does not. An empty base matches nothing, otherwise each
    // unnamed database starting with an underscore would come into question.
    const std::string base = ABL::AppSystemInfoC::DatabaseBaseName(jobName, ABL::AppSystemInfoC::NameBlanksT::KEEP);
    StringC trimmed(jobName);
    trimmed.Trim();
    // Matches are collected first and removed after the loop, so that the list of databases does
    // not change while GetNextDatabaseInfo is walking it.
    std::vector<ODM::DbDatabaseInfoC> leftovers;
    ODM::DbDatabaseInfoC info;
    for (bool more = connection.GetFirstDatabaseInfo(info, false); more; more = connection.GetNextDatabaseInfo(info)) {
        const std::string name = nameOf(info);
        if (connection.IsDatabaseOpen(name.c_str())) {
            continue; // in use: never a leftover
        }
        // A database without name or record that a creation of this name began.
        const bool unnamedStart = !base.empty() && name.rfind(base + "_", 0) == 0 && !isNamed(info) &&
                                  static_cast<long>(info.GetSubKind()) == 0 &&
                                  (connection.IsEmpty(name.c_str()) || withoutApplication(info, connection));
        // A project of this name without its application record.
        const bool projectWithoutApplication = subKind == PROJECT_SUB_KIND && isNamed(info) &&
                                               static_cast<long>(info.GetSubKind()) == PROJECT_SUB_KIND &&
                                               StringC(info.GetJobName()) == trimmed &&
                                               !HasProjectApplication(info, connection);
        if (unnamedStart || projectWithoutApplication) {
            leftovers.push_back(info);
        }
    }
    for (ODM::DbDatabaseInfoC& leftover : leftovers) {
        connection.RemoveDatabase(leftover);
    }
}

// Returns a connected connection that the caller owns, or null after the error has been logged and
// shown. Failures found here are thrown as DbErrorC too, so that they take the same way through
// the handler as a failing Connect. Until release() at the end, the unique_ptr frees the
// connection on every exit.
ODM::DbConnectionC* CreateJobDbConnection(eDevicesT device, long kind)
{
    auto connection = std::make_unique<ODM::DbConnectionC>();
    const std::string path = ABL::AppSystemInfoC::Instance()->GetDatabasePath(device, kind);
    try {
        if (!connection->SelectStorageType(ODM::DbConnectionC::c_szST4STORAGE_FACTORY_NAME)) {
            throw ODM::DbErrorC(30001);
        }
        UTL::LogManagementC::Log(PROJECT_LOG_SOURCE, __LINE__, LOG_LEVEL, "Connection string: %s\n",
                                 ABL::AppSystemInfoC::Instance()->GetDatabasePath(device, 0).c_str());
        if (path.empty()) {
            throw ODM::DbErrorC(30001); // no such device
        }
        connection->Connect(path.c_str());
    } catch (const ODM::DbErrorC& error) {
        // The address is asked for just when connected, and a null one is logged as empty text,
        // because a null pointer must not reach %s.
        const char* address = connection->IsConnected() ? connection->GetAddress() : "";
        UTL::LogManagementC::Log(PROJECT_LOG_SOURCE, __LINE__, LOG_LEVEL, "Exception catched (%d)\n",
                                 static_cast<long>(error.GetKind()));
        UTL::LogManagementC::Log(PROJECT_LOG_SOURCE, __LINE__, LOG_LEVEL, "Error string: (%s)\nPath: %s\n", error.what(),
                                 address != nullptr ? address : "");
        UTL::LogManagementC::Log(PROJECT_LOG_SOURCE, __LINE__, LOG_LEVEL, "Connection string: %s\n", path.c_str());
        (void)ABL::ShowMessageBox(GUI::MessageDialogC::MT_Error, MSG_NOT_CONNECTED, ABL::DBErrorMsgInfoC(error));
        return nullptr;
    }
    return connection.release();
}

// Returns a null reference when the database has no application record. The sort criterion fixes
// which record comes first, so that readers and writers of the project settings meet the same one.
// The callers here have begun a transaction before they call it.
ODM::DbApplicationRefC FirstApplication(const ODM::DbDatabaseC* database)
{
    ODM::DbApplicationExtentC extent(database, true);
    ODM::DbApplicationSortCriterionC byId(ODM::SortorderEnumT{0}, 0);
    ODM::DbApplicationIteratorC applications;
    extent.SetupIterator(&byId, applications);
    ODM::DbApplicationRefC first;
    if (!applications.Next(first)) {
        return ODM::DbApplicationRefC();
    }
    return first;
}

// Makes a database and lets fill write its content inside one transaction. If fill returns false
// or a DbErrorC is thrown, the database is removed again and the result is false. On success info
// carries the new database name; after a failure that name is empty, except that info stays
// untouched when there was no connection.
bool CreateJobDatabase(ODM::DbDatabaseInfoC& info, eDevicesT device, long subKind, const char* source,
                       const std::function<bool(ODM::DbDatabaseC&)>& fill)
{
    const GUI::HourGlasC busy(true);
    std::unique_ptr<ODM::DbConnectionC> connection(CreateJobDbConnection(device, 0));
    if (connection == nullptr) {
        return false;
    }
    // Declared after the connection and therefore destroyed before it, since the database uses the
    // connection.
    std::unique_ptr<ODM::DbDatabaseC> database;
    bool made = false;
    ABL::TransactionManagerC transaction;
    try {
        const StringC jobName(info.GetJobName());
        // Has to come before CreateDatabase: a new database has no application record yet, which
        // is just what this scan looks for.
        RemoveLeftoversOf(jobName, subKind, *connection);
        const std::string name = ABL::AppSystemInfoC::NewDatabaseName(jobName, *connection, ABL::AppSystemInfoC::NameBlanksT::KEEP);
        info.SetDatabaseName(name.c_str());
        connection->CreateDatabase(info);
        // Set after CreateDatabase has returned, so that the clean-up does not try to remove a
        // database that was not made.
        made = true;
        database = std::make_unique<ODM::DbDatabaseC>(name.c_str());
        database->UseConnection(connection.get());
        database->Open(info, ODM::AS_Read_Write);
        // Everything of the new job in one commit: whole or not there.
        transaction.Begin(true, false);
        if (fill(*database)) {
            transaction.Commit();
            // The flush belongs here because Write, when called from fill, finds its transaction
            // joined to this one and leaves the flushing to the owner.
            database->FlushOutWriteBuffersToFiles();
            database->Close();
            return true;
        }
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(source, __LINE__, error);
        transaction.HandleError(error, true);
    }
    // What was made goes again: a retry makes the job anew.
    try {
        // An error may have come before the database object existed or before Open succeeded;
        // there is nothing to close then.
        if (database != nullptr && database->GetAccessStatus() != ODM::AS_Not_Open) {
            database->Close();
        }
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(source, __LINE__, error);
    }
    // The object must be gone before the database it stands for is removed below.
    database.reset();
    // A try block of its own: an error while closing is logged above and does not keep the removal
    // from being attempted.
    try {
        if (made) {
            connection->RemoveDatabase(info);
        }
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(source, __LINE__, error);
    }
    info.SetDatabaseName("");
    return false;
}

// ----- the job context -----

class RoadJobContextDataC {
public:
    // All three devices start as the default device. The other two copy dataDevice, which works
    // because members are initialised in the order of their declaration and dataDevice is declared
    // before them.
    RoadJobContextDataC()
        : dataDevice(ABL::AppSystemInfoC::Instance()->GetDefaultDevice()), measDevice(dataDevice), dtmDevice(dataDevice)
    {
    }

    ODM::DbDatabaseInfoC dataJob;
    eDevicesT dataDevice;
    ODM::DbDatabaseInfoC measJob;
    eDevicesT measDevice;
    ODM::DbDatabaseInfoC dtmJob;
    eDevicesT dtmDevice;
    // Not owned. Copies of a context point to the same database, so whoever destroys that database
    // has to detach the context first, as ReleaseCurrentProject does for the shared one.
    ODM::DbDatabaseC* database = nullptr;
    // The application record this context made in the database, which a
    // joined transaction does not list until its owner commits.
    ODM::DbApplicationRefC created;

    // Read and Write find the record through this. In CreateDefaultProject, AttachDatabase makes
    // the record and Write fills it before the outer commit, when a search could still come back
    // empty.
    ODM::DbApplicationRefC application() const { return created.IsNull() ? FirstApplication(database) : created; }
};

RoadJobContextC::RoadJobContextC() : m_data(std::make_unique<RoadJobContextDataC>()) {}

// The copy gets job descriptions and devices of its own but shares the attached database.
RoadJobContextC::RoadJobContextC(const RoadJobContextC& other)
    : m_data(std::make_unique<RoadJobContextDataC>(*other.GetData()))
{
}

// Copies into the existing data object instead of replacing it, so pointers handed out earlier by
// the job info getters of this context stay valid.
RoadJobContextC& RoadJobContextC::operator=(const RoadJobContextC& other)
{
    *m_data = *other.GetData();
    return *this;
}

// Defined here because deleting the data through its unique_ptr needs the complete
// RoadJobContextDataC.
RoadJobContextC::~RoadJobContextC() = default;

// Asks the system for the active job, not this context. After SetDataJob the result is therefore
// still the database of the job active before, until a job is activated. The measurement and DTM
// getters below work alike.
ODM::DbDatabaseC* RoadJobContextC::GetDataJobDatabase() const
{
    return ABL::AppSystemInfoC::Instance()->GetDataJobDatabase(false);
}

ODM::DbDatabaseC* RoadJobContextC::GetMeasJobDatabase() const
{
    return ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false);
}

ODM::DbDatabaseC* RoadJobContextC::GetDTMJobDatabase() const
{
    return ABL::AppSystemInfoC::Instance()->GetDTMJobDatabase(false);
}

// The info getters return pointers into this context: a change made through them changes the
// context, and they end with it.
ODM::DbDatabaseInfoC* RoadJobContextC::GetDataJobInfo() const { return &GetData()->dataJob; }
ODM::DbDatabaseInfoC* RoadJobContextC::GetMeasJobInfo() const { return &GetData()->measJob; }
ODM::DbDatabaseInfoC* RoadJobContextC::GetDTMJobInfo() const { return &GetData()->dtmJob; }
eDevicesT RoadJobContextC::GetDataJobDevice() const { return GetData()->dataDevice; }
eDevicesT RoadJobContextC::GetMeasJobDevice() const { return GetData()->measDevice; }
eDevicesT RoadJobContextC::GetDTMJobDevice() const { return GetData()->dtmDevice; }
// The attached project database, as opposed to the job databases that the three getters above
// obtain from the system.
ODM::DbDatabaseC* RoadJobContextC::GetDatabase() const { return GetData()->database; }

namespace {

// A null info empties the job description but leaves the device as it was; the device passed in is
// ignored then.
void setJob(ODM::DbDatabaseInfoC& job, eDevicesT& jobDevice, const ODM::DbDatabaseInfoC* info, eDevicesT device)
{
    if (info == nullptr) {
        job = ODM::DbDatabaseInfoC();
        return;
    }
    job = *info;
    jobDevice = device;
}

// A job description that names the job by its job name alone.
void setJobName(ODM::DbDatabaseInfoC& job, const StringC& name)
{
    // Starting from an empty description drops whatever an earlier job left in the other fields.
    job = ODM::DbDatabaseInfoC();
    job.SetJobName(name.c_str());
    job.SetDatabaseName("");
}

StringC jobNameOf(const ODM::DbDatabaseInfoC& job)
{
    return StringC(job.GetJobName());
}

// Walks the configurations by index and passes over null ones and those without a job
// configuration. The visitor returns true to go on and false to end the walk.
template <class VisitT>
void forEachJobConfig(VisitT visit)
{
    const ConfigContainerC* configs = ConfigContainerC::Instance();
    for (int i = 0; i < configs->GetConfigCount(); ++i) {
        ConfigI* config = configs->GetConfigByIndex(i);
        if (JobConfigI* job = config != nullptr ? config->GetJobConfig() : nullptr) {
            if (!visit(*config, *job)) {
                return;
            }
        }
    }
}

} // namespace

// Changes this context alone. Write is needed to put the choice into the project record, and
// Activate begins with Read, which replaces an unwritten choice with the stored one. The same
// holds for the other two setters.
void RoadJobContextC::SetDataJob(const ODM::DbDatabaseInfoC* info, eDevicesT device)
{
    setJob(GetData()->dataJob, GetData()->dataDevice, info, device);
}

void RoadJobContextC::SetMeasJob(const ODM::DbDatabaseInfoC* info, eDevicesT device)
{
    setJob(GetData()->measJob, GetData()->measDevice, info, device);
}

void RoadJobContextC::SetDTMJob(const ODM::DbDatabaseInfoC* info, eDevicesT device)
{
    setJob(GetData()->dtmJob, GetData()->dtmDevice, info, device);
}

// Null detaches. Otherwise a database without any application record gets one at once, because
// Read and Write return false without it. A DbErrorC from the counting goes to the caller, while
// one from CreateApplication is shown there and ends there.
void RoadJobContextC::AttachDatabase(ODM::DbDatabaseC* database)
{
    GetData()->database = database;
    // The reference belongs to the database attached before; application() would prefer it to the
    // record of the new one.
    GetData()->created = ODM::DbApplicationRefC();
    if (database == nullptr) {
        return;
    }
    unsigned long count = 0;
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        count = ODM::DbApplicationExtentC(database, true).Count(nullptr, nullptr, nullptr);
        // Nothing written: a transaction of its own ends unwritten.
    }
    if (count == 0) {
        CreateApplication();
    }
}

// Reports a failure to the user but not to the caller, who notices it when a later Read or Write
// finds no record.
void RoadJobContextC::CreateApplication()
{
    ODM::DbDatabaseC* database = GetData()->database;
    if (database == nullptr) {
        return;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ODM::DbApplicationC source(PROJECT_APPLICATION_NAME, ODM::DbApplicationC::ApplDomainKindT{1}, APPL_ROADS);
        // The source object serves as a pattern on the stack; the values that follow are set on
        // the record CreateApplication returns.
        ODM::DbApplicationC* application = ODM::DbApplicationC::CreateApplication(database, &source);
        application->SetVersion(PROJECT_APPLICATION_VERSION);
        const double now = GUI::EditTimeCtrlC::GetActualTime();
        application->SetCreationTime(now);
        application->SetModificationTime(now);
        application->ModifyApplInfoFlag(1, 0);
        GetData()->created = ODM::DbApplicationRefC(application);
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        (void)ABL::ShowMessageBox(GUI::MessageDialogC::MT_Warning, MSG_NOT_CREATED, ABL::DBErrorMsgInfoC(error));
    }
}

// Replaces the job choices of this context with those in the project record and lets each job
// configuration read its own part. False means no application record or a database error. After an
// error part-way, the fields read up to then keep their new values.
bool RoadJobContextC::Read()
{
    RoadJobContextDataC& data = *GetData();
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ODM::DbApplicationRefC application = data.application();
        if (application.IsNull()) {
            return false;
        }
        DbProjectInfoAccessorC info;
        info.AttachApplResult(application.operator->());
        StringC name;
        // Job names and devices are what is read here, so the descriptions end up with an empty
        // database name, and Activate hands the system a job name and a device to go by.
        info.GetDataJobName(name);
        setJobName(data.dataJob, name);
        data.dataDevice = static_cast<eDevicesT>(info.GetDataJobDevice());
        info.GetMeasJobName(name);
        setJobName(data.measJob, name);
        data.measDevice = static_cast<eDevicesT>(info.GetMeasJobDevice());
        info.GetDTMJobName(name);
        setJobName(data.dtmJob, name);
        data.dtmDevice = static_cast<eDevicesT>(info.GetDTMJobDevice());
        forEachJobConfig([&application](ConfigI&, JobConfigI& job) {
            (void)job.ReadFrom(application.operator->()); // a project without its record keeps the choice
            return true;
        });
        transaction.Commit();
        return true;
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(PROJECT_LOG_SOURCE, __LINE__, error);
        transaction.HandleError(error, true);
        return false;
    }
}

// Counterpart of Read: stores the three job names and devices, then lets each job configuration
// add its part in the same transaction. With noStamp the time kept by TouchProject stays as it is.
bool RoadJobContextC::Write(bool noStamp)
{
    RoadJobContextDataC& data = *GetData();
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ODM::DbApplicationRefC application = data.application();
        if (application.IsNull()) {
            return false;
        }
        DbProjectInfoAccessorC info;
        info.AttachApplResult(application.operator->());
        info.SetDataJobName(jobNameOf(data.dataJob));
        info.SetDataJobDevice(data.dataDevice);
        info.SetMeasJobName(jobNameOf(data.measJob));
        info.SetMeasJobDevice(data.measDevice);
        info.SetDTMJobName(jobNameOf(data.dtmJob));
        info.SetDTMJobDevice(data.dtmDevice);
        forEachJobConfig([&application](ConfigI&, JobConfigI& job) {
            job.WriteTo(application.operator->());
            return true;
        });
        // Called before the commit, so that the time stamp belongs to the same transaction as the
        // changes it stands for.
        if (!noStamp) {
            TouchProject();
        }
        transaction.Commit();
        // In a joined transaction the data is not committed yet; the owner flushes after its own
        // commit, as CreateJobDatabase does.
        if (!transaction.IsJoined()) {
            data.database->FlushOutWriteBuffersToFiles();
        }
        return true;
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(PROJECT_LOG_SOURCE, __LINE__, error);
        transaction.HandleError(error, true);
        return false;
    }
}

// Stores the actual time in the job object's interseption circle value, which serves as the
// project's time stamp here. Activate sets it after a full success and Write sets it unless told
// not to. Errors are logged and not passed on, so a missing stamp does not stop the caller.
void RoadJobContextC::TouchProject()
{
    ODM::DbDatabaseC* database = GetData()->database;
    if (database == nullptr) {
        return;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        database->GetJobObject()->SetInterseptionCircle(GUI::EditTimeCtrlC::GetActualTime());
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(PROJECT_LOG_SOURCE, __LINE__, error);
        transaction.HandleError(error, true);
    }
}

// Both outputs are zeroed first, so they are defined on each way out. The result is true just when
// both values are non-zero: a stored setout of 3 with an appl of 0 gives false, although setout
// then holds 3. A project without an application record gives zeros and false, not an error.
bool RoadJobContextC::ReadLastUsed(long& setout, long& appl)
{
    setout = 0;
    appl = 0;
    if (GetData()->database == nullptr) {
        return false;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ODM::DbApplicationRefC application = FirstApplication(GetData()->database);
        if (!application.IsNull()) {
            DbProjectInfoAccessorC info;
            info.AttachApplResult(application.operator->());
            setout = info.GetLastUsedSetout();
            appl = info.GetLastUsedAppl();
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(PROJECT_LOG_SOURCE, __LINE__, error);
        transaction.HandleError(error, true);
        return false;
    }
    return setout != 0 && appl != 0;
}

// Fails without a project or without its application record, and makes no record itself. Values
// are stored as given; a pair containing 0 is one that ReadLastUsed reports as not set. The time
// stamp is left alone.
bool RoadJobContextC::WriteLastUsed(long setout, long appl)
{
    ODM::DbDatabaseC* database = GetData()->database;
    if (database == nullptr) {
        UTL::LogManagementC::Log(PROJECT_LOG_SOURCE, __LINE__, LOG_LEVEL, "Last used task not written: no project\n");
        return false;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ODM::DbApplicationRefC application = FirstApplication(database);
        if (application.IsNull()) {
            UTL::LogManagementC::Log(PROJECT_LOG_SOURCE, __LINE__, LOG_LEVEL,
                                     "Last used task not written: the project has no project record\n");
            return false;
        }
        DbProjectInfoAccessorC info;
        info.AttachApplResult(application.operator->());
        info.SetLastUsedSetout(setout);
        info.SetLastUsedAppl(appl);
        transaction.Commit();
        if (!transaction.IsJoined()) {
            database->FlushOutWriteBuffersToFiles();
        }
        return true;
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(PROJECT_LOG_SOURCE, __LINE__, error);
        transaction.HandleError(error, true);
        return false;
    }
}

// Activates the stored jobs one after another and stops at the first failure; jobs activated
// before it stay active. The answer receives 0 when the record cannot be read and the pressed
// button when a job fails. On success it is not written, so a caller has to go by the return value
// first.
bool RoadJobContextC::Activate(long* answer)
{
    if (!Read()) {
        if (answer != nullptr) {
            *answer = 0;
        }
        return false;
    }
    RoadJobContextDataC& data = *GetData();
    ABL::AppSystemInfoC& system = *ABL::AppSystemInfoC::Instance();
    const auto couldNotOpen = [](unsigned short what) {
        StringC message;
        message.Format(StringC(APP, TOK_NOT_OPENED), StringC(APP, what));
        return message;
    };
    // A job the project names but its device lacks is missing; a project
    // that names none (or a system without jobs) cannot open that job.
    const auto missing = [&](const ODM::DbDatabaseInfoC& job, unsigned long count, unsigned short what) {
        // With a job named and 3 jobs in the system the text says the job is missing; with no
        // name, or a count of 0, it says that this kind of job could not be opened.
        return !jobNameOf(job).IsEmpty() && count > 0 ? StringC(APP, TOK_JOB_MISSING) : couldNotOpen(what);
    };
    // Doubles as the state of the sequence: empty means that all steps so far succeeded. Each
    // failure text must therefore be non-empty, or the failure would pass for success.
    StringC message;
    if (!system.ActivateMeasJob(data.measJob, data.measDevice)) {
        message = missing(data.measJob, system.GetMeasJobCount(), TOK_MEAS_JOB);
    }
    if (message.IsEmpty() && !system.ActivateDataJob(data.dataJob, data.dataDevice)) {
        message = missing(data.dataJob, system.GetDataJobCount(), TOK_DATA_JOB);
    }
    // A project without a DTM job uses none, not the DTM job of the project before.
    if (message.IsEmpty() && jobNameOf(data.dtmJob).IsEmpty()) {
        system.ClearDTMJob();
    } else if (message.IsEmpty() && !system.ActivateDTMJob(data.dtmJob, data.dtmDevice)) {
        message = couldNotOpen(TOK_DTM_JOB);
    }
    if (message.IsEmpty()) {
        forEachJobConfig([&message, &couldNotOpen](ConfigI&, JobConfigI& job) {
            if (!job.Open()) {
                message = couldNotOpen(TOK_SUB_JOB);
                return false;
            }
            return true;
        });
    }
    // The project is stamped after every job has opened, so a failed activation leaves its time as
    // it was.
    if (message.IsEmpty()) {
        TouchProject();
        return true;
    }
    // Whichever button is pressed, the result stays false; what Yes or No leads to is left to the
    // caller through answer.
    const long pressed = ABL::ShowMessageBox(GUI::MessageDialogC::MT_Info, MSG_ACTIVATION, ABL::MsgInfoC(message),
                                             GUI::MessageDialogC::MBR_YES | GUI::MessageDialogC::MBR_NO);
    if (answer != nullptr) {
        *answer = pressed;
    }
    return false;
}

// ----- the project model -----

class ProjectModelDataC {
public:
    // Starts from the current project: its description, its device, and its job name as the chosen
    // name. The initial device is the default device instead, and the initial name stays empty
    // until it is set.
    ProjectModelDataC()
        : device(GetCurrentProjectDevice()), chosenName(jobNameOf(*GetCurrentProjectInfo())),
          initialDevice(ABL::AppSystemInfoC::Instance()->GetDefaultDevice())
    {
        projectInfo = *GetCurrentProjectInfo();
    }

    ODM::DbDatabaseInfoC projectInfo;
    eDevicesT device;
    ODM::DbJobC projectJob;
    StringC chosenName;
    StringC initialName;
    eDevicesT initialDevice;
    JobRenameC rename;
    // Separate from the shared context of GetRoadJobContext; a change here does not reach the
    // current project by itself.
    RoadJobContextC context;
};

ProjectModelC::ProjectModelC() : m_data(std::make_unique<ProjectModelDataC>()) {}
// The model data is cloned, but the GUI::ModelC base is built afresh, so nothing held by the base
// is carried over. The assignment below likewise copies the data alone.
ProjectModelC::ProjectModelC(const ProjectModelC& other)
    : GUI::ModelC(), m_data(std::make_unique<ProjectModelDataC>(*other.GetData()))
{
}
ProjectModelC& ProjectModelC::operator=(const ProjectModelC& other)
{
    *m_data = *other.GetData();
    return *this;
}
ProjectModelC::~ProjectModelC() = default;

const ODM::DbDatabaseInfoC& ProjectModelC::GetProjectInfo() const { return GetData()->projectInfo; }
// Null resets the description to an empty one.
void ProjectModelC::SetProjectInfo(const ODM::DbDatabaseInfoC* info)
{
    GetData()->projectInfo = info != nullptr ? *info : ODM::DbDatabaseInfoC();
}
eDevicesT ProjectModelC::GetDevice() const { return GetData()->device; }
void ProjectModelC::SetDevice(eDevicesT device) { GetData()->device = device; }
const ODM::DbJobC& ProjectModelC::GetProjectJob() const { return GetData()->projectJob; }
ODM::DbJobC& ProjectModelC::GetProjectJob() { return GetData()->projectJob; }
// Unlike SetProjectInfo, null is ignored here and the job object keeps its content.
void ProjectModelC::SetProjectJob(const ODM::DbJobC* job)
{
    if (job != nullptr) {
        GetData()->projectJob = *job;
    }
}
const StringC& ProjectModelC::GetChosenName() const { return GetData()->chosenName; }
void ProjectModelC::SetChosenName(const StringC& name) { GetData()->chosenName = name; }
const StringC& ProjectModelC::GetInitialName() const { return GetData()->initialName; }
void ProjectModelC::SetInitialName(const StringC& name) { GetData()->initialName = name; }
eDevicesT ProjectModelC::GetInitialDevice() const { return GetData()->initialDevice; }
void ProjectModelC::SetInitialDevice(eDevicesT device) { GetData()->initialDevice = device; }
JobRenameC& ProjectModelC::GetRename() { return GetData()->rename; }
RoadJobContextC& ProjectModelC::GetJobContext() { return GetData()->context; }

// ----- the log header -----

bool LogHeaderC::WriteLogHeader()
{
    // The header takes its version number from the project configuration model, so without that
    // model nothing is written and the result is false.
    auto* config = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG);
    if (config == nullptr) {
        UTL::LogManagementC::Log(PROJECT_LOG_SOURCE, __LINE__, LOG_LEVEL,
                                 "Log header not written: no project configuration\n");
        return false;
    }
    ODM::DbDatabaseC* meas = GetRoadJobContext()->GetMeasJobDatabase();
    if (meas == nullptr) {
        return true; // without a measurement job there is no header to write
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ODM::DbApplicationC source(PROJECT_APPLICATION_NAME, ODM::DbApplicationC::ApplDomainKindT{1}, APPL_ROADS);
        // Makes a record in the measurement job without looking for an earlier one, and fills it
        // with the names of the project and of the jobs in use.
        ODM::DbApplicationC* application = ODM::DbApplicationC::CreateApplication(meas, &source);
        application->SetVersion(config->GetConfigVersionNumber());
        const double now = GUI::EditTimeCtrlC::GetActualTime();
        application->SetCreationTime(now);
        application->SetModificationTime(now);
        application->ModifyApplInfoFlag(1, 0);
        DbHeaderAccessorBaseC header;
        header.AttachApplSettings(application);
        header.SetProjectName(jobNameOf(*GetCurrentProjectInfo()).c_str());
        header.SetDtmJobName(jobNameOf(*GetRoadJobContext()->GetDTMJobInfo()).c_str());
        // Just the roads and tunnel configurations supply a name here. If two configurations have
        // the same application type, the one visited last sets the name.
        forEachJobConfig([&header](ConfigI& configuration, JobConfigI& job) {
            const StringC name = jobNameOf(job.GetJobInfo());
            if (configuration.GetApplInfo().GetApplId() == APPL_ROADS) {
                header.SetRoadJobName(name.c_str());
            } else if (configuration.GetApplInfo().GetApplId() == APPL_TUNNEL) {
                header.SetTunnelJobName(name.c_str());
            }
            return true;
        });
        transaction.Checkpoint();
        transaction.Commit();
        return true;
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(PROJECT_LOG_SOURCE, __LINE__, error);
        transaction.HandleError(error, true);
        return false;
    }
}

// ----- the current project -----

CurrentProjectC::CurrentProjectC()
    : device(ABL::AppSystemInfoC::Instance()->GetDefaultDevice()), projectSubject(std::make_unique<OBS::SubjectC>()),
      roadJobSubject(std::make_unique<OBS::SubjectC>())
{
    // An object made while another is registered stays unregistered, and the free functions below
    // do not reach it.
    if (g_current == nullptr) {
        g_current = this;
    }
}

CurrentProjectC::~CurrentProjectC()
{
    // The release has to come before the pointer is cleared, because ReleaseCurrentProject works
    // through current(); with g_current already null it would release the state of the fallback
    // instead.
    if (g_current == this) {
        ReleaseCurrentProject();
        g_current = nullptr;
    }
}

// Does not return null: without a registered object it is the fallback's address.
CurrentProjectC* CurrentProjectC::Instance() { return &current(); }

RoadJobContextC* GetRoadJobContext() { return &current().context; }
eDevicesT GetCurrentProjectDevice() { return current().device; }
// A database opened here takes precedence over an attached one. The result is null when there is
// neither, which is how OpenAndActivateProject recognises a failed opening.
ODM::DbDatabaseC* GetCurrentProjectDatabase()
{
    return current().database != nullptr ? current().database.get() : current().attached;
}
ODM::DbDatabaseInfoC* GetCurrentProjectInfo() { return &current().info; }
OBS::SubjectC* GetProjectSubject() { return current().projectSubject.get(); }
OBS::SubjectC* GetRoadJobSubject() { return current().roadJobSubject.get(); }

// Closes the database that OpenCurrentProject opened; an attached one belongs to its caller and is
// left open. The database object, the connection and the description stay in place until
// ReleaseCurrentProject.
void CloseCurrentProject()
{
    ODM::DbDatabaseC* database = current().database.get();
    if (database == nullptr || database->GetAccessStatus() == ODM::AS_Not_Open) {
        return;
    }
    try {
        database->FlushOutWriteBuffersToFiles();
        database->Close();
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(PROJECT_LOG_SOURCE, __LINE__, error);
    }
}

void ReleaseCurrentProject()
{
    CurrentProjectC& state = current();
    CloseCurrentProject();
    // The database goes before the connection it was told to use.
    state.database.reset();
    state.connection.reset();
    state.attached = nullptr;
    state.info = ODM::DbDatabaseInfoC();
    // The shared context may still point to the database just destroyed. Detaching does not touch
    // that database, and the job choices in the context remain.
    if (state.context.GetDatabase() != nullptr) {
        state.context.AttachDatabase(nullptr);
    }
}

// Reports no result; callers check GetCurrentProjectDatabase for null. A null info leaves the
// current project open, whereas a failure after that leaves none, because the old project is
// released before the new one is tried.
void OpenCurrentProject(const ODM::DbDatabaseInfoC* info, eDevicesT device)
{
    if (info == nullptr) {
        return;
    }
    const ODM::DbDatabaseInfoC wanted(*info); // `info` may be the current description
    ReleaseCurrentProject();
    std::unique_ptr<ODM::DbConnectionC> connection(CreateJobDbConnection(device, 0));
    if (connection == nullptr) {
        return;
    }
    auto database = std::make_unique<ODM::DbDatabaseC>(wanted.GetDatabaseName());
    try {
        database->UseConnection(connection.get());
        // Open works on a copy, so that the state below records the description as it was asked
        // for.
        ODM::DbDatabaseInfoC opened(wanted);
        database->Open(opened, ODM::AS_Read_Write);
    } catch (const ODM::DbErrorC& error) {
        (void)ABL::ShowMessageBox(GUI::MessageDialogC::MT_Error, MSG_NOT_OPENED, ABL::DBErrorMsgInfoC(error));
        return;
    }
    // The state is filled after Open has succeeded. On the error path the local pointers clean up
    // by themselves, the database before its connection.
    CurrentProjectC& state = current();
    state.device = device;
    state.connection = std::move(connection);
    state.database = std::move(database);
    state.info = wanted;
}

// Takes no ownership: the caller must keep the database alive until it is released or replaced.
// The project description is empty afterwards, and the shared context has to be attached
// separately.
void AttachCurrentProjectDatabase(ODM::DbDatabaseC* database)
{
    ReleaseCurrentProject();
    current().attached = database;
}

// Writes no answer when the model is null or the database does not open, so callers should give
// answer a value beforehand. When the activation fails, the project stays open as the current one.
bool OpenAndActivateProject(ProjectModelC* model, long* answer)
{
    if (model == nullptr) {
        return false;
    }
    const GUI::HourGlasC busy(true);
    OpenCurrentProject(&model->GetProjectInfo(), model->GetDevice());
    ODM::DbDatabaseC* database = GetCurrentProjectDatabase();
    if (database == nullptr) {
        return false;
    }
    try {
        // Attaching comes first, as Activate reads from the attached database and relies on the
        // application record that attaching makes if there is none.
        GetRoadJobContext()->AttachDatabase(database);
        return GetRoadJobContext()->Activate(answer);
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(PROJECT_LOG_SOURCE, __LINE__, error);
        (void)ABL::ShowMessageBox(GUI::MessageDialogC::MT_Error, MSG_NOT_ACTIVATED, ABL::DBErrorMsgInfoC(error));
        if (answer != nullptr) {
            *answer = 0;
        }
        return false;
    }
}

// Creates the project on the device without opening it as the current one. Its data and
// measurement jobs are those the system holds at this moment.
bool CreateDefaultProject(eDevicesT device)
{
    const StringC text(APP, TOK_DEFAULT_PROJECT);
    ODM::DbDatabaseInfoC info;
    info.SetJobName(text.c_str());
    ABL::AppSystemInfoC& system = *ABL::AppSystemInfoC::Instance();
    return CreateJobDatabase(info, device, PROJECT_SUB_KIND, PROJECT_LOG_SOURCE, [&](ODM::DbDatabaseC& database) {
        ODM::DbJobRefC job = database.GetJobObject();
        job->SetName(text.c_str());
        job->SetCreator(u"");
        job->SetClient(u"");
        job->SetComment(u"");
        // Together with Write(true) below this leaves the time stamp at 0.0 until the project is
        // first activated or written with a stamp.
        job->SetInterseptionCircle(0.0);
        job->SetSubKind(ODM::DbJobC::SubKindT(PROJECT_SUB_KIND));
        // A local context keeps the shared one, and with it the current project, out of the
        // creation. No DTM job is set, so the stored name is empty and a later Activate clears the
        // DTM job.
        RoadJobContextC context;
        const ODM::DbDatabaseInfoC data = system.GetDataJobDbInfo();
        const ODM::DbDatabaseInfoC meas = system.GetMeasJobDbInfo();
        context.SetDataJob(&data, system.GetDataJobDevice());
        context.SetMeasJob(&meas, system.GetMeasJobDevice());
        context.AttachDatabase(&database);
        // A false result here makes CreateJobDatabase remove the new database again.
        return context.Write(true);
    });
}

} // namespace WYM
