// The road job list and the new and edit road job screens driven by keys,
// on real job databases: a new road job stored whole (sub kind 1, its
// comment), a name in use refused, quitting the new screen closing the list
// too, the edit screen showing the road job's layers with the number of
// their lines and storing through the database it holds, F4 deleting after
// the question; and two road job lines, where the job taken in the list
// opened from one is chosen in that one while the other keeps its own; F1
// on an empty list closing without a choice.
#include "DriveRoadJob.h"
#include "ProjectFixture.h"
#include "RoadScreenFixture.h"
#include "WYM_JobComboBox.h"
#include "WYM_RoadJobScreens.h"

#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbFeatureRelation.h"
#include "Api/ODM_DbFeatureRelationExtent.h"
#include "Api/ODM_DbFeatureRelationFilter.h"
#include "Api/ODM_DbFeatureRelationIterator.h"
#include "Api/ODM_DbRoadStationing.h"
#include "WYM_StationEquation.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_MessageDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace WymRoadJobScreensTests {

using namespace WYM;
using WymTest::Title;
using WymTest::CARD;

using ParentC = WymTest::ScreenParentC;

// Two road job lines of the roads application.
class TwoLinesC : public GUI::ControllerC {
public:
    void OnInitController() override
    {
        auto* page = new GUI::StandardDialogC();
        first = new JobComboLineC(APPL_ROADS, RoadJobConfigC::TOK_ROAD_JOB);
        second = new JobComboLineC(APPL_ROADS, StringC(u"Other"));
        (void)page->AddCtrl(first);
        (void)page->AddCtrl(second);
        (void)AddDialog(0, page, true);
        (void)SetActiveDialog(0, false);
    }
    JobComboLineC* first = nullptr;
    JobComboLineC* second = nullptr;
};

class RoadJobScreensTest : public WymTest::RoadScreenFixture {
protected:
    void SetUp() override
    {
        RoadScreenFixture::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
        TearDownRoadsPlugin();
        SetUpRoadsPlugin();
        ConfigContainerC::Instance()->SetActiveApplId(APPL_ROADS);
        ASSERT_TRUE(ConfigContainerC::Instance()->SetActiveJobMgmtConfig(APPL_ROADS));
    }
    void TearDown() override
    {
        RoadScreenFixture::TearDown();
        (void)Job().Close();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
    }
    static JobConfigI& Job() { return *ConfigContainerC::Instance()->GetConfigByApplId(APPL_ROADS)->GetJobConfig(); }
    static std::vector<std::string> RoadJobs()
    {
        std::vector<std::string> names;
        ABL::DatabaseListIteratorC jobs(CARD, 0, RoadJobConfigC::ROAD_JOB_SUB_KIND);
        for (bool more = jobs.GetItemCount() > 0; more; more = jobs.Advance()) {
            names.push_back(UTL::NarrowToUtf8(jobs.GetElementStr().View()));
        }
        return names;
    }
};

TEST_F(RoadJobScreensTest, ANewRoadJobIsStoredWholeAndQuittingTheNewScreenQuitsTheList)
{
    auto* list = new RoadJobManagementControllerC(CARD, false);
    ParentC* parent = Open(list);
    EXPECT_EQ(Title(), "Road jobs (CF card)");
    ASSERT_NE(list->GetActiveDialog(), nullptr);
    EXPECT_EQ(ScreenTest::Utf8(list->GetActiveDialog()->GetHelpStr()), "Choose the road job to open or edit");
    Press({GUI::KEY_F2});
    EXPECT_EQ(Title(), "New road job");
    Type("ROAD A");
    Press({GUI::KEY_CURSOR_DOWN});
    Type("NORTH");
    Press({GUI::KEY_F1});
    EXPECT_EQ(Title(), "Road jobs (CF card)") << Screen().Dump();
    EXPECT_TRUE(Listed("ROAD A"));
    ABL::DatabaseListIteratorC jobs(CARD, 0, 1);
    ASSERT_TRUE(jobs.Search(StringC(u"ROAD A"), false));
    const WymTest::StoredProjectT stored = WymTest::ProjectFixture::ReadProject(jobs.GetDbDatabaseInfo().GetDatabaseName(), CARD);
    EXPECT_EQ(stored.subKind, 1);
    EXPECT_EQ(stored.comment, "NORTH\n");
    EXPECT_EQ(std::string(jobs.GetDbDatabaseInfo().GetDatabaseName()).rfind("ROAD A", 0), 0u);

    Press({GUI::KEY_F2});
    Type("ROAD A");
    Press({GUI::KEY_F1});
    EXPECT_EQ(Title(), "New road job") << "a name in use is refused";
    EXPECT_EQ(RoadJobs().size(), 1u);
    Press({GUI::KEY_SHIFT, GUI::KEY_F6});
    EXPECT_EQ((std::vector<std::pair<long, long>>{{1, 3}}), parent->closed);
}

