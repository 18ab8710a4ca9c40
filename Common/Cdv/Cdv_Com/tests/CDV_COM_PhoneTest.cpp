#include "Bss/Bss_Net/CDV_NET_PPPController.h"
#include "Bss/Bss_Tsk/tests/TaskBarrier.h"
#include "Cdv/Cdv_Com/CDV_COM_PhoneCtrlTask.h"
#include "Cdv/Cdv_Com/tests/PhoneFixture.h"

#include <functional>

namespace CDV::COM::TEST {

namespace {

using P = PhoneBaseC;

std::vector<std::string> commandsFrom(ScriptedModemC& peer, std::size_t first)
{
    const std::vector<std::string> all = peer.commands();
    return std::vector<std::string>(all.begin() + static_cast<long>(std::min(first, all.size())), all.end());
}

class GsmPhoneTest : public PhoneFixture {};

TEST_F(GsmPhoneTest, APinLockedPhoneRegistersDialsCarriesDataAndHangsUpWithItsEvents)
{
    ScriptedModemC peer(m_pty);
    answerAsReadyGsm(peer);
    peer.answer("AT+CPIN?\r", {"\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n", "\r\n+CPIN: READY\r\n\r\nOK\r\n"});
    peer.answer("AT+CPIN=4711\r", {OK});
    peer.answer(std::string("ATD") + STATION_NUMBER + "\r", {"\r\nCONNECT 9600\r\n"});
    peer.dataModeAfter(std::string("ATD") + STATION_NUMBER + "\r");
    PhoneBaseC& phone = makePhone();
    phone.setPin("4711");
    phone.setDebugLevel(0xFF);
    testing::internal::CaptureStdout();
    start();
    const bool ready = waitForState(CDDeviceBaseC::READY);
    const std::string console = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ready);
    EXPECT_EQ((std::vector<std::string>{"AT\r", "AT&FE0Q0V1X4S0=1\r", "AT+CMEE=0\r", "AT&W0\r", "AT+CPIN?\r",
                                        "AT+CPIN=4711\r", "AT+CREG?\r", "AT+CBST=71,0,1\r"}),
              commandsFrom(peer, 0))
        << "detection, SIM, registration, bearer of the station's V.110 at 9600 bit/s";

    const std::size_t beforeDial = peer.commands().size();
    ASSERT_EQ(CPI::RC_OK, phone.connect());
    ASSERT_TRUE(waitForState(CDDeviceBaseC::DATAMODE));
    EXPECT_EQ((std::vector<std::string>{"AT+CBST=71,0,1\r", "AT+CREG?\r", std::string("ATD") + STATION_NUMBER + "\r"}),
              commandsFrom(peer, beforeDial));
    const std::string data = "data of the link";
    ASSERT_EQ(CPI::RC_OK, m_port->write(reinterpret_cast<const unsigned char*>(data.data()),
                                        static_cast<unsigned short>(data.size())))
        << "in data mode the port belongs to its users";
    EXPECT_TRUE(peer.waitForData(data));

    const std::size_t beforeHangUp = peer.commands().size();
    ASSERT_EQ(CPI::RC_OK, phone.disconnect());
    ASSERT_TRUE(m_events.waitForCount(7));
    EXPECT_EQ(CDDeviceBaseC::READY, phone.getState());
    EXPECT_EQ((std::vector<std::string>{"+++", "AT\r", "ATH\r"}), commandsFrom(peer, beforeHangUp))
        << "escape, back in command mode, hang-up";
    EXPECT_EQ((std::vector<long>{CDDeviceBaseC::INITIALISATION, P::RC_PHONE_DIALING, P::RC_PHONE_CONNECT,
                                 P::RC_PHONE_CONNECT, P::RC_PHONE_DISCONNECTED, P::RC_PHONE_DISCONNECTED,
                                 P::RC_PHONE_DISCONNECTED}),
              m_events.codes());
    EXPECT_EQ(CPI::RC_NA, m_port->write(reinterpret_cast<const unsigned char*>("x"), 1))
        << "out of data mode the phone holds its port again";

