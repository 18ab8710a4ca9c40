// Measuring relative to a reference line end to end on the replayed
// baseline: rover 3040 in the receiver's place, base 0759 heard as RTCM 3.
// The job "REFLINE" keeps UTM zone 54 as its coordinate system; the line
// runs between two grid points placed around the independent solution of
// the recordings (RTKLIB's kinematic solution, its grid coordinates by
// PROJ). At fixed epochs the survey page's station, offset and remaining
// distance are held against those of the independent solution (dot
// products with the line's direction and normal), within 2 cm; F1 then
// occupies, stops and stores, and a fresh connection to the job finds the
// point's "RefLineSurveyResult" with the values shown when it stopped.
// Measured again under its id, the point is averaged: the job keeps one
// average point at the mean of the two measurements, and each measurement
// its own result record under "ApplRefLine".
#include "REF_GPS_ConfigModel.h"
#include "REF_GPS_RefLineAppl.h"
#include "REF_GPS_SurveyController.h"
#include "REF_RefLineModel.h"

#include "RefProbeAppl.h"
#include "GblInitMenuKeys.h"
#include "RefReplayJob.h"
#include "StoUtmOfCartesian.h"
#include "SurveyReplayFixture.h"
#include "appframe/tests/AblCodeList.h"
#include "appframe/tests/AblPointStore.h"

#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbPointResultExtent.h"
#include "Api/ODM_DbVariant.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_SpatialReference.h"
#include "SDI_GPSMeasData.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_LinesAreasManager.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Keys.h"
#include "utilkit/UTL_TextConvert.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace RefSurveyEndToEndTests {

namespace RG = REF::GPS;
using CrsT = SDI::CoordinateReferenceSystemC;
using Step = REF::RefLineApplC::StepT;

// The line's ends from the independent solution of the epoch it is laid at:
// northing and easting offsets (m).
constexpr double c_startNorth = -20.0, c_startEast = -10.0;
constexpr double c_endNorth = 25.0, c_endEast = 30.0;

// The line of the run, in the grid of the job: northing/easting of its ends.
std::array<double, 4> g_line{};

class RefLineProbeC : public REF::TEST::ProbeApplC {
protected:
    void Define(REF::RefLineModelC& model) override
    {
        model.SetTask(REF::RefLineModelC::TASK_MEASURE_LINE);
        model.SetDefinedLine(GMP::LineC(REF::TEST::plainGridPoint(g_line[1], g_line[0], 0.0),
                                        REF::TEST::plainGridPoint(g_line[3], g_line[2], 0.0)));
    }
};

class SurveyEndToEndTest : public REF::TEST::ReplayTest {
protected:
    // The reference line laid through the independent solution at epoch
    // 12, the application started on the job and its definition left with
    // CONT: its survey page, the raw data log started, surveying at epoch
    // 12 with the reference's grid laid at epoch 10.
    void OpenSurveyPage(RefLineProbeC*& app, RG::SurveyControllerC*& survey)
    {
        const std::array<double, 3> origin = truthAt(12);
        g_line = {origin[0] + c_startNorth, origin[1] + c_startEast, origin[0] + c_endNorth, origin[1] + c_endEast};

        ABL::SystemStateC::Instance()->SetShowBeginPanel(false);
        app = new RefLineProbeC;
        ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
        ASSERT_TRUE(app->GetController(Step::STEP_DEFINITION)->Close(GUI::EC_KEY_CONT, false));
        GUI::PresentationLoopC::ProcessPending();
        survey = dynamic_cast<RG::SurveyControllerC*>(app->GetController(Step::STEP_SURVEY));
        ASSERT_NE(survey, nullptr);
        ASSERT_NO_FATAL_FAILURE(GBL::TEST::startSurveyRawDataLog());
        for (std::size_t k = 0; k < 10; ++k) {
            ASSERT_TRUE(replayUpTo(k)) << "epoch " << k;
        }
        ASSERT_TRUE(SurveyAt(*survey, 10));
        // The reference's grid is the job's system, laid at the position.
        ASSERT_TRUE(app->GetRefLineModel()->GetGridConverter()->Initialize(survey->GetModel()->GetPosition()));
        ASSERT_TRUE(SurveyAt(*survey, 12));
    }

    // Replays up to epoch k and waits until the survey model holds its
    // position; the results are computed for it. A failure says which of
    // the two never came.
    bool SurveyAt(RG::SurveyControllerC& controller, std::size_t k)
    {
        if (!replayUpTo(k)) {
            ADD_FAILURE() << "epoch " << k << " did not pass the position engine";
            return false;
        }
        const bool reached = deliverUntil([&] { return HoldsEpoch(*controller.GetModel(), k); });
        if (!reached) {
            ADD_FAILURE() << HeldAgainst(*controller.GetModel(), k);
        }
        controller.CalcSurveyResults();
        GUI::PresentationLoopC::ProcessPending();
        return reached;
    }

