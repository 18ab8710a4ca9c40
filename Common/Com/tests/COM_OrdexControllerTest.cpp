/*
 * Runs an OrdexControllerC against a pseudo terminal and checks what comes back on the line for
 * text, binary, broken, oversized and surplus requests. The fixture attaches testDispatch as a set
 * of RPC functions, starts the server task and opens the port; a test then writes packets with
 * send() and reads answers with nextReply(). RPC 900 parks the server task on a gate shared
 * between the test thread and the dispatcher, which makes the full queue and the waiting detach
 * reproducible. Two tests outside the fixture use a server that is never started, for stub handles
 * and for a port that fails to open.
 */
#include "Com/COM_OrdexController.h"

#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/Thread.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace COM;

constexpr unsigned char PTY_PORT = 7;
constexpr unsigned short BLOCKING_RPC = 900;
constexpr unsigned short ECHO_RPC = 901;
constexpr unsigned short LONG_REPLY_RPC = 902;

// Holds the server task inside RPC 900 until released.
struct GateT {
    // Guards the fields below. The dispatcher writes server before it notifies, so a test that has
    // waited for entered may read server afterwards without the lock.
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
    uint32_t server = 0; // the thread that dispatched it
};
// The dispatcher is a plain function pointer without a context argument, so it reaches the running
// fixture's gate through this global. SetUp points it at m_gate and TearDown clears it once the
// server has been stopped.
GateT* g_gate = nullptr;

// Adapts xdr_string to xdrproc_t with a limit of 1023 characters. Decoding therefore needs 1024
// bytes behind the passed pointer, the last one for the NUL.
bool xdrText(XDR* xdrs, void* value)
{
    return xdr_string(xdrs, static_cast<char**>(value), 1023);
}

// Returns 0 for an RPC it has dealt with, even when decoding failed, because the answer is then
// already settled. Another number gives RC_COM_UNKNOWN_RPC, which the tests see on the line as
// 3081.
unsigned short testDispatch(unsigned short rpc)
{
    switch (rpc) {
    case BLOCKING_RPC: {
        std::unique_lock lock(g_gate->mutex);
        g_gate->entered = true;
        // Recorded here because this code runs on the server's thread; the detach test needs that
        // id to recognise whom the detaching thread waits for.
        g_gate->server = OS::ThisThread::id();
        g_gate->changed.notify_all();
        // The wait releases the mutex while it sleeps, which lets openGate() take it. The
        // predicate covers a gate that was opened before the wait began.
        g_gate->changed.wait(lock, [] { return g_gate->open; });
        COM_Reply(0);
        return 0;
    }
    case ECHO_RPC: {
        char* text = COM_AllocString();
        if (!COM_DecodeRequest(&xdrText, &text)) {
            return 0; // answered with the decoder's code
        }
        return COM_EncodeReply(&xdrText, &text, 0);
    }
    case LONG_REPLY_RPC: {
        // With its quotes the text takes 1017 characters, and "%R1P,0,5:0," puts 11 more in front,
        // 1028 in all. The parameters still encode; it is the finished packet that becomes too
        // long.
        std::string text(1015, 'z');
        char* pointer = text.data();
        return COM_EncodeReply(&xdrText, &pointer, 0);
    }
    default:
        return RC_COM_UNKNOWN_RPC;
    }
}

class CountingObserverC : public BSS::TSK::ObserverC {
public:
    // Runs on the notifying thread while the test thread polls the count, hence the atomic.
    void update(unsigned short, unsigned long) override { ++count; }
    std::atomic<int> count{0};
};

