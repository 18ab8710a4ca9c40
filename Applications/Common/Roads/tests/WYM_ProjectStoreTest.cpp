// Road projects in real job databases, a folder per device: the database
// name a project or road job gets from its name (no typed character steers
// the file), the whole project a fresh connection finds, the road job's
// choice read, written and opened, activation stopping at the first job
// that fails, the log header, and a store killed or failed anywhere leaving
// no project or a whole one.
#include "ProjectFixture.h"

#include "WYM_DbRecordAccessors.h"
#include "WYM_RoadApplication.h"

#include "appframe/ABL_DatabaseListIterator.h"

#include "Api/ODM_DbApplicationIterator.h"
#include "Api/ODM_DbApplicationRef.h"
#include "KillSweep.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_MessageDialog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>

namespace WymProjectStoreTests {

using namespace WYM;
using WymTest::CARD;
using WymTest::MEMORY;
using WymTest::StoredProjectT;
using WymTest::utf8;

// Stores projects and road jobs in real job databases and checks them by reading the files back,
// through ReadProject or a device's list. MakeProject creates a listed project, StoreJobs then
// changes the jobs recorded in it, and the tests open, activate or interrupt such projects. The
// road job's choice and the current project are state shared by the whole program: a test sets
// RoadJob() before a store because the store records what it finds there. The last three tests
// repeat a store with a kill or a failed file call at successive points and then store again.
class ProjectStoreTest : public WymTest::ProjectFixture {
protected:
    // A project named `name` made as the default project is (its jobs the
    // system's), listed by the device; its description.
    static ODM::DbDatabaseInfoC MakeProject(const char16_t* name, eDevicesT device)
    {
        // Only the job name is filled in here; the database name is there once the database is
        // made, and callers use it to open or read the project.
        ODM::DbDatabaseInfoC info;
        info.SetJobName(name);
        const bool made = CreateJobDatabase(info, device, PROJECT_SUB_KIND, "test", [name](ODM::DbDatabaseC& database) {
            database.GetJobObject()->SetName(name);
            database.GetJobObject()->SetSubKind(ODM::DbJobC::SubKindT(PROJECT_SUB_KIND));
            RoadJobContextC context;
            context.AttachDatabase(&database);
            return context.Write(true);
        });
        EXPECT_TRUE(made);
        return info;
    }
    // The project's stored jobs, set through a context of the test's own.
    static void StoreJobs(ODM::DbDatabaseInfoC& project, const char16_t* meas, const char16_t* data,
                          const char16_t* road, eDevicesT roadDevice)
    {
        // A connection of its own changes the stored record without making the project the current
        // one.
        ODM::DbConnectionC connection;
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(connection.SelectStorageType(nullptr));
        // The path is the card's whatever roadDevice says, so the project itself has to be on the
        // card.
        connection.Connect(system().GetDatabasePath(CARD, 0).c_str());
        ODM::DbDatabaseC database(project.GetDatabaseName());
        database.UseConnection(&connection);
        database.Open(project, ODM::AS_Read_Write);
        RoadJobContextC context;
        context.AttachDatabase(&database);
        ODM::DbDatabaseInfoC job;
        job.SetJobName(meas);
        context.SetMeasJob(&job, CARD);
        // The same info object serves both jobs, so the measurement job must be handed over before
        // its name is replaced.
        job.SetJobName(data);
        context.SetDataJob(&job, CARD);
        // The road job is not set on the local context: the write takes it from the shared
        // RoadJob(), which keeps this name and device after the helper returns.
        RoadJob().SetJobName(StringC(road));
        RoadJob().SetJobDevice(roadDevice);
        EXPECT_TRUE(context.Write(true));
        database.Close();
    }
    static std::vector<std::string> Projects(eDevicesT device)
    {
        std::vector<std::string> names;
        ABL::DatabaseListIteratorC projects(device, 0, PROJECT_SUB_KIND);
        // The iterator already stands on its first element, so an element is read before the first
        // Advance; the count keeps an empty list from being read.
        for (bool more = projects.GetItemCount() > 0; more; more = projects.Advance()) {
            names.push_back(UTL::NarrowToUtf8(projects.GetElementStr().View()));
        }
        return names;
    }
};

TEST_F(ProjectStoreTest, TheDatabaseNameKeepsSafeCharactersOnly)
{
    // The base is at most eight characters of the cleaned name, an underscore and the cleaned
    // instrument number. "Bridge Rd 12" is cut to "Bridge R", its inner blank counted, while "
    // LONGERNAME12 " loses its outer blanks first and becomes "LONGERNA". "../x:y*" keeps just
    // "xy". A name with a letter outside ASCII, or of blanks alone, drops out whole and leaves
    // "1234" without underscore; an empty instrument leaves "Road" alone. In the instrument number
    // the slash of "9/9" is removed, but the accented letter becomes a question mark.
    const struct {
        const char16_t* name;
        const char16_t* instrument;
        const char* base;
    } cases[] = {
        {u"Bridge Rd 12", u"1234", "Bridge R_1234"},
        {u"../x:y*", u"1234", "xy_1234"},
        {u"  LONGERNAME12 ", u" 77 ", "LONGERNA_77"},
        {u"Stra\u00dfe", u"1234", "1234"},
        {u"   ", u"1234", "1234"},
        {u"Road", u"", "Road"},
        {u"A-b_c", u"9/9", "A-b_c_99"},
        {u"Road", u"1\u00e92", "Road_1?2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(UTL::NarrowToUtf8(c.name));
        EXPECT_EQ(ABL::AppSystemInfoC::DatabaseBaseName(StringC(c.name), StringC(c.instrument),
                                                        ABL::AppSystemInfoC::NameBlanksT::KEEP),
                  c.base);
    }
}

TEST_F(ProjectStoreTest, AUserNameStaysInItsDevicesFolder)
{
    const std::filesystem::path folder = system().GetDatabasePath(CARD, 0);
    // The walk below throws on a folder that does not exist, and the device may have had no job
    // yet.
    std::filesystem::create_directories(folder);
    std::set<std::filesystem::path> around;
    // The walk starts two levels above the device's folder and keeps the paths that do not begin
    // with it, so a file that "../" had steered outside would appear as a new entry in the second
    // walk.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.parent_path().parent_path())) {
        if (entry.path().string().rfind(folder.string(), 0) != 0) {
            around.insert(entry.path());
        }
    }
    const ODM::DbDatabaseInfoC made = MakeProject(u"../x:y*", CARD);
    const std::string name = made.GetDatabaseName();
    EXPECT_EQ(name.rfind("xy", 0), 0u) << name;
    // The dot is in the set too, so neither a parent folder nor an extension can come from the
    // typed name.
    EXPECT_EQ(name.find_first_of("/\\:*."), std::string::npos) << name;
    std::set<std::filesystem::path> after;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.parent_path().parent_path())) {
        if (entry.path().string().rfind(folder.string(), 0) != 0) {
            after.insert(entry.path());
        }
    }
    EXPECT_EQ(after, around) << "nothing outside the device's job folder";
    // Only the database name is cleaned; the list still shows the project name exactly as typed.
    EXPECT_EQ(Projects(CARD), std::vector<std::string>{"../x:y*"});
}

