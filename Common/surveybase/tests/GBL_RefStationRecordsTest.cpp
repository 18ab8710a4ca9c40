// Reference stations heard by a rover, recorded in a real job on the
// simulated CF card: the same station twice is one record, a station 2 cm
// away is another with a numbered point id, a made-up name gives way to the
// id the station's point has; and the job's instrument information that
// every application record names.
#include "GBL_ChildrenCommand.h"
#include "GBL_DBCommonFunctions.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbGpsReferenceStation.h"
#include "Api/ODM_DbGpsReferenceStationExtent.h"
#include "Api/ODM_DbInstrumentInfo.h"
#include "Api/ODM_DbInstrumentInfoExtent.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "SDI_InstrumentInfo.h"
#include "appframe/tests/AblSurveyJobFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GBL::DBCommonFunctionsC;
using RefCrsT = SDI::CoordinateReferenceSystemC;

constexpr double BASE_X = 4201234.567;
constexpr double BASE_Y = 1002345.678;
constexpr double BASE_Z = 4703456.789;

// The station tests feed receptions in through Manage and read the job back through Records, so
// they compare what the call answered with what was stored. Both work on m_database of the
// fixture.
class GblRefStationRecordsTest : public ABL::TEST::SurveyJobFixture {
protected:
    // A WGS84 cartesian position `dx` metres east of the base.
    static SDI::PositionC At(double dx)
    {
        SDI::PositionC position;
        position.SetCRS(RefCrsT(RefCrsT::CoordSystemKindT{1}, RefCrsT::GeodeticDatumKindT{0}, RefCrsT::HeightKindT{1}));
        // The offset goes into X alone, so the distance between two stations is the difference of
        // their dx: 0.02 and 0.04 lie 2 cm apart.
        position.SetCoords(SDI::CoordinatePointC(BASE_X + dx, BASE_Y, BASE_Z));
        return position;
    }
    // The station as received, `dx` metres from the base.
    static ODM::DbGpsReferenceStationC Received(unsigned short referenceId, double dx)
    {
        ODM::DbGpsReferenceStationC station;
        // System and coordinates come from At, so the station carries the same position that
        // Manage passes beside it for the same dx.
        const SDI::PositionC position = At(dx);
        station.SetReferenceId(referenceId);
        station.SetReferencePositionType(ODM::DbGpsReferenceStationC::ReferencePositionTypeT{1});
        station.SetCoordinateReferenceSystem(position.GetCRS());
        station.SetCoordinates(position.GetCoords());
        station.SetAntennaHeight(1.25f);
        station.SetAntennaName(u"AX1202 GG");
        station.ModifyStatus(0x3, 0);
        return station;
    }
    // What one call left behind: its return value, and the name and id arguments as they stand
    // afterwards. Name and id mean something only when done is true, so the tests assert done
    // first.
    struct ManagedT {
        bool done;
        std::u16string name;
        unsigned long id;
    };
    // Two arguments work in both directions. The name goes in as the proposed point id and comes
    // back as the one in use. The id goes in as idWord, either 0 or GENERATED_NAME, and comes back
    // as the unique id of the record found or made.
    ManagedT Manage(unsigned short referenceId, double dx, const char16_t* name, unsigned long idWord = 0)
    {
        ODM::DbGpsReferenceStationC station = Received(referenceId, dx);
        StringC used(name);
        unsigned long id = idWord;
        const bool done = DBCommonFunctionsC::ManageGpsReferenceStation(At(dx), station, m_database, used, id);
        return {done, std::u16string(used.View()), id};
    }
    // Each record's station point id and time stamp, in creation order.
    struct RecordT {
        unsigned long uniqueId;
        std::u16string pointId;
        double timeStamp;
        long coordClass;
    };
    // Copies the values out of the database objects while the transaction is open, so a list taken
    // earlier can still be compared after the jobs were cleared and reopened.
    std::vector<RecordT> Records()
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        ODM::DbGpsReferenceStationIteratorC records;
        ODM::DbGpsReferenceStationExtentC(m_database, false).SetupIterator(nullptr, records);
        std::vector<RecordT> found;
        ODM::DbGpsReferenceStationRefC record;
        while (records.Next(record)) {
            // The point id, time stamp and class are read from the linked point, not from the
            // station record. Two records on one point therefore show the same pointId.
            const ODM::DbTechnicalPointRefC point = record->GetStationPoint();
            found.push_back({record->GetUniqueId(), point->GetAbstractPoint()->GetPointId(), point->GetTimeStamp(),
                             static_cast<long>(point->GetPosition().GetCoordinateClass())});
        }
        transaction.Commit();
        return found;
    }
};

