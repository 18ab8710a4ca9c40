// The entry page of a single stake point on the headless screen: the
// offset, station and height difference typed go into the stake-out model,
// CONT stakes the point they give and keeps them in the temporary archive
// 10010/8 (bytes by hand); another task starts from 0; an empty point id is
// refused with message 66.
#include "REF_GPS_ConfigModel.h"
#include "REF_GPS_RefLineAppl.h"
#include "REF_GPS_StakeoutController.h"
#include "REF_GPS_StakeoutModel.h"
#include "REF_RefLineModel.h"
#include "REF_StakeOffset.h"

#include "STO_CrsKinds.h"

#include "StoArchiveBytes.h"
#include "TestSupport.h"
#include "RefScreen.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Cpi/CPI_Archive.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_SpatialReference.h"
#include "SDI_GPSMeasData.h"
#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_Keys.h"
#include "utilkit/UTL_Format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace RefStakeOffsetScreenTests {

namespace RG = REF::GPS;
using Step = REF::RefLineApplC::StepT;

int32_t g_entryTask = REF::RefLineModelC::TASK_STAKE_LINE;
STO::YesNoT g_editHeight = STO::NO;

// The application whose definition gives the screens' line for the task
// of the test.
class RefEntryProbeC : public REF::TEST::ProbeApplC {
protected:
    void Configure(RG::ConfigModelC& settings) override
    {
        settings.REF::ConfigModelC::SetEditHeight(g_editHeight);
        settings.SetConfigLoaded(true); // these settings stand for the configuration set's
    }
    void Define(REF::RefLineModelC& model) override
    {
        model.SetTask(g_entryTask);
        model.SetDefinedLine(REF::TEST::screenLine());
    }
};

class StakeOffsetScreenTest : public REF::TEST::ScreenFixture {
protected:
    void TearDown() override
    {
        g_entryTask = REF::RefLineModelC::TASK_STAKE_LINE;
        g_editHeight = STO::NO;
        ScreenFixture::TearDown();
    }
    RefEntryProbeC* OpenEntry() { return OpenPastDefinition(new RefEntryProbeC, Step::STEP_STAKE_OFFSETS); }
    // S1 typed: offset 2, station 40 and the height line's value; CONT
    // goes on to the stake-out.
    RG::StakeoutControllerC* StakeS1(RefEntryProbeC& app, const char* height)
    {
        Type("S1");
        Press({GUI::KEY_ENTER});
        Type("2");
        Press({GUI::KEY_ENTER});
        Type("40");
        Press({GUI::KEY_ENTER});
        Type(height);
        Press({GUI::KEY_ENTER, GUI::KEY_F1});
        EXPECT_EQ(app.GetActiveControllerID(), Step::STEP_STAKEOUT);
        return dynamic_cast<RG::StakeoutControllerC*>(app.GetController(Step::STEP_STAKEOUT));
    }
    // The receiver gives the local grid position N, E, H.
    static void StandAtGrid(RG::StakeoutControllerC& stakeout, double north, double east, double height)
    {
        SDI::PositionC here;
        here.SetCRS(SDI::CoordinateReferenceSystemC(STO::SYSTEM_GRID, STO::DATUM_LOCAL, STO::HEIGHT_ORTHOMETRIC));
        here.SetCoords(SDI::CoordinatePointC(north, east, height));
        GUI::PresentationLoopC::AdvanceTime(STO::StakeoutControllerC::REFRESH_PERIOD);
        stakeout.GetModel()->SetPosition(here);
        GUI::PresentationLoopC::ProcessPending();
    }
};

// The archive bytes of kept entries: four doubles, the follow flag, the task.
std::vector<unsigned char> entryBytes(std::initializer_list<std::initializer_list<unsigned char>> doubles,
                                      unsigned char task)
{
    std::vector<unsigned char> bytes;
    for (const auto& value : doubles) {
        STO::TEST::stoPutDouble(bytes, value);
    }
    bytes.insert(bytes.end(), {0x04, 0x01});                   // follows, 8-bit
    bytes.insert(bytes.end(), {0x08, task, 0x00, 0x00, 0x00}); // task, 32-bit
    return bytes;
}

TEST_F(StakeOffsetScreenTest, AnEnteredPointIsStakedAndKept)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({}));
    RefEntryProbeC* app = OpenEntry();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(Shown("Offset"), "0.000 m");
    Type("S1");
    Press({GUI::KEY_ENTER});
    Type("2");
    Press({GUI::KEY_ENTER});
    Type("40");
    Press({GUI::KEY_ENTER});
    Type("0.5");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    ASSERT_EQ(app->GetActiveControllerID(), Step::STEP_STAKEOUT);
    const RG::StakeoutModelC* model = app->GetStakeoutModel();
    EXPECT_EQ(UTL::NarrowToUtf8(model->GetStakePtId().View()), "S1");
    // numpy as in REF_StakeoutPointTest: A + 40 u + 2 r, the start's height
    // (setting 1) plus 0.5.
    EXPECT_NEAR(model->GetStakePos().GetCoords().GetOrd2(), 1025.6, 1e-9);
    EXPECT_NEAR(model->GetStakePos().GetCoords().GetOrd1(), 2030.8, 1e-9);
    EXPECT_NEAR(model->GetStakePos().GetCoords().GetOrd3(), 100.5, 1e-9);

    CPI::TemporaryArchiveC kept(10010, 8);
    ASSERT_TRUE(kept.Load());
    unsigned long version = 0;
    ASSERT_TRUE(kept.GetVersionNumber(&version));
    EXPECT_EQ(version, 1u);
    EXPECT_EQ(STO::TEST::stoArchiveData(kept),
              entryBytes({{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40},  // offset 2
                          {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x44, 0x40},  // station 40
                          {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F},  // height difference 0.5
                          {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}, // design height 0
                         2));
}

