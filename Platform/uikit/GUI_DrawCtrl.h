#pragma once
// A drawing on a dialog (a bull's eye, a slope, a cross plot).
//
// Decisions of this toolkit:
// - A subclass draws in Draw(), which the toolkit calls whenever the screen
//   is painted; the primitives take coordinates relative to the control's
//   top left corner and draw only inside it. Calling a primitive outside
//   Draw() does nothing.
// - Colours are ColorT: the middle byte picks one of 16 colours (0 black,
//   15 white; the rest the usual 16-colour palette), the other two bytes
//   are kept for the map symbols.
// - SetSize gives the height the drawing takes (its width is the dialog's);
//   without one it takes half the body. SetFrame draws a frame around it.
// - Fonts 0 to 4 are the one screen font; a width of -1 draws the whole
//   text. Bitmap draws a framed box of the bitmap's size.
// - BeginDraw/EndDraw and Clear ask for a repaint when the last EndDraw
//   comes.
#include "uikit/GUI_Control.h"

namespace GUI {

struct ColorT {
    unsigned char ucA = 0;
    unsigned char ucColor = 0;
    unsigned char ucB = 0;

    uint32_t Rgb() const;
};

class DrawCtrlC : public BaseCtrlC {
public:
    DrawCtrlC();

    virtual void Draw() {}
    void BeginDraw();
    void EndDraw();
    void Clear();
    void SetFrame(bool frame) { m_frame = frame; }

    void Line(int x1, int y1, int x2, int y2, const ColorT& color);
    void Circle(int x, int y, int radius, const ColorT& color);
    void Rectangle(int left, int top, int right, int bottom, const ColorT& color);
    void Text(int x, int y, const StringC& text, int font, const ColorT& color, int width = -1);
    void Bitmap(int x, int y, unsigned short index, bool frame);

    // The size of the area being drawn, while Draw runs; 0 otherwise.
    int GetDrawWidth() const { return m_canvas != nullptr ? m_area.Width() : 0; }
    int GetDrawHeight() const { return m_canvas != nullptr ? m_area.Height() : 0; }

    int GetHeight() const override;
    void Paint(CanvasC& canvas, const RectT& area, bool focused) override;

private:
    CanvasC* m_canvas = nullptr;
    RectT m_area;
    bool m_frame = false;
    int m_hold = 0;
};

// A drawing whose elements can be chosen (cross plots).
class SelectableDrawCtrlC : public DrawCtrlC {
public:
    SelectableDrawCtrlC() { (void)SetCtrlState(CS_Selectable); } // a valid state: never refused
};

} // namespace GUI
