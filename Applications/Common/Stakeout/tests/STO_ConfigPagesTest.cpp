// The stake-out settings screen on a headless screen: a check switched on
// enables its limit, which is then typed and stored; the defaults key
// leaves the process-wide height offset alone.
#include "STO_GPS_ConfigController.h"
#include "STO_GPS_ConfigModel.h"

#include "Cpi/CPI_Archive.h"
#include "GblConfigScreenFixture.h"
#include "appframe/ABL_DisplayMask.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_TabbedDialog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace SG = STO::GPS;

class StakeoutConfigPagesTest : public GBL::TEST::ConfigScreenFixture {
protected:
    void TearDown() override
    {
        STO::ConfigModelC().SetHtOffset(0.0);
        ConfigScreenFixture::TearDown();
    }
};

// A fresh set has the position check off: its limit line cannot be reached.
// Switched to yes, the limit is typed and CONT stores both.
TEST_F(StakeoutConfigPagesTest, ACheckSwitchedOnEnablesItsLimit)
{
    auto* controller = new SG::ConfigControllerC(nullptr, true);
    SG::ConfigModelC* model = controller->GetGpsConfigModel();
    model->AddRef();
    OpenScreen(controller);
    ASSERT_TRUE(static_cast<GUI::TabbedDialogC*>(controller->GetDialog(SG::ConfigControllerC::DLG_PAGES))->SelectPage(1));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_NE(Shown("Position c").find("No"), std::string::npos);
    EXPECT_NE(Shown("Position l").find("0.020"), std::string::npos) << "the limit is kept while the check is off";

    // The focus is on the check; down skips the disabled limit to the height check.
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT});
    EXPECT_NE(Shown("Height che").find("Yes"), std::string::npos);
    EXPECT_NE(Shown("Position c").find("No"), std::string::npos);

    Press({GUI::KEY_CURSOR_UP, GUI::KEY_CURSOR_LEFT, GUI::KEY_CURSOR_DOWN});
    Type("0.05");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    EXPECT_EQ(model->GetPosCheck(), STO::YES);
    EXPECT_DOUBLE_EQ(model->GetPosLimit(), 0.05);
    EXPECT_EQ(model->GetHtCheck(), STO::YES);
    (void)model->Release();

    SG::ConfigControllerC reader(nullptr, true);
    EXPECT_EQ(reader.GetGpsConfigModel()->GetPosCheck(), STO::YES);
    EXPECT_DOUBLE_EQ(reader.GetGpsConfigModel()->GetPosLimit(), 0.05);
}

// F5 puts the defaults in place, but the height offset is no setting of the
// set: it stays.
TEST_F(StakeoutConfigPagesTest, DefaultsKeepTheHeightOffset)
{
    auto* controller = new SG::ConfigControllerC(nullptr, true);
    SG::ConfigModelC* model = controller->GetGpsConfigModel();
    model->AddRef();
    model->SetHtOffset(0.25);
    model->SetPosCheck(STO::YES);
    OpenScreen(controller);
    Press({GUI::KEY_F5});
    EXPECT_EQ(model->GetPosCheck(), STO::NO);
    EXPECT_DOUBLE_EQ(model->GetHtOffset(), 0.25);
    (void)model->Release();
}

} // namespace

