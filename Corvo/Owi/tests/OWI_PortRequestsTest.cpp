// QX2 requests written into a serial port of the interface - a
// pseudo-terminal whose far end plays the remote controller - and the
// acknowledgements that come back on it.
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Hal/BSS_HAL_FlashBackup.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cio/Cio_Qx2/tests/CIO_QX2_TestFrame.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_Controller.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/tests/OWI_RequestRecorder.h"
#include "OwiTestSupport.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_PositionConfig.h"
#include "Qcf/QCF_RawDataRingBufferConfig.h"
#include "Qss/Qss_Hal/QSS_HAL_CorvoNvRamController.h"
#include "Qss/Qss_Hal/QSS_HAL_HardwareController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"

using namespace OWI;
using namespace OWI::TEST;

namespace {

constexpr unsigned char SERIAL_PORT = 3;
constexpr unsigned char READER_TASK = SERIAL_PORT + 1;
constexpr unsigned char OWI_PORT = 1;
constexpr std::size_t ACK_LENGTH = 10;

// The acknowledgement frame, its checksum summed here.
BytesT ack(unsigned char id, unsigned char subId, unsigned char result)
{
    return CIO::QX2::TEST::qx2Frame(0xFC, -1, {id, subId, result});
}

// The short output-setting request: port mask, rate, class, subclass, two bytes.
BytesT outputSetting(unsigned mask, unsigned rate, unsigned msgClass, unsigned subClass)
{
    return BodyC().u8(0).u8(mask).u8(rate).u8(msgClass).u8(subClass).u8(0).u8(0).frame(130);
}

class PortRequestsTest : public testing::Test {
protected:
    void SetUp() override
    {
        BSS::HAL::ExtRS232PortC::setDevicePath(SERIAL_PORT, m_pty.slaveName());
        ASSERT_EQ(m_serial.configure(115200, 8, 0, 1), CPI::RC_OK);
        ASSERT_EQ(m_controller.connectPort(OWI_PORT, &m_reader, &m_serial), CPI::RC_OK);
        m_reader.start(BSS::TSK::StartModeT{});
    }
    void TearDown() override
    {
        // Without a configurator the port is not taken off (RC_FATAL); it goes
        // with the controller.
        (void)m_controller.disconnectPort(OWI_PORT);
        m_reader.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_reader.waitForStop(TestSupport::HANG_BOUND_MS));
        m_reader.cleanup(BSS::TSK::StopModeT{});
        BSS::HAL::ExtRS232PortC::setDevicePath(SERIAL_PORT, "");
    }
    // Sends the bytes from the far end and waits for an answer of `length`
    // bytes (an acknowledgement by default).
    BytesT ask(const BytesT& bytes, std::size_t length = ACK_LENGTH)
    {
        m_pty.write(bytes);
        return m_pty.read(length, TestSupport::HANG_BOUND_MS);
    }

    RamDiskT m_disk;
    // A hardware controller a test gives the interface: the reader's task
    // uses it for the requests it answers, so it goes after the reader has
    // stopped.
    std::optional<BSS::HAL::HardwareControllerC> m_hardware;
    TestSupport::PtyPair m_pty;
    BSS::HAL::ExtRS232PortC m_serial{SERIAL_PORT};
    BSS::HAL::ReaderTaskC m_reader{READER_TASK, &m_serial};
    ControllerC m_controller;
};

} // namespace

TEST_F(PortRequestsTest, RequestsAreAnsweredOnThePort)
{
    // A refused request, a frame with a wrong checksum, an accepted request
    // that needs no configuration.
    EXPECT_EQ(ask(BodyC().u8(0).f32(1000.0F).u8(0).frame(250, 128)), ack(250, 128, RESULT_OUT_OF_RANGE));
    BytesT bad = BodyC().u8(4).frame(250, 152);
    bad[6] ^= 0x01;
    EXPECT_EQ(ask(bad), ack(250, 152, RESULT_BAD_CHECKSUM));
    EXPECT_EQ(ask(BodyC().frame(250, 157)), ack(250, 157, RESULT_DONE));
}

// A text sentence, its checksum computed here.
BytesT textSentence(const std::string& inner, bool goodChecksum = true)
{
    unsigned char sum = 0;
    for (unsigned char c : inner) {
        sum ^= c;
    }
    static constexpr char HEX[] = "0123456789ABCDEF";
    const std::string framed = "$" + inner + "*" + (goodChecksum ? std::string{HEX[sum >> 4], HEX[sum & 0xF]} : "00") +
                               "\r\n";
    return BytesT(framed.begin(), framed.end());
}