    const std::string traced = trace();
    EXPECT_NE(std::string::npos, traced.find("phonerequest: AT+CPIN=(secret)")) << traced;
    EXPECT_EQ(std::string::npos, traced.find("4711")) << traced;
    EXPECT_NE(std::string::npos, console.find("Phone.request <AT+CPIN=(secret)>")) << console;
    EXPECT_EQ(std::string::npos, console.find("4711")) << console;
}

TEST_F(GsmPhoneTest, ARefusedPinIsNeverSentAgainUntilTheUserSetsAnother)
{
    ScriptedModemC peer(m_pty);
    answerAsReadyGsm(peer);
    peer.answer("AT+CPIN?\r", {"\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n"});
    peer.answer("AT+CPIN=1111\r", {"\r\n+CME ERROR: 16\r\n"});
    peer.answer("AT+CPIN=2222\r", {OK});
    PhoneBaseC& phone = makePhone();
    phone.setPin("1111");
    phone.setGprsCmdValidity(true);
    start();
    ASSERT_TRUE(m_events.waitForCount(2));
    EXPECT_EQ((std::vector<long>{CDDeviceBaseC::INITIALISATION, P::RC_PHONE_PIN_FAILED}), m_events.codes())
        << "reported forced";
    EXPECT_EQ(P::RC_PHONE_PIN_FAILED, phone.connectInternal()) << "a connect answers the saved reason";

    // The PPP link restarts the phone: the SIM still asks, the refused PIN
    // stays unsent.
    phone.enablePPP(true);
    ASSERT_TRUE(peer.waitForCommand("AT+CPIN?\r", 2));
    ASSERT_TRUE(m_events.waitForCount(4));
    EXPECT_EQ(P::RC_PHONE_PIN_FAILED, m_events.codes().back());
    EXPECT_EQ(1, peer.count("AT+CPIN=1111\r"));

    peer.answer("AT+CPIN?\r", {"\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n", "\r\n+CPIN: READY\r\n\r\nOK\r\n"});
    phone.setPin("2222");
    ASSERT_TRUE(peer.waitForCommand("AT+CPIN=2222\r"));
    EXPECT_EQ(1, peer.count("AT+CPIN=1111\r"));
}

TEST_F(GsmPhoneTest, ASimAskingForAMissingPinIsReportedOnceAndNoCodeIsSent)
{
    ScriptedModemC peer(m_pty);
    answerAsReadyGsm(peer);
    peer.answer("AT+CPIN?\r", {"\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n"});
    makePhone();
    start();
    ASSERT_TRUE(m_events.waitForCount(2));
    EXPECT_EQ((std::vector<long>{CDDeviceBaseC::INITIALISATION, P::RC_PHONE_PIN_MISSING}), m_events.codes());
    for (const std::string& command : peer.commands()) {
        EXPECT_NE(0u, command.rfind("AT+CPIN=", 0)) << command;
    }
    EXPECT_EQ(CDDeviceBaseC::INITIALISATION, m_phone->getState()) << "waits for the user";
}

// A direct connect on a thread of its own, as a request handler on another
// task makes it. A connect that does not answer within the phone's bound
// has its phone's task stopped, which ends any initialisation it waits for,
// so that the test ends.
class DirectConnectC {
public:
    explicit DirectConnectC(PhoneBaseC& phone)
        : m_phone(phone), m_thread([this] {
              m_result = m_phone.connectInternal();
              m_answered = true;
          })
    {
    }
    ~DirectConnectC()
    {
        if (!m_answered) {
            m_phone.getPhoneTask()->stop(BSS::TSK::StopModeT{});
        }
        m_thread.join();
    }
    DirectConnectC(const DirectConnectC&) = delete;
    DirectConnectC& operator=(const DirectConnectC&) = delete;

