// Points and coordinates added, marked deleted and deleted; deleting other
// records against the reference graph; raw-measurement links; a writer
// killed in the middle of its adds.
#include "ST4_TestSupport.h"

#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"
#include "ODB/Odb_Dbs/St4/ST4I_Codecs.h"
#include "ODB/Odb_Dbs/St4/ST4I_GeometryFiles.h"
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4I_PointTable.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4I_References.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"
#include "ODB/Odb_Dbs/St4/ST4I_Write.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "SDI_GPSMeasData.h"
#include "SDI_NexoMdbInterface.h"
#include "KillSweep.h"
#include "TestRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using St4Test::St4JobFixture;
namespace fs = std::filesystem;
using PointData = SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA;

// A raw-measurement store that remembers what it was sent.
struct RawStore {
    std::vector<PointData> saved;
    std::vector<PointData> updated;
    bool failUpdates = false;
    std::uint32_t nextNumber = 500;
    std::string savesInto;  // the file path a save answers; empty: the one it was given
};
RawStore gStore;

int saveRaw(const ODM::PositionC*, const SDI::GPSMeasDataImplC*, PointData& d)
{
    std::snprintf(d.fileExtension, sizeof d.fileExtension, "M%03u", unsigned(gStore.nextNumber % 1000));
    d.recordOffset = gStore.nextNumber++;
    if (!gStore.savesInto.empty()) {
        std::snprintf(d.filePath, sizeof d.filePath, "%s", gStore.savesInto.c_str());
    }
    gStore.saved.push_back(d);
    return 0;
}

int updateRaw(const SDI::GPSMeasDataImplC*, PointData& d)
{
    gStore.updated.push_back(d);
    return gStore.failUpdates ? -1 : 0;
}

class PointRecordsTest : public St4JobFixture {
protected:
    void SetUp() override
    {
        St4JobFixture::SetUp();
        gStore = RawStore();
        auto* mdb = SDI::NexoMdbInterface::getNexoMdbInterface();
        mdb->set_pfSaveMdbPointRecord(saveRaw);
        mdb->set_pfUpdateMdbPointRecord(updateRaw);
    }
    void TearDown() override
    {
        auto* mdb = SDI::NexoMdbInterface::getNexoMdbInterface();
        mdb->set_pfSaveMdbPointRecord(nullptr);
        mdb->set_pfUpdateMdbPointRecord(nullptr);
        St4JobFixture::TearDown();
    }
    ST4I_POINTIMAGE& image() { return ST4I_Lib().current->images.point; }
    // How the writer of checkWhatAWriterLeaves ends.
    enum class WriterEnd { Killed, GoneShortOfItsCount, ExitsWithTheProjectOpen };
    void checkWhatAWriterLeaves(WriterEnd end, int stopAfter);
    // The stored point record `number` (0 flags when there is none).
    ST4I_POINTIMAGE stored(std::uint32_t number)
    {
        std::uint32_t key = number;
        image() = ST4I_POINTIMAGE();
        (void)ST4I_FindRecordByKey(ST4_PNTCOORD::c_recordType, &key);
        return image();
    }
    std::uint32_t pointCount(std::uint16_t sessionNumber)
    {
        ST4_SESSIONINFO probe{};
        probe.usSessionNum = sessionNumber;
        EXPECT_EQ(ST4_OK, ST4I_FindRecordByKey(ST4_SESSIONINFO::c_recordType, &probe));
        return ST4I_Lib().current->images.sessionInfo.ulPointCount;
    }
    std::uint32_t addPoint(const char* id)
    {
        ST4_PNTINFO info{};
        std::strcpy(info.szPointId, id);
        EXPECT_EQ(ST4_OK, ST4_Add(m_handle, info));
        return info.ulPntNum;
    }
    // Records that refer to each other: a code group, a descriptor in it,
    // an application, a point with a coordinate of the application, and an
    // instance of the code that the point owns.
    struct ReferenceGraph {
        ST4_CODEGROUP group{};
        ST4_CODE_DESCRIPTOR code{};
        ST4_APPLICATION app{};
        std::uint32_t point = 0;
        ST4_COORD coordinate{};
        ST4_CODE_INSTANCE instance{};
    };
    void addReferenceGraph(ReferenceGraph& g);
    // Points enough that what is added after them goes to pages of its own
    // (ids `prefix` and a number); the number of the last.
    std::uint32_t addPointsBetween(char prefix = 'P')
    {
        std::uint32_t last = 0;
        for (int i = 0; i < 80; ++i) {
            char id[8];
            std::snprintf(id, sizeof id, "%c%03d", prefix, i);
            last = addPoint(id);
        }
        return last;
    }
    // Closes the job and opens it again: nothing of its files read yet.
    void reopen()
    {
        ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
        m_handle = 0;
        ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));
    }
};

ST4_COORD coordinate(std::uint32_t point, std::uint8_t qualityClass);

void PointRecordsTest::addReferenceGraph(ReferenceGraph& g)
{
    std::strcpy(g.group.szGroupName, "G");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, g.group));
    std::strcpy(g.code.szCodeId, "C");
    g.code.ulGroupNum = g.group.ulGroupNum;
    g.code.ulShortcut = 2147483647u;
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, g.code));
    std::strcpy(g.app.szApplId, "App");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, g.app));
    g.point = addPoint("P");
    g.coordinate = coordinate(g.point, 40);
    g.coordinate.ulApplNum = g.app.ulApplNum;
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, g.coordinate, nullptr, nullptr));
    g.instance.ucOwnerType = 1;
    g.instance.ulOwnerNum = g.point;
    g.instance.ulCodeDescrNum = g.code.ulCodeDescrNum;
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, g.instance));
}

ST4_COORD coordinate(std::uint32_t point, std::uint8_t qualityClass)
{
    ST4_COORD c{};
    c.ulAPntNum = point;
    c.ucQualityClass = qualityClass;
    c.ucCoordClass = 1;
    c.dX = 100.5;
    c.dY = 200.25;
    c.dZ = 3.0;
    return c;
}

TEST_F(PointRecordsTest, PointsTakeTheirFirstCoordinateIntoTheirRecord)
{
    const std::uint32_t a = addPoint("A");
    EXPECT_EQ(0x4000, stored(a).usInfFlags);
    EXPECT_STREQ("A\n0\n0", stored(a).szKey);
    ST4_PNTINFO twice{};
    std::strcpy(twice.szPointId, "A");
    EXPECT_EQ(ST4_ERR_DUPLICATE, ST4_Add(m_handle, twice));
    ST4_PNTINFO longest{};
    std::memset(longest.szPointId, 'x', 48);
    EXPECT_EQ(ST4_OK, ST4_Add(m_handle, longest));
    ST4_PNTINFO tooLong{};
    std::memset(tooLong.szPointId, 'y', 49);
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_Add(m_handle, tooLong));

    // The first coordinate is merged into the point's record.
    ST4_COORD first = coordinate(a, 40);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, first, nullptr, nullptr));
    EXPECT_EQ(a, first.ulTPntNum);
    EXPECT_EQ(0xC000, stored(a).usInfFlags);
    EXPECT_STREQ("A\n40\n1", stored(a).szKey);
    EXPECT_EQ(100.5, stored(a).dX);
    // A second one gets a record of its own; the same class once (but 35).
    ST4_COORD second = coordinate(a, 20);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, second, nullptr, nullptr));
    EXPECT_NE(a, second.ulTPntNum);
    EXPECT_EQ(0x8000, stored(second.ulTPntNum).usInfFlags);
    EXPECT_EQ(a, stored(second.ulTPntNum).ulAPntNum);
    ST4_COORD sameClass = coordinate(a, 20);
    EXPECT_EQ(ST4_ERR_DUPLICATE, ST4_Add(m_handle, sameClass, nullptr, nullptr));
    ST4_COORD repeated = coordinate(a, 35);
    EXPECT_EQ(ST4_OK, ST4_Add(m_handle, repeated, nullptr, nullptr));
    repeated = coordinate(a, 35);
    EXPECT_EQ(ST4_OK, ST4_Add(m_handle, repeated, nullptr, nullptr));
    // No point, or a point marked deleted, takes no coordinate.
    ST4_COORD orphan = coordinate(0, 21);
    EXPECT_EQ(ST4_ERR_RELATION, ST4_Add(m_handle, orphan, nullptr, nullptr));
    const std::uint32_t gone = addPoint("GONE");
    ST4_PNTINFO mark{};
    mark.ulPntNum = gone;
    ASSERT_EQ(ST4_OK, ST4_DeleteAbstractPoint(m_handle, mark));
    ST4_COORD late = coordinate(gone, 21);
    EXPECT_EQ(ST4_ERR_RELATION, ST4_Add(m_handle, late, nullptr, nullptr));
    // The id was taken by any record carrying it in its key.
    ST4_PNTCOORD pair{};
    std::strcpy(pair.stPntInfo.szPointId, "A");
    EXPECT_EQ(ST4_ERR_DUPLICATE, ST4_Add(m_handle, pair, nullptr, nullptr));
}

TEST_F(PointRecordsTest, PointKeysHoldEveryClassAndRefuseWhatDoesNotFit)
{
    // A 48-character id with a three-digit quality class does not fit the key.
    ST4_PNTCOORD wide{};
    std::memset(wide.stPntInfo.szPointId, 'w', 48);
    wide.stCoord.ucQualityClass = 100;
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_Add(m_handle, wide, nullptr, nullptr));
    wide.stCoord.ucQualityClass = 99;
    wide.stCoord.ucCoordClass = 9;
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, wide, nullptr, nullptr));
    EXPECT_EQ(std::string(48, 'w'), wide.stPntInfo.szPointId);  // the bare id again
    // Every coordinate class comes back from the stored key.
    const std::uint32_t p = addPoint("C");
    for (int coordClass = 0; coordClass < 256; ++coordClass) {
        ST4_COORD c = coordinate(p, 35);
        c.ucCoordClass = std::uint8_t(coordClass);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, c, nullptr, nullptr)) << coordClass;
        char key[54];
        std::memcpy(key, stored(c.ulTPntNum).szKey, sizeof key);
        std::uint8_t readClass = 0;
        std::uint8_t readQuality = 0;
        EXPECT_EQ(1, ST4I_SplitPointKey(key, readClass, readQuality));
        EXPECT_EQ(coordClass, readClass);
        EXPECT_EQ(35, readQuality);
    }
}

