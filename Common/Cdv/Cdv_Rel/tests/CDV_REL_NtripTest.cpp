// The NTRIP client and server over real loopback connections, against
// scripted casters for the replies a caster may give.
#include "Bss/Bss_Net/BSS_NET_NetPort.h"
#include "Bss/Bss_Net/BSS_NET_NetPortController.h"
#include "Bss/Bss_Net/CDV_NET_NetPortPseudoDevice.h"
#include "Bss/Bss_Net/tests/NetTestPeers.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3InController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3OutController.h"
#include "Cdv/Cdv_Rel/tests/RelTestSupport.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiEncoder.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

using namespace CDV::REL;
using namespace BSS::NET;
using namespace BSS::NET::TEST;
using CPI::RC_OK;

NetPortCfgT clientConfig(uint16_t port)
{
    NetPortCfgT cfg;
    cfg.mode = NETPORT_CLIENT;
    cfg.client.remoteAddress = htonl(INADDR_LOOPBACK);
    cfg.client.remotePort = port;
    return cfg;
}

// The far end of a connection, read up to a given end at a time.
class PeerT {
public:
    PeerT() = default;
    explicit PeerT(PeerSocketT socket) : m_socket(std::move(socket)) {}
    bool isOpen() const { return m_socket.isOpen(); }
    bool send(const std::string& text) { return m_socket.send(text); }
    void close() { m_socket.close(); }
    // Up to and including `end`; what came before the wait ran out or the
    // connection closed otherwise.
    std::string until(const std::string& end)
    {
        size_t at = m_pending.find(end);
        while (at == std::string::npos) {
            const std::string more = m_socket.receive(1);
            if (more.empty()) {
                return std::exchange(m_pending, std::string());
            }
            m_pending += more;
            at = m_pending.find(end);
        }
        std::string text = m_pending.substr(0, at + end.size());
        m_pending.erase(0, at + end.size());
        return text;
    }
    // Puts text back in front of what comes next.
    void unread(const std::string& text) { m_pending.insert(0, text); }
    // What has come; empty when the connection closed or nothing came.
    std::string some()
    {
        return m_pending.empty() ? m_socket.receive(1) : std::exchange(m_pending, std::string());
    }
    // True when the connection closes with nothing more sent.
    bool closes()
    {
        return m_pending.empty() && m_socket.receive(1).empty();
    }

private:
    PeerSocketT m_socket;
    std::string m_pending;
};

NtripClientSettingsT clientSettings(const char* user, const char* password, const char* mount)
{
    NtripClientSettingsT s{};
    std::strncpy(s.szUserId, user, sizeof s.szUserId - 1);
    std::strncpy(s.szPassword, password, sizeof s.szPassword - 1);
    std::strncpy(s.szMountPoint, mount, sizeof s.szMountPoint - 1);
    return s;
}

NtripServerSettingsT serverSettings(const char* password, const char* mount)
{
    NtripServerSettingsT s{};
    std::strncpy(s.szPassword, password, sizeof s.szPassword - 1);
    std::strncpy(s.szMountPoint, mount, sizeof s.szMountPoint - 1);
    return s;
}

// A network port in client mode with the device controller that stands
// for it, started and connected to a loopback port on demand.
class NetLinkT {
public:
    explicit NetLinkT(unsigned char number) : m_port(number), m_device(&m_port) { m_port.connect(m_controller); }
    ~NetLinkT()
    {
        if (m_port.getState() == BSS::TSK::SysComponentC::STATE_STARTED) {
            m_port.stop(BSS::TSK::StopModeT{});
            m_port.waitForStop(5000);
            m_port.cleanup(BSS::TSK::StopModeT{});
        }
        m_port.disconnect(m_controller);
    }
    void start(uint16_t tcpPort)
    {
        ASSERT_EQ(m_port.setConfig(clientConfig(tcpPort)), RC_OK);
        m_port.init(BSS::TSK::StartModeT{});
        m_port.start(BSS::TSK::StartModeT{});
    }
    NetPortC& port() { return m_port; }
    CDV::NET::NetPortPseudoDeviceC& device() { return m_device; }

private:
    NetPortControllerC m_controller;
    NetPortC m_port;
    CDV::NET::NetPortPseudoDeviceC m_device;
};

constexpr const char* AGENT = "NTRIP Arvena System Zento/1.0";

class NtripClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BSS::TSK::TEST::ensureTaskManager();
        POS::ROV::init();
        POS::REF::init();
        m_listener = PeerSocketT::listenOn(0);
        ASSERT_TRUE(m_listener.isOpen());
        m_input.setReader(&m_net.port());
        m_input.setWriter(&m_net.port());
    }
    void TearDown() override
    {
        if (m_input.getState() == BSS::TSK::SysComponentC::STATE_STARTED) {
            m_input.stop(BSS::TSK::StopModeT{});
            m_input.waitForStop(5000);
        }
        m_input.enableNtrip(false, nullptr);
        m_input.setReader(nullptr);
        m_input.setWriter(nullptr);
    }
    // The client enabled, started and its link brought up; the caster's
    // side of the connection that carries the first request. A client whose
    // start comes after the link is up connects afresh.
    PeerT connect(const NtripClientSettingsT& settings)
    {
        EXPECT_EQ(m_input.enableNtrip(true, &settings), RC_OK);
        m_input.setDeviceController(&m_net.device());
        m_events.attach(m_input.getNtripSubject());
        m_net.start(m_listener.localPort());
        m_input.start(BSS::TSK::StartModeT{});
        EXPECT_EQ(m_net.port().connectTcpIp(), RC_OK);
        for (int attempt = 0; attempt < 3; ++attempt) {
            PeerT caster(m_listener.accept());
            const std::string request = caster.until("\r\n\r\n");
            if (!request.empty()) {
                caster.unread(request);
                return caster;
            }
        }
        return PeerT();
    }

    PeerSocketT m_listener;
    NetLinkT m_net{1};
    RTCM3InControllerC m_input;
    NotificationRecorderT m_events;
};

