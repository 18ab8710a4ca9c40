/*
 * Tests the gateway controller against a scripted device on a serial line: the sentences it sends,
 * how it judges replies, and the state and events it derives from status sentences. The helpers
 * build device sentences with a checksum computed here, independently of the controller.
 * EventWatchC collects the published events, and sent() hands out what the device has received
 * since the previous call, so stray output shows up in the next comparison. Statuses are handled
 * apart from the test's own calls, so a test waits for the event of the last sentence before it
 * reads the state.
 */
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Cdv/Cdv_Com/CDV_COM_RelaygateController.h"
#include "Cdv/Cdv_Com/tests/ScriptedPeer.h"
#include "Cdv/Cdv_Com/tests/SerialLineFixture.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdio>
#include <functional>
#include <utility>

namespace CDV::COM::TEST {
namespace {

using Gateway = RelaygateControllerC;

// A sentence of the device's protocol, its checksum worked out here.
std::string sentence(const std::string& inner)
{
    // XOR of all characters between "$" and "*", both excluded. The characters 'P' and 'Z' alone
    // would give 0x50 ^ 0x5A = 0x0A, written as "0A" with its leading zero.
    unsigned char sum = 0;
    for (char c : inner) {
        sum = static_cast<unsigned char>(sum ^ static_cast<unsigned char>(c));
    }
    // Two hex digits and the terminator.
    char checksum[3];
    std::snprintf(checksum, sizeof checksum, "%02X", sum);
    return "$" + inner + "*" + checksum + "\r\n";
}
// The device's answer to a command: reply("DST", "ACK") wraps "PZRGRG,R,00,DST,ACK".
std::string reply(const std::string& type, const std::string& body)
{
    return sentence("PZRGRG,R,00," + type + "," + body);
}
// A status has the form of a reply of type STA, whose body begins with the status code.
std::string status(const std::string& body)
{
    return reply("STA", body);
}

using EventT = std::pair<unsigned short, unsigned long>;

// Records the events in the order they arrive. The lock lets the gateway publish from another
// thread while the test looks.
class EventWatchC : public BSS::TSK::ObserverC {
public:
    void update(unsigned short event, unsigned long param) override
    {
        std::lock_guard lock(m_mutex);
        m_events.emplace_back(event, param);
    }
    // Hands out a copy, so the caller can search it without holding the lock.
    std::vector<EventT> events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    // Also satisfied by an event that came before the call, unless clear() was called in between.
    bool waitFor(EventT event)
    {
        return eventually([&] {
            const std::vector<EventT> seen = events();
            return std::find(seen.begin(), seen.end(), event) != seen.end();
        });
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<EventT> m_events;
};

class RelaygateTest : public SerialLineFixture {
protected:
    // The gateway needs the port, and the watch needs the gateway's subject. The watch is attached
    // before the test body starts, so it misses no event caused there.
    void SetUp() override
    {
        SerialLineFixture::SetUp();
        m_peer = std::make_unique<ScriptedPeerC>(m_pty);
        m_gateway = std::make_unique<Gateway>(m_port.get(), PORT_NO);
        m_events.attach(m_gateway->getStateEventSubject());
    }
    void TearDown() override
    {
        // The gateway uses the fixture's port, so it is dropped before the base class takes the
        // line down.
        m_gateway.reset();
        m_peer.reset();
        SerialLineFixture::TearDown();
    }
    // Everything the device received since the last look.
    std::string sent(std::size_t atLeast)
    {
        // The transcript grows over the whole test, so the length asked for counts from its start:
        // after 30 characters seen, a request of 25 asks for 55.
        const std::string all = m_peer->transcriptOf(m_seen + atLeast);
        std::string fresh = all.substr(m_seen);
        // Moves past everything handed out, including characters beyond the number asked for, so
        // nothing is reported twice.
        m_seen = all.size();
        return fresh;
    }

