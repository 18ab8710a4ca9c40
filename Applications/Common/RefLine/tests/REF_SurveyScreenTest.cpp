// Measuring relative to a line in the reference line application on the
// headless screen: the survey page relates each new position to the line,
// the activation makes the application record "ApplRefLine" (10011) with
// its settings record in the measurement job, and the keys lead back to the
// definition or on to staking.
#include "REF_DbApplSettingsAccessor.h"
#include "REF_GPS_ConfigModel.h"
#include "REF_GPS_RefLineAppl.h"
#include "REF_GPS_SurveyController.h"
#include "REF_RefLineModel.h"

#include "StoStakeScreen.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbVariant.h"
#include "GBL_MeasResults.h"
#include "GMP_Line.h"
#include "SDI_GPSMeasData.h"
#include "GMP_Point3D.h"
#include "GMP_SpatialReference.h"
#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <string>

namespace RefSurveyScreenTests {

namespace RG = REF::GPS;
using Step = REF::RefLineApplC::StepT;

// The application whose definition gives the line from (E 1000, N 2000,
// H 100) to (E 1060, N 2080, H 110) for measuring.
class RefSurveyProbeC : public RG::RefLineApplC {
protected:
    GUI::ControllerC* CreateDefinitionController() override
    {
        auto* settings = new RG::ConfigModelC;
        auto* model = new REF::RefLineModelC(settings);
        model->SetTask(REF::RefLineModelC::TASK_MEASURE_LINE);
        GMP::Point3DC start(1000.0, 2000.0, 100.0);
        GMP::Point3DC end(1060.0, 2080.0, 110.0);
        const GMP::RefCountPtrC<GMP::SpatialReferenceC> grid(new GMP::ProjectedCoordinateSystemC); // kinds 3, 1, 2
        EXPECT_EQ(start.SetSpatialReference(grid), GMP::S_OK);
        EXPECT_EQ(end.SetSpatialReference(grid), GMP::S_OK);
        model->SetDefinedLine(GMP::LineC(start, end));
        auto* definition = new GUI::ControllerC;
        (void)definition->SetModel(model); // takes the first reference
        (void)SetModel(model);
        return definition;
    }
};

class SurveyScreenTest : public STO::TEST::StakeScreenFixture {
protected:
    void TearDown() override
    {
        ABL::SystemStateC::Instance()->SetShowBeginPanel(true);
        StakeScreenFixture::TearDown();
    }
    RefSurveyProbeC* OpenSurvey()
    {
        ABL::SystemStateC::Instance()->SetShowBeginPanel(false);
        auto* app = new RefSurveyProbeC;
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_TRUE(app->GetController(Step::STEP_DEFINITION)->Close(GUI::EC_KEY_CONT, false));
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_EQ(app->GetActiveControllerID(), Step::STEP_SURVEY);
        return app;
    }
};

TEST_F(SurveyScreenTest, ThePageRelatesThePositionToTheLine)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({}));
    RefSurveyProbeC* app = OpenSurvey();
    auto* survey = dynamic_cast<RG::SurveyControllerC*>(app->GetController(Step::STEP_SURVEY));
    ASSERT_NE(survey, nullptr);

    survey->GetModel()->GetRefLineModel()->GetConfiguration()->SetHeightSetting(REF::ConfigModelC::HS_INTERPOLATED);
    // A local grid position, as numpy relates it to the line
    // (REF_SurveyCalculatorTest): station 50, offset 10, 2 m above the line.
    SDI::PositionC here;
    here.SetCRS(SDI::CoordinateReferenceSystemC(STO::SYSTEM_GRID, STO::DATUM_LOCAL, STO::HEIGHT_ORTHOMETRIC));
    here.SetCoords(SDI::CoordinatePointC(2034.0, 1038.0, 107.0));
    survey->GetModel()->SetPosition(here);
    GUI::PresentationLoopC::ProcessPending();
    const RG::SurveyModelC& model = *survey->GetModel();
    EXPECT_NEAR(model.GetStation().GetValue(), 50.0, 1e-6);
    EXPECT_NEAR(model.GetOffset().GetValue(), 10.0, 1e-6);
    EXPECT_NEAR(model.GetRemaining().GetValue(), 50.0, 1e-6);
    EXPECT_NEAR(model.GetHeightDifference().GetValue(), 2.0, 1e-6);
    EXPECT_NE(Shown("Offset").find("10.000"), std::string::npos) << Screen().Dump();
    EXPECT_NE(Shown("Station").find("50.000"), std::string::npos) << Screen().Dump();
    EXPECT_NE(Shown("Distance t").find("10.196"), std::string::npos) << Screen().Dump();

    // Ready to occupy with the antenna set up 0.5 m higher than the one the
    // receiver measured with: the position is taken 0.5 m lower.
    SDI::GPSAntHeightC measuredWith, setUp;
    measuredWith.SetHeight(1.5f, true);
    setUp.SetHeight(2.0f, true);
    SDI::GPSMeasDataC data;
    data.SetAntHeight(measuredWith);
    survey->GetModel()->SetMeasData(data);
    survey->GetModel()->SetStaticAntHeight(setUp);
    survey->SetSurveyState(GBL::SS_Ready);
    survey->GetModel()->SetPosition(here);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_NEAR(model.GetHeightDifference().GetValue(), 1.5, 1e-6);
    EXPECT_NEAR(model.GetStation().GetValue(), 50.0, 1e-6) << "the plan position stays";

    // The application record of the points measured here, with its settings.
    const ODM::DbApplicationRefC application = survey->GetMeasResults()->GetApplication();
    ASSERT_FALSE(application.IsNull());
    {
        ABL::TransactionManagerC reading;
        reading.Begin(false, true);
        EXPECT_EQ(std::u16string(application->GetApplId()), u"ApplRefLine");
        EXPECT_EQ(application->GetApplType(), 10011u);
        REF::DbApplSettingsAccessorC settings;
        settings.AttachApplSettings(application.Ptr());
        ODM::DbVariantC length;
        EXPECT_TRUE(settings.GetVariant("_LineLength", length));
        EXPECT_NEAR(length.GetDoubleVal(), 100.0, 1e-9);
        reading.Commit();
    }

    // F5 goes on to staking: the stake point entry page.
    survey->SetSurveyState(GBL::SS_Ready);
    Press({GUI::KEY_F5});
    EXPECT_EQ(app->GetActiveControllerID(), Step::STEP_STAKE_OFFSETS);
}

} // namespace RefSurveyScreenTests