    // Station, offset and remaining distance against the independent
    // solution at epoch k.
    void ExpectRelation(const RG::SurveyModelC& model, std::size_t k)
    {
        SCOPED_TRACE(testing::Message() << "epoch " << k);
        const std::array<double, 3> truth = truthAt(k);
        const double dN = g_line[2] - g_line[0];
        const double dE = g_line[3] - g_line[1];
        const double length = std::hypot(dN, dE);
        const double alongN = dN / length, alongE = dE / length;
        // Right of the direction of travel: (north, east) -> (-east, north).
        const double rightN = -alongE, rightE = alongN;
        const double pN = truth[0] - g_line[0], pE = truth[1] - g_line[1];
        ASSERT_TRUE(model.GetStation().IsValid());
        ASSERT_TRUE(model.GetOffset().IsValid());
        EXPECT_NEAR(model.GetStation().GetValue(), pN * alongN + pE * alongE, 0.02);
        EXPECT_NEAR(model.GetOffset().GetValue(), pN * rightN + pE * rightE, 0.02);
        EXPECT_NEAR(model.GetRemaining().GetValue(), length - (pN * alongN + pE * alongE), 0.02);
        EXPECT_NEAR(model.GetDistanceToStart().GetValue(), std::hypot(pN, pE), 0.02);
    }
};

