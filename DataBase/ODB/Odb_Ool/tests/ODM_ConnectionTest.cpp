/*
 * Checks how a connection chooses a storage factory, makes and owns its storage, and passes
 * operations on to it. Selecting a factory comes first, then connect() asks it for a storage,
 * which the connection deletes on disconnect, on a failed connect and in its destructor. The tests
 * register a factory that hands out mock storages; the fixture holds the switches and counters
 * these share, so a test can decide whether a storage reports itself connected and can count
 * deletions. The factory registry is shared by the whole process, so a test that changes it has to
 * restore it before it ends.
 */
#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4StorageFactory.h"
#include "ODB/Odb_Ool/ODM_ObjectId.h"
#include "ODB/Odb_Ool/ODM_Connection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../../Odb_Dbs/tests/ODM_TestStorageFactory.h"
#include "ODM_LockTestSupport.h"

#include <functional>
#include <string>

namespace {

using ODM::ConnectionC;
using ODM::DbErrorC;
using OdmTest::TestStorageFactoryC;
using ::testing::NiceMock;
using ::testing::Return;

// A storage whose answers each test sets; it counts its deletion.
class ConnectionMockStorageC : public ODM::StorageI {
public:
    // The counter belongs to the fixture and is held by reference, because it is read after the
    // storage has been deleted.
    explicit ConnectionMockStorageC(int& deleted) : m_deleted(deleted) {}
    ~ConnectionMockStorageC() override { ++m_deleted; }

