/*
 * SetUp gives each test a newly set-up plug-in with roads as the active application, and TearDown
 * closes what the test left open before setting the plug-in up once more. Databases and
 * ReadProject look at the storage through a connection of their own instead of the plug-in's
 * objects, so a test can compare what was really written with what it asked for. ReadProject
 * copies its findings into a plain struct that stays valid after the database is closed.
 */
#pragma once
// Road projects on the simulated drives of a fresh root: the plug-in's own
// road configuration (its road job configuration) and models, no project
// current, and what a fresh connection finds in a project database.
#include "WYM_ConfigContainer.h"
#include "WYM_DbProjectInfo.h"
#include "WYM_JobConfig.h"
#include "WYM_ProjectManagement.h"
#include "WYM_RoadConfig.h"

#include "AblJobFixture.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbJobRef.h"
#include "Api/ODM_DbTransaction.h"
#include "appframe/ABL_MessageAnswers.h"
#include "utilkit/UTL_Format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace WymTest {

constexpr ABL::AppSystemInfoC::eDevicesT CARD = ABL::AppSystemInfoC::DEVICE_CF_CARD;
constexpr ABL::AppSystemInfoC::eDevicesT MEMORY = ABL::AppSystemInfoC::DEVICE_INTERNAL_MEMORY;

// What a fresh connection reads of one project database.
struct StoredProjectT {
    // Stays false when the storage does not list the database; the other fields then keep their
    // defaults. The -1 defaults tell a value that was not read from a stored 0.
    bool found = false;
    long subKind = -1;
    std::string name;
    std::string creator;
    std::string comment;
    double activated = -1.0;
    unsigned long applications = 0;
    std::string applName;
    long domain = -1;
    unsigned long applType = 0;
    unsigned long version = 0;
    unsigned long flags = 0;
    std::string dataJob, measJob, dtmJob;
    long dataDevice = 0, measDevice = 0, dtmDevice = 0;
    std::string roadJob;
    long roadDevice = 0;
};

// A null text becomes an empty string, so a test cannot tell the two apart.
inline std::string utf8(const char16_t* text) { return UTL::NarrowToUtf8(text != nullptr ? text : u""); }

class ProjectFixture : public ABL::TEST::JobFixture {
protected:
    void SetUp() override
    {
        ABL::MessageAnswersC::SetHeadless(true);
        ABL::MessageAnswersC::Clear();
        // The project is released first, while the configuration it was opened under still exists.
        // Tearing down and setting up again then drops whatever an earlier test changed in it.
        WYM::ReleaseCurrentProject();
        WYM::TearDownRoadsPlugin();
        WYM::SetUpRoadsPlugin();
        WYM::ConfigContainerC::Instance()->SetActiveApplId(WYM::APPL_ROADS);
    }
    void TearDown() override
    {
        // Releasing the project and closing the road job come before the tear-down, since
        // RoadJob() reaches the job through the configuration container.
        WYM::ReleaseCurrentProject();
        (void)RoadJob().Close();
        *WYM::GetRoadJobContext() = WYM::RoadJobContextC();
        WYM::TearDownRoadsPlugin();
        WYM::SetUpRoadsPlugin();
        ABL::MessageAnswersC::Clear();
        JobFixture::TearDown();
    }

public:
    // Looked up afresh on each call, because a tear-down and set-up replaces the configuration.
    // The roads configuration must be registered, as the pointers are followed without a test.
    static WYM::JobConfigI& RoadJob()
    {
        return *WYM::ConfigContainerC::Instance()->GetConfigByApplId(WYM::APPL_ROADS)->GetJobConfig();
    }

    // The databases of the device with their job names, as the storage lists them.
    static std::vector<ODM::DbDatabaseInfoC> Databases(eDevicesT device)
    {
        std::vector<ODM::DbDatabaseInfoC> all;
        ODM::DbConnectionC connection;
        EXPECT_TRUE(connection.SelectStorageType(nullptr));
        connection.Connect(system().GetDatabasePath(device, 0).c_str());
        ODM::DbDatabaseInfoC info;
        for (bool more = connection.GetFirstDatabaseInfo(info, false); more; more = connection.GetNextDatabaseInfo(info)) {
            // The same info object is refilled on each round, so the list takes a copy.
            all.push_back(info);
        }
        return all;
    }

    static StoredProjectT ReadProject(const std::string& databaseName, eDevicesT device)
    {
        StoredProjectT stored;
        ODM::DbConnectionC connection;
        EXPECT_TRUE(connection.SelectStorageType(nullptr));
        connection.Connect(system().GetDatabasePath(device, 0).c_str());
        bool listed = false;
        ODM::DbDatabaseInfoC info;
        for (bool more = connection.GetFirstDatabaseInfo(info, false); more; more = connection.GetNextDatabaseInfo(info)) {
            // Once true, the flag stays true while the loop runs on to the end of the listing. The
            // comparison is by content, as the left side is a std::string.
            listed = listed || databaseName == info.GetDatabaseName();
        }
        // Leaves before anything is opened, so a missing database is reported through `found` and
        // not through a failing Open.
        if (!listed) {
            return stored;
        }
        stored.found = true;
        ODM::DbDatabaseC database(databaseName.c_str());
        database.UseConnection(&connection);
        database.Open(databaseName.c_str(), ODM::AS_Read_Write);
        ODM::DbTransactionC transaction;
        transaction.Begin(false, true);
        ODM::DbJobRefC job = database.GetJobObject();
        stored.subKind = static_cast<long>(job->GetSubKind());
        stored.name = utf8(job->GetName());
        stored.creator = utf8(job->GetCreator());
        stored.comment = utf8(job->GetComment());
        // The activation value is read from the job's interseption circle field.
        stored.activated = job->GetInterseptionCircle();
        stored.applications = ODM::DbApplicationExtentC(&database, true).Count(nullptr, nullptr, nullptr);
        ODM::DbApplicationRefC first = WYM::FirstApplication(&database);
        // In a project without an application the job's own fields are filled, while the
        // application, data job and road job fields keep their defaults.
        if (!first.IsNull()) {
            stored.applName = utf8(first->GetApplId());
            stored.domain = static_cast<long>(first->GetApplDomainKind());
            stored.applType = first->GetApplType();
            stored.version = first->GetVersion();
            stored.flags = first->GetApplInfoFlag();
            WYM::DbProjectInfoAccessorC project;
            project.AttachApplResult(first.operator->());
            // One buffer serves all four job names, so each is converted to its own string before
            // the next call overwrites it.
            StringC name;
            project.GetDataJobName(name);
            stored.dataJob = UTL::NarrowToUtf8(name.View());
            project.GetMeasJobName(name);
            stored.measJob = UTL::NarrowToUtf8(name.View());
            project.GetDTMJobName(name);
            stored.dtmJob = UTL::NarrowToUtf8(name.View());
            stored.dataDevice = project.GetDataJobDevice();
            stored.measDevice = project.GetMeasJobDevice();
            stored.dtmDevice = project.GetDTMJobDevice();
            // A second accessor on the same application record, this time for the road job's name
            // and device.
            WYM::DbRoadJobInfoAccessorC road;
            road.AttachApplResult(first.operator->());
            road.GetJobName(name);
            stored.roadJob = UTL::NarrowToUtf8(name.View());
            stored.roadDevice = road.GetJobDevice();
        }
        transaction.Commit();
        database.Close();
        return stored;
    }
};

} // namespace WymTest