TEST_F(PointRecordsTest, SessionsCountTheirOwnCoordinates)
{
    ST4_SESSIONINFO one{};
    std::strcpy(one.szName, "one");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, one));
    ST4_SESSIONINFO two{};
    std::strcpy(two.szName, "two");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, two));  // the session image now holds two
    const std::uint32_t a = addPoint("A");
    ST4_COORD c = coordinate(a, 40);
    c.usAux1 = one.usSessionNum;
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, c, nullptr, nullptr));
    ST4_COORD d = coordinate(a, 41);
    d.usAux1 = one.usSessionNum;
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, d, nullptr, nullptr));
    EXPECT_EQ(2u, pointCount(one.usSessionNum));
    EXPECT_EQ(0u, pointCount(two.usSessionNum));
    // A session still counted is not deleted; once its coordinates are, it is.
    EXPECT_EQ(ST4_ERR_RELATION, ST4_DelByKey(m_handle, one));
    ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, d));
    EXPECT_EQ(1u, pointCount(one.usSessionNum));
    ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, c));
    EXPECT_EQ(ST4_OK, ST4_DelByKey(m_handle, one));
}

// While it lives, every read of the record file `ctx` that its pages held
// in memory do not answer is refused (TestSupport::RefusedReads).
class RefusedReads : public TestSupport::RefusedReads {
public:
    RefusedReads(KRF_Context* ctx, const std::string& directoryOrFile)
        : TestSupport::RefusedReads(ctx->priv->file.handle(), directoryOrFile)
    {
    }
};

// A new id whose search for a point already holding it is cut short by a
// read the system refuses is no free id: the update is reported and the
// point file is not written.
TEST_F(PointRecordsTest, ARenameWhoseDuplicateSearchIsRefusedIsReportedAndNotWritten)
{
    const std::uint32_t a = addPoint("A");
    for (const char* id : {"B", "C", "D"}) {
        addPoint(id);
    }
    const std::string points = ST4I_Lib().current->slotPath(ST4I_SLOT_POINTS);
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
    m_handle = 0;
    const std::vector<std::uint8_t> before = TestSupport::readBytes(points);
    ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));
    // The point's own record is read before the files' descriptor is taken
    // away, so that only the search of the index of ids meets the refusal.
    ST4_PNTINFO renamed{};
    renamed.ulPntNum = a;
    ASSERT_EQ(ST4_OK, ST4I_FindRecordByKey(ST4_PNTINFO::c_recordType, &renamed));
    std::strcpy(renamed.szPointId, "E");
    {
        const RefusedReads refused(ST4I_PointFile(), m_work);
        ASSERT_TRUE(refused.set());
        EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_Update(m_handle, renamed));
    }
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
    m_handle = 0;
    // Past the header page (which counts the file's opens) nothing changed.
    const std::vector<std::uint8_t> after = TestSupport::readBytes(points);
    ASSERT_EQ(before.size(), after.size());
    EXPECT_TRUE(std::equal(before.begin() + 1024, before.end(), after.begin() + 1024))
        << "the point file's pages were written";
    // Readable again, the same rename is taken.
    ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));
    EXPECT_EQ(ST4_OK, ST4_Update(m_handle, renamed));
    EXPECT_STREQ("E\n0\n0", stored(a).szKey);
}

// A point's records are rewritten under its new id only when every one of
// them was found: a walk over them that a refused read cuts short (its later
// coordinates lie in pages not read yet) is reported, and no record of the
// point takes the new id, though writes go through.
TEST_F(PointRecordsTest, ARenameWhoseWalkOverThePointsRecordsIsRefusedRenamesNone)
{
    const std::uint32_t a = addPoint("A");
    std::vector<std::uint32_t> records{a};
    ST4_COORD first = coordinate(a, 40);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, first, nullptr, nullptr));
    addPointsBetween();
    for (int i = 0; i < 3; ++i) {
        ST4_COORD later = coordinate(a, 40);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, later, nullptr, nullptr));
        records.push_back(later.ulTPntNum);
    }
    const std::string points = ST4I_Lib().current->slotPath(ST4I_SLOT_POINTS);
    ASSERT_NO_FATAL_FAILURE(reopen());
    // What the rename reads before its walk reaches the later coordinates is
    // read once before the reads are refused: the point's own record, the
    // search for a holder of the new id and the first of the point's keys.
    ST4_PNTINFO renamed{};
    renamed.ulPntNum = a;
    ASSERT_EQ(ST4_OK, ST4I_FindRecordByKey(ST4_PNTINFO::c_recordType, &renamed));
    std::strcpy(renamed.szPointId, "E");
    KRF_Context* ctx = ST4I_PointFile();
    ASSERT_GE(KRF_FindKey(ctx, 1, "E", 'S', 3), 0);
    ASSERT_EQ(ST4_OK, ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, 0));
    ASSERT_GE(KRF_FindKey(ctx, 1, "A", 'S', 3), 0);
    ASSERT_EQ(ST4_OK, ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, 0));
    {
        const RefusedReads refused(ctx, points);
        ASSERT_TRUE(refused.set());
        EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_Update(m_handle, renamed));
    }
    for (const std::uint32_t number : records) {
        const std::string key = stored(number).szKey;
        EXPECT_EQ("A", key.substr(0, key.find('\n'))) << "record " << number;
    }
}

// A new point's id is free only when the search for a record holding it
// could look: a holder whose record a refused read keeps from being read is
// no free id, and no second point of the id is written, though writes go
// through.
TEST_F(PointRecordsTest, AnAddWhoseHolderOfTheIdCannotBeReadIsReportedAndNotWritten)
{
    addPoint("B");
    const std::uint32_t last = addPointsBetween();
    const std::string points = ST4I_Lib().current->slotPath(ST4I_SLOT_POINTS);
    ASSERT_NO_FATAL_FAILURE(reopen());
    // The add's own reads are read once before the reads are refused (the
    // index of ids where "B" goes, the last records where a new one goes);
    // the record of the first "B" is not.
    ST4_PNTINFO probe{};
    probe.ulPntNum = last;
    ASSERT_EQ(ST4_OK, ST4I_FindRecordByKey(ST4_PNTINFO::c_recordType, &probe));
    KRF_Context* ctx = ST4I_PointFile();
    ASSERT_GE(KRF_FindKey(ctx, 1, "B", 'S', 3), 0);
    ST4_PNTINFO second{};
    std::strcpy(second.szPointId, "B");
    {
        const RefusedReads refused(ctx, points);
        ASSERT_TRUE(refused.set());
        EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_Add(m_handle, second));
    }
    std::vector<std::int32_t> holders;
    ASSERT_EQ(ST4_OK, ST4I_EqualKeyRecords(ctx, 1, "B\n0\n0", holders));
    EXPECT_EQ(1u, holders.size()) << "a second point B was written";
}

// A coordinate of a quality class its point holds already is refused; a
// search for one that a refused read cuts short (the point's coordinate lies
// in pages not read yet) is reported, and no second one is written, though
// writes go through.
TEST_F(PointRecordsTest, ACoordinateWhoseSearchForItsClassIsRefusedIsReportedAndNotWritten)
{
    const std::uint32_t a = addPoint("A");
    ST4_COORD own = coordinate(a, 40);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, own, nullptr, nullptr));
    addPointsBetween();
    ST4_COORD held = coordinate(a, 20);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, held, nullptr, nullptr));
    const std::uint32_t last = addPointsBetween('Q');
    const std::string points = ST4I_Lib().current->slotPath(ST4I_SLOT_POINTS);
    ASSERT_NO_FATAL_FAILURE(reopen());
    // The add's own reads are read once before the reads are refused (the
    // point, the last records where a new one goes, the index of ids where
    // its key goes); the coordinate of the class is not.
    for (const std::uint32_t number : {a, last}) {
        ST4_PNTINFO probe{};
        probe.ulPntNum = number;
        ASSERT_EQ(ST4_OK, ST4I_FindRecordByKey(ST4_PNTINFO::c_recordType, &probe));
    }
    KRF_Context* ctx = ST4I_PointFile();
    ASSERT_GE(KRF_FindKey(ctx, 1, "A\n20\n0", 'S', 3), 0);
    ST4_COORD second = coordinate(a, 20);
    {
        const RefusedReads refused(ctx, points);
        ASSERT_TRUE(refused.set());
        EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_Add(m_handle, second, nullptr, nullptr));
    }
    std::vector<std::int32_t> ofTheClass;
    ASSERT_EQ(ST4_OK, ST4I_EqualKeyRecords(ctx, 1, "A\n20\n1", ofTheClass));
    EXPECT_EQ(1u, ofTheClass.size()) << "a second coordinate of the class was written";
}

// An iteration over the points that a refused read cuts short (the later
// points lie in pages not read yet) ends with the failure, not as if the
// points read so far were all.
TEST_F(PointRecordsTest, AnIterationCutShortByARefusedReadIsReportedNotEnded)
{
    addPoint("A");
    addPointsBetween();
    const std::string points = ST4I_Lib().current->slotPath(ST4I_SLOT_POINTS);
    ASSERT_NO_FATAL_FAILURE(reopen());
    ST4_PNTCOORD record{};
    std::strcpy(record.stPntInfo.szPointId, "A");
    ST4_ITERATORSTATE state{};
    ASSERT_EQ(ST4_OK, ST4_Find(m_handle, record, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0));
    ASSERT_EQ(ST4_OK, ST4_Read(m_handle, record, state, ST4_SEQ_FIRST, 0));
    short rc = ST4_OK;
    int read = 1;
    {
        const RefusedReads refused(ST4I_PointFile(), points);
        ASSERT_TRUE(refused.set());
        while ((rc = ST4_Read(m_handle, record, state, ST4_SEQ_NEXT, 0)) == ST4_OK) {
            ++read;
        }
    }
    EXPECT_LT(read, 81) << "every point was read from memory";
    EXPECT_EQ(ST4_ERR_INVALID_DATA, rc) << "after " << read << " points";
}