// Entries kept for another task are not taken: the page starts from 0 and
// keeps that at once for its own task.
TEST_F(StakeOffsetScreenTest, AnotherTasksEntriesStartFromZero)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({}));
    ASSERT_TRUE(REF::StoreStakeEntries({3.0, 25.0, 1.0, 0.0, true, REF::RefLineModelC::TASK_STAKE_ARC}));
    RefEntryProbeC* app = OpenEntry();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->GetStakeoutModel()->GetStation(), 0.0);
    EXPECT_EQ(Shown("Station"), "0.000 m");
    const REF::StakeEntriesT kept = REF::LoadStakeEntries();
    EXPECT_EQ(kept.task, REF::RefLineModelC::TASK_STAKE_LINE);
    EXPECT_EQ(kept.station, 0.0);

    // The same task again: the entries are taken.
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_TRUE(REF::StoreStakeEntries({3.0, 25.0, 1.0, 0.0, true, REF::RefLineModelC::TASK_STAKE_LINE}));
    app = OpenEntry();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->GetStakeoutModel()->GetStation(), 25.0);
    EXPECT_EQ(Shown("Offset"), "3.000 m");
}

// Kept entries damaged on the drive are not taken as values: the page starts
// from 0 as without entries, and the message log says they were lost and why.
TEST_F(StakeOffsetScreenTest, DamagedKeptEntriesAreReportedAndNotTaken)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({}));
    ASSERT_TRUE(REF::StoreStakeEntries({3.0, 25.0, 1.0, 0.0, true, REF::RefLineModelC::TASK_STAKE_LINE}));
    const std::filesystem::path file = std::string(BSS::HAL::PathMapC::getRamDiskPath()) + "System/temp.afg";
    std::vector<std::uint8_t> bytes = TestSupport::readBytes(file);
    // The entries' record: sync bytes, application 10010 (0x271A), part 8.
    const std::vector<std::uint8_t> head{0x9C, 0xAE, 0x1A, 0x27, 0, 0, 8, 0, 0, 0};
    const auto record = std::search(bytes.begin(), bytes.end(), head.begin(), head.end());
    ASSERT_NE(record, bytes.end());
    record[18 + 1 + 6] ^= 0x10; // the offset's double: 3 becomes 6
    TestSupport::writeBytes(file, bytes);

    const REF::StakeEntriesT kept = REF::LoadStakeEntries();
    EXPECT_EQ(kept.offset, 0.0);
    EXPECT_EQ(kept.station, 0.0);
    EXPECT_TRUE(Shows("Stake entries not read: the record's data checksum is wrong"))
        << ::testing::PrintToString(Messages());
}

// Oriented along the reference (orientation 6) the differences to S1 are
// taken along and across the line; standing still, the height is that of
// the antenna set up for static points. Independent numbers: the line's
// unit vector u = (0.6, 0.8) and its right normal r = (0.8, -0.6) (E, N);
// from (E 1020, N 2030) to S1 (E 1025.6, N 2030.8) is 4 along u and 4
// along r, 32^0.5 m.
TEST_F(StakeOffsetScreenTest, TheStakeoutIsOrientedAlongTheLine)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({}));
    RefEntryProbeC* app = OpenEntry();
    ASSERT_NE(app, nullptr);
    RG::StakeoutModelC* model = app->GetStakeoutModel();
    ASSERT_NE(model->GetConfigModel(), nullptr);
    model->GetConfigModel()->SetOrientation(STO::GPS::ORI_LINE_STORE);
    RG::StakeoutControllerC* stakeout = StakeS1(*app, "0.5");
    ASSERT_NE(stakeout, nullptr);

    StandAtGrid(*stakeout, 2030.0, 1020.0, 105.0);
    ASSERT_TRUE(model->GetOriAngle().IsValid());
    EXPECT_NEAR(model->GetOriAngle().GetValue(), std::atan2(0.6, 0.8), 1e-9) << "the line's azimuth";
    ASSERT_TRUE(model->GetDeltaDist().IsValid());
    EXPECT_NEAR(model->GetDeltaDist().GetValue(), std::sqrt(32.0), 1e-9);
    ASSERT_TRUE(model->GetDeltaLength().IsValid());
    EXPECT_NEAR(model->GetDeltaLength().GetValue(), 4.0, 1e-9);
    ASSERT_TRUE(model->GetDeltaCross().IsValid());
    EXPECT_NEAR(model->GetDeltaCross().GetValue(), 4.0, 1e-9);
    // Moving: the height as measured. S1 is 100 + 0.5 high.
    EXPECT_NEAR(model->GetDeltaHt().GetValue(), -4.5, 1e-6);
    EXPECT_NEAR(model->GetCurrentHeightAboveRef().GetValue(), 5.0, 1e-6);

    // Ready, with the static set-up 0.5 m higher than the antenna measured
    // with: the position is taken 0.5 m lower, for the difference and for
    // the height above the line alike.
    SDI::GPSAntHeightC measuredWith, setUp;
    measuredWith.SetHeight(1.5f, true);
    setUp.SetHeight(2.0f, true);
    SDI::GPSMeasDataC data;
    data.SetAntHeight(measuredWith);
    model->SetMeasData(data);
    model->SetStaticAntHeight(setUp);
    stakeout->SetSurveyState(GBL::SS_Ready);
    StandAtGrid(*stakeout, 2030.0, 1020.0, 105.0);
    ASSERT_TRUE(model->GetDeltaHt().IsValid());
    EXPECT_NEAR(model->GetDeltaHt().GetValue(), -4.0, 1e-6);
    EXPECT_NEAR(model->GetCurrentHeightAboveRef().GetValue(), 4.5, 1e-6);
    EXPECT_NEAR(model->GetCurrentStation().GetValue(), 36.0, 1e-9) << "the plan position stays";
}

