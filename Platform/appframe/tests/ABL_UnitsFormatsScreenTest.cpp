// The units screen driven by key scripts on a headless screen, over a real
// configuration set on a RAM-disk directory; a restart is a new configurator
// that opens the set again.
#include "AblConfigScreenTest.h"
#include "uikit/tests/GoldenScreen.h"
#include "appframe/ABL_UnitsFormatsController.h"
#include "appframe/ABL_UnitsFormatsModel.h"
#include "uikit/GUI_Config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

class UnitsFormatsScreenTest : public ABL::TEST::AblConfigScreenTest {
protected:
    static void OpenUnitsScreen() { OpenScreen(new ABL::UnitsFormatsControllerC); }
};

TEST_F(UnitsFormatsScreenTest, AKeyScriptChangesUnitsThatSurviveARestart)
{
    OpenUnitsScreen();
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Units and formats");
    // The first key label belongs to F1, the key the scripts below press to store and close.
    EXPECT_EQ(ScreenTest::Utf8(Screen().keys[0]), "CONT");
    EXPECT_EQ(Shown("Distance"), "Metre") << "a fresh set: the defaults";
    EXPECT_EQ(Shown("Angle"), "gon");

    // The keys to press, then the values expected in the stored record, then the texts the
    // reopened screen must show for them.
    struct CaseT {
        const char* what;
        std::vector<uint16_t> keys;
        long distance;
        long angle;
        GUI::ConfigC::FormatGradeT grade;
        long time;
        const char* distanceShown;
        const char* gradeShown;
        const char* timeShown;
    };
    using GUI::ConfigC;
    // The cases share one configuration set, so each starts from what the one before stored. The
    // cursor starts on Distance, with Angle, Grade and Time below it. One step right from Metre
    // gives Kilometre, stored as 5; the second case leaves that line alone and still expects 5.
    // The third changes the distance again, but ESC must leave 5 in the set.
    const CaseT cases[] = {
        {"distance and angle, CONT",
         {GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1},
         5, 3, ConfigC::FG_Percent, 0, "Kilometre", "Percent", "24-hour clock"},
        {"grade and time, CONT",
         {GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN,
          GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1},
         5, 3, ConfigC::FG_PerMille, 1, "Kilometre", "Per mille", "12-hour clock"},
        {"a change left with ESC is not stored",
         {GUI::KEY_CURSOR_RIGHT, GUI::KEY_ESC},
         5, 3, ConfigC::FG_PerMille, 1, "Kilometre", "Per mille", "12-hour clock"},
    };
    // The first case uses the screen opened for the checks of the defaults; later cases need a new
    // one, since each round ends by destroying the application.
    bool first = true;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        if (!first) {
            OpenUnitsScreen();
        }
        first = false;
        // The whole script is queued first and then processed in one go.
        for (const uint16_t key : c.keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_TRUE(GUI::AppMgntC::Instance()->GetActiveApp() == nullptr) << "the screen closed";
        // Reading back after a restart shows that the values come from the stored set and not from
        // objects still in memory.
        Restart();

        auto* model = new ABL::UnitsFormatsModelC(active);
        // The model is reference counted: this reference is given back with Release, and there is
        // no delete.
        model->AddRef();
        EXPECT_TRUE(model->LoadConfigData());
        EXPECT_EQ(model->GetUnitDistance(), c.distance);
        EXPECT_EQ(model->GetFormatAngleHoriz(), c.angle);
        EXPECT_EQ(model->GetFormatGrade(), c.grade);
        EXPECT_EQ(model->GetFormatTime(), c.time);
        model->Release();

        OpenUnitsScreen();
        EXPECT_EQ(Shown("Distance"), c.distanceShown);
        EXPECT_EQ(Shown("Grade"), c.gradeShown);
        EXPECT_EQ(Shown("Time"), c.timeShown);
        // This screen was opened just to be read and no key closed it, so it is removed here
        // before the next case.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

TEST_F(UnitsFormatsScreenTest, ContStoresIntoTheDisplaySettingsAndOnlyIntoItsSet)
{
    OpenUnitsScreen();
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1}); // international foot
    EXPECT_EQ(GUI::ConfigC::GetUnitDistance(), 3) << "the screens show the stored unit at once";

    // Loading before changing matters: the store then keeps the distance of 3 saved by the screen,
    // which is checked again after the restart.
    auto* declination = new ABL::UnitsFormatsModelC(active);
    declination->AddRef();
    ASSERT_TRUE(declination->LoadConfigData());
    declination->SetDeclinationSelector(1);
    declination->SetDeclination(0.05);
    ASSERT_TRUE(declination->StoreConfigData());
    declination->Release();
    // Storing alone brings the values into the display settings; ApplyToDisplay has not been
    // called at this point.
    EXPECT_EQ(GUI::SettingsC::GetNorthDirectionBase(), 1);
    EXPECT_EQ(GUI::ConfigC::GetDeclinationMagnetic(), 0.05);
    Restart();
    auto* reopened = new ABL::UnitsFormatsModelC(active);
    reopened->AddRef();
    ASSERT_TRUE(reopened->LoadConfigData());
    EXPECT_EQ(reopened->GetUnitDistance(), 3);
    EXPECT_EQ(reopened->GetDeclinationSelector(), 1);
    EXPECT_EQ(reopened->GetDeclination(), 0.05);
    reopened->ApplyToDisplay();
    EXPECT_EQ(GUI::ConfigC::GetUnitDistance(), 3) << "applied at start";
    reopened->Release();

    CCF::ConfigSetProxyPtrT other;
    configurator->createConfigSetProxy(other);
    CCF::InfoConfigC info;
    info.setFileName("other");
    ASSERT_EQ(info.activate(other, false), CPI::RC_OK);
    auto* model = new ABL::UnitsFormatsModelC(other);
    model->AddRef();
    // Set to something other than the default first, so that the 0 expected below can only come
    // from the failed load putting the defaults back.
    model->SetUnitDistance(5);
    EXPECT_FALSE(model->LoadConfigData()) << "another set has no units record";
    EXPECT_EQ(model->GetUnitDistance(), 0) << "the defaults";
    model->Release();
}

