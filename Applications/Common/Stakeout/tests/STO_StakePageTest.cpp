// The stake page of the GNSS stake-out (controller 1001) on the headless
// screen: the lines show the differences the calculator put into the model
// (the calculator's values are held against numpy in
// STO_StakeoutCalculatorTest.cpp), in the layout of the stake mode, turned
// by F3; the keys follow the survey state; the refusals are shown; the
// bull's-eye near and far from the point and the map are held against
// stored images.
#include "StoStakeScreen.h"
#include "GblInitMenuKeys.h"

#include "STO_GPS_StakePageDialog.h"
#include "STO_GPS_StakeoutDialog.h"

#include "GMP_DataFile.h"
#include "GMP_TerrainModel.h"
#include "GMP_Triangle.h"
#include "GMP_Vertex.h"
#include "TestSupport.h"

#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_DisplayMask.h"
#include "appframe/ABL_MessageAnswers.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_Timer.h"
#include "uikit/tests/GoldenScreen.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <string>

namespace StoStakePageTests {

namespace SG = STO::GPS;
using STO::TEST::StakeScreenFixture;

class StakePageTest : public StakeScreenFixture {
protected:
    SG::StakePageDialogC* Page() { return m_controller != nullptr ? m_controller->GetStakeDlgPage() : nullptr; }
    SG::ConfigModelC* Config() { return m_controller->GetModel()->GetConfigModel(); }

    void Open(const std::vector<STO::TEST::StakeDesignT>& points)
    {
        ASSERT_NO_FATAL_FAILURE(MakeJob(points));
        m_controller = OpenStakeout();
        ASSERT_NE(m_controller, nullptr);
        Config()->SetStakeMode(SG::MODE_POLAR); // whatever the set holds
        Config()->SetOrientation(SG::ORI_NORTH);
        GUI::PresentationLoopC::ProcessPending();
        ASSERT_NE(Page(), nullptr);
    }
    static std::string Keys()
    {
        std::string keys;
        for (const std::u16string& key : Screen().keys) {
            keys += ScreenTest::Utf8(key) + "|";
        }
        return keys;
    }
    // What the line starting with `label` shows after its colon (empty for
    // an empty line), or "(no line)".
    static std::string Value(const std::string& label)
    {
        for (const std::string& line : ScreenTest::Utf8(Screen().lines)) {
            const std::size_t colon = line.find(':');
            if (line.compare(0, label.size(), label) == 0 && colon != std::string::npos) {
                const std::size_t start = line.find_first_not_of(' ', colon + 1);
                return start == std::string::npos ? std::string() : line.substr(start);
            }
        }
        return "(no line)";
    }
    // The value a line shows, as its input would write the model's value.
    static std::string Distance(double metres)
    {
        return ScreenTest::Utf8(GUI::EditDistanceCtrlC::Value2String(std::fabs(metres), true).View());
    }