TEST_F(ProjectStoreTest, TheDefaultProjectIsWholeWithTheSystemsJobs)
{
    // The project is to copy the system's jobs, so a measurement job is activated and a road job
    // chosen before the store. The road job is on the other device, which shows that its device is
    // stored apart from the project's own.
    ODM::DbDatabaseInfoC survey;
    ASSERT_TRUE(system().CreateJob(u"Survey1", CARD, survey));
    ASSERT_TRUE(system().ActivateMeasJob(survey, CARD));
    RoadJob().SetJobName(StringC(u"Bridge"));
    RoadJob().SetJobDevice(MEMORY);
    ASSERT_TRUE(CreateDefaultProject(CARD));
    ASSERT_EQ(Projects(CARD), std::vector<std::string>{"Project"});
    ABL::DatabaseListIteratorC projects(CARD, 0, PROJECT_SUB_KIND);
    const StoredProjectT stored = ReadProject(projects.GetDbDatabaseInfo().GetDatabaseName(), CARD);
    ASSERT_TRUE(stored.found);
    EXPECT_EQ(stored.subKind, 6);
    EXPECT_EQ(stored.name, "Project");
    EXPECT_EQ(stored.activated, 0.0) << "never activated";
    EXPECT_EQ(stored.applications, 1u);
    EXPECT_EQ(stored.applName, "ApplWaymaker");
    EXPECT_EQ(stored.domain, 1);
    EXPECT_EQ(stored.applType, 10040u);
    EXPECT_EQ(stored.version, 1u);
    // Only the lowest bit of the flags is checked; the others are left open.
    EXPECT_EQ(stored.flags & 1u, 1u);
    EXPECT_EQ(stored.measJob, "Survey1");
    // The stored device numbers are 2 for the card and 1 for the internal memory, as the road
    // job's device below shows.
    EXPECT_EQ(stored.measDevice, 2);
    // No data or DTM job was activated, so both names are stored empty.
    EXPECT_EQ(stored.dataJob, "");
    EXPECT_EQ(stored.dtmJob, "");
    EXPECT_EQ(stored.roadJob, "Bridge");
    EXPECT_EQ(stored.roadDevice, 1);
}