// A search by id or by time that a refused read cuts short is reported as
// the failure it is, not as a point that is not there.
TEST_F(PointRecordsTest, AFindWhoseSearchIsRefusedIsReportedNotMissing)
{
    for (const char* id : {"A", "B", "C"}) {
        addPoint(id);
    }
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
    m_handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));
    ASSERT_EQ(ST4_OK, ST4I_OpenFileSlot(ST4I_SLOT_POINTS));
    {
        const RefusedReads refused(ST4I_PointFile(), m_work);
        ASSERT_TRUE(refused.set());
        for (const ST4_COMPTYPE comparison : {ST4_COMP_EQUAL, ST4_COMP_GREATER}) {
            ST4_PNTCOORD point{};
            std::strcpy(point.stPntInfo.szPointId, "B");
            ST4_ITERATORSTATE state{};
            EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_Find(m_handle, point, state, ST4_KEY_POINT_ID, comparison, 0))
                << comparison;
        }
    }
    ST4_PNTCOORD point{};
    std::strcpy(point.stPntInfo.szPointId, "B");
    ST4_ITERATORSTATE state{};
    EXPECT_EQ(ST4_OK, ST4_Find(m_handle, point, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0));
    std::strcpy(point.stPntInfo.szPointId, "Z");
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4_Find(m_handle, point, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0));
}

// A point's coordinates keep it from deletion; a check of them that a
// refused read cuts short is reported, not taken for a point without any.
// So is a look-up of the point by its number: it is missing only when the
// file has no record of that number.
TEST_F(PointRecordsTest, ADeleteCheckWhoseReadIsRefusedIsReportedNotPassed)
{
    const std::uint32_t a = addPoint("A");
    ST4_COORD coordinates = coordinate(a, 40);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, coordinates, nullptr, nullptr));
    ASSERT_NO_FATAL_FAILURE(reopen());
    ASSERT_EQ(ST4_OK, ST4I_OpenFileSlot(ST4I_SLOT_POINTS));
    ST4_PNTINFO info{};
    info.ulPntNum = a;
    {
        const RefusedReads refused(ST4I_PointFile(), m_work);
        ASSERT_TRUE(refused.set());
        EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4I_CheckDeleteReferences(6, &info, 0));
        EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4I_FindRecordByKey(ST4_PNTINFO::c_recordType, &info));
        EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4I_ReadPointRecord(a));
    }
    EXPECT_EQ(ST4_ERR_RELATION, ST4I_CheckDeleteReferences(6, &info, 0));
    EXPECT_EQ(ST4_OK, ST4I_FindRecordByKey(ST4_PNTINFO::c_recordType, &info));
    EXPECT_EQ(ST4_OK, ST4I_ReadPointRecord(a));
    ST4_PNTINFO missing{};
    missing.ulPntNum = a + 100;
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4I_FindRecordByKey(ST4_PNTINFO::c_recordType, &missing));
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4I_ReadPointRecord(a + 100));
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4I_ReadPointRecord(0));
}

// A point or coordinate that a refused read keeps from being read is not
// missing: the delete or update of it is reported as the failure it is, and
// the record stays as stored.
TEST_F(PointRecordsTest, ADeleteOrUpdateOfARecordWhoseReadIsRefusedIsReportedNotMissing)
{
    const std::uint32_t a = addPoint("A");
    ST4_COORD c = coordinate(a, 40);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, c, nullptr, nullptr));
    struct Case {
        const char* what;
        std::function<short(short)> call;
    };
    const Case cases[] = {
        {"a point deleted", [&](short h) { ST4_PNTINFO p{}; p.ulPntNum = a; return ST4_DelByKey(h, p); }},
        {"a point updated", [&](short h) {
             ST4_PNTINFO p{};
             p.ulPntNum = a;
             std::strcpy(p.szPointId, "E");
             return ST4_Update(h, p);
         }},
        {"a coordinate deleted", [&](short h) { ST4_COORD k = c; return ST4_DelByKey(h, k); }},
        {"a coordinate updated", [&](short h) {
             ST4_COORD k = c;
             k.dZ = 9.0;
             return ST4_Update(h, k, nullptr, nullptr);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_NO_FATAL_FAILURE(reopen());
        ASSERT_EQ(ST4_OK, ST4I_OpenFileSlot(ST4I_SLOT_POINTS));
        {
            const RefusedReads refused(ST4I_PointFile(), m_work);
            ASSERT_TRUE(refused.set());
            EXPECT_EQ(ST4_ERR_INVALID_DATA, k.call(m_handle));
        }
        const std::string key = stored(a).szKey;
        EXPECT_EQ("A", key.substr(0, key.find('\n')));
        ST4_COORD still = c;
        ASSERT_EQ(ST4_OK, ST4I_FindRecordByKey(ST4_COORD::c_recordType, &still));
        EXPECT_EQ(3.0, ST4I_Session().images.point.dZ);
    }
}

// A number given to a new point is free only when its record could be read:
// one that a refused read keeps from being read is not taken for free, and
// the point stored under it stays as it is, though writes go through.
TEST_F(PointRecordsTest, AnAddUnderAGivenNumberWhoseRecordCannotBeReadIsReportedAndNotWritten)
{
    const std::uint32_t a = addPoint("A");
    const std::uint32_t last = addPointsBetween();
    const std::string points = ST4I_Lib().current->slotPath(ST4I_SLOT_POINTS);
    ASSERT_NO_FATAL_FAILURE(reopen());
    // The add's own reads are read once before the reads are refused (the
    // last records where a new one goes, the index of ids where "Z" goes);
    // the record of the number given is not.
    ST4_PNTINFO probe{};
    probe.ulPntNum = last;
    ASSERT_EQ(ST4_OK, ST4I_FindRecordByKey(ST4_PNTINFO::c_recordType, &probe));
    KRF_Context* ctx = ST4I_PointFile();
    ASSERT_LT(KRF_FindKey(ctx, 1, "Z", 'S', 3), 0);
    ST4_PNTINFO given{};
    given.ulPntNum = a;
    std::strcpy(given.szPointId, "Z");
    {
        const RefusedReads refused(ctx, points);
        ASSERT_TRUE(refused.set());
        EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_Add(m_handle, given));
    }
    EXPECT_STREQ("A\n0\n0", stored(a).szKey);
    EXPECT_EQ(ST4_ERR_DUPLICATE, ST4_Add(m_handle, given));
}

// The records that may refer to one to be deleted are walked whole or the
// check is reported: a walk that a refused read cuts short (through an
// index of equal keys, or over a whole file) finds no reference it may
// have missed.
TEST_F(PointRecordsTest, AReferenceWalkWhoseReadsAreRefusedIsReportedNotPassed)
{
    ReferenceGraph graph;
    ASSERT_NO_FATAL_FAILURE(addReferenceGraph(graph));
    const int codeList = ST4I_Session().codeListSlot;
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
    m_handle = 0;
    struct Case {
        const char* what;
        ST4_RECTYPE type;
        const void* record;
        int referringSlot;
    };
    const Case cases[] = {
        {"a code group's descriptors (equal keys)", 14, &graph.group, codeList},
        {"a code descriptor's instances (equal keys)", 15, &graph.code, 14},
        {"an application's coordinates (the whole file)", 42, &graph.app, ST4I_SLOT_POINTS},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));  // nothing of the file read yet
        ASSERT_EQ(ST4_OK, ST4I_OpenFileSlot(k.referringSlot));
        {
            const RefusedReads refused(ST4I_SlotContext(k.referringSlot), m_work);
            ASSERT_TRUE(refused.set());
            EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4I_CheckDeleteReferences(k.type, k.record, 0));
        }
        EXPECT_EQ(ST4_ERR_RELATION, ST4I_CheckDeleteReferences(k.type, k.record, 0));
        ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
        m_handle = 0;
    }
}

