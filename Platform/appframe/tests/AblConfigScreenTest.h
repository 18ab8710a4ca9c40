#pragma once
// What the tests of the framework's configuration screens share: a real
// configuration set "active" on a RAM-disk directory, restarts (a new
// configurator that opens the set again, the toolkit's settings as at
// start), a screen opened alone, and the value a line shows.
#include "AblTestSystem.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/tests/CcfTestConfigurator.h"
#include "Cpi/CPI_ResultCodes.h"
#include "uikit/GUI_Config.h"
#include "uikit/RSC_Beep.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ABL::TEST {

class AblConfigScreenTest : public AblScreenTest {
protected:
    void SetUp() override
    {
        AblScreenTest::SetUp();
        Restart();
    }
    void TearDown() override
    {
        AblScreenTest::TearDown();
        ResetToolkitSettings();
    }

    void Restart()
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        active = nullptr;
        configurator.reset();
        configurator = std::make_unique<CCF::TEST::TestConfiguratorC>();
        configurator->getActiveConfigSetProxy(active);
        CCF::InfoConfigC info;
        info.setFileName("active");
        ASSERT_EQ(info.activate(active, false), CPI::RC_OK);
        ResetToolkitSettings();
    }

    static void ResetToolkitSettings()
    {
        GUI::ConfigC::SetUnitDistance(0);
        GUI::ConfigC::SetFormatAngleHoriz(0);
        GUI::ConfigC::SetFormatGrade(GUI::ConfigC::FG_Percent);
        GUI::ConfigC::SetFormatTime(0);
        GUI::SettingsC::SetNorthDirectionBase(0);
        GUI::ConfigC::SetDeclinationMagnetic(0.0);
        GUI::ConfigC::SetDecimalPlacesDistance(3);
        GUI::ConfigC::SetDecimalPlacesAngle(4);
        GUI::ConfigC::SetFormatGrid(0);
        GUI::SettingsC::SetScreenIlluminationOn(true);
        GUI::SettingsC::SetTouchScreenOn(true);
        RSC::SetBeepOn(true);
    }

    // The value a line shows after its label, or "(no line)".
    static std::string Shown(const std::string& label)
    {
        for (const std::string& line : ScreenTest::Utf8(Screen().lines)) {
            const std::size_t colon = line.find(": ");
            if (line.compare(0, label.size(), label) == 0 && colon != std::string::npos) {
                return line.substr(colon + 2);
            }
        }
        return "(no line)";
    }

    CCF::TEST::TestRootT configRoot;
    std::unique_ptr<CCF::TEST::TestConfiguratorC> configurator;
    CCF::ConfigSetProxyPtrT active;
};

} // namespace ABL::TEST
