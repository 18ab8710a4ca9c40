/*
 * Tests how the receiver controller exchanges QX2 frames with a board over a pseudo-terminal. A
 * call on m_rx writes a frame to the port, the scripted board cuts it out and may answer, and the
 * port's input runs through m_decoder into m_link, which the controller reads from. Scripts run on
 * the board's thread, so the board must end before the locals they use. The last test needs no
 * line and feeds a processor straight from a source of acknowledgements.
 */
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PortList.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"
#include "Ccf/Ccf_Itf/tests/CcfItfTestDoubles.h"
#include "Cdv/CDV_RxCommunicationController.h"
#include "Cdv/Cdv_Com/tests/SerialLineFixture.h"
#include "Cdv/tests/CDV_RxBoardDoubles.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2Decoder.h"
#include "Cpi/CPI_ResultCodes.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace CDV::TEST {
namespace {

// Notes each switch of the terminal timeout in call order: port 2 with disable true becomes "2
// off", with false "2 on".
class RecordingInterfControllerC : public CCF::ITF::TEST::FakeInterfControllerC {
public:
    using FakeInterfControllerC::FakeInterfControllerC;
    void disableTerminalTimout(unsigned char port, bool disable) override
    {
        calls.push_back(std::to_string(port) + (disable ? " off" : " on"));
    }
    std::vector<std::string> calls;
};

class RxCommunicationTest : public CDV::COM::TEST::SerialLineFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first because m_port is wired up below: port to decoder, decoder
        // to link, and the controller gets the link to read from and the port to write to.
        SerialLineFixture::SetUp();
        m_task = std::make_unique<BSS::TSK::CommandTaskC>(17, 16);
        m_interf = std::make_unique<RecordingInterfControllerC>(m_task.get());
        m_decoder.attach(&m_link);
        m_port->attach(&m_decoder);
        m_rx.setPortNo(PORT_NO);
        m_rx.setRxReaderEncoder(&m_link, m_port.get());
    }
    void TearDown() override
    {
        // The board goes first, since its thread uses m_pty and the script. The decoder leaves the
        // port while both exist, and m_interf goes before the task whose pointer it was given.
        m_board.reset();
        m_port->detach(&m_decoder);
        m_interf.reset();
        m_task.reset();
        SerialLineFixture::TearDown();
    }
    // Ends the board, and its thread, before the test's locals that its
    // script uses go (also when an assertion leaves the test early).
    struct BoardEndT {
        RxCommunicationTest& test;
        ~BoardEndT() { test.m_board.reset(); }
    };
    // A dropped result would be destroyed at once and end the board, hence nodiscard. Hold it in a
    // local declared after everything the script captures, so that it is destroyed before them.
    [[nodiscard]] BoardEndT board(ScriptedBoardC::ScriptT script)
    {
        m_board = std::make_unique<ScriptedBoardC>(m_pty, std::move(script));
        return BoardEndT{*this};
    }
    // The frames the board received, by message id (and sub-id for 9F).
    std::vector<std::string> received()
    {
        std::vector<std::string> kinds;
        for (const Bytes& f : m_board->frames()) {
            char kind[16];
            // The id is at offset 4 and a sub-id, if there is one, at 5. With the shorter format
            // printf ignores the surplus argument.
            std::snprintf(kind, sizeof kind, f[4] == 0x9F ? "%02X/%02X" : "%02X", f[4], f[5]);
            kinds.emplace_back(kind);
        }
        return kinds;
    }

    std::unique_ptr<BSS::TSK::CommandTaskC> m_task;
    std::unique_ptr<RecordingInterfControllerC> m_interf;
    CIO::QX2::QX2DecoderC m_decoder;
    BoardLinkC m_link;
    RxCommunicationControllerC m_rx;
    std::unique_ptr<ScriptedBoardC> m_board;
};

// The FF frame that m_link turns into an acknowledgement of message `id`; in these scripts status
// 0 accepts and 1 rejects.
Bytes ack(unsigned char id, unsigned char status)
{
    return frame(0xFF, -1, {id, status});
}