namespace {

// An orientation to a point or line needs one chosen: without a job there
// is no point and no line, so CONT refuses with message 5205 and the
// screen stays; north or sun store at once.
TEST_F(StakeoutConfigPagesTest, OrientationsToAPointOrLineNeedOneChosen)
{
    struct CaseT {
        const char* name;
        int steps; // cursor right on the orientation line from north
        bool refused;
        SG::OrientationT stored;
    };
    const CaseT cases[] = {
        {"sun", 1, false, SG::ORI_SUN},
        {"point of the stake-out job", 3, true, SG::ORI_NORTH},
        {"line of the stake-out job", 5, true, SG::ORI_NORTH},
        {"line of the measurement job", 6, true, SG::ORI_NORTH},
        {"direction of travel", 7, false, SG::ORI_TRAVEL},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        auto* controller = new SG::ConfigControllerC(nullptr, true);
        SG::ConfigModelC* model = controller->GetGpsConfigModel();
        model->AddRef();
        model->SetOrientation(SG::ORI_NORTH); // whatever the case before stored
        OpenScreen(controller);
        EXPECT_NE(Shown("Orientatio").find("North"), std::string::npos);
        for (int i = 0; i < c.steps; ++i) {
            Press({GUI::KEY_CURSOR_RIGHT});
        }
        ABL::MessageAnswersC::Push(4);
        Press({GUI::KEY_F1});
        long unanswered = 0;
        EXPECT_EQ(!ABL::MessageAnswersC::Take(unanswered), c.refused) << "message 5205 took the answer";
        ABL::MessageAnswersC::Clear();
        EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp() != nullptr, c.refused) << "a refusal keeps the screen";
        EXPECT_EQ(model->GetOrientation(), c.stored);
        (void)model->Release();
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

} // namespace

namespace {

// Outside the begin panel the terrain-model use cannot be changed: the
// cursor does not reach it. The height offset typed becomes the process's.
TEST_F(StakeoutConfigPagesTest, HeightsPageOutsideTheBeginPanel)
{
    auto* controller = new SG::ConfigControllerC(nullptr, true);
    SG::ConfigModelC* model = controller->GetGpsConfigModel();
    model->AddRef();
    OpenScreen(controller);
    ASSERT_TRUE(static_cast<GUI::TabbedDialogC*>(controller->GetDialog(SG::ConfigControllerC::DLG_PAGES))->SelectPage(2));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_NE(Shown("DTM use").find("No"), std::string::npos);
    Type("0.1");
    // ENTER moves on to design-height editing; down stays there.
    Press({GUI::KEY_ENTER, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1});
    EXPECT_DOUBLE_EQ(model->GetHtOffset(), 0.1);
    EXPECT_EQ(model->GetEditHeight(), STO::YES) << "the choice went to the last line the cursor reaches";
    EXPECT_EQ(model->GetDtmUse(), STO::DTM_NONE);
    (void)model->Release();
}

} // namespace

namespace {

// The General page's display mask line: the framework's masks by name;
// the one chosen is stored as the settings' mask (announced with 5000) and
// read back from the set.
TEST_F(StakeoutConfigPagesTest, TheDisplayMaskIsChosenOnTheGeneralPage)
{
    auto* controller = new SG::ConfigControllerC(nullptr, true);
    SG::ConfigModelC* model = controller->GetGpsConfigModel();
    model->AddRef();
    int announced = 0;
    struct CountC : OBS::CommandC {
        explicit CountC(int& n) : count(n), observer(&CountC::On, this) {}
        void On(unsigned short event, unsigned long) { count += event == STO::EV_DISPLAY_MASK ? 1 : 0; }
        int& count;
        OBS::ObserverC observer;
    } count(announced);
    count.observer.Attach(model->GetSubject());
    OpenScreen(controller);
    EXPECT_NE(Shown("Display ma").find("None"), std::string::npos) << "a fresh set has no mask";

    // Orientation, stake mode, then the mask line: right steps through the masks.
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT});
    StringC second;
    ASSERT_TRUE(ABL::DisplayMaskDialogC::GetMaskName(1, 0, second));
    EXPECT_NE(Shown("Display ma").find(ScreenTest::Utf8(second.View())), std::string::npos) << Screen().Dump();
    Press({GUI::KEY_F1});
    EXPECT_EQ(model->GetDisplayMask(), second);
    EXPECT_EQ(announced, 1);
    count.observer.Detach();
    (void)model->Release();

    SG::ConfigControllerC reader(nullptr, true);
    EXPECT_EQ(reader.GetGpsConfigModel()->GetDisplayMask(), second);
}

} // namespace
