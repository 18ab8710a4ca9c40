// The measuring screen driven by keys from the start of the roads
// application: the menus it opens and takes back (extras, settings,
// initialisation), the project's display mask as its last page, the
// reference-peg mode of a slope task, the stake point from a point of the
// data job, the stringline chosen by a click in the cross section, the
// defined chainage warned outside the task's range, checked against the
// road's station equation and chosen from the scope list, F4 stepping it
// across the equation, and the General page's values taken by a soft key
// or a cursor key straight after typing.
#include "EventRecorder.h"
#include "ProjUtm32.h"
#include "RoadsKeyFixture.h"

#include "WYM_BaseMeasDialog.h"
#include "WYM_DefinedChainageLines.h"
#include "WYM_CrossPlot.h"
#include "WYM_ExtrasMenu.h"
#include "WYM_Layer.h"
#include "WYM_ObjectSelect.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_Stringline.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"

#include "AblPointStore.h"
#include "AblUtm32.h"
#include "CVT_ActiveCoordSys.h"
#include "GblRoverPredicting.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/tests/GoldenScreen.h"

#include <gtest/gtest-spi.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace WymMeasuringScreenKeysTests {

using namespace WYM;

class MeasuringScreenKeysTest : public WymTest::RoadsKeyFixture {
protected:
    static SetoutModelC& Model() { return *ConfigContainerC::Instance()->GetActiveSetoutModel(); }
    // The key bar, F1 to F6 and the SHIFT key's place.
    static std::string KeyRow()
    {
        std::string keys;
        for (const std::u16string& key : Screen().keys) {
            keys += ScreenTest::Utf8(key) + "|";
        }
        return keys;
    }
    static std::string ShiftKeys()
    {
        Press({GUI::KEY_SHIFT});
        std::string keys = KeyRow();
        Press({GUI::KEY_SHIFT});
        return keys;
    }
    // By keys from the start: the road settings' slope method set to the
    // reference peg, then the measuring screen of a new slope task.
    MeasControllerC* OpenReferencePegSlopeTask()
    {
        WymTest::MakeRoadJob(u"ROAD A", true);
        GBL::TEST::activateSurveyJob("STAKED");
        EXPECT_EQ(ABL::START_OK, Start10040(0, 0));
        GUI::PresentationLoopC::ProcessPending();
        Press({GUI::KEY_F2});
        Type("SLOPE");
        Press({GUI::KEY_F1, GUI::KEY_F1, GUI::KEY_F2, '2'});
        Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN,
               GUI::KEY_CURSOR_RIGHT});
        EXPECT_NE(std::string::npos, Shown().find("Slope method    : Catch point/ref. peg")) << Shown();
        // The task's pages; with this slope method the reference offset last.
        Press({GUI::KEY_F1, '2', '5', GUI::KEY_F2, GUI::KEY_F1, GUI::KEY_F1, GUI::KEY_F1, GUI::KEY_F1});
        EXPECT_NE(std::string::npos, Shown().find("Reference offset : 0.000 m")) << Shown();
        Press({GUI::KEY_F1});
        MeasControllerC* measuring = ContinueToMeasuring();
        EXPECT_EQ(0u, Shown().find("Slope |  General Stake Info Plot |")) << Shown();
        return measuring;
    }
};

// The General page as a stringline task opens it.
constexpr std::string_view GENERAL_TABS = "Stringline |  General Stake Info Plot";
constexpr const char* GENERAL = "Stringline |  General Stake Info Plot | Point ID           : | Antenna height     : 0.000 m | "
                                "Def. chainage      : | Increment          : | Stake offset       : | Stake height diff. :";