class OrdexServerTest : public ::testing::Test {
protected:
    // The counter is attached before the port is activated, so no packet can arrive uncounted. The
    // stubs are attached before the start, so the set is in place for the first request.
    void SetUp() override
    {
        g_gate = &m_gate;
        BSS::HAL::ExtRS232PortC::setDevicePath(PTY_PORT, m_pty.slaveName());
        m_server.init(BSS::TSK::StartModeT{});
        ASSERT_EQ(m_server.attachServerStubs(&testDispatch, m_handle), CPI::RC_OK);
        m_server.start(BSS::TSK::StartModeT{});
        m_executed.attach(m_server.getExecuteRpcSubject());
        ASSERT_EQ(m_server.activate(PTY_PORT, 115200), CPI::RC_OK);
    }
    void TearDown() override
    {
        // Must come first: a test that ended early may have left the server task inside RPC 900,
        // and a held task could not finish before waitForStop() gives up.
        openGate();
        m_server.deactivate();
        m_executed.detach();
        m_server.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_server.waitForStop(TestSupport::HANG_BOUND_MS));
        m_server.cleanup(BSS::TSK::StopModeT{});
        BSS::HAL::ExtRS232PortC::setDevicePath(PTY_PORT, "");
        g_gate = nullptr;
    }
    void openGate()
    {
        std::lock_guard lock(m_gate.mutex);
        m_gate.open = true;
        m_gate.changed.notify_all();
    }
    void send(const std::string& packet) { send(std::vector<unsigned char>(packet.begin(), packet.end())); }
    // One packet at a time: bytes after a packet's CR in the same read are
    // dropped, so the next goes out once the server took this one.
    void send(std::vector<unsigned char> packet)
    {
        // Read before the write; a server that takes the packet at once would otherwise have
        // raised the count already, and the wait below would miss it. The count also has to move
        // while the dispatcher is held, since the full-queue test keeps sending then.
        const int before = m_executed.count;
        packet.push_back('\r');
        m_pty.write(packet);
        ASSERT_TRUE(TestSupport::eventually([&] { return m_executed.count != before; }))
            << "the server never took the packet";
    }
    // The next reply as it comes off the line, its CR LF taken off.
    std::string nextReply()
    {
        std::string reply;
        for (;;) {
            // Reading single bytes leaves a following reply on the line for the next call. An
            // empty result means the time ran out; the partial reply is returned with a recorded
            // failure, so a test does not hang here.
            const std::vector<uint8_t> byte = m_pty.read(1, TestSupport::HANG_BOUND_MS);
            if (byte.empty()) {
                ADD_FAILURE() << "no reply after \"" << reply << "\"";
                return reply;
            }
            reply.push_back(static_cast<char>(byte[0]));
            // The one-byte acknowledgement 0x40 carries no CR LF, so waiting for a line end would
            // run into the timeout.
            if (reply == "\x40") {
                return reply;
            }
            if (reply.size() >= 2 && reply.compare(reply.size() - 2, 2, "\r\n") == 0) {
                reply.resize(reply.size() - 2);
                return reply;
            }
        }
    }

    // Declared first because members are constructed in order of declaration: the task manager has
    // to exist before m_server is constructed.
    struct TaskManagerT {
        TaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
    } m_taskManager;
    GateT m_gate;
    CountingObserverC m_executed;
    TestSupport::PtyPair m_pty;
    OrdexControllerC m_server;
    unsigned short m_handle = 0;
};

TEST_F(OrdexServerTest, RequestsOnThePortAreAnsweredInTheirEncoding)
{
    // The numbers after "%R1P" are the protocol code, the transaction and, after the colon, the
    // RPC's return code. Transaction 12 below thus comes back as "0,12:0", followed by the
    // parameters; the "xx" before its request is skipped.
    send("%R1Q,0,0:");
    EXPECT_EQ(nextReply(), "%R1P,0,0:0");
    send("xx%R1Q,901,12:\"a\\\"b\\x41\"");
    EXPECT_EQ(nextReply(), "%R1P,0,12:0,\"a\\\"bA\"");
    send("%R1Q,5005,3:");
    EXPECT_EQ(nextReply(), "%R1P,0,3:3081");
    send("%R1Q,901,4:abc");
    EXPECT_EQ(nextReply(), "%R1P,0,4:3080") << "parameters that do not decode";
    send(std::vector<unsigned char>{0x21, 0x40, 0x00, 0x00, 0x61});
    EXPECT_EQ(nextReply(), "\x40") << "RPC 0 with a checksum";
    // 0x138D is RPC 5005, which the test set does not know. The answer sets 0x20 in the flag byte,
    // 0x03 becoming 0x23, and carries 0x0C09, which is 3081.
    send(std::vector<unsigned char>{0x21, 0x03, 0x13, 0x8D});
    EXPECT_EQ(nextReply(), std::string("\x21\x23\x0C\x09", 4));
}

