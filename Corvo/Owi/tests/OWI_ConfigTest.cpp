// The port configuration store "owi.ffg": records kept per port and record
// index, read back after the store is made again (a restart), the limits of
// its operations, and the self-test that must leave the live file alone.
#include "Owi/OWI_Config.h"

#include "Cpi/CPI_ResultCodes.h"
#include "OwiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace OWI {
namespace {

using namespace CPI;

// A record with every field set, parameters of two kinds among them.
MsgRequestT outputRequest(unsigned char msgClass, unsigned char rate)
{
    // The number becomes params[0] and the text params[1]. Later tests lean on that order: the
    // last byte of the serialised image belongs to the text, and the first parameter's type
    // follows the header.
    return TEST::MsgRequestBuilderC(msgClass, 2).binary().code("PQA").ports(1).rate(rate).u8(3).text("ABC/def");
}

NmeaRequestT nmeaRequest(unsigned char sentence, unsigned char rate)
{
    // The code is the same for every record, so the tests tell NMEA records apart by sentence and
    // rate.
    return TEST::nmeaRequest("GGA", sentence, rate, 4);
}

void expectSameOutput(const MsgRequestT& expected, const MsgRequestT& actual)
{
    EXPECT_EQ(expected.binary, actual.binary);
    EXPECT_STREQ(expected.code, actual.code);
    EXPECT_EQ(expected.msgClass, actual.msgClass);
    EXPECT_EQ(expected.subClass, actual.subClass);
    EXPECT_EQ(expected.portMask, actual.portMask);
    EXPECT_EQ(expected.rate, actual.rate);
    // The loop indexes both records by the expected count, so a different count has to stop the
    // helper here. The assertion leaves only this function; the calling test goes on.
    ASSERT_EQ(expected.paramCount, actual.paramCount);
    for (unsigned char i = 0; i < expected.paramCount; ++i) {
        EXPECT_EQ(expected.params[i].type, actual.params[i].type);
        // Only the bytes that the type uses are compared; what lies behind them in value need not
        // match.
        EXPECT_EQ(0, std::memcmp(&expected.params[i].value, &actual.params[i].value, paramWidth(expected.params[i].type)));
    }
}

class OwiConfigStoreTest : public testing::Test {
protected:
    // Joined without a separator, so systemDir() has to end in one.
    std::string livePath() const { return m_disk.systemDir() + ConfigC::FILE_NAME; }

