// The stake-out relative to a reference on the headless screen, through the
// application's steps on a real job: the point typed on the entry page is
// staked on the stake page, whose bull's-eye shows the line or the arc
// through it (images), with the differences of the rover; a design height
// typed on the page drives the height difference. The map shows the
// reference, the stake point with its id, the reference's points of the
// job and a line from the rover to the reference. (Storing, with the
// receiver's data, is held end to end on the replayed baseline:
// REF_StakeoutEndToEndTest.cpp.)
#include "REF_GPS_ConfigModel.h"
#include "REF_GPS_RefLineAppl.h"
#include "REF_GPS_StakePageDialog.h"
#include "REF_GPS_StakeoutController.h"
#include "REF_GPS_StakeoutModel.h"
#include "REF_RefLineModel.h"

#include "STO_CrsKinds.h"

#include "SDI_GPSMeasData.h"

#include "GblInitMenuKeys.h"
#include "RefScreen.h"

#include "Api/ODM_DbTechnicalPoint.h"
#include "appframe/tests/AblPointStore.h"
#include "GMP_CircularArc.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_SpatialReference.h"
#include "appframe/ABL_MapDialog.h"
#include "appframe/ABL_SystemState.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_Symbol.h"
#include "uikit/tests/GoldenScreen.h"
#include "utilkit/UTL_Format.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace RefStakeoutScreenTests {

namespace RG = REF::GPS;
using Step = REF::RefLineApplC::StepT;
using Model = REF::RefLineModelC;

int32_t g_task = Model::TASK_STAKE_LINE;
// The job's points the reference was defined by (start, second, end), when
// a test has them, and the unique ids the map is to show of them.
std::vector<ODM::DbTechnicalPointRefC> g_points;
std::vector<unsigned long> g_entries;
constexpr unsigned long kEnteredClass = 16; // class 30 of the job's design points

// The grid of the run: a transverse Mercator projection on WGS84 with its
// origin where the screens' tests stand (StoStakeScreen.h), no false
// easting or northing. PROJ gives the WGS84 position of a grid point.
class RefStakeGridC {
public:
    RefStakeGridC()
        : m_pj(proj_create(PJ_DEFAULT_CTX, "+proj=tmerc +lat_0=47.4 +lon_0=8.5 +k=1 +x_0=0 +y_0=0 +ellps=WGS84"))
    {
    }
    ~RefStakeGridC() { proj_destroy(m_pj); }
    RefStakeGridC(const RefStakeGridC&) = delete;
    RefStakeGridC& operator=(const RefStakeGridC&) = delete;

    // The receiver's position at grid E, N and ellipsoidal height H.
    SDI::PositionC Wgs(double east, double north, double height) const
    {
        const PJ_COORD c = proj_trans(m_pj, PJ_INV, proj_coord(east, north, 0.0, 0.0));
        using CrsT = SDI::CoordinateReferenceSystemC;
        SDI::PositionC p;
        p.SetCRS(CrsT(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{0}, CrsT::HeightKindT{1}));
        p.SetCoords(SDI::CoordinatePointC(c.lp.phi, c.lp.lam, height));
        p.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT{35}); // a fixed phase solution
        return p;
    }

private:
    PJ* m_pj;
};

// The application whose definition gives, in the grid of the run, for the
// task of the test the line from (E 10, N 20, H 100) to (E 70, N 100,
// H 110), or the arc about (E 0, N 0), radius 50, clockwise from (0, 50,
// H 10) to (50, 0, H 20); stake mode 1 (forward and across).
class RefStakeProbeC : public REF::TEST::ProbeApplC {
protected:
    void Configure(RG::ConfigModelC& settings) override
    {
        settings.SetConfigLoaded(true); // these settings stand for the configuration set's
        settings.SetStakeMode(STO::GPS::MODE_ORTHOGONAL);
    }
    void Define(Model& model) override
    {
        EXPECT_TRUE(model.GetGridConverter()->Initialize(RefStakeGridC().Wgs(0.0, 0.0, 0.0)));
        model.SetTask(g_task);
        if (model.IsLineTask()) {
            model.SetDefinedLine(GMP::LineC(REF::TEST::plainGridPoint(10.0, 20.0, 100.0),
                                            REF::TEST::plainGridPoint(70.0, 100.0, 110.0)));
        } else {
            const double diagonal = 50.0 * std::numbers::sqrt2 / 2;
            GMP::CircularArcC arc;
            EXPECT_EQ(arc.Create(REF::TEST::plainGridPoint(0.0, 50.0, 10.0),
                                 REF::TEST::plainGridPoint(diagonal, diagonal, 15.0),
                                 REF::TEST::plainGridPoint(50.0, 0.0, 20.0)),
                      GMP::S_OK);
            model.SetDefinedArc(arc);
            model.SetArcMethod(Model::AM_THREE_POINTS);
        }
        if (g_points.size() == 3) {
            model.SetStartEntry({StringC(u"E1"), StringC(u"E1"), g_points[0]});
            model.SetSecondEntry({StringC(u"E2"), StringC(u"E2"), g_points[1]});
            model.SetEndEntry({StringC(u"E3"), StringC(u"E3"), g_points[2]});
        }
    }
};

