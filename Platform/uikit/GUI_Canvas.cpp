/*
 * Paints into m_pixels, stored row by row, and keeps the drawn texts beside it in m_spans. Drawing
 * is limited by m_clip, which never reaches past the screen; Clear alone ignores it. Text adds a
 * span, FillRect cuts the characters it covers out of the spans, and lines and circles change
 * pixels only. TextRows and TextRow rebuild readable rows from the spans, and Present hands the
 * finished pixels over.
 */
#include "uikit/GUI_Canvas.h"

#include "uikit/GUI_Font.h"
#include "uikit/GUI_FrameBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace GUI {

RectT RectT::Intersect(const RectT& other) const
{
    // Rectangles that do not meet give an inverted result, which IsEmpty reports and in which
    // Contains finds no point: columns 0 to 10 and 20 to 30 give left 20, right 10.
    return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom)};
}

CanvasC::CanvasC() : m_pixels(WIDTH * HEIGHT, WHITE), m_clip{0, 0, WIDTH, HEIGHT} {}

void CanvasC::SetClip(const RectT& clip)
{
    // Cutting the clip to the screen here is what lets SetPixel, FillRect and Text index m_pixels
    // after testing the clip alone.
    m_clip = clip.Intersect({0, 0, WIDTH, HEIGHT});
}

void CanvasC::Clear(uint32_t color)
{
    m_pixels.assign(WIDTH * HEIGHT, color);
    m_spans.clear();
}

void CanvasC::SetPixel(int x, int y, uint32_t color)
{
    if (m_clip.Contains(x, y)) {
        m_pixels[static_cast<std::size_t>(y) * WIDTH + x] = color;
    }
}

uint32_t CanvasC::GetPixel(int x, int y) const
{
    // Tested against the screen, not the clip, so pixels outside the clip can still be read. The 0
    // for a point off the screen is the same value as BLACK.
    if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT) {
        return 0;
    }
    return m_pixels[static_cast<std::size_t>(y) * WIDTH + x];
}

void CanvasC::FillRect(const RectT& rect, uint32_t color)
{
    const RectT area = rect.Intersect(m_clip);
    if (area.IsEmpty()) {
        return;
    }
    for (int y = area.top; y < area.bottom; ++y) {
        std::fill_n(m_pixels.begin() + static_cast<std::ptrdiff_t>(y) * WIDTH + area.left, area.Width(), color);
    }
    // Gets the clipped area, so that characters outside the clip, whose pixels were not painted,
    // stay recorded.
    EraseSpans(area);
}

void CanvasC::FrameRect(const RectT& rect, uint32_t color)
{
    if (rect.IsEmpty()) {
        return;
    }
    // Right and bottom are exclusive, hence the -1: {0, 0, 10, 5} is framed on columns 0 and 9 and
    // rows 0 and 4.
    Line({rect.left, rect.top}, {rect.right - 1, rect.top}, color);
    Line({rect.left, rect.bottom - 1}, {rect.right - 1, rect.bottom - 1}, color);
    Line({rect.left, rect.top}, {rect.left, rect.bottom - 1}, color);
    Line({rect.right - 1, rect.top}, {rect.right - 1, rect.bottom - 1}, color);
}