    // GoogleTest builds a new fixture for each test, so no test sees another's file. As a member,
    // the disk also outlives the stores made in the test bodies.
    TEST::RamDiskT m_disk;
};

TEST_F(OwiConfigStoreTest, RecordsSurviveARestartPerPortAndKind)
{
    const MsgRequestT position = outputRequest(250, 4);
    const MsgRequestT text = outputRequest(4, 10);
    {
        // The inner scope destroys this store before the next one is made; while it lived, a
        // second store on the same file would not serve.
        ConfigC store;
        EXPECT_EQ(livePath(), store.getPath());
        ASSERT_EQ(RC_OK, store.storeOutputRecord(3, 0, position));
        ASSERT_EQ(RC_OK, store.storeOutputRecord(3, 26, text));
        ASSERT_EQ(RC_OK, store.storeNmeaRecord(3, 42, nmeaRequest(5, 4)));
        ASSERT_EQ(RC_OK, store.storeNmeaRecord(4, 47, nmeaRequest(9, 8)));
    }
    ConfigC store; // the next run
    // Preset to 9 so that the check for 0 proves the call has set the handle.
    unsigned char handle = 9;
    MsgRequestT read;
    ASSERT_EQ(RC_OK, store.readFirstOutputRecord(3, handle, read));
    EXPECT_EQ(0, handle);
    expectSameOutput(position, read);
    ASSERT_EQ(RC_OK, store.readNextOutputRecord(handle, read));
    expectSameOutput(text, read);
    // Running out of records doesn't close the read: endRead still has to be called, and still
    // succeeds.
    EXPECT_EQ(RC_NA, store.readNextOutputRecord(handle, read)); // the NMEA record is skipped
    EXPECT_EQ(RC_OK, store.endRead(handle));

    NmeaRequestT nmea;
    ASSERT_EQ(RC_OK, store.readFirstNmeaRecord(4, handle, nmea));
    EXPECT_EQ(9, nmea.sentence);
    EXPECT_EQ(8, nmea.rate);
    EXPECT_STREQ("GGA", nmea.code);
    EXPECT_EQ(RC_NA, store.readNextNmeaRecord(handle, nmea));
    EXPECT_EQ(RC_OK, store.endRead(handle));

    // A deleted record is gone; the port's other records stay.
    ASSERT_EQ(RC_OK, store.deleteRecord(3, 0));
    // With record 0 gone, the first record found on port 3 is the one at 26.
    ASSERT_EQ(RC_OK, store.readFirstOutputRecord(3, handle, read));
    expectSameOutput(text, read);
    EXPECT_EQ(RC_OK, store.endRead(handle));
}

TEST_F(OwiConfigStoreTest, RefusesWhatDoesNotFit)
{
    ConfigC store;
    const MsgRequestT output = outputRequest(13, 4);
    const NmeaRequestT nmea = nmeaRequest(5, 4);
    struct CaseT {
        const char* what;
        long rc;
    };
    // The calls run while this array is being filled, in the order written; the loop below only
    // looks at their results. Index 41 is refused for both kinds, though 26 is accepted for output
    // and 42 for NMEA.
    const CaseT cases[] = {
        {"output at record 41", store.storeOutputRecord(0, 41, output)},
        {"NMEA at record 41", store.storeNmeaRecord(0, 41, nmea)},
        {"NMEA at record 62", store.storeNmeaRecord(0, 62, nmea)},
        {"output on port 8", store.storeOutputRecord(8, 0, output)},
        {"delete record 62", store.deleteRecord(0, 62)},
        {"end a read that is not open", store.endRead(0)},
    };
    for (const CaseT& c : cases) {
        EXPECT_EQ(RC_IVPARAM, c.rc) << c.what;
    }
    // Port and record are valid here, so the parameter type alone causes the refusal, and the
    // result is RC_NOTOK where a bad index gives RC_IVPARAM.
    MsgRequestT unknownType = output;
    unknownType.params[1].type = 9;
    EXPECT_EQ(RC_NOTOK, store.storeOutputRecord(0, 0, unknownType));
    EXPECT_FALSE(std::filesystem::exists(livePath())) << "nothing was written";
}

TEST_F(OwiConfigStoreTest, OneReadAtATime)
{
    ConfigC store;
    unsigned char handle = 0;
    MsgRequestT read;
    // No file yet: nothing to find, and the read is closed again.
    EXPECT_EQ(RC_NA, store.readFirstOutputRecord(1, handle, read));
    ASSERT_EQ(RC_OK, store.storeOutputRecord(1, 0, outputRequest(250, 4)));
    const auto file = TestSupport::readBytes(livePath());
    ASSERT_GE(file.size(), 2u);
    // The slot count is stored low byte first: 504 is 0x01F8, so the file starts with 248 and 1,
    // and 248 + 1 * 256 = 504.
    EXPECT_EQ(504, file[0] | file[1] << 8) << "created with 504 slots";
    ASSERT_EQ(RC_OK, store.beginRead(1, handle));
    unsigned char second = 0;
    // The limit holds for the whole store, not per port: port 2 is refused while port 1 is being
    // read.
    EXPECT_EQ(RC_OVERFLOW, store.beginRead(2, second));
    EXPECT_EQ(RC_OVERFLOW, store.readFirstOutputRecord(2, second, read));
    EXPECT_EQ(RC_IVPARAM, store.endRead(1));
    EXPECT_EQ(RC_IVPARAM, store.readNextOutputRecord(1, read));
    // beginRead stops ahead of the first record, so this call returns record 0. It also shows that
    // the refused calls left the open read intact.
    EXPECT_EQ(RC_OK, store.readNextOutputRecord(handle, read));
    EXPECT_EQ(RC_OK, store.endRead(handle));
    EXPECT_EQ(RC_OK, store.beginRead(2, second));
    EXPECT_EQ(RC_OK, store.endRead(second));
}

TEST_F(OwiConfigStoreTest, SeventhParameterIsTheLast)
{
    MsgRequestT request = outputRequest(250, 4);
    // A count of 9 is more than a record keeps. The loop below is bounded by the array and not by
    // this count.
    request.paramCount = 9;
    for (unsigned char i = 0; i < MAX_REQUEST_PARAMS; ++i) {
        request.params[i].type = PARAM_I16;
        request.params[i].value.i16 = static_cast<int16_t>(-100 * i);
    }
    unsigned char image[ConfigC::MAX_OUTPUT_RECORD];
    const unsigned short length = ConfigC::serialiseOutput(request, image);
    // The header takes 13 bytes, its last one the parameter count, and each 16-bit parameter takes
    // 3, a type byte and two of value: 13 + 21 = 34. The count written must be the reduced 7, or a
    // reader would run past the end.
    ASSERT_EQ(13 + 7 * 3, length);
    EXPECT_EQ(7, image[12]);

    ConfigC store;
    ASSERT_EQ(RC_OK, store.storeOutputRecord(2, 5, request));
    unsigned char handle = 0;
    MsgRequestT read;
    ASSERT_EQ(RC_OK, store.readFirstOutputRecord(2, handle, read));
    EXPECT_EQ(7, read.paramCount);
    // Parameter 6 was filled with -100 * 6, so the last one kept is also read back with its sign.
    EXPECT_EQ(-600, read.params[6].value.i16);
    EXPECT_EQ(RC_OK, store.endRead(handle));
}

TEST_F(OwiConfigStoreTest, BrokenRecordsAreSkipped)
{
    unsigned char image[ConfigC::MAX_OUTPUT_RECORD];
    const unsigned short length = ConfigC::serialiseOutput(outputRequest(250, 4), image);
    MsgRequestT read;
    struct CaseT {
        const char* what;
        unsigned short length;
        unsigned char patchAt;
        unsigned char value;
    };
    const CaseT cases[] = {
        {"other version", length, 1, 3},
        {"NMEA kind", length, 2, 2},
        {"cut in the text parameter", static_cast<unsigned short>(length - 1), 0, 0},
        {"unknown parameter type", length, 13, 9},
        {"header only", 3, 0, 0},
    };
    for (const CaseT& c : cases) {
        unsigned char broken[ConfigC::MAX_OUTPUT_RECORD];
        // The whole image is copied even for the shortened rows; only the length passed to
        // decodeOutput tells it where the record ends.
        std::memcpy(broken, image, length);
        broken[c.patchAt] = c.patchAt == 0 ? 0 : c.value;
        EXPECT_EQ(RC_NOTOK, ConfigC::decodeOutput(broken, c.length, read)) << c.what;
    }

    ConfigC store;
    // writeRecord stores the bytes as given, so it can plant a record that storeOutputRecord would
    // not produce. Five bytes don't even fill the 13-byte header, and the read must pass over
    // record 0 and deliver record 9.
    ASSERT_EQ(RC_OK, store.writeRecord(6, 0, 5, image)); // cut
    ASSERT_EQ(RC_OK, store.storeOutputRecord(6, 9, outputRequest(4, 8)));
    unsigned char handle = 0;
    ASSERT_EQ(RC_OK, store.readFirstOutputRecord(6, handle, read));
    EXPECT_EQ(4, read.msgClass);
    EXPECT_EQ(RC_OK, store.endRead(handle));
}

TEST_F(OwiConfigStoreTest, ASecondStoreOnTheFileIsRefusedWithoutHarm)
{
    ConfigC live;
    ASSERT_TRUE(live.isServing());
    ASSERT_EQ(RC_OK, live.storeOutputRecord(1, 0, outputRequest(250, 4)));
    unsigned char handle = 0;
    MsgRequestT read;
    {
        // Made while the first store still holds the file. Construction itself succeeds; the
        // refusal shows in isServing() and in the RC_NOTOK of each operation tried.
        ConfigC second;
        EXPECT_FALSE(second.isServing());
        EXPECT_EQ(RC_NOTOK, second.storeOutputRecord(1, 0, outputRequest(13, 1)));
        EXPECT_EQ(RC_NOTOK, second.deleteRecord(1, 0));
        EXPECT_EQ(RC_NOTOK, second.beginRead(1, handle));
    }
    // The second store is already destroyed here, so this also covers its clean-up. Class 250
    // proves that its attempt to write class 13 to the same record had no effect.
    ASSERT_EQ(RC_OK, live.readFirstOutputRecord(1, handle, read));
    EXPECT_EQ(250, read.msgClass);
    EXPECT_EQ(RC_OK, live.endRead(handle));
}

TEST_F(OwiConfigStoreTest, SelfTestLeavesTheLiveStoreAlone)
{
    ConfigC live;
    // A record is stored first so that the comparison below has real content to protect.
    ASSERT_EQ(RC_OK, live.storeOutputRecord(1, 1, outputRequest(250, 4)));
    const auto before = TestSupport::readBytes(livePath());

    // Runs while the live store is still open, so it can't depend on having the live file to
    // itself.
    EXPECT_EQ(RC_OK, testOwiConfig());

    EXPECT_EQ(before, TestSupport::readBytes(livePath()));
    for (const auto& entry : std::filesystem::directory_iterator(m_disk.systemDir())) {
        EXPECT_EQ(ConfigC::FILE_NAME, entry.path().filename().string()) << "the scratch file is removed";
    }
    // The live store still works after the self-test.
    EXPECT_EQ(RC_OK, live.storeNmeaRecord(7, 43, nmeaRequest(5, 10)));
}

} // namespace
} // namespace OWI
