#include "Api/ODM_DbConnection.h"
#include "ODB/Odb_Ool/ODM_Connection.h"

#include <gtest/gtest.h>

#include "../../Odb_Dbs/tests/ODM_TestStorageFactory.h"
#include "ODM_LockTestSupport.h"

#include <string>

namespace {

using ODM::ConnectionC;
using OdmTest::TestStorageFactoryC;

constexpr const char* kFactoryName = "ConnectionTestStorage";
constexpr const char* kAddress = "C:/jobs/";

// A factory of the tests under its own name, entered for each test.
class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_factory.registerFactory()); }
    void TearDown() override { EXPECT_TRUE(m_factory.unregisterFactory()); }

    TestStorageFactoryC m_factory{kFactoryName};
};


TEST_F(ConnectionTest, ConnectNeedsAFactoryAndAnUnknownNameSelectsNone)
{
    ConnectionC connection;
    std::string text;
    EXPECT_EQ(20032u, OdmTest::dbErrorOf([&] { connection.connect(kAddress); }, &text));
    EXPECT_EQ("The physical storage was not initialized.\nThe pointer to the specific storage factory is NULL\n\n"
              "Source: DataBase/ODB/Odb_Ool/ODM_Connection, line ",
              text.substr(0, text.rfind(' ') + 1));
    ASSERT_TRUE(connection.selectStorageType(kFactoryName));
    EXPECT_FALSE(connection.selectStorageType("connectionteststorage"));
    EXPECT_EQ(20032u, OdmTest::dbErrorOf([&] { connection.connect(kAddress); }));
    EXPECT_EQ(0, m_factory.made());
    EXPECT_FALSE(connection.isConnected());
    EXPECT_FALSE(connection.isAlreadyUsedByDatabase());
}

TEST_F(ConnectionTest, NoNameSelectsTheRecordLayerStorage)
{
    TestStorageFactoryC recordLayer(ODM::DbConnectionC::c_szST4STORAGE_FACTORY_NAME);
    ASSERT_TRUE(recordLayer.registerFactory());
    EXPECT_STREQ("Arvena_Strata4", ODM::DbConnectionC::c_szST4STORAGE_FACTORY_NAME);
    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        ConnectionC connection;
        EXPECT_TRUE(connection.selectStorageType(name));
        // That factory makes no storage: the connection cannot connect and holds none.
        EXPECT_EQ(20037u, OdmTest::dbErrorOf([&] { connection.connect(kAddress); }));
        EXPECT_FALSE(connection.isConnected());
        EXPECT_EQ(nullptr, connection.getStorage());
    }
    EXPECT_EQ(2, recordLayer.made());
    EXPECT_TRUE(recordLayer.unregisterFactory());
}

TEST_F(ConnectionTest, WithoutStorageEveryStorageOperationGives20038)
{
    struct Case {
        const char* operation;
        std::function<void(ConnectionC&)> call;
    };
    char buffer[128] = "Job";
    unsigned long version = 0;
    const Case cases[] = {
        {"getStorageVersion", [&](ConnectionC& c) { c.getStorageVersion(version); }},
        {"produceUniqueDatabaseName", [&](ConnectionC& c) { c.produceUniqueDatabaseName(buffer); }},
        {"copyCodelist", [](ConnectionC& c) { c.copyCodelist("A", "C:/a/", "B", "C:/b/"); }},
        {"createDatabase", [](ConnectionC& c) { c.createDatabase("Job"); }},
        {"removeDatabase", [](ConnectionC& c) { c.removeDatabase("Job"); }},
        {"isDatabaseOpen", [](ConnectionC& c) { (void)c.isDatabaseOpen("Job"); }},
        {"getSize", [](ConnectionC& c) { (void)c.getSize("Job"); }},
        {"getSizeOfLocalCodelist", [](ConnectionC& c) { (void)c.getSizeOfLocalCodelist("Job"); }},
        {"forceDatabaseInfoRefresh", [](ConnectionC& c) { c.forceDatabaseInfoRefresh(true); }},
        {"getGlobalTrafoSetName", [](ConnectionC& c) { (void)c.getGlobalTrafoSetName(); }},
        {"compactGlobalTrafoSet", [](ConnectionC& c) { c.compactGlobalTrafoSet("C:/out/"); }},
    };
    ConnectionC connection;
    ASSERT_TRUE(connection.selectStorageType(kFactoryName));
    for (const Case& c : cases) {
        EXPECT_EQ(20038u, OdmTest::dbErrorOf([&] { c.call(connection); })) << c.operation;
    }
    EXPECT_EQ(nullptr, connection.getAddress());
    connection.disconnect();  // nothing to disconnect
}

TEST_F(ConnectionTest, MissingTextsAreRefusedBeforeTheStorageIsAsked)
{
    ConnectionC withoutStorage;
    EXPECT_EQ(20003u, OdmTest::dbErrorOf([&] { withoutStorage.produceUniqueDatabaseName(nullptr); }));
    EXPECT_EQ(20003u, OdmTest::dbErrorOf([&] { withoutStorage.copyCodelist(nullptr, "C:/a/", "B", "C:/b/"); }));
    EXPECT_EQ(20003u, OdmTest::dbErrorOf([&] { withoutStorage.copyCodelist("A", "C:/a/", nullptr, "C:/b/"); }));
}

TEST_F(ConnectionTest, WithoutAnyRegistryTheEarlierChoiceStays)
{
    ConnectionC connection;
    ASSERT_TRUE(connection.selectStorageType(kFactoryName));
    ASSERT_TRUE(m_factory.unregisterFactory());  // the emptied registry goes
    ASSERT_FALSE(ODM::StorageFactoryRegistryC::exists());
    EXPECT_FALSE(connection.selectStorageType(kFactoryName));
    // Still the test factory (which makes no storage), not none.
    EXPECT_EQ(20037u, OdmTest::dbErrorOf([&] { connection.connect(kAddress); }));
    EXPECT_EQ(1, m_factory.made());
    ASSERT_TRUE(m_factory.registerFactory());
}

}  // namespace