// The text requests go the same way and are answered in text.
TEST_F(PortRequestsTest, TextRequestsAreAnsweredOnThePortInText)
{
    const auto textAck = [](const char* code, int result) {
        return textSentence(std::string("PKVAR,ACK,") + code + "," + std::to_string(result));
    };
    const std::size_t ackLength = textAck("XYZ", 0).size();
    EXPECT_EQ(ask(textSentence("PKVAS,AHT,0,1000,0"), ackLength), textAck("AHT", RESULT_OUT_OF_RANGE));
    EXPECT_EQ(ask(textSentence("PKVAS,PUR,4", false), ackLength), textAck("PUR", RESULT_BAD_CHECKSUM));
    EXPECT_EQ(ask(textSentence("PKVAS,RCM,0"), ackLength), textAck("RCM", RESULT_DONE));
    EXPECT_EQ(ask(textSentence("PKVAS,XYZ,1"), ackLength), textAck("XYZ", RESULT_UNKNOWN));
}

// One-shot requests answered with their message instead of an
// acknowledgement; bodies written by hand.
TEST_F(PortRequestsTest, OneShotRequestsAreAnsweredWithTheirMessage)
{
    // The output setting of this port (class 130) and the terminal
    // identification of a receiver whose model is not known (103).
    const BytesT setting = BodyC().u8(0x02).u8(0).u8(200).u8(130).u8(0).u8(0).u8(0).frame(130);
    EXPECT_EQ(ask(outputSetting(0x02, 200, 130, 0), setting.size()), setting);
    const BytesT identification = BodyC().u8(103).u8(0).frame(178);
    EXPECT_EQ(ask(outputSetting(0x00, 200, 178, 0), identification.size()), identification);

    // Memory status: the RAM disk (flag bit 0) and the internal memory (bit 1)
    // report their figures, the CF card and the flash disk none; each pair
    // is total and used space in KiB.
    BSS::HAL::HardwareControllerC& hardware = m_hardware.emplace();
    hardware.getMemDeviceController()->setFreeMemorySpace(0, 0, 8u << 20, 2u << 20, 0, 0, 4u << 20, 1u << 20,
                                                          0x02 | 0x08, false);
    m_controller.getContainer().setHardwareController(&hardware);
    const BytesT memory = BodyC().u8(0x03).u32(4096).u32(3072).u32(8192).u32(6144).frame(250, 16);
    EXPECT_EQ(ask(outputSetting(0x02, 200, 250, 16), memory.size()), memory);

    // Battery and temperature: the receiver reports no temperature.
    EXPECT_EQ(ask(outputSetting(0x02, 200, 250, 5)), ack(250, 5, RESULT_NOT_AVAILABLE));
    m_controller.getContainer().setHardwareController(nullptr);
    EXPECT_EQ(ask(outputSetting(0x02, 200, 250, 16)), ack(250, 16, RESULT_NOT_AVAILABLE));
}

TEST_F(PortRequestsTest, OneShotAnswersNeedAReadyPort)
{
    SubControllerC& port = *m_controller.getContainer().getSubController(OWI_PORT);
    MsgRequestT request = MsgRequestBuilderC(130).rate(RATE_ONCE);
    EXPECT_EQ(port.procOneShotRequest(request), RESULT_UNKNOWN) << "binary form only";
    request.binary = 1;
    ASSERT_EQ(m_controller.setTerminalMode(OWI_PORT, true), CPI::RC_FATAL) << "no configurator to tell";
    ASSERT_FALSE(port.isTerminalMode()) << "a refused switch changes nothing";
    port.setTerminalMode(true);
    EXPECT_EQ(port.procOneShotRequest(request), RESULT_PORT_NOT_READY);
    request.msgClass = 178;
    EXPECT_EQ(port.procOneShotRequest(request), RESULT_DONE) << "the terminal identification is always answered";
    EXPECT_EQ(m_pty.read(9, TestSupport::HANG_BOUND_MS), BodyC().u8(103).u8(0).frame(178));
}

// The NV-RAM read copies a whole stored block.
constexpr unsigned CorvoNvRamBlockSize = QSS::HAL::CorvoNvRamControllerC::BLOCK_SIZE;