    SG::StakeoutControllerC* m_controller = nullptr;
};

// Polar: the angle from north and the distance; the height difference with
// its sign in the label. Orthogonal: forward or back and right or left as
// distances without sign under the word of their direction; F3 turns the
// view, so forward becomes back and right becomes left.
TEST_F(StakePageTest, LinesShowTheDifferencesInTheLayoutOfTheStakeMode)
{
    ASSERT_NO_FATAL_FAILURE(Open({{u"D1", 12.0, 5.0, 1.25}, {u"D2", -30.0, 4.0, 0.0}}));
    StandAt(*m_controller, 0.0, 0.0, 2.0);
    const SG::StakeoutModelC& model = *m_controller->GetModel();
    EXPECT_EQ(ScreenTest::Utf8(model.GetStakePtId().View()), "D1");
    ASSERT_TRUE(model.GetDeltaDist().IsValid()) << Screen().Dump();
    ASSERT_TRUE(model.GetDeltaHz().IsValid());
    ASSERT_TRUE(model.GetDeltaHt().IsValid());
    EXPECT_NEAR(model.GetDeltaDist().GetValue(), 13.0, 0.05) << "12 m north and 5 m east";
    EXPECT_EQ(Shown("Delta dist"), Distance(model.GetDeltaDist().GetValue()));
    EXPECT_NEAR(Page()->GetDeltaHzCtrl()->GetValueInputCtrl()->GetValueStd(), model.GetDeltaHz().GetValue(), 1e-12);
    EXPECT_EQ(Shown("Cut"), Distance(model.GetDeltaHt().GetValue())) << "the design point lies 0.75 m lower";
    EXPECT_EQ(Shown("Delta heig"), "(no line)");

    Config()->SetStakeMode(SG::MODE_ORTHOGONAL);
    GUI::PresentationLoopC::ProcessPending();
    StandAt(*m_controller, 0.0, 0.0, 2.0);
    ASSERT_TRUE(model.GetDeltaLength().IsValid());
    ASSERT_TRUE(model.GetDeltaCross().IsValid());
    EXPECT_NEAR(model.GetDeltaLength().GetValue(), 12.0, 0.05) << "north is forward";
    EXPECT_NEAR(model.GetDeltaCross().GetValue(), 5.0, 0.05);
    EXPECT_EQ(Shown("Delta dist"), "(no line)") << "the polar lines are gone";
    // With the map the labels are the second of each pair (86, 90).
    EXPECT_EQ(Shown("Forward"), Distance(model.GetDeltaLength().GetValue()));
    EXPECT_EQ(Shown("Right"), Distance(model.GetDeltaCross().GetValue()));

    Press({GUI::KEY_F3});
    EXPECT_TRUE(Page()->IsGraphicsReverse());
    StandAt(*m_controller, 0.0, 0.0, 2.0); // the lines follow with the next position
    EXPECT_EQ(Shown("Back"), Distance(model.GetDeltaLength().GetValue()));
    EXPECT_EQ(Shown("Left"), Distance(model.GetDeltaCross().GetValue()));
    EXPECT_EQ(Shown("Forward"), "(no line)");
    Press({GUI::KEY_F3});
    EXPECT_FALSE(Page()->IsGraphicsReverse());
    StandAt(*m_controller, 0.0, 0.0, 2.0);
    EXPECT_EQ(Shown("Forward"), Distance(model.GetDeltaLength().GetValue()));
}

// A position that comes before the refresh period is over waits for its
// end instead of being dropped: the last position before a pause is shown.
TEST_F(StakePageTest, APositionTooSoonIsShownWhenTheRefreshPeriodEnds)
{
    ASSERT_NO_FATAL_FAILURE(Open({{u"D1", 12.0, 5.0, 0.0}}));
    StandAt(*m_controller, 0.0, 0.0, 0.0);
    const SG::StakeoutModelC& model = *m_controller->GetModel();
    ASSERT_TRUE(model.GetDeltaDist().IsValid()) << Screen().Dump();
    EXPECT_NEAR(model.GetDeltaDist().GetValue(), 13.0, 0.05) << "12 m north and 5 m east";

    m_controller->GetModel()->SetPosition(STO::TEST::stakeWgs(12.0, 0.0, 0.0)); // at once: 5 m west of D1
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_NEAR(model.GetDeltaDist().GetValue(), 13.0, 0.05) << "within the period the last shown stays";
    GUI::PresentationLoopC::AdvanceTime(STO::StakeoutControllerC::REFRESH_PERIOD);
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_TRUE(model.GetDeltaDist().IsValid());
    EXPECT_NEAR(model.GetDeltaDist().GetValue(), 5.0, 0.05) << "shown when the period ended";
    EXPECT_EQ(Shown("Delta dist"), Distance(model.GetDeltaDist().GetValue()));
}

// A reversed view turns delta Hz by half a turn; the direction of travel
// ignores the reversal and offers no F3.
TEST_F(StakePageTest, ReversedGraphicsTurnDeltaHzButNotWithTheDirectionOfTravel)
{
    ASSERT_NO_FATAL_FAILURE(Open({{u"D1", 3.0, 8.0, 0.0}}));
    StandAt(*m_controller, 0.0, 0.0, 0.0);
    const double hz = m_controller->GetModel()->GetDeltaHz().GetValue();
    Press({GUI::KEY_F3});
    StandAt(*m_controller, 0.0, 0.0, 0.0);
    double turned = hz + std::numbers::pi;
    if (turned > 2.0 * std::numbers::pi) {
        turned -= 2.0 * std::numbers::pi;
    }
    EXPECT_NEAR(Page()->GetDeltaHzCtrl()->GetValueInputCtrl()->GetValueStd(), turned, 1e-12);

    Config()->SetOrientation(SG::ORI_TRAVEL);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_FALSE(Page()->IsGraphicsReverse()) << "the flag stays set but travel ignores it";
    EXPECT_EQ(Screen().keys[2], u"") << Keys();
    Config()->SetOrientation(SG::ORI_NORTH);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_TRUE(Page()->IsGraphicsReverse());
    Press({GUI::KEY_F3}); // back for the other tests: the choice is the process's
    EXPECT_FALSE(Page()->IsGraphicsReverse());
}

// Keys of the ready state; F1 starts the occupation, after which F2 and F5
// are greyed; a stake-out without a design point refuses F1 (5203), one
// without a position refuses F2 (5201).
TEST_F(StakePageTest, KeysAndRefusals)
{
    ASSERT_NO_FATAL_FAILURE(Open({}));
    EXPECT_EQ(Screen().keys[0], u"OCUPY") << Keys();
    EXPECT_EQ(Screen().keys[1], u"NEAR") << Keys();
    EXPECT_EQ(Screen().keys[2], u"TURN") << Keys();
    EXPECT_EQ(Screen().keys[4], u"SURVY") << Keys();
    EXPECT_TRUE(m_controller->GetModel()->GetStakePtId().IsEmpty()) << "the job holds no design point";

    Press({GUI::KEY_F1});
    EXPECT_TRUE(Shows("Message 5203: No design point selected")) << ::testing::PrintToString(Messages());
    EXPECT_EQ(m_controller->GetSurveyState(), GBL::SS_Ready);
    Press({GUI::KEY_F2});
    EXPECT_TRUE(Shows("Message 5201: No position available")) << ::testing::PrintToString(Messages());
}

TEST_F(StakePageTest, F1StartsAndStopsTheOccupationWithItsKeys)
{
    ASSERT_NO_FATAL_FAILURE(Open({{u"D1", 4.0, 4.0, 0.0}}));
    StandAt(*m_controller, 0.0, 0.0, 0.0);
    m_controller->UpdateDisplay(GBL::SS_Occupying);
    EXPECT_EQ(Screen().keys[0], u"STOP") << Keys();
    ASSERT_NE(m_controller->GetFunctionKey(GUI::FK_F2), nullptr);
    EXPECT_FALSE(m_controller->GetFunctionKey(GUI::FK_F2)->IsEnabled()) << "no new design point while occupying";
    EXPECT_FALSE(m_controller->GetFunctionKey(GUI::FK_F5)->IsEnabled());
    EXPECT_TRUE(m_controller->GetFunctionKey(GUI::FK_F3)->IsEnabled());
    m_controller->UpdateDisplay(GBL::SS_Stopped);
    EXPECT_EQ(Screen().keys[0], u"STORE") << Keys();
    m_controller->UpdateDisplay(GBL::SS_Ready);
    EXPECT_EQ(Screen().keys[0], u"OCUPY") << Keys();
    EXPECT_TRUE(m_controller->GetFunctionKey(GUI::FK_F2)->IsEnabled());
}

// The stake page with its bull's-eye near the point (within the inner
// rings) and far from it (the outer scales), mode 1, orientation north.
TEST_F(StakePageTest, BullsEyeNearAndFarLikeTheStoredImages)
{
    ASSERT_NO_FATAL_FAILURE(Open({{u"D1", 10.0, 10.0, 0.0}}));
    Config()->SetStakeMode(SG::MODE_ORTHOGONAL);
    GUI::PresentationLoopC::ProcessPending();
    StandAt(*m_controller, 9.7, 10.2, 0.1);
    ASSERT_TRUE(Page()->GetBullsEyeCtrl() != nullptr && Page()->GetBullsEyeCtrl()->IsValid());
    ScreenTest::ExpectScreenLikeGolden(TestSupport::sourcePath("Applications/Common/Stakeout/tests/data/stake-near.bmp.gz"),
                                       "stake-near");
    StandAt(*m_controller, -25.0, 5.0, 0.0);
    ScreenTest::ExpectScreenLikeGolden(TestSupport::sourcePath("Applications/Common/Stakeout/tests/data/stake-far.bmp.gz"),
                                       "stake-far");
}

// Mode 1 oriented to the known point K1 of the job, due east of the user:
// east is up, so the point's symbol stands at the top (at the bottom when
// F3 reverses the view) and north to the left (right). The design point
// lies 6 m north and 8 m east: ahead of the user and to his left, so the
// rover shows below the centre and to its right (reversed: above, left).
TEST_F(StakePageTest, BullsEyeOrientedToAKnownPointLikeTheStoredImages)
{
    ASSERT_NO_FATAL_FAILURE(Open({{u"D1", 6.0, 8.0, 0.0}, {u"K1", 0.0, 40.0, 0.0}}));
    Config()->SetStakeMode(SG::MODE_ORTHOGONAL);
    Config()->SetOrientPointStake(StringC(u"K1"));
    Config()->SetOrientation(SG::ORI_KNOWN_POINT_STAKE);
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_TRUE(Page()->SelectPointId(StringC(u"D1"), false));
    StandAt(*m_controller, 0.0, 0.0, 0.0);
    const GBL::BullsEyeDrawCtrlC* bullsEye = Page()->GetBullsEyeCtrl();
    ASSERT_TRUE(bullsEye != nullptr && bullsEye->IsValid());
    EXPECT_EQ(bullsEye->GetOrientation(), GBL::BullsEyeDrawCtrlC::OT_OriPoint);
    EXPECT_EQ(ScreenTest::Utf8(bullsEye->GetOriPointId().View()), "K1");
    EXPECT_NEAR(bullsEye->GetOrientationAngle(), std::numbers::pi / 2.0, 1e-3) << "the bearing to K1";
    EXPECT_NEAR(m_controller->GetModel()->GetDeltaLength().GetValue(), 8.0, 0.05) << "east is forward";
    EXPECT_NEAR(m_controller->GetModel()->GetDeltaCross().GetValue(), -6.0, 0.05) << "north is left";
    ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Applications/Common/Stakeout/tests/data/stake-known-point.bmp.gz"),
        "stake-known-point");
    Press({GUI::KEY_F3});
    ASSERT_TRUE(Page()->IsGraphicsReverse());
    ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Applications/Common/Stakeout/tests/data/stake-known-point-reversed.bmp.gz"),
        "stake-known-point-reversed");
    Press({GUI::KEY_F3}); // back for the other tests: the choice is the process's
    EXPECT_FALSE(Page()->IsGraphicsReverse());
}

