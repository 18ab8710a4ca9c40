/*
 * Measures and paints the layer by turning each element's geometry into chains through a
 * MapDrawingC built on the layer. Both passes skip an element without a geometry, so one can be
 * added before its geometry is set.
 */
#include "appframe/ABL_GraphicsLayer.h"

#include "appframe/ABL_MapDrawing.h"

namespace ABL {

GUI::MapExtentT GraphicsLayerC::GetExtent() const
{
    const MapDrawingC drawing(*this);
    GUI::MapExtentT extent;
    for (const ElementPtrT& element : m_elements) {
        if (element->GetGeometry()) {
            extent.Include(MapDrawingC::ExtentOf(drawing.ChainsOf(*element->GetGeometry())));
        }
    }
    return extent;
}

void GraphicsLayerC::Draw(GUI::MapDialogC& map)
{
    const MapDrawingC drawing(*this);
    for (const ElementPtrT& element : m_elements) {
        if (element->GetGeometry()) {
            MapDrawingC::Draw(map, drawing.ChainsOf(*element->GetGeometry(), MapDrawingC::PixelOf(map)), element->GetSymbol().Get());
        }
    }
}

} // namespace ABL
