// The internet page on a configuration set of its own: the user ID on two
// lines stored whole, static addresses no host may have refused on the
// page, and switching the connection off freeing the network ports that
// ran over it. (A link put in force in the current set would need the
// running firmware's network services; the page edits any set alike.)
#include "GBL_InternetSerial.h"
#include "GblConfigScreenFixture.h"

#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/CCF_SerialNetConfig.h"
#include "Qcf/QCF_NmeaOutConfig.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_TextLine.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_Keys.h"
#include "utilkit/UTL_TextConvert.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace GblInternetSerialTests {

using Dlg = GBL::SerialNetConfDlgC;

class InternetSerialTest : public GBL::TEST::ConfigScreenFixture {
protected:
    static constexpr unsigned char PORT = 1;

    void SetUp() override
    {
        ConfigScreenFixture::SetUp();
        m_set = OtherSet("internet.xfg");
        CCF::PortDeviceConfigC ports;
        ASSERT_EQ(CPI::RC_OK, ports.get(m_set));
        ASSERT_EQ(CPI::RC_OK, ports.setDeviceActiveOnPort(m_devices->Find(u"GSM"), PORT));
        ASSERT_EQ(CPI::RC_OK, ports.activate(m_set, false));
    }
    CCF::SerialNetConfigC Stored() const
    {
        CCF::SerialNetConfigC item;
        EXPECT_EQ(CPI::RC_OK, item.get(m_set));
        return item;
    }
    void StoreLink(bool active, bool dynamic, const char* address, const char* user) const
    {
        CCF::SerialNetConfigC item;
        CCF::PPPConfigItemC link;
        link.setDefault();
        link.setActive(active);
        link.setPortKind(1);
        link.setPort(PORT);
        link.setDynamicAddresses(dynamic);
        link.setAddress(CCF::NetConfigItemC::toAddress(address));
        link.setUserName(user);
        item.getEntries() = {link};
        ASSERT_EQ(CPI::RC_OK, item.activate(m_set, false));
    }
    // The page over the test's set.
    void Open() const
    {
        auto* screen = new GBL::SerialNetConfControllerC;
        screen->GetNetModel()->SetConfigSetProxy(m_set);
        OpenScreen(screen);
    }
    static GBL::SerialNetConfControllerC* Screen()
    {
        auto* single = dynamic_cast<GUI::SingleControllerAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
        return single != nullptr ? dynamic_cast<GBL::SerialNetConfControllerC*>(single->GetSingleController()) : nullptr;
    }
    static Dlg* Page() { return Screen() != nullptr ? Screen()->GetPage() : nullptr; }
    static std::string Text(Dlg::LineIdT id) { return UTL::NarrowToUtf8(ABL::TextOf(Page()->GetLine(id)).View()); }
    static bool IsOpen() { return GUI::AppMgntC::Instance()->GetActiveApp() != nullptr; }
    // Types `text` into the line (the keypad's characters only).
    static void TypeInto(Dlg::LineIdT id, const char* text)
    {
        ASSERT_TRUE(Page()->SetFocusCtrl(Page()->GetLine(id)));
        Type(text);
        Press({GUI::KEY_ENTER});
    }

    CCF::ConfigSetProxyPtrT m_set;
};

TEST_F(InternetSerialTest, AUserIdOfThirtyCharactersShowsOnTwoLinesAndIsStoredWhole)
{
    const std::string user = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    ASSERT_NO_FATAL_FAILURE(StoreLink(true, true, "192.168.1.3", user.c_str()));
    Open();
    ASSERT_NE(Page(), nullptr);
    EXPECT_EQ(Text(Dlg::LINE_USER), user.substr(0, 17));
    EXPECT_EQ(Text(Dlg::LINE_USER_CONT), user.substr(17));
    TypeInto(Dlg::LINE_USER, "12345678901234567");
    Press({GUI::KEY_F1});
    EXPECT_FALSE(IsOpen());
    EXPECT_STREQ(Stored().getEntries().front().getUserName(), ("12345678901234567" + user.substr(17)).c_str());
}

