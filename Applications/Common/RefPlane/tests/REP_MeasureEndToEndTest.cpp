// Measuring to a plane end to end on the replayed baseline: rover 3040 in
// the receiver's place, base 0759 heard as RTCM 3. The job "PLANE" keeps
// UTM zone 54; five definition points lie on a tilted plane through the
// independent solution of the recordings (RTKLIB's kinematic solution, its
// grid by PROJ), scattered by a few centimetres. Command 10035 leads from
// the choice (F1) to measuring; at fixed epochs the page's signed distance
// and height difference are held against numpy's of the independent
// solution (its height brought down to the mark), within 2 cm. F1 occupies,
// stops and stores; a fresh connection finds the point's result
// "measured" with its "REPMeasurePnts" (the values shown when it stopped)
// under the run's "ApplRefPlane", and the plane's summary beside it.
// Quick codes on the same screen: a line code opens a line, a point code
// occupies as F1 does; a fresh connection finds the stored point coded and
// held by the line.
#include "REP_RefPlaneAppl.h"
#include "REP_Survey.h"

#include "RefPlaneJob.h"
#include "StoReplayTest.h"
#include "StoUtm54Job.h"
#include "SurveyReplayFixture.h"
#include "GblSurveyScreen.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbAbstractPointRef.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbGenericResultAccessor.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbVariant.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_Records.h"
#include "Qcf/tests/MarkBelowPhaseCentre.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_LinesAreasManager.h"
#include "appframe/tests/AblCodeList.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using CrsT = SDI::CoordinateReferenceSystemC;

constexpr const char* c_planeJob = "PLANE";

