#pragma once
// The system-wide view of the jobs the applications work in: the storage
// devices a job can live on, the directory of each device's jobs, the jobs
// each device holds, the system's measurement, data and DTM jobs, and the
// job databases open in the process.
//
// Decisions of this stand-in:
// - One instance for the process, made on first use and never destroyed;
//   it belongs to the presentation task, like every screen that asks it.
// - Device 1 is the receiver's internal memory, device 2 the CompactFlash
//   card, which is the default, and device 8 the flash file system (the
//   firmware's survey information names them memory devices 0, 1 and 3).
//   Jobs are offered on the first two only, so GetAvailableDevices answers
//   their bits (1 | 2); a job found on device 8 opens like any other.
// - The instrument type is 1: this system is a GNSS receiver. The host
//   (or a test showing what a screen offers the other sensor platform) may
//   set another with SetInstrumentType; it holds for the process.
// - The jobs of a device lie in its job directory (the file kind of job
//   files of the device's drive); every job kind lies there, so the kind
//   argument of GetDatabasePath does not change it.
// - The jobs the survey applications measure into and read from (the
//   measurement, data and DTM jobs) are the jobs of kind 0 and sub kind
//   SURVEY_JOB_SUB_KIND. The applications keep databases of their own in
//   the same directory under other sub kinds (the roads application's
//   projects and road jobs): those are no survey jobs.
// - GetMeasJobCount and GetDataJobCount count the survey jobs on the
//   available devices: each of them can be chosen for either usage. A
//   device whose jobs cannot be listed counts none (the reason is kept).
// - The system's jobs are chosen with SetMeasJob, SetDataJob and SetDTMJob
//   (by the begin panels and job lines that let the user pick them), or
//   with Activate…Job, which the job choosers' activation runs: it takes a
//   job only once it is open, so a refused choice keeps the job before.
//   None is chosen at start.
// - The system's DTM layer is the terrain model of the DTM job that the
//   surfaces are taken from. It is named like the system's jobs are chosen,
//   with SetDTMLayer, by whoever chooses the DTM job; a layer is a feature of
//   the DTM job and its name the feature's id. The name stays when another
//   DTM job is chosen (a layer of that name there serves); ClearJobs forgets
//   it. None is named at start.
// - GetDTMLayerFeatureRef answers the first feature of the DTM job (in the
//   job's feature id order) whose id is the layer's name, when its geometry
//   is a terrain model (GMP::TerrainModelC); null without a layer name, without
//   a DTM job that opens, without such a feature or when the feature's
//   geometry is of another kind. It reads in the task's active transaction
//   or a read transaction of its own; the job database's errors
//   (ODM::DbErrorC) reach the caller.
// - Get…JobDatabase opens the chosen job for writing on its first call
//   and keeps it open; it answers null when no job is chosen or the job
//   cannot be opened (the reason is kept, GetLastJobError). Its argument is
//   passed as false by every caller and not looked at.
// - A job database opens once per process: every user of a job (a usage
//   of the system, each JobHelperC that opened it) shares the one open
//   database through AcquireJob and lets it go through ReleaseJob; the last
//   user's release closes it. Choosing another job for a usage releases
//   the one it replaces. Nobody else closes or deletes these databases.
// - CreateJob makes a job of kind 0 whose job name is the name given, on a
//   device's job directory, through the job storage's own calls: the
//   database is created, its coordinate system committed, then its job
//   record named in a commit of its own (the storage writes each record
//   file on its own, so the name comes last). A creation cut short leaves
//   no job, or a job with its name and coordinate system, or an empty job
//   without a name (with or without the coordinate system), which opens
//   like any other and is listed by its database name (the job lists,
//   ABL_DatabaseListIterator.h), to be used or deleted. The job
//   storage keeps no other set-up a job needs before points are stored in
//   it (its record layer's sessions are optional references that the job
//   records leave empty).
// - A new job's database name is made from its trimmed job name: the
//   name's letters, digits, '-' and '_' when it is all ASCII (so that no
//   typed character reaches a file name), at most 8 of them, then "_" and
//   the instrument's id when it can be read (its letters, digits, '-' and
//   '_', a character outside ASCII standing as '?'), made unique by the
//   storage (ODM::DbConnectionC::ProduceUniqueDatabaseName). Every
//   application that makes job databases names them so (NewDatabaseName);
//   the roads keep the blanks of their projects' and road jobs' names too
//   (NameBlanksT::KEEP), as their naming rule takes the name's first 8
//   characters.
// - A new job holds one coordinate system, NEW_JOB_COORD_SYSTEM ("WGS84":
//   kind 0, target datum 1, no parts): positions as the receiver measures
//   them. The current coordinate system is not changed by it.
// - The current coordinate system is a transient copy of a stored
//   transformation set, kept with the references to its parts.
//   SetCurrentTransformationSet converts it (OdmCvtAssignmentC) and makes
//   it the process's active coordinate system, for the conversion library
//   and the geometry library alike; a set that cannot be read or converted
//   leaves the current system as it was. Its flag is passed as true by its
//   caller and not looked at. Before any is set the current set is a
//   transient set of kind 0 without parts.
// - The coordinate-system database (GetCoordSysDatabase) is the global set
//   of the default device's job directory (ODM::DbConnectionC::
//   GetGlobalTrafoSetName): the coordinate systems and their parts that are
//   kept apart from any job. It is opened for writing on the first call
//   and stays open; ClearJobs closes it with the jobs, so that the next
//   call reads the directory afresh. Null, with the reason kept, when it
//   cannot be opened.
#include "Api/ODM_DbDatabaseInfo.h"

