// The PPS output page and the notification port chooser it opens: what
// CONT stores read back from the set, a period the list does not offer
// kept, the lines and F4 the choices allow, the chooser's port handed back
// and its QUIT leaving the page too, and refusals that keep the page open.
#include "GBL_ChooseNotificPort.h"
#include "GBL_ConfPPSOutput.h"
#include "GblConfigScreenFixture.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "Qcf/QCF_PPSOutConfig.h"

#include <gtest/gtest.h>

namespace GblConfPPSOutputTests {

class ConfPPSOutputTest : public GBL::TEST::ConfigScreenFixture {
protected:
    static QCF::PPSOutConfigC Stored()
    {
        QCF::PPSOutConfigC item;
        EXPECT_EQ(CPI::RC_OK, item.get());
        return item;
    }
    static void Store(QCF::PPSOutConfigC item) { ASSERT_EQ(CPI::RC_OK, item.activate(true)); }
    static QCF::NotifyConfigItemC Notification(unsigned char port, unsigned char kind, bool active)
    {
        QCF::NotifyConfigItemC entry;
        entry.setDefault();
        entry.setPort(port);
        entry.setMode(kind);
        entry.setActive(active);
        return entry;
    }
    static GUI::ControllerC* Screen()
    {
        auto* single = dynamic_cast<GUI::SingleControllerAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
        return single != nullptr ? single->GetSingleController() : nullptr;
    }
    static GBL::ChooseNotificPortControllerC* Chooser()
    {
        GUI::ControllerC* screen = Screen();
        return screen != nullptr ? dynamic_cast<GBL::ChooseNotificPortControllerC*>(screen->GetActiveController())
                                 : nullptr;
    }
    static GBL::ConfigPPSOutputDlgC* Page()
    {
        GUI::ControllerC* screen = Screen();
        return screen != nullptr ? dynamic_cast<GBL::ConfigPPSOutputDlgC*>(screen->GetActiveDialog()) : nullptr;
    }
    static GUI::BaseCtrlC::CtrlStateT State(long line)
    {
        const auto* control = dynamic_cast<const GUI::BaseCtrlC*>(Page()->Find(line, true));
        return control != nullptr ? control->GetCtrlState() : GUI::BaseCtrlC::CS_Selectable;
    }
    static bool PortKeyEnabled()
    {
        const FKDef* key = Screen()->GetFunctionKey(GUI::FK_F4);
        return key != nullptr && key->IsEnabled();
    }
    static bool IsOpen() { return GUI::AppMgntC::Instance()->GetActiveApp() != nullptr; }
};

// Each stored item is shown and stored back by CONT unchanged; a period
// none of the list's (1500 ms) shows no period and is kept.
TEST_F(ConfPPSOutputTest, ContStoresWhatWasShown)
{
    struct CaseT {
        bool on;
        uint32_t period;
        const char* shown;
        uint8_t polarity;
        bool offsetOn;
        int32_t offset;
        unsigned char kind;
        unsigned char port;
    };
    const CaseT cases[] = {
        {true, 100, "0.1s", 0, true, 250, 2, 3},
        {true, 15000, "15.0s", 1, false, 0, 1, 0},
        {true, 1500, "", 1, true, 10000, 0, 4},
        {false, 50, "0.05s", 0, false, 17, 1, 2},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.period);
        QCF::PPSOutConfigC item;
        item.m_bPPSOn = c.on;
        item.m_ulPeriod = c.period;
        item.m_ucPolarity = c.polarity;
        item.m_bDelayOn = c.offsetOn;
        item.m_lDelay = c.offset;
        item.m_vecNotifications = {Notification(c.port, c.kind, c.on && c.kind != 0)};
        Store(item);
        OpenScreen(new GBL::ConfigPPSOutputControllerC);
        ASSERT_NE(Page(), nullptr);
        if (*c.shown != '\0') {
            EXPECT_EQ(Shown("Pulse per"), c.shown);
        } else {
            const auto* period = dynamic_cast<const GUI::ComboLineCtrlC*>(
                Page()->Find(GBL::ConfigPPSOutputDlgC::LINE_PERIOD, true));
            ASSERT_NE(period, nullptr);
            EXPECT_TRUE(period->GetComboBoxCtrl()->IsEmpty()) << "no period shown";
        }
        Press({GUI::KEY_F1});
        EXPECT_FALSE(IsOpen());
        const QCF::PPSOutConfigC stored = Stored();
        EXPECT_EQ(stored.m_bPPSOn, c.on);
        EXPECT_EQ(stored.m_ulPeriod, c.period);
        EXPECT_EQ(stored.m_ucPolarity, c.polarity);
        EXPECT_EQ(stored.m_bDelayOn, c.offsetOn);
        EXPECT_EQ(stored.m_lDelay, c.offset);
        ASSERT_EQ(stored.m_vecNotifications.size(), 1u);
        EXPECT_EQ(stored.m_vecNotifications[0].getMode(), c.kind);
        EXPECT_EQ(stored.m_vecNotifications[0].getPort(), c.port);
        EXPECT_EQ(stored.m_vecNotifications[0].isActive(), c.on && c.kind != 0);
    }
}

