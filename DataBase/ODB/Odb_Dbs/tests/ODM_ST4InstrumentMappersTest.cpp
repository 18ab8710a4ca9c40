// Reference stations and instrument infos stored through their mappers in
// a real job: the bytes of their records, their orders, finds and counts,
// texts refused on writing and reading, the instrument info table printed
// by printDBG, and loading in the job's own directory right after the task
// worked in another one.
#include "ODM_ST4MapperFixture.h"
#include "ODM_ST4PrintDbg.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ExtentImplI.h"
#include "ODB/Odb_Dbs/ODM_ST4GpsReferenceStationExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4InstrumentInfoExtentImpl.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "ODB/Odb_Ool/ODM_ApplicationFilter.h"
#include "ODB/Odb_Ool/ODM_GpsReferenceStation.h"
#include "ODB/Odb_Ool/ODM_InstrumentInfo.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4InstrumentMappersTests {

using ODM::GpsReferenceStationC;
using ODM::InstrumentInfoC;
using ODM::InstrumentInfoDataC;

// Takes what the tests vary and fixes the rest: status 0 and the texts "F", "S" and "E". The
// constructor wants the accuracy before the firmware, the other way round from this helper; both
// are numbers and would convert silently if they were swapped.
InstrumentInfoDataC instrumentData(const char16_t* name, const char* type, std::uint32_t firmware, float accuracy)
{
    return InstrumentInfoDataC(name, InstrumentInfoDataC::InstrumentInfoStatusT(0), type, "F", "S", "E", accuracy,
                               firmware, 0, 0, 0);
}

// Adds makers for the two classes and two ways to look past the object layer, the raw record and
// the printed table. A typical test commits objects and keeps their unique ids, looks at or alters
// the records, reopens the job and loads the objects by id.
class ST4InstrumentMappersTest : public OdmTest::ST4MapperFixture {
protected:
    // The placement new ties the object to the job's database, so the next commit stores it
    // without a further call. The tests hand the pointer on or drop it, and none of them deletes
    // it.
    GpsReferenceStationC* newStation(std::uint16_t referenceId)
    {
        auto* station = new (m_database.get(), "GpsReferenceStationC") GpsReferenceStationC();
        station->setReferenceId(referenceId);
        return station;
    }

    // The group is cast without a range check, which lets a test hand in a value wider than the
    // record's byte, such as 0x1FF.
    InstrumentInfoC* newInfo(const InstrumentInfoDataC& data, std::int32_t group = 0)
    {
        auto* info = new (m_database.get(), "InstrumentInfoC") InstrumentInfoC();
        info->setInstrumentInfoData(data);
        info->setInstrumentGroup(InstrumentInfoC::InstrumentGroupKindT(group));
        return info;
    }

    // The record of `uniqueId` as the record layer keeps it.
    template <class TraitsT>
    typename TraitsT::RecordT storedRecord(std::uint32_t uniqueId, ST4_KEYTYPE key)
    {
        // The search record is zero but for its number, so `key` has to name the index over that
        // number; another index would compare fields that are not filled in.
        typename TraitsT::RecordT record{};
        TraitsT::setKey(record, uniqueId);
        ST4_ITERATORSTATE state{};
        // A failed find is reported but does not stop the test: the caller then goes on with a
        // record that holds little more than its number.
        EXPECT_EQ(ST4_OK, ST4_Find(handle(), record, state, key, ST4_COMP_EQUAL, 0));
        return record;
    }

    // The printDBG table of a class, of the job's storage.
    std::string printed(ODM::DomainClassIDEnumT classId)
    {
        return OdmTest::printDbgOutput(*storage().createClassMapper(classId));
    }
};