TEST_F(MeasuringScreenKeysTest, TheMenusOpenOnTheScreenAndGiveItBack)
{
    MeasControllerC* measuring = OpenMeasuringScreen();
    ASSERT_NE(nullptr, measuring);
    ASSERT_EQ(GENERAL, Shown());
    EXPECT_EQ("OCUPY|||CH+|<PAGE|PAGE>|", KeyRow()) << "the begin screen's CONF is not the measuring screen's";
    EXPECT_EQ("|AVRG|||EXTRA||", ShiftKeys()) << "averaging mode 0; no INIT while the receiver predicts nothing";

    // The extras menu, left with back.
    Press({GUI::KEY_SHIFT, GUI::KEY_F5});
    EXPECT_EQ("Stringline values | 1 Enter height | 2 Reset to design height | 3 Second DTM | 4 Equalise chainage | "
              "5 Previous chainage | 6 Stake point (2D) | 7 Stake point (3D) | 8 Change stringline",
              Shown());
    EXPECT_EQ(BaseMeasControllerC::ID_EXTRAS, measuring->GetActiveControllerID());
    Press({GUI::KEY_ESC});
    EXPECT_EQ(GENERAL, Shown());
    EXPECT_EQ(nullptr, measuring->GetController(BaseMeasControllerC::ID_EXTRAS));

    // A command with a screen of its own runs above the application; its
    // close brings the measuring screen back, the task as it was.
    Press({GUI::KEY_SHIFT, GUI::KEY_F5, '1'});
    // The new project has no DTM job (the Jobs page's DTM line stands on
    // "None"): the height screen offers the typed height only.
    EXPECT_EQ("Enter height | Height    : Entered height | Enter heig: 0.000 m", Shown());
    EXPECT_EQ(nullptr, App()) << "the height screen's own application is on top";
    Press({GUI::KEY_ESC});
    EXPECT_EQ(GENERAL, Shown());
    EXPECT_EQ(nullptr, measuring->GetController(BaseMeasControllerC::ID_EXTRAS));
    const ObjectWizardModelC* wizard = ConfigContainerC::Instance()->GetActiveObjectWizardModel();
    ASSERT_NE(nullptr, wizard);
    EXPECT_NE(nullptr, wizard->GetSelectedLayer()) << "the task's layer is kept";

    // A function command runs at once.
    Press({GUI::KEY_SHIFT, GUI::KEY_F5, '5'});
    EXPECT_EQ(GENERAL, Shown());
    EXPECT_EQ(nullptr, measuring->GetController(BaseMeasControllerC::ID_EXTRAS));

    // SHIFT F2 while averaging: the panel of the averaged point, none
    // before a point was averaged.
    Press({GUI::KEY_SHIFT, GUI::KEY_F2});
    EXPECT_EQ(GENERAL, Shown());
    EXPECT_EQ(nullptr, measuring->GetController(BaseMeasControllerC::ID_AVERAGING));

    // The averaging panel closed with fewer than two points averaged (its
    // close told as the panel tells it) switches averaging off: SHIFT F2
    // opens the settings menu.
    measuring->OnActiveControllerClosed(BaseMeasControllerC::ID_AVERAGING, GUI::EC_KEY_BACK);
    EXPECT_EQ(2, measuring->GetPointAveragingMode());
    EXPECT_EQ("|CONF|||EXTRA||", ShiftKeys());
    Press({GUI::KEY_SHIFT, GUI::KEY_F2});
    EXPECT_EQ("Settings | 1 Project settings | 2 Road settings", Shown());
    EXPECT_EQ("||||||", KeyRow()) << "neither the begin screen's keys nor the measuring screen's";
    EXPECT_EQ(BaseMeasControllerC::ID_CONFIG_MENU, measuring->GetActiveControllerID());
    Press({GUI::KEY_ESC});
    EXPECT_EQ(GENERAL, Shown());
    EXPECT_EQ(nullptr, measuring->GetController(BaseMeasControllerC::ID_CONFIG_MENU));
    Press({GUI::KEY_SHIFT, GUI::KEY_F2});
    EXPECT_EQ("Settings | 1 Project settings | 2 Road settings", Shown()) << "the settings menu opens again";
    Press({GUI::KEY_ESC});
    EXPECT_EQ(GENERAL, Shown());
}

TEST_F(MeasuringScreenKeysTest, WhileTheReceiverPredictsShiftF4OpensTheInitialisationMenu)
{
    // A rover with prediction on a receiver that predicts.
    SetSensorType(3);
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::MakeRoverPredicting());
    MeasControllerC* measuring = OpenMeasuringScreen();
    ASSERT_NE(nullptr, measuring);
    ASSERT_EQ("|AVRG||INIT|EXTRA||", ShiftKeys());
    Press({GUI::KEY_SHIFT, GUI::KEY_F4});
    EXPECT_EQ("Initialisation | 1 Moving | 2 Static | 3 Known point", Shown());
    ASSERT_EQ(BaseMeasControllerC::ID_INIT_MENU, measuring->GetActiveControllerID());
    Press({GUI::KEY_ESC});
    EXPECT_EQ(GENERAL, Shown());
    EXPECT_EQ(nullptr, measuring->GetController(BaseMeasControllerC::ID_INIT_MENU));
}

