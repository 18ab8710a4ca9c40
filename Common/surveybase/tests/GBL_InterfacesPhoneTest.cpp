// The interfaces edit page with a real handset on the port of the
// real-time row (a pseudo-terminal): SHIFT+F4 dials the phone's station and
// turns into the hang-up key, which hangs up; F4 opens the page of the
// phone's kind, and its quit key leads back to the table.
#include "GBL_DeviceConnector.h"
#include "GBL_Firmware.h"
#include "GBL_GsmDevicePage.h"
#include "GBL_InterfacesEdit.h"
#include "GBL_TdmaDevicePage.h"
#include "LinkFirmwareFixture.h"

#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Cdv/Cdv_Com/CDV_COM_CDDeviceBase.h"
#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"
#include "utilkit/UTL_TextConvert.h"

#include <gtest/gtest.h>

#include <string>
#include <typeindex>

namespace GblInterfacesPhoneTests {

using PageT = GBL::GpsConfigInterfacesEditCtrlC;
// Shifted function keys are posted under key codes of their own: SHIFT+F4 goes in as KEY_F10,
// although the page's key line looks it up as FK_SHF4.
constexpr uint16_t SHIFT_F4 = GUI::KEY_F10;
constexpr uint16_t SHIFT_F6 = GUI::KEY_F12;
constexpr unsigned short TOK_CONFIGURE = 6521;

class InterfacesPhoneTest : public GBL::TEST::LinkScreenTest {
protected:
    // Returns the token shown on a function key. A missing key and an undefined one both give
    // NO_KEY, so callers can compare tokens without a null check.
    static unsigned short Key(const PageT& page, GUI::FncKeys index)
    {
        const FKDef* key = page.GetFunctionKey(index);
        return key != nullptr && key->IsDefined() ? key->usTok : FKDef::NO_KEY;
    }
    static unsigned short ConnectKey(const PageT& page) { return Key(page, GUI::FK_SHF4); }
    // Posting alone does not run the handler; the pending work is processed before returning, so a
    // check right after the call sees the key's effect.
    static void PressKey(uint16_t key)
    {
        GUI::PresentationLoopC::PostKey(key);
        GUI::PresentationLoopC::ProcessPending();
    }
    // Command 216 starts the application that is then looked up under the same number. The result
    // is null if there is no such application or its controller is of another type, so callers
    // assert on it before use.
    static PageT* RunEditPage()
    {
        EXPECT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(216));
        GUI::PresentationLoopC::ProcessPending();
        GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetApplication(216);
        return app != nullptr ? dynamic_cast<PageT*>(app->GetController(GUI::SingleControllerAppC::CONTROLLER_ID))
                              : nullptr;
    }
};

TEST_F(InterfacesPhoneTest, ShiftF4DialsThePhoneOfTheRealTimeRowAndHangsItUp)
{
    ASSERT_NO_FATAL_FAILURE(addStation());
    ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(u"GSM"));
    // The handset's answers are scripted before the rover goes on the link port, so that the
    // initialisation awaited below finds a phone that replies.
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    answerAsGsm(handset);
    ASSERT_NO_FATAL_FAILURE(roverOnLinkPort());
    ASSERT_TRUE(handset.waitForCommand("AT+CBST=71,0,1\r")) << "the phone initialised";

    PageT* page = RunEditPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetSelectedInterface(), PageT::PIT_RealTime);
    // Pins the starting state, so that the later change to TOK_DISCONNECT can only come from the
    // dialling.
    EXPECT_EQ(ConnectKey(*page), GBL::ConnectDeviceC::TOK_CONNECT);

    GUI::PresentationLoopC::PostKey(SHIFT_F4);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_TRUE(handset.waitForCommand(std::string("ATD") + GBL::TEST::STATION_NUMBER + "\r"));
    // The key changes only once the connection's progress has reached the page, hence the repeated
    // check instead of a single one.
    EXPECT_TRUE(deliverUntil([&] { return ConnectKey(*page) == GBL::ConnectDeviceC::TOK_DISCONNECT; }));
    // No hang-up has been sent so far, so the ATH awaited below belongs to the second key press.
    EXPECT_EQ(0, handset.count("ATH\r"));

    GUI::PresentationLoopC::PostKey(SHIFT_F4);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_TRUE(handset.waitForCommand("ATH\r"));
    EXPECT_TRUE(deliverUntil([&] { return ConnectKey(*page) == GBL::ConnectDeviceC::TOK_CONNECT; }));
}

