// The roads screens reached by keys alone from the controller's program
// menu, the screen's text read after each key: the main menu, the settings
// menu, the project settings, the road settings with their four pages and
// the display mask editor, then a new project from the recently used
// projects; the edit project screen, the road job list from its road job
// line, the edit road job screen and the layer viewer.
#include "WYM_ConfigContainer.h"
#include "WYM_ProjectManagement.h"
#include "WYM_RoadConfig.h"

#include "GblConfigScreenFixture.h"
#include "DriveRoadJob.h"
#include "ShownScreen.h"

#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_MenuKeys.h"
#include "appframe/ABL_MessageAnswers.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_MessageDialog.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace WymRoadsByKeysTests {

using namespace WYM;
using WymTest::Title;

class RoadsByKeysTest : public GBL::TEST::ConfigScreenFixture {
protected:
    void SetUp() override
    {
        ConfigScreenFixture::SetUp();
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
        ReleaseCurrentProject();
        (void)ConfigContainerC::Instance()->GetConfigByApplId(APPL_ROADS)->GetJobConfig()->Close();
        *GetRoadJobContext() = RoadJobContextC();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        ConfigContainerC::Instance()->SetActiveApplId(0);
    }
    // Starts the roads from the program menu on the card's default
    // project, which holds the system's survey job, and opens it.
    void StartOnTheDefaultProject()
    {
        MakeTheSystemsSurveyJob();
        OpenTheProjectList();
        ASSERT_TRUE(Listed("Project")) << m_trail;
        Step({GUI::KEY_F1});
        ASSERT_EQ("Roads", Title()) << m_trail;
    }
    ODM::DbDatabaseInfoC MakeTheSystemsSurveyJob()
    {
        ABL::AppSystemInfoC& system = *ABL::AppSystemInfoC::Instance();
        ODM::DbDatabaseInfoC survey;
        EXPECT_TRUE(system.CreateJob(u"Survey1", ABL::AppSystemInfoC::DEVICE_CF_CARD, survey));
        EXPECT_TRUE(system.ActivateMeasJob(survey, ABL::AppSystemInfoC::DEVICE_CF_CARD));
        EXPECT_TRUE(system.ActivateDataJob(survey, ABL::AppSystemInfoC::DEVICE_CF_CARD));
        return survey;
    }
    // The roads from the program menu, before any project was used: the
    // card's projects.
    void OpenTheProjectList()
    {
        StartTheRoads();
        ASSERT_EQ("Projects (CF card)", Title()) << m_trail;
    }
    // The roads from the program menu.
    void StartTheRoads()
    {
        Step({GUI::KEY_PROG});
        ASSERT_EQ("Applications", Title());
        const uint16_t roads = WymTest::RoadsProgramKey();
        ASSERT_NE(0, roads) << m_trail;
        Step({roads});
    }
    // Presses the keys and notes the screen after each.
    void Step(std::initializer_list<uint16_t> keys)
    {
        for (uint16_t key : keys) {
            Press({key});
            m_trail += "---- key " + std::to_string(key) + "\n" + Screen().Dump() + "\n";
        }
    }
    static std::string Keys()
    {
        std::string row;
        for (const std::u16string& key : Screen().keys) {
            row += ScreenTest::Utf8(std::vector<std::u16string>{key})[0] + "|";
        }
        return row;
    }
    static bool Listed(const std::string& text)
    {
        for (const std::string& line : ScreenTest::Utf8(Screen().lines)) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::string m_trail; // the screens shown so far, for a failure's message
};

TEST_F(RoadsByKeysTest, TheMainMenuAndTheSettingsScreensWithTheirPages)
{
    StartOnTheDefaultProject();
    EXPECT_TRUE(Listed("1 Check") && Listed("2 Stake out") && Listed("3 Edit project") && Listed("4 Edit road job")) << m_trail;
    EXPECT_EQ("|CONF|||||", Keys()) << "the configuration key is labelled";

    Step({GUI::KEY_F2});
    ASSERT_EQ("Settings", Title()) << m_trail;
    EXPECT_TRUE(Listed("1 Project settings") && Listed("2 Road settings")) << m_trail;
    EXPECT_EQ("||||||", Keys()) << "the main menu's CONF is not the settings menu's";
    Step({'1'});
    ASSERT_EQ("Project settings", Title()) << m_trail;
    EXPECT_EQ("None", Shown("Display mask"));
    EXPECT_EQ("Plain", Shown("Chainage format"));
    Step({GUI::KEY_ESC});
    ASSERT_EQ("Roads", Title()) << "leaving the settings closes the settings menu too\n" << m_trail;

    // Road settings: the pages one after the other from a line that does
    // not take the cursor keys.
    Step({GUI::KEY_F2, '2'});
    ASSERT_EQ("Road settings", Title()) << m_trail;
    EXPECT_EQ("North", Shown("Orientation")) << "the General page";
    Step({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ("Off", Shown("Quality check")) << "the Check page\n" << m_trail;
    // The limits are off with the check: down to the beep distance.
    Step({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ("Stringline", Shown("Set-out type")) << "the Info page\n" << m_trail;
    EXPECT_EQ("CONT||EDIT||||", Keys());
    Step({GUI::KEY_F3});
    ASSERT_EQ("Info page", Title()) << "F3 on the set-out type line: the display mask editor\n" << m_trail;
    EXPECT_EQ("Stringline", Shown("Name"));
    EXPECT_EQ("CONT|||CLEAR|DEFLT||", Keys());
    Step({GUI::KEY_ESC});
    EXPECT_EQ("Stringline", Shown("Set-out type")) << "back on the Info page\n" << m_trail;

    // Every line of the Info page takes the cursor keys: SHIFT moves on.
    Step({GUI::KEY_SHIFT, GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ("No", Shown("Log file")) << "the Log page\n" << m_trail;
    Step({GUI::KEY_SHIFT, GUI::KEY_CURSOR_LEFT, GUI::KEY_SHIFT, GUI::KEY_CURSOR_LEFT, GUI::KEY_SHIFT, GUI::KEY_CURSOR_LEFT});
    EXPECT_EQ("North", Shown("Orientation")) << "back on the General page\n" << m_trail;
    Step({GUI::KEY_ESC});
    EXPECT_EQ("Roads", Title()) << m_trail;
    EXPECT_EQ("|CONF|||||", Keys()) << "the main menu's key is back";

    // Back to the recently used projects: a new project shows its own keys.
    Step({GUI::KEY_ESC});
    ASSERT_EQ("Projects", Title()) << m_trail;
    Step({GUI::KEY_F2});
    ASSERT_EQ("New project", Title()) << m_trail;
    EXPECT_EQ("STORE||||||", Keys()) << "none of the list's";
}

// CE on a choice line of the project settings leaves its item: CONT takes
// the page with every format as it was, and the settings show them again.
TEST_F(RoadsByKeysTest, CeOnAProjectSettingsChoiceKeepsItsItem)
{
    StartOnTheDefaultProject();
    struct LineT {
        const char* label;
        int downs; // from the first line
        const char* shown;
    };
    const LineT lines[] = {
        {"Chainage format", 1, "Plain"},
        {"Slope format", 2, "%"},
        {"Grade format", 3, "1:n"},
        {"Grade sign", 4, "Mirrored right"},
    };
    for (const LineT& line : lines) {
        SCOPED_TRACE(line.label);
        Step({GUI::KEY_F2, '1'});
        ASSERT_EQ("Project settings", Title()) << m_trail;
        ASSERT_EQ(line.shown, Shown(line.label)) << m_trail;
        for (int i = 0; i < line.downs; ++i) {
            Step({GUI::KEY_CURSOR_DOWN});
        }
        Step({GUI::KEY_CE});
        EXPECT_EQ(line.shown, Shown(line.label)) << "nothing taken back\n" << m_trail;
        Step({GUI::KEY_F1});
        ASSERT_EQ("Roads", Title()) << "CONT took the page\n" << m_trail;
        Step({GUI::KEY_F2, '1'});
        EXPECT_EQ(line.shown, Shown(line.label)) << "kept\n" << m_trail;
        Step({GUI::KEY_ESC});
        ASSERT_EQ("Roads", Title()) << m_trail;
    }
}

// With no project used yet the project list opens first; a new project
// from it shows its own key alone, none of the recently used list's.
TEST_F(RoadsByKeysTest, ANewProjectFromTheFirstProjectListShowsItsOwnKeys)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheProjectList());
    EXPECT_EQ("CONT|NEW|EDIT|DELETE||MEMORY|", Keys());
    Step({GUI::KEY_F2});
    ASSERT_EQ("New project", Title()) << m_trail;
    EXPECT_EQ("STORE||||||", Keys()) << m_trail;
}

// The default project of a controller without survey jobs names no
// measurement job: CONT says that this job cannot be opened (not that a
// job is missing from its device) and stays on the list.
TEST_F(RoadsByKeysTest, AProjectWithoutJobsTellsWhyItCannotContinue)
{
    OpenTheProjectList();
    const std::size_t before = m_system.LoggedTexts().size();
    Step({GUI::KEY_F1});
    const std::vector<std::string> logged = m_system.LoggedTexts();
    ASSERT_EQ(before + 1, logged.size()) << m_trail;
    EXPECT_EQ("Message 6752: The measurement job could not be opened - answer 8 (default)", logged.back());
    EXPECT_EQ("Projects (CF card)", Title()) << m_trail;
}

// The default project names the survey job it was made with; once that job
// is gone and the card holds no other survey job (only the project and a
// road job), CONT says that the measurement job cannot be opened: no job is
// there to have gone missing.
TEST_F(RoadsByKeysTest, AProjectWhoseJobIsGoneOnACardWithoutSurveyJobs)
{
    WymTest::MakeRoadJob(u"ROAD A");
    const ODM::DbDatabaseInfoC survey = MakeTheSystemsSurveyJob();
    OpenTheProjectList();
    Step({GUI::KEY_ESC});
    ReleaseCurrentProject();
    ABL::AppSystemInfoC& system = *ABL::AppSystemInfoC::Instance();
    system.ClearJobs();
    ASSERT_TRUE(system.RemoveJob(survey, ABL::AppSystemInfoC::DEVICE_CF_CARD)) << system.GetLastJobError();

    OpenTheProjectList();
    ASSERT_TRUE(Listed("Project")) << m_trail;
    const std::size_t before = m_system.LoggedTexts().size();
    Step({GUI::KEY_F1});
    const std::vector<std::string> logged = m_system.LoggedTexts();
    ASSERT_EQ(before + 1, logged.size()) << m_trail;
    EXPECT_EQ("Message 6752: The measurement job could not be opened - answer 8 (default)", logged.back());
    EXPECT_EQ("Projects (CF card)", Title()) << m_trail;
}

// The default project opened from the first project list, then back from
// the main menu: the recently used projects list it, and list it first when
// the roads start again.
TEST_F(RoadsByKeysTest, TheDefaultProjectOpenedIsRecentlyUsed)
{
    StartOnTheDefaultProject();
    Step({GUI::KEY_ESC});
    EXPECT_EQ("Projects", Title()) << m_trail;
    EXPECT_TRUE(Listed("Project (CARD)")) << m_trail;
    Step({GUI::KEY_ESC});
    StartTheRoads();
    EXPECT_EQ("Projects", Title()) << m_trail;
    EXPECT_TRUE(Listed("Project (CARD)")) << m_trail;
}

// The edit project screen from the main menu, the road job list from its
// road job line, the edit road job screen and its layer viewer from the
// list; the project stored with the road job taken returns to the main
// menu.
TEST_F(RoadsByKeysTest, TheProjectAndRoadJobScreensFromTheMainMenu)
{
    WymTest::MakeRoadJob(u"ROAD A");
    StartOnTheDefaultProject();
    Step({'3'});
    ASSERT_EQ("Edit project: Project", Title()) << m_trail;
    WymTest::ToTheGeneralTab();
    EXPECT_EQ("Project", Shown("Name"));
    Step({GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ("Survey1", Shown("Data job")) << "the Jobs page\n" << m_trail;
    // The job lines offer survey jobs only, never the project or the road
    // job in the same directory: the DTM job line, of a project without a
    // DTM job, stands on "None" with the survey job after it.
    EXPECT_EQ("None", Shown("DTM job")) << m_trail;
    // From the last line up to the road job line; ENTER opens its list.
    Step({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_UP,
          GUI::KEY_ENTER});
    ASSERT_EQ("Road jobs (CF card)", Title()) << m_trail;
    EXPECT_TRUE(Listed("ROAD A"));
    EXPECT_EQ("CONT|NEW|EDIT|DELETE||MEMORY|", Keys());

    Step({GUI::KEY_F3});
    ASSERT_EQ("Edit road job: ROAD A", Title()) << m_trail;
    WymTest::ToTheGeneralTab();
    Step({GUI::KEY_CURSOR_RIGHT});
    EXPECT_TRUE(Listed("L1")) << "the Layers page\n" << m_trail;
    Step({GUI::KEY_F3});
    ASSERT_EQ("Layer: L1", Title()) << m_trail;
    EXPECT_EQ("-----", Shown("Centreline"));
    Step({GUI::KEY_CURSOR_RIGHT});
    EXPECT_TRUE(Listed("EDGE")) << "the Lines page\n" << m_trail;
    Step({GUI::KEY_F1});
    EXPECT_EQ("Edit road job: ROAD A", Title()) << m_trail;
    Step({GUI::KEY_ESC});
    ASSERT_EQ("Road jobs (CF card)", Title()) << m_trail;

    // Take the job and store the project: back to the main menu, whose
    // road job item now opens the job taken.
    Step({GUI::KEY_F1});
    ASSERT_EQ("Edit project: Project", Title()) << m_trail;
    EXPECT_EQ("ROAD A", Shown("Road job")) << "back on the Jobs page the list was opened from\n" << m_trail;
    Step({GUI::KEY_F1});
    EXPECT_EQ("Roads", Title()) << m_trail;
    Step({'4'});
    EXPECT_EQ("Edit road job: ROAD A", Title()) << m_trail;
}

// A project may go without a DTM job: the Jobs page's DTM job line offers
// "None" before the device's jobs, and what it shows when the project is
// stored becomes the project's DTM job, none included. The edit screen
// opens again on the Jobs page, and the project stores from there.
TEST_F(RoadsByKeysTest, TheJobsPageGivesTheProjectADtmJobAndTakesItAway)
{
    StartOnTheDefaultProject();
    const auto projectsDtmJob = [] { return StringC(GetRoadJobContext()->GetDTMJobInfo()->GetJobName()); };
    Step({'3'});
    WymTest::ToTheGeneralTab();
    Step({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
    ASSERT_EQ("Edit project: Project", Title()) << m_trail;
    EXPECT_EQ("None", Shown("DTM job")) << "the default project has none\n" << m_trail;
    Step({GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ("Survey1", Shown("DTM job")) << m_trail;
    Step({GUI::KEY_F1});
    ASSERT_EQ("Roads", Title()) << m_trail;
    EXPECT_TRUE(projectsDtmJob() == StringC(u"Survey1"));
    EXPECT_NE(nullptr, ABL::AppSystemInfoC::Instance()->GetDTMJobDatabase(false)) << "the project's DTM job is open";

    Step({'3', GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
    ASSERT_EQ("Edit project: Project", Title()) << m_trail;
    EXPECT_EQ("Survey1", Shown("DTM job")) << "the project's DTM job\n" << m_trail;
    Step({GUI::KEY_CURSOR_LEFT});
    EXPECT_EQ("None", Shown("DTM job")) << m_trail;
    Step({GUI::KEY_F1});
    ASSERT_EQ("Roads", Title()) << m_trail;
    EXPECT_TRUE(projectsDtmJob().IsEmpty()) << "the project has no DTM job again";
    EXPECT_EQ(nullptr, ABL::AppSystemInfoC::Instance()->GetDTMJobDatabase(false)) << "nor has the system";
    Step({'3'});
    EXPECT_EQ("None", Shown("DTM job")) << m_trail;
}

// The layer viewer's five pages by keys from the program menu: edit
// project, the road job list from its road job line, the edit road job
// screen's Layers page, F3 on the curved road's layer, then General, Lines,
// Plot, Vertices and Centreline information one after the other.
TEST_F(RoadsByKeysTest, TheLayerViewersFivePagesFromTheProgramMenu)
{
    std::ostringstream design;
    WymTest::MakeCurvedRoadJob(u"CURVED", false, design);
    StartOnTheDefaultProject();
    Step({'3'});
    WymTest::ToTheGeneralTab();
    Step({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN,
          GUI::KEY_CURSOR_UP, GUI::KEY_ENTER});
    ASSERT_EQ("Road jobs (CF card)", Title()) << m_trail;
    Step({GUI::KEY_F3});
    WymTest::ToTheGeneralTab();
    Step({GUI::KEY_CURSOR_RIGHT, GUI::KEY_F3});
    ASSERT_EQ("Layer: L1", Title()) << m_trail;
    EXPECT_EQ("CL", Shown("Centreline"));
    // The chainage range's labels whole before their colons.
    EXPECT_TRUE(Listed("Start chainage : 0.000 m")) << m_trail;
    EXPECT_TRUE(Listed("End chainage   : 300.000 m")) << m_trail;
    Step({'8', '0', GUI::KEY_ENTER, GUI::KEY_SHIFT, GUI::KEY_CURSOR_RIGHT});
    EXPECT_TRUE(Listed("S2                   Ex")) << "the Lines page\n" << m_trail;
    Step({GUI::KEY_SHIFT, GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ("80.000 m", Shown("Chainage")) << "the Plot page\n" << m_trail;
    EXPECT_EQ("STORE|||CH+|CH-||", Keys());
    Step({GUI::KEY_SHIFT, GUI::KEY_CURSOR_RIGHT});
    EXPECT_TRUE(Listed("Offset") && Listed("S1") && Listed("S2")) << "the Vertices page\n" << m_trail;
    Step({GUI::KEY_SHIFT, GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ("Entry spiral", Shown("Element")) << "the Centreline information page\n" << m_trail;
    EXPECT_EQ("STORE|||CH+|CH-||", Keys());
    Step({GUI::KEY_F1});
    EXPECT_EQ("Edit road job: CURVED", Title()) << m_trail;
}

} // namespace WymRoadsByKeysTests
