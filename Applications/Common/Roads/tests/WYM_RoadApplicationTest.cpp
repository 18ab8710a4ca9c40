// The roads application started by number through the framework: the
// start export and the program menu's line, a second start refused while
// the first holds the road model; and the navigation from each screen by
// its close code, held as a table of (closed screen, code, configurations)
// against the screen then active and whether the closed one went.
#include "ShownScreen.h"
#include "WYM_BeginController.h"
#include "WYM_ConfigContainer.h"
#include "WYM_LastUsed.h"
#include "WYM_ModelManager.h"
#include "WYM_RoadApplication.h"
#include "WYM_RoadConfig.h"
#include "WYM_SetoutMethod.h"

#include "GblConfigScreenFixture.h"

#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_MenuKeys.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_StartApplication.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" unsigned long Start10040(unsigned long a, unsigned long b);

namespace WymRoadApplicationTests {

using namespace WYM;
using WymTest::Title;

// A screen of the navigation's, closed by the test.
class StubC : public GUI::ControllerC {};

// A second sub-application configuration.
class OtherConfigC : public ConfigI {
public:
    OtherConfigC() : ConfigI(1, APPL_TUNNEL) {}
    unsigned long GetModelId(long) const override { return 0; }
};

class RoadApplicationTest : public GBL::TEST::ConfigScreenFixture {
protected:
    void SetUp() override
    {
        ConfigScreenFixture::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
        TearDownRoadsPlugin();
        SetUpRoadsPlugin();
        ConfigContainerC::Instance()->SetActiveApplId(APPL_ROADS);
        ABL::InstallMenuKeys();
    }
    void TearDown() override
    {
        ConfigScreenFixture::TearDown();
        ConfigContainerC::Instance()->SetActiveApplId(0);
    }
    static RoadApplicationC* App() { return dynamic_cast<RoadApplicationC*>(GUI::AppMgntC::Instance()->GetActiveApp()); }
};

TEST_F(RoadApplicationTest, StartsByNumberOnTheProjectsAndRefusesASecondStart)
{
    ASSERT_EQ(ABL::START_OK, Start10040(0, 0));
    RoadApplicationC* first = App();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(10040, first->GetType());
    EXPECT_EQ(RoadApplicationBaseC::ID_LAST_USED_PROJECTS, first->GetActiveControllerID());
    ASSERT_NE(nullptr, first->GetRoadModel());
    EXPECT_EQ(first->GetRoadModel(), ModelManagerC::Instance()->GetModel(MODEL_ROAD));
    EXPECT_NE(nullptr, first->GetController(RoadApplicationBaseC::ID_SUB_APPLICATION_MENU));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ("Projects (CF card)", Title()) << "no project used yet: the project list";

    ABL::MessageAnswersC::Push(2);
    EXPECT_EQ(ABL::START_REFUSED, Start10040(0, 0)) << "the road model is taken";
    EXPECT_EQ(first, App());
    long answer = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(answer)) << "955 was shown and took the answer";

    // Back from the projects ends the application and frees the road model.
    Press({GUI::KEY_ESC});
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(nullptr, ModelManagerC::Instance()->GetModel(MODEL_ROAD));
    EXPECT_EQ(ABL::START_OK, Start10040(0, 0)) << "a start after the first ended";
}

TEST_F(RoadApplicationTest, TheProgramMenuLineStartsIt)
{
    Press({GUI::KEY_PROG});
    ASSERT_EQ("Applications", Title());
    const uint16_t roads = WymTest::RoadsProgramKey();
    ASSERT_NE(0, roads) << Screen().Dump();
    Press({roads});
    ASSERT_NE(nullptr, App()) << Screen().Dump();
    EXPECT_EQ(RoadApplicationBaseC::ID_LAST_USED_PROJECTS, App()->GetActiveControllerID());
    EXPECT_EQ("Projects (CF card)", Title());
}

