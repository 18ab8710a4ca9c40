#pragma once
// A job "Job" in a work directory of its own, opened read-write by the
// object layer over the record-layer storage (the storage's own class
// mappers): where the mappers' tests store and load objects.
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Ool/ODM_Connection.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"

#include "ODM_Position.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace OdmTest {

class ST4JobFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The storage the job is open in.
    ODM::ST4StorageC& storage();
    short handle() { return storage().getProjectHandle(); }
    // Closes the job and opens it again (an empty cache, nothing loaded).
    void reopen();

    TestSupport::TempDir m_dir{"st4job"};
    std::string m_work;
    ODM::ConnectionC m_connection;
    std::unique_ptr<ODM::d_DatabaseC> m_database;
};

// A rectangle of the given kinds whose corners are (base, base + 1, base + 2)
// and (base + 3, base + 4, base + 5): what the job tests store.
ODM::RectangleC jobRectangle(int system, int datum, int height, double base);

}  // namespace OdmTest
