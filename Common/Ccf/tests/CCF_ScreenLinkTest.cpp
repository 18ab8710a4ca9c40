// The screen writer frames each message as QX2 message 249 behind its own
// sequence number and sends it on the active ports; the remote keyboard
// and display settings travel as the payload of message 159, subclass 128.
#include "Ccf/CCF_GUIQX2Writer.h"
#include "Ccf/CCF_RemoteKeyboardDisplayConfig.h"
#include "Cdv/CDV_RxCommunicationController.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cpi/CPI_ResultCodes.h"
#include "CcfItemTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace CCF;
using CCF::TEST::Bytes;
using CCF::TEST::recordImageOf;

// Behind the two bytes 9C AE the length 08 counts everything from itself to the checksum, F9 is
// message 249, and the sequence number stands at index 5. The checksum is stored low byte first,
// as 9A FD.
TEST(GUIQX2Writer, FramesMessage249WithItsSequenceByte)
{
    CCF::TEST::ItemTestBedT bed;
    GUIQX2WriterC writer(&bed.configurator);
    const unsigned char data[] = {0xAA, 0xBB};
    ASSERT_EQ(writer.write(data, sizeof data), CPI::RC_OK);
    // L = 8; checksum = -(08 + 00 + F9 + 00 + AA + BB) = 0xFD9A.
    ASSERT_EQ(bed.interfaces.frames.size(), 1u);
    EXPECT_EQ(bed.interfaces.frames[0], (Bytes{0x9C, 0xAE, 0x08, 0x00, 0xF9, 0x00, 0xAA, 0xBB, 0x9A, 0xFD}));

    // Empty data is allowed with a null pointer. The frame shrinks from ten bytes to eight, and
    // its number is 1 because the first message took 0.
    ASSERT_EQ(writer.write(nullptr, 0), CPI::RC_OK); // the sequence byte alone
    EXPECT_EQ(bed.interfaces.frames[1].size(), 8u);
    EXPECT_EQ(bed.interfaces.frames[1][5], 1);
    EXPECT_TRUE(CIO::QX2::isCorrectQX2(bed.interfaces.frames[1].data()));
}

// A longest message fills FRAME_SIZE exactly, and the one-byte sequence number starts again after
// 255.
TEST(GUIQX2Writer, LongestMessageAndSequenceWrap)
{
    CCF::TEST::ItemTestBedT bed;
    GUIQX2WriterC writer(&bed.configurator);
    const Bytes longest(GUIQX2WriterC::MAX_DATA, 0x5A);
    // The length passed is one more than the vector holds, so the writer has to refuse before it
    // reads the data.
    EXPECT_EQ(writer.write(longest.data(), static_cast<unsigned short>(longest.size() + 1)), CPI::RC_NA);
    EXPECT_TRUE(bed.interfaces.frames.empty());
    // 257 messages are the fewest that show the wrap: 256 use up the numbers 0 to 255, and the
    // next one gets 0 again.
    for (int n = 0; n < 257; ++n) {
        ASSERT_EQ(writer.write(longest.data(), GUIQX2WriterC::MAX_DATA), CPI::RC_OK);
    }
    ASSERT_EQ(bed.interfaces.frames.size(), 257u);
    EXPECT_EQ(bed.interfaces.frames[0].size(), GUIQX2WriterC::FRAME_SIZE);
    EXPECT_TRUE(CIO::QX2::isCorrectQX2(bed.interfaces.frames[0].data()));
    // The refused message took no number: 0, 1, ... 255, 0.
    EXPECT_EQ(bed.interfaces.frames[0][5], 0);
    EXPECT_EQ(bed.interfaces.frames[255][5], 255);
    EXPECT_EQ(bed.interfaces.frames[256][5], 0);
}

