#pragma once
// What the tests of the survey base's configuration screens share: the
// receiver configuration of GblConfigSetFixture.h with its device list, a
// headless screen on the test's thread with the manual clock, keys, the
// screen's text and the value a line shows.
#include "GblConfigSetFixture.h"
#include "GblDeviceList.h"
#include "appframe/ABL_MessageAnswers.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace GBL::TEST {

class ConfigScreenFixture : public ConfigSetFixture, protected ScreenTest::Keys {
protected:
    void SetUp() override
    {
        ConfigSetFixture::SetUp();
        m_devices = std::make_unique<DeviceListT>(m_configurator->getCorvoInterfController(),
                                                  m_root.ramDisk("list.dev"));
        GUI::PresentationLoopC::Bind(GUI::PresentationLoopC::ClockT::Manual);
        GUI::DesktopC::Instance()->Reset();
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        GUI::PresentationLoopC::Unbind();
        GUI::DesktopC::Instance()->Reset();
        ABL::MessageAnswersC::Clear();
        m_devices.reset();
        ConfigSetFixture::TearDown();
    }

    // Opens the screen alone in a single-controller application.
    static void OpenScreen(GUI::ControllerC* screen)
    {
        auto* app = new GUI::SingleControllerAppC;
        ASSERT_TRUE(app->SetController(screen));
        ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
    }
    static GUI::ScreenTextT Screen() { return GUI::DesktopC::Instance()->GetScreenText(); }
    // The value the first line labelled `label` shows, or "(no line)".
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

    std::unique_ptr<DeviceListT> m_devices;
};

} // namespace GBL::TEST
