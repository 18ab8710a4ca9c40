// Road stationings and station equations stored through their mappers in a
// real job: both records laid out by hand, references of no feature and
// negative stations kept both ways, a selection given a filter walks every
// record, the finds by line and segment and by line and station, and the
// tables printed by printDBG.
#include "ODM_ST4MapperFixture.h"
#include "ODM_ST4PrintDbg.h"

#include "ODB/Odb_Dbs/ODM_ST4RoadStationEquationMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4RoadStationingMapper.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_ApplicationFilter.h"
#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_RoadStationEquation.h"
#include "ODB/Odb_Ool/ODM_RoadStationing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4RoadStationMapperTests {

using ODM::FeatureC;
using ODM::RoadStationEquationC;
using ODM::RoadStationingC;

// The bytes of a record struct.
template <class RecordT>
std::vector<std::uint8_t> bytesOf(const RecordT& record)
{
    // sizeof takes in padding as well, so comparing two results covers the whole struct and not
    // just its named fields.
    std::vector<std::uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, bytes.size());
    return bytes;
}

// Stores two features and builds stationings and equations that refer to them. A test calls
// commitLines() first, since centerline() and polyline() index m_lines, which is empty until then;
// newStationing() and newEquation() use them and so need it too. Both hand back raw pointers,
// which the tests return from the function they give to commit().
class ST4RoadStationMapperTest : public OdmTest::ST4MapperFixture {
protected:
    // Two features, "C" and "P"; their unique ids.
    void commitLines()
    {
        // The ids come back in the order of the returned vector, so m_lines[0] belongs to "C" and
        // m_lines[1] to "P".
        m_lines = commit([&] {
            std::vector<ODM::d_ObjectC*> made;
            for (const char16_t* id : {u"C", u"P"}) {
                auto* feature = new (m_database.get(), "FeatureC") FeatureC();
                feature->setFeatureId(id);
                made.push_back(feature);
            }
            return made;
        });
    }
    ODM::d_RefC<FeatureC> centerline() { return refTo<FeatureC>(m_lines[0]); }
    ODM::d_RefC<FeatureC> polyline() { return refTo<FeatureC>(m_lines[1]); }

    // Every stationing gets the same two lines, so the records of one test differ only in number,
    // segment, scope and stations.
    RoadStationingC* newStationing(std::uint32_t segment, std::uint16_t scope, std::int32_t from, std::int32_t to)
    {
        auto* stationing = new (m_database.get(), "RoadStationingC") RoadStationingC();
        stationing->setCenterline(centerline());
        stationing->setPolyline(polyline());
        stationing->setSegmentNum(segment);
        stationing->setStationScopeId(scope);
        stationing->setStationFrom(from);
        stationing->setStationTo(to);
        return stationing;
    }

    RoadStationEquationC* newEquation(std::uint16_t scope, std::int32_t back, std::int32_t ahead)
    {
        auto* equation = new (m_database.get(), "RoadStationEquationC") RoadStationEquationC();
        equation->setCenterline(centerline());
        equation->setStationScopeId(scope);
        equation->setStationBack(back);
        equation->setStationAhead(ahead);
        return equation;
    }

    std::vector<std::uint32_t> m_lines;
};

