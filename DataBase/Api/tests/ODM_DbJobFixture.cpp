/*
 * Sets up the job databases the tests work on and takes them down again, and supplies positions
 * and technical points for them. SetUp selects the storage, connects to the work directory,
 * creates the job and opens it, in that order; reopening later reuses the same connection. The
 * fixture with two jobs builds on this one and releases its own job first.
 */
#include "ODM_DbJobFixture.h"

#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Dbs/tests/ODM_ST4RawRecords.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"

namespace OdmTest {

SDI::PositionC positionAt(double x, double y, double z, int coordinateClass)
{
    const SDI::CoordinateReferenceSystemC crs(SDI::CoordinateReferenceSystemC::CoordSystemKindT{3},
                                              SDI::CoordinateReferenceSystemC::GeodeticDatumKindT{1},
                                              SDI::CoordinateReferenceSystemC::HeightKindT{2});
    SDI::PositionC position(crs, SDI::CoordinatePointC(x, y, z), SDI::CoordinateQualityC(), SDI::UndulationMementoC());
    position.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT(coordinateClass));
    return position;
}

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

// Relies on m_work, so SetUp must have run.
std::unique_ptr<ODM::DbDatabaseC> DbJobFixture::openOtherJob(const char* name)
{
    // EXPECT, since a function that returns a value cannot use ASSERT.
    EXPECT_TRUE(m_otherConnection.SelectStorageType(nullptr));
    m_otherConnection.Connect(m_work.c_str());
    m_otherConnection.CreateDatabase(name);
    auto database = std::make_unique<ODM::DbDatabaseC>(name);
    database->UseConnection(&m_otherConnection);
    database->Open(name, ODM::AS_Read_Write);
    return database;
}

ODM::DbTechnicalPointRefC DbJobFixture::rawPoint(const char* pointId, ODM::DbDatabaseC* database)
{
    ODM::d_DatabaseC* job = (database != nullptr ? database : m_database.get())->GetImpl();
    // The cast is to a reference, so a storage of another type throws std::bad_cast instead of
    // giving a null.
    const short handle = dynamic_cast<ODM::ST4StorageC&>(*job->get_storage()).getProjectHandle();
    return ODM::DbTechnicalPointRefC(new ODM::d_RefC<ODM::TechnicalPointC>(
        ODM::ObjectIdC(job->get_database_ref(), ODM::DCI_TechnicalPoint, addRawTechnicalPoint(handle, pointId))));
}

void DbJobFixture::reopen()
{
    m_database->Close();
    m_database->Open("Job", ODM::AS_Read_Write);
}

// The commit must come before the close inside reopen. With `write` left false this ends in
// Begin(false, true), with true in Begin(true, false).
void DbJobFixture::commitAndReopen(ODM::DbTransactionC& transaction, bool write)
{
    transaction.Commit();
    reopen();
    transaction.Begin(write, !write);
}

void DbJobFixture::TearDown()
{
    // Ends the database while the connection it was given by pointer still exists.
    m_database.reset();
}

void DbTwoJobsFixture::SetUp()
{
    // Must come first, as it fills in the work directory that the second job is created in.
    DbJobFixture::SetUp();
    m_other = openOtherJob("Other");
}

void DbTwoJobsFixture::TearDown()
{
    m_other.reset();
    DbJobFixture::TearDown();
}

}  // namespace OdmTest