TEST(NtripSettings, CredentialsAreEncodedAndUnsafeTextRefused)
{
    char out[64];
    struct CaseT {
        const char* user;
        const char* password;
        const char* encoded;
    };
    for (const CaseT& c : {CaseT{"user", "pw", "dXNlcjpwdw=="}, CaseT{"user", "", "dXNlcjo="}, CaseT{"", "", "Og=="},
                           CaseT{"Aladdin", "open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="}}) {
        EXPECT_EQ(NtripClientC::encodeBase64(out, sizeof out, c.user, c.password), std::strlen(c.encoded));
        EXPECT_STREQ(out, c.encoded);
    }
    // A buffer too small keeps its terminator and reports the full length.
    EXPECT_EQ(NtripClientC::encodeBase64(out, 5, "user", "pw"), 12u);
    EXPECT_STREQ(out, "dXNl");

    EXPECT_TRUE(NtripClientC::settingsValid(clientSettings("user", "any: pass", "MNT")));
    EXPECT_FALSE(NtripClientC::settingsValid(clientSettings("user", "pw", "MNT HTTP/1.0\r\nX:")));
    EXPECT_FALSE(NtripClientC::settingsValid(clientSettings("user", "pw", "")));
    EXPECT_FALSE(NtripClientC::settingsValid(clientSettings("us:er", "pw", "MNT")));
    EXPECT_FALSE(NtripClientC::settingsValid(clientSettings("us\ner", "pw", "MNT")));
    EXPECT_TRUE(NtripServerC::settingsValid(serverSettings("secret", "MNT")));
    EXPECT_FALSE(NtripServerC::settingsValid(serverSettings("sec ret", "MNT")));
    EXPECT_FALSE(NtripServerC::settingsValid(serverSettings("secret", "MNT\r\n")));

    RTCM3InControllerC input;
    const NtripClientSettingsT bad = clientSettings("user", "pw", "MNT\r\nHost: x");
    EXPECT_EQ(input.enableNtrip(true, &bad), CPI::RC_IVPARAM);
    EXPECT_EQ(input.getNtripSubject(), nullptr);
    EXPECT_FALSE(input.isNtripClientOnline());
}

TEST_F(NtripClientTest, SourceTableWithoutDeviceControllerIsNotAvailable)
{
    const NtripClientSettingsT settings = clientSettings("user", "pw", "MNT");
    ASSERT_EQ(m_input.enableNtrip(true, &settings), RC_OK);
    std::vector<SourceTableT> table;
    EXPECT_EQ(m_input.getSourceTable(&table), CPI::RC_NA);
}

// The output side: an RTCM 3 output with its NTRIP server on a second port.
class NtripServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BSS::TSK::TEST::ensureTaskManager();
        m_listener = PeerSocketT::listenOn(0);
        ASSERT_TRUE(m_listener.isOpen());
        m_output.setReader(&m_net.port());
        m_output.setWriter(&m_net.port());
        CommonConfigurationT common{};
        common.m_eFormat = CommonConfigurationT::RTCM3;
        m_output.setConfiguration(common, RTCM3ConfigurationT{1, 3000, 5000, 759});
    }
    void TearDown() override
    {
        if (m_output.getState() == BSS::TSK::SysComponentC::STATE_STARTED) {
            m_output.stop(BSS::TSK::StopModeT{});
            m_output.waitForStop(5000);
        }
        m_output.enableNtrip(false, nullptr);
        m_output.setReader(nullptr);
        m_output.setWriter(nullptr);
    }
    PeerT connect(const NtripServerSettingsT& settings)
    {
        EXPECT_EQ(m_output.enableNtrip(true, &settings), RC_OK);
        m_output.setDeviceController(&m_net.device());
        m_events.attach(m_output.getNtripSubject());
        m_net.start(m_listener.localPort());
        m_output.start(BSS::TSK::StartModeT{});
        EXPECT_EQ(m_net.port().connectTcpIp(), RC_OK);
        return PeerT(m_listener.accept());
    }
    PeerSocketT m_listener;
    NetLinkT m_net{2};
    RTCM3OutControllerC m_output;
    NotificationRecorderT m_events;
};

TEST_F(NtripServerTest, OnlyTheCastersSuccessLineLogsIn)
{
    PeerT caster = connect(serverSettings("secret", "MNT"));
    ASSERT_TRUE(caster.isOpen());
    EXPECT_EQ(caster.until("\r\n\r\n"), std::string("SOURCE secret /MNT\r\nSource-Agent: ") + AGENT + "\r\n\r\n");
    // Too short to count, then an error text that happens to end in OK.
    ASSERT_TRUE(caster.send("OK\r\nERROR - Mount point taken, not OK\r\n"));
    EXPECT_TRUE(m_events.waitFor({eNtripServerRejected, 0}));
    EXPECT_TRUE(caster.closes()) << "a refusal hangs up";

    ASSERT_EQ(m_net.port().connectTcpIp(), RC_OK);
    caster = PeerT(m_listener.accept());
    ASSERT_TRUE(caster.isOpen());
    caster.until("\r\n\r\n");
    ASSERT_TRUE(caster.send("ICY 200 OK\r\n"));
    EXPECT_TRUE(m_events.waitFor({eNtripServerConnected, 0}));
}

} // namespace