// The board's script runs on the board's thread: what the test changes for
// it is atomic or under a lock (the line orders the two, but not visibly).
TEST_F(RxCommunicationTest, SettingsAreReadAndWrittenWithTheirRetries)
{
    std::atomic<int> rejections{0};
    const BoardEndT boardEnd = board([&](const Bytes& f) -> Bytes {
        if (f[4] == 0x82 && f[8] == 0x9F) { // a request of 9F/80
            return frame(0x9F, 0x80, {1, 1, 1, 7, 0, 0, 0, 0, 0, 0});
        }
        if (f[4] == 0x9F && f[5] == 0x80) {
            // Counts down with each settings frame: from 2 the answers are 1, 1, 0, and from then
            // on it keeps accepting.
            return ack(0x9F, rejections-- > 0 ? 1 : 0);
        }
        return {};
    });
    CCF::RemoteKeyboardDisplayConfigC settings;
    EXPECT_EQ(CPI::RC_NOTOK, m_rx.getRxSettings(settings)) << "not connected";
    EXPECT_TRUE(m_board->frames().empty()) << "nothing written";

    m_rx.connect(m_interf.get());
    ASSERT_EQ(CPI::RC_OK, m_rx.getRxSettings(settings));
    EXPECT_EQ(7, settings.getSecondSetting());
    EXPECT_TRUE(settings.getFirstSetting());
    const Bytes request = m_board->frames().back();
    EXPECT_EQ((Bytes{0, 0, 200, 0x9F, 0x80, 0, 0}), Bytes(request.begin() + 5, request.begin() + 12));

    rejections = 2;
    EXPECT_EQ(CPI::RC_OK, m_rx.setRxSettings(settings)) << "accepted on the third attempt";
    rejections = 4;
    EXPECT_EQ(CPI::RC_NOTOK, m_rx.setRxSettings(settings)) << "rejected four times";
    // One read request, three attempts for the accepted write and four for the rejected one make
    // eight frames.
    EXPECT_EQ((std::vector<std::string>{"82", "9F/80", "9F/80", "9F/80", "9F/80", "9F/80", "9F/80", "9F/80"}),
              received());
}

TEST_F(RxCommunicationTest, CalibrationAndLanguageGoOutAsTheirMessages)
{
    const BoardEndT boardEnd = board([&](const Bytes& f) -> Bytes { return f[4] == 0x9F ? ack(0x9F, 0) : Bytes{}; });
    m_rx.connect(m_interf.get());
    EXPECT_EQ(CPI::RC_OK, m_rx.sendCalibrationMsg());
    EXPECT_EQ(CPI::RC_OK, m_rx.setLanguageToRx("L/de", "de", 1));
    EXPECT_EQ(CPI::RC_IVPARAM, m_rx.setLanguageToRx(std::string(101, 'p').c_str(), "de", 1));
    const std::vector<Bytes> frames = m_board->frames();
    ASSERT_EQ(2u, frames.size()) << "the overlong path is not sent";
    EXPECT_EQ((Bytes{0x81, 0x00}), Bytes(frames[0].begin() + 5, frames[0].end() - 2));
    // Each text goes out with its terminating zero and a length that counts it: 5 for "L/de", 3
    // for "de". The last 1 is the third argument. The comparison leaves out the two checksum bytes
    // at the frame's end.
    const Bytes language = {0x82, 0, 5, 'L', '/', 'd', 'e', 0, 3, 'd', 'e', 0, 1};
    EXPECT_EQ(language, Bytes(frames[1].begin() + 5, frames[1].end() - 2));
}

TEST_F(RxCommunicationTest, TheVersionRecordIsReadInItsOrder)
{
    Bytes record = {1, 2, 9, 0x16};
    for (unsigned long value : {0x01020304ul, 0x11111111ul, 0x22222222ul, 0x33333333ul}) {
        for (int shift = 0; shift < 32; shift += 8) {
            // Lowest byte first: 0x01020304 goes in as 04 03 02 01.
            record.push_back(static_cast<unsigned char>(value >> shift));
        }
    }
    for (const char* text : {"Board", "2026-12-01"}) {
        record.push_back(static_cast<unsigned char>(std::strlen(text)));
        record.insert(record.end(), text, text + std::strlen(text));
    }
    record.push_back(0x34);
    record.push_back(0x12);
    std::mutex answerMutex;
    Bytes answer = record;
    const BoardEndT boardEnd = board([&](const Bytes& f) -> Bytes {
        std::lock_guard lock(answerMutex);
        return f[4] == 0x82 && f[8] == 0x13 ? frame(0x13, -1, answer) : Bytes{};
    });
    m_rx.connect(m_interf.get());
    RxVersionInfoC info;
    ASSERT_EQ(CPI::RC_OK, m_rx.getRxVersionInfo(info));
    EXPECT_EQ(2, info.kind);
    EXPECT_EQ(0x01020304ul, info.value0);
    EXPECT_EQ(0x22222222u, info.version2.getRaw());
    EXPECT_STREQ("Board", info.text1);
    EXPECT_STREQ("2026-12-01", info.text2);
    EXPECT_EQ(0x1234, info.value5);

    {
        std::lock_guard lock(answerMutex);
        answer[1] = 3; // not the record's form
    }
    // The same info is passed again, so the zeros and the empty text show that a record of another
    // form clears the earlier values, although the call reports success.
    ASSERT_EQ(CPI::RC_OK, m_rx.getRxVersionInfo(info));
    EXPECT_EQ(0, info.kind);
    EXPECT_EQ(0ul, info.value0);
    EXPECT_STREQ("", info.text1);

    {
        std::lock_guard lock(answerMutex);
        answer = record;
        // The 8 bytes dropped are the final two-byte value and six characters of the date, so its
        // length byte still says 10 with only 4 characters left.
        answer.resize(answer.size() - 8); // cut inside the second text
    }
    ASSERT_EQ(CPI::RC_OK, m_rx.getRxVersionInfo(info));
    EXPECT_STREQ("", info.text1) << "a record cut short says nothing";
}

