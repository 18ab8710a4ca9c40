#pragma once
// The job of a sub-application: which job it works with (job name and
// storage device), kept in the project database and opened and closed on
// its own connection. RoadJobConfigC is the roads sub-application's (its
// road jobs are job databases of sub kind 1); JobComboLineC the dialog line
// on which the user picks that job.
//
// Decisions:
// - The choice is stored in the result block of the project's first
//   application record (WYM_DbProjectInfo.h); reading it leaves the
//   database name empty, Open finds the job again by name on its device
//   and fills it in.
// - Open's connection is made by CreateJobDbConnection; one that cannot be
//   made was reported there, and Open answers false without going on.
//   A database that cannot be opened is freed with its connection: nothing
//   half open is kept.
// - Close frees the database and the connection on every path, its error
//   path too (the error is logged, not shown).
// - GetJobDatabase is virtual so that a configuration may answer a database
//   it holds elsewhere.
#include "appframe/ABL_AppSystemInfo.h"

#include "Api/ODM_DbDatabaseInfo.h"
#include "uikit/GUI_ComboLine.h"
#include "utilkit/String.h"

#include <memory>

namespace ODM {
class DbApplicationC;
class DbConnectionC;
class DbDatabaseC;
} // namespace ODM

namespace WYM {

class DbJobInfoAccessorC;
class JobConfigDataC;

class JobConfigI {
public:
    using eDevicesT = ABL::AppSystemInfoC::eDevicesT;

    JobConfigI();
    virtual ~JobConfigI();
    JobConfigI(const JobConfigI&) = delete;
    JobConfigI& operator=(const JobConfigI&) = delete;

    // A new line on which the job is picked (the caller owns it).
    virtual GUI::ComboLineCtrlC* CreateComboLine() const = 0;
    // The sub kind of the job databases this configuration lists.
    virtual long GetJobSubKind() const = 0;
    // A new accessor of the record the choice is stored in (the caller owns it).
    virtual DbJobInfoAccessorC* CreateJobInfoAccessor() const = 0;

    // The open job database, null while closed.
    virtual ODM::DbDatabaseC* GetJobDatabase() const;
    const ODM::DbDatabaseInfoC& GetJobInfo() const;
    eDevicesT GetJobDevice() const;
    void SetJobDevice(eDevicesT device);
    // Sets the job name; the database name stays.
    void SetJobName(const StringC& name);

    // Reads the choice from `project`, or from the current project when
    // null; false (the choice as it was) without an application record or
    // on a job-database error.
    [[nodiscard]] bool Read(const ODM::DbDatabaseC* project);
    // Stores the choice into `project`; false for null, without an
    // application record or on a job-database error.
    [[nodiscard]] bool Write(const ODM::DbDatabaseC* project);
    // The same in the project's application record, in the caller's
    // transaction (the job-database errors reach the caller).
    [[nodiscard]] bool ReadFrom(ODM::DbApplicationC* application);
    void WriteTo(ODM::DbApplicationC* application);
    // Opens the chosen job's database (true without a chosen job); false
    // when the device has no job of that name or it cannot be opened.
    [[nodiscard]] bool Open();
    // False when closing failed (logged); closed afterwards either way.
    bool Close();

private:
    JobConfigDataC* GetData() const { return m_data.get(); }
    // Reads (store false) or writes the choice in `project`.
    bool transfer(const ODM::DbDatabaseC* project, bool store);
    // The same in the application record: false without an accessor.
    bool transfer(ODM::DbApplicationC& application, bool store);

    std::unique_ptr<JobConfigDataC> m_data;
};

class RoadJobConfigC : public JobConfigI {
public:
    static constexpr unsigned short TOK_ROAD_JOB = 407;
    static constexpr long ROAD_JOB_SUB_KIND = 1;

    GUI::ComboLineCtrlC* CreateComboLine() const override;
    long GetJobSubKind() const override { return ROAD_JOB_SUB_KIND; }
    DbJobInfoAccessorC* CreateJobInfoAccessor() const override;
};

class JobComboBoxC;

// A combo line (input kind 24) whose input is a job combo box bound to a
// sub-application: it lists and picks the job of that sub-application's job
// configuration.
class JobComboLineC : public GUI::ComboLineCtrlC {
public:
    JobComboLineC(unsigned long applId, unsigned short labelToken);
    JobComboLineC(unsigned long applId, const StringC& label);
    ~JobComboLineC() override;

    // The line's box; null only when it could not be installed.
    JobComboBoxC* GetJobComboBox() const;

private:
    void install(unsigned long applId);
};

} // namespace WYM