// With edit height yes the design height typed on the entry page is what
// the height difference is taken to, whatever the line's height there.
TEST_F(StakeOffsetScreenTest, ATypedDesignHeightDrivesTheHeightDifference)
{
    g_editHeight = STO::YES;
    ASSERT_NO_FATAL_FAILURE(MakeJob({}));
    RefEntryProbeC* app = OpenEntry();
    ASSERT_NE(app, nullptr);
    RG::StakeoutControllerC* stakeout = StakeS1(*app, "103");
    ASSERT_NE(stakeout, nullptr);
    const RG::StakeoutModelC* model = app->GetStakeoutModel();
    EXPECT_EQ(model->GetDesignHeight(), 103.0);
    EXPECT_EQ(stakeout->REF::StakeoutControllerC::GetHeightSource(), REF::StakeoutControllerC::HS_MANUAL);
    EXPECT_TRUE(model->GetManualDesignHeight().IsValid());
    EXPECT_EQ(model->GetManualDesignHeight().GetValue(), 103.0);
    StandAtGrid(*stakeout, 2030.0, 1020.0, 105.0);
    ASSERT_TRUE(model->GetDeltaHt().IsValid());
    EXPECT_NEAR(model->GetDeltaHt().GetValue(), -2.0, 1e-6);
}

// Edit height yes, heights between the ends (100 at station 0, 110 at 100):
// entering a station puts the line's height there into the height line, so
// CONT stakes at that height and it keeps following; a height the user
// enters stays whatever station follows, and is kept as no longer following.
TEST_F(StakeOffsetScreenTest, TheDesignHeightFollowsTheStationUntilOneIsEntered)
{
    g_editHeight = STO::YES;
    struct CaseT {
        const char* name;
        const char* height; // entered after the station, or none
        double designHeight;
        bool follows;
    };
    const CaseT cases[] = {
        {"station only", nullptr, 104.0, true},
        {"height entered, then another station", "103", 103.0, false},
    };
    ASSERT_NO_FATAL_FAILURE(MakeJob({}));
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        RefEntryProbeC* app = OpenEntry();
        ASSERT_NE(app, nullptr);
        RG::StakeoutModelC* model = app->GetStakeoutModel();
        model->GetRefLineModel()->GetConfiguration()->SetHeightSetting(REF::ConfigModelC::HS_INTERPOLATED);
        Type("S2");
        Press({GUI::KEY_ENTER});
        Type("0");
        Press({GUI::KEY_ENTER});
        Type("40");
        Press({GUI::KEY_ENTER});
        if (c.height != nullptr) {
            Type(c.height);
            Press({GUI::KEY_ENTER, GUI::KEY_CURSOR_UP});
            const GUI::BaseDialogC* page = app->GetController(Step::STEP_STAKE_OFFSETS)->GetDialog(0);
            ASSERT_NE(page->GetFocusCtrl(), nullptr);
            ASSERT_EQ(page->GetFocusCtrl()->GetId(), REF::StakeOffsetDialogC::LINE_STATION);
            Type("60");
            Press({GUI::KEY_ENTER});
        }
        Press({GUI::KEY_F1});
        ASSERT_EQ(app->GetActiveControllerID(), Step::STEP_STAKEOUT);
        EXPECT_EQ(model->GetDesignHeight(), c.designHeight);
        EXPECT_EQ(model->GetManualDesignHeight().GetValue(), c.designHeight);
        const REF::StakeEntriesT kept = REF::LoadStakeEntries();
        EXPECT_EQ(kept.designHeight, c.designHeight);
        EXPECT_EQ(kept.heightFollows, c.follows);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

} // namespace RefStakeOffsetScreenTests