// The project's display mask chosen in its settings from the measuring
// screen: the mask's page comes last, replaced when the mask changes and
// gone with it; the page shown stays shown.
TEST_F(MeasuringScreenKeysTest, TheProjectsDisplayMaskIsTheLastPage)
{
    MeasControllerC* measuring = OpenMeasuringScreen();
    ASSERT_NE(nullptr, measuring);
    GUI::TabbedDialogC* tabs = measuring->GetTabbedDialog();
    ASSERT_EQ(4, tabs->GetPageCount()) << "no mask";
    measuring->SetPointAveragingMode(2); // SHIFT F2 opens the settings
    measuring->UpdateDisplay(measuring->GetSurveyState());
    auto chooseMask = [](uint16_t step, int steps) {
        Press({GUI::KEY_SHIFT, GUI::KEY_F2, '1'});
        for (int i = 0; i < steps; ++i) {
            Press({step});
        }
        std::string choice = Shown();
        Press({GUI::KEY_F1});
        return choice;
    };

    EXPECT_NE(std::string::npos, chooseMask(GUI::KEY_CURSOR_RIGHT, 1).find("Display mask    : Survey"));
    ASSERT_EQ(5, tabs->GetPageCount());
    EXPECT_EQ(std::string(GENERAL).replace(GENERAL_TABS.size(), 0, " Survey"), Shown())
        << "the page shown stays; the mask's tab named by the mask";
    Press({GUI::KEY_F5});
    EXPECT_EQ("Stringline |  General Stake Info Plot Survey | Antenna height  : 0.000 m | PDOP            :", Shown())
        << "F5 from the first page: the last, its labels whole, its tab the mask's name";
    EXPECT_EQ(BaseMeasControllerC::PAGE_DISPLAY_MASK, tabs->GetDialogAtTabIndex(4)->GetId());
    ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Applications/Common/Roads/tests/data/measuring-display-mask-page.bmp.gz"),
        "roads-measuring-display-mask-page");

    EXPECT_NE(std::string::npos, chooseMask(GUI::KEY_CURSOR_RIGHT, 1).find("Display mask    : DOP"));
    ASSERT_EQ(5, tabs->GetPageCount());
    EXPECT_EQ(4, tabs->GetActivePage());
    EXPECT_EQ("Stringline |  General Stake Info Plot DOP | GDOP      : | HDOP      : | PDOP      : | VDOP      :", Shown())
        << "the new mask's name on the tab";

    EXPECT_NE(std::string::npos, chooseMask(GUI::KEY_CURSOR_LEFT, 2).find("Display mask    : None"));
    EXPECT_EQ(4, tabs->GetPageCount());
    EXPECT_EQ(3, tabs->GetActivePage()) << "the mask page gone: the Plot page before it";
    EXPECT_EQ(0u, Shown().find("Stringline |  General Stake Info Plot")) << Shown();
}

// This screen runs without the firmware (the end-to-end tests occupy with
// it): the survey's raw-data log cannot be set up, which fails with that
// reason instead of reaching for a recorder that is not there, and F1 tells
// that the occupation could not be started and leaves the screen ready and
// shown.
TEST_F(MeasuringScreenKeysTest, WithoutTheFirmwareTheRawDataLogIsRefusedAndF1LeavesTheScreenReady)
{
    MeasControllerC* measuring = OpenMeasuringScreen();
    ASSERT_NE(nullptr, measuring);
    ASSERT_EQ(nullptr, QMN::CorvoSystemAccessorC::getCorvoDatManager());
    EXPECT_FATAL_FAILURE(GBL::TEST::startSurveyRawDataLog(), "no firmware runs");
    const std::string before = Shown();
    Press({GUI::KEY_F1});
    const std::vector<std::string> logged = m_system.LoggedTexts();
    EXPECT_EQ(1, std::count_if(logged.begin(), logged.end(), [](const std::string& line) {
                  return line.rfind("Message 1717: The occupation could not be started", 0) == 0;
              })) << ::testing::PrintToString(logged);
    EXPECT_EQ(GBL::SS_Ready, measuring->GetSurveyState());
    EXPECT_TRUE(IsShown(measuring));
    EXPECT_EQ(before, Shown());
}

// A slope task with the reference-peg slope method, set in the road
// settings first: the placed peg turns the screen to reference-peg mode,
// which the close key leaves; the slope method stays while the screen is
// open.
TEST_F(MeasuringScreenKeysTest, TheReferencePegModeIsEnteredFromTheExtrasAndLeftByTheCloseKey)
{
    MeasControllerC* measuring = OpenReferencePegSlopeTask();
    ASSERT_NE(nullptr, measuring);
    RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    ASSERT_NE(nullptr, config);
    EXPECT_FALSE(config->GetSlopeMethodChangeAllowed());

    // The measured height and the catch point's offset, as a position
    // on the slope leaves them.
    Model().SetDouble(SV_MEAS_H, DoubleC(101.25, true));
    Model().SetDouble(SV_SLOPE_CATCH_OFFSET, DoubleC(7.5, true));
    Press({GUI::KEY_SHIFT, GUI::KEY_F5});
    ASSERT_EQ("Slope values | 1 Equalise chainage | 2 Previous chainage | 3 Manual slope | 4 Current slope | "
              "5 Reset slope to design | 6 ---------------- | 7 Reference peg | 8 Place reference peg",
              Shown());
    Press({'8'});
    EXPECT_EQ(1, Model().GetShort(SV_REFPEG_PLACED).GetSht());
    EXPECT_EQ(0u, Shown().find("Reference peg |  General Stake Info Plot |")) << Shown();
    auto enabled = [measuring](GUI::FncKeys key) { return measuring->GetFunctionKey(key)->IsEnabled(); };
    EXPECT_FALSE(enabled(GUI::FK_F4));
    EXPECT_FALSE(enabled(GUI::FK_SHF2));
    EXPECT_FALSE(enabled(GUI::FK_SHF5));
    // The defined chainage: line 5 of the General page.
    auto definedChainageState = [measuring] {
        const auto* general = dynamic_cast<GeneralMeasDialogC*>(measuring->GetPage(BaseMeasControllerC::PAGE_GENERAL));
        const GUI::ComboLineCtrlC* line = general != nullptr ? general->GetComboLineCtrl(5) : nullptr;
        return line != nullptr ? line->GetCtrlState() : GUI::BaseCtrlC::CS_FocusUnable;
    };
    EXPECT_EQ(GUI::BaseCtrlC::CS_Disabled, definedChainageState());
    Press({GUI::KEY_SHIFT, GUI::KEY_F5});
    EXPECT_EQ(nullptr, measuring->GetController(BaseMeasControllerC::ID_EXTRAS)) << "no extras in the mode";

    Press({GUI::KEY_ESC});
    EXPECT_TRUE(IsShown(measuring)) << "the close key leaves the mode, not the screen";
    EXPECT_EQ(0u, Shown().find("Slope |  General Stake Info Plot |")) << Shown();
    EXPECT_EQ(0, Model().GetShort(SV_REFPEG_PLACED).GetSht());
    EXPECT_TRUE(enabled(GUI::FK_F4) && enabled(GUI::FK_SHF2) && enabled(GUI::FK_SHF5));
    EXPECT_EQ(GUI::BaseCtrlC::CS_ReadWrite, definedChainageState());

    Press({GUI::KEY_ESC});
    EXPECT_EQ(0u, Shown().find("Stake out | Job       : STAKED")) << "closed now, back on the begin screen: " << Shown();
    EXPECT_TRUE(config->GetSlopeMethodChangeAllowed());
}