TEST_F(RoadJobScreensTest, TakingFromAnEmptyListReportsNoChoice)
{
    ParentC* parent = Open(new RoadJobManagementControllerC(ABL::AppSystemInfoC::DEVICE_INTERNAL_MEMORY, false));
    EXPECT_EQ(Title(), "Road jobs (Internal memory)");
    Press({GUI::KEY_F1});
    EXPECT_EQ((std::vector<std::pair<long, long>>{{1, 2}}), parent->closed);
}

TEST_F(RoadJobScreensTest, TheEditScreenShowsTheLayersAndF4DeletesAfterAsking)
{
    WymTest::MakeRoadJob(u"ROAD B");
    ParentC* parent = Open(new RoadJobManagementControllerC(CARD, false));
    ASSERT_TRUE(Listed("ROAD B"));
    Press({GUI::KEY_F3});
    WymTest::ToTheGeneralTab();
    EXPECT_EQ(Shown("Name"), "ROAD B") << Screen().Dump();
    Press({GUI::KEY_CURSOR_DOWN});
    Type("SOUTH");
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT}); // the entry taken, then the Layers tab
    EXPECT_TRUE(Listed("L1")) << Screen().Dump();
    bool counted = false;
    for (const std::string& line : Lines()) {
        counted = counted || (line.find("L1") != std::string::npos && line.find('2') != std::string::npos);
    }
    EXPECT_TRUE(counted) << "the layer's two lines: " << Screen().Dump();
    Press({GUI::KEY_F1});
    EXPECT_EQ(Title(), "Road jobs (CF card)") << Screen().Dump();
    ABL::DatabaseListIteratorC jobs(CARD, 0, 1);
    ASSERT_TRUE(jobs.Search(StringC(u"ROAD B"), false));
    EXPECT_EQ(WymTest::ProjectFixture::ReadProject(jobs.GetDbDatabaseInfo().GetDatabaseName(), CARD).comment,
              "SOUTH\n");

    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_YES);
    Press({GUI::KEY_F4});
    EXPECT_TRUE(RoadJobs().empty());
    EXPECT_TRUE(parent->closed.empty());
}

// The edit screen's name check: another road job's name is refused (65),
// the job's own name is not looked up, so an edit renamed and named back
// stores.
TEST_F(RoadJobScreensTest, TheEditScreenRefusesAnotherJobsNameButTakesItsOwnBack)
{
    WymTest::MakeRoadJob(u"ROAD A");
    WymTest::MakeRoadJob(u"ROAD B");
    Open(new RoadJobManagementControllerC(CARD, false));
    Press({GUI::KEY_F3});
    WymTest::ToTheGeneralTab();
    ASSERT_EQ(Shown("Name"), "ROAD A") << Screen().Dump();
    Type("ROAD B");
    Press({GUI::KEY_ENTER});
    ASSERT_EQ(Shown("Name"), "ROAD B") << Screen().Dump();
    Press({GUI::KEY_F1});
    EXPECT_EQ(Title().rfind("Edit road job", 0), 0u) << "a name in use is refused: " << Screen().Dump();
    Type("ROAD A");
    Press({GUI::KEY_ENTER});
    ASSERT_EQ(Shown("Name"), "ROAD A") << Screen().Dump();
    Press({GUI::KEY_F1});
    EXPECT_EQ(Title(), "Road jobs (CF card)") << "its own name again: " << Screen().Dump();
    EXPECT_EQ(RoadJobs(), (std::vector<std::string>{"ROAD A", "ROAD B"}));
}

