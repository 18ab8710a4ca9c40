// The real-time mode page (415) as a page of the configuration wizard on the
// running firmware, driven by keys through command 602: CONT stores what the
// keys chose and moves on, Back shows it read from the set again, and a
// refused store keeps the wizard on the page. A radio on the rover's port
// brings in the device page (430) after it, showing the radio's dialog.
#include "GBL_ConfigRealTimeModeModel.h"
#include "GBL_ConfigRadioChannelDlg.h"
#include "GblScreenValues.h"
#include "LinkFirmwareFixture.h"
#include "uikit/tests/ScreenFixture.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "appframe/ABL_ConfigManagementApp.h"
#include "appframe/ABL_ConfigPanelFlow.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_QuickAccessController.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Rtm = GBL::ConfigRealTimeModeModelC;
using GBL::TEST::StepTo;
using GBL::TEST::ValueOf;

class GblRealTimeModeWizardTest : public GBL::TEST::LinkFirmwareTest, protected ScreenTest::Keys {
protected:
    static constexpr unsigned short RTK_ROVER = 3;
    static constexpr long WIZARD_FIRST_PAGE = 13;
    static constexpr long REAL_TIME_MODE_PAGE = 415;

    void SetUp() override
    {
        BSS::HAL::setSensorTypeForSimulation(RTK_ROVER);
        LinkFirmwareTest::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        LinkFirmwareTest::TearDown();
        BSS::HAL::setSensorTypeForSimulation(0);
    }

    // The id the wizard's page was made as; 0 when no wizard page shows.
    static long WizardPage()
    {
        GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
        GUI::ControllerC* sets = app != nullptr ? app->GetController(ABL::ConfigManagementAppC::CONTROLLER_ID) : nullptr;
        GUI::ControllerC* wizard = sets != nullptr ? sets->GetController(ABL::QuickAccessControllerC::WIZARD_SLOT) : nullptr;
        GUI::ControllerC* page = wizard != nullptr ? wizard->GetController(ABL::ConfigWizardControllerC::PAGE_SLOT) : nullptr;
        return page != nullptr ? page->GetType() : 0;
    }
    // The short wizard started on the active set and stepped to its
    // real-time mode page.
    static void OpenWizardAtRealTimeMode()
    {
        ABL::ConfigSetModelC flag;
        flag.SetShortWizard(true);
        ASSERT_TRUE(flag.StoreShortWizardFlag());
        ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(602));
        GUI::PresentationLoopC::ProcessPending();
        Press({GUI::KEY_F3});
        ASSERT_EQ(WizardPage(), WIZARD_FIRST_PAGE) << GUI::DesktopC::Instance()->GetScreenText().Dump();
        Press({GUI::KEY_F1});
        ASSERT_EQ(WizardPage(), REAL_TIME_MODE_PAGE) << GUI::DesktopC::Instance()->GetScreenText().Dump();
    }
    static Rtm Stored()
    {
        Rtm model;
        EXPECT_TRUE(model.LoadConfigData());
        return model;
    }
    static bool Shown(unsigned long message)
    {
        for (const std::string& text : loggedTexts()) {
            unsigned long number = 0;
            if (std::sscanf(text.c_str(), "Message %lu:", &number) == 1 && number == message) {
                return true;
            }
        }
        return false;
    }
};

// The keys choose a rover with RTCM 20,21 on port 2; CONT stores it and the
// wizard goes on; Back shows the page again with what the set now holds.
TEST_F(GblRealTimeModeWizardTest, ContStoresTheChosenModeAndBackShowsItReadFromTheSet)
{
    ASSERT_NO_FATAL_FAILURE(OpenWizardAtRealTimeMode());
    ASSERT_EQ(ValueOf("Real-time m"), "None") << GUI::DesktopC::Instance()->GetScreenText().Dump();
    Press({GUI::KEY_CURSOR_RIGHT});                      // None -> Rover
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT}); // Arvena -> the last of the list without SBAS
    ASSERT_EQ(ValueOf("Real-time d"), "RTCM 20,21 v2");
    Press({GUI::KEY_CURSOR_DOWN});
    ASSERT_TRUE(StepTo("Port", "2")) << GUI::DesktopC::Instance()->GetScreenText().Dump();
    Press({GUI::KEY_F1});
    const long next = WizardPage();
    EXPECT_NE(next, REAL_TIME_MODE_PAGE) << GUI::DesktopC::Instance()->GetScreenText().Dump();
    EXPECT_NE(next, 0) << "the wizard goes on";

    const Rtm stored = Stored();
    EXPECT_EQ(stored.GetRealTimeMode(), Rtm::RTM_Rover);
    EXPECT_EQ(stored.GetRealTimeData(), Rtm::RTD_Rtcm20_21);
    EXPECT_EQ(stored.GetPort(), 2u);

    Press({GUI::KEY_ESC});
    ASSERT_EQ(WizardPage(), REAL_TIME_MODE_PAGE) << "Back";
    EXPECT_EQ(ValueOf("Real-time m"), "Rover");
    EXPECT_EQ(ValueOf("Real-time d"), "RTCM 20,21 v2");
    EXPECT_EQ(ValueOf("Port"), "2");
}

