// GNSS reference stations through their handles in a real job: the
// receiver's station data taken into a stored station and written at
// commit (a full name buffer cut to 30 characters), an assignment written
// too and one with a station point of another job refused; the status and
// the antenna height measurement type as the station data reports them.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbGpsReferenceStationExtent.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace DbGpsReferenceStationTests {

using ODM::DbGpsReferenceStationC;
using OdmTest::dbErrorOf;

// Fixture for tests that change a stored station in one transaction, commit, reopen the job and
// check the values read back, so that a change held only in memory would be noticed.
class DbGpsReferenceStationTest : public OdmTest::DbJobFixture {
protected:
    // Returns the first station the extent yields, or null after a recorded failure when there is
    // none, so callers assert on the result. ASSERT_TRUE would not compile here because it returns
    // without a value. Callers begin a transaction first and go on using the handle after the
    // iterator and extent are gone.
    DbGpsReferenceStationC* onlyStation()
    {
        ODM::DbGpsReferenceStationExtentC extent(m_database.get(), false);
        ODM::DbGpsReferenceStationIteratorC iterator;
        extent.SetupIterator(nullptr, iterator);
        ODM::DbGpsReferenceStationRefC element;
        EXPECT_TRUE(iterator.Next(element));
        return element.Ptr();
    }

    void storeOneStation()
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        DbGpsReferenceStationC* station = DbGpsReferenceStationC::CreateGpsReferenceStation(m_database.get());
        station->SetReferenceId(1);
        // Name and offset serve as marks: OLD must give way to a new name or survive a refusal,
        // and 0.25 must outlast the taking over of station data.
        station->SetAntennaName(u"OLD");
        station->SetHorizontalAntennaOffset(0.25f);
        transaction.Commit();
    }
};

TEST_F(DbGpsReferenceStationTest, StationDataTakenIntoAStoredStationIsWrittenWithItsNameCutToThirtyCharacters)
{
    storeOneStation();
    // The receiver's buffer filled to its end without a terminator.
    SDI::GPSRefStationDataC data;
    SDI::GPSRefStationDataImplC& fields = *data.GetImpl();
    fields.referenceId = 0x4321;
    fields.refPositionType = 3;
    fields.coords = ODM::CoordinatePointC(1.0, 2.0, 3.0);
    fields.antHeight.height = 1.75f;
    fields.antHeight.vertical = false;
    for (char16_t& unit : fields.antennaDescription) {
        unit = u'N';
    }
    fields.antennaType = 9;
    fields.status = 0x07;
    fields.measuringPoint = 2;
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        DbGpsReferenceStationC* stored = onlyStation();
        ASSERT_NE(nullptr, stored);
        // Nothing else in this transaction touches the station, so the commit writes it only if
        // this call itself marks it as changed.
        stored->SetStationData(data);  // no setter after it
        transaction.Commit();
    }
    reopen();
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    const DbGpsReferenceStationC* read = onlyStation();
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0x4321, read->GetReferenceId());
    // Station data is cut to 30 characters without an error, whereas SetAntennaName refuses 31
    // with 20027.
    EXPECT_EQ(std::u16string(30, u'N'), read->GetAntennaName());
    EXPECT_EQ(1.75f, read->GetAntennaHeight());
    EXPECT_EQ(1, read->GetAntennaMeasType()) << "not measured vertically";
    EXPECT_EQ(0x07, read->GetStatus());
    EXPECT_EQ(2.0, read->GetCoordinates().GetImpl()->getOrd2());
    EXPECT_EQ(0.25f, read->GetHorizontalAntennaOffset()) << "not part of the station data";
    transaction.Commit();
}

TEST_F(DbGpsReferenceStationTest, AnAssignmentToAStoredStationIsWrittenAndRefusesAStationPointOfAnotherJob)
{
    const std::unique_ptr<ODM::DbDatabaseC> otherJob = openOtherJob("Other");
    ODM::DbDatabaseC& other = *otherJob;
    storeOneStation();
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        DbGpsReferenceStationC* stored = onlyStation();
        ASSERT_NE(nullptr, stored);
        DbGpsReferenceStationC foreign;
        // The point is merely named by an object id in the other job's database; this test stores
        // no such point there.
        foreign.SetStationPoint(ODM::DbTechnicalPointRefC(new ODM::d_RefC<ODM::TechnicalPointC>(
            ODM::ObjectIdC(other.GetImpl()->get_database_ref(), ODM::DCI_TechnicalPoint, 4))));
        // The refusal also leaves the transaction usable: the valid assignment below is committed
        // in it.
        EXPECT_EQ(20015u, dbErrorOf([&] { *stored = foreign; }));
        EXPECT_EQ(std::u16string(u"OLD"), stored->GetAntennaName()) << "nothing changed";
        DbGpsReferenceStationC source;
        source.SetReferenceId(77);
        // Thirty characters are the longest name accepted. The refused thirty-one leave this name
        // alone, as the one read back after the reopening shows.
        source.SetAntennaName(std::u16string(30, u'a').c_str());
        EXPECT_EQ(20027u, dbErrorOf([&] { source.SetAntennaName(std::u16string(31, u'a').c_str()); }));
        *stored = source;  // no setter after it
        transaction.Commit();
    }
    reopen();
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    const DbGpsReferenceStationC* read = onlyStation();
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(77, read->GetReferenceId());
    EXPECT_EQ(std::u16string(30, u'a'), read->GetAntennaName());
    transaction.Commit();
    other.Close();
}

TEST_F(DbGpsReferenceStationTest, TheStationDataReportsWhatTheStatusAndTheMeasurementTypeSay)
{
    DbGpsReferenceStationC station;
    // The first argument holds bits to set, the second bits to clear. The status keeps eight bits:
    // setting 0x1FF gives 0xFF, and clearing 0x0100 changes nothing.
    station.ModifyStatus(0x1FF, 0);
    EXPECT_EQ(0xFF, station.GetStatus());
    station.ModifyStatus(0, 0x0100);
    EXPECT_EQ(0xFF, station.GetStatus());
    // With the status cleared, the data reports neither coordinates nor antenna height, yet the
    // height of 1.5 is still carried along and reaches the station filled from it.
    station.ModifyStatus(0, 0xFF);
    station.SetAntennaMeasType(2);
    station.SetAntennaHeight(1.5f);
    SDI::GPSRefStationDataC data;
    station.GetStationData(data);
    EXPECT_FALSE(data.HasCoords());
    EXPECT_FALSE(data.HasAntHeight());
    EXPECT_FALSE(data.GetImpl()->antHeight.vertical);
    DbGpsReferenceStationC back;
    // The station data knows just vertical or not, so type 2 goes out as not vertical and comes
    // back as 1. A clone copies the station directly and keeps the 2.
    back.SetStationData(data);
    EXPECT_EQ(1, back.GetAntennaMeasType());
    EXPECT_EQ(1.5f, back.GetAntennaHeight());
    std::unique_ptr<DbGpsReferenceStationC> clone(station.Clone());
    EXPECT_EQ(2, clone->GetAntennaMeasType());
}

}  // namespace DbGpsReferenceStationTests
