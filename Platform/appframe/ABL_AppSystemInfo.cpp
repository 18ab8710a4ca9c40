/*
 * Keeps track of the jobs chosen for measuring, for data and for terrain models, and opens, lists,
 * creates and removes job databases. A choice lies in m_jobs and its database is opened only when
 * asked for. m_open holds one entry per open job with a count of its users, so two usages of the
 * same job share one database; AcquireJob and ShareJob add a user, ReleaseJob takes one away and
 * closes the job at zero. The database of coordinate systems is kept apart in m_coordSys,
 * uncounted, until ClearJobs. Methods that answer false or null for a failed job operation mostly
 * leave the reason in m_lastJobError.
 */
#include "appframe/ABL_AppSystemInfo.h"

#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobRef.h"
#include "Api/ODM_DbTransformationSet.h"
#include "Cdt/CDT_FormatDevice.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "CVT_ActiveCoordSys.h"
#include "Cpi/CPI_Sensor.h"
#include "CVT_Error.h"
#include "CVT_TransformationSet.h"
#include "GMP_CoordSysDef.h"
#include "GMP_GeoTransformationSet.h"
#include "GMP_TerrainModel.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_OdmCvtAssignment.h"
#include "appframe/ABL_TransactionManager.h"
#include "utilkit/UTL_TextConvert.h"

#include <algorithm>

#include <cstring>
#include <string_view>

