// The status icons' pictures: every state its own picture inside the icon's
// box, nothing for a zero word, and the pictures of two words as drawn;
// choosing an icon by touching it.
#include "ScreenFixture.h"

#include "uikit/GUI_Canvas.h"
#include "uikit/GUI_GuiHost.h"
#include "uikit/GUI_StatusIcon.h"
#include "utilkit/UTL_Command.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using GUI::CanvasC;
using GUI::StatusIconC;

// The icon is painted away from the canvas's left and top edges, so the margin read from LEFT - 1
// and TOP - 1 still lies on the canvas, and a stroke that leaves the box on those sides is seen
// instead of being clipped.
constexpr int LEFT = 100;
constexpr int TOP = 50;

// The picture as rows of '#' and ' ', with a one-pixel margin all round.
std::vector<std::string> Picture(unsigned short icon, unsigned short word)
{
    // Each call paints on a canvas of its own, cleared to white first, so no picture can contain
    // pixels of an earlier one and two pictures can be compared directly.
    CanvasC canvas;
    canvas.Clear(CanvasC::WHITE);
    StatusIconC::Paint(canvas, LEFT, TOP, icon, word, CanvasC::BLACK);
    std::vector<std::string> rows;
    // Both loops run one pixel past the box on either side. With a height of 12, y goes from 49 to
    // 62, which gives 14 rows; with a width of 14 each row has 16 characters.
    for (int y = TOP - 1; y <= TOP + StatusIconC::HEIGHT; ++y) {
        std::string row;
        for (int x = LEFT - 1; x <= LEFT + StatusIconC::WIDTH; ++x) {
            row.push_back(canvas.GetPixel(x, y) == CanvasC::BLACK ? '#' : ' ');
        }
        rows.push_back(row);
    }
    // Nothing outside the margin either.
    int outside = 0;
    for (int y = 0; y < CanvasC::HEIGHT; ++y) {
        for (int x = 0; x < CanvasC::WIDTH; ++x) {
            const bool inBox = x >= LEFT && x < LEFT + StatusIconC::WIDTH && y >= TOP && y < TOP + StatusIconC::HEIGHT;
            // The margin counts as outside here, since inBox covers the bare box. The && binds
            // tighter than the ?:, so a black pixel outside the box adds 1 and every other pixel
            // adds 0.
            outside += !inBox && canvas.GetPixel(x, y) == CanvasC::BLACK ? 1 : 0;
        }
    }
    // A stray pixel is reported without ending the call, so the caller still gets its rows. The
    // icon is printed before std::hex takes effect and stays decimal.
    EXPECT_EQ(outside, 0) << "icon " << icon << " word " << std::hex << word;
    return rows;
}

