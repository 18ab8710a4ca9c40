#pragma once
// Jobs on the simulated drives of a fresh root, made and read through
// connections of the test's own; the system forgets its jobs afterwards.
#include "appframe/ABL_AppSystemInfo.h"

#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobRef.h"
#include "Api/ODM_DbTransaction.h"
#include "Api/ODM_DbTransformationSetExtent.h"
#include "Api/ODM_DbTransformationSetIterator.h"
#include "Api/ODM_DbTransformationSetRef.h"
#include "utilkit/UTL_Format.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

    // What a fresh job database instance on the device's directory finds of a
    // job: its job name and the names of its coordinate systems (found false
    // when the device lists no job of that database name).
    struct StoredJobT {
        bool found = false;
        std::string jobName;
        std::vector<std::string> coordinateSystems;
    };

    static StoredJobT readFresh(const char* databaseName, eDevicesT device)
    {
        StoredJobT stored;
        ODM::DbConnectionC connection;
        EXPECT_TRUE(connection.SelectStorageType(nullptr));
        connection.Connect(system().GetDatabasePath(device, 0).c_str());
        ODM::DbDatabaseInfoC info;
        for (bool more = connection.GetFirstDatabaseInfo(info, false); more; more = connection.GetNextDatabaseInfo(info)) {
            if (std::string(info.GetDatabaseName()) != databaseName) {
                continue;
            }
            stored.found = true;
            ODM::DbDatabaseC database(databaseName);
            database.UseConnection(&connection);
            database.Open(databaseName, ODM::AS_Read_Only);
            ODM::DbTransactionC transaction;
            transaction.Begin(false, true);
            const char16_t* name = database.GetJobObject()->GetName();
            stored.jobName = UTL::NarrowToUtf8(name != nullptr ? name : u"");
            ODM::DbTransformationSetIteratorC sets;
            ODM::DbTransformationSetExtentC(&database, false).SetupIterator(nullptr, sets);
            ODM::DbTransformationSetRefC set;
            while (sets.Next(set)) {
                stored.coordinateSystems.push_back(UTL::NarrowToUtf8(set->GetName()));
                EXPECT_EQ(static_cast<long>(set->GetKind()), 0);
            }
            transaction.Commit();
            database.Close();
            break;
        }
        return stored;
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
