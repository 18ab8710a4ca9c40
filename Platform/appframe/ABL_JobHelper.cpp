/*
 * Holds at most one job database and counts as one of its users at the system, which opens and
 * releases it. Each Open lets the previous job go first, and those by usage or name end in the
 * Open by description, where hold records the result. Separately, the helper walks a list of a
 * device's jobs, which opening and closing do not disturb.
 */
#include "appframe/ABL_JobHelper.h"

#include "Api/ODM_DbDatabase.h"

namespace ABL {

namespace {

// A description with only the job name set, used as the search key for FindJob.
ODM::DbDatabaseInfoC named(const StringC& name)
{
    ODM::DbDatabaseInfoC info;
    info.SetJobName(name.c_str());
    return info;
}

} // namespace

JobHelperC::JobHelperC(ODM::DbDatabaseC* database) : m_database(database)
{
    if (database != nullptr) {
        // When the system does not share the database, m_user stays false and Close will not
        // release it.
        m_user = AppSystemInfoC::Instance()->ShareJob(database, m_info, m_device);
        if (!m_user) {
            m_info.SetDatabaseName(database->GetDBName());
        }
    }
}

JobHelperC::~JobHelperC()
{
    Close();
}

ODM::DbDatabaseC* JobHelperC::Open(long usage)
{
    Close();
    AppSystemInfoC* system = AppSystemInfoC::Instance();
    switch (usage) {
    case USAGE_MEAS_JOB:
        return system->GetMeasJobDatabase(false) != nullptr
                   ? Open(system->GetMeasJobDbInfo(), system->GetMeasJobDevice())
                   : nullptr;
    case USAGE_DATA_JOB:
        return system->GetDataJobDatabase(false) != nullptr
                   ? Open(system->GetDataJobDbInfo(), system->GetDataJobDevice())
                   : nullptr;
    default: return nullptr;
    }
}

ODM::DbDatabaseC* JobHelperC::Open(const StringC& name, eDevicesT device, long kind)
{
    Close();
    ODM::DbDatabaseInfoC job;
    return AppSystemInfoC::Instance()->FindJob(named(name), device, kind, job) ? Open(job, device, kind) : nullptr;
}

ODM::DbDatabaseC* JobHelperC::Open(const ODM::DbDatabaseInfoC& info, eDevicesT device, long)
{
    Close();
    return hold(AppSystemInfoC::Instance()->AcquireJob(info, device), info, device);
}

ODM::DbDatabaseC* JobHelperC::hold(ODM::DbDatabaseC* database, const ODM::DbDatabaseInfoC& info, eDevicesT device)
{
    // On null nothing is recorded, so the helper stays as empty as Close left it.
    if (database != nullptr) {
        m_database = database;
        m_user = true;
        m_info = info;
        m_device = device;
    }
    return database;
}

void JobHelperC::Close()
{
    // The release needs m_database, so it comes before the reset; with m_user cleared, a second
    // Close releases nothing.
    if (m_user) {
        AppSystemInfoC::Instance()->ReleaseJob(m_database);
    }
    m_user = false;
    m_database = nullptr;
    m_info = ODM::DbDatabaseInfoC();
    m_device = AppSystemInfoC::Instance()->GetDefaultDevice();
}

bool JobHelperC::DoesExist(const StringC& name, eDevicesT device)
{
    ODM::DbDatabaseInfoC job;
    return AppSystemInfoC::Instance()->FindJob(named(name), device, 0, job);
}

bool JobHelperC::GetFirstDatabaseInfo(eDevicesT device, long kind, ODM::DbDatabaseInfoC& info)
{
    m_walkAt = 0;
    if (!AppSystemInfoC::Instance()->ListJobs(device, kind, m_walk)) {
        return false;
    }
    return GetNextDatabaseInfo(info);
}

bool JobHelperC::GetNextDatabaseInfo(ODM::DbDatabaseInfoC& info)
{
    if (m_walkAt >= m_walk.size()) {
        return false;
    }
    // With two jobs in the list, the first two reads give indexes 0 and 1; the third answers false
    // and leaves info as it was.
    info = m_walk[m_walkAt++];
    return true;
}

} // namespace ABL
