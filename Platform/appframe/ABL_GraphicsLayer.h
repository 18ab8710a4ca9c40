#pragma once
// A map layer of drawing elements a page makes (lines, arcs, result points
// and their labels), drawn in the order they were added.
//
// Decisions of this stand-in:
// - The layer holds a count of each element; a null element is refused.
// - The elements' geometries are converted into the layer's spatial
//   reference (MapDrawingC); its extent is that of the elements.
#include "appframe/ABL_GraphicsSimpleElement.h"
#include "uikit/GUI_MapDialog.h"

namespace ABL {

class GraphicsLayerC : public GUI::LayerC {
public:
    using ElementPtrT = GMP::RefCountPtrC<GraphicsSimpleElementC>;

    explicit GraphicsLayerC(long layerId = 0) : LayerC(layerId) {}

    // False for a null element.
    bool AddElement(const ElementPtrT& element) { return m_elements.Add(element); }
    void RemoveAllElements() { m_elements.Clear(); }
    [[nodiscard]] long GetElementCount() const { return m_elements.GetCount(); }
    // Null outside the layer.
    [[nodiscard]] ElementPtrT GetElement(long index) const { return m_elements.Get(index); }

    GUI::MapExtentT GetExtent() const override;
    void Draw(GUI::MapDialogC& map) override;

private:
    ElementListT<GraphicsSimpleElementC> m_elements;
};

} // namespace ABL
