// The NTRIP client and server over real loopback connections, against
// scripted casters for the replies a caster may give, and the client
// against RTKLIB's str2str as a real caster.
#include "Bss/Bss_Net/BSS_NET_NetPort.h"
#include "Bss/Bss_Net/BSS_NET_NetPortController.h"
#include "Bss/Bss_Net/CDV_NET_NetPortPseudoDevice.h"
#include "Bss/Bss_Net/tests/NetTestPeers.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdv/Cdv_Com/CDV_COM_DevController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3InController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3OutController.h"
#include "Cdv/Cdv_Rel/tests/RealCaster.h"
#include "Cdv/Cdv_Rel/tests/RelTestSupport.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_Frame.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiEncoder.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Cal/tests/RealBaseline.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_PositionEngine.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
    // All that comes until the connection closes (or the wait runs out).
    std::string rest()
    {
        std::string text = std::exchange(m_pending, std::string());
        for (std::string more = m_socket.receive(1); !more.empty(); more = m_socket.receive(1)) {
            text += more;
        }
        return text;
    }
    // True when the connection closes with nothing sent but repeats of
    // `repeated` (a request resent while its answer was on its way).
    bool closes(const std::string& repeated = std::string())
    {
        std::string text = rest();
        for (size_t at = repeated.empty() ? std::string::npos : text.find(repeated); at != std::string::npos;
             at = text.find(repeated)) {
            text.erase(at, repeated.size());
        }
        return text.empty();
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
            EXPECT_TRUE(m_port.waitForStop(TestSupport::HANG_BOUND_MS));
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
            EXPECT_TRUE(m_input.waitForStop(TestSupport::HANG_BOUND_MS));
        }
        EXPECT_EQ(m_input.enableNtrip(false, nullptr), RC_OK);
        m_input.setReader(nullptr);
        m_input.setWriter(nullptr);
        // The port's task may still report; the recorders go before it.
        m_online.detach();
        m_events.detach();
    }
    // The client enabled and started on a link that is up; the caster's side
    // of the connection that carries the client's first request. A client
    // starting on a link that is up reconnects, so that the caster sees a
    // fresh connection: the link is brought up first and the test waits for
    // it, then the first connection closes without a request and the second
    // is the one.
    PeerT connect(const NtripClientSettingsT& settings)
    {
        EXPECT_EQ(m_input.enableNtrip(true, &settings), RC_OK);
        m_input.setDeviceController(&m_net.device());
        m_events.attach(m_input.getNtripSubject());
        m_online.attach(m_net.device().getOnlineSubject());
        m_net.start(m_listener.localPort());
        EXPECT_EQ(m_net.port().connectTcpIp(), RC_OK);
        PeerT first(m_listener.accept());
        EXPECT_TRUE(m_online.waitFor({1, 1}));
        m_input.start(BSS::TSK::StartModeT{});
        EXPECT_TRUE(first.closes()) << "a request went out on the connection the start closes";
        return PeerT(m_listener.accept());
    }

    // The client, online at the caster, asked for the source table into
    // `table`: the caster's side of the new connection the client makes for
    // it, the request read from it.
    PeerT fetchSourceTable(std::vector<SourceTableT>& table, std::future<long>& fetched)
    {
        m_caster = connect(clientSettings("user", "pw", "MNT"));
        EXPECT_TRUE(m_caster.isOpen());
        m_caster.until("\r\n\r\n");
        fetched = std::async(std::launch::async, [this, &table] { return m_input.getSourceTable(&table); });
        // The client reconnects for the table: a new connection asks for it.
        PeerT second(m_listener.accept());
        EXPECT_EQ(second.until("\r\n\r\n"),
                  std::string("GET /WRONGMOUNTPOINT HTTP/1.0\r\nUser-Agent: ") + AGENT + "\r\n\r\n");
        return second;
    }

    PeerSocketT m_listener;
    PeerT m_caster;
    NetLinkT m_net{1};
    NotificationRecorderT m_online;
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

// A link whose state machine records its steps, on a command task of its
// own. A wait for its stop with a deadline runs out at once unless the stop
// has run: the tests that wait so hold the task for longer than any such
// deadline.
class StepRecordingLinkC : public NtripLinkC {
public:
    StepRecordingLinkC(BSS::TSK::CommandTaskC* task, CDV::COM::InBetweenPortC* port, bool reconnects = false)
        : NtripLinkC(task, port, 64, &m_replies), m_reconnects(reconnects)
    {
        addComponent(&m_reactor);
    }
    std::vector<std::string> steps()
    {
        std::lock_guard lock(m_stepMutex);
        return m_steps;
    }
    // Set once a wait for the stop without a deadline has begun; it
    // outlives the link.
    std::shared_ptr<const std::atomic<bool>> stopAwaited() const { return m_stopAwaited; }
    [[nodiscard]] bool waitForStop(long milliseconds) override
    {
        if (milliseconds < 0) {
            *m_stopAwaited = true;
            return NtripLinkC::waitForStop(milliseconds);
        }
        return NtripLinkC::waitForStop(0);
    }

protected:
    void checkConnection() override { record("check"); }
    void resend() override {}
    void toOffline() override { record("offline"); }
    bool reconnectsAtStart() const override { return m_reconnects; }

private:
    class IgnoredRepliesC : public CIO::LINE::LineConsumerC {
    public:
        void procLine(const unsigned char*, unsigned short) override {}
    };
    void record(const char* step)
    {
        std::lock_guard lock(m_stepMutex);
        m_steps.emplace_back(step);
    }
    IgnoredRepliesC m_replies;
    bool m_reconnects;
    std::mutex m_stepMutex;
    std::vector<std::string> m_steps;
    const std::shared_ptr<std::atomic<bool>> m_stopAwaited = std::make_shared<std::atomic<bool>>(false);
};

