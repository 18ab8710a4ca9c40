/*
 * Checks how a GPS reference station exchanges its data with the receiver's structure, which
 * values the setters of the station and the instrument info take, and what copies and assignments
 * do between two jobs. Most objects are built directly under a stored id, changed inside a
 * transaction and then dropped with an abort. Two describe functions turn an object into one line
 * of text, so that a comparison of two strings covers many fields at once. The setter limits run
 * from one table, each row bringing its own object, change and expected error.
 */
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"
#include "ODM_SetterLimitCheck.h"

#include "ODB/Odb_Ool/ODM_GpsReferenceStation.h"
#include "ODB/Odb_Ool/ODM_InstrumentInfo.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include "SDI_GPSMeasData.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace ODM;
using OdmTest::dbErrorOf;
using PositionTypeT = GpsReferenceStationC::ReferencePositionTypeT;

class ReferenceStationTest : public OdmTest::TwoJobsFixture {
protected:
    // Makes an id in the first job out of a class and a number. No object has to exist under it:
    // the tests compare the ids of references and do not load what they name.
    ObjectIdC stored(DomainClassIDEnumT classId, uint32_t uniqueId = 7) const
    {
        return ObjectIdC(m_database->get_database_ref(), classId, uniqueId);
    }
    // The counterpart in the second job. What makes such a reference foreign is its job, not its
    // number.
    ObjectIdC elsewhere(DomainClassIDEnumT classId, uint32_t uniqueId = 5) const
    {
        return ObjectIdC(m_other->get_database_ref(), classId, uniqueId);
    }
    // A stored station whose every field differs from its default.
    std::unique_ptr<GpsReferenceStationC> storedStation(uint8_t antennaMeasType = 1) const
    {
        // The two position types lie above 255 so that the cut to a low byte can be seen: 0x102 is
        // 258 and becomes 2 in the exchange, 0x105 is 261 and becomes 5.
        return std::make_unique<GpsReferenceStationC>(
            stored(DCI_GpsReferenceStation), 4711, PositionTypeT{0x102},
            CoordinateReferenceSystemC(CoordinateReferenceSystemC::CoordSystemKindT{2},
                                       CoordinateReferenceSystemC::GeodeticDatumKindT{0},
                                       CoordinateReferenceSystemC::HeightKindT{1}),
            CoordinatePointC(47.25, 8.5, 512.125), 1.75f, 0.25f, u"ANTENNA 1", uint8_t{3}, antennaMeasType,
            uint8_t{0x03}, PositionTypeT{0x105}, d_RefC<TechnicalPointC>(stored(DCI_TechnicalPoint, 3)));
    }
};

std::u16string stationText(std::size_t length)
{
    return std::u16string(length, u'a');
}

// What getStationData writes, field by field, with the horizontal offset
// the data held before.
std::string describeStationData(const SDI::GPSRefStationDataImplC& data)
{
    // std::to_string writes floating-point values with six decimals, hence 47.250000 in the
    // expected texts. The antenna name is narrowed unit by unit from char16_t to char, so the text
    // is only meaningful for ASCII names.
    return std::to_string(data.referenceId) + " " + std::to_string(data.refPositionType) + " " +
           std::to_string(data.crs.getSystemKind()) + "/" + std::to_string(data.crs.getDatumKind()) + "/" +
           std::to_string(data.crs.getHeightKind()) + " " + std::to_string(data.coords.getOrd1()) + "," +
           std::to_string(data.coords.getOrd2()) + "," + std::to_string(data.coords.getOrd3()) + " h" +
           std::to_string(data.antHeight.height) + (data.antHeight.vertical ? " vertical" : " slant") + " offset" +
           std::to_string(data.antHeight.horizontalOffset) + " " +
           std::string(data.antennaDescription, data.antennaDescription + WStringC<30>::wstrlen(data.antennaDescription)) +
           " type" + std::to_string(data.antennaType) + " status" + std::to_string(data.status) + " point" +
           std::to_string(data.measuringPoint);
}

