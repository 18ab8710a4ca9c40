// The GSM device page on a phone at the far end of a pseudo-terminal in the
// running firmware: the type the phone answers, the data rates by id and
// what CONT stores, the PIN handed to the phone once however often the
// codes are confirmed and never logged, and the answer of a free command
// cut into the dialog's lines, waited for up to 10 s (F3) or 60 s (SHIFT F3).
#include "GBL_Firmware.h"
#include "GBL_BluetoothCtrl.h"
#include "GBL_GsmDevicePage.h"
#include "GBL_PhoneDialogs.h"
#include "GblTraceLog.h"
#include "PhonePageFixture.h"

#include "Bss/Bss_Tsk/BSS_TSK_DelayClock.h"
#include "Bss/Bss_Tsk/tests/ManualAnswerWaits.h"
#include "Ccf/CCF_SerialNetConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Cdt/Cdt_Fil/CDT_FIL_DeviceList.h"
#include "Cdv/Cdv_Com/CDV_COM_CDDeviceBase.h"
#include "Cdv/Cdv_Com/tests/ScriptedModem.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_TextLine.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Keys.h"
#include "utilkit/UTL_TextConvert.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace GblGsmDevicePageTests {

using Page = GBL::ConfInterfDeviceGsmDlgC;

std::string Utf8(const StringC& text) { return UTL::NarrowToUtf8(text.View()); }

// While the firmware runs, the waits for the phone's answers run out on the
// manual clock: the page's queries of the phone wait for their answers
// however long a loaded machine takes to carry them, and the waits for what
// the handset leaves unanswered (the escapes from a packet-data call, the
// command of a data rate it does not know) run out at once.
class GsmDevicePageTest : public GBL::TEST::PhonePageTest<GBL::ConfInterfDeviceGsmControllerC> {
protected:
    void SetUp() override
    {
        PhonePageTest::SetUp();
        m_answerWaits.emplace();
    }
    void TearDown() override
    {
        m_answerWaits.reset();
        PhonePageTest::TearDown();
    }
    // A GSM handset on the link port that names itself and is ready.
    void StartPhone(CDV::COM::TEST::ScriptedModemC& handset)
    {
        answerAsGsm(handset);
        handset.answer("AT+CGMI\r", {"\r\nACME\r\n\r\nOK\r\n"});
        handset.answer("AT+CGMM\r", {"\r\nX100\r\n\r\nOK\r\n"});
        ASSERT_NO_FATAL_FAILURE(addStation());
        ASSERT_NO_FATAL_FAILURE(phoneReadyOnLinkPort(u"GSM", handset, m_device, m_phone));
    }
    void OpenPage() { ASSERT_NO_FATAL_FAILURE(OpenPageOn(m_phone)); }
    // A ready phone given a data rate initialises again on its own step,
    // which holds the device mutex for all its commands; a page query
    // meanwhile gives up after 3 s of real time and shows a placeholder.
    // Waits until the phone is ready again and that step is over.
    void AwaitReadyAgain(CDV::COM::TEST::ScriptedModemC& handset)
    {
        ASSERT_TRUE(TestSupport::eventually([&] { return m_phone->getState() == CDV::COM::CDDeviceBaseC::READY; }))
            << ::testing::PrintToString(handset.commands());
        // Only for its lock: the phone type is read under the device mutex,
        // which the step that made the phone ready holds to its end.
        (void)m_phone->getPhoneType();
    }

    std::optional<BSS::TSK::TEST::ManualAnswerWaitsC> m_answerWaits;
    CCF::ITF::DeviceProxyPtrT m_device;
    CCF::ITF::PhoneProxyC* m_phone = nullptr;
};

