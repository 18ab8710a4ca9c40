// The project list and the new and edit project screens driven by keys,
// on real job databases of the two devices: each device's page with its
// default project, a new project stored whole with its two-line comment, a
// name already used or empty refused, quitting the new screen closing the
// list too, the edit screen storing and stamping, F4 deleting after the
// question and releasing the current project, and a project whose
// measurement job is missing offering its edit screen.
#include "ProjectFixture.h"
#include "RoadScreenFixture.h"
#include "WYM_ProjectScreens.h"
#include "WYM_RoadJobScreens.h"

#include "appframe/ABL_MenuKeys.h"

#include "uikit/GUI_Keys.h"
#include "uikit/GUI_MessageDialog.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace WymProjectScreensTests {

using namespace WYM;
using WymTest::Title;
using WymTest::CARD;
using WymTest::MEMORY;

using ParentC = WymTest::ScreenParentC;

class ProjectScreensTest : public WymTest::RoadScreenFixture {
protected:
    void SetUp() override
    {
        RoadScreenFixture::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
        ReleaseCurrentProject();
        TearDownRoadsPlugin();
        SetUpRoadsPlugin();
        ConfigContainerC::Instance()->SetActiveApplId(APPL_ROADS);
    }
    void TearDown() override
    {
        RoadScreenFixture::TearDown();
        ReleaseCurrentProject();
        (void)ConfigContainerC::Instance()->GetConfigByApplId(APPL_ROADS)->GetJobConfig()->Close();
        *GetRoadJobContext() = RoadJobContextC();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
    }
    static std::string Key(int index) { return ScreenTest::Utf8(std::vector<std::u16string>{Screen().keys[index]})[0]; }
    static std::vector<std::string> Projects(eDevicesT device)
    {
        std::vector<std::string> names;
        ABL::DatabaseListIteratorC projects(device, 0, PROJECT_SUB_KIND);
        for (bool more = projects.GetItemCount() > 0; more; more = projects.Advance()) {
            names.push_back(UTL::NarrowToUtf8(projects.GetElementStr().View()));
        }
        return names;
    }
    static std::string DatabaseOf(const char16_t* name, eDevicesT device)
    {
        ABL::DatabaseListIteratorC projects(device, 0, PROJECT_SUB_KIND);
        return projects.Search(StringC(name), false) ? projects.GetDbDatabaseInfo().GetDatabaseName() : "";
    }
    // A project named `name` on the card whose measurement job is `meas`.
    static void MakeProject(const char16_t* name, const char16_t* meas)
    {
        ODM::DbDatabaseInfoC info;
        info.SetJobName(name);
        ASSERT_TRUE(CreateJobDatabase(info, CARD, PROJECT_SUB_KIND, "test", [&](ODM::DbDatabaseC& database) {
            database.GetJobObject()->SetName(name);
            database.GetJobObject()->SetSubKind(ODM::DbJobC::SubKindT(PROJECT_SUB_KIND));
            RoadJobContextC context;
            ODM::DbDatabaseInfoC job;
            job.SetJobName(meas);
            context.SetMeasJob(&job, CARD);
            context.AttachDatabase(&database);
            return context.Write(true);
        }));
    }
    // Projects P1 and P2 on the card, P2 the current one.
    static void MakeP1AndCurrentP2()
    {
        MakeProject(u"P1", u"");
        MakeProject(u"P2", u"");
        ODM::DbDatabaseInfoC current;
        current.SetDatabaseName(DatabaseOf(u"P2", CARD).c_str());
        current.SetJobName(u"P2");
        OpenCurrentProject(&current, CARD);
        ASSERT_NE(GetCurrentProjectDatabase(), nullptr);
    }
};

