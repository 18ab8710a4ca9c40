// A new job made through the system: its database name from its job name
// (no typed character reaches a file name), the names it refuses, and a
// creation killed before each of its file-changing calls, after which the
// device holds no job or a usable one, never half a job.
#include "AblJobFixture.h"
#include "appframe/ABL_DatabaseListIterator.h"

#include "KillSweep.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using ABL::AppSystemInfoC;
using CreateJobTest = ABL::TEST::JobFixture;

constexpr AppSystemInfoC::eDevicesT CARD = AppSystemInfoC::DEVICE_CF_CARD;

std::vector<ODM::DbDatabaseInfoC> jobsOf(AppSystemInfoC::eDevicesT device)
{
    std::vector<ODM::DbDatabaseInfoC> jobs;
    EXPECT_TRUE(AppSystemInfoC::Instance()->ListJobs(device, 0, jobs)) << AppSystemInfoC::Instance()->GetLastJobError();
    return jobs;
}

TEST_F(CreateJobTest, TheDatabaseNameKeepsTheNamesLettersAndDigitsOnly)
{
    const struct {
        const char16_t* jobName;
        const char* databaseStart;
        const char* storedName;
    } cases[] = {
        {u"SITE 4", "SITE4_", "SITE 4"},
        {u"  Road  ", "Road_", "Road"},
        {u"../../etc/x", "etcx_", "../../etc/x"},
        {u"A\\B:C*D?", "ABCD_", "A\\B:C*D?"},
        {u"LONGERNAME12", "LONGERNA_", "LONGERNAME12"},
        {u"Stra\u00dfe", "", "Stra\u00c3\u009fe"},
        {u"-_-", "-_-_", "-_-"},
    };
    for (const auto& c : cases) {
        const std::string stored = UTL::NarrowToUtf8(c.jobName);
        SCOPED_TRACE(stored);
        ODM::DbDatabaseInfoC made;
        ASSERT_TRUE(system().CreateJob(StringC(c.jobName), CARD, made)) << system().GetLastJobError();
        const std::string databaseName = made.GetDatabaseName();
        EXPECT_EQ(databaseName.rfind(c.databaseStart, 0), 0u) << databaseName;
        EXPECT_EQ(databaseName.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-"),
                  std::string::npos)
            << databaseName;
        const StoredJobT fresh = readFresh(databaseName.c_str(), CARD);
        ASSERT_TRUE(fresh.found);
        EXPECT_EQ(fresh.jobName, UTL::NarrowToUtf8(StringC(c.jobName).Trim().View()));
        EXPECT_EQ(fresh.coordinateSystems, std::vector<std::string>{"WGS84"});
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(system().GetDatabasePath(CARD, 0)))) << "in the card's jobs";
    }
    EXPECT_EQ(jobsOf(CARD).size(), std::size(cases));
}

TEST_F(CreateJobTest, EmptyAndTakenNamesAndUnknownDevicesMakeNoJob)
{
    ODM::DbDatabaseInfoC made;
    ASSERT_TRUE(system().CreateJob(u"SITE", CARD, made));
    const struct {
        const char16_t* name;
        AppSystemInfoC::eDevicesT device;
        const char* reason;
    } refused[] = {
        {u"", CARD, "no job name"},
        {u"   ", CARD, "no job name"},
        {u"SITE", CARD, "a job of that name is on device 2"},
        {u" SITE", CARD, "a job of that name is on device 2"},
        {u"SITE", static_cast<AppSystemInfoC::eDevicesT>(4), "no storage device 4"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(UTL::NarrowToUtf8(c.name));
        ODM::DbDatabaseInfoC none;
        EXPECT_FALSE(system().CreateJob(StringC(c.name), c.device, none));
        EXPECT_EQ(system().GetLastJobError(), c.reason);
    }
    EXPECT_EQ(jobsOf(CARD).size(), 1u);
    EXPECT_TRUE(system().CreateJob(u"SITE", AppSystemInfoC::DEVICE_INTERNAL_MEMORY, made)) << "another device";
}

// Killed before each file-changing call of a creation: the card then holds
// no job, or one that opens and is listed, either whole (its name and its
// coordinate system) or without a name (an empty job), never a named job
// without its coordinate system; a creation that answered true left it
// whole. A nameless job is listed by
// its database name, and a new job of the name can be made beside it.
TEST_F(CreateJobTest, ACreationKilledAnywhereLeavesNoJobOrAUsableOne)
{
    constexpr std::int32_t kMade = 1;
    const std::filesystem::path work = system().GetDatabasePath(CARD, 0);
    std::size_t leftNone = 0;
    std::size_t leftEmpty = 0;
    std::size_t leftWhole = 0;
    const auto prepare = [&] {
        system().ClearJobs();
        std::filesystem::remove_all(work);
    };
    const auto writer = [&] {
        ODM::DbDatabaseInfoC made;
        if (system().CreateJob(u"SITE", CARD, made)) {
            TestSupport::KillSweep::note(kMade, 1);
        }
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        const std::vector<ODM::DbDatabaseInfoC> jobs = jobsOf(CARD);
        EXPECT_LE(jobs.size(), 1u);
        if (jobs.empty()) {
            EXPECT_EQ(run.last(kMade), 0) << "a job acknowledged is lost";
            ++leftNone;
            return !::testing::Test::HasFailure();
        }
        const std::string databaseName = jobs[0].GetDatabaseName();
        const StoredJobT fresh = readFresh(databaseName.c_str(), CARD);
        EXPECT_TRUE(fresh.found);
        const bool whole = fresh.jobName == "SITE";
        EXPECT_TRUE(whole || fresh.jobName.empty()) << fresh.jobName;
        if (whole) {
            EXPECT_EQ(fresh.coordinateSystems, std::vector<std::string>{"WGS84"}) << "a named job is whole";
        } else {
            EXPECT_LE(fresh.coordinateSystems.size(), 1u);
        }
        if (run.last(kMade) != 0) {
            EXPECT_TRUE(whole) << "acknowledged";
        }
        ++(whole ? leftWhole : leftEmpty);
        // The system opens it, lists it, and makes a job of the name beside
        // an empty one.
        ODM::DbDatabaseC* opened = system().AcquireJob(jobs[0], CARD);
        EXPECT_NE(opened, nullptr) << system().GetLastJobError();
        system().ReleaseJob(opened);
        ABL::DatabaseListIteratorC listed(CARD, 0, 0);
        EXPECT_EQ(UTL::NarrowToUtf8(listed.GetElementStr().View()), whole ? "SITE" : databaseName);
        ODM::DbDatabaseInfoC again;
        EXPECT_EQ(system().CreateJob(u"SITE", CARD, again), !whole);
        system().ClearJobs();
        return !::testing::Test::HasFailure();
    };
    const TestSupport::KillSweep::Run whole = TestSupport::KillSweep(work).before(prepare).sweep(writer, check);
    EXPECT_NE(whole.last(kMade), 0) << "the unkilled run made the job";
    EXPECT_GT(leftNone, 0u);
    EXPECT_GT(leftWhole, 0u) << "no kill came after the commit";
    EXPECT_GT(leftEmpty, 0u) << "no kill came between the creation and the name";
}

} // namespace