class MeasureEndToEndTest : public STO::TEST::ReplayTest {
protected:
    void SetUp() override
    {
        STO::TEST::ReplayTest::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
    }
    void TearDown() override
    {
        ABL::MessageAnswersC::SetHeadless(false);
        STO::TEST::ReplayTest::TearDown();
    }
    // Job "PLANE" with the definition points around `origin` (grid) and
    // the side point 5 m above the plane; the plane "Wall" stored.
    void MakeJob(const std::array<double, 3>& origin)
    {
        ASSERT_NO_FATAL_FAILURE(STO::TEST::makeUtm54Job(c_planeJob, u"PLANE", false, [&](ODM::DbDatabaseC* database) {
            const auto store = [&](const char16_t* id, double north, double east, double height) {
                SDI::PositionC position;
                position.SetCRS(CrsT(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{1}));
                position.SetCoords(SDI::CoordinatePointC(origin[0] + north, origin[1] + east, height));
                position.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT{30}); // entered
                ODM::DbAbstractPointC source(id);
                ODM::DbAbstractPointRefC owner(ODM::DbAbstractPointC::CreateAbstractPoint(database, &source));
                ODM::DbTechnicalPointC* point = ODM::DbTechnicalPointC::CreateTechnicalPoint(database);
                point->SetAbstractPoint(owner);
                point->SetPosition(position);
                return std::array<double, 4>{origin[1] + east, origin[0] + north, height, 1.0};
            };
            for (const RepTest::DefinitionT& d : RepTest::definitions()) {
                m_grid.push_back(store(d.id, d.north, d.east, Height(origin, d.north, d.east) + d.scatter));
            }
            const auto side = store(u"SIDE", 3, 3, Height(origin, 3, 3) + 5);
            m_side = {side[0], side[1], side[2]};
        }));
        ODM::DbDatabaseC* database = ABL::TEST::JobFixture::system().GetMeasJobDatabase(false);
        REP::PlaneNewEditModelC plane(database);
        plane.SetMultipoint(std::make_unique<GMP::MultipointC>());
        ABL::GeometryPointIteratorC cursor(plane.GetMultipoint(), database);
        plane.SetCursor(&cursor);
        const auto pointOf = [&](const char16_t* id) {
            return ABL::DBCommonFunctionsC::GetMain(ABL::DBCommonFunctionsC::GetAbstractPoint(StringC(id), database),
                                                    database);
        };
        for (const RepTest::DefinitionT& d : RepTest::definitions()) {
            plane.AddPoint(pointOf(d.id));
        }
        plane.SetSidePoint(pointOf(u"SIDE"));
        plane.SetName(StringC(u"Wall"));
        ASSERT_TRUE(plane.StorePlane());
        plane.SetCursor(nullptr);
    }
    static double Height(const std::array<double, 3>& origin, double north, double east)
    {
        return origin[2] + 0.1 * north + 0.05 * east;
    }
    // Replays up to epoch k and waits until the survey model holds its
    // position; the distances are computed for it.
    bool MeasureAt(REP::GPS::SurveyControllerC& controller, std::size_t k)
    {
        if (!replayUpTo(k)) {
            ADD_FAILURE() << "epoch " << k << " did not pass the position engine";
            return false;
        }
        const bool reached = deliverUntil([&] { return HoldsEpoch(*m_model, k); });
        if (!reached) {
            ADD_FAILURE() << HeldAgainst(*m_model, k);
        }
        controller.GetPlaneModel()->UpdateCurrentDistances();
        GUI::PresentationLoopC::ProcessPending();
        return reached;
    }
    // numpy's distance and height difference of the independent solution's
    // mark at epoch k.
    std::array<double, 2> Expected(std::size_t k)
    {
        const std::array<double, 3> truth = truthAt(k);
        const std::array<double, 3> mark{truth[1], truth[0], truth[2] - m_markBelowPhaseCentre};
        TestSupport::TempDir dir("rep-e2e");
        const std::filesystem::path input = dir.path() / "case.txt";
        {
            std::ofstream file(input);
            file.precision(17);
            file << "case " << m_grid.size() << " 1 " << m_side[0] << ' ' << m_side[1] << ' ' << m_side[2]
                 << " 0 0 0 0 0\n";
            for (const auto& p : m_grid) {
                file << p[0] << ' ' << p[1] << ' ' << p[2] << ' ' << p[3] << '\n';
            }
            file << mark[0] << ' ' << mark[1] << ' ' << mark[2] << '\n';
        }
        const std::optional<std::string> out = CogTest::peer(
            {"/usr/bin/python3",
             TestSupport::sourcePath("Applications/Common/RefPlane/tests/plane_expected.py").string(), input.string()});
        std::istringstream in(out.value_or(""));
        std::string word;
        double skip = 0, d0 = 0, d2 = 0;
        in >> word >> skip >> skip >> skip >> skip >> skip >> d0 >> d2;
        EXPECT_EQ(word, "plane") << "python3 with numpy (python3-numpy) is needed: " << out.value_or("");
        return {d2, d0};
    }
    void ExpectDistances(const REP::RefPlaneModelC& model, std::size_t k)
    {
        SCOPED_TRACE(testing::Message() << "epoch " << k);
        const std::array<double, 2> expected = Expected(k);
        const auto& d = model.GetDistance(REP::RefPlaneModelC::KIND_PERPENDICULAR, REP::RefPlaneModelC::SOURCE_CURRENT);
        const auto& h = model.GetDistance(REP::RefPlaneModelC::KIND_HEIGHT, REP::RefPlaneModelC::SOURCE_CURRENT);
        ASSERT_TRUE(d.valid);
        ASSERT_TRUE(h.valid);
        EXPECT_NEAR(d.value, expected[0], 0.02);
        EXPECT_NEAR(h.value, expected[1], 0.02);
    }

    // Command 10035 to measuring to the stored plane "Wall", the survey
    // model's raw data logged and replayed up to epoch 10.
    REP::GPS::SurveyControllerC* StartMeasuring()
    {
        ABL::SystemStateC::Instance()->SetShowBeginPanel(false);
        EXPECT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(10035));
        GUI::PresentationLoopC::ProcessPending();
        auto* app = dynamic_cast<REP::RefPlaneApplC*>(GUI::AppMgntC::Instance()->GetActiveApp());
        if (app == nullptr) {
            ADD_FAILURE() << "no reference plane application";
            return nullptr;
        }
        GBL::TEST::pressKeys({GUI::KEY_F1}); // the stored plane "Wall"
        auto* survey = dynamic_cast<REP::GPS::SurveyControllerC*>(app->GetController(REP::RefPlaneApplC::SLOT_MEASURE));
        if (survey == nullptr) {
            ADD_FAILURE() << GUI::DesktopC::Instance()->GetScreenText().Dump();
            return nullptr;
        }
        m_model = survey->GetPlaneModel()->GetSurveyModel();
        GBL::TEST::startSurveyRawDataLog();
        if (HasFatalFailure()) {
            return nullptr;
        }
        for (std::size_t k = 0; k < 10; ++k) {
            if (!replayUpTo(k)) {
                ADD_FAILURE() << "epoch " << k;
                return nullptr;
            }
        }
        return MeasureAt(*survey, 10) ? survey : nullptr;
    }

    std::vector<std::array<double, 4>> m_grid;
    std::array<double, 3> m_side{};
    GBL::SurveyModelC* m_model = nullptr;
    double m_markBelowPhaseCentre = 0.0;
};

