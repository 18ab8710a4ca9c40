// Requests that reach a port of the interface as QX2 frames on a serial
// line (a pseudo-terminal behind the receiver's interface controller): the
// frame checks, the routing by port mask and the acknowledgement that comes
// back on the line; and the port outputs kept in "owi.ffg" across a restart.
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cio/Cio_Qx2/tests/CIO_QX2_TestFrame.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_Config.h"
#include "Owi/OWI_Controller.h"
#include "Owi/OWI_MessageTable.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "OwiTestSupport.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace OWI {
namespace {

using namespace CPI;
using BytesT = std::vector<unsigned char>;

constexpr unsigned char LINE_PORT = 3;

BytesT frame(unsigned char id, short subId, const BytesT& body)
{
    return CIO::QX2::TEST::qx2Frame(id, subId, body);
}

BytesT acknowledgement(unsigned char id, unsigned char subId, unsigned char result)
{
    return frame(252, -1, {id, subId, result});
}

// Message request, short form: port mask, rate, message id, sub-id, two items.
BytesT messageRequest(unsigned char mask, unsigned char rate, unsigned char id, unsigned char subId)
{
    return frame(130, -1, {0, mask, rate, id, subId, 0, 0});
}

// The receiver's serial port 3 on a pseudo-terminal, served by the interface
// as port index 3; ports 1 and 4 are served for writing only, port 2 not.
class OwiPortRoutingTest : public testing::Test {
protected:
    void SetUp() override
    {
        BSS::HAL::ExtRS232PortC::setDevicePath(LINE_PORT, m_pty.slaveName());
        m_task = std::make_unique<BSS::TSK::CommandTaskC>(16, 16);
        m_task->start(BSS::TSK::StartModeT{});
        m_interf = std::make_unique<QCF::ITF::CorvoInterfControllerC>(m_task.get());
        m_interf->start(BSS::TSK::StartModeT{});
        m_owi = std::make_unique<ControllerC>();
        m_owi->init(BSS::TSK::StartModeT{});
        m_owi->start(BSS::TSK::StartModeT{});
        CDV::COM::InBetweenPortC* line = m_interf->getPortAccess(LINE_PORT);
        ASSERT_NE(nullptr, line);
        ASSERT_EQ(RC_OK, m_owi->connectPort(LINE_PORT, line, line));
        ASSERT_EQ(RC_OK, m_owi->connectPort(1, nullptr, &m_otherPorts));
        ASSERT_EQ(RC_OK, m_owi->connectPort(4, nullptr, &m_otherPorts));
    }
    void TearDown() override
    {
        m_owi->stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_owi->waitForStop(TestSupport::HANG_BOUND_MS));
        m_owi->cleanup(BSS::TSK::StopModeT{});
        m_owi.reset();
        m_interf->stop(BSS::TSK::StopModeT{});
        m_interf->cleanup(BSS::TSK::StopModeT{});
        m_interf.reset();
        m_task->stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_task->waitForStop(TestSupport::HANG_BOUND_MS));
        m_task.reset();
        BSS::HAL::ExtRS232PortC::setDevicePath(LINE_PORT, "");
    }

    // What comes back on the line for `request`: as many bytes as `expected` has.
    BytesT answer(const BytesT& request, const BytesT& expected)
    {
        m_pty.write(request);
        return m_pty.read(expected.size(), TestSupport::HANG_BOUND_MS);
    }

    TEST::RamDiskT m_disk;
    TestSupport::PtyPair m_pty;
    TEST::NullWriterC m_otherPorts;
    std::unique_ptr<BSS::TSK::CommandTaskC> m_task;
    std::unique_ptr<QCF::ITF::CorvoInterfControllerC> m_interf;
    std::unique_ptr<ControllerC> m_owi;
};