    // A method without a behaviour of its own returns the default of its type, such as false, 0 or
    // null. The tests wrap the class in NiceMock, so such calls raise no warning.
    MOCK_METHOD(void, connect, (const char*), (override));
    MOCK_METHOD(void, disconnect, (), (override));
    MOCK_METHOD(void, createUniqueName, (char*), (override));
    MOCK_METHOD(void, copyCodelist, (const char*, const char*, const char*, const char*), (override));
    MOCK_METHOD(void, createDatabase, (const char*), (override));
    MOCK_METHOD(void, removeDatabase, (const char*), (override));
    MOCK_METHOD(bool, checkDatabase, (const char*), (override));
    MOCK_METHOD(void, openDatabase, (const char*, ODM::AccessStatusEnumT, const ODM::DatabaseRefC&), (override));
    MOCK_METHOD(void, closeDatabase, (), (override));
    MOCK_METHOD(ODM::ObjectIdC, lookupObject, (const char*), (override));
    MOCK_METHOD(unsigned long, getDatabaseSize, (const char*), (override));
    MOCK_METHOD(unsigned long, getOpenDatabaseSize, (), (override));
    MOCK_METHOD(unsigned long, getProjectSize, (const char*), (override));
    MOCK_METHOD(unsigned long, getCodelistSize, (const char*), (override));
    MOCK_METHOD(bool, getDatabaseFiles, (const char*, ODM::FileInfoC&, bool), (override));
    MOCK_METHOD(bool, getOtherDatabaseFiles, (const char*, ODM::FileInfoC&, bool), (override));
    MOCK_METHOD(bool, getFirstDatabaseInfo, (ODM::DatabaseInfoC&), (override));
    MOCK_METHOD(bool, getNextDatabaseInfo, (ODM::DatabaseInfoC&), (override));
    MOCK_METHOD(void, refreshDatabaseList, (bool), (override));
    MOCK_METHOD(void, compactDatabase, (const ODM::DatabaseInfoC&, const char*), (override));
    MOCK_METHOD(void, compactGlobalTrafoSet, (const char*), (override));
    MOCK_METHOD(void, getStorageVersion, (unsigned long&), (override));
    MOCK_METHOD(const std::int32_t*, buildClassList, (), (override));
    MOCK_METHOD(ODM::ClassMapperI*, createClassMapper, (ODM::DomainClassIDEnumT), (override));
    MOCK_METHOD(void, releaseClassMapper, (ODM::ClassMapperI*), (override));
    MOCK_METHOD(bool, isTransactionActive, (), (override));
    MOCK_METHOD(void, beginTransaction, (bool), (override));
    MOCK_METHOD(void, commitTransaction, (), (override));
    MOCK_METHOD(void, abortTransaction, (), (override));
    MOCK_METHOD(void, checkpointTransaction, (), (override));
    MOCK_METHOD(void, prepareUnitOfWork, (), (override));
    MOCK_METHOD(bool, isUndoDisabled, (), (override));
    MOCK_METHOD(void, commitUnitOfWork, (ODM::UnitOfWorkC*, bool), (override));
    MOCK_METHOD(void, discardUnitOfWork, (ODM::UnitOfWorkC*, bool), (override));
    MOCK_METHOD(void, setParameter, (const char*, const char16_t*), (override));
    MOCK_METHOD(const char16_t*, getParameter, (const char*), (override));
    MOCK_METHOD(const char*, getAddress, (), (override));
    MOCK_METHOD(const char*, getDatabaseName, (), (override));
    MOCK_METHOD(const char*, getGlobalTrafoSetName, (), (override));
    MOCK_METHOD(bool, isConnected, (), (override));
    MOCK_METHOD(ODM::AccessStatusEnumT, getAccessStatus, (), (override));
    MOCK_METHOD(ODM::GPSMeasDataContainerC*, createGPSMeasDataContainer, (const SDI::GPSMeasDataImplC*),
                (override));
    MOCK_METHOD(void, closeAllProjectFiles, (), (override));
    MOCK_METHOD(unsigned long, getTrafoSetSize, (const ODM::d_Ref_AnyC&), (override));

private:
    int& m_deleted;
};

// Names are compared with regard to case; the first test looks for this one in lower case and must
// not find it.
constexpr const char* kFactoryName = "ConnectionTestStorage";
constexpr const char* kAddress = "C:/jobs/";

// The record layer's factory enters itself when the library loads; a test
// that puts a stand-in under its name, or needs the registry to empty, takes
// it out meanwhile and has it enter again at the end.
class RecordLayerFactoryOutT {
public:
    // The result is dropped on purpose: the guard only needs the factory to be out afterwards.
    RecordLayerFactoryOutT() { (void)ODM::ST4StorageFactoryC::getInstance()->unregisterFactory(); }
    ~RecordLayerFactoryOutT() { EXPECT_TRUE(ODM::ST4StorageFactoryC::ensureRegistered()); }
    // A copy would register the factory a second time, and too early, when it is destroyed.
    RecordLayerFactoryOutT(const RecordLayerFactoryOutT&) = delete;
    RecordLayerFactoryOutT& operator=(const RecordLayerFactoryOutT&) = delete;
};

// A factory of the tests under its own name whose storages report
// themselves connected after a connect (unless a test says otherwise);
// each storage made is handed to `prepare` first.
class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_factory.registerFactory()); }
    // Expects the factory to be registered still, so a test that takes it out has to enter it
    // again.
    void TearDown() override { EXPECT_TRUE(m_factory.unregisterFactory()); }

    // The connection that asked for the storage owns it. m_storage is only a view for setting
    // expectations, and it dangles once the connection has deleted the storage.
    ODM::StorageI* makeStorage()
    {
        auto* storage = new NiceMock<ConnectionMockStorageC>(m_deleted);
        // The flag is in the fixture, not in the storage, so the storages of one test share it and
        // the latest connect decides what they all report.
        ON_CALL(*storage, connect).WillByDefault([this](const char*) { m_connected = m_connectsStorage; });
        ON_CALL(*storage, isConnected).WillByDefault([this] { return m_connected; });
        ON_CALL(*storage, getAddress).WillByDefault(Return(kAddress));
        ON_CALL(*storage, getGlobalTrafoSetName).WillByDefault(Return("GLOBAL_TRAFO_SET"));
        m_storage = storage;
        // Runs before the factory hands the storage out, the only chance to set expectations on
        // the connect() call itself.
        if (m_prepare) {
            m_prepare(*storage);
        }
        return storage;
    }

    // The connection connected to a storage of the test factory.
    void connect(ConnectionC& connection)
    {
        // A failure here leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(connection.selectStorageType(kFactoryName));
        connection.connect(kAddress);
    }

    // Calls makeStorage() at each request for a storage. The request comes with a connect, when
    // the members declared below have long been initialized.
    TestStorageFactoryC m_factory{kFactoryName, [this] { return makeStorage(); }};
    // Empty by default. It stays in force for later storages too, so a test that connects again
    // has to reset it.
    std::function<void(NiceMock<ConnectionMockStorageC>&)> m_prepare;
    NiceMock<ConnectionMockStorageC>* m_storage = nullptr;  // the last one made
    // Read at the moment of the connect; set it to false before connecting to get a storage that
    // is held but not connected.
    bool m_connectsStorage = true;
    bool m_connected = false;
    int m_deleted = 0;
};


