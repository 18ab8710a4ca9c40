// The road records in a real job: a stored stringline point's block held
// against its keys, value types, quantity kinds and values written out by
// hand; only valid values are stored, switched-off fields are neither
// written nor read, the second DTM shares the block, a header keeps the
// name of its first accessor, texts of 255 and 256 characters; a store in
// a caller's transaction writes nothing of its own, and a store killed at
// any file call leaves its record whole or absent, and whole once it
// returned.
#include "RoadJob.h"

#include "WYM_DbSetoutRecords.h"
#include "WYM_DtmCheck.h"
#include "WYM_SetoutValueIds.h"
#include "WYM_StringlineModel.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbPointResultExtent.h"
#include "Api/ODM_DbPointResultIterator.h"
#include "Api/ODM_DbVariant.h"
#include "BlockReader.h"
#include "KillSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace WymRoadRecordsTests {

using namespace WYM;

using WymTest::BlockReaderC;

class RoadRecordsTest : public WymTest::RoadJobFixture {
protected:
    // A new point result of the job, committed.
    ODM::DbPointResultRefC NewPoint()
    {
        Begin();
        ODM::DbApplicationC* application = NewApplication();
        ODM::DbPointResultC* result = ODM::DbPointResultC::CreatePointResult(m_database.get());
        result->SetApplication(ODM::DbApplicationRefC(application));
        result->SetRoleName("Road point");
        ODM::DbPointResultRefC point(result);
        m_transaction.Checkpoint();
        Commit();
        return point;
    }
    // A run of the roads application, in the open transaction.
    ODM::DbApplicationC* NewApplication()
    {
        ODM::DbApplicationC source(u"ApplRoads", ODM::DbApplicationC::ApplDomainKindT{3}, 10040);
        ODM::DbApplicationC* application = ODM::DbApplicationC::CreateApplication(m_database.get(), &source);
        m_transaction.Checkpoint();
        return application;
    }
    std::vector<std::string> Read(const ODM::DbPointResultRefC& point, std::string* name = nullptr)
    {
        // Attaching makes a block where none is: read in a transaction
        // that is then aborted.
        m_transaction.Begin(true, false);
        BlockReaderC reader;
        reader.AttachPointResult(point.operator->());
        std::vector<std::string> lines = reader.Lines();
        if (name != nullptr) {
            *name = reader.Name();
        }
        m_transaction.Abort();
        return lines;
    }
    // A stringline model with the values of a staked point.
    static void Fill(SetoutModelC& model)
    {
        model.SetDouble(SV_SL_HDIFF, DoubleC(0.125, true));
        model.SetDouble(SV_SL_OFFSET, DoubleC(-0.25, true));
        model.SetStr(SV_SL_NAME, StrC(StringC(u"RE"), true));
        GradeC grade;
        grade = 1.5;
        model.SetGrade(SV_CTL_GRADE, grade);
        model.SetDouble(SV_CTL_HEIGHT, DoubleC(101.5, true));
        model.SetShort(SV_CTL_ELEMENT_TYPE, ShortC(2, true));
        model.SetDouble(SV_CTL_RADIUS, DoubleC(250, true));
        model.SetDouble(SV_CTL_TANGENT, DoubleC(0.75, true));
        ChainageC current(123.45, 0);
        current.SetDistance(123.45);
        model.SetChainage(SV_CUR_CHAINAGE, current);
        model.SetDouble(SV_CUT_FILL, DoubleC(-1.5, true));
        model.SetDouble(SV_DESIGN_E, DoubleC(7, true));
        model.SetDouble(SV_DESIGN_N, DoubleC(16, true));
        model.SetDouble(SV_DESIGN_H, DoubleC(28.5, true));
        const double h = 30;
        model.SetPt3D(SV_MEAS_POS, Pt3DC(10, 20, &h));
    }
};