TEST_F(ST4RoadStationMapperTest, TheTwentyAndTwentyEightByteRecordsAreLaidOutByHand)
{
    const ODM::DatabaseRefC database = m_database->get_database_ref();
    // These ids name features that this test does not store; the conversion to a record needs the
    // number alone.
    const auto feature = [&](std::uint32_t id) {
        return ODM::d_RefC<FeatureC>(ODM::ObjectIdC(database, ODM::DCI_Feature, id));
    };

    // The bytes of the ids, the segment and the scope all differ, so a swapped byte or an
    // exchanged field changes the result.
    RoadStationingC stationing(ODM::ObjectIdC(database, ODM::DCI_RoadStationing, 0x01020304u), feature(0x0A0B0C0D),
                               feature(0x11121314), 0x21222324u, 0xABCD, -2, 2500000);
    ST4_ROAD_STATIONING stationingRecord;
    // The fill makes a skipped field visible: the two reserved bytes after the scope must come out
    // as 0 and would still hold 0xEE if the mapper left them alone.
    std::memset(static_cast<void*>(&stationingRecord), 0xEE, sizeof stationingRecord);  // every byte is written
    ODM::ST4RoadStationingMapperC::BlobsT noParts;
    ODM::ST4RoadStationingMapperC::objectToRecord(stationing, stationingRecord, noParts);
    // Four 4-byte numbers, a 2-byte scope with 2 reserved bytes and two 4-byte stations make 16 +
    // 4 + 8 = 28.
    static_assert(sizeof(ST4_ROAD_STATIONING) == 28);
    // The low byte comes first: 2500000 is 0x002625A0 and gives A0 25 26 00, and -2 in two's
    // complement is 0xFFFFFFFE.
    const std::vector<std::uint8_t> stationingGolden{
        0x04, 0x03, 0x02, 0x01,  // stationing number
        0x0D, 0x0C, 0x0B, 0x0A,  // centerline
        0x14, 0x13, 0x12, 0x11,  // polyline
        0x24, 0x23, 0x22, 0x21,  // segment
        0xCD, 0xAB, 0x00, 0x00,  // scope, reserved
        0xFE, 0xFF, 0xFF, 0xFF,  // station from -2
        0xA0, 0x25, 0x26, 0x00,  // station to 2500000
    };
    EXPECT_EQ(stationingGolden, bytesOf(stationingRecord));

    // -1000000 is 0xFFF0BDC0 in two's complement, and 0x7FFFFFFF is the largest value a signed
    // 32-bit station can hold.
    RoadStationEquationC equation(ODM::ObjectIdC(database, ODM::DCI_RoadStationEquation, 0x05060708u),
                                  feature(0x0A0B0C0D), 0x1234, -1000000, 0x7FFFFFFF);
    ST4_ROAD_STATION_EQUATION equationRecord;
    std::memset(static_cast<void*>(&equationRecord), 0xEE, sizeof equationRecord);
    ODM::ST4RoadStationEquationMapperC::BlobsT none;
    ODM::ST4RoadStationEquationMapperC::objectToRecord(equation, equationRecord, none);
    // Without polyline and segment the sum is 8 + 4 + 8 = 20.
    static_assert(sizeof(ST4_ROAD_STATION_EQUATION) == 20);
    const std::vector<std::uint8_t> equationGolden{
        0x08, 0x07, 0x06, 0x05,  // equation number
        0x0D, 0x0C, 0x0B, 0x0A,  // centerline
        0x34, 0x12, 0x00, 0x00,  // scope, reserved
        0xC0, 0xBD, 0xF0, 0xFF,  // station back -1000000
        0xFF, 0xFF, 0xFF, 0x7F,  // station ahead
    };
    EXPECT_EQ(equationGolden, bytesOf(equationRecord));

    // Read back: the numbers as feature references, 0 as none.
    const auto backStationing =
        ODM::ST4RoadStationingMapperC(storage()).recordToObject(stationingRecord, stationing.get_object_id());
    // The record holds just a number, so the class DCI_Feature has to be supplied by the mapper on
    // reading.
    EXPECT_EQ(ODM::DCI_Feature, backStationing->getPolyline().get_object_id().get_class_id());
    EXPECT_EQ(0x11121314u, backStationing->getPolyline().get_object_id().get_unique_id());
    EXPECT_EQ(0x21222324u, backStationing->getSegmentNum());
    EXPECT_EQ(0xABCD, backStationing->getStationScopeId());
    EXPECT_EQ(-2, backStationing->getStationFrom());
    EXPECT_EQ(2500000, backStationing->getStationTo());
    EXPECT_EQ(ODM::d_ObjectC::Stored, backStationing->get_state());
    // Only the centerline number changes, so the stations checked below must still come through
    // while the reference turns null.
    equationRecord.ulCLineNum = 0;
    const auto backEquation =
        ODM::ST4RoadStationEquationMapperC(storage()).recordToObject(equationRecord, equation.get_object_id());
    EXPECT_TRUE(backEquation->getCenterline().is_null());
    EXPECT_EQ(-1000000, backEquation->getStationBack());
    EXPECT_EQ(0x7FFFFFFF, backEquation->getStationAhead());
}

