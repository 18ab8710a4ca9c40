// The list of a device's jobs of one kind and sub kind, as a job line or
// a job table shows it.
#include "appframe/ABL_DatabaseListIterator.h"

#include "AblJobFixture.h"
#include "Api/ODM_DbError.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using ABL::AppSystemInfoC;
using ABL::DatabaseListIteratorC;
using DatabaseListIteratorTest = ABL::TEST::JobFixture;

// Checks the job list iterator directly, without a screen: what it lists for a device and sub
// kind, how it searches, and what becomes of its place on a copy, a refresh or a change of device.
// Jobs are created through the fixture with one of these sub kinds, and an iterator built with the
// same number must find them. The order of the jobs is not taken for granted, so names are sorted
// before a comparison or read from the list first.
constexpr long c_projects = 6;
constexpr long c_roads = 1;

// The job names in list order, from the first element on.
std::vector<std::u16string> namesOf(DatabaseListIteratorC& list)
{
    std::vector<std::u16string> names;
    // The loop below reads an element before it tries to advance, so an empty list would otherwise
    // yield one empty name instead of none.
    if (list.GetItemCount() == 0) {
        return names;
    }
    // Goes back to the first element, since an earlier search may have left the list further on.
    list.Reset(false);
    do {
        names.emplace_back(list.GetElementStr().View());
    } while (list.Advance());
    return names;
}

TEST_F(DatabaseListIteratorTest, ListsTheJobsOfItsSubKindOnItsDevice)
{
    createJob("p0000001", AppSystemInfoC::DEVICE_CF_CARD, u"North", c_projects);
    createJob("r0000001", AppSystemInfoC::DEVICE_CF_CARD, u"Road 7", c_roads);
    createJob("p0000002", AppSystemInfoC::DEVICE_CF_CARD, u"Northeast", c_projects);
    createJob("p0000003", AppSystemInfoC::DEVICE_INTERNAL_MEMORY, u"South", c_projects);

    const struct {
        AppSystemInfoC::eDevicesT device;
        long subKind;
        std::vector<std::u16string> names;
    } cases[] = {{AppSystemInfoC::DEVICE_CF_CARD, c_projects, {u"North", u"Northeast"}},
                 {AppSystemInfoC::DEVICE_CF_CARD, c_roads, {u"Road 7"}},
                 {AppSystemInfoC::DEVICE_INTERNAL_MEMORY, c_projects, {u"South"}},
                 {AppSystemInfoC::DEVICE_INTERNAL_MEMORY, c_roads, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << "/" << c.subKind);
        // The device and the sub kind both have to match: of the four jobs, North and Northeast
        // remain for projects on the card, and none for roads in internal memory.
        DatabaseListIteratorC list(c.device, 0, c.subKind);
        std::vector<std::u16string> names = namesOf(list);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(list.GetItemCount(), c.names.size());
        EXPECT_EQ(list.IsEmpty(), c.names.empty());
    }

    DatabaseListIteratorC list(AppSystemInfoC::DEVICE_CF_CARD, 0, c_projects);
    // With false the whole name must match, so the later search for "North" finds p0000001 and
    // does not stop at Northeast.
    EXPECT_TRUE(list.Search(u"Northeast", false));
    EXPECT_STREQ(list.GetDbDatabaseInfo().GetDatabaseName(), "p0000002");
    EXPECT_EQ(list.GetUniqueStr().View(), u"p0000002");
    EXPECT_TRUE(list.Search(u"North", false));
    EXPECT_STREQ(list.GetDbDatabaseInfo().GetDatabaseName(), "p0000001");
    // A whole-name search respects the case of the letters.
    EXPECT_FALSE(list.Search(u"north", false));
    // This job is on the same card but has the other sub kind, so it is not in the list.
    EXPECT_FALSE(list.Search(u"Road 7", false));
    // The two failed searches have not moved the list from North.
    EXPECT_STREQ(list.GetDbDatabaseInfo().GetDatabaseName(), "p0000001");
    // With true the beginning of a name is enough: "Northe" fits Northeast but not North.
    EXPECT_TRUE(list.Search(u"Northe", true));
    EXPECT_STREQ(list.GetDbDatabaseInfo().GetDatabaseName(), "p0000002");
    // Takes the list back to its start; otherwise it would already stand on the job that the next
    // search has to find.
    list.Reset(false);
    // Unlike the whole-name search, the search by beginning ignores case.
    EXPECT_TRUE(list.Search(u"NORTHE", true));
    EXPECT_STREQ(list.GetDbDatabaseInfo().GetDatabaseName(), "p0000002");
    // A text longer than the name is no match, and the list stays on p0000002, where the copy
    // below is taken.
    EXPECT_FALSE(list.Search(u"Northeastern", true));

    // A copy stands where the list stood and moves on its own.
    std::unique_ptr<GUI::ListIteratorC> copy(list.Clone());
    EXPECT_EQ(copy->GetUniqueStr().View(), u"p0000002");
    list.Reset(false);
    EXPECT_EQ(copy->GetUniqueStr().View(), u"p0000002");

    // Changing the device also changes the jobs listed, without a call of Refresh().
    list.SetDevice(AppSystemInfoC::DEVICE_INTERNAL_MEMORY);
    EXPECT_EQ(list.GetDevice(), AppSystemInfoC::DEVICE_INTERNAL_MEMORY);
    EXPECT_EQ(namesOf(list), std::vector<std::u16string>{u"South"});
}

