/*
 * Checks how object ids compare, when they count as null or transient, and how they hold the
 * registry entry of their database. The fixture registers two databases, so a test can mix ids of
 * both. Ownership is observed through the use count of an entry: a test reads it first, then lets
 * ids be built, copied, moved, cleared or destroyed, and expects exact differences from that
 * reading.
 */
#include "ODB/Odb_Ool/ODM_DatabaseRegistry.h"
#include "ODB/Odb_Ool/ODM_DatabaseRegistryEntry.h"
#include "ODB/Odb_Ool/ODM_ObjectId.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace {

using ODM::DatabaseRefC;
using ODM::DatabaseRegistryC;
using ODM::ObjectIdC;

// Two registry entries for two stand-in database objects (the registry
// only keys by their address).
class ObjectIdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_first = DatabaseRegistryC::getInstance()->registerDatabase(standIn(0));
        m_second = DatabaseRegistryC::getInstance()->registerDatabase(standIn(1));
    }
    void TearDown() override
    {
        // The entries are marked gone first, then the fixture gives up its own two holds, and the
        // purge comes last, when neither member holds an entry any more.
        for (std::size_t which : {0u, 1u}) {
            DatabaseRegistryC::getInstance()->markGone(standIn(which));
        }
        m_first.release();
        m_second.release();
        DatabaseRegistryC::getInstance()->purge(true);
    }
    // Two neighbouring chars give two distinct non-null addresses; `at` throws for an index above
    // 1.
    ODM::d_DatabaseC* standIn(std::size_t which) { return reinterpret_cast<ODM::d_DatabaseC*>(&m_cells.at(which)); }

    std::array<char, 2> m_cells{};
    DatabaseRefC m_first;
    DatabaseRefC m_second;
};

TEST_F(ObjectIdTest, ComparisonsAndDatabaseCompatibility)
{
    // A default-made reference belongs to no database, which is what makes the ids built from it
    // transient.
    const DatabaseRefC transient;
    struct CaseT {
        const char* what;
        ObjectIdC a, b;
        bool equal, compatible, aBeforeB;
    };
    // Where the databases differ, the expected order is taken from the references themselves, as
    // the test cannot know which sorts first. The last two rows pin signedness: class id -1 comes
    // before DCI_Job although its unique id 9 is above 1, and 0x80000000 comes after 5, while read
    // as signed it would be negative.
    const CaseT cases[] = {
        {"same database, class and number", {m_first, ODM::DCI_Job, 5}, {m_first, ODM::DCI_Job, 5}, true, true, false},
        {"only the database differs", {m_first, ODM::DCI_Job, 5}, {m_second, ODM::DCI_Job, 5}, false, false,
         m_first < m_second},
        {"one of them transient", {transient, ODM::DCI_Job, 5}, {m_second, ODM::DCI_Job, 5}, false, true,
         transient < m_second},
        {"both transient", {transient, ODM::DCI_Job, 5}, {transient, ODM::DCI_Job, 6}, false, true, true},
        {"class ids compare as signed numbers", {m_first, ODM::DomainClassIDEnumT{-1}, 9}, {m_first, ODM::DCI_Job, 1},
         false, true, true},
        {"unique ids compare as unsigned numbers", {m_first, ODM::DCI_Job, 5}, {m_first, ODM::DCI_Job, 0x80000000u},
         false, true, true},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
        EXPECT_EQ(c.a.is_compatible_database(c.b), c.compatible);
        // Compatibility has to hold in both directions, whichever side is transient.
        EXPECT_EQ(c.b.is_compatible_database(c.a), c.compatible);
        EXPECT_EQ(c.a < c.b, c.aBeforeB);
        // Two ids may never each come before the other, or sorted containers of ids would break.
        EXPECT_FALSE(c.a < c.b && c.b < c.a);
    }
}

