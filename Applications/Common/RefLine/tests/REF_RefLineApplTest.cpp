// The reference line application: its registration (once, however the
// library came in), the start tester on a reference receiver, the table of
// steps, the terrain-model check before the definition, the begin panel,
// and what a close leaves behind (the offsets archive, bytes by hand; the
// terrain-model job for the next start).
#include "REF_DefRefTabController.h"
#include "REF_GPS_ConfigModel.h"
#include "REF_GPS_RefLineAppl.h"
#include "REF_RefLineModel.h"

#include "GblConfigScreenFixture.h"
#include "StoArchiveBytes.h"

#include "GBL_BeginPanel.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"
#include "appframe/ABL_BeginPanelController.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_StartApplication.h"
#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_TabbedDialog.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>

#include <string>
#include <vector>

extern "C" unsigned long Start10010(unsigned long a, unsigned long b);

namespace RefApplTests {

namespace RG = REF::GPS;
using Step = REF::RefLineApplC::StepT;

// The steps the probe application made, in order, and the task its
// definition gives the reference.
std::vector<long> g_made;
int32_t g_task = REF::RefLineModelC::TASK_MEASURE_LINE;

// The GNSS application with plain screens for its steps; the definition's
// reference becomes the application's, on the begin panel's settings or on
// settings of its own.
class RefProbeApplC : public RG::RefLineApplC {
protected:
    GUI::ControllerC* CreateDefinitionController() override
    {
        g_made.push_back(STEP_DEFINITION);
        REF::ConfigModelC* settings = GetConfigModel();
        auto* model = new REF::RefLineModelC(settings != nullptr ? settings : new RG::ConfigModelC);
        model->SetTask(g_task);
        auto* definition = new GUI::ControllerC;
        (void)definition->SetModel(model); // takes the first reference
        (void)SetModel(model);
        return definition;
    }
    GUI::ControllerC* CreateSurveyController() override { return made(STEP_SURVEY); }
    GUI::ControllerC* CreateStakeOffsetController() override { return made(STEP_STAKE_OFFSETS); }
    GUI::ControllerC* CreateStakeoutController() override { return made(STEP_STAKEOUT); }
    GUI::ControllerC* CreateGridDefinitionController() override { return made(STEP_GRID_DEFINITION); }

private:
    static GUI::ControllerC* made(long step)
    {
        g_made.push_back(step);
        return new GUI::ControllerC;
    }
};

class RefLineApplTest : public GBL::TEST::ConfigScreenFixture {
protected:
    void SetUp() override
    {
        ConfigScreenFixture::SetUp();
        SetSensorType(0); // the sets below are loaded as the receiver's start does
        ABL::MessageAnswersC::SetHeadless(true);
        g_made.clear();
        g_task = REF::RefLineModelC::TASK_MEASURE_LINE;
    }
    void TearDown() override
    {
        ABL::SystemStateC::Instance()->SetShowBeginPanel(true);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        ABL::MessageAnswersC::SetHeadless(false);
        ConfigScreenFixture::TearDown();
    }

