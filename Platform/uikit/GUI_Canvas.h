#pragma once
// Drawing on the 320x240 screen. The screen is painted into a canvas in
// memory and then presented to the frame buffer in one step, so the host
// never shows half a screen.
//
// Besides pixels the canvas keeps every text it drew with its position (the
// screen as text, for tests and scripts): painting over a text removes the
// covered characters from it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace GUI {

class FrameBufferC;

struct PointT {
    int x = 0;
    int y = 0;
};

// Right and bottom are outside the rectangle.
struct RectT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    RectT Intersect(const RectT& other) const;
};

class CanvasC {
public:
    static constexpr int WIDTH = 320;
    static constexpr int HEIGHT = 240;
    static constexpr uint32_t BLACK = 0x000000;
    static constexpr uint32_t WHITE = 0xFFFFFF;
    static constexpr uint32_t GRAY = 0x808080;

    struct TextSpanT {
        int x;
        int y;
        std::u16string text;
    };

    CanvasC();

    // Drawing stays inside the clip rectangle (the whole screen at first).
    void SetClip(const RectT& clip);
    const RectT& GetClip() const { return m_clip; }

    void Clear(uint32_t color);
    void FillRect(const RectT& rect, uint32_t color);
    void FrameRect(const RectT& rect, uint32_t color);
    void Line(PointT from, PointT to, uint32_t color);
    void Circle(PointT centre, int radius, uint32_t color);
    void SetPixel(int x, int y, uint32_t color);
    // Draws the text with its top left corner at (x, y) on the background
    // as it is; answers the width drawn.
    int Text(int x, int y, std::u16string_view text, uint32_t color);
    static int TextWidth(std::u16string_view text);
    static int LineHeight();

    uint32_t GetPixel(int x, int y) const;
    const std::vector<TextSpanT>& Spans() const { return m_spans; }
    // The texts whose top lies in [top, bottom), one string per text row,
    // each text placed at the character column of its position.
    std::vector<std::u16string> TextRows(int top, int bottom) const;
    std::u16string TextRow(int top, int bottom) const;

    void Present(FrameBufferC& target) const;

private:
    void EraseSpans(const RectT& rect);

    std::vector<uint32_t> m_pixels;
    std::vector<TextSpanT> m_spans;
    RectT m_clip;
};

} // namespace GUI
