// The event input page: both inputs' records shown and stored back by
// CONT, a description of four lines, biases and the time guard at their
// limits, the message line acting on its notification entry and F4, the
// chooser per tab, two messages on one port refused, and a receiver with
// one event input.
#include "GBL_ChooseNotificPort.h"
#include "GBL_ConfEventInput.h"
#include "GblConfigScreenFixture.h"
#include "Qcf/QCF_EventInOutConfig.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "Qcf/QCF_NmeaOutConfig.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_ConfigScreenKeys.h"

#include <gtest/gtest.h>

#include <string>

namespace GblConfEventInputTests {

class ConfEventInputTest : public GBL::TEST::ConfigScreenFixture {
protected:
    static QCF::EventInOutConfigC Stored()
    {
        QCF::EventInOutConfigC item;
        EXPECT_EQ(CPI::RC_OK, item.get());
        return item;
    }
    static void Store(QCF::EventInOutConfigC item) { ASSERT_EQ(CPI::RC_OK, item.activate(true)); }
    static QCF::NotifyConfigItemC Notification(unsigned char port, unsigned char kind)
    {
        QCF::NotifyConfigItemC entry;
        entry.setDefault();
        entry.setPort(port);
        entry.setMode(kind);
        entry.setActive(kind != 0);
        return entry;
    }
    static void Describe(QCF::EventChannelCfgT& record, const std::u16string& text)
    {
        std::fill(std::begin(record.description), std::end(record.description), u'\0');
        std::copy(text.begin(), text.end(), record.description);
    }
    static GUI::ControllerC* Page()
    {
        auto* single = dynamic_cast<GUI::SingleControllerAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
        return single != nullptr ? single->GetSingleController() : nullptr;
    }
    static GBL::ConfEventInputTabbedDlgC* Tabbed()
    {
        return dynamic_cast<GBL::ConfEventInputTabbedDlgC*>(Page()->GetActiveDialog());
    }
    static GBL::ChooseNotificPortControllerC* Chooser()
    {
        GUI::ControllerC* page = Page();
        return page != nullptr ? dynamic_cast<GBL::ChooseNotificPortControllerC*>(page->GetActiveController()) : nullptr;
    }
    static bool PortKeyEnabled()
    {
        const FKDef* key = Tabbed()->ShownPortPage()->GetFunctionKey(GUI::FK_F4);
        return key != nullptr && key->IsDefined() && key->IsEnabled();
    }
    static bool IsOpen() { return GUI::AppMgntC::Instance()->GetActiveApp() != nullptr; }
    // The focus down to the line `lines` below the first.
    static void Down(int lines)
    {
        for (int i = 0; i < lines; ++i) {
            Press({GUI::KEY_CURSOR_DOWN});
        }
    }
};

// The records shown and stored back unchanged: limits of the biases, a
// time guard of 3599 s, descriptions with empty lines between.
TEST_F(ConfEventInputTest, BothRecordsAreShownAndStoredBackByCont)
{
    QCF::EventInOutConfigC item;
    QCF::EventChannelCfgT& first = item.m_aChannels[0];
    first.eventMode = 4;
    first.polarity = 1;
    first.factoryBias = false;
    first.internalBias = 499999999;
    first.externalBias = -499999999;
    first.timeGuard = 3599000;
    Describe(first, u"A\n\nC\n\n");
    first.notifications = {Notification(3, 2)};
    QCF::EventChannelCfgT& second = item.m_aChannels[1];
    second.eventMode = 0;
    second.factoryBias = true;
    second.externalBias = 12;
    second.timeGuard = 1000;
    Describe(second, u"north gate\nlast line without feed");
    Store(item);
    OpenScreen(new GBL::ConfEventInputControllerC);
    ASSERT_NE(Tabbed(), nullptr);
    EXPECT_EQ(Tabbed()->GetPageCount(), 2);
    EXPECT_EQ(Shown("Event descript"), "A");
    EXPECT_EQ(Shown("External bias"), "-499999999 ns");
    Press({GUI::KEY_F1});
    EXPECT_FALSE(IsOpen());
    const QCF::EventInOutConfigC stored = Stored();
    const QCF::EventChannelCfgT& one = stored.m_aChannels[0];
    EXPECT_EQ(one.eventMode, 4);
    EXPECT_EQ(one.polarity, 1);
    EXPECT_FALSE(one.factoryBias);
    EXPECT_EQ(one.internalBias, 499999999);
    EXPECT_EQ(one.externalBias, -499999999);
    EXPECT_EQ(one.timeGuard, 3599000u);
    EXPECT_EQ(std::u16string(one.description), u"A\n\nC\n\n");
    ASSERT_EQ(one.notifications.size(), 1u);
    EXPECT_EQ(one.notifications[0].getPort(), 3);
    EXPECT_EQ(one.notifications[0].getMode(), 2);
    EXPECT_TRUE(one.notifications[0].isActive());
    const QCF::EventChannelCfgT& two = stored.m_aChannels[1];
    EXPECT_EQ(two.eventMode, 0);
    EXPECT_TRUE(two.factoryBias);
    EXPECT_EQ(two.externalBias, 12);
    EXPECT_EQ(two.timeGuard, 1000u);
    EXPECT_EQ(std::u16string(two.description), u"north gate\n\n\n\n") << "the piece without a feed is not shown";
    ASSERT_EQ(two.notifications.size(), 1u) << "a notification entry made for the input";
    EXPECT_FALSE(two.notifications[0].isActive());
}

TEST_F(ConfEventInputTest, TheMessageLineActsOnItsEntryAndThePortKey)
{
    OpenScreen(new GBL::ConfEventInputControllerC);
    EXPECT_FALSE(PortKeyEnabled()) << "no message";
    Down(5); // the internal bias is the factory's: not a stop
    Press({GUI::KEY_CURSOR_RIGHT}); // binary
    EXPECT_TRUE(PortKeyEnabled());
    auto* model = dynamic_cast<GBL::ConfEventInputModelC*>(Page()->GetModel());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetNotificationPort1(), 1) << "a new notification starts on port 1";
    Press({GUI::KEY_CURSOR_LEFT}); // none
    EXPECT_FALSE(PortKeyEnabled());
    EXPECT_EQ(model->GetNotificationPort1(), GBL::ConfEventInputModelC::NO_PORT);
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1}); // ASCII
    EXPECT_FALSE(IsOpen());
    const QCF::EventInOutConfigC stored = Stored();
    EXPECT_EQ(stored.m_aChannels[0].notifications[0].getMode(), 2);
    EXPECT_EQ(stored.m_aChannels[0].notifications[0].getPort(), 1);
}