#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbTransformationSet.h"
#include "utilkit/String.h"

#include <memory>
#include <string>
#include <vector>

namespace ODM {
class DbConnectionC;
class DbDatabaseC;
class DbJobC;
}

namespace ABL {

class AppSystemInfoC {
public:
    // The database name a new job named `jobName` starts from before the
    // storage makes it unique, with the instrument id given (the sensor's
    // when none is given): see the naming decision above.
    // A survey job's name drops its blanks; a roads project or road job
    // keeps them ("Bridge Rd 12" gives "Bridge R"), as the roads name theirs.
    enum class NameBlanksT { DROP, KEEP };
    static std::string DatabaseBaseName(const StringC& jobName, const StringC& instrumentId,
                                        NameBlanksT blanks = NameBlanksT::DROP);
    static std::string DatabaseBaseName(const StringC& jobName, NameBlanksT blanks = NameBlanksT::DROP);
    // The database name of a new job named `jobName`, made unique on
    // `connection` and not yet a database of its directory. The storage's
    // errors (ODM::DbErrorC) reach the caller.
    static std::string NewDatabaseName(const StringC& jobName, ODM::DbConnectionC& connection,
                                       NameBlanksT blanks = NameBlanksT::DROP);

    enum eDevicesT { DEVICE_INTERNAL_MEMORY = 1, DEVICE_CF_CARD = 2, DEVICE_FLASH_MEMORY = 8 };
    static constexpr long SURVEY_JOB_SUB_KIND = 0;
    [[nodiscard]] static bool IsSurveyJob(const ODM::DbDatabaseInfoC& info)
    {
        return static_cast<long>(info.GetSubKind()) == SURVEY_JOB_SUB_KIND;
    }
    enum InstrumentTypeT { INSTRUMENT_OTHER = 0, INSTRUMENT_GNSS = 1 };

    static AppSystemInfoC* Instance();

    AppSystemInfoC(const AppSystemInfoC&) = delete;
    AppSystemInfoC& operator=(const AppSystemInfoC&) = delete;

    [[nodiscard]] long GetInstrumentType() const { return m_instrumentType; }
    void SetInstrumentType(long type) { m_instrumentType = type; }
    [[nodiscard]] eDevicesT GetDefaultDevice() const { return DEVICE_CF_CARD; }
    // Bit value 1 for device 1, 2 for device 2.
    [[nodiscard]] unsigned long GetAvailableDevices() const;
    // The work directory of the jobs on `device` (ending in '/'); empty for
    // a device that is none of the three.
    [[nodiscard]] std::string GetDatabasePath(eDevicesT device, long kind) const;

