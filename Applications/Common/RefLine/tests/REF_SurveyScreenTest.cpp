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
#include "REF_GPS_SurveyDialog.h"
#include "REF_SurveyPage.h"

#include "STO_CrsKinds.h"
#include "STO_DisplayMaskPage.h"
#include "RefScreen.h"
#include "GblInitMenuKeys.h"

#include "AblTerrainFeature.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbVariant.h"
#include "GBL_MeasResults.h"
#include "GMP_Line.h"
#include "GMP_Vertex.h"
#include "SDI_GPSMeasData.h"
#include "GMP_Point3D.h"
#include "GMP_SpatialReference.h"
#include "GMP_CircularArc.h"
#include "GMP_GeoTransformationSet.h"
#include "TestSupport.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_DisplayMask.h"
#include "appframe/ABL_MapDialog.h"
#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_Timer.h"
#include "uikit/tests/GoldenScreen.h"

#include <gtest/gtest.h>

#include <string>

namespace RefSurveyScreenTests {

namespace RG = REF::GPS;
using Step = REF::RefLineApplC::StepT;

// The application whose definition gives the screens' line for measuring.
class RefSurveyProbeC : public REF::TEST::ProbeApplC {
protected:
    void Define(REF::RefLineModelC& model) override
    {
        model.SetTask(REF::RefLineModelC::TASK_MEASURE_LINE);
        model.SetDefinedLine(REF::TEST::screenLine());
    }
};

// The application whose definition lays the reference in the grid of its
// start, 47.4 N 8.5 E (as the definition brings geographic points into the
// grid): a line 60 m east and 80 m north, or an arc through a point 40 m
// north and 10 m west of the start to one 80 m north of it.
class RefSurveyGridProbeC : public RefSurveyProbeC {
public:
    explicit RefSurveyGridProbeC(bool arc) : m_arc(arc) {}

protected:
    void Define(REF::RefLineModelC& model) override
    {
        RefSurveyProbeC::Define(model);
        const GMP::RefCountPtrC<GMP::SpatialReferenceC> geographic(new GMP::GeographicCoordinateSystemC);
        const auto at = [&geographic](double north, double east, double height) {
            GMP::Point3DC point(STO::TEST::c_stakeLon + east * STO::TEST::c_stakeMetre / std::cos(STO::TEST::c_stakeLat),
                                STO::TEST::c_stakeLat + north * STO::TEST::c_stakeMetre, height);
            EXPECT_EQ(point.SetSpatialReference(geographic), GMP::S_OK);
            return point;
        };
        ASSERT_TRUE(model.GetGridConverter()->Initialize(at(0.0, 0.0, 500.0)));
        const GMP::GeoTransformationSetC set(model.GetGridConverter()->GetTransformationSet());
        const auto inGrid = [&at, &set](double north, double east, double height) {
            GMP::Point3DC point = at(north, east, height);
            EXPECT_EQ(point.Project(set.GetToSpatialReference(), set), GMP::S_OK);
            return point;
        };
        if (m_arc) {
            model.SetTask(REF::RefLineModelC::TASK_MEASURE_ARC);
            GMP::CircularArcC arc;
            ASSERT_EQ(arc.Create(inGrid(0.0, 0.0, 500.0), inGrid(40.0, -10.0, 502.0), inGrid(80.0, 0.0, 504.0)),
                      GMP::S_OK);
            model.SetDefinedArc(arc);
        } else {
            model.SetDefinedLine(GMP::LineC(inGrid(0.0, 0.0, 500.0), inGrid(80.0, 60.0, 510.0)));
        }
    }

private:
    bool m_arc;
};

class SurveyScreenTest : public REF::TEST::ScreenFixture {
protected:
    RefSurveyProbeC* OpenSurvey(RefSurveyProbeC* app = new RefSurveyProbeC)
    {
        return OpenPastDefinition(app, Step::STEP_SURVEY);
    }
    // The survey of a job holding the known point BASE1 on a rover that
    // predicts: its screen gives SHIFT F4, the initialisation menu.
    void OpenInitialisingSurvey(RG::SurveyControllerC*& survey)
    {
        ASSERT_NO_FATAL_FAILURE(MakeJob({{u"BASE1", 4.0, 4.0, 0.0}}));
        ASSERT_NO_FATAL_FAILURE(GBL::TEST::MakeRoverPredicting());
        survey = dynamic_cast<RG::SurveyControllerC*>(OpenSurvey()->GetController(Step::STEP_SURVEY));
        ASSERT_NE(survey, nullptr);
    }
    // A new position in the line's local grid.
    static void StandOnGrid(RG::SurveyControllerC& survey, double east, double north, double height)
    {
        SDI::PositionC here;
        here.SetCRS(SDI::CoordinateReferenceSystemC(STO::SYSTEM_GRID, STO::DATUM_LOCAL, STO::HEIGHT_ORTHOMETRIC));
        here.SetCoords(SDI::CoordinatePointC(north, east, height));
        survey.GetModel()->SetPosition(here);
        GUI::PresentationLoopC::ProcessPending();
    }
    // Moves the page's focus down by keys until it stands on a line `is`
    // takes (at most 12 presses); whether it got there.
    template <typename IsT>
    bool FocusByKeys(const GUI::BaseDialogC& page, IsT is)
    {
        for (int down = 0; down < 12 && (page.GetFocusCtrl() == nullptr || !is(*page.GetFocusCtrl())); ++down) {
            Press({GUI::KEY_CURSOR_DOWN});
        }
        return page.GetFocusCtrl() != nullptr && is(*page.GetFocusCtrl());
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

// SHIFT F4's initialisation menu: the known point taken with CONT gives the
// model its id; a menu quit after its point list was left starts nothing and
// keeps the id the model had.
TEST_F(SurveyScreenTest, TheInitialisationMenuGivesTheKnownPointsIdOnlyWhenTaken)
{
    constexpr uint16_t SHIFT_F4 = GUI::KEY_F10;
    constexpr uint16_t SHIFT_F6 = GUI::KEY_F12;
    constexpr long MENU = RG::SurveyControllerC::INIT_MENU_CONTROLLER_ID;
    RG::SurveyControllerC* survey = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenInitialisingSurvey(survey));
    RG::SurveyModelC* model = survey->GetModel();
    model->SetPointId(StringC(u"P7"), true);

    Press({SHIFT_F4});
    ASSERT_NE(survey->GetController(MENU), nullptr);
    Press({'3', GUI::KEY_ESC, SHIFT_F6});
    EXPECT_EQ(survey->GetController(MENU), nullptr) << "quit: the menu is gone";
    EXPECT_EQ(ScreenTest::Utf8(model->GetPointId().View()), "P7");
    EXPECT_EQ(survey->GetSurveyState(), GBL::SS_Ready);

    Press({SHIFT_F4, '3', GUI::KEY_F1});
    EXPECT_EQ(survey->GetController(MENU), nullptr);
    EXPECT_EQ(ScreenTest::Utf8(model->GetPointId().View()), "BASE1");
}

// Height setting 2: the terrain model is the system's DTM layer of a real
// DTM job (one sloping triangle in the line's grid); the height difference
// is taken to the plane through its corners under the position, invalid off
// the model. A layer that is no terrain model leaves the survey without one.
TEST_F(SurveyScreenTest, HeightSettingTwoTakesTheDtmLayersSurface)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({}));
    auto& system = *ABL::AppSystemInfoC::Instance();
    const auto card = ABL::AppSystemInfoC::DEVICE_CF_CARD;
    ASSERT_TRUE(system.ActivateDTMJob(ABL::TEST::JobFixture::createJob("ground02", card, u"Ground job"), card));
    ODM::DbDatabaseC* ground = system.GetDTMJobDatabase(false);
    ASSERT_NE(ground, nullptr);
    // Corners (E, N, H); the plane through them is solved here by Cramer's rule.
    const double corners[3][3] = {{900.0, 1900.0, 100.0}, {1200.0, 1900.0, 106.0}, {1050.0, 2200.0, 115.0}};
    std::vector<GMP::TriangleC> triangles;
    triangles.emplace_back(GMP::VertexC(corners[0][0], corners[0][1], corners[0][2]),
                           GMP::VertexC(corners[1][0], corners[1][1], corners[1][2]),
                           GMP::VertexC(corners[2][0], corners[2][1], corners[2][2]));
    ASSERT_NO_FATAL_FAILURE(ABL::TEST::addTerrainFeature(ground, u"Ground", triangles));
    ASSERT_NO_FATAL_FAILURE(ABL::TEST::addPointFeature(ground, u"Marker", GMP::Point3DC(1000.0, 2000.0, 100.0)));
    const auto surface = [&corners](double east, double north) {
        const auto& a = corners[0];
        const auto& b = corners[1];
        const auto& c = corners[2];
        const double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
        const double vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
        const double det = ux * vy - uy * vx;
        const double s = ((east - a[0]) * vy - (north - a[1]) * vx) / det;
        const double t = (ux * (north - a[1]) - uy * (east - a[0])) / det;
        return a[2] + s * uz + t * vz;
    };

