// The hidden-point application run from its command on the running
// firmware, beside the survey screen that proposes the point id: the
// measurement screen takes the auxiliary point from the job and the
// measured bearing and distance, F1 computes, and F1 on the results stores
// the point in the measurement job, read back through a connection of its
// own. Without an activated sensor the command refuses; without a
// receiver position the sun's azimuth is refused.
#include "GBL_HPntMeasurement.h"
#include "GBL_HPntResult.h"
#include "GBL_HiddenPtApplication.h"
#include "GblMeasuringFirmwareFixture.h"
#include "GblSurveyScreen.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "CVT_ActiveCoordSys.h"
#include "CVT_ControlPointPairSet.h"
#include "CVT_Ellipsoid.h"
#include "CVT_EllipsoidShape.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationParam.h"
#include "CVT_TransformationSet.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_SystemState.h"
#include "appframe/ABL_ValueLine.h"
#include "appframe/tests/AblPointStore.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using GBL::HiddenPtApplicationC;
using GBL::HPntMeasurementDlgC;

constexpr double kHpaDeg = std::numbers::pi / 180.0;

// UTM zone 32 on WGS84 without a datum shift.
CVT::TransformationSetC hpaUtm32()
{
    const CVT::EllipsoidC wgs(u"WGS84", CVT::EllipsoidShapeC::kWgs84SemiMajorAxis,
                              CVT::EllipsoidShapeC::kWgs84Flattening);
    CVT::TransverseMercatorPrjParamC tm;
    tm.SetPhi0(0);
    tm.SetLambda0(9 * kHpaDeg);
    tm.SetScale0(0.9996);
    tm.SetFalseE(500000);
    tm.SetFalseN(0);
    tm.SetZoneWidth(6 * kHpaDeg);
    const CVT::ProjectionC projection(u"UTM32", &tm);
    CVT::Helmert3dTrfParamC none;
    none.SetScale(1);
    none.SetModelKind(CVT::TrfModelAboutCoordinateOrigin);
    CVT::ControlPointPairSetC points;
    const CVT::TransformationC datum(u"datum", &none, points);
    return CVT::TransformationSetC(CVT::TransformationSetC::KindT(2), &wgs, nullptr, nullptr, &projection, &datum,
                                   nullptr, nullptr, u"UTM32", CVT::TransformationSetC::GeodeticDatumKindT(1),
                                   CVT::ResDistNone);
}

class GblHiddenPtApplicationTest : public GBL::TEST::MeasuringFirmwareTest {
protected:
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::SystemStateC::Instance()->SetSensorActivated(m_sensorWas);
        CVT::ActiveCoordSysC().Uninitialize();
        ABL::TEST::JobFixture::system().ClearJobs();
        GBL::TEST::MeasuringFirmwareTest::TearDown();
    }

    // The job with A, the survey screen proposing `id` in the survey
    // application, and the UTM zone as the active system.
    void prepare(const char16_t* id)
    {
        GBL::TEST::activateSurveyJob("HIDDEN");
        ODM::DbDatabaseC* job = ABL::TEST::JobFixture::system().GetMeasJobDatabase(false);
        ASSERT_NE(job, nullptr);
        (void)ABL::TEST::storeMeasurement(job, u"A", ABL::TEST::measuredAt(48.1 * kHpaDeg, 11.5 * kHpaDeg, 520.0), 1.0);
        auto* screen = dynamic_cast<GBL::SurveyControllerC*>(
            ABL::ControllerFactoryContainerC::Instance()->CreateController(GBL::SurveyControllerC::ID));
        ASSERT_NE(screen, nullptr);
        auto* survey = new GUI::ApplicationC;
        survey->SetType(GBL::HiddenPtModelC::APPL_SURVEY);
        ASSERT_TRUE(survey->AddController(GBL::HiddenPtModelC::SLOT_SURVEY_SCREEN, screen, true));
        ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(survey));
        GUI::PresentationLoopC::ProcessPending();
        screen->GetModel()->SetPointId(id, true);
        CVT::ActiveCoordSysC().SetActiveCoordinateSystem(hpaUtm32());
        m_sensorWas = ABL::SystemStateC::Instance()->IsSensorActivated();
    }
    // Runs command 10060 as the menu does, its tester first; the
    // application it made, or null.
    static HiddenPtApplicationC* run()
    {
        (void)ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(10060); // a refusal leaves no application
        GUI::PresentationLoopC::ProcessPending();
        return dynamic_cast<HiddenPtApplicationC*>(
            GUI::AppMgntC::Instance()->GetApplication(HiddenPtApplicationC::APPLICATION_TYPE));
    }

    bool m_sensorWas = false;
};