// A refresh reads the jobs again and stays on the job it stood on; a list
// of no jobs answers empty texts and an empty description.
TEST_F(DatabaseListIteratorTest, ARefreshSeesNewJobsAndKeepsItsPlace)
{
    // Built before any job exists, so the calls that follow meet a list without a current element.
    DatabaseListIteratorC list(AppSystemInfoC::DEVICE_CF_CARD, 0, c_projects);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_TRUE(list.GetElementStr().IsEmpty());
    EXPECT_STREQ(list.GetDbDatabaseInfo().GetDatabaseName(), "");
    EXPECT_FALSE(list.Advance());
    EXPECT_FALSE(list.StepBack());

    createJob("p0000002", AppSystemInfoC::DEVICE_CF_CARD, u"Second", c_projects);
    // A new job is counted after a refresh; the list now stands on its single job, Second.
    list.Refresh();
    ASSERT_EQ(list.GetItemCount(), 1);
    createJob("p0000001", AppSystemInfoC::DEVICE_CF_CARD, u"First", c_projects);
    createJob("p0000003", AppSystemInfoC::DEVICE_CF_CARD, u"Third", c_projects);
    list.Refresh();
    EXPECT_EQ(list.GetItemCount(), 3);
    // The place is kept by job and not by row number: First and Third have database names on
    // either side of p0000002, yet the list still stands on Second.
    EXPECT_EQ(list.GetElementStr().View(), u"Second");
    // Goes to the other end. The name there is read instead of written down, because the test does
    // not fix the order.
    list.Reset(true);
    const std::u16string last(list.GetElementStr().View());
    createJob("p0000004", AppSystemInfoC::DEVICE_CF_CARD, u"Fourth", c_projects);
    list.Refresh();
    EXPECT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(list.GetElementStr().View(), last);
    // Shows that the refresh did not simply fall back to the first element, where the kept name
    // would be a coincidence.
    EXPECT_FALSE(list.IsAtBegin());
}

// The job record of the current job reads the same whether the job was
// closed or is the system's open measurement job.
TEST_F(DatabaseListIteratorTest, TheCurrentJobsRecordIsRead)
{
    const ODM::DbDatabaseInfoC info = createJob("p0000001", AppSystemInfoC::DEVICE_CF_CARD, u"North", c_projects);
    DatabaseListIteratorC list(AppSystemInfoC::DEVICE_CF_CARD, 0, c_projects);
    ASSERT_TRUE(list.Search(u"North", false));
    EXPECT_EQ(std::u16string(list.GetDbJob().GetName()), u"North");
    // The job was closed before its record was read, and it must be closed again or still closed
    // afterwards.
    EXPECT_FALSE(isOpen("p0000001", AppSystemInfoC::DEVICE_CF_CARD));

    system().SetMeasJob(info, AppSystemInfoC::DEVICE_CF_CARD);
    // The address is kept so that the check after the reading can show that the system still has
    // the same open database.
    ODM::DbDatabaseC* open = system().GetMeasJobDatabase(false);
    ASSERT_NE(open, nullptr);
    ODM::DbJobC job = list.GetDbJob();
    EXPECT_EQ(std::u16string(job.GetName()), u"North");
    EXPECT_EQ(job.GetSubKind(), ODM::DbJobC::SubKindT(c_projects));
    EXPECT_EQ(system().GetMeasJobDatabase(false), open);
    // Reading the record must not close a database that the system is using.
    EXPECT_TRUE(isOpen("p0000001", AppSystemInfoC::DEVICE_CF_CARD));
}

} // namespace
