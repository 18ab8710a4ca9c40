// The device status screens in the running firmware: a GSM phone and a
// satellite radio on serial port 1 whose far end (a pseudo-terminal) is
// scripted, the device page of the real-time status screen for each kind
// of serial device on the real-time port, and the port texts of the
// receiver's port list.
#include "LinkFirmwareFixture.h"
#include "StatusScreenProbe.h"
#include "Status/GBL_GpsStatusDevice.h"
#include "Status/GBL_GpsStatusDeviceGsm.h"
#include "Status/GBL_GpsStatusDeviceRS232.h"
#include "Status/GBL_GpsStatusDeviceRadio.h"
#include "Status/GBL_GpsStatusDeviceRelaygate.h"
#include "Status/GBL_GpsStatusSurveyRealTime.h"

#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RadioProxy.h"
#include "Cdv/Cdv_Com/CDV_COM_CDDeviceBase.h"
#include "Cdv/Cdv_Com/tests/ScriptedModem.h"
#include "Cdv/Cdv_Com/tests/ScriptedPeer.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_TabbedDialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace GblDeviceStatusTests {

using GBL::TEST::shownValue;
using GBL::TEST::tokenText;

constexpr unsigned short TOK_SIGNAL = 6066;
constexpr unsigned short TOK_STATUS = 6068;
constexpr unsigned short TOK_FIRMWARE = 6069;
constexpr unsigned short TOK_OPERATOR = 6067;
constexpr unsigned short TOK_CHANNEL = 7541;
constexpr unsigned short TOK_FREQUENCY = 7542;
constexpr unsigned short TOK_CENTRE = 4250;
constexpr unsigned short TOK_VERSION = 7920;
constexpr long REFRESH_MS = GBL::StatusDeviceGsmDlgC::REFRESH_MS;

// The signal line's text for a fraction, as the line formats it.
std::string signalText(double fraction)
{
    GUI::EditValueCtrlC value(GUI::EditValueCtrlC::Q_Fraction);
    value.SetDecimalPlaces(1);
    value.SetValueStd(fraction);
    std::string text = UTL::NarrowToUtf8(value.GetDisplayStr().View());
    const std::string unit = UTL::NarrowToUtf8(value.GetUnitStr().View());
    return unit.empty() ? text : text + " " + unit;
}

// A gateway sentence as the device frames it: "$", the text, "*", the XOR
// of the text's bytes in two hex digits, CR LF.
std::string gatewaySentence(const std::string& inner)
{
    unsigned char sum = 0;
    for (char c : inner) {
        sum = static_cast<unsigned char>(sum ^ static_cast<unsigned char>(c));
    }
    char checksum[3];
    std::snprintf(checksum, sizeof checksum, "%02X", sum);
    return "$" + inner + "*" + checksum + "\r\n";
}

std::string gatewayReply(const std::string& type, const std::string& body)
{
    return gatewaySentence("PZRGRG,R,00," + type + "," + body);
}

class DeviceStatusTest : public GBL::TEST::LinkFirmwareTest {
protected:
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        GBL::TEST::LinkFirmwareTest::TearDown();
    }
    // Shows `controller` alone in an application of its own.
    static void show(GUI::ControllerC* controller)
    {
        auto* app = new GUI::SingleControllerAppC;
        ASSERT_TRUE(app->SetController(controller));
        ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
    }
};

TEST_F(DeviceStatusTest, ThePhonePageShowsTheSignalLevelAsAFractionOf31AndTheStateAsItsText)
{
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    answerAsGsm(handset);
    // A firmware text longer than the line's 16 characters.
    handset.answer("AT+CGMR\r", {"\r\nREV 7.01.2 BUILD 2026\r\n\r\nOK\r\n"});
    handset.answer("AT+COPS?\r", {"\r\n+COPS: 0,0,\"ALPHA NET\"\r\n\r\nOK\r\n"});
    // Level 31, then 16, then 99 (no measurement), which stays.
    const std::vector<std::string> levels = {"\r\n+CSQ: 31,0\r\n\r\nOK\r\n", "\r\n+CSQ: 16,0\r\n\r\nOK\r\n",
                                             "\r\n+CSQ: 99,99\r\n\r\nOK\r\n"};
    handset.answer("AT+CSQ\r", levels);
    handset.answer("AT+CSQ?\r", levels);
    ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(u"GSM"));
    ASSERT_NO_FATAL_FAILURE(roverOnLinkPort());
    ASSERT_TRUE(handset.waitForCommand("AT+CBST=71,0,1\r")) << "the phone initialised";
    auto device = GBL::DeviceOnPort(GBL::TEST::LINK_PORT);
    auto* phone = dynamic_cast<CCF::ITF::PhoneProxyC*>(device.get());
    ASSERT_NE(phone, nullptr);
    ASSERT_TRUE(TestSupport::eventually([&] { return phone->getState() == CDV::COM::CDDeviceBaseC::READY; }));

    ASSERT_NO_FATAL_FAILURE(show(new GBL::StatusDeviceGsmCtrlC(phone)));
    EXPECT_EQ(shownValue(TOK_SIGNAL), signalText(1.0)) << GBL::TEST::screenDump();
    EXPECT_EQ(shownValue(TOK_STATUS), tokenText(5950));
    EXPECT_EQ(shownValue(TOK_FIRMWARE), "REV 7.01.2 BUILD") << "cut to its buffer";
    EXPECT_EQ(shownValue(TOK_OPERATOR), "ALPHA NET");
    GUI::PresentationLoopC::AdvanceTime(REFRESH_MS);
    EXPECT_EQ(shownValue(TOK_SIGNAL), signalText(16.0 / 31.0)) << GBL::TEST::screenDump();
    GUI::PresentationLoopC::AdvanceTime(REFRESH_MS);
    EXPECT_EQ(shownValue(TOK_SIGNAL), signalText(0.0)) << GBL::TEST::screenDump();
}