    bool answered()
    {
        return TestSupport::eventually([&] { return m_answered.load(); }, std::chrono::milliseconds(PHONE_BOUND_MS));
    }
    long result() const { return m_result; }

private:
    PhoneBaseC& m_phone;
    std::atomic<long> m_result{0};
    std::atomic<bool> m_answered{false};
    std::thread m_thread;
};

// A setting that restarts a ready phone (here the data rate) and a connect
// right after it, as a device request makes them: the connect waits for the
// new initialisation, whether that is still due or pauses between two SIM
// queries, and dials once the phone is ready.
class ConnectAfterRestartTest : public PhoneFixture, public testing::WithParamInterface<bool> {};

TEST_P(ConnectAfterRestartTest, TheConnectWaitsForTheInitialisationAndDials)
{
    const bool simPauses = GetParam();
    ScriptedModemC peer(m_pty);
    answerAsReadyGsm(peer);
    const std::string dial = std::string("ATD") + STATION_NUMBER + "\r";
    peer.answer(dial, {"\r\nCONNECT 9600\r\n"});
    peer.dataModeAfter(dial);
    PhoneBaseC& phone = makePhone();
    start();
    ASSERT_TRUE(waitForState(CDDeviceBaseC::READY));
    const std::size_t before = peer.commands().size();
    if (simPauses) {
        // The first query after the restart goes unanswered: the
        // initialisation pauses with the device mutex given up, then asks
        // again.
        peer.answer("AT+CPIN?\r", {"", "\r\n+CPIN: READY\r\n\r\nOK\r\n"});
    }
    phone.setSpeedValue(9600);
    if (simPauses) {
        ASSERT_TRUE(peer.waitForCommand("AT+CPIN?\r", 2));
    }
    EXPECT_EQ(CPI::RC_OK, phone.connectInternal());
    EXPECT_EQ(CDDeviceBaseC::DATAMODE, phone.getState());
    std::vector<std::string> expected = {"AT\r", "AT&FE0Q0V1X4S0=1\r", "AT+CMEE=0\r", "AT&W0\r", "AT+CPIN?\r"};
    if (simPauses) {
        expected.push_back("AT+CPIN?\r");
    }
    for (const std::string& command : {std::string("AT+CREG?\r"), std::string("AT+CBST=71,0,1\r"),
                                       std::string("AT+CBST=71,0,1\r"), std::string("AT+CREG?\r"), dial}) {
        expected.push_back(command);
    }
    EXPECT_EQ(expected, commandsFrom(peer, before)) << "the whole initialisation, then the connect's own steps";
}

INSTANTIATE_TEST_SUITE_P(InitialisationDueOrPausing, ConnectAfterRestartTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("PausesBetweenSimQueries") : std::string("IsDue");
                         });

// A connect or auto-connect posted to the phone's own task right after a
// setting restarted the phone, as the user starts one: it waits for the new
// initialisation without holding up the task that runs it, then dials.
class PostedConnectAfterRestartTest : public PhoneFixture, public testing::WithParamInterface<bool> {};

TEST_P(PostedConnectAfterRestartTest, TheConnectWaitsForTheInitialisationAndDials)
{
    const bool automatic = GetParam();
    ScriptedModemC peer(m_pty);
    answerAsReadyGsm(peer);
    const std::string dial = std::string("ATD") + STATION_NUMBER + "\r";
    peer.answer(dial, {"\r\nCONNECT 9600\r\n"});
    peer.dataModeAfter(dial);
    PhoneBaseC& phone = makePhone();
    start();
    ASSERT_TRUE(waitForState(CDDeviceBaseC::READY));
    const std::size_t before = peer.commands().size();
    phone.setSpeedValue(9600);
    ASSERT_EQ(CPI::RC_OK, automatic ? phone.autoConnect() : phone.connect());
    ASSERT_TRUE(waitForState(CDDeviceBaseC::DATAMODE)) << "the connect gave up before the initialisation";
    EXPECT_EQ((std::vector<std::string>{"AT\r", "AT&FE0Q0V1X4S0=1\r", "AT+CMEE=0\r", "AT&W0\r", "AT+CPIN?\r",
                                        "AT+CREG?\r", "AT+CBST=71,0,1\r", "AT+CBST=71,0,1\r", "AT+CREG?\r", dial}),
              commandsFrom(peer, before))
        << "the whole initialisation, then the connect's own steps";
}