TEST_F(ProjectStoreTest, TheRoadJobsChoiceIsReadWrittenAndOpened)
{
    JobConfigI& job = RoadJob();
    // Writing needs a database, whereas Read(nullptr) further down falls back to the current
    // project.
    EXPECT_FALSE(job.Write(nullptr));
    EXPECT_TRUE(job.Open()) << "no job chosen is no failure";
    EXPECT_EQ(job.GetJobDatabase(), nullptr);

    // A record that names the job without its device reads device 2.
    ODM::DbDatabaseInfoC project;
    project.SetJobName(u"P1");
    ASSERT_TRUE(CreateJobDatabase(project, CARD, PROJECT_SUB_KIND, "test", [](ODM::DbDatabaseC& database) {
        database.GetJobObject()->SetSubKind(ODM::DbJobC::SubKindT(PROJECT_SUB_KIND));
        ODM::DbApplicationC source(PROJECT_APPLICATION_NAME, ODM::DbApplicationC::ApplDomainKindT{1}, APPL_ROADS);
        DbRoadJobInfoAccessorC road;
        // The record is built by hand instead of by a context, because a context's write would
        // store the device together with the name.
        road.AttachApplResult(ODM::DbApplicationC::CreateApplication(&database, &source));
        road.SetJobName(StringC(u"Road A"));
        return true;
    }));
    OpenCurrentProject(&project, CARD);
    ASSERT_NE(GetCurrentProjectDatabase(), nullptr);
    // Set to the other device first: if the read left a missing device untouched, MEMORY would
    // remain and the check for CARD would fail.
    job.SetJobDevice(MEMORY);
    ASSERT_TRUE(job.Read(nullptr)) << "the current project";
    EXPECT_EQ(utf8(job.GetJobInfo().GetJobName()), "Road A");
    EXPECT_EQ(job.GetJobDevice(), CARD);
    // Reading brings the name and device only; the database name stays empty until Open has found
    // the job on that device.
    EXPECT_EQ(std::string(job.GetJobInfo().GetDatabaseName()), "");

    // MEMORY differs from the default of a missing device, so reading it back proves that the
    // write stored it. The name is changed in between so that it too must come from the record.
    job.SetJobDevice(MEMORY);
    ASSERT_TRUE(job.Write(GetCurrentProjectDatabase()));
    job.SetJobName(StringC(u"other"));
    ASSERT_TRUE(job.Read(GetCurrentProjectDatabase()));
    EXPECT_EQ(utf8(job.GetJobInfo().GetJobName()), "Road A");
    EXPECT_EQ(job.GetJobDevice(), MEMORY);

    // A name that finds no job is a failure, unlike the empty name at the start of the test.
    EXPECT_FALSE(job.Open()) << "no road job of that name on the device";
    EXPECT_EQ(job.GetJobDatabase(), nullptr);
    // The database names differ from the job names, so Open has to search by job name and then
    // fill in the database name.
    createJob("ROADA", MEMORY, u"Road A", 1);
    createJob("ROADB", MEMORY, u"Road B", 1);
    ASSERT_TRUE(job.Open());
    ASSERT_NE(job.GetJobDatabase(), nullptr);
    EXPECT_EQ(std::string(job.GetJobInfo().GetDatabaseName()), "ROADA");
    job.SetJobName(StringC(u"Road B"));
    ASSERT_TRUE(job.Open()) << "a second open closes the first";
    EXPECT_EQ(std::string(job.GetJobDatabase()->GetDBName()), "ROADB");
    EXPECT_FALSE(isOpen("ROADA", MEMORY));
    EXPECT_TRUE(job.Close());
    EXPECT_EQ(job.GetJobDatabase(), nullptr);
    EXPECT_FALSE(isOpen("ROADB", MEMORY));
}