// A point typed on the entry page and where the rover stands. Independent numbers (numpy 1.24.2, /usr/bin/python3): the line's
// unit vector u = (0.6, 0.8) and right normal r = (0.8, -0.6): the stake
// point A + 40 u + 2 r, the rover at A + 41 u - 1 r; on the arc the point
// at station s and offset o (right, towards the centre) is
// (50 - o) (cos t, sin t), t = pi/2 - s/50: the stake point s 20, o 3, the
// rover s 22, o 1. Heights: setting 1, the start's height. The rover
// stands far enough for the bull's-eye's scale to show the reference.
struct StakeCaseT {
    const char* name;
    int32_t task;
    const char* id;
    const char* offset;
    const char* station;
    double stakeEast, stakeNorth;
    double roverEast, roverNorth, roverHeight;
    double designOffset, roverStation, roverOffset;
    const char* image;
};

const StakeCaseT c_cases[] = {
    {"line",
     Model::TASK_STAKE_LINE,
     "S1",
     "2",
     "40",
     35.6,
     50.8,
     33.8,
     53.400000000000006,
     100.7,
     2.0,
     41.0,
     -1.0000000000000036,
     "refline-stake-line"},
    {"arc",
     Model::TASK_STAKE_ARC,
     "S2",
     "3",
     "20",
     18.3026620885066,
     43.2898667181356,
     20.87103378823398,
     44.3328314977782,
     10.9,
     3.0,
     21.999999999999996,
     1.000000000000007,
     "refline-stake-arc"},
};

class StakeoutScreenTest : public REF::TEST::ScreenFixture {
protected:
    void TearDown() override
    {
        g_task = Model::TASK_STAKE_LINE;
        g_points.clear();
        g_entries.clear();
        ScreenFixture::TearDown();
    }

    // Through the definition and the entry page (id, offset, station,
    // height difference 0.5; CONT) to the stake-out of the point.
    RG::StakeoutControllerC* Stake(const StakeCaseT& c)
    {
        g_task = c.task;
        m_app = OpenPastDefinition(new RefStakeProbeC, Step::STEP_STAKE_OFFSETS);
        Type(c.id);
        Press({GUI::KEY_ENTER});
        Type(c.offset);
        Press({GUI::KEY_ENTER});
        Type(c.station);
        Press({GUI::KEY_ENTER});
        Type("0.5");
        Press({GUI::KEY_ENTER, GUI::KEY_F1});
        EXPECT_EQ(m_app->GetActiveControllerID(), Step::STEP_STAKEOUT);
        return dynamic_cast<RG::StakeoutControllerC*>(m_app->GetController(Step::STEP_STAKEOUT));
    }
    // As Stake, then edit height yes and `height` typed as the design
    // height on the stake page.
    RG::StakeoutControllerC* StakeWithDesignHeight(const StakeCaseT& c, const char* height)
    {
        RG::StakeoutControllerC* stakeout = Stake(c);
        if (stakeout == nullptr) {
            return nullptr;
        }
        auto* settings = dynamic_cast<RG::ConfigModelC*>(m_app->GetStakeoutModel()->GetConfigModel());
        EXPECT_NE(settings, nullptr);
        if (settings == nullptr) {
            return nullptr;
        }
        settings->REF::ConfigModelC::SetEditHeight(STO::YES);
        settings->STO::GPS::ConfigModelC::SetEditHeight(STO::YES); // the page is built again with the input line
        GUI::PresentationLoopC::ProcessPending();
        RG::StakePageDialogC* page = Page(*stakeout);
        EXPECT_NE(page, nullptr);
        if (page == nullptr || page->GetHtCtrl() == nullptr) {
            ADD_FAILURE() << "no design height line";
            return nullptr;
        }
        EXPECT_EQ(stakeout->REF::StakeoutControllerC::GetHeightSource(), REF::StakeoutControllerC::HS_MANUAL);
        EXPECT_TRUE(page->SetFocusCtrl(page->GetHtCtrl()));
        Type(height);
        Press({GUI::KEY_ENTER});
        return stakeout;
    }
    // The receiver gives the position of grid E, N and height H; the
    // screen's clock moves on so that the stake-out takes it.
    void StandAt(RG::StakeoutControllerC& stakeout, double east, double north, double height) const
    {
        GUI::PresentationLoopC::AdvanceTime(STO::StakeoutControllerC::REFRESH_PERIOD);
        SDI::GPSMeasDataC meas; // what a point's GNSS data needs: an occupation and satellites
        meas.GetImpl()->occupationTime = SDI::GPSTimeC(0, 5000);
        meas.GetImpl()->setSatInfo(9, 8);
        stakeout.GetModel()->SetMeasData(meas);
        stakeout.GetModel()->SetPosition(m_grid.Wgs(east, north, height));
        GUI::PresentationLoopC::ProcessPending();
    }
    static RG::StakePageDialogC* Page(RG::StakeoutControllerC& stakeout)
    {
        return dynamic_cast<RG::StakePageDialogC*>(stakeout.GetStakeDlgPage());
    }