// Both reference outputs on one port: CONT says 1901, nothing is stored and
// the wizard stays on the page.
TEST_F(GblRealTimeModeWizardTest, ARefusedStoreKeepsTheWizardOnThePage)
{
    Rtm model = Stored();
    for (auto reference : {Rtm::RN_Reference1, Rtm::RN_Reference2}) {
        model.SetRefNo(reference);
        model.SetRealTimeMode(Rtm::RTM_Reference);
        model.SetRealTimeData(Rtm::RTD_Rtcm3);
        model.SetPort(GBL::TEST::LINK_PORT);
    }
    model.SetRefNo(Rtm::RN_Reference1);
    QCF::RtmeInConfigC in;
    QCF::RtmeOutConfigC out;
    model.GetConfigData(in, out);
    ASSERT_EQ(CPI::RC_OK, out.activate(false)); // as another tool could have left it

    ASSERT_NO_FATAL_FAILURE(OpenWizardAtRealTimeMode());
    ASSERT_EQ(ValueOf("Real-time m"), "Reference");
    Press({GUI::KEY_CURSOR_LEFT, GUI::KEY_CURSOR_RIGHT}); // away and back: the mode counts as chosen again
    Press({GUI::KEY_F1});
    EXPECT_TRUE(Shown(1901));
    EXPECT_EQ(WizardPage(), REAL_TIME_MODE_PAGE) << GUI::DesktopC::Instance()->GetScreenText().Dump();
    QCF::RtmeOutConfigC after;
    ASSERT_EQ(CPI::RC_OK, after.get());
    ASSERT_EQ(after.m_vecItems.size(), out.m_vecItems.size());
    EXPECT_EQ(after.m_vecItems.at(0).getPort(), GBL::TEST::LINK_PORT) << "the set as it was";
}

// A rover with a radio on its port: CONT on the mode page shows the radio's
// dialog as the device page, ESC goes back to the mode page, CONT on the
// dialog goes on to the antenna page and ESC from there comes back through
// it. Without real time the wizard goes from the mode page to the antenna
// page although the port carries the radio.
TEST_F(GblRealTimeModeWizardTest, ARadioOnTheRoversPortShowsTheDevicePageBetweenModeAndAntenna)
{
    constexpr long DEVICE_PAGE = 430;
    constexpr long ANTENNA_PAGE = 400;
    ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(u"Satelline 3AS"));
    ASSERT_NO_FATAL_FAILURE(roverOnLinkPort());
    ASSERT_NO_FATAL_FAILURE(OpenWizardAtRealTimeMode());
    ASSERT_EQ(ValueOf("Real-time m"), "Rover");
    const auto radioShown = [] {
        GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
        GUI::ControllerC* sets = app->GetController(ABL::ConfigManagementAppC::CONTROLLER_ID);
        GUI::ControllerC* wizard = sets->GetController(ABL::QuickAccessControllerC::WIZARD_SLOT);
        GUI::ControllerC* page = wizard->GetController(ABL::ConfigWizardControllerC::PAGE_SLOT);
        return dynamic_cast<GBL::Sat3ASConfigRadioDlgC*>(page->GetActiveDialog()) != nullptr;
    };
    Press({GUI::KEY_F1});
    ASSERT_EQ(WizardPage(), DEVICE_PAGE) << GUI::DesktopC::Instance()->GetScreenText().Dump();
    EXPECT_TRUE(radioShown());
    Press({GUI::KEY_ESC});
    ASSERT_EQ(WizardPage(), REAL_TIME_MODE_PAGE) << "Back";
    Press({GUI::KEY_F1});
    ASSERT_EQ(WizardPage(), DEVICE_PAGE);
    Press({GUI::KEY_F1});
    ASSERT_EQ(WizardPage(), ANTENNA_PAGE) << GUI::DesktopC::Instance()->GetScreenText().Dump();
    Press({GUI::KEY_ESC});
    ASSERT_EQ(WizardPage(), DEVICE_PAGE) << "Back from the antenna page";
    EXPECT_TRUE(radioShown());
    Press({GUI::KEY_ESC});
    EXPECT_EQ(WizardPage(), REAL_TIME_MODE_PAGE);

    Press({GUI::KEY_CURSOR_LEFT}); // Rover -> None
    ASSERT_EQ(ValueOf("Real-time m"), "None");
    Press({GUI::KEY_F1});
    EXPECT_EQ(Stored().GetRealTimeMode(), Rtm::RTM_None);
    EXPECT_EQ(WizardPage(), ANTENNA_PAGE) << GUI::DesktopC::Instance()->GetScreenText().Dump();
    Press({GUI::KEY_ESC});
    EXPECT_EQ(WizardPage(), REAL_TIME_MODE_PAGE) << "Back passes it too";
}

} // namespace
