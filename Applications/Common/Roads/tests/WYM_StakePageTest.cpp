// The Stake page of the measuring screen at a fixed set-out: its lines by
// set-out type, captions by guidance, and the bull's eye in the road
// orientations north (0), orientation point (2) and the road's tangent
// (7), held against stored 320x240 images.
#include "RoadJob.h"
#include "ProbeSetout.h"

#include "WYM_BaseMeasDialog.h"
#include "WYM_BullsEye.h"
#include "WYM_InfoPageConfig.h"
#include "WYM_ExtrasMenu.h"
#include "WYM_MeasTabbedDialog.h"
#include "WYM_MenuConfig.h"
#include "WYM_RoadInfoMeasDialog.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_SetoutValueIds.h"

#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"
#include "Qcf/tests/QcfTestRoot.h"
#include "appframe/tests/AblTestSystem.h"

#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/tests/GoldenScreen.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace WymStakePageTests {

using namespace WYM;

// The page alone on a controller of its own.
class PageHostC : public GUI::ControllerC {
public:
    explicit PageHostC(GUI::BaseDialogC* page, long id)
    {
        if (AddDialog(id, page, true)) {
            (void)SetActiveDialog(id, true);
        }
    }
};

class StakePageTest : public WymTest::RoadJobFixture {
protected:
    void SetUp() override
    {
        RoadJobFixture::SetUp();
        GUI::PresentationLoopC::Bind(GUI::PresentationLoopC::ClockT::Manual);
        GUI::DesktopC::Instance()->Reset();
        m_project = new ProjectConfigModelC();
        ASSERT_TRUE(ModelManagerC::Instance()->AddModel(m_project, MODEL_PROJECT_CONFIG));
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        GUI::PresentationLoopC::Unbind();
        GUI::DesktopC::Instance()->Reset();
        RoadJobFixture::TearDown();
    }
    SetoutModelC& Use(long type)
    {
        m_method = new WymTest::ProbeMethodC(type);
        EXPECT_TRUE(m_config->Methods().Add(m_method));
        EXPECT_TRUE(m_config->Methods().SetActiveSetoutMethod(type));
        return *m_method->GetSetoutModel();
    }
    // A set-out 2.35 m from the design point, ahead to the left.
    void Stake(SetoutModelC& model)
    {
        model.SetChainage(SV_CUR_CHAINAGE, ChainageC(125.0, 0));
        model.SetDouble(SV_CTL_OFFSET, DoubleC(3.2, true));
        model.SetDouble(SV_GUIDE_REL_BEARING, DoubleC(-0.6, true));
        model.SetDouble(SV_GUIDE_DIST, DoubleC(2.35, true));
        model.SetDouble(SV_CUT_FILL, DoubleC(0.12, true));
        model.SetDouble(SV_CTL_TANGENT_DIST, DoubleC(14.0, true));
        model.SetDouble(SV_DESIGN_E, DoubleC(500100.0, true));
        model.SetDouble(SV_DESIGN_N, DoubleC(5300200.0, true));
        model.SetDouble(SV_ORIENT_BEARING, DoubleC(0.3, true));
        model.SetDouble(SV_GUIDE_ANGLE, DoubleC(5.7, true));
        model.SetDouble(SV_GUIDE_ACROSS, DoubleC(1.33, true));
        model.SetDouble(SV_GUIDE_ALONG, DoubleC(-1.94, true));
        model.SetStr(SV_ORIENT_POINT_NAME, StrC(u"PT17", true));
        model.SetDouble(SV_CTL_TANGENT, DoubleC(1.0, true));
    }
    RoadStakeMeasDialogC* Open()
    {
        auto* page = new RoadStakeMeasDialogC();
        auto* app = new GUI::SingleControllerAppC;
        EXPECT_TRUE(app->SetController(new PageHostC(page, StakeMeasDialogC::DIALOG_ID)));
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
        return page;
    }

    ProjectConfigModelC* m_project = nullptr;
    WymTest::ProbeMethodC* m_method = nullptr;
};

std::string lineCaption(RoadStakeMeasDialogC& page, long id)
{
    GUI::ComboLineCtrlC* line = page.GetComboLineCtrl(id);
    return line != nullptr ? ScreenTest::Utf8(line->GetTextCtrl()->GetTextStr().View()) : std::string("(none)");
}

