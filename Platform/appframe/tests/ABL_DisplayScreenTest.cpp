// The display screen driven by key scripts over a real configuration set; a
// restart is a new configurator that opens the set again.
#include "AblConfigScreenTest.h"
#include "appframe/ABL_ConfigDisplayController.h"
#include "appframe/ABL_ConfigDisplayModel.h"
#include "uikit/GUI_Config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DisplayScreenTest : public ABL::TEST::AblConfigScreenTest {
protected:
    // The stored display settings: "distance angle order rate", or "none".
    std::string Stored()
    {
        // Starts from a model's own values and reads the set into it. When the load fails, nothing
        // has been stored yet and the answer stays "none", which a case can tell apart from stored
        // defaults.
        auto* model = new ABL::ConfigDisplayModelC(active);
        model->AddRef();
        std::string stored = "none";
        if (model->LoadConfigData()) {
            stored = std::to_string(model->GetDecimalsDistance()) + " " + std::to_string(model->GetDecimalsAngle()) +
                     " " + std::to_string(model->GetGridOrder()) + " " + std::to_string(model->GetUpdateRate());
        }
        // Gives back the one reference taken above, so each call reads through a model of its own
        // and no values carry over from an earlier call.
        model->Release();
        return stored;
    }
};

TEST_F(DisplayScreenTest, AKeyScriptChangesTheDisplayThatSurvivesARestart)
{
    OpenScreen(new ABL::ConfigDisplayControllerC);
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Display");
    EXPECT_EQ(Shown("Dist. dec."), "3") << "a fresh set: the defaults";
    EXPECT_EQ(Shown("Update"), "1 s");
    EXPECT_EQ(Stored(), "none");

    using GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT, GUI::KEY_CURSOR_RIGHT;
    // The toolkit fields hold what the running toolkit uses right after the script. They are kept
    // apart from the stored text because leaving with ESC makes the two differ.
    struct CaseT {
        const char* what;
        std::vector<uint16_t> keys;
        const char* stored;
        long toolkitDistance, toolkitOrder;
        const char* orderShown;
        const char* rateShown;
    };
    // The cases build on each other through the set. The first goes from 3 to 2 distance decimals,
    // from order 0 to 1 and from 1 s to 500 ms. After ESC the set still holds 2 and 1 while the
    // toolkit is at 3 and 0, so only CONT hands values over. The third takes the angle from 4 to 5
    // and the rate from 500 over 1000 to 2000.
    const CaseT cases[] = {
        {"fewer distance decimals, northing first, faster, CONT",
         {KEY_CURSOR_LEFT, KEY_CURSOR_DOWN, KEY_CURSOR_DOWN, KEY_CURSOR_RIGHT, KEY_CURSOR_DOWN, KEY_CURSOR_LEFT,
          GUI::KEY_F1},
         "2 4 1 500", 2, 1, "Northing first", "0.5 s"},
        {"a change left with ESC is not stored", {KEY_CURSOR_LEFT, GUI::KEY_ESC}, "2 4 1 500", 3, 0,
         "Northing first", "0.5 s"},
        {"more angle decimals, slower, CONT",
         {KEY_CURSOR_DOWN, KEY_CURSOR_RIGHT, KEY_CURSOR_DOWN, KEY_CURSOR_DOWN, KEY_CURSOR_RIGHT, KEY_CURSOR_RIGHT,
          GUI::KEY_F1},
         "2 5 1 2000", 2, 1, "Northing first", "2 s"},
    };
    bool first = true;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case types into the screen opened above for the checks of the defaults; the
        // later ones need a screen of their own.
        if (!first) {
            OpenScreen(new ABL::ConfigDisplayControllerC);
        }
        first = false;
        for (const uint16_t key : c.keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_TRUE(GUI::AppMgntC::Instance()->GetActiveApp() == nullptr) << "the screen closed";
        EXPECT_EQ(GUI::ConfigC::GetDecimalPlacesDistance(), c.toolkitDistance);
        EXPECT_EQ(GUI::ConfigC::GetFormatGrid(), c.toolkitOrder);
        // The toolkit is checked before the restart and the set after it, so the stored text comes
        // from a set opened anew.
        Restart();
        EXPECT_EQ(Stored(), c.stored);
        OpenScreen(new ABL::ConfigDisplayControllerC);
        EXPECT_EQ(Shown("Grid order"), c.orderShown);
        EXPECT_EQ(Shown("Update"), c.rateShown);
        // Closes the screen opened just for reading. Left open, it would still be there in the
        // next round and the check that no application is active would fail.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// The receiver's position rate is the update rate of the survey base's
// variant, and it may be one the rate line does not offer: it stays as it
// was until another rate is chosen on the line.
TEST_F(DisplayScreenTest, ARateTheLineDoesNotOfferStaysUntilAnotherIsChosen)
{
    {
        // Stores 3000 ms directly through the model, since the screen has no step that leads to
        // this rate.
        auto* model = new ABL::ConfigDisplayModelC(active);
        model->AddRef();
        model->SetUpdateRate(3000);
        EXPECT_TRUE(model->StoreConfigData());
        model->Release();
    }
    using GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT, GUI::KEY_CURSOR_RIGHT;
    struct CaseT {
        const char* what;
        std::vector<uint16_t> keys;
        const char* stored;
    };
    // No restart lies between the cases, and the second finds the 2 distance decimals the first
    // one stored. On the rate line its steps go to the first rate, the second and back to the
    // first, so 100 is stored in place of 3000.
    const CaseT cases[] = {
        {"another line changed", {KEY_CURSOR_LEFT, GUI::KEY_F1}, "2 4 0 3000"},
        // The line shows no rate: its first step chooses the first.
        {"the rate line stepped", {KEY_CURSOR_DOWN, KEY_CURSOR_DOWN, KEY_CURSOR_DOWN, KEY_CURSOR_RIGHT, KEY_CURSOR_RIGHT,
                                   KEY_CURSOR_LEFT, GUI::KEY_F1},
         "2 4 0 100"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        OpenScreen(new ABL::ConfigDisplayControllerC);
        for (const uint16_t key : c.keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_TRUE(GUI::AppMgntC::Instance()->GetActiveApp() == nullptr) << "the screen closed";
        EXPECT_EQ(Stored(), c.stored);
    }
}

} // namespace