    // The current set sends reference data (a reference receiver) or not.
    void SetReference(bool reference)
    {
        QCF::USR::CorvoUserConfigSetC* current = nullptr;
        m_configurator->getCorvoConfigSet(current);
        ASSERT_NE(current, nullptr);
        if (reference) {
            CCF::ConfigSetProxyPtrT set = OtherSet("reference");
            QCF::RtmeOutConfigC out;
            out.m_vecItems.resize(2);
            out.m_vecItems[0].setActive(true);
            ASSERT_EQ(CPI::RC_OK, out.activate(set, false));
            ASSERT_EQ(CPI::RC_OK, set->save(CCF::CommonConfigSetProxyC::CCF_CONFIG_SET_USER));
        }
        ASSERT_EQ(CPI::RC_OK, current->load(reference ? "reference" : m_activeName.c_str()));
        ASSERT_EQ(m_configurator->isRtmeOutConfigured(), reference);
    }
    // Whether the messages logged since `before` start with `message`.
    bool Showed(std::size_t before, const std::string& message)
    {
        const std::vector<std::string> logged = m_system.LoggedTexts();
        for (std::size_t i = before; i < logged.size(); ++i) {
            if (logged[i].rfind(message, 0) == 0) {
                return true;
            }
        }
        return false;
    }
    std::size_t MessageCount() { return m_system.LoggedTexts().size(); }
    template <class App>
    static App* Run(bool beginPanel)
    {
        ABL::SystemStateC::Instance()->SetShowBeginPanel(beginPanel);
        auto* app = new App;
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
        return app;
    }
    static bool Running() { return GUI::AppMgntC::Instance()->GetAppCount() > 0; }
};

// Linked by the tests and opened again by path as the plug-in manager does:
// the same library, its command registered once.
TEST_F(RefLineApplTest, RegistrationStandsOnceWhetherLinkedOrOpened)
{
    ABL::CommandFactoryI* command = ABL::CommandFactoryContainerC::Instance()->GetFactory(10010);
    ASSERT_NE(command, nullptr);
    Dl_info where{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&Start10010), &where), 0);
    void* handle = dlopen(where.dli_fname, RTLD_NOW);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_EQ(dlsym(handle, "Start10010"), reinterpret_cast<void*>(&Start10010));
    EXPECT_EQ(dlclose(handle), 0);
    EXPECT_EQ(ABL::CommandFactoryContainerC::Instance()->GetFactory(10010), command) << "still linked: kept";
    EXPECT_EQ(command->GetCommandType(), 2);
    EXPECT_EQ(command->GetListTok(), 0);
    EXPECT_EQ(command->GetMenuTok(), 1);
    EXPECT_EQ(command->GetApplId(), 10010u);
}

// The tester refuses only a reference receiver started without a begin
// panel (955, unless its messages are off).
TEST_F(RefLineApplTest, TesterRefusesAReferenceReceiverWithoutBeginPanel)
{
    struct CaseT {
        bool beginPanel, reference, messagesDisabled, allowed, shows955;
    };
    const CaseT cases[] = {
        {false, false, false, true, false}, {true, false, false, true, false}, {true, true, false, true, false},
        {false, true, false, false, true},  {false, true, true, false, false},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(testing::Message() << "panel " << c.beginPanel << " reference " << c.reference << " quiet "
                                        << c.messagesDisabled);
        ABL::SystemStateC::Instance()->SetShowBeginPanel(c.beginPanel);
        ASSERT_NO_FATAL_FAILURE(SetReference(c.reference));
        const std::size_t before = MessageCount();
        RG::RefLineExecTesterC tester;
        tester.SetCommandId(10010);
        tester.SetMessagesDisabled(c.messagesDisabled);
        EXPECT_EQ(tester.CanExecute(), c.allowed);
        EXPECT_EQ(Showed(before, "Message 955"), c.shows955);
    }
    ABL::SystemStateC::Instance()->SetShowBeginPanel(false);
    EXPECT_EQ(Start10010(0, 0), ABL::START_REFUSED);
    EXPECT_FALSE(Running());
}