// The reference offset changed from the extras: the task's slope page
// outside the wizard, F1 takes the typed offset and gives the screen back;
// the peg placed next lies that far beyond the catch point.
TEST_F(MeasuringScreenKeysTest, TheReferenceOffsetEditedFromTheExtrasPlacesThePeg)
{
    MeasControllerC* measuring = OpenReferencePegSlopeTask();
    ASSERT_NE(nullptr, measuring);
    Press({GUI::KEY_SHIFT, GUI::KEY_F5, '7'});
    ASSERT_NE(std::string::npos, Shown().find("Reference offset : 0.000 m")) << Shown();
    EXPECT_EQ("CONT", Keys()) << "no way back into the wizard";
    // CONT straight after typing takes the typed offset, as after ENTER.
    Type("2.5");
    Press({GUI::KEY_F1});
    EXPECT_TRUE(IsShown(measuring)) << Shown();
    EXPECT_DOUBLE_EQ(2.5, ConfigContainerC::Instance()->GetActiveObjectWizardModel()->GetRefOffset());
    Press({GUI::KEY_SHIFT, GUI::KEY_F5, '7'});
    ASSERT_NE(std::string::npos, Shown().find("Reference offset : 2.500 m")) << Shown();
    Type("1.25");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    EXPECT_TRUE(IsShown(measuring)) << Shown();
    EXPECT_DOUBLE_EQ(1.25, ConfigContainerC::Instance()->GetActiveObjectWizardModel()->GetRefOffset());

    Model().SetDouble(SV_MEAS_H, DoubleC(101.25, true));
    Model().SetDouble(SV_SLOPE_CATCH_OFFSET, DoubleC(7.5, true));
    Press({GUI::KEY_SHIFT, GUI::KEY_F5, '8'});
    EXPECT_EQ(1, Model().GetShort(SV_REFPEG_PLACED).GetSht());
    EXPECT_DOUBLE_EQ(8.75, Model().GetDouble(SV_REFPEG_OFFSET).GetDbl());
}

