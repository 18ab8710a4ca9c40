// The AT command page on the phones of the receiver's device list: commands
// shown in the case they were stored and never cut, stored back unchanged
// unless edited, the internet tab only for a phone with such a command set,
// refusals that keep the page open, and an edited command reaching a phone
// on a pseudo-terminal.
#include "GBL_AtCommandLine.h"
#include "GBL_Firmware.h"
#include "GblConfigScreenFixture.h"
#include "LinkFirmwareFixture.h"

#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Cdv/Cdv_Com/CDV_COM_CDDeviceBase.h"
#include "Cdv/Cdv_Com/tests/ScriptedModem.h"
#include "appframe/ABL_ConfigRS232Model.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_TextLine.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_TabbedDialog.h"
#include "utilkit/UTL_TextConvert.h"

#include <gtest/gtest.h>

#include <string>

namespace GblAtCommandLineTests {

using Model = GBL::ConfGSMCmdLineModelC;

std::string Utf8(const StringC& text) { return UTL::NarrowToUtf8(text.View()); }

GBL::ConfGSMCmdLineControllerC* PageOn(ABL::ConfigRS232ModelC* serial)
{
    auto* page = new GBL::ConfGSMCmdLineControllerC;
    EXPECT_TRUE(page->SetModel(serial));
    return page;
}

class AtCommandLineTest : public GBL::TEST::ConfigScreenFixture {
protected:
    static constexpr short PORT = 2;

    // The device `name` on the serial-port model's port; the model is the
    // page's from the moment it is handed over.
    ABL::ConfigRS232ModelC* SerialWith(const char16_t* name)
    {
        auto* serial = new ABL::ConfigRS232ModelC;
        EXPECT_TRUE(serial->LoadConfigData());
        EXPECT_TRUE(serial->SetPort(PORT));
        EXPECT_TRUE(serial->SetDevice(m_devices->Find(name)));
        return serial;
    }
    CCF::ITF::PhoneProxyC* Phone(const char16_t* name)
    {
        m_held = m_devices->Find(name);
        return dynamic_cast<CCF::ITF::PhoneProxyC*>(m_held.get());
    }
    static GBL::ConfGSMCmdLineControllerC* Screen()
    {
        auto* single = dynamic_cast<GUI::SingleControllerAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
        return single != nullptr ? dynamic_cast<GBL::ConfGSMCmdLineControllerC*>(single->GetSingleController())
                                 : nullptr;
    }
    static std::string LineText(bool gprs, Model::CommandT command, int part)
    {
        GBL::ConfGSMCmdLineDlgC* page = Screen()->GetPage(gprs);
        return page != nullptr && page->Line(command, part) != nullptr ? Utf8(ABL::TextOf(page->Line(command, part)))
                                                                      : "(no line)";
    }
    static bool IsOpen() { return GUI::AppMgntC::Instance()->GetActiveApp() != nullptr; }