// A record that a refused read keeps from being read is not taken for one
// that is not there: a point whose codes cannot be read is not passed over
// by an iteration under a code filter; a coordinate added or moved to a
// point whose record cannot be read is reported, not refused as naming a
// missing point; a find by number or an iteration step that cannot read a
// record's tag or step on is reported, not ended as if nothing were there.
// Readable again, the same call is answered.
TEST_F(PointRecordsTest, ACallThatARefusedReadKeepsFromARecordIsReportedNotAnsweredWithout)
{
    ReferenceGraph graph;
    ASSERT_NO_FATAL_FAILURE(addReferenceGraph(graph));
    addPointsBetween();
    const std::uint32_t later = addPoint("Q");  // its record in a page of its own
    struct Case {
        const char* what;
        int refusedSlot;
        std::function<short()> call;
    };
    const Case cases[] = {
        {"a point iteration under a code filter (the code instances refused)", 14,
         [&] {
             ST4_PNTFILTER byCode{};
             byCode.ulCodeDescrCount = 1;
             byCode.pulCodeDescrNums = &graph.code.ulCodeDescrNum;
             if (const short set = ST4_SetFilter(m_handle, byCode); set != ST4_OK) {
                 return set;
             }
             ST4_PNTCOORD record{};
             ST4_ITERATORSTATE state{};
             const short rc = ST4_Read(m_handle, record, state, ST4_SEQ_FIRST, 0);
             EXPECT_TRUE(rc != ST4_OK || record.stCoord.ulAPntNum == graph.point);
             return rc;
         }},
        {"a coordinate added to a point (the point refused)", ST4I_SLOT_POINTS,
         [&] {
             ST4_COORD added = coordinate(later, 41);
             return ST4_Add(m_handle, added, nullptr, nullptr);
         }},
        {"a coordinate moved to a point (the point refused)", ST4I_SLOT_POINTS,
         [&] {
             ST4_COORD moved = graph.coordinate;
             moved.ulAPntNum = later;
             return ST4_Update(m_handle, moved, nullptr, nullptr);
         }},
        {"a find of a code instance by its number (its tag refused)", 14,
         [&] {
             ST4_CODE_INSTANCE instance{};
             instance.ulCodeInstNum = graph.instance.ulCodeInstNum;
             ST4_ITERATORSTATE state{};
             return ST4_Find(m_handle, instance, state, ST4_KEY_CODEINST_NUMBER, ST4_COMP_EQUAL, 0);
         }},
        {"an iteration over the code instances (its step refused)", 14,
         [&] {
             ST4_CODE_INSTANCE instance{};
             ST4_ITERATORSTATE state{};
             const short rc = ST4_Read(m_handle, instance, state, ST4_SEQ_FIRST, 0);
             EXPECT_TRUE(rc != ST4_OK || instance.ulCodeInstNum == graph.instance.ulCodeInstNum);
             return rc;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_NO_FATAL_FAILURE(reopen());
        ASSERT_EQ(ST4_OK, ST4I_OpenFileSlot(k.refusedSlot));
        // The call's own record is read before the reads are refused: only
        // the record it looks for meets the refusal.
        ST4_COORD own = graph.coordinate;
        ASSERT_EQ(ST4_OK, ST4I_FindRecordByKey(ST4_COORD::c_recordType, &own));
        {
            const RefusedReads refused(ST4I_SlotContext(k.refusedSlot), m_work);
            ASSERT_TRUE(refused.set());
            EXPECT_EQ(ST4_ERR_INVALID_DATA, k.call());
        }
        EXPECT_EQ(ST4_OK, k.call());
    }
}

// The coordinates and their sessions' counts are opened together: when a
// writer that died left its traces in the coordinate file, the counts are
// taken again, and a session file that then does not open makes the open
// of the coordinates fail (the counts cannot be made right), not pass.
TEST_F(PointRecordsTest, ASessionFileThatDoesNotOpenWhenTheCountsNeedTakingAgainIsReported)
{
    ST4_SESSIONINFO one{};
    std::strcpy(one.szName, "one");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, one));
    ST4_COORD c = coordinate(addPoint("A"), 40);
    c.usAux1 = one.usSessionNum;
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, c, nullptr, nullptr));
    const std::string sessions = ST4I_Lib().current->slotPath(0);
    const std::string points = ST4I_Lib().current->slotPath(ST4I_SLOT_POINTS);
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
    m_handle = 0;
    // The coordinate file as a writer that died before it wrote everything
    // back leaves it (its marker set, no journal), the session file torn.
    std::vector<std::uint8_t> file = TestSupport::readBytes(points);
    ASSERT_GT(file.size(), 1012u);
    file[1010] = std::uint8_t(KRF::kPendingMarker & 0xff);
    file[1011] = std::uint8_t(KRF::kPendingMarker >> 8);
    TestSupport::writeBytes(points, file);
    std::vector<std::uint8_t> torn = TestSupport::readBytes(sessions);
    std::fill(torn.begin(), torn.begin() + 1024, std::uint8_t(0xA5));
    TestSupport::writeBytes(sessions, torn);

    ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));
    EXPECT_NE(ST4_OK, ST4I_OpenFileSlot(ST4I_SLOT_POINTS)) << "counts left unchecked";
}

TEST_F(PointRecordsTest, RawMeasurementsFollowTheRecordsWritten)
{
    ST4_SESSIONINFO day{};
    std::strcpy(day.szName, "day");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, day));
    const std::uint32_t a = addPoint("A");
    ST4_COORD first = coordinate(a, 40);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, first, nullptr, nullptr));
    addPoint("B");  // the point written last is another one
    // A link given with the coordinate is pointed at the record written.
    ST4_COORD linked = coordinate(a, 41);
    linked.ulMdbRecNum = 77;
    std::memcpy(linked.acMdbTag, "OLD1", 4);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, linked, nullptr, nullptr));
    ASSERT_EQ(1u, gStore.updated.size());
    EXPECT_EQ(linked.ulTPntNum, gStore.updated[0].pointValue);
    EXPECT_STREQ("A", gStore.updated[0].pointId);
    EXPECT_EQ(77u, gStore.updated[0].recordOffset);
    EXPECT_EQ(0, gStore.updated[0].state);
    // Sub-class 6 without raw data saves a record and keeps its own link.
    ST4_COORD kept = coordinate(a, 42);
    kept.ucAux3 = 6;
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, kept, nullptr, nullptr));
    ASSERT_EQ(1u, gStore.saved.size());
    EXPECT_EQ(5, gStore.saved[0].subClassMarker);
    EXPECT_EQ(0u, kept.ulMdbRecNum);
    const std::string expectedPath = m_work + "PRJ0001";
    EXPECT_EQ(expectedPath, gStore.saved[0].filePath);
    // Deleting a linked coordinate marks its raw record deleted and still
    // lowers its session's count.
    ST4_COORD counted = coordinate(a, 43);
    counted.usAux1 = day.usSessionNum;
    counted.ulMdbRecNum = 90;
    std::memcpy(counted.acMdbTag, "RAW9", 4);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, counted, nullptr, nullptr));
    EXPECT_EQ(1u, pointCount(day.usSessionNum));
    ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, counted));
    EXPECT_EQ(1, gStore.updated.back().state);
    EXPECT_STREQ("RAW9", gStore.updated.back().fileExtension);
    EXPECT_EQ(0u, pointCount(day.usSessionNum));
    // A store that refuses: the delete is undone.
    gStore.failUpdates = true;
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_DelByKey(m_handle, linked));
    EXPECT_EQ(0x8000, stored(linked.ulTPntNum).usInfFlags);
}

// A raw-measurement store with no file to save into (no raw-data log runs)
// keeps no record and says so with an empty tag and number: the coordinate
// is stored without a link, and a failed add has no record to mark deleted.
TEST_F(PointRecordsTest, ASaveThatKeepsNoRawRecordStoresTheCoordinateWithoutALink)
{
    SDI::NexoMdbInterface::getNexoMdbInterface()->set_pfSaveMdbPointRecord(
        [](const ODM::PositionC*, const SDI::GPSMeasDataImplC*, PointData&) { return 0; });
    const std::uint32_t a = addPoint("A");
    const SDI::GPSMeasDataImplC raw;
    for (int failAfter : {0, -1}) {
        SCOPED_TRACE(failAfter);
        ST4_COORD c = coordinate(a, 40);
        ST4I_FailWriteAfter(failAfter);
        const short rc = ST4_Add(m_handle, c, &raw, nullptr);
        ST4I_FailWriteAfter(-1);
        EXPECT_EQ(failAfter < 0 ? ST4_OK : ST4_ERR_DISK_FULL, rc);
        EXPECT_TRUE(gStore.updated.empty()) << "no record to mark deleted";
    }
    EXPECT_EQ(0xC000, stored(a).usInfFlags);
    EXPECT_EQ(0u, stored(a).ulMdbRecNum);
    EXPECT_EQ(0, stored(a).acMdbTag[0]);
}

// A raw record the add saves itself is saved naming the record written, so
// it is not written again: a store that cannot update it (its file is not
// under the job's own path, as with a log running under another name) does
// not refuse the add. A link the coordinate came with is still pointed at
// the record written, also when raw data of its own is saved as well.
TEST_F(PointRecordsTest, AnAddWritesNoRawRecordButTheOneItWasGiven)
{
    const std::uint32_t a = addPoint("A");
    ST4_COORD merged = coordinate(a, 40);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, merged, nullptr, nullptr));
    const SDI::GPSMeasDataImplC raw;
    struct Case {
        const char* name;
        ST4_RECTYPE type;  // 7 a further coordinate of A, 28 a new point with its first
        bool linked;       // given with the link OLD1/77
    };
    const Case cases[] = {
        {"coordinate", 7, false},
        {"point with coordinate", 28, false},
        {"linked coordinate", 7, true},
        {"linked point with coordinate", 28, true},
    };
    std::uint8_t qualityClass = 41;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gStore.saved.clear();
        gStore.updated.clear();
        gStore.failUpdates = !c.linked;
        ST4_PNTCOORD pair{};
        pair.stCoord = coordinate(a, qualityClass++);
        if (c.linked) {
            pair.stCoord.ulMdbRecNum = 77;
            std::memcpy(pair.stCoord.acMdbTag, "OLD1", 4);
        }
        std::uint32_t written = 0;
        if (c.type == 7) {
            ASSERT_EQ(ST4_OK, ST4_Add(m_handle, pair.stCoord, &raw, nullptr));
            written = pair.stCoord.ulTPntNum;
        } else {
            std::snprintf(pair.stPntInfo.szPointId, sizeof pair.stPntInfo.szPointId, "P%u", unsigned(qualityClass));
            pair.stCoord.ulAPntNum = 0;
            ASSERT_EQ(ST4_OK, ST4_Add(m_handle, pair, &raw, nullptr));
            written = pair.stPntInfo.ulPntNum;
        }
        ASSERT_EQ(1u, gStore.saved.size());
        EXPECT_EQ(written, gStore.saved[0].pointValue);
        // The coordinate links the record saved for it.
        EXPECT_EQ(gStore.saved[0].recordOffset, stored(written).ulMdbRecNum);
        EXPECT_EQ(0, std::strncmp(gStore.saved[0].fileExtension, stored(written).acMdbTag, 4));
        if (c.linked) {
            ASSERT_EQ(1u, gStore.updated.size());
            EXPECT_EQ(77u, gStore.updated[0].recordOffset);
            EXPECT_STREQ("OLD1", gStore.updated[0].fileExtension);
            EXPECT_EQ(written, gStore.updated[0].pointValue);
        } else {
            EXPECT_TRUE(gStore.updated.empty());
        }
    }
}

