/*
 * These tests check who owns an open job database and how jobs are found, chosen and refused, over
 * real jobs that the fixture creates on the devices' drives. The system object holds one chosen
 * job for each usage, while a helper holds at most one job that it opened or was attached to. A
 * job opened through the system is shared, so the same pointer reaches each of its users and it
 * closes when the last one lets go. Failing calls answer null or false, and many checks then read
 * the reason from the system's last job error. Many tests run a table of cases, and in some tables
 * a row depends on the state left by the row before.
 */
#include "appframe/ABL_JobHelper.h"

#include "AblJobFixture.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using ABL::AppSystemInfoC;

using JobHelperTest = ABL::TEST::JobFixture;

// The drives are told apart by path prefix only, so the directory below each drive's root may
// change without breaking this test. The path under test is streamed into each prefix check and
// shows up when one fails.
TEST_F(JobHelperTest, EachDeviceKeepsItsJobsOnItsOwnDrive)
{
    EXPECT_EQ(system().GetAvailableDevices(), 3u);
    EXPECT_EQ(system().GetDefaultDevice(), AppSystemInfoC::DEVICE_CF_CARD);
    const std::string internal = system().GetDatabasePath(AppSystemInfoC::DEVICE_INTERNAL_MEMORY, 0);
    const std::string card = system().GetDatabasePath(AppSystemInfoC::DEVICE_CF_CARD, 0);
    EXPECT_TRUE(internal.starts_with(BSS::HAL::PathMapC::getInternalMemoryPath())) << internal;
    EXPECT_TRUE(card.starts_with(BSS::HAL::PathMapC::getCFCardPath())) << card;
    // The trailing separator lets a file or database name be appended to the path as it is.
    EXPECT_TRUE(card.ends_with("/")) << card;
    const std::string flash = system().GetDatabasePath(AppSystemInfoC::DEVICE_FLASH_MEMORY, 0);
    EXPECT_TRUE(flash.starts_with(BSS::HAL::PathMapC::getTrueFFsPath())) << flash;
    // A device outside the known ones gets an empty path and does not fall back to some other
    // drive.
    EXPECT_EQ(system().GetDatabasePath(static_cast<AppSystemInfoC::eDevicesT>(4), 0), "");
    EXPECT_EQ(system().GetInstrumentType(), 1);
}

// A device that is none of the three holds no jobs: every job call on it
// is refused with that reason (none reaches a directory of its own).
TEST_F(JobHelperTest, AnUnknownDeviceIsRefusedWithItsReason)
{
    const auto unknown = static_cast<AppSystemInfoC::eDevicesT>(4);
    // The job really exists on the card, so a refusal below can only come from the device and not
    // from a missing job.
    const ODM::DbDatabaseInfoC job = createJob("JOB", AppSystemInfoC::DEVICE_CF_CARD);
    std::vector<ODM::DbDatabaseInfoC> jobs;
    ODM::DbJobC record;
    // The calls return different types, a handle or a bool, so each is wrapped to answer only
    // whether it succeeded. The loop can then hold them all to the same result and the same error
    // text.
    const struct {
        const char* call;
        std::function<bool()> succeeds;
    } calls[] = {
        {"AcquireJob", [&] { return system().AcquireJob(job, unknown) != nullptr; }},
        {"RemoveJob", [&] { return system().RemoveJob(job, unknown); }},
        {"ReadJob", [&] { return system().ReadJob(job, unknown, record); }},
        {"ListJobs", [&] { return system().ListJobs(unknown, 0, jobs); }},
        {"ActivateMeasJob", [&] { return system().ActivateMeasJob(job, unknown); }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.call);
        EXPECT_FALSE(c.succeeds());
        EXPECT_EQ(system().GetLastJobError(), "no storage device 4");
    }
    // The refused ListJobs added nothing to the vector. The same vector is then filled from the
    // card, where the one job left shows that the refused RemoveJob did not delete it there.
    EXPECT_TRUE(jobs.empty());
    EXPECT_TRUE(system().ListJobs(AppSystemInfoC::DEVICE_CF_CARD, 0, jobs));
    EXPECT_EQ(jobs.size(), 1u);
}

