// The framework's job screens driven by key scripts on a headless screen,
// over real jobs on the simulated drives: from the desktop through their
// commands (as the main menu runs them) and from the begin panel's job
// line. What each key shows and does, what the system then uses, and what
// a fresh job database instance finds of a job made on the screen.
#include "AblJobFixture.h"
#include "AblTestSystem.h"
#include "appframe/ABL_BeginPanelController.h"
#include "appframe/ABL_BeginPanelDialog.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_JobManagementController.h"
#include "appframe/ABL_NewJobController.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/tests/GoldenScreen.h"
#include "utilkit/UTL_Format.h"

#include "KillSweep.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using ABL::JobManagementControllerC;
using ABL::NewJobControllerC;
using Devices = ABL::AppSystemInfoC;
using Jobs = ABL::TEST::JobFixture;

constexpr Devices::eDevicesT CARD = Devices::DEVICE_CF_CARD;
constexpr Devices::eDevicesT MEMORY = Devices::DEVICE_INTERNAL_MEMORY;

// The registry rows the main menu reads, as the survey library makes them.
using JobsCommandT = ABL::ControllerCommandFactoryC<JobManagementControllerC, JobManagementControllerC::COMMAND_ID,
                                                    UTL::CommandI::TYPE_CONTROLLER, JobManagementControllerC::TOK_TITLE,
                                                    JobManagementControllerC::TOK_MENU>;
using NewJobCommandT = ABL::ControllerCommandFactoryC<NewJobControllerC, NewJobControllerC::COMMAND_ID,
                                                      UTL::CommandI::TYPE_CONTROLLER, NewJobControllerC::TOK_TITLE,
                                                      NewJobControllerC::TOK_MENU>;

class JobScreensTest : public ABL::TEST::AblScreenTest {
protected:
    void SetUp() override
    {
        ABL::TEST::AblScreenTest::SetUp();
        ABL::MessageAnswersC::SetHeadless(true); // a message never waits for a key
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        Devices::Instance()->ClearJobs();
        ABL::TEST::AblScreenTest::TearDown();
    }

    static void CreateJobs(std::initializer_list<const char*> names, Devices::eDevicesT device = CARD)
    {
        for (const char* name : names) {
            const std::u16string jobName = UTL::WidenUtf8(name);
            Jobs::createJob(name, device, jobName.c_str());
        }
    }

    // Runs a command of the registry from the desktop, as a menu line does.
    static void RunCommand(long id)
    {
        ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(id));
        GUI::PresentationLoopC::ProcessPending();
    }

    static std::string Title() { return ScreenTest::Utf8(Screen().title); }
    static std::string Key(int index) { return ScreenTest::Utf8(Screen().keys[index]); }
    static std::vector<std::string> Lines() { return ScreenTest::Utf8(Screen().lines); }

    // The last message logged since `before` messages were.
    std::string LoggedSince(std::size_t before)
    {
        const std::vector<std::string> logged = system.LoggedTexts();
        return logged.size() > before ? logged.back() : "(none)";
    }

    static bool JobHelperExists(const char16_t* name) { return ABL::JobHelperC::DoesExist(StringC(name), CARD); }

    JobsCommandT jobsCommand;
    NewJobCommandT newJobCommand;
};