TEST_F(OrdexServerTest, BrokenPacketsAreNotAnsweredAndTheNextRequestIs)
{
    // In order: wrong version, a reply instead of a request, a checksum of 0xFE where the bytes
    // add up to 0xFF, a bad binary version, an RPC number with too many digits, and two texts that
    // hold no request.
    const std::vector<std::vector<unsigned char>> broken = {
        {'%', 'R', '2', 'Q', ',', '0', ',', '0', ':'},
        {'%', 'R', '1', 'P', ',', '0', ',', '0', ':', '0'},
        {0x21, 0x40, 0x13, 0x8B, 0xFE},
        {0x21, 0x08, 0x00, 0x00},
        {'%', 'R', '1', 'Q', ',', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2', ',', '1', ':'},
        {'c', 'c'},
        {'h', 'e', 'l', 'l', 'o'},
    };
    // A fresh number for each round ties the answer to the good request. Had the broken packet
    // been answered, that answer would be read first and would not match.
    unsigned short transaction = 20;
    for (const std::vector<unsigned char>& packet : broken) {
        send(packet);
        send("%R1Q,0," + std::to_string(transaction) + ":");
        EXPECT_EQ(nextReply(), "%R1P,0," + std::to_string(transaction) + ":0")
            << std::string(packet.begin(), packet.end());
        ++transaction;
    }
}

TEST_F(OrdexServerTest, OneCharacterPacketsAskAndAcknowledge)
{
    CountingObserverC acks;
    acks.attach(m_server.getAckSubject());
    send("c");
    EXPECT_EQ(nextReply(), "?");
    send("?");
    // Silence cannot be read off the line, so a normal request follows: its answer arriving first
    // shows that "?" produced none.
    send("%R1Q,0,1:");
    EXPECT_EQ(nextReply(), "%R1P,0,1:0") << "the acknowledgement is not answered";
    EXPECT_EQ(acks.count, 1);
    // The observer is a local, so it must leave the subject before it is destroyed; the server
    // runs on until TearDown.
    acks.detach();
}

TEST_F(OrdexServerTest, AReplyLongerThanAPacketIsRefusedWithItsCode)
{
    send("%R1Q,902,5:");
    EXPECT_EQ(nextReply(), "%R1P,0,5:3073");
    send("%R1Q,0,6:");
    EXPECT_EQ(nextReply(), "%R1P,0,6:0");
}

TEST_F(OrdexServerTest, RequestsBeyondAFullQueueAreAnsweredBusy)
{
    send("%R1Q,900,1:");
    {
        std::unique_lock lock(m_gate.mutex);
        // Once entered is set, the blocking request has left the queue, so the whole QUEUE_LENGTH
        // is free for the requests that follow.
        ASSERT_TRUE(m_gate.changed.wait_for(lock, TestSupport::HANG_BOUND, [this] { return m_gate.entered; }));
    }
    // The server task is held: these fill its queue and the rest overflow.
    const int queued = OrdexControllerC::QUEUE_LENGTH;
    for (int i = 0; i < queued + 3; ++i) {
        send("%R1Q,0," + std::to_string(100 + i) + ":");
    }
    // The three surplus requests are refused with code 13 while the server task is still held, so
    // their answers come before that of RPC 900, which was sent first. The queued ones follow in
    // the order they were sent.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(nextReply(), "%R1P,0," + std::to_string(100 + queued + i) + ":13");
    }
    openGate();
    EXPECT_EQ(nextReply(), "%R1P,0,1:0");
    for (int i = 0; i < queued; ++i) {
        EXPECT_EQ(nextReply(), "%R1P,0," + std::to_string(100 + i) + ":0");
    }
}

