// The link monitors in the running firmware: a GSM phone configured on
// serial port 1 (a pseudo-terminal with a scripted handset at the far end)
// and the monitors of the application task watching it.
#include "GBL_ConnectGsmImpl.h"
#include "GBL_GsmConnectionState.h"
#include "GBL_IconStatus.h"
#include "GBL_RelaygateConnectionState.h"
#include "GblTraceLog.h"
#include "LinkFirmwareFixture.h"
#include "Status/GBL_NetConnectionState.h"

#include "Bss/Bss_Hal/BSS_HAL_EFIController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cdv/Cdv_Com/CDV_COM_PhoneBase.h"
#include "Cdv/Cdv_Rel/CDV_REL_NtripClient.h"
#include "Csc/CSC_CommonStatusController.h"
#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_FunctionKey.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using GBL::TEST::LINK_PORT;
using GBL::TEST::LinkFirmwareTest;
using PhoneC = CDV::COM::PhoneBaseC;

// The phone's result codes and what the monitor of its port shows and logs
// (the prefix alone for a text without a log text of its own).
struct PhoneCodeCaseT {
    unsigned long code;
    const char* shown;
    const char* logged;
};

const PhoneCodeCaseT PHONE_CODE_CASES[] = {
    {2, "Port 1:Connected: GSM ", "Port 1:"},
    {3, "Port 1: GSM : ready", "Port 1: GSM Phone ready"},
    {5, "Port 1:Phone: command mode", "Port 1:Phone in command mode"},
    {PhoneC::RC_PHONE_NO_CARRIER, "Port 1:Phone: command mode", "Port 1:Phone in command mode"},
    {9, "Port 1:Phone: data mode", "Port 1:Phone in data mode"},
    {PhoneC::RC_PHONE_CONNECT, "Port 1:Phone connected", "Port 1:Phone connected"},
    {PhoneC::RC_PHONE_DIALING, "Port 1:Dialling #0791234567", "Port 1:"},
    {PhoneC::RC_PHONE_NOT_INIT, "Port 1: GSM : phone not initialised", "Port 1: GSM Phone not initialised"},
    {PhoneC::RC_PHONE_NO_DIALTONE, "Port 1:Phone: no dial tone", "Port 1:"},
    {PhoneC::RC_PHONE_DISCONNECTED, "Port 1:Phone disconnected", "Port 1:Phone disconnected"},
    {PhoneC::RC_PHONE_DISCONNECT_FAILED, "Port 1:Phone could not disconnect", "Port 1:Phone: hanging up failed"},
    {PhoneC::RC_PHONE_UNBLOCK_RECOVERED, "Port 1:Phone: SIM card answers again", "Port 1:"},
    {PhoneC::RC_PHONE_NO_ANSWER, "Port 1:Phone: no answer", "Port 1:"},
    {PhoneC::RC_PHONE_BUSY, "Port 1:Phone: busy", "Port 1:"},
    {PhoneC::RC_PHONE_NOT_REGISTERED, "Port 1:Phone: not registered", "Port 1:"},
    {PhoneC::RC_PHONE_REG_DENIED, "Port 1:Phone: registration denied", "Port 1:"},
    {PhoneC::RC_PHONE_CONNECT_FAILED, "Port 1:Phone: connection failed", "Port 1:"},
    // Shown without the prefix, logged with it.
    {PhoneC::RC_PHONE_APN_MISSING, "Network port 1: APN missing", "Port 1:Access point name missing"},
};

class GsmMonitorTest : public LinkFirmwareTest {
protected:
    void SetUp() override
    {
        LinkFirmwareTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(addStation());
        ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(u"GSM"));
        m_monitor.SetPort(LINK_PORT);
    }
    // The phone subject notifies on this thread, which is the presentation
    // task: the monitor reacts at once, before anything the firmware queued.
    static void notifyPhone(unsigned short port, unsigned long code)
    {
        GBL::InterfaceController()->getPhoneSubject()->notify(port, code);
    }

    GBL::GsmConnectionStateC m_monitor;
};

TEST_F(GsmMonitorTest, EachResultCodeShowsItsTextAfterThePortPrefixAndLogsItsLogText)
{
    for (const PhoneCodeCaseT& c : PHONE_CODE_CASES) {
        SCOPED_TRACE(c.code);
        GUI::DesktopC::Instance()->MessageClear();
        const std::vector<std::string> before = loggedTexts();
        notifyPhone(LINK_PORT, c.code);
        EXPECT_EQ(c.shown, message());
        const std::vector<std::string> after = loggedTexts();
        ASSERT_EQ(before.size() + 1, after.size());
        EXPECT_EQ(c.logged, after.back());
    }
}

