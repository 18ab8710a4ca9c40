// The applications' messages and debug text leave through the receiver's
// interface controller, whose serial port 2 is opened on a pseudo-terminal.
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2Consumer.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2Decoder.h"
#include "Cpi/CPI_ApplCommunicator.h"
#include "Cpi/CPI_Debug.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Cpi/tests/CpiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned char PORT = 2;
using BytesT = std::vector<unsigned char>;

class ReceiverConfiguratorC : public CCF::TEST::TestConfiguratorC {
public:
    CCF::ITF::CommonInterfControllerC* getCommonInterfaceController() override { return &interfaces; }

    // Initialised from the base class's task, which works because a base is constructed before the
    // members of the derived class.
    QCF::ITF::CorvoInterfControllerC interfaces{getConfiguratorTask()};
};

// Keeps a copy of every frame the decoder delivers, so a test can look at the bytes after decoding
// has returned.
class FrameCollectorC : public CIO::QX2::QX2ConsumerC {
public:
    void procQX2(const unsigned char* frame) override
    {
        // Bytes 2 and 3 hold the offset of the checksum, low byte first, and the two checksum
        // bytes end the frame. In the 522-byte message below they are 0x08 and 0x02, giving offset
        // 520 and a length of 520 + 2.
        const unsigned short checksumAt = static_cast<unsigned short>(frame[2] | frame[3] << 8);
        frames.emplace_back(frame, frame + checksumAt + 2);
    }
    std::vector<BytesT> frames;
};

class ApplInterfaceTest : public testing::Test {
protected:
    void SetUp() override
    {
        BSS::TSK::TEST::ensureTaskManager();
        // The path is set before the controller is built and started, so that port 2 opens on the
        // pseudo-terminal and not on a real device.
        BSS::HAL::ExtRS232PortC::setDevicePath(PORT, m_pty.slaveName());
        m_configurator = std::make_unique<ReceiverConfiguratorC>();
        interfaces().start(BSS::TSK::StartModeT{});
        m_sensor->connect(*m_configurator);
    }
    void TearDown() override
    {
        // Teardown runs against the order of SetUp: the sensor lets go of the configurator while
        // the controller still exists, and the controller is stopped and cleaned up before it is
        // destroyed.
        m_sensor->disconnect(*m_configurator);
        m_sensor->Cleanup();
        interfaces().stop(BSS::TSK::StopModeT{});
        interfaces().cleanup(BSS::TSK::StopModeT{});
        m_configurator.reset();
        BSS::HAL::ExtRS232PortC::setDevicePath(PORT, "");
    }

    QCF::ITF::CorvoInterfControllerC& interfaces() { return m_configurator->interfaces; }
    // Can return fewer than count characters when the time bound passes, so callers compare the
    // size or the whole text.
    std::string received(std::size_t count)
    {
        const std::vector<std::uint8_t> bytes = m_pty.read(count, TestSupport::HANG_BOUND_MS);
        return std::string(bytes.begin(), bytes.end());
    }

    CCF::TEST::TestRootT m_root;
    // Declared before the configurator, so the pseudo-terminal is destroyed after it.
    TestSupport::PtyPair m_pty;
    CPI::TEST::TestSensorImplC* m_sensor = new CPI::TEST::TestSensorImplC;
    std::unique_ptr<ReceiverConfiguratorC> m_configurator;
};

} // namespace

TEST_F(ApplInterfaceTest, AnApplicationMessageIsAQX2Message204OnTheFreePort)
{
    CPI::ApplCommunicatorC& communicator = *CPI::Sensor()->GetApplCommunicator();
    CPI::ApplMessageInfoC info;
    info.SetApplId(0x1234);
    BytesT data(600);
    for (size_t i = 0; i < data.size(); ++i) {
        // The values wrap at 256, so byte 256 is 0 again; the pattern makes a lost or shifted byte
        // visible in the comparison below.
        data[i] = static_cast<unsigned char>(i);
    }
    ASSERT_EQ(CPI::RC_OK, communicator.WriteApplMessage(PORT, info, data.data(), 600, 0));

    // The data is cut to 512 bytes: header, body 3, the id, data, checksum.
    const std::string line = received(522);
    ASSERT_EQ(522u, line.size());
    CIO::QX2::QX2DecoderC decoder;
    FrameCollectorC collector;
    decoder.attach(&collector);
    decoder.procReadData(reinterpret_cast<const unsigned char*>(line.data()), static_cast<unsigned short>(line.size()));
    decoder.detach(&collector);
    ASSERT_EQ(1u, collector.frames.size());
    const BytesT& frame = collector.frames[0];
    EXPECT_EQ(204, frame[4]);
    EXPECT_EQ(3, frame[5]);
    EXPECT_EQ(0x1234, frame[6] | frame[7] << 8);
    // The data starts at byte 8 and stops before the two checksum bytes: 522 - 8 - 2 = 512.
    EXPECT_EQ(BytesT(data.begin(), data.begin() + 512), BytesT(frame.begin() + 8, frame.end() - 2));

    // A port with a terminal takes only writes of mode 2: one frame of 20 bytes.
    ASSERT_EQ(CPI::RC_OK, interfaces().closePort(PORT));
    EXPECT_EQ(CPI::RC_NA, communicator.WriteApplMessage(PORT, info, data.data(), 10, 0));
    EXPECT_EQ(CPI::RC_OK, communicator.WriteApplMessage(PORT, info, data.data(), 10, 2));
    // Ten data bytes need 8 bytes in front and 2 of checksum, which makes 20.
    EXPECT_EQ(20u, received(20).size());
    // No further byte within 200 ms shows that the refused write of mode 0 left nothing on the
    // line.
    EXPECT_TRUE(m_pty.read(1, 200).empty());
}

TEST_F(ApplInterfaceTest, DebugTextReachesTheTerminalPortOnlyWhenItIsOn)
{
    CPI::DbgPrintf("lost %d\r\n", 1);
    // The read has to wait out its 200 ms to prove silence.
    EXPECT_TRUE(m_pty.read(1, 200).empty());

    interfaces().enableApplDbgWriter(true);
    // Nothing may be captured here: with the writer on, the text goes to the port instead.
    EXPECT_EQ("", CPI::TEST::captured([] { CPI::DbgPrintf("%s=%d\r\n", "rate", 5); }));
    EXPECT_EQ("rate=5\r\n", received(8));

    // A text longer than the buffer is reported and its first 511
    // characters written.
    const std::string longText(600, 'x');
    // The formatted text has 600 + 4 characters, so the cut at 511 falls within the x's and the
    // end mark never reaches the line.
    const std::string out = CPI::TEST::captured([&] { CPI::DbgPrintf("%s|end", longText.c_str()); });
    EXPECT_NE(std::string::npos, out.find("CPI::DbgPrintf buffer overflow")) << out;
    EXPECT_EQ(std::string(511, 'x'), received(511));
}