TEST_F(OwiPortRoutingTest, FrameWithAWrongChecksumIsAnsweredWithOne)
{
    BytesT bad = messageRequest(0, 0, 4, 0);
    bad.back() ^= 0x5A;
    const BytesT expected = acknowledgement(130, 0, RESULT_BAD_CHECKSUM);
    EXPECT_EQ(expected, answer(bad, expected));
    // The line goes on: the next good frame is answered.
    const BytesT done = acknowledgement(4, 0, RESULT_DONE);
    EXPECT_EQ(done, answer(messageRequest(0, RATE_OFF, 4, 0), done));
}

TEST_F(OwiPortRoutingTest, PortMaskChoosesThePortsAndTheResult)
{
    struct CaseT {
        const char* what;
        unsigned char mask;
        unsigned char rate;
        unsigned char id;
        unsigned char subId;
        unsigned char result;
    };
    const CaseT cases[] = {
        {"mask 0: the requesting port", 0, RATE_OFF, 4, 0, RESULT_DONE},
        {"ports 1 and 3", 2 | 8, RATE_OFF, 4, 0, RESULT_DONE},
        {"own bit and bit 0: port 3 twice", 1 | 8, RATE_OFF_251, 4, 0, RESULT_DONE},
        {"port 2 has no sub-controller", 4, RATE_OFF, 4, 0, RESULT_PORT_NOT_READY},
        {"ports 2 and 4: some only", 4 | 16, RATE_OFF, 4, 0, RESULT_SOME_PORTS},
        {"every binary output of every port", 0, RATE_OFF_ALL, 250, 2, RESULT_DONE},
        {"every binary output of this port", 0, RATE_OFF_PORT, 4, 0, RESULT_DONE},
        {"the position every second", 0, 4, 250, 2, RESULT_DONE},
        {"satellite visibility on ports 1 and 3", 2 | 8, 4, 4, 0, RESULT_DONE},
        {"one answer now, its message not built", 0, RATE_ONCE, 13, 0, RESULT_ANSWER_FAILED},
        {"one answer now on a port without reader", 2, RATE_ONCE, 13, 0, RESULT_PORT_NOT_READY},
        {"unknown message class", 0, 4, 99, 0, RESULT_UNKNOWN},
        {"rate code without interval", 0, 45, 4, 0, RESULT_OUT_OF_RANGE},
    };
    for (const CaseT& c : cases) {
        const BytesT expected = acknowledgement(c.id, c.subId, c.result);
        EXPECT_EQ(expected, answer(messageRequest(c.mask, c.rate, c.id, c.subId), expected)) << c.what;
    }
}

TEST_F(OwiPortRoutingTest, NmeaRequestsAreAnsweredWithTheirOwnAcknowledgement)
{
    struct CaseT {
        const char* what;
        unsigned char mask;
        unsigned char rate;
        unsigned char sentence;
        unsigned char result;
    };
    const CaseT cases[] = {
        {"GGA off here", 0, RATE_OFF, 5, RESULT_DONE},
        {"GGA off on ports 1 and 2", 2 | 4, RATE_OFF, 5, RESULT_SOME_PORTS},
        {"GGA every second on port 4", 16, 4, 5, RESULT_DONE},
        {"every NMEA output everywhere", 0, RATE_OFF_ALL, 5, RESULT_DONE},
        {"sentence 3 has no slot", 0, 4, 3, RESULT_OUT_OF_RANGE},
        {"sentence 7 is refused", 0, 4, 7, RESULT_OUT_OF_RANGE},
    };
    for (const CaseT& c : cases) {
        const BytesT expected = acknowledgement(146, 0, c.result);
        EXPECT_EQ(expected, answer(frame(146, -1, {c.mask, c.rate, c.sentence}), expected)) << c.what;
    }
    // A port lent to a terminal takes no NMEA request.
    ASSERT_EQ(RC_FATAL, m_owi->setTerminalMode(LINE_PORT, true)) << "no configurator to tell";
    m_owi->getContainer().getSubController(LINE_PORT)->setTerminalMode(true);
    const BytesT expected = acknowledgement(146, 0, RESULT_PORT_NOT_READY);
    EXPECT_EQ(expected, answer(frame(146, -1, {0, RATE_OFF, 5}), expected));
}