    std::unique_ptr<ScriptedPeerC> m_peer;
    std::unique_ptr<Gateway> m_gateway;
    EventWatchC m_events;
    std::size_t m_seen = 0;
};

// One request, the device's replies to it and the result the gateway should draw from them.
struct RequestCaseT {
    const char* name;
    std::string request; // the sentence between "$" and "*"
    std::vector<std::string> replies;
    std::function<long(Gateway&)> operation;
    long result;
};

// An RC_OK needs a reply of the command's own type with the expected content. An ACK for another
// command, a NAK or a wrong echo gives RC_NOTOK, and a reply of UNKNOWN gives RC_NA.
TEST_F(RelaygateTest, RequestsAreExactSentencesAndRepliesAreJudged)
{
    // Filled by the successful queries and checked after the loop. The failing cases write to
    // locals of their own, so they cannot disturb these values.
    Gateway::ProfileEntryT profile{};
    unsigned char strength = 0, quality = 0, rate = 0, account = 0;
    unsigned long units = 0, time = 0;
    char service[21] = {}, provider[21] = {}, name[21] = {};
    char id[17] = {}, version[12] = {}, date[11] = {}, serial[8] = {};
    Gateway::eInputMedium medium{};
    const std::vector<RequestCaseT> cases = {
        {"phone number right-aligned in 20 characters", "PZRGRG,S,00,DTL,         01234567890",
         {reply("DTL", "ACK")}, [](Gateway& g) { return g.setPhoneNumber("01234567890"); }, CPI::RC_OK},
        {"server address", "PZRGRG,S,00,DIP,            10.0.0.1", {reply("DIP", "ACK")},
         [](Gateway& g) { return g.setServerAdress("10.0.0.1"); }, CPI::RC_OK},
        {"an ACK of another command", "PZRGRG,S,00,DST,12", {reply("DFQ", "ACK")},
         [](Gateway& g) { return g.setStation(12); }, CPI::RC_NOTOK},
        {"power as one digit", "PZRGRG,S,00,PWR,1", {reply("PWR", "ACK")},
         [](Gateway& g) { return g.setCommandPower(static_cast<Gateway::ePowerState>(1)); }, CPI::RC_OK},
        {"FKP on", "PZRGRG,S,00,FKP,1", {reply("FKP", "ACK")}, [](Gateway& g) { return g.enableFkp(true); },
         CPI::RC_OK},
        {"frequency refused", "PZRGRG,S,00,DFQ,438.1250", {reply("DFQ", "NAK,3")},
         [](Gateway& g) { return g.setFrequency(438.125); }, CPI::RC_NOTOK},
        {"the profile in use: empty parameter", "PZRGRG,Q,00,PNM,", {reply("PNM", "3,Base Net")},
         [&](Gateway& g) { return g.getProfile(100, profile); }, CPI::RC_OK},
        {"an unknown profile", "PZRGRG,Q,00,PNM,7", {reply("PNM", "7,UNKNOWN")},
         [](Gateway& g) {
             Gateway::ProfileEntryT unused{};
             return g.getProfile(7, unused);
         },
         CPI::RC_NA},
        {"a profile echoed", "PZRGRG,S,00,PRO,4", {reply("PRO", "4")}, [](Gateway& g) { return g.setProfile(4); },
         CPI::RC_OK},
        {"a profile not echoed", "PZRGRG,S,00,PRO,5", {reply("PRO", "4")}, [](Gateway& g) { return g.setProfile(5); },
         CPI::RC_NOTOK},
        {"signal strength", "PZRGRG,Q,00,ASS", {reply("ASS", "23,4")},
         [&](Gateway& g) { return g.getSignalStrength(strength, quality); }, CPI::RC_OK},
        {"error rate", "PZRGRG,Q,00,AER", {reply("AER", "5")}, [&](Gateway& g) { return g.getCurrentErrorRate(rate); },
         CPI::RC_OK},
        {"input medium", "PZRGRG,Q,00,AIP", {reply("AIP", "4")}, [&](Gateway& g) { return g.getInputMedium(medium); },
         CPI::RC_OK},
        {"an input medium the device does not have", "PZRGRG,Q,00,AIP", {reply("AIP", "3")},
         [](Gateway& g) {
             Gateway::eInputMedium unused{};
             return g.getInputMedium(unused);
         },
         CPI::RC_NOTOK},
        {"account status", "PZRGRG,Q,00,AAC", {reply("AAC", "2,150,3600,Premium")},
         [&](Gateway& g) { return g.getCurrentUsedAccountStatus(account, units, time, service); }, CPI::RC_OK},
        {"account unknown", "PZRGRG,Q,00,AAC", {reply("AAC", "UNKNOWN")},
         [&](Gateway& g) {
             unsigned char a = 0;
             unsigned long u = 0, t = 0;
             char s[21];
             return g.getCurrentUsedAccountStatus(a, u, t, s);
         },
         CPI::RC_NA},
        {"account provider", "PZRGRG,Q,00,ACC,2", {reply("ACC", "2,NetCo,Base")},
         [&](Gateway& g) { return g.getAccountProvider(2, provider, name); }, CPI::RC_OK},
        {"device status with its serial number", "PZRGRG,Q,00,SID", {reply("SID", "RG100,1.02,2026-01-05,123456")},
         [&](Gateway& g) { return g.getRelaygateStatus(id, version, date, serial); }, CPI::RC_OK},
        {"device status without a field", "PZRGRG,Q,00,SID", {reply("SID", "RG100,1.02")},
         [](Gateway& g) {
             char a[17], b[12], c[11], d[8];
             return g.getRelaygateStatus(a, b, c, d);
         },
         CPI::RC_NOTOK},
    };
    for (const RequestCaseT& c : cases) {
        SCOPED_TRACE(c.name);
        // The script has to be in place before the operation sends its request.
        m_peer->answer(sentence(c.request), c.replies);
        EXPECT_EQ(c.result, c.operation(*m_gateway));
        // An exact comparison, so a repeated request would fail it as well.
        EXPECT_EQ(sentence(c.request), sent(sentence(c.request).size()));
    }
    EXPECT_EQ(3, profile.profileNumber);
    EXPECT_STREQ("Base Net", profile.name);
    EXPECT_EQ(23, strength);
    EXPECT_EQ(4, quality);
    EXPECT_EQ(5, rate);
    EXPECT_EQ(4, static_cast<int>(medium));
    EXPECT_EQ(2, account);
    EXPECT_EQ(150u, units);
    EXPECT_EQ(3600u, time);
    EXPECT_STREQ("Premium", service);
    EXPECT_STREQ("NetCo", provider);
    EXPECT_STREQ("Base", name);
    EXPECT_STREQ("RG100", id);
    EXPECT_STREQ("123456", serial);
    // The NAK's reason sits in the top byte and the refused command's three letters below it: 3,
    // 'D', 'F', 'Q' give 0x03444651.
    const unsigned long nak = (3ul << 24) + ('D' << 16) + ('F' << 8) + 'Q';
    const std::vector<EventT> events = m_events.events();
    // Looked up without waiting: these events belong to requests that returned several cases ago.
    EXPECT_NE(events.end(), std::find(events.begin(), events.end(), EventT{Gateway::EVENT_NAK, nak}));
    EXPECT_NE(events.end(), std::find(events.begin(), events.end(), EventT{Gateway::EVENT_PROFILE_SET, PORT_NO}));
}

TEST_F(RelaygateTest, BrokenRepliesAndUnfitTextsAreRejectedCleanly)
{
    // One query serves all the broken replies, so the cases differ in the answer alone.
    const std::string query = sentence("PZRGRG,Q,00,PNM,7");
    std::string wrongChecksum = reply("PNM", "7,Base");
    // The sentence ends in two checksum digits, CR and LF, so the third character from the end is
    // the last digit. Flipping its lowest bit turns a '4' into a '5'.
    wrongChecksum[wrongChecksum.size() - 3] ^= 1;
    // Apart from the first, these carry a correct checksum and have to be refused for their
    // content. The long body is "7," and 98 letters, 100 characters in all.
    const std::vector<std::pair<const char*, std::string>> replies = {
        {"wrong checksum", wrongChecksum},
        {"no body at all", sentence("PZRGRG,R,00,PNM")},
        {"no type", sentence("PZRGRG,R,00")},
        {"a number without its name", reply("PNM", "7")},
        {"a body of 100 characters", reply("PNM", "7," + std::string(98, 'n'))},
        {"another sentence", sentence("GPGGA,1,2,3")},
    };
    for (const auto& [name, answer] : replies) {
        SCOPED_TRACE(name);
        m_peer->answer(query, {answer});
        Gateway::ProfileEntryT entry{};
        EXPECT_EQ(CPI::RC_NOTOK, m_gateway->getProfile(7, entry));
        // A rejected reply leaves no part of a name behind.
        EXPECT_EQ(0, entry.name[0]);
        EXPECT_EQ(query, sent(query.size()));
    }
    // Texts that would end their field or the sentence never go out.
    EXPECT_EQ(CPI::RC_IVPARAM, m_gateway->setPhoneNumber("0800*12"));
    // A comma would start a new field. In the same way "*" would begin the checksum, and CR LF
    // would end the sentence and let a second one follow.
    EXPECT_EQ(CPI::RC_IVPARAM, m_gateway->setServerAdress("a,b"));
    EXPECT_EQ(CPI::RC_IVPARAM, m_gateway->setPhoneNumber("08\r\n$PZRGRG,S,00,PWR,0"));
    // 120 digits do not fit the field of 20 characters.
    EXPECT_EQ(CPI::RC_IVPARAM, m_gateway->setPhoneNumber(std::string(120, '1').c_str()));
    // The next request is the first thing on the line after them.
    m_peer->answer(sentence("PZRGRG,S,00,FKP,0"), {reply("FKP", "ACK")});
    EXPECT_EQ(CPI::RC_OK, m_gateway->enableFkp(false));
    // sent() returns everything since the last look, so any refused text that had gone out would
    // stand before this request.
    EXPECT_EQ(sentence("PZRGRG,S,00,FKP,0"), sent(sentence("PZRGRG,S,00,FKP,0").size()));
}

// The connected and data flow flags change with the device's reply, not with the sending of the
// request.
TEST_F(RelaygateTest, AConnectCountsOnlyOnceTheDeviceConfirmsIt)
{
    // Value 2 switches the data flow on; 0, used further down, switches it off.
    const std::string start = sentence("PZRGRG,S,00,DEC,2");
    // No answer: not connected, no data flow; event 25 all the same.
    EXPECT_EQ(CPI::RC_NOTOK, m_gateway->connect());
    EXPECT_FALSE(m_gateway->isGsmConnected());
    EXPECT_FALSE(m_gateway->isDataFlowOn());
    // The event tells that the mode was requested, not that the device agreed, so a listener has
    // to ask for the state.
    EXPECT_TRUE(m_events.waitFor({Gateway::EVENT_DECODE_MODE_SET, PORT_NO}));
    EXPECT_EQ(start, sent(start.size()));

    // A refused target: the data flow is not asked for.
    m_peer->answer(sentence("PZRGRG,S,00,DTL,             0800123"), {reply("DTL", "NAK,1")});
    EXPECT_EQ(CPI::RC_NOTOK, m_gateway->connect("0800123"));
    const std::string target = sentence("PZRGRG,S,00,DTL,             0800123");
    // The target sentence is all that went out: the start request does not follow a refused
    // target.
    EXPECT_EQ(target, sent(target.size()));

    // Confirmed by the device's echo.
    m_peer->answer(sentence("PZRGRG,S,00,DST,17"), {reply("DST", "ACK")});
    m_peer->answer(start, {reply("DEC", "2")});
    // The cast picks the overload for a station number, which sends DST where the text overload
    // above sends DTL.
    EXPECT_EQ(CPI::RC_OK, m_gateway->connect(static_cast<unsigned short>(17)));
    EXPECT_TRUE(m_gateway->isGsmConnected());
    EXPECT_TRUE(m_gateway->isDataFlowOn());
    // The order matters: the station is set and acknowledged before the data flow is started.
    EXPECT_EQ(sentence("PZRGRG,S,00,DST,17") + start, sent(start.size() + sentence("PZRGRG,S,00,DST,17").size()));

    // A refused stop changes nothing; a confirmed one stops.
    const std::string stop = sentence("PZRGRG,S,00,DEC,0");
    // The two replies serve the two disconnect calls in turn: first a refusal, then the echo of 0.
    m_peer->answer(stop, {reply("DEC", "NAK,2"), reply("DEC", "0")});
    EXPECT_EQ(CPI::RC_NOTOK, m_gateway->disconnect());
    EXPECT_TRUE(m_gateway->isDataFlowOn());
    EXPECT_EQ(CPI::RC_OK, m_gateway->disconnect());
    EXPECT_FALSE(m_gateway->isGsmConnected());
    EXPECT_FALSE(m_gateway->isDataFlowOn());
}

// A list entry gives its position, the total, the profile number and the name. The list is
// complete when the position reaches the total, here 3 of 3.
TEST_F(RelaygateTest, AListCollectsItsEntriesUpToTheLast)
{
    m_peer->answer(sentence("PZRGRG,L,00,PNM,0"),
                   {reply("PNM", "LIST,1,3,0,Base") + reply("PNM", "LIST,2,3,1,UNKNOWN") +
                    reply("PNM", "LIST,3,3,2,Rover")});
    std::vector<Gateway::ProfileEntryT> profiles;
    // An ASSERT, as is the size check after it, because the entries are accessed by index below.
    ASSERT_EQ(CPI::RC_OK, m_gateway->getProfileList(0, profiles));
    // Three entries came, but the one named UNKNOWN is an unused place and is left out.
    ASSERT_EQ(2u, profiles.size());
    EXPECT_EQ(0, profiles[0].profileNumber);
    EXPECT_STREQ("Base", profiles[0].name);
    EXPECT_EQ(2, profiles[1].profileNumber);
    EXPECT_STREQ("Rover", profiles[1].name);

    // A list entry that does not read as one ends the list.
    m_peer->answer(sentence("PZRGRG,L,00,PNM,0"), {reply("PNM", "1,Base")});
    // The reply has a correct checksum but lacks the LIST field, so it counts as a failure.
    EXPECT_EQ(CPI::RC_NOTOK, m_gateway->getProfileList(0, profiles));
    // The vector still held the two profiles of the first call; a failed call does not leave old
    // entries in it.
    EXPECT_TRUE(profiles.empty());
}

// Here the device speaks unasked: the sentences arrive without a request, and the gateway has to
// pick them up by itself.
TEST_F(RelaygateTest, StatusSentencesAreKeptAndAnnounced)
{
    m_peer->send(status("3,,"));
    m_peer->send(status("3,,"));
    m_peer->send(status("4,,"));
    // The disconnect is the last of the three sentences, so once it is seen the earlier ones have
    // been handled and the whole list can be compared.
    ASSERT_TRUE(m_events.waitFor({Gateway::EVENT_DISCONNECTED, PORT_NO}));
    EXPECT_EQ((std::vector<EventT>{{Gateway::EVENT_CONNECTED, PORT_NO}, {Gateway::EVENT_DISCONNECTED, PORT_NO}}),
              m_events.events())
        << "a connect and a disconnect are announced once each";

    // Two sentences in one piece are both handled at once.
    m_events.clear();
    // Sent as a single text, so the second sentence is found only if reading goes on after the
    // first.
    m_peer->send(status("1,,") + status("6,,"));
    EXPECT_TRUE(m_events.waitFor({Gateway::EVENT_STATUS_1, PORT_NO}));
    EXPECT_TRUE(m_events.waitFor({Gateway::EVENT_STATUS_6, PORT_NO}));

    // Texts are kept (a server address to 20 characters); unknown codes
    // carry their code.
    char text[CDV_COM_RGW_TEXTPARAM_LEN] = {};
    // No status has brought a server address yet, which is RC_NA rather than an empty text.
    EXPECT_EQ(CPI::RC_NA, m_gateway->getCurrentServerAdress(text));
    m_peer->send(status("18,abcdefghijklmnopqrstuvwxy,") + status("17,0800123,") + status("30,odd,"));
    // The sentence with code 30 comes last, so after its event the address and the phone number
    // are in place too.
    ASSERT_TRUE(m_events.waitFor({Gateway::EVENT_UNKNOWN_STATUS, 30}));
    ASSERT_EQ(CPI::RC_OK, m_gateway->getCurrentServerAdress(text));
    // 25 letters were sent, 'a' to 'y'; the first 20 end at 't'.
    EXPECT_STREQ("abcdefghijklmnopqrst", text);
    ASSERT_EQ(CPI::RC_OK, m_gateway->getCurrentPhoneNumber(text));
    EXPECT_STREQ("0800123", text);
    ASSERT_EQ(CPI::RC_OK, m_gateway->getUnknownMessage(text));
    EXPECT_STREQ("odd", text);

    // Correction data on the same line do not hide later statuses.
    std::string correction(600, '\xD3');
    // 600 bytes without a "$" come first, and two more stand between the statuses. Both sentences
    // have to be found in spite of them.
    m_peer->send(correction + status("14,,") + "\x01\x02" + status("21,,"));
    ASSERT_TRUE(m_events.waitFor({Gateway::EVENT_GSM_CONNECTED, PORT_NO}));
    EXPECT_FALSE(m_gateway->isFKPApplied());
    EXPECT_TRUE(m_gateway->isGsmConnected());
    m_peer->send(status("15,,") + status("16,42 left,"));
    // The event's parameter is the number at the start of the text: "42 left" gives 42. Status 15
    // was sent ahead of it, so it has been handled by then.
    ASSERT_TRUE(m_events.waitFor({Gateway::EVENT_STATUS_16, 42}));
    EXPECT_TRUE(m_gateway->isFKPApplied());
}

TEST_F(RelaygateTest, AStatusDuringARequestIsKeptAndTheRequestGoesOn)
{
    // The status comes ahead of the reply in the same piece. The request has to pass over it and
    // go on waiting for its own type, AER.
    m_peer->answer(sentence("PZRGRG,Q,00,AER"), {status("17,0800999,") + reply("AER", "9")});
    unsigned char rate = 0;
    EXPECT_EQ(CPI::RC_OK, m_gateway->getCurrentErrorRate(rate));
    EXPECT_EQ(9, rate);
    // The status met during the request is announced and kept just like one that arrives while the
    // line is idle.
    EXPECT_TRUE(m_events.waitFor({Gateway::EVENT_PHONE_NUMBER, PORT_NO}));
    char number[CDV_COM_RGW_TEXTPARAM_LEN] = {};
    ASSERT_EQ(CPI::RC_OK, m_gateway->getCurrentPhoneNumber(number));
    EXPECT_STREQ("0800999", number);
}

// Checks the controller's own wrapping against the helper of this test, which computes the
// checksum separately.
TEST(RelaygateSentenceTest, WrappingAppendsTheChecksumAndTheLineEnd)
{
    // The wrapping works in place, so the buffer needs room for five more characters than the text
    // holds.
    char text[64] = "$PZRGRG,S,00,PWR,1";
    const unsigned short length = RelaygateNmeaProcC::WrapNmeaMessage(text, 18);
    // 18 characters plus "*", two checksum digits, CR and LF make 23.
    EXPECT_EQ(23, length);
    EXPECT_EQ(sentence("PZRGRG,S,00,PWR,1"), std::string(text, length));
}

} // namespace
} // namespace CDV::COM::TEST
