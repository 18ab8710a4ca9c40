/*
 * Checks the download of firmware and fonts to a receiver against a double that records each
 * message. The accessor set on CommonLoaderC also reaches an RxLoaderC built on its own, so the
 * fixture sets it before each test. A download runs as start (10), header (30), numbered data
 * blocks (31), end (20) and finish (21), with download mode switched on before and off after.
 * Refused starts, headers that are too long and damaged font files must stop this sequence early.
 */
#include "LOD_TestLoadFile.h"

#include "Cdv/CDV_RxComAccessor.h"
#include "Cdv/CDV_RxCommunicationController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Lod/LOD_CommonLoader.h"
#include "Lod/LOD_CommonUpload.h"
#include "Lod/LOD_RX_RxLoader.h"
#include "Lod/Lod_Lge/LOD_LGE_LoaderCodes.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

using LOD::RX::RxLoaderC;
using namespace LOD::TEST;
using namespace CPI;

namespace {

// Records every download message: the command and what follows it.
class ReceiverDoubleC : public CDV::RxCommunicationControllerC, public CDV::RxComAccessorI {
public:
    // The command sits at index 5 and length counts it together with the payload. A block of 500
    // bytes with its 4 number bytes thus has length 505, and the payload is the 504 bytes from
    // index 6.
    [[nodiscard]] long sendDownloadMsg(unsigned char* message, unsigned short length, unsigned short size, long timeout,
                                       unsigned char* status, unsigned short retries) override
    {
        EXPECT_EQ(size, 512);
        Sent sent{message[5], Bytes(message + 6, message + 5 + length), timeout, retries};
        messages.push_back(sent);
        // A refusal travels in the status byte while the call still returns RC_OK, so the sender
        // has to look at both.
        if (status) {
            *status = refuseCommand == message[5] ? 1 : 0;
        }
        return RC_OK;
    }
    void setDownloadMode(bool on) override { modes.push_back(on); }
    // The download never asks for these.
    [[nodiscard]] long getRxSettings(CCF::RemoteKeyboardDisplayConfigC&) override { return CPI::RC_NOTOK; }
    [[nodiscard]] long setRxSettings(CCF::RemoteKeyboardDisplayConfigC&) override { return CPI::RC_NOTOK; }
    [[nodiscard]] long sendCalibrationMsg() override { return CPI::RC_NOTOK; }
    [[nodiscard]] long setLanguageToRx(const char*, const char*, unsigned char) override { return CPI::RC_NOTOK; }
    [[nodiscard]] long getRxComController(CDV::RxCommunicationControllerC*& out) override
    {
        // The double plays both roles, so messages sent through the controller land in the same
        // record.
        out = this;
        return RC_OK;
    }

    struct Sent {
        unsigned char command;
        Bytes payload;
        long timeout;
        unsigned short retries;
    };
    std::vector<Sent> messages;
    std::vector<bool> modes;
    // No unsigned char equals -1, so by default no command is refused.
    int refuseCommand = -1;
};

class RxLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { m_loader.setRxComAccessor(&m_receiver); }

    LOD::CommonLoaderC m_loader;
    ReceiverDoubleC m_receiver;
};

TEST_F(RxLoaderTest, SendsStartHeaderNumberedBlocksEndAndFinish)
{
    const Bytes header = makeHeader(206, "RxFw", 2, 1, {}, 1300, 0, 0);
    RxLoaderC loader(0);
    const unsigned char* cursor = header.data();
    ASSERT_EQ(loader.startLoader(cursor), RC_OK);
    Bytes body(1300);
    for (std::size_t i = 0; i < body.size(); ++i) {
        // The pattern repeats after 256 bytes, and 500 is no multiple of that: block 1 starts with
        // 0, block 2 with 172, so swapped or shifted blocks show up.
        body[i] = static_cast<unsigned char>(i * 7);
    }
    // The calls do not match the block size. Block 2 takes the last 200 bytes of this call and the
    // first 300 of the next, which leaves 300 for block 3.
    ASSERT_EQ(loader.loadData(body.data(), 700), RC_OK);
    ASSERT_EQ(loader.loadData(body.data() + 700, 600), RC_OK);
    ASSERT_EQ(loader.finishPhyObjLoad(), RC_OK);

    const auto& m = m_receiver.messages;
    ASSERT_EQ(m.size(), 7u);
    EXPECT_EQ(m[0].command, 10);
    EXPECT_EQ(m[0].retries, 7);
    EXPECT_EQ(m[1].command, 30);
    EXPECT_EQ(m[1].payload, header);
    const unsigned sizes[] = {500, 500, 300};
    for (unsigned block = 1; block <= 3; ++block) {
        const auto& data = m[1 + block];
        EXPECT_EQ(data.command, 31);
        // Stops the test on a wrong size, since the lines below index into the payload and step
        // over its 4 number bytes.
        ASSERT_EQ(data.payload.size(), 4u + sizes[block - 1]);
        EXPECT_EQ(data.payload[0], block);
        EXPECT_EQ(Bytes(data.payload.begin() + 4, data.payload.end()),
                  Bytes(body.begin() + 500 * (block - 1), body.begin() + 500 * (block - 1) + sizes[block - 1]));
    }
    EXPECT_EQ(m[5].command, 20);
    EXPECT_EQ(m[6].command, 21);
    EXPECT_EQ(m[6].timeout, 180000);
    EXPECT_EQ(m_receiver.modes, (std::vector<bool>{true, false}));
}