TEST_F(ProjectStoreTest, ActivationStopsAtTheFirstJobThatFails)
{
    // The data job and the road job exist and only the measurement job is absent, so whatever
    // stays unopened below is due to the order of activation and not to a job of its own missing.
    ODM::DbDatabaseInfoC data;
    ASSERT_TRUE(system().CreateJob(u"Data1", CARD, data));
    createJob("ROADA", MEMORY, u"Road A", 1);
    ODM::DbDatabaseInfoC project = MakeProject(u"Bridge", CARD);
    StoreJobs(project, u"Missing", u"Data1", u"Road A", MEMORY);

    auto* model = new ProjectModelC();
    // This reference belongs to the test and is given back by Release at the end; the model is
    // used for both activations.
    model->AddRef();
    model->SetProjectInfo(&project);
    model->SetDevice(CARD);
    // The answer has to be queued before the call, since the question about the absent job comes
    // up inside it. The variable starts at 0, so MBR_YES can only come from that question.
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_YES);
    long answer = 0;
    EXPECT_FALSE(OpenAndActivateProject(model, &answer));
    EXPECT_EQ(answer, GUI::MessageDialogC::MBR_YES) << "the user's answer: edit the jobs";
    EXPECT_NE(GetCurrentProjectDatabase(), nullptr) << "the project stays open";
    EXPECT_EQ(utf8(system().GetDataJobDbInfo().GetJobName()), "") << "nothing after the measurement job";
    EXPECT_EQ(RoadJob().GetJobDatabase(), nullptr);
    // The stamp marks a complete activation: it stays 0.0 although the project was opened.
    EXPECT_EQ(ReadProject(project.GetDatabaseName(), CARD).activated, 0.0) << "not stamped";

    // With every job there the project's jobs are the system's.
    ODM::DbDatabaseInfoC meas;
    // Creating the job that was absent is the only change to the data; the same model must now
    // activate.
    ASSERT_TRUE(system().CreateJob(u"Missing", CARD, meas));
    // The failed activation left the project open, so it is released to let the second one start
    // without a current project. The release also empties the current project's name.
    ReleaseCurrentProject();
    EXPECT_EQ(GetCurrentProjectDatabase(), nullptr);
    EXPECT_EQ(utf8(GetCurrentProjectInfo()->GetJobName()), "");
    answer = -1;
    ASSERT_TRUE(OpenAndActivateProject(model, &answer));
    EXPECT_EQ(utf8(system().GetMeasJobDbInfo().GetJobName()), "Missing");
    EXPECT_EQ(utf8(system().GetDataJobDbInfo().GetJobName()), "Data1");
    ASSERT_NE(RoadJob().GetJobDatabase(), nullptr);
    EXPECT_EQ(std::string(RoadJob().GetJobDatabase()->GetDBName()), "ROADA");
    EXPECT_GT(ReadProject(project.GetDatabaseName(), CARD).activated, 0.0) << "stamped";

    // The log header goes into the measurement job.
    ASSERT_TRUE(LogHeaderC().WriteLogHeader());
    ODM::DbDatabaseC* measDb = system().GetMeasJobDatabase(false);
    ASSERT_NE(measDb, nullptr);
    ABL::TransactionManagerC read;
    read.Begin(false, true);
    // The header is looked for as the first application of the measurement job, which held no
    // other before.
    ODM::DbApplicationRefC header = FirstApplication(measDb);
    ASSERT_FALSE(header.IsNull());
    EXPECT_EQ(utf8(header->GetApplId()), "ApplWaymaker");
    EXPECT_EQ(header->GetApplType(), 10040u);
    DbHeaderAccessorBaseC fields;
    // The header's fields are in the settings block of its application, while a project's jobs are
    // in the result block.
    fields.AttachApplSettings(header.operator->());
    EXPECT_EQ(utf8(fields.GetProjectName()), "Bridge");
    EXPECT_EQ(utf8(fields.GetRoadJobName()), "Road A");
    read.Commit();
    model->Release();
}