    RefStakeProbeC* m_app = nullptr;
    RefStakeGridC m_grid;
};

// The stake page of a line and of an arc point: its title and help, the
// reference through the stake point on the bull's-eye, the differences of
// the rover (the stake point from the rover along and across the
// reference's direction there, numpy), the rover's station and offset.
TEST_F(StakeoutScreenTest, TheStakePageShowsTheReferenceThroughThePoint)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({}));
    for (const StakeCaseT& c : c_cases) {
        SCOPED_TRACE(c.name);
        RG::StakeoutControllerC* stakeout = Stake(c);
        ASSERT_NE(stakeout, nullptr);
        RG::StakeoutModelC* model = m_app->GetStakeoutModel();
        EXPECT_NEAR(model->GetStakePos().GetCoords().GetOrd2(), c.stakeEast, 1e-9);
        EXPECT_NEAR(model->GetStakePos().GetCoords().GetOrd1(), c.stakeNorth, 1e-9);
        RG::StakePageDialogC* page = Page(*stakeout);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->IsBuilt());
        EXPECT_EQ(UTL::NarrowToUtf8(page->GetTitleStr().View()), c.task == Model::TASK_STAKE_LINE ? "Line" : "Arc");
        EXPECT_EQ(UTL::NarrowToUtf8(page->GetHelpStr().View()),
                  "Stake out relative to the reference forward and across");

        StandAt(*stakeout, c.roverEast, c.roverNorth, c.roverHeight);
        const GBL::BullsEyeDrawCtrlC* bullsEye = page->GetBullsEyeCtrl();
        ASSERT_NE(bullsEye, nullptr);
        EXPECT_TRUE(bullsEye->IsValid());
        EXPECT_EQ(bullsEye->IsOriLineShown(), c.task == Model::TASK_STAKE_LINE);
        EXPECT_EQ(bullsEye->IsOriArcShown(), c.task == Model::TASK_STAKE_ARC);
        EXPECT_NEAR(model->GetOriLineOffsetStake().GetValue(), c.designOffset, 1e-9);
        EXPECT_NEAR(model->GetDeltaDist().GetValue(),
                    std::hypot(c.stakeEast - c.roverEast, c.stakeNorth - c.roverNorth), 1e-4);
        EXPECT_NEAR(model->GetCurrentStation().GetValue(), c.roverStation, 1e-4); // the grid conversion to 0.1 mm
        EXPECT_NEAR(model->GetCurrentOffset().GetValue(), c.roverOffset, 1e-4);
        ScreenTest::ExpectScreenLikeGolden(
            TestSupport::sourcePath(std::string("Applications/Common/RefLine/tests/data/") + c.image + ".bmp.gz"),
            c.image);

        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// The bull's-eye's view by the orientation of the settings: along the