// Without a position the bull's-eye has nothing to show and the lines
// stay empty: no stale number.
TEST_F(StakePageTest, NoPositionLeavesTheLinesEmpty)
{
    ASSERT_NO_FATAL_FAILURE(Open({{u"D1", 10.0, 10.0, 0.0}}));
    EXPECT_FALSE(m_controller->GetModel()->GetDeltaDist().IsValid());
    EXPECT_EQ(Value("Delta dist"), "");
    EXPECT_EQ(Value("Delta Hz"), "");
    EXPECT_EQ(Value("Delta heig"), "");
    ASSERT_NE(Page()->GetBullsEyeCtrl(), nullptr);
    EXPECT_FALSE(Page()->GetBullsEyeCtrl()->IsValid());
}

} // namespace StoStakePageTests

namespace StoStakePageTests {

// Leaving the stake-out (ESC): the user confirms (458) or stays; an occupation
// not stored is asked about (1650) and never simply dropped.
TEST_F(StakePageTest, QuitAsksFirst)
{
    ASSERT_NO_FATAL_FAILURE(Open({{u"D1", 4.0, 4.0, 0.0}}));
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_NO);
    Press({GUI::KEY_ESC});
    EXPECT_TRUE(Shows("Message 458")) << ::testing::PrintToString(Messages());
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 1) << "no: the stake-out stays";

    m_controller->SetSurveyState(GBL::SS_Stopped);
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_NO);
    Press({GUI::KEY_ESC});
    EXPECT_TRUE(Shows("Message 1650")) << ::testing::PrintToString(Messages());
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 1);
    EXPECT_EQ(m_controller->GetSurveyState(), GBL::SS_Ready) << "no: the occupation is dropped, the screen stays";

    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_YES);
    Press({GUI::KEY_ESC});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 0) << "yes: closed";
    m_controller = nullptr;
}