// Which step follows the one that closed, by its code and, after the
// definition, by the task of the reference.
TEST_F(RefLineApplTest, StepTable)
{
    struct CaseT {
        long closed;
        long code;
        int32_t task;
        long next;
    };
    const CaseT cases[] = {
        {Step::STEP_DEFINITION, 1, 1, Step::STEP_SURVEY},
        {Step::STEP_DEFINITION, 1, 4, Step::STEP_SURVEY},
        {Step::STEP_DEFINITION, 1, 2, Step::STEP_STAKE_OFFSETS},
        {Step::STEP_DEFINITION, 1, 5, Step::STEP_STAKE_OFFSETS},
        {Step::STEP_DEFINITION, 1, 3, Step::STEP_GRID_DEFINITION},
        {Step::STEP_DEFINITION, 1, 6, Step::STEP_GRID_DEFINITION},
        {Step::STEP_DEFINITION, 1, 7, Step::STEP_DEFINITION},
        {Step::STEP_SURVEY, 1001, 1, Step::STEP_STAKE_OFFSETS},
        {Step::STEP_SURVEY, 1, 1, Step::STEP_DEFINITION},
        {Step::STEP_STAKE_OFFSETS, 1, 2, Step::STEP_STAKEOUT},
        {Step::STEP_STAKE_OFFSETS, 1002, 2, Step::STEP_SURVEY},
        {Step::STEP_STAKE_OFFSETS, 1000, 2, Step::STEP_DEFINITION},
        {Step::STEP_STAKEOUT, 1002, 2, Step::STEP_SURVEY},
        {Step::STEP_STAKEOUT, 2, 2, Step::STEP_STAKE_OFFSETS},
        {Step::STEP_GRID_DEFINITION, 1, 3, Step::STEP_GRID_STAKEOUT},
        {Step::STEP_GRID_DEFINITION, 1000, 3, Step::STEP_DEFINITION},
        {Step::STEP_GRID_STAKEOUT, 1, 6, Step::STEP_GRID_DEFINITION},
        {Step::STEP_GRID_STAKEOUT, 2, 6, Step::STEP_GRID_DEFINITION},
    };
    ASSERT_NO_FATAL_FAILURE(SetReference(false));
    auto* app = Run<RefProbeApplC>(false);
    ASSERT_EQ(app->GetActiveControllerID(), Step::STEP_DEFINITION) << "no begin panel: the definition at once";
    for (const CaseT& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.closed << " code " << c.code << " task " << c.task);
        g_task = c.task;
        app->GetRefLineModel()->SetTask(c.task);
        ASSERT_TRUE(app->ActivateController(c.closed, true));
        ASSERT_TRUE(app->GetController(c.closed)->Close(c.code, false));
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_EQ(app->GetActiveControllerID(), c.next);
    }
    // The grid stake-out and the stake-out are one kind of step each, made
    // once and kept.
    EXPECT_EQ(std::count(g_made.begin(), g_made.end(), Step::STEP_STAKEOUT), 2);
    EXPECT_EQ(std::count(g_made.begin(), g_made.end(), Step::STEP_DEFINITION), 1);

    // Quit from any step ends the application.
    ASSERT_TRUE(app->ActivateController(Step::STEP_SURVEY, true));
    ASSERT_TRUE(app->GetController(Step::STEP_SURVEY)->Close(GUI::EC_KEY_QUIT, false));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_FALSE(Running());
}

// Leaving the definition backwards drops every step; without a begin panel
// the application ends with the definition's code.
TEST_F(RefLineApplTest, LeavingTheDefinitionDropsTheSteps)
{
    ASSERT_NO_FATAL_FAILURE(SetReference(false));
    auto* app = Run<RefProbeApplC>(true);
    ASSERT_EQ(app->GetActiveControllerID(), Step::STEP_BEGIN_PANEL);
    ASSERT_TRUE(app->GetController(Step::STEP_BEGIN_PANEL)->Close(GUI::EC_KEY_CONT, false));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_EQ(app->GetActiveControllerID(), Step::STEP_DEFINITION);
    EXPECT_EQ(app->GetRefLineModel()->GetConfiguration(), app->GetConfigModel())
        << "the definition works on the begin panel's settings";
    ASSERT_TRUE(app->ActivateController(Step::STEP_SURVEY, true));
    ASSERT_TRUE(app->ActivateController(Step::STEP_DEFINITION, true));
    ASSERT_TRUE(app->GetController(Step::STEP_DEFINITION)->Close(GUI::EC_KEY_BACK, false));
    GUI::PresentationLoopC::ProcessPending();
    for (long step = Step::STEP_DEFINITION; step <= Step::STEP_GRID_STAKEOUT; ++step) {
        EXPECT_EQ(app->GetController(step), nullptr) << step;
    }
    EXPECT_EQ(app->GetActiveControllerID(), Step::STEP_BEGIN_PANEL);

    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    app = Run<RefProbeApplC>(false);
    ASSERT_TRUE(app->GetController(Step::STEP_DEFINITION)->Close(GUI::EC_KEY_BACK, false));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_FALSE(Running());
}

