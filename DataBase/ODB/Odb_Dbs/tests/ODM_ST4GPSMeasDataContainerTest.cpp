// The GNSS measurement data of stored points: read from the raw-data record
// on the first get only, through the raw-data callbacks of the record layer
// (here a table of records standing in for the raw-data files), in a real
// job.
#include "ODM_RawDataFiles.h"
#include "ODM_ST4JobFixture.h"

#include "ODB/Odb_Dbs/ODM_ST4GPSMeasDataContainer.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"
#include "ODB/Odb_Ool/tests/ODM_GPSMeasDataCheck.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using ODM::ST4GPSMeasDataContainerC;
using OdmTest::dbErrorOf;
using OdmTest::expectSameGPSMeasData;
using OdmTest::occupationData;

// The one table behind the raw-data callbacks, shared by the tests of this fixture. It holds
// records and owners by record number, counts the reads, keeps the last block asked for, and can
// be told to fail.
OdmTest::RawDataFilesT& g_files = OdmTest::rawDataFiles();

// SetUp puts data under number 7, while number 8 gets none, so kMissing is a well-formed link that
// leads nowhere.
constexpr ST4_MDB_RECNUM kStored{7, {'M', '0', '1', 0}};
constexpr ST4_MDB_RECNUM kMissing{8, {'M', '0', '1', 0}};

// Sets up a job, the raw-data callbacks with one stored record, and an active transaction, since a
// container reads only inside one.
class ST4GPSMeasDataContainerTest : public OdmTest::ST4JobFixture {
protected:
    void SetUp() override
    {
        ST4JobFixture::SetUp();
        m_rawData = std::make_unique<OdmTest::RawDataFilesC>();
        g_files.records[kStored.ulMdbRecNum] = occupationData(2200, 1.75f);
        m_transaction = std::make_unique<ODM::d_TransactionC>();
        m_transaction->begin();
    }
    void TearDown() override
    {
        // Members are destroyed only after TearDown has run, so both are released by hand here, in
        // reverse order of SetUp, while the job still exists.
        m_transaction.reset();
        m_rawData.reset();
        ST4JobFixture::TearDown();
    }

    // Leaves out the owning coordinate, the constructor's fourth argument. Tests about ownership
    // call the constructor themselves.
    std::unique_ptr<ST4GPSMeasDataContainerC> containerOf(const ST4_MDB_RECNUM* recordNumber,
                                                          const SDI::GPSMeasDataImplC* data)
    {
        return std::make_unique<ST4GPSMeasDataContainerC>(storage().getDatabaseRef(), recordNumber, data);
    }

    std::unique_ptr<ODM::d_TransactionC> m_transaction;
    std::unique_ptr<OdmTest::RawDataFilesC> m_rawData;
};

TEST(ST4MdbRecordNumber, IsEmptyOnlyWithoutNumberAndTheFirstTwoTagBytes)
{
    // The number or either of the first two tag bytes is enough to make a link count as present.
    // The last two tag bytes are not looked at, so number 0 with X and Y there is still empty.
    const struct {
        ST4_MDB_RECNUM number;
        bool empty;
    } cases[] = {
        {{0, {0, 0, 0, 0}}, true},
        {{0, {0, 0, 'X', 'Y'}}, true},
        {{0, {'M', 0, 0, 0}}, false},
        {{0, {0, '1', 0, 0}}, false},
        {{1, {0, 0, 0, 0}}, false},
    };
    for (const auto& c : cases) {
        // The tag is printed with an explicit length of 4 because it may hold zero bytes that
        // would cut the text short.
        EXPECT_EQ(c.empty, ODM::isEmptyMdbRecNum(c.number))
            << c.number.ulMdbRecNum << " '" << std::string(c.number.acMdbTag, 4) << "'";
    }
}