// After a store or a skipped point the next design point is chosen: the
// list's next, passing over the point just staked.
TEST_F(StakePageTest, NextPointPassesOverThePointJustStaked)
{
    ASSERT_NO_FATAL_FAILURE(Open({{u"D1", 4.0, 4.0, 0.0}, {u"D2", 8.0, 4.0, 0.0}, {u"D3", 12.0, 4.0, 0.0}}));
    Config()->SetClosestPt(STO::NO);
    ABL::DataManagementPointCtrlC* list = Page()->GetDmPointCtrl();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Page()->SelectPointId(StringC(u"D1"), false));
    SDI::PositionC second;
    ASSERT_TRUE(list->SelectedPoint(StringC(u"D2"), false));
    ASSERT_TRUE(ABL::DBCommonFunctionsC::GetPosition(list->GetSelectedPoint(), second));
    ASSERT_TRUE(Page()->SelectPointId(StringC(u"D1"), false));
    m_controller->GetModel()->SetLastStakePos(second);
    EXPECT_TRUE(m_controller->SelectNextPoint());
    EXPECT_EQ(ScreenTest::Utf8(m_controller->GetModel()->GetStakePtId().View()), "D3");
}

} // namespace StoStakePageTests

namespace StoStakePageTests {

// On a terrain model only: no bull's-eye, no plane difference lines, no
// design point list, and no F2 for a nearest design point.
TEST_F(StakePageTest, TerrainOnlyPageHasNoPlaneLines)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({{u"D1", 4.0, 4.0, 0.0}}));
    auto& jobs = *ABL::AppSystemInfoC::Instance();
    ASSERT_TRUE(jobs.ActivateDTMJob(jobs.GetDataJobDbInfo(), ABL::AppSystemInfoC::DEVICE_CF_CARD));
    auto* controller = dynamic_cast<SG::StakeoutControllerC*>(
        ABL::ControllerFactoryContainerC::Instance()->CreateController(SG::StakeoutControllerC::CONTROLLER_ID));
    ASSERT_NE(controller, nullptr);
    controller->GetModel()->SetValue("DtmUse", 1L);
    OpenScreen(controller);
    m_controller = controller;
    ASSERT_NE(Page(), nullptr) << "a terrain job is there: the stake-out stays";
    EXPECT_EQ(Page()->GetBullsEyeCtrl(), nullptr);
    EXPECT_EQ(Page()->GetDeltaHzCtrl(), nullptr);
    EXPECT_EQ(Page()->GetDeltaDistCtrl(), nullptr);
    EXPECT_EQ(Page()->GetDeltaLengthCtrl(), nullptr);
    EXPECT_EQ(Page()->GetDeltaCrossCtrl(), nullptr);
    EXPECT_EQ(Page()->GetDmPointCtrl(), nullptr);
    EXPECT_NE(Page()->GetDeltaHtCtrl(), nullptr);
    EXPECT_FALSE(Page()->HasMap());
    EXPECT_EQ(Screen().keys[1], u"") << "no nearest design point";
    EXPECT_EQ(Screen().keys[2], u"") << "nothing to turn";
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Stake out: DTM");
}

