// Staking relative to a line and to an arc end to end on the replayed
// baseline (RefReplayJob.h): the reference is laid around the independent
// solution of the recordings in the job's UTM grid; the point typed on the
// entry page is staked, F1 occupies, stops and stores it through the
// stake-out's store, and a fresh connection to the job finds the point with
// its "RefLineStakeoutResult" under the application "ApplRefLine" (single
// points, 10012): the typed station and offset, and the station and offset
// the page showed when it stopped, which hold those of the independent
// solution (numbers below) within 2 cm. The map then shows the stored point.
#include "REF_GPS_RefLineAppl.h"
#include "REF_GPS_StakeoutController.h"
#include "REF_RefLineModel.h"

#include "RefProbeAppl.h"
#include "RefReplayJob.h"
#include "StoUtmOfCartesian.h"
#include "SurveyReplayFixture.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbPointResultExtent.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbVariant.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "GMP_CircularArc.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_SpatialReference.h"
#include "SDI_GPSMeasData.h"
#include "appframe/ABL_MapDialog.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"
#include "utilkit/UTL_Format.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace RefStakeoutEndToEndTests {

namespace RG = REF::GPS;
using Step = REF::RefLineApplC::StepT;
using Model = REF::RefLineModelC;

// The epoch the reference is laid at: its points are placed from the
// independent solution there (northing, easting offsets in metres).
constexpr std::size_t c_laidAt = 12;
// The line from (N -20, E -10) to (N 25, E 30).
constexpr std::array<double, 4> c_line{-20.0, -10.0, 25.0, 30.0};
// The arc about (N 0, E -40), radius 40, clockwise from its north point
// through north-east to south-east: the laying position lies on it.
constexpr double c_arcCentreNorth = 0.0, c_arcCentreEast = -40.0, c_arcRadius = 40.0;

// The reference of the run in the job's grid, from the origin (N, E).
struct RunT {
    int32_t task = Model::TASK_STAKE_LINE;
    double originNorth = 0.0;
    double originEast = 0.0;
};
RunT g_run;

GMP::Point3DC gridPoint(double north, double east)
{
    return REF::TEST::plainGridPoint(g_run.originEast + east, g_run.originNorth + north, 0.0);
}

class RefStakeReplayProbeC : public REF::TEST::ProbeApplC {
protected:
    void Configure(RG::ConfigModelC& settings) override
    {
        settings.SetConfigLoaded(true); // these settings stand for the configuration set's
    }
    void Define(Model& model) override
    {
        model.SetTask(g_run.task);
        if (model.IsLineTask()) {
            model.SetDefinedLine(GMP::LineC(gridPoint(c_line[0], c_line[1]), gridPoint(c_line[2], c_line[3])));
        } else {
            const double half = c_arcRadius * std::numbers::sqrt2 / 2;
            GMP::CircularArcC arc;
            EXPECT_EQ(arc.Create(gridPoint(c_arcCentreNorth + c_arcRadius, c_arcCentreEast),
                                 gridPoint(c_arcCentreNorth + half, c_arcCentreEast + half),
                                 gridPoint(c_arcCentreNorth - half, c_arcCentreEast + half)),
                      GMP::S_OK);
            model.SetDefinedArc(arc);
        }
    }
};

class StakeoutEndToEndTest : public REF::TEST::ReplayTest, public testing::WithParamInterface<int32_t> {
protected:
    void TearDown() override
    {
        g_run = RunT{};
        REF::TEST::ReplayTest::TearDown();
    }