TEST_F(ConnectionTest, ConnectNeedsAFactoryAndAnUnknownNameSelectsNone)
{
    ConnectionC connection;
    std::string text;
    EXPECT_EQ(20032u, OdmTest::dbErrorOf([&] { connection.connect(kAddress); }, &text));
    // The message ends with a source line number. Cutting after the last space keeps "line " and
    // drops the number, so the comparison survives changes to the connection's source.
    EXPECT_EQ("The physical storage was not initialized.\nThe pointer to the specific storage factory is NULL\n\n"
              "Source: DataBase/ODB/Odb_Ool/ODM_Connection, line ",
              text.substr(0, text.rfind(' ') + 1));
    ASSERT_TRUE(connection.selectStorageType(kFactoryName));
    // An unknown name not only returns false but also clears the earlier choice: the connect below
    // fails as if nothing had been selected.
    EXPECT_FALSE(connection.selectStorageType("connectionteststorage"));
    EXPECT_EQ(20032u, OdmTest::dbErrorOf([&] { connection.connect(kAddress); }));
    EXPECT_EQ(0, m_factory.made());
    EXPECT_FALSE(connection.isConnected());
    EXPECT_FALSE(connection.isAlreadyUsedByDatabase());
}

TEST_F(ConnectionTest, NoNameSelectsTheRecordLayerStorage)
{
    const RecordLayerFactoryOutT recordLayerOut;
    TestStorageFactoryC recordLayer(ODM::DbConnectionC::c_szST4STORAGE_FACTORY_NAME);
    ASSERT_TRUE(recordLayer.registerFactory());
    EXPECT_STREQ("Arvena_Strata4", ODM::DbConnectionC::c_szST4STORAGE_FACTORY_NAME);
    // The cast gives both entries the type const char*; a bare nullptr beside "" would leave the
    // list without a common type.
    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        ConnectionC connection;
        EXPECT_TRUE(connection.selectStorageType(name));
        // That factory makes no storage: the connection cannot connect and holds none.
        EXPECT_EQ(20037u, OdmTest::dbErrorOf([&] { connection.connect(kAddress); }));
        EXPECT_FALSE(connection.isConnected());
        EXPECT_EQ(nullptr, connection.getStorage());
    }
    // One request for each of the two names shows that both null and the empty text led to this
    // factory.
    EXPECT_EQ(2, recordLayer.made());
    EXPECT_TRUE(recordLayer.unregisterFactory());
}

TEST_F(ConnectionTest, ConnectsOnceAndKeepsItsStorage)
{
    ConnectionC connection;
    connect(connection);
    ASSERT_NE(nullptr, m_storage);
    EXPECT_TRUE(connection.isConnected());
    EXPECT_STREQ(kAddress, connection.getAddress());
    ODM::StorageI* first = connection.getStorage();
    // The second connect is refused before the factory is asked: the storage is the same and the
    // count of made storages stays at one.
    EXPECT_EQ(20035u, OdmTest::dbErrorOf([&] { connection.connect(kAddress); }));
    EXPECT_EQ(first, connection.getStorage());
    EXPECT_EQ(1, m_factory.made());
    // A selection while connected keeps the storage.
    EXPECT_FALSE(connection.selectStorageType("Unknown"));
    EXPECT_EQ(first, connection.getStorage());
}

TEST_F(ConnectionTest, AStorageThatFailsToConnectIsNotKept)
{
    m_prepare = [](NiceMock<ConnectionMockStorageC>& storage) {
        // The storage exists when its connect() throws. The connection has to delete it and still
        // let the error reach the caller, which the deletion count and the error number show.
        EXPECT_CALL(storage, connect(::testing::StrEq("bad"))).WillOnce([](const char*) {
            DbErrorC::throwSpecializedError(20036, "", "", "", 0);
        });
    };
    ConnectionC connection;
    ASSERT_TRUE(connection.selectStorageType(kFactoryName));
    EXPECT_EQ(20036u, OdmTest::dbErrorOf([&] { connection.connect("bad"); }));
    EXPECT_EQ(nullptr, connection.getStorage());
    EXPECT_EQ(1, m_deleted);
    // Otherwise the next storage would also expect the address "bad" and throw.
    m_prepare = nullptr;
    // No new selection is needed, as a failed connect leaves the chosen factory in place.
    connection.connect(kAddress);
    EXPECT_TRUE(connection.isConnected());
}

