// The roads stake-out end to end on the replayed baseline: rover 3040 in
// the receiver's place, base 0759 heard as RTCM 3 on the link port. The
// measurement job "ROADS" keeps UTM zone 54 as its coordinate system; the
// road job "ROAD" holds a layer whose centreline runs as a line, a
// clothoid and an arc, with the station equation 100/150 at the end of the
// line, laid so that the independent solution of the recordings (RTKLIB's
// kinematic solution, its grid by PROJ) lies 9 m right of the clothoid or
// 12 m left of the arc. From the program menu, keys make a project of the
// two jobs, a stringline task on the centreline and open the measuring
// screen; at
// fixed epochs the Stake page's chainage and centreline offset are held
// against the projection of the independent solution onto the centreline,
// computed with scipy's Fresnel integrals (centreline_projection_expected.py
// beside this file). F1 occupies, stops and stores: a fresh connection
// finds the point "staked" under the run's application (type 10041) with
// the chainage and offset the page showed when it stopped.
#include "DriveRoadJob.h"
#include "RoadPeer.h"
#include "ShownScreen.h"
#include "WYM_BeginController.h"
#include "WYM_ConfigContainer.h"
#include "WYM_MeasController.h"
#include "WYM_ProjectManagement.h"
#include "WYM_RoadApplication.h"
#include "WYM_RoadConfig.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadFunctions.h"

#include "GblSurveyScreen.h"
#include "StoReplayTest.h"
#include "StoUtm54Job.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbPointResultExtent.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbVariant.h"
#include "GBL_MeasResults.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbRecords.h"
#include "Dat/Dat_Mdb/tests/MdbTestSupport.h"
#include "GMP_CircularArc.h"
#include "GMP_Clothoid.h"
#include "GMP_Line.h"
#include "GMP_Polyline3D.h"
#include "appframe/ABL_MenuKeys.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace WymRoadsEndToEndTests {

using namespace WYM;
using WymTest::Title;

constexpr const char* c_measJob = "ROADS";

// The centreline: its direction (counter-clockwise from east), a line of
// L1, a clothoid of LS into the arc of radius R, the arc of LA, turning
// left; the equation 100/150 at the end of the line.
constexpr double TH0 = 0.3, L1 = 100, LS = 60, R = 200, LA = 80;
constexpr double EQ_BACK = 100, EQ_AHEAD = 150;
// Where the independent solution of the epoch the road is laid at falls:
// this far along the centreline and this far right of it (the peer places
// it so).
struct LaidT {
    const char* name;
    double along, right;
};
const LaidT LAID[] = {{"RightOfTheClothoid", 130, 9}, {"LeftOfTheArc", 200, -12}};
constexpr std::size_t LAID_AT = 12;
// The stake page against the projection: the page shows millimetres.
constexpr double BOUND = 0.02;

GMP::Point3DC plan(double x, double y) { return GMP::Point3DC(x, y, std::nan("")); }

