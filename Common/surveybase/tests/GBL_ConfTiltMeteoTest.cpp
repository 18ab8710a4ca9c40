// The tilt and meteo sensor page: the rates each sensor is offered, a
// stored rate the list lacks kept, what CONT stores into the set the page
// was given (the notification active while the sensor is on with a
// message), the notification port chosen behind F4 or asked for, and the
// refusals that keep the page open.
#include "GBL_ChooseNotificPort.h"
#include "GBL_ConfTiltMeteo.h"
#include "GblConfigScreenFixture.h"
#include "Ccf/CCF_AsciiInputConfig.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "Qcf/QCF_NmeaOutConfig.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_MessageAnswers.h"

#include <gtest/gtest.h>

#include <string>

namespace GblConfTiltMeteoTests {

using Page = GBL::ConfigTiltAndMeteoDlgC;
using Ctl = GBL::ConfigTiltAndMeteoControllerC;

class ConfTiltMeteoTest : public GBL::TEST::ConfigScreenFixture {
protected:
    template <class ItemT>
    static ItemT Read(const CCF::ConfigSetProxyPtrT& proxy = {})
    {
        ItemT item;
        EXPECT_EQ(CPI::RC_OK, item.get(proxy));
        return item;
    }
    template <class ItemT>
    static void Put(bool on, uint32_t rate, unsigned char port, bool withNotification, unsigned char notifyPort,
                    unsigned char kind, const CCF::ConfigSetProxyPtrT& proxy = {})
    {
        ItemT item;
        QCF::MeteoTiltCfgItemC entry;
        entry.setDefault();
        entry.setActive(on);
        entry.m_ulRate = rate;
        entry.setPort(port);
        if (withNotification) {
            QCF::NotifyConfigItemC notification;
            notification.setDefault();
            notification.setPort(notifyPort);
            notification.setMode(kind);
            notification.setActive(on && kind != 0);
            entry.m_vecNotifications = {notification};
        }
        item.m_vecItems = {entry};
        ASSERT_EQ(CPI::RC_OK, item.activate(proxy, false));
    }
    // The page of the controller id, on the set of `proxy`.
    static Ctl* Open(long type, const CCF::ConfigSetProxyPtrT& proxy = {})
    {
        auto* screen = new Ctl;
        screen->SetType(type);
        screen->GetSensorModel()->SetConfigSetProxy(proxy);
        OpenScreen(screen);
        return screen;
    }
    static GUI::ControllerC* Active()
    {
        auto* single = dynamic_cast<GUI::SingleControllerAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
        return single != nullptr ? single->GetSingleController() : nullptr;
    }
    static Ctl* Sensor() { return dynamic_cast<Ctl*>(Active()); }
    static GBL::ChooseNotificPortControllerC* Chooser()
    {
        return Sensor() != nullptr ? dynamic_cast<GBL::ChooseNotificPortControllerC*>(Sensor()->GetActiveController())
                                   : nullptr;
    }
    static GUI::ComboLineCtrlC* Line(long id)
    {
        return dynamic_cast<GUI::ComboLineCtrlC*>(Sensor()->GetPage()->Find(id, true));
    }
    static bool PortKeyEnabled()
    {
        const FKDef* key = Sensor()->GetFunctionKey(GUI::FK_F4);
        return key != nullptr && key->IsEnabled();
    }
    static bool IsOpen() { return GUI::AppMgntC::Instance()->GetActiveApp() != nullptr; }
    static void CloseAll()
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
};

// Each sensor is offered its rates: the tilt sensor from 0.05 s, the meteo
// sensor from 4 s. A stored rate its list lacks shows none and CONT keeps
// it; a shown one goes back as it was.
TEST_F(ConfTiltMeteoTest, EachSensorShowsItsRatesAndKeepsOneItsListLacks)
{
    struct CaseT {
        long type;
        uint32_t rate;
        const char* shown; // "" for none
        const char* firstOffered;
        int offered;
    };
    const CaseT cases[] = {
        {Ctl::CONTROLLER_TILT, 50, "0.05s", "0.05s", 27},   {Ctl::CONTROLLER_TILT, 3600000, "3600.0s", "0.05s", 27},
        {Ctl::CONTROLLER_TILT, 1500, "", "0.05s", 27},      {Ctl::CONTROLLER_METEO, 1000, "", "4.0s", 20},
        {Ctl::CONTROLLER_METEO, 60000, "60.0s", "4.0s", 20},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.rate));
        if (c.type == Ctl::CONTROLLER_TILT) {
            Put<QCF::TiltConfigC>(true, c.rate, 2, false, 0, 0);
        } else {
            Put<QCF::MeteoConfigC>(true, c.rate, 3, false, 0, 0); // the tilt sensor holds port 2
        }
        Open(c.type);
        GUI::ComboBoxCtrlC* rates = Line(Page::LINE_RATE)->GetComboBoxCtrl();
        EXPECT_EQ(rates->GetItemCount(), c.offered);
        EXPECT_EQ(ScreenTest::Utf8(rates->GetItemStr(0).View()), c.firstOffered);
        EXPECT_EQ(ScreenTest::Utf8(rates->GetSelectedStr().View()), c.shown);
        Press({GUI::KEY_F1});
        EXPECT_FALSE(IsOpen());
        const uint32_t stored = c.type == Ctl::CONTROLLER_TILT ? Read<QCF::TiltConfigC>().m_vecItems[0].m_ulRate
                                                                  : Read<QCF::MeteoConfigC>().m_vecItems[0].m_ulRate;
        EXPECT_EQ(stored, c.rate);
    }
}

