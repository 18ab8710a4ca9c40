#include "ODB/Odb_Ool/ODM_OOStrata.h"

#include "ODB/Odb_Dbs/ODM_ST4StorageFactory.h"
#include "ODB/Odb_Dbs/ODM_StorageFactoryRegistry.h"

#include <gtest/gtest.h>

namespace {

using ODM::OOStrataC;

TEST(OOStrataTest, VersionCarriesTheRevision)
{
    EXPECT_EQ(0x500001UL, OOStrataC::getVersion());
    EXPECT_EQ(0x500001UL, OOStrataC::getVersion());
}

// The layer's clean-up frees the registry of storage factories; the next
// start-up enters the record-layer factory again.
TEST(OOStrataTest, StartAfterCleanUpRegistersTheStorageFactoryAgain)
{
    ODM::ST4StorageFactoryC* factory = ODM::ST4StorageFactoryC::getInstance();
    ASSERT_NE(factory, nullptr);
    ASSERT_TRUE(OOStrataC::init());
    EXPECT_TRUE(factory->isRegistered());

    OOStrataC::cleanUp();
    EXPECT_FALSE(ODM::StorageFactoryRegistryC::exists());
    OOStrataC::cleanUp();  // nothing left to delete
    EXPECT_FALSE(ODM::StorageFactoryRegistryC::exists());

    ASSERT_TRUE(OOStrataC::init());
    EXPECT_TRUE(factory->isRegistered());
    ASSERT_TRUE(OOStrataC::init()) << "a second start changes nothing";
    EXPECT_TRUE(factory->isRegistered());
}

}  // namespace