TEST_F(ConnectionTest, DisconnectDeletesTheStorage)
{
    ConnectionC connection;
    connect(connection);
    // Set on the storage before the call, because the call deletes it; gmock checks the
    // expectation when the mock is destroyed.
    EXPECT_CALL(*m_storage, disconnect()).Times(1);
    connection.disconnect();
    EXPECT_EQ(1, m_deleted);
    EXPECT_EQ(nullptr, connection.getAddress());
    EXPECT_FALSE(connection.isConnected());
    EXPECT_EQ(20038u, OdmTest::dbErrorOf([&] { connection.createDatabase("Job"); }));
    // A second disconnect finds no storage and does nothing: no error, and the count of deletions
    // stays at one.
    connection.disconnect();
    EXPECT_EQ(1, m_deleted);
    // The factory stays chosen: it connects again.
    connect(connection);
    EXPECT_TRUE(connection.isConnected());
}

TEST_F(ConnectionTest, DestroyedConnectionDeletesItsStorageWithoutDisconnect)
{
    {
        ConnectionC connection;
        connect(connection);
        // Checked when the mock is destroyed at the end of this block, so a disconnect() from the
        // connection's destructor would fail the test.
        EXPECT_CALL(*m_storage, disconnect()).Times(0);
    }
    EXPECT_EQ(1, m_deleted);
}

// What each operation asks of the storage's state: connected, or only held.
TEST_F(ConnectionTest, OperationsCheckTheStorageTheyNeed)
{
    struct Case {
        const char* operation;
        // True if the operation fails with 20038 on a storage that is held but not connected;
        // false if holding one is enough.
        bool needsConnected;
        std::function<void(ConnectionC&)> call;
    };
    // Writable, since the unique name is requested through a char pointer. The table's callbacks
    // capture it by reference, and the cases share it.
    char buffer[128] = "Job";
    unsigned long version = 0;
    const Case cases[] = {
        {"getStorageVersion", true, [&](ConnectionC& c) { c.getStorageVersion(version); }},
        {"produceUniqueDatabaseName", true, [&](ConnectionC& c) { c.produceUniqueDatabaseName(buffer); }},
        {"copyCodelist", true, [](ConnectionC& c) { c.copyCodelist("A", "C:/a/", "B", "C:/b/"); }},
        {"createDatabase", true, [](ConnectionC& c) { c.createDatabase("Job"); }},
        {"removeDatabase", true, [](ConnectionC& c) { c.removeDatabase("Job"); }},
        {"isDatabaseOpen", true, [](ConnectionC& c) { (void)c.isDatabaseOpen("Job"); }},
        {"getSize", true, [](ConnectionC& c) { (void)c.getSize("Job"); }},
        {"getSizeOfLocalCodelist", true, [](ConnectionC& c) { (void)c.getSizeOfLocalCodelist("Job"); }},
        {"forceDatabaseInfoRefresh", false, [](ConnectionC& c) { c.forceDatabaseInfoRefresh(true); }},
        {"getGlobalTrafoSetName", false,
         [](ConnectionC& c) { EXPECT_STREQ("GLOBAL_TRAFO_SET", c.getGlobalTrafoSetName()); }},
        {"compactGlobalTrafoSet", false, [](ConnectionC& c) { c.compactGlobalTrafoSet("C:/out/"); }},
    };
    for (const Case& c : cases) {
        // Each operation meets three connections in turn: one without a storage, one whose storage
        // does not report itself connected, and one that is connected. The first has to fail with
        // 20038 for every row.
        ConnectionC withoutStorage;
        EXPECT_EQ(20038u, OdmTest::dbErrorOf([&] { c.call(withoutStorage); })) << c.operation;

        m_connectsStorage = false;
        ConnectionC notConnected;
        connect(notConnected);
        EXPECT_EQ(c.needsConnected ? 20038u : 0u, OdmTest::dbErrorOf([&] { c.call(notConnected); })) << c.operation;
        // The mock would return its address, so the null comes from the connection, which gives an
        // address only while the storage is connected.
        EXPECT_EQ(nullptr, notConnected.getAddress()) << c.operation;

        // The storages share the connected flag, so after the next connect the storage of
        // notConnected would report itself connected as well. Its checks therefore have to come
        // before this.
        m_connectsStorage = true;
        ConnectionC connected;
        connect(connected);
        EXPECT_EQ(0u, OdmTest::dbErrorOf([&] { c.call(connected); })) << c.operation;
    }
}