TEST_F(GsmMonitorTest, OtherPortsBridgeEventsAndUnknownCodesShowNothing)
{
    for (const auto& [port, code] : std::vector<std::pair<unsigned short, unsigned long>>{
             {2, PhoneC::RC_PHONE_CONNECT}, {LINK_PORT + 0x100, 9}, {LINK_PORT, PhoneC::RC_PHONE_ERROR}, {LINK_PORT, 1}}) {
        SCOPED_TRACE(port);
        GUI::DesktopC::Instance()->MessageClear();
        const std::vector<std::string> before = loggedTexts();
        notifyPhone(port, code);
        EXPECT_EQ("", message());
        EXPECT_EQ(before, loggedTexts());
    }
}

TEST_F(GsmMonitorTest, APinProblemOpensItsMessageBoxWithThePort)
{
    ABL::MessageAnswersC::SetHeadless(true);
    notifyPhone(LINK_PORT, PhoneC::RC_PHONE_PIN_FAILED);
    ASSERT_FALSE(loggedTexts().empty());
    EXPECT_EQ(0u, loggedTexts().back().rfind("Message 1857:", 0)) << loggedTexts().back();
}

// Moved to a port without a phone, the monitor keeps nothing of the port
// before: that port's phone does not report as the new port's. Back on the
// phone's port it reports again.
TEST_F(GsmMonitorTest, MovedToAPortWithoutPhoneItReportsNothingOfThePhoneBefore)
{
    constexpr unsigned char OTHER_PORT = 2;
    ASSERT_EQ(nullptr, dynamic_cast<CCF::ITF::PhoneProxyC*>(GBL::DeviceOnPort(OTHER_PORT).get()));
    m_monitor.SetPort(OTHER_PORT);
    GUI::DesktopC::Instance()->MessageClear();
    const std::vector<std::string> before = loggedTexts();
    notifyPhone(OTHER_PORT, PhoneC::RC_PHONE_CONNECT);
    EXPECT_EQ("", message());
    EXPECT_EQ(before, loggedTexts());

    m_monitor.SetPort(LINK_PORT);
    notifyPhone(LINK_PORT, PhoneC::RC_PHONE_CONNECT);
    EXPECT_EQ("Port 1:Phone connected", message());
}

// The monitors' trace lines print the numbers and texts they are given,
// unsigned values above 2^31 included.
TEST_F(GsmMonitorTest, TraceLinesPrintTheValuesTheyAreGiven)
{
    const GblTest::TraceLogC trace;
    GBL::NetConnectionStateC internet;
    internet.Attach();
    notifyPhone(LINK_PORT, 5);
    GBL::InterfaceController()->getNetPortSubject()->notify(2, 1);
    GBL::InterfaceController()->getNetPortSubject()->notify(2, 0x80000003);
    GBL::CommonStatusController()->getOnlineSubject()->notify(0, 0x80000001);
    for (const char* line : {"OnGsmStatusChange ulPhoneRcT =  5", "NetConnectionStateC::OnNetStatusChange<2,1>",
                             "NetConnectionStateC::OnNetStatusChange<Network port 2 connected>",
                             "NetConnectionStateC::OnNetStatusChange<2,2147483651>",
                             "NetConnectionStateC::OnOnlineStatusChange(0,2147483649)"}) {
        EXPECT_TRUE(trace.has(line)) << line;
    }
}

// While the box of a SIM card that does not answer is open, a second one is
// not stacked on it: the second notification is handled inside the first
// box's loop.
TEST_F(GsmMonitorTest, ASimCardNotAnsweringTwiceOpensOneBox)
{
    int depthAfterSecond = -1;
    GUI::PresentationLoopC::Post([] { notifyPhone(LINK_PORT, PhoneC::RC_PHONE_UNBLOCK_RETRYING); });
    GUI::PresentationLoopC::Post([&] { depthAfterSecond = GUI::PresentationLoopC::GetModalDepth(); });
    GUI::PresentationLoopC::PostKey(GUI::KEY_ENTER);
    GUI::PresentationLoopC::PostKey(GUI::KEY_ENTER);
    notifyPhone(LINK_PORT, PhoneC::RC_PHONE_UNBLOCK_RETRYING);
    EXPECT_EQ(1, depthAfterSecond) << "the second box would run a loop of its own";
    EXPECT_FALSE(GUI::DesktopC::Instance()->HasModal());

    // Closed, the next one opens again.
    ABL::MessageAnswersC::SetHeadless(true);
    notifyPhone(LINK_PORT, PhoneC::RC_PHONE_UNBLOCK_RETRYING);
    EXPECT_EQ(0u, loggedTexts().back().rfind("Message 1855: Phone: SIM card does not answer, still trying - answer", 0))
        << loggedTexts().back();
}