// Terrain model only: standing outside the model the page says so at once
// and again every 20 s of the screen's clock, not in between; back on the
// model the message stops and the design height is the surface's again. The
// model is one triangle of 400 m around the first position.
TEST_F(StakePageTest, OutsideTheTerrainModelTheMessageComesEveryTwentySeconds)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({{u"D1", 4.0, 4.0, 0.0}}));
    auto& jobs = *ABL::AppSystemInfoC::Instance();
    ASSERT_TRUE(jobs.ActivateDTMJob(jobs.GetDataJobDbInfo(), ABL::AppSystemInfoC::DEVICE_CF_CARD));
    auto* controller = dynamic_cast<SG::StakeoutControllerC*>(
        ABL::ControllerFactoryContainerC::Instance()->CreateController(SG::StakeoutControllerC::CONTROLLER_ID));
    ASSERT_NE(controller, nullptr);
    controller->GetModel()->SetValue("DtmUse", 1L);
    OpenScreen(controller);
    m_controller = controller;
    ASSERT_NE(Page(), nullptr);
    StandAt(*controller, 0.0, 0.0, 0.0); // lays the grid here
    SDI::PositionC origin = STO::TEST::stakeWgs(0.0, 0.0, 0.0);
    ASSERT_TRUE(controller->GetGridConverter()->Convert(origin));
    const double n0 = origin.GetCoords().GetOrd1(), e0 = origin.GetCoords().GetOrd2();
    TestSupport::TempDir dir("sto-out-of-dtm");
    GMP::DataFileC file((dir / "terrain.gdf").string().c_str());
    ASSERT_EQ(GMP::S_OK, file.Create(nullptr));
    GMP::RefCountPtrC<GMP::TerrainModelC> terrain(new GMP::TerrainModelC(&file));
    ASSERT_EQ(GMP::S_OK, terrain->AddTriangle(GMP::TriangleC(GMP::VertexC(e0 - 200, n0 - 200, 480.0),
                                                              GMP::VertexC(e0 + 200, n0 - 200, 480.0),
                                                              GMP::VertexC(e0, n0 + 200, 480.0))));
    controller->GetModel()->SetTerrainModel(terrain);

    const std::string outside = "Outside the terrain model: no design height";
    GUI::DesktopC& desktop = *GUI::DesktopC::Instance();
    const auto designKind = [controller] { return controller->GetModel()->GetStakePos().GetCRS().GetSystemKind(); };
    constexpr SDI::CoordinateReferenceSystemC::CoordSystemKindT heightOnly{4}, none{0};
    StandAt(*controller, 0.0, 0.0, 0.0);
    ASSERT_EQ(designKind(), heightOnly) << "on the model";
    desktop.MessageClear();
    StandAt(*controller, 300.0, 0.0, 0.0);
    GUI::PresentationLoopC::AdvanceTime(GUI::TimerC::lMS_PER_TICK);
    EXPECT_EQ(ScreenTest::Utf8(desktop.GetMessage().View()), outside) << "at once";
    EXPECT_EQ(designKind(), none);
    desktop.MessageClear();
    GUI::PresentationLoopC::AdvanceTime(19000);
    EXPECT_EQ(ScreenTest::Utf8(desktop.GetMessage().View()), "") << "not before 20 s";
    GUI::PresentationLoopC::AdvanceTime(2000);
    EXPECT_EQ(ScreenTest::Utf8(desktop.GetMessage().View()), outside) << "after 20 s";
    desktop.MessageClear();
    GUI::PresentationLoopC::AdvanceTime(20000);
    EXPECT_EQ(ScreenTest::Utf8(desktop.GetMessage().View()), outside) << "after 40 s";

    desktop.MessageClear();
    StandAt(*controller, 10.0, 0.0, 0.0);
    EXPECT_EQ(designKind(), heightOnly) << "back on the model";
    GUI::PresentationLoopC::AdvanceTime(60000);
    EXPECT_EQ(ScreenTest::Utf8(desktop.GetMessage().View()), "") << "the message stopped";
}

} // namespace StoStakePageTests

namespace StoStakePageTests {

// SHIFT F5 runs the bull's-eye on made-up values every 200 ms of the
// screen's clock: the design point walks out along the axis by a fifteenth
// and a centimetre a tick while the drawing turns by 0.04; a position
// meanwhile does not move it. SHIFT F5 again stops the walk and the next
// position draws the results again.
TEST_F(StakePageTest, ShiftF5WalksTheBullsEyeOnTestValuesUntilPressedAgain)
{
    ASSERT_NO_FATAL_FAILURE(Open({{u"D1", 10.0, 10.0, 0.0}}));
    StandAt(*m_controller, 0.0, 0.0, 0.0);
    const GBL::BullsEyeDrawCtrlC* bullsEye = Page()->GetBullsEyeCtrl();
    ASSERT_NE(bullsEye, nullptr);
    ASSERT_TRUE(bullsEye->IsValid());
    const double resultsY = bullsEye->GetPointDistY();

    Press({GUI::KEY_SHIFT, GUI::KEY_F5});
    ASSERT_TRUE(Page()->UsesTestData());
    double y = bullsEye->GetPointDistY();
    double angle = bullsEye->GetOrientationAngle();
    for (int tick = 0; tick < 4; ++tick) {
        SCOPED_TRACE(tick);
        GUI::PresentationLoopC::AdvanceTime(STO::StakePageDialogC::TEST_PERIOD);
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_EQ(ScreenTest::Utf8(bullsEye->GetOriPointId().View()), "TestID");
        EXPECT_TRUE(bullsEye->IsValid());
        EXPECT_EQ(bullsEye->GetPointDistX(), 0.0);
        if (tick > 0) { // the walk is the process's: it goes on from where it stood
            EXPECT_NEAR(bullsEye->GetPointDistY(), y * 16.0 / 15.0 + 0.01, 1e-12);
            EXPECT_NEAR(bullsEye->GetOrientationAngle(), angle - 0.04, 1e-12);
        }
        EXPECT_NEAR(bullsEye->GetArrowAngle(), -bullsEye->GetOrientationAngle() - 1.2, 1e-12);
        y = bullsEye->GetPointDistY();
        angle = bullsEye->GetOrientationAngle();
    }
    StandAt(*m_controller, 1.0, 1.0, 0.0);
    EXPECT_EQ(ScreenTest::Utf8(bullsEye->GetOriPointId().View()), "TestID") << "the results leave the walk alone";
    EXPECT_NEAR(bullsEye->GetOrientationAngle(), angle - 0.04, 1e-12) << "the clock moved on by one tick";
    angle = bullsEye->GetOrientationAngle();

    Press({GUI::KEY_SHIFT, GUI::KEY_F5});
    EXPECT_FALSE(Page()->UsesTestData());
    GUI::PresentationLoopC::AdvanceTime(4 * STO::StakePageDialogC::TEST_PERIOD);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_NEAR(bullsEye->GetOrientationAngle(), angle, 1e-12) << "stopped";
    StandAt(*m_controller, 0.0, 0.0, 0.0);
    EXPECT_NEAR(bullsEye->GetPointDistY(), resultsY, 1e-9) << "the results are drawn again";
    EXPECT_EQ(bullsEye->GetOrientationAngle(), m_controller->GetModel()->GetOriAngle().GetValue());
}

} // namespace StoStakePageTests