TEST_F(SurveyEndToEndTest, TheSurveyPageShowsTheIndependentSolutionsStationAndOffsetAndAStoredPointKeepsThem)
{
    ASSERT_TRUE(m_utm.valid());
    ASSERT_TRUE(startOrbits());
    ASSERT_NO_FATAL_FAILURE(REF::TEST::MakeReplayJob());
    RefLineProbeC* app = nullptr;
    RG::SurveyControllerC* survey = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenSurveyPage(app, survey));
    RG::SurveyModelC& model = *survey->GetModel();
    ASSERT_NO_FATAL_FAILURE(ExpectRelation(model, 12));
    ASSERT_TRUE(SurveyAt(*survey, 14));
    ASSERT_NO_FATAL_FAILURE(ExpectRelation(model, 14));

    // F1 occupies, F1 stops, F1 stores.
    survey->SetSurveyState(GBL::SS_Ready);
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_EQ(survey->GetSurveyState(), GBL::SS_Occupying);
    for (std::size_t k = 15; k < 18; ++k) {
        ASSERT_TRUE(SurveyAt(*survey, k));
    }
    ASSERT_TRUE(GBL::TEST::pressStopKey());
    ASSERT_TRUE(deliverUntil([&] { return survey->GetSurveyState() == GBL::SS_Stopped; }));
    survey->CalcSurveyResults();
    ASSERT_NO_FATAL_FAILURE(ExpectRelation(model, 17));
    const double station = model.GetStation().GetValue();
    const double offset = model.GetOffset().GetValue();
    const double remaining = model.GetRemaining().GetValue();
    // A new job gives no running id: without one the point is refused
    // (message 66) and stays to be stored.
    model.SetPointId(StringC(), true);
    GBL::TEST::pressKeys({GUI::KEY_F1});
    EXPECT_EQ(survey->GetSurveyState(), GBL::SS_Stopped);
    ASSERT_FALSE(loggedTexts().empty());
    EXPECT_EQ(loggedTexts().back().rfind("Message 66", 0), 0u) << loggedTexts().back();
    model.SetPointId(u"P1", true);
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_EQ(survey->GetSurveyState(), GBL::SS_Ready) << testing::PrintToString(loggedTexts());
    unsigned long resultId = 0;
    {
        ABL::TransactionManagerC reading;
        reading.Begin(false, true);
        resultId = survey->GetMeasResults()->GetPointResultRef()->GetUniqueId();
        reading.Commit();
    }
    EXPECT_EQ(survey->GetSurveyMap().GetShownPoints().size(), 1u) << "the stored point on the map";

    // P1 measured again: the two measurements are averaged, the second
    // point keeps its own result record and joins the first on the map.
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_EQ(survey->GetSurveyState(), GBL::SS_Occupying);
    for (std::size_t k = 18; k < 21; ++k) {
        ASSERT_TRUE(SurveyAt(*survey, k));
    }
    ASSERT_TRUE(GBL::TEST::pressStopKey());
    ASSERT_TRUE(deliverUntil([&] { return survey->GetSurveyState() == GBL::SS_Stopped; }));
    survey->CalcSurveyResults();
    const double averagedStation = model.GetStation().GetValue();
    model.SetPointId(u"P1", true);
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_EQ(survey->GetSurveyState(), GBL::SS_Ready) << testing::PrintToString(loggedTexts());
    EXPECT_EQ(survey->GetSurveyMap().GetShownPoints().size(), 2u);
    EXPECT_EQ(UTL::NarrowToUtf8(GUI::DesktopC::Instance()->GetMessage().View()), "2 positions averaged");
    EXPECT_EQ(survey->GetMeasResults()->GetAverageHelper()->GetNumOfPoints(), 2u);
    EXPECT_EQ(survey->GetMeasResults()->GetPointAveragingState(), RG::SurveyControllerC::AVERAGING_AVERAGE);
    unsigned long averagedResultId = 0;
    {
        ABL::TransactionManagerC reading;
        reading.Begin(false, true);
        averagedResultId = survey->GetMeasResults()->GetPointResultRef()->GetUniqueId();
        reading.Commit();
    }
    EXPECT_NE(averagedResultId, resultId);
    // SHIFT F2 opens the averaging page, a screen of its own: the survey
    // screen's keys below it (F5 would leave for staking) do nothing.
    GBL::TEST::pressKeys({GUI::KEY_F8});
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::ExpectTheChildShowsOnlyItsOwnKeys(
        *survey, RG::SurveyControllerC::AVERAGING_CONTROLLER_ID, "STORE||||||", "||||||",
        {GUI::KEY_F2, GUI::KEY_F3, GUI::KEY_F4, GUI::KEY_F5, GUI::KEY_F6, GUI::KEY_F9}));
    GBL::TEST::pressKeys({GUI::KEY_ESC});
    EXPECT_EQ(survey->GetController(RG::SurveyControllerC::AVERAGING_CONTROLLER_ID), nullptr);
    EXPECT_EQ(survey->GetSurveyState(), GBL::SS_Ready);
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    GBL::SurveyController()->deactivateSurvey();
    ABL::TEST::JobFixture::system().ClearJobs();

    GBL::TEST::FreshJobC job(REF::TEST::c_refReplayJob);
    const ODM::DbPointResultRefC result =
        ODM::DbPointResultExtentC(job.database(), false).CreateRefForUniqueId(resultId);
    ASSERT_NE(result.Ptr(), nullptr);
    EXPECT_EQ(std::string(result->GetRoleName()), "measured");
    const ODM::DbGenericResultC* record = result->PeekGenericPointResData();
    ASSERT_NE(record, nullptr) << "\"RefLineSurveyResult\"";
    const auto number = [record](const char* key) {
        ODM::DbVariantC value;
        return record->GetVariant(key, value) ? value.GetDoubleVal() : std::nan("");
    };
    EXPECT_DOUBLE_EQ(number("_StakedDistStart"), station);
    EXPECT_DOUBLE_EQ(number("_StakedOffset"), offset);
    EXPECT_DOUBLE_EQ(number("_StakedDistEnd"), remaining);
    const ODM::DbPointResultRefC averaged =
        ODM::DbPointResultExtentC(job.database(), false).CreateRefForUniqueId(averagedResultId);
    ASSERT_NE(averaged.Ptr(), nullptr);
    const ODM::DbGenericResultC* averagedRecord = averaged->PeekGenericPointResData();
    ASSERT_NE(averagedRecord, nullptr) << "\"RefLineSurveyResult\" of the second measurement";
    ODM::DbVariantC value;
    ASSERT_TRUE(averagedRecord->GetVariant("_StakedDistStart", value));
    EXPECT_DOUBLE_EQ(value.GetDoubleVal(), averagedStation);
    for (const ODM::DbPointResultRefC& each : {result, averaged}) {
        ASSERT_NE(each->GetApplication().Ptr(), nullptr);
        EXPECT_EQ(UTL::NarrowToUtf8(each->GetApplication()->GetApplId()), "ApplRefLine");
    }

    // The average point: each of latitude, longitude and height the mean of
    // the two measurements' weighted by the inverse of its variance (its
    // cofactor times the squared mean error of its position).
    constexpr unsigned long CLASS_30_AVERAGE = 16, CLASS_35_MEASURED = 32;
    const std::vector<ODM::DbTechnicalPointRefC> measured =
        ABL::TEST::pointsOf(job.database(), u"P1", CLASS_35_MEASURED);
    const std::vector<ODM::DbTechnicalPointRefC> average = ABL::TEST::pointsOf(job.database(), u"P1", CLASS_30_AVERAGE);
    ASSERT_EQ(measured.size(), 2u);
    ASSERT_EQ(average.size(), 1u);
    struct OrdinateT {
        const char* name;
        double (SDI::CoordinatePointC::*value)() const;
        float (SDI::QMatrixC::*cofactor)() const;
        double tolerance;
    };
    const OrdinateT ordinates[] = {
        {"latitude", &SDI::CoordinatePointC::GetOrd1, &SDI::QMatrixC::GetElem11, 1e-12},
        {"longitude", &SDI::CoordinatePointC::GetOrd2, &SDI::QMatrixC::GetElem22, 1e-12},
        {"height", &SDI::CoordinatePointC::GetOrd3, &SDI::QMatrixC::GetElem33, 1e-6},
    };
    const SDI::CoordinatePointC mean = average[0]->GetPosition().GetCoords();
    for (const OrdinateT& ordinate : ordinates) {
        SCOPED_TRACE(ordinate.name);
        double weights = 0.0, weighted = 0.0;
        for (const ODM::DbTechnicalPointRefC& point : measured) {
            const SDI::PositionC position = point->GetPosition();
            const double meanError = position.GetQuality().GetMeanError();
            const double cofactor = (position.GetQuality().GetQMatrix().*ordinate.cofactor)();
            ASSERT_GT(cofactor * meanError * meanError, 0.0);
            const double weight = 1.0 / (cofactor * meanError * meanError);
            weights += weight;
            weighted += weight * (position.GetCoords().*ordinate.value)();
        }
        EXPECT_NEAR((mean.*ordinate.value)(), weighted / weights, ordinate.tolerance);
    }
}