    system.SetDTMLayer(StringC(u"Ground"));
    RefSurveyProbeC* app = OpenSurvey();
    auto* survey = dynamic_cast<RG::SurveyControllerC*>(app->GetController(Step::STEP_SURVEY));
    ASSERT_NE(survey, nullptr);
    ASSERT_TRUE(survey->GetModel()->GetTerrainModel()) << "the layer's terrain model";
    survey->GetModel()->GetRefLineModel()->GetConfiguration()->SetHeightSetting(REF::ConfigModelC::HS_DTM);
    const RG::SurveyModelC& model = *survey->GetModel();
    const struct {
        double east, north, height;
    } places[] = {{1038.0, 2034.0, 107.0}, {960.0, 1950.0, 99.0}, {1150.0, 1920.0, 110.5}};
    for (const auto& place : places) {
        SCOPED_TRACE(std::to_string(place.east) + " E " + std::to_string(place.north) + " N");
        StandOnGrid(*survey, place.east, place.north, place.height);
        ASSERT_TRUE(model.GetHeightDifference().IsValid());
        EXPECT_NEAR(model.GetHeightDifference().GetValue(), place.height - surface(place.east, place.north), 1e-6);
    }
    // Off the model: no height difference, and the message at once and
    // again 20 s later, until the position is on the model again.
    GUI::DesktopC& desktop = *GUI::DesktopC::Instance();
    desktop.MessageClear();
    StandOnGrid(*survey, 1500.0, 2500.0, 107.0);
    EXPECT_FALSE(model.GetHeightDifference().IsValid()) << "off the model";
    GUI::PresentationLoopC::AdvanceTime(GUI::TimerC::lMS_PER_TICK);
    const std::string outside = "Outside the terrain model: no design height";
    EXPECT_EQ(ScreenTest::Utf8(desktop.GetMessage().View()), outside);
    desktop.MessageClear();
    StandOnGrid(*survey, 1500.0, 2510.0, 107.0);
    GUI::PresentationLoopC::AdvanceTime(20000);
    EXPECT_EQ(ScreenTest::Utf8(desktop.GetMessage().View()), outside) << "repeated";
    StandOnGrid(*survey, 1038.0, 2034.0, 107.0);
    desktop.MessageClear();
    GUI::PresentationLoopC::AdvanceTime(40000);
    EXPECT_EQ(ScreenTest::Utf8(desktop.GetMessage().View()), "") << "on the model again";
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();