TEST_F(ST4GPSMeasDataContainerTest, OnlyARecordNumberWithoutDataIsReadAndOnlyOnce)
{
    const SDI::GPSMeasDataImplC given = occupationData(2100, 1.5f);
    // The pointer is valid but the number is empty by the rule on the first two tag bytes, so it
    // must behave like no record number at all.
    const ST4_MDB_RECNUM empty{0, {0, 0, 'X', 0}};
    // Given data wins over a record number: with both present, nothing is read. A null expected
    // means that a get leaves the caller's object alone.
    const struct {
        const char* what;
        const ST4_MDB_RECNUM* number;
        const SDI::GPSMeasDataImplC* data;
        bool hasData;
        const SDI::GPSMeasDataImplC* expected;
        int reads;
    } cases[] = {
        {"neither", nullptr, nullptr, false, nullptr, 0},
        {"an empty record number", &empty, nullptr, false, nullptr, 0},
        {"data given", nullptr, &given, true, &given, 0},
        {"data given and a record number", &kStored, &given, true, &given, 0},
        {"a record number", &kStored, nullptr, true, &g_files.records[kStored.ulMdbRecNum], 1},
    };
    for (const auto& c : cases) {
        // The count is compared as an absolute number in each case, so it starts again from 0.
        g_files.reads = 0;
        const auto container = containerOf(c.number, c.data);
        EXPECT_EQ(c.hasData, container->hasGPSMeasData()) << c.what;
        EXPECT_EQ(0, g_files.reads) << c.what << ": nothing read before a get";
        // A get without an object still reads what is due.
        EXPECT_EQ(c.hasData, container->getGPSMeasData(nullptr)) << c.what;
        // Filled with values no case expects to read, so that an object left untouched can be told
        // from one that was written.
        SDI::GPSMeasDataImplC out = occupationData(5, 9.0f);
        // This is the second get on the same container. The read count of 1 checked below
        // therefore shows that the first get kept its data.
        EXPECT_EQ(c.hasData, container->getGPSMeasData(&out)) << c.what;
        expectSameGPSMeasData(c.expected != nullptr ? *c.expected : occupationData(5, 9.0f), out);
        EXPECT_EQ(c.reads, g_files.reads) << c.what;
    }
    // The block handed to the raw-data files names the record.
    EXPECT_EQ(kStored.ulMdbRecNum, g_files.lastBlock.recordOffset);
    EXPECT_STREQ("M01", g_files.lastBlock.fileExtension);
}

TEST_F(ST4GPSMeasDataContainerTest, TheDataOfAStoredPointAreReadFromTheRawDataRecordItsCoordinateNames)
{
    const SDI::GPSMeasDataImplC data = occupationData(2250, 1.625f);
    // The point is written directly through the record layer in a transaction of the storage, so
    // the one begun by SetUp has to end first.
    m_transaction->abort();
    storage().beginTransaction(false);
    ST4_PNTCOORD point{};
    std::strcpy(point.stPntInfo.szPointId, "RAW1");
    point.stCoord.ucCoordClass = 1;
    point.stCoord.dX = 100.5;
    ASSERT_EQ(ST4_OK, ST4_Add(handle(), point, &data, nullptr));
    storage().commitTransaction();
    // The add has filled in the point's number, which is kept as the key for finding the
    // coordinate after the reopen.
    const std::uint32_t number = point.stCoord.ulTPntNum;
    reopen();

    ST4_COORD coordinate{};
    coordinate.ulTPntNum = number;
    ST4_ITERATORSTATE state{};
    ASSERT_EQ(ST4_OK, ST4_Find(handle(), coordinate, state, ST4_KEY_POINT_NUMBER, ST4_COMP_EQUAL, 0));
    // The coordinate record does not bring the measurement data along, just the number and tag
    // that lead to it.
    ASSERT_EQ(nullptr, coordinate.pBlob);
    const ST4_MDB_RECNUM link{coordinate.ulMdbRecNum,
                              {coordinate.acMdbTag[0], coordinate.acMdbTag[1], coordinate.acMdbTag[2],
                               coordinate.acMdbTag[3]}};
    const auto container = containerOf(&link, nullptr);
    m_transaction->begin();
    SDI::GPSMeasDataImplC out;
    ASSERT_TRUE(container->getGPSMeasData(&out));
    expectSameGPSMeasData(data, out);
    // One read in total: neither the add nor the find fetched the raw-data record, only the get
    // did.
    EXPECT_EQ(1, g_files.reads);
}

// A link to a raw-data record that is not there (its log removed since)
// reads as a point without raw data: no error, nothing handed out.
TEST_F(ST4GPSMeasDataContainerTest, ADanglingLinkReadsAsNoRawDataOnceAndTheRecordNumberStays)
{
    const auto container = containerOf(&kMissing, nullptr);
    // Before the first get the container knows just the link, so it answers yes; after the failed
    // lookup the same question is answered with no.
    EXPECT_TRUE(container->hasGPSMeasData()) << "still to be read";
    EXPECT_EQ(0u, dbErrorOf([&] { EXPECT_FALSE(container->getGPSMeasData(nullptr)); }));
    EXPECT_EQ(1, g_files.reads);

    // No data, no second read, and nothing half read handed out.
    SDI::GPSMeasDataImplC out = occupationData(5, 9.0f);
    EXPECT_FALSE(container->hasGPSMeasData());
    EXPECT_FALSE(container->getGPSMeasData(&out));
    expectSameGPSMeasData(occupationData(5, 9.0f), out);
    EXPECT_EQ(1, g_files.reads);

    // The link to the raw-data record is kept for the point's next write,
    // by the container, its clones and after new data.
    const std::unique_ptr<ODM::GPSMeasDataContainerC> clone(container->clone());
    // The clone is taken after the lookup, so it must carry over both the link and the fact that
    // the read is done. The cast gives null if the clone were of another class, which the loop
    // checks before using it.
    for (const ST4GPSMeasDataContainerC* kept :
         {static_cast<const ST4GPSMeasDataContainerC*>(container.get()),
          dynamic_cast<const ST4GPSMeasDataContainerC*>(clone.get())}) {
        ASSERT_NE(nullptr, kept);
        EXPECT_EQ(0, std::memcmp(&kMissing, &kept->getRecordNumber(), sizeof kMissing));
    }
    EXPECT_FALSE(clone->getGPSMeasData(&out));
    EXPECT_EQ(1, g_files.reads) << "a clone does not read again either";
    // New data replace the empty result but leave the link as it was, and they are handed out
    // without another read.
    container->setGPSMeasData(occupationData(2300, 2.0f));
    EXPECT_TRUE(container->getGPSMeasData(&out));
    expectSameGPSMeasData(occupationData(2300, 2.0f), out);
    EXPECT_EQ(0, std::memcmp(&kMissing, &container->getRecordNumber(), sizeof kMissing));
    EXPECT_EQ(1, g_files.reads);
}

