// The radio channel dialogs in the running firmware with a scripted
// satellite radio at the far end of serial port 1: the channel and its
// frequency are read from the radio, CONT switches the channel and says how
// the radio answered, on the message line and in the message log.
#include "GBL_ConfigRadioChannelDlg.h"
#include "GBL_ConfigScanRefStation.h"
#include "GBL_Firmware.h"
#include "LinkFirmwareFixture.h"
#include "StatusScreenProbe.h"

#include "Ccf/Ccf_Itf/CCF_ITF_RadioProxy.h"
#include "Cdv/Cdv_Com/tests/ScriptedPeer.h"
#include "appframe/ABL_SystemState.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A screen showing one dialog, as the device pages show their radio
// dialogs.
class RadioDialogHostC : public GUI::ControllerC {
public:
    explicit RadioDialogHostC(GUI::BaseDialogC* dialog) : m_dialog(dialog) {}
    void OnInitController() override
    {
        ASSERT_TRUE(AddDialog(1, m_dialog, true));
        ASSERT_TRUE(SetActiveDialog(1, true));
    }
    GUI::BaseDialogC* m_dialog;
};

class RadioChannelDlgTest : public GBL::TEST::LinkFirmwareTest {
protected:
    void SetUp() override
    {
        GBL::TEST::LinkFirmwareTest::SetUp();
        m_radio = std::make_unique<CDV::COM::TEST::ScriptedPeerC>(m_pty);
        m_radio->answer("SL&C?\r", {"step 25 kHz 433.0000 MHz\r\n"});
        m_radio->answer("SL&F?\r", {"433.0500 MHz\r\n"});
        ASSERT_NO_FATAL_FAILURE(radioOnLinkPort());
        m_device = GBL::DeviceOnPort(GBL::TEST::LINK_PORT);
        ASSERT_NE(nullptr, dynamic_cast<CCF::ITF::Sat3ASRadioProxyC*>(m_device.get()));
    }
    void TearDown() override
    {
        ABL::SystemStateC::Instance()->SetSensorActivated(false);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        m_device = nullptr;
        GBL::TEST::LinkFirmwareTest::TearDown();
        m_radio.reset();
    }
    GBL::Sat3ASConfigRadioDlgC* open()
    {
        auto* dialog = new GBL::Sat3ASConfigRadioDlgC(static_cast<CCF::ITF::Sat3ASRadioProxyC*>(m_device.get()));
        m_app = new GUI::SingleControllerAppC;
        EXPECT_TRUE(m_app->SetController(new RadioDialogHostC(dialog)));
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(m_app));
        GUI::PresentationLoopC::ProcessPending();
        return dialog;
    }
    static void press(std::initializer_list<uint16_t> keys)
    {
        for (uint16_t key : keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
    }
    // Types a new channel over the shown one.
    static void typeChannel(const char* digits)
    {
        press({GUI::KEY_CE, GUI::KEY_CE, GUI::KEY_CE});
        for (const char* c = digits; *c != '\0'; ++c) {
            press({static_cast<uint16_t>(*c)});
        }
        press({GUI::KEY_ENTER});
    }

    std::unique_ptr<CDV::COM::TEST::ScriptedPeerC> m_radio;
    CCF::PortDeviceConfigC::DeviceProxyPtrT m_device;
    GUI::SingleControllerAppC* m_app = nullptr;
};

// The radio's channel and the frequency that belongs to it; CONT switches
// to the typed channel and says so.
TEST_F(RadioChannelDlgTest, TheChannelAndItsFrequencyAreReadAndContSwitchesTheRadio)
{
    m_radio->answer("SL&N?\r", {"CH:+02\r\n"});
    m_radio->answer("SL&+=05\r", {"OK\r\n"});
    GBL::Sat3ASConfigRadioDlgC* dialog = open();
    EXPECT_EQ(2, dialog->GetChannel()) << GBL::TEST::screenDump();
    EXPECT_DOUBLE_EQ(433.0, dialog->GetCenterFrequency());
    EXPECT_NEAR(0.025, dialog->GetChannelSpacing(), 1e-9);
    EXPECT_EQ("433.0500 MHz", GBL::TEST::shownValue(7542).value_or("(none)")) << GBL::TEST::screenDump();
    EXPECT_EQ("Satelline 3AS", GBL::TEST::shownValue(7540).value_or("(none)"));

    typeChannel("5");
    EXPECT_EQ("433.1250 MHz", GBL::TEST::shownValue(7542).value_or("(none)")) << "the frequency follows the line";
    press({GUI::KEY_F1});
    EXPECT_TRUE(logged("Port 1:Radio channel switched to 5")) << ::testing::PrintToString(loggedTexts());
    EXPECT_NE(std::string::npos, m_radio->transcript().find("SL&+=05\r"));
    EXPECT_EQ(nullptr, GUI::AppMgntC::Instance()->GetActiveApp());
}

