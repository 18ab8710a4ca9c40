// The lists over a job's features of one type and over the job points of a
// multipoint, on a real job: the features of the type by id, searched,
// refreshed and deleted; the multipoint's points by their ids, inserted
// once, deleted, and their vertices updated with the enabled flag kept.
#include "appframe/ABL_GenericFeatureList.h"
#include "appframe/ABL_GeometryPointIterator.h"
#include "appframe/ABL_TransactionManager.h"

#include "AblJobFixture.h"
#include "AblPointStore.h"

#include "Api/ODM_DbFeature.h"
#include "GMP_Multipoint.h"

#include <gtest/gtest.h>

namespace {

using ABL::AppSystemInfoC;

// The fixture makes one job on the CF card the measuring job and hands its database to the tests
// as m_job, on which they build their lists.
class GenericFeatureListTest : public ABL::TEST::JobFixture {
protected:
    void SetUp() override
    {
        JobFixture::SetUp();
        // GetMeasJobDatabase answers for the job set here, so the job has to be set before m_job
        // is fetched.
        system().SetMeasJob(createJob("LISTS", AppSystemInfoC::DEVICE_CF_CARD), AppSystemInfoC::DEVICE_CF_CARD);
        m_job = system().GetMeasJobDatabase(false);
        ASSERT_NE(m_job, nullptr);
    }
    // Stores one feature in a transaction of its own and commits before returning, so a list built
    // or refreshed afterwards finds it.
    void Feature(const char16_t* id, unsigned char type)
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbFeatureC* feature = ODM::DbFeatureC::CreateFeature(m_job);
        feature->SetFeatureId(id);
        feature->SetFeatureType(type);
        transaction.Commit();
    }
    // Walks the list from its start and collects the names in list order. The loop begins with the
    // IsEmpty check, so no element is read from an empty list. The walk moves the list's own
    // position, so a caller that needs a certain element afterwards has to search for it.
    static std::vector<std::string> Names(ABL::GenericFeatureListIteratorC& list)
    {
        std::vector<std::string> names;
        list.Reset(false);
        for (bool more = !list.IsEmpty(); more; more = list.Advance()) {
            const StringC& name = list.GetElementStr();
            // Each character is narrowed to one char by itself, which is right for the ASCII names
            // used here; other characters would be mangled.
            names.emplace_back(name.View().begin(), name.View().end());
        }
        return names;
    }
    ODM::DbDatabaseC* m_job = nullptr;
};

TEST_F(GenericFeatureListTest, TheFeaturesOfOneTypeByIdSearchedRefreshedAndDeleted)
{
    // Stored out of alphabetical order, with one feature of type 1 among three of type 6, so that
    // Arch, Roof, Wall proves both the order and the filter.
    Feature(u"Wall", 6);
    Feature(u"Fence", 1);
    Feature(u"Arch", 6);
    Feature(u"Roof", 6);
    ABL::GenericFeatureListIteratorC list(6, m_job);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Arch", "Roof", "Wall"}));
    EXPECT_EQ(list.GetItemCount(), 3u);
    ASSERT_TRUE(list.Search(StringC(u"ro"), true)) << "a typed search ignores case";
    EXPECT_EQ(list.GetElementStr(), StringC(u"Roof"));
    EXPECT_FALSE(list.Search(StringC(u"Fence"), false)) << "another type";
    EXPECT_EQ(list.GetElementStr(), StringC(u"Roof")) << "unmoved";

    // Beam sorts between Arch and Roof and moves Roof from index 1 to 2. A refresh that kept the
    // index instead of the feature would now stand on Beam.
    Feature(u"Beam", 6);
    list.Refresh();
    EXPECT_EQ(list.GetElementStr(), StringC(u"Roof")) << "a refresh stays on its feature";
    EXPECT_EQ(list.GetItemCount(), 4u);
    ASSERT_TRUE(list.Delete());
    EXPECT_EQ(list.GetElementStr(), StringC(u"Wall")) << "stands on the one that followed";
    // A second list reads the job anew, so the deletion of Roof is seen in the database and not
    // just in the list that made it.
    ABL::GenericFeatureListIteratorC fresh(6, m_job);
    EXPECT_EQ(Names(fresh), (std::vector<std::string>{"Arch", "Beam", "Wall"})) << "deleted in the job";
    ABL::GenericFeatureListIteratorC none(9, m_job);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_FALSE(none.Delete());
    EXPECT_TRUE(none.GetCurrentFeatureRef().IsNull());
}

TEST_F(GenericFeatureListTest, TheJobPointsOfAMultipoint)
{
    // Stores a measurement under the id and fetches the reference of its point by the unique
    // number that returns.
    const auto point = [&](const char16_t* id, double lat) {
        const unsigned long unique =
            ABL::TEST::storeMeasurement(m_job, id, ABL::TEST::measuredAt(lat, 0.17, 400.0), lat);
        return ABL::TEST::pointOf(m_job, unique);
    };
    const ODM::DbTechnicalPointRefC a = point(u"A1", 0.8);
    const ODM::DbTechnicalPointRefC b = point(u"B2", 0.81);
    GMP::MultipointC points;
    // The list works on the multipoint through a pointer, so points is declared first and outlives
    // it.
    ABL::GeometryPointIteratorC list(&points, m_job);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetCurrentVertex(), nullptr);
    ASSERT_TRUE(list.InsertPoint(a));
    ASSERT_TRUE(list.InsertPoint(b));
    EXPECT_TRUE(list.CheckIfPointAlreadyInList(a));
    EXPECT_EQ(list.GetElementStr(), StringC(u"B2")) << "stands on the point inserted";
    EXPECT_TRUE(list.GetCurrentVertex()->IsEmpty()) << "no coordinates until the owner reads them";

    // An update keeps the enabled flag.
    ASSERT_TRUE(list.EnableCurrent(false));
    GMP::Point3DC vertex(1.0, 2.0, 3.0);
    // The new vertex takes the id of the one it replaces, so the entry still leads to the point B2
    // when the reference is followed below.
    vertex.SetID(list.GetCurrentVertex()->GetID());
    ASSERT_TRUE(list.SetCurrentVertex(vertex));
    EXPECT_FALSE(list.IsCurrentEnabled());
    EXPECT_DOUBLE_EQ(list.GetCurrentVertex()->GetY(), 2.0);
    {
        // Following the point reference reads from the job, so it happens between Begin and
        // Commit.
        ABL::TransactionManagerC reading;
        reading.Begin(false, true);
        EXPECT_EQ(list.GetCurrentPointRef()->GetUniqueId(), b->GetUniqueId());
        reading.Commit();
    }
    // The lower-case "a" finds A1, the first entry. Deleting it leaves B2 at the position, and
    // deleting that empties the list.
    ASSERT_TRUE(list.Search(StringC(u"a"), true));
    EXPECT_EQ(list.GetCurrentIndex(), 0);
    ASSERT_TRUE(list.Delete());
    EXPECT_EQ(list.GetElementStr(), StringC(u"B2"));
    EXPECT_FALSE(list.CheckIfPointAlreadyInList(a));
    ASSERT_TRUE(list.Delete());
    EXPECT_TRUE(list.IsEmpty());
}

} // namespace
