// The internet monitor in the running firmware against a real NTRIP caster:
// RTKLIB's str2str serves one mount point on loopback, the rover's correction
// input logs in on network port 1 (port 6), and what the caster answers
// reaches the user through the monitor: the caster's acceptance on the
// message line, a refused login and an unknown mount point as message boxes.
// The login is in no log.
#include "LinkFirmwareFixture.h"
#include "GblTraceLog.h"
#include "Status/GBL_NetConnectionState.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Net/BSS_NET_NetTypes.h"
#include "Bss/Bss_Net/CDV_NET_NetPortPseudoDevice.h"
#include "Cdv/Cdv_Rel/tests/RealCaster.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using GBL::TEST::LinkFirmwareTest;

// A receiver with an Ethernet interface, so that its network ports work.
constexpr unsigned short ETHERNET_SENSOR = 11;
constexpr unsigned char NET_PORT = 1;
constexpr unsigned char NET_PORT_NUMBER = 6;
constexpr char USER[] = "surveyor7";
constexpr char PASSWORD[] = "s3cretPw";
constexpr char WRONG_PASSWORD[] = "wr0ngPw9";
constexpr char MOUNT_POINT[] = "RTCM3MNT";

class NtripCasterMonitorTest : public LinkFirmwareTest {
protected:
    void SetUp() override
    {
        if (!RelTest::RealCasterT::installed()) {
            GTEST_SKIP() << "str2str (Debian package rtklib) is not installed";
        }
        BSS::HAL::setSensorTypeForSimulation(ETHERNET_SENSOR);
        LinkFirmwareTest::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
        m_monitor.Attach();
        const uint16_t input = TestSupport::freeLoopbackPort();
        m_casterPort = TestSupport::freeLoopbackPort();
        m_caster.emplace(input, m_casterPort, std::string(USER) + ":" + PASSWORD, MOUNT_POINT);
        ASSERT_TRUE(m_caster->running());
        ASSERT_NO_FATAL_FAILURE(RelTest::RealCasterT::awaitListening(m_casterPort));
        // Network port 1 is set as the network configuration sets it.
        BSS::NET::NetPortCfgT client;
        client.mode = BSS::NET::NETPORT_CLIENT;
        client.client.remoteAddress = htonl(INADDR_LOOPBACK);
        client.client.remotePort = m_casterPort;
        ASSERT_EQ(CPI::RC_OK, GBL::InterfaceController()->setNetPortSettings(NET_PORT, client, true));
        ASSERT_NE(nullptr, GBL::InterfaceController()->getNetPortPseudoDevice(NET_PORT));
    }
    void TearDown() override
    {
        LinkFirmwareTest::TearDown();
        m_caster.reset();
    }

    // The rover's RTCM 3 input logging in at the caster on network port 1,
    // then the port connected as its connect key connects it.
    static void logIn(const char* password, const char* mountPoint)
    {
        CDV::NET::NetPortPseudoDeviceC* port = GBL::InterfaceController()->getNetPortPseudoDevice(NET_PORT);
        (void)port->disconnect(); // the login before may have left it up
        QCF::RtmeInConfigC input;
        QCF::RtmeInConfigItemC entry;
        entry.setActive(true);
        entry.setPort(NET_PORT_NUMBER);
        entry.m_ucFormat = QCF::FORMAT_RTCM3;
        entry.m_ucCasterType = QCF::CASTER_NTRIP;
        std::strcpy(entry.m_szNtripUser, USER);
        std::strcpy(entry.m_szNtripPassword, password);
        std::strcpy(entry.m_szNtripMountPoint, mountPoint);
        input.m_vecItems = {entry};
        ASSERT_EQ(CPI::RC_OK, input.activate(false));
        ASSERT_EQ(CPI::RC_OK, port->connect());
    }
    static bool messageBoxLogged(unsigned long number)
    {
        const std::string start = "Message " + std::to_string(number) + ":";
        const std::vector<std::string> texts = loggedTexts();
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(start, 0) == 0; });
    }
    // A file of the drive root holding `text`, empty when none does. The
    // configuration sets keep the login in the record layout stored sets
    // and peers rely on; they are not looked at.
    std::string fileHolding(const std::string& text) const
    {
        for (const auto& file : std::filesystem::recursive_directory_iterator(m_root.dir())) {
            if (!file.is_regular_file() || file.path().parent_path().filename() == "Config") {
                continue;
            }
            const std::vector<std::uint8_t> bytes = TestSupport::readBytes(file.path());
            if (std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end()) {
                return file.path().string();
            }
        }
        return {};
    }

    GblTest::TraceLogC m_trace;
    GBL::NetConnectionStateC m_monitor;
    uint16_t m_casterPort = 0;
    std::optional<RelTest::RealCasterT> m_caster;
};

TEST_F(NtripCasterMonitorTest, TheCastersAnswersReachTheUserAndTheLoginNoLog)
{
    // Accepted: text 8343 on the message line and in the message log.
    ASSERT_NO_FATAL_FAILURE(logIn(PASSWORD, MOUNT_POINT));
    EXPECT_TRUE(deliverUntil([] { return message() == "Connected to the NTRIP caster"; })) << message();
    EXPECT_TRUE(logged("Connected to the NTRIP caster"));

    // A wrong password: message 979.
    ASSERT_NO_FATAL_FAILURE(logIn(WRONG_PASSWORD, MOUNT_POINT));
    EXPECT_TRUE(deliverUntil([] { return messageBoxLogged(979); }));

    // A mount point the caster does not serve: message 980.
    ASSERT_NO_FATAL_FAILURE(logIn(PASSWORD, "NOSUCHMNT"));
    EXPECT_TRUE(deliverUntil([] { return messageBoxLogged(980); }));

    for (const char* secret : {PASSWORD, WRONG_PASSWORD}) {
        SCOPED_TRACE(secret);
        for (const std::string& line : loggedTexts()) {
            EXPECT_EQ(std::string::npos, line.find(secret)) << line;
        }
        EXPECT_FALSE(m_trace.mentions(secret));
        EXPECT_EQ("", fileHolding(secret));
    }
}

} // namespace