// A channel the radio refuses, and a radio that cannot say its channel.
TEST_F(RadioChannelDlgTest, ARefusedChannelAndARadioWithoutAnswerAreSaidAfterThePort)
{
    m_radio->answer("SL&N?\r", {"CH:+02\r\n"});
    m_radio->answer("SL&+=07\r", {"ERROR\r\n"});
    GBL::Sat3ASConfigRadioDlgC* dialog = open();
    typeChannel("7");
    dialog->ActivateChannel();
    EXPECT_TRUE(logged("Port 1:Radio channel not switched")) << ::testing::PrintToString(loggedTexts());
    EXPECT_EQ("Port 1:" + GBL::TEST::tokenText(7544), message());
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();

    // A radio that answers its channel query with an error, which is no
    // channel: the query goes unanswered, each attempt for the radio's own
    // wait. A channel read within the last moments is answered by the proxy
    // without asking, so the dialog reads again until the radio is asked.
    m_radio->answer("SL&N?\r", {"ERROR\r\n"});
    linkPortRadio()->setAnswerTimeout(0);
    dialog = open();
    EXPECT_TRUE(deliverUntil([&] {
        dialog->RefreshControls();
        return logged("Port 1:No response from the radio");
    })) << ::testing::PrintToString(loggedTexts());
    EXPECT_EQ("0", GBL::TEST::shownValue(7541).value_or("(none)")) << GBL::TEST::screenDump();
    EXPECT_EQ("Port 1:" + GBL::TEST::tokenText(7543), message());
}

// A channel the radio took but the device list could not keep (a renamed
// device that is active on a port is refused there) is not switched: the
// radio would be back on the old channel at the next start.
TEST_F(RadioChannelDlgTest, AChannelTheDeviceListDoesNotKeepIsNotSwitched)
{
    m_radio->answer("SL&N?\r", {"CH:+02\r\n"});
    m_radio->answer("SL&+=05\r", {"OK\r\n"});
    GBL::Sat3ASConfigRadioDlgC* dialog = open();
    m_device->setName(u"Renamed");
    typeChannel("5");
    dialog->ActivateChannel();
    m_device->setName(u"Satelline 3AS");
    EXPECT_NE(std::string::npos, m_radio->transcript().find("SL&+=05\r")) << "the radio was asked";
    EXPECT_TRUE(logged("Port 1:Radio channel not switched")) << ::testing::PrintToString(loggedTexts());
    EXPECT_FALSE(logged("Port 1:Radio channel switched to 5")) << ::testing::PrintToString(loggedTexts());
    EXPECT_EQ("Port 1:" + GBL::TEST::tokenText(7544), message());
}

// With the sensor activated CONT leaves without sending anything; F5 scans
// through the radio in an application of its own and the dialog is there
// again when the scan closes.
TEST_F(RadioChannelDlgTest, ContWithTheSensorActivatedSendsNothingAndF5ScansThroughTheRadio)
{
    m_radio->answer("SL&N?\r", {"CH:+02\r\n"});
    GBL::Sat3ASConfigRadioDlgC* dialog = open();
    ASSERT_TRUE(dialog->GetFunctionKey(GUI::FK_F5)->IsDefined()) << "no real-time output configured";
    EXPECT_EQ(6093, dialog->GetFunctionKey(GUI::FK_F5)->usTok);
    m_radio->answer("SL&+=02\r", {"OK\r\n"});
    press({GUI::KEY_F5});
    auto* scanApp = dynamic_cast<GUI::SingleControllerAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
    ASSERT_NE(nullptr, scanApp);
    ASSERT_NE(m_app, scanApp);
    EXPECT_NE(nullptr, dynamic_cast<GBL::ConfigScanRefStationControllerC*>(scanApp->GetSingleController()));
    press({GUI::KEY_F1});
    EXPECT_EQ(m_app, GUI::AppMgntC::Instance()->GetActiveApp()) << GBL::TEST::screenDump();

    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    const std::string before = m_radio->transcript();
    press({GUI::KEY_F1});
    EXPECT_EQ(nullptr, GUI::AppMgntC::Instance()->GetActiveApp());
    EXPECT_EQ(before, m_radio->transcript()) << "nothing sent to the radio";
}

} // namespace
