// Primary keys: reserved numbers follow each file's counter, are shared by
// the types of one file, never repeat, and stop at the largest key.
#include "ST4_TestSupport.h"

#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

using St4Test::St4JobFixture;
namespace fs = std::filesystem;

class PrimaryKeysTest : public St4JobFixture {
protected:
    // Adds a point record with the given flags; its record number.
    std::uint32_t addPoint(const char* id, std::uint16_t flags)
    {
        EXPECT_EQ(ST4_OK, ST4I_CheckProjectHandle(m_handle));
        if (ST4I_OpenFileSlot(1) != ST4_OK) {
            EXPECT_EQ(ST4_OK, ST4I_CreateFileSlot(1));
        }
        ST4_PNTINFO info {};
        std::strcpy(info.szPointId, id);
        info.usInfFlags = flags;
        ST4_COORD coord {};
        ST4I_CopyPointInfo(info, 1);
        EXPECT_EQ(ST4_OK, ST4I_CopyPointRecord(coord, 1));
        ST4I_BindSession(*ST4I_Lib().current);
        KRF_Context* ctx = slot(1);
        ctx->presetRecordNumber = -1;
        EXPECT_EQ(0, KRF_AddRecord(ctx, ST4I_FieldList(ST4_PNTCOORD::c_recordType)));
        return std::uint32_t(ctx->currentRecord);
    }
};

TEST_F(PrimaryKeysTest, TypesOfOneFileShareOneSequence)
{
    ST4_FEATURE feature {};
    ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(m_handle, feature));
    const std::uint32_t first = feature.ulFeatNum;
    EXPECT_GT(first, 0u);
    ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(m_handle, feature));
    EXPECT_EQ(first + 1, feature.ulFeatNum);
    ST4_FEATURERELATION relation {};
    ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(m_handle, relation));
    EXPECT_EQ(first + 2, relation.ulRelNum);

    // Another file has its own counter: instrument records of four types.
    ST4_INSTRUMENT_INFO info {};
    ST4_INSTRUMENT_SETUP setup {};
    ST4_REXA_CALIBRATION calibration {};
    ST4_GPS_REFERENCESTATION station {};
    ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(m_handle, info));
    ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(m_handle, setup));
    ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(m_handle, calibration));
    ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(m_handle, station));
    EXPECT_EQ(info.ulInfNum + 1, setup.ulSetupNum);
    EXPECT_EQ(info.ulInfNum + 2, calibration.ulCalNum);
    EXPECT_EQ(info.ulInfNum + 3, station.ulRefStatNum);

    // A point-and-coordinate pair gets its point-info key only.
    ST4_PNTCOORD pair {};
    pair.stCoord.ulTPntNum = 77;
    ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(m_handle, pair));
    EXPECT_GT(pair.stPntInfo.ulPntNum, 0u);
    EXPECT_EQ(77u, pair.stCoord.ulTPntNum);
}

TEST_F(PrimaryKeysTest, MissingFileIsCreatedForItsFirstKey)
{
    const fs::path freeCodes = fs::path(m_work) / "PRJ0001.X03";
    ASSERT_FALSE(fs::exists(freeCodes));
    ST4_FREECODE code {};
    ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(m_handle, code));
    EXPECT_TRUE(fs::exists(freeCodes));
    EXPECT_EQ(1u, code.ulFreeCodeNum);
}