class RoadsEndToEndTest : public STO::TEST::ReplayTest,
                          public testing::WithParamInterface<LaidT>,
                          protected ScreenTest::Keys {
protected:
    void SetUp() override
    {
        STO::TEST::ReplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ABL::MessageAnswersC::SetHeadless(true);
        ReleaseCurrentProject();
        TearDownRoadsPlugin();
        SetUpRoadsPlugin();
        ConfigContainerC::Instance()->SetActiveApplId(APPL_ROADS);
        ABL::InstallMenuKeys(); // as the presentation task does when its loop starts
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        if (GBL::SurveyController() != nullptr) {
            GBL::SurveyController()->deactivateSurvey();
        }
        ReleaseCurrentProject();
        if (ConfigI* config = ConfigContainerC::Instance()->GetConfigByApplId(APPL_ROADS)) {
            (void)config->GetJobConfig()->Close();
        }
        *GetRoadJobContext() = RoadJobContextC();
        ConfigContainerC::Instance()->SetActiveApplId(0);
        STO::TEST::ReplayTest::TearDown();
    }

    static GUI::ScreenTextT Screen() { return GUI::DesktopC::Instance()->GetScreenText(); }
    static RoadApplicationC* App() { return dynamic_cast<RoadApplicationC*>(GUI::AppMgntC::Instance()->GetActiveApp()); }
    // The number the line starting with `label` shows after its colon,
    // or after the label on a line without one (the chainage).
    static std::optional<double> Shown(const std::string& label)
    {
        for (const std::string& line : ScreenTest::Utf8(Screen().lines)) {
            if (line.rfind(label, 0) != 0) {
                continue;
            }
            const std::size_t colon = line.find(':');
            const char* start = line.c_str() + (colon != std::string::npos ? colon + 1 : label.size());
            char* end = nullptr;
            const double value = std::strtod(start, &end);
            if (end != start) {
                return value;
            }
        }
        return std::nullopt;
    }
    // Presses the keys and notes the screen after each.
    void Step(std::initializer_list<uint16_t> keys)
    {
        for (uint16_t key : keys) {
            Press({key});
            m_trail += "---- key " + std::to_string(key) + "\n" + Screen().Dump() + "\n";
        }
    }

    // The road job: the centreline laid so that `origin` (grid northing,
    // easting, height) lies where the parameter says, flat at the origin's
    // height; the peer's input.
    void MakeRoadJob(const std::array<double, 3>& origin)
    {
        std::ostringstream place;
        place << std::setprecision(17) << "geom 0 0 " << TH0 << ' ' << L1 << ' ' << LS << ' ' << R << ' ' << LA << ' '
              << EQ_BACK << ' ' << EQ_AHEAD << "\npoint " << GetParam().along << ' ' << GetParam().right << '\n';
        const auto laid = WymTest::pythonPeer("centreline_projection_expected.py", place.str());
        ASSERT_TRUE(laid.size() == 1 && laid[0].size() == 2) << "python3 with python3-numpy and python3-scipy is needed";
        const double e0 = origin[1] - laid[0][0];
        const double n0 = origin[0] - laid[0][1];
        GMP::Polyline3DC centreline;
        const GMP::Point3DC p0 = plan(e0, n0);
        const GMP::Point3DC p1 = plan(e0 + L1 * std::cos(TH0), n0 + L1 * std::sin(TH0));
        ASSERT_EQ(0, centreline.AddSegment(GMP::LineC(p0, p1)));
        GMP::ClothoidC entry;
        ASSERT_EQ(0, entry.CreateEntry(p1, TH0, R, LS, false));
        ASSERT_EQ(0, centreline.AddSegment(entry));
        const GMP::Point3DC p2 = *entry.GetToPoint();
        const double th2 = TH0 + LS / (2 * R);
        const double cx = p2.GetX() - R * std::sin(th2), cy = p2.GetY() + R * std::cos(th2);
        const double th3 = th2 + LA / R;
        GMP::CircularArcC arc;
        ASSERT_EQ(0, arc.Create(p2, plan(cx + R * std::sin(th3), cy - R * std::cos(th3)), R, false));
        ASSERT_EQ(0, centreline.AddSegment(arc));
        const double length = L1 + LS + LA;
        ASSERT_EQ(0, centreline.GetVerticalAlignment()->AddSegment(
                         GMP::LineC(plan(0, origin[2]), plan(length, origin[2]))));
        const double ahead = EQ_AHEAD + LS;
        ASSERT_NO_FATAL_FAILURE(WymTest::WriteRoadJob(
            u"ROAD",
            {{u"CL", centreline, true, {{0, 0, 0, EQ_BACK}, {1, 1, EQ_AHEAD, ahead}, {2, 1, ahead, ahead + LA}}}},
            {{1, EQ_BACK, EQ_AHEAD}}));
        m_peerInput << std::setprecision(17) << "geom " << e0 << ' ' << n0 << ' ' << TH0 << ' ' << L1 << ' ' << LS << ' '
                    << R << ' ' << LA << ' ' << EQ_BACK << ' ' << EQ_AHEAD << '\n';
    }

    // The peer's chainage and offset of the independent solution at epoch k.
    std::array<double, 2> Expected(std::size_t k)
    {
        const std::array<double, 3> truth = truthAt(k);
        std::ostringstream query;
        query << std::setprecision(17) << "project " << truth[1] << ' ' << truth[0] << '\n';
        const auto rows = WymTest::pythonPeer("centreline_projection_expected.py", m_peerInput.str() + query.str());
        if (rows.size() != 1 || rows[0].size() != 2) {
            ADD_FAILURE() << "python3 with python3-numpy and python3-scipy is needed";
            return {std::nan(""), std::nan("")};
        }
        return {rows[0][0], rows[0][1]};
    }

    // Replays up to epoch k and waits until the measuring screen's survey
    // model holds its position; the screen's clock then moves on, by which
    // the pages show the set-out of that position.
    bool StakeAt(MeasControllerC& measuring, std::size_t k)
    {
        if (!replayUpTo(k)) {
            ADD_FAILURE() << "epoch " << k << " did not pass the position engine";
            return false;
        }
        const bool reached = deliverUntil([&] { return HoldsEpoch(*measuring.GetSurveyModel(), k); });
        if (!reached) {
            ADD_FAILURE() << HeldAgainst(*measuring.GetSurveyModel(), k);
        }
        GUI::PresentationLoopC::AdvanceTime(1000);
        GUI::PresentationLoopC::ProcessPending();
        return reached;
    }
    void ExpectStakePage(std::size_t k)
    {
        SCOPED_TRACE(testing::Message() << "epoch " << k);
        const std::array<double, 2> expected = Expected(k);
        const std::optional<double> chainage = Shown("Chainage");
        const std::optional<double> offset = Shown("CL offset");
        ASSERT_TRUE(chainage.has_value()) << Screen().Dump();
        ASSERT_TRUE(offset.has_value()) << Screen().Dump();
        EXPECT_NEAR(*chainage, expected[0], BOUND) << Screen().Dump();
        EXPECT_NEAR(*offset, expected[1], BOUND) << Screen().Dump();
        EXPECT_GT(std::abs(expected[1]), 5.0) << "the rover 5-15 m off the road";
        EXPECT_LT(std::abs(expected[1]), 15.0);
    }

    // The orbits running, the measurement job and the road job made and the
    // day's first ten epochs replayed: where each test begins.
    void StartTheDay()
    {
        ASSERT_TRUE(startOrbits());
        ASSERT_NO_FATAL_FAILURE(STO::TEST::makeUtm54Job(c_measJob, u"ROADS", true));
        ASSERT_NO_FATAL_FAILURE(MakeRoadJob(truthAt(LAID_AT)));
        for (std::size_t k = 0; k < 10; ++k) {
            ASSERT_TRUE(replayUpTo(k)) << "epoch " << k;
        }
    }

    // From the program menu: the roads, a new project "PASS" of the
    // measurement job and the road job, the stake menu's stringline, a new
    // task on the centreline to its begin screen, F1 to the measuring
    // screen, F6 to its Stake page. Null when a step failed.
    MeasControllerC* OpenStakePage()
    {
        Step({GUI::KEY_PROG});
        const uint16_t roads = WymTest::RoadsProgramKey();
        EXPECT_NE(0, roads) << m_trail;
        if (roads == 0) {
            return nullptr;
        }
        Step({roads});
        EXPECT_EQ("Projects (CF card)", Title()) << "no project used yet: the project list\n" << m_trail;
        Step({GUI::KEY_F2});
        Type("PASS");
        Step({GUI::KEY_CURSOR_UP, GUI::KEY_CURSOR_RIGHT});
        m_jobsTab = Screen().Dump();
        Step({GUI::KEY_F1, GUI::KEY_F1});
        if (App() == nullptr || App()->GetActiveControllerID() != RoadApplicationBaseC::ID_MAIN_MENU) {
            ADD_FAILURE() << "the project did not open\n" << m_trail;
            return nullptr;
        }
        Step({'2', '1', GUI::KEY_F2, GUI::KEY_F1, GUI::KEY_F1, GUI::KEY_F1, GUI::KEY_F1});
        if (App()->GetActiveControllerID() != RoadApplicationBaseC::ID_LAST_USED_TASKS) {
            ADD_FAILURE() << "no begin screen\n" << m_trail;
            return nullptr;
        }
        Step({GUI::KEY_F1});
        auto* measuring = dynamic_cast<MeasControllerC*>(App()->ShownLeaf());
        if (measuring == nullptr) {
            ADD_FAILURE() << "no measuring screen\n" << m_trail;
            return nullptr;
        }
        Step({GUI::KEY_F6});
        return measuring;
    }

    std::ostringstream m_peerInput;
    std::string m_trail; // the screens shown so far, for a failure's message
    std::string m_jobsTab;
};

