// The table of a device's jobs: rows by job name, a typed search, and the
// deletion of the selected job, never one the system holds open.
#include "appframe/ABL_DatabaseDynList.h"

#include "AblJobFixture.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_TableDialog.h"
#include "uikit/tests/ScreenFixture.h"

#include <string>
#include <vector>

namespace {

using ABL::AppSystemInfoC;
using ABL::TEST::JobFixture;

// Shows the job table in a dialog and follows typed search and deletion down to the jobs on the
// card. Show() puts the list on the screen, and jobsOnTheCard() asks the system instead of the
// list, so a deletion is proved by the stored jobs and not just by a vanished row. The system is
// reached through JobFixture's static access and is shared state, so TearDown clears its jobs
// before the screen is taken down.
class DatabaseDynListTest : public ScreenTest::HeadlessScreen {
protected:
    void TearDown() override
    {
        JobFixture::system().ClearJobs();
        HeadlessScreen::TearDown();
    }

    // Shows the list in a table dialog of a fresh application.
    static void Show(ABL::DatabaseDynListC* list)
    {
        auto* table = new GUI::TableDialogC();
        // A failure here leaves Show() but not the calling test, which then goes on without an
        // application.
        ASSERT_TRUE(table->AddTable(list));
        auto* app = new GUI::ApplicationC();
        EXPECT_TRUE(app->AddDialog(1, table, true));
        EXPECT_TRUE(app->SetActiveDialog(1, false));
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    }

    static std::vector<std::string> jobsOnTheCard()
    {
        std::vector<ODM::DbDatabaseInfoC> jobs;
        // The listing is not limited to one sub kind, so the road job appears here although the
        // table leaves it out.
        EXPECT_TRUE(JobFixture::system().ListJobs(AppSystemInfoC::DEVICE_CF_CARD, 0, jobs));
        std::vector<std::string> names;
        for (const ODM::DbDatabaseInfoC& job : jobs) {
            names.push_back(job.GetDatabaseName());
        }
        // Sorted so that comparisons do not depend on the order in which the system finds the
        // jobs.
        std::sort(names.begin(), names.end());
        return names;
    }

    BSS::HAL::TEST::TestRootT m_root;
};

TEST_F(DatabaseDynListTest, ListsTheJobsByNameAndDeletesOnlyJobsNobodyHolds)
{
    JobFixture::createJob("p0000001", AppSystemInfoC::DEVICE_CF_CARD, u"Harbour", 6);
    const ODM::DbDatabaseInfoC held = JobFixture::createJob("p0000002", AppSystemInfoC::DEVICE_CF_CARD, u"Hill", 6);
    JobFixture::createJob("r0000001", AppSystemInfoC::DEVICE_CF_CARD, u"Road", 1);
    // The last argument is the sub kind: Harbour and Hill were created with 6, Road with 1, which
    // leaves two rows.
    auto* list = new ABL::DatabaseDynListC(AppSystemInfoC::DEVICE_CF_CARD, 0, 6);
    Show(list);
    EXPECT_EQ(list->GetDevice(), AppSystemInfoC::DEVICE_CF_CARD);
    ASSERT_EQ(list->GetRowCount(), 2);
    const GUI::ScreenTextT screen = Screen();
    std::vector<std::string> shown;
    for (const std::u16string& line : screen.lines) {
        const std::string text = ScreenTest::Utf8(line);
        if (text.starts_with("H")) {
            // Cuts the padding after the name: in "Hill  " the last non-blank is at 3, so four
            // characters are kept. The text starts with H, so a non-blank is sure to be found.
            shown.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
        }
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"Harbour", "Hill"}));

    // Both names begin with H, so the second letter decides; capitals find "Hill", so the case of
    // the letters does not matter.
    Type("HI");
    EXPECT_EQ(ScreenTest::Utf8(list->GetSelectedStr().View()), "Hill");

    // The system's measurement job is in use: it stays.
    JobFixture::system().SetMeasJob(held, AppSystemInfoC::DEVICE_CF_CARD);
    ASSERT_NE(JobFixture::system().GetMeasJobDatabase(false), nullptr);
    EXPECT_FALSE(list->DeleteSelectedItem());
    EXPECT_NE(JobFixture::system().GetLastJobError(), "");
    // The refused deletion has left all three jobs in place.
    EXPECT_EQ(jobsOnTheCard(), (std::vector<std::string>{"p0000001", "p0000002", "r0000001"}));

    // Lets go of the measurement job. The selection is still on Hill, so the same call as before
    // now succeeds, and Harbour becomes the selected row.
    JobFixture::system().ClearJobs();
    EXPECT_TRUE(list->DeleteSelectedItem());
    EXPECT_EQ(list->GetRowCount(), 1);
    EXPECT_EQ(ScreenTest::Utf8(list->GetSelectedStr().View()), "Harbour");
    EXPECT_EQ(jobsOnTheCard(), (std::vector<std::string>{"p0000001", "r0000001"}));
}

} // namespace
