// The project and road job information in the result block of a real
// project's first application record: each other's keys kept, the
// defaults of missing keys (device 2, no set-out -1), the key numbers.
#include "RoadJob.h"

#include "WYM_DbProjectInfo.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbVariant.h"

#include <gtest/gtest.h>

namespace WymProjectInfoTests {

using namespace WYM;

using ProjectInfoTest = WymTest::RoadJobFixture;

// Two accessors, one for the road job and one for the project, write their keys into the result
// block of a single application record. The first transaction checks the defaults before the
// values are set and then commits; a second one attaches fresh accessors to the same record and
// reads everything back. The record must exist before an accessor is attached to it.
TEST_F(ProjectInfoTest, ProjectAndRoadJobInformationShareTheBlock)
{
    Begin();
    ODM::DbApplicationC source(u"ApplRoads", ODM::DbApplicationC::ApplDomainKindT{3}, 10040);
    ODM::DbApplicationC* application = ODM::DbApplicationC::CreateApplication(m_database.get(), &source);
    // Taken before the commit because the second transaction reaches the record again through this
    // reference.
    const ODM::DbApplicationRefC stored(application);
    {
        DbRoadJobInfoAccessorC job;
        job.AttachApplResult(application);
        job.SetJobName(StringC(u"RoadA"));
        DbProjectInfoAccessorC project;
        project.AttachApplResult(application);
        // The road job name is already in the block here, so these defaults answer for single
        // missing keys and not for an empty block.
        EXPECT_EQ(DbProjectInfoAccessorC::DEFAULT_DEVICE, project.GetMeasJobDevice()) << "never written";
        EXPECT_EQ(-1, project.GetLastUsedSetout());
        EXPECT_EQ(2, static_cast<long>(job.GetJobDevice()));
        project.SetDataJobName(StringC(u"Data1"));
        project.SetDTMJobDevice(5);
        project.SetLastUsedSetout(506);
        job.SetJobDevice(static_cast<ABL::AppSystemInfoC::eDevicesT>(1));
    }
    m_transaction.Checkpoint();
    Commit();

    m_transaction.Begin(true, false);
    DbRoadJobInfoAccessorC job;
    job.AttachApplResult(stored.operator->());
    DbProjectInfoAccessorC project;
    project.AttachApplResult(stored.operator->());
    StringC name;
    job.GetJobName(name);
    EXPECT_EQ(StringC(u"RoadA"), name);
    EXPECT_EQ(1, static_cast<long>(job.GetJobDevice()));
    project.GetDataJobName(name);
    EXPECT_EQ(StringC(u"Data1"), name);
    // The variable still holds "Data1", so the getter has to empty it when the key was never
    // written.
    project.GetMeasJobName(name);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(5, project.GetDTMJobDevice());
    EXPECT_EQ(506, project.GetLastUsedSetout());
    EXPECT_EQ(0, project.GetLastUsedAppl());
    ODM::DbVariantC value;
    ASSERT_TRUE(job.GetVariant("_RoadJobDevice", value));
    EXPECT_EQ(5, static_cast<int>(value.GetValueType()));
    // EXPECT_STREQ tells null from an empty string: an index without a key must answer "".
    EXPECT_STREQ("", job.GetKeyName(2));
    EXPECT_STREQ("_RoadJobName", job.GetKeyName(0));
    m_transaction.Abort();
}

} // namespace WymProjectInfoTests
