// Updating typed records in place: the name and version rules counting
// every record but the one updated, references, and renaming a point with
// all its records.
#include "ST4_TestSupport.h"

#include "ODB/Odb_Dbs/St4/ST4I_Codecs.h"
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4I_Write.h"

#include <cstring>
#include <string>

namespace {

using St4Test::St4JobFixture;

// Both helpers look a point record up by number and read it from the current session's point
// image, where the lookup leaves it. The next lookup overwrites that image, so they return copies.
class UpdateRecordsTest : public St4JobFixture {
protected:
    std::string keyOf(std::uint32_t number)
    {
        std::uint32_t key = number;
        // A missing record gives "-", which no expected key equals, so the comparison in the test
        // fails and shows it.
        if (ST4I_FindRecordByKey(ST4_PNTCOORD::c_recordType, &key) != ST4_OK) {
            return "-";
        }
        return ST4I_Lib().current->images.point.szKey;
    }
    std::uint16_t flagsOf(std::uint32_t number)
    {
        std::uint32_t key = number;
        // A failed lookup is reported but does not stop the helper; the flags returned then are
        // not those of the record asked for.
        EXPECT_EQ(ST4_OK, ST4I_FindRecordByKey(ST4_PNTCOORD::c_recordType, &key));
        return ST4I_Lib().current->images.point.usInfFlags;
    }
};

TEST_F(UpdateRecordsTest, RecordsAreRewrittenUnderTheirRulesAndNumbers)
{
    ST4_CODEGROUP walls{};
    std::strcpy(walls.szGroupName, "Walls");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, walls));
    ST4_CODEGROUP trees{};
    std::strcpy(trees.szGroupName, "Trees");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, trees));
    // Copied after the add, so it carries the number Trees was given, and the updates below
    // address that record.
    ST4_CODEGROUP renamed = trees;
    std::strcpy(renamed.szGroupName, "Walls");
    EXPECT_EQ(ST4_ERR_DUPLICATE, ST4_Update(m_handle, renamed));
    renamed.ucGroupFlag = 5;
    std::strcpy(renamed.szGroupName, "Trees");
    EXPECT_EQ(ST4_OK, ST4_Update(m_handle, renamed));  // its own name
    std::strcpy(renamed.szGroupName, "Bushes");
    ASSERT_EQ(ST4_OK, ST4_Update(m_handle, renamed));
    ST4_CODEGROUP probe{};
    std::strcpy(probe.szGroupName, "Bushes");
    // The lookup leaves the record named Bushes in the code group image. Its number and flag are
    // then compared, to show that Trees itself was rewritten and no second group was made.
    ASSERT_EQ(ST4_OK, ST4I_CheckUnique(ST4_CODEGROUP::c_recordType, &probe, 1));
    EXPECT_EQ(trees.ulGroupNum, ST4I_Lib().current->images.codeGroup.rec.ulGroupNum);
    EXPECT_EQ(5, ST4I_Lib().current->images.codeGroup.rec.ucGroupFlag);
    ST4_CODEGROUP missing{};
    // Only two groups were added, and the name is free, so the unknown number is the one reason to
    // refuse.
    missing.ulGroupNum = 99;
    std::strcpy(missing.szGroupName, "None");
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4_Update(m_handle, missing));
    // Versions of an ellipsoid in a project differ in their time stamps.
    ST4_REFELLIPS first{};
    std::strcpy(first.szName, "GRS80");
    first.dTime = 1.0;
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, first));
    ST4_REFELLIPS second = first;
    // The copy holds the first record's number; it is cleared so that the add makes a record of
    // its own.
    second.ulEllipsNum = 0;
    second.dTime = 2.0;
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, second));
    // GRS80 with time 1.0 is already the first record, so this collides; 3.0 below is free.
    second.dTime = 1.0;
    EXPECT_EQ(ST4_ERR_DUPLICATE, ST4_Update(m_handle, second));
    second.dTime = 3.0;
    second.dValue1 = 6378137.0;
    EXPECT_EQ(ST4_OK, ST4_Update(m_handle, second));
    // An application keeps its stored parts' count and the header its count;
    // a reference that names nothing is refused.
    ST4_APPLICATION app{};
    std::strcpy(app.szApplId, "A");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, app));
    app.ulInfo = 42;
    EXPECT_EQ(ST4_ERR_RELATION, ST4_Update(m_handle, app));
    app.ulInfo = 0;
    std::strcpy(app.szApplId, "B");
    EXPECT_EQ(ST4_OK, ST4_Update(m_handle, app));
    std::uint32_t key = app.ulApplNum;
    ASSERT_EQ(ST4_OK, ST4I_FindRecordByKey(ST4_APPLICATION::c_recordType, &key));
    EXPECT_STREQ("B", ST4I_Lib().current->images.application.rec.szApplId);
    // A failed rewrite leaves the record as it was.
    std::strcpy(app.szApplId, "C");
    // With 0 the very first write fails, so "C" must not reach the stored record.
    ST4I_FailWriteAfter(0);
    EXPECT_EQ(ST4_ERR_DISK_FULL, ST4_Update(m_handle, app));
    ASSERT_EQ(ST4_OK, ST4I_FindRecordByKey(ST4_APPLICATION::c_recordType, &key));
    EXPECT_STREQ("B", ST4I_Lib().current->images.application.rec.szApplId);
    // Session information keeps its coordinate count.
    ST4_SESSIONINFO day{};
    std::strcpy(day.szName, "Day");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, day));
    std::strcpy(day.szName, "Day one");
    EXPECT_EQ(ST4_OK, DBM_Update(m_handle, day));
}

