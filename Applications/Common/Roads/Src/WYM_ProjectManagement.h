#pragma once
// Road projects: a project is a job database of its own (kind 0, sub kind
// 6) whose job record carries the project's name, creator, client, comment
// and the time it was last activated (its interception circle; 0 for never),
// and whose one application record "ApplWaymaker" (domain 1, application
// 10040, version 1) carries in its result block the project's data,
// measurement and DTM jobs, the road job of each sub-application and the
// set-out used last. One project is current at a time: its database stays
// open and its jobs are the system's. This file holds the stored form, the
// connection and naming rules of job databases, the current project, the
// job context of a project, the project model of the project screens and
// the log header written into the measurement job.
//
// Decisions:
// - CreateJobDbConnection answers null once it has shown why it cannot
//   connect (message 9962); every caller stops there.
// - The database name of a new project or road job is the system's name
//   of a new job (ABL::AppSystemInfoC::NewDatabaseName) with the blanks
//   kept: of the trimmed job name when it is all ASCII only letters,
//   digits, blanks, '_' and '-', at most 8 of them, then '_' and the
//   instrument id, made unique on the connection: no typed character
//   steers where the file goes.
// - A project is made whole in one commit (its job record, application
//   record and project information): a kill leaves no project or a whole
//   one, and at worst a database without name and without application
//   record, which the next new project or road job of that name on the
//   device removes (a database whose name begins with that name's database
//   name). A store that fails removes the database it made.
// - A project database without "ApplWaymaker" (made elsewhere, or left by
//   an older store) is not a project: the project lists leave it out, and
//   the next store of that name removes it.
// - Activation tells a job the project names that no device holds as
//   missing (530); a project that names no measurement or data job, or a
//   system without jobs, is told that the job could not be opened (514).
// - The log header's version is the project configuration's version number.
// - The current project's connection is freed with its database.
// - Deleting a project releases whichever project is current.
// - Activating a project without a DTM job leaves the system's DTM job as it is.
#include "WYM_ConfigContainer.h"
#include "WYM_JobRename.h"

#include "appframe/ABL_AppSystemInfo.h"

#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbDatabaseInfo.h"
#include "Api/ODM_DbJob.h"
#include "uikit/GUI_Model.h"
#include "utilkit/String.h"

#include <functional>
#include <memory>
#include <string>

namespace ODM {
class DbConnectionC;
class DbDatabaseC;
} // namespace ODM

namespace OBS {
class SubjectC;
}

namespace WYM {

using eDevicesT = ABL::AppSystemInfoC::eDevicesT;

constexpr long PROJECT_SUB_KIND = 6;
// The source name of the project screens' log lines.
constexpr const char* PROJECT_LOG_SOURCE = "WYM_ProjectManagement";
constexpr const char16_t* PROJECT_APPLICATION_NAME = u"ApplWaymaker";
constexpr unsigned long PROJECT_APPLICATION_VERSION = 1;
// Events of the project subject and the road-job subject.
constexpr unsigned short EVENT_PROJECT_LIST_CLOSED = 5007;
constexpr unsigned short EVENT_ROAD_JOB_LIST_CLOSED = 5008;
// Texts of the two devices (application 10040).
constexpr unsigned short TOK_DEVICE_CF_CARD = 376;
constexpr unsigned short TOK_DEVICE_MEMORY = 377;

// The device's text.
StringC DeviceName(eDevicesT device);
// `wanted` when it is available, else the other of the two, else false.
[[nodiscard]] bool AvailableDevice(eDevicesT wanted, eDevicesT& device);
// Whether both devices are available.
bool BothDevicesAvailable();

// Removes the device's databases that a creation of `jobName` cut short
// left empty and without name, and the databases of that job name and sub
// kind without their application record. The storage's errors reach the
// caller.
void RemoveLeftoversOf(const StringC& jobName, long subKind, ODM::DbConnectionC& connection);
// Whether `info`'s database on `connection` holds the application record
// "ApplWaymaker".
[[nodiscard]] bool HasProjectApplication(ODM::DbDatabaseInfoC& info, ODM::DbConnectionC& connection);

// A new connection to the device's job directory; null after message 9962.
ODM::DbConnectionC* CreateJobDbConnection(eDevicesT device, long kind);

// The first application record of `database` (unique-id order), null ref when none.
ODM::DbApplicationRefC FirstApplication(const ODM::DbDatabaseC* database);

// The data, measurement and DTM jobs of a project.
class RoadJobContextDataC;

class RoadJobContextC {
public:
    RoadJobContextC();
    RoadJobContextC(const RoadJobContextC& other);
    RoadJobContextC& operator=(const RoadJobContextC& other);
    ~RoadJobContextC();

    ODM::DbDatabaseC* GetDataJobDatabase() const;
    ODM::DbDatabaseC* GetMeasJobDatabase() const;
    ODM::DbDatabaseC* GetDTMJobDatabase() const;
    ODM::DbDatabaseInfoC* GetDataJobInfo() const;
    ODM::DbDatabaseInfoC* GetMeasJobInfo() const;
    ODM::DbDatabaseInfoC* GetDTMJobInfo() const;
    eDevicesT GetDataJobDevice() const;
    eDevicesT GetMeasJobDevice() const;
    eDevicesT GetDTMJobDevice() const;
    void SetDataJob(const ODM::DbDatabaseInfoC* info, eDevicesT device);
    void SetMeasJob(const ODM::DbDatabaseInfoC* info, eDevicesT device);
    void SetDTMJob(const ODM::DbDatabaseInfoC* info, eDevicesT device);
    ODM::DbDatabaseC* GetDatabase() const;