// The stake point from a point of the data job: the list holds the points
// with local coordinates; the chosen point's grid position (PROJ's) is the
// defined position, with its height only for the 3D command. Far off the
// road the defined chainage cannot follow: told, the position kept.
TEST_F(MeasuringScreenKeysTest, AStakePointFromTheDataJobIsTheDefinedPosition)
{
    constexpr double kLatitude = 0.8, kLongitude = 0.12; // radians, in UTM zone 32
    ASSERT_NO_FATAL_FAILURE(ToANewBeginScreen("POINTS"));
    const WymTest::ActiveUtm32T grid;
    MeasControllerC* measuring = ContinueToMeasuring();
    ASSERT_NE(nullptr, measuring);
    ODM::DbDatabaseC* data = ABL::AppSystemInfoC::Instance()->GetDataJobDatabase(false);
    ASSERT_NE(nullptr, data);
    using CrsT = SDI::CoordinateReferenceSystemC;
    SDI::PositionC local = ABL::TEST::measuredAt(kLatitude, kLongitude, 410.0);
    local.SetCRS(CrsT(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{1}));
    (void)ABL::TEST::storeMeasurement(data, u"P7", local, 1.0);
    (void)ABL::TEST::storeMeasurement(data, u"W1", ABL::TEST::measuredAt(kLatitude, kLongitude, 400.0), 2.0);
    const ChainageC before = Model().GetChainage(SV_DEF_CHAINAGE);
    const PJ_COORD utm = WymTest::ProjUtm32(kLatitude, kLongitude, 410.0);

    Press({GUI::KEY_SHIFT, GUI::KEY_F5, '6'});
    EXPECT_EQ("Job points |  Points | Point ID | P7", Shown()) << "the WGS84 point is not listed";
    Press({GUI::KEY_F1});
    EXPECT_TRUE(IsShown(measuring));
    EXPECT_NEAR(utm.enu.e, Model().GetDouble(SV_DESIGN_E).GetDbl(), 0.001);
    EXPECT_NEAR(utm.enu.n, Model().GetDouble(SV_DESIGN_N).GetDbl(), 0.001);
    EXPECT_FALSE(Model().GetDouble(SV_DESIGN_H).IsValid()) << "the 2D point leaves the height";
    EXPECT_FALSE(Model().GetDouble(SV_DESIGN_H_ENTERED).IsValid());

    Press({GUI::KEY_SHIFT, GUI::KEY_F5, '7', GUI::KEY_F1});
    EXPECT_TRUE(IsShown(measuring));
    EXPECT_NEAR(utm.enu.e, Model().GetDouble(SV_DESIGN_E).GetDbl(), 0.001);
    EXPECT_NEAR(utm.enu.n, Model().GetDouble(SV_DESIGN_N).GetDbl(), 0.001);
    EXPECT_NEAR(410.0, Model().GetDouble(SV_DESIGN_H).GetDbl(), 0.001);
    EXPECT_NEAR(410.0, Model().GetDouble(SV_DESIGN_H_ENTERED).GetDbl(), 0.001);
    EXPECT_EQ(SetoutModelC::DH_Entered, Model().GetDesignHeightType());
    EXPECT_EQ(before.IsChainageValid(), Model().GetChainage(SV_DEF_CHAINAGE).IsChainageValid())
        << "off the corridor: no defined chainage follows";
}

// The stringline choice on a task staking the edge: the layer's cross
// section at the defined chainage, a click on the centreline's cut chooses
// it (the toolkit delivers no touches: the click goes to the page), CONT
// takes it into the task.
TEST_F(MeasuringScreenKeysTest, AnotherStringlineIsChosenByAClickInTheCrossSection)
{
    WymTest::MakeRoadJob(u"ROAD A", true);
    GBL::TEST::activateSurveyJob("STAKED");
    ASSERT_EQ(ABL::START_OK, Start10040(0, 0));
    GUI::PresentationLoopC::ProcessPending();
    Press({GUI::KEY_F2});
    Type("EDGES");
    Press({GUI::KEY_F1, GUI::KEY_F1, '2', '1', GUI::KEY_F2, GUI::KEY_F1, GUI::KEY_F1});
    Press({GUI::KEY_F3}); // the map's next line: the edge
    ASSERT_NE(std::string::npos, Shown().find("EDGE")) << Shown();
    Press({GUI::KEY_F1, GUI::KEY_F1});
    MeasControllerC* measuring = ContinueToMeasuring();
    ASSERT_NE(nullptr, measuring);
    ObjectWizardModelC* wizard = ConfigContainerC::Instance()->GetActiveObjectWizardModel();
    LayerC* layer = wizard != nullptr ? wizard->GetSelectedLayer() : nullptr;
    ASSERT_NE(nullptr, layer);
    ASSERT_FALSE(wizard->IsCentrelineTask());
    ASSERT_EQ(std::string("EDGE"), ScreenTest::Utf8(wizard->GetMiddleStringline()->GetStringlineName().View()));

    // At chainage 50, as a position there leaves the set-out: the current
    // chainage and the line across the road.
    ChainageC at50(50.0, 0);
    Pt3DC onCentreline;
    GMP::LineC tangent;
    ASSERT_EQ(LR_OK, layer->CoordsFromCentreline(onCentreline, at50, DoubleC(0.0, true), &tangent, GMP::CurveC::eExtNone));
    Model().SetChainage(SV_CUR_CHAINAGE, at50);
    Model().SetLine(SV_CUT_LINE, LayerC::CutLineAt(onCentreline, tangent.GetDirection()));

    // No defined chainage yet: nothing is cut there, the choice is refused.
    const std::size_t told = m_system.LoggedTexts().size();
    Press({GUI::KEY_SHIFT, GUI::KEY_F5, '8'});
    EXPECT_TRUE(IsShown(measuring)) << Shown();
    const std::vector<std::string> logged = m_system.LoggedTexts();
    EXPECT_TRUE(std::any_of(logged.begin() + static_cast<std::ptrdiff_t>(told), logged.end(), [](const std::string& line) {
        return line.rfind("Roads message 6708:", 0) == 0;
    })) << ::testing::PrintToString(logged);

    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
    Type("50");
    Press({GUI::KEY_ENTER});

    Press({GUI::KEY_SHIFT, GUI::KEY_F5, '8'});
    auto* app = dynamic_cast<GUI::SingleControllerAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
    auto* choice = app != nullptr ? dynamic_cast<ObjectSelectControllerC*>(app->GetSingleController()) : nullptr;
    ASSERT_NE(nullptr, choice) << Shown();
    auto* page = dynamic_cast<ObjectSelectDialogC*>(choice->GetDialog(ObjectSelectDialogC::DIALOG_ID));
    ASSERT_NE(nullptr, page);
    EXPECT_EQ("Map | Stringline: EDGE", Shown()) << "the task's line first";
    CrossPlotWizardDrawC* plot = page->GetDrawCtrl(ObjectWizardSelectDialogC::L_PLOT);
    ASSERT_NE(nullptr, plot);
    StringlineC* centreline = layer->GetCenterline();
    ASSERT_TRUE(centreline->GetCutOff().IsValid() && centreline->GetCutHgt().IsValid());
    const GUI::PointT onCl{plot->ScreenX(centreline->GetCutOff().GetDbl()), plot->ScreenY(centreline->GetCutHgt().GetDbl())};

    EXPECT_TRUE(page->OnMouseClick(true, false, onCl)) << "a release is not a click";
    EXPECT_EQ(std::string("EDGE"), ScreenTest::Utf8(wizard->GetMiddleStringline()->GetStringlineName().View()));
    EXPECT_FALSE(page->OnMouseClick(true, true, onCl));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ("Map | Stringline: CL", Shown());
    EXPECT_EQ(centreline->GetUniqueId(), wizard->GetMiddleStringline()->GetUniqueId());

    Press({GUI::KEY_F1});
    EXPECT_TRUE(IsShown(measuring)) << Shown();
    EXPECT_EQ(0u, Shown().find("Stringline |")) << Shown();
    EXPECT_EQ(std::string("CL"), ScreenTest::Utf8(wizard->GetMiddleStringline()->GetStringlineName().View()));
}