TEST_F(UpdateRecordsTest, RenamingAPointRewritesEveryRecordOfIt)
{
    ST4_PNTCOORD pair{};
    std::strcpy(pair.stPntInfo.szPointId, "OLD");
    pair.stCoord.ucQualityClass = 40;
    pair.stCoord.ucCoordClass = 1;
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, pair, nullptr, nullptr));
    const std::uint32_t point = pair.stPntInfo.ulPntNum;
    std::uint32_t coords[3] = {};
    for (int i = 0; i < 3; ++i) {
        ST4_COORD c{};
        c.ulAPntNum = point;
        // Qualities 20, 21 and 22 keep the three keys apart under one point id. With the pair's
        // own record, the point has four records to rename.
        c.ucQualityClass = std::uint8_t(20 + i);
        c.ucCoordClass = 2;
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, c, nullptr, nullptr));
        coords[i] = c.ulTPntNum;
    }
    ST4_PNTINFO live{};
    std::strcpy(live.szPointId, "LIVE");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, live));
    ST4_PNTINFO dead{};
    std::strcpy(dead.szPointId, "DEAD");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, dead));
    ASSERT_EQ(ST4_OK, ST4_DeleteAbstractPoint(m_handle, dead));

    ST4_PNTINFO info{};
    info.ulPntNum = point;
    std::strcpy(info.szPointId, "LIVE");
    EXPECT_EQ(ST4_ERR_DUPLICATE, ST4_Update(m_handle, info));
    std::strcpy(info.szPointId, "");
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_Update(m_handle, info));
    std::strcpy(info.szPointId, "DEAD");  // the id of a point marked deleted is free
    info.usInfFlags = 0x0010;
    ASSERT_EQ(ST4_OK, ST4_Update(m_handle, info));
    // The key is point id, quality class and coordinate class joined by line feeds: only the id
    // part changes, 40 and 1 stay.
    EXPECT_EQ("DEAD\n40\n1", keyOf(point));
    // The caller's 0x0010 is joined to high bits the caller did not pass: 0xC000 here, 0x8000 on
    // the three added coordinates.
    EXPECT_EQ(0xC010, flagsOf(point));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ("DEAD\n" + std::to_string(20 + i) + "\n2", keyOf(coords[i]));
        EXPECT_EQ(0x8010, flagsOf(coords[i]));
    }
    EXPECT_STREQ("DEAD", info.szPointId);
    // The same id: new flags only.
    info.usInfFlags = 0x0020;
    ASSERT_EQ(ST4_OK, ST4_Update(m_handle, info));
    // The new flag replaces the old one and is not added to it: 0x8010 becomes 0x8020, not 0x8030.
    // The coordinate's high bit stays.
    EXPECT_EQ(0x8020, flagsOf(coords[2]));
    EXPECT_EQ("DEAD\n22\n2", keyOf(coords[2]));
    // A rename failing part-way leaves every record with the old id.
    std::strcpy(info.szPointId, "NEW");
    // Two writes pass before one fails, fewer than the four records to rename, so the ones already
    // rewritten have to be put back under "DEAD".
    ST4I_FailWriteAfter(2);
    EXPECT_EQ(ST4_ERR_DISK_FULL, ST4_Update(m_handle, info));
    ST4I_FailWriteAfter(-1);
    EXPECT_EQ("DEAD\n40\n1", keyOf(point));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ("DEAD\n" + std::to_string(20 + i) + "\n2", keyOf(coords[i]));
    }
}

}  // namespace