    for (const char16_t* layer : {u"", u"Marker", u"Nowhere"}) {
        SCOPED_TRACE(ScreenTest::Utf8(std::u16string(layer)));
        system.SetDTMLayer(StringC(layer));
        app = OpenSurvey();
        survey = dynamic_cast<RG::SurveyControllerC*>(app->GetController(Step::STEP_SURVEY));
        ASSERT_NE(survey, nullptr);
        EXPECT_FALSE(survey->GetModel()->GetTerrainModel());
        survey->GetModel()->GetRefLineModel()->GetConfiguration()->SetHeightSetting(REF::ConfigModelC::HS_DTM);
        StandOnGrid(*survey, 1038.0, 2034.0, 107.0);
        EXPECT_FALSE(survey->GetModel()->GetHeightDifference().IsValid());
        GUI::DesktopC::Instance()->MessageClear();
        GUI::PresentationLoopC::AdvanceTime(GUI::TimerC::lMS_PER_TICK);
        EXPECT_EQ(ScreenTest::Utf8(GUI::DesktopC::Instance()->GetMessage().View()), "") << "no model: no message";
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// Edit height yes: the reference height line shows the line's height under
// the position until a height is typed and entered there; the height
// difference is then taken to the typed height, which later positions keep.
TEST_F(SurveyScreenTest, AnEnteredReferenceHeightIsTakenAndKept)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({}));
    RefSurveyProbeC* app = OpenSurvey();
    auto* survey = dynamic_cast<RG::SurveyControllerC*>(app->GetController(Step::STEP_SURVEY));
    ASSERT_NE(survey, nullptr);
    REF::ConfigModelC& settings = *survey->GetModel()->GetRefLineModel()->GetConfiguration();
    settings.SetHeightSetting(REF::ConfigModelC::HS_INTERPOLATED);
    settings.SetEditHeight(STO::YES);
    GUI::PresentationLoopC::ProcessPending();
    const RG::SurveyModelC& model = *survey->GetModel();
    StandOnGrid(*survey, 1038.0, 2034.0, 107.0); // station 50: the line is at 105 there
    EXPECT_NEAR(model.GetHeightDifference().GetValue(), 2.0, 1e-6);
    EXPECT_NE(Shown("Design hei").find("105.000"), std::string::npos) << Screen().Dump();