// Every field of the exchange goes to the receiver's data and comes back:
// the measurement type as the height's vertical flag (0 is vertical), the
// 32-bit kinds as their low bytes; the horizontal offset and the station
// point stay out of it both ways.
TEST_F(ReferenceStationTest, StationDataCarriesEveryFieldBothWays)
{
    struct CaseT {
        uint8_t measType;
        const char* expected;
    };
    // Reading the first text: station 4711, position type 2 from 0x102, then system 2, datum 0 and
    // height kind 1. The closing point5 is the measuring point's low byte from 0x105, not the
    // station point, whose number is 3.
    const CaseT cases[] = {
        {0, "4711 2 2/0/1 47.250000,8.500000,512.125000 h1.750000 vertical offset9.500000 ANTENNA 1 type3 status3 point5"},
        {1, "4711 2 2/0/1 47.250000,8.500000,512.125000 h1.750000 slant offset9.500000 ANTENNA 1 type3 status3 point5"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.measType));
        const std::unique_ptr<GpsReferenceStationC> source = storedStation(c.measType);
        SDI::GPSRefStationDataC data;
        // The station's own offset is 0.25. With 9.5 put in beforehand, the text shows whether
        // getStationData left the field alone.
        data.GetImpl()->antHeight.horizontalOffset = 9.5f;
        source->getStationData(data);
        EXPECT_EQ(describeStationData(*data.GetImpl()), c.expected);

        // The target starts with other values than the source. Its measurement type 7 is neither 0
        // nor 1, so both cases must really write it, while the offset 4.25 and the station point 9
        // must survive.
        GpsReferenceStationC target(stored(DCI_GpsReferenceStation, 8), 0, PositionTypeT{0}, {}, {}, 0.0f, 4.25f,
                                    u"", 0, 7, 0, PositionTypeT{0},
                                    d_RefC<TechnicalPointC>(stored(DCI_TechnicalPoint, 9)));
        d_TransactionC transaction;
        // The target has a stored id, so changing it needs a running transaction.
        transaction.begin();
        target.setStationData(data);
        EXPECT_EQ(target.get_state(), d_ObjectC::Modified);
        EXPECT_EQ(target.getReferenceId(), 4711);
        // The target gets 2, not the source's 0x102: the upper bytes are lost on the way out and
        // cannot come back.
        EXPECT_EQ(target.getReferencePositionType(), PositionTypeT{2});
        EXPECT_TRUE(target.getCoordinateReferenceSystem().isEqual(source->getCoordinateReferenceSystem()));
        EXPECT_TRUE(target.getCoordinates().isEqual(source->getCoordinates()));
        EXPECT_EQ(target.getAntennaHeight(), 1.75f);
        EXPECT_EQ(target.getAntennaMeasType(), c.measType);
        EXPECT_EQ(std::u16string(target.getAntennaName()), u"ANTENNA 1");
        EXPECT_EQ(target.getAntennaType(), 3);
        EXPECT_EQ(target.getStatus(), 0x03);
        EXPECT_EQ(target.getMeasuringPoint(), PositionTypeT{5});
        EXPECT_EQ(target.getHorizontalAntennaOffset(), 4.25f) << "not part of the exchange";
        EXPECT_EQ(target.getStationPoint().get_object_id(), stored(DCI_TechnicalPoint, 9));
        // The abort ends each round, so the change to this local object is never committed and the
        // next case starts afresh.
        transaction.abort();
    }
}

// The receiver's name buffer holds 31 units; one filled to the end without
// a terminator is taken as its first 30 characters, not as an empty name.
TEST_F(ReferenceStationTest, AFullAntennaNameIsCutToThirtyCharacters)
{
    SDI::GPSRefStationDataC data;
    // The letters run from A to Z and start again, so unit 26 is A and unit 30 is E. No unit is
    // zero, which leaves the buffer without a terminator.
    for (unsigned i = 0; i < SDI::GPSRefStationDataImplC::kAntennaDescriptionSize; ++i) {
        data.GetImpl()->antennaDescription[i] = static_cast<char16_t>(u'A' + i % 26);
    }
    // A station made by the default constructor is not stored, so it can be changed here without a
    // transaction.
    GpsReferenceStationC station;
    station.setStationData(data);
    EXPECT_EQ(std::u16string(station.getAntennaName()),
              std::u16string(data.GetImpl()->antennaDescription, GpsReferenceStationC::MAX_LEN_ANTENNA_NAME));

    SDI::GPSRefStationDataC back;
    station.getStationData(back);
    // Thirty characters fill units 0 to 29, so the last unit, index 30, must hold the terminator.
    EXPECT_EQ(back.GetImpl()->antennaDescription[GpsReferenceStationC::MAX_LEN_ANTENNA_NAME], u'\0');
}