// The euro sign takes three bytes in UTF-8, so names made of it need the most room a character of
// one UTF-16 unit can. Sixteen of them give the 48 bytes expected of the instrument name, and the
// 90 bytes of the antenna name are thirty of them. The group 0x1FF is one bit wider than a byte
// and comes back as 0xFF.
TEST_F(ST4InstrumentMappersTest, StatusAndGroupKeepTheirLowByteAndTheLongestNamesFillTheirFields)
{
    const std::u16string longestAntenna(GpsReferenceStationC::MAX_LEN_ANTENNA_NAME, u'\u20AC');
    const std::vector<std::uint32_t> ids = commit([&] {
        GpsReferenceStationC* station = newStation(1);
        station->modifyStatus(0xFF, 0);
        station->setAntennaName(longestAntenna.c_str());
        InstrumentInfoC* info = newInfo(instrumentData(std::u16string(16, u'\u20AC').c_str(), "T", 1, 0.5f), 0x1FF);
        return std::vector<ODM::d_ObjectC*>{station, info};
    });
    begin();
    const auto station = storedRecord<ODM::ST4GpsReferenceStationRecordTraitsT>(ids[0], ST4_KEY_REFSTATION_NUMBER);
    // The status byte is widened to 16 bits in the record. With its top bit set it shows that the
    // widening adds zeros: a sign-extended 0xFF would be stored as 0xFFFF.
    EXPECT_EQ(0x00FF, station.usAttr2);
    EXPECT_EQ(90u, std::strlen(station.szText));
    EXPECT_EQ(0u, station.ulAttr1);  // no station point
    const auto info = storedRecord<ODM::ST4InstrumentInfoRecordTraitsT>(ids[1], ST4_KEY_INSTRINFO_NUMBER);
    EXPECT_EQ(0xFF, info.ucInstrGroup);
    EXPECT_EQ(48u, std::strlen(info.szInstrId));

    // A status word with a high byte loads as its low byte.
    ST4_GPS_REFERENCESTATION changed = station;
    // 0x0102 has different high and low bytes, so the 0x02 expected below can come from the low
    // byte alone.
    changed.usAttr2 = 0x0102;
    ASSERT_EQ(ST4_OK, ST4_Update(handle(), changed));
    // The transaction goes without a commit, but the update made directly in the record layer has
    // to outlast it, since the load after reopening expects the changed status.
    m_transaction.reset();
    reopen();
    begin();
    const GpsReferenceStationC* loaded = load<GpsReferenceStationC>(ids[0]);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(0x02, loaded->getStatus());
    EXPECT_EQ(longestAntenna, std::u16string(loaded->getAntennaName()));
    EXPECT_TRUE(loaded->getStationPoint().is_null());
    const InstrumentInfoC* loadedInfo = load<InstrumentInfoC>(ids[1]);
    ASSERT_NE(nullptr, loadedInfo);
    EXPECT_EQ(0xFF, loadedInfo->getInstrumentGroup());
}

// Sixteen characters are the limit of the four narrow texts: seventeen make the commit fail and
// leave no instrument info behind, sixteen are stored and read back unchanged.
TEST_F(ST4InstrumentMappersTest, ANarrowTextOverSixteenCharactersIsRefusedBeforeAnythingIsWritten)
{
    const std::string seventeen(17, 'X');
    const std::string sixteen(16, 'X');
    struct CaseT {
        const char* field;
        std::function<void(InstrumentInfoDataC&, const char*)> set;
    };
    const CaseT cases[] = {
        {"type", [](InstrumentInfoDataC& d, const char* t) { d.setInstrumentType(t); }},
        {"family", [](InstrumentInfoDataC& d, const char* t) { d.setInstrumentFamily(t); }},
        {"serial number", [](InstrumentInfoDataC& d, const char* t) { d.setInstrumentSerialNum(t); }},
        {"EDM serial number", [](InstrumentInfoDataC& d, const char* t) { d.setEDMSerialNum(t); }},
    };
    // Grows by one sixteen-character text per round. After the loop the four texts are at their
    // limit together, and this one object serves for the round trip at the end.
    InstrumentInfoDataC longest = instrumentData(u"I", "T", 1, 0.5f);
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.field);
        // The copy already carries the full-length texts of the earlier rounds, so the field named
        // by the case is the one text that is too long.
        InstrumentInfoDataC data = longest;
        c.set(data, seventeen.c_str());
        begin();
        newInfo(data);
        std::string text;
    // The commit reports 10005 as its own error, while the cause, 20027, shows up in the message
    // text; both are checked, as 10005 alone would not tell why the commit failed.
    EXPECT_EQ(10005u, OdmTest::dbErrorOf([&] { m_transaction->commit(); }, &text));
    EXPECT_TRUE(OdmTest::carriesTextOf(text, 20027u)) << text;
        // The failed transaction has to go before a new one counts the stored infos. The count
        // stays 0 in each round, because no earlier round stored anything either.
        m_transaction.reset();
        begin();
        EXPECT_EQ(0u, ODM::d_ExtentC<InstrumentInfoC>(m_database.get(), false).count(nullptr, nullptr, nullptr));
        m_transaction.reset();
        c.set(longest, sixteen.c_str());
    }
    const std::vector<std::uint32_t> ids = commit([&] { return std::vector<ODM::d_ObjectC*>{newInfo(longest)}; });
    reopen();
    begin();
    const InstrumentInfoC* loaded = load<InstrumentInfoC>(ids[0]);
    ASSERT_NE(nullptr, loaded);
    EXPECT_TRUE(loaded->getInstrumentInfoData().isEqual(longest));
}

