/*
 * Runs Bluetooth1C against a scripted module on a pseudo terminal and checks its device search,
 * its connect and its change between command and data mode. The fixture scripts the answers to the
 * escape and the presence test, builds the module on the port and watches its online subject; each
 * test adds its own answers and address before the step that needs them. After start() the control
 * task drives the module every 20 ms, while searches are called from the test thread. TearDown
 * ends the task before the module, the peer and the line go.
 */
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdv/Cdv_Com/CDV_COM_Bluetooth1.h"
#include "Cdv/Cdv_Com/CDV_COM_DevCtrlTask.h"
#include "Cdv/Cdv_Com/tests/ScriptedModem.h"
#include "Cdv/Cdv_Com/tests/SerialLineFixture.h"
#include "Cpi/CPI_ResultCodes.h"
#include "TestSupport.h"

namespace CDV::COM::TEST {
namespace {

// The peer's answers are keyed by the exact text sent, so these must match the module's commands
// to the last carriage return; the escape has none.
constexpr char ESCAPE[] = "///";
constexpr char PRESENCE[] = "AT\r";
constexpr char SEARCH[] = "AT*AGDD=2,8\r";
constexpr char DATA_MODE[] = "AT*ADDM\r";
constexpr char OK[] = "\r\nOK\r\n";

// Waits for the online subject's announcements.
class OnlineWatchC : public BSS::TSK::ObserverC {
public:
    void update(unsigned short event, unsigned long) override
    {
        std::lock_guard lock(m_mutex);
        // The event number itself carries the news: 1 for online, 0 for offline. The second
        // argument is not needed.
        m_events.push_back(event);
        m_changed.notify_all();
    }
    bool waitForCount(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        // Counts everything since the attach, not since the last wait: after 1 and 0 the return to
        // online is count 3.
        return m_changed.wait_for(lock, TestSupport::HANG_BOUND, [&] { return m_events.size() >= count; });
    }
    std::vector<unsigned short> events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<unsigned short> m_events;
};

class Bluetooth1Test : public SerialLineFixture {
protected:
    void SetUp() override
    {
        // The base comes first, because it sets up the line, port and serial port used below.
        SerialLineFixture::SetUp();
        m_peer = std::make_unique<ScriptedModemC>(m_pty);
        m_peer->answer(ESCAPE, {OK});
        m_peer->answer(PRESENCE, {OK});
        m_module = std::make_unique<Bluetooth1C>(m_port.get(), PORT_NO);
        m_module->configurePort(m_serial.get());
        m_online.attach(m_module->getOnlineSubject());
    }
    void TearDown() override
    {
        // Runs after a failed ASSERT too, so the control task is ended in either case before the
        // objects it uses are destroyed.
        m_module->stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_module->waitForStop(TestSupport::HANG_BOUND_MS));
        m_module->cleanup(BSS::TSK::StopModeT{});
        m_module.reset();
        m_peer.reset();
        SerialLineFixture::TearDown();
    }
    // Started with a quick cyclic step; without an address it stops at
    // READY.
    void start()
    {
        m_module->init(BSS::TSK::StartModeT{});
        m_module->start(BSS::TSK::StartModeT{});
        // Set on the running task: a shorter time-out wakes it, so the first quick step does not
        // wait for the old interval to pass.
        m_module->getControlTask()->setTimeoutValue(20);
    }
    bool waitForState(CDDeviceBaseC::PhoneStatusT state)
    {
        // The qualified call goes round Bluetooth1C's own getState, which still answers READY in
        // data mode while no carrier is seen.
        return eventually([&] { return m_module->CDDeviceBaseC::getState() == state; });
    }

