#include "ODB/Odb_Ool/ODM_DatabaseRegistry.h"
#include "ODB/Odb_Ool/ODM_DatabaseRegistryEntry.h"
#include "ODB/Odb_Ool/ODM_ObjectRegistry.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace {

using ODM::DatabaseRefC;
using ODM::DatabaseRegistryC;
using ODM::ObjectIdC;
using ODM::ObjectRegistryC;
using EntryT = ObjectRegistryC::EntryT;

// Two registry entries for two stand-in database objects (the database
// registry only keys by their address); the objects entered are stand-in
// addresses, never read.
class ObjectRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_databases[0] = DatabaseRegistryC::getInstance()->registerDatabase(standIn(0));
        m_databases[1] = DatabaseRegistryC::getInstance()->registerDatabase(standIn(1));
    }
    void TearDown() override
    {
        for (std::size_t which : {0u, 1u}) {
            DatabaseRegistryC::getInstance()->markGone(standIn(which));
            m_databases[which].release();
        }
        DatabaseRegistryC::getInstance()->purge(true);
    }
    ODM::d_DatabaseC* standIn(std::size_t which) { return reinterpret_cast<ODM::d_DatabaseC*>(&m_cells.at(which)); }
    ODM::d_ObjectC* object(std::size_t n) { return reinterpret_cast<ODM::d_ObjectC*>(&m_objects.at(n)); }

    // What a walk over the registry sees, each entry once.
    static std::map<ObjectIdC, EntryT*> walk(const ObjectRegistryC& registry)
    {
        std::map<ObjectIdC, EntryT*> seen;
        for (EntryT& entry : registry) {
            EXPECT_TRUE(seen.emplace(entry.id, &entry).second) << "an entry seen twice";
        }
        return seen;
    }

    std::array<char, 2> m_cells{};
    std::array<DatabaseRefC, 2> m_databases;
    std::array<char, 64> m_objects{};
};

// Random entries, look-ups and erasures over ids that share unique numbers
// across classes and databases, against a map: every answer the same, every
// entry where it was made for as long as it is held, through the growth of
// the table and the reuse of erased places.
TEST_F(ObjectRegistryTest, AnswersAsAMapAndKeepsEveryEntryInPlace)
{
    const ODM::DomainClassIDEnumT classes[] = {ODM::DCI_Application, ODM::DCI_Job, ODM::DCI_Feature};
    std::mt19937 random(125);
    std::uniform_int_distribution<std::uint32_t> number(1, 700);
    const auto anyId = [&] {
        return ObjectIdC(m_databases[random() % 2], classes[random() % 3], number(random));
    };
    ObjectRegistryC registry;
    struct HeldT {
        EntryT* entry;
        ODM::d_ObjectC* object;
    };
    std::map<ObjectIdC, HeldT> model;
    for (int step = 0; step < 20000; ++step) {
        const ObjectIdC id = anyId();
        const auto held = model.find(id);
        switch (random() % 4) {
        case 0:
        case 1: {
            ODM::d_ObjectC* given = object(std::size_t(step) % m_objects.size());
            const auto [entry, made] = registry.try_emplace(id, given);
            ASSERT_EQ(made, held == model.end()) << "step " << step;
            if (made) {
                model.emplace(id, HeldT{entry, given});
            } else {
                ASSERT_EQ(entry, held->second.entry) << "step " << step;
            }
            ASSERT_EQ(entry->id, id);
            ASSERT_EQ(entry->object, made ? given : held->second.object) << "an entry found keeps its object";
            break;
        }
        case 2:
            ASSERT_EQ(registry.find(id), held == model.end() ? nullptr : held->second.entry) << "step " << step;
            break;
        default:
            if (held != model.end()) {
                registry.erase(held->second.entry);
                model.erase(held);
            }
            ASSERT_EQ(registry.find(id), nullptr) << "step " << step;
        }
        ASSERT_EQ(registry.size(), model.size());
        if (step % 1000 == 999) {
            const std::map<ObjectIdC, EntryT*> seen = walk(registry);
            ASSERT_EQ(seen.size(), model.size());
            for (const auto& [modelId, modelHeld] : model) {
                const auto found = seen.find(modelId);
                ASSERT_NE(found, seen.end());
                EXPECT_EQ(found->second, modelHeld.entry);
                EXPECT_EQ(found->second->object, modelHeld.object);
            }
        }
    }
    EXPECT_GT(model.size(), 1000u) << "the table grew well past its first buckets";
}

// A run of ids entered in order, as an iteration enters them: each found
// again where it was made after all the others came, its object changed in
// place through its entry; emptied, the registry lets go of every id's hold
// on its database and takes entries again.
TEST_F(ObjectRegistryTest, EntriesStayThroughGrowthAndClearLetsTheDatabasesGo)
{
    const std::uint32_t holdsBefore = m_databases[0].get_entry()->getUseCount();
    ObjectRegistryC registry;
    std::vector<EntryT*> made;
    for (std::uint32_t n = 1; n <= 5000; ++n) {
        const auto [entry, inserted] = registry.try_emplace(ObjectIdC(m_databases[0], ODM::DCI_Application, n), nullptr);
        ASSERT_TRUE(inserted);
        made.push_back(entry);
    }
    made.front()->object = object(1);
    for (std::uint32_t n = 1; n <= 5000; ++n) {
        ASSERT_EQ(registry.find(ObjectIdC(m_databases[0], ODM::DCI_Application, n)), made[n - 1]);
    }
    EXPECT_EQ(registry.find(ObjectIdC(m_databases[0], ODM::DCI_Application, 1))->object, object(1));
    EXPECT_EQ(registry.find(ObjectIdC(m_databases[1], ODM::DCI_Application, 1)), nullptr) << "another database";
    EXPECT_EQ(registry.find(ObjectIdC(m_databases[0], ODM::DCI_Job, 1)), nullptr) << "another class";
    EXPECT_EQ(m_databases[0].get_entry()->getUseCount(), holdsBefore + 5000);

    registry.clear();
    EXPECT_EQ(registry.size(), 0u);
    EXPECT_EQ(registry.begin(), registry.end());
    EXPECT_EQ(m_databases[0].get_entry()->getUseCount(), holdsBefore);
    EXPECT_EQ(registry.find(ObjectIdC(m_databases[0], ODM::DCI_Application, 1)), nullptr);
    const auto [entry, inserted] = registry.try_emplace(ObjectIdC(m_databases[0], ODM::DCI_Application, 1), object(2));
    EXPECT_TRUE(inserted);
    EXPECT_EQ(entry->object, object(2));
    EXPECT_EQ(walk(registry).size(), 1u);
}

}  // namespace