// The job list from the desktop: the jobs of the card with their use, the
// keys; F6 shows the memory's jobs; ESC goes back to the desktop.
TEST_F(JobScreensTest, TheListShowsTheJobsOfEachDeviceWithTheirUse)
{
    CreateJobs({"Site", "Road"});
    CreateJobs({"Inside"}, MEMORY);
    ASSERT_TRUE(Devices::Instance()->ActivateMeasJob(Jobs::createJob("Bridge", CARD, u"Bridge"), CARD));
    ASSERT_TRUE(Devices::Instance()->ActivateDataJob(Jobs::createJob("Quay", CARD, u"Quay"), CARD));
    RunCommand(JobManagementControllerC::COMMAND_ID);

    EXPECT_EQ(Title(), "Jobs (CF card)");
    const std::vector<std::string> card = Lines();
    ASSERT_EQ(card.size(), 5u) << Screen().Dump();
    EXPECT_EQ(card[0], "Job              In use") << "the headings";
    for (const char* row : {"Bridge           Meas.", "Quay             Data", "Road", "Site"}) {
        EXPECT_NE(std::find(card.begin(), card.end(), row), card.end()) << row << "\n" << Screen().Dump();
    }
    EXPECT_EQ(ScreenTest::Utf8(Screen().keys[0]), "CONT");
    EXPECT_EQ(Key(1), "NEW");
    EXPECT_EQ(Key(2), "DATA");
    EXPECT_EQ(Key(3), "DELETE");
    EXPECT_EQ(Key(5), "MEM");

    Press({GUI::KEY_F6});
    EXPECT_EQ(Title(), "Jobs (Memory)");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Job              In use", "Inside"}));
    EXPECT_EQ(Key(5), "CARD");
    Press({GUI::KEY_F6});
    EXPECT_EQ(Title(), "Jobs (CF card)");

    Press({GUI::KEY_ESC});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "back on the desktop";
    EXPECT_EQ(Jobs::nameOf(Devices::Instance()->GetMeasJobDatabase(false)), "Bridge") << "nothing chosen";
}

// New job from the desktop's list: bad names are refused with a message
// that says why and stay to be mended; a good one makes the job, which is
// the measurement job at once and the list stands on it. A fresh job
// database instance finds it with its name and its coordinate system.
TEST_F(JobScreensTest, ANewJobIsMadeFromAGoodNameAndBadNamesAreRefused)
{
    CreateJobs({"SITE"});
    RunCommand(JobManagementControllerC::COMMAND_ID);
    Press({GUI::KEY_F2});
    EXPECT_EQ(Title(), "New job");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Job name  :"}));
    EXPECT_EQ(Key(0), "CONT");
    EXPECT_EQ(Key(2), "") << "the list's keys are not offered here";

    const struct {
        const char* typed;
        const char* logged;
    } refused[] = {
        {"", "Message 66: Job name: no value entered - answer 2 (default)"},
        {"   ", "Message 66: Job name: no value entered - answer 2 (default)"},
        {"SITE", "Message 65: SITE: this name is already used - answer 2 (default)"},
        {" SITE ", "Message 65: SITE: this name is already used - answer 2 (default)"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        Type(c.typed);
        const std::size_t before = system.LoggedTexts().size();
        Press({GUI::KEY_F1});
        EXPECT_EQ(LoggedSince(before), c.logged);
        EXPECT_EQ(Title(), "New job") << "the page stays";
        for (std::size_t i = 0; i < std::string(c.typed).size(); ++i) {
            Press({GUI::KEY_CE});
        }
    }
    std::vector<ODM::DbDatabaseInfoC> jobs;
    ASSERT_TRUE(Devices::Instance()->ListJobs(CARD, 0, jobs));
    EXPECT_EQ(jobs.size(), 1u) << "nothing made";

    Type("NORTH 1.B");
    Press({GUI::KEY_F1});
    EXPECT_EQ(Title(), "Jobs (CF card)") << Screen().Dump();
    const std::vector<std::string> lines = Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "NORTH 1.B        Meas."), lines.end()) << Screen().Dump();
    auto* screen = dynamic_cast<JobManagementControllerC*>(GUI::AppMgntC::Instance()->GetActiveApp()->GetActiveController());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(ScreenTest::Utf8(screen->GetShownList()->GetSelectedStr().View()), "NORTH 1.B") << "the list stands on it";
    const ODM::DbDatabaseInfoC made = Devices::Instance()->GetMeasJobDbInfo();
    const std::string databaseName = made.GetDatabaseName();
    EXPECT_EQ(databaseName.rfind("NORTH1B", 0), 0u) << databaseName << ": the name's letters and digits";
    EXPECT_EQ(Jobs::nameOf(Devices::Instance()->GetMeasJobDatabase(false)), databaseName);

    Press({GUI::KEY_ESC});
    Devices::Instance()->ClearJobs(); // the process lets the job go
    const Jobs::StoredJobT stored = Jobs::readFresh(databaseName.c_str(), CARD);
    ASSERT_TRUE(stored.found);
    EXPECT_EQ(stored.jobName, "NORTH 1.B");
    EXPECT_EQ(stored.coordinateSystems, std::vector<std::string>{"WGS84"});
}