void CanvasC::Line(PointT from, PointT to, uint32_t color)
{
    // Bresenham, every step one pixel.
    const int dx = std::abs(to.x - from.x), sx = from.x < to.x ? 1 : -1;
    const int dy = -std::abs(to.y - from.y), sy = from.y < to.y ? 1 : -1;
    // dy is kept negative, so one error term serves both axes. From (0,0) to (4,2) it starts at 4
    // - 2 = 2, and the pixels are (0,0), (1,1), (2,1), (3,2), (4,2).
    int error = dx + dy;
    for (int x = from.x, y = from.y;;) {
        SetPixel(x, y, color);
        if (x == to.x && y == to.y) {
            break;
        }
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void CanvasC::Circle(PointT centre, int radius, uint32_t color)
{
    if (radius < 0) {
        return;
    }
    // Midpoint circle, the eight octants at once.
    int x = radius, y = 0, error = 1 - radius;
    while (x >= y) {
        const PointT points[] = {{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
        for (const PointT& p : points) {
            SetPixel(centre.x + p.x, centre.y + p.y, color);
        }
        ++y;
        // A negative error keeps x for the next row, otherwise x moves in by one. Radius 2 starts
        // with error -1 and plots (2,0), then (2,1) with error 2, then x drops to 1 below y = 2
        // and the loop ends. Radius 0 plots the centre alone.
        if (error < 0) {
            error += 2 * y + 1;
        } else {
            --x;
            error += 2 * (y - x) + 1;
        }
    }
}

int CanvasC::TextWidth(std::u16string_view text)
{
    return static_cast<int>(text.size() * FontC::WIDTH);
}

int CanvasC::LineHeight()
{
    return static_cast<int>(FontC::Screen().Height());
}

int CanvasC::Text(int x, int y, std::u16string_view text, uint32_t color)
{
    const FontC& font = FontC::Screen();
    const int height = static_cast<int>(font.Height());
    const int cell = static_cast<int>(font.Width());
    int firstShown = -1;
    std::u16string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int left = x + static_cast<int>(i) * cell;
        const uint8_t* rows = font.Glyph(text[i]);
        bool visible = false;
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < cell; ++column) {
                const int px = left + column, py = y + row;
                if (!m_clip.Contains(px, py)) {
                    continue;
                }
                // Set for a cell pixel inside the clip whether or not the glyph inks it, so spaces
                // and partly clipped characters are recorded too. The clip is one rectangle, so
                // the recorded characters are neighbours and firstShown places them all.
                visible = true;
                // The highest bit of a glyph row is its leftmost pixel.
                if ((rows[row] & (0x80 >> column)) != 0) {
                    m_pixels[static_cast<std::size_t>(py) * WIDTH + px] = color;
                }
            }
        }
        if (visible) {
            if (firstShown < 0) {
                firstShown = left;
            }
            shown.push_back(text[i]);
        }
    }
    if (!shown.empty()) {
        m_spans.push_back({firstShown, y, std::move(shown)});
    }
    // The width of the whole text, clipped characters included, so a caller can place what follows
    // it.
    return TextWidth(text);
}

void CanvasC::EraseSpans(const RectT& rect)
{
    // A span counts as touched when its line of text overlaps the rectangle's rows, and it may
    // then fall into several pieces. With cells 8 wide, "ABCDE" at x 0 and a rectangle over
    // columns 16 to 24 leaves "AB" at 0 and "DE" at 24.
    const int height = LineHeight();
    std::vector<TextSpanT> kept;
    kept.reserve(m_spans.size());
    for (TextSpanT& span : m_spans) {
        if (span.y + height <= rect.top || span.y >= rect.bottom) {
            kept.push_back(std::move(span));
            continue;
        }
        // Characters whose cell the rectangle touches are gone.
        std::u16string piece;
        int pieceX = 0;
        for (std::size_t i = 0; i < span.text.size(); ++i) {
            const int left = span.x + static_cast<int>(i) * static_cast<int>(FontC::WIDTH);
            const bool covered = left < rect.right && left + static_cast<int>(FontC::WIDTH) > rect.left;
            if (covered) {
                if (!piece.empty()) {
                    kept.push_back({pieceX, span.y, std::move(piece)});
                    // A moved-from string has no guaranteed content; it must be empty for the next
                    // piece to set its own pieceX.
                    piece.clear();
                }
                continue;
            }
            if (piece.empty()) {
                pieceX = left;
            }
            piece.push_back(span.text[i]);
        }
        if (!piece.empty()) {
            kept.push_back({pieceX, span.y, std::move(piece)});
        }
    }
    m_spans = std::move(kept);
}

std::vector<std::u16string> CanvasC::TextRows(int top, int bottom) const
{
    // The map's order by y makes the rows come out from top to bottom.
    std::map<int, std::vector<const TextSpanT*>> rows;
    for (const TextSpanT& span : m_spans) {
        if (span.y >= top && span.y < bottom) {
            rows[span.y].push_back(&span);
        }
    }
    std::vector<std::u16string> result;
    for (auto& [y, spans] : rows) {
        std::sort(spans.begin(), spans.end(), [](const TextSpanT* a, const TextSpanT* b) { return a->x < b->x; });
        std::u16string row;
        for (const TextSpanT* span : spans) {
            // Half a cell is added to round to the nearest column: with cells 8 wide, x 11 gives
            // column 1 and x 13 gives column 2. A text whose column is already taken is appended
            // directly behind the row so far.
            const std::size_t column =
                static_cast<std::size_t>(std::max(0, (span->x + static_cast<int>(FontC::WIDTH) / 2) / static_cast<int>(FontC::WIDTH)));
            if (row.size() < column) {
                row.append(column - row.size(), u' ');
            }
            row += span->text;
        }
        while (!row.empty() && row.back() == u' ') {
            row.pop_back();
        }
        result.push_back(std::move(row));
    }
    return result;
}

std::u16string CanvasC::TextRow(int top, int bottom) const
{
    std::u16string joined;
    for (const std::u16string& row : TextRows(top, bottom)) {
        if (!joined.empty()) {
            joined += u' ';
        }
        joined += row;
    }
    return joined;
}

void CanvasC::Present(FrameBufferC& target) const
{
    // The canvas is always the screen's size, the one size the frame
    // buffer takes.
    (void)target.assign(m_pixels);
}

} // namespace GUI
