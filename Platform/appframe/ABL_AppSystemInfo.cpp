#include "appframe/ABL_AppSystemInfo.h"

#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbError.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"

#include <string_view>

namespace ABL {

namespace {

// The file kind of job files in the drive layout, and the drive numbers
// of the layout for the two devices.
constexpr unsigned char c_jobFileKind = 105;
constexpr unsigned char c_driveInternalMemory = 0;
constexpr unsigned char c_driveCFCard = 1;

std::string_view nameOf(const ODM::DbDatabaseInfoC& info)
{
    const char* name = info.GetDatabaseName();
    return name != nullptr ? name : "";
}

} // namespace

AppSystemInfoC::JobT::JobT() = default;

AppSystemInfoC::JobT::~JobT()
{
    close();
}

void AppSystemInfoC::JobT::close()
{
    // The database lets its connection go first.
    database.reset();
    connection.reset();
}

AppSystemInfoC* AppSystemInfoC::Instance()
{
    static AppSystemInfoC* const instance = new AppSystemInfoC();
    return instance;
}

unsigned long AppSystemInfoC::GetAvailableDevices() const
{
    return DEVICE_INTERNAL_MEMORY | DEVICE_CF_CARD;
}

std::string AppSystemInfoC::GetDatabasePath(eDevicesT device, long) const
{
    unsigned char drive = 0;
    switch (device) {
    case DEVICE_CF_CARD: drive = c_driveCFCard; break;
    case DEVICE_INTERNAL_MEMORY: drive = c_driveInternalMemory; break;
    default: return {};
    }
    char path[CDT::FIL::PathMapC::PATH_CAPACITY] = {};
    if (!CDT::FIL::PathMapC::getPath(drive, c_jobFileKind, path)) {
        return {};
    }
    return path;
}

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

void AppSystemInfoC::ClearJobs()
{
    for (JobT& job : m_jobs) {
        job.close();
        job.chosen = false;
        job.info = ODM::DbDatabaseInfoC();
        job.device = DEVICE_CF_CARD;
    }
    m_lastJobError.clear();
}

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

bool AppSystemInfoC::sameJob(const JobT& a, const JobT& b)
{
    return a.chosen && b.chosen && a.device == b.device && nameOf(a.info) == nameOf(b.info);
}

void AppSystemInfoC::setJob(UsageT usage, const ODM::DbDatabaseInfoC& info, eDevicesT device)
{
    JobT& job = m_jobs[usage];
    if (job.database) {
        // Another usage of the same job keeps its open database.
        for (JobT& other : m_jobs) {
            if (&other != &job && sameJob(other, job)) {
                other.database = std::move(job.database);
                other.connection = std::move(job.connection);
                break;
            }
        }
    }
    job.close();
    job.info = info;
    job.device = device;
    job.chosen = true;
}

ODM::DbDatabaseC* AppSystemInfoC::database(UsageT usage)
{
    JobT& job = m_jobs[usage];
    if (!job.chosen) {
        return nullptr;
    }
    for (JobT& holder : m_jobs) {
        if (holder.database && (&holder == &job || sameJob(holder, job))) {
            return holder.database.get();
        }
    }
    try {
        job.connection = std::make_unique<ODM::DbConnectionC>();
        if (!job.connection->SelectStorageType(nullptr)) {
            m_lastJobError = "no job storage";
            job.close();
            return nullptr;
        }
        job.connection->Connect(GetDatabasePath(job.device, 0).c_str());
        job.database = std::make_unique<ODM::DbDatabaseC>(job.info.GetDatabaseName());
        job.database->UseConnection(job.connection.get());
        job.database->Open(job.info, ODM::AS_Read_Write);
    } catch (const ODM::DbErrorC& error) {
        m_lastJobError = error.what();
        job.close();
        return nullptr;
    }
    m_lastJobError.clear();
    return job.database.get();
}

} // namespace ABL