    std::unique_ptr<ScriptedModemC> m_peer;
    std::unique_ptr<Bluetooth1C> m_module;
    OnlineWatchC m_online;
};

struct SearchCaseT {
    const char* name;
    std::string reply;
    long result;
    std::vector<std::pair<std::string, std::string>> found; // name, address
};

TEST_F(Bluetooth1Test, SearchRepliesAreParsedIntoTheDeviceList)
{
    // The stale entry shows that the list is emptied even when the search is refused.
    std::vector<DevNameAddressPairT> devices{{"stale", "00"}};
    EXPECT_EQ(CPI::RC_NOTOK, m_module->getRemoteDevices(devices)) << "not detected yet";
    EXPECT_TRUE(devices.empty());
    start();
    ASSERT_TRUE(waitForState(CDDeviceBaseC::READY));

    const std::string longAddress(60, 'A');
    // The count announced by *AGDD ends a search, not the OK: in the second case entry two arrives
    // after OK and is still taken, and the third has no OK at all. Names are cut to 16 characters,
    // so "Name of seventeen chars" becomes "Name of seventee", and addresses to 47.
    const std::vector<SearchCaseT> cases = {
        {"none found", "\r\n*AGDD:0\r\nOK\r\n", CPI::RC_OK, {}},
        {"two, the last line ends it before OK",
         "\r\n*AGDD:2\r\n*ADCP:1\r\n*AGDDE:0012F3000001,x,7936,\"Disto A6\"\r\nOK\r\n"
         "*AGDDE:0012F3000002,x,1,\"Name of seventeen chars\"\r\n",
         CPI::RC_OK,
         {{"Disto A6", "0012F3000001"}, {"Name of seventee", "0012F3000002"}}},
        {"an address that is too long is cut", "\r\n*AGDD:1\r\n*AGDDE:" + longAddress + ",x,1,\"L\"\r\n", CPI::RC_OK,
         {{"L", std::string(47, 'A')}}},
        {"an entry without a count", "\r\n*AGDDE:0012F3000001,x,1,\"X\"\r\n", CPI::RC_NA, {}},
        {"the module refuses", "\r\nERROR\r\n", CPI::RC_NA, {}},
    };
    for (const SearchCaseT& c : cases) {
        SCOPED_TRACE(c.name);
        m_peer->answer(SEARCH, {c.reply});
        // The list is reused between cases, so leftovers would show: the fourth case expects it
        // empty right after the third has put one entry in.
        EXPECT_EQ(c.result, m_module->getRemoteDevices(devices));
        std::vector<std::pair<std::string, std::string>> found;
        for (const DevNameAddressPairT& device : devices) {
            found.emplace_back(device.name, device.address);
        }
        EXPECT_EQ(c.found, found);
    }
}

TEST_F(Bluetooth1Test, TheModuleConnectsRetriesAndHandsThePortOverInDataMode)
{
    const std::string connect = "AT*ADWDRP=0,0012F3000001,3,0,\"\",1\r";
    // Answers are given in order, so the first connect is refused and the second accepted.
    m_peer->answer(connect, {"\r\nERROR\r\n", OK});
    m_peer->answer(DATA_MODE, {OK});
    m_peer->dataModeAfter(DATA_MODE);
    m_module->setAddress("0012F3000001");
    CollectorC user;
    m_port->attach(&user);
    start();

    ASSERT_TRUE(m_online.waitForCount(1)) << "data mode";
    ASSERT_TRUE(waitForState(CDDeviceBaseC::DATAMODE));
    EXPECT_EQ(2, m_peer->count(connect)) << "the refused connect is tried again on the next step";
    EXPECT_EQ(CDDeviceBaseC::READY, m_module->getState()) << "no carrier seen";
    const std::vector<std::string> sent = m_peer->commands();
    // With an address set the connect follows the escape directly, without the AT in between. The
    // refusal leads back to the escape, not just to a second connect.
    EXPECT_EQ((std::vector<std::string>{ESCAPE, connect, ESCAPE, connect, DATA_MODE}), sent);

    // The port carries the remote device's data both ways.
    const auto* bytes = reinterpret_cast<const unsigned char*>("$GPGGA,out");
    ASSERT_EQ(CPI::RC_OK, m_port->write(bytes, 10));
    EXPECT_TRUE(m_peer->waitForData("$GPGGA,out"));
    m_peer->send("DIST 12.345\r\n");
    EXPECT_TRUE(user.waitForTail("DIST 12.345\r\n")) << user.text();

    // A search leaves data mode for the search and goes back to it.
    m_peer->answer(SEARCH, {"\r\n*AGDD:0\r\nOK\r\n"});
    std::vector<DevNameAddressPairT> devices;
    EXPECT_EQ(CPI::RC_OK, m_module->getRemoteDevices(devices));
    // No waiting is needed here: the search returns only after the module is back in data mode.
    EXPECT_EQ(CDDeviceBaseC::DATAMODE, m_module->CDDeviceBaseC::getState()) << "back after the search";
    EXPECT_EQ((std::vector<unsigned short>{1, 0, 1}), m_online.events()) << "offline for the search only";
    // The collector is local and goes before TearDown releases the port, so it has to be detached
    // here.
    m_port->detach(&user);
}

// A module that refuses data mode stays connected in command mode, where no
// step takes it further: it starts over from the connect. A search that
// succeeded but could not go back to data mode answers the refusal.
TEST_F(Bluetooth1Test, AModuleThatRefusesDataModeStartsOverFromTheConnect)
{
    const std::string connect = "AT*ADWDRP=0,0012F3000001,3,0,\"\",1\r";
    const std::string refused = "\r\nERROR\r\n";
    // This one OK serves all three connects, as the last scripted answer is repeated.
    m_peer->answer(connect, {OK});
    // After the connect; after the search; after the connect made again.
    m_peer->answer(DATA_MODE, {refused, OK, refused, OK});
    m_peer->dataModeAfter(DATA_MODE);
    m_module->setAddress("0012F3000001");
    start();

    // The first data mode command is refused and the module connects again; the second is accepted
    // and gives the first online event, hence two connects so far.
    ASSERT_TRUE(m_online.waitForCount(1)) << "data mode after the second connect";
    EXPECT_EQ(2, m_peer->count(connect));

    m_peer->answer(SEARCH, {"\r\n*AGDD:0\r\nOK\r\n"});
    std::vector<DevNameAddressPairT> devices;
    EXPECT_EQ(CPI::RC_NA, m_module->getRemoteDevices(devices)) << "the refusal to go back";
    // The third event comes from the control task alone: after the search has returned its
    // refusal, the steps connect again and the fourth data mode answer is OK.
    ASSERT_TRUE(m_online.waitForCount(3)) << "data mode after the third connect";
    EXPECT_EQ(3, m_peer->count(connect));
    EXPECT_EQ((std::vector<unsigned short>{1, 0, 1}), m_online.events());
}

} // namespace
} // namespace CDV::COM::TEST