// Command 6 with a real handset, run as a menu runs it through the
// library's registration: dialling and
// connecting show their texts; the connection stays after the command (its
// temporary connection object does not hang up what it just connected); the
// next run hangs up. The menu text follows the connection.
TEST_F(GsmMonitorTest, CommandSixDialsKeepsTheConnectionAndHangsUpOnItsNextRun)
{
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    answerAsGsm(handset);
    ASSERT_NO_FATAL_FAILURE(roverOnLinkPort());
    ASSERT_TRUE(handset.waitForCommand("AT+CBST=71,0,1\r")) << "the phone initialised";
    ABL::CommandFactoryContainerC& commands = *ABL::CommandFactoryContainerC::Instance();
    EXPECT_EQ(5064, commands.GetMenuTok(6));

    ASSERT_TRUE(commands.ExecuteCommand(6));
    EXPECT_TRUE(deliverUntil([] { return logged("Port 1:Phone connected"); }));
    EXPECT_TRUE(handset.waitForCommand(std::string("ATD") + GBL::TEST::STATION_NUMBER + "\r"));
    EXPECT_EQ(5063, commands.GetMenuTok(6));
    EXPECT_EQ(0, handset.count("ATH\r")) << "the command's connection stays up";

    ASSERT_TRUE(commands.ExecuteCommand(6));
    EXPECT_TRUE(handset.waitForCommand("ATH\r"));
    EXPECT_TRUE(deliverUntil([] { return logged("Port 1:Phone disconnected"); }));
    EXPECT_EQ(5064, commands.GetMenuTok(6));
}

// A screen's connection handle without a key of its own hangs up what it
// connected when it ends; one whose key controls the connection leaves it
// to the user, and its key tells connect from disconnect.
TEST_F(GsmMonitorTest, AHandleHangsUpWhenItEndsUnlessAKeyControlsTheConnection)
{
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    answerAsGsm(handset);
    ASSERT_NO_FATAL_FAILURE(roverOnLinkPort());
    ASSERT_TRUE(handset.waitForCommand("AT+CBST=71,0,1\r"));
    {
        GBL::ConnectGsmC handle;
        handle.UseRealTimeConfigForPort();
        ASSERT_EQ(CPI::RC_OK, handle.Connect());
        ASSERT_TRUE(deliverUntil([&] { return handle.IsConnected(); }));
    }
    EXPECT_TRUE(handset.waitForCommand("ATH\r"));
    ASSERT_TRUE(deliverUntil([] { return logged("Port 1:Phone disconnected"); }));

    GUI::FunctionKeyEventI screen;
    const int hangUps = handset.count("ATH\r");
    {
        GBL::ConnectGsmC handle;
        handle.SetControledFk(GUI::FK_SHF3, &screen);
        handle.UseRealTimeConfigForPort();
        ASSERT_NE(nullptr, screen.GetFunctionKey(GUI::FK_SHF3));
        EXPECT_EQ(ABL::ConnectGsmImplC::TOK_CONNECT, screen.GetFunctionKey(GUI::FK_SHF3)->usTok);
        ASSERT_EQ(CPI::RC_OK, handle.Connect());
        ASSERT_TRUE(deliverUntil(
            [&] { return screen.GetFunctionKey(GUI::FK_SHF3)->usTok == ABL::ConnectGsmImplC::TOK_DISCONNECT; }));
    }
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(hangUps, handset.count("ATH\r")) << "the key's connection stays up";
}