TEST_F(ProjectStoreTest, TheEndOfTheApplicationReleasesTheCurrentProject)
{
    ODM::DbDatabaseInfoC project = MakeProject(u"P3", CARD);
    OpenCurrentProject(&project, CARD);
    ASSERT_NE(GetCurrentProjectDatabase(), nullptr);
    // Only the destructor matters here: it releases the current project even though this object
    // did not open it.
    delete new RoadApplicationC();
    EXPECT_EQ(GetCurrentProjectDatabase(), nullptr);
    EXPECT_FALSE(isOpen(project.GetDatabaseName(), CARD));
}

TEST_F(ProjectStoreTest, ReadingLastUsedOfANewProjectAnswersNone)
{
    ODM::DbDatabaseInfoC project = MakeProject(u"P2", CARD);
    OpenCurrentProject(&project, CARD);
    GetRoadJobContext()->AttachDatabase(GetCurrentProjectDatabase());
    // Both start at 7, a value that is neither default, so -1 and 0 must have been set by the read
    // even though it answers false.
    long setout = 7;
    long appl = 7;
    EXPECT_FALSE(GetRoadJobContext()->ReadLastUsed(setout, appl));
    EXPECT_EQ(setout, -1);
    EXPECT_EQ(appl, 0);
    EXPECT_TRUE(GetRoadJobContext()->WriteLastUsed(506, 10040));
    EXPECT_TRUE(GetRoadJobContext()->ReadLastUsed(setout, appl));
    EXPECT_EQ(setout, 506);
    EXPECT_EQ(appl, 10040);
}

// The failures the callers learn of: without a project the last task is
// neither written nor read, a device without storage gets no default
// project.
TEST_F(ProjectStoreTest, WritesThatCannotBeDoneAnswerFalse)
{
    // Detaches any project from the shared context, the state in which the last task has nowhere
    // to go.
    GetRoadJobContext()->AttachDatabase(nullptr);
    EXPECT_FALSE(GetRoadJobContext()->WriteLastUsed(506, 10040));
    long setout = 7;
    long appl = 7;
    EXPECT_FALSE(GetRoadJobContext()->ReadLastUsed(setout, appl));

    // The queued answer serves as a probe: the error message uses it up, so the Take below finds
    // nothing. Had no message been shown, the answer would still be waiting.
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_CONT);
    EXPECT_FALSE(CreateDefaultProject(static_cast<eDevicesT>(4)));
    long answer = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(answer)) << "the error was shown";
    EXPECT_TRUE(Projects(CARD).empty());
}

