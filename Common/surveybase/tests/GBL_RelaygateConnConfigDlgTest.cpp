// The gateway connection dialog in the running firmware with a scripted
// gateway at the far end of serial port 1: its profiles are listed, the
// reference selection brings its own input line, CONT writes the settings
// into the device (a missing phone number is asked for first). A gateway
// that does not answer is said, and CONT only closes where the caller
// allows it.
#include "GBL_Firmware.h"
#include "GBL_RelaygateConnConfigDlg.h"
#include "LinkFirmwareFixture.h"
#include "StatusScreenProbe.h"

#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateProxy.h"
#include "Cdv/Cdv_Com/tests/ScriptedPeer.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using Selection = CCF::ITF::RelaygateDevDataC;

// A sentence of the gateway's language with its checksum.
std::string gatewaySentence(const std::string& inner)
{
    // XOR over the characters between the dollar sign and the star, neither of which counts. For
    // "AB" that is 0x41 ^ 0x42 = 0x03, so the sentence becomes $AB*03 plus CR LF.
    unsigned char sum = 0;
    for (char c : inner) {
        sum = static_cast<unsigned char>(sum ^ static_cast<unsigned char>(c));
    }
    // Two hex digits and the terminating zero; the sum is one byte, so FF is the longest text and
    // nothing is cut off.
    char checksum[3];
    std::snprintf(checksum, sizeof checksum, "%02X", sum);
    return "$" + inner + "*" + checksum + "\r\n";
}
std::string gatewayReply(const std::string& type, const std::string& body)
{
    return gatewaySentence("PZRGRG,R,00," + type + "," + body);
}

// Gives the dialog the controller an application needs: once the controller is initialised, the
// dialog is added under id 1 and made the active one. If adding fails, the ASSERT returns before
// the activation.
class GatewayHostC : public GUI::ControllerC {
public:
    explicit GatewayHostC(GUI::BaseDialogC* dialog) : m_dialog(dialog) {}
    void OnInitController() override
    {
        ASSERT_TRUE(AddDialog(1, m_dialog, true));
        ASSERT_TRUE(SetActiveDialog(1, true));
    }
    GUI::BaseDialogC* m_dialog;
};

