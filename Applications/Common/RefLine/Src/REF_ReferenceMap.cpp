/*
 * Draws a run's reference into a map layer and supplies the helper geometry and the point list
 * that go with it. Nothing is kept here: each call reads the model afresh, so a caller has to draw
 * again after the reference changes. DrawReference puts its parts in through AddElement, while
 * FootLine builds on GridPoint, which takes its coordinate frame from Frame. A reference that is
 * not defined comes back as false, null or an empty list.
 */
#include "REF_ReferenceMap.h"

#include "REF_RefLineModel.h"

#include "STO_RefLineMapView.h"

#include "GMP_CircularArc.h"
#include "GMP_Result.h"
#include "uikit/GUI_Symbol.h"

namespace REF {

bool ReferenceMapC::DrawReference(ABL::GraphicsLayerC& layer, const RefLineModelC& model)
{
    // Emptying comes first, and everything that can fail is done before the first AddElement, so a
    // false return never leaves half a reference on the layer.
    layer.RemoveAllElements();
    if (model.IsArcTask()) {
        GMP::RefCountPtrC<GMP::CircularArcC> arc = new GMP::CircularArcC;
        GMP::RefCountPtrC<GMP::CircularArcC> rest = new GMP::CircularArcC;
        if (!model.GetDefinedArc(*arc) || !STO::RestOfCircle(*arc, *rest)) {
            return false;
        }
        AddElement(layer, arc.Get(), new GUI::LineSymbolC);
        AddElement(layer, rest.Get(), new GUI::LineSymbolC);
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
    AddElement(layer, line.Get(), STO::ArrowLineSymbol().Get());
    GMP::RefCountPtrC<GUI::LineSymbolC> continuationLook = new GUI::LineSymbolC;
    continuationLook->SetStyle(LINE_STYLE_DASHED);
    AddElement(layer, continuation.Get(), continuationLook.Get());
    return true;
}

void ReferenceMapC::AddElement(ABL::GraphicsLayerC& layer, GMP::GeometryBaseC* geometry, GUI::SymbolC* symbol)
{
    GMP::RefCountPtrC<ABL::GraphicsSimpleElementC> element = new ABL::GraphicsSimpleElementC;
    // The raw pointers go straight into counted pointers, so a symbol made with new in the call
    // needs no other owner.
    element->SetGeometry(ABL::GraphicsSimpleElementC::GeometryPtrT(geometry));
    element->SetSymbol(ABL::GraphicsSimpleElementC::SymbolPtrT(symbol));
    (void)layer.AddElement(element); // a new element: never null
}

GMP::RefCountPtrC<GMP::SpatialReferenceC> ReferenceMapC::Frame(const RefLineModelC& model)
{
    GMP::LineC line;
    GMP::CircularArcC arc;
    if (model.IsLineTask()) {
        return model.GetDefinedLine(line) ? line.GetSpatialReference() : nullptr;
    }
    return model.GetDefinedArc(arc) ? arc.GetSpatialReference() : nullptr;
}

GMP::Point3DC ReferenceMapC::GridPoint(const RefLineModelC& model, const SDI::PositionC& gridPosition)
{
    const SDI::CoordinatePointC& coords = gridPosition.GetCoords();
    // The second ordinate goes in first: ordinates 1, 2 and 3 of 500, 200 and 30 become the point
    // (200, 500, 30).
    GMP::Point3DC point(coords.GetOrd2(), coords.GetOrd1(), coords.GetOrd3());
    (void)point.SetSpatialReference(Frame(model)); // a point takes any reference
    return point;
}

GMP::RefCountPtrC<GMP::LineC> ReferenceMapC::FootLine(const RefLineModelC& model, const SDI::PositionC& gridPosition)
{
    double station = 0.0;
    double offset = 0.0;
    GMP::Point3DC foot;
    // The position is projected to a station and an offset, then the offset is dropped: for
    // station 12 and offset 3 the foot is the point at station 12, offset 0.
    if (!model.GetStationOffset(gridPosition, station, offset) || !model.GetPointAt(station, 0.0, foot)) {
        return nullptr;
    }
    GMP::RefCountPtrC<GMP::LineC> line = new GMP::LineC(foot.GetSpatialReference());
    // Both ends in the reference's frame with plan coordinates, as the
    // projection above asked of the position; a line that cannot be made
    // (another frame, a coordinate that is not a number) is not drawn.
    if (GMP::Failed(line->Create(GridPoint(model, gridPosition), foot))) {
        return nullptr;
    }
    return line;
}

std::vector<ODM::DbTechnicalPointRefC> ReferenceMapC::ReferencePoints(const RefLineModelC& model)
{
    RefLineModelC::PointEntryT start;
    RefLineModelC::PointEntryT end;
    if (!model.GetStartEntry(start) || !model.GetEndEntry(end) || start.point.IsNull() || end.point.IsNull()) {
        return {};
    }
    std::vector<ODM::DbTechnicalPointRefC> points{start.point, end.point};
    RefLineModelC::PointEntryT second;
    if (model.IsArcTask() && model.GetArcMethod() == RefLineModelC::AM_THREE_POINTS && model.GetSecondEntry(second) &&
        !second.point.IsNull()) {
        points.push_back(second.point);
    }
    return points;
}

void ReferenceMapC::ShowOnly(ABL::DMPointFilterSettingC& filter, std::vector<unsigned long> uniqueIds)
{
    // The list is taken by value, so the end mark does not reach the caller's copy: ids 12 and 7
    // go on as 12, 7, 0, and an empty list as a single 0.
    uniqueIds.push_back(0); // the list's end
    filter.SetReferencesToShow(uniqueIds.data());
    filter.SetSortOrder(ABL::DMPointFilterSettingC::SORT_BY_POINT_ID);
    filter.SetFunctionalityMode(ABL::DMPointFilterSettingC::c_onlyListedReferences);
}

} // namespace REF