// Killed before each file-changing call of a project store: the device
// lists no project or a whole one (its application record and jobs), a
// store that returned left it whole, and the next store of the name leaves
// exactly one project and no leftover.
TEST_F(ProjectStoreTest, AProjectStoreKilledAnywhereLeavesNoProjectOrAWholeOne)
{
    constexpr std::int32_t kStored = 1;
    const std::filesystem::path folder = system().GetDatabasePath(CARD, 0);
    RoadJob().SetJobName(StringC(u"Bridge"));
    std::size_t leftNone = 0;
    std::size_t leftWhole = 0;
    const auto writer = [&] {
        if (CreateDefaultProject(CARD)) {
            // Noted only after the store has returned true, so a run with this note must leave a
            // project, while a run without it may leave none or a whole one.
            TestSupport::KillSweep::note(kStored, 1);
        }
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        const std::vector<std::string> projects = Projects(CARD);
        EXPECT_LE(projects.size(), 1u);
        if (projects.empty()) {
            EXPECT_EQ(run.last(kStored), 0) << "a stored project is lost";
            ++leftNone;
        } else {
            ABL::DatabaseListIteratorC listed(CARD, 0, PROJECT_SUB_KIND);
            const StoredProjectT stored = ReadProject(listed.GetDbDatabaseInfo().GetDatabaseName(), CARD);
            EXPECT_EQ(stored.applications, 1u);
            EXPECT_EQ(stored.applName, "ApplWaymaker");
            EXPECT_EQ(stored.roadJob, "Bridge");
            ++leftWhole;
        }
        // The next store makes one project and removes what the kill left;
        // a commit the kill cut after its commit point is finished by the
        // repair at the next open and listed from then on, whole.
        EXPECT_TRUE(CreateDefaultProject(CARD));
        const std::vector<std::string> after = Projects(CARD);
        // With one project listed after the kill there must be exactly two now. With none there is
        // one, or two when the repair completes the interrupted commit beside the new project.
        EXPECT_GE(after.size(), projects.size() + 1);
        EXPECT_LE(after.size(), 2u);
        // Databases counts what the project list may pass over, such as a database left without a
        // name, so equal counts mean that nothing else remains in the folder.
        EXPECT_EQ(Databases(CARD).size(), after.size()) << "no leftover beside the projects";
        for (const ODM::DbDatabaseInfoC& info : Databases(CARD)) {
            const StoredProjectT stored = ReadProject(info.GetDatabaseName(), CARD);
            EXPECT_EQ(stored.applications, 1u);
            EXPECT_EQ(stored.roadJob, "Bridge");
        }
        system().ClearJobs();
        // HasFailure covers the whole test so far, so once a check has failed each later answer is
        // false as well.
        return !::testing::Test::HasFailure();
    };
    const TestSupport::KillSweep sweep(folder);
    const TestSupport::KillSweep::Run whole = sweep.sweep(writer, check);
    // The run handed back must have stored its project, or the kills would have tested a store
    // that cannot succeed.
    EXPECT_NE(whole.last(kStored), 0);
    // Both outcomes have to occur, which shows that the kills fell on both sides of the commit
    // point.
    EXPECT_GT(leftNone, 0u);
    EXPECT_GT(leftWhole, 0u);
}