TEST_F(MeasureEndToEndTest, ThePageShowsNumpysDistancesOfTheIndependentSolutionAndAStoredPointKeepsThem)
{
    ASSERT_TRUE(m_utm.valid());
    ASSERT_TRUE(startOrbits());
    ASSERT_NO_FATAL_FAILURE(MakeJob(truthAt(12)));

    REP::GPS::SurveyControllerC* survey = StartMeasuring();
    ASSERT_NE(survey, nullptr);
    POS_ANT_INFO antenna{};
    ASSERT_EQ(POS_CTL_GetAntennaInfo(&antenna), CPI::RC_OK);
    m_markBelowPhaseCentre = QCF::TEST::markBelowPhaseCentre(antenna.name);
    ASSERT_TRUE(MeasureAt(*survey, 12));
    ASSERT_NO_FATAL_FAILURE(ExpectDistances(*survey->GetPlaneModel(), 12));
    ASSERT_TRUE(MeasureAt(*survey, 14));
    ASSERT_NO_FATAL_FAILURE(ExpectDistances(*survey->GetPlaneModel(), 14));

    // F1 occupies, F1 stops, F1 stores.
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_EQ(survey->GetSurveyState(), GBL::SS_Occupying);
    for (std::size_t k = 15; k < 18; ++k) {
        ASSERT_TRUE(MeasureAt(*survey, k));
    }
    ASSERT_TRUE(GBL::TEST::pressStopKey());
    ASSERT_TRUE(deliverUntil([&] { return survey->GetSurveyState() == GBL::SS_Stopped; }));
    const auto& shownD =
        survey->GetPlaneModel()->GetDistance(REP::RefPlaneModelC::KIND_PERPENDICULAR, REP::RefPlaneModelC::SOURCE_CURRENT);
    const auto& shownH =
        survey->GetPlaneModel()->GetDistance(REP::RefPlaneModelC::KIND_HEIGHT, REP::RefPlaneModelC::SOURCE_CURRENT);
    const double storedD = shownD.value;
    const double storedH = shownH.value;
    ASSERT_NO_FATAL_FAILURE(ExpectDistances(*survey->GetPlaneModel(), 17));
    m_model->SetPointId(u"M1", true);
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_EQ(survey->GetSurveyState(), GBL::SS_Ready) << testing::PrintToString(loggedTexts());
    unsigned long resultId = 0;
    {
        ABL::TransactionManagerC reading;
        reading.Begin(false, true);
        resultId = survey->GetMeasResults()->GetPointResultRef()->GetUniqueId();
        reading.Commit();
    }
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    GBL::SurveyController()->deactivateSurvey();
    ABL::TEST::JobFixture::system().ClearJobs();

    GBL::TEST::FreshJobC job(c_planeJob);
    const ODM::DbPointResultRefC result =
        ODM::DbPointResultExtentC(job.database(), false).CreateRefForUniqueId(resultId);
    ASSERT_NE(result.Ptr(), nullptr);
    EXPECT_EQ(std::string(result->GetRoleName()), "measured");
    const ODM::DbGenericResultC* record = result->PeekGenericPointResData();
    ASSERT_NE(record, nullptr) << "\"REPMeasurePnts\"";
    const auto number = [record](const char* key) {
        ODM::DbVariantC value;
        return record->GetVariant(key, value) ? value.GetDoubleVal() : std::nan("");
    };
    EXPECT_DOUBLE_EQ(number("_DeltaD"), storedD);
    EXPECT_DOUBLE_EQ(number("_DeltaHt"), storedH);
    EXPECT_NEAR(number("_YCoordinate"), storedD, 1e-6) << "local Y is the signed distance";
    const ODM::DbApplicationRefC application = result->GetApplication();
    ASSERT_NE(application.Ptr(), nullptr);
    EXPECT_EQ(ScreenTest::Utf8(std::u16string(application->GetApplId())), "ApplRefPlane");
    EXPECT_EQ(application->GetApplType(), 10036u);
    const ODM::DbGenericResultC* settings = application->PeekGenericSettings();
    ASSERT_NE(settings, nullptr) << "\"REPApplSettings\"";
    ODM::DbVariantC value;
    EXPECT_TRUE(settings->GetVariant("_StdDev", value)) << "five points: the figures";
    EXPECT_TRUE(settings->GetVariant("_DeltaDMax", value));
    ASSERT_TRUE(settings->GetVariant("_NoOfPnts", value));
    EXPECT_EQ(value.GetULongVal(), 5u);
}

