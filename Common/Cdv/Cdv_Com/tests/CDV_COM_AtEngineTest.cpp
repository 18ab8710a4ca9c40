/*
 * Exercises the AT command engine of CDDeviceBaseC over a pseudo terminal, with a scripted peer
 * playing the modem at the far end. Tests that build the modem without a step interval call
 * request() themselves and check its result, the judged lines and the raw reply. Tests that pass
 * 20 ms start the modem and let its control task detect, connect and switch modes, while recorders
 * attached to its subjects collect what it announces. A started modem has to be stopped, waited
 * for and cleaned up before it is destroyed.
 */
#include "Bss/Bss_Bio/BSS_BIO_SimpleBuffer.h"
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogMgr.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdv/Cdv_Com/CDV_COM_CDDeviceBase.h"
#include "Cdv/Cdv_Com/CDV_COM_DevCtrlTask.h"
#include "Cdv/Cdv_Com/tests/ScriptedModem.h"
#include "Cdv/Cdv_Com/tests/SerialLineFixture.h"
#include "Cpi/CPI_ResultCodes.h"
#include "TestSupport.h"

#include <cstring>

namespace CDV::COM::TEST {

// Records every announced state (the parameter) in order, or for the
// online subject every event.
class StateRecorderC : public BSS::TSK::ObserverC {
public:
    explicit StateRecorderC(bool events = false) : m_events(events) {}
    void update(unsigned short event, unsigned long state) override
    {
        // Updates can come from the control task while the test thread reads the list, hence the
        // lock here and in the readers.
        std::lock_guard lock(m_mutex);
        m_states.push_back(m_events ? event : static_cast<int>(state));
        m_changed.notify_all();
    }
    bool waitFor(int state)
    {
        std::unique_lock lock(m_mutex);
        // The whole history is searched, so a state that was announced before this call, or has
        // been left again since, still counts. The result is false only when the bound runs out.
        return m_changed.wait_for(lock, TestSupport::HANG_BOUND, [&] {
            return std::find(m_states.begin(), m_states.end(), state) != m_states.end();
        });
    }
    std::vector<int> states()
    {
        // Hands out a copy, so the caller can iterate without the lock while more states arrive.
        std::lock_guard lock(m_mutex);
        return m_states;
    }

private:
    const bool m_events;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_states;
};

namespace {

// A modem with the engine's behaviour, its judged lines kept.
class TestModemC : public CDDeviceBaseC {
public:
    TestModemC(InBetweenPortC* port, unsigned long stepMs) : CDDeviceBaseC(port)
    {
        addControlTask(SerialLineFixture::PORT_NO, stepMs);
        std::strcpy(m_escapeCommand, "///");
        std::strcpy(m_dataModeCommand, "ATO\r");
    }
    // The task has to end while this class's members still exist, because its steps can reach
    // handleReplyLine, which uses the line list and its mutex.
    ~TestModemC() override { stopControlTask(); }

    long handleReplyLine(char* line, unsigned short length) override
    {
        std::lock_guard lock(m_linesMutex);
        // The line is stored before the base judges it, and the base's verdict is returned
        // unchanged, so recording does not alter the engine's behaviour.
        m_lines.emplace_back(line, length);
        return CDDeviceBaseC::handleReplyLine(line, length);
    }
    std::vector<std::string> judged()
    {
        std::lock_guard lock(m_linesMutex);
        return m_lines;
    }
    void connectTo(const char* command) { std::strcpy(m_connectCommand, command); }

private:
    std::mutex m_linesMutex;
    std::vector<std::string> m_lines;
};

class AtEngineTest : public SerialLineFixture {
protected:
    // Without a step interval the device never steps by itself.
    std::unique_ptr<TestModemC> makeModem(unsigned long stepMs = DevCtrlTaskC::NO_TIMEOUT)
    {
        auto modem = std::make_unique<TestModemC>(m_port.get(), stepMs);
        modem->configurePort(m_serial.get());
        // Attached before any start, so the first announced state is not missed. The recorder is a
        // fixture member and outlives the modem, which is local to the test.
        m_states.attach(modem->getStateEventSubject());
        return modem;
    }
    void start(TestModemC& modem)
    {
        modem.init(BSS::TSK::StartModeT{});
        modem.start(BSS::TSK::StartModeT{});
    }
    void stop(TestModemC& modem)
    {
        modem.stop(BSS::TSK::StopModeT{});
        // stop() only asks the task to end; cleanup comes after the wait so that no step is still
        // running then.
        EXPECT_TRUE(modem.waitForStop(TestSupport::HANG_BOUND_MS));
        modem.cleanup(BSS::TSK::StopModeT{});
    }