// A notification stored on serial port 0 stays there: the page shows and
// stores it as it is.
TEST_F(ConfEventInputTest, ANotificationOnPortZeroKeepsItsPort)
{
    QCF::EventInOutConfigC item;
    item.m_aChannels[0].notifications = {Notification(0, 1)};
    Store(item);
    OpenScreen(new GBL::ConfEventInputControllerC);
    Press({GUI::KEY_F1});
    EXPECT_EQ(Stored().m_aChannels[0].notifications[0].getPort(), 0);
    EXPECT_TRUE(Stored().m_aChannels[0].notifications[0].isActive());
}

// F4 opens the chooser on the shown tab's notification with that tab's
// interface id; CONT hands the port back to that input, QUIT leaves the
// page with nothing stored.
TEST_F(ConfEventInputTest, TheChooserWorksOnTheShownTab)
{
    QCF::EventInOutConfigC item;
    item.m_aChannels[0].notifications = {Notification(1, 1)};
    item.m_aChannels[1].notifications = {Notification(2, 2)};
    Store(item);
    OpenScreen(new GBL::ConfEventInputControllerC);
    Press({GUI::KEY_F4});
    ASSERT_NE(Chooser(), nullptr);
    EXPECT_EQ(Chooser()->GetChooserModel()->GetInterfaceConfigID(), 2121u);
    EXPECT_EQ(Chooser()->GetPortDeviceCtrl()->GetPort(), 1);
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1}); // port 3
    ASSERT_EQ(Chooser(), nullptr);
    ASSERT_TRUE(Tabbed()->SelectPage(1));
    Press({GUI::KEY_F4});
    ASSERT_NE(Chooser(), nullptr);
    EXPECT_EQ(Chooser()->GetChooserModel()->GetInterfaceConfigID(), 2191u);
    EXPECT_EQ(Chooser()->GetPortDeviceCtrl()->GetPort(), 2);
    Press({GUI::KEY_F1});
    Press({GUI::KEY_F1});
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Stored().m_aChannels[0].notifications[0].getPort(), 3);
    EXPECT_EQ(Stored().m_aChannels[1].notifications[0].getPort(), 2);

    OpenScreen(new GBL::ConfEventInputControllerC);
    Press({GUI::KEY_F4, GUI::KEY_CURSOR_RIGHT, GUI::KEY_F12});
    EXPECT_FALSE(IsOpen()) << "the chooser's QUIT leaves the page";
    EXPECT_EQ(Stored().m_aChannels[0].notifications[0].getPort(), 3);
}