// CONT writes entry 0 and its notification into the set the page was
// given, the notification active while the sensor is on with a message;
// the current set stays as it was.
TEST_F(ConfTiltMeteoTest, ContStoresIntoTheGivenSet)
{
    struct CaseT {
        bool on;
        unsigned char kind;
    };
    for (const CaseT c : {CaseT{true, 1}, CaseT{true, 0}, CaseT{false, 1}}) {
        SCOPED_TRACE(std::string(c.on ? "on " : "off ") + std::to_string(c.kind));
        const CCF::ConfigSetProxyPtrT set = OtherSet(("tilt" + std::to_string(c.on) + std::to_string(c.kind)).c_str());
        Put<QCF::TiltConfigC>(c.on, 200, 3, true, 1, c.kind, set);
        Open(Ctl::CONTROLLER_TILT, set);
        EXPECT_EQ(Line(Page::LINE_RATE)->GetComboBoxCtrl()->GetSelectedStr(), StringC(u"0.2s"));
        EXPECT_EQ(PortKeyEnabled(), c.on && c.kind != 0);
        const GUI::BaseCtrlC::CtrlStateT state = c.on ? GUI::BaseCtrlC::CS_ReadWrite : GUI::BaseCtrlC::CS_Disabled;
        for (long line : {Page::LINE_RATE, Page::LINE_FURTHER, Page::LINE_NOTIFY}) {
            EXPECT_EQ(Line(line)->GetCtrlState(), state) << line;
        }
        EXPECT_EQ(Sensor()->GetPage()->GetPortDeviceCtrl()->GetCtrlState(), state);
        Press({GUI::KEY_F1});
        EXPECT_FALSE(IsOpen());
        const QCF::TiltConfigC stored = Read<QCF::TiltConfigC>(set);
        ASSERT_EQ(stored.m_vecItems.size(), 1u);
        EXPECT_EQ(stored.m_vecItems[0].isActive(), c.on);
        EXPECT_EQ(stored.m_vecItems[0].getPort(), 3);
        EXPECT_EQ(stored.m_vecItems[0].m_ulRate, 200u);
        ASSERT_EQ(stored.m_vecItems[0].m_vecNotifications.size(), 1u);
        EXPECT_EQ(stored.m_vecItems[0].m_vecNotifications[0].isActive(), c.on && c.kind != 0);
        EXPECT_EQ(stored.m_vecItems[0].m_vecNotifications[0].getMode(), c.kind);
        EXPECT_EQ(stored.m_vecItems[0].m_vecNotifications[0].getPort(), 1);
        EXPECT_TRUE(Read<QCF::TiltConfigC>().m_vecItems.empty()) << "the current set untouched";
    }
}

