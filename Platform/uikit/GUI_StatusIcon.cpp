/*
 * Turns a 16-bit state word into a small picture on the canvas. Paint picks a painter by icon
 * number, and that painter masks fields out of the word and stamps bitmaps or filled blocks
 * through a PainterC, which adds the icon's corner and colour. Offsets inside the painters are
 * relative to that corner and laid out by hand for a cell of WIDTH by HEIGHT, so a bitmap that
 * changes size needs its offsets checked too. Nothing is kept between calls.
 */
#include "uikit/GUI_StatusIcon.h"

#include <cstddef>
#include <string_view>

namespace GUI {

namespace {

// One-bit pictures, one string per row, '#' for a set pixel.

constexpr std::string_view RING[] = {
    "    ######    ", "  ##      ##  ", " #          # ", "#            #", "#            #", "#            #",
    "#            #", "#            #", "#            #", " #          # ", "  ##      ##  ", "    ######    ",
};
constexpr std::string_view DOT[] = {"##", "##", "##", "##"};
constexpr std::string_view BAR[] = {"########", "########"};
constexpr std::string_view CROSS[] = {"   ##   ", "   ##   ", "########", "########", "   ##   ", "   ##   "};
constexpr std::string_view SATELLITE[] = {"##  ##", "##  ##", " #### ", " #### ", "##  ##", "##  ##"};
constexpr std::string_view UNDERLINE[] = {"######"};
constexpr std::string_view CORNER[] = {"##", "##"};
constexpr std::string_view DASH[] = {"######"};
constexpr std::string_view ARROW_DOWN[] = {"  ##  ", "  ##  ", "  ##  ", "######", " #### ", "  ##  "};
constexpr std::string_view ARROW_DOWN_HOLLOW[] = {"  ##  ", "  ##  ", "  ##  ", "######", " #  # ", "  ##  "};
constexpr std::string_view ARROW_UP[] = {"  ##  ", " #### ", "######", "  ##  ", "  ##  ", "  ##  "};
constexpr std::string_view ARROW_UP_HOLLOW[] = {"  ##  ", " #  # ", "######", "  ##  ", "  ##  ", "  ##  "};
constexpr std::string_view STEP[] = {"#"};
constexpr std::string_view BRIDGE[] = {"#", "#", "#", "#", "#", "#"};
constexpr std::string_view DEVICES[5][5] = {
    {"#   #", " # # ", "  #  ", "  #  ", "  #  "}, // 1
    {"#####", "#   #", "#   #", "#   #", "#####"}, // 2
    {"  #  ", " ### ", "#####", " ### ", "  #  "}, // 3
    {"#####", "#####", "#####", "#####", "#####"}, // 4
    {"# # #", " # # ", "# # #", " # # ", "# # #"}, // 5
};
constexpr std::string_view TRIPOD[] = {"  ##  ", "  ##  ", " #  # ", " #  # ", "#    #", "#    #"};
constexpr std::string_view MOVING[] = {"   #  ", "    # ", "######", "    # ", "   #  "};
constexpr std::string_view BATTERY[] = {
    " #### ", "######", "#    #", "#    #", "#    #", "#    #",
    "#    #", "#    #", "#    #", "#    #", "#    #", "######",
};
// Digits three pixels wide and five high.
constexpr std::string_view DIGITS[10][5] = {
    {"###", "# #", "# #", "# #", "###"}, {" # ", "## ", " # ", " # ", "###"}, {"###", "  #", "###", "#  ", "###"},
    {"###", "  #", "###", "  #", "###"}, {"# #", "# #", "###", "  #", "  #"}, {"###", "#  ", "###", "  #", "###"},
    {"###", "#  ", "###", "# #", "###"}, {"###", "  #", "  #", "  #", "  #"}, {"###", "# #", "###", "# #", "###"},
    {"###", "# #", "###", "  #", "###"},
};

// Holds the canvas by reference and lives only for one Paint call, so the painters need no
// coordinates or colour of their own.
class PainterC {
public:
    PainterC(CanvasC& canvas, int x, int y, uint32_t color) : m_canvas(canvas), m_x(x), m_y(y), m_color(color) {}