TEST_F(PrimaryKeysTest, KeysStayUniqueOverManyReservationsAndReopening)
{
    // Every job type, reserved in turns, with the project closed and opened
    // again between rounds: no file hands out a number twice.
    std::map<int, std::set<std::uint32_t>> bySlot;
    auto reserve = [&](int type, auto record, auto member) {
        ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(m_handle, record)) << "type " << type;
        const std::uint32_t key = record.*member;
        EXPECT_GT(key, 0u);
        EXPECT_TRUE(bySlot[ST4I_TypeInfo(type)->slot].insert(key).second) << "type " << type << " key " << key;
    };
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 25; ++i) {
            reserve(6, ST4_PNTINFO {}, &ST4_PNTINFO::ulPntNum);
            reserve(7, ST4_COORD {}, &ST4_COORD::ulTPntNum);
            reserve(9, ST4_FEATURE {}, &ST4_FEATURE::ulFeatNum);
            reserve(11, ST4_FEATURERELATION {}, &ST4_FEATURERELATION::ulRelNum);
            reserve(12, ST4_FEATURE_RESULTS {}, &ST4_FEATURE_RESULTS::ulFeatResNum);
            reserve(14, ST4_CODEGROUP {}, &ST4_CODEGROUP::ulGroupNum);
            reserve(15, ST4_CODE_DESCRIPTOR {}, &ST4_CODE_DESCRIPTOR::ulCodeDescrNum);
            reserve(17, ST4_ATTRIB_DESCRIPTOR {}, &ST4_ATTRIB_DESCRIPTOR::ulAttrDescrNum);
            reserve(33, ST4_FREECODE {}, &ST4_FREECODE::ulFreeCodeNum);
            reserve(41, ST4_PNT_RESULTS {}, &ST4_PNT_RESULTS::ulPntResNum);
            reserve(42, ST4_APPLICATION {}, &ST4_APPLICATION::ulApplNum);
            reserve(43, ST4_VECTOR {}, &ST4_VECTOR::ulVecNum);
            reserve(44, ST4_REXA_CORRECTION {}, &ST4_REXA_CORRECTION::ulSetNum);
            reserve(48, ST4_REXA_MEASUREMENT {}, &ST4_REXA_MEASUREMENT::ulMeasNum);
            reserve(49, ST4_CODE_INSTANCE {}, &ST4_CODE_INSTANCE::ulCodeInstNum);
            reserve(50, ST4_ATTRIB_INSTANCE {}, &ST4_ATTRIB_INSTANCE::ulAttrInstNum);
            reserve(52, ST4_ROAD_STATIONING {}, &ST4_ROAD_STATIONING::ulStatNum);
            reserve(53, ST4_ROAD_STATION_EQUATION {}, &ST4_ROAD_STATION_EQUATION::ulStatNum);
            reserve(55, ST4_ATTACHMENT {}, &ST4_ATTACHMENT::ulRecNum);
            reserve(20, ST4_TRFSET {}, &ST4_TRFSET::ulTrfSetNum);
            reserve(21, ST4_TRANSFORM {}, &ST4_TRANSFORM::ulTrfNum);
            reserve(22, ST4_MAPPRJ {}, &ST4_MAPPRJ::ulPrjNum);
            reserve(23, ST4_REFELLIPS {}, &ST4_REFELLIPS::ulEllipsNum);
            reserve(32, ST4_GEOIDMODEL {}, &ST4_GEOIDMODEL::ulGeoidNum);
            reserve(36, ST4_TRF_CONTROL {}, &ST4_TRF_CONTROL::ulRecId);
            reserve(40, ST4_TESSEL {}, &ST4_TESSEL::ulTesselNum);
        }
        ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
        m_handle = 0;
        ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));
    }
    EXPECT_EQ(25u * 3 * 2, bySlot[16].size());  // features and relations
    EXPECT_EQ(25u * 3 * 7, bySlot[18].size());  // the coordinate-system types
}

TEST_F(PrimaryKeysTest, CoordinateTakesItsPointInfoRecordWhileThatHasNoCoordinate)
{
    const std::uint32_t bare = addPoint("BARE", 0x4000);
    const std::uint32_t full = addPoint("FULL", 0xC000);

    ST4_COORD coord {};
    coord.ulAPntNum = bare;
    ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(m_handle, coord));
    EXPECT_EQ(bare, coord.ulTPntNum);
    // No number was taken for it.
    ST4_PNTINFO next {};
    ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(m_handle, next));
    EXPECT_EQ(full + 1, next.ulPntNum);

    coord.ulAPntNum = full;
    ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(m_handle, coord));
    EXPECT_EQ(full + 2, coord.ulTPntNum);

    // A point info that cannot be read gets a fresh number, and the read's
    // failure is reported.
    coord.ulAPntNum = 9999;
    const short rc = ST4_GetPrimaryKey(m_handle, coord);
    EXPECT_TRUE(rc == ST4_ERR_NO_DATA || rc == ST4_ERR_INVALID_DATA) << rc;
    EXPECT_EQ(full + 3, coord.ulTPntNum);
}