TEST_F(RoadRecordsTest, AStringlinePointHoldsItsValidValuesUnderTheirKeys)
{
    const ODM::DbPointResultRefC point = NewPoint();
    StringlineModelC model;
    Fill(model);
    ASSERT_TRUE(model.StorePointResult(point));
    std::string name;
    const std::vector<std::string> expected = {
        "_CLineHeight 8 1 101.5",      "_CLineRadius 8 1 250",      "_CLineTangent 8 9 0.75",
        "_CLineType 2 0 2",            "_CentreLineGrade 8 9 1.5",  "_CurrentChainage 8 1 123.45",
        "_CutFill 10 0 Cut",           "_DesPtNorthing 8 1 16",     "_DesPtOrtHeight 8 1 28.5",
        "_DesignPtEasting 8 1 7",      "_HDiffStrline 8 1 0.125",   "_OffsetStrline 8 1 -0.25",
        "_StakeDiff1D 8 1 1.5",        "_StakeDiff2D 8 1 5",        "_StakeDiff3D 8 1 5.220153254",
        "_StakeDiffEast 8 1 3",        "_StakeDiffHeight 8 1 1.5",  "_StakeDiffNorth 8 1 4",
        "_StakeHeightDiff 8 1 0",      "_StakeOffset 8 1 0",        "_StrlineName 9 0 RE",
    };
    EXPECT_EQ(expected, Read(point, &name));
    EXPECT_EQ("WYMStringlinePoints", name);

    // Nothing computed for cut/fill: no text; a fill above the ground.
    const ODM::DbPointResultRefC second = NewPoint();
    model.InitValue(SV_CUT_FILL);
    ASSERT_TRUE(model.StorePointResult(second));
    for (const std::string& line : Read(second)) {
        EXPECT_EQ(line.find("_CutFill"), std::string::npos) << line;
    }
    const ODM::DbPointResultRefC third = NewPoint();
    model.SetDouble(SV_CUT_FILL, DoubleC(0.0, true));
    ASSERT_TRUE(model.StorePointResult(third));
    const std::vector<std::string> lines = Read(third);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "_CutFill 10 0 Fill"), lines.end());
}

// Both cut/fill texts follow one rule: the stringline's from the design
// minus the measured height, the DTM check's from the measured minus the
// DTM height; on the design exactly both say "Fill".
TEST_F(RoadRecordsTest, CutAboveTheDesignFillOnItAndBelow)
{
    struct CaseT {
        double measuredAboveDesign;
        const char* text;
    } cases[] = {{0.25, "_CutFill 10 0 Cut"}, {0.0, "_CutFill 10 0 Fill"}, {-0.25, "_CutFill 10 0 Fill"}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.measuredAboveDesign);
        StringlineModelC stringline;
        stringline.SetDouble(SV_CUT_FILL, DoubleC(-c.measuredAboveDesign, true));
        DtmModelC dtm;
        dtm.SetDouble(SV_DTM_HDIFF, DoubleC(c.measuredAboveDesign, true));
        for (SetoutModelC* model : {static_cast<SetoutModelC*>(&stringline), static_cast<SetoutModelC*>(&dtm)}) {
            const ODM::DbPointResultRefC point = NewPoint();
            ASSERT_TRUE(model->StorePointResult(point));
            const std::vector<std::string> lines = Read(point);
            EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(c.text)), lines.end())
                << (model == &dtm ? "DTM check" : "stringline");
        }
    }
}

// The second DTM's keys go into the block of the set-out type's points.
TEST_F(RoadRecordsTest, TheSecondDtmSharesThePointsBlock)
{
    const ODM::DbPointResultRefC point = NewPoint();
    StringlineModelC model;
    model.SetStr(SV_SL_NAME, StrC(StringC(u"LE"), true));
    model.Set2ndDtmActive(true);
    model.SetDouble(SV_DTM2_HEIGHT, DoubleC(12.5, true));
    model.SetStr(SV_DTM2_NAME, StrC(StringC(u"Ground"), true));
    GradeC ratio;
    ratio = 0.25;
    model.SetGrade(SV_DTM2_FLOW_RATIO, ratio);
    ASSERT_TRUE(model.StorePointResult(point));
    std::string name;
    // The stake offsets are valid zeros after every reset.
    const std::vector<std::string> expected = {"_2nd_DTM_FlRat 8 0 0.25", "_2nd_DTM_Height 8 1 12.5",
                                               "_2nd_DTM_Name 9 0 Ground", "_StakeHeightDiff 8 1 0",
                                               "_StakeOffset 8 1 0",      "_StrlineName 9 0 LE"};
    EXPECT_EQ(expected, Read(point, &name));
    EXPECT_EQ("WYMStringlinePoints", name);
}