INSTANTIATE_TEST_SUITE_P(ConnectOrAutoConnect, PostedConnectAfterRestartTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("AutoConnect") : std::string("Connect");
                         });

// An initialisation that a setting restarts and that fails while a connect
// waits for it: the connect answers at once with the reason of the failure.
struct FailingSetUpT {
    const char* name;
    // What the handset answers from now on, and the setting that restarts
    // the phone.
    std::function<void(ScriptedModemC&)> handset;
    std::function<void(PhoneBaseC&)> restart;
    long reason;

    friend void PrintTo(const FailingSetUpT& failing, std::ostream* out) { *out << failing.name; }
};

class FailingSetUpTest : public PhoneFixture, public testing::WithParamInterface<FailingSetUpT> {};

TEST_P(FailingSetUpTest, AWaitingConnectAnswersTheReason)
{
    const FailingSetUpT& failing = GetParam();
    ScriptedModemC peer(m_pty);
    answerAsReadyGsm(peer);
    PhoneBaseC& phone = makePhone();
    start();
    ASSERT_TRUE(waitForState(CDDeviceBaseC::READY));
    const std::size_t before = peer.commands().size();
    failing.handset(peer);
    failing.restart(phone);
    DirectConnectC connect(phone);
    ASSERT_TRUE(connect.answered());
    EXPECT_EQ(failing.reason, connect.result());
    const std::vector<std::string> sent = commandsFrom(peer, before);
    EXPECT_EQ(sent.end(), std::find_if(sent.begin(), sent.end(), [](const std::string& command) {
                  return command.rfind("ATD", 0) == 0;
              })) << "nothing is dialled";
}

const FailingSetUpT FAILING_SET_UPS[] = {
    {"HandsetStopsAnswering", [](ScriptedModemC& peer) { peer.silence("AT\r"); },
     [](PhoneBaseC& phone) { phone.setSpeedValue(9600); }, P::RC_PHONE_NOT_INIT},
    {"SimAsksForAMissingPin",
     [](ScriptedModemC& peer) { peer.answer("AT+CPIN?\r", {"\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n"}); },
     [](PhoneBaseC& phone) { phone.setSpeedValue(9600); }, P::RC_PHONE_PIN_MISSING},
    {"SimRefusesTheNewPin",
     [](ScriptedModemC& peer) {
         peer.answer("AT+CPIN?\r", {"\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n"});
         peer.answer("AT+CPIN=1111\r", {"\r\n+CME ERROR: 16\r\n"});
     },
     [](PhoneBaseC& phone) { phone.setPin("1111"); }, P::RC_PHONE_PIN_FAILED},
    {"NetworkDeniesTheRegistration",
     [](ScriptedModemC& peer) { peer.answer("AT+CREG?\r", {"\r\n+CREG: 0,3\r\n\r\nOK\r\n"}); },
     [](PhoneBaseC& phone) { phone.setSpeedValue(9600); }, P::RC_PHONE_REG_DENIED},
};

INSTANTIATE_TEST_SUITE_P(Failures, FailingSetUpTest, testing::ValuesIn(FAILING_SET_UPS),
                         [](const testing::TestParamInfo<FailingSetUpT>& info) { return std::string(info.param.name); });