// A road job store killed before each file-changing call: no road job or
// a named one of sub kind 1, and a store that returned left it; the next
// store of the name leaves one road job more and no leftover.
TEST_F(ProjectStoreTest, ARoadJobStoreKilledAnywhereLeavesNoRoadJobOrAWholeOne)
{
    constexpr std::int32_t kStored = 1;
    const std::filesystem::path folder = system().GetDatabasePath(MEMORY, 0);
    const auto store = [] {
        ODM::DbDatabaseInfoC info;
        info.SetJobName(u"Road 7");
        return CreateJobDatabase(info, MEMORY, RoadJobConfigC::ROAD_JOB_SUB_KIND, "test", [](ODM::DbDatabaseC& database) {
            database.GetJobObject()->SetName(u"Road 7");
            // The two-line comment is the mark of a whole road job: it is compared in each
            // database after the second store.
            database.GetJobObject()->SetComment(u"north\nsouth");
            database.GetJobObject()->SetSubKind(ODM::DbJobC::SubKindT(RoadJobConfigC::ROAD_JOB_SUB_KIND));
            return true;
        });
    };
    const auto roadJobs = [] {
        std::vector<std::string> names;
        ABL::DatabaseListIteratorC jobs(MEMORY, 0, RoadJobConfigC::ROAD_JOB_SUB_KIND);
        for (bool more = jobs.GetItemCount() > 0; more; more = jobs.Advance()) {
            names.push_back(UTL::NarrowToUtf8(jobs.GetElementStr().View()));
        }
        return names;
    };
    std::size_t leftNone = 0;
    const auto writer = [&] {
        if (store()) {
            TestSupport::KillSweep::note(kStored, 1);
        }
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        const std::vector<std::string> before = roadJobs();
        EXPECT_LE(before.size(), 1u);
        if (before.empty()) {
            EXPECT_EQ(run.last(kStored), 0) << "a stored road job is lost";
            ++leftNone;
        } else {
            EXPECT_EQ(before[0], "Road 7");
        }
        EXPECT_TRUE(store());
        const std::vector<std::string> after = roadJobs();
        // At least one more than before: from none to one, or to two if an interrupted commit is
        // completed at the next open.
        EXPECT_GE(after.size(), before.size() + 1);
        EXPECT_EQ(Databases(MEMORY).size(), after.size()) << "no leftover beside the road jobs";
        for (const ODM::DbDatabaseInfoC& info : Databases(MEMORY)) {
            // ReadProject serves for road jobs too, as only the comment of the job object is
            // looked at.
            EXPECT_EQ(ReadProject(info.GetDatabaseName(), MEMORY).comment, "north\nsouth");
        }
        system().ClearJobs();
        return !::testing::Test::HasFailure();
    };
    const TestSupport::KillSweep::Run whole = TestSupport::KillSweep(folder).sweep(writer, check);
    EXPECT_NE(whole.last(kStored), 0);
    // More than two file-changing calls are needed for the sweep to reach points inside the store
    // and not just its ends.
    EXPECT_GT(whole.calls.size(), 2u);
    EXPECT_GT(leftNone, 0u);
}

// One failed file call of a store: no project, or a whole one when the
// failure came after the commit; a retry makes one and leaves no leftover.
TEST_F(ProjectStoreTest, AFailedStoreLeavesNothingAndARetryMakesOne)
{
    const std::filesystem::path folder = system().GetDatabasePath(CARD, 0);
    // The result is dropped on purpose: a failure after the commit may still leave a whole
    // project, so the files are judged instead.
    const auto writer = [] { (void)CreateDefaultProject(CARD); };
    // A first run without failure records the store's file calls; their number sets how often the
    // loop below runs.
    const TestSupport::KillSweep::Run counted = TestSupport::KillSweep(folder).run(0, writer);
    ASSERT_GT(counted.calls.size(), 2u);
    // Calls are numbered from 1 but their descriptions are indexed from 0, hence call - 1: call 1
    // is described by element 0.
    for (long call = 1; call <= static_cast<long>(counted.calls.size()); ++call) {
        SCOPED_TRACE("call " + std::to_string(call) + ": " + counted.calls[static_cast<std::size_t>(call - 1)]);
        // A new object for each round, so that a single call fails in it.
        TestSupport::KillSweep failing(folder);
        failing.failCall(call, EIO);
        (void)failing.run(0, writer);
        // At worst a database without name that the store could not remove
        // after its failed commit; never a project that is not whole.
        const std::size_t projects = Projects(CARD).size();
        for (const ODM::DbDatabaseInfoC& info : Databases(CARD)) {
            const StoredProjectT stored = ReadProject(info.GetDatabaseName(), CARD);
            // Two states are allowed: a database with its one application record, or one with
            // neither name nor application. A named database without its record fails.
            EXPECT_TRUE(stored.applications == 1u || (stored.name.empty() && stored.applications == 0u))
                << info.GetDatabaseName();
        }
        EXPECT_TRUE(CreateDefaultProject(CARD));
        EXPECT_EQ(Projects(CARD).size(), projects + 1);
        EXPECT_EQ(Databases(CARD).size(), projects + 1) << "the retry removed what the failure left";
        // The jobs are cleared before their folder is deleted, and the folder goes so that the
        // projects of this round do not count in the next.
        system().ClearJobs();
        std::filesystem::remove_all(folder);
    }
}

} // namespace WymProjectStoreTests
