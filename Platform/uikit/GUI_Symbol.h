#pragma once
// The symbols the map library draws with: reference counted values that
// keep how a line, a text or a point icon is to look.
//
// Decisions of this toolkit:
// - Line styles: 0 solid, 1 patterned (the 32-bit pattern, one bit per
//   pixel from the top bit). Arrow positions: 0 none, 1 at the start, 2 at
//   the end, 3 both. Text anchors: 0 the text's top left corner, 1 its
//   centre. Fonts 0 to 4 are the one screen font.
// - PointSymbolIconC::SetBitmap(index, anchor, offsetX, offsetY): the
//   bitmap, where its anchor is (0 top left, 3 centre) and a pixel offset.
#include "uikit/GUI_DrawCtrl.h"
#include "utilkit/String.h"
#include "utilkit/UTL_RefCounter.h"

namespace GUI {

class SymbolC : public UTL::RefCounterC {
public:
    void SetColor(const ColorT& color) { m_color = color; }
    const ColorT& GetColor() const { return m_color; }

private:
    ColorT m_color;
};

class ArrowDefC {
public:
    void SetStyle(int style) { m_style = style; }
    int GetStyle() const { return m_style; }
    void SetColor(const ColorT& color) { m_color = color; }
    const ColorT& GetColor() const { return m_color; }

private:
    int m_style = 0;
    ColorT m_color;
};

class LineSymbolC : public SymbolC {
public:
    enum StyleT { LS_Solid = 0, LS_Pattern = 1 };

    void SetWidth(int width) { m_width = width; }
    int GetWidth() const { return m_width; }
    void SetStyle(int style) { m_style = style; }
    int GetStyle() const { return m_style; }
    void SetLinePattern(uint32_t pattern) { m_pattern = pattern; }
    uint32_t GetLinePattern() const { return m_pattern; }
    void SetArrow(const ArrowDefC& arrow, int position)
    {
        m_arrow = arrow;
        m_arrowPosition = position;
    }
    const ArrowDefC& GetArrow() const { return m_arrow; }
    int GetArrowPosition() const { return m_arrowPosition; }

private:
    int m_width = 1;
    int m_style = LS_Solid;
    uint32_t m_pattern = 0xFFFFFFFF;
    ArrowDefC m_arrow;
    int m_arrowPosition = 0;
};

class TextSymbolC : public SymbolC {
public:
    void SetText(const StringC& text) { m_text = text; }
    const StringC& GetText() const { return m_text; }
    void SetOffsetX(int offset) { m_offsetX = offset; }
    void SetOffsetY(int offset) { m_offsetY = offset; }
    int GetOffsetX() const { return m_offsetX; }
    int GetOffsetY() const { return m_offsetY; }
    void SetFill(bool fill) { m_fill = fill; }
    bool GetFill() const { return m_fill; }
    void SetFont(int font) { m_font = font; }
    int GetFont() const { return m_font; }
    void SetBackgroundColor(const ColorT& color) { m_background = color; }
    const ColorT& GetBackgroundColor() const { return m_background; }
    void SetTextColor(const ColorT& color) { SetColor(color); }
    void SetAnchor(int anchor) { m_anchor = anchor; }
    int GetAnchor() const { return m_anchor; }

private:
    StringC m_text;
    int m_offsetX = 0;
    int m_offsetY = 0;
    bool m_fill = false;
    int m_font = 0;
    ColorT m_background{0, 15, 0};
    int m_anchor = 0;
};

class PointSymbolIconC : public SymbolC {
public:
    void SetBitmap(unsigned short index, int anchor, int offsetX, int offsetY)
    {
        m_bitmap = index;
        m_anchor = anchor;
        m_offsetX = offsetX;
        m_offsetY = offsetY;
    }
    unsigned short GetBitmap() const { return m_bitmap; }
    int GetAnchor() const { return m_anchor; }
    int GetOffsetX() const { return m_offsetX; }
    int GetOffsetY() const { return m_offsetY; }

private:
    unsigned short m_bitmap = 0;
    int m_anchor = 0;
    int m_offsetX = 0;
    int m_offsetY = 0;
};

} // namespace GUI
