/*
 * Checks the registry that maps storage names to factories, through test factories that enter and
 * remove themselves. The registry is a single shared instance: getInstance() makes it when needed,
 * and it goes away with its last factory or by deleteInstance(). The factories are local objects
 * of each test, so the registry must not own them. Because the instance outlives a test, the
 * fixture deletes it before and after each one.
 */
#include "ODB/Odb_Dbs/ODM_StorageFactoryRegistry.h"

#include <gtest/gtest.h>

#include "ODM_TestStorageFactory.h"

namespace {

using ODM::StorageFactoryRegistryC;
using OdmTest::TestStorageFactoryC;

// Each test starts and ends without a registry.
class StorageFactoryRegistry : public ::testing::Test {
protected:
    void SetUp() override { StorageFactoryRegistryC::deleteInstance(); }
    void TearDown() override { StorageFactoryRegistryC::deleteInstance(); }
};

TEST_F(StorageFactoryRegistry, OneFactoryPerNameAndNoEmptyEntries)
{
    TestStorageFactoryC first("RegistryTestStorage");
    TestStorageFactoryC second("RegistryTestStorage");
    EXPECT_FALSE(StorageFactoryRegistryC::exists());
    ASSERT_TRUE(first.registerFactory());
    EXPECT_TRUE(StorageFactoryRegistryC::exists());
    // A name already taken is refused even for another factory object, and the first entry stays,
    // as the lookup below shows.
    EXPECT_FALSE(second.registerFactory());
    StorageFactoryRegistryC* registry = StorageFactoryRegistryC::getInstance();
    EXPECT_FALSE(registry->registerFactory("", &second));
    EXPECT_FALSE(registry->registerFactory("Other", nullptr));
    struct Case {
        const char* name;
        ODM::AbstractStorageFactoryI* found;
    };
    // Names match by exact case, and the two refused entries above must have left nothing behind.
    for (const Case c : {Case{"RegistryTestStorage", &first}, Case{"registryteststorage", nullptr},
                         Case{"REGISTRYTESTSTORAGE", nullptr}, Case{"", nullptr}, Case{"Other", nullptr}}) {
        EXPECT_EQ(c.found, registry->findFactory(c.name)) << c.name;
    }
}

TEST_F(StorageFactoryRegistry, RemovingTheLastFactoryDeletesTheRegistry)
{
    TestStorageFactoryC first("RegistryTestA");
    TestStorageFactoryC second("RegistryTestB");
    ASSERT_TRUE(first.registerFactory());
    ASSERT_TRUE(second.registerFactory());
    EXPECT_TRUE(first.unregisterFactory());
    EXPECT_TRUE(StorageFactoryRegistryC::exists());
    // An unknown name is reported as false and leaves the remaining factory in place.
    EXPECT_FALSE(StorageFactoryRegistryC::getInstance()->removeFactory("NotThere"));
    EXPECT_EQ(&second, StorageFactoryRegistryC::getInstance()->findFactory("RegistryTestB"));
    EXPECT_TRUE(second.unregisterFactory());
    EXPECT_FALSE(StorageFactoryRegistryC::exists());
    EXPECT_TRUE(second.unregisterFactory());  // nothing left to remove it from
    // getInstance() makes a new, empty registry here, which TearDown() then deletes.
    EXPECT_EQ(nullptr, StorageFactoryRegistryC::getInstance()->findFactory("RegistryTestB"));
}

TEST_F(StorageFactoryRegistry, DeletedRegistryLeavesTheFactoriesToEnterAgain)
{
    TestStorageFactoryC factory("RegistryTestC");
    ASSERT_TRUE(factory.registerFactory());
    // The factory is still registered at this point. It must survive the deletion and keep no mark
    // of having been entered, or the second registration would fail.
    StorageFactoryRegistryC::deleteInstance();
    EXPECT_FALSE(StorageFactoryRegistryC::exists());
    ASSERT_TRUE(factory.registerFactory());
    EXPECT_EQ(&factory, StorageFactoryRegistryC::getInstance()->findFactory("RegistryTestC"));
}

}  // namespace
