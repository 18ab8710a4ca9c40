#pragma once
// Jobs on the simulated drives of a fresh root, made through connections of
// the test's own; the system forgets its jobs afterwards.
#include "appframe/ABL_AppSystemInfo.h"

#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobRef.h"
#include "Api/ODM_DbTransaction.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"

#include <gtest/gtest.h>

#include <string>

namespace ABL::TEST {

class JobFixture : public ::testing::Test {
public:
    using eDevicesT = AppSystemInfoC::eDevicesT;

    static AppSystemInfoC& system() { return *AppSystemInfoC::Instance(); }

    // A job database `name` on `device` whose job record carries `jobName`
    // and the sub kind; its description as the system lists it.
    static ODM::DbDatabaseInfoC createJob(const char* name, eDevicesT device, const char16_t* jobName = nullptr,
                                          long subKind = 0)
    {
        ODM::DbConnectionC connection;
        EXPECT_TRUE(connection.SelectStorageType(nullptr));
        connection.Connect(system().GetDatabasePath(device, 0).c_str());
        connection.CreateDatabase(name);
        if (jobName != nullptr || subKind != 0) {
            ODM::DbDatabaseC database(name);
            database.UseConnection(&connection);
            database.Open(name, ODM::AS_Read_Write);
            ODM::DbTransactionC transaction;
            transaction.Begin(true, false);
            if (jobName != nullptr) {
                database.GetJobObject()->SetName(jobName);
            }
            database.GetJobObject()->SetSubKind(ODM::DbJobC::SubKindT(subKind));
            transaction.Commit();
        }
        ODM::DbDatabaseInfoC info;
        info.SetDatabaseName(name);
        return info;
    }

    // Whether the process holds the job open, as the storage answers.
    static bool isOpen(const char* name, eDevicesT device)
    {
        ODM::DbConnectionC connection;
        EXPECT_TRUE(connection.SelectStorageType(nullptr));
        connection.Connect(system().GetDatabasePath(device, 0).c_str());
        return connection.IsDatabaseOpen(name);
    }

    static std::string nameOf(const ODM::DbDatabaseC* database)
    {
        return database != nullptr && database->GetDBName() != nullptr ? database->GetDBName() : "(none)";
    }

protected:
    void TearDown() override { system().ClearJobs(); }

    BSS::HAL::TEST::TestRootT m_root;
};

} // namespace ABL::TEST