// reference (6) a line shows the orientation line, an arc the orientation
// arc; the orientations of the data job (3, 5) are not offered here.
TEST_F(StakeoutScreenTest, TheBullsEyeViewFollowsTheOrientation)
{
    using BE = GBL::BullsEyeDrawCtrlC;
    struct CaseT {
        STO::GPS::OrientationT orientation;
        BE::OrientationT line;
        BE::OrientationT arc;
    };
    const CaseT cases[] = {
        {STO::GPS::ORI_NORTH, BE::OT_North, BE::OT_North},
        {STO::GPS::ORI_SUN, BE::OT_Sun, BE::OT_Sun},
        {STO::GPS::ORI_LAST_POINT, BE::OT_OriPoint, BE::OT_OriPoint},
        {STO::GPS::ORI_KNOWN_POINT_STAKE, BE::OT_North, BE::OT_North},
        {STO::GPS::ORI_KNOWN_POINT_STORE, BE::OT_OriPoint, BE::OT_OriPoint},
        {STO::GPS::ORI_LINE_STAKE, BE::OT_North, BE::OT_North},
        {STO::GPS::ORI_LINE_STORE, BE::OT_OriLine, BE::OT_OriArc},
        {STO::GPS::ORI_TRAVEL, BE::OT_Arrow, BE::OT_Arrow},
    };
    ASSERT_NO_FATAL_FAILURE(MakeJob({}));
    for (const StakeCaseT& reference : c_cases) {
        SCOPED_TRACE(reference.name);
        RG::StakeoutControllerC* stakeout = Stake(reference);
        ASSERT_NE(stakeout, nullptr);
        STO::GPS::ConfigModelC* settings = m_app->GetStakeoutModel()->GetConfigModel();
        for (const CaseT& c : cases) {
            SCOPED_TRACE(testing::Message() << "orientation " << c.orientation);
            settings->SetOrientation(c.orientation);
            GUI::PresentationLoopC::ProcessPending();
            StandAt(*stakeout, reference.roverEast, reference.roverNorth, reference.roverHeight);
            const GBL::BullsEyeDrawCtrlC* bullsEye = Page(*stakeout)->GetBullsEyeCtrl();
            ASSERT_NE(bullsEye, nullptr);
            EXPECT_EQ(bullsEye->GetOrientation(), reference.task == Model::TASK_STAKE_LINE ? c.line : c.arc);
            // Whatever the view, the reference is drawn once: a line as a line, an arc as an arc.
            EXPECT_EQ(bullsEye->IsOriLineShown(), reference.task == Model::TASK_STAKE_LINE);
            EXPECT_EQ(bullsEye->IsOriArcShown(), reference.task == Model::TASK_STAKE_ARC);
        }
        settings->SetOrientation(STO::GPS::ORI_NORTH);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// Edit height yes: the design height typed on the stake page is what the
// height difference is taken to from then on.
TEST_F(StakeoutScreenTest, ADesignHeightTypedOnTheStakePageDrivesTheHeightDifference)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({}));
    const StakeCaseT& line = c_cases[0];
    RG::StakeoutControllerC* stakeout = StakeWithDesignHeight(line, "98.25");
    ASSERT_NE(stakeout, nullptr);
    RG::StakeoutModelC* model = m_app->GetStakeoutModel();
    RG::StakePageDialogC* page = Page(*stakeout);
    ASSERT_TRUE(model->GetManualDesignHeight().IsValid());
    EXPECT_EQ(model->GetManualDesignHeight().GetValue(), 98.25);
    StandAt(*stakeout, line.roverEast, line.roverNorth, line.roverHeight);
    ASSERT_TRUE(model->GetDeltaHt().IsValid());
    EXPECT_NEAR(model->GetDeltaHt().GetValue(), 98.25 - 100.7, 1e-6);
    const GUI::EditValueCtrlC* typed = page->GetHtCtrl()->GetValueInputCtrl();
    ASSERT_NE(typed, nullptr);
    ASSERT_FALSE(typed->IsEmpty()) << "the typed height stays shown";
    EXPECT_EQ(typed->GetValueStd(), 98.25);
}

