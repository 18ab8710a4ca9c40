// SHIFT+F4 of the interfaces edit page with a real handset on the port of
// the real-time row (a pseudo-terminal): the key dials the phone's station
// and turns into the hang-up key, which hangs up.
#include "GBL_DeviceConnector.h"
#include "GBL_InterfacesEdit.h"
#include "LinkFirmwareFixture.h"

#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

namespace GblInterfacesPhoneTests {

using PageT = GBL::GpsConfigInterfacesEditCtrlC;
constexpr uint16_t SHIFT_F4 = GUI::KEY_F10;

class InterfacesPhoneTest : public GBL::TEST::LinkFirmwareTest {
protected:
    void SetUp() override
    {
        GBL::TEST::LinkFirmwareTest::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        GBL::TEST::LinkFirmwareTest::TearDown();
    }
    static unsigned short ConnectKey(const PageT& page)
    {
        const FKDef* key = page.GetFunctionKey(GUI::FK_SHF4);
        return key != nullptr && key->IsDefined() ? key->usTok : FKDef::NO_KEY;
    }
};

TEST_F(InterfacesPhoneTest, ShiftF4DialsThePhoneOfTheRealTimeRowAndHangsItUp)
{
    ASSERT_NO_FATAL_FAILURE(addStation());
    ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(u"GSM"));
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    answerAsGsm(handset);
    ASSERT_NO_FATAL_FAILURE(roverOnLinkPort());
    ASSERT_TRUE(handset.waitForCommand("AT+CBST=71,0,1\r")) << "the phone initialised";

    ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(216));
    GUI::PresentationLoopC::ProcessPending();
    GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetApplication(216);
    ASSERT_NE(app, nullptr);
    auto* page = dynamic_cast<PageT*>(app->GetController(GUI::SingleControllerAppC::CONTROLLER_ID));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetSelectedInterface(), PageT::PIT_RealTime);
    EXPECT_EQ(ConnectKey(*page), GBL::ConnectDeviceC::TOK_CONNECT);

    GUI::PresentationLoopC::PostKey(SHIFT_F4);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_TRUE(handset.waitForCommand(std::string("ATD") + GBL::TEST::STATION_NUMBER + "\r"));
    EXPECT_TRUE(deliverUntil([&] { return ConnectKey(*page) == GBL::ConnectDeviceC::TOK_DISCONNECT; }));
    EXPECT_EQ(0, handset.count("ATH\r"));

    GUI::PresentationLoopC::PostKey(SHIFT_F4);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_TRUE(handset.waitForCommand("ATH\r"));
    EXPECT_TRUE(deliverUntil([&] { return ConnectKey(*page) == GBL::ConnectDeviceC::TOK_CONNECT; }));
}

} // namespace GblInterfacesPhoneTests