// A text cut inside a character can't be made through the setters, which take whole strings, so
// the test commits sound objects first and then damages their records directly.
TEST_F(ST4InstrumentMappersTest, ANameCutInTheMiddleOfACharacterIsRefusedOnReading)
{
    const std::vector<std::uint32_t> ids = commit([&] {
        return std::vector<ODM::d_ObjectC*>{newStation(1), newInfo(instrumentData(u"I", "T", 1, 0.5f))};
    });
    begin();
    auto station = storedRecord<ODM::ST4GpsReferenceStationRecordTraitsT>(ids[0], ST4_KEY_REFSTATION_NUMBER);
    // 0xE2 0x82 are the first two bytes of a three-byte UTF-8 sequence whose last byte is missing.
    // Here a whole character stands before them, in the instrument name below nothing does. The
    // record layer takes the bytes as they are; it is the load that fails with 30009.
    std::strcpy(station.szText, "A\xE2\x82");
    ASSERT_EQ(ST4_OK, ST4_Update(handle(), station));
    auto info = storedRecord<ODM::ST4InstrumentInfoRecordTraitsT>(ids[1], ST4_KEY_INSTRINFO_NUMBER);
    std::strcpy(info.szInstrId, "\xE2\x82");
    ASSERT_EQ(ST4_OK, ST4_Update(handle(), info));
    m_transaction.reset();
    // Without reopening, the loads could be served by the objects committed above, and the damaged
    // records would not be read.
    reopen();
    begin();
    EXPECT_EQ(30009u, OdmTest::dbErrorOf([&] { (void)load<GpsReferenceStationC>(ids[0]); }));
    EXPECT_EQ(30009u, OdmTest::dbErrorOf([&] { (void)load<InstrumentInfoC>(ids[1]); }));
}

TEST_F(ST4InstrumentMappersTest, StationsComeInReferenceIdOrderAndInstrumentInfosInStorageOrderWhateverTheFilter)
{
    // The ids are out of order and tell several wrong orders apart: 0xFFFF would come first if it
    // were compared as a signed number, and 0x100 would come before 7 if the low byte counted
    // first. The right order is 0, 7, 42, 256, 300, 65535.
    const std::vector<std::uint16_t> referenceIds = {300, 7, 0xFFFF, 42, 0x100, 0};
    const std::vector<std::uint32_t> stations = commit([&] {
        std::vector<ODM::d_ObjectC*> made;
        for (const std::uint16_t id : referenceIds) {
            made.push_back(newStation(id));
        }
        return made;
    });
    const std::vector<std::uint32_t> infos = commit([&] {
        std::vector<ODM::d_ObjectC*> made;
        for (int i = 0; i < 4; ++i) {
            // The firmware falls from 4 to 1 while the storage order rises, so a list sorted by
            // firmware would come out reversed and be noticed.
            made.push_back(newInfo(instrumentData(u"I", "T", std::uint32_t(4 - i), 0.5f)));
        }
        return made;
    });
    begin();
    // Sorts positions instead of ids, because the unique ids follow the order of the commit and
    // not the reference ids. The positions become 5, 1, 3, 4, 0, 2, and `expected` takes the
    // stations' unique ids in that order.
    std::vector<std::size_t> byReferenceId(referenceIds.size());
    for (std::size_t i = 0; i < byReferenceId.size(); ++i) {
        byReferenceId[i] = i;
    }
    std::sort(byReferenceId.begin(), byReferenceId.end(),
              [&](std::size_t a, std::size_t b) { return referenceIds[a] < referenceIds[b]; });
    std::vector<std::uint32_t> expected;
    for (const std::size_t i : byReferenceId) {
        expected.push_back(stations[i]);
    }
    // A filter of applications: stations and infos have none, it is ignored.
    ODM::ApplTypeFilterC ignored(15000, false);
    EXPECT_EQ(expected, selected<GpsReferenceStationC>(&ignored, ODM::SO_Ascending, 1));
    // The reference ids are distinct, so the descending order is the exact reverse, with no ties
    // to settle.
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(expected, selected<GpsReferenceStationC>(nullptr, ODM::SO_Descending, 1));
    // Sort key 1 is the reference id, key 0 the order of storage, which here is the order in which
    // the stations were committed.
    EXPECT_EQ(stations, selected<GpsReferenceStationC>(nullptr, ODM::SO_Ascending, 0));
    EXPECT_EQ(infos, selected<InstrumentInfoC>(&ignored, ODM::SO_Ascending, 0));
    // 5 is no sort key of its own for instrument infos and falls back to the index over the record
    // number.
    EXPECT_EQ(ST4_KEY_INSTRINFO_NUMBER, ODM::ST4InstrumentInfoFamilyT::toKeyType(5));

    ODM::d_ExtentC<GpsReferenceStationC> extent(m_database.get(), false);
    // Six is the number of stations made above: the filter takes none away from the count, just as
    // it took none from the selection.
    EXPECT_EQ(6u, static_cast<ODM::d_Extent_BaseC&>(extent).count(&ignored, nullptr, nullptr));

    // A find with comparison 1 on the reference-id index stands on the
    // station of that id only.
    const ODM::SortCriterionC<GpsReferenceStationC> byId(ODM::SO_Ascending, 1);
    ODM::d_IteratorC<ODM::d_RefC<GpsReferenceStationC>> iterator;
    extent.select(nullptr, &byId, iterator, nullptr);
    // The probe is a plain object on the stack that is not stored; the find needs no more of it
    // than the reference id.
    GpsReferenceStationC probe;
    probe.setReferenceId(42);
    ASSERT_TRUE(extent.find(iterator, &probe, &byId, 1));
    EXPECT_EQ(stations[3], iterator.get_element().get_object_id().get_unique_id());
    // 43 lies between the stored 42 and 256. A find that accepted the next larger id would stop at
    // 256, so the false result shows that comparison 1 asks for equality.
    probe.setReferenceId(43);
    EXPECT_FALSE(extent.find(iterator, &probe, &byId, 1));

    ODM::d_ExtentC<InstrumentInfoC> infoExtent(m_database.get(), false);
    const ODM::SortCriterionC<InstrumentInfoC> byNumber(ODM::SO_Ascending, 0);
    ODM::d_IteratorC<ODM::d_RefC<InstrumentInfoC>> infoIterator;
    infoExtent.select(nullptr, &byNumber, infoIterator, nullptr);
    // The number index goes by the unique id, which an object on the stack does not have, so a
    // stored info is loaded and used as the probe.
    ASSERT_TRUE(infoExtent.find(infoIterator, load<InstrumentInfoC>(infos[2]), &byNumber, 1));
    EXPECT_EQ(infos[2], infoIterator.get_element().get_object_id().get_unique_id());
}

