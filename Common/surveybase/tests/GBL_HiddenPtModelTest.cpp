// The hidden-point model: the configuration it shares, its private copy of
// a local grid, and the survey screen's point-id generator and survey model
// that it finds in the running survey application and never keeps past
// that screen's life.
#include "GBL_HiddenPtModel.h"
#include "GblMeasuringFirmwareFixture.h"
#include "GblSurveyScreen.h"

#include "CVT_Converter.h"
#include "CVT_Ellipsoid.h"
#include "CVT_EllipsoidShape.h"
#include "CVT_LocalGrid.h"
#include "appframe/ABL_IdGenerator.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

namespace {

using GBL::HiddenPtModelC;

TEST(GblHiddenPtModel, SharesItsConfigurationAndCopiesTheLocalGrid)
{
    auto* config = new GBL::HiddenPtConfigModelC;
    config->AddRef();
    {
        auto* model = new HiddenPtModelC(config);
        model->AddRef();
        EXPECT_EQ(model->GetConfigModel(), config);
        EXPECT_EQ(config->GetRefCount(), 2);
        EXPECT_EQ(model->GetMethod(), GBL::HPM_BearingDistance);
        EXPECT_EQ(model->GetLocalConverter(), nullptr);

        const double origin[] = {48.0 * std::numbers::pi / 180, 11.0 * std::numbers::pi / 180};
        {
            const CVT::EllipsoidC wgs(u"WGS84", CVT::EllipsoidShapeC::kWgs84SemiMajorAxis,
                                      CVT::EllipsoidShapeC::kWgs84Flattening);
            CVT::ConverterC grid;
            grid.InitializeFromTransformationSet(CVT::LocalGridSystem(wgs, origin[0], origin[1], 0.1));
            model->SetLocalConverter(&grid);
        } // the model's copy outlives the original
        ASSERT_NE(model->GetLocalConverter(), nullptr);
        SDI::PositionC at;
        at.SetCRS(SDI::CoordinateReferenceSystemC(SDI::CoordinateReferenceSystemC::CoordSystemKindT{2},
                                                  SDI::CoordinateReferenceSystemC::GeodeticDatumKindT{0},
                                                  SDI::CoordinateReferenceSystemC::HeightKindT{0}));
        at.SetCoords(SDI::CoordinatePointC(origin[0], origin[1], 0.0));
        SDI::PositionC local(at);
        model->GetLocalConverter()->Convert2LocalGridPosition(at, local);
        EXPECT_NEAR(local.GetCoords().GetOrd1(), 0.0, 1e-6);
        EXPECT_NEAR(local.GetCoords().GetOrd2(), 0.0, 1e-6);
        model->SetLocalConverter(nullptr);
        EXPECT_EQ(model->GetLocalConverter(), nullptr);
        (void)model->Release(); // the model goes, and with it its share of the configuration
    }
    EXPECT_EQ(config->GetRefCount(), 1);
    (void)config->Release();
}

class GblHiddenPtModelSurveyTest : public GBL::TEST::MeasuringFirmwareTest {
protected:
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::TEST::JobFixture::system().ClearJobs();
        GBL::TEST::MeasuringFirmwareTest::TearDown();
    }
};

TEST_F(GblHiddenPtModelSurveyTest, FindsTheSurveyScreensGeneratorAndModelOnlyWhileTheScreenLives)
{
    std::unique_ptr<HiddenPtModelC, void (*)(HiddenPtModelC*)> model(new HiddenPtModelC(nullptr),
                                                                     [](HiddenPtModelC* m) { (void)m->Release(); });
    model->AddRef();
    EXPECT_EQ(model->GetIdGenerator(), nullptr);
    EXPECT_EQ(model->GetSurveyModel(), nullptr);

    GBL::TEST::activateSurveyJob("hidden");
    auto* screen = dynamic_cast<GBL::SurveyControllerC*>(
        ABL::ControllerFactoryContainerC::Instance()->CreateController(GBL::SurveyControllerC::ID));
    ASSERT_NE(screen, nullptr);
    auto* survey = new GUI::ApplicationC;
    survey->SetType(HiddenPtModelC::APPL_SURVEY);
    ASSERT_TRUE(survey->AddController(HiddenPtModelC::SLOT_SURVEY_SCREEN, screen, true));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(survey));
    GUI::PresentationLoopC::ProcessPending();

    ASSERT_NE(screen->GetIdGenerator(), nullptr);
    EXPECT_EQ(model->GetIdGenerator(), screen->GetIdGenerator());
    EXPECT_EQ(model->GetSurveyModel(), screen->GetModel());

    // The screen closes: nothing of it is left in the model.
    ASSERT_TRUE(survey->DestroyController(HiddenPtModelC::SLOT_SURVEY_SCREEN));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(model->GetIdGenerator(), nullptr);
    EXPECT_EQ(model->GetSurveyModel(), nullptr);

    // A generator handed in is the caller's and is answered as it is.
    ABL::IdGeneratorC own(2, nullptr, nullptr);
    model->SetIdGenerator(&own);
    EXPECT_EQ(model->GetIdGenerator(), &own);
    model->SetIdGenerator(nullptr);
}

} // namespace