// A store that saves the record into another file than the one the job's
// path and the record's tag name (a raw-data log running under another name
// than the job's) leaves a record the job cannot reach: the coordinate goes
// without a link, also where a file of the job's name holds other records.
// The job's own file under another spelling is linked. An add that fails
// after the save marks the record deleted in the file it was saved in, and
// leaves no point or coordinate behind.
TEST_F(PointRecordsTest, ACoordinateLinksOnlyARawRecordInTheJobsOwnFile)
{
    const std::uint32_t a = addPoint("A");
    ST4_COORD merged = coordinate(a, 40);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, merged, nullptr, nullptr));
    auto records = [&] {
        std::string text;
        for (std::uint32_t n = 1; n < 16; ++n) {
            const ST4I_POINTIMAGE p = stored(n);
            text += std::to_string(n) + ":" + p.szKey + ":" + std::to_string(p.usInfFlags) + ":" +
                    std::to_string(p.ulMdbRecNum) + "\n";
        }
        return text;
    };
    struct Case {
        const char* name;
        std::string savesInto;
        bool jobFileExists;
        bool linked;
    };
    const Case cases[] = {
        {"another name", m_work + "OTHER", false, false},
        {"another name beside a file of the job's name", m_work + "OTHER", true, false},
        {"another directory", m_work + "sub/PRJ0001", false, false},
        {"the job's file spelt otherwise", m_work + "./PRJ0001", true, true},
    };
    fs::create_directories(m_work + "sub");
    const SDI::GPSMeasDataImplC raw;
    std::uint8_t qualityClass = 41;
    for (const Case& c : cases) {
        for (const ST4_RECTYPE type : {ST4_RECTYPE(7), ST4_RECTYPE(28)}) {
            for (const int failAfter : {0, -1}) {
                SCOPED_TRACE(std::string(c.name) + ", type " + std::to_string(type) + ", fail after " +
                             std::to_string(failAfter));
                gStore.saved.clear();
                gStore.updated.clear();
                gStore.savesInto = c.savesInto;
                char tag[8] = {};
                std::snprintf(tag, sizeof tag, "M%03u", unsigned(gStore.nextNumber % 1000));
                const std::uint32_t number = gStore.nextNumber;
                std::ofstream(c.savesInto + "." + tag) << "record";
                if (c.jobFileExists) {
                    std::ofstream(m_work + "PRJ0001." + tag, std::ios::app) << "records";
                }
                const std::string before = records();
                ST4_PNTCOORD pair{};
                pair.stCoord = coordinate(a, qualityClass++);
                ST4I_FailWriteAfter(failAfter);
                short rc = ST4_OK;
                std::uint32_t written = 0;
                if (type == 7) {
                    rc = ST4_Add(m_handle, pair.stCoord, &raw, nullptr);
                    written = pair.stCoord.ulTPntNum;
                } else {
                    std::snprintf(pair.stPntInfo.szPointId, sizeof pair.stPntInfo.szPointId, "Q%u",
                                  unsigned(qualityClass));
                    pair.stCoord.ulAPntNum = 0;
                    rc = ST4_Add(m_handle, pair, &raw, nullptr);
                    written = pair.stPntInfo.ulPntNum;
                }
                ST4I_FailWriteAfter(-1);
                ASSERT_EQ(1u, gStore.saved.size());
                if (failAfter >= 0) {
                    EXPECT_EQ(ST4_ERR_DISK_FULL, rc);
                    EXPECT_EQ(before, records()) << "no point or coordinate left";
                    ASSERT_EQ(1u, gStore.updated.size());
                    const PointData& undone = gStore.updated[0];
                    EXPECT_EQ(c.savesInto, undone.filePath) << "marked where it was saved";
                    EXPECT_STREQ(tag, undone.fileExtension);
                    EXPECT_EQ(number, undone.recordOffset);
                    EXPECT_EQ(1, undone.state);
                    continue;
                }
                ASSERT_EQ(ST4_OK, rc);
                EXPECT_TRUE(gStore.updated.empty());
                const ST4I_POINTIMAGE link = stored(written);
                EXPECT_EQ(c.linked ? number : 0u, link.ulMdbRecNum);
                EXPECT_STREQ(c.linked ? tag : "", link.acMdbTag);
            }
        }
    }
}

// A writer killed before each file-changing call of its adds of coordinates
// whose raw records the store saved into another file than the job's: the
// job opens afterwards, every coordinate acknowledged is there, and none is
// there with a link to such a record.
TEST_F(PointRecordsTest, KilledAddsOfRawRecordsSavedElsewhereLeaveNoLink)
{
    const std::uint32_t a = addPoint("A");
    ST4_COORD merged = coordinate(a, 40);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, merged, nullptr, nullptr));
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
    m_handle = 0;
    const fs::path start = m_dir / "start";
    fs::copy(m_dir / "work", start, fs::copy_options::recursive);
    gStore.savesInto = m_work + "OTHER";
    constexpr std::int32_t kAdded = 1;
    const std::uint8_t classes[] = {41, 42};
    long tried = 0;
    (void)TestSupport::KillSweep(m_dir / "work")
        .before([&] {
            fs::remove_all(m_dir / "work");
            fs::copy(start, m_dir / "work", fs::copy_options::recursive);
            EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
        })
        .sweep(
            [&] {
                ST4_PROJECT job = St4Test::sampleProject("Job", "PRJ0001");
                short handle = 0;
                if (ST4_Open(job, handle, ST4_OPEN_EXCLUSIVE) != ST4_OK) {
                    throw std::runtime_error("open");
                }
                const SDI::GPSMeasDataImplC raw;
                for (const std::uint8_t qualityClass : classes) {
                    ST4_COORD c = coordinate(a, qualityClass);
                    if (ST4_Add(handle, c, &raw, nullptr) != ST4_OK ||
                        ST4_OnCommitTransaction(handle, 1) != ST4_OK) {
                        throw std::runtime_error("add");
                    }
                    TestSupport::KillSweep::note(kAdded, qualityClass);
                }
                if (ST4_Close(handle) != ST4_OK) {
                    throw std::runtime_error("close");
                }
            },
            [&](const TestSupport::KillSweep::Run& run) {
                ++tried;
                SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
                EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
                EXPECT_EQ(ST4_OK, open("PRJ0001", m_handle));
                if (m_handle == 0) {
                    return false;
                }
                for (const std::uint8_t qualityClass : classes) {
                    const std::string key = "A\n" + std::to_string(qualityClass) + "\n1";
                    int found = 0;
                    for (std::uint32_t n = 1; n < 8; ++n) {
                        const ST4I_POINTIMAGE p = stored(n);
                        if (p.szKey == key) {
                            ++found;
                            EXPECT_EQ(0u, p.ulMdbRecNum) << key;
                            EXPECT_EQ(0, p.acMdbTag[0]) << key;
                        }
                    }
                    EXPECT_LE(found, 1) << key;
                    if (run.last(kAdded) >= qualityClass) {
                        EXPECT_EQ(1, found) << key << " acknowledged";
                    }
                }
                EXPECT_EQ(ST4_OK, ST4_Close(m_handle));
                m_handle = 0;
                return !HasFailure();
            });
    EXPECT_GT(tried, 0);
}

TEST_F(PointRecordsTest, DeletesFollowTheReferenceGraph)
{
    const std::uint32_t a = addPoint("A");
    ST4_COORD first = coordinate(a, 40);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, first, nullptr, nullptr));
    ST4_COORD own = coordinate(a, 41);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, own, nullptr, nullptr));
    ST4_PNTINFO info{};
    info.ulPntNum = a;
    // A point keeps its coordinates' records, its own one included.
    EXPECT_EQ(ST4_ERR_RELATION, ST4_DelByKey(m_handle, info));
    EXPECT_EQ(ST4_ERR_RELATION, ST4_DeleteAbstractPoint(m_handle, info));
    // A vector keeps a coordinate from deletion, not from being marked.
    ST4_VECTOR vector{};
    std::strcpy(vector.szVectorId, "V1");
    vector.ulAttr3 = own.ulTPntNum;
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, vector));
    EXPECT_EQ(ST4_ERR_RELATION, ST4_DelByKey(m_handle, own));
    ASSERT_EQ(ST4_OK, ST4_DeleteTechnicalPoint(m_handle, own));
    EXPECT_EQ(1u, stored(own.ulTPntNum).ulTPntStatus & 1);
    ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, vector));
    // Deleting the merged coordinate keeps the point's record without it.
    ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, first));
    EXPECT_EQ(0x4000, stored(a).usInfFlags);
    EXPECT_STREQ("A\n0\n0", stored(a).szKey);
    EXPECT_EQ(100.5, first.dX);
    // Only a marked coordinate is left: the point can be marked, not deleted.
    EXPECT_EQ(ST4_ERR_RELATION, ST4_DelByKey(m_handle, info));
    ASSERT_EQ(ST4_OK, ST4_DeleteAbstractPoint(m_handle, info));
    ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, own));
    EXPECT_EQ(0u, stored(own.ulTPntNum).usInfFlags);
    ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, info));
    EXPECT_STREQ("A", info.szPointId);
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4_DelByKey(m_handle, info));
    ST4_PNTCOORD pair{};
    EXPECT_EQ(ST4_ERR_NOT_IMPLEMENTED, ST4_DelByKey(m_handle, pair));
    EXPECT_EQ(ST4_ERR_NOT_IMPLEMENTED, ST4_DeleteCombinedPoint(m_handle, pair));
}