// The new-job command alone: the job is made on the default device and is
// the measurement job; the screen closes to the desktop. SHIFT F6 quits
// without a job.
TEST_F(JobScreensTest, TheNewJobCommandMakesTheMeasurementJob)
{
    RunCommand(NewJobControllerC::COMMAND_ID);
    EXPECT_EQ(Title(), "New job");
    Type("DAM");
    Press({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << Screen().Dump();
    EXPECT_EQ(ScreenTest::Utf8(Devices::Instance()->GetMeasJobDbInfo().GetJobName()), "DAM");
    EXPECT_NE(Devices::Instance()->GetMeasJobDatabase(false), nullptr);

    RunCommand(NewJobControllerC::COMMAND_ID);
    Type("OTHER");
    Press({GUI::KEY_SHIFT, GUI::KEY_F6});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
    EXPECT_FALSE(JobHelperExists(u"OTHER"));
}

// Moves the selection of the shown job list to the job of that name.
void SelectJob(const char* name)
{
    auto* screen = dynamic_cast<JobManagementControllerC*>(GUI::AppMgntC::Instance()->GetActiveApp()->GetActiveController());
    ASSERT_NE(screen, nullptr);
    const auto selected = [screen] { return ScreenTest::Utf8(screen->GetShownList()->GetSelectedStr().View()); };
    for (int i = 0; i < 8; ++i) {
        ScreenTest::Keys::Press({GUI::KEY_CURSOR_UP});
    }
    for (int i = 0; i < 8 && selected() != name; ++i) {
        ScreenTest::Keys::Press({GUI::KEY_CURSOR_DOWN});
    }
    ASSERT_EQ(selected(), name);
}

std::string SelectedJob()
{
    auto* screen = dynamic_cast<JobManagementControllerC*>(GUI::AppMgntC::Instance()->GetActiveApp()->GetActiveController());
    return screen != nullptr ? ScreenTest::Utf8(screen->GetShownList()->GetSelectedStr().View()) : "(no job screen)";
}

// CONT and DATA choose the measurement job and the data job; ENTER on a row
// is CONT; the list opens on the measurement job.
TEST_F(JobScreensTest, ContAndDataChooseTheMeasurementAndTheDataJob)
{
    CreateJobs({"A", "B", "C"});
    RunCommand(JobManagementControllerC::COMMAND_ID);
    SelectJob("B");
    Press({GUI::KEY_F3});
    EXPECT_EQ(Jobs::nameOf(Devices::Instance()->GetDataJobDatabase(false)), "B");
    const std::vector<std::string> lines = Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "B                Data"), lines.end()) << Screen().Dump();
    EXPECT_NE(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "DATA stays on the list";

    SelectJob("C");
    Press({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "CONT closes";
    EXPECT_EQ(Jobs::nameOf(Devices::Instance()->GetMeasJobDatabase(false)), "C");

    RunCommand(JobManagementControllerC::COMMAND_ID);
    EXPECT_EQ(SelectedJob(), "C") << "the list opens on the measurement job";
    SelectJob("A");
    Press({GUI::KEY_ENTER});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
    EXPECT_EQ(Jobs::nameOf(Devices::Instance()->GetMeasJobDatabase(false)), "A");
    EXPECT_EQ(Jobs::nameOf(Devices::Instance()->GetDataJobDatabase(false)), "B");
}

// DELETE asks first: no keeps the job, yes deletes it; a job the system
// uses is not deleted and the message says why. On a device without jobs
// the keys say there is no job to take.
TEST_F(JobScreensTest, DeleteAsksFirstAndKeepsAJobInUse)
{
    CreateJobs({"A", "B"});
    ASSERT_TRUE(Devices::Instance()->ActivateMeasJob(Jobs::createJob("M", CARD, u"M"), CARD));
    RunCommand(JobManagementControllerC::COMMAND_ID);
    ASSERT_EQ(SelectedJob(), "M");
    const struct {
        const char* job;
        long answer;
        const char* asked;
        const char* told;
        std::vector<std::string> left;
    } cases[] = {
        {"M", GUI::MessageDialogC::MBR_YES, "Message 67: Delete Job M? - answer 4 (scripted)",
         "Message 7865: M: the job cannot be deleted (job M is in use) - answer 2 (default)", {"A", "B", "M"}},
        {"B", GUI::MessageDialogC::MBR_NO, "Message 67: Delete Job B? - answer 8 (scripted)", nullptr, {"A", "B", "M"}},
        {"B", GUI::MessageDialogC::MBR_YES, "Message 67: Delete Job B? - answer 4 (scripted)", nullptr, {"A", "M"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        SelectJob(c.job);
        const std::size_t before = system.LoggedTexts().size();
        ABL::MessageAnswersC::Push(c.answer);
        Press({GUI::KEY_F4});
        const std::vector<std::string> logged = system.LoggedTexts();
        ASSERT_EQ(logged.size(), before + (c.told != nullptr ? 2 : 1));
        EXPECT_EQ(logged[before], c.asked);
        if (c.told != nullptr) {
            EXPECT_EQ(logged[before + 1], c.told);
        }
        std::vector<std::string> left;
        std::vector<ODM::DbDatabaseInfoC> jobs;
        ASSERT_TRUE(Devices::Instance()->ListJobs(CARD, 0, jobs));
        for (const ODM::DbDatabaseInfoC& job : jobs) {
            left.emplace_back(job.GetDatabaseName());
        }
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left);
        const std::vector<std::string> lines = Lines();
        EXPECT_EQ(lines.size(), c.left.size() + 1) << Screen().Dump();
    }
    EXPECT_NE(Devices::Instance()->GetMeasJobDatabase(false), nullptr) << "the measurement job stays open";

    Press({GUI::KEY_F6});
    ASSERT_EQ(Title(), "Jobs (Memory)");
    for (const uint16_t key : {GUI::KEY_F1, GUI::KEY_F3, GUI::KEY_F4}) {
        const std::size_t before = system.LoggedTexts().size();
        Press({key});
        EXPECT_EQ(LoggedSince(before), "Message 66: Job: no value entered - answer 2 (default)") << key;
    }
    EXPECT_EQ(Jobs::nameOf(Devices::Instance()->GetMeasJobDatabase(false)), "M");
}

// The job list and the new-job page, pixel by pixel, against the stored
// images.
TEST_F(JobScreensTest, TheScreensShowTheStoredImages)
{
    CreateJobs({"Road"});
    ASSERT_TRUE(Devices::Instance()->ActivateMeasJob(Jobs::createJob("Bridge", CARD, u"Bridge"), CARD));
    ASSERT_TRUE(Devices::Instance()->ActivateDataJob(Jobs::createJob("Quay", CARD, u"Quay"), CARD));
    RunCommand(JobManagementControllerC::COMMAND_ID);
    ScreenTest::ExpectScreenLikeGolden(TestSupport::sourcePath("Platform/appframe/tests/data/job-list.bmp.gz"),
                                       "appframe-job-list");
    Press({GUI::KEY_F2});
    Type("NORTH");
    ScreenTest::ExpectScreenLikeGolden(TestSupport::sourcePath("Platform/appframe/tests/data/new-job.bmp.gz"),
                                       "appframe-new-job");
}

} // namespace