namespace StoStakePageTests {

// The accuracy line follows the position's class: PDOP for classes 50 and
// 40, the framework's quality line (154) for any other, once per switch (a
// swap needs both lines made by the framework's factory).
TEST_F(StakePageTest, TheAccuracyLineSwapsBetweenPdopAndQualityWithThePositionClass)
{
    ASSERT_NO_FATAL_FAILURE(Open({{u"D1", 10.0, 10.0, 0.0}}));
    const auto standWithClass = [this](long positionClass) {
        GUI::PresentationLoopC::AdvanceTime(STO::StakeoutControllerC::REFRESH_PERIOD);
        SDI::PositionC position = STO::TEST::stakeWgs(1.0, 1.0, 0.0);
        position.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT(positionClass));
        m_controller->GetModel()->SetPosition(position);
        GUI::PresentationLoopC::ProcessPending();
    };
    const struct {
        long positionClass;
        bool pdop;
    } cases[] = {{50, true}, {35, false}, {30, false}, {40, true}, {35, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.positionClass);
        standWithClass(c.positionClass);
        EXPECT_EQ(Page()->IsPdopActive(), c.pdop) << "the line shown is replaced by the other";
    }
}

} // namespace StoStakePageTests

namespace StoStakePageTests {

// The display page (id 2) is there only while the settings' mask is one of
// the framework's masks 0 to 3, between the stake page and the map, and
// follows a changed mask; the page shown stays shown, or the one before it
// when it was the display page that went.
TEST_F(StakePageTest, TheDisplayPageFollowsTheDisplayMask)
{
    ASSERT_NO_FATAL_FAILURE(Open({{u"D1", 10.0, 10.0, 0.0}}));
    auto* dialog = dynamic_cast<SG::StakeoutDialogC*>(m_controller->GetDialog(STO::StakeoutControllerC::STAKEOUT_DIALOG_ID));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetPageCount(), 2) << "no mask: the stake page and the map";
    const auto maskName = [](long index) {
        StringC name;
        EXPECT_TRUE(ABL::DisplayMaskDialogC::GetMaskName(index, 0, name));
        return name;
    };
    const auto shownMask = [dialog] {
        int index = -1;
        auto* page = dynamic_cast<ABL::DisplayMaskDialogC*>(
            dialog->GetDialogForId(STO::StakeoutControllerC::PAGE_DISPLAY, index));
        return page != nullptr && index == 1 ? page->GetMaskIndex() : -1;
    };
    ASSERT_TRUE(m_controller->SetDlgPageActive(STO::StakeoutControllerC::PAGE_MAP));

    const struct {
        const char* what;
        long mask;          // -1: a name of no mask
        long showPage;      // the page shown when the mask changes
        long pages;
        long shownAfter;
    } cases[] = {
        {"a mask while the map is shown", 1, STO::StakeoutControllerC::PAGE_MAP, 3, STO::StakeoutControllerC::PAGE_MAP},
        {"another mask, three pages before and after", 3, STO::StakeoutControllerC::PAGE_MAP, 3,
         STO::StakeoutControllerC::PAGE_MAP},
        {"another mask while its page is shown", 0, STO::StakeoutControllerC::PAGE_DISPLAY, 3,
         STO::StakeoutControllerC::PAGE_DISPLAY},
        {"no mask while its page is shown", -1, STO::StakeoutControllerC::PAGE_DISPLAY, 2,
         STO::StakeoutControllerC::PAGE_STAKE},
        {"a mask while the stake page is shown", 2, STO::StakeoutControllerC::PAGE_STAKE, 3,
         STO::StakeoutControllerC::PAGE_STAKE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(m_controller->SetDlgPageActive(c.showPage));
        Config()->SetDisplayMask(c.mask >= 0 ? maskName(c.mask) : StringC(u"No such mask"));
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_EQ(dialog->GetPageCount(), c.pages);
        EXPECT_EQ(shownMask(), c.mask);
        EXPECT_TRUE(m_controller->IsDlgPageActive(c.shownAfter));
    }
}

// SHIFT F4's initialisation menu: the known point taken with CONT gives the
// model its id; a menu quit after its point list was left starts nothing and
// keeps the id the model had.
TEST_F(StakePageTest, TheInitialisationMenuGivesTheKnownPointsIdOnlyWhenTaken)
{
    constexpr uint16_t SHIFT_F4 = GUI::KEY_F10;
    constexpr uint16_t SHIFT_F6 = GUI::KEY_F12;
    constexpr long MENU = SG::StakeoutControllerC::INIT_MENU_CONTROLLER_ID;
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::MakeRoverPredicting());
    ASSERT_NO_FATAL_FAILURE(Open({{u"BASE1", 4.0, 4.0, 0.0}}));
    GBL::SurveyModelC* model = m_controller->GetSurveyModel();
    ASSERT_NE(model, nullptr);
    model->SetPointId(StringC(u"P7"), true);