    CCF::ITF::DeviceProxyPtrT m_held;
};

constexpr char LONG_INIT[] = "at&fe0q0v1x4s0=1^mat+cmee=0^mat&w0^mat+creg=1^mat+cgreg=1^mat+cops=0^m";
static_assert(sizeof LONG_INIT - 1 == 70);

TEST_F(AtCommandLineTest, ALongLowerCaseCommandIsShownWholeAndStoredBackUnchanged)
{
    CCF::ITF::PhoneProxyC* phone = Phone(u"GSM");
    ASSERT_NE(phone, nullptr);
    ASSERT_EQ(CPI::RC_OK, phone->setCommandInit1(LONG_INIT));
    ASSERT_EQ(CPI::RC_OK, phone->setCommandHangup("ath0^m"));
    ASSERT_EQ(CPI::RC_OK, phone->activateChanges());
    const std::string init2 = phone->getCommandInit2();

    OpenScreen(PageOn(SerialWith(u"GSM")));
    ASSERT_NE(Screen(), nullptr);
    const std::string init(LONG_INIT);
    EXPECT_EQ(LineText(false, Model::INIT1, 0), init.substr(0, 22));
    EXPECT_EQ(LineText(false, Model::INIT1, 1), init.substr(22, 22));
    EXPECT_EQ(LineText(false, Model::INIT1, 2), init.substr(44)) << "the last line takes the rest";
    EXPECT_EQ(LineText(false, Model::HANGUP, 0), "ath0^m");
    EXPECT_EQ(Screen()->GetPage(true), nullptr) << "a phone without an internet command set has no second tab";

    Press({GUI::KEY_F1});
    EXPECT_FALSE(IsOpen());
    ASSERT_EQ(CPI::RC_OK, phone->refresh());
    EXPECT_STREQ(phone->getCommandInit1(), LONG_INIT);
    EXPECT_STREQ(phone->getCommandHangup(), "ath0^m");
    EXPECT_EQ(phone->getCommandInit2(), init2);
}

TEST_F(AtCommandLineTest, AnEditedLineReplacesItsPartOnly)
{
    CCF::ITF::PhoneProxyC* phone = Phone(u"GSM");
    ASSERT_NE(phone, nullptr);
    ASSERT_EQ(CPI::RC_OK, phone->setCommandInit1(LONG_INIT));
    ASSERT_EQ(CPI::RC_OK, phone->activateChanges());
    OpenScreen(PageOn(SerialWith(u"GSM")));
    Type("ATZ"); // the keypad types capitals
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    EXPECT_FALSE(IsOpen());
    ASSERT_EQ(CPI::RC_OK, phone->refresh());
    EXPECT_EQ(std::string(phone->getCommandInit1()), "ATZ" + std::string(LONG_INIT).substr(22));
}

// Commands beyond the three lines' 66 characters: neither cut nor spread
// over more lines. The third line holds the rest of the longest command
// the phone keeps, and takes no more than fits the phone beside the first
// two lines; the dial command, whose lines take a whole command each, is
// refused whole when its joined lines do not fit the phone.
TEST_F(AtCommandLineTest, ACommandOverSixtySixCharactersKeepsItsRestOnTheThirdLine)
{
    CCF::ITF::PhoneProxyC* phone = Phone(u"GSM");
    ASSERT_NE(phone, nullptr);
    constexpr std::size_t MOST = CCF::ITF::PhoneDataC::TEXT_SIZE - 1; // what the phone keeps of a command
    std::string longest;
    while (longest.size() < MOST) {
        longest += "at+cgdcont=1,\"ip\",\"apn\"^m";
    }
    longest.resize(MOST);
    ASSERT_EQ(CPI::RC_OK, phone->setCommandInit1(longest.c_str()));
    ASSERT_EQ(CPI::RC_OK, phone->activateChanges());
    const std::string dial = phone->getCommandDial();

    OpenScreen(PageOn(SerialWith(u"GSM")));
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(LineText(false, Model::INIT1, 2), longest.substr(2 * Model::PART_CHARS)) << "the rest, "
                                                                                         << MOST - 44 << " characters";
    GBL::ConfGSMCmdLineDlgC* page = Screen()->GetPage(false);

    // Typed into the third line of the second initialisation: one character
    // more than fits the phone beside the first two lines is refused, what
    // fits is taken.
    ASSERT_TRUE(page->SetFocusCtrl(page->Line(Model::INIT2, 2)));
    const std::string before = LineText(false, Model::INIT2, 2);
    const std::string fits(MOST - 2 * Model::PART_CHARS, '7');
    Type((fits + "7").c_str());
    Press({GUI::KEY_ENTER});
    EXPECT_EQ(LineText(false, Model::INIT2, 2), before) << "refused";
    Press({GUI::KEY_CE, GUI::KEY_ENTER});
    EXPECT_EQ(LineText(false, Model::INIT2, 2), fits);
    const std::string init2 = LineText(false, Model::INIT2, 0) + LineText(false, Model::INIT2, 1) + fits;

    // Dial lines that together exceed what the phone keeps.
    for (int part = 0; part < Model::PARTS; ++part) {
        ASSERT_TRUE(page->SetFocusCtrl(page->Line(Model::DIAL, part)));
        Type(std::string(40, '9').c_str());
        Press({GUI::KEY_ENTER});
    }
    Press({GUI::KEY_F1});
    EXPECT_TRUE(IsOpen()) << "a dial command of 120 characters is refused, not cut";
    EXPECT_EQ(Utf8(GUI::DesktopC::Instance()->GetMessage()), Utf8(StringC(0, ABL::MSG_NOT_STORED)));
    EXPECT_EQ(LineText(false, Model::DIAL, 2), std::string(40, '9')) << "what was entered stays";
    ASSERT_EQ(CPI::RC_OK, phone->refresh());
    EXPECT_EQ(phone->getCommandDial(), dial);

    // A dial command that fits: stored with the long commands whole.
    ASSERT_TRUE(page->SetFocusCtrl(page->Line(Model::DIAL, 2)));
    Type("9");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    EXPECT_FALSE(IsOpen());
    ASSERT_EQ(CPI::RC_OK, phone->refresh());
    EXPECT_EQ(phone->getCommandInit1(), longest) << "stored back unchanged";
    EXPECT_EQ(phone->getCommandInit2(), init2);
    EXPECT_EQ(std::string(phone->getCommandDial()), std::string(81, '9'));
}

// A phone with an internet command set gets a second tab with its own
// initialisation and dial commands, and no hang-up or escape lines.
TEST_F(AtCommandLineTest, APhoneWithAnInternetCommandSetHasASecondTab)
{
    CCF::ITF::PhoneProxyC* phone = Phone(u"Siemens MC45");
    ASSERT_NE(phone, nullptr);
    ASSERT_TRUE(phone->getGprsCmdValidity());
    OpenScreen(PageOn(SerialWith(u"Siemens MC45")));
    auto* tabbed = dynamic_cast<GUI::TabbedDialogC*>(Screen()->GetActiveDialog());
    ASSERT_NE(tabbed, nullptr);
    ASSERT_EQ(tabbed->GetPageCount(), 2);
    ASSERT_TRUE(tabbed->SelectPage(1));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(LineText(true, Model::HANGUP, 0), "(no line)");
    EXPECT_EQ(LineText(true, Model::ESCAPE, 0), "(no line)");
    EXPECT_EQ(LineText(true, Model::INIT2, 0), std::string(phone->getCommandInit2I()).substr(0, 22));
    EXPECT_EQ(LineText(true, Model::DIAL, 0), phone->getCommandDialI());
    const std::string init1 = phone->getCommandInit1();
    const std::string init1I = phone->getCommandInit1I();
    ASSERT_GT(init1I.size(), 22u);
    Type("ATI"); // the first line: the internet initialisation
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    EXPECT_FALSE(IsOpen());
    ASSERT_EQ(CPI::RC_OK, phone->refresh());
    EXPECT_EQ(std::string(phone->getCommandInit1I()), "ATI" + init1I.substr(22));
    EXPECT_EQ(std::string(phone->getCommandInit1()), init1) << "the normal initialisation stays";
}

// A serial device that is no phone: nothing to load; CONT says the
// settings could not be stored and the page stays.
TEST_F(AtCommandLineTest, WithoutAPhoneNothingIsStoredAndThePageStays)
{
    OpenScreen(PageOn(SerialWith(u"RS232")));
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(Screen()->GetCommandModel()->GetPhone(), nullptr);
    EXPECT_EQ(LineText(false, Model::INIT1, 0), "");
    Press({GUI::KEY_F1});
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(Utf8(GUI::DesktopC::Instance()->GetMessage()), Utf8(StringC(0, ABL::MSG_NOT_STORED)));
}

TEST_F(AtCommandLineTest, OnlyASerialPortModelIsTaken)
{
    GBL::ConfGSMCmdLineControllerC page;
    ABL::ConfigModelC other;
    other.AddRef(); // held by the test
    EXPECT_FALSE(page.SetModel(&other));
    EXPECT_EQ(page.GetModel(), nullptr);
}

class AtCommandLineOnThePhoneTest : public GBL::TEST::LinkFirmwareTest {
protected:
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        GBL::TEST::LinkFirmwareTest::TearDown();
    }
};