TEST_F(ConnectionTest, MissingTextsAreRefusedBeforeTheStorageIsAsked)
{
    ConnectionC withoutStorage;
    // This connection has no storage, which alone would give 20038. The error 20003 shows that the
    // text is checked first. For copyCodelist() the first and the third argument are tested.
    EXPECT_EQ(20003u, OdmTest::dbErrorOf([&] { withoutStorage.produceUniqueDatabaseName(nullptr); }));
    EXPECT_EQ(20003u, OdmTest::dbErrorOf([&] { withoutStorage.copyCodelist(nullptr, "C:/a/", "B", "C:/b/"); }));
    EXPECT_EQ(20003u, OdmTest::dbErrorOf([&] { withoutStorage.copyCodelist("A", "C:/a/", nullptr, "C:/b/"); }));
}

TEST_F(ConnectionTest, OperationsReachTheStorageWithTheirArguments)
{
    ConnectionC connection;
    connect(connection);
    ::testing::InSequence order;
    // The sequence object above fixes the order of all these calls, so the calls further down have
    // to follow the same order.
    EXPECT_CALL(*m_storage, copyCodelist(::testing::StrEq("A"), ::testing::StrEq("C:/a/"), ::testing::StrEq("B"),
                                         ::testing::StrEq("C:/b/")));
    // getSize() first asks whether the database is open and then picks the source: the database
    // size of 4096 for "Open", the project size of 512 for "Closed".
    EXPECT_CALL(*m_storage, checkDatabase(::testing::StrEq("Open"))).WillOnce(Return(true));
    EXPECT_CALL(*m_storage, getDatabaseSize(::testing::StrEq("Open"))).WillOnce(Return(4096ul));
    EXPECT_CALL(*m_storage, checkDatabase(::testing::StrEq("Closed"))).WillOnce(Return(false));
    EXPECT_CALL(*m_storage, getProjectSize(::testing::StrEq("Closed"))).WillOnce(Return(512ul));
    EXPECT_CALL(*m_storage, getCodelistSize(::testing::StrEq("Closed"))).WillOnce(Return(64ul));
    // The storage returns the version through its reference parameter; the value has to arrive
    // unchanged in the caller's variable.
    EXPECT_CALL(*m_storage, getStorageVersion).WillOnce([](unsigned long& v) { v = 0x10000042; });
    connection.copyCodelist("A", "C:/a/", "B", "C:/b/");
    EXPECT_EQ(4096u, connection.getSize("Open"));
    EXPECT_EQ(512u, connection.getSize("Closed"));
    EXPECT_EQ(64u, connection.getSizeOfLocalCodelist("Closed"));
    unsigned long version = 0;
    connection.getStorageVersion(version);
    EXPECT_EQ(0x10000042u, version);
}

TEST_F(ConnectionTest, WithoutAnyRegistryTheEarlierChoiceStays)
{
    // The registry goes away only when its last factory leaves, so the record layer's factory has
    // to be out as well as the one of the fixture.
    const RecordLayerFactoryOutT recordLayerOut;
    ConnectionC connection;
    ASSERT_TRUE(connection.selectStorageType(kFactoryName));
    ASSERT_TRUE(m_factory.unregisterFactory());  // the emptied registry goes
    ASSERT_FALSE(ODM::StorageFactoryRegistryC::exists());
    // Without a registry the selection returns false but keeps the earlier choice, unlike an
    // unknown name in an existing registry, which clears it.
    EXPECT_FALSE(connection.selectStorageType(kFactoryName));
    // The connection still uses the factory although it is no longer registered, so the factory
    // object has to live on.
    connection.connect(kAddress);
    EXPECT_TRUE(connection.isConnected());
    // TearDown() expects to find the factory registered.
    ASSERT_TRUE(m_factory.registerFactory());
}

}  // namespace