    // Attaches the project database; makes its application record when it has none.
    void AttachDatabase(ODM::DbDatabaseC* database);
    void CreateApplication();
    // Reads the project information and every job configuration's job;
    // false on a job-database error (handed to the transaction manager).
    bool Read();
    // Stores them; stamps the project unless `noStamp`. False on an error.
    bool Write(bool noStamp);
    // Makes the project's jobs the system's and opens every
    // sub-application's job; false after telling which could not be
    // (the answer, when given, is the user's).
    [[nodiscard]] bool Activate(long* answer);
    [[nodiscard]] bool ReadLastUsed(long& setout, long& appl);
    // False when the project has no project record or on a job-database
    // error (logged, shown by the transaction manager).
    [[nodiscard]] bool WriteLastUsed(long setout, long appl);
    void TouchProject();

private:
    RoadJobContextDataC* GetData() const { return m_data.get(); }
    std::unique_ptr<RoadJobContextDataC> m_data;
};

// The project a project screen chooses, creates or edits.
class ProjectModelDataC;

class ProjectModelC : public GUI::ModelC {
public:
    ProjectModelC();
    ProjectModelC(const ProjectModelC& other);
    ProjectModelC& operator=(const ProjectModelC& other);
    ~ProjectModelC() override;

    const ODM::DbDatabaseInfoC& GetProjectInfo() const;
    void SetProjectInfo(const ODM::DbDatabaseInfoC* info);
    eDevicesT GetDevice() const;
    void SetDevice(eDevicesT device);
    const ODM::DbJobC& GetProjectJob() const;
    ODM::DbJobC& GetProjectJob();
    void SetProjectJob(const ODM::DbJobC* job);
    const StringC& GetChosenName() const;
    void SetChosenName(const StringC& name);
    const StringC& GetInitialName() const;
    void SetInitialName(const StringC& name);
    eDevicesT GetInitialDevice() const;
    void SetInitialDevice(eDevicesT device);
    JobRenameC& GetRename();
    RoadJobContextC& GetJobContext();

private:
    ProjectModelDataC* GetData() const { return m_data.get(); }
    std::unique_ptr<ProjectModelDataC> m_data;
};

// Writes the header of a project's set-out into the measurement job.
class LogHeaderC {
public:
    virtual ~LogHeaderC() = default;
    // True when written or without a measurement job (nothing to write);
    // false without the project configuration or on a job-database error
    // (logged, shown by the transaction manager).
    [[nodiscard]] bool WriteLogHeader();
};

RoadJobContextC* GetRoadJobContext();
eDevicesT GetCurrentProjectDevice();
ODM::DbDatabaseC* GetCurrentProjectDatabase();
ODM::DbDatabaseInfoC* GetCurrentProjectInfo();
OBS::SubjectC* GetProjectSubject();
OBS::SubjectC* GetRoadJobSubject();
void CloseCurrentProject();
void ReleaseCurrentProject();
void OpenCurrentProject(const ODM::DbDatabaseInfoC* info, eDevicesT device);
// Makes a project database opened elsewhere (not owned) current, or none;
// the current project is released first.
void AttachCurrentProjectDatabase(ODM::DbDatabaseC* database);
[[nodiscard]] bool OpenAndActivateProject(ProjectModelC* model, long* answer);
// The project of the default name on `device`; false when it could not be
// made (see CreateJobDatabase).
[[nodiscard]] bool CreateDefaultProject(eDevicesT device);

// Makes a new job database named by `info`'s job name on `device` (its
// database name, by the naming rule, goes into `info`) and fills it in one
// commit: `fill` sets up the open database (false: it could not). Leftovers of `jobName` are
// removed first; a failure removes what was made. False on a failure
// (logged under `source`, handed to the transaction manager).
[[nodiscard]] bool CreateJobDatabase(ODM::DbDatabaseInfoC& info, eDevicesT device, long subKind, const char* source,
                                     const std::function<bool(ODM::DbDatabaseC&)>& fill);

// The current project's state (the functions above keep it), made when the
// plug-in loads and destroyed when it unloads.
class CurrentProjectC {
public:
    CurrentProjectC();
    ~CurrentProjectC();
    CurrentProjectC(const CurrentProjectC&) = delete;
    CurrentProjectC& operator=(const CurrentProjectC&) = delete;

    static CurrentProjectC* Instance();

    eDevicesT device;
    std::unique_ptr<ODM::DbConnectionC> connection;
    std::unique_ptr<ODM::DbDatabaseC> database;
    ODM::DbDatabaseC* attached = nullptr;
    ODM::DbDatabaseInfoC info;
    RoadJobContextC context;
    std::unique_ptr<OBS::SubjectC> projectSubject;
    std::unique_ptr<OBS::SubjectC> roadJobSubject;
};

} // namespace WYM