// Heights from the terrain model need a terrain-model job: without one the
// definition is not made (5204) and the begin panel stays.
TEST_F(RefLineApplTest, HeightsFromTheTerrainModelNeedItsJob)
{
    ASSERT_NO_FATAL_FAILURE(SetReference(false));
    {
        RG::ConfigModelC settings;
        settings.AddRef(); // held here, not by a holder that would delete it
        RefProbeApplC app;
        settings.SetHeightSetting(REF::ConfigModelC::HS_START_POINT);
        EXPECT_TRUE(app.CheckDtmJob(&settings));
        EXPECT_TRUE(app.CheckDtmJob(nullptr));
        settings.SetHeightSetting(REF::ConfigModelC::HS_DTM);
        const std::size_t before = MessageCount();
        EXPECT_FALSE(app.CheckDtmJob(&settings));
        EXPECT_TRUE(Showed(before, "Message 5204: No DTM job available"));
    }
    {
        RG::ConfigControllerC stored(nullptr, true);
        stored.GetGpsConfigModel()->SetHeightSetting(REF::ConfigModelC::HS_DTM);
        ASSERT_TRUE(stored.StoreConfigData());
    }
    auto* app = Run<RefProbeApplC>(true);
    ASSERT_NE(app->GetConfigModel(), nullptr);
    ASSERT_EQ(app->GetConfigModel()->GetHeightSetting(), REF::ConfigModelC::HS_DTM);
    const std::size_t before = MessageCount();
    ASSERT_TRUE(app->GetController(Step::STEP_BEGIN_PANEL)->Close(GUI::EC_KEY_CONT, false));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_TRUE(Showed(before, "Message 5204: No DTM job available"));
    EXPECT_EQ(app->GetController(Step::STEP_DEFINITION), nullptr);
    EXPECT_EQ(app->GetActiveControllerID(), Step::STEP_BEGIN_PANEL) << "the panel stays";

    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    // Without a begin panel the definition is checked on fresh settings of
    // its own (heights from the start point): it opens.
    auto* alone = Run<RG::RefLineApplC>(false);
    EXPECT_TRUE(Running());
    EXPECT_NE(dynamic_cast<REF::DefRefTabControllerC*>(alone->GetController(Step::STEP_DEFINITION)), nullptr);
    EXPECT_NE(alone->GetRefLineModel(), nullptr) << "the definition's reference is the application's";
}

// The begin panel: terrain-model and code items off, the settings screen's
// model remembered. Continue on a reference receiver is refused (451), the
// focus on line 7. Continue on a rover opens the definition on the panel's
// settings.
TEST_F(RefLineApplTest, BeginPanel)
{
    ASSERT_NO_FATAL_FAILURE(SetReference(false));
    auto* app = Run<RG::RefLineApplC>(true);
    auto* panel = dynamic_cast<GBL::GPSBeginPanelControllerC*>(app->GetController(Step::STEP_BEGIN_PANEL));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(app->GetActiveControllerID(), Step::STEP_BEGIN_PANEL);
    EXPECT_FALSE(panel->IsConfigOn(ABL::BeginPanelControllerC::CI_DTM_JOB));
    EXPECT_FALSE(panel->IsConfigOn(ABL::BeginPanelControllerC::CI_CODES));
    EXPECT_TRUE(panel->IsConfigOn(ABL::BeginPanelControllerC::CI_COORD_SYSTEM));
    EXPECT_EQ(panel->GetTxtApplicationId(), 10010);
    ASSERT_NE(app->GetConfigModel(), nullptr);
    EXPECT_NE(dynamic_cast<RG::ConfigModelC*>(app->GetConfigModel()), nullptr);

    ASSERT_TRUE(panel->Close(GUI::EC_KEY_CONT, false));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(app->GetActiveControllerID(), Step::STEP_DEFINITION);
    ASSERT_NE(dynamic_cast<REF::DefRefTabControllerC*>(app->GetController(Step::STEP_DEFINITION)), nullptr);
    EXPECT_EQ(app->GetRefLineModel()->GetConfiguration(), app->GetConfigModel());
    ASSERT_TRUE(app->GetController(Step::STEP_DEFINITION)->Close(GUI::EC_KEY_BACK, false));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(app->GetActiveControllerID(), Step::STEP_BEGIN_PANEL) << "back from the definition";
    EXPECT_EQ(app->GetController(Step::STEP_DEFINITION), nullptr);

    ASSERT_NO_FATAL_FAILURE(SetReference(true));
    const std::size_t before = MessageCount();
    ASSERT_TRUE(panel->Close(GUI::EC_KEY_CONT, false));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_TRUE(Showed(before, "Message 451"));
    EXPECT_EQ(app->GetActiveControllerID(), Step::STEP_BEGIN_PANEL);
    EXPECT_EQ(app->GetController(Step::STEP_DEFINITION), nullptr);

    ASSERT_TRUE(panel->Close(GUI::EC_KEY_BACK, false));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_FALSE(Running()) << "back from the panel ends the application";
}