TEST_F(AtCommandLineOnThePhoneTest, AnEditedInitialisationReachesThePhone)
{
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    answerAsGsm(handset);
    // The first line of the initialisation "AT&FE0Q0V1X4S0=1^MAT+CMEE=0^MAT&W0^M"
    // becomes "ATI4": the phone sends the rest of that command with it.
    handset.answer("ATI4MEE=0\r", {GBL::TEST::OK_REPLY});
    ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(u"GSM"));
    ASSERT_NO_FATAL_FAILURE(roverOnLinkPort());
    ASSERT_TRUE(handset.waitForCommand("AT+CBST=71,0,1\r")) << "the phone initialised";
    auto device = GBL::DeviceOnPort(GBL::TEST::LINK_PORT);
    auto* phone = dynamic_cast<CCF::ITF::PhoneProxyC*>(device.get());
    ASSERT_NE(phone, nullptr);
    ASSERT_TRUE(TestSupport::eventually([&] { return phone->getState() == CDV::COM::CDDeviceBaseC::READY; }));

    auto* serial = new ABL::ConfigRS232ModelC;
    ASSERT_TRUE(serial->LoadConfigData());
    ASSERT_TRUE(serial->SetPort(GBL::TEST::LINK_PORT));
    auto* app = new GUI::SingleControllerAppC;
    ASSERT_TRUE(app->SetController(PageOn(serial)));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    ScreenTest::Keys::Type("ATI4");
    ScreenTest::Keys::Press({GUI::KEY_ENTER, GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "stored and closed";
    EXPECT_TRUE(handset.waitForCommand("ATI4MEE=0\r")) << "the phone starts again with the edited command";
}

} // namespace GblAtCommandLineTests