// The cast is to a reference, so an object of another class throws std::bad_cast instead of being
// used as a station.
GpsReferenceStationC& stationOf(d_ObjectC& object)
{
    return dynamic_cast<GpsReferenceStationC&>(object);
}

const GpsReferenceStationC& stationOf(const d_ObjectC& object)
{
    return dynamic_cast<const GpsReferenceStationC&>(object);
}

// The exchange text alone would hide changes to the fields it cuts or leaves out, so the station's
// own getters add them in full. A position type of 0x102 reads 2 in the first part and 258 after
// refpos.
std::string describeStation(const d_ObjectC& object)
{
    const GpsReferenceStationC& s = stationOf(object);
    SDI::GPSRefStationDataC data;
    s.getStationData(data);
    return describeStationData(*data.GetImpl()) + " measType" + std::to_string(s.getAntennaMeasType()) + " hoff" +
           std::to_string(s.getHorizontalAntennaOffset()) + " refpos" +
           std::to_string(s.getReferencePositionType()) + " mp" + std::to_string(s.getMeasuringPoint()) + " at" +
           std::to_string(s.getStationPoint().get_object_id().get_unique_id());
}

// Every setter of the station and the instrument takes a value at its
// limit and marks the object; a value beyond is refused with its error and
// message, the object unchanged and unmarked.
TEST_F(ReferenceStationTest, SettersTakeTheirLimitAndRefuseBeyond)
{
    // The table holds makers instead of objects, so that every row can start from a new stored
    // object and no case sees what another one changed.
    const auto station = [this] { return std::unique_ptr<d_ObjectC>(storedStation()); };
    const auto instrument = [this] {
        // Group 1 differs from the group 2 set further down, so the description changes when the
        // setter works.
        return std::unique_ptr<d_ObjectC>(std::make_unique<InstrumentInfoC>(
            stored(DCI_InstrumentInfo), InstrumentInfoDataC(), InstrumentInfoC::InstrumentGroupKindT{1}));
    };
    const auto showInstrument = [](const d_ObjectC& o) {
        const auto& info = dynamic_cast<const InstrumentInfoC&>(o);
        return std::to_string(info.getInstrumentGroup()) + " " + info.getInstrumentInfoData().getInstrumentType();
    };
    const std::u16string name30 = stationText(30);
    const std::u16string name31 = stationText(31);
    // The message names the method that refused the value. The constructor keeps the same limit
    // but reports its own name, as a later test shows.
    const char* nameMessage =
        "GpsReferenceStationC::setAntennaName()\nString attribute 'm_wstrAntennaName' has max size "
        "'MAX_LEN_ANTENNA_NAME'\n";
    // A row gives the name, the maker, the accepted change, the refused change with its error and
    // message, and the description to compare. Setters that refuse nothing have nullptr for the
    // second change, with error 0 and an empty message. Both the names and the fixture are
    // captured by reference, so they must outlive the table.
    const OdmTest::SetterLimitCaseT setters[] = {
        {"antenna name", station, [&](d_ObjectC& o) { stationOf(o).setAntennaName(name30.c_str()); },
         [&](d_ObjectC& o) { stationOf(o).setAntennaName(name31.c_str()); }, 20027, nameMessage, describeStation},
        {"station point", station,
         [&](d_ObjectC& o) { stationOf(o).setStationPoint(d_RefC<TechnicalPointC>(stored(DCI_TechnicalPoint, 4))); },
         [&](d_ObjectC& o) { stationOf(o).setStationPoint(d_RefC<TechnicalPointC>(elsewhere(DCI_TechnicalPoint))); },
         20015, "", describeStation},
        {"reference id", station, [](d_ObjectC& o) { stationOf(o).setReferenceId(0xFFFF); }, nullptr, 0, "",
         describeStation},
        {"reference position type", station,
         [](d_ObjectC& o) { stationOf(o).setReferencePositionType(PositionTypeT{INT32_MAX}); }, nullptr, 0, "",
         describeStation},
        {"reference system", station,
         [](d_ObjectC& o) {
             // 3/1/0 differs from the stored 2/0/1 in every part, so each of the three kinds shows
             // up in the description if it is taken over.
             stationOf(o).setCoordinateReferenceSystem(
                 CoordinateReferenceSystemC(CoordinateReferenceSystemC::CoordSystemKindT{3},
                                            CoordinateReferenceSystemC::GeodeticDatumKindT{1},
                                            CoordinateReferenceSystemC::HeightKindT{0}));
         },
         nullptr, 0, "", describeStation},
        {"coordinates", station, [](d_ObjectC& o) { stationOf(o).setCoordinates(CoordinatePointC(1.0, 2.0, 3.0)); },
         nullptr, 0, "", describeStation},
        {"antenna height", station, [](d_ObjectC& o) { stationOf(o).setAntennaHeight(-2.5f); }, nullptr, 0, "",
         describeStation},
        {"horizontal offset", station, [](d_ObjectC& o) { stationOf(o).setHorizontalAntennaOffset(0.5f); }, nullptr,
         0, "", describeStation},
        {"antenna type", station, [](d_ObjectC& o) { stationOf(o).setAntennaType(0xFF); }, nullptr, 0, "",
         describeStation},
        {"measurement type", station, [](d_ObjectC& o) { stationOf(o).setAntennaMeasType(0); }, nullptr, 0, "",
         describeStation},
        {"measuring point", station, [](d_ObjectC& o) { stationOf(o).setMeasuringPoint(PositionTypeT{-1}); }, nullptr,
         0, "", describeStation},
        {"status", station, [](d_ObjectC& o) { stationOf(o).modifyStatus(0x80, 0x01); }, nullptr, 0, "",
         describeStation},
        {"instrument data", instrument,
         [](d_ObjectC& o) {
             InstrumentInfoDataC data;
             data.setInstrumentType("TPS");
             dynamic_cast<InstrumentInfoC&>(o).setInstrumentInfoData(data);
         },
         nullptr, 0, "", showInstrument},
        {"instrument group", instrument,
         [](d_ObjectC& o) {
             dynamic_cast<InstrumentInfoC&>(o).setInstrumentGroup(InstrumentInfoC::InstrumentGroupKindT{2});
         },
         nullptr, 0, "", showInstrument},
    };
    for (const OdmTest::SetterLimitCaseT& setter : setters) {
        OdmTest::expectSetterLimit(setter);
    }
}

