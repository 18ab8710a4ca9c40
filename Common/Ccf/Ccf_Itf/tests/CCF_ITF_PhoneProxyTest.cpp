/*
 * Follows phone and Relaygate settings from a stored proxy through activateChanges into the device
 * record, and from there to the fake controller when a device is put on a port. It also checks
 * which answers then come from the controller and which from the stored data, in particular when
 * the controller reports an error. Two tests send commands with SIM codes while a trace file is
 * registered, then read the file to see that the codes are masked. Tests that place a device
 * change and activate the stored proxy before putOnPort, because attaching pushes what is stored
 * by then.
 */
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogMgr.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateProxy.h"
#include "CcfItfTestDoubles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace CCF::ITF;
using namespace CCF::ITF::TEST;

namespace {

using PhoneProxyTest = ProxyFixture;
using RelaygateProxyTest = ProxyFixture;

// Offset of the PIN in a phone record: serial 56, address 50, auto connect
// 3, then the phone block's 0, 5, flags, speed, type, connection element.
constexpr size_t PIN_OFFSET = 56 + 50 + 3 + 2 + 1 + 4 + 2 + 2;

} // namespace

TEST_F(PhoneProxyTest, PinWithoutControllerIsStoredInTheRecord)
{
    connectList();
    DeviceProxyPtrT gsm = stored(u"GSM");
    auto* phone = static_cast<PhoneProxyC*>(gsm.get());
    EXPECT_EQ(CPI::RC_OK, phone->setPin("1234"));
    EXPECT_STREQ("1234", phone->getPin());
    ASSERT_EQ(CPI::RC_OK, gsm->activateChanges());

    CDT::FIL::DeviceHeaderT header;
    // Copies the three letters without a terminator, so what follows them in the name is what
    // DeviceHeaderT itself puts there.
    std::char_traits<char16_t>::copy(header.name, u"GSM", 3);
    CDT::FIL::DeviceT record{};
    ASSERT_EQ(CPI::RC_OK, m_list.getDevice(header, record));
    // Checked before any offset is used: with another length the layout has changed and the bytes
    // below would mean something else.
    ASSERT_EQ(1306, record.data.length);
    // The phone block starts at 56 + 50 + 3 = 109 with its 0, so the 5 is at 110. PIN_OFFSET adds
    // up to 120, and 120 - 10 is that byte.
    EXPECT_EQ(5, record.data.data[PIN_OFFSET - 10]); // the phone block's version
    EXPECT_EQ(std::string("1234"), std::string(reinterpret_cast<char*>(record.data.data + PIN_OFFSET), 4));
    // The PIN is zero-terminated inside its field.
    EXPECT_EQ(0, record.data.data[PIN_OFFSET + 4]);
}

TEST_F(PhoneProxyTest, AttachingPushesEveryPhoneSettingInOrder)
{
    connectList();
    DeviceProxyPtrT proxy = stored(u"Wavecom M1200");
    auto* phone = static_cast<PhoneProxyC*>(proxy.get());
    EXPECT_EQ(phone->setPin("1111"), CPI::RC_OK);
    EXPECT_EQ(phone->setStationName(u"Base"), CPI::RC_OK);
    // Without this the put below would push the record as it was, with neither the PIN nor the
    // station name.
    ASSERT_EQ(CPI::RC_OK, proxy->activateChanges());
    DeviceProxyPtrT onPort = putOnPort(u"Wavecom M1200", 3);
    auto* controller = m_interf->controllerOn<FakePhoneC>(3);
    ASSERT_NE(nullptr, controller);
    // The serial settings come first, as for a plain RS232 device, then the address and the
    // phone's own settings. Empty values such as Apn and Puk are sent too, so whatever the
    // controller held there is replaced.
    const Calls expected = {"local=0",
                            "baud=19200",
                            "parity=0",
                            "odd=0",
                            "bits=8",
                            "stop2=0",
                            "address=",
                            "auto=0",
                            "dcd=1",
                            "CommandDial=ATD^#^M",
                            "CommandEscape=~~~~+++",
                            "CommandHangup=ATH^M",
                            "CommandInit1=AT&FES0=1^MAT&W^M",
                            "CommandInit2=AT+CBST=^S,0,^C^M",
                            "CommandOnline=ATO^M",
                            "connElem=1",
                            "prefix=0",
                            "Apn=",
                            "CommandInit1I=",
                            "CommandInit2I=",
                            "CommandDialI=",
                            "gprs=0",
                            "type=2",
                            "Pin=1111",
                            "Puk=",
                            "UserCommand=",
                            "speed=9600",
                            "noPinOk=1",
                            "station=Base"};
    // Compares the whole list, so a call that is missing, added or moved makes the test fail.
    EXPECT_EQ(expected, controller->calls);

    // With a controller the getters answer its values.
    EXPECT_STREQ("live Pin", static_cast<PhoneProxyC*>(onPort.get())->getPin());
    EXPECT_STREQ("1111", phone->getPin()); // a proxy from before the put is on no port
    // The stored phone type was pushed as 2, yet the answer follows the controller's own type.
    EXPECT_EQ(1007, onPort->getDeviceType()); // the controller says: a plain modem
    EXPECT_EQ(6, onPort->getConnectivityProps());
    // Changing the fake is enough to turn the properties from 6 to 0, so they are asked for anew
    // and not remembered from attaching.
    controller->gprs = true;
    EXPECT_EQ(0, onPort->getConnectivityProps());
}