TEST_F(RxCommunicationTest, DownloadBlocksAreRetriedUntilAcknowledged)
{
    std::atomic<int> silentFrames{0};
    std::atomic<int> rejections{0};
    const BoardEndT boardEnd = board([&](const Bytes& f) -> Bytes {
        // A frame left unanswered returns here before the rejection counter is touched, so the two
        // counters can be set independently.
        if (f[4] != 0xA1 || silentFrames-- > 0) {
            return {};
        }
        return frame(0xA1, -1, {f[5], static_cast<unsigned char>(rejections-- > 0 ? 1 : 0)});
    });
    m_rx.connect(m_interf.get());
    m_rx.setDownloadMode(true);
    EXPECT_TRUE(m_rx.getDownloadMode());

    unsigned char block[64] = {};
    block[5] = 0x42; // the block code
    block[6] = 0xAB;
    unsigned char status = 0xEE;
    silentFrames = 100;
    // Two retries make three attempts, all unanswered; status keeps 0xEE because no answer came to
    // fill it.
    EXPECT_EQ(CPI::RC_TIME_OUT, m_rx.sendDownloadMsg(block, 2, sizeof block, 200, &status, 2));
    EXPECT_EQ(3u, m_board->frames().size()) << "one attempt more than the retries";
    EXPECT_EQ(0xEE, status);

    silentFrames = 0;
    rejections = 1;
    EXPECT_EQ(CPI::RC_OK, m_rx.sendDownloadMsg(block, 2, sizeof block, 1000, &status, 2));
    EXPECT_EQ(0, status);
    EXPECT_EQ(5u, m_board->frames().size()) << "a rejection is repeated";
    const Bytes last = m_board->frames().back();
    EXPECT_EQ((Bytes{0x9C, 0xAE}), Bytes(last.begin(), last.begin() + 2));
    EXPECT_EQ((Bytes{0xA1, 0x42, 0xAB}), Bytes(last.begin() + 4, last.begin() + 7));

    // 60 bytes from offset 5 would end at 65, past the 64 the buffer has, so the call is refused.
    EXPECT_EQ(CPI::RC_NA, m_rx.sendDownloadMsg(block, 60, sizeof block, 200, &status, 0)) << "does not fit";
    m_rx.setDownloadMode(false);
    EXPECT_EQ((std::vector<std::string>{"2 off", "2 on"}), m_interf->calls);
}

// A receiver link whose acknowledgements the test hands out itself.
class AckSourceC : public CIO::QX2::RxHiReaderC {
public:
    void acknowledge(unsigned char id) { provideFF(CIO::QX2::MsgFFT{id, 0}); }
};

// Answers keep arriving while one processor after the other takes its answer
// and ends: each must leave the reader before any of it is torn down, so a
// delivery still inside it finds the whole object (the sanitizers catch a
// call into a half-destroyed one).
TEST(RxXferProcTest, AProcessorEndsWhileAnswersArrive)
{
    constexpr unsigned char ID = 0x9F;
    AckSourceC source;
    std::atomic<bool> stop{false};
    std::thread answers([&] {
        while (!stop) {
            source.acknowledge(ID);
        }
    });
    for (int round = 0; round < 2000; ++round) {
        RxXferProcC processor(&source, ID, false, 0);
        ASSERT_EQ(CPI::RC_OK, processor.wait(TestSupport::HANG_BOUND_MS)) << "round " << round;
        ASSERT_EQ(0, processor.getAccRejStatus());
    }
    // Setting stop lets the loop end; the join must come before source and stop, which the thread
    // uses by reference, go out of scope.
    stop = true;
    answers.join();
}

} // namespace
} // namespace CDV::TEST