    GUI::BaseDialogC* page = survey->GetSurveyPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(FocusByKeys(*page, [](const GUI::BaseCtrlC& line) {
        return line.GetId() == REF::SurveyPageDialogC::LINE_REFERENCE_HEIGHT;
    })) << Screen().Dump();
    Type("103.5");
    Press({GUI::KEY_ENTER});
    EXPECT_EQ(survey->GetHeightSource(), RG::SurveyControllerC::HS_ENTERED);
    ASSERT_TRUE(model.GetReferenceHeight().IsValid());
    EXPECT_NEAR(model.GetReferenceHeight().GetValue(), 103.5, 1e-9);
    EXPECT_NEAR(model.GetHeightDifference().GetValue(), 3.5, 1e-6);

    // Off the line, elsewhere along it: the typed height stays shown and used.
    Press({GUI::KEY_CURSOR_UP});
    StandOnGrid(*survey, 1010.0, 2030.0, 108.0);
    EXPECT_NEAR(model.GetHeightDifference().GetValue(), 4.5, 1e-6);
    EXPECT_NE(Shown("Design hei").find("103.500"), std::string::npos) << Screen().Dump();
}

// An antenna height typed on the survey page while a finished occupation
// waits to be stored relates the occupation's position again with the new
// height; while ready the next position takes it.
TEST_F(SurveyScreenTest, AnAntennaHeightEnteredWhileAPointWaitsRelatesItsPositionAgain)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({}));
    const struct {
        const char* what;
        GBL::SurveyStateT state;
        double heightDifference; // the line is at 105 at station 50
    } cases[] = {
        {"stopped: taken at once", GBL::SS_Stopped, 107.0 - (2.5 - 1.5) - 105.0},
        {"ready: left to the next position", GBL::SS_Ready, 107.0 - (2.0 - 1.5) - 105.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RefSurveyProbeC* app = OpenSurvey();
        auto* survey = dynamic_cast<RG::SurveyControllerC*>(app->GetController(Step::STEP_SURVEY));
        ASSERT_NE(survey, nullptr);
        survey->GetModel()->GetRefLineModel()->GetConfiguration()->SetHeightSetting(
            REF::ConfigModelC::HS_INTERPOLATED);
        // Measured with the antenna 1.5 m high, set up at 2 m.
        SDI::GPSAntHeightC measuredWith, setUp;
        measuredWith.SetHeight(1.5f, true);
        setUp.SetHeight(2.0f, true);
        SDI::GPSMeasDataC data;
        data.SetAntHeight(measuredWith);
        survey->GetModel()->SetMeasData(data);
        survey->GetModel()->SetStaticAntHeight(setUp);
        survey->SetSurveyState(c.state);
        StandOnGrid(*survey, 1038.0, 2034.0, 107.0);
        const RG::SurveyModelC& model = *survey->GetModel();
        ASSERT_NEAR(model.GetHeightDifference().GetValue(), 1.5, 1e-6);

        GUI::BaseDialogC* page = survey->GetSurveyPage();
        ASSERT_NE(page, nullptr);
        // The framework's lines are known by their type.
        ASSERT_TRUE(FocusByKeys(*page, [](const GUI::BaseCtrlC& line) {
            return line.GetType() == REF::SurveyPageDialogC::LINE_ANTENNA;
        })) << Screen().Dump();
        Type("2.5");
        Press({GUI::KEY_ENTER});
        float height = 0.0f;
        bool vertical = false;
        model.GetStaticAntHeight().GetHeight(height, vertical);
        EXPECT_FLOAT_EQ(height, 2.5f) << "the line's height in the model";
        EXPECT_NEAR(model.GetHeightDifference().GetValue(), c.heightDifference, 1e-6);
        EXPECT_NEAR(model.GetStation().GetValue(), 50.0, 1e-6) << "the plan position stays";
        survey->SetSurveyState(GBL::SS_Ready);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// The survey dialog: the survey page's tab names the line or the arc of
// the task, the display mask's page is there only for one of the
// framework's first four masks and follows a changed mask in place, the
// page shown staying shown; SHIFT F2 names the averaging while there is one.
TEST_F(SurveyScreenTest, TheDialogsPagesFollowTheTaskAndTheDisplayMask)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({}));
    RefSurveyProbeC* app = OpenSurvey();
    auto* survey = dynamic_cast<RG::SurveyControllerC*>(app->GetController(Step::STEP_SURVEY));
    ASSERT_NE(survey, nullptr);
    RG::SurveyDialogC* dialog = survey->GetSurveyDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Survey to reference") << Screen().Dump();
    const auto pageIds = [dialog] {
        std::vector<long> ids;
        for (int i = 0; i < dialog->GetPageCount(); ++i) {
            ids.push_back(dialog->GetDialogAtTabIndex(i)->GetId());
        }
        return ids;
    };
    using Pages = STO::DisplayMaskPageC;
    EXPECT_EQ(pageIds(), (std::vector<long>{Pages::PAGE_MAIN, Pages::PAGE_MAP})) << "no display mask set";
    EXPECT_EQ(dialog->GetDialogAtTabIndex(0), survey->GetSurveyPage());
    EXPECT_EQ(dialog->GetDialogAtTabIndex(1), survey->GetMapDialog());

    REF::ConfigModelC& settings = *survey->GetModel()->GetRefLineModel()->GetConfiguration();
    StringC first;
    StringC fourth;
    ASSERT_TRUE(ABL::DisplayMaskDialogC::GetMaskName(0, 0, first));
    ASSERT_TRUE(ABL::DisplayMaskDialogC::GetMaskName(3, 0, fourth));
    const struct {
        const char* what;
        StringC mask;
        std::vector<long> pages;
    } masks[] = {
        {"the first mask", first, {Pages::PAGE_MAIN, Pages::PAGE_DISPLAY, Pages::PAGE_MAP}},
        {"the fourth mask", fourth, {Pages::PAGE_MAIN, Pages::PAGE_DISPLAY, Pages::PAGE_MAP}},
        {"a mask of another name", StringC(u"Own mask"), {Pages::PAGE_MAIN, Pages::PAGE_MAP}},
    };
    for (const auto& mask : masks) {
        SCOPED_TRACE(mask.what);
        ASSERT_TRUE(dialog->SelectPage(dialog->GetPageCount() - 1)) << "the map shown";
        settings.SetDisplayMaskName(mask.mask);
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_EQ(pageIds(), mask.pages);
        EXPECT_EQ(dialog->GetDialogAtTabIndex(dialog->GetActivePage()), survey->GetMapDialog()) << "still shown";
    }

    // Back to the definition, which makes the task an arc: the same dialog
    // names the arc and keeps its pages.
    settings.SetDisplayMaskName(first);
    survey->SetSurveyState(GBL::SS_Ready);
    Press({GUI::KEY_F4});
    ASSERT_EQ(app->GetActiveControllerID(), Step::STEP_DEFINITION);
    app->GetRefLineModel()->SetTask(REF::RefLineModelC::TASK_MEASURE_ARC);
    GMP::CircularArcC arc;
    {
        GMP::Point3DC a(1000.0, 2000.0, 100.0);
        GMP::Point3DC b(1030.0, 2040.0, 100.0);
        GMP::Point3DC c(1000.0, 2080.0, 100.0);
        ASSERT_EQ(arc.Create(a, b, c), GMP::S_OK);
    }
    app->GetRefLineModel()->SetDefinedArc(arc);
    ASSERT_TRUE(app->GetController(Step::STEP_DEFINITION)->Close(GUI::EC_KEY_CONT, false));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_EQ(app->GetActiveControllerID(), Step::STEP_SURVEY);
    EXPECT_EQ(survey->GetSurveyDialog(), dialog);
    EXPECT_EQ(pageIds(), (std::vector<long>{Pages::PAGE_MAIN, Pages::PAGE_DISPLAY, Pages::PAGE_MAP}));

    // SHIFT F2 by the averaging state of the measurement results.
    const struct {
        long state;
        const char16_t* label;
    } averaging[] = {{RG::SurveyControllerC::AVERAGING_AVERAGE, u"AVG"},
                     {RG::SurveyControllerC::AVERAGING_DIFFERENCE, u"DIFF"},
                     {RG::SurveyControllerC::AVERAGING_NONE, u"CONF"}};
    for (const auto& row : averaging) {
        survey->GetMeasResults()->SetPointAveragingState(row.state);
        survey->UpdateDisplay(GBL::SS_Ready);
        ASSERT_NE(survey->GetFunctionKey(GUI::FK_SHF2), nullptr);
        EXPECT_EQ(std::u16string(StringC(RG::SurveyControllerC::APPL_SURVEY_TO_REFERENCE - 1,
                                         survey->GetFunctionKey(GUI::FK_SHF2)->usTok)
                                     .View()),
                  row.label);
    }
    // Without an averaged point kept SHIFT F2 has no page to open: the
    // screen stays; with averaging over it opens the settings.
    survey->GetMeasResults()->SetPointAveragingState(RG::SurveyControllerC::AVERAGING_AVERAGE);
    survey->OnSHF2Pressed();
    EXPECT_EQ(survey->GetController(RG::SurveyControllerC::AVERAGING_CONTROLLER_ID), nullptr);
    EXPECT_EQ(app->GetActiveControllerID(), Step::STEP_SURVEY);
    // With averaging over: on the map the map's key, else the settings.
    survey->GetMeasResults()->SetPointAveragingState(RG::SurveyControllerC::AVERAGING_NONE);
    ASSERT_TRUE(dialog->SelectPage(dialog->GetPageCount() - 1));
    survey->OnSHF2Pressed();
    EXPECT_LT(survey->GetActiveControllerID(), 0) << "the map's key";
    ASSERT_TRUE(dialog->SelectPage(0));
    survey->OnSHF2Pressed();
    EXPECT_EQ(survey->GetActiveControllerID(), RG::SurveyControllerC::CONFIG_CONTROLLER_ID);
}