// A read of a record that is there which fails (an I/O error of the
// raw-data files, or no raw-data store registered to read through) is an
// error, reported once: the point is not taken as one without raw data.
TEST_F(ST4GPSMeasDataContainerTest, AReadThatFailsIsReportedOnceAndNotTakenAsNoRawData)
{
    // Two ways to fail: the callback is called and reports an error, or there is no callback to
    // call. Both must end in error 30001, with the function and the record number 7 in its text.
    for (const bool registered : {true, false}) {
        SCOPED_TRACE(registered ? "the read fails" : "no raw-data store");
        SDI::NexoMdbInterface::ReadFn saved = nullptr;
        SDI::NexoMdbInterface* callbacks = SDI::NexoMdbInterface::getNexoMdbInterface();
        if (registered) {
            g_files.readsFail = true;
        } else {
            // The callback belongs to an interface shared by the whole process, so it is saved
            // here and put back at the end of the pass. The checks in between are EXPECTs for that
            // reason: an ASSERT would leave the loop with the callback still null.
            saved = callbacks->get_pfReadMdbPointRecord();
            callbacks->set_pfReadMdbPointRecord(nullptr);
        }
        const int readsBefore = g_files.reads;
        const auto container = containerOf(&kStored, nullptr);
        std::string text;
        EXPECT_EQ(30001u, dbErrorOf([&] { (void)container->getGPSMeasData(nullptr); }, &text));
        EXPECT_NE(std::string::npos, text.find("ST4_ReadMDBRecord()")) << text;
        EXPECT_NE(std::string::npos, text.find("UniqueId   = 7 ")) << text;
        SDI::GPSMeasDataImplC out = occupationData(5, 9.0f);
        // The error is raised by the first get alone. The second returns false without an error
        // and leaves the object as it was.
        EXPECT_EQ(0u, dbErrorOf([&] { EXPECT_FALSE(container->getGPSMeasData(&out)); })) << "not read again";
        expectSameGPSMeasData(occupationData(5, 9.0f), out);
        EXPECT_EQ(0, std::memcmp(&kStored, &container->getRecordNumber(), sizeof kStored)) << "the link stays";
        // A failing callback still counts as one read, while without a callback nothing is
        // counted. The count is not reset between passes, hence the difference to readsBefore.
        EXPECT_EQ(readsBefore + (registered ? 1 : 0), g_files.reads);
        g_files.readsFail = false;
        if (!registered) {
            callbacks->set_pfReadMdbPointRecord(saved);
        }
    }
}

// A link whose record names another coordinate (the raw-data file written
// again since) is not the point's: it reads as no raw data, never as the
// other point's. A record that names none, or a container that does not
// know its coordinate, takes the record.
TEST_F(ST4GPSMeasDataContainerTest, ALinkToAnotherCoordinatesRecordReadsAsNoRawData)
{
    constexpr std::uint32_t OWNER = 41;
    // A record is turned down only if it names a coordinate, the container knows its own, and the
    // two differ, as 41 and 42 do. An owner of 0 stands for a coordinate that is not known.
    const struct {
        const char* what;
        bool stamped;
        std::uint32_t owner;
        bool hasData;
    } cases[] = {
        {"the owner's record", true, OWNER, true},
        {"another coordinate's record", true, OWNER + 1, false},
        {"the coordinate not known", true, 0, true},
        {"a record that names none", false, OWNER + 1, true},
    };
    for (const auto& c : cases) {
        if (c.stamped) {
            g_files.owners[kStored.ulMdbRecNum] = OWNER;
        } else {
            // The earlier cases left an owner under this number, so it has to be removed for the
            // record to name none.
            g_files.owners.erase(kStored.ulMdbRecNum);
        }
        const auto container =
            std::make_unique<ST4GPSMeasDataContainerC>(storage().getDatabaseRef(), &kStored, nullptr, c.owner);
        SDI::GPSMeasDataImplC out = occupationData(5, 9.0f);
        // A mismatch is no error: the get just returns false and writes nothing.
        EXPECT_EQ(0u, dbErrorOf([&] { EXPECT_EQ(c.hasData, container->getGPSMeasData(&out)) << c.what; }))
            << c.what;
        expectSameGPSMeasData(c.hasData ? g_files.records[kStored.ulMdbRecNum] : occupationData(5, 9.0f), out);
    }
}

