// The display and units pages as the receiver extends them: the display
// page's update rate is the position rate of the set, the units page's
// magnetic declination goes into the position item, driven by key scripts
// over real configuration sets.
#include "GBL_ConfigDisplay.h"
#include "GBL_ConfigUnitsFormats.h"
#include "GblConfigScreenFixture.h"
#include "Qcf/QCF_PositionConfig.h"
#include "appframe/ABL_UnitsFormatsModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace GblConfigDisplayUnitsTests {

class ConfigDisplayUnitsTest : public GBL::TEST::ConfigScreenFixture {
protected:
    static void SetPositionRate(uint32_t ms, const CCF::ConfigSetProxyPtrT& proxy = {})
    {
        QCF::PositionConfigC position;
        ASSERT_EQ(CPI::RC_OK, position.get(proxy));
        position.setPositionRate(ms);
        ASSERT_EQ(CPI::RC_OK, position.activate(proxy, true));
    }
    static QCF::PositionConfigC Position(const CCF::ConfigSetProxyPtrT& proxy = {})
    {
        QCF::PositionConfigC position;
        EXPECT_EQ(CPI::RC_OK, position.get(proxy));
        return position;
    }
    static bool IsOpen() { return GUI::AppMgntC::Instance()->GetActiveApp() != nullptr; }
    static void PressAll(const std::vector<uint16_t>& keys)
    {
        for (const uint16_t key : keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
    }
};

TEST_F(ConfigDisplayUnitsTest, TheUpdateRateIsThePositionRateAndARateItCannotShowSurvives)
{
    using GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT, GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1;
    struct CaseT {
        const char* what;
        uint32_t stored;
        const char* shown;
        std::vector<uint16_t> keys;
        uint32_t after;
    };
    const CaseT cases[] = {
        {"1 s shows and stays", 1000, "1 s", {KEY_CURSOR_LEFT, KEY_F1}, 1000},
        {"1 s, one step slower on the rate line", 1000, "1 s",
         {KEY_CURSOR_DOWN, KEY_CURSOR_DOWN, KEY_CURSOR_DOWN, KEY_CURSOR_RIGHT, KEY_F1}, 2000},
        {"40000 ms: beyond a signed 16-bit rate", 40000, nullptr, {KEY_CURSOR_LEFT, KEY_F1}, 40000},
        {"70000 ms: beyond any 16-bit rate", 70000, nullptr, {KEY_CURSOR_LEFT, KEY_F1}, 70000},
        // The line shows no rate: its first step chooses 0.1 s.
        {"40000 ms, then 0.5 s chosen", 40000, nullptr,
         {KEY_CURSOR_DOWN, KEY_CURSOR_DOWN, KEY_CURSOR_DOWN, KEY_CURSOR_RIGHT, KEY_CURSOR_RIGHT, KEY_CURSOR_RIGHT, KEY_F1},
         500},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        SetPositionRate(c.stored);
        OpenScreen(new GBL::GblConfigDisplayControllerC);
        if (c.shown != nullptr) {
            EXPECT_EQ(Shown("Update"), c.shown);
        }
        PressAll(c.keys);
        EXPECT_FALSE(IsOpen()) << "CONT stored and closed";
        EXPECT_EQ(Position().getPositionRate(), c.after);
    }
}

TEST_F(ConfigDisplayUnitsTest, ThePageEditsThePositionRateOfTheSetItIsHanded)
{
    const CCF::ConfigSetProxyPtrT other = OtherSet("other.xfg");
    SetPositionRate(5000, other);
    auto* screen = new GBL::GblConfigDisplayControllerC;
    screen->GetConfigModelC()->SetConfigSetProxy(other);
    OpenScreen(screen);
    EXPECT_EQ(Shown("Update"), "5 s");
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT, GUI::KEY_F1});
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Position(other).getPositionRate(), 2000u);
    EXPECT_EQ(Position().getPositionRate(), 1000u) << "the current set untouched";
}

// North stored as the user left it, then the declination typed on the page
// (in gon, the angle format in use) and CONT: it reaches the position item
// only with magnetic north.
TEST_F(ConfigDisplayUnitsTest, TheDeclinationReachesThePositionItemOnlyWithMagneticNorth)
{
    struct CaseT {
        const char* what;
        long north;
        double stored;
    };
    const CaseT cases[] = {
        {"magnetic north", GBL::GblUnitsFormatsControllerC::MAGNETIC_NORTH, 0.1},
        {"grid north", 0, 0.0},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto* units = new ABL::UnitsFormatsModelC;
            units->AddRef();
            units->SetDeclinationSelector(c.north);
            EXPECT_TRUE(units->StoreConfigData());
            units->Release();
        }
        QCF::PositionConfigC position = Position();
        position.setValue(0.3); // what the page must replace
        ASSERT_EQ(CPI::RC_OK, position.activate(true));
        OpenScreen(new GBL::GblUnitsFormatsControllerC);
        PressAll({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN,
                  GUI::KEY_CURSOR_DOWN});
        Type("6.36620"); // 0.1 rad
        PressAll({GUI::KEY_F1});
        EXPECT_FALSE(IsOpen());
        EXPECT_NEAR(Position().getValue(), c.stored, 1e-6);
        EXPECT_EQ(Position().getPositionRate(), 1000u) << "the other fields untouched";
    }
    auto* defaults = new ABL::UnitsFormatsModelC;
    defaults->AddRef();
    defaults->ApplyToDisplay(); // the toolkit's declination back to none
    defaults->Release();
}

} // namespace GblConfigDisplayUnitsTests