// Answers composed from the receiver's configuration items, on a port whose
// output is kept (the configurator opens the serial ports itself, so this
// port is not a pseudo-terminal).
namespace {
class KeptOutputC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        bytes.insert(bytes.end(), data, data + length);
        return length;
    }
    void discardWr() override {}
    BytesT bytes;
};
} // namespace

TEST(OneShotConfigurationTest, AnswersFromTheConfigurationItems)
{
    RamDiskT disk;
    for (const char* sub : {"System/Temp", "Config/Temp", "Config/Default"}) {
        std::filesystem::create_directories(std::string(BSS::HAL::PathMapC::getRamDiskPath()) + sub);
    }
    QCF::CorvoConfiguratorC configurator;
    BSS::HAL::ExtRS232PortC serial{SERIAL_PORT}; // never opened: the port only needs a reader
    BSS::HAL::ReaderTaskC reader{READER_TASK, &serial};
    KeptOutputC output;
    ControllerC controller;
    ASSERT_EQ(controller.connectPort(OWI_PORT, &reader, &output), CPI::RC_OK);
    SubControllerC& port = *controller.getContainer().getSubController(OWI_PORT);

    QCF::PositionConfigC position;
    ASSERT_EQ(position.get(), CPI::RC_OK);
    ASSERT_EQ(position.getPositionRate(), 1000u) << "the default set's position interval";
    const auto once = [](unsigned char subClass) { return MsgRequestBuilderC(250, subClass).binary().rate(RATE_ONCE); };
    EXPECT_EQ(port.procOneShotRequest(once(152)), RESULT_DONE);
    EXPECT_EQ(output.bytes, BodyC().u8(4).frame(250, 152)) << "1 s";

    // Count 10, then per ring buffer its running number, flags 1 and
    // whether it is in use.
    QCF::RawDataRingBufferConfigC rings;
    ASSERT_EQ(rings.get(), CPI::RC_OK);
    BodyC list;
    list.u8(10);
    for (unsigned i = 0; i < 10; ++i) {
        list.u8(i + 1).u8(1).u8(rings.getBuffer(i).on ? 1 : 0);
    }
    output.bytes.clear();
    EXPECT_EQ(port.procOneShotRequest(once(163)), RESULT_DONE);
    EXPECT_EQ(output.bytes, list.frame(250, 163));

    // A ring buffer that no entry has: the all-zero record (number 0, kind 0).
    uint8_t unknown = 0;
    for (unsigned i = 0; i < 10; ++i) {
        unknown = static_cast<uint8_t>(std::max<unsigned>(unknown, rings.getBuffer(i).number + 1u));
    }
    output.bytes.clear();
    EXPECT_EQ(port.procOneShotRequest(once(162).u8(unknown)), RESULT_DONE);
    EXPECT_EQ(output.bytes, BodyC().u8(0).u8(0).frame(250, 162));

    // Observation options: block 1 holds two bytes and block 0 nothing; both
    // are answered and written back with their defaults 0 and 1.
    BSS::HAL::FlashBackupC backup{nullptr};
    QSS::HAL::HardwareControllerC receiver;
    QSS::HAL::CorvoNvRamControllerC& nvram = *receiver.getNvRamController();
    nvram.initNvRam(&backup, nullptr);
    ASSERT_EQ(nvram.writeUserDefData(1, "\x01\x02", 2), CPI::RC_OK);
    controller.getContainer().setCorvoHardwareController(&receiver);
    output.bytes.clear();
    EXPECT_EQ(port.procOneShotRequest(once(155)), RESULT_DONE);
    EXPECT_EQ(output.bytes, BodyC().u8(3).u8(0).u8(1).frame(250, 155));
    for (const auto& [block, value] : {std::pair{1, 0}, std::pair{0, 1}}) {
        std::vector<unsigned char> stored(CorvoNvRamBlockSize);
        unsigned short size = static_cast<unsigned short>(stored.size());
        ASSERT_EQ(nvram.readUserDefData(static_cast<unsigned char>(block), stored.data(), &size), CPI::RC_OK);
        EXPECT_EQ(size, 1u) << "block " << block;
        EXPECT_EQ(stored[0], value) << "block " << block;
    }
    controller.getContainer().setCorvoHardwareController(nullptr);
    nvram.cleanup(BSS::TSK::StopModeT{});

    // The text forms of these answers are not built.
    EXPECT_EQ(port.procOneShotRequest(once(155).binary(false)), RESULT_NOT_AVAILABLE);
    (void)controller.disconnectPort(OWI_PORT); // refused without a configurator: the port goes with the controller
}
