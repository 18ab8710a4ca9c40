#pragma once
// A screen's way to a job: Open(usage) gives the job database of a usage
// (1 measurement job, 2 data job), Open(name or description, device, kind)
// a job of a device; the helper keeps it until Close, the next Open or its
// end. It also tells whether a job of a name is on a device and walks the
// jobs of a device.
//
// Decisions of this stand-in:
// - The databases are the system's (ABL_AppSystemInfo.h): a helper is one
//   user of the job it opened and lets it go on Close, on the next Open
//   and at its end; the last user closes the database. So two helpers on
//   one job, or a helper and the system, share one open database, never
//   close it twice, and a job a helper holds stays open while the system
//   chooses another. A helper cannot be copied, so that no use is let go
//   twice.
// - Open answers null for a usage without chosen job, for a job that is not
//   on the device or cannot be opened, and for any other usage; the helper
//   then holds none (GetDatabaseInfo empty, GetDatabaseDevice the default
//   device). The reason is AppSystemInfoC::GetLastJobError. Open(true) is
//   usage 1.
// - A name is a job name (the text the user gave the job) and matches
//   exactly (an empty name names no job); Open(name, …) takes the first job
//   of that name and kind the device lists. Open(description, …) opens the job of the description's
//   database name.
// - GetFirstDatabaseInfo reads the device's jobs of the kind once;
//   GetNextDatabaseInfo walks that list.
#include "appframe/ABL_AppSystemInfo.h"

#include "utilkit/String.h"

#include <cstddef>
#include <vector>

namespace ODM {
class DbDatabaseC;
}

namespace ABL {

class JobHelperC {
public:
    enum UsageT { USAGE_MEAS_JOB = 1, USAGE_DATA_JOB = 2 };
    using eDevicesT = AppSystemInfoC::eDevicesT;

    JobHelperC() = default;
    // Attached to `database`: one of its users when it is one of the
    // system's open jobs (ABL_AppSystemInfo.h); any other database is only
    // handed on by GetDatabase (described by its database name, on the
    // default device) and stays its maker's to close.
    explicit JobHelperC(ODM::DbDatabaseC* database);
    JobHelperC(const JobHelperC&) = delete;
    JobHelperC& operator=(const JobHelperC&) = delete;
    ~JobHelperC();

    ODM::DbDatabaseC* Open(long usage);
    ODM::DbDatabaseC* Open(const StringC& name, eDevicesT device, long kind = 0);
    ODM::DbDatabaseC* Open(const ODM::DbDatabaseInfoC& info, eDevicesT device, long kind = 0);
    void Close();
    [[nodiscard]] ODM::DbDatabaseC* GetDatabase() const { return m_database; }
    [[nodiscard]] ODM::DbDatabaseInfoC GetDatabaseInfo() const { return m_info; }
    [[nodiscard]] eDevicesT GetDatabaseDevice() const { return m_device; }

    // Whether a job of kind 0 with that job name is on the device.
    [[nodiscard]] static bool DoesExist(const StringC& name, eDevicesT device);
    [[nodiscard]] bool GetFirstDatabaseInfo(eDevicesT device, long kind, ODM::DbDatabaseInfoC& info);
    [[nodiscard]] bool GetNextDatabaseInfo(ODM::DbDatabaseInfoC& info);

private:
    ODM::DbDatabaseC* hold(ODM::DbDatabaseC* database, const ODM::DbDatabaseInfoC& info, eDevicesT device);

    ODM::DbDatabaseC* m_database = nullptr;
    // Whether the helper is one of the users of m_database.
    bool m_user = false;
    ODM::DbDatabaseInfoC m_info;
    eDevicesT m_device = AppSystemInfoC::DEVICE_CF_CARD;
    std::vector<ODM::DbDatabaseInfoC> m_walk;
    std::size_t m_walkAt = 0;
};

} // namespace ABL