TEST_F(ProjectScreensTest, EachDevicesPageListsItsProjectsAndGetsTheDefaultOne)
{
    Open(new ProjectManagementControllerC());
    EXPECT_EQ(Title(), "Projects (CF card)");
    EXPECT_TRUE(Listed("Project")) << Screen().Dump();
    EXPECT_EQ(Key(0), "CONT");
    EXPECT_EQ(Key(5), "MEMORY");
    Press({GUI::KEY_F6});
    EXPECT_EQ(Title(), "Projects (Internal memory)");
    EXPECT_TRUE(Listed("Project")) << Screen().Dump();
    EXPECT_EQ(Key(5), "CARD");
    EXPECT_EQ(Projects(CARD), std::vector<std::string>{"Project"});
    EXPECT_EQ(Projects(MEMORY), std::vector<std::string>{"Project"});
    Press({GUI::KEY_F6});
    EXPECT_EQ(Title(), "Projects (CF card)");
    EXPECT_EQ(Projects(CARD).size(), 1u) << "a device with a project gets no other";
}

TEST_F(ProjectScreensTest, ANewProjectIsStoredWholeAndANameInUseIsRefused)
{
    ParentC* parent = Open(new ProjectManagementControllerC());
    Press({GUI::KEY_F2});
    EXPECT_EQ(Title(), "New project");
    Type("BRIDGE RD 12");
    Press({GUI::KEY_CURSOR_DOWN});
    Type("NORTH");
    Press({GUI::KEY_CURSOR_DOWN});
    Type("ABC");
    Press({GUI::KEY_CURSOR_DOWN});
    Type("ANN");
    Press({GUI::KEY_F1});
    EXPECT_EQ(Title(), "Projects (CF card)") << Screen().Dump();
    EXPECT_TRUE(Listed("BRIDGE RD 12"));
    const std::string database = DatabaseOf(u"BRIDGE RD 12", CARD);
    EXPECT_EQ(database.rfind("BRIDGE R", 0), 0u) << database;
    const WymTest::StoredProjectT stored = WymTest::ProjectFixture::ReadProject(database, CARD);
    EXPECT_EQ(stored.subKind, 6);
    EXPECT_EQ(stored.name, "BRIDGE RD 12");
    EXPECT_EQ(stored.comment, "NORTH\nABC");
    EXPECT_EQ(stored.creator, "ANN");
    EXPECT_EQ(stored.activated, 0.0) << "a new project is not stamped";
    EXPECT_EQ(stored.applications, 1u);
    EXPECT_EQ(stored.applName, "ApplWaymaker");

    // No name, then the same name again: refused, the screen stays.
    Press({GUI::KEY_F2});
    Press({GUI::KEY_F1});
    EXPECT_EQ(Title(), "New project") << "no name (66)";
    Type("BRIDGE RD 12");
    Press({GUI::KEY_F1});
    EXPECT_EQ(Title(), "New project") << "name in use (65)";
    EXPECT_EQ(Projects(CARD).size(), 2u);
    Press({GUI::KEY_SHIFT, GUI::KEY_F6});
    EXPECT_EQ((std::vector<std::pair<long, long>>{{1, 3}}), parent->closed) << "quitting the new screen quits the list";
}

