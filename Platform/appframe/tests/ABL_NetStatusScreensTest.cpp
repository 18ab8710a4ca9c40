// The status screens of the network links over a real status controller:
// a network port of the system services serving a peer on a loopback
// socket, and the Ethernet interface reported up at the port controller.
#include "AblTestSystem.h"
#include "Bss/Bss_Net/BSS_NET_NetPort.h"
#include "Bss/Bss_Net/BSS_NET_NetPortController.h"
#include "Bss/Bss_Net/tests/NetTestPeers.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_StatusDeviceEth.h"
#include "appframe/ABL_StatusInternet.h"
#include "uikit/GUI_TabbedDialog.h"
#include "uikit/tests/GoldenScreen.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using BSS::NET::TEST::ByteReaderT;
using BSS::NET::TEST::NotificationRecorderT;
using BSS::NET::TEST::NotificationT;
using BSS::NET::TEST::PeerSocketT;

// Drives the Ethernet and Internet status screens and compares the lines they show. ServeOnPortOne
// starts a port as a server at the shared port controller, a peer connects over loopback, and the
// recorder and the reader tell when the port has noticed the peer and its bytes. The pages read
// when they are shown and again after REFRESH_MS, so a test first waits for the port, then moves
// the presentation clock, and then reads a line. The two values here are the notices of a peer
// coming and leaving.
constexpr NotificationT ONLINE{1, 1};
constexpr NotificationT OFFLINE{0, 0};

class NetStatusScreensTest : public ABL::TEST::AblScreenTestOf<ABL::TEST::AblStatusSystemC> {
protected:
    void TearDown() override
    {
        // Tests that do not serve leave the port unstarted, and then there is nothing to stop. A
        // started port is stopped, waited for and then cleaned up, while the system it is
        // connected to still stands.
        if (m_port.getState() == BSS::TSK::SysComponentC::STATE_STARTED) {
            m_port.stop(BSS::TSK::StopModeT{});
            EXPECT_TRUE(m_port.waitForStop(TestSupport::HANG_BOUND_MS));
            m_port.cleanup(BSS::TSK::StopModeT{});
        }
        m_recorder.detach();
        AblScreenTestOf::TearDown();
    }

    BSS::NET::NetPortControllerC& Ports() { return *system.getSysServiceController()->getNetPortController(); }

    // Network port 1 (index 0) serves on a free loopback port.
    uint16_t ServeOnPortOne()
    {
        // Picked at run time, so that the test does not depend on one fixed port being free.
        const uint16_t tcpPort = TestSupport::freeLoopbackPort();
        BSS::NET::NetPortCfgT config;
        config.mode = BSS::NET::NETPORT_SERVER;
        config.server.netInterfType = BSS::NET::NETIF_ETHERNET;
        config.server.localPort = tcpPort;
        // The port gets its controller, settings, reader and recorder before it starts, so that
        // the first peer's notice and bytes find somebody listening.
        m_port.connect(Ports());
        EXPECT_EQ(m_port.setConfig(config), CPI::RC_OK);
        m_port.attach(&m_reader);
        m_recorder.attach(m_port.getOnlineSubject());
        m_port.init(BSS::TSK::StartModeT{});
        m_port.start(BSS::TSK::StartModeT{});
        return tcpPort;
    }

    // The screen's line that starts with the label, "" when none does.
    static std::string Line(const std::string& label)
    {
        // The first match wins. A field shown without a value still gives its label, such as "Peer
        // IP   :", so an empty result means that the line itself is absent.
        for (const std::string& line : ScreenTest::Utf8(Screen().lines)) {
            if (line.rfind(label, 0) == 0) {
                return line;
            }
        }
        return "";
    }

    // Until port 1 reports a time connected (the port counts whole
    // milliseconds).
    bool WaitUntilConnectedForAMillisecond()
    {
        // A failed read counts as not connected yet, and each try fills a fresh status.
        return TestSupport::eventually([&] {
            BSS::NET::PortStatus status;
            return Ports().getPortStatus(0, status) == CPI::RC_OK && status.timeConnected.getTotalMs() != 0;
        });
    }