// Switched-off fields: the slope record keeps no design point, the layer
// record no stake differences or defined chainage; the DTM record reads
// the centreline height back; the DTM header keeps no road job name.
TEST_F(RoadRecordsTest, SwitchedOffFieldsAreNeitherWrittenNorRead)
{
    const ODM::DbPointResultRefC point = NewPoint();
    Begin();
    {
        DbSlopePointsAccessorC slope;
        slope.AttachPointResult(point.operator->());
        slope.SetDesignPointEasting(1);
        slope.SetDesignPointNorthing(2);
        slope.SetDesignPointOrthoHeight(3);
        slope.SetDesignPointEllHeight(4);
        slope.SetCentreLineHeight(5);
        EXPECT_EQ(0.0, slope.GetCentreLineHeight() - 5);
        EXPECT_EQ(0.0, slope.GetDesignPointEasting());
        DbLayerPointsAccessorC layer;
        layer.AttachPointResult(point.operator->());
        layer.SetStakeDiff3D(6);
        layer.SetDefinedChainage(7);
        layer.SetDesignPointEllHeight(8);
        DbDTMPointsAccessorC dtm;
        dtm.AttachPointResult(point.operator->());
        EXPECT_EQ(5.0, dtm.GetCentreLineHeight()) << "read back";
        dtm.SetCurrentChainage(9);
        EXPECT_EQ(0.0, dtm.GetCurrentChainage());
    }
    m_transaction.Checkpoint();
    Commit();
    const std::vector<std::string> expected = {"_CLineHeight 8 1 5", "_DesPtEllHeight 8 1 8"};
    EXPECT_EQ(expected, Read(point));

    Begin();
    ODM::DbApplicationC* application = NewApplication();
    DbDTMHeaderAccessorC header;
    header.AttachApplSettings(application);
    header.InitDefaults();
    EXPECT_EQ(std::u16string(u""), header.GetRoadJobName());
    ODM::DbVariantC value;
    EXPECT_FALSE(header.GetVariant(DbHeaderAccessorBaseC::c_szKEY_ROAD_JOB_NAME, value));
    EXPECT_EQ(std::u16string(u"DTMTask"), header.GetDTMTask());
    EXPECT_EQ(std::string("Stake Centerline"), header.GetSetoutType());
    // Another type's header on the same settings: the block keeps its
    // first name, the shared keys their last values.
    DbStringlineHeaderAccessorC stringline;
    stringline.AttachApplSettings(application);
    stringline.SetSetoutType("Stake Stringline");
    stringline.SetStringlineName(u"RE");
    EXPECT_EQ(std::string("Stake Stringline"), header.GetSetoutType());
    EXPECT_EQ(std::u16string(u"RE"), stringline.GetStringlineName());
    EXPECT_EQ(std::u16string(u"DTMTask"), header.GetDTMTask());
    Commit();
}

TEST_F(RoadRecordsTest, TextsOf255And256CharactersAndAccessorsWithoutABlock)
{
    const ODM::DbPointResultRefC point = NewPoint();
    Begin();
    // The record with its raw number setter.
    struct RawC : DbStringlinePointsAccessorC {
        void SetLength(const char* key, double value) { SetNumber(key, value, Q_LENGTH); }
    } record;
    record.AttachPointResult(point.operator->());
    const std::u16string longest(255, u'x');
    record.SetStringlineName(longest.c_str());
    EXPECT_EQ(longest, record.GetStringlineName());
    const std::u16string tooLong(256, u'y');
    try {
        record.SetStringlineName(tooLong.c_str());
        ADD_FAILURE() << "256 characters stored";
    } catch (const ODM::DbErrorC& error) {
        EXPECT_EQ(20022, static_cast<long>(error.GetKind()));
    }
    EXPECT_EQ(longest, record.GetStringlineName()) << "the old text stays";
    const char16_t* kept = record.GetStringlineName();
    (void)record.GetCentreLineHeight();
    EXPECT_EQ(longest, kept) << "a number read keeps the text";
    // A number under a text's key reads as the empty text.
    record.SetLength("_StrlineName", 1.0);
    EXPECT_EQ(std::u16string(u""), record.GetStringlineName());
    Commit();

    // The header blocks of a run: the slope header's and the stringline
    // header's texts, each kept at 255 characters, refused at 256, and
    // read back whole from the job once committed.
    using SlopeText = std::pair<void (DbSlopeHeaderAccessorC::*)(const char16_t*),
                                const char16_t* (DbSlopeHeaderAccessorC::*)() const>;
    const SlopeText slopeTexts[] = {
        {&DbSlopeHeaderAccessorC::SetSecondLineName, &DbSlopeHeaderAccessorC::GetSecondLineName},
        {&DbSlopeHeaderAccessorC::SetHingeName, &DbSlopeHeaderAccessorC::GetHingeName},
        {&DbSlopeHeaderAccessorC::SetSlopeTask, &DbSlopeHeaderAccessorC::GetSlopeTask},
        {&DbSlopeHeaderAccessorC::SetRoadJobName, &DbSlopeHeaderAccessorC::GetRoadJobName},
    };
    Begin();
    ODM::DbApplicationC* application = NewApplication();
    const ODM::DbApplicationRefC run(application);
    DbSlopeHeaderAccessorC slope;
    slope.AttachApplSettings(application);
    DbStringlineHeaderAccessorC stringline;
    stringline.AttachApplSettings(application);
    for (std::size_t i = 0; i < std::size(slopeTexts); ++i) {
        const auto [set, get] = slopeTexts[i];
        const std::u16string kept(255, static_cast<char16_t>(u'a' + i));
        (slope.*set)(kept.c_str());
        try {
            (slope.*set)(tooLong.c_str());
            ADD_FAILURE() << "256 characters stored in slope text " << i;
        } catch (const ODM::DbErrorC& error) {
            EXPECT_EQ(20022, static_cast<long>(error.GetKind())) << i;
        }
        EXPECT_EQ(kept, (slope.*get)()) << i;
    }
    stringline.SetStringlineName(longest.c_str());
    try {
        stringline.SetStringlineTask(tooLong.c_str());
        ADD_FAILURE() << "256 characters stored in the stringline task";
    } catch (const ODM::DbErrorC& error) {
        EXPECT_EQ(20022, static_cast<long>(error.GetKind()));
    }
    m_transaction.Checkpoint();
    Commit();
    m_transaction.Begin(true, false);
    DbSlopeHeaderAccessorC slopeAgain;
    slopeAgain.AttachApplSettings(run.operator->());
    for (std::size_t i = 0; i < std::size(slopeTexts); ++i) {
        EXPECT_EQ(std::u16string(255, static_cast<char16_t>(u'a' + i)), (slopeAgain.*slopeTexts[i].second)())
            << "slope text " << i << " from the job";
    }
    DbStringlineHeaderAccessorC stringlineAgain;
    stringlineAgain.AttachApplSettings(run.operator->());
    EXPECT_EQ(longest, stringlineAgain.GetStringlineName());
    EXPECT_EQ(std::u16string(u""), stringlineAgain.GetStringlineTask()) << "the refused text left nothing";
    m_transaction.Abort();

    DbPointsAccessorC unattached;
    try {
        unattached.InitDefaults();
        ADD_FAILURE() << "defaults written without a block";
    } catch (const ODM::DbErrorC& error) {
        EXPECT_EQ(20003, static_cast<long>(error.GetKind()));
    }
}