TEST_F(GblRefStationRecordsTest, SameStationTwiceIsOneRecordAndKeepsItsPoint)
{
    const ManagedT first = Manage(7, 0.0, u"BASE");
    ASSERT_TRUE(first.done);
    EXPECT_EQ(first.name, u"BASE");
    const std::vector<RecordT> before = Records();
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].uniqueId, first.id);
    EXPECT_EQ(before[0].coordClass, 25);

    const ManagedT again = Manage(7, 0.012, u"BASE"); // within 1.5 cm
    ASSERT_TRUE(again.done);
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(again.name, u"BASE");

    // Drops the open jobs and opens the job again, so the checks below rest on what was stored and
    // not on objects still held from the calls above.
    system().ClearJobs();
    reopen();
    const std::vector<RecordT> after = Records();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].pointId, u"BASE");
    EXPECT_EQ(after[0].timeStamp, before[0].timeStamp) << "a station found again keeps its time stamp";
}

TEST_F(GblRefStationRecordsTest, StationsTwoCentimetresApartGetNumberedIds)
{
    ASSERT_TRUE(Manage(7, 0.0, u"BASE").done);
    const ManagedT second = Manage(7, 0.02, u"BASE");
    ASSERT_TRUE(second.done);
    EXPECT_EQ(second.name, u"BASE(1)");
    // 4 cm from the first station and 2 cm from the second, so it matches neither within 1.5 cm.
    // BASE and BASE(1) are taken by then, which leaves BASE(2).
    const ManagedT third = Manage(7, 0.04, u"BASE");
    ASSERT_TRUE(third.done);
    EXPECT_EQ(third.name, u"BASE(2)");
    EXPECT_NE(second.id, third.id);

    system().ClearJobs();
    reopen();
    const std::vector<RecordT> records = Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].pointId, u"BASE");
    EXPECT_EQ(records[1].pointId, u"BASE(1)");
    EXPECT_EQ(records[2].pointId, u"BASE(2)");
}

TEST_F(GblRefStationRecordsTest, MadeUpNameGivesWayToTheStationsPointId)
{
    ASSERT_TRUE(Manage(12, 0.0, u"MAST").done);
    // GENERATED_NAME marks the proposed name as made up. The station is already recorded at this
    // place, so the answer is MAST and no second record appears.
    const ManagedT heard = Manage(12, 0.0, u"GPS-Ref 12", DBCommonFunctionsC::GENERATED_NAME);
    ASSERT_TRUE(heard.done);
    EXPECT_EQ(heard.name, u"MAST");
    ASSERT_EQ(Records().size(), 1u);

    // Another reference id at the same place: a record of its own on the
    // same point, named as that point is.
    const ManagedT other = Manage(13, 0.0, u"GPS-Ref 13", DBCommonFunctionsC::GENERATED_NAME);
    ASSERT_TRUE(other.done);
    EXPECT_EQ(other.name, u"MAST");
    const std::vector<RecordT> records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].pointId, u"MAST");
}

TEST_F(GblRefStationRecordsTest, InstrumentInformationIsMadeOnceForTheMeasurementJob)
{
    GBL::ChildrenCommandC command;
    EXPECT_EQ(command.Execute(), 0);
    EXPECT_TRUE(command.GetInstrumentInfoRef().IsNull()) << "no measurement job yet";

    BSS::HAL::HardwareControllerC* hardware = CMN::CommonSystemAccessorC::getCommonHWController();
    ASSERT_NE(hardware, nullptr);
    hardware->getNvRamController()->initNvRam(hardware->getFlashBackup());
    // The serial number has to be set before the instrument record is made, because the record
    // keeps it: the number 4711 is read back below as the text "4711".
    hardware->getNvRamController()->setSerialNo(4711);
    ASSERT_TRUE(system().ActivateMeasJob(m_info, ABL::AppSystemInfoC::DEVICE_CF_CARD));
    // Declared outside the block because the number must outlive it. The reference and the
    // transaction end with the block, before the jobs are cleared.
    unsigned long made = 0;
    {
        const ODM::DbInstrumentInfoRefC info = command.GetInstrumentInfoRef();
        ASSERT_FALSE(info.IsNull());
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        made = info->GetUniqueId();
        transaction.Commit();
    }
    // This shows only that a record is returned. That no second one was made follows from the
    // count of 1 after reopening.
    EXPECT_FALSE(command.GetInstrumentInfoRef().IsNull()) << "asked again: the record made before";

    system().ClearJobs();
    reopen();
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    EXPECT_EQ(ODM::DbInstrumentInfoExtentC(m_database, false).Count(nullptr, nullptr, nullptr), 1u);
    // Selects without a condition, which names one particular record only because the job holds
    // exactly one.
    const ODM::DbInstrumentInfoRefC stored = ODM::DbInstrumentInfoExtentC(m_database, false).SelectElement(nullptr, nullptr, nullptr);
    EXPECT_EQ(stored->GetUniqueId(), made);
    const SDI::InstrumentInfoDataC data = stored->GetInstrumentInfoData();
    EXPECT_EQ(std::string(data.GetInstrumentFamily()), "GPSZento");
    EXPECT_EQ(std::string(data.GetInstrumentSerialNum()), "4711");
    EXPECT_EQ(static_cast<long>(stored->GetInstrumentGroup()), 3);
    // Committed last, since the stored record is read through its reference up to here.
    transaction.Commit();
}

} // namespace