// The raw-data record saved with a coordinate names the coordinate's record
// number, the owner a point loaded from its job reads it with.
TEST_F(ST4GPSMeasDataContainerTest, TheRecordSavedForACoordinateNamesItAndOnlyItReadsIt)
{
    const SDI::GPSMeasDataImplC data = occupationData(2260, 1.375f);
    m_transaction->abort();
    storage().beginTransaction(false);
    ST4_PNTCOORD point{};
    std::strcpy(point.stPntInfo.szPointId, "RAW2");
    point.stCoord.ucCoordClass = 1;
    ASSERT_EQ(ST4_OK, ST4_Add(handle(), point, &data, nullptr));
    storage().commitTransaction();
    const std::uint32_t number = point.stCoord.ulTPntNum;
    const std::uint32_t record = point.stCoord.ulMdbRecNum;
    // The add stamps the raw-data record with the coordinate's number, the same value the
    // ownership check compares against.
    EXPECT_EQ(number, g_files.owners[record]) << "the saved record names its coordinate";
    reopen();
    m_transaction->begin();
    const ST4_MDB_RECNUM link{record, {'M', '0', '1', 0}};
    // The same link is tried with the right owner and with the next number. Only the first may get
    // the data.
    for (const std::uint32_t owner : {number, number + 1}) {
        const auto container =
            std::make_unique<ST4GPSMeasDataContainerC>(storage().getDatabaseRef(), &link, nullptr, owner);
        SDI::GPSMeasDataImplC out;
        EXPECT_EQ(owner == number, container->getGPSMeasData(&out)) << owner;
    }
}

TEST_F(ST4GPSMeasDataContainerTest, AReadNeedsAnActiveTransactionAndTheOpenJob)
{
    const auto container = containerOf(&kStored, nullptr);
    m_transaction->abort();
    // The refusal comes before any read and does not use up the single attempt: the container
    // still reports data to be read, and the same get succeeds once a transaction is active.
    EXPECT_EQ(20047u, dbErrorOf([&] { (void)container->getGPSMeasData(nullptr); }));
    EXPECT_EQ(0, g_files.reads);
    EXPECT_TRUE(container->hasGPSMeasData()) << "still to be read";

    m_transaction->begin();
    EXPECT_TRUE(container->getGPSMeasData(nullptr));
    EXPECT_EQ(1, g_files.reads);
    m_transaction->abort();

    // Made while the job is still open. The transaction begun after the close is active, so error
    // 20039 comes from the closed job and not from a lack of transaction.
    const auto closed = containerOf(&kStored, nullptr);
    m_database->close();
    m_transaction->begin();
    EXPECT_EQ(20039u, dbErrorOf([&] { (void)closed->getGPSMeasData(nullptr); }));
    EXPECT_EQ(1, g_files.reads);
}

TEST_F(ST4GPSMeasDataContainerTest, TheStorageMakesContainersOfItsJob)
{
    const SDI::GPSMeasDataImplC given = occupationData(2100, 1.5f);
    // The cast gives both list elements the same pointer type, without which the braced list could
    // not be deduced.
    for (const SDI::GPSMeasDataImplC* data : {static_cast<const SDI::GPSMeasDataImplC*>(nullptr), &given}) {
        // The caller owns the container that the database returns, so it goes straight into a
        // unique_ptr.
        const std::unique_ptr<ODM::GPSMeasDataContainerC> made(m_database->create_gps_meas_data_container(data));
        const auto* container = dynamic_cast<const ST4GPSMeasDataContainerC*>(made.get());
        ASSERT_NE(nullptr, container);
        // A container made this way has no link, with or without data, so no get on it can lead to
        // a read.
        EXPECT_TRUE(ODM::isEmptyMdbRecNum(container->getRecordNumber()));
        EXPECT_EQ(data != nullptr, made->hasGPSMeasData());
        SDI::GPSMeasDataImplC out;
        if (data != nullptr) {
            EXPECT_TRUE(made->getGPSMeasData(&out));
            expectSameGPSMeasData(given, out);
        }
    }
    EXPECT_EQ(0, g_files.reads);
}

}  // namespace