// With the connection on and a static address, an address no host may
// have is refused on the page, which stays and keeps what refused it; off,
// any address is kept.
TEST_F(InternetSerialTest, StaticAddressesAreCheckedWhileTheConnectionIsOn)
{
    struct CaseT {
        bool on;
        const char* typed;
        bool stored;
    };
    const CaseT cases[] = {{true, "127.0.0.1", false}, {true, "0.1.2.3", false}, {true, "10.0.0.1", true},
                           {false, "127.0.0.1", true}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_NO_FATAL_FAILURE(StoreLink(c.on, false, "192.168.7.7", ""));
        Open();
        ASSERT_NE(Page(), nullptr);
        const auto* address = Page()->GetLine(Dlg::LINE_ADDRESS);
        EXPECT_EQ(address->GetCtrlState(), c.on ? GUI::BaseCtrlC::CS_ReadWrite : GUI::BaseCtrlC::CS_Disabled);
        if (c.on) {
            TypeInto(Dlg::LINE_ADDRESS, c.typed);
        } else {
            static_cast<GUI::EditIpCtrlC*>(address->GetInputCtrl())->SetValueStr(UTL::AsciiToUnicode(c.typed));
        }
        Press({GUI::KEY_F1});
        const uint32_t stored = Stored().getEntries().front().getAddress();
        if (c.stored) {
            EXPECT_FALSE(IsOpen());
            EXPECT_EQ(stored, CCF::NetConfigItemC::toAddress(c.typed));
        } else {
            EXPECT_TRUE(IsOpen()) << "the page stays";
            EXPECT_EQ(UTL::NarrowToUtf8(GUI::DesktopC::Instance()->GetMessage().View()),
                      UTL::NarrowToUtf8(StringC(0, ABL::MSG_NOT_STORED).View()));
            EXPECT_EQ(stored, CCF::NetConfigItemC::toAddress("192.168.7.7")) << "the set as it was";
            EXPECT_EQ(Screen()->GetNetModel()->GetRefusal(),
                      "Internet settings refused by the consistency check (result 0x200001a)")
                << "the refusal is kept with its code";
            GUI::AppMgntC::Instance()->DestroyAll();
            GUI::PresentationLoopC::ProcessPending();
        }
    }
}

// The connection switched on on the port of an NMEA output: "yes" to the
// port check switches the output off, then the set refuses the connection
// (a static address no host may have). All or nothing: the output is on its
// port again, the connection off, the page open.
TEST_F(InternetSerialTest, AConnectionTheSetRefusesLeavesThePortsOldUserOn)
{
    ASSERT_NO_FATAL_FAILURE(StoreLink(false, false, "192.168.7.7", ""));
    QCF::NmeaOutConfigC nmea;
    QCF::NmeaOutConfigItemC output;
    output.setActive(true);
    output.setPort(PORT);
    nmea.m_vecItems = {output};
    ASSERT_EQ(CPI::RC_OK, nmea.activate(m_set, false));
    Open();
    ASSERT_NE(Page(), nullptr);
    ASSERT_TRUE(Page()->SetFocusCtrl(Page()->GetLine(Dlg::LINE_INTERNET)));
    Press({GUI::KEY_CURSOR_RIGHT});
    ASSERT_EQ(ABL::SelectedChoice(Page()->GetLine(Dlg::LINE_INTERNET)), 1) << "on";
    TypeInto(Dlg::LINE_ADDRESS, "127.0.0.1");

    ABL::MessageAnswersC::Push(4); // yes: the output gives up the port
    Press({GUI::KEY_F1});
    long unasked = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(unasked)) << "the port check asked";
    EXPECT_TRUE(IsOpen()) << "the page stays";
    EXPECT_EQ(UTL::NarrowToUtf8(GUI::DesktopC::Instance()->GetMessage().View()),
              UTL::NarrowToUtf8(StringC(0, ABL::MSG_NOT_STORED).View()));
    EXPECT_FALSE(Stored().getEntries().front().isActive());
    QCF::NmeaOutConfigC after;
    ASSERT_EQ(CPI::RC_OK, after.get(m_set));
    ASSERT_FALSE(after.m_vecItems.empty());
    EXPECT_TRUE(after.m_vecItems.front().isActive()) << "the old user is on again";
    EXPECT_EQ(after.m_vecItems.front().getPort(), PORT);
}

