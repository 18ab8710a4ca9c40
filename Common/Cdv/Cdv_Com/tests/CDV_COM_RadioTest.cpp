/*
 * Drives radio controllers over a serial line whose far end is a scripted peer, and checks for
 * each operation the result code and the exact bytes sent. A case pairs requests with canned
 * replies; runCases builds a fresh line, peer and radio for it, runs the operation and compares
 * the peer's transcript. The frame radios are tested with binary frames, the SL radios and the
 * ATRXM500 with text commands. Values read by queries land in locals of the test and are checked
 * after the cases have run. The peer works on the fixture's line, so it is made after that line
 * and dropped before it.
 */
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Cdv/Cdv_Com/CDV_COM_ATRXM500Controller.h"
#include "Cdv/Cdv_Com/CDV_COM_FrameRadio.h"
#include "Cdv/Cdv_Com/CDV_COM_SLRadio.h"
#include "Cdv/Cdv_Com/tests/ScriptedPeer.h"
#include "Cdv/Cdv_Com/tests/SerialLineFixture.h"
#include "Cpi/CPI_ResultCodes.h"

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace CDV::COM::TEST {
namespace {

// The frame radios' dialogue.
const std::string RADIO_ESCAPE = "+++";
// A frame is the start byte 0x01, a code, any value bytes and a checksum. The answer's code is the
// command's plus 0x80, so 0x02 is answered by 0x82, and a value byte of 0x00 means accepted.
const std::string ENTER = bytes({0x01, 0x02, 0xFD});
const std::string ENTERED = bytes({0x01, 0x82, 0x00, 0x7D});
const std::string SET_5 = bytes({0x01, 0x03, 0x05, 0xF7});
const std::string SET_ACK = bytes({0x01, 0x83, 0x00, 0x7C});
const std::string STORE = bytes({0x01, 0x1E, 0xE1});
const std::string STORED = bytes({0x01, 0x9E, 0x00, 0x61});
// This command carries a value byte: 0x1D + 0x01 = 0x1E, whose complement is 0xE1, the same
// checksum as that of STORE.
const std::string LEAVE = bytes({0x01, 0x1D, 0x01, 0xE1});
const std::string LEFT = bytes({0x01, 0x9D, 0x00, 0x62});

using ScriptT = std::map<std::string, std::vector<std::string>>;

// One scripted exchange with a radio of type RadioT. The script maps a request to its replies in
// order; a request missing from it gets no answer.
template <class RadioT>
struct RadioCaseT {
    const char* name;
    ScriptT script;
    std::function<long(RadioT&)> operation;
    long result;
    // All bytes the radio is expected to send, in order, with repeats. An empty text means that
    // nothing may go out.
    std::string transcript;
};

class RadioLineTest : public SerialLineFixture {
protected:
    void SetUp() override
    {
        SerialLineFixture::SetUp();
        // The peer takes the line the base class has just opened, so the base SetUp has to run
        // first.
        m_peer = std::make_unique<ScriptedPeerC>(m_pty);
    }
    void TearDown() override
    {
        // The peer goes before the line it works on is torn down.
        m_peer.reset();
        SerialLineFixture::TearDown();
    }
    // Each case on a fresh line with a fresh radio. With `answeredWithin`
    // a radio that is answered waits that long for each answer.
    template <class RadioT, class MakeT>
    void runCases(const std::vector<RadioCaseT<RadioT>>& cases, MakeT make, long answeredWithin = 0)
    {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // The test framework has already run SetUp once, so the line is taken down before it
            // is built anew. The last case's line stays up after the loop, for the rest of the
            // test and the final TearDown.
            TearDown();
            SetUp();
            for (const auto& [request, replies] : c.script) {
                m_peer->answer(request, replies);
            }
            std::unique_ptr<RadioT> radio = make(m_port.get());
            // A case with an empty script keeps the radio's own timeout, since its wait is meant
            // to run out. A script that merely lacks one request still gets the longer wait.
            if (answeredWithin > 0 && !c.script.empty()) {
                radio->setAnswerTimeout(answeredWithin);
            }
            EXPECT_EQ(c.result, c.operation(*radio));
            EXPECT_EQ(shown(c.transcript), shown(m_peer->transcriptOf(c.transcript.size())));
            // Holds for failed operations as well: a lock left behind by an error path shows up
            // here.
            EXPECT_EQ(0, m_port->getLockCount()) << "the port is given back";
        }
    }

    std::unique_ptr<ScriptedPeerC> m_peer;
};

TEST(FrameRadioChecksumTest, TheComplementOfTheSumWithoutTheStartByte)
{
    // 0x03 + 0x05 = 0x08, whose complement in one byte is 0xF7. Had the start byte been counted,
    // the sum would be 0x09 and the result 0xF6.
    const unsigned char setChannel[] = {0x01, 0x03, 0x05};
    const unsigned char store[] = {0x01, 0x1E};
    EXPECT_EQ(0xF7, FrameRadioC::computeChkSum(setChannel, 3));
    EXPECT_EQ(0xE1, FrameRadioC::computeChkSum(store, 2));
}

using PacCrestTest = RadioLineTest;

// The set command is followed by a store only when its answer is good, while the leave frame
// closes both good and failed dialogues. Queries are not followed by a store.
TEST_F(PacCrestTest, CommandsAndQueriesAsExactFrames)
{
    const ScriptT dialogue = {{ENTER, {ENTERED}}, {STORE, {STORED}}, {LEAVE, {LEFT}}};
    // The case's own entries go in first, and a map insert keeps existing keys. A case can
    // therefore replace a standard answer, as the one with the unconfirmed store does.
    auto with = [&](ScriptT more) {
        more.insert(dialogue.begin(), dialogue.end());
        return more;
    };
    // Both start at a value no reply delivers, so the checks after the run prove that the queries
    // wrote them.
    short channel = -1;
    short strength = -1;
    // The bad answers differ in what is wrong. 0x83 + 0x01 = 0x84 gives the correct checksum 0x7B,
    // so that frame is sound but refuses, which is RC_IVRESULT; 0x7D in place of 0x7C is a damaged
    // frame, which is RC_NOTOK.
    const std::vector<RadioCaseT<PacCrestControllerC>> cases = {
        {"channel set and stored", with({{SET_5, {SET_ACK}}}), [](auto& r) { return r.setChannel(5); }, CPI::RC_OK,
         RADIO_ESCAPE + ENTER + SET_5 + STORE + LEAVE},
        {"a non-zero value is no acknowledgement: nothing stored", with({{SET_5, {bytes({0x01, 0x83, 0x01, 0x7B})}}}),
         [](auto& r) { return r.setChannel(5); }, CPI::RC_IVRESULT, RADIO_ESCAPE + ENTER + SET_5 + LEAVE},
        {"an answer with a bad checksum", with({{SET_5, {bytes({0x01, 0x83, 0x00, 0x7D})}}}),
         [](auto& r) { return r.setChannel(5); }, CPI::RC_NOTOK, RADIO_ESCAPE + ENTER + SET_5 + LEAVE},
        {"a store the radio does not confirm", with({{SET_5, {SET_ACK}}, {STORE, {bytes({0x01, 0x9E, 0x02, 0x5F})}}}),
         [](auto& r) { return r.setChannel(5); }, CPI::RC_IVRESULT, RADIO_ESCAPE + ENTER + SET_5 + STORE + LEAVE},
        {"a silent radio", {}, [](auto& r) { return r.setChannel(5); }, CPI::RC_TIME_OUT,
         RADIO_ESCAPE + ENTER + SET_5 + LEAVE},
        {"channel read", with({{bytes({0x01, 0x04, 0xFB}), {bytes({0x01, 0x84, 0x07, 0x74})}}}),
         [&](auto& r) { return r.getChannel(channel); }, CPI::RC_OK,
         RADIO_ESCAPE + ENTER + bytes({0x01, 0x04, 0xFB}) + LEAVE},
        {"signal strength as a word, first byte high",
         with({{bytes({0x01, 0x52, 0xAD}), {bytes({0x01, 0xD2, 0x01, 0x2C, 0x00})}}}),
         [&](auto& r) { return r.getSignalStrength(strength); }, CPI::RC_OK,
         RADIO_ESCAPE + ENTER + bytes({0x01, 0x52, 0xAD}) + LEAVE},
        {"a query answered with another code", with({{bytes({0x01, 0x04, 0xFB}), {SET_ACK}}}),
         [](auto& r) {
             // A local of its own keeps this failing query away from the channel checked at the
             // end.
             short unused = 0;
             return r.getChannel(unused);
         },
         CPI::RC_IVRESULT, RADIO_ESCAPE + ENTER + bytes({0x01, 0x04, 0xFB}) + LEAVE},
        {"channel 16 is refused before the port is touched", {}, [](auto& r) { return r.setChannel(16); },
         CPI::RC_IVPARAM, ""},
    };
    runCases(cases, [](InBetweenPortC* port) { return std::make_unique<PacCrestControllerC>(port); },
             ANSWERED_WITHIN_MS);
    EXPECT_EQ(7, channel);
    // The value bytes 0x01 and 0x2C read high byte first: 1 * 256 + 44 = 300.
    EXPECT_EQ(300, strength);
}

// A complete frame handed in by the caller gets the escape, enter, store and leave around it, just
// as setChannel does.
TEST_F(PacCrestTest, AUsersCommandIsOneFrameWithTheSameHandling)
{
    // The leave frame has no scripted answer here, and the result is still RC_OK: silence at the
    // close does not undo a stored setting.
    m_peer->answer(ENTER, {ENTERED});
    m_peer->answer(SET_5, {SET_ACK});
    m_peer->answer(STORE, {STORED});
    PacCrestControllerC radio(m_port.get());
    radio.setAnswerTimeout(ANSWERED_WITHIN_MS);
    // The caller supplies the checksum too; these four bytes are the same as SET_5.
    unsigned char frame[] = {0x01, 0x03, 0x05, 0xF7};
    EXPECT_EQ(CPI::RC_OK, radio.sendCommand(frame, sizeof frame));
    const std::string expected = RADIO_ESCAPE + ENTER + SET_5 + STORE + LEAVE;
    EXPECT_EQ(shown(expected), shown(m_peer->transcriptOf(expected.size())));
}

using PacCrRFMTest = RadioLineTest;

// Without a good answer to the enter frame this radio gets no command at all, unlike the PacCrest
// radio above, which sends its command even into silence.
TEST_F(PacCrRFMTest, TheRadioIsCalledUntilItAnswersTheEnterFrame)
{
    // The enter frame is left out, because its answer is what the cases vary.
    const ScriptT dialogue = {{SET_5, {SET_ACK}}, {STORE, {STORED}}, {LEAVE, {LEFT}}};
    auto with = [&](ScriptT more) {
        more.insert(dialogue.begin(), dialogue.end());
        return more;
    };
    auto setChannel = [](auto& r) { return r.setChannel(5); };
    // When nothing answers, escape and enter go out four times, then the leave frame, and the
    // result is RC_NOTOK rather than a timeout.
    const std::vector<RadioCaseT<PacCrRFMControllerC>> cases = {
        {"answered at once", with({{ENTER, {ENTERED}}}), setChannel, CPI::RC_OK,
         RADIO_ESCAPE + ENTER + SET_5 + STORE + LEAVE},
        // A radio that answered another code needs no second escape.
        {"answered with another code first", with({{ENTER, {SET_ACK, ENTERED}}}), setChannel, CPI::RC_OK,
         RADIO_ESCAPE + ENTER + ENTER + SET_5 + STORE + LEAVE},
        {"never answered", with({}), setChannel, CPI::RC_NOTOK,
         RADIO_ESCAPE + ENTER + RADIO_ESCAPE + ENTER + RADIO_ESCAPE + ENTER + RADIO_ESCAPE + ENTER + LEAVE},
    };
    runCases(cases, [](InBetweenPortC* port) { return std::make_unique<PacCrRFMControllerC>(port); },
             ANSWERED_WITHIN_MS);
}

using SLRadioTest = RadioLineTest;

// A setting is tried up to four times until an OK comes. After the OK the Sat3AS and the enhanced
// Sat2AS send a closing text, the plain Sat2AS none; after four failures no closing text follows.
TEST_F(SLRadioTest, SettingsAsExactTextWithTheirRetries)
{
    // Returns the operation with the channel copied into it, so it stays valid after this call has
    // ended.
    auto setChannel = [](short channel) { return [channel](SLRadioC& r) { return r.setChannel(channel); }; };
    // Holds neither OK nor ERROR nor a line end, so no amount of reading brings a verdict.
    const std::string longReply(520, 'x');
    // The cases share the base type SLRadioC, so the kind has to tell which controller to build.
    struct SLCaseT {
        RadioCaseT<SLRadioC> c;
        int kind; // 3: Sat3AS, 2: Sat2AS, 20: Sat2AS "xe"
    };
    // The channel's sign is written differently by each radio. For -3 the Sat3AS sends "-=03" and
    // the enhanced Sat2AS "L03"; for positive channels they use "+=" and "H", with decimal digits.
    // The plain Sat2AS writes two hex digits, so 10 becomes "0A".
    const std::vector<SLCaseT> cases = {
        {{"3AS negative channel", {{"SL&-=03\r", {"OK\r\n"}}}, setChannel(-3), CPI::RC_OK, "SL&-=03\rSL**>\r"}, 3},
        {{"3AS positive channel", {{"SL&+=12\r", {"OK\r\n"}}}, setChannel(12), CPI::RC_OK, "SL&+=12\rSL**>\r"}, 3},
        {{"2ASxe negative channel", {{"SLL03", {"OK\r\n"}}}, setChannel(-3), CPI::RC_OK, "SLL03SLS0S"}, 20},
        {{"2ASxe positive channel", {{"SLH07", {"OK\r\n"}}}, setChannel(7), CPI::RC_OK, "SLH07SLS0S"}, 20},
        {{"2ASx channel in hex", {{"SLC0A", {"OK\r\n"}}}, setChannel(10), CPI::RC_OK, "SLC0A"}, 2},
        {{"ERROR four times", {{"SL&+=01\r", {"ERROR\r\n"}}}, setChannel(1), CPI::RC_NOTOK,
          "SL&+=01\rSL&+=01\rSL&+=01\rSL&+=01\r"},
         3},
        {{"ERROR once, then OK", {{"SL&+=01\r", {"ERROR\r\n", "OK\r\n"}}}, setChannel(1), CPI::RC_OK,
          "SL&+=01\rSL&+=01\rSL**>\r"},
         3},
        {{"silent", {}, setChannel(1), CPI::RC_TIME_OUT, "SL&+=01\rSL&+=01\rSL&+=01\rSL&+=01\r"}, 3},
        {{"a reply that fills the buffer without a verdict", {{"SLC01", {longReply}}}, setChannel(1),
          CPI::RC_IVRESULT, "SLC01SLC01SLC01SLC01"},
         2},
    };
    for (const SLCaseT& c : cases) {
        // Run one at a time, because the function that makes the radio depends on the kind of this
        // very case.
        runCases(
            std::vector<RadioCaseT<SLRadioC>>{c.c},
            [&](InBetweenPortC* port) -> std::unique_ptr<SLRadioC> {
                if (c.kind == 3) {
                    return std::make_unique<Sat3ASControllerC>(port);
                }
                return std::make_unique<Sat2ASControllerC>(port, c.kind == 20);
            },
            ANSWERED_WITHIN_MS);
    }
}

// Passes writes on to the line, but refuses those of one text.
class RefusingWriterC : public BSS::BIO::WriterC {
public:
    // The line is borrowed and has to outlive this writer; the refused text is kept as its own
    // string.
    RefusingWriterC(BSS::BIO::WriterC* line, std::string refused) : m_line(line), m_refused(std::move(refused)) {}
    long write(const unsigned char* data, unsigned short length) override
    {
        // Compares one whole write, length included. A text that merely contains the refused one,
        // or arrives in two writes, passes through.
        if (std::string_view(reinterpret_cast<const char*>(data), length) == m_refused) {
            return CPI::RC_NOTOK;
        }
        return m_line->write(data, length);
    }
    void discardWr() override { m_line->discardWr(); }

private:
    BSS::BIO::WriterC* m_line;
    std::string m_refused;
};

// A radio that never got its closing text stays in its command state: the
// command it answered does not count as done.
TEST_F(SLRadioTest, ACommandWhoseClosingTextCannotBeWrittenFails)
{
    struct ClosingCaseT {
        const char* name;
        bool enhanced; // a Sat2AS radio; otherwise a Sat3AS radio
        std::string command;
        std::string closing;
    };
    for (const ClosingCaseT& c : {ClosingCaseT{"3AS", false, "SL&+=12\r", "SL**>\r"},
                                  ClosingCaseT{"2ASxe", true, "SLH12", "SLS0S"}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Sits between the port and the serial line, so the command still reaches the peer and
        // gets its OK.
        RefusingWriterC writer(m_serial.get(), c.closing);
        m_port->setWriter(&writer);
        m_peer->answer(c.command, {"OK\r\n"});
        std::unique_ptr<SLRadioC> radio;
        if (c.enhanced) {
            radio = std::make_unique<Sat2ASControllerC>(m_port.get(), true);
        } else {
            radio = std::make_unique<Sat3ASControllerC>(m_port.get());
        }
        radio->setAnswerTimeout(ANSWERED_WITHIN_MS);
        // The peer did say OK, so this failure comes from the refused closing text alone.
        EXPECT_EQ(CPI::RC_NOTOK, radio->setChannel(12));
        EXPECT_EQ(shown(c.command), shown(m_peer->transcriptOf(c.command.size())));
        // The writer ends with this turn of the loop while the port lives on, so the port gets the
        // serial line back first.
        m_port->setWriter(m_serial.get());
    }
}

// A query sends no closing text, even on the Sat3AS, but a reply without a value is asked for
// again, up to four attempts.
TEST_F(SLRadioTest, QueriesFindTheirValueInTheReply)
{
    short channel = 0;
    double frequency = 0;
    // Room for seven characters and the terminator: "V3.44.12" has eight, so its last digit is
    // cut.
    char version[8] = {};
    const std::vector<RadioCaseT<Sat3ASControllerC>> cases = {
        {"channel with its sign", {{"SL&N?\r", {"CH:-05\r\n"}}}, [&](auto& r) { return r.getChannel(channel); },
         CPI::RC_OK, "SL&N?\r"},
        {"channel frequency at the start", {{"SL&F?\r", {"438.1250 MHz\r\n"}}},
         [&](auto& r) { return r.getChanFreq(frequency); }, CPI::RC_OK, "SL&F?\r"},
        {"version cut to the room given", {{"SL%V?\r", {"V3.44.12\r\n"}}},
         [&](auto& r) { return r.getVersion(version, sizeof version); }, CPI::RC_OK, "SL%V?\r"},
        {"a reply without a value fills the buffer", {{"SL&N?\r", {std::string(520, 'x')}}},
         [&](auto& r) {
             short unused = 0;
             return r.getChannel(unused);
         },
         CPI::RC_IVRESULT, "SL&N?\rSL&N?\rSL&N?\rSL&N?\r"},
    };
    runCases(cases, [](InBetweenPortC* port) { return std::make_unique<Sat3ASControllerC>(port); },
             ANSWERED_WITHIN_MS);
    EXPECT_EQ(-5, channel);
    EXPECT_DOUBLE_EQ(438.125, frequency);
    EXPECT_STREQ("V3.44.1", version);

    // The centre frequency follows a 'z' of the reply.
    m_peer->answer("SL&C?\r", {"step 25 kHz 433.0000 MHz\r\n"});
    // Works on the line and peer that the last case of runCases left up.
    Sat3ASControllerC radio(m_port.get());
    radio.setAnswerTimeout(ANSWERED_WITHIN_MS);
    ASSERT_EQ(CPI::RC_OK, radio.getCenterFreq(frequency));
    // The 25 stands before the 'z' of "kHz" and must not be taken for the frequency.
    EXPECT_DOUBLE_EQ(433.0, frequency);
    Sat2ASControllerC plain(m_port.get(), false);
    EXPECT_EQ(CPI::RC_NA, plain.getChannel(channel));
}

// A reply comes over the line in pieces, split wherever the line splits it:
// a value is taken only once it is whole. The first piece is announced on
// its own before the rest is sent, so the radio looks at it alone first.
TEST_F(SLRadioTest, AReplyInPiecesIsReadOnceWhole)
{
    // Never reached when the radio works: one attempt takes both pieces.
    constexpr long PIECES_ANSWERED_WITHIN_MS = 30000;
    double frequency = 0;
    char version[16] = {};
    struct PiecesCaseT {
        const char* name;
        std::string request;
        std::string first;
        std::string rest;
        std::function<long(Sat3ASControllerC&)> operation;
    };
    // Each first piece already reads as a value: a radio that looked too early would report 4 MHz,
    // or version "V3.44.1".
    const std::vector<PiecesCaseT> cases = {
        {"centre frequency cut after its first digit", "SL&C?\r", "step 25 kHz 4", "33.0000 MHz\r\n",
         [&](auto& r) { return r.getCenterFreq(frequency); }},
        {"version cut before its last digit", "SL%V?\r", "V3.44.1", "2\r\n",
         [&](auto& r) { return r.getVersion(version, sizeof version); }},
    };
    for (const PiecesCaseT& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        m_peer->answer(c.request, {c.first});
        Sat3ASControllerC radio(m_port.get());
        radio.setAnswerTimeout(PIECES_ANSWERED_WITHIN_MS);
        // The operation blocks until the reply is whole, so it runs on another thread while this
        // one sends the rest. It uses the radio and the case by reference; result.get() below ends
        // it before they go.
        std::future<long> result = std::async(std::launch::async, [&] { return c.operation(radio); });
        // Not an ASSERT: leaving here would skip the second piece, and the future's destructor
        // would then block until the radio's long wait had run out.
        EXPECT_TRUE(eventually([&] {
            unsigned long announced = 0;
            m_reader->getStatistics(nullptr, nullptr, nullptr, &announced, nullptr);
            return announced >= c.first.size();
        }));
        m_peer->send(c.rest);
        EXPECT_EQ(CPI::RC_OK, result.get());
        EXPECT_EQ(shown(c.request), shown(m_peer->transcript())) << "answered at the first attempt";
    }
    EXPECT_DOUBLE_EQ(433.0, frequency);
    EXPECT_STREQ("V3.44.12", version) << "the whole line, without its end";
}

using ATRXM500Test = RadioLineTest;

// The radio's waits for the prompt and for END run out on the manual clock:
// an answer ends them however late a loaded machine delivers it (on the
// machine's clock the radio sent RCM again before it had read MNO=3), and
// the silent radio lets them run out.
TEST_F(ATRXM500Test, TheCommandGoesOutBetweenPromptAndClose)
{
    // Declared first, so it outlives the radios made below.
    const BSS::TSK::TEST::ManualAnswerWaitsC answerWaits;
    auto setChannel = [](auto& r) { return r.setChannel(5); };
    // RCM is repeated up to four times while no prompt comes. The result depends on END alone, and
    // CDL goes out with or without it. An empty reply text stands for a radio that keeps silent.
    const std::vector<RadioCaseT<ATRXM500ControllerC>> cases = {
        {"prompted and answered", {{"RCM\r", {"MNO=3\r"}}, {"STO 1,,,05\r", {"END\r"}}}, setChannel, CPI::RC_OK,
         "RCM\rSTO 1,,,05\rCDL\r"},
        {"never prompted: the command goes out all the same", {{"RCM\r", {""}}, {"STO 1,,,05\r", {"END\r"}}},
         setChannel, CPI::RC_OK, "RCM\rRCM\rRCM\rRCM\rSTO 1,,,05\rCDL\r"},
        {"a command without its END", {{"RCM\r", {"MNO=3\r"}}, {"STO 1,,,05\r", {""}}}, setChannel, CPI::RC_TIME_OUT,
         "RCM\rSTO 1,,,05\rCDL\r"},
    };
    runCases(cases, [](InBetweenPortC* port) { return std::make_unique<ATRXM500ControllerC>(port); });

    ATRXM500ControllerC radio(m_port.get());
    short channel = 0;
    EXPECT_EQ(CPI::RC_NA, radio.getChannel(channel));
    // A port with nothing connected to it: the call returns RC_NA instead of waiting for a prompt.
    InBetweenPortC unwired;
    ATRXM500ControllerC alone(&unwired);
    EXPECT_EQ(CPI::RC_NA, alone.setChannel(5)) << "no serial port behind";
}

} // namespace
} // namespace CDV::COM::TEST