// A gateway that does not answer: the version page shows empty lines, F1
// goes back to the gateway page and SHIFT+F6 leaves the screen.
TEST_F(DeviceStatusTest, TheVersionPageOfAGatewayThatDoesNotAnswerShowsEmptyLines)
{
    ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(u"Relaygate"));
    auto device = GBL::DeviceOnPort(GBL::TEST::LINK_PORT);
    auto* gateway = dynamic_cast<CCF::ITF::RelaygateProxyC*>(device.get());
    ASSERT_NE(gateway, nullptr);
    ASSERT_NO_FATAL_FAILURE(show(new GBL::StatusDeviceRelaygateCtrlC(gateway)));
    EXPECT_EQ(shownValue(5540), tokenText(4456)) << GBL::TEST::screenDump();
    EXPECT_EQ(shownValue(7550), tokenText(5883));

    GUI::PresentationLoopC::PostKey(GUI::KEY_F4);
    GUI::PresentationLoopC::ProcessPending();
    for (unsigned short label : {5565, 5425, 4228, 4227}) {
        SCOPED_TRACE(label);
        EXPECT_EQ(shownValue(label), "") << GBL::TEST::screenDump();
    }
    GUI::PresentationLoopC::PostKey(GUI::KEY_F1);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(shownValue(5540), tokenText(4456)) << "back on the gateway page: " << GBL::TEST::screenDump();

    GUI::PresentationLoopC::PostKey(GUI::KEY_F3);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(shownValue(4235), "") << GBL::TEST::screenDump();
    GUI::PresentationLoopC::PostKey(GUI::KEY_SHIFT);
    GUI::PresentationLoopC::PostKey(GUI::KEY_F6);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << GBL::TEST::screenDump();
}

// A gateway that answers its profile, input medium, error rate, account,
// provider and version: the gateway page and its account and version pages
// show them.
TEST_F(DeviceStatusTest, TheGatewayPagesShowWhatTheGatewayAnswers)
{
    CDV::COM::TEST::ScriptedPeerC gateway(m_pty);
    for (const char* profile : {"PZRGRG,Q,00,PNM,0", "PZRGRG,Q,00,PNM,"}) {
        gateway.answer(gatewaySentence(profile), {gatewayReply("PNM", "0,Base Net")});
    }
    gateway.answer(gatewaySentence("PZRGRG,Q,00,AIP"), {gatewayReply("AIP", "4")});
    gateway.answer(gatewaySentence("PZRGRG,Q,00,AER"), {gatewayReply("AER", "5")});
    gateway.answer(gatewaySentence("PZRGRG,Q,00,AAC"), {gatewayReply("AAC", "2,150,3600,Premium")});
    gateway.answer(gatewaySentence("PZRGRG,Q,00,ACC,2"), {gatewayReply("ACC", "2,NetCo,Base")});
    gateway.answer(gatewaySentence("PZRGRG,Q,00,SID"), {gatewayReply("SID", "RG100,1.02,2026-01-05,123456")});
    ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(u"Relaygate"));
    auto device = GBL::DeviceOnPort(GBL::TEST::LINK_PORT);
    auto* relaygate = dynamic_cast<CCF::ITF::RelaygateProxyC*>(device.get());
    ASSERT_NE(relaygate, nullptr);

    ASSERT_NO_FATAL_FAILURE(show(new GBL::StatusDeviceRelaygateCtrlC(relaygate)));
    EXPECT_EQ(shownValue(4245), "Base Net") << GBL::TEST::screenDump();
    EXPECT_EQ(shownValue(4244, 1), "0") << "the second row whose label \"Profile\" begins";
    EXPECT_EQ(shownValue(4243), tokenText(4213)) << "medium 4: serial";
    EXPECT_EQ(shownValue(4240), "5");

    GUI::PresentationLoopC::PostKey(GUI::KEY_F3);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(shownValue(4235), "2") << GBL::TEST::screenDump();
    EXPECT_EQ(shownValue(4234), "NetCo");
    EXPECT_EQ(shownValue(4233), "Premium");
    EXPECT_EQ(shownValue(4232), "150");
    GUI::PresentationLoopC::PostKey(GUI::KEY_F1);
    GUI::PresentationLoopC::PostKey(GUI::KEY_F4);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(shownValue(5565), "RG100") << GBL::TEST::screenDump();
    EXPECT_EQ(shownValue(5425), "123456");
    EXPECT_EQ(shownValue(4228), "1.02");
    EXPECT_EQ(shownValue(4227), "2026-01-05");
}