TEST_F(PhoneProxyTest, UserCommandTraceHidesTheSimCodes)
{
    connectList();
    const std::string trace = m_dir + "phonetrc.txt";
    // Registers the file under a name that removeFile needs again below.
    BSS::DBG::DbgLogMgrC::addFile("phonetrc", trace.c_str());
    DeviceProxyPtrT proxy = stored(u"Siemens M20");
    EXPECT_EQ(static_cast<PhoneProxyC*>(proxy.get())->setPin("9876"), CPI::RC_OK);
    ASSERT_EQ(CPI::RC_OK, proxy->activateChanges());
    DeviceProxyPtrT onPort = putOnPort(u"Siemens M20", 2);
    auto* phone = static_cast<PhoneProxyC*>(onPort.get());

    char command[] = "AT+CPIN=9876";
    char answer[64] = {};
    EXPECT_EQ(CPI::RC_OK, phone->sendUserCommand(command, 0, answer, sizeof answer));
    EXPECT_STREQ("AT+CPIN=9876\r\nOK", answer); // the caller still gets the phone's answer
    // A time-out of 0 leaves the phone its own wait; any other reaches it.
    EXPECT_EQ("user AT+CPIN=9876 wait 0 echo", m_interf->controllerOn<FakePhoneC>(2)->calls.back());
    EXPECT_EQ(CPI::RC_OK, phone->sendUserCommand(command, 60000, answer, sizeof answer));
    EXPECT_EQ("user AT+CPIN=9876 wait 60000 echo", m_interf->controllerOn<FakePhoneC>(2)->calls.back());
    // Done before the file is read, so that logging to it has ended by then.
    BSS::DBG::DbgLogMgrC::removeFile("phonetrc");

    std::ifstream in(trace);
    // The extra parentheses keep this from being parsed as a function declaration; the empty
    // braces give the end iterator.
    const std::string logged((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(std::string::npos, logged.find("phoneProxy.sendUserCommand: command 'AT+CPIN=****' (0)"));
    // No closing quote here, because the logged answer goes on after the masked command.
    EXPECT_NE(std::string::npos, logged.find("phoneProxy.sendUserCommand: answer  'AT+CPIN=****"));
    // The PIN is stored on the device and also typed in the command; neither may leave it in the
    // trace.
    EXPECT_EQ(std::string::npos, logged.find("9876"));
}

TEST_F(PhoneProxyTest, UserCommandTraceHidesCodesTheUserTypes)
{
    connectList();
    const std::string trace = m_dir + "phonetrc.txt";
    BSS::DBG::DbgLogMgrC::addFile("phonetrc", trace.c_str());
    // With no PIN stored there is nothing to compare the text with, so the masking has to
    // recognise the commands themselves.
    DeviceProxyPtrT proxy = putOnPort(u"Siemens M20", 2); // no PIN stored
    auto* phone = static_cast<PhoneProxyC*>(proxy.get());
    // The mask has the length of what it hides, quotes and commas included: for CLCK, 4 + 1 + 1 +
    // 1 + 6 = 13 stars. It covers the whole argument list, starts after the equals sign and ends
    // at a semicolon, so +CSQ stays readable. The command may be in lower case, and a query
    // without a value is logged unchanged.
    const struct {
        std::string command;
        std::string shown;
    } cases[] = {
        {"AT+CPIN=4321", "AT+CPIN=****"},
        {"at+cpin=\"11112222\",\"4321\"", "at+cpin=" + std::string(17, '*')},
        {"AT+CPIN2=5555;+CSQ", "AT+CPIN2=****;+CSQ"},
        {"AT+CPWD=\"SC\",\"4321\",\"8765\"", "AT+CPWD=" + std::string(18, '*')},
        {"AT+CLCK=\"SC\",1,\"4321\"", "AT+CLCK=" + std::string(13, '*')},
        {"AT+CPIN?", "AT+CPIN?"},
    };
    for (const auto& c : cases) {
        // sendUserCommand takes a writable buffer, so it gets a copy and the case stays intact for
        // the checks below.
        std::string command = c.command;
        char answer[64] = {};
        EXPECT_EQ(CPI::RC_OK, phone->sendUserCommand(command.data(), 0, answer, sizeof answer));
    }
    BSS::DBG::DbgLogMgrC::removeFile("phonetrc");

    std::ifstream in(trace);
    const std::string logged((std::istreambuf_iterator<char>(in)), {});
    for (const auto& c : cases) {
        EXPECT_NE(std::string::npos, logged.find("command '" + c.shown + "'")) << c.command;
        EXPECT_NE(std::string::npos, logged.find("answer  '" + c.shown + "\r\nOK'")) << c.command;
    }
    // Looks for the bare digits anywhere in the log, which also catches a code that escaped
    // through some other line.
    for (const char* code : {"4321", "8765", "5555", "11112222"}) {
        EXPECT_EQ(std::string::npos, logged.find(code)) << code;
    }
}

TEST_F(PhoneProxyTest, UsPhoneReportsWhatItsControllerAnswers)
{
    connectList();
    DeviceProxyPtrT proxy = putOnPort(u"TDMA", 1);
    auto* phone = static_cast<PhoneUSProxyC*>(proxy.get());
    auto* controller = m_interf->controllerOn<FakePhoneC>(1);
    ASSERT_NE(nullptr, controller);
    // The three settings of the US phone follow the common ones, so the end of the list is enough
    // here.
    const Calls tail(controller->calls.end() - 3, controller->calls.end());
    EXPECT_EQ((Calls{"burst=4", "amps=4", "tdma800=4"}), tail);

    char buffer[16];
    EXPECT_EQ(CPI::RC_OK, phone->getTAESN(buffer, sizeof buffer));
    EXPECT_STREQ("esn", buffer);
    EXPECT_EQ(CPI::RC_OK, phone->setTAAKEY("12345"));
    // From here on the fake refuses, and the setters and getTAMIN return its error instead of
    // falling back to stored data.
    controller->answer = CPI::RC_NOTOK;
    EXPECT_EQ(CPI::RC_NOTOK, phone->setTASID("77"));
    EXPECT_EQ(CPI::RC_NOTOK, phone->getTAMIN(buffer, sizeof buffer));
    EXPECT_EQ(CPI::RC_NOTOK, phone->setAutoConnect(true));
    // 4 was pushed on attaching, so the 2 is the controller's answer and not the stored class.
    EXPECT_EQ(2, phone->getAmpsClass());

    DeviceProxyPtrT loose(new PhoneUSProxyC(nullptr));
    // With no collection there is no controller to reach, which is answered with RC_NA and not
    // with the RC_NOTOK of a controller that failed.
    EXPECT_EQ(CPI::RC_NA, static_cast<PhoneUSProxyC&>(*loose).setTAAKEY("1"));
    EXPECT_EQ(CPI::RC_NA, static_cast<PhoneUSProxyC&>(*loose).connect());
    EXPECT_FALSE(static_cast<PhoneUSProxyC&>(*loose).isGprsMode());
}

TEST_F(RelaygateProxyTest, AttachingPushesProfileAndTheSelectedValueOnly)
{
    connectList();
    DeviceProxyPtrT proxy = stored(u"Relaygate");
    auto* gateway = static_cast<RelaygateProxyC*>(proxy.get());
    EXPECT_EQ(gateway->setSelection(RelaygateDevDataC::SELECTION_SERVER_ADDRESS), CPI::RC_OK);
    // Stored although the selection names the server address, to show that the number is not what
    // the push ends with.
    EXPECT_EQ(gateway->setPhoneNumber("0041791234567"), CPI::RC_OK);
    EXPECT_EQ(gateway->setServerAdress("gw.example.net"), CPI::RC_OK);
    EXPECT_EQ(gateway->setProfile(3), CPI::RC_OK);
    ASSERT_EQ(CPI::RC_OK, proxy->activateChanges());
    DeviceProxyPtrT onPort = putOnPort(u"Relaygate", 2);
    auto* controller = m_interf->controllerOn<FakeGatewayC>(2);
    ASSERT_NE(nullptr, controller);
    // The end of the list is compared, since the serial settings may come before it; the profile
    // has to precede the selected value.
    const Calls tail(controller->calls.end() - 2, controller->calls.end());
    EXPECT_EQ((Calls{"profile=3", "server=gw.example.net"}), tail);

    auto* live = static_cast<RelaygateProxyC*>(onPort.get());
    EXPECT_EQ(CPI::RC_OK, live->connect());
    EXPECT_EQ("connect server gw.example.net", controller->calls.back());
    controller->answer = CPI::RC_NOTOK;
    EXPECT_EQ(CPI::RC_NOTOK, live->setFrequency(430.5));
    // The refused 430.5 was not kept.
    EXPECT_EQ(0.0, live->getFrequency());
    char number[31] = "unchanged";
    // Unlike getTAMIN of the US phone, this getter falls back to the stored number when the
    // controller fails, and still answers RC_OK.
    EXPECT_EQ(CPI::RC_OK, live->getPhoneNumber(number));
    EXPECT_STREQ("0041791234567", number); // the controller could not say
}

TEST_F(RelaygateProxyTest, UnknownStoredSelectionConnectsPlainly)
{
    connectList();
    CDT::FIL::DeviceHeaderT header;
    std::char_traits<char16_t>::copy(header.name, u"Relaygate", 9);
    CDT::FIL::DeviceT record{};
    ASSERT_EQ(CPI::RC_OK, m_list.getDevice(header, record));
    // 56 bytes of serial settings come first, so this is byte 2 of the gateway's own block. 7
    // matches no selection and is read back as SELECTION_NONE.
    record.data.data[56 + 2] = 7; // the selection byte
    // Has to be written before putOnPort, whose proxy takes its settings from this record.
    ASSERT_EQ(CPI::RC_OK, m_list.insertDevice(record, true));

    DeviceProxyPtrT proxy = putOnPort(u"Relaygate", 0);
    auto* gateway = static_cast<RelaygateProxyC*>(proxy.get());
    EXPECT_EQ(RelaygateDevDataC::SELECTION_NONE, gateway->getSelection());
    EXPECT_EQ(CPI::RC_OK, gateway->connect());
    // With no selection, connect is sent without a number or server address.
    EXPECT_EQ("connect", m_interf->controllerOn<FakeGatewayC>(0)->calls.back());

    DeviceProxyPtrT loose(new RelaygateProxyC(nullptr));
    auto& alone = static_cast<RelaygateProxyC&>(*loose);
    ASSERT_EQ(CPI::RC_OK, alone.setPhoneNumber("0800123"));
    char number[31] = "unchanged";
    EXPECT_EQ(CPI::RC_OK, alone.getPhoneNumber(number));
    EXPECT_STREQ("0800123", number); // without a controller the stored number answers
    // The gateway answers RC_NOTOK without a controller, where the US phone answers RC_NA; callers
    // that tell the two apart depend on it.
    EXPECT_EQ(CPI::RC_NOTOK, alone.connect());
    EXPECT_EQ(CPI::RC_NOTOK, alone.disconnect());
    EXPECT_FALSE(alone.isConnected());
    EXPECT_TRUE(alone.isFKPApplied());
    // The call needs an object to refer to, and the temporary lives until the end of the
    // statement; its value is not looked at.
    EXPECT_EQ(CPI::RC_NA, alone.getCurrentErrorRate(*std::make_unique<unsigned char>()));
}