    // The jobs of `kind` on `device` in the order the storage lists them;
    // false, with the reason kept (GetLastJobError), when they cannot be
    // listed.
    [[nodiscard]] bool ListJobs(eDevicesT device, long kind, std::vector<ODM::DbDatabaseInfoC>& jobs);
    // The first job of `kind` on `device` that `wanted` names: by its
    // database name when it has one, else by its job name (exactly); false
    // when it names neither, when there is none or the jobs cannot be listed
    // (the reason is kept).
    [[nodiscard]] bool FindJob(const ODM::DbDatabaseInfoC& wanted, eDevicesT device, long kind,
                               ODM::DbDatabaseInfoC& found);
    [[nodiscard]] unsigned long GetMeasJobCount();
    [[nodiscard]] unsigned long GetDataJobCount();

    // Makes the job `info` names (FindJob, kind 0) on `device` the system's
    // job of the usage once it is open; false, with the usage's job as it
    // was, when it is not there or cannot be opened.
    [[nodiscard]] bool ActivateMeasJob(const ODM::DbDatabaseInfoC& info, eDevicesT device);
    [[nodiscard]] bool ActivateDataJob(const ODM::DbDatabaseInfoC& info, eDevicesT device);
    [[nodiscard]] bool ActivateDTMJob(const ODM::DbDatabaseInfoC& info, eDevicesT device);

    void SetMeasJob(const ODM::DbDatabaseInfoC& info, eDevicesT device);
    void SetDataJob(const ODM::DbDatabaseInfoC& info, eDevicesT device);
    void SetDTMJob(const ODM::DbDatabaseInfoC& info, eDevicesT device);
    // Chooses no DTM job (as at start) and releases the one chosen before;
    // the DTM layer's name stays.
    void ClearDTMJob();
    // Names the system's DTM layer (empty: none).
    void SetDTMLayer(const StringC& name) { m_dtmLayer = name; }
    // Forgets the system's jobs and DTM layer and releases their databases.
    void ClearJobs();
    // Counts the changes of the measurement job: another job (database or
    // device) chosen, or none after ClearJobs; choosing the job the system
    // has already changes nothing. What belongs to one measurement job
    // keeps the count it was made under.
    [[nodiscard]] unsigned long GetMeasJobChanges() const { return m_measJobChanges; }

    [[nodiscard]] ODM::DbDatabaseC* GetMeasJobDatabase(bool);
    [[nodiscard]] ODM::DbDatabaseC* GetDataJobDatabase(bool);
    [[nodiscard]] ODM::DbDatabaseC* GetDTMJobDatabase(bool);
    [[nodiscard]] ODM::DbDatabaseInfoC GetMeasJobDbInfo() const;
    [[nodiscard]] ODM::DbDatabaseInfoC GetDataJobDbInfo() const;
    [[nodiscard]] ODM::DbDatabaseInfoC GetDTMJobDbInfo() const;
    [[nodiscard]] eDevicesT GetMeasJobDevice() const;
    [[nodiscard]] eDevicesT GetDataJobDevice() const;
    [[nodiscard]] eDevicesT GetDTMJobDevice() const;
    [[nodiscard]] const StringC& GetDTMLayerName() const { return m_dtmLayer; }
    // The DTM layer's terrain-model feature in the DTM job, or null.
    [[nodiscard]] ODM::DbFeatureRefC GetDTMLayerFeatureRef();

