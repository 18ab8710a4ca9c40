// The measuring screen's Plot page reached by keys from the controller's
// program menu: a project on a road job whose centreline runs 60 m east and
// then 40 m round a left-hand arc, with a crest parabola in its profile and
// an edge 3.5 m either side 7 cm lower; a stringline task on it, the
// measuring screen and, at a scripted position, the Plot page: the cross
// section (also stepping backwards, mirrored), the plan and the profile
// with the measured and defined positions, held against stored images; its
// keys: reset, centring, zoom and pan, and clicks.
#include "RoadsKeyFixture.h"
#include "WYM_ConfigContainer.h"
#include "WYM_ModelManager.h"
#include "WYM_PlotMeasDialog.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"

#include "GMP_CircularArc.h"
#include "GMP_Parabola2.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_TabbedDialog.h"
#include "uikit/tests/GoldenScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace WymPlotPageTests {

using namespace WYM;
using WymTest::Title;

namespace {

GMP::Point3DC at(double x, double y) { return GMP::Point3DC(x, y, std::nan("")); }

constexpr double ARC_RADIUS = 80, ARC_SWEEP = 0.5, STRAIGHT = 60;

// A line of the road at `offset` (positive right): 60 m east from x 1000,
// then round the arc's centre at (1060, 2080), its profile `drop` below the
// centreline's.
GMP::Polyline3DC roadLine(double offset, double drop)
{
    GMP::Polyline3DC polyline;
    const double y = 2000 - offset, r = ARC_RADIUS + offset;
    EXPECT_EQ(0, polyline.AddSegment(GMP::LineC(at(1000, y), at(1000 + STRAIGHT, y))));
    GMP::CircularArcC arc;
    EXPECT_EQ(0, arc.Create(at(1000 + STRAIGHT, y), at(1060 + r * std::sin(ARC_SWEEP), 2080 - r * std::cos(ARC_SWEEP)),
                            at(1060, 2080), false));
    EXPECT_EQ(0, polyline.AddSegment(arc));
    GMP::Polyline2DC& vertical = *polyline.GetVerticalAlignment();
    EXPECT_EQ(0, vertical.AddSegment(GMP::LineC(at(0, 100 - drop), at(30, 100.6 - drop))));
    GMP::Parabola2C crest;
    EXPECT_EQ(0, crest.Create(at(30, 100.6 - drop), at(70, 100.4 - drop), 0.02, -0.03));
    EXPECT_EQ(0, vertical.AddSegment(crest));
    EXPECT_EQ(0, vertical.AddSegment(GMP::LineC(at(70, 100.4 - drop), at(100, 99.5 - drop))));
    return polyline;
}

} // namespace