TEST_F(GsmDevicePageTest, ShowsThePhonesTypeAndStoresTheDataRateById)
{
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    ASSERT_NO_FATAL_FAILURE(StartPhone(handset));
    struct CaseT {
        unsigned long stored;
        long shownId;
        int stepsRight;
        unsigned long expected;
    };
    // Ids are the rate / 100; id 0 ("Auto") stores 0.
    const CaseT cases[] = {{9600, 96, 1, 14400}, {56000, 560, 0, 56000}, {2400, 24, -1, 0}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_EQ(CPI::RC_OK, m_phone->setSpeedValue(c.stored));
        ASSERT_EQ(CPI::RC_OK, m_phone->activateChanges());
        ASSERT_NO_FATAL_FAILURE(AwaitReadyAgain(handset));
        ASSERT_NO_FATAL_FAILURE(OpenPage());
        Page* page = Shown<Page>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Utf8(ABL::TextOf(page->GetLine(Page::LINE_TYPE))), "ACME X100");
        GUI::ComboLineCtrlC* rate = page->GetLine(Page::LINE_DATA_RATE);
        ASSERT_NE(rate, nullptr);
        EXPECT_EQ(ABL::SelectedChoice(rate), c.shownId);
        ASSERT_TRUE(page->SetFocusCtrl(rate));
        for (int i = 0; i < std::abs(c.stepsRight); ++i) {
            Press({c.stepsRight > 0 ? GUI::KEY_CURSOR_RIGHT : GUI::KEY_CURSOR_LEFT});
        }
        Press({GUI::KEY_F1});
        EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "CONT closes the page";
        EXPECT_EQ(m_phone->getSpeedValue(), c.expected);
    }
}

TEST_F(GsmDevicePageTest, ThePinReachesThePhoneOnceAndNoLog)
{
    GblTest::TraceLogC trace;
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    ASSERT_NO_FATAL_FAILURE(StartPhone(handset));
    // From now on the SIM asks for its PIN until it is given.
    handset.answer("AT+CPIN?\r", {"\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n"});
    handset.answer("AT+CPIN=7395\r", {GBL::TEST::OK_REPLY});
    handset.answer("ATI\r", {"\r\nREADY\r\n\r\nOK\r\n"});
    ASSERT_NO_FATAL_FAILURE(OpenPage());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Press({GUI::KEY_F3});
        auto* codes = Shown<GBL::ConfInterfPhoneCodesDialogC>();
        ASSERT_NE(codes, nullptr);
        EXPECT_NE(codes->GetLine(GBL::ConfInterfPhoneCodesDialogC::LINE_PUK), nullptr);
        if (round == 0) {
            Type("7395");
            Press({GUI::KEY_ENTER});
        } else {
            EXPECT_EQ(Utf8(ABL::TextOf(codes->GetLine(GBL::ConfInterfPhoneCodesDialogC::LINE_PIN))), "7395")
                << "the phone's PIN is read back";
        }
        Press({GUI::KEY_F1});
        EXPECT_NE(Shown<Page>(), nullptr) << "back on the page";
        ASSERT_TRUE(handset.waitForCommand("AT+CPIN=7395\r"));
    }
    // A command through the phone: whatever the second CONT caused is done.
    ShiftKey(GUI::KEY_F4);
    Type("ATI");
    Press({GUI::KEY_ENTER, GUI::KEY_F3});
    EXPECT_EQ(handset.count("AT+CPIN=7395\r"), 1);
    for (const std::string& line : trace.texts()) {
        EXPECT_EQ(line.find("7395"), std::string::npos) << line;
    }
    for (const std::string& line : loggedTexts()) {
        EXPECT_EQ(line.find("7395"), std::string::npos) << line;
    }
}

TEST_F(GsmDevicePageTest, ALongAnswerFillsTheLinesBy32Characters)
{
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    ASSERT_NO_FATAL_FAILURE(StartPhone(handset));
    const std::string answer = std::string(32, 'A') + std::string(32, 'B') + "CCCCCC";
    handset.answer("ATI3\r", {"\r\n" + answer + "\r\n\r\nOK\r\n"});
    ASSERT_NO_FATAL_FAILURE(OpenPage());
    ShiftKey(GUI::KEY_F4);
    auto* dialog = Shown<GBL::ConfInterfSendCmdDialogC>();
    ASSERT_NE(dialog, nullptr);
    Type("ATI3");
    Press({GUI::KEY_ENTER, GUI::KEY_F3});
    EXPECT_EQ(Utf8(dialog->GetAnswerLine(0)->GetTextStr()), std::string(32, 'A'));
    EXPECT_EQ(Utf8(dialog->GetAnswerLine(1)->GetTextStr()), std::string(32, 'B'));
    EXPECT_EQ(Utf8(dialog->GetAnswerLine(2)->GetTextStr()), "CCCCCC");
    for (int line = 3; line < GBL::ConfInterfSendCmdDialogC::ANSWER_LINES; ++line) {
        EXPECT_EQ(Utf8(dialog->GetAnswerLine(line)->GetTextStr()), "") << line;
    }
    Press({GUI::KEY_F1});
    EXPECT_NE(Shown<Page>(), nullptr) << "back on the page";
}