// Coding while measuring to the reference, in keys: on the map page the digit of the line code FENCE occupies nothing but opens a
// line; the digit of the point code TREE occupies as F1 does; F1 stops and
// stores P1. A fresh connection finds P1 with the code TREE, its attributes
// at their defaults, held by the line.
TEST_F(SurveyEndToEndTest, QuickCodesCodeThePointMeasuredToTheReferenceAndALineCodeOpensALineItJoins)
{
    ABL::MessageAnswersC::SetHeadless(true);
    ABL::LinesAreasManagerC::CloseAll();
    ASSERT_TRUE(m_utm.valid());
    ASSERT_TRUE(startOrbits());
    ASSERT_NO_FATAL_FAILURE(REF::TEST::MakeReplayJob());
    (void)ABL::TEST::makeCodeList(ABL::TEST::JobFixture::system().GetMeasJobDatabase(false));
    RefLineProbeC* app = nullptr;
    RG::SurveyControllerC* survey = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenSurveyPage(app, survey));
    RG::SurveyModelC& model = *survey->GetModel();

    survey->SetSurveyState(GBL::SS_Ready);
    model.SetPointId(u"P1", true);
    // On the map page: every line of the survey page that takes the focus
    // takes digits as typing.
    GBL::TEST::pressKeys({GUI::KEY_CURSOR_RIGHT, '2'});
    EXPECT_EQ(survey->GetSurveyState(), GBL::SS_Ready) << "a line code occupies nothing";
    EXPECT_EQ(ABL::LinesAreasManagerC::GetOpenLines().size(), 1u) << testing::PrintToString(loggedTexts());
    GBL::TEST::pressKeys({'1'});
    ASSERT_EQ(survey->GetSurveyState(), GBL::SS_Occupying) << "a point code occupies";
    for (std::size_t k = 13; k < 16; ++k) {
        ASSERT_TRUE(SurveyAt(*survey, k));
    }
    ASSERT_TRUE(GBL::TEST::pressStopKey());
    ASSERT_TRUE(deliverUntil([&] { return survey->GetSurveyState() == GBL::SS_Stopped; }));
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_EQ(survey->GetSurveyState(), GBL::SS_Ready) << testing::PrintToString(loggedTexts());
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    GBL::SurveyController()->deactivateSurvey();
    ABL::TEST::JobFixture::system().ClearJobs();
    ABL::LinesAreasManagerC::CloseAll();

    GBL::TEST::FreshJobC job(REF::TEST::c_refReplayJob);
    constexpr unsigned long CLASS_35_MEASURED = 32;
    const auto points = ABL::TEST::pointsOf(job.database(), u"P1", CLASS_35_MEASURED);
    ASSERT_EQ(points.size(), 1u);
    const auto codes = ABL::TEST::codesOf(job.database(), u"P1", CLASS_35_MEASURED);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].codeId, u"TREE");
    EXPECT_EQ(codes[0].values, (std::vector<std::string>{"Height=5.000000", "Species=ASH", "Count=1"}));
    const ODM::DbFeatureRefC line = ABL::DBCommonFunctionsC::CheckIfFeatureExistsRef(u"FENCE1", job.database(), false);
    ASSERT_FALSE(line.IsNull());
    const auto held = ABL::LinesAreasManagerC::GetPoints(line);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]->GetUniqueId(), points[0]->GetUniqueId());
}

} // namespace RefSurveyEndToEndTests