    StateRecorderC m_states;
};

TEST_F(AtEngineTest, TheFirstLineAfterTheEchoOrTheEmptyLineAnswersTheRequest)
{
    for (bool echo : {true, false}) {
        SCOPED_TRACE(echo ? "echo" : "no echo");
        ScriptedModemC peer(m_pty, echo);
        peer.answer("ATI\r", {"\r\nOK\r\n"});
        auto modem = makeModem();
        BSS::BIO::SimpleBufferC reply(64);
        // With an echo the line carries "ATI\r" and then "\r\nOK\r\n". The echo's carriage return
        // becomes '#', which gives "ATI#\r\nOK\r\n" in the buffer, while only "OK\r\n" is judged.
        // Without an echo the empty first line is skipped in the same way.
        ASSERT_EQ(CPI::RC_OK, modem->request("ATI\r", TestSupport::HANG_BOUND_MS, &reply));
        EXPECT_EQ((std::vector<std::string>{"OK\r\n"}), modem->judged()) << "the echo is never judged";
        const std::string text(reinterpret_cast<const char*>(reply.getBuffer()));
        EXPECT_EQ(echo ? "ATI#\r\nOK\r\n" : "\r\nOK\r\n", text) << "an echo's own carriage return is marked";
    }
}

TEST_F(AtEngineTest, TheAddressTakesThePlaceholdersPlace)
{
    ScriptedModemC peer(m_pty);
    peer.answer("ATD0791234567;\r", {"\r\nCONNECT\r\n"});
    auto modem = makeModem();
    modem->setAddress("0791234567");
    EXPECT_STREQ("0791234567", modem->getAddress());
    // The peer's script is keyed by the full command with the number in it, so RC_OK already shows
    // that "^#" was replaced by the address before sending.
    EXPECT_EQ(CPI::RC_OK, modem->request("ATD^#;\r", TestSupport::HANG_BOUND_MS, nullptr));
    // Of 60 digits 47 are kept: a longer address is shortened, not rejected.
    const std::string longAddress(60, '7');
    modem->setAddress(longAddress.c_str());
    EXPECT_EQ(std::string(47, '7'), modem->getAddress()) << "cut to the address's room";
}

TEST_F(AtEngineTest, SilenceTimesOutAndAnOverlongReplyIsCutAndFails)
{
    ScriptedModemC peer(m_pty);
    auto modem = makeModem();
    // No answer is scripted yet, so this call waits out its full time; 200 ms keeps that short.
    EXPECT_EQ(CPI::RC_TIME_OUT, modem->request("AT\r", 200, nullptr));
    // The time-out may end before the peer has read the command.
    ASSERT_TRUE(peer.waitForCommand("AT\r"));
    // A count of one also shows that the time-out does not send the command again.
    EXPECT_EQ(1, peer.count("AT\r"));

    // 300 characters without a line end for a 256-byte buffer.
    peer.answer("ATI\r", {"\r\n" + std::string(300, 'x')});
    // The peer sends 302 characters in all. The buffer keeps 255 of them and the terminating zero,
    // and the result is RC_NOTOK, which tells an overlong reply from silence.
    BSS::BIO::SimpleBufferC reply(CDDeviceBaseC::REPLY_SIZE);
    EXPECT_EQ(CPI::RC_NOTOK, modem->request("ATI\r", TestSupport::HANG_BOUND_MS, &reply));
    EXPECT_EQ(CDDeviceBaseC::REPLY_SIZE - 1, std::strlen(reinterpret_cast<const char*>(reply.getBuffer())))
        << "nothing past the buffer";
}

TEST_F(AtEngineTest, TheCyclicStepDetectsTheModemAndTestsItEveryThirdIdleStep)
{
    ScriptedModemC peer(m_pty);
    peer.answer("///", {"\r\nOK\r\n"});
    peer.answer("AT\r", {"\r\nOK\r\n"});
    auto modem = makeModem(20);
    start(*modem);
    ASSERT_TRUE(m_states.waitFor(CDDeviceBaseC::READY)) << "escape, pause, AT";
    // The first AT belongs to the detection, so the later ones must come from the idle steps in
    // READY.
    ASSERT_TRUE(peer.waitForCommand("AT\r", 3)) << "the ready modem is asked again";
    const std::vector<std::string> sent = peer.commands();
    // Only the first two commands are compared, since how many ATs follow depends on timing.
    EXPECT_EQ((std::vector<std::string>{"///", "AT\r"}), std::vector<std::string>(sent.begin(), sent.begin() + 2));

    // A modem that stops answering goes back to detection.
    peer.silence("AT\r");
    EXPECT_TRUE(m_states.waitFor(CDDeviceBaseC::DETECTION));
    // waitFor would also accept a DETECTION announced at the start. READY as the first entry rules
    // that out, so the modem was ready first and fell back afterwards.
    EXPECT_EQ(CDDeviceBaseC::READY, m_states.states().front());
    stop(*modem);
    EXPECT_EQ(CPI::RC_NOTOK, modem->sendCommand(reinterpret_cast<unsigned char*>(const_cast<char*>("AT\r")), 3))
        << "a stopped device takes no commands";
}

TEST_F(AtEngineTest, APinNeverReachesTheTraceOrTheConsole)
{
    TestSupport::TempDir dir("devtrc");
    const std::string log = dir.slashed() + "devtrc.log";
    BSS::DBG::DbgLogMgrC::addFile("devtrc", log.c_str());
    // With the echo on, the PIN also comes back from the peer, so the reply output has to hide it
    // as well as the request output.
    ScriptedModemC peer(m_pty, true);
    peer.answer("AT+CPIN=4711\r", {"\r\nOK\r\n"});
    peer.answer("ATI\r", {"\r\nOK\r\n"});
    auto modem = makeModem();
    modem->setDebugLevel(RS232ControllerC::DEBUG_REQUEST | RS232ControllerC::DEBUG_REPLY);
    testing::internal::CaptureStdout();
    const long secret = modem->request("AT+CPIN=4711\r", TestSupport::HANG_BOUND_MS, nullptr);
    const long plain = modem->request("ATI\r", TestSupport::HANG_BOUND_MS, nullptr);
    const std::string console = testing::internal::GetCapturedStdout();
    BSS::DBG::DbgLogMgrC::removeFile("devtrc");
    // The results are asserted only after the capture has ended and the log is removed, because a
    // failing ASSERT returns at once and would leave both in place.
    ASSERT_EQ(CPI::RC_OK, secret);
    ASSERT_EQ(CPI::RC_OK, plain);
    EXPECT_EQ(1, peer.count("AT+CPIN=4711\r")) << "the device gets the PIN";

    const std::vector<std::uint8_t> bytes = TestSupport::readBytes(log);
    const std::string trace(bytes.begin(), bytes.end());
    // The positive finds show that trace and console were really written; otherwise a missing
    // "4711" would prove nothing.
    EXPECT_NE(std::string::npos, trace.find("devrequest: AT+CPIN=(secret)")) << trace;
    EXPECT_NE(std::string::npos, trace.find("devrequest: ATI")) << "other commands are traced as they are";
    EXPECT_EQ(std::string::npos, trace.find("4711")) << trace;
    EXPECT_NE(std::string::npos, console.find("Base.request <ATI")) << console;
    EXPECT_EQ(std::string::npos, console.find("4711")) << console;
}

TEST_F(AtEngineTest, DataModeLeavesThePortToItsUsersUntilTheModemIsCalledBack)
{
    ScriptedModemC peer(m_pty);
    peer.answer("ATD0791234567\r", {"\r\nCONNECT\r\n"});
    peer.answer("ATO\r", {"\r\nOK\r\n"});
    peer.dataModeAfter("ATO\r");
    auto modem = makeModem(20);
    modem->connectTo("ATD^#\r");
    modem->setAddress("0791234567");
    StateRecorderC online(true);
    online.attach(modem->getOnlineSubject());
    COM::TEST::CollectorC user;
    m_port->attach(&user);
    const auto* bytes = reinterpret_cast<const unsigned char*>("rover data");
    // The hold begins before the start: the modem has only been built, and a user's write is
    // already refused.
    EXPECT_EQ(CPI::RC_NA, m_port->write(bytes, 10)) << "the modem holds the port";

    start(*modem);
    ASSERT_TRUE(peer.waitForCommand("ATO\r"));
    ASSERT_TRUE(online.waitFor(1)) << "online";
    // The state is polled here, because the state subject stays silent about data mode and waiting
    // on m_states would run into the bound.
    ASSERT_TRUE(eventually([&] { return modem->getState() == CDDeviceBaseC::DATAMODE; }));
    EXPECT_TRUE(modem->isOnline());
    const std::vector<int> states = m_states.states();
    EXPECT_EQ(states.end(), std::find(states.begin(), states.end(), CDDeviceBaseC::DATAMODE))
        << "without a carrier seen the state event subject does not announce data mode";

    // The same ten bytes that were refused above now pass, since the modem has given up its hold.
    ASSERT_EQ(CPI::RC_OK, m_port->write(bytes, 10));
    EXPECT_TRUE(peer.waitForData("rover data"));
    peer.send("base data\r\n");
    EXPECT_TRUE(user.waitForTail("base data\r\n")) << user.text();
    stop(*modem);
    // The collector is a local object, so it must leave the port before the test returns.
    m_port->detach(&user);
}

} // namespace
} // namespace CDV::COM::TEST