// The text acknowledgement "$PKVAR,ACK,<code>,<result>*hh\r\n", checksum
// worked out here.
BytesT textAcknowledgement(const char* code, unsigned char result)
{
    const std::string body = std::string("PKVAR,ACK,") + code + "," + std::to_string(result);
    unsigned char checksum = 0;
    for (char c : body) {
        checksum ^= static_cast<unsigned char>(c);
    }
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", checksum);
    const std::string sentence = "$" + body + tail;
    return BytesT(sentence.begin(), sentence.end());
}

TEST_F(OwiPortRoutingTest, RequestsInTextFormAreAcknowledgedInText)
{
    SubControllerContainerC& ports = m_owi->getContainer();
    // Two bytes, as the short binary form carries them.
    const MsgRequestT output = TEST::MsgRequestBuilderC(250, 2).code("PQA").rate(4).u8(0).u8(0);
    // Port 2 has no sub-controller.
    const NmeaRequestT gga = TEST::nmeaRequest("GGA", 5, RATE_OFF, 2 | 4);
    struct CaseT {
        std::function<void()> request;
        BytesT expected;
    };
    const CaseT cases[] = {
        {[&] { ports.procMessageRequest(LINE_PORT, output); }, textAcknowledgement("PQA", RESULT_DONE)},
        {[&] { ports.procNmeaOutputRequest(LINE_PORT, gga); }, textAcknowledgement("GGA", RESULT_SOME_PORTS)},
    };
    for (const CaseT& c : cases) {
        c.request();
        EXPECT_EQ(c.expected, m_pty.read(c.expected.size(), TestSupport::HANG_BOUND_MS))
            << std::string(c.expected.begin(), c.expected.end());
    }
}

// The same with the receiver configurator connected.
class OwiConfiguredPortTest : public OwiPortRoutingTest {
protected:
    void SetUp() override
    {
        // Made before the line is on the pseudo-terminal: its own interface
        // controller must not read the line.
        POS::CTL::initControl();
        POS::SAT::init();
        for (const char* sub : {"System/Temp", "Config/Temp", "Config/Default"}) {
            std::filesystem::create_directories(std::string(BSS::HAL::PathMapC::getRamDiskPath()) + sub);
        }
        m_configurator = std::make_unique<QCF::CorvoConfiguratorC>();
        OwiPortRoutingTest::SetUp();
        m_owi->connect(*m_configurator);
    }
    void TearDown() override
    {
        m_owi->disconnect(*m_configurator);
        OwiPortRoutingTest::TearDown();
        m_configurator.reset();
    }

    std::unique_ptr<QCF::CorvoConfiguratorC> m_configurator;
};

// "owi.ffg" as an earlier run left it: the port's requested outputs.
class OwiStoredOutputsTest : public OwiConfiguredPortTest {
protected:
    void SetUp() override
    {
        {
            ConfigC store;
            ASSERT_EQ(RC_OK, store.storeOutputRecord(LINE_PORT, 20, TEST::MsgRequestBuilderC(241).binary().rate(4)));
            ASSERT_EQ(RC_OK, store.storeOutputRecord(LINE_PORT, 6, TEST::MsgRequestBuilderC(4).binary().rate(4)));
            ASSERT_EQ(RC_OK, store.storeNmeaRecord(LINE_PORT, 42, TEST::nmeaRequest("GGA", 5, 4)));
        }
        OwiConfiguredPortTest::SetUp();
    }