TEST_F(ConfPPSOutputTest, TheChoicesDecideTheLinesAndThePortKey)
{
    QCF::PPSOutConfigC item;
    item.m_bPPSOn = true;
    item.m_vecNotifications = {Notification(1, 1, true)};
    Store(item);
    OpenScreen(new GBL::ConfigPPSOutputControllerC);
    using Dlg = GBL::ConfigPPSOutputDlgC;
    EXPECT_EQ(State(Dlg::LINE_PERIOD), GUI::BaseCtrlC::CS_ReadWrite);
    EXPECT_EQ(State(Dlg::LINE_OFFSET), GUI::BaseCtrlC::CS_Disabled) << "offset off";
    EXPECT_TRUE(PortKeyEnabled());
    Press({GUI::KEY_CURSOR_RIGHT}); // output off
    for (long line = Dlg::LINE_PERIOD; line <= Dlg::LINE_NOTIFY; ++line) {
        EXPECT_EQ(State(line), GUI::BaseCtrlC::CS_Disabled) << "line " << line;
    }
    EXPECT_FALSE(PortKeyEnabled());
    Press({GUI::KEY_CURSOR_LEFT}); // on again
    EXPECT_TRUE(PortKeyEnabled());
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT}); // offset on
    EXPECT_EQ(State(Dlg::LINE_OFFSET), GUI::BaseCtrlC::CS_ReadWrite);
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT}); // notification none
    EXPECT_EQ(Shown("Notify mes"), "None");
    EXPECT_FALSE(PortKeyEnabled());
    Press({GUI::KEY_F1});
    const QCF::PPSOutConfigC stored = Stored();
    EXPECT_FALSE(stored.m_vecNotifications[0].isActive()) << "no message: no notification";
    EXPECT_TRUE(stored.m_bDelayOn);
}

// An item that never had a notification: CONT with a message chosen asks
// for its port first; the chooser's CONT hands back the port, and the
// next CONT tells the pulse there.
TEST_F(ConfPPSOutputTest, ANotificationWithoutAChosenPortOpensTheChooser)
{
    QCF::PPSOutConfigC item;
    item.m_bPPSOn = true;
    Store(item);
    OpenScreen(new GBL::ConfigPPSOutputControllerC);
    Press({GUI::KEY_F1});
    ASSERT_NE(Chooser(), nullptr) << "no port chosen yet";
    EXPECT_TRUE(Stored().m_vecNotifications.empty()) << "nothing stored";
    EXPECT_EQ(Chooser()->GetChooserModel()->GetInterfaceConfigID(), 2118u);
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1}); // port 0 -> 2, CONT
    ASSERT_EQ(Chooser(), nullptr);
    ASSERT_NE(Page(), nullptr);
    Press({GUI::KEY_F1});
    EXPECT_FALSE(IsOpen());
    const QCF::PPSOutConfigC stored = Stored();
    ASSERT_EQ(stored.m_vecNotifications.size(), 1u);
    EXPECT_EQ(stored.m_vecNotifications[0].getPort(), 2);
    EXPECT_TRUE(stored.m_vecNotifications[0].isActive());
    EXPECT_EQ(stored.m_vecNotifications[0].getMode(), 1);
}

TEST_F(ConfPPSOutputTest, QuitInTheChooserLeavesThePageWithNothingStored)
{
    QCF::PPSOutConfigC item;
    item.m_bPPSOn = true;
    item.m_vecNotifications = {Notification(1, 2, true)};
    Store(item);
    OpenScreen(new GBL::ConfigPPSOutputControllerC);
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_F4}); // output off, then F4: disabled
    EXPECT_EQ(Chooser(), nullptr);
    Press({GUI::KEY_CURSOR_LEFT, GUI::KEY_F4});
    ASSERT_NE(Chooser(), nullptr);
    EXPECT_EQ(Chooser()->GetPortDeviceCtrl()->GetPort(), 1) << "the chooser starts on the notification port";
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_F12});
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Stored().m_vecNotifications[0].getPort(), 1);
}

// A notification on the port of a tilt sensor: the port check asks whether
// the sensor gives the port up; kept, the page says so and stays open;
// after choosing no message CONT stores.
TEST_F(ConfPPSOutputTest, ARefusedStoreIsShownAndThePageStaysOpen)
{
    QCF::TiltConfigC tilt;
    QCF::MeteoTiltCfgItemC sensor;
    sensor.setDefault();
    sensor.setActive(true);
    sensor.setPort(2);
    tilt.m_vecItems = {sensor};
    ASSERT_EQ(CPI::RC_OK, tilt.activate(true));
    QCF::PPSOutConfigC item;
    item.m_vecNotifications = {Notification(2, 1, false)};
    Store(item);
    OpenScreen(new GBL::ConfigPPSOutputControllerC);
    constexpr long KEEP = 8;
    ABL::MessageAnswersC::Push(KEEP);
    Press({GUI::KEY_CURSOR_LEFT, GUI::KEY_F1}); // output on
    long unused = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(unused)) << "the port check asked";
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(ScreenTest::Utf8(ConfigScreenFixture::Screen().message), "The settings could not be stored");
    EXPECT_FALSE(Stored().m_bPPSOn);
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN,
           GUI::KEY_CURSOR_LEFT, GUI::KEY_F1}); // no message
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(Stored().m_bPPSOn);
}

} // namespace GblConfPPSOutputTests