TEST_F(ReferenceStationTest, TheStatusKeepsEightBits)
{
    GpsReferenceStationC station;
    // 0x0100 is bit 8, the first one above the eight that are kept, so the status stays 0.
    station.modifyStatus(0x0100, 0);
    EXPECT_EQ(station.getStatus(), 0);
    // Bit 0 is in both masks and ends up cleared: 0x81 is set first, then 0x01 is taken away,
    // which leaves 0x80.
    station.modifyStatus(0x81, 0x01);
    EXPECT_EQ(station.getStatus(), 0x80);
}

TEST_F(ReferenceStationTest, ALoadedAntennaNameOverThirtyIsRefused)
{
    const std::u16string name31 = stationText(31);
    std::string message;
    // The constructor that takes stored values checks the name too, so an object with an overlong
    // name never comes into being.
    EXPECT_EQ(dbErrorOf([&] {
                  GpsReferenceStationC station(stored(DCI_GpsReferenceStation), 1, PositionTypeT{0}, {}, {}, 0.0f,
                                               0.0f, name31.c_str(), 0, 0, 0, PositionTypeT{0}, {});
              }, &message),
              20027u);
    // The text must name the constructor, which tells this refusal from the setter's. It is
    // searched for and not compared whole, so other text may stand around it.
    EXPECT_NE(message.find("GpsReferenceStationC::GpsReferenceStationC()\nString attribute 'm_wstrAntennaName' has "
                           "max size 'MAX_LEN_ANTENNA_NAME'\n"),
              std::string::npos)
        << message;
}