class RelaygateDlgTest : public GBL::TEST::LinkFirmwareTest {
protected:
    void SetUp() override
    {
        GBL::TEST::LinkFirmwareTest::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
        // The peer sits on the base fixture's m_pty, so the base SetUp has to run first. It is
        // there before the device goes on the port, so the transcript also holds what the device
        // sends at its start.
        m_gateway = std::make_unique<CDV::COM::TEST::ScriptedPeerC>(m_pty);
        ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(u"Relaygate"));
        m_device = GBL::DeviceOnPort(GBL::TEST::LINK_PORT);
        // Shows that the device on the port really is a Relaygate; open() passes the proxy to the
        // dialog without checking it again.
        ASSERT_NE(nullptr, proxy());
    }
    void TearDown() override
    {
        // The dialogs go first because they were given a bare pointer to the proxy that m_device
        // holds. Only then is the device let go, and the peer stays until the base TearDown is
        // through.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        m_device = nullptr;
        GBL::TEST::LinkFirmwareTest::TearDown();
        m_gateway.reset();
    }
    // Null both when no device is held and when it is of another type. The pointer is borrowed
    // from m_device and must not be used after that is reset.
    CCF::ITF::RelaygateProxyC* proxy() const { return dynamic_cast<CCF::ITF::RelaygateProxyC*>(m_device.get()); }
    // Shows the dialog in an application of its own and runs the pending events, so the outcome of
    // the profile query can be read on return. A test therefore has to script the gateway's
    // answers before it calls this.
    GBL::RelaygateConnConfigDlgC* open(bool continueWithoutAnswer)
    {
        auto* dialog = new GBL::RelaygateConnConfigDlgC(proxy(), continueWithoutAnswer);
        auto* app = new GUI::SingleControllerAppC;
        // EXPECT instead of ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(app->SetController(new GatewayHostC(dialog)));
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
        return dialog;
    }
    static void press(std::initializer_list<uint16_t> keys)
    {
        // All keys are queued before the first one is handled, then worked off in one run.
        for (uint16_t key : keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
    }
    static bool messageBoxLogged(unsigned long number)
    {
        // The colon ends the number, so 66 does not match a text starting with "Message 661:". The
        // rfind from position 0 accepts the match at the very start of the text only.
        const std::string start = "Message " + std::to_string(number) + ":";
        for (const std::string& text : loggedTexts()) {
            if (text.rfind(start, 0) == 0) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<CDV::COM::TEST::ScriptedPeerC> m_gateway;
    CCF::PortDeviceConfigC::DeviceProxyPtrT m_device;
};

TEST_F(RelaygateDlgTest, ProfilesAreListedAndContWritesThePhoneNumberOnceOneIsEntered)
{
    // One request is answered by two sentences joined in one string. In "LIST,2,2,2,Rover" the
    // last number is the profile's own: Base has 0 and Rover has 2, which are the ids the combo
    // box shows below.
    m_gateway->answer(gatewaySentence("PZRGRG,L,00,PNM,0"),
                      {gatewayReply("PNM", "LIST,1,2,0,Base") + gatewayReply("PNM", "LIST,2,2,2,Rover")});
    // The phone number is padded with blanks on the left, and the checksum covers these blanks
    // too, so their count matters here and in the search at the end.
    m_gateway->answer(gatewaySentence("PZRGRG,S,00,DTL,             0800123"), {gatewayReply("DTL", "ACK")});
    m_gateway->answer(gatewaySentence("PZRGRG,S,00,PRO,2"), {gatewayReply("PRO", "2")});
    GBL::RelaygateConnConfigDlgC* dialog = open(false);
    ASSERT_FALSE(dialog->HasNoAnswer()) << GBL::TEST::screenDump();
    GUI::ComboBoxCtrlC* profiles = dialog->GetProfileCtrl()->GetComboBoxCtrl();
    ASSERT_EQ(2, profiles->GetItemCount());
    EXPECT_EQ(0, profiles->GetSelectedId());
    EXPECT_EQ(nullptr, dialog->GetRefInputCtrl()) << "no selection, no input line";

    press({GUI::KEY_CURSOR_RIGHT}); // the profile line: Rover
    // Rover is the second entry, yet its id is 2 and not 1: the id is the profile number from the
    // gateway, not the position in the list.
    EXPECT_EQ(2, profiles->GetSelectedId());
    EXPECT_EQ("2", GBL::TEST::shownValue(4244, 1).value_or("(none)")) << GBL::TEST::screenDump();
    press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT}); // the selection: frequency
    ASSERT_NE(nullptr, dialog->GetRefInputCtrl());
    EXPECT_EQ(GUI::ComboLineCtrlC::IC_Value, dialog->GetRefInputCtrl()->GetInputKind());
    press({GUI::KEY_CURSOR_RIGHT}); // phone number
    ASSERT_NE(nullptr, dialog->GetRefInputCtrl());
    EXPECT_EQ(GUI::ComboLineCtrlC::IC_String, dialog->GetRefInputCtrl()->GetInputKind());

    // CONT with the phone number still empty: message 66 is logged, the application stays active
    // and no DTL sentence has gone out.
    press({GUI::KEY_F1});
    EXPECT_TRUE(messageBoxLogged(66)) << ::testing::PrintToString(loggedTexts());
    EXPECT_NE(nullptr, GUI::AppMgntC::Instance()->GetActiveApp()) << "the dialog stays";
    EXPECT_EQ(std::string::npos, m_gateway->transcript().find("DTL")) << "nothing written";

    // After the message the focus is already in the phone number line, so the digits can be typed
    // without moving there first.
    ASSERT_TRUE(dialog->GetRefInputCtrl()->HasFocus());
    for (char c : std::string("0800123")) {
        press({static_cast<uint16_t>(c)});
    }
    press({GUI::KEY_ENTER, GUI::KEY_F1});
    // CONT has closed the application, so the dialog and its controls are not touched from here
    // on.
    EXPECT_EQ(nullptr, GUI::AppMgntC::Instance()->GetActiveApp());
    const std::string sent = m_gateway->transcript();
    EXPECT_NE(std::string::npos, sent.find(gatewaySentence("PZRGRG,S,00,DTL,             0800123"))) << sent;
    EXPECT_NE(std::string::npos, sent.find(gatewaySentence("PZRGRG,S,00,PRO,2"))) << sent;
    // The device is fetched from the port again instead of using m_device, to see what the port
    // now holds. The handle has to outlive the bare pointer taken from it in the next line.
    CCF::PortDeviceConfigC::DeviceProxyPtrT stored = GBL::DeviceOnPort(GBL::TEST::LINK_PORT);
    auto* gateway = dynamic_cast<CCF::ITF::RelaygateProxyC*>(stored.get());
    ASSERT_NE(nullptr, gateway);
    EXPECT_EQ(Selection::SELECTION_PHONE_NUMBER, gateway->getSelection());
    EXPECT_EQ(2, gateway->getCurrentProfileNumber());
}