// An incoming call: a phone whose first initialisation command says "S0=0"
// answers with ATA, one that answers by itself ("S0=1") is only listened to.
class RingTest : public PhoneFixture, public testing::WithParamInterface<bool> {};

TEST_P(RingTest, ARingIsAnsweredWithOrWithoutAutoAnswer)
{
    const bool sendsAta = GetParam();
    ScriptedModemC peer(m_pty);
    answerAsReadyGsm(peer, sendsAta ? "AT&FE0Q0V1X4S0=0\r" : "AT&FE0Q0V1X4S0=1\r");
    peer.answer("ATA\r", {"\r\nCONNECT 9600\r\n"});
    PhoneBaseC& phone = makePhone();
    phone.setCommandInit1(sendsAta ? "AT&FE0Q0V1X4S0=0^MAT+CMEE=0^MAT&W0^M" : "AT&FE0Q0V1X4S0=1^MAT+CMEE=0^MAT&W0^M");
    start();
    ASSERT_TRUE(waitForState(CDDeviceBaseC::READY));
    peer.send("\r\nRING\r\n");
    ASSERT_TRUE(TestSupport::eventually([&] {
        if (!sendsAta) {
            peer.send("\r\nCONNECT 9600\r\n"); // the handset's own answer, until it is heard
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return phone.getState() == CDDeviceBaseC::DATAMODE;
    }, std::chrono::milliseconds(PHONE_BOUND_MS)));
    EXPECT_EQ(sendsAta ? 1 : 0, peer.count("ATA\r"));
    // The phone's task tells of the connection after it shows the data mode.
    EXPECT_TRUE(m_events.waitForCount(3));
    EXPECT_EQ((std::vector<long>{CDDeviceBaseC::INITIALISATION, P::RC_PHONE_RING, P::RC_PHONE_CONNECT}),
              m_events.codes());
}

INSTANTIATE_TEST_SUITE_P(AutoAnswer, RingTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Off") : std::string("On");
                         });

TEST_F(GsmPhoneTest, UnsolicitedCodesReachThePhonesTaskAndOnlyRegistrationLossChangesAReadyPhone)
{
    ScriptedModemC peer(m_pty);
    answerAsReadyGsm(peer);
    makePhone();
    start();
    ASSERT_TRUE(waitForState(CDDeviceBaseC::READY));
    // Ignored: a line without carriage return, the reply to the phone's own
    // query, a registration at home. Handled without effect: the two forms
    // of a lost carrier in READY. Handled: the lost registration.
    peer.send("RING\n+CREG: 0,2\r\n+CREG: 1\r\nNO CARRIER\r\n*ADCCO: 1\r\n+CREG: 2\r\n");
    const std::string searching = "phoneprocessURC: event " + std::to_string(P::RC_PHONE_SEARCHING);
    ASSERT_TRUE(TestSupport::eventually([&] {
        return !traceLines(searching).empty();
    }, std::chrono::milliseconds(PHONE_BOUND_MS)));
    const std::string noCarrier = "phoneprocessURC: event " + std::to_string(P::RC_PHONE_NO_CARRIER);
    EXPECT_EQ((std::vector<std::string>{noCarrier, noCarrier, searching}), traceLines("phoneprocessURC:"));
    for (const std::string& line : traceLines("phoneURC: (")) {
        EXPECT_EQ(std::string::npos, line.find("RING")) << "a line without its carriage return is dropped";
    }
}

// A command that blocks the phone's task until released.
class BlockerC : public BSS::TSK::CommandC {
public:
    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override
    {
        dispatch(param0, event, param);
    }
    void block(unsigned short, unsigned long)
    {
        running = true;
        std::unique_lock lock(m_mutex);
        m_released.wait(lock, [&] { return m_release; });
    }
    void nothing(unsigned short, unsigned long) {}
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_release = true;
        m_released.notify_all();
    }
    std::atomic<bool> running{false};

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_release = false;
};