// The map of a line and of an arc laid in the grid at 47.4 N 8.5 E, the
// rover 10 m off the reference: the reference with its continuation, the
// rover and its line to the foot point, as the stored images show them.
TEST_F(SurveyScreenTest, TheMapShowsTheReferenceTheRoverAndItsLineToTheReference)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({{u"P1", 0.0, 0.0, 0.0}, {u"P2", 80.0, 60.0, 10.0}}));
    for (const bool arc : {false, true}) {
        SCOPED_TRACE(arc ? "arc" : "line");
        RefSurveyProbeC* app = OpenSurvey(new RefSurveyGridProbeC(arc));
        auto* survey = dynamic_cast<RG::SurveyControllerC*>(app->GetController(Step::STEP_SURVEY));
        ASSERT_NE(survey, nullptr);
        RG::SurveyDialogC* dialog = survey->GetSurveyDialog();
        ASSERT_NE(dialog, nullptr);
        ABL::MapDialogC* map = survey->GetMapDialog();
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(map->GetGraphicsLayer()->GetElementCount(), 2) << "the reference and its continuation";
        ASSERT_TRUE(dialog->SelectPage(dialog->GetPageCount() - 1));
        GUI::PresentationLoopC::ProcessPending();
        // The grid position at station 30 and 10 m to the right, where the
        // model places it.
        GMP::Point3DC there;
        ASSERT_TRUE(survey->GetModel()->GetRefLineModel()->GetPointAt(30.0, 10.0, there));
        StandOnGrid(*survey, there.GetX(), there.GetY(), there.GetZ());
        const RG::SurveyModelC& model = *survey->GetModel();
        EXPECT_NEAR(model.GetStation().GetValue(), 30.0, 1e-6);
        EXPECT_NEAR(model.GetOffset().GetValue(), 10.0, 1e-6);
        const GMP::RefCountPtrC<ABL::TrackLayerC> track = map->GetTrackLayer();
        EXPECT_TRUE(track->IsTrackingObjectVisible(REF::SurveyMapC::TRACK_ROVER));
        EXPECT_TRUE(track->IsTrackingObjectVisible(REF::SurveyMapC::TRACK_FOOT_LINE));
        ScreenTest::ExpectScreenLikeGolden(
            TestSupport::sourcePath(arc ? "Applications/Common/RefLine/tests/data/survey-map-arc.bmp.gz"
                                        : "Applications/Common/RefLine/tests/data/survey-map-line.bmp.gz"),
            arc ? "survey-map-arc" : "survey-map-line");
        survey->OnPosStateChanged(false);
        EXPECT_FALSE(track->IsTrackingObjectVisible(REF::SurveyMapC::TRACK_ROVER)) << "no position";
        EXPECT_FALSE(track->IsTrackingObjectVisible(REF::SurveyMapC::TRACK_FOOT_LINE));
        ASSERT_TRUE(dialog->SelectPage(0));
        GUI::PresentationLoopC::ProcessPending();
        if (!arc) {
            ScreenTest::ExpectScreenLikeGolden(
                TestSupport::sourcePath("Applications/Common/RefLine/tests/data/survey-page-line.bmp.gz"),
                "survey-page-line");
        }
        // Hidden, not taken off: shown again when the position is back. A
        // position that cannot be brought into the grid moves nothing: the
        // rover and its line stay.
        survey->OnPosStateChanged(true);
        EXPECT_TRUE(track->IsTrackingObjectVisible(REF::SurveyMapC::TRACK_ROVER)) << "the position back";
        EXPECT_TRUE(track->IsTrackingObjectVisible(REF::SurveyMapC::TRACK_FOOT_LINE));
        survey->GetModel()->SetPosition(SDI::PositionC());
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_TRUE(track->IsTrackingObjectVisible(REF::SurveyMapC::TRACK_ROVER)) << "no grid position";
        EXPECT_TRUE(track->IsTrackingObjectVisible(REF::SurveyMapC::TRACK_FOOT_LINE));
        // F4 leaves the screen for the definition: both are taken off.
        survey->SetSurveyState(GBL::SS_Ready);
        Press({GUI::KEY_F4});
        ASSERT_EQ(app->GetActiveControllerID(), Step::STEP_DEFINITION);
        EXPECT_FALSE(track->IsTrackingObjectVisible(REF::SurveyMapC::TRACK_ROVER)) << "gone with the screen";
        EXPECT_FALSE(track->IsTrackingObjectVisible(REF::SurveyMapC::TRACK_FOOT_LINE));
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

} // namespace RefSurveyScreenTests