// F4 chooses the notification port: CONT hands it back and CONT stores it
// with its second byte; a message on a port nobody chose opens the
// chooser first; SHIFT F6 in the chooser leaves the page too.
TEST_F(ConfTiltMeteoTest, TheNotificationPortIsChosenNeverMadeUp)
{
    Put<QCF::MeteoConfigC>(true, 4000, 3, false, 0, 0);
    Open(Ctl::CONTROLLER_METEO);
    EXPECT_FALSE(PortKeyEnabled());
    ASSERT_TRUE(Line(Page::LINE_NOTIFY)->GetComboBoxCtrl()->SetSelectedId(1));
    // as a key would
    Line(Page::LINE_NOTIFY)->GetSubject()->NotifySync(GUI::ComboLineCtrlC::EV_CHANGED, Page::LINE_NOTIFY);
    EXPECT_TRUE(PortKeyEnabled());
    Press({GUI::KEY_F1});
    ASSERT_NE(Chooser(), nullptr) << "no port was chosen for the message";
    EXPECT_TRUE(Read<QCF::MeteoConfigC>().m_vecItems[0].m_vecNotifications.empty()) << "nothing stored yet";
    Press({GUI::KEY_CURSOR_RIGHT}); // port 1
    Press({GUI::KEY_F1});
    ASSERT_EQ(Chooser(), nullptr);
    EXPECT_EQ(Sensor()->GetSensorModel()->m_ucNotifyPort, 1);
    Press({GUI::KEY_F1});
    EXPECT_FALSE(IsOpen());
    const QCF::MeteoTiltCfgItemC stored = Read<QCF::MeteoConfigC>().m_vecItems[0];
    ASSERT_EQ(stored.m_vecNotifications.size(), 1u);
    EXPECT_EQ(stored.m_vecNotifications[0].getPort(), 1);
    EXPECT_EQ(stored.m_vecNotifications[0].getPortKind(), 1);
    EXPECT_TRUE(stored.m_vecNotifications[0].isActive());

    Open(Ctl::CONTROLLER_METEO);
    Press({GUI::KEY_F4});
    ASSERT_NE(Chooser(), nullptr);
    EXPECT_EQ(Chooser()->GetPortDeviceCtrl()->GetPort(), 1) << "the chooser starts on the notification port";
    Press({GUI::KEY_F12});
    EXPECT_FALSE(IsOpen()) << "quitting the chooser leaves the page";
}

// A message on the sensor's own port is message 1901: the page stays and
// nothing is stored.
TEST_F(ConfTiltMeteoTest, AMessageOnTheSensorsOwnPortIsRefused)
{
    Put<QCF::TiltConfigC>(true, 1000, 2, true, 2, 1);
    Open(Ctl::CONTROLLER_TILT);
    ABL::MessageAnswersC::Push(2);
    Press({GUI::KEY_F1});
    long unused = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(unused)) << "message 1901 was shown";
    EXPECT_TRUE(IsOpen());
}