class PlotPageTest : public WymTest::RoadsKeyFixture {
protected:
    // From the program menu: the roads, a new project on the road job, a
    // new stringline task on the centreline, its begin screen and F1.
    void FromTheProgramMenuToTheMeasuringScreen()
    {
        const double length = STRAIGHT + ARC_RADIUS * ARC_SWEEP;
        const std::vector<WymTest::RoadJobLineT::StationingT> stationing{{0, 0, 0, STRAIGHT}, {1, 0, STRAIGHT, length}};
        ASSERT_NO_FATAL_FAILURE(WymTest::WriteRoadJob(u"ROAD P", {{u"EL", roadLine(-3.5, 0.07), false, stationing},
                                                                 {u"CL", roadLine(0, 0), true, stationing},
                                                                 {u"ER", roadLine(3.5, 0.07), false, stationing}}));
        ABL::AppSystemInfoC& system = *ABL::AppSystemInfoC::Instance();
        ODM::DbDatabaseInfoC survey;
        ASSERT_TRUE(system.CreateJob(u"STAKED", ABL::AppSystemInfoC::DEVICE_CF_CARD, survey));
        ASSERT_TRUE(system.ActivateMeasJob(survey, ABL::AppSystemInfoC::DEVICE_CF_CARD));
        ASSERT_TRUE(system.ActivateDataJob(survey, ABL::AppSystemInfoC::DEVICE_CF_CARD));
        Step({GUI::KEY_PROG});
        ASSERT_EQ("Applications", Title());
        const uint16_t roads = WymTest::RoadsProgramKey();
        ASSERT_NE(0, roads) << m_trail;
        Step({roads});
        ASSERT_EQ("Projects (CF card)", Title()) << m_trail;
        Step({GUI::KEY_F2});
        ASSERT_EQ("New project", Title()) << m_trail;
        Type("PLOT");
        Step({GUI::KEY_F1});
        Step({GUI::KEY_F1});
        ASSERT_EQ("Roads", Title()) << m_trail;
        Step({'2', '1'});
        ASSERT_EQ("Stringline", Title()) << m_trail;
        Step({GUI::KEY_F2, GUI::KEY_F1, GUI::KEY_F1, GUI::KEY_F1, GUI::KEY_F1});
        ASSERT_EQ("Stake out", Title()) << "the begin screen\n" << m_trail;
        Step({GUI::KEY_F1});
        ASSERT_NE(std::string::npos, Shown().find("General Stake Info Plot")) << m_trail;
    }
    // The measured position (grid easting, northing, height) as the road
    // model hands it on.
    static void MeasureAt(double e, double n, double h)
    {
        SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
        ASSERT_NE(nullptr, model);
        model->SetPt3D(SV_MEAS_POS, Pt3DC(e, n, &h));
        ConfigContainerC::Instance()->GetActiveSetoutMethod()->OnRoadModelChanged(EV_NEW_POSITION, 0);
        GUI::PresentationLoopC::ProcessPending();
    }
    static PlotMeasDialogC* PlotPage()
    {
        GUI::ControllerC* controller = App() != nullptr ? App()->GetActiveController() : nullptr;
        while (controller != nullptr && dynamic_cast<MeasControllerC*>(controller) == nullptr) {
            controller = controller->GetActiveController();
        }
        auto* measuring = dynamic_cast<MeasControllerC*>(controller);
        GUI::TabbedDialogC* tabs = measuring != nullptr ? measuring->GetTabbedDialog() : nullptr;
        return tabs != nullptr ? dynamic_cast<PlotMeasDialogC*>(tabs->GetShownPage()) : nullptr;
    }
    static CrossPlotDrawCtrlC& Plot() { return *PlotPage()->GetDrawCtrl(PlotMeasDialogC::L_PLOT); }
    static void ExpectGolden(const std::string& name)
    {
        GUI::PresentationLoopC::ProcessPending();
        ScreenTest::ExpectScreenLikeGolden(TestSupport::sourcePath("Applications/Common/Roads/tests/data/" + name + ".bmp.gz"),
                                           name);
    }
    // Presses the keys and notes the screen after each.
    void Step(std::initializer_list<uint16_t> keys)
    {
        for (uint16_t key : keys) {
            Press({key});
            m_trail += "---- key " + std::to_string(key) + "\n" + Screen().Dump() + "\n";
        }
    }
    // The plot's drawing as text, to tell one drawing from another.
    static std::string Items(const CrossPlotDrawCtrlC& plot)
    {
        std::string text;
        for (const PlotItemT& item : plot.GetItems()) {
            text += std::to_string(item.kind) + ' ' + std::to_string(item.x1) + ' ' + std::to_string(item.y1) + ' ' +
                    std::to_string(item.x2) + ' ' + std::to_string(item.y2) + '\n';
        }
        return text;
    }
    static std::string Key(int index) { return ScreenTest::Utf8(std::vector<std::u16string>{Screen().keys[index]})[0]; }

    std::string m_trail;
};

TEST_F(PlotPageTest, TheCrossSectionPlanAndProfileAtAScriptedPosition)
{
    ASSERT_NO_FATAL_FAILURE(FromTheProgramMenuToTheMeasuringScreen());
    // 40 m along the straight, 1.2 m right of the centreline, 30 cm above it.
    ASSERT_NO_FATAL_FAILURE(MeasureAt(1040, 1998.8, 101.1));
    Step({GUI::KEY_F6, GUI::KEY_F6, GUI::KEY_F6});
    ASSERT_NE(nullptr, PlotPage()) << m_trail;
    EXPECT_TRUE(Plot().IsDrawn()) << "drawn as the page is shown";
    ExpectGolden("plot-cross-section");

    // Stepping backwards the section is seen from the other side.
    ConfigContainerC::Instance()->GetActiveSetoutModel()->SetDouble(SV_CHAINAGE_INC, DoubleC(-10, true));
    Step({GUI::KEY_F6, GUI::KEY_F6, GUI::KEY_F6, GUI::KEY_F6});
    ASSERT_NE(nullptr, PlotPage()) << "round the pages back to the plot\n" << m_trail;
    ExpectGolden("plot-cross-section-reversed");

    // The plan of the layer, then the profile along the centreline (ten
    // times exaggerated), each chosen while the page is away and seen on
    // coming back to it.
    RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    ASSERT_NE(nullptr, config);
    ConfigContainerC::Instance()->GetActiveSetoutModel()->SetDouble(SV_CHAINAGE_INC, DoubleC(10, true));
    Step({GUI::KEY_F6});
    config->SetPlotType(PLOT_PLAN);
    config->GetSubject()->Notify(EV_PLOT_TYPE_CHANGED, 0);
    ASSERT_NO_FATAL_FAILURE(MeasureAt(1070, 2003, 101.0));
    Step({GUI::KEY_F6, GUI::KEY_F6, GUI::KEY_F6});
    ASSERT_NE(nullptr, PlotPage()) << m_trail;
    ExpectGolden("plot-plan");

    Step({GUI::KEY_F6});
    config->SetPlotType(PLOT_PROFILE);
    config->GetSubject()->Notify(EV_PLOT_TYPE_CHANGED, 0);
    config->SetVerticalExaggeration(4);
    config->GetSubject()->Notify(EV_VERTICAL_EXAGGERATION_CHANGED, 0);
    Step({GUI::KEY_F6, GUI::KEY_F6, GUI::KEY_F6});
    ASSERT_NE(nullptr, PlotPage()) << m_trail;
    EXPECT_EQ(10.0, Plot().GetVerticalExaggeration());
    ExpectGolden("plot-profile");
}

