#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_JobHelper.h"

#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbDatabase.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ABL::AppSystemInfoC;

// The drives in a fresh root, jobs made there through a connection of
// their own; the system forgets its jobs afterwards.
class JobHelperTest : public ::testing::Test {
protected:
    void TearDown() override { system().ClearJobs(); }

    static AppSystemInfoC& system() { return *AppSystemInfoC::Instance(); }

    static ODM::DbDatabaseInfoC createJob(const char* name, AppSystemInfoC::eDevicesT device)
    {
        ODM::DbConnectionC connection;
        EXPECT_TRUE(connection.SelectStorageType(nullptr));
        connection.Connect(system().GetDatabasePath(device, 0).c_str());
        connection.CreateDatabase(name);
        ODM::DbDatabaseInfoC info;
        info.SetDatabaseName(name);
        return info;
    }

    static std::string nameOf(const ODM::DbDatabaseC* database)
    {
        return database != nullptr && database->GetDBName() != nullptr ? database->GetDBName() : "(none)";
    }

    BSS::HAL::TEST::TestRootT m_root;
};

TEST_F(JobHelperTest, EachDeviceKeepsItsJobsOnItsOwnDrive)
{
    EXPECT_EQ(system().GetAvailableDevices(), 3u);
    EXPECT_EQ(system().GetDefaultDevice(), AppSystemInfoC::DEVICE_CF_CARD);
    const std::string internal = system().GetDatabasePath(AppSystemInfoC::DEVICE_INTERNAL_MEMORY, 0);
    const std::string card = system().GetDatabasePath(AppSystemInfoC::DEVICE_CF_CARD, 0);
    EXPECT_TRUE(internal.starts_with(BSS::HAL::PathMapC::getInternalMemoryPath())) << internal;
    EXPECT_TRUE(card.starts_with(BSS::HAL::PathMapC::getCFCardPath())) << card;
    EXPECT_TRUE(card.ends_with("/")) << card;
    EXPECT_EQ(system().GetDatabasePath(static_cast<AppSystemInfoC::eDevicesT>(8), 0), "");
}

// Usage 1 is the measurement job, usage 2 the data job; without a chosen
// job, for another usage or a job that is not there the answer is null.
TEST_F(JobHelperTest, OpenGivesTheSystemsJobOfTheUsage)
{
    ABL::JobHelperC helper;
    EXPECT_EQ(helper.Open(1), nullptr);
    EXPECT_EQ(helper.Open(2), nullptr);
    system().SetMeasJob(createJob("Site", AppSystemInfoC::DEVICE_CF_CARD), AppSystemInfoC::DEVICE_CF_CARD);
    system().SetDataJob(createJob("Base", AppSystemInfoC::DEVICE_INTERNAL_MEMORY),
                        AppSystemInfoC::DEVICE_INTERNAL_MEMORY);
    const struct {
        long usage;
        const char* job;
    } cases[] = {{1, "Site"}, {true, "Site"}, {2, "Base"}, {0, "(none)"}, {3, "(none)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usage);
        ODM::DbDatabaseC* database = helper.Open(c.usage);
        EXPECT_EQ(nameOf(database), c.job);
        EXPECT_EQ(helper.GetDatabase(), database);
    }
    EXPECT_EQ(system().GetMeasJobDevice(), AppSystemInfoC::DEVICE_CF_CARD);
    EXPECT_STREQ(system().GetDataJobDbInfo().GetDatabaseName(), "Base");

    ODM::DbDatabaseInfoC missing;
    missing.SetDatabaseName("Gone");
    system().SetDataJob(missing, AppSystemInfoC::DEVICE_CF_CARD);
    EXPECT_EQ(helper.Open(2), nullptr);
    EXPECT_FALSE(system().GetLastJobError().empty());
}

// The databases are the system's: a helper's end or Close leaves them
// open, one job chosen for two usages opens once, and choosing another
// job for one usage leaves the other's open.
TEST_F(JobHelperTest, AHelperClosesNothingAndUsagesShareAJob)
{
    const ODM::DbDatabaseInfoC site = createJob("Site", AppSystemInfoC::DEVICE_CF_CARD);
    system().SetMeasJob(site, AppSystemInfoC::DEVICE_CF_CARD);
    system().SetDataJob(site, AppSystemInfoC::DEVICE_CF_CARD);
    ODM::DbDatabaseC* measured = nullptr;
    {
        ABL::JobHelperC helper;
        measured = helper.Open(1);
        ASSERT_NE(measured, nullptr);
        ABL::JobHelperC other;
        EXPECT_EQ(other.Open(2), measured);
        other.Close();
        EXPECT_EQ(other.GetDatabase(), nullptr);
    }
    EXPECT_EQ(system().GetMeasJobDatabase(false), measured);
    EXPECT_EQ(measured->GetAccessStatus(), ODM::AS_Read_Write);

    system().SetMeasJob(createJob("Other", AppSystemInfoC::DEVICE_CF_CARD), AppSystemInfoC::DEVICE_CF_CARD);
    EXPECT_EQ(system().GetDataJobDatabase(false), measured);
    EXPECT_EQ(measured->GetAccessStatus(), ODM::AS_Read_Write);
    EXPECT_EQ(nameOf(system().GetMeasJobDatabase(false)), "Other");
}

} // namespace