// Quick codes while measuring to the plane, in keys (the job's code list
// has the point code TREE on 1 and the line code FENCE on 2): 2 occupies
// nothing but opens a line; 1 occupies as F1 does, the code's attributes at
// their defaults; while the point is occupied a digit is no quick code (1
// does not stop it); F1 stops and stores. A fresh connection finds the
// point with that code, held by the line.
TEST_F(MeasureEndToEndTest, QuickCodesCodeTheMeasuredPointAndALineCodeOpensALineItJoins)
{
    ABL::LinesAreasManagerC::CloseAll();
    ASSERT_TRUE(m_utm.valid());
    ASSERT_TRUE(startOrbits());
    ASSERT_NO_FATAL_FAILURE(MakeJob(truthAt(12)));
    (void)ABL::TEST::makeCodeList(ABL::TEST::JobFixture::system().GetMeasJobDatabase(false));
    REP::GPS::SurveyControllerC* survey = StartMeasuring();
    ASSERT_NE(survey, nullptr);
    ASSERT_EQ(survey->GetSurveyState(), GBL::SS_Ready);
    m_model->SetPointId(u"M1", true);

    GBL::TEST::pressKeys({'2'});
    EXPECT_EQ(survey->GetSurveyState(), GBL::SS_Ready) << "a line code occupies nothing";
    EXPECT_EQ(ABL::LinesAreasManagerC::GetOpenLines().size(), 1u) << testing::PrintToString(loggedTexts());
    GBL::TEST::pressKeys({'1'});
    ASSERT_EQ(survey->GetSurveyState(), GBL::SS_Occupying) << "a point code measures as F1";
    EXPECT_EQ(ScreenTest::Utf8(m_model->GetCodes().GetCodeId().View()), "TREE");
    ASSERT_TRUE(MeasureAt(*survey, 11));
    GBL::TEST::pressKeys({'1'});
    EXPECT_EQ(survey->GetSurveyState(), GBL::SS_Occupying) << "no quick code while a point is occupied";
    ASSERT_TRUE(MeasureAt(*survey, 12));
    ASSERT_TRUE(GBL::TEST::pressStopKey());
    ASSERT_TRUE(deliverUntil([&] { return survey->GetSurveyState() == GBL::SS_Stopped; }));
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_EQ(survey->GetSurveyState(), GBL::SS_Ready) << testing::PrintToString(loggedTexts());
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    GBL::SurveyController()->deactivateSurvey();
    ABL::TEST::JobFixture::system().ClearJobs();
    ABL::LinesAreasManagerC::CloseAll();

    GBL::TEST::FreshJobC job(c_planeJob);
    ODM::DbDatabaseC* database = job.database();
    constexpr unsigned long MEASURED = 1UL << 5; // class 35 in the filter's mask: measured
    const auto points = ABL::TEST::pointsOf(database, u"M1", MEASURED);
    ASSERT_EQ(points.size(), 1u);
    const auto codes = ABL::TEST::codesOf(database, u"M1", MEASURED);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].codeId, u"TREE");
    EXPECT_EQ(codes[0].values, (std::vector<std::string>{"Height=5.000000", "Species=ASH", "Count=1"}))
        << "the quick code's defaults";
    const ODM::DbFeatureRefC line = ABL::DBCommonFunctionsC::CheckIfFeatureExistsRef(u"FENCE1", database, false);
    ASSERT_FALSE(line.IsNull());
    const auto held = ABL::LinesAreasManagerC::GetPoints(line);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]->GetUniqueId(), points[0]->GetUniqueId());
}

} // namespace
