#pragma once
// The fixture of the reference line application's screen tests: the
// stake-out screens' job and keys (StoStakeScreen.h), and a probe
// application (RefProbeAppl.h) opened past its definition step.
#include "RefProbeAppl.h"

#include "StoStakeScreen.h"

#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

namespace REF::TEST {

class ScreenFixture : public STO::TEST::StakeScreenFixture {
protected:
    void TearDown() override
    {
        ABL::SystemStateC::Instance()->SetShowBeginPanel(true);
        StakeScreenFixture::TearDown();
    }
    // `app` made the active application without the begin panel and its
    // definition step left with CONT: step `next` is active then.
    template <class AppT>
    AppT* OpenPastDefinition(AppT* app, long next)
    {
        ABL::SystemStateC::Instance()->SetShowBeginPanel(false);
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_EQ(app->GetActiveControllerID(), REF::RefLineApplC::STEP_DEFINITION);
        EXPECT_TRUE(app->GetController(REF::RefLineApplC::STEP_DEFINITION)->Close(GUI::EC_KEY_CONT, false));
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_EQ(app->GetActiveControllerID(), next);
        return app;
    }
};

} // namespace REF::TEST