// Holds its task in a command until released.
class TaskHolderC : public BSS::TSK::CommandC {
public:
    void execute(BSS::TSK::Param0T, unsigned short, unsigned long) override
    {
        m_held.set_value();
        m_release.get_future().wait();
    }
    std::promise<void> m_held;
    std::promise<void> m_release;
};

// A command task of the links' own, stopped after each test.
class NtripLinkStop : public ::testing::Test {
protected:
    void SetUp() override
    {
        BSS::TSK::TEST::ensureTaskManager();
        m_task.start(BSS::TSK::StartModeT{});
    }
    void TearDown() override
    {
        m_task.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_task.waitForStop(TestSupport::HANG_BOUND_MS));
    }
    // Returns once the holder holds the task.
    void holdTask()
    {
        ASSERT_EQ(m_task.requestExecution(BSS::TSK::Param0T{}, &m_holder, 0, 0), RC_OK);
        m_holder.m_held.get_future().wait();
    }

    BSS::TSK::CommandTaskC m_task{41, 4};
    CDV::COM::InBetweenPortC m_port;
    TaskHolderC m_holder;
};

// A stop refused by the link's full command queue runs on the task once the
// queue is worked off, after the start queued before it: run at once, beside
// the task, the start's check came after the stop and the link went on.
TEST_F(NtripLinkStop, AStopRefusedByAFullQueueRunsAfterWhatWasQueuedBeforeIt)
{
    StepRecordingLinkC link(&m_task, &m_port);
    holdTask();
    link.start(BSS::TSK::StartModeT{}); // its restart waits in the queue
    // Fillers without a receiver, until the queue refuses.
    while (m_task.requestExecution(BSS::TSK::Param0T{}, nullptr, 1, 0) == RC_OK) {
    }
    std::thread stopping([&] { link.shutDown(); });
    // A stop run beside the held task would show here at once; one that
    // waits for its turn shows nothing until the task goes on. What must not
    // come cannot be waited for: the short look gives a wrong stop time to
    // show, and the steps checked below tell.
    (void)TestSupport::eventually([&] { return link.steps().size() > 1; }, std::chrono::milliseconds(300));
    m_holder.m_release.set_value();
    stopping.join();
    // The start, its restart, then the stop, which runs before the end of
    // the overflow is told: no check of the link follows it.
    EXPECT_EQ(link.steps(), (std::vector<std::string>{"offline", "check", "offline"}));
}