    std::vector<unsigned char> storedClasses()
    {
        std::vector<unsigned char> classes;
        unsigned char handle = 0;
        MsgRequestT request;
        for (long rc = m_owi->getConfigStore().readFirstOutputRecord(LINE_PORT, handle, request); rc == RC_OK;
             rc = m_owi->getConfigStore().readNextOutputRecord(handle, request)) {
            classes.push_back(request.msgClass);
        }
        if (!classes.empty()) { // a read that found nothing has ended already
            EXPECT_EQ(RC_OK, m_owi->getConfigStore().endRead(handle));
        }
        return classes;
    }
    bool nmeaStored()
    {
        unsigned char handle = 0;
        NmeaRequestT request;
        const bool found = m_owi->getConfigStore().readFirstNmeaRecord(LINE_PORT, handle, request) == RC_OK;
        if (found) { // a read that found nothing has ended already
            EXPECT_EQ(RC_OK, m_owi->getConfigStore().endRead(handle));
        }
        return found;
    }
};

TEST_F(OwiStoredOutputsTest, ConnectedPortTakesBackItsStoredOutputs)
{
    SubControllerC* port = m_owi->getContainer().getSubController(LINE_PORT);
    ASSERT_NE(nullptr, port);
    // The terminal session request came back; the restored outputs run and
    // stay stored for a later run.
    EXPECT_TRUE(port->isTerminalSession());
    EXPECT_EQ((std::vector<unsigned char>{4, 241}), storedClasses());
    EXPECT_TRUE(nmeaStored());

    // Stopping tells the terminal session that the interface closes: the
    // closing is the last frame, after whatever the outputs sent before.
    m_owi->stop(BSS::TSK::StopModeT{});
    const BytesT closing = frame(241, -1, {0});
    BytesT sent;
    // Stopping wrote it before it returned: read until the line is quiet.
    constexpr int QUIET_MS = 1000;
    for (BytesT more = m_pty.read(4096, QUIET_MS); !more.empty(); more = m_pty.read(4096, QUIET_MS)) {
        sent.insert(sent.end(), more.begin(), more.end());
    }
    ASSERT_GE(sent.size(), closing.size());
    EXPECT_EQ(closing, BytesT(sent.end() - static_cast<std::ptrdiff_t>(closing.size()), sent.end()))
        << "the closing message";
}

TEST_F(OwiStoredOutputsTest, NmeaConfigurationReplacesTheRequestedNmeaOutputs)
{
    // Starting and connecting kept them (the port was just made).
    EXPECT_TRUE(nmeaStored());
    m_owi->configurePorts(ControllerC::ALL_ITEMS + 1, 0, ALL_PORTS); // an item that drives no output
    EXPECT_TRUE(nmeaStored());
    m_owi->configurePorts(2126, 0, ALL_PORTS);
    EXPECT_FALSE(nmeaStored());
    EXPECT_EQ((std::vector<unsigned char>{4, 241}), storedClasses()) << "other outputs stay";
}

// Ports may also be taken back while requests address them.
using OwiPortLifetimeTest = OwiConfiguredPortTest;

TEST_F(OwiPortLifetimeTest, APortTakenBackWhileARequestAddressesItIsNeverUsedAfterwards)
{
    std::atomic<bool> done{false};
    std::thread portChurn([&] {
        while (!done) {
            EXPECT_EQ(m_owi->connectPort(1, nullptr, &m_otherPorts), RC_OK);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_EQ(RC_OK, m_owi->disconnectPort(1));
        }
    });
    const BytesT withPort = acknowledgement(4, 0, RESULT_DONE);
    const BytesT withoutPort = acknowledgement(4, 0, RESULT_PORT_NOT_READY);
    for (int i = 0; i < 50; ++i) {
        const BytesT reply = answer(messageRequest(2, RATE_OFF, 4, 0), withPort);
        EXPECT_TRUE(reply == withPort || reply == withoutPort)
            << "request " << i << ": " << testing::PrintToString(reply);
    }
    done = true;
    portChurn.join();
}

} // namespace
} // namespace OWI