// The screen as a fresh set shows it, pixel by pixel, against the stored
// image.
TEST_F(UnitsFormatsScreenTest, AFreshSetShowsTheStoredImage)
{
    // The image shows the defaults, so no key is pressed before the comparison.
    OpenUnitsScreen();
    ScreenTest::ExpectScreenLikeGolden(TestSupport::sourcePath("Platform/appframe/tests/data/units-screen.bmp.gz"),
                                       "appframe-units-screen");
}

TEST_F(UnitsFormatsScreenTest, TheDeclinationIsEnteredAsAnAngleEastOrWest)
{
    // A half turn is 200 gon, so one gon is pi / 200 radians and 2.5 gon is about 0.0393.
    constexpr double GON = std::numbers::pi / 200.0;
    struct CaseT {
        const char* what;
        std::vector<uint16_t> keys;
        bool closed;
        double stored; // radians
        const char* shown;
    };
    // Five steps down lead from the first line to the declination. The parentheses matter: with
    // braces the vector would hold two elements, 5 and the key code.
    const std::vector<uint16_t> toDeclination(5, GUI::KEY_CURSOR_DOWN);
    const auto keys = [&](std::initializer_list<uint16_t> typed) {
        std::vector<uint16_t> all = toDeclination;
        all.insert(all.end(), typed);
        return all;
    };
    // Each case starts from the value stored before it. F1 takes over 2.5 while it is still being
    // typed; the sign key then turns that stored value into -2.5 without new digits. 201 gon is
    // refused and -2.5 stays, while exactly 200 is still accepted, here as -200, which is -pi
    // radians.
    const CaseT cases[] = {
        {"east, CONT while typing", keys({'2', '.', '5', GUI::KEY_F1}), true, 2.5 * GON, "2.5000"},
        {"turned west, CONT", keys({GUI::KEY_PLUS_MINUS, GUI::KEY_ENTER, GUI::KEY_F1}), true, -2.5 * GON, "-2.5000"},
        {"beyond a half turn: refused", keys({'2', '0', '1', GUI::KEY_ENTER, GUI::KEY_F1}), false, -2.5 * GON,
         "-2.5000"},
        {"a half turn west, CONT", keys({'2', '0', '0', GUI::KEY_PLUS_MINUS, GUI::KEY_ENTER, GUI::KEY_F1}), true,
         -200.0 * GON, "-200.0000"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        OpenUnitsScreen();
        for (const uint16_t key : c.keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
        // A refused entry keeps the screen open even though F1 follows, and a message must then be
        // showing.
        EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp() == nullptr, c.closed);
        if (!c.closed) {
            EXPECT_NE(ScreenTest::Utf8(Screen().message), "") << "why it was refused";
        }
        Restart();
        auto* model = new ABL::UnitsFormatsModelC(active);
        model->AddRef();
        EXPECT_TRUE(model->LoadConfigData());
        // The entry goes from gon to radians, so the value is compared within a small tolerance
        // and not exactly.
        EXPECT_NEAR(model->GetDeclination(), c.stored, 1e-12);
        EXPECT_EQ(model->GetDeclinationSelector(), 0) << "entered whatever north is chosen";
        model->Release();
        OpenUnitsScreen();
        // The screen shows the angle with four decimals and the unit, so the stored radians must
        // convert back to "-2.5000 gon", for example.
        EXPECT_EQ(Shown("Mag. decl."), std::string(c.shown) + " gon");
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

} // namespace