// Positions arriving while another page is shown leave the plan as it was;
// the Plot page shown again draws the position it has then.
TEST_F(PlotPageTest, PositionsWhileThePlotIsNotShownDrawNothingUntilItIsShown)
{
    ASSERT_NO_FATAL_FAILURE(FromTheProgramMenuToTheMeasuringScreen());
    ASSERT_NO_FATAL_FAILURE(MeasureAt(1040, 1998.8, 101.1));
    Step({GUI::KEY_F6, GUI::KEY_F6, GUI::KEY_F6});
    ASSERT_NE(nullptr, PlotPage()) << m_trail;
    RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    ASSERT_NE(nullptr, config);
    config->SetPlotType(PLOT_PLAN); // the plan is drawn from the position itself
    config->GetSubject()->Notify(EV_PLOT_TYPE_CHANGED, 0);
    GUI::PresentationLoopC::ProcessPending();
    const std::string drawn = Items(Plot());

    Step({GUI::KEY_F6, GUI::KEY_F6}); // round to the Stake page
    ASSERT_EQ(nullptr, PlotPage()) << m_trail;
    GUI::ControllerC* controller = App()->GetActiveController();
    while (controller != nullptr && dynamic_cast<MeasControllerC*>(controller) == nullptr) {
        controller = controller->GetActiveController();
    }
    auto* measuring = dynamic_cast<MeasControllerC*>(controller);
    ASSERT_NE(nullptr, measuring);
    auto* page = dynamic_cast<PlotMeasDialogC*>(measuring->GetPage(BaseMeasControllerC::PAGE_PLOT));
    ASSERT_NE(nullptr, page);
    ASSERT_FALSE(page->IsShown());
    const CrossPlotDrawCtrlC& hidden = *page->GetDrawCtrl(PlotMeasDialogC::L_PLOT);
    ASSERT_NO_FATAL_FAILURE(MeasureAt(1020, 2002.5, 100.2));
    ASSERT_NO_FATAL_FAILURE(MeasureAt(1030, 1997, 101.6));
    EXPECT_EQ(drawn, Items(hidden)) << "nothing drawn on a plot out of sight";

    Step({GUI::KEY_F6, GUI::KEY_F6}); // Info, then the Plot page
    ASSERT_EQ(page, PlotPage()) << m_trail;
    EXPECT_TRUE(Plot().IsDrawn());
    EXPECT_NE(drawn, Items(Plot())) << "the plot shown draws the latest position";
}

