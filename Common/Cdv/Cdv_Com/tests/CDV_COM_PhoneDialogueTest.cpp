/*
 * Drives the phone classes against a scripted handset and checks both ends of the line: the exact
 * commands that arrive there and the codes and texts the callers get back. A test scripts the
 * replies first, then makes its phone, because an initialising phone asks questions as soon as it
 * is started. Command texts are tried on an unstarted phone, while queries, user commands and
 * settings need one that has reached READY. Many checks take the length of the handset's command
 * record before a call and compare what was added, so the order of the calls within a test
 * matters.
 */
#include "Cdv/Cdv_Com/tests/PhoneFixture.h"

#include <filesystem>
#include <functional>

namespace CDV::COM::TEST {

namespace {

using P = PhoneBaseC;

class PhoneDialogueTest : public PhoneFixture {
protected:
    // The commands the handset received since `first`.
    static std::vector<std::string> since(ScriptedModemC& peer, std::size_t first)
    {
        // One copy serves both iterators. Two calls of commands() would give iterators into
        // different vectors, and the record may grow between them.
        const std::vector<std::string> all = peer.commands();
        // A start beyond the end is cut back to the end, which gives an empty list instead of an
        // invalid iterator.
        return std::vector<std::string>(all.begin() + static_cast<long>(std::min(first, all.size())), all.end());
    }
};

// The command language on a phone that is not started (nothing else talks
// to the handset): what each text sends and what it returns.
TEST_F(PhoneDialogueTest, CommandTextsSendTheirCommandsWithTheirInsertsAndJudgeTheReplies)
{
    // Each reply is tied to the full command with its carriage return, so an insert filled in
    // wrongly finds no reply. The bare +++ is left without one on purpose, for the silent case.
    ScriptedModemC peer(m_pty);
    peer.answer("AT+++X\r", {OK});
    peer.answer("ATA\r", {"\r\nERROR\r\n"});
    peer.answer("ATB\r", {OK});
    peer.answer("ATC\r", {"\r\nALERTING\r\n"});
    peer.answer("ATD\r", {"\r\nNO DIAL TONE\r\n"});
    peer.answer("ATE\r", {"\r\nNO DIALTONE\r\n"});
    peer.answer("AT+CBST=79,0,1\r", {OK});
    peer.answer("AT+CBST=,0,\r", {OK});
    peer.answer(std::string("ATD") + STATION_NUMBER + "\r", {"\r\nBUSY\r\n"});
    peer.answer("AT+CGDCONT=1,\"IP\",\"\"\r", {OK});
    PhoneBaseC& phone = makePhone();

    // One row of the table: the text handed to the phone, the commands expected on the line, the
    // expected return code and an optional setting made beforehand.
    struct CaseT {
        const char* text;
        std::vector<std::string> sent;
        long result;
        std::function<void()> before;
    };
    // The rows share one phone, so a setting made by one row holds for the later ones. With speed
    // 19200 the text AT+CBST=^s,0,^c^m goes out as AT+CBST=79,0,1 and a carriage return, which
    // also shows that inserts may be written in small letters.
    const CaseT cases[] = {
        {"AT^+++X^M", {"AT+++X\r"}, 0, {}},
        {"ATB^MATB", {"ATB\r"}, 0, {}}, // nothing after the last ^M is sent
        {"ATA^MATB^M", {"ATA\r", "ATB\r"}, 0, {}}, // an error reply does not stop a text
        {"ATC^M", {"ATC\r"}, P::RC_PHONE_ERROR, {}},
        {"ATD^M", {"ATD\r"}, P::RC_PHONE_NO_DIALTONE, {}},
        {"ATE^M", {"ATE\r"}, P::RC_PHONE_NO_DIALTONE, {}},
        {"AT+CBST=^s,0,^c^m", {"AT+CBST=79,0,1\r"}, 0, [&] { phone.setSpeedValue(19200); }},
        {"AT+CBST=^S,0,^C^M",
         {"AT+CBST=,0,\r"},
         0,
         [&] {
             // Without a speed and a connection element both inserts become empty, but the commas
             // around them stay: AT+CBST=,0, is what must arrive.
             phone.setSpeedValue(P::NO_SPEED);
             phone.setConnectionElement(P::CE_NONE);
         }},
        {"ATD^#^M", {std::string("ATD") + STATION_NUMBER + "\r"}, P::RC_PHONE_BUSY, {}},
        {"AT+CGDCONT=1,\"IP\",\"^N\"^M", {"AT+CGDCONT=1,\"IP\",\"\"\r"}, 0, {}}, // no APN: sent without
        {"+++", {"+++", "+++"}, P::RC_PHONE_ERROR, {}},                         // silence: sent twice
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.text);
        // Rows without a setting hold an empty std::function, and calling that would throw.
        if (c.before) {
            c.before();
        }
        // Counted after the row's setting, so that only commands of the text itself are compared.
        const std::size_t first = peer.commands().size();
        // The unanswered +++ has to run into its time-out, so it gets a short one. The other rows
        // are ended by their reply and can afford the long bound, which only matters if something
        // hangs.
        const long bound = std::string(c.text) == "+++" ? 300 : TestSupport::HANG_BOUND_MS;
        EXPECT_EQ(c.result, phone.doAtCommandSequence(c.text, bound));
        // A command nothing answers may still be on the line when its time-out ends.
        EXPECT_TRUE(TestSupport::eventually([&] { return peer.commands().size() >= first + c.sent.size(); }));
        // The wait above ends at the expected number or more; this comparison also catches a
        // surplus command that has arrived by then, a wrong order and a wrong text.
        EXPECT_EQ(c.sent, since(peer, first));
    }
    // The list covers the whole table: the missing APN is the one thing told to observers, and the
    // rows that return an error add no event.
    EXPECT_EQ((std::vector<long>{P::RC_PHONE_APN_MISSING}), m_events.codes()) << "reported forced";
}

// The phone's queries and its initialisation wait 500 ms for each answer,
// less than a loaded machine may take to carry one across the line: in the
// tests below they wait on the manual clock, where an answer ends them.
TEST_F(PhoneDialogueTest, QueriesAndUserCommandsAnswerTextsAndAreRefusedInDataMode)
{
    // Set up before the phone starts, so that the initialisation already waits on the manual
    // clock.
    const BSS::TSK::TEST::ManualAnswerWaitsC answerWaits;
    ScriptedModemC peer(m_pty);
    answerAsReadyGsm(peer);
    // The reply has two blanks after the prefix and one at the end. The query returns "Maker Inc"
    // without them; with the prefix not expected, it returns "+CGMI:  Maker Inc", where the inner
    // blanks stay and the last one still goes.
    peer.answer("AT+CGMI\r", {"\r\n+CGMI:  Maker Inc \r\n\r\nOK\r\n"});
    // The error makes the version query go on to its second command, AT+GMR, whose answer it then
    // returns.
    peer.answer("AT+CGMR\r", {"\r\nERROR\r\n"});
    peer.answer("AT+GMR\r", {"\r\n+GMR: 1.2.3\r\n\r\nOK\r\n"});
    peer.answer("AT+GSN\r", {"\r\n350123451234560\r\n\r\nOK\r\n"});
    peer.answer("AT+CIMI\r", {"\r\n 262011234567890\r\n\r\nOK\r\n"});
    // The replies are used in turn: the first names the operator by number, the second by name, as
    // after the switch with AT+COPS=3,0.
    peer.answer("AT+COPS?\r", {"\r\n+COPS: 0,2,\"26201\"\r\n\r\nOK\r\n", "\r\n+COPS: 0,0,\"Operator\"\r\n\r\nOK\r\n"});
    peer.answer("AT+COPS=3,0\r", {OK});
    peer.answer("AT+CSQ\r", {"\r\n+CSQ: 17,99\r\n\r\nOK\r\n"});
    peer.answer("ATI\r", {"\r\nModel X\r\n\r\nOK\r\n"});
    peer.answer("AT&V\r", {OK});
    peer.answer("AT+FAIL\r", {"\r\nERROR\r\n"});
    peer.answer(std::string("ATD") + STATION_NUMBER + "\r", {"\r\nCONNECT\r\n"});
    PhoneBaseC& phone = makePhone();
    start();
    ASSERT_TRUE(waitForState(CDDeviceBaseC::READY));

    // All queries write into this one buffer, so each must replace the text of the one before. The
    // operator query without a name has to empty it, or the SIM identity would still be there.
    char text[64] = "unchanged";
    struct QueryT {
        const char* what;
        std::function<long()> ask;
        long result;
        const char* text;
    };
    // The order counts for the two operator queries, as the first causes the switch to names that
    // the second relies on. The three-byte rows show the cut with room for the terminator: "OK"
    // just fits, "ERROR" becomes "ER", and the return code is unaffected.
    const QueryT queries[] = {
        {"maker after its prefix", [&] { return phone.getTAManufacturer(text, sizeof text); }, 0, "Maker Inc"},
        {"maker with its prefix",
         [&] {
             phone.setExpectPrefix(false);
             const long rc = phone.getTAManufacturer(text, sizeof text);
             // Put back before returning, because the later rows expect their prefixes to be
             // removed.
             phone.setExpectPrefix(true);
             return rc;
         },
         0,
         "+CGMI:  Maker Inc"},
        {"version from the second command", [&] { return phone.getTAVersion(text, sizeof text); }, 0, "1.2.3"},
        {"serial number", [&] { return phone.getTANr(text, sizeof text); }, 0, "350123451234560"},
        {"SIM identity", [&] { return phone.getTASimNr(text, sizeof text); }, 0, "262011234567890"},
        {"numeric operator: switched to names, no name yet",
         [&] { return phone.getTANetOperator(text, sizeof text); }, 0, ""},
        {"operator by name", [&] { return phone.getTANetOperator(text, sizeof text); }, 0, "Operator"},
        {"user command", [&] { return phone.sendUserCommand(const_cast<char*>("ATI"), 0, text, sizeof text, false); },
         0, "Model X"},
        {"user command without information",
         [&] { return phone.sendUserCommand(const_cast<char*>("AT&V^M"), 0, text, sizeof text, false); }, 0, "OK"},
        {"user command into three bytes",
         [&] { return phone.sendUserCommand(const_cast<char*>("AT&V"), 0, text, 3, false); }, 0, "OK"},
        {"failed user command into three bytes",
         [&] { return phone.sendUserCommand(const_cast<char*>("AT+FAIL"), 0, text, 3, false); }, P::RC_PHONE_ERROR,
         "ER"},
    };
    for (const QueryT& query : queries) {
        SCOPED_TRACE(query.what);
        EXPECT_EQ(query.result, query.ask());
        EXPECT_STREQ(query.text, text);
    }
    // The second operator query gets a name and therefore does not switch the format again.
    EXPECT_EQ(1, peer.count("AT+COPS=3,0\r"));
    EXPECT_EQ(2, peer.count("AT&V\r")) << "a user command without ^M gets one";
    unsigned short rssi = 0;
    unsigned short ber = 0;
    EXPECT_EQ(0, phone.getTASignalQuality(rssi, ber));
    EXPECT_EQ(17, rssi);
    EXPECT_EQ(99, ber);

    char version[16] = {};
    char netOperator[16] = {};
    // Cleared so that the values of the query above cannot satisfy the checks on getStatus.
    rssi = ber = 0;
    EXPECT_EQ(0, phone.getStatus(version, sizeof version, netOperator, sizeof netOperator, rssi, ber))
        << "the registration's answer";
    EXPECT_STREQ("1.2.3", version);
    EXPECT_STREQ("Operator", netOperator);
    EXPECT_EQ(17, rssi);

    ASSERT_EQ(CPI::RC_OK, phone.connect());
    ASSERT_TRUE(waitForState(CDDeviceBaseC::DATAMODE));
    EXPECT_EQ(P::RC_PHONE_ERROR, phone.getStatus(version, sizeof version, netOperator, sizeof netOperator, rssi, ber));
    // Taken after getStatus, so the final comparison covers just the three refused calls below.
    const std::size_t asked = peer.commands().size();
    EXPECT_EQ(P::RC_PHONE_NOT_READY, phone.getTAManufacturer(text, sizeof text));
    EXPECT_EQ(P::RC_PHONE_NOT_READY, phone.getTASignalQuality(rssi, ber));
    // A user command is refused with another code than the queries, and it also writes "ERROR"
    // into the caller's buffer.
    EXPECT_EQ(P::RC_PHONE_NOT_INIT, phone.sendUserCommand(const_cast<char*>("ATI"), 0, text, sizeof text, false));
    EXPECT_STREQ("ERROR", text);
    EXPECT_EQ(asked, peer.commands().size()) << "nothing is asked in data mode";
}

// The GSM codes that change a PIN or unblock it with the PUK, sent as user
// commands to a handset that echoes: no trace channel and no console line
// shows the codes, while the commands themselves reach the handset whole.
TEST_F(PhoneDialogueTest, PinAndPukCodeSequencesAreNeverShown)
{
    const BSS::TSK::TEST::ManualAnswerWaitsC answerWaits;
    // With the echo on, the codes also come back to the phone, so received text has to be masked
    // as well as sent text.
    ScriptedModemC peer(m_pty, true);
    answerAsReadyGsm(peer);
    peer.answer("AT+CPIN?\r", {"\r\n+CPIN: READY\r\n\r\nOK\r\n"});
    peer.answer("AT+CREG?\r", {"\r\n+CREG: 0,1\r\n\r\nOK\r\n"});
    // Each sequence carries the old PIN or the PUK, then the new PIN twice. All of these digits
    // must stay hidden.
    const std::string sequences[] = {"ATD**04*2468*1357*1357#", "ATD**042*9753*8642*8642#",
                                     "ATD**05*31415926*7531*7531#"};
    for (const std::string& sequence : sequences) {
        peer.answer(sequence + "\r", {OK});
    }
    const std::string devices = m_dir.slashed() + "devtrc.log";
    const std::string blue = m_dir.slashed() + "bluetrc.log";
    BSS::DBG::DbgLogMgrC::addFile("devtrc", devices.c_str());
    BSS::DBG::DbgLogMgrC::addFile("bluetrc", blue.c_str());
    PhoneBaseC& phone = makePhone();
    phone.setDebugLevel(0xFF);
    start();
    ASSERT_TRUE(waitForState(CDDeviceBaseC::READY));

    testing::internal::CaptureStdout();
    char text[64] = {};
    // The results are kept and checked after the capture ends, since a failure message printed
    // meanwhile would land in the captured text.
    std::vector<long> results;
    for (const std::string& sequence : sequences) {
        results.push_back(phone.sendUserCommand(const_cast<char*>(sequence.c_str()), 0, text, sizeof text, false));
    }
    const std::string console = testing::internal::GetCapturedStdout();
    BSS::DBG::DbgLogMgrC::removeFile("devtrc");
    BSS::DBG::DbgLogMgrC::removeFile("bluetrc");
    EXPECT_EQ((std::vector<long>{0, 0, 0}), results);
    for (const std::string& sequence : sequences) {
        EXPECT_EQ(1, peer.count(sequence + "\r"));
    }
    // The second log is read only if it exists; a channel that wrote nothing need not have left a
    // file.
    const std::string traced = trace() + TestSupport::readText(devices) +
                               (std::filesystem::exists(blue) ? TestSupport::readText(blue) : std::string());
    for (const char* code : {"2468", "1357", "9753", "8642", "31415926", "7531"}) {
        EXPECT_EQ(std::string::npos, traced.find(code)) << code << " in\n" << traced;
        EXPECT_EQ(std::string::npos, console.find(code)) << code << " in\n" << console;
    }
    // Proves that the command was traced at all. Without it, the searches above would also pass on
    // an empty trace.
    EXPECT_NE(std::string::npos, traced.find("ATD**05*(secret)")) << traced;
}

class UsPhoneTest : public PhoneFixture {
protected:
    static void answerAsUsHandset(ScriptedModemC& peer)
    {
        for (const char* command : {"AT\r", "AT&FE0Q0V1X4S0=1\r", "AT*ECTS=4,4,4,4\r", "AT*ECTS=4,2,4,4\r",
                                    "AT+FLO=2\r", "AT+COS=4,1,2,0\r", "AT+CTA=1,1,2,0\r", "AT+CPIN=5678\r"}) {
            peer.answer(command, {OK});
        }
        // The first answer makes the phone send its PIN, the second does not. The second is met
        // when a restarted phone asks again.
        peer.answer("AT+CPIN?\r", {"\r\n+CPIN: 39\r\n\r\nOK\r\n", "\r\n+CPIN: 30\r\n\r\nOK\r\n"});
        peer.answer("AT*NSERV?\r", {"\r\n*NSERV: Home\r\n\r\nOK\r\n"});
    }
};

TEST_F(UsPhoneTest, TheUsPhoneInitialisesWithItsClassesUnlocksItsLockAndTakesItsSettings)
{
    ScriptedModemC peer(m_pty);
    answerAsUsHandset(peer);
    peer.answer("AT*NSID?\r", {"\r\n*NSID: 12345\r\n\r\nOK\r\n"});
    peer.answer("AT+CSQ?\r", {"\r\n+CSQ: 20,3\r\n\r\nOK\r\n"});
    peer.answer("AT*NAKEY=9876543210\r", {OK});
    PhoneUSBaseC& phone = makePhone<PhoneUSBaseC>();
    phone.setPin("5678");
    start();
    ASSERT_TRUE(waitForState(CDDeviceBaseC::READY));
    // The whole list is compared, so the order is checked too: the PIN goes out before the service
    // query, and the two class commands follow that query.
    EXPECT_EQ((std::vector<std::string>{"AT\r", "AT&FE0Q0V1X4S0=1\r", "AT*ECTS=4,4,4,4\r", "AT+FLO=2\r", "AT+CPIN?\r",
                                        "AT+CPIN=5678\r", "AT*NSERV?\r", "AT+COS=4,1,2,0\r", "AT+CTA=1,1,2,0\r"}),
              peer.commands());

    // A new class restarts the phone; the next initialisation sends it, and
    // the unlocked phone is not asked for its code again.
    phone.setAmpsClass(2);
    // The command is awaited before the state, because the phone may still show READY from the
    // first initialisation just after the setting.
    ASSERT_TRUE(peer.waitForCommand("AT*ECTS=4,2,4,4\r"));
    ASSERT_TRUE(waitForState(CDDeviceBaseC::READY));
    EXPECT_EQ(1, peer.count("AT+CPIN=5678\r"));

    char text[32] = {};
    EXPECT_EQ(0, phone.getTASID(text, sizeof text));
    EXPECT_STREQ("12345", text);
    unsigned short rssi = 0;
    unsigned short ber = 0;
    EXPECT_EQ(0, phone.getTASignalQuality(rssi, ber)) << "asked with AT+CSQ?";
    EXPECT_EQ(20, rssi);
    EXPECT_EQ(3, ber);
    EXPECT_EQ(0, phone.setTAAKEY("9876543210"));
    EXPECT_EQ(1, peer.count("AT*NAKEY=9876543210\r"));
    // Taken before the refused values, so that the comparison after them shows that none of the
    // five reached the handset, not even in part.
    const std::size_t sent = peer.commands().size();
    EXPECT_EQ(CPI::RC_IVPARAM, phone.setTASID(std::string(200, '1').c_str())) << "a value that does not fit";
    // The first value would end the command at ^M and dial a number, and the third would do the
    // same with a real carriage return and hang up.
    for (const char* value : {"1^MATD5551234", "1~", "1\rATH", "+++"}) {
        EXPECT_EQ(CPI::RC_IVPARAM, phone.setTAAKEY(value)) << "a value the command language would act on";
    }
    EXPECT_EQ(sent, peer.commands().size());
    const std::string traced = trace();
    EXPECT_NE(std::string::npos, traced.find("phonerequest: AT*NAKEY=(secret)")) << traced;
    EXPECT_EQ(std::string::npos, traced.find("9876543210")) << "the authentication key stays out of the trace";

    struct ServiceT {
        const char* answer;
        long result;
    };
    for (const ServiceT& service : {ServiceT{"Home", 0}, ServiceT{"Roaming", P::RC_PHONE_ROAMING},
                                    ServiceT{"NoService", P::RC_PHONE_NOT_REGISTERED}}) {
        SCOPED_TRACE(service.answer);
        // The reply is scripted anew for each row, and the differing results show that the call
        // asks the handset again instead of returning a saved status.
        peer.answer("AT*NSERV?\r", {std::string("\r\n*NSERV: ") + service.answer + "\r\n\r\nOK\r\n"});
        EXPECT_EQ(service.result, phone.getRegistrationStatus(true));
    }
}

TEST_F(UsPhoneTest, AUsPhoneWithoutServiceOptionWaitsForTheUser)
{
    ScriptedModemC peer(m_pty);
    answerAsUsHandset(peer);
    // Replaces the lock answers scripted by the helper. An answer of neither known form counts as
    // not locked, and the initialisation goes on to the service query.
    peer.answer("AT+CPIN?\r", {"\r\n+CPIN: NO WAY\r\n\r\nOK\r\n"});
    peer.answer("AT*NSERV?\r", {"\r\n*NSERV: NoService\r\n\r\nOK\r\n"});
    peer.answer("AT*NSOC?\r", {"\r\n*NSOC: 0\r\n\r\nOK\r\n"});
    // The returned reference is not needed, as the fixture keeps the phone in m_phone.
    makePhone<PhoneUSBaseC>();
    start();
    ASSERT_TRUE(m_events.waitForCount(2));
    EXPECT_EQ((std::vector<long>{CDDeviceBaseC::INITIALISATION, P::RC_PHONE_NOT_REGISTERED}), m_events.codes());
    EXPECT_EQ(0, peer.count("AT+CPIN=5678\r")) << "an unlocked phone gets no code";
    EXPECT_EQ(CDDeviceBaseC::UNBLOCKED, m_phone->getState()) << "unlocked, not searching";
}

} // namespace
} // namespace CDV::COM::TEST