    // The open database of the job named by `info` (its database name) on
    // `device`, opened for writing when no one holds it yet; null, with the
    // reason kept, when it cannot be opened. Each non-null answer is one
    // more user, to be let go with ReleaseJob.
    [[nodiscard]] ODM::DbDatabaseC* AcquireJob(const ODM::DbDatabaseInfoC& info, eDevicesT device);
    // Makes a new job of kind 0 named `jobName` on `device` and describes it
    // in `made` as the storage lists it; false, with the reason kept and no
    // job made, for an empty name or one a job of the device has already,
    // and when the storage refuses.
    [[nodiscard]] bool CreateJob(const StringC& jobName, eDevicesT device, ODM::DbDatabaseInfoC& made);
    static constexpr const char16_t* NEW_JOB_COORD_SYSTEM = u"WGS84";
    // Removes the job `info` names (its database name) from `device`; false,
    // with the reason kept, while the process holds it open or when the
    // storage refuses.
    [[nodiscard]] bool RemoveJob(const ODM::DbDatabaseInfoC& info, eDevicesT device);
    // The job record of the job `info` names on `device` into `job`, read in
    // the task's active transaction or a read transaction of its own; false,
    // with the reason kept, when it cannot be read.
    [[nodiscard]] bool ReadJob(const ODM::DbDatabaseInfoC& info, eDevicesT device, ODM::DbJobC& job);
    // One more user of `database` when it is one of the open jobs, with the
    // description and device it was opened by; false, and nothing changed,
    // for any other database.
    [[nodiscard]] bool ShareJob(ODM::DbDatabaseC* database, ODM::DbDatabaseInfoC& info, eDevicesT& device);
    // Lets one user of `database` go; the last one closes it. A database
    // this object did not give is left alone.
    void ReleaseJob(ODM::DbDatabaseC* database);

    // Makes `set` the current coordinate system, its parts read in the
    // task's active transaction or a read transaction of its own; false,
    // with the reason kept and the current system as it was, when they
    // cannot be read or converted.
    [[nodiscard]] bool SetCurrentTransformationSet(const ODM::DbTransformationSetC& set, bool);
    [[nodiscard]] ODM::DbTransformationSetC GetCurrentTransformationSet() const;
    [[nodiscard]] ODM::DbDatabaseC* GetCoordSysDatabase();

    // Why the last opening or listing of jobs failed, or the last current
    // coordinate system was refused; empty after a success.
    [[nodiscard]] const std::string& GetLastJobError() const { return m_lastJobError; }

private:
    enum UsageT { USAGE_MEAS, USAGE_DATA, USAGE_DTM, USAGE_COUNT };

    long m_instrumentType = INSTRUMENT_GNSS;

    // A job database open in the process, with the count of its users.
    struct OpenJobT {
        eDevicesT device = DEVICE_CF_CARD;
        std::string name;
        ODM::DbDatabaseInfoC info;
        unsigned users = 0;
        std::unique_ptr<ODM::DbConnectionC> connection;
        std::unique_ptr<ODM::DbDatabaseC> database;

        OpenJobT();
        ~OpenJobT();
    };

    // A chosen job and, once opened, the database it uses.
    struct JobT {
        ODM::DbDatabaseInfoC info;
        eDevicesT device = DEVICE_CF_CARD;
        bool chosen = false;
        ODM::DbDatabaseC* database = nullptr;
    };

    AppSystemInfoC() = default;

    // Connects `connection` to the job directory of `device`; false, with
    // the reason kept, for a device that is none of the three or without
    // job storage. The storage's errors (ODM::DbErrorC) reach the caller.
    [[nodiscard]] bool connect(ODM::DbConnectionC& connection, eDevicesT device);
    void setJob(UsageT usage, const ODM::DbDatabaseInfoC& info, eDevicesT device);
    bool activate(UsageT usage, const ODM::DbDatabaseInfoC& info, eDevicesT device);
    ODM::DbDatabaseC* database(UsageT usage);
    unsigned long countJobs();

    JobT m_jobs[USAGE_COUNT];
    std::vector<std::unique_ptr<OpenJobT>> m_open;
    std::unique_ptr<ODM::DbTransformationSetC> m_currentSet;
    std::unique_ptr<OpenJobT> m_coordSys;
    StringC m_dtmLayer;
    std::string m_lastJobError;
    unsigned long m_measJobChanges = 0;
};

} // namespace ABL