TEST(StatusIcon, EveryStateHasItsOwnPictureInsideTheIconsBox)
{
    struct IconStatesT {
        unsigned short icon;
        std::vector<unsigned short> words;
    };
    // Every word here is non-zero, because a zero word is the blank case checked further down. The
    // words of icons 0 to 4 all carry 0x8000, those of icon 8 do not, so a new row has to follow
    // the pattern of its own icon.
    const IconStatesT table[] = {
        {0, {0x8000, 0x8001, 0x8002, 0x8003, 0x8004}},
        {1, {0x8000, 0x8001, 0x8009, 0x800C, 0x8063, 0x808C, 0x810C}},
        {2, {0x8000, 0x8105, 0x82A0, 0x83A5, 0x83FF, 0x8100, 0x8200}},
        {3, {0x8000, 0x8010, 0x8101, 0x8201, 0x8102, 0x8103, 0x8104, 0x8105, 0x8301, 0x8401, 0x8901, 0x8801, 0x9101, 0xA101,
             0xB101, 0xC101, 0xC111}},
        {4, {0x8001, 0x8002, 0x9001, 0x9002}},
        {8, {0x0000 + 0x03, 0x0005, 0x0135, 0x0213, 0x0200, 0x0255, 0x0010}},
    };
    for (const IconStatesT& states : table) {
        // The set starts empty for each icon: only the states of one icon must differ from each
        // other, while two icons may look alike.
        std::set<std::vector<std::string>> seen;
        for (unsigned short word : states.words) {
            const std::vector<std::string> picture = Picture(states.icon, word);
            // insert() gives false in second when an equal picture is already in the set, so the
            // message names the later of the two words.
            EXPECT_TRUE(seen.insert(picture).second)
                << "icon " << states.icon << ": word " << std::hex << word << " looks like an earlier one";
            // The first and last rows are the margin above and below the box and are compared as a
            // whole; the loop over the rows checks the margin's left and right columns.
            const std::vector<std::string> margin{picture.front(), picture.back()};
            for (const std::string& row : picture) {
                EXPECT_EQ(row.front(), ' ');
                EXPECT_EQ(row.back(), ' ');
            }
            EXPECT_EQ(margin, (std::vector<std::string>(2, std::string(StatusIconC::WIDTH + 2, ' '))));
        }
    }
    const std::vector<std::string> blank(StatusIconC::HEIGHT + 2, std::string(StatusIconC::WIDTH + 2, ' '));
    for (unsigned short icon : {0, 1, 2, 3, 4, 8}) {
        EXPECT_EQ(Picture(icon, 0), blank) << "a zero word shows nothing, icon " << icon;
    }
    EXPECT_EQ(Picture(5, 0x8001), blank) << "icons without pictures";

    // The online bit only adds its corner mark to the link's picture.
    std::vector<std::string> online = Picture(3, 0x8901);
    // The two words differ in the bit 0x0800 alone, so each pixel that differs comes from that
    // bit.
    const std::vector<std::string> offline = Picture(3, 0x8101);
    int added = 0;
    for (std::size_t row = 0; row < online.size(); ++row) {
        for (std::size_t column = 0; column < online[row].size(); ++column) {
            if (online[row][column] != offline[row][column]) {
                // A differing pixel must have been blank before, which makes it an added one; a
                // mark that erased part of the link's picture would fail here even if the total
                // came to 4.
                EXPECT_EQ(offline[row][column], ' ');
                ++added;
            }
        }
    }
    EXPECT_EQ(added, 4);
}

// Compares whole pictures, margin included, so moving one pixel of a digit or a frame fails the
// test. In 0x808C the low digit C is the 12, drawn as digits at the lower right. In 0x0213 the
// last two digits are the fifths: 3 for the left battery and 1 for the right. A fifth is two pixel
// rows, so the left one ends in six solid rows and the right one in two.
TEST(StatusIcon, SatellitesAndBatteriesAsDrawn)
{
    // 12 satellites in tracking mode 1 (counts above 99 show 99).
    EXPECT_EQ(Picture(1, 0x808C), (std::vector<std::string>{
                                      "                ",
                                      " ##  ##         ",
                                      " ##  ##         ",
                                      "  ####          ",
                                      "  ####          ",
                                      " ##  ##         ",
                                      " ##  ##         ",
                                      "                ",
                                      "         #  ### ",
                                      " ###### ##    # ",
                                      "         #  ### ",
                                      "         #  #   ",
                                      "        ### ### ",
                                      "                ",
                                  }));
    // Both batteries present, at 78 % and 35 % (three fifths and one).
    EXPECT_EQ(Picture(8, 0x0213), (std::vector<std::string>{
                                      "                ",
                                      "  ####    ####  ",
                                      " ######  ###### ",
                                      " #    #  #    # ",
                                      " #    #  #    # ",
                                      " #    #  #    # ",
                                      " #    #  #    # ",
                                      " ######  #    # ",
                                      " ######  #    # ",
                                      " ######  #    # ",
                                      " ######  #    # ",
                                      " ######  ###### ",
                                      " ######  ###### ",
                                      "                ",
                                  }));
}

} // namespace

