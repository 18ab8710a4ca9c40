#pragma once
// How a map layer of job records looks and whether its records can be
// picked: the settings the pages give point and feature layers alike.
//
// Decisions of this stand-in:
// - Symbol, text and inverse text colour (GUI::ColorT) are black at
//   first; records are selectable at first. The icon type (0 at first, 1
//   on pages that show every record alike) is kept for the pages: every
//   record of a layer is drawn alike.
#include "uikit/GUI_DrawCtrl.h"

namespace ABL {

class LayerLookC {
public:
    void SetSelectable(bool selectable) { m_selectable = selectable; }
    [[nodiscard]] bool IsSelectable() const { return m_selectable; }
    void SetSymbolColor(const GUI::ColorT& color) { m_symbolColor = color; }
    void SetTextColor(const GUI::ColorT& color) { m_textColor = color; }
    void SetInverseTextColor(const GUI::ColorT& color) { m_inverseTextColor = color; }
    void SetIconType(long type) { m_iconType = type; }
    [[nodiscard]] long GetIconType() const { return m_iconType; }

protected:
    bool m_selectable = true;
    GUI::ColorT m_symbolColor{0, 0, 0};
    GUI::ColorT m_textColor{0, 0, 0};
    GUI::ColorT m_inverseTextColor{0, 0, 0};
    long m_iconType = 0;
};

} // namespace ABL