// In a caller's transaction the store writes into it and neither
// checkpoints nor commits: the caller's abort leaves nothing.
TEST_F(RoadRecordsTest, AStoreInACallersTransactionWritesNothingOfItsOwn)
{
    const ODM::DbPointResultRefC point = NewPoint();
    StringlineModelC model;
    Fill(model);
    Begin();
    ASSERT_TRUE(model.StorePointResult(point));
    m_transaction.Abort();
    EXPECT_EQ(std::vector<std::string>{}, Read(point));

    Begin();
    ASSERT_TRUE(model.StorePointResult(point));
    Commit();
    EXPECT_EQ(21u, Read(point).size()) << "the caller's commit writes it";
}

// Killed at every file call of a store, the job keeps the point's record
// whole or not at all, and whole once the store returned.
TEST_F(RoadRecordsTest, AStoreKilledAnywhereLeavesItsRecordWholeOrAbsent)
{
    const ODM::DbPointResultRefC point = NewPoint();
    Begin();
    const unsigned long pointId = point->GetUniqueId();
    Commit();
    m_database->Close();
    m_database.reset();
    enum : std::int32_t { kStored = 1 };
    const auto open = [this] {
        auto database = std::make_unique<ODM::DbDatabaseC>("Road");
        database->UseConnection(&m_connection);
        database->Open("Road", ODM::AS_Read_Write);
        return database;
    };
    // Every run starts from the job as it was before the store.
    const std::filesystem::path base = m_dir.path() / "base";
    std::filesystem::copy(m_work, base, std::filesystem::copy_options::recursive);
    TestSupport::KillSweep sweep(m_work);
    sweep.before([&] {
             std::filesystem::remove_all(m_work);
             std::filesystem::copy(base, m_work, std::filesystem::copy_options::recursive);
         })
        .quickOnRequest(12);
    long absent = 0, whole = 0;
    const auto writer = [&] {
        m_database = open();
        ODM::DbTransactionC reading;
        reading.Begin(false, true);
        const ODM::DbPointResultRefC stored = ODM::DbPointResultExtentC(m_database.get(), true).CreateRefForUniqueId(pointId);
        reading.Commit();
        StringlineModelC model;
        Fill(model);
        const bool done = model.StorePointResult(stored);
        TestSupport::KillSweep::note(kStored, done ? 1 : 0);
        m_database.reset();
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        m_database = open();
        const std::size_t keys =
            Read(ODM::DbPointResultExtentC(m_database.get(), true).CreateRefForUniqueId(pointId)).size();
        m_database.reset();
        EXPECT_TRUE(keys == 0 || keys == 21) << keys << " keys";
        if (run.last(kStored) == 1) {
            EXPECT_EQ(21u, keys) << "acknowledged, then lost";
        }
        (keys == 0 ? absent : whole) += 1;
        return true;
    };
    const TestSupport::KillSweep::Run counted = sweep.sweep(writer, check);
    EXPECT_GT(counted.calls.size(), 0u);
    EXPECT_GT(absent, 0) << "no kill before the commit";
    m_database = open();
}

} // namespace WymRoadRecordsTests
