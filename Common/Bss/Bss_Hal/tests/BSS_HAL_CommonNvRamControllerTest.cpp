/*
 * Checks the NV-RAM controller both through its calls and through the image file it leaves behind.
 * In the fixture, start loads or creates the image and finish writes it back and releases it, so a
 * test can inspect or patch the file between two such rounds. Expected files are built by hand
 * from fixed offsets, which makes any change of the stored layout show up here. The last two tests
 * cover a writer killed during its work and setters that need no running controller.
 */
#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_FlashBackup.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Cpi/CPI_ResultCodes.h"
#include "HalTestRoot.h"
#include "KillSweep.h"
#include "os/ReplaceFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace BSS::HAL;

namespace {

using BytesT = std::vector<unsigned char>;

// The image of a fresh start, byte by byte from the block tables.
BytesT goldenFreshImage()
{
    // Each block begins with a header: version at offset 0, checksum at 2, used length at 3, and
    // data from offset 8. Production data therefore starts at 10240 + 8 = 10248 and the misc data
    // at 11264 + 8 = 11272.
    BytesT image(41984, 0);
    const unsigned char reserved[] = {0x01, 0x00, 0x00, 0x01, 0x00};        // version 1, used 1
    // The checksum is the XOR of the data bytes. The eleven characters of the date give 0x59, and
    // the zeros in the rest of the block change nothing.
    const unsigned char production[] = {0x02, 0x00, 0x59, 0x40, 0x00};      // version 2, XOR of the date, used 64
    const unsigned char misc[] = {0x02, 0x00, 0x00, 0x28, 0x00};            // version 2, used 40
    std::memcpy(&image[0], reserved, 5);
    std::memcpy(&image[10240], production, 5);
    std::memcpy(&image[10248], "Oct 25 2004", 12);
    std::memcpy(&image[11264], misc, 5);
    return image;
}

class NvRamTest : public ::testing::Test {
protected:
    std::string imagePath() const { return root.dir() + "nvram0/CmnNvRam.bin"; }
    BytesT readImage() const
    {
        std::ifstream in(imagePath(), std::ios::binary);
        return BytesT(std::istreambuf_iterator<char>(in), {});
    }
    void writeImage(const BytesT& bytes) const
    {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the next start. It creates no directory; nvram0 must exist already.
        std::ofstream(imagePath(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    void start()
    {
        nvram.initNvRam(&backup);
    }
    void finish()
    {
        nvram.cleanup(BSS::TSK::StopModeT{});
    }

    // Declared first, so the root is set up before the controller exists and outlives it at the
    // end of the test.
    TEST::TestRootT root;
    FlashBackupC backup{nullptr};
    CommonNvRamControllerC nvram;
};

TEST_F(NvRamTest, FreshRootGetsTheGoldenImage)
{
    start();
    // Only bits above the three block bits are ruled out here, since a first start may report the
    // blocks it had to create. The second start must report none.
    EXPECT_EQ(0u, nvram.getResetBlocks() & ~7u);
    finish();
    EXPECT_EQ(goldenFreshImage(), readImage());
    char date[12];
    start();
    EXPECT_EQ(0u, nvram.getResetBlocks());
    EXPECT_EQ(CPI::RC_OK, nvram.getBuildDate(date));
    EXPECT_STREQ("Oct 25 2004", date);
    // Starts at 1 so that the 0 expected below proves the call wrote the output even though it
    // returns RC_NA.
    unsigned long serial = 1;
    EXPECT_EQ(CPI::RC_NA, nvram.getSerialNo(&serial));
    EXPECT_EQ(0ul, serial);
    finish();
}

TEST_F(NvRamTest, ShortFileIsTreatedAsMissing)
{
    BytesT image = goldenFreshImage();
    // A marker inside the production data. With the last byte of the file missing, the whole
    // content must be dropped, so the marker may not reappear in the image written at the end.
    image[10248 + 20] = 'X';
    image.pop_back();
    writeImage(image);
    start();
    EXPECT_EQ(7u, nvram.getResetBlocks());
    finish();
    EXPECT_EQ(goldenFreshImage(), readImage());
}

TEST_F(NvRamTest, FlippedByteResetsOnlyItsBlock)
{
    start();
    nvram.setSerialNo(4711);
    nvram.storeInitCoords(1.5, -2.25, 300.0);
    ASSERT_EQ(CPI::RC_OK, nvram.writeUserDefData(7, "abc", 3));
    finish();

    BytesT image = readImage();
    // Flips one bit without adjusting the stored checksum, so the XOR over the production data no
    // longer matches. The coordinates and item 7 must survive, because they do not belong to that
    // block.
    image[10248 + 41] ^= 0x10; // inside the serial number
    writeImage(image);
    // Capturing has to surround the start, as the checksum message is printed while the image is
    // loaded.
    testing::internal::CaptureStdout();
    start();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("Wrong Chksum! Reset NvRam\n"));
    EXPECT_EQ(unsigned(CommonNvRamControllerC::RESET_PRODUCTION), nvram.getResetBlocks());
    unsigned long serial = 1;
    EXPECT_EQ(CPI::RC_NA, nvram.getSerialNo(&serial));
    double c1, c2, c3;
    EXPECT_EQ(CPI::RC_OK, nvram.getInitCoords(c1, c2, c3));
    EXPECT_EQ(-2.25, c2);
    char buf[8];
    // The length goes in as the buffer size and comes back as the item's length, here 8 and then
    // 3.
    unsigned short len = sizeof buf;
    EXPECT_EQ(CPI::RC_OK, nvram.readUserDefData(7, buf, &len));
    EXPECT_EQ(3, len);
    finish();
}

TEST_F(NvRamTest, VersionOneMiscBlockIsUpgraded)
{
    BytesT image = goldenFreshImage();
    // Version 1: 12-byte fixed part, leap seconds 13 with their bit, item id 0 at data offset 12.
    const unsigned char header[] = {0x01, 0x00, 0x00, 0x00, 0x00};
    std::memcpy(&image[11264], header, 5);
    image[11272 + 4] = 0x01;
    image[11272 + 8] = 13;
    // An item is its id plus one, a two-byte length and then the data: id 0 is stored as 0x01,
    // followed by length 1 and the value 0x5A.
    const unsigned char item[] = {0x01, 0x01, 0x00, 0x5A};
    std::memcpy(&image[11284], item, 4);
    unsigned char checksum = 0;
    // Covers the 12 fixed bytes and the 4 item bytes. The nonzero ones, 0x01, 0x0D, 0x01, 0x01 and
    // 0x5A, give 0x56.
    for (int i = 0; i < 16; ++i) {
        checksum ^= image[11272 + i];
    }
    image[11266] = checksum;
    image[11267] = 16;
    writeImage(image);

    // The leap seconds are static and loading the image changes them. They are saved here and put
    // back before the check, so that later tests see the former value.
    const signed char savedLeap = BSS::TIM::GpsC::getGpsUTCLeapSeconds();
    start();
    EXPECT_EQ(0u, nvram.getResetBlocks());
    const signed char leap = BSS::TIM::GpsC::getGpsUTCLeapSeconds();
    BSS::TIM::GpsC::setGpsUTCParameters(savedLeap);
    EXPECT_EQ(13, leap);
    unsigned char value = 0;
    unsigned short len = sizeof value;
    EXPECT_EQ(CPI::RC_OK, nvram.readUserDefData(0, &value, &len));
    EXPECT_EQ(0x5A, value);
    finish();
    const BytesT after = readImage();
    EXPECT_EQ(0x02, after[11264]);
    // The upgrade widens the fixed part from 12 to 40 bytes, so the used length grows from 16 to
    // 40 + 4 = 44. The item moves to 11272 + 40 = 11312, its value to 11315, and its old place at
    // 11284 is zeroed.
    EXPECT_EQ(44, after[11267]);
    EXPECT_EQ(0x01, after[11312]);
    EXPECT_EQ(0x5A, after[11315]);
    EXPECT_EQ(0x00, after[11284]);
}

TEST_F(NvRamTest, ItemsAreAddedReplacedAndMoved)
{
    start();
    // Ids are stored plus one in a single byte, which leaves no room for 255.
    EXPECT_EQ(CPI::RC_NOTOK, nvram.writeUserDefData(255, "x", 1));
    ASSERT_EQ(CPI::RC_OK, nvram.writeUserDefData(0, "a", 1));
    ASSERT_EQ(CPI::RC_OK, nvram.writeUserDefData(1, "tail", 4));
    // Growing item 0 from 1 to 3 bytes must push item 1 along without damaging it.
    ASSERT_EQ(CPI::RC_OK, nvram.writeUserDefData(0, "bcd", 3));
    char buf[16] = {};
    unsigned short len = sizeof buf;
    ASSERT_EQ(CPI::RC_OK, nvram.readUserDefData(0, buf, &len));
    EXPECT_EQ("bcd", std::string(buf, len));
    len = sizeof buf;
    ASSERT_EQ(CPI::RC_OK, nvram.readUserDefData(1, buf, &len));
    EXPECT_EQ("tail", std::string(buf, len));
    len = sizeof buf;
    // An unknown id must also set the length to 0 instead of leaving the buffer size in it.
    EXPECT_EQ(CPI::RC_NA, nvram.readUserDefData(9, buf, &len));
    EXPECT_EQ(0, len);
    finish();
    const BytesT image = readImage();
    // Item 1 moved up by 2 bytes behind the grown item 0 (data offset 40 + 3 + 3).
    EXPECT_EQ(0x02, image[11312 + 6]);
    EXPECT_EQ('t', image[11312 + 9]);

    start(); // the checksum still matches after the moves
    EXPECT_EQ(0u, nvram.getResetBlocks());
    finish();
}

TEST_F(NvRamTest, ItemsBehindAnEmptyItemStayReachable)
{
    start();
    // An item without data still takes its three header bytes. A search that took length 0 for the
    // end of the list would miss items 4 to 6.
    ASSERT_EQ(CPI::RC_OK, nvram.writeUserDefData(3, "", 0));
    ASSERT_EQ(CPI::RC_OK, nvram.writeUserDefData(4, "x", 1));
    ASSERT_EQ(CPI::RC_OK, nvram.writeUserDefData(5, "yy", 2));
    ASSERT_EQ(CPI::RC_OK, nvram.writeUserDefData(6, "zzz", 3));
    char buf[8];
    unsigned short len = sizeof buf;
    EXPECT_EQ(CPI::RC_OK, nvram.readUserDefData(3, buf, &len));
    EXPECT_EQ(0, len);
    len = sizeof buf;
    EXPECT_EQ(CPI::RC_OK, nvram.readUserDefData(6, buf, &len));
    EXPECT_EQ("zzz", std::string(buf, len));
    // Rewriting keeps one item per id.
    ASSERT_EQ(CPI::RC_OK, nvram.writeUserDefData(5, "Y", 1));
    len = sizeof buf;
    EXPECT_EQ(CPI::RC_OK, nvram.readUserDefData(6, buf, &len));
    EXPECT_EQ("zzz", std::string(buf, len));
    finish();
}

TEST_F(NvRamTest, ItemThatDoesNotFitIsRefused)
{
    start();
    // That is 949 bytes. With the item header of 3, the fixed part of 64 and the block header of 8
    // it would fill all 1024 bytes and is refused; one byte less, 948, is accepted.
    std::vector<unsigned char> big(1024 - 8 - 64 - 3, 0xAB);
    EXPECT_EQ(CPI::RC_NOTOK, nvram.writeUserDefDataFlashBckup(1, big.data(), static_cast<unsigned short>(big.size())));
    big.pop_back();
    EXPECT_EQ(CPI::RC_OK, nvram.writeUserDefDataFlashBckup(1, big.data(), static_cast<unsigned short>(big.size())));
    std::vector<unsigned char> back(big.size());
    unsigned short len = static_cast<unsigned short>(back.size());
    EXPECT_EQ(CPI::RC_OK, nvram.readUserDefDataFlashBckup(1, back.data(), &len));
    EXPECT_EQ(big, back);
    finish();
}

// A stored item longer than the reader's buffer (another writer, an older
// layout) is refused with its length, and nothing lands past the buffer.
TEST_F(NvRamTest, ItemLongerThanTheBufferIsNotCopied)
{
    start();
    ASSERT_EQ(CPI::RC_OK, nvram.writeUserDefData(0, "wide", 4));
    ASSERT_EQ(CPI::RC_OK, nvram.writeUserDefDataFlashBckup(2, "wider", 5));
    // The array is larger than the lengths passed in, so a copy past the stated size would show up
    // in the guard bytes instead of damaging the stack.
    unsigned char guarded[4] = {0x11, 0x22, 0x33, 0x44};
    unsigned short len = 1;
    EXPECT_EQ(CPI::RC_NOTOK, nvram.readUserDefData(0, guarded, &len));
    // The refusal reports the stored length, which tells the caller how large a buffer to bring.
    EXPECT_EQ(4, len);
    len = 3;
    EXPECT_EQ(CPI::RC_NOTOK, nvram.readUserDefDataFlashBckup(2, guarded, &len));
    EXPECT_EQ(5, len);
    const unsigned char untouched[4] = {0x11, 0x22, 0x33, 0x44};
    // Comparing all four bytes also rules out a partial copy of the part that would have fitted.
    EXPECT_EQ(0, std::memcmp(guarded, untouched, sizeof guarded));
    len = 4;
    EXPECT_EQ(CPI::RC_OK, nvram.readUserDefData(0, guarded, &len));
    EXPECT_EQ("wide", std::string(reinterpret_cast<char*>(guarded), len));
    finish();
}

TEST_F(NvRamTest, SensorTypesAndProductionData)
{
    struct AdaptorT : SensorTypeChangeAdaptorI {
        std::vector<unsigned short> seen;
        void sensorTypeChanged(unsigned short t) override { seen.push_back(t); }
    } adaptor;
    start();
    nvram.setSensorTypeChangeAdaptor(&adaptor);
    // A refused type must leave the sensor type unset, which the RC_NA below confirms.
    EXPECT_EQ(CPI::RC_NOTOK, nvram.setSensorType(4));
    unsigned short type = 0;
    EXPECT_EQ(CPI::RC_NA, nvram.getSensorType(&type));
    char name[20];
    const struct {
        unsigned short type;
        // The result expected from reading the name, not from setting the type: type 20 can be
        // stored but has no name, so it yields RC_NA and an empty string.
        long rc;
        const char* name;
    } cases[] = {{0, CPI::RC_OK, "Alder"},   {11, CPI::RC_OK, "RowanPro"}, {20, CPI::RC_NA, ""},
                 {50, CPI::RC_OK, "TS1x"},   {64, CPI::RC_OK, "TS15"},     {67, CPI::RC_OK, "TS11"},
                 {119, CPI::RC_OK, "TX51"}};
    for (const auto& c : cases) {
        ASSERT_EQ(CPI::RC_OK, nvram.setSensorType(c.type));
        EXPECT_EQ(c.rc, nvram.getSensorType(name)) << c.type;
        EXPECT_STREQ(c.name, name) << c.type;
    }
    // One call for each of the seven accepted types; the refused type 4 was not passed on.
    EXPECT_EQ(7u, adaptor.seen.size());
    nvram.clearSensorType();
    EXPECT_EQ(CPI::RC_NA, nvram.getSensorType(&type));

    // Of these 25 letters 18 are kept, A to R, which together with the terminator fit the 20-byte
    // buffer.
    nvram.setEquipmentNo("ABCDEFGHIJKLMNOPQRSTUVWXY");
    char equipment[20];
    EXPECT_EQ(CPI::RC_OK, nvram.getEquipmentNo(equipment));
    EXPECT_STREQ("ABCDEFGHIJKLMNOPQR", equipment);
    nvram.clearEquipmentNo();
    EXPECT_EQ(CPI::RC_NA, nvram.getEquipmentNo(equipment));
    nvram.setProductionFlag(true);
    EXPECT_TRUE(nvram.isProductionFlagSet());
    finish();
    // After the cleanup the image is gone. The getters must still answer, and they do so with
    // false and RC_NOTOK, not with the RC_NA of an unset value.
    EXPECT_FALSE(nvram.isProductionFlagSet());
    unsigned long value = 0;
    EXPECT_EQ(CPI::RC_NOTOK, nvram.getVersionNo(&value));
}

// The image file is replaced whole: a start after a writer killed at any
// point finds the serial number last set, or the one being set, and no
// block reset.
TEST_F(NvRamTest, AKilledWriterLeavesTheImageOfBeforeOrAfter)
{
    const std::string dir = root.dir() + "nvram0/";
    // A new controller loads the file as the next program start would, so nothing held in the
    // writer's memory can hide a damaged image.
    const auto serialAtStart = [&](unsigned* resetBlocks) {
        CommonNvRamControllerC fresh;
        fresh.initNvRam(&backup);
        unsigned long serial = 0;
        EXPECT_EQ(CPI::RC_OK, fresh.getSerialNo(&serial));
        *resetBlocks = fresh.getResetBlocks();
        fresh.cleanup(BSS::TSK::StopModeT{});
        return serial;
    };
    TestSupport::KillSweep sweep(dir);
    sweep.before([&] {
        // Empties the directory and stores serial number 1, so that runs do not build on what a
        // killed writer left.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        CommonNvRamControllerC first;
        first.initNvRam(&backup);
        first.setSerialNo(1);
        first.cleanup(BSS::TSK::StopModeT{});
    });
    const auto writer = [&] {
        CommonNvRamControllerC writing;
        writing.initNvRam(&backup);
        for (unsigned long serial = 2; serial <= 3; ++serial) {
            writing.setSerialNo(serial);
            // Noted only after the setter has returned, so a noted number must already be in the
            // file.
            TestSupport::KillSweep::note(1, static_cast<std::int64_t>(serial));
        }
        writing.cleanup(BSS::TSK::StopModeT{});
    };
    sweep.sweep(writer, [&](const TestSupport::KillSweep::Run& run) {
        const auto set = static_cast<unsigned long>(run.last(1, 1));
        unsigned resetBlocks = 0;
        const unsigned long serial = serialAtStart(&resetBlocks);
        // A writer killed after the file was replaced but before the note leaves set at 1 while
        // the file holds 2, hence set + 1 is valid too.
        EXPECT_TRUE(serial == set || serial == set + 1) << serial << ", killed before " << run.killedCall();
        EXPECT_EQ(0u, resetBlocks) << "killed before " << run.killedCall();
        // Checked after serialAtStart, because it is the start that sweeps away the temporaries of
        // a killed writer.
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            EXPECT_FALSE(OS::isReplacementTemporary(entry.path().filename().string())) << entry.path();
        }
        return !HasFailure();
    });
}

TEST(NvRamSimulation, HostSettersWriteTheFileAtOnce)
{
    TEST::TestRootT root;
    setSerialNoForSimulation(123456);
    setSensorTypeForSimulation(10);
    setSensorTypeForSimulation(4); // invalid: the stored type stays
    // Created only after the setters have run, so the values it reports come from the image loaded
    // at its start.
    CommonNvRamControllerC nvram;
    nvram.initNvRam(nullptr);
    unsigned long serial = 0;
    unsigned short type = 0;
    EXPECT_EQ(CPI::RC_OK, nvram.getSerialNo(&serial));
    EXPECT_EQ(123456ul, serial);
    EXPECT_EQ(CPI::RC_OK, nvram.getSensorType(&type));
    EXPECT_EQ(10, type);
    nvram.cleanup(BSS::TSK::StopModeT{});
}

} // namespace