    Press({SHIFT_F4});
    ASSERT_NE(m_controller->GetController(MENU), nullptr);
    Press({'3', GUI::KEY_ESC, SHIFT_F6});
    EXPECT_EQ(m_controller->GetController(MENU), nullptr) << "quit: the menu is gone";
    EXPECT_EQ(ScreenTest::Utf8(model->GetPointId().View()), "P7");
    EXPECT_EQ(m_controller->GetSurveyState(), GBL::SS_Ready);

    Press({SHIFT_F4, '3', GUI::KEY_F1});
    EXPECT_EQ(m_controller->GetController(MENU), nullptr);
    EXPECT_EQ(ScreenTest::Utf8(model->GetPointId().View()), "BASE1");
}

} // namespace StoStakePageTests

namespace StoStakePageTests {

// A second SHIFT F4 while the initialisation menu, or its point list, is up
// leaves them as they are, and the menu goes on to its choice.
TEST_F(StakePageTest, ASecondShiftF4LeavesTheOpenInitialisationMenuAsItIs)
{
    constexpr long MENU = SG::StakeoutControllerC::INIT_MENU_CONTROLLER_ID;
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::MakeRoverPredicting());
    ASSERT_NO_FATAL_FAILURE(Open({{u"BASE1", 4.0, 4.0, 0.0}}));
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::ExpectASecondShiftF4KeepsTheInitialisationMenu(*m_controller, MENU));
    Press({GUI::KEY_F1});
    EXPECT_EQ(m_controller->GetController(MENU), nullptr);
    EXPECT_EQ(ScreenTest::Utf8(m_controller->GetSurveyModel()->GetPointId().View()), "BASE1");
}

} // namespace StoStakePageTests

namespace StoStakePageTests {

// Over the initialisation menu only the menu's keys are on the bar and
// answer: the stake page's NEAR, TURN and SURVY below it do nothing until
// it goes.
TEST_F(StakePageTest, TheInitialisationMenuShowsOnlyItsOwnKeys)
{
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::MakeRoverPredicting());
    ASSERT_NO_FATAL_FAILURE(Open({{u"D1", 12.0, 5.0, 0.0}, {u"D2", -30.0, 4.0, 0.0}}));
    StandAt(*m_controller, -29.0, 4.0, 2.0); // beside D2, D1 chosen: NEAR would choose D2
    ASSERT_EQ(ScreenTest::Utf8(m_controller->GetModel()->GetStakePtId().View()), "D1");
    const bool reversed = Page()->IsGraphicsReverse();
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::ExpectTheInitialisationMenuShowsOnlyItsOwnKeys(
        *m_controller, SG::StakeoutControllerC::INIT_MENU_CONTROLLER_ID));
    EXPECT_EQ(ScreenTest::Utf8(m_controller->GetModel()->GetStakePtId().View()), "D1") << "NEAR chose no point";
    EXPECT_EQ(Page()->IsGraphicsReverse(), reversed) << "TURN did not turn the view";
    EXPECT_EQ(m_controller->GetController(SG::StakeoutControllerC::SURVEY_CONTROLLER_ID), nullptr)
        << "SURVY opened no survey";
    EXPECT_EQ(m_controller->GetSurveyState(), GBL::SS_Ready);
}

} // namespace StoStakePageTests

namespace StoStakePageTests {

// The settings (SHIFT F2) and the difference check that a store beyond the
// limit opens are screens of their own: over each the bar holds its keys
// alone, and the stake page's keys below (NEAR, TURN, SURVY, the
// initialisation menu, the bull's-eye walk) do nothing until it goes. Each
// opens again after it closed.
TEST_F(StakePageTest, TheSettingsAndTheDifferenceCheckShowOnlyTheirOwnKeys)
{
    constexpr uint16_t SHIFT_F2 = GUI::KEY_F8;
    constexpr uint16_t SHIFT_F4 = GUI::KEY_F10;
    constexpr uint16_t SHIFT_F5 = GUI::KEY_F11;
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::MakeRoverPredicting());
    ASSERT_NO_FATAL_FAILURE(Open({{u"D1", 12.0, 5.0, 0.0}, {u"D2", -30.0, 4.0, 0.0}}));
    Config()->SetPosCheck(STO::YES);
    Config()->SetPosLimit(0.02);
    StandAt(*m_controller, -29.0, 4.0, 2.0); // beside D2, D1 chosen: NEAR would choose D2
    ASSERT_EQ(ScreenTest::Utf8(m_controller->GetModel()->GetStakePtId().View()), "D1");
    const bool reversed = Page()->IsGraphicsReverse();
    const struct {
        const char* name;
        std::function<void()> open;
        long id;
        const char* bar;
        const char* shiftBar;
        std::initializer_list<uint16_t> freeKeys;
    } children[] = {
        {"settings",
         [this] {
             m_controller->GetMeasResults()->SetPointAveragingState(2); // averaging over: SHIFT F2 is the settings'
             Press({SHIFT_F2});
         }, SG::StakeoutControllerC::CONFIG_CONTROLLER_ID, "CONT||||||", "||||||",
         {GUI::KEY_F2, GUI::KEY_F3, GUI::KEY_F5, SHIFT_F4, SHIFT_F5}},
        {"difference check",
         [this] {
             m_controller->GetModel()->SetPointId(StringC(u"P1"), false);
             EXPECT_FALSE(m_controller->Store()) << "D1 is 41 m away";
         },
         SG::StakeoutControllerC::DIFF_CHECK_CONTROLLER_ID, "BACK||STORE|SKIP|||", "||||||",
         {GUI::KEY_F2, GUI::KEY_F5, SHIFT_F2, SHIFT_F4, SHIFT_F5}},
    };
    for (const int round : {1, 2}) {
        for (const auto& child : children) {
            SCOPED_TRACE(testing::Message() << child.name << ", time " << round);
            child.open();
            ASSERT_NO_FATAL_FAILURE(GBL::TEST::ExpectTheChildShowsOnlyItsOwnKeys(*m_controller, child.id, child.bar,
                                                                                 child.shiftBar, child.freeKeys));
            EXPECT_EQ(ScreenTest::Utf8(m_controller->GetModel()->GetStakePtId().View()), "D1") << "NEAR chose no point";
            EXPECT_EQ(Page()->IsGraphicsReverse(), reversed) << "TURN did not turn the view";
            EXPECT_EQ(m_controller->GetController(SG::StakeoutControllerC::SURVEY_CONTROLLER_ID), nullptr)
                << "SURVY opened no survey";
            EXPECT_EQ(m_controller->GetController(SG::StakeoutControllerC::INIT_MENU_CONTROLLER_ID), nullptr);
            Press({GUI::KEY_ESC});
            EXPECT_EQ(m_controller->GetActiveControllerID(), -1) << "back on the stake page";
        }
    }
}

} // namespace StoStakePageTests

