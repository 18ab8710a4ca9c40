// The exported mixed-log handles without a job's records: a log of no job
// is made and refuses to set an iterator up; a new iterator stands on
// nothing. (Walks over a real job select technical points, whose records
// the storage cannot select yet.)
#include "Api/ODM_DbMixedLog.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

namespace {

using ODM::DbMixedLogC;
using ODM::DbMixedLogIteratorC;
using OdmTest::dbErrorOf;

TEST(DbMixedLogTest, ALogOfNoJobRefusesToSetUpAndANewIteratorStandsOnNothing)
{
    DbMixedLogIteratorC iterator;
    EXPECT_FALSE(iterator.Not_done());
    EXPECT_EQ(DbMixedLogIteratorC::IT_None, iterator.GetTypeOfCurrentItem());
    EXPECT_TRUE(iterator.GetCreatorApplication().IsNull());
    EXPECT_EQ(20010u, dbErrorOf([&] { iterator.Advance(); }));
    EXPECT_EQ(20010u, dbErrorOf([&] { (void)iterator.GetCurrentFeature(); }));
    const DbMixedLogC unbound(nullptr);
    EXPECT_EQ(20033u, dbErrorOf([&] { unbound.SetupIterator(iterator, true, ODM::SO_Ascending, false, nullptr); }));
    EXPECT_EQ(20033u, dbErrorOf([&] {
                  unbound.SelectByApplication(ODM::DbApplicationRefC(), iterator, false, ODM::SO_Descending, true,
                                              nullptr);
              }));
    // A copy of an iterator never set up is one too.
    DbMixedLogIteratorC copy(iterator);
    EXPECT_FALSE(copy.Not_done());
}

}  // namespace