// The icon bar with a GSM phone on the rover's link port: the link word
// blinks between its two rover forms with the phone's symbol, and while the
// phone dials the link timer moves the connection step every 500 ms.
TEST_F(GsmMonitorTest, TheLinkIconOfARoverPhoneBlinksAndStepsEveryHalfSecondWhileDialling)
{
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    answerAsGsm(handset);
    ASSERT_NO_FATAL_FAILURE(roverOnLinkPort());
    ASSERT_TRUE(handset.waitForCommand("AT+CBST=71,0,1\r"));
    GUI::PresentationLoopC::ProcessPending();
    struct BarT {
        BarT() : bar(GBL::IconStatusC::Instance()) {}
        ~BarT() { GBL::IconStatusC::Cleanup(); }
        GBL::IconStatusC* bar;
    } icons;
    auto linkWord = [] { return GUI::DesktopC::Instance()->IconStatusGet(GBL::IconStatusC::ICON_LINK); };

    std::vector<unsigned short> blink;
    for (int i = 0; i < 2; ++i) {
        icons.bar->OnIcon4Changed(1, 1);
        blink.push_back(linkWord() & 0xF7FF);
    }
    std::sort(blink.begin(), blink.end());
    EXPECT_EQ((std::vector<unsigned short>{0x8101, 0x8201}), blink);

    notifyPhone(LINK_PORT, PhoneC::RC_PHONE_DIALING);
    ASSERT_TRUE(icons.bar->IsLinkTimerRunning());
    std::vector<unsigned short> steps;
    for (int i = 0; i < 5; ++i) {
        GUI::PresentationLoopC::AdvanceTime(GBL::IconStatusC::LINK_STEP_MS);
        steps.push_back(static_cast<unsigned short>((linkWord() & 0x7000) >> 12));
    }
    EXPECT_EQ((std::vector<unsigned short>{1, 2, 3, 4, 0}), steps);

    notifyPhone(LINK_PORT, PhoneC::RC_PHONE_CONNECT);
    EXPECT_FALSE(icons.bar->IsLinkTimerRunning());
    EXPECT_EQ(0x4000, linkWord() & 0x7000);
    notifyPhone(2, PhoneC::RC_PHONE_DISCONNECTED);
    EXPECT_EQ(0x4000, linkWord() & 0x7000) << "another port's phone changes nothing";
    notifyPhone(LINK_PORT, PhoneC::RC_PHONE_DISCONNECTED);
    EXPECT_EQ(0, linkWord() & 0x7000);

    // The battery word is the hardware layer's batteries.
    BSS::HAL::EFI_BAT_POS_TYPE active = 0;
    BSS::HAL::EFI_BATTERY_CONDITION records[3] = {};
    if (CMN::CommonSystemAccessorC::getCommonHWController()->getEFIController()->GetBatteryConditions(&active, records) ==
        CPI::RC_OK) {
        EXPECT_EQ(GBL::IconStatusC::BatteryWord(records),
                  GUI::DesktopC::Instance()->IconStatusGet(GBL::IconStatusC::ICON_BATTERY));
    }
}

class GatewayMonitorTest : public LinkFirmwareTest {
protected:
    void SetUp() override
    {
        LinkFirmwareTest::SetUp();
        m_monitor.SetPort(LINK_PORT);
        ABL::MessageAnswersC::SetHeadless(true);
    }
    static void notifyGateway(unsigned short state, unsigned long param)
    {
        GBL::InterfaceController()->getRelaygateSubject()->notify(state, param);
    }
    GBL::RelaygateConnectionStateC m_monitor;
};

struct GatewayCaseT {
    unsigned short state;
    unsigned long param;
    const char* shown; // empty: nothing shown
};

TEST_F(GatewayMonitorTest, StatesOfThePortAndResultsOfAnyPortShowTheirTexts)
{
    const GatewayCaseT cases[] = {
        {4, LINK_PORT, "Port 1:Phone connected"},
        // Statuses 2, 3, 7 and 8 say what the phone's busy, not registered,
        // no answer and failed connection say.
        {2, LINK_PORT, "Port 1:Phone: busy"},
        {3, LINK_PORT, "Port 1:Phone: not registered"},
        {7, LINK_PORT, "Port 1:Phone: no answer"},
        {8, LINK_PORT, "Port 1:Phone: connection failed"},
        {5, LINK_PORT, "Port 1:Phone disconnected"},
        {5, 2, ""},
        {1, LINK_PORT, "Port 1:"},
        {12, LINK_PORT, ""},
        {17, 12, "Port 1:Gateway: no credit left"},
        {17, 99, "Port 1:Gateway: request failed"},
        {26, LINK_PORT, "Port 1:Gateway: unknown state"},
    };
    for (const GatewayCaseT& c : cases) {
        SCOPED_TRACE(c.state);
        GUI::DesktopC::Instance()->MessageClear();
        notifyGateway(c.state, c.param);
        EXPECT_EQ(c.shown, message());
    }
    EXPECT_TRUE(logged("Port 1:Phone disconnected"));
}