TEST_F(GblHiddenPtApplicationTest, ComputesAndStoresAPointByBearingAndDistance)
{
    ASSERT_NO_FATAL_FAILURE(prepare(u"HP1"));
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    GBL::HPntMeasurementCtrlC* measurement = app->GetMeasurement();
    ASSERT_NE(measurement, nullptr);
    HPntMeasurementDlgC& dialog = *measurement->GetMeasurementDialog();
    ABL::SelectChoice(dialog.GetLine(HPntMeasurementDlgC::LINE_METHOD), GBL::HPM_BearingDistance);
    auto* point = static_cast<ABL::DataManagementPointCtrlC*>(dialog.GetLine(HPntMeasurementDlgC::LINE_POINT_A));
    ASSERT_NE(point, nullptr);
    ASSERT_TRUE(point->SelectedPoint(u"A", false));
    ABL::ShowValue(dialog.GetLine(HPntMeasurementDlgC::LINE_BEARING_A), 0.7);
    ABL::ShowValue(dialog.GetLine(HPntMeasurementDlgC::LINE_DISTANCE_A), 35.0);
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_NE(app->GetResults(), nullptr) << "the computation opened the results";
    // The point of "TransverseMercatorProj -l 9 -k 0.9996" (see the
    // computation's test): A + 35 m along 0.7 rad less the convergence.
    const SDI::PositionC& p = app->GetHiddenPtModel()->GetHiddenPoint();
    EXPECT_NEAR(p.GetCoords().GetOrd1() / kHpaDeg, 48.100240742836505, 1e-8);
    EXPECT_NEAR(p.GetCoords().GetOrd2() / kHpaDeg, 11.50030272337464, 1e-8);

    GBL::TEST::pressKeys({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetApplication(HiddenPtApplicationC::APPLICATION_TYPE), nullptr)
        << "stored: the application closed";
    ABL::TEST::JobFixture::system().ClearJobs();
    GBL::TEST::FreshJobC job("HIDDEN");
    const std::vector<ODM::DbTechnicalPointRefC> points = ABL::TEST::pointsOf(job.database(), u"HP1", 32);
    ASSERT_EQ(points.size(), 1u);
    const ODM::DbApplicationRefC application = points.front()->GetCreatorApplication();
    ASSERT_FALSE(application.IsNull());
    EXPECT_EQ(std::u16string(application->GetApplId()), u"HiddenPoint");
    EXPECT_EQ(application->GetApplType(), 10061u);
    const SDI::PositionC stored = points.front()->GetPosition();
    EXPECT_NEAR(stored.GetCoords().GetOrd1() / kHpaDeg, 48.100240742836505, 1e-8);
    EXPECT_EQ(stored.GetCoordinateClass(), SDI::PositionC::CoordinateClassEnumT{35});
    EXPECT_EQ(stored.GetCoordinateSubClass(), SDI::PositionC::CoordinateSubClassEnumT{6});
}

TEST_F(GblHiddenPtApplicationTest, WithoutAnActivatedSensorTheCommandRefuses)
{
    ASSERT_NO_FATAL_FAILURE(prepare(u"HP2"));
    ABL::SystemStateC::Instance()->SetSensorActivated(false);
    EXPECT_EQ(run(), nullptr);
}

TEST_F(GblHiddenPtApplicationTest, WithoutAReceiverPositionTheSunAzimuthIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(prepare(u"HP3"));
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    GBL::HPntMeasurementCtrlC& measurement = *app->GetMeasurement();
    ABL::ShowValue(measurement.GetMeasurementDialog()->GetLine(HPntMeasurementDlgC::LINE_BEARING_A), 1.25);
    EXPECT_FALSE(measurement.TakeSunAzimuth(0));
    EXPECT_DOUBLE_EQ(app->GetHiddenPtModel()->GetSet(0).bearing, 1.25) << "the typed bearing stays";
}

} // namespace