namespace RefSurveyScreenTests {

// A second SHIFT F4 while the initialisation menu, or its point list, is up
// leaves them as they are, and the menu goes on to its choice.
TEST_F(SurveyScreenTest, ASecondShiftF4LeavesTheOpenInitialisationMenuAsItIs)
{
    constexpr long MENU = RG::SurveyControllerC::INIT_MENU_CONTROLLER_ID;
    RG::SurveyControllerC* survey = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenInitialisingSurvey(survey));
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::ExpectASecondShiftF4KeepsTheInitialisationMenu(*survey, MENU));
    Press({GUI::KEY_F1});
    EXPECT_EQ(survey->GetController(MENU), nullptr);
    EXPECT_EQ(ScreenTest::Utf8(survey->GetModel()->GetPointId().View()), "BASE1");
}

} // namespace RefSurveyScreenTests

namespace RefSurveyScreenTests {

// Over the initialisation menu only the menu's keys are on the bar and
// answer: the survey screen's keys below it do nothing until it goes.
TEST_F(SurveyScreenTest, TheInitialisationMenuShowsOnlyItsOwnKeys)
{
    RG::SurveyControllerC* survey = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenInitialisingSurvey(survey));
    const GBL::SurveyStateT state = survey->GetSurveyState();
    ASSERT_NO_FATAL_FAILURE(
        GBL::TEST::ExpectTheInitialisationMenuShowsOnlyItsOwnKeys(*survey, RG::SurveyControllerC::INIT_MENU_CONTROLLER_ID));
    EXPECT_EQ(survey->GetSurveyState(), state);
    EXPECT_EQ(survey->GetActiveControllerID(), -1) << "no screen opened by a key of the survey screen";
}

} // namespace RefSurveyScreenTests

