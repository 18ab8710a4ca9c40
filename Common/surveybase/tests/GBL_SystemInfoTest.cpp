// The system information screen in the running firmware: the instrument's
// numbers, the firmware's version and build, and the Ethernet line by
// sensor type.
#include "LinkFirmwareFixture.h"
#include "StatusScreenProbe.h"
#include "Status/GBL_SystemInfo.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

namespace GblSystemInfoTests {

using GBL::TEST::shownValue;
using GBL::TEST::tokenText;

// Checks the system information screen by the texts it shows, read by token number. One test opens
// it by command 404 and walks its tabs by key, one builds the version dialogs straight from a
// made-up version without opening a screen, and one opens controller 106 under two sensor types.
// The sensor type goes into the NVRAM controller before the screen opens, and each opened screen
// is destroyed before the next or in the teardown.
class SystemInfoTest : public GBL::TEST::LinkFirmwareTest {
protected:
    void TearDown() override
    {
        // Screens go first, before the base fixture runs its own teardown.
        GUI::AppMgntC::Instance()->DestroyAll();
        GBL::TEST::LinkFirmwareTest::TearDown();
    }
    static void setSensorType(unsigned short type)
    {
        BSS::HAL::HardwareControllerC* hardware = CMN::CommonSystemAccessorC::getCommonHWController();
        ASSERT_NE(hardware, nullptr);
        // A failed ASSERT leaves only this helper, so the caller wraps it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(CPI::RC_OK, hardware->getNvRamController()->setSensorType(type));
    }
    static void nextTab()
    {
        GUI::PresentationLoopC::PostKey(GUI::KEY_CURSOR_RIGHT);
        // Posting only queues the key; without this the next read would still see the old tab.
        GUI::PresentationLoopC::ProcessPending();
    }
};

TEST_F(SystemInfoTest, TheVersionPageShowsTheFirmwareVersionAndBuildAndTheApplicationPagePadsTheRelease)
{
    ASSERT_NE(GBL::TEST::openCommand(404), nullptr);
    EXPECT_EQ(shownValue(7687), "4711") << GBL::TEST::screenDump(); // the simulated serial number
    nextTab();
    EXPECT_EQ(shownValue(7689), "V 1.52") << GBL::TEST::screenDump();
    EXPECT_EQ(shownValue(7690), "506.506");
    // No measurement engine answers in this run.
    EXPECT_EQ(shownValue(5695), "V 0.0");
    EXPECT_EQ(shownValue(5694), "V 0.0");
    nextTab();
    EXPECT_EQ(shownValue(7691), "V 1.52") << GBL::TEST::screenDump();
    EXPECT_EQ(shownValue(5329), "V 1.52") << GBL::TEST::screenDump();
}

// A release below 10: the application page pads it, the version page does
// not.
TEST_F(SystemInfoTest, AReleaseBelowTenReadsV105OnTheApplicationPageAndV15OnTheVersionPage)
{
    QCF::CorvoVersionC version;
    // One word packs all three numbers: 1 from bit 26, release 5 from bit 19 and build 77 in the
    // bits below. The dialogs unpack it to "V 1.5", "77.0" and "V 1.05".
    version.words[QCF::CorvoVersionC::FIRMWARE] = SDI::VersionInfoC((1u << 26) | (5u << 19) | 77u);
    GBL::GblVersionDialogC versions(version);
    GBL::GblApplVersionDialogC application(version);
    EXPECT_EQ(UTL::NarrowToUtf8(versions.GetBaseLine(ABL::VersionDialogC::LINE_FIRMWARE)->GetShownValue().View()),
              "V 1.5");
    EXPECT_EQ(UTL::NarrowToUtf8(versions.GetBaseLine(ABL::VersionDialogC::LINE_BUILD)->GetShownValue().View()), "77.0");
    EXPECT_EQ(UTL::NarrowToUtf8(application.GetBaseLine(ABL::ApplVersionDialogC::LINE_VERSION)->GetShownValue().View()),
              "V 1.05");
}

TEST_F(SystemInfoTest, OnlySensorType11ShowsEthernet)
{
    for (const auto& [sensorType, token] : {std::pair{11, 6431}, std::pair{1, 6432}}) {
        SCOPED_TRACE(sensorType);
        ASSERT_NO_FATAL_FAILURE(setSensorType(static_cast<unsigned short>(sensorType)));
        ASSERT_NE(GBL::TEST::openController(106), nullptr);
        EXPECT_EQ(shownValue(5413), tokenText(static_cast<unsigned short>(token))) << GBL::TEST::screenDump();
        // Destroyed inside the loop so that the second pass opens a new screen under sensor type
        // 1.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

} // namespace GblSystemInfoTests
