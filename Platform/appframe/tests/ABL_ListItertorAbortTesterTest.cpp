// The user's stop of a long selection: a press of the quit key queued for
// the screens, taken out of the queue when the selection asks.
#include "appframe/ABL_ListItertorAbortTester.h"

#include "uikit/GUI_Keys.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

namespace {

using ListItertorAbortTesterTest = ScreenTest::HeadlessScreen;

TEST_F(ListItertorAbortTesterTest, TheQuitKeyStopsAndIsTaken)
{
    ABL::ListItertorAbortTesterC tester;
    GUI::PresentationLoopC::PostKey(GUI::KEY_ENTER);
    EXPECT_FALSE(tester.AbortRequested()) << "another key goes on";
    EXPECT_FALSE(tester.IsAborted());

    GUI::PresentationLoopC::PostKey(GUI::KEY_ESC);
    EXPECT_TRUE(tester.AbortRequested());
    EXPECT_TRUE(tester.IsAborted());
    EXPECT_TRUE(tester.AbortRequested()) << "stays stopped without a second press";
    EXPECT_EQ(GUI::PresentationLoopC::ProcessPending(), 1u) << "only ENTER is left for the screens";
}

} // namespace