// Usage 1 is the measurement job, usage 2 the data job; without a chosen
// job, for another usage or a job that is not there the answer is null.
TEST_F(JobHelperTest, OpenGivesTheSystemsJobOfTheUsage)
{
    ABL::JobHelperC helper;
    EXPECT_EQ(helper.Open(1), nullptr);
    EXPECT_EQ(system().GetLastJobError(), "no job chosen");
    EXPECT_EQ(helper.Open(2), nullptr);
    system().SetMeasJob(createJob("Site", AppSystemInfoC::DEVICE_CF_CARD), AppSystemInfoC::DEVICE_CF_CARD);
    system().SetDataJob(createJob("Base", AppSystemInfoC::DEVICE_INTERNAL_MEMORY),
                        AppSystemInfoC::DEVICE_INTERNAL_MEMORY);
    // The bool true converts to the long 1 and so picks the measurement job, as callers passing a
    // flag would expect. Usages 0 and 3 lie just outside the valid range on either side.
    const struct {
        long usage;
        const char* job;
    } cases[] = {{1, "Site"}, {true, "Site"}, {2, "Base"}, {0, "(none)"}, {3, "(none)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usage);
        ODM::DbDatabaseC* database = helper.Open(c.usage);
        EXPECT_EQ(nameOf(database), c.job);
        // The helper's own database must follow the latest Open even when that fails: after usage
        // 2 gave "Base", Open(0) has to leave null here and not the earlier job.
        EXPECT_EQ(helper.GetDatabase(), database);
    }
    EXPECT_EQ(system().GetMeasJobDevice(), AppSystemInfoC::DEVICE_CF_CARD);
    EXPECT_STREQ(system().GetDataJobDbInfo().GetDatabaseName(), "Base");

    // This job was never created. Choosing it is not where the failure is looked for; it shows
    // when Open(2) gives null, which also proves that the earlier choice "Base" is no longer
    // handed out.
    ODM::DbDatabaseInfoC missing;
    missing.SetDatabaseName("Gone");
    system().SetDataJob(missing, AppSystemInfoC::DEVICE_CF_CARD);
    EXPECT_EQ(helper.Open(2), nullptr);
    EXPECT_FALSE(system().GetLastJobError().empty());
}

// The databases are the system's: a helper's end or Close leaves them
// open, one job chosen for two usages opens once, and choosing another
// job for one usage leaves the other's open.
TEST_F(JobHelperTest, AHelperClosesNothingAndUsagesShareAJob)
{
    const ODM::DbDatabaseInfoC site = createJob("Site", AppSystemInfoC::DEVICE_CF_CARD);
    system().SetMeasJob(site, AppSystemInfoC::DEVICE_CF_CARD);
    system().SetDataJob(site, AppSystemInfoC::DEVICE_CF_CARD);
    ODM::DbDatabaseC* measured = nullptr;
    {
        ABL::JobHelperC helper;
        measured = helper.Open(1);
        ASSERT_NE(measured, nullptr);
        ABL::JobHelperC other;
        // Equal pointers mean that both usages share one open database, so a change made through
        // one is seen through the other.
        EXPECT_EQ(other.Open(2), measured);
        other.Close();
        EXPECT_EQ(other.GetDatabase(), nullptr);
    }
    // Both helpers are gone by now, so only the system's two usages still hold the job.
    EXPECT_EQ(system().GetMeasJobDatabase(false), measured);
    EXPECT_EQ(measured->GetAccessStatus(), ODM::AS_Read_Write);

    // Site loses its measurement usage here but is still the data job. That remaining use keeps it
    // open and keeps the pointer in measured valid for the checks below.
    system().SetMeasJob(createJob("Other", AppSystemInfoC::DEVICE_CF_CARD), AppSystemInfoC::DEVICE_CF_CARD);
    EXPECT_EQ(system().GetDataJobDatabase(false), measured);
    EXPECT_EQ(measured->GetAccessStatus(), ODM::AS_Read_Write);
    EXPECT_EQ(nameOf(system().GetMeasJobDatabase(false)), "Other");
}

// A job is found by its job name on its own device; a helper holds what it
// opened until Close, and the last user of a job closes it.
TEST_F(JobHelperTest, AJobOpensByNameOnItsDeviceAndClosesWithItsLastUser)
{
    // Database name and job name differ on purpose, so a lookup that used the wrong one of the two
    // would fail.
    createJob("site0001", AppSystemInfoC::DEVICE_CF_CARD, u"Site A");
    createJob("base0001", AppSystemInfoC::DEVICE_INTERNAL_MEMORY, u"Base");
    // The refused rows pin down the match: it is exact in case ("site a"), takes no prefix
    // ("Site") and no empty name, and does not search other devices when the job is missing on the
    // given one.
    const struct {
        const char16_t* name;
        AppSystemInfoC::eDevicesT device;
        const char* database;
    } cases[] = {{u"Site A", AppSystemInfoC::DEVICE_CF_CARD, "site0001"},
                 {u"Base", AppSystemInfoC::DEVICE_INTERNAL_MEMORY, "base0001"},
                 {u"Site A", AppSystemInfoC::DEVICE_INTERNAL_MEMORY, "(none)"},
                 {u"site a", AppSystemInfoC::DEVICE_CF_CARD, "(none)"},
                 {u"Site", AppSystemInfoC::DEVICE_CF_CARD, "(none)"},
                 {u"", AppSystemInfoC::DEVICE_CF_CARD, "(none)"},
                 {u"Site A", AppSystemInfoC::DEVICE_FLASH_MEMORY, "(none)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.database);
        // A new helper for each row lets go of its job at the end of the pass, so no row starts
        // with a job held by the one before.
        ABL::JobHelperC helper;
        // DoesExist has to agree with Open for each row. The std::string makes this a comparison
        // of text and not of pointers.
        EXPECT_EQ(ABL::JobHelperC::DoesExist(c.name, c.device), std::string(c.database) != "(none)");
        EXPECT_EQ(nameOf(helper.Open(c.name, c.device)), c.database);
        if (helper.GetDatabase() != nullptr) {
            EXPECT_STREQ(helper.GetDatabaseInfo().GetDatabaseName(), c.database);
            EXPECT_EQ(std::u16string(helper.GetDatabaseInfo().GetJobName()), c.name);
            EXPECT_EQ(helper.GetDatabaseDevice(), c.device);
        }
    }

    ABL::JobHelperC first;
    ABL::JobHelperC second;
    ODM::DbDatabaseC* site = first.Open(u"Site A", AppSystemInfoC::DEVICE_CF_CARD);
    ASSERT_NE(site, nullptr);
    // This must come before first.Close(), because the info passed in belongs to first and is
    // emptied by closing. The second helper becomes another user of the same database, not the
    // owner of a second copy.
    EXPECT_EQ(second.Open(first.GetDatabaseInfo(), AppSystemInfoC::DEVICE_CF_CARD), site);
    first.Close();
    EXPECT_EQ(first.GetDatabase(), nullptr);
    EXPECT_STREQ(first.GetDatabaseInfo().GetDatabaseName(), "");
    // One of two users has let go, so the job stays open and site may still be used. It closes
    // only after second.Close().
    EXPECT_TRUE(isOpen("site0001", AppSystemInfoC::DEVICE_CF_CARD));
    EXPECT_EQ(site->GetAccessStatus(), ODM::AS_Read_Write);
    second.Close();
    EXPECT_FALSE(isOpen("site0001", AppSystemInfoC::DEVICE_CF_CARD));
}

// A helper that opened the system's job keeps it open while the system
// chooses another, and lets it go at its end.
TEST_F(JobHelperTest, AHelpersJobOutlivesTheSystemsChoice)
{
    system().SetMeasJob(createJob("site0001", AppSystemInfoC::DEVICE_CF_CARD), AppSystemInfoC::DEVICE_CF_CARD);
    {
        ABL::JobHelperC helper;
        ODM::DbDatabaseC* site = helper.Open(1);
        ASSERT_NE(site, nullptr);
        EXPECT_EQ(helper.GetDatabaseDevice(), AppSystemInfoC::DEVICE_CF_CARD);
        // The system gives up site0001 here, which leaves the helper as its only user.
        system().SetMeasJob(createJob("other001", AppSystemInfoC::DEVICE_CF_CARD), AppSystemInfoC::DEVICE_CF_CARD);
        EXPECT_EQ(nameOf(system().GetMeasJobDatabase(false)), "other001");
        EXPECT_TRUE(isOpen("site0001", AppSystemInfoC::DEVICE_CF_CARD));
        EXPECT_EQ(site->GetAccessStatus(), ODM::AS_Read_Write);
    }
    EXPECT_FALSE(isOpen("site0001", AppSystemInfoC::DEVICE_CF_CARD));
    EXPECT_TRUE(isOpen("other001", AppSystemInfoC::DEVICE_CF_CARD));
    // No helper holds other001, so the system's choice is its last use and clearing it closes the
    // job.
    system().ClearJobs();
    EXPECT_FALSE(isOpen("other001", AppSystemInfoC::DEVICE_CF_CARD));
}

// The walk lists the device's jobs of the kind once each; the counts add
// up the jobs of both devices that offer jobs.
TEST_F(JobHelperTest, TheJobsOfADeviceAreWalkedAndCounted)
{
    EXPECT_EQ(system().GetMeasJobCount(), 0u);
    createJob("a0000001", AppSystemInfoC::DEVICE_CF_CARD, u"A");
    createJob("b0000001", AppSystemInfoC::DEVICE_CF_CARD, u"B");
    createJob("c0000001", AppSystemInfoC::DEVICE_INTERNAL_MEMORY, u"C");
    // The flash job can be walked like the others but is left out of the counts below.
    createJob("d0000001", AppSystemInfoC::DEVICE_FLASH_MEMORY, u"D");

    const struct {
        AppSystemInfoC::eDevicesT device;
        long kind;
        std::vector<std::string> names;
    } cases[] = {{AppSystemInfoC::DEVICE_CF_CARD, 0, {"a0000001", "b0000001"}},
                 {AppSystemInfoC::DEVICE_INTERNAL_MEMORY, 0, {"c0000001"}},
                 {AppSystemInfoC::DEVICE_FLASH_MEMORY, 0, {"d0000001"}},
                 {AppSystemInfoC::DEVICE_CF_CARD, 1, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        ABL::JobHelperC helper;
        std::vector<std::string> names;
        ODM::DbDatabaseInfoC info;
        // The first call fixes device and kind, and the later ones only continue that walk, so a
        // helper can run one walk at a time.
        for (bool more = helper.GetFirstDatabaseInfo(c.device, c.kind, info); more;
             more = helper.GetNextDatabaseInfo(info)) {
            names.push_back(info.GetDatabaseName());
        }
        // The order of the walk is not promised, so the names are sorted before comparing.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names);
        // Asking again after the end keeps answering false, also when the walk was empty from the
        // start, as for kind 1.
        EXPECT_FALSE(helper.GetNextDatabaseInfo(info));
    }
    // Two jobs on the card and one in internal memory make 3; the flash job would have made it 4.
    // Both counts cover the same jobs, whether or not one is chosen for a usage.
    EXPECT_EQ(system().GetMeasJobCount(), 3u);
    EXPECT_EQ(system().GetDataJobCount(), 3u);

    ABL::JobHelperC helper;
    ODM::DbDatabaseInfoC info;
    EXPECT_FALSE(helper.GetFirstDatabaseInfo(static_cast<AppSystemInfoC::eDevicesT>(4), 0, info));
    EXPECT_FALSE(system().GetLastJobError().empty());
}

// A job named by its database name or its job name becomes the system's
// job of a usage once it is open; a job that is not there leaves the
// usage's job as it was.
TEST_F(JobHelperTest, AnActivatedJobIsOpenAndARefusedOneChangesNothing)
{
    createJob("site0001", AppSystemInfoC::DEVICE_CF_CARD, u"Site A");
    createJob("base0001", AppSystemInfoC::DEVICE_INTERNAL_MEMORY, u"Base");
    using ActivateT = bool (AppSystemInfoC::*)(const ODM::DbDatabaseInfoC&, AppSystemInfoC::eDevicesT);
    using DatabaseT = ODM::DbDatabaseC* (AppSystemInfoC::*)(bool);
    // Pointers to member functions let the same cases run for each usage, so the three must behave
    // alike.
    const struct {
        const char* usage;
        ActivateT activate;
        DatabaseT database;
    } usages[] = {{"measurement", &AppSystemInfoC::ActivateMeasJob, &AppSystemInfoC::GetMeasJobDatabase},
                  {"data", &AppSystemInfoC::ActivateDataJob, &AppSystemInfoC::GetDataJobDatabase},
                  {"DTM", &AppSystemInfoC::ActivateDTMJob, &AppSystemInfoC::GetDTMJobDatabase}};
    // The rows build on each other and must keep their order. Row two chooses base0001, the three
    // refused rows after it must leave that choice alone, and row six replaces it with site0001.
    // The last row activates the job that is already chosen, which must not close it on the way.
    const struct {
        const char* database;
        const char16_t* job;
        AppSystemInfoC::eDevicesT device;
        bool activated;
        const char* chosen; // the usage's job afterwards
    } cases[] = {{"site0001", nullptr, AppSystemInfoC::DEVICE_CF_CARD, true, "site0001"},
                 {nullptr, u"Base", AppSystemInfoC::DEVICE_INTERNAL_MEMORY, true, "base0001"},
                 {nullptr, u"Site A", AppSystemInfoC::DEVICE_INTERNAL_MEMORY, false, "base0001"},
                 {"gone0001", nullptr, AppSystemInfoC::DEVICE_CF_CARD, false, "base0001"},
                 {nullptr, nullptr, AppSystemInfoC::DEVICE_CF_CARD, false, "base0001"},
                 {nullptr, u"Site A", AppSystemInfoC::DEVICE_CF_CARD, true, "site0001"},
                 {"site0001", nullptr, AppSystemInfoC::DEVICE_CF_CARD, true, "site0001"}};
    for (const auto& u : usages) {
        // Clearing first drops the site0001 left by the usage before, so the open check after the
        // rows speaks for this usage alone.
        system().ClearJobs();
        for (const auto& c : cases) {
            // A std::string must not be built from a null pointer, so rows without a database name
            // get a fixed label.
            SCOPED_TRACE(std::string(u.usage) + " " + (c.database != nullptr ? c.database : "by job name"));
            ODM::DbDatabaseInfoC info;
            info.SetDatabaseName(c.database);
            info.SetJobName(c.job);
            EXPECT_EQ((system().*u.activate)(info, c.device), c.activated);
            EXPECT_EQ(nameOf((system().*u.database)(false)), c.chosen);
        }
        // The job left behind is closed; the chosen one stayed open.
        EXPECT_FALSE(isOpen("base0001", AppSystemInfoC::DEVICE_INTERNAL_MEMORY));
        EXPECT_TRUE(isOpen("site0001", AppSystemInfoC::DEVICE_CF_CARD));
    }
    // DTM ran last, and its last row gave only the database name, yet the info also carries the
    // job name.
    EXPECT_EQ(std::u16string(system().GetDTMJobDbInfo().GetJobName()), u"Site A");
    EXPECT_EQ(system().GetDTMJobDevice(), AppSystemInfoC::DEVICE_CF_CARD);
}

// A helper attached to one of the system's jobs is one of its users; one
// attached to a database of another maker only hands it on.
TEST_F(JobHelperTest, AHelperAttachedToADatabaseHoldsOnlyTheSystemsJobs)
{
    system().SetMeasJob(createJob("site0001", AppSystemInfoC::DEVICE_INTERNAL_MEMORY, u"Site A"),
                        AppSystemInfoC::DEVICE_INTERNAL_MEMORY);
    ODM::DbDatabaseC* site = system().GetMeasJobDatabase(false);
    ASSERT_NE(site, nullptr);
    {
        ABL::JobHelperC attached(site);
        EXPECT_EQ(attached.GetDatabase(), site);
        EXPECT_STREQ(attached.GetDatabaseInfo().GetDatabaseName(), "site0001");
        EXPECT_EQ(attached.GetDatabaseDevice(), AppSystemInfoC::DEVICE_INTERNAL_MEMORY);
        // The system drops its use here, and only the attached helper still keeps the job open.
        system().ClearJobs();
        EXPECT_TRUE(isOpen("site0001", AppSystemInfoC::DEVICE_INTERNAL_MEMORY));
    }
    EXPECT_FALSE(isOpen("site0001", AppSystemInfoC::DEVICE_INTERNAL_MEMORY));

    createJob("own00001", AppSystemInfoC::DEVICE_CF_CARD);
    // The connection is declared before the database that uses it, so it is destroyed after it. It
    // has to be connected to the card's directory before the database is opened by name.
    ODM::DbConnectionC connection;
    ASSERT_TRUE(connection.SelectStorageType(nullptr));
    connection.Connect(system().GetDatabasePath(AppSystemInfoC::DEVICE_CF_CARD, 0).c_str());
    ODM::DbDatabaseC own("own00001");
    own.UseConnection(&connection);
    own.Open("own00001", ODM::AS_Read_Write);
    {
        ABL::JobHelperC attached(&own);
        EXPECT_EQ(attached.GetDatabase(), &own);
        // The name is available here too, although the system did not open this database.
        EXPECT_STREQ(attached.GetDatabaseInfo().GetDatabaseName(), "own00001");
        attached.Close();
        EXPECT_EQ(attached.GetDatabase(), nullptr);
    }
    // Neither Close nor the helper's end touched the database, which stays with the code that
    // opened it.
    EXPECT_EQ(own.GetAccessStatus(), ODM::AS_Read_Write);
    // Attaching to null is allowed and gives a helper that holds nothing.
    ABL::JobHelperC none(nullptr);
    EXPECT_EQ(none.GetDatabase(), nullptr);
}

} // namespace
