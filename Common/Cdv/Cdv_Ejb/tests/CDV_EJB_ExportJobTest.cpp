/*
 * Drives the export controllers against a scripted peer on a serial line and compares the bytes
 * the peer received with the expected dialogue. The peer answers each request from a list set up
 * beforehand, so retries, refusals and silence can be provoked on purpose. Its transcript grows
 * over a whole test; a test that needs a clean one calls TearDown and SetUp itself. Controllers
 * work on the fixture's port and must not be used after that reset.
 */
#include "Cdv/Cdv_Com/tests/ScriptedPeer.h"
#include "Cdv/Cdv_Com/tests/SerialLineFixture.h"
#include "Cdv/Cdv_Ejb/CDV_EJB_ArvenaSpruceController.h"
#include "Cpi/CPI_ResultCodes.h"

#include <functional>
#include <map>

namespace CDV::EJB::TEST {
namespace {

using CDV::COM::TEST::ANSWERED_WITHIN_MS;
using CDV::COM::TEST::bytes;
using CDV::COM::TEST::CollectorC;
using CDV::COM::TEST::ScriptedPeerC;
using CDV::COM::TEST::shown;

constexpr unsigned short DEVICE_TYPE = 7;

class ExportJobTest : public CDV::COM::TEST::SerialLineFixture {
protected:
    void SetUp() override
    {
        // The base class comes first because the peer is built on its m_pty.
        SerialLineFixture::SetUp();
        m_peer = std::make_unique<ScriptedPeerC>(m_pty);
    }
    void TearDown() override
    {
        // Also runs for tests that never called openLine, so the port is asked to detach a user it
        // does not have. The user and the peer go before the line itself is torn down.
        m_port->detach(&m_user);
        m_peer.reset();
        SerialLineFixture::TearDown();
    }
    // One of the port's ordinary users keeps the line open, as the
    // receiver's interface does.
    void openLine() { m_port->attach(&m_user); }
    std::string transcript(const std::string& expected) { return shown(m_peer->transcriptOf(expected.size())); }