TEST_F(GsmPhoneTest, UnsolicitedCodesThatFindTheQueueFullAreKeptAndHandedOverLater)
{
    ScriptedModemC peer(m_pty);
    answerAsReadyGsm(peer);
    PhoneBaseC& phone = makePhone();
    start();
    ASSERT_TRUE(waitForState(CDDeviceBaseC::READY));
    PhoneCtrlTaskC* task = phone.getPhoneTask();
    BlockerC blocker;
    // However the test ends, the phone's task is let go and has worked off
    // the commands that name the blocker before the blocker goes (a task
    // left blocked would hold up the phone's stop for ever).
    struct LetGoAtEndT {
        BlockerC& blocker;
        PhoneCtrlTaskC* task;
        ~LetGoAtEndT()
        {
            blocker.release();
            BSS::TSK::TEST::BarrierC drained;
            EXPECT_TRUE(drained.pass(task)) << "the phone's task did not work off its queue";
        }
    } letGoAtEnd{blocker, task};
    ASSERT_EQ(CPI::RC_OK, task->requestExecution(&BlockerC::block, &blocker, 0, 0));
    ASSERT_TRUE(TestSupport::eventually([&] {
        return blocker.running.load();
    }, std::chrono::milliseconds(PHONE_BOUND_MS)));
    while (task->requestExecution(&BlockerC::nothing, &blocker, 0, 0) == CPI::RC_OK) {
    }
    // Alternating codes: each one is kept, up to the room for them.
    std::string lines;
    for (unsigned i = 0; i <= PhoneCtrlTaskC::KEPT_EVENTS; ++i) {
        lines += i % 2 == 0 ? "+CREG: 2\r\n" : "NO CARRIER\r\n";
    }
    peer.send(lines);
    ASSERT_TRUE(TestSupport::eventually([&] {
        return task->getLostEvents() == 1;
    }, std::chrono::milliseconds(PHONE_BOUND_MS)));
    EXPECT_EQ(PhoneCtrlTaskC::KEPT_EVENTS, traceLines("phoneURC: queue full, event").size() - 1);
    EXPECT_EQ(1u, traceLines("phoneURC: queue full, event " + std::to_string(P::RC_PHONE_SEARCHING) + " lost").size());
    EXPECT_TRUE(traceLines("phoneprocessURC:").empty());
    blocker.release();
    ASSERT_TRUE(TestSupport::eventually([&] {
        return traceLines("phoneprocessURC:").size() >= PhoneCtrlTaskC::KEPT_EVENTS / 2;
    }, std::chrono::milliseconds(PHONE_BOUND_MS))) << trace();
    EXPECT_EQ("phoneprocessURC: event " + std::to_string(P::RC_PHONE_SEARCHING), traceLines("phoneprocessURC:")[0])
        << "the first kept code is handed over first and sends the phone searching";
}

TEST_F(GsmPhoneTest, ThePppLinkMakesTheIdlePhoneBringUpItsPacketDataCall)
{
    ScriptedModemC peer(m_pty);
    answerAsReadyGsm(peer);
    peer.answer("AT+CGDCONT=1,\"IP\",\"internet\"\r", {OK});
    peer.answer("ATD*99***1#\r", {"\r\nCONNECT\r\n"});
    PhoneBaseC& phone = makePhone();
    phone.setCommandInit1I("AT&FE0Q0V1X4S0=1^MAT+CMEE=0^MAT&W0^M");
    phone.setCommandInit2I("AT+CGDCONT=1,\"IP\",\"^N\"^M");
    phone.setCommandDialI("ATD*99***1#^M");
    phone.setApn("internet");
    phone.setGprsCmdValidity(true);
    CDV::NET::PPPControllerC link(nullptr);
    link.setDeviceController(&phone);
    start();
    // Nobody connects: the idle phone's presence check does.
    ASSERT_TRUE(waitForState(CDDeviceBaseC::DATAMODE));
    EXPECT_TRUE(phone.isGprsMode());
    EXPECT_STREQ("internet", phone.getAddress()) << "the APN is the address in GPRS mode";
    EXPECT_EQ(1, peer.count("ATD*99***1#\r"));
    EXPECT_EQ(0, peer.count("AT+CBST=71,0,1\r")) << "the GPRS variants replace the normal commands";
    ASSERT_TRUE(m_events.waitForCount(3));
    EXPECT_EQ((std::vector<long>{CDDeviceBaseC::INITIALISATION, P::RC_PHONE_CONNECT, P::RC_PHONE_CONNECT}),
              m_events.codes())
        << "no DIALING in GPRS mode";
    link.setDeviceController(nullptr);
}