// Edit height yes: a position the grid cannot take (none before a fix, or
// one in a system the grid converter does not know) gives no cut or fill,
// not the design height taken to a height of 0; the next grid position
// gives it again.
TEST_F(StakeoutScreenTest, WithoutAGridPositionThereIsNoCutOrFill)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({}));
    const StakeCaseT& line = c_cases[0];
    RG::StakeoutControllerC* stakeout = StakeWithDesignHeight(line, "98.25");
    ASSERT_NE(stakeout, nullptr);
    RG::StakeoutModelC* model = m_app->GetStakeoutModel();
    const GUI::EditValueCtrlC* shown = Page(*stakeout)->GetDeltaHtCtrl()->GetValueInputCtrl();
    ASSERT_NE(shown, nullptr);
    using CrsT = SDI::CoordinateReferenceSystemC;
    SDI::PositionC unknownSystem = m_grid.Wgs(line.roverEast, line.roverNorth, line.roverHeight);
    unknownSystem.SetCRS(CrsT(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{7}, CrsT::HeightKindT{1}));
    const struct {
        const char* what;
        SDI::PositionC position;
    } cases[] = {{"before a fix", SDI::PositionC()}, {"in a system the grid does not know", unknownSystem}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StandAt(*stakeout, line.roverEast, line.roverNorth, line.roverHeight);
        ASSERT_TRUE(model->GetDeltaHt().IsValid());
        GUI::PresentationLoopC::AdvanceTime(STO::StakeoutControllerC::REFRESH_PERIOD);
        model->SetPosition(c.position);
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_FALSE(model->GetDeltaHt().IsValid());
        EXPECT_TRUE(shown->IsEmpty()) << "shown: " << shown->GetValueStd();
        EXPECT_FALSE(model->GetCurrentHeightAboveRef().IsValid());
    }
}

