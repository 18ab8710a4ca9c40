// The grid stake-out of the reference line application on the headless
// screen: the grid definition page fills the grid of the stake-out model
// and keeps its pattern and id mode; the grid stake-out then stakes the
// grid points by station and offset, F4 to the next station and F5 to the
// next row, each point named by its station and offset; leaving the grid
// stake-out goes back to the grid definition.
#include "REF_GPS_ConfigModel.h"
#include "REF_GPS_RefLineAppl.h"
#include "REF_GPS_StakeoutController.h"
#include "REF_GPS_StakeoutModel.h"
#include "REF_GridDefinition.h"
#include "REF_RefLineModel.h"

#include "RefScreen.h"

#include "Cpi/CPI_Archive.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_SpatialReference.h"
#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_Keys.h"
#include "utilkit/UTL_Format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace RefGridScreenTests {

namespace RG = REF::GPS;
using Step = REF::RefLineApplC::StepT;

// The application whose definition gives the line from (E 1000, N 2000)
// to (E 1060, N 2080) for a grid task.
class RefGridProbeC : public REF::TEST::ProbeApplC {
protected:
    void Define(REF::RefLineModelC& model) override
    {
        model.SetTask(REF::RefLineModelC::TASK_GRID_LINE);
        model.SetDefinedLine(REF::TEST::screenLine());
    }
};

class GridStakeoutScreenTest : public REF::TEST::ScreenFixture {
protected:
    // The application on its grid definition step.
    RefGridProbeC* OpenGridDefinition() { return OpenPastDefinition(new RefGridProbeC, Step::STEP_GRID_DEFINITION); }
    static std::string PointId(RefGridProbeC& app)
    {
        return UTL::NarrowToUtf8(app.GetStakeoutModel()->GetPointId().View());
    }
};

TEST_F(GridStakeoutScreenTest, TheGridIsDefinedThenWalkedByItsKeys)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({}));
    RefGridProbeC* app = OpenGridDefinition();
    ASSERT_NE(app, nullptr);
    RG::StakeoutModelC* model = app->GetStakeoutModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetGridPattern(), REF::StakeoutModelC::GP_BACK_AND_FORTH) << "without archive";
    EXPECT_EQ(model->GetGridPointIdMode(), REF::StakeoutModelC::GID_STATION_OFFSET);
    // The first line is the start station: 5 m.
    Type("5");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    EXPECT_EQ(model->GetGridStartStation(), 5.0);
    ASSERT_EQ(app->GetActiveControllerID(), Step::STEP_GRID_STAKEOUT);
    auto* stakeout = dynamic_cast<RG::StakeoutControllerC*>(app->GetController(Step::STEP_GRID_STAKEOUT));
    ASSERT_NE(stakeout, nullptr);
    EXPECT_EQ(PointId(*app), "+5.00 +0.00");
    // u = (0.6, 0.8): station 5 is (1003, 2004).
    EXPECT_NEAR(model->GetStakePos().GetCoords().GetOrd2(), 1003.0, 1e-9);
    EXPECT_NEAR(model->GetStakePos().GetCoords().GetOrd1(), 2004.0, 1e-9);
    EXPECT_NEAR(model->GetStakePos().GetCoords().GetOrd3(), 100.0, 1e-9) << "the start's height (setting 1)";

    stakeout->SetSurveyState(GBL::SS_Ready); // the receiver gives positions
    EXPECT_TRUE(stakeout->GetFunctionKey(GUI::FK_F4)->IsDefined());
    EXPECT_TRUE(stakeout->GetFunctionKey(GUI::FK_F5)->IsDefined());
    Press({GUI::KEY_F4});
    EXPECT_EQ(PointId(*app), "+15.00 +0.00");
    Press({GUI::KEY_F4});
    EXPECT_EQ(PointId(*app), "+25.00 +0.00");
    Press({GUI::KEY_F5});
    EXPECT_EQ(PointId(*app), "+5.00 +10.00") << "back and forth from the last stored station";
    // Station 5, offset 10 to the right: (1003 + 8, 2004 - 6).
    EXPECT_NEAR(model->GetStakePos().GetCoords().GetOrd2(), 1011.0, 1e-9);
    EXPECT_NEAR(model->GetStakePos().GetCoords().GetOrd1(), 1998.0, 1e-9);

    // Occupying: no grid keys.
    stakeout->UpdateDisplay(GBL::SS_Occupying);
    const FKDef* f4 = stakeout->GetFunctionKey(GUI::FK_F4);
    EXPECT_TRUE(f4 == nullptr || !f4->IsDefined());

    // Leaving the grid stake-out: the grid definition again.
    ASSERT_TRUE(stakeout->Close(GUI::EC_KEY_BACK, false));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(app->GetActiveControllerID(), Step::STEP_GRID_DEFINITION);
}

// The pattern and id mode shown are kept once a value changed in the configuration set archive of the
// application (part 5 for this receiver), pattern then id mode.
TEST_F(GridStakeoutScreenTest, ThePatternAndIdModeAreKeptWithAChange)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({}));
    RefGridProbeC* app = OpenGridDefinition();
    ASSERT_NE(app, nullptr);
    RG::StakeoutModelC* model = app->GetStakeoutModel();
    auto* grid = dynamic_cast<REF::DefGridControllerC*>(app->GetController(Step::STEP_GRID_DEFINITION));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(REF::DefGridControllerC::ArchivePart(), 5u) << "a GNSS receiver";
    model->SetGridPattern(REF::StakeoutModelC::GP_RESTART);
    model->SetGridPointIdMode(REF::StakeoutModelC::GID_RUNNING);
    grid->GetDialog(REF::DefGridControllerC::DLG_GRID)->RefreshControls();
    Type("20"); // the start station changed: the settings are written
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    EXPECT_EQ(model->GetGridStartStation(), 20.0);
    CPI::ConfigSetArchiveC kept(10010, 5);
    ASSERT_TRUE(kept.Load()) << "a changed value is written";
    unsigned long version = 0;
    ASSERT_TRUE(kept.GetVersionNumber(&version));
    EXPECT_EQ(version, 1u);
    std::uint16_t pattern = 9, idMode = 9;
    kept >> pattern >> idMode;
    EXPECT_EQ(pattern, 0);
    EXPECT_EQ(idMode, 1);
}

} // namespace RefGridScreenTests