TEST(PhoneEventTest, ACodeRepeatedWithinOneStepReachesObserversOnceUnlessForced)
{
    BSS::TSK::TEST::ensureTaskManager();
    PhoneBaseC phone(nullptr, 0);
    PhoneEventsC events;
    phone.getStateEventSubject()->attach(&events);
    phone.tellEvent(P::RC_PHONE_ROAMING, P::PRIO_INFO);
    phone.tellEvent(P::RC_PHONE_ROAMING, P::PRIO_INFO);
    phone.tellEvent(P::RC_PHONE_ROAMING, P::PRIO_FORCED);
    phone.tellEvent(P::RC_PHONE_ROAMING, P::PRIO_FORCED);
    phone.tellEvent(P::RC_PHONE_ROAMING, P::PRIO_RESULT); // results of no operation are not reported
    // States: leaving data mode is a lost carrier (forced); READY, data
    // mode, SEARCHING and DETECTION after a search are not reported, and
    // DETECTION after READY, reported as a state, does not outweigh the
    // forced report of the same step.
    for (CDDeviceBaseC::PhoneStatusT state : {CDDeviceBaseC::READY, CDDeviceBaseC::DATAMODE, CDDeviceBaseC::READY,
                                              CDDeviceBaseC::SEARCHING, CDDeviceBaseC::DETECTION,
                                              CDDeviceBaseC::READY, CDDeviceBaseC::DETECTION}) {
        phone.setState(state);
    }
    EXPECT_EQ((std::vector<long>{P::RC_PHONE_ROAMING, P::RC_PHONE_ROAMING, P::RC_PHONE_ROAMING, P::RC_PHONE_NO_CARRIER}),
              events.codes());
    phone.getStateEventSubject()->detach(&events);
}

TEST_F(GsmPhoneTest, ThePppLinkSwitchesEachPhoneOnceAndNotAgainForTheSamePhone)
{
    PhoneBaseC first(nullptr, 0);
    PhoneBaseC second(nullptr, 1);
    CDV::NET::PPPControllerC link(nullptr);
    auto switches = [&] { return traceLines("phoneenablePPP:"); };

    link.setDeviceController(&first);
    link.setDeviceController(&first);
    EXPECT_TRUE(first.isPppEnabled());
    EXPECT_EQ((std::vector<std::string>{"phoneenablePPP: newcfg 1 (gprs 0, oldcfg 0, cmd 0)"}), switches());

    link.setDeviceController(&second);
    link.setDeviceController(&second);
    EXPECT_FALSE(first.isPppEnabled());
    EXPECT_TRUE(second.isPppEnabled());
    EXPECT_EQ((std::vector<std::string>{"phoneenablePPP: newcfg 1 (gprs 0, oldcfg 0, cmd 0)",
                                        "phoneenablePPP: newcfg 0 (gprs 0, oldcfg 1, cmd 0)",
                                        "phoneenablePPP: newcfg 1 (gprs 0, oldcfg 0, cmd 0)"}),
              switches());
    link.setDeviceController(nullptr);
    EXPECT_FALSE(second.isPppEnabled());
}

} // namespace
} // namespace CDV::COM::TEST