// The ids of the points every point layer of `map` shows, sorted.
std::vector<std::string> shownPointIds(ABL::MapDialogC& map)
{
    std::vector<std::string> ids;
    GUI::MapViewC* view = map.GetMapView();
    for (long i = 0; i < view->GetLayerCount(); ++i) {
        if (const auto* points = dynamic_cast<const ABL::SurveyPointLayerC*>(view->GetLayer(i))) {
            for (const ABL::SurveyPointLayerC::ShownPointT& point : points->GetShownPoints()) {
                ids.push_back(UTL::NarrowToUtf8(point.pointId.View()));
            }
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The map: the reference with its continuation and the stake point with
// its id; the rover's line to the reference while there is a position; of
// the job's points the reference's ends and, for an arc through three
// points, its second point, and no others, whatever the system's data job.
TEST_F(StakeoutScreenTest, TheMapShowsTheReferenceItsPointsTheStakePointAndTheRoversLine)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({{u"E1", 0.0, 0.0, 0.0}, {u"E2", 10.0, 0.0, 0.0}, {u"E3", 20.0, 0.0, 0.0},
                                     {u"X9", 30.0, 0.0, 0.0}}));
    // A design job of its own as the system's data job: the stake-out
    // relative to a reference has none.
    const auto device = ABL::AppSystemInfoC::DEVICE_CF_CARD;
    ASSERT_TRUE(ABL::TEST::JobFixture::system().ActivateDataJob(ABL::TEST::JobFixture::createJob("design", device),
                                                                device));
    {
        ABL::TransactionManagerC reading;
        reading.Begin(false, true);
        ODM::DbDatabaseC* database = ABL::TEST::JobFixture::system().GetMeasJobDatabase(false);
        for (const char16_t* id : {u"E1", u"E2", u"E3"}) {
            const std::vector<ODM::DbTechnicalPointRefC> points = ABL::TEST::pointsOf(database, id, kEnteredClass);
            ASSERT_EQ(points.size(), 1u);
            g_points.push_back(points.front());
        }
        reading.Commit();
    }
    for (const StakeCaseT& c : c_cases) {
        SCOPED_TRACE(c.name);
        RG::StakeoutControllerC* stakeout = Stake(c);
        ASSERT_NE(stakeout, nullptr);
        {
            // Start and end first, then the arc's second point.
            ABL::TransactionManagerC reading;
            reading.Begin(false, true);
            g_entries = {g_points[0]->GetUniqueId(), g_points[2]->GetUniqueId()};
            if (c.task == Model::TASK_STAKE_ARC) {
                g_entries.push_back(g_points[1]->GetUniqueId());
            }
            reading.Commit();
        }
        ABL::MapDialogC* map = stakeout->GetMapDialog();
        ASSERT_NE(map, nullptr);
        const auto graphics = map->GetGraphicsLayer();
        ASSERT_EQ(graphics->GetElementCount(), 4) << "reference, its continuation, stake point, its id";
        const auto* label = dynamic_cast<const GUI::TextSymbolC*>(graphics->GetElement(3)->GetSymbol().Get());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(UTL::NarrowToUtf8(label->GetText().View()), c.id);
        const auto* at = dynamic_cast<const GMP::Point3DC*>(graphics->GetElement(3)->GetGeometry().Get());
        ASSERT_NE(at, nullptr);
        EXPECT_NEAR(at->GetX(), c.stakeEast, 1e-9);
        EXPECT_NEAR(at->GetY(), c.stakeNorth, 1e-9);
        if (c.task == Model::TASK_STAKE_ARC) {
            // The rest of the circle: from the arc's end back to its start.
            const auto* rest = dynamic_cast<const GMP::CircularArcC*>(graphics->GetElement(1)->GetGeometry().Get());
            ASSERT_NE(rest, nullptr);
            EXPECT_NEAR(rest->GetFromPoint()->GetX(), 50.0, 1e-6);
            EXPECT_NEAR(rest->GetToPoint()->GetY(), 50.0, 1e-6);
            EXPECT_NEAR(std::fabs(rest->GetRadius()), 50.0, 1e-6);
            EXPECT_NEAR(rest->GetLength(), 75.0 * std::numbers::pi, 1e-6);
        }
        EXPECT_FALSE(map->GetTrackLayer()->IsTrackingObjectVisible(RG::StakeoutControllerC::TRACK_TO_REFERENCE));
        ASSERT_TRUE(stakeout->SetDlgPageActive(STO::StakeoutControllerC::PAGE_MAP));
        StandAt(*stakeout, c.roverEast, c.roverNorth, c.roverHeight);
        EXPECT_TRUE(map->GetTrackLayer()->IsTrackingObjectVisible(RG::StakeoutControllerC::TRACK_TO_REFERENCE));

        // The reference's points of the job, and only these.
        const ABL::DMPointFilterSettingC* filter = map->GetSurveyPointLayer()->GetFilterSetting();
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->GetFunctionalityMode(), ABL::DMPointFilterSettingC::c_onlyListedReferences);
        EXPECT_EQ(filter->GetReferencesToShow(), g_entries);
        EXPECT_FALSE(map->GetSurveyPointLayer()->IsSelectable());
        const std::vector<std::string> reference =
            c.task == Model::TASK_STAKE_ARC ? std::vector<std::string>{"E1", "E2", "E3"}
                                            : std::vector<std::string>{"E1", "E3"};
        EXPECT_EQ(shownPointIds(*map), reference) << "X9 and the design job's points are not shown";
        ASSERT_TRUE(stakeout->Close(RG::StakeoutControllerC::CODE_STORED, false)); // on to the next point
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_FALSE(map->GetTrackLayer()->IsTrackingObjectVisible(RG::StakeoutControllerC::TRACK_TO_REFERENCE))
            << "gone with the stake-out";
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

} // namespace RefStakeoutScreenTests

namespace RefStakeoutScreenTests {

// A store beyond the position limit opens the difference check, a screen of
// its own: over it the bar holds its keys alone, and the stake page's keys
// below it do nothing until it goes.
TEST_F(StakeoutScreenTest, TheDifferenceCheckShowsOnlyItsOwnKeys)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({}));
    const StakeCaseT& line = c_cases[0];
    RG::StakeoutControllerC* stakeout = Stake(line);
    ASSERT_NE(stakeout, nullptr);
    auto* settings = dynamic_cast<RG::ConfigModelC*>(m_app->GetStakeoutModel()->GetConfigModel());
    ASSERT_NE(settings, nullptr);
    settings->STO::GPS::ConfigModelC::SetPosCheck(STO::YES);
    settings->STO::GPS::ConfigModelC::SetPosLimit(0.02);
    StandAt(*stakeout, line.roverEast, line.roverNorth, line.roverHeight); // about 3 m from the point
    m_app->GetStakeoutModel()->SetPointId(StringC(u"P1"), false);
    EXPECT_FALSE(stakeout->Store());
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::ExpectTheChildShowsOnlyItsOwnKeys(
        *stakeout, RG::StakeoutControllerC::DIFF_CHECK_CONTROLLER_ID, "BACK||STORE|SKIP|||", "||||||",
        {GUI::KEY_F2, GUI::KEY_F5, GUI::KEY_F6, GUI::KEY_F8, GUI::KEY_F9, GUI::KEY_F11}));
    EXPECT_EQ(m_app->GetActiveControllerID(), Step::STEP_STAKEOUT);
    Press({GUI::KEY_ESC});
    EXPECT_EQ(stakeout->GetActiveControllerID(), -1) << "back on the stake page";
    EXPECT_EQ(stakeout->GetSurveyState(), GBL::SS_Ready);
}

} // namespace RefStakeoutScreenTests