TEST_F(StakePageTest, TheBullsEyeInThreeOrientations)
{
    SetoutModelC& model = Use(ST_STAKE_STRINGLINE);
    Stake(model);
    m_roadConfig->SetGuidance(3); // the bull's eye and the arrows
    for (long orientation : {0L, 2L, 7L}) {
        m_roadConfig->SetOrientate(orientation, true);
        RoadStakeMeasDialogC* page = Open();
        ASSERT_NE(page->GetBullsEye(), nullptr);
        model.GetSubject()->Notify(EV_SETOUT_VALUES_CHANGED, 0);
        page->GetBullsEye()->Redraw();
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_TRUE(page->GetBullsEye()->IsValid());
        EXPECT_EQ(lineCaption(*page, 3), ScreenTest::Utf8(StringC(ROADS_TEXT_APP, 23).View()));
        const std::string name = "stake-bullseye-" + std::to_string(orientation);
        ASSERT_NO_FATAL_FAILURE(ScreenTest::ExpectScreenLikeGolden(
            TestSupport::sourcePath("Applications/Common/Roads/tests/data/" + name + ".bmp.gz"), name));
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

TEST_F(StakePageTest, WithoutDesignPositionTheBullsEyeIsNotValid)
{
    SetoutModelC& model = Use(ST_STAKE_STRINGLINE);
    Stake(model);
    model.InitValue(SV_DESIGN_N);
    m_roadConfig->SetGuidance(2);
    RoadStakeMeasDialogC* page = Open();
    page->GetBullsEye()->Redraw();
    EXPECT_FALSE(page->GetBullsEye()->IsValid());
}

TEST_F(StakePageTest, TheLinesFollowTheSetoutTypeAndTheGuidance)
{
    struct CaseT {
        long type;
        long guidance;
        std::vector<long> lines; // the controls shown, top to bottom
        unsigned short chainageCaption;
    };
    const std::vector<CaseT> cases = {
        {ST_STAKE_STRINGLINE, 0, {3, 4, 5, 6, 7, 9, 10}, 7},
        {ST_STAKE_CROWN, 2, {3, 4, 5, 6, 7, 8, 9, 10}, 23},
        {ST_STAKE_LAYER, 1, {3, 4, 7, 9, 10}, 7},
        {ST_CHECK_STRINGLINE, 0, {}, 0},
    };
    for (const CaseT& c : cases) {
        Use(c.type);
        m_roadConfig->SetGuidance(c.guidance);
        RoadStakeMeasDialogC* page = Open();
        std::vector<long> shown;
        for (long id = 3; id <= 10; ++id) {
            GUI::ComboLineCtrlC* line = page->GetComboLineCtrl(id);
            if (line != nullptr && !line->IsInvisible()) {
                shown.push_back(id);
            }
        }
        EXPECT_EQ(shown, c.lines) << "type " << c.type;
        if (c.chainageCaption != 0) {
            EXPECT_EQ(lineCaption(*page, 3), ScreenTest::Utf8(StringC(ROADS_TEXT_APP, c.chainageCaption).View()))
                << "type " << c.type;
            // The map is there exactly with graphic guidance.
            EXPECT_EQ(page->GetBullsEye()->IsInvisible(), c.guidance < 2) << "type " << c.type;
        }
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

} // namespace WymStakePageTests

namespace WymStakePageTests {

// The measuring tab dialog over three plain pages: F5 and F6 go round, the
// road model hears which page is shown, the plot page is refused without
// a set-out method.
class BarePageC : public GUI::StandardDialogC {
public:
    explicit BarePageC(long id) { SetId(id); }
};

TEST_F(StakePageTest, TheTabDialogGoesRoundAndTellsTheShownPage)
{
    Use(ST_STAKE_STRINGLINE);
    auto* tabs = new TabbedDialogC();
    for (long id : {45L, 46L, 47L}) {
        ASSERT_TRUE(tabs->AddPage(new BarePageC(id), 139));
    }
    auto* app = new GUI::SingleControllerAppC;
    ASSERT_TRUE(app->SetController(new PageHostC(tabs, TabbedDialogC::DIALOG_ID)));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_TRUE(tabs->SelectPage(0));
    tabs->OnF5Pressed();
    EXPECT_EQ(tabs->GetActivePage(), 2);
    EXPECT_EQ(m_road->GetActiveMeasuringPage(), 47);
    tabs->OnF6Pressed();
    EXPECT_EQ(tabs->GetActivePage(), 0);
    EXPECT_EQ(m_road->GetActiveMeasuringPage(), 45);
    tabs->OnF6Pressed();
    EXPECT_EQ(m_road->GetActiveMeasuringPage(), 46);
}

TEST_F(StakePageTest, ThePlotPageNeedsTheSetout)
{
    auto* tabs = new TabbedDialogC();
    ASSERT_TRUE(tabs->AddPage(new BarePageC(45), 139));
    ASSERT_TRUE(tabs->AddPage(new BarePageC(TabbedDialogC::PLOT_PAGE), 22));
    EXPECT_FALSE(tabs->OnPreSelectTab(1, 0)); // no set-out method active
    EXPECT_TRUE(tabs->OnPreSelectTab(0, 1));
    Use(ST_STAKE_STRINGLINE);
    EXPECT_TRUE(tabs->OnPreSelectTab(1, 0)); // no current chainage: nothing computed, nothing shown
    delete tabs;
}

} // namespace WymStakePageTests

namespace WymStakePageTests {

// The Info page over the stake stringline's configuration.
class InfoPageTest : public StakePageTest {
protected:
    void SetUp() override
    {
        StakePageTest::SetUp();
        // The page reads the stored check-DTM lines from the current set.
        QCF::USR::CorvoUserConfigSetC* current = nullptr;
        m_configurator->getCorvoConfigSet(current);
        ASSERT_NE(current, nullptr);
        ASSERT_EQ(CPI::RC_OK, current->save());
    }
    InfoPageConfigC& UseInfo()
    {
        m_info = new StakeStringlineInfoPageConfigC();
        m_method = new WymTest::ProbeMethodC(ST_STAKE_STRINGLINE, m_info);
        EXPECT_TRUE(m_config->Methods().Add(m_method));
        EXPECT_TRUE(m_config->Methods().SetActiveSetoutMethod(ST_STAKE_STRINGLINE));
        return *m_info;
    }
    static std::vector<long> Lines(RoadInfoMeasDialogC& page)
    {
        std::vector<long> ids;
        for (long id = 1; id <= 30; ++id) {
            if (page.GetComboLineCtrl(id) != nullptr) {
                ids.push_back(id);
            }
        }
        return ids;
    }
    InfoPageConfigC* m_info = nullptr;
    // A receiver configuration whose current set has a file of its own.
    struct TaskManagerT {
        TaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
    } m_taskManager;
    QCF::TEST::DriveRootT m_root;
    ABL::TEST::AblLogSystemC m_system;
    std::unique_ptr<QCF::CorvoConfiguratorC> m_configurator = std::make_unique<QCF::CorvoConfiguratorC>();
};

TEST_F(InfoPageTest, TrailingEmptySlotsAreNotShown)
{
    InfoPageConfigC& info = UseInfo();
    RoadInfoMeasDialogC page;
    page.OnDialogActivated();
    // The defaults: seven lines, then half empty slots only.
    EXPECT_EQ(Lines(page), (std::vector<long>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(page.GetLineCount(), 7);
    EXPECT_EQ(page.GetCtrlCount(), 7);
    // An empty slot before the last line stays as an empty line.
    ASSERT_TRUE(info.SetInfoLineId(1, InfoPageConfigC::EMPTY_LINE));
    for (unsigned short i = 4; i < InfoPageConfigC::LINES; ++i) {
        ASSERT_TRUE(info.SetInfoLineId(i, i % 2 == 0 ? InfoPageConfigC::EMPTY_LINE : InfoPageConfigC::HALF_EMPTY_LINE));
    }
    info.GetSubject()->Notify(InfoPageConfigC::EV_INFO_MASK_STORED, ST_STAKE_STRINGLINE);
    EXPECT_EQ(Lines(page), (std::vector<long>{1, 3, 4}));
    EXPECT_EQ(page.GetCtrlCount(), 4);
    for (unsigned short i = 0; i < InfoPageConfigC::LINES; ++i) {
        ASSERT_TRUE(info.SetInfoLineId(i, InfoPageConfigC::EMPTY_LINE));
    }
    info.GetSubject()->Notify(InfoPageConfigC::EV_INFO_MASK_STORED, ST_STAKE_STRINGLINE);
    EXPECT_EQ(page.GetCtrlCount(), 0);
}

TEST_F(InfoPageTest, TheSecondDtmAddsItsLinesOnce)
{
    InfoPageConfigC& info = UseInfo();
    RoadInfoMeasDialogC page;
    page.OnDialogActivated();
    // The label column: one character behind the widest caption.
    auto column = [&] { return page.GetComboLineCtrl(1)->GetColonPosition(); };
    const short configured = column();
    info.GetSubject()->Notify(InfoPageConfigC::EV_SECOND_DTM, 1);
    info.GetSubject()->Notify(InfoPageConfigC::EV_SECOND_DTM, 1);
    // Without a stored check-DTM choice: the height difference, the height and the name.
    ASSERT_EQ(Lines(page), (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 17, 18, 19}));
    auto caption = [&](long id) { return page.GetComboLineCtrl(id)->GetTextCtrl()->GetTextStr(); };
    EXPECT_EQ(caption(17), StringC(ROADS_TEXT_APP, 634));
    EXPECT_EQ(caption(18), StringC(ROADS_TEXT_APP, 633));
    EXPECT_EQ(caption(19), StringC(ROADS_TEXT_APP, 632));
    const short secondDtm = static_cast<short>((std::u16string_view(u"2nd DTM height").size() + 1) *
                                               static_cast<std::size_t>(GUI::TextCtrlC::GetMaxCharacterWidth(0)));
    EXPECT_EQ(column(), secondDtm) << "the second DTM's height caption whole";
    EXPECT_EQ(page.GetComboLineCtrl(17)->GetColonPosition(), secondDtm);
    // A rebuild while the second DTM is on keeps them.
    info.GetSubject()->Notify(InfoPageConfigC::EV_INFO_MASK_STORED, ST_STAKE_STRINGLINE);
    EXPECT_EQ(Lines(page).size(), 10U);
    EXPECT_EQ(column(), secondDtm);
    info.GetSubject()->Notify(InfoPageConfigC::EV_SECOND_DTM, 0);
    EXPECT_EQ(Lines(page), (std::vector<long>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(page.AreSecondDtmLinesShown());
    EXPECT_EQ(column(), configured) << "the room given back";
}

// The check-DTM choice stored in the current set names the second DTM's lines.
TEST_F(InfoPageTest, AStoredCheckDtmChoiceGivesTheSecondDtmLines)
{
    {
        CheckDTMInfoPageConfigC checkDtm;
        for (unsigned short i = 0; i < InfoPageConfigC::LINES; ++i) {
            ASSERT_TRUE(checkDtm.SetInfoLineId(i, 0));
        }
        ASSERT_TRUE(checkDtm.SetInfoLineId(0, 18)); // flow direction
        ASSERT_TRUE(checkDtm.SetInfoLineId(1, 17)); // height difference
        ASSERT_TRUE(checkDtm.StoreInfoMask());
    }
    InfoPageConfigC& info = UseInfo();
    RoadInfoMeasDialogC page;
    page.OnDialogActivated();
    info.GetSubject()->Notify(InfoPageConfigC::EV_SECOND_DTM, 1);
    ASSERT_EQ(Lines(page), (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 17, 18}));
    auto caption = [&](long id) { return page.GetComboLineCtrl(id)->GetTextCtrl()->GetTextStr(); };
    EXPECT_EQ(caption(17), StringC(ROADS_TEXT_APP, 635));
    EXPECT_EQ(caption(18), StringC(ROADS_TEXT_APP, 634));
}

} // namespace WymStakePageTests

namespace WymStakePageTests {

// The extras menu of a stake slope with slope method 1 and no peg placed,
// as the screen shows it: the commands the set-out offers, the placeholder
// line, and current slope refused while the method is no slope method.
TEST_F(StakePageTest, TheExtrasMenuListsWhatTheSlopeSetoutOffers)
{
    m_method = new WymTest::ProbeMethodC(ST_STAKE_SLOPE, nullptr, new StakeSlopeExtraMenuConfigC());
    ASSERT_TRUE(m_config->Methods().Add(m_method));
    ASSERT_TRUE(m_config->Methods().SetActiveSetoutMethod(ST_STAKE_SLOPE));
    m_roadConfig->SetSlopeMethod(1);
    auto* menu = new ExtrasMenuControllerC();
    auto* app = new GUI::SingleControllerAppC;
    ASSERT_TRUE(app->SetController(menu));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    const GUI::ScreenTextT screen = GUI::DesktopC::Instance()->GetScreenText();
    std::vector<std::string> lines;
    for (const std::u16string& line : screen.lines) {
        if (!line.empty()) {
            lines.push_back(ScreenTest::Utf8(line));
        }
    }
    auto text = [](unsigned short token) { return ScreenTest::Utf8(StringC(ROADS_TEXT_APP, token).View()); };
    // 5014, 5015, 5004, 5005, 5006, the placeholder, 5008, 5009; the rail
    // settings (5007) belong to the other slope methods.
    const std::vector<unsigned short> listed = {370, 556, 474, 475, 476, 236, 478, 479};
    ASSERT_EQ(lines.size(), listed.size()) << screen.Dump();
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_NE(lines[i].find(text(listed[i])), std::string::npos) << screen.Dump();
    }
    // Current slope (the fourth line) while the method is no slope method: the menu stays.
    ScreenTest::Keys::Press({'4'});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), app);
    EXPECT_NE(GUI::DesktopC::Instance()->GetScreenText().Dump().find(text(474)), std::string::npos);
}

} // namespace WymStakePageTests