// The sensor's port held by an NMEA output: the port check asks whether
// the output gives it up; kept, the page says so and stays with nothing
// stored; given up, the output is switched off and the sensor stored.
TEST_F(ConfTiltMeteoTest, APortHeldByAnotherUseIsFreedOnlyOnYes)
{
    constexpr long YES = 4;
    constexpr long NO = 8;
    Put<QCF::TiltConfigC>(false, 1000, 2, true, 1, 0);
    QCF::NmeaOutConfigC nmea;
    QCF::NmeaOutConfigItemC output;
    output.setActive(true);
    output.setPort(3);
    nmea.m_vecItems = {output};
    ASSERT_EQ(CPI::RC_OK, nmea.activate(true));
    Open(Ctl::CONTROLLER_TILT);
    Press({GUI::KEY_CURSOR_LEFT}); // used: yes
    ASSERT_EQ(Line(Page::LINE_ON)->GetComboBoxCtrl()->GetSelectedId(), 1);
    ASSERT_TRUE(Sensor()->GetPage()->GetPortDeviceCtrl()->SetPort(3));
    ABL::MessageAnswersC::Push(NO);
    Press({GUI::KEY_F1});
    long unused = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(unused)) << "the port check asked";
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(ScreenTest::Utf8(Screen().message), ScreenTest::Utf8(StringC(0, ABL::MSG_NOT_STORED).View()));
    EXPECT_FALSE(Read<QCF::TiltConfigC>().m_vecItems[0].isActive()) << "nothing stored";
    EXPECT_TRUE(Read<QCF::NmeaOutConfigC>().m_vecItems[0].isActive());

    ABL::MessageAnswersC::Push(YES);
    Press({GUI::KEY_F1});
    EXPECT_FALSE(ABL::MessageAnswersC::Take(unused));
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(Read<QCF::TiltConfigC>().m_vecItems[0].isActive());
    EXPECT_EQ(Read<QCF::TiltConfigC>().m_vecItems[0].getPort(), 3);
    EXPECT_FALSE(Read<QCF::NmeaOutConfigC>().m_vecItems[0].isActive()) << "the output gave the port up";
}

// The notification's port held by an NMEA output and the sensor's port by
// the ASCII input: "yes" frees the notification port, "no" keeps the
// sensor's port, and the page stays with nothing stored. All or nothing:
// the output the first check switched off is on its port again.
TEST_F(ConfTiltMeteoTest, ARefusalAfterTheNotificationPortWasFreedLeavesItsOldUserOn)
{
    constexpr long YES = 4;
    constexpr long NO = 8;
    Put<QCF::TiltConfigC>(false, 1000, 3, true, 1, 1);
    QCF::NmeaOutConfigC nmea;
    QCF::NmeaOutConfigItemC output;
    output.setActive(true);
    output.setPort(1);
    nmea.m_vecItems = {output};
    ASSERT_EQ(CPI::RC_OK, nmea.activate(true));
    CCF::AsciiInputConfigC ascii;
    ascii.setEnabled(true);
    ascii.setPort(3);
    ASSERT_EQ(CPI::RC_OK, ascii.activate(false));
    Open(Ctl::CONTROLLER_TILT);
    Press({GUI::KEY_CURSOR_LEFT}); // used: yes
    ASSERT_EQ(Line(Page::LINE_ON)->GetComboBoxCtrl()->GetSelectedId(), 1);
    ASSERT_TRUE(PortKeyEnabled()) << "the sensor tells its readings";

    ABL::MessageAnswersC::Push(YES); // the output gives up the notification port
    ABL::MessageAnswersC::Push(NO);  // the ASCII input keeps the sensor's port
    Press({GUI::KEY_F1});
    long unused = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(unused)) << "both port checks asked";
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(ScreenTest::Utf8(Screen().message), ScreenTest::Utf8(StringC(0, ABL::MSG_NOT_STORED).View()));
    EXPECT_FALSE(Read<QCF::TiltConfigC>().m_vecItems[0].isActive()) << "nothing stored";
    const QCF::NmeaOutConfigC after = Read<QCF::NmeaOutConfigC>();
    ASSERT_FALSE(after.m_vecItems.empty());
    EXPECT_TRUE(after.m_vecItems[0].isActive()) << "the old user is on again";
    EXPECT_EQ(after.m_vecItems[0].getPort(), 1);
    EXPECT_TRUE(Read<CCF::AsciiInputConfigC>().isEnabled());
}

} // namespace GblConfTiltMeteoTests