// Internet over serial on the phone's port puts the phone in GPRS mode: the
// receiver's PPP link takes the phone, which brings up its packet-data call
// with the handset on the pseudo-terminal: the handset answers the APN's
// context and the packet dial with CONNECT and is in data mode from then on
// (the receiver's link speaks no PPP of its own: a phone in GPRS mode in
// data mode is the link up). The page then shows the internet layout: an
// APN of 40 characters shows 17 on its line and the remaining 23 on the
// continuation line, CONT hands it back whole, and an edited APN reaches
// the handset in the next context.
TEST_F(GsmDevicePageTest, InInternetModeAnApnOf40CharactersShows17And23)
{
    const std::string apn = "internet.fieldlink.example-operator.net1";
    ASSERT_EQ(apn.size(), 40u);
    const std::string edited = apn.substr(0, Page::ucAPN_CHARS_COUNT_MAX) + "4711";
    const auto context = [](const std::string& name) { return "AT+CGDCONT=1,\"IP\",\"" + name + "\"\r"; };
    constexpr char PACKET_DIAL[] = "ATD*99***1#\r";
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    answerAsGsm(handset);
    handset.answer("AT+CGMI\r", {"\r\nACME\r\n\r\nOK\r\n"});
    handset.answer("AT+CGMM\r", {"\r\nX100\r\n\r\nOK\r\n"});
    handset.answer(context(apn), {GBL::TEST::OK_REPLY});
    handset.answer(context(edited), {GBL::TEST::OK_REPLY});
    handset.answer(PACKET_DIAL, {"\r\nCONNECT\r\n"});
    handset.dataModeAfter(PACKET_DIAL);

    ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(u"GSM"));
    m_device = GBL::DeviceOnPort(GBL::TEST::LINK_PORT);
    m_phone = dynamic_cast<CCF::ITF::PhoneProxyC*>(m_device.get());
    ASSERT_NE(m_phone, nullptr);
    // The handset's command set for packet data, as the AT command page sets it.
    const std::string init1 = m_phone->getCommandInit1();
    ASSERT_EQ(CPI::RC_OK, m_phone->setCommandInit1I(init1.c_str()));
    ASSERT_EQ(CPI::RC_OK, m_phone->setCommandInit2I("AT+CGDCONT=1,\"IP\",\"^N\"^M"));
    ASSERT_EQ(CPI::RC_OK, m_phone->setCommandDialI("ATD*99***1#^M"));
    ASSERT_EQ(CPI::RC_OK, m_phone->setGprsCmdValidity(true));
    ASSERT_EQ(CPI::RC_OK, m_phone->setApn(apn.c_str()));
    ASSERT_EQ(CPI::RC_OK, m_phone->activateChanges());
    // Internet over serial on the phone's port, in force.
    CCF::SerialNetConfigC internet;
    CCF::PPPConfigItemC link;
    link.setDefault();
    link.setActive(true);
    link.setPortKind(CCF::InterfConfigItemC::PORT_KIND_SERIAL);
    link.setPort(GBL::TEST::LINK_PORT);
    link.setDynamicAddresses(true);
    internet.getEntries() = {link};
    ASSERT_EQ(CPI::RC_OK, internet.activate(false));
    ASSERT_TRUE(handset.waitForCommand(PACKET_DIAL)) << ::testing::PrintToString(handset.commands());
    ASSERT_TRUE(TestSupport::eventually([&] {
        return m_phone->isGprsMode() && m_phone->getState() == CDV::COM::CDDeviceBaseC::DATAMODE;
    })) << "the link is up";
    const int contexts = handset.count(context(apn));

    ASSERT_NO_FATAL_FAILURE(OpenPage());
    Page* page = Shown<Page>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsInternetGprsMode());
    ASSERT_NE(page->GetLine(Page::LINE_APN), nullptr);
    ASSERT_NE(page->GetLine(Page::LINE_APN_CONT), nullptr);
    EXPECT_EQ(page->GetLine(Page::LINE_DATA_RATE), nullptr) << "the internet layout";
    EXPECT_EQ(Utf8(ABL::TextOf(page->GetLine(Page::LINE_APN))), apn.substr(0, 17));
    EXPECT_EQ(Utf8(ABL::TextOf(page->GetLine(Page::LINE_APN_CONT))), apn.substr(17)) << "all 23 of the rest";
    Press({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
    EXPECT_EQ(std::string(m_phone->getApn()), apn) << "handed back whole";
    EXPECT_EQ(handset.count(context(apn)), contexts) << "an APN that did not change leaves the link up";

    ASSERT_NO_FATAL_FAILURE(OpenPage());
    page = Shown<Page>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->SetFocusCtrl(page->GetLine(Page::LINE_APN_CONT)));
    Type("4711");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
    EXPECT_EQ(std::string(m_phone->getApn()), edited);
    EXPECT_TRUE(handset.waitForCommand(context(edited))) << "the packet-data call is made again with it";
}