TEST_F(PointRecordsTest, ReferenceRefusalsOfDeletesAndTheCountsThatFollow)
{
    ReferenceGraph graph;
    ASSERT_NO_FATAL_FAILURE(addReferenceGraph(graph));
    auto& [group, code, app, p, c, inst] = graph;
    ST4_TRANSFORM base{};
    std::strcpy(base.szName, "Base");
    base.ucKind = 2;
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, base));
    ST4_TRANSFORM composed{};
    std::strcpy(composed.szName, "Composed");
    composed.ucKind = 5;
    const std::uint32_t parts[2] = {base.ulTrfNum, 0};
    std::memcpy(composed.abParams, parts, sizeof parts);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, composed));

    ST4_CODEGROUP delGroup{};
    delGroup.ulGroupNum = group.ulGroupNum;
    ST4_CODE_DESCRIPTOR delCode{};
    delCode.ulCodeDescrNum = code.ulCodeDescrNum;
    ST4_APPLICATION delApp{};
    delApp.ulApplNum = app.ulApplNum;
    ST4_TRANSFORM delBase{};
    delBase.ulTrfNum = base.ulTrfNum;
    ST4_PNTINFO markPoint{};
    markPoint.ulPntNum = p;
    struct Refusal {
        const char* what;
        short rc;
    };
    const Refusal refusals[] = {
        {"group named by a descriptor", ST4_DelByKey(m_handle, delGroup)},
        {"descriptor named by an instance", ST4_DelByKey(m_handle, delCode)},
        {"application named by a coordinate", ST4_DelByKey(m_handle, delApp)},
        {"transformation a composed one is made of", ST4_DelByKey(m_handle, delBase)},
        {"point marked while an instance names it", ST4_DeleteAbstractPoint(m_handle, markPoint)},
    };
    for (const Refusal& r : refusals) {
        EXPECT_EQ(ST4_ERR_RELATION, r.rc) << r.what;
    }
    ST4_CODE_INSTANCE missing{};
    missing.ulCodeInstNum = 999;
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4_DelByKey(m_handle, missing));
    // Taken apart in order, each goes; the counts follow.
    ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, composed));  // a composed transformation is deletable
    EXPECT_STREQ("Composed", composed.szName);
    ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, delBase));
    ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, inst));
    ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, delCode));
    ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, delGroup));
    EXPECT_STREQ("G", delGroup.szGroupName);
    ST4I_CODELISTHEADER codes;
    ASSERT_EQ(ST4_OK, ST4I_ReadTableHeader(ST4I_Lib().current->slotContext[6].get(), &codes, 0));
    EXPECT_EQ(0u, codes.ulGroupCount);
    EXPECT_EQ(0u, codes.ulCodeDescrCount);
    ST4I_TABLEHEADER trf;
    ASSERT_EQ(ST4_OK, ST4I_ReadTableHeader(ST4I_Lib().current->slotContext[18].get(), &trf, 1));
    EXPECT_EQ(0u, trf.aulCounts[2]);
    ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, c));
    EXPECT_EQ(ST4_OK, ST4_DelByKey(m_handle, delApp));
}

TEST_F(PointRecordsTest, AFailureAtAnyStepOfAMultiStepAddOrDeleteChangesNothing)
{
    ST4_SESSIONINFO day{};
    std::strcpy(day.szName, "day");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, day));
    const std::uint32_t a = addPoint("A");
    ST4_COORD base = coordinate(a, 40);
    base.usAux1 = day.usSessionNum;
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, base, nullptr, nullptr));
    const std::uint32_t b = addPoint("B");
    auto pointsAndCount = [&] {
        std::string text;
        for (std::uint32_t n = 1; n < 12; ++n) {
            const ST4I_POINTIMAGE p = stored(n);
            text += std::to_string(n) + ":" + p.szKey + ":" + std::to_string(p.usInfFlags) + ":" +
                    std::to_string(p.ulTPntNum) + ":" + std::to_string(p.ulMdbRecNum) + "\n";
        }
        return text + std::to_string(pointCount(day.usSessionNum));
    };
    // Merged (rewrite, session) and own record (store, session); the raw
    // record saved on the way is marked deleted again.
    for (const std::uint32_t point : {b, a}) {
        for (int step = 0; step < 2; ++step) {
            const std::string before = pointsAndCount();
            const std::size_t updates = gStore.updated.size();
            ST4_COORD c = coordinate(point, 41);
            c.usAux1 = day.usSessionNum;
            c.ucAux3 = 6;
            ST4I_FailWriteAfter(step);
            EXPECT_EQ(ST4_ERR_DISK_FULL, ST4_Add(m_handle, c, nullptr, nullptr)) << point << " " << step;
            ST4I_FailWriteAfter(-1);
            EXPECT_EQ(before, pointsAndCount()) << point << " " << step;
            ASSERT_EQ(updates + 1, gStore.updated.size());
            EXPECT_EQ(1, gStore.updated.back().state);
        }
    }
    // A coordinate delete: record, then its session count.
    for (int step = 0; step < 2; ++step) {
        const std::string before = pointsAndCount();
        ST4_COORD del{};
        del.ulTPntNum = base.ulTPntNum;
        ST4I_FailWriteAfter(step);
        EXPECT_NE(ST4_OK, ST4_DelByKey(m_handle, del)) << step;
        ST4I_FailWriteAfter(-1);
        EXPECT_EQ(before, pointsAndCount()) << step;
    }
}

TEST_F(PointRecordsTest, RecordsOfFilesOpenedSharedAreLockedForTheirChanges)
{
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
    ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle, ST4_OPEN_SHARED));
    ST4_APPLICATION app{};
    std::strcpy(app.szApplId, "Shared");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, app));
    const std::uint32_t p = addPoint("S");
    ST4_PNTINFO mark{};
    mark.ulPntNum = p;
    // Another opener holds the point's record: neither rewrite nor delete.
    KRF_Context other;
    const std::string points = m_work + "PRJ0001.X01";
    ASSERT_EQ(0, KRF_OpenFile(&other, points.c_str(), 'S', 2, ST4I_IndexDefs(1)));
    other.currentRecord = std::int32_t(p);
    ASSERT_EQ(0, KRF_LockCurrent(&other));
    EXPECT_EQ(ST4_ERR_LOCK, ST4_DeleteAbstractPoint(m_handle, mark));
    EXPECT_EQ(ST4_ERR_LOCK, ST4_DelByKey(m_handle, mark));
    ASSERT_EQ(0, KRF_UnlockCurrent(&other));
    ASSERT_EQ(0, KRF_Close(&other));
    EXPECT_EQ(ST4_OK, ST4_DeleteAbstractPoint(m_handle, mark));
    EXPECT_EQ(ST4_OK, ST4_DelByKey(m_handle, mark));
    EXPECT_EQ(ST4_OK, ST4_DelByKey(m_handle, app));
}

TEST_F(PointRecordsTest, NumbersOfDeletedRecordsAreNeverHandedOutAgain)
{
    std::vector<std::uint32_t> seen;
    for (int round = 0; round < 40; ++round) {
        ST4_APPLICATION reserved{};
        ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(m_handle, reserved));
        std::strcpy(reserved.szApplId, "R");
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, reserved));
        ST4_APPLICATION taken{};
        std::strcpy(taken.szApplId, "T");
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, taken));
        for (std::uint32_t n : {reserved.ulApplNum, taken.ulApplNum}) {
            EXPECT_EQ(seen.end(), std::find(seen.begin(), seen.end(), n)) << n;
            seen.push_back(n);
        }
        ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, round % 2 == 0 ? reserved : taken));
    }
}

// A code instance on point `point` (made with its group and descriptor).
std::uint32_t codeInstanceOn(short handle, std::uint32_t point)
{
    ST4_CODEGROUP group{};
    std::snprintf(group.szGroupName, sizeof group.szGroupName, "G%u", unsigned(point));
    EXPECT_EQ(ST4_OK, ST4_Add(handle, group));
    ST4_CODE_DESCRIPTOR code{};
    std::snprintf(code.szCodeId, sizeof code.szCodeId, "C%u", unsigned(point));
    code.ulGroupNum = group.ulGroupNum;
    code.ulShortcut = 2147483647u;
    EXPECT_EQ(ST4_OK, ST4_Add(handle, code));
    ST4_CODE_INSTANCE inst{};
    inst.ucOwnerType = 1;
    inst.ulOwnerNum = point;
    inst.ulCodeDescrNum = code.ulCodeDescrNum;
    EXPECT_EQ(ST4_OK, ST4_Add(handle, inst));
    return inst.ulCodeInstNum;
}

std::uint32_t ownerOf(std::uint32_t instance)
{
    ST4_CODE_INSTANCE key{};
    key.ulCodeInstNum = instance;
    EXPECT_EQ(ST4_OK, ST4I_FindRecordByKey(ST4_CODE_INSTANCE::c_recordType, &key));
    return ST4I_Lib().current->images.codeInstance.ulOwnerNum;
}