// The network ports ran over the link: switching it off switches off their
// users; storing while it stays on leaves them.
TEST_F(InternetSerialTest, SwitchingTheConnectionOffFreesTheNetworkPorts)
{
    m_configurator->getCorvoInterfController()->setNetworkFlags(0x7, true);
    for (const bool switchOff : {false, true}) {
        SCOPED_TRACE(switchOff);
        ASSERT_NO_FATAL_FAILURE(StoreLink(true, true, "192.168.1.3", ""));
        QCF::NmeaOutConfigC nmea;
        QCF::NmeaOutConfigItemC first;
        first.setActive(true);
        first.setPort(7);
        QCF::NmeaOutConfigItemC second = first;
        second.setPort(8);
        nmea.m_vecItems = {first, second};
        ASSERT_EQ(CPI::RC_OK, nmea.activate(m_set, false));
        ASSERT_EQ(m_configurator->IsPortUsed(7, m_set), 0x8u);
        Open();
        ASSERT_NE(Page(), nullptr);
        if (switchOff) {
            ASSERT_TRUE(Page()->SetFocusCtrl(Page()->GetLine(Dlg::LINE_INTERNET)));
            Press({GUI::KEY_CURSOR_RIGHT});
            ASSERT_EQ(ABL::SelectedChoice(Page()->GetLine(Dlg::LINE_INTERNET)), 0) << "off";
        }
        Press({GUI::KEY_F1});
        EXPECT_FALSE(IsOpen());
        EXPECT_EQ(Stored().getEntries().front().isActive(), !switchOff);
        for (unsigned char port : {6, 7, 8}) {
            EXPECT_EQ(m_configurator->IsPortUsed(port, m_set) != 0, !switchOff && port != 6) << "port " << int(port);
        }
    }
}

// A configurator without its interface controller: the network ports that
// ran over the link could not be freed, so switching it off stores nothing.
class NoInterfacesConfiguratorC : public QCF::CorvoConfiguratorC {
public:
    CCF::ITF::CommonInterfControllerC* getCommonInterfaceController() override { return nullptr; }
};

class InternetSerialWithoutInterfacesTest : public InternetSerialTest {
protected:
    std::unique_ptr<QCF::CorvoConfiguratorC> MakeConfigurator() const override
    {
        return std::make_unique<NoInterfacesConfiguratorC>();
    }
};

TEST_F(InternetSerialWithoutInterfacesTest, SwitchingTheConnectionOffIsNotStoredWithoutThePorts)
{
    ASSERT_NO_FATAL_FAILURE(StoreLink(true, true, "192.168.1.3", ""));
    Open();
    ASSERT_NE(Page(), nullptr);
    ASSERT_TRUE(Page()->SetFocusCtrl(Page()->GetLine(Dlg::LINE_INTERNET)));
    Press({GUI::KEY_CURSOR_RIGHT});
    ASSERT_EQ(ABL::SelectedChoice(Page()->GetLine(Dlg::LINE_INTERNET)), 0) << "off";
    Press({GUI::KEY_F1});
    EXPECT_TRUE(IsOpen()) << "the page stays";
    EXPECT_EQ(UTL::NarrowToUtf8(GUI::DesktopC::Instance()->GetMessage().View()),
              UTL::NarrowToUtf8(StringC(0, ABL::MSG_NOT_STORED).View()));
    EXPECT_EQ(ABL::SelectedChoice(Page()->GetLine(Dlg::LINE_INTERNET)), 0) << "what was entered stays";
    EXPECT_TRUE(Stored().getEntries().front().isActive()) << "the link stays on";
}

} // namespace GblInternetSerialTests
