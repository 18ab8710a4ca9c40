/*
 * Opens a fresh job in a temporary directory for each test, closes and reopens it on request and
 * lets go of it afterwards. Setup goes in a fixed order: storage type, connect, create, then open
 * through the same connection.
 */
#include "ODM_ST4JobFixture.h"

namespace OdmTest {

void ST4JobFixture::SetUp()
{
    m_work = (m_dir / "work").string();
    ASSERT_TRUE(m_connection.selectStorageType(nullptr));
    m_connection.connect(m_work.c_str());
    m_connection.createDatabase("Job");
    m_database = std::make_unique<ODM::d_DatabaseC>("Job");
    m_database->use_connection(&m_connection);
    m_database->open("Job", ODM::AS_Read_Write);
}

void ST4JobFixture::TearDown()
{
    m_database.reset();
}

ODM::ST4StorageC& ST4JobFixture::storage()
{
    // The cast to a reference throws std::bad_cast if the job is open in another kind of storage.
    return dynamic_cast<ODM::ST4StorageC&>(*m_database->get_storage());
}

void ST4JobFixture::reopen()
{
    m_database->close();
    m_database->open("Job", ODM::AS_Read_Write);
}

ODM::RectangleC jobRectangle(int system, int datum, int height, double base)
{
    using CrsT = ODM::CoordinateReferenceSystemC;
    return ODM::RectangleC(
        CrsT(CrsT::CoordSystemKindT(system), CrsT::GeodeticDatumKindT(datum), CrsT::HeightKindT(height)),
        ODM::CoordinatePointC(base, base + 1, base + 2), ODM::CoordinatePointC(base + 3, base + 4, base + 5));
}

}  // namespace OdmTest