namespace StoStakePageTests {

// SHIFT F2 on the stake page: the settings under the application's name,
// the tabs of their pages on the first row (as the stored image shows: no
// empty row above them), CONT alone; ESC gives back the stake page as it
// was.
TEST_F(StakePageTest, TheSettingsOpenUnderTheApplicationsName)
{
    ASSERT_NO_FATAL_FAILURE(Open({{u"D1", 12.0, 5.0, 0.0}, {u"D2", -30.0, 4.0, 0.0}}));
    m_controller->GetMeasResults()->SetPointAveragingState(2); // averaging over: SHIFT F2 is the settings'
    m_controller->UpdateDisplay(GBL::SS_Ready);
    ScreenTest::Keys::Press({GUI::KEY_F8});
    ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Applications/Common/Stakeout/tests/data/stakeout-settings.bmp.gz"), "stakeout-settings");
    ScreenTest::Keys::Press({GUI::KEY_ESC});
    ASSERT_EQ(m_controller->GetActiveControllerID(), -1) << "back on the stake page";
    ASSERT_NO_FATAL_FAILURE(
        GBL::TEST::ExpectTheSettingsOpenOverTheScreen("Stake out", " General Checks Heights Log", "CONT||||||"));
}

} // namespace StoStakePageTests

namespace StoStakePageTests {

// F5 (SURVY) opens the survey screen over the stake page: a screen of its
// own whose free keys (F2, F3, SHIFT F2) do nothing there; the stake page's
// NEAR, TURN and settings below it do not run. ESC gives the stake page its
// keys back.
TEST_F(StakePageTest, TheSurveyScreenOpenedByF5ShowsOnlyItsOwnKeys)
{
    constexpr uint16_t SHIFT_F2 = GUI::KEY_F8;
    constexpr long SURVEY = SG::StakeoutControllerC::SURVEY_CONTROLLER_ID;
    ASSERT_NO_FATAL_FAILURE(Open({{u"D1", 12.0, 5.0, 0.0}, {u"D2", -30.0, 4.0, 0.0}}));
    StandAt(*m_controller, -29.0, 4.0, 2.0); // beside D2, D1 chosen: NEAR would choose D2
    ASSERT_EQ(ScreenTest::Utf8(m_controller->GetModel()->GetStakePtId().View()), "D1");
    m_controller->GetMeasResults()->SetPointAveragingState(2); // averaging over: SHIFT F2 is the settings'
    m_controller->UpdateDisplay(GBL::SS_Ready);
    const bool reversed = Page()->IsGraphicsReverse();
    const std::string stakeKeys = GBL::TEST::KeyBar(false);
    const std::string stakeShiftKeys = GBL::TEST::KeyBar(true);

    Press({GUI::KEY_F5});
    // Outside the survey application the screen has no SHIFT F2; without
    // prediction no SHIFT F4.
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::ExpectTheChildShowsOnlyItsOwnKeys(
        *m_controller, SURVEY, "OCUPY||||HIDDN||", "||||INDIV|QUIT|", {GUI::KEY_F2, GUI::KEY_F3, SHIFT_F2}));
    EXPECT_EQ(ScreenTest::Utf8(m_controller->GetModel()->GetStakePtId().View()), "D1") << "NEAR chose no point";
    EXPECT_EQ(Page()->IsGraphicsReverse(), reversed) << "TURN did not turn the view";
    EXPECT_EQ(m_controller->GetSurveyState(), GBL::SS_Ready);

    Press({GUI::KEY_ESC});
    EXPECT_EQ(m_controller->GetActiveControllerID(), -1) << "back on the stake page";
    EXPECT_EQ(GBL::TEST::KeyBar(false), stakeKeys);
    EXPECT_EQ(GBL::TEST::KeyBar(true), stakeShiftKeys);
}

} // namespace StoStakePageTests
