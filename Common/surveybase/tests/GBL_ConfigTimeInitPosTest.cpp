// The time zone page: the local time and date it shows for every zone held
// against astropy's GPS-to-UTC conversion plus the zone's shift
// (time_zone_check.py), and what CONT and SHIFT+F6 store.
#include "GBL_ConfigTimeInitPos.h"
#include "GblConfigScreenFixture.h"
#include "IndependentTools.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tim/BSS_TIM_TimeZone.h"
#include "Ccf/CCF_TimeConfig.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace GblConfigTimeInitPosTests {

// The first test sets the receiver's clock, steps the page through the zones and collects one row
// per zone, which an outside tool then judges, so the expected times do not come from the code
// under test. The second leaves the page in two ways and reads the stored zone back from the set.
// Shown texts are taken from the page's own lines, found by their ids in whatever application is
// active, so a page must be open before they are asked for. The clock is shared by the whole
// process and has to be put back after each test.
class ConfigTimeInitPosTest : public GBL::TEST::ConfigScreenFixture {
protected:
    void TearDown() override
    {
        // The offset is static and would carry the clock set by one test into the next.
        BSS::TIM::GpsC::c_llSysTimeOffset = 0;
        GBL::TEST::ConfigScreenFixture::TearDown();
    }
    static uint16_t StoredZone(const CCF::ConfigSetProxyPtrT& proxy = {})
    {
        // An empty proxy, the default, means the current set.
        CCF::TimeConfigC item;
        EXPECT_EQ(CPI::RC_OK, item.get(proxy));
        return item.getTimeZone();
    }
    static GUI::ComboLineCtrlC* Line(long id)
    {
        // Goes from the active application through its controller and dialog to the line; a step
        // that finds nothing gives null instead of a crash.
        auto* single = dynamic_cast<GUI::SingleControllerAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
        GUI::ControllerC* screen = single != nullptr ? single->GetSingleController() : nullptr;
        GUI::BaseDialogC* page = screen != nullptr ? screen->GetActiveDialog() : nullptr;
        return page != nullptr ? dynamic_cast<GUI::ComboLineCtrlC*>(page->Find(id, true)) : nullptr;
    }
    static std::string ShownOn(long id)
    {
        const GUI::ComboLineCtrlC* line = Line(id);
        // A missing line gives a text that matches no expected value, so the comparison fails and
        // names the cause.
        return line != nullptr ? ScreenTest::Utf8(line->GetInputCtrl()->GetDisplayStr().View()) : "(no line)";
    }
    static double GpsSeconds() { return static_cast<double>(BSS::TIM::GpsC::getCurrentTime().getTotalMs()) / 1000.0; }
    static bool IsOpen() { return GUI::AppMgntC::Instance()->GetActiveApp() != nullptr; }
};

