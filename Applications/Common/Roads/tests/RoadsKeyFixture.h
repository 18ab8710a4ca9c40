#pragma once
// The roads application driven by keys from its start (Start10040), on the
// road jobs of the simulated card (DriveRoadJob.h) and a measurement job
// "STAKED": the screen's title and lines as one text, and the way from the
// start through a new project and a stringline task to its begin and
// measuring screens.
#include "DriveRoadJob.h"
#include "ProjectFixture.h"
#include "ShownScreen.h"
#include "WYM_BeginController.h"
#include "WYM_MeasController.h"
#include "WYM_RoadApplication.h"
#include "WYM_RoadConfig.h"

#include "GblConfigScreenFixture.h"
#include "GblSurveyScreen.h"

#include "appframe/ABL_MenuKeys.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_StartApplication.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" unsigned long Start10040(unsigned long a, unsigned long b);

namespace WymTest {

class RoadsKeyFixture : public GBL::TEST::ConfigScreenFixture {
protected:
    void SetUp() override
    {
        ConfigScreenFixture::SetUp();
        m_system.configurator = m_configurator.get(); // the begin screen's configuration sets
        ABL::MessageAnswersC::SetHeadless(true);
        WYM::ReleaseCurrentProject();
        WYM::TearDownRoadsPlugin();
        WYM::SetUpRoadsPlugin();
        WYM::ConfigContainerC::Instance()->SetActiveApplId(WYM::APPL_ROADS);
        ABL::InstallMenuKeys();
    }
    void TearDown() override
    {
        ConfigScreenFixture::TearDown();
        m_system.configurator = nullptr;
        WYM::ReleaseCurrentProject();
        (void)ProjectFixture::RoadJob().Close();
        *WYM::GetRoadJobContext() = WYM::RoadJobContextC();
        WYM::ConfigContainerC::Instance()->SetActiveApplId(0);
        ABL::AppSystemInfoC::Instance()->ClearJobs();
    }
    static WYM::RoadApplicationC* App()
    {
        return dynamic_cast<WYM::RoadApplicationC*>(GUI::AppMgntC::Instance()->GetActiveApp());
    }
    // The screen's title and its non-empty lines, one string.
    static std::string Shown()
    {
        std::string text = ScreenTest::Utf8(Screen().title);
        for (const std::string& line : ScreenTest::Utf8(Screen().lines)) {
            if (!line.empty()) {
                text += " | " + line;
            }
        }
        return text;
    }
    static std::string Keys() { return ScreenTest::Utf8(Screen().keys[0]); }

    // By keys from the start to the begin screen of a new stringline task
    // in the new project `name` on road job "ROAD A" (with the centreline's
    // `equations`), measuring into job "STAKED".
    void ToANewBeginScreen(const char* name, const std::vector<RoadJobEquationT>& equations = {})
    {
        MakeRoadJob(u"ROAD A", true, equations);
        ASSERT_NO_FATAL_FAILURE(GBL::TEST::activateSurveyJob("STAKED"));
        ASSERT_EQ(ABL::START_OK, Start10040(0, 0));
        GUI::PresentationLoopC::ProcessPending();
        Press({GUI::KEY_F2});
        Type(name);
        Press({GUI::KEY_F1, GUI::KEY_F1, '2', '1', GUI::KEY_F2, GUI::KEY_F1, GUI::KEY_F1, GUI::KEY_F1, GUI::KEY_F1});
        ASSERT_EQ(WYM::RoadApplicationBaseC::ID_LAST_USED_TASKS, App()->GetActiveControllerID()) << Shown();
    }
    // F1 on that begin screen: the measuring screen, its child.
    WYM::MeasControllerC* ContinueToMeasuring()
    {
        Press({GUI::KEY_F1});
        // The new task's begin screen is a child of the task list.
        GUI::ControllerC* begin = App()->GetActiveController();
        while (begin != nullptr && dynamic_cast<WYM::BaseBeginControllerC*>(begin) == nullptr) {
            begin = begin->GetActiveController();
        }
        auto* measuring = begin != nullptr ? dynamic_cast<WYM::MeasControllerC*>(begin->GetActiveController()) : nullptr;
        EXPECT_NE(nullptr, measuring) << Shown();
        return measuring;
    }
    // Both: the measuring screen of a new task in project "BRIDGE"; null
    // (with a failure) when the way is left.
    WYM::MeasControllerC* OpenMeasuringScreen(const std::vector<RoadJobEquationT>& equations = {})
    {
        ToANewBeginScreen("BRIDGE", equations);
        return ::testing::Test::HasFatalFailure() ? nullptr : ContinueToMeasuring();
    }
    // The measuring screen is the active one of its begin screen.
    static bool IsShown(WYM::MeasControllerC* measuring)
    {
        const GUI::AppBaseC* begin = measuring->GetParentBase();
        return begin != nullptr && begin->GetActiveController() == measuring;
    }
};

} // namespace WymTest