// Each row: the screen that closes, its code, the number of
// configurations, then the screen active afterwards and whether the
// closed one is gone.
TEST_F(RoadApplicationTest, TheNavigationByClosedScreenAndCode)
{
    auto* methods = dynamic_cast<RoadConfigC*>(ConfigContainerC::Instance()->GetActiveConfig());
    ASSERT_NE(nullptr, methods);
    const struct CaseT {
        long closed, code;
        int configs;
        long active;
        bool destroyed;
        const char* why;
    } cases[] = {
        {2006, 2, 1, 2011, true, "main menu back, one configuration"},
        {2006, 2, 2, 2009, true, "main menu back, two"},
        {2006, 2013, 1, 2013, true, "main menu choice: the chosen screen by id (edit project)"},
        {2006, 2099, 1, 2006, false, "a choice no factory makes"},
        {2008, 2, 1, 2006, true, "stake menu back"},
        {2008, 1, 1, 2010, true, "stake menu choice"},
        {2007, 1, 1, 2010, true, "check menu choice"},
        {2008, 9, 1, 2008, false, "no choice"},
        {2009, 2, 2, 2011, false, "sub-application back; 2009 stays"},
        {2009, 1, 2, 2006, false, "sub-application choice"},
        {2010, 2, 1, 2008, true, "tasks back to the stake menu"},
        {2010, 1, 1, 2016, true, "tasks: the method's begin screen"},
        {2011, 1, 1, 2006, false, "a project, one configuration"},
        {2011, 1, 2, 2009, false, "a project, two"},
        {2011, 557, 1, 2011, false, "the last task of no project"},
        {2016, 2, 1, 2010, true, "begin screen back"},
        {2013, 5, 1, 2006, true, "edit project returns to a new main menu"},
        {2014, 2, 1, 2006, true, "edit road job, whatever its code"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_EQ(ABL::START_OK, Start10040(0, 0));
        RoadApplicationC* app = App();
        ASSERT_NE(nullptr, app);
        ASSERT_TRUE(methods->GetSetoutMethodContainer()->SetActiveSetoutMethod(ST_STAKE_STRINGLINE));
        if (c.configs == 2) {
            ASSERT_TRUE(ConfigContainerC::Instance()->AddConfig(new OtherConfigC()));
        }
        if (c.closed != 2011 && c.closed != 2009) {
            ASSERT_TRUE(app->AddController(c.closed, new StubC(), false));
        }
        ASSERT_TRUE(app->SetActiveController(c.closed, true));
        ASSERT_TRUE(app->GetController(c.closed)->Close(c.code, false));
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_EQ(c.active, app->GetActiveControllerID());
        EXPECT_EQ(c.destroyed, app->GetController(c.closed) == nullptr);
        ConfigContainerC::Instance()->DestroyConfig(APPL_TUNNEL);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

TEST_F(RoadApplicationTest, ARefusedNextScreenReactivatesTheClosedOneAndBackFromProjectsEnds)
{
    ASSERT_EQ(ABL::START_OK, Start10040(0, 0));
    RoadApplicationC* app = App();
    ASSERT_TRUE(app->AddController(2008, new StubC(), false));
    ASSERT_TRUE(app->AddController(2010, new StubC(), false)) << "2010 taken: the tasks screen cannot be added";
    ASSERT_TRUE(app->SetActiveController(2008, true));
    ASSERT_TRUE(app->GetController(2008)->Close(1, false));
    EXPECT_EQ(2008, app->GetActiveControllerID());

    // Without an active configuration the main menu's choice goes nowhere.
    ConfigContainerC::Instance()->SetActiveApplId(0);
    ASSERT_TRUE(app->AddController(2006, new StubC(), false));
    ASSERT_TRUE(app->SetActiveController(2006, true));
    ASSERT_TRUE(app->GetController(2006)->Close(2013, false));
    EXPECT_EQ(2006, app->GetActiveControllerID());
    ConfigContainerC::Instance()->SetActiveApplId(APPL_ROADS);

    // Code 3 closes the application first.
    ASSERT_TRUE(app->GetController(2006)->Close(3, false));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(nullptr, App());
}

// Code 3 from any screen ends the application and opens nothing more: not
// the main menu the edit screens return to, not a screen numbered 3.
TEST_F(RoadApplicationTest, QuitEndsTheApplicationAndOpensNothing)
{
    for (const long closed : {2013L, 2006L, 2016L}) {
        SCOPED_TRACE(closed);
        ASSERT_EQ(ABL::START_OK, Start10040(0, 0));
        RoadApplicationC* app = App();
        ASSERT_TRUE(app->AddController(closed, new StubC(), false));
        ASSERT_TRUE(app->SetActiveController(closed, true));
        ASSERT_TRUE(app->GetController(closed)->Close(3, false));
        for (const long opened : {2006L, 2010L, 3L}) {
            EXPECT_TRUE(opened == closed || app->GetController(opened) == nullptr) << opened << " was opened";
        }
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_EQ(nullptr, App());
    }
}

// An application built while another holds model 1 keeps its own road
// model; going, it leaves the other's in the registry.
TEST_F(RoadApplicationTest, ASecondApplicationHasItsOwnRoadModel)
{
    ASSERT_EQ(ABL::START_OK, Start10040(0, 0));
    RoadModelC* first = App()->GetRoadModel();
    ASSERT_NE(nullptr, first);
    {
        RoadApplicationC second;
        ASSERT_NE(nullptr, second.GetRoadModel());
        EXPECT_NE(first, second.GetRoadModel());
        EXPECT_EQ(first, ModelManagerC::Instance()->GetModel(MODEL_ROAD));
    }
    EXPECT_EQ(first, ModelManagerC::Instance()->GetModel(MODEL_ROAD));
    EXPECT_EQ(first, App()->GetRoadModel());
}

} // namespace WymRoadApplicationTests