// A menu opened over the measuring screen covers the Plot page as another
// page would: positions arriving meanwhile draw nothing, and the page
// shown again when the menu closes draws the latest one.
TEST_F(PlotPageTest, PositionsWhileAMenuCoversThePlotDrawNothingUntilItIsShownAgain)
{
    ASSERT_NO_FATAL_FAILURE(FromTheProgramMenuToTheMeasuringScreen());
    ASSERT_NO_FATAL_FAILURE(MeasureAt(1040, 1998.8, 101.1));
    Step({GUI::KEY_F6, GUI::KEY_F6, GUI::KEY_F6});
    PlotMeasDialogC* page = PlotPage();
    ASSERT_NE(nullptr, page) << m_trail;
    RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    ASSERT_NE(nullptr, config);
    config->SetPlotType(PLOT_PLAN); // the plan is drawn from the position itself
    config->GetSubject()->Notify(EV_PLOT_TYPE_CHANGED, 0);
    GUI::PresentationLoopC::ProcessPending();
    const CrossPlotDrawCtrlC& plot = *page->GetDrawCtrl(PlotMeasDialogC::L_PLOT);
    const std::string drawn = Items(plot);

    Step({GUI::KEY_SHIFT, GUI::KEY_F5}); // the extras menu over the screen
    ASSERT_EQ("Stringline values", Title()) << m_trail;
    EXPECT_FALSE(page->IsShown()) << "covered by the menu\n" << m_trail;
    ASSERT_NO_FATAL_FAILURE(MeasureAt(1020, 2002.5, 100.2));
    ASSERT_NO_FATAL_FAILURE(MeasureAt(1030, 1997, 101.6));
    EXPECT_EQ(drawn, Items(plot)) << "nothing drawn under the menu";

    Step({GUI::KEY_ESC});
    ASSERT_EQ(page, PlotPage()) << m_trail;
    EXPECT_TRUE(page->IsShown());
    EXPECT_NE(drawn, Items(plot)) << "the plot shown again draws the latest position";
}

// The page's own keys and clicks on the cross section, mirrored only for a
// chainage increment below -0.00001: the tab dialog's
// zoom keys scale by 1.5 and back, the cursor keys pan by twenty pixels
// and stay on the page, SHIFT F3 fits the section again, SHIFT F4 centres
// on the measured position; a click centres on its point, a click with
// only one flag does nothing. With the touch screen in use SHIFT F4 is not
// offered and the zoom buttons zoom.
TEST_F(PlotPageTest, KeysAndClicksZoomPanResetAndCentreThePlot)
{
    ASSERT_NO_FATAL_FAILURE(FromTheProgramMenuToTheMeasuringScreen());
    ASSERT_NO_FATAL_FAILURE(MeasureAt(1040, 1998.8, 101.1));
    Step({GUI::KEY_F6, GUI::KEY_F6, GUI::KEY_F6});
    ASSERT_NE(nullptr, PlotPage()) << m_trail;
    // Mirrored only for an increment below -0.00001.
    for (const double increment : {0.0, -0.000005, -0.00002}) {
        ConfigContainerC::Instance()->GetActiveSetoutModel()->SetDouble(SV_CHAINAGE_INC, DoubleC(increment, true));
        Step({GUI::KEY_F6, GUI::KEY_F6, GUI::KEY_F6, GUI::KEY_F6});
        ASSERT_NE(nullptr, PlotPage()) << m_trail;
        EXPECT_EQ(increment < -0.00001, Plot().ScreenX(1.0) < Plot().ScreenX(0.0)) << increment;
    }
    ConfigContainerC::Instance()->GetActiveSetoutModel()->SetDouble(SV_CHAINAGE_INC, DoubleC(10, true));
    Step({GUI::KEY_F6, GUI::KEY_F6, GUI::KEY_F6, GUI::KEY_F6});
    ASSERT_NE(nullptr, PlotPage()) << m_trail;

    constexpr short CENTRE = 157; // the plot's middle column: (4 + 310) / 2
    const double fitted = Plot().GetScale();
    const double fittedCentre = Plot().WorldX(CENTRE);
    Step({GUI::KEY_SHIFT});
    EXPECT_EQ("RESET", Key(2)) << m_trail;
    EXPECT_EQ("POSIT", Key(3));
    Step({GUI::KEY_SHIFT}); // SHIFT again: back to the plain keys

    Step({GUI::KEY_PLUS_MINUS});
    EXPECT_DOUBLE_EQ(fitted * 1.5, Plot().GetScale());
    Step({GUI::KEY_DECIMAL_POINT});
    EXPECT_DOUBLE_EQ(fitted, Plot().GetScale());

    const double before = Plot().WorldX(CENTRE);
    Step({GUI::KEY_CURSOR_RIGHT});
    ASSERT_NE(nullptr, PlotPage()) << "the cursor keys pan, they do not turn the page";
    EXPECT_NEAR(before + 20 / fitted, Plot().WorldX(CENTRE), 1e-9);
    Step({GUI::KEY_CURSOR_UP});
    EXPECT_NEAR(before + 20 / fitted, Plot().WorldX(CENTRE), 1e-9) << "up moves the heights only";

    Step({GUI::KEY_SHIFT, GUI::KEY_F3});
    EXPECT_DOUBLE_EQ(fitted, Plot().GetScale()) << "reset";
    EXPECT_NEAR(fittedCentre, Plot().WorldX(CENTRE), 1e-9);
    Step({GUI::KEY_SHIFT, GUI::KEY_F4});
    EXPECT_NEAR(1.2, Plot().WorldX(CENTRE), 1e-9) << "centred on the measured offset";
    EXPECT_NEAR(101.1, Plot().WorldY(Plot().ScreenY(101.1)), 1.0 / (2 * fitted));

    // Clicks: both flags are needed; a point off the buttons becomes the centre.
    const double clicked = Plot().GetWorldX(CENTRE + 40);
    EXPECT_TRUE(PlotPage()->OnMouseClick(true, false, {CENTRE + 40, 100}));
    EXPECT_NEAR(1.2, Plot().WorldX(CENTRE), 1e-9) << "one flag: nothing";
    EXPECT_TRUE(PlotPage()->OnMouseClick(true, true, {CENTRE + 40, 100}));
    EXPECT_NEAR(clicked, Plot().WorldX(CENTRE), 1e-9);
    EXPECT_DOUBLE_EQ(fitted, Plot().GetScale()) << "no touch screen: no zoom buttons";

    GetRegisteredModel<RoadModelC>(MODEL_ROAD)->TouchScreenUsed() = true;
    Step({GUI::KEY_F6, GUI::KEY_F6, GUI::KEY_F6, GUI::KEY_F6});
    ASSERT_NE(nullptr, PlotPage()) << m_trail;
    Step({GUI::KEY_SHIFT});
    EXPECT_EQ("RESET", Key(2));
    EXPECT_EQ("", Key(3)) << "no centring key with the touch screen";
    Step({GUI::KEY_SHIFT});
    EXPECT_TRUE(PlotPage()->OnMouseClick(true, true, {10, 30})); // the zoom-in button
    EXPECT_DOUBLE_EQ(fitted * 1.5, Plot().GetScale());
    EXPECT_TRUE(PlotPage()->OnMouseClick(true, true, {10, 50})); // the zoom-out button
    EXPECT_DOUBLE_EQ(fitted, Plot().GetScale());
}