// A shut-down link is deleted next: it returns only once its stop has run,
// also when the task holds the stop up for longer than a stop was once given
// (3 s). Returned then, the stop ran later on the deleted link.
TEST_F(NtripLinkStop, AShutDownReturnsOnlyOnceTheStopHasRun)
{
    StepRecordingLinkC link(&m_task, &m_port);
    holdTask();
    link.start(BSS::TSK::StartModeT{});
    std::promise<std::vector<std::string>> stepsAtReturn;
    std::thread stopping([&] {
        link.shutDown();
        stepsAtReturn.set_value(link.steps());
    });
    std::future<std::vector<std::string>> returned = stepsAtReturn.get_future();
    // The task is held until the shut-down waits for the stop without a
    // deadline, or has returned after one; what it saw then shows below.
    const auto awaited = link.stopAwaited();
    EXPECT_TRUE(TestSupport::eventually([&] {
        return *awaited || returned.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    m_holder.m_release.set_value();
    EXPECT_EQ(returned.get(), (std::vector<std::string>{"offline", "check", "offline"}));
    stopping.join();
}

// A link started while its task does not run has its restart queued for the
// task's next run; stopped before it, the link takes the restart with it: the
// task's restart neither starts the kept link again nor runs on the deleted
// one (the sanitizer build reports a use after free otherwise).
TEST_F(NtripLinkStop, ALinkStoppedWhileItsRestartWaitsForTheTaskIsNotRestartedByIt)
{
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "kept");
        m_task.stop(BSS::TSK::StopModeT{});
        ASSERT_TRUE(m_task.waitForStop(TestSupport::HANG_BOUND_MS));
        auto link = std::make_unique<StepRecordingLinkC>(&m_task, &m_port);
        link->start(BSS::TSK::StartModeT{});
        link->shutDown();
        if (deleted) {
            link.reset();
        }
        m_task.start(BSS::TSK::StartModeT{});
        TaskHolderC barrier;
        ASSERT_EQ(m_task.requestExecution(BSS::TSK::Param0T{}, &barrier, 0, 0), RC_OK);
        barrier.m_release.set_value();
        ASSERT_EQ(barrier.m_held.get_future().wait_for(TestSupport::HANG_BOUND), std::future_status::ready);
        if (link) {
            // Offline at its start and at its stop, never checked.
            EXPECT_EQ(link->steps(), (std::vector<std::string>{"offline", "offline"}));
        }
        // The barrier's command ends before the barrier goes.
        m_task.stop(BSS::TSK::StopModeT{});
        ASSERT_TRUE(m_task.waitForStop(TestSupport::HANG_BOUND_MS));
    }
}

// A link that hands on, as it is deleted, the steps it took.
class DeletionWatchedLinkC : public StepRecordingLinkC {
public:
    DeletionWatchedLinkC(BSS::TSK::CommandTaskC* task, CDV::COM::InBetweenPortC* port,
                         std::promise<std::vector<std::string>>* stepsAtDeletion)
        : StepRecordingLinkC(task, port), m_stepsAtDeletion(stepsAtDeletion)
    {
    }
    ~DeletionWatchedLinkC() override { m_stepsAtDeletion->set_value(steps()); }

private:
    std::promise<std::vector<std::string>>* m_stepsAtDeletion;
};

// A link switched off in a started owner is deleted only once its stop has
// run, also when the task holds the stop up for longer than the owner gives a
// component it removes (3 s). Removed from the owner first, the link was
// deleted with its restart and stop still queued, which then ran on it.
TEST_F(NtripLinkStop, ALinkSwitchedOffInAStartedOwnerIsDeletedOnlyOnceItsStopHasRun)
{
    BSS::TSK::SysComponentContainerC owner;
    owner.init(BSS::TSK::StartModeT{});
    owner.start(BSS::TSK::StartModeT{});
    BSS::TSK::MutexC mutex;
    DeletionWatchedLinkC* slot = nullptr;
    std::promise<std::vector<std::string>> stepsAtDeletion;
    const auto make = [&] { return new DeletionWatchedLinkC(&m_task, &m_port, &stepsAtDeletion); };
    const auto nobodyElse = [] {};
    holdTask();
    replaceNtripLink(owner, mutex, slot, true, make, nobodyElse); // the owner starts it; its restart waits
    ASSERT_NE(slot, nullptr);
    const auto awaited = slot->stopAwaited();
    std::thread switchingOff([&] { replaceNtripLink(owner, mutex, slot, false, make, nobodyElse); });
    std::future<std::vector<std::string>> deleted = stepsAtDeletion.get_future();
    // The task is held until the switch-off waits for the link's stop
    // without a deadline, or has deleted the link after one; what the link
    // had done when it was deleted shows below.
    EXPECT_TRUE(TestSupport::eventually([&] {
        return *awaited || deleted.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    m_holder.m_release.set_value();
    EXPECT_EQ(deleted.get(), (std::vector<std::string>{"offline", "check", "offline"}));
    switchingOff.join();
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(owner.getNumOfNodes(), 0u);
}

// An online device that refuses to hang up.
class RefusingDeviceC : public CDV::COM::DevControllerC {
public:
    bool isOnline() override { return true; }
    BSS::TSK::SubjectC* getOnlineSubject() override { return &m_online; }
    long disconnect() override { return CPI::RC_NOTOK; }

private:
    BSS::TSK::SubjectC m_online;
};

// A link that reconnects its device at the start waits for the device's
// notices of the new connection; a device that refused the reconnect sends
// none, and the link looks at it as it is instead of waiting for ever.
TEST_F(NtripLinkStop, ADeviceThatRefusesTheReconnectAtTheStartIsCheckedAsItIs)
{
    StepRecordingLinkC link(&m_task, &m_port, true);
    RefusingDeviceC device;
    link.setDeviceController(&device);
    link.start(BSS::TSK::StartModeT{});
    EXPECT_TRUE(TestSupport::eventually([&] { return link.steps().size() >= 3; }));
    link.shutDown();
    // The check of setDeviceController, the start, the restart's check, the stop.
    EXPECT_EQ(link.steps(), (std::vector<std::string>{"check", "offline", "check", "offline"}));
}

TEST_F(NtripClientTest, RequestCarriesTheMountPointAndCredentialsAndIcyOpensTheStream)
{
    PeerT caster = connect(clientSettings("user", "pw", "MNT"));
    ASSERT_TRUE(caster.isOpen());
    EXPECT_EQ(caster.until("\r\n\r\n"),
              std::string("GET /MNT HTTP/1.0\r\nUser-Agent: ") + AGENT + "\r\nAuthorization: Basic dXNlcjpwdw==\r\n\r\n");
    // An endless header line first: the line buffer keeps its end only.
    ASSERT_TRUE(caster.send(std::string(10000, 'A') + "ICY 200 OK\r\n"));
    ASSERT_TRUE(m_events.waitFor({eNtripClientConnected, 0}));
    EXPECT_TRUE(m_input.isNtripClientOnline());

    // The stream now reaches the decoders.
    RelTest::BufferWriterC frames;
    CIO::RTCM3::RTCM3HiEncoderC encoder(&frames);
    CIO::RTCM3::MsgHeader1T h{};
    h.unMsgNum = 1004;
    h.unStationId = 5;
    h.ulEpochTime = BSS::TIM::GpsC::getCurrentTime().getMilliseconds() / 1000 * 1000;
    h.uiNumOfSatProc = 1;
    CIO::RTCM3::Msg1004EntryT e{};
    e.uiSatId = 7;
    e.uiL1Ambiguity = 70;
    e.lL1PhaseMinusRange = CIO::RTCM3::PHASE_MISSING;
    e.nL2MinusL1Range = CIO::RTCM3::L2_RANGE_MISSING;
    e.lL2PhaseMinusL1Range = CIO::RTCM3::PHASE_MISSING;
    encoder.proc1004(&h, &e, 1);
    const RelTest::BytesT bytes = frames.take();
    ASSERT_TRUE(caster.send(std::string(bytes.begin(), bytes.end())));
    POS_OBSERVATION o{};
    EXPECT_TRUE(TestSupport::eventually([&] { return POS_REF_GetObservation(0, &o) == RC_OK; }));
    EXPECT_EQ(o.chan[0].uiPrn, 7);

    // The link going down ends the stream.
    caster.close();
    EXPECT_TRUE(m_events.waitFor({eNtripClientLost, 0}));
}

TEST_F(NtripClientTest, RefusalsAreReportedAndDisconnectTheDevice)
{
    struct CaseT {
        const char* reply;
        unsigned short event;
    };
    const CaseT cases[] = {
        {"HTTP/1.0 401 Unauthorized\r\n", eNtripClientUnauthorized},
        {"SOURCETABLE 200 OK\r\nContent-Type: text/plain\r\n", eNtripClientWrongMountPoint},
        {"HTTP/1.1 404 Not Found\r\n", eNtripClientRefused},
        {"ERROR - Bad Password\r\n", eNtripClientRefused},
    };
    PeerT caster = connect(clientSettings("user", "pw", "MNT"));
    for (const CaseT& c : cases) {
        ASSERT_TRUE(caster.isOpen()) << c.reply;
        const std::string request = caster.until("\r\n\r\n");
        EXPECT_NE(request.find("GET /MNT "), std::string::npos) << c.reply;
        const size_t before = m_events.seen().size();
        ASSERT_TRUE(caster.send(c.reply));
        EXPECT_TRUE(m_events.waitFor({c.event, 0}, before)) << c.reply;
        // The client hangs up and sends nothing more.
        EXPECT_TRUE(caster.closes(request)) << c.reply;
        EXPECT_FALSE(m_input.isNtripClientOnline());
        // A new attempt when the link comes up again.
        ASSERT_EQ(m_net.port().connectTcpIp(), RC_OK);
        caster = PeerT(m_listener.accept());
    }
}

TEST_F(NtripClientTest, AnUnknownReplyLeavesTheRequestStandingAndItIsResent)
{
    PeerT caster = connect(clientSettings("user", "pw", "MNT"));
    ASSERT_TRUE(caster.isOpen());
    const std::string request = caster.until("\r\n\r\n");
    ASSERT_NE(request.find("GET /MNT "), std::string::npos);
    ASSERT_TRUE(caster.send("Welcome, stranger\r\n\x01\x02 no status here\r\n"));
    // Neither accepted nor refused: the same request again on the same
    // connection once the resend timer runs out.
    EXPECT_EQ(caster.until("\r\n\r\n"), request);
    EXPECT_FALSE(m_input.isNtripClientOnline());
    ASSERT_TRUE(caster.send("ICY 200 OK\r\n"));
    EXPECT_TRUE(m_events.waitFor({eNtripClientConnected, 0}));
    for (const NotificationT& n : m_events.seen()) {
        EXPECT_EQ(n.first, eNtripClientConnected) << "no refusal reported";
    }
}

// A device that the test takes on line and off, reporting as a device does.
class ScriptedDeviceT : public CDV::COM::DevControllerC {
public:
    bool isOnline() override { return online; }
    BSS::TSK::SubjectC* getOnlineSubject() override { return &subject; }
    long connect() override
    {
        ++connects;
        return RC_OK;
    }
    long disconnect() override
    {
        ++disconnects;
        return RC_OK;
    }
    std::atomic<bool> online{false};
    std::atomic<int> connects{0};
    std::atomic<int> disconnects{0};
    BSS::TSK::SubjectC subject;
};

// The start finds the link up and has the device reconnect. The notice of
// the old connection's coming up, handled after that, speaks of the
// connection about to close: no request goes out on it.
TEST_F(NtripClientTest, AnOnlineNoticeOfTheConnectionTheStartClosesSendsNoRequest)
{
    RelTest::BufferWriterC written;
    m_input.setWriter(&written);
    ScriptedDeviceT device;
    m_input.setDeviceController(&device);
    const NtripClientSettingsT settings = clientSettings("user", "pw", "MNT");
    ASSERT_EQ(m_input.enableNtrip(true, &settings), RC_OK);
    device.online = true; // up, its notice still on its way
    m_input.start(BSS::TSK::StartModeT{});
    ASSERT_TRUE(TestSupport::eventually([&] { return device.disconnects == 1; }));
    EXPECT_EQ(device.connects, 1);
    device.subject.notify(1, 1);
    // The stop runs after every notice handed on before it.
    m_input.stop(BSS::TSK::StopModeT{});
    ASSERT_TRUE(m_input.waitForStop(TestSupport::HANG_BOUND_MS));
    const RelTest::BytesT bytes = written.take();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "") << "a request went out on the connection the start closes";
    m_input.setDeviceController(nullptr);
}

// A table of 300 records, with record kinds, empty and over-long fields.
std::string sourceTable()
{
    std::string body = "CAS;caster.example;2101;X;X;0;DEU;50;8;0.0.0.0;0;http://x\r\nNET;N;X;B;N;x;x;x;x\r\n";
    body += "STR;ABCDEFGHIJKLMNOPQRSTUVWXYZ0123;;RTCM 3.0;1004(1);2;GPS;NET;DEU;50.09;8.66;0;0;GEN;none;B;N;9600;misc\r\n";
    for (int i = 1; i < 300; ++i) {
        body += "STR;M" + std::to_string(i) + ";City;RTCM 3;1004;2;GPS;NET;DEU;50.0;8.0;1;0;Gen;none;B;N;4800;\r\n";
    }
    return "SOURCETABLE 200 OK\r\nServer: test\r\nContent-Type: text/plain\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body + "ENDSOURCETABLE\r\n";
}

TEST_F(NtripClientTest, SourceTableIsFetchedParsedAndCappedAndTheMountPointRequestedAgain)
{
    std::vector<SourceTableT> table;
    std::future<long> fetched;
    PeerT second = fetchSourceTable(table, fetched);
    ASSERT_TRUE(second.isOpen());
    ASSERT_TRUE(second.send(sourceTable()));
    // Then the configured mount point again.
    EXPECT_NE(second.until("\r\n\r\n").find("GET /MNT "), std::string::npos);
    EXPECT_EQ(fetched.get(), RC_OK);
    ASSERT_EQ(table.size(), NtripXferProcC::MAX_RECORDS);
    EXPECT_STREQ(table[0].szMountpoint, "ABCDEFGHIJKLMNOPQRSTUV");
    EXPECT_STREQ(table[0].szIdentifier, "");
    EXPECT_STREQ(table[0].szFormat, "RTCM 3.0");
    EXPECT_EQ(table[0].cCarrier, '2');
    EXPECT_STREQ(table[0].szLatitude, "50.09");
    EXPECT_EQ(table[0].cAuthentication, 'B');
    EXPECT_STREQ(table[0].szMisc, "misc");
    EXPECT_STREQ(table[255].szMountpoint, "M255");
    EXPECT_STREQ(table[255].szMisc, "");
}

// A caster closes the connection after its table, and the device connects
// again at once: the new connection carries the client's own request, not
// the table's once more, and the table the caller gets is the one it asked
// for, whole.
TEST_F(NtripClientTest, AfterTheTableTheCastersClosedConnectionIsFollowedByTheMountPointRequest)
{
    std::vector<SourceTableT> table;
    std::future<long> fetched;
    PeerT second = fetchSourceTable(table, fetched);
    ASSERT_TRUE(second.isOpen());
    ASSERT_TRUE(second.send(sourceTable()));
    second.close();
    PeerT third(m_listener.accept());
    ASSERT_TRUE(third.isOpen());
    EXPECT_NE(third.until("\r\n\r\n").find("GET /MNT "), std::string::npos) << "the table asked for again";
    EXPECT_EQ(fetched.get(), RC_OK);
    ASSERT_EQ(table.size(), NtripXferProcC::MAX_RECORDS);
    EXPECT_STREQ(table[255].szMountpoint, "M255");
}

// A table cut short by the connection's end is asked for again on the next
// connection, and the whole one that comes there is the caller's.
TEST_F(NtripClientTest, ATableCutShortIsAskedForAgain)
{
    std::vector<SourceTableT> table;
    std::future<long> fetched;
    PeerT second = fetchSourceTable(table, fetched);
    ASSERT_TRUE(second.isOpen());
    const std::string whole = sourceTable();
    ASSERT_TRUE(second.send(whole.substr(0, whole.size() / 2)));
    second.close();
    PeerT third(m_listener.accept());
    ASSERT_TRUE(third.isOpen());
    EXPECT_EQ(third.until("\r\n\r\n"),
              std::string("GET /WRONGMOUNTPOINT HTTP/1.0\r\nUser-Agent: ") + AGENT + "\r\n\r\n");
    ASSERT_TRUE(third.send(whole));
    EXPECT_EQ(fetched.get(), RC_OK);
    ASSERT_EQ(table.size(), NtripXferProcC::MAX_RECORDS);
    EXPECT_STREQ(table[255].szMountpoint, "M255");
}

// A fetch that opened the link itself: the caster ends its answer without
// a table and closes, the device connects again and the client goes on to
// its own request there. No table can come any more: the fetch gives up at
// once, and leaves that connection, the stream's, up.
TEST_F(NtripClientTest, AFetchThatOpenedTheLinkLeavesUpTheConnectionTheClientMadeForItsStream)
{
    const NtripClientSettingsT settings = clientSettings("user", "pw", "MNT");
    ASSERT_EQ(m_input.enableNtrip(true, &settings), RC_OK);
    m_input.setDeviceController(&m_net.device());
    m_events.attach(m_input.getNtripSubject());
    m_net.start(m_listener.localPort());
    m_input.start(BSS::TSK::StartModeT{});
    std::vector<SourceTableT> table;
    std::future<long> fetched = std::async(std::launch::async, [&] { return m_input.getSourceTable(&table); });
    // A start that finds the fetch's link already up closes it first: the
    // request comes on the connection after.
    const auto nextRequest = [this](PeerT& peer) {
        for (peer = PeerT(m_listener.accept()); peer.isOpen(); peer = PeerT(m_listener.accept())) {
            const std::string request = peer.until("\r\n\r\n");
            if (!request.empty()) {
                return request;
            }
        }
        return std::string();
    };
    PeerT tableLink;
    ASSERT_EQ(nextRequest(tableLink), std::string("GET /WRONGMOUNTPOINT HTTP/1.0\r\nUser-Agent: ") + AGENT + "\r\n\r\n");
    ASSERT_TRUE(tableLink.send("ENDSOURCETABLE\r\n"));
    tableLink.close();
    PeerT stream;
    EXPECT_NE(nextRequest(stream).find("GET /MNT "), std::string::npos);
    EXPECT_EQ(fetched.get(), CPI::RC_NOTOK) << "the fetch waited on after the client had gone on";
    EXPECT_TRUE(table.empty());
    ASSERT_TRUE(stream.send("ICY 200 OK\r\n\r\n"));
    EXPECT_TRUE(m_events.waitFor({eNtripClientConnected, 0}));
    EXPECT_TRUE(m_net.device().isOnline()) << "the fetch closed the stream's connection";
    EXPECT_TRUE(m_input.isNtripClientOnline());
}

// The collector keeps the first whole table: what a caster sends after its
// end (another answer to a request made meanwhile) neither empties nor
// replaces it.
TEST(NtripSourceTable, AWholeTableIsKeptWhateverFollowsIt)
{
    std::vector<SourceTableT> table;
    NtripXferProcC collector(&table);
    const auto feed = [&](const std::string& text) {
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find('\n', at) + 1;
            collector.procLine(reinterpret_cast<const unsigned char*>(text.data() + at),
                               static_cast<unsigned short>(end - at));
            at = end;
        }
    };
    feed(sourceTable());
    ASSERT_TRUE(collector.ended());
    ASSERT_EQ(collector.wait(0), RC_OK);
    feed("SOURCETABLE 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 90\r\n\r\n"
         "STR;OTHER;City;RTCM 3;1004;2;GPS;NET;DEU;50.0;8.0;1;0;Gen;none;B;N;4800;\r\n");
    EXPECT_TRUE(collector.started());
    EXPECT_TRUE(collector.ended());
    ASSERT_EQ(table.size(), NtripXferProcC::MAX_RECORDS);
    EXPECT_STREQ(table[1].szMountpoint, "M1");
}

// NTRIP switched off while a caller waits for the table: new callers find no
// client at once, the retrieval runs on to its end on the live client (which
// then asks for its mount point again), and only then is the client stopped
// and deleted.
TEST_F(NtripClientTest, ADisableWhileASourceTableIsFetchedKeepsTheClientUntilTheFetchEnds)
{
    std::vector<SourceTableT> table;
    std::future<long> fetched;
    PeerT second = fetchSourceTable(table, fetched);
    ASSERT_TRUE(second.isOpen());
    std::future<long> disabled = std::async(std::launch::async, [&] { return m_input.enableNtrip(false, nullptr); });
    ASSERT_TRUE(TestSupport::eventually([&] { return m_input.getNtripSubject() == nullptr; }));
    std::vector<SourceTableT> none;
    EXPECT_EQ(m_input.getSourceTable(&none), CPI::RC_NA);
    ASSERT_TRUE(second.send(sourceTable()));
    EXPECT_NE(second.until("\r\n\r\n").find("GET /MNT "), std::string::npos);
    EXPECT_EQ(fetched.get(), RC_OK);
    EXPECT_EQ(table.size(), NtripXferProcC::MAX_RECORDS);
    EXPECT_EQ(disabled.get(), RC_OK);
}

TEST_F(NtripClientTest, SourceTableWithoutDeviceControllerIsNotAvailable)
{
    const NtripClientSettingsT settings = clientSettings("user", "pw", "MNT");
    ASSERT_EQ(m_input.enableNtrip(true, &settings), RC_OK);
    std::vector<SourceTableT> table;
    EXPECT_EQ(m_input.getSourceTable(&table), CPI::RC_NA);
}

// RTKLIB's str2str as the caster, fed with the recorded RTCM 3 stream on its
// input port once our client is in: every epoch the recording holds arrives
// through the client as it does read from a port.
using RelTest::RealCasterT;

// Counts the epochs an input hands on.
class EpochCounterT : public BSS::TSK::ObserverC {
public:
    void update(unsigned short, unsigned long) override { ++count; }
    std::atomic<unsigned> count{0};
};

TEST_F(NtripClientTest, RecordedStreamComesThroughARealCaster)
{
    TS_REQUIRE_DATA("gnss/testglo.rtcm3");
    if (!RealCasterT::installed()) {
        GTEST_SKIP() << "str2str (Debian package rtklib) is not installed";
    }
    const RelTest::BytesT recording = TestSupport::readBytes(TestSupport::dataPath("gnss/testglo.rtcm3"));
    RelTest::ClockC clock;
    clock.set(1709, 516600000); // after the recording
    // What the recording gives read straight from a port.
    unsigned expected = 0;
    {
        RTCM3InControllerC direct;
        EpochCounterT epochs;
        epochs.attach(direct.getObsMsgSubject());
        RelTest::FeedReaderC port;
        direct.setReader(&port);
        port.feed(recording);
        direct.setReader(nullptr);
        expected = epochs.count;
    }
    ASSERT_GT(expected, 10u);
    POS::REF::init();

    const uint16_t inputPort = TestSupport::freeLoopbackPort();
    const uint16_t casterPort = TestSupport::freeLoopbackPort();
    RealCasterT caster(inputPort, casterPort);
    ASSERT_TRUE(caster.running());
    RealCasterT::awaitListening(casterPort);
    if (HasFatalFailure()) {
        return;
    }

    EpochCounterT epochs;
    epochs.attach(m_input.getObsMsgSubject());
    const NtripClientSettingsT settings = clientSettings("user", "pw", "MNT");
    ASSERT_EQ(m_input.enableNtrip(true, &settings), RC_OK);
    m_input.setDeviceController(&m_net.device());
    m_events.attach(m_input.getNtripSubject());
    m_online.attach(m_net.device().getOnlineSubject());
    // The client starts before its link is up and asks once the link comes
    // up; should the link be up before the start has run, the start
    // reconnects it, with the request and the report on the new connection
    // only.
    m_input.start(BSS::TSK::StartModeT{});
    m_net.start(casterPort);
    ASSERT_EQ(m_net.port().connectTcpIp(), RC_OK);
    ASSERT_TRUE(m_online.waitFor({1, 1}));
    ASSERT_TRUE(m_events.waitFor({eNtripClientConnected, 0}));
    EXPECT_TRUE(m_input.isNtripClientOnline());

    PeerSocketT source = PeerSocketT::connectTo(inputPort);
    ASSERT_TRUE(source.isOpen());
    // Paced as a station sends it: str2str drops what a client cannot take
    // at once, which a burst of the whole recording would overrun.
    for (size_t at = 0; at < recording.size(); at += 1024) {
        const size_t n = std::min<size_t>(1024, recording.size() - at);
        ASSERT_TRUE(source.send(std::string(recording.begin() + at, recording.begin() + at + n)));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(TestSupport::eventually([&] { return epochs.count >= expected; }));
    EXPECT_EQ(epochs.count, expected);
    epochs.detach();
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
            EXPECT_TRUE(m_output.waitForStop(TestSupport::HANG_BOUND_MS));
        }
        EXPECT_EQ(m_output.enableNtrip(false, nullptr), RC_OK);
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
    const std::string login = std::string("SOURCE secret /MNT\r\nSource-Agent: ") + AGENT + "\r\n\r\n";
    EXPECT_EQ(caster.until("\r\n\r\n"), login);
    // Too short to count, then an error text that happens to end in OK.
    ASSERT_TRUE(caster.send("OK\r\nERROR - Mount point taken, not OK\r\n"));
    EXPECT_TRUE(m_events.waitFor({eNtripServerRejected, 0}));
    EXPECT_TRUE(caster.closes(login)) << "a refusal hangs up";

    ASSERT_EQ(m_net.port().connectTcpIp(), RC_OK);
    caster = PeerT(m_listener.accept());
    ASSERT_TRUE(caster.isOpen());
    caster.until("\r\n\r\n");
    ASSERT_TRUE(caster.send("ICY 200 OK\r\n"));
    EXPECT_TRUE(m_events.waitFor({eNtripServerConnected, 0}));
}

// What a caster answers an NTRIP server's login: the success line for the
// password and mount point it knows, an error text otherwise.
std::string casterReply(const std::string& login, const std::string& password, const std::string& mount)
{
    const std::string expected = "SOURCE " + password + " /" + mount + "\r\n";
    if (login.compare(0, expected.size(), expected) == 0) {
        return "ICY 200 OK\r\n";
    }
    if (login.compare(0, 8 + password.size(), "SOURCE " + password + " ") != 0) {
        return "ERROR - Bad Password\r\n";
    }
    return "ERROR - Mount Point Taken or Invalid\r\n";
}

// An RTCM 3 output of the reference store's epochs with its NTRIP server
// on a network port that connects to a caster on demand.
struct ServerSideT {
    ServerSideT(const NtripServerSettingsT& settings, uint16_t casterPort)
    {
        output.setReader(&net.port());
        output.setWriter(&net.port());
        output.setBaudRate(230400);
        output.setObsRate(1000);
        CommonConfigurationT common{};
        common.m_eFormat = CommonConfigurationT::RTCM3;
        output.setConfiguration(common, RTCM3ConfigurationT{1, 3000, 5000, 759});
        EXPECT_EQ(output.enableNtrip(true, &settings), RC_OK);
        output.setDeviceController(&net.device());
        events.attach(output.getNtripSubject());
        net.start(casterPort);
        output.start(BSS::TSK::StartModeT{});
        EXPECT_EQ(net.port().connectTcpIp(), RC_OK);
    }
    ~ServerSideT()
    {
        output.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(output.waitForStop(TestSupport::HANG_BOUND_MS));
        output.detachFromPos();
        events.detach();
        EXPECT_EQ(output.enableNtrip(false, nullptr), RC_OK);
        output.setReader(nullptr);
        output.setWriter(nullptr);
    }
    ServerSideT(const ServerSideT&) = delete;
    ServerSideT& operator=(const ServerSideT&) = delete;

    NetLinkT net{2};
    RTCM3OutControllerC output;
    NotificationRecorderT events;
};

TEST(NtripServerLogin, ARefusedPasswordOrMountPointIsReportedAndNothingIsSent)
{
    BSS::TSK::TEST::ensureTaskManager();
    struct CaseT {
        const char* password;
        const char* mount;
        const char* reply;
    };
    for (const CaseT& c : {CaseT{"wrong", "MNT", "ERROR - Bad Password\r\n"},
                           CaseT{"secret", "OTHER", "ERROR - Mount Point Taken or Invalid\r\n"}}) {
        PeerSocketT listener = PeerSocketT::listenOn(0);
        ASSERT_TRUE(listener.isOpen());
        ServerSideT server(serverSettings(c.password, c.mount), listener.localPort());
        PeerT caster(listener.accept());
        ASSERT_TRUE(caster.isOpen()) << c.reply;
        // The password goes in the login line as the protocol has it.
        const std::string login = caster.until("\r\n\r\n");
        EXPECT_EQ(login, std::string("SOURCE ") + c.password + " /" + c.mount + "\r\nSource-Agent: " + AGENT +
                             "\r\n\r\n");
        const std::string reply = casterReply(login, "secret", "MNT");
        EXPECT_EQ(reply, c.reply);
        ASSERT_TRUE(caster.send(reply));
        EXPECT_TRUE(server.events.waitFor({eNtripServerRejected, 0})) << c.reply;
        EXPECT_TRUE(caster.closes(login)) << c.reply;
        for (const NotificationT& n : server.events.seen()) {
            EXPECT_EQ(n, NotificationT(eNtripServerRejected, 0)) << c.reply;
        }
    }
}

// Our server logs in at a caster of the test's own (str2str takes no
// SOURCE login), which hands the stream on to RTKLIB's str2str; str2str's
// caster serves it to an NTRIP client. Every epoch of base 0759 the output
// sends arrives there whole, equal to the recording within quantisation.
TEST(NtripServerLogin, OurOutputReachesAClientThroughARealCaster)
{
    REAL_BASELINE_REQUIRE_DATA();
    if (!RealCasterT::installed()) {
        GTEST_SKIP() << "str2str (Debian package rtklib) is not installed";
    }
    PosTest::RinexObsFile rover, base;
    std::vector<POS_SAT_EPHEMERIS> nav;
    ASSERT_TRUE(RealBaseline::load(&rover, &base, &nav));
    BSS::TSK::TEST::ensureTaskManager();
    POS::ROV::init();
    POS::REF::init();
    POS_CTL_SetAntennaInfo(POS_ANT_INFO{});
    RelTest::ClockC clock;
    clock.set(base.epochs.front().time);

    const uint16_t inputPort = TestSupport::freeLoopbackPort();
    const uint16_t casterPort = TestSupport::freeLoopbackPort();
    RealCasterT realCaster(inputPort, casterPort);
    ASSERT_TRUE(realCaster.running());
    RealCasterT::awaitListening(casterPort);
    if (HasFatalFailure()) {
        return;
    }
    // The client at str2str's caster, taking what comes until it closes.
    PeerT client(PeerSocketT::connectTo(casterPort));
    ASSERT_TRUE(client.isOpen());
    ASSERT_TRUE(client.send("GET /MNT HTTP/1.0\r\nUser-Agent: NTRIP test\r\nAuthorization: Basic dXNlcjpwdw==\r\n\r\n"));
    ASSERT_EQ(client.until("\r\n"), "ICY 200 OK\r\n");
    std::string received;
    std::atomic<size_t> receivedBytes{0};
    std::jthread receiving([&] {
        for (std::string more = client.some(); !more.empty(); more = client.some()) {
            received += more;
            receivedBytes += more.size();
        }
    });

    // Our caster: the login, then the stream handed on to str2str's input.
    PeerSocketT listener = PeerSocketT::listenOn(0);
    ASSERT_TRUE(listener.isOpen());
    std::string relayed;
    std::atomic<size_t> relayedBytes{0};
    std::jthread relay;
    {
        POS::PositionEngineC engine;
        ServerSideT server(serverSettings("secret", "MNT"), listener.localPort());
        server.output.attach(&engine);
        PeerT source(listener.accept());
        ASSERT_TRUE(source.isOpen());
        const std::string login = source.until("\r\n\r\n");
        ASSERT_TRUE(source.send(casterReply(login, "secret", "MNT")));
        ASSERT_TRUE(server.events.waitFor({eNtripServerConnected, 0}));
        PeerSocketT onward = PeerSocketT::connectTo(inputPort);
        ASSERT_TRUE(onward.isOpen());
        relay = std::jthread([&, source = std::move(source), onward = std::move(onward)]() mutable {
            for (std::string more = source.some(); !more.empty() && onward.send(more); more = source.some()) {
                relayed += more;
                relayedBytes += more.size();
            }
        });

        // Each epoch handed out (again) until the output reports it sent.
        for (const POS_OBSERVATION& epoch : base.epochs) {
            RtmeInObservationDataT sent{};
            const bool done = TestSupport::eventually([&] {
                clock.set(epoch.time);
                POS::REF::handOutObservations(0, &epoch, 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return server.output.getCurrentRtmeOutObservation(&sent) == RC_OK &&
                       sent.unWeek == epoch.time.getWeek() && sent.ulMs == epoch.time.getMilliseconds();
            });
            if (!done) {
                ADD_FAILURE() << "the output did not send epoch " << epoch.time.getMilliseconds();
                break;
            }
        }
        // All the caster took has reached the client.
        EXPECT_TRUE(TestSupport::eventually([&] { return receivedBytes >= relayedBytes; }))
            << receivedBytes.load() << " of " << relayedBytes.load() << " bytes reached the client";
    }
    // The output's link is down: the relay ends, then str2str ends the client.
    relay.join();
    realCaster.stop();
    receiving.join();
    ASSERT_FALSE(relayed.empty());
    EXPECT_TRUE(received == relayed) << "the stream passed the caster whole: " << received.size() << " bytes of "
                                     << relayed.size();

    // Decoded frame by frame: each new epoch of the input, by time.
    POS::REF::init();
    RTCM3InControllerC in;
    RelTest::FeedReaderC port;
    in.setReader(&port);
    std::map<int64_t, POS_OBSERVATION> decoded;
    const RelTest::BytesT bytes(received.begin(), received.end());
    for (size_t at = 0; at + CIO::RTCM3::MIN_FRAME_LENGTH <= bytes.size();) {
        ASSERT_EQ(bytes[at], CIO::RTCM3::PREAMBLE) << "frames back to back at " << at;
        const size_t length = CIO::RTCM3::payloadLength(&bytes[at]) + 6u;
        ASSERT_LE(at + length, bytes.size());
        port.feed(RelTest::BytesT(bytes.begin() + at, bytes.begin() + at + length));
        at += length;
        POS_OBSERVATION got{};
        if (POS_REF_GetObservation(0, &got) == RC_OK) {
            decoded[got.time.getTotalMs()] = got;
        }
    }
    in.setReader(nullptr);
    ASSERT_EQ(decoded.size(), base.epochs.size());
    for (const POS_OBSERVATION& source : base.epochs) {
        const auto it = decoded.find(source.time.getTotalMs());
        ASSERT_NE(it, decoded.end()) << "epoch " << source.time.getMilliseconds() << " lost";
        int channels = 0;
        for (const POS_OBS_CHANNEL& s : source.chan) {
            if (s.uiPrn == 0 || !(s.unAvFlags & 0x02)) {
                continue;
            }
            const POS_OBS_CHANNEL* g = nullptr;
            for (const POS_OBS_CHANNEL& c : it->second.chan) {
                if (c.uiPrn == s.uiPrn && POS_ChannelSignal(c) == POS_ChannelSignal(s) && (c.unAvFlags & 0x02)) {
                    g = &c;
                }
            }
            ASSERT_NE(g, nullptr) << "satellite " << int(s.uiPrn) << " at " << source.time.getMilliseconds();
            EXPECT_NEAR(g->range, s.range, 0.021) << int(s.uiPrn);
            ++channels;
        }
        EXPECT_GT(channels, 0);
    }
}

} // namespace