    // Station and offset (right positive) of the independent solution at
    // epoch k: along the line by the dot products with its direction and
    // right normal; on the arc the angle clockwise from the north point
    // about the centre times the radius, and the radius less the distance
    // from the centre.
    std::array<double, 2> truthStationOffset(std::size_t k) const
    {
        const std::array<double, 3> truth = truthAt(k);
        const double pN = truth[0] - g_run.originNorth;
        const double pE = truth[1] - g_run.originEast;
        if (g_run.task == Model::TASK_STAKE_LINE) {
            const double dN = c_line[2] - c_line[0], dE = c_line[3] - c_line[1];
            const double length = std::hypot(dN, dE);
            const double alongN = dN / length, alongE = dE / length;
            const double qN = pN - c_line[0], qE = pE - c_line[1];
            return {qN * alongN + qE * alongE, -qN * alongE + qE * alongN};
        }
        const double cN = pN - c_arcCentreNorth, cE = pE - c_arcCentreEast;
        return {c_arcRadius * std::atan2(cE, cN), c_arcRadius - std::hypot(cN, cE)};
    }

    // Replays up to epoch k and waits until the stake-out's model holds its
    // position; the results are computed for it.
    bool StakeAt(RG::StakeoutControllerC& controller, std::size_t k)
    {
        if (!replayUpTo(k)) {
            return false;
        }
        GUI::PresentationLoopC::AdvanceTime(STO::StakeoutControllerC::REFRESH_PERIOD);
        const bool reached = deliverUntil([&] { return HoldsEpoch(*controller.GetModel(), k); });
        controller.CalcResults();
        GUI::PresentationLoopC::ProcessPending();
        return reached;
    }
};