    // "<label>h:mm:ss".
    static bool IsElapsed(const std::string& line, const std::string& label)
    {
        if (line.rfind(label, 0) != 0) {
            return false;
        }
        const std::string time = line.substr(label.size());
        const std::size_t colon = time.find(':');
        // all_of is true for an empty range, so an empty part is refused first: ":00:01" has no
        // hours and must fail.
        const auto digits = [](const std::string& part) {
            return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        // For "0:00:01" the first colon is at 1, the size is 1 + 6 = 7 and the second colon is at
        // 4; "12:00:01" gives 2, 8 and 5. The size is tested before the second colon is looked up,
        // which keeps the index inside the text. The test for npos comes first because npos + 6
        // would wrap round to 5.
        return colon != std::string::npos && time.size() == colon + 6 && time[colon + 3] == ':' &&
               digits(time.substr(0, colon)) && digits(time.substr(colon + 1, 2)) && digits(time.substr(colon + 4));
    }

    // Members are destroyed in reverse order, so the recorder and the reader go before the port;
    // TearDown has stopped the port by then.
    BSS::NET::NetPortC m_port{1};
    ByteReaderT m_reader;
    NotificationRecorderT m_recorder;
};

TEST_F(NetStatusScreensTest, TheEthernetScreenFollowsAPeerOnTheNetworkPortOnceASecond)
{
    const uint16_t tcpPort = ServeOnPortOne();
    auto* screen = new ABL::StatusDeviceEthControllerC;
    ASSERT_TRUE(screen->GetStatusModel()->SetNETPort(0));
    OpenScreen(screen);
    EXPECT_EQ(Line("Port"), "Port      : Network 1");
    EXPECT_EQ(Line("TCP port"), "TCP port  : " + std::to_string(tcpPort));
    EXPECT_EQ(Line("Peer IP"), "Peer IP   :") << "no peer yet";
    EXPECT_EQ(Line("Connected"), "Connected :");
    EXPECT_EQ(Line("Received"), "Received  : 0");

    PeerSocketT peer = PeerSocketT::connectTo(tcpPort);
    ASSERT_TRUE(peer.isOpen());
    ASSERT_TRUE(m_recorder.waitFor(ONLINE));
    ASSERT_TRUE(peer.send("hello"));
    // Once the reader has the five bytes, the port has taken them in, so the count of 5 checked
    // below does not race the socket. The six bytes of the answer give the count sent.
    ASSERT_TRUE(m_reader.waitFor("hello")) << m_reader.text();
    ASSERT_EQ(m_port.write(reinterpret_cast<const unsigned char*>("answer"), 6), CPI::RC_OK);
    ASSERT_EQ(peer.receive(6), "answer");
    EXPECT_EQ(Line("Peer IP"), "Peer IP   :") << "read again only with the next second";
    ASSERT_TRUE(WaitUntilConnectedForAMillisecond()) << "a time connected of 0 means not connected";

    GUI::PresentationLoopC::AdvanceTime(ABL::StatusPageC::REFRESH_MS);
    EXPECT_EQ(Line("Peer IP"), "Peer IP   : 127.0.0.1");
    EXPECT_TRUE(IsElapsed(Line("Connected"), "Connected : ")) << Line("Connected");
    EXPECT_EQ(Line("Received"), "Received  : 5");
    EXPECT_EQ(Line("Sent"), "Sent      : 6");

    // Counted before the peer closes, so that the wait below accepts only a notice that comes
    // after this point.
    const std::size_t seen = m_recorder.seen().size();
    peer.close();
    ASSERT_TRUE(m_recorder.waitFor(OFFLINE, seen));
    GUI::PresentationLoopC::AdvanceTime(ABL::StatusPageC::REFRESH_MS);
    EXPECT_EQ(Line("Peer IP"), "Peer IP   : 127.0.0.1") << "the last peer";
    EXPECT_EQ(Line("Connected"), "Connected :") << "the peer left";

    Press({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "CONT closes the screen";
}

// The real-time status screen's way: the port's page under a tab of a
// tabbed dialog, read when its tab is shown.
TEST_F(NetStatusScreensTest, TheEthernetPageUnderATabReadsWhenItsTabIsShown)
{
    const uint16_t tcpPort = ServeOnPortOne();
    auto* model = new ABL::StatusDeviceEthModelC;
    auto* tabs = new GUI::TabbedDialogC;
    // The first page is a plain dialog without status lines, so an empty "TCP port" line proves
    // that the second page is not shown yet.
    ASSERT_TRUE(tabs->AddPage(new GUI::StandardDialogC, 6915));
    ASSERT_TRUE(tabs->AddPage(new ABL::StatusDeviceEthDlgC(model), 7711));
    auto* screen = new GUI::ControllerC;
    ASSERT_TRUE(screen->AddDialog(1, tabs, true));
    ASSERT_TRUE(screen->SetActiveDialog(1, false));
    OpenScreen(screen);
    EXPECT_EQ(Line("TCP port"), "") << "the first tab is shown";

    PeerSocketT peer = PeerSocketT::connectTo(tcpPort);
    ASSERT_TRUE(peer.isOpen());
    ASSERT_TRUE(m_recorder.waitFor(ONLINE));
    // No time is advanced in this test: the page reads once, when the key brings up its tab, so
    // the port must report a time connected before that.
    ASSERT_TRUE(WaitUntilConnectedForAMillisecond());
    Press({GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(Line("TCP port"), "TCP port  : " + std::to_string(tcpPort));
    EXPECT_EQ(Line("Peer IP"), "Peer IP   : 127.0.0.1") << "read when shown, before the next second";
    EXPECT_TRUE(IsElapsed(Line("Connected"), "Connected : ")) << Line("Connected");
}

TEST_F(NetStatusScreensTest, TheEthernetModelChoosesOneOfTheThreePorts)
{
    struct CaseT {
        unsigned index;
        bool taken;
        unsigned chosen;
        const char* shown;
    };
    // Indexes 0 to 2 stand for Network 1 to 3. Index 3 is refused and leaves the model at 0, its
    // first choice, since each case starts with a new controller.
    const CaseT cases[] = {
        {1, true, 1, "Port      : Network 2"},
        {2, true, 2, "Port      : Network 3"},
        {3, false, 0, "Port      : Network 1"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.index);
        auto* screen = new ABL::StatusDeviceEthControllerC;
        EXPECT_EQ(screen->GetStatusModel()->SetNETPort(c.index), c.taken);
        EXPECT_EQ(screen->GetStatusModel()->GetNETPort(), c.chosen);
        OpenScreen(screen);
        EXPECT_EQ(Line("Port"), c.shown);
        EXPECT_EQ(Line("TCP port"), "TCP port  :") << "a port that is not set up has no status";
        // The screen is closed and pending work done before the next case opens its own.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

TEST_F(NetStatusScreensTest, AStatusScreenTakesOnlyAModelOfItsOwnKind)
{
    auto* eth = new ABL::StatusDeviceEthControllerC;
    ABL::StatusInternetControllerC internet;
    auto* ethModel = new ABL::StatusDeviceEthModelC;
    EXPECT_FALSE(internet.SetModel(ethModel));
    EXPECT_NE(internet.GetStatusModel(), nullptr) << "keeps its own";
    // A choice other than the default marks this model: Network 3 on the screen proves that it
    // replaced the controller's own, which would show Network 1.
    ASSERT_TRUE(ethModel->SetNETPort(2));
    EXPECT_TRUE(eth->SetModel(ethModel)) << "the refused model is still the caller's to give";
    EXPECT_EQ(eth->GetStatusModel(), ethModel);
    OpenScreen(eth);
    EXPECT_EQ(Line("Port"), "Port      : Network 3");
}

TEST_F(NetStatusScreensTest, TheInternetScreenShowsTheLinkKindTheLinkAndTheEthernetInterface)
{
    struct CaseT {
        unsigned char type;
        bool taken;
        const char* link;
    };
    // A type outside the three kinds is refused, and the new model stays at "Other device".
    const CaseT cases[] = {
        {ABL::StatusInternetModelC::TT_OTHER, true, "Link      : Other device"},
        {ABL::StatusInternetModelC::TT_PHONE, true, "Link      : Data call"},
        {ABL::StatusInternetModelC::TT_GPRS, true, "Link      : GPRS"},
        {3, false, "Link      : Other device"},
    };
    for (const CaseT& c : cases) {
        // Cast to int because an unsigned char would be printed as a character.
        SCOPED_TRACE(int(c.type));
        auto* screen = new ABL::StatusInternetControllerC;
        EXPECT_EQ(screen->GetStatusModel()->SetTransmissionType(c.type), c.taken);
        OpenScreen(screen);
        EXPECT_EQ(Line("Link"), c.link);
        EXPECT_EQ(Line("State"), "State     : Offline") << "no PPP link";
        EXPECT_EQ(Line("Own IP"), "Own IP    :");
        EXPECT_EQ(Line("Ethernet"), "Ethernet  : Not connected");
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }

    OpenScreen(new ABL::StatusInternetControllerC);
    // The change is made at the controller while the screen is open; the screen takes it up when
    // the clock reaches the next refresh.
    EXPECT_EQ(Ports().connectNetInterface(BSS::NET::NETIF_ETHERNET), CPI::RC_OK);
    GUI::PresentationLoopC::AdvanceTime(ABL::StatusPageC::REFRESH_MS);
    EXPECT_EQ(Line("Ethernet"), "Ethernet  : Connected");
    (void)Ports().disconnectNetInterface(BSS::NET::NETIF_ETHERNET); // the next second shows it down again
    GUI::PresentationLoopC::AdvanceTime(ABL::StatusPageC::REFRESH_MS);
    EXPECT_EQ(Line("Ethernet"), "Ethernet  : Not connected");
}

TEST_F(NetStatusScreensTest, TheInternetScreenLooksAsStored)
{
    OpenScreen(new ABL::StatusInternetControllerC);
    ScreenTest::ExpectScreenLikeGolden(TestSupport::sourcePath("Platform/appframe/tests/data/internet-status.bmp.gz"),
                                       "appframe-internet-status");
}

} // namespace