// The phone answers late: F3 stops waiting at 10 s (the phone reports an
// error); SHIFT F3 waits up to 60 s and gets the answer that comes 15 s
// after the command. The late peer moves the manual clock of the answer
// waits. The short wait gets no answer at all:
// one sent after it could still be on its way when the long wait begins,
// and end that at once.
TEST_F(GsmDevicePageTest, OnlyTheLongWaitGetsALateAnswer)
{
    using Dialog = GBL::ConfInterfSendCmdDialogC;
    using BSS::TSK::DelayClockC;
    constexpr long LATE_MS = 15000;
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    handset.answeredByTheTest("ATI7\r");
    ASSERT_NO_FATAL_FAILURE(StartPhone(handset));
    ASSERT_NO_FATAL_FAILURE(OpenPage());
    ShiftKey(GUI::KEY_F4);
    auto* dialog = Shown<Dialog>();
    ASSERT_NE(dialog, nullptr);
    Type("ATI7");
    Press({GUI::KEY_ENTER});
    for (const bool longWait : {false, true}) {
        SCOPED_TRACE(longWait);
        const int before = handset.count("ATI7\r");
        // The late peer: once the page waits for the answer (the phone may
        // wait for another answer beside it), the clock goes to the end of
        // the short wait, or 15 s on, where the answer comes.
        const long waitMs = static_cast<long>(longWait ? Dialog::LONG_WAIT_MS : Dialog::WAIT_MS);
        std::thread late([&] {
            if (!handset.waitForCommand("ATI7\r", before + 1) ||
                !DelayClockC::waitForDelayEndingIn(waitMs, TestSupport::HANG_BOUND)) {
                ADD_FAILURE() << "the page did not wait " << waitMs << " ms for the phone's answer";
                DelayClockC::setReal(); // ends a wait begun since
                return;
            }
            if (longWait) {
                DelayClockC::advance(LATE_MS);
                handset.send("\r\nLATE\r\n\r\nOK\r\n");
            } else {
                DelayClockC::advance(waitMs);
            }
        });
        if (longWait) {
            ShiftKey(GUI::KEY_F3);
        } else {
            Press({GUI::KEY_F3});
        }
        late.join();
        const std::string shown = Utf8(dialog->GetAnswerLine(0)->GetTextStr());
        if (longWait) {
            EXPECT_EQ(shown, "LATE");
        } else {
            EXPECT_EQ(shown, "ERROR") << "the phone stopped waiting";
        }
    }
}