TEST_F(PrimaryKeysTest, CoordinateSystemKeysOfHandleZeroComeFromTheWorkDirectory)
{
    ASSERT_EQ(ST4_OK, ST4_Create(short(0)));
    ST4_REFELLIPS global {};
    ST4_REFELLIPS own {};
    ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(0, global));
    ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(m_handle, own));
    ST4_TESSEL globalModel {};
    ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(0, globalModel));
    EXPECT_EQ(global.ulEllipsNum + 1, globalModel.ulTesselNum);  // one sequence in TRFSET.DAT
    EXPECT_TRUE(fs::exists(fs::path(m_work) / "PRJ0001.X18"));
    ST4_MAPPRJ ownProjection {};
    ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(m_handle, ownProjection));
    EXPECT_EQ(own.ulEllipsNum + 1, ownProjection.ulPrjNum);  // and another in the project

    // Job records have no store at handle 0, nor at a handle never given.
    ST4_FEATURE feature {};
    EXPECT_EQ(ST4_ERR_NOT_OPEN, ST4_GetPrimaryKey(0, feature));
    EXPECT_EQ(ST4_ERR_NOT_OPEN, ST4_GetPrimaryKey(short(m_handle + 5), feature));
    EXPECT_EQ(0u, feature.ulFeatNum);
    EXPECT_EQ(ST4_OK, ST4_Close(0));
}

TEST_F(PrimaryKeysTest, LargestKeyIsReportedAndNothingPastItIsHandedOut)
{
    ST4_APPLICATION application {};
    ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(m_handle, application));
    ASSERT_EQ(0, KRF_SetNextRecordNumber(slot(8), 0x7ffffffd));
    ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(m_handle, application));
    EXPECT_EQ(0x7ffffffdu, application.ulApplNum);
    EXPECT_EQ(ST4_ERR_NO_MORE_KEYS, ST4_GetPrimaryKey(m_handle, application));
    EXPECT_EQ(0x7ffffffeu, application.ulApplNum);

    // Past the largest key: refused, the structure keeps what it had, and
    // so it stays after the project is opened again.
    application.ulApplNum = 5;
    EXPECT_EQ(ST4_ERR_NO_MORE_KEYS, ST4_GetPrimaryKey(m_handle, application));
    EXPECT_EQ(5u, application.ulApplNum);
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
    m_handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));
    EXPECT_EQ(ST4_ERR_NO_MORE_KEYS, ST4_GetPrimaryKey(m_handle, application));
    EXPECT_EQ(5u, application.ulApplNum);

    // The add's own numbering stops there too instead of running over.
    ASSERT_EQ(ST4_OK, ST4I_OpenFileSlot(8));
    KRF_Context* ctx = slot(8);
    ctx->presetRecordNumber = -1;
    ST4I_BindSession(*ST4I_Lib().current);
    EXPECT_NE(0, KRF_AddRecord(ctx, ST4I_FieldList(ST4_APPLICATION::c_recordType)));
}