// The expected table is put together here with the same formats, so a change of a width, a blank
// or a column in printDBG has to be repeated in this test.
TEST_F(ST4InstrumentMappersTest, PrintDbgWritesTheInstrumentInfoTableWithItsOwnFormats)
{
    const char* const title = ">>>>>> STORED INSTRUMENT INFOS >>>>>\n\n";
    const char* const columns = "InfNum | InsGr | InstId | InstTy | SysV | AngAccu \n";
    const std::string dashes = std::string(50, '-') + "\n";
    // Nothing stored: the frame only; reference stations print nothing.
    EXPECT_EQ(title + std::string(columns) + dashes + dashes, printed(ODM::DCI_InstrumentInfo));
    EXPECT_EQ("", printed(ODM::DCI_GpsReferenceStation));

    struct RowT {
        const char16_t* name;
        const char* utf8Name;
        const char* type;
        std::uint32_t firmware;
        float accuracy;
        std::int32_t group;
    };
    // The first row has a name of three characters but four UTF-8 bytes; the width of %6s counts
    // bytes, so it gets two blanks and not three. Its firmware 1234 is wider than %2u, which pads
    // but does not cut. The float nearest to 0.00015 lies just above it and prints as 0.0002. The
    // second row takes the other ends: empty texts, a negative accuracy and the largest group a
    // byte holds.
    const RowT rows[] = {{u"TS\u00DC", "TS\xC3\x9C", "T30", 1234, 0.00015f, 2}, {u"", "", "", 0, -1.5f, 255}};
    const std::vector<std::uint32_t> ids = commit([&] {
        std::vector<ODM::d_ObjectC*> made;
        for (const RowT& row : rows) {
            made.push_back(newInfo(instrumentData(row.name, row.type, row.firmware, row.accuracy), row.group));
        }
        return made;
    });
    std::string expected = title + std::string(columns) + dashes;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        char line[256];
        // The casts match the arguments to the formats: %lu needs an unsigned long, which need not
        // be the type of a 32-bit id.
        std::snprintf(line, sizeof line, "  %3lu  |  %2u   | %6s | %6s |  %2u  | %4.4f  \n",
                      static_cast<unsigned long>(ids[i]), unsigned(rows[i].group), rows[i].utf8Name, rows[i].type,
                      unsigned(rows[i].firmware), double(rows[i].accuracy));
        expected += line;
    }
    expected += dashes;
    EXPECT_EQ(expected, printed(ODM::DCI_InstrumentInfo));

    // A storage without an open job: nothing.
    ODM::ST4StorageC closed;
    // The mapper is built directly on a storage in which no job was opened; it prints not even the
    // title and the dashes.
    ODM::ST4InstrumentInfoMapperC mapper(closed);
    EXPECT_EQ("", OdmTest::printDbgOutput(mapper));
}