// The pole graphic follows the road configuration's notification: the
// pole (a line up to the antenna and a circle of at least 3 pixels), the
// two machines (their five and seven boxes); the same graphic again
// draws nothing new.
TEST_F(PlotPageTest, ThePoleGraphicFollowsTheConfiguration)
{
    ASSERT_NO_FATAL_FAILURE(FromTheProgramMenuToTheMeasuringScreen());
    ASSERT_NO_FATAL_FAILURE(MeasureAt(1040, 1998.8, 101.1));
    Step({GUI::KEY_F6, GUI::KEY_F6, GUI::KEY_F6});
    ASSERT_NE(nullptr, PlotPage()) << m_trail;
    RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    const auto count = [](PlotItemT::KindT kind) {
        return std::count_if(Plot().GetItems().begin(), Plot().GetItems().end(),
                             [kind](const PlotItemT& item) { return item.kind == kind; });
    };
    const auto circles = count(PlotItemT::CIRCLE);
    EXPECT_EQ(1, count(PlotItemT::BITMAP)) << "the pole bitmap by default";

    config->GetSubject()->Notify(EV_POLE_GRAPHIC_CHANGED, 1);
    EXPECT_EQ(0, count(PlotItemT::BITMAP));
    ASSERT_EQ(circles + 1, count(PlotItemT::CIRCLE));
    const PlotItemT& antenna = Plot().GetItems().back();
    EXPECT_EQ(PlotItemT::CIRCLE, antenna.kind);
    EXPECT_EQ(3, antenna.x2) << "at " << Plot().GetScale() << " px/m the radius is held at 3";
    EXPECT_EQ(Plot().ScreenX(1.2), antenna.x1);

    config->GetSubject()->Notify(EV_POLE_GRAPHIC_CHANGED, 2);
    EXPECT_EQ(5, count(PlotItemT::RECTANGLE));
    config->GetSubject()->Notify(EV_POLE_GRAPHIC_CHANGED, 3);
    EXPECT_EQ(7, count(PlotItemT::RECTANGLE));
    const std::vector<PlotItemT> before = Plot().GetItems();
    Plot().Zoom(2.0);
    config->GetSubject()->Notify(EV_POLE_GRAPHIC_CHANGED, 3);
    EXPECT_EQ(before.size(), Plot().GetItems().size()) << "the same graphic: not drawn again";
    EXPECT_EQ(before.back().x1, Plot().GetItems().back().x1);
}

} // namespace WymPlotPageTests