// The station number line takes 0 to 1023.
TEST_F(RelaygateDlgTest, TheStationNumberLineTakesUpTo1023)
{
    m_gateway->answer(gatewaySentence("PZRGRG,L,00,PNM,0"), {gatewayReply("PNM", "LIST,1,1,0,Base")});
    GBL::RelaygateConnConfigDlgC* dialog = open(true);
    // The selection wraps around: the first step left from "none" reaches the last entry, the
    // second the station number.
    press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT, GUI::KEY_CURSOR_LEFT}); // from none back to station number
    ASSERT_NE(nullptr, dialog->GetRefInputCtrl()) << GBL::TEST::screenDump();
    EXPECT_EQ(GUI::ComboLineCtrlC::IC_Integer, dialog->GetRefInputCtrl()->GetInputKind());
    GUI::EditCtrlC* input = dialog->GetRefInputCtrl()->GetInputCtrl();
    EXPECT_TRUE(input->AcceptText(u"1023"));
    EXPECT_FALSE(input->AcceptText(u"1024"));
}

// A gateway that does not answer: one entry "none" and message 5273; from
// the device pages CONT closes without writing, from the interface page
// CONT is not offered.
TEST_F(RelaygateDlgTest, AGatewayThatDoesNotAnswerIsSaidAndContOnlyClosesWhereAllowed)
{
    // No answer is scripted in this test. The length is taken here so that the search at the end
    // covers just what the two dialogs sent.
    const std::size_t before = m_gateway->transcript().size(); // the device's own start
    for (bool continueWithoutAnswer : {true, false}) {
        SCOPED_TRACE(continueWithoutAnswer);
        GBL::RelaygateConnConfigDlgC* dialog = open(continueWithoutAnswer);
        EXPECT_TRUE(dialog->HasNoAnswer());
        GUI::ComboBoxCtrlC* profiles = dialog->GetProfileCtrl()->GetComboBoxCtrl();
        ASSERT_EQ(1, profiles->GetItemCount());
        EXPECT_EQ(GBL::TEST::tokenText(6637), UTL::NarrowToUtf8(profiles->GetSelectedStr().View()));
        EXPECT_EQ(GBL::TEST::tokenText(5273), message());
        EXPECT_EQ(continueWithoutAnswer, dialog->GetFunctionKey(GUI::FK_F1)->IsEnabled());
        press({GUI::KEY_F1});
        // With true, CONT has closed the application and none is active; with false, the key has
        // no effect and the dialog is still open.
        EXPECT_EQ(continueWithoutAnswer, GUI::AppMgntC::Instance()->GetActiveApp() == nullptr);
        // The pass with false leaves its application open, so it is cleared away here; each pass
        // starts with a dialog of its own.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
    const std::string sent = m_gateway->transcript().substr(before);
    // DTL and PRO are the sentences the first test sees when settings are written; neither they
    // nor the other three may turn up in either pass.
    for (const char* setting : {"DTL", "DIP", "DFQ", "DST", "PRO"}) {
        EXPECT_EQ(std::string::npos, sent.find(setting)) << sent;
    }
}

} // namespace
