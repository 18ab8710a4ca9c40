/*
 * Runs a network port, its controller and the pseudo device against real loopback sockets, with
 * the test playing the remote side. The fixture starts the port and records its online
 * notifications, received bytes reach a reader, and the port's log goes to a file in a temporary
 * directory. Tests act on one side, wait with a bound for the matching notification, and then
 * compare state, counters, the notification order and the log text. Since the port works on its
 * own task, a check on a connection comes after such a wait. Later tests cover mode changes, also
 * from a second thread, and table indexes the controller refuses.
 */
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogMgr.h"
#include "Bss/Bss_Net/BSS_NET_EthController.h"
#include "Bss/Bss_Net/BSS_NET_NetPort.h"
#include "Bss/Bss_Net/BSS_NET_NetPortController.h"
#include "Bss/Bss_Net/CDV_NET_NetPortPseudoDevice.h"
#include "Cpi/CPI_ResultCodes.h"
#include "NetTestPeers.h"
#include "../../Bss_Tsk/tests/TestTaskManager.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace BSS::NET;
using namespace BSS::NET::TEST;
using CPI::RC_NA;
using CPI::RC_NOTOK;
using CPI::RC_OK;

namespace {

// Each pair is the event and the parameter, as the recorder's update() receives them.
constexpr NotificationT SETTING_UP{0, 3};
constexpr NotificationT ONLINE{1, 1};
constexpr NotificationT OFFLINE{0, 0};
// The parameter is that of SETTING_UP with the top bit set, so leaving the state can be told from
// entering it.
constexpr NotificationT LEFT_SETTING_UP{0, 0x80000003};

// Leaves the address ranges at their defaults, with which the tests' loopback clients are
// accepted.
NetPortCfgT serverConfig(uint16_t port)
{
    NetPortCfgT cfg;
    cfg.mode = NETPORT_SERVER;
    cfg.server.netInterfType = NETIF_ETHERNET;
    cfg.server.localPort = port;
    return cfg;
}

NetPortCfgT clientConfig(uint16_t port)
{
    NetPortCfgT cfg;
    cfg.mode = NETPORT_CLIENT;
    // The address is given in network byte order, the port below in host byte order.
    cfg.client.remoteAddress = htonl(INADDR_LOOPBACK);
    cfg.client.remotePort = port;
    return cfg;
}

// A port connected to its controller, with the "tcp-ip" log written to a
// file of its own, started as the firmware core starts it.
class NetPortFixture : public ::testing::Test {
protected:
    // The recorder is attached before a test can start the port, so the first notification is
    // recorded too; some tests compare the whole sequence from index 0.
    void SetUp() override
    {
        BSS::TSK::TEST::ensureTaskManager();
        m_logFile = (m_dir / "tcp-ip.txt").string();
        BSS::DBG::DbgLogMgrC::addFile("tcp-ip", m_logFile.c_str());
        m_port.connect(m_controller);
        m_recorder.attach(m_port.getOnlineSubject());
    }
    void TearDown() override
    {
        // The port stops first, so that what it reports and logs while stopping still finds the
        // recorder and the log file.
        stopPort();
        m_recorder.detach();
        BSS::DBG::DbgLogMgrC::removeFile("tcp-ip");
    }
    void startPort()
    {
        // Init comes before start; stopPort() undoes the two in reverse order, with cleanup after
        // the stop has finished.
        m_port.init(BSS::TSK::StartModeT{});
        m_port.start(BSS::TSK::StartModeT{});
    }
    void stopPort()
    {
        // A test may have stopped the port itself to look at the final state. The check on the
        // state makes the second call from TearDown() do nothing.
        if (m_port.getState() == BSS::TSK::SysComponentC::STATE_STARTED) {
            m_port.stop(BSS::TSK::StopModeT{});
            // Stopping is asynchronous, so cleanup must wait for its end; the bound turns a hang
            // into a failure.
            EXPECT_TRUE(m_port.waitForStop(TestSupport::HANG_BOUND_MS));
            m_port.cleanup(BSS::TSK::StopModeT{});
        }
    }
    // Reads the file anew at each call, so the result holds what has been written up to then.
    std::string log()
    {
        std::ifstream in(m_logFile);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Members are destroyed in reverse order: the port goes before the controller it is connected
    // to, and the directory with the log file goes last.
    TestSupport::TempDir m_dir{"netport"};
    std::string m_logFile;
    NetPortControllerC m_controller;
    // Port numbers start at 1 and table indexes at 0, so this port is entry 0 in getPortStatus().
    NetPortC m_port{1};
    NotificationRecorderT m_recorder;
};

// Takes one client through connect, exchange and close, then a second one to show that the
// listener survived the first.
TEST_F(NetPortFixture, ServerAcceptsALoopbackClientCarriesItsBytesAndListensAgainWhenItLeaves)
{
    const uint16_t tcpPort = TestSupport::freeLoopbackPort();
    ASSERT_EQ(m_port.setConfig(serverConfig(tcpPort)), RC_OK);
    ByteReaderT reader;
    m_port.attach(&reader);
    startPort();

    // A listening server already has a status entry, but its remote address is empty and its
    // connection time is zero.
    PortStatus before;
    ASSERT_EQ(m_controller.getPortStatus(0, before), RC_OK);
    EXPECT_EQ(before.tcpPort, tcpPort);
    EXPECT_STREQ(before.remoteAddress, "");
    EXPECT_EQ(before.timeConnected.getWeek(), 0);
    EXPECT_EQ(before.timeConnected.getMilliseconds(), 0u);
    // A server without a client reports RC_NA, unlike a client port, which answers RC_OK when it
    // is not online.
    EXPECT_EQ(m_port.write(reinterpret_cast<const unsigned char*>("x"), 1), RC_NA) << "no client yet";

    PeerSocketT client = PeerSocketT::connectTo(tcpPort);
    ASSERT_TRUE(client.isOpen());
    ASSERT_TRUE(m_recorder.waitFor(ONLINE));
    EXPECT_TRUE(m_port.isOnline());
    EXPECT_EQ(m_port.getOnlineState(), 1);

    ASSERT_TRUE(client.send("user secret\r\n"));
    // The reader collects everything since it was attached and compares the whole text, so lost or
    // doubled bytes fail as well.
    EXPECT_TRUE(reader.waitFor("user secret\r\n")) << reader.text();
    ASSERT_EQ(m_port.write(reinterpret_cast<const unsigned char*>("answer"), 6), RC_OK);
    EXPECT_EQ(client.receive(6), "answer");

    PortStatus status;
    ASSERT_EQ(m_controller.getPortStatus(0, status), RC_OK);
    EXPECT_STREQ(status.remoteAddress, "127.0.0.1");
    // "user secret" is 11 bytes and the line end 2, which gives 13; "answer" gives the 6 sent. The
    // refused "x" is not counted.
    EXPECT_EQ(status.bytesReceived, 13u);
    EXPECT_EQ(status.bytesSent, 6u);

    client.close();
    ASSERT_TRUE(m_recorder.waitFor(OFFLINE));
    EXPECT_FALSE(m_port.isOnline());
    EXPECT_EQ(m_port.getOnlineState(), 0);

    // The server listens again: the next client is taken as the first was.
    PeerSocketT second = PeerSocketT::connectTo(tcpPort);
    ASSERT_TRUE(second.isOpen());
    // Skips the first two notifications, ONLINE and OFFLINE of the first client; without the 2 the
    // old ONLINE would satisfy the wait at once.
    ASSERT_TRUE(m_recorder.waitFor(ONLINE, 2));
    ASSERT_TRUE(second.send("again"));
    EXPECT_TRUE(reader.waitFor("user secret\r\nagain")) << reader.text();
    m_port.detach(&reader);
    stopPort();

    // The last OFFLINE comes from stopping the port while the second client is still connected.
    EXPECT_EQ(m_recorder.seen(), (std::vector<NotificationT>{ONLINE, OFFLINE, ONLINE, OFFLINE}));
    const std::string text = log();
    EXPECT_NE(text.find("Server: new connection established\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Server: read 13 bytes\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Server: remote shutdown\n"), std::string::npos) << text;
    // The log gives the number of bytes read, not their content, which here stands for a login.
    EXPECT_EQ(text.find("secret"), std::string::npos) << "received bytes must not reach the log";
}

// The notifications alternate ONLINE and OFFLINE from index 0, so the start index of each wait
// names the step it belongs to: 2 is the second client, 3 its loss and 4 the client on the moved
// port.
TEST_F(NetPortFixture, ServerDisconnectDropsTheClientAndAChangedPortMovesTheListener)
{
    const uint16_t tcpPort = TestSupport::freeLoopbackPort();
    ASSERT_EQ(m_port.setConfig(serverConfig(tcpPort)), RC_OK);
    startPort();
    PeerSocketT client = PeerSocketT::connectTo(tcpPort);
    ASSERT_TRUE(m_recorder.waitFor(ONLINE));

    // Disconnecting a server closes its connection and listens again.
    ASSERT_EQ(m_port.disconnectTcpIp(), RC_OK);
    ASSERT_TRUE(m_recorder.waitFor(OFFLINE)) << log();
    // receive() gives an empty string when the peer closes before a byte came.
    EXPECT_EQ(client.receive(1), "") << "the connection is closed";
    PeerSocketT again = PeerSocketT::connectTo(tcpPort);
    ASSERT_TRUE(again.isOpen());
    ASSERT_TRUE(m_recorder.waitFor(ONLINE, 2));

    // A new local port is a relevant change: the server restarts there.
    const uint16_t movedPort = TestSupport::freeLoopbackPort();
    // The change is made while a client is connected, so it must drop that client as well as move
    // the listener.
    ASSERT_EQ(m_port.setConfig(serverConfig(movedPort)), RC_OK);
    EXPECT_EQ(again.receive(1), "");
    ASSERT_TRUE(m_recorder.waitFor(OFFLINE, 3));
    PeerSocketT moved = PeerSocketT::connectTo(movedPort);
    ASSERT_TRUE(moved.isOpen());
    ASSERT_TRUE(m_recorder.waitFor(ONLINE, 4));
    PortStatus status;
    ASSERT_EQ(m_controller.getPortStatus(0, status), RC_OK);
    EXPECT_EQ(status.tcpPort, movedPort);
    stopPort();
    EXPECT_NE(log().find("Server: internal shutdown\n"), std::string::npos) << log();
}

TEST_F(NetPortFixture, ServerRefusesClientsOutsideItsAddressRanges)
{
    const uint16_t tcpPort = TestSupport::freeLoopbackPort();
    NetPortCfgT cfg = serverConfig(tcpPort);
    cfg.server.ranges[0] = {inet_addr("10.0.0.1"), inet_addr("10.0.0.9")};
    ASSERT_EQ(m_port.setConfig(cfg), RC_OK);
    startPort();

    PeerSocketT client = PeerSocketT::connectTo(tcpPort);
    // The connect itself succeeds, because the system completes the handshake before the server
    // can look at the address. The refusal shows as a close afterwards.
    ASSERT_TRUE(client.isOpen());
    // The server closes a refused connection without reporting it online.
    EXPECT_EQ(client.receive(1), "");
    // Stopping first makes the check below final: no notification can follow it.
    stopPort();
    EXPECT_TRUE(m_recorder.seen().empty());
    EXPECT_NE(log().find("Server: connection from 127.0.0.1 refused\n"), std::string::npos) << log();
}

// Follows a client port through connect, loss, retries and disconnect, then checks the recorded
// order and the state changes in the log.
TEST_F(NetPortFixture, ClientConnectsReconnectsAfterTheListenerRestartsAndReportsEachState)
{
    PeerSocketT listener = PeerSocketT::listenOn(0);
    ASSERT_TRUE(listener.isOpen());
    // The listener was opened on port 0, so the number the system picked has to be read back.
    const uint16_t tcpPort = listener.localPort();
    ASSERT_EQ(m_port.setConfig(clientConfig(tcpPort)), RC_OK);
    ByteReaderT reader;
    m_port.attach(&reader);
    startPort();
    // In client mode a write while not online is dropped but still answers RC_OK. The byte counts
    // below show that "lost" was not sent later either.
    EXPECT_EQ(m_port.write(reinterpret_cast<const unsigned char*>("lost"), 4), RC_OK) << "not online: nothing sent";

    ASSERT_EQ(m_port.connectTcpIp(), RC_OK);
    // The system queues the connection on the listener, so it does not matter whether the port
    // connects before or after this call.
    PeerSocketT server = listener.accept();
    ASSERT_TRUE(server.isOpen());
    ASSERT_TRUE(m_recorder.waitFor(ONLINE));
    EXPECT_EQ(m_port.getOnlineState(), 1);

    ASSERT_TRUE(server.send("from server"));
    EXPECT_TRUE(reader.waitFor("from server")) << reader.text();
    ASSERT_EQ(m_port.write(reinterpret_cast<const unsigned char*>("from port"), 9), RC_OK);
    EXPECT_EQ(server.receive(9), "from port");
    PortStatus status;
    ASSERT_EQ(m_controller.getPortStatus(0, status), RC_OK);
    EXPECT_EQ(status.tcpPort, tcpPort);
    EXPECT_STREQ(status.remoteAddress, "127.0.0.1");
    // "from server" is 11 bytes and "from port" is 9; the 4 bytes of "lost" are in neither count.
    EXPECT_EQ(status.bytesReceived, 11u);
    EXPECT_EQ(status.bytesSent, 9u);

    // The listener goes away, then the connection: the client keeps trying.
    // The port is held from before the listener closes until it listens
    // again. So the client's next attempt is refused instead of completing
    // into the closing listener's queue (to be reset with it), and no test
    // running beside this one is given the port meanwhile.
    const size_t seenBefore = m_recorder.seen().size();
    PeerSocketT held = PeerSocketT::holdPort(tcpPort);
    ASSERT_TRUE(held.isOpen());
    listener.close();
    server.close();
    // Waiting for the new attempt proves that the client noticed the loss before the listener
    // returns.
    ASSERT_TRUE(m_recorder.waitFor(SETTING_UP, seenBefore));
    listener = PeerSocketT::listenOn(tcpPort);
    ASSERT_TRUE(listener.isOpen());
    // The holder goes only once the new listener is open, so the port is never free in between.
    held.close();
    server = listener.accept();
    ASSERT_TRUE(server.isOpen());
    ASSERT_TRUE(m_recorder.waitFor(ONLINE, seenBefore));
    ASSERT_TRUE(server.send("back"));
    // The reader was not reset, so the new text follows that of the first connection.
    EXPECT_TRUE(reader.waitFor("from serverback")) << reader.text();

    ASSERT_EQ(m_port.disconnectTcpIp(), RC_OK);
    EXPECT_EQ(server.receive(1), "") << "the connection is closed";
    m_port.detach(&reader);
    stopPort();
    EXPECT_EQ(m_port.getOnlineState(), 0);

    // setting up, online; lost: offline, setting up, then any failed
    // attempts (left setting up, setting up again); online; disconnected.
    const std::vector<NotificationT> seen = m_recorder.seen();
    // Without any failed attempt there are six: setting up, online, offline, setting up, online,
    // offline.
    ASSERT_GE(seen.size(), 6u);
    EXPECT_EQ(seen[0], SETTING_UP);
    EXPECT_EQ(seen[1], ONLINE);
    EXPECT_EQ(seen[2], OFFLINE);
    EXPECT_EQ(seen[3], SETTING_UP);
    // The number of failed attempts depends on timing, so their pairs are skipped. With one
    // failure there are eight entries: i goes from 4 to 6, and entries 6 and 7 must be ONLINE and
    // OFFLINE.
    size_t i = 4;
    while (i + 1 < seen.size() && seen[i] == LEFT_SETTING_UP) {
        EXPECT_EQ(seen[i + 1], SETTING_UP);
        i += 2;
    }
    EXPECT_EQ(std::vector<NotificationT>(seen.begin() + long(i), seen.end()),
              (std::vector<NotificationT>{ONLINE, OFFLINE}));

    const std::string text = log();
    // find() gives the first occurrence, so the positions compare the first time each change was
    // logged, whatever the retries add later.
    const size_t first = text.find("Client state-change: 0 -> 1\n");
    const size_t second = text.find("Client state-change: 1 -> 2\n");
    const size_t lost = text.find("Client state-change: 2 -> 1\n");
    EXPECT_LT(first, second) << text;
    EXPECT_LT(second, lost) << text;
    EXPECT_NE(text.find("Client state-change: 2 -> 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("client connection established\n"), std::string::npos) << text;
}

// Both interfaces are up before the client connects. Taking one down must make it drop its
// connection and connect again, although the listener never went away.
TEST_F(NetPortFixture, ClientReconnectsWhenOneOfTwoInterfacesGoesDown)
{
    PeerSocketT listener = PeerSocketT::listenOn(0);
    ASSERT_EQ(m_port.setConfig(clientConfig(listener.localPort())), RC_OK);
    startPort();
    m_controller.connectNetInterface(NETIF_ETHERNET);
    m_controller.connectNetInterface(NETIF_PPP);
    ASSERT_EQ(m_port.connectTcpIp(), RC_OK);
    PeerSocketT first = listener.accept();
    ASSERT_TRUE(m_recorder.waitFor(ONLINE));

    EXPECT_EQ(m_controller.disconnectNetInterface(NETIF_PPP), RC_OK);
    // The first peer socket is still open here, so this accept can succeed only through a second
    // connection by the client.
    PeerSocketT second = listener.accept();
    ASSERT_TRUE(second.isOpen()) << "connected again over the interface still up";
    // Index 2 is past SETTING_UP and ONLINE of the first connection.
    ASSERT_TRUE(m_recorder.waitFor(ONLINE, 2));
    EXPECT_EQ(first.receive(1), "") << "the first connection was closed";
    stopPort();
    const std::vector<NotificationT> seen = m_recorder.seen();
    // Whatever stopping the port adds comes after these five entries and is not compared.
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(std::vector<NotificationT>(seen.begin(), seen.begin() + 5),
              (std::vector<NotificationT>{SETTING_UP, ONLINE, OFFLINE, SETTING_UP, ONLINE}));
}

TEST_F(NetPortFixture, ClientRetriesARefusedConnectionUntilDisconnected)
{
    // Held without listening: every attempt is refused, and no test running
    // beside this one is given the port to answer it.
    const PeerSocketT held = PeerSocketT::holdPort(0);
    ASSERT_TRUE(held.isOpen());
    const uint16_t tcpPort = held.localPort();
    ASSERT_EQ(m_port.setConfig(clientConfig(tcpPort)), RC_OK);
    startPort();
    ASSERT_EQ(m_port.connectTcpIp(), RC_OK);
    // This notification marks the end of one failed attempt, so the disconnect below meets a
    // client that is already retrying.
    ASSERT_TRUE(m_recorder.waitFor(LEFT_SETTING_UP));
    // Between two attempts the state stays at 3, though the notification said that setting up was
    // left.
    EXPECT_EQ(m_port.getOnlineState(), 3);
    ASSERT_EQ(m_port.disconnectTcpIp(), RC_OK);
    stopPort(); // works off the queued disconnect first
    const std::vector<NotificationT> seen = m_recorder.seen();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), SETTING_UP);
    // Disconnecting while setting up ends with LEFT_SETTING_UP, not OFFLINE, since the client was
    // never online.
    EXPECT_EQ(seen.back(), LEFT_SETTING_UP);
    EXPECT_EQ(m_port.getOnlineState(), 0);
}

// The port is never started here: the mode, the refusals and the status entry depend on the
// configuration alone.
TEST_F(NetPortFixture, ModeChangesAndOperationsThatDoNotFitTheMode)
{
    const uint16_t tcpPort = TestSupport::freeLoopbackPort();
    EXPECT_EQ(m_port.disconnectTcpIp(), RC_NA) << "no mode";
    EXPECT_EQ(m_port.connectTcpIp(), RC_NA);
    PortStatus status;
    EXPECT_EQ(m_controller.getPortStatus(0, status), RC_NA);

    ASSERT_EQ(m_port.setConfig(serverConfig(tcpPort)), RC_OK);
    EXPECT_EQ(m_port.getMode(), NETPORT_SERVER);
    EXPECT_EQ(m_port.connectTcpIp(), RC_NA) << "a server does not connect";

    // Server to client: the entry is cleared and the client configuration
    // is taken as a first configuration.
    ASSERT_EQ(m_port.setConfig(clientConfig(4711)), RC_OK);
    EXPECT_EQ(m_port.getMode(), NETPORT_CLIENT);
    ASSERT_EQ(m_controller.getPortStatus(0, status), RC_OK);
    EXPECT_EQ(status.tcpPort, 4711);

    // A default configuration has the mode NETPORT_NONE. Setting it removes the port's entry, so
    // the status is RC_NA again, as before the first configuration.
    NetPortCfgT none;
    ASSERT_EQ(m_port.setConfig(none), RC_OK);
    EXPECT_EQ(m_port.getMode(), NETPORT_NONE);
    EXPECT_FALSE(m_port.isOnline());
    EXPECT_EQ(m_controller.getPortStatus(0, status), RC_NA);
}

// The configuration changes the port's mode over and over from another
// thread (a configuration activated from the screens or a remote command)
// while the firmware stops and starts the port: the walks over the server,
// its task and the client see each part whole (under the address sanitizer
// a part deleted under a walk fails, under the thread sanitizer a change
// unordered with a walk), and the port ends in the mode last set.
TEST_F(NetPortFixture, ModesChangedWhileThePortStopsAndStarts)
{
    // Server, client and no mode in turn, so that each kind of part is created and deleted while
    // the port stops.
    const NetPortCfgT modes[] = {serverConfig(TestSupport::freeLoopbackPort()), clientConfig(4711), NetPortCfgT{}};
    startPort();
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> stopped{false};
        std::atomic<int> changes{0};
        // The thread uses the round's local atomics by reference and must be joined before the
        // round ends.
        std::thread configuration([&] {
            for (int change = 0; !stopped.load(); ++change) {
                EXPECT_EQ(m_port.setConfig(modes[change % 3]), RC_OK);
                changes.fetch_add(1);
                // Needed for the wait(0) in the main thread, which may sleep until it is notified.
                changes.notify_all();
            }
        });
        // Returns once the count is no longer 0, so at least one change was made before the stop
        // begins.
        changes.wait(0);
        stopPort();
        // Set after the stop has finished, so that changes keep coming during the whole of it.
        stopped = true;
        configuration.join();
        startPort();
    }
    // Which mode the thread set last depends on timing, so a known one is set before the result is
    // checked.
    ASSERT_EQ(m_port.setConfig(modes[0]), RC_OK);
    EXPECT_EQ(m_port.getMode(), NETPORT_SERVER);
    PortStatus status;
    EXPECT_EQ(m_controller.getPortStatus(0, status), RC_OK);
}

// Index 3 lies outside the table, and the result code differs by call: attach, remove and update
// answer RC_NOTOK, configuration and status RC_NA.
TEST(NetPortController, IndexesInterfacesAndEthernetSetUp)
{
    NetPortControllerC controller;
    BssNetPort entry;
    NetPortCfgT cfg;
    PortStatus status;
    EXPECT_EQ(controller.attachNetPort(&entry, 3), RC_NOTOK);
    EXPECT_EQ(controller.removeNetPort(3), RC_NOTOK);
    EXPECT_EQ(controller.updateNetPorts(cfg, 3), RC_NOTOK);
    EXPECT_EQ(controller.setNetPortConfig(cfg, 3), RC_NA);
    EXPECT_EQ(controller.getPortStatus(3, status), RC_NA);
    // Index 0 is inside the table but its entry is empty, which gives RC_NOTOK and not RC_NA.
    EXPECT_EQ(controller.connectNetPort(0), RC_NOTOK) << "no server or client";
    EXPECT_EQ(controller.disconnectNetPort(0), RC_NOTOK);

    EXPECT_EQ(controller.connectNetInterface(NETIF_ETHERNET), RC_OK);
    // Connecting an interface that is already connected is no error.
    EXPECT_EQ(controller.connectNetInterface(NETIF_ETHERNET), RC_OK);
    EXPECT_TRUE(controller.isNetInterfaceConnected(NETIF_ETHERNET));
    EXPECT_FALSE(controller.isNetInterfaceConnected(NETIF_PPP));

    EthControllerC ethernet;
    ethernet.connect(controller);
    PortConfig ip{inet_addr("192.168.0.2"), inet_addr("192.168.0.1"), inet_addr("255.255.255.0")};
    // The call fails, yet the Ethernet interface no longer counts as connected afterwards. Callers
    // must not take the error to mean that nothing changed.
    EXPECT_EQ(ethernet.setEthPortConfig(ip), RC_NOTOK);
    EXPECT_FALSE(controller.isNetInterfaceConnected(NETIF_ETHERNET));
}

// Without a port the device answers with neutral values; with one it hands out the port's own
// subject and mode.
TEST(NetPortPseudoDevice, ForwardsToItsPortAndAutoConnectsOnlyAClient)
{
    CDV::NET::NetPortPseudoDeviceC without(nullptr);
    EXPECT_EQ(without.connect(), RC_NA);
    EXPECT_EQ(without.disconnect(), RC_NA);
    EXPECT_FALSE(without.isOnline());
    EXPECT_EQ(without.getOnlineState(), 0);
    EXPECT_EQ(without.getOnlineSubject(), nullptr);
    EXPECT_EQ(without.getMode(), 0);

    BSS::TSK::TEST::ensureTaskManager();
    NetPortControllerC controller;
    NetPortC port(2);
    port.connect(controller);
    CDV::NET::NetPortPseudoDeviceC device(&port);
    // The flag is set before the port has a mode. hasAutoConnect() combines it with the current
    // mode, so the same flag gives false for the server and true for the client.
    device.setClientAutoConnect(true);
    EXPECT_EQ(device.getOnlineSubject(), port.getOnlineSubject());
    EXPECT_FALSE(device.isAlwaysOnline());
    ASSERT_EQ(port.setConfig(serverConfig(TestSupport::freeLoopbackPort())), RC_OK);
    EXPECT_FALSE(device.hasAutoConnect()) << "a server never auto-connects";
    ASSERT_EQ(port.setConfig(clientConfig(4711)), RC_OK);
    EXPECT_TRUE(device.hasAutoConnect());
    EXPECT_EQ(device.getMode(), NETPORT_CLIENT);
}

} // namespace

// The controller keeps a table of PORT_COUNT ports: a port numbered beyond it
// is refused, in either mode, and says so instead of answering success.
TEST_F(NetPortFixture, APortTheControllersTableCannotHoldIsRefused)
{
    // PORT_COUNT is the last number that fits, so this is the first one beyond the table.
    NetPortC beyond(NetPortControllerC::PORT_COUNT + 1);
    beyond.connect(m_controller);
    EXPECT_NE(beyond.setConfig(clientConfig(4711)), RC_OK);
    EXPECT_NE(beyond.setConfig(serverConfig(TestSupport::freeLoopbackPort())), RC_OK);
    PortStatus status;
    // The fixture's own port was never configured, so entry 0 must still be empty; an index that
    // wrapped round would have filled it.
    EXPECT_EQ(m_controller.getPortStatus(0, status), RC_NA) << "the port took no other port's place";
}