TEST_F(PointRecordsTest, ACoordinateUpdatedAtItsPointTakesItsValuesClassAndPlaceInTheIndex)
{
    const std::uint32_t a = addPoint("A");
    ST4_COORD merged = coordinate(a, 40);
    merged.ucCoordSysKind = 3;  // ellipsoidal height: tree 1
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, merged, nullptr, nullptr));
    ST4_COORD own = coordinate(a, 20);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, own, nullptr, nullptr));
    ST4_PNTINFO flags{};
    flags.ulPntNum = a;
    std::strcpy(flags.szPointId, "A");
    flags.usInfFlags = 0x0100;
    ASSERT_EQ(ST4_OK, ST4_Update(m_handle, flags));
    ASSERT_EQ(0x8100, stored(own.ulTPntNum).usInfFlags);

    // ulAPntNum 0 keeps the point; values, classes and tree change.
    ST4_COORD change = merged;
    change.ulAPntNum = 0;
    change.dX = 7.5;
    change.ucQualityClass = 41;
    change.ucCoordSysKind = 2;
    change.ucCoordClass = 0;  // plane: tree 0
    ASSERT_EQ(ST4_OK, ST4_Update(m_handle, change, nullptr, nullptr));
    EXPECT_EQ(a, change.ulAPntNum);
    EXPECT_STREQ("A\n41\n0", stored(a).szKey);
    EXPECT_EQ(0xC100, stored(a).usInfFlags);  // the point's record keeps the point's flags
    EXPECT_EQ(7.5, stored(a).dX);
    EXPECT_EQ(a, stored(a).ulAPntNum);
    // A record of its own keeps only its coordinate flag.
    ST4_COORD moved = own;
    moved.dZ = 9.0;
    ASSERT_EQ(ST4_OK, ST4_Update(m_handle, moved, nullptr, nullptr));
    EXPECT_EQ(0x8000, stored(own.ulTPntNum).usInfFlags);
    EXPECT_EQ(9.0, stored(own.ulTPntNum).dZ);
    EXPECT_STREQ("A\n20\n1", stored(own.ulTPntNum).szKey);

    // One live coordinate per class at a point, but 35, 40 and 50.
    ST4_COORD clash = own;
    clash.ucQualityClass = 41;
    EXPECT_EQ(ST4_ERR_DUPLICATE, ST4_Update(m_handle, clash, nullptr, nullptr));
    EXPECT_STREQ("A\n20\n1", stored(own.ulTPntNum).szKey);
    for (ST4_COORD* c : {&change, &own}) {
        c->ucQualityClass = 35;
        EXPECT_EQ(ST4_OK, ST4_Update(m_handle, *c, nullptr, nullptr));
    }
    // Refusals, the record as it was.
    ST4_COORD missing = own;
    missing.ulTPntNum = 999;
    ST4_COORD noApplication = own;
    noApplication.ulApplNum = 4242;
    ST4_COORD noPoint = own;
    noPoint.ulAPntNum = 4242;
    ST4_COORD notAPoint = own;
    notAPoint.ulAPntNum = own.ulTPntNum;  // a record that carries no abstract point
    struct Refusal {
        const char* what;
        ST4_COORD* coord;
        short rc;
    };
    const Refusal refusals[] = {
        {"no coordinate of that number", &missing, ST4_ERR_NOT_FOUND},
        {"an application that is not there", &noApplication, ST4_ERR_RELATION},
        {"a point that is not there", &noPoint, ST4_ERR_RELATION},
        {"a coordinate record as the point", &notAPoint, ST4_ERR_RELATION},
    };
    for (const Refusal& r : refusals) {
        EXPECT_EQ(r.rc, ST4_Update(m_handle, *r.coord, nullptr, nullptr)) << r.what;
        EXPECT_STREQ("A\n35\n1", stored(own.ulTPntNum).szKey) << r.what;
    }
    // The index holds the coordinate at its new place in its new tree only.
    EXPECT_NE(ST4_OK, ST4I_RemovePointFromQuadTree(1, 100.5, 200.25, a));
    EXPECT_EQ(ST4_OK, ST4I_RemovePointFromQuadTree(0, 7.5, 200.25, a));
}

TEST_F(PointRecordsTest, ACoordinateMovedToAnotherPointSplitsTheRecordItSharedWithItsPoint)
{
    struct Case {
        const char* what;
        int furtherCoordinates;  // of the old point, besides the moved one
    };
    const Case cases[] = {{"the point keeps other coordinates", 2}, {"the point keeps none", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = "P" + std::to_string(c.furtherCoordinates);
        const std::uint32_t p = addPoint(id.c_str());
        ST4_COORD merged = coordinate(p, 40);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, merged, nullptr, nullptr));
        std::vector<std::uint32_t> further;
        for (int i = 0; i < c.furtherCoordinates; ++i) {
            ST4_COORD f = coordinate(p, std::uint8_t(21 - i));  // stored in the opposite of key order
            ASSERT_EQ(ST4_OK, ST4_Add(m_handle, f, nullptr, nullptr));
            further.push_back(f.ulTPntNum);
        }
        const std::uint32_t instance = codeInstanceOn(m_handle, p);
        const std::uint32_t q = addPoint(("Q" + id).c_str());
        ST4_COORD taken = coordinate(q, 20);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, taken, nullptr, nullptr));

        ST4_COORD move = merged;
        move.ulAPntNum = q;
        move.ucQualityClass = 20;
        EXPECT_EQ(ST4_ERR_DUPLICATE, ST4_Update(m_handle, move, nullptr, nullptr));  // Q has class 20 already
        move.ucQualityClass = 40;
        ASSERT_EQ(ST4_OK, ST4_Update(m_handle, move, nullptr, nullptr));
        EXPECT_EQ("Q" + id + "\n40\n1", std::string(stored(p).szKey));
        EXPECT_EQ(0x8000, stored(p).usInfFlags);
        EXPECT_EQ(q, stored(p).ulAPntNum);

        // The old point lives on in another record, its code instance with it.
        std::uint32_t home = 0;
        if (c.furtherCoordinates > 0) {
            home = further.back();  // first in key order: class 20
            EXPECT_EQ(0xC000, stored(home).usInfFlags);
            for (std::uint32_t f : further) {
                EXPECT_EQ(home, stored(f).ulAPntNum) << f;
            }
            EXPECT_EQ(0x8000, stored(further.front()).usInfFlags);
        } else {
            ASSERT_EQ(0, KRF_FindKey(ST4I_Lib().current->slotContext[1].get(), 1, (id + "\n0\n0").c_str(), 'S', 1));
            ASSERT_EQ(ST4_OK, ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, 0));
            home = image().ulPntNum;
            EXPECT_NE(p, home);
            EXPECT_EQ(0x4000, stored(home).usInfFlags);
            EXPECT_EQ(id + "\n0\n0", std::string(stored(home).szKey));
        }
        EXPECT_EQ(home, ownerOf(instance));
        ST4_PNTINFO oldPoint{};
        oldPoint.ulPntNum = p;
        EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4I_FindRecordByKey(ST4_PNTINFO::c_recordType, &oldPoint));
        oldPoint.ulPntNum = home;
        ASSERT_EQ(ST4_OK, ST4I_FindRecordByKey(ST4_PNTINFO::c_recordType, &oldPoint));
        // A coordinate of a record of its own moves with its record number.
        if (!further.empty()) {
            ST4_COORD own{};
            own = coordinate(q, 21);
            own.ulTPntNum = further.front();
            ASSERT_EQ(ST4_OK, ST4_Update(m_handle, own, nullptr, nullptr));
            EXPECT_EQ("Q" + id + "\n21\n1", std::string(stored(further.front()).szKey));
            EXPECT_EQ(q, stored(further.front()).ulAPntNum);
        }
    }
}

TEST_F(PointRecordsTest, RawMeasurementsAndSessionsFollowAnUpdatedCoordinate)
{
    ST4_SESSIONINFO one{};
    std::strcpy(one.szName, "one");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, one));
    ST4_SESSIONINFO two{};
    std::strcpy(two.szName, "two");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, two));
    const std::uint32_t a = addPoint("A");
    ST4_COORD linked = coordinate(a, 40);
    linked.usAux1 = one.usSessionNum;
    linked.ulMdbRecNum = 90;
    std::memcpy(linked.acMdbTag, "RAW9", 4);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, linked, nullptr, nullptr));

    // With its link the coordinate keeps what was measured, and takes the
    // structure's status and averaging flags; the raw record is told its point.
    ST4_COORD keep = linked;
    keep.dX = -1;
    keep.ucQualityClass = 33;
    keep.usAux1 = two.usSessionNum;
    keep.ulTPntStatus = 0x10;
    keep.ucAvgFlags = 3;
    ASSERT_EQ(ST4_OK, ST4_Update(m_handle, keep, nullptr, nullptr));
    EXPECT_EQ(100.5, stored(a).dX);
    EXPECT_EQ(100.5, keep.dX);
    EXPECT_STREQ("A\n40\n1", stored(a).szKey);
    EXPECT_EQ(0x10u, stored(a).ulTPntStatus);
    EXPECT_EQ(3, stored(a).ucAvgFlags);
    EXPECT_EQ(1u, pointCount(one.usSessionNum));
    ASSERT_FALSE(gStore.updated.empty());
    EXPECT_EQ(a, gStore.updated.back().pointValue);
    EXPECT_EQ(90u, gStore.updated.back().recordOffset);
    EXPECT_EQ(0, gStore.updated.back().state);

    // Without raw data or link the link is removed: its record marked deleted.
    ST4_COORD unlink = coordinate(a, 40);
    unlink.ulTPntNum = a;
    unlink.usAux1 = two.usSessionNum;
    ASSERT_EQ(ST4_OK, ST4_Update(m_handle, unlink, nullptr, nullptr));
    EXPECT_EQ(1, gStore.updated.back().state);
    EXPECT_STREQ("RAW9", gStore.updated.back().fileExtension);
    EXPECT_EQ(0u, stored(a).ulMdbRecNum);
    EXPECT_EQ(0, stored(a).acMdbTag[0]);
    // ... and the coordinate now counts in the session it names.
    EXPECT_EQ(0u, pointCount(one.usSessionNum));
    EXPECT_EQ(1u, pointCount(two.usSessionNum));

    // Raw data given: a new raw record for it, its link stored.
    SDI::GPSMeasDataImplC raw;
    ST4_COORD measured = unlink;
    ASSERT_EQ(ST4_OK, ST4_Update(m_handle, measured, &raw, nullptr));
    ASSERT_EQ(1u, gStore.saved.size());
    EXPECT_EQ(a, gStore.saved[0].pointValue);
    EXPECT_STREQ("A", gStore.saved[0].pointId);
    EXPECT_EQ(gStore.saved[0].recordOffset, measured.ulMdbRecNum);
    EXPECT_EQ(gStore.saved[0].recordOffset, stored(a).ulMdbRecNum);

    // A store that refuses: 3334, nothing changed.
    gStore.failUpdates = true;
    ST4_COORD refused = measured;
    refused.ulTPntStatus = 0x20;
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_Update(m_handle, refused, nullptr, nullptr));
    EXPECT_EQ(0u, stored(a).ulTPntStatus);
}