TEST_P(RoadsEndToEndTest, TheStakedPointKeepsTheChainageAndOffsetOfTheIndependentSolution)
{
    ASSERT_TRUE(m_utm.valid());
    ASSERT_NO_FATAL_FAILURE(StartTheDay());
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "the desktop";

    MeasControllerC* measuring = OpenStakePage();
    ASSERT_NE(measuring, nullptr);
    EXPECT_NE(m_jobsTab.find("Measurement job : ROADS"), std::string::npos) << m_jobsTab;
    EXPECT_NE(m_jobsTab.find("Road job        : ROAD"), std::string::npos) << m_jobsTab;
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::startSurveyRawDataLog());
    for (std::size_t k : {10U, 12U, 14U}) {
        ASSERT_TRUE(StakeAt(*measuring, k));
        ASSERT_NO_FATAL_FAILURE(ExpectStakePage(k));
    }

    // The point's id on the General page (its first line), back to the
    // Stake page; F1 occupies, F1 stops, F1 stores.
    Step({GUI::KEY_F5});
    Type("R1");
    Step({GUI::KEY_ENTER, GUI::KEY_F6, GUI::KEY_F1});
    ASSERT_EQ(measuring->GetSurveyState(), GBL::SS_Occupying) << m_trail;
    for (std::size_t k = 15; k < 18; ++k) {
        ASSERT_TRUE(StakeAt(*measuring, k));
    }
    ASSERT_TRUE(GBL::TEST::pressStopKey());
    ASSERT_TRUE(deliverUntil([&] { return measuring->GetSurveyState() == GBL::SS_Stopped; }))
        << "state " << measuring->GetSurveyState() << ' ' << testing::PrintToString(loggedTexts()) << message();
    GUI::PresentationLoopC::AdvanceTime(1000);
    GUI::PresentationLoopC::ProcessPending();
    // The stop holds the occupation's last position, which the survey task
    // may have handed over before epoch 17 reached it.
    std::size_t held = 17;
    while (held > 15 && !HoldsEpoch(*measuring->GetSurveyModel(), held)) {
        --held;
    }
    ASSERT_TRUE(HoldsEpoch(*measuring->GetSurveyModel(), held)) << HeldAgainst(*measuring->GetSurveyModel(), 17);
    ASSERT_NO_FATAL_FAILURE(ExpectStakePage(held));
    const double chainage = Shown("Chainage").value_or(std::nan(""));
    const double offset = Shown("CL offset").value_or(std::nan(""));
    Step({GUI::KEY_F1});
    ASSERT_EQ(measuring->GetSurveyState(), GBL::SS_Ready) << testing::PrintToString(loggedTexts()) << message() << m_trail;
    unsigned long resultId = 0;
    {
        ABL::TransactionManagerC reading;
        reading.Begin(false, true);
        resultId = measuring->GetMeasResults()->GetPointResultRef()->GetUniqueId();
        reading.Commit();
    }
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    GBL::SurveyController()->deactivateSurvey();
    ReleaseCurrentProject();
    ABL::TEST::JobFixture::system().ClearJobs();

    // A fresh connection finds the point staked under the run's
    // application, with the chainage and offset the page showed.
    GBL::TEST::FreshJobC job(c_measJob);
    const ODM::DbPointResultRefC result = ODM::DbPointResultExtentC(job.database(), false).CreateRefForUniqueId(resultId);
    ASSERT_NE(result.Ptr(), nullptr);
    EXPECT_EQ(std::string(result->GetRoleName()), "staked");
    EXPECT_EQ(std::u16string(result->GetTechnicalPoint()->GetAbstractPoint()->GetPointId()), u"R1");
    ASSERT_FALSE(result->GetApplication().IsNull());
    EXPECT_EQ(std::u16string(result->GetApplication()->GetApplId()), u"ApplWaymaker");
    EXPECT_EQ(result->GetApplication()->GetApplType(), 10041u);
    const ODM::DbGenericResultC* record = result->PeekGenericPointResData();
    ASSERT_NE(record, nullptr);
    const auto number = [record](const char* key) {
        ODM::DbVariantC value;
        return record->GetVariant(key, value) ? value.GetDoubleVal() : std::nan("");
    };
    // The page shows millimetres.
    EXPECT_NEAR(number("_CurrentChainage"), chainage, 0.0005);
    EXPECT_NEAR(number("_OffsetCLine"), offset, 0.0005);
}