TEST_F(ST4RoadStationMapperTest, NegativeStationsAreKeptAndAFilterSelectsEveryRecord)
{
    commitLines();
    // The stationing committed second has the lower segment and the lower stations, so the order
    // by key 2 checked below differs from the order of committing.
    const std::vector<std::uint32_t> stationings = commit([&] {
        return std::vector<ODM::d_ObjectC*>{newStationing(1, 3, -7, -1), newStationing(0, 3, -20, -7)};
    });
    // 2147483648 does not fit a 32-bit int, so the lowest signed 32-bit station is written as a
    // difference.
    const std::vector<std::uint32_t> equations =
        commit([&] { return std::vector<ODM::d_ObjectC*>{newEquation(2, -5, -2147483647 - 1)}; });
    reopen();
    begin();
    const RoadStationingC* read = load<RoadStationingC>(stationings[1]);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(-20, read->getStationFrom());
    EXPECT_EQ(-7, read->getStationTo());
    EXPECT_EQ(m_lines[0], read->getCenterline().get_object_id().get_unique_id());
    const RoadStationEquationC* equation = load<RoadStationEquationC>(equations[0]);
    ASSERT_NE(nullptr, equation);
    EXPECT_EQ(-5, equation->getStationBack());
    EXPECT_EQ(-2147483647 - 1, equation->getStationAhead());

    // No filter of these classes exists; any one given is not looked at.
    const ODM::ApplTypeFilterC filter(7, false);
    // Each key is run without and with the filter and the two results are compared, so the check
    // needs no knowledge of the order a key gives.
    for (std::int32_t key : {0, 1, 2}) {
        EXPECT_EQ(selected<RoadStationingC>(nullptr, ODM::SO_Ascending, key),
                  selected<RoadStationingC>(&filter, ODM::SO_Ascending, key))
            << "key " << key;
    }
    // Both records share one polyline, so the segment decides under key 2: segment 0 of
    // stationings[1] comes before segment 1 of stationings[0].
    EXPECT_EQ((std::vector<std::uint32_t>{stationings[1], stationings[0]}),
              selected<RoadStationingC>(&filter, ODM::SO_Ascending, 2));
    // With a single record the descending order cannot matter; what counts is that the filter does
    // not drop it.
    EXPECT_EQ(equations, selected<RoadStationEquationC>(&filter, ODM::SO_Descending, 1));
}

