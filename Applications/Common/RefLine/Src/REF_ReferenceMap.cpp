#include "REF_ReferenceMap.h"

#include "REF_RefLineModel.h"

#include "STO_RefLineMapView.h"

#include "GMP_CircularArc.h"
#include "GMP_Result.h"
#include "uikit/GUI_Symbol.h"

namespace REF {

namespace {

constexpr int ARROW_STYLE = 4;
constexpr int ARROW_AT_END = 2;

void addElement(ABL::GraphicsLayerC& layer, GMP::GeometryBaseC* geometry, GUI::LineSymbolC* symbol)
{
    GMP::RefCountPtrC<ABL::GraphicsSimpleElementC> element = new ABL::GraphicsSimpleElementC;
    element->SetGeometry(ABL::GraphicsSimpleElementC::GeometryPtrT(geometry));
    element->SetSymbol(ABL::GraphicsSimpleElementC::SymbolPtrT(symbol));
    (void)layer.AddElement(element); // a new element: never null
}

} // namespace

bool ReferenceMapC::DrawReference(ABL::GraphicsLayerC& layer, const RefLineModelC& model)
{
    layer.RemoveAllElements();
    if (model.IsArcTask()) {
        GMP::RefCountPtrC<GMP::CircularArcC> arc = new GMP::CircularArcC;
        GMP::RefCountPtrC<GMP::CircularArcC> rest = new GMP::CircularArcC;
        if (!model.GetDefinedArc(*arc) || !STO::RestOfCircle(*arc, *rest)) {
            return false;
        }
        addElement(layer, arc.Get(), new GUI::LineSymbolC);
        addElement(layer, rest.Get(), new GUI::LineSymbolC);
        return true;
    }
    if (!model.IsLineTask()) {
        return false;
    }
    GMP::RefCountPtrC<GMP::LineC> line = new GMP::LineC;
    if (!model.GetDefinedLine(*line) || line->GetFromPoint() == nullptr) {
        return false;
    }
    GMP::RefCountPtrC<GMP::LineC> continuation = new GMP::LineC(line->GetSpatialReference());
    if (GMP::Failed(continuation->Create(*line->GetFromPoint(), line->GetDirection()))) {
        return false;
    }
    GUI::ArrowDefC arrow;
    arrow.SetStyle(ARROW_STYLE);
    GMP::RefCountPtrC<GUI::LineSymbolC> lineLook = new GUI::LineSymbolC;
    lineLook->SetArrow(arrow, ARROW_AT_END);
    addElement(layer, line.Get(), lineLook.Get());
    GMP::RefCountPtrC<GUI::LineSymbolC> continuationLook = new GUI::LineSymbolC;
    continuationLook->SetStyle(LINE_STYLE_DASHED);
    addElement(layer, continuation.Get(), continuationLook.Get());
    return true;
}

GMP::RefCountPtrC<GMP::LineC> ReferenceMapC::FootLine(const RefLineModelC& model, const SDI::PositionC& gridPosition)
{
    double station = 0.0;
    double offset = 0.0;
    GMP::Point3DC foot;
    if (!model.GetStationOffset(gridPosition, station, offset) || !model.GetPointAt(station, 0.0, foot)) {
        return nullptr;
    }
    const SDI::CoordinatePointC& coords = gridPosition.GetCoords();
    GMP::Point3DC here(coords.GetOrd2(), coords.GetOrd1(), coords.GetOrd3());
    (void)here.SetSpatialReference(foot.GetSpatialReference()); // a point takes any reference
    GMP::RefCountPtrC<GMP::LineC> line = new GMP::LineC(foot.GetSpatialReference());
    if (GMP::Failed(line->Create(here, foot))) {
        return nullptr; // on the reference: nothing to draw
    }
    return line;
}

} // namespace REF