TEST_F(ConfEventInputTest, TwoMessagesOnOnePortAreRefused)
{
    QCF::EventInOutConfigC item;
    item.m_aChannels[0].notifications = {Notification(2, 1)};
    item.m_aChannels[1].notifications = {Notification(2, 2)};
    item.m_aChannels[1].timeGuard = 5000;
    Store(item);
    OpenScreen(new GBL::ConfEventInputControllerC);
    Down(5);
    Press({GUI::KEY_PAD_0 + 7, GUI::KEY_ENTER});
    ABL::MessageAnswersC::Push(2);
    Press({GUI::KEY_F1});
    long unanswered = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(unanswered)) << "message 1901 took the answer";
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(Stored().m_aChannels[0].timeGuard, 0u) << "nothing stored";
}

// The first input's message on the port of an NMEA output, the second's on
// the port of a tilt sensor: "yes" frees the first port, "no" keeps the
// second, and the page stays with nothing stored. All or nothing: the
// output the first check switched off is on its port again.
TEST_F(ConfEventInputTest, ASecondPortKeptLeavesTheFirstPortsOldUserOn)
{
    constexpr long YES = 4;
    constexpr long NO = 8;
    QCF::NmeaOutConfigC nmea;
    QCF::NmeaOutConfigItemC output;
    output.setActive(true);
    output.setPort(1);
    nmea.m_vecItems = {output};
    ASSERT_EQ(CPI::RC_OK, nmea.activate(false));
    QCF::TiltConfigC tilt;
    QCF::MeteoTiltCfgItemC sensor;
    sensor.setDefault();
    sensor.setActive(true);
    sensor.setPort(3);
    tilt.m_vecItems = {sensor};
    ASSERT_EQ(CPI::RC_OK, tilt.activate(false));
    QCF::EventInOutConfigC item;
    item.m_aChannels[0].notifications = {Notification(2, 1)};
    item.m_aChannels[1].notifications = {Notification(4, 2)};
    Store(item);
    OpenScreen(new GBL::ConfEventInputControllerC);
    Press({GUI::KEY_F4, GUI::KEY_CURSOR_LEFT, GUI::KEY_F1}); // the first input on port 1
    ASSERT_TRUE(Tabbed()->SelectPage(1));
    Press({GUI::KEY_F4, GUI::KEY_CURSOR_LEFT, GUI::KEY_F1}); // the second on port 3

    ABL::MessageAnswersC::Push(YES); // the output gives up the first port
    ABL::MessageAnswersC::Push(NO);  // the sensor keeps the second
    Press({GUI::KEY_F1});
    long unasked = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(unasked)) << "both port checks asked";
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(ScreenTest::Utf8(Screen().message), ScreenTest::Utf8(StringC(0, ABL::MSG_NOT_STORED).View()));
    QCF::NmeaOutConfigC after;
    ASSERT_EQ(CPI::RC_OK, after.get());
    ASSERT_FALSE(after.m_vecItems.empty());
    EXPECT_TRUE(after.m_vecItems[0].isActive()) << "the old user is on again";
    EXPECT_EQ(after.m_vecItems[0].getPort(), 1);
    QCF::TiltConfigC sensorAfter;
    ASSERT_EQ(CPI::RC_OK, sensorAfter.get());
    EXPECT_TRUE(sensorAfter.m_vecItems[0].isActive());
}

// A receiver with one event input shows its tab alone and keeps the
// second input's record as it was loaded.
TEST_F(ConfEventInputTest, OneEventInputShowsOneTab)
{
    SetSensorType(11);
    QCF::EventInOutConfigC item;
    item.m_aChannels[1].eventMode = 3;
    item.m_aChannels[1].externalBias = -77;
    Store(item);
    OpenScreen(new GBL::ConfEventInputControllerC);
    EXPECT_EQ(Tabbed()->GetPageCount(), 1);
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1}); // input 1 logs time, position, velocity and CQ
    EXPECT_FALSE(IsOpen());
    const QCF::EventInOutConfigC stored = Stored();
    EXPECT_EQ(stored.m_aChannels[0].eventMode, 1);
    EXPECT_EQ(stored.m_aChannels[1].eventMode, 3);
    EXPECT_EQ(stored.m_aChannels[1].externalBias, -77);
    GBL::ConfEventInputModelC model;
    ASSERT_TRUE(model.LoadConfigData());
    bool one = false;
    bool two = false;
    EXPECT_TRUE(model.GetEnabledPorts(one, two));
    EXPECT_TRUE(one);
    EXPECT_TRUE(two);
}

} // namespace GblConfEventInputTests