TEST(RemoteKeyboardDisplayConfig, PayloadBothWays)
{
    RemoteKeyboardDisplayConfigC item;
    bool touch = false;
    // Whether there is a touch screen is known only from a payload that was read, so a fresh item
    // answers RC_NA and setting the other values does not change that.
    EXPECT_EQ(item.getTouchScreenAvailability(&touch), CPI::RC_NA);
    item.setFirstSetting(true);
    item.setSecondSetting(3);
    item.setLevel(80);
    item.setThirdSetting(4);
    item.setFourthSetting(5);
    item.setFifthSetting(6);
    item.setSixthSetting(7);
    item.setSeventhSetting(8);
    // Byte 1 is the touch screen answer, sent as 255. From byte 3 on come the second, fifth and
    // fourth settings, the level step (80 - 50) / 10 = 3, then the third, sixth and seventh
    // settings.
    EXPECT_EQ(recordImageOf(item), (Bytes{1, 255, 1, 3, 6, 5, 3, 4, 7, 8}));
    item.setLevel(0);
    // (0 - 50) / 10 = -5, which is 0xFB in one byte.
    EXPECT_EQ(recordImageOf(item)[6], 0xFB); // step -5

    RemoteKeyboardDisplayConfigC read;
    // The values differ from those the item above wrote, and the 7 at index 6 lies outside the
    // range of level steps.
    const Bytes payload{1, 1, 0, 9, 2, 1, 7, 0, 0, 4};
    ASSERT_EQ(read.deserializeFromBuffer(10, payload.data()), CPI::RC_OK);
    EXPECT_EQ(read.getLevel(), 50); // a step beyond 5 counts as 0
    EXPECT_EQ(read.getSecondSetting(), 9);
    EXPECT_EQ(read.getFifthSetting(), 2);
    EXPECT_EQ(read.getFourthSetting(), 1);
    EXPECT_EQ(read.getSeventhSetting(), 4);
    ASSERT_EQ(read.getTouchScreenAvailability(&touch), CPI::RC_OK);
    EXPECT_TRUE(touch);
    EXPECT_EQ(recordImageOf(read)[1], 255); // never sent as read

    const Bytes refused{0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
    // A payload starting with 0 is refused, and the item keeps the values read before.
    EXPECT_EQ(read.deserializeFromBuffer(10, refused.data()), CPI::RC_NOTOK);
    EXPECT_EQ(read.getSecondSetting(), 9);
    EXPECT_EQ(read.deserializeFromBuffer(9, payload.data()), CPI::RC_IVPARAM);
    unsigned char buffer[16];
    // The room is both input and output: it offers the space and comes back as the length written.
    // Fifteen bytes are refused although the payload itself takes ten.
    unsigned short room = 15;
    EXPECT_EQ(item.serialize2Buffer(room, buffer), CPI::RC_IVPARAM);
}

// The remote device behind the receiver board: answers with its payload and
// keeps what it is sent.
class RemoteDeviceDoubleC : public CDV::RxCommunicationControllerC {
public:
    // The item's reading and writing use just the two settings calls further down; the other
    // overrides exist to make the class complete and report failure.
    [[nodiscard]] long sendDownloadMsg(unsigned char*, unsigned short, unsigned short, long, unsigned char*,
                                       unsigned short) override
    {
        return CPI::RC_NOTOK;
    }
    void setDownloadMode(bool) override {}
    [[nodiscard]] long sendCalibrationMsg() override { return CPI::RC_NOTOK; }
    [[nodiscard]] long setLanguageToRx(const char*, const char*, unsigned char) override { return CPI::RC_NOTOK; }
    // Reports a plain RC_NOTOK for whatever reason the item refuses the payload.
    [[nodiscard]] long getRxSettings(CCF::RemoteKeyboardDisplayConfigC& settings) override
    {
        return settings.deserializeFromBuffer(static_cast<unsigned short>(payload.size()), payload.data()) ==
                       CPI::RC_OK
                   ? CPI::RC_OK
                   : CPI::RC_NOTOK;
    }
    [[nodiscard]] long setRxSettings(CCF::RemoteKeyboardDisplayConfigC& settings) override
    {
        // The length goes in as the room and comes back as the bytes used, so the stored payload
        // has just the size that was written. A failed write leaves the old payload.
        unsigned char buffer[4088];
        unsigned short length = sizeof buffer;
        if (settings.serialize2Buffer(length, buffer) != CPI::RC_OK) {
            return CPI::RC_NOTOK;
        }
        payload.assign(buffer, buffer + length);
        return CPI::RC_OK;
    }

    // The touch byte 0 means no touch screen, and the step 2 at index 6 means level 50 + 2 * 10 =
    // 70.
    Bytes payload{1, 0, 1, 2, 3, 4, 2, 5, 6, 7};
};

// The item is not handed the device: it finds it through the interfaces of the bed, so the same
// call fails before the link is set and succeeds afterwards.
TEST(RemoteKeyboardDisplayConfig, ReadFromAndWrittenToTheRemoteDevice)
{
    CCF::TEST::ItemTestBedT bed;
    RemoteKeyboardDisplayConfigC item;
    EXPECT_EQ(item.get(), CPI::RC_NOTOK); // no receiver board link

    RemoteDeviceDoubleC device;
    bed.interfaces.receiver = &device;
    ASSERT_EQ(item.get(), CPI::RC_OK);
    EXPECT_EQ(item.getLevel(), 70);
    EXPECT_EQ(item.getFifthSetting(), 3);
    bool touch = true;
    ASSERT_EQ(item.getTouchScreenAvailability(&touch), CPI::RC_OK);
    EXPECT_FALSE(touch);

    item.setLevel(30);
    item.setSeventhSetting(9);
    ASSERT_EQ(item.activate(CCF::TEST::activeProxy(bed), true), CPI::RC_OK); // the proxy plays no part
    // Level 30 is step -2, or 0xFE. The settings that were not changed go back as they were read,
    // but the touch byte becomes 255.
    EXPECT_EQ(device.payload, (Bytes{1, 255, 1, 2, 3, 4, 0xFE, 5, 6, 9}));

    device.payload[0] = 0; // refused by the item: the read fails, the item stays
    EXPECT_EQ(item.get(), CPI::RC_NOTOK);
    EXPECT_EQ(item.getSeventhSetting(), 9);
}

} // namespace
