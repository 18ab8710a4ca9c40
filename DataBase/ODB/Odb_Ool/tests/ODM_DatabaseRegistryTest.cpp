/*
 * Checks how the registry hands out entries for databases, counts their holders and drops them. A
 * DatabaseRefC or ObjectIdC adds to an entry's use count; when a database goes, its entry is
 * marked gone and stays until a purge finds it without holders. The table of scenarios runs
 * through one parameterized test, and separate tests follow for the purge and for counting on
 * several threads. The registry is a shared instance, so the tests delete it before and after they
 * use it.
 */
#include "ODB/Odb_Ool/ODM_DatabaseRegistry.h"
#include "ODB/Odb_Ool/ODM_DatabaseRegistryEntry.h"
#include "ODB/Odb_Ool/ODM_ObjectId.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <latch>
#include <ostream>
#include <thread>
#include <vector>

namespace {

using ODM::DatabaseRefC;
using ODM::DatabaseRegistryC;
using ODM::DatabaseRegistryEntryC;
using ODM::ObjectIdC;

// The registry keys its entries by the database object's address and never
// reaches through it: these cells stand in for database objects.
std::array<char, 4> g_databaseCells;
ODM::d_DatabaseC* standInDatabase(std::size_t which)
{
    return reinterpret_cast<ODM::d_DatabaseC*>(&g_databaseCells.at(which));
}

// What a database object's destructor does to the registry.
void destroyStandIn(DatabaseRefC& ownHold, std::size_t which)
{
    // The database's own hold has to go before the purge; still counted, it would keep the entry
    // from being removed.
    ownHold.release();
    DatabaseRegistryC::getInstance()->markGone(standInDatabase(which));
    DatabaseRegistryC::getInstance()->purge(true);
}

// A gone entry has no database any more, so a search for null finds one if it is still there. It
// does not tell which entry was found.
bool goneEntryKept()
{
    return DatabaseRegistryC::getInstance()->find(nullptr) != nullptr;
}

// What a scenario leaves of the entry it watches.
struct RegistryOutcomeT {
    uint16_t id;
    uint32_t useCount;
    int32_t state;
    bool hasDatabase;
    bool goneEntryKept;
};

bool operator==(const RegistryOutcomeT& a, const RegistryOutcomeT& b)
{
    return a.id == b.id && a.useCount == b.useCount && a.state == b.state && a.hasDatabase == b.hasDatabase &&
           a.goneEntryKept == b.goneEntryKept;
}

std::ostream& operator<<(std::ostream& out, const RegistryOutcomeT& o)
{
    return out << "{id " << o.id << ", uses " << o.useCount << ", state " << o.state << ", database "
               << o.hasDatabase << ", gone entry kept " << o.goneEntryKept << "}";
}

// The holds a scenario makes, alive until its outcome has been read.
struct RegistryScenarioT {
    // A ninth hold would make the vector reallocate and leave the references given out by
    // `registerStandIn` dangling.
    RegistryScenarioT() { holds.reserve(8); }  // the scenarios keep references to their holds