TEST_F(RxLoaderTest, RefusalsEndTheDownload)
{
    // Fixed fields take 40 bytes and the name 99, so 366 extra bytes make 505, one more than the
    // 504 that a full data block carries.
    const Bytes tooLong = makeHeader(206, std::string(99, 'n'), 1, 0, {}, 0, 0, 0, Bytes(505 - 139));
    ASSERT_EQ(tooLong.size(), 505u);
    RxLoaderC loader(0);
    const unsigned char* cursor = tooLong.data();
    EXPECT_EQ(loader.startLoader(cursor), RC_NOTOK);
    EXPECT_TRUE(m_receiver.messages.empty());

    m_receiver.refuseCommand = 10;
    const Bytes header = makeHeader(206, "RxFw", 1, 0, {}, 0, 0, 0);
    cursor = header.data();
    EXPECT_EQ(loader.startLoader(cursor), RC_NOTOK);
    ASSERT_EQ(m_receiver.messages.size(), 1u) << "no header after a refused start";
    // The list covers both calls so far: the header that was too long did not touch the mode, and
    // the refused start switched it on and off again.
    EXPECT_EQ(m_receiver.modes, (std::vector<bool>{true, false}));

    m_loader.setRxComAccessor(nullptr);
    RxLoaderC alone(0);
    cursor = header.data();
    EXPECT_EQ(alone.startLoader(cursor), RC_NOTOK);
}

TEST_F(RxLoaderTest, FontTransferStreamsTheFile)
{
    const TestSupport::TempDir dir("lodfont");
    const std::filesystem::path path = dir / "font.fnt";
    EXPECT_EQ(m_loader.getCommonUploadInstance()->transferFontToTerminal(path.string().c_str()),
              LOD::LGE::RC_LOAD_OPEN);
    const Bytes body(750, 0x42);
    // Built once just to learn its length. The offset field has a fixed width, so the second
    // header, with the real offset, is equally long.
    Bytes file = makeHeader(441, "Font", 1, 0, {}, 750, crc16Arc(body.data(), body.size()), 0);
    const std::size_t headerLength = file.size();
    file = makeHeader(441, "Font", 1, 0, {}, 750, crc16Arc(body.data(), body.size()),
                      static_cast<uint32_t>(headerLength));
    file.insert(file.end(), body.begin(), body.end());
    writeFile(path.string(), file);
    EXPECT_EQ(m_loader.getCommonUploadInstance()->transferFontToTerminal(path.string().c_str()), RC_OK);
    ASSERT_EQ(m_receiver.messages.size(), 6u); // start, header, 500, 250, end, finish
    EXPECT_EQ(m_receiver.messages[3].payload.size(), 4u + 250u);

    // A body said to lie beyond the file is refused before it is read.
    file[9 + 4 + 0] = 0xFF;
    file[9 + 4 + 3] = 0x7F;
    writeFile(path.string(), file);
    // The header checksum was not renewed, yet the expected code is the read error, so the length
    // has to be judged first.
    EXPECT_EQ(m_loader.getCommonUploadInstance()->transferFontToTerminal(path.string().c_str()),
              LOD::LGE::RC_LOAD_READ);
    EXPECT_EQ(m_receiver.messages.size(), 6u) << "nothing sent for a file that cannot be sent whole";
}

} // namespace
