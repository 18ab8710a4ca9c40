// Every screen registered with the framework, the survey application
// plug-ins loaded as the program loads them, opened alone by its id on the
// running firmware with a measurement job: nothing it shows (title, body,
// message line, the soft keys of both levels) and no box it opens stands for
// a text that is missing from the text tables ("[<application>:<token>]").
#include "GblMeasuringFirmwareFixture.h"
#include "GblSurveyScreen.h"

#include "GBL_Config.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_PluginModule.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <list>
#include <set>
#include <string>

namespace {

class GblScreenTextsTest : public GBL::TEST::MeasuringFirmwareTest {
protected:
    void SetUp() override
    {
        for (const char* name : {"stakeapp", "reflineapp", "calcapp"}) {
            ABL::PluginModuleC& plugin = m_plugins.emplace_back();
            ASSERT_TRUE(plugin.open(TestSupport::builtModule(name).string())) << plugin.lastError();
        }
        MeasuringFirmwareTest::SetUp();
    }
    void TearDown() override
    {
        GBL::TEST::closeSurveyScreensAndJobs();
        GBL::TEST::MeasuringFirmwareTest::TearDown();
        m_plugins.clear(); // their screens went with the applications
    }

    std::list<ABL::PluginModuleC> m_plugins;
};

TEST_F(GblScreenTextsTest, NoRegisteredScreenShowsAMissingText)
{
    GBL::TEST::activateSurveyJob("TEXTS");
    std::set<std::string> logged;
    for (const std::string& line : loggedTexts()) {
        logged.insert(line);
    }
    const std::vector<long> ids = ABL::ControllerFactoryContainerC::Instance()->GetKeys();
    ASSERT_FALSE(ids.empty());
    for (long id : ids) {
        SCOPED_TRACE("controller " + std::to_string(id));
        GUI::ControllerC* controller = ABL::ControllerFactoryContainerC::Instance()->CreateController(id);
        ASSERT_NE(controller, nullptr);
        auto* app = new GUI::SingleControllerAppC;
        app->SetApplicationNumber(static_cast<long>(GBL::SurveyControllerC::APPL_SURVEY));
        if (!app->SetController(controller)) {
            ADD_FAILURE() << "the screen cannot be opened";
            delete controller;
            delete app;
            continue;
        }
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
        std::string texts = GBL::TEST::shownTexts();
        // Boxes give their default answer here and are logged.
        for (const std::string& line : loggedTexts()) {
            if (logged.insert(line).second) {
                texts += "box: " + line + "\n";
            }
        }
        EXPECT_FALSE(GBL::TEST::showsMissingText(texts)) << texts;
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

} // namespace