// A task limited to chainages 20 to 60 on its define page: a defined
// chainage outside them is warned about (6605) and taken all the same.
TEST_F(MeasuringScreenKeysTest, ADefinedChainageOutsideTheTaskRangeIsWarnedAndKept)
{
    WymTest::MakeRoadJob(u"ROAD A", true);
    GBL::TEST::activateSurveyJob("STAKED");
    ASSERT_EQ(ABL::START_OK, Start10040(0, 0));
    GUI::PresentationLoopC::ProcessPending();
    Press({GUI::KEY_F2});
    Type("LIMITS");
    Press({GUI::KEY_F1, GUI::KEY_F1, '2', '1', GUI::KEY_F2, GUI::KEY_F1, GUI::KEY_F1, GUI::KEY_F1});
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN});
    Type("20");
    Press({GUI::KEY_ENTER});
    Type("60");
    Press({GUI::KEY_ENTER});
    ASSERT_NE(std::string::npos, Shown().find("Use limits       : Yes | Start chainage   : 20.000 m | End chainage     : 60.000 m")) << Shown();
    Press({GUI::KEY_F1});
    MeasControllerC* measuring = ContinueToMeasuring();
    ASSERT_NE(nullptr, measuring);

    const std::size_t told = m_system.LoggedTexts().size();
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
    Type("80");
    Press({GUI::KEY_ENTER});
    const std::vector<std::string> logged = m_system.LoggedTexts();
    EXPECT_TRUE(std::any_of(logged.begin() + static_cast<std::ptrdiff_t>(told), logged.end(), [](const std::string& line) {
        return line.rfind("Roads message 6605:", 0) == 0;
    })) << ::testing::PrintToString(logged);
    EXPECT_NE(std::string::npos, Shown().find("Def. chainage      : 80.000 m")) << Shown();
    EXPECT_DOUBLE_EQ(80.0, Model().GetChainage(SV_DEF_CHAINAGE).GetChainage().GetDbl());
}

