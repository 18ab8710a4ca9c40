#pragma once
// The system-wide view of the jobs the applications work in: the storage
// devices a job can live on, the directory of each device's jobs, and the
// system's measurement, data and DTM jobs with their open databases.
//
// Decisions of this stand-in:
// - One instance for the process, made on first use and never destroyed;
//   it belongs to the presentation task, like every screen that asks it.
// - Device 1 is the receiver's internal memory, device 2 the CompactFlash
//   card, which is the default (the firmware's survey information names
//   them memory devices 0 and 1). The simulated hardware has both, so
//   GetAvailableDevices answers both bits (1 | 2).
// - The jobs of a device lie in its job directory (the file kind of job
//   files of the device's drive); every job kind lies there, so the kind
//   argument of GetDatabasePath does not change it.
// - The system's jobs are chosen with SetMeasJob, SetDataJob and SetDTMJob
//   (by the begin panels and job lines that let the user pick them); none
//   is chosen at start. Choosing a job closes the database of the job it
//   replaces.
// - Get…JobDatabase opens the chosen job for writing on its first call
//   and keeps it open; it answers null when no job is chosen or the job
//   cannot be opened (the reason is kept, GetLastJobError). Its argument is
//   passed as false by every caller and not looked at.
// - When two usages name the same job on the same device they share one
//   open database: the job database of a directory opens once per process.
// - The databases belong to this object: callers (JobHelperC among them)
//   never close or delete them.
#include "Api/ODM_DbDatabaseInfo.h"

#include <memory>
#include <string>

namespace ODM {
class DbConnectionC;
class DbDatabaseC;
}

namespace ABL {

class AppSystemInfoC {
public:
    enum eDevicesT { DEVICE_INTERNAL_MEMORY = 1, DEVICE_CF_CARD = 2 };

    static AppSystemInfoC* Instance();

    AppSystemInfoC(const AppSystemInfoC&) = delete;
    AppSystemInfoC& operator=(const AppSystemInfoC&) = delete;

    [[nodiscard]] eDevicesT GetDefaultDevice() const { return DEVICE_CF_CARD; }
    // Bit value 1 for device 1, 2 for device 2.
    [[nodiscard]] unsigned long GetAvailableDevices() const;
    // The work directory of the jobs on `device` (ending in '/'); empty for
    // a device that is none of the two.
    [[nodiscard]] std::string GetDatabasePath(eDevicesT device, long kind) const;

    void SetMeasJob(const ODM::DbDatabaseInfoC& info, eDevicesT device);
    void SetDataJob(const ODM::DbDatabaseInfoC& info, eDevicesT device);
    void SetDTMJob(const ODM::DbDatabaseInfoC& info, eDevicesT device);
    // Closes the system's jobs and forgets them.
    void ClearJobs();

    [[nodiscard]] ODM::DbDatabaseC* GetMeasJobDatabase(bool);
    [[nodiscard]] ODM::DbDatabaseC* GetDataJobDatabase(bool);
    [[nodiscard]] ODM::DbDatabaseC* GetDTMJobDatabase(bool);
    [[nodiscard]] ODM::DbDatabaseInfoC GetMeasJobDbInfo() const;
    [[nodiscard]] ODM::DbDatabaseInfoC GetDataJobDbInfo() const;
    [[nodiscard]] ODM::DbDatabaseInfoC GetDTMJobDbInfo() const;
    [[nodiscard]] eDevicesT GetMeasJobDevice() const;
    [[nodiscard]] eDevicesT GetDataJobDevice() const;
    [[nodiscard]] eDevicesT GetDTMJobDevice() const;

    // Why the last opening of a system job failed; empty after a success.
    [[nodiscard]] const std::string& GetLastJobError() const { return m_lastJobError; }

private:
    enum UsageT { USAGE_MEAS, USAGE_DATA, USAGE_DTM, USAGE_COUNT };

    // A chosen job and, once opened, its connection and database.
    struct JobT {
        ODM::DbDatabaseInfoC info;
        eDevicesT device = DEVICE_CF_CARD;
        bool chosen = false;
        std::unique_ptr<ODM::DbConnectionC> connection;
        std::unique_ptr<ODM::DbDatabaseC> database;

        JobT();
        ~JobT();
        void close();
    };

    AppSystemInfoC() = default;

    void setJob(UsageT usage, const ODM::DbDatabaseInfoC& info, eDevicesT device);
    ODM::DbDatabaseC* database(UsageT usage);
    static bool sameJob(const JobT& a, const JobT& b);

    JobT m_jobs[USAGE_COUNT];
    std::string m_lastJobError;
};

} // namespace ABL