// With the survey's raw-data log running, a point stopped out of tolerance
// that the user does not keep (554, QUIT) is marked cancelled in the raw
// data, as one the quality check refuses: the stop's point record, then the
// mark that cancels it.
TEST_P(RoadsEndToEndTest, APointOutOfToleranceNotKeptIsCancelledInTheRawData)
{
    ASSERT_NO_FATAL_FAILURE(StartTheDay());
    MeasControllerC* measuring = OpenStakePage();
    ASSERT_NE(measuring, nullptr);
    RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    ASSERT_NE(config, nullptr);
    config->SetQualityCheck(4); // the position against its limit: the rover is metres off the road
    config->SetPosLimit(0.05);
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::startSurveyRawDataLog());
    ASSERT_TRUE(StakeAt(*measuring, 10));
    Step({GUI::KEY_F5});
    Type("R9");
    Step({GUI::KEY_ENTER, GUI::KEY_F6, GUI::KEY_F1});
    ASSERT_EQ(measuring->GetSurveyState(), GBL::SS_Occupying) << m_trail;
    for (std::size_t k = 11; k < 14; ++k) {
        ASSERT_TRUE(StakeAt(*measuring, k));
    }
    ASSERT_TRUE(GBL::TEST::pressStopKey());
    ASSERT_TRUE(deliverUntil([&] { return measuring->GetSurveyState() == GBL::SS_Stopped; }))
        << "state " << measuring->GetSurveyState() << ' ' << testing::PrintToString(loggedTexts()) << message();
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_QUIT); // 554: not kept
    Step({GUI::KEY_F1});
    EXPECT_EQ(measuring->GetSurveyState(), GBL::SS_Ready) << m_trail;
    const std::vector<std::string> told = loggedTexts();
    EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                            [](const std::string& text) { return text.find("Limits exceeded") != std::string::npos; }))
        << testing::PrintToString(told);
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    GBL::SurveyController()->deactivateSurvey(); // the log closed

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(BSS::HAL::PathMapC::getCFCardPath())) {
        if (entry.path().extension() == ".m00") {
            files.push_back(entry.path());
        }
    }
    ASSERT_EQ(files.size(), 1u) << "the survey's raw-data file";
    const DatTest::FileT logged = DatTest::readMdb(files[0]);
    ASSERT_TRUE(logged.clean) << files[0];
    std::vector<uint8_t> points; // the point records and cancel marks, in order
    for (const DatTest::RecordT& r : logged.records) {
        if (r.id == DAT::MDB::MDB_POINT || r.id == DAT::MDB::MDB_CANCELED_POINT) {
            points.push_back(r.id);
        }
    }
    EXPECT_EQ(points, (std::vector<uint8_t>{DAT::MDB::MDB_POINT, DAT::MDB::MDB_CANCELED_POINT}));
}