// A value typed into a line of the General page is taken when a soft key
// or a cursor key leaving the line follows at once, as after ENTER.
TEST_F(MeasuringScreenKeysTest, AValueTypedOnTheGeneralPageIsTakenByASoftKeyOrByLeavingTheLine)
{
    MeasControllerC* measuring = OpenMeasuringScreen();
    ASSERT_NE(nullptr, measuring);
    const auto defined = [] { return Model().GetChainage(SV_DEF_CHAINAGE).GetChainage().GetDbl(); };
    Press({GUI::KEY_CURSOR_DOWN});
    Type("1.8");
    Press({GUI::KEY_CURSOR_DOWN});
    EXPECT_DOUBLE_EQ(1.8, Model().GetDouble(SV_POLE_HEIGHT).GetDbl()) << "the antenna height, left by the cursor";
    Type("20");
    Press({GUI::KEY_CURSOR_DOWN});
    EXPECT_DOUBLE_EQ(20.0, defined()) << "the defined chainage, left by the cursor";
    Type("20");
    Press({GUI::KEY_F4});
    EXPECT_DOUBLE_EQ(20.0, Model().GetDouble(SV_CHAINAGE_INC).GetDbl());
    EXPECT_DOUBLE_EQ(40.0, defined()) << "CH+ steps by the increment just typed";
    Type("5");
    Press({GUI::KEY_CURSOR_UP});
    EXPECT_DOUBLE_EQ(5.0, Model().GetDouble(SV_CHAINAGE_INC).GetDbl()) << "the increment, left by the cursor";
    Type("30");
    Press({GUI::KEY_F4});
    EXPECT_DOUBLE_EQ(35.0, defined()) << "CH+ steps from the chainage just typed";
    EXPECT_NE(std::string::npos, Shown().find("Def. chainage      : 35.000 m | Increment          : 5.000 m")) << Shown();

    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
    Type("1.5");
    Press({GUI::KEY_CURSOR_DOWN});
    EXPECT_DOUBLE_EQ(1.5, Model().GetDouble(SV_STAKE_OFFSET).GetDbl()) << "the stake offset, left by the cursor";
    Type("0.25");
    Press({GUI::KEY_CURSOR_UP});
    EXPECT_DOUBLE_EQ(0.25, Model().GetDouble(SV_STAKE_HDIFF).GetDbl()) << "the stake height, left by the cursor";
    Type("2");
    Press({GUI::KEY_F6});
    EXPECT_DOUBLE_EQ(2.0, Model().GetDouble(SV_STAKE_OFFSET).GetDbl()) << "the stake offset, by PAGE>";
    Press({GUI::KEY_F5});
    ASSERT_EQ(0u, Shown().find("Stringline |  General")) << Shown();
    Press({GUI::KEY_CURSOR_DOWN});
    Type("0.75");
    Press({GUI::KEY_F6});
    EXPECT_DOUBLE_EQ(0.75, Model().GetDouble(SV_STAKE_HDIFF).GetDbl()) << "the stake height, by PAGE>";
    Press({GUI::KEY_F5});
    EXPECT_NE(std::string::npos, Shown().find("Stake offset       : 2.000 m | Stake height diff. : 0.750 m")) << Shown();
}

// The road's chainage goes back from 60 to 40 at its equation: 40 to 60
// lie in both scopes.
class TwoScopesTest : public MeasuringScreenKeysTest {
protected:
    MeasControllerC* Open() { return OpenMeasuringScreen({{1, 60.0, 40.0}}); }
    // The defined chainage typed on the General page.
    static void TypeDefinedChainage(const char* chainage)
    {
        Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
        Type(chainage);
        Press({GUI::KEY_ENTER});
    }
};

TEST_F(TwoScopesTest, AChainageInBothScopesIsChosenFromTheList)
{
    MeasControllerC* measuring = Open();
    ASSERT_NE(nullptr, measuring);
    WymTest::EventRecorderC checked(GetMeasControllerSubject());
    TypeDefinedChainage("50");
    EXPECT_EQ("Choose the scope | #           Start          End | 1           0.000       60.000 | "
              "2          40.000      100.000",
              Shown());
    EXPECT_EQ(BaseMeasControllerC::ID_SCOPES, measuring->GetActiveControllerID());
    EXPECT_TRUE(checked.told.empty()) << "told when the list is left";
    Press({GUI::KEY_ESC});
    EXPECT_EQ(BaseMeasControllerC::ID_SCOPES, measuring->GetActiveControllerID()) << "left only by F1";
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_F1});
    EXPECT_EQ(nullptr, measuring->GetController(BaseMeasControllerC::ID_SCOPES));
    EXPECT_NE(std::string::npos, Shown().find("Def. chainage      : 50.000 m")) << Shown();
    const ChainageC defined = Model().GetChainage(SV_DEF_CHAINAGE);
    EXPECT_DOUBLE_EQ(50.0, defined.GetChainage().GetDbl());
    EXPECT_EQ(1, defined.GetScopeId());
    EXPECT_EQ((std::vector<std::pair<unsigned short, unsigned long>>{{EV_DEF_CHAINAGE_CHECKED, CC_USABLE}}),
              checked.told);
}

TEST_F(TwoScopesTest, F4StepsAcrossTheEquation)
{
    MeasControllerC* measuring = Open();
    ASSERT_NE(nullptr, measuring);
    TypeDefinedChainage("20");
    Type("20"); // the increment, the next line
    Press({GUI::KEY_ENTER});
    // From 20 by 20 m: 40 and 60 before the equation, 60 after it, 80.
    const struct {
        double chainage;
        std::uint16_t scope;
        const char* message;
    } steps[] = {{40.0, 0, "Chainage incremented"},
                 {60.0, 0, "Chainage incremented"},
                 {60.0, 1, "Chainage incremented across a station eq"},
                 {80.0, 1, "Chainage incremented"}};
    for (const auto& step : steps) {
        Press({GUI::KEY_F4});
        const ChainageC defined = Model().GetChainage(SV_DEF_CHAINAGE);
        EXPECT_DOUBLE_EQ(step.chainage, defined.GetChainage().GetDbl());
        EXPECT_EQ(step.scope, defined.GetScopeId()) << step.chainage;
        EXPECT_EQ(step.message, ScreenTest::Utf8(Screen().message)) << "the message line's width";
    }
    EXPECT_NE(std::string::npos, Shown().find("Def. chainage      : 80.000 m")) << Shown();
}

