// The framework's satellite status screen over a model the test fills: the
// list follows the tracked satellites as they come and go, refreshed in
// place each second, and only the shown page is written.
#include "appframe/ABL_GPSSatellite.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AblSatelliteScreenTests {

// Runs the satellite status screen headless on simulated time. A test sets `satellites` on the
// screen; at the next refresh FillSatelliteStatus passes the number to the model, and the test
// reads the rows back from the drawn lines. The model also counts the requests for its summary
// text, which tells whether the summary page was written. A new number therefore shows only after
// a Tick.
class CountingSatModelC : public ABL::GPSSatModelC {
public:
    // Satellites 1 to `count` tracked by the rover, placed at 30 degrees.
    void Track(unsigned count)
    {
        // Both arrays are emptied first, so that going from 5 satellites to 2 leaves none of the
        // old ones behind. `count` is not checked against their size.
        m_satellites = {};
        m_order = {};
        for (unsigned i = 0; i < count; ++i) {
            m_satellites[i].flags = FLAG_ROVER_TRACKED | FLAG_POSITION_KNOWN;
            m_satellites[i].elevation = 0.5236f;
            // The order holds satellite numbers, which start at 1, while the array index starts at
            // 0. A count of 3 gives 1, 2, 3 and leaves the rest 0.
            m_order[i] = static_cast<uint8_t>(i + 1);
        }
    }
    bool GetElevationMask(double* radians) override
    {
        *radians = 0.0;
        return true;
    }
    // Each call counts as one writing of the summary page. The number is made as a single
    // character, '0' + 4 giving '4', so `tracked` must stay between 0 and 9.
    StringC GetSummaryText() override
    {
        ++summaries;
        return StringC(u"Tracked: " + std::u16string(1, static_cast<char16_t>(u'0' + tracked)));
    }

    int summaries = 0;
    unsigned tracked = 0;
};

class TestSatelliteScreenC : public ABL::GPSSatelliteControllerC {
public:
    TestSatelliteScreenC() : ABL::GPSSatelliteControllerC(new CountingSatModelC) {}
    // The cast holds because the constructor above hands the base a CountingSatModelC.
    CountingSatModelC& Model() { return *static_cast<CountingSatModelC*>(GetSatModel()); }
    unsigned satellites = 0;

protected:
    bool FillSatelliteStatus() override
    {
        Model().Track(satellites);
        Model().tracked = satellites;
        return true;
    }
};

class SatelliteScreenTest : public ScreenTest::HeadlessScreen {
protected:
    TestSatelliteScreenC* Open()
    {
        auto* screen = new TestSatelliteScreenC;
        auto* app = new GUI::SingleControllerAppC;
        EXPECT_TRUE(app->SetController(screen));
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        // Runs the work still queued from the activation, so that the test starts with the screen
        // in place.
        GUI::PresentationLoopC::ProcessPending();
        return screen;
    }
    // The list rows shown: those that start with a satellite number.
    static std::vector<int> ShownSatellites()
    {
        std::vector<int> numbers;
        for (const std::string& line : ScreenTest::Utf8(Screen().lines)) {
            const std::size_t first = line.find_first_not_of(' ');
            // A row counts if its first character after the blanks is a digit and it does not
            // contain "Elev". The cast is needed because isdigit is undefined for negative values,
            // which bytes of UTF-8 text can have as plain char.
            if (first != std::string::npos && std::isdigit(static_cast<unsigned char>(line[first])) != 0 &&
                line.find("Elev") == std::string::npos) {
                // stoi stops at the first character that is not a digit, so only the leading
                // number is taken.
                numbers.push_back(std::stoi(line.substr(first)));
            }
        }
        return numbers;
    }
    static void Tick() { GUI::PresentationLoopC::AdvanceTime(1000); }
};

TEST_F(SatelliteScreenTest, TheListFollowsTheSatellitesAsTheyComeAndGo)
{
    TestSatelliteScreenC* screen = Open();
    screen->satellites = 3;
    Tick();
    EXPECT_EQ(ShownSatellites(), (std::vector<int>{1, 2, 3})) << Screen().Dump();
    screen->satellites = 5;
    Tick();
    EXPECT_EQ(ShownSatellites(), (std::vector<int>{1, 2, 3, 4, 5})) << Screen().Dump();
    // With fewer satellites than before, the rows of 3, 4 and 5 must disappear, not just stop
    // being refreshed.
    screen->satellites = 2;
    Tick();
    EXPECT_EQ(ShownSatellites(), (std::vector<int>{1, 2})) << Screen().Dump();
    screen->satellites = 0;
    Tick();
    EXPECT_TRUE(ShownSatellites().empty()) << Screen().Dump();
}

TEST_F(SatelliteScreenTest, OnlyTheShownPageIsWrittenAndAChosenTabIsWrittenAtOnce)
{
    TestSatelliteScreenC* screen = Open();
    screen->satellites = 4;
    for (int i = 0; i < 3; ++i) {
        Tick();
    }
    EXPECT_EQ(screen->Model().summaries, 0) << "the summary is not shown";

    Press({GUI::KEY_CURSOR_RIGHT});
    // No Tick lies between the key and this check: choosing the tab writes the page by itself,
    // with the 4 satellites of the last refresh.
    EXPECT_EQ(screen->Model().summaries, 1);
    EXPECT_NE(Screen().Dump().find("Tracked: 4"), std::string::npos) << Screen().Dump();
    screen->satellites = 6;
    Tick();
    // One second adds exactly one writing, from 1 to 2.
    EXPECT_EQ(screen->Model().summaries, 2);
    EXPECT_NE(Screen().Dump().find("Tracked: 6"), std::string::npos) << Screen().Dump();

    // Back on the list: the list is written at once, the summary no more.
    Press({GUI::KEY_CURSOR_LEFT});
    EXPECT_EQ(ShownSatellites(), (std::vector<int>{1, 2, 3, 4, 5, 6})) << Screen().Dump();
    Tick();
    // The count stays at 2 although another second passed, because the list is shown again.
    EXPECT_EQ(screen->Model().summaries, 2);
}

} // namespace AblSatelliteScreenTests