TEST_P(StakeoutEndToEndTest, AStakedPointIsStoredWithItsRecordAndShownOnTheMap)
{
    ASSERT_TRUE(m_utm.valid());
    ASSERT_TRUE(startOrbits());
    ASSERT_NO_FATAL_FAILURE(REF::TEST::MakeReplayJob());
    const std::array<double, 3> origin = truthAt(c_laidAt);
    g_run = {GetParam(), origin[0], origin[1]};
    const std::array<double, 2> laid = truthStationOffset(c_laidAt);

    // Through the definition to the entry page: S1 at the laying
    // position's station (rounded to the metre), 1.5 m right.
    ABL::SystemStateC::Instance()->SetShowBeginPanel(false);
    auto* app = new RefStakeReplayProbeC;
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_TRUE(app->GetController(Step::STEP_DEFINITION)->Close(GUI::EC_KEY_CONT, false));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_EQ(app->GetActiveControllerID(), Step::STEP_STAKE_OFFSETS);
    // The reference's grid is the job's system.
    SDI::PositionC anywhere; // the job's projection is current: any WGS84 point lays it
    using CrsT = SDI::CoordinateReferenceSystemC;
    anywhere.SetCRS(CrsT(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{0}, CrsT::HeightKindT{1}));
    anywhere.SetCoords(SDI::CoordinatePointC(0.6, 141.0 * std::numbers::pi / 180.0, 0.0));
    ASSERT_TRUE(app->GetRefLineModel()->GetGridConverter()->Initialize(anywhere));
    const double station = std::round(laid[0]);
    GBL::TEST::pressKeys({'S', '1', GUI::KEY_ENTER});
    for (const char c : std::string("1.5")) {
        GBL::TEST::pressKeys({static_cast<uint16_t>(c)});
    }
    GBL::TEST::pressKeys({GUI::KEY_ENTER});
    for (const char c : std::to_string(static_cast<int>(station))) {
        GBL::TEST::pressKeys({static_cast<uint16_t>(c)});
    }
    GBL::TEST::pressKeys({GUI::KEY_ENTER, GUI::KEY_F1});
    ASSERT_EQ(app->GetActiveControllerID(), Step::STEP_STAKEOUT);
    auto* stakeout = dynamic_cast<RG::StakeoutControllerC*>(app->GetController(Step::STEP_STAKEOUT));
    ASSERT_NE(stakeout, nullptr);
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::startSurveyRawDataLog());
    RG::StakeoutModelC& model = *app->GetStakeoutModel();

    for (std::size_t k = 0; k < 10; ++k) {
        ASSERT_TRUE(replayUpTo(k)) << "epoch " << k;
    }
    for (const std::size_t k : {10u, 12u, 14u}) {
        ASSERT_TRUE(StakeAt(*stakeout, k)) << "epoch " << k;
        const std::array<double, 2> truth = truthStationOffset(k);
        ASSERT_TRUE(model.GetCurrentStation().IsValid()) << "epoch " << k;
        EXPECT_NEAR(model.GetCurrentStation().GetValue(), truth[0], 0.02) << "epoch " << k;
        EXPECT_NEAR(model.GetCurrentOffset().GetValue(), truth[1], 0.02) << "epoch " << k;
    }

    // F1 occupies, F1 stops, F1 stores.
    stakeout->SetSurveyState(GBL::SS_Ready);
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_EQ(stakeout->GetSurveyState(), GBL::SS_Occupying);
    for (std::size_t k = 15; k < 18; ++k) {
        ASSERT_TRUE(StakeAt(*stakeout, k));
    }
    ASSERT_TRUE(GBL::TEST::pressStopKey());
    ASSERT_TRUE(deliverUntil([&] { return stakeout->GetSurveyState() == GBL::SS_Stopped; }));
    stakeout->CalcResults();
    const double shownStation = model.GetCurrentStation().GetValue();
    const double shownOffset = model.GetCurrentOffset().GetValue();
    const std::array<double, 2> truth = truthStationOffset(17);
    EXPECT_NEAR(shownStation, truth[0], 0.02);
    EXPECT_NEAR(shownOffset, truth[1], 0.02);
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_EQ(app->GetActiveControllerID(), Step::STEP_STAKE_OFFSETS)
        << "stored: the next point is entered; " << testing::PrintToString(loggedTexts());
    unsigned long resultId = 0;
    unsigned long pointId = 0;
    {
        ABL::TransactionManagerC reading;
        reading.Begin(false, true);
        resultId = stakeout->GetMeasResults()->GetPointResultRef()->GetUniqueId();
        pointId = stakeout->GetMeasResults()->GetTechPointRef()->GetUniqueId();
        reading.Commit();
    }
    const ABL::DMPointFilterSettingC* filter = stakeout->GetMapDialog()->GetSurveyPointLayer()->GetFilterSetting();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetReferencesToShow(), std::vector<unsigned long>{pointId}) << "the stored point on the map";
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    GBL::SurveyController()->deactivateSurvey();
    ABL::TEST::JobFixture::system().ClearJobs();

    GBL::TEST::FreshJobC job(REF::TEST::c_refReplayJob);
    const ODM::DbPointResultRefC result =
        ODM::DbPointResultExtentC(job.database(), false).CreateRefForUniqueId(resultId);
    ASSERT_NE(result.Ptr(), nullptr);
    EXPECT_EQ(UTL::NarrowToUtf8(result->GetTechnicalPoint()->GetAbstractPoint()->GetPointId()), "S1");
    ASSERT_NE(result->GetApplication().Ptr(), nullptr);
    EXPECT_EQ(UTL::NarrowToUtf8(result->GetApplication()->GetApplId()), "ApplRefLine");
    EXPECT_EQ(result->GetApplication()->GetApplType(), RG::StakeoutControllerC::APPL_SINGLE_POINTS);
    const ODM::DbGenericResultC* record = result->PeekGenericPointResData();
    ASSERT_NE(record, nullptr) << "\"RefLineStakeoutResult\"";
    const auto number = [record](const char* key) {
        ODM::DbVariantC value;
        return record->GetVariant(key, value) ? value.GetDoubleVal() : std::nan("");
    };
    EXPECT_DOUBLE_EQ(number("_DesignOffset"), 1.5);
    EXPECT_DOUBLE_EQ(number("_DesignDistStart"), station);
    EXPECT_DOUBLE_EQ(number("_StakedDistStart"), shownStation);
    EXPECT_DOUBLE_EQ(number("_StakedOffset"), shownOffset);
}

INSTANTIATE_TEST_SUITE_P(LineAndArc, StakeoutEndToEndTest, testing::Values(Model::TASK_STAKE_LINE, Model::TASK_STAKE_ARC),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return info.param == Model::TASK_STAKE_LINE ? std::string("Line") : std::string("Arc");
                         });

} // namespace RefStakeoutEndToEndTests