TEST_F(ST4RoadStationMapperTest, FindsMatchTheFieldsOfTheirKey)
{
    commitLines();
    // The first stationing ends at 5000000, where the second begins. The find goes by the start,
    // so station 5000000 matches ids[1] alone.
    const std::vector<std::uint32_t> ids = commit([&] {
        return std::vector<ODM::d_ObjectC*>{newStationing(0, 1, 0, 5000000), newStationing(1, 1, 5000000, 9000000)};
    });
    begin();
    ODM::d_ExtentC<RoadStationingC> extent(m_database.get(), false);
    struct CaseT {
        const char* what;
        std::int32_t key;
        std::uint32_t segment;
        std::int32_t from;
        int comparison;
        std::uint32_t found;  // 0: none
    };
    // Key 2 goes by line and segment, key 1 by line and station. Comparison 1 wants an equal key,
    // 3 takes an equal or next greater one, 5 an equal or next smaller one. For station 6000000
    // the stored starts are 0 and 5000000: comparison 1 finds none, while 5 steps down to 5000000
    // and gives ids[1]. The key 1 cases pass segment 0 although ids[1] lies in segment 1, so a hit
    // also shows that this key ignores the segment.
    const CaseT cases[] = {
        {"segment 1 equal, whatever its stations", 2, 1, -3, 1, ids[1]},
        {"segment 5 equal", 2, 5, 0, 1, 0},
        {"station equal", 1, 0, 5000000, 1, ids[1]},
        {"station equal needs the very station", 1, 0, 6000000, 1, 0},
        {"station equal or next smaller", 1, 0, 6000000, 5, ids[1]},
        {"segment equal or next greater", 2, 0, 0, 3, ids[0]},
    };
    for (const CaseT& c : cases) {
        const ODM::SortCriterionC<RoadStationingC> sort(ODM::SO_Ascending, c.key);
        // A new iterator for each case keeps the position of an earlier find from carrying over.
        ODM::d_IteratorC<ODM::d_RefC<RoadStationingC>> iterator;
        extent.select(nullptr, &sort, iterator, nullptr);
        // The centerline stays unset although the stored records have one, so a hit needs a key
        // that does not compare it.
        RoadStationingC pattern;
        pattern.setPolyline(polyline());
        pattern.setStationScopeId(1);
        pattern.setSegmentNum(c.segment);
        pattern.setStationFrom(c.from);
        const bool found = extent.find(iterator, &pattern, &sort, c.comparison);
        EXPECT_EQ(c.found != 0, found) << c.what;
        // The element is read only after a hit, and compared only where one was expected; a wrong
        // result is already reported above.
        if (found && c.found != 0) {
            EXPECT_EQ(c.found, iterator.get_element().get_object_id().get_unique_id()) << c.what;
        }
    }
}

TEST_F(ST4RoadStationMapperTest, PrintDbgWritesBothTablesWithTheirOwnFormats)
{
    commitLines();
    // The values try the columns: a negative station, a six-digit one, and 65535, the highest
    // 16-bit scope. The table shows only the station a stationing starts from, so 99999 is not in
    // the expected text.
    const std::vector<std::uint32_t> stationings = commit([&] {
        return std::vector<ODM::d_ObjectC*>{newStationing(3, 2, -250, 99999), newStationing(4, 65535, 123456, 0)};
    });
    const std::vector<std::uint32_t> equations =
        commit([&] { return std::vector<ODM::d_ObjectC*>{newEquation(7, -12, 34)}; });
    const std::string dashes = std::string(74, '-') + "\n";
    const auto line = [](const char* format, auto... values) {
        char text[256];
        std::snprintf(text, sizeof text, format, values...);
        return std::string(text);
    };
    // %lu needs an unsigned long in a variadic call, so the 32-bit ids are widened here and by the
    // casts below.
    const unsigned long c = m_lines[0];
    const unsigned long p = m_lines[1];
    // %4lu pads the ids to four places, while the other columns are spelled out: 123456 and 65535
    // make the second row longer than the first. The whole text is compared, so each blank counts,
    // also those before a line's end.
    const std::string stationingTable =
        ">>>>>> STORED ROAD_STATIONINGs >>>>>\n\n"
        " RStatNr | CLineNr | PLineNr | Station | SegNr   | Scope \n" +
        dashes +
        line("  %4lu   |  %4lu   |  %4lu   |  -250   |     3   |     2   \n", (unsigned long)stationings[0], c, p) +
        line("  %4lu   |  %4lu   |  %4lu   |  123456   |     4   |  65535   \n", (unsigned long)stationings[1], c,
             p) +
        dashes;
    EXPECT_EQ(stationingTable, OdmTest::printDbgOutput(*storage().createClassMapper(ODM::DCI_RoadStationing)));
    // The first column is headed RStatNr here too, though it holds the equation's number.
    const std::string equationTable =
        ">>>>>> STORED ROAD_STATION_EQUATIONs >>>>>\n\n"
        " RStatNr | CLineNr | Scope   | StatBac | StatAhe |  \n" +
        dashes + line("  %4lu   |  %4lu   |     7   |   -12   |    34   \n", (unsigned long)equations[0], c) + dashes;
    EXPECT_EQ(equationTable, OdmTest::printDbgOutput(*storage().createClassMapper(ODM::DCI_RoadStationEquation)));
}

}  // namespace ST4RoadStationMapperTests