// A bridge switched on without its address is refused with a box: the page
// stays with what was entered and the phone keeps its settings.
TEST_F(GsmDevicePageTest, ABridgeWithoutAddressKeepsThePageOpen)
{
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    ASSERT_NO_FATAL_FAILURE(StartPhone(handset));
    ASSERT_EQ(CPI::RC_OK, m_phone->setSpeedValue(9600));
    ASSERT_EQ(CPI::RC_OK, m_phone->activateChanges());
    ASSERT_NO_FATAL_FAILURE(OpenPage());
    Page* page = Shown<Page>();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->GetBluetooth(), nullptr);
    GUI::ComboLineCtrlC* bridge = page->GetBluetooth()->GetBridgeLine();
    ASSERT_TRUE(page->SetFocusCtrl(bridge));
    Press({GUI::KEY_CURSOR_RIGHT});
    ASSERT_EQ(ABL::SelectedChoice(bridge), GBL::BluetoothCtrlC::BRIDGE_ON);
    ASSERT_TRUE(page->SetFocusCtrl(page->GetLine(Page::LINE_DATA_RATE)));
    Press({GUI::KEY_CURSOR_RIGHT});
    ABL::MessageAnswersC::Push(2);
    Press({GUI::KEY_F1});
    long unasked = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(unasked)) << "the box was shown";
    EXPECT_EQ(Shown<Page>(), page) << "the page stays";
    EXPECT_EQ(ABL::SelectedChoice(page->GetLine(Page::LINE_DATA_RATE)), 144) << "with what was entered";
    EXPECT_EQ(m_phone->getSpeedValue(), 9600u);
}

// The receiver's device list refuses to change the device active on a
// port: the phone does not take what CONT hands over. The page stays with
// what was entered and says so, and so does the codes dialog with the
// codes entered.
TEST_F(GsmDevicePageTest, ARefusedActivationKeepsThePageAndTheCodesOpen)
{
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    ASSERT_NO_FATAL_FAILURE(StartPhone(handset));
    ASSERT_EQ(CPI::RC_OK, m_phone->setSpeedValue(9600));
    ASSERT_EQ(CPI::RC_OK, m_phone->activateChanges());
    CDT::FIL::DeviceListC* list = GBL::InterfaceController()->getDeviceProxyCollection()->getDeviceList();
    ASSERT_NE(list, nullptr);
    list->setActiveDeviceProperties(CDT::FIL::DeviceListC::PROTECT_REMOVE | CDT::FIL::DeviceListC::PROTECT_CHANGE);
    const std::string notStored = Utf8(StringC(0, ABL::MSG_NOT_STORED));
    ASSERT_NO_FATAL_FAILURE(OpenPage());
    Page* page = Shown<Page>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->SetFocusCtrl(page->GetLine(Page::LINE_DATA_RATE)));
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1});
    EXPECT_EQ(Shown<Page>(), page) << "the page stays";
    EXPECT_EQ(message(), notStored);
    EXPECT_EQ(ABL::SelectedChoice(page->GetLine(Page::LINE_DATA_RATE)), 144) << "with what was entered";

    GUI::DesktopC::Instance()->MessageClear();
    Press({GUI::KEY_F3});
    auto* codes = Shown<GBL::ConfInterfPhoneCodesDialogC>();
    ASSERT_NE(codes, nullptr);
    ASSERT_TRUE(codes->SetFocusCtrl(codes->GetLine(GBL::ConfInterfPhoneCodesDialogC::LINE_PIN)));
    Type("2468");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    EXPECT_EQ(Shown<GBL::ConfInterfPhoneCodesDialogC>(), codes) << "the codes dialog stays";
    EXPECT_EQ(message(), notStored);
    EXPECT_EQ(Utf8(ABL::TextOf(codes->GetLine(GBL::ConfInterfPhoneCodesDialogC::LINE_PIN))), "2468");

    // Taken again, the page closes on CONT.
    list->setActiveDeviceProperties(CDT::FIL::DeviceListC::PROTECT_REMOVE);
    Press({GUI::KEY_F1});
    ASSERT_EQ(Shown<Page>(), page);
    Press({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
    EXPECT_EQ(m_phone->getSpeedValue(), 14400u);
}

} // namespace GblGsmDevicePageTests
