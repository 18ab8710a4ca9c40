// The roads application driven by keys from its start, on a road job of
// one layer on the card: a new project with that job, the stake menu's
// stringline, a new task walked through its pages to the begin screen;
// then the application ended with back and started again, where the
// recently used projects offer the project and F4 reopens its last task,
// whose begin screen continues with F1 to the measuring screen.
#include "DriveRoadJob.h"
#include "ProjectFixture.h"
#include "WYM_BeginController.h"
#include "WYM_MeasController.h"
#include "WYM_SetoutModel.h"
#include "WYM_RoadApplication.h"
#include "WYM_RoadConfig.h"

#include "GblConfigScreenFixture.h"
#include "GblSurveyScreen.h"
#include "GBL_MeasResults.h"

#include "appframe/ABL_MenuKeys.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_StartApplication.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" unsigned long Start10040(unsigned long a, unsigned long b);

namespace WymRoadsKeyScriptTests {

using namespace WYM;

class RoadsKeyScriptTest : public GBL::TEST::ConfigScreenFixture {
protected:
    void SetUp() override
    {
        ConfigScreenFixture::SetUp();
        m_system.configurator = m_configurator.get(); // the begin screen's configuration sets
        ABL::MessageAnswersC::SetHeadless(true);
        ReleaseCurrentProject();
        TearDownRoadsPlugin();
        SetUpRoadsPlugin();
        ConfigContainerC::Instance()->SetActiveApplId(APPL_ROADS);
        ABL::InstallMenuKeys();
    }
    void TearDown() override
    {
        ConfigScreenFixture::TearDown();
        m_system.configurator = nullptr;
        ReleaseCurrentProject();
        (void)WymTest::ProjectFixture::RoadJob().Close();
        *GetRoadJobContext() = RoadJobContextC();
        ConfigContainerC::Instance()->SetActiveApplId(0);
        ABL::AppSystemInfoC::Instance()->ClearJobs();
    }
    static RoadApplicationC* App() { return dynamic_cast<RoadApplicationC*>(GUI::AppMgntC::Instance()->GetActiveApp()); }
    // The screen's title and its non-empty lines, one string.
    static std::string Shown()
    {
        std::string text = ScreenTest::Utf8(Screen().title);
        for (const std::string& line : ScreenTest::Utf8(Screen().lines)) {
            if (!line.empty()) {
                text += " | " + line;
            }
        }
        return text;
    }
    static std::string Keys() { return ScreenTest::Utf8(Screen().keys[0]); }
};

TEST_F(RoadsKeyScriptTest, FromTheStartThroughANewProjectToTheBeginScreenAndBackAfterARestart)
{
    WymTest::MakeRoadJob(u"ROAD A", true);
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::activateSurveyJob("STAKED"));
    ASSERT_EQ(ABL::START_OK, Start10040(0, 0));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ("Projects (CF card) | Project", Shown()) << "no project used yet: the project list";

    Press({GUI::KEY_F2});
    EXPECT_EQ("New project", ScreenTest::Utf8(Screen().title));
    Type("BRIDGE");
    Press({GUI::KEY_CURSOR_UP, GUI::KEY_CURSOR_RIGHT});
    const std::string jobs = Shown();
    EXPECT_NE(std::string::npos, jobs.find("Road job  : ROAD A")) << jobs;
    Press({GUI::KEY_F1});
    EXPECT_EQ("Projects (CF card) | BRIDGE | Project", Shown()) << "stored and listed first";

    Press({GUI::KEY_F1});
    EXPECT_EQ(RoadApplicationBaseC::ID_MAIN_MENU, App()->GetActiveControllerID()) << Shown();
    EXPECT_NE(std::string::npos, Shown().find("2 Stake out")) << Shown();
    Press({'2'});
    EXPECT_EQ("Stake out | 1 Stringline | 2 Individual stringline | 3 Cross slope | 4 Manual slope | 5 Slope | "
              "6 Crown | 7 Layer",
              Shown());
    Press({'1'});
    EXPECT_EQ("Stringline | Recently used tasks", Shown()) << "no task yet";