// Keys reserved at once are the keys as many single reservations from the
// same counter give: the same keys in the same order, the same answer where
// the keys end, and the same next key after them (of another type of the
// same file, where there is one).
TEST_F(PrimaryKeysTest, KeysReservedAtOnceAreTheKeysSingleReservationsGive)
{
    using SingleT = std::function<short(std::uint32_t&)>;
    const auto single = [this](auto record, auto key) {
        return SingleT([this, record, key](std::uint32_t& taken) mutable {
            const short rc = ST4_GetPrimaryKey(m_handle, record);
            taken = key(record);
            return rc;
        });
    };
    const SingleT application = single(ST4_APPLICATION {}, [](const ST4_APPLICATION& r) { return r.ulApplNum; });
    const SingleT feature = single(ST4_FEATURE {}, [](const ST4_FEATURE& r) { return r.ulFeatNum; });
    const SingleT relation = single(ST4_FEATURERELATION {}, [](const ST4_FEATURERELATION& r) { return r.ulRelNum; });
    const SingleT pair = single(ST4_PNTCOORD {}, [](const ST4_PNTCOORD& r) { return r.stPntInfo.ulPntNum; });
    const SingleT info = single(ST4_PNTINFO {}, [](const ST4_PNTINFO& r) { return r.ulPntNum; });
    struct CaseT {
        const char* what;
        ST4_RECTYPE type;
        std::uint32_t start;  // 0: the counter as the case finds it
        std::uint32_t count;
        const SingleT& takeOne;
        const SingleT& takeNext;
    };
    const CaseT cases[] = {
        {"a commit's applications", 42, 0, 2500, application, application},
        {"one key", 42, 0, 1, application, application},
        {"relations, then a feature of their file", 11, 0, 40, relation, feature},
        {"point and coordinate pairs, then a point info", 28, 0, 300, pair, info},
        {"up to the largest key", 42, 0x7ffffffb, 3, application, application},
        {"past the largest key", 42, 0x7ffffffb, 10, application, application},
        {"with every key taken", 42, 0x7fffffff, 2, application, application},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint32_t start = c.start;
        if (start == 0) {
            ASSERT_EQ(ST4_OK, c.takeOne(start));  // the type's file made, its counter as it stands
            ++start;
        }
        KRF_Context* file = nullptr;
        const auto setCounter = [&] {
            file = slot(ST4I_SessionSlot(c.type));
            ASSERT_NE(nullptr, file);
            ASSERT_EQ(0, KRF_SetNextRecordNumber(file, std::int32_t(start)));
        };
        // Single reservations up to the count or the first refusal, as a
        // commit makes them, then the next key of the file.
        setCounter();
        std::vector<std::uint32_t> singles;
        short singleRc = ST4_OK;
        std::uint32_t key = 0;
        while (singles.size() < c.count && (singleRc = c.takeOne(key)) == ST4_OK) {
            singles.push_back(key);
        }
        std::uint32_t singleNext = 0;
        const short singleNextRc = c.takeNext(singleNext);

        setCounter();
        std::uint32_t first = 0;
        std::uint32_t taken = 0;
        EXPECT_EQ(singleRc, ST4_GetPrimaryKeys(m_handle, c.type, c.count, first, taken));
        ASSERT_EQ(singles.size(), taken);
        for (std::uint32_t n = 0; n < taken; ++n) {
            ASSERT_EQ(singles[n], first + n) << n;
        }
        std::uint32_t rangedNext = 0;
        EXPECT_EQ(singleNextRc, c.takeNext(rangedNext));
        EXPECT_EQ(singleNext, rangedNext);
        // Set back for the next case.
        ASSERT_EQ(0, KRF_SetNextRecordNumber(file, 100));
    }
}

TEST_F(PrimaryKeysTest, KeysReservedAtOnceAreRefusedWithAReason)
{
    struct CaseT {
        const char* what;
        short handle;
        ST4_RECTYPE type;
        short rc;
    };
    const CaseT cases[] = {
        {"a type outside the numbers", m_handle, 81, ST4I_CheckType(81)},
        {"a type without a structure", m_handle, 3, ST4I_CheckType(3)},
        {"the project list", m_handle, 2, ST4_ERR_INVALID_DATA},
        {"a handle never given", short(m_handle + 5), 42, ST4_ERR_NOT_OPEN},
        {"job records at handle 0", 0, 42, ST4_ERR_NOT_OPEN},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(ST4_OK, c.rc);
        std::uint32_t first = 0;
        std::uint32_t taken = 9;
        EXPECT_EQ(c.rc, ST4_GetPrimaryKeys(c.handle, c.type, 5, first, taken));
        EXPECT_EQ(0u, taken);
    }

    // No key asked for: nothing taken, not even the type's file made.
    const fs::path freeCodes = fs::path(m_work) / "PRJ0001.X03";
    std::uint32_t first = 0;
    std::uint32_t taken = 9;
    EXPECT_EQ(ST4_OK, ST4_GetPrimaryKeys(m_handle, ST4_FREECODE::c_recordType, 0, first, taken));
    EXPECT_EQ(0u, taken);
    EXPECT_FALSE(fs::exists(freeCodes));
}

}  // namespace
