#include "ODM_DbJobFixture.h"

namespace OdmTest {

void DbJobFixture::SetUp()
{
    m_work = (m_dir / "work").string();
    ASSERT_TRUE(m_connection.SelectStorageType(nullptr));
    m_connection.Connect(m_work.c_str());
    m_connection.CreateDatabase("Job");
    m_database = std::make_unique<ODM::DbDatabaseC>("Job");
    m_database->UseConnection(&m_connection);
    m_database->Open("Job", ODM::AS_Read_Write);
}

std::unique_ptr<ODM::DbDatabaseC> DbJobFixture::openOtherJob(const char* name)
{
    EXPECT_TRUE(m_otherConnection.SelectStorageType(nullptr));
    m_otherConnection.Connect(m_work.c_str());
    m_otherConnection.CreateDatabase(name);
    auto database = std::make_unique<ODM::DbDatabaseC>(name);
    database->UseConnection(&m_otherConnection);
    database->Open(name, ODM::AS_Read_Write);
    return database;
}

void DbJobFixture::TearDown()
{
    m_database.reset();
}

}  // namespace OdmTest