namespace ABL {

namespace {

// A null name becomes an empty view, so names can be compared without a check. The view owns
// nothing: it is good only as long as the characters the info points to.
std::string_view nameOf(const ODM::DbDatabaseInfoC& info)
{
    const char* name = info.GetDatabaseName();
    return name != nullptr ? name : "";
}

std::u16string_view jobNameOf(const ODM::DbDatabaseInfoC& info)
{
    const char16_t* name = info.GetJobName();
    return name != nullptr ? name : u"";
}

} // namespace

// Defined here, where the connection and database classes are complete, as the unique_ptr members
// need for destroying what they hold.
AppSystemInfoC::OpenJobT::OpenJobT() = default;

// The database lets its connection go first.
AppSystemInfoC::OpenJobT::~OpenJobT()
{
    // The database was given the connection as a plain pointer by UseConnection. Closing in the
    // other order would leave it pointing to a connection that is gone.
    database.reset();
    connection.reset();
}

AppSystemInfoC* AppSystemInfoC::Instance()
{
    // Made on the first call and never deleted, so it can still be used while other static objects
    // are being destroyed at the end of the process.
    static AppSystemInfoC* const instance = new AppSystemInfoC();
    return instance;
}

unsigned long AppSystemInfoC::GetAvailableDevices() const
{
    // The devices are bits, tested with & in countJobs. Flash memory has a path in GetDatabasePath
    // but is not offered here.
    return DEVICE_INTERNAL_MEMORY | DEVICE_CF_CARD;
}

// An empty answer stands for a device without a job directory, and connect treats it that way. The
// second argument is not used, since the path does not depend on the job kind.
std::string AppSystemInfoC::GetDatabasePath(eDevicesT device, long) const
{
    CDT::DeviceType drive = CDT::DEVICE_NONE;
    switch (device) {
    case DEVICE_CF_CARD: drive = CDT::DEVICE_CF_CARD; break;
    case DEVICE_INTERNAL_MEMORY: drive = CDT::DEVICE_INTERNAL_MEMORY; break;
    case DEVICE_FLASH_MEMORY: drive = CDT::DEVICE_FLASH; break;
    default: return {};
    }
    char path[CDT::FIL::PathMapC::PATH_CAPACITY] = {};
    if (!CDT::FIL::PathMapC::getPath(drive, CDT::FIL::KIND_JOB, path)) {
        return {};
    }
    return path;
}

// Only notes the choice: whether the job exists and opens shows when its database is first asked
// for. ActivateMeasJob finds and opens the job before it changes the choice.
void AppSystemInfoC::SetMeasJob(const ODM::DbDatabaseInfoC& info, eDevicesT device)
{
    setJob(USAGE_MEAS, info, device);
}

void AppSystemInfoC::SetDataJob(const ODM::DbDatabaseInfoC& info, eDevicesT device)
{
    setJob(USAGE_DATA, info, device);
}

void AppSystemInfoC::SetDTMJob(const ODM::DbDatabaseInfoC& info, eDevicesT device)
{
    setJob(USAGE_DTM, info, device);
}

void AppSystemInfoC::ClearDTMJob()
{
    // The release has to come before the reset, which wipes the pointer; the other way round the
    // job would keep a user for good.
    ReleaseJob(m_jobs[USAGE_DTM].database);
    m_jobs[USAGE_DTM] = JobT();
}

// Gives up the three choices, the terrain layer and the coordinate system database. Database
// pointers handed out earlier must not be used after this unless their holder has a user of its
// own from AcquireJob or ShareJob.
void AppSystemInfoC::ClearJobs()
{
    // Asked before the loop, which resets the chosen flag. Clearing when no measuring job was
    // chosen is not a change and is not counted.
    if (m_jobs[USAGE_MEAS].chosen) {
        ++m_measJobChanges;
    }
    for (JobT& job : m_jobs) {
        ReleaseJob(job.database);
        job = JobT();
    }
    m_dtmLayer = StringC();
    m_coordSys.reset();
    m_lastJobError.clear();
}

// Opened on the first call and kept, so a later change of the default device has no effect until
// ClearJobs. After a failure nothing is kept and the next call tries again.
ODM::DbDatabaseC* AppSystemInfoC::GetCoordSysDatabase()
{
    if (m_coordSys != nullptr) {
        return m_coordSys->database.get();
    }
    auto open = std::make_unique<OpenJobT>();
    open->device = GetDefaultDevice();
    try {
        open->connection = std::make_unique<ODM::DbConnectionC>();
        if (!connect(*open->connection, open->device)) {
            return nullptr;
        }
        open->name = open->connection->GetGlobalTrafoSetName();
        open->database = std::make_unique<ODM::DbDatabaseC>(open->name.c_str());
        open->database->UseConnection(open->connection.get());
        open->database->Open(open->name.c_str(), ODM::AS_Read_Write);
    } catch (const ODM::DbErrorC& error) {
        m_lastJobError = error.what();
        return nullptr;
    }
    m_lastJobError.clear();
    // Kept only once Open has succeeded; until then the local pointer owns connection and database
    // and closes both on every early return.
    m_coordSys = std::move(open);
    return m_coordSys->database.get();
}

// Opens the chosen job on first use and answers null when none is chosen or it does not open. The
// pointer belongs to this object; callers who need it beyond a change of job take a user with
// ShareJob.
ODM::DbDatabaseC* AppSystemInfoC::GetMeasJobDatabase(bool)
{
    return database(USAGE_MEAS);
}

ODM::DbDatabaseC* AppSystemInfoC::GetDataJobDatabase(bool)
{
    return database(USAGE_DATA);
}

ODM::DbDatabaseC* AppSystemInfoC::GetDTMJobDatabase(bool)
{
    return database(USAGE_DTM);
}

// Answers from the choice alone, as a copy, without opening the job.
ODM::DbDatabaseInfoC AppSystemInfoC::GetMeasJobDbInfo() const
{
    return m_jobs[USAGE_MEAS].info;
}

ODM::DbDatabaseInfoC AppSystemInfoC::GetDataJobDbInfo() const
{
    return m_jobs[USAGE_DATA].info;
}

ODM::DbDatabaseInfoC AppSystemInfoC::GetDTMJobDbInfo() const
{
    return m_jobs[USAGE_DTM].info;
}

AppSystemInfoC::eDevicesT AppSystemInfoC::GetMeasJobDevice() const
{
    return m_jobs[USAGE_MEAS].device;
}

AppSystemInfoC::eDevicesT AppSystemInfoC::GetDataJobDevice() const
{
    return m_jobs[USAGE_DATA].device;
}

AppSystemInfoC::eDevicesT AppSystemInfoC::GetDTMJobDevice() const
{
    return m_jobs[USAGE_DTM].device;
}

// The answer is a null reference when no layer is named, when no terrain job can be opened, or
// when the feature of that name is missing or is no terrain model.
ODM::DbFeatureRefC AppSystemInfoC::GetDTMLayerFeatureRef()
{
    if (m_dtmLayer.IsEmpty()) {
        return {};
    }
    ODM::DbDatabaseC* database = GetDTMJobDatabase(false);
    if (database == nullptr) {
        return {};
    }
    TransactionManagerC transaction;
    transaction.Begin(false, true);
    ODM::DbFeatureRefC feature = DBCommonFunctionsC::CheckIfFeatureExistsRef(m_dtmLayer, database, false);
    // The cast also gives null for a feature without geometry, so that one is dropped as well.
    if (!feature.IsNull() && dynamic_cast<const GMP::TerrainModelC*>(feature->GetGeometry().Get()) == nullptr) {
        feature = ODM::DbFeatureRefC();
    }
    transaction.Commit();
    return feature;
}

// An empty list with true means that the device was read and has no job of this kind. On false the
// list is empty too, even when the error came in the middle of the walk.
bool AppSystemInfoC::ListJobs(eDevicesT device, long kind, std::vector<ODM::DbDatabaseInfoC>& jobs)
{
    jobs.clear();
    try {
        ODM::DbConnectionC connection;
        if (!connect(connection, device)) {
            return false;
        }
        ODM::DbDatabaseInfoC info;
        for (bool more = connection.GetFirstDatabaseInfo(info, false); more;
             more = connection.GetNextDatabaseInfo(info)) {
            if (info.GetKind() == kind) {
                jobs.push_back(info);
            }
        }
    } catch (const ODM::DbErrorC& error) {
        jobs.clear();
        m_lastJobError = error.what();
        return false;
    }
    m_lastJobError.clear();
    return true;
}

// A database name, when given, decides alone: a wanted database "A" with job name "B" finds
// database "A" whatever its job is called. The job name counts only when the database name is
// empty, and then the first match wins. The found info is written only on success.
bool AppSystemInfoC::FindJob(const ODM::DbDatabaseInfoC& wanted, eDevicesT device, long kind,
                             ODM::DbDatabaseInfoC& found)
{
    const std::string_view databaseName = nameOf(wanted);
    const std::u16string_view jobName = jobNameOf(wanted);
    if (databaseName.empty() && jobName.empty()) {
        m_lastJobError = "no job named";
        return false;
    }
    std::vector<ODM::DbDatabaseInfoC> jobs;
    if (!ListJobs(device, kind, jobs)) {
        return false;
    }
    for (const ODM::DbDatabaseInfoC& job : jobs) {
        if (databaseName.empty() ? jobNameOf(job) == jobName : nameOf(job) == databaseName) {
            found = job;
            return true;
        }
    }
    m_lastJobError = "no such job on device " + std::to_string(device);
    return false;
}

// Sets the error text itself when it answers false, so callers just return. A DbErrorC thrown on
// the way goes through to them, which is why they call this inside their try blocks.
bool AppSystemInfoC::connect(ODM::DbConnectionC& connection, eDevicesT device)
{
    // Every job kind lies in the device's one job directory.
    const std::string path = GetDatabasePath(device, 0);
    if (path.empty()) {
        m_lastJobError = "no storage device " + std::to_string(device);
        return false;
    }
    if (!connection.SelectStorageType(nullptr)) {
        m_lastJobError = "no job storage";
        return false;
    }
    connection.Connect(path.c_str());
    return true;
}

unsigned long AppSystemInfoC::countJobs()
{
    unsigned long count = 0;
    std::vector<ODM::DbDatabaseInfoC> jobs;
    for (const eDevicesT device : {DEVICE_INTERNAL_MEMORY, DEVICE_CF_CARD}) {
        // A device that cannot be listed adds nothing: with 3 survey jobs in internal memory and
        // an unreadable card the answer is 3.
        if ((GetAvailableDevices() & device) != 0 && ListJobs(device, 0, jobs)) {
            count += static_cast<unsigned long>(std::count_if(jobs.begin(), jobs.end(), IsSurveyJob));
        }
    }
    return count;
}

unsigned long AppSystemInfoC::GetMeasJobCount()
{
    // Measuring and data jobs are the same jobs used in two ways, so both counts come from the
    // same walk.
    return countJobs();
}

unsigned long AppSystemInfoC::GetDataJobCount()
{
    return countJobs();
}

// A job is known by its device and database name together, as the same name can be on two devices.
// An open one gets another user and the same pointer is returned; a new one starts with 1. Each
// successful call needs one ReleaseJob.
ODM::DbDatabaseC* AppSystemInfoC::AcquireJob(const ODM::DbDatabaseInfoC& info, eDevicesT device)
{
    const std::string_view name = nameOf(info);
    for (const std::unique_ptr<OpenJobT>& open : m_open) {
        if (open->device == device && open->name == name) {
            ++open->users;
            m_lastJobError.clear();
            return open->database.get();
        }
    }
    auto open = std::make_unique<OpenJobT>();
    open->device = device;
    open->name = name;
    open->info = info;
    try {
        open->connection = std::make_unique<ODM::DbConnectionC>();
        if (!connect(*open->connection, device)) {
            return nullptr;
        }
        open->database = std::make_unique<ODM::DbDatabaseC>(open->name.c_str());
        open->database->UseConnection(open->connection.get());
        // Open works on a copy, so the info kept in the entry for ShareJob stays as the caller
        // gave it.
        ODM::DbDatabaseInfoC opened(info);
        open->database->Open(opened, ODM::AS_Read_Write);
    } catch (const ODM::DbErrorC& error) {
        m_lastJobError = error.what();
        return nullptr;
    }
    m_lastJobError.clear();
    open->users = 1;
    // Added only after Open has succeeded, so m_open holds no half-open job. The entries are held
    // by pointer, and a growing list does not move the databases.
    m_open.push_back(std::move(open));
    return m_open.back()->database.get();
}

namespace {

// A character a database name takes: no typed or read character other than
// these reaches a file name.
bool keptInDatabaseName(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
}

} // namespace

// Joins up to 8 kept characters of the job name and up to 4 of the instrument id. Job "Site 12/A"
// and id "1234" give "Site12A_1234", or "Site 12A_1234" when blanks are kept. When one part is
// empty the other stands alone without the underscore, and when both are empty so is the answer.
std::string AppSystemInfoC::DatabaseBaseName(const StringC& jobName, const StringC& instrumentId, NameBlanksT blanks)
{
    constexpr std::size_t NAME_CHARACTERS = 8;
    StringC trimmed(jobName);
    trimmed.Trim();
    std::string base;
    const std::u16string_view name = trimmed.View();
    // One character outside ASCII drops the whole job name, not just that character: "Höhe" with
    // id "1234" gives "1234", not "Hhe_1234".
    if (std::all_of(name.begin(), name.end(), [](char16_t c) { return c < 0x80; })) {
        for (const char16_t c : name) {
            // Counts the characters kept, not those read, so dropped ones do not use up the room.
            if (base.size() == NAME_CHARACTERS) {
                break;
            }
            if (keptInDatabaseName(c) || (c == u' ' && blanks == NameBlanksT::KEEP)) {
                base.push_back(static_cast<char>(c));
            }
        }
    }
    StringC id(instrumentId);
    id.Trim();
    // Four characters of the id and the closing zero.
    char ascii[5] = {};
    (void)UTL::UnicodeToAscii(id, ascii); // a character outside ASCII stands as '?', which a file name takes
    std::string suffix;
    for (const char* c = ascii; *c != 0; ++c) {
        if (*c == '?' || keptInDatabaseName(static_cast<char16_t>(*c))) {
            suffix.push_back(*c);
        }
    }
    if (!base.empty() && !suffix.empty()) {
        base.push_back('_');
    }
    return base + suffix;
}

std::string AppSystemInfoC::DatabaseBaseName(const StringC& jobName, NameBlanksT blanks)
{
    char16_t instrument[5] = {};
    CPI::SensorC* sensor = CPI::SensorC::GetInstance();
    // Without a sensor, or when it does not tell its id, the name is made from the job name alone.
    return DatabaseBaseName(jobName, sensor != nullptr && sensor->GetInstrumentId(instrument) ? StringC(instrument)
                                                                                              : StringC(),
                            blanks);
}

std::string AppSystemInfoC::NewDatabaseName(const StringC& jobName, ODM::DbConnectionC& connection, NameBlanksT blanks)
{
    const std::string base = DatabaseBaseName(jobName, blanks);
    // The storage's names are unique in this process; one that another
    // process made from the same name in the same second is passed over.
    std::vector<std::string> taken;
    ODM::DbDatabaseInfoC info;
    for (bool more = connection.GetFirstDatabaseInfo(info, false); more; more = connection.GetNextDatabaseInfo(info)) {
        // Copied into strings, because the same info object is overwritten by the next step of the
        // walk.
        taken.emplace_back(nameOf(info));
    }
    const auto isTaken = [&taken](const char* candidate) {
        return std::find(taken.begin(), taken.end(), candidate) != taken.end();
    };
    // Room for the name, the suffix and the storage's unique mark.
    char name[65] = {};
    do {
        // The base is copied anew in each round, since the call below changes the name in place.
        // strncpy also fills the rest of the buffer with zeros and so wipes the mark of the round
        // before, and the last byte stays zero as the terminator.
        std::strncpy(name, base.c_str(), sizeof name - 1);
        connection.ProduceUniqueDatabaseName(name);
    } while (isTaken(name));
    return name;
}

// Makes the database under a generated name, opens it, writes the coordinate system and then the
// job name, and closes it again. The new job is not chosen for any usage; the caller does that
// with the info returned in made.
bool AppSystemInfoC::CreateJob(const StringC& jobName, eDevicesT device, ODM::DbDatabaseInfoC& made)
{
    StringC name(jobName);
    name.Trim();
    if (name.IsEmpty()) {
        m_lastJobError = "no job name";
        return false;
    }
    std::vector<ODM::DbDatabaseInfoC> jobs;
    if (!ListJobs(device, 0, jobs)) {
        return false;
    }
    // The comparison is exact, so "Site" and "site" are two names. Only jobs on this device count;
    // the same name may be on another one.
    if (std::any_of(jobs.begin(), jobs.end(), [&name](const ODM::DbDatabaseInfoC& job) { return jobNameOf(job) == name.View(); })) {
        m_lastJobError = "a job of that name is on device " + std::to_string(device);
        return false;
    }
    ODM::DbDatabaseInfoC created;
    try {
        // This connection ends with the try block, before AcquireJob makes the one the open job
        // keeps.
        ODM::DbConnectionC connection;
        if (!connect(connection, device)) {
            return false;
        }
        created.SetDatabaseName(NewDatabaseName(name, connection).c_str());
        connection.CreateDatabase(created);
    } catch (const ODM::DbErrorC& error) {
        m_lastJobError = error.what();
        return false;
    }
    ODM::DbDatabaseC* database = AcquireJob(created, device);
    if (database == nullptr) {
        return false;
    }
    bool written = true;
    try {
        // The job database writes each of its record files on its own, so
        // the coordinate system is committed first and the name last: a
        // job with a name is whole.
        TransactionManagerC system;
        system.Begin(true, false);
        ODM::DbTransformationSetC wgs84(ODM::DbTransformationSetC::KindT(0), NEW_JOB_COORD_SYSTEM, 0,
                                        ODM::DbTransformationSetC::GeodeticDatumKindT(1), 0.0,
                                        ODM::DbTransformationSetC::ResidualDistributionKindT(0));
        (void)ODM::DbTransformationSetC::CreateTransformationSet(database, &wgs84); // the job owns it
        system.Commit();
        TransactionManagerC named;
        named.Begin(true, false);
        database->GetJobObject()->SetName(name.c_str());
        named.Commit();
    } catch (const ODM::DbErrorC& error) {
        m_lastJobError = error.what();
        written = false;
    }
    // Has to come before RemoveJob, which refuses a job that is still open.
    ReleaseJob(database);
    if (!written) {
        // What was made is an empty job: it goes again, and the reason stays.
        const std::string reason = m_lastJobError;
        (void)RemoveJob(created, device);
        // RemoveJob clears the error text when it succeeds and replaces it when it fails, so the
        // first reason is put back in both cases.
        m_lastJobError = reason;
        return false;
    }
    // Reads the info back as the storage lists it. The search goes by database name, which created
    // has; the job name was written later and is not in it.
    if (!FindJob(created, device, 0, made)) {
        return false;
    }
    m_lastJobError.clear();
    return true;
}

// Refuses while anyone has the job open, whichever usage it is, because their database pointers
// would outlive the files.
bool AppSystemInfoC::RemoveJob(const ODM::DbDatabaseInfoC& info, eDevicesT device)
{
    const std::string_view name = nameOf(info);
    for (const std::unique_ptr<OpenJobT>& open : m_open) {
        if (open->device == device && open->name == name) {
            m_lastJobError = "job " + open->name + " is in use";
            return false;
        }
    }
    try {
        ODM::DbConnectionC connection;
        if (!connect(connection, device)) {
            return false;
        }
        // A view need not end in a zero, so a string is made for the call; it lives until the call
        // returns.
        connection.RemoveDatabase(std::string(name).c_str());
    } catch (const ODM::DbErrorC& error) {
        m_lastJobError = error.what();
        return false;
    }
    m_lastJobError.clear();
    return true;
}

// Takes another user on a database that is already open, for a holder that has only the pointer.
// Null, or a database not in m_open such as that of GetCoordSysDatabase, gives false and leaves
// info and device alone. After true the caller owes one ReleaseJob.
bool AppSystemInfoC::ShareJob(ODM::DbDatabaseC* database, ODM::DbDatabaseInfoC& info, eDevicesT& device)
{
    for (const std::unique_ptr<OpenJobT>& open : m_open) {
        if (database != nullptr && open->database.get() == database) {
            ++open->users;
            info = open->info;
            device = open->device;
            return true;
        }
    }
    return false;
}

// With two users the first call only lowers the count to 1 and the second closes the job. Null and
// unknown pointers are passed over, so a usage that never opened its job can be released without a
// check.
void AppSystemInfoC::ReleaseJob(ODM::DbDatabaseC* database)
{
    for (auto it = m_open.begin(); database != nullptr && it != m_open.end(); ++it) {
        if ((*it)->database.get() == database) {
            if (--(*it)->users == 0) {
                // Destroys the entry and with it the database and its connection. The iterator is
                // no longer valid after this, which is why the method returns instead of going on
                // with the loop.
                m_open.erase(it);
            }
            return;
        }
    }
}

bool AppSystemInfoC::ReadJob(const ODM::DbDatabaseInfoC& info, eDevicesT device, ODM::DbJobC& job)
{
    ODM::DbDatabaseC* database = AcquireJob(info, device);
    if (database == nullptr) {
        return false;
    }
    bool read = true;
    try {
        TransactionManagerC transaction;
        transaction.Begin(false, true);
        // Copies the job object while the database is held; after ReleaseJob the database may be
        // closed and the reference with it.
        job = *database->GetJobObject().operator->();
    } catch (const ODM::DbErrorC& error) {
        m_lastJobError = error.what();
        read = false;
    }
    ReleaseJob(database);
    return read;
}

bool AppSystemInfoC::ActivateMeasJob(const ODM::DbDatabaseInfoC& info, eDevicesT device)
{
    return activate(USAGE_MEAS, info, device);
}

bool AppSystemInfoC::ActivateDataJob(const ODM::DbDatabaseInfoC& info, eDevicesT device)
{
    return activate(USAGE_DATA, info, device);
}

bool AppSystemInfoC::ActivateDTMJob(const ODM::DbDatabaseInfoC& info, eDevicesT device)
{
    return activate(USAGE_DTM, info, device);
}

// Finds and opens the job first, so a job that is missing or does not open leaves the earlier
// choice in place. For a job nobody has open, the users go to 1 here, to 2 when the usage takes
// its own, and back to 1 at the end.
bool AppSystemInfoC::activate(UsageT usage, const ODM::DbDatabaseInfoC& info, eDevicesT device)
{
    ODM::DbDatabaseInfoC job;
    // The caller may give only a job name; the full info from the listing is what gets stored, so
    // that later lookups have the database name.
    if (!FindJob(info, device, 0, job)) {
        return false;
    }
    // Held while the usage changes over, so that choosing the job the usage
    // has already does not close and open it again.
    ODM::DbDatabaseC* opened = AcquireJob(job, device);
    if (opened == nullptr) {
        return false;
    }
    setJob(usage, job, device);
    (void)database(usage); // shares the database held here: it cannot fail now
    ReleaseJob(opened);
    return true;
}

void AppSystemInfoC::setJob(UsageT usage, const ODM::DbDatabaseInfoC& info, eDevicesT device)
{
    JobT& job = m_jobs[usage];
    const char* before = job.info.GetDatabaseName();
    const char* after = info.GetDatabaseName();
    // Counts only a real change of the measuring job: the first choice, another device or another
    // database name. Choosing the same job again leaves the counter alone.
    if (usage == USAGE_MEAS && (!job.chosen || job.device != device ||
                                std::string_view(before != nullptr ? before : "") != (after != nullptr ? after : ""))) {
        ++m_measJobChanges;
    }
    ReleaseJob(job.database);
    // Without this, database() would go on handing out the pointer just released. Null makes it
    // open the new job when next asked.
    job.database = nullptr;
    job.info = info;
    job.device = device;
    job.chosen = true;
}

ODM::DbDatabaseC* AppSystemInfoC::database(UsageT usage)
{
    JobT& job = m_jobs[usage];
    if (!job.chosen) {
        m_lastJobError = "no job chosen";
        return nullptr;
    }
    if (job.database == nullptr) {
        // When this fails the pointer stays null and the choice stays too, so the next call tries
        // again, for instance after the card is back.
        job.database = AcquireJob(job.info, job.device);
    }
    return job.database;
}

// Makes the set the active one in the conversion library and the geometry library and keeps a
// copy. The library that can refuse comes first: when it throws, the geometry library and
// m_currentSet still have the earlier set.
bool AppSystemInfoC::SetCurrentTransformationSet(const ODM::DbTransformationSetC& set, bool)
{
    try {
        TransactionManagerC transaction;
        transaction.Begin(false, true);
        const std::unique_ptr<CVT::TransformationSetC> converted(OdmCvtAssignmentC().OdmTrfSet2CvtTrsSet(set));
        // Copied before either library is switched, so an error in copying changes nothing.
        // Storing it at the end is only a pointer move, which cannot fail.
        auto current = std::make_unique<ODM::DbTransformationSetC>(set);
        transaction.Commit();
        // The conversion library refuses a system it cannot convert with;
        // the geometry library takes any.
        CVT::ActiveCoordSysC().SetActiveCoordinateSystem(*converted);
        (void)GMP::GetActiveCoordSysDef()->SetGeoTransformationSet(GMP::GeoTransformationSetC(*converted));
        m_currentSet = std::move(current);
    } catch (const ODM::DbErrorC& error) {
        m_lastJobError = error.what();
        return false;
    } catch (const CVT::ErrorC& error) {
        m_lastJobError = error.what();
        return false;
    }
    m_lastJobError.clear();
    return true;
}

ODM::DbTransformationSetC AppSystemInfoC::GetCurrentTransformationSet() const
{
    // Until a set has been made current there is nothing to copy, so one is built with the same
    // kind and datum numbers as the set CreateJob writes. Callers get an object of their own
    // either way.
    if (m_currentSet == nullptr) {
        return ODM::DbTransformationSetC(ODM::DbTransformationSetC::KindT(0), u"", 0,
                                         ODM::DbTransformationSetC::GeodeticDatumKindT(1), 0.0,
                                         ODM::DbTransformationSetC::ResidualDistributionKindT(0));
    }
    return *m_currentSet;
}

} // namespace ABL