namespace RefSurveyScreenTests {

// The settings that SHIFT F2 opens once averaging is over are a screen of
// their own: over them the bar holds their keys alone, and the survey
// screen's keys below (F5 would leave for staking) do nothing until they go.
// They open again under the application's name and give the survey screen
// back as it was.
TEST_F(SurveyScreenTest, TheSettingsShowOnlyTheirOwnKeys)
{
    constexpr uint16_t SHIFT_F2 = GUI::KEY_F8;
    ASSERT_NO_FATAL_FAILURE(MakeJob({}));
    RefSurveyProbeC* app = OpenSurvey();
    auto* survey = dynamic_cast<RG::SurveyControllerC*>(app->GetController(Step::STEP_SURVEY));
    ASSERT_NE(survey, nullptr);
    survey->GetMeasResults()->SetPointAveragingState(RG::SurveyControllerC::AVERAGING_NONE);
    survey->UpdateDisplay(GBL::SS_Ready);
    Press({SHIFT_F2});
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::ExpectTheChildShowsOnlyItsOwnKeys(
        *survey, RG::SurveyControllerC::CONFIG_CONTROLLER_ID, "CONT||||||", "||||||",
        {GUI::KEY_F2, GUI::KEY_F3, GUI::KEY_F4, GUI::KEY_F5, GUI::KEY_F6, GUI::KEY_F9}));
    EXPECT_EQ(app->GetActiveControllerID(), Step::STEP_SURVEY);
    Press({GUI::KEY_ESC});
    EXPECT_EQ(survey->GetActiveControllerID(), -1) << "back on the survey screen";
    EXPECT_EQ(app->GetActiveControllerID(), Step::STEP_SURVEY);
    ASSERT_NO_FATAL_FAILURE(
        GBL::TEST::ExpectTheSettingsOpenOverTheScreen("Reference line", " General Checks Heights Log", "CONT||||||"));
}

} // namespace RefSurveyScreenTests