    // The new task: start, view, map and define pages.
    Press({GUI::KEY_F2});
    EXPECT_NE(std::string::npos, Shown().find("Task type : Stringline | Task name : Stringline1")) << Shown();
    Press({GUI::KEY_F1});
    EXPECT_NE(std::string::npos, Shown().find("Layers    : L1")) << Shown();
    Press({GUI::KEY_F1});
    EXPECT_EQ("Map", ScreenTest::Utf8(Screen().title));
    EXPECT_NE(std::string::npos, Shown().find("|  CL")) << "the centreline chosen: " << Shown();
    Press({GUI::KEY_F1});
    const std::string define = Shown();
    EXPECT_NE(std::string::npos, define.find("Stringline: CL")) << define;
    EXPECT_NE(std::string::npos, define.find("End chaina: 100.000 m")) << "the layer's range" << define;
    EXPECT_EQ("END", Keys());
    Press({GUI::KEY_F1});
    EXPECT_EQ(RoadApplicationBaseC::ID_LAST_USED_TASKS, App()->GetActiveControllerID());
    EXPECT_EQ("Stake out | Job       : STAKED | Data job  : STAKED | Config set: SafeConfig | Antenna   :", Shown()) << "the begin screen";

    // Back out to the end of the application: the task is listed on the way.
    Press({GUI::KEY_ESC});
    EXPECT_EQ("Stringline | Recently used tasks |     Stringline1", Shown());
    Press({GUI::KEY_ESC, GUI::KEY_ESC, GUI::KEY_ESC});
    EXPECT_EQ(RoadApplicationBaseC::ID_LAST_USED_PROJECTS, App()->GetActiveControllerID()) << Shown();
    EXPECT_EQ("Projects | Recently used projects |     BRIDGE (CARD)", Shown()) << "listed at once";
    Press({GUI::KEY_ESC});
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_EQ(nullptr, App());

    ASSERT_EQ(ABL::START_OK, Start10040(0, 0));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ("Projects | Recently used projects |     BRIDGE (CARD)", Shown());
    EXPECT_EQ("LAST", ScreenTest::Utf8(Screen().keys[3]));
    Press({GUI::KEY_F4});
    EXPECT_EQ("Stake out | Job       : STAKED | Data job  : STAKED | Config set: SafeConfig | Antenna   :", Shown()) << "the last task's begin screen";
    EXPECT_EQ(RoadApplicationBaseC::ID_BEGIN, App()->GetActiveControllerID());

    // F1 continues to the measuring screen: a stringline's General, Stake
    // and Info pages, the occupation ready to start.
    Press({GUI::KEY_F1});
    GUI::ControllerC* begin = App()->GetActiveController();
    ASSERT_NE(nullptr, begin);
    EXPECT_EQ(BaseBeginControllerC::ID_MEASURING, begin->GetActiveControllerID());
    EXPECT_EQ("Stringline |  General Stake Info | Point ID  : | Antenna he: 0.000 m | Def. chain: | Increment : | "
              "Stake offs: | Stake heig:",
              Shown());
    EXPECT_EQ("OCUPY", Keys());
    // The run's application record in the measurement job, the set-out
    // model's as well: a stringline stakes under type 10041.
    auto* measuring = dynamic_cast<MeasControllerC*>(begin->GetActiveController());
    ASSERT_NE(nullptr, measuring);
    const ODM::DbApplicationRefC application = measuring->GetMeasResults()->GetApplication();
    ASSERT_FALSE(application.IsNull());
    {
        ABL::TransactionManagerC reading;
        reading.Begin(false, true);
        EXPECT_EQ(std::u16string(application->GetApplId()), u"ApplWaymaker");
        EXPECT_EQ(application->GetApplType(), 10041u);
        EXPECT_EQ(application.Ptr(), ConfigContainerC::Instance()->GetActiveSetoutModel()->GetDbApplication().Ptr());
        reading.Commit();
    }
    EXPECT_EQ("CH+", ScreenTest::Utf8(Screen().keys[3]));
    Press({GUI::KEY_F6});
    EXPECT_EQ("Stringline |  General Stake Info | Chainage | CL offset : | Angle to p: | Dist. to p: | Fill      : | "
              "Quality   : | To tangent:",
              Shown())
        << "F6: the Stake page";
}


TEST_F(RoadsKeyScriptTest, ANewProjectStoredFromItsGeneralTabTakesTheJobsTabDefaultsAndContinues)
{
    WymTest::MakeRoadJob(u"ROAD A", true);
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::activateSurveyJob("STAKED"));
    ASSERT_EQ(ABL::START_OK, Start10040(0, 0));
    GUI::PresentationLoopC::ProcessPending();
    Press({GUI::KEY_F2});
    Type("CULVERT");
    Press({GUI::KEY_F1}); // stored without ever showing the Jobs tab
    EXPECT_EQ("Projects (CF card) | CULVERT | Project", Shown());
    Press({GUI::KEY_F1});
    EXPECT_EQ(RoadApplicationBaseC::ID_MAIN_MENU, App()->GetActiveControllerID()) << Shown();
    EXPECT_NE(std::string::npos, Shown().find("2 Stake out")) << Shown();
}

} // namespace WymRoadsKeyScriptTests