// A satellite radio that answers its channel, its frequencies and its
// version: the page shows them, and renews the frequencies every second.
TEST_F(DeviceStatusTest, TheSatelliteRadioPageShowsItsChannelAndRenewsItsFrequencies)
{
    CDV::COM::TEST::ScriptedModemC radio(m_pty);
    radio.answer("SL&N?\r", {"CH:-05\r\n"});
    // One frequency until the page has shown it: a query the controller repeats
    // after a slow answer gets the same reply.
    radio.answer("SL&F?\r", {"438.1250 MHz\r\n"});
    radio.answer("SL&C?\r", {"step 25 kHz 433.0000 MHz\r\n"});
    radio.answer("SL%V?\r", {"V3.44.12\r\n"});
    ASSERT_NO_FATAL_FAILURE(radioOnLinkPort());
    auto device = GBL::DeviceOnPort(GBL::TEST::LINK_PORT);
    auto* satelline = dynamic_cast<CCF::ITF::Sat3ASRadioProxyC*>(device.get());
    ASSERT_NE(satelline, nullptr);

    ASSERT_NO_FATAL_FAILURE(show(new GBL::StatusDeviceSat3ASRadioCtrlC(satelline)));
    EXPECT_EQ(shownValue(TOK_CHANNEL), "-5") << GBL::TEST::screenDump();
    EXPECT_EQ(shownValue(TOK_VERSION), "V3.44.12");
    EXPECT_EQ(shownValue(TOK_FREQUENCY), "438.1250 MHz") << GBL::TEST::screenDump();
    EXPECT_EQ(shownValue(TOK_CENTRE), "433.0000 MHz");
    radio.answer("SL&F?\r", {"438.2500 MHz\r\n"});
    GUI::PresentationLoopC::AdvanceTime(GBL::StatusDeviceRadioDlgC::REFRESH_MS);
    EXPECT_EQ(shownValue(TOK_FREQUENCY), "438.2500 MHz") << "renewed: " << GBL::TEST::screenDump();

    // A radio that stops answering empties both frequency lines; the
    // unanswered queries take the radio's own wait.
    radio.silence("SL&F?\r");
    linkPortRadio()->setAnswerTimeout(0);
    GUI::PresentationLoopC::AdvanceTime(GBL::StatusDeviceRadioDlgC::REFRESH_MS);
    EXPECT_EQ(shownValue(TOK_FREQUENCY), "") << GBL::TEST::screenDump();
    EXPECT_EQ(shownValue(TOK_CENTRE), "");
}

// The real-time status screen's device page is the page of the device on
// the real-time serial port, chosen by the device's kind.
TEST_F(DeviceStatusTest, TheRealTimeScreensDevicePageIsThePageOfTheSerialDeviceOnTheRealTimePort)
{
    struct CaseT {
        const char16_t* device;
        const std::type_info& page;
    };
    const CaseT cases[] = {
        {u"Satelline 3AS", typeid(GBL::StatusDeviceSat3ASRadioDlgC)},
        {u"PacificCrest PDL", typeid(GBL::StatusDeviceRadioDlgC)},
        {u"GSM", typeid(GBL::StatusDeviceGsmDlgC)},
        {u"Relaygate", typeid(GBL::StatusDeviceRelaygateDlgC)},
        {u"RS232", typeid(GBL::StatusDeviceRS232DlgC)},
    };
    ASSERT_NO_FATAL_FAILURE(roverOnLinkPort());
    for (const CaseT& c : cases) {
        SCOPED_TRACE(UTL::NarrowToUtf8(c.device));
        ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(c.device));
        GUI::ControllerC* screen = GBL::TEST::openCommand(412);
        ASSERT_NE(dynamic_cast<GBL::StatusRealTimeCtrlC*>(screen), nullptr);
        auto* tabs = dynamic_cast<GUI::TabbedDialogC*>(screen->GetActiveDialog());
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->GetPageCount(), 3) << "general, device and reference";
        GUI::BaseDialogC* page = tabs->GetDialogAtTabIndex(1);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(typeid(*page), c.page);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

TEST_F(DeviceStatusTest, PortTextsNameSerialPorts1To3AndNoOtherSerialPort)
{
    struct CaseT {
        short port;
        unsigned short token; // 0: empty
    };
    for (const CaseT& c : {CaseT{1, 5883}, CaseT{2, 5881}, CaseT{3, 5882}, CaseT{0, 0}, CaseT{4, 0}}) {
        SCOPED_TRACE(c.port);
        EXPECT_EQ(UTL::NarrowToUtf8(GBL::DevicePortText(c.port).View()), c.token != 0 ? tokenText(c.token) : "");
    }
}

} // namespace GblDeviceStatusTests