    template <std::size_t ROWS>
    void Put(const std::string_view (&bitmap)[ROWS], int dx, int dy) const
    {
        int row = 0;
        // The row count comes from the array's type and the width from each string. Blanks are
        // skipped, not painted, so pictures can be laid over one another and the background shows
        // through.
        for (std::string_view line : bitmap) {
            for (std::size_t column = 0; column < line.size(); ++column) {
                if (line[column] == '#') {
                    m_canvas.SetPixel(m_x + dx + static_cast<int>(column), m_y + dy + row, m_color);
                }
            }
            ++row;
        }
    }
    // A filled block of `height` rows inside a bitmap's frame.
    void Fill(int dx, int dy, int width, int height) const
    {
        m_canvas.FillRect({m_x + dx, m_y + dy, m_x + dx + width, m_y + dy + height}, m_color);
    }
    // One or two digits, the last ending before column `right`.
    void Number(unsigned value, int right, int dy) const
    {
        // Caps at two digits. With right = 14, 42 puts the 2 in columns 11 to 13 and the 4 in
        // columns 7 to 9, leaving column 10 blank; 7 draws one digit, and 120 becomes 99.
        value = value > 99 ? 99 : value;
        Put(DIGITS[value % 10], right - 3, dy);
        if (value >= 10) {
            Put(DIGITS[value / 10], right - 7, dy);
        }
    }

private:
    CanvasC& m_canvas;
    int m_x;
    int m_y;
    uint32_t m_color;
};

void paintPosition(const PainterC& paint, unsigned short word)
{
    paint.Put(RING, 0, 0);
    switch (word & 0x0F) {
    case 1:
        paint.Put(DOT, 6, 4);
        break;
    case 2:
        paint.Put(BAR, 3, 5);
        break;
    case 3:
        paint.Put(CROSS, 3, 3);
        break;
    case 4:
        // Columns 2 to 11 and rows 2 to 9: the widest block that the ring's rows 2 and 9 leave
        // free between their pixels in columns 1 and 12.
        paint.Fill(2, 2, 10, 8);
        break;
    default:
        break;
    }
}

void paintSatellites(const PainterC& paint, unsigned short word)
{
    paint.Put(SATELLITE, 0, 0);
    if ((word & 0x80) != 0) {
        // Row 8, columns 0 to 5: below the satellite and left of the tens digit, which starts at
        // column 7.
        paint.Put(UNDERLINE, 0, 8);
    }
    if ((word & 0x100) != 0) {
        paint.Put(CORNER, 12, 0);
    }
    // Seven bits reach 127, so the cap in Number matters here.
    paint.Number(word & 0x7F, StatusIconC::WIDTH, 7);
}

void paintL1L2(const PainterC& paint, unsigned short word)
{
    // Each line appears only with its own flag; its count is ignored otherwise, while a flagged
    // count of 0 still shows as 0. Rows 0 to 4 and 6 to 10 keep the two lines apart.
    if ((word & 0x100) != 0) {
        paint.Put(DIGITS[1], 0, 0);
        paint.Number(word & 0x0F, StatusIconC::WIDTH, 0);
    }
    if ((word & 0x200) != 0) {
        paint.Put(DIGITS[2], 0, 6);
        paint.Number((word >> 4) & 0x0F, StatusIconC::WIDTH, 6);
    }
}

void paintLink(const PainterC& paint, unsigned short word)
{
    // The fields are independent. Word 0x2113 gives link kind 1 (solid down arrow), device 3 (the
    // third picture), the bridge bar and two steps, at columns 4 and 7. Kinds 5 to 7 draw no link
    // mark, but the rest still appears.
    switch ((word >> 8) & 0x07) {
    case 0:
        paint.Put(DASH, 0, 3);
        break;
    case 1:
        paint.Put(ARROW_DOWN, 0, 0);
        break;
    case 2:
        paint.Put(ARROW_DOWN_HOLLOW, 0, 0);
        break;
    case 3:
        paint.Put(ARROW_UP, 0, 0);
        break;
    case 4:
        paint.Put(ARROW_UP_HOLLOW, 0, 0);
        break;
    default:
        break;
    }
    const unsigned device = word & 0x0F;
    // The range check comes before the subtraction because device is unsigned: 0 - 1 would wrap to
    // a huge index.
    if (device >= 1 && device <= 5) {
        paint.Put(DEVICES[device - 1], 7, 0);
    }
    if ((word & 0x10) != 0) {
        paint.Put(BRIDGE, 13, 0);
    }
    if ((word & 0x800) != 0) {
        paint.Put(CORNER, 0, 7);
    }
    const unsigned steps = (word >> 12) & 0x07;
    // The field can hold up to 7, but the fourth mark already sits in column 13, the last one of
    // the cell.
    for (unsigned step = 0; step < steps && step < 4; ++step) {
        paint.Put(STEP, 4 + 3 * static_cast<int>(step), 10);
    }
}

void paintMotion(const PainterC& paint, unsigned short word)
{
    switch (word & 0x0F) {
    case 1:
        paint.Put(TRIPOD, 0, 2);
        break;
    case 2:
        paint.Put(MOVING, 0, 3);
        break;
    default:
        break;
    }
    // Tested apart from the low bits, so the dot also appears with neither tripod nor arrow.
    if ((word & 0x1000) != 0) {
        paint.Put(DOT, 10, 8);
    }
}

void paintBatteries(const PainterC& paint, unsigned short word)
{
    const bool secondOnly = (word & 0x100) != 0;
    const bool both = (word & 0x200) != 0;
    const auto battery = [&](unsigned fifths, int dx) {
        paint.Put(BATTERY, dx, 0);
        fifths = fifths > 5 ? 5 : fifths;
        // Integer division rounds down: 3 fifths give 27 / 5 = 5 rows, filled from row 6 to row
        // 10, just above the bottom edge in row 11. 5 fifths fill all nine rows, and larger values
        // are cut to 5 first.
        const int rows = static_cast<int>(fifths) * 9 / 5; // of the nine inside
        paint.Fill(dx + 1, 11 - rows, 4, rows);
    };
    // Bit 0x100 wins over 0x200 when both are set: the first battery is left out. Word 0x0253
    // draws both, the first with 3 fifths and the second, from column 8, with 5.
    if (!secondOnly) {
        battery(word & 0x0F, 0);
    }
    if (secondOnly || both) {
        battery((word >> 4) & 0x0F, 8);
    }
}

} // namespace

void StatusIconC::Paint(CanvasC& canvas, int x, int y, unsigned short icon, unsigned short word, uint32_t color)
{
    // Without this test a zero word would still draw an empty ring, a satellite with count 0, a
    // dash or an empty battery. The empty ring therefore needs some higher bit set.
    if (word == 0) {
        return;
    }
    const PainterC paint(canvas, x, y, color);
    switch (icon) {
    case 0:
        paintPosition(paint, word);
        break;
    case 1:
        paintSatellites(paint, word);
        break;
    case 2:
        paintL1L2(paint, word);
        break;
    case 3:
        paintLink(paint, word);
        break;
    case 4:
        paintMotion(paint, word);
        break;
    case 8:
        paintBatteries(paint, word);
        break;
    default:
        break;
    }
}

} // namespace GUI