TEST_F(RoadJobScreensTest, TheJobTakenInTheListIsChosenInItsLineAloneAndWrittenBack)
{
    WymTest::MakeRoadJob(u"ROAD A");
    WymTest::MakeRoadJob(u"ROAD B");
    Job().SetJobDevice(CARD);
    Job().SetJobName(StringC(u"ROAD A"));
    auto* lines = new TwoLinesC();
    Open(lines);
    ASSERT_NE(lines->first->GetJobComboBox(), nullptr);
    EXPECT_EQ(UTL::NarrowToUtf8(lines->first->GetJobComboBox()->GetSelectedStr().View()), "ROAD A");
    EXPECT_EQ(UTL::NarrowToUtf8(lines->second->GetJobComboBox()->GetSelectedStr().View()), "ROAD A");
    Press({GUI::KEY_ENTER}); // the first line's whole list: the road job list
    EXPECT_EQ(Title(), "Road jobs (CF card)") << Screen().Dump();
    EXPECT_TRUE(Listed("ROAD B"));
    Press({GUI::KEY_CURSOR_DOWN}); // from ROAD A, the line's job, to ROAD B
    Press({GUI::KEY_F1});
    EXPECT_EQ(UTL::NarrowToUtf8(lines->first->GetJobComboBox()->GetSelectedStr().View()), "ROAD B");
    EXPECT_EQ(UTL::NarrowToUtf8(lines->second->GetJobComboBox()->GetSelectedStr().View()), "ROAD A")
        << "the other line keeps its job";
    EXPECT_EQ(UTL::NarrowToUtf8(StringC(Job().GetJobInfo().GetJobName()).View()), "ROAD A") << "not written yet";
    lines->first->GetJobComboBox()->ApplyToJobConfig();
    EXPECT_EQ(UTL::NarrowToUtf8(StringC(Job().GetJobInfo().GetJobName()).View()), "ROAD B");
    EXPECT_EQ(Job().GetJobDevice(), CARD);
}

// The layer viewer from the Layers page: the layer and its (missing)
// centreline, the Lines page's F4 making a line with chainage information
// the centreline at once and asking first for one without, F5 excluding a
// line, both written to the job; F1 back to the road job.
TEST_F(RoadJobScreensTest, TheLayerViewerMarksTheCentrelineAndExcludesALine)
{
    WymTest::MakeRoadJob(u"ROAD C");
    Open(new RoadJobManagementControllerC(CARD, false));
    Press({GUI::KEY_F3, GUI::KEY_CURSOR_RIGHT});
    ASSERT_TRUE(Listed("L1")) << Screen().Dump();
    Press({GUI::KEY_F3});
    EXPECT_EQ(Title(), "Layer: L1") << Screen().Dump();
    EXPECT_EQ(Shown("Name"), "L1");
    EXPECT_EQ(Shown("Centreline"), "-----");
    Press({GUI::KEY_CURSOR_RIGHT});
    ASSERT_TRUE(Listed("EDGE")) << Screen().Dump();
    Press({GUI::KEY_F4}); // CL has its stationing: no question
    Press({GUI::KEY_CURSOR_DOWN});
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_NO);
    Press({GUI::KEY_F4}); // EDGE has none: asked, and refused
    Press({GUI::KEY_F5});

    // What the job holds, read afresh.
    std::vector<std::pair<std::string, std::uint32_t>> roles;
    ABL::DatabaseListIteratorC jobs(CARD, 0, 1);
    ASSERT_TRUE(jobs.Search(StringC(u"ROAD C"), false));
    ODM::DbConnectionC connection;
    ASSERT_TRUE(connection.SelectStorageType(nullptr));
    connection.Connect(ABL::AppSystemInfoC::Instance()->GetDatabasePath(CARD, 0).c_str());
    ODM::DbDatabaseInfoC info = jobs.GetDbDatabaseInfo();
    ODM::DbDatabaseC database(info.GetDatabaseName());
    database.UseConnection(&connection);
    database.Open(info, ODM::AS_Read_Write);
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(false, true);
        ODM::DbFeatureRelationIteratorC relations;
        ODM::DbFeatureRelationExtentC(&database, true).SetupIterator(nullptr, relations);
        ODM::DbFeatureRelationRefC relation;
        while (relations.Next(relation)) {
            roles.emplace_back(UTL::NarrowToUtf8(relation->GetChildFeature()->GetFeatureId()),
                               relation->GetRolesOfChildFlag());
        }
        transaction.Commit();
    }
    database.Close();
    EXPECT_EQ((std::vector<std::pair<std::string, std::uint32_t>>{{"CL", 4u}, {"EDGE", 8u}}), roles);

    EXPECT_TRUE(Listed("EDGE                 Ex")) << "seen anew: " << Screen().Dump();
    Press({GUI::KEY_F1});
    EXPECT_EQ(Title(), "Edit road job: ROAD C") << Screen().Dump();
}

} // namespace WymRoadJobScreensTests