// The program menu opened over the new screen and closed again shows the
// list anew: it sets its keys again, and they stay off the new screen's bar
// until the new screen goes.
TEST_F(ProjectScreensTest, TheListsKeysStayOffTheNewScreenWhenTheListIsShownAgain)
{
    ABL::InstallMenuKeys();
    struct MenuKeysOff {
        ~MenuKeysOff() { ABL::RemoveMenuKeys(); }
    } menuKeysOff;
    struct CaseT {
        const char* list;
        std::function<GUI::ControllerC*()> make;
        const char* newTitle;
    };
    const CaseT cases[] = {
        {"projects", [] { return new ProjectManagementControllerC(); }, "New project"},
        {"road jobs", [] { return new RoadJobManagementControllerC(CARD, false); }, "New road job"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.list);
        Open(c.make());
        const std::string listTitle = Title();
        const std::array<std::u16string, 6> listKeys = Screen().keys;
        Press({GUI::KEY_F2});
        ASSERT_EQ(Title(), c.newTitle);
        const std::array<std::u16string, 6> newKeys = Screen().keys;
        EXPECT_NE(newKeys, listKeys);
        Press({GUI::KEY_PROG});
        EXPECT_EQ(Title(), "Applications");
        Press({GUI::KEY_ESC});
        ASSERT_EQ(Title(), c.newTitle);
        EXPECT_EQ(Screen().keys, newKeys) << "the new screen's keys alone";
        Press({GUI::KEY_ESC});
        EXPECT_EQ(Title(), listTitle);
        EXPECT_EQ(Screen().keys, listKeys);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

TEST_F(ProjectScreensTest, TheEditScreenStoresAndStampsAndF4DeletesAfterAsking)
{
    ASSERT_NO_FATAL_FAILURE(MakeP1AndCurrentP2());

    Open(new ProjectManagementControllerC());
    ASSERT_TRUE(Listed("P1"));
    Press({GUI::KEY_F3});
    WymTest::ToTheGeneralTab();
    EXPECT_EQ(Shown("Name"), "P2") << "the current project is chosen: " << Screen().Dump();
    Press({GUI::KEY_F1});
    EXPECT_EQ(Title(), "Projects (CF card)") << Screen().Dump();
    EXPECT_GT(WymTest::ProjectFixture::ReadProject(DatabaseOf(u"P2", CARD), CARD).activated, 0.0) << "stamped";

    Press({GUI::KEY_F4}); // the question answered no
    EXPECT_EQ(Projects(CARD).size(), 2u);
    EXPECT_NE(GetCurrentProjectDatabase(), nullptr);
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_YES);
    Press({GUI::KEY_F4});
    EXPECT_EQ(Projects(CARD), std::vector<std::string>{"P1"});
    EXPECT_EQ(GetCurrentProjectDatabase(), nullptr) << "deleting releases the current project";
}

// The edit screen's name check: another project's name is refused (65),
// the project's own name is not looked up, so an edit renamed and named
// back stores.
TEST_F(ProjectScreensTest, TheEditScreenRefusesAnotherProjectsNameButTakesItsOwnBack)
{
    ASSERT_NO_FATAL_FAILURE(MakeP1AndCurrentP2());

    Open(new ProjectManagementControllerC());
    Press({GUI::KEY_F3});
    WymTest::ToTheGeneralTab();
    ASSERT_EQ(Shown("Name"), "P2") << Screen().Dump();
    Type("P1");
    Press({GUI::KEY_ENTER});
    ASSERT_EQ(Shown("Name"), "P1") << Screen().Dump();
    Press({GUI::KEY_F1});
    EXPECT_EQ(Title().rfind("Edit project", 0), 0u) << "a name in use is refused: " << Screen().Dump();
    Type("P2");
    Press({GUI::KEY_ENTER});
    ASSERT_EQ(Shown("Name"), "P2") << Screen().Dump();
    Press({GUI::KEY_F1});
    EXPECT_EQ(Title(), "Projects (CF card)") << "its own name again: " << Screen().Dump();
    EXPECT_EQ(Projects(CARD), (std::vector<std::string>{"P1", "P2"}));
}

TEST_F(ProjectScreensTest, AProjectWhoseMeasurementJobIsMissingOffersItsEditScreen)
{
    MakeProject(u"P1", u"Missing");
    ParentC* parent = Open(new ProjectManagementControllerC());
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_NO);
    Press({GUI::KEY_F1});
    EXPECT_EQ(Title(), "Projects (CF card)") << "the list stays";
    EXPECT_TRUE(parent->closed.empty());
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_YES);
    Press({GUI::KEY_F1});
    WymTest::ToTheGeneralTab();
    EXPECT_EQ(Shown("Name"), "P1") << Screen().Dump();
    EXPECT_TRUE(parent->closed.empty());
}

} // namespace WymProjectScreensTests