TEST_F(PointRecordsTest, AFailureAtAnyStepOfACoordinateUpdateChangesNothing)
{
    ST4_SESSIONINFO one{};
    std::strcpy(one.szName, "one");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, one));
    ST4_SESSIONINFO two{};
    std::strcpy(two.szName, "two");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, two));
    const std::uint32_t p = addPoint("P");
    ST4_COORD merged = coordinate(p, 40);
    merged.ucCoordSysKind = 3;
    merged.usAux1 = one.usSessionNum;
    merged.ulMdbRecNum = 90;
    std::memcpy(merged.acMdbTag, "RAW9", 4);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, merged, nullptr, nullptr));
    for (std::uint8_t qc : {20, 21}) {
        ST4_COORD f = coordinate(p, qc);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, f, nullptr, nullptr));
    }
    const std::uint32_t instance = codeInstanceOn(m_handle, p);
    const std::uint32_t q = addPoint("Q");
    auto everything = [&] {
        std::string text;
        for (std::uint32_t n = 1; n < 8; ++n) {
            const ST4I_POINTIMAGE r = stored(n);
            text += std::to_string(n) + ":" + r.szKey + ":" + std::to_string(r.usInfFlags) + ":" +
                    std::to_string(r.ulAPntNum) + ":" + std::to_string(r.ulMdbRecNum) + ":" + std::to_string(r.dX) +
                    "\n";
        }
        return text + std::to_string(ownerOf(instance)) + " " + std::to_string(pointCount(one.usSessionNum)) + " " +
               std::to_string(pointCount(two.usSessionNum));
    };
    // Moved to Q, the link removed, another session, another place: the
    // split rewrites two records and moves the code instance first.
    ST4_COORD move = coordinate(q, 40);
    move.ulTPntNum = merged.ulTPntNum;
    move.ucCoordSysKind = 3;
    move.usAux1 = two.usSessionNum;
    move.dX = 55.0;
    int step = 0;
    for (; step < 20; ++step) {
        const std::string before = everything();
        const std::size_t updates = gStore.updated.size();
        ST4_COORD attempt = move;
        ST4I_FailWriteAfter(step);
        const short rc = ST4_Update(m_handle, attempt, nullptr, nullptr);
        ST4I_FailWriteAfter(-1);
        if (rc == ST4_OK) {
            break;
        }
        EXPECT_EQ(ST4_ERR_DISK_FULL, rc) << step;
        EXPECT_EQ(before, everything()) << step;
        // The raw record marked deleted on the way is put back.
        ASSERT_EQ(updates + 2, gStore.updated.size()) << step;
        EXPECT_EQ(0, gStore.updated.back().state) << step;
        EXPECT_EQ(p, gStore.updated.back().pointValue) << step;
    }
    EXPECT_GT(step, 4);  // every write of the update was tried as the failing one
    EXPECT_EQ(q, stored(merged.ulTPntNum).ulAPntNum);
    EXPECT_EQ(55.0, stored(merged.ulTPntNum).dX);
    EXPECT_EQ(ST4_OK, ST4I_RemovePointFromQuadTree(1, 55.0, 200.25, merged.ulTPntNum));
}

constexpr const char* kWriterVariable = "FS_ST4_POINT_WRITER";
constexpr const char* kStopVariable = "FS_ST4_POINT_WRITER_STOP";
constexpr const char* kExitVariable = "FS_ST4_POINT_WRITER_EXITS";

// The bytes a writer stores with point `n`.
std::vector<std::uint8_t> partOf(int n)
{
    std::vector<std::uint8_t> part(std::size_t(20 + n % 200));
    for (std::size_t i = 0; i < part.size(); ++i) {
        part[i] = std::uint8_t(n * 31 + int(i));
    }
    return part;
}

// Runs the point writer in a process of its own until it is gone, then
// reopens the project it left. Killed: with SIGKILL in the middle of its
// adds. Else it stops by itself after `stopAfter` adds without closing the
// project: gone at once with the session's count one short, as a death
// between a coordinate and its count leaves it, or ending the process the
// ordinary way, whose exit code closes the project it still holds.
void PointRecordsTest::checkWhatAWriterLeaves(WriterEnd end, int stopAfter)
{
    ST4_SESSIONINFO day{};
    std::strcpy(day.szName, "day");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, day));
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
    // The writer gets named objects of its own: its open project is not
    // seen here once it is gone.
    const std::string scope = std::string(std::getenv(TestSupport::NAMED_OBJECT_SCOPE_VARIABLE)) + "w";
    TestSupport::ChildProcess child(
        "/proc/self/exe", std::vector<std::string>{"--gtest_filter=St4PointWriter.Run"},
        TestSupport::environmentWith({std::string(kWriterVariable) + "=" + m_dir.path().string(),
                                      std::string(kStopVariable) + "=" + std::to_string(stopAfter),
                                      end == WriterEnd::ExitsWithTheProjectOpen ? std::string(kExitVariable) + "=1"
                                                                                : std::string(kExitVariable),
                                      std::string(TestSupport::NAMED_OBJECT_SCOPE_VARIABLE) + "=" + scope}),
        m_dir / "writer-output.txt");
    if (end == WriterEnd::Killed) {
        ASSERT_TRUE(TestSupport::eventually([&] { return fs::exists(m_dir / "ready"); }))
            << TestSupport::readText(m_dir / "writer-output.txt");
        // Killed somewhere in its writes: where does not matter, as every
        // point must leave a readable store (the kill sweeps try each one),
        // so there is nothing to wait for.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        child.signal(SIGKILL);
    }
    const std::optional<int> status = child.wait(60000);
    ASSERT_TRUE(status.has_value()) << TestSupport::readText(m_dir / "writer-output.txt");
    if (end != WriterEnd::Killed) {
        // Its exit handlers ran cleanly (a sanitizer's finding fails it).
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << TestSupport::readText(m_dir / "writer-output.txt");
    }
    TestSupport::removeNamedObjects(scope);
    EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));  // the writer made the point file
    ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));
    // Points K1..Kn are there, each whole, and no others.
    ASSERT_EQ(ST4_OK, ST4I_OpenFileSlot(1));
    KRF_Context* points = ST4I_Lib().current->slotContext[1].get();
    std::vector<int> ids;
    for (int rc = KRF_ReadSequential(points, 19, 3); rc == 0; rc = KRF_ReadSequential(points, 19, 1)) {
        const std::int32_t number = points->currentRecord;
        image() = ST4I_POINTIMAGE();
        ASSERT_EQ(ST4_OK, ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, 1)) << number;
        int id = 0;
        ASSERT_EQ(1, std::sscanf(image().szKey, "K%d", &id)) << image().szKey;
        const std::vector<std::uint8_t> expected = partOf(id);
        EXPECT_EQ(0xC000, image().usInfFlags) << id;
        EXPECT_EQ("K" + std::to_string(id) + "\n40\n1", std::string(image().szKey));
        EXPECT_EQ(expected.size(), image().usBlobLen) << id;
        if (image().usBlobLen == expected.size()) {
            EXPECT_EQ(0, std::memcmp(expected.data(), image().pBlob, expected.size())) << id;
        }
        std::free(image().pBlob);
        image().pBlob = nullptr;
        ids.push_back(id);
        points->currentRecord = number;
    }
    std::sort(ids.begin(), ids.end());
    const int n = int(ids.size());
    for (int k = 0; k < n; ++k) {
        ASSERT_EQ(k + 1, ids[std::size_t(k)]);
    }
    EXPECT_GT(n, 0);
    if (end != WriterEnd::Killed) {
        EXPECT_EQ(stopAfter, n);
    }
    // The session counts every coordinate stored, the one whose add was cut
    // between its record and the count too: the files the writer left were
    // repaired at their open, and the counts taken again.
    EXPECT_EQ(std::uint32_t(n), pointCount(day.usSessionNum));
}

TEST_F(PointRecordsTest, AWriterKilledInTheMiddleOfItsAddsLeavesWholeRecords)
{
    checkWhatAWriterLeaves(WriterEnd::Killed, 0);
}

TEST_F(PointRecordsTest, AWriterGoneBetweenACoordinateAndItsCountLeavesTheCountRight)
{
    checkWhatAWriterLeaves(WriterEnd::GoneShortOfItsCount, 25);
}

TEST_F(PointRecordsTest, AWriterThatEndsWithItsProjectOpenLeavesItWhole)
{
    checkWhatAWriterLeaves(WriterEnd::ExitsWithTheProjectOpen, 25);
}

// Runs only as the writer of the tests above: adds points until killed (at
// most a bounded number), or until it stops by itself.
TEST(St4PointWriter, Run)
{
    const char* setting = std::getenv(kWriterVariable);
    if (setting == nullptr) {
        GTEST_SKIP() << "writer process of the point tests";
    }
    const fs::path dir = setting;
    const int stopAfter = std::atoi(std::getenv(kStopVariable));
    const std::string work = (dir / "work").string() + "/";
    ASSERT_EQ(ST4_OK, ST4_SetWorkDB(work.c_str()));
    ST4_PROJECT p{};
    std::strcpy(p.szFileName, "PRJ0001");
    short handle = 0;
    ASSERT_EQ(ST4_OK, ST4_Open(p, handle, ST4_OPEN_EXCLUSIVE));
    const bool exits = std::getenv(kExitVariable) != nullptr;
    if (exits) {
        // Pages written back late: the close at exit has some to write.
        ASSERT_EQ(ST4_OK, ST4_SetSecurityLevel(handle, ST4_SECLEVEL_LOW));
    }
    for (int n = 1; n <= 200000; ++n) {
        ST4_PNTCOORD pair{};
        std::snprintf(pair.stPntInfo.szPointId, sizeof pair.stPntInfo.szPointId, "K%d", n);
        pair.stCoord = coordinate(0, 40);
        pair.stCoord.usAux1 = 1;
        std::vector<std::uint8_t> part = partOf(n);
        pair.stCoord.pBlob = part.data();
        pair.stCoord.usBlobLen = std::uint16_t(part.size());
        ASSERT_EQ(ST4_OK, ST4_Add(handle, pair, nullptr, nullptr));
        if (n == 20) {
            std::ofstream(dir / "ready") << "ready";
        }
        if (n == stopAfter && exits) {
            return;  // the library closes the project as the process ends
        }
        if (n == stopAfter) {
            ASSERT_EQ(ST4_OK, ST4I_CountInSession(1, -1));
            std::_Exit(0);
        }
    }
}

}  // namespace