// A close resets the five offsets of the definition (temporary archive
// 10010/7, version 1, five doubles 0) and remembers the panel's
// terrain-model job for the next panel.
TEST_F(RefLineApplTest, CloseResetsTheOffsetsAndKeepsTheTerrainModelJob)
{
    ASSERT_NO_FATAL_FAILURE(SetReference(false));
    {
        CPI::TemporaryArchiveC offsets(10010, 7);
        ASSERT_TRUE(offsets.SetVersionNumber(1));
        for (double value : {1.5, -2.0, 3.0, 0.25, 0.5}) {
            offsets << value;
        }
        ASSERT_TRUE(offsets.Store());
    }
    auto* app = Run<RG::RefLineApplC>(true);
    auto* panel = dynamic_cast<ABL::BeginPanelControllerC*>(app->GetController(Step::STEP_BEGIN_PANEL));
    ASSERT_NE(panel, nullptr);
    panel->SetDtmJobLastUsed(StringC(u"Terrain"));
    ASSERT_TRUE(app->Close(GUI::EC_KEY_QUIT, false));
    GUI::PresentationLoopC::ProcessPending();

    CPI::TemporaryArchiveC offsets(10010, 7);
    ASSERT_TRUE(offsets.Load());
    unsigned long version = 0;
    ASSERT_TRUE(offsets.GetVersionNumber(&version));
    EXPECT_EQ(version, 1u);
    std::vector<unsigned char> zeros;
    for (int i = 0; i < 5; ++i) {
        STO::TEST::stoPutDouble(zeros, {0, 0, 0, 0, 0, 0, 0, 0});
    }
    EXPECT_EQ(STO::TEST::stoArchiveData(offsets), zeros);
    EXPECT_EQ(REF::RefLineApplC::GetDtmJobLastUsed(), StringC(u"Terrain"));

    app = Run<RG::RefLineApplC>(true);
    panel = dynamic_cast<ABL::BeginPanelControllerC*>(app->GetController(Step::STEP_BEGIN_PANEL));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetDtmJobLastUsed(), StringC(u"Terrain"));
}

} // namespace RefApplTests

namespace RefApplTests {

// Opened from a running step the settings screen cannot change the height
// setting: the cursor starts on the edit-height line.
TEST_F(RefLineApplTest, HeightSettingIsChosenOnlyFromTheBeginPanel)
{
    ASSERT_NO_FATAL_FAILURE(SetReference(false));
    auto* app = Run<RefProbeApplC>(false);
    ASSERT_TRUE(app->ActivateController(Step::STEP_SURVEY, true));
    GUI::ControllerC* step = app->GetController(Step::STEP_SURVEY);
    REF::ConfigModelC* settings = app->GetRefLineModel()->GetConfiguration();
    GUI::ControllerC* config = app->CreateConfigController(settings, false);
    ASSERT_TRUE(step->AddController(0, config, true));
    GUI::PresentationLoopC::ProcessPending();
    auto* tabs = static_cast<GUI::TabbedDialogC*>(config->GetDialog(RG::ConfigControllerC::DLG_PAGES));
    ASSERT_TRUE(tabs->SelectPage(2));
    GUI::PresentationLoopC::ProcessPending();
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1});
    EXPECT_EQ(settings->GetHeightSetting(), REF::ConfigModelC::HS_START_POINT);
    EXPECT_EQ(settings->GetEditHeight(), STO::YES);
}

} // namespace RefApplTests

namespace RefApplTests {

// The probe without a measuring step.
class RefNoSurveyApplC : public RefProbeApplC {
protected:
    GUI::ControllerC* CreateSurveyController() override { return nullptr; }
};

// A next step that cannot be made leaves the user on the step that closed,
// never on an empty screen.
TEST_F(RefLineApplTest, AStepThatCannotBeMadeKeepsTheOneThatClosed)
{
    ASSERT_NO_FATAL_FAILURE(SetReference(false));
    auto* app = Run<RefNoSurveyApplC>(false);
    ASSERT_EQ(app->GetActiveControllerID(), Step::STEP_DEFINITION);
    ASSERT_TRUE(app->GetController(Step::STEP_DEFINITION)->Close(GUI::EC_KEY_CONT, false)); // task 1: measure
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(app->GetController(Step::STEP_SURVEY), nullptr);
    EXPECT_EQ(app->GetActiveControllerID(), Step::STEP_DEFINITION);
    EXPECT_TRUE(Running());
}

} // namespace RefApplTests
