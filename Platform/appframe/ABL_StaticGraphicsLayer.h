#pragma once
// A layer fixed on the map page rather than on the map: the scale bar, the
// north arrow and labels (distances, a line's name) at the page's corners.
//
// Decisions of this stand-in:
// - It has no extent of its own (it ignores it), so fitting the map never
//   looks at it.
// - The north arrow stands at the top right corner: a line 16 pixels high
//   under an "N". The scale bar lies at the bottom right: the longest of
//   1, 2 or 5 times a power of ten map units that fits in 60 pixels, with
//   its length in metres above it; it is shown only for a map in metres
//   (a spatial reference, the layer's or else the map view's, that is not
//   geographic).
// - Elements are text symbols (GUI::TextSymbolC; others are not drawn)
//   written in the symbol's colour, on a box of its background colour when
//   it fills: those of anchor position 0 one under the other from the top
//   left corner, those of anchor position 1 one above the other from the
//   bottom left corner, in the order they were added. A null element is
//   refused.
#include "appframe/ABL_GraphicsSimpleElement.h"
#include "uikit/GUI_MapDialog.h"

namespace ABL {

class StaticGraphicsLayerC : public GUI::LayerC {
public:
    using ElementPtrT = GMP::RefCountPtrC<StaticGraphicsSimpleElementC>;

    explicit StaticGraphicsLayerC(long layerId = 0);

    void ShowScaleBar(bool show) { m_scaleBar = show; }
    void ShowNorthArrow(bool show) { m_northArrow = show; }
    bool AddElement(const ElementPtrT& element) { return m_elements.Add(element); }
    void RemoveAllElements() { m_elements.Clear(); }
    [[nodiscard]] long GetElementCount() const { return m_elements.GetCount(); }
    // Null outside the layer.
    [[nodiscard]] ElementPtrT GetElement(long index) const { return m_elements.Get(index); }

    void Draw(GUI::MapDialogC& map) override;

private:
    void DrawScaleBar(GUI::MapDialogC& map) const;

    bool m_scaleBar = false;
    bool m_northArrow = false;
    ElementListT<StaticGraphicsSimpleElementC> m_elements;
};

} // namespace ABL