// The receiver's clock near the end of a year, 18 leap seconds: every zone
// of the line, stepped through from the first, shows its local time and
// date, the eastern zones already in the new year.
TEST_F(ConfigTimeInitPosTest, EveryZoneShowsUtcPlusItsShiftAsAstropyHasIt)
{
    // With 18 leap seconds, 425,418 s into the week is four days and 22:10:18 GPS, thus 22:10:00
    // UTC; zone +1:00 still shows 23:10 on the old date, +2:00 already 00:10 on the new one.
    BSS::TIM::GpsC::setGpsUTCParameters(18);
    // 2026-12-31 22:10:00 UTC is GPS week 2451, 425 418 000 ms.
    BSS::TIM::GpsC(2451, 425418000).makeToCurrentTime();
    OpenScreen(new GBL::ConfigTimeInitPosControllerC);
    EXPECT_EQ(ShownOn(GBL::ConfigTimeInitPosDlgC::LINE_ZONE), "0:00");
    // To the second zone; the first step of the loop below goes to the
    // first (the line wraps round at its ends).
    for (int step = 1; step < BSS::TIM::TimeZoneC::UTC_ZONE; ++step) {
        // UTC_ZONE is 16, so 15 steps lead from index 16 to index 1.
        Press({GUI::KEY_CURSOR_LEFT});
    }
    std::ostringstream input;
    std::vector<std::string> zones;
    for (int zone = 0; zone < BSS::TIM::TimeZoneC::ZONE_COUNT; ++zone) {
        // The clock runs on while the key is handled, so each row carries the time before and
        // after it instead of one exact moment.
        const double first = GpsSeconds();
        Press({zone == 0 ? GUI::KEY_CURSOR_LEFT : GUI::KEY_CURSOR_RIGHT});
        const double last = GpsSeconds();
        zones.push_back(ShownOn(GBL::ConfigTimeInitPosDlgC::LINE_ZONE));
        // The default of six digits would round the seconds away: 2451 weeks are about
        // 1,482,364,800 s, ten digits, and the milliseconds take three more.
        input.precision(15);
        input << BSS::TIM::TimeZoneC(static_cast<uint8_t>(zone)).getTimeShift() << ' ' << first << ' ' << last << ' '
              << ShownOn(GBL::ConfigTimeInitPosDlgC::LINE_TIME) << ' '
              << ShownOn(GBL::ConfigTimeInitPosDlgC::LINE_DATE) << '\n';
    }
    // Written out by hand in index order, since the steps are uneven: half hours appear only at
    // some zones. Index 16 is "0:00" and index 18 "+2:00".
    const std::vector<std::string> texts = {"-13:00", "-12:00", "-11:00", "-10:00", "-9:00",  "-8:00",  "-7:00",
                                            "-6:00",  "-5:00",  "-4:30",  "-4:00",  "-3:30",  "-3:00",  "-2:30",
                                            "-2:00",  "-1:00",  "0:00",   "+1:00",  "+2:00",  "+2:30",  "+3:00",
                                            "+3:30",  "+4:00",  "+4:30",  "+5:00",  "+5:30",  "+6:00",  "+6:30",
                                            "+7:00",  "+8:00",  "+8:30",  "+9:00",  "+9:30",  "+10:00", "+10:30",
                                            "+11:00", "+12:00", "+13:00"};
    EXPECT_EQ(zones, texts);
    TestSupport::TempDir dir("timezone");
    const std::filesystem::path shown = dir / "shown.txt";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // tool reads it.
    std::ofstream(shown) << input.str();
    std::string output;
    ASSERT_TRUE(GblTest::runTool({"/usr/bin/python3", TestSupport::sourcePath("Common/surveybase/tests/time_zone_check.py").string()},
                                 shown, output))
        << "python3 with astropy (python3-astropy) is needed";
    std::istringstream verdicts(output);
    std::istringstream rows(input.str());
    // Verdicts and rows are read in step, one line each per zone; a verdict that is missing ends
    // the test, and a bad one is reported with its row.
    for (int zone = 0; zone < BSS::TIM::TimeZoneC::ZONE_COUNT; ++zone) {
        std::string verdict;
        std::string row;
        ASSERT_TRUE(std::getline(verdicts, verdict)) << "zone " << zone;
        std::getline(rows, row);
        EXPECT_EQ(verdict, "ok") << "zone " << texts[static_cast<std::size_t>(zone)] << ": " << row;
    }
}

TEST_F(ConfigTimeInitPosTest, ContStoresTheChosenZoneAndShiftF6Nothing)
{
    const CCF::ConfigSetProxyPtrT other = OtherSet("other.xfg");
    struct CaseT {
        const char* what;
        uint16_t leave;
        uint16_t stored;
    };
    // SHIFT+F6 reaches the page as the single key code F12. It comes first, so that the second
    // case, opening at "0:00" again, also shows that nothing was kept.
    const CaseT cases[] = {{"SHIFT+F6 after a change", GUI::KEY_F12, 16}, {"CONT", GUI::KEY_F1, 18}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        auto* screen = new GBL::ConfigTimeInitPosControllerC;
        screen->GetConfigModelC()->SetConfigSetProxy(other);
        OpenScreen(screen);
        EXPECT_EQ(ShownOn(GBL::ConfigTimeInitPosDlgC::LINE_ZONE), "0:00") << "a set without the item";
        // Two steps right from index 16 give 18, which only CONT may store.
        Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT, c.leave});
        EXPECT_FALSE(IsOpen());
        EXPECT_EQ(StoredZone(other), c.stored);
    }
    // Guards against a store that ignores the set given to the page and writes to the current one.
    EXPECT_EQ(StoredZone(), BSS::TIM::TimeZoneC::UTC_ZONE) << "the current set untouched";
    auto* screen = new GBL::ConfigTimeInitPosControllerC;
    screen->GetConfigModelC()->SetConfigSetProxy(other);
    OpenScreen(screen);
    EXPECT_EQ(ShownOn(GBL::ConfigTimeInitPosDlgC::LINE_ZONE), "+2:00") << "the stored zone shown again";
}

} // namespace GblConfigTimeInitPosTests