    std::vector<DatabaseRefC> holds;
    DatabaseRefC& registerStandIn(std::size_t which)
    {
        return holds.emplace_back(DatabaseRegistryC::getInstance()->registerDatabase(standInDatabase(which)));
    }
};

struct RegistryCaseT {
    const char* what;
    // Returns the entry to look at; the outcome counts its uses without the
    // hold the test keeps while it looks.
    std::function<DatabaseRefC(RegistryScenarioT&)> run;
    RegistryOutcomeT expected;
};

class DatabaseRegistryTest : public ::testing::TestWithParam<RegistryCaseT> {
protected:
    // Each case counts its entries from 1.
    void SetUp() override { DatabaseRegistryC::deleteInstance(); }
    void TearDown() override { DatabaseRegistryC::deleteInstance(); }
};

// The expected values stand in the order id, uses, state, database, gone entry kept. For example
// {1, 0, 2, false, true} is entry 1, held by nothing but the test's own look, gone, without a
// database and still found.
const RegistryCaseT kRegistryCases[] = {
    {"the first database gets id 1, state 0, one holder",
     [](RegistryScenarioT& s) { return s.registerStandIn(0); }, {1, 1, 0, true, false}},
    {"the second database gets id 2",
     [](RegistryScenarioT& s) {
         s.registerStandIn(0);
         return s.registerStandIn(1);
     },
     {2, 1, 0, true, false}},
    {"registering one database twice gives one entry and raises the counter once",
     [](RegistryScenarioT& s) {
         const DatabaseRefC first = s.registerStandIn(0);
         EXPECT_EQ(s.registerStandIn(0), first);
         // Id 2 here shows that the second registration of cell 0 used up no id.
         return s.registerStandIn(1);
     },
     {2, 1, 0, true, false}},
    {"a null database gets a null reference and no entry",
     [](RegistryScenarioT& s) {
         EXPECT_TRUE(DatabaseRegistryC::getInstance()->registerDatabase(nullptr).is_null());
         return s.registerStandIn(0);
     },
     {1, 1, 0, true, false}},
    {"an unknown or null database's state change is ignored; a known one is kept",
     [](RegistryScenarioT& s) {
         const DatabaseRefC watched = s.registerStandIn(0);
         // Cell 1 was never registered, so neither this call nor the one with null may touch the
         // entry of cell 0.
         DatabaseRegistryC::getInstance()->setState(standInDatabase(1), DatabaseRegistryEntryC::Gone);
         DatabaseRegistryC::getInstance()->setState(nullptr, DatabaseRegistryEntryC::Gone);
         DatabaseRegistryC::getInstance()->setState(standInDatabase(0), DatabaseRegistryEntryC::Open);
         return watched;
     },
     {1, 1, 1, true, false}},
    {"a database gone while an id holds its entry: state 2, no database, kept by the purge",
     [](RegistryScenarioT& s) {
         DatabaseRefC& own = s.registerStandIn(0);
         const DatabaseRefC watched = own;
         // The temporary ObjectIdC ends with this statement; the reference taken from it stays in
         // `holds` and is the one use expected after `own` is released.
         s.holds.emplace_back(ObjectIdC(own, ODM::DCI_Application, 7).get_database_ref());
         destroyStandIn(own, 0);
         EXPECT_EQ(watched.get_database(), nullptr);
         return watched;
     },
     {1, 1, 2, false, true}},
    {"setting a gone entry open leaves it gone",
     [](RegistryScenarioT& s) {
         DatabaseRefC& own = s.registerStandIn(0);
         const DatabaseRefC watched = own;
         destroyStandIn(own, 0);
         // State 2 is final: the entry is reached through `watched`, asked to open, and still
         // reports gone.
         watched.get_entry()->setState(DatabaseRegistryEntryC::Open);
         return watched;
     },
     {1, 0, 2, false, true}},
};

TEST_P(DatabaseRegistryTest, EntryAfterScenario)
{
    const RegistryCaseT& c = GetParam();
    SCOPED_TRACE(c.what);
    RegistryScenarioT scenario;
    const DatabaseRefC watched = c.run(scenario);
    const DatabaseRegistryEntryC* entry = watched.get_entry();
    ASSERT_NE(entry, nullptr);
    // `watched` is itself a holder, so one is taken off: in the first scenario the count is 2 and
    // the outcome 1.
    EXPECT_EQ((RegistryOutcomeT{entry->getId(), entry->getUseCount() - 1, entry->getState(),
                                entry->getDatabase() != nullptr, goneEntryKept()}),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DatabaseRegistryTest, ::testing::ValuesIn(kRegistryCases));

TEST(DatabaseRegistryPurgeTest, EntryWithoutHoldersGoesWithItsDatabase)
{
    DatabaseRegistryC::deleteInstance();
    DatabaseRefC own = DatabaseRegistryC::getInstance()->registerDatabase(standInDatabase(0));
    ASSERT_NE(DatabaseRegistryC::getInstance()->find(standInDatabase(0)), nullptr);
    // No id or other reference is left once `own` is released, so the purge in this call removes
    // the entry.
    destroyStandIn(own, 0);
    EXPECT_EQ(DatabaseRegistryC::getInstance()->find(standInDatabase(0)), nullptr);
    EXPECT_FALSE(goneEntryKept());
    DatabaseRegistryC::deleteInstance();
}

TEST(DatabaseRegistryPurgeTest, GoneEntryGoesWithThePurgeAfterItsLastHolder)
{
    DatabaseRegistryC::deleteInstance();
    DatabaseRefC own = DatabaseRegistryC::getInstance()->registerDatabase(standInDatabase(0));
    ObjectIdC id(own, ODM::DCI_Application, 7);
    destroyStandIn(own, 0);
    ASSERT_TRUE(goneEntryKept());
    id.clear();
    EXPECT_TRUE(goneEntryKept()) << "no purge has run since";
    DatabaseRefC next = DatabaseRegistryC::getInstance()->registerDatabase(standInDatabase(1));
    destroyStandIn(next, 1);
    EXPECT_FALSE(goneEntryKept());
    DatabaseRegistryC::deleteInstance();
}

// Ids of one database copied and dropped on several tasks at once: every
// copy is counted (past the 65535 a 16-bit count held), and the entry stays
// until the last copy is gone.
TEST(DatabaseRegistryUseCountTest, SeventyThousandIdsOnSeveralThreadsKeepTheEntry)
{
    DatabaseRegistryC::deleteInstance();
    constexpr uint32_t kThreads = 4;
    constexpr uint32_t kIdsPerThread = 17500;
    DatabaseRefC own = DatabaseRegistryC::getInstance()->registerDatabase(standInDatabase(0));
    ObjectIdC model(own, ODM::DCI_Application, 1);
    DatabaseRefC watched = own;
    // Three holders at this point: `own`, `model` and `watched`.
    const uint32_t before = watched.get_entry()->getUseCount();

    // `copied` tells the main thread that all copies exist, and `mayDrop` keeps them alive until
    // it has looked at the count and the gone entry.
    std::latch copied(kThreads);
    std::latch mayDrop(1);
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            std::vector<ObjectIdC> ids;
            ids.reserve(kIdsPerThread);
            for (uint32_t i = 0; i < kIdsPerThread; ++i) {
                ids.push_back(model);
            }
            copied.count_down();
            mayDrop.wait();
        });
    }
    copied.wait();
    // Four threads with 17500 ids each add 70000 to the three, which gives 70003.
    EXPECT_EQ(watched.get_entry()->getUseCount(), before + kThreads * kIdsPerThread);
    destroyStandIn(own, 0);  // the ids keep the entry
    EXPECT_EQ(watched.get_state(), DatabaseRegistryEntryC::Gone);
    EXPECT_TRUE(goneEntryKept());
    mayDrop.count_down();
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(watched.get_entry()->getUseCount(), before - 1) << "the database object's hold went with it";
    DatabaseRefC purging = DatabaseRegistryC::getInstance()->registerDatabase(standInDatabase(1));
    destroyStandIn(purging, 1);
    EXPECT_TRUE(goneEntryKept()) << "two holders are left";
    // With `model` and `watched` let go the count is zero, but the entry needs one more purge, so
    // cell 1 is registered and destroyed again.
    model.clear();
    watched.release();
    purging = DatabaseRegistryC::getInstance()->registerDatabase(standInDatabase(1));
    destroyStandIn(purging, 1);
    EXPECT_FALSE(goneEntryKept());
    DatabaseRegistryC::deleteInstance();
}

} // namespace
