// Every stored class at its limits: one object of each, its texts as long
// as their record fields allow (names of three-byte characters), committed
// in one transaction, read back after the job was closed and opened again
// and compared field by field. A new family adds its row to the table.
#include "ODM_ST4JobFixture.h"

#include "ODB/Odb_Ool/ODM_GeoidModel.h"
#include "ODB/Odb_Ool/ODM_GpsReferenceStation.h"
#include "ODB/Odb_Ool/ODM_InstrumentInfo.h"
#include "ODB/Odb_Ool/ODM_TESSELModel.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4MapperRoundTripTests {

using ODM::d_DatabaseC;
using ODM::d_ObjectC;

// As many three-byte characters as a name of N characters holds.
template <unsigned N>
const std::u16string kLongest(N, u'\u20AC');
// A narrow file name as long as the field holds.
const std::string longestFileName(char fill)
{
    return std::string(ODM::TESSELModelC::MAX_FILE_NAME_SIZE, fill);
}

// One stored class: `make` creates an object in the job (inside the open
// transaction); `compare` checks the object loaded after the reopening.
struct RoundTripRowT {
    const char* family;
    std::function<d_ObjectC*(d_DatabaseC*)> make;
    std::function<void(const d_ObjectC&)> compare;
};

template <class T>
RoundTripRowT row(const char* family, std::function<T*(d_DatabaseC*)> make, std::function<void(const T&)> compare)
{
    return {family, std::move(make), [compare = std::move(compare)](const d_ObjectC& loaded) {
                const auto* typed = dynamic_cast<const T*>(&loaded);
                ASSERT_NE(nullptr, typed);
                compare(*typed);
            }};
}

// Narrow texts of the instrument record at their 16 characters.
const char* const kInstrumentType = "TYPE-0123456789X";
const char* const kInstrumentFamily = "FAMILY-987654321";
const char* const kSerialNumber = "SN-0000000000001";
const char* const kEdmSerialNumber = "EDM-000000000002";

