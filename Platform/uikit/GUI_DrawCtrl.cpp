/*
 * Draws in coordinates relative to the control. Paint lends a canvas and an area for the length of
 * one Draw call; the primitives add the area's top left corner and pass the shape on, and do
 * nothing while no canvas is lent. Repaints wanted at other times go through the desktop.
 */
#include "uikit/GUI_DrawCtrl.h"

#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/RSC_Bitmap.h"

#include <string_view>

namespace GUI {

uint32_t ColorT::Rgb() const
{
    static constexpr uint32_t palette[16] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };
    // The mask keeps the index within 0 to 15: 0x1C picks entry 12.
    return palette[ucColor & 0x0F];
}

DrawCtrlC::DrawCtrlC()
{
    (void)SetCtrlState(CS_FocusUnable); // a valid state: never refused
}

void DrawCtrlC::BeginDraw()
{
    ++m_hold;
}

void DrawCtrlC::EndDraw()
{
    // Pairs nest, so after two BeginDraw calls the second EndDraw repaints. One without a
    // BeginDraw leaves the count at 0.
    if (m_hold > 0 && --m_hold == 0) {
        DesktopC::Instance()->Invalidate();
    }
}

void DrawCtrlC::Clear()
{
    if (m_canvas != nullptr) {
        m_canvas->FillRect(m_area, CanvasC::WHITE);
    } else {
        DesktopC::Instance()->Invalidate();
    }
}

int DrawCtrlC::GetHeight() const
{
    RectT area;
    GetSize(area);
    return area.Height() > 0 ? area.Height() : DesktopC::BODY_HEIGHT / 2;
}

void DrawCtrlC::Line(int x1, int y1, int x2, int y2, const ColorT& color)
{
    if (m_canvas != nullptr) {
        m_canvas->Line({m_area.left + x1, m_area.top + y1}, {m_area.left + x2, m_area.top + y2}, color.Rgb());
    }
}

void DrawCtrlC::Circle(int x, int y, int radius, const ColorT& color)
{
    if (m_canvas != nullptr) {
        m_canvas->Circle({m_area.left + x, m_area.top + y}, radius, color.Rgb());
    }
}

void DrawCtrlC::Rectangle(int left, int top, int right, int bottom, const ColorT& color)
{
    if (m_canvas != nullptr) {
        m_canvas->FrameRect({m_area.left + left, m_area.top + top, m_area.left + right, m_area.top + bottom}, color.Rgb());
    }
}

void DrawCtrlC::Text(int x, int y, const StringC& text, int, const ColorT& color, int width)
{
    if (m_canvas == nullptr) {
        return;
    }
    std::u16string_view shown = text.View();
    if (width >= 0) {
        // The pixel width is cut to whole characters: at 8 pixels each, a width of 50 shows 6.
        shown = shown.substr(0, static_cast<std::size_t>(width / TextCtrlC::GetMaxCharacterWidth(0)));
    }
    m_canvas->Text(m_area.left + x, m_area.top + y, shown, color.Rgb());
}

void DrawCtrlC::Bitmap(int x, int y, unsigned short index, bool frame)
{
    if (m_canvas == nullptr) {
        return;
    }
    const int width = RSC::BitmapManagerC::GetWidth(index), height = RSC::BitmapManagerC::GetHeight(index);
    const RectT box{m_area.left + x, m_area.top + y, m_area.left + x + width, m_area.top + y + height};
    if (frame) {
        m_canvas->FrameRect(box, CanvasC::BLACK);
    }
    // Right and bottom lie just outside the box, hence the -1 that ends the diagonals inside it.
    m_canvas->Line({box.left, box.top}, {box.right - 1, box.bottom - 1}, CanvasC::BLACK);
    m_canvas->Line({box.left, box.bottom - 1}, {box.right - 1, box.top}, CanvasC::BLACK);
}

void DrawCtrlC::Paint(CanvasC& canvas, const RectT& area, bool)
{
    const RectT clip = canvas.GetClip();
    // Intersecting keeps the drawing inside both its own area and the caller's clip, which is put
    // back at the end.
    canvas.SetClip(clip.Intersect(area));
    m_canvas = &canvas;
    m_area = area;
    if (m_frame) {
        canvas.FrameRect(area, CanvasC::BLACK);
    }
    Draw();
    // From here on the primitives do nothing again, and no pointer to the caller's canvas is kept.
    m_canvas = nullptr;
    canvas.SetClip(clip);
}

} // namespace GUI