// The project's "Survey" display mask chosen from the measuring screen's
// settings: its page holds the antenna height, PDOP, observations and time
// at the point. Before the occupation only the first two show (the
// observations and the occupation time mean nothing yet); once F1 occupies
// with the survey's raw-data log running, all four show, the count and the
// time with a value.
TEST_P(RoadsEndToEndTest, TheSurveyMasksObservationsAndTimeShowWhileTheOccupationRuns)
{
    ASSERT_NO_FATAL_FAILURE(StartTheDay());
    MeasControllerC* measuring = OpenStakePage();
    ASSERT_NE(measuring, nullptr);
    measuring->SetPointAveragingMode(2); // SHIFT F2 opens the settings
    measuring->UpdateDisplay(measuring->GetSurveyState());
    Step({GUI::KEY_SHIFT, GUI::KEY_F2, '1', GUI::KEY_CURSOR_RIGHT});
    ASSERT_NE(Screen().Dump().find("Display mask    : Survey"), std::string::npos) << m_trail;
    Step({GUI::KEY_F1, GUI::KEY_F5}); // back on the Stake page; the General page before it
    Type("R2");
    Step({GUI::KEY_ENTER, GUI::KEY_F6, GUI::KEY_F6, GUI::KEY_F6, GUI::KEY_F6}); // Stake, Info, Plot, the mask's page
    const auto lines = [] {
        std::string text;
        for (const std::string& line : ScreenTest::Utf8(Screen().lines)) {
            if (!line.empty()) {
                text += line.substr(0, line.find(':')) + "|";
            }
        }
        return text;
    };
    ASSERT_EQ(measuring->GetTabbedDialog()->GetActivePage(), 4) << m_trail;
    EXPECT_EQ(lines(), " General Stake Info Plot Survey|Antenna height  |PDOP            |") << Screen().Dump();

    ASSERT_NO_FATAL_FAILURE(GBL::TEST::startSurveyRawDataLog());
    ASSERT_TRUE(StakeAt(*measuring, 10));
    Step({GUI::KEY_F1});
    ASSERT_EQ(measuring->GetSurveyState(), GBL::SS_Occupying) << m_trail;
    for (std::size_t k = 11; k < 14; ++k) {
        ASSERT_TRUE(StakeAt(*measuring, k));
    }
    EXPECT_EQ(lines(), " General Stake Info Plot Survey|Antenna height  |PDOP            |Observations    |Occupation time |")
        << Screen().Dump();
    for (const char* label : {"Antenna height", "PDOP", "Observations"}) {
        EXPECT_TRUE(Shown(label).has_value()) << label << "\n" << Screen().Dump();
    }

    ASSERT_TRUE(GBL::TEST::pressStopKey());
    ASSERT_TRUE(deliverUntil([&] { return measuring->GetSurveyState() == GBL::SS_Stopped; }))
        << "state " << measuring->GetSurveyState() << ' ' << testing::PrintToString(loggedTexts()) << message();
    GUI::PresentationLoopC::AdvanceTime(1000);
    GUI::PresentationLoopC::ProcessPending();
    Step({GUI::KEY_F1});
    EXPECT_EQ(measuring->GetSurveyState(), GBL::SS_Ready) << testing::PrintToString(loggedTexts()) << m_trail;
}

INSTANTIATE_TEST_SUITE_P(Laid, RoadsEndToEndTest, testing::ValuesIn(LAID),
                         [](const testing::TestParamInfo<LaidT>& info) { return std::string(info.param.name); });

} // namespace WymRoadsEndToEndTests