// The record layer has one current directory, and work in another database moves it. A load has to
// bring it back to the directory of its own storage first, or it would look for its record in the
// wrong place.
TEST_F(ST4InstrumentMappersTest, StationsAndInfosAreReadInTheirStoragesDirectoryRightAfterTheTaskWorkedInAnother)
{
    const std::vector<std::uint32_t> ids = commit([&] {
        return std::vector<ODM::d_ObjectC*>{newStation(11), newInfo(instrumentData(u"HERE", "T", 1, 0.5f))};
    });
    // Empties the cache, so that the loads below have to go to the records, which is where the
    // directory matters.
    reopen();

    // The global transformation set of the job's directory, and a job of
    // another directory.
    ODM::ConnectionC setConnection;
    ASSERT_TRUE(setConnection.selectStorageType(nullptr));
    // Same directory as the job but a connection of its own: the global set is a second database
    // beside the job, and it is enlisted in the transaction next to it.
    setConnection.connect(m_work.c_str());
    ODM::d_DatabaseC globalSet("GLOBAL_TRAFO_SET");
    globalSet.use_connection(&setConnection);
    globalSet.open("GLOBAL_TRAFO_SET", ODM::AS_Read_Write);
    const std::string elsewhere = (m_dir / "elsewhere").string();
    ODM::ConnectionC otherConnection;
    ASSERT_TRUE(otherConnection.selectStorageType(nullptr));
    otherConnection.connect(elsewhere.c_str());

    struct CaseT {
        const char* family;
        ODM::DomainClassIDEnumT classId;
        std::uint32_t id;
    };
    const CaseT cases[] = {{"reference station", ODM::DCI_GpsReferenceStation, ids[0]},
                           {"instrument info", ODM::DCI_InstrumentInfo, ids[1]}};
    // Numbers the databases made in the other directory, Other0 and Other1, as each round needs a
    // new name.
    int made = 0;
    // One round per class, each with its own detour. If both were loaded after a single detour,
    // the first load would already have brought the directory back and would hide a mapper that
    // does not do so itself.
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.family);
        begin();
        m_transaction->enlist_database(globalSet.get_database_ref());
        // The task works in the other directory...
        otherConnection.createDatabase(("Other" + std::to_string(made++)).c_str());
        // ...then loads from the job and from the global set of its own.
        ODM::d_Ref_AnyC inJob(ODM::ObjectIdC(m_database->get_database_ref(), c.classId, c.id));
        ASSERT_NE(nullptr, inJob.load_object());
        // dbErrorOf gives 0 when nothing was thrown, so the check below accepts whatever error the
        // missing record raises.
        ODM::d_Ref_AnyC inSet(ODM::ObjectIdC(globalSet.get_database_ref(), c.classId, 1));
        // The set keeps no records of the class...
        EXPECT_NE(0u, OdmTest::dbErrorOf([&] { (void)inSet.load_object(); }));
        // ...and was looked in where it lies.
        char current[256] = {};
        ASSERT_EQ(ST4_OK, ST4_GetWorkDB(current));
        // Compares just the beginning, so that something after the work directory in the reported
        // path, such as a closing separator, does no harm.
        EXPECT_EQ(m_work, std::string(current).substr(0, m_work.size()));
        EXPECT_EQ(std::string::npos, std::string(current).find("elsewhere"));
        m_transaction.reset();
    }
    // The loop proved that the objects load; this last pass checks that their contents are those
    // committed at the start.
    begin();
    const GpsReferenceStationC* station = load<GpsReferenceStationC>(ids[0]);
    ASSERT_NE(nullptr, station);
    EXPECT_EQ(11, station->getReferenceId());
    const InstrumentInfoC* info = load<InstrumentInfoC>(ids[1]);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(u"HERE", std::u16string(info->getInstrumentInfoData().getInstrumentName()));
}

}  // namespace ST4InstrumentMappersTests