std::vector<RoundTripRowT> rows()
{
    using ODM::GeoidModelC;
    using ODM::GpsReferenceStationC;
    using ODM::InstrumentInfoC;
    using ODM::TESSELModelC;
    return {
        row<GeoidModelC>(
            "geoid model",
            [](d_DatabaseC* database) {
                return new (database, "GeoidModelC")
                    GeoidModelC(kLongest<GeoidModelC::MAX_GEOIDMODEL_NAME_SIZE>.c_str(), longestFileName('g').c_str(),
                                GeoidModelC::CoordSystemKindT(3), GeoidModelC::GeodeticDatumKindT(200), 58123.25);
            },
            [](const GeoidModelC& model) {
                EXPECT_EQ(kLongest<GeoidModelC::MAX_GEOIDMODEL_NAME_SIZE>, model.getName());
                EXPECT_EQ(longestFileName('g'), model.getFileName());
                EXPECT_EQ(3, model.getSystemKind());
                EXPECT_EQ(200, model.getDatumKind());
                EXPECT_EQ(58123.25, model.getLastModified());
            }),
        row<TESSELModelC>(
            "TESSEL model",
            [](d_DatabaseC* database) {
                return new (database, "TESSELModelC")
                    TESSELModelC(kLongest<TESSELModelC::MAX_TESSELMODEL_NAME_SIZE>.c_str(),
                                 longestFileName('f').c_str(), longestFileName('o').c_str(),
                                 TESSELModelC::TESSELModelKindT(255), -1.5e9);
            },
            [](const TESSELModelC& model) {
                EXPECT_EQ(kLongest<TESSELModelC::MAX_TESSELMODEL_NAME_SIZE>, model.getName());
                EXPECT_EQ(longestFileName('f'), model.getFileName());
                EXPECT_EQ(longestFileName('o'), model.getOriginalFileName());
                EXPECT_EQ(255, model.getModelKind());
                EXPECT_EQ(-1.5e9, model.getLastModified());
            }),
        row<GpsReferenceStationC>(
            "reference station",
            [](d_DatabaseC* database) {
                auto* station = new (database, "GpsReferenceStationC") GpsReferenceStationC();
                station->setReferenceId(0xFFFE);
                station->setReferencePositionType(GpsReferenceStationC::ReferencePositionTypeT(3));
                station->setCoordinateReferenceSystem(
                    ODM::CoordinateReferenceSystemC(ODM::CoordinateReferenceSystemC::CoordSystemKindT(5),
                                                    ODM::CoordinateReferenceSystemC::GeodeticDatumKindT(2),
                                                    ODM::CoordinateReferenceSystemC::HeightKindT(1)));
                station->setCoordinates(ODM::CoordinatePointC(4321098.765, -12345.0625, 512.125));
                station->setAntennaHeight(1.875f);
                station->setHorizontalAntennaOffset(0.125f);
                station->setAntennaName(kLongest<GpsReferenceStationC::MAX_LEN_ANTENNA_NAME>.c_str());
                station->setAntennaType(0xFE);
                station->setAntennaMeasType(2);
                station->modifyStatus(0xFF, 0);
                station->setMeasuringPoint(GpsReferenceStationC::ReferencePositionTypeT(7));
                return station;
            },
            [](const GpsReferenceStationC& station) {
                EXPECT_EQ(0xFFFE, station.getReferenceId());
                EXPECT_EQ(3, station.getReferencePositionType());
                const ODM::CoordinateReferenceSystemC crs = station.getCoordinateReferenceSystem();
                EXPECT_EQ(5, crs.getSystemKind());
                EXPECT_EQ(2, crs.getDatumKind());
                EXPECT_EQ(1, crs.getHeightKind());
                const ODM::CoordinatePointC coordinates = station.getCoordinates();
                EXPECT_EQ(4321098.765, coordinates.getOrd1());
                EXPECT_EQ(-12345.0625, coordinates.getOrd2());
                EXPECT_EQ(512.125, coordinates.getOrd3());
                EXPECT_EQ(1.875f, station.getAntennaHeight());
                EXPECT_EQ(0.125f, station.getHorizontalAntennaOffset());
                EXPECT_EQ(kLongest<GpsReferenceStationC::MAX_LEN_ANTENNA_NAME>, station.getAntennaName());
                EXPECT_EQ(0xFE, station.getAntennaType());
                EXPECT_EQ(2, station.getAntennaMeasType());
                EXPECT_EQ(0xFF, station.getStatus());
                EXPECT_EQ(7, station.getMeasuringPoint());
                EXPECT_EQ(ODM::DCI_TechnicalPoint, station.getStationPoint().get_object_id().get_class_id());
                EXPECT_EQ(0u, station.getStationPoint().get_object_id().get_unique_id());
            }),
        row<InstrumentInfoC>(
            "instrument info",
            [](d_DatabaseC* database) {
                auto* info = new (database, "InstrumentInfoC") InstrumentInfoC();
                info->setInstrumentInfoData(ODM::InstrumentInfoDataC(
                    kLongest<16>.c_str(), ODM::InstrumentInfoDataC::InstrumentInfoStatusT(0x80000001u),
                    kInstrumentType, kInstrumentFamily, kSerialNumber, kEdmSerialNumber, 0.000485f, 0xFFFFFFFFu,
                    0x01020304u, 7u, 0x80000000u));
                info->setInstrumentGroup(InstrumentInfoC::InstrumentGroupKindT(0xFF));
                return info;
            },
            [](const InstrumentInfoC& info) {
                const ODM::InstrumentInfoDataC data = info.getInstrumentInfoData();
                EXPECT_EQ(kLongest<16>, data.getInstrumentName());
                EXPECT_EQ(0x80000001u, data.getInstrumentInfoStatus());
                EXPECT_STREQ(kInstrumentType, data.getInstrumentType());
                EXPECT_STREQ(kInstrumentFamily, data.getInstrumentFamily());
                EXPECT_STREQ(kSerialNumber, data.getInstrumentSerialNum());
                EXPECT_STREQ(kEdmSerialNumber, data.getEDMSerialNum());
                EXPECT_EQ(0.000485f, data.getAngleAccuracy());
                EXPECT_EQ(0xFFFFFFFFu, data.getInstrumentFwVersion());
                EXPECT_EQ(0x01020304u, data.getEDMFwVersion());
                EXPECT_EQ(7u, data.getLockonFwVersion());
                EXPECT_EQ(0x80000000u, data.getQuickfindFwVersion());
                EXPECT_EQ(0xFF, info.getInstrumentGroup());
            }),
    };
}

class ST4MapperRoundTripTest : public OdmTest::ST4JobFixture {};

TEST_F(ST4MapperRoundTripTest, EveryFamilyAtItsTextLimitsReadsBackFieldByFieldAfterReopening)
{
    const std::vector<RoundTripRowT> table = rows();
    std::vector<ODM::ObjectIdC> stored;
    {
        ODM::d_TransactionC transaction;
        transaction.begin();
        std::vector<d_ObjectC*> made;
        for (const RoundTripRowT& r : table) {
            made.push_back(r.make(m_database.get()));
        }
        transaction.checkpoint();
        for (const d_ObjectC* object : made) {
            stored.push_back(object->get_object_id());
        }
        transaction.commit();
    }
    reopen();
    ODM::d_TransactionC transaction;
    transaction.begin();
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].family);
        const ODM::ObjectIdC id(m_database->get_database_ref(), stored[i].get_class_id(),
                                stored[i].get_unique_id());
        const d_ObjectC* loaded = ODM::d_Ref_AnyC(id).get_object();
        ASSERT_NE(nullptr, loaded);
        EXPECT_EQ(d_ObjectC::Stored, loaded->get_state()) << "loaded clean";
        table[i].compare(*loaded);
    }
}

}  // namespace ST4MapperRoundTripTests