    std::unique_ptr<ScriptedPeerC> m_peer;
    CollectorC m_user;
};

// Open, two records, close: what the instrument receives.
template <class ControllerT>
long transfer(ControllerT& instrument)
{
    // The steps run in list order and the first failure ends the transfer, so a later step cannot
    // hide an earlier error.
    for (auto step : std::initializer_list<std::function<long()>>{
             [&] { return instrument.open(); }, [&] { return instrument.write("11=P1 81=100.000\r\n"); },
             [&] { return instrument.write("11=P2 81=200.000\r\n"); }, [&] { return instrument.close(); }}) {
        const long result = step();
        if (result != CPI::RC_OK) {
            return result;
        }
    }
    return CPI::RC_OK;
}

const std::string RECORDS = "11=P1 81=100.000\r\n11=P2 81=200.000\r\n";

TEST_F(ExportJobTest, ListeningInstrumentsGetTheirFramingAndReportAFailedWrite)
{
    // Nobody reads the port: the serial line is closed, and a write says so.
    GeodimeterControllerC unread(m_port.get(), PORT_NO, DEVICE_TYPE);
    // This comes before openLine on purpose: once m_user is attached, the line is open and the
    // write would no longer fail.
    EXPECT_NE(CPI::RC_OK, unread.write("11=P1\r\n"));

    openLine();
    GeodimeterControllerC geodimeter(m_port.get(), PORT_NO, DEVICE_TYPE);
    unsigned short type = 0;
    EXPECT_EQ(CPI::RC_OK, geodimeter.getType(type));
    EXPECT_EQ(DEVICE_TYPE, type);
    EXPECT_EQ(CPI::RC_OK, transfer(geodimeter));
    std::string expected = RECORDS + ">";
    EXPECT_EQ(shown(expected), transcript(expected));

    SokkiaSDR33ControllerC sdr33(m_port.get(), PORT_NO, DEVICE_TYPE);
    EXPECT_EQ(CPI::RC_OK, transfer(sdr33));
    // The peer's transcript still holds the bytes of the first transfer, so the new ones are
    // appended to expected instead of replacing it.
    expected += bytes({0x02, 0x0D, 0x0A}) + RECORDS + bytes({0x03, 0, 0, 0, 0, 0, 0x0D, 0x0A});
    EXPECT_EQ(shown(expected), transcript(expected));
}

// A recorder that is answered waits ANSWERED_WITHIN_MS for each answer. The
// line is open before the dialogue starts (as the receiver's interface keeps
// it), so that the far end is listening when the first text goes out.

TEST_F(ExportJobTest, TheRecorderAcknowledgesEachText)
{
    openLine();
    m_peer->answer("A\r\n", {"B"});
    m_peer->answer("11=P1 81=100.000\r\n", {"B"});
    // The silent first attempt makes the recorder send this record again, which is why it stands
    // twice in the expected transcript.
    m_peer->answer("11=P2 81=200.000\r\n", {"", "B"}); // the first one is not answered
    m_peer->answer("Z\r\n", {"B"});
    {
        // The scope destroys the recorder while its port still exists: the destructor detaches
        // from the port, and the cases below tear the fixture down.
        ZeissRec500ControllerC recorder(m_port.get(), PORT_NO, DEVICE_TYPE);
        recorder.setAnswerTimeout(ANSWERED_WITHIN_MS);
        EXPECT_EQ(CPI::RC_OK, transfer(recorder));
    }
    const std::string expected = "A\r\n11=P1 81=100.000\r\n11=P2 81=200.000\r\n11=P2 81=200.000\r\nZ\r\n";
    EXPECT_EQ(shown(expected), transcript(expected));
    // Each exchange must have given the port back, including the one that needed a second attempt.
    EXPECT_EQ(0, m_port->getLockCount());

    struct CaseT {
        const char* name;
        std::string answer;
        long result;
    };
    // Each case scripts a single answer for two attempts. The last verdict counts, so "refused"
    // expects RC_NOTOK only because the peer gives the same answer to the repeated text.
    for (const CaseT& c : {CaseT{"refused", "Z", CPI::RC_NOTOK}, CaseT{"three bytes without a verdict", "xyz",
                                                                       CPI::RC_IVRESULT},
                           CaseT{"silent", "", CPI::RC_TIME_OUT}}) {
        SCOPED_TRACE(c.name);
        // A fresh line and peer for each case, otherwise the texts of the previous case would
        // stand in the transcript.
        TearDown();
        SetUp();
        openLine();
        m_peer->answer("A\r\n", {c.answer});
        ZeissRec500ControllerC recorder(m_port.get(), PORT_NO, DEVICE_TYPE);
        // The silent case keeps the recorder's own timeout, since there is no answer to wait for.
        if (!c.answer.empty()) {
            recorder.setAnswerTimeout(ANSWERED_WITHIN_MS);
        }
        EXPECT_EQ(c.result, recorder.open());
        EXPECT_EQ(shown("A\r\nA\r\n"), transcript("A\r\nA\r\n")) << "two attempts";
    }
}

class TotalStationTest : public ExportJobTest {
protected:
    void script(std::map<std::string, std::vector<std::string>> answers)
    {
        for (const auto& [request, replies] : answers) {
            m_peer->answer(request, replies);
        }
    }
    // What open sends for job ROAD7 with number 3: the name and number go into the selection, the
    // number alone into the transfer request.
    const std::string OPENING = "C\r\nSET/173/0\r\nFORM/SET/0\r\nJOB/SET/ROAD7/3\r\nJOB/SND/COORD/3\r\n";
};

TEST_F(TotalStationTest, TheOpeningDialogueSelectsTheJobAndStartsTheTransfer)
{
    // Each answer holds just what its step looks for: "KVF" inside "KVF=0", and the job name
    // inside "ROAD7,3".
    script({{"C\r\n", {"?"}},
            {"SET/173/0\r\n", {"@W"}},
            {"FORM/SET/0\r\n", {"KVF=0"}},
            {"JOB/SET/ROAD7/3\r\n", {"ROAD7"}},
            {"JOB/SND/COORD/3\r\n", {"ROAD7,3"}},
            {"11=P1 81=100.000\r\n", {"?"}},
            {"11=P2 81=200.000\r\n", {"?"}},
            {bytes({0x1A, 0x0D, 0x0A}), {"?"}}});
    ArvenaSpruceControllerC station(m_port.get(), PORT_NO, DEVICE_TYPE);
    EXPECT_EQ(CPI::RC_OK, station.setRexaJob({"ROAD7", 3}));
    EXPECT_EQ(CPI::RC_OK, transfer(station));
    const std::string expected = OPENING + RECORDS + bytes({0x1A, 0x0D, 0x0A});
    EXPECT_EQ(shown(expected), transcript(expected));
}

TEST_F(TotalStationTest, AFailingStepEndsTheOpening)
{
    // The later steps have no scripted answer because the refusal must keep them from being sent
    // at all.
    script({{"C\r\n", {"?"}}, {"SET/173/0\r\n", {"@E"}}});
    ArvenaSpruceControllerC station(m_port.get(), PORT_NO, DEVICE_TYPE);
    station.setRexaJob({"ROAD7", 3});
    EXPECT_EQ(CPI::RC_NOTOK, station.open());
    const std::string expected = "C\r\nSET/173/0\r\nSET/173/0\r\nSET/173/0\r\nSET/173/0\r\n";
    EXPECT_EQ(shown(expected), transcript(expected)) << "four attempts, then no further step";
    // The transfer must not start after a failed step.
    EXPECT_EQ(std::string::npos, m_peer->transcript().find("JOB/SND"));
}

TEST_F(TotalStationTest, TheJobListStopsAtItsEndOrAt32Jobs)
{
    std::vector<std::string> forty;
    // The loop makes 39 lines, JOB1 to JOB39. With JOB0 from the first request the station offers
    // 40 jobs, more than the 32 that fit.
    for (int i = 1; i < 40; ++i) {
        forty.push_back("JOB" + std::to_string(i) + "," + std::to_string(i) + "\r\n");
    }
    script({{"C\r\n", {"?"}}, {"JOB/CONF/LIST\r\n", {"JOB0,0\r\n"}}, {"?\r\n", forty}});
    // No job is selected here: listing works without setRexaJob.
    ArvenaSpruceControllerC station(m_port.get(), PORT_NO, DEVICE_TYPE);
    std::vector<JobNameNumberPairT> jobs;
    ASSERT_EQ(CPI::RC_OK, station.getRexaJob(jobs));
    ASSERT_EQ(32u, jobs.size());
    EXPECT_EQ("JOB0", jobs[0].name);
    // JOB0 answers the list request and JOB1 to JOB31 answer 31 times "?"; the remaining lines are
    // not asked for.
    EXPECT_EQ("JOB31", jobs[31].name);
    EXPECT_EQ(31, jobs[31].number);

    TearDown();
    SetUp();
    script({{"C\r\n", {"?"}},
            {"JOB/CONF/LIST\r\n", {"ROAD7,3\r\n"}},
            {"?\r\n", {"ABCDEFGHIJKLMNOPQ,12\r\n", "\x1A\r\n"}}});
    ArvenaSpruceControllerC again(m_port.get(), PORT_NO, DEVICE_TYPE);
    ASSERT_EQ(CPI::RC_OK, again.getRexaJob(jobs));
    // The overlong name still counts as an entry, the end mark does not.
    ASSERT_EQ(2u, jobs.size());
    EXPECT_EQ("ROAD7", jobs[0].name);
    EXPECT_EQ(3, jobs[0].number);
    EXPECT_EQ("", jobs[1].name) << "a name of 17 characters";
    EXPECT_EQ(12, jobs[1].number);
}

} // namespace
} // namespace CDV::EJB::TEST