// The stop of a component whose set serves a request waits until the
// request's dispatch is done; none of the set's functions runs after.
TEST_F(OrdexServerTest, ADetachWaitsForTheRequestItsSetServes)
{
    send("%R1Q,900,1:");
    {
        std::unique_lock lock(m_gate.mutex);
        ASSERT_TRUE(m_gate.changed.wait_for(lock, TestSupport::HANG_BOUND, [this] { return m_gate.entered; }));
    }
    TestSupport::LockWaits lockWaits;
    // Stays 0 until the thread has stored its id, which keeps the check below from asking about a
    // thread that has not begun.
    std::atomic<uint32_t> detacher{0};
    long detached = CPI::RC_NOTOK;
    std::thread detach([&] {
        detacher = OS::ThisThread::id();
        detached = m_server.detachServerStubs(m_handle);
    });
    // The result is kept instead of asserted at once: leaving the test here would destroy a
    // joinable thread and terminate the program. The gate has to open before the join, as the
    // detach waits for the held dispatch.
    const bool waited = TestSupport::eventually([&] { return detacher != 0 && lockWaits.seen(detacher, m_gate.server); });
    openGate();
    detach.join();
    EXPECT_TRUE(waited) << "the detach went on while the set's dispatch ran";
    EXPECT_EQ(detached, CPI::RC_OK);
    EXPECT_EQ(nextReply(), "%R1P,0,1:0");
    send("%R1Q,901,2:\"a\"");
    EXPECT_EQ(nextReply(), "%R1P,0,2:3081") << "the detached set serves no more";
}

TEST(OrdexServerStubsTest, SlotsAreHandedOutByCounterAndSlot)
{
    BSS::TSK::TEST::ensureTaskManager();
    OrdexControllerC server;
    server.init(BSS::TSK::StartModeT{});
    unsigned short handles[3] = {};
    for (unsigned short& handle : handles) {
        ASSERT_EQ(server.attachServerStubs(&testDispatch, handle), CPI::RC_OK);
    }
    // A handle is 16 times a running counter plus the slot index: 16, 33 and 50. The counter keeps
    // an old handle from matching a slot that has been given out again.
    EXPECT_EQ(handles[0], 16 * 1 + 0);
    EXPECT_EQ(handles[1], 16 * 2 + 1);
    EXPECT_EQ(handles[2], 16 * 3 + 2);
    unsigned short fourth = 0;
    EXPECT_EQ(server.attachServerStubs(&testDispatch, fourth), CPI::RC_IVRESULT);
    EXPECT_EQ(server.attachServerStubs(nullptr, fourth), CPI::RC_IVPARAM);
    ASSERT_EQ(server.detachServerStubs(handles[1]), CPI::RC_OK);
    EXPECT_EQ(server.detachServerStubs(handles[1]), CPI::RC_IVRESULT);
    ASSERT_EQ(server.attachServerStubs(&testDispatch, fourth), CPI::RC_OK);
    // Slot 1 is free again and gets counter 4, so the handle is 65 and not the former 33. The two
    // refused attaches did not use up a counter value.
    EXPECT_EQ(fourth, 16 * 4 + 1);

    // Five strings without freeing: the fifth is refused.
    unsigned char out[COM_MAX_PACKET_SIZE];
    unsigned short length = 0;
    const char* request = "%R1Q,0,0:";
    ASSERT_EQ(server.handleRequest(reinterpret_cast<const unsigned char*>(request), 9, out, sizeof out, length),
              RC_COM_UNKNOWN_RPC)
        << "the server's own set, which serves RPC 0, is attached by start()";
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(COM_AllocString(), nullptr);
    }
    EXPECT_EQ(COM_AllocString(), nullptr);
    COM_FreeStrings();
    EXPECT_NE(COM_AllocString(), nullptr);
    COM_FreeStrings();
}

TEST(OrdexServerPortTest, APortWhoseDeviceCannotBeOpenedIsNotActivated)
{
    BSS::TSK::TEST::ensureTaskManager();
    TestSupport::TempDir dir("ordexport");
    BSS::HAL::ExtRS232PortC::setDevicePath(PTY_PORT, (dir / "no-such-tty").string());
    OrdexControllerC server;
    server.init(BSS::TSK::StartModeT{});
    EXPECT_NE(server.activate(PTY_PORT, 115200), CPI::RC_OK);
    // Called after the failed activation as well, so deactivate() has to cope with a port that
    // never opened.
    server.deactivate();
    BSS::HAL::ExtRS232PortC::setDevicePath(PTY_PORT, "");
}

} // namespace