// A GSM phone (device proxy class 12) opens the GSM page, a TDMA phone the
// TDMA page, each on the phone of the row and over the edit page's set.
TEST_F(InterfacesPhoneTest, F4OpensThePageOfThePhonesKind)
{
    struct CaseT {
        const char16_t* device;
        void (*answer)(CDV::COM::TEST::ScriptedModemC&);
        std::type_index page;
    };
    const CaseT cases[] = {
        {u"GSM", &answerAsGsm, typeid(GBL::ConfInterfDeviceGsmControllerC)},
        {u"TDMA", &answerAsTdma, typeid(GBL::ConfInterfDeviceTdmaControllerC)},
    };
    ASSERT_NO_FATAL_FAILURE(roverOnLinkPort());
    for (const CaseT& c : cases) {
        SCOPED_TRACE(UTL::NarrowToUtf8(std::u16string_view(c.device)));
        // Each case has its own handset on the same pseudo-terminal, scripted before the device is
        // put on the port.
        CDV::COM::TEST::ScriptedModemC handset(m_pty);
        c.answer(handset);
        ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(c.device));
        // Keep this pointer in scope: `phone` is only a raw view of the object it holds.
        const CCF::ITF::DeviceProxyPtrT device = GBL::DeviceOnPort(GBL::TEST::LINK_PORT);
        auto* phone = dynamic_cast<CCF::ITF::PhoneProxyC*>(device.get());
        ASSERT_NE(phone, nullptr);
        // The page is opened only after the phone reports READY, so the outcome does not depend on
        // how fast it initialises.
        ASSERT_TRUE(TestSupport::eventually([&] { return phone->getState() == CDV::COM::CDDeviceBaseC::READY; }));

        PageT* page = RunEditPage();
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->GetSelectedInterface(), PageT::PIT_RealTime);
        EXPECT_EQ(Key(*page, GUI::FK_F4), TOK_CONFIGURE);
        PressKey(GUI::KEY_F4);
        // This cast succeeds for the TDMA page too, since that controller derives from the GSM
        // one; only the exact typeid comparison below tells the two apart.
        auto* opened = dynamic_cast<GBL::ConfInterfDeviceGsmControllerC*>(page->GetController(PageT::eF4Ctrl));
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(std::type_index(typeid(*opened)), c.page);
        CCF::ITF::PhoneProxyC* edited = opened->GetGsmModel()->GetDeviceProxy();
        ASSERT_NE(edited, nullptr);
        char16_t name[CCF::ITF::DeviceProxyC::NAME_LENGTH] = {};
        edited->getName(name);
        EXPECT_EQ(std::u16string(name), c.device) << "the phone of the row";
        // Compares the pointers, not the contents: both pages must work on the very same set
        // object.
        EXPECT_EQ(opened->GetGsmModel()->GetConfigSetProxy().get(), page->GetConfigModelC()->GetConfigSetProxy().get());
        EXPECT_NE(opened->GetPage(), nullptr) << "the phone's page shows";

        PressKey(SHIFT_F6);
        EXPECT_EQ(page->GetController(PageT::eF4Ctrl), nullptr);
        EXPECT_EQ(Key(*page, GUI::FK_F4), TOK_CONFIGURE) << "back on the table";
        // Removes this case's application, so that the next pass does not find the old page under
        // 216.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

} // namespace GblInterfacesPhoneTests
