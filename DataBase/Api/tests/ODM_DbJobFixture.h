#pragma once
// A job "Job" in a work directory of its own, opened read-write through the
// exported connection and database handles: where the handle tests store
// and load records.
#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"

#include "SDI_Position.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OdmTest {

// A position at x, y, z of a local grid system, of the coordinate class
// given.
SDI::PositionC positionAt(double x, double y, double z, int coordinateClass);

class DbJobFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A second job of the work directory, created and opened read-write
    // through a connection of its own (a connection serves one database).
    std::unique_ptr<ODM::DbDatabaseC> openOtherJob(const char* name);
    // Closes the job and opens it again.
    void reopen();
    // Commits, opens the job again and begins a transaction: a reading one,
    // or with `write` a writing one.
    void commitAndReopen(ODM::DbTransactionC& transaction, bool write = false);
    // A technical point added straight to the record layer of `database`
    // (the job when null; what total-station records and point results
    // refer to), named `pointId`.
    ODM::DbTechnicalPointRefC rawPoint(const char* pointId, ODM::DbDatabaseC* database = nullptr);

    TestSupport::TempDir m_dir{"dbjob"};
    std::string m_work;
    ODM::DbConnectionC m_connection;
    std::unique_ptr<ODM::DbDatabaseC> m_database;
    ODM::DbConnectionC m_otherConnection;
};

// The job and a second one, "Other", open read-write: where imports and
// copies between jobs are tested.
class DbTwoJobsFixture : public DbJobFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // How many records of class T the second job holds (in the calling
    // task's transaction).
    template <class T>
    uint32_t inOther() const
    {
        return ODM::d_ExtentC<T>(m_other->GetImpl(), false).cardinality();
    }

    std::unique_ptr<ODM::DbDatabaseC> m_other;
};

}  // namespace OdmTest