TEST_F(TwoScopesTest, F4WithoutAnIncrementLeavesTheChainageUntold)
{
    MeasControllerC* measuring = Open();
    ASSERT_NE(nullptr, measuring);
    TypeDefinedChainage("20");
    Press({GUI::KEY_F4});
    const ChainageC defined = Model().GetChainage(SV_DEF_CHAINAGE);
    EXPECT_DOUBLE_EQ(20.0, defined.GetChainage().GetDbl());
    EXPECT_EQ("", ScreenTest::Utf8(Screen().message)) << "no step, no word of one";
    EXPECT_NE(std::string::npos, Shown().find("Def. chainage      : 20.000 m")) << Shown();
}

// An increment emptied on the General page steps nowhere: F4 says the
// increment has no value and leaves the defined chainage as it was; the
// out-of-range box is for a step that leaves the road.
TEST_F(TwoScopesTest, F4WithAnEmptiedIncrementSaysTheIncrementHasNoValue)
{
    MeasControllerC* measuring = Open();
    ASSERT_NE(nullptr, measuring);
    TypeDefinedChainage("20");
    Type("5"); // the increment, the next line
    Press({GUI::KEY_ENTER, GUI::KEY_CURSOR_UP, GUI::KEY_CE, GUI::KEY_ENTER});
    ASSERT_NE(std::string::npos, Shown().find("Increment          : |")) << "emptied: " << Shown();
    const std::size_t told = m_system.LoggedTexts().size();
    Press({GUI::KEY_F4});
    const std::vector<std::string> all = m_system.LoggedTexts();
    const std::vector<std::string> logged(all.begin() + static_cast<std::ptrdiff_t>(told), all.end());
    EXPECT_EQ(1, std::count_if(logged.begin(), logged.end(), [](const std::string& line) {
                  return line.rfind("Message 66: Increment: no value entered", 0) == 0;
              })) << ::testing::PrintToString(logged);
    EXPECT_FALSE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
        return line.rfind("Roads message 6603:", 0) == 0;
    })) << "no out-of-range box: " << ::testing::PrintToString(logged);
    EXPECT_DOUBLE_EQ(20.0, Model().GetChainage(SV_DEF_CHAINAGE).GetChainage().GetDbl());
    EXPECT_NE(std::string::npos, Shown().find("Def. chainage      : 20.000 m")) << Shown();
}

TEST_F(TwoScopesTest, AChainageOffTheRoadIsRefusedAndAnEmptiedOneReset)
{
    MeasControllerC* measuring = Open();
    ASSERT_NE(nullptr, measuring);
    WymTest::EventRecorderC checked(GetMeasControllerSubject());
    WymTest::EventRecorderC setout(Model().GetSubject());
    TypeDefinedChainage("150");
    EXPECT_EQ(-1, measuring->GetActiveControllerID()) << "no list: the chainage is in no scope";
    EXPECT_EQ((std::vector<std::pair<unsigned short, unsigned long>>{{EV_DEF_CHAINAGE_CHECKED, CC_OUTSIDE}}),
              checked.told);
    EXPECT_NE(std::string::npos, Shown().find("Def. chainage      : |")) << "the last defined chainage (none): " << Shown();

    // Emptied: the set-out values first, then the defined chainage; no check.
    checked.told.clear();
    Press({GUI::KEY_CURSOR_UP}); // ENTER went on to the increment
    Type("30");
    Press({GUI::KEY_ENTER});
    ASSERT_NE(std::string::npos, Shown().find("Def. chainage      : 30.000 m")) << Shown();
    setout.events.clear();
    Press({GUI::KEY_CURSOR_UP, GUI::KEY_CE, GUI::KEY_ENTER});
    EXPECT_NE(std::string::npos, Shown().find("Def. chainage      : |")) << Shown();
    EXPECT_EQ((std::vector<unsigned short>{EV_SETOUT_VALUES_CHANGED, EV_DEF_CHAINAGE_SET}), setout.events);
    EXPECT_FALSE(Model().GetChainage(SV_DEF_CHAINAGE).IsChainageValid());
    EXPECT_EQ((std::vector<std::pair<unsigned short, unsigned long>>{{EV_DEF_CHAINAGE_CHECKED, CC_USABLE}}),
              checked.told)
        << "30 lies before the equation only";
}

} // namespace WymMeasuringScreenKeysTests