// Refusals: group in the top byte, three characters below.
TEST_F(GatewayMonitorTest, RefusalsOpenABoxWithGroupAndCharactersExceptAnAccountRefusalOfGroupFour)
{
    struct NakCaseT {
        unsigned long code;
        const char* box; // empty: no box
    };
    const NakCaseT cases[] = {
        {0x04414343, ""}, // group 4 "ACC"
        {0x04414344, "Message 964: Refused by 4: ACD (access) - answer 2 (default)"},
        {0x02585957, "Message 964: Refused by 2: XYW (server) - answer 2 (default)"},
        {0x00414243, "Message 964: Refused by 0: ABC (gateway) - answer 2 (default)"},
        {0x09414243, "Message 964: Refused by 9: ABC (unknown) - answer 2 (default)"},
    };
    for (const NakCaseT& c : cases) {
        SCOPED_TRACE(c.code);
        const std::vector<std::string> before = loggedTexts();
        notifyGateway(23, c.code);
        if (*c.box == '\0') {
            EXPECT_EQ(before, loggedTexts());
        } else {
            EXPECT_EQ(c.box, loggedTexts().back());
        }
    }
}

TEST_F(LinkFirmwareTest, InternetMonitorReportsCasterNetworkPortsAndOnlineState)
{
    ABL::MessageAnswersC::SetHeadless(true);
    GBL::NetConnectionStateC monitor;
    monitor.Attach();
    CSC::CommonStatusControllerC* status = GBL::CommonStatusController();
    ASSERT_NE(nullptr, status);

    // The rover's caster login is nowhere in the log.
    QCF::RtmeInConfigC input;
    QCF::RtmeInConfigItemC entry;
    entry.setActive(true);
    entry.setPort(6);
    std::strcpy(entry.m_szNtripUser, "surveyor7");
    std::strcpy(entry.m_szNtripPassword, "s3cretPw");
    std::strcpy(entry.m_szNtripMountPoint, "MNT");
    input.m_vecItems = {entry};
    (void)input.activate(false); // the login need not reach a caster here

    // The caster links' events, the server's and the client's: what the
    // message line shows and how the log's newest line starts (none: the
    // log is left alone).
    struct NtripCaseT {
        unsigned short event;
        const char* line;
        const char* newest;
    };
    const NtripCaseT ntripCases[] = {
        {CDV::REL::eNtripServerConnected, "Connected to the NTRIP caster", "Connected to the NTRIP caster"},
        {CDV::REL::eNtripServerRejected, "", "Message 979:"},
        {CDV::REL::eNtripServerLost, "", nullptr},
        {CDV::REL::eNtripClientConnected, "Connected to the NTRIP caster", "Connected to the NTRIP caster"},
        {CDV::REL::eNtripClientUnauthorized, "", "Message 979:"},
        {CDV::REL::eNtripClientWrongMountPoint, "", "Message 980:"},
        {CDV::REL::eNtripClientLost, "", nullptr},
        {CDV::REL::eNtripClientRefused, "", nullptr},
    };
    for (const NtripCaseT& c : ntripCases) {
        SCOPED_TRACE(c.event);
        GUI::DesktopC::Instance()->MessageClear();
        const std::size_t before = loggedTexts().size();
        status->getNtripSubject()->notify(c.event, 0);
        EXPECT_EQ(c.line, message());
        if (c.newest == nullptr) {
            EXPECT_EQ(before, loggedTexts().size());
        } else {
            ASSERT_LT(before, loggedTexts().size());
            EXPECT_EQ(0u, loggedTexts().back().rfind(c.newest, 0)) << loggedTexts().back();
        }
    }

    GBL::InterfaceController()->getNetPortSubject()->notify(2, 1);
    EXPECT_EQ("Network port 2 connected", message());
    EXPECT_TRUE(logged("Network connection up"));
    GBL::InterfaceController()->getNetPortSubject()->notify(2, 0);
    EXPECT_EQ("Network port 2 disconnected", message());

    status->getOnlineSubject()->notify(0, 1);
    EXPECT_EQ("Connected to the internet", message());
    status->getOnlineSubject()->notify(0, 0);
    EXPECT_EQ("Offline", message());
    EXPECT_TRUE(logged("System offline"));
    for (const std::string& line : loggedTexts()) {
        EXPECT_EQ(std::string::npos, line.find("surveyor7")) << line;
        EXPECT_EQ(std::string::npos, line.find("s3cretPw")) << line;
    }
}

} // namespace