namespace {

using namespace ScreenTest;

// Counts its runs in a variable of the test that created it. The command keeps a reference to that
// variable, so it may run only while the test's counter exists.
struct CountingCommand : UTL::CommandI {
    explicit CountingCommand(int& runs) : UTL::CommandI(0, 0, 0), m_runs(runs) {}
    long Execute() override
    {
        ++m_runs;
        return 0;
    }
    int& m_runs;
};

// A modal box that draws nothing and ignores its keys, so that being on the desktop is all it
// contributes to the test.
struct SilentBox : GUI::ModalWindowI {
    void PaintModal(GUI::CanvasC&, const GUI::RectT&) override {}
    void HandleModalKey(uint16_t) override {}
    StringC ModalKeyLabel(int) const override { return {}; }
    void AbortModal() override {}
};

using StatusIconTouch = HeadlessScreen;

// A touch on the screen, as the host hands it over: on a shown icon's cell
// of the title bar it runs that icon's command, on the presentation task.
TEST_F(StatusIconTouch, TouchingAShownIconRunsItsCommand)
{
    GUI::DesktopC* desktop = GUI::DesktopC::Instance();
    int satelliteRuns = 0;
    int batteryRuns = 0;
    desktop->SetCommand(1, new CountingCommand(satelliteRuns));
    desktop->SetCommand(8, new CountingCommand(batteryRuns));
    desktop->IconStatusSet(1, 0x800C);
    desktop->IconStatusSet(8, 0x0213);
    // Cells right to left: 8, 4, 3, 2, 1, 0.
    const auto cellX = [](int cell) { return GUI::CanvasC::WIDTH - GUI::DesktopC::ICON_CELL * cell + 8; };
    // Packs the point as the window message carries it, y in the upper 16 bits and x in the lower
    // ones: (40, 8) becomes 0x00080028.
    const auto touch = [](int x, int y) {
        EXPECT_EQ(GUI::GuiWndProc({GUI::WndMessageKindT::MouseDown, 0, (y << 16) | x}), GUI::WNDPROC_HANDLED);
        // The message only hands the touch over; the command runs when the pending work is
        // processed, so this has to come before the counters are read.
        GUI::PresentationLoopC::ProcessPending();
    };

    struct CaseT {
        int x;
        int y;
        int satellite;
        int battery;
        const char* what;
    };
    // The expected counts are running totals, as the counters are not reset between touches. The
    // first touch brings the satellites to 1, the second the batteries to 1, and the others must
    // leave both alone. TITLE_HEIGHT is the first row below the title bar.
    const CaseT cases[] = {
        {cellX(5), 8, 1, 0, "the satellites' cell"},
        {cellX(1), 2, 1, 1, "the batteries' cell"},
        {cellX(5), GUI::DesktopC::TITLE_HEIGHT, 1, 1, "below the title bar"},
        {cellX(6), 8, 1, 1, "icon 0 shows nothing"},
        {cellX(2), 8, 1, 1, "icon 4 shows nothing"},
        {40, 8, 1, 1, "the title"},
    };
    for (const CaseT& c : cases) {
        touch(c.x, c.y);
        EXPECT_EQ(satelliteRuns, c.satellite) << c.what;
        EXPECT_EQ(batteryRuns, c.battery) << c.what;
    }

    // Icon 0 had no picture in the table above; now it has one but still no command, so Touch must
    // answer that it did not take the point.
    desktop->IconStatusSet(0, 0x8001);
    EXPECT_FALSE(desktop->Touch(cellX(6), 8)) << "shown, but without a command";
    // The box lives on the stack while the desktop holds a pointer to it, so it has to be popped
    // before the test ends.
    SilentBox box;
    desktop->PushModal(&box);
    touch(cellX(5), 8);
    EXPECT_EQ(satelliteRuns, 1) << "a modal box takes the screen";
    desktop->PopModal(&box);
    touch(cellX(5), 8);
    EXPECT_EQ(satelliteRuns, 2);
    // This setting is shared by the whole program. It is switched on again below, which also shows
    // that the icons answer once more.
    GUI::SettingsC::SetTouchScreenOn(false);
    touch(cellX(5), 8);
    EXPECT_EQ(satelliteRuns, 2) << "the touch screen is switched off";
    GUI::SettingsC::SetTouchScreenOn(true);
    touch(cellX(5), 8);
    EXPECT_EQ(satelliteRuns, 3);
}

} // namespace