// A copy made in another job drops the station point; an assignment that
// would bring one in is refused, the target as it was.
TEST_F(ReferenceStationTest, CopiesIntoAnotherJobDropTheStationPoint)
{
    d_TransactionC transaction;
    transaction.begin();
    // This form of new creates the object in the given database, inside the running transaction.
    // The pointers are not deleted here.
    auto* here = new (m_database.get(), "GpsReferenceStationC") GpsReferenceStationC();
    here->setStationPoint(d_RefC<TechnicalPointC>(stored(DCI_TechnicalPoint, 3)));
    here->setReferenceId(12);
    // The same source goes through the same copy constructor twice. Only the job named in the new
    // expression differs, and that alone decides whether the station point is kept.
    auto* there = new (m_other.get(), "GpsReferenceStationC") GpsReferenceStationC(*here);
    auto* alongside = new (m_database.get(), "GpsReferenceStationC") GpsReferenceStationC(*here);
    EXPECT_TRUE(there->getStationPoint().is_null());
    EXPECT_EQ(there->getReferenceId(), 12);
    EXPECT_EQ(alongside->getStationPoint().get_object_id(), stored(DCI_TechnicalPoint, 3));
    // A clone belongs to no job, so its reference crosses no border and stays. Unlike the objects
    // above, it is owned by the test.
    std::unique_ptr<d_ObjectC> clone(here->clone());
    EXPECT_TRUE(clone->get_object_id().is_transient());
    EXPECT_EQ(dynamic_cast<GpsReferenceStationC&>(*clone).getStationPoint().get_object_id(),
              stored(DCI_TechnicalPoint, 3));
    transaction.abort();

    // The target is stored in the second job, while the source will hold a point of the first one.
    GpsReferenceStationC target(elsewhere(DCI_GpsReferenceStation, 2), 99, PositionTypeT{0}, {}, {}, 0.0f, 0.0f,
                                u"T", 0, 0, 0, PositionTypeT{0}, {});
    GpsReferenceStationC source;
    // The source is not stored, so it may hold a point of any job. The conflict arises only with
    // the assignment.
    source.setStationPoint(d_RefC<TechnicalPointC>(stored(DCI_TechnicalPoint, 3)));
    d_TransactionC second;
    second.begin();
    EXPECT_EQ(dbErrorOf([&] { target = source; }), 20015u);
    // The source's reference id is 0, so a 99 here shows that the foreign point was noticed before
    // any field was copied.
    EXPECT_EQ(target.getReferenceId(), 99);
    EXPECT_EQ(target.get_state(), d_ObjectC::Stored);
    // With the station point gone, nothing foreign is left, and the same assignment now goes
    // through.
    source.setStationPoint({});
    target = source;
    EXPECT_EQ(target.getReferenceId(), 0);
    EXPECT_EQ(target.get_state(), d_ObjectC::Modified) << "else the assigned values are never written";
    second.abort();
}

TEST_F(ReferenceStationTest, InstrumentInfoCopiesAndAssignmentsKeepBothFields)
{
    InstrumentInfoDataC data;
    data.setInstrumentSerialNum("123456");
    InstrumentInfoC source;
    source.setInstrumentInfoData(data);
    source.setInstrumentGroup(InstrumentInfoC::InstrumentGroupKindT{2});
    std::unique_ptr<d_ObjectC> clone(source.clone());
    // The clone is compared with the caller's data and not with the source, so a loss in the
    // setter would be found as well.
    const auto& copy = dynamic_cast<const InstrumentInfoC&>(*clone);
    EXPECT_TRUE(copy.getInstrumentInfoData().isEqual(data));
    EXPECT_EQ(copy.getInstrumentGroup(), InstrumentInfoC::InstrumentGroupKindT{2});

    // Group 0 and default data differ from the source in both fields, so each must be assigned.
    InstrumentInfoC target(stored(DCI_InstrumentInfo), InstrumentInfoDataC(), InstrumentInfoC::InstrumentGroupKindT{0});
    d_TransactionC transaction;
    transaction.begin();
    target = source;
    EXPECT_TRUE(target.getInstrumentInfoData().isEqual(data));
    EXPECT_EQ(target.getInstrumentGroup(), InstrumentInfoC::InstrumentGroupKindT{2});
    // An assignment takes over the values only. The target remains the same stored object, under
    // its own id.
    EXPECT_EQ(target.get_object_id(), stored(DCI_InstrumentInfo));
    EXPECT_EQ(target.get_state(), d_ObjectC::Modified);
    transaction.abort();
}

}  // namespace