TEST_F(ObjectIdTest, DefaultAndClearedIdsAreNullAndTransient)
{
    const ObjectIdC none;
    EXPECT_TRUE(none.is_null());
    EXPECT_TRUE(none.is_transient());
    EXPECT_TRUE(none.has_class_id(ODM::DCI_None));

    ObjectIdC id(m_first, ODM::DCI_Feature, 12);
    EXPECT_FALSE(id.is_null());
    EXPECT_FALSE(id.is_transient());
    EXPECT_EQ(id.get_database_ref(), m_first);
    // Read while `id` still has its hold, so clearing must bring it down by exactly one.
    const uint32_t heldBefore = m_first.get_entry()->getUseCount();
    id.clear();
    EXPECT_TRUE(id.is_null());
    EXPECT_TRUE(id.is_transient());
    EXPECT_EQ(id.get_class_id(), ODM::DCI_None);
    EXPECT_EQ(m_first.get_entry()->getUseCount(), heldBefore - 1) << "clearing lets the entry go";
}

TEST_F(ObjectIdTest, CopiesAndAssignmentsCountTheirHolds)
{
    const uint32_t base = m_first.get_entry()->getUseCount();
    {
        ObjectIdC a(m_first, ODM::DCI_Job, 1);
        ObjectIdC b = a;
        ObjectIdC c(m_second, ODM::DCI_Job, 2);
        EXPECT_EQ(m_first.get_entry()->getUseCount(), base + 2);
        // `c` swaps its hold on the second entry for one on the first: a, b and c now make base +
        // 3.
        c = a;
        EXPECT_EQ(m_first.get_entry()->getUseCount(), base + 3);
        // Neither self-assignment nor assigning an equal id may change the count, or an entry
        // could be let go while still in use.
        c = std::as_const(c); // assigned to itself
        b = a;
        EXPECT_EQ(m_first.get_entry()->getUseCount(), base + 3);
    }
    EXPECT_EQ(m_first.get_entry()->getUseCount(), base);

    DatabaseRefC none;
    none.release();
    EXPECT_EQ(none.get_state(), 2) << "a null holder counts as gone";
    EXPECT_EQ(none.get_database(), nullptr);
}

// A move hands the hold over: the count stays, the source is the null id
// (or the null holder), and a move onto an id of another database lets
// that one go.
TEST_F(ObjectIdTest, MovesHandTheirHoldOverAndLeaveTheNullId)
{
    const uint32_t first = m_first.get_entry()->getUseCount();
    const uint32_t second = m_second.get_entry()->getUseCount();
    {
        ObjectIdC a(m_first, ODM::DCI_Job, 7);
        ObjectIdC b(std::move(a));
        EXPECT_EQ(m_first.get_entry()->getUseCount(), first + 1);
        EXPECT_TRUE(a.is_null());
        EXPECT_TRUE(a.is_transient());
        EXPECT_TRUE(a.has_class_id(ODM::DCI_None));
        // The temporary on the right takes a hold too, but it is gone at the end of this statement
        // and does not disturb the later counts.
        EXPECT_EQ(b, ObjectIdC(m_first, ODM::DCI_Job, 7));

        ObjectIdC c(m_second, ODM::DCI_Feature, 3);
        c = std::move(b);
        EXPECT_EQ(m_first.get_entry()->getUseCount(), first + 1);
        EXPECT_EQ(m_second.get_entry()->getUseCount(), second) << "the id moved onto let its database go";
        EXPECT_TRUE(b.is_null() && b.is_transient());
        // The reference makes source and target the same object; the id must survive and keep its
        // single hold.
        ObjectIdC& itself = c;
        c = std::move(itself);
        EXPECT_EQ(c, ObjectIdC(m_first, ODM::DCI_Job, 7));
        EXPECT_EQ(m_first.get_entry()->getUseCount(), first + 1);

        DatabaseRefC holder(m_second);
        DatabaseRefC taken(std::move(holder));
        EXPECT_TRUE(holder.is_null());
        EXPECT_EQ(taken, m_second);
        EXPECT_EQ(m_second.get_entry()->getUseCount(), second + 1);
        // The source is already null here, so the move only empties `taken` and gives back its
        // hold on the second entry.
        taken = std::move(holder);
        EXPECT_TRUE(taken.is_null());
        EXPECT_EQ(m_second.get_entry()->getUseCount(), second);
    }
    EXPECT_EQ(m_first.get_entry()->getUseCount(), first);
    EXPECT_EQ(m_second.get_entry()->getUseCount(), second);
}

} // namespace
